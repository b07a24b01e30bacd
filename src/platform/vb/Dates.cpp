// Reading and writing dates day first, and the runtime's date arithmetic.
#include "platform/vb/Dates.h"

#include "platform/Errors.h"

#include <QTimeZone>

#include <cmath>
#include <vector>

namespace vb {
namespace {

using platform::VbError;
namespace vberr = platform::vberr;

constexpr int kSecondsPerDay = 86400;

// One piece of a date text.
struct Token {
    enum Kind { Number, Month, AmPm, Colon, Separator } kind;
    int value = 0;     // Number: the value; Month: 1..12; AmPm: 0 AM, 12 PM
    int digits = 0;    // Number: how many digits were written
};

int monthOfWord(QStringView word) {
    static const char16_t *const kNames[] = {u"january", u"february", u"march",     u"april",
                                             u"may",     u"june",     u"july",      u"august",
                                             u"september", u"october", u"november", u"december"};
    const QString lower = word.toString().toLower();
    if (lower.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QStringView name(kNames[m]);
        // The full name, or any leading part of it of at least three letters ("Mar", "Sept").
        if (name.startsWith(lower))
            return m + 1;
    }
    return 0;
}

bool isWeekday(QStringView word) {
    static const char16_t *const kDays[] = {u"monday", u"tuesday", u"wednesday", u"thursday",
                                            u"friday", u"saturday", u"sunday"};
    const QString lower = word.toString().toLower();
    if (lower.size() < 3)
        return false;
    for (const char16_t *d : kDays)
        if (QStringView(d).startsWith(lower))
            return true;
    return false;
}

bool tokenize(QStringView text, std::vector<Token> &tokens) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            Token t{Token::Number};
            while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
                if (t.digits < 9)
                    t.value = t.value * 10 + (text[i].unicode() - u'0');
                ++t.digits;
                ++i;
            }
            tokens.push_back(t);
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < text.size() && text[j].isLetter())
                ++j;
            const QStringView word = text.mid(i, j - i);
            i = j;
            if (word.compare(u"AM", Qt::CaseInsensitive) == 0 || word.compare(u"A", Qt::CaseInsensitive) == 0)
                tokens.push_back({Token::AmPm, 0});
            else if (word.compare(u"PM", Qt::CaseInsensitive) == 0 || word.compare(u"P", Qt::CaseInsensitive) == 0)
                tokens.push_back({Token::AmPm, 12});
            else if (const int m = monthOfWord(word))
                tokens.push_back({Token::Month, m});
            else if (!isWeekday(word))
                return false;
        } else if (c == u':') {
            tokens.push_back({Token::Colon});
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u' ' || c == u'\t') {
            tokens.push_back({Token::Separator});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int fullYear(const Token &t) {
    if (t.digits <= 2)
        return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

bool isYearToken(const Token &t) {
    return t.digits >= 3 || t.value > 31;
}

// Takes the time out of the tokens: h:m[:s] with an optional AM/PM after it, or a number with AM/PM.
bool takeTime(std::vector<Token> &tokens, std::optional<QTime> &time) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Number)
            continue;
        size_t end = i + 1;
        int parts[3] = {tokens[i].value, 0, 0};
        int count = 1;
        while (count < 3 && end + 1 < tokens.size() && tokens[end].kind == Token::Colon &&
               tokens[end + 1].kind == Token::Number) {
            parts[count++] = tokens[end + 1].value;
            end += 2;
        }
        size_t ampmAt = end;
        while (ampmAt < tokens.size() && tokens[ampmAt].kind == Token::Separator)
            ++ampmAt;
        const bool hasAmPm = ampmAt < tokens.size() && tokens[ampmAt].kind == Token::AmPm;
        if (count == 1 && !hasAmPm)
            continue;
        if (time)
            return false;  // two times
        int hour = parts[0];
        if (hasAmPm) {
            if (hour < 1 || hour > 12)
                return false;
            hour = hour % 12 + tokens[ampmAt].value;
            end = ampmAt + 1;
        }
        if (hour > 23 || parts[1] > 59 || parts[2] > 59)
            return false;
        time = QTime(hour, parts[1], parts[2]);
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(end));
        return true;
    }
    return true;
}

std::optional<QDate> dayMonthYear(int day, int month, int year, bool swap) {
    if (swap && month > 12 && day <= 12)
        std::swap(day, month);
    const QDate d(year, month, day);
    if (!d.isValid() || year < 100 || year > 9999)
        return std::nullopt;
    return d;
}

