// What a script's wait searches for its prompt: the received bytes read by the capture's line-end
// rule (CR, LF, CR LF and CR NUL each one line end, read CR LF), without NULs, and without their
// eighth bit when "Force incoming data to 7-bit ASCII" is ticked. So a "vblf" prompt is met
// whichever way the PBX ends its lines, on either line, whether or not a LOG file is open.
//
// PromptScan follows the telnet line, whose bytes stay in the line until the runner takes them:
// each byte is read once, as it comes, and searched once per prompt; it holds the read form of
// the bytes still waiting and of the last kKept bytes taken (or as many as the longest prompt
// needs), so a prompt cut by a chunk's end is still found, however long the PBX goes on without
// a prompt.
//
// AnswerScan follows the serial line's answer to a command through a PromptScan: which of the
// texts the wait looks for (prompts, overlay and modem answers, the echo of the command) the
// answer holds. The answer may be cut after the echo; it then holds only what follows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace promptscan {

class PromptScan {
public:
    static constexpr int kKept = 256;

    // A new wait; afterCr: the last byte handed on before it was a CR; longest: the length of the
    // longest pattern the wait searches for.
    void restart(bool force7Bit, bool afterCr, qsizetype longest = 0);
    // Reads the bytes that follow, in the line, those read before.
    void feed(const QByteArray &fresh);
    // The waiting bytes read so far.
    int64_t read() const { return readTo_ - takenTo_; }
    // The first occurrence of the pattern that ends in what was read since the last searched():
    // the count of waiting bytes through its end (0 when its end was taken already, in a chunk
    // handed on before it was searched), or -1 when there is none.
    int64_t find(const QByteArray &pattern) const;
    // Everything read has been searched for the prompts of the wait.
    void searched() { searched_ = text_.size(); }
    // n waiting bytes were taken out of the line (read ones first).
    void taken(int64_t n);
    // Forgets the read form through the end of the first occurrence of the pattern that ends in
    // what was read since the last searched(): a search finds only what follows it, all of which
    // counts as not searched. False (nothing forgotten) when there is none.
    bool forgetThrough(const QByteArray &pattern);
    // The read form held (the search window).
    qsizetype held() const { return text_.size(); }
    // The last byte read was a CR: a LF or NUL first in what follows completes its line end.
    bool afterCr() const { return afterCr_; }

private:
    // Where the first occurrence of the pattern that ends in what was read since the last
    // searched() starts in text_, or -1.
    qsizetype firstNew(const QByteArray &pattern) const;

    QByteArray text_;              // the read form
    std::vector<int64_t> end_;     // for each byte of text_: where its source byte ends in the line's stream
    qsizetype searched_ = 0;       // text_ before this was searched
    int64_t readTo_ = 0;           // bytes of the stream read
    int64_t takenTo_ = 0;          // bytes of the stream taken out of the line
    qsizetype keep_ = kKept;       // read form kept of the bytes taken
    bool force7Bit_ = false;
    bool afterCr_ = false;
};

class AnswerScan {
public:
    // A new answer, searched for the texts (an empty text is always held; one with a character
    // outside the code page never); force7Bit and afterCr as for PromptScan.
    void restart(const QStringList &texts, bool force7Bit, bool afterCr);
    // Reads and searches the bytes that follow those fed before.
    void feed(const QByteArray &fresh);
    // The answer holds text k.
    bool holds(int k) const { return found_[static_cast<std::size_t>(k)]; }
    // Cuts the answer after the first occurrence of text k in it, when it holds it: the answer
    // is then what was read after it. Call it after the feed that found text k, before the next.
    bool cutAfter(int k);
    // The answer's length, in the read form.
    int64_t length() const { return length_; }
    // The read form held, at most the longest text and a little more besides the last feed.
    qsizetype held() const { return scan_.held(); }
    bool afterCr() const { return scan_.afterCr(); }

private:
    void search();

    PromptScan scan_;
    std::vector<QByteArray> texts_;   // as bytes of the code page
    std::vector<bool> possible_;      // the text is in the code page
    std::vector<bool> found_;
    int64_t length_ = 0;
};

}  // namespace promptscan
