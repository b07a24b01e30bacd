// The package grid model: the cell numbering, the three cell states and their colours through the
// model's roles, the layout of a release's names, the marking routines and the signals.
#include "ld22/PackageGrid.h"
#include "ld22/PackageLists.h"
#include "ld22/ReleasePackages.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/Ld22.h"
#include "support/Failures.h"

#include <QColor>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ld22::CellState;
using ld22::PackageGrid;
using platform::ComponentError;
using testsupport::FailureOf;
namespace comperr = platform::comperr;

// n names PK0, PK1, ... with the numbers listed left empty.
QStringList Names(int n, const std::vector<int> &empty = {}) {
    // Each number in empty must be below n. A blanked position holds one space, not an empty
    // string, so the tests also show that a name of blanks counts as no name.
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(QStringLiteral("PK%1").arg(i));
    for (int i : empty)
        names[i] = QStringLiteral(" ");
    return names;
}

// Counts the model's change signals.
struct Signals {
    // The lambdas capture this and the connections last as long as the grid, so a counter must
    // stay where it was built and must not die while the grid can still signal.
    explicit Signals(PackageGrid &grid) {
        QObject::connect(&grid, &PackageGrid::modelReset, [this] { ++resets; });
        QObject::connect(&grid, &PackageGrid::dataChanged, [this] { ++changes; });
    }
    int total() const { return resets + changes; }
    int resets = 0;
    int changes = 0;
};

