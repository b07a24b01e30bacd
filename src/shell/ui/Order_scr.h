// The main window: the four commands of the program (extract a LOG file from a PBX, load a LOG
// file, print the LD 22 listing, exit), the File, Upgrade and Help menus, the site location, the
// details panel of the loaded system, the save information of the outputs, and the controls that
// the load drives: the wait panel with its progress bar and ESC button, the script host that runs
// the generated rules scripts and the hidden release list.
//
// Form_Load is the program's start-up (environment, single instance (a second start brings this
// window to the front, hands over the file of its /l, and ends), splash, release list,
// System Defaults, VERSION table, the site and user-details loops, the command line); the window
// first shows after it. At each activation it performs a pending start-up action once and
// applies the region-dependent state. Closing it, the Exit button and File > Exit ask
// "Are you sure you want to exit?"; Yes ends the program without saving anything.
//
// The commands whose windows other parts of the program build come in through Commands; a
// command that nothing provides tells the user that it is not available in this build.
//
// Controls by objectName: cmd_load22extract, cmd_loadLOG, cmd_print, cmd_exit, Panel3D4,
// customer_name, Dayte, pnlDetails (lbRelease, lbGeneric, lbSystem, lbSiteId, pnlRelease,
// pnlGeneric, pnlSystem, pnlSiteId), status_line, ReportSaveInfo, Release, Comments,
// panelWaitBack (SSPanel1, lbuserInfo1, lbuserInfo2, lbuserInfo3, lbuserInfoStatusLoading,
// ggLoad, lbESC, cmdESC); menu items (QAction) fil_print, fil_defaults, fil_end, add_new_rel,
// fil_help_on_trelvane, fil_about, and the menu "upgrade".
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/script/Host.h"
#include "shell/InstanceDoor.h"
#include "shell/Startup.h"
#include "shell/SystemDefaults.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class Signon_scr;
class sys_defaults_scr;
struct LoadState;

class Order_scr : public QMainWindow {
    Q_OBJECT

public:
    // Entry points of other parts of the program. An empty one makes its command say that it is
    // not available in this build.
    struct Commands {
        std::function<void(Order_scr &)> loadRequest;        // the load button: what to load, and the load
        std::function<void(Order_scr &)> openConnection;     // the PBX connection window (modeless)
        std::function<void(Order_scr &)> printLd22Listing;   // the LD 22 listing printout (modal)
        std::function<void(Order_scr &)> releaseTableEditor; // Upgrade > Add new Features and Releases (modal)
        std::function<void(Order_scr &)> clearDetailsPanel;  // empty and hide the details panel
        std::function<void(Order_scr &, bool)> showDetailsPanel;  // refill it, visible or not
        std::function<bool()> orderFileCommandEnabled;       // the upgrade screen's order-file command
    };

    explicit Order_scr(LoadState &state, Commands commands = {}, QWidget *parent = nullptr);
    ~Order_scr() override;

    // The start-up sequence. False when the program is to end: another instance runs, or the user
    // chose to exit, or a step ended the program.
    bool Form_Load(const QStringList &arguments);
    // On every activation: the reload request and the start-up action (each once, run after the
    // activation has been handled), then the region-dependent state.
    void Form_Activate();
    // Shows the window centred on the screen it opens on, in front.
    void showCentred();

    LoadState &state() { return state_; }
    Commands &commands() { return commands_; }

    // --- Controls the load and the other windows drive ---
    script::Host &scriptControl() { return ScriptControl1_; }
    QComboBox *releaseList() const { return Release_; }
    QLineEdit *siteLocationBox() const { return customer_name_; }
    QPushButton *loadButton() const { return cmd_loadLOG_; }
    QFrame *detailsPanel() const { return pnlDetails_; }
    // The value panels of the details panel: "Release", "Generic", "System", "SiteId".
    QLabel *detailsValue(const QString &name) const;
    QTextEdit *reportSaveInfo() const { return ReportSaveInfo_; }

