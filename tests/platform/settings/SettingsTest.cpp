// The per-user settings store on real INI files in a scratch folder.
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "platform/Errors.h"
#include "platform/SettingsBatch.h"
#include "support/FileSizeLimit.h"
#include "support/EndsInTime.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"
#include "platform/StorageError.h"

#include <cerrno>

using platform::Settings;

namespace {

// The permission bits of a file as the system holds them; -1 when it does not exist.
int ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The process's file-creation mask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t previous_;
};

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::ScopedSettingsFolder redirect{dir.path()};

    QByteArray fileBytes() const { return testsupport::ReadBytes(Settings::filePath()); }
};

}  // namespace

TEST_F(SettingsTest, storeLivesInTheRedirectedFolder) {
    EXPECT_EQ(Settings::filePath(), dir.filePath(QStringLiteral("Trelvane.ini")));
    Settings::save(QStringLiteral("Environment"), QStringLiteral("DfltExt"), QStringLiteral("LOG"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Trelvane.ini"))));
    {
        platform::ScopedSettingsFolder inner(dir.filePath(QStringLiteral("other")));
        EXPECT_EQ(Settings::get(QStringLiteral("Environment"), QStringLiteral("DfltExt")), QString());
    }
    EXPECT_EQ(Settings::get(QStringLiteral("Environment"), QStringLiteral("DfltExt")), QStringLiteral("LOG"));
}

TEST_F(SettingsTest, sectionsAndKeysMatchWithoutRegardToCase) {
    Settings::save(QStringLiteral("Environment"), QStringLiteral("PathLOG61"), QStringLiteral("/home/me/logs"));
    const std::vector<std::pair<QString, QString>> spellings = {
        {QStringLiteral("Environment"), QStringLiteral("PathLOG61")},
        {QStringLiteral("ENVIRONMENT"), QStringLiteral("pathlog61")},
        {QStringLiteral("environment"), QStringLiteral("PATHLOG61")},
    };
    for (const auto &[section, key] : spellings)
        EXPECT_EQ(Settings::get(section, key), QStringLiteral("/home/me/logs")) << section.toStdString() << "/"
                                                                              << key.toStdString();

    // Saving under another spelling replaces the value and keeps the stored spelling: one key only.
    Settings::save(QStringLiteral("environment"), QStringLiteral("PATHlog61"), QStringLiteral("/srv/logs"));
    const auto all = Settings::getAll(QStringLiteral("ENVIRONMENT"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].first, QStringLiteral("PathLOG61"));
    EXPECT_EQ(all[0].second, QStringLiteral("/srv/logs"));
    EXPECT_TRUE(fileBytes().contains("[Environment]"));
    EXPECT_FALSE(fileBytes().contains("[environment]"));
}

TEST_F(SettingsTest, currentReleaseKeyFallsBackToTheOlderKey) {
    struct Case {
        const char *name;
        std::optional<QString> key61, oldKey;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"both stored: the current key wins", QStringLiteral("/new"), QStringLiteral("/old"), QStringLiteral("/new")},
        {"only the older key", std::nullopt, QStringLiteral("/old"), QStringLiteral("/old")},
        {"neither: the default", std::nullopt, std::nullopt, QStringLiteral("/dflt")},
        {"an empty current key is stored, not absent", QString(), QStringLiteral("/old"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings::removeSection(QStringLiteral("Environment"));
        if (c.key61)
            Settings::save(QStringLiteral("Environment"), QStringLiteral("PathTLI61"), *c.key61);
        if (c.oldKey)
            Settings::save(QStringLiteral("Environment"), QStringLiteral("PathTLI"), *c.oldKey);
        EXPECT_EQ(Settings::get61(QStringLiteral("Environment"), QStringLiteral("PathTLI61"), QStringLiteral("PathTLI"),
                                  QStringLiteral("/dflt")),
                  c.expected);
    }
}

TEST_F(SettingsTest, booleansReadAsTheRuntimeDoes) {
    struct Case {
        std::optional<QString> stored;
        bool defaultValue, expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("True"), false, true},   {QStringLiteral("true"), false, true},
        {QStringLiteral("FALSE"), true, false},  {QStringLiteral("-1"), false, true},
        {QStringLiteral("0"), true, false},      {QStringLiteral(" 2 "), false, true},
        {QStringLiteral("yes"), false, false},   {QStringLiteral("yes"), true, true},
        {QString(), true, true},                 {std::nullopt, true, true},
        {std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        Settings::remove(QStringLiteral("Terminal"), QStringLiteral("Initialized"));
        if (c.stored)
            Settings::save(QStringLiteral("Terminal"), QStringLiteral("Initialized"), *c.stored);
        EXPECT_EQ(Settings::getBool(QStringLiteral("Terminal"), QStringLiteral("Initialized"), c.defaultValue), c.expected)
            << (c.stored ? c.stored->toStdString() : "<absent>") << " default " << c.defaultValue;
    }
    Settings::saveBool(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60"), true);
    EXPECT_EQ(Settings::get(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60")), QStringLiteral("True"));
    Settings::saveBool(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60"), false);
    EXPECT_EQ(Settings::get(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60")), QStringLiteral("False"));
}

TEST_F(SettingsTest, valuesRoundTripAsText) {
    const std::vector<QString> values = {
        QString(),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("a=b; c # d"),
        QStringLiteral("\"quoted\", with comma"),
        QStringLiteral("line1\rline2"),
        QStringLiteral("C:\\Prog\\TLFiles"),
        QStringLiteral("@Variant(0)"),
        QStringLiteral("caf\u00e9 \u20ac"),
        QStringLiteral("ATQ0E1V1S0=0"),
        QString(2000, u'x'),
    };
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        Settings::save(QStringLiteral("Properties"), QStringLiteral("Key%1").arg(i), values[i]);
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        EXPECT_EQ(Settings::find(QStringLiteral("Properties"), QStringLiteral("Key%1").arg(i)), values[i]) << i;

    Settings::saveNumber(QStringLiteral("Properties"), QStringLiteral("Bauds"), int64_t{9600});
    Settings::saveNumber(QStringLiteral("Properties"), QStringLiteral("Stopbit"), 1.5);
    Settings::saveNumber(QStringLiteral("Properties"), QStringLiteral("Left"), -120.0);
    EXPECT_EQ(Settings::get(QStringLiteral("Properties"), QStringLiteral("Bauds")), QStringLiteral("9600"));
    EXPECT_EQ(Settings::get(QStringLiteral("Properties"), QStringLiteral("Stopbit")), QStringLiteral("1.5"));
    EXPECT_EQ(Settings::get(QStringLiteral("Properties"), QStringLiteral("Left")), QStringLiteral("-120"));
}

TEST_F(SettingsTest, readAllAndDeleteKeysAndSections) {
    Settings::save(QStringLiteral("CustomizeCommand1"), QStringLiteral("Name"), QStringLiteral("Logon"));
    Settings::save(QStringLiteral("CustomizeCommand1"), QStringLiteral("Line1"), QStringLiteral("LOGI-----PASS?"));
    Settings::save(QStringLiteral("CustomizeCommand1"), QStringLiteral("Line2"), QStringLiteral("ADMIN-----"));
    Settings::save(QStringLiteral("CustomizeCommand2"), QStringLiteral("Name"), QStringLiteral("Other"));

    auto all = Settings::getAll(QStringLiteral("customizecommand1"));
    ASSERT_EQ(all.size(), 3);
    QStringList keys;
    for (const auto &[key, value] : all)
        keys << key;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Line1"), QStringLiteral("Line2"), QStringLiteral("Name")}));

    Settings::remove(QStringLiteral("CustomizeCommand1"), QStringLiteral("LINE2"));
    EXPECT_EQ(Settings::getAll(QStringLiteral("CustomizeCommand1")).size(), 2);
    EXPECT_FALSE(Settings::find(QStringLiteral("CustomizeCommand1"), QStringLiteral("Line2")).has_value());

    Settings::removeSection(QStringLiteral("CUSTOMIZECOMMAND1"));
    EXPECT_TRUE(Settings::getAll(QStringLiteral("CustomizeCommand1")).isEmpty());
    EXPECT_EQ(Settings::get(QStringLiteral("CustomizeCommand2"), QStringLiteral("Name")), QStringLiteral("Other"));

    // Deleting what is absent is no failure and changes nothing.
    const QByteArray before = fileBytes();
    Settings::remove(QStringLiteral("CustomizeCommand9"), QStringLiteral("Name"));
    Settings::remove(QStringLiteral("CustomizeCommand2"), QStringLiteral("Line7"));
    Settings::removeSection(QStringLiteral("NoSuchSection"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(Settings::getAll(QStringLiteral("NoSuchSection")).isEmpty());
}

TEST_F(SettingsTest, handEditedFileIsReadAsText) {
    testsupport::WriteBytes(Settings::filePath(),
                            "[Environment]\r\nUserName=Jane Doe, Jr.\r\nuseremailaddress = jane@example.com\r\n"
                            "[Printer]\r\nFontName=Courier New\r\nFontBold=true\r\n");
    EXPECT_EQ(Settings::get(QStringLiteral("Environment"), QStringLiteral("UserName")), QStringLiteral("Jane Doe, Jr."));
    EXPECT_EQ(Settings::get(QStringLiteral("Environment"), QStringLiteral("UserEmailAddress")),
              QStringLiteral("jane@example.com"));
    EXPECT_TRUE(Settings::getBool(QStringLiteral("printer"), QStringLiteral("fontbold"), false));
}

TEST_F(SettingsTest, unwritableStoreReportsTheFileAndKeepsWhatWasStored) {
    // A folder that cannot exist: its parent is a regular file.
    testsupport::WriteBytes(dir.filePath(QStringLiteral("blocker")), "x");
    platform::ScopedSettingsFolder blocked(dir.filePath(QStringLiteral("blocker/settings")));
    try {
        Settings::save(QStringLiteral("Environment"), QStringLiteral("DfltExt"), QStringLiteral("TXT"));
        FAIL() << "saving into an impossible folder must fail";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kPathFileAccessError);
        EXPECT_TRUE(e.description().contains(QStringLiteral("blocker/settings/Trelvane.ini")))
            << e.description().toStdString();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.filePath(QStringLiteral("blocker"))), QByteArray("x"));
}

TEST_F(SettingsTest, fileIsReadableByItsOwnerOnlyAfterEveryWrite) {
    // With no mask a new file would be readable and writable by everyone.
    const ScopedUmask noMask(0);
    const QString path = Settings::filePath();
    struct Write {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"first save makes the file",
         [] { Settings::save(QStringLiteral("Install"), QStringLiteral("SiteLockPassword"), QStringLiteral("Q.W.")); }},
        {"second save replaces it",
         [] { Settings::save(QStringLiteral("Install"), QStringLiteral("BufferLockPassword"), QStringLiteral("kemsilda")); }},
        {"a number", [] { Settings::saveNumber(QStringLiteral("Properties"), QStringLiteral("Bauds"), int64_t{9600}); }},
        {"a Boolean", [] { Settings::saveBool(QStringLiteral("Properties"), QStringLiteral("Echo"), true); }},
        {"a key deleted", [] { Settings::remove(QStringLiteral("Properties"), QStringLiteral("Echo")); }},
        {"a section deleted", [] { Settings::removeSection(QStringLiteral("Properties")); }},
        {"a batch write",
         [] {
             platform::SettingsBatch batch;
             batch.removeSection(QStringLiteral("Absent"));
             batch.save(QStringLiteral("CustomizeCommand1"), QStringLiteral("Name"), QStringLiteral("Logon"));
             batch.commit();
         }},
        {"a save after the deletes",
         [] { Settings::save(QStringLiteral("Install"), QStringLiteral("SiteLockPassword"), QStringLiteral("R.T.")); }},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        w.run();
        EXPECT_EQ(ModeOf(path), 0600);
    }

    // A file made before, readable by others, is owner-only again after the next write.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    ASSERT_EQ(ModeOf(path), 0644);
    Settings::save(QStringLiteral("Environment"), QStringLiteral("DfltExt"), QStringLiteral("LOG"));
    EXPECT_EQ(ModeOf(path), 0600);

    EXPECT_EQ(Settings::get(QStringLiteral("Install"), QStringLiteral("SiteLockPassword")), QStringLiteral("R.T."));
    EXPECT_EQ(Settings::get(QStringLiteral("Install"), QStringLiteral("BufferLockPassword")), QStringLiteral("kemsilda"));
    EXPECT_EQ(Settings::get(QStringLiteral("Environment"), QStringLiteral("DfltExt")), QStringLiteral("LOG"));
    EXPECT_TRUE(Settings::getAll(QStringLiteral("Properties")).isEmpty());
}

TEST_F(SettingsTest, aFailedSingleWriteLeavesTheFileAsItWasAndIsReported) {
    // A file large enough that a rewrite of it cannot fit under the limit set below.
    const QString filler(4096, QLatin1Char('f'));
    Settings::save(QStringLiteral("Keep"), QStringLiteral("A"), QStringLiteral("1"));
    Settings::save(QStringLiteral("Filler"), QStringLiteral("Text"), filler);
    Settings::save(QStringLiteral("Gone"), QStringLiteral("B"), QStringLiteral("2"));
    const QByteArray kept = fileBytes();
    struct Write {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"a save", [] { Settings::save(QStringLiteral("keep"), QStringLiteral("a"), QStringLiteral("changed")); }},
        {"a Boolean", [] { Settings::saveBool(QStringLiteral("New"), QStringLiteral("Flag"), true); }},
        {"a key deleted", [] { Settings::remove(QStringLiteral("GONE"), QStringLiteral("b")); }},
        {"a section deleted", [] { Settings::removeSection(QStringLiteral("filler")); }},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        {
            // Less than the file itself: every rewrite is cut short.
            const testsupport::FileSizeLimit limit(static_cast<rlim_t>(kept.size() / 2));
            try {
                w.run();
                ADD_FAILURE() << "a write beyond the size limit must fail";
            } catch (const platform::VbError &e) {
                EXPECT_EQ(e.number(), platform::vberr::kPathFileAccessError);
                EXPECT_TRUE(e.description().contains(Settings::filePath())) << e.description().toStdString();
            }
        }
        EXPECT_EQ(fileBytes(), kept);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Trelvane.ini")});
    }
    EXPECT_EQ(Settings::get(QStringLiteral("Keep"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Settings::get(QStringLiteral("Filler"), QStringLiteral("Text")), filler);
    EXPECT_EQ(Settings::get(QStringLiteral("Gone"), QStringLiteral("B")), QStringLiteral("2"));

    // Without the limit the same writes go through.
    for (const Write &w : writes)
        w.run();
    EXPECT_EQ(Settings::get(QStringLiteral("Keep"), QStringLiteral("A")), QStringLiteral("changed"));
    EXPECT_TRUE(Settings::getBool(QStringLiteral("New"), QStringLiteral("Flag"), false));
    EXPECT_FALSE(Settings::find(QStringLiteral("Gone"), QStringLiteral("B")).has_value());
    EXPECT_TRUE(Settings::getAll(QStringLiteral("Filler")).isEmpty());
}

TEST_F(SettingsTest, everyWriteIsReadBackAtOnceEvenWithinOneMillisecond) {
    // Values of one length, so that the file keeps its size from one write to the next.
    for (int i = 0; i < 300; ++i) {
        const QString value = QString::number(i % 10);
        Settings::save(QStringLiteral("Loop"), QStringLiteral("Value"), value);
        ASSERT_EQ(Settings::get(QStringLiteral("Loop"), QStringLiteral("Value")), value) << "write " << i;
        platform::SettingsBatch batch;
        batch.save(QStringLiteral("Loop"), QStringLiteral("Value"), QString::number((i + 5) % 10));
        batch.commit();
        ASSERT_EQ(Settings::get(QStringLiteral("Loop"), QStringLiteral("Value")), QString::number((i + 5) % 10))
            << "batch " << i;
    }
}

namespace {

TEST_F(SettingsTest, batchWriteReplacesTheFileOnceAndAFailedOneLeavesItAsItWas) {
    Settings::save(QStringLiteral("Keep"), QStringLiteral("A"), QStringLiteral("1"));
    Settings::save(QStringLiteral("Old"), QStringLiteral("B"), QStringLiteral("2"));
    Settings::save(QStringLiteral("Other"), QStringLiteral("C"), QStringLiteral("3"));

    platform::SettingsBatch batch;
    batch.save(QStringLiteral("old"), QStringLiteral("b"), QStringLiteral("new"));   // after the deletion
    batch.removeSection(QStringLiteral("OLD"));
    batch.removeSection(QStringLiteral("Absent"));
    batch.save(QStringLiteral("other"), QStringLiteral("c"), QStringLiteral("4"));
    const QByteArray before = fileBytes();
    EXPECT_EQ(fileBytes(), before) << "nothing is written before the commit";
    batch.commit();
    EXPECT_EQ(Settings::get(QStringLiteral("Keep"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Settings::getAll(QStringLiteral("Old")), (QList<QPair<QString, QString>>{{QStringLiteral("b"), QStringLiteral("new")}}));
    EXPECT_EQ(Settings::getAll(QStringLiteral("Other")), (QList<QPair<QString, QString>>{{QStringLiteral("C"), QStringLiteral("4")}}));

    // The new file cannot be written whole: the old one stays, byte for byte, and nothing of the
    // failed batch shows through later reads or writes.
    const QByteArray kept = fileBytes();
    platform::SettingsBatch big;
    big.removeSection(QStringLiteral("Keep"));
    big.save(QStringLiteral("Huge"), QStringLiteral("Text"), QString(8192, QLatin1Char('x')));
    {
        const testsupport::FileSizeLimit limit(static_cast<rlim_t>(kept.size() + 512));
        try {
            big.commit();
            FAIL() << "a file beyond the size limit cannot be written";
        } catch (const platform::VbError &e) {
            EXPECT_EQ(e.number(), platform::vberr::kPathFileAccessError);
            EXPECT_TRUE(e.description().contains(Settings::filePath())) << e.description().toStdString();
        }
    }
    EXPECT_EQ(fileBytes(), kept);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Trelvane.ini")});
    Settings::save(QStringLiteral("Other"), QStringLiteral("D"), QStringLiteral("5"));
    EXPECT_EQ(Settings::get(QStringLiteral("Keep"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_FALSE(Settings::find(QStringLiteral("Huge"), QStringLiteral("Text")).has_value());
}

}  // namespace

// On a really full disk (16 KiB free, the new file larger) the failure names the disk as full,
// with the settings' folder, and the file keeps what it held.
TEST(SettingsOnAFullDisk, aFailedWriteTellsTheErrorItMet) {
    const testsupport::SmallDisk disk(64, 16);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString folder = disk.folder(QStringLiteral("settings"));
    const platform::ScopedSettingsFolder redirect(folder);
    Settings::save(QStringLiteral("Keep"), QStringLiteral("A"), QStringLiteral("1"));
    const QByteArray kept = testsupport::ReadBytes(Settings::filePath());
    try {
        Settings::save(QStringLiteral("Filler"), QStringLiteral("Text"), QString(20000, u'f'));
        FAIL() << "a write larger than the free room must fail";
    } catch (const platform::StorageError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kPathFileAccessError);
        EXPECT_TRUE(e.description().contains(QStringLiteral("the disk is full"))) << e.description().toStdString();
        EXPECT_EQ(e.text(), platform::StorageFault(folder, ENOSPC).text()) << e.text().toStdString();
    }
    EXPECT_EQ(testsupport::ReadBytes(Settings::filePath()), kept);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Trelvane.ini")});
}

// The edited copy and its read-back live beside the settings: a temporary folder that is full or
// may not be written leaves every save working (the first one too), and no scratch stays beside.
TEST(SettingsBesideAFullTemporaryFolder, savesStillWork) {
    const testsupport::SmallDisk disk(64, 0);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    disk.fillCompletely();
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    for (const QString &temporary : {disk.folder(QStringLiteral("tmp")), readOnly}) {
        SCOPED_TRACE(temporary.toStdString());
        QTemporaryDir settings;
        const platform::ScopedSettingsFolder redirect(settings.path());
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        try {
            Settings::save(QStringLiteral("Install"), QStringLiteral("Site"), QStringLiteral("first start"));
            Settings::saveNumber(QStringLiteral("Install"), QStringLiteral("Round"), int64_t{2});
            Settings::remove(QStringLiteral("Install"), QStringLiteral("Round"));
        } catch (const platform::Error &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        qputenv("TMPDIR", previous);
        EXPECT_EQ(Settings::get(QStringLiteral("Install"), QStringLiteral("Site")), QStringLiteral("first start"));
        EXPECT_FALSE(Settings::find(QStringLiteral("Install"), QStringLiteral("Round")).has_value());
        EXPECT_EQ(QDir(settings.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Trelvane.ini")});
    }
}

// Old settings that are no settings file are told as such, naming the file in its folder, never
// a temporary folder; a named pipe or a link at the name is neither read (no save or read waits
// for a writer) nor followed, and is left as it stood.
TEST_F(SettingsTest, oldSettingsThatAreNoSettingsFileAreToldAsSuchWithoutWaiting) {
    const QString path = Settings::filePath();
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    testsupport::WriteBytes(other, "[Install]\r\nSite=linked\r\n");
    const struct {
        const char *name;
        std::function<void()> plant;
        const char *reason;
    } cases[] = {
        {"no INI file", [&] { testsupport::WriteBytes(path, "[Install\r\nSite=x\r\n"); }, "it is not a settings (INI) file"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "it is a named pipe (FIFO), not a settings file"},
        {"a link", [&] { ASSERT_TRUE(QFile::link(other, path)); }, "it is a symbolic link, not a settings file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.plant();
        const QByteArray reason(c.reason);
        const QByteArray file = QFile::encodeName(path);
        EXPECT_TRUE(testsupport::EndsInTime([&] {
            if (Settings::get(QStringLiteral("Install"), QStringLiteral("Missing"), QStringLiteral("default")) !=
                QStringLiteral("default"))
                return 1;
            try {
                Settings::save(QStringLiteral("Install"), QStringLiteral("Site"), QStringLiteral("new"));
                return 2;
            } catch (const platform::StorageError &e) {
                if (e.access() != platform::StorageFault::Access::Read || e.file() != QString::fromLocal8Bit(file) ||
                    e.folder() != dir.path())
                    return 3;
                if (e.reason() != QString::fromLatin1(reason) || !e.description().contains(QString::fromLocal8Bit(file)))
                    return 4;
            }
            return 0;
        }));
        EXPECT_EQ(testsupport::ReadBytes(other), QByteArray("[Install]\r\nSite=linked\r\n"));
    }
}
