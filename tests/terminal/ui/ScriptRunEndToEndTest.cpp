// Terminal scripts run by the terminal window against pbxsim, over a socat pty and over telnet:
// System Login, the pre-extractions and the main extraction with both delivered script files
// (the captures equal the generator's), the overlay boxes, modem answers, a lost line, a PBX
// that stops answering, the keep-alive CR and the ASCII delay.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include "TerminalFixture.h"
#include "support/SentTrace.h"
#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"
#include "platform/SettingsKeys.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "terminal/Capture.h"
#include "terminal/CaptureFile.h"
#include "terminal/ui/TerminalRunParts.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

// The two captures agree line for line; the first differing line is named.
void ExpectSameLines(const QStringList &got, const QStringList &want) {
    // The count check does not stop the function: a short capture is reported and the loop still
    // names the first line that differs. The loop ends at the shorter list, so at() stays in
    // range, and it returns after one difference, since a single missing line would shift every
    // line after it.
    EXPECT_EQ(got.size(), want.size());
    for (qsizetype k = 0; k < std::min(got.size(), want.size()); ++k) {
        if (got.at(k) != want.at(k)) {
            ADD_FAILURE() << "line " << k << ": " << got.at(k).toStdString() << " | " << want.at(k).toStdString();
            return;
        }
    }
}

// Both kinds of line append to one string, so a test reads its output the same way over a pty and
// over telnet. Nothing here empties it and closing the capture does nothing, so a test that makes
// several rounds and reads it must clear it between them.
class RecordingSink : public CaptureSink {
public:
    void WriteSerialDataToLog(const QString &text) override { received += text; }
    void WriteTelnetDataToLog(const QString &text) override { received += text; }
    void CloseCaptureFile() override {}
    QString received;
};

// The numeric values go into capture file names through int(line): 0 for the pty, 1 for telnet.
enum class Line { Pty, Telnet };

// The pty, the simulator, the transcript and the sink are shared by all rounds of one test. A
// round that is followed by another ends by deleting the window, then stopping pbxsim, then the
// pty, so that the next connect() starts from nothing. The script lists and settings in
// state.terminal are kept from round to round, so a test puts back what a round must not inherit.
class ScriptRuns : public TerminalFixture {
protected:
    // Starts pbxsim with the extra arguments and opens the window on it; nullptr when socat is
    // missing for a pty.
    frmTerminal *connect(Line line, const QStringList &extra = {}) {
        frmTerminal *w = line == Line::Pty ? openPty(pty, sim, transcript, extra) : openTelnet(sim, transcript, extra);
        // Only the pty window has its line opened here. The telnet window is used as openTelnet()
        // returns it.
        if (w && line == Line::Pty)
            w->OpenLine();
        // The sink is attached after the line is open. A prompt that came in before that is not
        // lost: it waits in the line and reaches the sink with the first output of the run, which
        // is why telnet captures begin with ">".
        if (w)
            w->setCaptureSink(&sink);
        return w;
    }
    // Loads a small script by hand in place of read_CommandPrompt(). The three lists run in
    // parallel and entry 0 of each is a blank filler, so the first command has index 1. For {"LD
    // 81", "vblfREQ"} entry 1 becomes the command "LD 81", the prompt "\nREQ" and the command end
    // "vbcr".
    void script(const std::vector<std::pair<const char *, const char *>> &lines) {
        TerminalState &t = state.terminal;
        t.gCommands = QStringList{QString()};
        t.gPrompts = QStringList{QString()};
        t.gCommandEnds = QStringList{QString()};
        for (const auto &[command, prompt] : lines) {
            t.gCommands << QString::fromLatin1(command);
            // The prompt gets a real line feed here, as the prompts left by read_CommandPrompt()
            // have one. The command end two lines down stays the word "vbcr", and pbxsim's
            // transcript shows it arriving as a CR.
            t.gPrompts << QString::fromLatin1(prompt).replace(QStringLiteral("vblf"), QStringLiteral("\n"));
            t.gCommandEnds << QStringLiteral("vbcr");
        }
    }
    // What the PBX end took in, read from the transcript again at each call, with a CR shown as
    // "<0d>". It is the opposite direction to sink.received, which holds what the window got from
    // the PBX.
    QString received() { return Received(transcript); }

    // The initializer uses dir, which the base class has ready before the members of this class
    // are built.
    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    RecordingSink sink;
};

TEST_F(ScriptRuns, systemLoginWithBothScriptFiles) {
    // Four rounds: each line, with line feeds and without.
    for (Line line : {Line::Pty, Line::Telnet}) {
        for (bool noLf : {false, true}) {
            SCOPED_TRACE(std::string(line == Line::Pty ? "pty" : "telnet") + (noLf ? " NOLF" : ""));
            state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
            // The CR in the middle would end the password after "se" if it were sent as it stands.
            // The transcript must show "secret" in one piece.
            state.terminal.gConnection.PbxPwd = QStringLiteral("se\rcret");
            frmTerminal *w = connect(line, noLf ? QStringList{QStringLiteral("--cr-only")} : QStringList{});
            // A skip leaves the whole test body, not just the round. With the pty first in the
            // list, a machine without socat skips the telnet rounds as well.
            if (!w)
                GTEST_SKIP() << "socat is not installed";
            // The tick must match how pbxsim was started, and it is set before the script is read,
            // so that the script and the run both see the same choice.
            w->menuItem(QStringLiteral("mnuIgnoreLF"))->setChecked(noLf);
            ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" LogonPWD")));
            const RunResult result = w->process_Command(QStringLiteral(" LogonPWD"));
            EXPECT_EQ(result.outcome, RunOutcome::Completed);
            EXPECT_FALSE(state.terminal.gScriptInterrupted);
            // The password loses its control characters; pbxsim does not echo it.
            EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("secret<0d>")));
            // The whole dialogue is compared, not searched, so an extra CR or a command sent twice
            // would fail too. The wait before it is needed because another process writes the
            // transcript and may be a little behind the run.
            EXPECT_EQ(received(), QStringLiteral("<0d>LOGI ADMIN1<0d>secret<0d>"));
            EXPECT_TRUE(sink.received.contains(QStringLiteral("LOGGED IN"))) << sink.received.toStdString();
            EXPECT_TRUE(w->menuItem(QStringLiteral("mnuDial"))->isEnabled());
            delete w;
            sim.stop();
            pty.stop();
            // The sink outlives the window. Left full, the "LOGGED IN" of one round would satisfy
            // the check of the next.
            sink.received.clear();
        }
    }
}

