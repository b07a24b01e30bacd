// Data Extraction's header and trailer bytes, the system class and the checks on the system.
#include "terminal/ExtractionFrame.h"

#include <gtest/gtest.h>

namespace {

using extraction::Verdict;

// Pins down the exact bytes that frame an extraction, and the decisions taken about the system
// before one runs. Header and trailer are built from a fixed date, version and locale, then
// compared with bytes assembled by hand, where Typed() supplies the prefix of a counted record.
// The later tests cover the duration, date and time fields those lines use, the lookup of a system
// class by machine type, and the go, ask or refuse verdict. The locale is fixed so that day and
// month names do not follow the machine running the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

QByteArray Typed(const QByteArray &chars) {
    // The explicit length 2 keeps the zero byte, which would otherwise end the string after one
    // byte. The character count follows, low byte first.
    QByteArray out("\x08\x00", 2);
    out.append(static_cast<char>(chars.size() & 0xff)).append(static_cast<char>(chars.size() >> 8));
    return out + chars;
}

TEST(ExtractionFrame, headerBytesFollowTheLayout) {
    const QDateTime at(QDate(2026, 12, 13), QTime(14, 5, 9));
    const QByteArray h1 = "\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Sun 13 Dec 2026 at  14:05:09~~~~~Ref: 13122026140509\r";
    const QByteArray h2 = "\r~~~~~~~~~Site Location: Depot 7\r";
    // Only the first line is a counted record. The site line follows it as plain characters, with
    // no prefix of its own.
    EXPECT_EQ(extraction::HeaderBytes(QStringLiteral("6.1"), 4, at, QStringLiteral("Depot 7"), kEnglish), Typed(h1) + h2);
    // The count is little-endian, low byte first, and a site line longer than 255 bytes counts on.
    const QByteArray longHeader =
        extraction::HeaderBytes(QStringLiteral("6.1"), 4, at, QString(300, u'x'), kEnglish);
    // The count is still that of the first line, however long the site name is. That line is
    // shorter than 256 characters, so its high byte is zero.
    EXPECT_EQ(longHeader.left(4), QByteArray("\x08\x00", 2) + char(h1.size()) + '\0');
    EXPECT_TRUE(longHeader.endsWith(QByteArray(300, 'x') + '\r'));
    // 300 is 1 * 256 + 44, so the low byte is 0x2c and the high byte 0x01.
    EXPECT_EQ(extraction::TypedRecord(QString(300, u'a')).mid(2, 2), QByteArray("\x2c\x01", 2));
}

TEST(ExtractionFrame, trailerBytesFollowTheLayout) {
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0, 7));
    const QByteArray banner = "\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~";
    // Two counted records come first, then a bare banner with the line speed. The duration of 200
    // seconds is 3 minutes 20, shown as 00:03:20.
    const QByteArray expected = Typed(banner + "Sun 1 Mar 2026 at  09:00:07\r") +
                                Typed(banner + "Total extraction duration : 00:03:20\r") + banner +
                                QByteArray(28, ' ') + "9600 bauds\r";
    EXPECT_EQ(extraction::TrailerBytes(QStringLiteral("6.1"), 4, at, 200, 9600, kEnglish), expected);
}

TEST(ExtractionFrame, durationsAndLocaleNames) {
    // Whole days are dropped: 86400 + 61 seconds shows as 00:01:01, while 86399 is the longest
    // duration shown in full. A negative duration shows as zero.
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "00:00:00"}, {200, "00:03:20"}, {3600 * 23 + 59 * 60 + 59, "23:59:59"},
                 {86400 + 61, "00:01:01"}, {-5, "00:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(extraction::DurationField(c.seconds), QLatin1String(c.text)) << c.seconds;
    const QDateTime at(QDate(2026, 5, 4), QTime(0, 0, 0));
    // 4 May 2026 is a Monday, day 1 in QLocale. The expected names are taken from QLocale because
    // its abbreviations can differ between Qt versions.
    EXPECT_EQ(extraction::DateField(at, QLocale(QLocale::French, QLocale::France)),
              QLocale(QLocale::French).dayName(1, QLocale::ShortFormat) + QStringLiteral(" 4 ") +
                  QLocale(QLocale::French).monthName(5, QLocale::ShortFormat) + QStringLiteral(" 2026"));
    // The field brings its own leading space, which fits the two spaces after "at" in the header
    // and trailer lines.
    EXPECT_EQ(extraction::TimeField(at), QStringLiteral(" 00:00:00"));
}

TEST(ExtractionFrame, systemClassFromTheVersionTable) {
    // The bounds are inclusive, giving rows 0 to 2 and columns 0 to 4. Column 0 holds the machine
    // type and column 4 the class.
    state::Array2D<QVariant> table(2, 4);
    table(0, 0) = 21;
    table(0, 4) = 33;
    table(1, 0) = 51;
    table(1, 4) = 22;
    table(2, 0) = 11;
    table(2, 4) = 34;
    const struct {
        const char *machineType;
        const char *cls;
    } cases[] = {{"21", "33"}, {"51", "22"}, {"11", "34"}, {"515", "22"}, {"99", "00"}, {"", "00"}, {"AB", "00"}};
    // "515" gets the class of 51, so a longer type is matched by its first two characters. Types
    // not in the table, empty or not numeric give "00".
    for (const auto &c : cases)
        EXPECT_EQ(extraction::SystemClass(table, QLatin1String(c.machineType)), QLatin1String(c.cls)) << c.machineType;
    EXPECT_EQ(extraction::SystemClass({}, QStringLiteral("21")), QStringLiteral("00"));
}

TEST(ExtractionFrame, checksOnReleaseAndSoftware) {
    const struct {
        const char *release;
        const char *suffix;
        Verdict::Kind kind;
        const char *starts;
    } cases[] = {
        {"14.50", "11", Verdict::Refused, "Trelvane 6.1 doesn't support pre-Release 15 systems.\rTrelvane has detected Release 14.50"},
        {"15.00", "11", Verdict::Go, ""},
        {"25.40", "08", Verdict::Go, ""},
        {"25.40", "09", Verdict::Refused, "Trelvane has detected Software X09 on this system.\rTrelvane 6.1 doesn't support this software.\r\rTrelvane will abort"},
        {"25.40", "21", Verdict::Ask, "Trelvane 6.1 doesn't support QXE8500 Release 1 or 2 upgrades"},
        {"26.00", "21", Verdict::Go, ""},
        {"1", "9", Verdict::Go, ""},   // too short to test
    };
    for (const auto &c : cases) {
        const Verdict v = extraction::CheckSystem(QLatin1String(c.release), QLatin1String(c.suffix), QStringLiteral("6.1"));
        EXPECT_EQ(v.kind, c.kind) << c.release << ' ' << c.suffix;
        // An empty expected start needs its own branch, since every text starts with an empty
        // string and an unwanted message would pass.
        if (*c.starts)
            EXPECT_TRUE(v.text.startsWith(QLatin1String(c.starts))) << v.text.toStdString();
        else
            EXPECT_TRUE(v.text.isEmpty()) << v.text.toStdString();
    }
    EXPECT_TRUE(extraction::CheckSystem(QStringLiteral("25.40"), QStringLiteral("21"), QStringLiteral("6.1"))
                    .text.endsWith(QStringLiteral("\r\rDo you wish to resume the extraction for system inventory purposes only ?")));
    EXPECT_TRUE(extraction::NoScriptForClassText(QStringLiteral("00")).endsWith(QStringLiteral("System Type: 00")));
}

}  // namespace
