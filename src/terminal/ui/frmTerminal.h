// The PBX terminal window: a VT screen over one line at a time, the serial port (a direct cable
// or a modem) or a telnet link, with a status bar, the connect clock and the terminal's menus.
//
// Incoming bytes pipeline:
//   MSComm1 (SerialLine) / tntTelnet (TelnetLine) -> MSComm1_Receive / tntTelnet_Receive
//   -> vtterm (VtWidget: VtScreen on libvterm) and the capture sink (the LOG file)
// Typed keys: vtterm -> vtterm_Transmit -> the telnet link when it is up, else the serial port.
//
// Unloading. An unload (the close box, Exit, the telnet watch) runs Form_Unload. While a script
// runs (the cancel box shown) it cancels the run and is refused: the user who closed the window is
// told the run was stopped, a dropped link says "Connection Closed due to TimeOut" or the stored
// telnet error. An unload asked for inside another handler of the window that is still running
// (a command's wait or message box) is carried out when that handler returns, so the window is
// never taken down under its own code.
//
// Children by objectName: vtterm, tntTelnet, MSComm1, sbrStatus (panels Status, Settings, Port,
// ConnectTime), Timer1, txtSys, plCloseFile (prgCloseFile, plCloseFileText), the menus and their
// items under their own names, frmCancelSend. The user scripts under "&Modem Scripts" (mnuSecurity)
// are the actions named mnuDyna, each with its element number in the property "Index"; element 0
// exists from the start with an empty caption.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "shell/WindowLayout.h"
#include "terminal/ScriptRunner.h"
#include "termscripts/clsDynaScript.h"

class CaptureFile;
class CaptureSink;
class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTimer;
class TerminalLink;
class TerminalRunParts;
class frmCancelSend;
struct LoadState;

namespace platform::line {
class SerialLine;
class TelnetLine;
}  // namespace platform::line
namespace platform::ui {
class VtWidget;
}  // namespace platform::ui

class frmTerminal : public QMainWindow, public DynaMenuHost {
    Q_OBJECT
public:
    // Who asked for an unload: the user (close box, Exit) or the telnet watch of the clock.
    enum class UnloadCause { User, LinkDropped };

    // Loads the window (Form_Load); it is shown by the caller.
    explicit frmTerminal(LoadState &state, QWidget *parent = nullptr);
    ~frmTerminal() override;

    // The window shown again when this one unloads, and the connection dialog unloaded with it.
    void setMainWindow(QWidget *window) { mainWindow_ = window; }
    void setConnectionDialog(QWidget *dialog) { connectionDialog_ = dialog; }
    // Where received text is written; the window does not own it. Default: the window's own
    // capture file (captureFile()).
    void setCaptureSink(CaptureSink *sink);
    CaptureFile &captureFile() { return *captureFile_; }

    // Controls.
    platform::ui::VtWidget *vtterm() const { return vtterm_; }
    platform::line::TelnetLine *tntTelnet() const { return telnet_; }
    platform::line::SerialLine *MSComm1() const { return serial_; }
    QStatusBar *sbrStatus() const { return sbrStatus_; }
    QLabel *panel(const QString &key) const;
    QTimer *Timer1() const { return timer1_; }
    QPlainTextEdit *txtSys() const { return txtSys_; }
    frmCancelSend *cancelBox() const;
    TerminalLink &link() { return *link_; }
    QAction *menuItem(const QString &name) const;

    // Members.
    clsDynaScript *mclsDynaScript = nullptr;   // the user scripts; created at load, released at unload
    clsWindowPosition mDfltTerminalPos;
    // The placement the window had once it was up (shown, and placed by the window manager by its
    // first activation); the unload asks about saving the placement only when it differs.
    std::optional<clsWindowPosition> openingPlacement_;
    bool openingPlacementSettled_ = false;
    QDateTime mdtConnectStart;
    bool mbScriptRunning = false;
    bool mbPreExtraction = false;        // a pre-extraction run: received text goes to txtSys
    // Set by Data Extraction from its first pre-extraction; read by the command keywords.
    QString msPbxRelease;
    QString msMachineType;
    QString msGenericSuffix;
    QString msTermLoopFlagged;

    // Scripts. Loads the named section of the extraction script file (the NOLF file while
    // "Ignore Line Feed" is ticked); on a failure the user is told and the result is false.
    bool read_CommandPrompt(const QString &name);
    // Runs the loaded script. While it runs, the commands that start a run are disabled; a call
    // during a run is refused.
    RunResult process_Command(const QString &name);
    TerminalRunParts &runParts() { return *runParts_; }
    CaptureSink &captureSink() { return *capture_; }

    // Operations of the line transport.
    void OpenLine();     // throws ComponentError(kOpenLine) when the port cannot be opened
    void CloseLine();
    void StartTiming();
    void StopTiming();
    void Pause(double x);
    void PauseTelnet(double x);

    // Asks for the window's unload; true when it was unloaded (or will be, when the handler
    // running now returns), false when it was refused.
    bool Unload(UnloadCause cause = UnloadCause::User);
    bool isUnloaded() const { return unloaded_; }
    // How long the unload waits for the serial output before it asks (10 s; tests shorten it).
    void setDrainPeriod(int ms) { drainPeriodMs_ = ms; }

