// How a second start of the program reaches the running one: the running instance listens on a
// local socket beside its instance lock (in the per-user data folder, or in the temporary folder
// under a name made from the lock's path when that path is too long for a socket); a second start
// knocks there and ends. A knock may carry the path of a file the second start was given to load
// (its UTF-8 bytes, ended by the visitor's hang-up; at most kMaxMessage bytes). Each knock calls
// the running instance's handler with that path (empty for a plain knock).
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
    bool open(std::function<void(const QString &file)> onKnock);
    // Knocks at the running instance's door, handing it the file (none when empty); true when it
    // was reached and took the message within the timeout.
    bool knock(const QString &file = QString(), int timeoutMs = 2000) const;

    // The longest message a visitor may leave; a longer one is dropped whole.
    static constexpr qint64 kMaxMessage = 16 * 1024;

    // The socket's name for a lock file.
    static QString SocketName(const QString &lockPath);

private:
    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace shell
