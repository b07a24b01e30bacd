// Text to number and number to text, the way the runtime does it, with "." as the decimal point
// whatever the locale (std::from_chars / std::to_chars never look at the C locale).
#include "platform/vb/Conversions.h"

#include "platform/Errors.h"
#include "platform/vb/NumberSyntax.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {
namespace {

using platform::VbError;
namespace vberr = platform::vberr;

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A "&H"/"&O" literal's value: up to 16 bits it is an Integer, up to 32 bits a Long, both read
// as two's complement ("&HFFFF" is -1, "&H10000" is 65536); more is an overflow.
double radixValue(quint64 value, bool tooLong) {
    if (tooLong || value > 0xFFFFFFFFull)
        throw VbError(vberr::kOverflow);
    if (value <= 0xFFFFu)
        return static_cast<int16_t>(static_cast<uint16_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Decimal digits collected as ASCII ("-12.5e3") into a double. Out of range upward is an
// overflow; a value too small for a double is 0.
double decimalValue(const std::string &ascii) {
    double value = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched on a range error: tell overflow from underflow
        // by the exponent's sign.
        const auto e = ascii.find_first_of("eE");
        if (e != std::string::npos && e + 1 < ascii.size() && ascii[e + 1] == '-')
            return 0;
        throw VbError(vberr::kOverflow);
    }
    if (ec != std::errc() || ptr != last)
        return 0;
    if (std::isinf(value))
        throw VbError(vberr::kOverflow);
    return value;
}

// Val skips these wherever they stand.
bool valSkips(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The value of a text of one to nine decimal digits and nothing else, the commonest number of the
// printouts; nothing for any other text, which the full syntax reads.
std::optional<double> plainDigits(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0 || n > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return double(value);
}

}  // namespace

double Val(QStringView text) {
    if (const std::optional<double> plain = plainDigits(text))
        return *plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && valSkips(text[i]))
            ++i;
    };
    skip();
    if (i < n && text[i] == u'&') {
        ++i;
        skip();
        if (i >= n)
            return 0;
        const QChar kind = text[i].toUpper();
        int radix = 0;
        if (kind == u'H')
            radix = 16;
        else if (kind == u'O')
            radix = 8;
        else
            return 0;
        ++i;
        quint64 value = 0;
        bool tooLong = false;
        for (;; ++i) {
            skip();
            if (i >= n)
                break;
            const int d = hexValue(text[i]);
            if (d < 0 || d >= radix)
                break;
            value = value * radix + d;
            if (value > 0xFFFFFFFFull)
                tooLong = true;
        }
        return radixValue(value, tooLong);
    }

