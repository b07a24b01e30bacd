// The release table editor's window on the offscreen platform, on real database files.
#include "refdata/ui/frmCreateRls.h"

#include "../releases/ReleaseFixture.h"
#include "platform/Errors.h"
#include "platform/StorageError.h"
#include "refdata/ReleaseTable.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <cerrno>

using namespace releasetest;
using platform::Answer;

namespace {

// Drives the window by calling its click handlers directly, with the answers to its message boxes
// laid down beforehand in prompter_. The window works on the state_ of the base fixture, so a test
// can change the database path or the region before open() and read the result from state_
// afterwards.
class CreateRlsTest : public ReleaseTableTest {
protected:
    // Can be called again within one test: it replaces the window and looks up the widgets anew,
    // since the earlier pointers belong to the window that is destroyed. A failed ASSERT leaves
    // this function but not the test that called it.
    void open() {
        form_ = std::make_unique<frmCreateRls>(state_, [this] { ++mainRefills_; });
        // findChild goes by the object name and returns null when there is no such widget, so
        // renaming a widget in the window breaks the tests here.
        combo_ = form_->findChild<QComboBox *>(QStringLiteral("cboFromRelease"));
        text_ = form_->findChild<QLineEdit *>(QStringLiteral("new_rel_txt"));
        status_ = form_->findChild<QLabel *>(QStringLiteral("status_line"));
        ASSERT_TRUE(combo_ && text_ && status_);
    }
    QStringList releases() const {
        QStringList items;
        for (int i = 0; i < combo_->count(); ++i)
            items << combo_->itemText(i);
        return items;
    }
    void create(const QString &from, const QString &release) {
        // findText gives -1 for a release that is not in the list, and setting -1 clears the
        // selection.
        combo_->setCurrentIndex(combo_->findText(from));
        text_->setText(release);
        form_->cmd_add_rel_Click();
    }

