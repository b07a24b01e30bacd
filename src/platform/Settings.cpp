// The settings store on a QSettings INI file, with the runtime's case-blind section and key names.
#include "platform/Settings.h"
#include "platform/SettingsBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>

#include "platform/Errors.h"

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

// The file can hold the administrator passwords, so only its owner may read it. A new file is
// made owner-only before the store writes into it, so it is never readable by others even for a
// moment; the mode is set again after every write, since the store replaces the file through a
// temporary one.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void Commit(QSettings &store) {
    const QString path = store.fileName();
    if (!QFileInfo::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
    }
    store.sync();
    if (store.status() != QSettings::NoError) {
        throw VbError(vberr::kPathFileAccessError,
                      QStringLiteral("The settings could not be saved to %1 (%2)")
                          .arg(QDir::toNativeSeparators(store.fileName()),
                               store.status() == QSettings::AccessError ? QStringLiteral("the file cannot be written")
                                                                        : QStringLiteral("the file is damaged")));
    }
    QFile::setPermissions(path, kOwnerOnly);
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
    QSettings store(filePath(), QSettings::IniFormat);
    store.beginGroup(StoredName(store.childGroups(), section));
    store.setValue(StoredName(store.childKeys(), key), value);
    store.endGroup();
    Commit(store);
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
    store.remove(StoredName(keys, key));
    store.endGroup();
    Commit(store);
}

void Settings::removeSection(const QString &section) {
    QSettings store(filePath(), QSettings::IniFormat);
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return;
    store.remove(StoredName(groups, section));
    Commit(store);
}

void SettingsBatch::removeSection(const QString &section) { removals_.append(section); }

void SettingsBatch::save(const QString &section, const QString &key, const QString &value) {
    saves_.append({section, key, value});
}

void SettingsBatch::commit() {
    const QString path = Settings::filePath();
    auto fail = [&path](const QString &why) {
        throw VbError(vberr::kPathFileAccessError,
                      QStringLiteral("The settings could not be saved to %1 (%2)").arg(QDir::toNativeSeparators(path), why));
    };
    const QString cannotWrite = QStringLiteral("the file cannot be written");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail(cannotWrite);
    // The new file starts as a copy of the old one, beside it, owner-only from its creation.
    QTemporaryFile next(path + QStringLiteral(".XXXXXX"));
    if (!next.open())
        fail(cannotWrite);
    if (QFile::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the file cannot be read"));
        const QByteArray bytes = old.readAll();
        if (next.write(bytes) != bytes.size() || !next.flush())
            fail(cannotWrite);
    }
    next.close();
    {
        QSettings store(next.fileName(), QSettings::IniFormat);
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
        store.sync();
        if (store.status() != QSettings::NoError)
            fail(store.status() == QSettings::AccessError ? cannotWrite : QStringLiteral("the file is damaged"));
        // The store does not notice every failed write (a full disk can leave the file cut short
        // while the store reports success), so the new file is read back under a second name,
        // which the store has not seen, and must hold exactly what was meant.
        const QString check = next.fileName() + QStringLiteral(".check");
        QFile::remove(check);
        if (!QFile::link(next.fileName(), check) && !QFile::copy(next.fileName(), check))
            fail(cannotWrite);
        bool same = true;
        {
            QSettings written(check, QSettings::IniFormat);
            const QStringList keys = store.allKeys();
            same = written.status() == QSettings::NoError && written.allKeys() == keys;
            for (qsizetype i = 0; same && i < keys.size(); ++i)
                same = ValueText(written.value(keys.at(i))) == ValueText(store.value(keys.at(i)));
        }
        QFile::remove(check);
        if (!same)
            fail(cannotWrite);
    }
    QFile::setPermissions(next.fileName(), kOwnerOnly);
    // One rename puts the complete new file in place of the old one.
    if (std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        fail(cannotWrite);
    next.setAutoRemove(false);
    removals_.clear();
    saves_.clear();
}

ScopedSettingsFolder::ScopedSettingsFolder(const QString &folder) : previous_(Settings::folder()) {
    Settings::setFolder(folder);
}

ScopedSettingsFolder::~ScopedSettingsFolder() { Settings::setFolder(previous_); }

}  // namespace platform
