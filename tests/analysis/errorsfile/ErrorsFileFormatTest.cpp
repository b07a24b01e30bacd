// The errors file's name, header line and byte format.
#include "analysis/ErrorsFile.h"

#include "platform/Errors.h"
#include "platform/StorageError.h"
#include "support/Fixtures.h"
#include "support/OrdinaryUser.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ErrorsFilePath, extensionOfTheFileNameIsReplaced) {
    struct Case {
        const char16_t *log;
        const char16_t *err;
    };
    const Case cases[] = {
        {u"/logs/SITE1.LOG", u"/logs/SITE1.err"},
        {u"/logs/site1.log.txt", u"/logs/site1.log.err"},
        {u"/logs/site1", u"/logs/site1.err"},                 // no extension: beside it, same name
        {u"/my.logs/site1", u"/my.logs/site1.err"},           // a dot in a folder name is not an extension
        {u"/my.logs/site1.", u"/my.logs/site1.err"},
        {u"site1.log", u"site1.err"},
        {u"C:\\LOGS\\SITE1.LOG", u"C:\\LOGS\\SITE1.err"},
        {u"/logs/", u""},                                      // a folder names no file
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(analysis::ErrorsFilePath(QString::fromUtf16(c.log)), QString::fromUtf16(c.err))
            << QString::fromUtf16(c.log).toStdString();
}

TEST(ErrorsFileHeader, dateTimeTabAndOperation) {
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 4, 59));
    EXPECT_EQ(analysis::ErrorsFileHeader(when, u"Upgrade to 25.40", u'/', u':'),
              QStringLiteral("05/03/2024 07:04\t*** Upgrade to 25.40 ***"));
    EXPECT_EQ(analysis::ErrorsFileHeader(when, u"", u'.', u'.'), QStringLiteral("05.03.2024 07.04\t***  ***"));
    EXPECT_EQ(analysis::ErrorsFileHeader(QDateTime(QDate(2031, 12, 31), QTime(23, 59)), u"Op", u'-', u':'),
              QStringLiteral("31-12-2031 23:59\t*** Op ***"));

    // The regional separators are single characters that are neither letters nor digits.
    const QString regional = analysis::ErrorsFileHeader(when, u"X");
    ASSERT_EQ(regional.size(), QStringLiteral("05/03/2024 07:04\t*** X ***").size());
    EXPECT_FALSE(regional.at(2).isLetterOrNumber());
    EXPECT_EQ(regional.at(5), regional.at(2));
    EXPECT_FALSE(regional.at(13).isLetterOrNumber());
}

TEST(AppendToErrorsFile, createsThenAppendsAnsiWithCrLf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site1.err"));

    analysis::AppendToErrorsFile(path, QStringLiteral("H1"), {QStringLiteral("WARNING: caf\u00E9 \u20AC"), QString()});
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("H1\r\nWARNING: caf\xE9 \x80\r\n\r\n"));

    // No header: the lines continue the file.
    analysis::AppendToErrorsFile(path, QString(), {QStringLiteral("ERROR: x")});
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("H1\r\nWARNING: caf\xE9 \x80\r\n\r\nERROR: x\r\n"));

    // A character outside the code page is written as "?".
    analysis::AppendToErrorsFile(path, QStringLiteral("H2"), {QStringLiteral("\u4E2D")});
    EXPECT_TRUE(testsupport::ReadBytes(path).endsWith("H2\r\n?\r\n"));
}

// Beside a LOG file in a folder other users may write (/tmp), a name planted as a link to a file of
// the user's elsewhere: the block goes to a new file in the link's place, and later blocks are
// appended to it; the linked file keeps its content.
TEST(AppendToErrorsFile, aPlantedLinkIsReplacedNeverAppendedThrough) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const testsupport::PlantedLinks links(dir.path());
    const QString path = links.plant(QStringLiteral("site1.err"));
    analysis::AppendToErrorsFile(path, QStringLiteral("H1"), {QStringLiteral("ERROR: x")});
    analysis::AppendToErrorsFile(path, QString(), {QStringLiteral("ERROR: y")});
    EXPECT_TRUE(links.replaced(path));
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("H1\r\nERROR: x\r\nERROR: y\r\n"));
}

