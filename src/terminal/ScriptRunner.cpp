// The script runner and the idle watchdog.
#include "terminal/ScriptRunner.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "state/Terminal.h"
#include "state/ZeroDate.h"

RunLine::~RunLine() = default;
RunScreen::~RunScreen() = default;
RunCapture::~RunCapture() = default;
RunCancelBox::~RunCancelBox() = default;
RunClock::~RunClock() = default;
RunLoop::~RunLoop() = default;

namespace {

const QString kCr = QStringLiteral("\r");
// A chunk is taken out of the telnet line only once the waiting count grew by no more than this.
constexpr int kFlowStep = 75;
// A RING BACK seen in this many passes of a run stops it.
constexpr int kRingBackLimit = 8;
// The largest pieces received data is handed on in: to the screen and the LOG file, and to the
// pre-extraction box.
constexpr qsizetype kScreenPiece = 64 * 1024;
constexpr qsizetype kBoxPiece = 4096;

// What a serial wait looks for in the answer, in this order: the prompts, the echo of the
// command, the overlay answers and a modem's answers.
enum SerialText { kPrompt, kPrompt2, kEcho, kOvl309, kConflict, kError, kBusy, kNoCarrier, kNoDialtone, kRingBack };
// These must stay in the order of kError to kRingBack: serialWait appends them to its texts in
// this order, and modemAnswer finds a word by its distance from kError.
constexpr const char *kModemWords[] = {"ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "RING BACK"};

// Rounds to the nearest second, so a base time can lie up to half a second ahead of the clock.
double wholeSeconds(double seconds) { return std::nearbyint(seconds); }

QString loadingText(int count) { return QStringLiteral("Data loading...          ") + QString::number(count); }

}  // namespace

// ---- idle watchdog ----

void IdleWatchdog::restart() {
    base_ = wholeSeconds(parts_.clock.now());
    history_.Clear();
    unlockAttempted_ = false;
}

// Takes a sample of the amount about every ten seconds and compares the newest with one an idle
// period older. With a period of 90, k is 10: the tenth sample comes just after 90 seconds, and
// only then can the wait count as idle. The callers run this on each pass; the test on elapsed
// time drops the calls in between.
void IdleWatchdog::step(int32_t amount, const QString &prompt) {
    const double elapsed = parts_.clock.now() - base_;
    if (elapsed <= 10.0 * history_.count())
        return;
    history_.Push(amount);
    const double k = idlePeriod_ / 10.0 + 1;
    if (k > history_.count())
        return;
    const int32_t newest = history_.Peek();
    const int32_t older = history_.SeekAt(static_cast<int16_t>(std::nearbyint(k)));
    // Subtracted in 64 bits, so two distant samples cannot overflow. Growth equal to minFlow_ is
    // still enough.
    if (static_cast<int64_t>(newest) - older >= minFlow_)
        return;
    if (!unlockAttempted_) {
        unlockAttempted_ = true;
        parts_.screen.setStatus(QStringLiteral("Attempt to unlock extraction"));
        parts_.loop.turn();
        parts_.line.send(kCr, false);
        // Moving the base forward delays the next sample and gives the PBX time to answer. After a
        // nudge at 90 seconds with ten samples, the eleventh needs more than 100 seconds from the
        // new base, which is 120 from the old one.
        base_ += 20;
        return;
    }
    const bool yes = platform::Prompter::instance().message(
                         QStringLiteral("System seems to hang for more than 3 minutes.\rDo you wish to cancel the extraction"),
                         platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("System hanging")) ==
                     platform::Answer::Yes;
    if (yes) {
        // Nothing stops here: the wait loops poll this flag and leave by themselves.
        state_.gbCancelSend = true;
    } else {
        // After a "No" a whole idle period has to pass again before the run can count as idle.
        history_.Clear();
        base_ = wholeSeconds(parts_.clock.now());
        parts_.screen.setStatus(QStringLiteral("Status: Waiting for ") + prompt);
    }
    // Reset after either answer, so the next idle period begins with a nudge and not with the
    // question.
    unlockAttempted_ = false;
}

// ---- the runner ----

struct ScriptRunner::Line {
    QString command;   // as written in the script
    QString prompt;
    bool alternative = false;
    // Filled only with alternative set. serialWait searches for it in any case but looks at the
    // result only for an alternative.
    QString prompt2;
    int start = 0;     // the line number the alternative search starts at
};

ScriptRunner::ScriptRunner(RunParts parts, TerminalState &state) : parts_(parts), state_(state), watchdog_(parts, state) {}

// Gives the bytes of a prompt as searched over telnet; an empty text stands for a single CR.
QByteArray ScriptRunner::SetBytesArray(const QString &text) {
    if (text.isEmpty())
        return QByteArray(1, '\r');
    QByteArray bytes = vb::ToAnsi(text);
    for (qsizetype k = 0; k < text.size(); ++k) {
        // A character outside the code page becomes "?", so a "?" that the text does not have at
        // that place means a lost character. The error ends the run through errorPath, as such a
        // prompt could never be met. The index relies on one byte per character.
        if (bytes[k] == '?' && text[k] != u'?')
            throw platform::VbError(platform::vberr::kOverflow);
    }
    return bytes;
}

// The names are compared exactly, with their leading blank and letter case; every other name gets
// the extraction caption.
QString ScriptRunner::CaptionFor(const QString &name) {
    if (name == u" Dial")
        return QStringLiteral("Waiting for Modem to connect ...");
    if (name == u" LogonPWD")
        return QStringLiteral("Waiting for system log in to complete ...");
    if (name == u" ServerLogon")
        return QStringLiteral("Waiting for server log in to complete ...");
    if (name == u" LogoutDirect" || name == u" LogoutModem")
        return QStringLiteral("Waiting for Connection to close ...");
    return QStringLiteral("Waiting for Extraction completed ...");
}

// Runs the lines in the state's lists from 1 to n_. The loop itself never moves i_: endOfLine
// steps it, while overlayAnswer and resolveAlternative shift it first to repeat or skip lines. A
// run ends at the last line, on a cancel, a modem's refusal, a lost line or an exception, and goes
// through endSteps in each case.
RunResult ScriptRunner::process_Command(const QString &name) {
    // The waits turn the message loop, so another call can arrive while a run is under way. It is
    // refused before any of the run's state is touched.
    if (running_)
        return {RunOutcome::Refused, {}};
    running_ = true;
    modemStop_ = false;
    modemAnswer_.clear();
    lineLost_ = false;
    failed_ = false;
    cancelled_ = false;
    i_ = 1;
    n_ = static_cast<int>(state_.gCommands.size()) - 1;
    counters_ = {};
    ringBack_ = 0;
    shown_ = 0;
    handedOnCr_ = false;
    serialCr_ = false;
    try {
        using namespace settingskeys;
        // A stored text that does not convert throws here, before the first command is sent, and
        // the run ends as an error.
        const int16_t period =
            vb::CInt(platform::Settings::get(kProperties, properties::kIdlePeriodAllowed, QStringLiteral("90")));
        const int16_t flow =
            vb::CInt(platform::Settings::get(kProperties, properties::kMinDataFlowInIdlePeriod, QStringLiteral("100")));
        watchdog_.setLimits(period, flow);
        maxBuffer_ = vb::CInt(vb::Val(platform::Settings::get(kEnvironment, environment::kMaxBuffer, QStringLiteral("1000"))));
        // endSteps leaves this flag true after each run; without the reset the loop would end
        // after its first line.
        state_.gbCancelSend = false;
        parts_.cancelBox.setCaption(CaptionFor(name));
        parts_.cancelBox.show();
        // The runner polls the line itself during a run; endSteps switches the notification back
        // on.
        parts_.line.setReceiveNotification(false);
        if (parts_.cancelBox.visible()) {
            parts_.cancelBox.setProgress(0, n_ + 1, 0);
            parts_.cancelBox.setTaskNo(QStringLiteral("Command sent #0 / ") + QString::number(n_));
        }
        do {
            Line line;
            runLine(line);
        } while (i_ <= n_ && !state_.gbCancelSend && !modemStop_ && !lineLost_);
    } catch (...) {
        // Called inside the handler because errorPath rethrows the current exception to learn its
        // type.
        errorPath();
    }
    try {
        endSteps(name);
    } catch (...) {
        // The end steps once more without their failing part; the failure is shown once.
        if (!failed_)
            errorPath();
        parts_.cancelBox.hide();
    }
    running_ = false;
    RunResult result;
    // The order is the rank of the outcomes: an error hides a lost line, which hides a modem's
    // refusal, which hides a cancel.
    if (failed_)
        result.outcome = RunOutcome::Error;
    else if (lineLost_)
        result.outcome = RunOutcome::LineLost;
    else if (modemStop_) {
        result.outcome = RunOutcome::ModemStop;
        result.modemAnswer = modemAnswer_;
    } else if (cancelled_)
        result.outcome = RunOutcome::Cancelled;
    return result;
}

// Sends one line, waits for its answer and moves on. When the line is lost or a modem refuses, it
// returns without endOfLine, so i_ stays at the line that failed.
void ScriptRunner::runLine(Line &line) {
    if (parts_.cancelBox.visible())
        parts_.cancelBox.clearWarning();
    line.command = keywords::At(state_.gCommands, i_);
    line.prompt = keywords::At(state_.gPrompts, i_);
    create_command(i_);
    if (lineLost_)
        return;
    parts_.screen.setStatus(QStringLiteral("Status: Waiting for ") + line.prompt);
    turnLoop();
    // Counted anew for each line: the telnet watchdog measures the flow of this answer only.
    taken_ = 0;
    RunLine &l = parts_.line;
    if (l.telnet()) {
        // The wait for the answer starts once the command has left; serialWait tests outCount
        // itself for the same reason.
        while (l.bytesToSend() > 0 && !l.lost() && !state_.gbCancelSend)
            turnLoop();
    }
    // A marker line sends nothing, so there is no answer to wait for.
    if (keywords::IsMarkerLine(line.command)) {
        endOfLine(line);
        return;
    }
    if (i_ < n_) {
        const QString next = keywords::At(state_.gCommands, i_ + 1);
        const QString lower = next.toLower();
        // The line after this one can open an alternative, such as "or1...". Its prompt is then
        // awaited together with this line's, and the prompt met decides which branch runs.
        if (lower.contains(QStringLiteral("or")) && lower.contains(QStringLiteral("..."))) {
            line.alternative = true;
            line.prompt2 = keywords::At(state_.gPrompts, i_ + 1);
            line.start = i_;
        }
    }
    if (l.telnet())
        telnetWait(line, line.alternative);
    else
        serialWait(line, line.alternative);
    if (modemStop_ || lineLost_)
        return;
    endOfLine(line);
}

void ScriptRunner::create_command(int i) {
    const QString &command = keywords::At(state_.gCommands, i);
    // A slow modem needs a moment after its "OK" before it takes the dial string.
    if (command.toUpper() == u"DIALPREF")
        parts_.line.pause(1000);
    QString text = keywords::Expand(state_, values_, i, counters_);
    if (keywords::IsMarkerLine(command)) {
        turnLoop();
        return;
    }
    bool sent = true;
    if (command.toUpper() == u"HANGUPPRE") {
        // A modem takes its escape string as a command only with silence on both sides, so the
        // pause comes before and after it and no CR is added. The default guard time of 1000 gives
        // a pause argument of 10000.
        const double guard = state_.gModemSettings.GuardTime * 10.0;
        parts_.line.pause(guard);
        sent = parts_.line.send(text, asciiDelay_);
        parts_.line.pause(guard);
    } else {
        // Only the exact text "vbcr" adds the CR; other command ends send the text as expanded.
        if (keywords::At(state_.gCommandEnds, i) == u"vbcr")
            text += kCr;
        sent = parts_.line.send(text, asciiDelay_);
    }
    // A failed send on a line that is still up does not end the run; the wait for the prompt
    // follows as usual.
    if (!sent && parts_.line.lost())
        lineLost_ = true;
}

// Every turn of the message loop goes through here: the screen may take its next piece.
void ScriptRunner::turnLoop() {
    parts_.loop.turn();
    screenPieceShown_ = false;
}

void ScriptRunner::handOn(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    // Kept for the next telnet wait: a LF or NUL that comes first there then completes this line
    // end and is not read as a second one.
    handedOnCr_ = bytes.back() == '\r';
    // A PBX faster than the waits' polling leaves megabytes waiting, which the prompt's search
    // then takes at once (or a serial read brings many kilobytes): the screen and the writers get
    // them in pieces, each in a turn of the message loop of its own. The pre-extraction box drops
    // 4096 characters when it holds more than 16000, so its pieces are no larger.
    const qsizetype piece = preExtraction_ ? kBoxPiece : kScreenPiece;
    // On the screen path 150000 bytes go out as 65536, 65536 and 18928, with a turn of the message
    // loop before the second and third. The pre-extraction box gets its pieces without turns.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (screenPieceShown_ && !preExtraction_)
            turnLoop();
        const QByteArray part = bytes.mid(at, piece);
        if (preExtraction_) {
            parts_.capture.appendPreExtraction(vb::FromAnsi(part));
        } else {
            parts_.screen.display(part);
            screenPieceShown_ = true;
            // The telnet capture takes the raw bytes, the serial one their text in the code page.
            if (parts_.line.telnet())
                parts_.capture.writeTelnet(part);
            else
                parts_.capture.writeSerial(vb::FromAnsi(part));
        }
    }
}

