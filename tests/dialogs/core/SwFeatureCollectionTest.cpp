// The keyed list of optional features: insertion order, keys without regard to case, and the
// runtime's errors for a refused change, which leaves the list as it was.
#include "dialogs/SwFeatureCollection.h"

#include "platform/Errors.h"
#include "support/Failures.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::FailureOf;

namespace {

clsSwFeature Feature(int16_t number, const char *mnemonic, bool desired, const char *description) {
    return {number, QString::fromLatin1(mnemonic), desired, QString::fromLatin1(description)};
}

// Each feature is stored under its own mnemonic, so lookups by key and by position can be checked
// against each other. The list is built anew on each call, which lets one call supply the list to
// change and another the expected result.
SwFeatureCollection ThreeFeatures() {
    SwFeatureCollection list;
    for (const clsSwFeature &f : {Feature(10, "ACDA", true, "ACD package A"), Feature(20, "BRTE", false, "Basic routing"),
                                  Feature(30, "CNDA", true, "Call name display")})
        list.Add(f, f.Mnemonic);
    return list;
}

std::vector<QString> Mnemonics(const SwFeatureCollection &list) {
    std::vector<QString> out;
    for (const clsSwFeature &f : list.Features())
        out.push_back(f.Mnemonic);
    return out;
}

}  // namespace

TEST(SwFeatureCollection, keepsTheOrderOfAddingAndFindsByPositionAndKey) {
    SwFeatureCollection list = ThreeFeatures();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(Mnemonics(list), (std::vector<QString>{QStringLiteral("ACDA"), QStringLiteral("BRTE"), QStringLiteral("CNDA")}));
    // Positions count from 1, so 2 is BRTE, the middle one of the three.
    EXPECT_EQ(list.Item(2), Feature(20, "BRTE", false, "Basic routing"));
    EXPECT_EQ(list.Item(QStringLiteral("cnda")).Number, 30);   // keys match in any letter case
    EXPECT_TRUE(list.Contains(QStringLiteral("Acda")));

    // A feature changed through the list stays changed in it.
    list.Item(1).Desired = false;
    // Writes and reads take opposite routes: ACDA is changed by position and read by key, BRTE
    // changed by key and read by position. Item must hand out the stored feature itself; with a
    // copy the change would be lost.
    list.Item(QStringLiteral("BRTE")).Desired = true;
    EXPECT_FALSE(list.Item(QStringLiteral("ACDA")).Desired);
    EXPECT_TRUE(list.Item(2).Desired);

    // Removal closes the gap: CNDA moves up from position 3 to 2, so a position noted before a
    // removal may afterwards name another feature.
    list.Remove(QStringLiteral("brte"));
    EXPECT_EQ(Mnemonics(list), (std::vector<QString>{QStringLiteral("ACDA"), QStringLiteral("CNDA")}));
    EXPECT_EQ(list.Item(2).Number, 30);
}

TEST(SwFeatureCollection, aRefusedChangeRaisesTheRuntimeErrorAndLeavesTheListAsItWas) {
    // The valid positions here are 1 to 3, so 0 and 4 are the nearest ones outside. An absent key
    // and a bad position raise different errors.
    const struct {
        const char *what;
        int error;
        std::function<void(SwFeatureCollection &)> change;
    } cases[] = {
        {"a key already present", platform::vberr::kKeyAlreadyAssociated,
         [](SwFeatureCollection &l) { l.Add(Feature(40, "BRTE", true, "again"), QStringLiteral("BRTE")); }},
        {"a key present in another case", platform::vberr::kKeyAlreadyAssociated,
         [](SwFeatureCollection &l) { l.Add(Feature(40, "brte", true, "again"), QStringLiteral("brte")); }},
        {"removing an absent key", platform::vberr::kInvalidProcedureCall,
         [](SwFeatureCollection &l) { l.Remove(QStringLiteral("ZZZZ")); }},
        {"looking up an absent key", platform::vberr::kInvalidProcedureCall,
         [](SwFeatureCollection &l) { l.Item(QStringLiteral("ZZZZ")); }},
        {"position 0", platform::vberr::kSubscriptOutOfRange, [](SwFeatureCollection &l) { l.Item(0); }},
        {"a position past the end", platform::vberr::kSubscriptOutOfRange, [](SwFeatureCollection &l) { l.Item(4); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SwFeatureCollection list = ThreeFeatures();
        QString text;
        EXPECT_EQ(FailureOf([&] { c.change(list); }, &text), c.error);
        EXPECT_EQ(text, platform::VbError::standardText(c.error));
        // Comparing with a fresh list also catches a change half made, such as an entry appended
        // before its key was refused.
        EXPECT_EQ(list, ThreeFeatures());
    }
}
