// The script runner: runs the loaded terminal script (gCommands, gPrompts, gCommandEnds) over the
// open line, line by line: it has each line's command sent (the command keywords filled in),
// waits until the line's prompt is found in what the PBX answers, shows and captures what comes
// in, and ends when the last line is done, the user cancels, the PBX or the modem reports a
// problem, the line is lost, or an error occurs.
//
// It works over small interfaces, so that the terminal window, or a test with fakes and a fake
// clock, supplies them:
//   RunLine     the open line: telnet (search of the waiting bytes, take) or serial (read);
//   RunScreen   the terminal screen and its status bar;
//   RunCapture  where received data goes: the LOG file, or the pre-extraction box and file;
//   RunCancelBox the cancel box (caption, progress, task number);
//   RunClock    a monotonic clock in seconds;
//   RunLoop     one turn of the message loop.
// Questions and messages go through platform::Prompter.
//
// Telnet: the data stays in the line while the runner searches it; it is taken out in chunks
// when more than the MaxBuffer setting is waiting and the flow has settled, and whenever more
// than kStoreCap bytes are waiting, so a PBX that never pauses cannot fill the memory. Each byte
// is read and searched once (PromptScan); the end of a taken chunk stays in the search window, so
// a prompt cut by a chunk's end is still found. What a wait holds does not grow with the answer.
// Overlay answers are looked for on the serial line only.
// Serial: the answer is read and searched once, as it comes, for the prompts, the echo of the
// command (cut once per line: the answer is then what follows it), the overlay and the modem
// answers (AnswerScan); what the wait holds does not grow with the answer either.
// Both lines are searched in one form, whatever the mode and whether or not a LOG file is open:
// CR, LF, CR LF and CR NUL each end one line and read CR LF, NULs are dropped, and the eighth bit
// when the port settings force 7-bit data. So the prompts of the delivered script ("vblf>") are
// found whichever way the PBX ends its lines.
//
// The idle watchdog samples the amount received every 10 s within each wait; with too little
// data in the idle period it sends one CR ("Attempt to unlock extraction"), then asks
// "System hanging".
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

#include "terminal/CommandKeywords.h"
#include "terminal/PromptScan.h"
#include "terminal/clsStackFiFo.h"

struct TerminalState;

class RunLine {
public:
    virtual ~RunLine();
    virtual bool telnet() const = 0;
    // The line is gone: the serial device vanished or the telnet link closed.
    virtual bool lost() const = 0;
    // Sends the text; false when nothing could be sent.
    virtual bool send(const QString &text, bool asciiDelay) = 0;
    // The pauses, in ten-thousandths of a second, ended early by the cancel flag; pauseTelnet also
    // by waiting data or a closed link.
    virtual void pause(double x) = 0;
    virtual void pauseTelnet(double x) = 0;
    // A pause that also ends when serial bytes come in.
    virtual void pauseSerial(double x) { pause(x); }
    // Telnet.
    virtual bool connected() const = 0;
    virtual int bytesWaiting() const = 0;
    virtual int bytesToSend() const = 0;
    // Up to n waiting bytes from position `from` on, left waiting; a pauseTelnet after it waits
    // only when no byte beyond those looked at is waiting.
    virtual QByteArray look(int from, int n) = 0;
    // Takes up to n waiting bytes (the first ones; those looked at stay looked at).
    virtual QByteArray take(int n) = 0;
    // Serial.
    virtual int inCount() const = 0;
    virtual int outCount() const = 0;
    virtual QByteArray read(int n) = 0;
    virtual void setReceiveNotification(bool on) = 0;
};

class RunScreen {
public:
    virtual ~RunScreen();
    virtual void setStatus(const QString &text) = 0;     // the "Status" panel
    virtual void setSettings(const QString &text) = 0;   // the "Settings" panel
    virtual void display(const QByteArray &bytes) = 0;   // on the VT screen
    virtual void toEnd(bool preExtraction) = 0;          // caret (or txtSys) to the end of the text
    virtual void refresh() = 0;
    virtual void enable() = 0;                           // the VT screen enabled again
    virtual void showWindow() = 0;
};

class RunCapture {
public:
    virtual ~RunCapture();
    // The pre-extraction box and file; raises on a failed write.
    virtual void appendPreExtraction(const QString &text) = 0;
    // The LOG file (nothing while none is open).
    virtual void writeSerial(const QString &text) = 0;
    virtual void writeTelnet(const QByteArray &bytes) = 0;
};

class RunCancelBox {
public:
    virtual ~RunCancelBox();
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual void setCaption(const QString &text) = 0;    // Label1
    virtual void clearWarning() = 0;                     // Label2
    virtual void setProgress(int minimum, int maximum, int value) = 0;
    virtual void setTaskNo(const QString &text) = 0;
};

