// The patch removal: one call of the rule on a table of lines, and the calls repeated until
// none finds a message, worked out on the text in memory.
#include "analysis/prep/PatchRemoval.h"

#include "analysis/prep/CleanText.h"
#include "analysis/prep/HugeVector.h"
#include "analysis/prep/PatchSweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logclean {
namespace {

// Whether the general walk checks its records at its start and after each call (see
// CheckRemovalLinks).
bool checkingLinks = false;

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
// a * b + c modulo the prime, for a * b below 2^124 and c below 2^62 (a hash, or one not fully
// reduced): c is added to the product's two parts as 64-bit numbers, not as a 128-bit one, which
// the build's loop, short of registers, would keep on the stack.
[[gnu::always_inline]] inline uint64_t mulAddMod(uint64_t a, uint64_t b, uint64_t c) {
    const __uint128_t v = __uint128_t(a) * b;
    uint64_t r = (uint64_t(v) & kHashModulus) + uint64_t(v >> 61) + c;  // (below 2^61 + 2^63 + 2^62)
    r = (r & kHashModulus) + (r >> 61);
    return r >= kHashModulus ? r - kHashModulus : r;
}
uint64_t hashBase() {
    static const uint64_t base = [] {
        std::random_device device;
        const uint64_t drawn = (uint64_t(device()) << 32) ^ uint64_t(device());
        return drawn % (kHashModulus - 1024) + 512;
    }();
    return base;
}
// The base's powers 0 to 16, and each byte value plus one times each of the powers 0 to 15
// (modulo the prime): sixteen bytes then take sixteen look-ups and adds (two sums of eight, each
// below 2^64) in place of sixteen products, their ones with them.
struct Powers {
    std::array<uint64_t, 17> p{};
    std::array<std::array<uint64_t, 256>, 16> times{};  // [k][byte]: (byte + 1) * base^k
    std::array<uint64_t, 3> word{};  // [kind]: the hash of INSERTED (1) and of REMOVED (2)
    uint64_t operator[](size_t i) const { return p[i]; }
};
// Those of the process's base, made once.
const Powers &processPowers() {
    static const Powers powers = [] {
        Powers w;
        const uint64_t base = hashBase();
        w.p[0] = 1;
        for (size_t i = 1; i < 17; ++i)
            w.p[i] = mulMod(w.p[i - 1], base);
        for (size_t k = 0; k < 16; ++k)
            for (size_t b = 0; b < 256; ++b)
                w.times[k][b] = mulMod(b + 1, w.p[k]);
        for (const auto &[kind, text] : {std::pair<int, View>{1, kInserted}, {2, kRemoved}})
            for (const char c : text)
                w.word[size_t(kind)] = reduce(__uint128_t(w.word[size_t(kind)]) * base + static_cast<unsigned char>(c) + 1);
        return w;
    }();
    return powers;
}
// The bytes more of a text, each as h * base + byte + 1. Sixteen bytes, then eight, and the last
// fewer, take one reduction each: the bytes' terms are looked up and do not wait on each other,
// only the product of h does.
[[gnu::always_inline]] inline uint64_t hashRun(uint64_t h, const unsigned char *p, size_t n, const Powers &power) {
    const auto &t = power.times;
    // Between the steps h is kept below 2^61 + 4, not fully reduced (the products and sums stay
    // below 2^124): the last step's compare and subtract is done once, at the end.
    auto fold = [](__uint128_t v) __attribute__((always_inline)) {
        const uint64_t r = uint64_t(v & kHashModulus) + uint64_t(v >> 61);
        return (r & kHashModulus) + (r >> 61);
    };
    for (; n >= 16; p += 16, n -= 16) {
        const uint64_t high = t[15][p[0]] + t[14][p[1]] + t[13][p[2]] + t[12][p[3]] + t[11][p[4]] + t[10][p[5]] + t[9][p[6]] + t[8][p[7]];
        const uint64_t low = t[7][p[8]] + t[6][p[9]] + t[5][p[10]] + t[4][p[11]] + t[3][p[12]] + t[2][p[13]] + t[1][p[14]] + t[0][p[15]];
        h = fold(__uint128_t(h) * power[16] + high + low);
    }
    if (n >= 8) {
        const uint64_t bytes = t[7][p[0]] + t[6][p[1]] + t[5][p[2]] + t[4][p[3]] + t[3][p[4]] + t[2][p[5]] + t[1][p[6]] + t[0][p[7]];
        h = fold(__uint128_t(h) * power[8] + bytes);
        p += 8;
        n -= 8;
    }
    if (n) {
        // (byte k from the end weighs base^k: one look-up and add a byte, no loop)
        const unsigned char *e = p + n;
        uint64_t bytes = 0;
        switch (n) {
        case 7: bytes += t[6][e[-7]]; [[fallthrough]];
        case 6: bytes += t[5][e[-6]]; [[fallthrough]];
        case 5: bytes += t[4][e[-5]]; [[fallthrough]];
        case 4: bytes += t[3][e[-4]]; [[fallthrough]];
        case 3: bytes += t[2][e[-3]]; [[fallthrough]];
        case 2: bytes += t[1][e[-2]]; [[fallthrough]];
        default: bytes += t[0][e[-1]];
        }
        h = fold(__uint128_t(h) * power[n] + bytes);
    }
    return h >= kHashModulus ? h - kHashModulus : h;
}
// The hash of n bytes from p, sixteen or fewer, not fully reduced (below 2^62 + 16, so that its
// product with a power stays below 2^124): their terms looked up and added in two sums of eight at
// most, each folded once.
[[gnu::always_inline]] inline uint64_t hashFew(const unsigned char *p, size_t n, const Powers &power) {
    const auto &t = power.times;
    const unsigned char *e = p + n;
    // (byte k from the end weighs base^k; each term is below 2^61, so a sum of eight stays below 2^64)
    uint64_t near = 0, far = 0;
    switch (n) {
    case 16: far += t[15][e[-16]]; [[fallthrough]];
    case 15: far += t[14][e[-15]]; [[fallthrough]];
    case 14: far += t[13][e[-14]]; [[fallthrough]];
    case 13: far += t[12][e[-13]]; [[fallthrough]];
    case 12: far += t[11][e[-12]]; [[fallthrough]];
    case 11: far += t[10][e[-11]]; [[fallthrough]];
    case 10: far += t[9][e[-10]]; [[fallthrough]];
    case 9: far += t[8][e[-9]]; [[fallthrough]];
    case 8: near += t[7][e[-8]]; [[fallthrough]];
    case 7: near += t[6][e[-7]]; [[fallthrough]];
    case 6: near += t[5][e[-6]]; [[fallthrough]];
    case 5: near += t[4][e[-5]]; [[fallthrough]];
    case 4: near += t[3][e[-4]]; [[fallthrough]];
    case 3: near += t[2][e[-3]]; [[fallthrough]];
    case 2: near += t[1][e[-2]]; [[fallthrough]];
    case 1: near += t[0][e[-1]]; [[fallthrough]];
    default: break;
    }
    // (each sum folded on its own, in 64 bits)
    return (near & kHashModulus) + (near >> 61) + (far & kHashModulus) + (far >> 61);
}
// The hash of n bytes from p followed by a word of `length` bytes whose own hash is `word`. Most
// spans at the build hold sixteen bytes or fewer before their word: those bytes' hash is taken by
// hashFew, reduced once, and the word taken on.
[[gnu::always_inline]] inline uint64_t hashThenWord(const unsigned char *p, size_t n, size_t length, uint64_t word, const Powers &power) {
    if (n > 16)
        return mulAddMod(hashRun(0, p, n, power), power[length], word);
    return mulAddMod(hashFew(p, n, power), power[length], word);
}
}  // namespace

namespace {

// --- The calls worked out in one walk ---
//
// A call only drops bytes and moves what is left of a line to the end of the line before, so the
// text the calls leave is the text they start from, less the bytes they remove, with new line
// ends. The lines that hold a message, and those that later take one in, form groups: a group is
// a run of whole lines that stand as one line at one place. A call
//   - takes, of each kind, the text of the last group of that kind: from the group's first PAT to
//     the first INSERTED after it (a group of the inserted kind), else to the first REMOVED after
//     it when no INSERTED follows its first PAT (a group of the removed kind);
//   - removes every occurrence of that text from every group (the first line's group loses the
//     inserted-patch text, then the removed-patch text from what is left; any other group the
//     inserted-patch text, or else the removed-patch text), and moves every group but the first
//     that lost one to the place before it, where it joins the group standing there unless that
//     group moved too.
// Its cost is what it removes and moves, not the length of the text: a removed byte is marked in
// place (a run of them carries its length at both ends, so that a walk steps over it at once),
// and every INSERTED and REMOVED of a group keeps, in an index, two hashes of the text before it
// up to its end: from its last PAT, and from the PAT before that or from 64 bytes before the last
// PAT when that PAT is further (back to no word of its kind, nor any word for a REMOVED). An
// occurrence of a text ends at such a word, and its PATs stand where the text's do, so the index
// gives every occurrence: by the first hash for a text with one PAT, by the second for one whose
// two PATs it spans, and for a text that reaches further back through the words' spans from
// further PATs, made as lookups need them (below). A word or a PAT that forms
// where two pieces meet is found where they meet, and the words whose spans reached over the gap
// take them again. The second span is only looked up for a text of two PATs or more, and then
// only among the words whose first span is the text's part from its last PAT: it is made when
// such a lookup comes (see freshen), not each time the word's bytes change.

constexpr uint32_t kNil = ~uint32_t(0);
// Set in the chainPrev of a chain's first word, whose other bits are its slot: a word that leaves
// the head of its chain mends its slot without a lookup of its key.
constexpr uint32_t kChainHead = uint32_t(1) << 31;
constexpr size_t kNoPos = ~size_t(0);
constexpr uint8_t kIns = 1, kRem = 2;
// A removed run of at least this many bytes carries its length at its ends.
constexpr size_t kLongRun = 12;
// A removal of at most this many bytes clears them all, runs removed before among them: a few
// dozen stores cost less than looking for those runs.
constexpr size_t kClearAtOnce = 2048;
// The longer span of a word starts at the PAT before its last one, or this many bytes before its
// last PAT when that one is further.
constexpr size_t kContext = 64;
// The bytes a look for a group's next PAT reads as they are before it goes by the records of the
// groups that joined it (see Removal::patFrom).
constexpr size_t kNearLook = 128;

// A table of the bytes of the text (32 to 127) but for those given.
constexpr std::array<bool, 256> textBytesBut(std::string_view but) {
    std::array<bool, 256> table{};
    for (int c = 32; c < 128; ++c)
        table[size_t(c)] = but.find(char(c)) == std::string_view::npos;
    return table;
}
// The bytes of the text that begin none of the three words.
constexpr auto kPlainByte = textBytesBut("PIR");
// The bytes of the text a look for a PAT passes at once.
constexpr auto kScanPast = textBytesBut("P");

// Eight bytes at a time: whether any is below 32 or above 127 (no byte of the text between two
// words is), and whether any is one of the words' first bytes. A byte's test can set the high bit
// of a byte above it, never of one that passes it all alone, so a zero answer is exact.
constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
inline uint64_t anyZero(uint64_t v) { return (v - kOnes) & ~v & kHighs; }
inline bool allText(uint64_t v) { return (((v - 32 * kOnes) & ~v) | v) & kHighs ? false : true; }
inline bool allPlain(uint64_t v) {
    return allText(v) && !(anyZero(v ^ ('P' * kOnes)) | anyZero(v ^ ('I' * kOnes)) | anyZero(v ^ ('R' * kOnes)));
}
inline uint64_t load8(const char *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

constexpr uint64_t kPatBits = 0x504154;                 // "PAT"
constexpr uint64_t kInsertedBits = 0x494E534552544544;  // "INSERTED"
constexpr uint64_t kRemovedBits = 0x52454D4F564544;     // "REMOVED"

// The three words, and each pair of bytes side by side in one of them: the pair (the first byte in
// the high half), the word and the place of the pair's first byte in it.
constexpr View kFormingWords[3] = {"PAT", "INSERTED", "REMOVED"};
struct WordPair {
    uint16_t pair;
    uint8_t word, j;
};
constexpr auto kWordPairs = [] {
    std::array<WordPair, 2 + 7 + 6> pairs{};
    size_t k = 0;
    for (uint8_t w = 0; w < 3; ++w)
        for (size_t j = 0; j + 1 < kFormingWords[w].size(); ++j)
            pairs[k++] = {uint16_t(static_cast<unsigned char>(kFormingWords[w][j]) << 8 | static_cast<unsigned char>(kFormingWords[w][j + 1])), w,
                          uint8_t(j)};
    return pairs;
}();

// For each letter (c - 'A'), the pairs of kWordPairs whose first byte is that letter (bit k: pair
// k), and those whose second is: a pair's one entry, or two, are where the two sets meet.
constexpr auto kPairsByByte = [] {
    std::array<std::array<uint16_t, 26>, 2> by{};
    for (size_t k = 0; k < kWordPairs.size(); ++k) {
        by[0][(kWordPairs[k].pair >> 8) - 'A'] |= uint16_t(1 << k);
        by[1][(kWordPairs[k].pair & 0xFF) - 'A'] |= uint16_t(1 << k);
    }
    return by;
}();
static_assert(kWordPairs.size() <= 16);

// For each byte, the letters that follow it somewhere in PAT, INSERTED or REMOVED (bit c - 'A').
constexpr auto kJoins = [] {
    std::array<uint32_t, 256> joins{};
    for (const View word : kFormingWords)
        for (size_t i = 0; i + 1 < word.size(); ++i)
            joins[static_cast<unsigned char>(word[i])] |= uint32_t(1) << (word[i + 1] - 'A');
    return joins;
}();

// A slot of the walk's index: a key's tag (0: empty) and the first word of its chain. Made
// without a value: a table of them is zeroed at once (see Removal::emptyTable).
struct Slot {
    uint32_t first, second;
    Slot() {}
    Slot(uint32_t tag, uint32_t word) : first(tag), second(word) {}
};

// A place in the text in four bytes, for texts below 2 GiB: kept as a signed number, so that
// kNoPos is kept as -1, which no place of such a text is, and a read is one load that widens
// the sign, with no test and no add (the walk reads places at every step). It reads and writes
// as a size_t.
class Place32 {
public:
    constexpr Place32(size_t at = 0) : at_(int32_t(uint32_t(at))) {}
    constexpr operator size_t() const { return size_t(int64_t(at_)); }

private:
    int32_t at_;
};
// The largest text whose places all fit a Place32 (its end is a place too).
constexpr size_t kPlace32Limit = size_t(INT32_MAX);
static_assert(size_t(Place32(kNoPos)) == kNoPos && size_t(Place32(0)) == 0 && size_t(Place32(kPlace32Limit)) == kPlace32Limit &&
                  size_t(Place32(kPlace32Limit + 1)) != kPlace32Limit + 1,
              "a Place32 keeps every place of a text up to kPlace32Limit, and kNoPos");

// The records of the walk, their places in `Place` (Place32, or size_t for a longer text): a
// message's word is one of these, so their size is most of what the walk holds a message. A word's
// record is 64 bytes: its last byte is kept as a distance from its first, and its longer span's
// length as the bytes it has more than the shorter one (at most kContext).
template <typename Place>
struct WordOf {
    uint64_t hash[2] = {0, 0};  // the text from each span's start to the end of the word
    Place pos = 0;              // its first byte
    Place start[2] = {kNoPos, kNoPos};  // where its two spans start (its last PAT; see kContext)
    Place length = 0;                   // its shorter span's
    uint32_t prev = kNil, next = kNil;  // the words still there, in text order
    // (chainPrev of a chain's first word: its slot in the index, with kChainHead set)
    uint32_t chainPrev[2] = {kNil, kNil}, chainNext[2] = {kNil, kNil};
    uint32_t group = kNil;
    // Its last byte less its first: more than the word's length less one only when it formed
    // across a gap. A word that formed across one of 64 KiB or more has kFar here, and its last
    // byte in Removal::farLast_.
    uint16_t reach = 0;
    uint8_t longerMore = 0;  // the longer span's length less the shorter's
    uint8_t kind : 2 = 0;
    bool run : 1 = false;  // it stands for copies of its message side by side before it too (see Removal::runs_)
    // Its longer span is not known: it waits, through chainPrev[1]/chainNext[1], in the index's list
    // of such words with its shorter span (see Removal::freshen); start[1], hash[1] and the longer
    // length are then not read.
    bool stale : 1 = false;
    bool alive : 1 = true;
    uint8_t indexedSpans : 2 = 0;  // bit s: in its chain of span s (the longer: or in the stale list)
    // Stale and not yet in the stale list: it goes there only when a lookup needs the list (see
    // Removal::makeStale); its links of the longer span are then not read.
    bool waiting : 1 = false;

    static constexpr uint16_t kFar = 0xFFFF;
    WordOf() = default;
    // Record w as the build makes it: the word of that kind from `at` to `last` (less than kFar
    // bytes on), in its group, between the records made before and after it; its spans not yet set.
    WordOf(size_t at, size_t last, uint8_t kind, uint32_t group, uint32_t w)
        : pos(at), prev(w - 1), next(w + 1), group(group), reach(uint16_t(last - at)), kind(kind & 3) {}
    bool indexed(int span) const { return indexedSpans >> span & 1; }
    void setIndexed(int span) { indexedSpans |= uint8_t(1 << span); }
    void clearIndexed(int span) { indexedSpans &= uint8_t(~(1 << span)); }
    size_t spanLength(int span) const { return size_t(length) + (span == 1 ? longerMore : 0); }
    void setLonger(size_t longer) { longerMore = uint8_t(longer - size_t(length)); }
};

template <typename Place>
struct GroupOf {
    uint32_t firstLine = 0, lastLine = 0, pos = 0;  // its lines and the place it stands at
    Place firstOff = 0, endOff = 0;                 // its first line's first byte; its last line's end
    Place firstPat = kNoPos;
    uint32_t firstWord = kNil, lastIns = kNil, lastRem = kNil;
    // A word at or before its first word at or after firstPat (kNil: firstWord): the look for
    // that word starts there, not at the words before the PAT again at every call.
    uint32_t patWord = kNil;
    // While it stands, the group after it (kNil: none), a number above its own; once it joined the
    // group before it, that group, a number below its own.
    uint32_t link = kNil;
};
static_assert(sizeof(WordOf<Place32>) == 64 && sizeof(GroupOf<Place32>) == 44, "the walk's records grew");
// The longer span reaches kContext bytes before the last PAT at most: its length's excess fits a byte.
static_assert(kContext <= 0xFF);

// A text a call removes: the hash of the span of its end word that it equals. When it reaches
// further back than that span, either its bytes before the span, to be compared one by one with
// those of the few words of its chain, or, when the chain holds more, the hashes of its spans from
// each of its PATs.
struct Text {
    uint8_t kind = 0;
    int which = 0;
    uint64_t hash = 0;
    size_t length = 0;
    uint32_t word = kNil;  // its end word, whose span `which` it is (and whose bytes before it are the text's)
    uint64_t lastHash = 0;  // its part from its last PAT
    size_t lastLength = 0;
    uint64_t staleMade = 0;  // how many longer spans had gone stale when it was taken
    // Its bytes before the span: the text's bytes of [prefixFrom, prefixTo) in its own group,
    // prefixLength of them, read where they stand while no removal of the call has touched them
    // (a long text is not copied at each call); `prefix` holds them once one may have (see
    // Removal::keepPrefix).
    size_t prefixFrom = 0, prefixTo = 0, prefixLength = 0;
    std::string prefix;
    std::vector<std::pair<uint64_t, size_t>> levels;  // from its last PAT, from the one before, ... (hash, length)

    // Empty again, its room kept: a call's texts are taken into the same two records.
    void clear() {
        kind = 0;
        which = 0;
        hash = lastHash = staleMade = 0;
        length = lastLength = 0;
        word = kNil;
        clearBefore();
    }
    // Its bytes before the span and its levels emptied (a text being taken sets the rest).
    void clearBefore() {
        prefixFrom = prefixTo = prefixLength = 0;
        prefix.clear();
        levels.clear();
    }
};
// The most words of a chain whose bytes before their span a lookup compares one by one: a lookup
// then costs at most that many times the text.
constexpr int kFewWords = 8;

// A set of numbers below a bound that gives its largest at once: a bit a number, and above each
// word of bits a bit for whether it holds any, level on level. The levels lie one after the
// other in one array, the lowest first.
class LastOfSet {
public:
    // Empty, to be made anew by appendBits() and seal(); room for `upTo` numbers and the levels
    // above them taken ahead.
    void start(size_t upTo) {
        bits_.clear();
        bits_.reserve(upTo / 63 + 16);
        count_ = 0;
        levels_ = 0;
        last_ = kNil;
    }
    // While the set is made: the next 64 numbers (from a multiple of 64) in the set or not (bit
    // k: the k-th of them), or the last `count` numbers, fewer, once.
    void appendBits(uint64_t bits, size_t count = 64) {
        bits_.push_back(bits);
        count_ += count;
    }
    // Most puts leave the number as it was: the lowest level (first in the array) tells, here in
    // the caller. Most changes leave its word of bits holding some number, before and after: the
    // levels above stay as they were, and the largest is told from that word, also here.
    [[gnu::always_inline]] void put(size_t i, bool in) {
        uint64_t &word = bits_[i / 64];
        const uint64_t bit = uint64_t(1) << (i % 64);
        if (((word & bit) != 0) == in)
            return;
        if (in) {
            if (word == 0) {
                change(i, true);
                return;
            }
            word |= bit;
            if (i > last_)  // (a word that holds a number: the set has a largest)
                last_ = uint32_t(i);
            return;
        }
        word &= ~bit;
        if (word == 0) {
            change(i, false);
            return;
        }
        // (the largest's word keeps only numbers below it: the new largest is its highest)
        if (i == last_)
            last_ = uint32_t(i / 64 * 64 + size_t(63 - __builtin_clzll(word)));
    }
    // The levels above the numbers appended made, one pass over each: the set then holds numbers
    // below as many as were appended (at least one).
    void seal() {
        size_t size = std::max<size_t>(count_, 1), total = 0;
        do {
            size = (size + 63) / 64;
            start_[levels_++] = total;
            total += size;
        } while (size > 1);
        bits_.resize(total, 0);
        for (size_t l = 1; l < levels_; ++l)
            for (size_t i = 0; i < start_[l] - start_[l - 1]; ++i)
                if (bits_[start_[l - 1] + i])
                    bits_[start_[l] + i / 64] |= uint64_t(1) << (i % 64);
        last_ = kNil;
        if (const uint64_t top = bits_[start_[levels_ - 1]]; top != 0)
            last_ = down(levels_ - 1, size_t(63 - __builtin_clzll(top)));
    }
    // The largest number in the set; kNil when it is empty.
    uint32_t last() const { return last_; }
    // Whether number i (below the bound) is in the set.
    bool has(size_t i) const { return (bits_[i / 64] >> (i % 64) & 1) != 0; }

private:
    // i in the set, where its word of bits held none, or out of it, where its word holds none
    // now (put has made that change to the word). The largest is kept: a number put above it is
    // the new one; once it is taken out, the one before it is looked for from its place.
    [[gnu::noinline]] void change(size_t i, bool in) {
        uint64_t *const bits = bits_.data();
        if (in) {
            // Up the levels while a word that held none now holds one.
            for (size_t l = 0, x = i; l < levels_; ++l, x /= 64) {
                uint64_t &word = bits[start_[l] + x / 64];
                const uint64_t before = word;
                word = before | uint64_t(1) << (x % 64);
                if (before != 0)
                    break;
            }
            if (last_ == kNil || i > last_)
                last_ = uint32_t(i);
            return;
        }
        // Up the levels while a word that held one now holds none.
        for (size_t l = 1, x = i / 64; l < levels_; ++l, x /= 64) {
            uint64_t &word = bits[start_[l] + x / 64];
            word &= ~(uint64_t(1) << (x % 64));
            if (word != 0)
                break;
        }
        if (i == last_)
            last_ = below(i);
    }
    // The largest number under the bit `at` of level l (a bit that is set).
    uint32_t down(size_t l, size_t at) const {
        while (l-- > 0)
            at = at * 64 + size_t(63 - __builtin_clzll(bits_[start_[l] + at]));
        return uint32_t(at);
    }
    // The largest number in the set below i (kNil: none): up the levels from i's word until one
    // holds a bit below i's place there, then down along the largest.
    uint32_t below(size_t i) const {
        for (size_t l = 0; l < levels_; ++l, i /= 64)
            if (const uint64_t lower = bits_[start_[l] + i / 64] & ((uint64_t(1) << (i % 64)) - 1); lower != 0)
                return down(l, i / 64 * 64 + size_t(63 - __builtin_clzll(lower)));
        return kNil;
    }

    std::vector<uint64_t> bits_;
    size_t count_ = 0;  // the numbers appended
    std::array<size_t, 12> start_{};  // where each level begins in bits_ (64^11 passes any bound)
    size_t levels_ = 0;
    uint32_t last_ = kNil;  // the largest number in the set (kNil: none)
};

// The calls worked out on the text's bytes, which it marks and at the end writes over (see above).
// Layout gives the text's lines (Id: a line's first byte): first(), next(line), before(line),
// endOf(line) and nextAfterEnd(end), the first line after the line that ends at `end`. No line
// holds a byte that a walk passes over (see MarkableText).
template <typename Layout, typename Place>
class Removal {
    using Word = WordOf<Place>;
    using Group = GroupOf<Place>;
    // A place where a call's text occurs: its group, its end word and its first byte.
    struct Occurrence {
        uint32_t group;
        uint32_t word;
        Place start;
    };

public:
    // Takes the words found, and frees them once it has its records.
    Removal(const Layout &layout, char *bytes, size_t size, PatchWords &found)
        : layout_(layout), b_(bytes), n_(size) {
        build(found);
        gone_.assign((words_.size() + 63) / 64, 0);
    }

    bool inPlace() const { return inPlace_; }

    void run(const std::function<void()> &between) {
        while (removeOnce())
            if (between)
                between();
    }
    // The same, the records checked at the start and after each call (see CheckRemovalLinks): a
    // loop of its own, so that the calls' loop is the same without the check.
    [[gnu::cold, gnu::noinline]] void runChecked(const std::function<void()> &between) {
        checkLines();
        checkLinks("at the start");
        for (size_t call = 1; removeOnce(); ++call) {
            checkLinks("after call " + std::to_string(call));
            if (between)
                between();
        }
    }

    // Writes the new text, each line followed by CR LF, from `out` on (which may be the text's own
    // start); gives its size.
    size_t write(char *out) const {
        size_t w = 0;
        uint32_t place = 0, index = 0;
        auto endLine = [&] {
            out[w++] = '\r';
            out[w++] = '\n';
            ++place;
        };
        uint32_t g = firstGroup_;
        for (auto line = layout_.first(); line != Layout::kNone;) {
            if (g != kNil && groups_[g].firstLine == index) {
                const Group &group = groups_[g];
                while (place < group.pos)
                    endLine();
                const auto next = layout_.nextAfterEnd(group.endOff);
                w = copyContent(group.firstOff, group.endOff, out, w);
                endLine();
                index = group.lastLine + 1;
                line = next;
                g = group.link;
                continue;
            }
            while (place < index)
                endLine();
            const size_t end = layout_.endOf(line);
            const auto next = layout_.nextAfterEnd(end);
            if (out != b_ || w != line) {
#ifdef __SSE2__
                // A short line goes with one load and one store, where that writes over nothing
                // still to be read (nothing from its line end on).
                if (out == b_ && end - line <= 16 && line + 16 <= n_ && w + 16 <= end)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w), _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + line)));
                else
#endif
                    std::memmove(out + w, b_ + line, end - line);
            }
            w += end - line;
            endLine();
            line = next;
            ++index;
        }
        while (place < lineCount_)
            endLine();
        return w;
    }

