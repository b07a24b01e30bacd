// The upgrade screen's commands with output operations that end with each number: the warnings,
// the reaction boxes, the failed-output steps, the commit step of the menu commands and the
// report-area toggle; and one generation in region NA whose order file reaches the loopback order
// server.
#include "order/ui/frmRlsFBP.h"

#include "dialogs/ui/clsFeaturePick.h"
#include "order/OrderFile.h"
#include "order/OrderFileWriter.h"
#include "order/OutputOperations.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/db/DatabaseBuilder.h"
#include "platform/db/Password.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "reports/ReportFrame.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/FtpPeer.h"
#include "support/LoadStateJson.h"
#include "support/ScriptedOkBox.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using platform::Icon;

// The generation in NA shows this as a second, critical box after the row's own. The text is
// compared whole, so the closing \r is part of what must match.
const QString kNotSent = QStringLiteral("TLI file has not been sent to remote server.\r");
// The captions of the two warnings shown before a generation in NA. They carry the 6.1 that SetUp
// puts in gsVersion, while the ordinary message boxes take the title "Trelvane 6.1" from
// gsAppTitle.
const QString kVtgCaption = QStringLiteral("Trelvane v6.1 - VTG Trunk ISM");
const QString kImportantCaption = QStringLiteral("Trelvane v6.1 - IMPORTANT");

// Output operations that end with the number they are given (-1: success), recording each call.
struct FakeOperations : order::OutputOperations {
    int code = -1;
    // The rows for 2008, 2009, 2010 and 2011 expect this text after a \r in the box. The box for
    // 2007 leaves it out and sends the user to the support desk instead.
    QString description = QStringLiteral("Disk full");
    // Filled before finish() runs, so a call that ends in a thrown number is listed as well as a
    // successful one.
    QStringList calls;
    std::function<void()> before;  // runs first in each call (the generation's file, ...)

    // The hook comes before the throw so that a test can leave a half-written file behind and then
    // fail, as in "written now": "partial" is on the disk when 2007 reaches the screen. A negative
    // code returns normally; 0 and above are thrown.
    void finish() {
        if (before)
            before();
        if (code >= 0)
            throw platform::ComponentError(code, description);
    }
    // The two flags stay unnamed and untouched here, so nothing a test sees afterwards can come
    // from a change the operations made to them.
    void save_QuandelReport(bool &, bool &) override {
        calls << QStringLiteral("generate");
        finish();
    }
    void save_Report(int index, bool &, bool &) override {
        calls << QStringLiteral("save %1").arg(index);
        finish();
    }
    void print_report(int index, bool &, bool &) override {
        calls << QStringLiteral("print %1").arg(index);
        finish();
    }
};

