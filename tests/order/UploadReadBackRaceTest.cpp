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
#include "support/OrdinaryUser.h"
#include "support/SilentPrompter.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSecret("the user's private notes: passwords of the site\n");

struct NotingPrompter : testsupport::SilentPrompter {
    using SilentPrompter::message;
    platform::Answer message(const platform::MessageRequest &request) override {
        texts << request.text;
        return platform::Answer::OK;
    }
    QStringList texts;
};

struct QuietScreen : order::FtpUploadScreen {
    void showFtpFrame(bool) override {}
    void setScreenEnabled(bool) override {}
    void setEscLeaves(bool) override {}
    void setHourglass(bool) override {}
};

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

}  // namespace

TEST(UploadAgainstAnotherUser, onlyTheSavedOrderFileIsSentAndNothingBlocks) {
    if (!testsupport::CanPlayOtherUsers())
        GTEST_SKIP() << "the test must run as root to play two users";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0755), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString secret = home + QStringLiteral("/private.txt");
    const QString received = dir.filePath(QStringLiteral("server/in/vic.TLI"));
    ASSERT_TRUE(testsupport::MakeFolderOf(shared, 0, 0777));  // no sticky bit
    ASSERT_TRUE(testsupport::MakeFolderOf(home, testsupport::kOrdinaryUser, 0700));
    testsupport::WriteBytes(secret, kSecret);
    ASSERT_TRUE(testsupport::GiveTo(secret, testsupport::kOrdinaryUser));
    ASSERT_EQ(::chmod(Native(secret).constData(), 0600), 0);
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
    ASSERT_EQ(::chmod(Native(database).constData(), 0644), 0);
    const QString orderFile = shared + QStringLiteral("/vic.TLI");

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
                const platform::ScopedSettingsFolder settings(home + QStringLiteral("/settings"));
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
                NotingPrompter prompter;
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
                if (testsupport::ReadBytes(secret) != kSecret)
                    found << QStringLiteral("the private file changed");
                return found.join(QStringLiteral("; "));
            },
            [&] {
                if (::rename(Native(orderFile).constData(), Native(orderFile + QStringLiteral(".aside")).constData()) != 0)
                    return false;
                return c.pipe ? ::mkfifo(Native(orderFile).constData(), 0666) == 0
                              : ::symlink(Native(secret).constData(), Native(orderFile).constData()) == 0;
            });
        EXPECT_TRUE(testsupport::Held(run));
        EXPECT_FALSE(testsupport::ReadBytes(received).contains("passwords"));
    }
}
