// The two census sequences: their steps in the load's order, and both run end to end on the
// generated samples (with the cards the sequences carry) after the real preparation and the
// earlier readers, nothing asked; the question variants with a full answer script; golden dumps
// of all four runs, the same after a reset and a second run; the fault variants.
//
// The golden files are tests/fixtures/census/sequence-*.txt; TRELVANE_UPDATE_GOLDEN=1 writes them.
#include "analysis/census/CensusSequences.h"

#include "analysis/Identity.h"
#include "analysis/IsmLimits.h"
#include "analysis/PackageList.h"
#include "analysis/SetCounts.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/census/UnusedVoiceUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/vb/Conversions.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "state/UnusedPorts.h"
#include "support/CensusDump.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::FailureOf;
using testsupport::Texts;
namespace comperr = platform::comperr;

// Keeps the order of the steps and drops everything but their names, so that a sequence compares
// as a plain list of strings and a mismatch prints readably.
std::vector<std::string> Names(const std::vector<state::LoadStep> &steps) {
    std::vector<std::string> names;
    for (const state::LoadStep &step : steps)
        names.emplace_back(step.name);
    return names;
}

// The reference order for the small system. It is compared both with the built step list and with
// the names recorded while the sequence runs, so adding, removing or moving a step means changing
// this list too.
const std::vector<std::string> kSmallSteps{
    "GetMaxLoops",      "GetUnusedVoiceUnits", "GetSetList",       "GetMemoryConfigSmall", "GetDaughterBoard",
    "InitCabinetSlots", "GetIPCabinets",       "GetCabinets",      "GetUnusedCardSlots",   "MapLoopsToSlots",
    "MapSDIDCHToSlots", "GetIPECards",         "CheckCPUCode",     "ApplyUnusedPorts",     "ApplySetList",
    "ApplyConsoleList", "ApplyPowerDataList",  "AskVoiceMailProcessor", "ComputeSmallIPEApps", "CountVtgTrunkPorts",
    "CheckDectSets"};
// Not the small list with steps added: GetMaxLoops comes second here, after GetNetworkGroups, and
// the memory configuration is read near the end instead of fourth. The four Apply steps keep the
// same relative order in both lists, and both end with CountVtgTrunkPorts and CheckDectSets.
const std::vector<std::string> kLargeSteps{
    "GetNetworkGroups", "GetMaxLoops",      "BuildLoopTable",   "MarkSpareLoops",     "MarkSpareSlots",
    "BuildLoopSummary", "GetUnusedVoiceUnits", "GetSetList",    "GetSuperloops",      "GetControllers",
    "GetShelfCards",    "ApplyUnusedPorts", "ApplySetList",     "ApplyConsoleList",   "ApplyPowerDataList",
    "ComputeLargeSpares", "GetMemoryConfigLarge", "CountVtgTrunkPorts", "CheckDectSets"};

// Only the lists are built and their names read. No step is run by this test, so a default state
// and a file name that need not exist are enough.
TEST(CensusSequencesOrder, stepsRunInTheLoadsOrder) {
    LoadState state;
    LoadContext context;
    EXPECT_EQ(Names(analysis::census::SmallSystemCensusSteps(QStringLiteral("work.log"), state, context)), kSmallSteps);
    EXPECT_EQ(Names(analysis::census::LargeSystemCensusSteps(QStringLiteral("work.log"), state, context)), kLargeSteps);
}

