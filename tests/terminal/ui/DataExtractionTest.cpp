// Data Extraction against pbxsim, over a socat pty and over telnet: the two pre-extractions, the
// checks on the system, the main run, and the LOG file's header and trailer around the capture.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "TerminalFixture.h"
#include "analysis/ErrorsFile.h"
#include "analysis/LogHeaderDate.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "load/LoadRequest.h"
#include "loaddump/AnswerFile.h"
#include "loaddump/LoadDump.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "terminal/ui/frmProperty.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/vb/CodePage.h"
#include "platform/Version.h"
#include "terminal/CaptureFile.h"
#include "terminal/ExtractionFrame.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

// Runs the terminal window's extraction command from start to end and checks what it leaves
// behind: the program state, the bytes of the LOG file and, in the later tests, what a load of
// that LOG produces. A round starts a simulated PBX and a window, queues the answers to the
// questions it expects, then calls mnuFBPRlsScript_Click, which returns only when the extraction
// has ended, so answers and watchers must be in place before that call. While it runs, a timer or
// a hook on the prompter observes the window. Each round closes its window before stopping the
// simulator. The enumerator's number also goes into some LOG names.
enum class Line { Pty, Telnet };

// Shares one simulator, one pty pair and one transcript path across the rounds of a test. They are
// members so that a round's teardown can stop them and the next round can start them again.
class DataExtraction : public TerminalFixture {
protected:
    // Sets values that later checks spell out literally: the version appears in the banner and
    // message titles, the site in the line after the header, and 9600 in the last line of the
    // trailer.
    DataExtraction() {
        state.env.gsVersion = QStringLiteral("6.1");
        state.region.gsDfltSiteLocation = QStringLiteral("Depot 7");
        state.terminal.gPortSettings.Bauds = 9600;
        // Machine type 21 is a small system (class 34), 19 and 25 large ones (classes 22 and 33).
        state::Array2D<QVariant> &table = state.features.gaVersionTable;
        // The bounds are the highest indexes, not counts: redim(2, 4) gives rows 0 to 2 and
        // columns 0 to 4. Only column 0, the machine type, and column 4, its class, are filled.
        table.redim(2, 4);
        table(0, 0) = 21;
        table(0, 4) = 34;
        table(1, 0) = 19;
        table(1, 4) = 22;
        table(2, 0) = 25;
        table(2, 4) = 33;
    }
    // Takes the same three steps as finish, for tests that never call it or leave early through a
    // failed ASSERT or a skip. After a finish they simply run again; deleting a null pointer does
    // nothing.
    ~DataExtraction() override {
        delete window.data();
        sim.stop();
        pty.stop();
    }
    // Starts pbxsim and opens the window on it; nullptr when socat is missing for a pty.
    frmTerminal *connect(Line line, const QStringList &extra) {
        // The telnet branch returns what openTelnet gives. The pty branch has to set ConnType
        // before the window exists and call OpenLine itself once it does.
        if (line == Line::Telnet)
            return openTelnet(sim, transcript, extra);
        state.terminal.gConnection.ConnType = 1;
        frmTerminal *w = openPty(pty, sim, transcript, extra);
        // A null window is passed on rather than failed here, so that the caller can skip the test
        // with a reason.
        if (w)
            w->OpenLine();
        return w;
    }
    // Ends one round of a loop so that the next can reuse the same members. The window goes first,
    // while the simulator at the other end of the line is still up.
    void finish() {
        delete window.data();
        sim.stop();
        pty.stop();
    }

    // The initialiser reads dir, which is inherited and therefore already constructed at this
    // point.
    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
};

