// The per-TN lists carried onto the census cards: small-system smallSlots and large-system modules
// through the superloops, the SUPL test, the generic types of "BLANK" cards, the configured units
// adding up, and the failures naming the TN.
#include "analysis/census/CardLists.h"

#include "platform/ComponentErrors.h"
#include "state/UnusedPorts.h"
#include "support/Failures.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;
namespace comperr = platform::comperr;

// A large system: superloop 16 with module 1 on side 0 and module 2 on side 1, superloop 20 with
// module 3 on side 0 and no controller on side 1; loop 24 is no superloop. Every card "BLANK".
struct Large {
    // The vector is indexed by the module number itself, so four elements cover modules 1 to 3.
    // Element 0 belongs to no controller, and the tests check that nothing is written to it.
    std::vector<tIPEModule> modules = std::vector<tIPEModule>(4);
    std::vector<tSmallSlot> smallSlots;
    QString sysType = QStringLiteral("Vanta 89C");
    std::vector<tSuperloop> superloops;
    QStringList usage;
    bool noSup = false;
    bool noXpe = false;

    Large() {
        // Controllers1 names the module of shelf half 0 and Controllers2 that of half 1: TN "016 1
        // 02" goes through superloop 16, half 1, to module 2, and its last field picks slot 2.
        tSuperloop s16;
        s16.SuperloopNo = 16;
        s16.Controllers1 = QStringLiteral("01");
        s16.Controllers2 = QStringLiteral("02");
        tSuperloop s20;
        s20.SuperloopNo = 20;
        s20.Controllers1 = QStringLiteral("03");
        // "N/A" leads to no module, so a TN on this half, such as "020 1 09", is passed over
        // without a failure.
        s20.Controllers2 = QStringLiteral("N/A");
        superloops = {s16, s20, tSuperloop{}};
        // The usage table holds loops 0 to 255. A set on loop 300 lies beyond it and is a failure,
        // while one on loop 24, marked TERM, is just passed over.
        for (int i = 0; i < 256; ++i)
            usage << QStringLiteral("SPARE");
        usage[16] = usage[20] = QStringLiteral("SUPL");
        usage[24] = QStringLiteral("TERM");
        for (tIPEModule &m : modules)
            for (tIPECard &c : m.Cards)
                c.CardCode = QStringLiteral("BLANK   ");
    }
    // Built anew for each call, so a flag, system type or controller changed beforehand counts.
    // The tests read the results back from the members of Large, which the Apply functions write
    // through this value.
    ModNonFBP::CensusCards cards() { return {modules, smallSlots, sysType, superloops, usage, noSup, noXpe}; }
    const tIPECard &card(int module, int slot) const { return modules[module].Cards[slot]; }
};

// One row of the unused-units table: the TN, the list it came from ("500" or "2000") and the
// number of free units as text.
std::shared_ptr<clsLCunusedPorts> Unit(const char *tn, const char *list, const char *ports) {
    auto unit = std::make_shared<clsLCunusedPorts>();
    unit->SlotNumber = QString::fromLatin1(tn);
    unit->LUVUSection = QString::fromLatin1(list);
    unit->UnusedPorts = QString::fromLatin1(ports);
    return unit;
}

// The cast is needed because a braced return value does not accept an int that narrows to int16_t.
tSetListEntry Sets(const char *tn, int count, const char *type) { return {QString::fromLatin1(tn), static_cast<int16_t>(count), QString::fromLatin1(type)}; }

