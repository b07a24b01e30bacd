// The "Load File" window: what the main window's load command is to load.
//
// Tab "Existing" browses the folders for a LOG file (drive, folder and file lists, the favourite
// LOG folder, the desktop, a file-type filter); a click on a folder lists its files, and a file's
// or a folder's path may be typed in "File name:"; tab "New" offers a new system by release (regions
// EUROPE and U.K. - BT) or an order file built by hand (regions CALA and NA). "Previous" offers the
// last LOG file again. The window leaves its answer in state.control.gLoadRequest (Kind, FileName, Release;
// never WorkFile) and remembers the last LOG file in the settings section LOGFile.
//
// The load request shows it modally and reads gLoadRequest afterwards:
//   Kind 0  Cancel or Esc (file name and release emptied), or the close box (both kept);
//   Kind 2  OK on tab "New" with a release: Release, and FileName "VNT34", "LARGE" or empty;
//   Kind 3  OK on tab "Existing": FileName the chosen file's full path;
//   Kind 4  OK on tab "New" for an order file built by hand: nothing else changes;
//   stored  "Previous", when the stored file still exists.
// Every message goes through platform::Prompter.
#pragma once

#include <QDialog>
#include <QStringList>

#include "dialogs/ui/ReleaseItems.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct LoadState;

class frmLoadOptions : public QDialog {
    Q_OBJECT

public:
    // The items of the release list (see shell/ui/ReleaseItems.h).
    using ReleaseSource = dialogs::ui::ReleaseSource;

    // Builds the window and runs its load step; a failure to read the releases is thrown. The
    // first form reads them from the release packaging table (state.env.gsReleaseDbPath).
    explicit frmLoadOptions(LoadState &state, QWidget *parent = nullptr);
    frmLoadOptions(LoadState &state, const ReleaseSource &releases, QWidget *parent = nullptr);

    // The folder the folder list shows.
    QString currentFolder() const { return folder_; }

    // Cancel, and Esc: kind 0 with file name and release emptied.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void formLoad(const ReleaseSource &releases);
    void applyRegion();
    void updateOkEnabled();

    void txtReleaseSel_Change();
    void cbFilter_Click(int index);
    void Drive1_Change(int index);
    void Dir1_Activated(QTreeWidgetItem *item);
    void Dir1_Change();
    void cmdFavorite_Click();
    void cmdDesktop_Click();
    void cmdLast_Click();
    void cmdOK_Click();

    // Shows the folder in the folder list (and its volume in the drive list) and lists its files.
    // Returns the failure's text when the folder does not exist; the lists then stay as they were.
    QString setFolder(const QString &path);
    // Selects the volume that holds path in the drive list without acting on the change.
    // Returns the failure's text when no volume holds it.
    QString selectDriveOf(const QString &path);
    void fillFolderList();
    void fillFileList();
    // The documents folder, shown when a drive cannot be used.
    void selectFallbackFolder();

    // The path a picked or typed name stands for: "~" is the home folder, a relative name is in
    // the folder shown.
    QString typedPath(const QString &text) const;

    // A refused OK: the text in a plain box titled with the bare application name.
    void refuse(const QString &text);
    // A file name that is not a LOG file to load: told why (missing, or a folder, a pipe, a device).
    void refuseFile(const QString &path);
    // Beep, then the text in an exclamation box titled gsAppTitle.
    void warn(const QString &text);

    LoadState &state_;
    QString folder_;        // the folder list's folder
    QString pattern_;       // the file list's pattern
    bool syncingDrive_ = false;

    QTabWidget *tbsOptions_ = nullptr;
    QLabel *lbRelease_ = nullptr;
    QListWidget *lstRelease_ = nullptr;
    QLabel *lbReleaseSel_ = nullptr;
    QLineEdit *txtReleaseSel_ = nullptr;
    QLabel *lbTypeOfSystem_ = nullptr;
    QRadioButton *optsystem0_ = nullptr;
    QRadioButton *optsystem1_ = nullptr;
    QButtonGroup *optsystem_ = nullptr;
    QLabel *lbAdviceTLIfile_ = nullptr;
    QCheckBox *chkAgree_ = nullptr;
    QComboBox *Drive1_ = nullptr;
    QTreeWidget *Dir1_ = nullptr;
    QListWidget *File1_ = nullptr;
    QToolButton *cmdFavorite_ = nullptr;
    QToolButton *cmdDesktop_ = nullptr;
    QLineEdit *txtFilename_ = nullptr;
    QComboBox *cbFilter_ = nullptr;
    QPushButton *cmdLast_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
};
