// "Address Book".
#include "terminal/ui/address_book_scr.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "order/Scrambler.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"
#include "platform/StorageError.h"
#include "terminal/BookmarkFile.h"
#include "terminal/ui/frmPortSettings.h"

namespace {

platform::Prompter &prompter() { return platform::Prompter::instance(); }

const QString kDirect = QStringLiteral("Direct to Com");

// Shown for the record's emulation index; any other value is "Auto".
QString EmulationName(int32_t index) {
    // The range test at the return keeps the index inside this array: 3 shows VT100, while -1 or 8
    // falls back to the first name.
    static const char *const kNames[] = {"Auto", "TTY", "VT52", "VT100", "VT220-7 Bits", "VT220-8 Bits", "VT320-7 Bits", "VT320-8 Bits"};
    return QString::fromLatin1(index >= 1 && index <= 7 ? kNames[index] : kNames[0]);
}

const QString kUpdateFailed = QStringLiteral("Trelvane has encountered a problem while\rupdating Bookmark.");
const QString kRemoveFailed = QStringLiteral(
    "Trelvane has encountered a problem while\rtrying to remove this item from the list.\r\rCheck to ensure Customer details are valid.");
const QString kRenameFailed = QStringLiteral("Trelvane has encountered a problem while\rrenaming the current entry.\r");
const QString kNoChange = QStringLiteral("No change made to the address book");

// A failure's text, followed by the folder and the cause of a file that could not be written.
QString WithCause(const QString &text, const std::exception_ptr &failure) {
    // Only a storage fault adds anything; for other errors the caller's text is shown unchanged.
    if (const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(failure))
        return text + QStringLiteral("\r\r") + fault->text();
    return text;
}

}  // namespace

// The dialog works on record_, its own copy of the connection, and cmd_ok_Click hands that back to
// gConnection. The fields are filled from record_ and compared with it to decide which buttons
// show; the bookmark file is read anew for each lookup or change. buildControls must run before
// Form_Load, which checks a type button and so sets off handlers that use the controls. runModal_
// holds the call that shows the port dialog, so it can be replaced.
address_book_scr::address_book_scr(LoadState &state, QWidget *parent, frmPortSettings *portSettings)
    : QDialog(parent), state_(state), portSettings_(portSettings), runModal_([](QDialog &d) { d.exec(); }) {
    setObjectName(QStringLiteral("address_book_scr"));
    setWindowTitle(QStringLiteral("Address Book"));
    setModal(true);
    buildControls();
    Form_Load();
}

