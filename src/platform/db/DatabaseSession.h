// The access pattern of every reference database reader: one database is open at a time, opened
// for one read and closed again before the reader returns, also when it fails. A session opens the
// database in its constructor and closes it in its destructor, so the closing happens on every
// path.
//
// The session keeps the load state's shared pair true to its meaning: while the session holds its
// database open, the database slot (goDatabase) holds it and the open flag (gbDatabaseOpen) is
// True. A failed open changes neither; the close puts back what they held before the session.
// A reader that works inside its caller's open database (the package-number look-up) takes the
// database from the slot instead of opening one.
#pragma once

#include "platform/db/Database.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::db {

class DatabaseSession {
public:
    // Opens the file (see Database); throws DbError, touching neither slot nor flag, when that fails.
    DatabaseSession(std::shared_ptr<Database> &slot, bool &openFlag, const QString &path, Access access,
                    const QString &password);
    // Closes the database when still open; never throws.
    ~DatabaseSession();
    DatabaseSession(const DatabaseSession &) = delete;
    DatabaseSession &operator=(const DatabaseSession &) = delete;

    // The open database. Only valid before close().
    Database &database() const noexcept { return *db_; }
    bool isOpen() const noexcept { return db_ != nullptr; }
    // Closes the database now and restores slot and flag; later calls do nothing.
    void close() noexcept;

private:
    std::shared_ptr<Database> &slot_;
    bool &openFlag_;
    std::shared_ptr<Database> slotBefore_;
    bool flagBefore_ = false;
    std::shared_ptr<Database> db_;
};

// While one lives, the sessions on the thread keep their databases open for its lifetime: a second
// session on the same file, access and password takes the connection the first one opened instead
// of opening the file again (a load's readers open the main database some thirty times). The
// sessions behave as before otherwise: the slot and flag are set and put back by each session, a
// file that cannot be opened fails every session that tries it (a failed open is not kept), and a
// file opened with another password or access gets a connection of its own. The connections close
// when the scope ends. The password is kept only as a hash, to tell the connections apart.
class KeptConnections {
public:
    KeptConnections();
    ~KeptConnections();
    KeptConnections(const KeptConnections &) = delete;
    KeptConnections &operator=(const KeptConnections &) = delete;

    // The file opened for a session: the kept connection when a scope is alive and holds one, else
    // a new one (kept when a scope is alive). Throws DbError as Database's constructor.
    static std::shared_ptr<Database> open(const QString &path, Access access, const QString &password);
    // How many files the innermost scope keeps open (for the tests).
    static int keptCount();

private:
    struct Kept {
        QString path;
        Access access;
        QByteArray passwordHash;
        std::shared_ptr<Database> db;
    };
    std::vector<Kept> kept_;
    KeptConnections *outer_ = nullptr;
};

}  // namespace platform::db
