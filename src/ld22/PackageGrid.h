// The package grid of the LD22 screen, as a model: the one store of the LD22 selection. Every
// package (feature) number of the release is one cell, numbered column by column:
//
//   cell number = rows() x column + row           (25 rows: cell 26 is column 1, row 1)
//
//        col 0   col 1   ...   col 15
//   row 0  0 BASIC  25 PK25
//   row 1  1 OPTF   26 PK26
//   ...
//   row 24 24 PK24  49 PK49
//
// Each cell holds a text and one of three states, whose colours (24-bit BGR numbers, as the grid
// has always stored them) follow from the state:
//
//   state        back colour   text colour   text
//   NoFeature    &HC0C0C0      (none)        none: the release has no package with this number
//   Available    &HFFFFFF      1             the mnemonic: a package the system does not have
//   Marked       1             &HFFFFFF      the mnemonic: a package the system has
//
// A view reads the text, the colours and the alignment through the display, background,
// foreground and alignment roles. A single change signals dataChanged for its cell; a bulk change
// (layOut, clearMarks, or the changes made inside a Batch) signals once.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QColor;

namespace ld22 {

enum class CellState { NoFeature, Available, Marked };

class PackageGrid : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kLayoutRows = 25;      // rows of the laid-out grid
    static constexpr int kMaxColumns = 16;      // columns before the layout cuts them
    static constexpr int kColumnWidth = 800;    // twips
    static constexpr int kCapacity = kLayoutRows * kMaxColumns;  // 400 package numbers
    static constexpr int32_t kMarkedBack = 1;
    static constexpr int32_t kMarkedFore = 0xFFFFFF;
    static constexpr int32_t kFeatureBack = 0xFFFFFF;
    static constexpr int32_t kFeatureFore = 1;
    static constexpr int32_t kNoFeatureBack = 0xC0C0C0;
    static constexpr int32_t kNoColor = -1;     // the text colour of a cell without a package

    explicit PackageGrid(QObject *parent = nullptr);

    // ---- Geometry ----
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cellCount() const { return rows_ * cols_; }
    int columnWidth() const { return kColumnWidth; }
    // An empty grid of that size (every cell without a package); signals once.
    void setGeometry(int rows, int cols);

    // Lays the names out, name i at cell i, in 25 rows and as many columns as they need (at most
    // 16): a trimmed name that is not empty is a package of the release, an empty one none. The
    // marks are gone afterwards. Signals once. More names than the grid holds is subscript out of
    // range (9), the grid unchanged.
    void layOut(const QStringList &names);

    // ---- Cells (n: the cell number; outside the grid, subscript out of range (9)) ----
    QString text(int n) const;
    CellState state(int n) const;
    bool isMarked(int n) const { return state(n) == CellState::Marked; }
    int32_t backColor(int n) const;
    int32_t foreColor(int n) const;  // kNoColor for a cell without a package
    // Sets the state (the text stays; a cell marked or returned to Available keeps its text).
    void setState(int n, CellState state);
    void mark(int n) { setState(n, CellState::Marked); }
    // Every marked cell back to Available; signals once.
    void clearMarks();

    // ---- Visibility (hidden while a bulk walk changes the current cell) ----
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // Changes made while a Batch lives signal once, when it ends.
    class Batch {
    public:
        explicit Batch(PackageGrid &grid);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PackageGrid &grid_;
    };

    // ---- The model ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void visibleChanged(bool visible);

private:
    struct Cell {
        QString text;
        CellState state = CellState::NoFeature;
    };
    const Cell &cell(int n) const;
    Cell &cell(int n);
    void cellChanged(int n);

    int rows_ = 0;
    int cols_ = 0;
    std::vector<Cell> cells_;  // by cell number
    bool visible_ = true;
    int batchDepth_ = 0;
};

// The colour of a BGR number as a view shows it.
QColor ColorOfBgr(int32_t bgr);

}  // namespace ld22

namespace TLMAIN {

// The cell number of a column and row: rows x column + row. Above 32767, overflow (6).
int16_t GridCellIndex(int16_t column, int16_t row, const ld22::PackageGrid &grid);
// The column of a cell number: number integer-divided by rows; 0 for a grid without rows.
int16_t GridColumnOf(int16_t number, const ld22::PackageGrid &grid);
// The row of a cell number: number - rows x (number integer-divided by rows); 0 without rows.
int16_t GridRowOf(int16_t number, const ld22::PackageGrid &grid);

}  // namespace TLMAIN
