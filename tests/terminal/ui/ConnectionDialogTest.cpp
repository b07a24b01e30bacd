// The connection dialog on the offscreen platform: activation, closing, the settings' recovery,
// the telnet negotiation switch and the serial settings, and, end to end against pbxsim, the
// main window's "&Extract" to a connected terminal whose session goes into the LOG file.
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/ui/WidgetWindow.h"
#include "platform/ui/WindowCare.h"
#include "shell/WindowLayout.h"
#include "shell/ui/Order_scr.h"
#include "state/LoadState.h"
#include "support/Peers.h"
#include "support/Fixtures.h"
#include "support/OrdinaryUser.h"
#include "support/ScriptedPrompter.h"
#include "terminal/CaptureFile.h"
#include "terminal/CaptureText.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmProperty.h"
#include "terminal/ui/frmTerminal.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Drives the real connection dialog and its terminal window through their widgets and handlers,
// then checks the shared LoadState, the stored settings, the screen text and the bytes in capture
// files. Opening the dialog fills it from state.terminal.gConnection and the serial keys stored
// under this section name; closing it writes both back. OK hands the chosen type, host and port to
// the terminal's line. Prompts are answered from a script, so each expected answer has to be
// queued before the step that raises its question. Peers are simulators or pseudo-terminals, so
// results that arrive later are waited for.
const QString kProperties = QStringLiteral("Properties");

