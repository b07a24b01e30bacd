// The places of the patch removal's words in a text, found as the byte pass writes it.
#pragma once

#include "analysis/prep/CleanText.h"
#include "analysis/prep/HugeVector.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace logclean {

// The place of a "PAT", "INSERTED" or "REMOVED" in a text, or of a "PAGE" (the lines that may be
// page headers).
struct PatchWord {
    uint64_t at : 61;
    // 0 PAT, 1 INSERTED, 2 REMOVED, 3 PAGE, 4 PAT right after another PAT of its line (no PAT
    // between them), 5 the last of three or more PATs of a line in a row (those between it and the
    // first not listed)
    uint64_t kind : 3;
};
inline constexpr View kPatchWords[4] = {"PAT", "INSERTED", "REMOVED", "PAGE"};

// The words of a text: a capture dense with them has a word every dozen bytes, and their room
// is then given huge pages of its own (see HugeVector and the clean's WordsRoom), not a fault
// every 4 KB. A text with few words among many bytes keeps them on the heap up to a megabyte:
// they cost little beside the text, and a whole huge page would add to the clean's peak.
using PatchWords = HugeVector<PatchWord, kHugePage / 2>;

// The word of the kind at `at`, made as one number: set field by field in the room it is added
// to, it would first be read from there.
inline PatchWord MakePatchWord(size_t at, unsigned kind) { return std::bit_cast<PatchWord>(uint64_t(at) | uint64_t(kind) << 61); }
static_assert(std::bit_cast<PatchWord>(uint64_t(7) | uint64_t(4) << 61).at == 7 &&
              std::bit_cast<PatchWord>(uint64_t(7) | uint64_t(4) << 61).kind == 4);

// Adds the places of the words that begin in [from, to) of the text, in text order: sixteen places
// at a time, where the processor allows, look for the words' first two bytes. The clean looks at
// each block of the byte pass's output as it is written, while it is still in the cache.
inline void FindPatchWords(View s, size_t from, size_t to, PatchWords &out) {
    const char *b = s.data();
    const size_t n = s.size();
    // [a, z) holds no CR. The stretch between two PATs of a run is mostly a few bytes: up to
    // sixteen are looked at in one compare of the sixteen bytes that end at z.
    auto noLineEnd = [&](size_t a, size_t z) __attribute__((always_inline)) {
#ifdef __SSE2__
        if (z - a <= 16 && z >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + z - 16));
            const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
            return (m >> (16 - (z - a))) == 0;
        }
#endif
        return !std::memchr(b + a, '\r', z - a);
    };
    // Adds the word of the kind at i. Of a run of PATs in one line, the first two tell all there
    // is to know (where the first is, and that there are more): a line of PAT words keeps two
    // places, not one a word. The second moves on to the last, so that each stretch is looked at
    // for a line end once, and is then of kind 5: kind 4 tells that no PAT stands between the two.
    // `run` is the place of the run's last PAT while the last word kept is one of a run (kind 0,
    // 4 or 5), else kNoRun; `further` says it is of kind 4 or 5.
    constexpr size_t kNoRun = ~size_t(0);
    size_t run = kNoRun;
    bool further = false;
    if (!out.empty() && (out.back().kind == 0 || out.back().kind >= 4)) {
        run = out.back().at;
        further = out.back().kind >= 4;
    }
    // The words are written through a pointer with no test of the room: room for every word a
    // piece of the text may hold, one every three bytes at most (no word begins inside another),
    // is taken before the piece is scanned (see room below). The pointer is held in a register,
    // not read again from `out` after each word written.
    PatchWord *first = out.data();
    PatchWord *put = first + out.size();
    // (one place adds a word: the scan is inlined where it is used, and the add with it)
    auto add = [&](size_t i, unsigned kind) __attribute__((always_inline)) {
        if (kind == 0 && run != kNoRun && noLineEnd(run, i)) {
            run = i;
            if (further) {
                put[-1] = MakePatchWord(i, 5);
                return;
            }
            further = true;
            *put++ = MakePatchWord(i, 4);  // a further PAT in the line of the one before
            return;
        } else {
            run = kind == 0 ? i : kNoRun;
            further = false;
        }
        *put++ = MakePatchWord(i, kind);
    };
    // Room for the words of `bytes` more bytes. The pieces are of 12 KiB: the room of a text with
    // few words stays a small block of the heap (not a mapping of its own), even where the byte
    // pass gives many megabytes at once.
    constexpr size_t kPiece = 12 * 1024;
    auto room = [&](size_t bytes) {
        const size_t most = bytes / 3 + 1, count = size_t(put - first);
        if (out.capacity() - count >= most)
            return;
        out.setSize(count);
        out.reserve(std::max(count + 2 * most, 2 * count));
        first = out.data();
        put = first + count;
    };
    // The word at i, if any (each compare of a known length: a few instructions, not a call).
    // Inline in the scan below: a line of PAT words calls it every four bytes.
    auto at = [&](size_t i) __attribute__((always_inline)) {
        switch (b[i]) {
        case 'P':
            if (n - i < 3 || b[i + 1] != 'A')
                return;
            if (b[i + 2] == 'T')
                add(i, 0);
            else if (n - i >= 4 && b[i + 2] == 'G' && b[i + 3] == 'E')
                add(i, 3);
            return;
        case 'I':
            if (n - i >= 8 && std::memcmp(b + i, "INSERTED", 8) == 0)
                add(i, 1);
            return;
        case 'R':
            if (n - i >= 7 && std::memcmp(b + i, "REMOVED", 7) == 0)
                add(i, 2);
            return;
        default:
            return;
        }
    };
    size_t i = from;
    const size_t end = std::min(to, n);
