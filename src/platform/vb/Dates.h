// Dates and times the way the runtime reads and writes them, day first and independent of the locale.
//
// A date value is a wall-clock date and time without a time zone, like the runtime's Date: it is
// held in a QDateTime set to UTC, so that no daylight-saving rule can shift or reject
// it (02:30 on the night the clocks go forward is a valid value). Build values with DateTime().
//
// Reading is lenient: "dd/mm/yyyy hh:mm:ss", "d-m-yy", "dd.mm.yyyy", "yyyy-mm-dd", a month name
// ("12 Mar 2024", "Mar 12, 2024", "12-March-24"), a date alone or a time alone ("14:05",
// "2:05 PM"). A two-digit year below 30 is 20xx, otherwise 19xx. When the month would be above 12
// but the day could be a month, the two swap places, as the runtime does ("12/25/2024" is
// 25 December 2024).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace vb {

// The date value of a date and a time of day.
QDateTime DateTime(QDate date, QTime time = QTime(0, 0));

// The date value of a text, or nullopt when it does not read as one. A time alone gets the
// runtime's zero date 30/12/1899; a date alone the time 00:00:00.
std::optional<QDateTime> ParseDate(QStringView text);
bool IsDate(QStringView text);
// As ParseDate, but the day always comes before the month: a month above 12 is no date
// ("12/25/2024" is none).
std::optional<QDateTime> ParseDateDayFirst(QStringView text);
// As ParseDate; type mismatch (13) when the text is not a date.
QDateTime CDate(QStringView text);

// The runtime's zero date (day 0 of its serial numbers): 30/12/1899.
QDate ZeroDate();
// A date from year, month, day; out-of-range months and days roll over (DateSerial(2024, 13, 1)
// is 1 January 2025, DateSerial(2024, 3, 0) is 29 February 2024); a year 0..29 is 2000..2029 and
// 30..99 is 1930..1999. Invalid argument (5) when the result is outside years 100..9999.
QDate DateSerial(int year, int month, int day);
// A time from hours, minutes, seconds; out-of-range values roll over within the day.
QTime TimeSerial(int hour, int minute, int second);

// Serial number: days since 30/12/1899, the time of day as the fraction (a negative serial
// counts the days backward and the fraction forward, as the runtime does). The runtime's dates
// run from 1 January 100 (kFirstSerial) to 31 December 9999 (kLastSerial); FromSerial of a
// serial outside them (NaN included) raises "Invalid procedure call or argument" (5), as the
// other date functions do for results outside those years.
constexpr long long kFirstSerial = -657434;
constexpr long long kLastSerial = 2958465;
double ToSerial(const QDateTime &value);
QDateTime FromSerial(double serial);

// Date text in the runtime's general form, day first: "dd/mm/yyyy", then " hh:mm:ss" unless the
// time is midnight; a value on the zero date prints only the time.
QString CStr(const QDateTime &value);

// Intervals of DateAdd and DateDiff: "yyyy" years, "q" quarters, "m" months, "y"/"d" days,
// "w" weeks of seven days (DateAdd) or whole weeks (DateDiff), "ww" calendar weeks, "h" hours,
// "n" minutes, "s" seconds. Another interval is invalid argument (5).
QDateTime DateAdd(QStringView interval, double number, const QDateTime &value);
// How many interval boundaries lie between a and b (negative when b is before a); "ww" counts
// Sundays.
long long DateDiff(QStringView interval, const QDateTime &a, const QDateTime &b);

// The local clock as a date value, its date, and the seconds since midnight.
QDateTime Now();
QDate Today();
double Timer();

}  // namespace vb
