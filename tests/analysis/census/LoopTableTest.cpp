// The network loops of a large system: shelf status lines, loop type by mark and shelf, spare pairs
// and superloop positions, and the loop summary with its counters and rounding.
#include "analysis/census/LoopTable.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using analysis::SectionIndex;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;

// The number is taken from the component error and not written out, so the tests follow the
// platform's own mapping. BuildLoopTable fails under this one and GetNetworkGroups under the next.
const int kError229 = platform::ComponentError::numberOf(platform::comperr::kLoopTable);
const int kError280 = platform::ComponentError::numberOf(platform::comperr::kNetworkGroups);

// A working copy whose PERS section has every shelf enabled but the last, whose status lines are
// given; the CNT section after it holds an enabled shelf that must never be read.
QByteArray WithPers(const QStringList &lastShelf, int skippedShelf = -1) {
    // The PERS section is placed between two others, so a search that starts too early or runs on
    // too far meets lines that do not belong to it.
    QStringList lines{QStringLiteral("***ISMEXTRACT##IDCS***"), QStringLiteral(">LD 32"), QStringLiteral("***ISMEXTRACT##PERS***"),
                      QStringLiteral(">LD 32")};
    for (int s = 0; s < 15; ++s) {
        // Both the command and the status line are left out, so the search for this shelf's
        // command finds nothing. Shelf 15 is added after the loop and cannot be skipped this way.
        if (s == skippedShelf)
            continue;
        lines << QStringLiteral(".STAT PER %1").arg(s) << QStringLiteral("SHELF %1  ENBL").arg(s);
    }
    // The given lines end the section. If none of them decides, the next line the search meets is
    // the CNT marker, and the enabled shelf behind it would give the wrong answer if the search
    // went on.
    lines << QStringLiteral(".STAT PER 15") << lastShelf;
    lines << QStringLiteral("***ISMEXTRACT##CNT***") << QStringLiteral("SHELF 15  ENBL") << QStringLiteral("***ISMEXTRACT##")
          << QStringLiteral("~~~trailer");
    return Prepared(lines);
}

// The entries that are not empty, as "n KEY".
QStringList Marked(const QStringList &usage) {
    // The index becomes part of the text, so a single list comparison checks which loops are
    // marked and with which key.
    QStringList texts;
    for (qsizetype i = 0; i < usage.size(); ++i)
        if (!usage[i].isEmpty())
            texts << QStringLiteral("%1 %2").arg(i).arg(usage[i]);
    return texts;
}

// The entries that differ from the starting table, as "n KEY".
QStringList Changed(const QStringList &before, const QStringList &after) {
    // An entry past the end of the starting table counts as changed, so a table that grew shows
    // up. A table that got shorter does not, since only the entries of `after` are walked.
    QStringList texts;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i])
            texts << QStringLiteral("%1 %2").arg(i).arg(after[i]);
    return texts;
}

QStringList EmptyTable() {
    // The table is indexed by loop number, and the tests write to it by index, so the entries for
    // loops 0 to 255 must exist beforehand.
    QStringList usage;
    for (int i = 0; i < 256; ++i)
        usage << QString();
    return usage;
}

