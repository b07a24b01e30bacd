// The main window on the offscreen platform: the start-up with its two loops driven through the
// real System Defaults window, the second start, a second instance, the command line's start-up
// action, the region-dependent controls, the exit question, the status line, the wait panel, the
// save information, and the commands that this build does not provide.
#include "shell/ui/Order_scr.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QDialog>

#include <functional>
#include <utility>

#include "ShellUiFixture.h"
#include "platform/Errors.h"
#include "platform/ui/ModalDriver.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Signon_scr.h"
#include "support/Fixtures.h"
#include "support/OtherUser.h"
#include "support/Peers.h"
#include "platform/db/Database.h"
#include "platform/db/Password.h"

#include <QDir>
#include <QScreen>
#include <QShortcut>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>

using platform::Answer;
using platform::Settings;
namespace defaults = shell::defaults;

namespace {

// Drives Order_scr the way its user does, from start-up to exit, partly against a second process
// of the real program. A test stores a site and user, builds the window with makeWindow or
// startedWindow, and reads the outcome from widgets, stored settings and the shared state that the
// window also works on. Form_Load decides whether the program goes on, and Form_Activate applies
// the region and pending requests. Prompter answers and WhenModalOpens handlers have to be in
// place before the call that needs them, because that call returns only after they were used.
// Callbacks in Commands take the place of loading and extraction.
class OrderScrTest : public shelltest::ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        // The pages come from the source tree, so the help tests need no installed copy.
        helpapi::SetHelpFolder(QStringLiteral(TRELVANE_SOURCE_DIR) + QStringLiteral("/help"));
    }
    void TearDown() override {
        // The help window has no parent and does not go away with a test's main window. It is
        // closed before the base fixture is taken down, so that it cannot reach into the next
        // test.
        helpapi::QuitHelp();
        ShellUiTest::TearDown();
    }

    // The window works on the fixture's state, so a test can change a field afterwards and see the
    // effect at the next activation. Without commands the window answers load, extraction and
    // print with a message that they are not available.
    std::unique_ptr<Order_scr> makeWindow(Order_scr::Commands commands = {}) {
        return std::make_unique<Order_scr>(state, std::move(commands));
    }
    // The window after a start-up from stored settings, shown and active.
    std::unique_ptr<Order_scr> startedWindow(Order_scr::Commands commands = {}, const QStringList &arguments = {}) {
        auto w = makeWindow(std::move(commands));
        // EXPECT and not ASSERT: an ASSERT macro returns without a value, which a function with a
        // result does not allow. A failed start is recorded and the helper carries on.
        EXPECT_TRUE(w->Form_Load(arguments));
        w->show();
        w->activateWindow();
        // Activation triggers the region set-up and any start-up action. Waiting for it and then
        // emptying the event queue means that work is done before the test body goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QApplication::processEvents();
        return w;
    }
    // A missing action is recorded as a failure under its name; EXPECT does not leave the
    // function, so null is still returned.
    static QAction *menuAction(const Order_scr &w, const char *name) {
        QAction *a = w.findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Whether a menu appears in the menu bar is a property of its menuAction. QMenu::isVisible
    // would tell whether the menu is popped up at the moment.
    static bool upgradeMenuShown(const Order_scr &w) { return child<QMenu>(&w, "upgrade")->menuAction()->isVisible(); }
};

// Form_Load is not called, so everything checked here has to be in place once the constructor is
// done.
TEST_F(OrderScrTest, windowCarriesItsControlsAndMenus) {
    auto w = makeWindow();
    struct ButtonCase {
        const char *name;
        const char16_t *text;
    };
    for (const ButtonCase &c : {ButtonCase{"cmd_load22extract", u"&Extract"}, ButtonCase{"cmd_loadLOG", u"&Load"},
                                ButtonCase{"cmd_print", u"&Print"}, ButtonCase{"cmd_exit", u"E&xit"}})
        EXPECT_EQ(child<QPushButton>(w.get(), c.name)->text(), QString::fromUtf16(c.text));
    EXPECT_EQ(child<QLabel>(w.get(), "Panel3D4")->text(), QStringLiteral("Site Location"));
    EXPECT_FALSE(child<QLineEdit>(w.get(), "customer_name")->isEnabled());
    // The lookup itself is the check for these names; their texts are not compared.
    for (const char *name : {"Dayte", "status_line", "lbRelease", "lbGeneric", "lbSystem", "lbSiteId", "pnlRelease",
                             "pnlGeneric", "pnlSystem", "pnlSiteId", "lbuserInfo1", "lbuserInfo3",
                             "lbuserInfoStatusLoading", "lbESC", "Comments"})
        child<QLabel>(w.get(), name);
    // isHidden and not isVisible: the window has not been shown, so isVisible would be false for
    // every child, whereas isHidden reports the widget's own setting.
    EXPECT_TRUE(child<QFrame>(w.get(), "pnlDetails")->isHidden());
    EXPECT_TRUE(child<QFrame>(w.get(), "panelWaitBack")->isHidden());
    EXPECT_TRUE(child<QTextEdit>(w.get(), "ReportSaveInfo")->isHidden());
    EXPECT_TRUE(child<QComboBox>(w.get(), "Release")->isHidden());
    EXPECT_EQ(child<QLabel>(w.get(), "lbESC")->text(), QStringLiteral("Press ESC to cancel"));
    child<QProgressBar>(w.get(), "ggLoad");
    child<QPushButton>(w.get(), "cmdESC");

    struct MenuCase {
        const char *name;
        const char16_t *text;
    };
    for (const MenuCase &c : {MenuCase{"fil_print", u"&Print..."}, MenuCase{"fil_defaults", u"&System Defaults"},
                              MenuCase{"fil_end", u"E&xit"}, MenuCase{"add_new_rel", u"&Add new Features and Releases"},
                              MenuCase{"fil_help_on_trelvane", u"Help on &Trelvane"},
                              MenuCase{"fil_about", u"&About Trelvane..."}})
        EXPECT_EQ(menuAction(*w, c.name)->text(), QString::fromUtf16(c.text));
    EXPECT_EQ(menuAction(*w, "fil_help_on_trelvane")->shortcut(), QKeySequence(Qt::Key_F1));
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        menus << a->text();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Upgrade"), QStringLiteral("&Help")}));
}