private:
    // --- The bytes ---

    bool content(size_t x) const {
        const auto c = static_cast<unsigned char>(b_[x]);
        if (c >= 32)
            return c < 128;
        if (c < 3 || c == '\r')
            return false;
        return c != '\n' || x == 0 || b_[x - 1] != '\r';
    }
    // The same, asked where it is seldom asked: kept out of the caller's loop, whose registers it
    // would take.
    [[gnu::noinline]] bool contentOutOfLine(size_t x) const { return content(x); }
    // Whether the PAT that began at p still does: a byte keeps its value until it is removed, and a
    // removed byte is below 32 or above 127, so its P tells, with no look at what marks removed bytes.
    bool patStands(size_t p) const { return b_[p] == 'P'; }
    // The text's bytes of [from, to), when that holds kContext bytes or fewer and the text's bytes
    // among them are all between 32 and 127 (most spans): where they lie side by side (the text
    // itself when none was removed, else copied into `room`, kGatherRoom bytes), their number in
    // n. Removed bytes are passed as eachRun passes them: a zero alone, a long run from its
    // first byte to past its last. Null for any other stretch (a tab, a line end), or one too
    // near the text's end for sixteen bytes read past it: the caller then walks its runs.
    // Sixteen bytes are looked at a time, and each run of the text's copied in one store.
    static constexpr size_t kGatherRoom = kContext + 16;
    const unsigned char *gather(size_t from, size_t to, unsigned char *room, size_t &n) const {
#ifdef __SSE2__
        if (to - from > kContext || to + 32 > n_)
            return nullptr;
        const auto *bytes = reinterpret_cast<const unsigned char *>(b_);
        size_t k = 0;
        for (size_t x = from; x < to;) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + x));
            // (a byte above 127 is below 32 as a signed byte)
            const unsigned printable = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(31))));
            const unsigned zero = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
            const unsigned valid = to - x >= 16 ? 0xFFFFu : (1u << (to - x)) - 1;
            unsigned runs = printable & valid;
            size_t next = x + 16;
            if (const unsigned other = ~(printable | zero) & valid; other != 0) {
                const auto q = unsigned(__builtin_ctz(other));
                if (bytes[x + q] != 1)
                    return nullptr;
                runs &= (1u << q) - 1;
                next = x + q + lengthFrom(x + q);
            } else if (x == from && runs == valid) {
                n = to - from;  // (all of them the text's: no copy)
                if (n <= 16)
                    return bytes + from;
            }
            while (runs != 0) {
                const auto s = unsigned(__builtin_ctz(runs));
                const auto length = unsigned(__builtin_ctz(~(runs >> s)));
                std::memcpy(room + k, bytes + x + s, 16);
                k += length;
                runs &= runs + (1u << s);  // (the lowest run of ones cleared)
            }
            x = next;
        }
        n = k;
        return room;
#else
        (void)from;
        (void)to;
        (void)room;
        (void)n;
        return nullptr;
#endif
    }
    // The end of the run of the text's bytes from x (a byte of the text) on, before `to`.
    size_t contentEnd(size_t x, size_t to) const {
        size_t y = x + 1;
        while (y + 8 <= to && allText(load8(b_ + y)))
            y += 8;
        while (y < to && content(y))
            ++y;
        return y;
    }
    // A run's length, seven bits in each of five bytes, the lowest first: each byte's bits
    // shifted down by one more than the byte before's.
    [[gnu::always_inline]] static size_t decodeLength(uint64_t v) {
        static_assert(std::endian::native == std::endian::little);
        v &= 0x7F7F7F7F7FULL;
        if (v < (uint64_t(1) << 16))  // (most runs: see encodeLength)
            return size_t((v & 0x7F) | ((v >> 1) & (uint64_t(0x7F) << 7)));
        return size_t((v & 0x7F) | ((v >> 1) & (uint64_t(0x7F) << 7)) | ((v >> 2) & (uint64_t(0x7F) << 14)) |
                      ((v >> 3) & (uint64_t(0x7F) << 21)) | ((v >> 4) & (uint64_t(0x7F) << 28)));
    }
    // The length of the run whose first byte (a 1) is at `first`, or whose last (a 2) is at `last`:
    // eight bytes read at once, all of the run (a byte 1 or 2 only ever marked a run of kLongRun
    // bytes or more, and a run keeps holding the bytes of the runs it took in).
    static_assert(kLongRun >= 12);
    [[gnu::always_inline]] size_t lengthFrom(size_t first) const { return decodeLength(load8(b_ + first + 1)); }
    [[gnu::always_inline]] size_t lengthTo(size_t last) const { return decodeLength(load8(b_ + last - 8) >> 24); }
    [[gnu::always_inline]] static uint64_t encodeLength(size_t v) {
        if (v < (size_t(1) << 14))  // (most runs: their upper three bytes are empty)
            return 0x8080808080ULL | (v & 0x7F) | ((v & (uint64_t(0x7F) << 7)) << 1);
        return 0x8080808080ULL | (v & 0x7F) | ((v & (uint64_t(0x7F) << 7)) << 1) | ((v & (uint64_t(0x7F) << 14)) << 2) |
               ((v & (uint64_t(0x7F) << 21)) << 3) | ((v & (uint64_t(0x7F) << 28)) << 4);
    }
    // The first byte of the text at or after x, before end (or end).
    [[gnu::always_inline]] size_t nextContent(size_t x, size_t end) const {
        // (a walk that starts inside a run meets the bytes its removals cleared: eight at a time,
        // and from the last of them straight to the byte after)
        while (x < end && !content(x))
            x = pastCleared(x, end);
        return x < end ? x : end;
    }
    // A step over bytes that are not the text's, from x (one of them) on, before end.
    [[gnu::always_inline]] size_t pastCleared(size_t x, size_t end) const {
        if (b_[x] == 1)
            return x + lengthFrom(x);
        if (b_[x] == 0 && x + 8 <= end) {
            const uint64_t v = load8(b_ + x);
            return x + (v == 0 ? 8 : size_t(__builtin_ctzll(v)) / 8);
        }
        return x + 1;
    }
    // The last byte of the text before x, at or after begin (or kNoPos). Most often the byte
    // right before x, told here; a walk over removed bytes is a call of its own.
    [[gnu::always_inline]] size_t prevContent(size_t x, size_t begin) const {
        if (x > begin && static_cast<unsigned char>(b_[x - 1]) - 32u < 96u)
            return x - 1;
        return prevContentPast(x, begin);
    }
    [[gnu::noinline]] size_t prevContentPast(size_t x, size_t begin) const {
        while (x > begin) {
            const size_t y = x - 1;
            if (content(y))
                return y;
            if (b_[y] == 2) {
                x = y + 1 - lengthTo(y);
            } else if (b_[y] == 0 && x >= begin + 8) {
                // (cleared bytes eight at a time, and back to the last byte before them)
                const uint64_t v = load8(b_ + x - 8);
                x -= v == 0 ? 8 : size_t(__builtin_clzll(v)) / 8;
            } else {
                x = y;
            }
        }
        return kNoPos;
    }
    // A long text often spans what earlier calls took (a text that formed around it): a run of
    // those bytes is passed at once, not cleared again. No byte of a line is a 1, and each run of
    // removed bytes inside [a, e) begins with one (a shorter one is zeros).
    [[gnu::noinline]] void clearLong(size_t a, size_t e) {
        for (size_t x = a; x < e;) {
            const void *const one = std::memchr(b_ + x, 1, e - x);
            const size_t y = one != nullptr ? size_t(static_cast<const char *>(one) - b_) : e;
            std::memset(b_ + x, 0, y - x);
            x = y < e ? y + lengthFrom(y) : e;
        }
    }
    // Marks [a, e) removed, one run with the runs beside it (a run shorter than kLongRun is all
    // zeros), so that a walk steps over what lies between two bytes of the text at once. Gives
    // that run's bounds: a walk from the removal's ends that starts there passes no length again.
    [[gnu::always_inline]] std::pair<size_t, size_t> markRemoved(size_t a, size_t e) {
        char *const b = b_;  // (read once: a store of a byte could be to any record)
        // Only the new bytes are cleared: what lies inside a run is never read. Most are a
        // message or a line end: up to 32 bytes take two stores, up to 64 four, which may overlap.
        if (const size_t n = e - a; n <= 64) {
            char *const p = b + a;
            static constexpr char kZeros[16] = {};
            if (n >= 16) {
                std::memcpy(p, kZeros, 16);
                std::memcpy(p + n - 16, kZeros, 16);
                if (n > 32) {
                    std::memcpy(p + 16, kZeros, 16);
                    std::memcpy(p + n - 32, kZeros, 16);
                }
            } else if (n >= 8) {
                std::memcpy(p, kZeros, 8);
                std::memcpy(p + n - 8, kZeros, 8);
            } else if (n >= 4) {
                std::memcpy(p, kZeros, 4);
                std::memcpy(p + n - 4, kZeros, 4);
            } else if (n >= 2) {
                std::memcpy(p, kZeros, 2);
                std::memcpy(p + n - 2, kZeros, 2);
            } else if (n == 1) {
                *p = 0;
            }
        } else if (n <= kClearAtOnce) {
            std::memset(b + a, 0, n);
        } else {
            clearLong(a, e);
        }
        if (a > 0 && b[a - 1] == 2)
            a -= lengthTo(a - 1);
        else
            while (a > 0 && b[a - 1] == 0)
                --a;
        if (e < n_ && b[e] == 1)
            e += lengthFrom(e);
        else
            while (e < n_ && b[e] == 0)
                ++e;
        if (e - a >= kLongRun) {
            // (the length is made once, and written at both ends)
            const uint64_t length = encodeLength(e - a);
            b[a] = 1;
            std::memcpy(b + a + 1, &length, 5);
            std::memcpy(b + e - 6, &length, 5);
            b[e - 1] = 2;
        }
        return {a, e};
    }
    // Each run of the text's bytes in [from, to), in order: use(first, end).
    template <typename Use>
    void eachRun(size_t from, size_t to, const Use &use) const {
        for (size_t x = from; x < to;) {
            if (!content(x)) {
                x = b_[x] == 1 ? x + lengthFrom(x) : x + 1;
                continue;
            }
            const size_t y = contentEnd(x, to);
            use(x, y);
            x = y;
        }
    }
    // Copies the text's bytes of [from, to) to out + w on, in order, and gives the new w. Cleared
    // bytes are passed eight at a time (pastCleared). `out` may be the text's own start (w never
    // passes from).
    size_t copyContent(size_t from, size_t to, char *out, size_t w) const {
        for (size_t x = from; x < to;) {
            if (!content(x)) {
                x = pastCleared(x, to);
                continue;
            }
            size_t known = x;  // the last byte known to be of the run
#ifdef __SSE2__
            // Most runs a group keeps are a few bytes: their end is found among the sixteen bytes
            // loaded, which are stored as they are where that writes over nothing still to be read.
            // A longer run goes on from past them.
            if (out == b_ && x + 16 <= n_) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + x));
                // (a byte below 32 or above 127 is below 32 as a signed byte)
                unsigned stop = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(' '))));
                if (to - x < 16)
                    stop |= 0xFFFFu << (to - x);
                if (stop != 0) {
                    const size_t y = x + size_t(__builtin_ctz(stop));
                    // (a mark, a CR or a byte above 127 ends the run; a TAB or an LF is asked)
                    const auto c = static_cast<unsigned char>(y < to ? b_[y] : 0);
                    if ((c < 3 || c == '\r' || c >= 128 || !contentOutOfLine(y)) && (w == x || w + 16 <= y)) {
                        if (w != x)
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w), v);
                        w += y - x;
                        x = y;
                        continue;
                    }
                } else {
                    known = x + 15;
                }
            }
#endif
            const size_t y = contentEnd(known, to);
            std::memmove(out + w, b_ + x, y - x);
            w += y - x;
            x = y;
        }
        return w;
    }
    // The first byte of the run of plain bytes (kPlainByte) that ends before y, back to `floor` at
    // most: sixteen bytes at a time where SSE2 is there (a byte below 32 or above 127 is below 32
    // as a signed byte), then eight, then one.
    size_t plainFrom(size_t y, size_t floor) const {
        size_t z = y;
#ifdef __SSE2__
        const __m128i space = _mm_set1_epi8(' '), p = _mm_set1_epi8('P'), i = _mm_set1_epi8('I'), r = _mm_set1_epi8('R');
        for (; z >= floor + 16; z -= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + z - 16));
            const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, p)),
                                               _mm_or_si128(_mm_cmpeq_epi8(v, i), _mm_cmpeq_epi8(v, r)));
            if (const auto mask = unsigned(_mm_movemask_epi8(other)))
                return z - 16 + size_t(32 - __builtin_clz(mask));  // right after the last byte that is not plain
        }
#endif
        while (z >= floor + 8 && allPlain(load8(b_ + z - 8)))
            z -= 8;
        while (z > floor && kPlainByte[static_cast<unsigned char>(b_[z - 1])])
            --z;
        return z;
    }
    // The first PAT of the text at or after x, before end. The two bytes of the text after a P
    // (across removed bytes when a removal left it there) tell whether it begins a PAT. Most of
    // these looks pass a few bytes between removed ones (through joined records): a byte at a
    // time, told by a table, and a longer stretch of the text sixteen bytes at a time.
    size_t findPat(size_t x, size_t end) const {
        while (x < end) {
            const auto c = static_cast<unsigned char>(b_[x]);
            if (kScanPast[c]) {
                ++x;
                for (int k = 0; k < 4 && x < end && kScanPast[static_cast<unsigned char>(b_[x])]; ++k)
                    ++x;
                if (x < end && kScanPast[static_cast<unsigned char>(b_[x])])
                    x = pastPlain(x + 1, end);
                continue;
            }
            if (c == 'P') {
                const size_t a = nextContent(x + 1, end);
                if (a < end && b_[a] == 'A') {
                    const size_t t = nextContent(a + 1, end);
                    if (t < end && b_[t] == 'T')
                        return x;
                }
                x = a;
                continue;
            }
            x = content(x) ? x + 1 : pastCleared(x, end);
        }
        return kNoPos;
    }
    // The first byte at or after y, before limit, that a look for a PAT does not pass at once
    // (kScanPast), or limit: sixteen bytes at a time (a byte above 127 is below 32 as a signed
    // byte), then eight, then one.
    [[gnu::always_inline]] size_t pastPlain(size_t y, size_t limit) const {
#ifdef __SSE2__
        for (; y < limit && y + 16 <= n_; y += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + y));
            const __m128i stop = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('P')));
            if (const auto mask = unsigned(_mm_movemask_epi8(stop)))
                return std::min(y + size_t(__builtin_ctz(mask)), limit);
        }
        y = std::min(y, limit);
#endif
        while (y + 8 <= limit) {
            const uint64_t v = load8(b_ + y);
            if (!allText(v) || anyZero(v ^ ('P' * kOnes)))
                break;
            y += 8;
        }
        while (y < limit && kScanPast[static_cast<unsigned char>(b_[y])])
            ++y;
        return y;
    }
    // The same, looked for only up to `limit`: when no PAT begins before the byte of the text at
    // or past it where the look stopped (or end), kNoPos, with x left there.
    [[gnu::always_inline]] size_t findPatUpTo(size_t &x, size_t end, size_t limit) const {
        for (x = nextContent(x, end); x < limit;) {
            if (b_[x] == 'P') {
                const size_t a = nextContent(x + 1, end);
                if (a < end && b_[a] == 'A') {
                    const size_t t = nextContent(a + 1, end);
                    if (t < end && b_[t] == 'T')
                        return x;
                }
                x = a;
                continue;
            }
            // (a byte that stops the look is told by what follows: a P, or a byte that is not the
            // text's, passed by nextContent, or a byte below 32 of the text, looked at again)
            const size_t y = pastPlain(x + 1, limit);
            x = nextContent(y, end);
        }
        return kNoPos;
    }
    // The first PAT in [x, end) where every byte is the text's (a line no call has touched): no
    // byte is passed over, so the three letters are compared sixteen places at a time.
    size_t plainPat(size_t x, size_t end) const {
#ifdef __SSE2__
        for (; x + 2 < end && x + 18 <= n_; x += 16) {
            auto is = [&](size_t k, char c) {
                return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + x + k)), _mm_set1_epi8(c));
            };
            auto found = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(is(0, 'P'), is(1, 'A')), is(2, 'T'))));
            if (end - x < 18)  // (a PAT ends before `end`)
                found &= (1u << (end - x - 2)) - 1;
            if (found != 0)
                return x + size_t(__builtin_ctz(found));
        }