// A PBX that ends its lines with CR alone, LF alone, CR NUL or CR LF, "Ignore Line Feed" not
// ticked, with and without a LOG file open: the script's "vblf>" prompts are met, and the LOG
// file has the answer's lines each on its own line.
TEST_F(ScriptRuns, systemLoginWithEveryFormOfLineEnd) {
    // Sixteen rounds: four line ends, with and without a LOG file, over two lines.
    for (const char *ends : {"cr", "lf", "crnul", "crlf"}) {
        for (bool withLog : {true, false}) {
            for (Line line : {Line::Pty, Line::Telnet}) {
                SCOPED_TRACE(std::string(ends) + (withLog ? " LOG" : "") + (line == Line::Pty ? " pty" : " telnet"));
                state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
                state.terminal.gConnection.PbxPwd = QStringLiteral("secret");
                const QStringList args{QStringLiteral("--line-ends"), QLatin1String(ends)};
                // The window is opened without connect() and so without the recording sink: what
                // counts here is the text in the LOG file itself.
                frmTerminal *w = line == Line::Pty ? openPty(pty, sim, transcript, args) : openTelnet(sim, transcript, args);
                if (!w)
                    GTEST_SKIP() << "socat is not installed";
                if (line == Line::Pty)
                    w->OpenLine();
                // The name holds the line end and the line, for instance login-cr-0.log for CR
                // alone over the pty, so no round reads text that another one logged.
                const QString log = dir.filePath(QStringLiteral("login-%1-%2.log").arg(QLatin1String(ends)).arg(int(line)));
                if (withLog)
                    w->captureFile().openPath(log);
                ASSERT_FALSE(w->menuItem(QStringLiteral("mnuIgnoreLF"))->isChecked());
                ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" LogonPWD")));
                // Checks the premise of the test: a script without line feeds in its prompts would
                // complete whatever the line ends were, and prove nothing.
                ASSERT_TRUE(state.terminal.gPrompts.join(QString()).contains(u'\n'));
                // The guard lives to the end of the round. If it fires, the outcome is Cancelled
                // and the next check fails, where without it the test would hang.
                CancelAfter guard(state.terminal, 20000);   // a prompt never met would wait for ever
                EXPECT_EQ(w->process_Command(QStringLiteral(" LogonPWD")).outcome, RunOutcome::Completed);
                EXPECT_FALSE(state.terminal.gScriptInterrupted);
                EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("secret<0d>")));
                EXPECT_EQ(received(), QStringLiteral("<0d>LOGI ADMIN1<0d>secret<0d>"));
                if (withLog) {
                    // The file is closed before it is read, so that the last of the text is on the
                    // disk.
                    w->mnuCloseFile_Click();
                    QFile file(log);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    const QByteArray captured = file.readAll();
                    // CR LF is expected on both sides of the line in every round, also where
                    // pbxsim sent CR or LF alone. Text run together with the line before or after
                    // it would not match.
                    EXPECT_TRUE(captured.contains("\r\nTTY #01  LOGGED IN\r\n")) << captured.toStdString();
                }
                delete w;
                sim.stop();
                pty.stop();
                // Stops at the first bad round. If prompts were never met, sixteen rounds of 20 s
                // each would take more than five minutes to say the same thing.
                if (HasFailure())
                    return;
            }
        }
    }
}

// Overlay answers are looked for on the serial line; over telnet the wait goes on to its prompt.
TEST_F(ScriptRuns, overlayRefusedRetryThenAbortOnTheSerialLineOnly) {
    for (Line line : {Line::Pty, Line::Telnet}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "telnet");
        // pbxsim is told to refuse LD 81, the first command of the script below, so "REQ" does not
        // come on either line.
        frmTerminal *w = connect(line, {QStringLiteral("--ovl309"), QStringLiteral("LD 81")});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        script({{"LD 81", "vblfREQ"}, {"CNT", "vblfREQ"}});
        testsupport::ScriptedPrompter prompter;
        if (line == Line::Pty) {
            // The two answers are used in order. Retry sends the refused command again and brings
            // the same box back, and Abort then ends the run. That gives "LD 81" twice in the
            // transcript and no "CNT".
            prompter.answer(platform::Answer::Retry, QStringLiteral("you do not have access to this overlay"));
            prompter.answer(platform::Answer::Abort, QStringLiteral("you do not have access to this overlay"));
            EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
            EXPECT_EQ(received(), QStringLiteral("LD 81<0d>LD 81<0d>"));
            EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("Insufficient Overlay Access Privileges"));
        } else {
            // Over telnet no box appears, so nothing but this guard ends the wait. One "LD 81" and
            // an empty message list show that the refusal was passed over and not answered unseen.
            CancelAfter guard(state.terminal, 3000);   // "REQ" never comes
            EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
            EXPECT_EQ(received(), QStringLiteral("LD 81<0d>"));
            EXPECT_TRUE(prompter.messages().empty());
        }
        EXPECT_TRUE(state.terminal.gScriptInterrupted);
        // The flag is in the shared state and would still be set when the telnet round starts.
        state.terminal.gScriptInterrupted = false;
        delete w;
        sim.stop();
        pty.stop();
    }
}

