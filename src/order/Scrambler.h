// The XOR scrambler and the file byte sum.
//
// The order file is finished by appending a line with the sum of its bytes (SumFileBytes) and
// then rewriting the whole file XOR-scrambled as UTF-16 (XorFile); the address book masks its
// password fields with XorWideAnsi before writing them to its ANSI file and unmasks them with
// XorAnsi after reading. The key is a text holding a whole number; the program's key comes from
// XorKeySetting(), never from a literal.
#pragma once

#include "platform/StorageError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace modTools {

// The program's scrambling key: settings section "Environment", key "XorKey", default "219".
// Every receiver of an order file and every bookmark file depends on its value. A stored value
// that is not a whole number from 0 to 255 written with up to three decimal digits (blanks around
// them allowed; no sign, point, exponent or TAB) raises "Invalid property value" (380) naming the
// setting, rather than scrambling with a key nobody can read back.
QString XorKeySetting();

// Each UTF-16 code unit (as a signed 16-bit number) XOR the key. Its own inverse for keys
// 0..32767. An empty key shows "Error: Enter a value for XOR" and returns the text unchanged; a
// key that is not a number raises type mismatch (13) once there is a character to convert; a
// result outside the code unit range raises invalid argument (5).
QString XorWide(const QString &text, const QString &key);
// As XorWide, keeping the low byte of each result as a code-page character, so that each
// character written to an ANSI file is the byte (key XOR code unit) mod 256.
QString XorWideAnsi(const QString &text, const QString &key);
// Undoes XorWideAnsi on what was read back from the ANSI file: each character's code-page byte
// XOR the key, through the code page and back. Restores characters 0..127 and 160..255 exactly.
// A result outside 0..255 raises invalid argument (5).
QString XorAnsi(const QString &text, const QString &key);

// Adds the file's bytes to sum. The reading loop adds its one-byte buffer once more after the
// last byte (the read that meets the end of the file leaves the buffer as it was), so the file's
// last byte counts twice; an empty file adds nothing. Order receivers check the sum with this
// rule, so it stays. A file that cannot be read raises file not found (53) or permission denied
// (70); a sum beyond 2147483647 raises overflow (6) and leaves sum unchanged.
void SumFileBytes(int32_t &sum, const QString &path);
// The same over bytes in memory (an empty text adds nothing).
void SumBytes(int32_t &sum, const QByteArray &bytes);

// The scrambled UTF-16 form of XorFile below, of bytes in memory. Raises what XorWide raises.
QByteArray ScrambledForm(const QByteArray &plain, const QString &key, bool wholeFile);

// Replaces the file by its scrambled UTF-16 form: the byte-order mark FF FE, then XorWide of the
// file's text (read through the code page) as UTF-16 little-endian, then a plain CR LF. Whole
// mode scrambles the text with its line ends; line mode scrambles each line without its line end
// and writes a plain CR LF after each. The new form is written to a temporary "ENC" file in the
// work folder and copied over the file only when complete; on any failure (unreadable file, bad
// key, full disk, read-only folder) the file stays as it was, the temporary file is removed, and
// the result is false, with the folder and the error of a write that failed in *fault when given.
bool XorFile(const QString &path, const QString &key, bool wholeFile, const QString &workFolder,
             std::optional<platform::StorageFault> *fault = nullptr);

}  // namespace modTools
