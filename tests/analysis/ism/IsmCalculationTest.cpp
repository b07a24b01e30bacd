// The calculated ISM figures: the totals through the formulas, the forced values and their
// warnings, the positions written, the failure box, and the figures of the generated samples.
#include "analysis/IsmCalculation.h"

#include "analysis/IsmLimits.h"
#include "analysis/SetCounts.h"
#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Prompter.h"
#include "platform/script/Host.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using platform::Answer;
using testsupport::ScriptedPrompter;

// StateWithIsms puts this title into the state, and the boxes shown by CalculateIsms are expected
// to carry it unchanged.
const QString kTitle = QStringLiteral("Trelvane 6.1");

// A state with 27 ISM objects whose calculated values are all -99.
LoadState StateWithIsms() {
    // The value -99 marks a position as not written. Zero would not do, because it is a valid
    // figure and also the one that negative results are forced to.
    LoadState state;
    state.env.gsAppTitle = kTitle;
    state.sets.gaISMs.clear();
    for (int i = 0; i < 27; ++i) {
        auto ism = std::make_shared<clsISM>();
        ism->lgCalculated = -99;
        state.sets.gaISMs.push_back(ism);
    }
    state.identity.gsReleaseIssue = QStringLiteral("25.40");
    state.identity.gsSysType = QStringLiteral("Vanta 89C");
    state.region.gsRegion = QStringLiteral("EUROPE");
    state.region.gsSiteLocation = QStringLiteral("France");
    return state;
}

int32_t At(const LoadState &s, int position) { return s.sets.gaISMs.at(static_cast<size_t>(position))->lgCalculated; }

// The totals are set by hand, so this covers only the step from totals to figures. 100 + 3 + 7
// gives the digital 110, 10 - 12 - 2 the analogue -4, and 4 + 1 the wireless 5.
TEST(CalculateIsms, writesEachFigureAtItsPositionsAndTheVtgTrunkPorts) {
    LoadState s = StateWithIsms();
    s.sets.giDigitalVoiceSets = 100;
    s.sets.giUnconfigUnits2000 = 3;
    s.sets.giAnalogueSets = 10;
    s.sets.giClassSets = 12;
    s.sets.giAnalogPhantomPorts = 2;
    s.sets.giAcdDigitalSets = 7;
    s.sets.giAnalogueWirelessSets = 4;
    s.sets.giUnconfigWireless = 1;
    s.sets.giWirelessVisitors = 6;
    s.sets.giIpSets = 9;
    s.census.giVtgTrunkPorts = 30;
    ScriptedPrompter prompter;  // no box
    script::Host host;
    modRePackaging::CalculateIsms(s, host);
    EXPECT_EQ(s.sets.gsIsmDigital, QStringLiteral("110"));
    // Unlike the digital and ACD agent figures, a negative analogue figure is neither forced to 0
    // nor reported.
    EXPECT_EQ(s.sets.gsIsmAnalog, QStringLiteral("-4"));  // negative, kept without a box
    // These texts have a leading blank where a minus sign would stand. The digital text above has
    // none, so the two forms must not be mixed up when comparing.
    EXPECT_EQ(s.sets.gsIsmAcdAgent, QStringLiteral(" 7"));
    EXPECT_EQ(s.sets.gsIsmWireless, QStringLiteral(" 5"));
    EXPECT_EQ(s.sets.gsIsmClass, QStringLiteral(" 12"));
    EXPECT_EQ(s.sets.gsIsmVisitor, QStringLiteral(" 6"));
    EXPECT_EQ(s.sets.gsIsmInternet, QStringLiteral(" 9"));
    // Most figures go to two positions, for example digital to 2 and 25. Position 7 takes the
    // trunk ports directly from the census.
    const std::map<int, int32_t> expected = {{2, 110}, {25, 110}, {1, -4}, {24, -4}, {0, 7},  {3, 5},  {4, 5},
                                             {11, 12}, {26, 12},  {17, 6}, {18, 6},  {8, 9}, {7, 30}};
    // Going through all 27 positions also catches a figure written to a wrong place, since the
    // others must still hold -99.
    for (int p = 0; p < 27; ++p) {
        const auto e = expected.find(p);
        EXPECT_EQ(At(s, p), e == expected.end() ? -99 : e->second) << "position " << p;
    }
}