TEST_F(OrderScrTest, freshUserIsLedThroughSiteAndDetailsToTheMainWindow) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Please, select your Site Location First"));
    prompter.answer(Answer::OK, QStringLiteral("Please, click <Change...> to complete \ryour personal details first"));
    prompter.answerInput(QStringLiteral("Ann Example"), QStringLiteral("Enter your Name"))
        .answerInput(QStringLiteral("Example Ltd"), QStringLiteral("Enter your Company Name"))
        .answerInput(QStringLiteral("ann@example.org"), QStringLiteral("Enter your Email Address"));

    // System Defaults, first showing: the site; second showing: the details.
    bool siteShown = false;
    bool detailsShown = false;
    // Registered before Form_Load, because the modal window runs its own event loop inside that
    // call. Form_Load gets no further until the handler has closed the window.
    testsupport::WhenModalOpens([&](QWidget *modal) {
        siteShown = modal->objectName() == u"sys_defaults_scr";
        auto *combo = child<QComboBox>(modal, "cbCountry");
        combo->setCurrentIndex(combo->findText(QStringLiteral("France")));
        child<QPushButton>(modal, "cmd_ok")->click();
        // Registered only after OK was clicked, so this handler meets the next modal window and
        // not the one being closed.
        testsupport::WhenModalOpens([&](QWidget *second) {
            detailsShown = second->objectName() == u"sys_defaults_scr";
            // The site chosen before is selected again: the window has read the settings anew.
            EXPECT_EQ(child<QComboBox>(second, "cbCountry")->currentText(), QStringLiteral("France"));
            // This button runs the three prompts, which use up the name, company and e-mail
            // answers queued at the top. OK then closes the window with the details complete.
            child<QPushButton>(second, "cmdUserModif")->click();
            child<QPushButton>(second, "cmd_ok")->click();
        });
    });

    auto w = makeWindow();
    EXPECT_TRUE(w->Form_Load({}));
    // A null override cursor means that each hourglass set during the start-up was taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(siteShown);
    EXPECT_TRUE(detailsShown);
    // The recorder of program ends stayed empty: the start-up led to the main window without
    // asking the program to end.
    EXPECT_TRUE(ends.empty());

    EXPECT_EQ(state.env.gsAppTitle, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(state.region.gsDfltSiteLocation, QStringLiteral("France"));
    // The region follows from the chosen site: only France was selected, and EUROPE results from
    // it.
    EXPECT_EQ(state.region.gsDfltRegion, QStringLiteral("EUROPE"));
    EXPECT_EQ(state.env.goUser->sEmailAddress, QStringLiteral("ann@example.org"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "customer_name")->text(), QStringLiteral("France"));
    // The address has to reach the stored settings as well as the user object, or the next start
    // would ask for it again.
    EXPECT_EQ(setting(defaults::kEnvironment, defaults::kUserEmailAddress), QStringLiteral("ann@example.org"));
    EXPECT_EQ(child<QLabel>(w.get(), "Dayte")->text(), shell::DateBoxText(QDate::currentDate()));
    // The release list: an empty item first, then the releases, sorted.
    auto *releases = child<QComboBox>(w.get(), "Release");
    ASSERT_GT(releases->count(), 1);
    EXPECT_EQ(releases->itemText(0), QString());
    // Starts at 2 because item 0 is the empty one: the first pair compared is items 1 and 2. Equal
    // neighbours would pass.
    for (int i = 2; i < releases->count(); ++i)
        EXPECT_LE(releases->itemText(i - 1), releases->itemText(i));
    EXPECT_FALSE(state.features.gaVersionTable.isEmpty());
    // The splash has gone.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->objectName() == u"Signon_scr" && top->isVisible());
}

TEST_F(OrderScrTest, secondStartComesStraightUp) {
    storeSiteAndUser(QStringLiteral("U.K. - BT"));
    testsupport::ScriptedPrompter prompter;   // asks nothing
    auto w = makeWindow();
    EXPECT_TRUE(w->Form_Load({}));
    // For this site the region bears the site's own name, unlike France, which belongs to EUROPE.
    // It also sets gbSiteUkBt.
    EXPECT_EQ(state.region.gsDfltRegion, QStringLiteral("U.K. - BT"));
    EXPECT_TRUE(state.region.gbSiteUkBt);
    EXPECT_TRUE(upgradeMenuShown(*w));
    // Without arguments no start-up action is left waiting for an activation.
    EXPECT_EQ(state.control.gStartupAction, 0);
}

