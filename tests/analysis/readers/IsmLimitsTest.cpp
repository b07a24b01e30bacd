// The ISM limits reader: the fixed ISM table, SLT rows on small prepared files (the agents row,
// the pairs, names inside longer names, qualified and singular names, rows of other limits), the
// warnings by release and region, the generated captures, and its failures.
#include "analysis/IsmLimits.h"

#include "analysis/LogDataReset.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

using analysis::SectionIndex;
using analysis::SectionTag;
namespace comperr = platform::comperr;

// A prepared file whose SLT section holds the lines, followed by the PKG section.
QByteArray SltFile(const QStringList &lines) {
    // Each line, the markers included, ends in CR LF and is encoded as Latin-1. The PKG marker
    // directly after the last given line bounds the SLT section, so a case needs no closing line
    // of its own.
    QByteArray bytes;
    for (const QString &line : QStringList{analysis::MarkerLine(SectionTag::Slt)} + lines +
                                   QStringList{analysis::MarkerLine(SectionTag::Pkg), QStringLiteral("TYPE PKG"),
                                               analysis::EndMarkerLine(), QStringLiteral("~~~~~~~~~end")})
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The figures stay text because the reader keeps what was printed: a case below expects "x" for
// LEFT and "y z" for USED. Equality is therefore exact, character by character, and "0" differs
// from "N/A".
struct Figures {
    QString total, left, used;
    bool operator==(const Figures &) const = default;
};
// GoogleTest prints a mismatch through this operator, as in 2500/2352/148. It must stay in the
// namespace of Figures, where argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &os, const Figures &f) {
    return os << f.total.toStdString() << '/' << f.left.toStdString() << '/' << f.used.toStdString();
}