#endif
        for (; x + 2 < end; ++x)
            if (b_[x] == 'P' && b_[x + 1] == 'A' && b_[x + 2] == 'T')
                return x;
        return kNoPos;
    }
    // Where a look for a PAT from before `at` goes on: the second last byte of the text before it,
    // at or after `begin` (a PAT that formed across a removal there begins at most two bytes
    // before it); `at` when there is none.
    size_t twoBefore(size_t at, size_t begin) const {
        const size_t last = prevContent(at, begin);
        if (last == kNoPos)
            return at;
        const size_t before = prevContent(last, begin);
        return before != kNoPos ? before : last;
    }
    // Of the records of groups whose bytes lie in [.., end), from `from` (whose first byte is at
    // or before x) on, the last whose first byte is at or before x: the one whose own bytes hold
    // x. Records are numbered in text order; the steps double, then halve.
    uint32_t partAt(uint32_t from, size_t x, size_t end) const {
        auto before = [&](size_t h) { return h < groups_.size() && size_t(groups_[h].firstOff) <= x && size_t(groups_[h].firstOff) < end; };
        size_t low = from, step = 1;
        while (before(low + step)) {
            low += step;
            step *= 2;
        }
        for (size_t high = low + step; high - low > 1;) {
            const size_t middle = low + (high - low) / 2;
            (before(middle) ? low : high) = middle;
        }
        return uint32_t(low);
    }
    // The first PAT of standing group g at or after x (kNoPos: none). A group that joined the one
    // before it keeps its record: its first byte, its end and its first PAT as they were then. Its
    // bytes before that PAT hold none while the PAT stands; once it went, only before the bytes
    // the removals left right before it, which ends every removal from there on; and a record of
    // no PAT holds one only in its last two bytes, formed across its end. So the look passes
    // over the joined records' bytes at once, not over their bytes again at each call. Most often
    // the PAT is a few bytes on: those are looked at first, as they are, and the look goes on
    // from where that one stopped.
    // (the look among the few bytes is made in the caller; the one by the records is a call)
    [[gnu::always_inline]] size_t patFrom(uint32_t g, size_t x) const {
        const size_t end = groups_[g].endOff;
        // When the bytes of a group that joined g begin within those few, only g's own are: what
        // is left of many lines that joined would be read there at every call, where the records
        // pass it. That look finds the PATs that begin before the joined bytes (across their
        // start too), so the joined group's first PAT is next when it stands; else the look by
        // the records goes on from g's record.
        size_t near = std::min(end, x + kNearLook);
        const bool joinedNear = g + 1 < groups_.size() && x < size_t(groups_[g + 1].firstOff) && size_t(groups_[g + 1].firstOff) < near;
        if (joinedNear)
            near = groups_[g + 1].firstOff;
        if (const size_t p = findPatUpTo(x, end, near); p != kNoPos || x >= end)
            return p;
        if (joinedNear)
            if (const size_t pat = groups_[g + 1].firstPat; pat != kNoPos && content(pat))
                return pat;
        return patByParts(g, x, end, joinedNear);
    }
    [[gnu::noinline]] size_t patByParts(uint32_t g, size_t x, size_t end, bool joinedNear) const {
        for (uint32_t part = joinedNear ? g : partAt(g, x, end);; part = partAt(part, x, end)) {
            const size_t next = size_t(part) + 1;
            if (next >= groups_.size() || size_t(groups_[next].firstOff) >= end)
                return findPat(x, end);
            const Group &joined = groups_[next];
            const size_t begin = joined.firstOff;
            // A walk starts at a byte of the text or at the first of removed ones: from inside a
            // run it would go byte by byte. The joined bytes begin inside one when the line end
            // before them went with the bytes beside it: their first byte of the text is then
            // reached from x, a run of the text or of removed bytes at a time.
            size_t from = begin;
            if (!content(begin))
                for (from = nextContent(x, end); from < begin;)
                    from = nextContent(contentEnd(from, begin), end);
            // The PATs that begin before the joined bytes (their A and T may be the first two);
            // when the group's text ends within those two bytes, that look is the whole answer.
            size_t to = nextContent(from, end);
            if (to < end)
                to = nextContent(to + 1, end);
            if (const size_t p = findPat(x, to < end ? to + 1 : end); p != kNoPos || to >= end)
                return p;
            const size_t pat = joined.firstPat;
            if (pat != kNoPos && content(pat))
                return pat;
            const size_t at = pat != kNoPos ? pat : size_t(joined.endOff);
            x = twoBefore(at, begin);
            if (x == at)  // none of the text before it: on from the first after it
                x = from;
            part = uint32_t(next);
        }
    }

    // --- Groups and words ---

    bool stillStands(uint32_t g) const { return groups_[g].link > g; }
    // The group that stands for g: the groups passed on the way then point at it. Most often g
    // stands, or the group it joined does.
    uint32_t root(uint32_t g) const {
        const uint32_t up = groups_[g].link;
        if (up > g)
            return g;
        uint32_t r = up;
        while (!stillStands(r))
            r = groups_[r].link;
        if (up != r) {
            for (uint32_t x = up; x != r;) {
                const uint32_t further = groups_[x].link;
                groups_[x].link = r;
                x = further;
            }
            groups_[g].link = r;
        }
        return r;
    }
    uint32_t groupOf(uint32_t w) const { return root(words_[w].group); }
    // The word's last byte.
    [[gnu::always_inline]] size_t lastByte(uint32_t w) const {
        const Word &word = words_[w];
        return word.reach != Word::kFar ? size_t(word.pos) + word.reach : size_t(farLast_.find(w)->second);
    }
    // The group that stands before group g (kNil: none). Groups are numbered in text order and a
    // group only joins the one before it, so each stands for a run of numbers from its own on.
    uint32_t prevGroup(uint32_t g) const { return g == 0 ? kNil : root(g - 1); }
    // The first word still there at or after w (`link` next), or at or before it (prev). A word
    // that went keeps its neighbours of then; the walk makes each word it passes point at what it
    // found, so that a long run of words gone is walked once.
    // (most often w itself is there, or else the word it points at, as a word that just went
    // does: told before the call, where the walk would only write what w holds)
    [[gnu::always_inline]] uint32_t alive(uint32_t w, uint32_t Word::*link) {
        if (w == kNil || words_[w].alive)
            return w;
        const uint32_t further = words_[w].*link;
        return further == kNil || words_[further].alive ? further : aliveFrom(further, link);
    }
    [[gnu::noinline]] uint32_t aliveFrom(uint32_t w, uint32_t Word::*link) {
        uint32_t found = w;
        while (found != kNil && !words_[found].alive)
            found = words_[found].*link;
        while (w != found) {
            const uint32_t further = words_[w].*link;
            words_[w].*link = found;
            w = further;
        }
        return found;
    }
    [[gnu::always_inline]] uint32_t aliveForward(uint32_t w) { return alive(w, &Word::next); }
    [[gnu::always_inline]] uint32_t aliveBack(uint32_t w) { return alive(w, &Word::prev); }
    uint8_t kindOf(const Group &g) const {
        if (g.firstPat == kNoPos)
            return 0;
        if (g.lastIns != kNil && words_[g.lastIns].pos > g.firstPat)
            return kIns;
        if (g.lastRem != kNil && words_[g.lastRem].pos > g.firstPat)
            return kRem;
        return 0;
    }

    // --- The index: the words by the hash of each of their two spans ---
    //
    // Three kinds of list (`which`): the words by their shorter span (0), by their longer span (1),
    // and the words whose longer span is stale, by their shorter span (kStale). A word is in a list
    // of each of its spans at most: the last two share its links of the longer span.

    static constexpr int kStale = 2;
    // The list goes into the low bits too: a word's shorter span and its stale list have the same
    // hash and length, and would otherwise start their probes at the same slot, every time.
    static uint64_t keyOf(uint8_t kind, int which, uint64_t hash, size_t length) {
        uint64_t k = (hash ^ (uint64_t(length) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(kind) << 60) ^ (uint64_t(which) * 0xC2B2AE3D27D4EB4FULL)) *
                     0xD6E8FEB86659FD93ULL;
        k ^= k >> 29;
        return (k & ~(uint64_t(3) << 32)) | (uint64_t(which) << 32);
    }
    // The key of the word's list of that kind.
    static uint64_t keyOf(const Word &word, int which) {
        const int span = which == kStale ? 0 : which;
        return keyOf(word.kind, which, word.hash[span], word.spanLength(span));
    }
    // The list the word's links of a span hold it in.
    static int listOf(const Word &word, int span) { return span == 1 && word.stale ? kStale : span; }
    // A slot of the table: the upper half of the key (its lowest two bits the list, never 0 with
    // the bit above them set) and the first word of its chain. Keys with the same upper half share
    // a chain; a lookup looks at each word's own hash.
    static uint32_t tagOf(uint64_t key) { return uint32_t(key >> 32) | 4; }
    // The table is filled to three quarters at most: the keys are spread by a hash with a base
    // drawn for the process, so the runs of full slots stay short, and a lookup's slots mostly
    // share its first cache line.
    static bool roomFor(size_t used, size_t size) { return used * 4 <= size * 3; }
    size_t slotOf(uint64_t key, bool add) {
        if (add && !roomFor(used_ + 1, table_.size()))
            grow(table_.size() * 2);
        const size_t mask = table_.size() - 1;
        const uint32_t tag = tagOf(key);
        for (size_t i = key & mask;; i = (i + 1) & mask) {
            if (table_[i].first == tag)
                return i;
            if (table_[i].first == 0)
                return add ? claim(key & mask, i, tag) : kNoPos;
        }
    }
    // A new key's slot, its probe from `home` having ended at the never used slot `end`: the first
    // slot of the probe whose chain went empty, else `end`. The words leave their chains all the
    // time, and their slots would otherwise fill the table until it grows. (a lookup stops only at
    // its tag or at a slot never used, so it finds the key there as well)
    [[gnu::noinline]] size_t claim(size_t home, size_t end, uint32_t tag) {
        const size_t mask = table_.size() - 1;
        size_t i = home;
        while (i != end && headAt(i) != kNil)
            i = (i + 1) & mask;
        if (i == end)
            ++used_;
        table_[i] = {tag, kNil};
        return i;
    }
    // A table of `size` slots (at least 64), all empty: not zeroed slot by slot.
    // From HugeVector::kMappedFrom on, the table is a fresh anonymous mapping, which the kernel gives
    // zeroed: its pages are first written by the inserts, not all at once here. A smaller one
    // comes from the heap and is zeroed 64 bytes a step (its size is a multiple of 512).
    static HugeVector<Slot> emptyTable(size_t size) {
        HugeVector<Slot> table(std::max<size_t>(64, size));
        const size_t bytes = table.size() * sizeof(Slot);
        if (bytes < HugeVector<Slot>::kMappedFrom) {
            auto *const at = reinterpret_cast<char *>(table.data());
#ifdef __SSE2__
            const __m128i zero = _mm_setzero_si128();
            for (size_t i = 0; i < bytes; i += 64) {
                for (size_t k = 0; k < 64; k += 16)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(at + i + k), zero);
                // (kept a loop of wide stores: the compiler would otherwise make it a call of the
                // library's fill, which clears a table of this size with a string store that counts
                // a step a byte)
                __asm__ volatile("" ::: "memory");
            }
#else
            std::memset(at, 0, bytes);
#endif
        }
        return table;
    }
    // A table of `size` slots (a power of two); chains that became empty are left out. Each
    // chain's first word learns its new slot.
    void grow(size_t size) {
        HugeVector<Slot> old = emptyTable(size);
        old.swap(table_);
        used_ = 0;
        const size_t mask = table_.size() - 1;
        for (const auto &slot : old) {
            if (slot.first == 0 || slot.second == kNil || isGone(slot.second))
                continue;
            const int which = int(slot.first & 3);
            size_t i = keyOf(words_[slot.second], which) & mask;
            while (table_[i].first != 0)
                i = (i + 1) & mask;
            table_[i] = slot;
            words_[slot.second].chainPrev[which == kStale ? 1 : which] = kChainHead | uint32_t(i);
            ++used_;
        }
    }
    // Fetches the slots of the word's lists, ahead of a lookup (a chain's first word knows its
    // slot). This and the other fetching helpers are inlined by force: the compiler takes a call of
    // a function that only fetches for one with no effect and drops it.
    [[gnu::always_inline]] void prefetchSlots(const Word &word) const {
        const size_t mask = table_.size() - 1;
        for (int span = 0; span < 2; ++span)
            if (word.indexed(span) && !(span == 1 && word.waiting)) {
                const uint32_t before = word.chainPrev[span];
                __builtin_prefetch(&table_[before & kChainHead ? before & ~kChainHead : keyOf(word, listOf(word, span)) & mask]);
            }
    }
    // Fetches what taking the word out of its lists writes: its slot, or the word before it.
    [[gnu::always_inline]] void prefetchLinks(const Word &word) const {
        for (int span = 0; span < 2; ++span)
            if (word.indexed(span) && !(span == 1 && word.waiting)) {
                const uint32_t before = word.chainPrev[span];
                if (before & kChainHead)
                    __builtin_prefetch(&table_[before & ~kChainHead], 1);
                else
                    __builtin_prefetch(&words_[before], 1);
            }
    }
    // The word first in its list of that kind (kStale: the one of its longer span's links), whose
    // key is `key`.
    void index(uint32_t w, int which) { index(w, which, keyOf(words_[w], which)); }
    void index(uint32_t w, int which, uint64_t key) {
        Word &word = words_[w];
        const int span = which == kStale ? 1 : which;
        pushOnChain(w, span, slotOf(key, true));
        if (span == 1)
            word.stale = which == kStale;
    }
    // The word's longer span stale (it is in no list of that span). In many captures most stale
    // words go before any lookup needs the stale list: a word then waits in staleWaiting_ until
    // one does (see flushWaiting), and one that goes first, or gets its spans again, costs no slot
    // of the index, read all over and so mostly out of the cache, and no write to the word first
    // in that list. Where the lookups found most of the waiting words still there, they go into
    // the list at once.
    void makeStale(uint32_t w) {
        ++staleNow_;
        ++staleMade_;
        if (staleWaits_)
            waitForList(w);
        else
            index(w, kStale);
    }
    [[gnu::noinline]] void waitForList(uint32_t w) {
        Word &word = words_[w];
        word.setIndexed(1);
        word.stale = true;
        word.waiting = true;
        if (listed_ == staleWaiting_.size())
            dropGone();
        ++waitingNow_;
        staleWaiting_[listed_++] = w;
    }
    // Once the list is full, the words that went for good leave it (told by gone_, not by their
    // records); it grows when those left fill half of it or more. Every waiting word is listed and
    // none of them went: with half of the list waiting or more, it grows at once, with no look
    // over it (the look would keep that half).
    [[gnu::noinline]] void dropGone() {
        size_t kept = waitingNow_;
        if (2 * kept < listed_) {
            kept = 0;
            for (size_t i = 0; i < listed_; ++i)
                if (!isGone(staleWaiting_[i]))
                    staleWaiting_[kept++] = staleWaiting_[i];
            listed_ = kept;
        }
        if (2 * kept >= staleWaiting_.size())
            staleWaiting_.resize(std::max<size_t>(1024, 2 * staleWaiting_.size()));
    }
    // The waiting stale words into the stale list, in the order they went stale.
    [[gnu::noinline]] void flushWaiting() {
        size_t still = 0;
        for (size_t i = 0; i < listed_; ++i) {
            const uint32_t x = staleWaiting_[i];
            if (!isGone(x) && words_[x].waiting) {  // (a word gone for good is not read)
                words_[x].waiting = false;
                index(x, kStale);
                ++still;
            }
        }
        staleWaits_ = 2 * still < listed_;
        listed_ = 0;
        waitingNow_ = 0;
    }
    // At the build, from a record's making to the index's, the key of each of its spans waits in
    // its links of that span, which the index then sets, and the span's bit of indexedSpans is set
    // (by the caller, once for both spans): the index is made from the records alone, its keys not
    // made again.
    static void stashKey(Word &word, int span, uint64_t key) {
        word.chainPrev[span] = uint32_t(key);
        word.chainNext[span] = uint32_t(key >> 32);
    }
    static uint64_t stashedKey(const Word &word, int span) { return uint64_t(word.chainNext[span]) << 32 | word.chainPrev[span]; }
    // At the build: the word first in its chain of span `span`, whose key it holds (see stashKey).
    // The table was made with room for every span, and no span is stale yet.
    void indexAtBuild(uint32_t w, int span) {
        Word &word = words_[w];
        const uint64_t key = stashedKey(word, span);
        const size_t mask = table_.size() - 1;
        const uint32_t tag = tagOf(key);
        size_t s = key & mask;
        while (table_[s].first != tag && table_[s].first != 0)
            s = (s + 1) & mask;
        if (table_[s].first == 0) {
            table_[s] = {tag, kNil};
            ++used_;
        }
        linkFirst(word, w, span, s, table_[s].second);  // (its bit of indexedSpans is set already; no word has gone yet)
    }
    // The word first in the chain of slot s, by its links of that span.
    void pushOnChain(uint32_t w, int span, size_t s) {
        Word &word = words_[w];
        linkFirst(word, w, span, s, headAt(s));
        word.setIndexed(span);
    }
    // (`head`: the chain's first word, kNil for none)
    void linkFirst(Word &word, uint32_t w, int span, size_t s, uint32_t head) {
        word.chainPrev[span] = kChainHead | uint32_t(s);
        word.chainNext[span] = head;
        if (head != kNil)
            words_[head].chainPrev[span] = w;
        table_[s].second = w;
    }
    // The first word of slot s's chain (kNil: none). A word that went for good alone in its chain
    // is left in the slot (see unindex): its chain is empty. Told by gone_, not by the word's
    // record, which is mostly out of the cache.
    uint32_t headAt(size_t s) const {
        const uint32_t w = table_[s].second;
        return w != kNil && !isGone(w) ? w : kNil;
    }
    // (gone_ has a bit for every record: made with the index, grown with the records)
    bool isGone(uint32_t w) const { return (gone_[w / 64] >> (w % 64) & 1) != 0; }
    void setGone(uint32_t w) { gone_[w / 64] |= uint64_t(1) << (w % 64); }
    // The word out of the list its links of that span hold it in. A word that goes for good
    // (`gone`, alive until the caller clears it) and is alone in its chain stays in its slot: the
    // slot, read all over and so mostly out of the cache, is not written, and headAt tells the
    // chain is empty once the word is dead.
    void unindex(uint32_t w, int span, bool gone = false) {
        if (span == 0)
            drop(w);  // its spans from further PATs extend the one that changed
        Word &word = words_[w];
        if (!word.indexed(span))
            return;
        word.clearIndexed(span);
        if (span == 1 && word.waiting) {
            leaveWaiting(word);
            return;
        }
        leaveChain(word, span, gone);
        if (span == 1 && word.stale) {
            word.stale = false;
            --staleNow_;
        }
    }
    // The word's links of that span out of their chain (see unindex for `gone`).
    [[gnu::always_inline]] void leaveChain(Word &word, int span, bool gone) {
        const uint32_t before = word.chainPrev[span], after = word.chainNext[span];
        if (after != kNil)
            words_[after].chainPrev[span] = before;
        if (before & kChainHead) {
            if (!gone || after != kNil)
                table_[before & ~kChainHead].second = after;
        } else
            words_[before].chainNext[span] = after;
    }

    // The word out of both its lists as it goes for good: unindex(w, 0, true) then
    // unindex(w, 1, true), in one pass over its record (a word goes at every removal).
    [[gnu::always_inline]] void unindexGone(uint32_t w, Word &word) {
        drop(w);
        const unsigned spans = word.indexedSpans;
        if (spans == 0)
            return;
        word.indexedSpans = 0;
        if (spans & 1)
            leaveChain(word, 0, true);
        if (!(spans & 2))
            return;
        if (word.waiting) {
            leaveWaiting(word);
            return;
        }
        leaveChain(word, 1, true);
        if (word.stale) {
            word.stale = false;
            --staleNow_;
        }
    }

    // A waiting word that goes, or gets its spans again: it is in no list to leave.
    [[gnu::noinline]] void leaveWaiting(Word &word) {
        word.waiting = false;
        word.stale = false;
        --staleNow_;
        --waitingNow_;
    }

    // What ended a walk back over a stretch: a PAT, the word that ends the stretch, the last byte
    // it was to count, a byte at or before its floor, or its group's start.
    enum class WalkEnd { Pat, Stop, Counted, Floor, Begin };
    static constexpr size_t kNoCount = ~size_t(0);

    // Walks back from x over the text's bytes of a stretch of a word of that kind (its group's
    // first byte `begin`) to the first of: a PAT, an INSERTED (or any word, for a REMOVED), the
    // `count`-th byte met, a byte at or before `floor` (kNoPos: none); gives where it ended, and
    // that byte (kNoPos at the floor or the group's start). `window` holds what is known of the
    // eight bytes from x on (`known` of them), the first in its top byte.
    size_t walkBack(size_t x, size_t begin, uint8_t kind, size_t floor, size_t count, uint64_t window, size_t known,
                    WalkEnd &end) const {
        const size_t plainFloor = floor != kNoPos ? std::max(begin, floor + 1) : begin;
        for (size_t met = 0;;) {
            const size_t y = prevContent(x, begin);
            if (y == kNoPos) {
                end = WalkEnd::Begin;
                return kNoPos;
            }
            // The window holds the last eight bytes met, the one at y in its top byte: a word can
            // begin at y only when that byte is the word's first.
            const char c = b_[y];
            window = (window >> 8) | (uint64_t(static_cast<unsigned char>(c)) << 56);
            ++known;
            if ((c == 'I' && known >= 8 && window == kInsertedBits) ||
                (c == 'R' && kind == kRem && known >= 7 && (window >> 8) == kRemovedBits)) {
                end = WalkEnd::Stop;
                return y;
            }
            if (++met == count) {
                end = WalkEnd::Counted;
                return y;
            }
            if (c == 'P' && known >= 3 && (window >> 40) == kPatBits) {
                end = WalkEnd::Pat;
                return y;
            }
            if (floor != kNoPos && y <= floor) {
                end = WalkEnd::Floor;
                return kNoPos;
            }
            // A run of plain bytes before y (none the first byte of a word) only counts: it is
            // passed over at once, up to where one of the tests above could hold.
            x = y;
            if (y == begin || !kPlainByte[static_cast<unsigned char>(b_[y - 1])])
                continue;
            const size_t z = plainFrom(y, std::max(plainFloor, y - std::min(y, count - 1 - met)));
            // The window then holds the run's first eight bytes, read at once when it has them.
            if (y - z >= 8) {
                uint64_t bytes = 0;
                std::memcpy(&bytes, b_ + z, 8);
                window = __builtin_bswap64(bytes);
            } else {
                for (size_t i = y; i-- > z;)
                    window = (window >> 8) | (uint64_t(static_cast<unsigned char>(b_[i])) << 56);
            }
            known += y - z;
            met += y - z;
            x = z;
        }
    }

    // What walkBack finds from x with no count when it ends at a PAT among the sixteen bytes
    // before x (most spans are short), told from those bytes at once: the bytes from the PAT on
    // are all the text's and its group's, the PAT is the last one among them, at or after
    // `floor`, and no byte after it could begin a word that ends the stretch. kNoPos when any of that does not hold:
    // the caller then walks.
    size_t patJustBefore(size_t x, size_t begin, uint8_t kind, size_t floor) const {
#ifdef __SSE2__
        if (x < 16 + 3)
            return kNoPos;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + x - 16));
        auto is = [&](char c) { return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))); };
        // Only the bytes after the last one that is not the text's (a byte above 127 is below 32
        // as a signed byte), and after the group's start, count.
        const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)))) & 0xFFFFu;
        unsigned from = other != 0 ? unsigned(32 - __builtin_clz(other)) : 0u;
        if (x - 16 + from < begin)
            from = unsigned(begin - (x - 16));
        const unsigned pats = is('P') & (is('A') >> 1) & (is('T') >> 2) & (0xFFFFu << from);
        if (pats == 0)
            return kNoPos;
        const unsigned last = unsigned(31 - __builtin_clz(pats));
        const unsigned stops = is('I') | (kind == kRem ? is('R') : 0u);
        const size_t p = x - 16 + last;
        if ((stops >> (last + 3)) != 0 || (floor != kNoPos && p < floor))
            return kNoPos;
        return p;
#else
        (void)x;
        (void)begin;
        (void)kind;
        (void)floor;
        return kNoPos;
