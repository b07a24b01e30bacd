// The terminal's line transport.
#include "terminal/TerminalLink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "state/Terminal.h"

#include <algorithm>
#include <cmath>

namespace {

// How often a wait looks at gbCancelSend when nobody signals it.
constexpr int kCancelLookMs = 10;

}  // namespace

TerminalLink::TerminalLink(TerminalState &state, platform::line::SerialLine &serial,
                           platform::line::TelnetLine &telnet, QObject *parent)
    : QObject(parent), state_(state), serial_(serial), telnet_(telnet) {}

// The flag is set before the signal goes out, because a running wait tests gbCancelSend as soon as
// its loop quits; in the other order it could go round once more. Nothing here clears the flag, so
// until another part does, a later wait ends after a single pass of at most about 10 ms.
void TerminalLink::cancel() {
    state_.gbCancelSend = true;
    emit cancelRequested();
}

void TerminalLink::Pause(double x) { wait(x, false); }

void TerminalLink::PauseTelnet(double x) { wait(x, true); }

void TerminalLink::wait(double x, bool telnet) {
    // Ten-thousandths of a second: the wait ends once the elapsed milliseconds reach x / 10.
    const double lengthMs = x / 10.0;
    QElapsedTimer clock;
    clock.start();
    auto done = [&] {
        if (clock.elapsed() >= lengthMs || state_.gbCancelSend)
            return true;
        // bytesWaiting() also counts bytes that were there before the call, so data nobody has
        // taken yet ends a telnet wait after its first pass.
        return telnet && (telnet_.state() == platform::line::TelnetLine::kClosed || telnet_.bytesWaiting() > 0);
    };
    // The message loop gets a turn even for a wait of no length.
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TerminalLink::cancelRequested, &loop, &QEventLoop::quit);
    if (telnet) {
        connect(&telnet_, &platform::line::TelnetLine::received, &loop, &QEventLoop::quit);
        connect(&telnet_, &platform::line::TelnetLine::closed, &loop, &QEventLoop::quit);
    }
    do {
        // Rounded up so that a remaining fraction of a millisecond still sleeps instead of turning
        // the loop with a zero timer. For x = 250 the length is 25 ms, slept as passes of about
        // 10, 10 and 5 ms.
        const double left = std::ceil(lengthMs - static_cast<double>(clock.elapsed()));
        wake.start(left > 0 ? static_cast<int>(std::min<double>(left, kCancelLookMs)) : 0);
        loop.exec();
    } while (!done());
}

bool TerminalLink::DrainOutput(const std::function<int()> &pending, int periodMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 deadline = periodMs;
    while (pending() > 0) {
        // The deadline counts from the start of the clock, not from the last pass. With a period
        // of 10000 ms, a question raised at 10020 and answered with Retry at 14000 moves it to
        // 24000, so the time the message stood open is not charged to the next period.
        if (clock.elapsed() > deadline) {
            const platform::Answer answer = platform::Prompter::instance().message(
                QStringLiteral("Data cannot be sent"), platform::Buttons::AbortRetryIgnore, platform::Icon::Question);
            if (answer == platform::Answer::Abort)
                return false;
            if (answer == platform::Answer::Ignore)
                return true;
            deadline = clock.elapsed() + periodMs;
        }
        // A short sleep in the event loop; the serial line has no signal for its queue emptying.
        QEventLoop loop;
        QTimer::singleShot(std::min(20, periodMs), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double TerminalLink::PauseTelnetSetting() {
    return vb::Val(platform::Settings::get(settingskeys::kProperties, settingskeys::properties::kPauseTelnet, QStringLiteral("0")));
}

int32_t TerminalLink::AsciiDelaySetting() {
    return vb::CLng(platform::Settings::get(settingskeys::kProperties, settingskeys::properties::kAsciiDelay, QStringLiteral("1000")));
}

namespace ModNonFBP {

bool SendToPbx(TerminalLink &link, const QString &text, bool &asciiDelay) {
    TerminalState &state = link.state();
    try {
        // Both conditions are needed: with telnet mode on but the link closed, the text goes on to
        // the serial port if that is open.
        if (link.telnet().state() != platform::line::TelnetLine::kClosed && state.gTelnetMode) {
            link.PauseTelnet(TerminalLink::PauseTelnetSetting());
            return link.telnet().sendText(text);
        }
        if (link.serial().portOpen() > 0) {
            if (!asciiDelay)
                return link.serial().write(vb::ToAnsi(text));
            // The character count is a 16-bit integer in this way of sending.
            if (text.size() > 32767)
                return false;
            bool sent = false;
            for (QChar ch : text) {
                // A failure at the first character gives false, a later one gives true because
                // part of the text has gone out. If the third character of "ABC" fails, the caller
                // still gets true.
                if (!link.serial().write(vb::ToAnsi(QString(ch))))
                    return sent;
                sent = true;
                link.Pause(state.gAsciiDelay);
            }
            return sent;
        }
    } catch (const std::exception &) {
        return false;
    }
    return false;
}

}  // namespace ModNonFBP
