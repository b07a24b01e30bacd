// Format with the number, date and text patterns the program uses.
#include "platform/vb/Format.h"

#include "platform/vb/Dates.h"

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vb;
using testsupport::ErrorOf;
using testsupport::S;

namespace {

TEST(FormatNumber, patterns) {
    struct Case {
        double value;
        const char16_t *pattern;
        const char16_t *expected;
    };
    // Sections divided by semicolons serve positive, negative and zero values in that order, and
    // the negative section supplies its own sign, here the brackets. Digits fill the placeholders
    // from the right across literals, so 123456 becomes 12-34-56. With "#,##0," the value 1234567
    // is first divided to 1234.567 and then rounded to 1,235. Rounding 9.999 to two decimals
    // reaches 10.00, so the exponent has to go up by one and the result is 1.00E+01.
    const Case cases[] = {
        {7, u"00", u"07"},
        {2024, u"0000", u"2024"},
        {5, u"0000", u"0005"},
        {123, u"00", u"123"},              // digits beyond the placeholders are kept
        {2.5, u"0", u"3"},                 // Format rounds half away from zero, unlike CInt
        {3.5, u"0", u"4"},
        {-2.5, u"0", u"-3"},
        {1.005, u"0.00", u"1.01"},         // the 15-digit form counts, not the binary one
        {0.125, u"0.00", u"0.13"},
        {3.14159, u"0.00", u"3.14"},
        {0.5, u"0.00", u"0.50"},
        {0.5, u"#.##", u".5"},
        {5, u"#.##", u"5."},               // the point stays even without decimals
        {5, u"0.#", u"5."},
        {5.25, u"0.0#", u"5.25"},
        {5.2, u"0.0#", u"5.2"},
        {0, u"#", u""},
        {0, u"0", u"0"},
        {1234567.891, u"#,##0.00", u"1,234,567.89"},
        {999.5, u"#,##0", u"1,000"},
        {12, u"#,##0", u"12"},
        {1234567, u"#,##0,", u"1,235"},    // a comma right of the digits divides by 1000
        {0.256, u"0%", u"26%"},
        {0.256, u"0.0%", u"25.6%"},
        {-4, u"0;(0)", u"(4)"},
        {4, u"0;(0)", u"4"},
        {0, u"0;(0);\"zero\"", u"zero"},
        {-0.001, u"0.00", u"0.00"},        // rounds to zero: no minus sign
        {12, u"\"Slot \"00", u"Slot 12"},
        {7, u"\\#0", u"#7"},
        {123456, u"00-00-00", u"12-34-56"},
        {1234.5, u"0.00E+00", u"1.23E+03"},
        {0.00012, u"0.0E-00", u"1.2E-04"},
        {9.999, u"0.00E+00", u"1.00E+01"},
        {42, u"", u"42"},
        {0.1 + 0.2, u"", u"0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), S(c.expected)) << c.value << " with " << S(c.pattern).toStdString();
}

TEST(FormatNumber, namedFormats) {
    struct Case {
        double value;
        const char16_t *name;
        const char16_t *expected;
    };
    // The yes/no kinds of format treat a nonzero value as true, so both -1 and 1 count. The name
    // is matched without regard to case, as "on/off" shows.
    const Case cases[] = {
        {1234.5, u"General Number", u"1234.5"},
        {1234.5, u"Fixed", u"1234.50"},
        {1234.5, u"Standard", u"1,234.50"},
        {0.125, u"Percent", u"12.50%"},
        {1234.5, u"Scientific", u"1.23E+03"},
        {0, u"Yes/No", u"No"},
        {-1, u"True/False", u"True"},
        {1, u"on/off", u"On"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.value, c.name), S(c.expected)) << S(c.name).toStdString();
    // Without further arguments there are two decimals and no digit grouping; the third argument
    // turns grouping on.
    EXPECT_EQ(FormatNumber(1234.5), S(u"1234.50"));
    EXPECT_EQ(FormatNumber(1234.5, 2, true), S(u"1,234.50"));
    // Halves round away from zero here as in Format, so 2.5 gives 3 and not the even 2.
    EXPECT_EQ(FormatNumber(2.5, 0), S(u"3"));
}

TEST(FormatDate, patterns) {
    // Day, month, minute and second have one digit each and the hour is past noon, so patterns
    // with and without leading zeros, and 12 and 24 hour clocks, give different texts.
    const QDateTime afternoon = DateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Five minutes past midnight checks that hour 0 is written as 12 on the 12 hour clock.
    const QDateTime morning = DateTime(QDate(1999, 12, 31), QTime(0, 5, 0));
    struct Case {
        QDateTime value;
        const char16_t *pattern;
        const char16_t *expected;
    };
    // "mm" has two meanings: it is the month unless it follows an hour or stands before seconds,
    // where it is minutes. So "dd/mm/yyyy hh:mm" gives 03 for the first and 07 for the second, and
    // the same holds in capitals and without separators. An AM/PM marker switches the hour to 12
    // hour form and sets the case of its own output. The day of the year is 31 + 29 + 5 = 65. An
    // empty pattern gives the general form.
    const Case cases[] = {
        {afternoon, u"dd/mm/yyyy hh:mm", u"05/03/2024 14:07"},       // the errors file header
        {afternoon, u"dd/mm/yyyy hh:mm:ss", u"05/03/2024 14:07:09"},
        {afternoon, u"DDMMYYYY_HHMM", u"05032024_1407"},             // the order file's name
        {afternoon, u"ddmmyyHHMM", u"0503241407"},                   // the address book backup
        {afternoon, u"dd-mm-yyyy", u"05-03-2024"},
        {afternoon, u"d/m/yy", u"5/3/24"},
        {afternoon, u"ddd d mmm yyyy", u"Tue 5 Mar 2024"},
        {afternoon, u"dddd, mmmm d", u"Tuesday, March 5"},
        {afternoon, u"h:nn AM/PM", u"2:07 PM"},
        {morning, u"hh:nn am/pm", u"12:05 am"},
        {afternoon, u"h:nn a/p", u"2:07 p"},
        {afternoon, u"hh:nn AMPM", u"02:07 PM"},
        {afternoon, u"mm:ss", u"07:09"},                             // minutes before seconds
        {afternoon, u"\"Day \"d", u"Day 5"},
        {afternoon, u"q", u"1"},
        {afternoon, u"y", u"65"},                                    // day of the year
        {afternoon, u"w", u"3"},                                     // 1 = Sunday
        {afternoon, u"ttttt", u"14:07:09"},
        {afternoon, u"ddddd", u"05/03/2024"},
        {afternoon, u"c", u"05/03/2024 14:07:09"},
        {afternoon, u"Short Date", u"05/03/2024"},
        {afternoon, u"Long Date", u"05 March 2024"},
        {afternoon, u"Medium Date", u"05-Mar-24"},
        {afternoon, u"Short Time", u"14:07"},
        {afternoon, u"Long Time", u"14:07:09"},
        {afternoon, u"General Date", u"05/03/2024 14:07:09"},
        {morning, u"General Date", u"31/12/1999 00:05:00"},
        {DateTime(QDate(2024, 3, 5)), u"", u"05/03/2024"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), S(c.expected)) << S(c.pattern).toStdString();
}

TEST(FormatDate, onlyTheRuntimesYearsAreFormatted) {
    // The runtime's dates run from 1 January 100 (serial -657434) to 31 December 9999 (2958465).
    constexpr int kInvalid = platform::vberr::kInvalidProcedureCall;
    struct Case {
        double serial;
        const char16_t *expected;  // nullptr: the serial is refused
    };
    // The limits apply after rounding to the second. 2958465.999 is 86.4 seconds short of midnight
    // and still shows 23:58, but 2958465.9999999 is less than a hundredth of a second short, so it
    // rounds into the year 10000 and is refused. Below the first day the fraction still counts
    // forward, so -657434.5 is noon on 1 January 100, not a moment before it.
    const Case cases[] = {
        {-657434, u"Friday 01 January 0100 00:00"},
        {-657434.5, u"Friday 01 January 0100 12:00"},  // days backward, the time forward
        {2958465, u"Friday 31 December 9999 00:00"},
        {2958465.999, u"Friday 31 December 9999 23:58"},
        {-657435, nullptr},
        {-657434.9999999, nullptr},  // rounds to the next midnight backward, 31 December 99
        {2958466, nullptr},
        {2958465.9999999, nullptr},  // rounds to the next midnight, 1 January 10000
        {1e300, nullptr},
        {-1e300, nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
        {-std::numeric_limits<double>::infinity(), nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const Case &c : cases) {
        QString got;
        // The result goes into a variable outside the lambda, so that one call yields both the
        // error number, 0 when nothing was raised, and the text.
        const int error = ErrorOf([&] { got = Format(c.serial, u"dddd dd mmmm yyyy hh:nn"); });
        EXPECT_EQ(error, c.expected ? 0 : kInvalid) << c.serial;
        if (c.expected) {
            EXPECT_EQ(got, S(c.expected)) << c.serial;
        }
        // A named format must refuse the same serials as a written pattern, so each row is run
        // through both.
        EXPECT_EQ(ErrorOf([&] { Format(c.serial, u"Long Date"); }), c.expected ? 0 : kInvalid) << c.serial;
    }
    // A serial written as text, and date values outside the years.
    EXPECT_EQ(ErrorOf([] { Format(QStringView(u"1E+300"), u"dd/mm/yyyy"); }), kInvalid);
    // QDate itself can hold years such as 99 and 10000, and a default QDateTime is not a date at
    // all, so Format has to check date values too, not just serials.
    EXPECT_EQ(ErrorOf([] { Format(QDateTime(), u"dd mmmm yyyy"); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { Format(DateTime(QDate(10000, 1, 1)), u"dd mmmm yyyy"); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { Format(DateTime(QDate(99, 12, 31)), u"dd mmmm yyyy"); }), kInvalid);
}

TEST(FormatText, numbersDatesAndPlaceholders) {
    // Text is first tried as a number or a date, and the pattern is then applied to that value;
    // blanks around a number do not matter.
    EXPECT_EQ(Format(QStringView(u"7"), u"00"), S(u"07"));
    EXPECT_EQ(Format(QStringView(u" 12.5 "), u"0.00"), S(u"12.50"));
    EXPECT_EQ(Format(QStringView(u"25/12/2024 08:30:00"), u"yyyy-mm-dd hh:nn"), S(u"2024-12-25 08:30"));
    // For other text, "@" stands for one character or a blank. Three letters in five places leave
    // two blanks in front, and "!" moves them to the end.
    EXPECT_EQ(Format(QStringView(u"abc"), u"@@@@@"), S(u"  abc"));
    EXPECT_EQ(Format(QStringView(u"abc"), u"!@@@@@"), S(u"abc  "));
    // "&" adds no blank for a missing character, and letters beyond the placeholders are kept, so
    // two places still give all three letters.
    EXPECT_EQ(Format(QStringView(u"abc"), u"&&"), S(u"abc"));
    EXPECT_EQ(Format(QStringView(u"abc"), u">"), S(u"ABC"));
    // Text that is neither number nor date passes through a number pattern unchanged, so a marker
    // such as N/A survives formatting.
    EXPECT_EQ(Format(QStringView(u"N/A"), u"0.00"), S(u"N/A"));
    EXPECT_EQ(Format(QStringView(u"N/A"), u""), S(u"N/A"));
    // A number with a date pattern is a date serial.
    EXPECT_EQ(Format(45356.5, u"dd/mm/yyyy hh:nn"), S(u"05/03/2024 12:00"));
}

}  // namespace
