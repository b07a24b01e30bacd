// The byte pass of the clean: line ends repaired, TABs widened, high bytes folded, controls dropped.
#include "analysis/prep/BytePass.h"

#include "analysis/logfile/LogSections.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <array>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logclean {
namespace {

// --- Byte pass ---

// What the byte pass does with each byte value: how many bytes it writes (0 drop, 1 the byte,
// 3 three blanks for a TAB), which byte, and the value it counts as the previous byte.
struct ByteRule {
    unsigned char count;
    char out;
    unsigned char previous;
};

std::array<ByteRule, 256> makeByteRules() {
    std::array<ByteRule, 256> rules{};
    for (int b = 0; b < 256; ++b) {
        // A byte outside the kept set with the eighth bit set is folded down by 128 (129 becomes
        // 1, 193 "A"); 128 itself is not folded.
        const int v = (!modTools::IsPrintableByte(static_cast<unsigned char>(b)) && b >= 129) ? b - 128 : b;
        ByteRule r{0, 0, static_cast<unsigned char>(v)};
        if (modTools::IsPrintableByte(static_cast<unsigned char>(v)))
            r = v == 9 ? ByteRule{3, ' ', 9} : ByteRule{1, static_cast<char>(v), static_cast<unsigned char>(v)};
        rules[b] = r;
    }
    return rules;
}

#ifdef __SSE2__
// The places, as bits, of the first 16 * `chunks` bytes at p where the byte pass would not write
// the byte read as it is, or at least the first of them: a byte outside 32 to 127 that is not a CR
// or LF, an LF without a CR before it, a byte after a CR that is not an LF, and a CR in the last
// place (what follows it is not looked at). `previous` is the byte before p. The bytes are copied
// to d as they are.
template <int chunks>
inline uint64_t runStops(const unsigned char *p, char *d, unsigned char previous) {
    constexpr int bits = 16 * chunks;
    constexpr uint64_t all = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    const __m128i low = _mm_set1_epi8(31);
    // As signed bytes, 128 to 255 are negative: "> 31" holds for 32 to 127 only.
    uint64_t plain = 0;
#pragma GCC unroll 4
    for (int k = 0; k < chunks; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        plain |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, low)))) << (16 * k);
        // All are stored; the output goes on after the first byte that is not written as it is
        // (the buffer has room: at most four bytes out per byte in).
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * k), v);
    }
    // Most windows are plain text, or stop at their first byte outside 32 to 127, or just after it
    // when it is a CR without its LF; only a window with a whole CR LF needs its line ends found.
    const uint64_t other = ~plain & all;
    if (previous != '\r') {
        if (other == 0)
            return 0;
        const int k = __builtin_ctzll(other);
        if (p[k] != '\r')
            return other;
        if (k + 1 == bits)
            return uint64_t(1) << k;
        if (p[k + 1] != '\n')
            return uint64_t(1) << (k + 1);
    }
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    uint64_t cr = 0, lf = 0;
#pragma GCC unroll 4
    for (int k = 0; k < chunks; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        cr |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
        lf |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
    }
    const uint64_t afterCr = ((cr << 1) | (previous == '\r' ? 1 : 0)) & all;
    return ((other & ~cr & ~lf) | (lf ^ afterCr)) | (cr & (uint64_t(1) << (bits - 1)));
}

// The 64 bytes at p of a capture whose line ends are a CR alone, where no CR before p waits for
// its LF: when every byte there is 32 to 127 or a CR, and one at least is a CR, they are written to
// d with an LF after each CR, and the count of bytes written is given; else 0, and what was written
// to d is of no use (a window of plain bytes alone is left to the run, which copies it for less).
// Reads the 128 bytes at p; writes up to 192 bytes at d.
inline size_t loneCrWindow(const unsigned char *p, char *d) {
    const __m128i low = _mm_set1_epi8(31);
    const __m128i crs = _mm_set1_epi8('\r');
    uint64_t plain = 0, cr = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        plain |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, low)))) << (16 * k);
        cr |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * k), v);
    }
    // A CR in the last place is taken only before a byte of 32 to 127 (the next window's first):
    // the run goes on with that byte, as it does after any CR whose LF it added.
    if (cr == 0 || (~plain & ~cr) != 0 || ((cr >> 63) != 0 && (p[64] < 32 || p[64] > 127)))
        return 0;
    // The CR that is the j-th of the window stands j - 1 places on, its LF j places on, and the
    // bytes after it j places on: sixty-four of them are copied there, the later ones to be
    // written over by the next CR's.
    size_t added = 0;
    for (uint64_t m = cr; m; m &= m - 1) {
        const size_t q = size_t(__builtin_ctzll(m));
        ++added;
        d[q + added] = '\n';
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + q + 1 + added + 16 * k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + q + 1 + 16 * k)));
    }
    return 64 + added;
}