// The hooks: after each step its name is recorded, the run stops on the first failure, or goes
// on past every one.
TEST(CensusSequencesOrder, hooksSeeEveryStepAndDecideOnFailures) {
    LoadState state;
    LoadContext context;
    std::vector<std::string> after;
    std::vector<std::string> failed;
    state::LoadStepHooks hooks;
    // The hook holds a reference to the vector, so both runs below record into the same one.
    hooks.afterStep = [&](const state::LoadStep &step) { after.emplace_back(step.name); };
    // Returning true tells the runner to carry on after the failure; returning false makes it stop
    // and lets the failure reach the caller.
    hooks.onFailure = [&](const state::LoadStep &step, const std::exception_ptr &) {
        failed.emplace_back(step.name);
        return true;
    };
    // No working copy: every step that reads it fails, and the run goes on to the end.
    analysis::census::RunLargeSystemCensus(QStringLiteral("/nonexistent/work.log"), state, context, hooks);
    // A step that failed is recorded here as well: with true from onFailure, afterStep is still
    // called for it, which is why the full list is expected although some steps failed.
    EXPECT_EQ(after, kLargeSteps);
    // Must end the test when the list is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.front(), "GetNetworkGroups");

    // From here on the first failure ends the run. Only this hook is replaced; afterStep stays in
    // place and keeps recording.
    hooks.onFailure = [](const state::LoadStep &, const std::exception_ptr &) { return false; };
    // Without this the names from the large run would still be in the vector and the check for an
    // empty list would fail.
    after.clear();
    EXPECT_NE(FailureOf([&] { analysis::census::RunSmallSystemCensus(QStringLiteral("/nonexistent/work.log"), state, context, hooks); }), 0);
    // The run stopped in the first step that failed, and that step is not recorded either. This is
    // the difference from the run above, where afterStep followed a failure that was passed over.
    EXPECT_TRUE(after.empty());  // the loop count of generic 0 has no reference row
}

