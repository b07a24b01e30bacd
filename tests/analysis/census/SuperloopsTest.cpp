// The superloop and controller listings: superloop lines, controller lines with their warnings,
// the end of the listings and the failures with their texts.
#include "analysis/census/Superloops.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;

// FailureOf hands back the bare number of a failure, so the component codes go through numberOf
// first. The tests compare with these two numbers: kError226 for failures of the superloop
// listing, kError227 for failures of the controller listing.
const int kError226 = platform::ComponentError::numberOf(platform::comperr::kSuperloops);
const int kError227 = platform::ComponentError::numberOf(platform::comperr::kControllers);

// Tail of the expected controller warnings, appended to the short texts in the cases. The leading
// carriage return and the typographic apostrophe U+2019 are part of the comparison, so a plain
// apostrophe here would make the warning checks fail.
const QString kExcluded = QStringLiteral("\rThe module will be excluded from Trelvane calculations as it\u2019s contents cannot be identified.");

// Spacing matters here: DIS starts at offset 29, while a usual row such as "01 016 016 016 016
// STDXPEC NO" has its value at offset 27. Changing the blanks changes which columns the heading
// tests exercise.
const QString kXpeHeading = QStringLiteral("XPEC SEG SEG SEG SEG TYPE    DIS");

// A working copy with the superloop lines under their heading and the controller lines under
// theirs (an empty controller heading: none); with req false neither listing ends with its REQ line.
QByteArray Listings(const QStringList &superloops, const QStringList &controllers, bool req = true,
                    const QString &xpeHeading = kXpeHeading) {
    // The lines before the SUP marker stand for other output of the capture; the superloop listing
    // begins at the marker, followed by its TYPE line and its column heading.
    QStringList lines{QStringLiteral(">LD 97"), QStringLiteral("REQ  PRT"), QStringLiteral("***ISMEXTRACT##SUP***"), QStringLiteral("TYPE SUPL"),
                      QStringLiteral("SUPL  TYPE  SIDE  CTL1  SEGS  CTL2  SEGS")};
    lines << superloops;
    // Without this line the superloop listing runs straight into the XPE marker, which then has to
    // end it.
    if (req)
        lines << QStringLiteral("REQ  PRT");
    lines << QStringLiteral("***ISMEXTRACT##XPE***") << QStringLiteral("TYPE XPE");
    // A null and an empty string both count as empty, so QString() and "" each give a controller
    // listing without a heading line.
    if (!xpeHeading.isEmpty())
        lines << xpeHeading;
    lines << controllers;
    if (req)
        lines << QStringLiteral("REQ  ****");
    // The next listing: numbers here must never be read as superloops or controllers.
    lines << QStringLiteral("***ISMEXTRACT##IDC1***") << QStringLiteral("044   LEFT        09    0 3   -")
          << QStringLiteral("09 044 044 044 044 STDXPEC NO") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    return Prepared(lines);
}

// Renders one record as number|type|side|first controller|its count|second controller|its
// count|total|spares. Each arg call fills the lowest placeholders still open, so the calls must
// stay in field order. Superloop 20 with controllers 02 and 03, two segments each, becomes
// "20|STD|R|02|2|03|2|4|0"; a default record becomes "0||||0||0|0|0".
QString SuperloopText(const tSuperloop &s) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(s.SuperloopNo)
        .arg(s.SupType, s.Side, s.Controllers1)
        .arg(s.Count1)
        .arg(s.Controllers2)
        .arg(s.Count2)
        .arg(s.TotalCount)
        .arg(s.Spares);
}

// Comparing the whole list checks the number and order of the records along with their fields,
// including the empty record at the end.
QStringList SuperloopTexts(const std::vector<tSuperloop> &table) {
    QStringList texts;
    for (const tSuperloop &s : table)
        texts << SuperloopText(s);
    return texts;
}

