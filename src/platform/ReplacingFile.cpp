// Writing a file by replacing its name.
#include "platform/ReplacingFile.h"

#include "platform/StorageError.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The process's umask, read without changing it (a change would race with other threads).
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
    }
    return 022;
}

mode_t ModeOf(QFileDevice::Permissions p) {
    mode_t mode = 0;
    const struct {
        QFileDevice::Permission owner, user, group, other;
        mode_t shift;
    } bits[] = {{QFileDevice::ReadOwner, QFileDevice::ReadUser, QFileDevice::ReadGroup, QFileDevice::ReadOther, 4},
                {QFileDevice::WriteOwner, QFileDevice::WriteUser, QFileDevice::WriteGroup, QFileDevice::WriteOther, 2},
                {QFileDevice::ExeOwner, QFileDevice::ExeUser, QFileDevice::ExeGroup, QFileDevice::ExeOther, 1}};
    for (const auto &b : bits) {
        if (p.testFlag(b.owner) || p.testFlag(b.user))
            mode |= b.shift << 6;
        if (p.testFlag(b.group))
            mode |= b.shift << 3;
        if (p.testFlag(b.other))
            mode |= b.shift;
    }
    return mode;
}

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// The mode of the finished file: the one asked for; else that of the regular file at the target
// when it is the user's own (never that of a link's target, nor the mode another user gave a file
// of theirs); else the usual one of a new file.
mode_t FinalMode(const QString &target, const std::optional<QFileDevice::Permissions> &wanted) {
    if (wanted)
        return ModeOf(*wanted);
    struct stat st {};
    if (::lstat(Native(target).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        return st.st_mode & 0777;
    return NewFileMode();
}

// The cause of a failed rename onto target: in a folder with the sticky bit, a name held by
// another user's file is refused with EPERM or EACCES, which says nothing about the folder.
int RenameCause(int error, const QString &target) {
    struct stat st {};
    if ((error == EPERM || error == EACCES) && ::lstat(Native(target).constData(), &st) == 0 && st.st_uid != ::geteuid())
        return kForeignFileAtName;
    return error;
}

// The file open on fd, which another user moved away from its name or replaced: its content is
// emptied through the descriptor, wherever it lies now, and any name of it left in target's
// folder (the hidden name, or a name it was moved to there) is removed, after it is told to be
// this file by its inode. Nothing of what was written stays readable beside the target.
void DisposeOfWritten(int fd, const QString &target) {
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return;
    [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
    if (written.st_nlink == 0)
        return;
    const QByteArray folder = Native(QFileInfo(target).absolutePath());
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return;
    while (const struct dirent *entry = ::readdir(entries)) {
        if (entry->d_ino != written.st_ino)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino)
            ::unlink(path.constData());
    }
    ::closedir(entries);
}

// The file on fd made newer than the regular file at target, so that a reader that knows a file by
// its size and time (QSettings) sees that it changed.
void MakeNewerThan(int fd, const QString &target) {
    struct stat old {}, fresh {};
    if (::lstat(Native(target).constData(), &old) != 0 || !S_ISREG(old.st_mode) || ::fstat(fd, &fresh) != 0)
        return;
    const auto ms = [](const timespec &t) { return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    if (ms(fresh.st_mtim) > ms(old.st_mtim))
        return;
    const qint64 bumped = ms(old.st_mtim) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(bumped / 1000), static_cast<long>((bumped % 1000) * 1000000)}};
    ::futimens(fd, times);
}

bool IsFolder(const QString &path) {
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A fresh name beside target: hidden, after the target's name (shortened, so that the name stays
// within the file system's limit), with six random letters or digits.
QString NameBeside(const QString &target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo info(target);
    QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName().left(40) + u'.';
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))]);
    return name;
}

// Makes a new file beside target with file, exclusively: O_CREAT with O_EXCL neither opens an
// existing file nor follows a symbolic link. Owner-only until it is finished. errno on failure.
bool CreateBeside(QFile &file, const QString &target, QIODevice::OpenMode extra) {
    if (IsFolder(target)) {
        errno = EISDIR;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(NameBeside(target));
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | extra, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return true;
        const int error = errno;
        struct stat st {};
        if (::lstat(Native(file.fileName()).constData(), &st) != 0) {
            errno = error != 0 ? error : EACCES;
            return false;  // not a name taken: the folder is missing or cannot be written
        }
    }
    errno = EEXIST;
    return false;
}

// The new file's name was gone at the rename while its folder is there: another user moved it away.
int MovedAwayCause(int renameError, const QString &target) {
    return renameError == ENOENT && IsFolder(QFileInfo(target).absolutePath()) ? kNameTakenOver : renameError;
}

}  // namespace

mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