// Builds on the reader fixture, which supplies the temporary directory, the state and the
// delivered reference databases. Each test calls loadBeforeCensus first and runCensus second,
// because the census steps work on what the earlier readers have left in the state and in the
// working copy.
class CensusSequencesTest : public readertest::ReaderTest {
protected:
    // The base class is set up first, since the paths and the error list below are taken from what
    // it provides.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
        state_.env.gsScriptsDbPath = delivered(refdata::ScriptsDbFile());
        state_.env.gsEngCodeDbPath = delivered(refdata::EngCodeDbFile());
        context_.setErrorList(*state_.errors.gcolLoadErrors);
    }

    // The raw capture written as the working copy, prepared and read by the steps before the
    // census, in the load's order; the path of the copy.
    QString loadBeforeCensus(const loggen::SystemDescription &system, const std::function<void(loggen::Capture &)> &edit = {}) {
        // The edit is applied to the finished capture, not to the description, so a test can put
        // in a line that the generator would not write from any description field.
        loggen::Capture capture = loggen::BuildCapture(system);
        if (edit)
            edit(capture);
        // The name is the same on each call, so a new load replaces the previous working copy and
        // a path returned earlier still points to the current one.
        const QString path = dir_.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(path, loggen::RawBytes(capture));
        // Clears what an earlier load in the same test left behind. The region, the system type
        // and the error list are set after it, so that the reset cannot undo them.
        state_.resetLogData();
        context_.setErrorList(*state_.errors.gcolLoadErrors);
        state_.region.gsRegion = region_;
        state_.identity.gsSysType = capture.typeName;
        // The preparation passes run on the file before anything is read from it. Commenting
        // yields the mped flag, which validation takes as input, so these two cannot change
        // places.
        modLOGManip::CleanLogFile(path, 25, context_);
        HardwareCensus &c = state_.census;
        c.gbMped = modLOGManip::CommentLogFile(path, capture.typeName, context_).mpedFound;
        modLOGManip::ValidationFlags flags;
        modLOGManip::ValidateLogFile(path, capture.typeName, QString(), capture.genericSuffix, c.gbMped, context_, flags);
        modLOGManip::CheckLogChecksums(path, context_);
        // The validation results have to be in the census state before the readers below run:
        // GetCommonEquipment and GetPhantomLoops are both given gbNoCequ.
        c.gbNoCequ = flags.noCequ;
        c.gbNoXpe = flags.noXpe;
        c.gbNoSup = flags.noSup;
        c.gbNoLd97 = flags.noLd97;
        c.gbCinvNoCpu = flags.cinvNoCpu;

        // Built only after the preparation passes are done with the file, so that the index
        // describes the text the readers will see.
        const analysis::SectionIndex index(path);
        SiteIdentity &id = state_.identity;
        // The identity comes first because later calls use it: the generic suffix goes to
        // GetFeatureList, the number of customers to the set counts, and the major release to
        // CountIODevices.
        modFBPRls::GetGenericNumber(index, id);
        modFBPRls::GetSWRelease(index, id);
        modFBPRls::IdentifySystemType(state_, modFBPRls::LogForm::WorkingCopy, path);
        modFBPRls::GetFeatureList(index, state_, id.gsGenericSuffix, context_);
        modFBPRls::GetISMLimits(index, state_, context_);
        // Taken from the state after IdentifySystemType, not from the capture. runCensus makes the
        // same test for "34", so the units read here and the sequence run later belong to the same
        // kind of system.
        const bool small = id.gsSysType.contains(u"34");
        // Fills units_, which GetNonIPECards needs next. A TN in the IDC1 section that has no
        // unused 500 units there makes that reader fail, as one of the fault variants shows.
        modFBPRls::GetUnconfiguredUnits(path, units_, small ? QStringLiteral("34") : QStringLiteral("33"), 0);
        modFBPRls::GetNonIPECards(index, c.gcolUnusedPorts, units_, state_.env);
        // The three set count calls build on each other: the format and the counts go into the
        // same gaSetCounts, and the totals are computed from the state afterwards.
        modFBPRls::GetCNTFormat(index, id.giCustomers, state_.sets.gaSetCounts);
        modFBPRls::GetSetCounts(index, id.giCustomers, state_.sets.gaSetCounts, state_.control.gbCnaaFound);
        modFBPRls::ComputeSetTotals(state_, true, context_);
        modFBPRls::GetAttendantConsoles(index, state_.sets);
        modFBPRls::GetPowerData(index, state_.sets);
        // Comes before GetPhantomLoops, which works on the same gaLoops table.
        modFBPRls::GetCommonEquipment(index, c.gaLoops, c.gbNoCequ, c.gbMped);
        modFBPRls::GetPhantomLoops(state_.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount, id.gsSysType,
                                   c.gbNoCequ);
        // The device list must be complete before CountIODevices derives the application counts
        // from it.
        modFBPRls::GetIODevices(index, c.gaIODevices, c.gbMped, context_);
        modFBPRls::CountIODevices(c.gaIODevices, vb::CInt(id.gsReleaseMajor), c.giMaxApps, c.giLinkCcrApps);
        return path;
    }

    // The sequence of the system type, stopping at the first failure; the names of the steps run.
    std::vector<std::string> runCensus(const QString &path) {
        // Returned only when the run ends normally. If a step fails, the failure leaves this
        // function and the names are lost, so fault tests look at the failure itself.
        std::vector<std::string> after;
        state::LoadStepHooks hooks;
        hooks.afterStep = [&](const state::LoadStep &step) { after.emplace_back(step.name); };
        if (state_.identity.gsSysType.contains(u"34"))
            analysis::census::RunSmallSystemCensus(path, state_, context_, hooks);
        else
            analysis::census::RunLargeSystemCensus(path, state_, context_, hooks);
        return after;
    }

    // An empty comparison result means the dump equals the golden file; otherwise the text becomes
    // the failure message. The dump covers the state and units_, so a change in the earlier
    // readers can show up here as well as one in the census.
    void expectGolden(const char *name) {
        const QString difference = testsupport::CompareWithGolden(QString::fromLatin1(name), testsupport::CensusDump(state_, &units_));
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }

    // Lives outside state_, so resetLogData does not touch it; each load passes it to
    // GetUnconfiguredUnits again.
    state::Array2D<QString> units_;
    LoadContext context_;
    // Copied into the state on each load, so a test that wants another region must set it before
    // calling loadBeforeCensus.
    QString region_ = QStringLiteral("EUROPE");
    // Checked from two sides: asked() shows that a run put no question, and pending() that no
    // scripted answer was left over.
    testsupport::ScriptedPrompter prompter_;
};

// Takes the description by value, so the cards are added to a copy and the result can be used
// directly in a table of cases.
loggen::SystemDescription WithCards(loggen::SystemDescription system) {
    loggen::AddCensusCards(system);
    return system;
}

