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

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "platform/Errors.h"
#include "platform/FileKind.h"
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

// osError: the error the failing call returned (0: none known, the text then says so). Every
// write of the store goes to the settings file's own folder.
[[noreturn]] void FailWrite(const QString &path, int osError) {
    throw StorageError(vberr::kPathFileAccessError,
                       QStringLiteral("The settings could not be saved to %1 (%2)")
                           .arg(QDir::toNativeSeparators(path), StorageReason(osError)),
                       FolderOf(path), osError);
}

// What stands at the settings' name, opened to read without blocking (a named pipe there would
// wait for a writer for ever) and without following a symbolic link: the descriptor of a regular
// file, -1 with errno ENOENT where there is nothing, or -1 with *kind telling what stands there.
int OpenSettingsToRead(const QString &path, EntryKind *kind) {
    *kind = EntryKind::Missing;
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        *kind = EntryKindOfName(path);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *kind = ::fstat(fd, &st) == 0 ? EntryKindOfMode(st.st_mode) : EntryKind::Other;
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    *kind = EntryKind::File;
    return fd;
}

// Whether the settings' name is a regular file the store may read: anything else (a named pipe, a
// device, a link) counts as no settings, so that no read waits on it.
bool StoreReadable(const QString &path) {
    EntryKind kind = EntryKind::Missing;
    const int fd = OpenSettingsToRead(path, &kind);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The store at the settings' name for reading; empty where that is no regular file.
std::unique_ptr<QSettings> ReadingStore() {
    const QString path = Settings::filePath();
    if (!StoreReadable(path))
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

[[noreturn]] void FailRead(const QString &path, const StorageFault &fault) {
    throw StorageError(vberr::kPathFileAccessError,
                       QStringLiteral("The settings could not be read from %1 (%2)").arg(QDir::toNativeSeparators(path), fault.reason()),
                       fault);
}

// The old settings' bytes, read through one descriptor; empty where there are none yet.
QByteArray OldSettings(const QString &path) {
    EntryKind kind = EntryKind::Missing;
    const int fd = OpenSettingsToRead(path, &kind);
    if (fd < 0) {
        const int error = errno;
        if (kind == EntryKind::Missing && error == ENOENT)
            return {};
        if (kind != EntryKind::File && kind != EntryKind::Missing)
            FailRead(path, StorageFault::reading(path, QStringLiteral("it ") + IsNotText(kind, QStringLiteral("a settings file"))));
        FailRead(path, StorageFault::reading(path, ReadCause(error, path)));
    }
    QFile old;
    if (!old.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        FailRead(path, StorageFault::reading(path, EIO));
    }
    errno = 0;
    QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError)
        FailRead(path, StorageFault::reading(path, errno != 0 ? errno : EIO));
    return bytes;
}

// The least size of the file the store writes: every key with its value, unescaped.
qint64 LeastFileSize(const QSettings &store) {
    qint64 size = 0;
    for (const QString &key : store.allKeys())
        size += key.toUtf8().size() + ValueText(store.value(key)).toUtf8().size() + 2;
    return size;
}

// A folder of this process's own beside the settings file, for the edited copy and its read-back
// (so that a full or read-only temporary folder never stops a save). It is made owner-only and
// reached only through a descriptor held open (its path under /proc/self/fd), so that whatever
// another user does to the names of a shared settings folder meanwhile, the copy is written, read
// and removed in this folder only.
class ScratchBeside {
public:
    explicit ScratchBeside(const QString &settingsPath) {
        QByteArray name = QFile::encodeName(FolderOf(settingsPath) + QStringLiteral("/.") +
                                            QFileInfo(settingsPath).fileName() + QStringLiteral(".edit.XXXXXX"));
        errno = 0;
        if (::mkdtemp(name.data()) == nullptr) {
            error_ = errno;
            return;
        }
        name_ = name;
        fd_ = ::open(name_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            error_ = fd_ < 0 ? errno : EACCES;
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        }
    }
    ~ScratchBeside() {
        if (fd_ < 0)
            return;
        // Every entry goes through the descriptor; then the folder, by name, only while that name
        // is still this folder (rmdir removes nothing but an empty folder, never a link's target).
        if (DIR *entries = ::fdopendir(::fcntl(fd_, F_DUPFD_CLOEXEC, 0))) {
            while (const struct dirent *entry = ::readdir(entries))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(fd_, entry->d_name, 0);
            ::closedir(entries);
        }
        if (NameHoldsFile(QFile::decodeName(name_), fd_))
            ::rmdir(name_.constData());
        ::close(fd_);
    }
    ScratchBeside(const ScratchBeside &) = delete;
    ScratchBeside &operator=(const ScratchBeside &) = delete;

    bool isValid() const { return fd_ >= 0; }
    int error() const { return error_; }
    // The path of name in the folder. The store keeps what it read of a path in memory while the
    // file's size and time stay the same, so the folder's random letters are part of the name:
    // no two saves use one path, though the descriptor's number repeats.
    QString filePath(const QString &name) const {
        return QStringLiteral("/proc/self/fd/%1/%2.").arg(fd_).arg(QString::fromLocal8Bit(name_.right(6))) + name;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int error_ = 0;
};

// Every write of the store goes through here. edit changes a copy of the file in a folder of this
// process's own beside the file (ScratchBeside); the copy is read back, and only when it holds
// exactly what was meant are its bytes written once, through one descriptor, in place of the old
// file (ReplacingFile). A write that fails (a full disk, a file size limit) throws StorageError (75)
// naming the file and the cause its own call met, and leaves the old file as it was; the store
// itself does not notice every failed write, so its word alone is not trusted. Old settings that
// are no settings file (a named pipe, a link, a file that is no INI file) are told as such.
void WriteSafely(const std::function<void(QSettings &)> &edit) {
    const QString path = Settings::filePath();
    errno = 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        FailWrite(path, errno != 0 ? errno : EACCES);
    QByteArray bytes = OldSettings(path);
    const ScratchBeside scratch(path);
    if (!scratch.isValid())
        FailWrite(path, WriteCause(scratch.error(), FolderOf(path)));
    const QString copy = scratch.filePath(QStringLiteral("Trelvane.ini"));
    int osError = 0;
    if (!ReplaceFileContent(copy, bytes, &osError, kOwnerOnly))
        FailWrite(path, WriteCause(osError, FolderOf(path)));
    {
        QSettings store(copy, QSettings::IniFormat);
        // The old file is read as the store is made, and again at the sync.
        const auto failIfNoIniFile = [&] {
            if (store.status() == QSettings::FormatError)
                FailRead(path, StorageFault::reading(path, QStringLiteral("it is not a settings (INI) file")));
        };
        failIfNoIniFile();
        edit(store);
        errno = 0;
        store.sync();
        const int syncError = errno;
        failIfNoIniFile();
        if (store.status() != QSettings::NoError)
            FailWrite(path, WriteCause(store.status() == QSettings::AccessError ? syncError : 0, FolderOf(path)));
        // The new file is read back under a second name, which the store has not seen (it would
        // answer from memory), and must hold exactly what was meant.
        const QString check = scratch.filePath(QStringLiteral("check.ini"));
        errno = 0;
        if (!QFile::link(copy, check) && !QFile::copy(copy, check))
            FailWrite(path, WriteCause(errno, FolderOf(path)));
        bool same = true;
        {
            QSettings written(check, QSettings::IniFormat);
            const QStringList keys = store.allKeys();
            same = written.status() == QSettings::NoError && written.allKeys() == keys;
            for (qsizetype i = 0; same && i < keys.size(); ++i)
                same = ValueText(written.value(keys.at(i))) == ValueText(store.value(keys.at(i)));
        }
        // The store does not tell a copy it could not write whole (a full disk): the folder is
        // asked with a write of at least the copy's size.
        if (!same)
            FailWrite(path, FolderWriteError(FolderOf(path), LeastFileSize(store)));
    }
    QFile edited(copy);
    errno = 0;
    if (!edited.open(QIODevice::ReadOnly))
        FailWrite(path, WriteCause(errno, FolderOf(path)));
    bytes = edited.readAll();
    if (edited.error() != QFileDevice::NoError)
        FailWrite(path, errno);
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
    const std::unique_ptr<QSettings> reading = ReadingStore();
    QSettings &store = *reading;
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
    const std::unique_ptr<QSettings> reading = ReadingStore();
    QSettings &store = *reading;
    const QStringList groups = store.childGroups();
    if (!HasName(groups, section))
        return out;
    store.beginGroup(StoredName(groups, section));
    for (const QString &key : store.childKeys())
        out.append({key, ValueText(store.value(key))});
    return out;
}

void Settings::remove(const QString &section, const QString &key) {
    const std::unique_ptr<QSettings> reading = ReadingStore();
    QSettings &store = *reading;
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
    const std::unique_ptr<QSettings> reading = ReadingStore();
    QSettings &store = *reading;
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