// Declaration order matters here. dir comes before settings and folders, which take their paths
// from it, and state comes before mainWindow, so the window is destroyed while state still exists.
// The destructor body runs before any member goes, which is why the dialog is deleted there.
class ConnectionDialog : public ::testing::Test {
protected:
    ConnectionDialog() { state.env.gsAppTitle = QStringLiteral("Trelvane 6.1"); }
    ~ConnectionDialog() override {
        // The QPointer is null when the dialog has already deleted itself, as it does after its
        // terminal closes, so nothing is deleted twice.
        if (dialog)
            delete dialog.data();
        // Windows that unloaded go now, while the state they hold on to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The fixture tracks one dialog at a time: a test that opens a second one deletes the first
    // itself, since this assignment drops the old pointer. The settings and state a test wants
    // shown have to be in place before the call.
    frmProperty *open() {
        dialog = new frmProperty(state, &mainWindow);
        dialog->show();
        return dialog;
    }
    // Finds a widget by its exact object name, index included, as in "optCommType(2)". A miss is
    // recorded with the name but does not stop the test, and the null pointer is what the caller
    // gets.
    template <typename T>
    T *child(const char *name) {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Connects; then the terminal's placement is stored, so that its unload asks nothing about it.
    frmTerminal *connect() {
        // The handler is called directly and its outcome is not checked, so connect() also serves
        // cases where the line refuses to open; the caller looks at the terminal to learn which it
        // was.
        dialog->cmdOK_Click();
        frmTerminal *t = dialog->terminal();
        platform::ui::WidgetWindow placed(t);
        modTools::SaveWindowLayout(state, placed, QStringLiteral("Terminal"), false);
        return t;
    }
    // Only fills in the form; nothing is dialled until OK. The type is clicked first, so when a
    // connection is already open, its question comes from this call and needs its answer queued
    // beforehand.
    void telnetTo(quint16 port) {
        child<QRadioButton>("optCommType(2)")->click();
        child<QLineEdit>("txtHostName")->setText(QStringLiteral("127.0.0.1"));
        child<QLineEdit>("txtTelnetPort")->setText(QString::number(port));
    }
    // Looks for the text anywhere on the screen, so text left from earlier output satisfies it at
    // once. Wait for something that the step just taken is the first to print.
    static bool screenShows(frmTerminal *t, const QString &text) {
        return testsupport::WaitUntil([&] { return t->vtterm()->text().contains(text); });
    }

    // Script for the prompts of a whole test. Some tests create a second prompter after open(), so
    // that the messages from connecting can be read apart from those of opening.
    testsupport::ScriptedPrompter unexpected;
    QTemporaryDir dir;
    // Settings and user folders are redirected below the temporary folder for the life of the
    // fixture, so a test neither reads nor changes those of the account that runs it.
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    LoadState state;
    // No test shows this window itself. Finding it visible therefore means that the dialog, on its
    // way out, brought it up.
    QWidget mainWindow;
    QPointer<frmProperty> dialog;
};

// Run as an ordinary user: an existing capture chosen in Connection Details, its replace
// question answered Yes, then Cancel: the earlier capture is whole, and nothing is left beside it.
TEST_F(ConnectionDialog, cancelAfterChoosingAnExistingCaptureLeavesItWhole) {
    using namespace testsupport;
    const QByteArray earlier("an earlier capture\r\n");
    // This body runs twice. The first pass prepares a folder and a capture owned by the ordinary
    // user and starts the program again as that user; the second pass gets past this branch and
    // does the actual check. Root is not held back by file permissions, so a pass as root would
    // say nothing about an ordinary user's rights.
    if (!AsOrdinaryUser()) {
        if (!CanPlayOtherUsers())
            GTEST_SKIP() << "playing another user needs root and a test program that user may run";
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(MakeFolderOf(scratch.filePath(QStringLiteral("logs")), kOrdinaryUser, 0700));
        WriteBytes(scratch.filePath(QStringLiteral("logs/site.LOG")), earlier);
        // The file was written by the first pass and so belongs to its user; it has to change
        // hands before the second pass can treat it as its own.
        ASSERT_TRUE(GiveTo(scratch.filePath(QStringLiteral("logs/site.LOG")), kOrdinaryUser));
        EXPECT_TRUE(Passed(RunAsOrdinaryUser(scratch.path())));
        return;
    }
    const QString logs = OrdinaryUserScratch() + QStringLiteral("/logs");
    const QString log = logs + QStringLiteral("/site.LOG");
    open();
    // Two questions follow one click: first the file name, then whether to replace it. Both
    // answers are queued before the click because the handler does not return until they are
    // given.
    unexpected.answerSaveFile(log, QStringLiteral("Open Communications Log File"));
    unexpected.answer(platform::Answer::Yes, log + QStringLiteral(" already exists.\rDo you want to replace it?"));
    dialog->retrieved_file_name_Click();
    EXPECT_EQ(child<QLineEdit>("retrieved_file_name")->text(), log);
    // Answering Yes must not touch the file yet: the old bytes are still there while the dialog is
    // open, and Cancel then has nothing to restore.
    EXPECT_EQ(ReadBytes(log), earlier);
    unexpected.answer(platform::Answer::OK, QStringLiteral("Nothing was captured: ") + log + QStringLiteral(" keeps what it held"));
    child<QPushButton>("cmdCancel(0)")->click();
    QApplication::processEvents();
    unexpected.verifyAllUsed();
    EXPECT_EQ(ReadBytes(log), earlier);
    // Hidden files are listed too, so a temporary file with a leading dot would also show up as a
    // leftover.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.LOG")});
}

TEST_F(ConnectionDialog, activationShowsTheConnection) {
    struct Case {
        const char *name;
        int32_t connType;
        int32_t telnetPort;
        int32_t emulation;
        int checkedType;
        const char *portText;
    };
    // Each row gives the stored type, port and emulation, then the button and port text expected.
    // Type 5 is not one of the three buttons, so button 0 is checked and 0 is written back to
    // ConnType. Port 0 is shown as "23", while 2001 stays as it is.
    const Case cases[] = {
        {"type 5 becomes Modem", 5, 2001, 0, 0, "2001"},
        {"port 0 becomes 23", 2, 0, 0, 2, "23"},
        {"the emulation survives the type change", 2, 23, 4, 2, "23"},
        {"Direct keeps its emulation too", 1, 23, 7, 1, "23"},
    };
    for (const Case &c : cases) {
        // The dialog writes its corrections into this shared record, so each round starts from a
        // fresh one rather than from what the previous row left.
        state.terminal.gConnection = tConnection();
        state.terminal.gConnection.ConnType = c.connType;
        state.terminal.gConnection.TelnetPort = c.telnetPort;
        state.terminal.gConnection.Emulation = c.emulation;
        state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN");
        state.terminal.gConnection.PhoneOrHost = QStringLiteral("pbx.example");
        open();
        // The byte array made by toLatin1() lives until the end of the whole expression, so the
        // pointer handed to child() is valid throughout the lookup. Storing that pointer in a
        // variable first would leave it dangling.
        EXPECT_TRUE(child<QRadioButton>(QStringLiteral("optCommType(%1)").arg(c.checkedType).toLatin1().constData())->isChecked()) << c.name;
        EXPECT_EQ(state.terminal.gConnection.ConnType, c.checkedType) << c.name;
        EXPECT_EQ(child<QLineEdit>("txtTelnetPort")->text(), QLatin1String(c.portText)) << c.name;
        EXPECT_EQ(state.terminal.gConnection.Emulation, c.emulation) << c.name;
        EXPECT_EQ(child<QComboBox>("cbEmulation")->currentIndex(), c.emulation) << c.name;
        EXPECT_EQ(child<QLineEdit>("txtUserID")->text(), QStringLiteral("ADMIN"));
        EXPECT_EQ(state.terminal.gTelnetMode, c.checkedType == 2) << c.name;
        // isHidden() asks about the field's own flag, whatever its parent windows are doing. The
        // host box belongs to Telnet (2), while the port configuration button goes away for that
        // type.
        EXPECT_EQ(child<QLineEdit>("txtHostName")->isHidden(), c.checkedType != 2) << c.name;
        EXPECT_EQ(child<QPushButton>("cmdConfigPort")->isHidden(), c.checkedType == 2) << c.name;
        // Deleting clears the QPointer as well, so the next round opens a new dialog and the
        // destructor finds nothing left over after the last one.
        delete dialog.data();
    }
}

TEST_F(ConnectionDialog, fileMenuAndHints) {
    open();
    const std::vector<std::tuple<const char *, const char *, QKeySequence>> items = {
        {"mnuConnect", "&Terminal...", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"mnuSaveBookMark", "&Save As...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuAddressBook", "Address &Book", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"mnuCommands", "&Modem Commands", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"mnuExit", "&Exit", QKeySequence()},
    };
    // Captions are compared with their ampersands, so a changed access key fails here too. The
    // empty sequence for mnuExit states that it has no shortcut.
    for (const auto &[name, caption, keys] : items) {
        QAction *a = dialog->menuItem(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QLatin1String(caption));
        EXPECT_EQ(a->shortcut(), keys) << name;
    }
    struct Hint {
        const char *box;
        QEvent::Type event;
        const char *text;
    };
    // The order of rows matters: each FocusOut row follows a row that set a hint on the same box,
    // so the empty text proves that the hint was cleared and not merely absent. The log box has
    // different hints for keyboard focus and for the mouse.
    const Hint hints[] = {
        {"txtUserID", QEvent::FocusIn, "Enter the correct system User ID"},
        {"txtPass", QEvent::MouseMove, "Enter the correct system password"},
        {"txtPass", QEvent::FocusOut, ""},
        {"phone_no", QEvent::FocusIn, "Enter the PBX telephone number"},
        {"retrieved_file_name", QEvent::FocusIn, "Press <enter> to select a LOG File"},
        {"retrieved_file_name", QEvent::MouseMove, "Click to select a LOG File"},
        {"retrieved_file_name", QEvent::FocusOut, ""},
    };
    for (const Hint &h : hints) {
        QWidget *box = child<QWidget>(h.box);
        // The events are built and sent by hand, so the result does not depend on real focus or a
        // real pointer. A mouse move needs a position inside the box; the focus events carry just
        // their type. sendEvent() delivers before it returns, which is why events on the stack are
        // fine.
        if (h.event == QEvent::MouseMove) {
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), box->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
        } else {
            QFocusEvent focus(h.event);
            QApplication::sendEvent(box, &focus);
        }
        EXPECT_EQ(dialog->statusText(), QLatin1String(h.text)) << h.box;
    }
}

TEST_F(ConnectionDialog, aBadBaudsWarnsOnceAndClosingWritesAllSevenKeysBack) {
    platform::Settings::save(kProperties, QStringLiteral("CommPort"), QStringLiteral("4"));
    // "fast" is no number, so the stored speed cannot be read. The port is valid and must survive:
    // after opening, Bauds is 9600 and CommPort is still 4.
    platform::Settings::save(kProperties, QStringLiteral("Bauds"), QStringLiteral("fast"));
    unexpected.answer(platform::Answer::OK, QStringLiteral("Trelvane was not able to retrieve your Serial Port settings"));
    state.terminal.gConnection.ConnType = 2;
    state.terminal.gConnection.TelnetPort = 2001;
    state.terminal.gConnection.Emulation = 3;
    state.terminal.gConnection.PbxPwd = QStringLiteral("pw");
    state.terminal.gConnection.CustomField2 = QStringLiteral("c2");
    open();
    child<QLineEdit>("txtHostName")->setText(QStringLiteral("pbx.example"));
    EXPECT_EQ(state.terminal.gPortSettings.Bauds, 9600);
    EXPECT_EQ(state.terminal.gPortSettings.CommPort, 4);
    // The recovery removes the stored keys, valid ones included. The values live on in
    // gPortSettings until closing writes them back, so this check has to come before the Cancel
    // below.
    EXPECT_FALSE(platform::Settings::find(kProperties, QStringLiteral("CommPort")).has_value());
    child<QPushButton>("cmdCancel(0)")->click();
    EXPECT_TRUE(mainWindow.isVisible());
    // Two of these come from the settings stored above, with 9600 in place of "fast"; the other
    // five were not stored by the test, so they show the defaults being written out.
    const std::vector<std::pair<const char *, const char *>> keys = {
        {"CommPort", "4"}, {"Bauds", "9600"}, {"Parity", "n"}, {"Databits", "8"}, {"Stopbit", "1"}, {"Handshaking", "0"}, {"Echo", "1"}};
    for (const auto &[key, value] : keys)
        EXPECT_EQ(platform::Settings::get(kProperties, QString::fromLatin1(key)), QLatin1String(value)) << key;
    const tConnection &c = state.terminal.gConnection;
    // The secrets go; the host stays with the type and the port, and the next opening shows it.
    EXPECT_TRUE(c.PbxPwd.isEmpty() && c.CustomField2.isEmpty());
    // The host was typed into the box only, so finding it here shows that Cancel copies the box
    // into the shared record before the dialog goes.
    EXPECT_EQ(c.PhoneOrHost, QStringLiteral("pbx.example"));
    EXPECT_EQ(c.ConnType, 2);
    EXPECT_EQ(c.TelnetPort, 2001);
    EXPECT_EQ(c.Emulation, 3);
    // The new dialog has no link to the old one except state, so what it shows must have come
    // through gConnection.
    delete dialog.data();
    open();
    EXPECT_TRUE(child<QRadioButton>("optCommType(2)")->isChecked());
    EXPECT_EQ(child<QLineEdit>("txtHostName")->text(), QStringLiteral("pbx.example"));
    EXPECT_EQ(child<QLineEdit>("txtTelnetPort")->text(), QStringLiteral("2001"));
}

TEST_F(ConnectionDialog, theNegotiationSwitchFollowsThePort) {
    // Nothing listens on these ports of the loopback address, so the connect fails after the
    // switch has been handed to the telnet line.
    for (quint16 port : {quint16(23), quint16(2001)}) {
        open();
        telnetTo(port);
        // Takes the message raised by connecting; one left unanswered from open() would not be
        // mistaken for it.
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("A Fatal error has occured : Error# 10061\rConnection refused."));
        child<QPushButton>("cmdOk(0)")->click();
        // The terminal and its telnet line outlive the failed connect, so the switch can still be
        // read: on for port 23, off for 2001.
        EXPECT_EQ(dialog->terminal()->tntTelnet()->negotiation(), port == 23) << port;
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Critical);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isEnabled());
        EXPECT_FALSE(dialog->terminal()->isVisible());
        delete dialog.data();
    }
}

