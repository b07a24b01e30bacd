// The main window and the program's start-up.
#include "shell/ui/Order_scr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/MessageLoop.h"
#include "platform/Prompter.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"
#include "platform/Version.h"
#include "platform/ui/WindowCare.h"
#include "shell/CommandLine.h"
#include "shell/WaitCursor.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Signon_scr.h"
#include "shell/ui/sys_defaults_scr.h"

namespace {

// The margin kept around the wait panel.
constexpr int kWaitPanelMargin = 4;

using platform::Buttons;
using platform::Icon;

// The status line's help for the controls under the pointer or in focus.
const QString kExitHelp = QStringLiteral("Exit from Application");
const QString kExtractHelp = QStringLiteral("Click to electronically extract a LOG file from a Quorvel 1");
const QString kLoadHelp = QStringLiteral("Click to load any LOG file");
const QString kPrintHelp = QStringLiteral("Click to Print LD22 file");

// A panel of the details: a sunken box holding one value.
QLabel *ValuePanel(QWidget *parent, const QString &name) {
    // The object name is how the value is reached later: detailsValue puts "pnl" before the field
    // it is asked for, so a panel made here as "pnlRelease" is found again as "Release". A new
    // panel has to keep to that pattern. The minimum width of ten M's keeps the column from
    // changing width with short values.
    auto *panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return panel;
}

}  // namespace

// Builds everything but shows nothing; Form_Load and showCentred come after it. The callbacks in
// commands may be empty, and each command tests its own before the call. The size is fixed last
// because sizeHint only counts what the three build methods have put into the layouts.
Order_scr::Order_scr(LoadState &state, Commands commands, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state), commands_(std::move(commands)) {
    setObjectName(QStringLiteral("Order_scr"));
    setWindowTitle(platform::AppTitle());
    setWindowIcon(shell::ui::ProgramIcon());
    buildWidgets();
    buildMenus();
    buildWaitPanel();
    // A fixed border: the window keeps the size its layout gives it.
    setFixedSize(sizeHint());
}

// Defaulted here, where the types the window owns through smart pointers, such as sys_defaults_scr
// and the instance lock, are complete and can be deleted.
Order_scr::~Order_scr() = default;

