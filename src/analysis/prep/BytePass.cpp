// The byte pass of the clean: line ends repaired, TABs widened, high bytes folded, controls dropped.
#include "analysis/prep/BytePass.h"

#include "analysis/logfile/LogSections.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <array>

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
        // Runs of bytes 32 to 127 are copied as they are, sixteen at a time where the processor
        // allows; only a run that follows a CR must wait for the line-end repair.
        if (previous != '\r') {
            const qint64 run = i;
#ifdef __SSE2__
            // Sixty-four at a time while they are all kept as they are ...
            const __m128i low = _mm_set1_epi8(31);
            bool stopped = false;
            while (i + 64 <= n) {
                uint64_t plain = 0;
                for (int k = 0; k < 4; ++k) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 16 * k));
                    plain |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, low)))) << (16 * k);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * k), v);
                }
                if (turner)
                    turner->maybeTurn();
                if (plain != ~uint64_t(0)) {
                    const int k = __builtin_ctzll(~plain);
                    d += k;
                    i += k;
                    stopped = true;
                    break;
                }
                d += 64;
                i += 64;
            }
            // ... then sixteen.
            while (!stopped && i + 16 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
                // As signed bytes, 128 to 255 are negative: "> 31" holds for 32 to 127 only.
                const unsigned plain = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, low)));
                // All sixteen are stored; the output goes on after the run's end (the buffer has
                // room: at most four bytes out per byte in).
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d), v);
                if (turner)
                    turner->maybeTurn();
                if (plain != 0xFFFF) {
                    const int k = __builtin_ctz(~plain);
                    d += k;
                    i += k;
                    break;
                }
                d += 16;
                i += 16;
            }
#endif
            while (i < n && src[i] >= 32 && src[i] <= 127)
                *d++ = static_cast<char>(src[i++]);
            if (i > run)
                previous = src[i - 1];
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
