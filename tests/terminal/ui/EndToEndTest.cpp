// The terminal window against pbxsim, over a socat pty and over its telnet server: typed keys
// reach pbxsim, its answers show on the screen, the status texts and the clock, and a dropped
// telnet link unloading the window.
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "TerminalFixture.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

// The tests link a terminal window to pbxsim through a pty pair or a telnet connection, send input
// by key events or vtterm_Transmit, and then poll the screen text and the simulator's transcript,
// because both fill asynchronously. Telnet tests set gTelnetMode before the window opens. Timer1
// drives the connect clock on a serial line and watches the link in telnet mode, so the tests of a
// lost link either shorten its interval or call Timer1_Timer directly. The last test needs no
// simulator, since a link that was never made counts as dropped.
class EndToEnd : public TerminalFixture {
protected:
    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    // Members are destroyed in reverse order, so the simulator goes before the pty it is attached
    // to.
    testsupport::PbxSimProcess sim;

    // Returns false if the text has not appeared when WaitUntil gives up, so callers can print the
    // screen on failure.
    bool screenShows(frmTerminal *w, const QString &text) {
        return testsupport::WaitUntil([&] { return w->vtterm()->text().contains(text); });
    }
};

TEST_F(EndToEnd, overAPtyTypedKeysReachPbxsimAndItsAnswersShow) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript,
                           QStringLiteral("--baud"), QStringLiteral("115200")}, &why)) << why.toStdString();
    // CommDevice3 tells the window which device stands behind port 3. It has to be saved before
    // OpenLine, and the panel still shows the port as COM3, not as the device path.
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    state.terminal.gPortSettings.CommPort = 3;
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(3);
    w->OpenLine();
    EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("Status: Line Opened"));
    EXPECT_EQ(w->panel(QStringLiteral("Port"))->text(), QStringLiteral("COM3"));
    EXPECT_TRUE(w->panel(QStringLiteral("Port"))->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuCloseLine"))->isEnabled());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuOpenLine"))->isEnabled());
    EXPECT_TRUE(w->Timer1()->isActive());

    // The first prompt may be waiting already; typing brings the answers.
    w->vtterm()->setFocus();
    // Real key events go to the widget, so its keyboard handling is part of the path under test;
    // vtterm_Transmit would skip it.
    QTest::keyClicks(w->vtterm(), QStringLiteral("LOGI"));
    QTest::keyClick(w->vtterm(), Qt::Key_Return);
    // The carriage return is the last byte typed, so once it is recorded the whole line has
    // arrived.
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("<0d>")));
    QString received;
    // The simulator may record one typed line in several pieces. Taking what follows " recv " on
    // each and joining them turns "recv LO" and "recv GI<0d>" into "LOGI<0d>"; lines without that
    // marker add nothing.
    for (const QString &line : testsupport::ReadTranscript(transcript).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        received += line.section(QStringLiteral(" recv "), 1);
    EXPECT_EQ(received, QStringLiteral("LOGI<0d>"));
    EXPECT_TRUE(screenShows(w, QStringLiteral("PASS?"))) << w->vtterm()->text().toStdString();
    EXPECT_TRUE(w->vtterm()->text().contains(QStringLiteral(">LOGI")));

    // The connect clock: "hh:nn:ss " from the first tick on.
    w->Timer1()->setInterval(30);
    static const QRegularExpression kClock(QStringLiteral("^00:00:0\\d $"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return kClock.match(w->panel(QStringLiteral("ConnectTime"))->text()).hasMatch(); }))
        << w->panel(QStringLiteral("ConnectTime"))->text().toStdString();

    w->menuItem(QStringLiteral("mnuCloseLine"))->trigger();
    EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("Status: Line Closed "));
    EXPECT_EQ(w->panel(QStringLiteral("ConnectTime"))->text(), QString());
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_FALSE(w->panel(QStringLiteral("Port"))->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuOpenLine"))->isEnabled());
}

TEST_F(EndToEnd, aVanishedPtyClosesTheLine) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(3);
    w->OpenLine();
    // Nothing asks the window to close the line here. It has to notice the lost device by itself,
    // so the status is polled.
    pty.stop();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w->panel(QStringLiteral("Status"))->text() == QStringLiteral("Status: Line Closed "); }));
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuOpenLine"))->isEnabled());
}

