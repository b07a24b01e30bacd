// The terminal's Call menu commands against pbxsim over telnet and, for the modem, over a socat
// pty: System Login with stored and asked credentials, Dial with the modem's answer, Logout.
#include <QAction>

#include "TerminalFixture.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

class MenuCommands : public TerminalFixture {
protected:
    MenuCommands() {
        state.terminal.gModemSettings.DialPrefix = QStringLiteral("ATDT");
        state.terminal.gModemSettings.InitString = QStringLiteral("ATZ");
    }
    ~MenuCommands() override {
        delete window.data();
        sim.stop();
        pty.stop();
    }
    frmTerminal *telnet() { return openTelnet(sim, transcript); }
    frmTerminal *modem(const QStringList &extra) {
        state.terminal.gConnection.ConnType = 0;
        return openPty(pty, sim, transcript, QStringList{QStringLiteral("--modem")} + extra);
    }
    QString received() { return Received(transcript); }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
};

TEST_F(MenuCommands, systemLoginAsksOnlyForWhatIsNotStored) {
    struct Case {
        const char *what;
        const char *user;
        const char *password;
        std::optional<QString> typedUser;
        std::optional<QString> typedPassword;
        const char *sent;
    };
    const std::vector<Case> cases = {
        {"stored", "ADMIN1", "secret", std::nullopt, std::nullopt, "<0d>LOGI ADMIN1<0d>secret<0d>"},
        {"asked", "", "", QStringLiteral("ADMIN2"), QStringLiteral("pw"), "<0d>LOGI ADMIN2<0d>pw<0d>"},
        {"password cancelled", "ADMIN1", "", std::nullopt, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.terminal.gConnection.PbxUser = QLatin1String(c.user);
        state.terminal.gConnection.PbxPwd = QLatin1String(c.password);
        frmTerminal *w = telnet();
        {
            testsupport::ScriptedPrompter prompter;
            if (c.typedUser)
                prompter.answerInput(c.typedUser, QStringLiteral("Enter Username:"));
            if (c.typedPassword || QByteArray(c.password).isEmpty())
                prompter.answerInput(c.typedPassword, QStringLiteral("Enter Password:"));
            w->mnuDial_Click();
        }
        if (*c.sent) {
            EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("<0d>"), 3000));
        }
        EXPECT_EQ(received(), QLatin1String(c.sent));
        if (c.typedUser) {
            EXPECT_EQ(state.terminal.gConnection.PbxUser, *c.typedUser);
        }
        EXPECT_TRUE(w->isEnabled());
        delete w;
        sim.stop();
    }
}

TEST_F(MenuCommands, logoutOverTelnetLogsOut) {
    frmTerminal *w = telnet();
    w->mnuLogoff_Click();
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("LOGO<0d>"), 3000));
    EXPECT_EQ(received(), QStringLiteral("LOGO<0d>"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MenuCommands, dialSendsTheNumberAndABusyLineIsNamed) {
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "connect");
        state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
        frmTerminal *w = modem(busy ? QStringList{QStringLiteral("--dial-answer"), QStringLiteral("BUSY")} : QStringList{});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        {
            testsupport::ScriptedPrompter prompter;
            if (busy)
                prompter.answer(platform::Answer::OK, QStringLiteral("the modem answered BUSY"));
            w->mnuDialtomodem_Click();
        }
        EXPECT_TRUE(received().contains(QStringLiteral("ATDT0123"))) << received().toStdString();
        EXPECT_TRUE(w->isEnabled());
        delete w;
        sim.stop();
        pty.stop();
    }
}

}  // namespace