// The lines after the command are read until one holds a status word in upper case, and that line
// alone decides. DSBL counts as present only with RESPONDING and without NOT, so a bare DSBL and
// "DSBL  NOT RESPONDING" both mean that the shelf is absent.
TEST(NetworkGroupsTest, statusLinesDecideWhetherTheShelfIsPresent) {
    const struct {
        const char *name;
        Texts lines;
        bool present;
    } cases[] = {
        {"enabled", {"SHELF 15  ENBL"}, true},
        {"disabled and not responding", {"SHELF 15  DSBL  NOT RESPONDING"}, false},
        {"disabled but responding", {"SHELF 15  DSBL  RESPONDING"}, true},
        {"disabled alone", {"SHELF 15  DSBL"}, false},
        {"unequipped", {"SHELF 15  UNEQ"}, false},
        {"not present", {"SHELF 15  NPR"}, false},
        {"lines without a status word are passed over", {"SHELF 15", "   PER 15 CARD", "SHELF 15  ENBL"}, true},
        {"a status word in lower case does not end the search", {"shelf 15 enbl", "SHELF 15  UNEQ"}, false},
        {"the decision itself ignores case", {"SHELF 15  DSBL  responding"}, true},
        {"the decision ignores case for NOT too", {"SHELF 15  DSBL  not RESPONDING"}, false},
        {"the next section's marker ends the search", {"SHELF 15"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table starts with one old entry and must come back with exactly 256, so the step has
        // to replace the content and not append to it.
        QStringList usage{QStringLiteral("old")};
        int16_t maxLoops = 0;
        modFBPRls::GetNetworkGroups(SectionIndex::fromBytes(WithPers(c.lines)), usage, maxLoops);
        ASSERT_EQ(usage.size(), 256);
        QStringList expected;
        // A shelf carries 16 loops, and shelf 15 starts at 15 * 16 = 240. Its absence marks loops
        // 240 to 255 and lowers the loop count from 256 to 240.
        if (!c.present)
            for (int i = 240; i < 256; ++i)
                expected << QStringLiteral("%1 NOSHELF").arg(i);
        EXPECT_EQ(Marked(usage), expected);
        EXPECT_EQ(maxLoops, c.present ? 256 : 240);
    }
}

TEST(NetworkGroupsTest, twoMissingShelvesLeave224Loops) {
    QStringList lines{QStringLiteral("***ISMEXTRACT##PERS***")};
    // Two different statuses are used for the absent shelves, and both must cost 16 loops: 256 - 2
    // * 16 = 224.
    for (int s = 0; s < 16; ++s)
        lines << QStringLiteral(".STAT PER %1").arg(s)
              << (s == 4 ? QStringLiteral("SHELF 4  DSBL  NOT RESPONDING")
                         : s == 9 ? QStringLiteral("SHELF 9  UNEQ") : QStringLiteral("SHELF %1  ENBL").arg(s));
    lines << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    QStringList usage;
    int16_t maxLoops = 0;
    modFBPRls::GetNetworkGroups(SectionIndex::fromBytes(Prepared(lines)), usage, maxLoops);
    EXPECT_EQ(maxLoops, 224);
    EXPECT_EQ(usage.count(QStringLiteral("NOSHELF")), 32);
    // Shelf 4 covers loops 64 to 79 and shelf 9 starts at 144. Loop 80 is the first one of shelf 5
    // and must stay unmarked, which guards the upper edge.
    EXPECT_EQ(usage[64], u"NOSHELF");
    EXPECT_EQ(usage[79], u"NOSHELF");
    EXPECT_EQ(usage[144], u"NOSHELF");
    EXPECT_EQ(usage[80], u"");
}

// The first row does have a STAT PER line, but in the CNT section, which must not stand in for
// PERS. The second has the section and lacks only shelf 7, so the message has to name the shelf
// and not the marker.
TEST(NetworkGroupsTest, failuresNameTheMissingMarkerOrShelf) {
    const struct {
        const char *name;
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {"no PERS section", Prepared({QStringLiteral("***ISMEXTRACT##CNT***"), QStringLiteral(".STAT PER 0"), QStringLiteral("~~~")}),
         "***ISMEXTRACT##PERS*** not found - unable to establish Networks groups configuration"},
        {"no STAT PER 7", WithPers({QStringLiteral("SHELF 15  ENBL")}, 7),
         "STAT PER 7 not found - unable to establish Network group configuration"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList usage;
        int16_t maxLoops = 0;
        QString text;
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetNetworkGroups(SectionIndex::fromBytes(c.bytes), usage, maxLoops); }, &text),
                  kError280);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

// The number stays text with its leading zeros. A blank flag means an unmarked loop; the marks
// used in the rows below are P, C, N, V and *.
tLoop Loop(const char *type, const char *number, const char *flag = " ") {
    return tLoop{QString::fromLatin1(type), QString::fromLatin1(number), QString::fromLatin1(flag)};
}

// The type decides the key and how many loops it fills: TERM fills one, XCT 040 fills 40 and 41,
// SUPL 016 fills 16 to 19. A P, C or N mark changes the key to PHANTOM and V changes it to
// VIRTUAL; on a missing shelf the same marks give NOSHELF*P and NOSHELF*V.
TEST(LoopTableTest, loopTypeByMarkAndShelf) {
    const char *outOfRange = "Loop number configured out of the range 0-255";
    const struct {
        const char *name;
        // A block must fit as a whole before anything is entered: a superloop at 253 would need
        // loop 256, so the step fails with the table unchanged. A marked loop that starts beyond
        // 255 is passed over, but a marked superloop that starts at 254 and runs past the end
        // still fails.
        std::vector<tLoop> loops;
        // What was entered before a failure stays. With loops 0, 66 and 4 in this order, the table
        // keeps ENET for loop 0 and NOSHELF*D for loop 66, while loop 4 is not reached.
        Texts changed;
        const char *error;  // nullptr: no failure
    } cases[] = {
        {"terminal loops", {Loop("TERM", "000"), Loop("TERD", "001"), Loop("TERQ", "255")}, {"0 ENET", "1 ENET", "255 ENET"}, nullptr},
        {"remote loops", {Loop("REMO", "002"), Loop("REMD", "003"), Loop("REMQ", "004")}, {"2 REM", "3 REM", "4 REM"}, nullptr},
        {"four-loop types",
         {Loop("SUPL", "016"), Loop("SUPC", "020"), Loop("SUPF", "024"), Loop("D2LI", "252")},
         {"16 SUPL", "17 SUPL", "18 SUPL", "19 SUPL", "20 SUPC", "21 SUPC", "22 SUPC", "23 SUPC", "24 SUPF", "25 SUPF",
          "26 SUPF", "27 SUPF", "252 D2LI", "253 D2LI", "254 D2LI", "255 D2LI"},
         nullptr},
        {"two-loop types", {Loop("MISP", "038"), Loop("XCT", "040")}, {"38 MISP", "39 MISP", "40 XCT", "41 XCT"}, nullptr},
        {"one-loop digital types",
         {Loop("PRI2", "050"), Loop("DTI2", "051"), Loop("DDCS", "052"), Loop("PRI", "053"), Loop("JDMI", "054"),
          Loop("PR30", "055"), Loop("PCM", "056"), Loop("TRK", "057"), Loop("LINK", "058")},
         {"50 PRI2", "51 DTI2", "52 DDCS", "53 PRI", "54 JDMI", "55 PR30", "56 PCM", "57 DTI", "58 DTI"},
         nullptr},
        {"conference and tone loops take the next loop as spare", {Loop("CONF", "010"), Loop("TDS", "012")},
         {"10 CONF", "11 SPARECONF", "12 TDS", "13 SPARETDS"}, nullptr},
        {"conference and tone loops marked * write nothing", {Loop("CONF", "010", "*"), Loop("TDS", "012", "*")}, {}, nullptr},
        {"other types write nothing", {Loop("DLOP", "030"), Loop("TERM", "031", "*")}, {"31 ENET"}, nullptr},
        {"a later loop on the same entry wins", {Loop("TERM", "008"), Loop("CONF", "008")}, {"8 CONF", "9 SPARECONF"}, nullptr},
        {"phantom and virtual marks", {Loop("TERM", "030", "P"), Loop("TERD", "031", "C"), Loop("SUPL", "032", "N"), Loop("SUPL", "036", "V")},
         {"30 PHANTOM", "31 PHANTOM", "32 PHANTOM", "33 PHANTOM", "34 PHANTOM", "35 PHANTOM", "36 VIRTUAL", "37 VIRTUAL",
          "38 VIRTUAL", "39 VIRTUAL"},
         nullptr},
        {"marked loops on the missing shelf", {Loop("TERM", "065", "P"), Loop("SUPL", "068", "V"), Loop("SUPL", "072", "N")},
         {"65 NOSHELF*P", "68 NOSHELF*V", "69 NOSHELF*V", "70 NOSHELF*V", "71 NOSHELF*V", "72 NOSHELF*P", "73 NOSHELF*P",
          "74 NOSHELF*P", "75 NOSHELF*P"},
         nullptr},
        {"an unmarked loop on the missing shelf", {Loop("TERM", "000"), Loop("TERM", "066"), Loop("TERM", "004")}, {"0 ENET", "66 NOSHELF*D"},
         "Loop number 66 configured out of the appropriate range\rYou must remove this Loop from the configuration and re-extract a LOG file"},
        {"a marked XCT", {Loop("XCT", "040", "P")}, {}, "PHANTOM detected on XCT Loop"},
        {"an unmarked loop 256", {Loop("TERM", "256")}, {}, outOfRange},
        {"a marked loop beyond the table is skipped", {Loop("TERM", "300", "P"), Loop("SUPL", "256", "V")}, {}, nullptr},
        {"a superloop at 253 runs past the table", {Loop("SUPL", "253")}, {}, outOfRange},
        {"a virtual superloop at 254 runs past the table", {Loop("SUPL", "254", "V")}, {}, outOfRange},
        {"the empty element of a block without loops is skipped", {tLoop{}}, {}, nullptr},
    };
    QStringList start = EmptyTable();
    // Shelf 4 is missing for all rows, so loops 64 to 79 exercise the missing-shelf keys, and rows
    // that stay outside this range are not affected by it.
    for (int i = 64; i < 80; ++i)
        start[i] = QStringLiteral("NOSHELF");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList usage = start;
        QString text;
        const int error = FailureOf([&] { modFBPRls::BuildLoopTable(c.loops, usage, false); }, &text);
        // FailureOf gives 0 and the text stays empty when nothing fails, so rows with and without
        // an error can share these checks.
        EXPECT_EQ(error, c.error ? kError229 : 0);
        EXPECT_EQ(text, QString::fromLatin1(c.error ? c.error : ""));
        EXPECT_EQ(Changed(start, usage), c.changed);
    }
}

// A CEQU block without loops leaves one element without a loop type: it is no loop 0, so a
// missing shelf 0 does not fail the step.
TEST(LoopTableTest, theEmptyElementIsNoLoopOnAMissingShelf) {
    QStringList usage = EmptyTable();
    for (int i = 0; i < 16; ++i)
        usage[i] = QStringLiteral("NOSHELF");
    const QStringList start = usage;
    EXPECT_EQ(FailureOf([&] { modFBPRls::BuildLoopTable({tLoop{}}, usage, false); }), 0);
    EXPECT_EQ(usage, start);
}

TEST(LoopTableTest, withoutCequNothingIsEntered) {
    QStringList usage = EmptyTable();
    // Loop 70 is unmarked and on a missing shelf, so it would fail the step if it were looked at,
    // and the empty entries would turn into spares. The last argument has to prevent this in each
    // of the three functions.
    usage[70] = QStringLiteral("NOSHELF");
    const QStringList start = usage;
    modFBPRls::BuildLoopTable({Loop("TERM", "000"), Loop("TERM", "070")}, usage, true);
    modFBPRls::MarkSpareLoops(usage, true);
    modFBPRls::MarkSpareSlots(usage, true);
    EXPECT_EQ(usage, start);
}

// Loops pair up as an even number and the odd one after it. If one of the pair is in use with a
// key that allows a spare, the free partner gets SPARE and that key: DTI2 on 23 makes 22 SPAREDTI2
// and does not touch 24.
TEST(LoopTableTest, sparePairsAndSuperloopPositions) {
    // The table is filled with "XCT" (taken, never spare) except the entries given.
    const struct {
        const char *name;
        // Four loops starting at a multiple of 4 form a superloop position. When all four are
        // free, the first becomes SPARESLOOP and the rest SPARESLOT; with ENET on loop 2, loops 0
        // and 1 become SPARESLOT and loop 3 SPAREENET.
        std::map<int, const char *> entries;
        Texts changed;
    } cases[] = {
        {"a used first loop makes its partner spare", {{8, "ENET"}, {9, ""}}, {"9 SPAREENET"}},
        {"a used second loop makes its partner spare", {{8, ""}, {9, "ENET"}}, {"8 SPAREENET"}},
        {"every spare-able key",
         {{20, "PRI2"}, {21, ""}, {22, ""}, {23, "DTI2"}, {24, "DDCS"}, {25, ""}, {26, "REM"}, {27, ""}, {28, "DTI"}, {29, ""},
          {30, "PRI"}, {31, ""}, {32, "JDMI"}, {33, ""}, {34, "PHANTOM"}, {35, ""}, {36, "PR30"}, {37, ""}, {38, "PCM"}, {39, ""}},
         {"21 SPAREPRI2", "22 SPAREDTI2", "25 SPAREDDCS", "27 SPAREREM", "29 SPAREDTI", "31 SPAREPRI", "33 SPAREJDMI",
          "35 SPAREPHANTOM", "37 SPAREPR30", "39 SPAREPCM"}},
        {"taken keys leave their partner as it is",
         {{8, "XCT"}, {9, ""}, {10, ""}, {11, "SUPL"}, {12, "CONF"}, {13, ""}, {14, "VIRTUAL"}, {15, ""}, {16, "NOSHELF"}, {17, ""}},
         {}},
        {"a wholly free pair", {{8, ""}, {9, ""}}, {"8 SPARESLOT", "9 SPARESLOT"}},
        {"a wholly free superloop position", {{0, ""}, {1, ""}, {2, ""}, {3, ""}},
         {"0 SPARESLOOP", "1 SPARESLOT", "2 SPARESLOT", "3 SPARESLOT"}},
        {"a position with one used loop", {{0, ""}, {1, ""}, {2, "ENET"}, {3, ""}}, {"0 SPARESLOT", "1 SPARESLOT", "3 SPAREENET"}},
        {"the second pair free only", {{252, "ENET"}, {253, "ENET"}, {254, ""}, {255, ""}}, {"254 SPARESLOT", "255 SPARESLOT"}},
        {"two used loops of a pair stay", {{8, "ENET"}, {9, "PRI"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList start;
        for (int i = 0; i < 256; ++i)
            start << QStringLiteral("XCT");
        // Free entries exist only where a row puts them. A row that frees just 8 and 9 therefore
        // has 10 and 11 taken, and the pair must not be mistaken for a free superloop position.
        for (const auto &[n, key] : c.entries)
            start[n] = QString::fromLatin1(key);
        QStringList usage = start;
        // Both steps work on the same table and only the joint result is compared, so the expected
        // changes list partner spares and free slots together.
        modFBPRls::MarkSpareLoops(usage, false);
        modFBPRls::MarkSpareSlots(usage, false);
        EXPECT_EQ(Changed(start, usage), c.changed);
    }
}

// ---- the loop summary ----

struct Counters {
    // Starting from zero, a test sets only the counters whose earlier value matters, such as
    // maxLoops, which is filled only while it is 0.
    int16_t spareLoops = 0;
    int16_t spareSuperloops = 0;
    int16_t addable = 0;
    int16_t maxLoops = 0;
    int16_t xct = 0;
    int16_t spareConf = 0;
    int16_t spareTds = 0;

    // The members are passed by position and have the same type, so swapping two of them would
    // still compile and show up only as wrong counts. The tests read the results from this object
    // after the call, so it must outlive the returned value.
    modFBPRls::LoopCounters refs() { return {spareLoops, spareSuperloops, addable, maxLoops, xct, spareConf, spareTds}; }
};

// A table of "XCT"-free used loops with `missing` loops on missing shelves from loop 255 down,
// spread over the three missing-shelf keys.
QStringList WithMissing(int missing) {
    QStringList usage;
    for (int i = 0; i < 256; ++i)
        usage << QStringLiteral("ENET");
    // The three keys take turns from the top: 255 is NOSHELF, 254 NOSHELF*D, 253 NOSHELF*P, 252
    // NOSHELF again. 32 missing loops give 11, 11 and 10, so a check has to use the sum of the
    // three rows.
    for (int i = 0; i < missing; ++i)
        usage[255 - i] = i % 3 == 0 ? QStringLiteral("NOSHELF") : i % 3 == 1 ? QStringLiteral("NOSHELF*D") : QStringLiteral("NOSHELF*P");
    return usage;
}

// The missing loops are divided by 32, the size of a network group. Without the package, and for
// "78" even with it, 3 is taken off. Halves round to the even number and a negative result becomes
// 0: 144 gives 4.5 - 3 = 1.5 and so 2, while 176 gives 5.5 - 3 = 2.5 and so 2 as well.
TEST(LoopSummaryTest, networkGroupsThatCanBeAddedNeverGoBelowZero) {
    const struct {
        int missing;
        const char *sysType;
        bool pkg365;
        int16_t expected;
    } cases[] = {
        {32, "VANTA89", false, 0},   // -2
        {32, "VANTA89", true, 1},
        {32, "VANTA78", false, 0},   // -2
        {32, "VANTA78", true, 0},    // "78" goes by the first rule
        {48, "VANTA89", false, 0},   // 1.5 - 3 = -1.5
        {48, "VANTA89", true, 2},    // 1.5 rounds to 2
        {48, "VANTA78", false, 0},
        {80, "VANTA89", false, 0},   // -0.5
        {80, "VANTA89", true, 2},    // 2.5 rounds to 2
        {80, "VANTA78", false, 0},
        {112, "VANTA89", false, 0},  // 0.5 rounds to 0
        {144, "VANTA89", false, 2},  // 1.5 rounds to 2
        {176, "VANTA78", false, 2},  // 2.5 rounds to 2
        {208, "VANTA89", true, 6},   // 6.5 rounds to 6
        {0, "VANTA89", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.missing << " missing on " << c.sysType << (c.pkg365 ? " with 365" : ""));
        Counters counters;
        // No row expects 9, so a counter that was not written is noticed even where the result is
        // 0.
        counters.addable = 9;
        std::vector<tLoopSummary> summary(1);
        modFBPRls::BuildLoopSummary(summary, WithMissing(c.missing), counters.refs(), QString::fromLatin1(c.sysType), c.pkg365, false);
        EXPECT_EQ(counters.addable, c.expected);
        EXPECT_EQ(summary[34].Total + summary[35].Total + summary[36].Total, c.missing);
    }
}

TEST(LoopSummaryTest, otherSystemTypesLeaveTheGroupsThatCanBeAdded) {
    Counters counters;
    // 64 missing loops with the package would give 64 / 32 = 2 on a "VANTA89", so the unchanged 3
    // shows that the rule is not applied to this type.
    counters.addable = 3;
    std::vector<tLoopSummary> summary;
    modFBPRls::BuildLoopSummary(summary, WithMissing(64), counters.refs(), QStringLiteral("VANTA61"), true, false);
    EXPECT_EQ(counters.addable, 3);
}

TEST(LoopSummaryTest, rowsCountByKeyAndNetworkGroup) {
    QStringList usage = EmptyTable();
    usage[0] = QStringLiteral("ENET");
    usage[33] = QStringLiteral("ENET");
    usage[255] = QStringLiteral("ENET");
    usage[34] = QStringLiteral("SPAREENET");
    for (int i = 40; i < 44; ++i)
        usage[i] = QStringLiteral("VIRTUAL");
    for (int i = 64; i < 68; ++i)
        usage[i] = QStringLiteral("NOSHELF*V");
    usage[100] = QStringLiteral("enet");  // keys compare exactly
    Counters counters;
    std::vector<tLoopSummary> summary;
    modFBPRls::BuildLoopSummary(summary, usage, counters.refs(), QStringLiteral("VANTA89"), false, false);
    ASSERT_EQ(summary.size(), 38u);
    EXPECT_EQ(summary[0].UsageType, u"ENET");
    // The column is the loop number divided by 32: loop 0 falls in group 0, loop 33 in group 1 and
    // loop 255 in group 7.
    EXPECT_EQ(summary[0].Counts, (std::array<int16_t, 8>{1, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(summary[0].Total, 3);
    EXPECT_EQ(summary[18].UsageType, u"SPAREENET");
    EXPECT_EQ(summary[18].Counts[1], 1);
    // The table has one row more than there are keys. This last row stays empty, so code that
    // walks the rows must expect an element without a key at the end.
    EXPECT_EQ(summary[37].UsageType, u"");
    EXPECT_EQ(summary[37].Total, 0);
    int total = 0;
    for (const tLoopSummary &row : summary)
        total += row.Total;
    EXPECT_EQ(total, 4);  // VIRTUAL, NOSHELF*V, the lower-case key and the empty entries have no row
    // The count was 0 before the call and is filled from the rows: three ENET and one SPAREENET.
    // The four VIRTUAL loops are not part of it.
    EXPECT_EQ(counters.maxLoops, 4);
    EXPECT_EQ(counters.spareLoops, 1);
    EXPECT_EQ(QStringList(modFBPRls::LoopSummaryKeys().begin(), modFBPRls::LoopSummaryKeys().end()).size(), 37);
    // The rows follow the order of LoopSummaryKeys(), and other checks address them by number. A
    // key inserted in the middle would shift rows such as 34 to 36, which the network group test
    // adds up.
    for (int r = 0; r < 37; ++r)
        EXPECT_EQ(summary[r].UsageType, modFBPRls::LoopSummaryKeys()[r]);
    EXPECT_EQ(summary[6].UsageType, u"XCT");
    EXPECT_EQ(summary[26].UsageType, u"SPARETDS");
    EXPECT_EQ(summary[31].UsageType, u"SPARESLOOP");
    EXPECT_EQ(summary[34].UsageType, u"NOSHELF");
    EXPECT_EQ(summary[36].UsageType, u"NOSHELF*P");
}

TEST(LoopSummaryTest, countersFromTheRows) {
    const struct {
        const char *name;
        std::map<int, const char *> entries;  // on a table of empty entries
        // A loop count that is not 0 is kept, so 212 stays, while spare loops are added to the
        // earlier value: 5 plus SPARECONF, SPARETDS and SPAREPHANTOM makes 8.
        int16_t maxLoopsBefore;
        int16_t spareBefore;
        // The cards are half the XCT entries with halves rounded to the even number: 3 / 2 = 1.5
        // and 5 / 2 = 2.5 both give 2, and 1 / 2 = 0.5 gives 0. A free superloop position counts
        // as one spare superloop and, with its four entries, as four spare loops.
        int16_t xct, spareSuperloops, spareLoops, spareTds, spareConf, maxLoops;
    } cases[] = {
        {"four XCT entries make two cards", {{40, "XCT"}, {41, "XCT"}, {42, "XCT"}, {43, "XCT"}}, 0, 0, 2, 0, 0, 0, 0, 4},
        {"three round to two", {{40, "XCT"}, {41, "XCT"}, {42, "XCT"}}, 0, 0, 2, 0, 0, 0, 0, 3},
        {"five round to two", {{40, "XCT"}, {41, "XCT"}, {42, "XCT"}, {43, "XCT"}, {44, "XCT"}}, 0, 0, 2, 0, 0, 0, 0, 5},
        {"one rounds to none", {{40, "XCT"}}, 0, 0, 0, 0, 0, 0, 0, 1},
        {"a free superloop position", {{0, "SPARESLOOP"}, {1, "SPARESLOT"}, {2, "SPARESLOT"}, {3, "SPARESLOT"}}, 0, 0, 0, 1, 4, 0, 0, 4},
        {"spare loops add to what was there", {{10, "CONF"}, {11, "SPARECONF"}, {12, "TDS"}, {13, "SPARETDS"}, {15, "SPAREPHANTOM"}},
         0, 5, 0, 0, 8, 1, 1, 5},
        {"a loop count already set stays", {{0, "ENET"}, {1, "SPAREENET"}, {64, "NOSHELF"}}, 212, 0, 0, 0, 1, 0, 0, 212},
        {"missing-shelf loops are not counted into the loop count", {{0, "ENET"}, {64, "NOSHELF"}, {65, "NOSHELF*D"}, {66, "NOSHELF*P"}},
         0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList usage = EmptyTable();
        for (const auto &[n, key] : c.entries)
            usage[n] = QString::fromLatin1(key);
        Counters counters;
        counters.maxLoops = c.maxLoopsBefore;
        counters.spareLoops = c.spareBefore;
        std::vector<tLoopSummary> summary;
        // This system type leaves the groups that can be added alone, so the rows with missing
        // shelves test only the loop counts.
        modFBPRls::BuildLoopSummary(summary, usage, counters.refs(), QStringLiteral("VANTA61"), false, false);
        EXPECT_EQ(counters.xct, c.xct);
        EXPECT_EQ(counters.spareSuperloops, c.spareSuperloops);
        EXPECT_EQ(counters.spareLoops, c.spareLoops);
        EXPECT_EQ(counters.spareTds, c.spareTds);
        EXPECT_EQ(counters.spareConf, c.spareConf);
        EXPECT_EQ(counters.maxLoops, c.maxLoops);
    }
}

TEST(LoopSummaryTest, withoutCequNothingChanges) {
    Counters counters;
    counters.spareLoops = 3;
    // A normal run would alter these values: 64 missing loops give 2 - 3 = -1, which would be
    // raised to 0, the single row would be replaced by 38, and the loop count would become 256 -
    // 64 = 192.
    counters.addable = -1;
    std::vector<tLoopSummary> summary(1);
    modFBPRls::BuildLoopSummary(summary, WithMissing(64), counters.refs(), QStringLiteral("VANTA89"), false, true);
    EXPECT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].UsageType, u"");
    EXPECT_EQ(counters.spareLoops, 3);
    EXPECT_EQ(counters.addable, -1);
    EXPECT_EQ(counters.maxLoops, 0);
}

}  // namespace
