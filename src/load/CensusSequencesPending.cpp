// Stand-in for the hardware census sequences until they are built: no census step runs.
#include "analysis/census/CensusSequences.h"

namespace analysis::census {

std::vector<state::LoadStep> SmallSystemCensusSteps(const QString &, LoadState &, LoadContext &) { return {}; }
std::vector<state::LoadStep> LargeSystemCensusSteps(const QString &, LoadState &, LoadContext &) { return {}; }

}  // namespace analysis::census
