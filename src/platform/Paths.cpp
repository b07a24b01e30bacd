// Where the install data and the per-user folders are.
#include "platform/Paths.h"

#include "platform/FileTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

QString g_userRoot;  // the redirect of setUserRoot; empty: the application data folder

QString Clean(const QString &path) {
    QString cleaned = QDir::cleanPath(path);
    while (cleaned.size() > 1 && cleaned.endsWith(u'/'))
        cleaned.chop(1);
    return cleaned;
}

QString MadeFolder(const QString &path) {
    QDir().mkpath(path);
    return path;
}

}  // namespace

QString Paths::installFolder() {
    const QString home = qEnvironmentVariable("TRELVANE_HOME");
    if (!home.isEmpty())
        return Clean(QDir(home).absolutePath());
    if (!QCoreApplication::instance())
        return QString();
    return Clean(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/trelvane"));
}

QString Paths::installFile(const QString &relative) { return installFolder() + u'/' + relative; }

QString Paths::userFolder() {
    if (!g_userRoot.isEmpty())
        return MadeFolder(Clean(g_userRoot));
    return MadeFolder(Clean(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
}

// Owner-only: working copies of LOG files and temporary reports hold a customer's PBX data.
QString Paths::workFolder() {
    const QString path = userFolder() + QStringLiteral("/work");
    modTools::MakePrivateFolder(path);
    return path;
}

QString Paths::dataFolder() { return MadeFolder(userFolder() + QStringLiteral("/data")); }

QString Paths::userDataFile(const QString &name) {
    const QString target = dataFolder() + u'/' + name;
    if (QFileInfo::exists(target))
        return target;
    const QString delivered = installFile(QStringLiteral("TLFiles/") + name);
    if (QFileInfo(delivered).isFile() && QFile::copy(delivered, target)) {
        // The delivered file may be read only; the user's copy is the user's to change.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return target;
}

QString Paths::desktopFolder() { return Clean(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); }

QString Paths::documentsFolder() {
    const QString documents = Clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : Clean(QDir::homePath());
}

void Paths::setUserRoot(const QString &root) { g_userRoot = root; }

QString Paths::userRoot() { return g_userRoot; }

ScopedUserFolders::ScopedUserFolders(const QString &root) : previous_(Paths::userRoot()) { Paths::setUserRoot(root); }

ScopedUserFolders::~ScopedUserFolders() { Paths::setUserRoot(previous_); }

}  // namespace platform
