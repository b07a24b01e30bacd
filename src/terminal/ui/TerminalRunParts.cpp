// The script runner's parts over the terminal window.
#include "terminal/ui/TerminalRunParts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTextCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "platform/MessageLoop.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"
#include "terminal/Capture.h"
#include "terminal/TerminalLink.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmTerminal.h"

using platform::line::SerialLine;
using platform::line::TelnetLine;

TerminalRunParts::TerminalRunParts(frmTerminal &window) : window_(window) { clock_.start(); }

bool TerminalRunParts::telnet() const { return window_.link().state().gTelnetMode; }

bool TerminalRunParts::lost() const {
    if (telnet())
        return window_.tntTelnet()->state() == TelnetLine::kClosed;
    return window_.MSComm1()->portOpen() <= 0;
}

bool TerminalRunParts::send(const QString &text, bool asciiDelay) {
    bool delay = asciiDelay;
    return ModNonFBP::SendToPbx(window_.link(), text, delay);
}

void TerminalRunParts::pause(double x) { window_.link().Pause(x / speed_); }

namespace {

// Runs the message loop until the condition holds, the time is up or the cancel flag is set. The
// given signal ends a pass at once, so that arriving data is seen without delay; otherwise a pass
// lasts at most 10 ms (the cancel flag may be set without a signal).
template <typename Sender, typename Signal>
void WaitFor(TerminalLink &link, qint64 lengthMs, const Sender *sender, Signal signal, const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&link, &TerminalLink::cancelRequested, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    do {
        wake.start(static_cast<int>(std::min<qint64>(10, std::max<qint64>(0, lengthMs - clock.elapsed()))));
        loop.exec();
    } while (clock.elapsed() < lengthMs && !link.state().gbCancelSend && !done());
}

}  // namespace

void TerminalRunParts::pauseTelnet(double x) {
    // Ends early on data that came since the runner's last look (not on data it has searched
    // already), a closed link or the cancel flag.
    TerminalLink &link = window_.link();
    TelnetLine &line = *window_.tntTelnet();
    const int before = searched_;
    if (line.bytesWaiting() != before || line.state() == TelnetLine::kClosed || link.state().gbCancelSend) {
        platform::TurnMessageLoop();
        return;
    }
    const qint64 lengthMs = static_cast<qint64>(x / speed_ / 10.0 + 0.5);
    WaitFor(link, lengthMs, &line, &TelnetLine::received,
            [&] { return line.state() == TelnetLine::kClosed || line.bytesWaiting() != before; });
}

void TerminalRunParts::pauseSerial(double x) {
    // A serial line brings a byte or a few at a time. Once some came, the wait goes on while more
    // keep coming, until the line has been quiet for a few milliseconds (a prompt is followed by
    // silence) or a batch has gathered for 50 ms, so that the runner's pass (screen, capture,
    // message loop) takes a batch, not each byte, without holding a prompt back.
    constexpr qint64 kQuietMs = 8;
    constexpr qint64 kBatchMs = 50;
    TerminalLink &link = window_.link();
    SerialLine &line = *window_.MSComm1();
    if (line.portOpen() <= 0 || link.state().gbCancelSend) {
        platform::TurnMessageLoop();
        return;
    }
    const qint64 lengthMs = static_cast<qint64>(x / speed_ / 10.0 + 0.5);
    WaitFor(link, lengthMs, &line, &SerialLine::arrived, [&] { return line.inCount() > 0 || line.portOpen() <= 0; });
    if (line.inCount() == 0 || line.portOpen() <= 0 || link.state().gbCancelSend)
        return;
    QElapsedTimer batch;
    batch.start();
    qint64 lastCount = line.inCount();
    qint64 lastAt = 0;   // when the count last grew
    WaitFor(link, kBatchMs, &line, &SerialLine::arrived, [&] {
        const qint64 now = batch.elapsed();
        if (line.inCount() > lastCount) {
            lastCount = line.inCount();
            lastAt = now;
        }
        return now - lastAt >= kQuietMs || line.portOpen() <= 0;
    });
}

