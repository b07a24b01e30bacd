// Region and site-identity rules.
#include "analysis/RegionRules.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

namespace analysis {

bool IsSmallSystem(QStringView sysType) {
    return sysType.contains(u"34");
}

bool RegionOffersNewSystem(QStringView region) {
    return region == kRegionNa || region == kRegionCala || region == kRegionUkBt || region == kRegionEurope;
}

bool RegionChoosesRelease(QStringView region) {
    return region == kRegionUkBt || region == kRegionEurope;
}

bool RegionBuildsOrderByHand(QStringView region) {
    return region == kRegionNa || region == kRegionCala;
}

// The first two characters decide: "24.05" gives 24 and asks, "23.50" gives 23 and does not.
bool AsksTypeOfSystem(QStringView release, bool siteUkBt) {
    return !siteUkBt && vb::Val(vb::Left(release, 2)) > 23;
}

}  // namespace analysis

namespace TLMAIN {

bool IsValidSiteId(QStringView id, QStringView sysType, QStringView region) {
    using namespace analysis;
    const qsizetype length = id.size();
    const bool small = IsSmallSystem(sysType);
    // The first matching row decides.
    if (region == kRegionEurope || region == kRegionUkBt) {
        // A number in the general syntax, blanks around it allowed: "&H10", "1,234567" or a TAB
        // make no site id, though the runtime's IsNumeric takes them.
        if (sysType.contains(u"34C"))
            return length == 8 && vb::IsDecimalNumber(id);
        // A "34C" type also contains "34", so this test has to follow the one for "34C"; placed
        // before it, it would demand six characters where eight are required.
        if (small)
            return length == 6 && vb::IsDecimalNumber(id);
        // Other system types in these two regions pass on length alone, letters included.
        return length >= 6 && length <= 9;
    }
    if (region == kRegionJapan || region == kRegionAsiaPac)
        return length >= 6 && length <= 8;
    if (region == kRegionCala || region == kRegionNa)
        return small ? (length >= 6 && length <= 8) : length == 6;
    // Any region not named above ends here, an empty one included.
    return length >= 3 && length <= 8;
}

}  // namespace TLMAIN

namespace modTools {

bool IsRegionSpecialCase(QStringView region, QStringView siteLocation, QStringView sysType,
                         QStringView releaseIssue) {
    using namespace analysis;
    // Decided before the release is looked at, so this region qualifies with any release and
    // system type.
    if (region == kRegionUkBt)
        return true;
    // Five characters cover "RR.II" and drop a letter after it: "23.05B" is read as 23.05 and lies
    // inside the range, while "22.00" and "24.20" fall on its limits and stay outside.
    const double release = vb::Val(vb::Left(releaseIssue, 5));
    return region == kRegionAsiaPac && siteLocation != kSiteAustraliaNewZealand && IsSmallSystem(sysType) &&
           release > 22 && release < 24.2;
}

bool IsRegionSpecialCase(const LoadState &state) {
    return IsRegionSpecialCase(state.region.gsRegion, state.region.gsSiteLocation, state.identity.gsSysType, state.identity.gsReleaseIssue);
}

}  // namespace modTools
