// The capture (LOG) file of the terminal.
#include "terminal/CaptureFile.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/FileTools.h"
#include "platform/OwnFile.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"
#include "terminal/CaptureText.h"

namespace {

platform::Prompter &prompter() { return platform::Prompter::instance(); }

enum class Access { Write, Read };

// The run-time error number a failed file operation stands for.
int ErrorNumber(const QFileDevice &file) {
    switch (file.error()) {
    case QFileDevice::ResourceError: return platform::vberr::kDiskFull;
    case QFileDevice::PermissionsError: return platform::vberr::kPermissionDenied;
    case QFileDevice::OpenError: return platform::vberr::kPathFileAccessError;
    default: return platform::vberr::kDeviceIoError;
    }
}

// The run-time error a failed file operation stands for, with the folder and the cause of a
// failed write, or the file and the cause of a failed read; osError: errno right after the call
// that failed (0 when none is known: the folder, or the file, is asked).
platform::StorageError FileError(const QFileDevice &file, const QString &what, int osError, Access access = Access::Write) {
    const int number = ErrorNumber(file);
    const QString description = what + QStringLiteral(": ") + file.errorString();
    if (access == Access::Read)
        return platform::StorageError(number, description,
                                      platform::StorageFault::reading(file.fileName(), platform::ReadCause(osError, file.fileName())));
    const QString folder = platform::FolderOf(file.fileName());
    return platform::StorageError(number, description, folder, platform::WriteCause(osError, folder));
}

// The same for a replacing writer, which forgets its new file on failure: the target's folder, and
// the cause the writer noted (the folder is asked where it noted none).
platform::StorageError FileError(const platform::ReplacingFile &file, const QString &what) {
    const QString folder = platform::FolderOf(file.target());
    return platform::StorageError(ErrorNumber(file), what + QStringLiteral(": ") + file.errorString(), folder,
                                  platform::WriteCause(file.osError(), folder));
}

// A failure's text for the user: "<number>\r<description>", and the folder or file and the cause
// of a file that could not be written or read.
QString FailureLines(const platform::CaughtError &caught, const std::exception_ptr &failure) {
    QString text = QString::number(caught.number) + u'\r' + caught.description;
    if (const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(failure))
        text += QStringLiteral("\r\r") + fault->text();
    return text;
}

// Why this user may not put a new file in the place of the entry at path (EACCES: the folder may
// not be written; EPERM: the folder has the sticky bit and the entry is another user's), or 0.
int ReplaceRefusal(const QString &path) {
    const QByteArray folder = QFile::encodeName(platform::FolderOf(path));
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    struct stat dir {}, entry {};
    if (::geteuid() != 0 && ::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
        ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && entry.st_uid != ::geteuid() && dir.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

// Closes the descriptor when it goes out of scope (-1: none).
struct CloseLater {
    int fd = -1;
    ~CloseLater() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Removes the file when it goes out of scope.
struct RemoveLater {
    QString path;
    ~RemoveLater() {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

}  // namespace

CaptureFile::CaptureFile(LoadState &state, QObject *parent) : QObject(parent), state_(state) {}

CaptureFile::~CaptureFile() = default;

bool CaptureFile::OpenCaptureFile() {
    const QString ext = state_.env.gsDfltExt.isEmpty() ? QStringLiteral("LOG") : state_.env.gsDfltExt;
    platform::FileRequest request;
    request.title = QStringLiteral("Open Communications Log File");
    request.filter = ext + QStringLiteral(" Files (*.") + ext + QStringLiteral(");;All files (*);;Text Files (*.TXT *.txt)");
    request.directory = state_.output.gaFavouriteFolders[0];
    // The replace question is ours, so the dialog does not ask it a second time.
    request.confirmOverwrite = false;
    QString path;
    for (;;) {
        path = prompter().saveFile(request);
        if (path.isEmpty())
            return false;
        if (!QFileInfo::exists(path))
            break;
        const platform::Answer answer =
            prompter().message(path + QStringLiteral(" already exists.\rDo you want to replace it?"), platform::Buttons::YesNo,
                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        if (answer == platform::Answer::Yes)
            break;
    }
    try {
        openPath(path);
    } catch (...) {
        prompter().message(QStringLiteral("Error opening the file: ") + FailureLines(platform::Caught(), std::current_exception()));
        return false;
    }
    return true;
}

void CaptureFile::openPath(const QString &path) {
    if (isOpen())
        throw platform::VbError(platform::vberr::kFileAlreadyOpen, QStringLiteral("A LOG file is open already: ") + path_);
    const platform::EntryKind kind = platform::EntryKindOfName(path);
    if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::File && kind != platform::EntryKind::Link)
        throw platform::VbError(platform::vberr::kPathFileAccessError, path + u' ' + platform::IsNotText(kind, QStringLiteral("a file")));
    // The capture is made anew, exclusively, beside the name and renamed over it: a symbolic link
    // at the name goes with the name (the file it points to is never written). An existing file
    // stays until something is captured; one that this user may not replace (another user's, in
    // a folder with the sticky bit) is refused now.
    if (kind != platform::EntryKind::Missing) {
        if (const int osError = ReplaceRefusal(path)) {
            const QString description = QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") + qt_error_string(osError);
            const QString folder = platform::FolderOf(path);
            if (osError == EPERM)
                throw platform::StorageError(platform::vberr::kPermissionDenied, description,
                                             platform::StorageFault::writing(folder, QStringLiteral("a file of another user stands at the name ") +
                                                                                         QFileInfo(path).fileName()));
            throw platform::StorageError(platform::vberr::kPermissionDenied, description, folder, osError);
        }
    }
    auto file = std::make_unique<platform::ReplacingFile>(path);
    // Unbuffered: each chunk reaches the system as it is written.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(*file, QStringLiteral("Cannot create ") + path);
    // A new name gets its (empty) file at once, as the user expects to see it.
    if (kind == platform::EntryKind::Missing && !file->placeNow())
        throw FileError(*file, QStringLiteral("Cannot create ") + path);
    file_ = std::move(file);
    path_ = path;
    logEnds_.reset();
    state_.terminal.gCaptureFileNo = 1;
    state_.terminal.gsCaptureFileName = path;
    emit opened(path);
}

void CaptureFile::WriteSerialDataToLog(const QString &text) {
    if (!isOpen())
        return;
    writeText(capturetext::NormaliseReceived(text, state_.terminal.gForce7Bit, logEnds_));
}

void CaptureFile::WriteTelnetDataToLog(const QString &text) {
    // The telnet line hands over bytes widened once: the narrowing of doubly widened text has
    // nothing to undo, and the serial rules apply.
    if (!isOpen())
        return;
    writeText(capturetext::NormaliseReceived(text, state_.terminal.gForce7Bit, logEnds_));
}

void CaptureFile::print_TelnetExtract(const QByteArray &bytes) {
    if (!isOpen())
        return;
    writeOrAsk(bytes);
}

void CaptureFile::writeText(const QString &text) {
    if (!text.isEmpty())
        writeOrAsk(vb::ToAnsi(text));
}

bool CaptureFile::writeOrAsk(const QByteArray &bytes) {
    qint64 done = 0;
    // The bytes go out, then (the first time) the capture takes the place of the old file.
    while (done < bytes.size() || (done > 0 && !file_->placed())) {
        std::optional<platform::StorageError> error;
        if (done < bytes.size()) {
            errno = 0;
            const qint64 n = file_->write(bytes.constData() + done, bytes.size() - done);
            if (n > 0) {
                done += n;
                continue;
            }
            error = FileError(*file_, path_, errno);
            file_->unsetError();
        } else if (!file_->placeNow()) {
            error = FileError(*file_, path_);
        } else {
            break;
        }
        const platform::Answer answer = prompter().message(
            QStringLiteral("Error Writing data to file\r\rERR: ") + QString::number(error->number()) + u'\r' + error->description() +
                QStringLiteral("\r\r") + error->text(),
            platform::Buttons::AbortRetryIgnore, platform::Icon::Exclamation, state_.env.gsAppTitle, 3);
        if (answer == platform::Answer::Retry)
            continue;
        if (answer == platform::Answer::Abort) {
            prompter().message(QStringLiteral("Trelvane will now close the LOG file"), platform::Buttons::OK,
                               platform::Icon::Exclamation, state_.env.gsAppTitle);
            CloseCaptureFile();
            return false;
        }
        return true;   // Ignore: the chunk is skipped
    }
    return true;
}

void CaptureFile::CloseCaptureFile() {
    try {
        if (!isOpen() || state_.terminal.gCaptureFileNo == 0)
            throw platform::ComponentError(platform::comperr::kCloseCapture,
                                           QStringLiteral("Can not close LOG file. File is already close"),
                                           QStringLiteral("modTools.CloseCaptureFile"));
        const QString source = path_;
        const bool captured = file_->placed();
        // The cleaning reads the capture through a descriptor of its own, taken before the close:
        // the capture's name may meanwhile hold something else (another user's link or pipe).
        int reading = -1;
        int readingError = 0;
        if (captured) {
            reading = platform::ReopenToRead(file_->handle());
            readingError = reading < 0 ? errno : 0;
        }
        CloseLater readingGuard{reading};
        // The close is checked too: a file system may refuse what it took earlier only there.
        if (captured) {
            errno = 0;
            file_->close();
            if (file_->error() != QFileDevice::NoError) {
                const platform::StorageError error = FileError(*file_, source, errno);
                file_.reset();
                state_.terminal.gCaptureFileNo = 0;
                throw error;
            }
        }
        // Nothing captured over an old file: the new file goes, the old one stays as it was.
        file_.reset();
        state_.terminal.gCaptureFileNo = 0;
        if (captured)
            clean(source, std::exchange(readingGuard.fd, -1), readingError);
        else
            prompter().message(QStringLiteral("Nothing was captured: ") + source + QStringLiteral(" keeps what it held"),
                               platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
    } catch (...) {
        prompter().message(QStringLiteral("Error:") + FailureLines(platform::Caught(), std::current_exception()),
                           platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
    }
    file_.reset();
    state_.terminal.gCaptureFileNo = 0;
    state_.terminal.gsCaptureFileName.clear();
    path_.clear();
    emit cleaningEnded();
    emit closed();
}

void CaptureFile::clean(const QString &path, int captureFd, int captureError) {
    const QString notCleaned = QStringLiteral("The LOG file %1 was not cleaned and keeps the data as received").arg(path);
    QFile capture(path);  // the name only for the messages: the file is the descriptor's
    if (captureFd < 0 || !capture.open(captureFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (captureFd >= 0)
            ::close(captureFd);
        throw platform::StorageError(platform::vberr::kPathFileAccessError, notCleaned,
                                     platform::StorageFault::reading(path, captureError != 0 ? captureError : EBADF));
    }
    RemoveLater copyPath{modTools::GetTempFile(platform::Paths::workFolder(), u"CLO")};
    if (copyPath.path.isEmpty())
        throw platform::VbError(platform::vberr::kPathFileAccessError,
                                notCleaned + QStringLiteral(": no temporary file could be made in ") + platform::Paths::workFolder());
    // The copy is opened once, for writing and reading back through the same descriptor, and only
    // as the file just made there (never a link or a pipe put at its name).
    QFile copy;
    errno = 0;
    // Unbuffered: a short write shows in write()'s result, never as a silently shorter copy.
    if (!platform::OpenOwnFile(copy, copyPath.path, QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
        copy.setFileName(copyPath.path);
        throw FileError(copy, notCleaned, errno);
    }
    for (;;) {
        errno = 0;
        const QByteArray block = capture.read(1 << 16);
        if (block.isEmpty())
            break;
        errno = 0;
        if (copy.write(block) != block.size())
            throw FileError(copy, notCleaned, errno);
    }
    if (capture.error() != QFileDevice::NoError)
        throw FileError(capture, notCleaned, errno, Access::Read);
    capture.close();
    errno = 0;
    if (!copy.flush() || !copy.seek(0))
        throw FileError(copy, notCleaned, errno);
    emit cleaningStarted(copy.size() + 1);
    if (copy.size() == 0) {
        prompter().message(QStringLiteral("File is empty"), platform::Buttons::OK, platform::Icon::Information,
                           state_.env.gsAppTitle);
        return;
    }
    platform::ReplacingFile cleaned(path);
    if (!cleaned.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(cleaned, notCleaned);
    const bool written = capturetext::CleanCapture(copy, cleaned, [this](qint64 value) { emit cleaningProgress(value); });
    if (!written) {
        const platform::StorageError error = FileError(cleaned, notCleaned);
        cleaned.cancelWriting();
        throw error;
    }
    // A write the system refused late shows here; the capture then stays as it was.
    if (!cleaned.commit())
        throw FileError(cleaned, notCleaned);
}

void CaptureFile::openTempCapture(const QString &path) {
    temp_.close();
    errno = 0;
    // The file just made in the work folder, opened again only as that: never through a link or
    // a pipe put at its name.
    if (!platform::OpenOwnFile(temp_, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const int osError = errno;
        temp_.setFileName(path);
        throw FileError(temp_, QStringLiteral("Cannot open ") + path, osError);
    }
    tempEnds_.reset();
    state_.terminal.gTempFileNo = 2;
}

void CaptureFile::closeTempCapture() {
    temp_.close();
    state_.terminal.gTempFileNo = 0;
}

QString CaptureFile::normaliseForTemp(const QString &text) { return capturetext::NormaliseForBox(text, tempEnds_); }

void CaptureFile::writeTempCapture(const QString &text) {
    const QByteArray bytes = vb::ToAnsi(capturetext::RemoveNul(text));
    errno = 0;
    if (!temp_.isOpen() || temp_.write(bytes) != bytes.size()) {
        const platform::StorageError error = FileError(temp_, temp_.fileName(), errno);
        temp_.unsetError();
        throw error;
    }
}
