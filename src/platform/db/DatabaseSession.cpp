// Opening for one read, closing on every path, and the shared slot and open flag.
#include "platform/db/DatabaseSession.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace platform::db {

DatabaseSession::DatabaseSession(std::shared_ptr<Database> &slot, bool &openFlag, const QString &path,
                                 Access access, const QString &password)
    : slot_(slot), openFlag_(openFlag), slotBefore_(slot), flagBefore_(openFlag),
      db_(KeptConnections::open(path, access, password)) {
    slot_ = db_;
    openFlag_ = true;
}

DatabaseSession::~DatabaseSession() {
    close();
}

void DatabaseSession::close() noexcept {
    if (!db_)
        return;
    slot_ = std::move(slotBefore_);
    openFlag_ = flagBefore_;
    db_.reset();   // the last reference: the file is closed here
}

namespace {
thread_local KeptConnections *tInnermost = nullptr;
}

KeptConnections::KeptConnections() : outer_(tInnermost) {
    tInnermost = this;
}

KeptConnections::~KeptConnections() {
    tInnermost = outer_;
}

std::shared_ptr<Database> KeptConnections::open(const QString &path, Access access, const QString &password) {
    KeptConnections *scope = tInnermost;
    if (!scope || access == Access::Create)
        return std::make_shared<Database>(path, access, password);
    const QString file = QFileInfo(path).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    for (const Kept &k : scope->kept_)
        if (k.path == file && k.access == access && k.passwordHash == hash)
            return k.db;
    auto db = std::make_shared<Database>(path, access, password);
    scope->kept_.push_back({file, access, hash, db});
    return db;
}

int KeptConnections::keptCount() {
    return tInnermost ? int(tInnermost->kept_.size()) : 0;
}

}  // namespace platform::db