// A file that is missing or can't be opened gives the same empty array as an empty file, so
// callers check the start of the content before they index into it.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four rounds: both systems, each over both lines. The raw bytes are read while the LOG is still
// open, because closing it may rewrite them.
TEST_F(DataExtraction, aWholeExtractionFramesTheCaptureWithHeaderAndTrailer) {
    for (const char *name : {"small", "large"}) {
        const loggen::SystemDescription system = QByteArray(name) == "small" ? loggen::SmallSystem() : loggen::LargeSystem();
        for (Line line : {Line::Telnet, Line::Pty}) {
            SCOPED_TRACE(std::string(name) + (line == Line::Pty ? " pty" : " telnet"));
            frmTerminal *w = connect(line, {QStringLiteral("--system"), QLatin1String(name), QStringLiteral("--data-extraction")});
            if (!w)
                GTEST_SKIP() << "socat is not installed";
            // The name holds the system and the enumerator's number, such as small-1.log for
            // telnet and large-0.log for the pty, so no round writes into another's file.
            const QString log = dir.filePath(QStringLiteral("%1-%2.log").arg(QLatin1String(name)).arg(int(line)));
            w->captureFile().openPath(log);
            testsupport::ScriptedPrompter prompter;
            // Queued before the command starts, since the question comes up inside the call below
            // and has to find its answer waiting.
            prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
            w->mnuFBPRlsScript_Click();
            EXPECT_EQ(state.terminal.gsSystemClass, QLatin1String(QByteArray(name) == "small" ? "34" : "22"));
            EXPECT_EQ(w->msMachineType, system.machineType);
            EXPECT_EQ(w->msGenericSuffix, system.genericSuffix);
            EXPECT_EQ(w->msPbxRelease, system.release);
            EXPECT_TRUE(w->isEnabled());
            EXPECT_FALSE(w->mbPreExtraction);
            // Together with the empty PE*.TMP listing below, this shows that no pre-extraction
            // file stays open or on disk.
            EXPECT_EQ(state.terminal.gTempFileNo, 0);
            EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());

            // The raw LOG: the typed header record, the site line, the capture, the trailer.
            const QByteArray raw = ReadAll(log);
            // The length 2 is given because the marker contains a zero byte, at which a plain C
            // string would end. The ASSERT also protects the at() calls below from an empty file.
            ASSERT_TRUE(raw.startsWith(QByteArray("\x08\x00", 2))) << raw.left(40).toStdString();
            // Bytes 2 and 3 hold the length of the text, low byte first: 2C 01 gives 0x2C + 0x01 *
            // 256 = 300. Without the casts a byte above 127 would be negative and spoil the sum.
            const int h1 = static_cast<unsigned char>(raw.at(2)) | static_cast<unsigned char>(raw.at(3)) << 8;
            // The record's text starts after the four bytes of marker and length. The site line
            // follows directly at 4 + h1 and has no such prefix of its own.
            EXPECT_TRUE(raw.mid(4, h1).startsWith("\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~"));
            EXPECT_TRUE(raw.mid(4 + h1).startsWith("\r~~~~~~~~~Site Location: Depot 7\r"));
            // T1 and T2 are typed records, T3 a plain line.
            const qsizetype t2 = raw.lastIndexOf("\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Total extraction duration : 00:00:");
            // Besides finding the duration record, this makes t2 - 4 a valid offset for its
            // marker. The searched text ends in "00:00:", so the run must also have taken less
            // than a minute.
            ASSERT_GT(t2, 4);
            EXPECT_EQ(raw.mid(t2 - 4, 2), QByteArray("\x08\x00", 2));
            // Finds the other trailer record by searching backwards: from the duration record to
            // the " at  " before it, then to the start of the banner holding that text. Its marker
            // again lies four bytes ahead.
            const qsizetype t1 = raw.lastIndexOf(" at  ", t2);
            EXPECT_EQ(raw.mid(raw.lastIndexOf("\r~~~~~~~~~Trelvane", t1) - 4, 2), QByteArray("\x08\x00", 2));
            EXPECT_TRUE(raw.endsWith(QByteArray(28, ' ') + "9600 bauds\r"));
            // Samples the main run by its VERSION lines alone. HEADER and TRAILER blocks are left
            // out because the program writes its own frame, which differs from the generator's.
            for (const loggen::CaptureLine &l : loggen::BuildCapture(system).lines)
                if (l.block != u"HEADER" && l.block != u"TRAILER" && l.text.startsWith(QStringLiteral("VERSION"))) {
                    EXPECT_TRUE(raw.contains(vb::ToAnsi(l.text)));
                }
            // Checked once before and once after closing, so the date must be readable from the
            // raw file and must survive what closing does to it.
            EXPECT_FALSE(ModNonFBP::ReadLogHeaderDate(log).isEmpty());
            w->mnuCloseFile_Click();
            EXPECT_FALSE(ModNonFBP::ReadLogHeaderDate(log).isEmpty());
            finish();
        }
    }
}

// A PBX that ends its lines with CR alone, LF alone, CR NUL or CR LF, "Ignore Line Feed" not
// ticked: the delivered script file's "vblf" prompts are met over both lines, and the LOG file
// holds every line of the main extraction, each on its own line.
TEST_F(DataExtraction, everyFormOfLineEndIsExtractedWithTheDeliveredScriptFile) {
    const loggen::SystemDescription system = loggen::SmallSystem();
    // Eight rounds, each kind of line end over both lines. Since the log name starts with the line
    // end, every round has a LOG of its own.
    for (const char *ends : {"cr", "lf", "crnul", "crlf"}) {
        for (Line line : {Line::Telnet, Line::Pty}) {
            SCOPED_TRACE(std::string(ends) + (line == Line::Pty ? " pty" : " telnet"));
            frmTerminal *w = connect(line, {QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--data-extraction"),
                                            QStringLiteral("--line-ends"), QLatin1String(ends)});
            if (!w)
                GTEST_SKIP() << "socat is not installed";
            // A precondition, not a result: with the option ticked the rounds would no longer test
            // how line feeds are handled.
            ASSERT_FALSE(w->menuItem(QStringLiteral("mnuIgnoreLF"))->isChecked());
            const QString log = dir.filePath(QStringLiteral("%1-%2.log").arg(QLatin1String(ends)).arg(int(line)));
            w->captureFile().openPath(log);
            testsupport::ScriptedPrompter prompter;
            prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
            CancelAfter guard(state.terminal, 60000);   // a prompt never met would wait for ever
            w->mnuFBPRlsScript_Click();
            EXPECT_FALSE(state.terminal.gScriptInterrupted);
            EXPECT_EQ(w->msMachineType, system.machineType);
            EXPECT_EQ(w->msPbxRelease, system.release);
            w->mnuCloseFile_Click();
            // The LOG holds every line of the main extraction.
            QSet<QString> logLines;
            // Splits at LF and trims, so a CR left at either end of a line does no harm. Lines run
            // together without an LF would form one long entry and match nothing. Being a set, it
            // checks presence but not order or repetition.
            for (const QByteArray &l : ReadAll(log).split('\n'))
                logLines.insert(QString::fromLatin1(l).trimmed());
            // Counts the lines really compared, so that the loop can't pass by having skipped
            // everything; more than 100 are expected.
            int lines = 0;
            for (const loggen::CaptureLine &l : loggen::BuildCapture(system).lines) {
                if (l.block == u"HEADER" || l.block == u"TRAILER" || l.text.trimmed().isEmpty())
                    continue;
                ++lines;
                EXPECT_TRUE(logLines.contains(l.text.trimmed())) << l.text.toStdString();
                // Stops at the first failure instead of reporting each missing line. HasFailure
                // looks at the whole test, so an earlier failed check ends this loop too, and a
                // low line count in the report may only be its consequence.
                if (HasFailure())
                    break;
            }
            EXPECT_GT(lines, 100);
            finish();
            // Tested after finish, so that the round is torn down before the remaining
            // combinations are dropped.
            if (HasFailure())
                return;
        }
    }
}

