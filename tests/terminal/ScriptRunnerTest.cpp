// The script runner over fakes: a scripted PBX answering each sent text, a clock that moves only
// with the runner's pauses and turns, and recording screen, capture and cancel box.
#include "terminal/ScriptRunner.h"

#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "platform/Settings.h"
#include "platform/vb/CodePage.h"
#include "state/Terminal.h"
#include "terminal/CaptureText.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

QStringList list(const std::vector<const char *> &items) {
    QStringList out;
    for (const char *item : items)
        out << QString::fromLatin1(item);
    return out;
}

using Script = std::vector<std::pair<const char *, const char *>>;

class FakeClock : public RunClock {
public:
    double now() const override { return t; }
    double t = 1000;
};

// The PBX: what it answers to each text sent; answers arrive at once.
class FakeLine : public RunLine {
public:
    FakeLine(FakeClock &clock, TerminalState &state) : clock_(clock), state_(state) {}
    bool telnet() const override { return isTelnet; }
    bool lost() const override { return dropped; }
    bool send(const QString &text, bool) override {
        if (dropped)
            return false;
        sent << text;
        if (echo)
            incoming += text.toLatin1();
        if (onSend)
            onSend(text);
        else if (answers.contains(text))
            incoming += answers.value(text);
        return true;
    }
    void pause(double x) override { advance(x); }
    void pauseTelnet(double x) override {
        if (incoming.size() == 0 && !dropped)
            advance(x);
    }
    bool connected() const override { return !dropped; }
    int bytesWaiting() const override { return static_cast<int>(incoming.size()); }
    int bytesToSend() const override { return 0; }
    QByteArray look(int from, int n) override {
        const QByteArray part = incoming.mid(from, n);
        looked += part.size();
        return part;
    }
    QByteArray take(int n) override {
        const QByteArray out = incoming.left(n);
        incoming.remove(0, out.size());
        return out;
    }
    int inCount() const override { return bytesWaiting(); }
    int outCount() const override { return 0; }
    QByteArray read(int n) override {
        largestRead = std::max(largestRead, n);
        return take(n);
    }
    void setReceiveNotification(bool on) override { notification = on; }

    void advance(double x) {
        clock_.t += x / 10000.0;
        if (state_.gbCancelSend)
            return;
    }

    bool isTelnet = true;
    bool echo = false;
    bool dropped = false;
    bool notification = true;
    QStringList sent;
    QHash<QString, QByteArray> answers;
    std::function<void(const QString &)> onSend;
    QByteArray incoming;
    qint64 looked = 0;   // bytes handed out by look()
    int largestRead = 0;   // the most serial bytes asked for at once

private:
    FakeClock &clock_;
    TerminalState &state_;
};

class Recorder : public RunScreen, public RunCapture, public RunCancelBox, public RunLoop {
public:
    explicit Recorder(FakeClock &clock) : clock_(clock) {}
    void setStatus(const QString &text) override { statuses << text; }
    void setSettings(const QString &text) override { settings << text; }
    void display(const QByteArray &bytes) override {
        screen += bytes;
        if (onDisplay)
            onDisplay(bytes);
    }
    void toEnd(bool) override {}
    void refresh() override {}
    void enable() override {}
    void showWindow() override {}
    void appendPreExtraction(const QString &text) override {
        pre += text;
        largestPre = std::max(largestPre, text.size());
    }
    void writeSerial(const QString &text) override { log += vb::ToAnsi(text); }
    void writeTelnet(const QByteArray &bytes) override { log += bytes; }
    void show() override { shown = true; }
    void hide() override { shown = false; }
    bool visible() const override { return shown; }
    void setCaption(const QString &text) override { caption = text; }
    void clearWarning() override {}
    void setProgress(int, int maximum, int value) override { progress << QPair<int, int>(value, maximum); }
    void setTaskNo(const QString &text) override { taskNo << text; }
    void turn() override {
        clock_.t += 0.01;
        ++turns;
        if (onTurn)
            onTurn();
    }

