// What happens to received text on its way into the capture (LOG) file, and the cleaning pass
// that runs once when the capture is closed.
//
// Normalisation of a received chunk, in this order, each step over the whole text:
//   2. eighth bit      codes 129..255 lose 128 (only with "Force incoming data to 7-bit ASCII")
//   3. backspaces      each BS takes the character before it with it; a leading BS goes alone
//   4-5. line ends     CR, LF, CR LF and CR NUL (telnet's bare CR) each end one line, written
//                      CR LF; the writer's LineEnds carries a CR at a chunk's end over to the
//                      next chunk, so a CR LF or CR NUL cut by a chunk's end is still one line end
//   6. NUL removed     every NUL (the pre-extraction box keeps them; its file does not)
// Step 1 of the original, undoing text that a telnet component had widened twice, never applies:
// our telnet line hands over bytes, each widened once to one character.
//
// Cleaning pass (bytes in, bytes out; the row of a cursor position becomes a line break):
//   CR            written; then LF unless the next byte is LF; the next byte is then written as
//                 it is, except ESC, which goes to the ESC rule (a CR LF at the end of the input)
//   printable     8, 9, 10, 32..126 and 160..255 written unchanged
//   ESC [ ...     a control sequence: parameters 0x30..0x3F, intermediates 0x20..0x2F, final
//                 0x40..0x7E. Final H, f or h with a decimal row as first parameter: CR LF when
//                 the row differs from the last row seen (none at first, which counts as 0), and
//                 the row is remembered. Every other sequence (erase, attributes, "?25l", ...) is
//                 dropped; the text after it stays.
//   ESC ] P X ^ _ a control string up to BEL or ESC \, dropped
//   ESC other     intermediates 0x20..0x2F then one final byte, dropped
//   other codes   0..7, 11, 12, 14..26, 28..31, 127..159 dropped
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace capturetext {

// What one received character is by the line-end rule, given whether the character before it
// was a CR (afterCr, updated): the end of a line (CR, or an LF not after a CR), the second half
// of a CR LF or CR NUL (nothing more), or a plain character. The capture writers and the script
// runner's prompt search both read line ends by this one rule.
enum class LineEndStep { Plain, LineEnd, Completes };
inline LineEndStep StepLineEnd(char16_t c, bool &afterCr) {
    const bool after = afterCr;
    afterCr = c == u'\r';
    if (after && (c == u'\n' || c == u'\0'))
        return LineEndStep::Completes;
    if (c == u'\r' || c == u'\n')
        return LineEndStep::LineEnd;
    return LineEndStep::Plain;
}

// The line-end state of one stream of chunks (a capture file, the pre-extraction file).
class LineEnds {
public:
    // The text with every line end written CR LF.
    QString apply(const QString &text);
    void reset() { afterCr_ = false; }

private:
    bool afterCr_ = false;
};

// Steps 2 to 6 for the serial and the telnet writers; ends carries the line-end state from one
// chunk to the next (without it, each chunk stands alone).
QString NormaliseReceived(const QString &text, bool force7Bit, LineEnds &ends);
QString NormaliseReceived(const QString &text, bool force7Bit);
// Steps 3 to 5, for the pre-extraction box.
QString NormaliseForBox(const QString &text, LineEnds &ends);
QString NormaliseForBox(const QString &text);
// Step 6.
QString RemoveNul(const QString &text);

// The box rule of the pre-extraction text: a box holding more than 16000 characters loses its
// first 4096 before an append.
QString TrimPreExtractionBox(const QString &boxText);

// Reads in to its end and writes the cleaned bytes to out. progress gets the count of bytes
// taken at the top of the pass so far (a byte consumed by the CR and ESC rules does not count),
// now and then and once at the end. False when out refused a write.
bool CleanCapture(QIODevice &in, QIODevice &out, const std::function<void(qint64)> &progress = {});
// The same over bytes in memory.
QByteArray CleanCapture(const QByteArray &bytes);

}  // namespace capturetext