TEST(AppendToErrorsFile, missingFolderNamesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gone/site1.err"));
    try {
        analysis::AppendToErrorsFile(path, QStringLiteral("H"), {QStringLiteral("WARNING: w")});
        FAIL() << "no error raised";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kPathNotFound);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Can not open the errors file ") + path))
            << e.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A replaced errors file takes the user's umask like a new one (077 gives an owner-only file);
// a block that does not fit on a full disk leaves the file exactly as it was and tells the
// system's cause, never an unknown error.
TEST(AppendToErrorsFile, aReplacedFileTakesTheUmaskAndAFailedAppendLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const testsupport::PlantedLinks links(dir.path());
    for (const mode_t mask : {mode_t{077}, mode_t{022}}) {
        SCOPED_TRACE(mask);
        const QString planted = links.plant(QStringLiteral("site1.err"));
        const QString fresh = dir.filePath(QStringLiteral("fresh.err"));
        QFile::remove(fresh);
        const mode_t previous = ::umask(mask);
        analysis::AppendToErrorsFile(planted, QStringLiteral("H"), {QStringLiteral("ERROR: x")});
        analysis::AppendToErrorsFile(fresh, QStringLiteral("H"), {QStringLiteral("ERROR: x")});
        ::umask(previous);
        EXPECT_TRUE(links.replaced(planted));
        EXPECT_EQ(testsupport::PermissionBits(planted), 0644u & ~mask);
        EXPECT_EQ(testsupport::PermissionBits(fresh), 0644u & ~mask);
    }

    const testsupport::SmallDisk disk(64, 8);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString path = disk.path(QStringLiteral("site1.err"));
    analysis::AppendToErrorsFile(path, QStringLiteral("H1"), {QStringLiteral("ERROR: first")});
    const QByteArray kept = testsupport::ReadBytes(path);
    disk.fillCompletely();
    // Room for part of the block only: the first block of the file has some left.
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("WARNING: Feature not recognized %1").arg(i);
    try {
        analysis::AppendToErrorsFile(path, QStringLiteral("H2"), lines);
        FAIL() << "a block larger than the room left must fail";
    } catch (const platform::StorageError &e) {
        EXPECT_TRUE(e.description().contains(qt_error_string(ENOSPC))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("Unknown error"))) << e.description().toStdString();
        EXPECT_EQ(e.reason(), QStringLiteral("the disk is full"));
    }
    EXPECT_EQ(testsupport::ReadBytes(path), kept);
}

}  // namespace

