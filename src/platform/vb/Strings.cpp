// The runtime's text functions over QString, 1-based like the original.
#include "platform/vb/Strings.h"

#include "platform/Errors.h"
#include "platform/vb/CodePage.h"

#include <algorithm>
#include <vector>

namespace vb {
namespace {

using platform::VbError;
namespace vberr = platform::vberr;

[[noreturn]] void invalidArgument() {
    throw VbError(vberr::kInvalidProcedureCall);
}

// Text compare folds letter case through the code page, so "A" and "a" are equal and letters
// sort after the punctuation that lies between the two alphabets in the code table.
QChar fold(QChar c, Compare compare) {
    return compare == Compare::Text ? LCaseChar(c) : c;
}

// Finds one text inside others in time linear in their lengths whatever they hold (a long find
// in a long text of repeated characters included): Knuth-Morris-Pratt over folded characters, so
// no position is compared over and over. A short find in binary compare goes to Qt's own search,
// whose cost per position is bounded by the find's length.
class Finder {
public:
    Finder(QStringView find, Compare compare, bool backward = false)
        : find_(find), compare_(compare), useQt_(compare == Compare::Binary && find.size() <= kShortFind) {
        if (useQt_)
            return;
        const qsizetype m = find.size();
        pattern_.resize(static_cast<std::size_t>(m));
        for (qsizetype k = 0; k < m; ++k)
            pattern_[static_cast<std::size_t>(k)] = fold(find[backward ? m - 1 - k : k], compare).unicode();
        // border_[k]: the length of the longest proper border of pattern_[0..k].
        border_.assign(pattern_.size(), 0);
        std::size_t b = 0;
        for (std::size_t k = 1; k < pattern_.size(); ++k) {
            while (b > 0 && pattern_[k] != pattern_[b])
                b = border_[b - 1];
            if (pattern_[k] == pattern_[b])
                ++b;
            border_[k] = b;
        }
    }

    // 0-based index of the first match that starts at or after from, or -1. The find is not empty.
    qsizetype first(QStringView text, qsizetype from) const {
        if (useQt_)
            return text.indexOf(find_, from);
        std::size_t k = 0;
        for (qsizetype i = from; i < text.size(); ++i) {
            if (advance(k, text[i]))
                return i - static_cast<qsizetype>(pattern_.size()) + 1;
        }
        return -1;
    }

    // 0-based index of the last match that ends at or before end (exclusive), or -1. Needs a
    // finder made backward.
    qsizetype last(QStringView text, qsizetype end) const {
        const qsizetype latestStart = end - find_.size();
        if (latestStart < 0)
            return -1;
        if (useQt_)
            return text.lastIndexOf(find_, latestStart);
        std::size_t k = 0;
        for (qsizetype i = end - 1; i >= 0; --i) {
            if (advance(k, text[i]))
                return i;
        }
        return -1;
    }

private:
    static constexpr qsizetype kShortFind = 16;

    // One more text character: the matched length k grows or falls back; true on a whole match.
    bool advance(std::size_t &k, QChar c) const {
        const char16_t u = fold(c, compare_).unicode();
        while (k > 0 && u != pattern_[k])
            k = border_[k - 1];
        if (u == pattern_[k])
            ++k;
        if (k < pattern_.size())
            return false;
        k = border_[k - 1];
        return true;
    }

    QStringView find_;
    Compare compare_;
    bool useQt_;
    std::vector<char16_t> pattern_;
    std::vector<std::size_t> border_;
};

}  // namespace

QString Trim(QStringView text) {
    return LTrim(RTrim(text));
}

QString LTrim(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i).toString();
}

QString RTrim(QStringView text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n).toString();
}

int Len(QStringView text) {
    return static_cast<int>(text.size());
}

QString Left(QStringView text, int length) {
    if (length < 0)
        invalidArgument();
    return text.left(length).toString();
}

QString Right(QStringView text, int length) {
    if (length < 0)
        invalidArgument();
    return text.right(length).toString();
}

QString Mid(QStringView text, int start) {
    if (start < 1)
        invalidArgument();
    if (start > text.size())
        return QString();
    return text.mid(start - 1).toString();
}

QString Mid(QStringView text, int start, int length) {
    if (start < 1 || length < 0)
        invalidArgument();
    if (start > text.size())
        return QString();
    return text.mid(start - 1, length).toString();
}

int InStr(QStringView text, QStringView find, Compare compare) {
    return InStr(1, text, find, compare);
}

