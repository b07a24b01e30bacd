// The door of the running instance.
#include "shell/InstanceDoor.h"

#include "platform/Paths.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "shell/Startup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace shell {

namespace {
// A Unix socket's path holds at most 107 bytes.
constexpr int kMaxSocketPath = 100;

bool Fits(const QString &path) { return QFile::encodeName(path).size() <= kMaxSocketPath; }

// A socket (not a symbolic link) that the user owns.
bool IsOwnSocket(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes the folder of the last resort, or takes the one there when it is the user's: with mode
// 0700 and nothing else to it.
void MakePrivateFolder(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700);
}
}  // namespace

InstanceDoor::InstanceDoor(const QString &lockPath) : lockPath_(lockPath) {}

InstanceDoor::~InstanceDoor() = default;

bool InstanceDoor::IsPrivateFolder(const QString &folder) {
    struct stat st {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString InstanceDoor::PrivateTempFolder() {
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/trelvane-") + QString::number(::geteuid());
}

QString InstanceDoor::SocketName(const QString &lockPath) {
    const QString beside = lockPath + QStringLiteral(".door");
    if (Fits(beside) && IsPrivateFolder(QFileInfo(lockPath).absolutePath()))
        return beside;
    // Elsewhere the hash of the lock's path keeps one door per lock file.
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString name = QStringLiteral("/trelvane-") + QString::fromLatin1(hash) + QStringLiteral(".door");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime) && Fits(QDir::cleanPath(runtime) + name))
        return QDir::cleanPath(runtime) + name;
    return PrivateTempFolder() + name;
}

bool InstanceDoor::open(std::function<void(const QString &file)> onKnock) {
    const QString name = SocketName(lockPath_);
    const QString folder = QFileInfo(name).path();
    if (folder == PrivateTempFolder())
        MakePrivateFolder(folder);
    if (!IsPrivateFolder(folder))
        return false;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The caller holds the instance lock and nobody else writes to the folder: a socket there is
    // left over from an instance that ended.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    QLocalServer *server = server_.get();
    auto handler = std::make_shared<std::function<void(const QString &)>>(std::move(onKnock));
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handler] {
        while (QLocalSocket *visitor = server->nextPendingConnection()) {
            // The visitor's message is read until it hangs up. One that runs too long or takes too
            // long is dropped whole.
            auto message = std::make_shared<QByteArray>();
            auto dropped = std::make_shared<bool>(false);
            QObject::connect(visitor, &QLocalSocket::readyRead, visitor, [visitor, message, dropped] {
                message->append(visitor->readAll());
                if (message->size() > kMaxMessage) {
                    *dropped = true;
                    visitor->abort();
                }
            });
            QObject::connect(visitor, &QLocalSocket::disconnected, visitor, [visitor, message, dropped, handler] {
                if (!*dropped)
                    message->append(visitor->readAll());
                visitor->deleteLater();
                if (*dropped || message->size() > kMaxMessage)
                    return;
                if (*handler)
                    (*handler)(QString::fromUtf8(*message));
            });
            QTimer::singleShot(5000, visitor, [visitor, dropped] {
                *dropped = true;
                visitor->abort();
            });
        }
    });
    return true;
}

bool InstanceDoor::knock(const QString &file, int timeoutMs) const {
    const QByteArray message = file.toUtf8();
    if (message.size() > kMaxMessage)
        return false;
    // Only a socket of the user's, in a folder that no other user can write to, is the running
    // instance's: anything else may be another user's, who would read the file's path.
    const QString name = SocketName(lockPath_);
    if (!IsPrivateFolder(QFileInfo(name).path()) || !IsOwnSocket(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!message.isEmpty()) {
        socket.write(message);
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

InstanceOutcome StartAsOnlyInstance(InstanceLock &lock, const InstanceDoor &door, const QString &file) {
    const InstanceLock::Result result = lock.acquire();
    if (result == InstanceLock::Result::Acquired)
        return {true, {}};
    // A running instance that answers at its door takes the file and comes to the front; it says
    // what became of the file.
    if (door.knock(file))
        return {false, {}};
    const QString notLoaded = QStringLiteral("The file ") + file + QStringLiteral(" was not loaded");
    if (result == InstanceLock::Result::HeldByOther)
        return {false, file.isEmpty() ? QString()
                                      : notLoaded + QStringLiteral(": the running Trelvane could not be reached.\r"
                                                                   "Load it with the Load button of the running Trelvane.")};
    const QString folder = platform::FolderOf(lock.path());
    const platform::StorageFault fault =
        platform::StorageFault::writing(folder, lock.reason(), platform::WriteCause(lock.osError(), folder));
    QString text = platform::AppName() + QStringLiteral(" cannot start: its lock file\r") + QDir::toNativeSeparators(lock.path()) +
                   QStringLiteral("\rcould not be written (") + lock.reason() +
                   QStringLiteral("), so nothing would keep a second Trelvane off the same work folder.\r") +
                   (lock.nameTaken() ? QStringLiteral("Remove it, then start Trelvane again.")
                                     : fault.advice(QStringLiteral("start Trelvane again")));
    if (!file.isEmpty())
        text += QStringLiteral("\r\r") + notLoaded + u'.';
    return {false, text};
}

}  // namespace shell
