// The terminal's LD22 Extraction in a European site against pbxsim answering as an older release,
// over a pty and over telnet: the LOG it writes is small, holds the LD 22 printouts the LD22 route
// reads, and loads through that route with the system's packages and SLT figures.
#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <set>

#include "TerminalFixture.h"
#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"
#include "platform/vb/CodePage.h"
#include "terminal/CaptureFile.h"
#include "terminal/ui/frmCancelSend.h"
#include "support/Fixtures.h"

namespace {

// One system description at an older release feeds both sides of the comparison: pbxsim answers
// the terminal's extraction as that system, and the expected printouts and figures are computed
// from the same description. Each pass opens a window, runs the menu item into a LOG file,
// compares the file's lines with the dialogue, then loads the file into a new LoadState and
// compares release, packages and limits. This limit bounds the size of the LOG in bytes. Passes
// share the fixture's members, so stop() has to run between them.
constexpr qint64 kMaxCaptureBytes = 5500;

// The printout lines of the dialogue's exchanges whose answer is `answer`, trimmed.
QStringList PrintoutOf(const loggen::Dialogue &dialogue, const QString &answer) {
    // Order and duplicates are kept. The result is empty when no exchange has this answer, so a
    // caller has to check for that before looping over it.
    QStringList lines;
    for (const loggen::Exchange &e : dialogue.exchanges)
        if (e.answer == answer)
            for (const loggen::CaptureLine &l : e.printout)
                if (!l.text.trimmed().isEmpty())
                    lines << l.text.trimmed();
    return lines;
}

class Ld22ExtractionEndToEnd : public TerminalFixture {
protected:
    // The region has to be set before a window opens, because the extraction item is expected to
    // be enabled for Europe.
    Ld22ExtractionEndToEnd() { state.region.gsRegion = QStringLiteral("EUROPE"); }
    ~Ld22ExtractionEndToEnd() override { stop(); }
    // Runs after each pass and once more from the destructor, so it has to bear being called with
    // everything already stopped. The window goes before the simulator and the pty, so it does not
    // see its line vanish.
    void stop() {
        delete window.data();
        sim.stop();
        pty.stop();
        // The passes use the same transcript path; removing the file keeps one pass's text out of
        // the next.
        QFile::remove(transcript);
    }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
};

TEST_F(Ld22ExtractionEndToEnd, anOlderReleaseCaptureIsSmallAndLoadsThroughTheLd22Route) {
    const QString release = QStringLiteral("19.32");
    struct Case {
        const char *what;
        const char *system;   // pbxsim's --system
        bool pty;
        bool chosenAtQuestion;  // the LOG chosen at the command's question, else opened before
    };
    // The cases cover both transports, both system sizes and both ways of choosing the LOG.
    const Case cases[] = {
        {"large, telnet, LOG chosen at the question", "large", false, true},
        {"large, pty, LOG opened before", "large", true, false},
        {"small, telnet, LOG opened before", "small", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool small = QByteArray(c.system) == "small";
        // The release given here must match the one passed to pbxsim after --ld22 below, or the
        // expected printouts would describe another system than the one answering.
        const loggen::SystemDescription system =
            loggen::AtRelease(small ? loggen::SmallSystem() : loggen::LargeSystem(), release);
        const loggen::Dialogue dialogue = loggen::ShortLd22Dialogue(system);

        const QStringList args{QStringLiteral("--system"), QString::fromLatin1(c.system), QStringLiteral("--ld22"), release};
        frmTerminal *w = nullptr;
        if (c.pty) {
            state.terminal.gConnection.ConnType = 1;
            w = openPty(pty, sim, transcript, args);
            if (!w) {
                stop();
                continue;   // no socat here: the telnet cases still run
            }
            // On the pty the line is opened explicitly; the telnet branch needs no such step.
            w->OpenLine();
        } else {
            w = openTelnet(sim, transcript, args);
        }
        ASSERT_TRUE(w);
        QAction *item = w->menuItem(QStringLiteral("mnuLD22Extract"));
        ASSERT_TRUE(item->isEnabled()) << "the item is there in Europe";

        const QString log = dir.filePath(QStringLiteral("ld22-%1.log").arg(QLatin1String(c.system)));
        // The name depends only on the system, so both large cases write ld22-large.log. Without
        // this the second could find the first one's file.
        QFile::remove(log);
        {
            testsupport::ScriptedPrompter prompter;
            // Chosen at the question, the LOG takes two answers, Yes and then the file name. If it
            // is already open, only the completion message is expected.
            if (c.chosenAtQuestion) {
                prompter.answer(platform::Answer::Yes, QStringLiteral("Do you want to save data in a file"));
                prompter.answerSaveFile(log);
            } else {
                w->captureFile().openPath(log);
            }
            prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
            // The run is over when trigger() returns, so the answers and the state can be checked
            // straight after it.
            item->trigger();
            prompter.verifyAllUsed();
            EXPECT_FALSE(state.terminal.gScriptInterrupted);
            EXPECT_TRUE(w->isEnabled());
            EXPECT_EQ(state.terminal.gCaptureFileNo, 1) << "the LOG stays open until the user closes it";
            w->menuItem(QStringLiteral("mnuCloseFile"))->trigger();
            EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
        }

        // The capture: small, with the ISS lines, the OPTF list and the SLT rows.
        ASSERT_TRUE(QFile::exists(log));
        const qint64 size = QFileInfo(log).size();
        EXPECT_GT(size, 0);
        EXPECT_LE(size, kMaxCaptureBytes);
        // The LOG is ANSI text with CR LF line ends. Its lines are trimmed because PrintoutOf
        // trims the expected ones too.
        QStringList captured = vb::FromAnsi(testsupport::ReadBytes(log)).split(QStringLiteral("\r\n"));
        for (QString &l : captured)
            l = l.trimmed();
        // A set answers only whether a line occurs, so neither the order nor repeated lines in the
        // capture matter.
        const std::set<QString> lines(captured.begin(), captured.end());
        struct Printout {
            const char *answer;
            const char *name;
        };
        for (const Printout p : {Printout{"ISS", "ISS lines"}, Printout{"PKG", "OPTF list"}, Printout{"SLT", "SLT rows"}}) {
            const QStringList expected = PrintoutOf(dialogue, QString::fromLatin1(p.answer));
            // An empty list would let the loop below pass without comparing anything.
            EXPECT_FALSE(expected.isEmpty()) << p.name;
            for (const QString &l : expected)
                EXPECT_TRUE(lines.count(l)) << p.name << ": " << l.toStdString();
        }
        EXPECT_TRUE(lines.count(QStringLiteral("OPTF"))) << "the list begins with OPTF";

        // The LD22 route loads it with the description's packages and SLT figures.
        {
            LoadState loaded;
            loaddump::InitSession(loaded, QStringLiteral("France"));
            loaded.env.gsDfltExt = QStringLiteral("log");
            load::LoadRequest request(loaded);
            testsupport::ScriptedPrompter prompter;
            const load::RequestOutcome outcome = loaddump::LoadFile(loaded, request, log);
            ASSERT_EQ(outcome.result, load::RequestOutcome::Result::Ld22Loaded) << outcome.errorText.toStdString();
            EXPECT_EQ(loaded.identity.gsReleaseIssue, release);
            std::set<int> packages;
            for (const int16_t n : loaded.features.gaPackages)
                packages.insert(n);
            std::set<int> described{0};   // the base package, which the printout does not list
            for (const loggen::Package &p : system.packages)
                described.insert(p.number);
            // Comparing whole sets fails on a package that is missing as well as on one too many.
            EXPECT_EQ(packages, described);
            struct Limit {
                const char *name;
                const QString *total, *used, *left;
            };
            const Ld22State &l = loaded.ld22;
            for (const Limit &m : {Limit{"TNS", &l.gsTnsTotal, &l.gsTnsUsed, &l.gsTnsLeft},
                                   Limit{"ACD AGENTS", &l.gsAgntTotal, &l.gsAgntUsed, &l.gsAgntLeft}}) {
                SCOPED_TRACE(m.name);
                const loggen::SltLimit *limit = loggen::FindLimit(system, QString::fromLatin1(m.name));
                // The pointer is dereferenced just below, so a name that is not in the description
                // has to end the test here.
                ASSERT_TRUE(limit);
                EXPECT_EQ(m.total->toInt(), limit->total);
                EXPECT_EQ(m.used->toInt(), limit->used);
                // The description holds no figure for what is left, so it is derived: a total of
                // 100 with 60 used must load as 40. toInt gives 0 for text that is not a number,
                // so an unfilled field fails unless 0 is expected.
                EXPECT_EQ(m.left->toInt(), limit->total - limit->used);
            }
            prompter.verifyAllUsed();
        }
        // A failed ASSERT leaves the test before this line; the destructor then does the same
        // work.
        stop();
    }
}

}  // namespace
