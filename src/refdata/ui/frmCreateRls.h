// "Upgrading to New Software Issues": the release packaging table's editor. It creates a release
// column as a copy of another release's, rebuilds the table from a folder of release packaging
// files or from its back-up, and writes the table out as such files. After a change it refills
// its own release list and, through the callback, the main window's.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct LoadState;

class frmCreateRls : public QDialog {
    Q_OBJECT

public:
    frmCreateRls(LoadState &state, std::function<void()> refillMainReleaseList, QWidget *parent = nullptr);

    void cmd_add_rel_Click();
    void cmd_Exit_Click();
    void mnuImport_Click();
    void mnuBackUp_Click();
    void mnuExport_Click();

    void CreateReleaseColumn();
    void RestoreReleasesFromBackup();
    void ImportReleasesFromTxt();
    void ClearStatusLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Form_Load();
    void cboFromRelease_Click();
    // "ERROR <number>" CR <description>, for the exception in flight.
    void showFailure();
    // Refills this window's and the main window's release lists.
    void refillReleaseLists();
    // The window while a rebuild runs: disabled, hourglass, progress shown; and back.
    void setBusy(bool busy);
    void info(const QString &text);

    LoadState &state_;
    std::function<void()> refillMain_;
    QComboBox *cboFromRelease_ = nullptr;
    QLineEdit *new_rel_txt_ = nullptr;
    QPushButton *cmd_add_rel_ = nullptr;
    QPushButton *cmd_Exit_ = nullptr;
    QProgressBar *prgbCreateDB_ = nullptr;
    QLabel *status_line_ = nullptr;
};