// Opens the real screen over a loaded state, with scripted answers in place of the user and
// FakeOperations in place of the output work. The screen is given state_, host_ and the address of
// operations_, so it is declared last and released first.
class UpgradeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Settings and user folders are redirected into the temporary folder before the state is
        // loaded or a screen opened, so what a test saves stays out of the user's own folders.
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        user_.emplace(dir_.filePath(QStringLiteral("user")));
        testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/large-system.json")), state_);
        refdata::SetDatabasePaths(state_.env, QFileInfo(platform::Paths::installFile(QStringLiteral("TLFiles/") +
                                                                                     refdata::MainDbFile()))
                                                  .absolutePath());
        // Assigned after the fixture is loaded, so these values win over whatever the JSON holds.
        // The expected captions and titles depend on both.
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    }
    void TearDown() override {
        // The screen goes while the state, the script host and the prompter it works with still
        // exist; events left in the queue are then handled before the next test begins.
        screen_.reset();
        QApplication::processEvents();
    }

    // Builds the screen in the order the tests rely on: the region is written first so that
    // loading already sees it, the form is loaded and shown, and the operations are attached last.
    // The main window hooks do nothing, and a fresh Memory keeps one opening from influencing the
    // next.
    frmRlsFBP &open(const char *region, bool withOperations = true) {
        state_.region.gsRegion = QString::fromLatin1(region);
        frmRlsFBP::Hooks hooks;
        hooks.hideMainWindow = [] {};
        hooks.showMainWindow = [] {};
        hooks.memory = std::make_shared<frmRlsFBP::Memory>();
        // What the main window would show as save information is collected here, so a test can
        // compare the exact texts and their number.
        hooks.showReportSaveInfo = [this](const QString &text) { saveInfo_ << text; };
        screen_ = std::make_unique<frmRlsFBP>(state_, host_, hooks);
        screen_->Form_Load();
        screen_->showScreen();
        // The screen gets a plain pointer; the fixture keeps ownership, and a test can go on
        // changing code and before after the screen is open.
        if (withOperations)
            screen_->setOutputOperations(&operations_);
        QApplication::processEvents();
        return *screen_;
    }
    template <typename T>
    T *child(const QString &name) const {
        T *found = screen_->findChild<T *>(name);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. The printed name tells which lookup failed.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // click() on a disabled button does nothing in Qt, which is why tests enable a button before
    // pressing it where its state is in doubt.
    void press(const QString &button) { child<QPushButton>(button)->click(); }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> user_;
    testsupport::ScriptedPrompter prompter_;
    script::Host host_;
    LoadState state_;
    FakeOperations operations_;
    QStringList saveInfo_;
    std::unique_ptr<frmRlsFBP> screen_;
};

// Each number gives its row's box, by command and report, in a region without warnings.
TEST_F(UpgradeCommandsTest, reactionTable) {
    struct Case {
        int code;
        Icon icon;
        QString text;
    };
    const QString gen = QStringLiteral("cmdGenUpLoad");
    const QString save0 = QStringLiteral("cmdSave(0)"), save1 = QStringLiteral("cmdSave(1)");
    const QString print0 = QStringLiteral("cmdPrint(0)"), print1 = QStringLiteral("cmdPrint(1)");
    // The same number can give different boxes by command: 2005 speaks of the TLI file after a
    // generation and of the details report after cmdSave(1). For {save0, 2009} the fake throws
    // 2009 with "Disk full", and the box must be critical and read "An error has occured while
    // saving Summary Report\rDisk full".
    const std::vector<std::pair<QString, Case>> cases = {
        {gen, {2002, Icon::Exclamation, QStringLiteral("Trelvane did not create an TLI file")}},
        {gen, {2005, Icon::Information, QStringLiteral("Trelvane did not create an TLI file")}},
        {gen, {2006, Icon::Exclamation, QStringLiteral("Trelvane did not overwrite existing TLI file")}},
        {gen, {2013, Icon::Exclamation, QStringLiteral("Trelvane did not create an TLI file")}},
        {gen, {2011, Icon::Critical, QStringLiteral("Trelvane is unable to generate the TLI file for this System.\rDisk full")}},
        {gen, {2001, Icon::Information, QStringLiteral("Please, Enter all the required Wired For values first")}},
        {gen, {-1, Icon::Information, QStringLiteral("TLI file saved: /tmp/O.TLI")}},
        {save0, {2003, Icon::Information, QStringLiteral("Trelvane did not save the summary report")}},
        {save1, {2005, Icon::Information, QStringLiteral("Trelvane did not save the details report")}},
        {save1, {2006, Icon::Exclamation, QStringLiteral("Trelvane did not overwrite existing Details Report")}},
        {save0, {2009, Icon::Critical, QStringLiteral("An error has occured while saving Summary Report\rDisk full")}},
        {save1, {-1, Icon::Information, QStringLiteral("/tmp/D.rtf has been saved")}},
        {print0, {2004, Icon::Information, QStringLiteral("Trelvane did not print the summary report")}},
        {print1, {2012, Icon::Information, QStringLiteral("Trelvane did not print the details report")}},
        {print0, {2008, Icon::Critical, QStringLiteral("An error has occured while creating document for printer\rDisk full")}},
        {print1, {2010, Icon::Critical, QStringLiteral("An error has occured while sending document to printer\rDisk full")}},
        {print1, {-1, Icon::Information, QStringLiteral("Details Report sent to printer")}},
        {print0, {-1, Icon::Information, QStringLiteral("/tmp/S.pdf has been saved")}},
    };
    // In this region a command shows a single box and no warnings, so the loop can demand exactly
    // one new message for each press.
    open("EUROPE");
    // The fake writes no paths into the state, so the test supplies the one that the "TLI file
    // saved: " row must name.
    state_.output.gsTLIFilePath = QStringLiteral("/tmp/O.TLI");
    for (const auto &[button, c] : cases) {
        SCOPED_TRACE(testing::Message() << button.toStdString() << " " << c.code);
        operations_.code = c.code;
        // The file the operation names: the saved report, the PDF file printed to, none for a printer.
        state_.output.gsReportSavedPath = button == save1                ? QStringLiteral("/tmp/D.rtf")
                                          : c.text.endsWith(u"has been saved") ? QStringLiteral("/tmp/S.pdf")
                                                                              : QString();
        // The answer is queued without a text to match; the box is checked in full below, where a
        // mismatch is reported with its row.
        prompter_.answer(platform::Answer::OK);
        const std::size_t before = prompter_.messages().size();
        child<QPushButton>(button)->setEnabled(true);
        press(button);
        // Fatal on purpose: had no box come, back() would return the box of the previous row, and
        // the comparisons below would judge the wrong one.
        ASSERT_EQ(prompter_.messages().size(), before + 1);
        const platform::MessageRequest box = prompter_.messages().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1"));
        EXPECT_TRUE(screen_->isEnabled());
    }
    // 2014: the operation has spoken; the command shows nothing.
    operations_.code = 2014;
    // No answer is queued this time, and the message count must stay as it was.
    const std::size_t before = prompter_.messages().size();
    press(gen);
    EXPECT_EQ(prompter_.messages().size(), before);
}

