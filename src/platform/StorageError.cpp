// Failures to write, with the folder and the cause.
#include "platform/StorageError.h"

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

QString FolderOf(const QString &filePath) { return QFileInfo(filePath).absolutePath(); }

QString StorageReason(int osError) {
    switch (osError) {
    case 0:
        return QStringLiteral("the file could not be written completely");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder may not be written to");
    case ENOTDIR:
        return QStringLiteral("the folder cannot be made: a file stands in its path");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    default:
        return QString::fromLocal8Bit(std::strerror(osError));
    }
}

int FolderWriteError(const QString &folder) {
    // A missing folder is not made here: only why it is missing is told.
    if (!QFileInfo(folder).isDir()) {
        QString existing = QFileInfo(folder).absoluteFilePath();
        while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
            existing = QFileInfo(existing).absolutePath();
        return QFileInfo(existing).isDir() ? ENOENT : ENOTDIR;
    }
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".trelvane-probe-XXXXXX")));
    errno = 0;
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    // One block, so that a full disk shows; nothing of it stays.
    const QByteArray block(4096, '\0');
    int error = 0;
    if (::write(fd, block.constData(), block.size()) != block.size())
        error = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(probe.constData());
    return error;
}

StorageFault::StorageFault(const QString &folder, int osError)
    : folder_(QDir::toNativeSeparators(QDir::cleanPath(folder))),
      reason_(StorageReason(osError != 0 ? osError : FolderWriteError(folder))) {}

StorageError::StorageError(int number, QString description, const QString &folder, int osError)
    : VbError(number, std::move(description)), StorageFault(folder, osError) {}

ComponentStorageError::ComponentStorageError(int code, QString description, QString source, const StorageFault &fault)
    : ComponentError(code, std::move(description), std::move(source)), StorageFault(fault) {}

}  // namespace platform