// The date out of what is left once the time is taken.
bool takeDate(const std::vector<Token> &tokens, std::optional<QDate> &date, bool swap) {
    std::vector<Token> numbers;
    int month = 0;
    for (const Token &t : tokens) {
        if (t.kind == Token::Number)
            numbers.push_back(t);
        else if (t.kind == Token::Month) {
            if (month)
                return false;
            month = t.value;
        } else if (t.kind == Token::Colon || t.kind == Token::AmPm)
            return false;
    }
    const int thisYear = QDate::currentDate().year();
    if (month) {
        if (numbers.empty() || numbers.size() > 2)
            return false;
        if (numbers.size() == 1) {
            date = isYearToken(numbers[0]) ? dayMonthYear(1, month, fullYear(numbers[0]), swap)
                                           : dayMonthYear(numbers[0].value, month, thisYear, swap);
        } else if (isYearToken(numbers[0])) {
            date = dayMonthYear(numbers[1].value, month, fullYear(numbers[0]), swap);
        } else {
            date = dayMonthYear(numbers[0].value, month, fullYear(numbers[1]), swap);
        }
        if (date && date->month() != month)
            return false;  // a month name never swaps with the day
        return date.has_value();
    }
    switch (numbers.size()) {
    case 0:
        return true;
    case 2:
        if (isYearToken(numbers[1])) {
            if (numbers[0].value > 12)
                return false;
            date = dayMonthYear(1, numbers[0].value, fullYear(numbers[1]), swap);
        } else {
            date = dayMonthYear(numbers[0].value, numbers[1].value, thisYear, swap);
        }
        return date.has_value();
    case 3:
        if (isYearToken(numbers[0]))
            date = dayMonthYear(numbers[2].value, numbers[1].value, fullYear(numbers[0]), swap);
        else
            date = dayMonthYear(numbers[0].value, numbers[1].value, fullYear(numbers[2]), swap);
        return date.has_value();
    default:
        return false;
    }
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QDateTime DateTime(QDate date, QTime time) {
    return QDateTime(date, time, QTimeZone::utc());
}

namespace {

std::optional<QDateTime> parseDate(QStringView text, bool swap) {
    std::vector<Token> tokens;
    if (!tokenize(text.trimmed(), tokens))
        return std::nullopt;
    std::optional<QTime> time;
    if (!takeTime(tokens, time))
        return std::nullopt;
    std::optional<QDate> date;
    if (!takeDate(tokens, date, swap))
        return std::nullopt;
    if (!date && !time)
        return std::nullopt;
    return DateTime(date.value_or(ZeroDate()), time.value_or(QTime(0, 0)));
}

}  // namespace

std::optional<QDateTime> ParseDate(QStringView text) {
    return parseDate(text, true);
}

std::optional<QDateTime> ParseDateDayFirst(QStringView text) {
    return parseDate(text, false);
}

bool IsDate(QStringView text) {
    return ParseDate(text).has_value();
}

QDateTime CDate(QStringView text) {
    const std::optional<QDateTime> d = ParseDate(text);
    if (!d)
        throw VbError(vberr::kTypeMismatch);
    return *d;
}

QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

QDate DateSerial(int year, int month, int day) {
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    const long long months = static_cast<long long>(year) * 12 + (month - 1);
    const long long y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999)
        throw VbError(vberr::kInvalidProcedureCall);
    const QDate d = QDate(static_cast<int>(y), m, 1).addDays(day - 1);
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        throw VbError(vberr::kInvalidProcedureCall);
    return d;
}

QTime TimeSerial(int hour, int minute, int second) {
    long long total = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    total %= kSecondsPerDay;
    if (total < 0)
        total += kSecondsPerDay;
    return QTime(0, 0).addSecs(static_cast<int>(total));
}