TEST_F(CensusSequencesTest, bothSamplesRunEndToEndWithoutAQuestion) {
    const struct {
        const char *golden;
        loggen::SystemDescription system;
        // A reference is enough because the step lists are at namespace scope and outlive the
        // table.
        const std::vector<std::string> &steps;
    } cases[] = {{"sequence-small", WithCards(loggen::SmallSystem()), kSmallSteps},
                 {"sequence-large", WithCards(loggen::LargeSystem()), kLargeSteps}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const QString path = loadBeforeCensus(c.system);
        EXPECT_EQ(runCensus(path), c.steps);
        EXPECT_TRUE(prompter_.asked().empty());
        expectGolden(c.golden);
        // Again after the reset: the same dump.
        loadBeforeCensus(c.system);
        // The path from the first load is still right, since the second load wrote its copy under
        // the same name.
        runCensus(path);
        expectGolden(c.golden);
    }
}

}  // namespace

namespace {

// The carriage return is part of the expected text. This is the last entry in both answer scripts,
// matching CheckDectSets as the last step of both sequences.
const QString kDectNotice = QStringLiteral("Any Wendra wireless sets configured as standard analogue sets\r"
                                           "(prompt WRLS = NO in LD 10), will be counted as Analogue Telephone Set ISMs");

loggen::SystemDescription LargeQuestions() {
    loggen::SystemDescription d = loggen::LargeSystem();
    loggen::AddShelfQuestions(d);
    loggen::AddSequenceQuestions(d);
    return d;
}

loggen::SystemDescription SmallQuestions() {
    loggen::SystemDescription d = loggen::SmallSystem();
    loggen::AddQuestionVariety(d);
    loggen::AddSequenceQuestions(d);
    return d;
}

TEST_F(CensusSequencesTest, questionVariantsRunWithTheirAnswers) {
    // Holds for both blocks below, and is set before the first load because the load copies it
    // into the state.
    region_ = QStringLiteral("NA");
    {
        SCOPED_TRACE("large");
        using platform::Answer;
        // The answers stand in the order the questions come. A repeated entry means the question
        // is put again: with 1 ZOR and 1 LINK/CCR application, 3 and 1.5 do not settle it and 1
        // does; with 3 VTG cards, 4 does not and 2 does.
        prompter_.answer(Answer::No, QStringLiteral("Is there a Tal Vox configured in slot 5 and 6 of Shelf #1?"))
            .answer(Answer::Yes, QStringLiteral("Is there a Tal Vox configured on slot 13 and 14 of Shelf #2?"))
            .answer(Answer::No, QStringLiteral("Media Gateway card KXUY82 in slot 4 of Shelf#3"))
            .answer(Answer::OK, QStringLiteral("(KXRB57BA) in slot 4 of Shelf#4."))
            .answer(Answer::OK, QStringLiteral("XCT card fitted"))
            .answer(Answer::Yes, QStringLiteral("Is remote shelf #8 on superloop 084, indicated by text 'CARXPEC'"))
            .answerInput(QStringLiteral("3"), QStringLiteral("1 ZOR and 1 LINK/CCR applications exist on this system which may"))
            .answerInput(QStringLiteral("1.5"), QStringLiteral("1 ZOR and 1 LINK/CCR"))
            .answerInput(QStringLiteral("1"), QStringLiteral("1 ZOR and 1 LINK/CCR"))
            .answerInput(QStringLiteral("4"), QStringLiteral("3 VTG cards KXRB47 have been identified in your system, "))
            .answerInput(QStringLiteral("2"), QStringLiteral("3 VTG cards KXRB47"))
            .answer(Answer::OK, kDectNotice);
        const QString path = loadBeforeCensus(LargeQuestions());
        EXPECT_EQ(runCensus(path), kLargeSteps);
        // Proves that each scripted answer was used, repeats included. The prompter is shared with
        // the small block, so an answer left over here would also upset the script that follows.
        EXPECT_EQ(prompter_.pending(), 0u);
        expectGolden("sequence-large-questions");
    }
    {
        SCOPED_TRACE("small");
        using platform::Answer;
        // Here the first application count is taken at once. For the 3 VTG cards "abc" is not a
        // number and the question comes back; 0 is then accepted, so no cards at all is a valid
        // reply.
        prompter_.answer(Answer::No, QStringLiteral("Is there a Tal Vox configured in slot 10 of Cabinet #1 ?"))
            .answer(Answer::No, QStringLiteral("Is there a Tal Vox configured on slots 6 and 7 of Cabinet #2 ?"))
            .answer(Answer::No, QStringLiteral("Media Gateway card KXUY82 in slot 3 of Cabinet#3"))
            .answer(Answer::OK, QStringLiteral("(KXRB57BA) in slot 4 of Cabinet#3."))
            .answer(Answer::No, QStringLiteral("Is there a Tal Vox configured in slot 10 of Cabinet #3 ?"))
            .answer(Answer::No, QStringLiteral("There is a Quorvel Mail on the switch. Is it an Enhanced Processor Mail ?"))
            .answerInput(QStringLiteral("1"), QStringLiteral("1 ZOR and 1 LINK/CCR application exist on this system, which may"))
            .answerInput(QStringLiteral("abc"), QStringLiteral("3 VTG cards KXRB47"))
            .answerInput(QStringLiteral("0"), QStringLiteral("3 VTG cards KXRB47"))
            .answer(Answer::OK, kDectNotice);
        const QString path = loadBeforeCensus(SmallQuestions());
        EXPECT_EQ(runCensus(path), kSmallSteps);
        EXPECT_EQ(prompter_.pending(), 0u);
        expectGolden("sequence-small-questions");
    }
}

}  // namespace

