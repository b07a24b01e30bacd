// How a second start of the program reaches the running one: the running instance listens on a
// local socket, and a second start knocks there and ends. A knock may carry the path of a file the
// second start was given to load (its UTF-8 bytes, ended by the visitor's hang-up; at most
// kMaxMessage bytes). Each knock calls the running instance's handler with that path (empty for a
// plain knock).
//
// The socket lies in a folder of the user's own that no other user can write to, so that nobody
// else can put a socket of theirs in its place: beside the instance lock when the lock's folder is
// such a folder and the path fits a socket; else in the user's runtime folder (XDG_RUNTIME_DIR);
// else in "trelvane-<user id>" of the temporary folder, which the door makes with mode 0700. A
// knock checks the folder and the socket (a socket of the user's, no symbolic link) before it
// connects, and does not connect anywhere else.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace shell {

class InstanceLock;

class InstanceDoor {
public:
    // lockPath: the instance lock's file (InstanceLock::DefaultPath()).
    explicit InstanceDoor(const QString &lockPath);
    ~InstanceDoor();
    InstanceDoor(const InstanceDoor &) = delete;
    InstanceDoor &operator=(const InstanceDoor &) = delete;

    // Opens the door of the instance that holds the lock; a socket left by an instance that has
    // ended is replaced. False when no socket can be made, or its folder is not the user's own
    // (the program runs on without it).
    bool open(std::function<void(const QString &file)> onKnock);
    // Knocks at the running instance's door, handing it the file (none when empty); true when it
    // was reached and took the message within the timeout. False, without connecting, when the
    // folder or the socket is not the user's own.
    bool knock(const QString &file = QString(), int timeoutMs = 2000) const;

    // The longest message a visitor may leave; a longer one is dropped whole.
    static constexpr qint64 kMaxMessage = 16 * 1024;

    // The socket's full path for a lock file, as the folders stand now.
    static QString SocketName(const QString &lockPath);
    // The folder of the last resort: "trelvane-<user id>" in the temporary folder.
    static QString PrivateTempFolder();
    // A folder of the user's own: a folder (not a symbolic link) owned by the user, that neither
    // the group nor others may write to.
    static bool IsPrivateFolder(const QString &folder);

private:
    QString lockPath_;
    std::unique_ptr<QLocalServer> server_;
};

// What a start does about other instances of the program: runs on; or ends, after the message
// when there is one. Another instance holding the lock takes the file of /l through its door (the
// start ends without a word, or says the file was not loaded when the door cannot be reached). A
// lock that cannot be written is told with its cause, and the start ends as when the lock is held:
// without the lock nothing keeps a second instance off the same work folder.
struct InstanceOutcome {
    bool run = false;
    QString message;  // for the user before the start ends; empty: end without a word
};
InstanceOutcome StartAsOnlyInstance(InstanceLock &lock, const InstanceDoor &door, const QString &file);

}  // namespace shell
