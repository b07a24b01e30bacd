// The ISM values editor of the LD22 route: the identity of the loaded system (release, site id,
// generic, system type, CPU) and the total, left and used values of the TNS, AGNT, MUS CON and
// RAN CON limits. It shows the program's values when it opens and writes them back when it
// closes; while open it keeps generic, system and CPU consistent through table VERSION of the
// main database (a chosen system and CPU give the generic, a typed generic gives system and CPU).
//
// The value boxes take digits only, select their five characters on entry and are padded with
// leading zeros on exit. Closing warns about incoherent values (OK closes, Cancel stays); the
// values are written back in both cases.
#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
struct LoadState;

class frmISMValues : public QDialog {
    Q_OBJECT

public:
    // Fills the window from the load state (the loading steps run at once).
    explicit frmISMValues(LoadState &state, QWidget *parent = nullptr);
    ~frmISMValues() override;

    // A number as the value boxes show it: rounded to a whole number, at least five digits with
    // leading zeros ("00042", "-00003").
    static QString FiveDigits(double value);

    // Escape closes the window like its close box, through the unloading checks.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    // The warnings and the write-back; false when the user chose to stay.
    bool Form_Unload();
    void writeBack();
    void txtSystem_Click();
    void txtCpu_Click();
    void txtGeneric_Change();
    void LookupGeneric(const QString &system, const QString &cpu);
    void LookupSystemCpu(const QString &generic);
    // Selects an entry and runs the list's click reaction, as a selection made by code does.
    void select(QComboBox *list, int index);
    // Selects the first entry whose trimmed text equals the text; false (nothing changed) if none.
    bool selectTrimmed(QComboBox *list, const QString &text);
    void fillLists();

    LoadState &state_;
    bool mbLookupBusy = false;
    QLineEdit *txtRelease_ = nullptr;
    QLineEdit *txtSiteId_ = nullptr;
    QLineEdit *txtGeneric_ = nullptr;
    QComboBox *txtSystem_ = nullptr;
    QComboBox *txtCpu_ = nullptr;
    // The twelve value boxes with the variables they show, row by row (total, left, used).
    std::vector<std::pair<QLineEdit *, QString *>> values_;
    QLineEdit *valueBox(const char *name) const;
};
