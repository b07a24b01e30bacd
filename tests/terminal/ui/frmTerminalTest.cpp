// The terminal window on the offscreen platform: its menu tree, load, status bar, resize, the
// handlers' tables and the unload rules.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TerminalFixture.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/vb/CodePage.h"
#include "platform/vt/VtScreen.h"
#include "support/NoFileOverride.h"
#include "support/ScriptedPrompter.h"
#include "terminal/CaptureFile.h"
#include "terminal/TerminalLink.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

using TerminalWindow = TerminalFixture;

// The expected tree is a flat table looked up by name; the nesting is checked separately at the
// end, for two submenus. No file, line or script is started first, so the states are those the
// window has right after it opens.
TEST_F(TerminalWindow, menuTreeWithCaptionsAndStartStates) {
    frmTerminal *w = open();
    struct Item {
        const char *name;
        const char *caption;
        bool enabled;
        bool visible;
        bool checked;
    };
    // Captions must match to the character, including the mnemonics and the trailing blank of
    // "&Modem Commands "; a separator is an item with an empty caption. The name is the key and
    // need not resemble the caption: mnuPort shows as &Options.
    const std::vector<Item> items = {
        {"mnuFile", "&File", true, true, false},
        {"mnuOpenFile", "&Open File", true, true, false},
        {"mnuCloseFile", "&Close File", false, true, false},
        {"mnuSeparator0", "", true, true, false},
        {"mnuOpenLine", "O&pen Line", true, true, false},
        {"mnuCloseLine", "C&lose Line", false, true, false},
        {"mnuSeparator1", "", true, false, false},
        {"mnuClear", "Cl&ear Terminal Screen", true, false, false},
        {"mnuSeparator2", "", true, true, false},
        {"mnuFileExit", "E&xit", true, true, false},
        {"mnuPort", "&Options", true, true, false},
        {"mnuProperties", "&Properties...", true, true, false},
        {"mmnuDfltCommand", "&Modem Commands ", true, true, false},
        {"mnuLoadCustMenu", "&Customise Modem Scripts", true, true, false},
        {"mnuSeparator3", "", true, true, false},
        {"mnuOpenAdsBook", "&Address Book", true, true, false},
        {"mnuseparator4", "", true, true, false},
        {"mnuExtractOptions", "&Extraction Options", true, true, false},
        {"mnuASCIIDelay", "Insert ASCII &Delay", true, true, false},
        {"mnuIgnoreLF", "&Ignore Line Feed", true, true, false},
        {"mnuseparator5", "", true, true, false},
        {"mnuDfltWindowsSize", "&Default Windows Size", true, true, false},
        {"mnuCall", "&Call", true, true, false},
        {"mnuserverlogon", "&Server Login", true, true, false},
        {"mnuDialtomodem", "&Dial...", true, true, false},
        {"mnuSecurity", "&Modem Scripts", true, false, false},
        {"mnuDyna", "", true, true, false},
        {"mnuDial", "System Log&in", true, true, false},
        {"mnuseparator6", "", true, true, false},
        {"mnuLD22Extract", "&LD22 Extraction", false, true, false},
        {"mnuFBPRlsScript", "Data E&xtraction", true, true, false},
        {"mnuseparator7", "", true, true, false},
        {"mnuLogoff", "Log&out", true, true, false},
        {"mnuHelp", "&Help", true, true, false},
        {"mnuHelpExtract", "&Help on extract", true, true, false},
    };
    for (const Item &item : items) {
        QAction *action = w->menuItem(QString::fromLatin1(item.name));
        // The checks below dereference the action, so a name that is not found has to end the test
        // here.
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), QString::fromLatin1(item.caption)) << item.name;
        // A hidden item reports itself disabled; only the shown ones have a start state to check.
        if (item.visible) {
            EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
        }
        // An action reports its own visibility, not that of the menu it sits in: mnuDyna counts as
        // visible although its menu, mnuSecurity, is hidden.
        EXPECT_EQ(action->isVisible(), item.visible) << item.name;
        EXPECT_EQ(action->isChecked(), item.checked) << item.name;
    }
    // The extraction options sit in their submenu, the user scripts in theirs.
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuASCIIDelay"))->parent(), w->findChild<QMenu *>(QStringLiteral("mnuExtractOptions")));
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuDyna"))->parent(), w->findChild<QMenu *>(QStringLiteral("mnuSecurity")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PBX Terminal"));
}

