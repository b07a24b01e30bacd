// The errors file's name, header line and byte format.
#include "analysis/ErrorsFile.h"

#include "platform/Errors.h"
#include "support/Fixtures.h"
#include "support/PlantedLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

}  // namespace
