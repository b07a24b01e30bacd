// What Data Extraction decides and writes around the PBX's own output: the system class and the
// checks on the first pre-extraction's release and software, and the LOG file's header (H1, H2)
// and trailer (T1, T2, T3).
//
// Header and trailer bytes. A typed record is 08 00, the character count N as a 16-bit
// little-endian number, then the N characters (one byte each in the code page); a plain line is
// the characters alone. No line feeds are written:
//
//   H1 typed  CR banner date " at " time "~~~~~Ref: " ddmmyyyyHHMMSS CR
//   H2 plain  CR "~~~~~~~~~Site Location: " site CR
//   T1 typed  CR banner date " at " time CR
//   T2 typed  CR banner "Total extraction duration : " hh:mm:ss CR
//   T3 plain  CR banner 28 blanks bauds " bauds" CR
//
// banner = "~~~~~~~~~Trelvane v" version "." revision "~~~~~~~~~"; date = "ddd d mmm yyyy" with the
// locale's short day and month names; time = " HH:MM:SS". The header's fields come from one
// reading of the clock, so its date, time and reference always agree.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include "state/Array2D.h"

namespace extraction {

// The typed record of the text (08 00, count, characters).
QByteArray TypedRecord(const QString &text);
// "~~~~~~~~~Trelvane v<version>.<revision>~~~~~~~~~".
QString Banner(const QString &version, int revision);
// "ddd d mmm yyyy" with the locale's short names.
QString DateField(const QDateTime &at, const QLocale &locale);
// " HH:MM:SS".
QString TimeField(const QDateTime &at);
// "hh:mm:ss" of a count of seconds; whole days are dropped, a negative count reads as 0.
QString DurationField(qint64 seconds);

// H1 and H2.
QByteArray HeaderBytes(const QString &version, int revision, const QDateTime &at, const QString &site,
                       const QLocale &locale = QLocale::system());
// T1, T2 and T3.
QByteArray TrailerBytes(const QString &version, int revision, const QDateTime &at, qint64 elapsedSeconds,
                        int32_t bauds, const QLocale &locale = QLocale::system());

// The system class of a machine type: EXTRACT_TYPE (column 4) of the first VERSION row (column 0)
// equal to the number read from the first two characters of the machine type; "00" when none.
QString SystemClass(const state::Array2D<QVariant> &versionTable, const QString &machineType);

// The verdict on the first pre-extraction's release and generic suffix.
struct Verdict {
    enum Kind {
        Go,           // extract
        Refused,      // show the text and end
        Ask,          // ask the text (Yes and No, No the default); No ends
    };
    Kind kind = Go;
    QString text;
};
// In order: a release of at least two characters numbered 14 or less is refused; a suffix of at
// least two characters that is none of 11, 8 and 21 is refused; suffix 21 with a release below 26
// asks whether to go on for the inventory only.
Verdict CheckSystem(const QString &release, const QString &suffix, const QString &version);

// The text shown when no extraction script exists for the class.
QString NoScriptForClassText(const QString &systemClass);
// A cancelled pre-extraction or main run.
QString InterruptedText();
// A main run that ended otherwise than completed or cancelled.
QString StoppedText(const QString &reason);

}  // namespace extraction
