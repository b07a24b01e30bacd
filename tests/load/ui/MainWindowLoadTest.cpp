// The program's own load: the main window started with "/l <file>" hands the load to the load
// road, which loads the file and opens the upgrade screen over the hidden main window; a failing
// load shows one box and leaves the window usable.
#include "load/ui/MainWindowLoadView.h"

#include "platform/SettingsKeys.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/ShellUiFixture.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

using platform::Answer;

// Runs loads through the real main window, from the command line to the screens that open and the
// state they leave behind. A test writes a LOG file to a temporary folder, queues replies in a
// scripted prompter and starts the window; it then inspects the widgets by object name. Replies
// must be queued before the action that asks for them, and the prompter is checked afterwards for
// unused ones. Modal screens block the code that opened them, so a timer started beforehand reads
// and closes them. The last test opens the manual order builder directly, without a load.
class MainWindowLoadTest : public shelltest::ShellUiTest {
protected:
    // The window started with "/l <path>" after a start-up from stored settings, its load done.
    std::unique_ptr<Order_scr> startWith(const QString &path) {
        // The stored settings must be there before Form_Load runs, because the start-up reads
        // them.
        storeSiteAndUser(QStringLiteral("France"));
        Order_scr::Commands commands;
        load::ui::AddLoadCommands(commands, state);
        auto w = std::make_unique<Order_scr>(state, std::move(commands));
        // True is expected for failing loads as well: the empty-file test comes through here too,
        // so a load error must not make the start-up itself fail.
        EXPECT_TRUE(w->Form_Load({QStringLiteral("/l"), path}));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Handles events still queued after the window becomes active, so a caller can look at the
        // widgets straight away.
        QApplication::processEvents();
        return w;
    }
    // The common end state after a failed load and after a closed screen: commands enabled, wait
    // panel gone, the load button the default again and the normal cursor back. A load path that
    // returns without undoing its busy state fails here.
    static void expectUsable(const Order_scr &w) {
        EXPECT_TRUE(w.commandsEnabled());
        EXPECT_FALSE(w.waitPanelVisible());
        EXPECT_TRUE(child<QPushButton>(&w, "cmd_loadLOG")->isDefault());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    }
    QTemporaryDir dir;
};

TEST_F(MainWindowLoadTest, commandLineFileOpensTheUpgradeScreenOverTheHiddenMainWindow) {
    for (const char *sample : {"small-system", "large-system"}) {
        SCOPED_TRACE(sample);
        // The sample is copied so that the load works on a path of the test's own, the same path
        // that the stored settings and the screen title are compared with below.
        const QString path = dir.filePath(QString::fromLatin1(sample) + QStringLiteral(".log"));
        testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/") +
                                                             QString::fromLatin1(sample) + QStringLiteral(".log")));
        testsupport::ScriptedPrompter prompter;
        // Only the small sample asks a question. The large one gets no scripted reply, so the two
        // passes cover a load with a question and one without.
        if (QByteArray(sample) == "small-system")
            prompter.answer(Answer::Yes, QStringLiteral("Upgrade this small system"));
        auto w = startWith(path);
        prompter.verifyAllUsed();
        EXPECT_EQ(state.identity.gsReleaseIssue, QStringLiteral("25.40"));
        // The command-line file is remembered as the load dialog's last file.
        using namespace settingskeys;
        EXPECT_EQ(setting(kLogFile, logfile::kLastFileName), path);
        EXPECT_EQ(setting(kLogFile, logfile::kLastFileType), QStringLiteral("3"));

        // The load does not hand back the screen it opens, so it is looked up among the top-level
        // widgets. The visibility check skips a closed screen that may still exist from the pass
        // before.
        QWidget *screen = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("frmRlsFBP") && top->isVisible())
                screen = top;
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(screen->windowTitle().endsWith(QStringLiteral(" - ") + path));
        EXPECT_FALSE(child<QTextEdit>(screen, "rchReport(1)")->toPlainText().isEmpty());

        // Closing the screen brings the main window back, usable.
        screen->close();
        // The main window is shown again in answer to the close, so pending events are handled
        // before it is checked.
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        expectUsable(*w);
    }
}

