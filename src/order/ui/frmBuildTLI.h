// The manual order builder: the user describes a PBX by hand (release, generic, system type, CPU,
// service levels, optional features, ISM values) and saves an order file for it when no LOG file
// is available. The lists never narrow one another; the entry checks judge the choices, show their
// findings in the "ERRORS LIST" and beside the faulty fields, and keep Save As disabled until a
// check passes. The window is modal and keeps nothing after it closes.
//
//   order::ui::BuildTliWindow window(state, parent);
//   window.exec();
#pragma once

#include "order/ManualOrderFile.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct LoadState;

namespace order::ui {

class BuildTliWindow : public QDialog {
    Q_OBJECT

public:
    explicit BuildTliWindow(LoadState &state, QWidget *parent = nullptr);

    // True when the checks found nothing. An error of the ISM limit reader is passed on after its box.
    bool CheckEntries();
    // The boxes as they stand, for the writer.
    frmBuildTLI::ManualBoxes boxes() const;
    // The clock of the file's "Time and Date".
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    void cmdCheck_Click();
    void cmdSaveAs_Click();
    void cmdCancel_Click();

    // Whether the entries differ from those of the opening or of the last save.
    bool hasUnsavedEntries() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Exit, Esc and the close box: entries not saved are asked about first (Yes saves, and the
    // window stays when the save did not happen; Cancel stays; No drops them).
    void reject() override;

private:
    void Form_Load();
    void FillServiceLevels(bool installed, QComboBox *box);
    void setMediaType();
    void cboCPUProcessor_Click();
    frmBuildTLI::ManualOrder createManualQuandelReport() const;
    // Every entry as the order file takes it (the ISM boxes as their leading numbers).
    QStringList entries() const;

    QComboBox *combo(const char *name, int x, int y, int width, bool editable);
    // One row of the left column: label, field and marker; y moves to the next row.
    QComboBox *fieldRow(const QString &caption, const char *name, const char *markerName, bool editable, int &y);
    QLabel *marker(const char *name, int x, int y);
    QLabel *label(const QString &text, int x, int y, int width, QWidget *parent = nullptr);

    LoadState &state_;
    frmBuildTLI::SaveSession session_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    int32_t mlgDSNIndex = 0;
    QStringList savedEntries_;  // the entries at the opening or the last save

    QComboBox *cboRelease_ = nullptr, *cboIssue_ = nullptr, *cboGeneric_ = nullptr, *cboSystemType_ = nullptr,
              *cboCPUProcessor_ = nullptr, *cboCPUEngCode_ = nullptr, *cboMediaType_ = nullptr,
              *cboDesiredServiceLevel_ = nullptr, *cboDetectedServiceLevel_ = nullptr,
              *cboInstalledServiceLevel_ = nullptr;
    QCheckBox *chkFNF_ = nullptr;
    std::array<QRadioButton *, 3> optDSN_{};
    std::array<QCheckBox *, 5> chkOptional_{};  // 22, 57, 197, 248, 405
    std::vector<QLineEdit *> ismBoxes_;         // in the order of the check table
    std::vector<QLabel *> markers_;
    QGroupBox *fraErrors_ = nullptr;
    QListWidget *lstCheckResult_ = nullptr;
    QPushButton *cmdCheck_ = nullptr, *cmdSaveAs_ = nullptr, *cmdCancel_ = nullptr;
};

}  // namespace order::ui
