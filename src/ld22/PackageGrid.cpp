// The package grid model: cells by number, their states and colours, and the cell arithmetic.
#include "ld22/PackageGrid.h"

#include "platform/Errors.h"

#include <QColor>

namespace ld22 {

namespace {

[[noreturn]] void RaiseSubscript() { throw platform::VbError(platform::vberr::kSubscriptOutOfRange); }

}  // namespace

QColor ColorOfBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

namespace {

// A cell's colour as the views read it. The colour goes in by its type's number, which the Gui
// library registers when it is loaded (every process that shows the grid has it), so that a
// program that only loads a LOG file needs no Gui library and none of its window-system pages.
QVariant ColorValue(int32_t bgr) {
    const QColor color = ColorOfBgr(bgr);
    return QVariant(QMetaType(QMetaType::QColor), &color);
}

}  // namespace

PackageGrid::PackageGrid(QObject *parent) : QAbstractTableModel(parent) {}

void PackageGrid::setGeometry(int rows, int cols) {
    if (rows < 0 || cols < 0)
        RaiseSubscript();
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), Cell{});
    endResetModel();
}

void PackageGrid::layOut(const QStringList &names) {
    if (names.size() > kCapacity)
        RaiseSubscript();
    // Name i at column i / 25, row i mod 25; the columns cut to the last one used.
    const int used = names.isEmpty() ? 1 : static_cast<int>((names.size() - 1) / kLayoutRows) + 1;
    beginResetModel();
    rows_ = kLayoutRows;
    cols_ = used;
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{});
    for (qsizetype i = 0; i < names.size(); ++i) {
        Cell &c = cells_[static_cast<size_t>(i)];
        c.text = names[i].trimmed();
        c.state = c.text.isEmpty() ? CellState::NoFeature : CellState::Available;
    }
    endResetModel();
}

const PackageGrid::Cell &PackageGrid::cell(int n) const {
    if (n < 0 || n >= cellCount())
        RaiseSubscript();
    return cells_[static_cast<size_t>(n)];
}

PackageGrid::Cell &PackageGrid::cell(int n) {
    if (n < 0 || n >= cellCount())
        RaiseSubscript();
    return cells_[static_cast<size_t>(n)];
}

QString PackageGrid::text(int n) const { return cell(n).text; }

CellState PackageGrid::state(int n) const { return cell(n).state; }

int32_t PackageGrid::backColor(int n) const {
    switch (state(n)) {
    case CellState::Marked:
        return kMarkedBack;
    case CellState::Available:
        return kFeatureBack;
    case CellState::NoFeature:
        break;
    }
    return kNoFeatureBack;
}

int32_t PackageGrid::foreColor(int n) const {
    switch (state(n)) {
    case CellState::Marked:
        return kMarkedFore;
    case CellState::Available:
        return kFeatureFore;
    case CellState::NoFeature:
        break;
    }
    return kNoColor;
}

void PackageGrid::setState(int n, CellState state) {
    Cell &c = cell(n);
    if (c.state == state)
        return;
    c.state = state;
    if (state == CellState::NoFeature)
        c.text.clear();  // a cell without a package shows no text
    cellChanged(n);
}

void PackageGrid::clearMarks() {
    Batch batch(*this);
    for (Cell &c : cells_)
        if (c.state == CellState::Marked)
            c.state = CellState::Available;
}

void PackageGrid::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged(visible);
}

void PackageGrid::cellChanged(int n) {
    if (batchDepth_ > 0 || rows_ == 0)
        return;
    const QModelIndex at = index(n % rows_, n / rows_);
    emit dataChanged(at, at);
}

PackageGrid::Batch::Batch(PackageGrid &grid) : grid_(grid) { ++grid_.batchDepth_; }

PackageGrid::Batch::~Batch() {
    if (--grid_.batchDepth_ == 0 && grid_.rows_ > 0 && grid_.cols_ > 0)
        emit grid_.dataChanged(grid_.index(0, 0), grid_.index(grid_.rows_ - 1, grid_.cols_ - 1));
}

int PackageGrid::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int PackageGrid::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : cols_; }

QVariant PackageGrid::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_)
        return {};
    const int n = rows_ * index.column() + index.row();
    switch (role) {
    case Qt::DisplayRole:
        return text(n);
    case Qt::BackgroundRole:
        return ColorValue(backColor(n));
    case Qt::ForegroundRole: {
        const int32_t fore = foreColor(n);
        return fore == kNoColor ? QVariant() : ColorValue(fore);
    }
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

}  // namespace ld22

namespace TLMAIN {

int16_t GridCellIndex(int16_t column, int16_t row, const ld22::PackageGrid &grid) {
    const int32_t n = static_cast<int32_t>(grid.rows()) * column + row;
    if (n > 32767 || n < -32768)
        throw platform::VbError(platform::vberr::kOverflow);
    return static_cast<int16_t>(n);
}

int16_t GridColumnOf(int16_t number, const ld22::PackageGrid &grid) {
    if (grid.rows() == 0)
        return 0;
    return static_cast<int16_t>(number / grid.rows());
}

int16_t GridRowOf(int16_t number, const ld22::PackageGrid &grid) {
    if (grid.rows() == 0)
        return 0;
    return static_cast<int16_t>(number - grid.rows() * (number / grid.rows()));
}

}  // namespace TLMAIN
