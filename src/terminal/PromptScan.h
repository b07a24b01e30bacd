// What a script's wait searches for its prompt: the received bytes read by the capture's line-end
// rule (CR, LF, CR LF and CR NUL each one line end, read CR LF), without NULs, and without their
// eighth bit when "Force incoming data to 7-bit ASCII" is ticked. So a "vblf" prompt is met
// whichever way the PBX ends its lines, on either line, whether or not a LOG file is open.
//
// PromptScan follows the telnet line, whose bytes stay in the line until the runner takes them:
// each byte is read once, as it comes, and searched once per prompt; it holds the read form of
// the bytes still waiting and of the last kKept bytes taken (so a prompt cut by a chunk's end is
// still found), however long the PBX goes on without a prompt.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace promptscan {

// The read form of a chunk; afterCr carries a CR at its end over to the next chunk.
QByteArray Read(const QByteArray &raw, bool force7Bit, bool &afterCr);

class PromptScan {
public:
    static constexpr int kKept = 256;

    // A new wait; afterCr: the last byte handed on before it was a CR.
    void restart(bool force7Bit, bool afterCr);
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
    // The read form held (the search window), for the tests.
    qsizetype held() const { return text_.size(); }

private:
    QByteArray text_;              // the read form
    std::vector<int64_t> end_;     // for each byte of text_: where its source byte ends in the line's stream
    qsizetype searched_ = 0;       // text_ before this was searched
    int64_t readTo_ = 0;           // bytes of the stream read
    int64_t takenTo_ = 0;          // bytes of the stream taken out of the line
    bool force7Bit_ = false;
    bool afterCr_ = false;
};

}  // namespace promptscan
