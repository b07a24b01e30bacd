// The "System Defaults" window: the site location (and through it the region), the user's
// details, the LOG file extension, the four favourite folders, the printer font, passive FTP, the
// telnet reader's Max. Buffer and two options of the upgrade screen.
//
// Making the window is its load: it reads every setting into the load state (shell/SystemDefaults.h),
// checks the favourite folders, fills the site list from the main reference database and selects
// the stored site. The start-up makes it hidden and shows it modally while no site location or no
// real e-mail address is set; the menu command "System Defaults" makes and shows it modally.
// OK checks, writes every setting, updates the load state and closes; Cancel and the close box
// close without writing. Closing refreshes the main window's details panel.
//
// Two administrator locks guard it: choosing "U.K. - BT" asks the site-lock password at OK, and
// editing Max. Buffer asks the buffer-lock password once per run. Both go through the masked
// password prompt; the entries are compared and dropped.
//
// Every question goes through platform::Prompter. Controls by objectName: cbCountry,
// txtUserDetails, cmdUserModif, outputext, grdPath, cmdPathModif, txtPrintFont, cmd_DefaultFont,
// cmd_FontChange, chkPassiveFTP, txtMaxBufferSearch, chkMaximizedUpgScreen, lbMaximizedUpgScreen,
// chkSLTCNTtableInReport, lbSLTCNTtableInReport, cmd_ok, cmd_cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "shell/Startup.h"
#include "shell/User.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
struct LoadState;

namespace shell {
struct AdminLocks;
}

class sys_defaults_scr : public QDialog {
    Q_OBJECT

public:
    // What the window changes in the main window.
    struct Host {
        std::function<void(const QString &)> setSiteLocationBox;  // the main window's site box
        std::function<void()> refreshDetailsPanel;                 // refill the details panel as it is
    };

    // Builds the window and runs its load. A site list that cannot be read is reported and ends
    // the program (shell::EndProgram); any other failure of the load is reported and the load
    // stops at that step.
    sys_defaults_scr(LoadState &state, shell::AdminLocks &locks, Host host, QWidget *parent = nullptr);
    ~sys_defaults_scr() override;

    // No site can be chosen: the site list is empty.
    bool siteListEmpty() const;
    // Shows the window modally (the start-up loops): Saved after OK, Closed after Cancel or the
    // close box, NoSites without showing when the site list is empty.
    shell::DefaultsOutcome showModal();

    // The window's own copy of the user's details.
    const clsUser &user() const { return mUser_; }

    // The grid's width in characters for the shortened folders.
    static constexpr int kPathWidth = 38;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void Form_Load();
    void Get_SiteList();
    void loadPathGridfromArray();
    void selectSite(const QString &site);

    void cbCountry_Click();
    void grdPath_Click();
    void grdPath_DblClick();
    void cmdPathModif_Click();
    void cmd_DefaultFont_Click();
    void cmd_FontChange_Click();
    void cmdUserModif_Click();
    void txtMaxBufferSearch_Change();
    void txtMaxBufferSearch_LostFocus();
    void outputext_LostFocus();
    void cmd_ok_Click();

    void showUserDetails();
    // The site the site box shows ("" when none is chosen).
    QString chosenSite() const;
    // The default site, its region and the UK-BT flag, from the site box.
    void takeDefaultSite();
    // The default site and region become the session's, shown in the main window's site box; the
    // user details become the session's user.
    void applyToSession();
    // A wrong administrator password (not a cancelled box) is told, with what stays as it was.
    void tellWrongPassword(const QString &entry, const QString &kept);

    LoadState &state_;
    shell::AdminLocks &locks_;
    Host host_;
    clsUser mUser_;
    QString mStoredSite_;
    bool detailsLaidOut_ = false;   // the details box has its width: its lines are shortened to it

    QComboBox *cbCountry_;
    QPlainTextEdit *txtUserDetails_;
    QPushButton *cmdUserModif_;
    QLineEdit *outputext_;
    QTableWidget *grdPath_;
    QPushButton *cmdPathModif_;
    QLineEdit *txtPrintFont_;
    QPushButton *cmd_DefaultFont_;
    QToolButton *cmd_FontChange_;
    QCheckBox *chkPassiveFTP_;
    QLineEdit *txtMaxBufferSearch_;
    QCheckBox *chkMaximizedUpgScreen_;
    QLabel *lbMaximizedUpgScreen_;
    QCheckBox *chkSLTCNTtableInReport_;
    QLabel *lbSLTCNTtableInReport_;
    QPushButton *cmd_ok_;
    QPushButton *cmd_cancel_;
};
