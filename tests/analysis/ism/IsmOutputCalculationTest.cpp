// The reported values worked out by the ISM output procedures outside the report runs: the order
// of the runs, the ISMs left alone, the shared members the procedures read, and the failures.
#include "analysis/IsmOutputCalculation.h"

#include "analysis/IsmLimits.h"
#include "platform/ComponentErrors.h"
#include "platform/Paths.h"
#include "platform/script/Host.h"
#include "rules/IsmOutputRules.h"
#include "rules/RulesTestSupport.h"
#include "rules/ismoutput/IsmOutputTestSupport.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using ismoutputtest::IsmObjects;
using testsupport::FailureOf;

// One order-file rule row: condition and reference.
QString Row(const QString &ism, const QString &condition, const QString &ref) {
    // Single quotes are doubled so that any text stays one SQL literal: it's becomes 'it''s'. The
    // double quotes of script strings pass through unchanged.
    auto quoted = [](QString s) { return QStringLiteral("'") + s.replace(u'\'', QStringLiteral("''")) + u'\''; };
    // The order of the fields must match kOutputColumns. The three-argument form of arg() fills
    // all places in one pass, so a percent sign and digit inside a condition or reference is not
    // replaced again. Two tests below also search for the opening "('NAME', 10, " of this text, so
    // its spacing matters.
    return QStringLiteral("(%1, 10, %2, %3, %3, NULL, %1, %1, NULL, 1, NULL, %3)")
        .arg(quoted(ism), quoted(condition), quoted(ref));
}

// The upgrade screen's values in the order of the record's members.
analysis::UpgradeAllocations Alloc(const std::array<const char *, 7> &v) {
    // The record is filled by position, so the order of the array is the only link between a value
    // and its member.
    auto t = [](const char *c) { return QString::fromLatin1(c); };
    return {t(v[0]), t(v[1]), t(v[2]), t(v[3]), t(v[4]), t(v[5]), t(v[6])};
}

// An empty list gives empty text, since a column list followed by no rows would not be valid SQL.
QString Rows(const QStringList &rows) {
    return rows.isEmpty() ? QString() : ismoutputtest::kOutputColumns + rows.join(QStringLiteral(",\n")) + u';';
}

// Each test gets its own directory, state and script host. The rules come from a small database
// that useRules() writes, and the results are read back from the shared ISM objects in
// state_.sets.gaISMs.
class IsmOutputCalculation : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // directory for its databases.
        ASSERT_TRUE(dir_.isValid());
        state_.sets.gaISMs = IsmObjects();
        state_.sets.gaSetCounts.assign(14, tSetCount{});
        // Row 6, column 9 is the voice-mail total. CalculateIsmOutputs needs a number here whether
        // or not a rule uses it, so the fixture supplies one for all tests.
        state_.sets.gaSetCounts[6].Counts[9] = QStringLiteral("4");
        state_.identity.gsReleaseIssue = QStringLiteral("25.40");
        state_.identity.gsSysType = QStringLiteral("Vanta 89C");
        state_.region.gsRegion = QStringLiteral("NA");
        state_.region.gsSiteLocation = QStringLiteral("US");
        state_.control.gsOperationDescription = QStringLiteral("Upgrade to Release 27.00");
    }
    void useRules(const QStringList &rows) {
        // The counter gives every call a new file name (rules1.mdb, rules2.mdb and so on), so a
        // test can change its rules halfway without writing over the database used before.
        static int n = 0;
        state_.env.gsScriptsDbPath =
            rulestest::RulesDatabase(dir_, Rows(rows), QStringLiteral("rules%1.mdb").arg(++n));
    }
    clsISM &ism(int index) { return *state_.sets.gaISMs.at(static_cast<size_t>(index)); }
    // Turns a summary position back into an index of the ISM table. Without a match it returns -1,
    // which ism() turns into an exception through the bounds check of at().
    int indexOfSummary(int position) const {
        for (int i = 0; i < modFBPRls::kIsmCount; ++i)
            if (modFBPRls::IsmTable()[static_cast<size_t>(i)].indexInSummary == position)
                return i;
        return -1;
    }
    // Rows making every ISM report one more than the ISM before it in summary order, so the
    // values show the order of the runs.
    QStringList chainRows() const {
        // The ISM at position p reports the value at p - 1 plus one. Position 0 has no predecessor
        // and gets no row. The + 1 after the index is needed because colSystemISMs counts from 1
        // while gaISMs counts from 0. Run in any other order, an ISM would add to a value not yet
        // set and the numbers would no longer follow the positions.
        QStringList rows;
        for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
            const int p = modFBPRls::IsmTable()[static_cast<size_t>(i)].indexInSummary;
            if (p == 0)
                continue;
            rows << Row(modFBPRls::IsmTable()[static_cast<size_t>(i)].name.toString(), QStringLiteral("True"),
                        QStringLiteral("fromPrjData.getSum(fromPrjData.colSystemISMs(%1).sReported, 1)")
                            .arg(indexOfSummary(p - 1) + 1));
        }
        return rows;
    }

    QTemporaryDir dir_;
    LoadState state_;
    analysis::UpgradeAllocations allocations_;
    script::Host host_;
};