TEST_F(ScriptRuns, modemAnswersOverTheSerialLine) {
    struct Case {
        const char *what;
        QStringList args;
        const char *section;
        RunOutcome outcome;
        const char *answer;
    };
    // In the second case pbxsim has nine RING BACKs to send before its NO ANSWER. The run must
    // stop at the eighth, so the answer reported is "RING BACK", and a run that waited longer
    // would report something else. The third case dials through and reports no answer at all.
    const std::vector<Case> cases = {
        {"BUSY at dial", {QStringLiteral("--modem"), QStringLiteral("--dial-answer"), QStringLiteral("BUSY")}, " Dial",
         RunOutcome::ModemStop, "BUSY"},
        {"eight RING BACKs", {QStringLiteral("--modem"), QStringLiteral("--ring-backs"), QStringLiteral("9"),
                              QStringLiteral("--dial-answer"), QStringLiteral("NO ANSWER")}, " Dial", RunOutcome::ModemStop, "RING BACK"},
        {"connected", {QStringLiteral("--modem")}, " Dial", RunOutcome::Completed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The tests use ConnType 0 for a modem, 1 for a direct line and 2 for telnet. It has to be
        // 0 here for the modem's answers to count.
        state.terminal.gConnection.ConnType = 0;
        state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
        state.terminal.gModemSettings.DialPrefix = QStringLiteral("ATDT");
        state.terminal.gModemSettings.InitString = QStringLiteral("ATZ");
        frmTerminal *w = connect(Line::Pty, c.args);
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(w->read_CommandPrompt(QLatin1String(c.section)));
        const RunResult result = w->process_Command(QLatin1String(c.section));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.modemAnswer, QLatin1String(c.answer));
        // A stop by the modem is told by the outcome alone. The interrupted flag, which a
        // cancelled run sets, stays clear.
        EXPECT_FALSE(state.terminal.gScriptInterrupted);
        delete w;
        sim.stop();
        pty.stop();
    }
}

TEST_F(ScriptRuns, modemDialLogonThenEscapeWithGuardTimesAndHangUp) {
    state.terminal.gConnection.ConnType = 0;
    state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
    state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
    state.terminal.gConnection.PbxPwd = QStringLiteral("secret");
    state.terminal.gModemSettings.DialPrefix = QStringLiteral("ATDT");
    state.terminal.gModemSettings.InitString = QStringLiteral("ATZ");
    state.terminal.gModemSettings.HangupPrefix = QStringLiteral("+++");
    state.terminal.gModemSettings.HangupSuffix = QStringLiteral("ATH");
    // Set above the 300 ms that pbxsim is started with below, so that small delays in timing do
    // not make it refuse the escape.
    state.terminal.gModemSettings.GuardTime = 400;
    frmTerminal *w = connect(Line::Pty, {QStringLiteral("--modem"), QStringLiteral("--guard-ms"), QStringLiteral("300")});
    if (!w)
        GTEST_SKIP() << "socat is not installed";
    // The three sections run in one window over one line, and each builds on the one before:
    // without the dialled connection there is no PBX to log on to, and without the logon nothing
    // to log out from. Each read_CommandPrompt() replaces the commands that process_Command() will
    // run.
    for (const char *section : {" Dial", " LogonPWD", " LogoutModem"}) {
        SCOPED_TRACE(section);
        ASSERT_TRUE(w->read_CommandPrompt(QLatin1String(section)));
        EXPECT_EQ(w->process_Command(QLatin1String(section)).outcome, RunOutcome::Completed);
    }
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("hung up")));
    // The dial command is the prefix and the number joined, "ATDT" and "0123". No CR stands
    // between "+++" and "ATH": a CR after the escape would break the silence that has to follow
    // it.
    EXPECT_EQ(received(), QStringLiteral("ATZ<0d>ATDT0123<0d><0d>LOGI ADMIN1<0d>secret<0d>LOGO<0d>+++ATH<0d>"));
    // The escape came with the guard time of silence on both sides.
    const QString text = testsupport::ReadTranscript(transcript);
    // pbxsim writes one line about the escape. Split at blanks, word 2 is the silence before it
    // and word 5 the silence after it, both in seconds, and word 7 is the verdict. The 300 ms
    // asked for is therefore 0.3 below.
    const qsizetype at = text.indexOf(QStringLiteral("guard before "));
    ASSERT_GE(at, 0) << text.toStdString();
    const QStringList words = text.mid(at).section(u'\n', 0, 0).split(u' ');
    // Word 7 is read further down, so at least eight words must be there before at() is used.
    ASSERT_GE(words.size(), 8);
    EXPECT_GE(words.at(2).toDouble(), 0.3);
    EXPECT_GE(words.at(5).toDouble(), 0.3);
    EXPECT_EQ(words.at(7), QStringLiteral("escape"));
    EXPECT_TRUE(sink.received.contains(QStringLiteral("LOGGED OUT"))) << sink.received.toStdString();
}