TEST_F(OrderScrTest, secondInstanceEndsSilently) {
    storeSiteAndUser(QStringLiteral("France"));
    // The test itself holds the lock, in the same process. Form_Load finds it taken just as it
    // would with another program running.
    shell::InstanceLock running;
    ASSERT_EQ(running.acquire(), shell::InstanceLock::Result::Acquired);
    testsupport::ScriptedPrompter prompter;   // no message at all
    auto w = makeWindow();
    EXPECT_FALSE(w->Form_Load({}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // the hourglass is gone on the early way out too
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
    EXPECT_TRUE(state.region.gsDfltSiteLocation.isEmpty());   // nothing was read
}

// A second start given /l FILE that cannot hand the file over does not end in silence: when no
// door answers, and when the door's place (here the temporary folder's, for a data folder whose
// path is too long to hold the socket) was taken first by another user, it says that the file was
// not loaded, and the other user's socket never learns the file's path.
TEST_F(OrderScrTest, secondStartThatCannotHandItsFileOverSaysSo) {
    storeSiteAndUser(QStringLiteral("France"));
    // TMPDIR is pointed into the test's folder before a socket name is asked for, so the fallback
    // place of the door lies inside that folder.
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    testsupport::ScopedEnv tmpdir("TMPDIR", &tmp);
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    // A Unix socket path has room for roughly a hundred bytes. Ninety letters, with the test
    // folder before them and the socket's name behind, exceed that, which forces the door into the
    // temporary folder.
    platform::ScopedUserFolders longFolders(dir.filePath(QString(90, u'u')));
    const QString log = dir.filePath(QStringLiteral("site one.log"));
    testsupport::WriteBytes(log, "x");
    // The lock, the listener and the prompter are made anew in each pass. In the first pass the
    // lock is held but nobody listens; in the second somebody listens who is not the same user.
    // Both have to end in the same message.
    for (const bool squatted : {false, true}) {
        SCOPED_TRACE(squatted ? "the door's place taken by another user" : "no door");
        shell::InstanceLock running;
        ASSERT_EQ(running.acquire(), shell::InstanceLock::Result::Acquired);
        testsupport::SocketListener squatter;
        if (squatted) {
            QString socket = shell::InstanceDoor::SocketName(shell::InstanceLock::DefaultPath());
            // A name without a folder is resolved against the temporary folder, as Qt does for
            // local sockets on Unix. The listener needs the full path to sit in the same place.
            if (QFileInfo(socket).isRelative())
                socket = QDir::tempPath() + u'/' + socket;
            const QString folder = QFileInfo(socket).path();
            if (!QFileInfo::exists(folder)) {
                // The folder is opened to everyone before it changes hands: an ordinary user can
                // change the mode only while owning it, and this user still has to create the
                // socket inside afterwards.
                ASSERT_TRUE(QDir().mkpath(folder));
                ::chmod(QFile::encodeName(folder).constData(), 0777);
                if (!testsupport::GiveToOtherUser(folder))
                    GTEST_SKIP() << "this user cannot hand a folder to another user";
            }
            // The socket is created first and given away second. Where ownership cannot be changed
            // the test is skipped, after the pass without a door has already run.
            ASSERT_TRUE(squatter.listen(socket));
            if (!testsupport::GiveToOtherUser(socket))
                GTEST_SKIP() << "this user cannot hand a socket to another user";
        }
        testsupport::ScriptedPrompter prompter;
        prompter.answer(Answer::OK, QStringLiteral("The file ") + log +
                                        QStringLiteral(" was not loaded: the running Trelvane could not be reached.\r"
                                                       "Load it with the Load button of the running Trelvane."));
        auto w = makeWindow();
        // The start still ends with false: the message replaces the silence, not the refusal to
        // run a second time.
        EXPECT_FALSE(w->Form_Load({QStringLiteral("/l"), log}));
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(prompter.messages().size(), 1u);
        if (!prompter.messages().empty()) {
            EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
            EXPECT_EQ(prompter.messages()[0].title, state.env.gsAppTitle);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The listener runs only in the second pass, so that is where this check counts.
        const std::optional<QByteArray> left = squatter.visitor(300);
        // The text behind the macro is evaluated only when the expectation fails, that is, when
        // left holds a value to print.
        EXPECT_FALSE(left.has_value()) << "the other user's socket read: " << left->toStdString();
    }
}

TEST_F(OrderScrTest, closingSystemDefaultsWithoutASiteOffersTheWayOut) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Please, select your Site Location First"));
    prompter.answer(Answer::Yes, QStringLiteral("Do you want to exit Trelvane?"));
    // Cancel leaves the site unset. The start-up then asks whether to leave instead of going on,
    // and Yes makes Form_Load return false.
    testsupport::WhenModalOpens([&](QWidget *modal) { child<QPushButton>(modal, "cmd_cancel")->click(); });
    auto w = makeWindow();
    EXPECT_FALSE(w->Form_Load({}));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(OrderScrTest, emptySiteListLetsTheUserOut) {
    // An install folder whose main database offers no site: a copy of the delivered one with
    // PKG_OPTION_EXCEPTION emptied.
    const QString install = dir.filePath(QStringLiteral("install"));
    QDir().mkpath(install + QStringLiteral("/TLFiles"));
    // The databases are copied file by file, so the deletion below touches the copy and not the
    // delivered file.
    for (const char16_t *name : {u"TLMain61.mdb", u"TlRelease.mdb", u"TLKXEngCode.mdb", u"TLScripts61.mdb"}) {
        const QString file = QStringLiteral("/TLFiles/") + QString::fromUtf16(name);
        ASSERT_TRUE(QFile::copy(platform::Paths::installFolder() + file, install + file));
    }
    {
        // The inner braces close the database before Form_Load opens the same file.
        platform::db::Database db(install + QStringLiteral("/TLFiles/TLMain61.mdb"), platform::db::Access::ReadWrite,
                                  platform::db::DatabasePassword());
        db.executeScript(u"DELETE FROM PKG_OPTION_EXCEPTION");
    }
    const QByteArray previous = qgetenv("TRELVANE_HOME");
    // Set only now, because the copies above were taken from the folder that installFolder() named
    // before the change.
    qputenv("TRELVANE_HOME", install.toUtf8());

    testsupport::ScriptedPrompter prompter;
    // No handler for a modal window is registered: these two messages are all the user has to
    // answer when there is no site to choose.
    prompter.answer(Answer::OK, QStringLiteral("Please, select your Site Location First"));
    prompter.answer(Answer::OK, QStringLiteral("Trelvane will now exit"));
    auto w = makeWindow();
    const bool goesOn = w->Form_Load({});
    qputenv("TRELVANE_HOME", previous);
    EXPECT_FALSE(goesOn);
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Critical);
}

// The printout flag covers three things that change together: the print button, the print menu
// item and the Upgrade menu. The caption is independent of it: CALA and ASIA-PAC. both lack the
// printout, yet one shows Serial No. and the other Site ID.
struct RegionCase {
    const char16_t *region;
    bool printout;
    const char16_t *siteIdCaption;
};

TEST_F(OrderScrTest, activationAppliesTheRegionToPrintUpgradeAndTheSiteIdCaption) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    const std::vector<RegionCase> cases{
        {u"EUROPE", true, u"Site ID."},   {u"U.K. - BT", true, u"Site ID."}, {u"CALA", false, u"Serial No."},
        {u"NA", false, u"Serial No."},    {u"ASIA-PAC.", false, u"Site ID."}, {u"JAPAN", false, u"Site ID."},
    };
    for (const RegionCase &c : cases) {
        // Only gsRegion is changed while the stored site stays France, so what the window shows
        // can come only from this field, read anew at each activation. The order of the cases also
        // switches the controls off after they were on.
        state.region.gsRegion = QString::fromUtf16(c.region);
        w->Form_Activate();
        EXPECT_EQ(child<QPushButton>(w.get(), "cmd_print")->isEnabled(), c.printout) << state.region.gsRegion.toStdString();
        EXPECT_EQ(menuAction(*w, "fil_print")->isEnabled(), c.printout);
        EXPECT_EQ(upgradeMenuShown(*w), c.printout);
        EXPECT_EQ(child<QLabel>(w.get(), "lbSiteId")->text(), QString::fromUtf16(c.siteIdCaption));
    }
}

TEST_F(OrderScrTest, changingTheSiteInSystemDefaultsChangesTheWindowAtItsNextActivation) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    int refreshes = 0;
    Order_scr::Commands commands;
    // Counts the refreshes and checks that the panel is asked to be hidden, not shown. The count
    // covers the start-up as well.
    commands.showDetailsPanel = [&](Order_scr &, bool visible) {
        EXPECT_FALSE(visible);
        ++refreshes;
    };
    auto w = startedWindow(commands);
    EXPECT_TRUE(child<QPushButton>(w.get(), "cmd_print")->isEnabled());
    // Set up before the menu action is triggered: trigger() does not return while the modal window
    // is open, and only this handler closes it.
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *combo = child<QComboBox>(modal, "cbCountry");
        combo->setCurrentIndex(combo->findText(QStringLiteral("US")));
        child<QPushButton>(modal, "cmd_ok")->click();
    });
    menuAction(*w, "fil_defaults")->trigger();
    QApplication::processEvents();
    // Called directly, so the check does not depend on the platform activating the window again
    // after the modal one has closed.
    w->Form_Activate();
    EXPECT_EQ(child<QLineEdit>(w.get(), "customer_name")->text(), QStringLiteral("US"));
    // The new site US leads to the region NA, which has no printout and uses the other caption, as
    // the table of regions above has it.
    EXPECT_EQ(state.region.gsRegion, QStringLiteral("NA"));
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmd_print")->isEnabled());
    EXPECT_FALSE(upgradeMenuShown(*w));
    EXPECT_EQ(child<QLabel>(w.get(), "lbSiteId")->text(), QStringLiteral("Serial No."));
    // The window may be activated both by the event loop and by the direct call, yet one change of
    // site refreshes the panel only once.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(OrderScrTest, commandLineFileLoadsOnceAtTheFirstActivation) {
    storeSiteAndUser(QStringLiteral("France"));
    const QString log = dir.filePath(QStringLiteral("site one.log"));
    testsupport::WriteBytes(log, "LOG");
    testsupport::ScriptedPrompter prompter;
    std::vector<QString> loads;
    Order_scr::Commands commands;
    commands.loadRequest = [&](Order_scr &window) {
        loads.push_back(window.state().control.gCmdLineFile);
        // A dialog of the load closing activates the window again while the load runs.
        window.Form_Activate();
        // Runs whatever the nested activation may have queued while the load is still on the
        // stack. A second load request would show up as a second entry in loads.
        QApplication::processEvents();
    };
    // The file name holds a blank and arrives as two arguments, as an unquoted command line
    // delivers it. The parts are joined with a blank again: .../site and one.log give .../site
    // one.log.
    auto w = startedWindow(commands, {QStringLiteral("/l"), dir.filePath(QStringLiteral("site")), QStringLiteral("one.log")});
    QApplication::processEvents();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], log);
    // The action is used up, so the activation below finds nothing left to start.
    EXPECT_EQ(state.control.gStartupAction, 0);
    w->Form_Activate();
    QApplication::processEvents();
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(OrderScrTest, extractionActionOpensTheConnectionWindowOnce) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    int opened = 0;
    int cleared = 0;
    Order_scr::Commands commands;
    // The callback takes the place of the connection window. It returns at once, and the start-up
    // action must not call it a second time.
    commands.openConnection = [&](Order_scr &window) {
        ++opened;
        EXPECT_FALSE(window.isVisible());   // hidden while the terminal is in front
    };
    commands.clearDetailsPanel = [&](Order_scr &) { ++cleared; };
    auto w = startedWindow(commands, {QStringLiteral("/x"), QStringLiteral("3"), QStringLiteral("9600")});
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cleared, 1);
    // The values after /x are stored as settings: 3 as the port and 9600 as the rate.
    EXPECT_EQ(setting(QStringLiteral("Properties"), QStringLiteral("CommPort")), QStringLiteral("3"));
    EXPECT_EQ(setting(QStringLiteral("Properties"), QStringLiteral("Bauds")), QStringLiteral("9600"));
}

