// The address book as the user meets it: the opening modes, picking, adding, renaming and
// removing bookmarks, names with blanks, the same name under two types, refused secrets and the
// conversion of the previous release's file.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"
#include "support/SmallDisk.h"
#include "platform/StorageError.h"
#include "terminal/BookmarkFile.h"
#include "terminal/PropertySettings.h"
#include "terminal/ui/address_book_scr.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Line of a Direct bookmark on port 2 and one of a Telnet bookmark, with the given names.
QByteArray DirectLine(const char *name) {
    // The leading 1 is the bookmark's type. The port 2, 19200, 7, "e" and 2 reappear as port
    // settings when such a bookmark is picked.
    return QByteArray("1,\"\",\"") + name + "\",\"U\",\"\",0,2,19200,7,\"e\",2,0,1,\"\",\"\"\r\n";
}
QByteArray TelnetLine(const char *name) {
    // The leading 2 is the type, which decides whether a bookmark is listed for the current
    // connection.
    return QByteArray("2,\"10.0.0.9\",\"") + name + "\",\"T\",\"\",3,2001,\"srv\",\"\",\"\",\"\"\r\n";
}

// Gives each test its own folder for the bookmark files, the settings and the user folders. The
// constructor's body runs after all members are built, so it can use dir although dir is declared
// further down. Tests replace files or settings before they call open(), because the form reads
// them while it opens.
class AddressBook : public ::testing::Test {
protected:
    AddressBook() {
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.env.gsBookmarkFile = dir.filePath(QStringLiteral("TLBookmark61.CFG"));
        state.env.gsBookmarkIniFile = dir.filePath(QStringLiteral("TLBookmarkIni.CFG"));
        state.env.gsBookmarkFile60 = dir.filePath(QStringLiteral("TLBookmark.CFG"));
        state.terminal.gPortSettings = terminalsettings::DefaultPortSettings();
        // Both files begin as a heading line without bookmarks, so a test that writes none of its
        // own opens an empty list.
        testsupport::WriteBytes(state.env.gsBookmarkIniFile, "\"Trelvane Address Book 6.1\"\r\n");
        testsupport::WriteBytes(state.env.gsBookmarkFile, "\"Trelvane Address Book 6.1\"\r\n");
        // Marks the conversion of the older file as done, so that opening the book leaves that
        // file alone. The conversion test sets it back to false.
        platform::Settings::saveBool(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60"), true);
    }
    // The mode has to be in the state before the form is built and shown, since the form takes it
    // from there and resets it. The caller owns the form and may close it simply by letting it go.
    std::unique_ptr<address_book_scr> open(int mode = 1) {
        state.terminal.glAddressBookMode = mode;
        auto book = std::make_unique<address_book_scr>(state);
        book->show();
        return book;
    }
    template <typename T>
    static T *child(address_book_scr &book, const char *name) {
        // Widgets are found by object name, and names such as "optType(2)" carry the index as part
        // of the text. The name is added to the failure, so a misspelt one is easy to find.
        T *found = book.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QStringList names(address_book_scr &book) {
        QStringList list;
        auto *combo = child<QComboBox>(book, "cboSitesName");
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }
    // Setting the index from code does not emit the combo box's activated signal as a user's
    // choice does, so the click handler is called directly.
    static void pick(address_book_scr &book, const QString &name) {
        auto *combo = child<QComboBox>(book, "cboSitesName");
        combo->setCurrentIndex(combo->findText(name));
        book.cboSitesName_Click();
    }
    static void type(address_book_scr &book, const char *box, const QString &text) { child<QLineEdit>(book, box)->setText(text); }
    // isHidden() tells whether this widget itself was hidden. isVisible() would also depend on the
    // windows around it.
    static bool shown(address_book_scr &book, const char *name) { return !child<QWidget>(book, name)->isHidden(); }

    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    LoadState state;
};

// Picking and confirming act on different data: the port settings change as soon as a bookmark is
// picked, and Cancel does not put them back, while the connection keeps what it held.
TEST_F(AddressBook, pickingADirectBookmarkSetsThePortSettingsEvenOnCancel) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + DirectLine("Lab"));
    // The connection's type selects the bookmarks that are listed; without 1 here the Direct one
    // would not be offered.
    state.terminal.gConnection.ConnType = 1;
    state.terminal.gConnection.PbxUser = QStringLiteral("before");
    auto book = open();
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Lab")});
    pick(*book, QStringLiteral("Lab"));
    EXPECT_EQ(child<QLineEdit>(*book, "txtLoginID")->text(), QStringLiteral("U"));
    EXPECT_EQ(child<QLabel>(*book, "lbPortModem")->text(), QStringLiteral("Direct to Com2"));
    EXPECT_TRUE(shown(*book, "cmd_remove"));
    EXPECT_FALSE(shown(*book, "cmd_add"));
    child<QPushButton>(*book, "cmd_cancel(1)")->click();
    // The values are those of the bookmark's line: port 2, 19200 bauds, 7 data bits, parity e and
    // 2 stop bits.
    const tPortSettings &p = state.terminal.gPortSettings;
    EXPECT_EQ(p.CommPort, 2);
    EXPECT_EQ(p.Bauds, 19200);
    EXPECT_EQ(p.DataBits, 7);
    EXPECT_EQ(p.Parity, QStringLiteral("e"));
    EXPECT_EQ(p.StopBits, 2.0);
    EXPECT_EQ(p.Handshaking, 1);
    EXPECT_EQ(state.terminal.gConnection.PbxUser, QStringLiteral("before"));   // Cancel keeps the connection
}

