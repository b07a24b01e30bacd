// The clean's line passes: the page headers, and the passes after the patch removal (timer
// messages, BUG messages, blank lines, idle-display lines, stars, set-type rows) run as one stream
// over the text where the byte pass wrote it; the lines of a text as a table for the light clean.
#include "analysis/prep/LinePasses.h"

#include "analysis/prep/CleanText.h"
#include "platform/MessageLoop.h"
#include "platform/vb/LineEnds.h"
#include "platform/vb/TextFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logclean {
namespace {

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

// --- Line passes ---

// "PAGE nnn": trimmed, begins with PAGE, at most 8 characters, ends in three that read as a number.
bool isPageHeader(View line) {
    if (!startsWith(ltrim(line), "PAGE"))
        return false;
    const View t = trim(line);
    return t.size() <= 8 && isNumeric(t.substr(t.size() - 3));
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
// What is kept is the end of the line; empty when nothing is left.
View reduceBugLine(View line) {
    View s = line;
    if (const size_t blank = s.find(' '); blank != View::npos)
        s = s.substr(blank + 1);
    // Each step drops the blanks before a character, the character and the blanks after it, so
    // the steps end right after the last "+", "#" or ":", blanks dropped.
    for (size_t k = s.size(); k-- > 0;)
        if (s[k] == '+' || s[k] == '#' || s[k] == ':') {
            s = s.substr(k + 1);
            break;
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
    return s;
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

// Where the run of empty lines (CR LF alone) that starts at `from` ends, at most at `limit`.
size_t emptyLinesEnd(View text, size_t from, size_t limit, platform::MessageLoopTurner &turner) {
    const char *p = text.data();
    size_t at = from;
#ifdef __SSE2__
    const __m128i pairs = _mm_set1_epi16(short('\r' | ('\n' << 8)));
    // Most runs are a few lines (what a patch message's line leaves): their end is among the
    // first sixteen bytes, at the first pair that is not a CR LF.
    if (at + 16 <= limit) {
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at)), pairs)));
        if (same != 0xFFFF)
            return at + (unsigned(__builtin_ctz(~same)) & ~1u);
    }
    while (at + 64 <= limit) {
        unsigned same = 0xFFFF;
        for (int k = 0; k < 4; ++k)
            same &= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at + 16 * k)), pairs)));
        turner.maybeTurn();
        if (same != 0xFFFF)
            break;
        at += 64;
    }
#else
    Q_UNUSED(turner);
#endif
    while (at + 2 <= limit && p[at] == '\r' && p[at + 1] == '\n')
        at += 2;
    return at;
}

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
    // Lines as they stand in the text, each with its CR LF.
    // (p is in the text: only its stretches come here)
    void writeBytes(const char *p, size_t n) {
#ifdef __SSE2__
        // A stretch shorter than sixteen bytes (a short line between lines left empty), where
        // sixteen bytes can be read from it and written to where it goes, goes with one load and
        // one store: what the store writes past it is written over by what follows.
        if (n < 16 && waitingFrom_ == waiting_.size() && written_ + 16 <= limit_ && size_t(p - base_) + 16 <= size_) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(base_ + written_), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
            written_ += n;
            return;
        }
        // A short stretch (a line or two, as between the lines a patch message left empty) that
        // fits goes with two loads and two stores, both loads first (the places may overlap).
        if (n >= 16 && n <= 32 && waitingFrom_ == waiting_.size() && written_ + n <= limit_) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(base_ + written_), head);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(base_ + written_ + n - 16), tail);
            written_ += n;
            return;
        }
#endif
        if (n > 0)
            put(p, n);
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
            if (fit < n)
                waiting_.append(p + fit, n - fit);
            std::memmove(base_ + written_, p, fit);
            written_ += fit;
            return;
        }
        // Behind bytes already waiting, a long stretch goes through a piece at a time, so that no
        // more than the lag and a piece wait at once; when the stretch is the text's own, nothing
        // is written over its bytes not yet taken.
        const std::less<const char *> before;
        const bool own = !before(p, base_) && before(p, base_ + size_);
        const size_t limit = limit_;
        for (size_t done = 0; done < n;) {
            const size_t piece = std::min(kPiece, n - done);
            waiting_.append(p + done, piece);
            done += piece;
            if (own)
                limit_ = std::min(limit, size_t(p + done - base_));
            drain();
        }
        limit_ = limit;
        drain();
    }
    static constexpr size_t kPiece = 64 * 1024;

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



}  // namespace

