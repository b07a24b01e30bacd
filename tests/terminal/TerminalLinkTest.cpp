// The line transport: the timing settings, the waits, sending to the PBX and the output drain.
#include "terminal/TerminalLink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "state/Terminal.h"
#include "support/Peers.h"
#include "support/SentTrace.h"
#include "support/ScriptedPrompter.h"
#include "terminal/PreExtractionFiles.h"

#include <gtest/gtest.h>

namespace {

// The members are built in the order they stand, so the temporary folder exists before the
// settings are pointed at it, and the link comes last, over a state and two lines that are
// complete. The tests go on changing the state and opening the lines after that, and the link sees
// those changes.
class TerminalLinkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Settings are read and written in the test's own folder, which starts empty. The check of the
    // defaults depends on that.
    platform::ScopedSettingsFolder settings{dir.path()};
    TerminalState state;
    platform::line::SerialLine serial;
    platform::line::TelnetLine telnet;
    TerminalLink link{state, serial, telnet};
};

// The defaults, 1000 and 0, have to be checked before the first save. After that the settings are
// read again at each call, so a saved value counts at once.
TEST_F(TerminalLinkTest, timingSettingsAndTheirDefaults) {
    EXPECT_EQ(TerminalLink::AsciiDelaySetting(), 1000);
    EXPECT_EQ(TerminalLink::PauseTelnetSetting(), 0.0);
    // The text is read as far as it forms a number: "250ms" gives 250, and "abc", which starts
    // with none, gives 0 instead of an error.
    const std::vector<std::pair<QString, double>> pauses = {
        {QStringLiteral("5000"), 5000}, {QStringLiteral("abc"), 0}, {QStringLiteral("250ms"), 250}, {QStringLiteral(""), 0}};
    for (const auto &[text, value] : pauses) {
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("PauseTelnet"), text);
        EXPECT_EQ(TerminalLink::PauseTelnetSetting(), value) << text.toStdString();
    }
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("AsciiDelay"), QStringLiteral("250"));
    EXPECT_EQ(TerminalLink::AsciiDelaySetting(), 250);
}

// A pause longer than any test may run: it can only end by the cancel or the data that ends it.
constexpr double kEndless = 1e12;   // some three years, in ten-thousandths of a second

// Pause counts in ten-thousandths of a second, so 1000 is 100 ms on the clock, which counts in
// milliseconds. Only the lower bound is checked, because a busy machine may make the pause longer.
TEST_F(TerminalLinkTest, pauseLastsItsLengthAndEndsAtOnceOnCancel) {
    QElapsedTimer clock;
    clock.start();
    link.Pause(1000);   // 0.1 s
    EXPECT_GE(clock.elapsed(), 100);

    // The timer is set before the pause because the pause holds this thread. It can fire only if
    // Pause keeps the event loop running; a plain sleep would hang the test here.
    QTimer::singleShot(50, &link, [this] { link.cancel(); });
    link.Pause(kEndless);
    EXPECT_TRUE(state.gbCancelSend);

    // A flag set directly, without the signal, ends it too.
    state.gbCancelSend = false;
    // The flag had to be cleared first, or the one left by cancel() could end this pause before
    // the timer fires. Nothing announces this change, so Pause has to look at the flag itself
    // while it waits.
    QTimer::singleShot(50, &link, [this] { state.gbCancelSend = true; });
    link.Pause(kEndless);
    EXPECT_TRUE(state.gbCancelSend);
}