// The upgrade screen a load opens saves its reports through the real output operations.
TEST_F(MainWindowLoadTest, theLoadedScreenSavesTheDetailedReport) {
    const QString path = dir.filePath(QStringLiteral("large-system.log"));
    testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log")));
    const QString saved = dir.filePath(QStringLiteral("detailed.rtf"));
    testsupport::ScriptedPrompter prompter;
    auto w = startWith(path);
    QWidget *screen = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("frmRlsFBP") && top->isVisible())
            screen = top;
    ASSERT_NE(screen, nullptr);
    // Without the wired-for values the check stops the save first.
    prompter.answer(Answer::OK, QStringLiteral("Wired For values"));
    // The first click is meant to fail: the only reply queued is for the warning box, and no file
    // may appear.
    child<QPushButton>(screen, "cmdSave(1)")->click();
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(saved));
    // Fills only boxes the user could type in and that are still empty, so values taken from the
    // LOG file are kept. A zero is enough to satisfy the check that stopped the first save.
    for (QLineEdit *box : child<QGroupBox>(screen, "fraWiredAlloc")->findChildren<QLineEdit *>())
        if (box->isVisible() && box->isEnabled() && box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    // The replies are queued in the order the save asks for them: first the file name, then the
    // box that confirms the save.
    prompter.answerSaveFile(saved, QStringLiteral("Details Report"));
    prompter.answer(Answer::OK, QStringLiteral("detailed.rtf has been saved"));
    child<QPushButton>(screen, "cmdSave(1)")->click();
    QApplication::processEvents();
    prompter.verifyAllUsed();
    // The file must begin with the RTF header, which shows that a report was written and not just
    // an empty file created.
    EXPECT_TRUE(testsupport::ReadBytes(saved).startsWith("{\\rtf1"));

    // A report that could not be saved while the order file is still to be generated: the box
    // names the folder and why, the command stays for another folder, and the main window's save
    // information warns that no order file was saved.
    ASSERT_TRUE(child<QPushButton>(screen, "cmdGenUpLoad")->isEnabled());
    // The "missing" folder is never created, so the write has to fail after the file name has been
    // accepted.
    prompter.answerSaveFile(dir.filePath(QStringLiteral("missing/detailed.rtf")), QStringLiteral("Details Report"));
    prompter.answer(Answer::OK, QStringLiteral("The Details Report was not saved: Trelvane cannot write to the folder\r") +
                                    dir.filePath(QStringLiteral("missing")) + QStringLiteral("\r(the folder does not exist)."));
    child<QPushButton>(screen, "cmdSave(1)")->click();
    QApplication::processEvents();
    prompter.verifyAllUsed();
    EXPECT_TRUE(child<QPushButton>(screen, "cmdSave(1)")->isEnabled());
    EXPECT_EQ(w->reportSaveInfo()->toPlainText(),
              QStringLiteral("WARNING: no 'TLI' file saved\nAn error has prevented Trelvane from saving the details report"));
    screen->close();
    QApplication::processEvents();
}

TEST_F(MainWindowLoadTest, aFailingLoadShowsOneBoxAndLeavesTheWindowUsable) {
    const QString path = dir.filePath(QStringLiteral("empty.log"));
    testsupport::WriteBytes(path, {});
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Error #20 - File loaded is empty"));
    auto w = startWith(path);
    prompter.verifyAllUsed();
    // A second box for the same error, for example one from the load and another from the window,
    // would make this count 2.
    EXPECT_EQ(prompter.messages().size(), 1u);
    expectUsable(*w);
}

TEST_F(MainWindowLoadTest, anOlderReleaseOpensTheLd22ScreenAndItsCloseShowsTheDetails) {
    const QString path = dir.filePath(QStringLiteral("short-release-19.log"));
    testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/short-release-19.log")));
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::No, QStringLiteral("Save current load22 file ?"));
    // The screen is modal: it is read and closed from a timer while it is open.
    QString release;
    QString total;
    bool windowDisabled = false;
    // The timer has to run before the window is started, because the modal screen can open during
    // the start-up and hold it there until something closes the screen.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *screen = QApplication::activeModalWidget();
        // The timer may fire before the screen is open or while another modal window is active; it
        // then waits for the next tick.
        if (!screen || screen->objectName() != u"BuildLD22_scr")
            return;
        // Stopping first keeps the screen from being read twice, and the stopped timer is also the
        // sign the test waits for below.
        poll.stop();
        release = screen->findChild<QLineEdit *>(QStringLiteral("lbrelease"))->text();
        total = screen->findChild<QLabel *>(QStringLiteral("total_pkgs_panel"))->text();
        // The cast gives null if the screen's parent is not the main window; the flag then stays
        // false and the check below fails without a crash.
        const auto *main = qobject_cast<Order_scr *>(screen->parentWidget());
        windowDisabled = main && !main->commandsEnabled();
        screen->findChild<QPushButton *>(QStringLiteral("cmd_exit"))->click();
    });
    poll.start();
    auto w = startWith(path);
    // Waits up to 30 seconds for the screen to be seen, so a load that never opens it ends as a
    // failure and not as a hang.
    QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 30000);
    QApplication::processEvents();
    prompter.verifyAllUsed();
    EXPECT_EQ(release, QStringLiteral("19.32"));
    EXPECT_GT(total.toInt(), 2);
    EXPECT_TRUE(windowDisabled) << "the main window is disabled while the screen is open";
    EXPECT_TRUE(w->detailsPanel()->isVisible()) << "a LOG file: the details panel after the screen";
    EXPECT_EQ(w->detailsValue(QStringLiteral("Release"))->text(), QStringLiteral("19.32"));
    EXPECT_EQ(w->detailsValue(QStringLiteral("SiteId"))->text(), QStringLiteral("123456"));
    expectUsable(*w);

    // Clearing must empty the values as well as hide the panel, or the next load could show
    // details of the previous file.
    load::ui::ClearDetailsPanel(*w);
    EXPECT_FALSE(w->detailsPanel()->isVisible());
    EXPECT_TRUE(w->detailsValue(QStringLiteral("Release"))->text().isEmpty());
    EXPECT_FALSE(w->reportSaveInfo()->isVisible());
}

