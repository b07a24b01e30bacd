// The terminal's menu commands against pbxsim over telnet and, for the serial line and the modem,
// over a socat pty: System Login, Dial, Server Login, LD22 Extraction and Logout with their
// questions, cancels and messages; the Options items (Properties, the address book, the modem
// commands, the extraction options, the default window size) and help.
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include "TerminalFixture.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/ui/WidgetWindow.h"
#include "shell/ui/HelpWindow.h"
#include "terminal/CaptureFile.h"
#include "terminal/TerminalLink.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

// The connection dialog's boxes that the commands fill; their change handlers copy the text into
// the connection, as the dialog's own do.
QWidget *ConnectionBoxes(TerminalState &t) {
    // Has no parent, so the caller must delete it; the fixture holds it in a QPointer and does so
    // in its destructor and in next().
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("frmProperty"));
    struct Box {
        const char *name;
        QString *field;
    };
    for (const Box &b : {Box{"txtUserID", &t.gConnection.PbxUser}, Box{"txtPass", &t.gConnection.PbxPwd},
                         Box{"phone_no", &t.gConnection.PhoneOrHost}}) {
        // The text is set in the constructor, before the handler is connected, so filling the box
        // does not write back to the connection.
        auto *edit = new QLineEdit(*b.field, dialog);
        edit->setObjectName(QLatin1String(b.name));
        // The lambda needs its own copy of the pointer because b ends with each pass of the loop.
        // The pointer leads into the terminal state, which must therefore outlive the dialog.
        QString *field = b.field;
        QObject::connect(edit, &QLineEdit::textChanged, edit, [field](const QString &text) { *field = text; });
    }
    return dialog;
}

// Adds to the shared fixture a pbxsim process, a pty for the serial cases and a stand-alone
// connection dialog. A test sets the connection's fields, opens a window with telnet(), modem() or
// direct(), runs a menu command, which returns when its script has ended, and then reads the
// transcript. Tests that loop over cases call next() between them.
class MenuCommands : public TerminalFixture {
protected:
    MenuCommands() {
        state.terminal.gModemSettings.DialPrefix = QStringLiteral("ATDT");
        state.terminal.gModemSettings.InitString = QStringLiteral("ATZ");
        // Matches openPty, which stores the pty's near end as the device of port 3 and sets the
        // window's port to 3.
        state.terminal.gPortSettings.CommPort = 3;
    }
    ~MenuCommands() override {
        // The window goes before the dialog it was given, and the simulator before the pty it is
        // attached to. The base destructor then finds its QPointer empty and deletes nothing
        // twice.
        delete window.data();
        delete dialog.data();
        sim.stop();
        pty.stop();
    }
    frmTerminal *telnet(const QStringList &extra = {}) { return withBoxes(openTelnet(sim, transcript, extra)); }
    frmTerminal *modem(const QStringList &extra) {
        // openPty does not set the connection type, so it is set here, before the window is built:
        // 0 for a modem, 1 in direct(). For telnet, openTelnet sets 2 itself.
        state.terminal.gConnection.ConnType = 0;
        return withBoxes(openPty(pty, sim, transcript, QStringList{QStringLiteral("--modem")} + extra));
    }
    frmTerminal *direct() {
        state.terminal.gConnection.ConnType = 1;
        return withBoxes(openPty(pty, sim, transcript));
    }
    // The boxes copy the connection's fields at this moment, so a test has to set user, password
    // or number before it opens the window. A null window, which means socat is missing, passes
    // through for the caller to skip on.
    frmTerminal *withBoxes(frmTerminal *w) {
        if (w) {
            dialog = ConnectionBoxes(state.terminal);
            w->setConnectionDialog(dialog);
        }
        return w;
    }
    QLineEdit *box(const char *name) const { return dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    void next() {
        delete window.data();
        delete dialog.data();
        sim.stop();
        pty.stop();
        // Without this the next case would read the bytes of the one before, since received()
        // joins everything in the transcript.
        QFile::remove(transcript);
    }
    QString received() { return Received(transcript); }
    // Cancels the running script as the cancel box's button does, once the run has waited a while.
    void cancelAfter(int ms) {
        // The window is the timer's context, so a shot still pending when the window is deleted is
        // dropped. Has to be called after the window is opened and before the command, because the
        // command blocks its caller while the event loop goes on serving timers.
        QTimer::singleShot(ms, window.data(), [this] {
            if (window)
                window->link().cancel();
        });
    }
    // The command has finished: the window and the screen usable, the normal pointer.
    static void expectFinished(frmTerminal *w) {
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->vtterm()->isEnabled());
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
    }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    // Declared before sim, so that it is destroyed after it and the simulator never outlives its
    // end of the line.
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    QPointer<QWidget> dialog;
};