// The carrier goes in the middle of a run over a modem: the run ends at once as a lost line, and
// the printout that came before it is in the capture.
TEST_F(ScriptRuns, aCarrierLostMidRunIsALostLineWithThePrintoutCaptured) {
    state.terminal.gConnection.ConnType = 0;
    state.terminal.gConnection.PhoneOrHost = QStringLiteral("0123");
    state.terminal.gModemSettings.DialPrefix = QStringLiteral("ATDT");
    state.terminal.gModemSettings.InitString = QStringLiteral("ATZ");
    // The option makes pbxsim drop the carrier after its answer to ISS, so the dialling completes
    // normally and the loss falls inside the second script.
    frmTerminal *w = connect(Line::Pty, {QStringLiteral("--modem"), QStringLiteral("--system"), QStringLiteral("small"),
                                         QStringLiteral("--first-pre-extraction"), QStringLiteral("--no-carrier-after"),
                                         QStringLiteral("ISS")});
    if (!w)
        GTEST_SKIP() << "socat is not installed";
    ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" Dial")));
    EXPECT_EQ(w->process_Command(QStringLiteral(" Dial")).outcome, RunOutcome::Completed);
    ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" RunPreSysExtract")));
    const RunResult result = w->process_Command(QStringLiteral(" RunPreSysExtract"));
    EXPECT_EQ(result.outcome, RunOutcome::LineLost);
    // The last line of the printout and the modem's own NO CARRIER stand next to each other:
    // nothing was cut off when the line was found lost.
    EXPECT_TRUE(sink.received.contains(QStringLiteral("ISSUE     40 +\r\nNO CARRIER"))) << sink.received.toStdString();
    // "****" is the command that ends this script. Its absence shows that no further command went
    // out after the loss.
    EXPECT_FALSE(received().contains(QStringLiteral("****")));
    EXPECT_TRUE(testsupport::ReadTranscript(transcript).contains(QStringLiteral("hung up")));
}

TEST_F(ScriptRuns, printoutWordsDoNotStopADirectLineButNoCarrierEndsAModemLine) {
    // The same script and the same words in both rounds. Only ConnType differs, 1 for the direct
    // line and 0 for the modem.
    for (int connType : {1, 0}) {
        SCOPED_TRACE(connType);
        state.terminal.gConnection.ConnType = static_cast<int16_t>(connType);
        frmTerminal *w = connect(Line::Pty);
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        // SAY makes pbxsim print the words that follow it, so modem words come back as ordinary
        // PBX output.
        script({{"SAY LBSY 1 BUSY ERROR", "vblf>"}, {"SAY NO CARRIER", "vblf>"}, {"SAY LAST", "LAST"}});
        const RunResult result = w->process_Command(QStringLiteral("mine"));
        // The modem round must end as LineLost and not as ModemStop: the BUSY and ERROR of the
        // first command are passed over there too, and only NO CARRIER in the second ends the run.
        EXPECT_EQ(result.outcome, connType == 1 ? RunOutcome::Completed : RunOutcome::LineLost);
        EXPECT_TRUE(sink.received.contains(QStringLiteral("LBSY 1 BUSY ERROR")));
        // On the modem line the third command is never sent, so its output must be missing and not
        // merely late.
        EXPECT_EQ(sink.received.contains(QStringLiteral("LAST\r\n")), connType == 1);
        delete w;
        sim.stop();
        pty.stop();
        sink.received.clear();
    }
}

TEST_F(ScriptRuns, aDroppedTelnetLinkIsALostLineWithEveryByteCaptured) {
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--drop-after"), QStringLiteral("900")});
    script({{"PRINTOUT 100", "END OF PRINTOUT"}, {"LD 22", "REQ"}});
    EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::LineLost);
    // Exactly the 900 bytes after which pbxsim drops the link. The count takes in the waiting ">"
    // and the echo, so one byte lost or handed on twice would show.
    EXPECT_EQ(sink.received.size(), 900);
    // The prompt waiting since the link came up, then the echo and the printout up to the drop.
    EXPECT_TRUE(sink.received.startsWith(QStringLiteral(">PRINTOUT 100\r\nLINE 000001"))) << sink.received.left(40).toStdString();
    // The second command is not sent into the dead link.
    EXPECT_EQ(received(), QStringLiteral("PRINTOUT 100<0d>"));
}

TEST_F(ScriptRuns, aSilentPbxGetsTheUnlockCrThenTheQuestion) {
    for (Line line : {Line::Telnet, Line::Pty}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "telnet");
        frmTerminal *w = connect(line, {QStringLiteral("--silent-after"), QStringLiteral("LD 22")});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        // The runner's clock goes 200 times as fast, so 90 s pass in 0.45 s of real time.
        w->runParts().setClockSpeed(200);   // 90 s in less than half a second
        script({{"LD 22", "vblfREQ"}, {"ISS", "vblfREQ"}});
        testsupport::ScriptedPrompter prompter;
        // Yes to the question gives the run up, which is reported as cancelled and sets the
        // interrupted flag.
        prompter.answer(platform::Answer::Yes, QStringLiteral("System seems to hang for more than 3 minutes."));
        EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
        // The question may come before pbxsim has taken the unlock CR in.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return received() == QStringLiteral("LD 22<0d><0d>"); }));
        // Compared once more after the wait so that a failure prints what was received, where the
        // wait alone says only that it ran out.
        EXPECT_EQ(received(), QStringLiteral("LD 22<0d><0d>"));
        EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("System hanging"));
        EXPECT_TRUE(state.terminal.gScriptInterrupted);
        state.terminal.gScriptInterrupted = false;
        delete w;
        sim.stop();
        pty.stop();
    }
}

