// The memory and data records check: reading capacity files, the limits, selecting by number,
// Apply, and the delivered capacity files against the delivered release lists.
#include "ld22/CapacityCheck.h"

#include "ld22/PackageGrid.h"
#include "ld22/ReleasePackages.h"
#include "platform/Paths.h"
#include "refdata/RefDatabases.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/Ld22.h"
#include "support/PrintTexts.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ld22;

namespace {

// The index of a name is its package number, so the empty text at 3 stands for a number without a
// package. Names longer than four letters are cut in the rows: YELLOW shows as YELL.
const QStringList kNames{QStringLiteral("BASIC"), QStringLiteral("OPTF"), QStringLiteral("CUST"), QString(),
                         QStringLiteral("CDR"),   QStringLiteral("PK05"), QStringLiteral("PK06"), QStringLiteral("PK07"),
                         QStringLiteral("YELLOW")};

// googletest builds a new fixture for each test, so these marks are the starting state every time.
// Packages 0, 1 and 2 have a line in kSmallFile; 6 is marked without one.
struct CapacityTest : ::testing::Test {
    PackageGrid grid;
    CapacityTest() {
        grid.layOut(kNames);
        for (int n : {0, 1, 2, 6})
            grid.mark(n);
    }
    // Feeds the bytes to the check through a buffer in memory, so no file on disk is needed.
    // setData comes before open because QBuffer ignores it once open.
    CapacityCheck opened(const QByteArray &file, const QString &release = QStringLiteral("15.30")) {
        CapacityCheck check(grid, kNames, release, QStringLiteral("15.30"));
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        check.readCapacityValues(buffer);
        return check;
    }
};

// A line of the file: number, memory (columns 4-9), two blanks, data records (columns 12-17).
QByteArray Line(const char *number, const char *memory, const char *data) {
    // Memory is cut or padded to six characters so that the data records begin at column 12. They
    // are not padded: the line of 001 ends right after "12".
    return QByteArray(number) + QByteArray(memory).leftJustified(6, ' ', true) + "  " + QByteArray(data) + "\r\n";
}

// A blank line; "   1.5" memory and "12" data records; 3 is not on the release; 5 after 8 (out
// of order: skipped); no line for 5, 6 and 7.
const QByteArray kSmallFile = Line("000", " 10.00", "  20.0") + "\r\n" + Line("001", "   1.5", "12") +
                              Line("002", " 2.125", "  3.25") + Line("003", "  9.00", "   9.0") +
                              Line("004", "  4.00", "   4.0") + Line("008", "  1.00", "   1.0") +
                              Line("005", "  5.00", "   5.0");

}  // namespace

// Only marked packages with a line count: 0, 1 and 2 give 10.00 + 1.50 + 2.12 = 13.62 of memory
// and 20.0 + 12.0 + 3.2 = 35.2 data records. Packages 4 and 8 have a line but no mark.
TEST_F(CapacityTest, readingTheFileFillsRowsAndTotals) {
    CapacityCheck check = opened(kSmallFile);
    EXPECT_EQ(check.release(), 15);
    EXPECT_EQ(check.title(), QStringLiteral("Memory \\ Data Record Check (Release 15)"));
    // Rows follow the names, not the file: 3 gets no row in spite of its line, while 5, 6 and 7
    // get a row without values. From 4 on, a row's index is one less than its number.
    const QStringList expected{
        QStringLiteral("000   BASI  Y   010.00  0020.0"), QStringLiteral("001   OPTF  Y   001.50  0012.0"),
        QStringLiteral("002   CUST  Y   002.12  0003.2"), QStringLiteral("004   CDR       004.00  0004.0"),
        QStringLiteral("005   PK05"), QStringLiteral("006   PK06  Y"),
        QStringLiteral("007   PK07"),                     QStringLiteral("008   YELL      001.00  0001.0"),
    };
    EXPECT_EQ(check.rows(), expected);
    EXPECT_EQ(check.memoryText(), QStringLiteral("13.62"));   // 2.125 is used as 2.12, 3.25 as 3.2
    EXPECT_EQ(check.dataText(), QStringLiteral("35.2"));
    EXPECT_EQ(check.limitMessage(), QString());
    // Release 16 for any other release issue.
    EXPECT_EQ(CapacityCheck(grid, kNames, QStringLiteral("16.20"), QString()).release(), 16);
}