namespace {

// The generator's fault variants through the earlier readers and the census: each fails with its
// number and text, or gives the mended result.
TEST_F(CensusSequencesTest, faultVariantsFailWithTheirTextsOrGiveTheMendedResult) {
    // The census cards are added before the change, so a variant appends its entry to a
    // description that is otherwise the full sample.
    auto with = [](loggen::SystemDescription d, const std::function<void(loggen::SystemDescription &)> &change) {
        loggen::AddCensusCards(d);
        change(d);
        return d;
    };
    using Edit = std::function<void(loggen::Capture &)>;
    // A code of 0 marks a variant that must load without failure and then pass its check. With any
    // other code the number and text are compared and check stays empty, so it must not be called.
    const struct {
        const char *name;
        loggen::SystemDescription system;
        Edit edit;
        int code;
        QString text;
        std::function<void(const LoadState &)> check;  // the mended result, without a failure
    } cases[] = {
        {"a TN in both LUVU lists",
         with(loggen::LargeSystem(), [](loggen::SystemDescription &d) { d.unused2000.append({QStringLiteral("016 0 02"), 9}); }), {}, 0, {},
         [](const LoadState &s) {
             const auto &units = s.census.gcolUnusedPorts;
             // Has to stop the check on a wrong size, since the element at index 6 is read below.
             // It leaves only this lambda; the loop over the variants goes on.
             ASSERT_EQ(units.size(), 7u);
             EXPECT_EQ(units[0]->SlotNumber, u"016 0 02");
             EXPECT_EQ(units[0]->UnusedPorts, u"2");
             EXPECT_EQ(units[6]->SlotNumber, u"016 0 02");
             EXPECT_EQ(units[6]->LUVUSection, u"2000");
             EXPECT_EQ(units[6]->UnusedPorts, u"1");
             // The two rows for this TN stay separate in the list but add up on the card: 2 ports
             // from the first row and 1 from the LUVU2000 row give 3.
             EXPECT_EQ(s.census.gaIPEModules[1].Cards[2].UnusedPorts, u"3");
             EXPECT_EQ(s.sets.giUnconfigUnits500, 5);
             EXPECT_EQ(s.sets.giUnconfigUnits2000, 5);
         }},
        {"a one-digit small-system card field",
         with(loggen::SmallSystem(), [](loggen::SystemDescription &d) { d.unused500.append({QStringLiteral("9 0 00"), 4}); }), {}, 0, {},
         [](const LoadState &s) {
             const auto &units = s.census.gcolUnusedPorts;
             const auto nine = std::find_if(units.begin(), units.end(), [](const auto &u) { return u->SlotNumber == u"9"; });
             // Guards the dereferences below, which would be undefined on the end iterator.
             ASSERT_NE(nine, units.end());
             EXPECT_EQ((*nine)->UnusedPorts, u"1");
             // The card field "9" of TN "9 0 00" is used without padding, both as the row's slot
             // number and as index 9 of the slot table.
             EXPECT_EQ(s.census.gaSmallSlots[9].UnusedPorts, u"1");
             EXPECT_EQ(s.sets.giUnconfigUnits500, 4);
         }},
        {"an IDC1 TN without units", with(loggen::LargeSystem(), [](loggen::SystemDescription &) {}),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("IDC1"), QStringLiteral(".IDC 020 0 05"), QStringLiteral(".IDC 020 0 09"))); },
         comperr::kNonIpeCards, QStringLiteral("Error in IDC1 section: 020 0 09 does not have unused 500 units"), {}},
        {"a unit line with fewer than eight fields", with(loggen::LargeSystem(), [](loggen::SystemDescription &) {}),
         [](loggen::Capture &c) {
             ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("LUVU2000"), QStringLiteral("UNIT TYPE 2000 024 0 10 07"),
                                             QStringLiteral("UNIT TYPE 2000 024 0 10 07")));
         },
         comperr::kUnusedVoiceUnits, QStringLiteral("Problem reading the LD20 - LUVU 2000 section - line \"UNIT TYPE 2000 024 0 10 07\""), {}},
        {"a power TN on a card with no port row and no sets",
         with(loggen::LargeSystem(), [](loggen::SystemDescription &d) { d.powerTns.append(QStringLiteral("016 0 08 01")); }), {}, 0, {},
         [](const LoadState &s) {
             // TN "016 0 08 01" leads to card 8 of module 1. The card code is still filled in, and
             // the single power TN alone brings the configured units to 1.
             EXPECT_EQ(s.census.gaIPEModules[1].Cards[8].CardCode, u"KXDW20AA");
             EXPECT_EQ(s.census.gaIPEModules[1].Cards[8].ConfiguredUnits, u"1");
         }},
        {"a power TN on shelf half 2",
         with(loggen::LargeSystem(), [](loggen::SystemDescription &d) { d.powerTns.append(QStringLiteral("016 2 01 01")); }), {},
         comperr::kApplyPowerDataList,
         QStringLiteral("Unable to apply the power data to the cards - TN \"016 2 01\": shelf half \"2\" is neither 0 nor 1"), {}},
        {"a set on card 16",
         with(loggen::LargeSystem(),
              [](loggen::SystemDescription &d) {
                  // Card 16 is the first number past the range 0 to 15. The entry gets through the
                  // reading of the set list, and the failure comes only when ApplySetList puts the
                  // sets on the cards.
                  d.sets.append({QStringLiteral("DES30001"), QStringLiteral("12 DEC 2006"), 0, QStringLiteral("016 0 16"), 0, QStringLiteral("2616")});
              }),
         {}, comperr::kApplySetList,
         QStringLiteral("Error reading Card number with unconfigured units - TN \"016 0 16\": card 16 is outside 0 to 15"), {}},
        {"a console on a shelf half without controller",
         with(loggen::LargeSystem(), [](loggen::SystemDescription &d) { d.attendantTns.append(QStringLiteral("016 1 03 00")); }), {}, 0, {},
         [](const LoadState &s) {
             EXPECT_EQ(s.census.gaSuperloops[0].Controllers2, u"N/A");
             // Comparing with QString() accepts a null or an empty string, so this says that no
             // units were written to card 3 of module 0.
             EXPECT_EQ(s.census.gaIPEModules[0].Cards[3].ConfiguredUnits, QString());
             EXPECT_EQ(s.census.gaIPEModules[1].Cards[3].ConfiguredUnits, u"5");
         }},
    };
    // All variants share one fixture. Each load starts with a reset, so a variant that failed
    // halfway does not pass its partial state to the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        // The load is inside the guarded call as well as the census, because some variants, such
        // as the IDC1 one, already fail in the earlier readers.
        const int number = FailureOf([&] { runCensus(loadBeforeCensus(c.system, c.edit)); }, &text);
        if (c.code == 0) {
            // The failure text is printed if a variant that should load does not, which names the
            // cause before the checks on the state run.
            EXPECT_EQ(number, 0) << text.toStdString();
            c.check(state_);
        } else {
            // The table holds the component's own codes; numberOf turns a code into the number
            // that the raised failure carries.
            EXPECT_EQ(number, platform::ComponentError::numberOf(c.code));
            EXPECT_EQ(text, c.text);
        }
    }
}

}  // namespace