// Three things end the wait here, none of them a cancel: no connection at all, a byte that
// arrives, and a peer that closes. The endless length means that running out of time cannot be
// mistaken for one of them.
TEST_F(TerminalLinkTest, pauseTelnetEndsOnDataOrAClosedLink) {
    link.PauseTelnet(kEndless);   // no link: ends at once

    QTcpServer server;
    // Port 0 lets the system choose a free port, which serverPort() then tells, so parallel runs
    // do not collide.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *peer = nullptr;
    // The server owns the socket it hands out, so the test does not delete it.
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    telnet.setTimeout(3000);
    ASSERT_TRUE(telnet.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
    // The client may be connected before the server's newConnection has been delivered in this
    // thread. The timers below use peer as their context and write through it, so it must be set
    // first.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer != nullptr; }));
    QTimer::singleShot(50, peer, [&] { peer->write(">"); });
    link.PauseTelnet(kEndless);
    // The pause notices the byte but leaves it in the buffer for whoever reads next. With the
    // cancel flag still clear, it was the data that ended the wait.
    EXPECT_EQ(telnet.bytesWaiting(), 1);
    EXPECT_FALSE(state.gbCancelSend);

    // The peer goes: the pause ends with nothing to read.
    telnet.takeAll();
    // The buffer was emptied just before; a byte left in it would end this pause before the peer
    // closes.
    QTimer::singleShot(50, peer, [&] { peer->disconnectFromHost(); });
    link.PauseTelnet(kEndless);
    EXPECT_EQ(telnet.state(), platform::line::TelnetLine::kClosed);
}

// Neither line has been opened. Both ways of sending, as one write and character by character,
// must return false.
TEST_F(TerminalLinkTest, sendToPbxWithoutALineSendsNothingAndSaysSo) {
    bool asciiDelay = false;
    EXPECT_FALSE(ModNonFBP::SendToPbx(link, QStringLiteral("LD 22\r"), asciiDelay));
    asciiDelay = true;
    EXPECT_FALSE(ModNonFBP::SendToPbx(link, QStringLiteral("LD 22\r"), asciiDelay));
}

// With the ASCII delay every character is written alone and followed by the delay, the last one
// included; without it the text is one write. The writes and their times are the program's own
// (the line's notification as each goes out); the PBX end only shows that all of it arrived, in
// order, however its reads cut it.
TEST_F(TerminalLinkTest, asciiDelaySendsEveryCharacterAlone) {
    // The pseudo-terminal pair needs this tool. Where it is missing the test is skipped, not
    // failed.
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    const QString transcript = dir.filePath(QStringLiteral("t.txt"));
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript}, &why)) << why.toStdString();
    // The number at the end of the setting's name is the port number, so port 3 opens the device
    // saved here. It has to be saved before the port is opened.
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    serial.setCommPort(3);
    ASSERT_EQ(serial.open(), 0);
    state.gAsciiDelay = 500;   // 50 ms after every character
    struct Case {
        bool asciiDelay;
        QStringList writes;
    };
    // A carriage return is shown as <0d> in the trace and in the transcript. The same text is
    // therefore six writes with the delay, the return being the sixth, and a single write without
    // it.
    const std::vector<Case> cases = {
        {true, {QStringLiteral("L"), QStringLiteral("D"), QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("2"),
                QStringLiteral("<0d>")}},
        {false, {QStringLiteral("LD 22<0d>")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asciiDelay ? "ascii delay" : "no delay");
        // Both cases send the same text, so the transcript and the simulator start afresh for
        // each. Otherwise the text of the first case would be counted again in the second.
        QFile::remove(transcript);
        sim.stop();
        ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript}, &why));
        bool asciiDelay = c.asciiDelay;
        // The trace has to be in place before the sending starts, or the first writes would be
        // missed.
        testsupport::SentTrace trace(serial);
        EXPECT_TRUE(ModNonFBP::SendToPbx(link, QStringLiteral("LD 22\r"), asciiDelay));
        // Taken from the trace's own clock straight after the return, so that it can be compared
        // with the times of the writes.
        const qint64 returnedAt = trace.nowMs();
        EXPECT_EQ(trace.texts(), c.writes);
        // The pause follows every character, the last one included.
        if (c.asciiDelay) {
            const auto &writes = trace.writes();
            for (std::size_t k = 1; k < writes.size(); ++k)
                EXPECT_GE(writes[k].atMs - writes[k - 1].atMs, 50) << "before write " << k;
            ASSERT_FALSE(writes.empty());
            // No further write follows the last character, so its delay shows only in how late
            // SendToPbx returns.
            EXPECT_GE(returnedAt - writes.back().atMs, 50);
        }
        // The return is the last character sent; once it is in the transcript, all before it has
        // arrived too.
        ASSERT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("<0d>")));
        QString arrived;
        // In a transcript line the second word is the direction and the rest is the text. Taking
        // everything from the third field on keeps blanks, so the pieces "LD" and " 22<0d>" join
        // to "LD 22<0d>".
        for (const QString &line : testsupport::ReadTranscript(transcript).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("recv"))
                arrived += line.section(QLatin1Char(' '), 2);
        EXPECT_EQ(arrived, QStringLiteral("LD 22<0d>"));
    }
}