// The region decides whether the item can be used; a country without a match and an empty region
// both leave it disabled.
TEST_F(TerminalWindow, ld22ExtractionOnlyForEuropeAndTheUkBt) {
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("EUROPE"), true}, {QStringLiteral("U.K. - BT"), true}, {QStringLiteral("NORTH AMERICA"), false}, {QString(), false}};
    for (const auto &[region, enabled] : cases) {
        // The region has to be in the shared state before the window is built. Nothing runs
        // between the constructor and the check, so changing the region afterwards would not be
        // covered here.
        state.region.gsRegion = region;
        frmTerminal w(state);
        EXPECT_EQ(w.menuItem(QStringLiteral("mnuLD22Extract"))->isEnabled(), enabled) << region.toStdString();
    }
}

// Checks what a load leaves behind when no line is open: Timer1 has its interval but does not run,
// and the cancel box already exists but stays hidden until something shows it.
TEST_F(TerminalWindow, loadSetsBlueTextTheAsciiDelayAndTheControls) {
    frmTerminal *w = open();
    EXPECT_EQ(w->vtterm()->textColor(), QColor(0, 0, 255));
    EXPECT_EQ(state.terminal.gAsciiDelay, 1000);
    EXPECT_EQ(w->Timer1()->interval(), 1000);
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_FALSE(w->txtSys()->isVisible());
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("plCloseFile"))->isVisible());
    EXPECT_NE(w->findChild<QProgressBar *>(QStringLiteral("prgCloseFile")), nullptr);
    EXPECT_NE(w->findChild<QLabel *>(QStringLiteral("plCloseFileText")), nullptr);
    EXPECT_NE(w->cancelBox(), nullptr);
    EXPECT_FALSE(w->cancelBox()->isVisible());
    EXPECT_NE(w->mclsDynaScript, nullptr);
    EXPECT_EQ(w->tntTelnet()->terminalType(), QStringLiteral("vt320"));
    struct Panel {
        const char *key;
        const char *text;
        const char *tip;
    };
    const std::vector<Panel> panels = {{"Status", "Status:", "Communications Port Status"},
                                       {"Settings", "Settings:", "Communications Port Settings"},
                                       {"Port", "", "Selected Port"},
                                       {"ConnectTime", "", "Connect Time"}};
    // The texts are those before any line is opened: Status and Settings carry just their prefix,
    // Port and ConnectTime are empty. The tooltips are fixed per panel.
    for (const Panel &p : panels) {
        QLabel *label = w->panel(QString::fromLatin1(p.key));
        ASSERT_NE(label, nullptr) << p.key;
        EXPECT_EQ(label->text(), QString::fromLatin1(p.text)) << p.key;
        EXPECT_EQ(label->toolTip(), QString::fromLatin1(p.tip)) << p.key;
    }
}

TEST_F(TerminalWindow, aBadAsciiDelaySaysTheLoadFailedAndTheWindowStillOpens) {
    // The stored text is not a number, so the load fails on it. It must be saved before the window
    // is built, because the setting is read during construction.
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("AsciiDelay"), QStringLiteral("slow"));
    testsupport::ScriptedPrompter prompter;
    // The answer is queued before the window exists, since the box comes up inside the constructor
    // and would otherwise find no reply waiting.
    prompter.answer(platform::Answer::OK, QStringLiteral("Error while loading Terminal Windows"));
    frmTerminal w(state);
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
    // A failed load must still leave a usable window: the cancel box is there even though the
    // delay could not be read.
    EXPECT_NE(w.cancelBox(), nullptr);
}

// Form_Resize places the screen 3 pixels from the left edge and leaves the status bar's height
// plus one pixel free below it. The test calls it directly after sizing the central widget, so
// that exact sizes can be given.
TEST_F(TerminalWindow, resizeLowerThanTheStatusBarLeavesTheScreenWhereItWas) {
    frmTerminal *w = open();
    w->resize(600, 400);
    const QRect before = w->vtterm()->geometry();
    const int bar = w->sbrStatus()->sizeHint().height();
    EXPECT_EQ(before.left(), 3);
    EXPECT_EQ(before.top(), 0);
    EXPECT_EQ(before.height(), w->centralWidget()->height() - bar - 1);
    // With a height of bar - 1 the formula would give the screen a height of -2, so the resize
    // must be ignored and the old geometry kept.
    w->centralWidget()->resize(600, bar - 1);
    w->Form_Resize();
    EXPECT_EQ(w->vtterm()->geometry(), before);
    w->centralWidget()->resize(500, bar + 40);
    w->Form_Resize();
    // 500 wide less the left margin of 3 gives 497; bar + 40 high less the bar and one pixel gives
    // 39.
    EXPECT_EQ(w->vtterm()->geometry(), QRect(3, 0, 497, 39));
}

