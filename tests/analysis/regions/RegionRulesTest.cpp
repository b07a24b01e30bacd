// Site-id validity by region and system type, the regional special case, and the region tests of
// the load dialog, as tables of cases.
#include "analysis/RegionRules.h"

#include "state/LoadState.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// One row of the site-id table. The three texts stand as region, type, id, while IsValidSiteId
// takes id, type, region, so the loop below must reorder them; all three become QString, and a
// swap would still compile.
struct SiteIdCase {
    const char16_t *region;
    const char16_t *sysType;
    const char16_t *id;
    bool valid;
};

// "Vanta 34C" also contains "34", so the "34C" rule has to be tried before the one for small
// types: "12345678" has 8 characters and would fail the 6-character rule. Likewise the rows for
// named regions must come before the catch-all of 3 to 8 characters, which would accept "123456"
// for a "34C" in EUROPE.
TEST(IsValidSiteId, firstMatchingRowDecides) {
    // Most groups hold ids on both sides of a length limit, so a limit moved by one fails a row.
    // "1.5E+003" passes because it has 8 characters and reads as a number; eight blanks have the
    // right length but leave nothing after trimming. "EUROPE " with its trailing blank falls
    // through to the catch-all, where the three letters "ABC" are enough.
    const SiteIdCase cases[] = {
        // EUROPE / U.K. - BT, type containing "34C": exactly 8 characters, numeric once trimmed.
        {u"EUROPE", u"Vanta 34C", u"12345678", true},
        {u"EUROPE", u"Vanta 34C", u" 1234567", true},
        {u"EUROPE", u"Vanta 34C", u"1234567 ", true},
        {u"EUROPE", u"Vanta 34C", u"1234567A", false},
        {u"EUROPE", u"Vanta 34C", u"123456", false},
        {u"EUROPE", u"Vanta 34C", u"123456789", false},
        {u"U.K. - BT", u"34C", u"-1234567", true},
        {u"U.K. - BT", u"34C", u"1.5E+003", true},
        {u"U.K. - BT", u"34C", u"        ", false},
        // EUROPE / U.K. - BT, small type without "34C": exactly 6 characters, numeric.
        {u"U.K. - BT", u"Vanta 34", u"123456", true},
        {u"U.K. - BT", u"Vanta 34", u"1234567", false},
        {u"U.K. - BT", u"Vanta 34", u"12345X", false},
        {u"EUROPE", u"Vanta 34E", u" 12345", true},
        // EUROPE / U.K. - BT, large type: 6 to 9 characters of any kind.
        {u"EUROPE", u"Vanta 81", u"ABCDEF", true},
        {u"EUROPE", u"Vanta 81", u"ABCDEFGHI", true},
        {u"EUROPE", u"Vanta 81", u"ABCDE", false},
        {u"EUROPE", u"Vanta 81", u"ABCDEFGHIJ", false},
        {u"U.K. - BT", u"", u"      ", true},
        // JAPAN / ASIA-PAC.: 6, 7 or 8 characters, any system.
        {u"JAPAN", u"Vanta 34", u"ABCDEF", true},
        {u"ASIA-PAC.", u"Vanta 81", u"ABCDEFGH", true},
        {u"ASIA-PAC.", u"Vanta 81", u"ABCDE", false},
        {u"JAPAN", u"Vanta 81", u"ABCDEFGHI", false},
        // CALA / NA: small 6 to 8, large exactly 6.
        {u"NA", u"Vanta 34", u"123456", true},
        {u"NA", u"Vanta 34", u"1234567", true},
        {u"NA", u"Vanta 34", u"12345678", true},
        {u"NA", u"Vanta 34", u"123456789", false},
        {u"CALA", u"Vanta 81", u"123456", true},
        {u"CALA", u"Vanta 81", u"1234567", false},
        {u"NA", u"Vanta 81", u"12345", false},
        // Any other region, the empty one included: 3 to 8 characters.
        {u"", u"Vanta 34C", u"abc", true},
        {u"", u"Vanta 34C", u"ab", false},
        {u"OTHER", u"Vanta 81", u"12345678", true},
        {u"OTHER", u"Vanta 81", u"123456789", false},
        // Regions compare exactly and case-sensitively.
        {u"europe", u"Vanta 34C", u"ABC", true},
        {u"Na", u"Vanta 81", u"1234567", true},
        {u"EUROPE ", u"Vanta 34C", u"ABC", true},
        // "34C" is searched case-sensitively: "34c" is an ordinary small type.
        {u"EUROPE", u"Vanta 34c", u"123456", true},
    };
    for (const auto &c : cases) {
        const QString region = QString::fromUtf16(c.region);
        const QString sysType = QString::fromUtf16(c.sysType);
        const QString id = QString::fromUtf16(c.id);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure. The message
        // quotes each text because leading and trailing blanks decide some rows.
        EXPECT_EQ(TLMAIN::IsValidSiteId(id, sysType, region), c.valid)
            << "region '" << region.toStdString() << "' type '" << sysType.toStdString() << "' id '"
            << id.toStdString() << "'";
    }
}