#endif
    }
    // The word's last PAT in its stretch (back to the word of its kind before it, or any word
    // before a REMOVED; no PAT stands before its group's first) and the hash of the text from
    // there to its end. Its longer span goes stale (see freshen).
    // `cutBy`: the last word of a removal under way, which may have taken the word's last PAT (see
    // resume); kNil when none. `g`: the word's group.
    void refresh(uint32_t g, uint32_t w, uint32_t cutBy = kNil) {
        const Word &word = words_[w];
        const Group &group = groups_[g];
        size_t start = kNoPos;
        if (group.firstPat != kNoPos && group.firstPat < word.pos) {
            if (cutBy != kNil && tookLastPat(cutBy, w)) {
                resume(w, cutBy, group);
                return;
            }
            if (w == joinedWord_) {
                start = joinedPat_;
            } else if (const size_t near = patJustBefore(word.pos, group.firstOff, word.kind, group.firstPat); near != kNoPos) {
                start = near;
            } else {
                WalkEnd end;
                const size_t y = walkBack(word.pos, group.firstOff, word.kind, group.firstPat, kNoCount, 0, 0, end);
                if (end == WalkEnd::Pat)
                    start = y;
            }
        }
        setSpans(w, start);
    }
    // Whether the removal that ended at REMOVED e took the last PAT of INSERTED w after it, that
    // is whether the two had the same last PAT: the removed text then ended with e's shorter span
    // (the removal begins at a PAT, and w's span holds one only at its start), and w's span was that
    // span, then the bytes after e up to w's end, which the removal left as they were.
    bool tookLastPat(uint32_t e, uint32_t w) const {
        const Word &end = words_[e], &word = words_[w];
        return end.kind == kRem && word.kind == kIns && !word.run && size_t(word.start[0]) != kNoPos && size_t(end.start[0]) == size_t(word.start[0]) &&
               end.length < word.length;
    }
    // A word whose last PAT the removal ending at e took (see tookLastPat): its bytes after e hold no
    // PAT nor a word that ends its stretch, so the walk back goes on from the first byte after the
    // removal, with the first eight up to the word in its window, and their hash is the word's old
    // one less e's span: they are neither walked nor hashed again.
    [[gnu::noinline]] void resume(uint32_t w, uint32_t e, const Group &group) {
        const Word &word = words_[w];
        const size_t from = nextContent(lastByte(e) + 1, word.pos);
        unsigned char first[8];
        int k = 0;
        for (size_t x = from; k < 8 && x < word.pos; x = nextContent(x + 1, word.pos))
            first[k++] = static_cast<unsigned char>(b_[x]);
        const auto known = size_t(k);
        uint64_t window = 0;
        while (k-- > 0)
            window = (window >> 8) | (uint64_t(first[k]) << 56);
        const size_t keptLength = size_t(word.length) - size_t(words_[e].length);
        const uint64_t kept = reduce(__uint128_t(word.hash[0]) + kHashModulus - mulMod(words_[e].hash[0], powerOf(keptLength)));
        WalkEnd end;
        const size_t y = walkBack(from, group.firstOff, word.kind, group.firstPat, kNoCount, window, known, end);
        if (end != WalkEnd::Pat) {
            setSpans(w, kNoPos);
            return;
        }
        const auto [h, n] = hashSpan(y, from);
        setSpans(w, y, {reduce(__uint128_t(h) * powerOf(keptLength) + kept), n + keptLength});
    }
    // The hash and length of the word's span from `start`: its bytes before the word walked, the
    // word's own (its letters, whatever gaps a word that formed spans) taken on as hashed once.
    // Most spans' bytes before the word are a few dozen at most, of one run or a few split by
    // short removals: they are hashed side by side, the word's taken on in the same reduction.
    std::pair<uint64_t, size_t> spanFrom(size_t start, uint32_t w) const {
        if (size_t(words_[w].pos) - start <= kContext)
            if (const auto span = shortSpanFrom(start, w); span.second != kNoPos)
                return span;
        const auto [h, n] = hashSpan(start, words_[w].pos);
        const size_t length = words_[w].kind == kIns ? kInserted.size() : kRemoved.size();
        return {reduce(__uint128_t(h) * powers_[length] + powers_.word[words_[w].kind]), n + length};
    }
    // (its length kNoPos: the bytes are not gathered, see gather)
    [[gnu::noinline]] std::pair<uint64_t, size_t> shortSpanFrom(size_t start, uint32_t w) const {
        const uint8_t kind = words_[w].kind;
        const size_t length = kind == kIns ? kInserted.size() : kRemoved.size();
        unsigned char room[kGatherRoom];
        size_t n = 0;
        if (const unsigned char *bytes = gather(start, words_[w].pos, room, n))
            return {hashThenWord(bytes, n, length, powers_.word[kind], powers_), n + length};
        return {0, kNoPos};
    }
    // The word's shorter span from `start` (kNoPos: none), hashed (unless its hash and length are
    // given), and the index touched only where it changed; its longer span goes stale (none with
    // the shorter). A stale word waits in the list of its shorter span, so it moves with it.
    void setSpans(uint32_t w, size_t start, std::pair<uint64_t, size_t> given = {0, kNoPos}) {
        const bool has = start != kNoPos;
        const auto [hash, length] = !has                   ? std::pair<uint64_t, size_t>{0, 0}
                                    : given.second != kNoPos ? given
                                                             : spanFrom(start, w);
        Word &word = words_[w];
        if (word.indexedSpans == 0) {
            // In no list (a word that formed, mostly): none to leave, and the key made from the
            // values at hand.
            word.start[1] = kNoPos;
            word.start[0] = start;
            if (has) {
                drop(w);
                word.hash[0] = hash;
                word.length = length;
                index(w, 0, keyOf(word.kind, 0, hash, length));
                makeStale(w);
            }
            return;
        }
        const bool same = word.indexed(0) == has && (!has || (word.hash[0] == hash && size_t(word.length) == length));
        if (!same || !word.stale)
            unindex(w, 1);
        word.start[1] = kNoPos;
        word.start[0] = start;
        if (!same) {
            unindex(w, 0);
            word.hash[0] = hash;
            word.length = length;
            if (has)
                index(w, 0);
        }
        if (has && !word.indexed(1))
            makeStale(w);
    }
    // At the build, before any removal: the spans of the record being made, from the starts its
    // line's words tell (kNoPos: none), whose bytes are all the text's, hashed: the shorter span
    // up to `end` (the end of the word, whose first byte and kind the record holds), then the
    // longer one's part before the last PAT, taken on to it. `before`: the record made before it,
    // in its line (else null), whose shorter span, when it lies inside the longer one's part
    // before the last PAT (and is of kContext bytes at most, whose power is at hand), is taken as
    // hashed, not hashed again. Each span's key is stashed (see stashKey) from the values at hand,
    // not read back from the record. `at` and `kind`: the word's first byte and kind, which the
    // record holds. Gives the number of spans it has.
    unsigned noteSpans(Word &word, size_t at, uint8_t kind, size_t start0, size_t start1, size_t end, const Word *before) const {
        word.start[0] = start0;
        word.start[1] = start1;
        if (start0 == kNoPos)
            return 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(b_);
        // (the span ends with the word, whose bytes' hash is known)
        const uint64_t h = hashThenWord(bytes + start0, at - start0, end - at, powers_.word[kind], powers_);
        word.hash[0] = h;
        word.length = end - start0;
        stashKey(word, 0, keyOf(kind, 0, h, end - start0));
        if (start1 == kNoPos) {
            word.hash[1] = h;
            word.indexedSpans = 1;
            return 1;
        }
        uint64_t part = 0;
        if (before && size_t(before->start[0]) != kNoPos && size_t(before->start[0]) >= start1 &&
            size_t(before->start[0]) + size_t(before->length) <= start0 && size_t(before->length) <= kContext) {
            const size_t at = before->start[0], length = before->length;
            part = before->hash[0];
            if (at > start1)  // (most often its span starts where the longer one does)
                part = mulAddMod(hashRun(0, bytes + start1, at - start1, powers_), powerOf(length), part);
            part = hashRun(part, bytes + at + length, start0 - at - length, powers_);
        } else if (start0 - start1 <= 16) {  // (most often: one sum of the bytes' terms, one reduction)
            part = hashFew(bytes + start1, start0 - start1, powers_);
        } else {
            part = hashRun(0, bytes + start1, start0 - start1, powers_);
        }
        const uint64_t longer = mulAddMod(part, powerOf(end - start0), h);
        word.hash[1] = longer;
        word.setLonger(end - start1);
        stashKey(word, 1, keyOf(kind, 1, longer, end - start1));
        word.indexedSpans = 3;
        return 2;
    }
    // The word's longer span made known: from the PAT before its last one, or from kContext bytes
    // before its last PAT when that one is further; none when the walk back meets the word that
    // ends its stretch or its group's start first.
    void freshen(uint32_t w) {
        unindex(w, 1);
        Word &word = words_[w];
        const size_t last = word.start[0], begin = groups_[groupOf(w)].firstOff;
        size_t y = kNoPos, n = 0;
        uint64_t h = 0;
        if (!longerNear(last, begin, word.kind, y, h, n)) {
            WalkEnd end;
            y = walkBack(last, begin, word.kind, kNoPos, kContext, kPatBits << 40, 3, end);
            if (end != WalkEnd::Pat && end != WalkEnd::Counted)
                y = kNoPos;
            else
                std::tie(h, n) = hashSpan(y, last);
        }
        if (y == kNoPos) {
            word.start[1] = kNoPos;
            return;
        }
        // Its bytes before the last PAT hashed, then its shorter span's hash taken on.
        word.start[1] = y;
        word.hash[1] = reduce(__uint128_t(h) * powerOf(word.length) + word.hash[0]);
        word.setLonger(n + word.length);
        index(w, 1);
    }

    // What freshen's walk back from the last PAT at `last` finds (kNoPos in y: no longer span),
    // with the hash and number of the text's bytes from there to `last`, told from those bytes
    // gathered side by side (see gather), sixteen at a time from `last` back: a long removed run is
    // passed from its last byte, zeros are dropped, and only a P, an I (and an R for a REMOVED)
    // among the bytes gathered is looked at. Those bytes are then hashed as they lie, not walked
    // again. False where a byte of another kind (a tab, a line end) stands among them, or the
    // text's start is near: the caller then walks.
    bool longerNear(size_t last, size_t begin, uint8_t kind, size_t &y, uint64_t &h, size_t &n) const {
#ifdef __SSE2__
        // The bytes gathered end at kTop, the last byte before `last` at kTop - 1; each run is
        // stored with the sixteen bytes that end it, so 16 bytes of room lie below the most it
        // holds (kContext + 15), and 16 zeros after kTop end every compare there.
        constexpr size_t kTop = kContext + 32;
        unsigned char room[kTop + 16];
        std::memset(room + kTop, 0, 16);
        const auto *bytes = reinterpret_cast<const unsigned char *>(b_);
        auto is = [](__m128i v, char c) { return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))); };
        size_t k = kTop;
        for (size_t x = last; x > begin;) {
            if (x < 32)
                return false;
            const size_t bx = x - 16;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + bx));
            // (a byte above 127 is below 32 as a signed byte)
            const unsigned printable = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(31))));
            const unsigned valid = bx >= begin ? 0xFFFFu : (0xFFFFu << (begin - bx)) & 0xFFFFu;
            unsigned runs = printable & valid;
            size_t next = bx;
            if (const unsigned other = ~(printable | is(v, 0)) & valid; other != 0) {
                const auto q = unsigned(31 - __builtin_clz(other));
                if (bytes[bx + q] != 2)
                    return false;
                runs &= ~((2u << q) - 1);
                next = bx + q + 1 - lengthTo(bx + q);
            }
            // The block's runs, the highest first, each below the bytes gathered; then its P, I
            // (and R) that start a word there, the highest first (bit c of a run that ended at
            // bit e lies at e - c bytes below where the run's end was stored).
            const size_t above = k;
            const unsigned cands = (is(v, 'P') | is(v, 'I') | (kind == kRem ? is(v, 'R') : 0u)) & runs;
            for (unsigned r = runs; r != 0;) {
                const auto e = unsigned(32 - __builtin_clz(r));
                const unsigned holes = ~r & ((1u << e) - 1);
                const unsigned s = holes != 0 ? unsigned(32 - __builtin_clz(holes)) : 0u;
                std::memcpy(room + k - 16, bytes + bx + e - 16, 16);
                const size_t end = k;
                k -= e - s;
                r &= (1u << s) - 1;
                for (unsigned cand = cands & ~((1u << s) - 1) & ((1u << e) - 1); cand != 0;) {
                    const auto c = unsigned(31 - __builtin_clz(cand));
                    const size_t j = end - (e - c);
                    if (j + kContext < kTop)
                        break;
                    uint64_t eight;
                    std::memcpy(&eight, room + j, 8);
                    eight = __builtin_bswap64(eight);
                    if (eight == kInsertedBits || (kind == kRem && (eight >> 8) == kRemovedBits)) {
                        y = kNoPos;
                        return true;
                    }
                    if ((eight >> 40) == kPatBits) {
                        y = bx + c;
                        n = kTop - j;
                        h = hashRun(0, room + j, n, powers_);
                        return true;
                    }
                    cand &= ~(1u << c);
                }
            }
            if (kTop - k >= kContext) {
                // The kContext-th byte back: the (above - j)-th of the block's from the highest.
                const size_t j = kTop - kContext;
                unsigned r = runs, c = 0;
                for (size_t m = above - j;; r &= ~(1u << c)) {
                    c = unsigned(31 - __builtin_clz(r));
                    if (--m == 0)
                        break;
                }
                y = bx + c;
                n = kContext;
                h = hashRun(0, room + j, n, powers_);
                return true;
            }
            x = next;
        }
        y = kNoPos;
        return true;
#else
        (void)last;
        (void)begin;
        (void)kind;
        (void)y;
        (void)h;
        (void)n;
        return false;