TEST_F(OrderScrTest, reloadRequestOfTheLd22ScreenPressesLoadOnce) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    int loads = 0;
    Order_scr::Commands commands;
    commands.loadRequest = [&](Order_scr &) { ++loads; };
    // The window gets a copy of commands, but the callback inside refers to the local counter, so
    // its calls are seen here.
    auto w = startedWindow(commands);
    EXPECT_EQ(loads, 0);
    state.control.gbReloadLog = true;
    // Two activations in a row: the request is taken by the first, and the second must not press
    // Load again. The event queue is run before counting, so a press that was only queued is
    // counted too.
    w->Form_Activate();
    w->Form_Activate();
    QApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(state.control.gbReloadLog);
}

TEST_F(OrderScrTest, commandsThisBuildLacksSaySoPlainly) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    // Buttons and menu items are pressed through one function type, so a single loop checks them.
    // The print command appears twice because the button and the menu item have to give the same
    // text.
    struct Case {
        std::function<void()> press;
        const char16_t *text;
    };
    const std::vector<Case> cases{
        {[&] { child<QPushButton>(w.get(), "cmd_loadLOG")->click(); }, u"Loading a LOG file is not available in this build of Trelvane."},
        {[&] { child<QPushButton>(w.get(), "cmd_load22extract")->click(); },
         u"Extracting a LOG file from a PBX is not available in this build of Trelvane."},
        {[&] { child<QPushButton>(w.get(), "cmd_print")->click(); },
         u"The LD 22 listing printout is not available in this build of Trelvane."},
        {[&] { menuAction(*w, "fil_print")->trigger(); }, u"The LD 22 listing printout is not available in this build of Trelvane."},
        {[&] { menuAction(*w, "add_new_rel")->trigger(); }, u"The release table editor is not available in this build of Trelvane."},
    };
    for (const Case &c : cases) {
        // One answer is queued for each press, just before it, because the message box waits for
        // its answer inside press().
        prompter.answer(Answer::OK);
        c.press();
        const auto box = prompter.messages().back();
        EXPECT_EQ(box.text, QString::fromUtf16(c.text));
        EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1"));
        EXPECT_EQ(box.icon, platform::Icon::Information);
        EXPECT_TRUE(w->isVisible());   // nothing pretends to have started
    }
    EXPECT_EQ(child<QLabel>(w.get(), "Comments")->text(), QStringLiteral("PRINTING FILE: PLEASE WAIT"));
    // None of the refused commands may leave the hourglass behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OrderScrTest, failureOfTheConnectionWindowIsShownWithItsText) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    Order_scr::Commands commands;
    commands.openConnection = [](Order_scr &) {
        // The error leaves the callback as an exception. The window has to catch it, show its
        // text, keep that text in gsMsgText and become visible again, since it hides itself before
        // it opens the connection.
        throw platform::VbError(platform::vberr::kDeviceUnavailable, QStringLiteral("Device unavailable: COM3"));
    };
    auto w = startedWindow(commands);
    // Queued after the start, which asks nothing; the next message is the one about the failure.
    prompter.answer(Answer::OK, QStringLiteral("Device unavailable: COM3"));
    child<QPushButton>(w.get(), "cmd_load22extract")->click();
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter.messages().back().title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(state.errors.gsMsgText, QStringLiteral("Device unavailable: COM3"));
    EXPECT_TRUE(w->isVisible());   // not left hidden with nothing else on the screen
}

