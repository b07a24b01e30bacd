// The release packaging table's operations on real database files and folders.
#include "refdata/ReleaseTable.h"

#include "ReleaseFixture.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/StartupTables.h"
#include "platform/StorageError.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"

#include <cerrno>

using namespace releasetest;

namespace {

// Each text goes through both functions, and an empty string in a column means the function
// refuses it. The dot form is for a typed release and the underscore form with .txt for a file
// name, so 25.40 and 25_40.txt both lead to RLS25_40, but neither is taken by the other function.
// One digit before the separator is enough (5_40.txt), while 1_2.txt with a single digit after it
// is refused. The case of the extension does not matter.
TEST(ReleaseColumnNames, onlyDigitsDotDigitsAndDigitsUnderscoreDigits) {
    const struct {
        const char16_t *text;
        const char16_t *release;   // column of the typed release
        const char16_t *file;      // column of the file name
    } cases[] = {
        {u"25.40", u"RLS25_40", u""},
        {u"23.99", u"RLS23_99", u""},
        {u"2540", u"", u""},
        {u"25.40;x", u"", u""},
        {u"25.4 0", u"", u""},
        {u"25_40.txt", u"", u"RLS25_40"},
        {u"25_40.TXT", u"", u"RLS25_40"},
        {u"25_40 x;y.txt", u"", u""},
        {u"25_40.doc", u"", u""},
        {u"readme.txt", u"", u""},
        {u"2a_40.txt", u"", u""},
        {u"1_2.txt", u"", u""},
        {u"5_40.txt", u"", u"RLS5_40"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(refdata::ReleaseColumn(text), QString::fromUtf16(c.release)) << text.toStdString();
        EXPECT_EQ(refdata::ReleaseFileColumn(text), QString::fromUtf16(c.file)) << text.toStdString();
    }
    // The way back from column to release turns the underscore into the dot again, so the pair is
    // reversible for a valid name.
    EXPECT_EQ(refdata::ColumnRelease(QStringLiteral("RLS25_40")), QStringLiteral("25.40"));
}

// The delivered database must stay byte for byte the same, so the create first moves
// gsReleaseDbPath to the per-user copy and adds the column there. The hash taken before the call
// is compared again after both creates.
TEST_F(ReleaseTableTest, createCopiesTheSourceColumnIntoThePerUserCopy) {
    const QByteArray before = hashOf(delivered_);
    EXPECT_EQ(refdata::CreateReleaseColumn(state_.env, QStringLiteral("25.50"), QStringLiteral("25.40")),
              refdata::CreateOutcome::Created);
    EXPECT_EQ(state_.env.gsReleaseDbPath, refdata::UserReleaseDbPath());
    EXPECT_EQ(hashOf(delivered_), before);
    const auto rows = table(state_.env.gsReleaseDbPath);
    EXPECT_EQ(rows.at(0), Texts({"RLS19_32", "RLS25_40", "RLS25_50"}));
    // Row 0 holds the column names, so the values start at row 1. Index 2 is the new RLS25_50 and
    // index 1 its source RLS25_40.
    for (int r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows.at(r).at(2), rows.at(r).at(1));
    // The list begins with an empty item before the releases.
    EXPECT_EQ(modTools::ReleaseListItems(state_.env), Texts({"", "19.32", "25.40", "25.50"}));

    // A second create works on the copy; an existing release changes nothing.
    EXPECT_EQ(refdata::CreateReleaseColumn(state_.env, QStringLiteral("25.50"), QStringLiteral("19.32")),
              refdata::CreateOutcome::Exists);
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), rows);
    EXPECT_EQ(hashOf(delivered_), before);
}

// A source column without rows is not an error: the new column is added all the same, and
// SourceEmpty tells the caller that there was nothing to copy. The one row expected here is the
// row of column names.
TEST_F(ReleaseTableTest, createOnAnEmptyTableAddsTheEmptyColumn) {
    makeDelivered(QStringLiteral("CREATE TABLE ALL_RELEASES (RLS19_32 TEXT);"));
    EXPECT_EQ(refdata::CreateReleaseColumn(state_.env, QStringLiteral("20.00"), QStringLiteral("19.32")),
              refdata::CreateOutcome::SourceEmpty);
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), Rows({{"RLS19_32", "RLS20_00"}}));
}

