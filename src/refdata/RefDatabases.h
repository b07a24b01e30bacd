// The four reference databases of the install data folder's TLFiles/ and the way every reader
// reaches them: one database open at a time through the load state's shared pair (goDatabase,
// gbDatabaseOpen), opened with the database password for one read and closed before the reader
// returns, also when it fails (platform::db::DatabaseSession). Also the two schema probes of the
// release table editor.
#pragma once

#include "platform/db/DatabaseSession.h"

#include <QString>

struct Environment;

namespace refdata {

// The file names, as the program has always called them.
inline QString MainDbFile() { return QStringLiteral("TLMain61.mdb"); }          // gsMainDbPath
inline QString ScriptsDbFile() { return QStringLiteral("TLScripts61.mdb"); }    // gsScriptsDbPath
inline QString EngCodeDbFile() { return QStringLiteral("TLKXEngCode.mdb"); }    // gsEngCodeDbPath
inline QString ReleaseDbFile() { return QStringLiteral("TlRelease.mdb"); }      // gsReleaseDbPath

// Sets the four path variables of the environment to the files of a TLFiles folder.
void SetDatabasePaths(Environment &env, const QString &tlFilesFolder);

// Whether an opener hands the database password to the engine.
enum class Password { With, Without };

// One reader's session on a reference database, through the environment's shared pair. The
// password is the setting in effect (platform::db::DatabasePassword).
class RefDbSession : public platform::db::DatabaseSession {
public:
    RefDbSession(Environment &env, const QString &path, platform::db::Access access,
                 Password password = Password::With);
};

}  // namespace refdata

namespace platform::db {
class Database;
}

namespace modTools {

// True when the open database holds a table of that name. Never fails: any error gives False.
bool TableExists(platform::db::Database &db, const QString &tableName);

// True when the table of the database file has a field of that name. Opens the file on its own
// (not through the shared pair), read-only and without the password. A file that cannot be opened
// or a table that does not exist passes the engine's error (number and text) to the caller; a
// missing field gives False.
bool FieldExists(const QString &dbPath, const QString &tableName, const QString &fieldName);

}  // namespace modTools