// Mail and pilot agents are both subtracted from the digital and from the ACD agent figure. The
// pilot agents also choose the wording: with none the short text appears, otherwise the long one
// about the ports.
TEST(CalculateIsms, negativeDigitalAndAcdFiguresAreForcedTo0AfterAWarning) {
    const QString shortDigital = QStringLiteral(
        "ERROR: Digital ISM value is negative. \rPlease contact your Local Trelvane support\rDigital ISM value is forced to 0");
    const QString longDigital = QStringLiteral(
        "ERROR:   Calculated Digital ISM value is negative\r\rThe digital ISM value calculated is negative due to the "
        "Talvox port value entered.\rPlease ensure that the number of Talvox ports entered is correct.\rIf the Talvox "
        "port value is not changed,  then the Digital ISM value will be set to 0.");
    const QString shortAcd = QStringLiteral(
        "ERROR: ACD Agent ISM value is negative. \rPlease contact your Local Trelvane support\rACD Agent ISM value is "
        "forced to 0");
    const QString longAcd = QStringLiteral(
        "ERROR:   Calculated ACD Agent ISM value is negative\r\rThe ACD Agent ISM value calculated is negative due to "
        "the Talvox port value entered.\rPlease ensure that the number of Talvox ports entered is correct.\rIf the "
        "Talvox port value is not changed,  then the ACD Agent ISM value will be set to 0.");
    struct Case {
        const char *name;
        // In the second case digital is 2 - 3 = -1 while ACD is 3 - 3 = 0, so there is one box. In
        // the fourth they are 0 - 2 = -2 and 1 - 2 = -1, so there are two, digital first.
        int32_t digitalSets, mailAgents, pilotAgents, acdAnalogue;
        std::vector<QString> boxes;
    };
    const Case cases[] = {
        {"digital -1 without ports", 0, 1, 0, 1, {shortDigital}},
        {"digital -1 with three ports", 2, 0, 3, 3, {longDigital}},
        {"both negative without ports", 0, 1, 0, 0, {shortDigital, shortAcd}},
        {"both negative with ports", 0, 0, 2, 1, {longDigital, longAcd}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState s = StateWithIsms();
        s.sets.giDigitalVoiceSets = c.digitalSets;
        s.sets.giMailAgents = c.mailAgents;
        s.sets.giPilotAgents = c.pilotAgents;
        s.sets.giAcdAnalogueSets = c.acdAnalogue;
        ScriptedPrompter prompter;
        for (size_t i = 0; i < c.boxes.size(); ++i)
            prompter.answer(Answer::OK);
        script::Host host;
        modRePackaging::CalculateIsms(s, host);
        const auto boxes = prompter.messages();
        // Fatal on purpose, because the loop below indexes c.boxes by the boxes actually shown.
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.boxes[i]);
            EXPECT_EQ(boxes[i].icon, platform::Icon::Exclamation);
            EXPECT_EQ(boxes[i].buttons, platform::Buttons::OK);
            EXPECT_EQ(boxes[i].title, kTitle);
        }
        // A forced figure is stored as "0" without a leading blank.
        EXPECT_EQ(s.sets.gsIsmDigital, QStringLiteral("0"));
        // Both digital positions hold the forced value, so the forcing has to come before the
        // figures are written.
        EXPECT_EQ(At(s, 2), 0);
        EXPECT_EQ(At(s, 25), 0);
        // In the one-box cases the ACD figure is a computed 0, not a forced one, and its text is
        // left unchecked.
        if (c.boxes.size() == 2) {
            EXPECT_EQ(s.sets.gsIsmAcdAgent, QStringLiteral("0"));
            EXPECT_EQ(At(s, 0), 0);
        }
    }
}

