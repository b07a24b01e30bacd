// Data Extraction against pbxsim at 9600 baud, by a socat pty and by telnet: the large system
// with its set list padded to about 100 KB of capture, and the small and large systems as they
// are. For each run it prints the wall time of the command, the time its bytes need on the line
// (10 bits a byte, both directions, counted by the socat between the two ends) and their ratio,
// and the program's CPU time beside the wall time.
// Limits: the ratio at most 1.02 for the padded run, the CPU time below a tenth of the wall time
// (the waits sleep in the message loop, they do not spin); the program exits 1 when one is passed.
//   bench_extraction [padded] [small] [large] [pty] [telnet]   (default: all samples, both lines)
#include "BenchApplication.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Paths.h"
#include "support/SilentPrompter.h"
#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/WidgetWindow.h"
#include "shell/WindowLayout.h"
#include "state/LoadState.h"
#include "support/Peers.h"
#include "terminal/CaptureFile.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmTerminal.h"

#include <cstdio>
#include <memory>
#include <signal.h>

namespace {

constexpr int kBaud = 9600;
constexpr qint64 kPaddedSize = 100'000;

// Answers every box as its first button would and keeps the texts.
class AnsweringPrompter : public testsupport::SilentPrompter {
public:
    QStringList texts;

    platform::Answer message(const platform::MessageRequest &request) override {
        texts << request.text;
        switch (request.buttons) {
        case platform::Buttons::YesNo:
        case platform::Buttons::YesNoCancel:
            return platform::Answer::Yes;
        default:
            return platform::Answer::OK;
        }
    }
};

// The bytes a process has read through read(2) and its kind, from /proc/<pid>/io. socat between
// the two ends reads each byte of the line once, whichever way it goes.
qint64 BytesRead(qint64 pid) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// socat relaying a local TCP port to pbxsim's telnet port.
class Relay {
public:
    ~Relay() { stop(); }
    bool start(quint16 target, QString *why) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            *why = QStringLiteral("no free port");
            return false;
        }
        port_ = probe.serverPort();
        probe.close();
        process_ = std::make_unique<QProcess>();
        process_->setProgram(QStringLiteral("socat"));
        process_->setArguments({QStringLiteral("-d"), QStringLiteral("-d"),
                                QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,nodelay").arg(port_),
                                QStringLiteral("TCP:127.0.0.1:%1,nodelay").arg(target)});
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->start();
        if (!process_->waitForStarted(5000)) {
            *why = QStringLiteral("socat did not start");
            return false;
        }
        // socat says when it listens; the terminal connects only then.
        QByteArray said;
        while (!said.contains("listening") && process_->waitForReadyRead(5000))
            said += process_->readAll();
        if (!said.contains("listening")) {
            *why = QStringLiteral("socat does not listen: ") + QString::fromLocal8Bit(said);
            return false;
        }
        return true;
    }
    quint16 port() const { return port_; }
    qint64 pid() const { return process_ ? process_->processId() : 0; }
    void stop() {
        if (process_ && process_->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
            process_->waitForFinished(5000);
        }
        process_.reset();
    }

private:
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

// The pty pair's socat: the program's child whose command line asks for ptys.
qint64 PtySocatPid() {
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, the fields after it do not.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        const QByteArray text = cmdline.readAll();
        if (after.size() > 1 && after.at(1).toLongLong() == QCoreApplication::applicationPid() && QFileInfo(QString::fromLocal8Bit(text.left(text.indexOf(char(0))))).fileName() == QLatin1String("socat") &&
            text.contains("pty,raw,echo=0"))
            return pid;
    }
    return 0;
}

struct Figures {
    bool done = false;
    double wall = 0, cpu = 0, lineTime = 0;
    qint64 bytes = 0, logBytes = 0;
    QString why;
};

void SetUp(LoadState &state) {
    state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    state.env.gsVersion = QStringLiteral("6.1");
    state.region.gsDfltSiteLocation = QStringLiteral("Bench");
    state.terminal.gPortSettings.Bauds = kBaud;
    // Machine type 21 is the small system (class 34), 19 the large one (class 22).
    state::Array2D<QVariant> &table = state.features.gaVersionTable;
    table.redim(1, 4);
    table(0, 0) = 21;
    table(0, 4) = 34;
    table(1, 0) = 19;
    table(1, 4) = 22;
}