#endif
    }

    // Before a lookup by a longer span: the words whose longer span is stale and whose shorter
    // span is the one given (the text's part from its last PAT, as every occurrence's end word's
    // is) are made fresh. Each leaves the list, so a word is hashed once for each change.
    void freshenAll(uint8_t kind, uint64_t hash, size_t length) {
        if (staleNow_ == 0)
            return;
        if (waitingNow_ != 0)
            flushWaiting();
        const size_t s = slotOf(keyOf(kind, kStale, hash, length), false);
        if (s == kNoPos)
            return;
        for (uint32_t w = headAt(s); w != kNil;) {
            const uint32_t next = words_[w].chainNext[1];
            freshen(w);
            w = next;
        }
    }

    void link(uint32_t w, uint32_t before, uint32_t after) {
        words_[w].prev = before;
        words_[w].next = after;
        if (before != kNil)
            words_[before].next = w;
        else
            head_ = w;
        if (after != kNil)
            words_[after].prev = w;
        else
            tail_ = w;
    }
    // The words from `last` back to the first at or after `start` go: they lie side by side in
    // the list, which links the word before them to the one after them once. Each keeps its word
    // before and points at the one after, where a walk from it goes on.
    // (no word has levels, nor marks, before a lookup made some: the run's words then leave
    // theirs in a call of its own)
    [[gnu::always_inline]] void killRun(uint32_t last, size_t start) {
        if (!deep_.empty())
            killDeepRun(last, start);
        else
            killWords<false>(last, start);
    }
    [[gnu::noinline]] void killDeepRun(uint32_t last, size_t start) { killWords<true>(last, start); }
    template <bool Deep>
    [[gnu::always_inline]] void killWords(uint32_t last, size_t start) {
        const uint32_t after = words_[last].next;
        uint32_t w = last;
        do {
            if constexpr (Deep)
                lostFromStretch(w);
            Word &word = words_[w];
            unindexGone(w, word);
            word.alive = false;
            setGone(w);
            word.next = after;
            w = word.prev;
        } while (w != kNil && words_[w].pos >= start);
        if (w != kNil)
            words_[w].next = after;
        else
            head_ = after;
        if (after != kNil)
            words_[after].prev = w;
        else
            tail_ = w;
    }
    // The group's first word and its last INSERTED and REMOVED, after words of it went.
    [[gnu::always_inline]] void fixEnds(uint32_t g) {
        Group &group = groups_[g];
        // (a group stands for the bytes from its first line's first to its last line's end, and
        // holds every word there)
        auto inGroup = [&](uint32_t w) { return w != kNil && words_[w].pos >= group.firstOff && words_[w].pos < group.endOff; };
        if (group.firstWord != kNil && !words_[group.firstWord].alive) {
            const uint32_t w = aliveForward(group.firstWord);
            group.firstWord = inGroup(w) ? w : kNil;
        }
        auto fixLast = [&](uint32_t &lastOf) {
            if (lastOf == kNil || words_[lastOf].alive)
                return;
            const uint8_t kind = words_[lastOf].kind;
            uint32_t w = aliveBack(lastOf);
            while (inGroup(w) && words_[w].kind != kind)
                w = words_[w].prev;
            lastOf = inGroup(w) ? w : kNil;
        };
        fixLast(group.lastIns);
        fixLast(group.lastRem);
    }
    // A word of the group that formed at `pos`..`last`, before the word `after` (kNil: the end).
    uint32_t addWord(uint32_t g, uint8_t kind, size_t pos, size_t last, uint32_t after) {
        Word word;
        word.pos = pos;
        word.kind = kind;
        word.group = g;
        // The build reserved a record a word found and a quarter more; the records grow by a
        // quarter from there, not by doubling: at most a fifth of them unused, for the copies of a
        // few more moves.
        if (words_.size() == words_.capacity())
            words_.reserve(words_.size() + words_.size() / 4 + 16);
        words_.push_back(word);
        const auto w = uint32_t(words_.size() - 1);
        if (w / 64 == gone_.size())
            gone_.push_back(0);
        if (last - pos < Word::kFar) {
            words_[w].reach = uint16_t(last - pos);
        } else {
            words_[w].reach = Word::kFar;
            farLast_.emplace(w, Place(last));
        }
        link(w, after != kNil ? words_[after].prev : tail_, after);
        Group &group = groups_[g];
        if (group.firstWord == kNil || words_[group.firstWord].pos > pos)
            group.firstWord = w;
        uint32_t &lastOf = kind == kIns ? group.lastIns : group.lastRem;
        if (lastOf == kNil || words_[lastOf].pos < pos)
            lastOf = w;
        return w;
    }

    // The first word after `pos` (in group g or a later one); kNil when there is none. Only a
    // word that forms at a meeting needs it. Most meetings are past the group's last
    // word, often at its end, where the word after that one is the answer: a walk from the
    // group's first word there would pass all its words at each meeting.
    uint32_t firstWordAfter(uint32_t g, size_t pos) const {
        const uint32_t ins = groups_[g].lastIns, rem = groups_[g].lastRem;
        const uint32_t last = ins == kNil || (rem != kNil && words_[rem].pos > words_[ins].pos) ? rem : ins;
        if (last != kNil && words_[last].pos < pos)
            return words_[last].next;
        uint32_t w = groups_[g].firstWord;
        for (uint32_t x = groups_[g].link; w == kNil && x != kNil; x = groups_[x].link)
            w = groups_[x].firstWord;
        while (w != kNil && words_[w].pos < pos)
            w = words_[w].next;
        return w;
    }

    // A byte of the text for certain (a removed byte is below 32 or above 127).
    static bool plainByte(char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128; }
    // Whether a word can form where `left` comes to stand right before `right`: only when the two
    // are side by side in one of the three words. Most meetings fail this, and skip the walk over
    // the bytes around them.
    static bool joinsWord(char left, char right) {
        const auto r = static_cast<unsigned char>(right);
        return r >= 'A' && r <= 'Z' && (kJoins[static_cast<unsigned char>(left)] >> (r - 'A') & 1);
    }
    // Where two pieces of group g meet (the text's byte `left` before, `right` after; kNoPos and
    // the end when there is none): the words that form across it are added before `after`, the
    // first word after it. Gives the first PAT that forms across it (or kNoPos).
    // The test that most meetings fail is made in the caller; the walk is a call of its own.
    [[gnu::always_inline]] size_t meet(uint32_t g, size_t left, size_t right, uint32_t after, uint32_t &firstNew) {
        firstNew = kNil;
        if (left == kNoPos || right >= groups_[g].endOff || !joinsWord(b_[left], b_[right]))
            return kNoPos;
        return formAt(g, left, right, after, firstNew);
    }
    [[gnu::noinline]] size_t formAt(uint32_t g, size_t left, size_t right, uint32_t after, uint32_t &firstNew) {
        const Group &group = groups_[g];
        // The word that forms has the two bytes side by side at its j-th: it begins j bytes of
        // the text before `left` and ends len - 2 - j after `right`. No two words can form across
        // one meeting (only INSERTED and REMOVED share a pair, ED, and the bytes before it differ).
        // (meet let only two letters side by side in one of the words come here)
        const auto l = static_cast<unsigned char>(b_[left]), r = static_cast<unsigned char>(b_[right]);
        for (unsigned pairs = kPairsByByte[0][l - 'A'] & kPairsByByte[1][r - 'A']; pairs; pairs &= pairs - 1) {
            const WordPair &at = kWordPairs[size_t(__builtin_ctz(pairs))];
            const View word = kFormingWords[at.word];
            size_t first = 0, last = 0;
            bool same = true;
            // Most often the word's other bytes stand right beside the two, as they are: compared
            // there at once (bytes equal to its letters are the text's). Else the walk passes
            // over what was removed between them.
            const size_t lead = at.j, tail = word.size() - 2 - at.j;  // its bytes before the two, and after
            if (left >= size_t(group.firstOff) + lead && right + tail < size_t(group.endOff) &&
                sideBySide(left - lead, word.data(), lead) && sideBySide(right + 1, word.data() + at.j + 2, tail)) {
                first = left - lead;
                last = right + tail;
            } else {
                formWalk(group, left, right, at.j, word, first, last, same);
            }
            if (!same)
                continue;
            if (word.size() == 3)
                return first;
            if (after == kNil)
                after = firstWordAfter(g, first);
            // A word whose letters stand on both sides of the bytes between two gaps of one
            // removal formed at the first of the two meetings already: it has its record.
            if (const uint32_t prior = after != kNil ? words_[after].prev : tail_; prior != kNil && size_t(words_[prior].pos) == first)
                return kNoPos;
            firstNew = addWord(g, word.size() == 8 ? kIns : kRem, first, last, after);
            return kNoPos;
        }
        return kNoPos;
    }
    // Whether the n bytes from x (at most 8) are those of `letters`: two loads that may overlap,
    // each within the n bytes, in place of a byte by byte loop.
    bool sideBySide(size_t x, const char *letters, size_t n) const {
        const char *const at = b_ + x;
        auto same = [&](size_t k, auto word) {
            decltype(word) a, b;
            std::memcpy(&a, at + k, sizeof a);
            std::memcpy(&b, letters + k, sizeof b);
            return a == b;
        };
        if (n >= 4)
            return same(0, uint32_t()) && same(n - 4, uint32_t());
        if (n >= 2)
            return same(0, uint16_t()) && same(n - 2, uint16_t());
        return n == 0 || at[0] == letters[0];
    }
    // formAt's walk from the two bytes, over removed bytes too: the word's bytes before `left`
    // back to `first`, and after `right` on to `last`; `same` tells whether they are the word's.
    void formWalk(const Group &group, size_t left, size_t right, size_t j, View word, size_t &first, size_t &last, bool &same) const {
        first = left;
        last = right;
        same = true;
        for (size_t t = j; same && t-- > 0;) {
            first = first > group.firstOff && plainByte(b_[first - 1]) ? first - 1 : prevContent(first, group.firstOff);
            same = first != kNoPos && b_[first] == word[t];
        }
        for (size_t t = j + 2; same && t < word.size(); ++t) {
            last = last + 1 < group.endOff && plainByte(b_[last + 1]) ? last + 1 : nextContent(last + 1, group.endOff);
            same = last < group.endOff && b_[last] == word[t];
        }
    }
    // The words after a meeting at `right` whose spans may reach over it get their spans again,
    // from `w` on: up to the first INSERTED, or until two PATs after it have been seen.
    // `cutBy`: the last word of the removal that made the meeting (kNil: a join).
    // Most meetings are met first by a word whose last PAT stands at or after `right`: its shorter
    // span stands and its longer one goes stale (renew), and the walk ends at the next word, an
    // INSERTED, which renew takes, or a REMOVED after a PAT of its own, a second PAT. Those steps
    // are taken here; in any other case the walk takes over from `w` (renew leaves that word as
    // it made it).
    // (with no word of the group after the meeting there is nothing to mend)
    void refreshAfter(uint32_t g, uint32_t w, size_t right, uint32_t cutBy = kNil) {
        const size_t end = groups_[g].endOff;
        if (w == kNil || words_[w].pos >= end)
            return;
        if (words_[w].pos < right || words_[w].run) {
            refreshWalk(g, w, right, cutBy);
            return;
        }
        const size_t last = words_[w].start[0];
        if (last == kNoPos || last < right || !patStands(last)) {
            refreshWalk(g, w, right, cutBy);
            return;
        }
        renew(g, w, right, cutBy);
        const Word &word = words_[w];
        if (word.kind == kIns)
            return;
        if (!word.stale) {
            // (renew left it fresh: it starts at or after `right`, at the second PAT)
            const size_t longer = word.start[1];
            if (longer == kNoPos || longer == last)
                refreshWalk(g, w, right, cutBy);
            return;
        }
        const uint32_t n = word.next;
        if (n == kNil || words_[n].pos >= end)
            return;
        const Word &next = words_[n];
        if (next.run) {
            refreshWalk(g, w, right, cutBy);
        } else if (next.kind == kIns) {
            renew(g, n, right, cutBy);
        } else {
            const size_t nextLast = next.start[0];
            if (nextLast == kNoPos || nextLast < right || nextLast == last)
                refreshWalk(g, w, right, cutBy);
        }
    }
    // The walk itself.
    [[gnu::noinline]] void refreshWalk(uint32_t g, uint32_t w, size_t right, uint32_t cutBy) {
        // The first PAT at or after `right` that a span starts at, and whether another one does.
        size_t pat = kNoPos;
        bool twoPats = false;
        auto noteStart = [&](size_t p) {
            if (p >= right && p != kNoPos && p != pat) {
                if (pat == kNoPos)
                    pat = p;
                else
                    twoPats = true;
            }
        };
        // (the walk changes no group's bounds)
        const size_t end = groups_[g].endOff;
        // A word whose longer span, stale, may start at or after `right`: its start is only
        // looked for when the walk would otherwise go on over REMOVEDs with no PAT before them,
        // which tell nothing (a PAT before a REMOVED after it is a second one after `right`, and an
        // INSERTED ends the walk).
        uint32_t unknown = kNil;
        // Words that formed across the meeting stand before `right` and shield nothing: the words
        // after them got their spans before they were there. A word whose longer span starts at or
        // after `right` reads the same bytes as before, so its spans stand: a walk back from it ends
        // where it ended (a removal after `right` is met where that one meets).
        // (w is of g or kNil, and the words after it are g's while they stand before its end)
        for (bool first = true; w != kNil && words_[w].pos < end; w = words_[w].next) {
            if (words_[w].run && words_[w].pos >= right)
                w = splitRun(g, w);
            const bool formed = words_[w].pos < right;
            if (unknown != kNil && words_[w].kind == kRem && words_[w].start[0] == kNoPos) {
                freshen(unknown);
                noteStart(words_[unknown].start[1]);
                unknown = kNil;
                if (twoPats)
                    return;
            }
            if (formed)
                refresh(g, w);
            else if (first || words_[w].kind == kIns)
                renew(g, w, right, cutBy);
            const Word &word = words_[w];
            noteStart(word.start[0]);
            if (!word.stale)
                noteStart(word.start[1]);
            else if (!formed && word.start[0] != kNoPos && word.start[0] >= right)
                unknown = w;
            if (!formed && (word.kind == kIns || twoPats))
                return;
            first = first && formed;
            // Past the first word, a REMOVED with no PAT in its stretch changes nothing above (no
            // span to take again or to note, none stale) unless a longer span waits for one: a run
            // of them is passed at once. The group's words are those before its end.
            if (!first && unknown == kNil)
                for (uint32_t n = words_[w].next; n != kNil && words_[n].kind == kRem && size_t(words_[n].start[0]) == kNoPos &&
                                                  words_[n].pos < end;
                     n = words_[n].next)
                    w = n;
        }
    }
    // A word after a meeting at `right`, not formed there: when its last PAT stands at or after
    // `right`, a walk back from it still ends there, so its shorter span stands, and its longer
    // span only goes stale, unless it is known to start at or after `right` too. Else it gets its
    // spans again.
    void renew(uint32_t g, uint32_t w, size_t right, uint32_t cutBy) {
        const Word &word = words_[w];
        const size_t last = word.start[0];
        if (last == kNoPos || last < right || !patStands(last)) {
            refresh(g, w, cutBy);
        } else if (!word.stale && (word.start[1] == kNoPos || word.start[1] < right)) {
            unindex(w, 1);
            makeStale(w);
        }
    }

    // A record of copies side by side whose first copy's bytes before it changed: that copy gets
    // a record of its own, before it, which it gives.
    uint32_t splitRun(uint32_t g, uint32_t w) {
        const auto it = runs_.find(w);
        const size_t next = size_t(it->second) + (lastByte(w) + 1 - size_t(words_[w].start[0]));
        if (next == size_t(words_[w].start[0])) {
            runs_.erase(it);
            words_[w].run = false;
        } else {
            it->second = next;
        }
        return addWord(g, kIns, next - 8, next - 1, w);
    }

    // --- Texts that reach further back: the words split by their spans from further PATs ---
    //
    // A text with m PATs begins with PAT and ends with its INSERTED (REMOVED), and none of the
    // three words overlaps itself; so an occurrence that ends at a word begins exactly at the m-th
    // PAT before that word in its stretch. A word's "level" j is its span from its j-th PAT back to
    // its end (level 1 is the span the index holds); the word is an occurrence of a text with m
    // PATs exactly when its level m is the text. The words of a kind are split by their levels in
    // nodes, one a (depth, hash, length): a word has a level in a node of each depth it reached.
    // Levels are made one at a time, each from the one before (the bytes between two PATs hashed
    // once), and only as far as lookups need: a lookup of a text with m PATs first takes into the
    // split the words of its chain in the index that are not in it yet (they stand at the chain's
    // head), then, at each depth j < m, gives one more level to each word whose deepest level is
    // the text's at j (the node's open levels). The node of the text's level m then lists the
    // occurrences. The text's own hashes at each depth are those of its end word's levels, made
    // first (the word is an occurrence of its text, so the lookup would make them anyway). So a
    // lookup costs the occurrences it finds, the text (hashed once, as its end word's levels; it is
    // removed from its own group), and the levels it makes, each of them once: a word that got its
    // level j+1 has left the open levels of depth j, and one with no PAT before its deepest level
    // leaves them too. A key of a word's span from 64 bytes before its last PAT with those bytes
    // compared one by one cost instead every word with the same last 64 bytes, at every lookup.
    //
    // A word's levels hold while the bytes of its stretch stay. A removal takes bytes from inside
    // a stretch only when it ends at a word inside it (an INSERTED's stretch holds REMOVEDs, a
    // REMOVED's none), and a stretch grows only when the word that ends it goes, or, when it
    // reaches its group's start, when the group joins the one before. The words a level passed
    // over, and the one that ended the stretch, note the level's word (marks_); when one of them
    // goes, the word drops its levels from PATs before it, and the one left is open again; when the
    // group joins, a word whose levels ended at its start is open again (startMarks_). A word whose
    // level 1 changes (a removal took its last PAT) leaves the split (it is unindexed) and comes
    // back at the head of its chain; its levels beneath are kept as spares, as below.
    //
    // The bytes a walk passed that hold no PAT stay known, with their hash: those between a
    // dropped level's PAT and the removal are taken off its hash (they are hashed as they go),
    // and what is left of it, or the bytes walked back to where the stretch ends, are where the
    // next level's walk goes on from. The levels beneath the one whose bytes held the removal keep
    // theirs (a removal begins at a PAT, and a level's bytes hold one only at their start): they
    // are taken again as they were, without a walk, while only removed bytes stand between them
    // and the known bytes.
    //
    // The same holds when a removal takes a word's last PAT: its levels from further PATs, and the
    // known bytes of its level 1, are kept as spares. The first whose bytes stand (see stands)
    // comes back as the word's level 2 without a walk: its bytes end right before the new last
    // PAT, or that PAT formed across the removal from their last one or two bytes, which are
    // taken off their hash (the base has an inverse). A word out of the split whose last PAT
    // goes again, one that formed so, has those bytes taken off its spare's hash before they go
    // (cutSpares), so that the spare still stands. So a byte of a stretch is walked once while it
    // stays (and a level's first eight again), whatever the removals, and hashed once more when it
    // is removed; a level costs a constant to make, drop or take again, and a lookup makes one a
    // word at each depth it passes: the sum over the calls is linear in the text.

    // Its places in `Place` and its lengths in as many bytes, the hashes first: 72 bytes with
    // Place32. A level's hash, length and depth are its node's (at depth 1, with no node, its
    // word's shorter span and 1), so that a word's many levels do not hold them each.
    using Length = std::conditional_t<sizeof(Place) == sizeof(uint32_t), uint32_t, size_t>;
    static constexpr uint32_t kClosed = kNil - 1;  // openPrev of a level out of its node's open levels
    struct Level {
        uint64_t segmentHash = 0;  // its bytes before the level below's start
        uint64_t knownHash = 0;    // those of [known, start) (see below)
        Place start = 0;              // its PAT
        uint32_t word = kNil;
        uint32_t below = kNil;        // the word's level with one PAT less
        uint32_t firstInside = kNil;  // the first word at or after start (the word itself when none)
        uint32_t node = kNil;         // kNil at depth 1, whose nodes are the index's chains
        // The node's levels; next also links the free list, and the word's spares, which are in no node.
        uint32_t prev = kNil, next = kNil;
        uint32_t openPrev = kClosed, openNext = kNil;  // the node's open levels
        Length segmentLength = 0;
        Place segmentLast = 0;  // the last of its bytes before the level below's start
        // The bytes [known, start) of the stretch, which hold no PAT and no word that ends it, are
        // known and hashed already (kNoPos: none): the next level goes on from there.
        Place known = kNoPos;
        Length knownLength = 0;
        Place knownLast = 0;  // the last of them
    };
    static_assert(sizeof(Place) != sizeof(uint32_t) || sizeof(Level) == 72, "a level grew");
    // The levels of a kind with the same depth and the same hash and length (their span from their
    // word's depth-th PAT back to its end). Its side is in the lowest bit of sideDepth.
    struct Node {
        uint64_t hash = 0;
        Length length = 0;
        uint32_t sideDepth = 0;
        uint32_t all = kNil, open = kNil;
        uint32_t depth() const { return sideDepth >> 1; }
    };
    struct Deep {
        uint32_t top = kNil;  // its deepest level; kNil: not in the split
        uint32_t spare = kNil;  // levels dropped beneath a removal, to be taken again (see takeSpare)
        bool done = false;    // no PAT stands before its deepest level in its stretch
    };
    // A word whose levels a word passed over or ended, per kind of the word. A mark stays while
    // the word is out of the split: its spares' bytes still hold the word that set it.
    struct Mark {
        uint32_t owner = kNil;
    };

    // The hash and length of the text's bytes in [from, to).
    std::pair<uint64_t, size_t> hashSpan(size_t from, size_t to) const {
        uint64_t h = 0;
        size_t n = 0;
        eachRun(from, to, [&](size_t x, size_t y) {
            h = hashRun(h, reinterpret_cast<const unsigned char *>(b_ + x), y - x, powers_);
            n += y - x;
        });
        return {h, n};
    }

    static int sideOf(uint8_t kind) { return kind == kIns ? 0 : 1; }
    // A level's hash and length, and its depth.
    std::pair<uint64_t, size_t> spanOf(const Level &level) const {
        if (level.node == kNil)
            return {words_[level.word].hash[0], size_t(words_[level.word].length)};
        return {nodes_[level.node].hash, size_t(nodes_[level.node].length)};
    }
    uint32_t depthOf(const Level &level) const { return level.node == kNil ? 1 : nodes_[level.node].depth(); }
    static size_t nodeSlot(uint64_t hash, size_t length, uint32_t sideDepth) {
        return size_t(keyOf(0, 0, hash ^ (uint64_t(sideDepth) << 40), length));
    }
    // The node of that key; kNil when there is none.
    uint32_t findNode(uint64_t hash, size_t length, uint32_t depth, uint8_t kind) const {
        if (nodeOf_.empty())
            return kNil;
        const uint32_t sideDepth = depth << 1 | uint32_t(sideOf(kind));
        const size_t mask = nodeOf_.size() - 1;
        for (size_t i = nodeSlot(hash, length, sideDepth) & mask;; i = (i + 1) & mask) {
            const uint32_t n = nodeOf_[i];
            if (n == kNil)
                return kNil;
            if (nodes_[n].hash == hash && size_t(nodes_[n].length) == length && nodes_[n].sideDepth == sideDepth)
                return n;
        }
    }
    // The node of that key, made when there is none. The table is filled to half at most.
    uint32_t nodeFor(uint64_t hash, size_t length, uint32_t depth, uint8_t kind) {
        if (const uint32_t n = findNode(hash, length, depth, kind); n != kNil)
            return n;
        const auto n = uint32_t(nodes_.size());
        Node &node = nodes_.emplace_back();
        node.hash = hash;
        node.length = Length(length);
        node.sideDepth = depth << 1 | uint32_t(sideOf(kind));
        if (nodeOf_.size() < 2 * nodes_.size()) {
            nodeOf_.assign(std::max<size_t>(64, nodeOf_.size() * 2), kNil);
            for (uint32_t m = 0; m < n; ++m)
                placeNode(m);
        }
        placeNode(n);
        return n;
    }
    void placeNode(uint32_t n) {
        const size_t mask = nodeOf_.size() - 1;
        size_t i = nodeSlot(nodes_[n].hash, size_t(nodes_[n].length), nodes_[n].sideDepth) & mask;
        while (nodeOf_[i] != kNil)
            i = (i + 1) & mask;
        nodeOf_[i] = n;
    }
    bool inSplit(uint32_t w) const { return w < deep_.size() && deep_[w].top != kNil; }
    bool holds(const Mark &m) const { return m.owner != kNil && inSplit(m.owner); }
    void markFor(uint32_t on, uint32_t owner) {
        if (on >= marks_.size())
            marks_.resize(words_.size());
        marks_[on][sideOf(words_[owner].kind)] = {owner};
    }
    // A record for a level, as it was left when it is a free one (see addLevel, take).
    uint32_t newLevel() {
        uint32_t l = freeLevel_;
        if (l != kNil) {
            freeLevel_ = levels_[l].next;
        } else {
            l = uint32_t(levels_.size());
            levels_.emplace_back();
        }
        return l;
    }
    void setOpen(uint32_t l, bool open) {
        Level &level = levels_[l];
        if ((level.openPrev != kClosed) == open || level.node == kNil)
            return;
        Node &node = nodes_[level.node];
        if (open) {
            pushLevel(l, node.open, &Level::openPrev, &Level::openNext);
        } else {
            unlinkLevel(l, node.open, &Level::openPrev, &Level::openNext);
            level.openPrev = kClosed;
        }
    }
    // Level l first in, or out of, a list of levels: its head and the links it uses.
    void pushLevel(uint32_t l, uint32_t &head, uint32_t Level::*prev, uint32_t Level::*next) {
        levels_[l].*prev = kNil;
        levels_[l].*next = head;
        if (head != kNil)
            levels_[head].*prev = l;
        head = l;
    }
    void unlinkLevel(uint32_t l, uint32_t &head, uint32_t Level::*prev, uint32_t Level::*next) {
        const Level &level = levels_[l];
        if (level.*next != kNil)
            levels_[level.*next].*prev = level.*prev;
        if (level.*prev != kNil)
            levels_[level.*prev].*next = level.*next;
        else
            head = level.*next;
    }
    void freeLevel(uint32_t l) {
        levels_[l].next = freeLevel_;
        freeLevel_ = l;
    }
    // The word's deepest level out of its node; gives it.
    uint32_t unlinkTop(uint32_t w) {
        const uint32_t l = deep_[w].top;
        Level &level = levels_[l];
        if (level.node != kNil) {
            setOpen(l, false);
            unlinkLevel(l, nodes_[level.node].all, &Level::prev, &Level::next);
        }
        deep_[w].top = level.below;
        return l;
    }
    void popLevel(uint32_t w) { freeLevel(unlinkTop(w)); }
    void dropSpares(uint32_t w) {
        for (uint32_t l = deep_[w].spare; l != kNil;) {
            const uint32_t next = levels_[l].next;
            freeLevel(l);
            l = next;
        }
        deep_[w].spare = kNil;
    }
    // The word leaves the split (its span from its last PAT changed): its levels from further
    // PATs become spares, the shallowest first, before those it had, so that it comes back
    // without walking the bytes they hold (see takeSpare).
    // (most words are in no split: told where it is called)
    [[gnu::always_inline]] void drop(uint32_t w) {
        if (inSplit(w))
            leaveSplit(w);
    }
    [[gnu::noinline]] void leaveSplit(uint32_t w) {
        while (levels_[deep_[w].top].node != kNil) {
            const uint32_t l = unlinkTop(w);
            levels_[l].next = deep_[w].spare;
            deep_[w].spare = l;
        }
        if (levels_[deep_[w].top].known != kNoPos) {  // its known bytes, for the level 1 it comes back with
            const uint32_t l = unlinkTop(w);
            levels_[l].next = deep_[w].spare;
            deep_[w].spare = l;
        } else {
            popLevel(w);
        }
        deep_[w].done = false;
    }
    // The word goes: its levels and spares with it.
    void release(uint32_t w) {
        if (w >= deep_.size())
            return;
        while (deep_[w].top != kNil)
            popLevel(w);
        dropSpares(w);
        deep_[w].done = false;
    }
    // Its stretch may hold more PATs now: it goes on from its deepest level, or, at depth 1,
    // from the head of its chain.
    void reopen(uint32_t w) {
        deep_[w].done = false;
        if (levels_[deep_[w].top].node == kNil) {
            unindex(w, 0);
            index(w, 0);
        } else {
            setOpen(deep_[w].top, true);
        }
    }
    // Word e goes: the words whose levels passed over it or ended at it drop those that held it.
    // (most words that go are held by no level: that is told where they go, the rest is a call)
    [[gnu::always_inline]] void lostFromStretch(uint32_t e) {
        release(e);
        if (e >= marks_.size())
            return;
        const std::array<Mark, 2> marks = marks_[e];
        for (const Mark &m : marks) {
            if (m.owner != kNil && !inSplit(m.owner) && m.owner < deep_.size() && deep_[m.owner].spare != kNil)
                cutSpares(m.owner, e);
            if (holds(m))
                dropHolding(m.owner, lastByte(e));
        }
    }
    // The levels of word w that held a word that goes, whose last byte is `last`.
    [[gnu::noinline]] void dropHolding(uint32_t w, size_t last) {
        // The levels that held it go. Of those, all but the one whose bytes held it keep their
        // bytes (a removal begins at a PAT, and a level's bytes hold one only at their start):
        // they are kept as spares, the shallowest first, and taken again without a walk when
        // what is left of the bytes before them is only what the removal took.
        Level popped;
        uint32_t previous = kNil;
        while (levels_[deep_[w].top].node != kNil && levels_[deep_[w].top].start <= last) {
            if (previous != kNil) {
                levels_[previous].next = deep_[w].spare;
                deep_[w].spare = previous;
            }
            previous = unlinkTop(w);
            popped = levels_[previous];
        }
        Level &top = levels_[deep_[w].top];
        if (top.start <= last) {
            // Its span from its last PAT changed, and that span's bytes held the removal: the
            // last level popped keeps its bytes too, and the word is taken in again.
            if (previous != kNil) {
                levels_[previous].next = deep_[w].spare;
                deep_[w].spare = previous;
            }
            reopen(w);
            return;
        }
        if (previous != kNil)
            freeLevel(previous);
        // What is left of the bytes before the level, behind the removal that takes [.., last]
        // (its bytes are hashed here, once, as they go), stays known.
        size_t from = kNoPos, length = 0;
        uint64_t hash = 0;
        if (popped.word != kNil) {
            from = popped.start;
            hash = popped.segmentHash;
            length = popped.segmentLength;
        } else if (top.known != kNoPos && last >= top.known) {
            from = top.known;
            hash = top.knownHash;
            length = top.knownLength;
        }
        if (from != kNoPos) {
            const auto [gone, goneLength] = hashSpan(from, last + 1);
            top.knownLength = length - goneLength;
            top.knownHash = reduce(__uint128_t(hash) + kHashModulus - mulMod(gone, powerOf(top.knownLength)));
            top.known = nextContent(last + 1, top.start);
            top.knownLast = prevContent(top.start, groups_[groupOf(w)].firstOff);
        }
        reopen(w);
    }
    // Word e goes while w is out of the split. When the removal takes w's last PAT (e stands after
    // it), and that PAT formed across an earlier removal from the last bytes of a spare's (or of
    // its known bytes), the spare keeps its bytes less those, hashed now, before they go.
    void cutSpares(uint32_t w, uint32_t e) {
        const size_t p = words_[w].start[0];
        if (p == kNoPos || words_[e].pos < p)
            return;
        const size_t begin = groups_[groupOf(w)].firstOff;
        for (uint32_t l = deep_[w].spare; l != kNil; l = levels_[l].next) {
            Level &s = levels_[l];
            if (stands(s) && s.start < p) {
                if (p <= s.segmentLast)
                    cutTail(s.segmentHash, s.segmentLength, s.segmentLast, p, begin);
                return;
            }
            if (knownStands(s) && s.known < p && p <= s.knownLast) {
                cutTail(s.knownHash, s.knownLength, s.knownLast, p, begin);
                return;
            }
        }
    }
    // Group g joins the line or group before it: the words whose stretch ended at its start go on.
    void reopenAtStart(uint32_t g) {
        if (g >= startMarks_.size())
            return;
        for (Mark &m : startMarks_[g]) {
            if (holds(m) && deep_[m.owner].done)
                reopen(m.owner);
            m = Mark();
        }
    }

    // A word of a chain taken into the split: its level 1, then its level 2.
    void take(uint32_t w) {
        if (w >= deep_.size())
            deep_.resize(words_.size());
        const uint32_t l = newLevel();
        Level &level = levels_[l];
        level = Level();
        level.start = words_[w].start[0];
        level.word = w;
        deep_[w].top = l;
        deep_[w].done = false;
        uint32_t inside = w;
        for (uint32_t z = words_[w].prev; z != kNil && words_[z].pos >= levels_[l].start; z = words_[z].prev) {
            markFor(z, w);
            inside = z;
        }
        levels_[l].firstInside = inside;
        extend(w);
    }
    // Whether a spare's bytes stand: a removal that takes one of them begins at their PAT, at one
    // before them (and takes their PAT), or at one that formed across their end (and takes their
    // last byte); they hold no other. A level 1 kept for its known bytes has none.
    bool stands(const Level &level) const { return level.node != kNil && content(level.start) && content(level.segmentLast); }
    // Whether the known bytes before a level's PAT stand, for the same reason (a PAT before them
    // takes their first byte).
    bool knownStands(const Level &level) const {
        return level.known != kNoPos && content(level.known) && (level.knownLast < level.known || content(level.knownLast));
    }
    // Bytes (their hash, length and last byte) less their last ones from `at` on, which a PAT
    // that formed across a removal after them took: one or two. Gives false when more.
    template <typename Count, typename At>
    bool cutTail(uint64_t &hash, Count &length, At &last, size_t at, size_t begin) const {
        int cut = 0;
        for (size_t x = at; x <= last; x = nextContent(x + 1, last + 1))
            if (++cut > 2)
                return false;
        const auto [h, n] = hashSpan(at, last + 1);
        hash = mulMod(reduce(__uint128_t(hash) + kHashModulus - h), inversePower(n));
        length = size_t(length) - n;
        last = prevContent(at, begin);
        return true;
    }
    // The base's inverse to the power n.
    static uint64_t inversePower(size_t n) {
        static const uint64_t inverse = [] {
            uint64_t r = 1, b = hashBase();
            for (uint64_t e = kHashModulus - 2; e; e >>= 1, b = mulMod(b, b))
                if (e & 1)
                    r = mulMod(r, b);
            return r;
        }();
        uint64_t r = 1;
        while (n-- > 0)
            r = mulMod(r, inverse);
        return r;
    }
    // The word's next level from its first spare, without a walk; gives whether it took one.
    // Spares whose bytes went, or that stand at or after the deepest level's PAT, go; one whose
    // known bytes stand right before that PAT (all of them, or less the one or two that PAT took)
    // gives them to it. The first left is taken when its bytes end right before what the deepest
    // level holds (only removed bytes between), or when they hold the first one or two of them:
    // the deepest level's PAT formed there across a removal, and the spare takes its bytes less
    // those.
    bool takeSpare(uint32_t w) {
        const uint32_t top = deep_[w].top;
        const size_t begin = groups_[groupOf(w)].firstOff;
        uint32_t spare = deep_[w].spare;
        for (uint32_t next; spare != kNil && !(stands(levels_[spare]) && levels_[spare].start < levels_[top].start); spare = next) {
            Level s = levels_[spare];
            next = s.next;
            Level &t = levels_[top];
            if (t.known == kNoPos && knownStands(s) &&
                (s.start == t.start || (s.known < t.start && t.start <= s.knownLast &&
                                        cutTail(s.knownHash, s.knownLength, s.knownLast, t.start, begin)))) {
                takeKnown(t, s);
            }
            freeLevel(spare);
        }
        deep_[w].spare = spare;
        if (spare == kNil)
            return false;
        const Level &from = levels_[top];
        const size_t walkFrom = from.known != kNoPos ? size_t(from.known) : size_t(from.start);
        const Level s = levels_[spare];
        uint64_t hash = s.segmentHash;
        size_t length = s.segmentLength, last = s.segmentLast;
        if (prevContent(walkFrom, begin) != s.segmentLast &&
            !(s.start < walkFrom && walkFrom <= s.segmentLast && cutTail(hash, length, last, walkFrom, begin))) {
            dropSpares(w);
            return false;
        }
        deep_[w].spare = s.next;
        addLevel(w, spare, s.start, hash, length, last, s.firstInside);
        if (knownStands(s))
            takeKnown(levels_[spare], s);
        return true;
    }
    // The known bytes before a level's PAT, from another level of the word.
    static void takeKnown(Level &to, const Level &from) {
        to.known = from.known;
        to.knownHash = from.knownHash;
        to.knownLength = from.knownLength;
        to.knownLast = from.knownLast;
    }
    // The word's next level: back from its deepest level's PAT (from what is known before it) to
    // the PAT before it in its stretch (back to its group's first PAT, and to an INSERTED, or any
    // word for a REMOVED). When there is none, the bytes walked become known.
    void extend(uint32_t w) {
        if (deep_[w].spare != kNil && takeSpare(w))
            return;
        const uint32_t top = deep_[w].top;
        const Level &from = levels_[top];
        const uint8_t kind = words_[w].kind;
        const uint32_t g = groupOf(w);
        const Group &group = groups_[g];
        const bool known = from.known != kNoPos;
        const size_t walkFrom = known ? size_t(from.known) : size_t(from.start);
        size_t pat = kNoPos, stop = kNoPos, end = kNoPos;  // the PAT found, or the word that ends the stretch (first, last byte)
        bool walked = false;
        bool whole = true;  // no removed byte met: the bytes walked are one run, hashed at once
        if (group.firstPat != kNoPos && from.start > group.firstPat) {
            walked = true;
            uint64_t window = 0;  // the last eight bytes met, the one at y in its top byte
            size_t count = known ? size_t(from.knownLength) : 0;
            if (known) {
                // The known bytes' first eight, as a walk back over them would have left them.
                unsigned char first[8];
                int k = 0;
                for (size_t x = walkFrom; k < 8 && x < from.start; x = nextContent(x + 1, from.start))
                    first[k++] = static_cast<unsigned char>(b_[x]);
                while (k-- > 0)
                    window = (window >> 8) | (uint64_t(first[k]) << 56);
            }
            for (size_t x = walkFrom;;) {
                const size_t y = x > group.firstOff && content(x - 1) ? x - 1 : prevContent(x, group.firstOff);
                if (y == kNoPos)
                    break;
                whole = whole && y + 1 == x;
                const auto c = static_cast<unsigned char>(b_[y]);
                window = (window >> 8) | (uint64_t(c) << 56);
                ++count;
                if ((c == 'I' && count >= 8 && window == kInsertedBits) ||
                    (c == 'R' && kind == kRem && count >= 7 && (window >> 8) == kRemovedBits)) {
                    stop = y;
                    end = y;
                    for (int i = c == 'I' ? 7 : 6; i > 0; --i)
                        end = nextContent(end + 1, from.start);
                    break;
                }
                if (c == 'P' && count >= 3 && (window >> 40) == kPatBits) {
                    pat = y;
                    break;
                }
                // A run of plain bytes before y is passed over at once; the window then holds its
                // first eight bytes, read at once when it has them.
                const size_t z = plainFrom(y, group.firstOff);
                if (y - z >= 8) {
                    window = __builtin_bswap64(load8(b_ + z));
                } else {
                    for (size_t i = y; i-- > z;)
                        window = (window >> 8) | (uint64_t(static_cast<unsigned char>(b_[i])) << 56);
                }
                count += y - z;
                x = z;
            }
        }
        // The words walked over note the word, so that it hears when one goes.
        const size_t limit = pat != kNoPos ? pat : stop != kNoPos ? stop : walked ? size_t(group.firstOff) : kNoPos;
        // A spare's first word may have gone since: the first one still there after it has its
        // neighbours of now.
        uint32_t inside = aliveForward(from.firstInside);
        if (limit != kNoPos)
            for (uint32_t z = words_[inside].prev; z != kNil && words_[z].pos >= limit; z = words_[z].prev) {
                markFor(z, w);
                if (pat != kNoPos)
                    inside = z;
            }
        setOpen(top, false);
        // The bytes from `at` to the PAT of the level, hashed.
        auto bytesBefore = [&](size_t at) {
            const auto [h, n] = hashSpan(at, walkFrom);
            return std::pair<uint64_t, size_t>{known ? reduce(__uint128_t(h) * powerOf(from.knownLength) + from.knownHash) : h,
                                               n + (known ? size_t(from.knownLength) : 0)};
        };
        if (pat == kNoPos) {
            deep_[w].done = true;
            const size_t after = stop != kNoPos ? end + 1 : size_t(group.firstOff);
            if (walked && after <= walkFrom) {
                const auto [h, n] = bytesBefore(after);
                Level &level = levels_[top];
                level.known = nextContent(after, from.start);
                level.knownLast = prevContent(from.start, group.firstOff);
                level.knownHash = h;
                level.knownLength = n;
            } else if (walked) {
                levels_[top].known = kNoPos;  // the word that ends the stretch formed across the known bytes' start
            }
            if (stop == kNoPos) {
                if (startMarks_.size() <= g)
                    startMarks_.resize(groups_.size());
                startMarks_[g][sideOf(kind)] = {w};
            }
            return;
        }
        if (whole)
            addLevel(w, newLevel(), pat, hashRun(0, reinterpret_cast<const unsigned char *>(b_ + pat), walkFrom - pat, powers_),
                     walkFrom - pat, walkFrom - 1, inside);
        else
            addLevel(w, kNil, pat, 0, 0, prevContent(walkFrom, group.firstOff), inside);
    }
    // The word's next level from its PAT at `start`: the bytes from there to the known bytes of
    // its deepest level (the hash and length given, their last byte `last`), then those. `l` is the
    // record to use (kNil: a new one).
    void addLevel(uint32_t w, uint32_t l, size_t start, uint64_t hash, size_t length, size_t last, uint32_t inside) {
        const uint32_t top = deep_[w].top;
        // (level records do not move: `from` stays good while records are made)
        Level &from = levels_[top];
        if (l == kNil) {
            const auto [h, n] = hashSpan(start, from.known != kNoPos ? size_t(from.known) : size_t(from.start));
            hash = h;
            length = n;
            l = newLevel();
        }
        if (from.known != kNoPos) {
            hash = reduce(__uint128_t(hash) * powerOf(from.knownLength) + from.knownHash);
            length += from.knownLength;
            last = prevContent(from.start, groups_[groupOf(w)].firstOff);
            from.known = kNoPos;
        }
        if (from.openPrev != kClosed)
            setOpen(top, false);
        const auto [fromHash, fromLength] = spanOf(from);
        const uint32_t node = nodeFor(reduce(__uint128_t(hash) * powerOf(fromLength) + fromHash), fromLength + length,
                                      depthOf(from) + 1, words_[w].kind);
        // Every field set once: the record may be a spare's or a free one, as it was left.
        Level &level = levels_[l];
        level.segmentHash = hash;
        level.knownHash = 0;
        level.start = start;
        level.word = w;
        level.below = top;
        level.firstInside = inside;
        level.node = node;
        level.segmentLength = Length(length);
        level.segmentLast = last;
        level.known = kNoPos;
        level.knownLength = 0;
        level.knownLast = 0;
        pushLevel(l, nodes_[node].all, &Level::prev, &Level::next);
        pushLevel(l, nodes_[node].open, &Level::openPrev, &Level::openNext);
        deep_[w].top = l;
    }
    // The words of the index's chain of a span from a last PAT that are not in the split yet (they
    // stand at its head) taken in; gives false when no word has that span.
    bool takeChain(uint8_t kind, uint64_t hash, size_t length) {
        const size_t s = slotOf(keyOf(kind, 0, hash, length), false);
        if (s == kNoPos)
            return false;
        for (uint32_t c = headAt(s); c != kNil && !inSplit(c);) {
            const uint32_t next = words_[c].chainNext[0];
            take(c);
            c = next;
        }
        return true;
    }
    // The levels of the text that ends at word e and begins at its group's first PAT `first`, the
    // shallowest first, from e's own: e is an occurrence of its text, so the lookup makes e's levels
    // up to there anyway, and made now they give the text's hashes without reading its bytes again.
    // Gives false when e's levels do not reach there (the caller hashes the text then).
    bool textLevels(uint32_t e, size_t first, std::vector<std::pair<uint64_t, size_t>> &levels) {
        const Word &word = words_[e];
        if (!takeChain(word.kind, word.hash[0], word.length) || !inSplit(e))
            return false;
        while (levels_[deep_[e].top].start > first && !deep_[e].done)
            extend(e);
        if (levels_[deep_[e].top].start != first)
            return false;
        levels.clear();
        for (uint32_t l = deep_[e].top; l != kNil; l = levels_[l].below)
            levels.push_back(spanOf(levels_[l]));
        std::reverse(levels.begin(), levels.end());
        return true;
    }
    // The occurrences of a text that reaches further back than its end word's spans (see above).
    [[gnu::noinline]] void deepOccurrences(const Text &t, HugeVector<Occurrence> &found, uint32_t only) {
        if (!takeChain(t.kind, t.levels[0].first, t.levels[0].second))
            return;
        const auto m = uint32_t(t.levels.size());
        for (uint32_t depth = 2; depth <= m; ++depth) {
            const uint32_t node = findNode(t.levels[depth - 1].first, t.levels[depth - 1].second, depth, t.kind);
            if (node == kNil)
                return;
            if (depth < m) {
                while (nodes_[node].open != kNil)
                    extend(levels_[nodes_[node].open].word);
                continue;
            }
            for (uint32_t l = nodes_[node].all; l != kNil; l = levels_[l].next) {
                const uint32_t w = levels_[l].word;
                const uint32_t g = groupOf(w);
                if (only != kNil && g != only)
                    continue;
                found.push_back({g, w, levels_[l].start});
                prefetchSlots(words_[w]);
            }
        }
    }

    // --- Building the groups ---

    // A word right after one of its kind in its line, whose bytes from there repeat that word's
    // shorter span (the same message again, side by side), has that span: a walk back from it
    // meets that span's PAT, then stops at the word before, which ends the stretch. Before any
    // removal, a line's bytes are all the text's, so the spans are compared as plain bytes.
    // `word` is the record being made for word w, whose bytes end at `end`; `before` the record
    // made before it in its line (null: none).
    bool sameAsBefore(Word &word, uint32_t w, const Word *before, size_t end) const {
        if (before == nullptr || before->kind != word.kind || before->start[0] == kNoPos)
            return false;
        const size_t length = before->length, beforeStart = before->start[0], beforeEnd = lastByte(w - 1) + 1;
        if (beforeEnd - beforeStart != length || end != beforeEnd + length || std::memcmp(b_ + beforeEnd, b_ + beforeStart, length) != 0)
            return false;
        word.start[0] = beforeEnd;
        word.start[1] = kNoPos;
        word.hash[0] = before->hash[0];
        word.length = before->length;
        return true;
    }

    // The first byte where a PAT can ever begin, before `limit` (else `limit`). A byte before it
    // is never removed: a removal begins at a PAT, a join takes a line end only. So a P there is
    // followed for good by a byte that is neither A nor P (nor a line end or other control byte,
    // which a join may take), or by A and then such a byte that is not T.
    size_t firstPatAtAll(size_t limit) const {
        auto may = [&](size_t y, char c) {
            if (y >= n_)
                return true;
            const auto u = static_cast<unsigned char>(b_[y]);
            return u == static_cast<unsigned char>(c) || u == 'P' || u < 32 || u >= 128;
        };
        for (size_t x = 0; x < limit; ++x) {
            const void *const p = std::memchr(b_ + x, 'P', limit - x);
            if (p == nullptr)
                break;
            x = size_t(static_cast<const char *>(p) - b_);
            if (may(x + 1, 'A') && (b_[x + 1] != 'A' || may(x + 2, 'T')))
                return x;
        }
        return limit;
    }

    // The memory of the words found before words[upTo] from `from` (a huge page's start) on: the
    // build reads them once, in order, and they would otherwise be held until all the records are
    // made. Their whole 2 MiB pages become the records' room ahead of the records made (see
    // HugeVector::adoptPages), rather than go back to the system while the records take as many
    // fresh; what the records cannot take is given back. The pages are the huge ones the list's room
    // is made of (see PatchWords): a part of one given back would split it into small pages. Gives
    // where the next call starts.
    static constexpr size_t kGiveBackWords = size_t(1) << 17;  // (a megabyte)
    [[gnu::noinline]] size_t giveBack(const PatchWord *words, size_t upTo, size_t from) {
        constexpr uintptr_t page = kHugePage;
        const auto base = reinterpret_cast<uintptr_t>(words);
        const uintptr_t begin = std::max<uintptr_t>((base + page - 1) & ~(page - 1), from);
        const uintptr_t end = (base + upTo * sizeof(PatchWord)) & ~(page - 1);
        if (end <= begin)
            return begin;
        const size_t taken = words_.adoptPages(reinterpret_cast<char *>(begin), end - begin);
        if (end > begin + taken)
            ::madvise(reinterpret_cast<void *>(begin + taken), end - begin - taken, MADV_DONTNEED);
        return end;
    }

    // The last PAT that begins in [lowest, x] (its T at x + 2 at most, a byte of the text), kNoPos
    // when none: sixteen places at a time where SSE2 is there.
    size_t lastPatIn(size_t lowest, size_t x) const {
#ifdef __SSE2__
        const __m128i p = _mm_set1_epi8('P'), a = _mm_set1_epi8('A'), t = _mm_set1_epi8('T');
        for (; x + 1 > lowest && x >= 15;) {
            const size_t first = x - 15;
            auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b_ + at)); };
            auto m = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(first), p), _mm_cmpeq_epi8(load(first + 1), a)), _mm_cmpeq_epi8(load(first + 2), t))));
            if (lowest > first)
                m &= ~0u << (lowest - first);
            if (m)
                return first + size_t(31 - __builtin_clz(m));
            if (first <= lowest)
                return kNoPos;
            x = first - 1;
        }