// Every control made here is a child of body_ or of something inside it. That is what lets
// setCommandsEnabled turn them all off by disabling body_ alone, while the wait panel, which hangs
// on the window itself, keeps working.
void Order_scr::buildWidgets() {
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    body_ = new QWidget(central);
    body_->setObjectName(QStringLiteral("body"));
    // Without tracking, Qt reports moves only while a mouse button is held down, and eventFilter
    // could not clear the status line when the pointer merely passes over the background.
    body_->setMouseTracking(true);
    body_->installEventFilter(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(body_);

    // Gives each command button the same size and behaviour. The event filter is what feeds the
    // status line on focus and on entering with the pointer, so a button made without it would
    // show no help there. Auto default is off, so setDefault alone decides which button is the
    // default.
    auto button = [this](const QString &text, const char16_t *name, const QString &help) {
        auto *b = new QPushButton(text, body_);
        b->setObjectName(QString::fromUtf16(name));
        b->setMinimumSize(104, 34);
        b->setAutoDefault(false);
        b->setToolTip(help);
        b->installEventFilter(this);
        return b;
    };
    cmd_load22extract_ = button(QStringLiteral("&Extract"), u"cmd_load22extract", kExtractHelp);
    cmd_loadLOG_ = button(QStringLiteral("&Load"), u"cmd_loadLOG", kLoadHelp);
    cmd_print_ = button(QStringLiteral("&Print"), u"cmd_print", kPrintHelp);
    cmd_exit_ = button(QStringLiteral("E&xit"), u"cmd_exit", kExitHelp);
    // Marks the button keyPressEvent falls back to on Enter when no button has the focus;
    // showEvent also tests this mark before it moves the keyboard here.
    cmd_loadLOG_->setDefault(true);

    Dayte_ = new QLabel(body_);
    Dayte_->setObjectName(QStringLiteral("Dayte"));
    Dayte_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Dayte_->setAlignment(Qt::AlignCenter);
    Dayte_->setMinimumWidth(Dayte_->fontMetrics().horizontalAdvance(QStringLiteral("00 - 00 - 00000")) + 12);

    // The window's picture: the program's emblem and name in the top left corner.
    auto *picLogo = new QLabel(body_);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setPixmap(shell::ui::ProgramIcon().pixmap(40, 40));
    auto *lbLogo = new QLabel(platform::AppName(), body_);
    lbLogo->setObjectName(QStringLiteral("lbLogo"));
    QFont logoFont = lbLogo->font();
    logoFont.setPointSizeF(logoFont.pointSizeF() * 1.6);
    logoFont.setBold(true);
    lbLogo->setFont(logoFont);
    lbLogo->setStyleSheet(QStringLiteral("color: #123a6b;"));
    auto *logo = new QHBoxLayout;
    logo->setSpacing(8);
    logo->addWidget(picLogo);
    logo->addWidget(lbLogo);
    logo->addStretch();

    auto *Panel3D4 = new QLabel(QStringLiteral("Site Location"), body_);
    Panel3D4->setObjectName(QStringLiteral("Panel3D4"));
    Panel3D4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3D4->setAlignment(Qt::AlignCenter);
    Panel3D4->setMargin(4);
    customer_name_ = new QLineEdit(body_);
    customer_name_->setObjectName(QStringLiteral("customer_name"));
    Panel3D4->setBuddy(customer_name_);
    customer_name_->setEnabled(false);
    // Disabled, as System Defaults alone changes it, but as readable as any text.
    QPalette readable = customer_name_->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    customer_name_->setPalette(readable);
    customer_name_->setMinimumWidth(customer_name_->fontMetrics().horizontalAdvance(QStringLiteral("Australia/NewZealand")) + 16);
    Panel3D4->setMinimumHeight(customer_name_->sizeHint().height());

    // The details panel of the loaded system, with a slot that keeps its room while it is hidden.
    auto *detailsSlot = new QWidget(body_);
    detailsSlot->setObjectName(QStringLiteral("detailsSlot"));
    // The frame is a child of the slot and not of body_, so hiding the frame leaves the slot and
    // its place in the grid alone.
    pnlDetails_ = new QFrame(detailsSlot);
    pnlDetails_->setObjectName(QStringLiteral("pnlDetails"));
    pnlDetails_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto *details = new QGridLayout(pnlDetails_);
    details->setContentsMargins(8, 6, 8, 6);
    details->setVerticalSpacing(3);
    auto caption = [this](const QString &text, const char16_t *name) {
        auto *l = new QLabel(text, pnlDetails_);
        l->setObjectName(QString::fromUtf16(name));
        return l;
    };
    details->addWidget(caption(QStringLiteral("Release"), u"lbRelease"), 0, 0);
    details->addWidget(ValuePanel(pnlDetails_, QStringLiteral("pnlRelease")), 0, 1);
    details->addWidget(caption(QStringLiteral("Generic"), u"lbGeneric"), 1, 0);
    details->addWidget(ValuePanel(pnlDetails_, QStringLiteral("pnlGeneric")), 1, 1);
    details->addWidget(caption(QStringLiteral("System"), u"lbSystem"), 2, 0);
    details->addWidget(ValuePanel(pnlDetails_, QStringLiteral("pnlSystem")), 2, 1);
    // The caption starts out for an empty region and is rewritten by applyRegionState once the
    // region is known. The minimum width set next keeps the column from moving when the text
    // changes.
    lbSiteId_ = caption(shell::SiteIdCaption(QString()), u"lbSiteId");
    lbSiteId_->setMinimumWidth(lbSiteId_->fontMetrics().horizontalAdvance(QStringLiteral("Serial No.")) + 4);
    details->addWidget(lbSiteId_, 3, 0);
    details->addWidget(ValuePanel(pnlDetails_, QStringLiteral("pnlSiteId")), 3, 1);
    auto *slotLayout = new QVBoxLayout(detailsSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(pnlDetails_);
    // A layout ignores hidden widgets, so the slot would shrink to nothing once the panel is
    // hidden. The size is therefore taken while all four rows are in place and before the hide
    // below.
    detailsSlot->setMinimumSize(pnlDetails_->sizeHint());
    pnlDetails_->hide();

    // The save information, with a slot of its own, under the commands.
    auto *saveInfoSlot = new QWidget(body_);
    saveInfoSlot->setObjectName(QStringLiteral("saveInfoSlot"));
    ReportSaveInfo_ = new QTextEdit(saveInfoSlot);
    ReportSaveInfo_->setObjectName(QStringLiteral("ReportSaveInfo"));
    ReportSaveInfo_->setReadOnly(true);
    ReportSaveInfo_->setFocusPolicy(Qt::NoFocus);
    auto *saveInfoLayout = new QVBoxLayout(saveInfoSlot);
    saveInfoLayout->setContentsMargins(0, 0, 0, 0);
    saveInfoLayout->addWidget(ReportSaveInfo_);
    // Room for four lines of text plus 12 pixels: with a line spacing of 16 the slot is 16 * 4 +
    // 12 = 76 pixels high. Longer text scrolls inside the edit and does not stretch the window.
    saveInfoSlot->setFixedHeight(ReportSaveInfo_->fontMetrics().lineSpacing() * 4 + 12);
    ReportSaveInfo_->hide();
    // The slot takes room only while the save information shows: no empty band under the commands.
    saveInfoSlot->hide();
    saveInfoSlot_ = saveInfoSlot;
    // Installed after the hide above, so that first hiding does not reach eventFilter and set off
    // a resize while the window is still being built.
    ReportSaveInfo_->installEventFilter(this);
    // Any change of the text, from setReportSaveInfo or elsewhere, goes through the handler that
    // colours it and makes it visible.
    connect(ReportSaveInfo_, &QTextEdit::textChanged, this, [this] { ReportSaveInfo_Change(); });

    status_line_ = new QLabel(body_);
    status_line_->setObjectName(QStringLiteral("status_line"));
    status_line_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_line_->setMinimumHeight(status_line_->fontMetrics().height() + 8);
    status_line_->setIndent(4);

    // Controls that show nothing: the release list the other windows read, and the comment line.
    Release_ = new QComboBox(body_);
    Release_->setObjectName(QStringLiteral("Release"));
    Release_->hide();
    Comments_ = new QLabel(body_);
    Comments_->setObjectName(QStringLiteral("Comments"));
    Comments_->hide();

    // The logo and the date share the first row and the same two columns: the logo layout ends in
    // a stretch and the date is aligned to the right, so they sit at opposite ends. The details
    // slot spans rows 0 and 1 in the third column. Row 3 holds the save information and closes up
    // while its slot is hidden.
    auto *grid = new QGridLayout(body_);
    grid->setContentsMargins(10, 10, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addLayout(logo, 0, 0, 1, 2);
    grid->addWidget(Dayte_, 0, 0, 1, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(Panel3D4, 1, 0);
    grid->addWidget(customer_name_, 1, 1);
    grid->addWidget(detailsSlot, 0, 2, 2, 1);
    auto *commands = new QHBoxLayout;
    commands->setSpacing(12);
    for (QPushButton *b : {cmd_load22extract_, cmd_loadLOG_, cmd_print_, cmd_exit_})
        commands->addWidget(b);
    grid->addLayout(commands, 2, 0, 1, 3);
    grid->addWidget(saveInfoSlot, 3, 0, 1, 3);
    grid->addWidget(status_line_, 4, 0, 1, 3);
    // Spare width goes to the column of the site box; the captions and the details keep the width
    // they ask for.
    grid->setColumnStretch(1, 1);

    setTabOrder(cmd_load22extract_, cmd_loadLOG_);
    setTabOrder(cmd_loadLOG_, cmd_print_);
    setTabOrder(cmd_print_, cmd_exit_);

    connect(cmd_load22extract_, &QPushButton::clicked, this, [this] { cmd_load22extract_Click(); });
    connect(cmd_loadLOG_, &QPushButton::clicked, this, [this] { cmd_loadLOG_Click(); });
    connect(cmd_print_, &QPushButton::clicked, this, [this] { cmd_print_Click(); });
    connect(cmd_exit_, &QPushButton::clicked, this, [this] { cmd_Exit_Click(); });
}

// The print action and the Upgrade menu are kept as members because applyRegionState switches them
// with the region. All the actions are connected at the end, once they exist.
void Order_scr::buildMenus() {
    auto action = [this](QMenu *menu, const QString &text, const char16_t *name) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromUtf16(name));
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fil"));
    fil_print_ = action(file, QStringLiteral("&Print..."), u"fil_print");
    file->addSeparator();
    fil_defaults_ = action(file, QStringLiteral("&System Defaults"), u"fil_defaults");
    file->addSeparator();
    fil_end_ = action(file, QStringLiteral("E&xit"), u"fil_end");

    upgrade_ = menuBar()->addMenu(QStringLiteral("&Upgrade"));
    upgrade_->setObjectName(QStringLiteral("upgrade"));
    add_new_rel_ = action(upgrade_, QStringLiteral("&Add new Features and Releases"), u"add_new_rel");

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("fil_help"));
    fil_help_on_trelvane_ = action(help, QStringLiteral("Help on &Trelvane"), u"fil_help_on_trelvane");
    fil_help_on_trelvane_->setShortcut(QKeySequence(Qt::Key_F1));
    fil_about_ = action(help, QStringLiteral("&About Trelvane..."), u"fil_about");

    connect(fil_print_, &QAction::triggered, this, [this] { fil_print_Click(); });
    connect(fil_defaults_, &QAction::triggered, this, [this] { fil_defaults_Click(); });
    connect(fil_end_, &QAction::triggered, this, [this] { fil_end_Click(); });
    connect(add_new_rel_, &QAction::triggered, this, [this] { add_new_rel_Click(); });
    connect(fil_help_on_trelvane_, &QAction::triggered, this, [this] { fil_help_on_trelvane_Click(); });
    connect(fil_about_, &QAction::triggered, this, [this] { fil_about_Click(); });
}

void Order_scr::buildWaitPanel() {
    // Over the whole window, menus included (they are disabled while a load runs).
    panelWaitBack_ = new QFrame(this);
    panelWaitBack_->setObjectName(QStringLiteral("panelWaitBack"));
    panelWaitBack_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panelWaitBack_->setLineWidth(2);
    panelWaitBack_->setAutoFillBackground(true);

    auto *SSPanel1 = new QFrame(panelWaitBack_);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cmdESC_ = new QPushButton(QStringLiteral("Cancel"), SSPanel1);
    cmdESC_->setObjectName(QStringLiteral("cmdESC"));
    cmdESC_->setToolTip(QStringLiteral("Cancel the load (Esc)"));
    cmdESC_->setAutoDefault(false);
    // With no focus policy a click on Cancel leaves the keyboard where it was. Esc does not need
    // the focus either, since it comes in through the window's shortcut below.
    cmdESC_->setFocusPolicy(Qt::NoFocus);

    lbuserInfo1_ = new QLabel(SSPanel1);
    lbuserInfo1_->setObjectName(QStringLiteral("lbuserInfo1"));
    lbuserInfo1_->setAlignment(Qt::AlignCenter);
    lbuserInfo2_ = new QLineEdit(SSPanel1);
    lbuserInfo2_->setObjectName(QStringLiteral("lbuserInfo2"));
    lbuserInfo2_->setReadOnly(true);
    lbuserInfo2_->setFrame(false);
    lbuserInfo2_->setAlignment(Qt::AlignCenter);
    lbuserInfo2_->setFocusPolicy(Qt::NoFocus);
    QPalette darkRed = lbuserInfo2_->palette();
    darkRed.setColor(QPalette::Text, QColor(0x80, 0, 0));
    // The field is a read-only line edit made to look like a label: no frame, and its base colour
    // taken from the window's background. Only the dark red text sets it apart from the lines
    // around it.
    darkRed.setColor(QPalette::Base, darkRed.color(QPalette::Window));
    lbuserInfo2_->setPalette(darkRed);
    lbuserInfo3_ = new QLabel(SSPanel1);
    lbuserInfo3_->setObjectName(QStringLiteral("lbuserInfo3"));
    lbuserInfo3_->setAlignment(Qt::AlignCenter);
    lbuserInfoStatusLoading_ = new QLabel(SSPanel1);
    lbuserInfoStatusLoading_->setObjectName(QStringLiteral("lbuserInfoStatusLoading"));
    lbuserInfoStatusLoading_->setAlignment(Qt::AlignCenter);
    ggLoad_ = new QProgressBar(SSPanel1);
    ggLoad_->setObjectName(QStringLiteral("ggLoad"));
    ggLoad_->setTextVisible(false);
    lbESC_ = new QLabel(QStringLiteral("Press ESC to cancel"), SSPanel1);
    lbESC_->setObjectName(QStringLiteral("lbESC"));
    lbESC_->setAlignment(Qt::AlignCenter);
    QPalette grey = lbESC_->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    lbESC_->setPalette(grey);

    // Each line has the room of the longest text it shows: the longest operation of the route
    // rules, a file name as the load shortens it (39 characters), the longest step.
    platform::ui::ReserveRoom(lbuserInfo1_, platform::AppName() + QStringLiteral(" 6.1 is loading an QX 8500 Rls 4 Site Survey on Release 25.40"));
    platform::ui::ReserveRoom(lbuserInfo2_, QStringLiteral("...ARSEILLE-NORD/SITE-2026-03-WWWW.LOG"));
    platform::ui::ReserveRoom(lbuserInfoStatusLoading_, QStringLiteral("Commenting LOG file"));

    auto *inner = new QVBoxLayout(SSPanel1);
    inner->setContentsMargins(6, 4, 6, 4);
    inner->setSpacing(2);
    inner->addWidget(lbuserInfo1_);
    inner->addWidget(lbuserInfo2_);
    inner->addWidget(lbuserInfo3_);
    inner->addStretch();
    inner->addWidget(lbuserInfoStatusLoading_);
    inner->addWidget(ggLoad_);
    // The cancel button beside the hint that names its key.
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch();
    cancelRow->addWidget(lbESC_);
    cancelRow->addWidget(cmdESC_);
    cancelRow->addStretch();
    inner->addLayout(cancelRow);
    auto *outer = new QVBoxLayout(panelWaitBack_);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->addWidget(SSPanel1);
    // No layout of the window manages this panel, so it has no useful position yet. placeWaitPanel
    // gives it one each time before it is shown.
    panelWaitBack_->hide();

    // The button and the Esc shortcut below end in the same handler, so both ways of cancelling
    // behave alike.
    connect(cmdESC_, &QPushButton::clicked, this, [this] { cmdESC_Click(); });
    // ESC presses the cancel button while the wait panel is up.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (panelWaitBack_->isVisible())
            cmdESC_Click();
    });
}

