// The common-equipment loop table: keyword and continuation lines, marks, the digital-loop list,
// D2LI pairs, the end of the block with and without MPED, the missing section and the failures.
#include "analysis/census/CommonEquipment.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/TextFile.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::LoopTexts;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;

// The failure helper hands back a plain number, so the component constant is turned into its
// number once here and compared as an int in the failure test below.
const int kError221 = platform::ComponentError::numberOf(platform::comperr::kCommonEquipment);

// A working copy whose CEQU section holds the lines after the CEQU line; the CINV printout and
// the end marker follow, so that the block is read across their marker lines.
QByteArray WithCequ(const QStringList &lines) {
    // A CFN section stands in front, so the block cannot be found by starting at the top of the
    // file; the reader has to get past it to the CEQU marker.
    QStringList all{QStringLiteral("***ISMEXTRACT##CFN***"), QStringLiteral("TYPE CFN"), QStringLiteral("ADAN     TTY 0"),
                    QStringLiteral("***ISMEXTRACT##CEQU***"), QStringLiteral("CEQU")};
    all += lines;
    // None of these closing lines holds an end word or a loop, so a case whose own lines lack
    // OVLY, MTYP or MCFN still ends with just the loops it listed, at the end of the file.
    all << QStringLiteral("REQ  PRT") << QStringLiteral("***ISMEXTRACT##CINV***") << QStringLiteral("TYPE CINV")
        << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    return Prepared(all);
}

// The table goes in holding three stale OLD loops. A reader that appended to them, or overwrote
// just the first ones, would leave OLD entries in the result and fail the comparison. The false
// argument says that the section is not known to be missing.
std::vector<tLoop> Read(const QStringList &lines, bool mped) {
    std::vector<tLoop> loops(3, tLoop{QStringLiteral("OLD"), QStringLiteral("999"), QStringLiteral("P")});
    modFBPRls::GetCommonEquipment(SectionIndex::fromBytes(WithCequ(lines)), loops, false, mped);
    return loops;
}

// An empty loops list does not mean an empty table: the loop over the cases turns it into the
// expectation of one empty element. The mped flag chooses which words end the block.
struct Case {
    const char *name;
    Texts lines;
    bool mped;
    Texts loops;  // "TYPE NNN F"
};

