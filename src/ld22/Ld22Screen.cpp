// What the LD22 screen shows beside its grid.
#include "ld22/Ld22Screen.h"

#include "platform/vb/Conversions.h"

#include <algorithm>

namespace ld22 {

// Counts, toggles and describes cells of a PackageGrid that the caller owns, addressing each by
// the column-major number rows * column + row. The toggles change cell states and return the
// change of the count without touching ScreenFields, so total is right again only after the caller
// applies that change or calls recount. Neither recount nor clear emits a signal, so notify has to
// follow before a window shows the new values.
int MarkedCount(const PackageGrid &grid) {
    int count = 0;
    for (int n = 0; n < grid.cellCount(); ++n)
        if (grid.isMarked(n))
            ++count;
    return count;
}

void ScreenFields::recount(const PackageGrid &grid) { total = QString::number(MarkedCount(grid)); }

int ToggleCell(PackageGrid &grid, int n) {
    switch (grid.state(n)) {
    case CellState::Available: grid.setState(n, CellState::Marked); return 1;
    case CellState::Marked: grid.setState(n, CellState::Available); return -1;
    case CellState::NoFeature: break;
    }
    return 0;
}

int ToggleRectangle(PackageGrid &grid, int row0, int column0, int row1, int column1) {
    // The batch lives until the return, so a rectangle of 3 by 4 cells signals once instead of up
    // to twelve times.
    const PackageGrid::Batch batch(grid);
    int change = 0;
    for (int column = std::min(column0, column1); column <= std::max(column0, column1); ++column)
        for (int row = std::min(row0, row1); row <= std::max(row0, row1); ++row)
            change += ToggleCell(grid, grid.rows() * column + row);
    return change;
}

HoverText HoverAt(const PackageGrid &grid, const QStringList &mnemonics, int row, int column, bool showingMnemonics) {
    if (grid.rows() == 0 || grid.cols() == 0)
        return {};
    const int n = grid.rows() * column + row;
    if (n < 0 || n >= mnemonics.size())
        return {QString(), QStringLiteral("Invalid")};
    const QString number = QString::number(n);
    return {u' ' + number, showingMnemonics ? number : mnemonics.at(n)};
}

bool MemoryCheckApplies(const QString &releaseText) {
    // Val reads the leading number, so "16.05" gives 16, while an empty box gives 0 and fails both
    // comparisons.
    const double release = vb::Val(releaseText.left(2));
    return release == 15 || release == 16;
}

void ScreenFields::clear() {
    fileName.clear();
    featureMarker.clear();
    total.clear();
    changeList.clear();
}

}  // namespace ld22
