// The runtime's Format for numbers, dates and texts, independent of the locale ("." decimal
// point, "," thousands separator, "/" and ":" written as they stand, English month and day names).
//
// Number patterns: "0" digit or zero, "#" digit or nothing, "." decimal point (always written
// when the pattern has one: Format(5, "#.##") is "5."), "," thousands grouping between digit
// placeholders and division by 1000 right of the last one, "%" percent, "E+0"/"E-0" scientific,
// literal text in double quotes or after "\", and up to three ";" sections (positive; negative;
// zero). Rounding is half away from zero on the number's 15-digit decimal form, so
// Format(2.5, "0") is "3" and Format(1.005, "0.00") is "1.01" (unlike CInt).
// Named number formats: "General Number", "Fixed", "Standard", "Percent", "Scientific",
// "Yes/No", "True/False", "On/Off". An empty pattern gives CStr.
//
// Date patterns (letters in either case): d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm (mm is
// minutes right after an hour or right before seconds: "hh:mm", "DDMMYYYY_HHMM"), q, y yy yyyy,
// h hh, n nn, s ss, ttttt, AM/PM am/pm A/P a/p AMPM (12-hour clock), c. Named: "General Date",
// "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time".
// A number formatted with a date pattern (no "0"/"#" in it) is read as a date serial. A date
// outside the years 100 to 9999 (a serial outside -657434 to 2958465) raises "Invalid procedure
// call or argument" (5).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace vb {

QString Format(double value, QStringView pattern);
QString Format(const QDateTime &value, QStringView pattern);
// A numeric text is formatted as a number, a date text as a date; any other text fills the "@"
// and "&" placeholders of the pattern (right to left, "!" left to right), "<" and ">" lower and
// upper case it, and a pattern without placeholders returns the text.
QString Format(QStringView text, QStringView pattern);

// A fixed number of decimals, half away from zero, optionally grouped with ","
// (FormatNumber(1234.5, 2, true) is "1,234.50").
QString FormatNumber(double value, int decimals = 2, bool group = false);

}  // namespace vb