TEST(PackageGridTest, cellArithmeticWith25Rows) {
    PackageGrid grid;
    // Rows come first, then columns. The 25 * 16 = 400 cells are numbered from 0 down each column,
    // so number = column * 25 + row.
    grid.setGeometry(25, 16);
    struct Case {
        int16_t number, column, row;
    };
    // 99 is 3 * 25 + 24, so column 3, row 24. The pair 24 and 25 lies on either side of a column
    // break; 0 and 399 are the first and last cells.
    for (const Case &c : std::vector<Case>{{26, 1, 1}, {99, 3, 24}, {0, 0, 0}, {24, 0, 24}, {25, 1, 0}, {399, 15, 24}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(TLMAIN::GridCellIndex(c.column, c.row, grid), c.number);
        EXPECT_EQ(TLMAIN::GridColumnOf(c.number, grid), c.column);
        EXPECT_EQ(TLMAIN::GridRowOf(c.number, grid), c.row);
    }
    // Beyond 16 bits: overflow, to the caller.
    EXPECT_EQ(FailureOf([&] { TLMAIN::GridCellIndex(1400, 0, grid); }), platform::vberr::kOverflow);
}

TEST(PackageGridTest, aGridWithoutRowsGivesColumnAndRowZero) {
    // A new grid has no rows. Dividing by the row count is impossible then, so column and row come
    // out as 0, and the cell number is the row alone: 3 * 0 + 4 = 4.
    PackageGrid grid;
    for (int16_t n : {int16_t{0}, int16_t{26}, int16_t{399}}) {
        EXPECT_EQ(TLMAIN::GridColumnOf(n, grid), 0);
        EXPECT_EQ(TLMAIN::GridRowOf(n, grid), 0);
    }
    EXPECT_EQ(TLMAIN::GridCellIndex(3, 4, grid), 4);
}

TEST(PackageGridTest, eachStateShowsItsColoursThroughTheRoles) {
    PackageGrid grid;
    // Three names still take a whole column of 25 rows, so cell 24 exists and has a state although
    // no name reaches it.
    grid.layOut({QStringLiteral("BASIC"), QStringLiteral("OPTF"), QStringLiteral(" ")});
    grid.mark(1);
    struct Case {
        int number;
        CellState state;
        int32_t back;
        int32_t fore;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, CellState::Available, 0xFFFFFF, 1, "BASIC"},
        {1, CellState::Marked, 1, 0xFFFFFF, "OPTF"},
        {2, CellState::NoFeature, 0xC0C0C0, PackageGrid::kNoColor, ""},
        {24, CellState::NoFeature, 0xC0C0C0, PackageGrid::kNoColor, ""},  // below the last name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(grid.state(c.number), c.state);
        EXPECT_EQ(grid.isMarked(c.number), c.state == CellState::Marked);
        EXPECT_EQ(grid.backColor(c.number), c.back);
        EXPECT_EQ(grid.foreColor(c.number), c.fore);
        const QModelIndex at = grid.index(TLMAIN::GridRowOf(static_cast<int16_t>(c.number), grid),
                                          TLMAIN::GridColumnOf(static_cast<int16_t>(c.number), grid));
        EXPECT_EQ(grid.data(at, Qt::DisplayRole).toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(grid.data(at, Qt::BackgroundRole).value<QColor>(), ld22::ColorOfBgr(c.back));
        // No colour must arrive as an invalid QVariant, so that a view falls back to its own text
        // colour; any QColor would override it.
        if (c.fore == PackageGrid::kNoColor)
            EXPECT_FALSE(grid.data(at, Qt::ForegroundRole).isValid());
        else
            EXPECT_EQ(grid.data(at, Qt::ForegroundRole).value<QColor>(), ld22::ColorOfBgr(c.fore));
        EXPECT_EQ(grid.data(at, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    // BGR: 1 is the darkest red, &HC0C0C0 light grey.
    EXPECT_EQ(ld22::ColorOfBgr(1), QColor(1, 0, 0));
    // Red is the low byte, so a swap of red and blue shows up here. The grey cannot reveal one, as
    // 0xC0 = 192 stands in all three bytes.
    EXPECT_EQ(ld22::ColorOfBgr(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ld22::ColorOfBgr(0xC0C0C0), QColor(192, 192, 192));
}

TEST(PackageGridTest, layoutOfThirtyNamesTakesTwoColumns) {
    PackageGrid grid;
    Ld22State ld22;
    // Position 3 is blank and position 5 has blanks on both sides: the first must end as an empty
    // name, the second as PK5, in the grid and in gaFeatureMne alike.
    QStringList names = Names(30, {3});
    names[5] = QStringLiteral("  PK5  ");
    ModNonFBP::BuildPackageGrid(grid, names, ld22, QStringLiteral("19.32"));
    EXPECT_EQ(grid.rows(), 25);
    EXPECT_EQ(grid.cols(), 2);
    EXPECT_EQ(grid.columnWidth(), 800);
    EXPECT_EQ(grid.rowCount(), 25);
    EXPECT_EQ(grid.columnCount(), 2);
    for (int n = 0; n < 50; ++n) {
        SCOPED_TRACE(n);
        const bool named = n < 30 && n != 3;
        EXPECT_EQ(grid.state(n), named ? CellState::Available : CellState::NoFeature);
        EXPECT_EQ(grid.text(n), named ? QStringLiteral("PK%1").arg(n) : QString());
    }
    // This is the number of positions, the blank one included, not the highest package number,
    // which is 29.
    EXPECT_EQ(ld22.giMaxFeatureNo, 30);
    ASSERT_EQ(ld22.gaFeatureMne.size(), 30);
    EXPECT_EQ(ld22.gaFeatureMne[3], QString());
    EXPECT_EQ(ld22.gaFeatureMne[5], QStringLiteral("PK5"));
}

TEST(PackageGridTest, fourHundredPositionsFitAndFourHundredAndOneNameTheRelease) {
    PackageGrid grid;
    Ld22State ld22;
    ModNonFBP::BuildPackageGrid(grid, Names(400), ld22, QStringLiteral("25.40"));
    EXPECT_EQ(grid.cols(), 16);
    EXPECT_EQ(grid.text(399), QStringLiteral("PK399"));
    EXPECT_EQ(ld22.giMaxFeatureNo, 400);

    QString text;
    // The size is refused before the count or the columns change: both still show the 400 names
    // laid out above.
    EXPECT_EQ(FailureOf([&] { ModNonFBP::BuildPackageGrid(grid, Names(401), ld22, QStringLiteral("25.40")); }, &text),
              ComponentError::numberOf(comperr::kPackageGrid));
    EXPECT_EQ(text, QStringLiteral("Release 25.40 lists 401 packages: the package grid holds 400"));
    EXPECT_EQ(ld22.giMaxFeatureNo, 400);  // unchanged
    EXPECT_EQ(grid.cols(), 16);
}

TEST(PackageGridTest, aLayoutClearsTheMarksOfTheLastOne) {
    PackageGrid grid;
    // 60 names take three columns, so cell 55 (column 2, row 5) exists here. The second layout
    // ends at cell 49, and asking for 55 then fails instead of giving an empty text.
    grid.layOut(Names(60));
    grid.mark(55);
    grid.layOut(Names(30));
    EXPECT_EQ(grid.cols(), 2);
    EXPECT_EQ(grid.state(40), CellState::NoFeature);
    EXPECT_EQ(grid.text(40), QString());
    EXPECT_EQ(FailureOf([&] { grid.text(55); }), platform::vberr::kSubscriptOutOfRange);
}

TEST(PackageGridTest, markingRoutines) {
    PackageGrid grid;
    // 300 names fill twelve columns exactly, so 299 is the last cell. Its name is blank, so it
    // starts as NoFeature.
    grid.layOut(Names(300, {299}));
    ModNonFBP::MarkBasePackages(grid);
    EXPECT_TRUE(grid.isMarked(0));
    EXPECT_TRUE(grid.isMarked(1));
    EXPECT_FALSE(grid.isMarked(2));

    struct Case {
        const char *number;
        const char *action;
        CellState after;
    };
    // The cases run in order on one grid and lean on each other: the first marks 298, the second
    // unmarks it and the next two must leave it unmarked. Package 1 was marked by MarkBasePackages
    // above.
    const std::vector<Case> cases = {
        {"298", "A", CellState::Marked},
        {"298", "D", CellState::Available},
        {"298", "N/A", CellState::Available},  // other actions change nothing
        {"298", "", CellState::Available},
        {"299", "D", CellState::Available},    // "D" gives the colours of a package of the release
        {"1", "D", CellState::Available},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.action);
        ModNonFBP::MarkPackage(grid, QString::fromLatin1(c.number), QString::fromLatin1(c.action));
        EXPECT_EQ(grid.state(QString::fromLatin1(c.number).toInt()), c.after);
    }

    for (const char *number : {"x", "", "400"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(FailureOf([&] { ModNonFBP::MarkPackage(grid, QString::fromLatin1(number), QStringLiteral("A")); }),
                  ComponentError::numberOf(comperr::kMarkPackage));
    }
    // An empty grid: nothing to mark, no failure.
    PackageGrid empty;
    ModNonFBP::MarkBasePackages(empty);
    // The same text fails on a laid-out grid, so an empty grid must be noticed before the text is
    // converted.
    ModNonFBP::MarkPackage(empty, QStringLiteral("x"), QStringLiteral("A"));
    // One cell: package 1 is outside it.
    PackageGrid one;
    one.setGeometry(1, 1);
    EXPECT_EQ(FailureOf([&] { ModNonFBP::MarkBasePackages(one); }), ComponentError::numberOf(comperr::kMarkBasePackages));
}

TEST(PackageGridTest, countingMarksPackageZeroAndAddsTheCellNumbers) {
    PackageGrid grid;
    grid.layOut(Names(120));
    for (int n : {2, 26, 99, 119})
        grid.mark(n);
    // The sum is added to, so its 5 must survive; the count is overwritten, so its -1 must vanish.
    int32_t sum = 5;
    int16_t count = -1;
    ModNonFBP::CountMarkedPackages(grid, sum, count);
    EXPECT_EQ(count, 5);  // package 0 counts always
    EXPECT_EQ(sum, 5 + 0 + 2 + 26 + 99 + 119);
    EXPECT_TRUE(grid.isMarked(0));
    EXPECT_FALSE(grid.isVisible());  // the caller shows it when the screen is ready
}

TEST(PackageGridTest, aBulkChangeSignalsOnceAndASingleMarkOnce) {
    PackageGrid grid;
    Signals counted(grid);
    grid.layOut(Names(120));
    EXPECT_EQ(counted.total(), 1);

    for (int n : {2, 26, 99})
        grid.mark(n);
    EXPECT_EQ(counted.total(), 4);
    grid.mark(99);  // no change, no signal
    EXPECT_EQ(counted.total(), 4);

    int32_t sum = 0;
    int16_t count = 0;
    // Package 0 is the one cell newly marked here, so counting adds a single signal.
    ModNonFBP::CountMarkedPackages(grid, sum, count);
    EXPECT_EQ(counted.total(), 5);

    // Four marks go (0, 2, 26 and 99) with one signal. The names stay, so package 2 falls back to
    // Available, not to NoFeature.
    grid.clearMarks();
    EXPECT_EQ(counted.total(), 6);
    for (int n = 0; n < 120; ++n)
        EXPECT_FALSE(grid.isMarked(n)) << n;
    EXPECT_EQ(grid.state(2), CellState::Available);
}

}  // namespace