    // The wait panel of a load.
    void showWaitPanel(bool visible);
    bool waitPanelVisible() const;
    void setLoadStatus(const QString &step);              // lbuserInfoStatusLoading
    void setLoadProgress(qint64 value, qint64 maximum);   // ggLoad
    void setEscHintVisible(bool visible);                 // lbESC
    // lbuserInfo1, lbuserInfo2 (dark red) and lbuserInfo3.
    void setUserInfo(int line, const QString &text);
    // Enables or disables the window's commands and menus; the wait panel's ESC stays usable.
    void setCommandsEnabled(bool enabled);
    bool commandsEnabled() const;
    // The load button is the window's default button (Enter presses it) or not.
    void setLoadButtonDefault(bool isDefault);
    // Writes the save information (the list of the outputs just saved) and shows it.
    void setReportSaveInfo(const QString &text);

    // The status line's text.
    QString statusText() const;

    // The box's text that tells why a file a second start handed over was not loaded.
    static QString NotLoadedText(const QString &file, const QString &reason);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildWaitPanel();
    void placeWaitPanel();
    QSize waitPanelSize();
    void makeRoomForWaitPanel();

    // The start-up's System Defaults window: made (loaded) when missing, shown modally, closed.
    std::unique_ptr<sys_defaults_scr> makeSystemDefaults();
    shell::DefaultsOutcome showSystemDefaults();
    // A second start of the program knocked: the window in use comes to the front, restored.
    void comeToFront();
    // A second start handed a file to load: loaded as a command-line file when the main window is
    // free, else the user is told why it was not (after the load in progress, when one runs).
    void loadFromSecondStart(const QString &file);
    // Why a file handed over cannot be loaded now: empty when it can.
    QString busyReason() const;
    void tellNotLoaded(const QString &file, const QString &reason);
    void applyRegionState();
    void notAvailable(const QString &function);
    bool askExit();

    void cmd_loadLOG_Click();
    void cmd_load22extract_Click();
    void cmd_print_Click();
    void cmd_Exit_Click();
    void fil_print_Click();
    void fil_defaults_Click();
    void fil_end_Click();
    void add_new_rel_Click();
    void fil_help_on_trelvane_Click();
    void fil_about_Click();
    void cmdESC_Click();
    void ReportSaveInfo_Change();

    LoadState &state_;
    Commands commands_;
    shell::AdminLocks locks_;
    std::unique_ptr<shell::InstanceLock> instanceLock_;
    std::unique_ptr<shell::InstanceDoor> instanceDoor_;
    std::unique_ptr<sys_defaults_scr> startupDefaults_;
    QPointer<Signon_scr> about_;
    script::Host ScriptControl1_;
    bool changingSaveInfo_ = false;
    int loadsRunning_ = 0;                 // the load button's request is running
    QStringList notLoadedAfterLoad_;       // files handed over during a load, told when it ends
    bool exiting_ = false;

    QWidget *body_;
    QPushButton *cmd_load22extract_;
    QPushButton *cmd_loadLOG_;
    QPushButton *cmd_print_;
    QPushButton *cmd_exit_;
    QLineEdit *customer_name_;
    QLabel *Dayte_;
    QFrame *pnlDetails_;
    QLabel *lbSiteId_;
    QLabel *status_line_;
    QTextEdit *ReportSaveInfo_;
    QWidget *saveInfoSlot_;
    QComboBox *Release_;
    QLabel *Comments_;

    QFrame *panelWaitBack_;
    QLineEdit *lbuserInfo2_;
    QLabel *lbuserInfo1_;
    QLabel *lbuserInfo3_;
    QLabel *lbuserInfoStatusLoading_;
    QProgressBar *ggLoad_;
    QLabel *lbESC_;
    QPushButton *cmdESC_;

    QAction *fil_print_;
    QAction *fil_defaults_;
    QAction *fil_end_;
    QMenu *upgrade_;
    QAction *add_new_rel_;
    QAction *fil_help_on_trelvane_;
    QAction *fil_about_;
};
