// The command keywords: what each line sends, the counters, the cabinet and customer-number rules.
#include "terminal/CommandKeywords.h"

#include "platform/Errors.h"
#include "state/Terminal.h"

#include <gtest/gtest.h>

namespace {

// Checks what text a scripted command line turns into before it is sent, given the modem,
// connection and system values and the running counters. The fixture fills those values, some with
// stray spaces and control characters, and expand() puts a command in a three-entry list with the
// line before it, then has keywords::Expand work on index 2. State and counters live as long as
// the fixture, so repeated calls on one fixture show counters moving on, while table-driven tests
// build a new fixture for each case so that nothing carries over.
struct KeywordFixture {
    KeywordFixture() {
        state.gModemSettings.DialPrefix = QStringLiteral(" ATDT ");
        state.gModemSettings.InitString = QStringLiteral("ATZ ");
        state.gModemSettings.HangupPrefix = QStringLiteral("+++");
        state.gModemSettings.HangupSuffix = QStringLiteral("ATH");
        state.gConnection.PhoneOrHost = QStringLiteral(" 0123\r456 ");
        state.gConnection.PbxUser = QStringLiteral("ADMIN1");
        state.gConnection.PbxPwd = QStringLiteral(" 0000\r\n ");
        state.gConnection.ServerUser = QStringLiteral(" srv ");
        state.gConnection.ServerPwd = QStringLiteral("pw");
        values.msPbxRelease = QStringLiteral("19.00");
        values.msMachineType = QStringLiteral("21");
        values.msGenericSuffix = QStringLiteral("30");
        values.msTermLoopFlagged = QStringLiteral("True");
    }
    // The previous line matters because a LOGI there changes what the current line sends. The
    // default "X" keeps that rule out of tests which are not about it. The list is replaced on
    // each call, but the counters are kept.
    QString expand(const QString &command, const QString &previous = QStringLiteral("X")) {
        state.gCommands = QStringList{QString(), previous, command};
        return keywords::Expand(state, values, 2, counters);
    }
    TerminalState state;
    keywords::SystemValues values;
    keywords::Counters counters;
};

TEST(CommandKeywords, eachKeywordSendsItsText) {
    struct Case {
        const char *command;
        const char *release;
        const char *sent;
    };
    // Stored values are trimmed and lose their control characters before sending: " ATDT " and "
    // 0123\r456 " join as "ATDT0123456". Keywords match in either case, some answers depend on the
    // release, and a line that is no keyword, such as "LD 22", goes out unchanged.
    const std::vector<Case> cases = {
        {"dialpref", "19.00", "ATDT0123456"},
        {"INITMODEM", "19.00", "ATZ"},
        {"HANGUPPRE", "19.00", "+++"},
        {"HangupSuf", "19.00", "ATH"},
        {"LOGI", "19.00", "LOGI ADMIN1"},
        {"UNCONFIG", "18.50", "LUU"},
        {"UNCONFIG", "19.00", "LUVU"},
        {"EQUIPMENT", "18.50", "CFN"},
        {"EQUIPMENT", "19.00", "CEQU"},
        {"SERVERUSER", "19.00", "srv"},
        {"SERVERPWD", "19.00", "pw"},
        {"VISITORS", "19.00", " "},
        {"LISTSET", "19.00", "LST"},
        {"LISTSET", "18.50", "END"},
        {"LD 22", "19.00", "LD 22"},
    };
    for (const Case &c : cases) {
        KeywordFixture f;
        f.values.msPbxRelease = QLatin1String(c.release);
        EXPECT_EQ(f.expand(QLatin1String(c.command)), QLatin1String(c.sent)) << c.command << " " << c.release;
    }
}

TEST(CommandKeywords, listSetNeedsAFlaggedLoopAndAGenericOtherThan21) {
    KeywordFixture f;
    f.values.msGenericSuffix = QStringLiteral("21");
    EXPECT_EQ(f.expand(QStringLiteral("LISTSET")), QStringLiteral("END"));
    // The suffix goes back to 30 first, so the END that follows can come only from the flag.
    f.values.msGenericSuffix = QStringLiteral("30");
    f.values.msTermLoopFlagged = QStringLiteral("False");
    EXPECT_EQ(f.expand(QStringLiteral("LISTSET")), QStringLiteral("END"));
    // An empty flag is not read as False: expanding the line throws instead of sending END.
    f.values.msTermLoopFlagged.clear();
    EXPECT_THROW(f.expand(QStringLiteral("LISTSET")), platform::VbError);
}

TEST(CommandKeywords, theLineAfterLogiSendsThePasswordUnlessItIsAKeyword) {
    KeywordFixture f;
    // The text of the line itself is dropped: "anything" after a lower-case "logi" sends the
    // password, with the spaces and line end of " 0000\r\n " removed.
    EXPECT_EQ(f.expand(QStringLiteral("anything"), QStringLiteral("logi")), QStringLiteral("0000"));
    EXPECT_EQ(f.expand(QStringLiteral("EQUIPMENT"), QStringLiteral("LOGI")), QStringLiteral("CEQU"));
}

TEST(CommandKeywords, cabinetsAndTheirCounter) {
    struct Case {
        const char *release;
        const char *machine;
        int cabinet;
        const char *idle;
    };
    // Cabinets 1 and 2 are sent on release 19.00 with machine 20. Cabinets 3 and 4 are sent for
    // release 24.00 with machine 21, and changing either the release to 23.00 or the machine to 20
    // leaves cabinet 3 with nothing to send. Cabinet 5 sends nothing even there.
    const std::vector<Case> cases = {
        {"19.00", "20", 1, "LIDL 1"}, {"19.00", "20", 2, "LIDL 2"}, {"24.00", "21", 3, "LIDL 3"},
        {"24.00", "21", 4, "LIDL 4"}, {"24.00", "20", 3, ""},       {"23.00", "21", 3, ""},
        {"24.00", "21", 5, ""},
    };
    for (const Case &c : cases) {
        KeywordFixture f;
        f.values.msPbxRelease = QLatin1String(c.release);
        f.values.msMachineType = QLatin1String(c.machine);
        f.counters.cabinet = static_cast<int16_t>(c.cabinet);
        const QString idle = QLatin1String(c.idle);
        EXPECT_EQ(f.expand(QStringLiteral("IDLE")), idle) << c.release << c.machine << c.cabinet;
        // mid(5) cuts off "LIDL ", so "LIDL 3" leaves "3" and the expected text is "LDIS 3". An
        // empty idle text means this cabinet sends nothing for the other two keywords either.
        EXPECT_EQ(f.expand(QStringLiteral("DISABLED")), idle.isEmpty() ? QString() : QStringLiteral("LDIS ") + idle.mid(5));
        EXPECT_EQ(f.counters.cabinet, c.cabinet);
        // The order of the three keywords matters: IDLE and DISABLED leave the counter alone, and
        // BUSY, the last step for a cabinet, moves it on. It moves on even when the line sent is
        // empty.
        EXPECT_EQ(f.expand(QStringLiteral("BUSY")), idle.isEmpty() ? QString() : QStringLiteral("LBSY ") + idle.mid(5));
        EXPECT_EQ(f.counters.cabinet, c.cabinet + 1);
    }
}

TEST(CommandKeywords, customerNumberFromTheCntMatrix) {
    struct Case {
        std::vector<tCntRow> rows;
        const char *sent;
    };
    // A single row sends its number even with 0 beside it, as {7, 0} gives "7". Among several rows
    // the one with a nonzero second value is sent, so the first case gives "2"; two such rows, or
    // none, send nothing.
    const std::vector<Case> cases = {
        {{{1, 0}, {2, 15}, {3, 0}}, "2"}, {{{1, 5}, {2, 15}}, ""}, {{{1, 0}, {2, 0}}, ""}, {{{7, 0}}, "7"}, {{}, ""},
    };
    for (const Case &c : cases) {
        KeywordFixture f;
        f.state.gaTermCntMatrix = c.rows;
        EXPECT_EQ(f.expand(QStringLiteral("CUSTNO")), QLatin1String(c.sent));
    }
}

TEST(CommandKeywords, shelvesUnitsAndIpeSlotsAdvanceTheirCounters) {
    KeywordFixture f;
    f.state.gaTermIpeShelves = QStringList{QStringLiteral("4"), QStringLiteral("8")};
    // The keyword is sent as it was typed, in lower case here, with the next shelf after it. With
    // two shelves in the list the third call runs past the end and throws.
    EXPECT_EQ(f.expand(QStringLiteral("idcs")), QStringLiteral("idcs 4"));
    EXPECT_EQ(f.expand(QStringLiteral("IDCS")), QStringLiteral("IDCS 8"));
    EXPECT_THROW(f.expand(QStringLiteral("IDCS")), platform::VbError);

    // The bounds given to redim are inclusive, so (1, 1) is a valid cell. The units stand in row
    // 1, and the counter picks the column.
    f.state.gaTermUnconfigUnits.redim(1, 1);
    f.state.gaTermUnconfigUnits(1, 0) = QStringLiteral("4 0 1 2");
    f.state.gaTermUnconfigUnits(1, 1) = QStringLiteral("8 1 0 3");
    EXPECT_EQ(f.expand(QStringLiteral("IDCUNCONFIG")), QStringLiteral("IDC 4 0 1 2"));
    EXPECT_EQ(f.expand(QStringLiteral("IDCUNCONFIG")), QStringLiteral("IDC 8 1 0 3"));
    EXPECT_EQ(f.counters.idc, 2);

    // Slots 1 to 4; the list names 2 (not IPE), 3 (IPE), 9 (beyond the slot table).
    f.state.gaTermSlots.resize(5);
    f.state.gaTermSlots[3].SlotType = QStringLiteral("IPE");
    f.state.gaTermIpeSlots = QStringList{QString(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9")};
    // The entry "2" is passed over because that slot has no IPE type, and "3" at index 2 is sent,
    // leaving the counter at 3, one past the entry used.
    EXPECT_EQ(f.expand(QStringLiteral("IDCFORIPE")), QStringLiteral("IDC 3"));
    EXPECT_EQ(f.counters.idcipe, 3);
    // The remaining entry, "9", lies outside the five-element slot table, so nothing is sent, yet
    // the counter still steps past it.
    EXPECT_EQ(f.expand(QStringLiteral("IDCFORIPE")), QString());
    EXPECT_EQ(f.counters.idcipe, 4);
}

TEST(CommandKeywords, markerAndModemLines) {
    EXPECT_TRUE(keywords::IsMarkerLine(QStringLiteral("or1...")));
    EXPECT_TRUE(keywords::IsMarkerLine(QStringLiteral("end or1")));
    EXPECT_FALSE(keywords::IsMarkerLine(QStringLiteral("PRT ORIG")));
    // The letters "or" alone do not make a marker line: "for" contains them and is an ordinary
    // line.
    EXPECT_FALSE(keywords::IsMarkerLine(QStringLiteral("for")));
    EXPECT_TRUE(keywords::IsModemCommand(QStringLiteral("dialpref")));
    EXPECT_TRUE(keywords::IsModemCommand(QStringLiteral("ATZ")));
    EXPECT_FALSE(keywords::IsModemCommand(QStringLiteral("LD 22")));
    // Carriage return, escape and tab are removed with no space left in their place.
    EXPECT_EQ(keywords::WithoutControls(QStringLiteral("a\rb\x1b" "c\td")), QStringLiteral("abcd"));
}

}  // namespace
