// The PBX terminal window.
#include "terminal/ui/frmTerminal.h"

#include <QCloseEvent>
#include <QTextCursor>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <climits>
#include <utility>

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/FileTools.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/Version.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/VtWidget.h"
#include "platform/ui/WidgetWindow.h"
#include "platform/vb/CodePage.h"
#include "termscripts/ui/frmDynaScript.h"
#include "shell/ErrorReporting.h"
#include "shell/ui/HelpWindow.h"
#include "state/LoadState.h"
#include "terminal/Capture.h"
#include "terminal/CaptureFile.h"
#include "terminal/CaptureText.h"
#include "terminal/ExtractionFrame.h"
#include "terminal/LineTexts.h"
#include "terminal/PreExtractionFiles.h"
#include "terminal/PreExtractionReading.h"
#include "terminal/ScriptFile.h"
#include "terminal/TerminalLink.h"
#include "terminal/ui/TerminalRunParts.h"
#include "terminal/ui/Modem_scr.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmProperty.h"

namespace {

// Form_Load reads the window layout from this settings section and Form_Unload saves it there, so
// both must go on using the same name.
const QString kTerminalSection = QStringLiteral("Terminal");
constexpr int kHelpExtract = 504;
// Twips of the layout, as pixels (15 twips to a pixel).
constexpr int kScreenLeft = 50 / platform::kTwipsPerPixel;
constexpr int kScreenGap = 1;


}  // namespace

// Counts the handlers now on the stack, nested ones included. While the count is above zero,
// Unload only notes the request, because handlers turn the message loop and show dialogs, and the
// window must not be torn down under them.
frmTerminal::HandlerScope::HandlerScope(frmTerminal &window) : window_(window) { ++window_.handlersRunning_; }

// Only the outermost scope acts: with two handlers nested, the inner one takes the count from 2 to
// 1 and leaves a pending unload alone, and the outer one takes it to 0 and queues it.
frmTerminal::HandlerScope::~HandlerScope() {
    if (--window_.handlersRunning_ == 0 && window_.unloadPending_) {
        // Carried out once the handler has returned, never under its code.
        QPointer<frmTerminal> self(&window_);
        // The conditions are tested again when the queued call arrives. Another handler may have
        // started in between; then the request stays pending and that handler's own scope queues
        // it again. The guarded pointer covers a window deleted before the call arrives.
        QMetaObject::invokeMethod(&window_, [self] {
            if (!self || self->unloaded_ || self->handlersRunning_ > 0)
                return;
            // Cleared before the call, since Unload returns at once while a request is pending and
            // the window would then stay open.
            self->unloadPending_ = false;
            self->Unload(self->pendingCause_);
        }, Qt::QueuedConnection);
    }
}

frmTerminal::frmTerminal(LoadState &state, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint),
      state_(state), captureFile_(std::make_unique<CaptureFile>(state)), runModal_([](QDialog &d) { d.exec(); }) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(QStringLiteral("PBX Terminal"));
    capture_ = captureFile_.get();
    // The order matters: connectCapture looks up the closing notice made by buildControls and its
    // slots use items made by buildMenus, while Form_Load needs the controls, the menus and the
    // link.
    buildControls();
    buildMenus();
    connectCapture();
    // Designed at 8085 x 6330 twips.
    resize(539, 422);
    Form_Load();
}

frmTerminal::~frmTerminal() {
    // The script object goes first: an open editor closes through its normal closing while this
    // window is still whole, and the menu rebuild it asks for finds no object and does nothing.
    delete std::exchange(mclsDynaScript, nullptr);
    Form_Terminate();
}

// Redirects received data, and the closing of the capture at unload, to another sink; null goes
// back to the window's own file. The menu commands and the extraction's header and trailer use
// captureFile_ directly and are not redirected. The sink is not owned, so it must outlive its use
// here, which can reach into the destructor.
void frmTerminal::setCaptureSink(CaptureSink *sink) { capture_ = sink ? sink : captureFile_.get(); }

// The title and the Open File and Close File items follow the file's own signals rather than the
// menu handlers, so they stay right whoever opens or closes the file.
void frmTerminal::connectCapture() {
    CaptureFile *file = captureFile_.get();
    connect(file, &CaptureFile::opened, this, [this](const QString &path) {
        menuItem(QStringLiteral("mnuOpenFile"))->setEnabled(false);
        menuItem(QStringLiteral("mnuCloseFile"))->setEnabled(true);
        setWindowTitle(QStringLiteral("PBX Terminal - ") + path);
    });
    connect(file, &CaptureFile::closed, this, [this] {
        setWindowTitle(QStringLiteral("PBX Terminal"));
        menuItem(QStringLiteral("mnuOpenFile"))->setEnabled(true);
        menuItem(QStringLiteral("mnuCloseFile"))->setEnabled(false);
    });
    // Looked up once and captured by the slots below. The bar is a child of the notice, which
    // lives as long as this window.
    auto *progress = plCloseFile_->findChild<QProgressBar *>(QStringLiteral("prgCloseFile"));
    connect(file, &CaptureFile::cleaningStarted, this, [this, progress](qint64 maximum) {
        setCursor(Qt::WaitCursor);
        plCloseFile_->move((client_->width() - plCloseFile_->width()) / 2, (client_->height() - plCloseFile_->height()) / 2);
        plCloseFile_->show();
        plCloseFile_->raise();
        // The bar counts in kilobytes beyond its int range.
        progress->setRange(0, static_cast<int>(std::min<qint64>(maximum, INT_MAX)));
        progress->setValue(0);
        // Draws the notice at once instead of waiting for the event loop, which may not run again
        // until the cleaning is over.
        repaint();
    });
    connect(file, &CaptureFile::cleaningProgress, this, [progress](qint64 value) {
        // Limited to the bar's maximum before the cast. With a maximum of 3000000000 the range
        // ends at 2147483647, and a value of 2500000000 then shows a full bar instead of turning
        // negative.
        progress->setValue(static_cast<int>(std::min<qint64>(value, progress->maximum())));
    });
    connect(file, &CaptureFile::cleaningEnded, this, [this] {
        plCloseFile_->hide();
        unsetCursor();
    });
}

void frmTerminal::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Recorded on the first show only. The window is hidden and shown again when the user visits
    // the connection dialog, and recording it anew would make an earlier move or resize look like
    // the starting placement.
    if (!openingPlacement_) {
        platform::ui::WidgetWindow window(this);
        openingPlacement_ = modTools::PlacementOf(window);
    }
}

void frmTerminal::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // A window manager frames and places the window after it shows: the placement counts from its
    // first activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && openingPlacement_ &&
        !openingPlacementSettled_) {
        // Set once, so that later activations do not replace the reference placement that
        // Form_Unload compares against.
        openingPlacementSettled_ = true;
        platform::ui::WidgetWindow window(this);
        openingPlacement_ = modTools::PlacementOf(window);
    }
    // The cancel box is a window of its own: a command that disables the terminal while its script
    // runs must leave the box's Cancel usable.
    if (event->type() == QEvent::EnabledChange && cancelBox_ && !cancelBox_->isEnabled())
        cancelBox_->setEnabled(true);
}