// The id of a small EUROPE or U.K. - BT system is a number in the general syntax (digits with a
// sign, decimal point or exponent, blanks around): not in the runtime's wider one. Each id is
// padded with blanks to the row's length (8 for "34C", 6 for other small types).
TEST(IsValidSiteId, idIsANumberInTheGeneralSyntax) {
    // The id is written without its padding, and the one expected answer holds for both lengths
    // and both regions.
    struct Case {
        const char16_t *id;
        bool valid;
    };
    // "1E2" is a number but "1D2" is not, so only E introduces an exponent. In "12\t" the tab is
    // not taken for a blank. The empty id becomes a run of blanks once padded and is refused as no
    // number.
    const Case cases[] = {
        {u"&H10", false},     {u"&O17", false}, {u"1,234567", false}, {u"1D2", false}, {u"1E2", true},
        {u" 12", true},       {u"12\t", false}, {u"", false},         {u"+1", true},   {u"-1", true},
        {u"007", true},       {u"12345", true}, {u"1.5", true},       {u"12A", false},
    };
    for (const auto &c : cases) {
        // Each type goes with the exact length its rule demands, so the length test passes and the
        // number syntax alone decides the result.
        for (const auto &[sysType, length] : {std::pair{u"Vanta 34C", 8}, std::pair{u"Vanta 34", 6}}) {
            const QString id = QString::fromUtf16(c.id);
            // leftJustified does not shorten a longer text, so such an id would be refused for its
            // length and prove nothing about its syntax. This concerns "1,234567": its 8
            // characters fit "34C" but not the 6 of "Vanta 34".
            if (id.size() > length)
                continue;
            // Blanks are added on the right only, so " 12" padded to 8 has one blank before the
            // number and five after it, covering both sides.
            const QString padded = id.leftJustified(length, u' ');
            for (const char16_t *region : {u"EUROPE", u"U.K. - BT"})
                EXPECT_EQ(TLMAIN::IsValidSiteId(padded, QString::fromUtf16(sysType), QString::fromUtf16(region)),
                          c.valid)
                    << "type '" << QString::fromUtf16(sysType).toStdString() << "' id '" << padded.toStdString() << "'";
        }
    }
}

// One row of the special-case table, its texts in the order in which IsRegionSpecialCase takes
// them. The release is text, since the rule has to cope with entries such as "N/A".
struct SpecialCase {
    const char16_t *region;
    const char16_t *site;
    const char16_t *sysType;
    const char16_t *release;
    bool special;
};

// U.K. - BT is enough by itself, even with the other texts empty. ASIA-PAC. needs three more
// things together: a site other than exactly "Australia/NewZealand", a small type, and a release
// strictly between 22.00 and 24.20. The false rows for ASIA-PAC. each break one of these, so a
// failing row points to the condition concerned.
TEST(IsRegionSpecialCase, ukBtAlwaysAsiaPacSmallSystemsBetween22And24_2) {
    const SpecialCase cases[] = {
        {u"U.K. - BT", u"", u"", u"", true},
        {u"U.K. - BT", u"Australia/NewZealand", u"Vanta 81", u"25.40", true},
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"24.15", true},
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"22.01", true},
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"24.19", true},
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"22.00", false},   // lower bound excluded
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"24.20", false},   // upper bound excluded
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"24.2099", false}, // only five characters count
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"23.1x", true},    // leading number of "23.1x"
        {u"ASIA-PAC.", u"Singapore", u"Vanta 34", u"N/A", false},     // no number reads as 0
        {u"ASIA-PAC.", u"Singapore", u"Vanta 81", u"24.15", false},   // large system
        {u"ASIA-PAC.", u"Australia/NewZealand", u"Vanta 34", u"24.15", false},
        {u"ASIA-PAC.", u"australia/newzealand", u"Vanta 34", u"24.15", true},
        {u"asia-pac.", u"Singapore", u"Vanta 34", u"24.15", false},
        {u"EUROPE", u"France", u"Vanta 34", u"24.15", false},
        {u"", u"", u"", u"", false},
    };
    for (const auto &c : cases) {
        const QString region = QString::fromUtf16(c.region);
        const QString site = QString::fromUtf16(c.site);
        const QString sysType = QString::fromUtf16(c.sysType);
        const QString release = QString::fromUtf16(c.release);
        EXPECT_EQ(modTools::IsRegionSpecialCase(region, site, sysType, release), c.special)
            << region.toStdString() << " / " << site.toStdString() << " / " << sysType.toStdString() << " / "
            << release.toStdString();
    }
}