    QStringList statuses, settings, taskNo;
    QByteArray screen, log;
    QString pre, caption;
    qsizetype largestPre = 0;
    bool shown = false;
    QList<QPair<int, int>> progress;
    int turns = 0;
    std::function<void()> onTurn;
    std::function<void(const QByteArray &)> onDisplay;

private:
    FakeClock &clock_;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() { state.gConnection.ConnType = 2; }
    void load(const Script &lines) {
        state.gCommands = QStringList{QString()};
        state.gPrompts = QStringList{QString()};
        state.gCommandEnds = QStringList{QString()};
        for (const auto &[command, prompt] : lines) {
            state.gCommands << QString::fromLatin1(command);
            state.gPrompts << QString::fromLatin1(prompt);
            state.gCommandEnds << QStringLiteral("vbcr");
        }
    }
    void loadTexts(const QList<std::pair<QString, QString>> &lines) {
        state.gCommands = QStringList{QString()};
        state.gPrompts = QStringList{QString()};
        state.gCommandEnds = QStringList{QString()};
        for (const auto &[command, prompt] : lines) {
            state.gCommands << command;
            state.gPrompts << prompt;
            state.gCommandEnds << QStringLiteral("vbcr");
        }
    }
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.path()};
    testsupport::ScriptedPrompter prompter;
    TerminalState state;
    FakeClock clock;
    FakeLine line{clock, state};
    Recorder rec{clock};
    ScriptRunner runner{RunParts{line, rec, rec, rec, clock, rec}, state};
};

TEST_F(ScriptRunnerTest, progressCaptionsAndCompletion) {
    QList<std::pair<QString, QString>> lines;
    for (int k = 1; k <= 10; ++k) {
        lines.append({QStringLiteral("C%1").arg(k), QStringLiteral(">")});
        line.answers.insert(QStringLiteral("C%1\r").arg(k), QByteArray("ok\r\n>"));
    }
    loadTexts(lines);
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
    const RunResult result = runner.process_Command(QStringLiteral(" LD22Extraction"));
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(rec.caption, QStringLiteral("Waiting for Extraction completed ..."));
    ASSERT_GE(rec.progress.size(), 11);
    EXPECT_EQ(rec.progress.at(0), (QPair<int, int>(0, 11)));
    EXPECT_EQ(rec.progress.at(1), (QPair<int, int>(2, 11)));
    EXPECT_EQ(rec.progress.last(), (QPair<int, int>(11, 11)));
    EXPECT_EQ(rec.taskNo.at(1), QStringLiteral("Command sent #1 / 10"));
    EXPECT_EQ(rec.taskNo.last(), QStringLiteral("Command sent #10 / 10"));
    EXPECT_EQ(line.sent.size(), 10);
    EXPECT_EQ(rec.log.count("ok"), 10);
    EXPECT_FALSE(rec.shown);
    EXPECT_TRUE(state.gbCancelSend);
    EXPECT_FALSE(state.gScriptInterrupted);
    EXPECT_TRUE(line.notification);
}

TEST_F(ScriptRunnerTest, captionsByScriptName) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral(" Dial"), QStringLiteral("Waiting for Modem to connect ...")},
        {QStringLiteral(" LogonPWD"), QStringLiteral("Waiting for system log in to complete ...")},
        {QStringLiteral(" ServerLogon"), QStringLiteral("Waiting for server log in to complete ...")},
        {QStringLiteral(" LogoutModem"), QStringLiteral("Waiting for Connection to close ...")},
        {QStringLiteral(" RunPreSysExtract"), QStringLiteral("Waiting for Extraction completed ...")},
        {QStringLiteral("mine"), QStringLiteral("Waiting for Extraction completed ...")},
    };
    for (const auto &[name, caption] : cases)
        EXPECT_EQ(ScriptRunner::CaptionFor(name), caption);
    EXPECT_EQ(ScriptRunner::SetBytesArray(QString()), QByteArray("\r"));
    EXPECT_EQ(ScriptRunner::SetBytesArray(QStringLiteral("REQ")), QByteArray("REQ"));
}

