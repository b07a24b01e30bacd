// The patch removal's calls worked out at once, for a text whose messages stand one to a line.
//
// A call takes, of each kind, the text of the last line holding one (from its PAT to the end of the
// first INSERTED, or REMOVED, after it), removes every occurrence of it and gives what is left of
// each line that held one to the line before. When every line with such a word after a PAT holds
// exactly one PAT and one word, a line's message is its only possible occurrence, and what moves
// holds neither a PAT nor a word, so no call changes a message that is still there, provided no
// word forms where two pieces meet (looked at below; when one could, the text is left to the
// general walk of PatchRemoval). Then:
//   - call k removes, of each kind, the k-th distinct text counted from the end of the text (the
//     line of the one before it has given its message away): every line holding it gives what is
//     left of it to the line before at that call;
//   - what reaches a line goes on with that line's rest when the line gives its message away at a
//     later call; it stays when the line gave it away earlier or at the same call (the call joins
//     each line to the line before as that one was before the call), and in the first line and a
//     line without a message.
// So what is left of message line x ends in dest(x) = x-1 when x-1 is the first line or does not
// give its message away after x does, else in dest(x-1). The rests that end in a line are thus
// those of the message lines right after it, as long as each gives its message away before the
// one before it (the first of them always ends there: a line that gives its message away after
// the line after it does is itself one of such a run, and never met as the start of one). The new
// text is the old one in order, less the messages, with new line ends: it is written over the old
// one from the start, in one walk.
#pragma once

#include "analysis/prep/HugeVector.h"
#include "analysis/prep/PatchWords.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace logclean {

// A fixed number of zeroed elements of a plain type. A large array is mapped, and its pages are
// given a step at a time in one call each, ahead of the records written in order (see ready): a
// fresh process would otherwise take a page fault for every 4 KB of it, which costs more than the
// walk that fills it, and a walk that stops early has not paid for the rest. From 2 MiB on it
// lies in 2 MiB pages of its own, marked for the kernel's huge pages, which take one fault each
// and are given only where written.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t count) : bytes_(std::max<size_t>(count, 1) * sizeof(T)) {
        if (bytes_ >= kHuge) {
            const size_t rounded = (bytes_ + kHuge - 1) & ~(kHuge - 1);
            if (char *const at = MapHugePages(rounded)) {
                bytes_ = rounded;
                data_ = reinterpret_cast<T *>(at);
                mapped_ = true;
                return;
            }
        }
        if (bytes_ >= kMapped) {
            void *p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<T *>(p);
                mapped_ = true;
                given_ = 0;  // its pages given by ready()
                return;
            }
        }
        data_ = static_cast<T *>(std::calloc(1, bytes_));
        if (!data_)
            throw std::bad_alloc();
    }
    ZeroedArray(ZeroedArray &&o) noexcept { swap(o); }
    ZeroedArray &operator=(ZeroedArray &&o) noexcept {
        swap(o);
        return *this;
    }
    ZeroedArray(const ZeroedArray &) = delete;
    ZeroedArray &operator=(const ZeroedArray &) = delete;
    ~ZeroedArray() {
        if (mapped_)
            ::munmap(data_, bytes_);
        else
            std::free(data_);
    }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }

    // The records from `n` on are about to be written, in order: their pages are given in one call
    // where they are not yet. Gives how many records, from the first, have them (the array's
    // count, or more, once all have). An array of fresh pages of its own takes them ahead of the
    // records written, as many bytes as have them already, from 16 KB up to 128 KB at a time (a
    // walk that stops at its first lines takes few); one from the heap or of huge pages has them all.
    size_t ready(size_t n) {
        if (given_ == kAll)
            return kAll;
        const size_t from = std::max(given_, n * sizeof(T));
        const size_t to = std::min(bytes_, from + std::clamp(given_, kFirstStep, kStep));
#ifdef MADV_POPULATE_WRITE
        // A hint: a system without it, or a failure, leaves the pages to their faults.
        static const size_t page = size_t(sysconf(_SC_PAGESIZE));
        if (const size_t start = page ? from / page * page : to; to > start)
            ::madvise(reinterpret_cast<char *>(data_) + start, to - start, MADV_POPULATE_WRITE);
#endif
        given_ = to >= bytes_ ? kAll : std::max(from, to);
        return given_ == kAll ? kAll : given_ / sizeof(T);
    }

