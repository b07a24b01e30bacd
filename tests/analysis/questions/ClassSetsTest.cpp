// The CLASS sets question without its window: the bound (every analogue device), how an entry
// stands, the split over the CLASS rows and the answers list.
#include "analysis/ClassSets.h"

#include "QuestionFixture.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using analysis::ClassEntry;
using questiontest::kTotal;
using questiontest::StateWithFigures;
using testsupport::ScriptedPrompter;

// Reads the TOTAL column of one set-count row. The at() call throws when the vector has no such
// row, so a state without its rows fails the test instead of reading past the end.
QString Cell(const LoadState &state, int row) { return state.sets.gaSetCounts.at(static_cast<size_t>(row)).Counts[kTotal]; }

// The bound adds the two kinds of analogue sets, then the unconfigured units unless the site is in
// the US, and takes the phantom ports off. With 20 sets and 10 agents that is 30; 3 unconfigured
// units make it 33 in France and leave it at 30 in the US, and 4 phantom ports make it 26. The
// CLASS sets already known play no part, so 12 of them still give 30.
TEST(ClassSetsBound, isEveryAnalogueDeviceOfTheSystem) {
    const struct {
        const char *name;
        int analogue, acdAgents;
        int16_t unconfigured500, phantomPorts;
        QString siteLocation;
        int32_t classSets;
        int16_t bound;
    } cases[] = {
        {"sets and agents", 20, 10, 0, 0, QStringLiteral("France"), 0, 30},
        {"the CLASS sets already known are not taken out", 20, 10, 0, 0, QStringLiteral("France"), 12, 30},
        {"unconfigured units count", 20, 10, 3, 0, QStringLiteral("France"), 0, 33},
        {"but not at a US site", 20, 10, 3, 0, QStringLiteral("US"), 0, 30},
        {"phantom ports do not", 20, 10, 0, 4, QStringLiteral("France"), 0, 26},
        {"no analogue device", 0, 0, 0, 0, QStringLiteral("France"), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper has computed the totals and set the site to France by the time it returns.
        // The case's own fields have to be written after it, or the helper's values would stand.
        LoadState state = StateWithFigures(0, c.acdAgents, c.analogue);
        state.sets.giUnconfigUnits500 = c.unconfigured500;
        state.sets.giAnalogPhantomPorts = c.phantomPorts;
        state.sets.giClassSets = c.classSets;
        state.region.gsSiteLocation = c.siteLocation;
        ScriptedPrompter prompter;  // no box
        EXPECT_EQ(analysis::CalculateAnalogIsm(state), c.bound);
    }
}

// The calculation keeps its failure to itself: the caller gets 0 and no exception, and the user
// sees one box to acknowledge with OK. A caller therefore cannot tell a failure from a system
// without analogue devices by the value alone.
TEST(ClassSetsBound, aFailureShowsItsBoxAndGives0) {
    LoadState state = StateWithFigures(0, 10, 20);
    // 40000 is beyond a 16-bit integer, whose highest value is 32767, and so raises the overflow.
    // It is written after the totals are computed, in place of the figure they gave.
    state.sets.giAnalogueSets = 40000;
    ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK);
    EXPECT_EQ(analysis::CalculateAnalogIsm(state), 0);
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The text is compared to the letter, with the carriage return that separates the heading from
    // the standard overflow text.
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("An error occured during the Analog ISM calculation\r") +
                                               platform::VbError::standardText(platform::vberr::kOverflow));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
}

