// Writing a file by replacing its name: a planted link is replaced, never written through; the
// finished file's permissions; a content cut short never takes the target's place.
#include "platform/ReplacingFile.h"

#include "platform/vb/TextFile.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/PlantedLink.h"
#include "platform/StorageError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hands the file to the user "nobody"; false where this user cannot.
bool GiveToOtherUser(const QString &path) { return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0; }

uid_t OwnerOf(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Every way of the platform to write a file, at a name planted as a link in a folder others may
// write: the linked file keeps its content, the name becomes the new file.
TEST(ReplacingFile, aPlantedLinkIsReplacedNeverWrittenThrough) {
    QTemporaryDir dir;
    const testsupport::PlantedLinks links(dir.path());
    const struct {
        const char *name;
        std::function<bool(const QString &)> write;
    } writers[] = {
        {"ReplacingFile",
         [](const QString &path) {
             platform::ReplacingFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.commit();
         }},
        {"ReplaceFileContent", [](const QString &path) { return platform::ReplaceFileContent(path, "new"); }},
        {"TextWriter Replace",
         [](const QString &path) {
             vb::TextWriter out(path, vb::TextWriter::Mode::Replace);
             out.write(u"new");
             out.close();
             return true;
         }},
        {"TextWriter ReplaceCopy",
         [](const QString &path) {
             vb::TextWriter out(path, vb::TextWriter::Mode::ReplaceCopy);
             out.write(u"new");
             out.close();
             return true;
         }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = links.plant(QStringLiteral("report.rtf"));
        EXPECT_TRUE(w.write(path));
        EXPECT_TRUE(links.replaced(path));
        EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("new"));
        EXPECT_EQ(QDir(links.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"report.rtf"_qs});
    }
}

// The finished file keeps the permissions of the regular file it replaces; a new one, or one in
// place of a link, gets the usual ones of a new file (never those of the link's target); asked
// permissions win.
TEST(ReplacingFile, permissionsOfTheFinishedFile) {
    QTemporaryDir dir;
    const mode_t mask = ::umask(022);
    const QString regular = dir.filePath(QStringLiteral("regular"));
    testsupport::WriteBytes(regular, "old");
    ::chmod(QFile::encodeName(regular).constData(), 0640);
    const QString linkTarget = dir.filePath(QStringLiteral("target"));
    testsupport::WriteBytes(linkTarget, "old");
    ::chmod(QFile::encodeName(linkTarget).constData(), 0600);
    const QString link = dir.filePath(QStringLiteral("link"));
    QFile::link(linkTarget, link);
    EXPECT_TRUE(platform::ReplaceFileContent(regular, "new"));
    EXPECT_TRUE(platform::ReplaceFileContent(link, "new"));
    EXPECT_TRUE(platform::ReplaceFileContent(dir.filePath(QStringLiteral("fresh")), "new"));
    EXPECT_TRUE(platform::ReplaceFileContent(dir.filePath(QStringLiteral("private")), "new", nullptr,
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ::umask(mask);
    EXPECT_EQ(testsupport::PermissionBits(regular), 0640u);
    EXPECT_EQ(testsupport::PermissionBits(link), 0644u);
    EXPECT_EQ(testsupport::PermissionBits(linkTarget), 0600u);
    EXPECT_EQ(testsupport::PermissionBits(dir.filePath(QStringLiteral("fresh"))), 0644u);
    EXPECT_EQ(testsupport::PermissionBits(dir.filePath(QStringLiteral("private"))), 0600u);
}

// Saving over another user's file (root may): the replacement never takes the mode that user gave
// a file of theirs, but the usual mode of a new file (owner-only for a working copy).
TEST(ReplacingFile, aReplacedFileOfAnotherUserLendsNoMode) {
    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("summary.rtf"));
    const struct {
        const char *name;
        std::function<bool()> write;
        mode_t mode;
    } writers[] = {
        {"ReplaceFileContent", [&] { return platform::ReplaceFileContent(theirs, "mine"); }, 0644},
        {"TextWriter ReplaceCopy",
         [&] {
             vb::TextWriter out(theirs, vb::TextWriter::Mode::ReplaceCopy);
             out.write(u"mine");
             out.close();
             return true;
         },
         0600},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::WriteBytes(theirs, "theirs");
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0666), 0);
        if (!GiveToOtherUser(theirs))
            GTEST_SKIP() << "this user cannot hand a file to another";
        const mode_t mask = ::umask(022);
        const bool saved = w.write();
        ::umask(mask);
        ASSERT_TRUE(saved);
        EXPECT_EQ(testsupport::PermissionBits(theirs), w.mode);
        EXPECT_EQ(OwnerOf(theirs), ::geteuid());
        EXPECT_EQ(testsupport::ReadBytes(theirs), QByteArray("mine"));
    }
}

