// The serial line: settings refused with a reason, a failed open, and a real line to pbxsim
// over a socat pty (skipped when socat is missing).
#include "platform/line/SerialLine.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/Peers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <termios.h>
#include <unistd.h>

using platform::line::SerialLine;

namespace {

// Gives each test its own temporary folder for settings and transcript; gtest builds a new fixture
// per test, so a device mapped in one test is not carried into the next. Tests that need a peer
// call startPeers first, then choose port 3 on their own SerialLine and open it.
class SerialLineTest : public ::testing::Test {
protected:
    // Must stay the first member: the settings folder and the transcript path are both built from
    // it, and members are destroyed in reverse order, so the folder outlives its users.
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.path()};
    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));

    // Port 3 mapped to the terminal's end of a socat pty pair, pbxsim on the other end.
    bool startPeers(testsupport::PtyPair &pty, testsupport::PbxSimProcess &sim, QStringList extra = {}) {
        QString why;
        if (!pty.start(&why)) {
            ADD_FAILURE() << why.toStdString();
            // An ASSERT macro cannot be used in a function that returns bool, so the failure is
            // recorded here and the caller's ASSERT_TRUE ends the test.
            return false;
        }
        // The key is "CommDevice" plus the port number. It has to be saved before a line on port 3
        // is opened, or the port would resolve to its default device.
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
        if (!sim.start(QStringList{QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript} + extra, &why)) {
            ADD_FAILURE() << why.toStdString();
            return false;
        }
        return true;
    }
};

TEST_F(SerialLineTest, portsMapToDevicesByTheirSetting) {
    // Without a setting, port n falls back to /dev/ttyS(n-1), so port 1 gives ttyS0 and port 20,
    // the highest number accepted, gives ttyS19.
    EXPECT_EQ(SerialLine::deviceOfPort(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialLine::deviceOfPort(20), QStringLiteral("/dev/ttyS19"));
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice2"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialLine::deviceOfPort(2), QStringLiteral("/dev/ttyUSB0"));
}

// The devices offered by the port settings: the serial families and the stable by-id names, in
// numeric order; other ttys are not serial lines. A port's device is set and reset in the settings.
TEST_F(SerialLineTest, serialDevicesOfTheMachineAndAPortsDeviceSetting) {
    // A plain folder plays the part of /dev. Its entries are empty regular files, so the listing
    // has to go by name and not by device type.
    QTemporaryDir dev;
    // QFile::open does not create parent folders, so the by-id folder has to exist before the
    // loop.
    QDir(dev.path()).mkpath(QStringLiteral("serial/by-id"));
    for (const char *name : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty1", "ttyprintk", "console",
                             "serial/by-id/usb-Acme_Cable_42-if00-port0"}) {
        QFile f(dev.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString root = dev.path();
    // ttyS2 must come before ttyS10, which a plain text sort would reverse. The families keep a
    // fixed order too: ttyS, ttyUSB, ttyACM, then the by-id names.
    EXPECT_EQ(SerialLine::serialDevices(root),
              (QStringList{root + QStringLiteral("/ttyS0"), root + QStringLiteral("/ttyS2"), root + QStringLiteral("/ttyS10"),
                           root + QStringLiteral("/ttyUSB0"), root + QStringLiteral("/ttyUSB1"), root + QStringLiteral("/ttyACM0"),
                           root + QStringLiteral("/serial/by-id/usb-Acme_Cable_42-if00-port0")}));
    EXPECT_TRUE(SerialLine::serialDevices(dev.filePath(QStringLiteral("none"))).isEmpty());

    SerialLine::setDeviceOfPort(4, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(SerialLine::deviceOfPort(4), QStringLiteral("/dev/ttyACM0"));
    // A null string removes the mapping, so port 4 goes back to its default, ttyS3.
    SerialLine::setDeviceOfPort(4, QString());
    EXPECT_EQ(SerialLine::deviceOfPort(4), QStringLiteral("/dev/ttyS3"));
}

TEST_F(SerialLineTest, refusedSettingsSayWhy) {
    struct Case {
        const char *name;
        std::function<void(SerialLine &)> set;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"1.5 stop bits", [](SerialLine &l) { l.setStopBitCode(1); }, "1.5 stop bits are not supported"},
        {"stop-bit code 3", [](SerialLine &l) { l.setStopBitCode(3); }, "stop-bit code 3 is unknown"},
        {"parity code 5", [](SerialLine &l) { l.setParityCode(5); }, "parity code 5 is unknown"},
        {"9 data bits", [](SerialLine &l) { l.setDataBits(9); }, "9 data bits cannot be set"},
        {"port 21", [](SerialLine &l) { l.setCommPort(21); }, "Port 21 is not a port number"},
        {"port 0", [](SerialLine &l) { l.setCommPort(0); }, "Port 0 is not a port number"},
    };
    for (const Case &c : cases) {
        SerialLine line;
        // Read before the setter runs, so that the check after it can show that a refused value
        // left the old stop-bit code in place.
        const int stopBits = line.stopBitCode();
        try {
            c.set(line);
            // Reached only when the setter did not throw: a bad value is refused at the setter,
            // without waiting for open().
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const platform::ComponentError &error) {
            EXPECT_EQ(error.number(), platform::ComponentError::numberOf(platform::comperr::kSerialSetting)) << c.name;
            EXPECT_TRUE(error.description().contains(QLatin1String(c.reason))) << c.name << ": " << error.description().toStdString();
        }
        EXPECT_EQ(line.stopBitCode(), stopBits) << c.name;
    }
}

TEST_F(SerialLineTest, anOpenThatFailsLeavesMinusOneAndTheLineClosed) {
    // The path lies in the test's own folder and is never created, so the open fails whatever
    // ports the machine has.
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice7"), dir.filePath(QStringLiteral("no-such-tty")));
    SerialLine line;
    line.setCommPort(7);
    EXPECT_EQ(line.open(), -1);
    EXPECT_EQ(line.openResult(), -1);
    EXPECT_EQ(line.portOpen(), 0);
    // After a failed open the other calls still answer without throwing: nothing waiting, write
    // refused, and close() returning 0.
    EXPECT_EQ(line.inCount(), 0);
    EXPECT_FALSE(line.write("x"));
    EXPECT_EQ(line.close(), 0);
}

TEST_F(SerialLineTest, typedBytesReachPbxsimAndItsAnswerComesBack) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    ASSERT_TRUE(startPeers(pty, sim));
    SerialLine line;
    line.setCommPort(3);
    line.setSpeed(9600);
    line.setParityCode(2);
    line.setDataBits(7);
    // This is a code and not a count: code 1 stands for 1.5 stop bits and is refused.
    line.setStopBitCode(2);
    ASSERT_EQ(line.open(), 0);
    EXPECT_GT(line.portOpen(), 0);
    QSignalSpy received(&line, &SerialLine::received);
    QByteArray got;
    // The answer may come in several pieces, so each signal appends what is waiting, and the test
    // waits for text within the whole.
    QObject::connect(&line, &SerialLine::received, [&] { got += line.read(line.inCount()); });
    ASSERT_TRUE(line.write("LOGI\r"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return got.contains("PASS?"); })) << got.toStdString();
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("recv LOGI<0d>")));
    // The bytes begin with the prompt, then the typed text echoed with its CR followed by an LF.
    EXPECT_TRUE(got.startsWith(">LOGI\r\n")) << got.toStdString();
    // A pty keeps no error counts.
    const platform::line::LineCounters counts = line.counters();
    EXPECT_EQ(counts.overrun + counts.parity + counts.framing, 0);
    // Written bytes may take a while to drain, so the count is polled instead of read once.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return line.outCount() == 0; }));
    EXPECT_EQ(line.close(), 0);
    EXPECT_EQ(line.portOpen(), 0);
}

