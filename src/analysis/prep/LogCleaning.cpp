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
#include <map>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>

#include <sys/mman.h>
#include <unistd.h>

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

// s.find(needle, from), through findNeedle for a needle of two bytes or more: the patch removal
// searches whole lines, which can be as long as the text, for needles whose first byte is common.
size_t findIn(View s, View needle, size_t from = 0) {
    if (needle.size() < 2 || from >= s.size())
        return s.find(needle, from);
    const char *end = s.data() + s.size();
    const char *p = findNeedle(s.data() + from, end, needle);
    return p == end ? View::npos : size_t(p - s.data());
}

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

// s begins with the prefix (a literal, so the compare is a few instructions).
template <size_t N>
inline bool startsWith(View s, const char (&prefix)[N]) {
    return s.size() >= N - 1 && s[0] == prefix[0] && std::memcmp(s.data(), prefix, N - 1) == 0;
}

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
    // One character at a time while any of them is left: the walk stops once it is past the last
    // one, so that is found once rather than searched for after every step.
    if (const size_t last = s.find_last_of("+#:"); last != View::npos) {
        size_t at = 0;
        while (at <= last) {
            while (s[at] == ' ')  // ends at the latest at the character at `last`
                ++at;
            ++at;
            while (at < s.size() && s[at] == ' ')
                ++at;
        }
        s = s.substr(at);
    }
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
std::optional<std::string> starred(View line) {
    size_t k = line.find("***");
    if (k == View::npos)
        return std::nullopt;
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

// Finds the line ends of a text for a walk that only goes forward, and tells which lines may hold
// "***" or "TYPE 2000 DES " (the star and set-type passes look only at those). The text is looked
// at 64 bytes at a time: the CRs of the current 64, and the places where "**" or "TY" begins, are
// kept as bits, so that finding the end of the next line costs a few instructions rather than a
// search of its own.
class LineFinder {
public:
    explicit LineFinder(View text) : text_(text) {}

    // The first CR at or after `from`, or the text's size; `candidate` is set when a "**" or a
    // "TY" begins in between.
    size_t find(size_t from, bool &candidate) {
        const size_t size = text_.size();
        candidate = false;
        while (from < size) {
            const size_t window = from & ~size_t(63);
            if (window != window_)
                load(window);
            const uint64_t after = ~uint64_t(0) << (from & 63);
            if (const uint64_t m = crs_ & after) {
                const int at = __builtin_ctzll(m);
                const uint64_t upTo = at == 63 ? ~uint64_t(0) : (uint64_t(1) << (at + 1)) - 1;
                candidate = candidate || (pairs_ & after & upTo) != 0;
                return window + size_t(at);
            }
            candidate = candidate || (pairs_ & after) != 0;
            from = window + 64;
        }
        return size;
    }

private:
    void load(size_t window) {
        window_ = window;
        crs_ = 0;
        pairs_ = 0;
        const char *p = text_.data() + window;
        const size_t n = std::min<size_t>(64, text_.size() - window);
#ifdef __SSE2__
        if (text_.size() - window > 64) {  // the byte after the 64 is read too
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i star = _mm_set1_epi8('*');
            const __m128i t = _mm_set1_epi8('T');
            const __m128i y = _mm_set1_epi8('Y');
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k + 1));
                const __m128i pair = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, star), _mm_cmpeq_epi8(w, star)),
                                                  _mm_and_si128(_mm_cmpeq_epi8(v, t), _mm_cmpeq_epi8(w, y)));
                crs_ |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * k);
                pairs_ |= uint64_t(unsigned(_mm_movemask_epi8(pair))) << (16 * k);
            }
            return;
        }
#endif
        for (size_t k = 0; k < n; ++k) {
            if (p[k] == '\r')
                crs_ |= uint64_t(1) << k;
            if (window + k + 1 < text_.size() &&
                ((p[k] == '*' && p[k + 1] == '*') || (p[k] == 'T' && p[k + 1] == 'Y')))
                pairs_ |= uint64_t(1) << k;
        }
    }

    View text_;
    size_t window_ = ~size_t(0);
    uint64_t crs_ = 0;
    uint64_t pairs_ = 0;
};