TEST_F(EndToEnd, outputThatNeverLeavesAsksAndAbortKeepsWindowAndLineOpen) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript}, &why)) << why.toStdString();
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(3);
    // Software flow control has to be on for the XOFF from pbxsim to hold back the port's output.
    w->MSComm1()->setXonXoff(true);
    w->OpenLine();
    // pbxsim stops our output with XOFF; what we write then stays queued.
    w->vtterm_Transmit("XOFF\r");
    ASSERT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("recv XOFF<0d>")));
    // The transcript proves only that pbxsim has read the command. The pause gives its XOFF time
    // to come back before the large block is written; otherwise the block could start to leave.
    w->Pause(1000);
    // The block is large so that some of it is still queued in the port even if buffers further
    // down take a part.
    w->vtterm_Transmit(QByteArray(200000, 'x'));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->MSComm1()->outCount() > 0; }));
    // A short drain period makes close() give up waiting for the queue soon and ask the user.
    w->setDrainPeriod(100);
    {
        testsupport::ScriptedPrompter prompter;
        // Retry waits for another drain period and, as the output is still stuck, leads to the
        // same question again. Abort then cancels the close, which makes two messages in all.
        prompter.answer(platform::Answer::Retry, QStringLiteral("Data cannot be sent"));
        prompter.answer(platform::Answer::Abort, QStringLiteral("Data cannot be sent"));
        w->close();
        EXPECT_EQ(prompter.messages().size(), 2u);
    }
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_GT(w->MSComm1()->portOpen(), 0);
    EXPECT_EQ(w->panel(QStringLiteral("Status"))->text(), QStringLiteral("Status: Line Opened"));
    {
        testsupport::ScriptedPrompter prompter;
        // Ignore gives up the queued output, so this time the window unloads although the line is
        // still held.
        prompter.answer(platform::Answer::Ignore, QStringLiteral("Data cannot be sent"));
        w->close();
    }
    EXPECT_TRUE(waitUnloaded());
}

TEST_F(EndToEnd, overTelnetTypedKeysReachPbxsimAndItsAnswersShow) {
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet"), QStringLiteral("--negotiate"), QStringLiteral("--transcript"), transcript}, &why))
        << why.toStdString();
    state.terminal.gTelnetMode = true;
    frmTerminal *w = open();
    w->tntTelnet()->setNegotiation(true);
    // The timeout of 3000 applies while connecting and is set to 0 once the link is up, before the
    // clock starts.
    w->tntTelnet()->setTimeout(3000);
    ASSERT_TRUE(w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port()));
    w->tntTelnet()->setTimeout(0);
    w->StartTiming();
    EXPECT_TRUE(screenShows(w, QStringLiteral(">")));
    w->vtterm()->setFocus();
    QTest::keyClicks(w->vtterm(), QStringLiteral("PRINTOUT 3"));
    QTest::keyClick(w->vtterm(), Qt::Key_Return);
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("<0d>")));
    // This is the window's answer to the terminal type request of the telnet negotiation, which
    // both sides have switched on above.
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("recv SB TTYPE IS vt320")));
    EXPECT_TRUE(screenShows(w, QStringLiteral("END OF PRINTOUT"))) << w->vtterm()->text().toStdString();
    EXPECT_TRUE(w->vtterm()->text().contains(QStringLiteral("LINE 000003")));
    // In telnet mode the clock shows nothing and only watches the link.
    w->Timer1_Timer();
    EXPECT_EQ(w->panel(QStringLiteral("ConnectTime"))->text(), QString());
    // The link is still up, so the tick has no reason to unload the window.
    EXPECT_FALSE(w->isUnloaded());
}

