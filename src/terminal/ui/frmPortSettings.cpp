// "Communication Settings".
#include "terminal/ui/frmPortSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/line/SerialLine.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

namespace {

// Shared by both directions: Form_Load puts a number behind it to build an entry, NumberOf strips
// it to get the number back, so both sides have to keep using this one text.
const QString kDirectToCom = QStringLiteral("Direct to Com");

// The parent owns the box, and the objectName lets other code find it with findChild.
QComboBox *List(QWidget *parent, const char16_t *name, const QStringList &items) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf16(name));
    box->addItems(items);
    return box;
}

// The number after "Direct to Com", or of a plain number entry.
double NumberOf(const QString &text) {
    // Val reads a number only at the start of a text, so the prefix has to go first: "Direct to
    // Com12" loses 13 characters and gives 12. The result is a double because the stop bits entry
    // "1.5" comes through here too.
    return vb::Val(text.startsWith(kDirectToCom) ? text.mid(kDirectToCom.size()) : text);
}

// Works because the five parity captions differ in their first letter: "Even" gives "e", "None"
// gives "n". frmProperty::connectSerial looks up the same lower-case letters.
QString ParityLetter(const QString &text) { return vb::LCase(vb::Left(text, 1)); }

}  // namespace

// Builds the controls and their fixed lists once; the values shown are loaded later, by
// Form_Activate, each time the dialog appears.
frmPortSettings::frmPortSettings(LoadState &state, QWidget *parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("frmPortSettings"));
    setWindowTitle(QStringLiteral("Communication Settings"));
    setModal(true);
    cboPort_ = List(this, u"cboPort", {});
    cboDevice_ = List(this, u"cboDevice", {});
    cboDevice_->setEditable(true);
    // Without NoInsert, pressing Enter in the editable box would add the typed path to the list as
    // an entry.
    cboDevice_->setInsertPolicy(QComboBox::NoInsert);
    cboDevice_->setToolTip(QStringLiteral("The serial device of the port: one of this machine's, or a path typed here"));
    cboDevice_->setMinimumContentsLength(24);
    cboSpeed_ = List(this, u"cboSpeed", {});
    cboDataBits_ = List(this, u"cboDataBits", {});
    cboParity_ = List(this, u"cboParity", {});
    cboStopBits_ = List(this, u"cboStopBits", {});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Connect using:"), cboPort_);
    form->addRow(QStringLiteral("Device:"), cboDevice_);
    form->addRow(QStringLiteral("Bauds Rate:"), cboSpeed_);
    form->addRow(QStringLiteral("Data Bits:"), cboDataBits_);
    form->addRow(QStringLiteral("Parity:"), cboParity_);
    form->addRow(QStringLiteral("Stop Bits:"), cboStopBits_);

    auto *flow = new QGroupBox(QStringLiteral("Flow Control:"), this);
    auto *flowLayout = new QHBoxLayout(flow);
    auto *flowGroup = new QButtonGroup(this);
    const char *flowCaptions[] = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < 4; ++i) {
        optFlow_[i] = new QRadioButton(QString::fromLatin1(flowCaptions[i]), flow);
        optFlow_[i]->setObjectName(QStringLiteral("optFlow(%1)").arg(i));
        // The button's place is also the value stored: optFlow(2), "RTS", stands for Handshaking
        // 2. Reordering the captions would change the meaning of saved settings.
        flowGroup->addButton(optFlow_[i], i);
        flowLayout->addWidget(optFlow_[i]);
    }
    auto *echo = new QGroupBox(QStringLiteral("Echo:"), this);
    auto *echoLayout = new QHBoxLayout(echo);
    auto *echoGroup = new QButtonGroup(this);
    const char *echoCaptions[] = {"Off", "On"};
    for (int i = 0; i < 2; ++i) {
        optEcho_[i] = new QRadioButton(QString::fromLatin1(echoCaptions[i]), echo);
        optEcho_[i]->setObjectName(QStringLiteral("optEcho(%1)").arg(i));
        echoGroup->addButton(optEcho_[i], i);
        echoLayout->addWidget(optEcho_[i]);
    }
    chkforceAsciiSeven_ = new QCheckBox(QStringLiteral("Force incoming data to 7-bit ASCII"), this);
    chkforceAsciiSeven_->setObjectName(QStringLiteral("chkforceAsciiSeven"));
    cmdOk_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(flow);
    layout->addWidget(echo);
    layout->addWidget(chkforceAsciiSeven_);
    layout->addLayout(buttons);

    connect(cmdOk_, &QPushButton::clicked, this, &frmPortSettings::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmPortSettings::cmdCancel_Click);
    connect(chkforceAsciiSeven_, &QCheckBox::clicked, this, &frmPortSettings::chkforceAsciiSeven_Click);
    // The lists are filled before currentIndexChanged is connected below. The first entry added to
    // an empty box selects itself, and would otherwise already look up a device here.
    Form_Load();
    connect(cboPort_, &QComboBox::currentIndexChanged, this, [this] { showDeviceOfPort(); });
}

