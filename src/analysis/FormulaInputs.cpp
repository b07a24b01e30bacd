/*
 * Prepares load figures for the formulas: counts are narrowed to 16 bits with a range check, and
 * the system's identity is copied into the shared data.
 */
#include "analysis/FormulaInputs.h"

#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsSharedData.h"
#include "state/LoadState.h"

#include <limits>

namespace analysis {

int16_t FormulaCount(int32_t total) {
    if (total < std::numeric_limits<int16_t>::min() || total > std::numeric_limits<int16_t>::max())
        throw platform::VbError(platform::vberr::kOverflow);
    return static_cast<int16_t>(total);
}

void SetFormulaSystem(clsSharedData &shared, const LoadState &state) {
    shared.sSiteLocation = state.region.gsSiteLocation;
    shared.sRegion = state.region.gsRegion;
    // Val reads the leading number of the first five characters: "25.40X" gives 25.4.
    shared.Sys_Release = vb::Val(vb::Left(state.identity.gsReleaseIssue, 5));
    shared.Sys_Type = state.identity.gsSysType;
}

}  // namespace analysis