#endif
        for (; x + 1 > lowest; --x)
            if (b_[x] == 'P' && b_[x + 1] == 'A' && b_[x + 2] == 'T')
                return x;
        return kNoPos;
    }

    // The ends of the lines (their CRs, or the text's end), found in order: a block of 64 places
    // is compared at once and its CRs kept as bits, so that a line of a few dozen bytes takes a
    // shift and a count, not a search of its own.
    struct LineEnds {
        size_t base = ~size_t(63);  // the block [base, base + 64) whose CRs `crs` holds (bit k: base + k); none at first
        uint64_t crs = 0;
        // The first CR of the n bytes from b at or after x, else n; x never below the x asked
        // before. A line that runs on past the block after its start is searched by the library's
        // memchr from there.
        [[gnu::always_inline]] size_t from(const char *b, size_t n, size_t x) {
            if (x - base < 64) {
                if (const uint64_t m = crs >> (x - base))
                    return x + size_t(__builtin_ctzll(m));
                x = base + 64;
            }
            if (x + 64 <= n) {
                base = x;
#ifdef __SSE2__
                const __m128i cr = _mm_set1_epi8('\r');
                auto block = [&](size_t k) __attribute__((always_inline)) {
                    return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x + k)), cr))));
                };
                crs = block(0) | block(16) << 16 | block(32) << 32 | block(48) << 48;
#else
                crs = 0;
                for (int k = 0; k < 64; ++k)
                    crs |= uint64_t(b[x + k] == '\r') << k;