void frmPortSettings::Form_Load() {
    // A CommPort outside 1 to 20 has no entry, so Form_Activate warns and shows Com1 instead.
    for (int n = 1; n <= 20; ++n)
        cboPort_->addItem(kDirectToCom + QString::number(n));
    // The entries are also the values accepted. A stored rate of 38400 is not among them, so the
    // dialog warns and shows 300; gPortSettings keeps 38400 until OK is pressed.
    cboSpeed_->addItems({QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("2400"),
                         QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")});
    cboDataBits_->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cboParity_->addItems({QStringLiteral("Even"), QStringLiteral("Odd"), QStringLiteral("None"), QStringLiteral("Mark"),
                          QStringLiteral("Space")});
    cboStopBits_->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
}

void frmPortSettings::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form_Activate();
}

// Only tells the user; the caller puts the default in place itself.
void frmPortSettings::warnDefault(const QString &setting) {
    platform::Prompter::instance().message(QStringLiteral("Trelvane must use default ") + setting +
                                               QStringLiteral("\rPlease, make sure this setting is correct"),
                                           platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
}

// Starts from gPortSettings at each showing, so choices left behind by an earlier Cancel
// disappear. The 7-bit check box is not touched, as its flag is no part of this record.
void frmPortSettings::Form_Activate() {
    mPortSettings = state_.terminal.gPortSettings;
    const tPortSettings &r = mPortSettings;
    // Each list: the first entry whose value matches, else its first entry with the warning.
    auto select = [this](QComboBox *box, const QString &setting, const std::function<bool(const QString &)> &matches) {
        for (int i = 0; i < box->count(); ++i) {
            if (matches(box->itemText(i))) {
                box->setCurrentIndex(i);
                return;
            }
        }
        warnDefault(setting);
        box->setCurrentIndex(0);
    };
    select(cboPort_, QStringLiteral("Port Number"), [&](const QString &t) { return t == kDirectToCom + QString::number(r.CommPort); });
    select(cboSpeed_, QStringLiteral("Baud Rate"), [&](const QString &t) { return NumberOf(t) == r.Bauds; });
    select(cboDataBits_, QStringLiteral("Data bit"), [&](const QString &t) { return NumberOf(t) == r.DataBits; });
    select(cboParity_, QStringLiteral("Parity"), [&](const QString &t) { return ParityLetter(t) == r.Parity; });
    // Comparing doubles with == is exact here, because 1, 1.5 and 2 have exact binary forms.
    select(cboStopBits_, QStringLiteral("Stop bit"), [&](const QString &t) { return NumberOf(t) == r.StopBits; });
    selectFlow();
    selectEcho();
    // Called directly as well as by the signal: when the port chosen is the one already selected,
    // currentIndexChanged is not sent and the device box would keep what was typed before a
    // Cancel.
    showDeviceOfPort();
}

// Runs at each showing and at each change of port. It rebuilds the list from nothing, so a path
// typed for one port is dropped when another port is chosen before OK.
void frmPortSettings::showDeviceOfPort() {
    const int port = static_cast<int>(NumberOf(cboPort_->currentText()));
    const QString device = platform::line::SerialLine::deviceOfPort(port);
    QStringList devices = platform::line::SerialLine::serialDevices();
    // The device named in the settings may be missing from the machine's list, for example an
    // unplugged USB adapter. It is then put first, so it is still shown and indexOf below finds
    // it.
    if (!devices.contains(device))
        devices.prepend(device);
    cboDevice_->clear();
    cboDevice_->addItems(devices);
    cboDevice_->setCurrentIndex(static_cast<int>(devices.indexOf(device)));
}

// Runs before anything else of the dialog is stored; false makes cmdOK_Click return with the
// dialog still open.
bool frmPortSettings::storeDevice() {
    const int port = static_cast<int>(NumberOf(cboPort_->currentText()));
    const QString device = cboDevice_->currentText().trimmed();
    // Refuses an empty box as well as a bare name such as "ttyUSB0".
    if (!device.startsWith(u'/')) {
        platform::Prompter::instance().message(
            QStringLiteral("The device of Com") + QString::number(port) +
                QStringLiteral(" must be a full path, such as /dev/ttyUSB0"),
            platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        cboDevice_->setFocus();
        return false;
    }
    // An unchanged device ends here, so pressing OK on it writes no setting.
    if (device == platform::line::SerialLine::deviceOfPort(port))
        return true;
    try {
        // The default device needs no setting of its own.
        const QString standard = QStringLiteral("/dev/ttyS") + QString::number(port - 1);
        platform::line::SerialLine::setDeviceOfPort(port, device == standard ? QString() : device);
    } catch (const std::exception &e) {
        platform::Prompter::instance().message(platform::Caught(e).description, platform::Buttons::OK,
                                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        return false;
    }
    return true;
}

// An option number that does not exist: warned, then the record gets echo On and no flow
// control, and the step is done again.
void frmPortSettings::selectFlow() {
    // The number is about to index optFlow_, and a negative or large one would reach outside the
    // array. Repairing the record first keeps the index within 0 to 3.
    if (mPortSettings.Handshaking < 0 || mPortSettings.Handshaking > 3) {
        warnDefault(QStringLiteral("Flow Control"));
        mPortSettings.Echo = 1;
        mPortSettings.Handshaking = 0;
    }
    optFlow_[static_cast<std::size_t>(mPortSettings.Handshaking)]->setChecked(true);
}

// Follows the pattern of selectFlow with a range of 0 to 1: an Echo of 5 is warned about and
// becomes 1, "On", before it is used as an index.
void frmPortSettings::selectEcho() {
    if (mPortSettings.Echo < 0 || mPortSettings.Echo > 1) {
        warnDefault(QStringLiteral("Echo"));
        mPortSettings.Echo = 1;
        mPortSettings.Handshaking = 0;
    }
    optEcho_[static_cast<std::size_t>(mPortSettings.Echo)]->setChecked(true);
}

// The button's index is the Handshaking value. With no button checked the answer is 0, the same as
// "None".
int frmPortSettings::flowIndex() const {
    for (int i = 0; i < 4; ++i)
        if (optFlow_[static_cast<std::size_t>(i)]->isChecked())
            return i;
    return 0;
}

int frmPortSettings::echoIndex() const {
    for (int i = 0; i < 2; ++i)
        if (optEcho_[static_cast<std::size_t>(i)]->isChecked())
            return i;
    return 0;
}

// Stores in a fixed order: the device, which may refuse, then the record, then the shared
// settings, and the address book last.
void frmPortSettings::cmdOK_Click() {
    if (!storeDevice())
        return;
    // Starting from a copy keeps the value of any field that is not set below.
    tPortSettings chosen = mPortSettings;
    chosen.CommPort = vb::NearestWholeOf<int16_t>(NumberOf(cboPort_->currentText()));
    chosen.Bauds = vb::NearestWholeOf<int32_t>(NumberOf(cboSpeed_->currentText()));
    chosen.DataBits = vb::NearestWholeOf<int16_t>(NumberOf(cboDataBits_->currentText()));
    chosen.Parity = ParityLetter(cboParity_->currentText());
    // Not rounded like the fields above, or 1.5 stop bits would be lost.
    chosen.StopBits = NumberOf(cboStopBits_->currentText());
    chosen.Handshaking = flowIndex();
    chosen.Echo = echoIndex();
    const tPortSettings &r = mPortSettings;
    // Has to be worked out before the assignment below: r refers to mPortSettings, so afterwards
    // each field would equal its own copy. A new device alone does not count as a change.
    const bool changed = chosen.CommPort != r.CommPort || chosen.Bauds != r.Bauds || chosen.DataBits != r.DataBits ||
                         chosen.Parity != r.Parity || chosen.StopBits != r.StopBits || chosen.Handshaking != r.Handshaking ||
                         chosen.Echo != r.Echo;
    mPortSettings = chosen;
    state_.terminal.gPortSettings = mPortSettings;
    accept();
    // Comes after gPortSettings is stored, because tellAddressBook reads the new port from there.
    if (changed)
        tellAddressBook();
}

// A visible address book showing a Modem or Direct entry: its shown entry now has unsaved
// changes, and its port label shows the new port.
void frmPortSettings::tellAddressBook() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The address book is found by its objectName among the open windows, so this form needs
        // no pointer to it. A hidden book is left alone.
        if (w->objectName() != QStringLiteral("address_book_scr") || !w->isVisible())
            continue;
        auto *telnet = w->findChild<QRadioButton *>(QStringLiteral("optType(2)"));
        if (telnet && telnet->isChecked())
            continue;
        auto *add = w->findChild<QWidget *>(QStringLiteral("cmd_add"));
        // isHidden asks whether the button itself was hidden, whatever its parents do. Hidden
        // means that the book shows an existing entry, so the update button appears and removal is
        // withdrawn; otherwise just the label below changes.
        if (add && add->isHidden()) {
            if (auto *update = w->findChild<QWidget *>(QStringLiteral("cmd_Update")))
                update->show();
            add->hide();
            if (auto *remove = w->findChild<QWidget *>(QStringLiteral("cmd_remove")))
                remove->hide();
        }
        if (auto *label = w->findChild<QLabel *>(QStringLiteral("lbPortModem")))
            label->setText(kDirectToCom + QString::number(state_.terminal.gPortSettings.CommPort));
    }
}

// Leaves gPortSettings alone; the next showing copies it into the form again.
void frmPortSettings::cmdCancel_Click() { reject(); }

// Takes effect at the click, without waiting for OK, so Cancel does not undo it.
void frmPortSettings::chkforceAsciiSeven_Click() { state_.terminal.gForce7Bit = chkforceAsciiSeven_->isChecked(); }