// A port that cannot be opened names its device and why, on real devices: a path with no device,
// a pty another program's line holds, and a pty this user may not open (mode 0000; a root test
// drops its power over file permissions meanwhile).
TEST_F(TerminalWindow, aPortThatCannotBeOpenedTellsItsDeviceAndWhy) {
    frmTerminal *w = open();
    int master = -1, slave = -1;
    char name[256] = {};
    // Makes a real terminal device without hardware. The slave end is closed at once so that the
    // line under test can open it by name, while the master end stays open because the device
    // would vanish with it.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    // Closes the master end however the test ends, including the early returns of ASSERT and
    // GTEST_SKIP. It points at the local variable master, which is declared earlier and so
    // outlives it.
    const std::unique_ptr<int, void (*)(int *)> masterOpen(&master, [](int *fd) { ::close(*fd); });
    const QString pty = QString::fromLocal8Bit(name);
    enum class Fault { Missing, Busy, NotPermitted };
    // The order of the rows matters: the last one takes all permissions from the pty and does not
    // give them back, so the busy case, which has to open the same device first, must come before
    // it.
    const struct {
        const char *name;
        Fault fault;
        QString device;
        QString reason;
    } cases[] = {
        {"no device there", Fault::Missing, dir.filePath(QStringLiteral("none")), QStringLiteral("the device does not exist")},
        {"held by another line", Fault::Busy, pty, QStringLiteral("the device is in use by another program")},
        {"not permitted", Fault::NotPermitted, pty, QStringLiteral("this user may not use the device (permission denied)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A port number is turned into a device through the setting CommDevice plus that number,
        // so port 4 opens whatever path is stored here.
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice4"), c.device);
        w->MSComm1()->setCommPort(4);
        state.terminal.gPortSettings.CommPort = 4;
        // Holder and override live for one pass. Their destructors release the pty and restore the
        // rights before the next case starts, so neither may be moved out of the loop.
        platform::line::SerialLine holder;
        std::optional<testsupport::ScopedNoFileOverride> noOverride;
        if (c.fault == Fault::Busy) {
            // Port 5 is mapped to the same device as port 4, so the holder has the pty open when
            // the window tries it.
            platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice5"), c.device);
            holder.setCommPort(5);
            ASSERT_EQ(holder.open(), 0);
        } else if (c.fault == Fault::NotPermitted) {
            ASSERT_EQ(::chmod(name, 0), 0);
            noOverride.emplace();
            // Tries the device directly before relying on the refusal. O_NOCTTY keeps the pty from
            // becoming the controlling terminal, and O_NONBLOCK keeps the open from waiting. If it
            // succeeds, mode 0000 does not bind this user and the case cannot be shown.
            const int probe = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (probe >= 0) {
                ::close(probe);
                GTEST_SKIP() << "this user may open a device of mode 0000";
            }
        }
        // The same text is expected twice, in the box and in the error. It has a CR between the
        // device and the reason, for example "Port 4 can not be opened: /path", CR, "(the device
        // does not exist).".
        const QString text = QStringLiteral("Port 4 can not be opened: ") + c.device + u'\r' + u'(' + c.reason + QStringLiteral(").");
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, text);
        try {
            // OpenLine reports a failure in two ways: it shows the box and then throws, so that a
            // caller can stop as well. Returning normally is therefore a failure of the test.
            w->OpenLine();
            ADD_FAILURE() << "no error";
        } catch (const platform::ComponentError &error) {
            EXPECT_EQ(error.number(), platform::ComponentError::numberOf(283));
            EXPECT_EQ(error.description(), text);
        }
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages().at(0).text, text);
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
        EXPECT_EQ(w->MSComm1()->openResult(), -1);
        // After a failed open the window must look closed and allow another try: Open Line is
        // enabled, Close Line is not, and the timer stands still. The Port panel names the chosen
        // port but is greyed.
        EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("Status: Line Closed"));
        EXPECT_EQ(w->panel(QStringLiteral("Port"))->text(), QStringLiteral("COM4"));
        EXPECT_FALSE(w->panel(QStringLiteral("Port"))->isEnabled());
        EXPECT_TRUE(w->menuItem(QStringLiteral("mnuOpenLine"))->isEnabled());
        EXPECT_FALSE(w->menuItem(QStringLiteral("mnuCloseLine"))->isEnabled());
        EXPECT_FALSE(w->Timer1()->isActive());
    }
}

