// The release package lists: on small release databases built from the schema and rows of the
// test, and on the delivered one.
#include "ld22/PackageGrid.h"
#include "ld22/ReleasePackages.h"

#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/Ld22.h"
#include "support/Fixtures.h"

#include <vector>

using namespace readertest;

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

// The rows of one column, in order: a text, or nullptr for Null.
QString ColumnRows(const QString &column, const std::vector<const char *> &cells) {
    // Returns one INSERT per cell, so cell i becomes row i + 1 and the order of the vector is the
    // order the release list is read in. A cell's text goes between single quotes as it is, so it
    // must not hold a quote itself.
    QString sql;
    for (const char *cell : cells)
        sql += QStringLiteral("INSERT INTO ALL_RELEASES (%1) VALUES (%2);\n")
                   .arg(column, cell ? QStringLiteral("'%1'").arg(QString::fromLatin1(cell)) : QStringLiteral("NULL"));
    return sql;
}

// load builds a new database from the rows and points state_.env at it; loadFromCurrent reads
// whatever database the path names already. Tests that need a missing, delivered or byte-compared
// file set the path themselves and call loadFromCurrent.
class ReleasePackagesTest : public ReaderTest {
protected:
    // Loads the release from a database of the rows; the failure's text, or empty.
    QString load(const QString &rows, const QString &release, QStringList &list, bool ukBt = false) {
        state_.env.gsReleaseDbPath = schemaWith(QStringLiteral("TlRelease"), rows);
        return loadFromCurrent(release, list, ukBt);
    }
    // Runs the loader under FailureOf, which turns a thrown component error into its number and
    // text. An empty result therefore means success, and a failure comes back as its message.
    QString loadFromCurrent(const QString &release, QStringList &list, bool ukBt = false) {
        QString text;
        const int number =
            FailureOf([&] { ModNonFBP::LoadReleasePackages(state_.env, list, release, ukBt); }, &text);
        // Any number other than success or the package reader's own error fails the test here, so
        // the tests themselves compare just the text.
        EXPECT_TRUE(number == 0 || number == ComponentError::numberOf(comperr::kReleasePackages)) << number;
        // Checked after failures as well as after successful loads.
        expectClosed();
        return number == 0 ? QString() : text;
    }
};

// "19.32" has to select the column RLS19_32. The UPDATE puts OTHER into RLS22_46 of the same rows,
// so a reader that took the wrong column would show it. The list also proves the trimming of "
// CUST ", the empty entry that END turns into, and that LATER, stored after END, is not read.
TEST_F(ReleasePackagesTest, theReleaseNamesItsColumn) {
    const QString rows = ColumnRows(QStringLiteral("RLS19_32"), {"BASIC", "OPTF", " CUST ", "END", "LATER"}) +
                         QStringLiteral("UPDATE ALL_RELEASES SET RLS22_46 = 'OTHER';\n");
    // The old entry must be gone after a successful load: the list is replaced, not appended to.
    QStringList list{QStringLiteral("stale")};
    EXPECT_EQ(load(rows, QStringLiteral("19.32"), list), QString());
    EXPECT_EQ(list, (QStringList{QStringLiteral("BASIC"), QStringLiteral("OPTF"), QStringLiteral("CUST"), QString()}));
}

TEST_F(ReleasePackagesTest, failuresNameTheRelease) {
    const QString rows = ColumnRows(QStringLiteral("RLS19_32"), {"BASIC", "OPTF", "END"});
    struct Case {
        const char *release;
        const char *text;
    };
    // A release without a dot gets the format message. One with a dot that matches no column gets
    // the table message, with the release quoted as it was given. The entries with a semicolon or
    // further SQL show that such text ends as a plain refusal.
    const std::vector<Case> cases = {
        {"1932", "Incorrect Release Format : 1932"},
        {"19.3x", "Release 19.3x is not in the release table"},
        {"30.00", "Release 30.00 is not in the release table"},   // no such column
        {"19.32;x", "Release 19.32;x is not in the release table"},
        {"19.32 FROM ALL_RELEASES; --", "Release 19.32 FROM ALL_RELEASES; -- is not in the release table"},
        {"19.32.1", "Release 19.32.1 is not in the release table"},
        {".32", "Release .32 is not in the release table"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.release);
        QStringList list{QStringLiteral("kept")};
        EXPECT_EQ(load(rows, QString::fromLatin1(c.release), list), QString::fromLatin1(c.text));
        // A failed load leaves the caller's list as it was.
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    }
}