// In mode 1 the host and the user of the connection are left out of the form, while its emulation,
// 3, shown as VT100, and its port, 2300, are carried over.
TEST_F(AddressBook, openingFromTheButtonShowsEmptyTextsButTheConnectionsEmulationAndPort) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + TelnetLine("B") + DirectLine("A") + TelnetLine("a2"));
    tConnection &c = state.terminal.gConnection;
    c.ConnType = 2;
    c.PhoneOrHost = QStringLiteral("host");
    c.PbxUser = QStringLiteral("me");
    c.Emulation = 3;
    c.TelnetPort = 2300;
    auto book = open(1);
    // The connection is Telnet, so the Direct "A" is left out. The order ignores case: by
    // character codes "B" would come before "a2".
    EXPECT_EQ(names(*book), (QStringList{QStringLiteral("a2"), QStringLiteral("B")}));
    EXPECT_TRUE(child<QLineEdit>(*book, "txtServer_IP")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(*book, "txtLoginID")->text().isEmpty());
    EXPECT_EQ(child<QLabel>(*book, "lbEmulation")->text(), QStringLiteral("VT100"));
    EXPECT_EQ(child<QLineEdit>(*book, "txtTelnetPortNo")->text(), QStringLiteral("2300"));
    // The mode serves one opening and is then set back to 0, so whoever opens the book again must
    // set it again.
    EXPECT_EQ(state.terminal.glAddressBookMode, 0);
}