TEST_F(ScriptRunnerTest, alternativePromptsChooseTheBranch) {
    struct Case {
        const char *what;
        QByteArray answer;
        bool serial;
        std::vector<const char *> sent;
    };
    // Line 1 waits for "A" or "B"; the branch sends BR; after "end ora" comes LAST.
    const std::vector<Case> cases = {
        {"A continues after the closing line", "..A\r\n", false, {"CMD\r", "LAST\r"}},
        {"B runs the branch", "..B\r\n", false, {"CMD\r", "BR\r", "LAST\r"}},
        {"both: A wins", "..B A\r\n", false, {"CMD\r", "LAST\r"}},
        {"serial: A", "..A\r\n", true, {"CMD\r", "LAST\r"}},
        {"serial: B", "..B\r\n", true, {"CMD\r", "BR\r", "LAST\r"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load({{"CMD", "A"}, {"ora...", "B"}, {"BR", ">"}, {"end ora", ""}, {"LAST", ">"}});
        line.isTelnet = !c.serial;
        line.sent.clear();
        line.answers = {{QStringLiteral("CMD\r"), c.answer}, {QStringLiteral("BR\r"), ">"}, {QStringLiteral("LAST\r"), ">"}};
        EXPECT_EQ(runner.process_Command(QStringLiteral("alt")).outcome, RunOutcome::Completed);
        EXPECT_EQ(line.sent, list(c.sent));
    }
}

TEST_F(ScriptRunnerTest, anUpperCaseMarkerRunsOffTheListIntoTheErrorBox) {
    load({{"CMD", "A"}, {"orX...", "B"}, {"BR", ">"}, {"end orX", ""}, {"LAST", ">"}});
    line.answers = {{QStringLiteral("CMD\r"), "A"}};
    prompter.answer(platform::Answer::OK, QStringLiteral("Error sending commands\r9: Subscript out of range\rHelp Context: 0\rHelp File: \rLast Dll Error: "));
    EXPECT_EQ(runner.process_Command(QStringLiteral("alt")).outcome, RunOutcome::Error);
    EXPECT_FALSE(rec.shown);
    EXPECT_TRUE(state.gbCancelSend);
}

TEST_F(ScriptRunnerTest, keywordLinesRepeatWhileTheirListsLast) {
    state.gaTermIpeShelves = QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")};
    load({{"IDCS", ">"}, {"END", ">"}});
    line.onSend = [this](const QString &) { line.incoming += ">"; };
    EXPECT_EQ(runner.process_Command(QStringLiteral("ids")).outcome, RunOutcome::Completed);
    EXPECT_EQ(line.sent, list({"IDCS 0\r", "IDCS 4\r", "IDCS 8\r", "END\r"}));
}

TEST_F(ScriptRunnerTest, modemAnswersStopOnlyWhereAModemSpeaks) {
    struct Case {
        const char *what;
        int connType;
        const char *command;
        QByteArray answer;
        RunOutcome outcome;
        const char *modemAnswer;
    };
    const std::vector<Case> cases = {
        {"BUSY at dial", 0, "DIALPREF", "BUSY\r\n", RunOutcome::ModemStop, "BUSY"},
        {"NO DIALTONE at dial", 0, "ATDT123", "NO DIALTONE\r\n", RunOutcome::ModemStop, "NO DIALTONE"},
        {"NO CARRIER mid-run on a modem", 0, "LD 22", "REQ\r\nxxNO CARRIER\r\n", RunOutcome::LineLost, ""},
        {"BUSY inside a modem printout", 0, "LD 22", "LBSY BUSY\r\n>", RunOutcome::Completed, ""},
        {"BUSY inside a direct-line printout", 1, "LD 22", "BUSY ERROR\r\n>", RunOutcome::Completed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.gConnection.ConnType = static_cast<int16_t>(c.connType);
        state.gModemSettings.DialPrefix = QStringLiteral("ATDT");
        state.gConnection.PhoneOrHost = QStringLiteral("123");
        state.gScriptInterrupted = false;
        line.isTelnet = false;
        load({{c.command, ">"}, {"NEXT", ">"}});
        line.onSend = [&](const QString &text) { line.incoming += text.startsWith(QStringLiteral("NEXT")) ? QByteArray(">") : c.answer; };
        const RunResult result = runner.process_Command(QStringLiteral(" Dial"));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.modemAnswer, QLatin1String(c.modemAnswer));
        EXPECT_FALSE(state.gScriptInterrupted);
        EXPECT_TRUE(rec.log.contains(c.answer));
    }
}

TEST_F(ScriptRunnerTest, overlayAnswersRetryAndAbortOnTheSerialLine) {
    line.isTelnet = false;
    load({{"LD 81", "REQ"}, {"END", ">"}});
    int tries = 0;
    line.onSend = [&](const QString &text) {
        if (text == u"LD 81\r")
            line.incoming += ++tries == 1 ? QByteArray("OVL309\r\n>") : QByteArray("OVERLAY CONFLICT\r\n>");
        else
            line.incoming += ">";
    };
    prompter.answer(platform::Answer::Retry, QStringLiteral("do not have access to this overlay"));
    prompter.answer(platform::Answer::Abort, QStringLiteral("conflict while accessing this overlay"));
    EXPECT_EQ(runner.process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
    EXPECT_EQ(line.sent, list({"LD 81\r", "LD 81\r"}));
    EXPECT_TRUE(state.gScriptInterrupted);
    EXPECT_EQ(prompter.messages().back().title, QStringLiteral("Overlay Access Conflict"));
}

// Over telnet the answers are not looked at for overlay words: the wait goes on to its prompt.
TEST_F(ScriptRunnerTest, telnetLinesAreNotTestedForOverlayAnswers) {
    load({{"LD 81", "REQ"}, {"END", ">"}});
    line.answers = {{QStringLiteral("LD 81\r"), QByteArray("OVL309\r\nOVERLAY CONFLICT\r\nREQ")},
                    {QStringLiteral("END\r"), QByteArray(">")}};
    EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::Completed);
    EXPECT_EQ(line.sent, list({"LD 81\r", "END\r"}));
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ScriptRunnerTest, aPromptCutByATakenChunkIsFound) {
    platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("MaxBuffer"), QStringLiteral("100"));
    load({{"PRT", "REQ"}});
    // 150 bytes whose end is "RE", taken as a chunk once the flow settles; then "Q".
    line.onSend = [this](const QString &) { line.incoming += QByteArray(148, 'x') + "RE"; };
    int passes = 0;
    rec.onTurn = [&] {
        if (++passes == 12)
            line.incoming += "Q\r\n";
    };
    EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::Completed);
    EXPECT_TRUE(rec.log.endsWith("REQ\r\n")) << rec.log.right(20).toStdString();
    EXPECT_EQ(rec.log.count('x'), 148);
}

