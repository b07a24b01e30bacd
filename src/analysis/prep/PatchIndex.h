// The patch removal's calls worked out through an index of the messages, on the text where it
// stands: each call touches the lines that hold its texts and the lines they join, not the whole
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace logclean {

class Pace;

// The calls one after the other on b[0, size) until one finds nothing, as the plain calls leave
// the text; `size` becomes the text's new size. The text must be as the byte pass writes it:
// every line end a CR LF but perhaps the last's (a CR, or none), no byte 1, 2 or above 127.
// Gives false, the text untouched, for any other text, or where the index would take more memory
// than the text allows it: the caller then makes the calls one by one.
bool RemoveAllIndexed(char *b, size_t &size, Pace &pace);

// The base of the messages' hash, drawn for the process. A hash value only chooses which places
// are compared with a call's text, so any base gives the same result (0 makes every message
// collide: the calls then compare every place, which tests use).
uint64_t PatchHashBase();
void SetPatchHashBase(uint64_t base);

// Calls `between` between two calls, and inside a call each time it has read kStep bytes more.
class Pace {
public:
    explicit Pace(const std::function<void()> &between) : between_(between) {}
    void read(size_t bytes) {
        if ((read_ += bytes) >= kStep)
            turn();
    }
    void turn() {
        read_ = 0;
        if (between_)
            between_();
    }

private:
    static constexpr size_t kStep = size_t(4) << 20;
    const std::function<void()> &between_;
    size_t read_ = 0;
};

}  // namespace logclean
