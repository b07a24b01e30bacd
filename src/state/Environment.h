// The program's environment: version, title, database and bookmark paths, the user, the open database.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class clsUser;  // the user's name, company and e-mail address
namespace platform::db {
class Workspace;
class Database;
}  // namespace platform::db

struct Environment {
    QString gsVersion;                  // "6.1"
    QString gsAppTitle;                 // "Trelvane 6.1": the title of every message box
    QString gsMainDbPath;               // TLFiles/TLMain61.mdb
    QString gsReleaseDbPath;            // TLFiles/TlRelease.mdb
    QString gsEngCodeDbPath;            // TLFiles/TLKXEngCode.mdb
    QString gsScriptsDbPath;            // TLFiles/TLScripts61.mdb
    QString gsBookmarkFile60;           // the previous release's TLBookmark.CFG
    QString gsBookmarkFile;             // TLBookmark61.CFG
    QString gsBookmarkIniFile;          // TLBookmarkIni.CFG
    std::shared_ptr<clsUser> goUser;    // the user's details
    std::shared_ptr<platform::db::Workspace> goWorkspace;
    std::shared_ptr<platform::db::Database> goDatabase;  // the reference database open now
    bool gbDatabaseOpen = false;
    QString gsDfltExt;                  // default extension of LOG and LD22 files
    int16_t giMaxBuffer = 0;            // bytes waiting before the telnet reader copies them
};
