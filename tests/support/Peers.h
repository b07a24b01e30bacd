// The real peers of the terminal's tests, started with QProcess and stopped by their process ids
// when the guard goes out of scope, also when a test fails:
//   - PtyPair: socat joining two ptys; the terminal opens one end, pbxsim the other;
//   - PbxSimProcess: the pbxsim program (built next to the tests) on a tty or as a telnet server.
// Waits are driven by the processes' output, never by fixed sleeps.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace testsupport {

// True when socat can be started; the pty tests skip otherwise.
bool HaveSocat();
// The pbxsim program beside the test program.
QString PbxSimPath();

// Runs the event loop until the condition holds or the time is up; the condition's last value.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);

class PtyPair {
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Starts socat and waits for both pty names. False, with the reason, when it could not.
    bool start(QString *why = nullptr);
    QString terminalEnd() const { return first_; }
    QString pbxEnd() const { return second_; }
    // Ends socat now (the ptys vanish).
    void stop();

private:
    std::unique_ptr<QProcess> process_;
    QString first_;
    QString second_;
};

class PbxSimProcess {
public:
    PbxSimProcess() = default;
    ~PbxSimProcess();
    PbxSimProcess(const PbxSimProcess &) = delete;
    PbxSimProcess &operator=(const PbxSimProcess &) = delete;

    // Starts pbxsim with the arguments and waits for its first line ("PORT n" or "READY").
    bool start(const QStringList &arguments, QString *why = nullptr);
    // The port a telnet pbxsim listens on.
    quint16 port() const { return port_; }
    void stop();
    bool running() const;

private:
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

// The text of a pbxsim transcript (empty when it does not exist yet).
QString ReadTranscript(const QString &path);
// Waits until the transcript holds the text.
bool WaitForTranscript(const QString &path, const QString &text, int timeoutMs = 30000);

}  // namespace testsupport