TEST(CommonEquipment, linesGiveTheirLoops) {
    testsupport::ScriptedPrompter prompter;  // nothing is asked
    const Case cases[] = {
        {"bare numbers", {"  TERM     000 004 008", "OVLY     CACHE 32"}, false, {"TERM 000  ", "TERM 004  ", "TERM 008  "}},
        {"marks with and without a blank",
         {"  TERM     000 P 012 N013 C    014 V 096", "OVLY"},
         false,
         {"TERM 000  ", "TERM 012 P", "TERM 013 N", "TERM 014 C", "TERM 096 V"}},
        {"continuation lines after SUPL",
         {"  SUPL     016 020", "           024 028", "           P 100", "N104", "OVLY"},
         false,
         {"SUPL 016  ", "SUPL 020  ", "SUPL 024  ", "SUPL 028  ", "SUPL 100 P", "SUPL 104 N"}},
        {"a word that is no keyword ends the list",
         {"  SUPL     016", "  FOO      BAR", "           020", "OVLY"},
         false,
         {"SUPL 016  "}},
        {"a blank line ends the list", {"  SUPL     016", "", "           020", "OVLY"}, false, {"SUPL 016  "}},
        {"three- and four-character keywords",
         {"  TDS      048", "  XCT      040 042", "  PCM      010", "  PR30     011", "  CONF     046 * 060", "  REMD     036",
          "  MISP     038", "  DTI2     053", "  DDCS     055", "  JDMI     057", "  SUPC     064", "  SUPF     068",
          "  TERD     072", "  TERQ     073", "  REMQ     074", "  REMO     075", "OVLY"},
         false,
         {"TDS 048  ", "XCT 040  ", "XCT 042  ", "PCM 010  ", "PR30 011  ", "CONF 046  ", "CONF 060 *", "REMD 036  ",
          "MISP 038  ", "DTI2 053  ", "DDCS 055  ", "JDMI 057  ", "SUPC 064  ", "SUPF 068  ", "TERD 072  ", "TERQ 073  ",
          "REMQ 074  ", "REMO 075  "}},
        {"trunk lines without the heading are ignored", {"  TRK      050  24   ESF", "  LINK     051", "OVLY"}, false, {}},
        {"the digital-loop list: first number of each line",
         {"  DLOP     NUM  DCH  FRM", "  LINK     051  24   ESF", "  TRK      050  24   ESF", "  PRI      052  24   ESF",
          "  PRI2     054 056", "  TRK      058", "OVLY"},
         false,
         {"LINK 051  ", "TRK 050  ", "PRI 052  ", "PRI2 054  ", "PRI2 056  "}},
        {"the heading must be the line right before",
         {"  DLOP     NUM  DCH  FRM", "  XYZ", "  TRK      050", "OVLY"},
         false,
         {}},
        {"D2LI loops 4 and 6 are one pair", {"  D2LI     004", "           006", "OVLY"}, false, {"D2LI 004  "}},
        {"D2LI loops 4 and 8 are two", {"  D2LI     004", "           008", "OVLY"}, false, {"D2LI 004  ", "D2LI 008  "}},
        {"D2LI on two keyword lines", {"  D2LI     004", "  D2LI     006", "OVLY"}, false, {"D2LI 004  ", "D2LI 006  "}},
        {"D2LI reads one number per line", {"  D2LI     004 008", "OVLY"}, false, {"D2LI 004  "}},
        {"a trailing blank or single character adds nothing",
         {"  TERM     000 ", "  TERM     004 X", "OVLY"},
         false,
         {"TERM 000  ", "TERM 004  "}},
        {"a mark in front of anything but three digits adds nothing",
         {"  TERM     000 ABC", "  TERM     004 P 12", "  TERM     008 P XYZ 012", "OVLY"},
         false,
         {"TERM 000  ", "TERM 004  ", "TERM 008  ", "TERM 012  "}},
        {"without MPED, MTYP does not end the block and OVLY does",
         {"  TERM     000", "MTYP     48M", "  TERM     004", "OVLY     CACHE 32", "  TERM     008"},
         false,
         {"TERM 000  ", "TERM 004  "}},
        {"the line with the end word is still parsed", {"  TERM     000 004  OVLY", "  TERM     008"}, false, {"TERM 000  ", "TERM 004  "}},
        {"with MPED, OVLY does not end the block and MTYP does",
         {"  TERM     000", "OVLY     CACHE 32", "  TERM     004", "MTYP     48M", "  TERM     008"},
         true,
         {"TERM 000  ", "TERM 004  "}},
        {"with MPED, MCFN ends it", {"  TERM     000", "MCFN     256", "  TERM     004", "MTYP     48M"}, true, {"TERM 000  "}},
        {"the block runs across later markers to the end of the file", {"  TERM     000"}, false, {"TERM 000  "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a freshly built file and a freshly filled table, so no loop can leak from
        // one case into the next.
        const std::vector<tLoop> loops = Read(c.lines, c.mped);
        if (c.loops.isEmpty()) {
            // A block without a loop keeps one empty element, as a missing section does.
            EXPECT_EQ(LoopTexts(loops), QStringList{QStringLiteral("  ")});
        } else {
            // The whole list is compared, so the order of the loops and any surplus entry count
            // too, not just the presence of the expected ones.
            EXPECT_EQ(LoopTexts(loops), c.loops);
        }
    }
}

TEST(CommonEquipment, missingSectionLeavesOneEmptyElementWithoutReading) {
    // Four filled entries go in, so the size of 1 checked below proves that the table was cut down
    // and its first element cleared, not merely left alone.
    std::vector<tLoop> loops(4, tLoop{QStringLiteral("TERM"), QStringLiteral("000"), QStringLiteral(" ")});
    // The flag is enough: not even the marker is looked for.
    modFBPRls::GetCommonEquipment(SectionIndex::fromBytes(Prepared({QStringLiteral("TYPE CFN")})), loops, true, false);
    // This has to be an ASSERT: the next line reads element 0, which must not happen on an empty
    // table.
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(censustest::LoopText(loops[0]), QStringLiteral("  "));
}

// A real file on disk is used here instead of bytes in memory, because the test counts open
// descriptors and a reader over bytes would have none to leave open.
TEST(CommonEquipment, missingMarkerFailsAndClosesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    // In the first case a CEQU line and a TERM line are present but the marker is not, so the
    // plain heading must not be taken for the section. In the second the marker is there with no
    // line of the section after it; both give the same number and text.
    const struct {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"no marker", {QStringLiteral("TYPE CFN"), QStringLiteral("CEQU"), QStringLiteral("  TERM     000")}},
        {"the marker on the last line", {QStringLiteral("TYPE CFN"), QStringLiteral("***ISMEXTRACT##CEQU***")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, Prepared(c.lines));
        const SectionIndex index(path);
        // The count is taken after the index is built, so anything the index itself keeps open is
        // part of the baseline and only the failing call is measured.
        const int before = testsupport::OpenDescriptors();
        std::vector<tLoop> loops;
        QString text;
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetCommonEquipment(index, loops, false, false); }, &text), kError221);
        EXPECT_EQ(text, QStringLiteral("***ISMEXTRACT##CEQU*** not found - unable to read Common Equipment data"));
        EXPECT_EQ(testsupport::OpenDescriptors(), before);
        // The table starts empty and still ends with one element, so the reset to a single empty
        // entry takes place before the failure is thrown.
        EXPECT_EQ(loops.size(), 1u);
    }
}

}  // namespace

