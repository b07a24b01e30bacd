// The list operations and the level selection of the repackaging.
#include "analysis/Repackaging.h"

#include "platform/vb/Conversions.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace modRePackaging {
namespace {

// The release from which the combined level is 5 (level 3 against level 4).
constexpr double kLevelsMergedRelease = 26;

// A result list as it is built: it ends in a spare slot until Finish drops it.
class ResultBuilder {
public:
    explicit ResultBuilder(PackageList &list) : list_(list) { list_.assign(1, 0); }
    void append(int16_t x) {
        list_.back() = x;
        list_.push_back(0);
    }
    void finish() {
        if (list_.size() > 1)
            list_.pop_back();
    }

private:
    PackageList &list_;
};

// Cell (level, feature) of a matrix, 0 outside its bounds.
int16_t CellOr0(const state::Array2D<int16_t> &matrix, int level, int feature) {
    if (matrix.isEmpty() || level < 0 || feature < 0 || level > matrix.ubound(1) || feature > matrix.ubound(2))
        return 0;
    return matrix(level, feature);
}

bool InLevel(const state::Array2D<int16_t> &featureSets, int level, int16_t feature) {
    return CellOr0(featureSets, level, feature) == 1;
}

// Whether some feature placed at one of the levels `placed` is in none of the levels `others`.
bool PlacedOutside(const state::Array2D<int16_t> &featureSets, const state::Array2D<int16_t> &levelMatrix,
                   std::initializer_list<int> placed, std::initializer_list<int> others) {
    const int spareSlot = levelMatrix.ubound(2);  // the last slot is the spare one
    for (int k = 0; k < spareSlot; ++k) {
        for (int v : placed) {
            const int16_t f = CellOr0(levelMatrix, v, k);
            if (f == 0)
                continue;
            if (std::none_of(others.begin(), others.end(), [&](int w) { return InLevel(featureSets, w, f); }))
                return true;
        }
    }
    return false;
}

}  // namespace

bool IsListed(const PackageList &reference, int16_t x) {
    if (reference.empty())
        return false;
    return std::find(reference.begin(), reference.end() - 1, x) != reference.end() - 1;
}

void GetListDifference(const PackageList &reference, const PackageList &list, PackageList &result) {
    const PackageList walked = list;  // the result may be the list itself
    ResultBuilder built(result);
    for (int16_t x : walked)
        if (!IsListed(reference, x))
            built.append(x);
    built.finish();
}

void SplitByMembership(const PackageList &reference, const PackageList &list, PackageList &notFound, PackageList &found) {
    const PackageList walked = list;
    ResultBuilder out(notFound);
    ResultBuilder in(found);
    for (int16_t x : walked) {
        if (IsListed(reference, x))
            in.append(x);
        else
            out.append(x);
    }
    out.finish();
    in.finish();
}

void SelectPackageLevels(const state::Array2D<int16_t> &featureSets, const PackageList &required,
                         PackageList &notInRegion, state::Array2D<int16_t> &levelMatrix, int16_t &chosenLevel,
                         double targetRelease, LoadContext &context) {
    const int levels = featureSets.isEmpty() ? 0 : featureSets.ubound(1);
    const int features = featureSets.isEmpty() ? -1 : featureSets.ubound(2);
    const PackageList walked = required;
    chosenLevel = 0;
    ResultBuilder missing(notInRegion);
    levelMatrix.redim(std::max(levels, 1), 0);

    const auto place = [&](int level, int16_t f) {
        const int slot = levelMatrix.ubound(2);
        levelMatrix.redim(levelMatrix.ubound(1), slot + 1, true);
        levelMatrix(level, slot) = f;
        chosenLevel = std::max<int16_t>(chosenLevel, static_cast<int16_t>(level));
    };
    for (int16_t f : walked) {
        if (f < 0 || f > features) {
            context.addError(QStringLiteral("WARNING: Feature not recognized ") + QString::number(f));
            place(1, f);
            continue;
        }
        bool placed = false;
        for (int v = 1; v <= levels && !placed; ++v) {
            if (featureSets(v, f) == 1) {
                place(v, f);
                placed = true;
            }
        }
        if (!placed)
            missing.append(f);
    }
    missing.finish();

    if (targetRelease < kLevelsMergedRelease) {
        if (chosenLevel < 3 || chosenLevel > 6)
            return;
        if (PlacedOutside(featureSets, levelMatrix, {3, 4}, {5, 6}) &&
            PlacedOutside(featureSets, levelMatrix, {5, 6}, {3, 4}))
            chosenLevel = kCombinedLevelBefore26;
    } else {
        if (chosenLevel != 3 && chosenLevel != 4)
            return;
        if (PlacedOutside(featureSets, levelMatrix, {3}, {4}) && PlacedOutside(featureSets, levelMatrix, {4}, {3}))
            chosenLevel = kCombinedLevelFrom26;
    }
}