Figures Run(const QString &system, qint64 padBytes, bool telnet, const QString &folder) {
    Figures f;
    QStringList simArgs{QStringLiteral("--baud"), QString::number(kBaud), QStringLiteral("--system"), system,
                        QStringLiteral("--data-extraction")};
    if (padBytes > 0)
        simArgs << QStringLiteral("--pad-bytes") << QString::number(padBytes);
    LoadState state;
    SetUp(state);
    state.terminal.gPortSettings.CommPort = 3;
    AnsweringPrompter prompter;
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    Relay relay;
    qint64 counterPid = 0;
    if (telnet) {
        if (!sim.start(QStringList{QStringLiteral("--telnet")} + simArgs, &f.why) || !relay.start(sim.port(), &f.why))
            return f;
        counterPid = relay.pid();
        state.terminal.gTelnetMode = true;
        state.terminal.gConnection.ConnType = 2;
    } else {
        if (!pty.start(&f.why) || !sim.start(QStringList{QStringLiteral("--tty"), pty.pbxEnd()} + simArgs, &f.why))
            return f;
        counterPid = PtySocatPid();
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
        state.terminal.gConnection.ConnType = 1;
    }
    auto *w = new frmTerminal(state);
    w->show();
    {
        platform::ui::WidgetWindow placed(w);
        modTools::SaveWindowLayout(state, placed, QStringLiteral("Terminal"), false);
    }
    if (telnet) {
        w->tntTelnet()->setTimeout(3000);
        if (!w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), relay.port())) {
            f.why = QStringLiteral("the relay did not answer");
            delete w;
            return f;
        }
    } else {
        w->MSComm1()->setCommPort(3);
        w->OpenLine();
    }
    // pbxsim's first prompt has arrived before the clocks start.
    testsupport::WaitUntil([] { return false; }, 300);
    const QString log = folder + QStringLiteral("/%1-%2.log").arg(system, telnet ? QStringLiteral("telnet") : QStringLiteral("pty"));
    w->captureFile().openPath(log);
    prompter.texts.clear();
    const qint64 bytesBefore = BytesRead(counterPid);
    const double cpuBefore = bench::CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    w->mnuFBPRlsScript_Click();
    f.wall = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    f.cpu = bench::CpuSeconds() - cpuBefore;
    f.bytes = BytesRead(counterPid) - bytesBefore;
    f.lineTime = static_cast<double>(f.bytes) * 10.0 / kBaud;
    w->mnuCloseFile_Click();
    f.logBytes = QFileInfo(log).size();
    delete w;
    sim.stop();
    relay.stop();
    pty.stop();
    const bool completed = prompter.texts.size() == 1 && prompter.texts.first().contains(QStringLiteral("Extraction completed"));
    if (!completed) {
        f.why = QStringLiteral("the extraction said: ") + prompter.texts.join(QStringLiteral(" | "));
        return f;
    }
    f.done = counterPid > 0 && bytesBefore >= 0 && f.bytes > 0;
    if (!f.done)
        f.why = QStringLiteral("the line's bytes could not be counted");
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    bench::NameApplication();
    if (!testsupport::HaveSocat()) {
        std::printf("socat is not installed: nothing measured\n");
        return 0;
    }
    QStringList samples, lines;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        (arg == QLatin1String("pty") || arg == QLatin1String("telnet") ? lines : samples) << arg;
    }
    if (samples.isEmpty())
        samples = {QStringLiteral("padded"), QStringLiteral("small"), QStringLiteral("large")};
    if (lines.isEmpty())
        lines = {QStringLiteral("pty"), QStringLiteral("telnet")};

    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings(dir.filePath(QStringLiteral("settings")));
    platform::ScopedUserFolders folders(dir.filePath(QStringLiteral("user")));
    // The padding that brings the large system's capture to about 100 KB.
    const qint64 largeSize = loggen::RawBytes(loggen::BuildCapture(loggen::LargeSystem())).size();
    const qint64 pad = std::max<qint64>(0, kPaddedSize - largeSize);

    bool withinLimits = true;
    std::printf("%-8s %-7s %9s %9s %9s %7s %8s %7s\n", "sample", "line", "bytes", "line s", "wall s", "ratio", "CPU s",
                "CPU %");
    for (const QString &sample : samples) {
        for (const QString &line : lines) {
            const bool padded = sample == QLatin1String("padded");
            const Figures f = Run(padded ? QStringLiteral("large") : sample, padded ? pad : 0, line == QLatin1String("telnet"),
                                  dir.path());
            if (!f.done) {
                std::printf("%-8s %-7s not measured: %s\n", qPrintable(sample), qPrintable(line), qPrintable(f.why));
                withinLimits = false;
                continue;
            }
            const double ratio = f.wall / f.lineTime;
            const double cpuShare = f.cpu / f.wall;
            std::printf("%-8s %-7s %9lld %9.2f %9.2f %7.3f %8.2f %6.1f%%  (LOG %lld bytes)\n", qPrintable(sample), qPrintable(line),
                        static_cast<long long>(f.bytes), f.lineTime, f.wall, ratio, f.cpu, cpuShare * 100.0,
                        static_cast<long long>(f.logBytes));
            std::fflush(stdout);
            if ((padded && ratio > 1.02) || cpuShare >= 0.1)
                withinLimits = false;
        }
    }
    std::printf("limits: ratio <= 1.02 (padded), CPU below 10%% of the wall time: %s\n",
                withinLimits ? "kept" : "PASSED OVER");
    return withinLimits ? 0 : 1;
}
