// Every writer of the program, run by an ordinary user into a folder another user may write
// without the sticky bit (a group-shared folder), while that user meddles with every hidden new
// file made there (HostileFolder.h): the writer's private file never changes, no round waits, and
// no round is told as saved whose name does not hold the very file the round wrote.
#include "analysis/ErrorsFile.h"
#include "order/OrderFile.h"
#include "platform/ReplacingFile.h"
#include "platform/Settings.h"
#include "platform/db/Database.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/TextFile.h"
#include "refdata/ReleaseTable.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/HostileFolder.h"
#include "support/SeededRounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::Meddling;
using testsupport::RaceWriter;

// Content of the private file. It goes to MakeRaceFolders and RunMeddledRounds, and the test
// compares the file with it byte for byte at the end.
const QByteArray kSecret("XorKey and passwords of the writer\n");

// The number makes each round's content differ, so a file left by an earlier round cannot pass for
// the one just written.
QByteArray RoundText(int round) { return "round " + QByteArray::number(round) + " of the writer\r\n"; }

// Used for writers that may put other text around the line. The CR LF is trimmed off, so the
// writer's own line ending does not matter. Round 1 does not match the text of round 11, because
// "round 1 of" does not occur in "round 11 of".
bool Holds(const QByteArray &content, int round) { return content.contains(RoundText(round).trimmed()); }

// The release table every release-files round exports: two releases, read-only to everyone.
QString MakeReleaseDb(const QString &folder) {
    const QString path = folder + QStringLiteral("/TlRelease.mdb");
    {
        // The connection lives in this inner block, so it is gone before the file is made
        // read-only and its path handed on.
        platform::db::Database db(path, platform::db::Access::Create);
        // The first column reaches END one row before the second, hence the NULL. Both start with
        // BASIC, which the content check of the release files looks for.
        db.executeScript(QStringLiteral("CREATE TABLE ALL_RELEASES (RLS19_32 TEXT, RLS25_40 TEXT);"
                                        "INSERT INTO ALL_RELEASES VALUES ('BASIC', 'BASIC'), ('END', 'CDR'), (NULL, 'END');"));
    }
    ::chmod(QFile::encodeName(path).constData(), 0444);
    return path;
}

// An entry holds a name, the file names it writes, the action of one round and a content check.
// The name must also stand in the list of parameters at the end, which is how the test finds its
// entry.
std::vector<RaceWriter> Writers(const QString &releaseDb) {
    return {
        {"replacing writer", {QStringLiteral("vic.txt")},
         [](const QString &shared, int round) {
             // The action returns nothing, so a false result has to leave as an exception to show
             // that the round failed.
             int osError = 0;
             if (!platform::ReplaceFileContent(shared + QStringLiteral("/vic.txt"), RoundText(round), &osError))
                 throw platform::VbError(platform::vberr::kPathFileAccessError, platform::StorageReason(osError));
         },
         [](const QByteArray &content, int round) { return content == RoundText(round); }},
        {"order file", {QStringLiteral("vic.TLI")},
         [](const QString &shared, int round) {
             // The round number goes into the Site ID record so that successive files differ. The
             // content check of this entry is left empty.
             order::WriteFinishedOrderFile(shared + QStringLiteral("/vic.TLI"), "Site ID\tS" + QByteArray::number(round) + "\r\n");
         },
         {}},
        {"report", {QStringLiteral("repsum_vic.rtf")},
         [](const QString &shared, int round) {
             vb::TextWriter out(shared + QStringLiteral("/repsum_vic.rtf"), vb::TextWriter::Mode::Replace);
             out.writeLineBytes(RoundText(round).trimmed());
             out.close();
         },
         Holds},
        {"PDF", {QStringLiteral("vic.pdf")},
         [](const QString &shared, int round) {
             // The target must be set before OpenPrinter, which receives a document name but no
             // path.
             platform::SetPrintTarget(platform::PrintTarget::pdf(shared + QStringLiteral("/vic.pdf")));
             auto printer = platform::OpenPrinter(QStringLiteral("round %1").arg(round));
             // The printed text need not stand in a PDF as plain bytes, so the check looks for the
             // %PDF signature and ignores the round.
             printer->print(QString::fromLatin1(RoundText(round).trimmed()));
             printer->endDoc();
         },
         [](const QByteArray &content, int) { return content.startsWith("%PDF"); }},
        {"release files", {QStringLiteral("19_32.txt"), QStringLiteral("25_40.txt")},
         [releaseDb](const QString &shared, int) {
             // releaseDb is captured by value because the lambda outlives the call to Writers,
             // whose parameter is a reference.
             Environment env;
             env.gsReleaseDbPath = releaseDb;
             // Two files are due, one for each column of the release table. A partial export
             // counts as a failure of the round.
             if (refdata::ExportReleasesToTxt(env, shared).size() != 2)
                 throw platform::VbError(platform::vberr::kPathFileAccessError, QStringLiteral("not every release file written"));
         },
         [](const QByteArray &content, int) { return content.startsWith("BASIC\r\n"); }},
        {"settings", {QStringLiteral("Trelvane.ini")},
         [](const QString &shared, int round) {
             platform::Settings::setFolder(shared);
             // The check includes the newline, so "Round=1" is not found in a file that holds
             // "Round=10".
             platform::Settings::saveNumber(QStringLiteral("Install"), QStringLiteral("Round"), int64_t{round});
         },
         [](const QByteArray &content, int round) { return content.contains("Round=" + QByteArray::number(round) + "\n"); }},
        {"errors file", {QStringLiteral("vic.err")},
         [](const QString &shared, int round) {
             // Others may write the file left by the last round: the block goes to a new file.
             const QString path = shared + QStringLiteral("/vic.err");
             ::chmod(QFile::encodeName(path).constData(), 0666);
             // The file may still hold blocks of earlier rounds, so the check searches it instead
             // of comparing the whole. In the first round the chmod may find no file, and its
             // result is not looked at.
             analysis::AppendToErrorsFile(path, QStringLiteral("H"), {QString::fromLatin1(RoundText(round).trimmed())});
         },
         Holds},
    };
}

