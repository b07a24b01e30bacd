// The ISM section of the Summary Report: the two groups in summary order, the procedures run and
// the lines repeated, and the failures of the output rules.
#include "SummaryTestBase.h"

#include "platform/script/ScriptError.h"

#include <gtest/gtest.h>

namespace {

using reporttest::OutputRow;
using reporttest::OutputRows;

// Reads the two ISM groups back from the written report, either as whole lines or as the names
// that begin them, so that the tests can check order, presence and values separately.
class SummaryIsmSectionTest : public reporttest::SummaryTest {
protected:
    // The ISM lines of a group: from its caption to the empty line that ends it.
    QStringList groupLines(const QString &group) const {
        const QStringList all = lines();
        qsizetype i = all.indexOf(group + QStringLiteral(" ISMs:\\par"));
        EXPECT_GE(i, 0) << group.toStdString();
        QStringList out;
        // The three lines skipped are the caption, the format line and the tab stops. A missing
        // caption gives -1 + 3 = 2, which the i >= 3 test turns into an empty list instead of a
        // read from the top of the report.
        for (i += 3; i >= 3 && i < all.size() && all[i] != u"\\par"; ++i)
            out << all[i];
        return out;
    }
    // The names the lines show, in order.
    QStringList groupNames(const QString &group) const {
        QStringList names;
        // The name is the text before the first tab: "TMDI\tab :\tab 1" gives TMDI.
        for (const QString &l : groupLines(group))
            names << l.section(QStringLiteral("\\tab "), 0, 0);
        return names;
    }
};

TEST_F(SummaryIsmSectionTest, eachGroupListsItsIsmsInSummaryOrder) {
    ASSERT_TRUE(writeSummary());
    const QStringList all = lines();
    const qsizetype caption = all.indexOf(QStringLiteral("Service ISMs:\\par"));
    ASSERT_GT(caption, 0);
    // Starts one line before the caption to take in its bold format line; the three lines from the
    // caption on are those groupLines() skips.
    EXPECT_EQ(all.mid(caption - 1, 4), reporttest::L({"\\pard\\ql\\plain\\f1\\b1\\fs20", "Service ISMs:\\par",
                                                      "\\pard\\ql\\plain\\f0\\fs20", "\\tx3980\\tx4120\\tx5000"}));
    EXPECT_EQ(groupNames(QStringLiteral("Service")),
              reporttest::L({"DIGITAL TELEPHONES", "DIGITAL TELEPHONES TOTAL", "ANALOGUE TELEPHONES", "ANALOGUE TELEPHONES TOTAL",
                             "WIRELESS TELEPHONES", "WIRELESS VISITORS", "DECT USERS", "DECT VISITOR USERS", "ACD AGENTS",
                             "CLASS TELEPHONES", "CLASS TELEPHONES TOTAL", "INTERNET TELEPHONES", "IP USERS", "BASIC IP USERS"}));
    EXPECT_EQ(groupNames(QStringLiteral("System")),
              reporttest::L({"TMDI", "RAN CON", "MUS CON", "VTG ISDN TRUNKS", "BRAND", "LTID", "SURVIVABILITY", "PCA",
                             "IP PEER H.323 TRUNKS", "H.323 ACCESS PORTS", "AST", "SIP ACCESS PORTS"}));
    // The value is followed by a real tab character before the paragraph end, so the expected text
    // holds one too.
    EXPECT_EQ(groupLines(QStringLiteral("System")).first(), QStringLiteral("TMDI\\tab :\\tab 1\t\\par"));
    EXPECT_FALSE(all.join(u'\n').contains(u"TNS")) << "position 0 is never listed";
    // The System group ends the block, the wired-for or software features heading follows.
    const qsizetype system = all.indexOf(QStringLiteral("System ISMs:\\par"));
    // Three heading lines and the twelve System ISMs listed above come before the empty line.
    EXPECT_EQ(all.at(system + 3 + 12), QStringLiteral("\\par"));
    EXPECT_EQ(all.at(system + 3 + 13), QStringLiteral("\\pard\\ql\\plain\\f1\\b1\\ul\\fs20"));
}

TEST_F(SummaryIsmSectionTest, aHiddenRuleWritesNoLine) {
    // The usual row for RAN CON is left out and replaced by a hidden one, so the ISM still has a
    // rule but shows nothing. That differs from an ISM without any rule, which stops the summary.
    useRules(OutputRows({}, QStringLiteral("RAN CON")) << OutputRow(QStringLiteral("RAN CON"), QStringLiteral("\"9\""), false));
    ASSERT_TRUE(writeSummary());
    EXPECT_FALSE(groupNames(QStringLiteral("System")).contains(u"RAN CON"));
    // One fewer than the twelve of the full System group.
    EXPECT_EQ(groupNames(QStringLiteral("System")).size(), 11);
}

// A rule that reads an allocation keeps its ISM recalculated; the lines of the others stay as
// their last run left them.
TEST_F(SummaryIsmSectionTest, aSecondWritingRerunsOnlyTheIsmsStillFlagged) {
    // The rule for ACD AGENTS reads the allocation on the screen, so its line must follow the
    // value typed there: 5 at the first writing, 7 at the second.
    useRules(OutputRows({{QStringLiteral("ACD AGENTS"), QStringLiteral("fromPrjData.sISMalloc_ACDAGENT")}}));
    screen_.values.txtAcdAgentAllocated = QStringLiteral("5");
    ASSERT_TRUE(writeSummary());
    EXPECT_TRUE(groupLines(QStringLiteral("Service")).contains(u"ACD AGENTS\\tab :\\tab 5\t\\par"));
    // After the first writing the flag is left on ACD AGENTS, whose rule reads an allocation, and
    // on TNS, which the report does not list.
    for (int i = 0; i < modFBPRls::kIsmCount; ++i)
        EXPECT_EQ(ism(i).bAlwaysCalculate, i == modFBPRls::kIsmAcdAgents || i == modFBPRls::kIsmTns)
            << ism(i).sName.toStdString();

    // A planted line that no rule would write. If it is still there after the second writing, the
    // ISM was not run again and its stored line was repeated.
    ism(modFBPRls::kIsmDigitalTelephones).sLineOutput1 = QStringLiteral("kept\\par");
    screen_.values.txtAcdAgentAllocated = QStringLiteral("7");
    ASSERT_TRUE(writeSummary());
    const QStringList service = groupLines(QStringLiteral("Service"));
    EXPECT_EQ(service.first(), QStringLiteral("kept\\par"));
    EXPECT_TRUE(service.contains(u"ACD AGENTS\\tab :\\tab 7\t\\par"));
    // The group keeps its full size, so the ISMs that were not rerun are still listed.
    EXPECT_EQ(service.size(), 14);
    // Prints the whole group when something above failed, since the single checks do not show the
    // other lines.
    if (::testing::Test::HasFailure())
        for (const QString &l : service)
            ADD_FAILURE() << l.toStdString();
}

TEST_F(SummaryIsmSectionTest, aProcedureIsNamedByTheIsmWithoutBlanksAndFullStops) {
    // An index of -1 means that the ISM is looked up by its name in the loop below.
    const struct {
        int index;
        const char *procedure;
    } cases[] = {{modFBPRls::kIsmTmdi, "TMDI"}, {-1, "IP PEER H.323 TRUNKS"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.procedure);
        int index = c.index;
        for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
            if (ism(i).sName == u"IP PEER H.323 TRUNKS" && index < 0)
                index = i;
        }
        // With one ISM flagged and all stored lines emptied, the name shown can only come from
        // that ISM's own procedure; an ISM with an empty line writes nothing.
        for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
            ism(i).bAlwaysCalculate = i == index;
            ism(i).sLineOutput1.clear();
        }
        ASSERT_TRUE(writeSummary()) << "a procedure of another name is not found";
        const QStringList shown = groupNames(QStringLiteral("Service")) + groupNames(QStringLiteral("System"));
        EXPECT_EQ(shown, QStringList{ism(index).sName.trimmed()});
    }
    // The stored name ends in a blank. The writing must leave it there, although the report shows
    // the name without it.
    EXPECT_EQ(ism(modFBPRls::kIsmTmdi).sName, QStringLiteral("TMDI "));
}