// DrainOutput asks a function how much is still queued and puts a question when a period, in
// milliseconds, ends with something left. Retry waits for another period, Abort returns false and
// Ignore returns true although the queue is not empty.
TEST_F(TerminalLinkTest, drainAsksEveryPeriodWhileTheQueueNeverEmpties) {
    struct Case {
        const char *name;
        std::vector<platform::Answer> answers;
        bool result;
    };
    using A = platform::Answer;
    const std::vector<Case> cases = {
        {"abort at once", {A::Abort}, false},
        {"retry then abort", {A::Retry, A::Retry, A::Abort}, false},
        {"retry then ignore", {A::Retry, A::Ignore}, true},
    };
    for (const Case &c : cases) {
        testsupport::ScriptedPrompter prompter;
        for (A a : c.answers)
            prompter.answer(a, QStringLiteral("Data cannot be sent"));
        QElapsedTimer clock;
        clock.start();
        // The queue stands at 5 for good, so the answers alone end the loop. Retry followed by
        // Ignore takes two periods, at least 120 ms.
        EXPECT_EQ(link.DrainOutput([] { return 5; }, 60), c.result) << c.name;
        // One question per period.
        EXPECT_GE(clock.elapsed(), static_cast<qint64>(60 * c.answers.size())) << c.name;
        ASSERT_EQ(prompter.messages().size(), c.answers.size()) << c.name;
        EXPECT_EQ(prompter.messages().at(0).buttons, platform::Buttons::AbortRetryIgnore);
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Question);
        EXPECT_TRUE(prompter.messages().at(0).title.isEmpty());
    }
    testsupport::ScriptedPrompter none;
    int left = 3;
    // The queue answers 1 three times and then 0, so the drain succeeds on the fourth look. No
    // answer is scripted and the period is a minute, so it has to finish without a question.
    EXPECT_TRUE(link.DrainOutput([&] { return left-- > 0 ? 1 : 0; }, 60000));
}

// A file goes when its whole name starts with PE and ends in .TMP, in capitals or not, with or
// without something between. APE1.TMP fails at the start, PE1.TXT at the end, and subfolders are
// not entered, which leaves three to delete.
TEST(PreExtractionFiles, onlyThisProgramsFilesInTheFolderGo) {
    QTemporaryDir dir;
    // Opening a file for writing creates the file but not its folder, so the subfolder has to be
    // there first.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QStringList names = {QStringLiteral("PE1A2.TMP"), QStringLiteral("pe2b.tmp"), QStringLiteral("Pe.Tmp"),
                               QStringLiteral("KEEP.TMP"), QStringLiteral("PE1.TXT"), QStringLiteral("APE1.TMP"),
                               QStringLiteral("sub/PE3.TMP")};
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(terminalfiles::DeletePreExtractionFiles(dir.path()), 3);
    const std::vector<std::pair<QString, bool>> kept = {
        {QStringLiteral("PE1A2.TMP"), false}, {QStringLiteral("pe2b.tmp"), false}, {QStringLiteral("Pe.Tmp"), false},
        {QStringLiteral("KEEP.TMP"), true},   {QStringLiteral("PE1.TXT"), true},   {QStringLiteral("APE1.TMP"), true},
        {QStringLiteral("sub/PE3.TMP"), true}};
    for (const auto &[name, stays] : kept)
        EXPECT_EQ(QFile::exists(dir.filePath(name)), stays) << name.toStdString();
}

// pbxsim tells how to use it: --help lists the options on standard output; an unknown option
// points there.
TEST(PbxSimCommandLine, helpListsTheOptionsAndAnUnknownOneSaysWhereToLook) {
    for (const char16_t *ask : {u"--help", u"-h"}) {
        QProcess sim;
        sim.start(testsupport::PbxSimPath(), {QString::fromUtf16(ask)});
        // The output is read after the process has ended, so it is complete.
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.exitCode(), 0);
        const QString out = QString::fromUtf8(sim.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: pbxsim --tty DEVICE | --telnet"))) << out.toStdString();
        for (const char *option : {"--tty", "--telnet", "--system", "--data-extraction", "--ld22", "--modem",
                                   "--transcript", "--split-prompts"})
            EXPECT_TRUE(out.contains(QLatin1String(option))) << option;
        EXPECT_TRUE(sim.readAllStandardError().isEmpty());
    }
    // A wrong argument differs from a request for help in two ways: the exit code is 2 instead of
    // 0, and the text goes to standard error, which stays empty for help.
    QProcess sim;
    sim.start(testsupport::PbxSimPath(), {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(sim.readAllStandardError()),
              QStringLiteral("pbxsim: unknown argument --frobnicate (pbxsim --help lists them)\n"));
}

}  // namespace