TEST_F(MenuCommands, systemLoginAsksOnlyForWhatIsNotStored) {
    const QString hint = QStringLiteral("Please, Enter a User here (blank if none)");
    struct Case {
        const char *what;
        const char *user;
        const char *password;
        std::optional<QString> typedUser;     // the user box's answer (asked when no user is stored)
        std::optional<QString> typedPassword; // the password box's answer (asked when none is stored)
        const char *sent;
        const char *userAfter;                // the connection's user afterwards
    };
    // In the transcript <0d> stands for a carriage return. A stored user of one blank still counts
    // as missing and is asked for; accepting the hint keeps the blank, which gives "LOGI", two
    // spaces and the return. Cancelling the password sends nothing at all, while cancelling the
    // user box goes on with an empty name.
    const std::vector<Case> cases = {
        {"stored", "ADMIN1", "secret", std::nullopt, std::nullopt, "<0d>LOGI ADMIN1<0d>secret<0d>", "ADMIN1"},
        {"asked", "", "", QStringLiteral("ADMIN2"), QStringLiteral("pw"), "<0d>LOGI ADMIN2<0d>pw<0d>", "ADMIN2"},
        {"password cancelled", "ADMIN1", "", std::nullopt, std::nullopt, "", "ADMIN1"},
        // The box's hint accepted: the user box stays as it was.
        {"hint accepted", " ", "pw", hint, std::nullopt, "<0d>LOGI  <0d>pw<0d>", " "},
        // The user box cancelled: no user, and the password is still asked.
        {"user box cancelled", "", "", std::optional<QString>(), QStringLiteral("pw2"), "<0d>LOGI <0d>pw2<0d>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.terminal.gConnection.PbxUser = QLatin1String(c.user);
        state.terminal.gConnection.PbxPwd = QLatin1String(c.password);
        frmTerminal *w = telnet();
        // Disabled beforehand so that expectFinished proves that the command itself enables the
        // screen again.
        w->vtterm()->setEnabled(false);
        QElapsedTimer clock;
        clock.start();
        {
            testsupport::ScriptedPrompter prompter;
            // Blanks are trimmed for the user but not for the password, so " " needs an answer
            // here. The user's answer is queued first because that box comes first.
            if (!QByteArray(c.user).trimmed().size())
                prompter.answerInput(c.typedUser, QStringLiteral("Enter Username:"));
            // The second half covers the cancelled password: typedPassword is then empty, yet the
            // box still appears and needs its cancel as an answer.
            if (c.typedPassword || QByteArray(c.password).isEmpty())
                prompter.answerInput(c.typedPassword, QStringLiteral("Enter Password:"));
            w->menuItem(QStringLiteral("mnuDial"))->trigger();
            if (!QByteArray(c.user).trimmed().size()) {
                EXPECT_EQ(prompter.asked().at(0).input.title, QStringLiteral("Username"));
                EXPECT_EQ(prompter.asked().at(0).input.defaultText, hint);
            }
            if (!QByteArray(c.password).size()) {
                EXPECT_TRUE(prompter.asked().back().input.masked);
            }
        }
        // One second's pause before the first line.
        EXPECT_GE(clock.elapsed(), 950);
        // pbxsim is a separate process, so its transcript can lag behind the command. The exact
        // comparison after the wait also catches bytes sent too many.
        if (*c.sent) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return received() == QLatin1String(c.sent); }));
        }
        EXPECT_EQ(received(), QLatin1String(c.sent));
        // The typed name reaches the connection by way of the user box and its change handler, so
        // box and field must agree.
        EXPECT_EQ(state.terminal.gConnection.PbxUser, QLatin1String(c.userAfter));
        EXPECT_EQ(box("txtUserID")->text(), QLatin1String(c.userAfter));
        // Telnet leaves the serial port alone.
        EXPECT_LE(w->MSComm1()->portOpen(), 0);
        EXPECT_NE(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("Status: Line Opened"));
        expectFinished(w);
        next();
    }
}

