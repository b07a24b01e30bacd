// The watchdog's history of samples.
#include "terminal/clsStackFiFo.h"

#include "platform/Errors.h"

// Keeps 32-bit samples newest first in a vector that is never empty: while no sample is held, one
// placeholder fills it and miTop_ is -1. That is why count, Pop, Peek and SeekAt test miTop_
// before they trust the vector.
void clsStackFiFo::Clear() {
    maValues_.assign(1, 0);
    miTop_ = -1;
}

int32_t clsStackFiFo::count() const { return miTop_ == -1 ? 0 : static_cast<int32_t>(maValues_.size()); }

void clsStackFiFo::Push(int32_t value) {
    if (count() >= kLimit)
        throw platform::VbError(platform::vberr::kOverflow);
    maValues_.insert(maValues_.begin(), value);
    if (miTop_ == -1) {
        maValues_.pop_back();   // the placeholder
        miTop_ = 0;
    }
}

int32_t clsStackFiFo::Pop() {
    if (miTop_ == -1)
        return -1;
    const int32_t newest = maValues_.front();
    // Erasing the last value would leave the vector empty, so Clear puts the placeholder back and
    // resets miTop_.
    if (maValues_.size() == 1)
        Clear();
    else
        maValues_.erase(maValues_.begin());
    return newest;
}

int32_t clsStackFiFo::Peek() const { return miTop_ == -1 ? 0 : maValues_.front(); }

int32_t clsStackFiFo::SeekAt(int16_t n) const {
    if (n == 0 || miTop_ == -1)
        return -1;
    if (n < 0 || n > count())
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    return maValues_[static_cast<std::size_t>(n - 1)];
}
