// The address book's bookmark file: its line codec and its rewriting.
//
// Format: text in the code page, one line per entry, CR LF after each. A line is a list of
// fields separated by commas: a text field in double quotes with nothing escaped inside, a
// number in plain decimal ("." as the decimal point). The first line holds one text field, the
// version label, which nothing interprets. Every further line is one bookmark:
//   Modem (0) and Direct (1), 15 fields: type, phone ("" for Direct), name, PBX user, PBX
//     password*, emulation, port, speed, data bits, parity letter, stop bits, echo, handshaking,
//     custom field 1, custom field 2*
//   Telnet (2), 11 fields: type, host, name, PBX user, PBX password*, emulation, telnet port,
//     server user, server password*, custom field 1, custom field 2*
// (* masked: each character's code-page byte XOR the scrambling key). The previous release's
// file has the same lines without the two custom fields (13 and 9 fields).
//
// Reading: a line with too few or too many fields, a text field not closed by its quote or
// followed by anything but a comma, a number field that is no number, or a type other than 0, 1
// or 2 is a read error that names the line. An empty file is a read error too.
//
// Writing: a field holding a double quote, CR or LF would make its line unreadable, so such a
// bookmark is refused with the field's name. Every change writes a complete new file beside the
// old one and renames it over it, so a failure leaves the old file; the file is readable and
// writable by its owner only.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace bookmarks {

// One bookmark as the file holds it: masked fields stay masked here.
struct Bookmark {
    int32_t type = 0;          // 0 Modem, 1 Direct, 2 Telnet
    QString phoneOrHost;
    QString name;              // exactly as typed
    QString pbxUser;
    QString pbxPwd;            // masked
    int32_t emulation = 0;
    // Modem and Direct.
    int16_t commPort = 0;
    int32_t bauds = 0;
    int16_t dataBits = 0;
    QString parity;
    double stopBits = 0;
    int32_t echo = 0;
    int32_t handshaking = 0;
    // Telnet. Written as given (23.5 stays 23.5), read as the nearest whole number.
    double telnetPort = 0;
    QString serverUser;
    QString serverPwd;         // masked
    QString custom1;
    QString custom2;           // masked
};

struct Contents {
    QString version;                   // the label of the first line
    std::vector<Bookmark> bookmarks;   // in file order
};

// The label a new file starts with (also the delivered initial copy's).
QString DefaultVersionLabel();

// One line without its CR LF. Throws platform::VbError (kInvalidPropertyValue) naming the field
// when a field cannot be written.
QByteArray EncodeLine(const Bookmark &bookmark);
// One line (without its line end); previousRelease: the 13- and 9-field layout. Throws
// platform::VbError (13) with the reason.
Bookmark DecodeLine(const QByteArray &line, bool previousRelease = false);

// The name of the field that cannot be written, or empty text when all can.
QString UnwritableField(const Bookmark &bookmark);

// Reads the whole file. Throws platform::VbError: 53 missing, 62 empty, 13 a line that does not
// parse (with its line number).
Contents Read(const QString &path, bool previousRelease = false);
// As Read, but a missing or empty file gives the default label and no bookmark.
Contents ReadForChange(const QString &path);
// Writes the whole file through a new file renamed over it; mode 0600. Throws platform::VbError
// when anything fails; the old file then stays as it was and no temporary file is left.
void Write(const QString &path, const Contents &contents);

// The bookmarks of the type whose trimmed name equals the trimmed name.
bool Matches(const Bookmark &bookmark, int32_t type, const QString &name);

}  // namespace bookmarks
