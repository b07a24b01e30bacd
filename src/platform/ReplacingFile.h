// Writing a file by replacing its name. The new content goes to a new file made beside the name,
// exclusively (never an existing file, never through a symbolic link), and takes the name's place
// in one rename once it is complete and on the disk. A symbolic link standing at the name is
// replaced itself, whoever made it and wherever it points: the file it points to is never
// written. Until the rename, and after any failure, the name stays as it was.
//
// Every writer of a file the user names (reports, order files, the LD22 file, the capture file,
// PDF prints, exports) and of the user's own files (address book) goes through here, so that a
// name planted in a folder other users may write (/tmp) cannot turn a save into a write of
// another file of the user's.
#pragma once

#include "platform/StorageError.h"

#include <QFile>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace platform {

class ReplacingFile : public QFile {
public:
    explicit ReplacingFile(const QString &target);
    // Without a completed commit() the new file is removed; the target stays as it was.
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Makes the new file beside the target and opens it (WriteOnly, optionally Unbuffered). False
    // when it cannot be made (a missing or read-only folder, a folder at the target's name), with
    // osError() saying why.
    bool open(OpenMode mode) override;
    // The permissions the finished file takes. Without them: those of the regular file it
    // replaces when the user owns it, or the usual ones of a new file (0666 less the umask) where
    // there is none (no file, a symbolic link, another user's file).
    void setFinalPermissions(Permissions permissions) { finalPermissions_ = permissions; }
    // The finished file's modification time is made later than that of the file it replaces, even
    // within the same millisecond (for readers that know a file by its size and time).
    void setNewerThanReplaced() { newerThanReplaced_ = true; }
    // Writes out what is buffered, puts the content on the disk and renames the new file over the
    // target, working on the file through its descriptor only. False when any write failed (a full
    // disk, a file size limit) or the rename did: the new file is then removed and the target stays
    // as it was. False too when the new file's name was gone at the rename, or when after it the
    // target is not the very file written (not the same device and inode: another user moved the
    // new file away or put another file, even an older one of this user's, at its name): osError()
    // is then kNameTakenOver, and what was written is emptied and its names beside the target
    // removed. The file keeps owner-only permissions until the target holds it.
    bool commit();
    // Drops the new file; the target stays as it was.
    void cancelWriting();
    // Puts the new file at the target's name now, in one rename, and keeps it open: what is
    // written later goes to the file at the name (a capture that takes the old file's place once
    // it has something of its own). Permissions as commit(). False when the rename fails, with
    // osError(): the new file then stays open beside the name, and the target as it was. False
    // with kNameTakenOver when the name then holds another file: the open file stays owner-only.
    bool placeNow();
    // Whether placeNow() or commit() has put the file at the name.
    bool placed() const { return committed_; }

    const QString &target() const { return target_; }
    // The system's error number of the last failure (errno); 0 when none is known.
    int osError() const { return osError_; }

protected:
    // Notes the system's error number of a write that fails.
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool fail(int osError);

    QString target_;
    std::optional<Permissions> finalPermissions_;
    int osError_ = 0;
    bool writeFailed_ = false;  // kept: Qt forgets a failed write at the next one
    bool newerThanReplaced_ = false;
    bool committed_ = false;
};

// The usual mode of a new file: 0666 less the process's umask.
mode_t NewFileMode();

// Whether the name at path (a symbolic link not followed) is the very file open on fd: the same
// device and inode.
bool NameHoldsFile(const QString &path, int fd);

// The target's content replaced by bytes, the same way. False on failure, with the system's error
// number in *osError when given.
bool ReplaceFileContent(const QString &target, const QByteArray &bytes, int *osError = nullptr,
                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

}  // namespace platform
