// Cleaning of a LOG file: a raw capture of a terminal dialogue with the PBX holds stray control
// bytes, bytes with the eighth bit set, lone CRs or LFs, TABs, page headers of long printouts and
// system messages printed into the middle of a printout (timer, diagnostic, I/O, BUG and patch
// messages, idle-display lines). Before the marker lines can be inserted and the file read, the
// working copy is cleaned in place by one byte pass and a series of line passes:
//
//   byte pass    line ends repaired to CR LF, TAB -> three blanks, high bytes folded, controls dropped
//   page         "PAGE nnn" header lines dropped
//   patch        patch messages removed (RemovePatchInfo, repeated until none is left)
//   timer        TIM/DTC/IOD/BSD messages dropped, the two halves of the split line joined
//   BUG          BUG messages reduced to the text after their hexadecimal words
//   blank        blank lines dropped
//   idle         IDLE_SET_DISPLAY lines dropped
//   stars        every "***" becomes "****"
//   set type     a line holding "TYPE 2000 DES " joined with the line after it
//
// The passes run on the file's content in memory and the result replaces the file only at the
// end, through a temporary file beside it: a cancelled or failed clean leaves the file byte for
// byte as it was. The working copy's new content is not flushed to the disk (every load makes
// the copy again); the pre-extraction files' is.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class LoadContext;

namespace platform {
class MessageLoopTurner;
}
namespace vb {
class TextWriter;
}

namespace modLOGManip {

// Cleans the LOG file at the path in place (the FBP route's working copy). The release major is
// not used. While the byte pass runs the context's status reads "Cleaning LOG file", its progress
// goes from 0 to the file's size (maximum: size + 1) and its ESC hint is shown; the message loop
// gets turns, and when the context's cancel has been requested the clean stops with the silent
// ComponentError 1. Any other failure is ComponentError 200 with the failure's description (for
// example "Input past end of file" for a file that has no line left to clean, or "File not found: ...").
// Gives the file's new content, so that the step after it need not read the file again.
QByteArray CleanLogFile(const QString &path, int releaseMajor, LoadContext &context);

// The same clean of the file's content already in memory (the working copy as the load read it):
// the same status, progress, cancel points and errors, the same cleaned text given back; the file
// is neither read nor written (the commenting writes the working copy once, with its markers).
QByteArray CleanLogText(QByteArray raw, int releaseMajor, LoadContext &context);

// One pass of patch-message removal. Finds the last text of each kind, from "PAT" to the end of
// "INSERTED" or of "REMOVED", removes every occurrence of it and joins what is left of such a
// line to the line before (an empty line stands in its place). False when the file holds no
// patch message (it is then not rewritten). Callers repeat it, giving the message loop a turn
// between calls, until it returns false. Failures: ComponentError 295 "An error occured while
// removing Patch information from the LOG file", CR, the failure's description.
bool RemovePatchInfo(const QString &path);

// The light clean of a pre-extraction capture: page header lines and blank lines dropped, in
// place. Failures: ComponentError 200 with the failure's description.
void CleanPreExtractionFile(const QString &path);

}  // namespace modLOGManip

// The cleaning's building blocks on text in memory, for the cleaning itself, its tests and its
// benchmark.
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

// The byte pass, fed with the file block by block: line ends repaired to CR LF, a TAB written as
// three blanks, bytes 129 and above folded down by 128 where that gives a kept byte, everything
// outside the kept set (8, 9, 10, 13, 32 to 127) dropped.
class BytePass {
public:
    explicit BytePass(qint64 expectedSize = 0);
    // Cleans the next bytes. The turner, when given, is asked for a message-loop turn as the
    // bytes go by (it turns the loop only every few dozen milliseconds).
    void feed(QByteArrayView bytes, platform::MessageLoopTurner *turner = nullptr);
    // The cleaned bytes.
    QByteArray takeText();
    // The cleaned bytes as lines.
    Lines finish() { return Lines::split(takeText()); }

private:
    void grow(qint64 needed);

    QByteArray out_;
    char *base_ = nullptr;        // out_'s data, written through directly
    qint64 used_ = 0;
    unsigned char previous_ = 0;  // the last byte read, after folding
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
    // Where the line as written ends (the offset of its CR, or the end of the text).
    Id endOf(Id line) const;
    // The line that starts after a line ending at `end` (page headers included); kNone at the end.
    Id startAfter(Id end) const;
    bool isPageHeader(Id line) const;

private:
    QByteArray text_;
    std::map<Id, std::string> changed_;
};

// One call of the patch removal on lines in memory; false when none was found.
bool RemovePatchOnce(Lines &text);
// The patch removal repeated until it finds nothing, with the same result as calling
// RemovePatchOnce until it returns false, but without rescanning the whole text each time.
// `between` is called between two removals.
void RemoveAllPatches(Lines &text, const std::function<void()> &between = {});
void RemoveAllPatches(TextLines &text, const std::function<void()> &between = {});

}  // namespace logclean
