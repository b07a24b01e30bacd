// The release list shared by the Load File window and the release choice window.
#pragma once

#include <QStringList>

#include <functional>

namespace dialogs::ui {

// The items of the release list as the release packaging table gives them: an empty item first,
// then one "major.minor" item per release. A failure is thrown to the window's creator.
using ReleaseSource = std::function<QStringList()>;

// The source's items (a single empty item when there is no source) in the order of a sorted list
// box: case-insensitive, equal texts in the order given.
QStringList SortedReleaseItems(const ReleaseSource &releases);

}  // namespace dialogs::ui