class RunClock {
public:
    virtual ~RunClock();
    virtual double now() const = 0;   // seconds, monotonic
};

class RunLoop {
public:
    virtual ~RunLoop();
    virtual void turn() = 0;
};

struct RunParts {
    RunLine &line;
    RunScreen &screen;
    RunCapture &capture;
    RunCancelBox &cancelBox;
    RunClock &clock;
    RunLoop &loop;
};

// How a run ended, besides gScriptInterrupted and gbCancelSend.
enum class RunOutcome {
    Completed,   // every line done
    Cancelled,   // the user's Cancel, the watchdog's Yes, an overlay Abort, the window closing
    ModemStop,   // the modem answered ERROR, BUSY, NO CARRIER, NO DIALTONE or RING BACK too often
    LineLost,    // the serial device or the telnet link went away
    Error,       // a failure, shown in "Error sending commands"
    Refused,     // a run was already under way
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Completed;
    QString modemAnswer;   // ModemStop: the answer seen ("BUSY", ...)
};

// The idle watchdog of one wait.
class IdleWatchdog {
public:
    IdleWatchdog(RunParts parts, TerminalState &state) : parts_(parts), state_(state) {}
    void setLimits(int16_t idlePeriod, int16_t minFlow) {
        idlePeriod_ = idlePeriod;
        minFlow_ = minFlow;
    }
    void restart();
    void step(int32_t amount, const QString &prompt);
    const clsStackFiFo &history() const { return history_; }

private:
    RunParts parts_;
    TerminalState &state_;
    clsStackFiFo history_;
    double base_ = 0;
    bool unlockAttempted_ = false;
    int16_t idlePeriod_ = 90;
    int16_t minFlow_ = 100;
};

class ScriptRunner {
public:
    // The most received bytes a telnet wait leaves in the line: beyond it a chunk is taken out
    // (shown and captured) whatever the flow.
    static constexpr int kStoreCap = 64 * 1024;

    ScriptRunner(RunParts parts, TerminalState &state);

    // The values the keywords read from the terminal window.
    keywords::SystemValues &values() { return values_; }
    void setPreExtraction(bool on) { preExtraction_ = on; }
    void setAsciiDelay(bool on) { asciiDelay_ = on; }
    // The title of the runner's message boxes.
    void setTitle(const QString &title) { title_ = title; }
    bool running() const { return running_; }

    // Runs the loaded script; `name` chooses the cancel box's caption and the completion message.
    RunResult process_Command(const QString &name);

    // The byte pattern of a prompt: one byte per character of the code page (a character outside
    // it raises the overflow error); an empty prompt gives CR.
    static QByteArray SetBytesArray(const QString &text);
    // The cancel box's caption for a script name.
    static QString CaptionFor(const QString &name);

private:
    struct Line;
    void runLine(Line &line);
    void create_command(int i);
    void telnetWait(Line &line, bool alternative);
    void serialWait(Line &line, bool alternative);
    void chunkStep(bool found);
    void takeChunk(int n);
    void handOn(const QByteArray &bytes);
    void turnLoop();
    void finishTelnet(Line &line, bool alternative, const QByteArray &buffer);
    void keepAlive();
    void resolveAlternative(Line &line, int seen);
    bool overlayAnswer(Line &line, bool alternative);
    bool modemAnswer(const QString &command);
    void endOfLine(Line &line);
    void endSteps(const QString &name);
    void errorPath();
    void readWaiting();
    int search(const QByteArray &pattern, QByteArray &buffer);

    RunParts parts_;
    TerminalState &state_;
    IdleWatchdog watchdog_;
    keywords::SystemValues values_;
    keywords::Counters counters_;
    bool preExtraction_ = false;
    bool asciiDelay_ = false;
    bool running_ = false;
    int i_ = 1;
    int n_ = 0;
    int ringBack_ = 0;
    int shown_ = 0;              // C: the shown byte count of a telnet wait
    int32_t taken_ = 0;          // bytes taken out of the telnet line during a wait
    promptscan::PromptScan scan_;   // telnet: the waiting bytes as the prompt search reads them
    bool handedOnCr_ = false;    // telnet: the last byte handed on was a CR
    bool screenPieceShown_ = false;   // the screen got a piece since the last turn of the loop
    promptscan::AnswerScan answer_;   // serial: what the line answered, as the wait searches it
    bool serialCr_ = false;      // serial: the last byte received was a CR
    double keepAliveBase_ = 0;
    int maxBuffer_ = 1000;
    bool modemStop_ = false;
    QString modemAnswer_;
    bool lineLost_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    QString title_;
};
