// "Modem Commands".
#include "terminal/ui/Modem_scr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Prompter.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"
#include "terminal/PropertySettings.h"

namespace {

QLineEdit *Box(QWidget *parent, const char16_t *name) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf16(name));
    return box;
}

}  // namespace

// Works on the shared gModemSettings with opened_ as the way back: Form_Load takes the snapshot,
// Default overwrites the shared values, OK replaces and saves them, and reject restores the
// snapshot. The window flags leave a title without system menu or close button.
Modem_scr::Modem_scr(LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName(QStringLiteral("Modem_scr"));
    setWindowTitle(QStringLiteral("Modem Commands"));
    setModal(true);
    dial_pre_ = Box(this, u"dial_pre");
    dial_suf_ = Box(this, u"dial_suf");
    hangup_pre_ = Box(this, u"hangup_pre");
    hangup_suf_ = Box(this, u"hangup_suf");
    originate_ = Box(this, u"originate");
    GuardTime_ = Box(this, u"GuardTime");
    auto button = [this](const char16_t *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf16(name));
        return b;
    };
    QPushButton *ok = button(u"cmdOK", QStringLiteral("&OK"));
    QPushButton *cancel = button(u"cmdCancel", QStringLiteral("&Cancel"));
    QPushButton *dflt = button(u"cmdDefault", QStringLiteral("&Default"));
    ok->setDefault(true);

    // A row's label names its first box; the suffix boxes are named by their row and column.
    auto caption = [this](const QString &text, QWidget *box) {
        auto *label = new QLabel(text, this);
        label->setBuddy(box);
        return label;
    };
    dial_suf_->setAccessibleName(QStringLiteral("Dial Suffix"));
    hangup_suf_->setAccessibleName(QStringLiteral("Hang Up Suffix"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Prefix"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suffix"), this), 0, 2);
    grid->addWidget(caption(QStringLiteral("Dial"), dial_pre_), 1, 0);
    grid->addWidget(dial_pre_, 1, 1);
    grid->addWidget(dial_suf_, 1, 2);
    grid->addWidget(caption(QStringLiteral("Hang Up"), hangup_pre_), 2, 0);
    grid->addWidget(hangup_pre_, 2, 1);
    grid->addWidget(hangup_suf_, 2, 2);
    grid->addWidget(caption(QStringLiteral("Originate"), originate_), 3, 0);
    grid->addWidget(originate_, 3, 1, 1, 2);
    grid->addWidget(caption(QStringLiteral("Guard Time"), GuardTime_), 4, 0);
    grid->addWidget(GuardTime_, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms."), this), 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(dflt);
    grid->addLayout(buttons, 5, 0, 1, 3);

    connect(ok, &QPushButton::clicked, this, &Modem_scr::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &Modem_scr::cmdCancel_Click);
    connect(dflt, &QPushButton::clicked, this, &Modem_scr::cmdDefault_Click);
    // Comes last because display() writes into the boxes created above.
    Form_Load();
}

void Modem_scr::Form_Load() {
    // A full copy, taken before Default can touch the shared settings; reject() depends on it.
    opened_ = state_.terminal.gModemSettings;
    display(opened_);
}

void Modem_scr::display(const tModemSettings &m) {
    dial_pre_->setText(m.DialPrefix);
    dial_suf_->setText(m.DialSuffix);
    hangup_pre_->setText(m.HangupPrefix);
    hangup_suf_->setText(m.HangupSuffix);
    originate_->setText(m.InitString);
    GuardTime_->setText(vb::Trim(vb::CStr(m.GuardTime)));
}

// Every check and the number conversion come before the first assignment, so a refused guard time
// leaves gModemSettings as it was and the dialog open with the focus on the box.
void Modem_scr::cmdOK_Click() {
    auto refuse = [this](const QString &text) {
        platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        GuardTime_->setFocus();
    };
    const QString guard = GuardTime_->text();
    // A number far below zero would not fit the 32-bit guard time: no usable number either.
    if (!vb::IsNumeric(guard) || vb::Val(guard) < -2147483648.0) {
        refuse(QStringLiteral("Guard Time must contain a numeric value"));
        return;
    }
    // The limit is tested on the unrounded value: 10000 is accepted, while 10000.4 is refused
    // although it would round to 10000.
    if (vb::Val(guard) > 10000) {
        refuse(QStringLiteral("Guard Time can not exceed 10 seconds"));
        return;
    }
    tModemSettings &m = state_.terminal.gModemSettings;
    // Halves go to the even neighbour, so 250.5 becomes 250 and 251.5 becomes 252. The result is
    // held in a local until the strings are stored, so an error raised by the conversion cannot
    // leave the settings half changed.
    const int32_t guardTime = vb::CLng(vb::CDbl(guard));
    m.DialPrefix = vb::UCase(dial_pre_->text());
    m.DialSuffix = vb::UCase(dial_suf_->text());
    m.HangupPrefix = vb::UCase(hangup_pre_->text());
    m.HangupSuffix = vb::UCase(hangup_suf_->text());
    m.InitString = vb::UCase(originate_->text());
    m.GuardTime = guardTime;
    terminalsettings::SaveModemSettings(m);
    accept();
}

void Modem_scr::cmdDefault_Click() {
    // The shared settings change at once, while the dialog is still open, and whatever was typed
    // is replaced. opened_ is left alone so that Cancel can still undo this.
    state_.terminal.gModemSettings = terminalsettings::DefaultModemSettings();
    display(state_.terminal.gModemSettings);
}

void Modem_scr::cmdCancel_Click() { reject(); }

// Overridden rather than handled in cmdCancel_Click because QDialog also calls reject() for the
// Esc key, and both ways out must restore the settings.
void Modem_scr::reject() {
    state_.terminal.gModemSettings = opened_;
    display(opened_);
    QDialog::reject();
}
