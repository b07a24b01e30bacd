// The System Defaults settings on a scratch settings file: defaults of absent keys, the fallback
// chains, values that cannot be read, the folder check on real folders, the site codec, the
// administrator locks, and every key written and read back.
#include "shell/SystemDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"
#include "shell/User.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

using platform::Settings;
namespace defaults = shell::defaults;

namespace {

// Follows values between the settings file and the program: tests save keys as text, the Read
// functions turn them into numbers, flags, fonts and folders, and WriteSystemDefaults stores a
// whole set of entries at once. The fixture gives each test a settings folder of its own, so a
// test finds there only what it has stored itself. Where a stored number cannot be used, the
// reader puts up a message, which a scripted prompter has to answer. The other tests deal with the
// check and replacement of folders, the coding of the site name and the comparison of the lock
// passwords.
class SystemDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Becomes the title of the message boxes, which the test of the replaced folders compares.
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // The folder that the tests pass in as the one to fall back on. It is made on disk, so it
        // is a folder that exists.
        program = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
    }
    // Creates the folder as well as naming it. A test that needs a missing folder calls
    // dir.filePath() directly instead.
    QString folder(const QString &name) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Goes straight to the settings and past WriteSystemDefaults, so that a test can store texts
    // the reader must cope with, such as "big" for a font size.
    static void save(const QString &section, const QString &key, const QString &value) {
        Settings::save(section, key, value);
    }

    // Comes first because the settings folder below is named from it; being destroyed last, it is
    // deleted only after the redirection has ended.
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    LoadState state;
    QString program;
};

// No answer is scripted: an absent key is a normal case that gives the default without a message.
TEST_F(SystemDefaultsTest, absentKeysGiveTheDefaults) {
    testsupport::ScriptedPrompter prompter;
    clsUser user;
    shell::ReadUserDetails(user);
    EXPECT_EQ(user.sName, QStringLiteral("FirstName LastName"));
    EXPECT_EQ(user.sCompanyName, QStringLiteral("MyCompany"));
    EXPECT_EQ(user.sEmailAddress, defaults::PlaceholderEmailAddress());
    // The placeholder passes the e-mail rule: only the start-up's comparison refuses it.
    EXPECT_TRUE(user.IsEmailValid());

    // Without a stored DfltDir the folder passed in comes back, and the same holds below for each
    // of the favourites.
    EXPECT_EQ(shell::ReadDefaultFolder(program), program);
    const auto folders = shell::ReadFavouriteFolders(program);
    for (const QString &f : folders)
        EXPECT_EQ(f, program);
    EXPECT_EQ(shell::ReadDefaultExtension(), QStringLiteral("LOG"));
    EXPECT_EQ(shell::ReadMaxBuffer(state), 1000);
    EXPECT_EQ(shell::ReadStoredSite(), QString());
    const tPrintFont font = shell::ReadPrintFont(state);
    EXPECT_EQ(font.Name, QStringLiteral("Courier"));
    EXPECT_EQ(font.Size, 8);
    EXPECT_FALSE(font.Bold);
    EXPECT_FALSE(font.Italic);
    EXPECT_FALSE(shell::ReadPassiveFtp(state));
    EXPECT_FALSE(shell::ReadUpgScreenMaximized(state));
    EXPECT_FALSE(shell::ReadPrintSltCnt(state));
}

// Each favourite tries its key ending in 61, then the older key without it, then the folder passed
// in. PathLOG61 wins over PathLOG, PathTLI is used because PathTLI61 is absent, and the third has
// neither key and gets DfltDir. PathDetails61 is stored, though empty, and that ends its search.
TEST_F(SystemDefaultsTest, foldersFallBackToTheOlderKeyThenToDfltDir) {
    const QString dflt = folder(QStringLiteral("dflt"));
    save(defaults::kEnvironment, defaults::kDfltDir, dflt);
    save(defaults::kEnvironment, QStringLiteral("PathLOG61"), QStringLiteral("/new/log"));
    save(defaults::kEnvironment, QStringLiteral("PathLOG"), QStringLiteral("/old/log"));
    save(defaults::kEnvironment, QStringLiteral("PathTLI"), QStringLiteral("/old/tli"));
    save(defaults::kEnvironment, QStringLiteral("PathDetails61"), QString());
    // Read first, because its result is what the favourites fall back on. The program folder
    // passed in is not used, since DfltDir is stored.
    const QString dfltDir = shell::ReadDefaultFolder(program);
    EXPECT_EQ(dfltDir, dflt);
    const auto folders = shell::ReadFavouriteFolders(dfltDir);
    // The test never makes this folder: reading gives back the stored text, and whether the folder
    // is there is left to CheckFavouriteFolders.
    EXPECT_EQ(folders[0], QStringLiteral("/new/log"));
    EXPECT_EQ(folders[1], QStringLiteral("/old/tli"));
    EXPECT_EQ(folders[2], dflt);
    EXPECT_EQ(folders[3], QString());   // stored empty: kept, not replaced by a fallback
}