// The four lists are applied one after the other to the same cards, so the configured units add up
// across sets, consoles and power TNs, and a card type given by one list is what the next one
// finds.
TEST(CardLists, largeSystemCardsTakeTheListsThroughTheSuperloops) {
    Large s;
    // Slot 3 of module 1 is in both lists: 2 + 5 gives "7", and the card stays "AnalogLC" from the
    // 500 list because it is no longer "BLANK" when the 2000 list reaches it. The unit with an
    // empty TN is passed over.
    ModNonFBP::ApplyUnusedPorts(s.cards(), {Unit("016 0 01", "500", "3"), Unit("016 1 02", "2000", "4"),
                                            // a card of both lists shows the sum
                                            Unit("016 0 03", "500", "2"), Unit("016 0 03", "2000", "5"),
                                            // no SUPL test for the units, but superloop 24 is not in the table
                                            Unit("024 0 04", "500", "1"), Unit("", "500", "7")});
    // On a "BLANK" card the set type chooses the generic card: 500 gives "AnalogLC", 3904
    // "DigitalLC", and both zt4 and TX1 "ZT4_LC". The lower-case zt4 checks that case does not
    // matter.
    ModNonFBP::ApplySetList(s.cards(), {Sets("016 0 01", 2, "500"), Sets("016 0 05", 5, "500"), Sets("016 0 06", 1, "zt4"),
                                        Sets("016 0 07", 1, "TX1"), Sets("016 0 08", 3, "3904"),
                                        // not on a SUPL loop, or on a shelf half without controller
                                        Sets("024 0 09", 1, "500"), Sets("020 1 09", 1, "500")});
    // A console adds one configured unit but gives no card type: slot 10 of module 3 counts "1"
    // and stays "BLANK".
    ModNonFBP::ApplyConsoleList(s.cards(), {{QStringLiteral("016 0 05"), QStringLiteral("ATT")},
                                            {QStringLiteral("020 0 10"), QStringLiteral("ATT")}});
    // A TN listed twice counts twice. Slot 5 of module 1 thus ends at 5 sets + 1 console + 2 power
    // TNs = "8".
    ModNonFBP::ApplyPowerDataList(s.cards(), {QStringLiteral("016 0 05"), QStringLiteral("016 0 05"), QStringLiteral("020 0 11")});

    // The rows of module 0 make sure that a TN without a usable superloop is dropped and does not
    // land on element 0 of the module table.
    const struct {
        int module, slot;
        const char *code, *unused, *configured;
    } expected[] = {
        {1, 1, "AnalogLC", "3", "2"},   {2, 2, "DigitalLC", "4", ""},   {1, 3, "AnalogLC", "7", ""},
        {1, 5, "AnalogLC", "", "8"},    {1, 6, "ZT4_LC  ", "", "1"},    {1, 7, "ZT4_LC  ", "", "1"},
        {1, 8, "DigitalLC", "", "3"},   {1, 9, "BLANK   ", "", ""},     {2, 9, "BLANK   ", "", ""},
        {0, 9, "BLANK   ", "", ""},     {3, 10, "BLANK   ", "", "1"},
        // a power TN on a card with no units and no sets: its empty count reads as 0
        {3, 11, "BLANK   ", "", "1"},   {0, 4, "BLANK   ", "", ""},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(testing::Message() << "module " << e.module << " slot " << e.slot);
        const tIPECard &card = s.card(e.module, e.slot);
        EXPECT_EQ(card.CardCode, QLatin1String(e.code));
        EXPECT_EQ(card.UnusedPorts, QLatin1String(e.unused));
        EXPECT_EQ(card.ConfiguredUnits, QLatin1String(e.configured));
    }
}

TEST(CardLists, largeSystemWithoutSupOrXpeChangesNothing) {
    for (const bool noSup : {true, false}) {
        Large s;
        s.noSup = noSup;
        // Exactly one of the two flags is set in each round, so either of them alone must stop the
        // lists, although superloop 16 and its modules are in the table.
        s.noXpe = !noSup;
        ModNonFBP::ApplyUnusedPorts(s.cards(), {Unit("016 0 01", "500", "3")});
        ModNonFBP::ApplySetList(s.cards(), {Sets("016 0 01", 2, "500")});
        // Slot 2 is named by the power list alone, so its empty count shows that this list stopped
        // too.
        ModNonFBP::ApplyPowerDataList(s.cards(), {QStringLiteral("016 0 02")});
        EXPECT_EQ(s.card(1, 1).CardCode, u"BLANK   ");
        EXPECT_TRUE(s.card(1, 1).UnusedPorts.isEmpty());
        EXPECT_TRUE(s.card(1, 2).ConfiguredUnits.isEmpty());
    }
}

