// The writers that build a file in several steps (the order file, the settings), run by an
// ordinary user into a folder another user may write without the sticky bit (a group-shared
// folder), while that user swaps every new hidden file there for a symbolic link to a private file
// of the writer's. The private file never changes, and a save whose name ended up as something
// else than the file written is never told as saved.
#include "order/OrderFile.h"

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/SeededRounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kVictim = 65534;
constexpr uid_t kAttacker = 65533;
const QByteArray kSecret("XorKey and passwords of the writer\n");

bool BecomeUser(uid_t uid) { return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0; }

// The other user: on every hidden name made in the folder after the order file's name, moves the
// new file aside and puts a link to the private file in its place. Ends when killed (at most 60 s).
[[noreturn]] void Attack(const QByteArray &folder, const QByteArray &prefix, const QByteArray &secret) {
    ::alarm(60);
    const int watch = ::inotify_init1(0);
    if (!BecomeUser(kAttacker) || watch < 0 || ::inotify_add_watch(watch, folder.constData(), IN_CREATE) < 0)
        ::_exit(3);
    alignas(struct inotify_event) char events[16384];
    for (;;) {
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(events + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            const QByteArray name(event->len ? event->name : "");
            if (!name.startsWith(prefix) || name.endsWith(".aside"))
                continue;
            const QByteArray path = folder + '/' + name;
            if (::rename(path.constData(), (path + ".aside").constData()) == 0)
                [[maybe_unused]] const int linked = ::symlink(secret.constData(), path.constData());
        }
    }
}

// What the writer's rounds met: saves told as done, refused ones, rounds after which the private
// file had changed, saves told as done whose name is not a regular file of the writer's.
struct Rounds {
    int saved = 0, refused = 0, secretChanged = 0, savedButNotOurs = 0;
};

// Runs the writer's rounds as the user kVictim while the other user attacks the folder.
Rounds RunAttacked(const QString &shared, const QString &home, const QString &secret, const QString &target,
                   int rounds, const std::function<void(int round)> &write) {
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    Rounds result;
    const pid_t attacker = ::fork();
    if (attacker < 0)
        return result;
    if (attacker == 0)
        Attack(native(shared), "." + native(QFileInfo(target).fileName()) + ".", native(secret));
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return result;
    const pid_t victim = ::fork();
    if (victim == 0) {
        ::alarm(60);
        ::close(pipeEnds[0]);
        if (!BecomeUser(kVictim))
            ::_exit(3);
        platform::Settings::setFolder(home);
        Rounds r;
        for (int round = 0; round < rounds; ++round) {
            bool ok = true;
            try {
                write(round);
            } catch (const platform::Error &) {
                ok = false;
            }
            struct stat st {};
            if (::stat(native(secret).constData(), &st) != 0 || (st.st_mode & 07777) != 0600 ||
                testsupport::ReadBytes(secret) != kSecret)
                ++r.secretChanged;
            if (!ok) {
                ++r.refused;
                continue;
            }
            ++r.saved;
            if (::lstat(native(target).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != kVictim)
                ++r.savedButNotOurs;
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    if (victim > 0)
        ::waitpid(victim, &status, 0);
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    if (::read(pipeEnds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = Rounds{-1, -1, -1, -1};
    ::close(pipeEnds[0]);
    return result;
}

}  // namespace

TEST(WritersAgainstAnotherUser, aSwappedPartialNeverReachesAPrivateFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString secret = home + QStringLiteral("/private.txt");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(home));
    testsupport::WriteBytes(secret, kSecret);
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    ASSERT_EQ(::chmod(native(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(native(shared).constData(), 0777), 0);  // no sticky bit
    for (const QString &path : {home, secret})
        ASSERT_EQ(::chown(native(path).constData(), kVictim, kVictim), 0) << "the test runs as root";
    ASSERT_EQ(::chmod(native(home).constData(), 0700), 0);
    ASSERT_EQ(::chmod(native(secret).constData(), 0600), 0);

    const int rounds = testsupport::SeededRounds(300, 60);
    const struct {
        const char *name;
        QString target;
        std::function<void(int)> write;
    } writers[] = {
        {"order file", shared + QStringLiteral("/vic.TLI"),
         [&shared](int round) {
             order::WriteFinishedOrderFile(shared + QStringLiteral("/vic.TLI"),
                                           "Site ID\tS" + QByteArray::number(round) + "\r\n");
         }},
        {"settings", shared + QStringLiteral("/Trelvane.ini"),
         [&shared](int round) {
             platform::Settings::setFolder(shared);
             platform::Settings::saveNumber(QStringLiteral("Install"), QStringLiteral("Round"), int64_t{round});
         }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const Rounds r = RunAttacked(shared, home, secret, w.target, rounds, w.write);
        EXPECT_EQ(r.saved + r.refused, rounds) << "the writer's process failed";
        EXPECT_GT(r.refused, 0) << "the other user never came between: the test proves nothing";
        EXPECT_EQ(r.secretChanged, 0) << "rounds in which the private file changed";
        EXPECT_EQ(r.savedButNotOurs, 0) << "rounds told as saved whose name is not the file written";
        struct stat st {};
        ASSERT_EQ(::stat(native(secret).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(testsupport::ReadBytes(secret), kSecret);
    }
}
