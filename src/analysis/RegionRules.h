// Region and site-identity rules shared by the load, the reports, the order output and the LD22
// screen: whether a site id has a valid form for a region and system type, whether the loaded
// system falls under the regional special case, and the region tests of the load dialog.
// All are pure functions: they show nothing and change nothing. Every text comparison is exact
// and case-sensitive ("contains" is a case-sensitive substring test).
#pragma once

#include <QString>
#include <QStringView>

struct LoadState;

namespace analysis {

// The region texts of table CTRY_SITE that the rules test for.
inline constexpr QStringView kRegionEurope = u"EUROPE";
inline constexpr QStringView kRegionUkBt = u"U.K. - BT";
inline constexpr QStringView kRegionJapan = u"JAPAN";
inline constexpr QStringView kRegionAsiaPac = u"ASIA-PAC.";
inline constexpr QStringView kRegionCala = u"CALA";
inline constexpr QStringView kRegionNa = u"NA";
// The site location of region ASIA-PAC. that the special case leaves out.
inline constexpr QStringView kSiteAustraliaNewZealand = u"Australia/NewZealand";

// A small system is one whose type name contains "34".
bool IsSmallSystem(QStringView sysType);

// Load dialog: tab "New" can be chosen in regions NA, CALA, U.K. - BT and EUROPE.
bool RegionOffersNewSystem(QStringView region);
// Load dialog: the release choice of tab "New" is offered in regions U.K. - BT and EUROPE.
bool RegionChoosesRelease(QStringView region);
// Load dialog: tab "New" builds an order file by hand in regions NA and CALA.
bool RegionBuildsOrderByHand(QStringView region);
// Load dialog: the type of system (Vanta 34 or other) is asked for a release above 23 (its first
// two characters read as a number) unless the System Defaults site is U.K. - BT.
bool AsksTypeOfSystem(QStringView release, bool siteUkBt);

}  // namespace analysis

namespace TLMAIN {

// True when the id has a valid form for the region and system type. The length counts the
// characters as passed, blanks included; only EUROPE and U.K. - BT small systems test that the
// id is a number (vb::IsDecimalNumber: digits with a sign, point or exponent, blanks around), every
// other row tests the length alone.
bool IsValidSiteId(QStringView id, QStringView sysType, QStringView region);

}  // namespace TLMAIN

namespace modTools {

// True for region U.K. - BT, or for a small system of region ASIA-PAC. outside Australia and
// New Zealand whose release (leading number of the first five characters) lies strictly between
// 22 and 24.2.
bool IsRegionSpecialCase(QStringView region, QStringView siteLocation, QStringView sysType,
                         QStringView releaseIssue);
// The same for the loaded system: gsRegion, gsSiteLocation, gsSysType and gsReleaseIssue.
bool IsRegionSpecialCase(const LoadState &state);

}  // namespace modTools