// A release that is no column name is refused before the database is even opened.
TEST_F(ReleasePackagesTest, aMalformedReleaseIsRefusedBeforeAnySql) {
    // The file does not exist, so an attempt to open it would give another message than the two
    // expected below.
    state_.env.gsReleaseDbPath = dir_.filePath(QStringLiteral("missing.mdb"));
    QStringList list;
    EXPECT_EQ(loadFromCurrent(QStringLiteral("19.32;x"), list), QStringLiteral("Release 19.32;x is not in the release table"));
    EXPECT_EQ(loadFromCurrent(QStringLiteral("1932"), list), QStringLiteral("Incorrect Release Format : 1932"));
    // A well-formed release reaches the database, which is missing.
    EXPECT_NE(loadFromCurrent(QStringLiteral("19.32"), list), QString());
    // The failed read must not have created the database file as a side effect.
    EXPECT_FALSE(QFile::exists(state_.env.gsReleaseDbPath));
}

TEST_F(ReleasePackagesTest, aNullCellIsAnEmptyEntryAndTheFileStaysUnchanged) {
    const QString rows = ColumnRows(QStringLiteral("RLS22_46"), {"OPTF", nullptr, "CDR", "END"});
    state_.env.gsReleaseDbPath = schemaWith(QStringLiteral("TlRelease"), rows);
    // The bytes are taken before the load, to show below that reading leaves the file identical.
    const QByteArray before = testsupport::ReadBytes(state_.env.gsReleaseDbPath);
    QStringList list;
    EXPECT_EQ(loadFromCurrent(QStringLiteral("22.46"), list), QString());
    EXPECT_EQ(list, (QStringList{QStringLiteral("OPTF"), QString(), QStringLiteral("CDR"), QString()}));
    EXPECT_EQ(testsupport::ReadBytes(state_.env.gsReleaseDbPath), before);
    // The second INSERT made rowid 2, so this is the nullptr cell: it is stored as a real Null,
    // not as an empty text, and still loads as an empty entry.
    EXPECT_EQ(scalar(state_.env.gsReleaseDbPath, QStringLiteral("SELECT RLS22_46 FROM ALL_RELEASES WHERE rowid = 2"), false),
              QStringLiteral("<null>"));
}

TEST_F(ReleasePackagesTest, position190IsUkForUkBtSitesOnly) {
    // 200 packages fill positions 0 to 199 and END stands at 200, which makes 201 entries with an
    // empty last one. Position 190 holds PKX in the database, so both UK and the empty text are
    // put there by the loader, while its neighbour 189 keeps PKX.
    std::vector<const char *> cells(200, "PKX");
    cells.push_back("END");
    const QString rows = ColumnRows(QStringLiteral("RLS23_00"), cells);
    for (const bool ukBt : {true, false}) {
        SCOPED_TRACE(ukBt);
        QStringList list;
        EXPECT_EQ(load(rows, QStringLiteral("23.00"), list, ukBt), QString());
        // Stops the test on a wrong size, because the lines below index up to 200.
        ASSERT_EQ(list.size(), 201);
        EXPECT_EQ(list[190], ukBt ? QStringLiteral("UK") : QString());
        EXPECT_EQ(list[189], QStringLiteral("PKX"));
        EXPECT_EQ(list[200], QString());
    }
    // A list that ends before 190 is left as it is.
    QStringList shorter;
    EXPECT_EQ(load(ColumnRows(QStringLiteral("RLS23_00"), {"BASIC", "END"}), QStringLiteral("23.00"), shorter, true),
              QString());
    EXPECT_EQ(shorter, (QStringList{QStringLiteral("BASIC"), QString()}));
}

