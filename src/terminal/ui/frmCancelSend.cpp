// The cancel box of a terminal script run.
#include "terminal/ui/frmCancelSend.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/Prompter.h"
#include "platform/ui/WidgetWindow.h"
#include "shell/ui/HelpWindow.h"
#include "state/LoadState.h"
#include "terminal/TerminalLink.h"

namespace {
const QString kSection = QStringLiteral("CancelSend");
constexpr int kHelpContext = 47;
}  // namespace

frmCancelSend::frmCancelSend(LoadState &state, TerminalLink &link, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state), link_(link) {
    setObjectName(QStringLiteral("frmCancelSend"));
    setWindowTitle(QStringLiteral("Quorvel1 Terminal"));
    setModal(false);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setAlignment(Qt::AlignCenter);
    QFont bold = label2_->font();
    bold.setBold(true);
    label2_->setFont(bold);
    label2_->setStyleSheet(QStringLiteral("color: #804040;"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    taskNo_ = new QLabel(QStringLiteral("Task#"), this);
    taskNo_->setObjectName(QStringLiteral("lbTaskNo"));
    taskNo_->setEnabled(false);
    taskNo_->setAlignment(Qt::AlignCenter);
    taskNo_->setFont(QFont(QStringLiteral("Arial Black"), 8));
    cmdSendCR_ = new QPushButton(QStringLiteral("Send <&CR>"), this);
    cmdSendCR_->setObjectName(QStringLiteral("cmdSendCR"));
    cmdSendCR_->setDefault(true);
    cmdSendCR_->setAutoDefault(false);
    command1_ = new QPushButton(QStringLiteral("Cancel"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setAutoDefault(false);
    cmdHelp_ = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(label1_, 0, 0, 1, 3);
    grid->addWidget(label2_, 1, 0, 1, 3);
    // The task counter ("Command sent #77 / 80") has a row of its own, as wide as the box, so
    // that the counts are never cut; the box widens with a longer text.
    grid->addWidget(progress_, 2, 0, 1, 3);
    grid->addWidget(taskNo_, 3, 0, 1, 3);
    grid->addWidget(cmdSendCR_, 4, 0);
    grid->addWidget(command1_, 4, 1);
    grid->addWidget(cmdHelp_, 4, 2);
    connect(cmdSendCR_, &QPushButton::clicked, this, &frmCancelSend::cmdSendCR_Click);
    connect(command1_, &QPushButton::clicked, this, &frmCancelSend::Command1_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &frmCancelSend::cmdHelp_Click);
    // Designed at 45, 330 with 3345 x 1920 twips.
    setGeometry(3, 22, 223, 128);
    Form_Load();
}

void frmCancelSend::Form_Load() {
    platform::ui::WidgetWindow window(this);
    modTools::LoadWindowLayout(window, kSection, dfltPos_);
}

void frmCancelSend::Form_Activate() {
    // Topmost without moving or resizing: the flag is part of the window; a window system that
    // did not keep it is reported and the box stays usable.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        platform::Prompter::instance().message(QStringLiteral("Error Activate Cancel Button"), platform::Buttons::OK,
                                               platform::Icon::Critical, state_.env.gsAppTitle);
    raise();
}

void frmCancelSend::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form_Activate();
    // The box opens active: the terminal under it is disabled while the run lasts and would keep
    // the keyboard, so that Esc (Cancel) and Enter (Send <CR>) reached nothing. Asked for once the
    // window is shown (a window system may refuse to activate one still being mapped).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                activateWindow();
        },
        Qt::QueuedConnection);
}

void frmCancelSend::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    platform::ui::WidgetWindow window(this);
    try {
        modTools::SaveWindowLayout(state_, window, kSection, false);
    } catch (const std::exception &) {
        // A placement that cannot be saved costs nothing more.
    }
    hide();
}

void frmCancelSend::Command1_Click() { link_.cancel(); }

void frmCancelSend::cmdSendCR_Click() {
    bool asciiDelay = false;
    ModNonFBP::SendToPbx(link_, QStringLiteral("\r"), asciiDelay);
}

void frmCancelSend::cmdHelp_Click() { helpapi::ShowHelpContext(kHelpContext); }

void frmCancelSend::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdSendCR_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Esc is the Cancel button.
void frmCancelSend::reject() { command1_->click(); }

// The box has no close box of its own; it goes with the terminal window.
void frmCancelSend::closeEvent(QCloseEvent *event) { event->ignore(); }
