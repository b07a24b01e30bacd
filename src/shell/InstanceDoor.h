// How a second start of the program reaches the running one: the running instance listens on a
// local socket beside its instance lock (in the per-user data folder, or in the temporary folder
// under a name made from the lock's path when that path is too long for a socket); a second start
// knocks there and ends. Each knock calls the running instance's handler, which brings its window
// to the front.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace shell {

class InstanceDoor {
public:
    // lockPath: the instance lock's file (InstanceLock::DefaultPath()).
    explicit InstanceDoor(const QString &lockPath);
    ~InstanceDoor();
    InstanceDoor(const InstanceDoor &) = delete;
    InstanceDoor &operator=(const InstanceDoor &) = delete;

    // Opens the door of the instance that holds the lock; a socket left by an instance that has
    // ended is replaced. False when no socket can be made (the program runs on without it).
    bool open(std::function<void()> onKnock);
    // Knocks at the running instance's door; true when it was reached within the timeout.
    bool knock(int timeoutMs = 2000) const;

    // The socket's name for a lock file.
    static QString SocketName(const QString &lockPath);

private:
    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace shell