QSize Order_scr::waitPanelSize() {
    // Fitted like a window's controls: every line as high as its font and as wide as its longest text.
    platform::ui::FitCaptions(panelWaitBack_);
    // Takes the larger of what the layout needs and the minimum set on the panel itself, for width
    // and height separately. The fitting above has to come first, as it can change both.
    return panelWaitBack_->minimumSizeHint().expandedTo(panelWaitBack_->minimumSize());
}

void Order_scr::makeRoomForWaitPanel() {
    // The window is at least as large as the wait panel with its margin, so that no line of the
    // panel is squeezed during a load (at the usual font sizes the window holds it as it is).
    const QSize need = waitPanelSize() + QSize(2 * kWaitPanelMargin, 2 * kWaitPanelMargin);
    if (need.width() > width() || need.height() > height())
        setFixedSize(size().expandedTo(need));
}

// The room is made first, so the area inside the margin is at least as large as the panel needs
// and the final bound to that area cannot cut into its lines.
void Order_scr::placeWaitPanel() {
    makeRoomForWaitPanel();
    const QRect area = rect().marginsRemoved(QMargins(kWaitPanelMargin, kWaitPanelMargin, kWaitPanelMargin, kWaitPanelMargin));
    // Three quarters of the area, but not less than the panel needs and not more than the area. A
    // window of 608 x 308 leaves 600 x 300 inside the 4 pixel margins, which gives a panel of 450
    // x 225 unless its text asks for more.
    const QSize size = QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(waitPanelSize()).boundedTo(area.size());
    panelWaitBack_->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    // Puts the panel above the menu bar and the central widget, its siblings in the window;
    // otherwise they could be drawn over it.
    panelWaitBack_->raise();
}

