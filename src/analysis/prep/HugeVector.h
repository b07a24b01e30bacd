// The clean's large arrays: 2 MiB pages for them, and records that grow without being copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace logclean {

// The kernel's huge page, and the size from which the clean's arrays take such pages of their own
// (see HugeVector). On the machines measured, a fresh small page first written costs a fault of
// some 10 to 15 us, a fresh huge page 0.2 ms or so for all its 2 MiB (its zeroing included): about
// as much as the faults of sixteen small pages. An array of a quarter megabyte or more, whose
// small pages would take 64 faults, is cheaper in a whole huge page, though the page (backed whole
// at its first write) holds up to eight times what it needs.
inline constexpr size_t kHugePage = size_t(2) << 20;
inline constexpr size_t kOwnPagesFrom = kHugePage / 8;

// `bytes` (a multiple of 2 MiB) of fresh pages, aligned to 2 MiB and marked for the kernel's huge
// pages before anything is written to them: a page more is mapped, so that an aligned start is in
// it, and the rest given back. Null when the system gives no room.
inline char *MapHugePages(size_t bytes) noexcept {
    constexpr size_t kHuge = kHugePage;
    void *const at = ::mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    char *const first = static_cast<char *>(at);
    char *const aligned = first + ((kHuge - reinterpret_cast<uintptr_t>(first) % kHuge) % kHuge);
    if (aligned != first)
        ::munmap(first, size_t(aligned - first));
    if (const size_t after = size_t(first + kHuge - aligned))
        ::munmap(aligned + bytes, after);
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

// An array of records kept as bytes (they are moved with their bytes, so they must copy and
// destroy trivially), for the walk's large arrays: its records and its index.
//
// From a quarter megabyte on (kOwnPagesFrom) it is held in whole 2 MiB pages, aligned to them and
// marked for the kernel to back with huge pages (which it does unless its setting for them is
// `never`). The calls read the records and the index all over, so that with small pages most reads
// of a large capture miss the TLB, and each 4 KiB page first written takes a fault of its own; a
// huge page takes one of each for 2 MiB, and costs about as much as sixteen small pages' faults
// (see kOwnPagesFrom). Smaller arrays come from the heap.
//
// It grows by moving its pages to a larger place (mremap), not by copying its records into new
// room: the pages it holds are neither copied nor touched again, no new ones are taken for them,
// and it never holds its old room and its new one at once. Room it has not written takes no page,
// so a generous reserve costs address space only. Shrinking gives the pages past its end back.
// `MappedFrom`: where pages of its own start, for an array that should keep to the heap longer.
template <typename T, size_t MappedFrom = kOwnPagesFrom>
class HugeVector {
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "the records are moved as bytes");

public:
    static constexpr size_t kPage = kHugePage;
    // From this size on the records take pages of their own (see above).
    static constexpr size_t kMappedFrom = MappedFrom;

    HugeVector() = default;
    explicit HugeVector(size_t n) { resize(n); }
    HugeVector(const HugeVector &) = delete;
    HugeVector &operator=(const HugeVector &) = delete;
    HugeVector(HugeVector &&other) noexcept { swap(other); }
    HugeVector &operator=(HugeVector &&other) noexcept {
        HugeVector(std::move(other)).swap(*this);
        return *this;
    }
    ~HugeVector() { release(); }

    void swap(HugeVector &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(mapped_, other.mapped_);
        std::swap(planned_, other.planned_);
        std::swap(adopted_, other.adopted_);
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    std::reverse_iterator<T *> rbegin() { return std::reverse_iterator<T *>(end()); }
    std::reverse_iterator<T *> rend() { return std::reverse_iterator<T *>(begin()); }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > capacity_)
            reallocate(n);
    }
    // Room for at most `n` records, where far fewer may come: the records start on the heap, and
    // only once they pass a sixteenth of a page are they given pages of their own, for all `n` at
    // once. A few records then do not take a whole 2 MiB page, and many are copied once only (the
    // 128 KB written on the heap, whose fresh pages each took a fault as well).
    void reserveUpTo(size_t n) {
        if (!mapped(n) || mapped_) {
            reserve(n);
            return;
        }
        planned_ = std::max(planned_, n);
        reserve(std::min(n, kPage / 16 / sizeof(T)));
    }
    // Empty, its room kept.
    void clear() { size_ = 0; }
    // The count of records, up to capacity(), once a writer has filled them in through data().
    void setSize(size_t n) { size_ = n; }
    void shrink_to_fit() {
        if (size_ < capacity_)
            reallocate(size_);
    }
    // New records are value-initialised, as a vector's are.
    void resize(size_t n) {
        if (n > capacity_)
            reallocate(std::max({n, 2 * capacity_, planned_}));
        for (size_t i = size_; i < n; ++i)
            ::new (static_cast<void *>(data_ + i)) T();
        size_ = n;
    }
    // `n` copies of `value` in place of the records held (none of which is kept or copied).
    void assign(size_t n, const T &value) {
        size_ = 0;
        if (n > capacity_)
            reallocate(n);
        for (size_t i = 0; i < n; ++i)
            ::new (static_cast<void *>(data_ + i)) T(value);
        size_ = n;
    }
    void push_back(const T &value) { emplace_back(value); }
    template <typename... Args>
    T &emplace_back(Args &&...args) {
        // Made before the array may move: an argument may be one of its own records.
        const T value = T(std::forward<Args>(args)...);
        if (size_ == capacity_)
            reallocate(std::max<size_t>({2 * capacity_, planned_, 4}));
        T *const at = ::new (static_cast<void *>(data_ + size_)) T(value);
        ++size_;
        return *at;
    }
    // A record added where room was reserved for it (size() < capacity()), with no check, made
    // from `args` in place, for the caller to fill in: a record first made elsewhere and copied in
    // would be written twice.
    template <typename... Args>
    T &emplaceReserved(Args &&...args) {
        return *::new (static_cast<void *>(data_ + size_++)) T(std::forward<Args>(args)...);
    }

    // Pages that another array gives up, taken as the room just past the records in place of fresh
    // ones: a fresh page is zeroed by the system as it is first written (and, for a fresh process,
    // first backed by the host), where a page moved over keeps its bytes. The whole 2 MiB pages of
    // [from, from + bytes), `from` on a 2 MiB boundary in the caller's private anonymous memory, go
    // one by one (mremap) to the whole pages of the room that no record has reached, while it has
    // such pages; each leaves at its old place room that reads as zero, as MADV_DONTNEED leaves
    // it. What they held stays in them: room past the records is written before it is read (resize
    // writes its new records whole). Gives the bytes taken from `from` on; the caller gives the
    // rest back. Heap room, or a system without the move, takes none.
    size_t adoptPages(char *from, size_t bytes) noexcept {
#ifdef MREMAP_DONTUNMAP
        if (!mapped_ || reinterpret_cast<uintptr_t>(from) % kPage != 0)
            return 0;
        const size_t held = heldBytes();
        size_t to = std::max(adopted_, (size_ * sizeof(T) + kPage - 1) & ~(kPage - 1)), taken = 0;
        char *const room = reinterpret_cast<char *>(data_);
        for (; taken + kPage <= bytes && to + kPage <= held; taken += kPage, to += kPage)
            if (::mremap(from + taken, kPage, kPage, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, room + to) ==
                MAP_FAILED)
                break;
        adopted_ = std::max(adopted_, to);
        return taken;
#else
        (void)from;
        (void)bytes;
        return 0;
#endif
    }

    // Pages adopted past the page that holds the last record given back to the system: those the
    // records have not reached when no more are coming soon (which fresh room would not have held).
    [[gnu::noinline]] void giveBackAdopted() noexcept {
        const size_t used = (size_ * sizeof(T) + kPage - 1) & ~(kPage - 1);
        if (mapped_ && adopted_ > used)
            ::madvise(reinterpret_cast<char *>(data_) + used, adopted_ - used, MADV_DONTNEED);
        adopted_ = std::min(adopted_, used);
    }

