// The database password setting and its default.
#include "platform/db/Password.h"

#include "platform/Settings.h"
#include "platform/SettingsKeys.h"

namespace platform::db {

QString DefaultDatabasePassword() {
    return QStringLiteral("vuspelkarn");
}

QString DatabasePassword() {
    return Settings::get(settingskeys::kInstall, settingskeys::install::kDatabasePassword, DefaultDatabasePassword());
}

}  // namespace platform::db