#endif
                if (crs)
                    return x + size_t(__builtin_ctzll(crs));
                x += 64;
            }
            const void *const at = x < n ? std::memchr(b + x, '\r', n - x) : nullptr;
            return at ? size_t(static_cast<const char *>(at) - b) : n;
        }
    };

    // The PAT before the one at `at`, of kind 5, that ends a run of PATs in the line from `line`
    // whose first is at pat1 - 1, kept plus one: the last of those the list leaves out, when one
    // begins within kContext bytes before `at` (as a walk back from it sees them), else pat1.
    [[gnu::noinline]] size_t lastUnlisted(size_t line, size_t at, size_t pat1) const {
        const size_t reach = at - line >= kContext ? at + 1 - kContext : 0;
        const size_t x = lastPatIn(std::max(pat1, reach == 0 ? line : reach - 1), at - 3);
        return x != kNoPos ? x + 1 : pat1;
    }
    void build(PatchWords &found) {
        // The words before any PAT can begin never lose a byte nor take a span, and no call reads
        // their records (a walk back from a later word meets them in the bytes): they get none, as
        // a capture may open with a line of them as long as the rest. A line of them alone is then
        // one no call has touched yet.
        size_t lastAt = 0;
        for (size_t i = found.size(); i-- > 0;)
            if (found[i].kind == kIns || found[i].kind == kRem) {
                lastAt = found[i].at;
                break;
            }
        const size_t pinned = firstPatAtAll(lastAt);
        // A record a word found at most, and a quarter more for those that form where pieces meet;
        // a group a word at most, though there may be far fewer: the groups' room is taken once
        // they are many, and its rest given back below. Room reserved but never written is never
        // backed by memory, and neither array is copied as it grows.
        words_.reserve(found.size() + found.size() / 4 + 16);
        groups_.reserveUpTo(found.size());
        ins_.start(found.size());
        rem_.start(found.size());
        // A line's bytes are all the text's (a walk passes over none), so the starts the line's
        // words tell are where refresh's walk back would end, and each span is one run of bytes:
        // a record's spans are made as it is, while its bytes are in the cache. A copy taken into
        // the record later repeats its bytes, so its spans' hashes stand.
        size_t spans = 0;
        // (the list read through a pointer and its size held: the records written in the loop
        // could otherwise be its own bytes, to the compiler)
        const PatchWord *const words = found.data();
        const size_t wordCount = found.size();
        // The words read are given back as the records take their own memory (see giveBack):
        // `released` is the address up to which they are.
        // `limit`: the entries up to which the loop reads before it gives back those read, or all.
        size_t released = 0, limit = std::min(wordCount, kGiveBackWords);
        size_t f = 0;
        uint32_t index = 0;
        // The lines are told by their CRs, 64 places at a time: neither layout has one inside a
        // line, and neither has a page header line left to pass over (a table has none, and the
        // byte pass's text has had them dropped before the walk). CheckRemovalLinks holds the
        // lines so counted to the layout's.
        LineEnds ends;
        for (auto line = layout_.first(); line != Layout::kNone; ++index) {
            // (words[f], if any, is the first at or after the line: none stands in a line end)
            const size_t end = ends.from(b_, n_, line);
            size_t firstPat = kNoPos;
            uint32_t g = kNil, firstWord = kNil, insWord = kNil, remWord = kNil;  // the line's group, if any, and its words
            size_t lastWordEntry = kNoPos, runLength = 0;
            // What a walk back from a word would meet, known from the words found: the first
            // bytes of the line's last INSERTED and last word, and its last two PATs (the one
            // before the last looked for as the last is read when that ends a run of three PATs or
            // more, whose middle ones are not listed, and only as far as a walk back would go).
            // Each is kept plus one, 0 for none: one place is after another, or after none, when
            // its number is the larger, with no test for none.
            size_t lastIns = 0, lastWord = 0, pat0 = 0, pat1 = 0;
            for (;; ++f) {
                if (f == limit) {
                    if (f == wordCount)
                        break;
                    released = giveBack(words, f - 1, released);
                    limit = std::min(wordCount, f + kGiveBackWords);
                }
                if (words[f].at >= end)
                    break;
                // (read once: the records written below could be its bytes, to the compiler)
                const PatchWord entry = words[f];
                const unsigned kind = entry.kind;
                if (kind - 1 >= 3) {  // (a PAT: kind 0, 4 or 5)
                    if (firstPat == kNoPos)
                        firstPat = entry.at;
                    pat1 = pat0;
                    pat0 = entry.at + 1;
                    if (kind == 5)  // (the last PAT of the run before it, where a walk back can meet it)
                        pat1 = lastUnlisted(line, entry.at, pat1);
                    continue;
                }
                if (kind != kIns && kind != kRem)
                    continue;
                if (entry.at < pinned) {
                    lastWord = entry.at + 1;
                    if (kind == kIns)
                        lastIns = lastWord;
                    runLength = 0;
                    continue;
                }
                if (g == kNil)
                    g = uint32_t(groups_.size());  // its record is made at the line's end
                // An INSERTED message of one PAT and no other word right after the same bytes, when
                // the record before already is such a copy: that record takes it in (see runs_).
                if (kind == kIns && lastWordEntry != kNoPos && lastWordEntry + 2 == f && words[f - 1].kind == 0) {
                    Word &before = words_.back();
                    const size_t pat = words[f - 1].at, length = entry.at + 8 - pat;
                    // (a record made here has its word's bytes alone: an INSERTED's ends 8 on)
                    const bool same = before.kind == kIns && pat == size_t(before.pos) + 8 && pat - line >= length &&
                                      std::memcmp(b_ + pat - length, b_ + pat, length) == 0;
                    if (same && runLength == length) {
                        if (!before.run) {
                            before.run = true;
                            runs_[uint32_t(words_.size() - 1)] = Place(pat - length);
                        }
                        before.pos = entry.at;  // its last byte follows: the same distance from it
                        before.start[0] = pat;
                        lastWordEntry = f;
                        lastIns = lastWord = entry.at + 1;
                        continue;
                    }
                    runLength = same ? length : 0;
                } else {
                    runLength = 0;
                }
                lastWordEntry = f;
                // The record is made here, in its room: its neighbours in the list of words are the
                // records made before and after it (the last one's next is mended after the loop).
                // (its fields set in one go: the first record's prev is kNil)
                const auto w = uint32_t(words_.size());
                const size_t pos = entry.at, wordEnd = pos + (kind == kIns ? 8 : 7);
                Word &word = words_.emplaceReserved(pos, wordEnd - 1, uint8_t(kind), g, w);
                // Its spans' starts as refresh's walk back finds them: the last PAT after the
                // word that ends its stretch, then the PAT before that, or the byte 64 before it,
                // whichever the walk meets first, unless it meets the word that ends the stretch.
                // (stop, reach, before and from are kept plus one too)
                const size_t stop = kind == kIns ? lastIns : lastWord;
                size_t start0 = kNoPos, start1 = kNoPos;
                if (pat0 > stop) {
                    start0 = pat0 - 1;
                    const size_t reach = start0 - line >= kContext ? pat0 - kContext : 0;
                    const size_t before = pat1;
                    const size_t from = before > stop && before > reach ? before : reach;
                    if (from > stop)
                        start1 = from - 1;
                }
                lastWord = pos + 1;
                if (kind == kIns)
                    lastIns = pos + 1;
                // (the record made before it in its line, if any: the last one made)
                const Word *const before = firstWord != kNil ? &words_[w - 1] : nullptr;
                if (sameAsBefore(word, w, before, wordEnd)) {
                    // (the key of the span it shares with the record before)
                    word.chainPrev[0] = before->chainPrev[0];
                    word.chainNext[0] = before->chainNext[0];
                    word.indexedSpans = 1;
                    ++spans;
                } else {
                    spans += noteSpans(word, pos, uint8_t(kind), start0, start1, wordEnd, before);
                }
                if (firstWord == kNil)
                    firstWord = w;
                (kind == kIns ? insWord : remWord) = w;
            }
            if (g != kNil) {
                // (made in its room, as a word's record is; the group after it is the next one made)
                Group &group = groups_.emplace_back();
                group.firstLine = group.lastLine = group.pos = index;
                group.firstOff = line;
                group.endOff = end;
                group.firstPat = firstPat;
                group.firstWord = firstWord;
                group.lastIns = insWord;
                group.lastRem = remWord;
                group.link = g + 1;
            }
            // (the line after the CR and the LF that may follow it)
            size_t next = end + 1;
            if (next < n_) {
                if (b_[next] == '\n')
                    ++next;
                else
                    inPlace_ = false;  // a CR alone: the new line end would take a byte more
            }
            line = next < n_ ? next : Layout::kNone;
        }
        lineCount_ = index;
        if (!words_.empty()) {
            words_.back().next = kNil;
            head_ = 0;
            tail_ = uint32_t(words_.size() - 1);
        }
        if (!groups_.empty()) {
            groups_.back().link = kNil;
            firstGroup_ = 0;
            lastGroup_ = uint32_t(groups_.size() - 1);
        }
        PatchWords().swap(found);  // its memory goes before the index takes its own
        words_.giveBackAdopted();  // (its pages the records did not reach)
        groups_.shrink_to_fit();  // no group is added from here on
        // The index made at its final size in one go, from the records in order: each slot is
        // fetched some words ahead of its insert, so that the inserts do not wait on memory one by
        // one.
        size_t tableSize = 64;
        while (!roomFor(spans + 1, tableSize))
            tableSize *= 2;
        grow(tableSize);
        constexpr uint32_t kAhead = 16;
        const size_t mask = table_.size() - 1;
        const auto count = uint32_t(words_.size());
        auto fetch = [&](const Word &word) __attribute__((always_inline)) {
            for (int span = 0; span < 2; ++span)
                if (word.indexed(span))
                    __builtin_prefetch(&table_[stashedKey(word, span) & mask], 1);
        };
        for (uint32_t w = 0; w < kAhead && w < count; ++w)
            fetch(words_[w]);
        for (uint32_t w = 0; w < count; ++w) {
            if (w + kAhead < count)
                fetch(words_[w + kAhead]);
            const unsigned held = words_[w].indexedSpans;
            if (held & 1)
                indexAtBuild(w, 0);
            if (held & 2)
                indexAtBuild(w, 1);
        }
        // The groups' kinds noted, 64 groups to a word of bits of each set, in a loop of their own:
        // in the loop above, short of registers, each note would load and store the sets' fields.
        const size_t groupCount = groups_.size();
        for (size_t from = 0; from < groupCount; from += 64) {
            const size_t upTo = std::min(groupCount, from + 64);
            uint64_t ins = 0, rem = 0;
            for (size_t g = from; g < upTo; ++g) {
                const uint8_t kind = kindOf(groups_[g]);
                ins |= uint64_t(kind == kIns) << (g - from);
                rem |= uint64_t(kind == kRem) << (g - from);
            }
            ins_.appendBits(ins, upTo - from);
            rem_.appendBits(rem, upTo - from);
        }
        ins_.seal();
        rem_.seal();
    }

    // --- The calls ---

    // A group's kind noted in the sets of groups of each kind (groups are numbered in text order).
    [[gnu::always_inline]] void note(uint32_t g) {
        const uint8_t kind = stillStands(g) ? kindOf(groups_[g]) : 0;
        ins_.put(g, kind == kIns);
        rem_.put(g, kind == kRem);
    }

    // The text group g gives of its kind, taken into t.
    [[gnu::always_inline]] void textOf(uint32_t g, uint8_t kind, Text &t) {
        Group &group = groups_[g];
        // Most often no word stands before the first PAT. Else only words at or after it went
        // since patWord was kept: one that went leaves the word before it as the start.
        uint32_t e = group.firstWord;
        if (words_[e].pos < group.firstPat && group.patWord != kNil) {
            uint32_t kept = group.patWord;
            if (!words_[kept].alive)
                kept = aliveBack(kept);
            if (kept != kNil && words_[kept].pos >= group.firstOff)
                e = kept;
        }
        while (words_[e].pos < group.firstPat)
            e = words_[e].next;
        group.patWord = e;
        while (kind == kIns && words_[e].kind != kIns)
            e = words_[e].next;
        const Word &word = words_[e];
        // (each other field of t is set below)
        t.clearBefore();
        t.kind = kind;
        t.word = e;
        t.lastHash = word.hash[0];
        t.lastLength = word.length;
        // A text of more PATs is looked up by the longer spans (the word's among them).
        if (word.start[0] != group.firstPat)
            freshenAll(kind, word.hash[0], word.length);
        t.staleMade = staleMade_;
        const int which = word.start[0] == group.firstPat || word.start[1] == kNoPos ? 0 : 1;
        t.which = which;
        t.hash = word.hash[which];
        t.length = word.spanLength(which);
        if (which == 0 || group.firstPat >= word.start[1])
            return;
        reachBack(group, e, t);
    }
    // The text t, whose end word is e, reaches further back than the span, to its group's first PAT.
    [[gnu::noinline]] void reachBack(const Group &group, uint32_t e, Text &t) {
        const Word &word = words_[e];
        int count = 0;
        for (uint32_t c = chainOf(t); c != kNil && count <= kFewWords; c = words_[c].chainNext[t.which])
            ++count;
        if (count <= kFewWords) {
            t.prefixFrom = group.firstPat;
            t.prefixTo = word.start[t.which];
            eachRun(t.prefixFrom, t.prefixTo, [&](size_t x, size_t y) { t.prefixLength += y - x; });
            return;
        }
        // The spans from each of its PATs, the shortest first.
        if (textLevels(e, group.firstPat, t.levels))
            return;
        std::vector<size_t> &pats = pats_;
        pats.clear();
        for (size_t p = group.firstPat; p < word.start[0]; p = findPat(nextContent(p + 1, word.start[0]), word.start[0]))
            pats.push_back(p);
        t.levels.push_back({word.hash[0], word.length});
        for (size_t i = pats.size(), to = word.start[0]; i-- > 0; to = pats[i]) {
            const auto [h, n] = hashSpan(pats[i], to);
            const auto &[inner, innerLength] = t.levels.back();
            t.levels.push_back({reduce(__uint128_t(h) * powerOf(innerLength) + inner), n + innerLength});
        }
    }
    // The first byte of the run of the text's bytes that ends at y, back to `floor` at most (found
    // eight bytes at a time).
    size_t runFrom(size_t y, size_t floor) const {
        size_t a = y;
        while (a >= floor + 8 && allText(load8(b_ + a - 8)))
            a -= 8;
        while (a > floor && content(a - 1))
            --a;
        return a;
    }
    // Whether the text's bytes before its span are those right before `start` (the span start of
    // candidate w) in a group whose first byte is `begin`; `start` then moves to the first of them.
    // Both are walked back a run of the text's bytes at a time, and compared at once where runs
    // of the two overlap.
    bool sameBefore(const Text &t, uint32_t w, size_t &start, size_t begin) const {
        const bool copied = t.prefix.size() == t.prefixLength;
        if (!copied && w == t.word) {  // the bytes compared would be the same ones
            start = t.prefixFrom;
            return true;
        }
        size_t left = t.prefixLength;  // bytes still to compare
        size_t s = copied ? left : t.prefixTo, sRun = 0;  // the text's: before s, sRun of them one run
        size_t c = start, cRun = 0;                                  // the candidate's
        const char *const text = copied ? t.prefix.data() : b_;
        while (left > 0) {
            if (sRun == 0) {
                if (copied) {
                    sRun = s;
                } else {
                    const size_t y = prevContent(s, t.prefixFrom);
                    const size_t a = runFrom(y, t.prefixFrom);
                    sRun = y + 1 - a;
                    s = y + 1;
                }
            }
            if (cRun == 0) {
                const size_t y = prevContent(c, begin);
                if (y == kNoPos)
                    return false;
                const size_t a = runFrom(y, std::max(begin, y + 1 - std::min(left, y + 1)));
                cRun = y + 1 - a;
                c = y + 1;
            }
            const size_t n = std::min(sRun, cRun);
            if (std::memcmp(text + s - n, b_ + c - n, n) != 0)
                return false;
            s -= n;
            c -= n;
            sRun -= n;
            cRun -= n;
            left -= n;
        }
        start = c;
        return true;
    }
    // The text's bytes before its span copied, ahead of a removal that may take some of them in
    // its own group, for a lookup after it.
    void keepPrefix(Text &t) const {
        if (t.prefixLength == 0 || t.prefix.size() == t.prefixLength)
            return;
        t.prefix.reserve(t.prefixLength);
        eachRun(t.prefixFrom, t.prefixTo, [&](size_t x, size_t y) { t.prefix.append(b_ + x, y - x); });
    }
    // The first word of the chain that holds the text's occurrences (kNil: none). Its end word
    // heads that chain most often (a chain holds its words latest first, and the text is the last
    // of its kind): the word then knows the chain's slot, and the index, read all over and so
    // mostly out of the cache, is not read.
    [[gnu::always_inline]] uint32_t chainOf(const Text &t) {
        if (t.word != kNil) {
            const Word &word = words_[t.word];
            if (word.indexed(t.which) && listOf(word, t.which) == t.which && (word.chainPrev[t.which] & kChainHead) &&
                word.kind == t.kind && word.hash[t.which] == t.hash && word.spanLength(t.which) == t.length)
                return t.word;
        }
        return chainInIndex(t);
    }
    // (the look in the index, out of line)
    [[gnu::noinline]] uint32_t chainInIndex(const Text &t) {
        const size_t s = slotOf(keyOf(t.kind, t.which, t.hash, t.length), false);
        return s != kNoPos ? headAt(s) : kNil;
    }
    // Every occurrence of the text, in text order; only those of group `only` when given.
    // (the two look-ups of each call are made in the call's loop when the text's chain is all
    // there is to walk: most find one occurrence or two, and the steps of a call of their own
    // would be a good part of theirs)
    [[gnu::always_inline]] void occurrences(const Text &t, HugeVector<Occurrence> &found, uint32_t only = kNil) {
        found.clear();
        if (t.kind == 0)
            return;
        if (!t.levels.empty() || (t.which == 1 && t.staleMade != staleMade_)) {
            lookUp(t, found, only);
            return;
        }
        inChain(t, found, only);
        inOrder(found);
    }
    // (the look in the first line's group, made in few calls, out of line)
    [[gnu::noinline]] void occurrencesIn(uint32_t only, const Text &t, HugeVector<Occurrence> &found) {
        found.clear();
        if (t.kind != 0)
            lookUp(t, found, only);
    }
    [[gnu::noinline]] void lookUp(const Text &t, HugeVector<Occurrence> &found, uint32_t only) {
        if (!t.levels.empty()) {
            deepOccurrences(t, found, only);
        } else {
            // Words may have gone stale since the text was taken.
            if (t.which == 1 && t.staleMade != staleMade_)
                freshenAll(t.kind, t.lastHash, t.lastLength);
            inChain(t, found, only);
        }
        inOrder(found);
    }
    // The occurrences in the chain of the text's span.
    [[gnu::always_inline]] void inChain(const Text &t, HugeVector<Occurrence> &found, uint32_t only) {
        for (uint32_t c = chainOf(t); c != kNil; c = words_[c].chainNext[t.which]) {
            const Word &word = words_[c];
            if (word.kind != t.kind || word.hash[t.which] != t.hash || word.spanLength(t.which) != t.length)
                continue;
            const uint32_t g = groupOf(c);
            if (only != kNil && g != only)
                continue;
            size_t start = word.start[t.which];
            if (t.prefixLength == 0 || sameBefore(t, c, start, groups_[g].firstOff)) {
                if (word.run)  // the copies side by side before it go with it
                    start = runs_.find(c)->second;
                found.push_back({g, c, start});
                prefetchLinks(word);  // it leaves its lists when it goes
            }
        }
    }
    // A chain holds its words latest first, so the occurrences mostly come in reverse order,
    // else in text order when the words took their spans again from the last one back. (two
    // are put in order here; more, in a call)
    [[gnu::always_inline]] static void inOrder(HugeVector<Occurrence> &found) {
        if (found.size() == 2) {
            if (!(found[0].start < found[1].start))
                std::swap(found[0], found[1]);
        } else if (found.size() > 2) {
            inTextOrder(found);
        }
    }
    [[gnu::noinline]] static void inTextOrder(HugeVector<Occurrence> &found) {
        auto before = [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; };
        if (std::is_sorted(found.rbegin(), found.rend(), before))
            std::reverse(found.begin(), found.end());
        else if (!std::is_sorted(found.begin(), found.end(), before))
            std::sort(found.begin(), found.end(), before);
    }
    // Removes the occurrences of one group (in text order), then mends what the removal changed.
    // The caller notes the group's kind once it has moved.
    // (most groups hold the text once: told in the call's loop, which then goes to removeOne
    // itself, with no list of gaps and no call between)
    [[gnu::always_inline]] void removeFrom(uint32_t g, const Occurrence *from, const Occurrence *to) {
        if (to - from == 1)
            removeOne(g, *from);
        else
            removeMany(g, from, to);
    }
    [[gnu::noinline]] void removeMany(uint32_t g, const Occurrence *from, const Occurrence *to) {
        HugeVector<Gap> &gaps = gaps_;
        gaps.clear();
        bool firstPatGone = false;
        size_t firstPatGap = 0;
        // An occurrence that overlaps the one before is not one: the text goes left to right. One
        // that starts where the one before ends widens its gap, so that a run of the same text side
        // by side is marked removed once.
        for (const Occurrence *o = from; o != to; ++o) {
            const Word &end = words_[o->word];
            if (!end.alive || (!gaps.empty() && o->start < gaps.back().end) || !(plainByte(b_[o->start]) || content(o->start)))
                continue;
            const size_t e = lastByte(o->word) + 1;
            // (the end word itself begins after the text's start)
            killRun(o->word, o->start);
            if (!gaps.empty() && gaps.back().end == o->start) {
                gaps.back().end = Place(e);
                gaps.back().before = o->word;
            } else {
                gaps.push_back({Place(o->start), Place(e), o->word});
            }
            if (!firstPatGone && groups_[g].firstPat >= o->start && groups_[g].firstPat < e) {
                firstPatGone = true;
                firstPatGap = gaps.size() - 1;
            }
        }
        if (gaps.empty())
            return;
        for (Gap &gap : gaps)
            std::tie(gap.runFrom, gap.runTo) = markRemoved(gap.start, gap.end);
        fixEnds(g);
        Group &group = groups_[g];
        size_t firstPatLeft = kNoPos;  // the text's byte before that gap, looked for once
        if (firstPatGone) {
            firstPatLeft = prevContent(std::max<size_t>(gaps[firstPatGap].runFrom, group.firstOff), group.firstOff);
            // (the look starts past the gap: at its start it would step through the runs the gap
            // took in, byte by byte)
            group.firstPat = patPast(g, firstPatLeft, nextContent(gaps[firstPatGap].runTo, group.endOff));
        }
        // Gaps with none of the text between them are one place where two pieces meet. Only the
        // stretch between two gaps is looked at to tell, and the pieces' ends are looked for
        // around the whole run of gaps: inside it the removed bytes carry no lengths, and a walk
        // from each gap over the ones after it would cost the square of their number.
        for (size_t i = 0, j = 0; i < gaps.size(); i = ++j) {
            while (j + 1 < gaps.size() && nextContent(gaps[j].runTo, gaps[j + 1].start) == gaps[j + 1].start)
                ++j;
            const Gap &gap = gaps[i];
            // Gaps that reach the group's end leave nothing to meet: no byte of the text, and so no
            // word of the group, stands after them.
            const size_t right = nextContent(gaps[j].runTo, groups_[g].endOff);
            if (right >= groups_[g].endOff)
                continue;
            const size_t left =
                firstPatGone && i == firstPatGap ? firstPatLeft : prevContent(std::max<size_t>(gap.runFrom, groups_[g].firstOff), groups_[g].firstOff);
            mendAt(g, left, right, gap.before, gaps[j].before);
        }
    }
    // removeFrom for one occurrence: the same steps, its one gap held here.
    [[gnu::noinline]] void removeOne(uint32_t g, const Occurrence &o) {
        if (!words_[o.word].alive || !(plainByte(b_[o.start]) || content(o.start)))
            return;
        const size_t e = lastByte(o.word) + 1;
        killRun(o.word, o.start);
        const size_t pat = groups_[g].firstPat;
        const bool firstPatGone = pat >= o.start && pat < e;
        const auto [runFrom, runTo] = markRemoved(o.start, e);
        fixEnds(g);
        Group &group = groups_[g];
        const size_t begin = group.firstOff, end = group.endOff;
        const size_t right = nextContent(runTo, end);
        size_t left = kNoPos;
        if (firstPatGone) {
            left = prevContent(std::max<size_t>(runFrom, begin), begin);
            group.firstPat = patPast(g, left, right);
        }
        if (right >= end)
            return;
        if (!firstPatGone)
            left = prevContent(std::max<size_t>(runFrom, begin), begin);
        mendAt(g, left, right, o.word, o.word);
    }
    // The first PAT of group g from the text's byte `left` on, where that byte now stands right
    // before `right` (kNoPos: none of the text before it; the end: none after it), and no PAT
    // begins before `left`: one that formed across the meeting begins at `left` or the byte
    // before it, and is told from its letters there; else the look starts at `right`, not at
    // the bytes before it, which hold no P of a PAT.
    [[gnu::always_inline]] size_t patPast(uint32_t g, size_t left, size_t right) const {
        const size_t end = groups_[g].endOff;
        if (left != kNoPos && right < end) {
            const char l = b_[left], r = b_[right];
            if (l == 'A' && r == 'T') {
                if (const size_t back = prevContent(left, groups_[g].firstOff); back != kNoPos && b_[back] == 'P')
                    return back;
            } else if (l == 'P' && r == 'A') {
                if (const size_t t = nextContent(right + 1, end); t < end && b_[t] == 'T')
                    return left;
            }
        }
        return patFrom(g, right);
    }
    // Where the text's byte `left` comes to stand before `right` in group g, past the words
    // that went up to `before` (the gap's first) and `last` (the last gap's at that place): the
    // words that form there are added, and the spans from there on made again.
    [[gnu::always_inline]] void mendAt(uint32_t g, size_t left, size_t right, uint32_t before, uint32_t last) {
        uint32_t after = aliveForward(words_[before].next);
        uint32_t added = kNil;
        meet(g, left, right, after, added);
        // (a word past the group's end is a later group's: g holds every word before its end)
        if (after != kNil && words_[after].pos >= groups_[g].endOff)
            after = kNil;
        if (added != kNil || after != kNil)
            refreshAfter(g, added != kNil ? added : after, right, last);
    }

    // Group g, now at place p, joins the group before it: `upper` (kNil: the untouched line
    // before it).
    void join(uint32_t g, uint32_t upper) {
        reopenAtStart(g);
        Group &lower = groups_[g];
        const uint32_t firstWord = lower.firstWord;
        uint32_t into = g;
        size_t upperPat = kNoPos;
        const size_t oldFirstOff = lower.firstOff;
        size_t separator = 0;
        if (upper == kNil) {
            // (its end is found with it, and its bytes are all the text's)
            const auto line = layout_.before(lower.firstOff, separator);
            upperPat = plainPat(line, separator);
            lower.firstOff = line;
            --lower.firstLine;
        } else {
            Group &up = groups_[upper];
            separator = up.endOff;
            upperPat = up.firstPat;
            up.lastLine = lower.lastLine;
            up.endOff = lower.endOff;
            up.link = lower.link;
            if (lower.link == kNil)
                lastGroup_ = upper;
            if (up.firstWord == kNil)
                up.firstWord = lower.firstWord;
            if (lower.lastIns != kNil)
                up.lastIns = lower.lastIns;
            if (lower.lastRem != kNil)
                up.lastRem = lower.lastRem;
            lower.link = upper;
            // (g stands no more: it leaves both kinds' sets)
            ins_.put(g, false);
            rem_.put(g, false);
            into = upper;
        }
        Group &group = groups_[into];
        // (the joined group ends where the lower one did; read once, before the bytes change)
        const size_t end = lower.endOff, begin = group.firstOff;
        // The line end between the two is inside the group now: it joins the runs beside it.
        const auto [runFrom, runTo] = markRemoved(separator, oldFirstOff);
        // (the lower group's first byte of the text: past that run, whose length is known now)
        const size_t right = nextContent(runTo, end);
        const size_t lowerPat = groups_[g].firstPat;
        uint32_t added = kNil;
        size_t meetPat = kNoPos;
        if (right < end) {
            // (no byte of the text lies between that run and `right`)
            const size_t left = prevContent(std::max<size_t>(runFrom, begin), begin);
            // (a word that forms ends before the lower group's first word)
            if (left != kNoPos && joinsWord(b_[left], b_[right]))
                meetPat = formAt(into, left, right, firstWord != kNil && words_[firstWord].alive ? firstWord : kNil, added);
        }
        group.firstPat = upperPat != kNoPos ? upperPat : meetPat != kNoPos ? meetPat : lowerPat;
        // The words before the first PAT: the upper group's before its own; with a PAT of the
        // untouched line or one formed where the two meet, none of the lower group's; else the
        // lower group's before its own too.
        if (upper == kNil)
            group.patWord = upperPat != kNoPos || meetPat != kNoPos ? kNil : group.patWord;
        else if (upperPat == kNoPos)
            group.patWord = meetPat != kNoPos ? (firstWord != kNil && words_[firstWord].alive ? firstWord : kNil) : groups_[g].patWord;
        if (right < end) {
            // A PAT that formed where the two met is the last PAT of the lower group's first word
            // when none stood before that word in its own group: nothing else stands between them
            // (no word forms beside a PAT), so its walk back is not made.
            if (meetPat != kNoPos && firstWord != kNil && words_[firstWord].alive && !words_[firstWord].run &&
                size_t(words_[firstWord].start[0]) == kNoPos && words_[firstWord].pos < end) {
                joinedWord_ = firstWord;
                joinedPat_ = meetPat;
            }
            refreshAfter(into, added != kNil ? added : firstWord, right);
            joinedWord_ = kNil;
        }
    }

    [[gnu::always_inline]] bool removeOnce() {
        const uint32_t gi = ins_.last(), gr = rem_.last();
        if (gi == kNil && gr == kNil)
            return false;
        Text &ins = insText_, &rem = remText_;
        if (gi != kNil)
            textOf(gi, kIns, ins);
        else
            ins.clear();
        if (gr != kNil)
            textOf(gr, kRem, rem);
        else
            rem.clear();
        HugeVector<Occurrence> &insFound = insFound_, &remFound = remFound_;
        occurrences(ins, insFound);
        occurrences(rem, remFound);
        // The removed-patch text is looked up again in the first line's group once that lost the
        // inserted-patch text, after removals that may have taken bytes of its own group.
        if (rem.prefixLength > 0)
            for (const Occurrence &o : insFound)
                if (groups_[o.group].pos == 0) {
                    keepPrefix(rem);
                    break;
                }
        std::vector<uint32_t> &moving = moving_;
        moving.clear();
        uint32_t first = kNil;  // the group at the first place, when it loses the inserted-patch text
        for (size_t i = 0; i < insFound.size();) {
            size_t j = i;
            const uint32_t g = insFound[i].group;
            while (j < insFound.size() && insFound[j].group == g)
                ++j;
            removeFrom(g, insFound.data() + i, insFound.data() + j);
            if (groups_[g].pos == 0)
                first = g;
            else
                moving.push_back(g);
            i = j;
        }
        const size_t insMoving = moving.size();
        // A group that lost the inserted-patch text keeps the removed-patch text: both lists are
        // in group order, so the groups that lost it are passed once.
        for (size_t i = 0, lost = 0; i < remFound.size();) {
            size_t j = i;
            const uint32_t g = remFound[i].group;
            while (j < remFound.size() && remFound[j].group == g)
                ++j;
            while (lost < insMoving && moving[lost] < g)
                ++lost;
            if (g != first && !(lost < insMoving && moving[lost] == g)) {
                removeFrom(g, remFound.data() + i, remFound.data() + j);
                if (groups_[g].pos != 0)
                    moving.push_back(g);
                else
                    note(g);
            }
            i = j;
        }
        if (first != kNil) {
            // The first line loses the removed-patch text from what the inserted-patch text left.
            occurrencesIn(first, rem, again_);
            removeFrom(first, again_.data(), again_.data() + again_.size());
            note(first);
        }
        // Groups are numbered in text order, and each kind's come in text order: merged in a list
        // kept from call to call (std::inplace_merge would take a buffer from the heap each call).
        if (insMoving > 0 && insMoving < moving.size() && moving[insMoving] < moving[insMoving - 1]) {
            merged_.resize(moving.size());
            std::merge(moving.begin(), moving.begin() + std::ptrdiff_t(insMoving), moving.begin() + std::ptrdiff_t(insMoving),
                       moving.end(), merged_.begin());
            moving.swap(merged_);
        }
        for (const uint32_t g : moving) {
            Group &group = groups_[g];
            const uint32_t place = --group.pos;
            const uint32_t up = prevGroup(g);
            if (up != kNil && groups_[up].lastLine + 1 == group.firstLine) {
                if (groups_[up].pos == place)
                    join(g, up);
            } else if (group.firstLine - 1 == place) {
                join(g, kNil);
            }
            note(root(g));  // its kind, once it stands where it goes
        }
        return true;
    }

    // --- The records checked (for tests: see CheckRemovalLinks) ---
    //
    // What the calls rely on of the records' links and counts, read from the records and the
    // bytes alone (nothing is changed, no link is shortened): the words in text order and their
    // bytes, the index's chains, the stale and waiting words, the groups and their words, the sets
    // of groups of each kind, and the levels and nodes. The first that does not hold is thrown as
    // a std::logic_error that names it, the record it was seen at and `when`.
    // Before any call (a join then takes line ends away): the lines the build counted are the
    // layout's, and each group's first line starts where the layout has that line start.
    void checkLines() const {
        std::vector<size_t> starts;
        for (auto line = layout_.first(); line != Layout::kNone; line = layout_.nextAfterEnd(layout_.endOf(line)))
            starts.push_back(line);
        if (starts.size() != lineCount_)
            throw std::logic_error("patch removal at the start: the build counted " + std::to_string(lineCount_) + " lines, the layout has " +
                                   std::to_string(starts.size()));
        for (uint32_t g = 0; g < groups_.size(); ++g)
            if (groups_[g].firstLine >= starts.size() || starts[groups_[g].firstLine] != size_t(groups_[g].firstOff) ||
                groups_[g].endOff != layout_.endOf(groups_[g].firstOff))
                throw std::logic_error("patch removal at the start: group " + std::to_string(g) + " is not the layout's line");
    }
    void checkLinks(const std::string &when) const {
        auto check = [&](bool holds, const char *what, uint64_t at = kNil) {
            if (!holds)
                throw std::logic_error("patch removal " + when + ": " + what + (at != kNil ? " (record " + std::to_string(at) + ")" : ""));
        };
        const auto count = uint32_t(words_.size());
        const auto groupCount = uint32_t(groups_.size());
        // The group that stands for g, and the word still there at or before w, without the
        // shortened links of root and aliveBack.
        auto standing = [&](uint32_t g) {
            while (groups_[g].link < g)
                g = groups_[g].link;
            return g;
        };
        auto liveAtOrBefore = [&](uint32_t w) {
            for (uint32_t steps = 0; w != kNil && !words_[w].alive; ++steps, w = words_[w].prev)
                check(steps <= count, "the links of words that went run in a circle");
            return w;
        };
        // A PAT at x: its three letters with only removed bytes between.
        auto patAt = [&](size_t x) {
            if (x >= n_ || !content(x) || b_[x] != 'P')
                return false;
            const size_t a = nextContent(x + 1, n_);
            const size_t t = a < n_ && b_[a] == 'A' ? nextContent(a + 1, n_) : n_;
            return t < n_ && b_[t] == 'T';
        };

        // The words: gone_, their flags, their bytes and spans, their groups.
        check(gone_.size() * 64 >= count, "gone_ has no bit for a word");
        size_t live = 0, stale = 0, waiting = 0;
        for (uint32_t w = 0; w < count; ++w) {
            const Word &word = words_[w];
            check(word.alive != isGone(w), "a word's alive and its bit in gone_ differ", w);
            if (!word.alive) {
                check(word.indexedSpans == 0 && !word.stale && !word.waiting, "a word that went is still indexed, stale or waiting", w);
                check(!inSplit(w) && (w >= deep_.size() || deep_[w].spare == kNil), "a word that went keeps levels", w);
                continue;
            }
            ++live;
            stale += word.stale;
            waiting += word.waiting;
            check(word.kind == kIns || word.kind == kRem, "a word of no kind", w);
            check(word.group < groupCount, "a word of no group", w);
            const Group &group = groups_[standing(word.group)];
            check(word.pos >= group.firstOff && word.pos < group.endOff, "a word lies outside the group that stands for its own", w);
            check((word.reach == Word::kFar) == (farLast_.count(w) != 0), "a word's far last byte is kept where its reach does not say", w);
            const View name = word.kind == kIns ? kInserted : kRemoved;
            size_t x = word.pos, k = 0;
            while (k < name.size() && x < n_ && content(x) && b_[x] == name[k] && ++k < name.size())
                x = nextContent(x + 1, n_);
            check(k == name.size() && x == lastByte(w), "a word's bytes do not spell it up to its last byte", w);
            check(!word.run || (word.kind == kIns && runs_.count(w) != 0 && size_t(runs_.find(w)->second) <= size_t(word.start[0])),
                  "a word that stands for copies has no first copy before its span", w);
            check(!word.waiting || word.stale, "a waiting word is not stale", w);
            check(!word.stale || word.indexed(1), "a stale word is not indexed by its longer span", w);
            check(word.indexed(0) == (size_t(word.start[0]) != kNoPos), "a word is indexed by its shorter span other than when it has one", w);
            check(!word.indexed(1) || word.indexed(0), "a word is indexed by its longer span and not by its shorter", w);
            if (word.indexed(0)) {
                const size_t start = word.start[0];
                check(start >= group.firstOff && start < word.pos && patAt(start), "a word's shorter span does not start at a PAT of its group", w);
                // (hashed by its runs, not as the walk hashes a short span)
                const auto [h, n] = hashSpan(start, word.pos);
                check(reduce(__uint128_t(h) * powers_[name.size()] + powers_.word[word.kind]) == word.hash[0] &&
                          n + name.size() == size_t(word.length),
                      "a word's shorter span's hash or length is not that of its bytes", w);
            }
            if (!word.run) {
                WalkEnd end;
                const size_t y = walkBack(word.pos, group.firstOff, word.kind, kNoPos, kNoCount, 0, 0, end);
                check((end == WalkEnd::Pat ? y : kNoPos) == size_t(word.start[0]), "a word's shorter span does not start at the last PAT of its stretch", w);
            }
            if (word.indexed(1) && !word.stale) {
                const size_t start = word.start[1];
                check(start != kNoPos && start >= group.firstOff && start < size_t(word.start[0]) && content(start),
                      "a fresh longer span does not start in its group before the shorter one", w);
                const auto [h, n] = hashSpan(start, word.start[0]);
                check(word.hash[1] == reduce(__uint128_t(h) * powerOf(word.length) + word.hash[0]) && word.spanLength(1) == n + word.length,
                      "a word's longer span's hash or length is not that of its bytes", w);
            }
            if (size_t(word.start[0]) != kNoPos && !word.stale) {
                // (from the PAT before the last one, or kContext bytes before the last one; none
                // when the walk meets the word that ends the stretch, or the group's start, first)
                WalkEnd end;
                size_t y = walkBack(word.start[0], group.firstOff, word.kind, kNoPos, kContext, kPatBits << 40, 3, end);
                if (end != WalkEnd::Pat && end != WalkEnd::Counted)
                    y = kNoPos;
                check(word.indexed(1) ? size_t(word.start[1]) == y : y == kNoPos,
                      "a fresh longer span does not start at the PAT before the last one, or kContext bytes before it", w);
            }
        }
        for (const auto &[w, first] : runs_)
            check(w < count && words_[w].run, "a first copy is kept for a word that stands for none", w);
        for (const auto &[w, last] : farLast_)
            check(w < count && words_[w].reach == Word::kFar, "a far last byte is kept for a word that is not far", w);

        // The words still there in text order, both ways.
        size_t listed = 0;
        uint32_t before = kNil;
        for (uint32_t w = head_; w != kNil; before = w, w = words_[w].next) {
            check(w < count && listed++ < live, "the list of words holds more than the words still there", before);
            check(words_[w].alive, "a word that went is in the list of words", w);
            check(words_[w].prev == before, "a word's prev is not the word before it", w);
            check(before == kNil || words_[before].pos < words_[w].pos, "the list of words is out of text order, or holds a word twice", w);
        }
        check(listed == live, "the list of words misses a word still there");
        check(tail_ == before, "tail_ is not the last word of the list");

        // The index: each chain from its slot, both ways, of words still there indexed by that
        // span and key; each indexed span, but a waiting one, in exactly one chain.
        const size_t size = table_.size(), mask = size - 1;
        check(size >= 64 && (size & mask) == 0, "the table's size is not a power of two");
        std::vector<uint8_t> inChain(count, 0);
        size_t used = 0;
        for (size_t s = 0; s < size; ++s) {
            const Slot &slot = table_[s];
            if (slot.first == 0)
                continue;
            ++used;
            const int which = int(slot.first & 3);
            check((slot.first & 4) != 0 && which <= kStale, "a slot's tag names no list", s);
            check(slot.second == kNil || slot.second < count, "a slot's chain begins at no word", s);
            const int span = which == kStale ? 1 : which;
            uint32_t prev = kChainHead | uint32_t(s);
            for (uint32_t c = headAt(s); c != kNil; prev = c, c = words_[c].chainNext[span]) {
                check(c < count, "a chain runs to no word", prev);
                const Word &word = words_[c];
                check(word.alive, "a word that went is in a chain", c);
                check(!(inChain[c] >> span & 1), "a word is twice in the chains of one span", c);
                inChain[c] |= uint8_t(1 << span);
                check(word.chainPrev[span] == prev, "a word's chainPrev is not what comes before it in its chain", c);
                check(word.indexed(span), "a word in a chain is not indexed by that span", c);
                check(!(span == 1 && word.waiting), "a waiting word is in a chain of its longer span", c);
                check(listOf(word, span) == which, "a word is in the stale list while fresh, or the other way", c);
                const uint64_t key = keyOf(word, which);
                check(tagOf(key) == slot.first, "a word is in the chain of another key", c);
                size_t i = key & mask;
                while (i != s && table_[i].first != 0 && table_[i].first != slot.first)
                    i = (i + 1) & mask;
                check(i == s, "a word's key does not lead to its chain's slot", c);
            }
        }
        check(used == used_, "used_ is not the number of slots in use");
        check(roomFor(used_, size), "the table is fuller than three quarters");
        for (uint32_t w = 0; w < count; ++w)
            for (int span = 0; span < 2; ++span)
                if (words_[w].alive && words_[w].indexed(span) && !(span == 1 && words_[w].waiting))
                    check(inChain[w] >> span & 1, span == 0 ? "an indexed shorter span is in no chain" : "an indexed longer span is in no chain", w);

        // The stale and waiting words and their counts.
        check(staleNow_ == stale, "staleNow_ is not the number of stale words");
        check(waitingNow_ == waiting, "waitingNow_ is not the number of waiting words");
        check(staleWaits_ || waitingNow_ == 0, "words wait while stale words go into the list at once");
        check(listed_ <= staleWaiting_.size(), "staleWaiting_ lists more than its room");
        std::vector<bool> waitListed(count, false);
        for (size_t i = 0; i < listed_; ++i) {
            check(staleWaiting_[i] < count, "staleWaiting_ lists no word", i);
            waitListed[staleWaiting_[i]] = true;
        }
        for (uint32_t w = 0; w < count; ++w)
            check(!words_[w].alive || !words_[w].waiting || waitListed[w], "a waiting word is not in staleWaiting_", w);

        // The groups: those that stand, in text order from the first through their links, and
        // each of the others joined to the one before it that stands.
        if (groupCount == 0) {
            check(firstGroup_ == kNil && lastGroup_ == kNil, "no groups but a first or last one");
            check(live == 0, "words but no groups");
        }
        uint32_t up = kNil;
        for (uint32_t g = firstGroup_; g != kNil; up = g, g = groups_[g].link) {
            check(g < groupCount && (up == kNil ? g == 0 : g > up), "the standing groups' links are out of order", up);
            const Group &group = groups_[g];
            check(group.firstLine <= group.lastLine && group.lastLine < lineCount_ && group.firstOff < group.endOff,
                  "a group's lines or bytes are out of order", g);
            check(group.pos <= group.firstLine, "a group stands below its first line", g);
            if (up == kNil || groups_[up].lastLine + 1 < group.firstLine)
                check(group.pos == group.firstLine, "a group moved past the untouched line before it without joining it", g);
            if (up != kNil)
                check(groups_[up].lastLine < group.firstLine && groups_[up].endOff < group.firstOff && groups_[up].pos < group.pos,
                      "two standing groups overlap or stand out of order", g);
            for (uint32_t h = up == kNil ? 0 : up + 1; h < g; ++h)
                check(standing(h) == up, "a group that joined does not lead to the group it stands in", h);
        }
        check(lastGroup_ == up, "lastGroup_ is not the last group that stands");
        for (uint32_t h = up == kNil ? 0 : up + 1; h < groupCount; ++h)
            check(standing(h) == up, "a group that joined does not lead to the group it stands in", h);

        // Each standing group's first word, last INSERTED and last REMOVED, first PAT, the word
        // its look for its first PAT's word starts at, and its kind in the sets of each kind.
        std::vector<uint32_t> firstOf(groupCount, kNil), insOf(groupCount, kNil), remOf(groupCount, kNil);
        for (uint32_t w = head_; w != kNil; w = words_[w].next) {
            const uint32_t g = standing(words_[w].group);
            if (firstOf[g] == kNil)
                firstOf[g] = w;
            (words_[w].kind == kIns ? insOf : remOf)[g] = w;
        }
        uint32_t lastIns = kNil, lastRem = kNil;
        for (uint32_t g = 0; g < groupCount; ++g) {
            const Group &group = groups_[g];
            const bool stands = stillStands(g);
            const uint8_t kind = stands ? kindOf(group) : 0;
            check(ins_.has(g) == (kind == kIns) && rem_.has(g) == (kind == kRem), "a group's kind in the sets of each kind is not its own", g);
            if (kind == kIns)
                lastIns = g;
            if (kind == kRem)
                lastRem = g;
            if (!stands)
                continue;
            check(group.firstWord == firstOf[g], "a group's first word is not its first word still there", g);
            check(group.lastIns == insOf[g], "a group's lastIns is not its last INSERTED", g);
            check(group.lastRem == remOf[g], "a group's lastRem is not its last REMOVED", g);
            check(size_t(group.firstPat) == findPat(group.firstOff, group.endOff), "a group's firstPat is not its first PAT", g);
            if (size_t(group.firstPat) != kNoPos && group.patWord != kNil) {
                check(group.patWord < count, "a group's patWord is no word", g);
                const uint32_t kept = liveAtOrBefore(group.patWord);
                uint32_t atPat = firstOf[g];
                while (atPat != kNil && words_[atPat].pos < group.firstPat)
                    atPat = words_[atPat].next;
                check(kept == kNil || words_[kept].pos < group.firstOff || words_[kept].pos < group.firstPat || kept == atPat,
                      "a group's patWord is past its first word at its first PAT", g);
            }
        }
        check(ins_.last() == lastIns && rem_.last() == lastRem, "a set's last group is not the last of its kind");

        // The levels: each a word's, a spare or free, once; a word's from its shorter span
        // through each further PAT, in their nodes, only its deepest open; each node found by
        // its key and listing its levels both ways.
        if (deep_.empty())
            return;
        check(deep_.size() <= count, "deep_ holds more than the words");
        std::vector<uint8_t> held(levels_.size(), 0);
        auto hold = [&](uint32_t l, uint8_t as) {
            check(l < levels_.size(), "a level's link names no level");
            check(held[l] == 0, "a level is held twice", l);
            held[l] = as;
        };
        for (uint32_t l = freeLevel_; l != kNil; l = levels_[l].next)
            hold(l, 3);
        size_t inNodes = 0, openLevels = 0;
        for (uint32_t w = 0; w < deep_.size(); ++w) {
            const Word &word = words_[w];
            for (uint32_t l = deep_[w].spare; l != kNil; l = levels_[l].next) {
                hold(l, 2);
                check(levels_[l].word == w, "a spare is another word's", w);
            }
            if (deep_[w].top == kNil)
                continue;
            check(word.alive && word.indexed(0), "a word in the split has no shorter span", w);
            std::vector<uint32_t> down;
            for (uint32_t l = deep_[w].top; l != kNil; l = levels_[l].below) {
                hold(l, 1);
                down.push_back(l);
            }
            for (size_t d = down.size(); d-- > 0;) {
                const Level &level = levels_[down[d]];
                const auto depth = uint32_t(down.size() - d);
                check(level.word == w, "a word's level is another word's", w);
                if (depth == 1) {
                    check(level.node == kNil && size_t(level.start) == size_t(word.start[0]) && level.openPrev == kClosed,
                          "a word's level 1 is not its shorter span", w);
                    continue;
                }
                check(level.node < nodes_.size() && nodes_[level.node].depth() == depth && (nodes_[level.node].sideDepth & 1) == uint32_t(sideOf(word.kind)),
                      "a word's level is in a node of another depth or kind", w);
                check(level.start < levels_[down[d + 1]].start, "a word's level starts after the one below it", w);
                check(d == 0 || level.openPrev == kClosed, "a level under a word's deepest is open", w);
                ++inNodes;
                openLevels += level.openPrev != kClosed;
            }
        }
        for (size_t l = 0; l < levels_.size(); ++l)
            check(held[l] != 0, "a level is held by no word, spare or free list", l);
        size_t nodeLevels = 0, nodeOpen = 0;
        for (uint32_t n = 0; n < nodes_.size(); ++n) {
            const Node &node = nodes_[n];
            check(findNode(node.hash, node.length, node.depth(), (node.sideDepth & 1) ? kRem : kIns) == n, "a node is not found by its key", n);
            uint32_t prev = kNil;
            for (uint32_t l = node.all; l != kNil; prev = l, l = levels_[l].next) {
                check(l < levels_.size() && held[l] == 1 && levels_[l].node == n, "a node lists a level not its own", n);
                check(levels_[l].prev == prev, "a level's prev is not the level before it in its node", l);
                check(++nodeLevels <= inNodes, "the nodes list more levels than the words hold");
            }
            prev = kNil;
            for (uint32_t l = node.open; l != kNil; prev = l, l = levels_[l].openNext) {
                check(l < levels_.size() && held[l] == 1 && levels_[l].node == n, "a node's open levels hold one not its own", n);
                check(levels_[l].openPrev == prev, "an open level's openPrev is not the level before it", l);
                check(++nodeOpen <= openLevels, "the nodes list more open levels than the words hold");
            }
        }
        check(nodeLevels == inNodes && nodeOpen == openLevels, "a level of a word is in no node's lists");
    }

    const Layout &layout_;
    char *b_;
    size_t n_;
    bool inPlace_ = true;
    uint32_t lineCount_ = 0;
    mutable HugeVector<Group> groups_;
    HugeVector<Word> words_;
    uint32_t head_ = kNil, tail_ = kNil;
    uint32_t firstGroup_ = kNil, lastGroup_ = kNil;
    HugeVector<Slot> table_ = emptyTable(64);
    size_t used_ = 0;
    // A bit a word, set once it went for good (a word's record is 64 bytes, its bit here stays in
    // the cache): see headAt.
    std::vector<uint64_t> gone_;
    // The words whose longer span is stale, and how many times one went stale: a lookup need not
    // look for stale words when there are none, nor again when none went stale since it did.
    size_t staleNow_ = 0;
    uint64_t staleMade_ = 0;
    // The stale words not yet in the stale list (see makeStale): the first listed_, in the order
    // they went stale, with some that no longer wait (a word may be listed twice); waitingNow_ of
    // them wait.
    HugeVector<uint32_t> staleWaiting_;  // (grown in place: a copy would hold both rooms at once)
    size_t listed_ = 0, waitingNow_ = 0;
    bool staleWaits_ = true;  // (see makeStale)
    // While a join's words take their spans again: the lower group's first word, whose last PAT is
    // the one that formed where the two met (see join).
    uint32_t joinedWord_ = kNil;
    size_t joinedPat_ = kNoPos;
    LastOfSet ins_, rem_;
    const Powers &powers_ = processPowers();
    // The base to the power e, from a table up to kContext and a little more, squared beyond.
    const std::array<uint64_t, 97> smallPowers_ = [this] {
        std::array<uint64_t, 97> p{};
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i)
            p[i] = mulMod(p[i - 1], powers_[1]);
        return p;
    }();
    uint64_t powerOf(size_t e) const {
        if (e < smallPowers_.size())
            return smallPowers_[e];
        uint64_t result = 1;
        for (uint64_t base = powers_[1]; e; e >>= 1, base = mulMod(base, base))
            if (e & 1)
                result = mulMod(result, base);
        return result;
    }
    // Kept from call to call, so that a call allocates nothing; the lists of occurrences and gaps
    // a call may fill with many grow in place, their pages kept (see HugeVector).
    struct Gap {
        Place start, end;
        uint32_t before;
        Place runFrom = 0, runTo = 0;  // the run of removed bytes that holds it, once marked
    };
    HugeVector<Gap> gaps_;
    HugeVector<Occurrence> insFound_, remFound_, again_;
    Text insText_, remText_;
    std::vector<size_t> pats_;
    std::vector<uint32_t> moving_, merged_;
    // The records that stand for a run of copies of their message, the same INSERTED message of
    // one PAT side by side: their first copy's first byte. A copy after the first in such a run
    // has no span but its message (its walk back stops at the copy before), so any text occurs at
    // all of them or at none, and they go together; only the first copy's bytes before it can
    // change, and then it is given a record of its own (splitRun).
    std::unordered_map<uint32_t, Place> runs_;
    // The last bytes of the words that formed across a gap of 64 KiB or more (see WordOf::reach).
    std::unordered_map<uint32_t, Place> farLast_;
    // The words split by their spans from further PATs, made as lookups need them.
    BlockStore<Level> levels_;
    uint32_t freeLevel_ = kNil;
    HugeVector<Node> nodes_;
    HugeVector<uint32_t> nodeOf_;  // the nodes by their key, open addressing (kNil: a free slot)
    HugeVector<Deep> deep_;
    HugeVector<std::array<Mark, 2>> marks_, startMarks_;  // by word; by group
};

