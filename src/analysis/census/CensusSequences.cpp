// The two census sequences: the steps in the load's order, each a call with its arguments bound
// to the working copy, the load state and the context. The section index of the working copy is
// built by the first step that reads a section and shared by the rest (the copy does not change
// while the census runs).
#include "analysis/census/CensusSequences.h"

#include "analysis/MemoryConfig.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/census/CardLists.h"
#include "analysis/census/IpeCards.h"
#include "analysis/census/LargeSpares.h"
#include "analysis/census/LoopTable.h"
#include "analysis/census/ShelfCards.h"
#include "analysis/census/SlotTable.h"
#include "analysis/census/SmallIpeApps.h"
#include "analysis/census/Superloops.h"
#include "analysis/census/UnusedVoiceUnits.h"
#include "analysis/census/VtgDect.h"
#include "analysis/logfile/SectionIndex.h"
#include "dialogs/UserChoice.h"
#include "platform/vb/Conversions.h"
#include "refdata/LinkHelpers.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <memory>

namespace analysis::census {

namespace {

// The working copy's section index: the caller's, or one read once on first use.
class LazyIndex {
public:
    // Building the object reads nothing. The path is copied and the caller's index is kept as a
    // bare pointer, so a sequence can be put together before any section is needed.
    LazyIndex(const QString &workFile, const analysis::SectionIndex *given) : workFile_(workFile), given_(given) {}
    const analysis::SectionIndex &get() {
        if (given_)
            return *given_;
        // A failure while the index is being built leaves index_ null, so the next get() tries
        // again instead of handing out a half-built index.
        if (!index_)
            index_ = std::make_unique<analysis::SectionIndex>(workFile_);
        return *index_;
    }

private:
    QString workFile_;
    // Not owned; when set it wins over index_, which then stays null for good.
    const analysis::SectionIndex *given_;
    // Being a unique_ptr it makes the class non-copyable, which is why the steps hold the
    // LazyIndex through a shared_ptr.
    std::unique_ptr<analysis::SectionIndex> index_;
};

// The caller's choice window, or without one the question in the prompter's list.
modFBPRls::ShowUserChoice ChoiceOrPrompter(const modFBPRls::ShowUserChoice &showChoice) {
    if (showChoice)
        return showChoice;
    // The fallback captures nothing: it takes the question's mode from the state it is called with
    // and leaves the answer in giUserChoice of that same state.
    return [](LoadState &state) {
        state.control.giUserChoice = dialogs::AskUserChoiceByPrompter(state.control.glUserChoiceMode);
    };
}

// The steps both sequences share, by name.
struct Steps {
    const QString workFile;
    // A copy of Steps copies these references, not the objects, so each step works on the caller's
    // live state and context. Both must outlive the returned vector.
    LoadState &state;
    LoadContext &context;
    // Shared by the copies of this struct in the steps, so one sequence builds at most one index
    // of its own. It is freed with the last step that holds it.
    std::shared_ptr<LazyIndex> index;
    modFBPRls::ShowUserChoice showChoice;