private:
    static constexpr size_t kMapped = 256 * 1024, kHuge = size_t(2) << 20;
    static constexpr size_t kFirstStep = 16 * 1024, kStep = 128 * 1024, kAll = ~size_t(0);
    void swap(ZeroedArray &o) noexcept {
        std::swap(data_, o.data_);
        std::swap(bytes_, o.bytes_);
        std::swap(mapped_, o.mapped_);
        std::swap(given_, o.given_);
    }
    T *data_ = nullptr;
    size_t bytes_ = 0;
    bool mapped_ = false;
    size_t given_ = kAll;  // the bytes from the start that have their pages (kAll: all of them)
};

// Whether a PAT or a word could form where two pieces come to meet: the end of a piece that a
// rest is added to, or that stands before a removed message, would have to end with the start
// of the word, and a piece that moves would have to begin with its end. Looked at for each
// word over all such pieces, which takes in every meeting that can happen. Tables by a piece's
// last or first bytes give the few starts and ends worth comparing (most pieces have none).
struct PatchWordEnds {
    // For each byte and word, as bits: the lengths k (1 to the word's length less one) of the
    // word's starts that end with the byte, and the places k (1 to its length less one) where
    // an end of it begins with the byte.
    uint8_t starts[256][4] = {};
    uint8_t ends[256][4] = {};
    // Whether a piece can end with a start at all: by its last byte (most bytes, blanks and
    // digits among them, end none), then by the byte alone when the piece has one byte, by its
    // last two else (a bit for each pair, the two bytes read as one little-endian number: set
    // when the last is a one-byte start, or the two are the end of a longer one); and begin with
    // an end: by its first byte, then the byte alone, or its first two (set when the first is a
    // one-byte end, or the two begin a longer one).
    enum : uint8_t { kEndsStart = 1, kBeginsEnd = 2, kOneStart = 4, kOneEnd = 8 };
    uint8_t byteFlags[256] = {};
    uint64_t startPairs[1024] = {}, endPairs[1024] = {};
    static constexpr unsigned pair(unsigned char first, unsigned char second) { return unsigned(second) << 8 | first; }
    static constexpr void set(uint64_t (&pairs)[1024], unsigned p) { pairs[p >> 6] |= uint64_t(1) << (p & 63); }
    static bool has(const uint64_t (&pairs)[1024], unsigned p) { return pairs[p >> 6] >> (p & 63) & 1; }
    static unsigned pairAt(const char *p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        if constexpr (std::endian::native == std::endian::big)
            v = uint16_t(v << 8 | v >> 8);
        return v;
    }
    constexpr PatchWordEnds() {
        for (int w = 0; w < 4; ++w) {
            const View word = kPatchWords[w];
            for (size_t k = 1; k < word.size(); ++k) {
                starts[static_cast<unsigned char>(word[k - 1])][w] |= uint8_t(1u << k);
                ends[static_cast<unsigned char>(word[k])][w] |= uint8_t(1u << k);
                byteFlags[static_cast<unsigned char>(word[k - 1])] |= kEndsStart;
                byteFlags[static_cast<unsigned char>(word[k])] |= kBeginsEnd;
                if (k == 1) {
                    byteFlags[static_cast<unsigned char>(word[0])] |= kOneStart;
                    for (unsigned c = 0; c < 256; ++c)
                        set(startPairs, pair(static_cast<unsigned char>(c), static_cast<unsigned char>(word[0])));
                } else {
                    set(startPairs, pair(static_cast<unsigned char>(word[k - 2]), static_cast<unsigned char>(word[k - 1])));
                }
                if (k + 1 == word.size()) {
                    byteFlags[static_cast<unsigned char>(word[k])] |= kOneEnd;
                    for (unsigned c = 0; c < 256; ++c)
                        set(endPairs, pair(static_cast<unsigned char>(word[k]), static_cast<unsigned char>(c)));
                } else {
                    set(endPairs, pair(static_cast<unsigned char>(word[k]), static_cast<unsigned char>(word[k + 1])));
                }
            }
        }
    }
    // (the piece is not empty)
    bool mayEndWithStart(View piece) const {
        const uint8_t f = byteFlags[static_cast<unsigned char>(piece.back())];
        return (f & kEndsStart) && (piece.size() >= 2 ? has(startPairs, pairAt(piece.data() + piece.size() - 2)) : (f & kOneStart) != 0);
    }
    bool mayBeginWithEnd(View piece) const {
        const uint8_t f = byteFlags[static_cast<unsigned char>(piece.front())];
        return (f & kBeginsEnd) && (piece.size() >= 2 ? has(endPairs, pairAt(piece.data())) : (f & kOneEnd) != 0);
    }
};
// Worked out when the program is built: nothing is set up at run time.
inline constexpr PatchWordEnds kPatchWordEnds{};