TEST(CalculateIsms, aFailureShowsItsBoxAndKeepsWhatWasWritten) {
    // Only ten ISM objects: positions 2 then 25 are written, so 2 holds its figure and the rest
    // stays as it was.
    LoadState s = StateWithIsms();
    // Leaves positions 0 to 9, so the digital figure finds position 2 but fails at 25.
    s.sets.gaISMs.resize(10);
    s.sets.giDigitalVoiceSets = 40;
    s.sets.gsIsmClass = QStringLiteral("old");
    ScriptedPrompter prompter;
    prompter.answer(Answer::OK);
    script::Host host;
    modRePackaging::CalculateIsms(s, host);
    // The error does not leave CalculateIsms. It ends in one box, whose text is a fixed line
    // followed by the error's description.
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("An error occured during the ISM calculation\rSubscript out of range"));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter.messages()[0].title, kTitle);
    EXPECT_EQ(At(s, 2), 40);
    // Position 1 exists, but the analogue figure comes after the failed write and is not reached.
    // What was written earlier is not rolled back.
    EXPECT_EQ(At(s, 1), -99);
    // The replaced "old" shows that the texts of the figures are set before the first position is
    // written.
    EXPECT_EQ(s.sets.gsIsmClass, QStringLiteral(" 0"));  // the figures were all computed

    // A total beyond an Integer fails before any figure.
    LoadState big = StateWithIsms();
    // An Integer ends at 32767, so 40000 does not fit even though the field itself holds it.
    big.sets.giDigitalVoiceSets = 40000;
    ScriptedPrompter overflow;
    overflow.answer(Answer::OK, QStringLiteral("Overflow"));
    modRePackaging::CalculateIsms(big, host);
    EXPECT_EQ(At(big, 2), -99);
    // Here the failure comes earlier than with the short list: neither a text nor a position has
    // been set.
    EXPECT_TRUE(big.sets.gsIsmDigital.isEmpty());
}

TEST(CalculateIsms, resetsTheScriptHost) {
    LoadState s = StateWithIsms();
    script::Host host;
    // The function would run if it were still loaded, so the exception expected below proves that
    // the call dropped it. Code a caller needs in the host must be added after CalculateIsms.
    host.addCode(QStringLiteral("Function Old()\r\nOld = 1\r\nEnd Function\r\n"));
    ScriptedPrompter prompter;
    modRePackaging::CalculateIsms(s, host);
    EXPECT_THROW(host.run(QStringLiteral("Old")), std::exception);
}

// The generated samples: the counts their capture holds give the figures below (site France,
// region EUROPE). Small: digital 28 voice less 4 ACD, plus 4 ACD, less 4 mail agents; analogue 30
// less 2 agent and 4 wireless sets, plus 2 ACD analogue; ACD agents 2 + 4 - 4. Large: digital
// 470 - 10 + 10 - 16 - 2; analogue 400 - 8 - 12 + 8; ACD agents 8 + 10 - 16 - 2; 10 IP sets.
TEST(CalculateIsms, theGeneratedSamplesGiveTheFiguresOfTheirSetCounts) {
    struct Case {
        const char *name;
        loggen::SystemDescription system;
        // Lists the positions with a figure of interest; any position left out is expected to be
        // 0.
        std::map<int, int32_t> figures;
    };
    const Case cases[] = {
        {"small system", loggen::SmallSystem(), {{0, 2}, {1, 26}, {24, 26}, {2, 24}, {25, 24}, {3, 4}, {4, 4}}},
        {"large system", loggen::LargeSystem(),
         {{0, 0}, {1, 388}, {24, 388}, {2, 452}, {25, 452}, {3, 12}, {4, 12}, {8, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is built and indexed in memory, so the samples need no files on disk.
        const analysis::SectionIndex index =
            analysis::SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(c.system)));
        LoadState s = StateWithIsms();
        // Type, release and location come from the description and replace the defaults of
        // StateWithIsms. The region stays EUROPE.
        s.identity.gsSysType = c.system.typeName;
        s.identity.gsReleaseIssue = c.system.release + u'.' + c.system.issue;
        s.region.gsSiteLocation = c.system.siteLocation;
        LoadContext context;
        modFBPRls::GetISMLimits(index, s, context);
        // The order matters from here on: the two count steps work on the same gaSetCounts,
        // ComputeSetTotals turns the counts into totals, and CalculateIsms reads those totals.
        modFBPRls::GetCNTFormat(index, s.identity.giCustomers, s.sets.gaSetCounts);
        modFBPRls::GetSetCounts(index, s.identity.giCustomers, s.sets.gaSetCounts, s.control.gbCnaaFound);
        modFBPRls::ComputeSetTotals(s, true, context);
        ScriptedPrompter prompter;
        script::Host host;
        modRePackaging::CalculateIsms(s, host);
        // The large system's ACD agent figure is exactly 0, which is not negative and so must not
        // bring up a warning.
        EXPECT_TRUE(prompter.messages().empty());
        for (int p = 0; p < 27; ++p) {
            const auto e = c.figures.find(p);
            // The default is 0 here and not -99. CalculateIsms leaves positions without a figure
            // alone, so the steps before it must have replaced the -99.
            EXPECT_EQ(At(s, p), e == c.figures.end() ? 0 : e->second) << "position " << p;
        }
    }
}

}  // namespace
