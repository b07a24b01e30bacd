// Repackaging by service level: an order names a service level, not packages. From the packages of
// the loaded system the repackaging takes out those retired, system specific, exceptions and
// optional on the release, finds for each remaining required feature the lowest service level that
// includes it, notes those no level includes, and chooses the level of the order.
//
// Package lists are vectors of package numbers. Two layouts meet here:
//  - reference lists (the release's retired, system, exception and option lists): membership looks
//    at every slot but the last one, which is taken for a spare slot;
//  - result lists (what the operations here write): exactly their entries, or the single slot 0
//    when there is none.
// A list that an operation walks is walked over all its slots, so the empty slot 0 of gaPackages
// is walked like any entry.
#pragma once

#include "state/Array2D.h"

#include <QString>

#include <cstdint>
#include <vector>

class LoadContext;
struct LoadState;

namespace modRePackaging {

using PackageList = std::vector<int16_t>;

// The combined level chosen when the required features straddle the two branches of levels: 7
// below release 26 (levels 3/4 against 5/6), 5 from release 26 (level 3 against 4).
inline constexpr int16_t kCombinedLevelBefore26 = 7;
inline constexpr int16_t kCombinedLevelFrom26 = 5;

// Whether x is in slots 0 to (last - 1) of the reference list.
bool IsListed(const PackageList &reference, int16_t x);

// The entries of list not found in the reference list, in order, duplicates kept.
void GetListDifference(const PackageList &reference, const PackageList &list, PackageList &result);

// Walks list once: entries not found in the reference list go to notFound, those found to found.
void SplitByMembership(const PackageList &reference, const PackageList &list, PackageList &notFound, PackageList &found);
// The same operation under the names the steps of the repackaging call it by.
inline void SplitByMembership2(const PackageList &reference, const PackageList &list, PackageList &notFound,
                               PackageList &found) {
    SplitByMembership(reference, list, notFound, found);
}
inline void SplitByMembership3(const PackageList &reference, const PackageList &list, PackageList &notFound,
                               PackageList &found) {
    SplitByMembership(reference, list, notFound, found);
}

// Places each required feature f at the lowest level v (1 to L, the first bound of featureSets)
// whose cell (v, f) is 1: a new slot of levelMatrix (levels 0 to L by slots, the last slot a spare
// one of zeros) holding f in row v; the chosen level is the highest level placed (0 when none).
// A feature no level includes goes to notInRegion. A feature outside the matrix's second bound adds
// "WARNING: Feature not recognized <f>" to the load's errors and is placed at level 1.
// Then the combined level: below target release 26, a chosen level of 3 to 6 becomes 7 when some
// feature placed at 3 or 4 is in neither level 5 nor 6 and some feature placed at 5 or 6 is in
// neither level 3 nor 4; from release 26, a chosen level of 3 or 4 becomes 5 when some feature
// placed at 3 is not in level 4 and some placed at 4 is not in level 3.
// Reads of featureSets are bounds-checked: a cell outside the matrix (a matrix of fewer levels than
// the combined check reads, a feature beyond its rows) counts 0. The level matrix has at least the
// rows 0 and 1, so a feature not recognized has its row.
void SelectPackageLevels(const state::Array2D<int16_t> &featureSets, const PackageList &required,
                         PackageList &notInRegion, state::Array2D<int16_t> &levelMatrix, int16_t &chosenLevel,
                         double targetRelease, LoadContext &context);

// The five steps on the lists of the loaded release (gaRls..., as the feature-set loader builds
// them: element 0 holding 0, the numbers from index 1; membership reads their numbers only): gaRetiredFeatures,
// gaSystemSpecificFeatures, gaOptionalFeatures, gaRequiredFeatures, gaFeaturesNotInRegion,
// gaLevelMatrix and giServiceLevel, from gaPackages. The release compared is gsTargetRelease.
void RepackageRelease(LoadState &state, LoadContext &context);

// The same five steps on the lists of release 25.40 (gaTgt...): gaTgtRetiredFeatures,
// gaTgtSystemSpecificFeatures, gaTgtOptionalFeatures, gaRequiredFeatures (written again),
// gaTgtFeaturesNotInRegion, gaTgtLevelMatrix and giTgtServiceLevel.
void RepackageTarget(LoadState &state, LoadContext &context);

}  // namespace modRePackaging
