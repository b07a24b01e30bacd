// Sorting text-and-number records, and rounding a number up to a multiple.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One record of a sort: the key text and a number that travels with it.
struct tSortItem {
    QString Text;
    int16_t Value = 0;
};

namespace modTools {

// The value text rounded up to the next multiple: both read as numbers (leading number, nothing
// gives 0) and rounded to whole numbers (halves to even). A value that already is a multiple comes
// back as the text given ("16.2" with "8"); otherwise the decimal text of (quotient + 1) times the
// multiple text's number. Division by zero (11) when the multiple rounds to 0, overflow (6)
// outside the 32-bit range.
QString RoundUpTo(const QString &valueText, const QString &multipleText);

// Stable insertion sort by Text, ascending or descending, with binary (code unit) or text (case
// ignored) compare. An empty array (one never given bounds) raises subscript out of range (9).
void SortRecords(std::vector<tSortItem> &items, bool ascending, bool binaryCompare);
// The worker: sorts items[first..last]; order +1 ascending, -1 descending; binaryCompare as above.
void InsertionSort(std::vector<tSortItem> &items, int first, int last, int order, bool binaryCompare);

}  // namespace modTools