    // Declared before form_ and so destroyed after it; the window does not outlive the prompter.
    testsupport::ScriptedPrompter prompter_;
    std::unique_ptr<frmCreateRls> form_;
    // These three are owned by the window and become invalid when form_ is replaced.
    QComboBox *combo_ = nullptr;
    QLineEdit *text_ = nullptr;
    QLabel *status_ = nullptr;
    // Counts the calls of the callback given to the window.
    int mainRefills_ = 0;
};

// 24.10 is refused or accepted depending on gbSiteUkBt, while 23.99 is accepted without it. A
// refusal by the rule comes before the question, so it shows one box; 25.40 passes the rule, is
// asked about, and is then found to exist.
TEST_F(CreateRlsTest, theReleaseRuleAndTheCreatedRelease) {
    const struct {
        const char16_t *release;
        bool ukBt;
        const char16_t *message;   // the box after the question, or the only box when there is no question
        bool asks;
        bool created;
    } cases[] = {
        {u"24.10", false, u"Trelvane manages automatically packaging for Release > 23\r24.10 is not created", false, false},
        {u"24.10", true, u"Release 24.10 created successfully based on 19.32 packaging", true, true},
        {u"23.99", false, u"Release 23.99 created successfully based on 19.32 packaging", true, true},
        {u"2540", true, u"You must enter a valid Release", false, false},
        {u"1.5", true, u"You must enter a valid Release", false, false},
        {u"25.40", true, u"This Release already exists", true, false},
    };
    for (const auto &c : cases) {
        const QString release = QString::fromUtf16(c.release);
        SCOPED_TRACE(release.toStdString());
        // Every case starts from the delivered database again. Without this the 24.10 created by
        // the second case would still be in the lists of the later ones.
        QFile::remove(refdata::UserReleaseDbPath());
        state_.env.gsReleaseDbPath = delivered_;
        state_.region.gbSiteUkBt = c.ukBt;
        mainRefills_ = 0;
        open();
        if (c.asks)
            prompter_.answer(Answer::Yes, QStringLiteral("Are you sure that this is a Kalvor approved releases upgrade"));
        // Scripted after the question because the answers are given in the order in which the
        // boxes appear.
        prompter_.answer(Answer::OK, QString::fromUtf16(c.message));
        create(QStringLiteral("19.32"), release);
        // 25.40 is in the delivered table already, so it is listed although this case creates
        // nothing.
        EXPECT_EQ(releases().contains(release), c.created || release == QStringLiteral("25.40"));
        // The refill follows the answer Yes and not the success: the existing 25.40 also causes
        // one.
        EXPECT_EQ(mainRefills_, c.asks ? 1 : 0);
        // The entry is cleared after an existing release, ready for another one to be typed.
        if (release == QStringLiteral("25.40")) {
            EXPECT_EQ(text_->text(), QString());
        }
    }
}

// The table has the column RLS19_32 but no rows. The box says that 19.32 cannot be found, yet the
// column for 20.00 has been added, and the list shows it.
TEST_F(CreateRlsTest, createFromAnEmptyTableNamesTheMissingSource) {
    makeDelivered(QStringLiteral("CREATE TABLE ALL_RELEASES (RLS19_32 TEXT);"));
    open();
    prompter_.answer(Answer::Yes).answer(Answer::OK, QStringLiteral("Release 19.32 can not be found in the Database"));
    create(QStringLiteral("19.32"), QStringLiteral("20.00"));
    EXPECT_EQ(prompter_.messages().at(1).title, QStringLiteral("Trelvane"));
    EXPECT_EQ(releases(), Texts({"", "19.32", "20.00"}));
}

TEST_F(CreateRlsTest, aFailingFinishIsReportedOnce) {
    // Built here and not through open(), because the callback must throw instead of count. status_
    // therefore stays null in this test and must not be used.
    form_ = std::make_unique<frmCreateRls>(state_, [] { throw platform::VbError(platform::vberr::kPermissionDenied); });
    combo_ = form_->findChild<QComboBox *>(QStringLiteral("cboFromRelease"));
    text_ = form_->findChild<QLineEdit *>(QStringLiteral("new_rel_txt"));
    prompter_.answer(Answer::Yes)
        .answer(Answer::OK, QStringLiteral("Release 20.00 created successfully based on 19.32 packaging"))
        .answer(Answer::OK, QStringLiteral("ERROR 70\rPermission denied"));
    create(QStringLiteral("19.32"), QStringLiteral("20.00"));
    // The question, the success and the error make three. The success box comes before the failing
    // callback, and a second report of the same error would make it four.
    EXPECT_EQ(prompter_.messages().size(), 3u);
}

// The table ALL_RELEASES_BK is absent, so the restore throws and the handler has to turn that into
// a box. The number must appear with its minus sign.
TEST_F(CreateRlsTest, restoreWithoutBackUpShowsTheSignedErrorAndKeepsTheTable) {
    makeDelivered(QStringLiteral("CREATE TABLE ALL_RELEASES (RLS19_32 TEXT); INSERT INTO ALL_RELEASES VALUES ('END');"));
    open();
    prompter_.answer(Answer::OK, QStringLiteral("ERROR -2147221104\rOperation impossible: BackUp missing"));
    form_->mnuBackUp_Click();
    EXPECT_EQ(prompter_.messages().at(0).icon, platform::Icon::Critical);
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), Rows({{"RLS19_32"}, {"END"}}));
    // The window must be usable again after the error, not just after a restore that succeeds.
    EXPECT_TRUE(form_->isEnabled());
    // isHidden() speaks of the bar itself. isVisible() would be false for a bar in a window that
    // is not shown, whatever its own state.
    EXPECT_TRUE(form_->findChild<QProgressBar *>(QStringLiteral("prgbCreateDB"))->isHidden());
}