template <typename Layout>
class PatchSweep {
public:
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);

    // `words`, when given, are the places of the words in the whole text (FindPatchWords). Once
    // the calls are worked out, their room holds the count of the texts (see rankCalls): they are
    // of no more use then, and their pages are already given.
    explicit PatchSweep(const Layout &layout, PatchWords *words = nullptr)
        : layout_(layout), b_(layout.source().data()), size_(layout.source().size()), words_(words) {}

    // Works the calls out. False when the text is not of the form above (nothing is worked out).
    bool plan() {
        if (!findMessages() || formed_)
            return false;
        rankCalls();
        return true;
    }
    bool anyMessage() const { return count_ > 0; }

    // The new text, line by line in order: sink.line(id) begins a line, sink.add(view) adds bytes
    // to it (views into the layout's source, in text order), sink.end() ends it.
    template <typename Sink>
    void writeTo(Sink &sink) const {
        // The sink may write over the text behind the line it is given: what it is given of a
        // line, and of the message lines whose rests end in it, was read from the text beforehand
        // or lies ahead of what has been written (every message line loses more than its line end).
        size_t m = 0, page = 0;
        const Id first = layout_.first();
        const size_t size = layout_.source().size();
        for (Id line = first; line != kNone;) {
            if constexpr (Sink::Stretches::value) {
                // The lines up to the one before the next message line, or up to a page header,
                // go as they stand, with their line ends, in one piece.
                while (page < pages_.size() && pages_[page] < line)
                    ++page;
                size_t stop = size;
                if (m < count_) {
                    // (the text before the last line of a run may have been written over)
                    const Id before = messages_[m].line == line ? kNone : layout_.before(messages_[m].line);
                    stop = before == kNone || before < line ? line : before;
                }
                if (page < pages_.size())
                    stop = std::min(stop, pages_[page]);
                if (stop > line) {
                    sink.add(View(b_ + line, stop - line));
                    if (stop < size) {
                        // A line that holds "PAGE" may be a page header, which the lines pass over.
                        line = layout_.isPageHeader(stop) ? layout_.next(stop) : stop;
                        continue;
                    }
                    // The last line gets its line end as a line pass writes it.
                    if (b_[size - 1] == '\r')
                        sink.add("\n");
                    else if (size < 2 || b_[size - 2] != '\r' || b_[size - 1] != '\n')
                        sink.add("\r\n");
                    return;
                }
            }
            // The line's own text: all of it, or for a message line the rest of the first line.
            // A message line's end was kept when it was found.
            const bool message = m < count_ && messages_[m].line == line;
            const Id end = message ? messages_[m].end() : crFrom(line, size);
            sink.line(line);
            if (!message)
                sink.add(View(b_ + line, end - line));
            else if (line == first)
                addRest(sink, messages_[m], end);
            if (message)
                ++m;
            // The rests of the message lines right after it, while each gives its message away
            // before the one before it. Each is read before anything is written over it. Whether
            // a message line stands right after the message line before it was kept when it was
            // found; the line after any other is looked for.
            const size_t run = m;
            const Id next = message ? kNone : lineAfter(end);
            if (m < count_ && (message ? messages_[m].adjacent() : messages_[m].line == next)) {
                addRest(sink, messages_[m], messages_[m].end());
                for (uint32_t call = messages_[m].call(); ++m < count_;) {
                    const uint32_t flags = messages_[m].callAndFlags;
                    if (!(flags & 2) || call <= flags >> 2)
                        break;  // not right after the one before, or gives its message away later
                    call = flags >> 2;
                    addRest(sink, messages_[m], messages_[m].end());
                }
            }
            sink.end();
            if (m == run) {
                // (what was written of a message line is shorter than the line: its end still stands)
                line = message ? lineAfter(end) : next;
                continue;
            }
            // The lines of the run are left empty but the last, which takes the rests of the run
            // after it, if any.
            if constexpr (Sink::Stretches::value) {
                sink.emptyLines(m - run - 1);  // (a sink that takes stretches needs no line's place)
            } else {
                for (size_t k = run; k + 1 < m; ++k) {
                    sink.line(messages_[k].line);
                    sink.end();
                }
            }
            line = messages_[--m].line;
        }
    }