// A range counts both of its ends: "0 3" gives 3 - 0 + 1 = 4 segments, "2 3" gives 2 and "0 0"
// gives 1. The two digits may stand together, as in "23" or "03". A blank type reads as STD, the
// side keeps its first letter in the case it was printed, and a controller field of "-" becomes
// N/A with count 0, its range left unread even if it holds letters.
TEST(SuperloopsTest, superloopLines) {
    const struct {
        const char *name;
        Texts lines;
        Texts records;  // the last, empty record included
    } cases[] = {
        {"a left superloop with one controller", {"016   LEFT        01    0 3   -"}, {"16|STD|L|01|4|N/A|0|4|0", "0||||0||0|0|0"}},
        {"RGHT and RIGHT with two controllers", {"020   RGHT        02    0 1   03    0 1", "024   right       04    2 3   05    23"},
         {"20|STD|R|02|2|03|2|4|0", "24|STD|r|04|2|05|2|4|0", "0||||0||0|0|0"}},
        {"a type word before the side", {"032   FIBR  LEFT  05    0 3   -", "036   CARR  RIGHT 06    03    -"},
         {"32|FIBR|L|05|4|N/A|0|4|0", "36|CARR|R|06|4|N/A|0|4|0", "0||||0||0|0|0"}},
        {"a first field of - counts nothing and reads no range", {"040   LEFT        -     x y   07    1 1"},
         {"40|STD|L|N/A|0|07|1|1|0", "0||||0||0|0|0"}},
        {"a second field with a letter reads no range", {"044   LEFT        08    0 1   X     z"}, {"44|STD|L|08|2|N/A|0|2|0", "0||||0||0|0|0"}},
        {"a total count below three", {"048   LEFT        09    0 0   -"}, {"48|STD|L|09|1|N/A|0|1|0", "0||||0||0|0|0"}},
        {"virtual and phantom lines, headings and blank lines are passed over",
         {"096   VIRTUAL", "100   PHANTOM", "104   LEFT  VIRTUAL   01    0 3   -", "", "  SUPL  TYPE"}, {"0||||0||0|0|0"}},
        {"a number of fewer digits", {"  4   LEFT        01    0 3   -"}, {"4|STD|L|01|4|N/A|0|4|0", "0||||0||0|0|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Three default records stand in the table beforehand. The first case expects two records
        // and not five, which shows that the call replaces old contents instead of appending to
        // them.
        std::vector<tSuperloop> table(3);
        // The last argument says that the capture has no SUP section; false makes the call look
        // for the marker.
        modFBPRls::GetSuperloops(SectionIndex::fromBytes(Listings(c.lines, {})), table, false);
        EXPECT_EQ(SuperloopTexts(table), c.records);
    }
}

// With the REQ lines gone, the next marker has to end each listing. If the superloop reader ran
// on, it would meet "044   LEFT" in the IDC1 listing; if the controller reader ran on, it would
// meet controller 09 on superloop 044, which is not in the table.
TEST(SuperloopsTest, listingsEndAtTheirMarkerWithoutREQ) {
    const QByteArray bytes = Listings({QStringLiteral("016   LEFT        01    0 3   -")}, {QStringLiteral("01 016 016 016 016 STDXPEC NO")}, false);
    std::vector<tSuperloop> superloops;
    modFBPRls::GetSuperloops(SectionIndex::fromBytes(bytes), superloops, false);
    EXPECT_EQ(SuperloopTexts(superloops), (Texts{"16|STD|L|01|4|N/A|0|4|0", "0||||0||0|0|0"}));
    std::vector<tIPEModule> modules;
    LoadContext context;
    modFBPRls::GetControllers(SectionIndex::fromBytes(bytes), modules, superloops, false, false, context);
    // Controller 01 is stored at index 1 behind an empty record 0, hence two records. Reading the
    // 09 line too would either need ten records or fail on its unknown segment.
    EXPECT_EQ(modules.size(), 2u);
    EXPECT_TRUE(context.errors().isEmpty());
}

// A missing first controller is reported by superloop number alone, without leading zeros (004
// gives "Superloop 4"), while the other failures also quote the section and the line. "1E9" is
// taken as a number in exponent form and so overflows. A second field of "-" or a letter means no
// controller, but a line that stops before that field is a failure.
TEST(SuperloopsTest, superloopFailuresNameTheLine) {
    const struct {
        const char *name;
        Texts lines;
        const char *text;
    } cases[] = {
        {"a first field with a letter", {"004   LEFT        0A    0 3   -"}, "LD 32 XPEC - Controller number missing for Superloop 4"},
        {"no first field", {"008   LEFT"}, "LD 32 XPEC - Controller number missing for Superloop 8"},
        {"a range digit that is no number", {"016   LEFT        01    0 x   -"},
         "Type mismatch - SUP section, line \"016   LEFT        01    0 x   -\""},
        {"a superloop number that is too large", {"1E9   LEFT        01    0 3   -"},
         "Overflow - SUP section, line \"1E9   LEFT        01    0 3   -\""},
        {"no second field", {"020   LEFT        01    0 3"},
         "Second controller number missing for Superloop 20 - SUP section, line \"020   LEFT        01    0 3\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSuperloop> table;
        QString text;
        // The lambda delays the call so that FailureOf can run it, return the failure's number and
        // put its message into text.
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetSuperloops(SectionIndex::fromBytes(Listings(c.lines, {})), table, false); }, &text),
                  kError226);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

// Renders the four segments, the controller type, the module type, the usable flag and the first
// and last of the cards 0 to 15. Seeing UNEQUIPPED at both ends shows that a read controller had
// its cards filled from one end to the other; a record that no line filled shows
// "|||||STD|unusable|/".
QString ModuleText(const tIPEModule &m) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(m.Segment1, m.Segment2, m.Segment3, m.Segment4, m.ControllerType, m.ModuleType)
        .arg(m.Usable ? QStringLiteral("usable") : QStringLiteral("unusable"))
        .arg(m.Cards[0].CardCode + u'/' + m.Cards[15].CardCode);
}

QStringList ModuleTexts(const std::vector<tIPEModule> &table) {
    QStringList texts;
    for (const tIPEModule &m : table)
        texts << ModuleText(m);
    return texts;
}

// Gives superloops 16, 20 and 24, the numbers that the segments of the controller lines may name,
// plus the empty last record: four in all.
const Texts kSuperloopLines{"016   LEFT        01    0 3   -", "020   RGHT        02    0 1   03    0 1", "024   LEFT        02    2 3   -"};

// A controller's number is its index in the table, so numbers 00 and 03 give four records with 1
// and 2 left empty. Blank segments are accepted as long as one names a superloop; with all four
// blank the controller is kept but unusable, with a warning. A YES in the value column also makes
// it unusable with a warning, and a blank type reads as UNKNOWN.
TEST(ControllersTest, controllerLines) {
    const struct {
        const char *name;
        Texts lines;
        Texts modules;
        // Holds the text before kExcluded; the loop adds that common tail.
        Texts warnings;
    } cases[] = {
        {"one controller on one superloop", {"01 016 016 016 016 STDXPEC NO"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED"}, {}},
        {"a gap in the numbers keeps empty records", {"00 016 016 016 016 STDXPEC NO", "03 020 020 024 024 STDXPEC NO"},
         {"016|016|016|016|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED", "|||||STD|unusable|/", "|||||STD|unusable|/",
          "020|020|024|024|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED"},
         {}},
        {"a blank type and blank segments on a usable controller", {"01 016 016                 NO"},
         {"|||||STD|unusable|/", "016|016|   |   |UNKNOWN|STD|usable|UNEQUIPPED/UNEQUIPPED"}, {}},
        {"a disabled controller", {"05 020 020 024 024 STDXPEC YES"},
         {"|||||STD|unusable|/", "|||||STD|unusable|/", "|||||STD|unusable|/", "|||||STD|unusable|/", "|||||STD|unusable|/",
          "020|020|024|024|STDXPEC|STD|unusable|UNEQUIPPED/UNEQUIPPED"},
         {"WARNING: IPE Module #5 is disabled."}},
        {"a controller without a superloop", {"02                 STDXPEC NO"},
         {"|||||STD|unusable|/", "|||||STD|unusable|/", "   |   |   |   |STDXPEC|STD|unusable|UNEQUIPPED/UNEQUIPPED"},
         {"WARNING: IPE Module #2 has no Superloop assigned to it."}},
        {"a later line replaces the earlier one", {"01 016 016 016 016 STDXPEC NO", "01 020 020 020 020 FIBXPEC YES"},
         {"|||||STD|unusable|/", "020|020|020|020|FIBXPEC|STD|unusable|UNEQUIPPED/UNEQUIPPED"}, {"WARNING: IPE Module #1 is disabled."}},
        {"lines without a two-digit number are passed over", {"A1 016 016 016 016 STDXPEC NO", "", "XPEC SEG", "  01 024 024 024 024 STDXPEC NO"},
         {"|||||STD|unusable|/", "024|024|024|024|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED"}, {}},
    };
    std::vector<tSuperloop> superloops;
    modFBPRls::GetSuperloops(SectionIndex::fromBytes(Listings(kSuperloopLines, {})), superloops, false);
    // The cases below need this table to check their segments, so a wrong size ends the test here
    // instead of failing case after case.
    ASSERT_EQ(superloops.size(), 4u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Seven default records are more than any case expects (the largest result has six), so
        // leftovers of the old table would show in the comparison.
        std::vector<tIPEModule> modules(7);
        // A new context for each case keeps the warnings of one case out of the next.
        LoadContext context;
        modFBPRls::GetControllers(SectionIndex::fromBytes(Listings(kSuperloopLines, c.lines)), modules, superloops, false, false, context);
        // Joined into one string of several lines, the tables can be compared at once and print
        // readably when they differ.
        EXPECT_EQ(ModuleTexts(modules).join(u'\n').toStdString(), c.modules.join(u'\n').toStdString());
        QStringList warnings;
        for (const QString &w : c.warnings)
            warnings << w + kExcluded;
        // Compares the full list, so a warning too many, too few or out of order fails, and a case
        // without warnings demands an empty list.
        EXPECT_EQ(context.errors(), warnings);
    }
}

// The controllers read from a listing with these controller lines under the heading, after the
// superloops of kSuperloopLines: the failure's number (0 for none), its text and the modules.
struct ControllersRead {
    int failure = 0;
    QString text;
    // Filled by reference, so records stored before a failure can still be examined afterwards.
    std::vector<tIPEModule> modules;
};

// Runs both readers over the same lines, superloops first because the controllers' segments are
// matched against them. The LoadContext is local, so warnings are dropped; a test that checks
// warnings has to call GetControllers itself.
ControllersRead ReadControllers(const Texts &lines, const QString &heading = kXpeHeading,
                                const Texts &superloopLines = kSuperloopLines) {
    std::vector<tSuperloop> superloops;
    // Stands outside FailureOf, so a failure in the superloop lines is not recorded in
    // read.failure and cannot pass for a controller failure.
    modFBPRls::GetSuperloops(SectionIndex::fromBytes(Listings(superloopLines, {})), superloops, false);
    ControllersRead read;
    LoadContext context;
    read.failure = FailureOf(
        [&] {
            modFBPRls::GetControllers(SectionIndex::fromBytes(Listings(superloopLines, lines, true, heading)), read.modules,
                                      superloops, false, false, context);
        },
        &read.text);
    return read;
}

const char *const kNoYesOrNo = "Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status";

// The value is the word under the heading's DIS, whatever the heading's other words and spacing;
// where none there reads YES or NO, the fixed columns; where neither does, the line fails. Rows
// of the usual layout (value at 27) and of a listing that prints its value two columns earlier
// and a column after it, under each heading.
TEST(ControllersTest, theValueIsReadUnderTheHeadingsDisOrAtItsFixedColumn) {
    const Texts usualRows{"01 016 016 016 016 STDXPEC NO", "02 020 020 024 024 FIBXPEC YES"};
    // NO stands at offsets 26 and 27 here, with 08 at offset 30. Under the usual heading DIS
    // starts at 29, where there is no YES or NO, and offset 27 holds just the "O", so the row
    // fails. With single blanks DIS starts at 26, right above the NO, and the row is read.
    const Texts earlyRows{" 01 004 004 004 004       NO  08", " 02 004 004 004 004       NO  08"};
    const Texts usualModules{"|||||STD|unusable|/", "016|016|016|016|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED",
                             "020|020|024|024|FIBXPEC|STD|unusable|UNEQUIPPED/UNEQUIPPED"};
    // The type columns of the early rows are blank, hence UNKNOWN, and both rows read NO, so both
    // controllers are usable.
    const Texts earlyModules{"|||||STD|unusable|/", "004|004|004|004|UNKNOWN|STD|usable|UNEQUIPPED/UNEQUIPPED",
                             "004|004|004|004|UNKNOWN|STD|usable|UNEQUIPPED/UNEQUIPPED"};
    Texts superloops = kSuperloopLines;
    // The early rows name superloop 004, which kSuperloopLines lacks; without this line they would
    // fail on the segment and say nothing about the value column.
    superloops.append(QStringLiteral("004   LEFT        01    0 3   02    0 3"));
    const struct {
        const char *name;
        const char *heading;
        bool early;  // the early rows read (the usual rows read under every heading)
    } cases[] = {
        {"the usual heading as printed", "XPEC SEG SEG SEG SEG TYPE    DIS", false},
        {"single blanks", "XPEC SEG SEG SEG SEG TYPE DIS", true},
        {"double blanks", "XPEC  SEG  SEG  SEG  SEG  TYPE  DIS", false},
        {"no XPEC or SEG, a column after DIS, as printed", " S0  S1  S2  S3  LOC     DIS RGTP", true},
        {"no XPEC or SEG, single blanks", "S0 S1 S2 S3 LOC DIS RGTP", false},
        {"XPEC and SEG with LOC and a column after DIS", "XPEC SEG SEG SEG SEG LOC  DIS RGTP", true},
        {"a narrow LOC column", "XPEC SEG SEG SEG SEG LOC   DIS", true},
        {"no heading", "", false},
        {"a heading without DIS", "XPEC SEG SEG SEG SEG TYPE", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString heading = QString::fromLatin1(c.heading);
        // The usual rows must give the same modules under each heading of the table, including the
        // missing one and the one without DIS, where the fixed column serves.
        const ControllersRead usual = ReadControllers(usualRows, heading, superloops);
        EXPECT_EQ(usual.failure, 0) << usual.text.toStdString();
        EXPECT_EQ(ModuleTexts(usual.modules).join(u'\n').toStdString(), usualModules.join(u'\n').toStdString());
        const ControllersRead early = ReadControllers(earlyRows, heading, superloops);
        if (c.early) {
            EXPECT_EQ(early.failure, 0) << early.text.toStdString();
            EXPECT_EQ(ModuleTexts(early.modules).join(u'\n').toStdString(), earlyModules.join(u'\n').toStdString());
        } else {
            // Nothing under DIS reads YES or NO, nor does the fixed column.
            EXPECT_EQ(early.failure, kError227);
            EXPECT_EQ(early.text, QString::fromLatin1(kNoYesOrNo));
        }
    }
}

// Listings with a narrower type field print the disable value under "DIS" two places early; the
// heading places the value and so the type before it, with the segments where they always stand.
TEST(ControllersTest, theHeadingPlacesTheTypeAndTheDisableValue) {
    // DIS starts at offset 27 here, two before the usual 29. The value of "01 016 016 016 016
    // STDXP NO" stands at 25, two before the usual 27, so heading and rows are shifted alike.
    const QString narrow = QStringLiteral("XPEC SEG SEG SEG SEG LOC   DIS");
    // The type keeps the blanks of its seven columns ("STDXP  "), while the eight characters of
    // STDXPEC1 come through whole. The same narrow row read without a heading fails, because its
    // NO at offset 25 misses the fixed column 27.
    const struct {
        const char *name;
        QString heading;
        Texts lines;
        Texts modules;  // empty: the line fails with the text
        const char *text;
    } cases[] = {
        {"a narrow type field", narrow, {"01 016 016 016 016 STDXP NO", "02 020 020 024 024 FIBXP YES"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXP  |STD|usable|UNEQUIPPED/UNEQUIPPED",
          "020|020|024|024|FIBXP  |STD|unusable|UNEQUIPPED/UNEQUIPPED"},
         ""},
        {"numbers under the heading's XPEC", narrow, {"  01 016 016 016 016 STDXP NO", "  02 020                   YES"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXP  |STD|usable|UNEQUIPPED/UNEQUIPPED",
          "020|   |   |   |UNKNOWN|STD|unusable|UNEQUIPPED/UNEQUIPPED"},
         ""},
        {"a type longer than seven characters", narrow, {"01 016 016 016 016 STDXPEC1 NO"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXPEC1|STD|usable|UNEQUIPPED/UNEQUIPPED"}, ""},
        {"the usual heading keeps the usual columns", kXpeHeading, {"01 016 016 016 016 STDXPEC NO"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED"}, ""},
        {"a narrow field without its heading", QString(), {"01 016 016 016 016 STDXP NO"}, {},
         "Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"},
        {"a value under DIS that is neither", narrow, {"01 016 016 016 016 STDXP ON"}, {},
         "Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"},
        {"the heading spaced otherwise than its rows", narrow, {"01 016 016 016 016 STDXPEC NO"},
         {"|||||STD|unusable|/", "016|016|016|016|STDXPEC|STD|usable|UNEQUIPPED/UNEQUIPPED"}, ""},
        {"a line without a value", narrow, {"01 016 016 016 016 STDXPEC"}, {},
         "Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ControllersRead read = ReadControllers(c.lines, c.heading);
        // An empty list can mark a failing case because a successful read in this table yields at
        // least record 0 and the controller after it. The modules are not compared after a
        // failure.
        if (c.modules.isEmpty()) {
            EXPECT_EQ(read.failure, kError227);
            EXPECT_EQ(read.text, QString::fromLatin1(c.text));
            continue;
        }
        EXPECT_EQ(read.failure, 0) << read.text.toStdString();
        EXPECT_EQ(ModuleTexts(read.modules).join(u'\n').toStdString(), c.modules.join(u'\n').toStdString());
    }
}

// Each case stores controller 01 and then fails on controller 02. Segment 000 matters because the
// empty last superloop record also has number 0: a plain comparison of numbers would accept it as
// a match.
TEST(ControllersTest, failuresKeepWhatWasStoredBefore) {
    const struct {
        const char *name;
        Texts lines;
        const char *text;
    } cases[] = {
        {"a segment naming no superloop", {"01 016 016 016 016 STDXPEC NO", "02 012 012 012 012 STDXPEC NO"}, "Segment does not match Superloop"},
        {"the empty last superloop record names no superloop", {"01 016 016 016 016 STDXPEC NO", "02 000 000 000 000 STDXPEC NO"},
         "Segment does not match Superloop"},
        {"no YES or NO", {"01 016 016 016 016 STDXPEC NO", "02 020 020 020 020 STDXPEC"},
         "Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ControllersRead read = ReadControllers(c.lines);
        EXPECT_EQ(read.failure, kError227);
        EXPECT_EQ(read.text, QString::fromLatin1(c.text));
        // Two records are the empty 0 and controller 01, so the failing line has added none. The
        // check is fatal because the next line indexes the table.
        ASSERT_EQ(read.modules.size(), 2u);
        EXPECT_TRUE(read.modules[1].Usable);
    }
}

// The bytes hold both sections in all cases, so the flags alone decide what is read. A missing SUP
// section also stops the controller reader, whose segments would have nothing to match.
TEST(ControllersTest, missingSectionsReadNothing) {
    const QByteArray bytes = Listings(kSuperloopLines, {QStringLiteral("01 016 016 016 016 STDXPEC NO")});
    const struct {
        const char *name;
        bool noSup;
        bool noXpe;
        size_t superloops;
    } cases[] = {
        {"no SUP section", true, false, 1},
        {"no XPE section", false, true, 4},
        {"neither", true, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Two records beforehand let the expected size of 1 show that the table is reset to its
        // single empty record even when the section is skipped.
        std::vector<tSuperloop> superloops(2);
        modFBPRls::GetSuperloops(SectionIndex::fromBytes(bytes), superloops, c.noSup);
        EXPECT_EQ(superloops.size(), c.superloops);
        std::vector<tIPEModule> modules(1);
        // A value that no listing contains: finding it afterwards shows that the skipped reader
        // left the caller's table alone and did not reset it.
        modules[0].ControllerType = QStringLiteral("as reset");
        LoadContext context;
        // The order of the flags is XPE first, then SUP; both are bool, so swapping them would
        // compile.
        modFBPRls::GetControllers(SectionIndex::fromBytes(bytes), modules, superloops, c.noXpe, c.noSup, context);
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(modules[0].ControllerType, u"as reset");
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

// The flags claim that both sections exist while the capture has just an IDC1 listing, so each
// reader has to fail on its own marker. The messages are compared letter for letter, including
// their spelling.
TEST(ControllersTest, missingMarkersFailWithTheirTexts) {
    const QByteArray bytes = Prepared({QStringLiteral("***ISMEXTRACT##IDC1***"), QStringLiteral("x"), QStringLiteral("~~~")});
    std::vector<tSuperloop> superloops;
    std::vector<tIPEModule> modules;
    LoadContext context;
    QString text;
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetSuperloops(SectionIndex::fromBytes(bytes), superloops, false); }, &text), kError226);
    EXPECT_EQ(text, u"***ISMEXTRACT##SUP*** not found - unable to read Superloop Information");
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetControllers(SectionIndex::fromBytes(bytes), modules, superloops, false, false, context); }, &text),
              kError227);
    EXPECT_EQ(text, u"***ISMEXTRACT##XPE*** not found - unable to read Conrollers informations");
}

}  // namespace
