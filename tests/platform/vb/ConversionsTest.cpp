// Text-to-number and number-to-text conversions, table by table.
#include "platform/vb/Conversions.h"

#include "support/VbTestHelpers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <clocale>
#include <cmath>
#include <limits>

using namespace vb;
using testsupport::ErrorOf;

namespace {

struct ValCase {
    const char16_t *text;
    double expected;
};

TEST(Val, readsTheLeadingNumber) {
    const ValCase cases[] = {
        {u"", 0},
        {u"N/A", 0},
        {u"abc12", 0},
        {u"12", 12},
        {u"004", 4},
        {u"  -12.5xyz", -12.5},
        {u"4 8", 48},               // blanks inside the digits are skipped
        {u"1 2\t3\n4", 1234},       // tabs and line feeds too
        {u"- 5", -5},
        {u"+7", 7},
        {u"1e3", 1000},
        {u"1E+2", 100},
        {u"2.5D-1", 0.25},          // "D" is an exponent as well
        {u"1e", 1},                 // an exponent without digits is not part of the number
        {u"3.", 3},
        {u".5", 0.5},
        {u"1.2.3", 1.2},
        {u"1,000", 1},              // a comma ends the number
        {u"25.40", 25.4},
        {u" 12", 12},               // the sign-position form reads back unchanged
        {u"&H10", 16},
        {u"&h1F", 31},
        {u"&O17", 15},
        {u"&HFFFF", -1},            // up to 16 bits a hexadecimal literal is an Integer
        {u"&H8000", -32768},
        {u"&H10000", 65536},
        {u"&HFFFFFFFF", -1},        // up to 32 bits a Long
        {u"&HG", 0},
        {u"&", 0},
        {u"12\r34", 12},            // a carriage return is not skipped
        {u"1e-400", 0},             // too small for a double
        {u"-", 0},
        {u".", 0},
    };
    for (const ValCase &c : cases)
        EXPECT_DOUBLE_EQ(Val(QStringView(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

// Texts of digits alone, the commonest numbers of the printouts, read as the same digits with a
// blank before them (which takes the full syntax) and as an independent reading of them: every
// length around the nine digits read directly, leading zeros, and digits followed by one other
// character.
TEST(Val, digitTextsReadAsTheFullSyntaxDoes) {
    std::mt19937 random(20261215);
    for (int length = 1; length <= 12; ++length) {
        for (int n = 0; n < 200; ++n) {
            QString digits;
            for (int i = 0; i < length; ++i)
                digits += QChar(u'0' + int(random() % 10));
            const double expected = std::stod(digits.toStdString());
            SCOPED_TRACE(digits.toStdString());
            EXPECT_EQ(Val(digits), expected);
            EXPECT_EQ(Val(u' ' + digits), expected);
            EXPECT_EQ(CDbl(digits), expected);
            EXPECT_TRUE(IsNumeric(digits));
            EXPECT_EQ(Val(digits + u'x'), expected);
            EXPECT_FALSE(IsNumeric(digits + u'x'));
        }
    }
}

TEST(Val, tooLargeIsOverflow) {
    EXPECT_EQ(ErrorOf([] { Val(u"1e400"); }), platform::vberr::kOverflow);
    EXPECT_EQ(ErrorOf([] { Val(u"&H100000000"); }), platform::vberr::kOverflow);
    EXPECT_EQ(ErrorOf([] { CDbl(u"1e400"); }), platform::vberr::kOverflow);
    EXPECT_FALSE(IsNumeric(u"1e400"));
}

struct NumericCase {
    const char16_t *text;
    bool numeric;
    double value;  // when numeric
};

TEST(IsNumeric, wholeTextMustBeANumber) {
    const NumericCase cases[] = {
        {u"12", true, 12},
        {u" 12 ", true, 12},
        {u"\t7", true, 7},
        {u"-3.5", true, -3.5},
        {u"+.5", true, 0.5},
        {u"1.", true, 1},
        {u"1,000", true, 1000},      // digit grouping
        {u"1,000.25", true, 1000.25},
        {u"1e3", true, 1000},
        {u"1.5E-2", true, 0.015},
        {u"&H10", true, 16},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"N/A", false, 0},
        {u"12abc", false, 0},
        {u"4 8", false, 0},
        {u".", false, 0},
        {u"-", false, 0},
        {u",5", false, 0},
        {u"1e", false, 0},
        {u"1.2.3", false, 0},
        {u"&H", false, 0},
        {u"&HZZ", false, 0},
    };
    for (const NumericCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IsNumeric(text), c.numeric) << text.toStdString();
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(CDbl(text), c.value) << text.toStdString();
        } else {
            EXPECT_EQ(ErrorOf([&] { CDbl(text); }), platform::vberr::kTypeMismatch) << text.toStdString();
        }
    }
}

TEST(RoundHalfEven, halvesGoToTheEvenNeighbour) {
    const std::pair<double, double> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7}, {1e15 + 0.5, 1e15},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

struct IntCase {
    double value;
    int expected;  // ignored when error != 0
    int error;
};

TEST(CInt, roundsHalfToEvenWithin16Bits) {
    const IntCase cases[] = {
        {2.5, 2, 0},       {3.5, 4, 0},       {-2.5, -2, 0},    {0.5, 0, 0},   {1.5, 2, 0},
        {-0.5, 0, 0},      {32767, 32767, 0}, {32767.4, 32767, 0},
        {32767.5, 0, 6},   {-32768, -32768, 0}, {-32768.5, -32768, 0}, {-32768.6, 0, 6},
        {40000, 0, 6},     {std::nan(""), 0, 6},
    };
    for (const IntCase &c : cases) {
        int got = 0;
        EXPECT_EQ(ErrorOf([&] { got = CInt(c.value); }), c.error) << c.value;
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << c.value;
        }
    }
}

TEST(CLng, roundsHalfToEvenWithin32Bits) {
    const IntCase cases[] = {
        {2.5, 2, 0},
        {-3.5, -4, 0},
        {2147483647, 2147483647, 0},
        {2147483647.5, 0, 6},
        {-2147483648.0, std::numeric_limits<int>::min(), 0},
        {-2147483649.0, 0, 6},
        {1e300, 0, 6},
    };
    for (const IntCase &c : cases) {
        int got = 0;
        EXPECT_EQ(ErrorOf([&] { got = CLng(c.value); }), c.error) << c.value;
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << c.value;
        }
    }
}

