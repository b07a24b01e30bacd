// The bookmark file's codec and rewriting.
#include "terminal/BookmarkFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace bookmarks {
namespace {

using platform::VbError;
namespace vberr = platform::vberr;

// Nothing inside the text is escaped, so a quote within it would end the field early when
// SplitFields reads it back. EncodeLine therefore runs UnwritableField before it quotes a
// bookmark's fields.
QString Quoted(const QString &text) { return u'"' + text + u'"'; }

// Fields of one line: a quoted text keeps everything between its quotes; an unquoted field is
// read up to the next comma, without the blanks around it.
QStringList SplitFields(const QString &line) {
    // The result holds at least one field: an empty line gives one empty field, and a comma at the
    // end adds an empty last one, so "5," gives two.
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        while (i < n && line[i] == u' ')
            ++i;
        if (i < n && line[i] == u'"') {
            // The search starts after the opening quote and passes over commas. For "a,b",2 the
            // closing quote is at 4, mid(1, 3) gives a,b and i moves to the comma at 5.
            const qsizetype close = line.indexOf(u'"', i + 1);
            if (close < 0)
                throw VbError(vberr::kTypeMismatch, QStringLiteral("a text field is not closed by its quote"));
            fields << line.mid(i + 1, close - i - 1);
            i = close + 1;
            while (i < n && line[i] == u' ')
                ++i;
            if (i < n && line[i] != u',')
                throw VbError(vberr::kTypeMismatch, QStringLiteral("a text field is followed by more than a comma"));
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            fields << vb::Trim(line.mid(i, end - i));
            i = end;
        }
        if (i >= n)
            break;
        ++i;   // the comma
    }
    return fields;
}

// The thrown text names the field through what; Read later puts the line number and path before
// it.
double Number(const QString &field, const char *what) {
    const std::optional<double> value = vb::ParseNumber(field);
    if (!value)
        throw VbError(vberr::kTypeMismatch, QStringLiteral("the %1 is no number").arg(QLatin1String(what)));
    return *value;
}

QString NumberText(double value) { return vb::CStr(value); }

}  // namespace

QString DefaultVersionLabel() { return QStringLiteral("Trelvane Address Book 6.1"); }

QString UnwritableField(const Bookmark &b) {
    // The text is held by reference, so the list must not outlive b; it is used only within this
    // call.
    struct Field {
        const char *name;
        const QString &text;
    };
    const bool telnet = b.type == 2;
    // Fields of both layouts are checked whatever the type, and the first bad one in this order is
    // reported. A Telnet bookmark with a quote in its parity is refused too, although EncodeLine
    // would not write that field.
    const std::vector<Field> fields = {
        {telnet ? "Server Name/IP" : "PhoneNo", b.phoneOrHost},
        {"Customer Name", b.name},
        {"Login ID", b.pbxUser},
        {"Password", b.pbxPwd},
        {"Parity", b.parity},
        {"Server User", b.serverUser},
        {"Server Pwd", b.serverPwd},
        {"Custom Field 1", b.custom1},
        {"Custom Field 2", b.custom2},
    };
    for (const Field &f : fields)
        if (f.text.contains(u'"') || f.text.contains(u'\r') || f.text.contains(u'\n'))
            return QString::fromLatin1(f.name);
    return {};
}

QByteArray EncodeLine(const Bookmark &b) {
    // A masked password can hold a quote or line break even when the typed one has none, because
    // masking changes the bytes.
    const QString bad = UnwritableField(b);
    if (!bad.isEmpty())
        throw VbError(vberr::kInvalidPropertyValue,
                      QStringLiteral("The field %1 holds a double quote or a line break, which the address book cannot store").arg(bad));
    QStringList f;
    // The order here and in the branches below must stay that of DecodeLine, which finds fields by
    // position alone. Six shared fields come first, then three for Telnet or seven otherwise, then
    // the two custom ones: 11 or 15.
    f << NumberText(b.type) << Quoted(b.phoneOrHost) << Quoted(b.name) << Quoted(b.pbxUser) << Quoted(b.pbxPwd)
      << NumberText(b.emulation);
    if (b.type == 2) {
        f << NumberText(b.telnetPort) << Quoted(b.serverUser) << Quoted(b.serverPwd);
    } else {
        f << NumberText(b.commPort) << NumberText(b.bauds) << NumberText(b.dataBits) << Quoted(b.parity)
          << NumberText(b.stopBits) << NumberText(b.echo) << NumberText(b.handshaking);
    }
    f << Quoted(b.custom1) << Quoted(b.custom2);
    return vb::ToAnsi(f.join(u','));
}