TEST_F(MenuCommands, systemLoginInterruptedSaysSoAndLeavesTheFlagDown) {
    state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
    state.terminal.gConnection.PbxPwd = QStringLiteral("pw");
    // The simulator goes silent after the LOGI line, so the script waits for a password prompt
    // that never comes.
    frmTerminal *w = telnet({QStringLiteral("--silent-after"), QStringLiteral("LOGI ADMIN1")});
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction interrupted. Please try again"));
    // Longer than the one-second pause before the first line, so that the cancel meets the script
    // while it waits for the answer.
    cancelAfter(1500);
    w->mnuDial_Click();
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Information);
    EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("Trelvane 6.1"));
    // A flag left up would make the next command look interrupted before it had begun.
    EXPECT_FALSE(state.terminal.gScriptInterrupted);
    expectFinished(w);
}

TEST_F(MenuCommands, systemLoginOnAPortThatCannotBeOpenedEndsAfterItsMessage) {
    // A direct connection makes the command open the serial port; over telnet the missing device
    // would not be noticed.
    state.terminal.gConnection.ConnType = 1;
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), dir.filePath(QStringLiteral("no-such-tty")));
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(3);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Port 3 can not be opened"));
    w->mnuDial_Click();
    // User and password are not set here, so both would be asked for if the command went on after
    // the failed open. The count covers messages and input boxes together.
    EXPECT_EQ(prompter.asked().size(), 1u);   // no user or password box
}

TEST_F(MenuCommands, logoutOverTelnetLogsOut) {
    frmTerminal *w = telnet();
    w->txtSys()->setPlainText(QStringLiteral("left over"));
    w->mnuLogoff_Click();
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("LOGO<0d>")));
    EXPECT_EQ(received(), QStringLiteral("LOGO<0d>"));
    EXPECT_TRUE(w->txtSys()->toPlainText().isEmpty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(MenuCommands, anInterruptedLogoutAdvisesByTheKindOfConnection) {
    for (const bool overModem : {false, true}) {
        SCOPED_TRACE(overModem ? "modem" : "telnet");
        // Silence after LOGO keeps the logout waiting, so that the cancel below is what ends it.
        const QStringList silent{QStringLiteral("--silent-after"), QStringLiteral("LOGO")};
        frmTerminal *w = overModem ? modem(silent) : telnet(silent);
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        // Nothing has been dialled in this case, so the serial line is still closed; over telnet
        // the fixture has already connected.
        if (overModem)
            w->OpenLine();
        testsupport::ScriptedPrompter prompter;
        if (overModem)
            prompter.answer(platform::Answer::OK, QStringLiteral("Please, close the Modem connection manually\rby typing '+++' - "
                                                                 "the following prompt must be 'OK\rThen, Type 'ATH' followed by <enter>"));
        else
            prompter.answer(platform::Answer::OK, QStringLiteral("Please log out at the PBX yourself"));
        cancelAfter(700);
        w->mnuLogoff_Click();
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
        // Both sides are truth values: the hint about "+++" must be in the status panel for the
        // modem and must not be there for telnet.
        EXPECT_EQ(w->panel(QStringLiteral("Status"))->text() == QStringLiteral("To exit, press '+++' then ATH"), overModem);
        EXPECT_FALSE(state.terminal.gScriptInterrupted);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
        prompter.verifyAllUsed();
        next();
    }
}

TEST_F(MenuCommands, dialSendsTheNumberAndABusyLineIsNamed) {
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "connect");
        state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
        // pbxsim gives the text after --dial-answer in reply to the dial command; without it the
        // call ends in CONNECT 9600.
        frmTerminal *w = modem(busy ? QStringList{QStringLiteral("--dial-answer"), QStringLiteral("BUSY")} : QStringList{});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        {
            testsupport::ScriptedPrompter prompter;
            if (busy)
                prompter.answer(platform::Answer::OK, QStringLiteral("the modem answered BUSY"));
            w->mnuDialtomodem_Click();
        }
        // The initialisation string goes out as a line of its own before the number: ATZ, a
        // return, then ATDT and 0123 joined, and a return. This holds for a busy line too, since
        // the answer comes only afterwards.
        EXPECT_TRUE(received().contains(QStringLiteral("ATZ<0d>ATDT0123<0d>"))) << received().toStdString();
        if (!busy) {
            EXPECT_TRUE(w->vtterm()->text().contains(QStringLiteral("CONNECT 9600"))) << w->vtterm()->text().toStdString();
        }
        EXPECT_TRUE(w->isEnabled());
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
        // The line was opened by the command.
        EXPECT_GT(w->MSComm1()->portOpen(), 0);
        next();
    }
}