namespace {

// The block reader with other rules, as the terminal's raw capture needs them: the block starts
// where the caller's file stands, ends after a line holding MTYP or OVLY, and only lines that are
// not blank count as the line before the next one.
TEST(CommonEquipmentBlock, startEndAndPreviousLineAreTheCallersRules) {
    // The first function decides after which line the block stops, the second whether a line is
    // remembered as the previous one. Here MTYP and OVLY both end the block, unlike in the section
    // reader, where the MPED flag picks between them.
    const census::CequBlockRules raw{
        [](const QString &line) { return line.contains(u"MTYP") || line.contains(u"OVLY"); },
        [](const QString &line) { return !line.trimmed().isEmpty(); }};
    // The end rule is copied from raw, so the two cases differ in the previous-line rule alone and
    // a different result can come from nothing else.
    const census::CequBlockRules everyLine{raw.endsAfter, [](const QString &) { return true; }};
    // There is no CEQU marker, since reading starts at the first line. TERM 004 stands after the
    // MTYP line and must not appear in either result.
    const QByteArray bytes = Prepared({QStringLiteral("  TERM     000"), QStringLiteral("  DLOP     NUM  DCH  FRM"),
                                       QStringLiteral("   "), QStringLiteral("  TRK      050  24   ESF"),
                                       QStringLiteral("MTYP     48M"), QStringLiteral("  TERM     004")});
    const struct {
        const char *name;
        census::CequBlockRules rules;
        QStringList loops;
    } cases[] = {
        {"a blank line between the heading and TRK is passed over", raw,
         {QStringLiteral("TERM 000  "), QStringLiteral("TRK 050  ")}},
        {"with every line kept, the blank line hides the heading", everyLine, {QStringLiteral("TERM 000  ")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reading moves the reader forward, so each case needs a new one placed at the start of
        // the bytes.
        vb::TextReader file = vb::TextReader::fromBytes(bytes);
        // The table is not emptied first: its element 0 is where the first record goes.
        std::vector<tLoop> loops(1);
        // With the raw rule the line of three blanks is not remembered, DLOP is still the previous
        // line when TRK arrives, and 050 is taken. With everyLine the blank line replaces DLOP and
        // TRK is ignored.
        census::ReadCequBlock(file, c.rules, loops, platform::comperr::kCommonEquipment);
        EXPECT_EQ(LoopTexts(loops), c.loops);
    }
}

}  // namespace
