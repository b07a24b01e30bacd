// The patch removal on text in memory.
#pragma once

#include "analysis/prep/LinePasses.h"

#include <functional>

namespace logclean {

// One call of the patch removal on lines in memory; false when none was found.
bool RemovePatchOnce(Lines &text);
// The patch removal repeated until it finds nothing: the same result as calling RemovePatchOnce
// until it returns false. `between` is called between two calls, and inside a call after every
// few megabytes it reads, so that a long removal keeps the window live and can be stopped (an
// exception thrown by `between` leaves the removal at once).
void RemoveAllPatches(Lines &text, const std::function<void()> &between = {});
// The same on the byte pass's output read in place (page header lines are dropped first): the
// text is rewritten where it stands and never grows.
void RemoveAllPatches(TextLines &text, const std::function<void()> &between = {});

}  // namespace logclean