    // Handlers.
    void Form_Resize();
    void Timer1_Timer();
    void MSComm1_Receive();
    void MSComm1_CommEvent(int code);
    void MSComm1_SettingsChange();
    void tntTelnet_Receive();
    void tntTelnet_Error(int code, const QString &description);
    void vtterm_Transmit(const QByteArray &data);
    void vtterm_MouseUp(int button, int shift, int x, int y);

    // The pre-extraction writer: box rule, steps 3 to 5 into the box, then the temporary file
    // without NULs. A failed write is shown and raised again (it ends the extraction).
    void AppendToTempCapture(QPlainTextEdit *box, QString &text);
    // The capture menu commands.
    void mnuOpenFile_Click();
    void mnuCloseFile_Click();
    // Data Extraction: the two pre-extractions (release, machine type and class, then the lists the
    // keywords need), the checks on the system, then the main run framed by the LOG file's header
    // and trailer. The window stays disabled, with the busy pointer, until its end steps.
    void mnuFBPRlsScript_Click();
    // The other commands of the Call and Options menus.
    void mnuDial_Click();
    void mnuDialtomodem_Click();
    void mnuserverlogon_Click();
    void mnuLD22Extract_Click();
    void mnuLogoff_Click();
    void mnuProperties_Click();
    void mnuOpenAdsBook_Click();
    void mmnuDfltCommand_Click();
    // "&Customise Modem Scripts": brings the open script editor to the front, or shows it.
    void mnuLoadCustMenu_Click();
    // A user script of "&Modem Scripts" (element index of mnuDyna): asks for the values it prompts
    // for and runs it under its caption.
    void mnuDyna_Click(int index);
    // The user scripts were saved: the "&Modem Scripts" menu is built again.
    void mclsDynaScript_OnChangeCommit();

    // The "&Modem Scripts" menu, for clsDynaScript.
    void addDynaItem(int index, const QString &caption) override;
    QList<int> dynaItemIndexes() const override;
    void removeDynaItem(int index) override;
    void setDynaItemVisible(int index, bool visible) override;
    void setScriptMenuVisible(bool visible) override;
    // The clock Data Extraction reads for its header and trailer and for the duration (default: the
    // system clock; tests put a clock they can move on).
    void setExtractionClock(std::function<QDateTime()> clock) { extractionClock_ = std::move(clock); }
    // How a modal dialog is shown (default: exec()).
    void setModalRunner(std::function<void(QDialog &)> runner) { runModal_ = std::move(runner); }

signals:
    // The window unloaded: it hides now and is deleted later.
    void unloaded();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Counts the window's handlers running, so that an unload inside one waits for its end.
    class HandlerScope {
    public:
        explicit HandlerScope(frmTerminal &window);
        ~HandlerScope();

    private:
        frmTerminal &window_;
    };

    void Form_Load();
    void settleLine();
    bool Form_Unload(UnloadCause cause);   // false: refused
    void finishUnload();
    void Form_Terminate();
    void buildControls();
    void buildMenus();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);
    QAction *addSeparator(QMenu *menu, const QString &name);
    QAction *dynaItem(int index) const;   // the element of mnuDyna, nullptr when not loaded
    void notAvailable();
    void setPanelsEnabled(bool on);
    void runCommand(void (frmTerminal::*command)());
    void connectCapture();
    // Data Extraction's parts.
    void extractionSteps();
    void extractionEndSteps();
    bool openPreExtractionFile(const QString &prefix, QString &path);
    void closePreExtractionFile();
    void showSystemBox(bool on);
    void offerEditor(const QString &question, const QString &path);
    void showReadingPhase();
    bool readingCancelled();
    bool extractionStepFailed();   // the error handler: true when the command must end

    // Menu commands of this build.
    void mnuOpenLine_Click();
    void mnuCloseLine_Click();
    void mnuFileExit_Click();
    void mnuASCIIDelay_Click();
    void mnuIgnoreLF_Click();
    void mnuDfltWindowsSize_Click();
    void mnuHelpExtract_Click();

    LoadState &state_;
    platform::line::SerialLine *serial_ = nullptr;
    platform::line::TelnetLine *telnet_ = nullptr;
    std::unique_ptr<TerminalLink> link_;
    std::unique_ptr<TerminalRunParts> runParts_;
    std::unique_ptr<ScriptRunner> runner_;
    platform::ui::VtWidget *vtterm_ = nullptr;
    QWidget *client_ = nullptr;
    QStatusBar *sbrStatus_ = nullptr;
    QTimer *timer1_ = nullptr;
    QPlainTextEdit *txtSys_ = nullptr;
    QFrame *plCloseFile_ = nullptr;
    QPointer<frmCancelSend> cancelBox_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> connectionDialog_;
    CaptureSink *capture_ = nullptr;
    std::unique_ptr<CaptureFile> captureFile_;
    QElapsedTimer connectClock_;
    int handlersRunning_ = 0;
    int drainPeriodMs_ = 10000;
    bool unloadPending_ = false;
    UnloadCause pendingCause_ = UnloadCause::User;
    bool unloaded_ = false;
    QStringList extractionFiles_;                 // the pre-extraction files of the running Data Extraction
    bool extracting_ = false;                     // Data Extraction runs: the window stays disabled
    std::function<QDateTime()> extractionClock_;
    std::function<void(QDialog &)> runModal_;
};
