// The bookmark file: round trips of each type, the telnet port's rounding, the previous
// release's conversion, damaged files reset with a backup, refused secrets, the file's mode and
// a write that fails.
#include "terminal/AddressBook.h"
#include "terminal/BookmarkFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/PlantedLink.h"
#include "support/ScriptedPrompter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("219");

// The file's permission bits.
unsigned Mode(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class Bookmarks : public ::testing::Test {
protected:
    QStringList folderFiles() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    QString file = dir.filePath(QStringLiteral("TLBookmark61.CFG"));
    QString initial = dir.filePath(QStringLiteral("TLBookmarkIni.CFG"));
};

TEST_F(Bookmarks, eachTypeRoundTripsThroughItsLine) {
    tPortSettings port;
    port.CommPort = 2;
    port.Bauds = 19200;
    port.DataBits = 7;
    port.Parity = QStringLiteral("e");
    port.StopBits = 1.5;
    port.Echo = 0;
    port.Handshaking = 3;
    tConnection modem;
    modem.PhoneOrHost = QStringLiteral("0123456789");
    modem.PbxUser = QStringLiteral("ADMIN");
    modem.PbxPwd = QStringLiteral("secret1");
    modem.Emulation = 4;
    modem.CustomField1 = QStringLiteral("rack 3");
    modem.CustomField2 = QStringLiteral("pin 42");
    tConnection telnet = modem;
    telnet.PhoneOrHost = QStringLiteral("127.0.0.1");
    telnet.ServerUser = QStringLiteral("ts");
    telnet.ServerPwd = QStringLiteral("tspass");

    struct Case {
        int type;
        const tConnection &record;
        const char *line;
    };
    const Case cases[] = {
        {0, modem, "0,\"0123456789\",\"Site A \",\"ADMIN\",\"\xa8\xbe\xb8\xa9\xbe\xaf\xea\",4,2,19200,7,\"e\",1.5,0,3,\"rack 3\",\"\xab\xb2\xb5\xfb\xef\xe9\""},
        {1, modem, "1,\"\",\"Site A \",\"ADMIN\",\"\xa8\xbe\xb8\xa9\xbe\xaf\xea\",4,2,19200,7,\"e\",1.5,0,3,\"rack 3\",\"\xab\xb2\xb5\xfb\xef\xe9\""},
        {2, telnet, "2,\"127.0.0.1\",\"Site A \",\"ADMIN\",\"\xa8\xbe\xb8\xa9\xbe\xaf\xea\",4,2001,\"ts\",\"\xaf\xa8\xab\xba\xa8\xa8\",\"rack 3\",\"\xab\xb2\xb5\xfb\xef\xe9\""},
    };
    for (const Case &c : cases) {
        const bookmarks::Bookmark b = addressbook::FromRecord(c.record, port, c.type, QStringLiteral("Site A "), 2001, kKey);
        const QByteArray line = bookmarks::EncodeLine(b);
        EXPECT_EQ(line, QByteArray(c.line)) << c.type;
        tConnection back;
        tPortSettings backPort;
        addressbook::ToRecord(bookmarks::DecodeLine(line), kKey, back, backPort);
        EXPECT_EQ(back.ConnType, c.type);
        EXPECT_EQ(back.PhoneOrHost, c.type == 1 ? QString() : c.record.PhoneOrHost);
        EXPECT_EQ(back.PbxPwd, QStringLiteral("secret1"));
        EXPECT_EQ(back.CustomField2, QStringLiteral("pin 42"));
        EXPECT_EQ(back.Emulation, 4);
        if (c.type == 2) {
            EXPECT_EQ(back.ServerPwd, QStringLiteral("tspass"));
            EXPECT_EQ(back.TelnetPort, 2001);
            EXPECT_EQ(backPort.Bauds, 0);   // a telnet line leaves the port settings alone
        } else {
            EXPECT_EQ(backPort.Bauds, 19200);
            EXPECT_EQ(backPort.StopBits, 1.5);
            EXPECT_EQ(backPort.Parity, QStringLiteral("e"));
        }
    }
}

TEST_F(Bookmarks, aTelnetPortOf23Point5IsWrittenAsItIsReadAs24AndRewrittenAs24) {
    bookmarks::Bookmark b;
    b.type = 2;
    b.name = QStringLiteral("T");
    b.telnetPort = 23.5;
    bookmarks::Bookmark other = b;
    other.name = QStringLiteral("U");
    bookmarks::Write(file, {QStringLiteral("v"), {b, other}});
    EXPECT_TRUE(testsupport::ReadBytes(file).contains(",23.5,"));
    bookmarks::Contents read = bookmarks::Read(file);
    EXPECT_EQ(read.bookmarks.at(0).telnetPort, 24);
    std::erase_if(read.bookmarks, [](const bookmarks::Bookmark &x) { return bookmarks::Matches(x, 2, QStringLiteral("U")); });
    bookmarks::Write(file, read);
    EXPECT_EQ(testsupport::ReadBytes(file), QByteArray("\"v\"\r\n2,\"\",\"T\",\"\",\"\",0,24,\"\",\"\",\"\",\"\"\r\n"));
}

TEST_F(Bookmarks, thePreviousReleasesFileIsConvertedWithTwoEmptyCustomFields) {
    const QString old = dir.filePath(QStringLiteral("TLBookmark.CFG"));
    testsupport::WriteBytes(old, "\"Address Book 5.3\"\r\n"
               "0,\"555\",\"Old modem\",\"U\",\"\xa8\",0,1,9600,8,\"n\",1,1,0\r\n"
               "2,\"host\",\"Old telnet\",\"U\",\"\",3,23,\"s\",\"\"\r\n");
    testsupport::WriteBytes(file, "\"current\"\r\n");
    EXPECT_TRUE(addressbook::ConvertBookmarkFile(old, file));
    EXPECT_EQ(testsupport::ReadBytes(file), QByteArray("\"Address Book 6.1\"\r\n"
                                        "0,\"555\",\"Old modem\",\"U\",\"\xa8\",0,1,9600,8,\"n\",1,1,0,\"\",\"\"\r\n"
                                        "2,\"host\",\"Old telnet\",\"U\",\"\",3,23,\"s\",\"\",\"\",\"\"\r\n"));
    EXPECT_EQ(Mode(file), 0600);

    // An old file that cannot be read to its end leaves the current file.
    testsupport::WriteBytes(old, "\"Address Book 5.3\"\r\n0,\"555\",\"cut\r\n");
    const QByteArray before = testsupport::ReadBytes(file);
    EXPECT_THROW(addressbook::ConvertBookmarkFile(old, file), platform::VbError);
    EXPECT_EQ(testsupport::ReadBytes(file), before);
}

TEST_F(Bookmarks, damagedFilesAreBackedUpAndReset) {
    testsupport::WriteBytes(initial, "\"Trelvane Address Book 6.1\"\r\n");
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"type 7", "\"v\"\r\n7,\"\",\"x\",\"\",\"\",0,1,9600,8,\"n\",1,1,0,\"\",\"\"\r\n"},
        {"too few fields", "\"v\"\r\n1,\"\",\"x\",\"\",\"\",0,1,9600\r\n"},
        {"an embedded quote", "\"v\"\r\n2,\"h\"o\"st\",\"x\",\"\",\"\",0,23,\"\",\"\",\"\",\"\"\r\n"},
    };
    for (const Case &c : cases) {
        testsupport::WriteBytes(file, c.content);
        EXPECT_THROW(bookmarks::Read(file), platform::VbError) << c.name;
        testsupport::ScriptedPrompter inner;
        inner.answer(platform::Answer::OK, QStringLiteral("will now save a copy of your corrupted file"));
        EXPECT_TRUE(addressbook::CheckBookmarkFile({file, initial, QString()}, QStringLiteral("T"))) << c.name;
        EXPECT_EQ(testsupport::ReadBytes(file), testsupport::ReadBytes(initial)) << c.name;
        EXPECT_NO_THROW(bookmarks::Read(file)) << c.name;
    }
    // One backup for each reset, none over another, each holding what was there.
    QStringList backups = QDir(dir.path()).entryList({QStringLiteral("TLBookmark61_UserBackup_*.cfg")}, QDir::Files, QDir::Name);
    ASSERT_EQ(backups.size(), 4);
    QList<QByteArray> kept;
    for (const QString &b : backups)
        kept << testsupport::ReadBytes(dir.filePath(b));
    for (const Case &c : cases)
        EXPECT_TRUE(kept.contains(c.content)) << c.name;
    EXPECT_TRUE(backups.at(0).startsWith(QStringLiteral("TLBookmark61_UserBackup_") +
                                          QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy"))));
}

TEST_F(Bookmarks, missingFilesAndAMissingInitialCopy) {
    testsupport::WriteBytes(initial, "\"Trelvane Address Book 6.1\"\r\n");
    // The first opening copies the delivered address book without a message.
    EXPECT_TRUE(addressbook::CheckBookmarkFile({file, initial, QString()}, QString()));
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(testsupport::ReadBytes(file), testsupport::ReadBytes(initial));
    EXPECT_EQ(Mode(file), 0600);

    // Without the initial copy the file is emptied, after a backup of what it held.
    testsupport::WriteBytes(file, "\"v\"\r\n2,\"h\",\"x\",\"\",\"\",0,23,\"\",\"\",\"\",\"\"\r\n");
    QFile::remove(initial);
    prompter.answer(platform::Answer::OK, QStringLiteral("Back-up file is missing from your PC. You must re-install Trelvane"));
    EXPECT_TRUE(addressbook::CheckBookmarkFile({file, initial, QString()}, QString()));
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Exclamation);
    EXPECT_EQ(testsupport::ReadBytes(file), QByteArray());
    const QStringList backups = QDir(dir.path()).entryList({QStringLiteral("*_UserBackup_*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(testsupport::ReadBytes(dir.filePath(backups.at(0))).contains("\"x\""));

    // An empty file gets its version line before the first bookmark.
    bookmarks::Contents contents = bookmarks::ReadForChange(file);
    bookmarks::Bookmark b;
    b.type = 1;
    b.name = QStringLiteral("first");
    contents.bookmarks.push_back(b);
    bookmarks::Write(file, contents);
    EXPECT_EQ(bookmarks::Read(file).bookmarks.size(), 1u);
}

TEST_F(Bookmarks, aSecretWhoseMaskedFormCannotBeStoredIsRefusedNamingItsField) {
    // With the key 219, 249 masks to a double quote and 214 to CR.
    const QString quote = QString(QChar(249));
    const QString cr = QStringLiteral("ab") + QChar(214);
    struct Case {
        const char *field;
        void (*set)(tConnection &, const QString &);
        QString secret;
        int type;
    };
    const Case cases[] = {
        {"Password", [](tConnection &r, const QString &s) { r.PbxPwd = s; }, quote, 0},
        {"Server Pwd", [](tConnection &r, const QString &s) { r.ServerPwd = s; }, cr, 2},
        {"Custom Field 2", [](tConnection &r, const QString &s) { r.CustomField2 = s; }, quote, 1},
    };
    for (const Case &c : cases) {
        tConnection record;
        c.set(record, c.secret);
        QString text;
        try {
            addressbook::FromRecord(record, tPortSettings(), c.type, QStringLiteral("n"), 23, kKey);
            ADD_FAILURE() << c.field << " was not refused";
        } catch (const platform::VbError &e) {
            text = e.description();
        }
        EXPECT_TRUE(text.contains(QLatin1String(c.field))) << text.toStdString();
        EXPECT_FALSE(text.contains(c.secret)) << c.field;
    }
    tConnection plain;
    plain.CustomField1 = QStringLiteral("say \"hi\"");
    EXPECT_THROW(addressbook::FromRecord(plain, tPortSettings(), 0, QStringLiteral("n"), 23, kKey), platform::VbError);
}

// The address book replaces its name, owner-only, never a link's target (its content nor its
// permissions): a link at the name is replaced by the file.
TEST_F(Bookmarks, aLinkAtTheNameIsReplacedNeverWrittenThrough) {
    const testsupport::PlantedLinks links(dir.path());
    const QString planted = links.plant(QStringLiteral("TLBookmark61.CFG"));
    const mode_t targetMode = testsupport::PermissionBits(links.target());
    bookmarks::Contents contents{QStringLiteral("v"), {}};
    bookmarks::Bookmark b;
    b.type = 2;
    b.name = QStringLiteral("site");
    contents.bookmarks.push_back(b);
    bookmarks::Write(planted, contents);
    EXPECT_TRUE(links.replaced(planted));
    EXPECT_EQ(bookmarks::Read(planted).bookmarks.size(), 1u);
    EXPECT_EQ(testsupport::PermissionBits(planted), 0600u);
    EXPECT_EQ(testsupport::PermissionBits(links.target()), targetMode);
}

TEST_F(Bookmarks, aWriteThatFailsLeavesThePreviousFileAndNoTemporaryFile) {
    bookmarks::Contents contents{QStringLiteral("v"), {}};
    bookmarks::Bookmark b;
    b.type = 2;
    b.name = QStringLiteral("kept");
    contents.bookmarks.push_back(b);
    bookmarks::Write(file, contents);
    const QByteArray before = testsupport::ReadBytes(file);
    for (int i = 0; i < 200; ++i) {
        b.name = QStringLiteral("bookmark %1").arg(i);
        contents.bookmarks.push_back(b);
    }
    {
        testsupport::FileSizeLimit limit(1000);
        EXPECT_THROW(bookmarks::Write(file, contents), platform::VbError);
    }
    EXPECT_EQ(testsupport::ReadBytes(file), before);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("TLBookmark61.CFG")});
}

}  // namespace
