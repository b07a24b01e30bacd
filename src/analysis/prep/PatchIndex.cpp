// The patch removal's calls through an index of the messages.
//
// The text stays where it is. A removed run of bytes (a message's text, or the line end between
// two lines that joined) is marked in place: its bytes become 1, and a run of 12 bytes or more
// holds its length at both ends (a 2, then the length in five bytes of seven bits with the high
// bit set, mirrored at its end), so a walk over the text skips it at once. Live bytes are those of
// the byte pass's output: never 1, 2 nor above 127.
//
// What the walk relies on (each checked against the calls one by one by the tests):
// - A line is a group of the text's lines joined: lines only ever join the line before, so a
//   group is a stretch of the text between two live line ends, named by its first line (a
//   union-find over the lines). A call leaves the number of lines as it was: a line that gives
//   its rest to the line before leaves an empty line behind it, kept as a count after the group
//   before it ("empties"); a run of such lines one after the other moves up by one line, and one
//   empty line stands after the run.
// - A line's kind comes from its first PAT and its last INSERTED and REMOVED words: an
//   inserted-patch message when an INSERTED starts after that PAT, else a removed-patch message
//   when a REMOVED does. The last line of each kind is the top of a heap of lines, whose stale
//   entries are dropped as they come up: a line is pushed each time a call changes it.
// - A message's text starts with PAT and ends with the first INSERTED (REMOVED) after it, so each
//   of its occurrences starts at a PAT whose span to its first INSERTED (REMOVED) holds the same
//   bytes. The index keeps, for every PAT, the hashes of both spans; a call compares its text
//   with the places under its hash, so a collision costs a comparison, never a wrong result.
//   Entries that a change made stale stay until the index is built again; the comparison drops
//   them.
// - Two occurrences of a text never overlap, and no word overlaps a PAT, so a removal changes
//   only the spans that reach over it: those of the PATs after the last INSERTED and REMOVED
//   before it in its line, which are hashed again, with what forms where the bytes meet. A join
//   does the same at the end of the upper line.
#include "analysis/prep/PatchIndex.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace logclean {
namespace {

constexpr uint32_t kNo = ~uint32_t(0);
constexpr size_t kEnd = ~size_t(0);

uint64_t drawnBase() {
    std::random_device device;
    return ((uint64_t(device()) << 32) | device()) | 1;
}
uint64_t hashBase = drawnBase();

constexpr uint64_t pack(const char *s, int n) {
    uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | uint8_t(s[k]);
    return v;
}
constexpr uint64_t kPatBits = pack("PAT", 3);
constexpr uint64_t kInsBits = pack("INSERTED", 8);
constexpr uint64_t kRemBits = pack("REMOVED", 7);
constexpr uint64_t kMask3 = 0xFFFFFF, kMask7 = 0xFFFFFFFFFFFFFF;

enum class Kind { None, Inserted, Removed };

uint64_t power(uint64_t base, uint64_t e) {
    uint64_t r = 1;
    for (; e; e >>= 1, base *= base)
        if (e & 1)
            r *= base;
    return r;
}

class Walk {
public:
    Walk(char *b, size_t n, Pace &pace) : b_(b), n_(n), pace_(pace), base_(hashBase) {}

    // Reads the text's lines and builds the index; false when the text is not one the walk takes.
    bool setUp();
    // One call; false when it found no message.
    bool call();
    // Writes the text as the calls leave it, from the start; gives its size.
    size_t write();

private:
    // --- The text and its removed runs ---
    unsigned char at(size_t i) const { return static_cast<unsigned char>(b_[i]); }
    static bool goneByte(unsigned char c) { return c == 1 || c == 2 || c >= 128; }
    bool gone(size_t i) const { return goneByte(at(i)); }
    size_t readLength(size_t p) const {
        size_t v = 0;
        for (int k = 0; k < 5; ++k)
            v |= size_t(at(p + k) & 0x7F) << (7 * k);
        return v;
    }
    void writeLength(size_t p, size_t v) {
        for (int k = 0; k < 5; ++k)
            b_[p + k] = char(0x80 | ((v >> (7 * k)) & 0x7F));
    }
    // The first live byte at or after i (i live, or the first byte of a run), or `to`.
    size_t liveFrom(size_t i, size_t to) const {
        while (i < to && gone(i))
            i = at(i) == 2 ? i + readLength(i + 1) : i + 1;
        return i;
    }
    // The last live byte before i (i live, or just past a run), or kEnd.
    size_t liveBefore(size_t i) const {
        size_t j = i - 1;
        while (j != kEnd && gone(j))
            j = at(j) == 2 ? j - readLength(j - 5) : j - 1;
        return j;
    }
    // Removes b[x, y) (x live); gives the removed run it is now part of.
    struct Run {
        size_t start, end;
    };
    Run cut(size_t x, size_t y);

    // --- Lines and groups ---
    uint32_t lineOf(size_t offset) const {
        return uint32_t(std::upper_bound(start_.begin(), start_.end(), uint32_t(offset)) - start_.begin() - 1);
    }
    uint32_t find(uint32_t k) {
        while (parent_[k] != k)
            k = parent_[k] = parent_[parent_[k]];
        return k;
    }
    // Where the group's last line ends (its live CR, or the end of the text's content).
    size_t groupEnd(uint32_t g) const {
        const uint32_t last = last_[g];
        return last + 1 < lines_ ? size_t(start_[last + 1]) - 2 : contentEnd_;
    }
    Kind kindOf(uint32_t g) const {
        const uint32_t f = firstPat_[g];
        if (f == kNo)
            return Kind::None;
        if (lastIns_[g] != kNo && lastIns_[g] > f)
            return Kind::Inserted;
        return lastRem_[g] != kNo && lastRem_[g] > f ? Kind::Removed : Kind::None;
    }
    void push(uint32_t g) {
        const Kind k = kindOf(g);
        if (k == Kind::Inserted)
            insHeap_.push(g);
        else if (k == Kind::Removed)
            remHeap_.push(g);
    }
    uint32_t top(std::priority_queue<uint32_t> &heap, Kind kind) {
        while (!heap.empty()) {
            const uint32_t g = heap.top();
            if (find(g) == g && kindOf(g) == kind)
                return g;
            heap.pop();
        }
        return kNo;
    }
    void join(uint32_t upper, uint32_t lower);

    // --- Spans and the index ---
    // Walks the group's live bytes from `from`: PATs met that start before `seam` get their spans
    // hashed into the index; the group's first PAT and last words follow what is met. Goes on to
    // `minEnd` at least, then until every such PAT has its spans or can have none.
    void pass(uint32_t g, size_t from, size_t seam, size_t minEnd);
    // The spans around removed runs in the group (the first and last of them) hashed again;
    // `formed`: whether an INSERTED or a REMOVED formed where the bytes around a run met.
    struct Formed {
        bool ins = false, rem = false;
    };
    // `firstPat`: the group's first PAT before the runs were removed (no PAT stands before it).
    void rekey(uint32_t g, const std::vector<Run> &runs, Formed formed, uint32_t firstPat);
    // Adds to `formed` the words that stand across the run.
    void wordsAcross(Run run, Formed &formed) const;
    // The end of the removed run that starts at s.
    size_t runEnd(size_t s) const {
        if (at(s) == 2)
            return s + readLength(s + 1);
        while (s < n_ && at(s) == 1)
            ++s;
        return s;
    }
    // Where the words of one kind stand: those of the text as read, in order, each linked to the
    // one before it once its bytes went (a word goes whole or not at all: no message starts or
    // ends inside one), and those formed since where bytes met.
    struct Words {
        std::vector<uint32_t> at;  // the text's own
        std::vector<uint32_t> link;  // by at's index plus one; 0: none before
        std::set<uint32_t> formed;
    };
    void findWords(Words &words, std::string_view word) const;
    void noteWord(Words &words, uint32_t word) {
        if (!std::binary_search(words.at.begin(), words.at.end(), word))
            words.formed.insert(word);
    }
    // The group's last word of the kind before `before`.
    uint32_t lastWordBefore(uint32_t g, size_t before, Words &words);
    // The group's first PAT at or after `from`.
    uint32_t firstPatFrom(uint32_t g, size_t from) const;
    // The message text of the group's first PAT, to its first word of the kind.
    std::string messageText(uint32_t g, Kind kind) const;
    struct Occurrence {
        size_t start, end;
    };
    // The places that hold the text, in text order.
    std::vector<Occurrence> occurrences(const std::string &text);
    // The end of the text's occurrence at q, or kEnd when there is none.
    size_t matchAt(size_t q, const std::string &text) const;
    void rebuildIndex();


    char *b_;
    size_t n_;
    Pace &pace_;
    uint64_t base_;
    size_t contentEnd_ = 0;  // where the last line's content ends
    size_t lastEndSize_ = 0;  // its line end: 2, 1 or 0 bytes
    uint32_t lines_ = 0;
    std::vector<uint32_t> start_;  // each line's first byte; one more: the text's size
    std::vector<uint32_t> parent_, last_, firstPat_, lastIns_, lastRem_;
    std::unordered_map<uint32_t, uint32_t> empties_;  // by a group's last line
    std::priority_queue<uint32_t> insHeap_, remHeap_;
    std::unordered_multimap<uint64_t, uint32_t> index_;
    size_t indexBuilt_ = 0;  // entries when the index was last built
    struct Pending {
        uint32_t at;
        uint64_t hash;  // of the bytes before it
        uint64_t count;
    };
    std::vector<Pending> pendingIns_, pendingRem_;
    std::vector<Run> runs_;
    Words insWords_, remWords_;
};

Walk::Run Walk::cut(size_t x, size_t y) {
    std::memset(b_ + x, 1, y - x);
    size_t s = x, e = y;
    if (s > 0 && gone(s - 1)) {
        if (at(s - 1) == 2)
            s -= readLength(s - 6);
        else
            while (s > 0 && at(s - 1) == 1)
                --s;
    }
    if (e < n_ && gone(e)) {
        if (at(e) == 2)
            e += readLength(e + 1);
        else
            while (e < n_ && at(e) == 1)
                ++e;
    }
    if (e - s >= 12) {
        b_[s] = 2;
        writeLength(s + 1, e - s);
        writeLength(e - 6, e - s);
        b_[e - 1] = 2;
    } else {
        std::memset(b_ + s, 1, e - s);
    }
    return {s, e};
}

bool Walk::setUp() {
    if (n_ == 0 || n_ >= kNo)
        return false;
    size_t pats = 0;
    for (size_t i = 0; i < n_; ++i)
        if (goneByte(at(i)))
            return false;
    for (size_t at = 0;;) {
        const char *p = static_cast<const char *>(std::memchr(b_ + at, 'P', n_ - at));
        if (!p)
            break;
        at = size_t(p - b_) + 1;
        pats += n_ - at >= 2 && p[1] == 'A' && p[2] == 'T';
    }
    if (pats == 0)
        return false;
    for (size_t at = 0; at < n_;) {
        start_.push_back(uint32_t(at));
        const void *cr = std::memchr(b_ + at, '\r', n_ - at);
        const size_t end = cr ? size_t(static_cast<const char *>(cr) - b_) : n_;
        const bool crlf = end + 1 < n_ && b_[end + 1] == '\n';
        if (end + (crlf ? 2 : 1) < n_ && !crlf)
            return false;  // a CR alone inside the text
        contentEnd_ = end;
        lastEndSize_ = end == n_ ? 0 : crlf ? 2 : 1;
        at = end + lastEndSize_;
    }
    lines_ = uint32_t(start_.size());
    // The lines' records and the index (two entries a PAT at most, and as many stale ones) may
    // take eight times the text's size; a text denser in PATs goes call by call. The index is
    // measured once built: a PAT only has an entry for a word that follows it in its line.
    const size_t allowed = 8 * n_ + (size_t(1) << 20);
    if (size_t(lines_) * 24 + pats * 64 > allowed)
        return false;
    start_.push_back(uint32_t(n_));
    parent_.resize(lines_);
    last_.resize(lines_);
    for (uint32_t k = 0; k < lines_; ++k)
        parent_[k] = last_[k] = k;
    firstPat_.assign(lines_, kNo);
    lastIns_.assign(lines_, kNo);
    lastRem_.assign(lines_, kNo);
    findWords(insWords_, "INSERTED");
    findWords(remWords_, "REMOVED");
    rebuildIndex();
    if (size_t(lines_) * 24 + index_.bucket_count() * 8 + index_.size() * 64 > allowed)
        return false;
    for (uint32_t k = 0; k < lines_; ++k)
        push(k);
    return true;
}

void Walk::rebuildIndex() {
    index_.clear();
    for (uint32_t k = 0; k < lines_; ++k)
        if (find(k) == k)
            pass(k, start_[k], kEnd, groupEnd(k));
    indexBuilt_ = index_.size();
}

void Walk::pass(uint32_t g, size_t from, size_t seam, size_t minEnd) {
    const size_t end = groupEnd(g);
    struct Before {
        size_t at;
        uint64_t hash, count;
    };
    Before ring[8] = {};
    uint64_t hash = 0, count = 0, window = 0;
    bool lastInsSeen = lastIns_[g] == kNo || lastIns_[g] < from;
    bool lastRemSeen = lastRem_[g] == kNo || lastRem_[g] < from;
    pendingIns_.clear();
    pendingRem_.clear();
    auto settle = [&](std::vector<Pending> &pending) {
        for (const Pending &p : pending)
            index_.emplace(hash - p.hash * power(base_, count - p.count), p.at);
        pending.clear();
    };
    // A word met: the group's last of its kind follows it, and the PATs waiting for it get spans.
    auto meet = [&](uint32_t word, uint32_t &last, bool &seen, Words &words, std::vector<Pending> &pending) {
        if (last == kNo || word >= last) {
            last = word;
            seen = true;
        }
        noteWord(words, word);
        settle(pending);
    };
    size_t i = liveFrom(from, end);
    for (; i < end; i = liveFrom(i + 1, end)) {
        ring[count & 7] = {i, hash, count};
        const unsigned char c = at(i);
        hash = hash * base_ + c;
        ++count;
        window = (window << 8) | c;
        if (count >= 3 && (window & kMask3) == kPatBits) {
            const Before &p = ring[(count - 3) & 7];
            if (p.at < firstPat_[g])
                firstPat_[g] = uint32_t(p.at);
            if (p.at < seam) {
                pendingIns_.push_back({uint32_t(p.at), p.hash, p.count});
                pendingRem_.push_back({uint32_t(p.at), p.hash, p.count});
            }
        } else if (count >= 8 && window == kInsBits) {
            meet(uint32_t(ring[(count - 8) & 7].at), lastIns_[g], lastInsSeen, insWords_, pendingIns_);
        } else if (count >= 7 && (window & kMask7) == kRemBits) {
            meet(uint32_t(ring[(count - 7) & 7].at), lastRem_[g], lastRemSeen, remWords_, pendingRem_);
        }
        if (i >= minEnd && (pendingIns_.empty() || lastInsSeen) && (pendingRem_.empty() || lastRemSeen))
            break;
    }
    pace_.read(count);
}

void Walk::wordsAcross(Run run, Formed &formed) const {
    size_t before[7];
    int count = 0;
    for (size_t j = liveBefore(run.start); j != kEnd && count < 7; j = liveBefore(j))
        before[count++] = j;
    char bytes[14];
    size_t k = 0;
    while (count > 0)
        bytes[k++] = char(at(before[--count]));
    const size_t seam = k;
    for (size_t j = liveFrom(run.end, n_); j < n_ && k < sizeof bytes; j = liveFrom(j + 1, n_))
        bytes[k++] = char(at(j));
    const std::string_view v(bytes, k);
    for (size_t p = 0; p < seam; ++p) {
        formed.ins = formed.ins || (v.substr(p, 8) == "INSERTED" && p + 8 > seam);
        formed.rem = formed.rem || (v.substr(p, 7) == "REMOVED" && p + 7 > seam);
    }
}

void Walk::rekey(uint32_t g, const std::vector<Run> &runs, Formed formed, uint32_t first) {
    // Back from each run to before the last INSERTED and the last REMOVED, or to the group's
    // start, or past its first PAT: the PATs whose spans may reach over it, and 12 live bytes at
    // least, for what forms where the bytes meet. Only spans that end with a word after the run
    // can have changed. Runs whose stretches meet are walked forward together.
    const size_t groupStart = start_[g], end = groupEnd(g);
    size_t regionFrom = kEnd;
    Run regionLast{};
    auto walkRegion = [&] {
        size_t after = liveFrom(regionLast.end, end);
        for (int k = 0; k < 12 && after < end; ++k)
            after = liveFrom(after + 1, end);
        pass(g, regionFrom, regionLast.start, after);
    };
    for (const Run &run : runs) {
        const bool needIns = formed.ins || (lastIns_[g] != kNo && lastIns_[g] > run.start);
        const bool needRem = formed.rem || (lastRem_[g] != kNo && lastRem_[g] > run.start);
        const size_t floor = regionFrom == kEnd ? groupStart : regionLast.end;
        uint64_t window = 0;
        bool ins = false, rem = false;
        size_t from = run.start, steps = 0;
        for (size_t j = liveBefore(run.start); j != kEnd && j >= groupStart; j = liveBefore(j)) {
            from = j;
            ++steps;
            window = (window >> 8) | (uint64_t(at(j)) << 56);
            ins = ins || window == kInsBits;
            rem = rem || (window >> 8) == kRemBits;
            if (j < floor || (steps >= 12 && (((ins || !needIns) && (rem || !needRem)) || first == kNo || j < first)))
                break;
        }
        pace_.read(steps);
        if (regionFrom != kEnd && from < regionLast.end) {
            regionLast = run;  // one stretch with the runs before
            continue;
        }
        if (regionFrom != kEnd)
            walkRegion();
        regionFrom = from;
        regionLast = run;
    }
    if (regionFrom != kEnd)
        walkRegion();
}

void Walk::findWords(Words &words, std::string_view word) const {
    const std::string_view text(b_, n_);
    for (size_t k = text.find(word); k != std::string_view::npos; k = text.find(word, k + word.size()))
        words.at.push_back(uint32_t(k));
    words.link.resize(words.at.size() + 1);
    for (size_t k = 0; k < words.link.size(); ++k)
        words.link[k] = uint32_t(k);
}

uint32_t Walk::lastWordBefore(uint32_t g, size_t before, Words &words) {
    // The text's own: the last before `before` whose first byte is live, gone ones linked past.
    const auto k = uint32_t(std::lower_bound(words.at.begin(), words.at.end(), uint32_t(before)) - words.at.begin());
    uint32_t r = k;
    while (r != 0 && (words.link[r] != r || gone(words.at[r - 1])))
        r = words.link[r] != r ? words.link[r] : (words.link[r] = r - 1);
    for (uint32_t j = k; j != r;) {
        const uint32_t next = words.link[j];
        words.link[j] = r;
        j = next;
    }
    uint32_t last = r == 0 ? kNo : words.at[r - 1];
    // Those formed since, gone ones dropped.
    for (auto it = words.formed.lower_bound(uint32_t(before)); it != words.formed.begin();) {
        --it;
        if (gone(*it)) {
            it = words.formed.erase(it);
            continue;
        }
        if (last == kNo || *it > last)
            last = *it;
        break;
    }
    return last != kNo && last >= start_[g] ? last : kNo;
}

uint32_t Walk::firstPatFrom(uint32_t g, size_t from) const {
    const size_t end = groupEnd(g);
    size_t ring[3] = {};
    uint64_t window = 0, count = 0;
    for (size_t i = liveFrom(from, end); i < end; i = liveFrom(i + 1, end)) {
        ring[count % 3] = i;
        ++count;
        window = (window << 8) | at(i);
        if (count >= 3 && (window & kMask3) == kPatBits)
            return uint32_t(ring[count % 3]);
    }
    return kNo;
}

std::string Walk::messageText(uint32_t g, Kind kind) const {
    const uint64_t bits = kind == Kind::Inserted ? kInsBits : kRemBits;
    const uint64_t mask = kind == Kind::Inserted ? ~uint64_t(0) : kMask7;
    const size_t end = groupEnd(g);
    std::string text;
    uint64_t window = 0;
    for (size_t i = firstPat_[g]; i < end; i = liveFrom(i + 1, end)) {
        text += char(at(i));
        window = (window << 8) | at(i);
        if (text.size() > 3 && (window & mask) == bits)
            return text;
    }
    return {};  // (the kind says the word is there)
}

size_t Walk::matchAt(size_t q, const std::string &text) const {
    if (q >= n_ || at(q) != 'P')
        return kEnd;  // a place a removal took
    size_t i = q;
    for (size_t k = 0;; ++k) {
        if (i >= n_ || at(i) != static_cast<unsigned char>(text[k]))
            return kEnd;
        if (k + 1 == text.size())
            return i + 1;
        i = liveFrom(i + 1, n_);
    }
}

std::vector<Walk::Occurrence> Walk::occurrences(const std::string &text) {
    uint64_t hash = 0;
    for (const char c : text)
        hash = hash * base_ + static_cast<unsigned char>(c);
    std::vector<Occurrence> found;
    const auto [from, to] = index_.equal_range(hash);
    for (auto e = from; e != to; ++e)
        if (const size_t end = matchAt(e->second, text); end != kEnd)
            found.push_back({e->second, end});
    pace_.read(size_t(std::distance(from, to)) * 16);
    std::sort(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    found.erase(std::unique(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) { return a.start == b.start; }),
                found.end());
    return found;
}

void Walk::join(uint32_t upper, uint32_t lower) {
    // The upper group's line end goes; the lower group's lines become the upper's.
    const size_t seam = size_t(start_[lower]) - 2;
    const Run run = cut(seam, seam + 2);
    Formed formed;
    wordsAcross(run, formed);
    parent_[lower] = upper;
    last_[upper] = last_[lower];
    if (firstPat_[upper] == kNo)
        firstPat_[upper] = firstPat_[lower];
    if (lastIns_[lower] != kNo)
        lastIns_[upper] = lastIns_[lower];
    if (lastRem_[lower] != kNo)
        lastRem_[upper] = lastRem_[lower];
    rekey(upper, {run}, formed, firstPat_[upper]);
}

bool Walk::call() {
    const uint32_t gi = top(insHeap_, Kind::Inserted), gr = top(remHeap_, Kind::Removed);
    if (gi == kNo && gr == kNo)
        return false;
    const std::string insText = gi == kNo ? std::string() : messageText(gi, Kind::Inserted);
    const std::string remText = gr == kNo ? std::string() : messageText(gr, Kind::Removed);
    std::vector<uint32_t> moved, touched;
    // Every occurrence of a text goes; a group that held one (but the first line's) moves up.
    auto removeAll = [&](const std::string &text, const std::vector<uint32_t> &skip) {
        if (text.empty())
            return;
        const std::vector<Occurrence> found = occurrences(text);
        // Group by group (a group's occurrences come one after the other), its spans hashed again
        // once for all of them.
        for (size_t a = 0, z = 0; a < found.size(); a = z) {
            const uint32_t g = find(lineOf(found[a].start));
            for (z = a + 1; z < found.size() && find(lineOf(found[z].start)) == g;)
                ++z;
            if (std::binary_search(skip.begin(), skip.end(), g))
                continue;
            bool lostIns = false, lostRem = false, lostFirst = false;
            const uint32_t firstBefore = firstPat_[g];
            Formed formed;
            runs_.clear();
            for (size_t k = a; k < z; ++k) {
                const Occurrence &o = found[k];
                lostIns = lostIns || (lastIns_[g] != kNo && lastIns_[g] >= o.start && lastIns_[g] < o.end);
                lostRem = lostRem || (lastRem_[g] != kNo && lastRem_[g] >= o.start && lastRem_[g] < o.end);
                lostFirst = lostFirst || (firstPat_[g] >= o.start && firstPat_[g] < o.end);
                const Run run = cut(o.start, o.end);
                wordsAcross(run, formed);
                if (!runs_.empty() && runs_.back().start == run.start)
                    runs_.back() = run;  // (the run took the one before in)
                else
                    runs_.push_back(run);
            }
            // The group's last words, where they went, are those now last; its first PAT, where it
            // went, the first from the first run on (or one formed there).
            const size_t end = groupEnd(g);
            if (lostIns)
                lastIns_[g] = lastWordBefore(g, end, insWords_);
            if (lostRem)
                lastRem_[g] = lastWordBefore(g, end, remWords_);
            rekey(g, runs_, formed, firstBefore);
            if (lostFirst) {
                size_t from = runs_.front().start;
                for (int k = 0; k < 2; ++k)
                    if (const size_t j = liveBefore(from); j != kEnd && j >= start_[g])
                        from = j;
                firstPat_[g] = firstPatFrom(g, from);
            }
            touched.push_back(g);
            if (g != 0)
                moved.push_back(g);
        }
    };
    removeAll(insText, {});
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    removeAll(remText, std::vector<uint32_t>(moved));
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    // Runs of moved groups, one right after the other, move up by one line: the first joins the
    // line before it (or takes the place of an empty line there), and an empty line stands after
    // the last.
    for (size_t r = 0; r < moved.size();) {
        size_t q = r;
        while (q + 1 < moved.size() && moved[q + 1] == last_[moved[q]] + 1 && empties_.count(last_[moved[q]]) == 0)
            ++q;
        const uint32_t first = moved[r], lastLine = last_[moved[q]];
        const uint32_t before = first - 1;  // the last line of the slot before the run
        if (auto e = empties_.find(before); e != empties_.end()) {
            if (--e->second == 0)
                empties_.erase(e);
        } else {
            const uint32_t upper = find(before);
            join(upper, first);
            touched.push_back(upper);
        }
        ++empties_[lastLine];
        r = q + 1;
    }
    for (const uint32_t g : touched)
        push(find(g));
    if (index_.size() > 2 * indexBuilt_ + 65536)
        rebuildIndex();
    return true;
}

size_t Walk::write() {
    size_t w = 0;
    const uint32_t finalLine = lines_ - 1;
    for (uint32_t k = 0; k < lines_; k = last_[k] + 1) {
        const size_t end = groupEnd(k), written = w;
        for (size_t i = liveFrom(start_[k], end); i < end;) {
            size_t j = i + 1;
            while (j < end && !gone(j))
                ++j;
            std::memmove(b_ + w, b_ + i, j - i);
            w += j - i;
            i = liveFrom(j, end);
        }
        const auto e = empties_.find(last_[k]);
        const uint32_t extra = e == empties_.end() ? 0 : e->second;
        const bool final = last_[k] == finalLine;
        for (uint32_t s = 0; s <= extra; ++s) {
            const bool lastSlot = final && s == extra;
            const bool empty = s > 0 || w == written;
            const size_t endSize = !lastSlot ? 2 : lastEndSize_ > 0 ? lastEndSize_ : empty ? 1 : 0;
            if (endSize > 0)
                b_[w] = '\r';
            if (endSize > 1)
                b_[w + 1] = '\n';
            w += endSize;
        }
    }
    return w;
}

}  // namespace

bool RemoveAllIndexed(char *b, size_t &size, Pace &pace) {
    Walk walk(b, size, pace);
    if (!walk.setUp())
        return false;
    for (bool first = true; walk.call(); first = false) {
        if (!first)
            pace.turn();
    }
    size = walk.write();
    return true;
}

uint64_t PatchHashBase() { return hashBase; }
void SetPatchHashBase(uint64_t base) { hashBase = base; }

}  // namespace logclean
