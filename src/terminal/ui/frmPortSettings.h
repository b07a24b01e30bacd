// "Communication Settings": the serial-line settings gPortSettings of a direct or modem
// connection. Shown modal by the connection dialog and the address book; hidden, not unloaded,
// by OK and Cancel, so the 7-bit check box keeps its state while the program runs.
//
// Showing copies gPortSettings into the form's record and selects the matching entries; a value
// with no entry is replaced by the list's first entry with the warning "Trelvane must use
// default <setting>". OK stores the dialog into gPortSettings and, when something changed, tells
// a visible address book showing a Modem or Direct entry. Nothing of gPortSettings is saved here.
//
// "Device:" shows the device of the port chosen (Properties/CommDevice<n>) and offers the
// machine's serial devices; a path may be typed. OK names the device of the chosen port in the
// settings when it changed.
//
// Children by objectName: cboPort, cboDevice, cboSpeed, cboDataBits, cboParity, cboStopBits, optFlow(0..3),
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
    // Fills "Device:" with the machine's devices and shows the device of the port chosen.
    void showDeviceOfPort();
    // Names the device shown as the chosen port's; false (the user told why) when it is no path.
    bool storeDevice();

    LoadState &state_;
    tPortSettings mPortSettings;
    QComboBox *cboPort_;
    QComboBox *cboDevice_;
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
