// The patch removal: one call of the rule on a table of lines, and the calls repeated until none
// finds a message, each worked out on the text where it stands.
//
// What the calls rely on:
// - A call keeps the number of lines: a line that held a message gives what is left of it to the
//   line before and stays behind empty. Output line k thus takes the place, and the line end, of
//   input line k, and the bytes only ever move towards the start: the rewrite can go left to right
//   over the text it reads, never writing past what it has read.
// - Every call that finds a message removes at least its own text (ten bytes or more) from the
//   line it was taken from, so the calls come to an end: no more calls than a tenth of the bytes.
// - A message's text holds no line end, so its occurrences lie within lines and one search over
//   the whole text finds them in order.
#include "analysis/prep/PatchRemoval.h"

#include "analysis/prep/PatchIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace logclean {
namespace {

using View = std::string_view;

constexpr View kPat = "PAT";
constexpr View kInserted = "INSERTED";
constexpr View kRemoved = "REMOVED";
constexpr size_t kNone = View::npos;

// --- The rule on one line ---

enum class PatchKind { None, Inserted, Removed };

// A line holds an inserted-patch message when INSERTED follows its first PAT, else a
// removed-patch message when REMOVED follows it. Its text runs from that PAT to the end of the
// first such word after it: "DISK INSERTED IN PATH 12" holds no message.
struct Message {
    PatchKind kind = PatchKind::None;
    View text;
};

Message messageOf(View line) {
    const size_t s = line.find(kPat);
    if (s == kNone)
        return {};
    if (const size_t i = line.find(kInserted, s); i != kNone)
        return {PatchKind::Inserted, line.substr(s, i + kInserted.size() - s)};
    if (const size_t r = line.find(kRemoved, s); r != kNone)
        return {PatchKind::Removed, line.substr(s, r + kRemoved.size() - s)};
    return {};
}

// Every occurrence of `find` (not empty) removed, left to right without overlap.
std::string removeAll(View s, View find) {
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t k = s.find(find); k != kNone; k = s.find(find, from)) {
        out.append(s.substr(from, k - from));
        from = k + find.size();
    }
    out.append(s.substr(from));
    return out;
}

}  // namespace

