// The two hardware census sequences of a full LOG load, after the sets, consoles and equipment
// steps: one for small systems (system type containing "34"), one for large systems. Each runs
// its steps in their fixed order through state::RunLoadSteps with the caller's hooks, so the load
// driver shows progress, honours ESC and decides on a failure as for its own steps. The steps
// read the prepared working copy and the load state the earlier readers filled.
#pragma once

#include "analysis/SystemType.h"
#include "state/LoadSteps.h"

#include <QString>

#include <vector>

class LoadContext;
struct LoadState;

namespace analysis {
class SectionIndex;
}

namespace analysis::census {

// The steps, with their arguments bound to the working copy, the state and the context; the
// vectors are built at the call, so a step reads the state as the steps before it left it. The
// loop-count step asks for the system type of generics 11, 12 and 13 through showChoice (the load
// passes its view's choice window); without it the question goes to the prompter's list. The steps
// read the working copy through the caller's section index when given one (it must outlive the
// steps), else through their own, built on first use.
std::vector<state::LoadStep> SmallSystemCensusSteps(const QString &workFile, LoadState &state,
                                                    LoadContext &context,
                                                    const modFBPRls::ShowUserChoice &showChoice = {},
                                                    const analysis::SectionIndex *index = nullptr);
std::vector<state::LoadStep> LargeSystemCensusSteps(const QString &workFile, LoadState &state,
                                                    LoadContext &context,
                                                    const modFBPRls::ShowUserChoice &showChoice = {},
                                                    const analysis::SectionIndex *index = nullptr);

inline void RunSmallSystemCensus(const QString &workFile, LoadState &state, LoadContext &context,
                                 const state::LoadStepHooks &hooks,
                                 const modFBPRls::ShowUserChoice &showChoice = {},
                                 const analysis::SectionIndex *index = nullptr)
{
    state::RunLoadSteps(SmallSystemCensusSteps(workFile, state, context, showChoice, index), hooks);
}

inline void RunLargeSystemCensus(const QString &workFile, LoadState &state, LoadContext &context,
                                 const state::LoadStepHooks &hooks,
                                 const modFBPRls::ShowUserChoice &showChoice = {},
                                 const analysis::SectionIndex *index = nullptr)
{
    state::RunLoadSteps(LargeSystemCensusSteps(workFile, state, context, showChoice, index), hooks);
}

}  // namespace analysis::census
