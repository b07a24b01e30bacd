// The capture's cleaning at the close, run as an ordinary user whose capture lies in a folder
// another user may write (no sticky bit). While the capture is open the other user moves it aside
// and puts at its name a link to a private file of the user's, or a named pipe. The close reads
// the capture it wrote, never what stands at the name: the private file is neither read nor
// changed, the cleaned capture takes the name, and a pipe there never holds the close up.
#include "terminal/CaptureFile.h"

#include "platform/Paths.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/HostileAct.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// What arrives, and the capture as the close leaves it cleaned.
const QByteArray kRaw("\x1b[1;1HREQ: PRT\r\nTYPE TNB\rDES\b\bES X\n");
const QByteArray kCleaned("\r\nREQ: PRT\r\nTYPE TNB\r\nDES X\r\n");

}  // namespace

TEST(CaptureAgainstAnotherUser, theCloseCleansTheCaptureWrittenNeverWhatStandsAtItsName) {
    testsupport::SharedFolderScene scene;
    if (!testsupport::CanPlayOtherUsers() || !scene.make())
        GTEST_SKIP() << "the test must run as root to play two users";
    const QString capturePath = scene.shared + QStringLiteral("/site.LOG");
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe planted" : "a link to the private file planted");
        QFile::remove(capturePath);
        QFile::remove(capturePath + QStringLiteral(".aside"));
        const testsupport::HostileRun run = testsupport::RunBesideHostileUser(
            [&](const std::function<void()> &actNow) {
                QStringList found;
                const platform::ScopedUserFolders folders(scene.home + QStringLiteral("/user"));
                testsupport::NotedBoxes boxes;
                LoadState state;
                CaptureFile capture(state);
                try {
                    capture.openPath(capturePath);
                } catch (...) {
                    return QStringLiteral("the capture could not be opened");
                }
                capture.WriteSerialDataToLog(vb::FromAnsi(kRaw));
                actNow();
                capture.CloseCaptureFile();
                if (!scene.secretIntact())
                    found << QStringLiteral("the private file changed");
                struct stat st {};
                if (::lstat(QFile::encodeName(capturePath).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
                    st.st_uid != testsupport::kOrdinaryUser)
                    found << QStringLiteral("the capture's name is not a file of the user's");
                const QByteArray atName = testsupport::ReadBytes(capturePath);
                if (atName.contains("passwords"))
                    found << QStringLiteral("the private file was cleaned into the capture's name");
                else if (atName != kCleaned)
                    found << QStringLiteral("the capture's name holds ") + QString::fromLatin1(atName.toPercentEncoding());
                for (const QString &text : boxes.texts)
                    found << QStringLiteral("box: ") + text;
                if (capture.isOpen())
                    found << QStringLiteral("the capture stayed open");
                return found.join(QStringLiteral("; "));
            },
            [&] { return scene.swap(capturePath, pipe); });
        EXPECT_TRUE(testsupport::Held(run));
        EXPECT_TRUE(scene.secretIntact());
    }
}
