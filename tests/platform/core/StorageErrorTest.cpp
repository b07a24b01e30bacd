// Failures to write told plainly: the cause from the system's error number, real failed writes
// (a full device, a file size limit, a path under a file, a missing folder), and the folder test
// that leaves nothing in the folder, not even when the program dies in the middle of it.
#include "platform/StorageError.h"

#include "platform/Errors.h"
#include "platform/vb/TextFile.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::StorageReason;

TEST(StorageReason, tellsTheCauseOfEachErrorNumber) {
    const struct {
        int error;
        const char *reason;
    } cases[] = {
        {0, "the file could not be written completely"},
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk quota of the user is used up"},
        {EFBIG, "the file is too large for the file system"},
        {EROFS, "the disk is read-only"},
        {EACCES, "the folder may not be written to"},
        {EPERM, "the folder may not be written to"},
        {ENOTDIR, "the folder cannot be made: a file stands in its path"},
        {ENOENT, "the folder does not exist"},
        {EIO, "the disk failed to read or write (input/output error)"},
        {EISDIR, "a folder stands where the file should be"},
        {ENAMETOOLONG, "the path is too long"},
        {EMFILE, "too many files are open"},
        {ENFILE, "too many files are open"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StorageReason(c.error).toStdString(), c.reason) << c.error;
    // Any other number in the system's words.
    EXPECT_EQ(StorageReason(EXDEV), QString::fromLocal8Bit(std::strerror(EXDEV)));
    // A file too large is not a full disk, a quota not a full disk either.
    const std::set<QString> distinct{StorageReason(ENOSPC), StorageReason(EDQUOT), StorageReason(EFBIG), StorageReason(EIO)};
    EXPECT_EQ(distinct.size(), 4u);
}

// The advice after a failed write fits its cause: room for a full disk, another folder for
// another user's file at the name or a missing folder, a writable folder where it may not be
// written, a new save where another user moved the file away while it was saved.
TEST(StorageFault, theAdviceFitsTheCause) {
    const struct {
        platform::StorageFault fault;
        const char *advice;
    } cases[] = {
        {platform::StorageFault(QStringLiteral("/d"), ENOSPC), "Make room on that disk or choose another folder, then save the file again."},
        {platform::StorageFault(QStringLiteral("/d"), EDQUOT), "Make room on that disk or choose another folder, then save the file again."},
        {platform::StorageFault::writing(QStringLiteral("/d"), QStringLiteral("a file of another user stands at the name x")),
         "Choose another folder, then save the file again."},
        {platform::StorageFault(QStringLiteral("/d"), platform::kForeignFileAtName), "Choose another folder, then save the file again."},
        {platform::StorageFault(QStringLiteral("/d"), platform::kNameTakenOver),
         "Save the file again, best in a folder other users cannot write."},
        {platform::StorageFault(QStringLiteral("/d"), EROFS), "Make the folder writable or choose another folder, then save the file again."},
        {platform::StorageFault(QStringLiteral("/d"), EACCES), "Make the folder writable or choose another folder, then save the file again."},
        {platform::StorageFault(QStringLiteral("/d"), ENOENT), "Choose another folder, then save the file again."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.fault.advice(QStringLiteral("save the file again")).toStdString(), c.advice) << c.fault.reason().toStdString();
    EXPECT_EQ(StorageReason(platform::kNameTakenOver),
              QStringLiteral("another user moved or replaced the file while it was saved; what was written was removed"));
}

// The StorageFault a failed write through the text writer raises, or nothing.
std::optional<std::pair<QString, QString>> FaultOf(const std::function<void()> &write) {
    try {
        write();
    } catch (const platform::StorageFault &fault) {
        return std::make_pair(fault.folder(), fault.reason());
    }
    return std::nullopt;
}

TEST(StorageFault, realFailedWritesTellTheirFolderAndCause) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a-file"));
    testsupport::WriteBytes(file, "not a folder\r\n");
    const QByteArray block(64 * 1024, 'x');
    const auto writeTo = [&](const QString &path) {
        return [&, path] {
            vb::TextWriter out(path);
            out.writeBytes(block);
            out.close();
        };
    };
    {
        SCOPED_TRACE("a device that is always full");
        const auto fault = FaultOf(writeTo(QStringLiteral("/dev/full")));
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->first, QStringLiteral("/dev"));
        EXPECT_EQ(fault->second.toStdString(), StorageReason(ENOSPC).toStdString());
    }
    {
        SCOPED_TRACE("a file larger than a file may grow");
        std::optional<std::pair<QString, QString>> fault;
        {
            testsupport::FileSizeLimit limit(1000);
            fault = FaultOf(writeTo(dir.filePath(QStringLiteral("large.txt"))));
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->first, QDir::toNativeSeparators(dir.path()));
        EXPECT_EQ(fault->second.toStdString(), StorageReason(EFBIG).toStdString());
        EXPECT_NE(fault->second, StorageReason(ENOSPC));
    }
    {
        SCOPED_TRACE("a path under a file");
        const auto fault = FaultOf(writeTo(file + QStringLiteral("/sub/out.txt")));
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->second, StorageReason(ENOTDIR));
    }
    {
        SCOPED_TRACE("a missing folder");
        const auto fault = FaultOf(writeTo(dir.filePath(QStringLiteral("missing/out.txt"))));
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->second, StorageReason(ENOENT));
    }
}

TEST(StorageFault, findingTheCauseLeavesNothingInTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // A fault without an error number tries nothing: the child lives and the cause is the
    // general one.
    const int built = testsupport::InChildThatDiesOnWrite(0, [&] {
        const platform::StorageError e(platform::vberr::kDeviceIoError, QStringLiteral("x"), dir.path(), 0);
        if (e.reason() != StorageReason(0))
            ::_exit(2);
    });
    EXPECT_TRUE(WIFEXITED(built) && WEXITSTATUS(built) == 0) << built;
    EXPECT_EQ(entries(), QStringList());

    // The folder test asked for on its own, killed in its write, leaves no file behind.
    const int killed = testsupport::InChildThatDiesOnWrite(0, [&] { platform::FolderWriteError(dir.path()); });
    EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGXFSZ) << killed;
    EXPECT_EQ(entries(), QStringList());

    // Asked in a writable folder it finds nothing and leaves nothing; a missing folder and a
    // path under a file are told without making anything.
    EXPECT_EQ(platform::FolderWriteError(dir.path()), 0);
    {
        // A limit that lets part of the test write through is a file too large, not a full disk.
        testsupport::FileSizeLimit limit(1000);
        EXPECT_EQ(platform::FolderWriteError(dir.path()), EFBIG);
    }
    EXPECT_EQ(platform::WriteCause(EFBIG, dir.path()), EFBIG);
    EXPECT_EQ(platform::WriteCause(0, dir.path()), 0);
    EXPECT_EQ(platform::FolderWriteError(dir.filePath(QStringLiteral("missing/deeper"))), ENOENT);
    testsupport::WriteBytes(dir.filePath(QStringLiteral("a-file")), "x");
    EXPECT_EQ(platform::FolderWriteError(dir.filePath(QStringLiteral("a-file/sub"))), ENOTDIR);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a-file")});
}

}  // namespace
