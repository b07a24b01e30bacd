// The small text rules the clean's passes share, on bytes: the runtime's Trim, LTrim and Mid, its
// number tests, and a prefix test.
#pragma once

#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"

#include <QByteArrayView>

#include <cstring>
#include <string_view>

namespace logclean {

using View = std::string_view;

// --- Small text rules on bytes: the runtime's Trim and LTrim remove blanks only. ---

inline View ltrim(View s) {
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

// s begins with the prefix (a literal, so the compare is a few instructions).
template <size_t N>
inline bool startsWith(View s, const char (&prefix)[N]) {
    return s.size() >= N - 1 && s[0] == prefix[0] && std::memcmp(s.data(), prefix, N - 1) == 0;
}

}  // namespace logclean
