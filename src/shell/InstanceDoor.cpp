// The door of the running instance.
#include "shell/InstanceDoor.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace shell {

namespace {
// A Unix socket's path holds at most 107 bytes.
constexpr int kMaxSocketPath = 100;
}  // namespace

InstanceDoor::InstanceDoor(const QString &lockPath) : name_(SocketName(lockPath)) {}

InstanceDoor::~InstanceDoor() = default;

QString InstanceDoor::SocketName(const QString &lockPath) {
    const QString beside = lockPath + QStringLiteral(".door");
    if (beside.toUtf8().size() <= kMaxSocketPath)
        return beside;
    // A plain name lives in the temporary folder; the hash keeps one per lock file.
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("trelvane-") + QString::fromLatin1(hash);
}

bool InstanceDoor::open(std::function<void(const QString &file)> onKnock) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The caller holds the instance lock: a socket there is left over from an instance that ended.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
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
    QLocalSocket socket;
    socket.connectToServer(name_);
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

}  // namespace shell