// In mode 3 the form takes over the current connection, password included, and leaves just the
// name for the user to fill in.
TEST_F(AddressBook, saveAsKeepsTheConnectionAndAddStoresItUnderTheNewName) {
    tConnection &c = state.terminal.gConnection;
    c.ConnType = 2;
    c.PhoneOrHost = QStringLiteral("10.1.1.1");
    c.PbxUser = QStringLiteral("ADMIN");
    c.PbxPwd = QStringLiteral("0000");
    c.TelnetPort = 2001;
    auto book = open(3);
    EXPECT_EQ(child<QLineEdit>(*book, "txtServer_IP")->text(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(child<QLineEdit>(*book, "txtPwd")->text(), QStringLiteral("0000"));
    EXPECT_EQ(child<QLineEdit>(*book, "txtTelnetPortNo")->text(), QStringLiteral("2001"));
    EXPECT_TRUE(child<QComboBox>(*book, "cboSitesName")->currentText().isEmpty());
    child<QComboBox>(*book, "cboSitesName")->setEditText(QStringLiteral("Paris"));
    // Answers are queued before the click, because the click runs the handler, message and all,
    // before it returns.
    prompter.answer(platform::Answer::OK, QStringLiteral("Entry Added"));
    child<QPushButton>(*book, "cmd_add")->click();
    const bookmarks::Contents saved = bookmarks::Read(state.env.gsBookmarkFile);
    ASSERT_EQ(saved.bookmarks.size(), 1u);
    EXPECT_EQ(saved.bookmarks[0].phoneOrHost, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(saved.bookmarks[0].telnetPort, 2001);
    EXPECT_NE(saved.bookmarks[0].pbxPwd, QStringLiteral("0000"));   // masked
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Paris")});
    EXPECT_TRUE(shown(*book, "cmd_remove"));
    child<QPushButton>(*book, "cmd_ok")->click();
    // The password is masked in the file alone. After OK the connection holds it in plain form,
    // ready for use.
    EXPECT_EQ(state.terminal.gConnection.PbxPwd, QStringLiteral("0000"));
}

// The name is written to the file with its blank, but listed, selected and compared without it.
// The list therefore does not show how a name is really stored.
TEST_F(AddressBook, aNameWithATrailingBlankIsStoredAsTypedAndMatchedTrimmed) {
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    child<QComboBox>(*book, "cboSitesName")->setEditText(QStringLiteral("Lyon "));
    type(*book, "txtLoginID", QStringLiteral("U1"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Entry Added"));
    book->cmd_add_Click();
    EXPECT_TRUE(testsupport::ReadBytes(state.env.gsBookmarkFile).contains("\"Lyon \""));
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Lyon")});
    EXPECT_EQ(child<QComboBox>(*book, "cboSitesName")->currentText(), QStringLiteral("Lyon"));   // the trimmed entry is selected
    EXPECT_EQ(child<QLineEdit>(*book, "txtLoginID")->text(), QStringLiteral("U1"));
    // Adding "Lyon" again asks to replace the one stored as "Lyon ".
    type(*book, "txtLoginID", QStringLiteral("U2"));
    EXPECT_TRUE(shown(*book, "cmd_Update"));
    // Two messages come in turn, the question and then the confirmation, and the answers are
    // queued in that order.
    prompter.answer(platform::Answer::Yes, QStringLiteral("Do you want to replace the existing Bookmark"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Entry Added"));
    child<QPushButton>(*book, "cmd_Update")->click();
    const bookmarks::Contents saved = bookmarks::Read(state.env.gsBookmarkFile);
    // One entry, not two: "Lyon" and the stored "Lyon " count as the same name, so the new details
    // replace the old.
    ASSERT_EQ(saved.bookmarks.size(), 1u);
    EXPECT_EQ(saved.bookmarks[0].pbxUser, QStringLiteral("U2"));
}

// Of the four bookmarks, the Direct "Twin" and " Twin " match in both type and trimmed name and go
// together. The Telnet "Twin" and "Other" remain, in their old order.
TEST_F(AddressBook, oneRemovalTakesBothBookmarksOfTheSameTrimmedNameAndTypeOnly) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + DirectLine("Twin") + TelnetLine("Twin") + DirectLine(" Twin ") + DirectLine("Other"));
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    EXPECT_EQ(names(*book), (QStringList{QStringLiteral("Other"), QStringLiteral("Twin"), QStringLiteral("Twin")}));
    pick(*book, QStringLiteral("Twin"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Trelvane will remove \" Twin \" "));
    child<QPushButton>(*book, "cmd_remove")->click();
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Other")});
    const bookmarks::Contents left = bookmarks::Read(state.env.gsBookmarkFile);
    ASSERT_EQ(left.bookmarks.size(), 2u);
    EXPECT_EQ(left.bookmarks[0].type, 2);   // the telnet "Twin" stays
    // Each type lists its own.
    child<QRadioButton>(*book, "optType(2)")->click();
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Twin")});
    // A name that is not there changes nothing.
    child<QComboBox>(*book, "cboSitesName")->setEditText(QStringLiteral("Nobody"));
    // The confirmation is asked before the name is looked up, so even a name that does not exist
    // needs two answers.
    prompter.answer(platform::Answer::OK, QStringLiteral("Trelvane will remove"));
    prompter.answer(platform::Answer::OK, QStringLiteral("%Nobody% has not been found\rNo change done"));
    book->cmd_remove_Click();
    EXPECT_EQ(bookmarks::Read(state.env.gsBookmarkFile).bookmarks.size(), 2u);
}

// Three kinds of new name are tried on one form: one that differs by a blank, one that another
// bookmark has, and the bookmark's own. The steps build on each other, as each starts from the
// entry the step before left selected.
TEST_F(AddressBook, renameKeepsTheEntryWhenOnlyBlanksDifferAndSelectsTheTrimmedName) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + DirectLine("Nice") + DirectLine("Other"));
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    pick(*book, QStringLiteral("Nice"));
    // No question about an existing name is scripted: adding a blank to an entry's own name is not
    // a clash with itself.
    prompter.answerInput(QStringLiteral("Nice "), QStringLiteral("Enter new name for the connection"));
    child<QPushButton>(*book, "cmd_Rename")->click();
    EXPECT_EQ(prompter.asked().at(0).input.title, QStringLiteral("Renaming a connection"));
    EXPECT_EQ(prompter.asked().at(0).input.defaultText, QStringLiteral("Nice"));
    bookmarks::Contents saved = bookmarks::Read(state.env.gsBookmarkFile);
    ASSERT_EQ(saved.bookmarks.size(), 2u);
    // The entry stood first in the file and is now second, so renaming writes it again after the
    // others. Its position must not be relied on.
    EXPECT_EQ(saved.bookmarks[1].name, QStringLiteral("Nice "));
    EXPECT_EQ(child<QComboBox>(*book, "cboSitesName")->currentText(), QStringLiteral("Nice"));

    // Onto an existing name: replacing it leaves one entry of that name.
    prompter.answerInput(QStringLiteral("Other"));
    prompter.answer(platform::Answer::Yes, QStringLiteral("\"Other\" already exists in your address book\rDo you want to replace the existing entry"));
    book->cmd_Rename_Click();
    saved = bookmarks::Read(state.env.gsBookmarkFile);
    // The bookmark that had the name is dropped and the renamed one takes its place, so two
    // entries become one.
    ASSERT_EQ(saved.bookmarks.size(), 1u);
    EXPECT_EQ(saved.bookmarks[0].name, QStringLiteral("Other"));
    EXPECT_EQ(saved.bookmarks[0].pbxUser, QStringLiteral("U"));
    // The same name again: no change.
    prompter.answerInput(QStringLiteral("Other"));
    prompter.answer(platform::Answer::OK, QStringLiteral("No change made to the address book"));
    book->cmd_Rename_Click();
}

// The refusal has to come before anything is written, and its message names the field without
// showing what was typed.
TEST_F(AddressBook, aSecretThatCannotBeStoredIsRefusedNamingItsFieldAndTheFileStays) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + DirectLine("Lab"));
    const QByteArray before = testsupport::ReadBytes(state.env.gsBookmarkFile);
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    child<QComboBox>(*book, "cboSitesName")->setEditText(QStringLiteral("New"));
    // Texts stand between double quotes in the file, so a masked text containing one would end its
    // field early and spoil the line.
    const QString secret = QString(QChar(249)) + QStringLiteral("pw");   // masks to a double quote first
    type(*book, "txtPwd", secret);
    prompter.answer(platform::Answer::OK, QStringLiteral("The Password holds a character"));
    book->cmd_add_Click();
    EXPECT_FALSE(prompter.messages().at(0).text.contains(secret));
    // Compared byte for byte, so even rewriting the same bookmarks in another form would fail.
    EXPECT_EQ(testsupport::ReadBytes(state.env.gsBookmarkFile), before);
}

// The flag decides whether opening the book converts. Conversion carries the bookmarks over,
// changes the heading from 5.3 to 6.1 and sets the flag, so the next opening finds nothing to do.
TEST_F(AddressBook, thePreviousReleasesFileIsConvertedOncePerUser) {
    platform::Settings::saveBool(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60"), false);
    // This older line ends two fields sooner than DirectLine's, without the last two texts, and
    // must still be accepted.
    testsupport::WriteBytes(state.env.gsBookmarkFile60, "\"Book 5.3\"\r\n1,\"\",\"Old\",\"U\",\"\",0,1,9600,8,\"n\",1,1,0\r\n");
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    EXPECT_EQ(names(*book), QStringList{QStringLiteral("Old")});
    EXPECT_TRUE(testsupport::ReadBytes(state.env.gsBookmarkFile).startsWith("\"Book 6.1\"\r\n"));
    EXPECT_EQ(platform::Settings::get(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60")), QStringLiteral("True"));
}

// The second line has type 7, where the other tests use 1 and 2, and stops after three fields. The
// file is then replaced by the contents of the initial file, which holds a heading and no
// bookmarks, so the list is empty.
TEST_F(AddressBook, aDamagedFileIsBackedUpAndResetWhenTheListIsFilled) {
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n7,\"\",\"x\"\r\n");
    // The list is filled while the form opens, so the answer must be waiting before open() is
    // called.
    prompter.answer(platform::Answer::OK, QStringLiteral("will now save a copy of your corrupted file"));
    state.terminal.gConnection.ConnType = 0;
    auto book = open();
    EXPECT_EQ(testsupport::ReadBytes(state.env.gsBookmarkFile), testsupport::ReadBytes(state.env.gsBookmarkIniFile));
    EXPECT_TRUE(names(*book).isEmpty());
}

}  // namespace

// On a really full disk, adding, renaming and removing say which folder could not be written and
// why, and the file keeps what it held.
TEST_F(AddressBook, aFullDiskIsToldWithItsFolderByAddRenameAndRemove) {
    const testsupport::SmallDisk disk(64, 32);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString folder = disk.folder(QStringLiteral("user"));
    state.env.gsBookmarkFile = folder + QStringLiteral("/TLBookmark61.CFG");
    // The bookmark is written and its bytes are kept while there is still room. The disk is filled
    // once the form is open, so that saving is what fails.
    testsupport::WriteBytes(state.env.gsBookmarkFile, "\"v\"\r\n" + DirectLine("Lab"));
    const QByteArray before = testsupport::ReadBytes(state.env.gsBookmarkFile);
    state.terminal.gConnection.ConnType = 1;
    auto book = open();
    disk.fillCompletely();
    // The expected text is built from the same folder and the error for a full disk, so each
    // message has to give both the place and the reason.
    const QString cause = platform::StorageFault(folder, ENOSPC).text();

    child<QComboBox>(*book, "cboSitesName")->setEditText(QStringLiteral("Paris"));
    prompter.answer(platform::Answer::OK, QStringLiteral("updating Bookmark.\r\r") + cause);
    book->cmd_add_Click();

    // The name box still holds the "Paris" that could not be added, so an existing bookmark has to
    // be picked before renaming.
    pick(*book, QStringLiteral("Lab"));
    prompter.answerInput(QStringLiteral("Lyon"), QStringLiteral("Enter new name for the connection"));
    prompter.answer(platform::Answer::OK, QStringLiteral("renaming the current entry.\r\r\r") + cause);
    book->cmd_Rename_Click();

    // The failed rename has left the bookmark under its old name, by which it is picked again.
    pick(*book, QStringLiteral("Lab"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Trelvane will remove"));
    // The confirmation comes first and the failure after it, because nothing is written until the
    // user has agreed.
    prompter.answer(platform::Answer::OK, QStringLiteral("Customer details are valid.\r\r") + cause);
    book->cmd_remove_Click();
    // One comparison at the end covers all three attempts: had one of them cut the file short or
    // emptied it, the bytes would differ.
    EXPECT_EQ(testsupport::ReadBytes(state.env.gsBookmarkFile), before);
}