    // Each step captures a copy of the whole struct (s = *this). Capturing the this pointer would
    // dangle, because the Steps object is a local of the sequence function and is gone before the
    // first step runs.
    state::LoadStep getMaxLoops() {
        return {"GetMaxLoops", [s = *this] {
                    // The generic is converted when the step runs, not when the list is built, so
                    // a value set in between is the one used.
                    modFBPRls::GetMaxLoops(s.state, vb::CInt(s.state.identity.gsGeneric), s.showChoice);
                }};
    }
    state::LoadStep getUnusedVoiceUnits() {
        return {"GetUnusedVoiceUnits", [s = *this] {
                    SetsIsm &sets = s.state.sets;
                    // The step is handed gcolUnusedPorts, the same collection that
                    // applyUnusedPorts() later carries onto the cards, so it has to stay ahead of
                    // that step in both sequences.
                    modFBPRls::GetUnusedVoiceUnits(
                        s.index->get(), {sets.giUnconfigUnits500, sets.giUnconfigUnits2000, sets.giUnconfigWireless, sets.giSlot10UnusedUnits},
                        s.state.census.gcolUnusedPorts, s.state.identity.gsSysType, sets.giMailAgents,
                        s.state.census.gbSkipUnconfigUnits);
                }};
    }
    state::LoadStep getSetList() {
        return {"GetSetList", [s = *this] {
                    modFBPRls::GetSetList(s.index->get(), s.state.identity.gsGenericSuffix, s.state.census, s.state.sets,
                                          s.context);
                }};
    }
    // Tables and system type go in as references, but noSup and noXpe are copied as they stand at
    // the call. Call this inside a step's body, as the four list steps do: called while the vector
    // is being built, it would freeze both flags too early. The method can be const and still give
    // writable tables because state is a reference member.
    ModNonFBP::CensusCards cards() const {
        HardwareCensus &c = state.census;
        return {c.gaIPEModules, c.gaSmallSlots, state.identity.gsSysType, c.gaSuperloops, c.gaLoopUsage, c.gbNoSup, c.gbNoXpe};
    }
    ModNonFBP::CensusCardCodes cardCodes() const {
        return {state.census.gaIPEModules, state.census.gaSmallSlots, state.identity.gsSysType};
    }
    // Comes first of the four card lists. A "BLANK" card with unused units takes its generic type
    // here, so the set list, which types only cards still "BLANK", then leaves that type alone.
    // Swapping the two steps can change the type a card ends with.
    state::LoadStep applyUnusedPorts() {
        return {"ApplyUnusedPorts", [s = *this] { ModNonFBP::ApplyUnusedPorts(s.cards(), s.state.census.gcolUnusedPorts); }};
    }
    // Replaces the configured units, so it must run before the console and power-data steps, which
    // add to them. With 12 sets and one console on a card the result is 13; with the console step
    // first, the 12 would overwrite its count.
    state::LoadStep applySetList() {
        return {"ApplySetList", [s = *this] { ModNonFBP::ApplySetList(s.cards(), s.state.sets.gaSetList); }};
    }
    state::LoadStep applyConsoleList() {
        return {"ApplyConsoleList", [s = *this] { ModNonFBP::ApplyConsoleList(s.cards(), s.state.sets.gaConsoles); }};
    }
    // Adds on top of what the set list and the consoles left. These additions are not idempotent:
    // running the step twice on the same cards counts each TN twice.
    state::LoadStep applyPowerDataList() {
        return {"ApplyPowerDataList", [s = *this] { ModNonFBP::ApplyPowerDataList(s.cards(), s.state.sets.gaPowerData); }};
    }
    // Placed after the card readers and the card lists in both sequences, so the modules and slots
    // it is given already carry the card types those steps wrote.
    state::LoadStep countVtgTrunkPorts() {
        return {"CountVtgTrunkPorts", [s = *this] {
                    ModNonFBP::CountVtgTrunkPorts(s.cardCodes(), s.state.census.giVtgTrunkPorts, s.state.env,
                                                  s.state.control.gaAnswers, s.context);
                }};
    }
    state::LoadStep checkDectSets() {
        return {"CheckDectSets", [s = *this] {
                    ModNonFBP::CheckDectSets(s.cardCodes(), s.state.features.gaPackages, s.state.region.gsRegion, s.state.env,
                                             s.context);
                }};
    }
};

}  // namespace

std::vector<state::LoadStep> SmallSystemCensusSteps(const QString &workFile, LoadState &state, LoadContext &context,
                                                    const modFBPRls::ShowUserChoice &showChoice,
                                                    const analysis::SectionIndex *given) {
    Steps s{workFile, state, context, std::make_shared<LazyIndex>(workFile, given), ChoiceOrPrompter(showChoice)};
    // The steps capture id and c by reference. That stays valid after this function returns,
    // because both names refer to parts of the caller's state and not to locals.
    SiteIdentity &id = state.identity;
    HardwareCensus &c = state.census;
    // A named copy of the shared_ptr for the lambdas to capture by value. Captured by reference it
    // would dangle, since this one is a local.
    std::shared_ptr<LazyIndex> index = s.index;
    return {
        s.getMaxLoops(),
        s.getUnusedVoiceUnits(),
        s.getSetList(),
        {"GetMemoryConfigSmall",
         [index, &id, &c, &state, &context] {
             // Handed gMemCfg and gbCinvNoCpu, which the daughter-board step and, for gMemCfg, the
             // CPU check are given afterwards.
             modFBPRls::GetMemoryConfigSmall(index->get(), id.gsReleaseMajor, id.gMemCfg, id.gsGeneric, id.gsSysType,
                                             c.gbCinvNoCpu, state.env, context);
         }},
        {"GetDaughterBoard",
         [&id, &c, &context] {
             modFBPRls::GetDaughterBoard(id.gMemCfg, id.gsDaughterBoard, id.gsReleaseMajor, id.gsSysType, c.gbCinvNoCpu,
                                         context);
         }},
        {"InitCabinetSlots", [&c] { modFBPRls::InitCabinetSlots(c.gaSmallSlots); }},
        {"GetIPCabinets",
         [index, &c, &state, &context] {
             // Works on the slot table that InitCabinetSlots has just set up. The steps down to
             // GetIPECards go on with the same table, and the card lists look up their slots in it
             // by name, so none of these can move ahead of the initialisation.
             modFBPRls::GetIPCabinets(index->get(), c.gaSmallSlots, state.sets.gaISMs, context);
         }},
        {"GetCabinets",
         [index, &c, &id] { modFBPRls::GetCabinets(index->get(), c.gaSmallSlots, c.giCabinetCount, id.gsSysType); }},
        {"GetUnusedCardSlots",
         [index, &c, &id] { modFBPRls::GetUnusedCardSlots(index->get(), id.gsSysType, c.gaSmallSlots); }},
        {"MapLoopsToSlots", [&c] { modFBPRls::MapLoopsToSlots(c.gaSmallSlots, c.gaLoops, c.gbNoCequ); }},
        {"MapSDIDCHToSlots", [&c] { modFBPRls::MapSDIDCHToSlots(c.gaIODevices, c.gaSmallSlots); }},
        // The card read comes before the CPU check, so it sees the mini-chassis flag as the reset
        // left it (False).
        {"GetIPECards", [index, &state, &context] { modFBPRls::GetIPECards(index->get(), state, context); }},
        {"CheckCPUCode", [&id, &c] { modFBPRls::CheckCPUCode(id.gMemCfg, id.gbMiniSystem, c.gaSmallSlots); }},
        s.applyUnusedPorts(),
        s.applySetList(),
        s.applyConsoleList(),
        s.applyPowerDataList(),
        {"AskVoiceMailProcessor",
         [&state, &c] { modTools::AskVoiceMailProcessor(state, c.gaSmallSlots, state.sets.giSlot10UnusedUnits); }},
        {"ComputeSmallIPEApps",
         [&state, &c] {
             // Runs once the four card lists are on the slots and the voice-mail question has been
             // put, so the slot table it gets includes their changes.
             modFBPRls::ComputeSmallIPEApps(c.gaSmallSlots, c.giSpareIPESlotsMain, c.giIpeApps, c.giMaxApps,
                                            c.giLinkCcrApps, c.giFreeCEMUXSlots, state.identity.gbMiniSystem, c.gbNoCequ,
                                            state.control.gaAnswers);
         }},
        s.countVtgTrunkPorts(),
        s.checkDectSets(),
    };
}

std::vector<state::LoadStep> LargeSystemCensusSteps(const QString &workFile, LoadState &state, LoadContext &context,
                                                    const modFBPRls::ShowUserChoice &showChoice,
                                                    const analysis::SectionIndex *given) {
    Steps s{workFile, state, context, std::make_shared<LazyIndex>(workFile, given), ChoiceOrPrompter(showChoice)};
    SiteIdentity &id = state.identity;
    HardwareCensus &c = state.census;
    std::shared_ptr<LazyIndex> index = s.index;
    return {
        {"GetNetworkGroups", [index, &c] { modFBPRls::GetNetworkGroups(index->get(), c.gaLoopUsage, c.giMaxLoops); }},
        s.getMaxLoops(),
        {"BuildLoopTable", [&c] { modFBPRls::BuildLoopTable(c.gaLoops, c.gaLoopUsage, c.gbNoCequ); }},
        {"MarkSpareLoops", [&c] { modFBPRls::MarkSpareLoops(c.gaLoopUsage, c.gbNoCequ); }},
        {"MarkSpareSlots", [&c] { modFBPRls::MarkSpareSlots(c.gaLoopUsage, c.gbNoCequ); }},
        {"BuildLoopSummary",
         [&c, &id] {
             // Follows the two marking steps, because it summarises the same gaLoopUsage they work
             // on; placed earlier it would see the usage without their marks.
             modFBPRls::BuildLoopSummary(c.gaLoopSummary, c.gaLoopUsage,
                                         {c.giSpareLoops, c.giSpareSuperloops, c.giAddableNetworkGroups, c.giMaxLoops,
                                          c.giXctCards, c.giSpareConfLoops, c.giSpareTdsLoops},
                                         id.gsSysType, id.gbPkg365, c.gbNoCequ);
         }},
        s.getUnusedVoiceUnits(),
        s.getSetList(),
        {"GetSuperloops", [index, &c] { modFBPRls::GetSuperloops(index->get(), c.gaSuperloops, c.gbNoSup); }},
        {"GetControllers",
         [index, &c, &context] {
             // Needs the superloops of the step before. Together with GetShelfCards it completes
             // the path a large-system TN follows in the card lists, from superloop to controller
             // to module card, so all three readers stay ahead of those lists.
             modFBPRls::GetControllers(index->get(), c.gaIPEModules, c.gaSuperloops, c.gbNoXpe, c.gbNoSup, context);
         }},
        {"GetShelfCards", [index, &state, &context] { modFBPRls::GetShelfCards(index->get(), state, context); }},
        s.applyUnusedPorts(),
        s.applySetList(),
        s.applyConsoleList(),
        s.applyPowerDataList(),
        {"ComputeLargeSpares",
         [&c, &state, &context] { modFBPRls::ComputeLargeSpares(c, state.control.gaAnswers, context); }},
        {"GetMemoryConfigLarge",
         [index, &id, &c, &state, &context] {
             // The last step of this sequence that reads the section index.
             modFBPRls::GetMemoryConfigLarge(index->get(), id.gMemCfg, id.gsGeneric, c.gbNoCequ, state.env, context);
         }},
        s.countVtgTrunkPorts(),
        s.checkDectSets(),
    };
}

}  // namespace analysis::census