TEST_F(EndToEnd, garbageFromThePbxLeavesAReadableScreenAndQueriesAreAnswered) {
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet"), QStringLiteral("--transcript"), transcript}, &why)) << why.toStdString();
    state.terminal.gTelnetMode = true;
    frmTerminal *w = open();
    w->tntTelnet()->setTimeout(3000);
    ASSERT_TRUE(w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port()));
    w->vtterm_Transmit("GARBAGE\r");
    // GARBAGE END closes the simulator's output, so waiting for it means that the screen text read
    // next holds everything before it.
    EXPECT_TRUE(screenShows(w, QStringLiteral("GARBAGE END"))) << w->vtterm()->text().toStdString();
    const QString text = w->vtterm()->text();
    // The word stays on the screen while the escape character, checked below, must not: control
    // sequences are consumed and printable text is kept.
    EXPECT_TRUE(text.contains(QStringLiteral("RED")));
    EXPECT_FALSE(text.contains(QStringLiteral("title")));       // an OSC is no text
    EXPECT_FALSE(text.contains(QStringLiteral("\x1b")));
    EXPECT_TRUE(text.contains(QStringLiteral(u"\u00e9\u00fc\u00a3")));
    // The status query in the garbage is answered on the line.
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("recv <1b>[0n")));
}

TEST_F(EndToEnd, pbxsimDroppingTheLinkUnloadsTheWindowAtTheNextTick) {
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet"), QStringLiteral("--drop-after"), QStringLiteral("40"),
                           QStringLiteral("--transcript"), transcript}, &why)) << why.toStdString();
    state.terminal.gTelnetMode = true;
    // The test itself never shows this widget, so finding it visible at the end means that the
    // unload brought the main window back.
    QWidget mainWindow;
    frmTerminal *w = open();
    w->setMainWindow(&mainWindow);
    w->tntTelnet()->setTimeout(3000);
    ASSERT_TRUE(w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port()));
    w->tntTelnet()->setTimeout(0);
    // The drop is acted on in a timer tick, so a short interval keeps the wait for the unload
    // brief.
    w->Timer1()->setInterval(20);
    w->StartTiming();
    w->vtterm_Transmit("PRINTOUT 5\r");
    EXPECT_TRUE(waitUnloaded());
    // The simulator's own record shows that it cut the link and that the window did not unload for
    // another reason.
    EXPECT_TRUE(testsupport::ReadTranscript(transcript).contains(QStringLiteral("dropped")));
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(EndToEnd, aDroppedLinkDuringARunCancelsItFirstThenUnloads) {
    QString why;
    ASSERT_TRUE(sim.start({QStringLiteral("--telnet"), QStringLiteral("--drop-after"), QStringLiteral("1")}, &why)) << why.toStdString();
    state.terminal.gTelnetMode = true;
    frmTerminal *w = open();
    w->tntTelnet()->setTimeout(3000);
    ASSERT_TRUE(w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port()));
    // The first tick below must already find the link closed, so the test waits for state 0.
    // StartTiming is not called; the ticks are made by hand to look at the window between them.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->tntTelnet()->state() == 0; }));
    w->cancelBox()->show();   // a run under way
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Connection Closed due to TimeOut"));
    // While the cancel box is visible a tick does not unload. It reports the lost link, sets
    // gbCancelSend and hides the box, which gives the run a chance to end.
    w->Timer1_Timer();
    EXPECT_TRUE(state.terminal.gbCancelSend);
    EXPECT_FALSE(w->cancelBox()->isVisible());
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Information);
    // The box is hidden now, so the second tick takes the ordinary way and unloads.
    w->Timer1_Timer();
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_TRUE(waitUnloaded());
}

TEST_F(EndToEnd, aStoredTelnetErrorIsShownWhenTheLinkDropsDuringARun) {
    state.terminal.gTelnetMode = true;
    // A stored error number selects the critical message, made of the number, a carriage return
    // and the text. The test before this one has none and gets the timeout message with the
    // information icon.
    state.terminal.gTelnetErrorNo = 10054;
    state.terminal.gTelnetErrorText = QStringLiteral("Connection reset by peer.");
    frmTerminal *w = open();
    w->cancelBox()->show();
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("A Fatal error has occured : Error# 10054\rConnection reset by peer."));
    w->Timer1_Timer();
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Critical);
    EXPECT_FALSE(w->isUnloaded());
}

}  // namespace