TEST_F(SummaryIsmSectionTest, anIsmWithoutOutputRulesStopsTheSummary) {
    // AST has no output rule at all here, which is a failure of the rules and not a hidden line.
    useRules(OutputRows({}, QStringLiteral("AST")));
    const QString earlier = QStringLiteral("{\\rtf1 earlier}\r\n");
    testsupport::WriteBytes(path_, earlier.toLatin1());
    // The scripted answer is matched by the message's first sentence; the full text is compared
    // further down.
    prompter_.answer(platform::Answer::OK, QStringLiteral("Trelvane is unable to generate a Summary Report for this System."));
    EXPECT_FALSE(writeSummary());
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages().front().text,
              QStringLiteral("Trelvane is unable to generate a Summary Report for this System.\rPlease, contact your "
                             "Trelvane support desk for assistance"));
    for (modReport::OutputControl control : modReport::kSummaryControls)
        EXPECT_EQ(screen_.enabled(control), std::optional<bool>(false));
    // The earlier report must survive a failed writing byte for byte.
    EXPECT_EQ(testsupport::ReadBytes(path_), earlier.toLatin1());
    // The hourglass is taken off again on the failure path as well.
    EXPECT_EQ(screen_.hourglass, (std::vector<bool>{true, false}));
}

}  // namespace