TEST_F(ConnectionDialog, aBookmarkPickedInTheAddressBookBecomesTheShownConnection) {
    state.env.gsBookmarkFile = dir.filePath(QStringLiteral("TLBookmark61.CFG"));
    // The first line is a heading and the second is one bookmark. The checks below pin the places
    // of its fields: host, site name, user, then after an empty field the emulation 5, the port
    // 2001 and the server user "srv".
    testsupport::WriteBytes(state.env.gsBookmarkFile,
                            "\"v\"\r\n2,\"10.0.0.9\",\"Lab\",\"TECH\",\"\",5,2001,\"srv\",\"\",\"\",\"\"\r\n");
    state.terminal.gConnection.ConnType = 2;
    open();
    int modes = 0;
    // Stands in for the blocking modal loop: the dialog hands over the address book and this
    // function works it, then returns as if the user had closed it. The ASSERT inside leaves the
    // function only, not the test.
    dialog->setModalRunner([&](QDialog &d) {
        auto *book = qobject_cast<address_book_scr *>(&d);
        ASSERT_NE(book, nullptr);
        modes += state.terminal.glAddressBookMode;   // the opening step has set it back to 0
        auto *names = book->findChild<QComboBox *>(QStringLiteral("cboSitesName"));
        // The site is selected before the handlers run, as they act on the current selection: the
        // click handler takes up the site and OK passes it on to the connection dialog.
        names->setCurrentIndex(names->findText(QStringLiteral("Lab")));
        book->cboSitesName_Click();
        book->cmd_ok_Click();
    });
    dialog->findChild<QPushButton *>(QStringLiteral("cmdAddBook"))->click();
    EXPECT_EQ(modes, 0);
    EXPECT_EQ(child<QLineEdit>("txtHostName")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(child<QLineEdit>("txtUserID")->text(), QStringLiteral("TECH"));
    EXPECT_EQ(child<QLineEdit>("txtTelnetPort")->text(), QStringLiteral("2001"));
    EXPECT_EQ(child<QComboBox>("cbEmulation")->currentIndex(), 5);
    EXPECT_EQ(state.terminal.gConnection.ServerUser, QStringLiteral("srv"));
}

TEST_F(ConnectionDialog, anEmptyHostIsAskedFor) {
    open();
    telnetTo(23);
    // Two spaces rather than an empty string: a host made of blanks has to be refused as well.
    // This replaces the address that telnetTo() just filled in.
    child<QLineEdit>("txtHostName")->setText(QStringLiteral("  "));
    unexpected.answer(platform::Answer::OK, QStringLiteral("Please, enter the HostName"));
    dialog->cmdOK_Click();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ConnectionDialog, serialSettingsReachTheLineOrAreRefused) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    // Maps port number 3 to the pseudo-terminal, so choosing COM3 in the settings opens this
    // device and no real serial port is needed.
    platform::Settings::save(kProperties, QStringLiteral("CommDevice3"), pty.terminalEnd());
    struct Case {
        const char *stopbit;
        const char *handshaking;
        const char *message;       // nullptr: none
        platform::Icon icon;
        bool opens;
        int code;
    };
    // Two kinds of trouble are told apart. "1.5" stops the line from opening and the terminal
    // stays hidden, whereas the unknown stop bit "3" and flow control "7" are complained about but
    // the line opens all the same. The last column is compared only in the row without a message,
    // where stop bit "2" gives code 2.
    const Case cases[] = {
        {"2", "0", nullptr, platform::Icon::None, true, 2},
        {"1.5", "0", "\rPlease, use <Configure...> button\rto review the communication settings", platform::Icon::Exclamation, false, 0},
        {"3", "0", "Stop bit unknown. Please, reselect StopBit", platform::Icon::Critical, true, 0},
        {"1", "7", "Flow control unknown. Please, reselect a Flow control", platform::Icon::Critical, true, 0},
    };
    for (const Case &c : cases) {
        // Stored anew in each round and before open(), since the dialog reads the serial settings
        // as it opens.
        platform::Settings::save(kProperties, QStringLiteral("CommPort"), QStringLiteral("3"));
        platform::Settings::save(kProperties, QStringLiteral("Stopbit"), QString::fromLatin1(c.stopbit));
        platform::Settings::save(kProperties, QStringLiteral("Handshaking"), QString::fromLatin1(c.handshaking));
        state.terminal.gConnection.ConnType = 1;
        open();
        testsupport::ScriptedPrompter prompter;
        if (c.message)
            prompter.answer(platform::Answer::OK, QString::fromLatin1(c.message));
        frmTerminal *t = connect();
        if (c.message) {
            EXPECT_EQ(prompter.messages().at(0).icon, c.icon) << c.stopbit;
            if (!c.opens) {
                EXPECT_EQ(prompter.messages().at(0).title, QString()) << c.stopbit;
            }
        }
        EXPECT_EQ(t->MSComm1()->portOpen() > 0, c.opens) << c.stopbit;
        EXPECT_EQ(t->isVisible(), c.opens) << c.stopbit;
        if (c.opens && !c.message) {
            EXPECT_EQ(t->MSComm1()->stopBitCode(), c.code);
            EXPECT_EQ(t->vtterm()->emulation(), 3);   // "Auto" on a serial line
        }
        if (c.opens) {
            EXPECT_FALSE(t->menuItem(QStringLiteral("mnuserverlogon"))->isVisible());
            EXPECT_FALSE(t->menuItem(QStringLiteral("mnuDialtomodem"))->isEnabled());   // Direct
            EXPECT_TRUE(t->menuItem(QStringLiteral("mnuFBPRlsScript"))->isVisible());
        }
        // Closed before it is deleted, so that the dialog's own closing steps run; the next round
        // opens the same device again.
        dialog->close();
        delete dialog.data();
    }
}