void address_book_scr::buildControls() {
    auto label = [this](const char16_t *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf16(name));
        return l;
    };
    auto edit = [this](const char16_t *name, bool masked = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf16(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    auto button = [this](const char16_t *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf16(name));
        return b;
    };
    auto *types = new QHBoxLayout;
    const char *typeNames[] = {"Modem", "Direct", "Telnet"};
    for (int i = 0; i < 3; ++i) {
        optType_[i] = new QRadioButton(QString::fromLatin1(typeNames[i]), this);
        optType_[i]->setObjectName(QStringLiteral("optType(%1)").arg(i));
        types->addWidget(optType_[i]);
        // toggled fires for the button that loses the check as well as for the one that gains it;
        // the test on the state makes optType_Click run once per change, for the new type.
        connect(optType_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optType_Click(i);
        });
    }
    cboSitesName_ = new QComboBox(this);
    cboSitesName_->setObjectName(QStringLiteral("cboSitesName"));
    cboSitesName_->setEditable(true);
    // Without this, pressing Enter in the edit box would add the typed text to the list, and
    // listed() would then take a name that was never stored for an existing bookmark.
    cboSitesName_->setInsertPolicy(QComboBox::NoInsert);
    txtCust_Phone_ = edit(u"txtCust_Phone");
    txtServer_IP_ = edit(u"txtServer_IP");
    txtLoginID_ = edit(u"txtLoginID");
    txtPwd_ = edit(u"txtPwd", true);
    txtCustomField1_ = edit(u"txtCustomField1");
    txtCustomField2_ = edit(u"txtCustomField2", true);
    txtServerUserID_ = edit(u"txtServerUserID");
    txtServerPwd_ = edit(u"txtServerPwd", true);
    txtTelnetPortNo_ = edit(u"txtTelnetPortNo");
    txtTelnetPortNo_->setMaxLength(5);   // every TCP port, up to 65535
    // The emulation and the port are shown, not edited here: sunken like a field.
    lbEmulation_ = label(u"lbEmulation", QString());
    lbPortModem_ = label(u"lbPortModem", QString());
    for (QLabel *shown : {lbEmulation_, lbPortModem_})
        shown->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lbcust_phone_ = label(u"lbcust_phone", QStringLiteral("PhoneNo"));
    lbServer_ip_ = label(u"lbServer_ip", QStringLiteral("Server Name/IP"));
    lbServer_user_ = label(u"lbServer_user", QStringLiteral("Server User"));
    lbServer_pw_ = label(u"lbServer_pw", QStringLiteral("Server Pwd"));
    lblPortModem_ = label(u"lblPortModem", QStringLiteral("Com Port"));
    lblPortTelnet_ = label(u"lblPortTelnet", QStringLiteral("Telnet Port"));
    cmdConfigure_ = button(u"cmdConfigure", QStringLiteral("&Configure..."));
    cmd_add_ = button(u"cmd_add", QStringLiteral("&Add"));
    cmd_Update_ = button(u"cmd_Update", QStringLiteral("&Update"));
    cmd_remove_ = button(u"cmd_remove", QStringLiteral("&Remove"));
    cmd_Rename_ = button(u"cmd_Rename", QStringLiteral("Re&name"));
    cmd_ok_ = button(u"cmd_ok", QStringLiteral("&OK"));
    // Alt+C is Configure's; Esc cancels as well.
    cmd_cancel_ = button(u"cmd_cancel(1)", QStringLiteral("Cance&l"));
    status_bar_ = label(u"status_bar", QString());
    status_bar_->setFrameShape(QFrame::Panel);
    status_bar_->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one label and field and moves to the next row. The rows written out by hand below do
    // not use it because two pairs have to share a row.
    auto put = [&](QLabel *l, QWidget *w) {
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    put(label(u"lbcust_name", QStringLiteral("Customer Name")), cboSitesName_);
    lbcust_phone_->setBuddy(txtCust_Phone_);
    lbServer_ip_->setBuddy(txtServer_IP_);
    lblPortTelnet_->setBuddy(txtTelnetPortNo_);
    // The phone number and the server name occupy the same cells. optType_Click shows the one for
    // modem and the other for telnet, never both, and hides both for the direct type.
    grid->addWidget(lbcust_phone_, row, 0);
    grid->addWidget(txtCust_Phone_, row, 1);
    grid->addWidget(lbServer_ip_, row, 0);
    grid->addWidget(txtServer_IP_, row, 1);
    ++row;
    put(label(u"lb_LoginID", QStringLiteral("Login ID")), txtLoginID_);
    put(label(u"lbcust_pw", QStringLiteral("Password")), txtPwd_);
    put(label(u"lbCustom1", QStringLiteral("Custom Field 1")), txtCustomField1_);
    put(label(u"lbCustom2", QStringLiteral("Custom Field 2")), txtCustomField2_);
    put(lbServer_user_, txtServerUserID_);
    put(lbServer_pw_, txtServerPwd_);
    put(label(u"lblEmulation", QStringLiteral("Emulation")), lbEmulation_);
    // Here too two pairs share the cells: the com port for modem and direct, the telnet port for
    // telnet.
    grid->addWidget(lblPortModem_, row, 0);
    grid->addWidget(lbPortModem_, row, 1);
    grid->addWidget(lblPortTelnet_, row, 0);
    grid->addWidget(txtTelnetPortNo_, row, 1);
    grid->addWidget(cmdConfigure_, row, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmd_add_, cmd_Update_, cmd_remove_, cmd_Rename_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmd_ok_);
    buttons->addWidget(cmd_cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(types);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(status_bar_);

    // editTextChanged comes for typing and for text set by code, activated only when the user
    // picks an item. Code that changes the list therefore has to block the signals or call the
    // click handler itself.
    connect(cboSitesName_, &QComboBox::editTextChanged, this, &address_book_scr::cboSitesName_Change);
    connect(cboSitesName_, &QComboBox::activated, this, &address_book_scr::cboSitesName_Click);
    // textChanged also fires for setText, which is why PopulateAddressBookScreen raises
    // populating_ while it fills these fields.
    for (QLineEdit *e : {txtCust_Phone_, txtCustomField1_, txtCustomField2_, txtLoginID_, txtPwd_, txtServer_IP_, txtServerPwd_,
                         txtServerUserID_, txtTelnetPortNo_})
        connect(e, &QLineEdit::textChanged, this, &address_book_scr::editChanged);
    connect(cmd_add_, &QPushButton::clicked, this, &address_book_scr::cmd_add_Click);
    connect(cmd_Update_, &QPushButton::clicked, this, &address_book_scr::cmd_Update_Click);
    connect(cmd_remove_, &QPushButton::clicked, this, &address_book_scr::cmd_remove_Click);
    connect(cmd_Rename_, &QPushButton::clicked, this, &address_book_scr::cmd_Rename_Click);
    connect(cmd_ok_, &QPushButton::clicked, this, &address_book_scr::cmd_ok_Click);
    connect(cmd_cancel_, &QPushButton::clicked, this, &address_book_scr::cmd_cancel_Click);
    connect(cmdConfigure_, &QPushButton::clicked, this, &address_book_scr::cmdConfigure_Click);

    // The keys are the widgets themselves, so the map can be filled only after they exist. The
    // loop below puts the event filter on the widgets listed here, and eventFilter looks its text
    // up by the same pointer.
    hints_ = {
        {cboSitesName_, QStringLiteral("Label identifying uniquely the connection")},
        {txtCust_Phone_, QStringLiteral("Phone No of the Quorvel 1")},
        {txtLoginID_, QStringLiteral("Quorvel 1 Login name")},
        {txtPwd_, QStringLiteral("Quorvel 1 Password")},
        {txtServer_IP_, QStringLiteral("IP address or name of the server")},
        {txtServerUserID_, QStringLiteral("Server Login Name")},
        {txtServerPwd_, QStringLiteral("Server Password")},
        {txtCustomField1_, QStringLiteral("Information saved in the bookmark - Use it for Scripts")},
        {txtCustomField2_, QStringLiteral("Encrypted information saved in the bookmark - Use it for Scripts")},
        {cmd_add_, QStringLiteral("Add the specified Customer details to the Address Book List")},
        {cmd_remove_, QStringLiteral("Remove the specified Customer details from the Address Book List")},
        {cmd_Rename_, QStringLiteral("Rename the current connection")},
        {cmd_cancel_, QStringLiteral("Exit without saving the modifications to the Address Book")},
        {this, QStringLiteral("Enter a customer Name, No. and System Password to add to / remove from List")},
    };
    for (auto it = hints_.cbegin(); it != hints_.cend(); ++it) {
        if (auto *w = qobject_cast<QWidget *>(it.key())) {
            w->installEventFilter(this);
            // Without mouse tracking a widget gets move events only while a button is held down,
            // and its hint would not appear on hovering. The combo box is left out because
            // eventFilter ignores moves over it.
            if (it.key() != cboSitesName_)
                w->setMouseTracking(true);
        }
    }
}

// Shows the hint of the widget that gets the focus or lies under the mouse, and the dialog's own
// hint when its window is activated. A hint stays until another replaces it. The event is always
// passed on to QDialog, so nothing is swallowed here.
bool address_book_scr::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool focus = type == QEvent::FocusIn || (watched == this && type == QEvent::WindowActivate);
    const bool move = type == QEvent::MouseMove && watched != cboSitesName_ && watched != this;
    if ((focus || move) && hints_.contains(watched))
        status_bar_->setText(hints_.value(watched));
    return QDialog::eventFilter(watched, event);
}

