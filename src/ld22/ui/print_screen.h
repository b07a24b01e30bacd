// The Print window: the listing of the LD22 screen that is open (its marked features, 3, 4 or 5 a
// line, and its feature changes) or another LD22 or text file line by line, on the printer.
//
// Children by objectName: "Option1", "Option2", "check_border", "check_3pkgs", "check_4pkgs",
// "check_5pkgs", "panel3d1", "panel3d2", "cmd_ok", "cmd_cancel".
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
struct LoadState;

namespace ld22 {
class PackageGrid;
}

class print_screen : public QDialog {
    Q_OBJECT

public:
    // grid and changes: those of the LD22 screen when it is open, else null (only another file
    // can be printed then). customerName: the main window's customer name.
    print_screen(LoadState &state, const ld22::PackageGrid *grid, const QStringList *changes, const QString &customerName,
                 QWidget *parent = nullptr);

    void Form_Activate();
    void cmd_ok_Click();
    void cmd_cancel_Click() { reject(); }
    // Prints according to the options; the other file is gsLD22FilePath.
    void PrintLD22Listing();

protected:
    void showEvent(QShowEvent *event) override;

private:
    LoadState &state_;
    const ld22::PackageGrid *grid_;
    const QStringList *changes_;
    QString customerName_;
    QList<int> marked_;
    QRadioButton *Option1_;
    QRadioButton *Option2_;
    QCheckBox *check_border_;
    QRadioButton *check_3pkgs_;
    QRadioButton *check_4pkgs_;
    QRadioButton *check_5pkgs_;
    QLabel *panel3d1_;
    QLabel *panel3d2_;
    QGroupBox *options_;
    QGroupBox *defaults_;
};