// Windows of CR-only line ends at p, while loneCrWindow takes them and two windows of the n bytes
// at p are left: how many bytes of p they held, and how many were written to d. Out of the run's
// loop, which it would slow down for the captures that never come here.
struct Taken {
    qint64 read, written;
};
__attribute__((noinline)) Taken loneCrWindows(const unsigned char *p, qint64 n, char *d,
                                              platform::MessageLoopTurner *turner) {
    Taken t{0, 0};
    while (t.read + 128 <= n) {
        const size_t w = loneCrWindow(p + t.read, d + t.written);
        if (w == 0)
            break;
        t.read += 64;
        t.written += qint64(w);
        if (turner)
            turner->maybeTurn();
    }
    return t;
}

#endif

}  // namespace

BytePass::BytePass(qint64 expectedSize) {
    // Room for the usual growth (repaired line ends, TABs); more is added when needed.
    grow(expectedSize + expectedSize / 8 + 64 * 1024);
}

void BytePass::grow(qint64 needed) {
    if (needed <= out_.size())
        return;
    out_.resize(std::max(needed, qint64(out_.size()) * 2));
    base_ = out_.data();
}

void BytePass::feed(QByteArrayView bytes, platform::MessageLoopTurner *turner) {
    static const std::array<ByteRule, 256> rules = makeByteRules();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const qint64 n = bytes.size();
    // At most four bytes out per byte in: a repaired line end and a TAB's three blanks.
    grow(used_ + 4 * n + 16);
    char *d = base_ + used_;
    unsigned char previous = previous_;
    for (qint64 i = 0; i < n;) {
        // Runs of bytes 32 to 127 and of whole CR LF line ends are copied as they are, sixty-four
        // or sixteen at a time where the processor allows; the first byte that needs a rule of its
        // own (a control, a high byte, a CR or LF without its partner) stops the run.
        const qint64 run = i;
#ifdef __SSE2__
        // Sixty-four at a time, then sixteen: false when a byte stopped the run.
        auto windows = [&](auto chunks) {
            constexpr qint64 width = 16 * decltype(chunks)::value;
            while (i + width <= n) {
                const uint64_t bad = runStops<decltype(chunks)::value>(src + i, d, previous);
                if (turner)
                    turner->maybeTurn();
                const qint64 k = bad ? __builtin_ctzll(bad) : width;
                d += k;
                i += k;
                if (k > 0)
                    previous = src[i - 1];
                if (bad && previous == '\r' && src[i] >= 32 && src[i] <= 127) {
                    // A CR alone before a plain byte, as captures with CR-only line ends have
                    // it on every line: its LF is added here and the run goes on.
                    *d++ = '\n';
                    previous = '\n';
                    // The windows after it mostly hold more such line ends, a line apart: each is
                    // written whole while it does (they stop two windows short of the end, so what
                    // loneCrWindow writes past its bytes stays in the room of four bytes per byte in).
                    if constexpr (width == 64) {
                        if (const Taken t = loneCrWindows(src + i, n - i, d, turner); t.read > 0) {
                            i += t.read;
                            d += t.written;
                            previous = src[i - 1] == '\r' ? '\n' : src[i - 1];  // a CR's LF is written
                        }
                    }
                    continue;
                }
                if (bad)
                    return false;
            }
            return true;
        };
        if (windows(std::integral_constant<int, 4>{}))
            windows(std::integral_constant<int, 1>{});
#endif
        if (previous != '\r')
            while (i < n && src[i] >= 32 && src[i] <= 127)
                *d++ = static_cast<char>(src[i++]);
        if (i > run)
            previous = src[i - 1];
        if (i >= n)
            break;
        // A CR after a CR is a line of its own: each one is written as LF CR (the line end
        // repaired before it), sixteen at a time where the processor allows.
        if (previous == '\r' && src[i] == '\r') {
#ifdef __SSE2__
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i lfCr = _mm_set1_epi16(short('\n' | ('\r' << 8)));
            while (i + 16 <= n &&
                   _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), cr)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d), lfCr);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16), lfCr);
                d += 32;
                i += 16;
                if (turner)
                    turner->maybeTurn();
            }
#endif
            while (i < n && src[i] == '\r') {
                *d++ = '\n';
                *d++ = '\r';
                ++i;
            }
            if (i >= n)
                break;
        }
        if (turner)
            turner->maybeTurn();
        // The usual line end, CR LF after a byte that is not a CR, goes through as it is.
        if (src[i] == '\r' && i + 1 < n && src[i + 1] == '\n' && previous != '\r') {
            *d++ = '\r';
            *d++ = '\n';
            i += 2;
            previous = '\n';
            continue;
        }
        const unsigned char b = src[i++];
        // The line ends are repaired on the bytes as read: an LF without a CR before it gets one,
        // a CR without an LF after it gets one. So every CR written is followed by an LF.
        if (b == '\n' && previous != '\r') {
            *d++ = '\r';
        } else if (previous == '\r' && b != '\n') {
            *d++ = '\n';
        }
        const ByteRule r = rules[b];
        if (r.count == 1) {
            *d++ = r.out;
        } else if (r.count == 3) {
            *d++ = ' ';
            *d++ = ' ';
            *d++ = ' ';
        }
        previous = r.previous;
    }
    previous_ = previous;
    used_ = d - base_;
}

QByteArray BytePass::takeText() {
    out_.resize(used_);  // shrinking keeps the data where it is
    base_ = nullptr;
    used_ = 0;
    return std::move(out_);
}

}  // namespace logclean