// No LOG is opened here, so the command asks for one itself. Answering No lets the extraction go
// on without a capture; the system class must still be found, since it doesn't come from the LOG.
TEST_F(DataExtraction, noLogFileAndNoWritesNothingAndLeavesNoPreExtractionFile) {
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--data-extraction")});
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::No, QStringLiteral("Do you want to save data in a file"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
    w->mnuFBPRlsScript_Click();
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_EQ(state.terminal.gsSystemClass, QStringLiteral("34"));
    EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(DataExtraction, anUnknownMachineTypeWritesTheHeaderThenRefuses) {
    // Replaces the fixture's three rows with one, as redim(0, 4) leaves only row 0. The simulated
    // small system reports type 21, so a table that knows only 77 has no match for it.
    state.features.gaVersionTable.redim(0, 4);
    state.features.gaVersionTable(0, 0) = 77;
    state.features.gaVersionTable(0, 4) = 22;
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--data-extraction")});
    const QString log = dir.filePath(QStringLiteral("unknown.log"));
    w->captureFile().openPath(log);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("from this System Type: 00"));
    w->mnuFBPRlsScript_Click();
    const QByteArray raw = ReadAll(log);
    EXPECT_TRUE(raw.startsWith(QByteArray("\x08\x00", 2)));
    // Ending with the site line shows that the refusal came right after the header: no capture and
    // no trailer follow.
    EXPECT_TRUE(raw.endsWith("Site Location: Depot 7\r"));
    EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());
    EXPECT_TRUE(w->isEnabled());
}

}  // namespace

namespace {

TEST_F(DataExtraction, aDroppedLinkKeepsWhatCameAndWritesTheTrailer) {
    const QByteArray pre = loggen::PreExtractionBytes(loggen::SmallSystem());
    // The limit counts from the first byte sent, so the size of the pre-extractions is added to
    // reach 3000 bytes into the main run. If they took 5000 bytes, the link would drop after 8000.
    const QString drop = QString::number(pre.size() + 3000);
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--data-extraction"),
                                            QStringLiteral("--drop-after"), drop});
    const QString log = dir.filePath(QStringLiteral("dropped.log"));
    w->captureFile().openPath(log);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("The extraction stopped before its end: the line to the PBX was lost"));
    w->mnuFBPRlsScript_Click();
    const QByteArray raw = ReadAll(log);
    EXPECT_TRUE(raw.startsWith(QByteArray("\x08\x00", 2)));
    // The lost link must not cost the trailer: the file still ends with its last line, as after a
    // complete run.
    EXPECT_TRUE(raw.endsWith(" bauds\r"));
    EXPECT_TRUE(raw.contains("Total extraction duration : "));
    // Gives the window up to three seconds to go away by itself before the fixture's teardown
    // deletes whatever is left.
    testsupport::WaitUntil([&] { return window.isNull(); }, 3000);
}

}  // namespace

namespace {

// A prompter that lets a test act while a question is on the screen, before it is answered.
class HookedPrompter : public testsupport::ScriptedPrompter {
public:
    // Optional: an empty function is skipped, so without a hook the class acts like its base.
    std::function<void(const platform::MessageRequest &)> onMessage;

    using testsupport::ScriptedPrompter::message;
    // The hook runs before the base looks up the answer, so it sees the program exactly as it is
    // while the question is open. The using line above keeps the base's other message overloads
    // visible, which this override would otherwise hide.
    platform::Answer message(const platform::MessageRequest &request) override {
        if (onMessage)
            onMessage(request);
        return testsupport::ScriptedPrompter::message(request);
    }
};

// WA_SetCursor is tested because cursor() on a widget without a pointer of its own returns its
// parent's or the default one. The wait pointer has to be set on this window itself.
bool Busy(const frmTerminal *w) {
    return !w->isEnabled() && w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
}

// Watches the cancel box in every turn of the message loop while Data Extraction runs: what it
// showed, whether the window stayed disabled with the busy pointer, and Cancel pressed in a chosen
// phase. Phases count the box's captions while it is shown: 1 the first pre-extraction's run, 2 its
// reading, 3 the second run, 4 its reading, 5 the main run.
class PhaseWatch {
public:
    // One snapshot of the box. Two are compared field by field to decide whether anything changed.
    struct Seen {
        QString caption;
        QString taskNo;
    };

    // An interval of 0 fires whenever the event loop has nothing else to do, so ticks come only
    // while the command under test runs such a loop. The window isn't owned and must outlive the
    // ticking.
    explicit PhaseWatch(frmTerminal *w) : w_(w) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    // Cancel in the phase, in a run once its first command went; `before` runs first.
    void cancelIn(int phase, std::function<void()> before = {}) {
        cancelPhase_ = phase;
        before_ = std::move(before);
    }
    // To be called before the window is deleted, since each tick uses the window pointer.
    void stop() { timer_.stop(); }

