// Rounding up to a multiple and the record sort.
#include "platform/Sorting.h"

#include "platform/Errors.h"

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

using testsupport::ErrorOf;
using testsupport::S;

namespace {

// Both texts are rounded to whole numbers to test for a remainder. With none, the value's own text
// comes back untouched; otherwise the result is the quotient plus one, times the multiple as
// given.
TEST(RoundUpTo, nextMultiple) {
    struct Case {
        const char16_t *value;
        const char16_t *multiple;
        const char16_t *expected;
        int error;
    };
    // Traced: 9 over 2.5 divides as 9 by 2, quotient 4 with remainder 1, so 5 times 2.5 gives
    // 12.5. For -5 over 4 the quotient is cut toward zero to -1, so the result is 0, not -4. A
    // multiple of 0.4 rounds to 0 and so raises division by zero, just as text without a number
    // does.
    const Case cases[] = {
        {u"13", u"8", u"16", 0},
        {u"16", u"8", u"16", 0},
        {u"12.6", u"8", u"16", 0},         // 12.6 counts as 13
        {u"16.2", u"8", u"16.2", 0},       // 16.2 counts as 16, a multiple: the text comes back
        {u"0", u"8", u"0", 0},
        {u" 16", u"8", u" 16", 0},         // unchanged, blank included
        {u"-5", u"4", u"0", 0},
        {u"45", u"10", u"50", 0},
        {u"45.6", u"10", u"50", 0},
        {u"40.4", u"10", u"40.4", 0},
        {u"9", u"2.5", u"12.5", 0},        // (q + 1) times the unrounded multiple (2.5 counts as 2)
        {u"N/A", u"8", u"N/A", 0},         // no number counts 0, a multiple
        {u"7 items", u"8", u"8", 0},
        {u"5", u"0", u"", platform::vberr::kDivisionByZero},
        {u"5", u"0.4", u"", platform::vberr::kDivisionByZero},
        {u"5", u"abc", u"", platform::vberr::kDivisionByZero},
        {u"3000000000", u"8", u"", platform::vberr::kOverflow},
    };
    for (const Case &c : cases) {
        // Declared afresh for each case, so it stays empty when the call raises an error; that is
        // why the error rows expect an empty text.
        QString got;
        EXPECT_EQ(ErrorOf([&] { got = modTools::RoundUpTo(S(c.value), S(c.multiple)); }), c.error)
            << S(c.value).toStdString() << " / " << S(c.multiple).toStdString();
        EXPECT_EQ(got, S(c.expected)) << S(c.value).toStdString() << " / " << S(c.multiple).toStdString();
    }
}

// The 16-bit value serves as a tag for the item's place in the input, which lets a test see the
// order of items whose texts are equal.
std::vector<tSortItem> Items(std::initializer_list<std::pair<const char16_t *, int16_t>> items) {
    std::vector<tSortItem> out;
    for (const auto &[text, value] : items)
        out.push_back({S(text), value});
    return out;
}

TEST(SortRecords, stableByText) {
    struct Case {
        const char *name;
        std::vector<tSortItem> input;
        bool ascending;
        bool binary;
        std::vector<int16_t> expectedValues;  // the values travel with their texts
    };
    // Descending order is not the ascending result reversed: x1, a2, x3 must give 1, 3, 2, while
    // reversing the ascending 2, 1, 3 would swap the equal x items.
    const Case cases[] = {
        {"ascending text: A and a equal, keep their order", Items({{u"b", 1}, {u"A", 2}, {u"a", 3}}), true, false, {2, 3, 1}},
        {"ascending binary", Items({{u"b", 1}, {u"A", 2}, {u"a", 3}}), true, true, {2, 3, 1}},
        {"descending text", Items({{u"b", 1}, {u"A", 2}, {u"a", 3}}), false, false, {1, 2, 3}},
        {"descending binary", Items({{u"b", 1}, {u"A", 2}, {u"a", 3}}), false, true, {1, 3, 2}},
        {"equal texts ascending", Items({{u"x", 1}, {u"x", 2}, {u"a", 3}}), true, true, {3, 1, 2}},
        {"equal texts descending", Items({{u"x", 1}, {u"a", 2}, {u"x", 3}}), false, true, {1, 3, 2}},
        {"text compare ignores case only", Items({{u"B", 1}, {u"a", 2}, {u"C", 3}}), true, false, {2, 1, 3}},
        {"binary puts capitals first", Items({{u"B", 1}, {u"a", 2}, {u"C", 3}}), true, true, {1, 3, 2}},
        {"one element", Items({{u"only", 7}}), true, true, {7}},
        {"already sorted", Items({{u"a", 1}, {u"b", 2}, {u"c", 3}}), true, false, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        // The sort works in place and the table is const, so each case sorts a copy.
        std::vector<tSortItem> items = c.input;
        modTools::SortRecords(items, c.ascending, c.binary);
        std::vector<int16_t> values;
        for (const tSortItem &item : items)
            values.push_back(item.Value);
        EXPECT_EQ(values, c.expectedValues) << c.name;
    }
    // An empty list raises an error instead of being a no-op, so a caller has to check for one
    // first.
    std::vector<tSortItem> none;
    EXPECT_EQ(ErrorOf([&] { modTools::SortRecords(none, true, true); }), platform::vberr::kSubscriptOutOfRange);
}

TEST(InsertionSort, sortsOnlyTheRange) {
    // Both bounds are inclusive indexes. The outer items are bait: "z" would move toward the end
    // and "0" to the front if the sort reached past 1 to 3.
    std::vector<tSortItem> items = Items({{u"z", 0}, {u"c", 1}, {u"b", 2}, {u"a", 3}, {u"0", 4}});
    modTools::InsertionSort(items, 1, 3, 1, true);
    std::vector<int16_t> values;
    for (const tSortItem &item : items)
        values.push_back(item.Value);
    EXPECT_EQ(values, (std::vector<int16_t>{0, 3, 2, 1, 4}));
    // Five items end at index 4, so an upper bound of 5 is one too far and raises the error.
    EXPECT_EQ(ErrorOf([&] { modTools::InsertionSort(items, 0, 5, 1, true); }), platform::vberr::kSubscriptOutOfRange);
}

}  // namespace