TEST_F(ScriptRunnerTest, aCancelDuringATelnetWaitDrainsWithoutTheSearchBuffer) {
    load({{"PRT", "NEVER"}, {"END", ">"}});
    line.onSend = [this](const QString &) { line.incoming += "partial"; };
    int passes = 0;
    rec.onTurn = [&] {
        if (++passes == 5)
            state.gbCancelSend = true;
    };
    const RunResult result = runner.process_Command(QStringLiteral("p"));
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_EQ(rec.log, QByteArray("partial"));
    EXPECT_EQ(line.sent, list({"PRT\r"}));
    EXPECT_TRUE(state.gScriptInterrupted);
}

TEST_F(ScriptRunnerTest, aLostLineEndsTheRunWithEverythingCaptured) {
    for (bool telnet : {true, false}) {
        line.isTelnet = telnet;
        line.dropped = false;
        rec.log.clear();
        load({{"PRT", "REQ"}, {"END", ">"}});
        line.onSend = [this](const QString &) {
            line.incoming += "half a print";
            line.dropped = true;
        };
        EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::LineLost);
        EXPECT_EQ(rec.log, QByteArray("half a print"));
    }
}

TEST_F(ScriptRunnerTest, keepAliveOnAStarLine) {
    load({{"*", "NEVER"}});
    line.echo = true;
    QList<double> crs;
    line.onSend = [&](const QString &text) {
        if (text == u"\r")
            crs << clock.t;
    };
    const double start = clock.t;
    rec.onTurn = [&] {
        if (clock.t - start > 420)
            state.gbCancelSend = true;
    };
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("IdlePeriodAllowed"), QStringLiteral("30000"));
    runner.process_Command(QStringLiteral("k"));
    ASSERT_EQ(crs.size(), 2);
    EXPECT_NEAR(crs.at(0) - start, 5.5, 1.0);
    EXPECT_NEAR(crs.at(1) - crs.at(0), 405, 1.5);
}

TEST_F(ScriptRunnerTest, watchdogUnlocksThenAsksAndYesCancels) {
    load({{"PRT", "NEVER"}});
    line.echo = true;
    QList<double> crs;
    const double start = clock.t;
    line.onSend = [&](const QString &text) {
        if (text == u"\r")
            crs << clock.t - start;
    };
    prompter.answer(platform::Answer::Yes, QStringLiteral("System seems to hang for more than 3 minutes.\rDo you wish to cancel the extraction"));
    EXPECT_EQ(runner.process_Command(QStringLiteral(" RunFBPRlsExtraction")).outcome, RunOutcome::Cancelled);
    ASSERT_EQ(crs.size(), 1);
    EXPECT_NEAR(crs.at(0), 90, 2);
    EXPECT_TRUE(rec.statuses.contains(QStringLiteral("Attempt to unlock extraction")));
    EXPECT_EQ(prompter.messages().back().title, QStringLiteral("System hanging"));
    // The question at about 120 s, then the 5 s pause of the cancelled line's drain.
    EXPECT_NEAR(clock.t - start, 125, 3);
}

TEST_F(ScriptRunnerTest, watchdogPeriods) {
    // P = 95: the eleventh sample is the first compared, with the tenth newest; P = 0: the first.
    struct Case {
        const char *period;
        double unlockAt;
    };
    for (const Case &c : {Case{"95", 100}, Case{"0", 0}}) {
        SCOPED_TRACE(c.period);
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("IdlePeriodAllowed"), QLatin1String(c.period));
        IdleWatchdog dog(RunParts{line, rec, rec, rec, clock, rec}, state);
        dog.setLimits(static_cast<int16_t>(QByteArray(c.period).toInt()), 100);
        line.sent.clear();
        const double start = clock.t;
        dog.restart();
        double unlocked = -1;
        while (clock.t - start < 200 && unlocked < 0) {
            dog.step(0, QStringLiteral("x"));
            if (!line.sent.isEmpty())
                unlocked = clock.t - start;
            clock.t += 0.5;
        }
        EXPECT_NEAR(unlocked, c.unlockAt, 1.0);
    }
}