    std::vector<Seen> seen;   // each change of the box's caption or command count
    // Goes up when the caption differs from the last one seen, so hiding and showing the box again
    // with the same caption doesn't start a new phase.
    int phase = 0;
    int ticks = 0;
    // Starts true and drops for good at the first tick that finds the window not busy. It says
    // something only if ticks shows that the watch really ran.
    bool alwaysBusy = true;
    bool cancelled = false;
    bool cancelEnabled = false;   // whether the Cancel button could be pressed

private:
    // The busy state is checked before the box is looked at, so the moments between phases, when
    // the box may be hidden, count as well.
    void tick() {
        ++ticks;
        alwaysBusy = alwaysBusy && Busy(w_);
        frmCancelSend *box = w_->cancelBox();
        if (!box || !box->isVisible())
            return;
        const Seen now{box->Label1()->text(), box->lbTaskNo()->text()};
        // Must come before the push below, after which the last entry would equal now. For
        // example, "#0 / 3" opens phase 1, "#1 / 3" under the same caption adds an entry but stays
        // in phase 1, and the reading caption opens phase 2.
        if (seen.empty() || seen.back().caption != now.caption)
            ++phase;
        if (seen.empty() || seen.back().caption != now.caption || seen.back().taskNo != now.taskNo)
            seen.push_back(now);
        const bool reading = now.caption == u"Reading System information ...";
        // A reading phase has no command count, so Cancel is pressed as soon as it is seen. In a
        // run the press waits for the first command; the " /" after the 1 keeps #10 or #12 from
        // matching.
        if (!cancelled && phase == cancelPhase_ && (reading || now.taskNo.startsWith(QStringLiteral("Command sent #1 /")))) {
            // Set before the click, so that a tick arriving from inside the click can't press
            // Cancel a second time.
            cancelled = true;
            if (before_)
                before_();
            auto *cancel = box->findChild<QPushButton *>(QStringLiteral("Command1"));
            // Noted before the press, because click() on a disabled button does nothing and the
            // test would otherwise have only a run that never stopped to go by.
            cancelEnabled = cancel->isEnabled();
            cancel->click();
        }
    }

    frmTerminal *w_;
    QTimer timer_;
    // The default 0 means no cancel: by the time the comparison is made, phase is at least 1.
    int cancelPhase_ = 0;
    std::function<void()> before_;
};

const QStringList kSmall{QStringLiteral("--system"), QStringLiteral("small"), QStringLiteral("--data-extraction")};
// A fixed time makes the header and trailer bytes predictable. The day is above 12, so a swap of
// day and month would show in the date read back.
const QDateTime kClock(QDate(2026, 12, 13), QTime(14, 5, 9));

TEST_F(DataExtraction, theCancelBoxNamesEachPhaseAndTheWindowStaysBusyUntilTheEnd) {
    frmTerminal *w = connect(Line::Telnet, kSmall);
    w->captureFile().openPath(dir.filePath(QStringLiteral("phases.log")));
    HookedPrompter prompter;
    std::vector<bool> busyAtQuestions;
    // Records one entry per question, so the later comparison with a single true checks both that
    // one question came and that the window was still busy then.
    prompter.onMessage = [&](const platform::MessageRequest &) { busyAtQuestions.push_back(Busy(w)); };
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
    PhaseWatch watch(w);
    w->mnuFBPRlsScript_Click();
    watch.stop();

    EXPECT_GT(watch.ticks, 10);
    EXPECT_TRUE(watch.alwaysBusy);
    EXPECT_EQ(busyAtQuestions, std::vector<bool>{true});
    QStringList captions;
    // The list has an entry per command as well as per caption, so neighbours with the same
    // caption are merged to leave the sequence of phases.
    for (const PhaseWatch::Seen &s : watch.seen)
        if (captions.isEmpty() || captions.last() != s.caption)
            captions << s.caption;
    const QString waiting = QStringLiteral("Waiting for Extraction completed ...");
    const QString reading = QStringLiteral("Reading System information ...");
    EXPECT_EQ(captions, (QStringList{waiting, reading, waiting, reading, waiting}));
    // Each run counts its commands against its own total, from 0 on; the first has three.
    static const QRegularExpression kCount(QStringLiteral("^Command sent #(\\d+) / (\\d+)$"));
    // One inner list per phase, with the matching entry of totals at -1 until the first count of
    // that phase is read.
    std::vector<std::vector<int>> counts;
    std::vector<int> totals;
    QString last;
    for (const PhaseWatch::Seen &s : watch.seen) {
        if (s.caption != last) {
            counts.emplace_back();
            totals.push_back(-1);
            last = s.caption;
        }
        // Reading phases must show no count. They keep an empty list and a total of -1, which is
        // why only indexes 0, 2 and 4 are examined afterwards.
        if (s.caption == reading) {
            EXPECT_EQ(s.taskNo, QString());
            continue;
        }
        const QRegularExpressionMatch m = kCount.match(s.taskNo);
        ASSERT_TRUE(m.hasMatch()) << s.taskNo.toStdString();
        if (totals.back() < 0)
            totals.back() = m.captured(2).toInt();
        EXPECT_EQ(m.captured(2).toInt(), totals.back());
        // Counts must rise strictly within a run. Gaps are allowed here, since a tick may miss a
        // short-lived number.
        EXPECT_TRUE(counts.back().empty() || counts.back().back() < m.captured(1).toInt()) << s.taskNo.toStdString();
        counts.back().push_back(m.captured(1).toInt());
    }
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(totals.at(0), 3);
    // The even indexes are the three runs. Each must have been seen at 0, before anything was
    // sent, and then at 1.
    for (std::size_t run : {0u, 2u, 4u}) {
        ASSERT_GE(counts.at(run).size(), 2u) << run;
        EXPECT_EQ(counts.at(run).at(0), 0);
        EXPECT_EQ(counts.at(run).at(1), 1);
        EXPECT_GT(totals.at(run), 2);
    }
    EXPECT_GT(totals.at(4), totals.at(2));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(w->cancelBox()->isVisible());
}

// One round per phase, each with its own window, clock and LOG. All must end with the same single
// message; they differ only in how much of the frame is in the file.
TEST_F(DataExtraction, cancelInEveryPhaseEndsWithTheInterruptionMessage) {
    struct Case {
        int phase;
        bool header;
        bool trailer;
    };
    // The header is expected from phase 3 on, once the first reading is over, and the trailer only
    // when the main run itself is cancelled.
    const Case cases[] = {{1, false, false}, {2, false, false}, {3, true, false}, {4, true, false}, {5, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phase);
        frmTerminal *w = connect(Line::Telnet, kSmall);
        // Both the window's clock and the cancel hook hold a reference to this variable, so it has
        // to live until finish deletes the window at the end of the round.
        QDateTime now = kClock;
        w->setExtractionClock([&now] { return now; });
        const QString log = dir.filePath(QStringLiteral("cancel-%1.log").arg(c.phase));
        w->captureFile().openPath(log);
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("Extraction interrupted. Please make sure to come back to\r '>' prompt and try again"));
        PhaseWatch watch(w);
        // The main run is cancelled 3 minutes 20 seconds after the header.
        watch.cancelIn(c.phase, [&now] { now = now.addSecs(200); });
        w->mnuFBPRlsScript_Click();
        watch.stop();
        EXPECT_TRUE(watch.cancelled);
        EXPECT_TRUE(watch.cancelEnabled);
        EXPECT_TRUE(watch.alwaysBusy);
        EXPECT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Information);
        EXPECT_FALSE(state.terminal.gScriptInterrupted);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->cancelBox()->isVisible());
        EXPECT_FALSE(w->mbPreExtraction);
        EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());
        const QByteArray raw = ReadAll(log);
        // A cancel before the header may leave the LOG empty, and closing an empty file asks one
        // more question. The answer is queued only then.
        if (raw.isEmpty())
            prompter.answer(platform::Answer::OK, QStringLiteral("File is empty"));
        w->mnuCloseFile_Click();
        const QByteArray header =
            extraction::HeaderBytes(QStringLiteral("6.1"), platform::kVersionRevision, kClock, QStringLiteral("Depot 7"));
        EXPECT_EQ(raw.startsWith(header), c.header);
        // What the PBX still sent after a cancelled pre-extraction is the session's own.
        EXPECT_EQ(raw.contains("~~~~~~~~~Trelvane v"), c.header);
        // The clock jumps 200 seconds just before the press, from 14:05:09 to 14:08:29, which the
        // trailer must give as 00:03:20.
        EXPECT_EQ(raw.contains("Total extraction duration : 00:03:20\r"), c.trailer);
        if (c.trailer) {
            // Output the PBX still sends after the cancel may follow it.
            EXPECT_TRUE(raw.contains(extraction::TrailerBytes(QStringLiteral("6.1"), platform::kVersionRevision,
                                                              kClock.addSecs(200), 200, 9600)));
            EXPECT_EQ(ModNonFBP::ReadLogHeaderDate(log), QStringLiteral("13/12/2026 14:05:09"));
        }
        finish();
    }
}