// End to end: the main window's "&Extract", a telnet connect to pbxsim, a LOG file picked in the
// dialog, a printout, and the cleaned file at close.
TEST_F(ConnectionDialog, extractToATelnetTerminalWhoseSessionGoesToTheLogFile) {
    testsupport::PbxSimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet")}, &why)) << why.toStdString();
    Order_scr::Commands commands;
    // The main window does not create the dialog itself but calls this command. Keeping the result
    // in the fixture's pointer lets child(), connect() and telnetTo() work on it as if open() had
    // made it.
    commands.openConnection = [&](Order_scr &w) { dialog = frmProperty::OpenModeless(state, &w); };
    Order_scr main(state, commands);
    main.show();
    main.findChild<QPushButton *>(QStringLiteral("cmd_load22extract"))->click();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connection Details"));
    telnetTo(sim.port());
    // The terminal exists before any connection is made, so its emulation can be noted now and
    // compared once the line is up.
    const int emulation = dialog->terminal()->vtterm()->emulation();
    frmTerminal *t = connect();
    EXPECT_EQ(t->vtterm()->emulation(), emulation);   // "Auto" leaves a telnet screen as it is
    EXPECT_TRUE(t->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(t->tntTelnet()->state(), platform::line::TelnetLine::kConnected);
    EXPECT_FALSE(t->tntTelnet()->negotiation());
    EXPECT_TRUE(t->menuItem(QStringLiteral("mnuserverlogon"))->isVisible());
    EXPECT_FALSE(t->menuItem(QStringLiteral("mnuOpenLine"))->isVisible());
    EXPECT_EQ(t->panel(QStringLiteral("Port"))->text(), QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    // Waiting for the prompt here matters for the file check: the capture is opened afterwards, so
    // this first ">" is not part of the expected bytes.
    ASSERT_TRUE(screenShows(t, QStringLiteral(">")));

    const QString log = dir.filePath(QStringLiteral("site.LOG"));
    unexpected.answerSaveFile(log, QStringLiteral("Open Communications Log File"));
    dialog->retrieved_file_name_Click();
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("retrieved_file_name"))->text(), log);
    EXPECT_EQ(state.terminal.gsCaptureFileName, log);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("PBX Terminal - ") + log);
    t->vtterm_Transmit("PRINTOUT 3\r");
    ASSERT_TRUE(screenShows(t, QStringLiteral("END OF PRINTOUT")));
    // The result is not checked here because the full comparison below decides. The wait makes
    // sure the closing prompt has reached the file before it is closed.
    testsupport::WaitUntil([&] { return testsupport::ReadBytes(log).endsWith(">"); });
    t->menuItem(QStringLiteral("mnuCloseFile"))->trigger();
    QByteArray expected = "PRINTOUT 3\r\n";
    for (int k = 1; k <= 3; ++k)
        expected += "LINE 00000" + QByteArray::number(k) + " TN 004 0 00 00 DN 2201 KEY 00 SCR\r\n";
    expected += "END OF PRINTOUT\r\n>";
    EXPECT_EQ(testsupport::ReadBytes(log), expected);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("PBX Terminal"));
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("retrieved_file_name"))->text().isEmpty());

    // Changing to Direct while connected, answering Cancel, keeps Telnet and the connection.
    unexpected.answer(platform::Answer::Cancel, QStringLiteral("You have already a connection opened"));
    // The question comes up on the click itself, and by the time the click returns the choice has
    // been put back to Telnet.
    child<QRadioButton>("optCommType(1)")->click();
    EXPECT_TRUE(child<QRadioButton>("optCommType(2)")->isChecked());
    EXPECT_EQ(t->tntTelnet()->state(), platform::line::TelnetLine::kConnected);

    // OK while connected only shows the terminal again.
    dialog->show();
    dialog->cmdOK_Click();
    EXPECT_FALSE(dialog->isVisible());
    t->close();
    // Closing the terminal takes the dialog with it, but not at once, so its deletion is waited
    // for. After that the main window, hidden since the extract began, is back.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(main.isVisible());
}

