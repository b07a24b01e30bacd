// The LD22 screen: the package grid of the loaded release (one cell a feature, marked cells are
// the system's features), the file name, release, feature-under-the-mouse and count boxes, the
// Load, Save, toggle and Exit buttons and the File, Options and ISM menus. The grid and the boxes
// are views on ld22::PackageGrid and ld22::ScreenFields, which the load driver filled.
//
// Selection (U.K. - BT sites only): a click toggles its cell, a drag toggles its rectangle once
// (either direction); Space toggles the current cell, or the rectangle that Shift with the arrows
// made. Cells without a feature are never changed. The count box shows the marked cells; it is
// counted again after every change and when a dialog opened here closes.
//
// Every way of closing runs the close step once (ld22::CloseStep): the save question; a save it
// started that was cancelled or failed keeps the screen open.
//
// Children by objectName: "grdPkg", "name_panel", "lbrelease", "PkgIndexMarker",
// "total_pkgs_panel", "change_list", "save_info" (the file the last save wrote), "cmd_load", "cmd_save", "cmd_toggle", "cmd_exit"; menu
// actions "fil_load", "fil_save", "fil_print", "fil_clear", "fil_exit", "opt_add", "fil_compare",
// "opt_memory", "opt_vieworder", "opt_viewgeneric", "opt_viewerrors", "mnuISM" (its menu action),
// "ism_view".
#pragma once

#include "ld22/Ld22Save.h"

#include <QDialog>
#include <QTableView>

#include <functional>

class QAction;
class QIdentityProxyModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
struct LoadState;

namespace ld22 {
class PackageGrid;
class ScreenFields;
}  // namespace ld22

namespace ld22::ui {

class GridTextModel;

// The grid view: press, drag and release, Space and Shift-arrows, and the mouse over a cell.
class PackageGridView : public QTableView {
    Q_OBJECT

public:
    explicit PackageGridView(QWidget *parent = nullptr);
    // Whether presses and keys change the selection (U.K. - BT).
    void setEditable(bool editable) { editable_ = editable; }

signals:
    // The cells from (row0, column0) to (row1, column1) are to be toggled once; one cell: a click.
    void toggleRequested(int row0, int column0, int row1, int column1);
    void hovered(int row, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editable_ = false;
    QModelIndex anchor_;
};

}  // namespace ld22::ui

class BuildLD22_scr : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        ld22::SaveHooks save;
        std::function<void()> clear;   // File > Clear: the LD22 screen's reset
        std::function<void()> print;   // File > Print...: unset, the Print window on this screen
    };

    BuildLD22_scr(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields, Hooks hooks,
                  QWidget *parent = nullptr);
    ~BuildLD22_scr() override;

    void cmd_load_Click();
    void cmd_save_Click();
    // What a save says at once under the grid: the file saved.
    void showSaveInfo(const QString &text);
    void cmd_toggle_Click();
    void cmd_exit_Click() { close(); }
    void fil_clear_Click();
    void mnuMemoryCheck_Click();
    // Options > Compare Releases: the release comparison window, modal.
    void fil_compare_Click();

    // Escape closes through the close step.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showFields();
    void toggle(int row0, int column0, int row1, int column1);
    void hover(int row, int column);
    // A dialog of the screen, modal; the count is taken again when it closes.
    void runDialog(QDialog &dialog);
    void viewList(const QString &caption);
    // The main window's customer name, for the printouts.
    QString customerName() const;
    void notAvailable(const QString &function);
    QAction *action(QMenu *menu, const QString &text, const char *name, std::function<void()> run);

    LoadState &state_;
    ld22::PackageGrid &grid_;
    ld22::ScreenFields &fields_;
    Hooks hooks_;
    ld22::ui::GridTextModel *text_;
    ld22::ui::PackageGridView *grdPkg_;
    QTextEdit *name_panel_;
    QLineEdit *lbrelease_;
    QLabel *PkgIndexMarker_;
    QLabel *total_pkgs_panel_;
    QListWidget *change_list_;
    QPlainTextEdit *save_info_;
    QPushButton *cmd_load_;
    QPushButton *cmd_save_;
    QPushButton *cmd_toggle_;
    QPushButton *cmd_exit_;
    QAction *fil_save_ = nullptr;
    QMenu *mnuISM_ = nullptr;
    bool closed_ = false;
};