void address_book_scr::message(const QString &text, int icon) {
    prompter().message(text, platform::Buttons::OK, static_cast<platform::Icon>(icon), state_.env.gsAppTitle);
}

addressbook::Files address_book_scr::files() const {
    return {state_.env.gsBookmarkFile, state_.env.gsBookmarkIniFile, state_.env.gsBookmarkFile60};
}

QString address_book_scr::key() const { return modTools::XorKeySetting(); }

// ---- opening and the type ----

void address_book_scr::Form_Load() {
    try {
        namespace bk = settingskeys::bookmark;
        // The setting marks the conversion as done and is saved only when ConvertBookmarkFile
        // reports success; otherwise the next opening tries again as long as the old file exists.
        if (!platform::Settings::getBool(settingskeys::kBookmark, bk::kConvertfromTL60, false) &&
            QFileInfo::exists(state_.env.gsBookmarkFile60)) {
            try {
                if (addressbook::ConvertBookmarkFile(state_.env.gsBookmarkFile60, state_.env.gsBookmarkFile))
                    platform::Settings::saveBool(settingskeys::kBookmark, bk::kConvertfromTL60, true);
            } catch (const platform::Error &e) {
                // This one error is passed over so that the dialog still loads; any other goes to
                // the outer handler and skips the rest of the loading.
                if (e.number() != platform::vberr::kBadFileNameOrNumber)
                    throw;
            }
        }
        setCursor(Qt::WaitCursor);
        record_ = state_.terminal.gConnection;
        // A type outside 0 to 2 is treated as 0, which keeps the index within optType_.
        const int type = record_.ConnType >= 0 && record_.ConnType <= 2 ? record_.ConnType : 0;
        // setChecked on a button that is already checked emits no toggled signal, so the handler
        // is called directly in that case. Otherwise the signal calls it, and either way it runs
        // once.
        if (optType_[static_cast<std::size_t>(type)]->isChecked())
            optType_Click(type);
        else
            optType_[static_cast<std::size_t>(type)]->setChecked(true);
        // Reset only after the type has been chosen, because optType_Click reads the mode to
        // decide whether record_ is kept.
        state_.terminal.glAddressBookMode = 0;
        unsetCursor();
        showButtons(false, false);
    } catch (...) {
        message(platform::Caught().description, static_cast<int>(platform::Icon::Exclamation));
        unsetCursor();
    }
}