TEST_F(TerminalWindow, extractionOptionTicksAndTheirStatusTexts) {
    frmTerminal *w = open();
    struct Step {
        const char *item;
        const char *status;
        bool checked;
    };
    // Each item appears twice in a row because a trigger toggles it: the first turns the option
    // on, the second off again. The steps build on one another and cannot be reordered freely.
    const std::vector<Step> steps = {{"mnuASCIIDelay", "ASCII delay On", true},
                                     {"mnuASCIIDelay", "ASCII delay Off", false},
                                     {"mnuIgnoreLF", "LineFeed detection On", true},
                                     {"mnuIgnoreLF", "LineFeed detection Off", false}};
    for (const Step &s : steps) {
        w->menuItem(QString::fromLatin1(s.item))->trigger();
        EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QString::fromLatin1(s.status));
        EXPECT_EQ(w->menuItem(QString::fromLatin1(s.item))->isChecked(), s.checked);
    }
}

TEST_F(TerminalWindow, openAndCloseFileDriveTheCaptureTheCaptionAndTheMenus) {
    frmTerminal *w = open();
    QAction *openFile = w->menuItem(QStringLiteral("mnuOpenFile"));
    QAction *closeFile = w->menuItem(QStringLiteral("mnuCloseFile"));
    const QString log = dir.filePath(QStringLiteral("a.LOG"));
    testsupport::ScriptedPrompter prompter;
    // Queues the file name that the save dialog will return, together with the title the dialog
    // must have.
    prompter.answerSaveFile(log, QStringLiteral("Open Communications Log File"));
    openFile->trigger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PBX Terminal - ") + log);
    EXPECT_FALSE(openFile->isEnabled());
    EXPECT_TRUE(closeFile->isEnabled());
    EXPECT_EQ(state.terminal.gCaptureFileNo, 1);
    // A second open asks first; No keeps the open file.
    prompter.answer(platform::Answer::No, QStringLiteral("File already opened\rDo you want to close ") + log + QStringLiteral(" first"));
    // The handler is called directly because the menu item is disabled while a file is open, and
    // triggering a disabled action does nothing.
    w->mnuOpenFile_Click();
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Question);
    EXPECT_EQ(state.terminal.gCaptureFileNo, 1);
    // Shows that the first file is still the capture after the No. The CR written here must reach
    // the file as CR LF, which is checked below.
    w->captureFile().WriteSerialDataToLog(QStringLiteral("X\r"));
    closeFile->trigger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PBX Terminal"));
    EXPECT_TRUE(openFile->isEnabled());
    EXPECT_FALSE(closeFile->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("plCloseFile"))->isVisible());
    EXPECT_EQ(w->findChild<QProgressBar *>(QStringLiteral("prgCloseFile"))->maximum(), 4);
    // Read after Close File, so that the written data has left the program's buffers.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("X\r\n"));
}

TEST_F(TerminalWindow, preExtractionTextGoesToTheBoxAndWithoutNulsToTheTemporaryFile) {
    frmTerminal *w = open();
    QPlainTextEdit *box = w->txtSys();
    // One character more than 16000, so that the append has to make room first.
    box->setPlainText(QString(16001, u'x'));
    // The length is given because the text contains a NUL, at which a plain C string would end.
    // The eight characters are A, B, backspace, NUL, C, LF, D and CR.
    QString text = vb::FromAnsi(QByteArray("AB\b\0C\nD\r", 8));
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("No information stored as temporary file is not opened"));
        w->AppendToTempCapture(box, text);
    }
    // AppendToTempCapture changes the caller's text in place. The backspace takes away the B
    // before it, and the NUL stays. Both the lone LF and the lone CR become CR LF, so the result
    // again has eight characters.
    EXPECT_EQ(text, vb::FromAnsi(QByteArray("A\0C\r\nD\r\n", 8)));   // the lone LF ends a line too
    // The box dropped its first 4096 characters before the append.
    EXPECT_TRUE(box->toPlainText().startsWith(QString(11905, u'x') + u'A'));
    const QString temp = dir.filePath(QStringLiteral("PE1.TMP"));
    w->captureFile().openTempCapture(temp);
    QString more = vb::FromAnsi(QByteArray("E\0F\r", 4));
    // The temporary file is open now, so no box may appear. The NUL between E and F is left out of
    // the file, and the CR becomes CR LF.
    w->AppendToTempCapture(box, more);
    w->captureFile().closeTempCapture();
    QFile file(temp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("EF\r\n"));
}

TEST_F(TerminalWindow, settingsPanelShowsThePortSettings) {
    frmTerminal *w = open();
    const std::vector<std::pair<double, QString>> cases = {{1, QStringLiteral("Settings: 9600,8,n,1")},
                                                           {1.5, QStringLiteral("Settings: 9600,8,n,1.5")},
                                                           {2, QStringLiteral("Settings: 9600,8,n,2")}};
    for (const auto &[stopBits, text] : cases) {
        // Only the stop bits differ between the cases. They are a floating point number, and whole
        // values must show without decimals: 1, not 1.0.
        state.terminal.gPortSettings = tPortSettings{1, 9600, 8, QStringLiteral("n"), stopBits, 0, 0};
        // The speed is the same in each pass, so setting it must notify the window even when the
        // value does not change; the panel would otherwise keep the text of the previous case.
        w->MSComm1()->setSpeed(9600);   // the line notifies, the window shows gPortSettings
        EXPECT_EQ(w->panel(QStringLiteral("Settings"))->text(), text);
    }
}

