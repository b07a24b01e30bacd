// What the tests of the second start's door need to play another local user: files handed to
// the user "nobody" (possible where the tests may change a file's owner, as root), a socket that
// notes whoever comes to it, and environment variables set for a scope.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace testsupport {

inline constexpr uid_t kOtherUser = 65534;  // nobody

// Hands the file (not a link's target) to the other user; false where this user cannot.
inline bool GiveToOtherUser(const QString &path) {
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

inline mode_t ModeOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

inline uid_t OwnerOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Sets an environment variable for the scope (unsets it when value is null), then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString *value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// A socket that listens where it is put and notes whoever comes.
class SocketListener {
public:
    bool listen(const QString &path) {
        QLocalServer::removeServer(path);
        return server_.listen(path);
    }
    // What the first visitor left, or nothing when none came within waitMs.
    std::optional<QByteArray> visitor(int waitMs) {
        if (!server_.hasPendingConnections() && !server_.waitForNewConnection(waitMs))
            return std::nullopt;
        QLocalSocket *socket = server_.nextPendingConnection();
        QByteArray data;
        while (socket->state() == QLocalSocket::ConnectedState && socket->waitForReadyRead(200))
            data += socket->readAll();
        return data + socket->readAll();
    }

private:
    QLocalServer server_;
};

}  // namespace testsupport
