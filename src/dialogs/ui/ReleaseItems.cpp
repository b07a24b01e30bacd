/*
 * Calls the source afresh each time and sorts what it returns.
 */
#include "dialogs/ui/ReleaseItems.h"

#include <algorithm>

namespace dialogs::ui {

QStringList SortedReleaseItems(const ReleaseSource &releases) {
    QStringList items = releases ? releases() : QStringList{QString()};
    // Items compare as text, so "10.1" precedes "9.2".
    std::stable_sort(items.begin(), items.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return items;
}

}  // namespace dialogs::ui
