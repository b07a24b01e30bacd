// The line-error texts: the telnet table walked against the line's codes, the serial texts.
#include "terminal/LineTexts.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/line/TelnetErrorCodes.h"

#include <gtest/gtest.h>

namespace {

// Checks the texts shown for line errors, telnet and serial, and what the telnet table says is to
// be stored for each code. The listed codes are walked for their shared form, then chosen entries
// are compared in detail. Another test reads the line's own header from the source tree, so a
// number added there without a table entry fails. Codes outside the table, and serial codes
// without a name, have fallback texts that are checked to the character.
TEST(LineTexts, telnetTableHasItsTwentyFourCodesWithTheirEndings) {
    const QList<int> codes = terminaltexts::TelnetErrorCodes();
    ASSERT_EQ(codes.size(), 24);
    for (int code : codes) {
        // The description passed in must not show up for a listed code; it is used for unlisted
        // ones.
        const terminaltexts::TelnetErrorEntry entry = terminaltexts::TelnetError(code, QStringLiteral("ignored"));
        EXPECT_TRUE(entry.text.endsWith(QLatin1String(" FATAL.")) || entry.text.endsWith(QLatin1String(" INFO."))) << code;
        EXPECT_FALSE(entry.text.contains(QLatin1String("ignored"))) << code;
    }
    struct Case {
        int code;
        const char *starts;
        const char *ends;
        terminaltexts::TelnetStore store;
    };
    using S = terminaltexts::TelnetStore;
    // What is stored does not follow from the ending: 10042 and 12011 both end in INFO, yet the
    // first stores its text and the second nothing.
    const std::vector<Case> cases = {
        {10042, "The specified socket option is not supported by the system. INFO.", " INFO.", S::TextOnly},
        {10060, "Timed out. ", " FATAL.", S::NothingPlainBox},
        {10061, "Connection refused. ", " FATAL.", S::TextAndCode},
        {11001, "Host not found. ", " FATAL.", S::TextAndCode},
        {10093, "Network interface could not be initialized. FATAL.", " FATAL.", S::TextAndCode},
        {12011, "User thread is blocking in another method. INFO.", " INFO.", S::NothingBox},
        {12012, "Authentication with the server failed. FATAL.", " FATAL.", S::CodeOnlyBox},
        {12013, "MIB file could not be compiled. INFO.", " INFO.", S::NothingBox},
    };
    for (const Case &c : cases) {
        const terminaltexts::TelnetErrorEntry entry = terminaltexts::TelnetError(c.code, QString());
        EXPECT_TRUE(entry.text.startsWith(QLatin1String(c.starts))) << c.code << ": " << entry.text.toStdString();
        EXPECT_TRUE(entry.text.endsWith(QLatin1String(c.ends))) << c.code;
        EXPECT_EQ(entry.store, c.store) << c.code;
    }
}

TEST(LineTexts, everyNumberTheTelnetLineReportsIsInTheTable) {
    // ORDER TELNETERRORS: walk the line's number constants.
    QFile header(QStringLiteral(TRELVANE_SOURCE_DIR "/src/platform/line/TelnetErrorCodes.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    // Only constants written in exactly this form, with a decimal value, are found; one spelled
    // otherwise is passed over without a failure.
    static const QRegularExpression kConstant(QStringLiteral("constexpr int k\\w+ = (\\d+);"));
    const QList<int> table = terminaltexts::TelnetErrorCodes();
    int seen = 0;
    for (auto it = kConstant.globalMatch(text); it.hasNext(); ++seen) {
        const int code = it.next().captured(1).toInt();
        EXPECT_TRUE(table.contains(code)) << code;
    }
    // If the pattern stopped matching, the loop would check nothing and pass, so more than ten
    // matches are required.
    EXPECT_GT(seen, 10);
}

TEST(LineTexts, anUnlistedCodeIsUndefinedWithTheDescriptionJoinedOn) {
    const terminaltexts::TelnetErrorEntry entry = terminaltexts::TelnetError(4242, QStringLiteral("x"));
    // The description follows the number with no space between them.
    EXPECT_EQ(entry.text, QStringLiteral("Undefined Error : 4242x"));
    EXPECT_EQ(entry.store, terminaltexts::TelnetStore::TextAndCode);
}

TEST(LineTexts, serialErrorTexts) {
    // The three counts differ so that a swap shows in the text for code 3: the first appears after
    // O, the second after P and the third after F.
    const platform::line::LineCounters counts{3, 1, 2};
    const std::vector<std::pair<int, QString>> cases = {
        {0, QString()},
        {1, QStringLiteral("Receive Queue overflow")},
        {2, QStringLiteral("Receive OverRun Error")},
        {4, QStringLiteral("Receive Parity error")},
        {8, QStringLiteral("Receive Framing error")},
        {10, QStringLiteral("Break detected")},
        {100, QStringLiteral("TX queue is full")},
        {3, QStringLiteral("Error 3: P=1 F=2O=3")},
    };
    // Codes are compared whole, not as bits: 3 is not read as 1 and 2 together but gets the
    // general text with the counts. Code 0 gives no text.
    for (const auto &[code, text] : cases)
        EXPECT_EQ(terminaltexts::CommEventText(code, counts), text) << code;
    EXPECT_TRUE(terminaltexts::IsNamedCommEvent(100));
    EXPECT_FALSE(terminaltexts::IsNamedCommEvent(3));
}

}  // namespace
