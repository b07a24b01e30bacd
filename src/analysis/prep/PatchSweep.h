// The patch removal's calls worked out at once, for a text whose messages stand one to a line.
//
// A call takes, of each kind, the text of the last line holding one (from its PAT to the end of the
// first INSERTED, or REMOVED, after it), removes every occurrence of it and gives what is left of
// each line that held one to the line before. When every line with such a word after a PAT holds
// exactly one PAT and one word, a line's message is its only possible occurrence, and what moves
// holds neither a PAT nor a word, so no call changes a message that is still there, provided no
// word forms where two pieces meet (looked at below; when one could, the text is left to the
// general walk of PatchRemoval). Then:
//   - call k removes, of each kind, the k-th distinct text counted from the end of the text (the
//     line of the one before it has given its message away): every line holding it gives what is
//     left of it to the line before at that call;
//   - what reaches a line goes on with that line's rest when the line gives its message away at a
//     later call; it stays when the line gave it away earlier or at the same call (the call joins
//     each line to the line before as that one was before the call), and in the first line and a
//     line without a message.
// So what is left of message line x ends in dest(x) = x-1 when x-1 is the first line or does not
// give its message away after x does, else in dest(x-1): one walk over the message lines. Every
// line between dest(x) and x then gives its rest to dest(x) too, so dest never decreases from one
// message line to the next, a line's new content is its own rest (if it stays) followed by the
// rests that end in it, and the new text is the old one in order, less the messages, with new line
// ends: it is written over the old one from the start.
#pragma once

#include "analysis/prep/PatchWords.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <functional>
#include <type_traits>
#include <vector>

namespace logclean {

template <typename Layout>
class PatchSweep {
public:
    using Id = size_t;
    static constexpr Id kNone = ~Id(0);

    // `words`, when given, are the places of the words in the whole text (FindPatchWords).
    explicit PatchSweep(const Layout &layout, const std::vector<PatchWord> *words = nullptr)
        : layout_(layout), b_(layout.source().data()), words_(words) {}

    // Works the calls out. False when the text is not of the form above (nothing is worked out).
    bool plan() {
        if (!findMessages())
            return false;
        rankCalls();
        findDestinations();
        return !wordsCanForm();
    }
    bool anyMessage() const { return !messages_.empty(); }

