// The terminal tests' real peers: socat and pbxsim.
#include "support/Peers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>

namespace testsupport {

namespace {

// Kills a process by its id and reaps it.
void stopProcess(std::unique_ptr<QProcess> &process) {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        const qint64 pid = process->processId();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        process->waitForFinished(5000);
    }
    process.reset();
}

// A peer ends with the program that started it, however that program ends (an _Exit, a crash, a
// kill), so that no socat or pbxsim is left running.
void endWithParent(QProcess &process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

}  // namespace

bool HaveSocat() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

QString PbxSimPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/pbxsim"); }

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Sleep in the event loop until something happens, at most a few milliseconds.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

PtyPair::~PtyPair() { stop(); }

bool PtyPair::start(QString *why) {
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QStringLiteral("socat"));
    endWithParent(*process_);
    process_->setArguments({QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                            QStringLiteral("pty,raw,echo=0")});
    // socat names the ptys on its error channel.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start();
    if (!process_->waitForStarted(30000)) {
        if (why)
            *why = QStringLiteral("socat did not start");
        return false;
    }
    static const QRegularExpression kPty(QStringLiteral("PTY is (\\S+)"));
    QString log;
    QStringList names;
    QDeadlineTimer deadline(30000);
    while (names.size() < 2 && !deadline.hasExpired()) {
        if (!process_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        log += QString::fromLocal8Bit(process_->readAll());
        names.clear();
        for (auto it = kPty.globalMatch(log); it.hasNext();)
            names << it.next().captured(1);
    }
    if (names.size() < 2) {
        if (why)
            *why = QStringLiteral("socat gave no ptys: ") + log;
        return false;
    }
    first_ = names.at(0);
    second_ = names.at(1);
    return true;
}

void PtyPair::stop() { stopProcess(process_); }

PbxSimProcess::~PbxSimProcess() { stop(); }

bool PbxSimProcess::start(const QStringList &arguments, QString *why) {
    process_ = std::make_unique<QProcess>();
    process_->setProgram(PbxSimPath());
    endWithParent(*process_);
    process_->setArguments(arguments);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start();
    if (!process_->waitForStarted(30000)) {
        if (why)
            *why = QStringLiteral("pbxsim did not start: ") + PbxSimPath();
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (!process_->canReadLine() && !deadline.hasExpired())
        if (!process_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    const QString first = QString::fromLocal8Bit(process_->readLine()).trimmed();
    if (first.startsWith(QLatin1String("PORT ")))
        port_ = static_cast<quint16>(first.mid(5).toUInt());
    if (first.isEmpty()) {
        if (why)
            *why = QStringLiteral("pbxsim said nothing: ") + QString::fromLocal8Bit(process_->readAllStandardError());
        return false;
    }
    return true;
}

void PbxSimProcess::stop() { stopProcess(process_); }

bool PbxSimProcess::running() const { return process_ && process_->state() != QProcess::NotRunning; }

QString ReadTranscript(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool WaitForTranscript(const QString &path, const QString &text, int timeoutMs) {
    return WaitUntil([&] { return ReadTranscript(path).contains(text); }, timeoutMs);
}

}  // namespace testsupport