// The release 18.00 has no column to copy from. The column names are read back after the throw
// because a half-done create would show up as a third name, RLS20_00.
TEST_F(ReleaseTableTest, createFromAMissingSourceFailsAndLeavesNoColumn) {
    EXPECT_THROW(refdata::CreateReleaseColumn(state_.env, QStringLiteral("20.00"), QStringLiteral("18.00")),
                 platform::Error);
    EXPECT_EQ(table(state_.env.gsReleaseDbPath).at(0), Texts({"RLS19_32", "RLS25_40"}));
}

TEST_F(ReleaseTableTest, restoreRebuildsFromTheBackUp) {
    // Both start at -1, a value the expected progress cannot give, so a callback that is not
    // called makes the check of the maximum fail.
    int last = -1, maximum = -1;
    refdata::RestoreReleasesFromBackup(state_.env, [&](int v, int m) { last = v, maximum = m; });
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), table(state_.env.gsReleaseDbPath, QStringLiteral("ALL_RELEASES_BK")));
    EXPECT_EQ(maximum, 1 + 1 + 3);
    // The last progress report must reach the maximum, 5 of 5 here; otherwise a progress bar would
    // stop short of its end.
    EXPECT_EQ(last, maximum);
}

// Each case delivers one of the two tables the restore needs, and the text of the error tells
// which one is absent. The number is the same for both.
TEST_F(ReleaseTableTest, restoreWithoutTheNeededTablesFailsWithError400) {
    const struct {
        const char *sql;
        QLatin1String text;
    } cases[] = {
        {"CREATE TABLE ALL_RELEASES (RLS19_32 TEXT); INSERT INTO ALL_RELEASES VALUES ('END');",
         platform::comperr::kReleaseBackupMissingText},
        {"CREATE TABLE ALL_RELEASES_BK (RLS19_32 TEXT);", platform::comperr::kReleaseTableMissingText},
    };
    for (const auto &c : cases) {
        // The per-user copy of the case before is removed, so that the second case cannot work on
        // the first one's tables.
        QFile::remove(refdata::UserReleaseDbPath());
        makeDelivered(QString::fromUtf8(c.sql));
        const auto before = QFile::exists(delivered_) ? hashOf(delivered_) : QByteArray();
        try {
            refdata::RestoreReleasesFromBackup(state_.env);
            // Reached when the restore returns without an error, which would otherwise let the
            // case pass unnoticed.
            ADD_FAILURE() << c.sql;
        } catch (const platform::Error &e) {
            // The number is the Visual Basic object error base plus 400: -2147221504 + 400 =
            // -2147221104. It is negative because the value is a signed 32-bit number.
            EXPECT_EQ(e.number(), -2147221104);
            EXPECT_EQ(e.description(), QString(c.text));
        }
        platform::db::Database db(state_.env.gsReleaseDbPath, platform::db::Access::ReadOnly);
        // Each script creates one table, so a count of 1 shows that the failed restore did not add
        // the table it was missing.
        EXPECT_EQ(db.tableNames().size(), 1);
        EXPECT_EQ(hashOf(delivered_), before);
    }
}