bool RemovePatchOnce(Lines &text) {
    auto &lines = text.lines;
    View ins, rem;
    bool found = false;
    for (View line : lines) {
        const Message m = messageOf(line);
        if (m.kind == PatchKind::Inserted)
            ins = m.text;
        else if (m.kind == PatchKind::Removed)
            rem = m.text;
        found |= m.kind != PatchKind::None;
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

// A line of the text being rewritten: [start, end) without its line end, which is a CR and
// the LF after it, a CR alone, or nothing (the last line, unended).
struct Line {
    size_t start = 0, end = 0, endSize = 0;
    size_t next() const { return end + endSize; }
};

Line lineAt(const char *b, size_t size, size_t start) {
    const void *cr = std::memchr(b + start, '\r', size - start);
    const size_t end = cr ? size_t(static_cast<const char *>(cr) - b) : size;
    const size_t endSize = end == size ? 0 : end + 1 < size && b[end + 1] == '\n' ? 2 : 1;
    return {start, end, endSize};
}

// The occurrences of a message's text in the text being rewritten, found ahead of the rewrite
// (in bytes it has not written yet) and kept until the rewrite reaches them.
class Occurrences {
public:
    explicit Occurrences(std::string text) : text_(std::move(text)) {}
    bool none() const { return text_.empty(); }
    size_t size() const { return text_.size(); }
    // The first occurrence in b[from, to), or kNone.
    size_t find(const char *b, size_t from, size_t to) const {
        const size_t at = View(b + from, to - from).find(text_);
        return at == kNone ? kNone : from + at;
    }
    // Whether the line, not yet rewritten, holds the text; `size`: the end of the text.
    bool in(const char *b, size_t size, const Line &line) {
        if (text_.empty())
            return false;
        if (next_ == kNone ? searchedTo_ < line.start : next_ < line.start) {
            next_ = find(b, line.start, size);
            searchedTo_ = size;
        }
        return next_ != kNone && next_ < line.end;
    }
    // Copies b[from, to) to b + w, each occurrence of the text left out (w <= from); gives the
    // end of what was written.
    size_t copyWithout(char *b, size_t w, size_t from, size_t to) const {
        for (size_t k = text_.empty() ? kNone : find(b, from, to); k != kNone; k = find(b, from, to)) {
            std::memmove(b + w, b + from, k - from);
            w += k - from;
            from = k + text_.size();
        }
        std::memmove(b + w, b + from, to - from);
        return w + (to - from);
    }

private:
    std::string text_;
    size_t next_ = kNone;     // the next occurrence found, or kNone up to searchedTo_
    size_t searchedTo_ = 0;
};

// The texts one call removes: the last of each kind in the text, empty where none was found.
struct CallTexts {
    bool found = false;
    std::string ins, rem;
};

CallTexts findTexts(const char *b, size_t size, Pace &pace) {
    CallTexts t;
    for (size_t at = 0; at < size;) {
        // The first PAT from a line's start is its line's first.
        const size_t s = View(b + at, size - at).find(kPat);
        if (s == kNone)
            break;
        const Line line = lineAt(b, size, at + s);
        const Message m = messageOf(View(b + line.start, line.end - line.start));
        if (m.kind == PatchKind::Inserted)
            t.ins.assign(m.text);
        else if (m.kind == PatchKind::Removed)
            t.rem.assign(m.text);
        t.found |= m.kind != PatchKind::None;
        pace.read(line.next() - at);
        at = line.next();
    }
    return t;
}

// Writes a line end of `size` bytes at b + w; gives the end.
size_t writeEnd(char *b, size_t w, size_t size) {
    if (size > 0)
        b[w] = '\r';
    if (size > 1)
        b[w + 1] = '\n';
    return w + size;
}

// One call of the rule on b[0, size), rewritten in place: the text's new size, or kNone when
// no line holds a message (the text is then unchanged).
size_t callOnce(char *b, size_t size, Pace &pace) {
    CallTexts texts = findTexts(b, size, pace);
    if (!texts.found)
        return kNone;
    Occurrences ins(std::move(texts.ins)), rem(std::move(texts.rem));
    // The first line loses every occurrence of both texts and keeps its place.
    Line line = lineAt(b, size, 0);
    size_t w = ins.copyWithout(b, 0, 0, line.end);
    w = rem.copyWithout(b, 0, 0, w);
    size_t heldStart = 0, heldEnd = line.endSize;  // the line being written, and its line end
    for (size_t at = line.next(); at < size; at = line.next()) {
        line = lineAt(b, size, at);
        // A line with an occurrence gives what is left of it to the line before and stays empty.
        bool moved = true;
        if (ins.in(b, size, line))
            w = ins.copyWithout(b, w, line.start, line.end);
        else if (rem.in(b, size, line))
            w = rem.copyWithout(b, w, line.start, line.end);
        else
            moved = false;
        w = writeEnd(b, w, heldEnd);
        heldStart = w;
        if (!moved) {
            std::memmove(b + w, b + line.start, line.end - line.start);
            w += line.end - line.start;
        }
        heldEnd = line.endSize;
        pace.read(line.next() - at);
    }
    // An unended last line that is left empty keeps its place with a CR (its text went up, so
    // there is room): without one it would be no line at all.
    return writeEnd(b, w, heldEnd == 0 && w == heldStart ? 1 : heldEnd);
}

// The calls one after the other on b[0, size) until one finds nothing; gives the new size.
size_t removeAllInPlace(char *b, size_t size, const std::function<void()> &between) {
    Pace pace(between);
    // A large capture's few messages go in a few calls, which need no index (its lines' records
    // alone would take half as much again as the text); more go through one.
    const int plainFirst = size >= (size_t(1) << 20) ? 4 : 0;
    for (int k = 0;; ++k) {
        if (k > 0)
            pace.turn();
        if (k == plainFirst && RemoveAllIndexed(b, size, pace))
            return size;
        const size_t after = callOnce(b, size, pace);
        if (after == kNone)
            return size;
        size = after;
    }
}

}  // namespace

void RemoveAllPatches(Lines &text, const std::function<void()> &between) {
    // A table's line may hold a CR, which the text would take for a line end: such a table is
    // worked out call by call.
    if (std::any_of(text.lines.begin(), text.lines.end(), [](View line) { return line.find('\r') != kNone; })) {
        for (bool first = true; RemovePatchOnce(text); first = false)
            if (!first && between)
                between();
        return;
    }
    std::string bytes;
    bytes.reserve(size_t(text.joinedSize()));
    for (View line : text.lines)
        bytes.append(line).append("\r\n");
    bytes.resize(removeAllInPlace(bytes.data(), bytes.size(), between));
    const View kept = text.keep(std::move(bytes));
    // Every line ends with CR LF, as written above, and holds no CR.
    for (size_t j = 0, at = 0; j < text.lines.size(); ++j) {
        const size_t end = kept.find('\r', at);
        text.lines[j] = kept.substr(at, end - at);
        at = end + 2;
    }
}

void RemoveAllPatches(TextLines &text, const std::function<void()> &between) {
    if (text.source().find(kPat) == kNone)
        return;  // no message: the text stays as it is, its page headers skipped as it is read
    // The page header lines go first, the other lines moved up over them with their line ends.
    char *b = text.writableData();
    const size_t size = text.source().size();
    size_t w = 0;
    for (TextLines::Id l = text.first(); l != TextLines::kNone;) {
        const TextLines::Id next = text.next(l);
        const size_t end = lineAt(b, size, l).next();
        std::memmove(b + w, b + l, end - l);
        w += end - l;
        l = next;
    }
    text.rewritten(qsizetype(removeAllInPlace(b, w, between)));
}

}  // namespace logclean
