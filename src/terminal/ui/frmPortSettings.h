// "Communication Settings": the serial-line settings gPortSettings of a direct or modem
// connection. Shown modal by the connection dialog and the address book; hidden, not unloaded,
// by OK and Cancel, so the 7-bit check box keeps its state while the program runs.
//
// Showing copies gPortSettings into the form's record and selects the matching entries; a value
// with no entry is replaced by the list's first entry with the warning "Trelvane must use
// default <setting>". OK stores the dialog into gPortSettings and, when something changed, tells
// a visible address book showing a Modem or Direct entry. Nothing is saved here.
//
// Children by objectName: cboPort, cboSpeed, cboDataBits, cboParity, cboStopBits, optFlow(0..3),
// optEcho(0..1), chkforceAsciiSeven, cmdOk, cmdCancel.
#pragma once

#include <QDialog>

#include <array>

#include "state/Terminal.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
struct LoadState;

class frmPortSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmPortSettings(LoadState &state, QWidget *parent = nullptr);

    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();
    void chkforceAsciiSeven_Click();

    // The form's copy of the settings while it is shown.
    const tPortSettings &record() const { return mPortSettings; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void warnDefault(const QString &setting);
    void selectFlow();
    void selectEcho();
    int flowIndex() const;
    int echoIndex() const;
    void tellAddressBook();

    LoadState &state_;
    tPortSettings mPortSettings;
    QComboBox *cboPort_;
    QComboBox *cboSpeed_;
    QComboBox *cboDataBits_;
    QComboBox *cboParity_;
    QComboBox *cboStopBits_;
    std::array<QRadioButton *, 4> optFlow_{};
    std::array<QRadioButton *, 2> optEcho_{};
    QCheckBox *chkforceAsciiSeven_;
    QPushButton *cmdOk_;
    QPushButton *cmdCancel_;
};