// A read number as a whole number: cut toward zero as a cast cuts, overflow (6) outside the type.
TEST(WholeOf, cutsTowardZeroAndOverflowsOutsideTheType) {
    EXPECT_EQ(vb::WholeOf<int>(2.9), 2);
    EXPECT_EQ(vb::WholeOf<int>(-2.9), -2);
    EXPECT_EQ(vb::WholeOf<int>(2147483647.9), 2147483647);
    EXPECT_EQ(vb::WholeOf<int>(-2147483648.9), std::numeric_limits<int>::min());
    EXPECT_EQ(vb::WholeOf<qint64>(Val(u"9223372036854774784")), 9223372036854774784LL);
    EXPECT_EQ(vb::WholeOf<int16_t>(-32768.5), -32768);
    const std::vector<std::function<void()>> overflows = {
        [] { vb::WholeOf<int>(2147483648.0); },
        [] { vb::WholeOf<int>(-2147483649.0); },
        [] { vb::WholeOf<qint64>(Val(u"99999999999999999999")); },
        [] { vb::WholeOf<qint64>(9223372036854775808.0); },
        [] { vb::WholeOf<int16_t>(32768); },
        [] { vb::WholeOf<int>(std::numeric_limits<double>::quiet_NaN()); },
        [] { vb::WholeOf<int>(std::numeric_limits<double>::infinity()); },
    };
    for (size_t i = 0; i < overflows.size(); ++i)
        EXPECT_EQ(ErrorOf(overflows[i]), platform::vberr::kOverflow) << i;
}

// The two ways a read number becomes a whole number, side by side on one table: the assignment's
// (nearest, a half to the even neighbour) and the cut's (toward zero). 0 stands for overflow (6).
struct WholeCase {
    double value;
    bool integerFits, longFits;     // the nearest whole number within Integer, within Long
    int nearest, cut;               // expected when it fits (the cut's own range is tested below)
};

