// The Add Features dialog of the LD22 screen: every feature of the release with its mark, an entry
// box for a feature number, Add and Remove, and the change log. Each change is made at once in the
// package grid; OK hands the change log to the LD22 screen. Cancel (and Esc) takes back every
// change made since the dialog opened: the grid's marks and the LD22 screen's log stay as they were.
//
// Children by objectName: "package_list", "package_txt", "cmd_add_package", "cmd_remove_package",
// "cmd_ok", "cmd_cancel", "change_List".
#pragma once

#include "ld22/FeatureSelection.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ld22 {
class PackageGrid;
enum class CellState;
}

class addpkg_scr : public QDialog {
    Q_OBJECT

public:
    // ld22Changes: the LD22 screen's change list, replaced when the dialog closes.
    addpkg_scr(ld22::PackageGrid &grid, const QStringList &mnemonics, QStringList &ld22Changes, const QString &release,
               const QString &appTitle, QWidget *parent = nullptr);
    ~addpkg_scr() override;

    void cmd_add_package_Click();
    void cmd_remove_package_Click();
    void package_list_Click(int row);
    void package_list_DblClick(int row);
    void cmd_ok_Click() { accept(); }
    void cmd_cancel_Click() { reject(); }

protected:
    void done(int result) override;

private:
    void show(const ld22::SelectionMessage &message);
    void refresh();

    ld22::PackageGrid &grid_;
    std::vector<ld22::CellState> opened_;   // the grid's cells as the dialog found them
    std::unique_ptr<ld22::AddFeatures> model_;
    QStringList &ld22Changes_;
    QString appTitle_;
    QListWidget *package_list_;
    QLineEdit *package_txt_;
    QListWidget *change_List_;
};