// The ways out differ in one point. After Yes, the exit button and closing the window take the
// help window away, while the menu item leaves it open. After No it stays open for all three.
struct ExitCase {
    const char *how;
    Answer answer;
    bool ends;
    bool helpStaysOpen;
};

TEST_F(OrderScrTest, exitAsksAndEndsOnlyOnYes) {
    storeSiteAndUser(QStringLiteral("France"));
    const std::vector<ExitCase> cases{
        {"button", Answer::No, false, true},  {"button", Answer::Yes, true, false}, {"menu", Answer::No, false, true},
        {"menu", Answer::Yes, true, true},    {"close", Answer::No, false, true},  {"close", Answer::Yes, true, false},
    };
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.answer == Answer::Yes ? " Yes" : " No"));
        // A new state for each case, so nothing that one exit left behind can influence the next.
        // The record of ends is cleared for the same reason.
        LoadState fresh;
        ends.clear();
        // Ending the program calls this handler with the exit code instead of leaving the process,
        // so the test can go on and look at the window afterwards.
        shell::ScopedProgramEndHandler caseEnds([this](int code) { ends.push_back(code); });
        testsupport::ScriptedPrompter prompter;
        Order_scr window(fresh);
        // Also shows that the pass before let go of the instance lock; with the lock still held
        // Form_Load would return false.
        ASSERT_TRUE(window.Form_Load({}));
        window.show();
        // Help is opened before the exit is tried, since the case has to tell whether it survives.
        helpapi::ShowContents();
        prompter.answer(c.answer, QStringLiteral("Are you sure you want to exit?"));
        if (std::string(c.how) == "button")
            child<QPushButton>(&window, "cmd_exit")->click();
        else if (std::string(c.how) == "menu")
            menuAction(window, "fil_end")->trigger();
        else
            window.close();
        const auto box = prompter.messages().back();
        EXPECT_EQ(box.title, QStringLiteral("Exit?"));
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(box.icon, platform::Icon::None);
        // Yes gives exactly one end with code 0. A way out that asked for the end twice would fail
        // here.
        EXPECT_EQ(ends, c.ends ? std::vector<int>{0} : std::vector<int>{});
        // A help window that is gone and one that is merely hidden both count as closed.
        EXPECT_EQ(helpapi::OpenHelpWindow() != nullptr && helpapi::OpenHelpWindow()->isVisible(), c.helpStaysOpen);
        // Only closing the window bears on its visibility: after No the close is refused and the
        // window stays.
        if (std::string(c.how) == "close") {
            EXPECT_EQ(window.isVisible(), !c.ends);
        }
        // The cases that leave help open would hand it to the next one. Running the events lets a
        // deferred deletion take place.
        helpapi::QuitHelp();
        QApplication::processEvents();
    }
}

TEST_F(OrderScrTest, statusLineExplainsTheCommandUnderThePointerOrInFocus) {
    // The window is neither loaded nor shown: the help texts depend only on the pointer and focus
    // events sent below.
    auto w = makeWindow();
    struct Case {
        const char *name;
        const char16_t *help;
    };
    const std::vector<Case> cases{
        {"cmd_exit", u"Exit from Application"},
        {"cmd_load22extract", u"Click to electronically extract a LOG file from a Quorvel 1"},
        {"cmd_loadLOG", u"Click to load any LOG file"},
        {"cmd_print", u"Click to Print LD22 file"},
    };
    QWidget *body = w->findChild<QWidget *>(QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    for (const Case &c : cases) {
        // The event is sent straight to the button, because no real pointer enters a window that
        // is not on the screen.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(child<QPushButton>(w.get(), c.name), &enter);
        EXPECT_EQ(w->statusText(), QString::fromUtf16(c.help));
        QTest::mouseMove(body, QPoint(2, 2));
        // A move over the background clears the line. Without this step the focus check below
        // would pass on the text left by the pointer.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(body, &move);
        EXPECT_EQ(w->statusText(), QString());
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(child<QPushButton>(w.get(), c.name), &focus);
        EXPECT_EQ(w->statusText(), QString::fromUtf16(c.help));
    }
}

TEST_F(OrderScrTest, escapeCancelsTheLoadWhileTheWaitPanelIsUp) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    // Without the panel ESC does nothing.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(state.control.gbCancelLoad);

    w->showWaitPanel(true);
    // Switches the commands off as during a load, so the checks below can tell whether cancelling
    // gives them back.
    w->setCommandsEnabled(false);
    w->setLoadStatus(QStringLiteral("Cleaning LOG file"));
    // A QProgressBar counts in int, up to 2,147,483,647, so byte counts like these have to be
    // scaled down.
    w->setLoadProgress(6'000'000'000LL, 12'000'000'001LL);   // a file larger than the bar's int range
    w->setUserInfo(2, QStringLiteral("Loading site1.log"));
    auto *bar = child<QProgressBar>(w.get(), "ggLoad");
    // Compares the ratio and not the value, whatever scale the bar uses: 6,000,000,000 of
    // 12,000,000,001 is just under 0.5.
    EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 0.01);
    EXPECT_EQ(child<QLabel>(w.get(), "lbuserInfoStatusLoading")->text(), QStringLiteral("Cleaning LOG file"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "lbuserInfo2")->text(), QStringLiteral("Loading site1.log"));
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmd_loadLOG")->isEnabled());
    // The cancel button is exempt from setCommandsEnabled(false); otherwise a running load could
    // not be stopped with the mouse.
    EXPECT_TRUE(child<QPushButton>(w.get(), "cmdESC")->isEnabled());

    QTest::keyClick(w.get(), Qt::Key_Escape);
    // Cancelling only sets this flag and gives the commands back. The flag is the sign for the
    // code that loads.
    EXPECT_TRUE(state.control.gbCancelLoad);
    EXPECT_TRUE(w->commandsEnabled());
    EXPECT_TRUE(child<QPushButton>(w.get(), "cmd_loadLOG")->isEnabled());

    // The key has set the flag and enabled the commands. Both are put back, so the button has to
    // do the same work by itself.
    state.control.gbCancelLoad = false;
    w->setCommandsEnabled(false);
    child<QPushButton>(w.get(), "cmdESC")->click();
    EXPECT_TRUE(state.control.gbCancelLoad);
    EXPECT_TRUE(w->commandsEnabled());
}