// With the ASCII delay the command goes out a character at a time, each followed by the delay;
// the keep-alive CR then goes alone, without it. The writes and their times are the program's
// own, as the line notified them.
TEST_F(ScriptRuns, asciiDelaySpacingAndTheKeepAliveCrInTheTranscript) {
    frmTerminal *w = connect(Line::Pty);
    if (!w)
        GTEST_SKIP() << "socat is not installed";
    // The value counts tenths of a millisecond: 1500 / 10 = 150 ms. The menu item on the next line
    // has to be ticked as well.
    state.terminal.gAsciiDelay = 1500;   // 150 ms after each character
    w->menuItem(QStringLiteral("mnuASCIIDelay"))->setChecked(true);
    w->runParts().setClockSpeed(10);   // the keep-alive's 5 s in half a second
    script({{"LD 2", "NEVER"}});
    // Index 1 is the first command, after the blank filler. With a single character the expected
    // writes are easy to count: "*", its CR, and the keep-alive CR. The prompt "NEVER" does not
    // come, so the run stays waiting until the keep-alive is due.
    state.terminal.gCommands[1] = QStringLiteral("*");
    // Attached before the run so that the very first write is recorded.
    testsupport::SentTrace trace(*w->MSComm1());
    // The run is cancelled once the keep-alive CR went out (or after a long while).
    QElapsedTimer waited;
    // Measures real time, which setClockSpeed() does not touch. Without the 60 s limit a
    // keep-alive that never came would leave the test waiting for ever.
    waited.start();
    QTimer poll;
    // process_Command() does not return while the run lasts, so the cancel has to come from a
    // timer that fires while the run waits. The lambda holds references to locals of the test, and
    // the timer is stopped as soon as the run is over.
    QObject::connect(&poll, &QTimer::timeout, w, [&] {
        if (trace.writes().size() >= 3 || waited.elapsed() > 60000)
            state.terminal.gbCancelSend = true;
    });
    poll.start(20);
    EXPECT_EQ(w->process_Command(QStringLiteral("keep")).outcome, RunOutcome::Cancelled);
    poll.stop();
    // "*" and its CR one by one, then the keep-alive CR alone.
    ASSERT_GE(trace.writes().size(), 3u) << trace.texts().join(u'|').toStdString();
    // Only the first three writes are compared: another keep-alive CR may go out before the timer
    // sees the third and the cancel takes effect.
    EXPECT_EQ(trace.texts().mid(0, 3), (QStringList{QStringLiteral("*"), QStringLiteral("<0d>"), QStringLiteral("<0d>")}));
    // A lower limit only, since a busy machine can make the gap longer but never shorter.
    EXPECT_GE(trace.writes()[1].atMs - trace.writes()[0].atMs, 150);
    // All of it reached the PBX end, in order.
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("<0d>")));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return received().startsWith(QStringLiteral("*<0d><0d>")); })) << received().toStdString();
}

// The pre-extraction results and the window's values that Data Extraction would set, taken from
// the generator's capture of the system.
void setFromCapture(const loggen::SystemDescription &system, const loggen::Capture &capture, LoadState &state, frmTerminal &w) {
    // Must be called before the run, since the scripts take their slots, shelves and release from
    // these fields. Each call writes them all again, so the values of one system do not stay
    // behind for the next. The lists keep the order of the capture.
    TerminalState &t = state.terminal;
    QStringList units;
    // Entry 0 is a blank filler, as in the script lists, so the first slot has index 1. The loop
    // that marks the slot types skips it with mid(1).
    QStringList ipeSlots{QString()};
    QStringList shelves;
    bool setList = false;
    for (const loggen::CaptureLine &line : capture.lines) {
        // The block name decides which list a line feeds, since IDC1 and IDC2 lines begin alike.
        // mid(5) drops ".IDC" and the blank, so ".IDC 4" gives "4". The shelf lines have one
        // letter more and drop six characters.
        if (line.block == u"IDC1" && line.text.startsWith(QStringLiteral(".IDC")))
            units << line.text.mid(5);
        if (line.block == u"IDC2" && line.text.startsWith(QStringLiteral(".IDC ")))
            ipeSlots << line.text.mid(5);
        if (line.block == u"IDCS" && line.text.startsWith(QStringLiteral(".IDCS ")))
            shelves << line.text.mid(6);
        // Once found the flag stays true, so one "REQ  LST" anywhere in the capture is enough.
        setList = setList || line.text == u"REQ  LST";
    }
    // redim() takes the last index, not the count: three units give columns 0 to 2. The units go
    // into row 1.
    t.gaTermUnconfigUnits.redim(1, static_cast<int>(units.size()) - 1);
    for (int k = 0; k < units.size(); ++k)
        t.gaTermUnconfigUnits(1, k) = units.at(k);
    t.gaTermIpeSlots = ipeSlots;
    // 51 entries give the indexes 0 to 50, and the slot number itself is the index: slot 4 marks
    // gaTermSlots[4]. A slot number above 50 would be outside the vector.
    t.gaTermSlots.assign(51, tSmallSlot{});
    for (const QString &slot : ipeSlots.mid(1))
        t.gaTermSlots[static_cast<std::size_t>(slot.toInt())].SlotType = QStringLiteral("IPE");
    t.gaTermIpeShelves = shelves;
    t.gaTermCntMatrix = {tCntRow{0, 1}};
    t.gbMsmnUnrestricted = true;
    // Release and issue are joined with a dot: 25 and 40 become "25.40".
    w.msPbxRelease = system.release + u'.' + system.issue;
    w.msMachineType = system.machineType;
    w.msGenericSuffix = system.genericSuffix;
    // The window keeps this as the word "True" or "False", not as a bool.
    w.msTermLoopFlagged = setList ? QStringLiteral("True") : QStringLiteral("False");
}

