// The patch removal on text in memory.
#pragma once

#include "analysis/prep/LinePasses.h"
#include "analysis/prep/PatchWords.h"

#include <functional>

namespace logclean {

// One call of the patch removal on lines in memory; false when none was found.
bool RemovePatchOnce(Lines &text);
// The patch removal repeated until it finds nothing: the same result as calling RemovePatchOnce
// until it returns false, worked out in one walk over the messages. `between` is called between
// two calls.
void RemoveAllPatches(Lines &text, const std::function<void()> &between = {});
// The text is as the byte pass writes it: every line end a CR LF, no other byte below 32 but 8,
// none above 127 (the walk marks removed bytes with bytes the text cannot hold). `words`, when
// given, are the places of "PAT", "INSERTED" and "REMOVED" in the text, in order
// (FindPatchWords), found as the text was written; the removal uses them up.
void RemoveAllPatches(TextLines &text, const std::function<void()> &between = {}, PatchWords *words = nullptr);

// For tests: while on, the walk of RemoveAllPatches that works the calls out on the text checks
// the links and counts of its records at its start and after each call, and throws a
// std::logic_error that names the first that does not hold. Off unless turned on.
void CheckRemovalLinks(bool on);

}  // namespace logclean