void ScriptRunner::readWaiting() {
    // At most kStoreCap bytes a pass: a flood that left megabytes waiting is read, searched and
    // taken a part at a time, so the search window stays small.
    RunLine &l = parts_.line;
    const int64_t read = scan_.read();
    // look leaves the bytes in the line. Starting behind those already read hands each byte to the
    // scan once and in order, as its feed requires.
    if (l.bytesWaiting() > read && read < kStoreCap)
        scan_.feed(l.look(static_cast<int>(read), kStoreCap));
}

// Returns 0 when the prompt is not there. Otherwise the bytes through its end are taken into
// buffer and counted. A result of 1 with an empty buffer also means found.
int ScriptRunner::search(const QByteArray &pattern, QByteArray &buffer) {
    buffer.clear();
    readWaiting();
    const int64_t through = scan_.find(pattern);
    if (through < 0)
        return 0;
    if (through == 0)
        return 1;   // the prompt went out with a chunk before it was searched
    buffer = parts_.line.take(static_cast<int>(through));
    // The scan must be told of every take, or its counts would no longer match the bytes waiting
    // in the line.
    scan_.taken(buffer.size());
    return static_cast<int>(buffer.size());
}

void ScriptRunner::takeChunk(int n) {
    // Only bytes searched for the prompt go: the rest waits for the next pass.
    readWaiting();
    const QByteArray chunk = parts_.line.take(static_cast<int>(std::min<int64_t>(n, scan_.read())));
    scan_.taken(chunk.size());
    taken_ += static_cast<int32_t>(chunk.size()) - 1;
    handOn(chunk);
}

