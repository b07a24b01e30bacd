// LOG cleaning: the byte pass, the line passes and the patch removal, on the file's content in
// memory; the result replaces the file through a temporary file only when every pass is done.
#include "analysis/prep/LogCleaning.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/LineEnds.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"
#include "analysis/logfile/LogSections.h"
#include "state/LoadContext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using platform::ComponentError;
using platform::VbError;
namespace vberr = platform::vberr;
namespace comperr = platform::comperr;

namespace logclean {
namespace {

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

View trim(View s) {
    s = ltrim(s);
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

// The runtime's Mid(s, start, length) with a 1-based start: shorter where the text ends first.
View mid(View s, size_t start1, size_t length) {
    if (start1 > s.size())
        return {};
    return s.substr(start1 - 1, length);
}

// "Reads as a number": the general number syntax with blanks around it, so "  7" is one, while
// "1D2", "1,2", "&H1" or a TAB (which the runtime's IsNumeric takes) are not.
bool isNumeric(View s) { return vb::IsDecimalNumber(vb::FromAnsi(QByteArrayView(s.data(), qsizetype(s.size())))); }
double val(View s) { return vb::Val(vb::FromAnsi(QByteArrayView(s.data(), qsizetype(s.size())))); }

// Every occurrence of `find` (not empty) removed, left to right without overlap.
std::string removeAll(View s, View find) {
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t k = s.find(find); k != View::npos; k = s.find(find, from)) {
        out.append(s.substr(from, k - from));
        from = k + find.size();
    }
    out.append(s.substr(from));
    return out;
}

[[noreturn]] void raisePastEnd() { throw VbError(vberr::kInputPastEndOfFile); }

// The passes that read a line before they test for the end fail on an empty text.
void requireLine(const Lines &text) {
    if (text.lines.empty())
        raisePastEnd();
}

// Keeps the lines for which `keep` is true, in order.
template <typename Keep>
void filter(Lines &text, Keep keep) {
    auto &v = text.lines;
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (keep(v[i]))
            v[out++] = v[i];
    v.resize(out);
}

// The first occurrence of the needle (two bytes or more) in [from, end), or end. Looks for its
// first two bytes sixteen positions at a time: the needles of the cleaning are rare pairs.
const char *findNeedle(const char *from, const char *end, View needle) {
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

// s begins with the prefix (a literal, so the compare is a few instructions).
template <size_t N>
inline bool startsWith(View s, const char (&prefix)[N]) {
    return s.size() >= N - 1 && s[0] == prefix[0] && std::memcmp(s.data(), prefix, N - 1) == 0;
}

// Answers "does this line hold the needle?" for lines met in text order. The lines that are still
// parts of the split text are answered from one forward search of that text (a search per line
// costs more than the line itself); a line built since, or met out of order, is searched itself.
class NeedleScan {
public:
    NeedleScan(View source, View needle) : begin_(source.data()), end_(source.data() + source.size()), needle_(needle) {}

    bool holds(View line) {
        const char *b = line.data();
        const char *e = b + line.size();
        const std::less<const char *> before;
        if (line.empty() || before(b, begin_) || before(end_, e) || before(b, last_))
            return line.find(needle_) != View::npos;
        last_ = b;
        if (!next_ || next_ < b)
            next_ = search(b);
        return next_ + needle_.size() <= e;
    }

private:
    // The first occurrence at or after `from`, or the end of the text.
    const char *search(const char *from) const {
        return findNeedle(from, end_, needle_);
    }

    const char *begin_;
    const char *end_;
    View needle_;
    const char *last_ = nullptr;
    const char *next_ = nullptr;
};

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

// --- Line passes ---

// "PAGE nnn": trimmed, begins with PAGE, at most 8 characters, ends in three that read as a number.
bool isPageHeader(View line) {
    if (!startsWith(ltrim(line), "PAGE"))
        return false;
    const View t = trim(line);
    return t.size() <= 8 && isNumeric(t.substr(t.size() - 3));
}

void pageHeaders(Lines &text, platform::MessageLoopTurner &turner) {
    requireLine(text);
    filter(text, [&](View line) {
        turner.maybeTurn();
        return !isPageHeader(line);
    });
}

// A timer, diagnostic, I/O or BSD message: trimmed it begins TIM, DTC, IOD or BSD, and the number
// in columns 4 to 6 of the line as read is above 100.
bool isMessageLine(View line) {
    const View t = ltrim(line);
    if (!startsWith(t, "TIM") && !startsWith(t, "DTC") && !startsWith(t, "IOD") && !startsWith(t, "BSD"))
        return false;
    return val(mid(line, 4, 3)) > 100;
}

// BUG message: "BUG1234 0000ABCD 0000EF01 TN 004 0 00 01" keeps "TN 004 0 00 01". The first word
// goes, then (while any "+", "#" or ":" is left) one character at a time from the front, then
// every word that has at least the width of the first remaining one (the hexadecimal words).
// Empty: nullopt.
std::optional<std::string> reduceBugLine(View line) {
    View s = line;
    if (const size_t blank = s.find(' '); blank != View::npos)
        s = s.substr(blank + 1);
    while (s.find_first_of("+#:") != View::npos)
        s = ltrim(ltrim(s).substr(1));
    s = ltrim(s);
    const size_t blank = s.find(' ');
    if (blank != View::npos) {
        const size_t width = blank;  // p - 1 with p the 1-based position of the first blank
        for (;;) {
            const View t = ltrim(s);
            if (t.size() <= width || t.substr(0, width).find(' ') != View::npos)
                break;
            s = t.substr(width + 1);
        }
    }
    if (s.empty())
        return std::nullopt;
    return std::string(s);
}

bool isBugLine(View line) {
    return startsWith(ltrim(line), "BUG") && isNumeric(mid(trim(line), 4, 3));
}

bool isBlank(View line) { return ltrim(line).empty(); }

// "***" -> "****" scanning left to right without overlap: four stars become five, six become eight.
std::optional<std::string> starred(View line, NeedleScan &scan) {
    if (!scan.holds(line))
        return std::nullopt;
    size_t k = line.find("***");
    std::string out;
    out.reserve(line.size() + 8);
    size_t from = 0;
    for (; k != View::npos; k = line.find("***", from)) {
        out.append(line.substr(from, k - from)).append("****");
        from = k + 3;
    }
    out.append(line.substr(from));
    return out;
}

// The passes after the patch removal, each a rewrite of the whole text in the order below, run
// as one stream: every line the timer pass writes goes straight through the others.
//
//   timer     a TIM/DTC/IOD/BSD message printed into a printout row splits it in two; the message
//             goes and the two halves become one line again. Only a message line with enough
//             text after it counts (read position after the line + its length < the text's
//             size), so the last line is never one.
//   BUG       a BUG message line is reduced to its text, dropped when nothing is left
//   blank     a line of blanks is dropped
//   idle      an IDLE_SET_DISPLAY line is dropped
//   stars     "***" becomes "****"
//   set type  a set-type row cut after "TYPE 2000 DES ": its text before the first "DES " is
//             joined directly to the next line, which is consumed
//
// Every pass but the blank one reads a line before it looks for the end, so it fails on an empty
// text: the stream fails when no line is left after the idle pass, or when the set-type row is
// the last line.
void finishLines(Lines &text, platform::MessageLoopTurner &turner) {
    requireLine(text);
    // The result is written over the lines already read: every pass writes at most one line per
    // line it reads, so the write index never passes the read index.
    std::vector<View> &in = text.lines;
    size_t written = 0;
    auto write = [&](View line) { in[written++] = line; };
    bool anyAfterIdle = false;
    std::optional<std::string> setTypeRow;  // waiting for the line that continues it
    NeedleScan starScan(text.source(), "***");
    NeedleScan setTypeScan(text.source(), "TYPE 2000 DES ");

    auto afterTimer = [&](View line) {
        std::optional<std::string> changed;
        View lead = ltrim(line);
        if (startsWith(lead, "BUG") && isBugLine(line)) {
            changed = reduceBugLine(line);
            if (!changed)
                return;
            line = *changed;
            lead = ltrim(line);
        }
        if (lead.empty() || startsWith(lead, "IDLE_SET_DISPLAY"))
            return;
        anyAfterIdle = true;
        const bool setType = setTypeScan.holds(line);
        if (auto s = starred(line, starScan)) {
            changed = std::move(s);
            line = *changed;
        }
        if (setTypeRow) {
            setTypeRow->append(line);
            write(text.keep(std::move(*setTypeRow)));
            setTypeRow.reset();
        } else if (setType) {
            setTypeRow = std::string(line.substr(0, line.find("DES ")));
        } else {
            write(changed ? text.keep(std::move(*changed)) : line);
        }
    };

    // Most lines are none of the above: they go straight through, without the call.
    auto pass = [&](View line) {
        const View lead = ltrim(line);
        if (!setTypeRow && !lead.empty() && lead[0] != 'B' && lead[0] != 'I' && !setTypeScan.holds(line) &&
            !starScan.holds(line)) {
            anyAfterIdle = true;
            write(line);
        } else {
            afterTimer(line);
        }
    };

    const qint64 size = [&] {
        qint64 n = 0;
        for (View l : in)
            n += qint64(l.size()) + 2;
        return n;
    }();
    std::optional<View> held;
    qint64 consumed = 0;  // bytes read so far: the 1-based read position is consumed + 1
    size_t i = 0;
    auto read = [&]() -> View {
        if (i >= in.size())
            raisePastEnd();
        consumed += qint64(in[i].size()) + 2;
        return in[i++];
    };
    while (i < in.size()) {
        turner.maybeTurn();
        const View line = read();
        if (isMessageLine(line) && consumed + 1 + qint64(line.size()) < size) {
            const View next = read();
            if (held) {
                std::string j(*held);
                j.append(next);
                pass(text.keep(std::move(j)));
            } else {
                pass(next);
            }
            held.reset();
            if (i < in.size())
                held = read();
        } else {
            if (held)
                pass(*held);
            held = line;
        }
    }
    if (held)
        pass(*held);
    if (!anyAfterIdle || setTypeRow)
        raisePastEnd();
    in.resize(written);
}

// The light clean's blank-line pass tests for the end before it reads: an empty text stays empty.
void blankLines(Lines &text, platform::MessageLoopTurner &turner) {
    filter(text, [&](View line) {
        turner.maybeTurn();
        return !isBlank(line);
    });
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
    const size_t s = line.find(kPat);
    if (s == View::npos)
        return PatchKind::None;
    if (line.find(kInserted, s) != View::npos)
        return PatchKind::Inserted;
    if (line.find(kRemoved, s) != View::npos)
        return PatchKind::Removed;
    return PatchKind::None;
}

// The message text of a line of that kind: from its first PAT to the end of the first INSERTED
// (REMOVED) after it.
View patchText(View line, PatchKind kind) {
    const View word = kind == PatchKind::Inserted ? kInserted : kRemoved;
    const size_t s = line.find(kPat);
    const size_t w = line.find(word, s);
    return line.substr(s, w + word.size() - s);
}

}  // namespace

// --- Lines ---

Lines Lines::split(QByteArray text) {
    Lines out;
    out.source_ = std::move(text);
    const QByteArrayView bytes(out.source_);
    out.lines.reserve(size_t(bytes.size() / 16 + 1));
    for (qsizetype at = 0; at < bytes.size();) {
        const vb::LineEnd e = vb::NextLineEnd(bytes, at);
        out.lines.emplace_back(bytes.data() + at, size_t(e.end - at));
        at = e.next;
    }
    return out;
}

qint64 Lines::joinedSize() const {
    qint64 n = 0;
    for (View l : lines)
        n += qint64(l.size()) + 2;
    return n;
}

QByteArray Lines::join() const {
    QByteArray out(joinedSize(), Qt::Uninitialized);
    char *d = out.data();
    for (View l : lines) {
        std::memcpy(d, l.data(), l.size());
        d += l.size();
        *d++ = '\r';
        *d++ = '\n';
    }
    return out;
}

void Lines::writeTo(vb::TextWriter &out) const {
    // Lines that still stand one after the other in the split text, each followed by its CR LF
    // there, go out in one write straight from that text; the others are gathered in large
    // chunks. A call or a copy per line would cost more than the line itself.
    const char *const sourceEnd = source_.constData() + source_.size();
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qsizetype used = 0;
    auto flush = [&] {
        out.writeBytes(QByteArrayView(chunk.constData(), used));
        used = 0;
    };
    const std::less<const char *> before;
    auto endsWithCrLfInSource = [&](View l) {
        const char *e = l.data() + l.size();
        if (!l.data() || before(l.data(), source_.constData()) || before(sourceEnd, e))
            return false;  // not a part of the split text
        return sourceEnd - e >= 2 && e[0] == '\r' && e[1] == '\n';
    };
    for (size_t k = 0; k < lines.size();) {
        View l = lines[k];
        if (endsWithCrLfInSource(l)) {
            const char *start = l.data();
            const char *stop = l.data() + l.size() + 2;
            for (++k; k < lines.size() && lines[k].data() == stop && endsWithCrLfInSource(lines[k]); ++k)
                stop = lines[k].data() + lines[k].size() + 2;
            if (stop - start >= 4096) {
                flush();
                out.writeBytes(QByteArrayView(start, stop - start));
                continue;
            }
            l = View(start, size_t(stop - start - 2));  // a short run: gathered like one line
        } else {
            ++k;
        }
        if (used + qsizetype(l.size()) + 2 > kChunk)
            flush();
        if (qsizetype(l.size()) + 2 > kChunk) {
            out.writeBytes(QByteArrayView(l.data(), qsizetype(l.size())));
            out.writeBytes("\r\n");
            continue;
        }
        std::memcpy(chunk.data() + used, l.data(), l.size());
        used += qsizetype(l.size());
        chunk[used++] = '\r';
        chunk[used++] = '\n';
    }
    flush();
}

std::string_view Lines::keep(std::string text) {
    kept_.push_back(std::move(text));
    return kept_.back();
}

BytePass::BytePass(qint64 expectedSize) {
    // Room for the usual growth (repaired line ends, TABs); more is added when needed.
    grow(expectedSize + expectedSize / 8 + 64 * 1024);
    lines_.reserve(size_t(expectedSize / 16 + 16));  // a LOG line is rarely shorter
}

void BytePass::grow(qint64 needed) {
    if (needed <= out_.size())
        return;
    const bool had = base_ != nullptr;
    out_.resize(std::max(needed, qint64(out_.size()) * 2));
    if (had && out_.data() != base_)
        moved_ = true;  // the noted lines point into the old buffer
    base_ = out_.data();
}

// A CR is written at `cr`: the line before it ends there. The byte written after a CR is always
// an LF (the repair adds one when the next byte is not), and it belongs to this line end, as
// vb::NextLineEnd has it; a CR that ends the input has no byte after it, and no line follows.
inline void BytePass::endLine(const char *cr) {
    if (!moved_)
        lines_.emplace_back(base_ + lineStart_, size_t(cr - base_ - lineStart_));
    lineStart_ = cr - base_ + 2;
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
            while (i + 16 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
                // As signed bytes, 128 to 255 are negative: "> 31" holds for 32 to 127 only.
                const unsigned plain = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(31))));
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
            endLine(d);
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
            endLine(d);
            *d++ = '\r';
        } else if (previous == '\r' && b != '\n') {
            *d++ = '\n';
        }
        const ByteRule r = rules[b];
        if (r.count == 1) {
            if (r.out == '\r')
                endLine(d);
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

Lines BytePass::finish() {
    // The last line has no line end, or ends in a CR that no byte followed.
    if (lineStart_ < used_ && !moved_)
        lines_.emplace_back(base_ + lineStart_, size_t(used_ - lineStart_));
    out_.resize(used_);  // shrinking keeps the data where it is
    if (moved_ || out_.constData() != base_)
        return Lines::split(std::move(out_));
    Lines text;
    text.source_ = std::move(out_);
    text.lines = std::move(lines_);
    return text;
}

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

// True when every line is a part of the text, each after the one before.
bool inTextOrder(const std::vector<View> &lines, View text) {
    const std::less<const char *> before;
    const char *previous = text.data();
    const char *end = text.data() + text.size();
    for (View l : lines) {
        if (before(l.data(), previous) || before(end, l.data() + l.size()))
            return false;
        previous = l.data();
    }
    return true;
}

// A text of the usual form: PAT, then anything without the word, then the word (INSERTED or
// REMOVED) at its end. A line with a single PAT holds such a text exactly when the text from its
// PAT to the end of the first such word after it is that text (the words cannot overlap
// themselves, so no earlier occurrence can end inside the text).
bool usualForm(View t, View word) {
    return t.size() >= word.size() && t.find(word) == t.size() - word.size();
}

// The line's key for the word: from its PAT to the end of the first such word after it; empty
// when there is none.
View keyOf(View line, size_t pat, View word) {
    const size_t w = line.find(word, pat);
    return w == View::npos ? View() : line.substr(pat, w + word.size() - pat);
}

// Repeated patch removal without rescanning. Only lines that hold "PAT" can carry a message text
// (every text begins with PAT), so the lines holding PAT are noted once, with their kind and, for
// a line with a single PAT, its key for each word; a call then finds the last line of each kind
// and the lines holding its texts through those notes. A line noted once may change since: every
// note is checked against the line as it is now when it is used, and a changed line is noted
// again.
class PatchIndex {
public:
    explicit PatchIndex(Lines &text) : text_(text) {
        const auto &lines = text.lines;
        const View source = text.source();
        const char *end = source.data() + source.size();
        if (!inTextOrder(lines, source)) {
            NeedleScan pat(source, kPat);
            for (size_t j = 0; j < lines.size(); ++j)
                if (pat.holds(lines[j]))
                    note(j, true);
            return;
        }
        // Every line is still a part of the split text, in text order: go from one PAT of the text
        // to the next and find the line that holds it, if any (it may stand in a dropped line).
        size_t j = 0;  // the last line that starts at or before the PAT
        size_t last = lines.size();
        for (const char *p = findNeedle(source.data(), end, kPat); p != end; p = findNeedle(p + 1, end, kPat)) {
            while (j + 1 < lines.size() && lines[j + 1].data() <= p)
                ++j;
            if (lines.empty() || lines[j].data() > p)
                continue;
            if (j != last && p + kPat.size() <= lines[j].data() + lines[j].size()) {
                note(j, true);
                last = j;
            }
        }
    }

    bool empty() { return !lastOf(PatchKind::Inserted) && !lastOf(PatchKind::Removed); }

    // One call of the removal, the same as RemovePatchOnce.
    void removeOnce() {
        auto &lines = text_.lines;
        const auto li = lastOf(PatchKind::Inserted), lr = lastOf(PatchKind::Removed);
        const std::string ins = li ? std::string(patchText(lines[*li], PatchKind::Inserted)) : std::string();
        const std::string rem = lr ? std::string(patchText(lines[*lr], PatchKind::Removed)) : std::string();
        std::vector<size_t> hits = holding(ins, kInserted);
        const std::vector<size_t> byIns = hits;
        for (size_t j : holding(rem, kRemoved))
            if (!std::binary_search(byIns.begin(), byIns.end(), j))
                hits.push_back(j);
        std::sort(hits.begin(), hits.end());

        // What is left of a hit line once its text is removed (the inserted-patch text first).
        auto remainder = [&](size_t j) {
            return std::binary_search(byIns.begin(), byIns.end(), j) ? removeAll(lines[j], ins) : removeAll(lines[j], rem);
        };
        // A line's text before anything is appended to it: a hit line (not the first) becomes
        // empty; the first line loses both texts in place; any other line stays.
        std::vector<std::pair<size_t, std::string>> changed;  // ascending
        auto entry = [&](size_t j, bool hit) -> std::string & {
            if (changed.empty() || changed.back().first != j) {
                std::string base;
                if (j == 0) {
                    base = lines[0];
                    if (!ins.empty())
                        base = removeAll(base, ins);
                    if (!rem.empty())
                        base = removeAll(base, rem);
                } else if (!hit) {
                    base = lines[j];
                }
                changed.emplace_back(j, std::move(base));
            }
            return changed.back().second;
        };
        // Every new text is computed from the old ones, which stay in `lines` until the end.
        for (size_t j : hits) {
            // j - 1, when a hit, was entered just before; another line changes only when
            // something is left to append to it.
            std::string rest = remainder(j);
            if (j > 0 && !rest.empty())
                entry(j - 1, false) += rest;
            entry(j, true);
        }
        for (auto &[j, text] : changed) {
            if (text == lines[j])
                continue;
            lines[j] = text.empty() ? View(kEmptyLine, 0) : text_.keep(std::move(text));
            note(j, false);
        }
    }

private:
    // The lines of one kind: those noted while the index was built, in line order, and those
    // noted since. An entry whose line is no longer of the kind is dropped when met.
    struct KindLines {
        std::vector<size_t> first;
        std::set<size_t> since;
    };

    KindLines &kindLines(PatchKind kind) { return kind == PatchKind::Inserted ? inserted_ : removed_; }

    // The last line of the kind, if any.
    std::optional<size_t> lastOf(PatchKind kind) {
        KindLines &k = kindLines(kind);
        const auto &lines = text_.lines;
        while (!k.first.empty() && patchKind(lines[k.first.back()]) != kind)
            k.first.pop_back();
        while (!k.since.empty() && patchKind(lines[*k.since.rbegin()]) != kind)
            k.since.erase(std::prev(k.since.end()));
        std::optional<size_t> last;
        if (!k.first.empty())
            last = k.first.back();
        if (!k.since.empty() && (!last || *k.since.rbegin() > *last))
            last = *k.since.rbegin();
        return last;
    }

    // Notes line j as it is now, when it holds PAT.
    void note(size_t j, bool building) {
        const View line = text_.lines[j];
        const size_t pat = line.find(kPat);
        if (pat == View::npos)
            return;
        withPat_.push_back(j);
        const PatchKind kind = patchKind(line);
        if (kind != PatchKind::None) {
            KindLines &k = kindLines(kind);
            building ? k.first.push_back(j) : (void)k.since.insert(j);
        }
        if (line.find(kPat, pat + 1) != View::npos) {
            severalPats_.push_back(j);
            return;
        }
        for (int w = 0; w < 2; ++w)
            if (const View key = keyOf(line, pat, kWords[w]); !key.empty())
                byKey_[w][std::string(key)].push_back(j);
    }

    // The lines that hold the text, ascending (empty text: none).
    std::vector<size_t> holding(const std::string &t, View word) {
        std::vector<size_t> out;
        if (t.empty())
            return out;
        const auto &lines = text_.lines;
        auto holdsIt = [&](size_t j) { return lines[j].find(t) != View::npos; };
        if (!usualForm(t, word)) {
            for (size_t j : withPat_)
                if (holdsIt(j))
                    out.push_back(j);
        } else {
            const int w = word == kInserted ? 0 : 1;
            if (const auto bucket = byKey_[w].find(t); bucket != byKey_[w].end()) {
                for (size_t j : bucket->second) {
                    const View line = lines[j];
                    const size_t pat = line.find(kPat);
                    if (pat != View::npos && line.find(kPat, pat + 1) == View::npos && keyOf(line, pat, word) == t)
                        out.push_back(j);
                }
            }
            for (size_t j : severalPats_)
                if (holdsIt(j))
                    out.push_back(j);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    static constexpr View kWords[2] = {kInserted, kRemoved};

    Lines &text_;
    KindLines inserted_, removed_;
    std::unordered_map<std::string, std::vector<size_t>> byKey_[2];  // keys ending in INSERTED, REMOVED
    std::vector<size_t> severalPats_;  // lines with more than one PAT: searched for every text
    std::vector<size_t> withPat_;      // every line noted: searched for a text of another form
};

}  // namespace

void RemoveAllPatches(Lines &text, const std::function<void()> &between) {
    PatchIndex index(text);
    bool first = true;
    while (!index.empty()) {
        if (!first && between)
            between();
        first = false;
        index.removeOnce();
    }
}

}  // namespace logclean

namespace modLOGManip {
namespace {

using logclean::Lines;

// The byte pass reads the file in blocks of this size; it looks at the cancel flag before each
// block and after the last.
constexpr qint64 kBlock = 64 * 1024;
// The progress bar moves every this many bytes of the byte pass.
constexpr qint64 kProgressStep = 64 * 1024;

// The runtime's error for a file that cannot be read, naming it.
[[noreturn]] void raiseUnreadable(const QString &path, bool missing) {
    const int number = missing ? vberr::kFileNotFound : vberr::kPathFileAccessError;
    throw VbError(number, VbError::standardText(number) + QStringLiteral(": ") + path);
}

void openForReading(QFile &f) {
    if (!f.exists())
        raiseUnreadable(f.fileName(), true);
    if (QFileInfo(f.fileName()).isDir() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        raiseUnreadable(f.fileName(), false);
}

// The whole file.
QByteArray readAll(const QString &path) {
    QFile f(path);
    openForReading(f);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        raiseUnreadable(path, false);
    return bytes;
}

// The file's new content, through a temporary file beside it that takes its place only once
// complete. The load's working copy is not flushed to the disk: every load makes it again.
void replaceFile(const QString &path, const Lines &text, vb::TextWriter::Mode mode = vb::TextWriter::Mode::Replace) {
    vb::TextWriter out(path, mode);
    text.writeTo(out);
    out.close();
}

}  // namespace

void CleanLogFile(const QString &path, [[maybe_unused]] int releaseMajor, LoadContext &context) {
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        QFile file(path);
        openForReading(file);
        const qint64 size = file.size();
        platform::MessageLoopTurner turner;

        context.showStatus(QStringLiteral("Cleaning LOG file"));
        context.showProgress(0, size + 1);
        context.showEscHint(true);

        // The ESC button of the wait panel sets the flag during a message-loop turn; the pass
        // looks at it before every block it cleans, and once more after the last, so a cancel
        // stops it at once and nothing is written.
        logclean::BytePass bytePass(size);
        QByteArray block(kBlock, Qt::Uninitialized);
        qint64 done = 0, reported = 0;
        for (;;) {
            const qint64 n = file.read(block.data(), kBlock);
            if (n < 0)
                raiseUnreadable(path, false);
            if (n == 0)
                break;
            context.raiseIfCancelled();
            bytePass.feed(QByteArrayView(block.constData(), n), &turner);
            done += n;
            if (done - reported >= kProgressStep || done >= size) {
                context.showProgress(done, size + 1);
                reported = done;
            }
        }
        // A cancel pressed while the last block was cleaned (the only one of a small file).
        context.raiseIfCancelled();
        file.close();
        context.showEscHint(false);

        Lines text = bytePass.finish();
        logclean::pageHeaders(text, turner);
        logclean::RemoveAllPatches(text, [&] { turner.maybeTurn(); });
        logclean::finishLines(text, turner);
        replaceFile(path, text, vb::TextWriter::Mode::ReplaceCopy);
    });
}

bool RemovePatchInfo(const QString &path) {
    bool found = false;
    const platform::RaiseRules rules{.ownCodePasses = false,
                                     .prefix = QString(comperr::kRemovePatchInfoText) + u'\r'};
    platform::RaisingAs(comperr::kRemovePatchInfo, rules, [&] {
        Lines text = Lines::split(readAll(path));
        found = logclean::RemovePatchOnce(text);
        if (found)
            replaceFile(path, text);
    });
    return found;
}

void CleanPreExtractionFile(const QString &path) {
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        platform::MessageLoopTurner turner;
        Lines text = Lines::split(readAll(path));
        logclean::pageHeaders(text, turner);
        logclean::blankLines(text, turner);
        replaceFile(path, text);
    });
}

}  // namespace modLOGManip