class WritersAgainstAnotherUser : public ::testing::TestWithParam<const char *> {};

// Picks the entry named by the parameter, runs it against each kind of meddling, then looks at
// what is left in the shared folder and at the private file.
TEST_P(WritersAgainstAnotherUser, noRoundIsToldAsSavedThatDidNotSaveTheFileWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two other users needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::RaceFolders folders;
    ASSERT_TRUE(testsupport::MakeRaceFolders(dir.path(), kSecret, &folders));
    const QString releaseDb = MakeReleaseDb(dir.path());
    const int rounds = testsupport::SeededRounds(40, 10);
    for (const RaceWriter &writer : Writers(releaseDb)) {
        // The QByteArray makes this a comparison of characters and not of pointers.
        if (QByteArray(writer.name) != GetParam())
            continue;
        for (const Meddling how : {Meddling::Link, Meddling::Pipe, Meddling::OlderSave}) {
            SCOPED_TRACE(testsupport::MeddlingName(how));
            const testsupport::RaceRounds r =
                testsupport::RunMeddledRounds(folders.shared, folders.home, folders.secret, kSecret, writer, how, rounds);
            // A round must end as saved or refused. With 40 rounds, 25 saved and 15 refused add
            // up, while a round that ended neither way leaves the sum short.
            EXPECT_EQ(r.saved + r.refused, rounds) << "the writer's process failed or hung";
            EXPECT_GT(r.refused, 0) << "the other user never came between: the test proves nothing";
            EXPECT_EQ(r.secretChanged, 0) << "rounds in which the private file changed";
            EXPECT_EQ(r.savedButNotWritten, 0) << "rounds told as saved whose name is not the file written";
            // Nothing of the writer's content is left readable to others in the shared folder.
            for (const QString &name : QDir(folders.shared).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                // lstat looks at a link itself, so a link left by the other user is not mistaken
                // for the file it points to.
                struct stat st {};
                const QByteArray path = QFile::encodeName(folders.shared + u'/' + name);
                // What remains after these conditions is a non-empty regular file of the writer
                // that is neither a target nor the bait, such as a temporary file left behind.
                if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == testsupport::kVictim &&
                    st.st_size > 0 && !writer.targets.contains(name) &&
                    testsupport::ReadBytes(folders.shared + u'/' + name) != testsupport::kBaitContent) {
                    // 044 covers the read bits of group and others: mode 0600 gives 0, mode 0644
                    // gives 044 and fails.
                    EXPECT_EQ(st.st_mode & 044, 0u) << name.toStdString() << " holds the writer's content, readable";
                }
            }
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folders.secret).constData(), &st), 0);
        // The mask drops the file type and keeps the permission and special bits, so a set-user-ID
        // bit would show as well.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(testsupport::ReadBytes(folders.secret), kSecret);
        // The named entry has run. Without this return the loop would end at the FAIL below.
        return;
    }
    FAIL() << "no writer " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WritersAgainstAnotherUser,
                         ::testing::Values("replacing writer", "order file", "report", "PDF", "release files", "settings",
                                           "errors file"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so "release files" becomes "release_files".
                             QByteArray name(info.param);
                             name.replace(' ', '_');
                             return name.toStdString();
                         });

}  // namespace