struct FolderCase {
    QString stored;
    bool available;
};

// A path passes only in the exact form the folder has for itself, so logs with a separator at its
// end fails although the folder exists. The root passes because the separator is its whole name.
// An empty text passes too: it means that no folder is set, not that one has gone.
TEST_F(SystemDefaultsTest, folderCheckWantsTheFoldersOwnPath) {
    const QString logs = folder(QStringLiteral("logs"));
    testsupport::WriteBytes(dir.filePath(QStringLiteral("file.txt")), "x");
    const std::vector<FolderCase> cases{
        {logs, true},
        {QString(), true},
        {QStringLiteral("/"), true},
        {logs + u'/', false},                                    // trailing separator
        {logs + QStringLiteral("/../logs"), false},              // not its own form
        {dir.filePath(QStringLiteral("missing")), false},
        {dir.filePath(QStringLiteral("file.txt")), false},       // a file is no folder
        {QStringLiteral("logs"), false},                         // relative
    };
    for (const FolderCase &c : cases)
        EXPECT_EQ(shell::IsFolderAvailable(c.stored), c.available) << c.stored.toStdString();
}

TEST_F(SystemDefaultsTest, folderNoLongerAvailableIsReplacedInMemoryAndInTheSettings) {
    const QString logs = folder(QStringLiteral("logs"));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    // One entry for each case: a good folder, a missing one, an empty one, and an existing one
    // with a separator at its end. The second and the fourth fail the check and must be replaced;
    // the empty one must stay empty.
    state.output.gaFavouriteFolders = {logs, gone, QString(), logs + u'/'};
    // Only the TLI key is stored beforehand. The key for the fourth folder is absent, which shows
    // that a replacement is written whether or not its key was there.
    save(defaults::kEnvironment, QStringLiteral("PathTLI61"), gone);

    testsupport::ScriptedPrompter prompter;
    // One answer for each folder replaced, in the order of the list.
    prompter.answer(platform::Answer::OK).answer(platform::Answer::OK);
    shell::CheckFavouriteFolders(state, program);

    EXPECT_EQ(state.output.gaFavouriteFolders[0], logs);
    EXPECT_EQ(state.output.gaFavouriteFolders[1], program);
    EXPECT_EQ(state.output.gaFavouriteFolders[2], QString());
    EXPECT_EQ(state.output.gaFavouriteFolders[3], program);
    EXPECT_EQ(Settings::get(defaults::kEnvironment, QStringLiteral("PathTLI61")), program);
    EXPECT_EQ(Settings::get(defaults::kEnvironment, QStringLiteral("PathDetails61")), program);
    // A folder that passes is not written back, so its key is still absent after the check.
    EXPECT_FALSE(Settings::find(defaults::kEnvironment, QStringLiteral("PathLOG61")));

    const auto boxes = prompter.messages();
    // Fatal, because the lines below index into the boxes and would read past the end if one were
    // missing.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Your favorite directory for TLI files\r(") + gone +
                                 QStringLiteral(") is no longer available.\r") + program +
                                 QStringLiteral(" will be used instead"));
    EXPECT_EQ(boxes[0].icon, platform::Icon::Information);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Trelvane 6.1"));
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Your favorite directory for Detailed Reports\r(")));
}

// maxBuffer has the 16 bits of the setting, -32768 to 32767, and warns says whether a message is
// expected on the way to it.
struct NumberCase {
    const char16_t *stored;
    int16_t maxBuffer;
    bool warns;
};