TEST(WholeNumbers, nearestRoundsHalfToEvenAndCutGoesTowardZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WholeCase cases[] = {
        {0, true, true, 0, 0},
        {0.5, true, true, 0, 0},
        {1.5, true, true, 2, 1},
        {2.5, true, true, 2, 2},
        {3.5, true, true, 4, 3},
        {2.4999, true, true, 2, 2},
        {2.5001, true, true, 3, 2},
        {2.9, true, true, 3, 2},
        {-0.5, true, true, 0, 0},
        {-1.5, true, true, -2, -1},
        {-2.5, true, true, -2, -2},
        {-2.9, true, true, -3, -2},
        {32767, true, true, 32767, 32767},
        {32767.4, true, true, 32767, 32767},
        {32767.5, false, true, 32768, 32767},
        {32768, false, true, 32768, 32768},
        {-32768, true, true, -32768, -32768},
        {-32768.5, true, true, -32768, -32768},
        {-32768.6, false, true, -32769, -32768},
        {2147483647, false, true, 2147483647, 2147483647},
        {2147483647.4, false, true, 2147483647, 2147483647},
        {2147483647.5, false, false, 0, 2147483647},
        {-2147483648.0, false, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {-2147483648.5, false, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {-2147483649.0, false, false, 0, 0},
        {12345678901.0, false, false, 0, 0},
        {1e300, false, false, 0, 0},
        {-1e300, false, false, 0, 0},
        {nan, false, false, 0, 0},
        {inf, false, false, 0, 0},
        {-inf, false, false, 0, 0},
    };
    using platform::vberr::kOverflow;
    for (const WholeCase &c : cases) {
        int16_t i = 0;
        int32_t l = 0;
        EXPECT_EQ(ErrorOf([&] { i = vb::NearestWholeOf<int16_t>(c.value); }), c.integerFits ? 0 : kOverflow) << c.value;
        EXPECT_EQ(ErrorOf([&] { l = vb::NearestWholeOf<int32_t>(c.value); }), c.longFits ? 0 : kOverflow) << c.value;
        if (c.integerFits) {
            EXPECT_EQ(i, c.nearest) << c.value;
        }
        if (c.longFits) {
            EXPECT_EQ(l, c.nearest) << c.value;
        }
        // The assignment converts as CInt and CLng do.
        EXPECT_EQ(ErrorOf([&] { CInt(c.value); }), c.integerFits ? 0 : kOverflow) << c.value;
        EXPECT_EQ(ErrorOf([&] { CLng(c.value); }), c.longFits ? 0 : kOverflow) << c.value;
        // The cut fits a type where the value's whole part does.
        const bool cutFits = std::isfinite(c.value) && std::trunc(c.value) >= -2147483648.0 && std::trunc(c.value) <= 2147483647.0;
        EXPECT_EQ(ErrorOf([&] { l = vb::WholeOf<int32_t>(c.value); }), cutFits ? 0 : kOverflow) << c.value;
        if (cutFits) {
            EXPECT_EQ(l, c.cut) << c.value;
        }
    }
    // Texts that are no number read as 0 and convert to 0 either way; 64-bit targets keep their range.
    for (const char16_t *text : {u"", u"N/A", u"abc", u"-", u".", u"   "}) {
        EXPECT_EQ(vb::NearestWholeOf<int16_t>(Val(text)), 0);
        EXPECT_EQ(vb::WholeOf<int16_t>(Val(text)), 0);
    }
    EXPECT_EQ(vb::NearestWholeOf<int16_t>(Val(u"1.5")), 2);
    EXPECT_EQ(ErrorOf([] { vb::NearestWholeOf<int16_t>(Val(u" 3 2 7 6 7 . 5 ")); }), kOverflow);
    EXPECT_EQ(vb::WholeOf<int16_t>(Val(u" 3 2 7 6 7 . 5 ")), 32767);
    EXPECT_EQ(vb::NearestWholeOf<qint64>(Val(u"9223372036854774784.5")), 9223372036854774784LL);
    EXPECT_EQ(ErrorOf([] { vb::NearestWholeOf<qint64>(Val(u"9223372036854775808")); }), kOverflow);
}

struct TextIntCase {
    const char16_t *text;
    int expected;
    int error;
};

TEST(CInt, textMustBeNumeric) {
    const TextIntCase cases[] = {
        {u"12", 12, 0},   {u" 2.5 ", 2, 0}, {u"-7", -7, 0}, {u"&HFF", 255, 0},
        {u"abc", 0, 13},  {u"", 0, 13},     {u"12x", 0, 13}, {u"N/A", 0, 13},
        {u"32768", 0, 6}, {u"1e10", 0, 6},
    };
    for (const TextIntCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        int got = 0;
        EXPECT_EQ(ErrorOf([&] { got = CInt(text); }), c.error) << text.toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << text.toStdString();
        }
    }
    EXPECT_EQ(CLng(u"100000"), 100000);
    EXPECT_EQ(ErrorOf([] { CLng(u"abc"); }), 13);
}

TEST(CBool, wordsAndNumbers) {
    EXPECT_TRUE(CBool(u"True"));
    EXPECT_TRUE(CBool(u" true "));
    EXPECT_FALSE(CBool(u"FALSE"));
    EXPECT_TRUE(CBool(u"-1"));
    EXPECT_TRUE(CBool(u"0.1"));
    EXPECT_FALSE(CBool(u"0"));
    EXPECT_EQ(ErrorOf([] { CBool(u"yes"); }), 13);
    EXPECT_EQ(ErrorOf([] { CBool(u""); }), 13);
    EXPECT_TRUE(CBool(2.0));
    EXPECT_FALSE(CBool(0.0));
}

TEST(IntFix, wholeParts) {
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.7), 2);
    EXPECT_EQ(Fix(2.7), 2);
}