// --- Start-up ---

bool Order_scr::Form_Load(const QStringList &arguments) {
    // The result says whether the program goes on to its main window. It is false when another
    // instance takes over, when the lock cannot be had, when one of the two loops below ends in
    // Exit, or when the program is already ending. The environment is set up first because the
    // title and each message below read it.
    auto &prompter = platform::Prompter::instance();
    shell::InitEnvironment(state_);
    shell::WaitCursor wait;
    setWindowTitle(state_.env.gsAppTitle);

    // Lock and door are members and not locals, because they have to last as long as the window
    // does and not only for the start-up.
    instanceLock_ = std::make_unique<shell::InstanceLock>();
    instanceDoor_ = std::make_unique<shell::InstanceDoor>(shell::InstanceLock::DefaultPath());
    // Another instance runs (its window comes to the front and takes the file of /l), or the lock
    // cannot be written: this start ends, after saying what became of the file or why.
    const shell::InstanceOutcome instance =
        shell::StartAsOnlyInstance(*instanceLock_, *instanceDoor_, modTools::CommandLineFile(arguments));
    if (!instance.run) {
        if (!instance.message.isEmpty()) {
            // The wait cursor is taken off before a message, here and further down, so the user
            // does not face a question with a busy pointer.
            wait.release();
            prompter.message(instance.message, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
        }
        return false;
    }
    // Opened only once this start has won the lock. A second start's file is not loaded inside the
    // callback: the zero timer hands it to the event loop, so the callback returns at once and
    // does not stay open for the length of a load or a message box. An empty name only brings the
    // window forward.
    instanceDoor_->open([this](const QString &file) {
        comeToFront();
        if (!file.isEmpty())
            QTimer::singleShot(0, this, [this, file] { loadFromSecondStart(file); });
    });

    // The steps that follow run without returning to the event loop, so the loop is turned by hand
    // after the splash is shown and again after the date is set, which lets the windows paint.
    auto splash = std::make_unique<Signon_scr>(state_);
    splash->showCentred();
    platform::TurnMessageLoop();

    Dayte_->setText(shell::DateBoxText(QDate::currentDate()));
    platform::TurnMessageLoop();

    // A failure to fill the release list does not stop the start. Its text is kept until the
    // splash is gone and the wait cursor released, and only then shown.
    QString pendingFailure;
    try {
        modTools::ControlItems<QComboBox> items(*Release_);
        modTools::FillReleaseList(state_.env, items);
    } catch (const std::exception &e) {
        pendingFailure = platform::Caught(e).description;
    }
    // This reorders the rows of the model itself, so an index taken while the list was being
    // filled may now point at another release.
    Release_->model()->sort(0);

    // Built while the splash still covers the wait; the first call of showSystemDefaults uses this
    // instance and does not build another. Building it can already end the program, which is why
    // that is asked straight afterwards.
    startupDefaults_ = makeSystemDefaults();
    if (shell::ProgramEnding())
        return false;
    upgrade_->menuAction()->setVisible(shell::RegionOffersLd22Printout(state_.region.gsRegion));
    modTools::LoadVersionTable(state_);

    splash.reset();
    wait.release();
    if (!pendingFailure.isEmpty())
        prompter.message(pendingFailure, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);

    // Both loops get the same way of showing System Defaults, and may call it more than once;
    // after the first showing each call builds a new window.
    auto show = [this] { return showSystemDefaults(); };
    if (shell::RunSiteLoop(state_, show) == shell::StartupOutcome::Exit)
        return false;
    if (shell::RunUserDetailsLoop(state_, show) == shell::StartupOutcome::Exit)
        return false;
    // If neither loop needed the window, the instance built during the splash is still held.
    // Dropping it keeps a later showing from using settings read at the start.
    startupDefaults_.reset();

    // An error in the command line is reported, but the main window still opens; only an ending
    // program makes the start fail from here on.
    try {
        shell::ReadCommandLine(state_, arguments);
    } catch (const std::exception &e) {
        prompter.message(platform::Caught(e).description, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
    }
    return !shell::ProgramEnding();
}

// Uses the screen the pointer is on, else the primary one. With neither, the window is still
// shown, only without being sized or centred.
void Order_scr::showCentred() {
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The size the layout gives the window (the frame is known only once it shows; the window
        // manager keeps it on the screen).
        ensurePolished();
        setFixedSize(sizeHint());
        // Then as large as the wait panel of a load needs.
        makeRoomForWaitPanel();
        // Centred last, as both calls above can change the size. availableGeometry leaves out task
        // bars and docks.
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void Order_scr::comeToFront() {
    // The window the user works in: a modal window (System Defaults, a question) when one is open,
    // else this window, or while it is hidden (the terminal is in front) the window shown.
    QWidget *target = QApplication::activeModalWidget();
    if (!target && isVisible())
        target = this;
    if (!target) {
        // Takes the first visible top-level window Qt lists. Tooltips are passed over, since they
        // are top-level widgets too and raising one would bring nothing useful forward.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && !top->windowFlags().testFlag(Qt::ToolTip)) {
                target = top;
                break;
            }
        }
    }
    if (!target)
        return;
    // Removes only the minimized flag and keeps the others, so a window that was maximized before
    // it was minimized comes back maximized.
    if (target->isMinimized())
        target->setWindowState((target->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    target->raise();
    target->activateWindow();
}

// An empty result means a load may start now. Otherwise the text is the end of a sentence, without
// capital or full stop, ready for NotLoadedText. The tests run from the most specific to the most
// general: a modal window is named first, even when a load opened it.
QString Order_scr::busyReason() const {
    if (const QWidget *modal = QApplication::activeModalWidget())
        return QStringLiteral("the window \"") + modal->windowTitle() + QStringLiteral("\" is open");
    if (loadsRunning_ > 0 || panelWaitBack_->isVisible())
        return QStringLiteral("another load is in progress");
    if (!isVisible()) {
        for (const QWidget *top : QApplication::topLevelWidgets())
            if (top != this && top->isVisible() && !top->windowTitle().isEmpty() &&
                !top->windowFlags().testFlag(Qt::ToolTip))
                return QStringLiteral("the window \"") + top->windowTitle() + QStringLiteral("\" is in use");
        return QStringLiteral("the main window is not shown");
    }
    // Disabling body_ disables its children as well, so this also catches a
    // setCommandsEnabled(false) made without a load or wait panel.
    if (!isEnabled() || !cmd_loadLOG_->isEnabled())
        return QStringLiteral("the main window is busy");
    return {};
}

// A file from a second start ends in one of three ways: it is loaded, the user is told at once why
// not, or it waits in notLoadedAfterLoad_ until the running load is over.
void Order_scr::loadFromSecondStart(const QString &file) {
    const QString reason = busyReason();
    if (reason.isEmpty()) {
        // Checked before the name is put into the shared state, so a missing file or a folder
        // never becomes the load's pending file.
        if (const platform::EntryKind kind = platform::EntryKindOf(file); kind != platform::EntryKind::File) {
            tellNotLoaded(file, kind == platform::EntryKind::Missing
                                    ? QStringLiteral("it does not exist")
                                    : QStringLiteral("it ") + platform::IsNotText(kind, QStringLiteral("a LOG file")));
            return;
        }
        // The load button's request takes a command-line file instead of showing the load dialog.
        state_.control.gCmdLineFile = file;
        cmd_loadLOG_Click();
        return;
    }
    // While the load works (its wait panel up) a box would hold it: the user is told once it ends.
    if (loadsRunning_ > 0 && !QApplication::activeModalWidget()) {
        // cmd_loadLOG_Click empties this list when the load returns and reports each file then.
        notLoadedAfterLoad_.append(file);
        return;
    }
    tellNotLoaded(file, reason);
}

void Order_scr::tellNotLoaded(const QString &file, const QString &reason) {
    platform::Prompter::instance().message(NotLoadedText(file, reason), Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
}

// The reason is set into the middle of the sentence: "it does not exist" gives "The file X was not
// loaded: it does not exist."
QString Order_scr::NotLoadedText(const QString &file, const QString &reason) {
    return QStringLiteral("The file ") + file + QStringLiteral(" was not loaded: ") + reason +
           QStringLiteral(".\rLoad it with the Load button once the main window is free.");
}

// The settings window reaches the main window only through these two callbacks. Both capture this,
// so it must not outlive the main window; being its child as well as held by the returned pointer,
// it does not.
std::unique_ptr<sys_defaults_scr> Order_scr::makeSystemDefaults() {
    sys_defaults_scr::Host host;
    // This is how the disabled site box gets its text; the user cannot type into it.
    host.setSiteLocationBox = [this](const QString &site) { customer_name_->setText(site); };
    host.refreshDetailsPanel = [this] {
        // The callback also receives whether the details are showing at the moment.
        if (commands_.showDetailsPanel)
            commands_.showDetailsPanel(*this, pnlDetails_->isVisible());
    };
    return std::make_unique<sys_defaults_scr>(state_, locks_, std::move(host), this);
}

// Uses the instance prepared by Form_Load if there is one. When the program is ending, nothing is
// shown and the outcome stays Closed.
shell::DefaultsOutcome Order_scr::showSystemDefaults() {
    if (!startupDefaults_)
        startupDefaults_ = makeSystemDefaults();
    shell::DefaultsOutcome outcome = shell::DefaultsOutcome::Closed;
    if (!shell::ProgramEnding())
        outcome = startupDefaults_->showModal();
    // Closing the window unloads it: the next showing reads the settings again.
    startupDefaults_.reset();
    return outcome;
}

void Order_scr::Form_Activate() {
    // Each request runs once: its flag is cleared before it runs, so an activation that comes
    // while it runs (a dialog of the load closing) cannot start it again.
    if (state_.control.gbReloadLog) {
        state_.control.gbReloadLog = false;
        // The timer lets the activation finish first. A load opens windows of its own, and
        // starting it from inside the change event would nest further activations in this one.
        QTimer::singleShot(0, this, [this] { cmd_loadLOG_Click(); });
    }
    if (state_.control.gStartupAction == 1) {
        state_.control.gStartupAction = 0;
        QTimer::singleShot(0, this, [this] { cmd_loadLOG_Click(); });
    } else if (state_.control.gStartupAction == 2) {
        state_.control.gStartupAction = 0;
        QTimer::singleShot(0, this, [this] { cmd_load22extract_Click(); });
    }
    // The region can change while another window, such as System Defaults, is in front, so the
    // controls that depend on it are brought up to date each time this window becomes active.
    applyRegionState();
    lbSiteId_->repaint();
}

// One answer about the region drives the print button, the print action and the Upgrade menu, so
// they cannot disagree. If body_ is disabled at the time, the button stays off and takes this
// setting when body_ is enabled again.
void Order_scr::applyRegionState() {
    const bool printout = shell::RegionOffersLd22Printout(state_.region.gsRegion);
    cmd_print_->setEnabled(printout);
    fil_print_->setEnabled(printout);
    upgrade_->menuAction()->setVisible(printout);
    lbSiteId_->setText(shell::SiteIdCaption(state_.region.gsRegion));
}

// --- Commands ---

void Order_scr::notAvailable(const QString &function) {
    // The name of the function starts the sentence, so callers pass it with a capital letter and
    // without a full stop.
    platform::Prompter::instance().message(function + QStringLiteral(" is not available in this build of ") +
                                               platform::AppName() + u'.',
                                           Buttons::OK, Icon::Information, state_.env.gsAppTitle);
}

void Order_scr::cmd_loadLOG_Click() {
    if (!commands_.loadRequest) {
        notAvailable(QStringLiteral("Loading a LOG file"));
        return;
    }
    // A count and not a flag: should a load be requested while one is running, the end of the
    // inner one must not make the outer one look finished to busyReason. The catch below lowers it
    // again before passing the exception on.
    ++loadsRunning_;
    try {
        commands_.loadRequest(*this);
    } catch (...) {
        --loadsRunning_;
        throw;
    }
    --loadsRunning_;
    // Files a second start handed over while this load ran.
    const QStringList notLoaded = std::exchange(notLoadedAfterLoad_, {});
    for (const QString &file : notLoaded)
        tellNotLoaded(file, QStringLiteral("another load was in progress"));
}

void Order_scr::cmd_load22extract_Click() {
    if (!commands_.openConnection) {
        notAvailable(QStringLiteral("Extracting a LOG file from a PBX"));
        return;
    }
    try {
        if (commands_.clearDetailsPanel)
            commands_.clearDetailsPanel(*this);
        // Hidden before the connection window opens, so the two are not on the screen together. If
        // the call succeeds, nothing in this method shows the main window again.
        hide();
        commands_.openConnection(*this);
    } catch (const std::exception &e) {
        state_.errors.gsMsgText = platform::Caught(e).description;
        // The connection window did not open: the main window comes back, or nothing would be left
        // on the screen to go on with.
        show();
        platform::Prompter::instance().message(state_.errors.gsMsgText, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
        unsetCursor();
    }
}

void Order_scr::cmd_print_Click() {
    // The button and the File menu both come through here, so this one test covers both.
    if (!commands_.printLd22Listing) {
        notAvailable(QStringLiteral("The LD 22 listing printout"));
        return;
    }
    commands_.printLd22Listing(*this);
}

void Order_scr::fil_print_Click() {
    shell::WaitCursor wait;
    Comments_->setText(QStringLiteral("PRINTING FILE: PLEASE WAIT"));
    wait.release();   // the printout window asks the user
    cmd_print_Click();
}

void Order_scr::fil_defaults_Click() {
    // A window of its own, separate from startupDefaults_ and destroyed when the method returns,
    // so each use of the menu reads the settings afresh.
    auto window = makeSystemDefaults();
    if (!shell::ProgramEnding())
        window->exec();
}

void Order_scr::add_new_rel_Click() {
    if (!commands_.releaseTableEditor) {
        notAvailable(QStringLiteral("The release table editor"));
        return;
    }
    commands_.releaseTableEditor(*this);
}

void Order_scr::fil_help_on_trelvane_Click() {
    helpapi::ShowContents();
    platform::TurnMessageLoop();
}

void Order_scr::fil_about_Click() {
    // A box that is already open is brought forward and no second one is made. As it deletes
    // itself on closing, this test relies on about_ reading null afterwards, the way a QPointer
    // does.
    if (!about_) {
        about_ = new Signon_scr(state_, this);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The same class serves as the splash in Form_Load, which never asks for this button; here the
    // user needs it to close the box.
    about_->okButton()->setVisible(true);
    about_->showCentred();
    about_->activateWindow();
}

void Order_scr::cmdESC_Click() {
    // Cancelling only raises a flag: the load has to notice gbCancelLoad and stop by itself. The
    // commands come back at once, while the wait panel is left for the load to take down.
    setCommandsEnabled(true);
    state_.control.gbCancelLoad = true;
}

// --- Exit ---

bool Order_scr::askExit() {
    return platform::Prompter::instance().askYesNo(QStringLiteral("Are you sure you want to exit?"),
                                                   QStringLiteral("Exit?"), Icon::None);
}

void Order_scr::cmd_Exit_Click() {
    if (!askExit())
        return;
    helpapi::QuitHelp();
    // Set before the program is ended, so a close event that arrives during the shutdown is
    // accepted without asking the user a second time.
    exiting_ = true;
    shell::EndProgram(0);
}

void Order_scr::fil_end_Click() {
    if (!askExit())
        return;
    exiting_ = true;
    shell::EndProgram(0);
}

void Order_scr::closeEvent(QCloseEvent *event) {
    // Closing from the title bar asks the same question as the Exit commands. Once one of them has
    // been confirmed, the event passes straight through; a "no" ignores it and the window stays
    // open.
    if (exiting_) {
        event->accept();
        return;
    }
    if (!askExit()) {
        event->ignore();
        return;
    }
    helpapi::QuitHelp();
    exiting_ = true;
    event->accept();
    shell::EndProgram(0);
}

// --- Events ---

void Order_scr::showEvent(QShowEvent *event) {
    // What follows applies only to a show made by the program. A spontaneous one comes from the
    // window system, for instance on restoring a minimized window, and leaves the focus where the
    // user had it.
    QMainWindow::showEvent(event);
    // Shown again after a screen that hid it (the upgrade screen, the LD22 screen, the terminal):
    // the keyboard is on the button drawn as the default, not where the load's disabling left it.
    if (!event->spontaneous() && cmd_loadLOG_->isDefault() && body_->isEnabled())
        cmd_loadLOG_->setFocus(Qt::OtherFocusReason);
}

void Order_scr::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // ActivationChange comes when the window loses activation as well as when it gains it; only
    // the gain may start the pending requests.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

bool Order_scr::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The ToParent events are used because they arrive even while the slot around the edit is
    // hidden. A plain Show event would not come then, and the slot would never open.
    if (watched == ReportSaveInfo_ && (type == QEvent::ShowToParent || type == QEvent::HideToParent)) {
        saveInfoSlot_->setVisible(type == QEvent::ShowToParent);
        // The window grows and shrinks with the save information, once the layouts have taken
        // the change in.
        QTimer::singleShot(0, this, [this] {
            // Walks outward from body_ over the central widget to the window and stops there.
            // Activating each layout on the way makes it forget its cached size, so the sizeHint
            // read next already counts the slot.
            for (QWidget *w = saveInfoSlot_->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
                if (w->layout())
                    w->layout()->activate();
            setFixedSize(sizeHint());
            // The size just set may be smaller than before, so the room for the wait panel has to
            // be secured again.
            makeRoomForWaitPanel();
        });
        return QMainWindow::eventFilter(watched, event);
    }
    // Focus and pointer share the one status line, and whichever event came last decides the text.
    // The event is always passed on, so the buttons behave as usual.
    if (type == QEvent::FocusIn || type == QEvent::Enter) {
        if (watched == cmd_exit_)
            status_line_->setText(kExitHelp);
        else if (watched == cmd_load22extract_)
            status_line_->setText(kExtractHelp);
        else if (watched == cmd_loadLOG_)
            status_line_->setText(kLoadHelp);
        else if (watched == cmd_print_)
            status_line_->setText(kPrintHelp);
    } else if (type == QEvent::MouseMove && watched == body_) {
        status_line_->clear();   // the pointer over the window's background
    }
    return QMainWindow::eventFilter(watched, event);
}

void Order_scr::keyPressEvent(QKeyEvent *event) {
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && body_->isEnabled()) {
        // A QMainWindow, unlike a QDialog, does not press a default button itself, so it is done
        // here. A focused button of this window goes first, then the load button if it is the
        // default. While body_ is disabled by a load, Enter does neither.
        if (auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget()); focused && focused->window() == this) {
            focused->click();
            return;
        }
        if (cmd_loadLOG_->isDefault()) {
            cmd_loadLOG_->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// --- What the load and the other windows drive ---

QLabel *Order_scr::detailsValue(const QString &name) const {
    // "Generic" finds the label named "pnlGeneric". The names made in buildWidgets are Release,
    // Generic, System and SiteId; any other gives a null pointer.
    return pnlDetails_->findChild<QLabel *>(QStringLiteral("pnl") + name);
}

// Placed anew at each showing, since the window may have changed its size since the last one, for
// instance with the save information.
void Order_scr::showWaitPanel(bool visible) {
    if (visible)
        placeWaitPanel();
    panelWaitBack_->setVisible(visible);
}

bool Order_scr::waitPanelVisible() const { return panelWaitBack_->isVisible(); }

void Order_scr::setLoadStatus(const QString &step) { lbuserInfoStatusLoading_->setText(step); }

void Order_scr::setLoadProgress(qint64 value, qint64 maximum) {
    // The bar counts in int; a large file's byte counts are scaled down to fit.
    int shift = 0;
    // Halves the maximum until it fits. 6,000,000,000 becomes 3,000,000,000, still above the limit
    // of 2,147,483,647, and then 1,500,000,000, so shift ends at 2.
    while ((maximum >> shift) > std::numeric_limits<int>::max())
        ++shift;
    // A maximum of 0 gives the range 0 to 0, which Qt draws as a moving bar without a known end.
    ggLoad_->setRange(0, static_cast<int>(maximum >> shift));
    // The value is held between 0 and the maximum and then shifted by the same amount, which keeps
    // the proportion: 3,000,000,000 of 6,000,000,000 becomes 750,000,000 of 1,500,000,000. The
    // maximum must not be negative, as the clamp needs its bounds in order.
    ggLoad_->setValue(static_cast<int>(std::clamp<qint64>(value, 0, maximum) >> shift));
}

void Order_scr::setEscHintVisible(bool visible) { lbESC_->setVisible(visible); }

// Lines count from 1 to 3, from the top of the wait panel down; any other number is ignored.
void Order_scr::setUserInfo(int line, const QString &text) {
    switch (line) {
    case 1: lbuserInfo1_->setText(text); break;
    case 2: lbuserInfo2_->setText(text); break;
    case 3: lbuserInfo3_->setText(text); break;
    default: break;
    }
}

// The body and the menu bar must change together, because commandsEnabled looks at the body alone.
// The wait panel belongs to neither, so its Cancel button can still be pressed.
void Order_scr::setCommandsEnabled(bool enabled) {
    body_->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

bool Order_scr::commandsEnabled() const { return body_->isEnabled(); }

void Order_scr::setLoadButtonDefault(bool isDefault) {
    // Beyond the drawing, this decides whether Enter without a focused button starts a load and
    // whether showEvent moves the keyboard here.
    cmd_loadLOG_->setDefault(isDefault);
    // The button drawn as the default has the keyboard: a load disabled the commands and took it
    // from them.
    if (isDefault && body_->isEnabled())
        cmd_loadLOG_->setFocus(Qt::OtherFocusReason);
}

// Setting the text sets off a chain: textChanged runs ReportSaveInfo_Change, which formats the
// text and shows the edit; eventFilter then opens the slot and resizes the window.
void Order_scr::setReportSaveInfo(const QString &text) { ReportSaveInfo_->setPlainText(text); }

QString Order_scr::statusText() const { return status_line_->text(); }

void Order_scr::ReportSaveInfo_Change() {
    // The insertion and the formatting below change the document and so raise textChanged again;
    // without this guard the handler would call itself and could add the warning over and over.
    if (changingSaveInfo_)
        return;   // the handler's own change
    changingSaveInfo_ = true;
    const bool reportSaved = state_.output.glSavedOutputKind == 1 || state_.output.glSavedOutputKind == 2;
    // The warning needs all three: an output kind of 1 or 2, a callback that is set, and that
    // callback answering true.
    if (reportSaved && commands_.orderFileCommandEnabled && commands_.orderFileCommandEnabled()) {
        // A new cursor on a document stands at position 0, so the warning goes in front of the
        // text already there.
        QTextCursor start(ReportSaveInfo_->document());
        start.insertText(QStringLiteral("WARNING: no 'TLI' file saved\n"));
    }
    // The whole text centred and red.
    QTextCursor all(ReportSaveInfo_->document());
    // Selected after the warning has been inserted, so that the new line is formatted with the
    // rest.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    all.mergeCharFormat(red);
    // Puts the edit's own cursor back at the start of the text, with nothing selected.
    ReportSaveInfo_->setTextCursor(QTextCursor(ReportSaveInfo_->document()));
    ReportSaveInfo_->setVisible(true);
    // Lowered before the message loop can turn below, so a text change made by an event handled
    // there gets its own formatting.
    changingSaveInfo_ = false;
    if (!reportSaved)
        platform::TurnMessageLoop();
}