// Holds data back while it is still pouring in, and hands it on when the growth slows or the cap
// is passed. With maxBuffer_ 1000 and waiting counts of 600, 1250 and 1300, the first two only
// update shown_; the third grew by just 50, so up to 1251 bytes are taken.
void ScriptRunner::chunkStep(bool found) {
    RunLine &l = parts_.line;
    if (found)
        return;
    if (l.bytesWaiting() > kStoreCap) {
        // A PBX that never pauses: what is waiting is shown and captured now, so the line never
        // holds much more than the cap.
        takeChunk(l.bytesWaiting());
        shown_ = 0;
    } else if (l.bytesWaiting() > shown_ + kFlowStep) {
        parts_.screen.setSettings(loadingText(shown_));
        turnLoop();
        shown_ = l.bytesWaiting();
        return;
    } else if (l.bytesWaiting() > maxBuffer_) {
        takeChunk(shown_ + 1);
        if (!preExtraction_)
            shown_ = 0;
    }
    l.pauseTelnet(1000);
    const int waiting = l.bytesWaiting();
    if (waiting > 0 && waiting > shown_ + kFlowStep) {
        parts_.screen.setSettings(loadingText(shown_));
        shown_ = waiting;
    } else {
        turnLoop();
    }
}

// Sends a CR during a "*" line so that a long silent wait keeps the session busy. In a row of "*"
// lines only the last one does so.
void ScriptRunner::keepAlive() {
    if (keywords::At(state_.gCommands, i_) != u"*")
        return;
    if (parts_.clock.now() - keepAliveBase_ <= 5)
        return;
    if (i_ != n_ && keywords::At(state_.gCommands, i_ + 1) == u"*")
        return;
    parts_.line.send(kCr, false);
    // The base is set 400 seconds ahead, so the first CR goes after 5 seconds and the next about
    // 405 seconds after that.
    keepAliveBase_ = wholeSeconds(parts_.clock.now() + 400);
}