// The walk over a text of `size` bytes, given to `use`: its places in four bytes where the text
// allows (below 2 GiB), else in eight.
template <typename Layout, typename Use>
void WithRemoval(const Layout &layout, char *bytes, size_t size, PatchWords &found, const Use &use) {
    if (size <= kPlace32Limit) {
        Removal<Layout, Place32> removal(layout, bytes, size, found);
        use(removal);
    } else {
        Removal<Layout, size_t> removal(layout, bytes, size, found);
        use(removal);
    }
}

// The lines of a table, laid out one after the other with CR LF after each.
class TableLayout {
public:
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);
    explicit TableLayout(const Lines &text) {
        size_t size = 0;
        for (View l : text.lines)
            size += l.size() + 2;
        bytes.reserve(size);
        for (View l : text.lines) {
            starts_.push_back(bytes.size());
            bytes.append(l).append("\r\n");
        }
    }
    Id first() const { return starts_.empty() ? kNone : 0; }
    Id next(Id line) const { return nextAfterEnd(endOf(line)); }
    Id before(Id line) const {
        const size_t i = index(line);
        return i == 0 ? kNone : starts_[i - 1];
    }
    // The same, and where that line ends.
    Id before(Id line, size_t &end) const {
        const size_t i = index(line);
        end = line - 2;
        return i == 0 ? kNone : starts_[i - 1];
    }
    size_t endOf(Id line) const {
        const size_t i = index(line);
        return (i + 1 < starts_.size() ? starts_[i + 1] : bytes.size()) - 2;
    }
    Id nextAfterEnd(size_t end) const { return end + 2 < bytes.size() ? end + 2 : kNone; }
    View source() const { return bytes; }
    bool isPageHeader(Id) const { return false; }
    Id lineAt(size_t p) const { return starts_[size_t(std::upper_bound(starts_.begin(), starts_.end(), p) - starts_.begin()) - 1]; }
    size_t index(Id line) const { return size_t(std::lower_bound(starts_.begin(), starts_.end(), line) - starts_.begin()); }
    std::string bytes;

private:
    std::vector<size_t> starts_;
};

// The byte pass's output read in place, page headers passed over.
class TextLayout {
public:
    using Id = TextLines::Id;
    static constexpr Id kNone = TextLines::kNone;
    explicit TextLayout(const TextLines &text) : text_(text) {}
    Id first() const { return text_.first(); }
    Id next(Id line) const { return text_.next(line); }
    Id before(Id line) const { return text_.before(line); }
    Id before(Id line, size_t &end) const { return text_.before(line, end); }
    size_t endOf(Id line) const { return text_.endOf(line); }
    Id nextAfterEnd(size_t end) const {
        Id line = text_.startAfter(end);
        while (line != kNone && text_.isPageHeader(line))
            line = text_.startAfter(text_.endOf(line));
        return line;
    }
    View source() const { return text_.source(); }
    bool isPageHeader(Id line) const { return text_.isPageHeader(line); }
    Id lineAt(size_t p) const {
        const View s = text_.source();
        const void *cr = p > 0 ? ::memrchr(s.data(), '\r', p) : nullptr;
        return cr ? text_.startAfter(size_t(static_cast<const char *>(cr) - s.data())) : 0;
    }

private:
    const TextLines &text_;
};

// The direct walk's new lines into a table of lines.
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

// The direct walk's new text written over the old one from its start.
struct InPlaceSink {
    using Stretches = std::true_type;
    InPlaceSink(char *text, size_t size) : base(text), lastLoad(size >= 16 ? size - 16 : 0) {}
    char *base;
    size_t lastLoad;  // the last place sixteen bytes can be loaded from (none below sixteen)
    size_t used = 0;
    void line(size_t) {}
    // The last line's end, when the text's own is not kept.
    template <size_t N>
    void add(const char (&lineEnd)[N]) {
        std::memcpy(base + used, lineEnd, N - 1);
        used += N - 1;
    }
    void add(View v) {
        char *const to = base + used;
        const char *const from = v.data();
#ifdef __SSE2__
        // A piece of the text of sixteen bytes or fewer, sixteen bytes or more behind where it goes
        // to (once a message or two have gone, as most are), is moved with one load and one
        // store: what the store writes past the piece lies before the piece, which has been read,
        // as everything before it has. (A piece not of the text lies outside it.)
        const size_t at = size_t(reinterpret_cast<uintptr_t>(from) - reinterpret_cast<uintptr_t>(base));
        if (v.size() <= 16 && at >= used + 16 && at <= lastLoad) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + at)));
            used += v.size();
            return;
        }
#endif
        if (from != to)  // the lines before the first message stay where they are
            moveDown(to, from, v.size());
        used += v.size();
    }
    // Most of what a message line keeps is a few bytes: those are moved with a load or two and a
    // store or two (all loaded before any is stored, so the places may overlap), not a call.
    __attribute__((noinline)) static void moveDown(char *to, const char *from, size_t n) {
        if (n >= 8) {
            if (n > 32) {
                std::memmove(to, from, n);
            } else if (n > 16) {
                char x[16], y[16];
                std::memcpy(x, from, 16);
                std::memcpy(y, from + n - 16, 16);
                std::memcpy(to, x, 16);
                std::memcpy(to + n - 16, y, 16);
            } else {
                uint64_t x, y;
                std::memcpy(&x, from, 8);
                std::memcpy(&y, from + n - 8, 8);
                std::memcpy(to, &x, 8);
                std::memcpy(to + n - 8, &y, 8);
            }
        } else if (n >= 4) {
            uint32_t x, y;
            std::memcpy(&x, from, 4);
            std::memcpy(&y, from + n - 4, 4);
            std::memcpy(to, &x, 4);
            std::memcpy(to + n - 4, &y, 4);
        } else if (n > 0) {
            const char x = from[0], y = from[n / 2], z = from[n - 1];
            to[0] = x;
            to[n / 2] = y;
            to[n - 1] = z;
        }
    }
    // Lines left empty: their line ends only.
    void emptyLines(size_t count) {
        char *d = base + used;
        for (size_t k = 0; k < count; ++k) {
            d[2 * k] = '\r';
            d[2 * k + 1] = '\n';
        }
        used += 2 * count;
    }
    void end() {
        base[used++] = '\r';
        base[used++] = '\n';
    }
};

// The bytes the removal marks its gaps with, and a CR (which ends a line of the text it walks),
// never stand in a line the byte pass wrote; a table of lines may hold any.
bool MarkableText(const Lines &text) {
    for (View l : text.lines)
        for (const char c : l)
            if (static_cast<unsigned char>(c) < 3 || static_cast<unsigned char>(c) >= 128 || c == '\r')
                return false;
    return true;
}

// The first PAGE of the words from `p` on, or `end`. A text dense with messages holds few among
// many words: they are looked at four at a time where the processor allows.
const PatchWord *NextPage(const PatchWord *p, const PatchWord *end) {
#ifdef __SSE2__
    static_assert(sizeof(PatchWord) == 8);
    const __m128i kinds = _mm_set1_epi64x(int64_t(uint64_t(7) << 61)), page = _mm_set1_epi64x(int64_t(uint64_t(3) << 61));
    for (; end - p >= 4; p += 4) {
        const __m128i x = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), kinds);
        const __m128i y = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2)), kinds);
        // Masked, a word's low half is zero in both: its high half, which holds the kind, tells.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(x, page), _mm_cmpeq_epi32(y, page))) & 0xF0F0)
            break;
    }
#endif
    while (p != end && p->kind != 3)
        ++p;
    return p;
}

// The page header lines dropped from the text, and the words' places moved with what follows
// them: a group may come to hold the lines around a header, and must not hold the header.
void DropPageHeaders(TextLines &text, PatchWords &words) {
    const View s = text.source();
    std::vector<std::pair<size_t, size_t>> headers;  // [first byte, first byte of the next line)
    // The line of each PAGE: a CR is looked for back to the PAGE before only.
    size_t searched = 0, line = 0, tested = TextLines::kNone;
    const PatchWord *const end = words.data() + words.size();
    for (const PatchWord *p = NextPage(words.data(), end); p != end; p = NextPage(p + 1, end)) {
        const PatchWord &w = *p;
        const void *cr = w.at > searched ? ::memrchr(s.data() + searched, '\r', w.at - searched) : nullptr;
        if (cr)
            line = text.startAfter(size_t(static_cast<const char *>(cr) - s.data()));
        searched = w.at;
        if (line == TextLines::kNone || line == tested)
            continue;
        tested = line;
        if (!text.isPageHeader(line))
            continue;
        const size_t next = text.startAfter(text.endOf(line));
        headers.push_back({line, next == TextLines::kNone ? s.size() : next});
    }
    if (headers.empty())
        return;
    char *b = text.writableData();
    size_t w = headers.front().first, h = 0, dropped = 0;
    auto shift = [&](size_t from, size_t to) {
        std::memmove(b + w, b + from, to - from);
        w += to - from;
    };
    for (size_t i = 0; i < headers.size(); ++i)
        shift(headers[i].second, i + 1 < headers.size() ? headers[i + 1].first : s.size());
    PatchWords kept;
    kept.reserve(words.size());
    for (const PatchWord &word : words) {
        while (h < headers.size() && headers[h].second <= word.at)
            dropped += headers[h].second - headers[h].first, ++h;
        if (h < headers.size() && word.at >= headers[h].first)
            continue;
        kept.push_back({uint64_t(word.at - dropped), word.kind});
    }
    words.swap(kept);
    text.rewritten(qsizetype(w));
}

}  // namespace

void CheckRemovalLinks(bool on) { checkingLinks = on; }

void RemoveAllPatches(Lines &text, const std::function<void()> &between) {
    if (!MarkableText(text)) {
        for (bool first = true; RemovePatchOnce(text); first = false)
            if (!first && between)
                between();
        return;
    }
    TableLayout layout(text);
    if (PatchSweep<TableLayout> sweep(layout); sweep.plan()) {
        TableSink sink{text, layout, 0, {}};
        if (sweep.anyMessage())
            sweep.writeTo(sink);
        return;
    }
    PatchWords found;
    FindPatchWords(layout.bytes, 0, layout.bytes.size(), found);
    std::string out;
    WithRemoval(layout, layout.bytes.data(), layout.bytes.size(), found, [&](auto &removal) {
        if (checkingLinks)
            removal.runChecked(between);
        else
            removal.run(between);
        out.assign(layout.bytes.size(), '\0');
        out.resize(removal.write(out.data()));
    });
    const View kept = text.keep(std::move(out));
    for (size_t j = 0, at = 0; j < text.lines.size(); ++j) {
        const size_t end = kept.find("\r\n", at);
        text.lines[j] = kept.substr(at, end - at);
        at = end + 2;
    }
}

void RemoveAllPatches(TextLines &text, const std::function<void()> &between, PatchWords *words) {
    PatchWords found;
    if (words)
        found.swap(*words);
    else
        FindPatchWords(text.source(), 0, text.source().size(), found);
    if (std::none_of(found.begin(), found.end(), [](const PatchWord &w) { return w.kind == 1 || w.kind == 2; }))
        return;
    // The new text is written over the old one; it can outgrow it only by the last line's end.
    text.reserve(2);
    {
        // The messages one to a line, as captures have them: the direct walk.
        const TextLayout layout(text);
        if (PatchSweep<TextLayout> sweep(layout, &found); sweep.plan()) {
            InPlaceSink sink(text.writableData(), text.source().size());
            sweep.writeTo(sink);
            text.rewritten(qsizetype(sink.used));
            return;
        }
    }
    DropPageHeaders(text, found);
    const TextLayout layout(text);
    WithRemoval(layout, text.writableData(), text.source().size(), found, [&](auto &removal) {
        if (checkingLinks)
            removal.runChecked(between);
        else
            removal.run(between);
        if (removal.inPlace()) {
            text.rewritten(qsizetype(removal.write(text.writableData())));
            return;
        }
        std::string out(text.source().size() * 2 + 2, '\0');
        out.resize(removal.write(out.data()));
        const qsizetype size = qsizetype(text.source().size());
        if (qsizetype(out.size()) > size)
            text.reserve(qsizetype(out.size()) - size);
        std::memcpy(text.writableData(), out.data(), out.size());
        text.rewritten(qsizetype(out.size()));
    });
}

}  // namespace logclean
