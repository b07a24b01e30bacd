// Single-byte text files with the runtime's line rules: the reader every LOG reader and LOG pass
// uses, and the matching writer of ANSI text lines.
//
// Line rules (the runtime's Line Input), those of vb::NextLineEnd in LineEnds.h:
//   - a line ends at a CR; an LF directly after that CR belongs to the line end;
//   - a lone LF is an ordinary character of the line (captures hold them, and the readers of the
//     original program saw them as part of the text, so we must too);
//   - the end of the file is reported as soon as no byte is left, that is right after the last
//     line has been read; reading a line there is "Input past end of file" (62).
// Bytes become text through the code page (vb::FromAnsi), text becomes bytes through vb::ToAnsi.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

class QIODevice;
class QFileDevice;

namespace vb {

// Reads a text file line by line from its current position. Buffered: reading a whole file is
// linear in its size. The read position is a byte offset, so a section scan can note where a
// line starts and come back to it.
class TextReader {
public:
    // Opens the file for reading. Raises VbError 53 (file not found), 76 (path not found),
    // 70 (permission denied) or 75 (anything else, e.g. a folder), naming the path.
    explicit TextReader(const QString &path);
    // Reads from a random-access device the caller keeps open (a QBuffer in a test), from its
    // current position. The device is not owned.
    explicit TextReader(QIODevice *device);
    // Reads from bytes already in memory; `path` names the file they were read from, if any.
    static TextReader fromBytes(const QByteArray &bytes, const QString &path = QString());

    TextReader(TextReader &&) noexcept;
    TextReader &operator=(TextReader &&) noexcept;
    ~TextReader();

    // The next line without its line end, decoded through the code page. Raises VbError 62 at
    // the end of the file, 57 when the device fails.
    QString readLine();
    // The same line as raw bytes.
    QByteArray readLineBytes();
    // The same line as a view of the reader's own bytes, valid until the next call on the reader
    // (no copy for most lines: the fastest way through a large file).
    QByteArrayView readLineView();
    // True when no byte is left to read (the runtime's EOF).
    bool atEnd();

    // 0-based offset of the next byte to read.
    qint64 tell() const { return bufferStart_ + bufferPos_; }
    // The runtime's read position (Seek): the 1-based offset of the next byte to read.
    qint64 readPosition() const { return tell() + 1; }
    // Moves the read position to a 0-based offset (at or past the size: the end of the file).
    void seek(qint64 offset);
    // The file's length in bytes (the runtime's LOF).
    qint64 size() const;
    // The path the reader was opened on (empty for a device, or bytes not named by a path).
    const QString &path() const { return path_; }
    // Closes the file; the reader is at its end afterwards.
    void close();

private:
    TextReader();
    bool refill();

    QString path_;
    std::unique_ptr<QIODevice> owned_;
    QIODevice *device_ = nullptr;
    QByteArray buffer_;
    QByteArray spill_;        // a line that did not fit in the buffer, for readLineView
    qint64 bufferStart_ = 0;  // device offset of buffer_[0]
    qint64 bufferLen_ = 0;    // valid bytes in buffer_
    qint64 bufferPos_ = 0;    // next byte in buffer_
};

// Writes a text file: lines end with CR LF, text is converted through the code page (a character
// the page lacks becomes "?"). Buffered.
class TextWriter {
public:
    enum class Mode {
        Create,   // a new file, or the existing one emptied (Open For Output)
        Append,   // written after the file's end (Open For Append)
        Replace,  // the new content replaces the file only when close() completes; until then,
                  // and after a failure or without close(), the file stays as it was
        ReplaceCopy,  // as Replace, but the new content is not flushed to the disk before it takes
                      // the file's place: for the disposable copies the program makes itself
                      // (a LOG working copy, made again by every load)
    };

    // Opens the file. Raises VbError 76 (path not found), 70 (permission denied) or 75.
    explicit TextWriter(const QString &path, Mode mode = Mode::Create);
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;
    // Create and Append: flushes and closes, ignoring failures (call close() to see them).
    // Replace: without a completed close() the written content is dropped.
    ~TextWriter();

    // The text followed by CR LF.
    void writeLine(QStringView line);
    void writeLineBytes(QByteArrayView line);
    // Text or bytes without a line end.
    void write(QStringView text);
    void writeBytes(QByteArrayView bytes);

    // Writes out what is buffered and closes the file; in Replace mode the new content takes the
    // file's place now. Raises VbError 61 (disk full) or 57 (device I/O error), naming the path,
    // when the content could not be written completely; in Replace mode the file is then unchanged.
    void close();
    // Replace mode: drops the new content; the file stays as it was.
    void discard();
    // Bytes written so far (buffered ones included).
    qint64 size() const { return written_; }
    const QString &path() const { return path_; }

private:
    void flushBuffer();
    void commitCopy();
    [[noreturn]] void raiseWriteFailure();
    bool replacing() const { return mode_ == Mode::Replace || mode_ == Mode::ReplaceCopy; }

    QString path_;
    Mode mode_;
    std::unique_ptr<QFileDevice> file_;
    QByteArray buffer_;
    qint64 written_ = 0;
    int savedErrno_ = 0;
};

}  // namespace vb