private:
    // A line's message: the line's start, where its text begins and ends, where the line ends,
    // and the call that removes it with its kind; whether the line stands right after the message
    // line before it (no other line, nor a page header, between). The places are kept in 32 bits
    // (the text is below 4 GB), 20 bytes a message.
    struct Message {
        uint32_t line;
        uint32_t atPlace, stopPlace, endPlace;
        uint32_t callAndFlags;  // call << 2 | adjacent << 1 | inserted
        size_t at() const { return atPlace; }
        size_t stop() const { return stopPlace; }
        size_t end() const { return endPlace; }
        size_t length() const { return size_t(stopPlace - atPlace); }
        uint32_t call() const { return callAndFlags >> 2; }
        void setCall(uint32_t c) { callAndFlags = c << 2 | (callAndFlags & 3); }
        bool inserted() const { return callAndFlags & 1; }
        bool adjacent() const { return callAndFlags & 2; }
    };

    template <typename Sink>
    void addRest(Sink &sink, const Message &x, Id end) const {
        if (x.at() > x.line)
            sink.add(View(b_ + x.line, x.at() - x.line));
        if (end > x.stop())
            sink.add(View(b_ + x.stop(), end - x.stop()));
    }

    // Every line's message, in text order; false when a line holds a word after a PAT and another
    // PAT or word besides. Looks at the pieces that meet as it goes (formed_).
    bool findMessages() {
        const View s = layout_.source();
        if (s.size() >= (size_t(1) << 32))
            return false;  // the messages keep their places in 32 bits
        if (!words_)
            FindPatchWords(s, 0, s.size(), found_);
        const PatchWords &all = words_ ? *words_ : found_;
        const PatchWord *const tokens = all.data();
        const size_t tokenCount = all.size();
        // Every message takes two places of words or more.
        messages_ = ZeroedArray<Message>(tokenCount / 2);
        Message *const messages = &messages_[0];
        size_t count = 0, ready = messages_.ready(0);  // the messages that have their pages
        const Id first = layout_.first();
        const WordEnds &ends = wordEnds();
        Id afterLast = kNone;  // the line after the last message line
        size_t afterLastEnd = kNone;  // where that line ends, when it was looked for already
        for (size_t i = 0; i < tokenCount;) {
            // Most message lines stand right after the one before and hold a PAT, a word after it
            // and nothing else: a run of them is taken in a loop of its own, which keeps what it
            // needs in registers. The first line that is not such is left to the steps below.
            while (afterLast != kNone && i + 1 < tokenCount) {
                if (count == ready)
                    ready = messages_.ready(count);
                const PatchWord pw = tokens[i], ww = tokens[i + 1];
                if (pw.kind != 0 || (ww.kind != 1 && ww.kind != 2) || pw.at < afterLast)
                    break;
                const size_t lineEnd = crFrom(afterLast, s.size());
                if (ww.at >= lineEnd || (i + 2 < tokenCount && tokens[i + 2].at < lineEnd)) {
                    afterLastEnd = lineEnd;
                    break;
                }
                const size_t stop = ww.at + kPatchWords[ww.kind].size();
                messages[count++] = {uint32_t(afterLast), uint32_t(pw.at), uint32_t(stop), uint32_t(lineEnd),
                                     2u | (ww.kind == 1 ? 1u : 0u)};
                lookAtPieces(ends, View(b_ + afterLast, pw.at - afterLast), View(b_ + stop, lineEnd - stop));
                afterLast = lineAfter(lineEnd);
                i += 2;
            }
            if (i >= tokenCount)
                break;
            // Most messages stand in the line after the last one: its end, when it is at or after
            // the word, is the word's line end too, and the line is known. Else the line's start is
            // looked for only when it holds a message or a PAGE, and the line after the last message
            // line is of no more use (every word to come lies past its end).
            const size_t at = tokens[i].at;
            size_t lineEnd;
            Id line = kNone;
            if (afterLast != kNone && afterLast <= at) {
                lineEnd = afterLastEnd != kNone ? afterLastEnd : crFrom(afterLast, s.size());
                if (lineEnd >= at) {
                    line = afterLast;
                } else {
                    afterLast = kNone;
                    lineEnd = crFrom(at, s.size());
                }
            } else {
                lineEnd = crFrom(at, s.size());
            }
            afterLastEnd = kNone;
            auto lineStart = [&] {
                if (line == kNone)
                    line = layout_.lineAt(at);
                return line;
            };
            size_t j = i;
            int pats = 0, words = 0, wordsAfterPat = 0;
            size_t pat = 0, word = 0;
            int kind = 0;
            // Most lines with words begin with a PAT and one word after it (and hold nothing else).
            if (tokens[i].kind == 0 && i + 1 < tokenCount && (tokens[i + 1].kind == 1 || tokens[i + 1].kind == 2) &&
                tokens[i + 1].at < lineEnd) {
                pats = words = wordsAfterPat = 1;
                pat = at;
                word = tokens[i + 1].at;
                kind = tokens[i + 1].kind;
                j = i + 2;
            }
            // (a line that holds a message and another PAT or word is known once they are read: a
            // long line of words is not read to its end)
            for (; j < tokenCount && tokens[j].at < lineEnd && (wordsAfterPat == 0 || pats + words == 2); ++j) {
                if (tokens[j].kind == 3) {
                    if (pages_.empty() || pages_.back() != lineStart())
                        pages_.push_back(lineStart());
                } else if (tokens[j].kind == 0 || tokens[j].kind >= 4) {
                    if (pats++ == 0)
                        pat = tokens[j].at;
                } else {
                    ++words;
                    if (pats > 0 && wordsAfterPat++ == 0) {
                        word = tokens[j].at;
                        kind = tokens[j].kind;
                    }
                }
            }
            i = j;
            if (pats == 0 || wordsAfterPat == 0)
                continue;  // no message, and none can come to this line: what moves holds no word
            if (pats != 1 || words != 1)
                return false;
            lineStart();
            const size_t stop = word + kPatchWords[kind].size();
            if (count == ready)
                ready = messages_.ready(count);
            messages[count++] = {uint32_t(line), uint32_t(pat), uint32_t(stop), uint32_t(lineEnd),
                                 (line == afterLast ? 2u : 0u) | (kind == 1 ? 1u : 0u)};
            lookAtPieces(ends, View(b_ + line, pat - line), View(b_ + stop, lineEnd - stop));
            // A line without a message before a message line takes its rest.
            if (line != first && line != afterLast) {
                size_t end = 0;
                const Id before = layout_.before(line, end);  // (its end found with it)
                if (before != kNone)
                    lookAtLeft(View(b_ + before, end - before));
            }
            afterLast = lineAfter(lineEnd);
        }
        count_ = count;
        return true;
    }

    // The line after the one that ends at `end` (a CR, or the text's end), page headers passed
    // over; kNone at the end. A page header begins with "PAGE" or a blank: the line after any
    // other is found here, without a call.
    Id lineAfter(size_t end) const {
        if (end >= size_)
            return kNone;
        const size_t next = end + 1 + (end + 1 < size_ && b_[end + 1] == '\n' ? 1 : 0);
        if (next >= size_)
            return kNone;
        const char *p = b_ + next;
        if (*p == ' ' || (size_ - next >= 4 && std::memcmp(p, "PAGE", 4) == 0))
            return layout_.nextAfterEnd(end);
        return next;
    }

    // The first CR in [from, to), or `to`: forty-eight bytes at a time where the processor allows
    // (most message lines end within them), then sixteen.
    size_t crFrom(size_t from, size_t to) const {
        size_t p = from;
#ifdef __SSE2__
        const __m128i cr = _mm_set1_epi8('\r');
        auto crs = [&](size_t at) {
            return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + at)), cr))));
        };
        for (; p + 48 <= to; p += 48)
            if (const uint64_t m = crs(p) | crs(p + 16) << 16 | crs(p + 32) << 32)
                return p + size_t(__builtin_ctzll(m));
        for (; p + 16 <= to; p += 16)
            if (const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + p)), cr))))
                return p + size_t(__builtin_ctz(m));
