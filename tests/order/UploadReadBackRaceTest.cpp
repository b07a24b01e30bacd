// The order upload run as an ordinary user whose order file lies in a folder another user may
// write (no sticky bit). After the connection and the login, just before the send, the other user
// moves the saved order file aside and puts at its name a link to a private file of the user's,
// or a named pipe. The upload sends the bytes the generation wrote; where it must open the file by
// its name, it opens only a regular file of the user's, never a link, and never waits on a pipe.
// No box says "sent successfully" for anything but the file saved, and nothing blocks.
#include "order/FtpUpload.h"
#include "order/OrderFile.h"

#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/db/DatabaseBuilder.h"
#include "platform/db/Password.h"
#include "state/Environment.h"
#include "support/Fixtures.h"
#include "support/FtpPeer.h"
#include "support/HostileAct.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

struct QuietScreen : order::FtpUploadScreen {
    void showFtpFrame(bool) override {}
    void setScreenEnabled(bool) override {}
    void setEscLeaves(bool) override {}
    void setHourglass(bool) override {}
};

}  // namespace

TEST(UploadAgainstAnotherUser, onlyTheSavedOrderFileIsSentAndNothingBlocks) {
    testsupport::SharedFolderScene scene;
    if (!testsupport::CanPlayOtherUsers() || !scene.make())
        GTEST_SKIP() << "the test must run as root to play two users";
    const QTemporaryDir &dir = scene.dir;
    const QString received = dir.filePath(QStringLiteral("server/in/vic.TLI"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("server/in")));

    testsupport::FtpPeer peer;
    if (!peer.start(dir.filePath(QStringLiteral("server"))))
        GTEST_SKIP() << "the FTP test peer (python3 with pyftpdlib) cannot be started";
    const QString rows = dir.filePath(QStringLiteral("rows.sql"));
    testsupport::WriteBytes(rows, QStringLiteral("INSERT INTO FTP_DETAILS VALUES ('DMZ', '%1', 'tliorders', "
                                                 "'sample-upload-key', NULL, 5, '/in/', 4096, -1, 1);")
                                      .arg(peer.host())
                                      .toUtf8());
    const QString database = dir.filePath(QStringLiteral("TLMain61.mdb"));
    platform::db::BuildDatabase(database, {QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/TLMain61/00-schema.sql"), rows},
                                platform::db::DefaultDatabasePassword());
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);
    const QString orderFile = scene.shared + QStringLiteral("/vic.TLI");

    const struct {
        const char *name;
        bool savedBytes;  // the upload is handed the bytes written (the program's way), else only the name
        bool pipe;        // the other user plants a named pipe, else a link to the private file
    } cases[] = {
        {"saved bytes, a link planted", true, false},
        {"saved bytes, a pipe planted", true, true},
        {"by name, a link planted", false, false},
        {"by name, a pipe planted", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(orderFile);
        QFile::remove(orderFile + QStringLiteral(".aside"));
        QFile::remove(received);
        const testsupport::HostileRun run = testsupport::RunBesideHostileUser(
            [&](const std::function<void()> &actNow) {
                QStringList found;
                const platform::ScopedSettingsFolder settings(scene.home + QStringLiteral("/settings"));
                platform::Settings::save(settingskeys::kEnvironment, settingskeys::environment::kPassiveFTP, QStringLiteral("1"));
                QByteArray saved;
                try {
                    saved = order::WriteFinishedOrderFile(orderFile, "Site ID\tS1\r\n");
                } catch (...) {
                    return QStringLiteral("the order file could not be saved");
                }
                Environment env;
                env.gsAppTitle = QStringLiteral("Trelvane 6.1");
                env.gsMainDbPath = database;
                testsupport::NotedBoxes prompter;
                QuietScreen screen;
                order::FtpTransfer control;
                // After the connection and the login, as the send starts.
                control.setStatusSink([&](const QString &status) {
                    if (status == u"Sending TLI file to Server...")
                        actNow();
                });
                modReport::SendTLIFile(env, orderFile, screen, control,
                                       c.savedBytes ? std::optional<QByteArray>(saved) : std::nullopt);
                const QByteArray atServer = testsupport::ReadBytes(received);
                if (atServer.contains("passwords"))
                    found << QStringLiteral("the private file reached the server");
                if (prompter.texts.size() != 1)
                    found << QStringLiteral("boxes: ") + prompter.texts.join(u'|');
                const QString box = prompter.texts.value(0);
                const bool toldSent = box.contains(QStringLiteral("sent successfully"));
                if (toldSent && atServer != saved)
                    found << QStringLiteral("told as sent, but the server holds something else: ") + box;
                if (c.savedBytes && !toldSent)
                    found << QStringLiteral("the bytes written were not sent: ") + box;
                if (!c.savedBytes && (toldSent || !box.contains(QStringLiteral("The order file could not be read: "))))
                    found << QStringLiteral("the order file's name was taken as the file saved: ") + box;
                if (!scene.secretIntact())
                    found << QStringLiteral("the private file changed");
                return found.join(QStringLiteral("; "));
            },
            [&] { return scene.swap(orderFile, c.pipe); });
        EXPECT_TRUE(testsupport::Held(run));
        EXPECT_FALSE(testsupport::ReadBytes(received).contains("passwords"));
    }
}
