// The per-user settings store: sections of keys with text values, in one INI file of the user
// (organisation and application "Trelvane"). It stands in for the runtime's settings functions
// (read with a default, save, delete a key or a section, read all keys of a section).
//
// Rules the whole program relies on:
//  - sections and keys match without regard to letter case ("environment"/"DfltExt" finds the
//    key written as "Environment"/"DFLTEXT"); a save keeps the spelling already stored;
//  - every value is text; Booleans are stored as "True"/"False", numbers as decimal text;
//  - keys of the current release end in "61" and fall back to the older key when absent (get61);
//  - the file can hold the administrator passwords: it is readable and writable by its owner only.
//
// Tests redirect the store to a folder of their own with ScopedSettingsFolder, so no test ever
// touches the user's real settings.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

class Settings {
public:
    // The settings file in use: <folder>/Trelvane.ini when redirected, otherwise the user's
    // configuration folder's Trelvane/Trelvane.ini.
    static QString filePath();
    // Redirects the store to folder (created on the first save); an empty text restores the default.
    static void setFolder(const QString &folder);
    // The folder set by setFolder, empty when the default is in use.
    static QString folder();

    // The stored text, or nullopt when the section holds no such key.
    static std::optional<QString> find(const QString &section, const QString &key);
    // The stored text, or defaultValue when absent.
    static QString get(const QString &section, const QString &key, const QString &defaultValue = QString());
    // The key of the current release, else the older key, else defaultValue.
    static QString get61(const QString &section, const QString &key61, const QString &oldKey,
                         const QString &defaultValue = QString());
    // "True"/"False" in any letter case, or a number (non-zero is true); defaultValue when the key
    // is absent or holds neither.
    static bool getBool(const QString &section, const QString &key, bool defaultValue);

    // Stores the text. Throws platform::VbError (75) naming the file when it cannot be written.
    static void save(const QString &section, const QString &key, const QString &value);
    static void saveBool(const QString &section, const QString &key, bool value);  // "True"/"False"
    static void saveNumber(const QString &section, const QString &key, int64_t value);
    static void saveNumber(const QString &section, const QString &key, double value);

    // Every key of the section with its text, in the store's order; empty when the section is absent.
    static QList<QPair<QString, QString>> getAll(const QString &section);
    // Deletes one key, or a whole section; deleting what is absent does nothing.
    static void remove(const QString &section, const QString &key);
    static void removeSection(const QString &section);

    // "True" or "False".
    static QString boolText(bool value);
};

// Redirects the settings store to a folder for its lifetime and restores the previous one after.
class ScopedSettingsFolder {
public:
    explicit ScopedSettingsFolder(const QString &folder);
    ~ScopedSettingsFolder();
    ScopedSettingsFolder(const ScopedSettingsFolder &) = delete;
    ScopedSettingsFolder &operator=(const ScopedSettingsFolder &) = delete;

private:
    QString previous_;
};

}  // namespace platform