TEST_F(ScriptRunnerTest, aSecondRunIsRefusedWhileOneIsUnderWay) {
    load({{"A", ">"}});
    line.answers = {{QStringLiteral("A\r"), ">"}};
    RunOutcome inner = RunOutcome::Completed;
    bool tried = false;
    rec.onTurn = [&] {
        if (!tried) {
            tried = true;
            inner = runner.process_Command(QStringLiteral("again")).outcome;
        }
    };
    EXPECT_EQ(runner.process_Command(QStringLiteral("first")).outcome, RunOutcome::Completed);
    EXPECT_EQ(inner, RunOutcome::Refused);
}

TEST_F(ScriptRunnerTest, hangupPrefixGoesBetweenGuardTimesWithoutACr) {
    state.gModemSettings.HangupPrefix = QStringLiteral(" +++ ");
    state.gModemSettings.GuardTime = 1000;
    line.isTelnet = false;
    load({{"HANGUPPRE", ""}, {"  ", ""}});
    QList<double> at;
    const double start = clock.t;
    line.onSend = [&](const QString &) { at << clock.t - start; };
    EXPECT_EQ(runner.process_Command(QStringLiteral(" LogoutModem")).outcome, RunOutcome::Completed);
    EXPECT_EQ(line.sent, list({"+++", "  \r"}));
    ASSERT_EQ(at.size(), 2);
    EXPECT_NEAR(at.at(0), 1.0, 0.05);        // a guard time before
    EXPECT_GE(at.at(1) - at.at(0), 1.0);     // and one after
}

TEST_F(ScriptRunnerTest, theDialStringFollowsATenthOfASecondAfterTheModemsOk) {
    state.gModemSettings.DialPrefix = QStringLiteral(" ATDT ");
    state.gConnection.PhoneOrHost = QStringLiteral(" 5551234 ");
    state.gConnection.ConnType = 0;
    line.isTelnet = false;
    load({{"INITMODEM", ""}, {"dialpref", ""}});
    state.gModemSettings.InitString = QStringLiteral("ATZ");
    QList<double> at;
    const double start = clock.t;
    line.onSend = [&](const QString &) { at << clock.t - start; };
    EXPECT_EQ(runner.process_Command(QStringLiteral(" Dial")).outcome, RunOutcome::Completed);
    EXPECT_EQ(line.sent, list({"ATZ\r", "ATDT5551234\r"}));
    ASSERT_EQ(at.size(), 2);
    EXPECT_NEAR(at.at(1) - at.at(0), 0.1, 0.05);   // the pause, and the message-loop turns of the first line
    EXPECT_GE(at.at(1) - at.at(0), 0.1);
}

// An answer of many pieces reaches the screen a piece per turn of the message loop, on both lines,
// whole and in order.
TEST_F(ScriptRunnerTest, aLongAnswerReachesTheScreenAPiecePerTurn) {
    // The prompt first: the rest waits and is handed on at once when the command completes.
    const QByteArray answer = "LD 22\r\n>" + QByteArray("TN 004 0 00 01\r\n").repeated(20000);
    for (bool telnet : {true, false}) {
        SCOPED_TRACE(telnet ? "telnet" : "serial");
        line.isTelnet = telnet;
        line.incoming.clear();
        rec.screen.clear();
        runner.setPreExtraction(false);
        load({{"LD 22", "\n>"}});
        line.onSend = [&](const QString &text) {
            if (text == u"LD 22\r")
                line.incoming += answer;
        };
        int passes = 0;
        rec.onTurn = [&] {
            if (++passes == 5000)
                state.gbCancelSend = true;
        };
        QList<int> turnsAtPiece;
        qsizetype largest = 0;
        rec.onDisplay = [&](const QByteArray &bytes) {
            turnsAtPiece << rec.turns;
            largest = std::max(largest, bytes.size());
        };
        EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::Completed);
        rec.onDisplay = nullptr;
        EXPECT_TRUE(rec.screen == answer);
        EXPECT_LE(largest, 64 * 1024);
        EXPECT_GE(turnsAtPiece.size(), answer.size() / (64 * 1024));
        for (qsizetype i = 1; i < turnsAtPiece.size(); ++i)
            EXPECT_GT(turnsAtPiece[i], turnsAtPiece[i - 1]) << "no turn between pieces " << i - 1 << " and " << i;
    }
}

