// Using again a file this program wrote, without trusting its name.
#include "platform/OwnFile.h"

#include "platform/StorageError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes fd, keeping errno for the caller; -1.
int Refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

int ReopenToRead(int fd) {
    const std::optional<FileIdentity> written = IdentityOf(fd);
    if (!written) {
        errno = EBADF;
        return -1;
    }
    // /proc/self/fd/N leads to the open file itself, whatever now stands at its name; O_NOFOLLOW
    // is not given, as that entry is always a link. Non-blocking until it is known to be a file.
    const QByteArray entry = "/proc/self/fd/" + QByteArray::number(fd);
    const int reading = ::open(entry.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reading < 0)
        return -1;
    struct stat st {};
    if (::fstat(reading, &st) != 0)
        return Refuse(reading, errno);
    if (!S_ISREG(st.st_mode) || FileIdentity{st.st_dev, st.st_ino} != *written)
        return Refuse(reading, ESTALE);
    ::fcntl(reading, F_SETFL, ::fcntl(reading, F_GETFL) & ~O_NONBLOCK);
    return reading;
}

int OpenOwnFile(const QString &path, int flags, const std::optional<FileIdentity> &expected) {
    const QByteArray native = QFile::encodeName(path);
    if ((flags & O_CREAT) && !expected) {
        // A new file: O_EXCL neither opens what stands at the name nor follows a link there.
        const int made = ::open(native.constData(), (flags & (O_ACCMODE | O_APPEND)) | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    flags &= O_ACCMODE | O_TRUNC | O_APPEND;
    // O_TRUNC waits for the checks: only a file found to be the right one is cut.
    const bool truncate = flags & O_TRUNC;
    const int fd = ::open(native.constData(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Refuse(fd, errno);
    if (!S_ISREG(st.st_mode))
        return Refuse(fd, S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
    if (st.st_uid != ::geteuid())
        return Refuse(fd, EPERM);
    if (expected && FileIdentity{st.st_dev, st.st_ino} != *expected)
        return Refuse(fd, ESTALE);
    if (truncate && ::ftruncate(fd, 0) != 0)
        return Refuse(fd, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QString OwnFileRefusal(int osError) {
    switch (osError) {
    case ELOOP: return QStringLiteral("a symbolic link stands at its name");
    case ENXIO: return QStringLiteral("what stands at its name is not a file (a named pipe, a socket or a device)");
    case EPERM: return QStringLiteral("a file of another user stands at its name");
    case ESTALE: return QStringLiteral("another user moved or replaced the file after it was written");
    default: return ReadReason(osError);
    }
}

bool OpenOwnFile(QFile &file, const QString &path, QIODevice::OpenMode mode, const std::optional<FileIdentity> &expected) {
    int flags = O_RDONLY;
    if (mode.testFlag(QIODevice::ReadWrite))
        flags = O_RDWR;
    else if (mode.testFlag(QIODevice::WriteOnly))
        flags = O_WRONLY;
    if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    if (mode.testFlag(QIODevice::WriteOnly) && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    const int fd = OpenOwnFile(path, flags, expected);
    if (fd < 0)
        return false;
    file.setFileName(path);
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        Refuse(fd, errno);
        return false;
    }
    return true;
}

}  // namespace platform