// The warning needs both conditions: a saved kind of 1 or 2 and an enabled order file command.
// Kind 2 with the command disabled stays silent, and so do kinds 0 and 4 with it enabled.
struct SaveInfoCase {
    int32_t savedKind;
    bool orderCommandEnabled;
    bool warns;
};

TEST_F(OrderScrTest, saveInformationWarnsOnceWhenNoOrderFileWasSaved) {
    const std::vector<SaveInfoCase> cases{
        {1, true, true}, {2, true, true}, {2, false, false}, {4, true, false}, {0, true, false},
    };
    bool orderCommandEnabled = false;
    Order_scr::Commands commands;
    // The window asks through this callback and keeps no value of its own, so changing the local
    // variable between two calls is enough to change the case.
    commands.orderFileCommandEnabled = [&] { return orderCommandEnabled; };
    auto w = makeWindow(commands);
    auto *box = child<QTextEdit>(w.get(), "ReportSaveInfo");
    for (const SaveInfoCase &c : cases) {
        SCOPED_TRACE(c.savedKind);
        state.output.glSavedOutputKind = c.savedKind;
        orderCommandEnabled = c.orderCommandEnabled;
        w->setReportSaveInfo(QStringLiteral("Summary report saved: /reports/site1.rtf"));
        // The same box serves all rows. The count is 0 in a row that follows a warning, which
        // shows that each call replaces the text and does not append to it.
        const QStringList lines = box->toPlainText().split(u'\n');
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(lines.count(QStringLiteral("WARNING: no 'TLI' file saved")), c.warns ? 1 : 0);
        EXPECT_EQ(lines.last(), QStringLiteral("Summary report saved: /reports/site1.rtf"));
        // Centred and red.
        QTextCursor cursor(box->document());
        // The end of the text lies in the last line, so the format checked is that of the
        // information and not of the warning above it.
        cursor.movePosition(QTextCursor::End);
        EXPECT_EQ(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    }
}

TEST_F(OrderScrTest, aboutBoxShowsTheVersionAndClosesWithOk) {
    storeSiteAndUser(QStringLiteral("France"));
    // The stored patch text has to be in place before the box is opened, since its second label
    // shows it.
    Settings::save(QStringLiteral("Install"), QStringLiteral("Patch614"), QStringLiteral("Patch 2"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    // The About box is not modal: trigger() returns at once, and the box is then looked for among
    // the top-level windows.
    menuAction(*w, "fil_about")->trigger();
    Signon_scr *about = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The splash window of the start-up bears the same object name, so visibility is what
        // picks out the About box.
        if (top->objectName() == u"Signon_scr" && top->isVisible())
            about = qobject_cast<Signon_scr *>(top);
    }
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(child<QLabel>(about, "Label1")->text(), QStringLiteral("Trelvane Ver.6.1.4"));
    EXPECT_EQ(child<QLabel>(about, "Label2")->text(), QStringLiteral("Patch 2"));
    auto *ok = child<QPushButton>(about, "cmd_OK");
    EXPECT_TRUE(ok->isVisible());
    ok->click();
    EXPECT_FALSE(about->isVisible());
}

TEST_F(OrderScrTest, helpOpensOnTheContentsAndOnEachContextsTopic) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    menuAction(*w, "fil_help_on_trelvane")->trigger();
    ASSERT_NE(helpapi::OpenHelpWindow(), nullptr);
    EXPECT_TRUE(helpapi::OpenHelpWindow()->isVisible());
    EXPECT_EQ(helpapi::OpenHelpWindow()->currentTopic(), QStringLiteral("index.html"));

    struct ContextCase {
        int context;
        const char16_t *topic;
    };
    // The last two rows have no topic of their own: context 0 and an unknown number such as 12345
    // both lead to the contents page.
    for (const ContextCase &c : {ContextCase{36, u"set_list.html"}, ContextCase{47, u"cancel_send.html"},
                                 ContextCase{100, u"errors_summary.html"}, ContextCase{504, u"data_extraction.html"},
                                 ContextCase{0, u"index.html"}, ContextCase{12345, u"index.html"}}) {
        helpapi::ShowHelpContext(c.context);
        EXPECT_EQ(helpapi::OpenHelpWindow()->currentTopic(), QString::fromUtf16(c.topic)) << c.context;
    }
    helpapi::QuitHelp();
    // QuitHelp may leave the deletion to the event loop, so the events are run before the pointer
    // is expected to be null.
    QApplication::processEvents();
    EXPECT_EQ(helpapi::OpenHelpWindow(), nullptr);
}

TEST_F(OrderScrTest, helpFromAModalWindowComesInFrontAndCanBeUsedThere) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    QString topic;
    bool inFrontOfTheModal = false;
    bool closedThere = false;
    bool modalStillOpen = false;
    // Everything inside runs while System Defaults is open, and the results are kept in the
    // variables above. They are compared after the menu action has returned.
    testsupport::WhenModalOpens([&](QWidget *modal) {
        QShortcut *f1 = nullptr;
        // The shortcut is found by its key and its signal is raised directly, so the test does not
        // depend on which widget has the keyboard focus.
        for (QShortcut *s : modal->findChildren<QShortcut *>())
            if (s->key() == QKeySequence(Qt::Key_F1))
                f1 = s;
        ASSERT_NE(f1, nullptr);
        emit f1->activated();
        // A QPointer, because Close may delete the window; it then turns null and does not dangle.
        QPointer<HelpWindow> help = helpapi::OpenHelpWindow();
        // If the help does not come up, the modal window still has to be closed, or trigger()
        // below would not return.
        if (!help || !QTest::qWaitForWindowExposed(help)) {
            child<QPushButton>(modal, "cmd_cancel")->click();
            return;
        }
        topic = help->currentTopic();
        inFrontOfTheModal = help->isVisible() && help->isActiveWindow();
        // A click that goes through the window system, as the user's does, reaches Close: the
        // modal window does not block the help.
        auto *close = child<QPushButton>(help, "cmdClose");
        // The centre of the button is translated into the coordinates of the help window, because
        // the click is sent to the window as a whole and not to the button.
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, close->mapTo(help, close->rect().center()));
        QApplication::processEvents();
        closedThere = !help || !help->isVisible();
        modalStillOpen = modal->isVisible();
        // Help asked for again stays open when the modal window closes.
        emit f1->activated();
        child<QPushButton>(modal, "cmd_cancel")->click();
    });
    menuAction(*w, "fil_defaults")->trigger();
    EXPECT_EQ(topic, QStringLiteral("system_defaults.html"));
    EXPECT_TRUE(inFrontOfTheModal);
    EXPECT_TRUE(closedThere);
    EXPECT_TRUE(modalStillOpen);
    // This is the help that was asked for the second time. Having no parent, it is not closed or
    // destroyed together with the modal window.
    HelpWindow *help = helpapi::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), nullptr);
}