// Searches the waiting bytes for the prompt, or for either prompt of an alternative, and passes on
// what is not needed for the search. finishTelnet then hands on the rest, and resolveAlternative
// picks the branch.
void ScriptRunner::telnetWait(Line &line, bool alternative) {
    RunLine &l = parts_.line;
    const QByteArray p1 = SetBytesArray(line.prompt);
    const QByteArray p2 = alternative ? SetBytesArray(line.prompt2) : QByteArray();
    if (!alternative && !preExtraction_) {
        // The first byte of the answer; a cancel or a lost link ends this wait too, and the
        // watchdog nudges a PBX that says nothing at all.
        watchdog_.restart();
        while (l.connected() && l.bytesWaiting() == 0 && !state_.gbCancelSend && !l.lost()) {
            l.pauseTelnet(5000);
            turnLoop();
            // The amount stays 0, so there is no growth and the nudge comes after one idle period.
            watchdog_.step(0, line.prompt);
        }
    }
    keepAliveBase_ = wholeSeconds(parts_.clock.now());
    // Restarted after the first byte, so the time spent waiting for it does not count against the
    // answer.
    watchdog_.restart();
    // The longer of the two prompts sets how much taken text the scan keeps; with less, a long
    // prompt cut by a chunk's end would be missed.
    scan_.restart(state_.gForce7Bit, handedOnCr_, std::max(p1.size(), p2.size()));
    QByteArray buffer;
    int found = 0;
    int seen = 1;
    do {
        l.pauseTelnet(5000);
        if (line.prompt.isEmpty()) {
            found = 1;
        } else {
            found = search(p1, buffer);
            seen = 1;
            // The second prompt is tried only when the first is missing, so the line's own prompt
            // wins when both are waiting.
            if (found == 0 && alternative) {
                found = search(p2, buffer);
                seen = 2;
            }
            // Marked only after both searches: done between them, it would hide the new bytes from
            // the second prompt.
            scan_.searched();
        }
        chunkStep(found > 0);
        turnLoop();
        keepAlive();
        watchdog_.step(taken_, line.prompt);
        // A prompt found in the last bytes before the link dropped still completes the line; only
        // without one does the loss end the run.
        if (found == 0 && l.lost()) {
            // Everything received goes to the capture; the run ends.
            handOn(l.take(l.bytesWaiting()));
            lineLost_ = true;
            break;
        }
    } while (found <= 0 && !state_.gbCancelSend);
    finishTelnet(line, alternative, buffer);
    if (lineLost_)
        return;
    // After a cancel no branch is chosen, as no further line will run.
    if (alternative && !state_.gbCancelSend)
        resolveAlternative(line, seen);
}

