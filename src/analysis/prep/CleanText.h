// The small text rules the clean's passes share, on bytes: the runtime's Trim, LTrim and Mid, its
// number tests, and a search for the passes' two-byte-or-longer needles.
#pragma once

#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"

#include <QByteArrayView>

#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logclean {

using View = std::string_view;

// --- Small text rules on bytes: the runtime's Trim and LTrim remove blanks only. ---

// Inline at every call: the line passes ask it of each line, and the compiler's own choice there
// shifts with the size of what is built beside them.
__attribute__((always_inline)) inline View ltrim(View s) {
    if (s.empty() || s[0] != ' ')
        return s;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

inline View trim(View s) {
    s = ltrim(s);
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

// The runtime's Mid(s, start, length) with a 1-based start: shorter where the text ends first.
inline View mid(View s, size_t start1, size_t length) {
    if (start1 > s.size())
        return {};
    return s.substr(start1 - 1, length);
}

// "Reads as a number": the general number syntax with blanks around it, so "  7" is one, while
// "1D2", "1,2", "&H1" or a TAB (which the runtime's IsNumeric takes) are not.
inline bool isNumeric(View s) {
    // Digits alone read as a number: most texts asked about are such, and need no conversion.
    bool digits = !s.empty();
    for (const char c : s)
        digits = digits && c >= '0' && c <= '9';
    return digits || vb::IsDecimalNumber(vb::FromAnsi(QByteArrayView(s.data(), qsizetype(s.size()))));
}
inline double val(View s) { return vb::Val(vb::FromAnsi(QByteArrayView(s.data(), qsizetype(s.size())))); }

[[noreturn]] inline void raisePastEnd() { throw platform::VbError(platform::vberr::kInputPastEndOfFile); }

// The first occurrence of the needle (two bytes or more) in [from, end), or end. Looks for its
// first two bytes sixteen positions at a time: the needles of the cleaning are rare pairs.
inline const char *findNeedle(const char *from, const char *end, View needle) {
    const size_t len = needle.size();
    const char *p = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[1]);
    for (; end - p >= 17; p += 16) {
        const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), first);
        const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1)), second);
        for (unsigned m = unsigned(_mm_movemask_epi8(_mm_and_si128(a, b))); m; m &= m - 1) {
            const char *c = p + __builtin_ctz(m);
            if (size_t(end - c) >= len && std::memcmp(c, needle.data(), len) == 0)
                return c;
        }
    }
#endif
    for (; size_t(end - p) >= len; ++p)
        if (p[0] == needle[0] && std::memcmp(p, needle.data(), len) == 0)
            return p;
    return end;
}

// s.find(needle, from), through findNeedle for a needle of two bytes or more: the patch removal
// searches whole lines, which can be as long as the text, for needles whose first byte is common.
inline size_t findIn(View s, View needle, size_t from = 0) {
    if (needle.size() < 2 || from >= s.size())
        return s.find(needle, from);
    const char *end = s.data() + s.size();
    const char *p = findNeedle(s.data() + from, end, needle);
    return p == end ? View::npos : size_t(p - s.data());
}


// s begins with the prefix (a literal, so the compare is a few instructions).
template <size_t N>
inline bool startsWith(View s, const char (&prefix)[N]) {
    return s.size() >= N - 1 && s[0] == prefix[0] && std::memcmp(s.data(), prefix, N - 1) == 0;
}

}  // namespace logclean