TEST_F(OrderScrTest, secondStartBringsTheRunningWindowToTheFrontRestored) {
    storeSiteAndUser(QStringLiteral("France"));
    // The second program finds its data folder under XDG_DATA_HOME; this one uses the same.
    const QString xdgData = dir.filePath(QStringLiteral("xdg"));
    // The second process derives its data folder from XDG_DATA_HOME plus organisation and
    // application name, hence Trelvane twice. Both programs need the same folder to meet at the
    // same lock and socket.
    platform::ScopedUserFolders sameFolders(xdgData + QStringLiteral("/Trelvane/Trelvane"));
    testsupport::ScriptedPrompter prompter;
    auto w = startedWindow();
    // Minimized first, so that coming to the front includes being restored.
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w->isMinimized());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdgData);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));   // the toolkit's own, at exit
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trelvane"), {});
    ASSERT_TRUE(second.waitForStarted(60000));
    QElapsedTimer clock;
    clock.start();
    // Waits in slices of 10 ms and not in one long call. The second program wants an answer from
    // this process, which can only give it while its events are processed. After 60 seconds the
    // loop gives up and the assertion below fails.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        second.waitForFinished(10);
        QApplication::processEvents();   // the running instance answers the knock
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());   // without a word
    // The second program may be gone before the window system has restored the window, so the
    // state is awaited and not read once.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !w->isMinimized(); }));
    EXPECT_TRUE(w->isVisible());
}

// A second start given /l FILE hands the file through the door socket: the running window loads
// it when it is free, and otherwise says that it was not loaded and why (after the load in
// progress, when one runs).
TEST_F(OrderScrTest, secondStartHandsItsFileToTheRunningWindow) {
    storeSiteAndUser(QStringLiteral("France"));
    const QString xdgData = dir.filePath(QStringLiteral("xdg"));
    platform::ScopedUserFolders sameFolders(xdgData + QStringLiteral("/Trelvane/Trelvane"));
    testsupport::ScriptedPrompter prompter;
    QStringList loaded;   // the command-line file each load request found
    // A hook that a later step fills with work to be done in the middle of a load.
    std::function<void()> duringLoad;
    Order_scr::Commands commands;
    commands.loadRequest = [&](Order_scr &window) {
        loaded << window.state().control.gCmdLineFile;
        // The name is taken out once it is noted, so a later load by the button finds an empty one
        // and can be told apart.
        window.state().control.gCmdLineFile.clear();
        // The hook is emptied before it runs, so it runs once even if a load request were made
        // from within it.
        if (duringLoad)
            std::exchange(duringLoad, {})();
    };
    auto w = startedWindow(commands);

    const QString log = dir.filePath(QStringLiteral("site one.log"));
    testsupport::WriteBytes(log, "x");
    auto secondStart = [&](const QStringList &arguments) {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), xdgData);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        second.setProcessEnvironment(env);
        // The second program starts in the test's folder while this process has its own. A
        // relative name is therefore found only if the second start makes it absolute before
        // handing it over.
        second.setWorkingDirectory(dir.path());
        second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trelvane"), arguments);
        ASSERT_TRUE(second.waitForStarted(60000));
        QElapsedTimer clock;
        clock.start();
        while (second.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            second.waitForFinished(10);
            // The running window takes the file over in here, so the loop has to serve events
            // while it waits.
            QApplication::processEvents();
        }
        ASSERT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    };
    const QString later = QStringLiteral(".\rLoad it with the Load button once the main window is free.");

    // Free: the file, named from the second start's own folder, is loaded.
    secondStart({QStringLiteral("/l"), QStringLiteral("site one.log")});
    // The second program may end before the load request is made, so the request is awaited.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !loaded.isEmpty(); }));
    EXPECT_EQ(loaded, QStringList{log});
    EXPECT_TRUE(prompter.messages().empty());

    // A file that is not there.
    const QString missing = dir.filePath(QStringLiteral("gone.log"));
    prompter.answer(Answer::OK, QStringLiteral("The file ") + missing + QStringLiteral(" was not loaded: it does not exist") + later);
    secondStart({QStringLiteral("/l"), missing});
    // The prompter lives through the whole test, so the number of messages grows by one with each
    // refusal: 1 here, then 2, 3 and 4.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return prompter.messages().size() == 1; }));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter.messages()[0].title, state.env.gsAppTitle);

    // A dialog open over the window.
    {
        // Shown with show() and not exec(), so control comes back while the dialog blocks the main
        // window. The end of the block removes it, leaving the window free for the next step.
        QDialog dialog(w.get());
        dialog.setWindowTitle(QStringLiteral("Load File"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QApplication::processEvents();
        prompter.answer(Answer::OK, QStringLiteral("The file ") + log +
                                        QStringLiteral(" was not loaded: the window \"Load File\" is open") + later);
        secondStart({QStringLiteral("/l"), log});
        EXPECT_TRUE(testsupport::WaitUntil([&] { return prompter.messages().size() == 2; }));
        // Still the one load from the first step: a refused file is not kept for later.
        EXPECT_EQ(loaded.size(), 1);
    }

    // While a load works: nothing holds it; the user is told when it has ended.
    duringLoad = [&] {
        // The visible wait panel marks the load as being at work.
        w->showWaitPanel(true);
        secondStart({QStringLiteral("/l"), log});
        // The second program has already ended with code 0. One more second with events running
        // shows that the message is held back: the count is still 2.
        QTest::qWait(1000);
        EXPECT_EQ(prompter.messages().size(), 2u);
        w->showWaitPanel(false);
    };
    prompter.answer(Answer::OK, QStringLiteral("The file ") + log +
                                    QStringLiteral(" was not loaded: another load was in progress") + later);
    // The whole sequence runs inside this click: the load starts, the hook starts the second
    // program, the load ends and the message follows. That is why its answer is queued beforehand
    // and nothing is awaited afterwards.
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_loadLOG"), Qt::LeftButton);
    EXPECT_EQ(prompter.messages().size(), 3u);
    // The second entry is the load by the button, with an empty name. The file handed over
    // meanwhile did not become a load of its own.
    EXPECT_EQ(loaded, (QStringList{log, QString()}));

    // A named pipe (reading it would wait for a writer) is told as what it is, and not opened.
    const QString pipe = dir.filePath(QStringLiteral("pipe.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    prompter.answer(Answer::OK, QStringLiteral("The file ") + pipe +
                                    QStringLiteral(" was not loaded: it is a named pipe (FIFO), not a LOG file") + later);
    secondStart({QStringLiteral("/l"), pipe});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return prompter.messages().size() == 4; }));
    // The pipe has added no entry, so no load request was made for it.
    EXPECT_EQ(loaded, (QStringList{log, QString()}));
}