// Dial, then Logout over the modem: LOGO to the PBX, "+++" with a second's silence before and
// after it (as pbxsim measured them), then ATH.
TEST_F(MenuCommands, logoutOverTheModemEscapesWithTheGuardTimesThenHangsUp) {
    state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
    state.terminal.gModemSettings.HangupPrefix = QStringLiteral("+++");
    state.terminal.gModemSettings.HangupSuffix = QStringLiteral("ATH");
    // The same 1000 ms are given to the program and to the simulator, so a pause that is too short
    // on either side of "+++" would not count as an escape.
    state.terminal.gModemSettings.GuardTime = 1000;
    frmTerminal *w = modem({QStringLiteral("--guard-ms"), QStringLiteral("1000")});
    if (!w)
        GTEST_SKIP() << "socat is not installed";
    testsupport::ScriptedPrompter prompter;
    w->mnuDialtomodem_Click();
    // Logout has to start from a live call, otherwise the escape and hang-up checked below would
    // prove nothing.
    ASSERT_TRUE(w->vtterm()->text().contains(QStringLiteral("CONNECT")));
    w->mnuLogoff_Click();
    EXPECT_TRUE(prompter.asked().empty());
    ASSERT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("ATH<0d>")));
    // The raw text is kept beside received(), because the time stamps and the guard line are only
    // in the transcript and not in the joined bytes.
    const QString text = testsupport::ReadTranscript(transcript);
    const QString got = received();
    const qsizetype logo = got.indexOf(QStringLiteral("LOGO<0d>"));
    const qsizetype plus = got.indexOf(QStringLiteral("+++"));
    const qsizetype ath = got.indexOf(QStringLiteral("ATH<0d>"));
    // indexOf gives -1 for a missing text. With logo at 0 or more and the two comparisons, all
    // three must be present and in this order.
    EXPECT_TRUE(logo >= 0 && logo < plus && plus < ath) << got.toStdString();
    static const QRegularExpression kGuard(QStringLiteral("guard before ([0-9.]+) s after ([0-9.]+) s escape"));
    const QRegularExpressionMatch guard = kGuard.match(text);
    ASSERT_TRUE(guard.hasMatch()) << text.toStdString();
    EXPECT_GE(guard.captured(1).toDouble(), 1.0);
    EXPECT_GE(guard.captured(2).toDouble(), 1.0);
    // ATH came no sooner than the guard time after the "+++".
    QDateTime plusAt, athAt;
    // A transcript line starts with an ISO time that ends at the first blank.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QDateTime at = QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
        // Keeps the time of the first "+++" only, whereas athAt takes the last ATH line.
        if (line.contains(QStringLiteral(" recv +++")) && !plusAt.isValid())
            plusAt = at;
        if (line.contains(QStringLiteral(" recv ATH")))
            athAt = at;
    }
    // msecsTo returns 0 when either time is invalid, so a line that was not found fails here too.
    EXPECT_GE(plusAt.msecsTo(athAt), 1000);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MenuCommands, dialAsksForAMissingNumberAndDialsOnlyARealOne) {
    struct Case {
        const char *what;
        std::optional<QString> typed;
        const char *dialled;   // empty: nothing dialled
    };
    // Blanks around the number are dropped, so " 0456 " is dialled as ATDT0456. The untouched hint
    // counts as no number, just like a cancel, and neither may end up stored as one.
    const std::vector<Case> cases = {
        {"typed", QStringLiteral(" 0456 "), "ATDT0456"},
        {"cancelled", std::nullopt, ""},
        {"hint left", QStringLiteral("Please, Enter the Switch No here"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the window is opened, since the phone box copies the field then and the
        // number of the first case would otherwise remain.
        state.terminal.gConnection.PhoneOrHost.clear();
        frmTerminal *w = modem({});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        {
            testsupport::ScriptedPrompter prompter;
            prompter.answerInput(c.typed, QStringLiteral("Enter the Quorvel1 System Phone Number:"));
            w->mnuDialtomodem_Click();
            EXPECT_EQ(prompter.asked().at(0).input.title, QStringLiteral("Dial Number"));
            EXPECT_EQ(prompter.asked().at(0).input.defaultText, QStringLiteral("Please, Enter the Switch No here"));
        }
        if (*c.dialled) {
            EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QLatin1String(c.dialled)));
            EXPECT_EQ(box("phone_no")->text(), QStringLiteral("0456"));
        } else {
            // The command has already returned. Only the dial prefix is ruled out, so other bytes
            // on the line do not matter.
            EXPECT_FALSE(received().contains(QStringLiteral("ATDT"))) << received().toStdString();
            EXPECT_EQ(box("phone_no")->text(), QString());
            EXPECT_EQ(state.terminal.gConnection.PhoneOrHost, QString());
        }
        EXPECT_TRUE(w->isEnabled());
        next();
    }
}

