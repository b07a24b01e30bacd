// The memory and data records check of the LD22 screen (releases 15 and 16): the features with
// their capacity values, the memory and data-record totals against their limits with a blinking
// message while one is passed, selection by number, the capacity report, Apply and Cancel.
//
// Children by objectName: "package_list", "package_txt", "media_type", "Option_rel1",
// "Option_rel2", "memory_panel", "datarecs_panel", "change_List", "error_msg", "Timer1",
// "cmd_add_package", "cmd_remove_package", "cmd_apply", "cmd_print", "cmd_cancel".
#pragma once

#include "ld22/CapacityCheck.h"

#include <QColor>
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTimer;
struct LoadState;

namespace ld22 {
class PackageGrid;
}

class capacity_scr : public QDialog {
    Q_OBJECT

public:
    // ld22Changes: the LD22 screen's change list, which Apply extends; customerName: the main
    // window's customer name, for the report.
    capacity_scr(LoadState &state, ld22::PackageGrid &grid, QStringList &ld22Changes, const QString &release,
                 const QString &customerName, QWidget *parent = nullptr);
    ~capacity_scr() override;

    void LoadCapacityValues();
    void CheckCapacityLimits();
    void cmd_add_package_Click();
    void cmd_remove_package_Click();
    void package_list_Click(int row);
    void package_list_DblClick(int row);
    void media_type_Click();
    void Option_rel_Click(int release);
    void cmd_apply_Click();
    void cmd_print_Click();
    void cmd_cancel_Click() { QDialog::reject(); }
    void Timer1_Timer();

    // The colour of the limit message's text.
    QColor messageColor() const { return messageColor_; }
    const ld22::CapacityCheck &check() const { return *model_; }


private:
    void show(const ld22::SelectionMessage &message);
    void refresh();

    LoadState &state_;
    ld22::PackageGrid &grid_;
    QStringList &ld22Changes_;
    QString customerName_;
    std::unique_ptr<ld22::CapacityCheck> model_;
    QColor messageColor_ = Qt::red;
    QListWidget *package_list_;
    QLineEdit *package_txt_;
    QComboBox *media_type_;
    QRadioButton *Option_rel1_;
    QRadioButton *Option_rel2_;
    QLabel *memory_panel_;
    QLabel *datarecs_panel_;
    QListWidget *change_List_;
    QLabel *error_msg_;
    QTimer *Timer1_;
};