// On a small system the first TN field is the slot number: "9" in the unused units and "009 0 01"
// in the set list both mean slot 9.
TEST(CardLists, smallSystemSlotsByTheirNumber) {
    Large s;
    s.sysType = QStringLiteral("Vanta 34C");
    s.noSup = s.noXpe = true;  // not read on a small system
    // The slots run from 0 to 50, so the unit on "51" and the sets on "060 0 01" fall outside and
    // must be passed over without a failure.
    s.smallSlots.resize(51);
    for (tSmallSlot &slot : s.smallSlots)
        slot.CardCode = QStringLiteral("BLANK   ");
    // A card already identified keeps its code: slot 10 takes the 6 free units of the 2000 list
    // but does not become "DigitalLC".
    s.smallSlots[10].CardCode = QStringLiteral("KXDG16AA");
    ModNonFBP::ApplyUnusedPorts(s.cards(), {Unit("9", "500", "2"), Unit("10", "2000", "6"), Unit("51", "500", "1")});
    ModNonFBP::ApplySetList(s.cards(), {Sets("009 0 01", 3, "500"), Sets("004 0 01", 2, "3904"), Sets("060 0 01", 2, "500")});
    ModNonFBP::ApplyConsoleList(s.cards(), {{QStringLiteral("010 0 01"), QStringLiteral("ATT")}});
    // Slot 10 reaches "2" from one console and one power TN. Slot 5 has the power TN alone, which
    // counts "1" and leaves the card "BLANK".
    ModNonFBP::ApplyPowerDataList(s.cards(), {QStringLiteral("010 0 02"), QStringLiteral("005 0 00")});
    EXPECT_EQ(s.smallSlots[9].CardCode, u"AnalogLC");
    EXPECT_EQ(s.smallSlots[9].UnusedPorts, u"2");
    EXPECT_EQ(s.smallSlots[9].ConfiguredUnits, u"3");
    EXPECT_EQ(s.smallSlots[10].CardCode, u"KXDG16AA");
    EXPECT_EQ(s.smallSlots[10].UnusedPorts, u"6");
    EXPECT_EQ(s.smallSlots[10].ConfiguredUnits, u"2");
    EXPECT_EQ(s.smallSlots[4].CardCode, u"DigitalLC");
    EXPECT_EQ(s.smallSlots[5].ConfiguredUnits, u"1");
    EXPECT_EQ(s.smallSlots[5].CardCode, u"BLANK   ");
}

TEST(CardLists, failuresNameTheTnAndWhatIsWrong) {
    const struct {
        const char *name;
        std::function<void(Large &)> apply;
        int code;
        QString text;
    } cases[] = {
        {"a unit on shelf half 2", [](Large &s) { ModNonFBP::ApplyUnusedPorts(s.cards(), {Unit("016 2 01", "500", "1")}); },
         comperr::kApplyUnusedPorts,
         QStringLiteral("Unable to apply the unused units to the cards - TN \"016 2 01\": shelf half \"2\" is neither 0 nor 1")},
        {"a set on shelf half 2", [](Large &s) { ModNonFBP::ApplySetList(s.cards(), {Sets("016 2 01", 1, "500")}); },
         comperr::kApplySetList,
         QStringLiteral("Error reading Card number with unconfigured units - TN \"016 2 01\": shelf half \"2\" is neither 0 nor 1")},
        {"a console on card 16",
         [](Large &s) { ModNonFBP::ApplyConsoleList(s.cards(), {{QStringLiteral("016 0 16"), QStringLiteral("ATT")}}); },
         comperr::kApplyConsoleList,
         QStringLiteral("Unable to apply the attendant consoles to the cards - TN \"016 0 16\": card 16 is outside 0 to 15")},
        {"a power TN on a module beyond the table",
         [](Large &s) {
             // The module table ends at 3, so module 07 can be named by the superloop but not
             // found.
             s.superloops[0].Controllers2 = QStringLiteral("07");
             ModNonFBP::ApplyPowerDataList(s.cards(), {QStringLiteral("016 1 01")});
         },
         comperr::kApplyPowerDataList,
         QStringLiteral("Unable to apply the power data to the cards - TN \"016 1 01\": IPE module 07 is not in the module table")},
        {"a set on a loop beyond the usage table", [](Large &s) { ModNonFBP::ApplySetList(s.cards(), {Sets("300 0 01", 1, "500")}); },
         comperr::kApplySetList,
         QStringLiteral("Error reading Card number with unconfigured units - TN \"300 0 01\": loop 300 is outside the loop table")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh system for each case, since a case may change the superloops before it applies
        // its list.
        Large s;
        QString text;
        EXPECT_EQ(FailureOf([&] { c.apply(s); }, &text), platform::ComponentError::numberOf(c.code));
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
