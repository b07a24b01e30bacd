// The capture file on real files: opening through the file dialog with the replace question,
// writing chunk by chunk, the writers' failure question, and the cleaning at close with its
// failures (nothing lost, no temporary file left).
#include "terminal/CaptureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/PlantedLink.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class Capture : public ::testing::Test {
protected:
    Capture() {
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.env.gsDfltExt = QStringLiteral("LOG");
        state.output.gaFavouriteFolders[0] = dir.path();
    }
    // Files of the work folder and of the capture's folder, but the capture itself.
    QStringList strayFiles() const {
        QStringList found = QDir(platform::Paths::workFolder()).entryList(QDir::Files);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (name != QStringLiteral("site.LOG"))
                found << name;
        return found;
    }

    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    QTemporaryDir user;
    platform::ScopedUserFolders folders{user.path()};
    LoadState state;
    CaptureFile capture{state};
    QString path = dir.filePath(QStringLiteral("site.LOG"));
};

TEST_F(Capture, pickingAnExistingFileAnsweringNoThenANewFileOpensTheNewOne) {
    const QString existing = dir.filePath(QStringLiteral("old.LOG"));
    testsupport::WriteBytes(existing, "keep me");
    prompter.answerSaveFile(existing, QStringLiteral("Open Communications Log File"));
    prompter.answer(platform::Answer::No, existing + QStringLiteral(" already exists.\rDo you want to replace it?"));
    prompter.answerSaveFile(path);
    QSignalSpy opened(&capture, &CaptureFile::opened);
    EXPECT_TRUE(capture.OpenCaptureFile());
    const auto &file = prompter.asked().at(0).file;
    EXPECT_EQ(file.filter, QStringLiteral("LOG Files (*.LOG);;All files (*);;Text Files (*.TXT *.txt)"));
    EXPECT_EQ(file.directory, dir.path());
    EXPECT_FALSE(file.confirmOverwrite);
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
    EXPECT_EQ(testsupport::ReadBytes(existing), QByteArray("keep me"));
    EXPECT_EQ(state.terminal.gCaptureFileNo, 1);
    EXPECT_EQ(state.terminal.gsCaptureFileName, path);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), path);
}

// An existing file chosen for the capture stays as it was until the first bytes are captured:
// closed with nothing captured, it keeps what it held (no "File is empty", no stray file); with
// bytes, the capture takes its place at once, before the close cleans it.
TEST_F(Capture, replacingKeepsTheOldFileUntilSomethingIsCaptured) {
    testsupport::WriteBytes(path, "old");
    prompter.answerSaveFile(path);
    prompter.answer(platform::Answer::Yes, QStringLiteral("already exists"));
    ASSERT_TRUE(capture.OpenCaptureFile());
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("old"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Nothing was captured: ") + path + QStringLiteral(" keeps what it held"));
    capture.CloseCaptureFile();
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Information);
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();

    prompter.answerSaveFile(path);
    prompter.answer(platform::Answer::Yes, QStringLiteral("already exists"));
    ASSERT_TRUE(capture.OpenCaptureFile());
    capture.WriteSerialDataToLog(QStringLiteral("REQ"));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("REQ"));
    capture.WriteSerialDataToLog(QStringLiteral(" PRT\r"));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("REQ PRT\r\n"));
    capture.CloseCaptureFile();
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("REQ PRT\r\n"));
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();

    // A new name has its empty file at once; closed empty, it says so and stays.
    const QString fresh = dir.filePath(QStringLiteral("new.LOG"));
    prompter.answerSaveFile(fresh);
    ASSERT_TRUE(capture.OpenCaptureFile());
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    prompter.answer(platform::Answer::OK, QStringLiteral("File is empty"));
    capture.CloseCaptureFile();
    EXPECT_EQ(testsupport::ReadBytes(fresh), QByteArray());

    prompter.answerSaveFile(QString());
    EXPECT_FALSE(capture.OpenCaptureFile());
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
}

// A CR LF or CR NUL cut by a chunk's end is one line end, whichever writer takes the chunks; a
// LOG opened afresh does not take the CR of the one before.
TEST_F(Capture, aLineEndCutByAChunksEndIsOneLineEnd) {
    capture.openPath(path);
    capture.WriteSerialDataToLog(QStringLiteral("A\r"));
    capture.WriteTelnetDataToLog(QStringLiteral("\nB\r"));
    capture.WriteSerialDataToLog(vb::FromAnsi(QByteArray("\0C\nD\r", 5)));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("A\r\nB\r\nC\r\nD\r\n"));
    capture.CloseCaptureFile();
    capture.openPath(path);
    capture.WriteSerialDataToLog(QStringLiteral("\nE"));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("\r\nE"));
    capture.CloseCaptureFile();
}