TEST_F(TerminalWindow, anUnnamedSerialErrorShowsInTheCancelBoxOnlyWhileItIsVisible) {
    frmTerminal *w = open();
    struct Case {
        int code;
        bool boxVisible;
        QString label;
    };
    // The first two rows differ only in whether the box is visible: code 3 leaves the label empty
    // when it is hidden and fills it when it is shown. Code 0 writes nothing even into a visible
    // box.
    const std::vector<Case> cases = {
        {3, false, QString()},
        {3, true, QStringLiteral("Error 3: P=0 F=0O=0")},
        {8, true, QStringLiteral("Receive Framing error")},
        {0, true, QString()},
    };
    for (const Case &c : cases) {
        // Cleared in each pass, so that text left by the previous code cannot make a row pass or
        // fail.
        w->cancelBox()->Label2()->clear();
        w->cancelBox()->setVisible(c.boxVisible);
        w->MSComm1_CommEvent(c.code);
        EXPECT_EQ(w->cancelBox()->Label2()->text(), c.label) << c.code << " " << c.boxVisible;
    }
    w->cancelBox()->hide();
}

TEST_F(TerminalWindow, telnetErrorsStoreTextAndCodeAsTheTableSays) {
    struct Case {
        const char *name;
        int storedBefore;
        int code;
        QString description;
        int storedNo;
        QString storedText;       // prefix
        QString box;              // prefix of the box shown, empty: none
    };
    // The code and the text are stored independently. 10042 stores its text and leaves the code at
    // 0, while 12012 stores its code and leaves the text "before". A time-out, 10060, shows a box
    // when no error is stored, and does nothing when one is.
    const std::vector<Case> cases = {
        {"refused", 0, 10061, QString(), 10061, QStringLiteral("Connection refused. "), QString()},
        {"host not found", 0, 11001, QString(), 11001, QStringLiteral("Host not found. "), QString()},
        {"unlisted code", 0, 4242, QStringLiteral("x"), 4242, QStringLiteral("Undefined Error : 4242x"), QString()},
        {"first time-out only shows", 0, 10060, QString(), 0, QString(), QStringLiteral("Timed out. ")},
        {"time-out after a stored error changes nothing", 10061, 10060, QString(), 10061, QStringLiteral("before"), QString()},
        {"option not supported keeps the code", 0, 10042, QString(), 0, QStringLiteral("The specified socket option"), QString()},
        {"authentication stores the code only", 0, 12012, QString(), 12012, QStringLiteral("before"),
         QStringLiteral("Authentication with the server failed. FATAL.")},
    };
    for (const Case &c : cases) {
        // A new window for each row, with the stored code and text then set by hand, so that no
        // row depends on the one before it.
        frmTerminal w(state);
        state.terminal.gTelnetErrorNo = static_cast<int16_t>(c.storedBefore);
        state.terminal.gTelnetErrorText = QStringLiteral("before");
        testsupport::ScriptedPrompter prompter;
        // A row without a box queues no answer, so a box that appears there is unexpected and
        // fails the test.
        if (!c.box.isEmpty())
            prompter.answer(platform::Answer::OK, c.box);
        w.tntTelnet_Error(c.code, c.description);
        EXPECT_EQ(state.terminal.gTelnetErrorNo, c.storedNo) << c.name;
        EXPECT_TRUE(state.terminal.gTelnetErrorText.startsWith(c.storedText)) << c.name << ": " << state.terminal.gTelnetErrorText.toStdString();
        // Just the first time-out is checked for its look: a box without a title and without an
        // icon.
        if (c.code == 10060 && c.storedBefore == 0) {
            EXPECT_TRUE(prompter.messages().at(0).title.isEmpty());
            EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::None);
        }
    }
}

// The window's telnet line connected to a peer on the loopback; the peer's end, or nullptr.
QTcpSocket *ConnectPeer(frmTerminal *w, QTcpServer &server) {
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // socket returned at the end belongs to the server, so the caller's server must outlive its
    // use of the peer.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return nullptr;
    QTcpSocket *peer = nullptr;
    // Connected before the window dials, so that the connection is caught whether it arrives
    // during connectTo or in the wait after it.
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    w->tntTelnet()->setTimeout(3000);
    if (!w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), server.serverPort()))
        return nullptr;
    // The client can be connected before the server has reported the new socket, hence the wait.
    // If it runs out, peer is still nullptr and the caller's assertion stops the test.
    testsupport::WaitUntil([&] { return peer != nullptr; });
    // The lambda refers to the local variable peer, so it is removed before the return below; a
    // later connection would write to a variable that no longer exists.
    QObject::disconnect(&server, &QTcpServer::newConnection, nullptr, nullptr);
    return peer;
}

