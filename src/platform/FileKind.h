// What stands at a path, and opening a file to read without waiting on what is not a file.
//
// A name the user typed, picked or handed over from a second start may be a folder, a named pipe
// (FIFO), a socket or a device rather than a file. Opening a named pipe waits until another
// program opens its other end, and a device may never end: the program would freeze. A file to
// read is therefore opened without blocking and kept only when the descriptor is a regular file;
// anything else is told by what it is, never as a file that "does not exist".
#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace platform {

enum class EntryKind { Missing, File, Folder, Pipe, Socket, Device, Link, Other };

// What the path names, following symbolic links (a link to nothing is Missing).
EntryKind EntryKindOf(const QString &path);
// What the name itself is, a symbolic link not followed.
EntryKind EntryKindOfName(const QString &path);
EntryKind EntryKindOfMode(mode_t mode);
// The kind in the words of a message: "a folder", "a named pipe (FIFO)", "a socket", "a device",
// "a symbolic link", "a file", "not a regular file"; "nothing" for Missing.
QString EntryKindWords(EntryKind kind);
// "is a named pipe (FIFO), not <wanted>" ("a LOG file", "a file"): what stands there instead.
QString IsNotText(EntryKind kind, const QString &wanted);

// Opens path for reading without blocking on a named pipe or a device, and keeps it only when it
// is a regular file (reads on it then block as usual). The descriptor (close-on-exec), or -1 with
// errno set (EISDIR for a folder, ENXIO for anything else that is not a file); *kind tells what
// stands at the path.
int OpenFileToRead(const QString &path, EntryKind *kind = nullptr);
// The same into file, opened ReadOnly (and extra) on the descriptor, which it closes.
bool OpenFileToRead(QFile &file, const QString &path, EntryKind *kind = nullptr, QIODevice::OpenMode extra = {});

// A file to read that is not a regular file: raises StorageError(number, "<the runtime's text>:
// <path>") whose fault names the file and says what it is ("it is a named pipe (FIFO), not a
// file").
[[noreturn]] void RaiseNotAFile(int number, const QString &path, EntryKind kind);
// The same for any kind but a file or nothing (a missing file keeps the runtime's own error).
void RaiseIfNotAFile(int number, const QString &path, EntryKind kind);

}  // namespace platform
