// The door of the running instance.
#include "shell/InstanceDoor.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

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

bool InstanceDoor::open(std::function<void()> onKnock) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The caller holds the instance lock: a socket there is left over from an instance that ended.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
        server_.reset();
        return false;
    }
    QLocalServer *server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onKnock = std::move(onKnock)] {
        while (QLocalSocket *visitor = server->nextPendingConnection()) {
            visitor->disconnectFromServer();
            visitor->deleteLater();
            if (onKnock)
                onKnock();
        }
    });
    return true;
}

bool InstanceDoor::knock(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace shell