// The telnet type is the fallback: 2 is returned whenever neither of the first two buttons is
// checked.
int address_book_scr::selectedType() const {
    if (optType_[0]->isChecked())
        return 0;
    return optType_[1]->isChecked() ? 1 : 2;
}

// Switches the form to a connection type: sets which fields show, normally empties record_,
// reloads the list with the names of that type and fills the fields. Modem (0) shows the phone
// number and com port, direct (1) the com port alone, telnet (2) the server fields and telnet
// port.
void address_book_scr::optType_Click(int index) {
    const bool modem = index == 0;
    const bool telnet = index == 2;
    txtCust_Phone_->setVisible(modem);
    lbcust_phone_->setVisible(modem);
    for (QWidget *w : {static_cast<QWidget *>(lbPortModem_), static_cast<QWidget *>(lblPortModem_), static_cast<QWidget *>(cmdConfigure_)})
        w->setVisible(!telnet);
    for (QWidget *w : {static_cast<QWidget *>(txtServer_IP_), static_cast<QWidget *>(lbServer_ip_),
                       static_cast<QWidget *>(txtServerUserID_), static_cast<QWidget *>(lbServer_user_),
                       static_cast<QWidget *>(txtServerPwd_), static_cast<QWidget *>(lbServer_pw_),
                       static_cast<QWidget *>(txtTelnetPortNo_), static_cast<QWidget *>(lblPortTelnet_)})
        w->setVisible(telnet);
    int32_t &mode = state_.terminal.glAddressBookMode;
    // Mode 3 keeps the connection already in record_, so that the dialog can open on it. It holds
    // for one successful switch: the end of this method sets it to 1, and from then on changing
    // the type clears the record.
    if (mode != 3)
        modTools::ClearConnectionRecord(record_);
    // The emulation and the port show also when the list of names cannot be read.
    lbEmulation_->setText(EmulationName(record_.Emulation));
    if (!telnet)
        lbPortModem_->setText(kDirect + QString::number(state_.terminal.gPortSettings.CommPort));
    // When the names cannot be read, the method stops before it changes the record's type, the
    // fields or the mode.
    if (!Fill_cboSiteName(index))
        return;
    // Must be set before the fields are filled, because PopulateAddressBookScreen chooses between
    // server and phone fields by ConnType.
    record_.ConnType = index;
    PopulateAddressBookScreen();
    cboSitesName_->setFocus();
    if (mode == 3)
        mode = 1;
}

// ---- the list and one bookmark ----