// In a folder with the sticky bit, an ordinary user's save at a name held by another user's file
// is refused by the rename; the cause told is that file, not the folder or the disk.
TEST(ReplacingFile, aRenameRefusedForAnotherUsersFileSaysSo) {
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString theirs = shared + QStringLiteral("/order.tli");
    testsupport::WriteBytes(theirs, "theirs");
    if (!GiveToOtherUser(theirs))
        GTEST_SKIP() << "this user cannot hand a file to another";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65533) != 0 || ::setuid(65533) != 0)
            ::_exit(10);
        int osError = 0;
        const bool saved = platform::ReplaceFileContent(theirs, "mine", &osError);
        ::_exit(saved ? 11 : osError == platform::kForeignFileAtName ? 0 : 12);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user; 11: saved; 12: another cause";
    EXPECT_EQ(testsupport::ReadBytes(theirs), QByteArray("theirs"));
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("order.tli")});
    EXPECT_EQ(platform::StorageReason(platform::kForeignFileAtName),
              QStringLiteral("a file of another user stands at that name"));
}

// The new file takes the target's place only when all of it reached the disk: a content cut short
// by a full disk (here a file size limit) fails, whether the cut falls in the last buffered block
// or in a large write, with the system's reason, and leaves the target and its folder as they
// were. A folder at the target's name is refused before anything is written.
TEST(ReplacingFile, aContentCutShortNeverTakesTheTargetsPlace) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.rtf"));
    const QByteArray earlier("earlier content\r\n");
    const struct {
        const char *name;
        qsizetype size;
        rlim_t limit;
    } cases[] = {{"small, cut in the last block", 6000, 5000},
                 {"large, cut in the last block", 70000, 69000},
                 {"one large write", 300000, 100000},
                 {"nothing fits", 100, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(target, earlier);
        platform::ReplacingFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray content(c.size, 'x');
        bool committed = true;
        {
            testsupport::FileSizeLimit limit(c.limit);
            // Written in lines, as the report writers do: most of them stay in Qt's buffer.
            for (qsizetype at = 0; at < content.size(); at += 60)
                file.write(content.mid(at, 60));
            committed = file.commit();
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.osError(), EFBIG);
        EXPECT_EQ(testsupport::ReadBytes(target), earlier);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.rtf")});
    }
    platform::ReplacingFile whole(target);
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    whole.write(QByteArray(70000, 'y'));
    EXPECT_TRUE(whole.commit());
    EXPECT_EQ(testsupport::ReadBytes(target), QByteArray(70000, 'y'));

    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    platform::ReplacingFile folder(dir.filePath(QStringLiteral("folder")));
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_EQ(folder.osError(), EISDIR);
    int osError = 0;
    EXPECT_FALSE(platform::ReplaceFileContent(dir.filePath(QStringLiteral("missing/x")), "x", &osError));
    EXPECT_EQ(osError, ENOENT);
}

// What another user may do to the new file's hidden name just before the rename, each done here
// at that moment: a save is told as saved only when the name then holds the very file written.
// Anything else (an older save of the user's own moved onto the hidden name, the new file moved
// away with or without a link put in its place) is told as a name taken over, never as a missing
// folder, and nothing of what was written is left beside the target, neither at its hidden name
// nor where it was moved to in the folder. Until the name holds it the new file is owner-only,
// whatever its final permissions.
TEST(ReplacingFile, aSaveIsToldAsSavedOnlyWhenTheNameHoldsTheFileWritten) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("order.tli"));
    const QString older = dir.filePath(QStringLiteral("older.tli"));
    const QString aside = dir.filePath(QStringLiteral("moved-aside"));
    const QString secret = dir.filePath(QStringLiteral("secret"));
    const struct {
        const char *name;
        std::function<void(const QString &hidden)> meddle;
        QByteArray targetAfter;  // empty: the target is the link
    } cases[] = {
        {"an older save renamed onto the new file",
         [&](const QString &hidden) { ASSERT_EQ(::rename(QFile::encodeName(older).constData(), QFile::encodeName(hidden).constData()), 0); },
         "older save"},
        {"the new file moved away",
         [&](const QString &hidden) { ASSERT_EQ(::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(aside).constData()), 0); },
         "earlier"},
        {"the new file moved away and a link put in its place",
         [&](const QString &hidden) {
             ASSERT_EQ(::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(aside).constData()), 0);
             ASSERT_TRUE(QFile::link(secret, hidden));
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        testsupport::WriteBytes(target, "earlier");
        testsupport::WriteBytes(older, "older save");
        testsupport::WriteBytes(secret, "secret");
        platform::ReplacingFile file(target);
        file.setFinalPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("written"), 7);
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(testsupport::PermissionBits(file.fileName()), 0600u);
        c.meddle(file.fileName());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.osError(), platform::kNameTakenOver);
        EXPECT_EQ(file.errorString(),
                  QStringLiteral("another user moved or replaced the file while it was saved; what was written was removed"));
        if (c.targetAfter.isEmpty())
            EXPECT_EQ(QFileInfo(target).symLinkTarget(), secret);
        else
            EXPECT_EQ(testsupport::ReadBytes(target), c.targetAfter);
        EXPECT_EQ(testsupport::ReadBytes(secret), QByteArray("secret"));
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_NE(testsupport::ReadBytes(dir.filePath(name)), QByteArray("written")) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(aside));
    }
    // Undisturbed, the file takes its final permissions once the name holds it.
    platform::ReplacingFile file(target);
    file.setFinalPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("written"), 7);
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(testsupport::ReadBytes(target), QByteArray("written"));
    EXPECT_EQ(testsupport::PermissionBits(target), 0604u);
}

}  // namespace