    // The new text, line by line in order: sink.line(id) begins a line, sink.add(view) adds bytes
    // to it (views into the layout's source, in text order), sink.end() ends it.
    template <typename Sink>
    void writeTo(Sink &sink) const {
        // The sink may write over the text behind the line it is given: a line that stays is read
        // before anything is written over it, and a message line's bounds were taken beforehand.
        size_t m = 0, r = 0, page = 0;
        const Id first = layout_.first();
        const size_t size = layout_.source().size();
        for (Id line = first; line != kNone;) {
            const bool message = m < messages_.size() && messages_[m].line == line;
            while (r < messages_.size() && messages_[r].dest() < line)
                ++r;
            if constexpr (Sink::Stretches::value) {
                // The lines up to the next one that a message, a rest or a page header concerns go
                // as they stand, with their line ends, in one piece.
                while (page < pages_.size() && pages_[page] < line)
                    ++page;
                size_t stop = size;
                if (m < messages_.size())
                    stop = std::min(stop, size_t(messages_[m].line));
                if (r < messages_.size())
                    stop = std::min(stop, messages_[r].dest());
                if (page < pages_.size())
                    stop = std::min(stop, pages_[page]);
                if (stop > line) {
                    sink.add(View(b_ + line, stop - line));
                    if (stop < size) {
                        // A line that holds "PAGE" may be a page header, which the lines pass over.
                        line = layout_.isPageHeader(stop) ? layout_.next(stop) : stop;
                        continue;
                    }
                    // The last line gets its line end as a line pass writes it.
                    if (b_[size - 1] == '\r')
                        sink.add("\n");
                    else if (size < 2 || b_[size - 2] != '\r' || b_[size - 1] != '\n')
                        sink.add("\r\n");
                    return;
                }
            }
            View own;
            Id next;
            if (message) {
                next = messages_[m].next();
            } else {
                own = View(b_ + line, layout_.endOf(line) - line);
                next = layout_.next(line);
            }
            sink.line(line);
            if (!message)
                sink.add(own);
            else if (line == first)
                addRest(sink, messages_[m]);
            if (message)
                ++m;
            // The rests' lines follow the text's order (see above).
            for (; r < messages_.size() && messages_[r].dest() == line; ++r)
                if (messages_[r].line != line)
                    addRest(sink, messages_[r]);
            sink.end();
            line = next;
        }
    }

private:
    // A line's message: the line [line, end), the message [at, stop), the call that removes it and
    // its kind, the line its rest ends in, and the line after it (taken beforehand: the sink may
    // have written over the line by the time the walk leaves it). The places are kept in 32 bits
    // (the text is below 4 GB), 28 bytes a message.
    struct Message {
        uint32_t line;
        uint32_t toAt, length, toEnd, toNext;  // toNext 0: the last line
        uint32_t callAndKind;                  // call << 1 | inserted
        uint32_t back;                         // line - dest
        Message(Id line_, size_t end_, size_t at_, size_t stop_, bool inserted, Id next_)
            : line(uint32_t(line_)), toAt(uint32_t(at_ - line_)), length(uint32_t(stop_ - at_)), toEnd(uint32_t(end_ - stop_)),
              toNext(next_ == kNone ? 0 : uint32_t(next_ - end_)), callAndKind(inserted ? 1 : 0), back(0) {}
        size_t at() const { return size_t(line) + toAt; }
        size_t stop() const { return at() + length; }
        size_t end() const { return stop() + toEnd; }
        Id next() const { return toNext == 0 ? kNone : end() + toNext; }
        Id dest() const { return Id(line) - back; }
        void setDest(Id d) { back = uint32_t(line - d); }
        uint32_t call() const { return callAndKind >> 1; }
        void setCall(uint32_t c) { callAndKind = c << 1 | (callAndKind & 1); }
        bool inserted() const { return callAndKind & 1; }
    };

    template <typename Sink>
    void addRest(Sink &sink, const Message &m) const {
        if (m.at() > m.line)
            sink.add(View(b_ + m.line, m.at() - m.line));
        if (m.end() > m.stop())
            sink.add(View(b_ + m.stop(), m.end() - m.stop()));
    }

    // Every line's message, in text order; false when a line holds a word after a PAT and another
    // PAT or word besides.
    bool findMessages() {
        const View s = layout_.source();
        if (s.size() >= (size_t(1) << 32))
            return false;  // the messages keep their places in 32 bits
        std::vector<PatchWord> found;
        if (!words_)
            FindPatchWords(s, 0, s.size(), found);
        const std::vector<PatchWord> &tokens = words_ ? *words_ : found;
        for (size_t i = 0; i < tokens.size();) {
            const Id line = layout_.lineAt(tokens[i].at);
            const size_t lineEnd = layout_.endOf(line);
            size_t j = i;
            int pats = 0, words = 0, wordsAfterPat = 0;
            size_t pat = 0, word = 0;
            int kind = 0;
            for (; j < tokens.size() && tokens[j].at < lineEnd; ++j) {
                if (tokens[j].kind == 3) {
                    if (pages_.empty() || pages_.back() != line)
                        pages_.push_back(line);
                } else if (tokens[j].kind == 0 || tokens[j].kind == 4) {
                    if (pats++ == 0)
                        pat = tokens[j].at;
                } else {
                    ++words;
                    if (pats > 0 && wordsAfterPat++ == 0) {
                        word = tokens[j].at;
                        kind = tokens[j].kind;
                    }
                }
            }
            i = j;
            if (pats == 0 || wordsAfterPat == 0)
                continue;  // no message, and none can come to this line: what moves holds no word
            if (pats != 1 || words != 1)
                return false;
            messages_.emplace_back(line, lineEnd, pat, word + kPatchWords[kind].size(), kind == 1, layout_.next(line));
        }
        return true;
    }