namespace {

// A list of the feature-set loader (element 0 holding 0, the numbers from index 1 on) in the
// layout membership reads: its numbers, then the spare slot. Without it the loader's last number
// would never be found and its leading 0 would find the empty slot 0 of gaPackages. A 0 among the
// numbers is package 0 and is kept. The system list of a machine type without features of its
// own is [0, 0]: both elements are placeholders (noFeaturesShape).
PackageList AsReference(const PackageList &loaded, bool noFeaturesShape = false) {
    PackageList reference;
    if (!(noFeaturesShape && loaded == PackageList{0, 0}))
        reference.assign(loaded.begin() + std::min<std::ptrdiff_t>(1, std::ssize(loaded)), loaded.end());
    reference.push_back(0);
    return reference;
}

struct ReleaseLists {
    const PackageList &retired;
    const PackageList &system;
    const PackageList &exceptions;
    const PackageList &options;
    const state::Array2D<int16_t> &featureSets;
    PackageList &retiredFeatures;
    PackageList &systemFeatures;
    PackageList &optionalFeatures;
    PackageList &notInRegion;
    state::Array2D<int16_t> &levelMatrix;
    int16_t &level;
};

void Repackage(LoadState &state, const ReleaseLists &lists, LoadContext &context) {
    FeatureState &f = state.features;
    // The empty slot 0 of gaPackages is walked as an entry no release list holds, so a package 0
    // of a release list finds only a real package 0; it ends in the required list as 0 again.
    constexpr int16_t kPlaceholder = std::numeric_limits<int16_t>::min();
    PackageList packages = f.gaPackages;
    if (!packages.empty())
        packages.front() = kPlaceholder;
    PackageList a, b, c;
    SplitByMembership(AsReference(lists.retired), packages, a, lists.retiredFeatures);
    SplitByMembership3(AsReference(lists.system, true), a, b, lists.systemFeatures);
    GetListDifference(AsReference(lists.exceptions), b, c);
    SplitByMembership2(AsReference(lists.options), c, f.gaRequiredFeatures, lists.optionalFeatures);
    std::replace(f.gaRequiredFeatures.begin(), f.gaRequiredFeatures.end(), kPlaceholder, int16_t{0});
    SelectPackageLevels(lists.featureSets, f.gaRequiredFeatures, lists.notInRegion, lists.levelMatrix, lists.level,
                        vb::Val(state.control.gsTargetRelease), context);
}

}  // namespace

void RepackageRelease(LoadState &state, LoadContext &context) {
    FeatureState &f = state.features;
    Repackage(state,
              {f.gaRlsRetiredPkgs, f.gaRlsSystemPkgs, f.gaRlsExceptPkgs, f.gaRlsOptionPkgs, f.gaFeatureSets,
               f.gaRetiredFeatures, f.gaSystemSpecificFeatures, f.gaOptionalFeatures, f.gaFeaturesNotInRegion,
               f.gaLevelMatrix, f.giServiceLevel},
              context);
}

void RepackageTarget(LoadState &state, LoadContext &context) {
    FeatureState &f = state.features;
    Repackage(state,
              {f.gaTgtRetiredPkgs, f.gaTgtSystemPkgs, f.gaTgtExceptPkgs, f.gaTgtOptionPkgs, f.gaTgtFeatureSets,
               f.gaTgtRetiredFeatures, f.gaTgtSystemSpecificFeatures, f.gaTgtOptionalFeatures,
               f.gaTgtFeaturesNotInRegion, f.gaTgtLevelMatrix, f.giTgtServiceLevel},
              context);
}

}  // namespace modRePackaging