// A LOG file name typed into the box, without Enter opening its dialog, is the capture once the
// line opens; a typed name of a file that exists asks first, and No keeps the file and the dialog.
// The arrow keys between Modem, Direct and Telnet choose as they move, as option buttons do (the
// program's window care gives every option group the arrows): also from a button that is not the
// chosen one, and with Up and Down on the row, round its ends.
TEST_F(ConnectionDialog, arrowKeysBetweenTheTypesChooseAsTheyMove) {
    struct OptionKeys : QObject {
        // Returning true stops the key there, so the button does not also handle the arrow in its
        // own way and move a second time.
        bool eventFilter(QObject *watched, QEvent *event) override {
            return event->type() == QEvent::KeyPress && platform::ui::MoveOptionChoice(watched, event);
        }
    } keys;
    qApp->installEventFilter(&keys);
    open();
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    child<QRadioButton>("optCommType(2)")->click();
    child<QRadioButton>("optCommType(0)")->setFocus();   // a button that is not the chosen one
    // The first step shows where the move starts: focus is on 0 while 2 is chosen, and Right goes
    // to 1; counted from the chosen button it would have wrapped to 0. From there Down goes 1 to
    // 2, then round the end to 0, Up goes back round to 2, and Left gives 1.
    const struct {
        Qt::Key key;
        int type;
        const char *shown;   // a field of that type
    } steps[] = {{Qt::Key_Right, 1, "cmdConfigPort"}, {Qt::Key_Down, 2, "txtHostName"}, {Qt::Key_Down, 0, "phone_no"},
                 {Qt::Key_Up, 2, "txtHostName"}, {Qt::Key_Left, 1, "cmdConfigPort"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.type);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        const QString name = QStringLiteral("optCommType(%1)").arg(step.type);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name.toStdString());
        EXPECT_TRUE(child<QRadioButton>(name.toLatin1().constData())->isChecked());
        EXPECT_EQ(state.terminal.gConnection.ConnType, step.type);
        EXPECT_FALSE(child<QWidget>(step.shown)->isHidden()) << step.shown;
    }
    qApp->removeEventFilter(&keys);
}

