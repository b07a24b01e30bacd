// What the program hands to the ISM formulas (clsCalculISM) of the rules engine: the loaded
// system's site, region, release and type, and the set totals as the Integers the formulas read.
#pragma once

#include <cstdint>

class clsSharedData;
struct LoadState;

namespace analysis {

// A set total as a formula's Integer member: "Overflow" (6) beyond the Integer range.
int16_t FormulaCount(int32_t total);

// sSiteLocation, sRegion, Sys_Release (the leading number of the release's first five
// characters: 25.4 for "25.40") and Sys_Type of the loaded system.
void SetFormulaSystem(clsSharedData &shared, const LoadState &state);

}  // namespace analysis
