// A connection to one reference database file on SQLCipher. The connection is held in a
// unique_ptr with a closing deleter and the constructor throws, so a half-open database never
// exists. A file is never created by accident: only Access::Create makes a new file, and a
// missing file fails with "Could not find file".
//
// The three protected databases are encrypted with the database password; opening one without it,
// or with a wrong one, fails with "Not a valid password". An unprotected file (TlRelease.mdb)
// opens with or without a password, as the delivered release database did.
//
// The key of a protected file is derived from the password and the file's salt, which is slow on
// purpose (tens of milliseconds), and the readers open the same file again for every read. The key
// is therefore derived once per file, salt and password in a process and kept in memory only;
// later opens hand it to the engine as a raw key. A rebuilt file has a new salt and gets a new key.
#pragma once

#include "platform/db/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>

struct sqlite3;

namespace platform::db {

enum class Access {
    ReadOnly,    // reading only; no lock is taken for writing
    ReadWrite,   // reading and the in-place repairs; the file must exist
    Create,      // a new file (the database build and test databases)
};

class Database {
public:
    // Opens the file. An empty password opens it as unprotected; with Access::Create a non-empty
    // password encrypts the new file with it. Throws DbError.
    Database(const QString &path, Access access, const QString &password = QString());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const noexcept { return path_; }
    // True when the file is encrypted and was opened with its password.
    bool isProtected() const noexcept { return protected_; }

    // The names of the tables, in the order they were created.
    QStringList tableNames();
    // True when the database holds a table of that name (letter case does not count).
    bool hasTable(QStringView name);
    // The names of a table's columns in their stored order. DbError kTableNotFound when there is
    // no such table.
    QStringList columnNames(QStringView table);

    // Writes one cell of the row with the given rowid: the in-place repairs of the readers.
    // The table and column names are checked identifiers; the value is a bound parameter.
    void updateCell(QStringView table, int64_t rowId, QStringView column, const Value &value);

    // Runs SQL text of one or more statements without parameters and without result rows. For the
    // schema and rows shipped with the program (data/refdb) and for schema changes whose names went
    // through QuoteIdentifier; never for text that holds a value from outside.
    void executeScript(QStringView sql);

    // The engine's error for a failed call on this connection, as a DbError naming the file.
    [[noreturn]] void fail(int resultCode) const;

    sqlite3 *handle() const noexcept { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3 *db) const noexcept;
    };
    // Opens the file and, when keyText is not empty, keys the connection with it; the text is wiped.
    void openFile(Access access, QByteArray keyText);
    // Opens an existing protected file with the key derived from the password, derived before or
    // now. False when the file has no salt to derive with or the key does not open it; the ordinary
    // open then runs and reports a wrong password as such.
    bool openWithDerivedKey(Access access, const QString &password);
    // A read of the schema: SQLITE_OK when the file is a database the connection can read.
    int probe() const;

    std::unique_ptr<sqlite3, Closer> db_;
    QString path_;
    bool protected_ = false;
};

// A table or column name for SQL text: checked to be a plain identifier (a letter or "_", then
// letters, digits and "_") and put in double quotes. DbError kInvalidName otherwise. Names built
// from data, such as the release columns RLS25_40, go through it before they reach any SQL text.
QString QuoteIdentifier(QStringView name);
// True when the name passes QuoteIdentifier's check.
bool IsPlainIdentifier(QStringView name);

}  // namespace platform::db
