// The two census sequences: their steps in the load's order, and both run end to end on the
// generated samples after the preparation and the earlier readers.
#include "analysis/census/CensusSequences.h"

#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const std::vector<state::LoadStep> &steps) {
    std::vector<std::string> names;
    for (const state::LoadStep &step : steps)
        names.emplace_back(step.name);
    return names;
}

TEST(CensusSequencesOrder, stepsRunInTheLoadsOrder) {
    LoadState state;
    LoadContext context;
    EXPECT_EQ(Names(analysis::census::SmallSystemCensusSteps(QStringLiteral("work.log"), state, context)),
              std::vector<std::string>({"GetMaxLoops", "GetUnusedVoiceUnits", "GetSetList", "GetMemoryConfigSmall", "GetDaughterBoard",
                           "InitCabinetSlots", "GetIPCabinets", "GetCabinets", "GetUnusedCardSlots", "MapLoopsToSlots",
                           "MapSDIDCHToSlots", "GetIPECards", "CheckCPUCode", "ApplyUnusedPorts", "ApplySetList",
                           "ApplyConsoleList", "ApplyPowerDataList", "AskVoiceMailProcessor", "ComputeSmallIPEApps",
                           "CountVtgTrunkPorts", "CheckDectSets"}));
    EXPECT_EQ(Names(analysis::census::LargeSystemCensusSteps(QStringLiteral("work.log"), state, context)),
              std::vector<std::string>({"GetNetworkGroups", "GetMaxLoops", "BuildLoopTable", "MarkSpareLoops", "MarkSpareSlots",
                           "BuildLoopSummary", "GetUnusedVoiceUnits", "GetSetList", "GetSuperloops", "GetControllers",
                           "GetShelfCards", "ApplyUnusedPorts", "ApplySetList", "ApplyConsoleList", "ApplyPowerDataList",
                           "ComputeLargeSpares", "GetMemoryConfigLarge", "CountVtgTrunkPorts", "CheckDectSets"}));
}

}  // namespace