// NA: both warnings before the generation, then the row's box and "not sent"; 2014 gives "not
// sent" alone. The Summary Report's save warns about VTG; the Detailed Report's does not.
TEST_F(UpgradeCommandsTest, northAmericaWarnsAndReportsTheUploadNotSent) {
    open("NA");
    child<QPushButton>(QStringLiteral("cmdGenUpLoad"))->setEnabled(true);
    // The warnings are answered by this box script and the results by prompter_, so each kind has
    // its own count and its own order.
    testsupport::ScriptedOkBox boxes;
    boxes.expect(QStringLiteral("WARNING:  For all system types, Trelvane will only provision VTG Trunk ISMs when the VTG "
                                "trunk cards are installed in the system.  The cards do not need"))
        .expect(QStringLiteral("calculated by Trelvane been reviewed and agreed to with the customer? \rAll values"));
    operations_.code = 2004;
    // The first answer checks a fragment of the row's box. The second accepts whatever text comes,
    // which is then compared whole with kNotSent.
    prompter_.answer(platform::Answer::OK, QStringLiteral("did not create")).answer(platform::Answer::OK);
    press(QStringLiteral("cmdGenUpLoad"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, kVtgCaption);
    EXPECT_EQ(boxes.shown()[1].caption, kImportantCaption);
    EXPECT_EQ(boxes.shown()[0].color, QColor(Qt::red));
    ASSERT_EQ(prompter_.messages().size(), 2u);
    EXPECT_EQ(prompter_.messages()[1].text, kNotSent);
    EXPECT_EQ(prompter_.messages()[1].icon, Icon::Critical);

    // Two more warnings, with no text to match: the count of shown warnings goes from 2 to 4. With
    // 2014 the row's box is left out, so the messages grow by one, from 2 to 3.
    boxes.expect().expect();
    operations_.code = 2014;
    prompter_.answer(platform::Answer::OK);
    press(QStringLiteral("cmdGenUpLoad"));
    ASSERT_EQ(prompter_.messages().size(), 3u);
    EXPECT_EQ(prompter_.messages()[2].text, kNotSent);

    boxes.verifyAllShown();
    operations_.code = -1;
    state_.output.gsReportSavedPath = QStringLiteral("/tmp/S.rtf");
    // A single warning for the Summary Report's save, which brings the count from 4 to 5. The next
    // command must leave it at 5.
    boxes.expect(QStringLiteral("VTG Trunk"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("/tmp/S.rtf has been saved"));
    press(QStringLiteral("cmdSave(0)"));
    EXPECT_EQ(boxes.shown().size(), 5u);
    prompter_.answer(platform::Answer::OK, QStringLiteral("/tmp/S.rtf has been saved"));
    press(QStringLiteral("cmdSave(1)"));
    EXPECT_EQ(boxes.shown().size(), 5u);  // the Detailed Report: no warning
    // Both generations are in the list although each ended with a number: the screen reached the
    // operations after the warnings were answered.
    EXPECT_EQ(operations_.calls, (QStringList{u"generate"_qs, u"generate"_qs, u"save 0"_qs, u"save 1"_qs}));
}

// 2001: after its box the focus goes to the first empty, visible and enabled wired-for box.
TEST_F(UpgradeCommandsTest, missingWiredForValueTakesTheFocus) {
    open("EUROPE");
    auto *digital = child<QLineEdit>(QStringLiteral("txtDigitalAllocated"));
    auto *analogue = child<QLineEdit>(QStringLiteral("txtAnalogueAllocated"));
    auto *acd = child<QLineEdit>(QStringLiteral("txtAcdAgentAllocated"));
    struct Case {
        const char *name;
        const char *digitalText;
        bool digitalEnabled;
        QLineEdit *focused;
    };
    operations_.code = 2001;
    // The search must pass over a box that is filled and one that is empty but disabled. In
    // "digital disabled" the digital box is empty, yet the focus belongs on the analogue one.
    for (const Case &c : {Case{"both empty", "", true, digital}, Case{"digital filled", "3", true, analogue},
                          Case{"digital disabled", "", false, analogue}}) {
        SCOPED_TRACE(c.name);
        // The agent box is left empty and given the focus first. The expected box therefore has to
        // win over another empty one, and the focus has to move for the check to pass.
        acd->clear();
        acd->setFocus();
        digital->setText(QString::fromLatin1(c.digitalText));
        digital->setEnabled(c.digitalEnabled);
        analogue->clear();
        prompter_.answer(platform::Answer::OK, QStringLiteral("Please, Enter all the required Wired For values first"));
        screen_->cmdPrint_Click(1);
        // focusWidget() tells which child holds the focus within this window, so the check does
        // not depend on the window being the active one.
        EXPECT_EQ(screen_->focusWidget(), c.focused);
    }
}

// A failed order file: the main window's save information, the file removed only when this
// generation wrote it, and the critical box. A failed report sets the save information only.
TEST_F(UpgradeCommandsTest, failedOrderFileAndReport) {
    open("EUROPE");
    child<QPushButton>(QStringLiteral("cmdGenUpLoad"))->setEnabled(true);
    state_.output.gsTLIFilePath = dir_.filePath(QStringLiteral("A1.TLI"));
    operations_.code = 2007;
    const QString critical = QStringLiteral("Trelvane is unable to generate the TLI file for this System.\r"
                                            "Please, contact your Trelvane support desk for assistance");
    struct Case {
        const char *name;
        bool olderFile;     // a file of the user's at the path before the generation
        bool writesFile;    // the generation writes the file before it fails
        bool fileAfter;
    };
    // With "older file kept" the generation fails before it writes, so the file at the path is the
    // user's and must survive. With "written now" the same path holds the remains of the failed
    // run and must be empty afterwards.
    for (const Case &c : {Case{"no file", false, false, false}, Case{"written now", false, true, false},
                          Case{"older file kept", true, false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, whatever the one before it left at the shared path.
        QFile::remove(state_.output.gsTLIFilePath);
        if (c.olderFile) {
            testsupport::WriteBytes(state_.output.gsTLIFilePath, "older order");
            QFile f(state_.output.gsTLIFilePath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // A file just created would bear the present time, like one the generation writes.
            // Dating it back a day makes the two distinguishable by their modification time.
            f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
        }
        operations_.before = [&] {
            if (c.writesFile)
                testsupport::WriteBytes(state_.output.gsTLIFilePath, "partial");
        };
        saveInfo_.clear();
        prompter_.answer(platform::Answer::OK, critical);
        press(QStringLiteral("cmdGenUpLoad"));
        EXPECT_EQ(QFile::exists(state_.output.gsTLIFilePath), c.fileAfter);
        EXPECT_EQ(saveInfo_, QStringList{QStringLiteral("An error has prevented Trelvane from saving the following TLI file: ") +
                                         state_.output.gsTLIFilePath});
        EXPECT_EQ(prompter_.messages().back().icon, Icon::Critical);
    }
    // The hook refers to the loop's case variable, which is gone by now, so it must be dropped
    // before the next command runs it.
    operations_.before = nullptr;
    saveInfo_.clear();
    // The code is still 2007. No answer is queued, because a failed report is told through the
    // save information and not through a box.
    press(QStringLiteral("cmdSave(1)"));
    EXPECT_EQ(saveInfo_, QStringList{QStringLiteral("An error has prevented Trelvane from saving the details report")});
    EXPECT_EQ(state_.output.glSavedOutputKind, 1);
}

// The menu's generate takes over an edit still in a box; the Detailed Report's print does not.
TEST_F(UpgradeCommandsTest, menuCommitStep) {
    open("EUROPE");
    auto *digital = child<QLineEdit>(QStringLiteral("txtDigitalAllocated"));
    ASSERT_FALSE(digital->isHidden());
    digital->setFocus();
    QApplication::processEvents();
    // The typed digit stays an unfinished edit: the focus has not left the box and Enter was not
    // pressed, so the line edit has not signalled the end of editing.
    QTest::keyClicks(digital, QStringLiteral("7"));
    // The bytes of the summary file show whether the edit was taken over: they must be the same
    // after the detailed print and different after the generation.
    const QByteArray before = testsupport::ReadBytes(modReport::SummaryTempFile());
    prompter_.answer(platform::Answer::OK, QStringLiteral("sent to printer"));
    // Triggering an action from code does not move the focus, so the edit is not committed by the
    // box losing it. What happens to it is up to the command.
    child<QAction>(QStringLiteral("mnuPrintDetails"))->trigger();
    EXPECT_EQ(testsupport::ReadBytes(modReport::SummaryTempFile()), before);
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
    child<QPushButton>(QStringLiteral("cmdGenUpLoad"))->setEnabled(true);
    child<QAction>(QStringLiteral("mnuGenerateUpload"))->setEnabled(true);
    child<QAction>(QStringLiteral("mnuGenerateUpload"))->trigger();
    EXPECT_NE(testsupport::ReadBytes(modReport::SummaryTempFile()), before);
    EXPECT_EQ(operations_.calls, (QStringList{u"print 1"_qs, u"generate"_qs}));
}

// The File menu in its order with its separators; Enter presses the default button "Save Summary
// report" from a box, and the command button that has the focus.
TEST_F(UpgradeCommandsTest, fileMenuAndTheEnterKey) {
    open("EUROPE");
    QStringList items;
    for (QAction *a : child<QMenu>(QStringLiteral("mnuFile"))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + u' ' + a->text());
    // The entries are compared with their & mnemonics. The generate entry's text is read from the
    // action itself, so for that one the check covers its name and place but not its wording.
    EXPECT_EQ(items, (QStringList{u"mnuSave &Save Summary Report"_qs, u"mnuPrint &Print Summary Report"_qs, u"-"_qs,
                                  u"mnuSaveDetails S&ave Detailed Reports"_qs, u"mnuPrintDetails P&rint Detailed Report"_qs,
                                  u"-"_qs, u"mnuGenerateUpload "_qs + child<QAction>(QStringLiteral("mnuGenerateUpload"))->text(),
                                  u"-"_qs, u"mnuExit &Exit"_qs}));

    auto *digital = child<QLineEdit>(QStringLiteral("txtDigitalAllocated"));
    screen_->activateWindow();
    digital->setFocus();
    QApplication::processEvents();
    prompter_.answer(platform::Answer::OK, QStringLiteral("has been saved"));
    QTest::keyClick(digital, Qt::Key_Return);
    EXPECT_EQ(operations_.calls, (QStringList{u"save 0"_qs}));

    auto *print = child<QPushButton>(QStringLiteral("cmdPrint(0)"));
    print->setFocus();
    QApplication::processEvents();
    prompter_.answer(platform::Answer::OK, QStringLiteral("sent to printer"));
    // With the focus on a command button, Enter must press that button and not the default one:
    // the list gains "print 0", not a second "save 0".
    QTest::keyClick(print, Qt::Key_Enter);
    EXPECT_EQ(operations_.calls, (QStringList{u"save 0"_qs, u"print 0"_qs}));
}

// The toggle does nothing while the screen is maximised; without operations the commands say so.
TEST_F(UpgradeCommandsTest, toggleAndMissingOperations) {
    open("EUROPE", false);
    auto *toggle = child<QPushButton>(QStringLiteral("cmdPreView"));
    // The screen is brought out of the maximised state first, since the toggle has to work once
    // before the test can show that it stops working. The button's caption serves as the sign of a
    // change.
    screen_->showNormal();
    QApplication::processEvents();
    const QString captionBefore = toggle->text();
    screen_->cmdPreView_Click();
    EXPECT_NE(toggle->text(), captionBefore);
    screen_->showMaximized();
    QApplication::processEvents();
    const QString maximisedCaption = toggle->text();
    screen_->cmdPreView_Click();
    EXPECT_EQ(toggle->text(), maximisedCaption);

    prompter_.answer(platform::Answer::OK, QStringLiteral("not available in this build"));
    screen_->cmdPrint_Click(0);
}

// End to end in NA: the screen opened from the load state, a generation that writes a finished
// order file, and the upload that delivers it to the loopback order server. While it runs, the
// transfer's frame shows the step under way; it is gone when the box of the result comes.
TEST_F(UpgradeCommandsTest, northAmericaGenerationReachesTheOrderServer) {
    testsupport::FtpPeer peer;
    // The folder is the server's root, and the subfolder matches the '/incoming/' of the row
    // below, so the upload has a place to land.
    QDir(dir_.path()).mkpath(QStringLiteral("server/incoming"));
    if (!peer.start(dir_.filePath(QStringLiteral("server"))))
        GTEST_SKIP() << "the FTP test peer (python3 with pyftpdlib) cannot be started";
    const QString rows = dir_.filePath(QStringLiteral("rows.sql"));
    testsupport::WriteBytes(rows, QStringLiteral("INSERT INTO FTP_DETAILS VALUES ('DMZ', '%1', 'tliorders', "
                                                 "'sample-upload-key', NULL, 10, '/incoming/', 4096, -1, 1);")
                                      .arg(peer.host())
                                      .toUtf8());
    // The screen is opened while the state still points to the installed reference database. The
    // small one built below takes its place later, inside the generation.
    open("NA");
    const QString ftpDb = dir_.filePath(QStringLiteral("TLMain61-ftp.mdb"));
    // The scripts run in this order because the row needs the FTP_DETAILS table that the schema
    // creates.
    platform::db::BuildDatabase(ftpDb, {QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/TLMain61/00-schema.sql"), rows},
                                platform::db::DefaultDatabasePassword());
    platform::Settings::save(settingskeys::kEnvironment, settingskeys::environment::kPassiveFTP, QStringLiteral("1"));

    // The generation: the order file written and finished by the order-file writer, then the
    // main database with the order server's row for the upload.
    const QString orderFile = dir_.filePath(QStringLiteral("orders/A1.TLI"));
    QDir(dir_.path()).mkpath(QStringLiteral("orders"));
    // Runs inside the generate command, before the fake reports success. The order file is written
    // and finished first, and its path is then given to the screen for the upload. The main
    // database is switched last, so that the order file is still written from the reference data.
    operations_.before = [&] {
        modReport::OrderContext context{state_, prompter_, *screen_, screen_->mFeaturePick->colOptionalDetected,
                                        {QStringLiteral("Ann Smith"), QString(), QStringLiteral("ann@example.com")}, host_};
        ASSERT_TRUE(modReport::createQuandelReport(orderFile, context));
        order::FinishOrderFile(orderFile, platform::Paths::workFolder());
        state_.output.gsTLIFilePath = orderFile;
        state_.env.gsMainDbPath = ftpDb;
    };
    testsupport::ScriptedOkBox boxes;
    boxes.expect(QStringLiteral("VTG")).expect(QStringLiteral("agreed"));
    auto *frame = child<QFrame>(QStringLiteral("fraFTP"));
    auto *status = child<QLabel>(QStringLiteral("usrFTP"));
    // The frame as the box of the result finds it.
    struct FrameAtTheBox : testsupport::ScriptedPrompter {
        using ScriptedPrompter::message;
        // Notes the frame's state at the moment the result is shown, then lets the scripted answer
        // proceed. Looking after the press would not tell whether the frame vanished before the
        // box or after it.
        platform::Answer message(const platform::MessageRequest &request) override {
            frameShown = frame->isVisible();
            statusText = frame->findChild<QLabel *>(QStringLiteral("usrFTP"))->text();
            return ScriptedPrompter::message(request);
        }
        QFrame *frame = nullptr;
        // Starts as true so that the check below fails if no box ever comes.
        bool frameShown = true;
        QString statusText;
    } result;
    result.frame = frame;
    result.answer(platform::Answer::OK, QStringLiteral("A1.TLI file has been sent successfully to remote server."));
    // What the frame shows at each turn of the message loop while the transfer runs.
    QStringList shown;
    QTimer sampler;
    // An interval of 0 fires whenever the event loop turns, so the samples are taken while the
    // transfer lets events through during the press.
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (frame->isVisible())
            shown << status->text();
    });
    sampler.start();
    child<QPushButton>(QStringLiteral("cmdGenUpLoad"))->setEnabled(true);
    press(QStringLiteral("cmdGenUpLoad"));
    sampler.stop();
    result.verifyAllUsed();
    EXPECT_FALSE(result.frameShown);
    EXPECT_EQ(result.statusText, QString());
    // Without a sample the loop below would pass without having checked anything. It asks that
    // each text seen be one of the three steps, not that each step be seen, because a short one
    // can fall between two samples.
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &text : shown)
        EXPECT_TRUE(text == u"Connecting..." || text == u"Sending TLI file to Server..." || text == u"Deconnection...")
            << text.toStdString();
    const QByteArray finished = testsupport::ReadBytes(orderFile);
    // Checked before the comparison, so that an empty order file and an empty upload cannot count
    // as a match.
    ASSERT_FALSE(finished.isEmpty());
    EXPECT_EQ(testsupport::ReadBytes(dir_.filePath(QStringLiteral("server/incoming/A1.TLI"))), finished);
    EXPECT_TRUE(child<QFrame>(QStringLiteral("fraFTP"))->isHidden());
    EXPECT_TRUE(screen_->isEnabled());
}

}  // namespace