    std::string ascii;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (valSkips(c))
            continue;
        if (IsDigit(c)) {
            ascii += static_cast<char>(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // Exponent: "E" or "D", an optional sign, at least one digit; otherwise it is not part of the number.
    if (i < n && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        auto skipAt = [&] {
            while (j < n && valSkips(text[j]))
                ++j;
        };
        skipAt();
        if (j < n && (text[j] == u'-' || text[j] == u'+')) {
            exponent += static_cast<char>(text[j].unicode());
            ++j;
        }
        bool expDigits = false;
        for (; j < n; ++j) {
            if (valSkips(text[j]))
                continue;
            if (!IsDigit(text[j]))
                break;
            exponent += static_cast<char>(text[j].unicode());
            expDigits = true;
        }
        if (expDigits)
            ascii += exponent;
    }
    if (ascii.size() > 1 && ascii.back() == '.')
        ascii.pop_back();
    if (ascii == "-" || ascii == "." || ascii == "-.")
        return 0;
    return decimalValue(ascii);
}

std::optional<double> ParseNumber(QStringView text) {
    if (const std::optional<double> plain = plainDigits(text))
        return plain;
    qsizetype i = 0;
    qsizetype n = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (i < n && blank(text[i]))
        ++i;
    while (n > i && blank(text[n - 1]))
        --n;
    if (i >= n)
        return std::nullopt;

    if (text[i] == u'&') {
        if (i + 2 > n)
            return std::nullopt;
        const QChar kind = text[i + 1].toUpper();
        const int radix = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (radix == 0 || i + 2 == n)
            return std::nullopt;
        quint64 value = 0;
        bool tooLong = false;
        for (qsizetype j = i + 2; j < n; ++j) {
            const int d = hexValue(text[j]);
            if (d < 0 || d >= radix)
                return std::nullopt;
            value = value * radix + d;
            if (value > 0xFFFFFFFFull)
                tooLong = true;
        }
        return radixValue(value, tooLong);
    }

    std::string ascii;
    if (text[i] == u'-' || text[i] == u'+') {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    bool intDigits = false;
    bool fracDigits = false;
    // Integer part, "," digit grouping allowed after the first digit.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            ascii += static_cast<char>(c.unicode());
            intDigits = true;
        } else if (c == u',' && intDigits) {
            continue;
        } else {
            break;
        }
    }
    if (i < n && text[i] == u'.') {
        ascii += '.';
        for (++i; i < n && IsDigit(text[i]); ++i) {
            ascii += static_cast<char>(text[i].unicode());
            fracDigits = true;
        }
    }
    if (!intDigits && !fracDigits)
        return std::nullopt;
    if (i < n && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            ascii += static_cast<char>(text[i].unicode());
            ++i;
        }
        bool expDigits = false;
        for (; i < n && IsDigit(text[i]); ++i) {
            ascii += static_cast<char>(text[i].unicode());
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    if (ascii.back() == '.')
        ascii.pop_back();
    if (ascii.empty() || ascii == "-")
        ascii += '0';
    return decimalValue(ascii);
}

bool IsNumeric(QStringView text) {
    try {
        return ParseNumber(text).has_value();
    } catch (const VbError &) {
        return false;  // too large for a Double: CDbl would fail
    }
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff > 0.5)
        return down + 1;
    if (diff < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

void RaiseOverflow() { throw VbError(vberr::kOverflow); }

int16_t CInt(double value) {
    const double r = RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        throw VbError(vberr::kOverflow);
    return static_cast<int16_t>(r);
}

int16_t CInt(QStringView text) {
    return CInt(CDbl(text));
}

int32_t CLng(double value) {
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw VbError(vberr::kOverflow);
    return static_cast<int32_t>(r);
}

int32_t CLng(QStringView text) {
    return CLng(CDbl(text));
}

double CDbl(QStringView text) {
    const std::optional<double> v = ParseNumber(text);
    if (!v)
        throw VbError(vberr::kTypeMismatch);
    return *v;
}

float CSng(double value) {
    if (std::isnan(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw VbError(vberr::kOverflow);
    return static_cast<float>(value);
}

float CSng(QStringView text) {
    return CSng(CDbl(text));
}

bool CBool(QStringView text) {
    QStringView t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    return CDbl(text) != 0;
}

double Int(double value) {
    return std::floor(value);
}

double Fix(double value) {
    return std::trunc(value);
}

namespace {

// Significant digits as the runtime writes them: trailing zeros dropped, exponent form below 1E-4
// and from 1E+digits on ("%.15G"), the exponent with its sign and at least two digits ("1E-05").
QString shortestText(double value, int digits) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (ec != std::errc())
        return QStringLiteral("0");
    QString out = QString::fromLatin1(buffer, end - buffer);
    out.replace(u'e', u'E');
    return out;
}

// The sign-position form of a decimal text.
QString signPosition(QString s) {
    // No zero before the decimal point: " .5", "-.5".
    if (s.startsWith(u"0."))
        s.remove(0, 1);
    else if (s.startsWith(u"-0."))
        s.remove(1, 1);
    if (!s.startsWith(u'-'))
        s.prepend(u' ');
    return s;
}

}  // namespace

QString CStr(double value) {
    return shortestText(value, 15);
}

QString CStr(float value) {
    return shortestText(static_cast<double>(value), 7);
}

QString CStr(int32_t value) {
    return QString::number(value);
}

QString CStr(long value) {
    return QString::number(value);
}

QString CStr(long long value) {
    return QString::number(value);
}

QString CStr(int16_t value) {
    return QString::number(value);
}

QString CStr(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString Str(double value) {
    return signPosition(CStr(value));
}

QString Str(float value) {
    return signPosition(CStr(value));
}

QString Hex(int32_t value) {
    return QString::number(static_cast<uint32_t>(value), 16).toUpper();
}

QString Oct(int32_t value) {
    return QString::number(static_cast<uint32_t>(value), 8);
}

}  // namespace vb