TEST_F(SerialLineTest, receiveNotificationOffHoldsTheDataUntilTurnedOn) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    ASSERT_TRUE(startPeers(pty, sim));
    SerialLine line;
    line.setCommPort(3);
    ASSERT_EQ(line.open(), 0);
    QSignalSpy received(&line, &SerialLine::received);
    // Switched off before anything is written, with no wait since the spy was attached, so a
    // signal counted below would have ignored the switch.
    line.setReceiveNotification(false);
    line.write("X\r");
    // Four bytes are the prompt, X, CR and LF, if the echo has the same form as for LOGI.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return line.inCount() >= 4; }));
    EXPECT_EQ(received.count(), 0);
    line.setReceiveNotification(true);
    // QSignalSpy::wait counts only signals that arrive while it waits, so the one for the held
    // data must come from the event loop and not from inside the setter.
    EXPECT_TRUE(received.wait(30000));
}

TEST_F(SerialLineTest, bothFlowControlsAtOnceReachTheDevice) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    SerialLine line;
    line.setCommPort(3);
    line.setXonXoff(true);
    line.setRtsCts(true);
    line.setDtrDsr(true);
    // Asking for DTR/DSR raises no error here, but the setting still reads back as off.
    EXPECT_FALSE(line.dtrDsr());
    ASSERT_EQ(line.open(), 0);
    // Terminal settings belong to the device and not to a descriptor, so a second open sees what
    // the line has set. O_NOCTTY keeps the pty from becoming the test's controlling terminal, and
    // O_NONBLOCK keeps the open from waiting for a carrier.
    const int fd = ::open(pty.terminalEnd().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    // IXON lets received XON/XOFF pause output, while IXOFF sends them to pause the peer, so both
    // directions need checking.
    EXPECT_TRUE(tio.c_iflag & IXON);
    EXPECT_TRUE(tio.c_iflag & IXOFF);
}

TEST_F(SerialLineTest, aVanishedDeviceIsReportedAsAClosedLine) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    ASSERT_TRUE(startPeers(pty, sim));
    SerialLine line;
    line.setCommPort(3);
    ASSERT_EQ(line.open(), 0);
    QSignalSpy closed(&line, &SerialLine::lineClosed);
    // Takes the pty away while the line is open; close() is never called, so the line has to
    // notice the loss itself.
    pty.stop();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(line.portOpen(), 0);
}

TEST_F(SerialLineTest, settingsChangesAreNotified) {
    SerialLine line;
    QSignalSpy changed(&line, &SerialLine::settingsChanged);
    line.setSpeed(19200);
    line.setCommPort(4);
    line.setParityCode(3);
    // One signal for each of the three setters, on a line that was never opened.
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