int InStr(int start, QStringView text, QStringView find, Compare compare) {
    if (start < 1)
        invalidArgument();
    if (start > text.size() + 1)
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype at = Finder(find, compare).first(text, start - 1);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

int InStrRev(QStringView text, QStringView find, int start, Compare compare) {
    if (start == 0 || start < -1)
        invalidArgument();
    const qsizetype len = text.size();
    if (start == -1)
        start = static_cast<int>(len);
    if (start > len)
        return 0;
    if (find.isEmpty())
        return start;
    // The match must end at or before position start.
    const qsizetype at = Finder(find, compare, true).last(text, start);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

QString Replace(QStringView text, QStringView find, QStringView replacement, int start, int count,
                Compare compare, qsizetype maxLength) {
    if (start < 1 || count < -1)
        invalidArgument();
    if (start > text.size())
        return QString();
    const QStringView rest = text.mid(start - 1);
    if (find.isEmpty() || count == 0) {
        if (rest.size() > maxLength)
            throw VbError(vberr::kOutOfStringSpace);
        return rest.toString();
    }
    // The result grows piece by piece and is refused as soon as it would pass maxLength.
    QString out;
    auto add = [&](QStringView piece) {
        if (piece.size() > maxLength - out.size())
            throw VbError(vberr::kOutOfStringSpace);
        out += piece;
    };
    out.reserve(std::min(rest.size(), maxLength));
    const Finder finder(find, compare);
    qsizetype from = 0;
    int done = 0;
    while (count == -1 || done < count) {
        const qsizetype at = finder.first(rest, from);
        if (at < 0)
            break;
        add(rest.mid(from, at - from));
        add(replacement);
        from = at + find.size();
        ++done;
    }
    add(rest.mid(from));
    return out;
}

QString Space(int n) {
    return String(n, u' ');
}

QString String(int n, QChar c) {
    if (n < 0)
        invalidArgument();
    return QString(n, c);
}

int StrComp(QStringView a, QStringView b, Compare compare) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i], compare).unicode();
        const char16_t y = fold(b[i], compare).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString StrReverse(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[text.size() - 1 - i];
    return out;
}

int Asc(QStringView text) {
    if (text.isEmpty())
        invalidArgument();
    return AnsiCode(text[0]);
}

int AscW(QStringView text) {
    if (text.isEmpty())
        invalidArgument();
    return static_cast<int16_t>(text[0].unicode());
}

QString Chr(int code) {
    if (code < 0 || code > 255)
        invalidArgument();
    return QString(AnsiChar(static_cast<unsigned char>(code)));
}

QString ChrW(int code) {
    if (code < -32768 || code > 65535)
        invalidArgument();
    return QString(QChar(static_cast<char16_t>(code & 0xFFFF)));
}

QStringList Split(QStringView text, QStringView delimiter, int limit, Compare compare) {
    if (limit < -1)
        invalidArgument();
    QStringList parts;
    if (text.isEmpty() || limit == 0)
        return parts;
    if (delimiter.isEmpty()) {
        parts.append(text.toString());
        return parts;
    }
    const Finder finder(delimiter, compare);
    qsizetype from = 0;
    while (limit == -1 || parts.size() < limit - 1) {
        const qsizetype at = finder.first(text, from);
        if (at < 0)
            break;
        parts.append(text.mid(from, at - from).toString());
        from = at + delimiter.size();
    }
    parts.append(text.mid(from).toString());
    return parts;
}

QString Join(const QStringList &parts, QStringView delimiter) {
    return parts.join(delimiter);
}

namespace {

// One element of a Like pattern: a literal, "?", "#", "*" or a bracket list.
struct LikeToken {
    enum Kind { Literal, AnyOne, Digit, AnyRun, List } kind = Literal;
    QChar c;
    bool negated = false;
    std::vector<std::pair<QChar, QChar>> ranges;  // for List, already folded
};

std::vector<LikeToken> tokenizeLike(QStringView pattern, Compare compare) {
    std::vector<LikeToken> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        LikeToken t;
        if (c == u'?') {
            t.kind = LikeToken::AnyOne;
        } else if (c == u'#') {
            t.kind = LikeToken::Digit;
        } else if (c == u'*') {
            t.kind = LikeToken::AnyRun;
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw VbError(vberr::kInvalidPatternString);
            t.kind = LikeToken::List;
            qsizetype j = i + 1;
            if (j < close && pattern[j] == u'!') {
                t.negated = true;
                ++j;
            }
            while (j < close) {
                const QChar lo = fold(pattern[j], compare);
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    const QChar hi = fold(pattern[j + 2], compare);
                    if (hi < lo)
                        throw VbError(vberr::kInvalidPatternString);
                    t.ranges.emplace_back(lo, hi);
                    j += 3;
                } else {
                    t.ranges.emplace_back(lo, lo);
                    ++j;
                }
            }
            i = close;
            if (t.ranges.empty() && !t.negated)
                continue;  // "[]" stands for the empty text
        } else {
            t.c = fold(c, compare);
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool tokenMatches(const LikeToken &t, QChar c) {
    switch (t.kind) {
    case LikeToken::Literal:
        return t.c == c;
    case LikeToken::AnyOne:
        return true;
    case LikeToken::Digit:
        return c >= u'0' && c <= u'9';
    case LikeToken::List: {
        bool in = false;
        for (const auto &[lo, hi] : t.ranges)
            if (c >= lo && c <= hi)
                in = true;
        return in != t.negated;
    }
    case LikeToken::AnyRun:
        break;
    }
    return false;
}

}  // namespace

bool Like(QStringView text, QStringView pattern, Compare compare) {
    const std::vector<LikeToken> tokens = tokenizeLike(pattern, compare);
    // Every token but "*" takes exactly one character, so the usual wildcard walk with one
    // remembered "*" position suffices.
    qsizetype ti = 0;
    size_t pi = 0;
    qsizetype starText = -1;
    size_t starToken = 0;
    while (ti < text.size()) {
        if (pi < tokens.size() && tokens[pi].kind == LikeToken::AnyRun) {
            starToken = ++pi;
            starText = ti;
        } else if (pi < tokens.size() && tokenMatches(tokens[pi], fold(text[ti], compare))) {
            ++pi;
            ++ti;
        } else if (starText >= 0) {
            pi = starToken;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < tokens.size() && tokens[pi].kind == LikeToken::AnyRun)
        ++pi;
    return pi == tokens.size();
}

}  // namespace vb