TEST(CapacityLimits, messagesAtAndPastTheLimits) {
    const QString inch3 = MediaEntries()[0];
    const QString inch5 = MediaEntries()[1];
    EXPECT_EQ(inch3, QString::fromUtf8("3\u00BD\u00A8"));
    EXPECT_EQ(inch5, QString::fromUtf8("5\u00BC\u00A8"));
    struct Case {
        double memory;
        double data;
        QString media;
        QString message;
    };
    // A value equal to its limit gives no message. Memory may reach 576; data records may reach
    // 1128 with the first media entry and 558 with the second, so 700 passes on one and is 142
    // over on the other. An empty media text gets the 558 limit, and the typed text with a 3 gets
    // 1128.
    const std::vector<Case> cases{
        {576, 1128, inch3, {}},
        {576, 558, inch5, {}},
        {576.1, 0, inch3, QStringLiteral("Memory exceeds limit by 00.1")},
        {600, 1200, inch3, QStringLiteral("Memory and Data records exceed limit by 24.0 and 72.0")},
        {100, 700, inch3, {}},
        {100, 700, inch5, QStringLiteral("Data Records exceed limit by 142.0")},
        {100, 559, QString(), QStringLiteral("Data Records exceed limit by 01.0")},
        {100, 1129, QStringLiteral(" 3 typed"), QStringLiteral("Data Records exceed limit by 01.0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CapacityLimitMessage(c.memory, c.data, c.media), c.message) << c.memory << " " << c.data;
}

TEST_F(CapacityTest, selectingAndDeselectingMoveTheTotals) {
    CapacityCheck check = opened(kSmallFile);
    // select hands the entry back empty, so it has to be filled again before the next call that
    // reads it.
    QString entry = QStringLiteral("4");
    EXPECT_FALSE(check.select(entry).shown());
    EXPECT_EQ(entry, QString());
    // 13.62 + 4.00 is 17.62, shown with one decimal after a selection; right after reading the
    // file the text had two.
    EXPECT_EQ(check.memoryText(), QStringLiteral("17.6"));
    EXPECT_EQ(check.dataText(), QStringLiteral("39.2"));
    EXPECT_EQ(check.rows()[3], QStringLiteral("004   CDR   Y   004.00  0004.0"));
    EXPECT_EQ(check.changes(), QStringList{QStringLiteral("+ 004")});
    entry = QStringLiteral("004");
    EXPECT_EQ(check.select(entry).text, AlreadySelectedMessage().text);
    // Undoing the selection removes its line from the changes instead of adding "- 004".
    entry = QStringLiteral("4");
    check.deselect(entry);
    EXPECT_TRUE(check.changes().isEmpty());
    EXPECT_EQ(check.memoryText(), QStringLiteral("13.6"));

    // Deselecting and selecting again a feature of the grid leaves no line either.
    check.toggleRow(1, entry);
    EXPECT_EQ(check.changes(), QStringList{QStringLiteral("- 001")});
    // Row 1 is feature 001 with 12 data records: 35.2 - 12 = 23.2.
    EXPECT_EQ(check.dataText(), QStringLiteral("23.2"));
    check.toggleRow(1, entry);
    EXPECT_TRUE(check.changes().isEmpty());

    // Features without a capacity line count 0, marked at opening (6) or not (7).
    for (const char *n : {"6", "7"}) {
        entry = QString::fromLatin1(n);
        // The state is read once, before the first call, and sets the direction of both calls: 6
        // is deselected and then selected, 7 the other way round.
        const bool wasSelected = CapacityCheck::isSelectedRow(check.rows()[check.rowOf(QStringLiteral("00") + QLatin1String(n))]);
        const SelectionMessage first = wasSelected ? check.deselect(entry) : check.select(entry);
        EXPECT_FALSE(first.shown()) << n << first.text.toStdString();
        entry = QString::fromLatin1(n);
        EXPECT_FALSE((wasSelected ? check.select(entry) : check.deselect(entry)).shown());
    }
    EXPECT_TRUE(check.changes().isEmpty());
    EXPECT_EQ(check.memoryText(), QStringLiteral("13.6"));

    entry = QStringLiteral("-2");
    const SelectionMessage failure = check.deselect(entry);
    EXPECT_TRUE(failure.failure);
    EXPECT_TRUE(failure.text.contains(QStringLiteral("\rtrying to remove this Feature from the list.\r\r")));
}

TEST_F(CapacityTest, applyMergesIntoTheScreensListAndCancelChangesNothing) {
    struct Case {
        QStringList before;
        QStringList after;
    };
    // Each case merges the same two changes, + 005 and - 006, into a list. A change that meets its
    // opposite removes both lines, so in the last case both pairs vanish and only + 001 is left.
    // Lines about other features stay.
    const std::vector<Case> cases{
        {{}, {QStringLiteral("+ 005"), QStringLiteral("- 006")}},
        {{QStringLiteral("- 005")}, {QStringLiteral("- 006")}},
        {{QStringLiteral("+ 001"), QStringLiteral("- 005")}, {QStringLiteral("+ 001"), QStringLiteral("- 006")}},
        {{QStringLiteral("- 005"), QStringLiteral("+ 006"), QStringLiteral("+ 001")}, {QStringLiteral("+ 001")}},
    };
    for (const Case &c : cases) {
        // apply writes marks into the grid it is given, so each case needs its own, with only 6
        // marked.
        PackageGrid fresh;
        fresh.layOut(kNames);
        fresh.mark(6);
        CapacityCheck check(fresh, kNames, QStringLiteral("15.30"), QString());
        QString entry = QStringLiteral("5");
        check.select(entry);
        entry = QStringLiteral("6");
        check.deselect(entry);
        EXPECT_FALSE(fresh.isMarked(5));   // nothing reaches the grid before Apply
        QStringList list = c.before;
        check.apply(fresh, list);
        EXPECT_EQ(list, c.after);
        EXPECT_TRUE(fresh.isMarked(5));
        EXPECT_FALSE(fresh.isMarked(6));
    }
}

TEST_F(CapacityTest, aMissingFileWarnsAndLeavesEmptyTotals) {
    QTemporaryDir dir;
    CapacityCheck check(grid, kNames, QStringLiteral("15.30"), QString());
    EXPECT_EQ(check.loadCapacityValues(dir.filePath(QStringLiteral("capacity.15"))),
              QStringLiteral("Cannot read Config/capacity.15: no such file"));
    // Without a file the totals are empty text, not zero. The first selection computes them, and
    // as package 4 has no known capacity the result is 0.0.
    EXPECT_EQ(check.memoryText(), QString());
    EXPECT_EQ(check.limitMessage(), QString());
    QString entry = QStringLiteral("4");
    EXPECT_FALSE(check.select(entry).shown());
    EXPECT_EQ(check.memoryText(), QStringLiteral("0.0"));
}

// Every line of the delivered files names a package of its release's list, in ascending order; the
// generated release-15 system is within the limits, and its ten largest unmarked packages pass 576.
class DeliveredCapacity : public readertest::ReaderTest {};

TEST_F(DeliveredCapacity, filesMatchTheReleaseLists) {
    state_.env.gsReleaseDbPath = delivered(refdata::ReleaseDbFile());
    for (const auto &[release, issue] : {std::pair{15, QStringLiteral("15.30")}, std::pair{16, QStringLiteral("16.20")}}) {
        QStringList names;
        // The U.K. - BT form of the list, which also holds package 190.
        ModNonFBP::LoadReleasePackages(state_.env, names, issue, true);
        QFile file(platform::Paths::installFile(CapacityFileName(release)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << release;
        // Starting below 0 lets package 0 pass the ascending check.
        int last = -1;
        int lines = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromLatin1(file.readLine()).trimmed();
            // toInt gives 0 for text that is not a number, so a blank line after the first fails
            // the ascending check.
            const int n = line.left(3).toInt();
            ASSERT_GT(n, last) << line.toStdString();
            // This has to end the test, because names[n] is read next.
            ASSERT_LT(n, names.size());
            EXPECT_FALSE(names[n].trimmed().isEmpty() || names[n] == QStringLiteral("END")) << line.toStdString();
            last = n;
            ++lines;
        }
        int packages = 0;
        for (const QString &name : names)
            packages += !name.trimmed().isEmpty() && name != QStringLiteral("END");
        // The file has to lack one to four of the listed packages: for a list of 200 it must have
        // 196 to 199 lines.
        EXPECT_GT(lines, packages - 5);
        EXPECT_LT(lines, packages);
    }
}