// Closes a telnet wait: the bytes through the prompt are handed on first, then those that came
// behind it, so the capture keeps the order of the line.
void ScriptRunner::finishTelnet(Line &line, bool alternative, const QByteArray &buffer) {
    RunLine &l = parts_.line;
    shown_ = 0;
    parts_.screen.setStatus(QStringLiteral("Status:"));
    parts_.screen.setSettings(QStringLiteral("Command Completed"));
    parts_.screen.refresh();
    turnLoop();
    // Read once, so a cancel that comes while the line is being emptied does not change how it is
    // done.
    const bool cancelled = state_.gbCancelSend;
    if (!cancelled) {
        handOn(buffer);
        parts_.screen.toEnd(preExtraction_);
    }
    if (!alternative && !preExtraction_ && !l.connected())
        return;
    do {
        if (alternative || !preExtraction_ || l.connected())
            handOn(l.take(l.bytesWaiting()));
        // After a cancel the PBX may still be printing; the long pause lets more of it arrive
        // before the loop tests whether the line is empty.
        if (cancelled)
            l.pauseTelnet(50000);
    } while (!l.lost() && l.bytesWaiting() > 0);
    (void)line;
}

// Reads the port in parts, hands each part on at once and searches it afterwards. Unlike the
// telnet wait it holds nothing back, so no rest has to be emptied when the prompt comes.
void ScriptRunner::serialWait(Line &line, bool alternative) {
    RunLine &l = parts_.line;
    keepAliveBase_ = wholeSeconds(parts_.clock.now());
    watchdog_.restart();
    // The order must be that of SerialText, because holds and cutAfter name a text by its
    // position.
    QStringList texts{line.prompt, line.prompt2, line.command, QStringLiteral("OVL309"), QStringLiteral("OVERLAY CONFLICT")};
    for (const char *word : kModemWords)
        texts << QLatin1String(word);
    answer_.restart(texts, state_.gForce7Bit, serialCr_);
    bool echoCut = false;
    for (;;) {
        turnLoop();
        // At most kStoreCap bytes a pass, as over telnet: what a slow pass left waiting in the
        // port is read a part at a time, so the search window stays small.
        QByteArray chunk;
        if (l.inCount() > 0)
            chunk = l.read(std::min(l.inCount(), kStoreCap));
        if (!chunk.isEmpty()) {
            handOn(chunk);
            answer_.feed(chunk);
            serialCr_ = answer_.afterCr();
        }
        if (!preExtraction_ && !alternative && modemAnswer(line.command))
            break;
        keepAlive();
        // Done right after the feed that brought the echo, as cutAfter requires. What follows the
        // echo is then searched afresh, so a prompt that also occurs in the command is not met by
        // its echo.
        if (!echoCut)
            echoCut = answer_.cutAfter(kEcho);
        // The length is counted in 64 bits and the watchdog takes 32, so a huge answer is held at
        // the largest value.
        watchdog_.step(static_cast<int32_t>(std::min<int64_t>(answer_.length(), INT32_MAX)), line.prompt);
        if (state_.gbCancelSend)
            break;
        const bool overlay = answer_.holds(kOvl309) || answer_.holds(kConflict);
        if (alternative) {
            // An alternative ends at the first match; a plain line also waits until both queues of
            // the port are empty, so its last received bytes are read and handed on.
            if (answer_.holds(kPrompt2) || answer_.holds(kPrompt) || line.prompt.isEmpty() || overlay)
                break;
        } else if ((answer_.holds(kPrompt) || line.prompt.isEmpty() || overlay) && l.inCount() == 0 && l.outCount() == 0) {
            break;
        }
        // What the port received before the loss is read first: the run ends only when nothing is
        // left in it.
        if (l.lost() && l.inCount() == 0) {
            lineLost_ = true;
            break;
        }
        if (chunk.isEmpty())
            l.pauseSerial(200);   // nothing came: sleep in the message loop until bytes come (20 ms at most)
    }
    if (lineLost_ || modemStop_)
        return;
    if (overlayAnswer(line, alternative))
        return;
    if (alternative && !state_.gbCancelSend)
        resolveAlternative(line, answer_.holds(kPrompt) ? 1 : 2);
}

