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
#include "support/OrdinaryUser.h"
#include "support/SilentPrompter.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSecret("the user's private notes: passwords of the site\n");
// What arrives, and the capture as the close leaves it cleaned.
const QByteArray kRaw("\x1b[1;1HREQ: PRT\r\nTYPE TNB\rDES\b\bES X\n");
const QByteArray kCleaned("\r\nREQ: PRT\r\nTYPE TNB\r\nDES X\r\n");

// Every box answered OK; their texts kept.
struct NotingPrompter : testsupport::SilentPrompter {
    using SilentPrompter::message;
    platform::Answer message(const platform::MessageRequest &request) override {
        texts << request.text;
        return platform::Answer::OK;
    }
    QStringList texts;
};

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

}  // namespace

TEST(CaptureAgainstAnotherUser, theCloseCleansTheCaptureWrittenNeverWhatStandsAtItsName) {
    if (!testsupport::CanPlayOtherUsers())
        GTEST_SKIP() << "the test must run as root to play two users";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString secret = home + QStringLiteral("/private.txt");
    ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(testsupport::MakeFolderOf(shared, 0, 0777));  // no sticky bit
    ASSERT_TRUE(testsupport::MakeFolderOf(home, testsupport::kOrdinaryUser, 0700));
    testsupport::WriteBytes(secret, kSecret);
    ASSERT_TRUE(testsupport::GiveTo(secret, testsupport::kOrdinaryUser));
    ASSERT_EQ(::chmod(Native(secret).constData(), 0600), 0);
    const QString capturePath = shared + QStringLiteral("/site.LOG");

    const struct {
        const char *name;
        std::function<bool()> plant;  // what the other user puts at the capture's name
    } cases[] = {
        {"a link to the private file", [&] { return ::symlink(Native(secret).constData(), Native(capturePath).constData()) == 0; }},
        {"a named pipe", [&] { return ::mkfifo(Native(capturePath).constData(), 0666) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(capturePath);
        QFile::remove(capturePath + QStringLiteral(".aside"));
        const testsupport::HostileRun run = testsupport::RunBesideHostileUser(
            [&](const std::function<void()> &actNow) {
                QStringList found;
                const platform::ScopedUserFolders folders(home + QStringLiteral("/user"));
                NotingPrompter prompter;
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
                struct stat st {};
                if (::stat(Native(secret).constData(), &st) != 0 || (st.st_mode & 07777) != 0600 ||
                    testsupport::ReadBytes(secret) != kSecret)
                    found << QStringLiteral("the private file changed");
                if (::lstat(Native(capturePath).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
                    st.st_uid != testsupport::kOrdinaryUser)
                    found << QStringLiteral("the capture's name is not a file of the user's");
                const QByteArray atName = testsupport::ReadBytes(capturePath);
                if (atName.contains("passwords"))
                    found << QStringLiteral("the private file was cleaned into the capture's name");
                else if (atName != kCleaned)
                    found << QStringLiteral("the capture's name holds ") + QString::fromLatin1(atName.toPercentEncoding());
                for (const QString &text : prompter.texts)
                    found << QStringLiteral("box: ") + text;
                if (capture.isOpen())
                    found << QStringLiteral("the capture stayed open");
                return found.join(QStringLiteral("; "));
            },
            [&] {
                // The other user moves the capture aside and plants the name.
                return ::rename(Native(capturePath).constData(), Native(capturePath + QStringLiteral(".aside")).constData()) == 0 &&
                       c.plant();
            });
        EXPECT_TRUE(testsupport::Held(run));
        EXPECT_EQ(testsupport::ReadBytes(secret), kSecret);
    }
}