bool address_book_scr::Fill_cboSiteName(int type) {
    QStringList names;
    bool ok = true;
    try {
        for (const bookmarks::Bookmark &b : bookmarks::Read(state_.env.gsBookmarkFile).bookmarks)
            if (b.type == type)
                names << vb::Trim(b.name);
    } catch (const platform::Error &) {
        ok = false;
    }
    // Case is ignored for the order only; listed() still tells "Acme" from "acme".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString text = cboSitesName_->currentText();
    {
        // Clearing and refilling changes the edit text several times. Unblocked, each change would
        // run cboSitesName_Change, which could load the details of an entry that is current only
        // in passing.
        const QSignalBlocker block(cboSitesName_);
        cboSitesName_->clear();
        cboSitesName_->addItems(names);
        // Adding items to an empty combo box makes the first one current, so the selection is
        // taken back before the text is set.
        cboSitesName_->setCurrentIndex(-1);
        cboSitesName_->setEditText(ok ? QString() : text);
    }
    if (!ok)
        CheckBookmarkFile();
    return ok;
}

bool address_book_scr::CheckBookmarkFile() { return addressbook::CheckBookmarkFile(files(), state_.env.gsAppTitle); }

// The match is exact, including case and blanks, while the list holds trimmed names. A name typed
// with a leading blank is therefore found only if the caller trims it first.
bool address_book_scr::listed(const QString &name) const { return cboSitesName_->findText(name, Qt::MatchExactly) >= 0; }

// Loads the first bookmark with this type and trimmed name into record_ and gives true. The fields
// are not touched, so the caller has to follow with PopulateAddressBookScreen. A blank name gives
// false without reading the file.
bool address_book_scr::fill_detailsFromCbo(int type, const QString &name) {
    if (vb::Trim(name).isEmpty())
        return false;
    try {
        const bookmarks::Contents contents = bookmarks::Read(state_.env.gsBookmarkFile);
        for (const bookmarks::Bookmark &b : contents.bookmarks) {
            if (b.type == type && vb::Trim(b.name) == name) {
                addressbook::ToRecord(b, key(), record_, state_.terminal.gPortSettings);
                return true;
            }
        }
        // A name that is not in the file is raised as an error so that it takes the same path as a
        // failed read: a message, then false.
        throw platform::VbError(platform::vberr::kInputPastEndOfFile);
    } catch (const platform::Error &e) {
        // A missing file brings no message; an empty one is created in its place, and the lookup
        // still gives false.
        if (e.number() == platform::vberr::kFileNotFound) {
            // Made exclusively and owner-only: never through a symbolic link at the name.
            QFile created(state_.env.gsBookmarkFile);
            created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            message(e.description(), static_cast<int>(platform::Icon::Critical));
        }
        return false;
    }
}

void address_book_scr::PopulateAddressBookScreen() {
    // Each setText below triggers editChanged, which would compare half-filled fields with the
    // record and make the buttons flicker between states. The flag holds that back, and a single
    // editChanged at the end judges the finished form.
    populating_ = true;
    txtLoginID_->setText(record_.PbxUser);
    txtPwd_->setText(record_.PbxPwd);
    txtCustomField1_->setText(record_.CustomField1);
    txtCustomField2_->setText(record_.CustomField2);
    lbEmulation_->setText(EmulationName(record_.Emulation));
    if (record_.ConnType == conntype::kTelnet) {
        txtServer_IP_->setText(record_.PhoneOrHost);
        txtTelnetPortNo_->setText(QString::number(record_.TelnetPort));
        txtServerUserID_->setText(record_.ServerUser);
        txtServerPwd_->setText(record_.ServerPwd);
    } else {
        txtCust_Phone_->setText(record_.PhoneOrHost);
        lbPortModem_->setText(kDirect + QString::number(state_.terminal.gPortSettings.CommPort));
    }
    populating_ = false;
    editChanged();
}

// ---- edits and the buttons ----

bool address_book_scr::PABXSettingChanged() const {
    const tConnection &r = record_;
    if (r.ConnType == conntype::kTelnet)
        return txtServerPwd_->text() != r.ServerPwd || txtServerUserID_->text() != r.ServerUser ||
               txtLoginID_->text() != r.PbxUser || txtPwd_->text() != r.PbxPwd || txtServer_IP_->text() != r.PhoneOrHost ||
               txtCustomField1_->text() != r.CustomField1 || txtCustomField2_->text() != r.CustomField2 ||
               vb::Trim(QString::number(r.TelnetPort)) != txtTelnetPortNo_->text();
    return txtCustomField2_->text() != r.CustomField2 || txtCustomField1_->text() != r.CustomField1 ||
           txtLoginID_->text() != r.PbxUser || txtPwd_->text() != r.PbxPwd || txtCust_Phone_->text() != r.PhoneOrHost;
}

