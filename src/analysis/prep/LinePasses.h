// The clean's line passes and the two forms of a text's lines they read: a table of lines (the
// light clean, the patch removal's single call) and the byte pass's output read in place.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
class MessageLoopTurner;
}
namespace vb {
class TextWriter;
}

namespace logclean {

// A text as its lines, without their line ends. Lines are views into the text they were split
// from or into the store's own strings; the store keeps both alive. Lines are only ever dropped
// or replaced, never reordered, so the views into the split text stay in text order.
class Lines {
public:
    Lines() = default;
    Lines(Lines &&) = default;
    Lines &operator=(Lines &&) = default;
    Lines(const Lines &) = delete;
    Lines &operator=(const Lines &) = delete;

    // Splits bytes with the text file's line rules (a CR ends a line, one LF after it belongs to
    // the line end, a lone LF is an ordinary character).
    static Lines split(QByteArray text);
    // Each line followed by CR LF, as a line pass writes them.
    QByteArray join() const;
    void writeTo(vb::TextWriter &out) const;
    // Bytes of the joined text.
    qint64 joinedSize() const;
    // The text the lines were split from.
    std::string_view source() const { return {source_.constData(), size_t(source_.size())}; }

    std::vector<std::string_view> lines;
    // Keeps a new line's text and gives its view.
    std::string_view keep(std::string text);

private:
    QByteArray source_;             // heap data: views into it survive a move of the store
    std::deque<std::string> kept_;  // a deque: a kept string never moves, nor do views into it
};

// The byte pass's output read as lines where they stand, without a table of them (a table of a
// large capture's lines would take a third of the file's size again): a line ends at a CR, and
// one LF after it belongs to the line end, as vb::NextLineEnd has it. The page pass is done as
// the lines are walked: a page header line ("PAGE nnn") is never met. A line is named by the
// offset of its first byte; a line the patch removal changes is kept aside under that name.
class TextLines {
public:
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);

    explicit TextLines(QByteArray text);
    TextLines(const TextLines &) = delete;
    TextLines &operator=(const TextLines &) = delete;

    // The first line, the one after and the one before a line; kNone when there is none.
    Id first() const;
    Id next(Id line) const;
    Id before(Id line) const;
    // The same, and where that line ends (see endOf), found on the way.
    Id before(Id line, size_t &end) const;
    // The line as it is now.
    std::string_view text(Id line) const;
    // Gives the line a new text.
    void set(Id line, std::string text);
    // The lines that have a new text, by name.
    const std::map<Id, std::string> &changed() const { return changed_; }
    // The text as written by the byte pass.
    std::string_view source() const { return {text_.constData(), size_t(text_.size())}; }
    // The same bytes, for the line passes to write their result over (from the start, behind the
    // lines still to be read), and the bytes when they are done.
    char *writableData() { return text_.data(); }
    QByteArray takeText();
    // Where the line as written ends (the offset of its CR, or the end of the text). Inline, sixteen
    // bytes at a time: it is asked of every line, most of them a few dozen bytes; past 64 bytes the
    // library's search goes on.
    [[gnu::always_inline]] Id endOf(Id line) const {
        const char *const b = text_.constData();
        const size_t size = size_t(text_.size());
        size_t x = line;
#ifdef __SSE2__
        const __m128i cr = _mm_set1_epi8('\r');
        for (const size_t near = std::min(size, line + 64); x + 16 <= near; x += 16)
            if (const auto m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x)), cr))))
                return x + size_t(__builtin_ctz(m));
#endif
        const void *const at = std::memchr(b + x, '\r', size - x);
        return at ? Id(static_cast<const char *>(at) - b) : size;
    }
    // The line that starts after a line ending at `end` (page headers included); kNone at the end.
    Id startAfter(Id end) const {
        const size_t size = size_t(text_.size());
        if (end >= size)
            return kNone;
        const Id next = end + 1 + (end + 1 < size && text_.constData()[end + 1] == '\n' ? 1 : 0);
        return next < size ? next : kNone;
    }
    // Asked of every line the passes walk: most lines begin with neither a blank nor a P.
    bool isPageHeader(Id line) const {
        if (pagesDropped_ || line >= size_t(text_.size()))
            return false;
        const char *p = text_.constData() + line;
        if (*p == 'P')
            return text_.size() - qsizetype(line) >= 4 && p[1] == 'A' && p[2] == 'G' && p[3] == 'E' &&
                   isPageHeaderAfterBlanks(line);
        return *p == ' ' && isPageHeaderAfterBlanks(line);
    }
    // The text rewritten in place by the patch removal, now `size` bytes with its page headers
    // gone: no line is taken for one any more. `room` bytes past the present size are made
    // available for the rewrite first (the only place it can outgrow its input: the last line end).
    void reserve(qsizetype room);
    void rewritten(qsizetype size);

private:
    bool isPageHeaderAfterBlanks(Id line) const;

    QByteArray text_;
    bool pagesDropped_ = false;
    std::map<Id, std::string> changed_;
};

// The passes after the patch removal, run as one stream over the text (timer messages, BUG
// messages, blank lines, idle-display lines, stars, set-type rows): the cleaned text, each line
// followed by CR LF. Fails with "Input past end of file" where a pass would read past the end.
QByteArray finishLines(TextLines &text, platform::MessageLoopTurner &turner);
// Page header lines dropped; fails on an empty text.
void pageHeaders(Lines &text, platform::MessageLoopTurner &turner);
// Blank lines dropped; an empty text stays empty.
void blankLines(Lines &text, platform::MessageLoopTurner &turner);

}  // namespace logclean