TEST_F(DataExtraction, theChecksOnReleaseAndSoftwareSayWhatTheyFound) {
    // The three outcomes of a check: a message with only OK that ends the extraction, a Yes/No
    // question, or no message at all.
    enum class Then { Refused, Asked, Goes };
    struct Case {
        const char *release;
        const char *suffix;
        Then then;
        const char *text;
    };
    // The rows come in pairs on either side of a limit: 14.50 and 15.00, suffix 08 and 09, and
    // 25.40 and 26.00 with suffix 21. A null field leaves out the option, so the simulator keeps
    // its own value.
    const Case cases[] = {
        {"14.50", nullptr, Then::Refused, "Trelvane 6.1 doesn't support pre-Release 15 systems.\rTrelvane has detected Release 14 on this system."},
        {"15.00", nullptr, Then::Goes, ""},
        {nullptr, "08", Then::Goes, ""},
        {nullptr, "09", Then::Refused, "Trelvane has detected Software X09 on this system.\rTrelvane 6.1 doesn't support this software."},
        {"25.40", "21", Then::Asked, "Trelvane 6.1 doesn't support QXE8500 Release 1 or 2 upgrades to QX 8500 Rls 3.0 or later."},
        {"26.00", "21", Then::Goes, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.release ? c.release : "-") + " " + (c.suffix ? c.suffix : "-"));
        QStringList args = kSmall;
        if (c.release)
            args << QStringLiteral("--release") << QLatin1String(c.release);
        if (c.suffix)
            args << QStringLiteral("--suffix") << QLatin1String(c.suffix);
        frmTerminal *w = connect(Line::Telnet, args);
        const QString log = dir.filePath(QStringLiteral("check.log"));
        // Every round uses the same name, so the file is removed first; a header left by an
        // earlier round would spoil the check on how the LOG starts.
        QFile::remove(log);
        w->captureFile().openPath(log);
        testsupport::ScriptedPrompter prompter;
        PhaseWatch watch(w);
        if (c.then == Then::Goes) {
            // Going on reaches the second pre-extraction, which is then cancelled.
            watch.cancelIn(3);
            prompter.answer(platform::Answer::OK, QStringLiteral("Extraction interrupted"));
        } else {
            // The question is answered No, so the asked case must stop at the same point as a
            // refusal.
            prompter.answer(c.then == Then::Asked ? platform::Answer::No : platform::Answer::OK, QLatin1String(c.text));
        }
        w->mnuFBPRlsScript_Click();
        watch.stop();
        if (c.then != Then::Goes) {
            const platform::MessageRequest m = prompter.messages().at(0);
            EXPECT_EQ(m.icon, platform::Icon::Exclamation);
            EXPECT_EQ(m.title, QStringLiteral("Trelvane 6.1"));
            EXPECT_EQ(m.buttons, c.then == Then::Asked ? platform::Buttons::YesNo : platform::Buttons::OK);
            // The second button, No, is preselected for the question, so pressing Enter doesn't
            // continue by accident.
            EXPECT_EQ(m.defaultButton, c.then == Then::Asked ? 2 : 1);
            EXPECT_EQ(m.text.endsWith(QStringLiteral("Trelvane will abort this extraction")), c.then == Then::Refused);
        }
        // A stopped extraction never gets past phase 2, the first reading. One that goes on
        // reaches phase 3, where the watch cancels it.
        EXPECT_EQ(watch.phase, c.then == Then::Goes ? 3 : 2);
        // The header is written only once the checks passed.
        EXPECT_EQ(ReadAll(log).startsWith(QByteArray("\x08\x00", 2)), c.then == Then::Goes);
        if (c.then != Then::Goes)
            prompter.answer(platform::Answer::OK, QStringLiteral("File is empty"));
        w->mnuCloseFile_Click();
        EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());
        EXPECT_TRUE(w->isEnabled());
        finish();
    }
}

