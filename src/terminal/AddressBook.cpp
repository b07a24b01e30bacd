// The address book's work on its files.
#include "terminal/AddressBook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "order/Scrambler.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/vb/Conversions.h"

namespace addressbook {
namespace {

using platform::VbError;

// Copies the bytes of src over dst through a new file renamed over it, owner only.
void CopyOver(const QString &src, const QString &dst) {
    // The source is read whole into memory before the destination is opened, so a source that
    // cannot be opened leaves the destination as it was. Failures leave as VbError with the path
    // and the system's reason, and the callers rely on that to stop before their next step.
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        throw VbError(platform::vberr::kFileNotFound, QStringLiteral("Cannot read ") + src + QStringLiteral(": ") + in.errorString());
    const QByteArray bytes = in.readAll();
    platform::ReplacingFile out(dst);
    out.setFinalPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw VbError(platform::vberr::kPathFileAccessError, QStringLiteral("Cannot write ") + dst + QStringLiteral(": ") + out.errorString());
    // A short write skips the commit, because the second test runs only when the first finds every
    // byte written; both failures end in the same branch.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        // The reason is taken before the cancel, so that the message tells of the write or commit
        // that failed.
        const QString reason = out.errorString();
        out.cancelWriting();
        throw VbError(platform::vberr::kDeviceIoError, QStringLiteral("Cannot write ") + dst + QStringLiteral(": ") + reason);
    }
}

// Masks one secret and tests the result, not the typed text: whether a quote, CR or LF turns up
// depends on the text and the key together, so a plain-looking password can be refused. The field
// name serves only the message.
QString Mask(const QString &clear, const QString &key, const char *field) {
    const QString masked = modTools::XorWideAnsi(clear, key);
    if (masked.contains(u'"') || masked.contains(u'\r') || masked.contains(u'\n'))
        throw VbError(platform::vberr::kInvalidPropertyValue,
                      QStringLiteral("The %1 holds a character that the address book cannot store masked. "
                                     "Please, choose another one.")
                          .arg(QLatin1String(field)));
    return masked;
}

}  // namespace

// The type decides which group is filled: Telnet takes the port and the server login, the other
// types take the serial line settings. The group not chosen keeps the defaults of a new bookmark,
// so stale values from the dialog's record do not reach the file.
bookmarks::Bookmark FromRecord(const tConnection &record, const tPortSettings &port, int32_t type, const QString &name,
                               double telnetPort, const QString &key) {
    bookmarks::Bookmark b;
    b.type = type;
    b.name = name;
    b.phoneOrHost = type == conntype::kDirect ? QString() : record.PhoneOrHost;
    b.pbxUser = record.PbxUser;
    b.pbxPwd = Mask(record.PbxPwd, key, "Password");
    b.emulation = record.Emulation;
    if (type == conntype::kTelnet) {
        b.telnetPort = telnetPort;
        b.serverUser = record.ServerUser;
        b.serverPwd = Mask(record.ServerPwd, key, "Server Pwd");
    } else {
        b.commPort = port.CommPort;
        b.bauds = port.Bauds;
        b.dataBits = port.DataBits;
        b.parity = port.Parity;
        b.stopBits = port.StopBits;
        b.echo = port.Echo;
        b.handshaking = port.Handshaking;
    }
    b.custom1 = record.CustomField1;
    b.custom2 = Mask(record.CustomField2, key, "Custom Field 2");
    // Tested on the finished bookmark, so the fields stored as typed, such as the name and the
    // users, are covered too; the masked ones have already passed the test in Mask.
    const QString bad = bookmarks::UnwritableField(b);
    if (!bad.isEmpty())
        throw VbError(platform::vberr::kInvalidPropertyValue,
                      QStringLiteral("The %1 holds a double quote or a line break, which the address book cannot store.").arg(bad));
    return b;
}

// The key must be the one FromRecord masked with, or the three secrets come out garbled. A record
// reused after a Telnet bookmark still holds that one's port and server login when a Modem or
// Direct bookmark is read into it.
void ToRecord(const bookmarks::Bookmark &b, const QString &key, tConnection &record, tPortSettings &port) {
    record.ConnType = b.type;
    record.PhoneOrHost = b.phoneOrHost;
    record.PbxUser = b.pbxUser;
    record.PbxPwd = modTools::XorAnsi(b.pbxPwd, key);
    record.Emulation = b.emulation;
    if (b.type == conntype::kTelnet) {
        // The bookmark holds the port as a double, the record as a 32-bit whole number.
        record.TelnetPort = vb::NearestWholeOf<int32_t>(b.telnetPort);
        record.ServerUser = b.serverUser;
        record.ServerPwd = modTools::XorAnsi(b.serverPwd, key);
    } else {
        port.CommPort = b.commPort;
        port.Bauds = b.bauds;
        port.DataBits = b.dataBits;
        port.Parity = b.parity;
        port.StopBits = b.stopBits;
        port.Echo = b.echo;
        port.Handshaking = b.handshaking;
    }
    record.CustomField1 = b.custom1;
    record.CustomField2 = modTools::XorAnsi(b.custom2, key);
}