// The END row takes an entry itself and must fit into the 400 cells. With 399 packages it stands
// at index 399 and the list has 400 entries; with 400 packages it stands at index 400 and the load
// fails as if there were no END.
TEST_F(ReleasePackagesTest, columnsWithoutRowsOrEnd) {
    const QString noEnd = QStringLiteral("Release 19.32 has no END row within the 400 packages of the package grid");
    std::vector<const char *> full(400, "PKX");
    std::vector<const char *> endAt399(399, "PKX");
    endAt399.push_back("END");
    std::vector<const char *> endAt400 = full;
    endAt400.push_back("END");
    struct Case {
        const char *name;
        QString rows;
        QString text;
        qsizetype size;
    };
    // A table without rows gives a different message from a column whose END is missing. END is
    // matched by case, so "end" counts as a package name.
    const std::vector<Case> cases = {
        {"no rows", QString(), QStringLiteral("Reading data in D\\B"), 0},
        {"no END", ColumnRows(QStringLiteral("RLS19_32"), {"BASIC", "OPTF"}), noEnd, 0},
        {"END first", ColumnRows(QStringLiteral("RLS19_32"), {"END", "OPTF"}), QString(), 1},
        {"END at 399", ColumnRows(QStringLiteral("RLS19_32"), endAt399), QString(), 400},
        {"END at 400", ColumnRows(QStringLiteral("RLS19_32"), endAt400), noEnd, 0},
        {"END in lower case", ColumnRows(QStringLiteral("RLS19_32"), {"BASIC", "end"}), noEnd, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        EXPECT_EQ(load(c.rows, QStringLiteral("19.32"), list), c.text);
        // The size is compared after successful loads alone; the 0 in the failing cases is a
        // filler.
        if (c.text.isEmpty()) {
            EXPECT_EQ(list.size(), c.size);
        }
    }
}

TEST_F(ReleasePackagesTest, aDatabaseThatCannotBeReadIsError259) {
    state_.env.gsReleaseDbPath = dir_.filePath(QStringLiteral("missing.mdb"));
    QStringList list;
    // The error number is checked inside loadFromCurrent, so a non-empty text is enough here.
    EXPECT_NE(loadFromCurrent(QStringLiteral("19.32"), list), QString());
}

// ---- The delivered release database ----

TEST_F(ReleasePackagesTest, everyDeliveredReleaseFitsTheGrid) {
    state_.env.gsReleaseDbPath = delivered(refdata::ReleaseDbFile());
    // The connection lives inside the lambda and is gone before the loads below open the same
    // file.
    const QStringList columns = [&] {
        platform::db::Database db(state_.env.gsReleaseDbPath, platform::db::Access::ReadOnly);
        return db.columnNames(u"ALL_RELEASES");
    }();
    // Two known columns prove that the list was read, since the loop below would pass on an empty
    // one.
    EXPECT_TRUE(columns.contains(QStringLiteral("RLS15_30")));
    EXPECT_TRUE(columns.contains(QStringLiteral("RLS16_20")));
    for (const QString &column : columns) {
        // Turns a column name back into a release: RLS15_30 loses its first three letters and
        // becomes 15.30.
        const QString release = column.mid(3).replace(u'_', u'.');
        SCOPED_TRACE(release.toStdString());
        for (const bool ukBt : {false, true}) {
            QStringList list;
            // Must stop on failure, because first() and last() need a list that is not empty.
            ASSERT_EQ(loadFromCurrent(release, list, ukBt), QString());
            EXPECT_LE(list.size(), ld22::PackageGrid::kCapacity);
            EXPECT_EQ(list.first(), QStringLiteral("BASIC"));
            EXPECT_EQ(list.last(), QString());
            ld22::PackageGrid grid;
            Ld22State ld22;
            ModNonFBP::BuildPackageGrid(grid, list, ld22, release);
            // The count includes the empty entry that stands for END.
            EXPECT_EQ(ld22.giMaxFeatureNo, list.size());
            // With exactly 191 entries position 190 is the closing empty entry, so the UK rule is
            // checked on longer lists.
            if (list.size() > 191) {
                EXPECT_EQ(grid.text(190), ukBt ? QStringLiteral("UK") : QString());
            }
        }
    }
}

TEST_F(ReleasePackagesTest, theBackUpTableEqualsTheReleaseTable) {
    const QString path = delivered(refdata::ReleaseDbFile());
    platform::db::Database db(path, platform::db::Access::ReadOnly);
    const QStringList columns = db.columnNames(u"ALL_RELEASES");
    EXPECT_EQ(db.columnNames(u"ALL_RELEASES_BK"), columns);
    // Builds one condition per column, joined with OR below. IS NOT treats two Nulls as equal and
    // a Null against a text as different, where <> would give Null and let that difference pass
    // unseen.
    QStringList differ;
    for (const QString &column : columns)
        differ.append(QStringLiteral("a.%1 IS NOT b.%1").arg(column));
    // Row by row, in stored order.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM ALL_RELEASES a JOIN ALL_RELEASES_BK b ON a.rowid = b.rowid "
                                          "WHERE ") + differ.join(QStringLiteral(" OR ")),
                     false),
              QStringLiteral("0"));
    // The join drops rows whose rowid has no partner. The joined count must equal the back-up's
    // count, and the next check makes both tables equally long, so no row on either side is left
    // without a partner.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM ALL_RELEASES a JOIN ALL_RELEASES_BK b ON a.rowid = b.rowid"), false),
              scalar(path, QStringLiteral("SELECT count(*) FROM ALL_RELEASES_BK"), false));
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM ALL_RELEASES"), false),
              scalar(path, QStringLiteral("SELECT count(*) FROM ALL_RELEASES_BK"), false));
}

}  // namespace