TEST_F(DataExtraction, theEditorOpensEachPreExtractionAndTheCommandWaitsForIt) {
    platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("ViewPreExtraction"), QStringLiteral("1"));
    // The editor records its argument and a copy of the file, then takes its time before it ends.
    const QString editor = dir.filePath(QStringLiteral("editor.sh"));
    const QString out = dir.filePath(QStringLiteral("edits"));
    QDir().mkpath(out);
    // The script numbers its files by the arg files already there, so the first call writes arg0,
    // copy0 and done0 and the second arg1, copy1 and done1. The done file appears only after the
    // sleep, so a command that didn't wait would ask its next question without it. One arg() call
    // fills every %1, and the shell's %s is left alone.
    testsupport::WriteBytes(editor, QStringLiteral("#!/bin/sh\n"
                                                   "n=$(ls \"%1\" | grep -c '^arg')\n"
                                                   "printf '%s' \"$1\" > \"%1/arg$n\"\n"
                                                   "cp \"$1\" \"%1/copy$n\"\n"
                                                   "sleep 1\n"
                                                   "touch \"%1/done$n\"\n")
                                        .arg(out)
                                        .toLocal8Bit());
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The environment belongs to the whole test process, so the old value is kept and put back
    // after the run; otherwise later tests would start this script too.
    const QByteArray savedVisual = qgetenv("VISUAL");
    qputenv("VISUAL", editor.toLocal8Bit());
    frmTerminal *w = connect(Line::Telnet, kSmall);
    HookedPrompter prompter;
    QStringList doneAtQuestions;
    // Notes at each question which editor runs have ended. Four questions are expected: the save
    // question, the two edit questions and the final message.
    prompter.onMessage = [&](const platform::MessageRequest &) {
        doneAtQuestions << QDir(out).entryList({QStringLiteral("done*")}).join(u',');
    };
    prompter.answer(platform::Answer::No, QStringLiteral("Do you want to save data in a file"));
    prompter.answer(platform::Answer::Yes, QStringLiteral("Do you wish to edit Pre-extraction 1 ?"));
    prompter.answer(platform::Answer::Yes, QStringLiteral("Do you wish to edit Pre-extraction 2 ?"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
    w->mnuFBPRlsScript_Click();
    if (savedVisual.isNull())
        qunsetenv("VISUAL");
    else
        qputenv("VISUAL", savedVisual);

    // Each question came only once the editor before it had ended.
    EXPECT_EQ(doneAtQuestions, (QStringList{QString(), QString(), QStringLiteral("done0"), QStringLiteral("done0,done1")}));
    const std::vector<platform::MessageRequest> asked = prompter.messages();
    // Entries 1 and 2 are the edit questions; 0 is the save question and 3 the final message.
    for (std::size_t k : {1u, 2u}) {
        EXPECT_EQ(asked.at(k).buttons, platform::Buttons::YesNo);
        EXPECT_EQ(asked.at(k).icon, platform::Icon::None);
        EXPECT_EQ(asked.at(k).title, QString());
    }
    // The argument is the pre-extraction file itself, in the work folder, holding that run's output.
    const QString pe1 = QString::fromLocal8Bit(testsupport::ReadBytes(QDir(out).filePath(QStringLiteral("arg0"))));
    const QString pe2 = QString::fromLocal8Bit(testsupport::ReadBytes(QDir(out).filePath(QStringLiteral("arg1"))));
    EXPECT_EQ(QFileInfo(pe1).absolutePath(), QFileInfo(platform::Paths::workFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(pe1).fileName().startsWith(QStringLiteral("PE1"))) << pe1.toStdString();
    EXPECT_TRUE(QFileInfo(pe2).fileName().startsWith(QStringLiteral("PE2"))) << pe2.toStdString();
    // The copies were taken while the editor ran, so the content can still be checked although the
    // files themselves must be gone by now.
    EXPECT_TRUE(testsupport::ReadBytes(QDir(out).filePath(QStringLiteral("copy0"))).contains("ISS"));
    EXPECT_TRUE(testsupport::ReadBytes(QDir(out).filePath(QStringLiteral("copy1"))).contains("CEQU"));
    EXPECT_FALSE(QFile::exists(pe1));
    EXPECT_FALSE(QFile::exists(pe2));
    EXPECT_EQ(state.terminal.gsSystemClass, QStringLiteral("34"));
}

// The differences between two load states as "key: a | b" lines, keys joined with dots.
void Differences(const QJsonValue &a, const QJsonValue &b, const QString &path, QStringList &out) {
    // Only a pair of objects is descended into. Everything else, arrays included, is compared as a
    // whole and reported under the path reached so far.
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject();
        const QJsonObject ob = b.toObject();
        // The keys of both sides are joined, so a key present on one side only is found too: the
        // other side gives an undefined value, which compares unequal.
        QStringList keys = oa.keys() + ob.keys();
        keys.removeDuplicates();
        for (const QString &key : keys)
            Differences(oa.value(key), ob.value(key), path.isEmpty() ? key : path + u'.' + key, out);
        return;
    }
    // A JSON document needs an object or array at the top, so each value is wrapped under "v".
    // With 1 against 2 at x.y the line reads x.y: {"v":1} | {"v":2}. Each side is cut at 200
    // characters to keep long arrays readable.
    if (a != b)
        out << path + QStringLiteral(": ") +
                   QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), a}}).toJson(QJsonDocument::Compact)).left(200) +
                   QStringLiteral(" | ") +
                   QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), b}}).toJson(QJsonDocument::Compact)).left(200);
}

