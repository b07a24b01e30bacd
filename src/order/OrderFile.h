// The order (TLI) file's plain format and its finishing, shared by the LOG-based writer and the
// manual writer.
//
// Plain text: Windows-1252, every line ended by CR LF, the last one too.
//
//   Trelvane Version <TAB> 06.01.04
//   TLI file Type    <TAB> FBP | NONFBP
//   HEADER: <TAB> " "                    a section opens with its name, ":", TAB and one blank
//   <key> <TAB> <value>                  ... key lines; values are never quoted or escaped
//   END OF HEADER: <TAB> " "
//   LAYOUT section of a small system, or the four empty hardware sections
//
// Finished: the byte sum of the plain file appended as a line of its own (the last byte counts
// twice, so the sum is the byte total + 10), then the whole text XOR-scrambled with the program's
// key into UTF-16 LE behind a byte-order mark, with one plain CR LF at the end.
#pragma once

#include "platform/FileTools.h"

#include "platform/script/HostObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace order {

// The user's details as System Defaults holds them.
struct UserDetails {
    QString name;
    QString company;
    QString email;
};

// "06.01.04": the program's major, minor and revision, each with at least two digits.
QString VersionText();
// "NONFBP" when the operation contains "Upgrade to" (letter case counts), else "FBP".
QString FileType(const QString &operation);

// The "Time and Date" value: day, month, four-digit year, "_", hour (00 to 23), minute.
QString TimeAndDate(const QDateTime &moment);

// The open order file's text: lines are collected through the code page and written out whole
// by save(), so a writer that fails part way leaves no partial file behind. The ISM scripts see
// it as "fromPrjTs" and write through WriteLine.
class TextStream : public script::HostObject {
public:
    QString typeName() const override;

    // One line as it stands, then CR LF. A character the code page lacks becomes "?".
    void WriteLine(const QString &line = QString());
    // key TAB value. A TAB, CR or LF inside the value becomes a blank, so that no value can
    // break the key/value lines the receiver reads.
    void keyLine(const QString &key, const QString &value);
    // "NAME:" TAB " " and "END OF NAME:" TAB " ".
    void openSection(const QString &name);
    void closeSection(const QString &name);
    // The four empty hardware sections of a system that is not small: REMOTES, LAYOUT, MSDL
    // CONFIG and LOOP ASSIGNMENT, each opened and closed at once.
    void emptyHardwareSections();

    // Appends the lines of another stream.
    void append(const TextStream &other) { bytes_ += other.bytes_; }
    const QByteArray &bytes() const { return bytes_; }
    // Writes the text to path, replacing the file only once all of it is written. Raises VbError
    // 75 (a folder in the way), 76 (no such folder) or 70/57 (cannot write).
    void save(const QString &path) const;

protected:
    const script::MemberTable *memberTable() const override;

private:
    QByteArray bytes_;
};

// A value with every TAB, CR and LF made a blank.
QString OneLineValue(const QString &value);

// The byte-sum line's text for a sum: its decimal digits alone.
QString SumLine(int32_t sum);

// Finishes a plain order file in place: appends the byte-sum line, then scrambles the whole text
// with the program's key (XorKeySetting), the temporary "ENC" file going to workFolder. Raises
// kOrderFile with kOrderFileFailedText when the file cannot be summed, appended to or scrambled;
// a file whose scrambling failed is left plain with its sum line.
void FinishOrderFile(const QString &path, const QString &workFolder);

// The finished form of a plain order file, in memory: its byte-sum line appended, the whole
// scrambled with the program's key. Raises kOrderFile with kOrderFileFailedText (a sum beyond
// range, a bad key).
QByteArray FinishedOrderFile(const QByteArray &plain);

// Writes the finished order file at target, replacing the file there only once all of it is
// written and leaving nothing beside it on a failure. Raises as FinishedOrderFile, and kOrderFile
// with kOrderFileFailedText and the folder and the cause of a write that failed
// (platform::StorageFault), also when the name turned out not to be the file written. Returns the
// finished bytes written, which a later use of the file (the upload) takes instead of the name.
QByteArray WriteFinishedOrderFile(const QString &target, const QByteArray &plain);

// The path rule of the output commands (modTools::IsLocalAbsolutePath).
using modTools::IsLocalAbsolutePath;

}  // namespace order
