// The program's own number forms: the general number syntax and plain digits.
#include "platform/vb/NumberSyntax.h"

namespace vb {
namespace {

// Steps over the digits at i; how many there were.
qsizetype skipDigits(QStringView text, qsizetype &i) {
    const qsizetype start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i - start;
}

void skipSign(QStringView text, qsizetype &i) {
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
}

}  // namespace

bool IsDecimalNumber(QStringView text) {
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    text = text.first(n);
    skipSign(text, i);
    qsizetype digits = skipDigits(text, i);
    if (i < n && text[i] == u'.') {
        ++i;
        digits += skipDigits(text, i);
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        skipSign(text, i);
        if (skipDigits(text, i) == 0)
            return false;
    }
    return i == n;
}

bool IsDigits(QStringView text) {
    qsizetype i = 0;
    return skipDigits(text, i) > 0 && i == text.size();
}

}  // namespace vb