// CR, LF, CR LF and CR NUL each end one line: the delivered script's "vblf" prompts are met after
// each of them and after a mix, on both lines, in both output modes, wherever the answer is cut
// into two chunks; what came is handed on as it came, nothing twice. A prompt without its line
// end is not met.
TEST_F(ScriptRunnerTest, vblfPromptsAreMetAfterEveryLineEndWhereverTheAnswerIsCut) {
    struct Case {
        const char *what;
        QByteArray answer;   // to "LD 22", awaited "\n>"
        QByteArray second;   // to "PRT", awaited "\nREQ"
        bool force7 = false;
        bool met = true;
    };
    const QByteArray nul("\0", 1);
    const std::vector<Case> cases = {
        {"CR", "LD 22\rLOGGED IN\r>", "PRT\rREQ"},
        {"LF", "LD 22\nLOGGED IN\n>", "PRT\nREQ"},
        {"CR LF", "LD 22\r\nLOGGED IN\r\n>", "PRT\r\nREQ"},
        {"CR NUL", "LD 22\r" + nul + "LOGGED IN\r" + nul + ">", "PRT\r" + nul + "REQ"},
        {"LF CR", "LD 22\n\rLOGGED IN\n\r>", "PRT\n\rREQ"},
        {"a mix", "LD 22\r" + nul + "A\nB\rC\r\nD\r" + nul + "\r\n>", "PRT\n\r\r" + nul + "REQ"},
        {"7-bit forced", "LD 22\x8d\x8aLOGGED IN\x8d\xbe", "PRT\x8dREQ", true},
        {"no line end before the prompt", "LD 22 LOGGED IN>", "", false, false},
    };
    for (bool telnet : {true, false}) {
        for (bool pre : {false, true}) {
            for (const Case &c : cases) {
                for (qsizetype cut = 0; cut <= c.answer.size(); ++cut) {
                    SCOPED_TRACE(std::string(telnet ? "telnet, " : "serial, ") + (pre ? "pre-extraction, " : "display, ") +
                                 c.what + ", cut at " + std::to_string(cut));
                    line.isTelnet = telnet;
                    line.incoming.clear();
                    state.gForce7Bit = c.force7;
                    rec.log.clear();
                    rec.pre.clear();
                    rec.screen.clear();
                    runner.setPreExtraction(pre);
                    load({{"LD 22", "\n>"}, {"PRT", "\nREQ"}});
                    int passes = 0;
                    line.onSend = [&](const QString &text) {
                        if (text == u"LD 22\r") {
                            line.incoming += c.answer.left(cut);
                            passes = 0;
                        } else {
                            line.incoming += c.second;
                        }
                    };
                    rec.onTurn = [&] {
                        if (++passes == 30)
                            line.incoming += c.answer.mid(cut);   // the rest, after a pause
                        if (passes == 1500)
                            state.gbCancelSend = true;   // not met: the run would wait for ever
                    };
                    const RunOutcome outcome = runner.process_Command(QStringLiteral("p")).outcome;
                    const QByteArray got = pre ? vb::ToAnsi(rec.pre) : rec.log;
                    if (c.met) {
                        EXPECT_EQ(outcome, RunOutcome::Completed);
                        EXPECT_EQ(got, c.answer + c.second);
                    } else {
                        EXPECT_EQ(outcome, RunOutcome::Cancelled);
                        EXPECT_EQ(got, c.answer);
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// On the serial line what the wait looks for is met wherever the PBX's output is cut into two
// reads, and only after the echo of the command: an overlay answer, a modem's BUSY at dial, a
// modem's NO CARRIER mid-run, and a prompt that the echo itself holds (met when it comes again).
TEST_F(ScriptRunnerTest, serialAnswersAreMetWhereverTheOutputIsCutAndOnlyAfterTheEcho) {
    struct Case {
        const char *what;
        int connType;
        const char *command;
        const char *prompt;
        QByteArray answer;
        RunOutcome outcome;
        const char *word;   // what ends the wait: its last occurrence in the answer
    };
    const std::vector<Case> cases = {
        {"overlay refused", 2, "LD 81", "REQ", "LD 81\r\nOVL309\r\nREQ", RunOutcome::Cancelled, "OVL309"},
        {"busy at dial", 0, "ATDT123", ">", "ATDT123\r\nBUSY\r\n", RunOutcome::ModemStop, "BUSY"},
        {"carrier lost", 0, "LD 22", ">", "LD 22\r\nREQ NO CARRIER\r\n", RunOutcome::LineLost, "NO CARRIER"},
        {"the echo holds the prompt", 2, "SAY DONE", "DONE", "SAY DONE\r\nxx\r\nDONE\r\n>", RunOutcome::Completed, "DONE"},
    };
    line.isTelnet = false;
    for (const Case &c : cases) {
        for (qsizetype cut = 0; cut <= c.answer.size(); ++cut) {
            SCOPED_TRACE(std::string(c.what) + ", cut at " + std::to_string(cut));
            state.gConnection.ConnType = static_cast<int16_t>(c.connType);
            line.incoming.clear();
            line.dropped = false;
            rec.log.clear();
            load({{c.command, c.prompt}});
            int passes = 0;
            line.onSend = [&](const QString &) {
                line.incoming += c.answer.left(cut);
                passes = 0;
            };
            rec.onTurn = [&] {
                if (++passes == 30)
                    line.incoming += c.answer.mid(cut);
                if (passes == 1500)
                    state.gbCancelSend = true;
            };
            if (c.outcome == RunOutcome::Cancelled)
                prompter.answer(platform::Answer::Abort, QStringLiteral("do not have access to this overlay"));
            EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, c.outcome);
            // The wait ends with the read that completed the word: the first, or the second (the
            // rest of the answer); a wait ended by the echo would miss the rest.
            const qsizetype end = c.answer.lastIndexOf(c.word) + qsizetype(std::strlen(c.word));
            EXPECT_EQ(rec.log, cut >= end ? c.answer.left(cut) : c.answer);
            if (HasFailure())
                return;
        }
    }
}

// An answer that came in one large read is handed on in pieces: the pre-extraction box drops 4096
// characters when it holds more than 16000, so it gets pieces no larger, on both lines, whole and
// in order; and the serial wait reads at most kStoreCap bytes a pass, as the telnet wait does.
TEST_F(ScriptRunnerTest, aLargeReadIsHandedOnAndSearchedInPieces) {
    QByteArray answer;
    for (int k = 0; answer.size() < 200'000; ++k)
        answer += QByteArray::number(k).rightJustified(8, '.');
    answer += "\r\n>";
    for (bool telnet : {true, false}) {
        SCOPED_TRACE(telnet ? "telnet" : "serial");
        line.isTelnet = telnet;
        rec.pre.clear();
        rec.largestPre = 0;
        runner.setPreExtraction(true);
        load({{"PRT", "\n>"}});
        line.answers = {{QStringLiteral("PRT\r"), answer}};
        EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::Completed);
        EXPECT_EQ(vb::ToAnsi(rec.pre), answer);
        EXPECT_LE(rec.largestPre, 4096);
    }
    EXPECT_LE(line.largestRead, ScriptRunner::kStoreCap);
}

// A PBX that never pauses during a telnet wait: the line holds at most about kStoreCap bytes, and
// the screen and the capture get every byte, in order.
TEST_F(ScriptRunnerTest, aTelnetWaitKeepsTheLineBoundedAndCapturesEverything) {
    load({{"PRT", "\nREQ"}});
    QByteArray sent;
    int most = 0;
    int passes = 0;
    rec.onTurn = [&] {
        most = std::max(most, line.bytesWaiting());
        if (++passes <= 600) {
            const QByteArray part = QByteArray::number(passes).rightJustified(8, '.') + QByteArray(992, 'x');
            line.incoming += part;
            sent += part;
        } else if (passes == 601) {
            line.incoming += "\r\nREQ";
            sent += "\r\nREQ";
        } else if (passes == 5000) {
            state.gbCancelSend = true;
        }
    };
    EXPECT_EQ(runner.process_Command(QStringLiteral("p")).outcome, RunOutcome::Completed);
    EXPECT_LE(most, ScriptRunner::kStoreCap + 8000);
    EXPECT_EQ(rec.log, sent);
    EXPECT_EQ(rec.screen, sent);
    // Each byte is read once for the search, not again on every pass.
    EXPECT_LE(line.looked, sent.size());
}

}  // namespace

namespace {

// The telnet wait's search window: the bytes still waiting and a short tail of those taken,
// however much goes through it; a prompt is found once, across a cut, and also when its bytes
// went out with a chunk before they were searched.
TEST(PromptScan, holdsLittleWhateverGoesThroughAndFindsEachPromptOnce) {
    promptscan::PromptScan scan;
    scan.restart(false, false);
    const QByteArray piece(4096, 'x');
    qsizetype most = 0;
    for (int k = 0; k < 4096; ++k) {   // 16 MiB
        scan.feed(piece);
        EXPECT_EQ(scan.find("\n>"), -1);
        scan.searched();
        scan.taken(piece.size());
        most = std::max(most, scan.held());
    }
    EXPECT_LE(most, promptscan::PromptScan::kKept + 2 * 4096);

    scan.feed("LOGGED IN\r");
    EXPECT_EQ(scan.find("\n>"), -1);
    scan.searched();
    scan.feed(QByteArray("\0>", 2));   // CR NUL cut by a chunk's end
    EXPECT_EQ(scan.find("\n>"), 12);   // through the ">" of the waiting bytes
    scan.taken(12);
    scan.searched();
    EXPECT_EQ(scan.find("\n>"), -1);   // not found twice

    scan.feed("A\n>");
    scan.taken(3);                     // handed on before it was searched
    EXPECT_EQ(scan.find("\n>"), 0);
}

}  // namespace

namespace {

// The serial answer as a wait that kept it whole would see it: the capture's form of everything
// received (line ends CR LF, NULs gone), cut after the first echo of the command.
struct WholeAnswer {
    void feed(const QByteArray &raw, bool force7Bit) {
        QByteArray bytes = raw;
        for (char &c : bytes)
            if (force7Bit && static_cast<unsigned char>(c) > 128)
                c = static_cast<char>(static_cast<unsigned char>(c) - 128);
        text += ends.apply(vb::FromAnsi(bytes)).remove(QChar(0));
    }
    bool cutAfter(const QString &echo) {
        const qsizetype at = text.indexOf(echo);
        if (at < 0)
            return false;
        text = text.mid(at + echo.size());
        return true;
    }
    QString text;
    capturetext::LineEnds ends;
};

// What a serial wait finds in an answer fed in random pieces, against the whole answer searched
// again after each piece: every text (the empty one, one with a line end, one in the code page's
// upper half, one outside the code page), before and after the echo is cut, and the answer's
// length; line ends and the eighth bit as the wait reads them.
TEST(AnswerScan, findsWhatTheWholeAnswerHoldsWhereverItIsCut) {
    const QStringList texts{QStringLiteral("ABC"),   // the echo, cut once found
                            QStringLiteral("AB"),        QStringLiteral("CA\r\nB"), QStringLiteral("\n>"),
                            QStringLiteral("BBB"),       QString(),                 QString(QChar(0xC4)) + u'A',
                            QStringLiteral("A") + QChar(0x100)};
    const QByteArray alphabet("ABC>\r\n\0\xc4\xc1", 9);
    std::mt19937 random(67);
    for (int round = 0; round < 400; ++round) {
        const bool force7Bit = round % 2 == 1;
        promptscan::AnswerScan scan;
        scan.restart(texts, force7Bit, false);
        WholeAnswer whole;
        bool cut = false;
        QByteArray stream;
        const int pieces = 1 + static_cast<int>(random() % 30);
        for (int p = 0; p < pieces; ++p) {
            QByteArray piece;
            for (auto n = random() % 12; n > 0; --n)
                piece += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
            stream += piece;
            scan.feed(piece);
            whole.feed(piece, force7Bit);
            if (!cut) {
                cut = scan.cutAfter(0);
                ASSERT_EQ(cut, whole.cutAfter(texts.at(0))) << stream.toStdString();
            }
            for (int k = 1; k < texts.size(); ++k)
                ASSERT_EQ(scan.holds(k), whole.text.contains(texts.at(k)))
                    << "text " << k << ", force7Bit " << force7Bit << ", stream " << stream.toPercentEncoding().toStdString();
            ASSERT_EQ(scan.length(), whole.text.size()) << stream.toPercentEncoding().toStdString();
        }
    }
}

// However long the answer, the wait holds the longest text and a little more; a text longer than
// the usual window, cut by pieces' ends, is still found.
TEST(AnswerScan, holdsLittleOfAnEndlessAnswer) {
    const QString longText = QString(1000, u'y') + u'>';
    promptscan::AnswerScan scan;
    scan.restart({QStringLiteral("\n>"), longText}, false, false);
    const QByteArray piece(4096, 'x');
    qsizetype most = 0;
    for (int k = 0; k < 4096; ++k) {   // 16 MiB
        scan.feed(piece);
        most = std::max(most, scan.held());
    }
    EXPECT_FALSE(scan.holds(0));
    EXPECT_EQ(scan.length(), 16 << 20);
    EXPECT_LE(most, longText.size() + 3 * 4096);
    const QByteArray tail = vb::ToAnsi(longText);
    for (qsizetype at = 0; at < tail.size(); at += 300)
        scan.feed(tail.mid(at, 300));
    EXPECT_TRUE(scan.holds(1));
    EXPECT_FALSE(scan.holds(0));
}

}  // namespace