void pageHeaders(Lines &text, platform::MessageLoopTurner &turner) {
    requireLine(text);
    filter(text, [&](View line) {
        turner.maybeTurn();
        return !isPageHeader(line);
    });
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
            // What is kept is the line's end, where the line is: it stays until the line is written.
            line = reduceBugLine(line);
            if (line.empty())
                return;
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
    auto moveAfter = [&](Id end) __attribute__((always_inline)) {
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
    // When two empty lines or more come next, goes on to the last of them: the ones before it
    // are lines of a CR LF alone, which would each be held and dropped as blank. Stops before the
    // next line the patch removal changed. The last is walked as any line (a page header may
    // follow it).
    auto passEmptyRun = [&] {
        const size_t size = text.source().size();
        if (at == kNone || source[at] != '\r' || size - at < 4 || std::memcmp(source + at, "\r\n\r\n", 4) != 0)
            return;
        changedAt();
        const size_t limit = std::min(size, change != changedLines.end() ? change->first : ~size_t(0));
        const size_t end = at < limit ? emptyLinesEnd(text.source(), at, limit, turner) : at;
        if (end > at + 2)
            at = end - 2;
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
    // The line may be a message one of the passes acts on: it begins, after its blanks, as a
    // timer, diagnostic, I/O, BSD, BUG or idle-display message does.
    // (the first byte is known: the next two are compared, inline at every place)
    auto mayBeMessage = [](View line) {
        const View lead = ltrim(line);
        if (lead.size() < 3)
            return false;
        const auto then = [&lead](char a, char b) __attribute__((always_inline)) { return lead[1] == a && lead[2] == b; };
        switch (lead[0]) {
        case 'T':
            return then('I', 'M');
        case 'D':
            return then('T', 'C');
        case 'I':
            return then('O', 'D') || then('D', 'L');
        case 'B':
            return then('S', 'D') || then('U', 'G');
        default:
            return false;
        }
    };

    std::optional<Line> held;
    while (at != kNone) {
        turner.maybeTurn();
        // Most lines are plain: they hold no candidate for the star and set-type passes, do not
        // begin as a message (mayBeMessage), and no patch changed them. While
        // the held line and the next one are plain, the held line goes out as it is and the next
        // one is held, without the steps below. A blank line is plain too: held, it is dropped
        // (a run of empty lines after it is passed over at once, below).
        if (held && !setTypeRow && !held->candidate) {
            const bool plain = !mayBeMessage(held->text);
            // The lines written here stand one after the other in the text, each with its CR LF,
            // until a page header or a lone CR comes between: each such stretch goes to the sink
            // in one piece.
            const char *stretchFrom = nullptr, *stretchTo = nullptr;
            const char *const textEnd = source + text.source().size();
            // The stretch's bytes are still in the text: what goes to the sink before them may
            // overwrite the text only up to `needed`, the first byte still to be read or written.
            auto flushStretch = [&](const char *needed) {
                if (stretchTo == stretchFrom)
                    return;
                out.keepFrom(size_t(needed - source));
                out.writeBytes(stretchFrom, size_t(stretchTo - stretchFrom));
                stretchFrom = stretchTo = nullptr;
            };
            while (plain && at != kNone) {
                bool candidate = false;
                const Id end = finder.find(at, candidate);
                const View line(source + at, end - at);
                if (candidate || changedAt() || mayBeMessage(line))
                    break;
                if (leadOf(held->text) != '\0') {  // a blank held line is dropped
                    anyAfterIdle = true;
                    const char *h = held->text.data() + held->text.size();
                    if (textEnd - h >= 2 && h[0] == '\r' && h[1] == '\n') {
                        if (held->text.data() != stretchTo) {
                            flushStretch(held->text.data());
                            stretchFrom = held->text.data();
                        }
                        stretchTo = h + 2;
                    } else {
                        flushStretch(held->text.data());
                        out.keepFrom(at);
                        out.write(held->text);
                    }
                }
                held = Line{line, false};
                moveAfter(end);
                // Empty lines are plain too, but a run of them (as a patch removal leaves) is
                // passed over at once rather than held and dropped line by line.
                if (line.empty() && at != kNone && source[at] == '\r')
                    passEmptyRun();
                turner.maybeTurn();
            }
            flushStretch(std::min(source + std::min(at, text.source().size()), held->text.data()));
            if (at == kNone)
                break;
        }
        // Empty lines after a blank held line: each would pass the held one, which the passes drop
        // as blank, and be held in its place. A run of them is passed over at once.
        if (held && leadOf(held->text) == '\0') {
            passEmptyRun();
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

// --- TextLines ---

TextLines::TextLines(QByteArray text) : text_(std::move(text)) {}

void TextLines::reserve(qsizetype room) { text_.reserve(text_.size() + room); }

void TextLines::rewritten(qsizetype size) {
    text_.resize(size);
    changed_.clear();
    pagesDropped_ = true;
}

bool TextLines::isPageHeaderAfterBlanks(Id line) const {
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
    size_t end = 0;
    return before(line, end);
}

TextLines::Id TextLines::before(Id line, size_t &end) const {
    const char *begin = text_.constData();
    while (line > 0) {
        // The line before ends with the CR at or just before line - 2; it starts after the CR
        // before that one.
        end = line - 1;
        if (begin[end] == '\n' && end > 0 && begin[end - 1] == '\r')
            --end;
        const void *cr = end > 0 ? ::memrchr(begin, '\r', end) : nullptr;
        line = cr ? startAfter(Id(static_cast<const char *>(cr) - begin)) : 0;
        if (!isPageHeader(line))
            return begin[end] == '\r' ? line : (end = endOf(line), line);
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

}  // namespace logclean