TEST_F(ReleaseTableTest, importBuildsOneColumnPerFileInNameOrder) {
    writeTxt(QStringLiteral("25_40.TXT"), "BASIC\r\n\r\nEND\r\n");
    writeTxt(QStringLiteral("19_32.txt"), "BASIC\r\n  OPTF  \r\nCUST\r\n");   // no END: kept, END after it
    writeTxt(QStringLiteral("25_40 x;y.txt"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("readme.txt"), "notes\r\n");
    // The listing returns readme.txt and the badly named file too; sorting out the release files
    // is left to the import. The space in "25_40 x;y.txt" sorts before the dot of "25_40.TXT",
    // hence their order.
    const QStringList names = refdata::ListFolderFiles(txtFolder());
    EXPECT_EQ(names, Texts({"19_32.txt", "25_40 x;y.txt", "25_40.TXT", "readme.txt"}));

    const auto result = refdata::ImportReleasesFromTxt(state_.env, txtFolder(), names);
    EXPECT_EQ(result.imported, 2);
    // A name that starts like a release file but does not fit the rule is reported as skipped. The
    // file readme.txt is passed over without a report.
    EXPECT_EQ(result.skipped, Texts({"25_40 x;y.txt"}));
    // 19_32.txt gives BASIC, OPTF without its surrounding spaces, and CUST, then the added END:
    // four rows. 25_40.TXT gives three values, its blank line being stored as one space, so its
    // fourth cell stays null. The earlier content of the table is gone.
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), Rows({{"RLS19_32", "RLS25_40"},
                                                                     {"BASIC", "BASIC"},
                                                                     {"OPTF", " "},
                                                                     {"CUST", "END"},
                                                                     {"END", "<null>"}}));
}

