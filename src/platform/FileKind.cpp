// What stands at a path, and opening a file to read without waiting on what is not a file.
#include "platform/FileKind.h"

#include "platform/Errors.h"
#include "platform/StorageError.h"

#include <QDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Classifies what stands at a path from its mode bits, opens only regular files for reading, and
// words the refusal of anything else. The two path lookups and the descriptor check all end in
// this one mapping, so they agree on the kinds. A caller passes the kind reported by
// OpenFileToRead to RaiseIfNotAFile, which raises for a wrong kind and returns for a file or a
// missing name.
EntryKind EntryKindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISFIFO(mode))
        return EntryKind::Pipe;
    if (S_ISSOCK(mode))
        return EntryKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return EntryKind::Device;
    // Only a mode from lstat can get here with a link, since stat and fstat report what the link
    // leads to.
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// Any failure of stat reads as Missing, so an entry behind a folder that may not be searched looks
// the same as no entry.
EntryKind EntryKindOf(const QString &path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::Missing;
    return EntryKindOfMode(st.st_mode);
}

EntryKind EntryKindOfName(const QString &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::Missing;
    return EntryKindOfMode(st.st_mode);
}

QString EntryKindWords(EntryKind kind) {
    switch (kind) {
    case EntryKind::Missing: return QStringLiteral("nothing");
    case EntryKind::File: return QStringLiteral("a file");
    case EntryKind::Folder: return QStringLiteral("a folder");
    case EntryKind::Pipe: return QStringLiteral("a named pipe (FIFO)");
    case EntryKind::Socket: return QStringLiteral("a socket");
    case EntryKind::Device: return QStringLiteral("a device");
    case EntryKind::Link: return QStringLiteral("a symbolic link");
    // Leaves the switch for the general words below.
    case EntryKind::Other: break;
    }
    return QStringLiteral("not a regular file");
}

QString IsNotText(EntryKind kind, const QString &wanted) {
    return QStringLiteral("is ") + EntryKindWords(kind) + QStringLiteral(", not ") + wanted;
}

int OpenFileToRead(const QString &path, EntryKind *kind) {
    EntryKind found = EntryKind::Missing;
    errno = 0;
    // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer; O_NOCTTY: a terminal
    // never becomes the program's.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Some entries, such as a socket, cannot be opened at all, so the path is looked up to
        // name them. The kind can also be File here, for instance when permission is denied, so
        // success must be read from the descriptor.
        found = EntryKindOf(path);
        if (kind)
            *kind = found;
        // The lookup may have changed errno; this restores the open's own cause.
        errno = error;
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so the answer holds for what was opened even if the name
    // has since been replaced.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        if (kind)
            *kind = EntryKind::Other;
        errno = error;
        return -1;
    }
    found = EntryKindOfMode(st.st_mode);
    if (kind)
        *kind = found;
    if (found != EntryKind::File) {
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = found == EntryKind::Folder ? EISDIR : ENXIO;
        return -1;
    }
    // Reads of a regular file wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool OpenFileToRead(QFile &file, const QString &path, EntryKind *kind, QIODevice::OpenMode extra) {
    const int fd = OpenFileToRead(path, kind);
    if (fd < 0)
        return false;
    file.setFileName(path);
    // QFile takes over the descriptor only when this succeeds; on failure it must be closed here
    // or it would leak.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return true;
}

// For number 53 and a pipe at /tmp/p the text is "File not found: /tmp/p" and the reason "it is a
// named pipe (FIFO), not a file".
void RaiseNotAFile(int number, const QString &path, EntryKind kind) {
    const QString reason = QStringLiteral("it ") + IsNotText(kind, QStringLiteral("a file"));
    throw StorageError(number, VbError::standardText(number) + QStringLiteral(": ") + QDir::toNativeSeparators(path),
                       StorageFault::reading(path, reason));
}

// May return after a failed open, so the caller still has to raise its own error then.
void RaiseIfNotAFile(int number, const QString &path, EntryKind kind) {
    if (kind != EntryKind::File && kind != EntryKind::Missing)
        RaiseNotAFile(number, path, kind);
}

}  // namespace platform