TEST_F(ScriptRuns, mainExtractionGivesTheGeneratorsCaptureLineForLine) {
    struct Case {
        const char *system;
        const char *section;
    };
    // Class 34, class 22 and class 33, each with the main script Data Extraction loads for it.
    for (const Case &c : {Case{"small", " RunFBPRlsExtractionVNT34"}, Case{"large", " RunFBPRlsExtractionNT"},
                          Case{"class33", " RunFBPRlsExtractionLarge"}}) {
        loggen::SystemDescription system;
        ASSERT_TRUE(loggen::SystemByName(QLatin1String(c.system), &system));
        const loggen::Capture capture = loggen::BuildCapture(system);
        // The HEADER and TRAILER blocks have no counterpart in what the sink receives, so they are
        // left out before the comparison.
        QStringList expected;
        for (const loggen::CaptureLine &line : capture.lines)
            if (line.block != u"HEADER" && line.block != u"TRAILER")
                expected << line.text;
        for (Line line : {Line::Pty, Line::Telnet}) {
            for (bool noLf : {false, true}) {
                SCOPED_TRACE(std::string(c.system) + (line == Line::Pty ? " pty" : " telnet") + (noLf ? " NOLF" : ""));
                // The fixture's line and the connection type must agree: 1 is the direct line, 2
                // is telnet.
                state.terminal.gConnection.ConnType = line == Line::Pty ? 1 : 2;
                QStringList args{QStringLiteral("--system"), QLatin1String(c.system)};
                if (noLf)
                    args << QStringLiteral("--cr-only");
                frmTerminal *w = connect(line, args);
                if (!w)
                    GTEST_SKIP() << "socat is not installed";
                w->menuItem(QStringLiteral("mnuIgnoreLF"))->setChecked(noLf);
                // Comes after connect(), because it also fills fields of the window, and before
                // the script is read and run.
                setFromCapture(system, capture, state, *w);
                ASSERT_TRUE(w->read_CommandPrompt(QLatin1String(c.section)));
                testsupport::ScriptedPrompter prompter;
                prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
                // The commands are those of the section read above, which differs for each class.
                // The name given here stays the same for all three and tells which kind of run it
                // is.
                EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Completed);
                QString text = sink.received;
                if (text.startsWith(u'>'))
                    text.remove(0, 1);   // the prompt shown when the link came up
                // Without line feeds the sink gets CR alone between lines, so the text has to be
                // split there. Splitting at CR LF would give one single line.
                QStringList got = text.split(noLf ? QStringLiteral("\r") : QStringLiteral("\r\n"));
                // The run ends on the PBX prompt, which has no line end after it and so is the
                // last piece of the split. takeLast() also removes it, as the generator's lines do
                // not have it.
                EXPECT_EQ(got.takeLast(), QStringLiteral(">"));
                for (QString &l : got)
                    l = l.trimmed();
                QStringList want = expected;
                for (QString &l : want)
                    l = l.trimmed();
                ExpectSameLines(got, want);
                delete w;
                sim.stop();
                pty.stop();
                sink.received.clear();
            }
        }
    }
}

TEST_F(ScriptRuns, secondPreExtractionGivesTheGeneratorsPreExtractionCapture) {
    struct Case {
        const char *system;
        const char *section;
    };
    for (const Case &c : {Case{"small", " RunSysExtractVNT34"}, Case{"large", " RunSysExtractLarge"}}) {
        const loggen::SystemDescription system =
            QByteArray(c.system) == "small" ? loggen::SmallSystem() : loggen::LargeSystem();
        // Brings both sides to one form: "A\r\nB\rC" becomes A, B, C. Blank lines and outer blanks
        // fall away, so captures with CR LF and with CR alone can be compared with the same
        // expected list. The text is taken by value because it is changed in place.
        auto lines = [](QString text) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            QStringList out;
            for (const QString &line : text.split(u'\n'))
                if (!line.trimmed().isEmpty())
                    out << line.trimmed();
            return out;
        };
        const QStringList expected = lines(QString::fromLatin1(loggen::PreExtractionBytes(system)));
        for (Line line : {Line::Pty, Line::Telnet}) {
            for (bool noLf : {false, true}) {
                SCOPED_TRACE(std::string(c.system) + (line == Line::Pty ? " pty" : " telnet") + (noLf ? " NOLF" : ""));
                QStringList args{QStringLiteral("--system"), QLatin1String(c.system), QStringLiteral("--pre-extraction")};
                if (noLf)
                    args << QStringLiteral("--cr-only");
                frmTerminal *w = connect(line, args);
                if (!w)
                    GTEST_SKIP() << "socat is not installed";
                w->menuItem(QStringLiteral("mnuIgnoreLF"))->setChecked(noLf);
                setFromCapture(system, loggen::BuildCapture(system), state, *w);
                // One file for each round, for instance pe2-small-0-1.txt for the small system
                // over the pty without line feeds.
                const QString temp = dir.filePath(QStringLiteral("pe2-%1-%2-%3.txt").arg(QLatin1String(c.system)).arg(int(line)).arg(int(noLf)));
                // The temporary capture is opened and mbPreExtraction set before the run, so that
                // the file has the output from the first byte. It is closed before it is read
                // back.
                w->captureFile().openTempCapture(temp);
                w->mbPreExtraction = true;
                ASSERT_TRUE(w->read_CommandPrompt(QLatin1String(c.section)));
                EXPECT_EQ(w->process_Command(QStringLiteral(" RunSysExtract")).outcome, RunOutcome::Completed);
                w->captureFile().closeTempCapture();
                QFile file(temp);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QStringList got = lines(QString::fromLatin1(file.readAll()));
                // The capture begins with the prompt the pre-extraction found waiting; over a pty
                // no prompt was waiting.
                if (!got.isEmpty() && u'>' + got.first() == expected.first())
                    got.first().prepend(u'>');
                ExpectSameLines(got, expected);
                delete w;
                sim.stop();
                pty.stop();
            }
        }
    }
}

