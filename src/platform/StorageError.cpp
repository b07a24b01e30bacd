// Failures to write, with the folder and the cause.
#include "platform/StorageError.h"

#include "platform/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void RethrowIfStorageError(const std::exception_ptr &failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const StorageFault &) {
        throw;
    } catch (...) {
    }
}

std::optional<StorageFault> StorageFaultOf(const std::exception_ptr &failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const StorageFault &fault) {
        return fault;
    } catch (...) {
    }
    return std::nullopt;
}

void RaiseWriteFault(int number, const QString &path, int osError) {
    const QString folder = FolderOf(path);
    throw StorageError(number, VbError::standardText(number) + QStringLiteral(": ") + QDir::toNativeSeparators(path),
                       folder, WriteCause(osError, folder));
}

void RaiseReadFault(int number, const QString &path, int osError) {
    throw StorageError(number, VbError::standardText(number) + QStringLiteral(": ") + QDir::toNativeSeparators(path),
                       StorageFault::reading(path, ReadCause(osError, path)));
}

QString FolderOf(const QString &filePath) { return QFileInfo(filePath).absolutePath(); }

QString StorageReason(int osError) {
    switch (osError) {
    case 0:
        return QStringLiteral("the file could not be written completely");
    case kForeignFileAtName:
        return QStringLiteral("a file of another user stands at that name");
    case kNameTakenOver:
        return QStringLiteral("another user moved or replaced the file while it was saved; what was written was removed");
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota of the user is used up");
    case EFBIG:
        return QStringLiteral("the file is too large for the file system");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder may not be written to");
    case ENOTDIR:
        return QStringLiteral("the folder cannot be made: a file stands in its path");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    case EIO:
        return QStringLiteral("the disk failed to read or write (input/output error)");
    case EISDIR:
        return QStringLiteral("a folder stands where the file should be");
    case ENAMETOOLONG:
        return QStringLiteral("the path is too long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    default:
        return QString::fromLocal8Bit(std::strerror(osError));
    }
}

QString ReadReason(int osError) {
    switch (osError) {
    case 0:
        return QStringLiteral("the file could not be read completely");
    case EACCES:
    case EPERM:
        return QStringLiteral("the file may not be read by this user");
    case ENOENT:
        return QStringLiteral("the file does not exist");
    case ENOTDIR:
        return QStringLiteral("a file stands in its folder's path");
    case EISDIR:
        return QStringLiteral("it is a folder, not a file");
    case EIO:
        return StorageReason(EIO);
    case ENAMETOOLONG:
    case EMFILE:
    case ENFILE:
        return StorageReason(osError);
    default:
        return QString::fromLocal8Bit(std::strerror(osError));
    }
}

int FolderWriteError(const QString &folder, qint64 bytes) {
    // A missing folder is not made here: only why it is missing is told.
    if (!QFileInfo(folder).isDir()) {
        QString existing = QFileInfo(folder).absoluteFilePath();
        while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
            existing = QFileInfo(existing).absolutePath();
        return QFileInfo(existing).isDir() ? ENOENT : ENOTDIR;
    }
    // A file without a name in the folder: it goes when it is closed or the program ends.
    errno = 0;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        // A file system without such files: the cause stays unknown rather than leave a name.
        return error == EOPNOTSUPP || error == EISDIR || error == EINVAL ? 0 : error;
    }
    // The bytes in blocks, so that a full disk shows. A short write is followed by one for the
    // rest, whose failure tells why (a disk just full, or a file size limit, that let part of it
    // through).
    const QByteArray block(4096, '\0');
    int error = 0;
    for (qint64 done = 0; done < qMax<qint64>(bytes, 1);) {
        errno = 0;
        const qint64 want = qMin<qint64>(block.size() - done % block.size(), qMax<qint64>(bytes, 1) - done);
        const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(want));
        if (n <= 0) {
            error = n < 0 && errno != 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    ::close(fd);
    return error;
}

int WriteCause(int osError, const QString &folder) { return osError != 0 ? osError : FolderWriteError(folder); }

int ReadCause(int osError, const QString &file) {
    if (osError != 0)
        return osError;
    // Without blocking on a pipe or a device that waits for a writer.
    errno = 0;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

StorageFault::StorageFault(const QString &folder, int osError)
    : folder_(QDir::toNativeSeparators(QDir::cleanPath(folder))), reason_(StorageReason(osError)), cause_(osError) {}

StorageFault StorageFault::reading(const QString &file, int osError) {
    StorageFault fault;
    fault.access_ = Access::Read;
    fault.file_ = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    fault.folder_ = QDir::toNativeSeparators(QDir::cleanPath(FolderOf(file)));
    fault.reason_ = ReadReason(osError);
    return fault;
}

StorageFault StorageFault::reading(const QString &file, const QString &reason) {
    StorageFault fault = reading(file, 0);
    fault.reason_ = reason;
    return fault;
}

StorageFault StorageFault::writing(const QString &folder, const QString &reason, int cause) {
    StorageFault fault(folder, cause);
    fault.reason_ = reason;
    return fault;
}

QString StorageFault::text() const {
    if (access_ == Access::Read)
        return QStringLiteral("%1 cannot read the file\r%2\r(%3).").arg(AppName(), file_, reason_);
    return QStringLiteral("%1 cannot write to the folder\r%2\r(%3).").arg(AppName(), folder_, reason_);
}

QString StorageFault::advice(const QString &retry) const {
    const QString again = retry.left(1).toUpper() + retry.mid(1);
    switch (cause_) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Make room on that disk or choose another folder, then %1.").arg(retry);
    case kNameTakenOver:
        return QStringLiteral("%1, best in a folder other users cannot write.").arg(again);
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("Make the folder writable or choose another folder, then %1.").arg(retry);
    default:
        return QStringLiteral("Choose another folder, then %1.").arg(retry);
    }
}

StorageError::StorageError(int number, QString description, const QString &folder, int osError)
    : VbError(number, std::move(description)), StorageFault(folder, osError) {}

StorageError::StorageError(int number, QString description, const StorageFault &fault)
    : VbError(number, std::move(description)), StorageFault(fault) {}

ComponentStorageError::ComponentStorageError(int code, QString description, QString source, const StorageFault &fault)
    : ComponentError(code, std::move(description), std::move(source)), StorageFault(fault) {}

}  // namespace platform
