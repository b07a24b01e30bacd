// What the LD22 screen shows beside its package grid (the grid itself is the PackageGrid model),
// kept apart from the window: the load driver fills it, the save and the screen's commands change
// it, the window shows it and bin/loaddump prints it. notify() tells a window to show it again.
#pragma once

#include "ld22/PackageGrid.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ld22 {

class ScreenFields : public QObject {
    Q_OBJECT

public:
    QString fileName;        // name_panel: the loaded file's path, empty for a new system
    QString release;         // lbrelease: the release as RR.II
    QString featureMarker;   // PkgIndexMarker: the feature under the mouse
    QString total;           // total_pkgs_panel: the number of marked cells
    QStringList changeList;  // change_list: the changes of the add dialog and the capacity check
    bool ismMenuVisible = false;  // mnuISM: U.K. - BT only
    bool saveEnabled = true;      // Save: off after File > Clear until the next load

    // The count panel from the grid: the number of marked cells.
    void recount(const PackageGrid &grid);
    // Empties the name, feature and count boxes and the change list.
    void clear();
    void notify() { emit changed(); }

signals:
    void changed();
};

// The number of marked cells of the grid.
int MarkedCount(const PackageGrid &grid);

// The selection by mouse and keyboard (U.K. - BT sites only; the caller checks). A cell of the
// release toggles between marked and not; a cell without a package is left alone. Each returns the
// change of the count (+1, -1 or 0 a cell).
int ToggleCell(PackageGrid &grid, int n);
// Every cell of the rectangle between the two corners (either order) once; the grid signals once.
int ToggleRectangle(PackageGrid &grid, int row0, int column0, int row1, int column1);

// What the mouse over a cell shows: the feature box text and the tool tip. Beyond the mnemonic
// table: an empty box and "Invalid"; an empty grid: empty both.
struct HoverText {
    QString marker;
    QString toolTip;
};
HoverText HoverAt(const PackageGrid &grid, const QStringList &mnemonics, int row, int column, bool showingMnemonics);

// The memory check runs on releases 15 and 16 only (the first two characters of the release box).
bool MemoryCheckApplies(const QString &releaseText);

}  // namespace ld22