namespace errorsfile_planted {

// What another user left at the errors file's name, in a folder every user may write: with the
// sticky bit (as /tmp), where another user's entry cannot be replaced, or without it (a shared
// folder of mode 0777), where it can.
enum class Planted { Pipe, ForeignFile, OwnSharedFile, SecondNameOfAPrivateFile };
struct PlantedCase {
    const char *name;
    bool sticky;
    Planted planted;
    const char *error;    // a text of the error the user is told; nullptr: the block is written
    const char *content;  // what the name holds afterwards (for a written block)
};
const PlantedCase kPlantedCases[] = {
    {"pipe-sticky", true, Planted::Pipe, "a named pipe (FIFO) of another user stands at the name site1.err", nullptr},
    {"foreign-sticky", true, Planted::ForeignFile, "a file of another user stands at the name site1.err", nullptr},
    {"pipe-open", false, Planted::Pipe, nullptr, "H\r\nERROR: x\r\n"},
    {"foreign-open", false, Planted::ForeignFile, nullptr, "H\r\nERROR: x\r\n"},
    {"own-shared", false, Planted::OwnSharedFile, nullptr, "old\r\nH\r\nERROR: x\r\n"},
    {"second-name", false, Planted::SecondNameOfAPrivateFile, nullptr, "H\r\nERROR: x\r\n"},
};
const QByteArray kForeign("planted by another user\n");
const QByteArray kPrivate("the user's own notes\n");

QString Folder(const QString &scratch, const PlantedCase &c) { return scratch + QStringLiteral("/shared-") + QLatin1String(c.name); }
QString ErrPath(const QString &scratch, const PlantedCase &c) { return Folder(scratch, c) + QStringLiteral("/site1.err"); }
// A second name of the other user's file, where the user may read but not write it.
QString KeptForeign(const QString &scratch, const PlantedCase &c) {
    return scratch + QStringLiteral("/kept/") + QLatin1String(c.name);
}
QString PrivateFile(const QString &scratch) { return scratch + QStringLiteral("/home/notes"); }

// Run as an ordinary user beside another who planted names at the errors file's: the program
// never waits on a named pipe, never appends to a file another user owns or may write, nor to a
// second name of a private file; it replaces such a name or, where it may not, tells why, and
// the planted file keeps what it held.
TEST(AppendToErrorsFile, namesPlantedByAnotherUserAreNeverWrittenNorWaitedOn) {
    using namespace testsupport;
    if (!AsOrdinaryUser()) {
        if (!CanPlayOtherUsers())
            GTEST_SKIP() << "playing another user needs root and a test program that user may run";
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString s = scratch.path();
        ASSERT_TRUE(MakeFolderOf(s + QStringLiteral("/kept"), 0, 0755));
        ASSERT_TRUE(MakeFolderOf(s + QStringLiteral("/home"), kOrdinaryUser, 0755));
        WriteBytes(PrivateFile(s), kPrivate);
        ASSERT_TRUE(GiveTo(PrivateFile(s), kOrdinaryUser));
        for (const PlantedCase &c : kPlantedCases) {
            ASSERT_TRUE(MakeFolderOf(Folder(s, c), 0, c.sticky ? 01777 : 0777));
            const QByteArray err = QFile::encodeName(ErrPath(s, c));
            switch (c.planted) {
            case Planted::Pipe:
                ASSERT_EQ(::mkfifo(err.constData(), 0666), 0);
                ::chmod(err.constData(), 0666);
                ASSERT_TRUE(GiveTo(ErrPath(s, c), kHostileUser));
                break;
            case Planted::ForeignFile:
                WriteBytes(ErrPath(s, c), kForeign);
                ::chmod(err.constData(), 0666);
                ASSERT_TRUE(GiveTo(ErrPath(s, c), kHostileUser));
                ASSERT_EQ(::link(err.constData(), QFile::encodeName(KeptForeign(s, c)).constData()), 0);
                break;
            case Planted::OwnSharedFile:
                WriteBytes(ErrPath(s, c), "old\r\n");
                ::chmod(err.constData(), 0666);
                ASSERT_TRUE(GiveTo(ErrPath(s, c), kOrdinaryUser));
                break;
            case Planted::SecondNameOfAPrivateFile:
                ASSERT_EQ(::link(QFile::encodeName(PrivateFile(s)).constData(), err.constData()), 0);
                break;
            }
        }
        EXPECT_TRUE(Passed(RunAsOrdinaryUser(s)));
        return;
    }

    const QString s = OrdinaryUserScratch();
    for (const PlantedCase &c : kPlantedCases) {
        SCOPED_TRACE(c.name);
        const QString path = ErrPath(s, c);
        QString told;
        try {
            analysis::AppendToErrorsFile(path, QStringLiteral("H"), {QStringLiteral("ERROR: x")});
        } catch (const platform::VbError &e) {
            told = e.description();
            if (const auto *fault = dynamic_cast<const platform::StorageFault *>(&e))
                told += u'\n' + fault->text();
        }
        if (c.error) {
            EXPECT_TRUE(told.contains(QLatin1String(c.error))) << told.toStdString();
            EXPECT_TRUE(told.contains(path)) << told.toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_uid, kOrdinaryUser);
            EXPECT_EQ(st.st_mode & 022, 0u) << "others may write the new errors file";
            EXPECT_EQ(ReadBytes(path), QByteArray(c.content));
        }
        // What was planted got nothing of the findings.
        if (c.planted == Planted::Pipe && c.error) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            char byte = 0;
            EXPECT_LE(::read(fd, &byte, 1), 0);
            ::close(fd);
        }
        if (c.planted == Planted::ForeignFile) {
            EXPECT_EQ(ReadBytes(KeptForeign(s, c)), kForeign);
        }
    }
    EXPECT_EQ(ReadBytes(PrivateFile(s)), kPrivate);
}

}  // namespace errorsfile_planted