// Tells a modem's refusal from a dropped line. On a modem command the result words stop the run
// with that word as its answer; on any other command NO CARRIER alone counts, as a lost line.
bool ScriptRunner::modemAnswer(const QString &command) {
    // Only a modem speaks these words; a PBX printout may hold them on any other line.
    if (state_.gConnection.ConnType != 0)
        return false;
    QString word;
    if (keywords::IsModemCommand(command)) {
        for (int k = kError; k <= kNoDialtone; ++k) {
            if (answer_.holds(k)) {
                word = QLatin1String(kModemWords[k - kError]);
                break;
            }
        }
        // The answer goes on holding the words once they have come, so the count rises with each
        // pass of the wait and not with each ring. It is reset only at the start of a run.
        if (word.isEmpty() && answer_.holds(kRingBack) && ++ringBack_ >= kRingBackLimit)
            word = QStringLiteral("RING BACK");
        if (!word.isEmpty()) {
            modemStop_ = true;
            modemAnswer_ = word;
            state_.gModemResultError = 0;
            return true;
        }
        return false;
    }
    if (answer_.holds(kNoCarrier)) {
        lineLost_ = true;
        return true;
    }
    return false;
}

// Returns true when the overlay refused access and the user has decided; the caller then does
// nothing more for this line. False means that neither text came and the prompt decides.
bool ScriptRunner::overlayAnswer(Line &line, bool alternative) {
    QString title;
    QString text;
    if (answer_.holds(kOvl309)) {
        title = QStringLiteral("Insufficient Overlay Access Privileges");
        text = QStringLiteral("Trelvane has detected that you do not have access to this overlay\r"
                              "You must change UserID or modify the user privileges on the system\r"
                              "before repeating the extraction");
    } else if (answer_.holds(kConflict)) {
        title = QStringLiteral("Overlay Access Conflict");
        text = QStringLiteral("Trelvane has detected a conflict while accessing this overlay\r"
                              "You must ensure you are the only user accessing the system\r"
                              "before repeating the extraction");
    } else {
        return false;
    }
    const platform::Answer answer = platform::Prompter::instance().message(text, platform::Buttons::AbortRetryIgnore,
                                                                           platform::Icon::Exclamation, title);
    if (answer == platform::Answer::Abort) {
        state_.gbCancelSend = true;
    } else if (answer == platform::Answer::Retry) {
        // endOfLine adds one afterwards, so the same line runs again: 7 becomes 6, then 7.
        --i_;
    } else if (alternative) {
        resolveAlternative(line, answer_.holds(kPrompt) ? 1 : 2);
    }
    return true;
}

