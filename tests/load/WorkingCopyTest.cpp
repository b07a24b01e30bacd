// The working copy of a LOG file and the kind of file it is.
#include "load/WorkingCopy.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::FailureOf;

// Exercises the working copy a load makes of its LOG file and the kind number derived from that
// file's contents. Each test builds its files in a temporary folder, calls the loader code
// directly and then reads the disk to see what was made, removed or left alone. The copy tests
// depend on order: the source has to be copied before older copies are cleaned up. One test kills
// a child process halfway through a copy, and another checks the clean-up's name rule by
// enumeration.
class WorkingCopyTest : public ::testing::Test {
protected:
    // The name may hold a subfolder, as in "copies/earlier.tmp": the parent folder is made first,
    // so a test need not create it. The full path is returned for later checks.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteBytes(path, bytes);
        return path;
    }
    // Google Test builds a new fixture for each test, so every test starts in an empty folder,
    // which is deleted with the fixture.
    QTemporaryDir dir_;
};

// A short file's bytes: the lines with CR LF, padded with blank lines to the size.
QByteArray Padded(const QByteArray &lines, qsizetype size) {
    QByteArray bytes = lines;
    // Adds whole CR LF pairs while two bytes still fit; an odd last byte becomes a space.
    // "basic\r\n" is 7 bytes, so padding to 100 takes 46 pairs (99 bytes) and one space. Input
    // already at or over the size comes back unchanged.
    while (bytes.size() + 2 <= size)
        bytes += "\r\n";
    if (bytes.size() < size)
        bytes += ' ';
    return bytes;
}

TEST_F(WorkingCopyTest, kindIsTakenFromTheSizeAndTheFirstNonBlankLine) {
    // The sizes 5500 and 5501 sit on both sides of the limit: at 5501 bytes the kind is 2 even
    // though the text starts with BASIC. Up to the limit the first line that is not blank decides,
    // so BASIC on the second line gives 1, and so does lower case.
    const struct {
        const char *name;
        QByteArray bytes;
        int32_t kind;
    } cases[] = {
        {"BASIC first, 5500 bytes", Padded("  \r\n   BASIC 22.46\r\nREQ\r\n", 5500), 0},
        {"other text, 5500 bytes", Padded("LD 22\r\nBASIC\r\n", 5500), 1},
        {"basic in lower case", Padded("basic\r\n", 100), 1},
        {"blank lines only", Padded("   \r\n", 300), 1},
        {"5501 bytes", Padded("BASIC\r\n", 5501), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modTools::GetLogFileKind(write(QStringLiteral("kind.log"), c.bytes)), c.kind);
    }
}

TEST_F(WorkingCopyTest, anEmptyFileIsError20) {
    QString text;
    // The failure is caught inside FailureOf, which hands back its number and fills in the text,
    // so both can be checked after one call.
    const int number = FailureOf([&] { modTools::GetLogFileKind(write(QStringLiteral("empty.log"), {})); }, &text);
    EXPECT_EQ(number, platform::ComponentError::numberOf(platform::comperr::kEmptyLogFile));
    EXPECT_EQ(text, QStringLiteral("File loaded is empty"));
}

TEST_F(WorkingCopyTest, onlyTheCopiesOfEarlierLoadsAreRemoved) {
    const QString folder = dir_.filePath(QStringLiteral("copies"));
    QDir().mkpath(folder);
    // Three bystanders for one clean-up: a .tmp in the copies folder, which must go, another kind
    // of file in the same folder, and a .tmp in a different folder. The last two must stay.
    const QString earlier = write(QStringLiteral("copies/earlier.tmp"), "old");
    const QString other = write(QStringLiteral("copies/notes.txt"), "keep");
    const QString elsewhere = write(QStringLiteral("mine/report.tmp"), "keep");
    const QString source = write(QStringLiteral("mine/Site One.log"), "LOG BYTES");

    const QString copy = load::MakeWorkingCopy(source, folder);
    EXPECT_EQ(copy, QDir(folder).filePath(QStringLiteral("Site One.tmp")));
    EXPECT_EQ(testsupport::ReadBytes(copy), QByteArray("LOG BYTES"));
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(elsewhere));
    // Counting the files also catches a temporary file left over from making the copy, which the
    // checks by name above would miss.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);  // the copy and the notes
}

