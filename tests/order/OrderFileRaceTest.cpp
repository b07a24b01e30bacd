// The order file written by an ordinary user into a folder another user may write without the
// sticky bit (a group-shared folder), while that user swaps every new hidden file there for a
// symbolic link to a private file of the writer's. The private file never changes, and a save
// whose name ended up as something else than the file written is never told as saved.
#include "order/OrderFile.h"

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/SeededRounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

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

}  // namespace

TEST(OrderFileAgainstAnotherUser, aSwappedPartialNeverReachesAPrivateFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString secret = home + QStringLiteral("/private.txt");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(home + QStringLiteral("/work")));
    testsupport::WriteBytes(secret, kSecret);
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    ASSERT_EQ(::chmod(native(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(native(shared).constData(), 0777), 0);  // no sticky bit
    for (const QString &path : {home, home + QStringLiteral("/work"), secret})
        ASSERT_EQ(::chown(native(path).constData(), kVictim, kVictim), 0) << "the test runs as root";
    ASSERT_EQ(::chmod(native(home).constData(), 0700), 0);
    ASSERT_EQ(::chmod(native(secret).constData(), 0600), 0);

    const pid_t attacker = ::fork();
    ASSERT_GE(attacker, 0);
    if (attacker == 0)
        Attack(native(shared), ".vic.TLI.", native(secret));

    const int rounds = testsupport::SeededRounds(300, 60);
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const pid_t victim = ::fork();
    ASSERT_GE(victim, 0);
    if (victim == 0) {
        ::alarm(60);
        ::close(results[0]);
        if (!BecomeUser(kVictim))
            ::_exit(3);
        platform::Settings::setFolder(home);
        const QString target = shared + QStringLiteral("/vic.TLI");
        int saved = 0, refused = 0, secretChanged = 0, savedButNotOurs = 0;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray plain = "Site ID\tS" + QByteArray::number(round) + "\r\n";
            bool ok = true;
            try {
                order::WriteFinishedOrderFile(target, plain);
            } catch (const platform::Error &) {
                ok = false;
            }
            struct stat st {};
            if (::stat(native(secret).constData(), &st) != 0 || (st.st_mode & 07777) != 0600 ||
                testsupport::ReadBytes(secret) != kSecret)
                ++secretChanged;
            if (!ok) {
                ++refused;
                continue;
            }
            ++saved;
            if (::lstat(native(target).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != kVictim)
                ++savedButNotOurs;
        }
        char line[128];
        const int n = std::snprintf(line, sizeof line, "%d %d %d %d", saved, refused, secretChanged, savedButNotOurs);
        [[maybe_unused]] const ssize_t written = ::write(results[1], line, static_cast<size_t>(n));
        ::_exit(0);
    }
    ::close(results[1]);
    int status = 0;
    ::waitpid(victim, &status, 0);
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    char line[128] = {};
    [[maybe_unused]] const ssize_t got = ::read(results[0], line, sizeof line - 1);
    ::close(results[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's process failed: " << status;
    int saved = -1, refused = -1, secretChanged = -1, savedButNotOurs = -1;
    ASSERT_EQ(std::sscanf(line, "%d %d %d %d", &saved, &refused, &secretChanged, &savedButNotOurs), 4) << line;
    EXPECT_EQ(saved + refused, rounds);
    EXPECT_GT(refused, 0) << "the other user never came between: the test proves nothing";
    EXPECT_EQ(secretChanged, 0) << "rounds in which the private file changed";
    EXPECT_EQ(savedButNotOurs, 0) << "rounds told as saved whose name is not the file written";
    struct stat st {};
    ASSERT_EQ(::stat(native(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(testsupport::ReadBytes(secret), kSecret);
}