// The cleaned lines, each followed by CR LF, written over the byte pass's output from its start.
// Every pass writes at most what it reads, so the result mostly fits behind the lines still to be
// read; it is kept to the room before the first byte still needed. What does not fit yet (a line
// that grew by its stars, or by what a patch message left of the line after it) waits until the
// reading has gone on far enough, or is added at the end.
class CompactingSink {
public:
    explicit CompactingSink(TextLines &text) : text_(text), base_(text.writableData()), size_(text.source().size()) {}

    // Nothing but the line written next goes at or after this offset of the text: the bytes from
    // there on are still to be read.
    void keepFrom(size_t offset) { limit_ = std::min(offset, size_); }
    // A line still to be written keeps its bytes, when they are the text's.
    size_t startOf(View line) const {
        const std::less<const char *> before;
        if (!line.data() || before(line.data(), base_) || before(base_ + size_, line.data()))
            return size_;
        return size_t(line.data() - base_);
    }

    void write(View line) {
        put(line.data(), line.size());
        put("\r\n", 2);
    }

    // The cleaned text.
    QByteArray finish() {
        limit_ = size_;
        drain();
        const size_t rest = waiting_.size() - waitingFrom_;
        QByteArray out = text_.takeText();
        out.resize(qsizetype(written_ + rest));
        std::memcpy(out.data() + written_, waiting_.data() + waitingFrom_, rest);
        return out;
    }

private:
    // The bytes may be the text's own, after what is written: they are moved (or kept aside)
    // before anything else is written over them.
    void put(const char *p, size_t n) {
        if (waitingFrom_ == waiting_.size()) {
            const size_t fit = std::min(n, limit_ - std::min(limit_, written_));
            waiting_.append(p + fit, n - fit);
            std::memmove(base_ + written_, p, fit);
            written_ += fit;
            return;
        }
        waiting_.append(p, n);
        drain();
    }

    void drain() {
        const size_t n = std::min(waiting_.size() - waitingFrom_, limit_ - std::min(limit_, written_));
        std::memcpy(base_ + written_, waiting_.data() + waitingFrom_, n);
        written_ += n;
        waitingFrom_ += n;
        if (waitingFrom_ == waiting_.size()) {
            waiting_.clear();
            waitingFrom_ = 0;
        } else if (waitingFrom_ >= kDrainedKept && waitingFrom_ >= waiting_.size() / 2) {
            // A lag that never closes (a text that grew once and keeps its length after) would
            // otherwise keep every byte that passed through here: what was drained goes.
            waiting_.erase(0, waitingFrom_);
            waitingFrom_ = 0;
        }
    }

    static constexpr size_t kDrainedKept = 64 * 1024;

