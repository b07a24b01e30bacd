// The address book's work on its files, beside the dialog: masking between the dialog's record
// and the file's bookmarks, the check and reset of a damaged or missing bookmark file, and the
// conversion of the previous release's file.
//
// Secrets (the PBX and server passwords, custom field 2) are masked with the program's
// scrambling key so that files written before still read; the masking hides a password from a
// glance, not from a reader of the file, whose protection is its mode (owner only). A secret
// whose masked form would hold a double quote, CR or LF cannot be stored and is refused with the
// field's name. Secrets never appear in a message.
#pragma once

#include <QString>

#include "state/Connection.h"
#include "state/Terminal.h"
#include "terminal/BookmarkFile.h"

namespace addressbook {

// The three files: the user's bookmark file, the delivered initial copy, the previous release's.
struct Files {
    QString bookmark;
    QString initial;
    QString previous;
};

// A bookmark of the record and the port settings, as the dialog writes it: name and fields as
// typed, secrets masked with the key. Throws platform::VbError naming the field that cannot be
// stored.
bookmarks::Bookmark FromRecord(const tConnection &record, const tPortSettings &port, int32_t type, const QString &name,
                               double telnetPort, const QString &key);
// Reads a bookmark into the record (secrets unmasked) and, for Modem and Direct, into the port
// settings; fields the type does not store stay as they were.
void ToRecord(const bookmarks::Bookmark &bookmark, const QString &key, tConnection &record, tPortSettings &port);

// CheckBookmarkFile: resets a missing or damaged bookmark file from the initial copy, keeping a
// dated backup of a damaged one (never over an earlier backup). Messages titled with title.
// True when one of its cases completed.
bool CheckBookmarkFile(const Files &files, const QString &title);
// ConvertBookmarkFile: the previous release's file, read whole, becomes the bookmark file (its
// version label's "5.3" read as "6.1", two empty custom fields on each line). Throws
// platform::VbError when the old file cannot be read to its end; the current file then stays.
bool ConvertBookmarkFile(const QString &oldPath, const QString &newPath);

// The backup's path for a damaged file: its folder, its name without the last four characters,
// "_UserBackup_", the time as ddMMyyHHmm, ".cfg"; "_2", "_3", ... before ".cfg" when taken.
QString BackupPath(const QString &bookmarkFile, const QDateTime &now);

}  // namespace addressbook