TEST_F(Capture, everyChunkIsOnDiskAsItArrivesAndCloseCleansIt) {
    capture.WriteSerialDataToLog(QStringLiteral("lost: nothing is open"));
    capture.openPath(path);
    capture.WriteSerialDataToLog(vb::FromAnsi(QByteArray("\x1b[1;1HREQ: PRT\r\n")));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("\x1b[1;1HREQ: PRT\r\n"));
    capture.WriteTelnetDataToLog(vb::FromAnsi(QByteArray("TYPE\0 TNB\rDES\b\bES X\n", 21)));
    capture.print_TelnetExtract(QByteArray("\x1b[2;1H\x1b[?25lRAW\x07\r"));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("\x1b[1;1HREQ: PRT\r\nTYPE TNB\r\nDES X\r\n\x1b[2;1H\x1b[?25lRAW\x07\r"));

    QSignalSpy started(&capture, &CaptureFile::cleaningStarted);
    QSignalSpy closed(&capture, &CaptureFile::closed);
    capture.CloseCaptureFile();
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("\r\nREQ: PRT\r\nTYPE TNB\r\nDES X\r\n\r\nRAW\r\n"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.at(0).at(0).toLongLong(), 51);   // the capture's length + 1
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_EQ(state.terminal.gsCaptureFileName, QString());
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();
    EXPECT_TRUE(prompter.messages().empty());
}

// A capture named in a folder other users may write (/tmp), where the name was planted as a link
// to a file of the user's elsewhere: the capture and its cleaning at the close replace the name,
// the linked file keeps its content.
TEST_F(Capture, aPlantedLinkIsReplacedNeverWrittenThrough) {
    const testsupport::PlantedLinks links(dir.path());
    const QString planted = links.plant(QStringLiteral("site.LOG"));
    prompter.answerSaveFile(planted).answer(platform::Answer::Yes, QStringLiteral("already exists"));
    ASSERT_TRUE(capture.OpenCaptureFile());
    capture.WriteSerialDataToLog(vb::FromAnsi(QByteArray("\x1b[1;1HREQ: PRT\r\n")));
    EXPECT_TRUE(links.replaced(planted));
    capture.CloseCaptureFile();
    EXPECT_TRUE(links.replaced(planted));
    EXPECT_EQ(testsupport::ReadBytes(planted), QByteArray("\r\nREQ: PRT\r\n"));
}

TEST_F(Capture, closingWithNothingOpenShowsTheSignedNumber) {
    QSignalSpy closed(&capture, &CaptureFile::closed);
    prompter.answer(platform::Answer::OK);
    capture.CloseCaptureFile();
    const platform::MessageRequest m = prompter.messages().at(0);
    EXPECT_EQ(m.text, QStringLiteral("Error:-2147221304\rCan not close LOG file. File is already close"));
    EXPECT_EQ(m.icon, platform::Icon::Exclamation);
    EXPECT_EQ(m.title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(Capture, aCleaningThatFailsKeepsTheRawCaptureAndLeavesNoTemporaryFile) {
    // Lone CRs grow by half when cleaned: the raw capture and its copy fit under the limit, the
    // cleaned file does not, as on a disk that fills up during the close.
    const QByteArray raw = QByteArray("A\r").repeated(50000);
    capture.openPath(path);
    capture.print_TelnetExtract(raw);
    prompter.answer(platform::Answer::OK, QStringLiteral("was not cleaned and keeps the data as received"));
    {
        testsupport::FileSizeLimit limit(120000);
        capture.CloseCaptureFile();
    }
    EXPECT_EQ(testsupport::ReadBytes(path), raw);
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u' ').toStdString();
    // The cause the cleaning's own write met, which a test write in the folder would not meet now.
    const QString box = prompter.messages().at(0).text;
    EXPECT_TRUE(box.contains(platform::StorageFault(dir.path(), EFBIG).text())) << box.toStdString();
}

TEST_F(Capture, aFailedWriteAsksAbortRetryIgnore) {
    capture.openPath(path);
    {
        testsupport::FileSizeLimit limit(10);
        prompter.answer(platform::Answer::Retry, QStringLiteral("Error Writing data to file\r\rERR: "));
        prompter.answer(platform::Answer::Ignore, QStringLiteral("Error Writing data to file"));
        capture.WriteSerialDataToLog(QStringLiteral("0123456789ABCDEF"));
        prompter.answer(platform::Answer::Abort, QStringLiteral("Error Writing data to file"));
        prompter.answer(platform::Answer::OK, QStringLiteral("Trelvane will now close the LOG file"));
        capture.print_TelnetExtract("more");
    }
    const auto messages = prompter.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(messages[0].defaultButton, 3);
    EXPECT_EQ(messages[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(state.terminal.gCaptureFileNo, 0);
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("0123456789"));
}

}  // namespace
