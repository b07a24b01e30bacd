// Opening again a file the program wrote: only a regular file of this user's is kept, never
// through a link and never waiting on a pipe, and only the very file when its identity is given;
// a file is read again through a descriptor opened for writing only, whatever its name holds now.
#include "platform/OwnFile.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// Hands the file to the user "nobody"; false where this user may not (not root).
bool GiveToOtherUser(const QString &path) { return ::lchown(Native(path).constData(), 65534, 65534) == 0; }

mode_t ModeOf(const QString &path) {
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::optional<platform::FileIdentity> IdentityOfPath(const QString &path) {
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    const std::optional<platform::FileIdentity> identity = platform::IdentityOf(fd);
    if (fd >= 0)
        ::close(fd);
    return identity;
}

TEST(OwnFile, onlyARegularFileOfThisUsersIsKeptAndNothingWaits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("written.TLI"));
    const QString other = dir.filePath(QStringLiteral("other.TLI"));
    testsupport::WriteBytes(file, "written");
    testsupport::WriteBytes(other, "another file");
    const QString link = dir.filePath(QStringLiteral("link.TLI"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString pipe = dir.filePath(QStringLiteral("pipe.TLI"));
    ASSERT_EQ(::mkfifo(Native(pipe).constData(), 0600), 0);
    const QString foreign = dir.filePath(QStringLiteral("foreign.TLI"));
    testsupport::WriteBytes(foreign, "another user's");
    const bool canGive = GiveToOtherUser(foreign);
    const std::optional<platform::FileIdentity> written = IdentityOfPath(file);
    ASSERT_TRUE(written);

    const struct {
        const char *name;
        QString path;
        int flags;
        std::optional<platform::FileIdentity> expected;
        int error;  // 0: opened
    } cases[] = {
        {"the file", file, O_RDONLY, written, 0},
        {"a link to it", link, O_RDONLY, std::nullopt, ELOOP},
        {"a named pipe", pipe, O_RDONLY, std::nullopt, ENXIO},
        {"a named pipe, for writing", pipe, O_WRONLY, std::nullopt, ENXIO},
        {"a folder", dir.path(), O_RDONLY, std::nullopt, EISDIR},
        {"another file than the one written", other, O_RDWR | O_TRUNC, written, ESTALE},
        {"nothing", dir.filePath(QStringLiteral("missing")), O_RDONLY, std::nullopt, ENOENT},
        {"another user's file", foreign, O_RDWR | O_TRUNC, std::nullopt, canGive ? EPERM : 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        errno = 0;
        const int fd = platform::OpenOwnFile(c.path, c.flags, c.expected);
        const int error = fd < 0 ? errno : 0;
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(error, c.error) << platform::OwnFileRefusal(error).toStdString();
        if (fd >= 0)
            ::close(fd);
    }
    // A refused file is never cut.
    EXPECT_EQ(testsupport::ReadBytes(other), QByteArray("another file"));
    if (canGive) {
        EXPECT_EQ(testsupport::ReadBytes(foreign), QByteArray("another user's"));
    }
    EXPECT_EQ(testsupport::ReadBytes(file), QByteArray("written"));

    // Created where nothing stands, owner-only; never through a link to nothing.
    const QString made = dir.filePath(QStringLiteral("made.TMP"));
    QFile created;
    ASSERT_TRUE(platform::OpenOwnFile(created, made, QIODevice::WriteOnly));
    created.close();
    EXPECT_EQ(ModeOf(made), 0600u);
    const QString dangling = dir.filePath(QStringLiteral("dangling.TMP"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dangling));
    QFile through;
    EXPECT_FALSE(platform::OpenOwnFile(through, dangling, QIODevice::WriteOnly));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

TEST(OwnFile, aFileOpenForWritingIsReadAgainWhateverItsNameHoldsNow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("site.LOG"));
    QFile writing(name);
    ASSERT_TRUE(writing.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(writing.write("captured"), 8);
    // Moved away, and a link to another file put at the name.
    ASSERT_TRUE(QFile::rename(name, name + QStringLiteral(".aside")));
    testsupport::WriteBytes(dir.filePath(QStringLiteral("private")), "private");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("private")), name));
    const int reading = platform::ReopenToRead(writing.handle());
    ASSERT_GE(reading, 0) << errno;
    char buffer[32] = {};
    EXPECT_EQ(::read(reading, buffer, sizeof buffer), 8);
    EXPECT_EQ(QByteArray(buffer), QByteArray("captured"));
    EXPECT_EQ(platform::IdentityOf(reading), platform::IdentityOf(writing.handle()));
    ::close(reading);
    EXPECT_EQ(platform::ReopenToRead(-1), -1);
}

}  // namespace
