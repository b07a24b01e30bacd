// A printout from pbxsim at 115200 baud over a socat pty, read by the serial line and shown on the
// screen model: checks that every byte arrives and prints the lag of the last byte (its arrival
// after the time the line needs to carry the whole printout).
//   bench_ptyline [lines]     (default 2000 lines, about 150 KB)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/vt/VtScreen.h"
#include "support/Peers.h"

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (!testsupport::HaveSocat()) {
        std::printf("socat is not installed: nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings(dir.path());
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    QString why;
    if (!pty.start(&why) || !sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--baud"), QStringLiteral("115200")}, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice1"), pty.terminalEnd());
    platform::line::SerialLine line;
    line.setCommPort(1);
    line.setSpeed(115200);
    if (line.open() != 0) {
        std::fprintf(stderr, "the pty cannot be opened\n");
        return 1;
    }
    platform::vt::VtScreen screen;
    QByteArray received;
    QElapsedTimer clock;
    qint64 lastArrival = 0;
    QObject::connect(&line, &platform::line::SerialLine::received, [&] {
        const QByteArray bytes = line.read(line.inCount());
        received += bytes;
        screen.write(bytes);
        lastArrival = clock.nsecsElapsed();
    });
    // The prompt pbxsim gives at the start, then the command.
    testsupport::WaitUntil([&] { return received.contains('>'); }, 3000);
    received.clear();
    const QByteArray command = "PRINTOUT " + QByteArray::number(lines) + "\r";
    clock.start();
    line.write(command);
    const QByteArray end = "END OF PRINTOUT\r\n>";
    testsupport::WaitUntil([&] { return received.endsWith(end); }, 600000);
    // What pbxsim sends: the echo of the command, CR LF, the lines, the end line and the prompt.
    const qsizetype lineBytes = QByteArray("LINE 000001 TN 004 0 00 00 DN 2201 KEY 00 SCR\r\n").size();
    const qsizetype expected = (command.size() - 1) + 2 + lines * lineBytes + end.size();
    const double carry = static_cast<double>(expected) * 10.0 / 115200.0;
    const double arrival = static_cast<double>(lastArrival) * 1e-9;
    std::printf("bytes expected %lld, received %lld: %s\n", static_cast<long long>(expected),
                static_cast<long long>(received.size()), received.size() == expected ? "every byte arrived" : "BYTES LOST");
    std::printf("line time %.3f s, last byte after %.3f s: lag %.1f ms\n", carry, arrival, (arrival - carry) * 1000.0);
    std::printf("screen's last row: %s\n", qPrintable(screen.rowText(screen.cursorRow())));
    return received.size() == expected ? 0 : 1;
}
