// Text files with the runtime's line rules: buffered reader with byte positions, CR LF writer.
#include "platform/vb/TextFile.h"

#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/LineEnds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {
namespace {

constexpr qint64 kBufferSize = 64 * 1024;
// A replaced working copy at least this large is let go by a worker thread.
constexpr qint64 kReleaseLaterSize = 1024 * 1024;

using platform::VbError;
namespace vberr = platform::vberr;

// "File not found: /home/me/site.log": the runtime's text, and which file.
[[noreturn]] void raiseFor(int number, const QString &path) {
    throw VbError(number, VbError::standardText(number) + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

// The same for a file that could not be written, with the system's reason.
[[noreturn]] void raiseWriteFor(int number, const QString &path, int osError) {
    throw platform::StorageError(number, VbError::standardText(number) + QStringLiteral(": ") + QDir::toNativeSeparators(path),
                                 platform::FolderOf(path), platform::WriteCause(osError, platform::FolderOf(path)));
}

// Why a file could not be opened, as the runtime numbers it.
int openFailureNumber(const QString &path, bool forWriting) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return vberr::kPathNotFound;
    if (info.isDir())
        return vberr::kPathFileAccessError;
    if (!forWriting && !info.exists())
        return vberr::kFileNotFound;
    if (info.exists() && (forWriting ? !info.isWritable() : !info.isReadable()))
        return vberr::kPermissionDenied;
    return vberr::kPathFileAccessError;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TextReader

TextReader::TextReader() = default;

TextReader::TextReader(const QString &path) : path_(path) {
    auto file = std::make_unique<QFile>(path);
    // Only a regular file is a text file; a named pipe or a device is told by what it is, opened
    // without waiting for a writer that may never come.
    platform::EntryKind kind = platform::EntryKind::Missing;
    if (!platform::OpenFileToRead(*file, path, &kind)) {
        const int osError = errno;
        platform::RaiseIfNotAFile(vberr::kPathFileAccessError, path, kind);
        // A file there that this user may not read is no fault of its content: told with its cause.
        if (osError == EACCES || osError == EPERM)
            platform::RaiseReadFault(vberr::kPermissionDenied, path, osError);
        raiseFor(openFailureNumber(path, false), path);
    }
    device_ = file.get();
    owned_ = std::move(file);
}

TextReader::TextReader(QIODevice *device) : device_(device) {
    if (device_)
        bufferStart_ = device_->pos();
}

TextReader TextReader::fromBytes(const QByteArray &bytes, const QString &path) {
    TextReader reader;
    reader.path_ = path;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    reader.device_ = buffer.get();
    reader.owned_ = std::move(buffer);
    return reader;
}

TextReader::TextReader(TextReader &&) noexcept = default;
TextReader &TextReader::operator=(TextReader &&) noexcept = default;
TextReader::~TextReader() = default;

// Moves the window on: the buffer is used up, read the next block. False at the end of the data.
bool TextReader::refill() {
    bufferStart_ += bufferLen_;
    bufferLen_ = 0;
    bufferPos_ = 0;
    if (!device_)
        return false;
    if (buffer_.size() < kBufferSize)
        buffer_.resize(kBufferSize);
    errno = 0;
    const qint64 n = device_->read(buffer_.data(), kBufferSize);
    if (n < 0) {
        if (!path_.isEmpty())
            platform::RaiseReadFault(vberr::kDeviceIoError, path_, errno);
        raiseFor(vberr::kDeviceIoError, path_);
    }
    bufferLen_ = n;
    return n > 0;
}

bool TextReader::atEnd() {
    return bufferPos_ >= bufferLen_ && !refill();
}

QByteArray TextReader::readLineBytes() {
    if (atEnd())
        throw VbError(vberr::kInputPastEndOfFile);
    QByteArray line;
    for (;;) {
        if (bufferPos_ >= bufferLen_ && !refill())
            return line;  // the last line of a file that does not end with a line end
        const QByteArrayView window(buffer_.constData() + bufferPos_, bufferLen_ - bufferPos_);
        const LineEnd e = NextLineEnd(window, 0);
        line.append(window.first(e.end));
        bufferPos_ += e.next;
        if (e.end == window.size())
            continue;  // no line end in this block: the line goes on in the next one
        // A CR last in its block: an LF first in the next block still belongs to this line end.
        if (e.end + 1 == window.size() && refill())
            bufferPos_ += LineEndRest(QByteArrayView(buffer_.constData(), bufferLen_));
        return line;
    }
}

QByteArrayView TextReader::readLineView() {
    if (atEnd())
        throw VbError(vberr::kInputPastEndOfFile);
    // The usual case: the whole line and the byte after its CR are in the buffer.
    const QByteArrayView window(buffer_.constData() + bufferPos_, bufferLen_ - bufferPos_);
    const LineEnd e = NextLineEnd(window, 0);
    if (e.end + 1 < window.size()) {
        bufferPos_ += e.next;
        return window.first(e.end);
    }
    spill_ = readLineBytes();
    return spill_;
}

QString TextReader::readLine() { return FromAnsi(readLineBytes()); }

void TextReader::seek(qint64 offset) {
    if (offset < 0)
        offset = 0;
    if (offset >= bufferStart_ && offset <= bufferStart_ + bufferLen_) {
        bufferPos_ = offset - bufferStart_;
        return;
    }
    if (!device_)
        return;
    const qint64 end = device_->size();
    if (offset > end)
        offset = end;
    if (!device_->seek(offset))
        raiseFor(vberr::kDeviceIoError, path_);
    bufferStart_ = offset;
    bufferLen_ = 0;
    bufferPos_ = 0;
}

qint64 TextReader::size() const { return device_ ? device_->size() : 0; }

void TextReader::close() {
    if (device_)
        bufferStart_ = size();
    bufferLen_ = 0;
    bufferPos_ = 0;
    device_ = nullptr;
    owned_.reset();
}

// ---------------------------------------------------------------------------------------------
// TextWriter

TextWriter::TextWriter(const QString &path, Mode mode) : path_(path), mode_(mode) {
    QIODevice::OpenMode flags = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (mode == Mode::Replace) {
        // The new content goes to a new file beside the target, which is renamed over it only
        // when complete: a cancelled, failed or interrupted rewrite never leaves a half file, and
        // a symbolic link at the name is replaced, never written through.
        file_ = std::make_unique<platform::ReplacingFile>(path);
    } else if (mode == Mode::ReplaceCopy) {
        // The same through a temporary file of our own, renamed without a flush to the disk.
        if (QFileInfo(path).isDir())
            raiseWriteFor(openFailureNumber(path, true), path, EISDIR);
        if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
            raiseWriteFor(openFailureNumber(path, true), path, EACCES);
        auto temp = std::make_unique<QTemporaryFile>(path + QStringLiteral(".XXXXXX"));
        errno = 0;
        if (!temp->open())
            raiseWriteFor(openFailureNumber(path, true), path, errno);
        file_ = std::move(temp);
        buffer_.reserve(kBufferSize);
        return;
    } else {
        file_ = std::make_unique<QFile>(path);
        flags |= mode == Mode::Append ? QIODevice::Append : QIODevice::Truncate;
    }
    if (QFileInfo(path).isDir())
        raiseWriteFor(openFailureNumber(path, true), path, EISDIR);
    errno = 0;
    if (!file_->open(flags))
        raiseWriteFor(openFailureNumber(path, true), path, errno);
    buffer_.reserve(kBufferSize);
}

TextWriter::~TextWriter() {
    if (!file_ || !file_->isOpen())
        return;
    if (replacing()) {
        file_.reset();  // the temporary file is removed; the target stays as it was
        return;
    }
    try {
        close();
    } catch (const VbError &) {
        // A destructor cannot report; callers that care call close().
    }
}

void TextWriter::writeBytes(QByteArrayView bytes) {
    if (!file_ || !file_->isOpen())
        raiseFor(vberr::kBadFileNameOrNumber, path_);
    written_ += bytes.size();
    if (buffer_.size() + bytes.size() > kBufferSize) {
        flushBuffer();
        if (bytes.size() >= kBufferSize) {
            errno = 0;
            const qint64 n = file_->write(bytes.data(), bytes.size());
            savedErrno_ = errno;
            if (n != bytes.size())
                raiseWriteFailure();
            return;
        }
    }
    buffer_.append(bytes.data(), bytes.size());
}

void TextWriter::write(QStringView text) { writeBytes(ToAnsi(text)); }

void TextWriter::writeLineBytes(QByteArrayView line) {
    writeBytes(line);
    writeBytes(QByteArrayView("\r\n", 2));
}

void TextWriter::writeLine(QStringView line) { writeLineBytes(ToAnsi(line)); }

void TextWriter::flushBuffer() {
    if (buffer_.isEmpty())
        return;
    const qint64 size = buffer_.size();
    errno = 0;
    const qint64 n = file_->write(buffer_.constData(), size);
    savedErrno_ = errno;
    buffer_.clear();
    if (n != size)
        raiseWriteFailure();
}

// Closes without keeping anything half written (Replace mode) and raises 61 or 57.
void TextWriter::raiseWriteFailure() {
    const int number = savedErrno_ == ENOSPC ? vberr::kDiskFull : vberr::kDeviceIoError;
    buffer_.clear();
    if (replacing())
        file_.reset();  // the temporary file is removed
    else
        file_->close();
    raiseWriteFor(number, path_, savedErrno_);
}

void TextWriter::close() {
    if (!file_ || !file_->isOpen())
        return;
    flushBuffer();
    if (mode_ == Mode::Replace) {
        auto *save = static_cast<platform::ReplacingFile *>(file_.get());
        const bool committed = save->commit();
        savedErrno_ = save->osError();
        if (!committed)
            raiseWriteFailure();
        file_.reset();
        return;
    }
    if (mode_ == Mode::ReplaceCopy) {
        commitCopy();
        return;
    }
    if (file_->error() != QFileDevice::NoError) {
        savedErrno_ = errno;
        raiseWriteFailure();
    }
    file_->close();
}

// The temporary file, complete, takes the target's place (with the permissions of the regular
// file it replaces, else owner-only: these copies hold the customer's data); until then the
// target stays as it was. A symbolic link at the name is replaced like a file, never followed. An existing target is swapped with the temporary file in one
// step and its old content then removed: a rename over it would make the file system write the
// new content out at once, which a working copy does not need.
void TextWriter::commitCopy() {
    auto *temp = static_cast<QTemporaryFile *>(file_.get());
    errno = 0;
    if (!temp->flush() || temp->error() != QFileDevice::NoError) {
        savedErrno_ = errno;
        raiseWriteFailure();
    }
    const QByteArray from = QFile::encodeName(temp->fileName());
    const QByteArray to = QFile::encodeName(path_);
    struct stat st {};
    const bool exists = ::lstat(to.constData(), &st) == 0;
    // The mode of the file replaced only when it is the user's own.
    ::fchmod(temp->handle(), exists && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() ? st.st_mode & 0777 : 0600);
    // Closed (and its close checked) before it takes the name; a second descriptor tells after
    // the rename whether the name is the file written.
    const int written = ::fcntl(temp->handle(), F_DUPFD_CLOEXEC, 0);
    errno = 0;
    temp->close();
    if (written < 0 || temp->error() != QFileDevice::NoError) {
        savedErrno_ = errno != 0 ? errno : EIO;
        if (written >= 0)
            ::close(written);
        raiseWriteFailure();
    }
    errno = 0;
    bool swapped = false;
#ifdef RENAME_EXCHANGE
    swapped = exists && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
#endif
    if (!swapped && std::rename(from.constData(), to.constData()) != 0) {
        savedErrno_ = errno;
        ::close(written);
        raiseWriteFailure();
    }
    struct stat mine {}, named {};
    const bool placed = ::fstat(written, &mine) == 0 && ::lstat(to.constData(), &named) == 0 &&
                        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
    ::close(written);
    if (!placed) {
        // Another user changed the folder's entries meanwhile: nothing more is removed by name.
        temp->setAutoRemove(false);
        file_.reset();
        raiseWriteFor(vberr::kPathFileAccessError, path_, platform::kNameTakenOver);
    }
    // After a swap the temporary file holds the old content: it is removed with it. Freeing a
    // large file's cached pages takes about as long as writing them, so the old content is kept
    // open while its name is removed and let go by a worker thread.
    int old = -1;
    if (swapped && QFileInfo(temp->fileName()).size() >= kReleaseLaterSize)
        old = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    temp->setAutoRemove(swapped);
    temp->close();
    file_.reset();
    if (old >= 0)
        QThreadPool::globalInstance()->start([old] { ::close(old); });
}

void TextWriter::discard() {
    buffer_.clear();
    if (!file_ || !file_->isOpen())
        return;
    if (replacing())
        file_.reset();  // the temporary file is removed
    else
        file_->close();
}

}  // namespace vb