bool TerminalRunParts::connected() const { return window_.tntTelnet()->state() == TelnetLine::kConnected; }
int TerminalRunParts::bytesWaiting() const { return window_.tntTelnet()->bytesWaiting(); }
int TerminalRunParts::bytesToSend() const { return window_.tntTelnet()->bytesToSend(); }
QByteArray TerminalRunParts::look(int from, int n) {
    TelnetLine &line = *window_.tntTelnet();
    // peek of the whole store shares it; only the part asked for is copied.
    const QByteArray part = line.peek(line.bytesWaiting()).mid(from, n);
    searched_ = from + static_cast<int>(part.size());
    return part;
}
QByteArray TerminalRunParts::take(int n) {
    QByteArray bytes = window_.tntTelnet()->take(n);
    searched_ = std::max(0, searched_ - static_cast<int>(bytes.size()));
    return bytes;
}
int TerminalRunParts::inCount() const { return window_.MSComm1()->inCount(); }
int TerminalRunParts::outCount() const { return window_.MSComm1()->outCount(); }
QByteArray TerminalRunParts::read(int n) { return window_.MSComm1()->read(n); }
void TerminalRunParts::setReceiveNotification(bool on) { window_.MSComm1()->setReceiveNotification(on); }

void TerminalRunParts::setStatus(const QString &text) {
    // A prompt may begin with a line break (the extraction's "REQ" after a line feed): the panel
    // holds one line, so the break shows as a blank instead of a second line cut off below it.
    static const QRegularExpression kBreaks(QStringLiteral("\\s*[\r\n]+\\s*"));
    window_.panel(QStringLiteral("Status"))->setText(QString(text).replace(kBreaks, QStringLiteral(" ")));
}

void TerminalRunParts::setSettings(const QString &text) { window_.panel(QStringLiteral("Settings"))->setText(text); }
void TerminalRunParts::display(const QByteArray &bytes) { window_.vtterm()->displayBytes(bytes); }

void TerminalRunParts::toEnd(bool preExtraction) {
    if (preExtraction) {
        QTextCursor end = window_.txtSys()->textCursor();
        end.movePosition(QTextCursor::End);
        window_.txtSys()->setTextCursor(end);
    } else {
        window_.vtterm()->setCaret(static_cast<int>(window_.vtterm()->text().size()));
    }
}

void TerminalRunParts::refresh() { window_.repaint(); }
void TerminalRunParts::enable() { window_.vtterm()->setEnabled(true); }
void TerminalRunParts::showWindow() { window_.show(); }

void TerminalRunParts::appendPreExtraction(const QString &text) {
    QString written = text;
    window_.AppendToTempCapture(window_.txtSys(), written);
}
void TerminalRunParts::writeSerial(const QString &text) { window_.captureSink().WriteSerialDataToLog(text); }
void TerminalRunParts::writeTelnet(const QByteArray &bytes) { window_.captureSink().WriteTelnetDataToLog(vb::FromAnsi(bytes)); }

void TerminalRunParts::show() { window_.cancelBox()->show(); }
void TerminalRunParts::hide() { window_.cancelBox()->hide(); }
bool TerminalRunParts::visible() const { return window_.cancelBox() && window_.cancelBox()->isVisible(); }
void TerminalRunParts::setCaption(const QString &text) { window_.cancelBox()->Label1()->setText(text); }

void TerminalRunParts::clearWarning() {
    window_.cancelBox()->Label2()->clear();
    window_.cancelBox()->repaint();
}

void TerminalRunParts::setProgress(int minimum, int maximum, int value) {
    QProgressBar *bar = window_.cancelBox()->Progress();
    bar->setRange(minimum, maximum);
    bar->setValue(value);
}

void TerminalRunParts::setTaskNo(const QString &text) { window_.cancelBox()->lbTaskNo()->setText(text); }

double TerminalRunParts::now() const { return clock_.elapsed() / 1000.0 * speed_; }

void TerminalRunParts::turn() { platform::TurnMessageLoop(); }