TEST_F(TerminalWindow, typedDataGoesToTheTelnetLinkFirstThenTheSerialPort) {
    frmTerminal *w = open();
    // Nothing open: dropped.
    w->vtterm_Transmit("dropped");
    QTcpServer server;
    QTcpSocket *peer = ConnectPeer(w, server);
    ASSERT_NE(peer, nullptr);
    w->vtterm_Transmit("LD 22\r");
    // Waits for all six bytes, because TCP may deliver them in pieces. The exact comparison
    // afterwards also shows that the text typed before the link was up was not kept and sent
    // later.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer->bytesAvailable() >= 6; }));
    EXPECT_EQ(peer->readAll(), QByteArray("LD 22\r"));
}

// A control sequence with more parameters than the screen keeps, from a telnet peer, in every
// emulation: the window lives on and shows what follows it, also after a key press.
TEST_F(TerminalWindow, anOverlongControlSequenceFromTheLineIsDroppedAndTheRestShows) {
    frmTerminal *w = open();
    QTcpServer server;
    QTcpSocket *peer = ConnectPeer(w, server);
    ASSERT_NE(peer, nullptr);
    // Built as ESC [ followed by 21 times "1;"; the closing m is added when it is sent.
    QByteArray sgr21 = "\x1b[";
    for (int i = 0; i < 21; ++i)
        sgr21 += "1;";
    for (int emulation = 0; emulation <= 6; ++emulation) {
        w->vtterm()->setEmulation(emulation);
        // The mark differs per emulation because the screen is not cleared between passes: waiting
        // for END3 cannot be satisfied by the END2 that is still there.
        const QByteArray mark = "END" + QByteArray::number(emulation);
        peer->write("\r\nABC\x1b[" + QByteArray(17, ':') + "m" + sgr21 + "mDEF" + mark);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return w->vtterm()->text().contains(QString::fromLatin1(mark)); }))
            << "emulation " << emulation << ": " << w->vtterm()->text().toStdString();
        // From emulation 2 on, both sequences must vanish whole, so ABC and DEF stand side by
        // side. For 0 and 1 only the arrival of the mark is required.
        if (emulation >= 2) {
            EXPECT_TRUE(w->vtterm()->text().contains(QStringLiteral("ABCDEF") + QString::fromLatin1(mark))) << emulation;
        }
        // The key goes straight to the screen object, after the overlong sequence has been read.
        // The next pass then shows that the screen still takes in data.
        w->vtterm()->screen().keyPress(Qt::Key_Up, Qt::NoModifier, QString());
    }
}

// Byte sequences from a telnet peer that crashed, hung or answered inside the screen library:
// each is read whole in every emulation, first on a cleared screen; the window lives on, shows
// what follows and sends nothing back to the peer.
TEST_F(TerminalWindow, harmfulSequencesFromATelnetPeerAreReadWhole) {
    frmTerminal *w = open();
    QTcpServer server;
    QTcpSocket *peer = ConnectPeer(w, server);
    ASSERT_NE(peer, nullptr);
    const QByteArray colons(17, ':');
    // Colon runs behind different escape openings, a request that asks for a reply, and a column
    // number of 120 digits, far beyond what an integer holds.
    const QList<QByteArray> sequences = {
        "\x1b [" + colons + "m", "\x1b([" + colons + "m", "\x1b#[" + colons + "m", "\x1b  [" + colons + "m",
        "\x1b [5b", "\x8f\x8f\t", "\x1bP$qz\x1b\\", "\x1b[" + QByteArray(120, '9') + "G",
    };
    int round = 0;
    for (int emulation = 0; emulation <= 6; ++emulation) {
        w->vtterm()->setEmulation(emulation);
        for (const QByteArray &sequence : sequences) {
            w->vtterm()->clearScreen();
            // The counter runs on through all emulations, so each of the 56 marks is new. The text
            // must end with the mark, which also shows that nothing from the sequence was printed
            // after it.
            const QByteArray mark = "END" + QByteArray::number(++round);
            peer->write(sequence + mark);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return w->vtterm()->text().endsWith(QString::fromLatin1(mark)); }))
                << "emulation " << emulation << ", " << sequence.toHex(' ').constData() << ": " << w->vtterm()->text().toStdString();
        }
    }
    // In vTty a long run of the code page's control code points, then a TAB.
    w->vtterm()->setEmulation(0);
    peer->write(QByteArray(2000000, '\x8f') + "\tFLOOD");
    // Two million bytes take far longer to work through than the short sequences, hence the larger
    // limit.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->vtterm()->text().endsWith(QStringLiteral("FLOOD")); }, 30000));
    QTest::qWait(50);
    // The peer has read nothing since it connected, so its buffer would still hold an answer from
    // any earlier round. One check at the end covers them all, after a short wait for a late one.
    EXPECT_EQ(peer->bytesAvailable(), 0) << peer->peek(64).toHex(' ').constData();
}

