// Data Extraction against pbxsim, over a socat pty and over telnet: the two pre-extractions, the
// checks on the system, the main run, and the LOG file's header and trailer around the capture.
#include <QAction>
#include <QFile>
#include <QPlainTextEdit>

#include "TerminalFixture.h"
#include "analysis/LogHeaderDate.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/vb/CodePage.h"
#include "terminal/CaptureFile.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

enum class Line { Pty, Telnet };

class DataExtraction : public TerminalFixture {
protected:
    DataExtraction() {
        state.env.gsVersion = QStringLiteral("6.1");
        state.region.gsDfltSiteLocation = QStringLiteral("Depot 7");
        state.terminal.gPortSettings.Bauds = 9600;
        // Machine type 21 is a small system (class 34), 19 a large one (class 22).
        state::Array2D<QVariant> &table = state.features.gaVersionTable;
        table.redim(1, 4);
        table(0, 0) = 21;
        table(0, 4) = 34;
        table(1, 0) = 19;
        table(1, 4) = 22;
    }
    ~DataExtraction() override {
        delete window.data();
        sim.stop();
        pty.stop();
    }
    // Starts pbxsim and opens the window on it; nullptr when socat is missing for a pty.
    frmTerminal *connect(Line line, const QStringList &extra) {
        if (line == Line::Telnet)
            return openTelnet(sim, transcript, extra);
        state.terminal.gConnection.ConnType = 1;
        frmTerminal *w = openPty(pty, sim, transcript, extra);
        if (w)
            w->OpenLine();
        return w;
    }
    void finish() {
        delete window.data();
        sim.stop();
        pty.stop();
    }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
};

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DataExtraction, aWholeExtractionFramesTheCaptureWithHeaderAndTrailer) {
    for (const char *name : {"small", "large"}) {
        const loggen::SystemDescription system = QByteArray(name) == "small" ? loggen::SmallSystem() : loggen::LargeSystem();
        for (Line line : {Line::Telnet, Line::Pty}) {
            SCOPED_TRACE(std::string(name) + (line == Line::Pty ? " pty" : " telnet"));
            frmTerminal *w = connect(line, {QStringLiteral("--system"), QLatin1String(name), QStringLiteral("--data-extraction")});
            if (!w)
                GTEST_SKIP() << "socat is not installed";
            const QString log = dir.filePath(QStringLiteral("%1-%2.log").arg(QLatin1String(name)).arg(int(line)));
            w->captureFile().openPath(log);
            testsupport::ScriptedPrompter prompter;
            prompter.answer(platform::Answer::OK, QStringLiteral("Extraction completed successfully"));
            w->mnuFBPRlsScript_Click();
            EXPECT_EQ(state.terminal.gsSystemClass, QLatin1String(QByteArray(name) == "small" ? "34" : "22"));
            EXPECT_EQ(w->msMachineType, system.machineType);
            EXPECT_EQ(w->msGenericSuffix, system.genericSuffix);
            EXPECT_EQ(w->msPbxRelease, system.release);
            EXPECT_TRUE(w->isEnabled());
            EXPECT_FALSE(w->mbPreExtraction);
            EXPECT_EQ(state.terminal.gTempFileNo, 0);
            EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());

            // The raw LOG: the typed header record, the site line, the capture, the trailer.
            const QByteArray raw = ReadAll(log);
            ASSERT_TRUE(raw.startsWith(QByteArray("\x08\x00", 2))) << raw.left(40).toStdString();
            const int h1 = static_cast<unsigned char>(raw.at(2)) | static_cast<unsigned char>(raw.at(3)) << 8;
            EXPECT_TRUE(raw.mid(4, h1).startsWith("\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~"));
            EXPECT_TRUE(raw.mid(4 + h1).startsWith("\r~~~~~~~~~Site Location: Depot 7\r"));
            // T1 and T2 are typed records, T3 a plain line.
            const qsizetype t2 = raw.lastIndexOf("\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Total extraction duration : 00:00:");
            ASSERT_GT(t2, 4);
            EXPECT_EQ(raw.mid(t2 - 4, 2), QByteArray("\x08\x00", 2));
            const qsizetype t1 = raw.lastIndexOf(" at  ", t2);
            EXPECT_EQ(raw.mid(raw.lastIndexOf("\r~~~~~~~~~Trelvane", t1) - 4, 2), QByteArray("\x08\x00", 2));
            EXPECT_TRUE(raw.endsWith(QByteArray(28, ' ') + "9600 bauds\r"));
            for (const loggen::CaptureLine &l : loggen::BuildCapture(system).lines)
                if (l.block != u"HEADER" && l.block != u"TRAILER" && l.text.startsWith(QStringLiteral("VERSION"))) {
                    EXPECT_TRUE(raw.contains(vb::ToAnsi(l.text)));
                }
            EXPECT_FALSE(ModNonFBP::ReadLogHeaderDate(log).isEmpty());
            w->mnuCloseFile_Click();
            EXPECT_FALSE(ModNonFBP::ReadLogHeaderDate(log).isEmpty());
            finish();
        }
    }
}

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
    EXPECT_TRUE(raw.endsWith("Site Location: Depot 7\r"));
    EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("PE*.TMP")}).isEmpty());
    EXPECT_TRUE(w->isEnabled());
}

}  // namespace

namespace {

TEST_F(DataExtraction, aDroppedLinkKeepsWhatCameAndWritesTheTrailer) {
    const QByteArray pre = loggen::PreExtractionBytes(loggen::SmallSystem());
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
    EXPECT_TRUE(raw.endsWith(" bauds\r"));
    EXPECT_TRUE(raw.contains("Total extraction duration : "));
    testsupport::WaitUntil([&] { return window.isNull(); }, 3000);
}

}  // namespace