private:
    static bool mapped(size_t n) { return n * sizeof(T) >= kMappedFrom; }
    static size_t roundedBytes(size_t n) { return (n * sizeof(T) + kPage - 1) & ~(kPage - 1); }
    // The bytes of mapped room: its capacity is what they hold whole.
    size_t heldBytes() const { return roundedBytes(capacity_); }

    static char *mapAligned(size_t bytes) {
        char *const at = MapHugePages(bytes);
        if (at == nullptr)
            throw std::bad_alloc();
        return at;
    }
    void release() {
        if (mapped_)
            ::munmap(data_, heldBytes());
        else
            std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
        mapped_ = false;
        adopted_ = 0;
    }

    // Moves the room's `held` bytes from `old` to `target`, all or nothing: in one go while it is
    // one mapping; a page at a time once pages it adopted make it several, which some versions of
    // the system do not move in one call.
    bool moveRoom(char *old, size_t held, char *target) noexcept {
        if (adopted_ == 0)
            return ::mremap(old, held, held, MREMAP_MAYMOVE | MREMAP_FIXED, target) != MAP_FAILED;
        size_t moved = 0;
        while (moved < held && ::mremap(old + moved, kPage, kPage, MREMAP_MAYMOVE | MREMAP_FIXED, target + moved) != MAP_FAILED)
            moved += kPage;
        if (moved == held)
            return true;
        while (moved > 0) {  // (put back where they were)
            moved -= kPage;
            ::mremap(target + moved, kPage, kPage, MREMAP_MAYMOVE | MREMAP_FIXED, old + moved);
        }
        return false;
    }

    // Room for `n` records (n >= size_), the records kept. Mapped room is used whole: its capacity
    // is what its pages hold.
    void reallocate(size_t n) {
        if (n == 0) {
            release();
            return;
        }
        if (!mapped_ && !mapped(n)) {
            T *const p = static_cast<T *>(std::realloc(static_cast<void *>(data_), n * sizeof(T)));
            if (!p)
                throw std::bad_alloc();
            data_ = p;
            capacity_ = n;
            return;
        }
        // Room of its own pages stays so when it shrinks (to one page at least): its records are
        // not copied back to the heap.
        const size_t bytes = std::max(roundedBytes(n), kPage);
        char *at;
        if (!mapped_) {
            // From the heap (under 2 MiB of records) to pages of its own: the one copy.
            at = mapAligned(bytes);
            if (size_)
                std::memcpy(at, static_cast<const void *>(data_), size_ * sizeof(T));
            release();
        } else {
            char *const old = reinterpret_cast<char *>(data_);
            const size_t held = heldBytes();
            if (bytes < held) {
                ::munmap(old + bytes, held - bytes);
                at = old;
                adopted_ = std::min(adopted_, bytes);
            } else if (bytes == held) {
                at = old;
            } else if (::mremap(old, held, bytes, 0) != MAP_FAILED) {
                at = old;  // grown where it stands
                ::madvise(at, bytes, MADV_HUGEPAGE);
            } else {
                // Its pages moved to the start of an aligned place of the new size, so that huge
                // pages stay whole.
                char *const target = mapAligned(bytes);
                if (!moveRoom(old, held, target)) {
                    ::munmap(target, bytes);
                    throw std::bad_alloc();
                }
                at = target;  // (the marks of its pages moved with them)
            }
        }
        data_ = reinterpret_cast<T *>(at);
        capacity_ = bytes / sizeof(T);
        mapped_ = true;
    }

    T *data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
    bool mapped_ = false;  // in pages of its own (else from the heap)
    size_t planned_ = 0;   // the room to take when the heap's is outgrown (see reserveUpTo)
    size_t adopted_ = 0;   // the bytes of mapped room up to which pages were adopted (see adoptPages)
};