// The sets already counted in CNUS do not bound the entry from below: with CNUS above the bound
// no entry would pass, and the load could not go on.
TEST(ClassSetsEntry, isANumberFromZeroToTheBound) {
    // Both ends belong to the range: with a bound of 30, 0 and 30 pass while -1 and 31 do not, and
    // a bound of 0 still accepts 0. Blanks around a number are ignored. Text without a number, an
    // empty entry and the hint text itself get the same OutOfRange as a number too high, so the
    // caller has one refusal to handle.
    const struct {
        QString entry;
        int32_t bound;
        ClassEntry expected;
    } cases[] = {
        {QStringLiteral("12"), 30, ClassEntry::Valid},
        {QStringLiteral("30"), 30, ClassEntry::Valid},
        {QStringLiteral(" 4 "), 30, ClassEntry::Valid},
        {QStringLiteral("3"), 30, ClassEntry::Valid},
        {QStringLiteral("0"), 30, ClassEntry::Valid},
        {QStringLiteral("0"), 0, ClassEntry::Valid},
        {QStringLiteral("25"), 25, ClassEntry::Valid},
        {QStringLiteral("31"), 30, ClassEntry::OutOfRange},
        {QStringLiteral("-1"), 30, ClassEntry::OutOfRange},
        {QStringLiteral("abc"), 30, ClassEntry::OutOfRange},
        {QString(), 30, ClassEntry::OutOfRange},
        {QStringLiteral("Your entry must be between 0 and 30"), 30, ClassEntry::OutOfRange},
    };
    for (const auto &c : cases) {
        // These cases have no names, so the entry and its bound identify a failing one.
        SCOPED_TRACE((c.entry + QStringLiteral(" of ") + QString::number(c.bound)).toStdString());
        EXPECT_EQ(analysis::CheckClassEntry(c.entry, c.bound), c.expected);
    }
}

// CNUS keeps its count, and what the entry leaves after it is shared by the other two rows. CNUA
// takes half, cut towards zero, and CNAA takes the remainder, so the three rows add up to the
// entry. Entry 13 with 4 counted leaves 9, split into 4 and 5; entry 1 leaves -3, split into -1
// and -2. An empty CNUS count is taken as 0 and written back as "0".
TEST(ClassSetsEntry, isSplitOverTheClassRowsAndRecorded) {
    const struct {
        QString counted, entry;
        QString cnus, cnua, cnaa;
    } cases[] = {
        {QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")},
        {QStringLiteral("4"), QStringLiteral("13"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("5")},
        {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("4"), QStringLiteral(" 30 "), QStringLiteral("4"), QStringLiteral("13"), QStringLiteral("13")},
        // An entry below the sets counted in CNUS leaves the other two rows negative.
        {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("-1"), QStringLiteral("-2")},
        {QStringLiteral("26"), QStringLiteral("25"), QStringLiteral("26"), QStringLiteral("0"), QStringLiteral("-1")},
        {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("-2"), QStringLiteral("-2")},
        {QString(), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.counted + QStringLiteral(" counted, entry ") + c.entry).toStdString());
        LoadState state = StateWithFigures(0, 10, 20);
        state.sets.gaSetCounts[analysis::kCnusRow].Counts[kTotal] = c.counted;
        // The 90 here and the 91 below are leftovers that no case expects, which shows that the
        // two rows are replaced and not added to.
        state.sets.gaSetCounts[analysis::kCnuaRow].Counts[kTotal] = QStringLiteral("90");
        state.sets.gaSetCounts[analysis::kCnaaRow].Counts[kTotal] = QStringLiteral("91");
        LoadContext context;
        analysis::ApplyClassEntry(c.entry, state, context);
        EXPECT_EQ(Cell(state, analysis::kCnusRow), c.cnus);
        EXPECT_EQ(Cell(state, analysis::kCnuaRow), c.cnua);
        EXPECT_EQ(Cell(state, analysis::kCnaaRow), c.cnaa);
        // The whole entry is stored, not just the part beyond CNUS. Val skips the blanks, so " 30
        // " gives 30.
        EXPECT_EQ(state.sets.giClassSets, static_cast<int32_t>(vb::Val(c.entry)));
        // The question and its answer are two items of the list in this order, and the answer is
        // recorded without its blanks: " 30 " becomes "=> 30".
        EXPECT_EQ(state.control.gaAnswers, QStringList({QStringLiteral("Total number of CLASS sets on the system ?"),
                                                        QStringLiteral("=> ") + c.entry.trimmed()}));
    }
}

}  // namespace
