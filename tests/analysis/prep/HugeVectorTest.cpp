// The patch removal's large arrays: the same records as a vector after the same steps, across the
// heap, their own pages and back; grown without their pages being copied or touched again.
#include "analysis/prep/HugeVector.h"
#include "analysis/prep/PatchSweep.h"
#include "support/SeededRounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <type_traits>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using logclean::HugeVector;

// 44 bytes, which 2 MiB is no whole number of, and a default that is not zero bytes.
struct Record {
    std::array<uint32_t, 11> v;
    Record() { v.fill(~uint32_t(0)); }
    explicit Record(uint32_t x) {
        for (uint32_t i = 0; i < v.size(); ++i)
            v[i] = x * 11 + i;
    }
    bool operator==(const Record &) const = default;
};
constexpr size_t kPageRecords = HugeVector<Record>::kPage / sizeof(Record);  // 2 MiB of them

struct Step {
    enum Kind { Push, Reserve, ReserveUpTo, Resize, Shrink, PushOwnFirst, Assign, MakeInRoom } kind;
    size_t n;
};

template <typename Out>
void Apply(const Step &s, Out &out) {
    switch (s.kind) {
    case Step::Push:
        for (size_t i = 0; i < s.n; ++i)
            out.push_back(Record(uint32_t(out.size())));
        break;
    case Step::Reserve:
        out.reserve(s.n);
        break;
    case Step::ReserveUpTo:
        if constexpr (std::is_same_v<Out, HugeVector<Record>>)
            out.reserveUpTo(s.n);
        else
            out.reserve(s.n);
        break;
    case Step::Resize:
        out.resize(s.n);
        break;
    case Step::Shrink:
        out.shrink_to_fit();
        break;
    case Step::PushOwnFirst:  // a record of its own, pushed as it grows
        for (size_t i = 0; i < s.n; ++i)
            out.push_back(out[0]);
        break;
    case Step::Assign:  // the records held replaced by copies of one
        out.assign(s.n, Record(7));
        break;
    case Step::MakeInRoom:  // records made at their default in room reserved first, one field then set
        out.reserve(out.size() + s.n);
        for (size_t i = 0; i < s.n; ++i) {
            if constexpr (std::is_same_v<Out, HugeVector<Record>>)
                out.emplaceReserved().v[0] = uint32_t(i);
            else
                out.emplace_back().v[0] = uint32_t(i);
        }
        break;
    }
}

size_t MinorFaults() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return size_t(use.ru_minflt);
}

bool OnHugeBoundary(const void *p) { return reinterpret_cast<uintptr_t>(p) % HugeVector<Record>::kPage == 0; }