void ScriptRunner::resolveAlternative(Line &line, int seen) {
    if (seen == 2) {
        i_ = i_ + 1;
        return;
    }
    const QString next = keywords::At(state_.gCommands, line.start + 1);
    // The third character of the opening line is its label, so "or2..." is closed by "end or2".
    const QString closing = QStringLiteral("end or") + next.mid(2, 1);
    int k = line.start;
    // The search has no upper bound of its own, so each alternative in a script must have its
    // closing line.
    while (keywords::At(state_.gCommands, k).toLower() != closing && !(parts_.line.telnet() && parts_.line.lost()))
        ++k;
    i_ = k;
}

void ScriptRunner::endOfLine(Line &line) {
    const QString key = line.command.toUpper();
    if (key == u"+") {
        parts_.line.pause(1000);
    } else if (key == u"IDCS") {
        // Stepping back cancels the step below, so the line runs again for the next shelf. With
        // three entries the counter values up to 2 repeat it, and 3 moves on. The two branches
        // that follow work alike on their own tables.
        if (counters_.idcs <= state_.gaTermIpeShelves.size() - 1)
            --i_;
    } else if (key == u"IDCUNCONFIG") {
        if (counters_.idc <= state_.gaTermUnconfigUnits.ubound(2))
            --i_;
    } else if (key == u"IDCFORIPE") {
        if (counters_.idcipe <= state_.gaTermIpeSlots.size() - 1)
            --i_;
    } else {
        turnLoop();
    }
    ++i_;
    if (parts_.cancelBox.visible()) {
        parts_.cancelBox.setProgress(0, n_ + 1, i_);
        // i_ already points at the next line, so the number shown is one less.
        parts_.cancelBox.setTaskNo(QStringLiteral("Command sent #") + QString::number(i_ - 1) + QStringLiteral(" / ") +
                                   QString::number(n_));
    }
}

