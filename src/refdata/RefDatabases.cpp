// Paths of the reference databases, the readers' session, and the schema probes.
#include "refdata/RefDatabases.h"

#include "platform/db/Database.h"
#include "platform/db/Password.h"
#include "state/Environment.h"

#include <QDir>

namespace refdata {

void SetDatabasePaths(Environment &env, const QString &tlFilesFolder) {
    const QDir dir(tlFilesFolder);
    env.gsMainDbPath = dir.filePath(MainDbFile());
    env.gsScriptsDbPath = dir.filePath(ScriptsDbFile());
    env.gsEngCodeDbPath = dir.filePath(EngCodeDbFile());
    env.gsReleaseDbPath = dir.filePath(ReleaseDbFile());
}

RefDbSession::RefDbSession(Environment &env, const QString &path, platform::db::Access access, Password password)
    : DatabaseSession(env.goDatabase, env.gbDatabaseOpen, path, access,
                      password == Password::With ? platform::db::DatabasePassword() : QString()) {}

}  // namespace refdata

namespace modTools {

bool TableExists(platform::db::Database &db, const QString &tableName) {
    try {
        return db.hasTable(tableName);
    } catch (const std::exception &) {
        return false;
    }
}

bool FieldExists(const QString &dbPath, const QString &tableName, const QString &fieldName) {
    platform::db::Database db(dbPath, platform::db::Access::ReadOnly);
    const QStringList fields = db.columnNames(tableName);
    for (const QString &field : fields)
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace modTools