    TextLines &text_;
    char *base_;
    size_t size_;
    size_t written_ = 0;
    size_t limit_ = 0;
    std::string waiting_;
    size_t waitingFrom_ = 0;
};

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
// the last line. The passes read the lines where the byte pass wrote them (TextLines) and write
// their result to the sink as they go.
QByteArray finishLines(TextLines &text, platform::MessageLoopTurner &turner) {
    CompactingSink out(text);
    using Id = TextLines::Id;
    constexpr Id kNone = TextLines::kNone;
    bool anyAfterIdle = false;
    std::optional<std::string> setTypeRow;  // waiting for the line that continues it

    // A line on its way, and whether it may hold "***" or "TYPE 2000 DES " (false only when the
    // line finder saw neither "**" nor "TY" in it).
    struct Line {
        View text;
        bool candidate = true;
    };
    auto isSetType = [](const Line &l) { return l.candidate && l.text.find("TYPE 2000 DES ") != View::npos; };
    auto hasStars = [](const Line &l) { return l.candidate && l.text.find("***") != View::npos; };

    auto afterTimer = [&](Line in) {
        View line = in.text;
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
        const bool setType = isSetType({line, in.candidate});
        if (in.candidate)
            if (auto s = starred(line)) {
                changed = std::move(s);
                line = *changed;
            }
        if (setTypeRow) {
            setTypeRow->append(line);
            out.write(*setTypeRow);
            setTypeRow.reset();
        } else if (setType) {
            setTypeRow = std::string(line.substr(0, line.find("DES ")));
        } else {
            out.write(line);
        }
    };

    // Most lines are none of the above: they go straight through, without the call.
    auto pass = [&](Line line) {
        const View lead = ltrim(line.text);
        if (!setTypeRow && !lead.empty() && lead[0] != 'B' && lead[0] != 'I' && !isSetType(line) && !hasStars(line)) {
            anyAfterIdle = true;
            out.write(line.text);
        } else {
            afterTimer(line);
        }
    };

    // The lines as the patch removal left them, page headers passed over. The changed lines are
    // met in the order of their names, as the walk meets them.
    const char *const source = text.source().data();
    const auto &changedLines = text.changed();
    auto change = changedLines.begin();
    Id at = text.first();
    if (at == kNone)
        raisePastEnd();
    LineFinder finder(text.source());
    // The patch removal's text of the line at `at`, if it changed it.
    auto changedAt = [&]() -> const std::string * {
        while (change != changedLines.end() && change->first < at)
            ++change;
        return change != changedLines.end() && change->first == at ? &change->second : nullptr;
    };
    // Goes on to the line after the one that ends at `end`, past page headers.
    auto moveAfter = [&](Id end) {
        bool candidate = false;
        at = text.startAfter(end);
        while (at != kNone && text.isPageHeader(at))
            at = text.startAfter(finder.find(at, candidate));
    };
    auto read = [&]() -> Line {
        if (at == kNone)
            raisePastEnd();
        bool candidate = false;
        const Id end = finder.find(at, candidate);
        const std::string *changed = changedAt();
        const Line line = changed ? Line{*changed, true} : Line{View(source + at, end - at), candidate};
        moveAfter(end);
        return line;
    };
    // The lines not read yet, each with its line end, hold more than `limit` bytes.
    auto moreThanLeft = [&](qint64 limit) {
        qint64 left = 0;
        for (Id k = at; k != kNone && left <= limit; k = text.next(k))
            left += qint64(text.text(k).size()) + 2;
        return left > limit;
    };

    // The first byte of the line after its blanks, or 0 for a blank line.
    auto leadOf = [](View line) {
        const View lead = ltrim(line);
        return lead.empty() ? '\0' : lead[0];
    };

    std::optional<Line> held;
    while (at != kNone) {
        turner.maybeTurn();
        // Most lines are plain: they hold no candidate for the star and set-type passes and begin
        // with none of the letters of the messages (B, D, I, T), and no patch changed them. While
        // the held line and the next one are plain, the held line goes out as it is and the next
        // one is held, without the steps below.
        if (held && !setTypeRow && !held->candidate) {
            const char c = leadOf(held->text);
            bool plain = c != '\0' && c != 'B' && c != 'I';
            while (plain && at != kNone) {
                bool candidate = false;
                const Id end = finder.find(at, candidate);
                const View line(source + at, end - at);
                const char lead = leadOf(line);
                if (candidate || changedAt() || lead == '\0' || lead == 'B' || lead == 'D' || lead == 'I' || lead == 'T')
                    break;
                anyAfterIdle = true;
                out.keepFrom(at);
                out.write(held->text);
                held = Line{line, false};
                moveAfter(end);
                turner.maybeTurn();
            }
            if (at == kNone)
                break;
        }
        // Empty lines after a blank held line: each would pass the held one, which the passes drop
        // as blank, and be held in its place. A run of them is passed over at once.
        if (held && leadOf(held->text) == '\0') {
            int walked = 0;
            while (at != kNone && source[at] == '\r' && !changedAt()) {
                held = Line{View(source + at, 0), false};  // the last of them is held
                moveAfter(at);
                if (++walked % 4096 == 0)
                    turner.maybeTurn();
            }
            if (at == kNone)
                break;
        }
        const Line line = read();
        if (isMessageLine(line.text) && moreThanLeft(qint64(line.text.size()) + 1)) {
            const Line next = read();
            out.keepFrom(at);
            if (held) {
                std::string j(held->text);
                j.append(next.text);
                pass({j, true});
            } else {
                pass(next);
            }
            held.reset();
            if (at != kNone)
                held = read();
        } else {
            if (held) {
                out.keepFrom(std::min(at, out.startOf(line.text)));
                pass(*held);
            }
            held = line;
        }
    }
    if (held) {
        out.keepFrom(text.source().size());
        pass(*held);
    }
    if (!anyAfterIdle || setTypeRow)
        raisePastEnd();
    return out.finish();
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

// --- TextLines ---

TextLines::TextLines(QByteArray text) : text_(std::move(text)) {}

TextLines::Id TextLines::endOf(Id line) const {
    const char *begin = text_.constData();
    const size_t size = size_t(text_.size());
    const void *cr = std::memchr(begin + line, '\r', size - line);
    return cr ? Id(static_cast<const char *>(cr) - begin) : size;
}

TextLines::Id TextLines::startAfter(Id end) const {
    const size_t size = size_t(text_.size());
    if (end >= size)
        return kNone;
    const Id next = end + 1 + (end + 1 < size && text_.constData()[end + 1] == '\n' ? 1 : 0);
    return next < size ? next : kNone;
}

bool TextLines::isPageHeader(Id line) const {
    // Only a line that begins with PAGE after its blanks can be one.
    const char *p = text_.constData() + line;
    const char *end = text_.constData() + text_.size();
    while (p < end && *p == ' ')
        ++p;
    if (end - p < 4 || std::memcmp(p, "PAGE", 4) != 0)
        return false;
    return logclean::isPageHeader(View(text_.constData() + line, endOf(line) - line));
}

TextLines::Id TextLines::first() const {
    Id line = text_.isEmpty() ? kNone : 0;
    while (line != kNone && isPageHeader(line))
        line = startAfter(endOf(line));
    return line;
}

TextLines::Id TextLines::next(Id line) const {
    do
        line = startAfter(endOf(line));
    while (line != kNone && isPageHeader(line));
    return line;
}

TextLines::Id TextLines::before(Id line) const {
    const char *begin = text_.constData();
    while (line > 0) {
        // The line before ends with the CR at or just before line - 2; it starts after the CR
        // before that one.
        Id end = line - 1;
        if (begin[end] == '\n' && end > 0 && begin[end - 1] == '\r')
            --end;
        const void *cr = end > 0 ? ::memrchr(begin, '\r', end) : nullptr;
        line = cr ? startAfter(Id(static_cast<const char *>(cr) - begin)) : 0;
        if (!isPageHeader(line))
            return line;
    }
    return kNone;
}

View TextLines::text(Id line) const {
    if (!changed_.empty())
        if (const auto c = changed_.find(line); c != changed_.end())
            return c->second;
    return View(text_.constData() + line, endOf(line) - line);
}

void TextLines::set(Id line, std::string text) { changed_[line] = std::move(text); }

QByteArray TextLines::takeText() {
    changed_.clear();
    return std::move(text_);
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

}  // namespace

void RemoveAllPatches(Lines &text, const std::function<void()> &between) {
    const TableLayout layout(text);
    RemoveAll(layout, between).results([&](size_t line, std::string t) {
        View &l = text.lines[layout.index(line)];
        l = t.empty() ? View(kEmptyLine, 0) : text.keep(std::move(t));
    });
}

void RemoveAllPatches(TextLines &text, const std::function<void()> &between) {
    const TextLayout layout(text);
    auto removal = RemoveAll(layout, between);
    removal.results([&](size_t line, std::string t) { text.set(line, std::move(t)); });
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
// complete.
void replaceFile(const QString &path, const Lines &text) {
    vb::TextWriter out(path, vb::TextWriter::Mode::Replace);
    text.writeTo(out);
    out.close();
}

}  // namespace

namespace {

// The clean of a text whose blocks `next` gives in turn (an empty view at the end), `size` bytes
// in all: the byte pass block by block, then the line passes. Gives the cleaned text.
template <typename Next>
QByteArray Clean(qint64 size, LoadContext &context, Next &&next) {
    platform::MessageLoopTurner turner;

    context.showStatus(QStringLiteral("Cleaning LOG file"));
    context.showProgress(0, size + 1);
    context.showEscHint(true);

    // The ESC button of the wait panel sets the flag during a message-loop turn; the pass
    // looks at it before every block it cleans, and once more after the last, so a cancel
    // stops it at once and nothing is written.
    logclean::BytePass bytePass(size);
    qint64 done = 0, reported = 0;
    for (;;) {
        const QByteArrayView block = next();
        if (block.isEmpty())
            break;
        context.raiseIfCancelled();
        bytePass.feed(block, &turner);
        done += block.size();
        if (done - reported >= kProgressStep || done >= size) {
            context.showProgress(done, size + 1);
            reported = done;
        }
    }
    // A cancel pressed while the last block was cleaned (the only one of a small file).
    context.raiseIfCancelled();
    context.showEscHint(false);

    logclean::TextLines text(bytePass.takeText());
    logclean::RemoveAllPatches(text, [&] { turner.maybeTurn(); });
    return logclean::finishLines(text, turner);
}

// Gives the memory of text[start, end) back to the system: the bytes there are not read again.
// Only whole pages inside the text are given back; the text's buffer stays its own.
void ReleaseRead(QByteArray &text, qint64 start, qint64 end) {
#ifdef MADV_DONTNEED
    static const qint64 page = sysconf(_SC_PAGESIZE);
    const auto begin = reinterpret_cast<quintptr>(text.data());
    const quintptr from = std::max((begin + page - 1) / page * page, (begin + quintptr(start)) / page * page);
    const quintptr to = (begin + quintptr(end)) / page * page;
    if (page > 0 && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(text);
    Q_UNUSED(start);
    Q_UNUSED(end);
#endif
}

}  // namespace

QByteArray CleanLogFile(const QString &path, [[maybe_unused]] int releaseMajor, LoadContext &context) {
    QByteArray cleaned;
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        QFile file(path);
        openForReading(file);
        QByteArray block(kBlock, Qt::Uninitialized);
        cleaned = Clean(file.size(), context, [&] {
            const qint64 n = file.read(block.data(), kBlock);
            if (n < 0)
                raiseUnreadable(path, false);
            return QByteArrayView(block.constData(), n);
        });
        file.close();
        vb::TextWriter out(path, vb::TextWriter::Mode::ReplaceCopy);
        out.writeBytes(cleaned);
        out.close();
    });
    return cleaned;
}

QByteArray CleanLogText(QByteArray raw, [[maybe_unused]] int releaseMajor, LoadContext &context) {
    QByteArray cleaned;
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        // The text is ours alone: the memory of the blocks already cleaned goes back to the
        // system as the pass goes on, so the text and the cleaned text are not held whole at once.
        // It goes back a few megabytes at a time: each release costs the other threads' processors
        // a flush of their address tables.
        constexpr qint64 kReleaseStep = 4 * 1024 * 1024;
        raw.detach();
        qint64 at = 0, released = 0;
        cleaned = Clean(raw.size(), context, [&] {
            if (at - released >= kReleaseStep) {
                ReleaseRead(raw, released, at);
                released = at;
            }
            const qint64 n = std::min(kBlock, qint64(raw.size()) - at);
            const QByteArrayView block(raw.constData() + at, n);
            at += n;
            return block;
        });
        raw = QByteArray();
    });
    return cleaned;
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