bool NameHoldsFile(const QString &path, int fd) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(Native(path).constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

ReplacingFile::ReplacingFile(const QString &target) : target_(target) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_)
        cancelWriting();
}

bool ReplacingFile::open(OpenMode mode) {
    if (isOpen() || committed_)
        return false;
    osError_ = 0;
    writeFailed_ = false;
    if (!CreateBeside(*this, target_, mode & QIODevice::Unbuffered)) {
        osError_ = errno;
        setFileName(QString());
        setErrorString(StorageReason(osError_));
        errno = osError_;
        return false;
    }
    return true;
}

qint64 ReplacingFile::writeData(const char *data, qint64 length) {
    errno = 0;
    const qint64 written = QFile::writeData(data, length);
    if (written != length) {
        writeFailed_ = true;
        if (osError_ == 0)
            osError_ = errno;
    }
    return written;
}

bool ReplacingFile::fail(int osError) {
    if (osError != 0)
        osError_ = osError;
    cancelWriting();
    if (osError_ != 0)
        setErrorString(StorageReason(osError_));
    return false;
}

bool ReplacingFile::commit() {
    if (!isOpen())
        return false;
    // A write that failed before means a content cut short.
    if (writeFailed_)
        return fail(0);
    errno = 0;
    if (!flush() || writeFailed_)
        return fail(errno);
    // Everything from here on goes through the descriptor: the name of the new file lies in the
    // target's folder, where another user may have put something else at it by now. The file
    // stays readable to this user only until the name holds it, wherever it is moved meanwhile.
    errno = 0;
    if (::fdatasync(handle()) != 0)
        return fail(errno);
    const mode_t finalMode = FinalMode(target_, finalPermissions_);
    if (newerThanReplaced_)
        MakeNewerThan(handle(), target_);
    // A second descriptor of the file outlives the close, to tell what the name holds after the rename.
    const int written = ::fcntl(handle(), F_DUPFD_CLOEXEC, 0);
    if (written < 0)
        return fail(errno);
    errno = 0;
    close();
    if (error() != QFileDevice::NoError) {
        const int closeError = errno;
        ::close(written);
        return fail(closeError);
    }
    errno = 0;
    if (std::rename(Native(fileName()).constData(), Native(target_).constData()) != 0) {
        const int renameError = MovedAwayCause(RenameCause(errno, target_), target_);
        if (renameError == kNameTakenOver)
            DisposeOfWritten(written, target_);
        ::close(written);
        return fail(renameError);
    }
    // The name the file was made under is gone: nothing is removed by it any more.
    committed_ = true;
    setFileName(QString());
    // After the rename the name must hold the very file written: anything else, a file of this
    // user's own included (another user may rename an older save onto the new file's name just
    // before the rename), is not the file written.
    if (!NameHoldsFile(target_, written)) {
        DisposeOfWritten(written, target_);
        ::close(written);
        osError_ = kNameTakenOver;
        setErrorString(StorageReason(kNameTakenOver));
        return false;
    }
    // The file is saved; a mode that cannot be given leaves it readable to this user only.
    [[maybe_unused]] const int moded = ::fchmod(written, finalMode);
    ::close(written);
    return true;
}

bool ReplacingFile::placeNow() {
    if (!isOpen() || committed_)
        return committed_;
    const mode_t finalMode = FinalMode(target_, finalPermissions_);
    errno = 0;
    if (!flush() || ::fdatasync(handle()) != 0 ||
        std::rename(Native(fileName()).constData(), Native(target_).constData()) != 0) {
        osError_ = MovedAwayCause(RenameCause(errno, target_), target_);
        if (osError_ != 0)
            setErrorString(StorageReason(osError_));
        return false;
    }
    // The file now stands at the target's name (fileName() keeps the name it was made under),
    // unless another user moved it away and put something else there before the rename: it then
    // stays readable to this user only.
    committed_ = true;
    if (!NameHoldsFile(target_, handle())) {
        osError_ = kNameTakenOver;
        setErrorString(StorageReason(kNameTakenOver));
        return false;
    }
    [[maybe_unused]] const int moded = ::fchmod(handle(), finalMode);
    return true;
}

void ReplacingFile::cancelWriting() {
    if (isOpen())
        close();
    // A file already put in place is no longer at the name it was made under.
    if (!committed_ && !fileName().isEmpty())
        ::unlink(Native(fileName()).constData());
    setFileName(QString());
}

bool ReplaceFileContent(const QString &target, const QByteArray &bytes, int *osError,
                        std::optional<QFileDevice::Permissions> permissions) {
    ReplacingFile file(target);
    if (permissions)
        file.setFinalPermissions(*permissions);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (osError)
        *osError = file.osError();
    file.cancelWriting();
    return false;
}

}  // namespace platform
