// The door between a second start and the running instance on real sockets: where it lies, that
// it carries the file over, and that a knock never reaches a socket another user could have put
// in its place. Another user's files are made by handing them to the user "nobody"; where the
// tests cannot change a file's owner those cases are skipped.
#include "shell/InstanceDoor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/OtherUser.h"
#include "support/Peers.h"

namespace {

using testsupport::GiveToOtherUser;
using testsupport::kOtherUser;
using testsupport::ModeOf;
using testsupport::OwnerOf;
using testsupport::ScopedEnv;

class InstanceDoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("run"))).constData(), 0700);
    }
    // A lock whose ".door" beside it is longer than a socket's path may be.
    QString longLockPath() const {
        return dir.filePath(QString(90, u'd') + QStringLiteral("/trelvane.lock"));
    }

    QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString run = dir.filePath(QStringLiteral("run"));
    ScopedEnv tmpdir{"TMPDIR", &tmp};
};

// The socket lies beside the lock when the lock's folder is the user's own and the path fits; else
// in the runtime folder when that is the user's own; else in the temporary folder's
// "trelvane-<user id>", which the door makes with mode 0700.
TEST_F(InstanceDoorTest, theDoorLiesInAFolderOfTheUsersOwn) {
    const QString shortLock = dir.filePath(QStringLiteral("data/trelvane.lock"));
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString privateTemp = tmp + QStringLiteral("/trelvane-") + QString::number(::geteuid());
    EXPECT_EQ(shell::InstanceDoor::PrivateTempFolder(), privateTemp);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", &run);
        EXPECT_EQ(shell::InstanceDoor::SocketName(shortLock), shortLock + QStringLiteral(".door"));
        const QString elsewhere = shell::InstanceDoor::SocketName(longLockPath());
        EXPECT_EQ(QFileInfo(elsewhere).path(), run);
        EXPECT_TRUE(QFileInfo(elsewhere).fileName().startsWith(u"trelvane-"));
        // A lock folder that the group may write to is not the user's own.
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("data"))).constData(), 0775);
        EXPECT_EQ(QFileInfo(shell::InstanceDoor::SocketName(shortLock)).path(), run);
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("data"))).constData(), 0755);
    }
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(QFileInfo(shell::InstanceDoor::SocketName(longLockPath())).path(), privateTemp);
    }
    {
        const QString relative = QStringLiteral("run");
        ScopedEnv runtime("XDG_RUNTIME_DIR", &relative);
        EXPECT_EQ(QFileInfo(shell::InstanceDoor::SocketName(longLockPath())).path(), privateTemp);
    }
    if (GiveToOtherUser(run)) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", &run);
        EXPECT_EQ(QFileInfo(shell::InstanceDoor::SocketName(longLockPath())).path(), privateTemp);
    }
}

// Through each place the file's path goes over to the running instance; the folder of the last
// resort is made, or tightened when it is the user's, with mode 0700.
TEST_F(InstanceDoorTest, aKnockCarriesTheFileOverFromEveryPlace) {
    struct Case {
        const char *name;
        bool runtime;            // XDG_RUNTIME_DIR set to a private folder
        int existingTempMode;    // the folder of the last resort exists with this mode (0: absent)
    };
    for (const Case &c : {Case{"runtime folder", true, 0}, Case{"temporary folder made", false, 0},
                          Case{"temporary folder tightened", false, 0755}}) {
        SCOPED_TRACE(c.name);
        const QString privateTemp = shell::InstanceDoor::PrivateTempFolder();
        QDir(privateTemp).removeRecursively();
        if (c.existingTempMode) {
            ASSERT_TRUE(QDir().mkpath(privateTemp));
            ::chmod(QFile::encodeName(privateTemp).constData(), static_cast<mode_t>(c.existingTempMode));
        }
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? &run : nullptr);
        shell::InstanceDoor running(longLockPath());
        QStringList knocks;
        ASSERT_TRUE(running.open([&](const QString &file) { knocks << file; }));
        const QString socket = shell::InstanceDoor::SocketName(longLockPath());
        EXPECT_EQ(QFileInfo(socket).path(), c.runtime ? run : privateTemp);
        if (!c.runtime) {
            EXPECT_EQ(ModeOf(privateTemp), 0700u);
            EXPECT_EQ(OwnerOf(privateTemp), ::geteuid());
        }
        const QString file = dir.filePath(QStringLiteral("site one.log"));
        shell::InstanceDoor second(longLockPath());
        EXPECT_TRUE(second.knock(file));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !knocks.isEmpty(); }));
        EXPECT_EQ(knocks, QStringList{file});
    }
}

// A knock reaches only a socket of the user's in a folder nobody else can write to. Whatever
// another user put in the door's place first, the second start does not connect to it (so the
// file's path goes nowhere), and the knock fails, so the second start can say so. A first start
// that finds the folder of the last resort taken runs on without a door.
TEST_F(InstanceDoorTest, aKnockNeverReachesASocketAnotherUserPutInItsPlace) {
    enum class Folder { TheirsOpen, Ours, OursOpen, LinkToOurs };
    struct Case {
        const char *name;
        Folder folder;       // the door's folder, when it does not exist yet
        bool socketTheirs;   // the socket there is another user's
    };
    const std::vector<Case> cases = {
        {"their folder, their socket", Folder::TheirsOpen, true},
        {"our folder, their socket", Folder::Ours, true},
        {"our folder that all may write to, our socket", Folder::OursOpen, false},
        {"a symbolic link to a folder of ours", Folder::LinkToOurs, false},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseTmp = dir.filePath(QStringLiteral("tmp%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(caseTmp));
        ScopedEnv tmpHere("TMPDIR", &caseTmp);
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        // The door's place for a lock whose path is too long to have it beside.
        QString socket = shell::InstanceDoor::SocketName(longLockPath());
        if (QFileInfo(socket).isRelative())
            socket = QDir::tempPath() + u'/' + socket;
        const QString folder = QFileInfo(socket).path();
        if (!QFileInfo::exists(folder)) {
            if (c.folder == Folder::LinkToOurs) {
                const QString target = caseTmp + QStringLiteral("/elsewhere");
                ASSERT_TRUE(QDir().mkpath(target));
                ::chmod(QFile::encodeName(target).constData(), 0700);
                ASSERT_TRUE(QFile::link(target, folder));
            } else {
                ASSERT_TRUE(QDir().mkpath(folder));
                ::chmod(QFile::encodeName(folder).constData(), c.folder == Folder::Ours ? 0700 : 0777);
                if (c.folder == Folder::TheirsOpen && !GiveToOtherUser(folder))
                    GTEST_SKIP() << "this user cannot hand a folder to another user";
            }
        }
        testsupport::SocketListener squatter;
        ASSERT_TRUE(squatter.listen(socket));
        if (c.socketTheirs && !GiveToOtherUser(socket))
            GTEST_SKIP() << "this user cannot hand a socket to another user";

        shell::InstanceDoor second(longLockPath());
        EXPECT_FALSE(second.knock(QStringLiteral("/home/owner/orders/site one.log"), 500));
        const std::optional<QByteArray> left = squatter.visitor(300);
        EXPECT_FALSE(left.has_value()) << "the knock reached the socket and left: " << left->toStdString();

        if (c.folder == Folder::TheirsOpen) {
            shell::InstanceDoor first(longLockPath());
            EXPECT_FALSE(first.open([](const QString &) {}));
            EXPECT_EQ(OwnerOf(folder), kOtherUser);
        }
    }
}

}  // namespace