TEST_F(CreateRlsTest, restoreAndImportRefillBothLists) {
    open();
    form_->mnuBackUp_Click();
    EXPECT_EQ(status_->text(), QStringLiteral("Back-up completed successfully"));
    // The back-up holds 20.00 alone. The restore replaces the whole table, so the delivered
    // releases leave the list.
    EXPECT_EQ(releases(), Texts({"", "20.00"}));

    writeTxt(QStringLiteral("25_40.txt"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("25_40 x;y.txt"), "BASIC\r\nEND\r\n");
    prompter_.answerFolder(txtFolder(), QStringLiteral("Select the directory containing your TXT files"));
    // Two files are in the folder but one has a valid name, hence "1 release" in the singular and
    // 25.40 alone in the list of releases.
    prompter_.answer(Answer::Yes, QStringLiteral("Files of 1 release were found in\r") + txtFolder() +
                                      QStringLiteral("\rThe release table will hold their releases only: 25.40\rDo you want to import them?"));
    prompter_.answer(Answer::OK, QStringLiteral("1 release imported from\r") + txtFolder() + QStringLiteral("\r25.40"));
    form_->mnuImport_Click();
    prompter_.verifyAllUsed();
    EXPECT_EQ(prompter_.messages().at(0).buttons, platform::Buttons::YesNo);
    // The second of the buttons Yes and No is No, so pressing Enter by habit does not replace the
    // table.
    EXPECT_EQ(prompter_.messages().at(0).defaultButton, 2);
    EXPECT_EQ(prompter_.messages().at(1).icon, platform::Icon::Information);
    EXPECT_EQ(releases(), Texts({"", "25.40"}));
    // One call for the restore and one for the import.
    EXPECT_EQ(mainRefills_, 2);
    // The skipped name is told in the status line; the box after the import names just the
    // imported release.
    EXPECT_EQ(status_->text(), QStringLiteral("Done - 1 release imported - not a release file name, skipped: 25_40 x;y.txt"));
}

// The import replaces every release of the table: it says which before it does, and No keeps the
// table as it was.
TEST_F(CreateRlsTest, importAsksBeforeItReplacesTheTable) {
    writeTxt(QStringLiteral("25_40.txt"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("26_10.txt"), "BASIC\r\nEND\r\n");
    open();
    const QStringList before = releases();
    // Makes sure the list holds a delivered release, so that the later comparison with it means
    // something.
    ASSERT_TRUE(before.contains(QStringLiteral("19.32")));
    prompter_.answerFolder(txtFolder());
    prompter_.answer(Answer::No, QStringLiteral("Do you want to import them?"));
    form_->mnuImport_Click();
    // No box may follow the answer No. This is an ASSERT because the lines below read the first
    // message.
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_TRUE(prompter_.messages()[0].text.startsWith(QStringLiteral("Files of 2 releases were found in\r") + txtFolder()))
        << prompter_.messages()[0].text.toStdString();
    EXPECT_TRUE(prompter_.messages()[0].text.contains(QStringLiteral("25.40")));
    EXPECT_TRUE(prompter_.messages()[0].text.contains(QStringLiteral("26.10")));
    EXPECT_EQ(releases(), before);
    // The path still names the delivered database, so the question comes before the switch to the
    // per-user copy and not after it.
    EXPECT_EQ(state_.env.gsReleaseDbPath, delivered_);
    EXPECT_EQ(mainRefills_, 0);
    EXPECT_EQ(status_->text(), QStringLiteral("Done - nothing imported, the release table is unchanged"));
}

// One file has a release name with the wrong extension, the other the right extension without a
// release name; neither counts.
TEST_F(CreateRlsTest, importWithoutReleaseFilesSaysSoAndCancelChangesNothing) {
    writeTxt(QStringLiteral("25_40.doc"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("readme.txt"), "notes\r\n");
    open();
    prompter_.answerFolder(txtFolder()).answer(
        Answer::OK, QStringLiteral("No valid TXT file was found in ") + txtFolder() + QStringLiteral("\rDatabase remains unchanged"));
    form_->mnuImport_Click();
    // An empty folder name stands for a cancelled choice. No box is scripted for it, since
    // cancelling needs no message.
    prompter_.answerFolder(QString());
    form_->mnuImport_Click();
    EXPECT_EQ(status_->text(), QStringLiteral("Done - nothing imported, the release table is unchanged"));
    EXPECT_EQ(state_.env.gsReleaseDbPath, delivered_);
    EXPECT_EQ(mainRefills_, 0);
}

}  // namespace

// Release files that cannot be written (a folder in one file's place) are told with the folder and
// the cause; the export then writes them once the folder can take them.
TEST_F(CreateRlsTest, anExportThatCannotBeWrittenNamesTheFolderAndWhy) {
    open();
    // Without the release 19.32 the export would have no 19_32.txt to write, and the folder in its
    // place would not be in the way.
    ASSERT_TRUE(releases().contains(QStringLiteral("19.32")));
    QDir(txtFolder()).mkpath(QStringLiteral("19_32.txt"));
    prompter_.answerFolder(txtFolder());
    // The fault names the folder that holds the files, not the path of the single file, and EISDIR
    // as the cause.
    prompter_.answer(Answer::OK, platform::StorageFault(txtFolder(), EISDIR).text());
    form_->mnuExport_Click();
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Critical);
    QDir(txtFolder()).rmdir(QStringLiteral("19_32.txt"));
    prompter_.answerFolder(txtFolder());
    // Files the failed export wrote before the folder in the way are there to be replaced.
    if (!QDir(txtFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty())
        prompter_.answer(Answer::Yes, QStringLiteral("Do you want to replace them?"));
    prompter_.answer(Answer::OK, QStringLiteral("release files written to"));
    form_->mnuExport_Click();
    // isFile() and not just an existence check, because a folder of that name would exist too.
    EXPECT_TRUE(QFileInfo(QDir(txtFolder()).filePath(QStringLiteral("19_32.txt"))).isFile());
}

// The export names the whole folder it wrote to; a second export into the same folder asks before
// it replaces the files, and No leaves them as they are.
TEST_F(CreateRlsTest, anExportNamesItsWholeFolderAndAsksBeforeReplacing) {
    open();
    // The name is long on purpose: the box has to show the path in full, where a status line would
    // have to cut it.
    const QString folder = QDir(txtFolder()).filePath(QStringLiteral("a folder whose name is far longer than the status line"));
    ASSERT_TRUE(QDir().mkpath(folder));
    prompter_.answerFolder(folder);
    prompter_.answer(Answer::OK, QStringLiteral("release files written to\r") + folder);
    form_->mnuExport_Click();
    prompter_.verifyAllUsed();
    // The number in the message is compared with the files really found in the folder, so the
    // count is not fixed here and follows the fixture's table.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(prompter_.messages().back().text, QStringLiteral("%1 release files written to\r").arg(files.size()) + folder);
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Information);

    const QString first = QDir(folder).filePath(files.first());
    // Content the export would not write itself, so reading it back tells whether the file was
    // replaced.
    testsupport::WriteBytes(first, "kept\r\n");
    prompter_.answerFolder(folder);
    prompter_.answer(Answer::No, QStringLiteral("%1 release files are already in\r").arg(files.size()) + folder);
    form_->mnuExport_Click();
    prompter_.verifyAllUsed();
    EXPECT_EQ(prompter_.messages().back().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(testsupport::ReadBytes(first), QByteArray("kept\r\n"));

    // The same folder once more with Yes: now the marker must be gone, which shows that the check
    // after No did not pass merely because the export cannot replace a file.
    prompter_.answerFolder(folder);
    prompter_.answer(Answer::Yes, QStringLiteral("Do you want to replace them?"));
    prompter_.answer(Answer::OK, QStringLiteral("release files written to"));
    form_->mnuExport_Click();
    EXPECT_NE(testsupport::ReadBytes(first), QByteArray("kept\r\n"));
}