struct StrCase {
    double value;
    const char16_t *cstr;
    const char16_t *str;
};

TEST(CStr, shortestFormWithFifteenDigits) {
    const StrCase cases[] = {
        {12, u"12", u" 12"},
        {0, u"0", u" 0"},
        {-0.0, u"0", u" 0"},
        {-3, u"-3", u"-3"},
        {3.5, u"3.5", u" 3.5"},
        {0.5, u"0.5", u" .5"},  // Str writes no zero before the point
        {-0.25, u"-0.25", u"-.25"},
        {0.1 + 0.2, u"0.3", u" .3"},           // fifteen significant digits hide the binary error
        {1.0 / 3, u"0.333333333333333", u" .333333333333333"},
        {123456789012345.0, u"123456789012345", u" 123456789012345"},
        {1e15, u"1E+15", u" 1E+15"},
        {1e20, u"1E+20", u" 1E+20"},
        {0.0001, u"0.0001", u" .0001"},
        {0.00001, u"1E-05", u" 1E-05"},
        {-1.5e-7, u"-1.5E-07", u"-1.5E-07"},
        {2147483647, u"2147483647", u" 2147483647"},
    };
    for (const StrCase &c : cases) {
        EXPECT_EQ(CStr(c.value), QString::fromUtf16(c.cstr)) << c.value;
        EXPECT_EQ(Str(c.value), QString::fromUtf16(c.str)) << c.value;
    }
    EXPECT_EQ(CStr(int16_t(-5)), QStringLiteral("-5"));
    EXPECT_EQ(CStr(40000), QStringLiteral("40000"));
    EXPECT_EQ(CStr(5000000000LL), QStringLiteral("5000000000"));
    EXPECT_EQ(CStr(1.1f), QStringLiteral("1.1"));         // a Single keeps 7 digits
    EXPECT_EQ(CStr(12345678.0f), QStringLiteral("1.234568E+07"));
    EXPECT_EQ(Str(0.25f), QStringLiteral(" .25"));
    EXPECT_EQ(CSng(u"1.5"), 1.5f);
    EXPECT_EQ(ErrorOf([] { CSng(1e300); }), platform::vberr::kOverflow);
    EXPECT_EQ(CStr(true), QStringLiteral("True"));
    EXPECT_EQ(CStr(false), QStringLiteral("False"));
}

TEST(CStr, ignoresTheLocale) {
    // A German locale uses "," as decimal point; the runtime rules must not follow it.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CStr(1.5), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(Val(u"1.5"), 1.5);
    EXPECT_DOUBLE_EQ(CDbl(u"1,000.5"), 1000.5);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HexOct, twosComplement) {
    EXPECT_EQ(Hex(255), QStringLiteral("FF"));
    EXPECT_EQ(Hex(-1), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(Oct(8), QStringLiteral("10"));
}

}  // namespace
