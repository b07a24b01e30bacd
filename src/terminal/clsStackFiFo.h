// A small list of 32-bit values kept newest first: the idle watchdog's history of samples.
#pragma once

#include <cstdint>
#include <vector>

class clsStackFiFo {
public:
    // At most this many values; a Push beyond raises the overflow error (6).
    static constexpr int32_t kLimit = 32768;

    clsStackFiFo() { Class_Initialize(); }

    void Class_Initialize() { Clear(); }
    void Clear();
    // 0 when empty, else the number of values.
    int32_t count() const;
    // Inserts the value as the newest.
    void Push(int32_t value);
    // Removes and returns the newest value; -1 when empty.
    int32_t Pop();
    // The newest value; 0 when empty.
    int32_t Peek() const;
    // The n-th newest value (1 the newest); -1 when n is 0 or the list is empty; an n above the
    // count raises the subscript error (9).
    int32_t SeekAt(int16_t n) const;

private:
    std::vector<int32_t> maValues_;   // newest at 0; one placeholder while empty
    int16_t miTop_ = -1;              // -1 while empty, 0 while holding values
};