TEST_F(ScriptRuns, firstPreExtractionCapturesVersionAndRelease) {
    for (Line line : {Line::Pty, Line::Telnet}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "telnet");
        frmTerminal *w = connect(line, {QStringLiteral("--system"), QStringLiteral("small")});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        const QString temp = dir.filePath(QStringLiteral("pe1-%1.txt").arg(int(line)));
        w->captureFile().openTempCapture(temp);
        w->mbPreExtraction = true;
        ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" RunPreSysExtract")));
        EXPECT_EQ(w->process_Command(QStringLiteral(" RunPreSysExtract")).outcome, RunOutcome::Completed);
        w->captureFile().closeTempCapture();
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        // The three lines are searched as one piece, so they must follow each other directly, each
        // with CR LF.
        EXPECT_TRUE(text.contains(QStringLiteral("REQ  ISS\r\nVERSION   2111\r\nRELEASE   25\r\n"))) << text.toStdString();
        // The temporary capture does not take the output away from the screen: the same text must
        // be in the window too.
        EXPECT_TRUE(w->txtSys()->toPlainText().contains(QStringLiteral("VERSION   2111")));
        delete w;
        sim.stop();
        pty.stop();
    }
}

TEST_F(ScriptRuns, serverLoginAnswersTheTerminalServer) {
    // The blanks around the name and the ESC after the password must not reach the server. The
    // transcript has to show "operator" and "pw", each followed by its CR only.
    state.terminal.gConnection.ServerUser = QStringLiteral(" operator ");
    state.terminal.gConnection.ServerPwd = QStringLiteral("pw\x1b");
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--server-login")});
    // Waits until the server's question is on the screen, so the run begins with the question
    // already received.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->vtterm()->text().contains(QStringLiteral("Username:")); }));
    ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" ServerLogon")));
    EXPECT_EQ(w->process_Command(QStringLiteral(" ServerLogon")).outcome, RunOutcome::Completed);
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("pw<0d>")));
    EXPECT_EQ(received(), QStringLiteral("operator<0d>pw<0d>"));
}

// The LD22 Extraction script against an older release: the capture holds what the script asks
// for, in the short LD 22 capture's lines.
TEST_F(ScriptRuns, ld22ExtractionGetsTheShortCapturesDialogue) {
    const loggen::Dialogue dialogue = loggen::ShortLd22Dialogue(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32")));
    // What the script's commands get: each asked exchange's echo and printout.
    const QStringList asked{QStringLiteral("LD 22"), QStringLiteral("ISS"), QStringLiteral("TID"), QStringLiteral("PRT"),
                            QStringLiteral("PKG"), QStringLiteral("SLT"), QStringLiteral("****")};
    QStringList expected;
    // Index of the next command looked for. The exchanges are gone through once and in order:
    // until "LD 22" is found nothing else can match, after it only "ISS", and so on. Exchanges the
    // script does not ask for are passed over together with their printouts.
    qsizetype next = 0;
    for (const loggen::Exchange &e : dialogue.exchanges) {
        if (next < asked.size() && e.answer == asked.at(next)) {
            ++next;
            // Prompt and answer stand on one line of the capture, as the PBX echoes the command
            // behind its prompt: ">" and "LD 22" give ">LD 22".
            expected << (e.prompt + e.answer).trimmed();
            for (const loggen::CaptureLine &l : e.printout)
                expected << l.text.trimmed();
        }
    }
    // All seven commands must have been found. With fewer, the expected list would be short and
    // the comparison below would blame the run for it.
    ASSERT_EQ(next, asked.size());
    expected.first().remove(0, 1);   // the ">" before LD 22 came when the line opened
    for (Line line : {Line::Pty, Line::Telnet}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "telnet");
        frmTerminal *w = connect(line, {QStringLiteral("--system"), QStringLiteral("large"), QStringLiteral("--ld22"), QStringLiteral("19.32")});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral("LD22Extraction")));
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
        EXPECT_EQ(w->process_Command(QStringLiteral("LD22Extraction")).outcome, RunOutcome::Completed);
        QString text = sink.received;
        if (text.startsWith(u'>'))
            text.remove(0, 1);
        QStringList got = text.split(QStringLiteral("\r\n"));
        EXPECT_EQ(got.takeLast(), QStringLiteral(">"));
        for (QString &l : got)
            l = l.trimmed();
        ExpectSameLines(got, expected);
        // Checks against a fixed value as well, so that the test does not rest on the generator
        // alone: the current small system prints 2111 where the older release prints 1911.
        EXPECT_TRUE(got.contains(QStringLiteral("VERSION   1911")));
        delete w;
        sim.stop();
        pty.stop();
        sink.received.clear();
    }
}

