// A run of the program as an ordinary user while a hostile local user acts in a shared folder at
// the moment the run names. The test process (root) forks the run, which becomes kOrdinaryUser;
// when the run calls the act hook, the root side forks the other user's act as kHostileUser (a
// rename, a link, a named pipe put at a name) and lets the run go on once it is done. The run
// reports what it found as text (empty: all held); a run that does not end in time (an open
// waiting on a named pipe) is killed, and so counts as failed. Header only.
#pragma once

#include "support/Fixtures.h"
#include "support/OrdinaryUser.h"
#include "support/SilentPrompter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline bool BecomeUser(uid_t uid) {
    const gid_t group = uid;
    return ::setgroups(1, &group) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

struct HostileRun {
    bool ended = false;   // false: killed after the time-out
    QString findings;     // what the run reported; empty when all held
};

// run(actNow): the ordinary user's run; actNow() has the other user act and returns when it has.
// act(): the other user's act, true when it could be done.
inline HostileRun RunBesideHostileUser(const std::function<QString(const std::function<void()> &actNow)> &run,
                                       const std::function<bool()> &act, int timeoutMs = 30000) {
    HostileRun result;
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) {
        result.findings = QStringLiteral("no pipe");
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        ::close(down[1]);
        QString findings;
        if (!BecomeUser(kOrdinaryUser)) {
            findings = QStringLiteral("could not become the ordinary user");
        } else {
            findings = run([&] {
                char go = 0;
                if (::write(up[1], "A", 1) != 1 || ::read(down[0], &go, 1) != 1 || go != 'G')
                    ::_exit(4);
            });
        }
        const QByteArray text = "R" + findings.toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(up[1], text.constData(), static_cast<size_t>(text.size()));
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    QElapsedTimer clock;
    clock.start();
    QByteArray report;
    bool reporting = false;
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        pollfd p{up[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(up[0], buffer, sizeof buffer);
        if (got <= 0) {
            if (!reporting)
                report += "the run ended without a report (it crashed)";
            result.ended = true;
            break;
        }
        QByteArray chunk(buffer, got);
        if (!reporting && chunk.startsWith('A')) {
            const pid_t actor = ::fork();
            if (actor == 0)
                ::_exit(BecomeUser(kHostileUser) && act() ? 0 : 1);
            int status = 0;
            const bool acted = actor > 0 && ::waitpid(actor, &status, 0) == actor && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!acted)
                report += "the other user's act failed; ";
            [[maybe_unused]] const ssize_t written = ::write(down[1], "G", 1);
            chunk.remove(0, 1);
        }
        if (chunk.startsWith('R') && !reporting) {
            reporting = true;
            chunk.remove(0, 1);
        }
        if (reporting)
            report += chunk;
    }
    if (!result.ended)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(up[0]);
    ::close(down[1]);
    result.findings = QString::fromUtf8(report);
    return result;
}

// The scene of a race: a scratch folder holding "shared", a folder every user may write without
// the sticky bit (a group's shared folder), and "home", the ordinary user's own folder (0700)
// with a private file of theirs (0600).
struct SharedFolderScene {
    static inline const QByteArray kSecret{"the user's private notes: passwords of the site\n"};
    QTemporaryDir dir;
    QString shared = dir.filePath(QStringLiteral("shared"));
    QString home = dir.filePath(QStringLiteral("home"));
    QString secret = home + QStringLiteral("/private.txt");

    // False where the scene cannot be made (not root).
    bool make() {
        if (!dir.isValid() || ::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 || !MakeFolderOf(shared, 0, 0777) ||
            !MakeFolderOf(home, kOrdinaryUser, 0700))
            return false;
        WriteBytes(secret, kSecret);
        return GiveTo(secret, kOrdinaryUser) && ::chmod(QFile::encodeName(secret).constData(), 0600) == 0;
    }
    // The private file holds what it held, with its mode.
    bool secretIntact() const {
        struct stat st {};
        return ::stat(QFile::encodeName(secret).constData(), &st) == 0 && (st.st_mode & 07777) == 0600 &&
               ReadBytes(secret) == kSecret;
    }
    // The other user's act: the file at name moved aside ("<name>.aside") and, in its place, a
    // link to the private file, or a named pipe.
    bool swap(const QString &name, bool pipe) const {
        const QByteArray native = QFile::encodeName(name);
        if (::rename(native.constData(), QByteArray(native + ".aside").constData()) != 0)
            return false;
        return pipe ? ::mkfifo(native.constData(), 0666) == 0 : ::symlink(QFile::encodeName(secret).constData(), native.constData()) == 0;
    }
};

// The run's boxes: every one answered OK, its text kept.
struct NotedBoxes : SilentPrompter {
    using SilentPrompter::message;
    platform::Answer message(const platform::MessageRequest &request) override {
        texts << request.text;
        return platform::Answer::OK;
    }
    QStringList texts;
};

// The root side's check: the run ended in time and reported nothing wrong.
inline ::testing::AssertionResult Held(const HostileRun &run) {
    if (!run.ended)
        return ::testing::AssertionFailure() << "the run as the ordinary user did not end in time (it hung); "
                                             << run.findings.toStdString();
    if (!run.findings.isEmpty())
        return ::testing::AssertionFailure() << run.findings.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