// Position 1 reads the emptied TNS and gives 1, position 2 gives 2, and so on to 23. AST at 24 is
// left out, so 25 starts again from 0 and gives 1, and 26 gives 2.
TEST_F(IsmOutputCalculation, runsTheAlwaysCalculatedIsmsInSummaryOrder) {
    useRules(chainRows());
    const int tns = indexOfSummary(0);
    // Proves that the values are emptied before the first procedure runs: if the 500 were still
    // there, position 1 would report 501.
    ism(tns).sReported = QStringLiteral("500");
    // An ISM with the flag off is neither emptied nor run, which is why its text must still be
    // there at the end.
    ism(modFBPRls::kIsmAst).bAlwaysCalculate = false;  // summary position 24
    ism(modFBPRls::kIsmAst).sReported = QStringLiteral("kept");
    modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, allocations_, host_);
    EXPECT_EQ(ism(tns).sReported, QString());  // emptied, never run
    for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
        const int p = modFBPRls::IsmTable()[static_cast<size_t>(i)].indexInSummary;
        if (p == 0 || i == modFBPRls::kIsmAst)
            continue;
        // Position 25 follows the kept AST, whose value counts 0.
        EXPECT_EQ(ism(i).sReported, QString::number(p <= 23 ? p : p - 24)) << ism(i).sName.toStdString();
    }
    EXPECT_EQ(ism(modFBPRls::kIsmAst).sReported, QStringLiteral("kept"));
    // The host keeps the last procedure with its object.
    EXPECT_NO_THROW(host_.run(QStringLiteral("ScriptTLI_") +
                              rules::ismoutput::CompactName(ism(indexOfSummary(26)).sName)));
}

TEST_F(IsmOutputCalculation, theProceduresReadTheOrderFilesSharedMembers) {
    // One reference joins all the members with bars, so a single comparison covers each of them
    // and their order. Asc returns the code of the first character, which makes the line end (13)
    // and the tab (9) visible in the text.
    const QString all = QStringLiteral(
        "fromPrjData.sRegion & \"|\" & fromPrjData.Sys_Release & \"|\" & fromPrjData.Sys_Type & \"|\" & "
        "fromPrjData.s_operationDescription & \"|\" & fromPrjData.sSiteLocation & \"|\" & fromPrjData.sCurrentReport & \"|\" & "
        "fromPrjData.sTNalloc_Analog & \"|\" & fromPrjData.sTNalloc_Digital & \"|\" & fromPrjData.sTNalloc_CLASS & \"|\" & "
        "fromPrjData.sSLOTalloc_Analog & \"|\" & fromPrjData.sSLOTalloc_Digital & \"|\" & fromPrjData.sSLOTalloc_CLASS & \"|\" & "
        "fromPrjData.sISMalloc_ACDAGENT & \"|\" & fromPrjData.sISMalloc_AST & \"|\" & fromPrjData.i_VMailTotal & \"|\" & "
        "fromPrjData.sNotAvailableValue & \"|\" & Asc(fromPrjData.rtfEOL) & \"|\" & Asc(fromPrjData.rtfTabChar)");
    useRules({Row(QStringLiteral("DIGITAL TELEPHONES"), QStringLiteral("True"), all)});
    // Only DIGITAL TELEPHONES has a rule row. Any other ISM left switched on would stop the run
    // for want of one.
    for (auto &o : state_.sets.gaISMs)
        o->bAlwaysCalculate = false;
    ism(modFBPRls::kIsmDigitalTelephones).bAlwaysCalculate = true;
    struct Case {
        const char *name;
        analysis::UpgradeAllocations a;
        const char *vma;
        const char *expected;
    };
    // In the first case 12 and 3 add up to 15, 5 and 2 to 7, and " 7" loses its blank. In the
    // second, N/A with an empty split counts 0, the digital total alone keeps its N/A, and the
    // voice-mail total 2.5 arrives as the whole number 2. The release 25.40 reads 25.4 because it
    // is passed as a number.
    const Case cases[] = {
        {"totals and splits", Alloc({"12", "3", "40", "5", "2", " 7", "8.5"}), "4",
         "NA|25.4|Vanta 89C|Upgrade to Release 27.00|US|tli|15|40|7|15|40|7|7|8.5|4|0|13|9"},
        {"empty splits and N/A totals", Alloc({"N/A", "", "N/A", "N/A", "", "", "N/A"}), "2.5",
         "NA|25.4|Vanta 89C|Upgrade to Release 27.00|US|tli|0|N/A|0|0|N/A|0|0|0|2|0|13|9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.sets.gaSetCounts[6].Counts[9] = QString::fromLatin1(c.vma);
        modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, c.a, host_);
        EXPECT_EQ(ism(modFBPRls::kIsmDigitalTelephones).sReported, QString::fromLatin1(c.expected));
    }
}