TEST_F(MenuCommands, dialWithoutAModemOnlyOpensTheLineAndPauses) {
    for (const bool overTelnet : {false, true}) {
        SCOPED_TRACE(overTelnet ? "telnet" : "direct");
        // A number is stored so that its absence from the transcript shows the choice by
        // connection type, not a missing number.
        state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
        frmTerminal *w = overTelnet ? telnet() : direct();
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        QElapsedTimer clock;
        clock.start();
        w->mnuDialtomodem_Click();
        // A little under the full second leaves room for timer inaccuracy.
        EXPECT_GE(clock.elapsed(), 950);
        // The line is open on a direct connection; telnet leaves the serial port alone.
        EXPECT_EQ(w->MSComm1()->portOpen() > 0, !overTelnet);
        // The condition is never true, so this just runs the event loop for 200 ms and gives late
        // bytes time to reach the transcript before it is required to be empty.
        testsupport::WaitUntil([] { return false; }, 200);
        EXPECT_EQ(received(), QString());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
        next();
    }
}

TEST_F(MenuCommands, dialOnAPortThatCannotBeOpenedLeavesTheWindowUsable) {
    // Type 0 takes the modem's way through the command; the failed open must end it before
    // anything is dialled, with the single message as the only question.
    state.terminal.gConnection.ConnType = 0;
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), dir.filePath(QStringLiteral("no-such-tty")));
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(3);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Port 3 can not be opened"));
    w->mnuDialtomodem_Click();
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(MenuCommands, aCancelledDialSaysSoAndKeepsTheStoredNumber) {
    state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
    // DIALLING is neither a connection nor a failure for the script, so it keeps waiting until it
    // is cancelled.
    frmTerminal *w = modem({QStringLiteral("--dial-answer"), QStringLiteral("DIALLING")});
    if (!w)
        GTEST_SKIP() << "socat is not installed";
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction interrupted. Please, try again"));
    cancelAfter(1800);
    w->mnuDialtomodem_Click();
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Information);
    EXPECT_FALSE(state.terminal.gScriptInterrupted);
    // The cancel ends the script, not the user's choice of number, so the next Dial can use it
    // without asking.
    EXPECT_EQ(state.terminal.gConnection.PhoneOrHost, QStringLiteral("0123"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MenuCommands, aCancelledServerLoginSaysNothingAndTheNextLoginIsNotInterrupted) {
    state.terminal.gConnection.ServerUser = QStringLiteral("operator");
    state.terminal.gConnection.ServerPwd = QStringLiteral("pw");
    state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
    state.terminal.gConnection.PbxPwd = QStringLiteral("secret");
    // No terminal server: "Password:" never comes.
    frmTerminal *w = telnet();
    testsupport::ScriptedPrompter prompter;
    cancelAfter(700);
    w->menuItem(QStringLiteral("mnuserverlogon"))->trigger();
    // Unlike the system login, dial and extraction commands, a cancelled server login shows no
    // message, so no answer is queued and none may be asked for.
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_FALSE(state.terminal.gScriptInterrupted);
    // The logon that follows completes and starts the connect clock, with no message.
    w->Timer1()->stop();
    w->mnuDial_Click();
    EXPECT_TRUE(prompter.asked().empty());
    // The timer was stopped by hand just before the login, so finding it active proves that this
    // login started it.
    EXPECT_TRUE(w->Timer1()->isActive());
    // Looks for the login inside the transcript, which also holds what the cancelled server login
    // sent.
    EXPECT_TRUE(received().contains(QStringLiteral("LOGI ADMIN1<0d>secret<0d>"))) << received().toStdString();
}

TEST_F(MenuCommands, ld22ExtractionAsksForAFileOnlyWhenNoneIsOpenAndACancelSaysWhereToComeBack) {
    const QString interrupted = QStringLiteral("Extraction interrupted. Please make sure to come back to\r '>' prompt and try again");
    struct Case {
        const char *what;
        bool fileOpen;
    };
    state.region.gsRegion = QStringLiteral("EUROPE");
    // With a capture file open the command has nothing to ask. Without one it asks, and "No" lets
    // the extraction run on without a file.
    for (const Case c : {Case{"file open", true}, Case{"no file, No", false}}) {
        SCOPED_TRACE(c.what);
        frmTerminal *w = telnet();
        const QString log = dir.filePath(QStringLiteral("ld22.log"));
        if (c.fileOpen)
            w->captureFile().openPath(log);
        testsupport::ScriptedPrompter prompter;
        if (!c.fileOpen)
            prompter.answer(platform::Answer::No, QStringLiteral("Do you want to save data in a file"));
        // Queued second because the interruption comes after the question about the file; in the
        // case with an open file it is the only answer.
        prompter.answer(platform::Answer::OK, interrupted);
        // pbxsim without a system never says "REQ": the run waits until it is cancelled.
        cancelAfter(1000);
        w->menuItem(QStringLiteral("mnuLD22Extract"))->trigger();
        EXPECT_TRUE(received().startsWith(QStringLiteral("LD 22<0d>"))) << received().toStdString();
        // The cancel must not close a capture file that was open before, so the number stays 1;
        // after "No" it stays 0.
        EXPECT_EQ(state.terminal.gCaptureFileNo, c.fileOpen ? 1 : 0);
        EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Information);
        EXPECT_FALSE(state.terminal.gScriptInterrupted);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->vtterm()->isEnabled());
        prompter.verifyAllUsed();
        next();
    }
}