TEST_F(ConnectionDialog, aTypedLogFileNameIsTheCaptureWhenTheLineOpens) {
    testsupport::PbxSimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet")}, &why)) << why.toStdString();
    open();
    telnetTo(sim.port());
    const QString existing = dir.filePath(QStringLiteral("earlier.LOG"));
    testsupport::WriteBytes(existing, "kept\r\n");
    QTest::keyClicks(child<QLineEdit>("retrieved_file_name"), existing);
    unexpected.answer(platform::Answer::No, existing + QStringLiteral(" already exists.\rDo you want to replace it?"));
    dialog->cmdOK_Click();
    EXPECT_TRUE(dialog->isVisible());
    // Zero means that no capture is open; the successful attempt further down gives 1.
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_EQ(testsupport::ReadBytes(existing), QByteArray("kept\r\n"));

    const QString log = dir.filePath(QStringLiteral("typed.LOG"));
    // keyClicks() adds to what the box holds, so the refused name has to go before the new one is
    // typed.
    child<QLineEdit>("retrieved_file_name")->clear();
    QTest::keyClicks(child<QLineEdit>("retrieved_file_name"), log);
    frmTerminal *t = connect();
    EXPECT_EQ(state.terminal.gCaptureFileNo, 1);
    EXPECT_EQ(state.terminal.gsCaptureFileName, log);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("PBX Terminal - ") + log);
    ASSERT_TRUE(screenShows(t, QStringLiteral(">")));
    // Unlike a capture opened after connecting, this one is open from the start, so the very first
    // prompt belongs in the file.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadBytes(log).contains(">"); }));
    t->menuItem(QStringLiteral("mnuCloseFile"))->trigger();
    t->close();
}