// The result and state are what the tests compare; the error text and the unforeseen questions
// serve mainly to explain a failed load.
struct Loaded {
    QString result;
    QString errorText;
    QStringList asked;
    QJsonObject state;
};

// The LOG file loaded as the program loads it, its questions answered as a user would (a small
// system upgraded); a question not foreseen is cancelled and listed.
Loaded LoadLog(const QString &path, bool small) {
    // The prompter isn't handed to the load, it only has to be alive while the load runs. Only a
    // small system gets an answer to the upgrade question.
    loaddump::AnswerFilePrompter prompter(loaddump::ParseAnswers(
        small ? QStringLiteral("message Yes | Upgrade this small system\nmessage OK | LOG file loaded\n")
              : QStringLiteral("message OK | LOG file loaded\n")));
    // A fresh state for each call, set up the same way, so that two loads can be compared without
    // traces of the first in the second.
    LoadState loaded;
    loaddump::InitSession(loaded, QStringLiteral("France"));
    load::LoadRequest request(loaded);
    const load::RequestOutcome outcome = loaddump::LoadFile(loaded, request, path);
    return {loaddump::ResultName(outcome.result), outcome.errorText, prompter.asked(),
            QJsonDocument::fromJson(testsupport::SaveLoadStateJson(loaded)).object()};
}

TEST_F(DataExtraction, fromConnectionDetailsToTheClosedLogTheLoadRoadLoadsWhatTheGeneratorDescribes) {
    struct Case {
        const char *name;
        const char *systemClass;
    };
    // The three rows cover each class of the fixture's table, so every row of it is used by a real
    // extraction.
    for (const Case &c : {Case{"small", "34"}, Case{"large", "22"}, Case{"class33", "33"}}) {
        const char *name = c.name;
        loggen::SystemDescription system;
        ASSERT_TRUE(loggen::SystemByName(QLatin1String(name), &system));
        const bool small = system.small;
        for (Line line : {Line::Telnet, Line::Pty}) {
            SCOPED_TRACE(std::string(name) + (line == Line::Pty ? " pty" : " telnet"));
            const QStringList args{QStringLiteral("--system"), QLatin1String(name), QStringLiteral("--data-extraction")};
            QString why;
            if (line == Line::Pty) {
                if (!testsupport::HaveSocat())
                    GTEST_SKIP() << "socat is not installed";
                // The pty pair has to exist before the simulator starts, because the simulator is
                // given one of its ends. The other end is stored as the device of port 5, which
                // the dialog is then to use.
                ASSERT_TRUE(pty.start(&why)) << why.toStdString();
                ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--tty"), pty.pbxEnd()} + args, &why)) << why.toStdString();
                platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice5"), pty.terminalEnd());
                platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommPort"), QStringLiteral("5"));
            } else {
                // Started before the dialog is filled in, as the port typed there is the one the
                // simulator reports.
                ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--telnet")} + args, &why)) << why.toStdString();
            }
            // Connection Details, then OK.
            QWidget mainWindow;
            // The dialog is a child of the stack widget but is deleted by hand further down. The
            // QPointer turns null if it goes earlier, and deleting a child first takes it off its
            // parent, so it isn't deleted twice.
            QPointer<frmProperty> dialog = new frmProperty(state, &mainWindow);
            dialog->show();
            if (line == Line::Pty) {
                dialog->findChild<QRadioButton *>(QStringLiteral("optCommType(1)"))->click();
            } else {
                dialog->findChild<QRadioButton *>(QStringLiteral("optCommType(2)"))->click();
                dialog->findChild<QLineEdit *>(QStringLiteral("txtHostName"))->setText(QStringLiteral("127.0.0.1"));
                dialog->findChild<QLineEdit *>(QStringLiteral("txtTelnetPort"))->setText(QString::number(sim.port()));
            }
            dialog->cmdOK_Click();
            frmTerminal *w = dialog->terminal();
            ASSERT_NE(w, nullptr);
            // Handed to the fixture because this window came from the dialog and not from connect;
            // finish and the destructor delete whatever this points to.
            window = w;
            storePlacement();
            // The clock stands still, so the trailer must give the header's time again and a
            // duration of 0 seconds.
            w->setExtractionClock([] { return kClock; });
            state.terminal.gConnection.PbxUser = QStringLiteral("ADMIN1");
            state.terminal.gConnection.PbxPwd = QStringLiteral("secret");
            const QString log = dir.filePath(QStringLiteral("%1-%2.log").arg(QLatin1String(name)).arg(int(line)));
            QByteArray raw;   // the LOG as written, before the cleaning of its closing
            {
                // The block ends this prompter before LoadLog creates its own.
                testsupport::ScriptedPrompter prompter;
                w->mnuDial_Click();
                prompter.answer(platform::Answer::Yes, QStringLiteral("Do you want to save data in a file"));
                // No LOG was opened beforehand, so the command asks; after the Yes this path
                // answers the file dialog.
                prompter.answerSaveFile(log);
                prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
                w->mnuFBPRlsScript_Click();
                EXPECT_EQ(state.terminal.gsSystemClass, QLatin1String(c.systemClass));
                w->mnuLogoff_Click();
                // Read after the logoff, so the logout's lines are included, and before closing,
                // which may change the file.
                raw = ReadAll(log);
                w->mnuCloseFile_Click();
            }
            // Copied before the teardown and not assumed to be 9600, since the dialog's OK may
            // have set another speed.
            const int32_t bauds = state.terminal.gPortSettings.Bauds;
            delete dialog.data();
            finish();
            // Objects released with deleteLater are freed only by an event loop. None runs between
            // rounds, so those events are delivered by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // The frame: the header at the start, the trailer at the end, the reference read back.
            EXPECT_TRUE(raw.startsWith(extraction::HeaderBytes(QStringLiteral("6.1"), platform::kVersionRevision, kClock,
                                                               QStringLiteral("Depot 7"))));
            const QByteArray trailer =
                extraction::TrailerBytes(QStringLiteral("6.1"), platform::kVersionRevision, kClock, 0, bauds);
            // Searches for the exact trailer bytes; if they are missing the result is -1 and the
            // check below fails.
            const qsizetype at = raw.indexOf(trailer);
            EXPECT_GT(at, 0);
            // After the trailer only the logout's own lines.
            EXPECT_FALSE(raw.mid(at + trailer.size()).contains("~~~~~~~~~"));
            EXPECT_EQ(ModNonFBP::ReadLogHeaderDate(log), QStringLiteral("13/12/2026 14:05:09"));

            // The same load state as the generator's own capture, in the same place.
            const Loaded extracted = LoadLog(log, small);
            EXPECT_EQ(extracted.result, QStringLiteral("Loaded"))
                << extracted.errorText.toStdString() << extracted.asked.join(u'\n').toStdString();
            testsupport::WriteBytes(log, loggen::RawBytes(loggen::BuildCapture(system)));
            const Loaded generated = LoadLog(log, small);
            // The generator's capture is the reference, so if it doesn't load there is nothing to
            // compare and the test stops here.
            ASSERT_EQ(generated.result, QStringLiteral("Loaded")) << generated.errorText.toStdString();
            QStringList differences;
            Differences(extracted.state, generated.state, QString(), differences);
            EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
        }
    }
}

