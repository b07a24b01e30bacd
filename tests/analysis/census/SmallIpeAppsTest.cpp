// The spare capacity of a small system's cabinets: the room walk, the CE MUX and spare slots, the
// empty mini chassis, and the input box with its re-prompts and failures.
#include "analysis/census/SmallIpeApps.h"
#include "analysis/census/SlotTable.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;
using testsupport::ScriptedPrompter;
using testsupport::Texts;

// A table with the cabinets up to `cabinets` (their slots "IPE", one slot used, present) and the
// given slots free.
std::vector<tSmallSlot> Table(int cabinets, const std::vector<int> &free, const std::vector<int> &dual = {}) {
    std::vector<tSmallSlot> slotTable;
    modFBPRls::InitCabinetSlots(slotTable);
    // Covers the main cabinet and the further ones: 0 cabinets gives slots 1 to 10, 1 gives 1 to
    // 20. Four is the limit, since 10 * 4 + 10 = 50 is the last slot. Slots beyond the range keep
    // their starting values, "NOCAB" with one slot used.
    for (int s = 1; s <= 10 * cabinets + 10; ++s) {
        slotTable[s].SlotType = QStringLiteral("IPE");
        slotTable[s].SlotsUsed = 1;
        // The tenth slot of each cabinet (10, 20 and so on) is never present, as in a table filled
        // from a capture.
        slotTable[s].CabinetPresent = s % 10 != 0;
    }
    // The free and dual slots have to come after the loop, which would otherwise set them back to
    // one used slot.
    for (int s : free) {
        slotTable[s].SlotType = QStringLiteral("FREE");
        slotTable[s].SlotsUsed = 0;
    }
    for (int s : dual)
        slotTable[s].SlotsUsed = 2;
    return slotTable;
}

// The figures start at -7 so that an output the call did not write can be recognised.
struct Figures {
    int16_t spare = -7;
    int16_t apps = -7;
    int16_t cemux = -7;
};

Figures Compute(std::vector<tSmallSlot> &slotTable, int16_t zor, int16_t link, QStringList &answers, bool mini = false,
                bool noCequ = false) {
    Figures f;
    // Inputs and outputs are mixed in this call: spare and apps come first, then the two
    // application counts, then cemux. All are int16_t, so an exchanged pair would still compile.
    modFBPRls::ComputeSmallIPEApps(slotTable, f.spare, f.apps, zor, link, f.cemux, mini, noCequ, answers);
    return f;
}

// This sentence follows the first part of the prompt directly, with no blank between them, and
// ends in a blank itself.
const QString kConfirm = QStringLiteral("Please confirm the number of IPE Applications that are installed in working cabinets. ");