#ifdef __SSE2__
    // Sixteen places at a time look for the words' first two bytes.
    const __m128i p = _mm_set1_epi8('P'), a = _mm_set1_epi8('A'), in = _mm_set1_epi8('I'), nn = _mm_set1_epi8('N'),
                  r = _mm_set1_epi8('R'), e = _mm_set1_epi8('E');
    auto pairsAt = [&](size_t x) __attribute__((always_inline)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x + 1));
        const __m128i pairs = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, p), _mm_cmpeq_epi8(w, a)),
                                                        _mm_and_si128(_mm_cmpeq_epi8(v, in), _mm_cmpeq_epi8(w, nn))),
                                           _mm_and_si128(_mm_cmpeq_epi8(v, r), _mm_cmpeq_epi8(w, e)));
        return uint64_t(unsigned(_mm_movemask_epi8(pairs)));
    };
    // INSERTED and REMOVED as eight bytes of the text read in one load give them (REMOVED's seven
    // with the eighth masked off).
    auto eightBytes = [](const char *w) __attribute__((always_inline)) {
        uint64_t v = 0;
        std::memcpy(&v, w, std::strlen(w));
        return v;
    };
    const uint64_t kInserted = eightBytes("INSERTED"), kRemoved = eightBytes("REMOVED"),
                   kSeven = eightBytes("\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
    // Sixty-four places at a time while the longest word from any of them lies in the text: a place
    // found needs no test of the text's end, and a text dense with words leaves the loop over a
    // window's places once a window, not once every sixteen bytes.
    while (i < end) {
        const size_t upTo = end - i > kPiece ? i + kPiece : end;
        room(upTo - i);
        for (; i + 64 <= upTo && i + 64 + 8 <= n; i += 64) {
            uint64_t m = pairsAt(i) | pairsAt(i + 16) << 16 | pairsAt(i + 32) << 32 | pairsAt(i + 48) << 48;
            for (; m; m &= m - 1) {
                const size_t k = i + size_t(__builtin_ctzll(m));
                uint64_t eight;
                std::memcpy(&eight, b + k, 8);
                if (b[k] == 'P') {
                    if (b[k + 2] == 'T')
                        add(k, 0);
                    else if (b[k + 2] == 'G' && b[k + 3] == 'E')
                        add(k, 3);
                } else {
                    // (one test of either: in a line of both kinds, which comes next is not foreseen)
                    const bool inserted = eight == kInserted;
                    if (inserted | ((eight & kSeven) == kRemoved))
                        add(k, 2 - unsigned(inserted));
                }
            }
        }
        if (upTo == end)
            break;
    }
#endif
    // The last places, fewer than seventy-two, one by one (or all, without SSE2).
    room(end > i ? end - i : 0);
    for (; i < end; ++i)
        at(i);
    out.setSize(size_t(put - first));
}

}  // namespace logclean