TEST_F(IsmOutputCalculation, aFailureStopsTheRunAndKeepsWhatWasDone) {
    // ANALOGUE TELEPHONES (summary position 3) has no rule row.
    QStringList rows = chainRows();
    // The closing quote and comma belong to the searched text: without them the row of ANALOGUE
    // TELEPHONES TOTAL would be removed as well.
    rows.removeIf([](const QString &r) { return r.startsWith(QStringLiteral("('ANALOGUE TELEPHONES',")); });
    useRules(rows);
    QString text;
    EXPECT_EQ(FailureOf([&] { modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, allocations_, host_); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kGeneral));
    EXPECT_EQ(text, QStringLiteral("Error while retrieving ISM output format from the database"));
    // There is no way back to the earlier values: positions 1 and 2 keep their new results,
    // position 3 fails, and position 4 is never reached.
    EXPECT_EQ(ism(indexOfSummary(1)).sReported, QStringLiteral("1"));
    EXPECT_EQ(ism(indexOfSummary(2)).sReported, QStringLiteral("2"));
    EXPECT_EQ(ism(indexOfSummary(4)).sReported, QString());
}

// An ISM none of whose conditions holds shows "Error calculating ISM", keeps the empty value, and
// the run goes on with the ISMs after it.
TEST_F(IsmOutputCalculation, noRuleThatAppliesShowsItsBoxAndTheRunGoesOn) {
    QStringList rows = chainRows();
    // The text runs up to the condition, so the row changes from True to False for this ISM alone
    // and DIGITAL TELEPHONES TOTAL keeps its rule.
    const QString digital = QStringLiteral("('DIGITAL TELEPHONES', 10, 'True'");
    for (QString &row : rows)
        row.replace(digital, QStringLiteral("('DIGITAL TELEPHONES', 10, 'False'"));
    // The expected numbers below hold only if the ISM without a valid rule is the first one to
    // run.
    ASSERT_EQ(ism(indexOfSummary(1)).sName, QStringLiteral("DIGITAL TELEPHONES"));
    useRules(rows);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Error calculating ISM"));
    // The old value must not come back: the ISM is emptied before the run and nothing is written
    // after its box. Position 2 then counts from 0 and gives 1, so each later ISM is one lower
    // than its position, down to 25 at position 26.
    ism(indexOfSummary(1)).sReported = QStringLiteral("old");
    EXPECT_NO_THROW(modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, allocations_, host_));
    prompter.verifyAllUsed();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Error calculating ISM"));
    EXPECT_EQ(ism(indexOfSummary(1)).sReported, QString());
    EXPECT_EQ(ism(indexOfSummary(2)).sReported, QStringLiteral("1"));  // the empty value counts 0
    EXPECT_EQ(ism(indexOfSummary(26)).sReported, QStringLiteral("25"));

    // The ACD and AST step: AST's rules all False show the summary's box; ACD keeps its value.
    useRules({Row(QStringLiteral("ACD AGENTS"), QStringLiteral("True"), QStringLiteral("\"12\"")),
              Row(QStringLiteral("AST"), QStringLiteral("False"), QStringLiteral("\"7\""))});
    // Unlike the full run, this step does not empty the values first, so an AST without a valid
    // rule still shows the text it had before.
    ism(modFBPRls::kIsmAst).sReported = QStringLiteral("before");
    prompter.answer(platform::Answer::OK, QStringLiteral("Error printing ISM: Some ISMs may be missing in report"));
    EXPECT_NO_THROW(modReport::CalculateACDASTWiredFor(state_, allocations_, host_));
    prompter.verifyAllUsed();
    EXPECT_EQ(prompter.messages().back().text, QStringLiteral("Error printing ISM: Some ISMs may be missing in report"));
    EXPECT_EQ(ism(modFBPRls::kIsmAcdAgents).sReported, QStringLiteral("12"));
    EXPECT_EQ(ism(modFBPRls::kIsmAst).sReported, QStringLiteral("before"));
}

