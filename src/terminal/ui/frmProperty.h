// "Connection Details": where the user prepares a connection to the PBX (Modem, Direct or
// Telnet, the PBX user and password, phone number or host and port, emulation, LOG file) and
// opens the line. Its OK connects, prepares the terminal window's menus for the kind of line,
// hides itself and shows the terminal; it stays loaded, hidden, as the editing surface of the
// current connection gConnection: every edit box writes into it on every change.
//
// Loading reads the port and modem settings; closing writes the port keys back, unloads the
// terminal window, clears the connection's texts and shows the main window again. The terminal
// window is loaded the first time the dialog touches it.
//
// Modal dialogs (port settings, modem commands, address book) are shown through runModal, which
// tests replace so that no dialog blocks them.
//
// Children by objectName: optCommType(0..2), txtUserID, txtPass, phone_no, txtHostName,
// txtTelnetPort, lbTelnetPort, cbEmulation, retrieved_file_name, Status_Bar (its first panel
// Panel1), cmdOk(0), cmdCancel(0), cmdAddBook, cmdConfigPort, the File menu mnuFile with
// mnuConnect, mnuSaveBookMark, mnuAddressBook, mnuCommands, mnuExit.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmPortSettings;
class frmTerminal;
struct LoadState;

class frmProperty : public QMainWindow {
    Q_OBJECT
public:
    // Loads the dialog (Form_Load); mainWindow is shown again when it or the terminal unloads.
    frmProperty(LoadState &state, QWidget *mainWindow, QWidget *parent = nullptr);
    ~frmProperty() override;
    // The main window's extraction command: loads the dialog, deleted when it closes, and shows
    // it modeless.
    static frmProperty *OpenModeless(LoadState &state, QWidget *mainWindow);

    // The terminal window, loaded on first use.
    frmTerminal *terminal();
    frmPortSettings *portSettings() const { return portSettings_; }
    QString statusText() const;
    QAction *menuItem(const QString &name) const;
    // How a modal dialog is shown (default: exec()).
    void setModalRunner(std::function<void(QDialog &)> runner) { runModal_ = std::move(runner); }

    void LoadPropertySettings();
    void Form_Activate();
    void optCommType_Click(int index);
    void cmdOK_Click();
    void cmdConfigPort_Click();
    void mnuCommands_Click();
    void cmdAddBook_Click();
    void mnuSaveBookMark_Click();
    void retrieved_file_name_Click();
    // Enter in the LOG file name box: an empty box chooses the file as a click does; a typed
    // path is taken as it stands; once a file is taken the keyboard goes on to OK.
    void retrieved_file_name_Enter();

signals:
    void unloaded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void Form_Load();
    void Form_Unload();
    void selectType(int index);
    int selectedType() const;
    void connectTelnet();
    bool connectSerial();
    void finishConnect(bool prepareMenus);
    // A LOG file name typed into the box (no file open yet) becomes the capture before the line
    // opens, as if chosen in its dialog; false when the user keeps an existing file or it fails.
    bool openTypedCapture();
    // "File already opened": Yes closes the capture file named name; false on No.
    bool closeCaptureFirst(const QString &name);
    void openAddressBook(int mode);
    void setHint(const QString &text);

    LoadState &state_;
    QPointer<QWidget> mainWindow_;
    QPointer<frmTerminal> terminal_;
    frmPortSettings *portSettings_ = nullptr;
    std::function<void(QDialog &)> runModal_;
    std::optional<int> previousType_;
    bool unloading_ = false;

    std::array<QRadioButton *, 3> optCommType_{};
    QLineEdit *txtUserID_;
    QLineEdit *txtPass_;
    QLineEdit *phone_no_;
    QLineEdit *txtHostName_;
    QLineEdit *txtTelnetPort_;
    QLabel *lbTelnetPort_;
    QLabel *lbPhoneOrHost_;
    QComboBox *cbEmulation_;
    QLineEdit *retrieved_file_name_;
    QLabel *panel1_;
    QPushButton *cmdOk_;
    QPushButton *cmdCancel_;
    QPushButton *cmdAddBook_;
    QPushButton *cmdConfigPort_;
};
