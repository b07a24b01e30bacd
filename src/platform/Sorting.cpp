// Record sort and rounding up to a multiple.
#include "platform/Sorting.h"

#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <limits>

namespace modTools {

QString RoundUpTo(const QString &valueText, const QString &multipleText) {
    const int32_t value = vb::CLng(vb::Val(valueText));
    const double multipleNumber = vb::Val(multipleText);
    const int32_t multiple = vb::CLng(multipleNumber);
    if (multiple == 0)
        throw platform::VbError(platform::vberr::kDivisionByZero);
    // Remainder with the sign of the value, quotient truncated toward zero, as the runtime's
    // Mod and \ do (-2147483648 \ -1 does not fit: overflow).
    if (value == std::numeric_limits<int32_t>::min() && multiple == -1)
        throw platform::VbError(platform::vberr::kOverflow);
    if (value % multiple == 0)
        return valueText;
    const int32_t quotient = value / multiple;
    return vb::CStr((static_cast<double>(quotient) + 1) * multipleNumber);
}

void InsertionSort(std::vector<tSortItem> &items, int first, int last, int order, bool binaryCompare) {
    if (first < 0 || last >= static_cast<int>(items.size()))
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    const vb::Compare mode = binaryCompare ? vb::Compare::Binary : vb::Compare::Text;
    for (int j = first + 1; j <= last; ++j) {
        tSortItem taken = std::move(items[static_cast<size_t>(j)]);
        int i = j - 1;
        // Only a record that compares exactly "order" against the taken one moves, so equal
        // texts keep their order.
        while (i >= first && vb::StrComp(items[static_cast<size_t>(i)].Text, taken.Text, mode) == order) {
            items[static_cast<size_t>(i) + 1] = std::move(items[static_cast<size_t>(i)]);
            --i;
        }
        items[static_cast<size_t>(i) + 1] = std::move(taken);
    }
}

void SortRecords(std::vector<tSortItem> &items, bool ascending, bool binaryCompare) {
    if (items.empty())
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    const int last = static_cast<int>(items.size()) - 1;
    if (last == 0)
        return;
    InsertionSort(items, 0, last, ascending ? 1 : -1, binaryCompare);
}

}  // namespace modTools