TEST(ProgramCommandLine, helpPrintsTheUsageOnStandardOutput) {
    for (const char16_t *ask : {u"--help", u"-h"}) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trelvane"), {QString::fromUtf16(ask)});
        // A plain wait is enough: the usage is printed without any dealings with a running window,
        // so no events have to be served here.
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()),
                  QStringLiteral("Usage:\ntrelvane [/l Filename]\ntrelvane [/x COMPORT] [RATE] [DATABIT PARITY STOPBIT]\n"));
    }
}

TEST_F(OrderScrTest, mainWindowOpensCentredWithoutAnEmptyBandAndGrowsForTheSaveInformation) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = makeWindow();
    ASSERT_TRUE(w->Form_Load({}));
    // Called after Form_Load, as in a real start, so the position is worked out for a window that
    // already has its contents.
    w->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QRect screen = w->screen()->availableGeometry();
    const QPoint offCentre = w->geometry().center() - screen.center();
    EXPECT_LE(std::abs(offCentre.x()), 2);
    EXPECT_LE(std::abs(offCentre.y()), 110);   // the offscreen platform puts a window's frame 100 pixels down
    // The status line follows the commands directly.
    auto *exitButton = child<QPushButton>(w.get(), "cmd_exit");
    auto *status = child<QLabel>(w.get(), "status_line");
    // The button and the status line may have different parents, so both positions are mapped to
    // the window before the gap between them is taken.
    const int below = exitButton->mapTo(w.get(), QPoint(0, exitButton->height())).y();
    const int gap = status->mapTo(w.get(), QPoint(0, 0)).y() - below;
    EXPECT_LE(gap, 12);

    // The height without the save information; the window has to grow beyond it and later return
    // to exactly this value.
    const int height = w->height();
    w->setReportSaveInfo(QStringLiteral("Detailed report saved"));
    QApplication::processEvents();
    EXPECT_TRUE(child<QTextEdit>(w.get(), "ReportSaveInfo")->isVisible());
    EXPECT_GT(w->height(), height);
    // Hiding the box directly, without a further call to the window, has to be enough to make it
    // shrink again.
    w->reportSaveInfo()->hide();
    QApplication::processEvents();
    EXPECT_EQ(w->height(), height);
    // "About" has its access key.
    EXPECT_EQ(menuAction(*w, "fil_about")->text(), QStringLiteral("&About Trelvane..."));
}

TEST(HelpTopics, everyTopicAndEveryLinkOfTheHelpFolderExists) {
    const QString folder = QStringLiteral(TRELVANE_SOURCE_DIR) + QStringLiteral("/help");
    QStringList topics{helpapi::ContentsTopic()};
    // Some of these contexts are tried in no other test here, so this is where their pages are
    // shown to exist. The two pages added by name below are checked in the same loop.
    for (int context : {36, 47, 100, 504, 541, 542, 543})
        topics << helpapi::TopicOfContext(context);
    topics << QStringLiteral("system_defaults.html") << QStringLiteral("upgrade_screen.html");
    for (const QString &topic : topics)
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + topic)) << topic.toStdString();

    // Captures the target up to the closing quote or a #, so page.html#part is checked as
    // page.html, and a link within the same page, which begins with #, does not match at all.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.html")})) {
        const QString html = QString::fromUtf8(testsupport::ReadBytes(file.filePath()));
        EXPECT_TRUE(html.contains(u"<title>")) << file.fileName().toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Each target is looked up as a file in the help folder, so the pages may link only to
            // files there; a web address would fail.
            EXPECT_TRUE(QFileInfo::exists(folder + u'/' + target))
                << file.fileName().toStdString() << " links to " << target.toStdString();
        }
    }
}

}  // namespace
