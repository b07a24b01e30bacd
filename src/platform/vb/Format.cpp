// Format: number patterns, date patterns and text patterns, locale-independent.
#include "platform/vb/Format.h"

#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vb {
namespace {

// ---- patterns: sections and literal handling ----

// The pattern split at ";" outside quotes and escapes.
std::vector<QString> sections(QStringView pattern) {
    // Starts with one empty section, so the result has at least one element and Format can read
    // parts[0] without a check. A trailing ";" yields an empty last section, which Format treats
    // like a missing one.
    std::vector<QString> out(1);
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            // The quote itself falls through and is kept, because parseNumberPattern reads the
            // section again and needs the quotes to recognise the literal.
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            // The backslash is copied together with the character it protects, so "0\;0" stays one
            // section and the later parse still sees the escape.
            out.back() += c;
            out.back() += pattern[++i];
            continue;
        } else if (c == u';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// ---- numbers ----

// A non-negative number as decimal digits, rounded half away from zero to a number of decimals
// after first taking its 15-significant-digit form (as the runtime does, so 1.005 counts as 1.005).
struct Fixed {
    std::string integer;   // no leading zeros; empty for 0
    std::string fraction;  // exactly the decimals asked for
};

// Works on decimal digits instead of multiplying and rounding the double, which would bring back
// binary error. The value must not be negative, since a sign would end up among the digits; Format
// passes the magnitude.
Fixed toFixed(double value, int decimals) {
    Fixed f;
    if (value == 0 || !std::isfinite(value)) {
        // The integer part stays empty, the agreed form of zero, while the fraction still has its
        // full length as placeFraction expects.
        f.fraction.assign(static_cast<size_t>(decimals), '0');
        return f;
    }
    char buffer[64];
    // Fourteen digits after the point plus the one before it make the 15 significant digits. 1.005
    // is stored slightly below its decimal value, but comes out here as 1.00500000000000e+00 and
    // so rounds up to 1.01 at two decimals.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    (void)ec;
    const std::string s(buffer, end);
    const auto e = s.find('e');
    std::string digits;
    // Dropping the point leaves 15 plain digits; the exponent alone then says where the point
    // belongs.
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            digits += s[i];
    const int exponent = std::stoi(s.substr(e + 1));
    std::string integer;
    std::string fraction;
    if (exponent >= 0) {
        // An exponent of 2 means three integer digits, so 123.45 splits into "123" and
        // "450000000000". With 1e20 the 21 places exceed the 15 digits and six zeros are appended.
        const size_t n = static_cast<size_t>(exponent) + 1;
        if (n >= digits.size()) {
            integer = digits + std::string(n - digits.size(), '0');
        } else {
            integer = digits.substr(0, n);
            fraction = digits.substr(n);
        }
    } else {
        // For 0.05 the exponent is -2, so one zero goes before the digits and the fraction begins
        // "05".
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    if (fraction.size() > static_cast<size_t>(decimals)) {
        // The first dropped digit alone decides: 5 or more rounds up, whatever follows it.
        const bool up = fraction[static_cast<size_t>(decimals)] >= '5';
        fraction.resize(static_cast<size_t>(decimals));
        if (up) {
            // Integer and fraction are joined so that a carry can run across the decimal point.
            // 9.996 at two decimals becomes "999", turns into "000" and gets a leading 1, and
            // "1000" is split again into "10" and "00".
            std::string all = integer + fraction;
            int i = static_cast<int>(all.size()) - 1;
            for (; i >= 0; --i) {
                if (all[static_cast<size_t>(i)] == '9') {
                    all[static_cast<size_t>(i)] = '0';
                } else {
                    ++all[static_cast<size_t>(i)];
                    break;
                }
            }
            // The loop ran off the front, so every digit was a 9 and the number gains a place.
            if (i < 0)
                all.insert(all.begin(), '1');
            // The split counts from the right, because the fraction kept its length while the
            // integer part may have grown by a digit.
            integer = all.substr(0, all.size() - fraction.size());
            fraction = all.substr(all.size() - fraction.size());
        }
    }
    fraction.resize(static_cast<size_t>(decimals), '0');
    // Keeps the rule that zero has an empty integer part; allZero tests for it, and a "#" pattern
    // prints no digit for 0 because of it.
    const auto nz = integer.find_first_not_of('0');
    integer = nz == std::string::npos ? std::string() : integer.substr(nz);
    f.integer = integer;
    f.fraction = fraction;
    return f;
}

// One element of a number pattern.
struct Item {
    // In the integer part the number of Zero items is the minimum count of digits, while Hash only
    // makes room. In the fraction, the last Zero marks how far trailing zeros are kept.
    enum Kind { Zero, Hash, Literal } kind;
    QString text;  // Literal
};

// The parsed form of one section, filled by parseNumberPattern and read by formatSection and the
// two place functions. Literals stay in order among the placeholders so that they can be printed
// between the digits.
struct NumberPattern {
    std::vector<Item> integer;   // before the decimal point
    std::vector<Item> fraction;  // after it
    // Kept apart from the fraction list because a pattern such as "0." has a point without
    // placeholders after it.
    bool point = false;
    // Set when a comma stands between two placeholders of the integer part, wherever it stands:
    // "#,##0" and "#,0" group alike.
    bool group = false;
    int scale = 0;               // divisions by 1000
    // Number of percent signs; each multiplies the value by 100 and is also printed as a literal.
    int percent = 0;
    // scientific
    bool scientific = false;
    // True for "E+", which writes a plus before exponents of zero or more; "E-" writes a sign just
    // for negative ones.
    bool expAlwaysSign = false;
    QString expLetter;
    // Least number of exponent digits; a longer exponent is printed in full.
    int expDigits = 0;
    std::vector<Item> tail;      // literals after the exponent
};

// Reads the section once from left to right. The target pointer moves from the integer list to the
// fraction at the point and to the tail at the exponent, so placeholders and literals land in the
// part being read.
NumberPattern parseNumberPattern(QStringView p) {
    NumberPattern np;
    std::vector<Item> *target = &np.integer;
    // Commas seen since the last digit placeholder of the integer part: grouping when another
    // placeholder follows, scaling when the integer part ends.
    int pendingCommas = 0;
    // Neighbouring literals are merged into one item; placeholders keep one item each.
    auto literal = [&](const QString &t) {
        if (!target->empty() && target->back().kind == Item::Literal)
            target->back().text += t;
        else
            target->push_back({Item::Literal, t});
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // Once the exponent has begun, "0" and "#" both count towards its width and must not reach
        // the target list, which now holds the tail.
        if (np.scientific) {
            if (c == u'0' || c == u'#') {
                ++np.expDigits;
                continue;
            }
        }
        if (c == u'0' || c == u'#') {
            // A comma followed by another placeholder was a grouping comma, so it is used up here
            // and does not scale.
            if (pendingCommas > 0 && target == &np.integer)
                np.group = true;
            pendingCommas = 0;
            target->push_back({c == u'0' ? Item::Zero : Item::Hash, {}});
        } else if (c == u',' && target == &np.integer) {
            // A comma before the first placeholder has nothing to group or scale and is dropped
            // without being printed.
            bool placeholderBefore = false;
            for (const Item &it : np.integer)
                if (it.kind != Item::Literal)
                    placeholderBefore = true;
            if (placeholderBefore)
                ++pendingCommas;
        } else if (c == u'.' && !np.point && !np.scientific) {
            np.point = true;
            // Commas directly before the point scale the value: "0,.0" divides by 1000 and shows
            // 12345 as "12.3".
            np.scale += pendingCommas;
            pendingCommas = 0;
            target = &np.fraction;
        } else if ((c == u'E' || c == u'e') && !np.scientific && i + 1 < p.size() &&
                   (p[i + 1] == u'+' || p[i + 1] == u'-')) {
            // The letter counts as an exponent just with a sign right behind it; otherwise an "E"
            // is printed as ordinary text.
            np.scientific = true;
            np.expLetter = QString(c);
            np.expAlwaysSign = p[i + 1] == u'+';
            ++i;
            target = &np.tail;
        } else if (c == u'%') {
            ++np.percent;
            literal(QStringLiteral("%"));
        } else if (c == u'"') {
            // Without a closing quote the literal runs to the end of the section. The loop's own
            // increment then steps past the closing quote.
            const qsizetype close = p.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? p.size() : close;
            literal(p.mid(i + 1, stop - i - 1).toString());
            i = stop;
        } else if (c == u'\\' && i + 1 < p.size()) {
            literal(QString(p[++i]));
        } else {
            literal(QString(c));
        }
    }
    // Without a point, the commas left at the end of the integer part scale instead, so "#,##0,"
    // both groups and divides by 1000.
    if (!np.point)
        np.scale += pendingCommas;
    return np;
}

// Asking for Hash counts both kinds of placeholder, asking for Zero just the "0" ones.
int countPlaceholders(const std::vector<Item> &items, Item::Kind kind) {
    int n = 0;
    for (const Item &it : items)
        if (it.kind == kind || (kind == Item::Hash && it.kind == Item::Zero))
            ++n;
    return n;
}

QString groupDigits(const QString &digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three.
        // In "1234567" that holds with six and with three left, which gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Places the integer digits into the integer part of the pattern, right to left; the leftmost
// placeholder takes every digit left over.
QString placeInteger(const NumberPattern &np, const std::string &integerDigits) {
    const int zeros = countPlaceholders(np.integer, Item::Zero);
    QString digits = QString::fromLatin1(integerDigits.data(), static_cast<qsizetype>(integerDigits.size()));
    // Padding comes before grouping, so the added zeros are grouped as well: "0,000" shows 12 as
    // "0,012".
    if (digits.size() < zeros)
        digits = QString(zeros - digits.size(), u'0') + digits;
    int firstPlaceholder = -1;
    int lastPlaceholder = -1;
    for (int i = 0; i < static_cast<int>(np.integer.size()); ++i) {
        if (np.integer[static_cast<size_t>(i)].kind != Item::Literal) {
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            lastPlaceholder = i;
        }
    }
    // A section without integer placeholders prints its literals and no integer digits, which is
    // how a pure text section such as "none" in quotes works.
    if (firstPlaceholder < 0) {
        QString out;
        for (const Item &it : np.integer)
            out += it.text;
        return out;
    }
    if (np.group) {
        // Grouped digits stand in one run where the placeholders were.
        QString out;
        for (int i = 0; i < firstPlaceholder; ++i)
            out += np.integer[static_cast<size_t>(i)].text;
        // Literals between the first and the last placeholder are not printed here; just those
        // outside that range are.
        out += groupDigits(digits);
        for (size_t i = static_cast<size_t>(lastPlaceholder) + 1; i < np.integer.size(); ++i)
            out += np.integer[i].text;
        return out;
    }
    QString out;
    qsizetype remaining = digits.size();
    // Walking backwards lines up the last digit with the last placeholder. "00-00" with 12345
    // places 5 and 4, then the dash, then 3, and the first placeholder takes the remaining "12",
    // giving "123-45".
    for (int i = static_cast<int>(np.integer.size()) - 1; i >= 0; --i) {
        const Item &it = np.integer[static_cast<size_t>(i)];
        if (it.kind == Item::Literal) {
            out.prepend(it.text);
        } else if (i == firstPlaceholder) {
            out.prepend(digits.left(remaining));
            remaining = 0;
        } else if (remaining > 0) {
            out.prepend(digits[--remaining]);
        }
    }
    return out;
}

// Takes the fraction by value because it trims it. It expects one digit for each fraction
// placeholder, which holds as formatSection asks toFixed for exactly that many.
QString placeFraction(const NumberPattern &np, std::string fraction) {
    // Trailing zeros go, down to the last "0" placeholder.
    int minimum = 0;
    // Counts placeholders without literals, so that minimum is a number of digits. With "0.0##" it
    // is 1, and the fraction "500" is cut to "5".
    int position = 0;
    for (const Item &it : np.fraction) {
        if (it.kind == Item::Literal)
            continue;
        ++position;
        if (it.kind == Item::Zero)
            minimum = position;
    }
    while (static_cast<int>(fraction.size()) > minimum && fraction.back() == '0')
        fraction.pop_back();
    QString out;
    size_t next = 0;
    for (const Item &it : np.fraction) {
        if (it.kind == Item::Literal)
            out += it.text;
        else if (next < fraction.size())
            out += QChar(static_cast<char16_t>(fraction[next++]));
    }
    return out;
}

// Tests the rounded digits, not the value itself, so 0.004 at two decimals counts as zero.
bool allZero(const Fixed &f) {
    return f.integer.empty() && f.fraction.find_first_not_of('0') == std::string::npos;
}

// A non-negative number through one section of a pattern; sets isZero when it rounds to 0.
QString formatSection(double value, QStringView section, bool &isZero) {
    const NumberPattern np = parseNumberPattern(section);
    // Percent and scale are applied before rounding, so that the decimals of the pattern refer to
    // the number as printed: 0.1234 with "0.0%" gives "12.3%".
    for (int i = 0; i < np.percent; ++i)
        value *= 100;
    for (int i = 0; i < np.scale; ++i)
        value /= 1000;
    const int decimals = countPlaceholders(np.fraction, Item::Hash);
    if (!np.scientific) {
        const Fixed f = toFixed(value, decimals);
        isZero = allZero(f);
        QString out = placeInteger(np, f.integer);
        // The point is printed even when trimming leaves no fraction digits, so "0.##" shows 3 as
        // "3.".
        if (np.point)
            out += u'.';
        out += placeFraction(np, f.fraction);
        return out;
    }
    // Scientific: as many integer digits as integer placeholders (at least one).
    const int intPlaces = std::max(1, countPlaceholders(np.integer, Item::Hash));
    int exponent = 0;
    double mantissa = value;
    // Zero has no logarithm, so it keeps exponent 0 and mantissa 0.
    if (value != 0) {
        // Chooses the exponent that leaves intPlaces digits before the point. 12345 with
        // "0.00E+00" gets exponent 4 and prints "1.23E+04"; with "00.0E+0" it gets 3 and prints
        // "12.3E+3".
        exponent = static_cast<int>(std::floor(std::log10(value))) - (intPlaces - 1);
        mantissa = value / std::pow(10.0, exponent);
        // Trial rounding, needed because a carry can add a digit. 9.996 with "0.00E+00" would
        // round to 10.00, so the exponent rises to 1 and the new mantissa 0.9996 rounds to 1.00,
        // giving "1.00E+01".
        Fixed probe = toFixed(mantissa, decimals);
        if (static_cast<int>(probe.integer.size()) > intPlaces) {  // 9.99 rounded up to 10.0
            ++exponent;
            mantissa = value / std::pow(10.0, exponent);
        }
    }
    const Fixed f = toFixed(mantissa, decimals);
    isZero = allZero(f);
    QString out = placeInteger(np, f.integer);
    if (np.point)
        out += u'.';
    out += placeFraction(np, f.fraction);
    out += np.expLetter;
    if (exponent < 0)
        out += u'-';
    else if (np.expAlwaysSign)
        out += u'+';
    // The sign has already been written, so the absolute exponent is filled with zeros to the
    // pattern's width.
    out += QStringLiteral("%1").arg(std::abs(exponent), np.expDigits, 10, QLatin1Char('0'));
    for (const Item &it : np.tail)
        out += it.text;
    return out;
}

// The numeric names call Format again with an ordinary pattern. That call does not come back here
// a second time, because those patterns match no name. An unknown name gives nullopt and the
// caller goes on.
std::optional<QString> namedNumberPattern(QStringView name, double value) {
    auto is = [&](const char16_t *n) { return name.compare(QStringView(n), Qt::CaseInsensitive) == 0; };
    if (is(u"General Number"))
        return CStr(value);
    if (is(u"Fixed"))
        return Format(value, u"0.00");
    if (is(u"Standard"))
        return Format(value, u"#,##0.00");
    if (is(u"Percent"))
        return Format(value, u"0.00%");
    if (is(u"Scientific"))
        return Format(value, u"0.00E+00");
    if (is(u"Yes/No"))
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (is(u"True/False"))
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (is(u"On/Off"))
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    return std::nullopt;
}

// ---- dates ----

const char16_t *const kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
// Starts with Sunday at 0. QDate::dayOfWeek runs from 1 for Monday to 7 for Sunday, so its
// remainder by 7 is the index into this table.
const char16_t *const kDayNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

enum class DateKind { Literal, Day, Weekday, WeekOfYear, Month, Minute, Quarter, DayOfYear, Year, Hour, Second,
                      AmPm, ShortDate, LongDate, Time, General };

// The width is usually the count of letters and doubles as the zero-padded field width. Exceptions
// are a weekday of width 0, which prints the day's number, and a year, whose width is 2 or 4.
struct DateToken {
    DateKind kind;
    int width = 0;
    QString text = {};  // Literal; AmPm: the pattern as written ("AM/PM", "am/pm", "A/P", "a/p", "AMPM")
};

bool isDatePatternLetter(QChar c) {
    switch (c.toLower().unicode()) {
    case u'd': case u'w': case u'm': case u'q': case u'y': case u'h': case u'n': case u's': case u'c': case u't':
        return true;
    default:
        return false;
    }
}

// Splits the pattern first and settles the double meaning of "m" afterwards, since that depends on
// the tokens on both sides.
std::vector<DateToken> tokenizeDate(QStringView p) {
    std::vector<DateToken> tokens;
    auto literal = [&](const QString &t) {
        if (!tokens.empty() && tokens.back().kind == DateKind::Literal)
            tokens.back().text += t;
        else
            tokens.push_back({DateKind::Literal, 0, t});
    };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        const QChar lower = c.toLower();
        // Length of the run of one letter from the current position, ignoring case. The branches
        // cap it, so a longer run leaves letters for another token: seven "d" make a long date and
        // then a day.
        auto run = [&](QChar letter) {
            qsizetype j = i;
            while (j < p.size() && p[j].toLower() == letter)
                ++j;
            return static_cast<int>(j - i);
        };
        if (c == u'"') {
            const qsizetype close = p.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? p.size() : close;
            literal(p.mid(i + 1, stop - i - 1).toString());
            // For an unclosed quote this goes one beyond the end, which the loop condition still
            // stops.
            i = stop + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < p.size()) {
            literal(QString(p[i + 1]));
            i += 2;
            continue;
        }
        // Must come before the letter tests, or the "m" in "AM/PM" would be taken for a month. The
        // marker is stored as written, so its case carries over to the output.
        for (const char16_t *ampm : {u"AM/PM", u"A/P", u"AMPM"}) {
            const QStringView marker(ampm);
            if (p.mid(i).startsWith(marker, Qt::CaseInsensitive)) {
                tokens.push_back({DateKind::AmPm, 0, p.mid(i, marker.size()).toString()});
                i += marker.size();
                // A break would just leave this inner loop and let the letter tests run on a
                // position that has already moved on.
                goto next;
            }
        }
        if (lower == u'd') {
            // One or two letters are the day number, three or four the weekday name, five the
            // short date and six the long one.
            const int n = std::min(run(u'd'), 6);
            const DateKind k = n <= 2 ? DateKind::Day : n <= 4 ? DateKind::Weekday : n == 5 ? DateKind::ShortDate : DateKind::LongDate;
            tokens.push_back({k, n});
            i += n;
        } else if (lower == u'w') {
            const int n = std::min(run(u'w'), 2);
            // A single "w" is the weekday number and gets width 0, to keep it apart from the names
            // made by "ddd" and "dddd".
            tokens.push_back({n == 1 ? DateKind::Weekday : DateKind::WeekOfYear, n == 1 ? 0 : 2});
            i += n;
        } else if (lower == u'm') {
            const int n = std::min(run(u'm'), 4);
            tokens.push_back({DateKind::Month, n});
            i += n;
        } else if (lower == u'q') {
            tokens.push_back({DateKind::Quarter, 1});
            ++i;
        } else if (lower == u'y') {
            const int r = run(u'y');
            // Three letters or four both give the four-digit year; two give the last two digits
            // and one the day of the year.
            if (r >= 3) {
                tokens.push_back({DateKind::Year, 4});
                i += std::min(r, 4);
            } else {
                tokens.push_back({r == 2 ? DateKind::Year : DateKind::DayOfYear, r});
                i += r;
            }
        } else if (lower == u'h') {
            const int n = std::min(run(u'h'), 2);
            tokens.push_back({DateKind::Hour, n});
            i += n;
        } else if (lower == u'n') {
            const int n = std::min(run(u'n'), 2);
            tokens.push_back({DateKind::Minute, n});
            i += n;
        } else if (lower == u's') {
            const int n = std::min(run(u's'), 2);
            tokens.push_back({DateKind::Second, n});
            i += n;
        } else if (lower == u't' && run(u't') >= 5) {
            tokens.push_back({DateKind::Time, 5});
            i += 5;
        } else if (lower == u'c') {
            tokens.push_back({DateKind::General, 1});
            ++i;
        } else {
            literal(QString(c));
            ++i;
        }
    next:;
    }
    // "m"/"mm" is the minute right after an hour or right before seconds (literals between count not).
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Three or four letters ask for a month name and cannot mean minutes, so they stay as they
        // are.
        if (tokens[i].kind != DateKind::Month || tokens[i].width > 2)
            continue;
        // Steps over literals on both sides. In "dd/mm/yyyy hh:mm" the first "mm" lies between day
        // and year and stays the month, while the second follows the hour and becomes the minute.
        size_t before = i;
        while (before > 0 && tokens[before - 1].kind == DateKind::Literal)
            --before;
        size_t after = i + 1;
        while (after < tokens.size() && tokens[after].kind == DateKind::Literal)
            ++after;
        const bool hourBefore = before > 0 && tokens[before - 1].kind == DateKind::Hour;
        const bool secondAfter = after < tokens.size() && tokens[after].kind == DateKind::Second;
        if (hourBefore || secondAfter)
            tokens[i].kind = DateKind::Minute;
    }
    return tokens;
}

QString padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString formatDateTokens(const QDateTime &value, const std::vector<DateToken> &tokens) {
    const QDate d = value.date();
    const QTime t = value.time();
    // Found out before printing, because the hour normally stands before the marker that switches
    // it to the 12-hour clock.
    bool twelveHour = false;
    for (const DateToken &tk : tokens)
        if (tk.kind == DateKind::AmPm)
            twelveHour = true;
    QString out;
    for (const DateToken &tk : tokens) {
        switch (tk.kind) {
        case DateKind::Literal:
            out += tk.text;
            break;
        case DateKind::Day:
            out += padded(d.day(), tk.width);
            break;
        case DateKind::Weekday:
            if (tk.width == 0)
                out += QString::number(d.dayOfWeek() % 7 + 1);  // 1 = Sunday
            else if (tk.width == 3)
                out += QStringView(kDayNames[d.dayOfWeek() % 7]).left(3);
            else
                out += QStringView(kDayNames[d.dayOfWeek() % 7]);
            break;
        case DateKind::WeekOfYear: {
            // Week 1 holds 1 January, weeks start on Sunday.
            const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7;
            // Shifts the day of the year by the weekday of 1 January, so that the division steps
            // on Sundays. In 2024, which began on a Monday, 6 January gives (5 + 1) / 7 + 1 = 1
            // and Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
            out += QString::number((d.dayOfYear() - 1 + jan1) / 7 + 1);
            break;
        }
        case DateKind::Month:
            if (tk.width <= 2)
                out += padded(d.month(), tk.width);
            else if (tk.width == 3)
                out += QStringView(kMonthNames[d.month() - 1]).left(3);
            else
                out += QStringView(kMonthNames[d.month() - 1]);
            break;
        case DateKind::Minute:
            out += padded(t.minute(), tk.width);
            break;
        case DateKind::Quarter:
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case DateKind::DayOfYear:
            out += QString::number(d.dayOfYear());
            break;
        case DateKind::Year:
            out += tk.width == 2 ? padded(d.year() % 100, 2) : padded(d.year(), 4);
            break;
        case DateKind::Hour: {
            int h = t.hour();
            if (twelveHour) {
                // Midnight and noon both leave 0 here and are shown as 12; 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += padded(h, tk.width);
            break;
        }
        case DateKind::Second:
            out += padded(t.second(), tk.width);
            break;
        case DateKind::AmPm: {
            const bool pm = t.hour() >= 12;
            const QString &w = tk.text;
            // The form without a slash prints in capitals however it was written. The other two
            // cut their text out of the marker, so "am/pm" prints in small letters.
            if (w.compare(u"AMPM", Qt::CaseInsensitive) == 0)
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else if (w.size() == 3)  // A/P or a/p
                out += pm ? w[2] : w[0];
            else
                out += pm ? w.mid(3, 2) : w.left(2);
            break;
        }
        case DateKind::ShortDate:
            out += padded(d.day(), 2) + u'/' + padded(d.month(), 2) + u'/' + padded(d.year(), 4);
            break;
        case DateKind::LongDate:
            out += padded(d.day(), 2) + u' ' + QString::fromUtf16(kMonthNames[d.month() - 1]) + u' ' + padded(d.year(), 4);
            break;
        case DateKind::Time:
            out += padded(t.hour(), 2) + u':' + padded(t.minute(), 2) + u':' + padded(t.second(), 2);
            break;
        case DateKind::General:
            out += CStr(value);
            break;
        }
    }
    return out;
}

// Translates a name into an ordinary date pattern for tokenizeDate. The minutes are spelled "nn",
// which does not depend on its neighbours as "mm" does.
std::optional<QString> namedDatePattern(QStringView name) {
    struct Named { const char16_t *name; const char16_t *pattern; };
    static const Named kNamed[] = {
        {u"Long Date", u"dd mmmm yyyy"}, {u"Medium Date", u"dd-mmm-yy"}, {u"Short Date", u"dd/mm/yyyy"},
        {u"Long Time", u"hh:nn:ss"},     {u"Medium Time", u"hh:nn AMPM"}, {u"Short Time", u"hh:nn"},
    };
    for (const Named &n : kNamed)
        if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(n.pattern);
    return std::nullopt;
}

// A pattern meant for dates: it has date letters outside quotes and no digit placeholders.
bool isDatePattern(QStringView p) {
    if (p.compare(u"General Date", Qt::CaseInsensitive) == 0 || namedDatePattern(p))
        return true;
    bool letters = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // Quoted text is skipped, so a number pattern's unit or a word in quotes does not make it
        // a date pattern.
        if (c == u'"') {
            const qsizetype close = p.indexOf(u'"', i + 1);
            i = close < 0 ? p.size() : close;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'0' || c == u'#') {
            // One digit placeholder settles it as a number pattern, even when date letters came
            // before.
            return false;
        } else if (isDatePatternLetter(c)) {
            letters = true;
        }
    }
    return letters;
}

}  // namespace

QString Format(double value, QStringView pattern) {
    if (pattern.isEmpty())
        return CStr(value);
    // Names must be tried before the date test: "Standard" and "Yes/No" contain date letters and
    // would otherwise be read as date patterns.
    if (const std::optional<QString> named = namedNumberPattern(pattern, value))
        return *named;
    // FromSerial raises error 5 for a number outside the runtime's dates, so a date pattern can
    // fail where a number pattern would not.
    if (isDatePattern(pattern))
        return Format(FromSerial(value), pattern);
    const std::vector<QString> parts = sections(pattern);
    const bool negative = value < 0;
    // The sections work without a sign; the minus is added at the end, or left to the literals of
    // the second section.
    const double magnitude = std::fabs(value);
    // Second section for negative numbers (no minus of its own), third for zero; an empty or
    // missing section falls back to the first.
    if (negative && parts.size() >= 2 && !parts[1].isEmpty()) {
        bool zero = false;
        const QString out = formatSection(magnitude, parts[1], zero);
        // A negative number that rounds to zero goes on to the zero section if there is one:
        // -0.001 with "0.00;(0.00);zero" in which the third part is quoted text does not print
        // "(0.00)".
        if (!(zero && parts.size() >= 3 && !parts[2].isEmpty()))
            return out;
    }
    bool zero = false;
    QString out = formatSection(magnitude, parts[0], zero);
    // Zero is judged after rounding in the first section, so small positive numbers reach the
    // third section too.
    if (zero && parts.size() >= 3 && !parts[2].isEmpty()) {
        bool unused = false;
        return formatSection(0, parts[2], unused);
    }
    // A number that rounds to zero gets no minus: -0.004 with "0.00" prints "0.00". Otherwise the
    // minus goes before leading literals too, so -5 with "$0" prints "-$5".
    if (negative && !zero)
        out.prepend(u'-');
    return out;
}

// The number overload also ends here for date patterns, after turning the serial into a date
// value.
QString Format(const QDateTime &value, QStringView pattern) {
    // Only dates of the runtime's years have names and numbers to print.
    if (!value.isValid() || value.date().year() < 100 || value.date().year() > 9999)
        throw platform::VbError(platform::vberr::kInvalidProcedureCall);
    if (pattern.isEmpty() || pattern.compare(u"General Date", Qt::CaseInsensitive) == 0)
        return CStr(value);
    if (const std::optional<QString> named = namedDatePattern(pattern))
        return formatDateTokens(value, tokenizeDate(*named));
    return formatDateTokens(value, tokenizeDate(pattern));
}

QString Format(QStringView text, QStringView pattern) {
    if (pattern.isEmpty())
        return text.toString();
    // The order decides the meaning: a text that reads as a number is formatted as one, then a
    // date is tried, and the text patterns below apply to what is left.
    if (const std::optional<double> number = ParseNumber(text))
        return Format(*number, pattern);
    if (const std::optional<QDateTime> date = ParseDate(text))
        return Format(*date, pattern);
    bool upper = false;
    bool lower = false;
    bool leftToRight = false;
    QString p;
    for (const QChar c : pattern) {
        // The three markers work wherever they stand and are taken out, so they are not printed.
        // When both case markers appear, capitals win.
        if (c == u'>')
            upper = true;
        else if (c == u'<')
            lower = true;
        else if (c == u'!')
            leftToRight = true;
        else
            p += c;
    }
    QString source = text.toString();
    if (upper)
        source = source.toUpper();
    else if (lower)
        source = source.toLower();
    int placeholders = 0;
    for (const QChar c : p)
        if (c == u'@' || c == u'&')
            ++placeholders;
    // Lets a pattern of just ">" or "<" change the case of the whole text.
    if (placeholders == 0)
        return source;
    // Characters fill the placeholders from the right (or the left with "!"); "@" without a
    // character is a blank, "&" nothing; characters beyond the placeholders go to the far end.
    QString out;
    // With "!@@-@@" the text "abcde" fills from the left and gives "ab-cd", and the surplus "e" is
    // added at the end: "ab-cde".
    if (leftToRight) {
        qsizetype next = 0;
        for (const QChar c : p) {
            if (c == u'@' || c == u'&') {
                if (next < source.size())
                    out += source[next++];
                else if (c == u'@')
                    out += u' ';
            } else {
                out += c;
            }
        }
        out += QStringView(source).mid(next);
        return out;
    }
    // Here next counts the characters not yet placed. "@@-@@" with "abcde" takes e, d, c and b
    // from the right, and the remaining "a" goes in front: "abc-de". A short text is padded on the
    // left, so "ab" in "@@@@" has two blanks before it.
    qsizetype next = source.size();
    for (qsizetype i = p.size() - 1; i >= 0; --i) {
        const QChar c = p[i];
        if (c == u'@' || c == u'&') {
            if (next > 0)
                out.prepend(source[--next]);
            else if (c == u'@')
                out.prepend(u' ');
        } else {
            out.prepend(c);
        }
    }
    out.prepend(QStringView(source).left(next));
    return out;
}

// Builds a pattern and leaves rounding and sign to Format: 1234.5 with two decimals and grouping
// uses "#,##0.00" and gives "1,234.50". Zero or negative decimals mean no point at all.
QString FormatNumber(double value, int decimals, bool group) {
    QString pattern = group ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += u'.' + QString(decimals, u'0');
    return Format(value, pattern);
}

}  // namespace vb
