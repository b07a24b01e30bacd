// Using again a file this program wrote, without trusting its name.
//
// A file the program wrote stays at its name in a folder the user chose, which other users may
// write (a shared or group folder). By the time the program uses the file again (the capture for
// its cleaning, a temporary file of the work folder) another user may have put a symbolic link to
// a private file of the user's there, or a named pipe on which an open waits for ever. So the file
// is read again through the descriptor the program kept; where a name must be opened, it is opened
// without following a link and without waiting, and kept only when it is a regular file of this
// user's (and, when known, the very file written).
#pragma once

#include <QFile>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// Which file a descriptor or a name stands for.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file open on fd; nothing when fd is not open.
std::optional<FileIdentity> IdentityOf(int fd);

// A second descriptor, open for reading (close-on-exec), of the very file open on fd, which may
// have been opened for writing only. It is reached through the process's own table of open
// files, never through the file's name. -1 with errno on failure.
int ReopenToRead(int fd);

// Opens path (flags: O_RDONLY, O_WRONLY or O_RDWR, with O_TRUNC or O_APPEND) without following a
// symbolic link at the name and without waiting on a named pipe or a device, and keeps the
// descriptor (close-on-exec, blocking again) only when it is a regular file of this user's, and,
// when expected is given, that very file. With O_CREAT a missing file is made, exclusively and
// readable by its owner only. -1 with errno: ELOOP for a symbolic link, ENXIO for
// what is not a regular file (EISDIR a folder), EPERM for another user's file, ESTALE for a file
// that is not the one expected.
int OpenOwnFile(const QString &path, int flags, const std::optional<FileIdentity> &expected = std::nullopt);
// Why OpenOwnFile refused, in the words of a message ("a symbolic link stands at its name", ...).
QString OwnFileRefusal(int osError);
// The same into file, which takes the descriptor (and closes it) under the mode given.
bool OpenOwnFile(QFile &file, const QString &path, QIODevice::OpenMode mode,
                 const std::optional<FileIdentity> &expected = std::nullopt);

}  // namespace platform
