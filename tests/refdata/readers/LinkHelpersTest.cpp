// ELAN links and the voice-mail processor question on the census tables of a small system.
#include "refdata/LinkHelpers.h"

#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using testsupport::FailureOf;
using testsupport::ScriptedPrompter;

namespace {

// Builds a device table in the order of the list, starting at index 0 without a placeholder. Type
// and card number are the members the ELAN cases vary; the others keep their defaults.
std::vector<tIODevice> Devices(std::initializer_list<std::pair<const char *, int16_t>> list) {
    std::vector<tIODevice> devices;
    for (const auto &[type, card] : list) {
        tIODevice d;
        d.DeviceType = QString::fromLatin1(type);
        d.CardNo = card;
        devices.push_back(d);
    }
    return devices;
}

// Slots 0 to 50, all holding a card, except those named FREE.
std::vector<tSmallSlot> Slots(std::initializer_list<int> freeSlots = {}) {
    // 51 elements make the index equal to the slot number, from 0 to 50.
    std::vector<tSmallSlot> slotTable(51);
    for (tSmallSlot &s : slotTable)
        s.SlotType = QStringLiteral("IPE");
    for (int i : freeSlots)
        slotTable[static_cast<std::size_t>(i)].SlotType = QStringLiteral("FREE");
    return slotTable;
}

// Both functions run on the same devices, release and exclusion. HasElanLinks knows no slot, so
// the cases where the two answers differ are those decided by the slot.
TEST(LinkHelpers, elanLinkTests) {
    const auto elan = Devices({{"TTY", 7}, {"ELAN", 9999}});
    const auto elanAml10 = Devices({{"ELAN", 9999}, {"AML", 10}});
    const auto noElan = Devices({{"TTY", 7}, {"AML", 10}});
    struct Case {
        const char *name;
        std::vector<tIODevice> devices;
        const char *release;
        bool excluded;
        int16_t slot;
        std::vector<tSmallSlot> slotTable;
        bool elanLinkOk;
        bool hasElanLinks;
    };
    // ELAN needs release 24 or later and an ELAN device. Slot 13 also needs slot 14 to be FREE,
    // while slots 20 and 50 pass although all slots hold a card. Slot 10 has a rule of its own: an
    // AML device on card 10 blocks it even with slot 11 free, and the same device does not matter
    // for slots 13 and 50.
    const std::vector<Case> cases = {
        {"no ELAN device", noElan, "25.40", false, 13, Slots({14}), false, false},
        {"release 23", elan, "23.00", false, 13, Slots({14}), false, false},
        {"release 24", elan, "24.00", false, 13, Slots({14}), true, true},
        {"excluded", elan, "25.40", true, 13, Slots({14}), false, false},
        {"next slot holds a card", elan, "25.40", false, 13, Slots(), false, true},
        {"multiple of 10: next slot not looked at", elan, "25.40", false, 20, Slots(), true, true},
        {"slot 10 with AML on card 10", elanAml10, "25.40", false, 10, Slots({11}), false, true},
        {"AML on card 10 changes nothing elsewhere", elanAml10, "25.40", false, 13, Slots({14}), true, true},
        {"slot 50 ignores next slot and AML", elanAml10, "25.40", false, 50, Slots(), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString release = QString::fromLatin1(c.release);
        EXPECT_EQ(modTools::IsElanLinkOk(release, c.slotTable, c.devices, 0, c.excluded, c.slot), c.elanLinkOk);
        EXPECT_EQ(modTools::HasElanLinks(release, c.devices, c.excluded), c.hasElanLinks);
    }
}

// An empty table raises error 9 instead of giving the answer false. The last two calls leave one
// table empty at a time, so both are shown to be needed.
TEST(LinkHelpers, tablesWithoutElementsAreRuntimeError9) {
    const auto elan = Devices({{"ELAN", 9999}});
    EXPECT_EQ(FailureOf([&] { modTools::HasElanLinks(QStringLiteral("25.40"), {}, false); }), 9);
    EXPECT_EQ(FailureOf([&] { modTools::IsElanLinkOk(QStringLiteral("25.40"), Slots(), {}, 0, false, 13); }), 9);
    EXPECT_EQ(FailureOf([&] { modTools::IsElanLinkOk(QStringLiteral("25.40"), {}, elan, 0, false, 13); }), 9);
}

// The fixture starts with the mail card in slot 10 and a free slot 9, the state in which the
// question has to be asked. The tests then change what matters to them.
class VoiceMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // The answer log starts with an empty element 0, and the question and its answer are
        // appended after it.
        state_.control.gaAnswers = QStringList{QString()};
        slots_ = Slots();
        slots_[10].SlotType = QStringLiteral("QVMAIL");
        slots_[10].CardName = QStringLiteral("QuorvelMail");
        slots_[9].SlotType = QStringLiteral("FREE");
    }
    const QString question_ = QStringLiteral("There is a Quorvel Mail on the switch. Is it an Enhanced Processor Mail ?");
    LoadState state_;
    std::vector<tSmallSlot> slots_;
};