// Runs after every run, failed ones included: it gives the screen and the line back to the user,
// reports a completed extraction and settles the flags that process_Command turns into the
// outcome.
void ScriptRunner::endSteps(const QString &name) {
    RunLine &l = parts_.line;
    l.setReceiveNotification(true);
    parts_.cancelBox.hide();
    parts_.screen.enable();
    if (l.telnet()) {
        while (!l.lost() && l.bytesWaiting() > 0) {
            // What is still in the line now goes to the screen alone, not to the capture. The
            // pause lets more arrive before the line is tested again.
            const QByteArray rest = l.take(l.bytesWaiting());
            for (qsizetype at = 0; at < rest.size(); at += kScreenPiece) {
                if (screenPieceShown_)
                    turnLoop();
                parts_.screen.display(rest.mid(at, kScreenPiece));
                screenPieceShown_ = true;
            }
            l.pause(1000);
        }
    }
    // i_ is one past the last line only when that line was completed, so a run stopped earlier is
    // not reported as a success.
    if (i_ == n_ + 1 && !state_.gbCancelSend && !failed_ && !modemStop_ && !lineLost_ &&
        name.toUpper().contains(QStringLiteral("EXTRACTION"))) {
        // Up to here the field is taken as the start time; afterwards it holds the duration as an
        // offset from the zero date. A start at 10:00:00 and an end at 10:12:30 give the zero date
        // plus 750000 milliseconds.
        state_.gdtExtractionTime = state::zeroDate().addMSecs(state_.gdtExtractionTime.msecsTo(QDateTime::currentDateTime()));
        parts_.screen.setStatus(QStringLiteral("Status: Extraction Completed"));
        platform::Prompter::instance().message(
            QStringLiteral("Extraction completed successfully\rYou must now Logout of the system"), platform::Buttons::OK,
            platform::Icon::Information, title_);
    }
    // Saved before the flag is set for good below; process_Command reads the copy, as the flag
    // itself no longer tells a cancel from a normal end.
    cancelled_ = state_.gbCancelSend;
    if (state_.gbCancelSend)
        state_.gScriptInterrupted = true;
    state_.gbCancelSend = true;
    parts_.screen.toEnd(false);
    parts_.screen.showWindow();
}

// May be called only while an exception is being handled: the bare throw below ends the program
// when there is none.
void ScriptRunner::errorPath() {
    // Taken before anything else, since later library calls can change errno.
    const int savedErrno = errno;
    const platform::CaughtError e = platform::Caught();
    QString source;
    QString helpFile;
    int32_t helpContext = 0;
    try {
        // Thrown again only to reach the fields of its real type; an exception of another type
        // leaves the source empty and the help context 0.
        throw;
    } catch (const platform::HelpError &h) {
        source = h.source();
        helpContext = h.helpContext();
    } catch (const platform::Error &err) {
        source = err.source();
    } catch (...) {
    }
    // Set before the message is shown, so a later failure in endSteps brings up no second one.
    failed_ = true;
    parts_.screen.enable();
    parts_.cancelBox.hide();
    const QString dllError = savedErrno != 0 ? QString::fromLocal8Bit(std::strerror(savedErrno)) : QStringLiteral("0");
    platform::Prompter::instance().message(
        QStringLiteral("Error sending commands\r") + QString::number(e.number) + QStringLiteral(": ") + e.description +
            QStringLiteral("\rHelp Context: ") + QString::number(helpContext) + QStringLiteral("\rHelp File: ") + helpFile +
            QStringLiteral("\rLast Dll Error: ") + dllError + QStringLiteral("\rSource: ") + source,
        platform::Buttons::OK, platform::Icon::Exclamation, title_);
}
