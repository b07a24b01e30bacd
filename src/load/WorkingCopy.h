// The working copy of a LOG file and the kind of file it is.
//
// A LOG request never reads the chosen file after copying it: every step reads the working copy
// gLoadRequest.WorkFile, "<base name of the file>.tmp" in the load road's own folder of the work
// folder (WorkingCopyFolder). Each request first removes the copies of earlier loads; only that
// folder's "*.tmp" files are removed, so nothing else of the work folder, and nothing of a folder
// the user chose, is ever deleted. The chosen file is copied before anything is removed, so a
// file picked from that folder (an earlier working copy) loads too.
//
// The kind of file decides the route: a file of at most 5500 bytes is a raw LD 22 printout (kind
// 0, its first non-blank line holds "BASIC") or too short for a full LOG (kind 1, any other
// content, blank lines only included); a longer one is a full LOG (kind 2).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace load {

// The largest short file.
inline constexpr qint64 kShortFileBytes = 5500;

// The folder of the working copies, created when missing.
QString WorkingCopyFolder();

// Copies the file to "<folder>/<base name>.tmp" and returns that path; the other "*.tmp" files of
// the folder are then removed (a failure to remove one is ignored). A file that cannot be read (a
// folder, a missing or unreadable file) is VbError 53 or 75 naming it; a copy that cannot be
// written is VbError 75 naming the copy, and the folder keeps what it had.
// The file is read once, whole; `content`, when given, receives its bytes (the copy's content),
// so that the load need not read the copy again.
QString MakeWorkingCopy(const QString &fileName, const QString &folder, QByteArray *content = nullptr);

// A name of the copies' folder that the clean-up removes: a working copy ("<name>.tmp") or a
// fresh copy on its way there ("wcp", one to four upper-case hexadecimal digits, ".TMP", as
// GetTempFile names it). A plain comparison: the load needs no pattern engine for it.
bool IsOwnCopyName(QStringView name);

}  // namespace load

namespace modTools {

// The kind of the file at the path (0, 1 or 2 above). A file of length 0 is ComponentError 20
// "File loaded is empty"; a file that cannot be read is the reader's VbError.
int32_t GetLogFileKind(const QString &path);

}  // namespace modTools
