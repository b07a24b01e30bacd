// The watchdog's history list.
#include "terminal/clsStackFiFo.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

// An empty list answers with a value and raises no error: 0 from Peek, -1 from Pop and SeekAt,
// whatever the position.
TEST(clsStackFiFo, emptyAndFilledAnswers) {
    clsStackFiFo fifo;
    EXPECT_EQ(fifo.count(), 0);
    EXPECT_EQ(fifo.Peek(), 0);
    EXPECT_EQ(fifo.Pop(), -1);
    EXPECT_EQ(fifo.SeekAt(1), -1);
    EXPECT_EQ(fifo.SeekAt(5), -1);
    for (int32_t v : {5, 7, 9})
        fifo.Push(v);
    EXPECT_EQ(fifo.count(), 3);
    EXPECT_EQ(fifo.Peek(), 9);
    // Positions count from the newest, starting at 1. After 5, 7 and 9, position 1 is 9 and
    // position 3 is 5; 0 gives -1, but 4 raises an error because the list is not empty.
    EXPECT_EQ(fifo.SeekAt(1), 9);
    EXPECT_EQ(fifo.SeekAt(3), 5);
    EXPECT_EQ(fifo.SeekAt(0), -1);
    try {
        fifo.SeekAt(4);
        ADD_FAILURE() << "no error";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kSubscriptOutOfRange);
    }
    EXPECT_EQ(fifo.Pop(), 9);
    EXPECT_EQ(fifo.count(), 2);
    EXPECT_EQ(fifo.Pop(), 7);
    EXPECT_EQ(fifo.Pop(), 5);
    EXPECT_EQ(fifo.count(), 0);
    EXPECT_EQ(fifo.Pop(), -1);
    fifo.Push(1);
    fifo.Clear();
    EXPECT_EQ(fifo.count(), 0);
}

TEST(clsStackFiFo, aPushBeyondTheLimitOverflows) {
    clsStackFiFo fifo;
    for (int32_t k = 0; k < clsStackFiFo::kLimit; ++k)
        fifo.Push(k);
    // The values run from 0 to kLimit - 1, so position p holds kLimit - p. Position 32767 holding
    // 1 means the limit is 32768 entries.
    EXPECT_EQ(fifo.SeekAt(32767), 1);
    try {
        fifo.Push(1);
        ADD_FAILURE() << "no error";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kOverflow);
    }
}

}  // namespace
