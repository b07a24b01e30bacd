// The settings store on a QSettings INI file, with the runtime's case-blind section and key names.
#include "platform/Settings.h"
#include "platform/SettingsBatch.h"
#include "platform/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>


#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"

namespace platform {
namespace {

QString g_folder;  // the redirect of setFolder; empty: the user's configuration folder

QString DefaultFilePath() {
    static const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Trelvane"), QStringLiteral("Trelvane"))
            .fileName();
    return path;
}

// The name under which the store holds a section or key that matches name without regard to
// case, or name itself when none does (a new entry keeps the caller's spelling).
QString StoredName(const QStringList &names, const QString &name) {
    for (const QString &stored : names)
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    return name;
}

bool HasName(const QStringList &names, const QString &name) {
    for (const QString &stored : names)
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ValueText(const QVariant &value) {
    // A value edited by hand as a, b is read back by QSettings as a list; keep it as the text it was.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The file can hold the administrator passwords, so only its owner may read it.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// osError: the error the failing call returned (0: none known, the text then says so); folder:
// where it failed, the settings file's own folder unless told.
[[noreturn]] void FailWrite(const QString &path, int osError, const QString &folder = QString()) {
    throw StorageError(vberr::kPathFileAccessError,
                       QStringLiteral("The settings could not be saved to %1 (%2)")
                           .arg(QDir::toNativeSeparators(path), StorageReason(osError)),
                       folder.isEmpty() ? FolderOf(path) : folder, osError);
}

// Every write of the store goes through here. edit changes a copy of the file in a folder of this
// process's own (made owner-only in the system's temporary folder, never beside the file, where
// another user might reach it); the copy is read back, and only when it holds exactly what was
// meant are its bytes written once, through one descriptor, in place of the old file
// (ReplacingFile). A write that fails (a full disk, a file size limit) throws StorageError (75)
// naming the file and the cause its own call met, and leaves the old file as it was; the store
// itself does not notice every failed write, so its word alone is not trusted.
void WriteSafely(const std::function<void(QSettings &)> &edit) {
    const QString path = Settings::filePath();
    errno = 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        FailWrite(path, errno != 0 ? errno : EACCES);
    errno = 0;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        FailWrite(path, errno, QDir::tempPath());
    const QString copy = scratch.filePath(QStringLiteral("Trelvane.ini"));
    QByteArray bytes;
    if (QFile::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            throw StorageError(vberr::kPathFileAccessError,
                               QStringLiteral("The settings could not be read from %1").arg(QDir::toNativeSeparators(path)),
                               StorageFault::reading(path, ReadCause(0, path)));
        bytes = old.readAll();
    }
    int osError = 0;
    if (!ReplaceFileContent(copy, bytes, &osError, kOwnerOnly))
        FailWrite(path, osError, QDir::tempPath());
    {
        QSettings store(copy, QSettings::IniFormat);
        edit(store);
        errno = 0;
        store.sync();
        const int syncError = errno;
        if (store.status() != QSettings::NoError)
            FailWrite(path, store.status() == QSettings::AccessError ? syncError : 0, QDir::tempPath());
        // The new file is read back under a second name, which the store has not seen (it would
        // answer from memory), and must hold exactly what was meant.
        const QString check = scratch.filePath(QStringLiteral("check.ini"));
        if (!QFile::link(copy, check) && !QFile::copy(copy, check))
            FailWrite(path, errno, QDir::tempPath());
        bool same = true;
        {
            QSettings written(check, QSettings::IniFormat);
            const QStringList keys = store.allKeys();
            same = written.status() == QSettings::NoError && written.allKeys() == keys;
            for (qsizetype i = 0; same && i < keys.size(); ++i)
                same = ValueText(written.value(keys.at(i))) == ValueText(store.value(keys.at(i)));
        }
        if (!same)
            FailWrite(path, 0, QDir::tempPath());
    }
    QFile edited(copy);
    if (!edited.open(QIODevice::ReadOnly))
        FailWrite(path, errno, QDir::tempPath());
    bytes = edited.readAll();
    if (edited.error() != QFileDevice::NoError)
        FailWrite(path, errno, QDir::tempPath());
    // The store keeps what it last read of a file in memory for as long as the file's size and
    // modification time (to the millisecond) stay the same: the new file is made newer than the
    // old one, so that it always counts as changed.
    ReplacingFile next(path);
    next.setFinalPermissions(kOwnerOnly);
    next.setNewerThanReplaced();
    if (!next.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || next.write(bytes) != bytes.size() || !next.commit())
        FailWrite(path, next.osError());
}

}  // namespace

QString Settings::filePath() {
    if (g_folder.isEmpty())
        return DefaultFilePath();
    return QDir(g_folder).filePath(QStringLiteral("Trelvane.ini"));
}

void Settings::setFolder(const QString &folder) { g_folder = folder; }

QString Settings::folder() { return g_folder; }

std::optional<QString> Settings::find(const QString &section, const QString &key) {
    QSettings store(filePath(), QSettings::IniFormat);
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return std::nullopt;
    store.beginGroup(StoredName(groups, section));
    const QStringList keys = store.childKeys();
    if (!HasName(keys, key))
        return std::nullopt;
    return ValueText(store.value(StoredName(keys, key)));
}

QString Settings::get(const QString &section, const QString &key, const QString &defaultValue) {
    return find(section, key).value_or(defaultValue);
}

QString Settings::get61(const QString &section, const QString &key61, const QString &oldKey,
                        const QString &defaultValue) {
    if (auto value = find(section, key61))
        return *value;
    return get(section, oldKey, defaultValue);
}

bool Settings::getBool(const QString &section, const QString &key, bool defaultValue) {
    const auto value = find(section, key);
    if (!value)
        return defaultValue;
    const QString text = value->trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? number != 0 : defaultValue;
}

void Settings::save(const QString &section, const QString &key, const QString &value) {
    WriteSafely([&](QSettings &store) {
        store.beginGroup(StoredName(store.childGroups(), section));
        store.setValue(StoredName(store.childKeys(), key), value);
        store.endGroup();
    });
}

QString Settings::boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

void Settings::saveBool(const QString &section, const QString &key, bool value) {
    save(section, key, boolText(value));
}

void Settings::saveNumber(const QString &section, const QString &key, int64_t value) {
    save(section, key, QString::number(value));
}

void Settings::saveNumber(const QString &section, const QString &key, double value) {
    save(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QList<QPair<QString, QString>> Settings::getAll(const QString &section) {
    QList<QPair<QString, QString>> out;
    QSettings store(filePath(), QSettings::IniFormat);
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return out;
    store.beginGroup(StoredName(groups, section));
    for (const QString &key : store.childKeys())
        out.append({key, ValueText(store.value(key))});
    return out;
}

void Settings::remove(const QString &section, const QString &key) {
    QSettings store(filePath(), QSettings::IniFormat);
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return;
    store.beginGroup(StoredName(groups, section));
    const QStringList keys = store.childKeys();
    if (!HasName(keys, key))
        return;
    const QString storedSection = StoredName(groups, section);
    const QString storedKey = StoredName(keys, key);
    store.endGroup();
    WriteSafely([&](QSettings &copy) {
        copy.beginGroup(storedSection);
        copy.remove(storedKey);
        copy.endGroup();
    });
}

void Settings::removeSection(const QString &section) {
    QSettings store(filePath(), QSettings::IniFormat);
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return;
    const QString stored = StoredName(groups, section);
    WriteSafely([&](QSettings &copy) { copy.remove(stored); });
}

void SettingsBatch::removeSection(const QString &section) { removals_.append(section); }

void SettingsBatch::save(const QString &section, const QString &key, const QString &value) {
    saves_.append({section, key, value});
}

void SettingsBatch::commit() {
    WriteSafely([this](QSettings &store) {
        for (const QString &section : removals_) {
            const QStringList groups = store.childGroups();
            if (HasName(groups, section))
                store.remove(StoredName(groups, section));
        }
        for (const Entry &entry : saves_) {
            store.beginGroup(StoredName(store.childGroups(), entry.section));
            store.setValue(StoredName(store.childKeys(), entry.key), entry.value);
            store.endGroup();
        }
    });
    removals_.clear();
    saves_.clear();
}

void SaveLastLogFile(const QString &fileName) {
    using namespace settingskeys;
    SettingsBatch last;
    last.save(kLogFile, logfile::kLastFileName, fileName);
    last.save(kLogFile, logfile::kLastFileType, QStringLiteral("3"));
    last.save(kLogFile, logfile::kLastFileNewRelease, QString());
    last.commit();
}

ScopedSettingsFolder::ScopedSettingsFolder(const QString &folder) : previous_(Settings::folder()) {
    Settings::setFolder(folder);
}

ScopedSettingsFolder::~ScopedSettingsFolder() { Settings::setFolder(previous_); }

}  // namespace platform