void frmTerminal::buildControls() {
    serial_ = new platform::line::SerialLine(this);
    serial_->setObjectName(QStringLiteral("MSComm1"));
    telnet_ = new platform::line::TelnetLine(this);
    telnet_->setObjectName(QStringLiteral("tntTelnet"));
    telnet_->setEmulation(QStringLiteral("vt320"));
    // Built in order of dependence: the link works on the two lines, and the runner takes its
    // parts from runParts_, which must therefore exist first.
    link_ = std::make_unique<TerminalLink>(state_.terminal, *serial_, *telnet_);
    runParts_ = std::make_unique<TerminalRunParts>(*this);
    runner_ = std::make_unique<ScriptRunner>(runParts_->parts(), state_.terminal);

    client_ = new QWidget(this);
    setCentralWidget(client_);
    vtterm_ = new platform::ui::VtWidget(client_);
    vtterm_->setObjectName(QStringLiteral("vtterm"));
    sbrStatus_ = new QStatusBar(client_);
    sbrStatus_->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus_->setSizeGripEnabled(false);
    struct Panel {
        const char *key;
        const char *text;
        const char *tip;
        const char *widest;   // the longest text the panel shows
    };
    // The key becomes the label's object name, by which panel() finds it. A key changed here must
    // be changed at each panel() call too, because the callers use the result without testing it
    // for null.
    static const Panel kPanels[] = {
        {"Status", "Status:", "Communications Port Status", "To exit, press '+++' then ATH"},
        {"Settings", "Settings:", "Communications Port Settings", "Settings: 115200,8,N,2"},
        {"Port", "", "Selected Port", "COM99"},
        {"ConnectTime", "", "Connect Time", "99:59:59 "},
    };
    for (const Panel &p : kPanels) {
        auto *label = new QLabel(QString::fromLatin1(p.text), sbrStatus_);
        label->setObjectName(QString::fromLatin1(p.key));
        label->setToolTip(QString::fromLatin1(p.tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The room of its longest text, in the window's font.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(p.widest)) + 2 * label->frameWidth());
        sbrStatus_->addWidget(label, 1);
    }

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // One tick a second for the connect time. Creating the timer does not start it; StartTiming
    // and StopTiming do that as the line opens and closes.
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &frmTerminal::Timer1_Timer);

    // Shows the PBX's answers during the two pre-extractions. It stays hidden until showSystemBox
    // turns it on.
    txtSys_ = new QPlainTextEdit(client_);
    txtSys_->setObjectName(QStringLiteral("txtSys"));
    txtSys_->hide();

    plCloseFile_ = new QFrame(client_);
    plCloseFile_->setObjectName(QStringLiteral("plCloseFile"));
    auto *progress = new QProgressBar(plCloseFile_);
    progress->setObjectName(QStringLiteral("prgCloseFile"));
    auto *caption = new QLabel(plCloseFile_);
    caption->setObjectName(QStringLiteral("plCloseFileText"));
    caption->setText(QStringLiteral("Please, wait while closing file"));
    caption->setGeometry(4, 4, 200, 16);
    progress->setGeometry(4, 24, 200, 16);
    // Leaves a margin of 4 pixels round the contents: 4 + 200 + 4 = 208 across, and 24 + 16 + 4 =
    // 44 down.
    plCloseFile_->resize(208, 44);
    plCloseFile_->hide();

    connect(serial_, &platform::line::SerialLine::received, this, &frmTerminal::MSComm1_Receive);
    connect(serial_, &platform::line::SerialLine::lineError, this, &frmTerminal::MSComm1_CommEvent);
    connect(serial_, &platform::line::SerialLine::settingsChanged, this, &frmTerminal::MSComm1_SettingsChange);
    // Also brings the menus and panels up to date when the line reports its own closing. CloseLine
    // tests the port first, so a port already shut is not closed a second time.
    connect(serial_, &platform::line::SerialLine::lineClosed, this, &frmTerminal::CloseLine);
    connect(telnet_, &platform::line::TelnetLine::received, this, &frmTerminal::tntTelnet_Receive);
    connect(telnet_, &platform::line::TelnetLine::error, this, &frmTerminal::tntTelnet_Error);
    connect(vtterm_, &platform::ui::VtWidget::typed, this, &frmTerminal::vtterm_Transmit);
    connect(vtterm_, &platform::ui::VtWidget::mouseReleased, this, &frmTerminal::vtterm_MouseUp);
}

// The object name is the item's identity: menuItem() finds it by that name, and the caption can
// change freely.
QAction *frmTerminal::addItem(QMenu *menu, const QString &name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QAction *frmTerminal::addSeparator(QMenu *menu, const QString &name) {
    QAction *action = menu->addSeparator();
    action->setObjectName(name);
    return action;
}

void frmTerminal::buildMenus() {
    // Gives a command its HandlerScope by going through runCommand, so an unload asked for during
    // the command waits until it has returned.
    auto command = [this](QAction *action, void (frmTerminal::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    };
    auto menuOf = [this](const QString &name, const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        // The menu's own action carries the same name as the menu. menuItem() searches actions, so
        // without this a whole menu could not be found, enabled or disabled by name.
        menu->menuAction()->setObjectName(name);
        return menu;
    };

    QMenu *file = menuOf(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    command(addItem(file, QStringLiteral("mnuOpenFile"), QStringLiteral("&Open File")), &frmTerminal::mnuOpenFile_Click);
    QAction *closeFile = addItem(file, QStringLiteral("mnuCloseFile"), QStringLiteral("&Close File"));
    closeFile->setEnabled(false);
    command(closeFile, &frmTerminal::mnuCloseFile_Click);
    addSeparator(file, QStringLiteral("mnuSeparator0"));
    command(addItem(file, QStringLiteral("mnuOpenLine"), QStringLiteral("O&pen Line")), &frmTerminal::mnuOpenLine_Click);
    QAction *closeLine = addItem(file, QStringLiteral("mnuCloseLine"), QStringLiteral("C&lose Line"));
    closeLine->setEnabled(false);
    command(closeLine, &frmTerminal::mnuCloseLine_Click);
    addSeparator(file, QStringLiteral("mnuSeparator1"))->setVisible(false);
    addItem(file, QStringLiteral("mnuClear"), QStringLiteral("Cl&ear Terminal Screen"))->setVisible(false);
    addSeparator(file, QStringLiteral("mnuSeparator2"));
    // Connected directly and not through command(): inside a HandlerScope, Unload would find a
    // running handler and only queue the work.
    connect(addItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &frmTerminal::mnuFileExit_Click);

    QMenu *port = menuOf(QStringLiteral("mnuPort"), QStringLiteral("&Options"));
    command(addItem(port, QStringLiteral("mnuProperties"), QStringLiteral("&Properties...")), &frmTerminal::mnuProperties_Click);
    command(addItem(port, QStringLiteral("mmnuDfltCommand"), QStringLiteral("&Modem Commands ")), &frmTerminal::mmnuDfltCommand_Click);
    command(addItem(port, QStringLiteral("mnuLoadCustMenu"), QStringLiteral("&Customise Modem Scripts")),
            &frmTerminal::mnuLoadCustMenu_Click);
    addSeparator(port, QStringLiteral("mnuSeparator3"));
    command(addItem(port, QStringLiteral("mnuOpenAdsBook"), QStringLiteral("&Address Book")), &frmTerminal::mnuOpenAdsBook_Click);
    addSeparator(port, QStringLiteral("mnuseparator4"));
    QMenu *extract = port->addMenu(QStringLiteral("&Extraction Options"));
    extract->setObjectName(QStringLiteral("mnuExtractOptions"));
    extract->menuAction()->setObjectName(QStringLiteral("mnuExtractOptions"));
    QAction *asciiDelay = addItem(extract, QStringLiteral("mnuASCIIDelay"), QStringLiteral("Insert ASCII &Delay"));
    asciiDelay->setCheckable(true);
    command(asciiDelay, &frmTerminal::mnuASCIIDelay_Click);
    QAction *ignoreLf = addItem(extract, QStringLiteral("mnuIgnoreLF"), QStringLiteral("&Ignore Line Feed"));
    ignoreLf->setCheckable(true);
    command(ignoreLf, &frmTerminal::mnuIgnoreLF_Click);
    addSeparator(port, QStringLiteral("mnuseparator5"));
    command(addItem(port, QStringLiteral("mnuDfltWindowsSize"), QStringLiteral("&Default Windows Size")),
            &frmTerminal::mnuDfltWindowsSize_Click);

    QMenu *call = menuOf(QStringLiteral("mnuCall"), QStringLiteral("&Call"));
    command(addItem(call, QStringLiteral("mnuserverlogon"), QStringLiteral("&Server Login")), &frmTerminal::mnuserverlogon_Click);
    command(addItem(call, QStringLiteral("mnuDialtomodem"), QStringLiteral("&Dial...")), &frmTerminal::mnuDialtomodem_Click);
    QMenu *scripts = call->addMenu(QStringLiteral("&Modem Scripts"));
    scripts->setObjectName(QStringLiteral("mnuSecurity"));
    scripts->menuAction()->setObjectName(QStringLiteral("mnuSecurity"));
    // The submenu stays out of sight until setScriptMenuVisible shows it.
    scripts->menuAction()->setVisible(false);
    // The item with index 0 is a permanent placeholder. User scripts are added from index 1
    // upwards, removeDynaItem leaves this one alone, and a click on it runs no script.
    QAction *dyna0 = addItem(scripts, QStringLiteral("mnuDyna"), QString());
    dyna0->setProperty("Index", 0);
    connect(dyna0, &QAction::triggered, this, [this] { mnuDyna_Click(0); });
    command(addItem(call, QStringLiteral("mnuDial"), QStringLiteral("System Log&in")), &frmTerminal::mnuDial_Click);
    addSeparator(call, QStringLiteral("mnuseparator6"));
    command(addItem(call, QStringLiteral("mnuLD22Extract"), QStringLiteral("&LD22 Extraction")), &frmTerminal::mnuLD22Extract_Click);
    command(addItem(call, QStringLiteral("mnuFBPRlsScript"), QStringLiteral("Data E&xtraction")), &frmTerminal::mnuFBPRlsScript_Click);
    addSeparator(call, QStringLiteral("mnuseparator7"));
    command(addItem(call, QStringLiteral("mnuLogoff"), QStringLiteral("Log&out")), &frmTerminal::mnuLogoff_Click);

    QMenu *help = menuOf(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    command(addItem(help, QStringLiteral("mnuHelpExtract"), QStringLiteral("&Help on extract")), &frmTerminal::mnuHelpExtract_Click);
}

// Returns the first action of that name, or null when there is none. Items named "mnuDyna" share
// one name, so they have to be looked up through dynaItem and its index instead.
QAction *frmTerminal::menuItem(const QString &name) const {
    const QList<QAction *> actions = findChildren<QAction *>(name);
    return actions.isEmpty() ? nullptr : actions.first();
}

frmCancelSend *frmTerminal::cancelBox() const { return cancelBox_; }

// Null for a key that names no panel.
QLabel *frmTerminal::panel(const QString &key) const { return sbrStatus_->findChild<QLabel *>(key); }

void frmTerminal::notAvailable() {
    platform::Prompter::instance().message(QStringLiteral("This command is not available in this build."), platform::Buttons::OK,
                       platform::Icon::Information, state_.env.gsAppTitle);
}

// The scope covers the whole command, including any dialog it shows and any message-loop turn it
// makes. A close request arriving in that time is noted and carried out after the command returns.
void frmTerminal::runCommand(void (frmTerminal::*command)()) {
    HandlerScope scope(*this);
    (this->*command)();
}

// ---- load, resize, unload ----

void frmTerminal::Form_Load() {
    // Each step below catches its own failure, tells the user and lets loading go on, so a bad
    // layout or an unreadable script still gives a usable terminal window.
    auto failed = [] {
        platform::Prompter::instance().message(QStringLiteral("Error while loading Terminal Windows"), platform::Buttons::OK,
                           platform::Icon::Exclamation);
    };
    try {
        platform::ui::WidgetWindow window(this);
        modTools::LoadWindowLayout(window, kTerminalSection, mDfltTerminalPos);
    } catch (const std::exception &) {
        failed();
    }
    try {
        mclsDynaScript = new clsDynaScript(termscripts::ui::MakeEditorWindow, this);
        // Connected before anything is loaded, so that a change committed in the script editor
        // rebuilds the menu through mclsDynaScript_OnChangeCommit.
        connect(mclsDynaScript, &clsDynaScript::OnChangeCommit, this, &frmTerminal::mclsDynaScript_OnChangeCommit);
        mclsDynaScript->loadDynaArray();
        mclsDynaScript->addMenuDyna(*this);
    } catch (const std::exception &) {
        failed();
    }
    vtterm_->setTextColor(QColor(0, 0, 255));
    const QString region = state_.region.gsRegion;
    // Enabled for these two regions only. process_Command saves and restores this state round a
    // run, so a run does not enable the item for other regions.
    menuItem(QStringLiteral("mnuLD22Extract"))->setEnabled(region == QLatin1String("EUROPE") || region == QLatin1String("U.K. - BT"));
    try {
        state_.terminal.gAsciiDelay = TerminalLink::AsciiDelaySetting();
    } catch (const std::exception &) {
        failed();
    }
    // Created last, as it needs the link. The pointer is null before this line and again after
    // Form_Unload, and events can reach the window at both times, which is why its users test it.
    cancelBox_ = new frmCancelSend(state_, *link_, this);
}

void frmTerminal::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmTerminal::Form_Resize() {
    // Everything is measured from the client area, which excludes the menu bar. With the left
    // margin of 50 / 15 = 3 pixels, a client area 539 wide gives a screen 536 wide.
    const int width = client_->width();
    const int height = client_->height();
    const int barHeight = sbrStatus_->sizeHint().height();
    sbrStatus_->setGeometry(0, std::max(0, height - barHeight), width, barHeight);
    // When the window is minimised or lower than its status bar, the screen keeps its last size,
    // since the subtraction below would give a negative height.
    if (isMinimized() || barHeight > height)
        return;
    // The screen keeps its margin on the left and ends at the window's right edge (as wide as the
    // window, it lost its last pixels there).
    vtterm_->setGeometry(kScreenLeft, 0, width - kScreenLeft, height - barHeight - kScreenGap);
}

void frmTerminal::closeEvent(QCloseEvent *event) {
    // After finishUnload the window only waits for deletion, so a late close event is let through
    // without unloading twice.
    if (unloaded_) {
        event->accept();
        return;
    }
    // The window goes only through Unload; it hides itself when it does.
    event->ignore();
    Unload(UnloadCause::User);
}

// Returns true when the window is gone or will go without a further request, and false when it
// stays open. The order of the tests matters: a running script must be cancelled before the count
// of handlers is looked at, because the script itself runs inside a handler and would otherwise
// just postpone the unload.
bool frmTerminal::Unload(UnloadCause cause) {
    if (unloaded_)
        return true;
    // A second request changes nothing: the cause of the first is kept.
    if (unloadPending_)
        return true;
    // A running script is cancelled at once, whoever asks; the unload is refused.
    if (cancelBox_ && cancelBox_->isVisible()) {
        TerminalState &t = state_.terminal;
        link_->cancel();
        // Hiding the box also marks the script as dealt with. If the user closes the window again
        // before the script has returned, this branch is skipped and the request is postponed by
        // the handler count below.
        cancelBox_->hide();
        if (cause == UnloadCause::User)
            platform::Prompter::instance().message(QStringLiteral("The running script was stopped. Close the window again to leave the terminal."),
                               platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
        else if (t.gTelnetErrorNo <= 0)
            platform::Prompter::instance().message(QStringLiteral("Connection Closed due to TimeOut"), platform::Buttons::OK,
                               platform::Icon::Information, state_.env.gsAppTitle);
        else
            platform::Prompter::instance().message(QStringLiteral("A Fatal error has occured : Error# ") + QString::number(t.gTelnetErrorNo) +
                                   QLatin1Char('\r') + t.gTelnetErrorText,
                               platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
        return false;
    }
    // Some handler is still on the stack. The request and its cause are kept, and the last
    // HandlerScope to end queues the real unload.
    if (handlersRunning_ > 0) {
        unloadPending_ = true;
        pendingCause_ = cause;
        return true;
    }
    if (!Form_Unload(cause))
        return false;
    finishUnload();
    return true;
}

// Does the work of unloading and returns false when the window must stay. Its own scope makes a
// nested Unload, such as one triggered while output drains or a question is shown, a pending
// request instead of a second pass through these steps.
bool frmTerminal::Form_Unload(UnloadCause) {
    HandlerScope scope(*this);
    if (telnet_->state() != platform::line::TelnetLine::kClosed)
        telnet_->close();
    if (serial_->portOpen() > 0) {
        // Waits for the bytes still to be sent before the port is closed. When the drain reports
        // false the unload is refused with the port left open, and none of the later steps has
        // run.
        if (!link_->DrainOutput([this] { return serial_->outCount(); }, drainPeriodMs_))
            return false;
        CloseLine();
    }
    // A failure to close the capture is swallowed, as it must not keep the window open or stop the
    // clean-up that follows.
    if (state_.terminal.gCaptureFileNo != 0) {
        try {
            capture_->CloseCaptureFile();
        } catch (const std::exception &) {
        }
    }
    // From here every step runs, whatever the one before did.
    try {
        terminalfiles::DeletePreExtractionFiles(platform::Paths::workFolder());
    } catch (const std::exception &) {
    }
    try {
        // Only a window the user moved, resized, maximised or reset leads to the question.
        platform::ui::WidgetWindow window(this);
        if (openingPlacement_ && modTools::PlacementChanged(*openingPlacement_, window))
            modTools::SaveWindowLayout(state_, window, kTerminalSection, true);
    } catch (const std::exception &) {
    }
    mDfltTerminalPos = clsWindowPosition();
    // The pointer is cleared at once although the box is deleted later, so that events still
    // reaching this window no longer use it.
    if (cancelBox_) {
        cancelBox_->Form_Unload();
        cancelBox_->deleteLater();
        cancelBox_ = nullptr;
    }
    if (connectionDialog_) {
        connectionDialog_->close();
        connectionDialog_->deleteLater();
    }
    // Releasing the script object closes an open editor through its normal closing; the menu
    // it would have rebuilt is going away with this window.
    delete std::exchange(mclsDynaScript, nullptr);
    // Comes before finishUnload hides this window, so the user is taken back to the main window
    // without a gap.
    if (mainWindow_)
        mainWindow_->show();
    return true;
}

void frmTerminal::finishUnload() {
    // Set before the hiding and the signal, so that anything they set off sees the window as
    // unloaded and Unload returns at once.
    unloaded_ = true;
    timer1_->stop();
    hide();
    // Sent before deleteLater, so receivers still find a whole window object.
    emit unloaded();
    deleteLater();
}

void frmTerminal::Form_Terminate() {
    // Covers a window destroyed without going through Unload. After a normal unload that closed
    // the capture, the file number is 0 and nothing happens here.
    if (state_.terminal.gCaptureFileNo != 0 && capture_) {
        try {
            capture_->CloseCaptureFile();
        } catch (const std::exception &) {
        }
    }
}

// ---- the line ----

void frmTerminal::setPanelsEnabled(bool on) {
    panel(QStringLiteral("Port"))->setEnabled(on);
    panel(QStringLiteral("Settings"))->setEnabled(on);
}

// Opens the serial port from a clean start, closing it first if it is open. On failure it tells
// the user itself and then throws, so callers catch the ComponentError only to stop and need show
// no second message.
void frmTerminal::OpenLine() {
    bool failed = false;
    QString text = QStringLiteral("Port ") + QString::number(state_.terminal.gPortSettings.CommPort) + QStringLiteral(" can not be opened");
    if (serial_->portOpen() > 0)
        serial_->close();
    if (serial_->open() == -1) {
        // Which device, and why: missing, in use, not permitted, or a setting it refuses.
        text += QStringLiteral(": ") + serial_->deviceName() + u'\r' + u'(' + serial_->openFailure() + QStringLiteral(").");
        platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        failed = true;
    }
    // The port's real state, not the result of open(), decides how the menus, panels and timer are
    // set.
    const bool open = serial_->portOpen() > 0;
    menuItem(QStringLiteral("mnuCloseLine"))->setEnabled(open);
    menuItem(QStringLiteral("mnuOpenLine"))->setEnabled(!open);
    if (open) {
        vtterm_->setEnabled(true);
        panel(QStringLiteral("Status"))->setText(QStringLiteral("Status: Line Opened"));
        setPanelsEnabled(true);
        StartTiming();
    } else {
        panel(QStringLiteral("Status"))->setText(QStringLiteral("Status: Line Closed"));
        setPanelsEnabled(false);
        StopTiming();
    }
    panel(QStringLiteral("Port"))->setText(QStringLiteral("COM") + QString::number(state_.terminal.gPortSettings.CommPort));
    // Thrown last, so that the menus and panels already show a closed line when the caller regains
    // control.
    if (failed)
        throw platform::ComponentError(platform::comperr::kOpenLine, text, QStringLiteral("frmTerminal.OpenLine"));
}

// Can be called whether or not the port is open. The port is closed only if it is open, but the
// menus, the timer and the status text are put into the closed state either way, even after a
// failed close.
void frmTerminal::CloseLine() {
    if (serial_->portOpen() > 0) {
        if (serial_->close() < 0)
            platform::Prompter::instance().message(QStringLiteral("Trelvane did not close the COM port properly"), platform::Buttons::OK,
                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        setPanelsEnabled(false);
    }
    menuItem(QStringLiteral("mnuCloseLine"))->setEnabled(false);
    menuItem(QStringLiteral("mnuOpenLine"))->setEnabled(true);
    StopTiming();
    panel(QStringLiteral("Status"))->setText(QStringLiteral("Status: Line Closed "));
}

// Restarts the connect time from zero, also when it is already running; a completed system login
// uses this. The time shown is worked out from connectClock_ and not from mdtConnectStart.
void frmTerminal::StartTiming() {
    mdtConnectStart = QDateTime::currentDateTime();
    connectClock_.start();
    timer1_->start();
}

void frmTerminal::StopTiming() {
    timer1_->stop();
    panel(QStringLiteral("ConnectTime"))->setText(QString());
}

// The scope makes an unload asked for during the wait hold until the wait has returned.
void frmTerminal::Pause(double x) {
    HandlerScope scope(*this);
    link_->Pause(x);
}

void frmTerminal::PauseTelnet(double x) {
    HandlerScope scope(*this);
    link_->PauseTelnet(x);
}

// ---- handlers ----

void frmTerminal::Timer1_Timer() {
    // The decision is made inside the scope below and carried out after it: called within the
    // scope, Unload would count this handler as running and only postpone itself.
    bool linkGone = false;
    {
        HandlerScope scope(*this);
        if (state_.terminal.gTelnetMode) {
            panel(QStringLiteral("ConnectTime"))->setText(QString());
            // A dropped link unloads the terminal only while it is on screen. While it is hidden
            // behind the connection dialog, a closed Telnet line is normal and must not end it.
            linkGone = telnet_->state() == platform::line::TelnetLine::kClosed && isVisible();
        } else {
            // The clock wraps after 24 hours.
            const qint64 seconds = (connectClock_.isValid() ? connectClock_.elapsed() / 1000 : 0) % 86400;
            // 3725 seconds show as 01:02:05. After a day the count starts again: 90061 seconds
            // leave 3661 after the remainder by 86400 and show as 01:01:01.
            panel(QStringLiteral("ConnectTime"))->setText(QStringLiteral("%1:%2:%3 ")
                                                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                              .arg(seconds % 60, 2, 10, QLatin1Char('0')));
        }
    }
    if (linkGone)
        Unload(UnloadCause::LinkDropped);
}

void frmTerminal::MSComm1_Receive() {
    // While the window is hidden, the bytes are not read here and nothing goes to the screen or
    // the capture.
    if (!isVisible())
        return;
    HandlerScope scope(*this);
    const int n = serial_->inCount();
    if (n <= 0)
        return;
    // Converted once, so the screen and the capture receive the same text.
    const QString text = vb::FromAnsi(serial_->read(n));
    vtterm_->display(text);
    // A failure to write the capture is swallowed: the text is already on the screen, and the
    // session goes on.
    try {
        capture_->WriteSerialDataToLog(text);
    } catch (const std::exception &) {
    }
}

void frmTerminal::MSComm1_CommEvent(int code) {
    if (code == 0)
        return;
    HandlerScope scope(*this);
    const QString text = terminaltexts::CommEventText(code, serial_->counters());
    // A line event during a run is reported in the cancel box, in front of the user, instead of in
    // a dialog that would block the script.
    if (cancelBox_ && cancelBox_->isVisible())
        cancelBox_->Label2()->setText(text);
    if (cancelBox_)
        cancelBox_->repaint();
    // A named event is an error the line must have acknowledged. For the others, one turn of the
    // message loop is enough.
    if (terminaltexts::IsNamedCommEvent(code))
        serial_->acknowledgeError();
    else
        platform::TurnMessageLoop();
}

void frmTerminal::MSComm1_SettingsChange() {
    const tPortSettings &p = state_.terminal.gPortSettings;
    // Written as rate, data bits, parity and stop bits, for example "Settings: 9600,8,N,1".
    panel(QStringLiteral("Settings"))->setText(QStringLiteral("Settings: ") + QString::number(p.Bauds) + QLatin1Char(',') +
                                              QString::number(p.DataBits) + QLatin1Char(',') + p.Parity + QLatin1Char(',') +
                                              QString::number(p.StopBits));
}

void frmTerminal::tntTelnet_Receive() {
    // During a run this handler takes nothing from the line, so the script's own reading does not
    // lose answers to it.
    if (mbScriptRunning)
        return;
    HandlerScope scope(*this);
    const QString text = telnet_->receiveText();
    if (text.isEmpty()) {
        vtterm_->setEnabled(true);
        vtterm_->setCursor(false);
        return;
    }
    vtterm_->display(text);
    try {
        capture_->WriteTelnetDataToLog(text);
    } catch (const std::exception &) {
    }
}

void frmTerminal::tntTelnet_Error(int code, const QString &description) {
    TerminalState &t = state_.terminal;
    // Once an error number is stored, a following 10060 is dropped, so it neither replaces the
    // first error nor shows another box.
    if (t.gTelnetErrorNo > 0 && code == 10060)
        return;
    HandlerScope scope(*this);
    const terminaltexts::TelnetErrorEntry entry = terminaltexts::TelnetError(code, description);
    using terminaltexts::TelnetStore;
    // The table entry decides two things separately: which of text and number is stored for later,
    // and whether the user sees a box now. The stored values are what Unload shows when it has to
    // stop a running script.
    switch (entry.store) {
    case TelnetStore::TextAndCode:
        t.gTelnetErrorText = entry.text;
        t.gTelnetErrorNo = static_cast<int16_t>(code);
        break;
    case TelnetStore::TextOnly:
        t.gTelnetErrorText = entry.text;
        break;
    case TelnetStore::CodeOnlyBox:
        t.gTelnetErrorNo = static_cast<int16_t>(code);
        platform::Prompter::instance().message(entry.text, platform::Buttons::OK, platform::Icon::None, state_.env.gsAppTitle);
        break;
    case TelnetStore::NothingBox:
        platform::Prompter::instance().message(entry.text, platform::Buttons::OK, platform::Icon::None, state_.env.gsAppTitle);
        break;
    case TelnetStore::NothingPlainBox:
        platform::Prompter::instance().message(entry.text, platform::Buttons::OK, platform::Icon::None);
        break;
    }
    // Tests the stored number and not the code just received, so an earlier error that is still
    // stored also shuts the line here.
    if (t.gTelnetErrorNo > 0) {
        if (telnet_->timeout() != 0) {
            // Set to zero before the abort, so that a further error arriving afterwards takes the
            // plain close below.
            telnet_->setTimeout(0);
            telnet_->abort();
        } else {
            telnet_->close();
        }
    }
}

// Sends what the user types to the connected line. A connected Telnet session comes before an open
// serial port, and with neither of them the typing is dropped.
void frmTerminal::vtterm_Transmit(const QByteArray &data) {
    const bool telnetUp = telnet_->state() == platform::line::TelnetLine::kConnected;
    if (serial_->portOpen() <= 0 && !telnetUp)
        return;
    if (telnetUp)
        telnet_->send(data);
    else
        serial_->write(data);
}

// A click or a selection can leave the caret in the middle of the text. Putting it back at the
// end, with the focus, lets typing go on there.
void frmTerminal::vtterm_MouseUp(int, int, int, int) {
    vtterm_->setCaret(static_cast<int>(vtterm_->text().size()));
    vtterm_->setFocus();
}

// ---- the capture ----

void frmTerminal::mnuOpenFile_Click() {
    TerminalState &t = state_.terminal;
    // Only one capture is open at a time. A No leaves the current file open and opens nothing; a
    // Yes closes it first, so the closed signal resets the menu before the opened signal sets it
    // again.
    if (t.gCaptureFileNo != 0) {
        if (!platform::Prompter::instance().askYesNo(QStringLiteral("File already opened\rDo you want to close ") + t.gsCaptureFileName +
                                     QStringLiteral(" first"),
                                 state_.env.gsAppTitle, platform::Icon::Question))
            return;
        captureFile_->CloseCaptureFile();
    }
    captureFile_->OpenCaptureFile();
}

void frmTerminal::mnuCloseFile_Click() { captureFile_->CloseCaptureFile(); }

// Adds received text to the box on screen and to the temporary file that is read afterwards. The
// text is changed in place: the caller gets back the normalised form that was stored.
void frmTerminal::AppendToTempCapture(QPlainTextEdit *box, QString &text) {
    try {
        const QString kept = capturetext::TrimPreExtractionBox(box->toPlainText());
        // The box is rewritten only when the trimming removed something, which spares a full
        // redraw for each piece of text received.
        if (kept.size() != box->toPlainText().size())
            box->setPlainText(kept);
        text = captureFile_->normaliseForTemp(text);
        QTextCursor end = box->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        box->setTextCursor(end);
        // Both the number and the file itself must say that it is open. Otherwise the text stays
        // on the screen only, and the user is told.
        if (state_.terminal.gTempFileNo == 0 || !captureFile_->tempCaptureOpen()) {
            platform::Prompter::instance().message(QStringLiteral("No information stored as temporary file is not opened"));
            return;
        }
        captureFile_->writeTempCapture(text);
    } catch (...) {
        const platform::CaughtError e = platform::Caught();
        platform::Prompter::instance().message(QStringLiteral("Error Writing data to temporary file\rTrelvane must stop the extraction\r\rERR: ") +
                               QString::number(e.number) + u'\r' + e.description,
                           platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
        // Thrown on after the message, so that the run stops: a temporary file with a gap would
        // give wrong system data when it is read.
        throw;
    }
}

// ---- scripts ----

bool frmTerminal::read_CommandPrompt(const QString &name) {
    // The state of Ignore Line Feed chooses which script file is read, so a change of that item
    // takes effect from the next command.
    QAction *ignoreLf = menuItem(QStringLiteral("mnuIgnoreLF"));
    const QString path = scriptfile::ScriptFilePath(ignoreLf && ignoreLf->isChecked());
    QString message;
    if (scriptfile::ReadSection(path, name, state_.terminal, message))
        return true;
    // On failure the window is made usable again before the message, since callers usually disable
    // it beforehand. They can therefore stop at a false result without more repair.
    setEnabled(true);
    unsetCursor();
    platform::Prompter::instance().message(message, platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
    return false;
}

// Runs the lines already loaded into state_.terminal, by read_CommandPrompt or by a user script;
// it does not load them itself. The name says which run this is and need not be the name of the
// section that was read.
RunResult frmTerminal::process_Command(const QString &name) {
    // Refuses a second run before anything is changed, since nested runs would share the same
    // lines, flags and runner.
    if (runner_->running())
        return {RunOutcome::Refused, {}};
    // The commands that start a run stay disabled while it runs, so that none of them can load
    // another script during the runner's message-loop turns.
    static const char *const starters[] = {"mnuserverlogon", "mnuDialtomodem", "mnuSecurity", "mnuDial",
                                           "mnuLD22Extract", "mnuFBPRlsScript", "mnuLogoff"};
    // The earlier state is kept beside each action, so that an item which was already disabled,
    // such as LD22 Extraction outside its regions, is still disabled afterwards.
    std::vector<std::pair<QAction *, bool>> disabled;
    for (const char *name : starters) {
        if (QAction *action = menuItem(QLatin1String(name))) {
            disabled.emplace_back(action, action->isEnabled());
            action->setEnabled(false);
        }
    }
    // The runner gets copies of the window's values and options just before it starts. Whatever
    // they depend on, such as showSystemBox or the identity read from pre-extraction 1, must be
    // done by then.
    runner_->values() = {msPbxRelease, msMachineType, msGenericSuffix, msTermLoopFlagged};
    runner_->setPreExtraction(mbPreExtraction);
    QAction *asciiDelay = menuItem(QStringLiteral("mnuASCIIDelay"));
    runner_->setAsciiDelay(asciiDelay && asciiDelay->isChecked());
    runner_->setTitle(state_.env.gsAppTitle);
    // Keeps tntTelnet_Receive from taking the line's text while the runner works.
    mbScriptRunning = true;
    RunResult result;
    {
        HandlerScope scope(*this);
        result = runner_->process_Command(name);
    }
    mbScriptRunning = false;
    for (const auto &[action, enabled] : disabled)
        action->setEnabled(enabled);
    if (result.outcome == RunOutcome::Error && !extracting_) {
        // The failure was shown; the window is usable again (Data Extraction does it in its end steps).
        setEnabled(true);
        unsetCursor();
    }
    return result;
}

// ---- menu commands of this build ----

void frmTerminal::mnuOpenLine_Click() {
    try {
        OpenLine();
    } catch (const platform::ComponentError &) {
        // OpenLine has told the user.
    }
}

void frmTerminal::mnuCloseLine_Click() { CloseLine(); }

void frmTerminal::mnuFileExit_Click() { Unload(UnloadCause::User); }

void frmTerminal::mnuASCIIDelay_Click() {
    // The item itself holds the setting, and process_Command reads it at the start of a run. This
    // handler only shows the choice in the status panel.
    const bool on = menuItem(QStringLiteral("mnuASCIIDelay"))->isChecked();
    panel(QStringLiteral("Status"))->setText(on ? QStringLiteral("ASCII delay On") : QStringLiteral("ASCII delay Off"));
}

void frmTerminal::mnuIgnoreLF_Click() {
    const bool on = menuItem(QStringLiteral("mnuIgnoreLF"))->isChecked();
    panel(QStringLiteral("Status"))->setText(on ? QStringLiteral("LineFeed detection On") : QStringLiteral("LineFeed detection Off"));
}

void frmTerminal::mnuDfltWindowsSize_Click() {
    platform::ui::WidgetWindow window(this);
    modTools::ResetWindowLayout(window, mDfltTerminalPos);
    if (cancelBox_) {
        platform::ui::WidgetWindow box(cancelBox_);
        modTools::ResetWindowLayout(box, cancelBox_->mDfltCancelSendPos());
    }
}

void frmTerminal::mnuHelpExtract_Click() { helpapi::ShowHelpContext(kHelpExtract); }

// ---- Data Extraction ----

namespace {

// Ends the command's step sequence.
struct EndCommand {};

}  // namespace

// Starts from empty results, then runs the steps with the window disabled. EndCommand is the
// normal way to leave the steps early, not an error, and the end steps follow in both cases to
// give the window back.
void frmTerminal::mnuFBPRlsScript_Click() {
    TerminalState &t = state_.terminal;
    if (t.gCaptureFileNo == 0 &&
        platform::Prompter::instance().askYesNo(QStringLiteral("Do you want to save data in a file"), state_.env.gsAppTitle, platform::Icon::Question))
        mnuOpenFile_Click();
    // Results of an earlier extraction are cleared first, so that data of another system cannot
    // mix with this one. The lists keep one blank element at index 0 instead of becoming empty.
    t.gaTermUnconfigUnits.redim(2, 0);
    t.gaTermLoops.assign(1, tLoop{});
    t.gaTermSlots.assign(1, tSmallSlot{});
    t.gaTermIpeShelves = QStringList{QString()};
    t.gaTermIpeSlots = QStringList{QString()};
    t.gaTermCntMatrix.assign(1, tCntRow{});
    msPbxRelease.clear();
    msMachineType.clear();
    msGenericSuffix.clear();
    msTermLoopFlagged = QStringLiteral("False");
    t.giTermCabinetCount = 0;
    t.gsSystemClass = QStringLiteral("00");
    t.gbMsmnUnrestricted = false;
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    // Tells process_Command to leave the window disabled after a failed run, because the end steps
    // enable it.
    extracting_ = true;
    try {
        extractionSteps();
    } catch (const EndCommand &) {
    }
    extracting_ = false;
    extractionEndSteps();
}

// Must be called from inside a catch block, as it looks at the exception being handled. False
// means that the command goes on: the file was not found, or ProcessError chose to continue. True
// means that the command ends, with the temporary file already closed.
bool frmTerminal::extractionStepFailed() {
    const platform::CaughtError e = platform::Caught();
    if (e.number == platform::vberr::kFileNotFound)
        return false;
    try {
        // Throws the current exception again only to obtain it as a std::exception for
        // ProcessError. One of another type counts as a failure.
        throw;
    } catch (const std::exception &error) {
        if (modTools::ProcessError(state_, error))
            return false;
    } catch (...) {
    }
    closePreExtractionFile();
    return true;
}

bool frmTerminal::openPreExtractionFile(const QString &prefix, QString &path) {
    closePreExtractionFile();
    path = modTools::GetTempFile(platform::Paths::workFolder(), QStringView(prefix));
    if (path.isEmpty())
        throw platform::VbError(platform::vberr::kPathFileAccessError);
    // Noted before the file is opened, so that the end steps remove it even if the opening fails.
    extractionFiles_ << path;
    captureFile_->openTempCapture(path);
    // Serves as a flag that a temporary file is open; AppendToTempCapture tests it, and
    // closePreExtractionFile sets it back to 0.
    state_.terminal.gTempFileNo = 1;
    return true;
}

void frmTerminal::closePreExtractionFile() {
    captureFile_->closeTempCapture();
    state_.terminal.gTempFileNo = 0;
}

void frmTerminal::showSystemBox(bool on) {
    if (on) {
        txtSys_->clear();
        txtSys_->setGeometry(0, txtSys_->y(), client_->width(), txtSys_->height());
        txtSys_->show();
    } else {
        txtSys_->hide();
    }
    // The runner takes this value when a run starts, so the box must be turned on before the
    // pre-extraction is run and off before the main run.
    mbPreExtraction = on;
}

void frmTerminal::offerEditor(const QString &question, const QString &path) {
    const QString view = platform::Settings::get(settingskeys::kEnvironment, QStringLiteral("ViewPreExtraction"),
                                                 QStringLiteral("0"));
    bool number = false;
    const int value = view.trimmed().toInt(&number);
    // A setting that is not a number raises a type mismatch, which the surrounding step passes on
    // to the common error handling. A value with spaces round it, such as " 1 ", is accepted.
    if (!number)
        throw platform::VbError(platform::vberr::kTypeMismatch);
    if (value != 1 || !platform::Prompter::instance().askYesNo(question, QString(), platform::Icon::None))
        return;
    // The user's editor (VISUAL, else EDITOR, else the desktop's opener), the file as its argument.
    QString editor = qEnvironmentVariable("VISUAL");
    if (editor.isEmpty())
        editor = qEnvironmentVariable("EDITOR");
    // The variable may hold arguments as well: "vim -n" gives the program vim with -n, and the
    // path is added last. The call waits for the editor to end, so changes the user saves are in
    // the file when it is read.
    QStringList command = editor.isEmpty() ? QStringList{QStringLiteral("xdg-open")} : QProcess::splitCommand(editor);
    const QString program = command.takeFirst();
    modTools::RunAndWait(program, command << path);
}

void frmTerminal::showReadingPhase() {
    if (!cancelBox_)
        return;
    cancelBox_->Label1()->setText(QStringLiteral("Reading System information ..."));
    cancelBox_->lbTaskNo()->clear();
    cancelBox_->show();
    // One turn at least, so that the box is drawn and its Cancel can be pressed.
    platform::TurnMessageLoop();
}

bool frmTerminal::readingCancelled() {
    // The turn comes first, so that a press on Cancel still waiting in the queue is counted.
    platform::TurnMessageLoop();
    return state_.terminal.gbCancelSend;
}

// Runs two short pre-extractions and then the main one. The first tells which system answers and
// so which scripts fit it, and the second supplies the unit tables the main run works from. A step
// that cannot go on throws EndCommand, which the caller catches.
void frmTerminal::extractionSteps() {
    TerminalState &t = state_.terminal;
    const QString &title = state_.env.gsAppTitle;
    // Runs one step under the common error handling. EndCommand passes straight through, so a
    // decision to stop is not mistaken for an error; any other exception either ends the command
    // or, if it can be passed over, lets the next step run.
    auto step = [this](auto &&body) {
        try {
            body();
        } catch (const EndCommand &) {
            throw;
        } catch (...) {
            if (extractionStepFailed())
                throw EndCommand{};
        }
    };
    auto interrupted = [&] {
        if (!t.gScriptInterrupted)
            return false;
        // Cleared as it is reported, so that one interruption gives one message and does not make
        // the next run look interrupted.
        t.gScriptInterrupted = false;
        platform::Prompter::instance().message(extraction::InterruptedText(), platform::Buttons::OK, platform::Icon::Information, title);
        return true;
    };
    auto runSection = [&](const QString &section, const QString &name) {
        // read_CommandPrompt has already shown the reason for a failure, so the command just ends.
        if (!read_CommandPrompt(section))
            throw EndCommand{};
        setEnabled(false);
        setCursor(Qt::WaitCursor);
        return process_Command(name);
    };
    auto clock = [this] { return extractionClock_ ? extractionClock_() : QDateTime::currentDateTime(); };
    // Reading a pre-extraction: the cancel box says so and its Cancel ends the command.
    auto readingCaption = [&] { showReadingPhase(); };
    auto readingDone = [&] {
        if (readingCancelled()) {
            // A cancelled reading is made to look like an interrupted run, so that the user gets
            // the same message in both cases.
            t.gScriptInterrupted = true;
            interrupted();
            throw EndCommand{};
        }
        if (cancelBox_)
            cancelBox_->hide();
    };
    // Handed to the readers, which call it while they work. It keeps the cancel box alive and
    // leaves a long reading by an exception as soon as Cancel is pressed.
    auto turn = [this] {
        platform::TurnMessageLoop();
        if (state_.terminal.gbCancelSend)
            throw EndCommand{};
    };

    // Pre-extraction 1: the PBX's version and release.
    QString pe1;
    step([&] { openPreExtractionFile(QStringLiteral("PE1"), pe1); });
    // The step may have passed over an error, in which case no file name was obtained and there is
    // nowhere to store the answers.
    if (pe1.isEmpty())
        throw EndCommand{};
    showSystemBox(true);
    runSection(QStringLiteral(" RunPreSysExtract"), QStringLiteral(" RunPreSysExtract"));
    if (interrupted())
        throw EndCommand{};
    // The temporary file must be closed before the editor opens it and before it is read.
    closePreExtractionFile();
    showSystemBox(false);
    // The flag can still be set from the run just ended, and the reading would then be taken as
    // cancelled at its first test.
    t.gbCancelSend = false;
    readingCaption();
    step([&] { offerEditor(QStringLiteral("Do you wish to edit Pre-extraction 1 ?"), pe1); });
    extraction::SystemIdentity id;
    try {
        step([&] { id = extraction::ReadPreExtraction1(pe1, turn); });
    } catch (const EndCommand &) {
        // The turn function throws EndCommand on Cancel. That case is held back here so that
        // readingDone can show the interruption message; an EndCommand with any other cause goes
        // on up.
        if (!readingCancelled())
            throw;
    }
    readingDone();
    // Kept in the window's fields, because process_Command passes them to the runner for the two
    // runs that follow.
    msMachineType = id.machineType;
    msGenericSuffix = id.suffix;
    msPbxRelease = id.release;
    t.gsSystemClass = extraction::SystemClass(state_.features.gaVersionTable, msMachineType);
    QFile::remove(pe1);

    const extraction::Verdict verdict = extraction::CheckSystem(msPbxRelease, msGenericSuffix, state_.env.gsVersion);
    if (verdict.kind == extraction::Verdict::Refused) {
        platform::Prompter::instance().message(verdict.text, platform::Buttons::OK, platform::Icon::Exclamation, title);
        throw EndCommand{};
    }
    if (verdict.kind == extraction::Verdict::Ask &&
        !platform::Prompter::instance().askYesNo(verdict.text, title, platform::Icon::Exclamation, 2))
        throw EndCommand{};

    // Pre-extraction 2 and the header.
    QString pe2;
    step([&] { openPreExtractionFile(QStringLiteral("PE2"), pe2); });
    if (pe2.isEmpty())
        throw EndCommand{};
    // One reading of the clock for the header's fields and the start of the duration.
    const QDateTime start = clock();
    // The header is written before the second pre-extraction starts. Without a capture file
    // nothing is written, but the start time still serves to measure the duration.
    if (t.gCaptureFileNo != 0) {
        captureFile_->print_TelnetExtract(extraction::HeaderBytes(state_.env.gsVersion, platform::kVersionRevision, start,
                                                                  state_.region.gsDfltSiteLocation));
        t.gdtExtractionTime = start;
    }
    showSystemBox(true);
    QString section;
    if (t.gsSystemClass == u"33" || t.gsSystemClass == u"22")
        section = QStringLiteral(" RunSysExtractLarge");
    else if (t.gsSystemClass == u"34")
        section = QStringLiteral(" RunSysExtractVNT34");
    // A class other than 33, 22 or 34 has no script, and the command ends here. The last branch in
    // the choice of the main script can therefore count on class 34.
    if (section.isEmpty()) {
        platform::Prompter::instance().message(extraction::NoScriptForClassText(t.gsSystemClass), platform::Buttons::OK,
                           platform::Icon::Exclamation, title);
        throw EndCommand{};
    }
    runSection(section, QStringLiteral(" RunSysExtract"));
    if (interrupted())
        throw EndCommand{};
    showSystemBox(false);
    closePreExtractionFile();
    t.gbCancelSend = false;
    readingCaption();
    step([&] { offerEditor(QStringLiteral("Do you wish to edit Pre-extraction 2 ?"), pe2); });
    try {
        step([&] {
            msTermLoopFlagged = extraction::ReadPreExtraction2(pe2, t, title, turn) ? QStringLiteral("True")
                                                                                  : QStringLiteral("False");
        });
    } catch (const EndCommand &) {
        if (!readingCancelled())
            throw;
    }
    readingDone();
    closePreExtractionFile();
    QFile::remove(pe2);

    // The main run and the trailer.
    if (t.gsSystemClass == u"33")
        section = QStringLiteral(" RunFBPRlsExtractionLarge");
    else if (t.gsSystemClass == u"22")
        section = QStringLiteral(" RunFBPRlsExtractionNT");
    else
        section = QStringLiteral(" RunFBPRlsExtractionVNT34");
    // readingDone has hidden the box, and the main run needs its Cancel.
    if (cancelBox_)
        cancelBox_->show();
    const RunResult result = runSection(section, QStringLiteral(" RunFBPRlsExtraction"));
    const QDateTime end = clock();
    const qint64 elapsed = start.secsTo(end);
    // From here on the field holds a duration, as a time of day on the zero date: 3725 seconds
    // become 01:02:05.
    t.gdtExtractionTime = state::zeroDate().addSecs(elapsed);
    // The result is not used: an interruption is reported, and the trailer is still written, so
    // the capture file is properly ended.
    interrupted();
    if (t.gCaptureFileNo != 0)
        captureFile_->print_TelnetExtract(extraction::TrailerBytes(state_.env.gsVersion, platform::kVersionRevision, end,
                                                                   elapsed, t.gPortSettings.Bauds));
    // Stays empty for a completed or interrupted run, and then no further message is shown.
    QString reason;
    switch (result.outcome) {
    case RunOutcome::ModemStop:
        reason = QStringLiteral("the modem answered ") + result.modemAnswer;
        break;
    case RunOutcome::LineLost:
        reason = QStringLiteral("the line to the PBX was lost");
        break;
    case RunOutcome::Error:
        reason = QStringLiteral("an error occurred while sending the commands");
        break;
    default:
        break;
    }
    if (!reason.isEmpty())
        platform::Prompter::instance().message(extraction::StoppedText(reason), platform::Buttons::OK, platform::Icon::Exclamation, title);
}

void frmTerminal::extractionEndSteps() {
    platform::TurnMessageLoop();
    txtSys_->clear();
    // Closed before the files are removed below, since one of them may still be the open temporary
    // file.
    closePreExtractionFile();
    // A run that ended early leaves no pre-extraction file behind.
    for (const QString &path : std::as_const(extractionFiles_))
        QFile::remove(path);
    extractionFiles_.clear();
    showSystemBox(false);
    setEnabled(true);
    vtterm_->setEnabled(true);
    // The box is still visible when the steps ended before hiding it. Setting the cancel flag
    // tells anything still waiting on the link to stop.
    if (cancelBox_ && cancelBox_->isVisible()) {
        state_.terminal.gbCancelSend = true;
        cancelBox_->hide();
    }
    show();
    unsetCursor();
}

// ---- the Call and Options menus ----

namespace {

// Puts the text into the connection dialog's box, whose change handler copies it into the
// connection; straight into the connection when no dialog is open.
void SetConnectionBox(QWidget *dialog, const char *box, const QString &text, QString &field) {
    // A dialog that has no box of that name falls through to the direct assignment, so the value
    // is not lost.
    if (dialog)
        if (auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(box))) {
            edit->setText(text);
            return;
        }
    field = text;
}

}  // namespace

// The second's pause before a login or a dial. The cancel flag stays set after every run and would
// end the pause at once: no run is going on here, so it is cleared first.
void frmTerminal::settleLine() {
    state_.terminal.gbCancelSend = false;
    Pause(10000);
}

void frmTerminal::mnuDial_Click() {
    TerminalState &t = state_.terminal;
    // Serves both as the suggested text and as the value to compare with: if the user leaves it
    // unchanged, it is not stored as a user name.
    const QString defaultUser = QStringLiteral("Please, Enter a User here (blank if none)");
    auto finish = [this] {
        setEnabled(true);
        vtterm_->setEnabled(true);
        unsetCursor();
    };
    // For connection type 2 no serial port is opened. For the others it is opened on demand, and
    // OpenLine has already reported a failure.
    if (t.gConnection.ConnType != 2 && serial_->portOpen() <= 0) {
        try {
            OpenLine();
        } catch (const platform::ComponentError &) {
            return;
        }
    }
    settleLine();
    QString user = t.gConnection.PbxUser.trimmed();
    if (user.isEmpty()) {
        platform::InputRequest request;
        request.prompt = QStringLiteral("Enter Username:");
        request.title = QStringLiteral("Username");
        request.defaultText = defaultUser;
        // Cancel gives an empty name, and the login goes on with it, since a blank user is
        // allowed. An empty password, by contrast, ends the command below.
        user = platform::Prompter::instance().input(request).value_or(QString());
    }
    if (user.trimmed() != defaultUser)
        SetConnectionBox(connectionDialog_, "txtUserID", user, t.gConnection.PbxUser);
    QString password = t.gConnection.PbxPwd.trimmed();
    if (password.isEmpty()) {
        password = platform::Prompter::instance().inputPassword(QStringLiteral("Enter Password:"), QStringLiteral("Password")).value_or(QString());
        if (password.isEmpty()) {
            finish();
            return;
        }
    }
    SetConnectionBox(connectionDialog_, "txtPass", password.trimmed(), t.gConnection.PbxPwd);
    if (read_CommandPrompt(QStringLiteral(" LogonPWD"))) {
        process_Command(QStringLiteral(" LogonPWD"));
        // Cleared before the message, so that the next command does not take this interruption for
        // its own.
        if (t.gScriptInterrupted) {
            t.gScriptInterrupted = false;
            platform::Prompter::instance().message(QStringLiteral("Extraction interrupted. Please try again"), platform::Buttons::OK,
                               platform::Icon::Information, state_.env.gsAppTitle);
        } else {
            StartTiming();
        }
    }
    finish();
}

// ---- the user scripts ----

QAction *frmTerminal::dynaItem(int index) const {
    // The script items all have the same object name, and their Index property tells them apart.
    for (QAction *action : findChildren<QAction *>(QStringLiteral("mnuDyna")))
        if (action->property("Index").toInt() == index)
            return action;
    return nullptr;
}

void frmTerminal::addDynaItem(int index, const QString &caption) {
    // An index can be used once only. A caller that rebuilds the menu must remove the old items
    // first.
    if (dynaItem(index))
        throw platform::VbError(360, QStringLiteral("Object already loaded"));
    auto *scripts = findChild<QMenu *>(QStringLiteral("mnuSecurity"));
    QAction *action = addItem(scripts, QStringLiteral("mnuDyna"), caption);
    action->setProperty("Index", index);
    connect(action, &QAction::triggered, this, [this, index] { mnuDyna_Click(index); });
}

QList<int> frmTerminal::dynaItemIndexes() const {
    QList<int> indexes;
    for (QAction *action : findChildren<QAction *>(QStringLiteral("mnuDyna")))
        indexes.append(action->property("Index").toInt());
    return indexes;
}

void frmTerminal::removeDynaItem(int index) {
    if (index == 0)
        return;
    // Clearing the name takes the item out of the lookups at once, although the object is still
    // alive until the event loop deletes it. A new item with the same index can thus be added
    // straight away.
    if (QAction *action = dynaItem(index)) {
        findChild<QMenu *>(QStringLiteral("mnuSecurity"))->removeAction(action);
        // Not deleted at once: the item may be the one whose click is running.
        action->setObjectName(QString());
        action->deleteLater();
    }
}

void frmTerminal::setDynaItemVisible(int index, bool visible) {
    if (QAction *action = dynaItem(index))
        action->setVisible(visible);
}

void frmTerminal::setScriptMenuVisible(bool visible) {
    findChild<QMenu *>(QStringLiteral("mnuSecurity"))->menuAction()->setVisible(visible);
}

void frmTerminal::mnuDyna_Click(int index) {
    HandlerScope scope(*this);
    TerminalState &t = state_.terminal;
    clsDynaScript *scripts = mclsDynaScript;
    // Like every run, a user script is refused while another one runs; its lines must not
    // replace the running script's.
    if (!scripts || runner_->running())
        return;
    try {
        // Copied on each click, so that the script uses the custom fields of the current
        // connection and not those of an earlier one.
        scripts->sCurrentCustomField1 = t.gConnection.CustomField1;
        scripts->sCurrentCustomField2 = t.gConnection.CustomField2;
        if (index == 0)
            return;
        // A list whose bounds are equal and whose only entry is blank means that no script is
        // defined.
        if (scripts->LBoundMenuArray(1) == scripts->UBoundMenuArray(1) && scripts->getMenuItem(0, 0).isEmpty())
            return;
        QAction *item = dynaItem(index);
        if (!item)
            return;
        const QString caption = item->text();
        // Menu items count from 1 and the rows of the array from 0, so item 3 reads row 2. A
        // command text no longer than one separator contains no command.
        if (scripts->getMenuItem(static_cast<int16_t>(index - 1), 1).size() <= scripts->Separator.size()) {
            platform::Prompter::instance().message(QStringLiteral("Script '") + caption + QStringLiteral("' doesn't have any valid command line"),
                               platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
            return;
        }
        try {
            scripts->read_CommandPromptFromDynaMnu(caption, t.gCommands, t.gCommandEnds, t.gPrompts);
        } catch (const platform::Error &) {
            // A script that cannot be read whole runs with the lines read so far.
        }
        // Equal bounds here mean that no line was read, so there is nothing to run.
        if (scripts->LBoundMenuArray(2) == scripts->UBoundMenuArray(2))
            return;
        process_Command(caption);
        if (t.gScriptInterrupted) {
            t.gScriptInterrupted = false;
            platform::Prompter::instance().message(QStringLiteral("Extraction interrupted. Please try again"), platform::Buttons::OK,
                               platform::Icon::Information, state_.env.gsAppTitle);
        }
        setEnabled(true);
        vtterm_->setEnabled(true);
        unsetCursor();
    } catch (const std::exception &) {
        // A failing step ends the command without a message.
    }
}

void frmTerminal::mclsDynaScript_OnChangeCommit() {
    // The pointer is already null while the script object is being deleted. A commit sent by an
    // editor closing at that moment must not rebuild the menu of a window that is going away.
    if (!mclsDynaScript)
        return;
    // The old items go before the list is reloaded and added again, because addDynaItem throws for
    // an index that still exists.
    mclsDynaScript->clearMenuDyna(*this);
    mclsDynaScript->loadDynaArray();
    mclsDynaScript->addMenuDyna(*this);
}

void frmTerminal::mnuDialtomodem_Click() {
    TerminalState &t = state_.terminal;
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    auto finish = [this] {
        setEnabled(true);
        unsetCursor();
    };
    if (t.gConnection.ConnType != 2 && serial_->portOpen() <= 0) {
        try {
            OpenLine();
        } catch (const platform::ComponentError &) {
            finish();
            return;
        }
    }
    settleLine();
    // Only a connection of type 0 is dialled. For the others the command ends after opening the
    // line and pausing.
    if (t.gConnection.ConnType == 0) {
        QString number = t.gConnection.PhoneOrHost.trimmed();
        if (number.isEmpty()) {
            platform::InputRequest request;
            request.prompt = QStringLiteral("Enter the Quorvel1 System Phone Number:");
            request.title = QStringLiteral("Dial Number");
            request.defaultText = QStringLiteral("Please, Enter the Switch No here");
            number = platform::Prompter::instance().input(request).value_or(QString());
            // The box's own hint left as it was is no number: nothing is dialled or stored.
            if (number.trimmed() == request.defaultText)
                number.clear();
            if (!number.isEmpty())
                SetConnectionBox(connectionDialog_, "phone_no", number.trimmed(), t.gConnection.PhoneOrHost);
        }
        // An empty number, whether cancelled, left blank or still the suggested text, skips the
        // dialling without a message.
        if (!number.isEmpty() && read_CommandPrompt(QStringLiteral(" Dial"))) {
            setEnabled(false);
            const RunResult result = process_Command(QStringLiteral(" Dial"));
            if (t.gScriptInterrupted) {
                t.gScriptInterrupted = false;
                platform::Prompter::instance().message(QStringLiteral("Extraction interrupted. Please, try again"), platform::Buttons::OK,
                                   platform::Icon::Information, state_.env.gsAppTitle);
            } else {
                t.gConnection.PhoneOrHost = number;
                // The modem refused the call: say what it answered.
                if (result.outcome == RunOutcome::ModemStop)
                    platform::Prompter::instance().message(QStringLiteral("The call was not made: the modem answered ") + result.modemAnswer +
                                           u'.',
                                       platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
            }
        }
    }
    finish();
}

void frmTerminal::mnuserverlogon_Click() {
    if (read_CommandPrompt(QStringLiteral(" ServerLogon")))
        process_Command(QStringLiteral(" ServerLogon"));
    // A cancelled server login says nothing; its flag must not make the next command's
    // completed run look interrupted.
    state_.terminal.gScriptInterrupted = false;
}

void frmTerminal::mnuLD22Extract_Click() {
    TerminalState &t = state_.terminal;
    if (t.gCaptureFileNo == 0 &&
        platform::Prompter::instance().askYesNo(QStringLiteral("Do you want to save data in a file"), state_.env.gsAppTitle, platform::Icon::Question))
        mnuOpenFile_Click();
    setEnabled(false);
    if (read_CommandPrompt(QStringLiteral(" LD22Extraction"))) {
        // Disabled again in case the reading of the script made the window usable.
        setEnabled(false);
        process_Command(QStringLiteral(" LD22Extraction"));
    }
    if (!t.gScriptInterrupted) {
        setEnabled(true);
        return;
    }
    t.gScriptInterrupted = false;
    if (t.gTelnetMode) {
        // What is still arriving goes to the screen only.
        while (telnet_->state() != 0 && telnet_->bytesWaiting() > 0)
            vtterm_->display(vb::FromAnsi(telnet_->take(telnet_->bytesWaiting())));
    }
    platform::Prompter::instance().message(extraction::InterruptedText(), platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
    setEnabled(true);
    vtterm_->setEnabled(true);
}

void frmTerminal::mnuLogoff_Click() {
    TerminalState &t = state_.terminal;
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    // Type 0 uses the modem's logout script and the other types the direct one. The same test
    // below chooses the advice given after an interruption, so the two must agree.
    const QString section = t.gConnection.ConnType != 0 ? QStringLiteral(" LogoutDirect") : QStringLiteral(" LogoutModem");
    if (read_CommandPrompt(section)) {
        setEnabled(false);
        process_Command(section);
    }
    if (t.gScriptInterrupted) {
        t.gScriptInterrupted = false;
        if (t.gConnection.ConnType == 0) {
            platform::Prompter::instance().message(QStringLiteral("Please, close the Modem connection manually\rby typing '+++' - the following "
                                              "prompt must be 'OK\rThen, Type 'ATH' followed by <enter>"),
                               platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
            panel(QStringLiteral("Status"))->setText(QStringLiteral("To exit, press '+++' then ATH"));
        } else {
            // No modem to hang up: the session stays open at the PBX.
            platform::Prompter::instance().message(QStringLiteral("The logout was interrupted.\rPlease log out at the PBX yourself (type LOGO at the '>' prompt)."),
                               platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        }
    }
    txtSys_->clear();
    setEnabled(true);
    unsetCursor();
}

void frmTerminal::mnuProperties_Click() {
    // Hidden and not unloaded: the line stays open, and Timer1_Timer does not end a window that is
    // out of sight.
    hide();
    if (connectionDialog_) {
        connectionDialog_->show();
        connectionDialog_->raise();
    }
}

void frmTerminal::mnuOpenAdsBook_Click() {
    // The mode applies only while the book is open and is set back to 0 afterwards. The inner
    // block destroys the book before that happens.
    state_.terminal.glAddressBookMode = 2;
    bool chosen = false;
    {
        address_book_scr book(state_, this);
        // Passed on so that dialogs opened from the book use the same runner as the book itself.
        book.setModalRunner(runModal_);
        runModal_(book);
        chosen = book.result() == QDialog::Accepted;
    }
    state_.terminal.glAddressBookMode = 0;
    // A connection taken from the book is shown in the connection dialog; Esc or Cancel only
    // closes the book and leaves the user in the terminal.
    if (chosen)
        mnuProperties_Click();
}

// "&Customise Modem Scripts": the open editor comes to the front, else it is shown.
void frmTerminal::mnuLoadCustMenu_Click() {
    // There is no script object if its creation failed in Form_Load or the window has been
    // unloaded.
    if (!mclsDynaScript)
        return;
    if (mclsDynaScript->editorIsOpen())
        mclsDynaScript->activateEditor();
    else
        mclsDynaScript->show();
}

void frmTerminal::mmnuDfltCommand_Click() {
    Modem_scr dialog(state_, this);
    runModal_(dialog);
}