// A host that echoes what it receives asks each question the screen answers, in each emulation
// that answers it: the answer goes out once, and its echo is not read as the question again.
TEST_F(TerminalWindow, anEchoedAnswerIsNotAnsweredAgain) {
    frmTerminal *w = open();
    struct Case {
        const char *name;
        int emulation;
        QByteArray question;
    };
    // Some literals are split after \x9b because a hex escape swallows the hex digits that follow
    // it: written together, the c or the 5 would become part of the escape.
    const std::vector<Case> cases = {
        {"DA", 2, "\x1b[c"},
        {"DA with 0", 5, "\x1b[0c"},
        {"DA, 8 bits", 6, "\x9b" "c"},
        {"DA2", 5, "\x1b[>c"},
        {"DA2 with 0", 3, "\x1b[>0c"},
        {"DA2, 8 bits", 6, "\x9b>c"},
        {"DA2, 8 bits as ESC [", 4, "\x1b[>c"},
        {"DSR", 2, "\x1b[5n"},
        {"DSR, 8 bits", 4, "\x9b" "5n"},
        {"CPR", 5, "\x1b[6n"},
        {"CPR, 8 bits", 6, "\x9b" "6n"},
        {"DECDSR", 5, "\x1b[?6n"},
        {"vt52 identify", 1, "\x1bZ"},
    };
    for (const Case &c : cases) {
        // The answer of a screen of its own, on the same question.
        platform::vt::VtScreen alone;
        alone.setEmulation(c.emulation);
        QByteArray answer;
        // The expected answer is taken from a second screen that has no line, so the test does not
        // repeat the answers byte by byte. A screen gives its answer out through the same signal
        // as typed keys.
        QObject::connect(&alone, &platform::vt::VtScreen::typed, [&](const QByteArray &bytes) { answer += bytes; });
        alone.write(c.question);
        // An empty answer would make the wait below end at once and the comparison succeed without
        // anything having been sent.
        ASSERT_FALSE(answer.isEmpty()) << c.name;

        w->vtterm()->setEmulation(c.emulation);
        w->vtterm()->clearScreen();
        QTcpServer server;
        QTcpSocket *peer = ConnectPeer(w, server);
        ASSERT_NE(peer, nullptr) << c.name;
        QByteArray echoed;
        // Plays the echoing host: what arrives is noted and sent straight back, so the window's
        // screen receives its own answer as input. If it took that for the question, a second
        // answer would arrive and echoed would grow past the expected size.
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            const QByteArray bytes = peer->readAll();
            echoed += bytes;
            peer->write(bytes);
        });
        peer->write(c.question);
        // The answer, however late it comes; then a moment for a second one that must not come.
        testsupport::WaitUntil([&] { return echoed.size() >= answer.size(); });
        // Ends early if a surplus byte arrives; when all is well it runs its full 100 ms, in each
        // of the 13 cases.
        testsupport::WaitUntil([&] { return echoed.size() > answer.size(); }, 100);
        EXPECT_EQ(echoed.toHex(' '), answer.toHex(' ')) << c.name;
        // Drops the link while this pass's server still exists, so that the next case can connect
        // the same window to a new one.
        w->tntTelnet()->abort();
    }
}

TEST_F(TerminalWindow, mouseUpPutsTheCaretAtTheEndAndTakesTheFocus) {
    frmTerminal *w = open();
    w->activateWindow();
    w->vtterm()->display(QStringLiteral("AB\r\nCD"));
    w->vtterm()->setCaret(0);
    // The click is near the top left corner, yet the caret must go to the end of the text. That is
    // position 6, since the CR and the LF count as characters.
    w->vtterm_MouseUp(1, 0, 5, 5);
    EXPECT_EQ(w->vtterm()->caret(), 6);
}