// The room shows in the box asked for more applications than it holds: "of which <room> may be installed".
TEST(SmallIpeApps, roomWalk) {
    struct Case {
        const char *name;
        int cabinets;
        std::vector<int> free;
        std::vector<int> dual;
        int room;
    };
    // One application needs three free slots in a row: two slots give no room, three give 1 and
    // six give 2. Position matters as well. The run 8, 9, 10 counts and 9, 10, 11 does not,
    // although 19, 20, 21 does. A card that uses two slots in slot 2 spoils the run 3, 4, 5. Slots
    // 8 to 13 give 2, so the end of a cabinet does not restart the counting.
    const Case cases[] = {
        {"three free slots", 1, {3, 4, 5}, {}, 1},
        {"six free slots in a row", 1, {3, 4, 5, 6, 7, 8}, {}, 2},
        {"free slots right after a dual-width card", 1, {3, 4, 5}, {2}, 0},
        {"the main cabinet's slots 8, 9 and 10", 1, {8, 9, 10}, {}, 1},
        {"no run starts at index 9", 1, {9, 10, 11}, {}, 0},
        {"the same pattern one cabinet further", 2, {19, 20, 21}, {}, 1},
        {"the run counter goes on across cabinets", 1, {8, 9, 10, 11, 12, 13}, {}, 2},
        {"two free slots", 1, {1, 2}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = Table(c.cabinets, c.free, c.dual);
        QStringList answers;
        ScriptedPrompter prompter;
        // A reply is prepared only where a box is expected. The text that goes with it carries the
        // room, which is the only place where this test can see that figure.
        if (c.room > 0)
            prompter.answerInput(QStringLiteral("0"), QStringLiteral("of which %1 may be installed").arg(c.room));
        // Nine applications are more than any room in the table, so the box always uses the "of
        // which" wording. The figure for the applications stays 9 even though the reply is 0, and
        // without room no question is asked.
        const Figures f = Compute(slotTable, 9, 0, answers);
        EXPECT_EQ(f.apps, 9);
        EXPECT_EQ(prompter.asked().size(), c.room > 0 ? 1u : 0u);
    }
}

TEST(SmallIpeApps, figuresWithoutQuestion) {
    {
        SCOPED_TRACE("a main cabinet with three cards and two free slots; cabinet 1 absent");
        // Starts from the initial slots and not from Table, because cabinet 1 has to be absent and
        // slots 5 and 10 have to be empty.
        std::vector<tSmallSlot> slotTable;
        modFBPRls::InitCabinetSlots(slotTable);
        for (int s : {1, 2, 3})
            slotTable[s].SlotsUsed = 1;
        slotTable[4].SlotsUsed = 2;
        for (int s : {6, 7}) {
            slotTable[s].SlotType = QStringLiteral("FREE");
            slotTable[s].SlotsUsed = 0;
        }
        // Only the types of slots 8 and 9 change. Their SlotsUsed stays 0, so they add nothing to
        // the used slots counted below.
        slotTable[8].SlotType = QStringLiteral("QVMAIL");
        slotTable[9].SlotType = QStringLiteral("DTI");
        QStringList answers;
        ScriptedPrompter prompter;
        const Figures f = Compute(slotTable, 0, 0, answers);
        // Three single cards use 3, the double one 2, and the absent slots 11 to 50 count 1 each,
        // 40 in all. That makes 45 used and leaves 5 spare.
        EXPECT_EQ(f.spare, 50 - (3 + 2 + 40));
        EXPECT_EQ(f.apps, 0);
        EXPECT_EQ(f.cemux, 8);  // 1 to 8: IPE, FREE or QVMAIL; slot 9 carries a loop
        EXPECT_TRUE(answers.isEmpty());
    }
    {
        SCOPED_TRACE("no CEQU section: nothing changes");
        std::vector<tSmallSlot> slotTable = Table(0, {3, 4, 5});
        QStringList answers;
        ScriptedPrompter prompter;
        // Four applications and a run of three free slots would normally bring up the box; with
        // the last argument true the call returns before it writes any figure.
        const Figures f = Compute(slotTable, 3, 1, answers, false, true);
        EXPECT_EQ(f.spare, -7);
        EXPECT_EQ(f.apps, -7);
        EXPECT_EQ(f.cemux, -7);
    }
    {
        SCOPED_TRACE("an empty mini chassis loses slots 7 to 10");
        std::vector<tSmallSlot> slotTable = Table(0, {7, 8, 9, 10});
        QStringList answers;
        ScriptedPrompter prompter;
        Compute(slotTable, 0, 0, answers, true);
        for (int s = 7; s <= 10; ++s) {
            EXPECT_EQ(slotTable[s].SlotType, QStringLiteral("NOCAB"));
            EXPECT_EQ(slotTable[s].CardName, QStringLiteral("Not Available"));
        }
        // All four slots 7 to 10 must be free for the chassis to count as empty. One card in slot
        // 10 is enough to leave the other three as they were.
        std::vector<tSmallSlot> used = Table(0, {7, 8, 9});
        Compute(used, 0, 0, answers, true);  // slot 10 holds a card
        EXPECT_EQ(used[7].SlotType, QStringLiteral("FREE"));
    }
}

TEST(SmallIpeApps, inputBox) {
    struct Case {
        const char *name;
        int16_t zor;
        int16_t link;
        std::vector<int> free;
        std::vector<std::optional<QString>> replies;
        const char *prompt;
        const char *defaultText;
        int code;            // 0: no failure
        const char *failure;
        Texts answers;
        int spareTaken;      // spare slots taken off the computed figure
    };
    // The upper limit is the smaller of applications and room: 3 applications with room for 1 give
    // 0 to 1, and 2 with room for 2 give 0 to 2. Each application installed takes three spare
    // slots, so the answer 1 takes 3 and the answer 2 takes 6. Text, negative, too large and
    // fractional replies only bring the box back, whereas Cancel and an empty reply end in a
    // failure.
    const Case cases[] = {
        {"more applications than room; re-prompts until a whole number in range",
         2,
         1,
         {3, 4, 5},
         {QStringLiteral("x"), QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("1")},
         "It has been identified that 2 ZOR and 1 LINK/CCR application exist on this system, of which 1 may be installed in working "
         "cabinets.",
         "Your input must be between 0 and 1",
         0,
         nullptr,
         {"Number of IPE Applications (ZOR and/or LINKCCR) installed ?", "=> 1 of 3"},
         3},
        {"room for all: Cancel fails",
         1,
         0,
         {3, 4, 5, 6, 7, 8},
         {std::nullopt},
         "It has been identified that 1 ZOR application(s) exist(s) on this system, which may be installed in working cabinets.",
         "Your input must be between 0 and 1",
         platform::comperr::kSmallIpeApps,
         "Actual number of IPE Application not specified",
         {},
         0},
        {"more than room: an empty answer fails",
         0,
         4,
         {3, 4, 5},
         {QStringLiteral("")},
         "It has been identified that 4 LINK/CCR application(s) exist(s) on this system, of which 1 may be installed in working "
         "cabinets.",
         "Your input must be between 0 and 1",
         platform::comperr::kSmallIpeApps,
         "Number of IPE Application not specified",
         {},
         0},
        {"the answer as typed is recorded",
         0,
         2,
         {3, 4, 5, 6, 7, 8},
         {QStringLiteral(" 2")},
         "It has been identified that 2 LINK/CCR application(s) exist(s) on this system, which may be installed in working cabinets.",
         "Your input must be between 0 and 2",
         0,
         nullptr,
         {"Number of IPE Applications (ZOR and/or LINKCCR) installed ?", "=>  2 of 2"},
         6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = Table(1, c.free);
        int used = 0;
        // Taken before the call as the basis for the expected spare figure. With slots 3 to 5
        // free, 17 slots of the two cabinets and the 30 absent ones are used, 47 in all; that
        // leaves 3 spare, and one installed application brings it to 0.
        for (int s = 1; s <= 50; ++s)
            used += slotTable[s].SlotsUsed;
        QStringList answers;
        Figures f;
        int code = 0;
        QString failure;
        {
            ScriptedPrompter prompter;
            for (const std::optional<QString> &reply : c.replies)
                prompter.answerInput(reply, QStringLiteral("It has been identified"));
            code = FailureOf(
                [&] {
                    modFBPRls::ComputeSmallIPEApps(slotTable, f.spare, f.apps, c.zor, c.link, f.cemux, false, false, answers);
                },
                &failure);
            // Each reply must have been used by exactly one box, so the first row needs five. The
            // loop below then checks that a repeated box has the same title, prompt and range text
            // as the first.
            ASSERT_EQ(prompter.asked().size(), c.replies.size());
            for (const ScriptedPrompter::Question &q : prompter.asked()) {
                EXPECT_EQ(q.input.title, QStringLiteral("Total Vanta 34 IPE Applications"));
                EXPECT_EQ(q.input.prompt, QString::fromLatin1(c.prompt) + kConfirm);
                EXPECT_EQ(q.input.defaultText, QString::fromLatin1(c.defaultText));
                ASSERT_TRUE(q.help.has_value());
                EXPECT_EQ(q.help->context, 15);
                EXPECT_TRUE(q.help->file.isEmpty());  // the program's own help
            }
        }
        // A 0 in the table means success and is compared as it is; only real component codes are
        // converted.
        EXPECT_EQ(code, c.code ? platform::ComponentError::numberOf(c.code) : 0);
        if (c.failure) {
            EXPECT_EQ(failure, QString::fromLatin1(c.failure));
        }
        EXPECT_EQ(answers, c.answers);
        // Also checked in the rows that fail, so both figures must be written before the box is
        // shown. After a failure the spare figure is the computed one with nothing taken off.
        EXPECT_EQ(f.apps, c.zor + c.link);
        EXPECT_EQ(f.spare, 50 - used - c.spareTaken);
    }
}

}  // namespace
