// A test run again as an ordinary user, beside a hostile one. The tests run as root, which no
// permission stops; what a user meets comes only from an ordinary user's process. So the test
// program is started anew as the user "nobody", filtered to the one test that asks, with its home
// and data folders in a scratch folder of its own; the test sees AsOrdinaryUser() there and runs
// its real body, while the root side plants what the other user would have left (files handed to
// kHostileUser) and reads the child's verdict. A child that does not end in time (a write that
// waits on a named pipe for ever) is killed and fails the test. Header only.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline constexpr uid_t kOrdinaryUser = 65534;  // nobody: the user the program runs for
inline constexpr uid_t kHostileUser = 65533;   // another local user, who plants names

// True in the child started by RunAsOrdinaryUser.
inline bool AsOrdinaryUser() { return qEnvironmentVariableIsSet("TRELVANE_ORDINARY_USER"); }
// The scratch folder the root side handed to the child.
inline QString OrdinaryUserScratch() { return qEnvironmentVariable("TRELVANE_ORDINARY_USER"); }
// Whether this process may play other users: it runs as root, and the ordinary user may run the
// test program (a clone in a folder closed to others may not).
inline bool CanPlayOtherUsers() {
    static const bool can = [] {
        if (::geteuid() != 0)
            return false;
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const gid_t group = kOrdinaryUser;
            const bool ok = ::setgroups(1, &group) == 0 && ::setgid(kOrdinaryUser) == 0 && ::setuid(kOrdinaryUser) == 0 &&
                            ::access(program.constData(), X_OK) == 0;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return can;
}

// Hands path (not a link's target) to the user.
inline bool GiveTo(const QString &path, uid_t user) {
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

// Makes folder (and its parents) with the mode, owned by the user.
inline bool MakeFolderOf(const QString &folder, uid_t user, mode_t mode) {
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder);
    return ::chown(path.constData(), user, user) == 0 && ::chmod(path.constData(), mode) == 0;
}

struct ChildVerdict {
    bool ended = false;  // false: killed after the time-out
    int exitCode = -1;
    QString output;      // standard output and error
};

// Runs the current test again as kOrdinaryUser. scratch: a folder the root side made; the child
// gets it (its mode opened to 0755 so that the user reaches it) with a home of its own below,
// "home", owned by the user, as HOME, the XDG folders and TMPDIR.
inline ChildVerdict RunAsOrdinaryUser(const QString &scratch, int timeoutMs = 30000) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name());
    ::chmod(QFile::encodeName(scratch).constData(), 0755);
    const QString home = scratch + QStringLiteral("/home");
    MakeFolderOf(home + QStringLiteral("/tmp"), kOrdinaryUser, 0700);
    MakeFolderOf(home, kOrdinaryUser, 0700);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRELVANE_ORDINARY_USER"), scratch);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        const gid_t group = kOrdinaryUser;
        if (::setgroups(1, &group) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0)
            ::_exit(120);
    });
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildVerdict verdict;
    verdict.ended = child.waitForFinished(timeoutMs);
    if (!verdict.ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    verdict.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    verdict.output = QString::fromLocal8Bit(child.readAll());
    return verdict;
}

// The root side's check of the child: it ended in time and its test passed.
inline ::testing::AssertionResult Passed(const ChildVerdict &verdict) {
    if (!verdict.ended)
        return ::testing::AssertionFailure() << "the test as an ordinary user did not end in time (it hung)\n"
                                             << verdict.output.toStdString();
    if (verdict.exitCode != 0)
        return ::testing::AssertionFailure() << "the test as an ordinary user failed (exit " << verdict.exitCode << ")\n"
                                             << verdict.output.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