TEST(CleanRecords, holdTheRecordsAVectorHolds) {
    const size_t k = kPageRecords;
    const std::vector<std::vector<Step>> cases = {
        // one by one from the heap into pages of their own, and on through several moves
        {{Step::Push, 5 * k + 3}},
        // grown while a record of its own is the one pushed
        {{Step::Push, 1}, {Step::PushOwnFirst, 3 * k}},
        // a reserve, then shrunk within its pages, grown again by resize (new records at their default)
        {{Step::Reserve, 4 * k}, {Step::Push, k + 7}, {Step::Shrink, 0}, {Step::Resize, 3 * k + 1}, {Step::Push, 5}},
        // shrunk to a few records (its room cut to one page), then grown again
        {{Step::Push, 2 * k}, {Step::Resize, 10}, {Step::Shrink, 0}, {Step::Push, 2 * k}},
        // emptied whole, then used again
        {{Step::Push, k}, {Step::Resize, 0}, {Step::Shrink, 0}, {Step::Resize, 3}, {Step::Push, 2}},
        // room for many planned: taken once the records outgrow the heap's, then grown past it
        {{Step::ReserveUpTo, 3 * k}, {Step::Push, k / 4 + 1}, {Step::Push, 3 * k}, {Step::Shrink, 0}},
        // refilled larger (a move with nothing kept), then smaller within its room
        {{Step::Push, k / 2}, {Step::Assign, 3 * k + 5}, {Step::Push, 2}, {Step::Assign, 9}},
        // a few records only: the heap throughout
        {{Step::Push, 40}, {Step::Resize, 100}, {Step::Shrink, 0}},
        // made in place: in room that still holds records cut off before, then on into pages of their own
        {{Step::Push, 50}, {Step::Resize, 10}, {Step::MakeInRoom, 30}, {Step::MakeInRoom, 2 * k}, {Step::Push, 3}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<Record> expected;
        HugeVector<Record> got;
        for (size_t s = 0; s < cases[c].size(); ++s) {
            Apply(cases[c][s], expected);
            Apply(cases[c][s], got);
            SCOPED_TRACE("case " + std::to_string(c) + ", step " + std::to_string(s));
            ASSERT_EQ(got.size(), expected.size());
            ASSERT_GE(got.capacity(), got.size());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
            if (got.capacity() > k) {
                EXPECT_TRUE(OnHugeBoundary(got.data()));
            }
        }
    }
}

// Room planned for many records: while they are few they take no page of their own; once they
// pass a sixteenth of a page, the whole room planned is taken in one go, on a 2 MiB boundary.
TEST(CleanRecords, takeThePlannedRoomOnlyWhenMany) {
    HugeVector<Record> records;
    records.reserveUpTo(10 * kPageRecords);
    for (uint32_t i = 0; i < 100; ++i)
        records.push_back(Record(i));
    EXPECT_FALSE(OnHugeBoundary(records.data()));
    EXPECT_LT(records.capacity() * sizeof(Record), HugeVector<Record>::kPage);
    while (records.size() < kPageRecords / 2)
        records.push_back(Record(uint32_t(records.size())));
    EXPECT_TRUE(OnHugeBoundary(records.data()));
    EXPECT_GE(records.capacity(), 10 * kPageRecords);
}

// With small pages only (so that each page counts a fault), a large array grown four times over
// and read through whole again takes no fault for the records it held: they were neither copied
// nor touched. Then, with the room past it taken, it must move, and still lands on a 2 MiB
// boundary with its records.
TEST(CleanRecords, growWithoutTouchingTheirPagesAgain) {
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    const size_t n = 4 * kPageRecords;  // 8 MiB: 2,048 small pages
    HugeVector<Record> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i)
        records.push_back(Record(uint32_t(i)));

    const size_t before = MinorFaults();
    records.reserve(4 * n);
    size_t wrong = 0;
    for (size_t i = 0; i < n; ++i)
        wrong += !(records[i] == Record(uint32_t(i)));
    const size_t faults = MinorFaults() - before;
    EXPECT_EQ(wrong, 0u);
    if (!testsupport::kSanitized) {  // (the sanitizer's shadow of the records takes faults of its own)
        EXPECT_LT(faults, 64u);
    }

    // the first byte past its room: its room is whole 2 MiB pages
    const size_t page = HugeVector<Record>::kPage;
    char *const end = reinterpret_cast<char *>(records.data()) + (records.capacity() * sizeof(Record) + page - 1) / page * page;
    void *const taken = mmap(end, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    const void *const was = records.data();
    records.reserve(records.capacity() + 1);
    if (taken == end) {
        EXPECT_NE(static_cast<const void *>(records.data()), was);
    }
    EXPECT_TRUE(OnHugeBoundary(records.data()));
    for (size_t i = 0; i < n; ++i)
        wrong += !(records[i] == Record(uint32_t(i)));
    EXPECT_EQ(wrong, 0u);
    if (taken != MAP_FAILED)
        munmap(taken, 4096);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

// Pages another array gives up, taken as the room past the records: the records held stay as they
// were, the pages taken are written with no fault of their own (moved, not fresh), a second lot goes
// past the first, the records written into them are kept through a move of the whole room, and the
// place they left reads zero and stays writable (as a vector on the heap that gives them needs).
TEST(CleanRecords, adoptedPagesBecomeTheRoomPastTheRecords) {
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);  // (small pages: each first write a fault)
    const size_t page = HugeVector<Record>::kPage, k = kPageRecords;
    HugeVector<Record> records;  // records[i] is Record(i) throughout
    auto wrongRecords = [&] {
        size_t wrong = 0;
        for (size_t i = 0; i < records.size(); ++i)
            wrong += !(records[i] == Record(uint32_t(i)));
        return wrong;
    };
    auto pushUpTo = [&](size_t n) {
        while (records.size() < n)
            records.push_back(Record(uint32_t(records.size())));
    };
    records.reserve(8 * k);
    pushUpTo(k + k / 2);
    // the source: a vector's memory, as the build's list of words is, four whole pages of it
    std::vector<unsigned char> given(6 * page, 0xAB);
    char *const first = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(given.data()) + page - 1) / page * page);
    EXPECT_EQ(records.adoptPages(first + 1, 2 * page), 0u);  // (not on a page's start)
    ASSERT_EQ(records.adoptPages(first, 2 * page), 2 * page);
    ASSERT_EQ(records.adoptPages(first + 2 * page, 2 * page), 2 * page);
    // (records end in their second page: the pages taken are the third to the sixth)
    size_t zero = 0;
    for (size_t i = 0; i < 4 * page; ++i)
        zero += first[i] == 0;
    EXPECT_EQ(zero, 4 * page);
    std::fill(given.begin(), given.end(), 0xCD);
    EXPECT_EQ(wrongRecords(), 0u);

    pushUpTo(2 * k + 1);  // (past the page the records ended in, a fresh one)
    const size_t before = MinorFaults();
    pushUpTo(6 * k - 2);
    const size_t faults = MinorFaults() - before;
    if (!testsupport::kSanitized) {
        EXPECT_LT(faults, 64u);  // (four fresh pages would take 2,048)
    }
    // no room left past the records for more than two pages
    std::vector<unsigned char> more(4 * page, 0x5A);
    char *const next = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(more.data()) + page - 1) / page * page);
    EXPECT_EQ(records.adoptPages(next, 3 * page), 2 * page);
    pushUpTo(8 * k);
    // moved whole to a larger room, the room past it first taken so that it must move
    char *const end = reinterpret_cast<char *>(records.data()) + 8 * page;
    void *const taken = mmap(end, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    const void *const was = records.data();
    records.reserve(records.capacity() + 1);
    pushUpTo(9 * k);
    if (taken == end) {
        EXPECT_NE(static_cast<const void *>(records.data()), was);
    }
    EXPECT_TRUE(OnHugeBoundary(records.data()));
    EXPECT_EQ(wrongRecords(), 0u);
    if (taken != MAP_FAILED)
        munmap(taken, 4096);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

// Room of pages taken from elsewhere holds their old bytes: records that resize adds there are
// still value-initialised, and a vector in heap room takes no pages.
TEST(CleanRecords, adoptedPagesHoldNoOldBytesInRecordsAdded) {
    const size_t page = HugeVector<uint64_t>::kPage, perPage = page / sizeof(uint64_t);
    std::vector<unsigned char> given(4 * page, 0xAB);
    char *const first = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(given.data()) + page - 1) / page * page);

    HugeVector<uint64_t> small;
    small.resize(10);
    EXPECT_EQ(small.adoptPages(first, page), 0u);

    HugeVector<uint64_t> values;
    values.reserve(4 * perPage);
    values.resize(perPage / 2);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i + 1;
    ASSERT_EQ(values.adoptPages(first, 2 * page), 2 * page);
    values.resize(3 * perPage);
    size_t wrong = 0;
    for (size_t i = 0; i < values.size(); ++i)
        wrong += values[i] != (i < perPage / 2 ? i + 1 : 0);
    EXPECT_EQ(wrong, 0u);
}

