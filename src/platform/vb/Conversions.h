// The runtime's conversions between text and numbers, in one place and independent of the locale:
// "." is always the decimal point and no digit grouping is written.
//
// Two readings of a text as a number exist and both are needed:
//  - Val reads the number at the start of a text and never fails (blanks, tabs and line feeds
//    anywhere are skipped, "&H"/"&O" prefixes, "E"/"D" exponents; no leading number gives 0);
//  - the strict conversions (CDbl, CInt, CLng, IsNumeric) accept only a whole text that is a number
//    (blanks around it, a sign, one decimal point, "," digit grouping, an exponent, "&H"/"&O")
//    and raise type mismatch (13) otherwise, overflow (6) outside the target range.
#pragma once

#include <QString>
#include <QStringView>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace vb {

// The number formed by the text's leading characters; 0 when it does not begin with a number.
// "4 8" is 48, "&H10" is 16, "1e3" is 1000, "N/A" and "" are 0.
double Val(QStringView text);

// The value of a text that is a number as a whole, or nullopt.
std::optional<double> ParseNumber(QStringView text);
// True when the whole text (blanks around it allowed) is a number.
bool IsNumeric(QStringView text);

// Nearest whole number, a value exactly half way going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// 16-bit integer conversion with half-to-even rounding: overflow (6) outside -32768..32767,
// type mismatch (13) for a text that is not a number.
int16_t CInt(double value);
int16_t CInt(QStringView text);
// 32-bit integer conversion, same rules on the 32-bit range.
int32_t CLng(double value);
int32_t CLng(QStringView text);
// Floating-point value of a numeric text; type mismatch (13) otherwise.
double CDbl(QStringView text);
// Single precision: the value rounded to float; overflow (6) outside its range.
float CSng(double value);
float CSng(QStringView text);
// "True"/"False" in any letter case, or a number (non-zero is True); type mismatch (13) otherwise.
bool CBool(QStringView text);
constexpr bool CBool(double value) noexcept { return value != 0; }

// A read number as a whole number of type T, in the two ways the runtime makes one. Every
// conversion of a read number to an integer goes through one of them, never through a bare cast;
// both raise overflow (6) when the result falls outside T's range or the value is not a number.
//  - NearestWholeOf: as an assignment to an Integer or Long variable, an array subscript or
//    CInt/CLng convert: the nearest whole number, a value half way going to the even neighbour
//    (1.5 -> 2, 2.5 -> 2, -2.5 -> -2).
//  - WholeOf: as Fix cuts, toward zero (2.9 -> 2, -2.9 -> -2); only where the code cuts (Fix, or
//    Int of a number that is not negative).
[[noreturn]] void RaiseOverflow();
template <std::signed_integral T>
T WholeOf(double value) {
    const double whole = std::trunc(value);
    constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
    if (!(whole >= kLow && whole < -kLow))
        RaiseOverflow();
    return static_cast<T>(whole);
}
template <std::signed_integral T>
T NearestWholeOf(double value) {
    return WholeOf<T>(RoundHalfEven(value));
}

// Whole part: Int rounds down (Int(-2.5) = -3), Fix toward zero (Fix(-2.5) = -2).
double Int(double value);
double Fix(double value);

// Decimal text of a number: shortest form, at most 15 significant digits, no leading blank,
// no decimal point for a whole value ("12", "-3", "3.5", "1E+20", "1E-07").
QString CStr(double value);
// A Single keeps 7 significant digits (CStr(1.1f) is "1.1", not the double's 1.10000002384186).
QString CStr(float value);
QString CStr(int16_t value);
QString CStr(int32_t value);
QString CStr(long value);
QString CStr(long long value);
// "True" or "False".
QString CStr(bool value);

// Sign-position form: a leading blank for a non-negative number, "-" for a negative one
// (Str(12) = " 12", Str(-3) = "-3", Str(0.5) = " .5").
QString Str(double value);
QString Str(float value);

// Upper-case hexadecimal and octal text of a 32-bit value (negative values as two's complement).
QString Hex(int32_t value);
QString Oct(int32_t value);

}  // namespace vb