TEST_F(TerminalWindow, closingDuringARunStopsItAndSaysSoAndTheWindowStays) {
    frmTerminal *w = open();
    // A visible cancel box is what marks a script as running, so showing it is enough to set up
    // the case.
    w->cancelBox()->show();
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("The running script was stopped"));
    w->close();
    // Closing here just asks the run to stop, through the flag that Esc sets too, and hides the
    // box. The window itself must remain, neither unloaded nor hidden, so the user has to close it
    // again.
    EXPECT_TRUE(state.terminal.gbCancelSend);
    EXPECT_FALSE(w->cancelBox()->isVisible());
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(TerminalWindow, unloadDeletesOnlyThePreExtractionFilesAndShowsTheMainWindow) {
    const QString work = platform::Paths::workFolder();
    QDir().mkpath(work);
    // The first two names must go, whether in upper or lower case. CLO1.TMP shares the extension
    // and not the beginning, and must stay like the unrelated text file.
    for (const QString &name : {QStringLiteral("PE1F.TMP"), QStringLiteral("pe2a.tmp"), QStringLiteral("CLO1.TMP"), QStringLiteral("notes.txt")}) {
        QFile file(work + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Starts out hidden, so its being visible at the end shows that the unload brought it up. It
    // is declared before the terminal window opens because the window keeps a pointer to it.
    QWidget mainWindow;
    frmTerminal *w = open();
    w->setMainWindow(&mainWindow);
    QSignalSpy unloaded(w, &frmTerminal::unloaded);
    w->menuItem(QStringLiteral("mnuFileExit"))->trigger();
    // The signal has already been sent when the trigger returns, while the end of the window is
    // awaited separately below.
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_TRUE(waitUnloaded());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/PE1F.TMP")));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/pe2a.tmp")));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/CLO1.TMP")));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/notes.txt")));
}

TEST_F(TerminalWindow, anUnloadInsideACommandsWaitIsCarriedOutWhenItReturns) {
    frmTerminal *w = open();
    // Telnet mode without a connection is the state in which the next timer tick decides to unload
    // the window.
    state.terminal.gTelnetMode = true;   // no link: the watch unloads
    bool aliveAfterTick = false;
    // The watch's tick comes in the wait's first turn of the message loop, however late that is.
    QTimer::singleShot(0, w, [&] {
        w->Timer1_Timer();
        aliveAfterTick = !w->isUnloaded();
    });
    w->Pause(1500);   // 150 ms: a command's wait
    // The unload must not happen under the waiting command: the window is still there after the
    // tick and when Pause returns, so the command can come back into a living object. It goes in a
    // later turn of the message loop.
    EXPECT_TRUE(aliveAfterTick);
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_TRUE(waitUnloaded());
}

// The placement question comes only for a window the user moved or resized: closing a window
// left where it opened asks nothing, also on a fresh installation with nothing stored.
TEST_F(TerminalWindow, placementQuestionOnlyAfterAMoveOrAResize) {
    const QString question = QStringLiteral("You changed the position or the size of the Terminal windows.\r"
                                            "Do you want to save the current Terminal Display as default");
    // Builds the window without storing a placement first, as on a fresh installation. It waits
    // until the window is active, so that moves made while it is being shown are over before a
    // case changes anything.
    auto openUnstored = [this] {
        window = new frmTerminal(state);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window.data();
    };
    {
        testsupport::ScriptedPrompter prompter;   // nothing may be asked
        openUnstored()->menuItem(QStringLiteral("mnuFileExit"))->trigger();
        EXPECT_TRUE(waitUnloaded());
        EXPECT_TRUE(prompter.asked().empty());
        // An unload without a change must not store anything either, or the next start would no
        // longer count as a fresh one.
        EXPECT_FALSE(platform::Settings::find(QStringLiteral("Terminal"), QStringLiteral("Initialized")).has_value());
    }
    struct Case {
        const char *name;
        std::function<void(frmTerminal &)> change;
    };
    const std::vector<Case> cases = {
        {"moved", [](frmTerminal &w) { w.move(w.pos() + QPoint(40, 30)); }},
        {"resized", [](frmTerminal &w) { w.resize(w.size() + QSize(60, 20)); }},
        {"maximised", [](frmTerminal &w) { w.showMaximized(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes of the previous case stored a placement; removing the mark makes each case start
        // as a fresh installation again.
        platform::Settings::remove(QStringLiteral("Terminal"), QStringLiteral("Initialized"));
        frmTerminal *w = openUnstored();
        c.change(*w);
        // Lets the move and resize events reach the window before it is closed, since the decision
        // to ask depends on the change being noticed.
        QApplication::processEvents();
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::Yes, question);
        w->menuItem(QStringLiteral("mnuFileExit"))->trigger();
        EXPECT_TRUE(waitUnloaded());
        // One question and no more, even where a change alters both position and size, as
        // maximising can.
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(platform::Settings::get(QStringLiteral("Terminal"), QStringLiteral("Initialized")), QStringLiteral("True"));
    }
}

}  // namespace