TEST_F(IsmOutputCalculation, aVoiceMailTotalThatIsNoNumberIsNamed) {
    // None of these rules reads i_VMailTotal, yet the run fails, so the total is converted for
    // every run and not just when a procedure asks for it.
    useRules(chainRows());
    state_.sets.gaSetCounts[6].Counts[9] = QStringLiteral("N/A");
    QString text;
    EXPECT_EQ(FailureOf([&] { modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, allocations_, host_); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kGeneral));
    EXPECT_EQ(text, QStringLiteral("The voice-mail total (set count VMA, column TOTAL) is not a number: \"N/A\""));
}

TEST_F(IsmOutputCalculation, acdAndAstTakeTheirPlainCalculationAtTheirFixedPositions) {
    // In this step the shared members differ from those of the full run: the report is "Summary"
    // and not "tli", the missing value is "N/A" and not "0", and line end and tab are the RTF
    // words \par and \tab. AST is item 16 of the collection, index 15 counted from 0.
    useRules({Row(QStringLiteral("ACD AGENTS"), QStringLiteral("True"),
                  QStringLiteral("fromPrjData.sCurrentReport & fromPrjData.sNotAvailableValue & fromPrjData.rtfEOL & "
                                 "fromPrjData.rtfTabChar & fromPrjData.i_VMailTotal")),
              Row(QStringLiteral("AST"), QStringLiteral("True"), QStringLiteral("fromPrjData.colSystemISMs(16).sTotal"))});
    ism(modFBPRls::kIsmAst).sTotal = QStringLiteral("5000");
    // ACD AGENTS is calculated although its flag is off, and the flag itself must stay as it was.
    ism(modFBPRls::kIsmAcdAgents).bAlwaysCalculate = false;
    // DIGITAL TELEPHONES has no rule here; its text shows that the step touches no ISM besides the
    // two it is meant for.
    ism(modFBPRls::kIsmDigitalTelephones).sReported = QStringLiteral("other");
    modReport::CalculateACDASTWiredFor(state_, allocations_, host_);
    EXPECT_EQ(ism(modFBPRls::kIsmAcdAgents).sReported, QStringLiteral("SummaryN/A\\par\\tab 4"));
    EXPECT_EQ(ism(modFBPRls::kIsmAst).sReported, QStringLiteral("5000"));
    EXPECT_EQ(ism(modFBPRls::kIsmDigitalTelephones).sReported, QStringLiteral("other"));
    EXPECT_FALSE(ism(modFBPRls::kIsmAcdAgents).bAlwaysCalculate);

    // No rules for AST: the ACD value is set, then the run fails.
    useRules({Row(QStringLiteral("ACD AGENTS"), QStringLiteral("True"), QStringLiteral("\"12\""))});
    QString text;
    EXPECT_EQ(FailureOf([&] { modReport::CalculateACDASTWiredFor(state_, allocations_, host_); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kGeneral));
    EXPECT_EQ(text, QStringLiteral("Error while retrieving ISM output format from the database"));
    EXPECT_EQ(ism(modFBPRls::kIsmAcdAgents).sReported, QStringLiteral("12"));
}

TEST_F(IsmOutputCalculation, theDeliveredRulesGiveEveryIsmItsValue) {
    state_.env.gsScriptsDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TLScripts61.mdb"));
    // The three inputs agree with each other: used plus left makes the total, for example 100 + 3
    // = 103 at index 3. Each ISM also has a total of its own.
    for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
        ism(i).sTotal = QString::number(100 + i);
        ism(i).sLeft = QString::number(i);
        ism(i).sUsed = QStringLiteral("100");
    }
    testsupport::ScriptedPrompter prompter;  // the delivered procedures ask nothing
    modTools::CalculateIsmOutputs(state_.sets.gaISMs, state_, allocations_, host_);
    for (int i = 0; i < modFBPRls::kIsmCount; ++i) {
        // Position 0 is emptied and never run, so its value is expected to be blank and is left
        // out of the check.
        if (modFBPRls::IsmTable()[static_cast<size_t>(i)].indexInSummary != 0) {
            EXPECT_FALSE(ism(i).sReported.isEmpty()) << ism(i).sName.toStdString();
        }
    }
    modReport::CalculateACDASTWiredFor(state_, allocations_, host_);
    EXPECT_FALSE(ism(modFBPRls::kIsmAcdAgents).sReported.isEmpty());
    EXPECT_FALSE(ism(modFBPRls::kIsmAst).sReported.isEmpty());
}

}  // namespace