// Both 12.5 and 13.5 lie halfway between two numbers and go to the even one, 12 and 14; plain
// rounding up would give 13 and 14. Text without a leading number gives 0 without a message, not
// the default of 1000, which is used only when the number is too large.
TEST_F(SystemDefaultsTest, maxBufferIsTheLeadingNumberRoundedAndABadValueFallsBack) {
    const std::vector<NumberCase> cases{
        {u"2048", 2048, false},
        {u"1234abc", 1234, false},
        {u"12.5", 12, false},     // halves to even
        {u"13.5", 14, false},
        {u"-7", -7, false},
        {u"abc", 0, false},       // no leading number
        {u"99999", 1000, true},   // beyond a 16-bit integer: reported, default used
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        save(defaults::kEnvironment, defaults::kMaxBuffer, QString::fromUtf16(c.stored));
        // A new prompter for each round, so an answer scripted for one value cannot serve another.
        testsupport::ScriptedPrompter prompter;
        if (c.warns)
            prompter.answer(platform::Answer::OK, QStringLiteral("Environment\\MaxBuffer (\"99999\")"));
        EXPECT_EQ(shell::ReadMaxBuffer(state), c.maxBuffer);
    }
}

TEST_F(SystemDefaultsTest, printerKeysAndOptionsAreRead) {
    save(defaults::kPrinter, defaults::kFontName, QStringLiteral("DejaVu Sans Mono"));
    save(defaults::kPrinter, defaults::kFontSize, QStringLiteral("11"));
    save(defaults::kPrinter, defaults::kFontBold, QStringLiteral("True"));
    save(defaults::kPrinter, defaults::kFontItalic, QStringLiteral("false"));
    save(defaults::kEnvironment, defaults::kPassiveFTP, QStringLiteral("1"));
    save(defaults::kUpgScreen, defaults::kMaximized, QStringLiteral("2"));
    // WriteSystemDefaults stores 1 for this flag, but 7 reads as true as well, so the reader must
    // not compare with 1.
    save(defaults::kUpgScreen, defaults::kPrintSLTCNT, QStringLiteral("7"));
    testsupport::ScriptedPrompter prompter;
    const tPrintFont font = shell::ReadPrintFont(state);
    EXPECT_EQ(font.Name, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(font.Size, 11);
    EXPECT_TRUE(font.Bold);
    EXPECT_FALSE(font.Italic);
    EXPECT_TRUE(shell::ReadPassiveFtp(state));
    EXPECT_TRUE(shell::ReadUpgScreenMaximized(state));
    EXPECT_TRUE(shell::ReadPrintSltCnt(state));

    // A font size that is no number is reported and the default size is used.
    save(defaults::kPrinter, defaults::kFontSize, QStringLiteral("big"));
    // Scripted only now, as the reads above must pass without a message. Unlike MaxBuffer, where
    // "abc" quietly becomes 0, a font size without a number is reported and replaced by 8.
    prompter.answer(platform::Answer::OK, QStringLiteral("Printer\\FontSize"));
    EXPECT_EQ(shell::ReadPrintFont(state).Size, 8);
}

// The entries are first read back through the Read functions and then compared as stored text.
// Reading back alone would not notice if writer and reader changed their format together, which
// would leave settings files already stored unreadable.
TEST_F(SystemDefaultsTest, everyKeyWrittenIsReadBack) {
    const QString log = folder(QStringLiteral("log"));
    shell::SystemDefaultsEntries e;
    e.dfltExt = QStringLiteral("txt");
    e.site = QStringLiteral("U.K. - BT");
    e.maxBuffer = 4096;
    e.userName = QStringLiteral("Ann Example");
    e.userCompany = QStringLiteral("Example Ltd");
    e.userEmail = QStringLiteral("ann@example.org");
    // Filled in by position, with the name first, then the two flags, and the size last.
    e.printFont = {QStringLiteral("DejaVu Sans Mono"), true, true, 12};
    // Only the first folder is made. Writing and reading take the paths as they are, so the other
    // three come back although the test never creates them.
    e.folders = {log, QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d")};
    e.passiveFtp = true;
    e.upgScreenMaximized = true;
    e.printSltCnt = true;
    shell::WriteSystemDefaults(e);

    testsupport::ScriptedPrompter prompter;
    clsUser user;
    shell::ReadUserDetails(user);
    EXPECT_EQ(user.sName, e.userName);
    EXPECT_EQ(user.sCompanyName, e.userCompany);
    EXPECT_EQ(user.sEmailAddress, e.userEmail);
    EXPECT_EQ(shell::ReadDefaultExtension(), e.dfltExt);
    EXPECT_EQ(shell::ReadStoredSite(), e.site);
    EXPECT_EQ(shell::ReadMaxBuffer(state), 4096);
    const tPrintFont font = shell::ReadPrintFont(state);
    EXPECT_EQ(font.Name, e.printFont.Name);
    EXPECT_EQ(font.Size, 12);
    EXPECT_TRUE(font.Bold);
    EXPECT_TRUE(font.Italic);
    EXPECT_EQ(shell::ReadFavouriteFolders(program), e.folders);
    EXPECT_TRUE(shell::ReadPassiveFtp(state));
    EXPECT_TRUE(shell::ReadUpgScreenMaximized(state));
    EXPECT_TRUE(shell::ReadPrintSltCnt(state));

    // The stored texts themselves.
    EXPECT_EQ(Settings::get(defaults::kUpgScreen, defaults::kMaximized), QStringLiteral("2"));
    EXPECT_EQ(Settings::get(defaults::kUpgScreen, defaults::kPrintSLTCNT), QStringLiteral("1"));
    EXPECT_EQ(Settings::get(defaults::kEnvironment, defaults::kPassiveFTP), QStringLiteral("1"));
    EXPECT_EQ(Settings::get(defaults::kPrinter, defaults::kFontBold), QStringLiteral("True"));
    EXPECT_EQ(Settings::get(defaults::kEnvironment, defaults::kMaxBuffer), QStringLiteral("4096"));
    EXPECT_EQ(Settings::get(defaults::kEnvironment, defaults::kSite61), TLMAIN::EncodeSiteSetting(e.site));
    // Needed beside the line above, which would still pass if the coding returned the name
    // unchanged.
    EXPECT_NE(Settings::get(defaults::kEnvironment, defaults::kSite61), e.site);

    // A flag that is off is written as 0 and its key is not left out, so the values stored by the
    // first call cannot stay in force.
    e.upgScreenMaximized = e.printSltCnt = e.passiveFtp = false;
    shell::WriteSystemDefaults(e);
    EXPECT_EQ(Settings::get(defaults::kUpgScreen, defaults::kMaximized), QStringLiteral("0"));
    EXPECT_EQ(Settings::get(defaults::kUpgScreen, defaults::kPrintSLTCNT), QStringLiteral("0"));
    EXPECT_EQ(Settings::get(defaults::kEnvironment, defaults::kPassiveFTP), QStringLiteral("0"));
}

TEST_F(SystemDefaultsTest, writingToASettingsFileThatCannotBeWrittenThrows) {
    // The settings folder is a file: nothing can be stored there.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // A file where the folder should be stops even a process run as root, which permission bits
    // would not.
    testsupport::WriteBytes(blocked, "not a folder");
    // Lies over the fixture's redirection until the end of the test and, as a local object, is
    // gone before the fixture's own is undone.
    platform::ScopedSettingsFolder redirect(blocked);
    shell::SystemDefaultsEntries e;
    e.dfltExt = QStringLiteral("LOG");
    // Failure is reported by an exception and not by a result, so whoever calls this has to catch
    // it.
    EXPECT_THROW(shell::WriteSystemDefaults(e), platform::Error);
}

// Each code goes down by 5, from 70 to 65 in the example below, and one character gives one
// character, so France keeps its length of 6.
TEST_F(SystemDefaultsTest, siteCodecShiftsEveryCodeAndSurvivesTheSettingsFile) {
    EXPECT_EQ(TLMAIN::EncodeSiteSetting(u""), QString());
    EXPECT_EQ(TLMAIN::DecodeSiteSetting(u""), QString());
    // Each code moves by the shift: "F" (70) becomes code 65, "A".
    EXPECT_EQ(TLMAIN::EncodeSiteSetting(u"F"), QStringLiteral("A"));
    EXPECT_EQ(TLMAIN::DecodeSiteSetting(u"A"), QStringLiteral("F"));
    EXPECT_EQ(TLMAIN::EncodeSiteSetting(u"France").size(), 6);

    // Every single-byte character comes back, also through the settings file.
    QString all;
    // All 256 codes are tried because 0 to 4 cannot go down by 5 and stay within a byte, yet must
    // come back too. The counter is an int, since an unsigned char would never reach 256 and the
    // loop would not end.
    for (int code = 0; code < 256; ++code)
        all.append(vb::AnsiChar(static_cast<unsigned char>(code)));
    EXPECT_EQ(TLMAIN::DecodeSiteSetting(TLMAIN::EncodeSiteSetting(all)), all);
    for (const char16_t *site : {u"France", u"U.K. - BT", u"Australia/NewZealand", u"Hong Kong", u"ASIA-PAC.",
                                 u"C\u00f4te d'Ivoire", u"S\u00e3o Paulo 12"}) {
        const QString name = QString::fromUtf16(site);
        // The coded text, not the name, is what has to survive the settings file, accented letters
        // included; ReadStoredSite then decodes it.
        save(defaults::kEnvironment, defaults::kSite61, TLMAIN::EncodeSiteSetting(name));
        EXPECT_EQ(shell::ReadStoredSite(), name);
    }
    // The older key is read when the current one is absent; it is coded the same way.
    Settings::remove(defaults::kEnvironment, defaults::kSite61);
    save(defaults::kEnvironment, defaults::kSite, TLMAIN::EncodeSiteSetting(u"Germany"));
    EXPECT_EQ(shell::ReadStoredSite(), QStringLiteral("Germany"));
}

// Without stored keys the delivered defaults apply, and an empty entry matches neither password.
// The site password is compared exactly, the buffer password without regard to capitals.
TEST_F(SystemDefaultsTest, lockPasswordsAreSettingsWithTheDeliveredDefaults) {
    EXPECT_TRUE(shell::IsSiteLockPassword(QStringLiteral("Q.W.")));
    EXPECT_FALSE(shell::IsSiteLockPassword(QStringLiteral("q.w.")));   // compared exactly
    EXPECT_FALSE(shell::IsSiteLockPassword(QString()));
    EXPECT_TRUE(shell::IsBufferLockPassword(QStringLiteral("kemsilda")));
    EXPECT_TRUE(shell::IsBufferLockPassword(QStringLiteral("KemSilda")));   // the entry is lower-cased
    EXPECT_FALSE(shell::IsBufferLockPassword(QString()));

    // A stored password replaces the default and does not stand beside it: the entries accepted
    // above are refused from here on.
    save(defaults::kInstall, defaults::kSiteLockPassword, QStringLiteral("S1te"));
    save(defaults::kInstall, defaults::kBufferLockPassword, QStringLiteral("otherpwd"));
    EXPECT_FALSE(shell::IsSiteLockPassword(QStringLiteral("Q.W.")));
    EXPECT_TRUE(shell::IsSiteLockPassword(QStringLiteral("S1te")));
    EXPECT_FALSE(shell::IsBufferLockPassword(QStringLiteral("kemsilda")));
    EXPECT_TRUE(shell::IsBufferLockPassword(QStringLiteral("OtherPwd")));
}

// Lower-casing the entry alone would not do here, since an entry in small letters could never
// equal a stored password with capitals. Both sides have to be brought to the same case.
TEST_F(SystemDefaultsTest, bufferLockPasswordStoredWithCapitalsMatchesAnyCaseOfIt) {
    save(defaults::kInstall, defaults::kBufferLockPassword, QStringLiteral("KemSilda"));
    // The first three differ only in case and must match. The others must not: one has a letter
    // changed, one ends in a space, which is not trimmed away, and one is empty.
    const std::vector<std::pair<QString, bool>> entries = {
        {QStringLiteral("kemsilda"), true},
        {QStringLiteral("KEMSILDA"), true},
        {QStringLiteral("KemSilda"), true},
        {QStringLiteral("kemsildo"), false},
        {QStringLiteral("kemsilda "), false},
        {QString(), false},
    };
    for (const auto &[entry, matches] : entries)
        EXPECT_EQ(shell::IsBufferLockPassword(entry), matches) << entry.toStdString();
}

}  // namespace