// The value an ISM holds when no row gave it figures. The tests use it to tell an absent limit
// from one that was read as 0.
const Figures kNa{QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A")};

Figures Of(const clsISM &ism) { return {ism.sTotal, ism.sLeft, ism.sUsed}; }
Figures F(const char *total, const char *left, const char *used) {
    return {QString::fromLatin1(total), QString::fromLatin1(left), QString::fromLatin1(used)};
}

// Reads the lines into a fresh state; the error number (0 for none) and text.
struct Read {
    // State and context outlive the call as members, so a test can look at what was read even when
    // the reader failed part way.
    LoadState state;
    LoadContext context;
    int failure = 0;
    QString text;

    explicit Read(const QStringList &lines) {
        // The reset comes before the read so that each case starts from the same state: a single
        // empty element in gaISMs, which the reader replaces with the full table.
        state.resetLogData();
        const SectionIndex index = SectionIndex::fromBytes(SltFile(lines));
        // FailureOf turns a failure into a number and a text instead of letting it leave the
        // constructor. A test must therefore check failure itself, since constructing a Read never
        // reports one.
        failure = testsupport::FailureOf([&] { modFBPRls::GetISMLimits(index, state, context); }, &text);
    }
    // The vector access is range-checked but the element is dereferenced without a null check.
    // Callers assert the size of 27 first, because after a bare reset element 0 holds no object.
    Figures at(int i) const { return Of(*state.sets.gaISMs.at(static_cast<size_t>(i))); }
};

TEST(GetISMLimits, createsTheTwentySevenIsmsOfTheFixedTable) {
    // The order of the entries is the index into gaISMs, and the other tests use these indexes as
    // bare numbers: 16 is TNS, 15 is AST, 13 is TMDI. The position column is a separate order: TNS
    // has index 16 but summary position 0. Inserting or moving an entry means renumbering the
    // expectations further down.
    const struct {
        const char *name;
        const char *type;
        int position;
    } table[] = {{"ACD AGENTS", "Service", 9},          {"ANALOGUE TELEPHONES", "Service", 3},
                 {"DIGITAL TELEPHONES", "Service", 1},  {"WIRELESS TELEPHONES", "Service", 5},
                 {"DECT USERS", "Service", 7},          {"RAN CON", "System", 13},
                 {"MUS CON", "System", 14},             {"VTG ISDN TRUNKS", "System", 15},
                 {"INTERNET TELEPHONES", "Service", 16}, {"IP USERS", "Service", 17},
                 {"BRAND", "System", 18},               {"CLASS TELEPHONES", "Service", 10},
                 {"LTID", "System", 19},                {"TMDI ", "System", 12},
                 {"SURVIVABILITY", "System", 20},       {"AST", "System", 24},
                 {"TNS", "Service", 0},                 {"WIRELESS VISITORS", "Service", 6},
                 {"DECT VISITOR USERS", "Service", 8},  {"PCA", "System", 21},
                 {"IP PEER H.323 TRUNKS", "System", 22}, {"H.323 ACCESS PORTS", "System", 23},
                 {"SIP ACCESS PORTS", "System", 25},    {"BASIC IP USERS", "Service", 26},
                 {"ANALOGUE TELEPHONES TOTAL", "Service", 4}, {"DIGITAL TELEPHONES TOTAL", "Service", 2},
                 {"CLASS TELEPHONES TOTAL", "Service", 11}};
    // The reset leaves one element holding no object.
    LoadState reset;
    reset.resetLogData();
    // This must be an ASSERT, since the next line indexes element 0 and would read outside an
    // empty vector.
    ASSERT_EQ(reset.sets.gaISMs.size(), 1u);
    EXPECT_EQ(reset.sets.gaISMs[0], nullptr);

    // The heading alone, with no rows after it, makes the reader build its table and read nothing,
    // so the loop below sees each object with its initial values.
    Read r(Texts{"REQ  SLT"});
    ASSERT_EQ(r.failure, 0) << r.text.toStdString();
    ASSERT_EQ(r.state.sets.gaISMs.size(), 27u);
    // One flag for each summary position. With 27 entries for 27 slots, a position used twice
    // would leave another slot unset, so the count of 27 after the loop proves that there are
    // neither gaps nor duplicates.
    std::vector<bool> positions(27, false);
    for (int i = 0; i < 27; ++i) {
        SCOPED_TRACE(i);
        const clsISM &ism = *r.state.sets.gaISMs[static_cast<size_t>(i)];
        EXPECT_EQ(ism.sName, QString::fromLatin1(table[i].name));
        EXPECT_EQ(ism.sTypeInSummary, QString::fromLatin1(table[i].type));
        EXPECT_EQ(ism.iIndexInSummary, table[i].position);
        // The public table must list the names in the same order as the created objects, as later
        // tests look up a name there and then use its index in gaISMs.
        EXPECT_EQ(modFBPRls::IsmTable()[static_cast<size_t>(i)].name, QString::fromLatin1(table[i].name));
        positions[static_cast<size_t>(table[i].position)] = true;
        EXPECT_EQ(Of(ism), kNa);
        EXPECT_TRUE(ism.bAlwaysCalculate);
        EXPECT_FALSE(ism.bVisibleInSummary);
        EXPECT_EQ(ism.lgCalculated, 0);
        EXPECT_EQ(ism.lgDefault, 0);
        EXPECT_TRUE(ism.sReported.isEmpty());
        EXPECT_TRUE(ism.sOverWrite.isEmpty());
        EXPECT_TRUE(ism.sLineOutput1.isEmpty());
    }
    EXPECT_EQ(std::count(positions.begin(), positions.end(), true), 27) << "every summary position once";
}

TEST(GetISMLimits, readsTheRowsOfTheListing) {
    using modFBPRls::kIsmAcdAgents;
    struct Case {
        const char *name;
        Texts lines;
        // The key is the index into gaISMs. A paired limit needs both entries even when the
        // listing has one row, since the reader copies the figures across the pair.
        std::map<int, Figures> figures;  // ISMs not listed stay "N/A"
    };
    // The pair cases turn on the older name's total. With WIRELESS TELEPHONES (3) at 0 and DECT
    // USERS (4) at 300, both end as 300/100/200. With the older at 50, both end as 50/20/30 and
    // the 300 is lost. When both totals are 0, each keeps its zeros and does not fall back to
    // "N/A".
    const std::vector<Case> cases = {
        {"no REQ SLT line: nothing read", {"TNS                     2500    LEFT  2352    USED   148 "}, {}},
        {"the rows after REQ SLT",
         {"REQ  SLT", "TNS                     2500    LEFT  2352    USED   148 ", "AST                     5000    LEFT  4999    USED     1 "},
         {{16, F("2500", "2352", "148")}, {15, F("5000", "4999", "1")}}},
        {"lower case names", {"req  slt", "tns  100  left 60  used 40"}, {{16, F("100", "60", "40")}}},
        {"the agents row under AGNT", {"REQ  SLT", "AGNT                     100    LEFT    40    USED    60 "},
         {{kIsmAcdAgents, F("100", "40", "60")}}},
        {"AGNT anywhere in the row", {"REQ  SLT", "XXAGNT  10  LEFT  5  USED  5"}, {{kIsmAcdAgents, F("10", "5", "5")}}},
        {"TMDI followed by two blanks", {"REQ  SLT", "TMDI  64  LEFT 60  USED 4"}, {{13, F("64", "60", "4")}}},
        {"a row that ends with the word USED keeps the word", {"REQ  SLT", "PCA  10  LEFT 10  USED"},
         {{19, F("10", "10", "USED")}}},
        {"LEFT and USED are taken as printed", {"REQ  SLT", "LTID  10  LEFT x  USED y z"}, {{12, F("10", "x", "y z")}}},
        {"the same ISM twice: the later row wins", {"REQ  SLT", "BRAND  10  LEFT 5  USED 5", "BRAND  20  LEFT 15  USED 5"},
         {{10, F("20", "15", "5")}}},
        {"the marker line ends the rows", {"REQ  SLT", "RAN CON  10  LEFT 10  USED 0"}, {{5, F("10", "10", "0")}}},
        // The pairs of an older and a newer name.
        {"older 0, newer read: both the newer's",
         {"REQ  SLT", "WIRELESS TELEPHONES  0  LEFT 0  USED 0", "DECT USERS  300  LEFT 100  USED 200"},
         {{3, F("300", "100", "200")}, {4, F("300", "100", "200")}}},
        {"older read: both the older's, the newer's own figures replaced",
         {"REQ  SLT", "WIRELESS TELEPHONES  50  LEFT 20  USED 30", "DECT USERS  300  LEFT 100  USED 200"},
         {{3, F("50", "20", "30")}, {4, F("50", "20", "30")}}},
        {"only the newer of the visitors", {"REQ  SLT", "DECT VISITOR USERS  8  LEFT 8  USED 0"},
         {{17, F("8", "8", "0")}, {18, F("8", "8", "0")}}},
        {"only the older of the H.323 pair", {"REQ  SLT", "IP PEER H.323 TRUNKS  30  LEFT 29  USED 1"},
         {{20, F("30", "29", "1")}, {21, F("30", "29", "1")}}},
        {"the IP pair", {"REQ  SLT", "INTERNET TELEPHONES  0  LEFT 0  USED 0", "IP USERS  0  LEFT 0  USED 0"},
         {{8, F("0", "0", "0")}, {9, F("0", "0", "0")}}},
        // Names inside longer names: the longest name the row begins with.
        {"BASIC IP USERS is not IP USERS", {"REQ  SLT", "IP USERS  2500  LEFT 2490  USED 10", "BASIC IP USERS  1000  LEFT 995  USED 5"},
         {{9, F("2500", "2490", "10")}, {8, F("2500", "2490", "10")}, {23, F("1000", "995", "5")}}},
        {"the three TOTAL rows",
         {"REQ  SLT", "ANALOGUE TELEPHONES TOTAL  4000  LEFT 3970  USED 30", "DIGITAL TELEPHONES TOTAL  3000  LEFT 2990  USED 10",
          "CLASS TELEPHONES TOTAL  200  LEFT 200  USED 0", "ANALOGUE TELEPHONES  2500  LEFT 2474  USED 26"},
         {{24, F("4000", "3970", "30")}, {25, F("3000", "2990", "10")}, {26, F("200", "200", "0")}, {1, F("2500", "2474", "26")}}},
        // TMDI qualified (one blank before a word).
        {"TMDI with a qualifying word", {"REQ  SLT", "TMDI D-CHANNELS           64    LEFT    60    USED     4 "},
         {{13, F("64", "60", "4")}}},
        // Singular names.
        {"singular names", {"REQ  SLT", "DECT VISITOR USER  16  LEFT 16  USED 0", "ACD AGENT  100  LEFT 90  USED 10"},
         {{18, F("16", "16", "0")}, {17, F("16", "16", "0")}, {kIsmAcdAgents, F("100", "90", "10")}}},
        // Rows that are no ISM.
        {"other limits, a system message, a heading and a blank line are passed over",
         {"REQ  SLT", "SOFTWARE LIMITS", "DATA PORTS                512    LEFT   500    USED    12 ", "",
          "SCH0107 INITIALIZATION COMPLETE - RESUMING OUTPUT", "BROADCAST CIRCUITS  10  LEFT 10  USED 0",
          "TNSX  1  LEFT 1  USED 0", "SIP CONVERGED DESKTOPS    100    LEFT   100    USED     0 ",
          "MUS CON  10  LEFT 10  USED 0"},
         {{6, F("10", "10", "0")}}},
        // Rows of other limits that begin with an ISM's name: other words stand before the figures.
        {"another limit's row after the ISM's own",
         {"REQ  SLT", "AST  2500  LEFT 2500  USED 0", "AST LINKS  16  LEFT 16  USED 0",
          "ANALOGUE TELEPHONES  2500  LEFT 2470  USED 30", "ANALOGUE TELEPHONE TOTAL  4000  LEFT 3970  USED 30"},
         {{15, F("2500", "2500", "0")}, {1, F("2500", "2470", "30")}}},
        {"another limit's row before the ISM's own",
         {"REQ  SLT", "AST LINKS  16  LEFT 16  USED 0", "AST  2500  LEFT 2500  USED 0", "TNS SPARE  9  LEFT 9  USED 0"},
         {{15, F("2500", "2500", "0")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read r(c.lines);
        ASSERT_EQ(r.failure, 0) << r.text.toStdString();
        ASSERT_EQ(r.state.sets.gaISMs.size(), 27u);
        // All 27 ISMs are compared, not just the listed ones, so a row credited to the wrong ISM
        // fails twice: once where its figures are missing and once where "N/A" was expected.
        for (int i = 0; i < 27; ++i) {
            const auto expected = c.figures.find(i);
            EXPECT_EQ(r.at(i), expected == c.figures.end() ? kNa : expected->second) << "ISM " << i;
        }
        // Read sets no release, region or route, so limits missing from the listing must not add a
        // warning here. Those warnings have their own test.
        EXPECT_TRUE(r.context.errors().isEmpty());
    }
}

// Each case holds a row that belongs to an ISM but lacks a readable group of total, LEFT and USED.
// Such a row stops the load, unlike a row of some other limit, which is passed over.
TEST(GetISMLimits, failsOnARowOfAnIsmWhoseFiguresDoNotRead) {
    const QString corrupted = QStringLiteral("LD 22 SLT Matrix corrupted");
    struct Case {
        const char *name;
        Texts lines;
        // Used only in the message of a failed check. The error text is the same for each case and
        // does not name the row, so this tells the reader of a test log which row was meant to
        // fail.
        const char *row;
        std::map<int, Figures> before;  // read before the row
    };
    // The blanks after TMDI decide the outcome. "TMDI  64  LEFT 60  USED 4" reads in the test
    // above, while "TMDI 64 LEFT 64 USED 0" must fail here. A qualifying word does not excuse a
    // broken group either: "TMDI D-CH  64  LEFT" has no figure after LEFT and fails.
    const std::vector<Case> cases = {
        {"a word for TOTAL", {"REQ  SLT", "TNS  2500  LEFT 2352  USED 148", "AST  XXXX  LEFT 4999  USED 1"},
         "AST  XXXX  LEFT 4999  USED 1", {{16, F("2500", "2352", "148")}}},
        {"the row ends after LEFT's figure", {"REQ  SLT", "TNS  2500  LEFT 2352"}, "TNS  2500  LEFT 2352", {}},
        {"the name alone", {"REQ  SLT", "  BRAND  "}, "BRAND", {}},
        {"the agents row without figures", {"REQ  SLT", "AGNT"}, "AGNT", {}},
        {"a qualifying word without a whole figure group", {"REQ  SLT", "TMDI D-CH  64  LEFT"}, "TMDI D-CH  64  LEFT", {}},
        // The name is "TMDI " with its blank: one blank before the figure leaves the word LEFT as TOTAL.
        {"TMDI followed by one blank", {"REQ  SLT", "TNS  2500  LEFT 2352  USED 148", "TMDI 64 LEFT 64 USED 0"},
         "TMDI 64 LEFT 64 USED 0", {{16, F("2500", "2352", "148")}}},
        {"TMDI followed by one blank, printed spacing", {"REQ  SLT", "  TMDI 64    LEFT    60    USED     4 "},
         "TMDI 64    LEFT    60    USED     4", {}},
        {"TMDI followed by one blank, lower case", {"REQ  SLT", "tmdi 64 left 64 used 0"}, "tmdi 64 left 64 used 0", {}},
        {"a table of another shape",
         {"REQ  SLT", "TNS  2500  LEFT 2352  USED 148", "ANALOGUE TELEPHONES  AVAIL: 72  USED: 64  TOT: 136"},
         "ANALOGUE TELEPHONES  AVAIL: 72  USED: 64  TOT: 136", {{16, F("2500", "2352", "148")}}},
        {"other words and a group without LEFT", {"REQ  SLT", "AST LINKS  16  FREE 16  USED 0"}, "AST LINKS  16  FREE 16  USED 0",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read r(c.lines);
        EXPECT_EQ(r.failure, platform::ComponentError::numberOf(comperr::kIsmLimits));
        EXPECT_EQ(r.text, corrupted) << c.row;
        // The table is made before the rows are read, so a bad row leaves all 27 objects in place.
        // The ASSERT also protects the lookups in the loop below.
        ASSERT_EQ(r.state.sets.gaISMs.size(), 27u) << "the objects stay with what was read";
        // Rows ahead of the bad one keep their figures: nothing is rolled back on failure. ISMs
        // outside the map are not checked here.
        for (const auto &[i, figures] : c.before)
            EXPECT_EQ(r.at(i), figures);
    }
}

// A row under a singular holds no table name: cut anywhere, it is passed over unless its figures
// read (something follows LEFT's figure); it never fails the load. The table name cut alone still fails.
TEST(GetISMLimits, aSingularRowCutAnywhereIsPassedOverOrRead) {
    // Counts the names that pass the filter, so that the check after the loop can tell a real run
    // from one that skipped everything.
    int singulars = 0;
    for (int ism = 0; ism < modFBPRls::kIsmCount; ++ism) {
        // Trimming matters for "TMDI ", whose table name carries a trailing blank that would upset
        // the test of the last letter.
        const QString name = modFBPRls::IsmTable()[ism].name.toString().trimmed();
        if (name.size() - (name.lastIndexOf(u' ') + 1) < 4 || !name.endsWith(u'S'))
            continue;
        ++singulars;
        // Dropping the final S gives the singular: "ACD AGENTS" becomes "ACD AGENT". The filter
        // above wants a last word of at least four letters ending in S. "TNS" has no blank, so
        // lastIndexOf gives -1, the word length comes to 3 and the name is skipped.
        const QString singular = name.chopped(1);
        const QString row = singular + QStringLiteral("  100  LEFT 90  USED 10");
        // Every prefix is tried, from one character up to the whole row, each in a fresh state so
        // that figures from one cut cannot satisfy the next.
        for (qsizetype cut = 1; cut <= row.size(); ++cut) {
            const QString line = row.left(cut);
            SCOPED_TRACE(line.toStdString());
            Read r({QStringLiteral("REQ  SLT"), line});
            ASSERT_EQ(r.failure, 0) << r.text.toStdString();
            // The figures read once something follows LEFT's figure: USED is its last word.
            const qsizetype afterLeft = row.indexOf(QStringLiteral("LEFT 90")) + 7;
            // For "ACD AGENT  100  LEFT 90  USED 10" the LEFT figure ends at offset 23. Cuts up to
            // 25 add only blanks, so "N/A" is expected. Cut 26 adds "U", which becomes the USED
            // figure. Cuts 29 and 30 give "USED", 31 gives "1" and 32 gives "10".
            const QString usedPart = line.mid(afterLeft).trimmed();
            const Figures expected = cut > afterLeft && !usedPart.isEmpty()
                                         ? Figures{QStringLiteral("100"), QStringLiteral("90"), usedPart.split(u' ').last()}
                                         : kNa;
            // The total of 100 is not 0, so the pairing step leaves these figures on the ISM
            // itself, whether it is the older or the newer name of its pair.
            EXPECT_EQ(r.at(ism), expected);
        }
        // The contrast to the loop: the full plural name without figures is recognised as the
        // ISM's row and must fail, while the singular alone is ignored.
        Read whole({QStringLiteral("REQ  SLT"), name});
        EXPECT_EQ(whole.failure, platform::ComponentError::numberOf(comperr::kIsmLimits)) << name.toStdString();
    }
    // Without this bound, a change to the names or to the filter could skip every name and the
    // test would pass having checked nothing.
    EXPECT_GE(singulars, 10);
}

TEST(GetISMLimits, warnsOfMissingLimitsByReleaseRegionAndRoute) {
    const QString analogue = QStringLiteral("WARNING: ISM for Analogue telephones not found; Calculated value is used instead");
    const QString digital = QStringLiteral("WARNING: ISM for Digital telephones not found; Calculated value is used instead");
    const QString wireless = QStringLiteral("WARNING: ISM for Wireless telephones not found; Calculated value is used instead");
    const QString classSets = QStringLiteral("WARNING: ISM for Class telephones not found; Calculated value is used instead");
    const QString agents = QStringLiteral("WARNING: ISM for ACD Agents users not found; Calculated value is used instead");
    const QString tns = QStringLiteral("WARNING: ISM for TNs not found");
    struct Case {
        const char *name;
        const char *release;
        const char *region;
        // Goes into gbGotoFbp. The telephone and agent warnings need it set, while the TNS warning
        // for U.K. - BT appears with it cleared.
        bool fbp;
        Texts lines;
        QStringList warnings;
    };
    // A heading without rows makes every limit count as missing, so the warnings depend on
    // release, region and route alone.
    const Texts none{"REQ  SLT"};
    const Texts all{"REQ  SLT", "ACD AGENTS  10  LEFT 10  USED 0", "ANALOGUE TELEPHONES  10  LEFT 10  USED 0",
                    "DIGITAL TELEPHONES  10  LEFT 10  USED 0", "WIRELESS TELEPHONES  10  LEFT 10  USED 0",
                    "CLASS TELEPHONES  10  LEFT 10  USED 0", "TNS  10  LEFT 10  USED 0"};
    // The release is compared as a number: "24.20" equals 24.2 and gives no warning, "24.30" lies
    // above it and gives four, and "25.40" adds the Class warning. A DECT USERS row silences the
    // wireless warning, so the pairs must be settled before missing limits are looked for.
    const std::vector<Case> cases = {
        {"25.40 JAPAN FBP, nothing read", "25.40", "JAPAN", true, none, {analogue, digital, wireless, classSets, agents}},
        {"25.40 ASIA-PAC. FBP", "25.40", "ASIA-PAC.", true, none, {analogue, digital, wireless, classSets, agents}},
        {"every limit read", "25.40", "JAPAN", true, all, {}},
        {"a limit read as 0 is no absence", "25.40", "JAPAN", true,
         {"REQ  SLT", "ACD AGENTS  0  LEFT 0  USED 0", "ANALOGUE TELEPHONES  0  LEFT 0  USED 0",
          "DIGITAL TELEPHONES  0  LEFT 0  USED 0", "WIRELESS TELEPHONES  0  LEFT 0  USED 0", "CLASS TELEPHONES  0  LEFT 0  USED 0"},
         {}},
        {"the wireless limit from DECT USERS", "25.40", "JAPAN", true, {"REQ  SLT", "DECT USERS  10  LEFT 10  USED 0"},
         {analogue, digital, classSets, agents}},
        {"24.20 is not above 24.2", "24.20", "JAPAN", true, none, {}},
        {"24.30 JAPAN: no Class warning below 25", "24.30", "JAPAN", true, none, {analogue, digital, wireless, agents}},
        {"another region", "25.40", "EUROPE", true, none, {}},
        {"not the FBP route", "25.40", "JAPAN", false, none, {}},
        {"U.K. - BT: the TNS warning alone", "25.40", "U.K. - BT", false, none, {tns}},
        {"U.K. - BT with a TNS row", "25.40", "U.K. - BT", false, {"REQ  SLT", "TNS  10  LEFT 10  USED 0"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState state;
        // Read is not used here because the release, region and route must be set between the
        // reset and the call.
        state.resetLogData();
        state.identity.gsReleaseIssue = QString::fromLatin1(c.release);
        state.region.gsRegion = QString::fromLatin1(c.region);
        state.identity.gsSysType = QStringLiteral("Vanta 89");
        state.control.gbGotoFbp = c.fbp;
        LoadContext context;
        modFBPRls::GetISMLimits(SectionIndex::fromBytes(SltFile(c.lines)), state, context);
        // The whole list is compared, so the order of the warnings counts as well as their
        // wording: analogue, digital, wireless, class, agents.
        EXPECT_EQ(context.errors(), c.warnings);
    }
}

TEST(GetISMLimits, failsWithItsOwnNumberAndClosesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    struct Case {
        const char *name;
        QByteArray file;
        QString text;
    };
    const std::vector<Case> cases = {
        {"no SLT marker", QByteArray("***ISMEXTRACT##PKG***\r\nTYPE PKG\r\n***ISMEXTRACT##\r\nend\r\n"),
         QStringLiteral("***ISMEXTRACT##SLT*** not found - unable to get ISMs limit")},
        {"a corrupted row", SltFile(Texts{"REQ  SLT", "TNS  XXXX  LEFT 1  USED 1"}),
         QStringLiteral("LD 22 SLT Matrix corrupted")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write to the same path, so each one replaces the file of the case before. The
        // directory goes away with the QTemporaryDir.
        testsupport::WriteBytes(path, c.file);
        // The index is built from a path here, not from bytes as in the other tests, so that the
        // reader works on a real file and the descriptor check has something to catch.
        const SectionIndex index(path);
        LoadState state;
        state.resetLogData();
        LoadContext context;
        // Counted after the index is built, so whatever the index itself holds open is in both
        // counts and only descriptors left by the call make a difference.
        const int before = OpenDescriptors();
        QString text;
        EXPECT_EQ(testsupport::FailureOf([&] { modFBPRls::GetISMLimits(index, state, context); }, &text),
                  platform::ComponentError::numberOf(comperr::kIsmLimits));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(OpenDescriptors(), before) << "a file left open";
    }
    // A missing marker fails before the table is made: the reset's empty element stays.
    LoadState state;
    state.resetLogData();
    LoadContext context;
    // Relies on the case without an SLT marker being first in the list. The result is ignored,
    // since the loop has already checked its number and text.
    testsupport::FailureOf([&] { modFBPRls::GetISMLimits(SectionIndex::fromBytes(cases[0].file), state, context); });
    EXPECT_EQ(state.sets.gaISMs.size(), 1u);
}

// ---- the generated captures ----

// The figures a description's SLT rows give each ISM, worked out from the description: a row
// belongs to the ISM whose table name is the row's limit name; later rows win; then the pairs.
std::map<int, Figures> ExpectedIsms(const loggen::SystemDescription &d) {
    // Only ISMs with a row get an entry; callers treat a missing key as "N/A". Rows are walked in
    // listing order, so a repeated limit overwrites the earlier one, as in the reader.
    std::map<int, Figures> figures;
    for (const loggen::SltLimit &l : d.limits) {
        for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
            // The table name is trimmed so that "TMDI " matches a limit called "TMDI". Unless an
            // override is given, LEFT is total minus used: a total of 100 with 40 used gives 60.
            if (modFBPRls::IsmTable()[static_cast<size_t>(i)].name.trimmed() == l.name)
                figures[i] = {l.totalOverride.value_or(QString::number(l.total)),
                              QString::number(l.leftOverride.value_or(l.total - l.used)), QString::number(l.used)};
        }
    }
    // Indexes into the ISM table, older name first: WIRELESS TELEPHONES and DECT USERS, WIRELESS
    // VISITORS and DECT VISITOR USERS, IP PEER H.323 TRUNKS and H.323 ACCESS PORTS, INTERNET
    // TELEPHONES and IP USERS.
    const std::pair<int, int> pairs[] = {{3, 4}, {17, 18}, {20, 21}, {8, 9}};
    for (const auto &[older, newer] : pairs) {
        // The count check keeps operator[] from inserting an entry with empty strings, which would
        // then be expected in place of "N/A".
        const Figures a = figures.count(older) ? figures[older] : kNa;
        const Figures b = figures.count(newer) ? figures[newer] : kNa;
        // toInt gives 0 for "N/A", so an absent older row and one with a total of 0 are treated
        // alike, and the newer name's figures are used if its total is not 0. If neither total
        // counts, both sides stay as they were.
        if (a.total.toInt() != 0)
            figures[newer] = a;
        else if (b.total.toInt() != 0)
            figures[older] = b;
    }
    return figures;
}

TEST(GetISMLimits, readsTheLimitsEachGeneratedCaptureDescribes) {
    const struct {
        const char *name;
        loggen::SystemDescription system;
        bool listed;
    } variants[] = {{"small system", loggen::SmallSystem(), false},
                    {"large system", loggen::LargeSystem(), false},
                    {"small system, listed as the PBX prints it", loggen::SmallSystem(), true},
                    {"large system, listed as the PBX prints it", loggen::LargeSystem(), true}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name);
        // A copy, because the listed layout changes the description and the variants are const.
        loggen::SystemDescription d = v.system;
        if (v.listed) {
            loggen::UseListedSltLayout(d);
            // Makes sure that the listed variant really has interruptions in its SLT output;
            // without them it would not exercise the passing over of foreign lines.
            ASSERT_FALSE(d.sltInterruptions.isEmpty());
        }
        // Worked out after the layout change, so that the expectation comes from the same
        // description the capture is built from.
        const std::map<int, Figures> expected = ExpectedIsms(d);
        if (v.listed) {
            // The listed layout must describe BASIC IP USERS, TMDI and ANALOGUE TELEPHONES TOTAL
            // (24). If one were absent, the loop below would expect "N/A" for it and pass without
            // having tested the name.
            ASSERT_TRUE(expected.count(modFBPRls::kIsmBasicIpUsers));
            ASSERT_TRUE(expected.count(modFBPRls::kIsmTmdi));
            ASSERT_TRUE(expected.count(24));
        }
        LoadState state;
        state.resetLogData();
        LoadContext context;
        // The description is rendered as a capture, prepared into sections and indexed in memory.
        // Nothing catches a failure here, so a row the reader rejects ends the test.
        modFBPRls::GetISMLimits(SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(d))), state, context);
        ASSERT_EQ(state.sets.gaISMs.size(), 27u);
        for (int i = 0; i < 27; ++i) {
            const auto e = expected.find(i);
            EXPECT_EQ(Of(*state.sets.gaISMs[static_cast<size_t>(i)]), e == expected.end() ? kNa : e->second)
                << state.sets.gaISMs[static_cast<size_t>(i)]->sName.toStdString();
        }
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

}  // namespace