// Generic 12 leaves its model to the user: the load asks in the single-choice window, which opens
// with no line checked; OK without a choice warns and keeps it open. A checked line names the
// model; the window closed without a choice fails the load.
TEST_F(MainWindowLoadTest, theSystemTypeIsAskedInTheSingleChoiceWindow) {
    const QString path = dir.filePath(QStringLiteral("generic-12.log"));
    QByteArray bytes = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"));
    // Without this text in the sample the replacement below would change nothing, and the test
    // would load an ordinary file. The new text has the same length, so the file keeps its size
    // and layout.
    ASSERT_TRUE(bytes.contains("VERSION   1911"));
    testsupport::WriteBytes(path, bytes.replace("VERSION   1911", "VERSION   1211"));
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "the second line chosen" : "closed without a choice");
        testsupport::ScriptedPrompter prompter;
        // Both passes press OK with nothing checked first, so this warning leads the queue; the
        // replies after it depend on how the window is left.
        prompter.answer(Answer::OK, QStringLiteral("please, select an option first"));
        if (choose)  // the sample's memory lines do not fit this machine type: a warning
            prompter.answer(Answer::Yes, QStringLiteral("Memory Configuration corrupted"));
        else
            prompter.answer(Answer::OK, QStringLiteral("The current system type must be selected before the file can be saved"))
                .answer(Answer::OK, QStringLiteral("Unable to LOAD the .LOG file"));
        QString caption;
        QStringList lines;
        // Starts at -1 so that a window that was never examined cannot be mistaken for one that
        // opened with no line checked.
        int checkedAtOpening = -1;
        bool openAfterWarning = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *form = QApplication::activeModalWidget();
            if (!form || form->objectName() != u"FrmUserChoice")
                return;
            poll.stop();
            caption = form->windowTitle();
            auto *list = form->findChild<QListWidget *>(QStringLiteral("lstChoice"));
            checkedAtOpening = 0;
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
                if (list->item(i)->checkState() == Qt::Checked)
                    ++checkedAtOpening;
            }
            auto *ok = form->findChild<QPushButton *>(QStringLiteral("cmdOk"));
            // The scripted prompter answers the warning during the click, so the next line can
            // tell at once whether the window stayed open.
            ok->click();
            openAfterWarning = form->isVisible();
            if (choose) {
                // The click is sent to the viewport because the item's rectangle is given in
                // viewport coordinates. Item 1 is the second line, "ZT-4 XT".
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
                ok->click();
            } else {
                form->close();
            }
        });
        poll.start();
        auto w = startWith(path);
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 30000);
        QApplication::processEvents();
        prompter.verifyAllUsed();
        EXPECT_EQ(caption, QStringLiteral("System Type"));
        EXPECT_EQ(lines, (QStringList{QStringLiteral("VANTA 78"), QStringLiteral("ZT-4 XT")}));
        EXPECT_EQ(checkedAtOpening, 0);
        EXPECT_TRUE(openAfterWarning);
        if (choose) {
            EXPECT_EQ(state.identity.gsSysType, QStringLiteral("ZT-4 XT"));
            // The upgrade screen of the first pass is closed here so that it is not still open
            // when the second pass starts.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("frmRlsFBP") && top->isVisible())
                    top->close();
            QApplication::processEvents();
        } else {
            // Both passes share one state, and the first left "ZT-4 XT" in it. The failed load
            // must therefore not keep the earlier model.
            EXPECT_NE(state.identity.gsSysType, QStringLiteral("ZT-4 XT"));
            expectUsable(*w);
        }
    }
}

TEST_F(MainWindowLoadTest, theManualOrderBuilderOpensModallyOverTheWindow) {
    storeSiteAndUser(QStringLiteral("France"));
    Order_scr window(state, Order_scr::Commands{});
    load::ui::MainWindowLoadView view(window);
    QString shown;
    // A zero timer fires once events are processed, which happens inside the modal builder. It has
    // to be set before the call that opens the builder and blocks.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->objectName() + u' ' + modal->windowTitle();
        child<QPushButton>(modal, "cmdCancel")->click();
    });
    // True is returned although the builder is cancelled, so the result does not say that an order
    // was created.
    EXPECT_TRUE(view.showManualOrderBuilder(state));
    EXPECT_EQ(shown, QStringLiteral("frmBuildTLI Create TLI File - New"));
}

}  // namespace