// Records numbered from 0, in blocks that never move: it grows without copying what it holds, and
// without holding its old room and its new one at once, as a vector does when it doubles.
// The blocks are cut from rooms that double (as many records as it holds so far): a few from the
// heap, many from 2 MiB pages of their own (see HugeVector), not a heap that grows a block at a
// time, in small pages each first written with a fault of its own.
template <typename T>
class BlockStore {
public:
    T &operator[](size_t i) { return blocks_[i >> kBits][i & kMask]; }
    const T &operator[](size_t i) const { return blocks_[i >> kBits][i & kMask]; }
    size_t size() const { return size_; }
    void emplace_back() {
        if ((size_ & kMask) == 0)
            addBlock();
        ::new (static_cast<void *>(&(*this)[size_])) T();
        ++size_;
    }

private:
    static constexpr size_t kBits = 10, kMask = (size_t(1) << kBits) - 1;
    void addBlock() {
        if (left_ == 0) {
            HugeVector<T> &room = rooms_.emplace_back();
            room.reserve(std::max(kMask + 1, size_));
            next_ = room.data();
            left_ = room.capacity() >> kBits;  // (mapped room is used whole)
        }
        blocks_.push_back(next_);
        next_ += kMask + 1;
        --left_;
    }
    std::vector<T *> blocks_;
    std::vector<HugeVector<T>> rooms_;
    T *next_ = nullptr;  // the next block's room in the last room, left_ blocks of it
    size_t left_ = 0;
    size_t size_ = 0;
};

}  // namespace logclean