#endif
        for (; p < to; ++p)
            if (b_[p] == '\r')
                return p;
        return to;
    }

    // Call k removes the k-th distinct text of each kind counted from the end. The texts are
    // counted in a table, open addressing, at most two thirds full. An entry holds a message's
    // number plus one (0: empty) in its low bits and, in the bits the numbers leave free, a part
    // of its text's hash, so that a probe rarely looks at another text.
    void rankCalls() {
        size_t width = 16;
        while (width < count_ + count_ / 2)
            width *= 2;
        int numberBits = 1;
        while (numberBits < 32 && (uint64_t(1) << numberBits) <= count_)
            ++numberBits;
        const uint32_t numberMask = numberBits == 32 ? ~uint32_t(0) : (uint32_t(1) << numberBits) - 1;
        uint32_t *const table = roomForCount(width);
        uint32_t counted[2] = {0, 0};
        const uint64_t seed = hashSeed();
        auto hashOf = [&](size_t k) {
            const Message &m = messages_[k];
            return hashText(b_ + m.at(), m.length(), seed ^ m.inserted());
        };
        // The table, the messages and the text are larger than the processor's caches for a
        // large text, and read here from the end: the hash of the message sixteen places on is
        // worked out ahead and its entry fetched meanwhile, and the message and text sixteen
        // places beyond that are fetched for it.
        constexpr size_t kAhead = 16;
        uint64_t ahead[kAhead];
        auto fetch = [&](size_t k) {
            if (k >= kAhead) {
                __builtin_prefetch(&messages_[k - kAhead]);
                __builtin_prefetch(b_ + messages_[k - kAhead / 2].at());
            }
            ahead[k % kAhead] = hashOf(k);
            __builtin_prefetch(&table[size_t(ahead[k % kAhead]) & (width - 1)]);
        };
        for (size_t j = 1; j <= std::min(kAhead, count_); ++j)
            fetch(count_ - j);
        for (size_t k = count_; k-- > 0;) {
            Message &m = messages_[k];
            const char *text = b_ + m.at();
            const uint64_t hash = ahead[k % kAhead];
            if (k >= kAhead)
                fetch(k - kAhead);
            const uint32_t tag = uint32_t(hash >> 32) & ~numberMask;
            for (size_t h = size_t(hash) & (width - 1);; h = (h + 1) & (width - 1)) {
                const uint32_t entry = table[h];
                if (entry == 0) {
                    table[h] = tag | uint32_t(k + 1);
                    m.setCall(++counted[m.inserted()]);
                    break;
                }
                if ((entry & ~numberMask) != tag)
                    continue;
                const Message &o = messages_[(entry & numberMask) - 1];
                if (o.length() == m.length() && o.inserted() == m.inserted() && sameText(b_ + o.at(), text, m.length())) {
                    m.setCall(o.call());
                    break;
                }
            }
        }
    }

    // `width` zeroed entries for the count, in the room of the words: every word has been read
    // by then, and the pages of their room are given, while the table's own pages would each take
    // a fault (or a call ahead). The words take 8 bytes each, two at least a message, and the
    // table less than 12 a message: a text with messages has the room in pages it has written.
    uint32_t *roomForCount(size_t width) {
        PatchWords &room = words_ ? *words_ : found_;
        const size_t places = (width * sizeof(uint32_t) + sizeof(PatchWord) - 1) / sizeof(PatchWord);
        room.clear();
        room.reserve(places);
        static_assert(alignof(PatchWord) >= alignof(uint32_t));
        auto *const table = reinterpret_cast<uint32_t *>(room.data());
        for (size_t i = 0; i < width; ++i)
            ::new (static_cast<void *>(table + i)) uint32_t(0);
        return table;
    }

    // Eight bytes of the text at p.
    static uint64_t load8(const char *p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // A hash of the text, eight bytes at a time (the last eight overlap the ones before): each
    // but the last mixed in by a plain multiply, which carries every byte into the high half;
    // the last by a full multiply with its high half folded down, and the whole once more so, so
    // that the low bits that pick a place depend on every byte. The seed differs from run to run,
    // so that no text is slow to count every time. A message's text has ten bytes or more.
    static uint64_t hashText(const char *p, size_t n, uint64_t seed) {
        auto mix = [](uint64_t a, uint64_t b) {
            const unsigned __int128 r = (unsigned __int128)a * b;
            return uint64_t(r) ^ uint64_t(r >> 64);
        };
        constexpr uint64_t kA = 0x9E3779B97F4A7C15ull, kB = 0xD6E8FEB86659FD93ull;
        // (most texts take two or three loads: the first sixteen bytes go without a loop)
        uint64_t h = (seed ^ n ^ load8(p)) * kA;
        if (n > 16)
            h = (h ^ load8(p + 8)) * kA;
        for (size_t k = 16; k + 8 < n; k += 8)
            h = (h ^ load8(p + k)) * kA;
        h = mix(h ^ load8(p + n - 8), kA);
        return mix(h, kB);
    }
    // The two texts of n bytes (ten or more) are the same.
    static bool sameText(const char *a, const char *b, size_t n) {
        if (load8(a) != load8(b) || (n > 16 && load8(a + 8) != load8(b + 8)))
            return false;
        for (size_t k = 16; k + 8 < n; k += 8)
            if (load8(a + k) != load8(b + k))
                return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    static uint64_t hashSeed() {
        // The clock and where the program was loaded: a source of random numbers would cost more
        // than a small clean.
        static const uint64_t seed =
            (uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull ^
             uint64_t(reinterpret_cast<uintptr_t>(&kPatchWords))) &
            ~uint64_t(1);
        return seed;
    }

    // The table of word starts and ends that tells which pieces could form a word (PatchWordEnds).
    using WordEnds = PatchWordEnds;
    static const WordEnds &wordEnds() { return kPatchWordEnds; }

    // The n bytes (a word's part: a few) at a and b are the same; most differ at once.
    static bool sameBytes(const char *a, const char *b, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // The piece ends with the start of a word, or begins with the end of one: the words found.
    __attribute__((noinline)) void lookAtLeft(View piece) {
        if (piece.empty())
            return;
        const auto &starts = wordEnds().starts[static_cast<unsigned char>(piece.back())];
        for (int w = 0; w < 4; ++w)
            for (unsigned ks = (left_ >> w & 1) ? 0 : starts[w]; ks; ks &= ks - 1) {
                const size_t k = size_t(__builtin_ctz(ks));
                if (piece.size() >= k && sameBytes(piece.data() + piece.size() - k, kPatchWords[w].data(), k)) {
                    left_ |= 1u << w;
                    break;
                }
            }
        formed_ = formed_ || (left_ & right_) != 0;
    }
    __attribute__((noinline)) void lookAtRight(View piece) {
        if (piece.empty())
            return;
        const auto &ends = wordEnds().ends[static_cast<unsigned char>(piece.front())];
        for (int w = 0; w < 4; ++w)
            for (unsigned ks = (right_ >> w & 1) ? 0 : ends[w]; ks; ks &= ks - 1) {
                const View end = kPatchWords[w].substr(size_t(__builtin_ctz(ks)));
                if (piece.size() >= end.size() && sameBytes(piece.data(), end.data(), end.size())) {
                    right_ |= 1u << w;
                    break;
                }
            }
        formed_ = formed_ || (left_ & right_) != 0;
    }
    // A message's prefix and suffix: each can have a rest added to it, and each can move.
    // Most pieces end and begin with bytes that no start ends with and no end begins with: those
    // are passed over here, inline in the walk over the messages (a call for each would cost more
    // than the look).
    __attribute__((always_inline)) void lookAtPieces(const WordEnds &e, View prefix, View suffix) {
        if (!prefix.empty()) {
            if (e.mayEndWithStart(prefix))
                lookAtLeft(prefix);
            if (e.mayBeginWithEnd(prefix))
                lookAtRight(prefix);
        }
        if (!suffix.empty()) {
            if (e.mayEndWithStart(suffix))
                lookAtLeft(suffix);
            if (e.mayBeginWithEnd(suffix))
                lookAtRight(suffix);
        }
    }

    const Layout &layout_;
    const char *b_;
    size_t size_;  // of the text
    PatchWords *words_;
    PatchWords found_;  // the words, when none were given
    ZeroedArray<Message> messages_;  // as many as there are INSERTED and REMOVED words
    size_t count_ = 0;
    std::vector<Id> pages_;  // the lines holding "PAGE", in order
    unsigned left_ = 0, right_ = 0;  // the words some piece can end with the start, or begin with the end, of
    bool formed_ = false;            // a word can form where two pieces meet
};

}  // namespace logclean
