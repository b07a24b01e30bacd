// "Connection Details".
#include "terminal/ui/frmProperty.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/ui/WindowCare.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"
#include "terminal/CaptureFile.h"
#include "terminal/PropertySettings.h"
#include "terminal/ui/Modem_scr.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmPortSettings.h"
#include "terminal/ui/frmTerminal.h"

namespace {

// ORDER EMULATIONS: the list index is gConnection.Emulation; the VT emulation number is the
// index - 1 (Auto: 3 on a serial line, unchanged on telnet).
const char *const kEmulations[] = {"Auto",         "vTty", "vt52", "vt100", "vt220 7 bits only", "vt220 8 bits",
                                   "vt320 7 bits only", "vt320 8 bits"};

// The 20 seconds are those of setTimeout(20000) in connectTelnet; change the two together.
const QString kWaitText = QStringLiteral("Please, Wait for connection established (Time Out after 20 sec.)");

}  // namespace

// The connection window: its fields write straight into gConnection, the type buttons decide which
// fields show, and OK opens the line and hands over to the terminal window. The controls are built
// before Form_Load, which fills the emulation list. Dialogs run through runModal_, which defaults
// to exec.
frmProperty::frmProperty(LoadState &state, QWidget *mainWindow, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinimizeButtonHint),
      state_(state), mainWindow_(mainWindow), runModal_([](QDialog &d) { d.exec(); }) {
    setObjectName(QStringLiteral("frmProperty"));
    setWindowTitle(QStringLiteral("Connection Details"));
    buildControls();
    buildMenus();
    Form_Load();
    // As large as what the connection type shows needs, and no larger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmProperty *frmProperty::OpenModeless(LoadState &state, QWidget *mainWindow) {
    auto *dialog = new frmProperty(state, mainWindow);
    // The window deletes itself once closed, so the pointer returned must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// The terminal window is created without a parent, so Qt does not delete it along with this one.
// After a normal close Form_Unload has already unloaded it, and nothing is left to do here.
frmProperty::~frmProperty() {
    if (terminal_ && !terminal_->isUnloaded())
        delete terminal_.data();
}

// Creates the widgets with the type-dependent ones hidden, then connects them. The order matters:
// texts set before the connections, such as port "23", do not reach gConnection.
void frmProperty::buildControls() {
    auto *client = new QWidget(this);
    setCentralWidget(client);
    auto *typeBox = new QGroupBox(client);
    auto *typeLayout = new QHBoxLayout(typeBox);
    const char *types[] = {"Modem", "Direct", "Telnet"};
    for (int i = 0; i < 3; ++i) {
        optCommType_[i] = new QRadioButton(QString::fromLatin1(types[i]), typeBox);
        optCommType_[i]->setObjectName(QStringLiteral("optCommType(%1)").arg(i));
        typeLayout->addWidget(optCommType_[i]);
        // toggled is sent by the button going off as well as by the one going on, and just the
        // latter counts. Unlike clicked, it also comes from setChecked, which selectType relies
        // on.
        connect(optCommType_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCommType_Click(i);
        });
    }
    auto edit = [client](const char16_t *name) {
        auto *box = new QLineEdit(client);
        box->setObjectName(QString::fromUtf16(name));
        return box;
    };
    txtUserID_ = edit(u"txtUserID");
    txtPass_ = edit(u"txtPass");
    txtPass_->setEchoMode(QLineEdit::Password);
    phone_no_ = edit(u"phone_no");
    // Room for an international number whole: "00" and the 15 digits a number may have.
    platform::ui::ReserveRoom(phone_no_, QStringLiteral("00331234567890123"));
    txtHostName_ = edit(u"txtHostName");
    txtTelnetPort_ = edit(u"txtTelnetPort");
    txtTelnetPort_->setMaxLength(5);   // every TCP port, up to 65535
    txtTelnetPort_->setText(QStringLiteral("23"));
    lbTelnetPort_ = new QLabel(QStringLiteral("Port:"), client);
    lbTelnetPort_->setObjectName(QStringLiteral("lbTelnetPort"));
    lbTelnetPort_->setBuddy(txtTelnetPort_);
    // The label of the phone number (Modem) or of the host (Telnet), whichever the type shows.
    lbPhoneOrHost_ = new QLabel(client);
    lbPhoneOrHost_->setObjectName(QStringLiteral("lbPhoneOrHost"));
    cbEmulation_ = new QComboBox(client);
    cbEmulation_->setObjectName(QStringLiteral("cbEmulation"));
    retrieved_file_name_ = edit(u"retrieved_file_name");
    auto button = [client](const char16_t *name, const QString &caption) {
        auto *b = new QPushButton(caption, client);
        b->setObjectName(QString::fromUtf16(name));
        return b;
    };
    cmdOk_ = button(u"cmdOk(0)", QStringLiteral("&OK"));
    cmdOk_->setDefault(true);
    // Alt+C is Configure's; Esc cancels as well.
    cmdCancel_ = button(u"cmdCancel(0)", QStringLiteral("Cance&l"));
    cmdAddBook_ = button(u"cmdAddBook", QStringLiteral("Address &Book..."));
    cmdConfigPort_ = button(u"cmdConfigPort", QStringLiteral("&Configure..."));

    auto label = [client](const char16_t *name, const QString &text) {
        auto *l = new QLabel(text, client);
        l->setObjectName(QString::fromUtf16(name));
        return l;
    };
    auto *form = new QFormLayout;
    auto row = [form](QLabel *caption, QWidget *field) {
        caption->setBuddy(field);
        form->addRow(caption, field);
    };
    row(label(u"lbSysUserId", QStringLiteral("PABX User ID")), txtUserID_);
    row(label(u"lbSysPwd", QStringLiteral("PABX Password")), txtPass_);
    // The fields of all types share one row. optCommType_Click shows those that belong to the
    // type, so the hidden ones take no room.
    auto *line = new QHBoxLayout;
    line->addWidget(phone_no_);
    line->addWidget(txtHostName_);
    line->addWidget(lbTelnetPort_);
    line->addWidget(txtTelnetPort_);
    line->addWidget(cmdConfigPort_);
    form->addRow(lbPhoneOrHost_, line);
    row(label(u"lbEmulation", QStringLiteral("Emulation:")), cbEmulation_);
    row(label(u"Label1", QStringLiteral("LOG file name:")), retrieved_file_name_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddBook_);
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(client);
    layout->addWidget(typeBox);
    layout->addLayout(form);
    layout->addLayout(buttons);
    phone_no_->hide();
    txtHostName_->hide();
    txtTelnetPort_->hide();
    lbTelnetPort_->hide();
    lbPhoneOrHost_->hide();
    // Esc is Cancel, as in every dialog.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("cmdCancelEsc"));
    connect(esc, &QShortcut::activated, cmdCancel_, &QPushButton::click);

    statusBar()->setObjectName(QStringLiteral("Status_Bar"));
    statusBar()->setSizeGripEnabled(false);
    panel1_ = new QLabel(statusBar());
    panel1_->setObjectName(QStringLiteral("Panel1"));
    statusBar()->addWidget(panel1_, 1);

    // Every edit goes straight into the current connection.
    tConnection &c = state_.terminal.gConnection;
    connect(txtUserID_, &QLineEdit::textChanged, this, [&c](const QString &t) { c.PbxUser = t; });
    connect(txtPass_, &QLineEdit::textChanged, this, [&c](const QString &t) { c.PbxPwd = t; });
    // The phone number and the host name below share the field PhoneOrHost; whichever box changed
    // last sets it. Form_Activate therefore fills only the box of the current type.
    connect(phone_no_, &QLineEdit::textChanged, this, [&c](const QString &t) { c.PhoneOrHost = t; });
    connect(txtHostName_, &QLineEdit::textChanged, this, [&c](const QString &t) { c.PhoneOrHost = t; });
    connect(txtTelnetPort_, &QLineEdit::textChanged, this, [&c](const QString &t) {
        // A number beyond every whole number ("9e99") is no port at all.
        const double port = vb::RoundHalfEven(vb::Val(vb::Trim(t)));
        c.TelnetPort = std::fabs(port) < 2147483648.0 ? vb::NearestWholeOf<int32_t>(port) : 0;
    });
    connect(cbEmulation_, &QComboBox::currentIndexChanged, this, [&c](int index) {
        // An index of -1 means that nothing is selected, and must not be stored as an emulation.
        if (index >= 0)
            c.Emulation = index;
    });
    connect(retrieved_file_name_, &QLineEdit::textChanged, this,
            [this](const QString &t) { state_.terminal.gsCaptureFileName = t; });
    connect(retrieved_file_name_, &QLineEdit::returnPressed, this, &frmProperty::retrieved_file_name_Enter);

    connect(cmdOk_, &QPushButton::clicked, this, &frmProperty::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAddBook_, &QPushButton::clicked, this, &frmProperty::cmdAddBook_Click);
    connect(cmdConfigPort_, &QPushButton::clicked, this, &frmProperty::cmdConfigPort_Click);

    // These four boxes explain themselves in the status bar through eventFilter. Mouse tracking is
    // needed because MouseMove is otherwise sent only while a button is held down.
    for (QWidget *w : {static_cast<QWidget *>(txtUserID_), static_cast<QWidget *>(txtPass_),
                       static_cast<QWidget *>(phone_no_), static_cast<QWidget *>(retrieved_file_name_)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void frmProperty::buildMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Gives each action an objectName, by which menuItem finds it, and leaves the shortcut unset
    // when none is passed.
    auto item = [this, file](const char16_t *name, const QString &caption, const QKeySequence &keys, auto handler) {
        QAction *a = file->addAction(caption);
        a->setObjectName(QString::fromUtf16(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(u"mnuConnect", QStringLiteral("&Terminal..."), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { cmdOK_Click(); });
    item(u"mnuSaveBookMark", QStringLiteral("&Save As..."), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { mnuSaveBookMark_Click(); });
    item(u"mnuAddressBook", QStringLiteral("Address &Book"), QKeySequence(Qt::CTRL | Qt::Key_B), [this] { cmdAddBook_Click(); });
    file->addSeparator();
    item(u"mnuCommands", QStringLiteral("&Modem Commands"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] { mnuCommands_Click(); });
    file->addSeparator();
    item(u"mnuExit", QStringLiteral("&Exit"), QKeySequence(), [this] { close(); });
}

// Gives null for a name that no action has.
QAction *frmProperty::menuItem(const QString &name) const { return findChild<QAction *>(name); }

QString frmProperty::statusText() const { return panel1_->text(); }

void frmProperty::setHint(const QString &text) { panel1_->setText(text); }

// Turns focus and mouse events of the watched boxes into hints. The events still go on to the box,
// except the click on the LOG file box, which is used up here.
bool frmProperty::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Acts on the release, when the press has already given the box its focus. Returning true
    // keeps the release from the line edit.
    if (watched == retrieved_file_name_ && type == QEvent::MouseButtonRelease) {
        retrieved_file_name_Click();
        return true;
    }
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::MouseMove)
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::FocusOut) {
        // The hint of the User ID box stays when the focus leaves it, until another hint replaces
        // it; leaving one of the other boxes clears the line.
        if (watched != txtUserID_)
            setHint(QString());
    } else if (watched == txtUserID_) {
        setHint(QStringLiteral("Enter the correct system User ID"));
    } else if (watched == txtPass_) {
        setHint(QStringLiteral("Enter the correct system password"));
    } else if (watched == phone_no_) {
        setHint(QStringLiteral("Enter the PBX telephone number"));
    } else if (watched == retrieved_file_name_) {
        // The box can be used both ways, so the hint names the key when the focus comes in and the
        // click when the mouse moves over it.
        setHint(type == QEvent::FocusIn ? QStringLiteral("Press <enter> to select a LOG File") : QStringLiteral("Click to select a LOG File"));
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- load, activation, unload ----

void frmProperty::Form_Load() {
    LoadPropertySettings();
    portSettings_ = new frmPortSettings(state_, this);
}

void frmProperty::LoadPropertySettings() {
    TerminalState &t = state_.terminal;
    terminalsettings::LoadPortSettings(t.gPortSettings, state_.env.gsAppTitle);
    terminalsettings::LoadModemSettings(t.gModemSettings, state_.env.gsAppTitle);
    {
        // Filling the list is no choice of the user: the connection keeps its emulation.
        const QSignalBlocker quiet(cbEmulation_);
        // The first entry added to an empty box becomes the current one. Unblocked, that would
        // signal index 0 and overwrite gConnection.Emulation with Auto.
        for (const char *e : kEmulations)
            cbEmulation_->addItem(QString::fromLatin1(e));
    }
    // The box reads "23" already, so no textChanged follows and a TelnetPort kept from an earlier
    // opening survives.
    txtTelnetPort_->setText(QStringLiteral("23"));
}

void frmProperty::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    Form_Activate();
    // The size of the type's row before the window manager places the window.
    layout()->activate();
}

// Gives -1 while no type has been selected yet.
int frmProperty::selectedType() const {
    for (int i = 0; i < 3; ++i)
        if (optCommType_[static_cast<std::size_t>(i)]->isChecked())
            return i;
    return -1;
}

// Choosing the type already selected sends no signal and so changes nothing. A number outside 0 to
// 2 has no button and goes straight to the handler, which then just records it.
void frmProperty::selectType(int index) {
    if (index < 0 || index > 2) {
        optCommType_Click(index);
        return;
    }
    // Selecting an option that was not selected runs its click handler (through toggled).
    optCommType_[static_cast<std::size_t>(index)]->setChecked(true);
}

// Brings the window in line with gConnection, at each showing and after each dialog that may have
// changed it. Filling the boxes writes back into gConnection through their signals, so values are
// saved first and put back afterwards.
void frmProperty::Form_Activate() {
    tConnection &c = state_.terminal.gConnection;
    if (c.TelnetPort == 0)
        c.TelnetPort = 23;
    // The type's click handler puts the emulation back to Auto; the connection keeps its own.
    const int32_t emulation = c.Emulation;
    selectType(c.ConnType == 2 ? 2 : c.ConnType == 1 ? 1 : 0);
    // Needed when Modem was selected already: setChecked then sends no signal, and a ConnType of
    // 7, say, would stay in the record.
    if (c.ConnType < 0 || c.ConnType > 2)
        optCommType_Click(0);
    // A copy, not a reference: each setText below may write into c while the remaining values are
    // still to be read.
    const tConnection shown = c;
    txtTelnetPort_->setText(QString::number(shown.TelnetPort));
    txtUserID_->setText(shown.PbxUser);
    txtPass_->setText(shown.PbxPwd);
    // Only the box of the current type is filled, so a host name does not turn up as a phone
    // number when the type is switched.
    if (shown.ConnType == 0)
        phone_no_->setText(shown.PhoneOrHost);
    if (shown.ConnType == 2)
        txtHostName_->setText(shown.PhoneOrHost);
    c.PhoneOrHost = shown.PhoneOrHost;
    c.Emulation = emulation;
    // A stored number outside the list, whose indexes run from 0 to 7, is shown as Auto.
    cbEmulation_->setCurrentIndex(emulation >= 0 && emulation < cbEmulation_->count() ? emulation : 0);
    selectType(c.ConnType);
}

void frmProperty::closeEvent(QCloseEvent *event) {
    // The flag is set before Form_Unload runs, so a second close arriving during the cleanup is
    // accepted without unloading twice or sending unloaded again.
    if (unloading_) {
        event->accept();
        return;
    }
    unloading_ = true;
    Form_Unload();
    event->accept();
    emit unloaded();
}

// Ends the connection before the window goes: the telnet line first, then the terminal that owns
// it, and the settings after that.
void frmProperty::Form_Unload() {
    if (terminal_ && !terminal_->isUnloaded()) {
        if (terminal_->tntTelnet()->state() != platform::line::TelnetLine::kClosed)
            terminal_->tntTelnet()->close();
        terminal_->Unload();
    }
    if (portSettings_)
        portSettings_->hide();
    // A failed save is reported and no more; an exception leaving here would break off the closing
    // halfway.
    try {
        terminalsettings::SavePortSettings(state_.terminal.gPortSettings);
    } catch (...) {
        const platform::CaughtError e = platform::Caught();
        platform::Prompter::instance().message(e.description, platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
    }
    // The user names and passwords go with the window; the host (or number) stays for its next
    // opening, as the type and the port do.
    const QString host = state_.terminal.gConnection.PhoneOrHost;
    modTools::ClearConnectionRecord(state_.terminal.gConnection);
    state_.terminal.gConnection.PhoneOrHost = host;
    unsetCursor();
    if (mainWindow_)
        mainWindow_->show();
}

// Creates the terminal window at first use, and again when the last one has been unloaded. Code
// that merely asks whether a connection exists should test terminal_ instead, as optCommType_Click
// does, since calling this creates a window.
frmTerminal *frmProperty::terminal() {
    if (!terminal_ || terminal_->isUnloaded()) {
        terminal_ = new frmTerminal(state_);
        terminal_->setMainWindow(mainWindow_);
        terminal_->setConnectionDialog(this);
        CaptureFile *capture = &terminal_->captureFile();
        // Keeps the box in step with the LOG file: opening shows its path, closing empties the
        // box. Through textChanged, gsCaptureFileName follows both.
        connect(capture, &CaptureFile::opened, this, [this](const QString &path) { retrieved_file_name_->setText(path); });
        connect(capture, &CaptureFile::closed, this, [this] { retrieved_file_name_->clear(); });
    }
    return terminal_;
}

// ---- the type of connection ----

void frmProperty::optCommType_Click(int index) {
    TerminalState &t = state_.terminal;
    // previousType_ is empty until the first type is set, so nothing is asked while the window
    // opens. Without a terminal there is no connection to lose.
    if (previousType_ && index != *previousType_ && index >= 0 && index <= 2 && terminal_) {
        const bool telnetUp = terminal_->tntTelnet()->state() != platform::line::TelnetLine::kClosed;
        auto ask = [this] {
            return platform::Prompter::instance().message(QStringLiteral("You have already a connection opened\rAre you sure you want to close it for a new one"),
                                      platform::Buttons::OKCancel, platform::Icon::Exclamation, state_.env.gsAppTitle) ==
                   platform::Answer::OK;
        };
        // The question comes up when the kind of line changes. From an open serial port to Telnet
        // it is asked here, from a live telnet line to Modem or Direct in the else branch. Between
        // Modem and Direct nothing is asked, as both use the same serial port.
        if (!telnetUp || index == 2) {
            if (terminal_->MSComm1()->portOpen() > 0 && index == 2) {
                if (!ask()) {
                    // Checking the old button runs this handler again. The index then equals
                    // previousType_, so the question is skipped and the old type's fields and
                    // ConnType are put back; this outer call must return without touching them.
                    optCommType_[static_cast<std::size_t>(*previousType_)]->setChecked(true);
                    return;
                }
                terminal_->CloseLine();
                terminal_->vtterm()->clearScreen();
            }
        } else {
            if (!ask()) {
                // The telnet line is still up, so the choice goes back to Telnet.
                optCommType_[2]->setChecked(true);
                return;
            }
            terminal_->tntTelnet()->close();
        }
    }
    if (index >= 0 && index <= 2) {
        // Recorded only once the change is agreed; a refusal has returned above, with the old type
        // still in place.
        previousType_ = index;
        cbEmulation_->setCurrentIndex(0);
        // Set directly as well, since the box sends no signal when it stood at Auto already.
        // Form_Activate puts the connection's own emulation back afterwards.
        t.gConnection.Emulation = 0;
        // Modem shows the number and Configure, Direct shows Configure alone, Telnet shows the
        // host and its port. The fixed-size layout then fits the window to what is left.
        phone_no_->setVisible(index == 0);
        cmdConfigPort_->setVisible(index == 0 || index == 1);
        txtHostName_->setVisible(index == 2);
        txtTelnetPort_->setVisible(index == 2);
        lbTelnetPort_->setVisible(index == 2);
        lbPhoneOrHost_->setVisible(index != 1);
        lbPhoneOrHost_->setText(index == 2 ? QStringLiteral("HostName") : QStringLiteral("PhoneNo"));
        lbPhoneOrHost_->setBuddy(index == 2 ? txtHostName_ : phone_no_);
    }
    // Also reached with an index outside 0 to 2: telnet mode is then off and the odd number is
    // recorded, which Form_Activate corrects.
    t.gTelnetMode = index == 2;
    t.gConnection.ConnType = index;
}

// ---- connect ----

void frmProperty::cmdOK_Click() {
    TerminalState &t = state_.terminal;
    t.gScriptInterrupted = false;
    t.gModemResultError = 0;
    frmTerminal *term = terminal();
    if (t.gTelnetMode) {
        // The line is up already, so OK just brings the terminal back, with its menus as they
        // were.
        if (term->tntTelnet()->state() == platform::line::TelnetLine::kConnected) {
            finishConnect(false);
            return;
        }
        if (vb::Trim(t.gConnection.PhoneOrHost).isEmpty()) {
            platform::Prompter::instance().message(QStringLiteral("Please, enter the HostName"), platform::Buttons::OK, platform::Icon::Exclamation,
                               state_.env.gsAppTitle);
            txtHostName_->setFocus();
            return;
        }
        // The LOG file is settled before connecting, so a refused name or a failed opening stops
        // here with no connection made.
        if (!openTypedCapture())
            return;
        connectTelnet();
        // There are two ways to fail: an error number was set, or the line is simply not
        // connected. The second ends without a message here, and both return the focus to the host
        // name.
        if (t.gTelnetErrorNo > 0 || term->tntTelnet()->state() != platform::line::TelnetLine::kConnected) {
            if (t.gTelnetErrorNo > 0)
                platform::Prompter::instance().message(QStringLiteral("A Fatal error has occured : Error# ") + QString::number(t.gTelnetErrorNo) +
                                       u'\r' + t.gTelnetErrorText,
                                   platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
            txtHostName_->setFocus();
            return;
        }
        term->StartTiming();
        term->panel(QStringLiteral("Settings"))->setText(QString());
        // The port panel names the telnet peer, not a serial port opened before.
        term->panel(QStringLiteral("Port"))->setText(vb::Trim(t.gConnection.PhoneOrHost) + u':' +
                                                     QString::number(t.gConnection.TelnetPort));
        term->panel(QStringLiteral("Port"))->setEnabled(true);
        term->Form_Resize();
    } else if (!openTypedCapture() || !connectSerial()) {
        return;
    }
    finishConnect(true);
}

// True means that connecting may go on, which includes having nothing to open: the box is empty or
// a LOG file is open already.
bool frmProperty::openTypedCapture() {
    const QString typed = vb::Trim(retrieved_file_name_->text());
    if (typed.isEmpty() || state_.terminal.gCaptureFileNo != 0)
        return true;
    // A bare name goes where the LOG file dialog would have opened.
    const QString path = QFileInfo(typed).isRelative()
                             ? QDir(state_.output.gaFavouriteFolders[0]).absoluteFilePath(typed)
                             : QDir::cleanPath(typed);
    auto &prompter = platform::Prompter::instance();
    // The question is asked only when the file exists. Any answer but Yes stops the connect and
    // leaves the name in the box to be changed.
    if (QFileInfo::exists(path) &&
        prompter.message(path + QStringLiteral(" already exists.\rDo you want to replace it?"), platform::Buttons::YesNo,
                         platform::Icon::Exclamation, state_.env.gsAppTitle) != platform::Answer::Yes) {
        retrieved_file_name_->setFocus();
        return false;
    }
    try {
        terminal()->captureFile().openPath(path);
    } catch (...) {
        const platform::CaughtError caught = platform::Caught();
        prompter.message(QStringLiteral("Error opening the file: ") + QString::number(caught.number) + u'\r' + caught.description);
        retrieved_file_name_->setFocus();
        return false;
    }
    return true;
}

// Makes one blocking attempt and returns no result: cmdOK_Click reads it from gTelnetErrorNo and
// the state of the line.
void frmProperty::connectTelnet() {
    TerminalState &t = state_.terminal;
    frmTerminal *term = terminal();
    platform::line::TelnetLine *telnet = term->tntTelnet();
    const QString saved = statusText();
    setHint(kWaitText);
    setCursor(Qt::WaitCursor);
    // Disabled, but painted, while the connect blocks.
    setEnabled(false);
    // repaint draws at once. update would wait for the event loop, and the window would not show
    // its waiting text in time.
    repaint();
    // Port 23 is the standard telnet port and gets option negotiation; another port, such as 4000,
    // is connected without it.
    telnet->setNegotiation(t.gConnection.TelnetPort == 23);
    // In milliseconds, and for the connect alone: it goes back to 0 as soon as connectTo returns.
    telnet->setTimeout(20000);
    // Cleared before the attempt, so that what cmdOK_Click finds afterwards belongs to this
    // connect and not to an earlier one.
    t.gTelnetErrorNo = 0;
    t.gTelnetErrorText.clear();
    // Auto leaves both the line and the screen as they are. Otherwise both get the list index less
    // one and so agree: "vt100", at index 3, gives 2.
    if (t.gConnection.Emulation != 0) {
        telnet->setEmulation(QString::number(cbEmulation_->currentIndex() - 1));
        term->vtterm()->setEmulation(t.gConnection.Emulation - 1);
    }
    telnet->connectTo(vb::Trim(t.gConnection.PhoneOrHost), static_cast<quint16>(t.gConnection.TelnetPort));
    telnet->setTimeout(0);
    t.gbCancelSend = false;
    if (term->cancelBox())
        term->cancelBox()->hide();
    // Enabled again before returning, because the caller may set the focus, which a disabled
    // window cannot take.
    setEnabled(true);
    unsetCursor();
    setHint(saved);
}

// Applies the port settings to the serial line and opens it if needed. False leaves the connection
// window open, and the user has been told why.
bool frmProperty::connectSerial() {
    TerminalState &t = state_.terminal;
    const tPortSettings &p = t.gPortSettings;
    frmTerminal *term = terminal();
    platform::line::SerialLine *serial = term->MSComm1();
    // Remembered so that the settings can go back to this port if the new one does not open.
    const int previousPort = serial->commPort();
    // A different port needs the old one closed first. The same port stays open and takes the new
    // settings as it is.
    if (serial->portOpen() > 0 && p.CommPort != previousPort)
        term->CloseLine();
    // Unlike telnet, Auto sets a number here: 3, the same that "vt220 7 bits only" gives from
    // index 4.
    term->vtterm()->setEmulation(t.gConnection.Emulation == 0 ? 3 : t.gConnection.Emulation - 1);

    auto critical = [this](const QString &text) {
        platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
    };
    // Each setting goes on after a refusal; the first refusal is reported once all are made.
    std::optional<platform::CaughtError> pending;
    auto attempt = [&pending](const std::function<void()> &step) {
        try {
            step();
        } catch (...) {
            if (!pending)
                pending = platform::Caught();
        }
    };
    attempt([&] { serial->setCommPort(p.CommPort); });
    attempt([&] { serial->setSpeed(p.Bauds); });
    attempt([&] { serial->setDataBits(p.DataBits); });
    static const QString kParities = QStringLiteral("noems");
    // The position in "noems" is the parity code: "n" gives 0, "e" gives 2. The length test is
    // needed because indexOf finds an empty text at 0, and a missing parity would pass for none.
    const qsizetype parity = p.Parity.size() == 1 ? kParities.indexOf(p.Parity) : -1;
    if (parity < 0) {
        critical(QStringLiteral("Parity unknown. Please, reselect Parity"));
        return false;
    }
    attempt([&] { serial->setParityCode(static_cast<int>(parity)); });
    // The line takes a code and not the count of stop bits: 1 becomes 0, 1.5 becomes 1 and 2 stays
    // 2.
    if (p.StopBits == 1)
        attempt([&] { serial->setStopBitCode(0); });
    else if (p.StopBits == 1.5)
        attempt([&] { serial->setStopBitCode(1); });
    else if (p.StopBits == 2)
        attempt([&] { serial->setStopBitCode(2); });
    else
        critical(QStringLiteral("Stop bit unknown. Please, reselect StopBit"));
    serial->setDtrDsr(false);
    // The numbers are those of the optFlow buttons in frmPortSettings, where 3 joins both kinds of
    // flow control.
    switch (p.Handshaking) {
    case 0: serial->setXonXoff(false); serial->setRtsCts(false); break;
    case 1: serial->setXonXoff(true); break;
    case 2: serial->setRtsCts(true); break;
    case 3: serial->setXonXoff(true); serial->setRtsCts(true); break;
    default: critical(QStringLiteral("Flow control unknown. Please, reselect a Flow control")); break;
    }
    // Comes before the opening, so a port that was closed stays closed when one of its settings
    // was refused.
    if (pending) {
        platform::Prompter::instance().message(pending->description + QStringLiteral("\rPlease, use <Configure...> button\rto review the communication settings"),
                           platform::Buttons::OK, platform::Icon::Exclamation);
        return false;
    }
    // A port that is still open was given its settings above and must not be opened a second time.
    if (serial->portOpen() <= 0) {
        try {
            term->OpenLine();
        } catch (const platform::Error &) {
            // OpenLine has told the user.
            t.gPortSettings.CommPort = static_cast<int16_t>(previousPort);
            return false;
        }
    }
    term->Pause(10000);
    return true;
}

// Passes control to the terminal window. prepareMenus is false when the telnet line was already
// up, since its menus were set when it connected.
void frmProperty::finishConnect(bool prepareMenus) {
    frmTerminal *term = terminal();
    if (prepareMenus) {
        const TerminalState &t = state_.terminal;
        auto item = [term](const char *name) { return term->menuItem(QString::fromLatin1(name)); };
        if (!t.gTelnetMode) {
            item("mnuserverlogon")->setVisible(false);
            for (const char *name : {"mnuDialtomodem", "mnuSeparator0", "mnuOpenLine", "mnuCloseLine", "mmnuDfltCommand"})
                item(name)->setVisible(true);
            // Dialling needs a modem: with Direct the item is visible but greyed.
            item("mnuDialtomodem")->setEnabled(t.gConnection.ConnType == 0);
        } else {
            item("mnuserverlogon")->setVisible(true);
            // The logon needs both the user name and the password, so one of them alone leaves the
            // item greyed.
            item("mnuserverlogon")->setEnabled(!t.gConnection.ServerUser.isEmpty() && !t.gConnection.ServerPwd.isEmpty());
            for (const char *name : {"mnuDialtomodem", "mnuSeparator0", "mnuOpenLine", "mnuCloseLine", "mmnuDfltCommand",
                                     "mnuSeparator1", "mnuClear"})
                item(name)->setVisible(false);
        }
        if (!term->isMinimized()) {
            term->vtterm()->show();
            term->Form_Resize();
        }
        item("mnuFBPRlsScript")->setVisible(true);
    }
    // Hidden, not closed: closing would run Form_Unload, which ends the connection just made and
    // unloads the terminal.
    hide();
    term->vtterm()->setDisplayMode(1);
    term->vtterm()->EnsureVisible(term->vtterm()->topRow() + term->vtterm()->caretRow());
    term->show();
}

// ---- the other commands ----

void frmProperty::cmdConfigPort_Click() {
    runModal_(*portSettings_);
    // This window stayed visible behind the dialog and gets no show event when it ends, so the
    // refresh has to be called here. The other dialogs below do the same.
    Form_Activate();
}

void frmProperty::mnuCommands_Click() {
    Modem_scr dialog(state_, this);
    runModal_(dialog);
    Form_Activate();
}

// The mode tells the address book what it was opened for: 1 from the address book commands, 3 from
// Save As. It is back at 0 once the book is gone.
void frmProperty::openAddressBook(int mode) {
    state_.terminal.glAddressBookMode = mode;
    {
        address_book_scr book(state_, this, portSettings_);
        book.setModalRunner(runModal_);
        runModal_(book);
    }
    state_.terminal.glAddressBookMode = 0;
    Form_Activate();
}

void frmProperty::cmdAddBook_Click() { openAddressBook(1); }

void frmProperty::mnuSaveBookMark_Click() { openAddressBook(3); }

// Enter on an empty box opens the chooser; a typed name is opened directly. A name equal to the
// path of the file already open changes nothing and just moves the focus on.
void frmProperty::retrieved_file_name_Enter() {
    const QString typed = vb::Trim(retrieved_file_name_->text());
    CaptureFile &capture = terminal()->captureFile();
    if (typed.isEmpty()) {
        retrieved_file_name_Click();
    } else if (!capture.isOpen() || typed != capture.path()) {
        // The chooser would start empty, in the LOG folder, and lose what was typed. (The box
        // holds the typed name now: the open file is named by its own path.)
        if (state_.terminal.gCaptureFileNo != 0) {
            // Refusing to close keeps the old file open and leaves the typed name in the box.
            if (!closeCaptureFirst(capture.path()))
                return;
            retrieved_file_name_->setText(typed);   // closing empties the box
        }
        if (!openTypedCapture())
            return;
    }
    // Moves on to OK only with a file open; after a cancelled chooser the focus stays where it is.
    if (state_.terminal.gCaptureFileNo != 0)
        cmdOk_->setFocus(Qt::TabFocusReason);
}

// False means that the user keeps the open file, and the caller has to give up what it was doing.
bool frmProperty::closeCaptureFirst(const QString &name) {
    if (!platform::Prompter::instance().askYesNo(QStringLiteral("File already opened\rDo you want to close ") + name +
                                                     QStringLiteral(" first"),
                                                 state_.env.gsAppTitle, platform::Icon::Question))
        return false;
    terminal()->captureFile().CloseCaptureFile();
    return true;
}

void frmProperty::retrieved_file_name_Click() {
    // With no file open the question is skipped. The name comes from gsCaptureFileName, which
    // follows the text of the box; retrieved_file_name_Enter passes the file's own path instead,
    // because there the box holds newly typed text.
    if (state_.terminal.gCaptureFileNo != 0 && !closeCaptureFirst(state_.terminal.gsCaptureFileName))
        return;
    terminal()->captureFile().OpenCaptureFile();
}
