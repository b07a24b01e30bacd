// A script waiting while the PBX sends one long line, over telnet (bench_telnetwait) or over a
// socat pty (bench_serialwait): pbxsim answers "LONGLINE n" with n bytes without a line end, then
// CR LF and ">", and the script line waits for the delivered scripts' prompt "vblf>". For each
// size (MiB) and mode it prints the wall time of the run, the program's CPU time, and its memory:
// the resident size before the run and the peak during it. Each measure runs in a process of its
// own, so that its peak is its own; that process stops the peers it started (socat, pbxsim)
// before it ends.
//   bench_telnetwait [4] [16] [display] [log] [pre] [paced]   (default: 4 and 16 MiB)
//   bench_serialwait [1] [4] [display] [log] [pre] [paced]    (default: 1 and 4 MiB)
//   (default modes: display and log, unpaced)
// display: the line goes to the screen, no LOG file; log: a LOG file is open; pre: the
// pre-extraction mode (the hidden box and the pre-extraction file). paced: pbxsim sends at
// 8 MB/s (--baud 80000000), so the runner sees the line grow in small steps; unpaced, the whole
// line is waiting at once.
#include "BenchApplication.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "state/LoadState.h"
#include "support/Peers.h"
#include "support/SilentPrompter.h"
#include "terminal/CaptureFile.h"
#include "terminal/ScriptRunner.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmTerminal.h"
#include "support/ProcessMemory.h"

#include <cstdio>

namespace {

class AnsweringPrompter : public testsupport::SilentPrompter {
public:
    QStringList texts;
    platform::Answer message(const platform::MessageRequest &request) override {
        texts << request.text;
        return platform::Answer::OK;
    }
};

using testsupport::StatusKib;

// One measure; prints "bytes wall cpu rssBefore peak" in KiB, or "failed why".
int RunOne(qint64 mib, const QString &mode, bool paced) {
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings(dir.filePath(QStringLiteral("settings")));
    platform::ScopedUserFolders folders(dir.filePath(QStringLiteral("user")));
    const qint64 bytes = mib * 1024 * 1024;
    QString why;
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    QStringList simArgs;
#if TRELVANE_BENCH_SERIAL
    if (!testsupport::HaveSocat()) {
        std::printf("failed socat is not installed\n");
        return 1;
    }
    if (!pty.start(&why)) {
        std::printf("failed %s\n", qPrintable(why));
        return 1;
    }
    simArgs << QStringLiteral("--tty") << pty.pbxEnd();
#else
    simArgs << QStringLiteral("--telnet");
#endif
    if (paced)
        simArgs << QStringLiteral("--baud") << QStringLiteral("80000000");
    if (!sim.start(simArgs, &why)) {
        std::printf("failed %s\n", qPrintable(why));
        return 1;
    }
    LoadState state;
    state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    AnsweringPrompter prompter;
#if TRELVANE_BENCH_SERIAL
    state.terminal.gTelnetMode = false;
    state.terminal.gConnection.ConnType = 1;
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
    auto *w = new frmTerminal(state);
    w->show();
    w->MSComm1()->setCommPort(3);
    try {
        w->OpenLine();
    } catch (...) {
    }
    if (w->MSComm1()->portOpen() <= 0) {
        std::printf("failed the pty could not be opened\n");
        return 1;
    }
#else
    state.terminal.gTelnetMode = true;
    state.terminal.gConnection.ConnType = 2;
    auto *w = new frmTerminal(state);
    w->show();
    w->tntTelnet()->setTimeout(3000);
    if (!w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port())) {
        std::printf("failed pbxsim did not answer\n");
        return 1;
    }
#endif
    testsupport::WaitUntil([] { return false; }, 300);
    if (mode == QLatin1String("log"))
        w->captureFile().openPath(dir.filePath(QStringLiteral("long.log")));
    if (mode == QLatin1String("pre")) {
        w->captureFile().openTempCapture(dir.filePath(QStringLiteral("PE1.TMP")));
        w->mbPreExtraction = true;
    }
    state.terminal.gCommands = QStringList{QString(), QStringLiteral("LONGLINE %1").arg(bytes)};
    state.terminal.gPrompts = QStringList{QString(), QStringLiteral("\n>")};
    state.terminal.gCommandEnds = QStringList{QString(), QStringLiteral("vbcr")};
    state.terminal.gCommandColumn4 = QStringList{QString(), QString()};
    const qint64 rssBefore = StatusKib("VmRSS");
    const double cpuBefore = bench::CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const RunResult result = w->process_Command(QStringLiteral(" p"));
    const double wall = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    const double cpu = bench::CpuSeconds() - cpuBefore;
    const qint64 peak = StatusKib("VmHWM");
    if (result.outcome != RunOutcome::Completed) {
        std::printf("failed the run did not complete (%d) %s\n", int(result.outcome), qPrintable(prompter.texts.join(u'|')));
        return 1;
    }
    std::printf("%lld %.3f %.3f %lld %lld\n", static_cast<long long>(bytes), wall, cpu, static_cast<long long>(rssBefore),
                static_cast<long long>(peak));
    std::fflush(stdout);
    // The run is measured: the peers are stopped and reaped, the rest is not waited for.
    sim.stop();
    pty.stop();
    std::_Exit(0);
}

}  // namespace

int main(int argc, char **argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    bench::NameApplication();
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() == 4 && args.at(0) == QLatin1String("--one"))
        return RunOne(args.at(1).toLongLong(), args.at(2), args.at(3) == QLatin1String("paced"));

    QStringList sizes, modes;
    bool paced = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("paced"))
            paced = true;
        else
            (arg.at(0).isDigit() ? sizes : modes) << arg;
    }
    if (sizes.isEmpty())
        sizes = TRELVANE_BENCH_SERIAL ? QStringList{QStringLiteral("1"), QStringLiteral("4")}
                                      : QStringList{QStringLiteral("4"), QStringLiteral("16")};
    if (modes.isEmpty())
        modes = {QStringLiteral("display"), QStringLiteral("log")};
    std::printf("%-14s %5s %10s %9s %9s %12s %12s %12s\n", "mode", "MiB", "bytes", "wall s", "CPU s", "RSS before", "peak",
                "peak-before");
    for (const QString &mode : modes) {
        for (const QString &size : sizes) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            one.start(QApplication::applicationFilePath(),
                      {QStringLiteral("--one"), size, mode, paced ? QStringLiteral("paced") : QStringLiteral("unpaced")});
            one.waitForFinished(-1);
            const QString said = QString::fromLocal8Bit(one.readAllStandardOutput()).trimmed();
            const QString label = mode + (paced ? QStringLiteral("+paced") : QString());
            const QStringList f = said.split(u' ');
            if (f.size() != 5 || said.startsWith(QLatin1String("failed"))) {
                std::printf("%-14s %5s not measured (exit %d): %s\n", qPrintable(label), qPrintable(size), one.exitCode(),
                            qPrintable(said));
                continue;
            }
            const qint64 before = f.at(3).toLongLong();
            const qint64 peak = f.at(4).toLongLong();
            std::printf("%-14s %5s %10s %9s %9s %9.1f MB %9.1f MB %9.1f MB\n", qPrintable(label), qPrintable(size),
                        qPrintable(f.at(0)), qPrintable(f.at(1)), qPrintable(f.at(2)), before / 1024.0, peak / 1024.0,
                        (peak - before) / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