TEST_F(DataExtraction, loadingTheLogOfADroppedExtractionNamesTheMissingSections) {
    // The link drops in the last part of the main run of a large system (a LOG too short to be a
    // whole extraction is refused as such, without looking for sections).
    const qsizetype pre = loggen::PreExtractionBytes(loggen::LargeSystem()).size();
    // The drop point is the pre-extractions plus nine tenths of the main run. With 5000 and 100000
    // bytes that is 5000 + 90000 = 95000. Multiplying before dividing keeps the rounding loss
    // below one byte.
    const qsizetype main = loggen::RawBytes(loggen::BuildCapture(loggen::LargeSystem())).size();
    frmTerminal *w = connect(Line::Telnet, {QStringLiteral("--system"), QStringLiteral("large"), QStringLiteral("--data-extraction"),
                                            QStringLiteral("--drop-after"), QString::number(pre + main * 9 / 10)});
    const QString log = dir.filePath(QStringLiteral("dropped.log"));
    w->captureFile().openPath(log);
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("the line to the PBX was lost"));
        w->mnuFBPRlsScript_Click();
        w->mnuCloseFile_Click();
    }
    finish();
    // Loaded as a large system, so no answer to the upgrade question is prepared.
    const Loaded loaded = LoadLog(log, false);
    // The load stops at the first printouts that never came and names them.
    EXPECT_EQ(loaded.result, QStringLiteral("Failed"));
    EXPECT_TRUE(loaded.errorText.contains(QStringLiteral("LD 83 ; REQ LST ; REQ END missing"))) << loaded.errorText.toStdString();
}

TEST_F(DataExtraction, aManualLd22SessionStaysInFrontOfTheHeaderAndLoadsOrIsNamed) {
    frmTerminal *w = connect(Line::Telnet, kSmall + QStringList{QStringLiteral("--earlier-ld22")});
    const QString log = dir.filePath(QStringLiteral("earlier.log"));
    w->captureFile().openPath(log);
    for (const char *typed : {"LD 22\r", "ISS\r", "****\r"}) {
        w->vtterm_Transmit(typed);
        // Waits until the simulator has logged the typed line, without its CR, before pausing for
        // the reply; sending the next line earlier could mix it with the output of this one.
        ASSERT_TRUE(testsupport::WaitForTranscript(transcript, QString::fromLatin1(typed).trimmed()));
        w->Pause(3000);
    }
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
        w->mnuFBPRlsScript_Click();
        w->mnuCloseFile_Click();
    }
    finish();
    const QByteArray raw = ReadAll(log);
    const qsizetype header = raw.indexOf("~~~~~~~~~Trelvane v");
    // The first "ISS" in the file has to be the typed one. If the header were missing, its index
    // of -1 would make the comparison below fail as well.
    const qsizetype manual = raw.indexOf("ISS");
    ASSERT_GE(manual, 0);
    EXPECT_LT(manual, header);
    // VERSION in front of the header shows that the reply to the manual command was captured, not
    // only what was typed.
    EXPECT_TRUE(raw.left(header).contains("VERSION"));

    const Loaded loaded = LoadLog(log, true);
    // Either outcome below is accepted, so the one that occurred is recorded in the test report.
    RecordProperty("load", loaded.result.toStdString());
    // If the load succeeds, the manual session must have changed nothing in the state compared
    // with the generator's capture. If not, the message or the errors file must at least speak of
    // a section.
    if (loaded.result == u"Loaded") {
        testsupport::WriteBytes(log, loggen::RawBytes(loggen::BuildCapture(loggen::SmallSystem())));
        const Loaded generated = LoadLog(log, true);
        QStringList differences;
        Differences(loaded.state, generated.state, QString(), differences);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    } else {
        const QByteArray errors = testsupport::ReadBytes(analysis::ErrorsFilePath(log));
        EXPECT_TRUE(errors.contains("section") || loaded.errorText.contains(QStringLiteral("section")))
            << loaded.result.toStdString() << " " << loaded.errorText.toStdString() << errors.left(2000).toStdString();
    }
}

}  // namespace
