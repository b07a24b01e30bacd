// The script runner's parts over the terminal window: its line (telnet or serial), screen and
// status bar, capture writers, cancel box, a monotonic clock and the message loop.
#pragma once

#include <QElapsedTimer>

#include "terminal/ScriptRunner.h"

class frmTerminal;

class TerminalRunParts : public RunLine, public RunScreen, public RunCapture, public RunCancelBox, public RunClock, public RunLoop {
public:
    explicit TerminalRunParts(frmTerminal &window);

    RunParts parts() { return RunParts{*this, *this, *this, *this, *this, *this}; }
    // How much faster than real time the runner's clock goes and how much shorter its pauses are
    // (tests of the watchdog and the keep-alive).
    void setClockSpeed(double factor) { speed_ = factor; }

    // RunLine
    bool telnet() const override;
    bool lost() const override;
    bool send(const QString &text, bool asciiDelay) override;
    void pause(double x) override;
    void pauseTelnet(double x) override;
    void pauseSerial(double x) override;
    bool connected() const override;
    int bytesWaiting() const override;
    int bytesToSend() const override;
    QByteArray look(int from, int n) override;
    QByteArray take(int n) override;
    int inCount() const override;
    int outCount() const override;
    QByteArray read(int n) override;
    void setReceiveNotification(bool on) override;
    // RunScreen
    void setStatus(const QString &text) override;
    void setSettings(const QString &text) override;
    void display(const QByteArray &bytes) override;
    void toEnd(bool preExtraction) override;
    void refresh() override;
    void enable() override;
    void showWindow() override;
    // RunCapture
    void appendPreExtraction(const QString &text) override;
    void writeSerial(const QString &text) override;
    void writeTelnet(const QByteArray &bytes) override;
    // RunCancelBox
    void show() override;
    void hide() override;
    bool visible() const override;
    void setCaption(const QString &text) override;
    void clearWarning() override;
    void setProgress(int minimum, int maximum, int value) override;
    void setTaskNo(const QString &text) override;
    // RunClock
    double now() const override;
    // RunLoop
    void turn() override;

private:
    frmTerminal &window_;
    QElapsedTimer clock_;
    double speed_ = 1.0;
    int searched_ = 0;   // telnet bytes waiting that the runner has looked at
};