// pbxsim sends every answer in two chunks, the second beginning inside the prompt; the runner's
// chunk steps take output out of the line (a small MaxBuffer), and the prompt is still found.
TEST_F(ScriptRuns, aPromptSplitAcrossOutputChunksIsFound) {
    // Saved before the first window of the test is opened, so that all four rounds run with it.
    platform::Settings::save(settingskeys::kEnvironment, settingskeys::environment::kMaxBuffer, QStringLiteral("40"));
    for (Line line : {Line::Pty, Line::Telnet}) {
        for (bool noLf : {false, true}) {
            SCOPED_TRACE(std::string(line == Line::Pty ? "pty" : "telnet") + (noLf ? " NOLF" : ""));
            QStringList args{QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--first-pre-extraction"),
                             QStringLiteral("--split-prompts"), QStringLiteral("--split-pause-ms"), QStringLiteral("250")};
            if (noLf)
                args << QStringLiteral("--cr-only");
            frmTerminal *w = connect(line, args);
            if (!w)
                GTEST_SKIP() << "socat is not installed";
            w->menuItem(QStringLiteral("mnuIgnoreLF"))->setChecked(noLf);
            w->runParts().setClockSpeed(20);   // a hang would meet the watchdog's question at once
            ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" RunPreSysExtract")));
            EXPECT_EQ(w->process_Command(QStringLiteral(" RunPreSysExtract")).outcome, RunOutcome::Completed);
            EXPECT_FALSE(state.terminal.gScriptInterrupted);
            // Proves that pbxsim really split its answers. Without this check the test would also
            // pass if the option did nothing.
            EXPECT_TRUE(testsupport::ReadTranscript(transcript).contains(QStringLiteral("second chunk")));
            // Each command went out once, with no keep-alive or unlock CR between them: the halves
            // of a prompt were joined without the run taking the PBX for silent.
            EXPECT_EQ(received(), QStringLiteral("LD 22<0d>ISS<0d>****<0d>"));
            EXPECT_TRUE(sink.received.contains(QStringLiteral("VERSION   2111"))) << sink.received.toStdString();
            delete w;
            sim.stop();
            pty.stop();
            sink.received.clear();
        }
    }
}

// Garbage and the words "BUSY" and "ERROR" inside printouts do not end a run on a direct line.
TEST_F(ScriptRuns, garbageAndModemWordsInsidePrintoutsDoNotBreakTheRun) {
    for (Line line : {Line::Pty, Line::Telnet}) {
        SCOPED_TRACE(line == Line::Pty ? "pty" : "telnet");
        // Neither type is the modem's 0, so the modem words in the printouts are plain text in
        // both rounds.
        state.terminal.gConnection.ConnType = line == Line::Pty ? 1 : 2;
        frmTerminal *w = connect(line, {QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--first-pre-extraction"),
                                        QStringLiteral("--garbage-in"), QStringLiteral("ISS"), QStringLiteral("--words-in"),
                                        QStringLiteral("LD 22")});
        if (!w)
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(w->read_CommandPrompt(QStringLiteral(" RunPreSysExtract")));
        const RunResult result = w->process_Command(QStringLiteral(" RunPreSysExtract"));
        EXPECT_EQ(result.outcome, RunOutcome::Completed);
        EXPECT_TRUE(result.modemAnswer.isEmpty());
        EXPECT_EQ(received(), QStringLiteral("LD 22<0d>ISS<0d>****<0d>"));
        // The first two are the modem words from the LD 22 answer. "GARBAGE END" shows that the
        // capture goes on past the garbage, and "REQ  ****" that the script reached its last
        // command.
        for (const char *seen : {"LBSY 1 BUSY", "ERROR 0102", "GARBAGE END", "REQ  ****"})
            EXPECT_TRUE(sink.received.contains(QLatin1String(seen))) << seen;
        delete w;
        sim.stop();
        pty.stop();
        sink.received.clear();
    }
}

// A cancel while a telnet wait takes a long printout: the run ends cancelled, what is waiting is
// drained into the capture once, and nothing the search held is handed on again.
TEST_F(ScriptRuns, aCancelDuringATelnetWaitDrainsOnce) {
    // The printout is sent at a limited speed, so that the cancel falls while lines are still
    // arriving and not after the end.
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--baud"), QStringLiteral("38400")});
    w->runParts().setClockSpeed(20);
    script({{"PRINTOUT 400", "NEVER"}});
    // The cancel comes once a good part of the printout has arrived (or after a long while),
    // whatever the machine's speed.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, w, [&] {
        // Counts the lines already handed to the sink and those still waiting in the line, since
        // the wait may not have passed them on yet. peek() leaves the bytes where they are, so the
        // check does not disturb the run.
        const QString arrived = sink.received + QString::fromLatin1(w->tntTelnet()->peek(w->tntTelnet()->bytesWaiting()));
        if (arrived.count(QStringLiteral("LINE ")) >= 40 || waited.elapsed() > 15000)
            state.terminal.gbCancelSend = true;
    });
    poll.start(20);
    EXPECT_EQ(w->process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
    poll.stop();
    EXPECT_TRUE(state.terminal.gScriptInterrupted);
    const QString got = sink.received;
    EXPECT_TRUE(got.startsWith(QStringLiteral(">PRINTOUT 400\r\nLINE 000001"))) << got.left(40).toStdString();
    // The printout's lines arrive once each and in order.
    QStringList lines;
    // Keeps the printout lines only. The echo of the command and a last piece too short to hold
    // "LINE " do not get into the list.
    for (const QString &l : got.split(QStringLiteral("\r\n")))
        if (l.startsWith(QStringLiteral("LINE ")))
            lines << l;
    // The cancel may come while a line is arriving: the last one may be cut anywhere.
    if (!got.endsWith(QStringLiteral("\r\n")) && !lines.isEmpty() && got.endsWith(lines.last()))
        lines.removeLast();
    // Makes sure that enough lines are left for the order check to mean something, and that the
    // list is not empty when one more is removed.
    ASSERT_GT(lines.size(), 10);
    lines.removeLast();   // the drain may end inside a line that is still arriving
    for (qsizetype k = 0; k < lines.size(); ++k)
        ASSERT_TRUE(lines.at(k).startsWith(QStringLiteral("LINE %1").arg(k + 1, 6, 10, QLatin1Char('0')))) << k << lines.at(k).toStdString();
    // Nothing but the command went to the PBX: no keep-alive after the cancel.
    EXPECT_EQ(received(), QStringLiteral("PRINTOUT 400<0d>"));
}

}  // namespace