    // Call k removes the k-th distinct text of each kind counted from the end. The texts are
    // counted in a table of the message lines' numbers, open addressing, twice their number.
    void rankCalls() {
        size_t width = 16;
        while (width < 2 * messages_.size())
            width *= 2;
        std::vector<uint32_t> table(width, ~uint32_t(0));
        uint32_t counted[2] = {0, 0};
        for (size_t k = messages_.size(); k-- > 0;) {
            Message &m = messages_[k];
            const View text(b_ + m.at(), m.length);
            size_t h = std::hash<View>{}(text) & (width - 1);
            for (;; h = (h + 1) & (width - 1)) {
                const uint32_t other = table[h];
                if (other == ~uint32_t(0)) {
                    table[h] = uint32_t(k);
                    m.setCall(++counted[m.inserted() ? 0 : 1]);
                    break;
                }
                const Message &o = messages_[other];
                if (o.inserted() == m.inserted() && View(b_ + o.at(), o.length) == text) {
                    m.setCall(o.call());
                    break;
                }
            }
        }
    }

    void findDestinations() {
        const Id first = layout_.first();
        for (size_t k = 0; k < messages_.size(); ++k) {
            Message &m = messages_[k];
            if (m.line == first) {
                m.setDest(first);
                continue;
            }
            const Id before = layout_.before(m.line);
            const bool beforeMoves = k > 0 && messages_[k - 1].line == before && before != first;
            m.setDest(beforeMoves && messages_[k - 1].call() > m.call() ? messages_[k - 1].dest() : before);
        }
    }

    // Whether a PAT or a word could form where two pieces come to meet: the end of a piece that a
    // rest is added to, or that stands before a removed message, would have to end with the start
    // of the word, and a piece that moves would have to begin with its end. Looked at for each
    // word over all such pieces, which takes in every meeting that can happen.
    bool wordsCanForm() const {
        auto endsWithStart = [](View piece, View word) {
            for (size_t k = 1; k < word.size(); ++k)
                if (piece.size() >= k && piece.substr(piece.size() - k) == word.substr(0, k))
                    return true;
            return false;
        };
        auto beginsWithEnd = [](View piece, View word) {
            for (size_t k = 1; k < word.size(); ++k)
                if (piece.substr(0, word.size() - k) == word.substr(k))
                    return true;
            return false;
        };
        // For each word: whether some piece can end with its start, and some begin with its end.
        bool left[4] = {}, right[4] = {};
        auto addLeft = [&](View piece) {
            for (int w = 0; w < 4; ++w)
                left[w] = left[w] || endsWithStart(piece, kPatchWords[w]);
        };
        for (const Message &m : messages_) {
            const View prefix(b_ + m.line, m.at() - m.line), suffix(b_ + m.stop(), m.end() - m.stop());
            for (View piece : {prefix, suffix})
                if (!piece.empty()) {
                    addLeft(piece);
                    for (int w = 0; w < 4; ++w)
                        right[w] = right[w] || beginsWithEnd(piece, kPatchWords[w]);
                }
        }
        // The lines without a message that rests end in.
        size_t k = 0;
        for (const Message &m : messages_) {
            while (k < messages_.size() && messages_[k].line < m.dest())
                ++k;
            if (k == messages_.size() || messages_[k].line != m.dest())
                addLeft(View(b_ + m.dest(), layout_.endOf(m.dest()) - m.dest()));
        }
        for (int w = 0; w < 4; ++w)
            if (left[w] && right[w])
                return true;
        return false;
    }

    const Layout &layout_;
    const char *b_;
    const std::vector<PatchWord> *words_;
    std::vector<Message> messages_;
    std::vector<Id> pages_;  // the lines holding "PAGE", in order
};

}  // namespace logclean