TEST_F(MenuCommands, propertiesAndAChosenAddressGoBackToTheConnectionDialog) {
    // An empty address book.
    state.env.gsBookmarkFile = dir.filePath(QStringLiteral("TLBookmark61.CFG"));
    state.env.gsBookmarkIniFile = dir.filePath(QStringLiteral("TLBookmarkIni.CFG"));
    state.env.gsBookmarkFile60 = dir.filePath(QStringLiteral("TLBookmark.CFG"));
    // Both files get only a heading line, so the book opens with no entries.
    for (const QString &path : {state.env.gsBookmarkFile, state.env.gsBookmarkIniFile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"Trelvane Address Book 6.1\"\r\n");
    }
    platform::Settings::saveBool(QStringLiteral("Bookmark"), QStringLiteral("ConvertfromTL60"), true);
    frmTerminal *w = open();
    // Built by hand because open() is called directly here and not through withBoxes.
    dialog = ConnectionBoxes(state.terminal);
    w->setConnectionDialog(dialog);
    w->menuItem(QStringLiteral("mnuProperties"))->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialog->isVisible());

    // The address book: a connection taken (OK) goes on to the connection dialog; Esc or Cancel
    // leaves the user in the terminal.
    QString shown;
    // Rejected comes first, so the runner left in place after the loop is the one that accepts.
    for (const int result : {QDialog::Rejected, QDialog::Accepted}) {
        SCOPED_TRACE(result);
        // Properties has just hidden the terminal and shown the dialog. Both are reset so that
        // each pass shows what its own result does.
        w->show();
        dialog->hide();
        // The answer is taken by value: the runner stays set after the loop.
        w->setModalRunner([&shown, result](QDialog &d) {
            shown = d.objectName();
            // Ends the dialog with the chosen result without running it, so no user is needed.
            d.done(result);
        });
        w->menuItem(QStringLiteral("mnuOpenAdsBook"))->trigger();
        EXPECT_EQ(shown, QStringLiteral("address_book_scr"));
        EXPECT_EQ(state.terminal.glAddressBookMode, 0);
        EXPECT_EQ(w->isVisible(), result == QDialog::Rejected);
        EXPECT_EQ(dialog->isVisible(), result == QDialog::Accepted);
    }

    // Still goes through the runner of the last pass, which records the name; shown therefore has
    // to live outside the loop.
    w->menuItem(QStringLiteral("mmnuDfltCommand"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("Modem_scr"));
}