double ToSerial(const QDateTime &value) {
    const double days = static_cast<double>(ZeroDate().daysTo(value.date()));
    const double fraction = QTime(0, 0).secsTo(value.time()) / static_cast<double>(kSecondsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromSerial(double serial) {
    // Checked before any conversion, so that no huge value or NaN reaches the integer arithmetic.
    if (!(serial > kFirstSerial - 1 && serial < kLastSerial + 1))
        throw VbError(vberr::kInvalidProcedureCall);
    const double whole = std::trunc(serial);
    long long seconds = std::llround(std::fabs(serial - whole) * kSecondsPerDay);
    long long days = static_cast<long long>(whole);
    if (seconds >= kSecondsPerDay) {  // rounded up to the next midnight
        seconds -= kSecondsPerDay;
        days += serial >= 0 ? 1 : -1;
    }
    if (days < kFirstSerial || days > kLastSerial)
        throw VbError(vberr::kInvalidProcedureCall);
    return DateTime(ZeroDate().addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

QString CStr(const QDateTime &value) {
    const QDate d = value.date();
    const QTime t = value.time();
    const QString time = twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
    if (d == ZeroDate())
        return time;
    const QString date = twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/' +
                         QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    if (t == QTime(0, 0))
        return date;
    return date + u' ' + time;
}

namespace {

enum class Interval { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second };

Interval intervalOf(QStringView name) {
    const QString n = name.toString().toLower();
    if (n == u"yyyy")
        return Interval::Year;
    if (n == u"q")
        return Interval::Quarter;
    if (n == u"m")
        return Interval::Month;
    if (n == u"y" || n == u"d")
        return Interval::Day;
    if (n == u"w")
        return Interval::Weekday;
    if (n == u"ww")
        return Interval::Week;
    if (n == u"h")
        return Interval::Hour;
    if (n == u"n")
        return Interval::Minute;
    if (n == u"s")
        return Interval::Second;
    throw VbError(vberr::kInvalidProcedureCall);
}

long long secondsOf(const QDateTime &v) {
    return ZeroDate().daysTo(v.date()) * static_cast<long long>(kSecondsPerDay) + QTime(0, 0).secsTo(v.time());
}

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QDateTime addMonths(const QDateTime &value, long long months) {
    // The day is kept, or the month's last day when the new month is shorter (31 Jan + 1 month
    // is 29 Feb in a leap year).
    const QDate d = value.date();
    const long long total = static_cast<long long>(d.year()) * 12 + (d.month() - 1) + months;
    const long long y = floorDiv(total, 12);
    const int m = static_cast<int>(total - y * 12) + 1;
    if (y < 100 || y > 9999)
        throw VbError(vberr::kInvalidProcedureCall);
    const QDate first(static_cast<int>(y), m, 1);
    return DateTime(QDate(first.year(), first.month(), std::min(d.day(), first.daysInMonth())), value.time());
}

}  // namespace

QDateTime DateAdd(QStringView interval, double number, const QDateTime &value) {
    const long long n = static_cast<long long>(std::trunc(number));
    QDateTime result;
    switch (intervalOf(interval)) {
    case Interval::Year:
        result = addMonths(value, n * 12);
        break;
    case Interval::Quarter:
        result = addMonths(value, n * 3);
        break;
    case Interval::Month:
        result = addMonths(value, n);
        break;
    case Interval::Day:
    case Interval::Weekday:
        result = value.addDays(n);
        break;
    case Interval::Week:
        result = value.addDays(n * 7);
        break;
    case Interval::Hour:
        result = value.addSecs(n * 3600);
        break;
    case Interval::Minute:
        result = value.addSecs(n * 60);
        break;
    case Interval::Second:
        result = value.addSecs(n);
        break;
    }
    if (!result.isValid() || result.date().year() < 100 || result.date().year() > 9999)
        throw VbError(vberr::kInvalidProcedureCall);
    return result;
}

long long DateDiff(QStringView interval, const QDateTime &a, const QDateTime &b) {
    const QDate da = a.date();
    const QDate db = b.date();
    switch (intervalOf(interval)) {
    case Interval::Year:
        return db.year() - da.year();
    case Interval::Quarter:
        return (db.year() * 4LL + (db.month() - 1) / 3) - (da.year() * 4LL + (da.month() - 1) / 3);
    case Interval::Month:
        return (db.year() * 12LL + db.month()) - (da.year() * 12LL + da.month());
    case Interval::Day:
        return da.daysTo(db);
    case Interval::Weekday:
        return da.daysTo(db) / 7;
    case Interval::Week: {
        // Sundays crossed: days since a fixed Sunday (31/12/1899), in whole weeks.
        const QDate sunday(1899, 12, 31);
        return floorDiv(sunday.daysTo(db), 7) - floorDiv(sunday.daysTo(da), 7);
    }
    case Interval::Hour:
        return floorDiv(secondsOf(b), 3600) - floorDiv(secondsOf(a), 3600);
    case Interval::Minute:
        return floorDiv(secondsOf(b), 60) - floorDiv(secondsOf(a), 60);
    case Interval::Second:
        return secondsOf(b) - secondsOf(a);
    }
    return 0;
}

QDateTime Now() {
    const QDateTime local = QDateTime::currentDateTime();
    const QTime t = local.time();
    return DateTime(local.date(), QTime(t.hour(), t.minute(), t.second()));
}

QDate Today() {
    return QDate::currentDate();
}

double Timer() {
    return QTime(0, 0).msecsTo(QTime::currentTime()) / 1000.0;
}

}  // namespace vb
