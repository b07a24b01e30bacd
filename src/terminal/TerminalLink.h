// The terminal's line transport: the serial and telnet lines with the terminal state, the two
// waits, and sending text to the PBX.
//
// The waits sleep in the event loop until something changes: their time is up (monotonic clock),
// the run is cancelled (cancel(), or gbCancelSend set directly, seen within a few
// milliseconds), or, for PauseTelnet, data arrives or the link closes. No core spins meanwhile,
// and every event (a timer tick, a button of the cancel box) runs inside them.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

struct TerminalState;

namespace platform::line {
class SerialLine;
class TelnetLine;
}  // namespace platform::line

class TerminalLink : public QObject {
    Q_OBJECT
public:
    TerminalLink(TerminalState &state, platform::line::SerialLine &serial, platform::line::TelnetLine &telnet,
                 QObject *parent = nullptr);

    TerminalState &state() { return state_; }
    platform::line::SerialLine &serial() { return serial_; }
    platform::line::TelnetLine &telnet() { return telnet_; }

    // Sets gbCancelSend and ends the running wait at once.
    void cancel();

    // Waits x / 10000 seconds; ends early on gbCancelSend.
    void Pause(double x);
    // As Pause, and ends as soon as the telnet link is closed or received bytes are waiting.
    void PauseTelnet(double x);

    // Waits until pending() is 0, giving the event loop its turns. Every periodMs without success
    // the user is asked "Data cannot be sent" (Abort, Retry, Ignore): Abort gives false, Retry
    // waits another period, Ignore stops waiting (true).
    bool DrainOutput(const std::function<int()> &pending, int periodMs = 10000);

    // The pause before a telnet send, in ten-thousandths of a second: the number at the start of
    // the setting Properties/PauseTelnet, 0 when absent or not starting with a number.
    static double PauseTelnetSetting();
    // The ASCII delay, setting Properties/AsciiDelay as a 32-bit integer, default 1000. Throws the
    // conversion's error for a text that is no number.
    static int32_t AsciiDelaySetting();

signals:
    void cancelRequested();

private:
    void wait(double x, bool telnet);

    TerminalState &state_;
    platform::line::SerialLine &serial_;
    platform::line::TelnetLine &telnet_;
};

namespace ModNonFBP {

// Sends the text to the open line: over telnet (after the PauseTelnet pause) when telnet mode is
// on and the link is up, else to the open serial port (with asciiDelay one character at a time,
// each followed by Pause(gAsciiDelay)). Shows nothing on failure. False when nothing could be
// sent (no line open, the line gone, or a text too long for the character-by-character way), so
// that a running script can end.
bool SendToPbx(TerminalLink &link, const QString &text, bool &asciiDelay);

}  // namespace ModNonFBP