TEST_F(ConnectionDialog, aLinkDroppedMidPrintoutLeavesEveryByteSentInTheCleanedCapture) {
    constexpr int kDropAfter = 700;
    testsupport::PbxSimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet"), QStringLiteral("--drop-after"), QString::number(kDropAfter)}, &why))
        << why.toStdString();
    open();
    telnetTo(sim.port());
    frmTerminal *t = connect();
    ASSERT_TRUE(screenShows(t, QStringLiteral(">")));
    const QString log = dir.filePath(QStringLiteral("dropped.LOG"));
    // Opens the capture directly, without the dialog and its prompts, and after the prompt has
    // arrived, which is why one byte is taken off the expected data below.
    t->captureFile().openPath(log);
    t->Timer1()->setInterval(20);
    t->vtterm_Transmit("PRINTOUT 50\r");
    // The dropped link unloads the terminal, which may be deleted while the test waits.
    const QPointer<frmTerminal> terminal(t);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !terminal || terminal->isUnloaded() || !terminal->isVisible(); }));
    QByteArray sent = ">PRINTOUT 50\r\n";
    for (int k = 1; k <= 50; ++k)
        sent += "LINE " + QByteArray::number(k).rightJustified(6, '0') + " TN 004 0 00 00 DN 2201 KEY 00 SCR\r\n";
    sent = sent.left(kDropAfter).mid(1);   // the prompt came before the file was opened
    // Guards the choice of kDropAfter: a cut between carriage return and line feed would leave
    // half a line end, and the comparison would then hang on how the cleaning treats that.
    ASSERT_FALSE(sent.endsWith('\r'));
    // The expectation goes through the same cleaning as the file, so this checks that no received
    // byte is lost when the link drops; it does not test the cleaning itself.
    EXPECT_EQ(testsupport::ReadBytes(log), capturetext::CleanCapture(sent));
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(ConnectionDialog, directOverAPtyMappedByItsDeviceSetting) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    QString why;
    // The pair has to be up first, as the simulator is started on one end of it and the device
    // setting names the other.
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd()}, &why)) << why.toStdString();
    platform::Settings::save(kProperties, QStringLiteral("CommDevice5"), pty.terminalEnd());
    platform::Settings::save(kProperties, QStringLiteral("CommPort"), QStringLiteral("5"));
    open();
    child<QRadioButton>("optCommType(1)")->click();
    frmTerminal *t = connect();
    ASSERT_TRUE(t->isVisible());
    EXPECT_EQ(t->panel(QStringLiteral("Port"))->text(), QStringLiteral("COM5"));
    t->vtterm_Transmit("LOGI\r");
    EXPECT_TRUE(screenShows(t, QStringLiteral("PASS?"))) << t->vtterm()->text().toStdString();

    // Then over telnet: the status bar names the telnet peer, no longer the serial port.
    testsupport::PbxSimProcess telnetSim;
    ASSERT_TRUE(telnetSim.start({QStringLiteral("--telnet")}, &why)) << why.toStdString();
    dialog->show();
    // Queued before telnetTo(), whose click on the Telnet button raises the question. OK lets the
    // change go ahead, where Cancel would have kept the open connection.
    unexpected.answer(platform::Answer::OK, QStringLiteral("You have already a connection opened"));
    telnetTo(telnetSim.port());
    dialog->cmdOK_Click();
    // The same terminal window is used again, so t is still valid and its panel must have been
    // rewritten from COM5 to the telnet address.
    EXPECT_EQ(t->tntTelnet()->state(), platform::line::TelnetLine::kConnected);
    EXPECT_EQ(t->panel(QStringLiteral("Port"))->text(), QStringLiteral("127.0.0.1:%1").arg(telnetSim.port()));
    dialog->close();
}

}  // namespace