TEST_F(VoiceMailTest, slotTableDecidesWithoutAQuestion) {
    struct Case {
        const char *name;
        const char *slot10Type;
        int16_t unusedUnits;
        const char *slot9Type;
        int16_t slot9Used;
        QString slot10Name;
    };
    // 10 unused units mean 6 in use and no question, while 9 unused mean 7 in use and the card is
    // looked at further. A card in slot 9 settles the matter as Enhanced Processor. PRI counts as
    // taken even with SlotsUsed 0, unlike IPE, which needs a used slot.
    const std::vector<Case> cases = {
        {"not a voice-mail card", "IPE", 0, "FREE", 0, QStringLiteral("QuorvelMail")},
        {"10 units unused: 6 in use", "QVMAIL", 10, "FREE", 0, QStringLiteral("QuorvelMail")},
        {"slot 9 holds a card", "QVMAIL", 9, "IPE", 1, QStringLiteral("QVMAIL Enhanced Processor")},
        {"slot 9 holds a loop", "QVMAIL", 0, "PRI", 0, QStringLiteral("QVMAIL Enhanced Processor")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has run SetUp once for the whole test. Running it again restores the slots
        // and the answer log that the previous case changed.
        SetUp();
        slots_[10].SlotType = QString::fromLatin1(c.slot10Type);
        slots_[9].SlotType = QString::fromLatin1(c.slot9Type);
        slots_[9].SlotsUsed = c.slot9Used;
        ScriptedPrompter prompter;   // no question
        modTools::AskVoiceMailProcessor(state_, slots_, c.unusedUnits);
        EXPECT_EQ(slots_[10].CardName, c.slot10Name);
        EXPECT_EQ(slots_[9].SlotType, QString::fromLatin1(c.slot9Type));
        EXPECT_EQ(state_.control.gaAnswers, QStringList{QString()});
    }
}

TEST_F(VoiceMailTest, questionWhenSlot9IsFreeOrUnused) {
    struct Case {
        const char *name;
        const char *slot9Type;
        int16_t slot9Used;
        platform::Answer answer;
    };
    const std::vector<Case> cases = {
        {"slot 9 free, Yes", "FREE", 0, platform::Answer::Yes},
        {"slot 9 IPE without a card, No", "IPE", 0, platform::Answer::No},
        {"slot 9 unequipped, No", "UNEQUIPPED", 0, platform::Answer::No},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        slots_[9].SlotType = QString::fromLatin1(c.slot9Type);
        slots_[9].SlotsUsed = c.slot9Used;
        // A copy taken before the call, since a Yes must leave type and name of slot 9 as they
        // were.
        const tSmallSlot slot9Before = slots_[9];
        ScriptedPrompter prompter;
        prompter.answer(c.answer, question_);
        // 9 unused units leave 7 in use, enough for the mail card in slot 10 to lead to the
        // question.
        modTools::AskVoiceMailProcessor(state_, slots_, 9);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Question);
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
        // Yes renames the card in slot 10 and leaves slot 9 alone. No keeps the name in slot 10
        // and makes slot 9 part of the mail card, with its type, code, name and one used slot.
        // Both answers are logged.
        if (c.answer == platform::Answer::Yes) {
            EXPECT_EQ(state_.control.gaAnswers, (QStringList{QString(), question_, QStringLiteral("=> YES")}));
            EXPECT_EQ(slots_[10].CardName, QStringLiteral("QVMAIL Enhanced Processor"));
            EXPECT_EQ(slots_[9].SlotType, slot9Before.SlotType);
            EXPECT_EQ(slots_[9].CardName, slot9Before.CardName);
        } else {
            EXPECT_EQ(state_.control.gaAnswers, (QStringList{QString(), question_, QStringLiteral("=> NO")}));
            EXPECT_EQ(slots_[10].CardName, QStringLiteral("QuorvelMail"));
            EXPECT_EQ(slots_[9].SlotType, QStringLiteral("QVMAIL"));
            // The code is padded with two blanks to eight characters, unlike the slot type above
            // it.
            EXPECT_EQ(slots_[9].CardCode, QStringLiteral("QVMAIL  "));
            EXPECT_EQ(slots_[9].CardName, QStringLiteral("QuorvelMail"));
            EXPECT_EQ(slots_[9].SlotsUsed, 1);
        }
    }
}

TEST_F(VoiceMailTest, shortSlotTableIsError248) {
    // Ten elements end at slot 9, so slot 10, which the function has to look at, is just outside
    // the table.
    slots_.resize(10);   // slots 0 to 9
    ScriptedPrompter prompter;
    try {
        modTools::AskVoiceMailProcessor(state_, slots_, 0);
        // Reached when the call returns without throwing. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no error";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 248);
        EXPECT_EQ(e.description(), QStringLiteral("Subscript out of range"));
    }
}

}  // namespace