// The levels' store across its rooms, from the heap's to 2 MiB pages: each record added at its
// default, none moved as more come, and none sharing its room with another.
TEST(CleanRecords, blocksKeepTheirRecordsInPlaceAsTheyGrow) {
    logclean::BlockStore<Record> records;
    const size_t n = 3 * kPageRecords + 5;
    std::vector<const Record *> at;
    size_t wrong = 0;
    for (uint32_t i = 0; i < n; ++i) {
        records.emplace_back();
        wrong += !(records[i] == Record());
        records[i] = Record(i);
        at.push_back(&records[i]);
    }
    ASSERT_EQ(records.size(), n);
    EXPECT_EQ(wrong, 0u);
    for (uint32_t i = 0; i < n; ++i)
        wrong += !(records[i] == Record(i)) + (&records[i] != at[i]);
    EXPECT_EQ(wrong, 0u);
}

// The process's mapped size in pages.
size_t MappedPages() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages;
}

// The direct walk's fixed arrays at the sizes around where they move from the heap to a mapping
// and to 2 MiB pages of their own: all zero, every element writable, and when they go, exactly
// their own room goes (the process maps what it mapped before).
TEST(CleanRecords, zeroedArraysAreZeroAndGiveBackTheirOwnRoomOnly) {
    constexpr size_t kMiB = size_t(1) << 20;
    for (const size_t bytes : {size_t(8), size_t(256 * 1024 - 8), size_t(256 * 1024), 2 * kMiB - 8, 2 * kMiB, 2 * kMiB + 8, 5 * kMiB + 24}) {
        SCOPED_TRACE(bytes);
        const size_t count = bytes / sizeof(uint64_t);
        const size_t before = MappedPages();
        {
            logclean::ZeroedArray<uint64_t> array(count);
            size_t nonzero = 0;
            for (size_t i = 0; i < count; ++i) {
                nonzero += array[i] != 0;
                array[i] = i + 1;
            }
            EXPECT_EQ(nonzero, 0u);
            EXPECT_EQ(array[count - 1], count);
        }
        if (!testsupport::kSanitized) {  // (the sanitizer's allocator keeps freed room mapped)
            EXPECT_EQ(MappedPages(), before);
        }
    }
}

