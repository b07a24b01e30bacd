// A failure of the computer rather than of a file's content: a file the program writes (a
// working copy, a temporary file, the errors file, the settings, a file the user asked for) could
// not be written completely because its folder is missing, read-only or full; or a file the user
// named (a LOG file) may not be read, or its disk failed while it was read.
//
// It is the run-time error of the failed write (its number and description are unchanged, so a
// handler of VbError sees what it saw before); raised again under a step's code by RaiseAs it
// becomes a ComponentStorageError, which keeps the folder and the cause. The last box of a load
// can then say in plain words which folder could not be written and why, instead of blaming the
// LOG file.
#pragma once

#include "platform/Errors.h"

#include <QString>

#include <exception>
#include <optional>

namespace platform {

// Causes of a failed write that no system error number names, carried where an errno goes.
// A rename refused because another user's file stands at the name in a folder with the sticky bit.
inline constexpr int kForeignFileAtName = -1001;
// The new file was moved away before the rename, or the name then held another file than the one
// written: another user changed the folder's entries while the file was saved. What was written
// is removed by the writer.
inline constexpr int kNameTakenOver = -1002;

// What a failure to write or to read says beyond its error: which folder could not be written, or
// which file could not be read, and why.
class StorageFault {
public:
    enum class Access { Write, Read };

    // folder: the folder that could not be written (FolderOf a file's path); osError: the
    // system's error number of the failure (errno), 0 when unknown. Nothing is tried here: a
    // raiser without an error number asks WriteCause first.
    StorageFault(const QString &folder, int osError);
    // A file that could not be read: file is its path, osError as above (ReadCause finds one).
    static StorageFault reading(const QString &file, int osError);
    // The same where the reason is known in words (what stands there instead of a file).
    static StorageFault reading(const QString &file, const QString &reason);
    // A write into folder that failed for a reason known in words; cause: the error number or
    // cause its advice follows (by default another user's file at the name the program writes).
    static StorageFault writing(const QString &folder, const QString &reason, int cause = kForeignFileAtName);
    virtual ~StorageFault() = default;
    StorageFault(const StorageFault &) = default;
    StorageFault &operator=(const StorageFault &) = default;

    Access access() const noexcept { return access_; }
    // The folder, as the user reads paths (for a read, the file's folder).
    const QString &folder() const noexcept { return folder_; }
    // The file that could not be read; empty for a write.
    const QString &file() const noexcept { return file_; }
    // Why, in plain words ("the disk is full", "the folder does not exist", ...).
    const QString &reason() const noexcept { return reason_; }
    // The lines every message of such a fault holds: "Trelvane cannot write to the folder",
    // the folder and the reason in brackets ("Trelvane cannot read the file", the file and the
    // reason for a read), separated by CR, ending with ".".
    QString text() const;
    // What the user can do about a failed write, fitting its cause, as one sentence ending in
    // retry ("save the file again"): make room on a full disk; choose another folder where another
    // user's file stands at the name or the folder is missing; make the folder writable; save again
    // where another user moved the file away while it was saved.
    QString advice(const QString &retry) const;

private:
    StorageFault() = default;
    Access access_ = Access::Write;
    QString folder_;
    QString file_;
    QString reason_;
    int cause_ = 0;  // the error number or cause of StorageReason
};

class StorageError : public VbError, public StorageFault {
public:
    // number and description: the run-time error as it stood.
    StorageError(int number, QString description, const QString &folder, int osError);
    StorageError(int number, QString description, const StorageFault &fault);
};

// A StorageError raised again by RaiseAs under the code of the step it failed in: the step's
// error as before, and still the folder and why.
class ComponentStorageError : public ComponentError, public StorageFault {
public:
    ComponentStorageError(int code, QString description, QString source, const StorageFault &fault);
};

// Raises the failure again when it is a StorageFault; returns otherwise.
void RethrowIfStorageError(const std::exception_ptr &failure);

// The fault a failure carries, or nothing (also for no failure at all).
std::optional<StorageFault> StorageFaultOf(const std::exception_ptr &failure);

// A write of path that failed: raises StorageError(number, "<the runtime's text of number>: <path>")
// with the path's folder and the cause (osError, else what a write there fails with now).
[[noreturn]] void RaiseWriteFault(int number, const QString &path, int osError);
// A read of path that failed: the same with ReadCause and the file.
[[noreturn]] void RaiseReadFault(int number, const QString &path, int osError);

// The folder of a file's path.
QString FolderOf(const QString &filePath);

// The plain words for a system error number of a failed write (errno), or for one of the causes
// above; 0 gives a general text.
QString StorageReason(int osError);
// The same for a failed read of a file.
QString ReadReason(int osError);

// The system error number a write of bytes (a block by default) in the folder fails with now (0
// when it succeeds, or when the folder's file system cannot write a file without a name): a
// missing folder that cannot be made, a read-only one, a full disk. The write goes to a file
// without a name, so nothing of it can stay in the folder, whenever the program ends.
int FolderWriteError(const QString &folder, qint64 bytes = 4096);

// The cause of a failed write into the folder: osError when there is one, else what a write in
// the folder fails with now.
int WriteCause(int osError, const QString &folder);

// The cause of a failed read of the file: osError when there is one, else what opening it for
// reading fails with now (0 when it opens: the cause stays unknown).
int ReadCause(int osError, const QString &file);

}  // namespace platform
