// "Address Book": named connection bookmarks in the bookmark file. The user picks one to make it
// the current connection (OK copies the dialog's record into gConnection), or adds, updates,
// renames and removes bookmarks. Reading a Modem or Direct bookmark sets gPortSettings at once,
// so that change stays even after Cancel.
//
// Opened modal in three modes (glAddressBookMode): 1 from the connection dialog's button or
// menu, 2 from the terminal's menu, 3 from "&Save As..." (the current connection is kept in the
// fields, to be stored under a new name). On first use by a user it converts the previous
// release's bookmark file.
//
// Every change writes the complete file anew (see terminal/BookmarkFile.h), so a failure leaves
// the file as it was. Names are stored as typed, listed and looked up trimmed; Add and Rename
// select the trimmed name afterwards.
//
// Children by objectName: optType(0..2), cboSitesName, txtCust_Phone, txtServer_IP, txtLoginID,
// txtPwd, txtCustomField1, txtCustomField2, txtServerUserID, txtServerPwd, lbEmulation,
// lbPortModem, txtTelnetPortNo, cmdConfigure, cmd_add, cmd_Update, cmd_remove, cmd_Rename,
// cmd_ok, cmd_cancel(1), status_bar, and the labels named after the fields.
#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

#include "state/Connection.h"
#include "terminal/AddressBook.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmPortSettings;
struct LoadState;

class address_book_scr : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog (Form_Load).
    address_book_scr(LoadState &state, QWidget *parent = nullptr, frmPortSettings *portSettings = nullptr);

    // How the port settings dialog is shown (default: exec()).
    void setModalRunner(std::function<void(QDialog &)> runner) { runModal_ = std::move(runner); }
    const tConnection &record() const { return record_; }

    void optType_Click(int index);
    void cboSitesName_Change();
    void cboSitesName_Click();
    void cmd_add_Click();
    void cmd_Update_Click();
    void cmd_remove_Click();
    void cmd_Rename_Click();
    void cmd_ok_Click();
    void cmd_cancel_Click();
    void cmdConfigure_Click();

    bool Fill_cboSiteName(int type);
    bool fill_detailsFromCbo(int type, const QString &name);
    void PopulateAddressBookScreen();
    bool PABXSettingChanged() const;
    bool CheckBookmarkFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void editChanged();
    int selectedType() const;
    bool listed(const QString &name) const;
    void showButtons(bool entryListed, bool changed);
    void selectName(const QString &trimmedName);
    // The bookmark of the shown fields under the name; throws when a field cannot be stored.
    bookmarks::Bookmark shownBookmark(const QString &name) const;
    // The same, or nullopt after telling the user which field cannot be stored.
    std::optional<bookmarks::Bookmark> storableBookmark(const QString &name);
    // Rewrites the file without the bookmarks of the type and trimmed name; false (with the
    // not-found message) when there were none.
    bool removeFromBookmarkFile(const QString &name, int type);
    void message(const QString &text, int icon);
    addressbook::Files files() const;
    QString key() const;

    LoadState &state_;
    tConnection record_;
    QPointer<frmPortSettings> portSettings_;
    std::function<void(QDialog &)> runModal_;
    QMap<QObject *, QString> hints_;
    bool populating_ = false;

    std::array<QRadioButton *, 3> optType_{};
    QComboBox *cboSitesName_;
    QLineEdit *txtCust_Phone_;
    QLineEdit *txtServer_IP_;
    QLineEdit *txtLoginID_;
    QLineEdit *txtPwd_;
    QLineEdit *txtCustomField1_;
    QLineEdit *txtCustomField2_;
    QLineEdit *txtServerUserID_;
    QLineEdit *txtServerPwd_;
    QLineEdit *txtTelnetPortNo_;
    QLabel *lbEmulation_;
    QLabel *lbPortModem_;
    QLabel *lbcust_phone_;
    QLabel *lbServer_ip_;
    QLabel *lbServer_user_;
    QLabel *lbServer_pw_;
    QLabel *lblPortModem_;
    QLabel *lblPortTelnet_;
    QPushButton *cmdConfigure_;
    QPushButton *cmd_add_;
    QPushButton *cmd_Update_;
    QPushButton *cmd_remove_;
    QPushButton *cmd_Rename_;
    QPushButton *cmd_ok_;
    QPushButton *cmd_cancel_;
    QLabel *status_bar_;
};
