// The writers' race against another local user: a writer runs round after round as one ordinary
// user (kVictim) into a folder another user (kAttacker) may write without the sticky bit (a
// group-shared folder), while that user meddles with every hidden new file made there: moves it
// aside and puts a symbolic link to a private file of the writer's, or a named pipe, in its place,
// or renames an older save of the writer's onto it just before the rename. A round is wrong when
// it is told as saved and a target's name does not hold the very file written in that round:
// whatever the name holds, it must be a regular file of the writer's made in the round (an inode
// not in the folder before it) with the round's content. The private file must never change, and
// no round may wait (the writer is killed after 60 s and the test fails). Needs root. Header only.
#pragma once

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include <fcntl.h>

#include <dirent.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline constexpr uid_t kVictim = 65534;
inline constexpr uid_t kAttacker = 65533;

enum class Meddling {
    Link,       // the new file moved aside, a link to the private file in its place
    Pipe,       // the new file moved aside, a named pipe in its place
    OlderSave,  // an older save of the writer's renamed onto the new file's name
};

inline const char *MeddlingName(Meddling m) {
    switch (m) {
    case Meddling::Link: return "link";
    case Meddling::Pipe: return "named pipe";
    case Meddling::OlderSave: return "older save";
    }
    return "";
}

// The older save of the writer's that the other user renames onto a new file, in the folder.
inline constexpr const char *kBaitName = "older-save";
inline constexpr const char *kBaitContent = "an older save of the writer's\n";

struct RaceRounds {
    int saved = 0, refused = 0, secretChanged = 0, savedButNotWritten = 0;
};

// A writer of the race: what it writes in a round, the names it writes, and whether a name's
// content is the round's (empty: any content).
struct RaceWriter {
    const char *name;
    QStringList targets;  // file names in the shared folder
    std::function<void(const QString &shared, int round)> write;
    std::function<bool(const QByteArray &content, int round)> isRounds;
};

namespace race {

inline bool BecomeUser(uid_t uid) { return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0; }

// The other user: on every hidden name made in the folder, meddles with it. Ends when killed
// (at most 90 s).
[[noreturn]] inline void Meddle(const QByteArray &folder, const QByteArray &secret, Meddling how) {
    ::alarm(90);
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
            if (!name.startsWith('.') || name.endsWith(".aside"))
                continue;
            const QByteArray path = folder + '/' + name;
            if (how == Meddling::OlderSave) {
                ::rename((folder + '/' + kBaitName).constData(), path.constData());
                continue;
            }
            if (::rename(path.constData(), (path + ".aside").constData()) != 0)
                continue;
            const int planted = how == Meddling::Link ? ::symlink(secret.constData(), path.constData())
                                                      : ::mkfifo(path.constData(), 0666);
            static_cast<void>(planted);
        }
    }
}

// The inodes of the folder's entries, each held open (O_PATH) until release(), so that no file
// made meanwhile can take the number of one removed meanwhile.
class HeldInodes {
public:
    explicit HeldInodes(const QByteArray &folder) {
        if (DIR *entries = ::opendir(folder.constData())) {
            while (const struct dirent *entry = ::readdir(entries)) {
                const int fd = ::open((folder + '/' + entry->d_name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
                struct stat st {};
                if (fd >= 0 && ::fstat(fd, &st) == 0)
                    inodes_.insert(st.st_ino);
                if (fd >= 0)
                    fds_.push_back(fd);
            }
            ::closedir(entries);
        }
    }
    ~HeldInodes() {
        for (const int fd : fds_)
            ::close(fd);
    }
    HeldInodes(const HeldInodes &) = delete;
    HeldInodes &operator=(const HeldInodes &) = delete;
    bool holds(ino_t inode) const { return inodes_.count(inode) != 0; }

private:
    std::set<ino_t> inodes_;
    std::vector<int> fds_;
};

}  // namespace race

// Runs the writer's rounds as kVictim while kAttacker meddles with the shared folder; home: a
// folder of the victim's only (the settings live there unless the writer moves them), secret: a
// private file of the victim's, content kSecret.
inline RaceRounds RunMeddledRounds(const QString &shared, const QString &home, const QString &secret,
                                   const QByteArray &secretContent, const RaceWriter &writer, Meddling how, int rounds) {
    const QByteArray folder = QFile::encodeName(shared);
    RaceRounds result;
    const pid_t attacker = ::fork();
    if (attacker < 0)
        return result;
    if (attacker == 0)
        race::Meddle(folder, QFile::encodeName(secret), how);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return result;
    const pid_t victim = ::fork();
    if (victim == 0) {
        ::alarm(60);
        ::close(pipeEnds[0]);
        if (!race::BecomeUser(kVictim))
            ::_exit(3);
        platform::Settings::setFolder(home);
        RaceRounds r;
        for (int round = 0; round < rounds; ++round) {
            // What the other user left at a target's name in an earlier round, the user removes.
            for (const QString &target : writer.targets) {
                struct stat st {};
                const QByteArray name = folder + '/' + QFile::encodeName(target);
                if (::lstat(name.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != kVictim))
                    ::unlink(name.constData());
            }
            if (how == Meddling::OlderSave)
                WriteBytes(shared + u'/' + QLatin1String(kBaitName), kBaitContent);
            const race::HeldInodes before(folder);
            bool ok = true;
            try {
                writer.write(shared, round);
            } catch (const platform::Error &) {
                ok = false;
            }
            struct stat st {};
            if (::stat(QFile::encodeName(secret).constData(), &st) != 0 || (st.st_mode & 07777) != 0600 ||
                ReadBytes(secret) != secretContent)
                ++r.secretChanged;
            if (!ok) {
                ++r.refused;
                continue;
            }
            ++r.saved;
            for (const QString &target : writer.targets) {
                const QString path = shared + u'/' + target;
                const bool written = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                                     st.st_uid == kVictim && !before.holds(st.st_ino) &&
                                     (!writer.isRounds || writer.isRounds(ReadBytes(path), round));
                if (!written) {
                    ++r.savedButNotWritten;
                    break;
                }
            }
        }
        [[maybe_unused]] const ssize_t sent = ::write(pipeEnds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    if (victim > 0)
        ::waitpid(victim, &status, 0);
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    if (::read(pipeEnds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = RaceRounds{-1, -1, -1, -1};
    ::close(pipeEnds[0]);
    return result;
}

// The folders of a race: root/shared (0777, no sticky bit), root/home (the victim's, 0700) with
// the private file home/private.txt (0600).
struct RaceFolders {
    QString shared, home, secret;
};

inline bool MakeRaceFolders(const QString &root, const QByteArray &secretContent, RaceFolders *folders) {
    folders->shared = root + QStringLiteral("/shared");
    folders->home = root + QStringLiteral("/home");
    folders->secret = folders->home + QStringLiteral("/private.txt");
    if (!QDir().mkpath(folders->shared) || !QDir().mkpath(folders->home))
        return false;
    WriteBytes(folders->secret, secretContent);
    const auto native = [](const QString &path) { return QFile::encodeName(path); };
    return ::chmod(native(root).constData(), 0755) == 0 && ::chmod(native(folders->shared).constData(), 0777) == 0 &&
           ::chown(native(folders->home).constData(), kVictim, kVictim) == 0 &&
           ::chown(native(folders->secret).constData(), kVictim, kVictim) == 0 &&
           ::chmod(native(folders->home).constData(), 0700) == 0 && ::chmod(native(folders->secret).constData(), 0600) == 0;
}

}  // namespace testsupport