// A load killed while it writes its copy (a file size limit: the program ends at the write) leaves
// the copy's fresh file behind, named as the program names its own temporary files ("wcp", hex
// digits, ".TMP"); the next load removes it with the earlier copies, and no file of another name.
TEST_F(WorkingCopyTest, theFreshCopyOfAKilledLoadGoesAtTheNextLoad) {
    const QString folder = dir_.filePath(QStringLiteral("copies"));
    QDir().mkpath(folder);
    // 64 KiB is far above the limit of 1000 given to the child, so the copy cannot be finished
    // there. The source is written here in the parent, before that limit applies.
    const QString source = write(QStringLiteral("mine/site.log"), QByteArray(64 * 1024, 'L'));
    const int status = testsupport::InChildThatDiesOnWrite(1000, [&] { load::MakeWorkingCopy(source, folder); });
    // The rest of the test means something only if the child died from the size signal; a child
    // that ended normally would have left a finished copy instead.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const QStringList left = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.front().startsWith(u"wcp") && left.front().endsWith(u".TMP")) << left.front().toStdString();

    // Each name misses the program's own form in one way: no "wcp" head, letters that are not hex
    // digits, a different ending, or a head in capitals.
    const QStringList others = {QStringLiteral("NOTES.TMP"), QStringLiteral("wcpnotes.TMP"), QStringLiteral("wcp12.tmp.txt"),
                                QStringLiteral("WCP12.TMP")};
    for (const QString &name : others)
        write(QStringLiteral("copies/") + name, "keep");
    const QString copy = load::MakeWorkingCopy(source, folder);
    QStringList expected = others;
    expected << QFileInfo(copy).fileName();
    // Both lists are sorted the same way, so the comparison does not depend on the order in which
    // the folder is listed.
    expected.sort();
    QStringList now = QDir(folder).entryList(QDir::Files);
    now.sort();
    EXPECT_EQ(now, expected);
}

// The clean-up's names, compared with the pattern they follow over every name of up to five
// characters between "wcp" and an ending, the characters taken from both sides of each bound.
TEST(WorkingCopyNames, theOwnNamesAreThoseOfThePattern) {
    const QRegularExpression pattern(QStringLiteral("^wcp[0-9A-F]{1,4}\\.TMP$"));
    // The digits and letters 0, 9, A and F are the ends of the accepted ranges. The slash and
    // colon are the neighbours of the digits, G follows F, and the small f checks that case
    // matters.
    const QString alphabet = QStringLiteral("/09:AFGf");
    const QStringList heads = {QStringLiteral("wcp"), QStringLiteral("WCP"), QStringLiteral("xwcp"), QStringLiteral("wc"), QString()};
    const QStringList tails = {QStringLiteral(".TMP"), QStringLiteral(".tmp"), QStringLiteral(".TMPx"), QStringLiteral("TMP"),
                               QStringLiteral(".TM"), QStringLiteral(".Tmp"), QString()};
    int own = 0;
    int names = 0;
    QStringList middles = {QString()};
    // Lengths 0 to 5 of eight characters give 37449 middles; with 5 heads and 7 tails that makes
    // 1310715 names. Length 0 and length 5 lie just outside the one to four digits the pattern
    // allows.
    for (int length = 0; length <= 5; ++length) {
        for (const QString &middle : middles)
            for (const QString &head : heads)
                for (const QString &tail : tails) {
                    const QString name = head + middle + tail;
                    // Two rules count a name as own: a lower-case ".tmp" ending with whatever
                    // comes before it, or the full "wcp" pattern with its capital ".TMP".
                    const bool expected = name.endsWith(u".tmp") || pattern.match(name).hasMatch();
                    ASSERT_EQ(load::IsOwnCopyName(name), expected) << name.toStdString();
                    own += expected;
                    ++names;
                }
        QStringList longer;
        for (const QString &middle : middles)
            for (const QChar c : alphabet)
                longer << middle + c;
        middles = longer;
    }
    // These bounds keep the comparison from passing on a lopsided set: there must be thousands of
    // own names, and more than five times as many names in all.
    EXPECT_GT(own, 5000);
    EXPECT_GT(names, 5 * own);
}

TEST_F(WorkingCopyTest, aFileThatIsItselfAWorkingCopyIsCopiedBeforeTheCleanUp) {
    const QString folder = dir_.filePath(QStringLiteral("copies"));
    // The copy of "site.tmp" would get that same name in that same folder, so source and target
    // are one file. Cleaning up first would delete the log before it was read.
    const QString source = write(QStringLiteral("copies/site.tmp"), "THE LOG");
    write(QStringLiteral("copies/another.tmp"), "old");
    const QString copy = load::MakeWorkingCopy(source, folder);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(testsupport::ReadBytes(copy), QByteArray("THE LOG"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("site.tmp")});
}

TEST_F(WorkingCopyTest, aFolderOrAMissingFileIsNamedAndNothingIsRemoved) {
    const QString folder = dir_.filePath(QStringLiteral("copies"));
    const QString earlier = write(QStringLiteral("copies/earlier.tmp"), "old");
    const QString aFolder = dir_.filePath(QStringLiteral("a folder.log"));
    QDir().mkpath(aFolder);
    // Neither path can be copied, and the earlier copy must survive both attempts, so the clean-up
    // may not run before the source has been read.
    for (const QString &path : {aFolder, dir_.filePath(QStringLiteral("missing.log"))}) {
        SCOPED_TRACE(path.toStdString());
        QString text;
        const int number = FailureOf([&] { load::MakeWorkingCopy(path, folder); }, &text);
        // Either error number is accepted for both paths; what must hold is that the message names
        // the path that failed.
        EXPECT_TRUE(number == platform::vberr::kFileNotFound || number == platform::vberr::kPathFileAccessError) << number;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(QFile::exists(earlier));
    }
}

}  // namespace