// The pages of [p, p + bytes) in memory (p on a page's start).
size_t ResidentPages(const void *p, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void *>(p), bytes, in.data()) != 0)
        return ~size_t(0);
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

// A mapped array written in order, asking for its pages as it goes: each answer lies past the
// record asked for, the records read zero until written, and an array left after its first
// records holds few pages in memory, not all of it (a direct walk that fails on its first lines).
TEST(CleanRecords, zeroedArraysGiveTheirPagesAheadOfTheRecordsWritten) {
    constexpr size_t kMiB = size_t(1) << 20;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (const size_t bytes : {size_t(8), size_t(300 * 1024), kMiB + 8, 3 * kMiB}) {
        SCOPED_TRACE(bytes);
        const size_t count = bytes / sizeof(uint64_t);
        logclean::ZeroedArray<uint64_t> array(count);
        size_t ready = array.ready(0), nonzero = 0;
        for (size_t i = 0; i < count; ++i) {
            if (i == ready) {
                ready = array.ready(i);
                ASSERT_GT(ready, i);
            }
            nonzero += array[i] != 0;
            array[i] = i + 1;
            if (i == 0 && bytes >= 256 * 1024 && bytes < 2 * kMiB && !testsupport::kSanitized) {
                EXPECT_LE(ResidentPages(&array[0], bytes), 16 * 1024 / page);
            }
        }
        EXPECT_EQ(nonzero, 0u);
        EXPECT_EQ(array[count - 1], count);
    }
}

// Pages adopted that the records never reached go back to the system, not held while the walk
// goes on: the page past the records no longer in memory, those the records are in kept.
TEST(CleanRecords, adoptedPagesTheRecordsDidNotReachAreGivenBack) {
    const size_t page = HugeVector<uint64_t>::kPage, perPage = page / sizeof(uint64_t);
    std::vector<unsigned char> given(4 * page, 0xAB);
    char *const first = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(given.data()) + page - 1) / page * page);
    HugeVector<uint64_t> values;
    values.reserve(4 * perPage);
    values.resize(perPage / 2);
    ASSERT_EQ(values.adoptPages(first, 2 * page), 2 * page);  // (the second and third pages)
    values.resize(perPage + 5);  // into the second page only
    values.giveBackAdopted();
    const auto *const room = reinterpret_cast<const char *>(values.data());
    if (!testsupport::kSanitized) {
        EXPECT_EQ(ResidentPages(room + 2 * page, page), 0u);
    }
    EXPECT_GT(ResidentPages(room + page, page), 0u);
    size_t wrong = 0;
    for (size_t i = 0; i < values.size(); ++i)
        wrong += values[i] != 0;
    EXPECT_EQ(wrong, 0u);
    // the room past them is fresh room again, and takes adopted pages again
    ASSERT_EQ(values.adoptPages(first + 2 * page, page), page);
    values.resize(3 * perPage);
    for (size_t i = 0; i < values.size(); ++i)
        wrong += values[i] != 0;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace

