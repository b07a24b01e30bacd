// The patch removal: one call of the rule on a table of lines, and the calls repeated until
// none finds a message, worked out on the text in memory.
#include "analysis/prep/PatchRemoval.h"

#include "analysis/prep/CleanText.h"
#include "analysis/prep/PatchSweep.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>

namespace logclean {
namespace {

// Every occurrence of `find` (not empty) removed, left to right without overlap.
std::string removeAll(View s, View find) {
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t k = findIn(s, find); k != View::npos; k = findIn(s, find, from)) {
        out.append(s.substr(from, k - from));
        from = k + find.size();
    }
    out.append(s.substr(from));
    return out;
}


// --- Patch messages ---

constexpr View kPat = "PAT";
constexpr char kEmptyLine[] = "";
constexpr View kInserted = "INSERTED";
constexpr View kRemoved = "REMOVED";

enum class PatchKind { None, Inserted, Removed };

// A line holds an inserted-patch message when INSERTED follows its first PAT, else a
// removed-patch message when REMOVED follows it. The message runs from PAT to the end of the
// word, so the word must come after PAT: "DISK INSERTED IN PATH 12" holds no message, and its
// "PATH 12" is not cut from the lines that hold it.
PatchKind patchKind(View line) {
    const size_t s = findIn(line, kPat);
    if (s == View::npos)
        return PatchKind::None;
    if (findIn(line, kInserted, s) != View::npos)
        return PatchKind::Inserted;
    if (findIn(line, kRemoved, s) != View::npos)
        return PatchKind::Removed;
    return PatchKind::None;
}

// The message text of a line of that kind: from its first PAT to the end of the first INSERTED
// (REMOVED) after it.
View patchText(View line, PatchKind kind) {
    const View word = kind == PatchKind::Inserted ? kInserted : kRemoved;
    const size_t s = findIn(line, kPat);
    const size_t w = findIn(line, word, s);
    return line.substr(s, w + word.size() - s);
}
}  // namespace

bool RemovePatchOnce(Lines &text) {
    auto &lines = text.lines;
    View ins, rem;
    bool found = false;
    for (View line : lines) {
        const PatchKind k = patchKind(line);
        if (k == PatchKind::Inserted)
            ins = patchText(line, k);
        else if (k == PatchKind::Removed)
            rem = patchText(line, k);
        found |= k != PatchKind::None;
    }
    if (!found)
        return false;
    // The texts may point into lines that change below.
    const std::string insText(ins), remText(rem);
    auto strip = [](View line, const std::string &t) { return t.empty() ? std::string(line) : removeAll(line, t); };
    if (lines.empty())
        return true;
    std::string held = strip(strip(lines[0], insText), remText);
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (size_t j = 1; j < lines.size(); ++j) {
        std::string line(lines[j]);
        if (!insText.empty() && line.find(insText) != std::string::npos) {
            held += removeAll(line, insText);
            line.clear();
        }
        if (!remText.empty() && line.find(remText) != std::string::npos) {
            held += removeAll(line, remText);
            line.clear();
        }
        out.push_back(std::move(held));
        held = std::move(line);
    }
    out.push_back(std::move(held));
    for (size_t j = 0; j < lines.size(); ++j)
        lines[j] = lines[j] == out[j] ? lines[j] : text.keep(std::move(out[j]));
    return true;
}

namespace {

// --- Repeated patch removal ---
//
// Every byte of the text as a patch removal leaves it is a byte of the text it started from, in
// the same order: a call only drops bytes and moves what is left of a line to the end of the line
// before. So the text is kept as the bytes it started from, a mark on each byte that is gone, and
// for each line the range of those bytes it holds now. A call then costs what it removes, not the
// length of the lines it removes it from:
//   - the places of "PAT", "INSERTED" and "REMOVED" are found once; a place whose bytes are gone is
//     passed over (and not looked at again), and one made where two pieces meet is noted there;
//   - the text of a message runs from a PAT to the end of the first word after it; every PAT's
//     text of each kind is hashed once, and a call looks its text up by that hash. A PAT whose
//     text may have changed since (a piece before its word went, or its line grew) is hashed
//     again at the next lookup (rehashUnsure).

constexpr View kWords[2] = {kInserted, kRemoved};
// The texts' hash: a polynomial modulo the prime 2^61 - 1 with a base drawn for the process, so
// that no text a file holds can be made to collide with many others (a fixed base modulo 2^64
// can), which would make every lookup look at all of them.
constexpr uint64_t kHashModulus = (uint64_t(1) << 61) - 1;

uint64_t reduce(__uint128_t v) {
    uint64_t r = uint64_t(v & kHashModulus) + uint64_t(v >> 61);
    r = (r & kHashModulus) + (r >> 61);
    return r >= kHashModulus ? r - kHashModulus : r;
}
uint64_t mulMod(uint64_t a, uint64_t b) { return reduce(__uint128_t(a) * b); }
uint64_t addMod(uint64_t a, uint64_t b) { return reduce(__uint128_t(a) + b); }
uint64_t subMod(uint64_t a, uint64_t b) { return a >= b ? a - b : a + kHashModulus - b; }
uint64_t hashBase() {
    static const uint64_t base = [] {
        std::random_device device;
        const uint64_t drawn = (uint64_t(device()) << 32) ^ uint64_t(device());
        return drawn % (kHashModulus - 1024) + 512;
    }();
    return base;
}
uint64_t hashStep(uint64_t h, char c) { return addMod(mulMod(h, hashBase()), uint64_t(static_cast<unsigned char>(c)) + 1); }
uint64_t power(uint64_t base, size_t e) {
    uint64_t r = 1;
    for (; e; e >>= 1, base = mulMod(base, base))
        if (e & 1)
            r = mulMod(r, base);
    return r;
}
uint64_t indexKey(uint64_t hash, size_t length) { return hash ^ (uint64_t(length) * 0xFF51AFD7ED558CCDULL); }

// The lines of a text, named by the offset of their first byte in it, in order.
//   View source(); Id first(); Id next(Id); Id before(Id); size_t endOf(Id); Id lineAt(size_t)
template <typename Layout>
class PatchRemoval {
public:
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);

    explicit PatchRemoval(const Layout &layout)
        : layout_(layout), b_(layout.source().data()), n_(layout.source().size()), dead_((n_ + 64) / 64, 0) {
        tokens_[0].text = kPat;
        tokens_[1].text = kInserted;
        tokens_[2].text = kRemoved;
        for (Tokens &t : tokens_) {
            for (const char *p = findNeedle(b_, b_ + n_, t.text); p != b_ + n_; p = findNeedle(p + t.text.size(), b_ + n_, t.text))
                t.at.push_back(size_t(p - b_));
            t.reset();
        }
        buildIndex();
    }

    bool empty() { return !lastOf(PatchKind::Inserted) && !lastOf(PatchKind::Removed); }

    // One call of the removal, the same as RemovePatchOnce.
    void removeOnce() {
        const auto li = lastOf(PatchKind::Inserted), lr = lastOf(PatchKind::Removed);
        const std::string ins = li ? patchText(*li, 0) : std::string();
        const std::string rem = lr ? patchText(*lr, 1) : std::string();
        const Id first = layout_.first();
        std::map<Id, std::vector<size_t>> insAt, remAt;  // the lines holding each text, as they are now
        for (size_t q : occurrences(0, ins))
            insAt[lineOf(q)].push_back(q);
        for (size_t q : occurrences(1, rem))
            remAt[lineOf(q)].push_back(q);
        std::set<Id> touched;
        std::vector<Joint> joints;
        // The first line loses both texts, the inserted-patch text first; any other line that holds
        // the inserted-patch text loses it, and one that holds only the removed-patch text loses that.
        for (const auto &[line, at] : insAt) {
            removeAt(at, ins.size(), hullOf(line).s, joints);
            touched.insert(line);
        }
        for (const auto &[line, at] : remAt)
            if (line != first && !insAt.count(line)) {
                removeAt(at, rem.size(), hullOf(line).s, joints);
                touched.insert(line);
            }
        settle(joints);
        if (!rem.empty() && first != kNone) {
            std::vector<size_t> at;
            for (size_t q : occurrences(1, rem))
                if (lineOf(q) == first)
                    at.push_back(q);
            if (!at.empty()) {
                removeAt(at, rem.size(), hullOf(first).s, joints);
                touched.insert(first);
                settle(joints);
            }
        }
        // What is left of each line that held a text (not the first) goes to the end of the line
        // before, which may have just given its own away; the line is left empty.
        std::set<Id> moved;
        for (const auto &[line, at] : insAt)
            if (line != first)
                moved.insert(line);
        for (const auto &[line, at] : remAt)
            if (line != first)
                moved.insert(line);
        for (Id j : moved) {
            const Id b = layout_.before(j);
            const Hull hj = hullOf(j);
            const Hull hb = hullOf(b);
            Hull joined = hj;
            if (hb.any) {
                markDead(hb.e, hj.s);
                joints.push_back({hb.e, hj.s, hb.s});
                joined.s = hb.s;
            }
            setHull(b, joined);
            setHull(j, Hull{});
            touched.insert(b);
            touched.insert(j);
        }
        settle(joints);
        for (Id line : touched) {
            changed_.insert(line);
            const PatchKind k = kindOf(line);
            PatchKind &stored = kind_[line];
            if (k != stored && k != PatchKind::None)
                kindLines(k).since.insert(line);
            stored = k;
        }
    }

    // Gives each line the removal changed its text.
    template <typename Set>
    void results(Set set) const {
        for (Id line : changed_) {
            const Hull h = hullOf(line);
            set(line, h.any ? alive(h.s, h.e) : std::string());
        }
    }

private:
    // A line's bytes: those not gone in [s, e). A line that gave its text away holds none.
    struct Hull {
        size_t s = 0, e = 0;
        bool any = false;
    };
    // Bytes [x, y) went, in a line whose bytes start at s.
    struct Joint {
        size_t x, y, s;
    };

    // The places of one word: those found at the start in text order, each passed over once its
    // bytes are gone, and those made since where two pieces met.
    struct Tokens {
        View text;
        std::vector<size_t> at;
        std::vector<uint32_t> next, prev;  // for skipping the places that are gone, both ways
        std::set<size_t> made;
        void reset() {
            next.resize(at.size() + 1);
            prev.resize(at.size() + 1);
            for (size_t i = 0; i <= at.size(); ++i)
                next[i] = prev[i] = uint32_t(i);
        }
    };

    bool isDead(size_t p) const { return (dead_[p >> 6] >> (p & 63)) & 1; }
    void markDead(size_t x, size_t y) {
        for (; x < y && (x & 63); ++x)
            dead_[x >> 6] |= uint64_t(1) << (x & 63);
        for (; x + 64 <= y; x += 64)
            dead_[x >> 6] = ~uint64_t(0);
        for (; x < y; ++x)
            dead_[x >> 6] |= uint64_t(1) << (x & 63);
    }
    bool allAlive(size_t x, size_t len) const {
        for (size_t p = x; p < x + len; ++p)
            if (isDead(p))
                return false;
        return true;
    }
    // The first byte at or after p that is not gone (n_ for none).
    size_t nextAlive(size_t p) const {
        while (p < n_) {
            const uint64_t w = ~dead_[p >> 6] & (~uint64_t(0) << (p & 63));
            if (w)
                return std::min(n_, (p & ~size_t(63)) + size_t(__builtin_ctzll(w)));
            p = (p & ~size_t(63)) + 64;
        }
        return n_;
    }
    // The last byte before p that is not gone (kNone for none).
    size_t prevAlive(size_t p) const {
        while (p > 0) {
            const size_t q = p - 1;
            const uint64_t mask = (q & 63) == 63 ? ~uint64_t(0) : (uint64_t(1) << ((q & 63) + 1)) - 1;
            const uint64_t w = ~dead_[q >> 6] & mask;
            if (w)
                return (q & ~size_t(63)) + size_t(63 - __builtin_clzll(w));
            p = q & ~size_t(63);
        }
        return kNone;
    }
    // The bytes not gone in [x, y).
    std::string alive(size_t x, size_t y) const {
        std::string out;
        for (size_t p = nextAlive(x); p < y; p = nextAlive(p + 1))
            out += b_[p];
        return out;
    }
    // Whether the bytes not gone from p on, within the line, begin with t; `end` is set after the
    // last of them.
    bool aliveStartsWith(size_t p, View t, size_t *end = nullptr) const {
        size_t k = 0;
        for (p = nextAlive(p); k < t.size(); p = nextAlive(p + 1), ++k)
            if (p >= n_ || b_[p] != t[k])
                return false;
        if (end)
            *end = prevAlive(p) + 1;
        return true;
    }

    // Whether the place i of the word (a place found at the start) still holds it.
    bool holds(Tokens &t, size_t i) const { return allAlive(t.at[i], t.text.size()); }
    // The first index at or after i whose place still holds the word.
    size_t nextIndex(Tokens &t, size_t i) const {
        size_t r = i;
        while (r < t.at.size() && t.next[r] != r)
            r = t.next[r];
        while (r < t.at.size() && !holds(t, r)) {
            t.next[r] = uint32_t(r + 1);
            r = r + 1;
            while (r < t.at.size() && t.next[r] != r)
                r = t.next[r];
        }
        for (size_t k = i; k < r && k < t.at.size();) {  // shortens the path walked
            const size_t following = t.next[k];
            t.next[k] = uint32_t(r);
            k = following;
        }
        return r;
    }
    // The last index before i whose place still holds the word (kNone for none), as index + 1.
    size_t prevIndex(Tokens &t, size_t i) const {
        size_t r = i;  // candidates are r - 1
        while (r > 0 && t.prev[r] != r)
            r = t.prev[r];
        while (r > 0 && !holds(t, r - 1)) {
            t.prev[r] = uint32_t(r - 1);
            r = r - 1;
            while (r > 0 && t.prev[r] != r)
                r = t.prev[r];
        }
        for (size_t k = i; k > r;) {
            const size_t following = t.prev[k];
            t.prev[k] = uint32_t(r);
            k = following;
        }
        return r;
    }
    bool madeHolds(const Tokens &t, size_t p) const { return !isDead(p) && aliveStartsWith(p, t.text); }
    // The first place of the word in [x, y) (kNone for none).
    size_t firstIn(Tokens &t, size_t x, size_t y) {
        size_t best = kNone;
        const size_t i = nextIndex(t, size_t(std::lower_bound(t.at.begin(), t.at.end(), x) - t.at.begin()));
        if (i < t.at.size() && t.at[i] < y)
            best = t.at[i];
        for (auto it = t.made.lower_bound(x); it != t.made.end() && *it < std::min(y, best);) {
            if (madeHolds(t, *it))
                return *it;
            it = t.made.erase(it);
        }
        return best;
    }
    // The places of the word in [x, y), last first, until `each` says stop.
    template <typename Each>
    void eachBackwards(Tokens &t, size_t x, size_t y, Each each) {
        std::vector<size_t> made;
        for (auto it = t.made.lower_bound(x); it != t.made.end() && *it < y; ++it)
            if (madeHolds(t, *it))
                made.push_back(*it);
        size_t r = prevIndex(t, size_t(std::lower_bound(t.at.begin(), t.at.end(), y) - t.at.begin()));
        for (;;) {
            const size_t found = r > 0 && t.at[r - 1] >= x ? t.at[r - 1] : kNone;
            const size_t other = made.empty() ? kNone : made.back();
            if (found == kNone && other == kNone)
                return;
            size_t p;
            if (other == kNone || (found != kNone && found > other)) {
                p = found;
                r = prevIndex(t, r - 1);
            } else {
                p = other;
                made.pop_back();
            }
            if (!each(p))
                return;
        }
    }
    // Whether a word made where pieces met starts in [x, y).
    bool madeAcross(const Tokens &t, size_t x, size_t y) const {
        const auto it = t.made.lower_bound(x);
        return it != t.made.end() && *it < y;
    }
    size_t endOfToken(const Tokens &t, size_t p) const {
        if (allAlive(p, t.text.size()))
            return p + t.text.size();
        size_t end = p;
        aliveStartsWith(p, t.text, &end);
        return end;
    }

    Hull hullOf(Id line) const {
        if (line == kNone)
            return {};
        if (const auto h = hull_.find(line); h != hull_.end())
            return h->second;
        return {line, endOfLine(line), true};
    }
    // The layout's line ends and lines, remembered: finding them means a search of the line, and
    // a long line is looked at again on every call.
    size_t endOfLine(Id line) const {
        if (const auto known = spans_.find(line); known != spans_.end())
            return known->second;
        const size_t end = layout_.endOf(line);
        spans_.emplace(line, end);
        return end;
    }
    Id lineAt(size_t p) const {
        if (auto it = spans_.upper_bound(p); it != spans_.begin()) {
            --it;
            if (p <= it->second)
                return it->first;
        }
        const Id line = layout_.lineAt(p);
        endOfLine(line);
        return line;
    }
    void setHull(Id line, Hull h) {
        const Hull old = hullOf(line);
        if (const auto o = byStart_.find(old.s); old.any && o != byStart_.end() && o->second == line)
            byStart_.erase(o);
        hull_[line] = h;
        if (h.any)
            byStart_[h.s] = line;
    }
    // The line that holds the byte at p now.
    Id lineOf(size_t p) const {
        if (auto it = byStart_.upper_bound(p); it != byStart_.begin()) {
            --it;
            const Hull h = hullOf(it->second);
            if (h.any && p >= h.s && p < h.e)
                return it->second;
        }
        return lineAt(p);
    }

    // The first PAT of a line, and the first word of the kind after it (kNone for none).
    size_t firstPat(Id line) {
        const Hull h = hullOf(line);
        return h.any ? firstIn(tokens_[0], h.s, h.e) : kNone;
    }
    size_t wordAfter(Id line, size_t pat, int kind) {
        return pat == kNone ? kNone : firstIn(tokens_[1 + kind], pat, hullOf(line).e);
    }
    PatchKind kindOf(Id line) {
        const size_t pat = firstPat(line);
        if (wordAfter(line, pat, 0) != kNone)
            return PatchKind::Inserted;
        if (wordAfter(line, pat, 1) != kNone)
            return PatchKind::Removed;
        return PatchKind::None;
    }
    std::string patchText(Id line, int kind) {
        const size_t pat = firstPat(line);
        const size_t word = wordAfter(line, pat, kind);
        return alive(pat, endOfToken(tokens_[1 + kind], word));
    }

    // Every PAT's text of each kind, hashed, as the text stands at the start.
    void buildIndex() {
        const Tokens &pats = tokens_[0];
        std::vector<std::pair<size_t, uint64_t>> hashes;  // position, hash of the line up to it
        std::vector<size_t> wanted;
        size_t i = 0;
        while (i < pats.at.size()) {
            const Id line = lineAt(pats.at[i]);
            const size_t end = endOfLine(line);
            size_t j = i;
            while (j < pats.at.size() && pats.at[j] < end)
                ++j;
            // The PATs i..j-1 share the line; each one's text of a kind ends with the first word
            // of that kind at or after it.
            wanted.clear();
            std::vector<std::array<size_t, 2>> ends(j - i, {kNone, kNone});
            for (int k = 0; k < 2; ++k) {
                const auto &w = tokens_[1 + k].at;
                for (size_t p = i; p < j; ++p) {
                    const auto it = std::lower_bound(w.begin(), w.end(), pats.at[p]);
                    if (it != w.end() && *it < end)
                        ends[p - i][k] = *it + kWords[k].size();
                }
            }
            for (size_t p = i; p < j; ++p) {
                wanted.push_back(pats.at[p]);
                for (size_t e : ends[p - i])
                    if (e != kNone)
                        wanted.push_back(e);
            }
            std::sort(wanted.begin(), wanted.end());
            wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
            hashes.clear();
            uint64_t h = 0;
            size_t at = line;
            for (size_t want : wanted) {
                for (; at < want; ++at)
                    h = hashStep(h, b_[at]);
                hashes.emplace_back(want, h);
            }
            auto hashAt = [&](size_t p) {
                return std::lower_bound(hashes.begin(), hashes.end(), std::make_pair(p, uint64_t(0)))->second;
            };
            for (size_t p = i; p < j; ++p)
                for (int k = 0; k < 2; ++k)
                    if (const size_t e = ends[p - i][k]; e != kNone) {
                        const size_t q = pats.at[p];
                        const uint64_t hq = mulMod(hashAt(q), power(hashBase(), e - q));
                        index_[k].emplace_back(indexKey(subMod(hashAt(e), hq), e - q), q);
                    }
            i = j;
            const PatchKind kind = kindOf(line);
            kind_[line] = kind;
            if (kind != PatchKind::None)
                kindLines(kind).first.push_back(line);
        }
        for (auto &idx : index_)
            std::sort(idx.begin(), idx.end());
    }

    // The places where the text of the kind stands now, in text order.
    std::vector<size_t> occurrences(int kind, const std::string &t) {
        std::vector<size_t> out;
        if (t.empty())
            return out;
        uint64_t h = 0;
        for (char c : t)
            h = hashStep(h, c);
        const uint64_t key = indexKey(h, t.size());
        std::vector<size_t> candidates;
        auto &idx = index_[kind];
        for (auto it = std::lower_bound(idx.begin(), idx.end(), std::make_pair(key, size_t(0))); it != idx.end() && it->first == key; ++it)
            candidates.push_back(it->second);
        rehashUnsure(kind);
        for (auto [it, last] = rehashed_[kind].equal_range(key); it != last; ++it)
            candidates.push_back(it->second);
        for (auto it = checked_[kind].begin(); it != checked_[kind].end();) {
            if (isDead(*it)) {
                it = checked_[kind].erase(it);
            } else {
                candidates.push_back(*it);
                ++it;
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (size_t q : candidates)
            if (!isDead(q) && aliveStartsWith(q, t))
                out.push_back(q);
        return out;
    }

    // Hashes the text of the kind that each PAT whose text may have changed holds now, into the
    // second index, so that it is looked at again only when its text changes again. The PATs
    // whose texts end with the same word are hashed in one walk back from that word's end. The
    // walk may take a few dozen bytes for each of them: a text longer than that (one that grows
    // with every call) is instead looked at on every lookup, which costs a compare of its first
    // bytes.
    void rehashUnsure(int kind) {
        if (unsure_[kind].empty())
            return;
        std::map<size_t, std::vector<size_t>> byEnd;  // end of the text -> its PATs
        for (size_t q : unsure_[kind]) {
            if (isDead(q))
                continue;
            const Id line = lineOf(q);
            if (line == kNone)
                continue;
            const size_t word = firstIn(tokens_[1 + kind], q, hullOf(line).e);
            if (word != kNone)
                byEnd[endOfToken(tokens_[1 + kind], word)].push_back(q);
        }
        unsure_[kind].clear();
        for (auto &[end, pats] : byEnd) {
            std::sort(pats.begin(), pats.end());
            uint64_t h = 0, weight = 1;
            size_t length = 0;
            const size_t budget = 64 * pats.size() + 256;
            auto next = pats.rbegin();
            for (size_t p = prevAlive(end); p != kNone && next != pats.rend() && length < budget;
                 p = p > 0 ? prevAlive(p) : kNone) {
                h = addMod(h, mulMod(uint64_t(static_cast<unsigned char>(b_[p])) + 1, weight));
                weight = mulMod(weight, hashBase());
                ++length;
                for (; next != pats.rend() && *next >= p; ++next)
                    if (*next == p)
                        rehashed_[kind].emplace(indexKey(h, length), p);
            }
            for (; next != pats.rend(); ++next)
                checked_[kind].insert(*next);
        }
    }

    // Marks each text at the places as gone.
    void removeAt(const std::vector<size_t> &at, size_t length, size_t lineStart, std::vector<Joint> &joints) {
        for (size_t q : at) {
            // `length` bytes not gone, from q on
            size_t end = q;
            for (size_t k = 0; k < length; ++k)
                end = nextAlive(end) + 1;
            markDead(q, end);
            joints.push_back({q, end, lineStart});
        }
    }

    // Where pieces met: the words made across the meeting are noted, and every PAT before it whose
    // text of a kind may now run across it is looked at on every lookup.
    void settle(std::vector<Joint> &joints) {
        for (const Joint &j : joints) {
            // Up to nine bytes before the meeting, within the line.
            std::vector<size_t> before;
            for (size_t p = prevAlive(j.x); p != kNone && p >= j.s && before.size() < 9 && b_[p] != '\r'; p = prevAlive(p))
                before.push_back(p);
            for (size_t k = 0; k < before.size(); ++k) {
                const size_t p = before[k];  // k + 1 bytes of it stand before the meeting
                for (int t = 0; t < 3; ++t) {
                    Tokens &tok = tokens_[t];
                    if (tok.text.size() > k + 1 && !allAlive(p, tok.text.size()) && aliveStartsWith(p, tok.text)) {
                        tok.made.insert(p);
                        if (t == 0) {
                            unsure_[0].insert(p);
                            unsure_[1].insert(p);
                        }
                    }
                }
            }
            // The line's end: only a word of a kind that ends after the meeting, within the line,
            // can make a PAT's text of that kind run across it.
            const Id line = lineOf(j.s);
            const size_t lineEnd = line == kNone ? n_ : hullOf(line).e;
            const size_t near = before.empty() ? j.x : before.back();
            for (int k = 0; k < 2; ++k) {
                // The last word of the kind wholly before the meeting: the PATs after it.
                Tokens &w = tokens_[1 + k];
                if (firstIn(w, near, lineEnd) == kNone && !madeAcross(w, near, j.x))
                    continue;
                size_t from = j.s;
                eachBackwards(w, j.s, j.x, [&](size_t p) {
                    if (endOfToken(w, p) <= j.x) {
                        from = p + 1;
                        return false;
                    }
                    return true;
                });
                eachBackwards(tokens_[0], from, j.x, [&](size_t p) {
                    unsure_[k].insert(p);
                    return true;
                });
            }
        }
        joints.clear();
    }

    struct KindLines {
        std::vector<Id> first;
        std::set<Id> since;
    };
    KindLines &kindLines(PatchKind kind) { return kind == PatchKind::Inserted ? inserted_ : removed_; }
    PatchKind storedKind(Id line) const {
        const auto k = kind_.find(line);
        return k == kind_.end() ? PatchKind::None : k->second;
    }
    // The last line of the kind, if any.
    std::optional<Id> lastOf(PatchKind kind) {
        KindLines &k = kindLines(kind);
        while (!k.first.empty() && storedKind(k.first.back()) != kind)
            k.first.pop_back();
        while (!k.since.empty() && storedKind(*k.since.rbegin()) != kind)
            k.since.erase(std::prev(k.since.end()));
        std::optional<Id> last;
        if (!k.first.empty())
            last = k.first.back();
        if (!k.since.empty() && (!last || *k.since.rbegin() > *last))
            last = *k.since.rbegin();
        return last;
    }

    const Layout &layout_;
    const char *b_;
    size_t n_;
    std::vector<uint64_t> dead_;
    Tokens tokens_[3];  // PAT, INSERTED, REMOVED
    std::vector<std::pair<uint64_t, size_t>> index_[2];  // hashed text of each kind -> its PAT
    std::set<size_t> unsure_[2];                        // PATs whose text may not be the hashed one
    std::unordered_multimap<uint64_t, size_t> rehashed_[2];  // their texts hashed since
    std::set<size_t> checked_[2];  // PATs with a text too long to hash again: looked at every time
    std::unordered_map<Id, Hull> hull_;
    std::map<size_t, Id> byStart_;
    std::unordered_map<Id, PatchKind> kind_;
    KindLines inserted_, removed_;
    std::set<Id> changed_;
    mutable std::map<size_t, size_t> spans_;  // line start -> its end in the layout
};

// The lines of a table, laid out one after the other with CR LF after each.
class TableLayout {
public:
    explicit TableLayout(const Lines &text) {
        size_t size = 0;
        for (View l : text.lines)
            size += l.size() + 2;
        bytes_.reserve(size);
        for (View l : text.lines) {
            starts_.push_back(bytes_.size());
            bytes_.append(l).append("\r\n");
        }
    }
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);
    View source() const { return bytes_; }
    Id first() const { return starts_.empty() ? kNone : 0; }
    Id before(Id line) const {
        const size_t i = index(line);
        return i == 0 ? kNone : starts_[i - 1];
    }
    size_t endOf(Id line) const {
        const size_t i = index(line);
        return (i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size()) - 2;
    }
    Id next(Id line) const {
        const size_t i = index(line) + 1;
        return i < starts_.size() ? starts_[i] : kNone;
    }
    Id lineAt(size_t p) const { return starts_[size_t(std::upper_bound(starts_.begin(), starts_.end(), p) - starts_.begin()) - 1]; }
    size_t index(Id line) const { return size_t(std::lower_bound(starts_.begin(), starts_.end(), line) - starts_.begin()); }

private:
    std::string bytes_;
    std::vector<size_t> starts_;
};

// The byte pass's output read in place, page headers passed over.
class TextLayout {
public:
    explicit TextLayout(const TextLines &text) : text_(text) {}
    using Id = TextLines::Id;
    View source() const { return text_.source(); }
    Id first() const { return text_.first(); }
    Id before(Id line) const { return text_.before(line); }
    Id next(Id line) const { return text_.next(line); }
    bool isPageHeader(Id line) const { return text_.isPageHeader(line); }
    size_t endOf(Id line) const { return text_.endOf(line); }
    Id lineAt(size_t p) const {
        const View s = text_.source();
        const void *cr = p > 0 ? ::memrchr(s.data(), '\r', p) : nullptr;
        return cr ? text_.startAfter(size_t(static_cast<const char *>(cr) - s.data())) : 0;
    }

private:
    const TextLines &text_;
};

template <typename Layout>
PatchRemoval<Layout> RemoveAll(const Layout &layout, const std::function<void()> &between) {
    PatchRemoval<Layout> removal(layout);
    bool first = true;
    while (!removal.empty()) {
        if (!first && between)
            between();
        first = false;
        removal.removeOnce();
    }
    return removal;
}

// The one-pass removal's new lines into a table of lines.
struct TableSink {
    using Stretches = std::false_type;
    Lines &text;
    const TableLayout &layout;
    size_t index = 0;
    std::string current;
    void line(size_t id) {
        index = layout.index(id);
        current.clear();
    }
    void add(View v) { current.append(v); }
    void end() {
        if (text.lines[index] != current)
            text.lines[index] = current.empty() ? View(kEmptyLine, 0) : text.keep(current);
    }
};

// The one-pass removal's new text written over the old one from its start.
struct InPlaceSink {
    using Stretches = std::true_type;
    char *base;
    size_t used = 0;
    void line(size_t) {}
    void add(View v) {
        if (v.data() != base + used)  // the lines before the first message stay where they are
            std::memmove(base + used, v.data(), v.size());
        used += v.size();
    }
    void end() {
        base[used++] = '\r';
        base[used++] = '\n';
    }
};

// One call of the removal on the text in place (the same as RemovePatchOnce), its page headers
// dropped: the new text is the old one less the texts removed, with the line ends of the lines
// that give their rest away moved after that rest, so it is written over the old one from the
// start, each line before anything is written over it. False when the text holds no message, or
// when a line end is a CR alone before the last line (the byte pass never leaves one).
bool RemoveOnceInPlace(TextLines &text) {
    constexpr size_t kNone = TextLines::kNone;
    const TextLayout layout(text);
    const View s = layout.source();
    View ins, rem;
    for (size_t line = layout.first(), end = 0, previousEnd = kNone; line != kNone; line = layout.next(line)) {
        if (previousEnd != kNone && line < previousEnd + 2)
            return false;
        end = layout.endOf(line);
        previousEnd = end;
        const View l = s.substr(line, end - line);
        if (const PatchKind k = patchKind(l); k == PatchKind::Inserted)
            ins = patchText(l, k);
        else if (k == PatchKind::Removed)
            rem = patchText(l, k);
    }
    if (ins.empty() && rem.empty())
        return false;
    // The texts are read from the lines that are written over below.
    const std::string insText(ins), remText(rem);
    char *b = text.writableData();
    size_t w = 0;
    auto find = [&](size_t from, size_t to, const std::string &t) -> size_t {
        if (t.empty())
            return kNone;
        const void *hit = ::memmem(b + from, to - from, t.data(), t.size());
        return hit ? size_t(static_cast<const char *>(hit) - b) : kNone;
    };
    // [from, to) less every occurrence of t, the first at `hit`, written at w.
    auto removeInto = [&](size_t from, size_t to, const std::string &t, size_t hit) {
        for (;;) {
            const size_t stop = hit == kNone ? to : hit;
            std::memmove(b + w, b + from, stop - from);
            w += stop - from;
            if (hit == kNone)
                return;
            from = hit + t.size();
            hit = find(from, to, t);
        }
    };
    const size_t first = layout.first();
    if (first == kNone)
        return true;
    // The first line loses the inserted-patch text, then the removed-patch text from what is left.
    const size_t firstEnd = layout.endOf(first);
    removeInto(first, firstEnd, insText, find(first, firstEnd, insText));
    const size_t kept = w;
    w = 0;
    removeInto(0, kept, remText, find(0, kept, remText));
    for (size_t line = layout.next(first); line != kNone;) {
        const size_t end = layout.endOf(line), next = layout.next(line);
        if (const size_t hit = find(line, end, insText); hit != kNone) {
            removeInto(line, end, insText, hit);  // onto the line before, this one left empty
            b[w++] = '\r';
            b[w++] = '\n';
        } else if (const size_t other = find(line, end, remText); other != kNone) {
            removeInto(line, end, remText, other);
            b[w++] = '\r';
            b[w++] = '\n';
        } else {
            b[w++] = '\r';
            b[w++] = '\n';
            std::memmove(b + w, b + line, end - line);
            w += end - line;
        }
        line = next;
    }
    b[w++] = '\r';
    b[w++] = '\n';
    text.rewritten(qsizetype(w));
    return true;
}

// The calls one by one that a text needs before the rest can be worked out at once: a line of
// several messages that one call takes away (a long line of messages whose inserted-patch text is
// the whole line) is not worth more.
constexpr int kCallsBeforeSweep = 2;

}  // namespace

void RemoveAllPatches(Lines &text, const std::function<void()> &between) {
    for (int calls = 0;; ++calls) {
        const TableLayout layout(text);
        if (PatchSweep<TableLayout> sweep(layout); sweep.plan()) {
            TableSink sink{text, layout, 0, {}};
            if (sweep.anyMessage())
                sweep.writeTo(sink);
            return;
        }
        if (calls == kCallsBeforeSweep) {
            RemoveAll(layout, between).results([&](size_t line, std::string t) {
                View &l = text.lines[layout.index(line)];
                l = t.empty() ? View(kEmptyLine, 0) : text.keep(std::move(t));
            });
            return;
        }
        if (calls > 0 && between)
            between();
        RemovePatchOnce(text);
    }
}

void RemoveAllPatches(TextLines &text, const std::function<void()> &between, const std::vector<PatchWord> *words) {
    // The new text is written over the old one; it can outgrow it only by the last line's end.
    for (int calls = 0;; ++calls) {
        text.reserve(2);
        const TextLayout layout(text);
        if (PatchSweep<TextLayout> sweep(layout, calls == 0 ? words : nullptr); sweep.plan()) {
            if (!sweep.anyMessage())
                return;
            InPlaceSink sink{text.writableData()};
            sweep.writeTo(sink);
            text.rewritten(qsizetype(sink.used));
            return;
        }
        if (calls == kCallsBeforeSweep)
            break;
        if (calls > 0 && between)
            between();
        if (!RemoveOnceInPlace(text))
            break;
    }
    const TextLayout layout(text);
    auto removal = RemoveAll(layout, between);
    removal.results([&](size_t line, std::string t) { text.set(line, std::move(t)); });
}

}  // namespace logclean