// With no usable file the import must stop before it touches anything: gsReleaseDbPath still
// points to the delivered database, so not even the switch to the per-user copy has taken place.
TEST_F(ReleaseTableTest, importWithoutAReleaseFileChangesNothing) {
    writeTxt(QStringLiteral("25_40.doc"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("readme.txt"), "notes\r\n");
    const auto before = table(delivered_);
    EXPECT_EQ(refdata::ImportReleasesFromTxt(state_.env, txtFolder(), refdata::ListFolderFiles(txtFolder())).imported, 0);
    EXPECT_EQ(state_.env.gsReleaseDbPath, delivered_);
    EXPECT_EQ(table(delivered_), before);
    // A folder that does not exist gives a list of one empty string, not an empty list. Callers
    // that count the names must allow for that.
    EXPECT_EQ(refdata::ListFolderFiles(dir_.filePath(QStringLiteral("none"))), QStringList{QString()});
}

TEST_F(ReleaseTableTest, importWithAnUnreadableFileLeavesTheDatabaseFileAsItWas) {
    // The switch to the per-user copy is made beforehand, so that the hash belongs to the very
    // file the import would write.
    refdata::UseUserReleaseDb(state_.env);
    const QByteArray before = hashOf(state_.env.gsReleaseDbPath);
    writeTxt(QStringLiteral("19_32.txt"), "BASIC\r\nEND\r\n");
    writeTxt(QStringLiteral("25_40.txt"), "BASIC\r\nEND\r\n");
    // A folder under a release file's name cannot be read as a file.
    ASSERT_TRUE(QDir(txtFolder()).mkdir(QStringLiteral("20_00.txt")));
    // The unreadable name stands between two good files, so the failure comes with one file before
    // it and one after it. The hash comparison is stricter than comparing rows: the file itself
    // must not differ in a single byte.
    EXPECT_THROW(refdata::ImportReleasesFromTxt(state_.env, txtFolder(),
                                                Texts({"19_32.txt", "20_00.txt", "25_40.txt"})),
                 platform::Error);
    EXPECT_EQ(hashOf(state_.env.gsReleaseDbPath), before);
}

// The export into a folder other users may write (/tmp), where a file's name was planted as a
// link to a file of the user's elsewhere: the export replaces the name, never the linked file.
TEST_F(ReleaseTableTest, exportReplacesAPlantedLinkNeverTheLinkedFile) {
    writeTxt(QStringLiteral("19_32.txt"), "BASIC\r\nEND\r\n");
    // The import leaves 19.32 as the sole release, so the export has exactly one file to write,
    // the one whose name is planted.
    refdata::ImportReleasesFromTxt(state_.env, txtFolder(), refdata::ListFolderFiles(txtFolder()));
    const testsupport::PlantedLinks links(dir_.path());
    const QString planted = links.plant(QStringLiteral("19_32.txt"));
    EXPECT_EQ(refdata::ExportReleasesToTxt(state_.env, links.folder()), Texts({"19_32.txt"}));
    EXPECT_TRUE(links.replaced(planted));
    EXPECT_EQ(testsupport::ReadBytes(planted), QByteArray("BASIC\r\nEND\r\n"));
}

TEST_F(ReleaseTableTest, exportThenImportGivesTheSameTableAndTheSameFiles) {
    // This file gives four values, the blank line included, and 25_40.txt gives two. The round
    // trip therefore also covers the null cells that fill up the shorter column.
    writeTxt(QStringLiteral("19_32.txt"), "BASIC\r\n\r\nCUST\r\nEND\r\n");
    writeTxt(QStringLiteral("25_40.txt"), "BASIC\r\nEND\r\n");
    refdata::ImportReleasesFromTxt(state_.env, txtFolder(), refdata::ListFolderFiles(txtFolder()));
    const auto imported = table(state_.env.gsReleaseDbPath);

    const QString out = dir_.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    EXPECT_EQ(refdata::ExportReleasesToTxt(state_.env, out), Texts({"19_32.txt", "25_40.txt"}));
    QFile f(QDir(out).filePath(QStringLiteral("19_32.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The blank line comes out as a line with one space, because that is how the import stored it.
    // The exported file thus differs from the first input, and the files are compared from the
    // first export onwards.
    EXPECT_EQ(f.readAll(), QByteArray("BASIC\r\n \r\nCUST\r\nEND\r\n"));
    // A function and not a stored list, because the hashes must be computed again from the files
    // of the second export.
    const auto hashes = [&] {
        return QList<QByteArray>{hashOf(QDir(out).filePath(QStringLiteral("19_32.txt"))),
                                 hashOf(QDir(out).filePath(QStringLiteral("25_40.txt")))};
    };
    const auto first = hashes();

    refdata::ImportReleasesFromTxt(state_.env, out, refdata::ListFolderFiles(out));
    EXPECT_EQ(table(state_.env.gsReleaseDbPath), imported);
    refdata::ExportReleasesToTxt(state_.env, out);
    EXPECT_EQ(hashes(), first);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), Texts({"19_32.txt", "25_40.txt"}));
}

// On a really full disk: the per-user copy of the database is refused as a full disk with its
// folder (not "File not found"), the program stays on the delivered one; an export stopped part
// way says which files it wrote.
TEST_F(ReleaseTableTest, aFullDiskIsToldWithTheFolderAndWhatWasWritten) {
    const testsupport::SmallDisk disk(64, 4);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    {
        // The user folders lie on the small disk within this block, and the data folder is asked
        // for after the change so that it names the folder there.
        const platform::ScopedUserFolders onDisk(disk.path(QStringLiteral("user")));
        const QString data = platform::Paths::dataFolder();
        try {
            refdata::UseUserReleaseDb(state_.env);
            ADD_FAILURE() << "a copy larger than the free room must fail";
        } catch (const platform::StorageError &e) {
            EXPECT_EQ(e.number(), platform::vberr::kDiskFull);
            // The expected text is built from the folder and ENOSPC, so the message must carry
            // both, whatever its exact wording.
            EXPECT_EQ(e.text(), platform::StorageFault(data, ENOSPC).text()) << e.text().toStdString();
        }
        // The path may change only after the copy has succeeded. Hidden files are listed as well,
        // so that a partial copy under a hidden name would be noticed.
        EXPECT_EQ(state_.env.gsReleaseDbPath, delivered_);
        EXPECT_TRUE(QDir(data).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    const QString out = disk.folder(QStringLiteral("out"));
    try {
        // The export still reads the delivered database, as the copy above failed. It writes
        // 19_32.txt first and runs out of room in 25_40.txt.
        refdata::ExportReleasesToTxt(state_.env, out);
        ADD_FAILURE() << "the second file cannot fit";
    } catch (const platform::StorageError &e) {
        EXPECT_TRUE(e.description().endsWith(QStringLiteral("\rThe export stopped after writing: 19_32.txt.")))
            << e.description().toStdString();
        // The list of written files is part of description(), while text() holds the storage fault
        // alone.
        EXPECT_EQ(e.text(), platform::StorageFault(out, ENOSPC).text()) << e.text().toStdString();
    }
    // The file that did not fit must not stay behind cut short, since it could be imported later
    // as a complete release.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), Texts({"19_32.txt"}));
}

}  // namespace
