// Reading dates day first, writing them, and the date arithmetic.
#include "platform/vb/Dates.h"

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vb;
using testsupport::ErrorOf;
using testsupport::S;

namespace {

// An empty QDate in the table is invalid, and that one fact drives each row: a valid date means
// ParseDate and IsDate must both accept the text, an invalid one that both must refuse it.
TEST(ParseDate, lenientDayFirst) {
    // The row "05/03" names no year and expects the current one, so its expected date has to be
    // computed when the test runs.
    const int thisYear = QDate::currentDate().year();
    struct Case {
        const char16_t *text;
        QDate date;      // invalid: not a date
        QTime time;
    };
    // The rows fix how loose number forms are read. Two-digit years split between 29 and 30: 29
    // gives 2029, 30 gives 1930. In "05/03" the second number is a month, but in "03/2024" it can
    // only be a year, so the day becomes 1. "32/13/2024" fails because neither order of day and
    // month makes a date. A bad time such as 25:00 or 10:61 spoils the whole text, even after a
    // good date.
    const Case cases[] = {
        {u"05/03/2024 14:07:09", {2024, 3, 5}, {14, 7, 9}},    // the PBX's system date form
        {u"5/3/24", {2024, 3, 5}, {0, 0}},
        {u"05-03-1999", {1999, 3, 5}, {0, 0}},
        {u"05.03.2024", {2024, 3, 5}, {0, 0}},
        {u"2024-03-05", {2024, 3, 5}, {0, 0}},
        {u"12/25/2024", {2024, 12, 25}, {0, 0}},              // month above 12: day and month swap
        {u"31/12/29", {2029, 12, 31}, {0, 0}},
        {u"31/12/30", {1930, 12, 31}, {0, 0}},
        {u"12 Mar 2024", {2024, 3, 12}, {0, 0}},
        {u"Mar 12, 2024", {2024, 3, 12}, {0, 0}},
        {u"12-March-24", {2024, 3, 12}, {0, 0}},
        {u"Tuesday, 5 March 2024", {2024, 3, 5}, {0, 0}},
        {u"March 2024", {2024, 3, 1}, {0, 0}},
        {u"05/03", {thisYear, 3, 5}, {0, 0}},
        {u"03/2024", {2024, 3, 1}, {0, 0}},
        {u"  05/03/2024  ", {2024, 3, 5}, {0, 0}},
        {u"14:05", {1899, 12, 30}, {14, 5}},                   // a time alone is on the zero date
        {u"2:05 PM", {1899, 12, 30}, {14, 5}},
        {u"12:00 AM", {1899, 12, 30}, {0, 0}},
        {u"12 PM", {1899, 12, 30}, {12, 0}},
        {u"05/03/2024 2:05:30 pm", {2024, 3, 5}, {14, 5, 30}},
        {u"29/02/2024", {2024, 2, 29}, {0, 0}},
        {u"", {}, {}},
        {u"N/A", {}, {}},
        {u"5", {}, {}},
        {u"25.40", {}, {}},                                    // a release, not a date
        {u"30/02/2024", {}, {}},
        {u"32/13/2024", {}, {}},
        {u"05/03/2024 25:00", {}, {}},
        {u"05/03/2024 10:61", {}, {}},
        {u"13:00 PM", {}, {}},
        {u"1/2/3/4", {}, {}},
        {u"05/03/2024 x", {}, {}},
        {u"Smarch 5 2024", {}, {}},
    };
    for (const Case &c : cases) {
        const std::optional<QDateTime> got = ParseDate(c.text);
        EXPECT_EQ(got.has_value(), c.date.isValid()) << S(c.text).toStdString();
        EXPECT_EQ(IsDate(c.text), c.date.isValid()) << S(c.text).toStdString();
        // EXPECT_EQ does not stop the test on failure, so got may still be empty here, and
        // dereferencing an empty optional is undefined behaviour.
        if (got && c.date.isValid()) {
            EXPECT_EQ(got->date(), c.date) << S(c.text).toStdString();
            EXPECT_EQ(got->time(), c.time) << S(c.text).toStdString();
        }
    }
    // CDate takes the same texts but raises a type mismatch where ParseDate returns an empty
    // optional.
    EXPECT_EQ(ErrorOf([] { CDate(u"N/A"); }), platform::vberr::kTypeMismatch);
    EXPECT_EQ(CDate(u"05/03/2024").date(), QDate(2024, 3, 5));
}

// The strict reader refuses "12/25/2024", which ParseDate turns into 25 December. A month name or
// a leading four-digit year leaves no doubt about the order, so those forms are still accepted.
TEST(ParseDateDayFirst, neverSwapsDayAndMonth) {
    EXPECT_EQ(ParseDateDayFirst(u"05/12/2006 14:30:22"), DateTime(QDate(2006, 12, 5), QTime(14, 30, 22)));
    EXPECT_EQ(ParseDateDayFirst(u"12 Mar 2024"), DateTime(QDate(2024, 3, 12)));
    EXPECT_EQ(ParseDateDayFirst(u"2024-03-05"), DateTime(QDate(2024, 3, 5)));
    for (const char16_t *text : {u"05/13/2006 14:30:22", u"12/25/2024", u"13/13/2024", u"N/A"})
        EXPECT_FALSE(ParseDateDayFirst(text).has_value()) << S(text).toStdString();
}

TEST(DateValue, wallClockWithoutZone) {
    // 02:30 on the night European clocks go forward exists as a date value.
    const QDateTime v = DateTime(QDate(2024, 3, 31), QTime(2, 30));
    EXPECT_TRUE(v.isValid());
    EXPECT_EQ(v.time(), QTime(2, 30));
    // In a zone that skips from 02:00 to 03:00 that night, an added hour could land elsewhere.
    // Here 02:30 plus one hour is plainly 03:30.
    EXPECT_EQ(DateAdd(u"h", 1, v).time(), QTime(3, 30));
}

TEST(DateSerial, rollsOver) {
    struct Case {
        int y, m, d;
        QDate expected;
    };
    // Parts outside their range carry into the next larger one. Day 0 of March 2024 is the last
    // day of February, the 29th. Month 0 is December of the year before, so month -1 is November
    // 2023. Years 24 and 99 are completed to 2024 and 1999.
    const Case cases[] = {
        {2024, 13, 1, {2025, 1, 1}},
        {2024, 3, 0, {2024, 2, 29}},
        {2024, 0, 1, {2023, 12, 1}},
        {2024, 1, 32, {2024, 2, 1}},
        {2024, -1, 1, {2023, 11, 1}},
        {24, 5, 1, {2024, 5, 1}},
        {99, 5, 1, {1999, 5, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    // Rolling over has a limit: a year past 9999 raises an error instead of giving a date.
    EXPECT_EQ(ErrorOf([] { DateSerial(10000, 1, 1); }), platform::vberr::kInvalidProcedureCall);
    // The result is a time of day without a date, so whole days drop out: 25 hours leave 01:00,
    // and minute -1 wraps back to 23:59.
    EXPECT_EQ(TimeSerial(25, 0, 0), QTime(1, 0));
    EXPECT_EQ(TimeSerial(0, -1, 0), QTime(23, 59));
}

TEST(Serial, runtimeDayNumbers) {
    struct Case {
        double serial;
        QDateTime value;
    };
    // The whole part counts days from 30 December 1899 and the fraction is the part of the day
    // gone by. For 2.25 that is two days on, 1 January 1900, and a quarter day, 06:00. For -1.25
    // the day moves back to 29 December, yet the quarter still counts forward to 06:00; a straight
    // number line would put that moment at -0.75.
    const Case cases[] = {
        {0, DateTime(QDate(1899, 12, 30))},
        {1, DateTime(QDate(1899, 12, 31))},
        {2.25, DateTime(QDate(1900, 1, 1), QTime(6, 0))},
        {45356.5, DateTime(QDate(2024, 3, 5), QTime(12, 0))},
        {-1.25, DateTime(QDate(1899, 12, 29), QTime(6, 0))},  // days backward, the time forward
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FromSerial(c.serial), c.value) << c.serial;
        // The way back must give the same number, sign included, which checks that ToSerial treats
        // negative days as FromSerial does.
        EXPECT_DOUBLE_EQ(ToSerial(c.value), c.serial) << c.serial;
    }
}

TEST(Serial, outsideTheRuntimesYearsIsAnInvalidArgument) {
    EXPECT_EQ(FromSerial(kFirstSerial), DateTime(QDate(100, 1, 1)));
    // The upper limit is a whole day, not its first moment: noon on 31 December 9999 is still
    // accepted, while the serial of the next midnight, 2958466, is refused below.
    EXPECT_EQ(FromSerial(kLastSerial + 0.5), DateTime(QDate(9999, 12, 31), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(ToSerial(DateTime(QDate(100, 1, 1))), -657434);
    EXPECT_DOUBLE_EQ(ToSerial(DateTime(QDate(9999, 12, 31))), 2958465);
    // NaN compares false with both limits, so a check that only asks whether the serial is too
    // small or too large would let it pass. The values of 1e300 do not fit an integer type, so
    // they have to be refused before any conversion to a day number.
    for (const double serial : {-657435.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(ErrorOf([&] { FromSerial(serial); }), platform::vberr::kInvalidProcedureCall) << serial;
}

TEST(DateText, generalForm) {
    // The general form leaves out what is zero: a midnight time is not written, and neither is the
    // zero date when there is a time.
    EXPECT_EQ(CStr(DateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), S(u"05/03/2024 14:07:09"));
    EXPECT_EQ(CStr(DateTime(QDate(2024, 3, 5))), S(u"05/03/2024"));
    EXPECT_EQ(CStr(DateTime(ZeroDate(), QTime(8, 0))), S(u"08:00:00"));
}

TEST(DateArithmetic, addAndDiff) {
    const QDateTime jan31 = DateTime(QDate(2024, 1, 31), QTime(10, 0));
    // A month step keeps the day where it can and otherwise takes the last day of the target
    // month: 31 January gives 29 February, and a quarter later 30 April. The time of day stays.
    EXPECT_EQ(DateAdd(u"m", 1, jan31), DateTime(QDate(2024, 2, 29), QTime(10, 0)));
    EXPECT_EQ(DateAdd(u"yyyy", -1, jan31), DateTime(QDate(2023, 1, 31), QTime(10, 0)));
    EXPECT_EQ(DateAdd(u"q", 1, jan31), DateTime(QDate(2024, 4, 30), QTime(10, 0)));
    EXPECT_EQ(DateAdd(u"d", 1, jan31), DateTime(QDate(2024, 2, 1), QTime(10, 0)));
    EXPECT_EQ(DateAdd(u"ww", 1, jan31), DateTime(QDate(2024, 2, 7), QTime(10, 0)));
    // The letter for minutes is "n", because "m" means months.
    EXPECT_EQ(DateAdd(u"n", 90, jan31), DateTime(QDate(2024, 1, 31), QTime(11, 30)));
    EXPECT_EQ(DateAdd(u"s", -1, DateTime(QDate(2024, 1, 1))), DateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(ErrorOf([&] { DateAdd(u"x", 1, jan31); }), platform::vberr::kInvalidProcedureCall);

    struct Case {
        const char16_t *interval;
        QDateTime a, b;
        long long expected;
    };
    const QDateTime newYearsEve = DateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
    const QDateTime newYear = DateTime(QDate(2024, 1, 1));
    // The first two moments are one second apart, yet each unit from second to year counts 1,
    // since a boundary of each lies between them. From 1 January to 1 March 2024 is 31 + 29 = 60
    // days. "w" counts full weeks of seven days, so 13 days give 1, while "ww" counts the Sundays
    // reached, so a single day from Saturday to Sunday already gives 1.
    const Case cases[] = {
        {u"yyyy", newYearsEve, newYear, 1},   // boundaries crossed, not whole years
        {u"m", newYearsEve, newYear, 1},
        {u"q", newYearsEve, newYear, 1},
        {u"d", newYearsEve, newYear, 1},
        {u"h", newYearsEve, newYear, 1},
        {u"n", newYearsEve, newYear, 1},
        {u"s", newYearsEve, newYear, 1},
        {u"s", newYear, newYearsEve, -1},
        {u"d", DateTime(QDate(2024, 1, 1)), DateTime(QDate(2024, 3, 1)), 60},
        {u"w", DateTime(QDate(2024, 1, 1)), DateTime(QDate(2024, 1, 14)), 1},
        {u"ww", DateTime(QDate(2024, 1, 6)), DateTime(QDate(2024, 1, 7)), 1},  // Saturday to Sunday
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.expected) << S(c.interval).toStdString();
}

TEST(Clock, nowIsToday) {
    const QDateTime now = Now();
    EXPECT_EQ(now.time().msec(), 0);
    // Now and Today read the clock separately, and midnight may fall between the two calls, so a
    // difference of one day is allowed.
    EXPECT_LE(std::abs(now.date().daysTo(Today())), 1);
    EXPECT_GE(Timer(), 0);
    // Timer counts seconds since midnight, so it has to stay below the 86400 seconds of a day.
    EXPECT_LT(Timer(), 86400);
}

}  // namespace