// Sets one of three states: an unlisted name offers Add, a listed one with unchanged fields
// Remove, and a listed one with changed fields Update. cmd_ok_Click reads this visibility back to
// decide what to ask, so hiding one of these buttons for another reason would change what OK does.
void address_book_scr::showButtons(bool entryListed, bool changed) {
    cmd_add_->setVisible(!entryListed);
    cmd_remove_->setVisible(entryListed && !changed);
    cmd_Update_->setVisible(entryListed && changed);
    cmd_Rename_->setEnabled(entryListed);
}

void address_book_scr::editChanged() {
    if (populating_)
        return;
    // The name is trimmed to match the list. For an unlisted name the fields are not compared at
    // all, since Add is offered whatever they hold.
    const bool entryListed = listed(vb::Trim(cboSitesName_->currentText()));
    showButtons(entryListed, entryListed && PABXSettingChanged());
}

// Runs for each change of the name text. As soon as the text equals a listed name, that bookmark's
// details replace the fields. For any other text the fields stay, so a new entry can be made from
// the values on screen.
void address_book_scr::cboSitesName_Change() {
    const QString text = cboSitesName_->currentText();
    if (listed(text)) {
        showButtons(true, false);
        if (fill_detailsFromCbo(record_.ConnType, text))
            PopulateAddressBookScreen();
    } else {
        showButtons(false, false);
    }
}

// activated is emitted even when the user picks the entry that is already current, where the text
// does not change. Loading here brings the stored values back over any edits in that case too.
void address_book_scr::cboSitesName_Click() {
    fill_detailsFromCbo(selectedType(), cboSitesName_->currentText());
    PopulateAddressBookScreen();
    cboSitesName_Change();
}

void address_book_scr::selectName(const QString &trimmedName) {
    const int index = cboSitesName_->findText(trimmedName, Qt::MatchExactly);
    if (index < 0)
        return;
    // setCurrentIndex does not emit activated, which is why the click handler is called by hand.
    cboSitesName_->setCurrentIndex(index);
    cboSitesName_Click();
}

// ---- add, update, remove, rename ----

bookmarks::Bookmark address_book_scr::shownBookmark(const QString &name) const {
    const int type = selectedType();
    // Starts from a copy of record_ so that values without an input field here, such as the
    // emulation, carry over into the bookmark. The user's edits go into the copy; record_ itself
    // stays as loaded.
    tConnection shown = record_;
    // The meaning of PhoneOrHost depends on the type: the server for telnet, the phone number for
    // modem, and empty for direct.
    shown.PhoneOrHost = type == conntype::kTelnet ? txtServer_IP_->text() : type == conntype::kModem ? txtCust_Phone_->text() : QString();
    shown.PbxUser = txtLoginID_->text();
    shown.PbxPwd = txtPwd_->text();
    shown.ServerUser = txtServerUserID_->text();
    shown.ServerPwd = txtServerPwd_->text();
    shown.CustomField1 = txtCustomField1_->text();
    shown.CustomField2 = txtCustomField2_->text();
    return addressbook::FromRecord(shown, state_.terminal.gPortSettings, type, name, vb::Val(txtTelnetPortNo_->text()), key());
}

// Add and rename call this before they ask about replacing or open the file, so a field that
// cannot be stored ends the action with a message and nothing changed. An empty result means the
// user has already been told.
std::optional<bookmarks::Bookmark> address_book_scr::storableBookmark(const QString &name) {
    try {
        return shownBookmark(name);
    } catch (const platform::Error &e) {
        // A field that cannot be stored: nothing is written, the user is told which one.
        message(e.description(), static_cast<int>(platform::Icon::Exclamation));
        return std::nullopt;
    }
}