QString BackupPath(const QString &bookmarkFile, const QDateTime &now) {
    const QFileInfo info(bookmarkFile);
    // Four characters are cut whatever they are: "book.cfg" gives "book", but "book.conf" gives
    // "book.". The minimum keeps the cut within a name shorter than four characters, which then
    // leaves an empty stem.
    const QString stem = info.absolutePath() + u'/' + info.fileName().chopped(std::min<qsizetype>(4, info.fileName().size())) +
                         QStringLiteral("_UserBackup_") + now.toString(QStringLiteral("ddMMyyHHmm"));
    QString path = stem + QStringLiteral(".cfg");
    // The time stamp stops at the minute, so a second backup within the same minute meets a taken
    // name and gets the suffix. The path is only looked up, not reserved: the file has to be
    // written before the next path is asked for.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'_' + QString::number(n) + QStringLiteral(".cfg");
    return path;
}

// The contents are not examined here: with the initial copy present, any existing bookmark file is
// treated as damaged and reset. Call it only once opening the file has failed.
bool CheckBookmarkFile(const Files &files, const QString &title) {
    platform::Prompter &p = platform::Prompter::instance();
    const QString head = QStringLiteral("A problem occured while opening your address book.\r");
    try {
        const bool initialThere = QFileInfo(files.initial).isFile();
        const QFileInfo current(files.bookmark);
        if (!initialThere) {
            p.message(head + QStringLiteral("Back-up file is missing from your PC. You must re-install Trelvane"),
                      platform::Buttons::OK, platform::Icon::Exclamation, title);
            // What the user had is kept before the file is emptied.
            if (current.exists() && current.size() > 0)
                CopyOver(files.bookmark, BackupPath(files.bookmark, QDateTime::currentDateTime()));
            // Reached only when the backup above succeeded or there was nothing to keep, since
            // CopyOver throws on failure. The user is left with an empty address book, and the
            // result is still true.
            if (!platform::ReplaceFileContent(files.bookmark, QByteArray(), nullptr,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw VbError(platform::vberr::kPathFileAccessError, QStringLiteral("Cannot write ") + files.bookmark);
        } else if (!current.exists()) {
            // The first opening: the user's address book starts as the delivered one, without a word.
            CopyOver(files.initial, files.bookmark);
        } else {
            p.message(head + QStringLiteral("Trelvane will now save a copy of your corrupted file and \r"
                                            "will reset your address book - If you wish to recover your data\r"
                                            "please contact your local Trelvane support team"),
                      platform::Buttons::OK, platform::Icon::Information, title);
            // The backup must come before the reset: if it fails, the exception skips the next
            // line and the user's file stays untouched.
            CopyOver(files.bookmark, BackupPath(files.bookmark, QDateTime::currentDateTime()));
            CopyOver(files.initial, files.bookmark);
        }
        return true;
    } catch (...) {
        const platform::CaughtError e = platform::Caught();
        p.message(QStringLiteral("An error has occured while resetting the address book file\r") +
                      (e.number == platform::vberr::kFileAlreadyOpen ? QStringLiteral("Ensure all the files are closed and repeat action")
                                                                     : QStringLiteral("Please, contact your local Trelvane support team")),
                  platform::Buttons::OK, platform::Icon::Exclamation, title);
        // No exception from the steps above reaches the caller; the user has been told by now, and
        // false only says that the reset did not complete.
        return false;
    }
}

bool ConvertBookmarkFile(const QString &oldPath, const QString &newPath) {
    // Read whole first: an old file that cannot be read leaves the current file as it is.
    bookmarks::Contents contents = bookmarks::Read(oldPath, true);
    // Each occurrence in the label is replaced, and a label without "5.3" passes unchanged.
    contents.version.replace(QStringLiteral("5.3"), QStringLiteral("6.1"));
    bookmarks::Write(newPath, contents);
    return true;
}

}  // namespace addressbook