TEST_F(MenuCommands, ignoreLineFeedTwiceLoadsFromTheUsualScriptFileAgain) {
    frmTerminal *w = open();
    QAction *ignoreLf = w->menuItem(QStringLiteral("mnuIgnoreLF"));
    // Loads the logout script afresh and returns its prompt at index 1. If too few prompts were
    // loaded it returns an empty text, and the check that the two readings differ would then fail.
    auto firstPrompt = [&] {
        EXPECT_TRUE(w->read_CommandPrompt(QStringLiteral(" LogoutDirect")));
        return state.terminal.gPrompts.size() > 1 ? state.terminal.gPrompts.at(1) : QString();
    };
    const QString usual = firstPrompt();
    ignoreLf->trigger();
    EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("LineFeed detection On"));
    // The switch acts on what is loaded, not on prompts already in memory, so the script has to be
    // read again after each toggle.
    const QString withoutLf = firstPrompt();
    EXPECT_NE(withoutLf, usual);
    EXPECT_FALSE(withoutLf.contains(QStringLiteral("vblf"), Qt::CaseInsensitive));
    ignoreLf->trigger();
    EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("LineFeed detection Off"));
    EXPECT_EQ(firstPrompt(), usual);
}

TEST_F(MenuCommands, defaultWindowsSizePlacesTheTerminalAndTheCancelBox) {
    frmTerminal *w = open();
    // Sizes and places far from the defaults, for the window and the cancel box alike, so that the
    // command has something to move.
    w->setGeometry(5, 7, 300, 200);
    w->cancelBox()->setGeometry(9, 11, 150, 90);
    w->menuItem(QStringLiteral("mnuDfltWindowsSize"))->trigger();
    // Twips come back through whole pixels (15 twips each).
    platform::ui::WidgetWindow terminal(w);
    EXPECT_NEAR(terminal.width(), w->mDfltTerminalPos.lgWidth, 15);
    EXPECT_NEAR(terminal.height(), w->mDfltTerminalPos.lgHeight, 15);
    EXPECT_NEAR(terminal.left(), w->mDfltTerminalPos.lgLeft, 15);
    EXPECT_NEAR(terminal.top(), w->mDfltTerminalPos.lgTop, 15);
    platform::ui::WidgetWindow box(w->cancelBox());
    EXPECT_NEAR(box.width(), w->cancelBox()->mDfltCancelSendPos().lgWidth, 15);
    EXPECT_NEAR(box.height(), w->cancelBox()->mDfltCancelSendPos().lgHeight, 15);
    EXPECT_NEAR(box.left(), w->cancelBox()->mDfltCancelSendPos().lgLeft, 15);
    EXPECT_NEAR(box.top(), w->cancelBox()->mDfltCancelSendPos().lgTop, 15);
}

TEST_F(MenuCommands, helpOnExtractOpensTopic504) {
    frmTerminal *w = open();
    w->menuItem(QStringLiteral("mnuHelpExtract"))->trigger();
    // Stops the test when no help window came up, because the next line uses the pointer.
    ASSERT_NE(helpapi::OpenHelpWindow(), nullptr);
    EXPECT_EQ(helpapi::OpenHelpWindow()->currentTopic(), helpapi::TopicOfContext(504));
    EXPECT_EQ(helpapi::TopicOfContext(504), QStringLiteral("data_extraction.html"));
    // The help window is reached through a free function and does not belong to the fixture, so it
    // is closed here and cannot be found by a later test.
    helpapi::QuitHelp();
}

}  // namespace