// Serves both Add and Update. It checks the required fields, builds the bookmark, asks before
// replacing a listed name, writes the file, then refills the list and selects the entry, which
// loads the stored values back into record_. Each failure returns early with the fields still as
// typed.
void address_book_scr::cmd_add_Click() {
    const QString name = cboSitesName_->currentText();
    if (name.isEmpty()) {
        message(QStringLiteral("There is no customer name entered\r- Enter a valid name and retry"),
                static_cast<int>(platform::Icon::Exclamation));
        cboSitesName_->setFocus();
        return;
    }
    // isHidden tells whether the field itself was hidden by optType_Click. isVisible would also be
    // false while the dialog is not on screen, and the check would then be skipped.
    if (!txtCust_Phone_->isHidden() && txtCust_Phone_->text().isEmpty()) {
        message(QStringLiteral("The value entered for the\rSystem Phone Number is invalid.\r\rEnter a valid Phone Number and retry"),
                static_cast<int>(platform::Icon::Exclamation));
        txtCust_Phone_->setFocus();
        return;
    }
    if (record_.ConnType == conntype::kTelnet && txtServer_IP_->text().isEmpty()) {
        message(QStringLiteral("The value entered for the\rServer Name is not valid.\r\rEnter a valid Server Name and retry"),
                static_cast<int>(platform::Icon::Exclamation));
        txtServer_IP_->setFocus();
        return;
    }
    const int type = selectedType();
    const std::optional<bookmarks::Bookmark> added = storableBookmark(name);
    if (!added)
        return;
    const QString trimmed = vb::Trim(name);
    if (listed(trimmed) && !prompter().askYesNo(QStringLiteral("Do you want to replace the existing Bookmark"), state_.env.gsAppTitle))
        return;
    try {
        // The file is read again right before the change, so entries stored since the list was
        // filled are kept.
        bookmarks::Contents contents = bookmarks::ReadForChange(state_.env.gsBookmarkFile);
        // Dropping every match before appending leaves exactly one entry for this type and name,
        // even if the file held duplicates. The replaced entry moves to the end of the file, which
        // does not show because the list is sorted.
        std::erase_if(contents.bookmarks, [&](const bookmarks::Bookmark &b) { return bookmarks::Matches(b, type, trimmed); });
        contents.bookmarks.push_back(*added);
        bookmarks::Write(state_.env.gsBookmarkFile, contents);
    } catch (const platform::Error &) {
        message(WithCause(kUpdateFailed, std::current_exception()), static_cast<int>(platform::Icon::Exclamation));
        return;
    }
    // At this point the bookmark is already written; a failure here concerns only reading the list
    // back.
    if (!Fill_cboSiteName(record_.ConnType)) {
        message(kUpdateFailed, static_cast<int>(platform::Icon::Exclamation));
        return;
    }
    message(QStringLiteral("Entry Added"), static_cast<int>(platform::Icon::Information));
    selectName(trimmed);
}

void address_book_scr::cmd_Update_Click() { cmd_add_Click(); }

// Gives true after the file has been written without the entry. When nothing matches, it shows a
// message and gives false without writing. Read and write errors are left to the caller.
bool address_book_scr::removeFromBookmarkFile(const QString &name, int type) {
    bookmarks::Contents contents = bookmarks::Read(state_.env.gsBookmarkFile);
    const std::size_t removed =
        std::erase_if(contents.bookmarks, [&](const bookmarks::Bookmark &b) { return bookmarks::Matches(b, type, name); });
    if (removed == 0) {
        message(u'%' + name + QStringLiteral("% has not been found\rNo change done"), static_cast<int>(platform::Icon::Exclamation));
        return false;
    }
    bookmarks::Write(state_.env.gsBookmarkFile, contents);
    return true;
}

void address_book_scr::cmd_remove_Click() {
    const QString name = cboSitesName_->currentText();
    if (vb::Trim(name).isEmpty()) {
        message(QStringLiteral("Select a Connection Name first"), static_cast<int>(platform::Icon::Information));
        return;
    }
    if (prompter().message(QStringLiteral("Trelvane will remove \" ") + name + QStringLiteral(" \" "), platform::Buttons::OKCancel,
                           platform::Icon::Information, state_.env.gsAppTitle) != platform::Answer::OK)
        return;
    // Stays null when the removal raised no error and only the refilling of the list failed, so
    // both cases can share the message at the end.
    std::exception_ptr failure;
    try {
        removeFromBookmarkFile(name, selectedType());
        if (Fill_cboSiteName(selectedType()))
            return;
    } catch (const platform::Error &) {
        failure = std::current_exception();
    }
    message(WithCause(kRemoveFailed, failure), static_cast<int>(platform::Icon::Exclamation));
}