// The overload taking a LoadState must pick the same four values out of two sub-states. The steps
// build on each other, each changing a single field, so their order matters.
TEST(IsRegionSpecialCase, readsTheLoadedSystemFromTheLoadState) {
    LoadState state;
    state.region.gsRegion = QStringLiteral("ASIA-PAC.");
    state.region.gsSiteLocation = QStringLiteral("Singapore");
    state.identity.gsSysType = QStringLiteral("Vanta 34");
    state.identity.gsReleaseIssue = QStringLiteral("24.15");
    EXPECT_TRUE(modTools::IsRegionSpecialCase(state));
    state.region.gsSiteLocation = QStringLiteral("Australia/NewZealand");
    EXPECT_FALSE(modTools::IsRegionSpecialCase(state));
    // The site is still "Australia/NewZealand" from the step before, which shows that U.K. - BT
    // wins without regard to the site.
    state.region.gsRegion = QStringLiteral("U.K. - BT");
    EXPECT_TRUE(modTools::IsRegionSpecialCase(state));
}

// In the table a region that offers a new system does exactly one of two things: it chooses a
// release (EUROPE, U.K. - BT) or builds the order by hand (NA, CALA). The others do none of the
// three, and "Europe" shows that case matters here too.
TEST(LoadDialogRegionRules, whichRegionsOfferWhat) {
    struct Case {
        const char16_t *region;
        bool newSystem, choosesRelease, byHand;
    };
    const Case cases[] = {
        {u"EUROPE", true, true, false},    {u"U.K. - BT", true, true, false}, {u"NA", true, false, true},
        {u"CALA", true, false, true},      {u"JAPAN", false, false, false},   {u"ASIA-PAC.", false, false, false},
        {u"", false, false, false},        {u"Europe", false, false, false},
    };
    for (const auto &c : cases) {
        const QString region = QString::fromUtf16(c.region);
        EXPECT_EQ(analysis::RegionOffersNewSystem(region), c.newSystem) << region.toStdString();
        EXPECT_EQ(analysis::RegionChoosesRelease(region), c.choosesRelease) << region.toStdString();
        EXPECT_EQ(analysis::RegionBuildsOrderByHand(region), c.byHand) << region.toStdString();
    }
}

// The answer changes between 23.99 and 24.00, so 23.10 does not count as above release 23. "9.00"
// guards against comparing as text, where "9" would sort after "2", and "30" shows that a release
// needs no decimals. An empty release does not ask.
TEST(LoadDialogRegionRules, typeOfSystemIsAskedAboveRelease23OutsideUkBt) {
    // siteUkBt is handed over as a flag, not worked out from a region; when set it suppresses the
    // question even for 25.40.
    struct Case {
        const char16_t *release;
        bool siteUkBt;
        bool asks;
    };
    const Case cases[] = {
        {u"25.40", false, true}, {u"24.00", false, true}, {u"23.10", false, false}, {u"23.99", false, false},
        {u"25.40", true, false}, {u"", false, false},     {u"9.00", false, false},  {u"30", false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(analysis::AsksTypeOfSystem(QString::fromUtf16(c.release), c.siteUkBt), c.asks)
            << QString::fromUtf16(c.release).toStdString() << " ukbt " << c.siteUkBt;
}

// The two digits must be adjacent but may stand anywhere in the name, so a suffix as in "VNT34C"
// does no harm. An empty type counts as large, which is why the site-id table lets U.K. - BT with
// no type accept six blanks.
TEST(IsSmallSystem, typeNameContains34) {
    EXPECT_TRUE(analysis::IsSmallSystem(u"Vanta 34"));
    EXPECT_TRUE(analysis::IsSmallSystem(u"VNT34C"));
    EXPECT_FALSE(analysis::IsSmallSystem(u"Vanta 3 4"));
    EXPECT_FALSE(analysis::IsSmallSystem(u""));
}

}  // namespace