Bookmark DecodeLine(const QByteArray &line, bool previousRelease) {
    const QStringList f = SplitFields(vb::FromAnsi(line));
    Bookmark b;
    // The type is read before the field count is checked, because the expected count depends on
    // it.
    b.type = vb::CLng(Number(f.value(0), "connection type"));
    if (b.type < 0 || b.type > 2)
        throw VbError(vberr::kTypeMismatch, QStringLiteral("the connection type %1 is not 0, 1 or 2").arg(b.type));
    const int extra = previousRelease ? 0 : 2;
    // Only an exact count passes, which keeps every index below in range: with 15 fields the last
    // one read is f[14], as next is 13.
    const int expected = (b.type == 2 ? 9 : 13) + extra;
    if (f.size() != expected)
        throw VbError(vberr::kTypeMismatch, QStringLiteral("%1 fields where %2 are expected").arg(f.size()).arg(expected));
    b.phoneOrHost = f[1];
    b.name = f[2];
    b.pbxUser = f[3];
    b.pbxPwd = f[4];
    b.emulation = vb::CLng(Number(f[5], "emulation"));
    int next = 6;
    if (b.type == 2) {
        b.telnetPort = vb::CLng(Number(f[6], "telnet port"));
        b.serverUser = f[7];
        b.serverPwd = f[8];
        next = 9;
    } else {
        b.commPort = vb::CInt(Number(f[6], "port"));
        b.bauds = vb::CLng(Number(f[7], "speed"));
        b.dataBits = vb::CInt(Number(f[8], "data bits"));
        b.parity = f[9];
        b.stopBits = Number(f[10], "stop bits");
        b.echo = vb::CLng(Number(f[11], "echo"));
        b.handshaking = vb::CLng(Number(f[12], "handshaking"));
        next = 13;
    }
    // For the previous layout the custom fields stay empty; EncodeLine then writes them as empty
    // quoted texts, so a rewritten file has the current layout.
    if (!previousRelease) {
        b.custom1 = f[next];
        b.custom2 = f[next + 1];
    }
    return b;
}

Contents Read(const QString &path, bool previousRelease) {
    QFile file(path);
    if (!file.exists())
        throw VbError(vberr::kFileNotFound, QStringLiteral("File not found: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw VbError(vberr::kPermissionDenied, QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray all = file.readAll();
    Contents contents;
    int number = 0;
    bool versionRead = false;
    qsizetype start = 0;
    // CR LF, a lone CR and a lone LF each end one line, and a last line without an end is still
    // read. In "a", CR, LF, "b" the first line ends at 1 and the next starts at 3.
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n')
            ++end;
        const QByteArray line = all.mid(start, end - start);
        // Blank lines are counted before they are skipped, so the number in an error matches the
        // line seen in an editor.
        ++number;
        start = end;
        if (start < all.size() && all[start] == '\r')
            ++start;
        if (start < all.size() && all[start] == '\n')
            ++start;
        if (line.trimmed().isEmpty())
            continue;
        // The label is the first line that is not blank, and only its first field is kept.
        if (!versionRead) {
            const QStringList f = SplitFields(vb::FromAnsi(line));
            contents.version = f.value(0);
            versionRead = true;
            continue;
        }
        try {
            contents.bookmarks.push_back(DecodeLine(line, previousRelease));
        } catch (const VbError &e) {
            throw VbError(e.number(), QStringLiteral("Line %1 of %2: %3").arg(number).arg(path, e.description()));
        }
    }
    // A file of nothing but blank lines ends here as well, not just one of zero bytes.
    if (!versionRead)
        throw VbError(vberr::kInputPastEndOfFile, QStringLiteral("Input past end of file: ") + path);
    return contents;
}

Contents ReadForChange(const QString &path) {
    const QFileInfo info(path);
    // Only a size of zero counts as empty here; a file holding just line ends goes to Read, which
    // throws.
    if (!info.exists() || info.size() == 0)
        return {DefaultVersionLabel(), {}};
    return Read(path);
}

void Write(const QString &path, const Contents &contents) {
    // All lines are encoded before the new file is opened, so a bookmark that EncodeLine refuses
    // throws before anything is written.
    QByteArray bytes = vb::ToAnsi(Quoted(contents.version.isEmpty() ? DefaultVersionLabel() : contents.version)) + "\r\n";
    for (const Bookmark &b : contents.bookmarks)
        bytes += EncodeLine(b) + "\r\n";
    // Unbuffered, so that a short write (a full disk, a size limit) shows in write()'s result
    // rather than passing unnoticed at the commit.
    // Owner-only: the file holds the masked passwords. It replaces the name, never a link's target.
    // A failure carries its folder and the error the failing call returned (platform::StorageFault).
    platform::ReplacingFile file(path);
    file.setFinalPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto failed = [&path, &file](int number) {
        // The error is taken before cancelWriting, so that the report rests on the call that
        // failed and not on the clean-up.
        const int osError = file.osError();
        file.cancelWriting();
        return platform::StorageError(number, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + platform::StorageReason(osError),
                                      platform::FolderOf(path), osError);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed(vberr::kPathFileAccessError);
    // The commit is reached only when every byte was written; a short write goes to failed, which
    // cancels the new file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failed(vberr::kDeviceIoError);
}

bool Matches(const Bookmark &bookmark, int32_t type, const QString &name) {
    // The comparison respects case: "Home" with blanks around it matches "Home", but "home" does
    // not. Nothing here keeps names unique, so several bookmarks may match.
    return bookmark.type == type && vb::Trim(bookmark.name) == vb::Trim(name);
}

}  // namespace bookmarks