void address_book_scr::cmd_Rename_Click() {
    const QString current = cboSitesName_->currentText();
    if (vb::Trim(current).isEmpty()) {
        message(QStringLiteral("Select a Connection Name first"), static_cast<int>(platform::Icon::Information));
        return;
    }
    platform::InputRequest request;
    request.prompt = QStringLiteral("Enter new name for the connection");
    request.title = QStringLiteral("Renaming a connection");
    request.defaultText = current;
    const std::optional<QString> answer = prompter().input(request);
    // Cancelling, an empty answer and the same name all count as no change. The comparison is
    // exact, so changing only the case of a letter is a rename.
    if (!answer || answer->isEmpty() || *answer == current) {
        message(kNoChange, static_cast<int>(platform::Icon::Information));
        return;
    }
    const QString newName = *answer;
    const int type = selectedType();
    // Built from the fields on screen, not from the stored entry, so edits that were not yet saved
    // are written together with the new name.
    const std::optional<bookmarks::Bookmark> renamed = storableBookmark(newName);
    if (!renamed)
        return;
    // Remembered before the file is changed, because it decides both whether to ask and whether an
    // entry with the new name has to be erased.
    const bool replace = listed(newName);
    if (replace && !prompter().askYesNo(u'"' + newName + QStringLiteral("\" already exists in your address book\rDo you want to replace the existing entry"),
                                        state_.env.gsAppTitle)) {
        message(kNoChange, static_cast<int>(platform::Icon::Information));
        return;
    }
    try {
        bookmarks::Contents contents = bookmarks::ReadForChange(state_.env.gsBookmarkFile);
        if (replace)
            std::erase_if(contents.bookmarks, [&](const bookmarks::Bookmark &b) { return bookmarks::Matches(b, type, newName); });
        // The old entries go before the new one is added, so a new name that differs from the
        // old only by blanks keeps the renamed entry.
        const std::size_t old =
            std::erase_if(contents.bookmarks, [&](const bookmarks::Bookmark &b) { return bookmarks::Matches(b, type, current); });
        contents.bookmarks.push_back(*renamed);
        bookmarks::Write(state_.env.gsBookmarkFile, contents);
        if (old == 0)
            message(u'%' + current + QStringLiteral("% has not been found\rNo change done"), static_cast<int>(platform::Icon::Exclamation));
    } catch (const platform::Error &) {
        message(WithCause(kRenameFailed, std::current_exception()), static_cast<int>(platform::Icon::Exclamation));
        return;
    }
    if (!Fill_cboSiteName(type)) {
        message(kRenameFailed, static_cast<int>(platform::Icon::Exclamation));
        return;
    }
    // The list holds trimmed names, so the new name has to be trimmed to be found.
    selectName(vb::Trim(newName));
}

// ---- closing ----

void address_book_scr::cmd_ok_Click() {
    const QString name = cboSitesName_->currentText();
    auto ask = [&](const QString &verb) {
        return prompter().askYesNo(QStringLiteral("Do you want to ") + verb + QStringLiteral(" \" ") + name +
                                       QStringLiteral(" \"  before exiting ? "),
                                   state_.env.gsAppTitle);
    };
    if (!cmd_add_->isHidden() && !name.isEmpty()) {
        if (ask(QStringLiteral("save ")))
            cmd_add_Click();
    } else if (!cmd_Update_->isHidden()) {
        if (ask(QStringLiteral("update ")))
            cmd_Update_Click();
    }
    state_.terminal.gConnection = record_;
    unsetCursor();
    accept();
}

// gConnection is written only by OK, so it keeps its old value here. Bookmarks already added,
// updated, renamed or removed stay that way, because those buttons write the file at once.
void address_book_scr::cmd_cancel_Click() { reject(); }

void address_book_scr::cmdConfigure_Click() {
    // Created on first use unless one was passed in, then reused. This dialog is its parent, so Qt
    // deletes it together with the address book.
    if (!portSettings_)
        portSettings_ = new frmPortSettings(state_, this);
    runModal_(*portSettings_);
}
