// The load view over the main window.
#include "load/ui/MainWindowLoadView.h"

#include "analysis/ui/frmCLASSquantity.h"
#include "dialogs/ui/FrmUserChoice.h"
#include "dialogs/ui/frmReleaseList.h"
#include "ld22/ui/BuildLD22_scr.h"
#include "ld22/ui/print_screen.h"
#include "load/Ld22LoadDriver.h"
#include "load/LoadRequest.h"
#include "order/ui/ScreenOutputOperations.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/script/Host.h"
#include "shell/User.h"
#include "order/ui/frmBuildTLI.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/frmLoadOptions.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

namespace load::ui {

// Puts the steps of a load on screen by passing them to the Order_scr window or by opening dialogs
// over it. Most dialogs are local objects run with exec(), so the load waits until they close; the
// upgrade screen instead lives on the heap until it is closed. AddLoadCommands makes one session
// that both of its commands share: each Load click wraps it in a short-lived view,
// showUpgradeScreen records the open screen in it, and the order-file check reads it there.
struct UpgradeScreenSession {
    script::Host host;
    std::shared_ptr<frmRlsFBP::Memory> memory = std::make_shared<frmRlsFBP::Memory>();
    // Turns null by itself when the closed screen is deleted, so a null test is enough before use.
    QPointer<frmRlsFBP> screen;  // the screen open, if any
};

void MainWindowLoadView::showWaitPanel(bool visible) { window_.showWaitPanel(visible); }

void MainWindowLoadView::setUserInfo(int line, const QString &text) { window_.setUserInfo(line, text); }

void MainWindowLoadView::setLoadStatus(const QString &step) {
    // The label is looked up by its object name; when there is none, the step is set without the
    // forced repaint.
    window_.setLoadStatus(step);
    // The driver gives the message loop no turn of its own: the step shows at once.
    if (auto *label = window_.findChild<QLabel *>(QStringLiteral("lbuserInfoStatusLoading")))
        label->repaint();
}

void MainWindowLoadView::setLoadProgress(qint64 value, qint64 maximum) { window_.setLoadProgress(value, maximum); }

void MainWindowLoadView::setEscHintVisible(bool visible) { window_.setEscHintVisible(visible); }

// Switches the window's commands, not the widget itself.
void MainWindowLoadView::setWindowEnabled(bool enabled) { window_.setCommandsEnabled(enabled); }

void MainWindowLoadView::setBusyPointer(bool busy) {
    if (busy)
        window_.setCursor(Qt::WaitCursor);
    else
        window_.unsetCursor();
}

void MainWindowLoadView::setLoadButtonDefault(bool isDefault) {
    window_.setLoadButtonDefault(isDefault);
    if (isDefault)
        window_.repaint();
}

void MainWindowLoadView::clearDetailsPanel() {
    // A command set on the window replaces the free function, which runs only when none is set.
    if (window_.commands().clearDetailsPanel)
        window_.commands().clearDetailsPanel(window_);
    else
        ClearDetailsPanel(window_);
}

// The state passed in is not used: ShowDetailsPanel reads the window's own state.
void MainWindowLoadView::showDetailsPanel(LoadState &, bool visible) {
    if (window_.commands().showDetailsPanel)
        window_.commands().showDetailsPanel(window_, visible);
    else
        ShowDetailsPanel(window_, visible);
}

void MainWindowLoadView::showLd22Screen(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields) {
    BuildLD22_scr::Hooks hooks;
    hooks.save.customerName = [this] { return window_.siteLocationBox()->text(); };
    hooks.save.userChoice = [](LoadState &s) { FrmUserChoice::Ask(s); };
    hooks.save.showSaveInfo = [this](const QString &text) {
        window_.setReportSaveInfo(text);
        window_.reportSaveInfo()->show();
    };
    // Capturing the parameters by reference holds because the screen that takes the hooks is a
    // local, gone before this function returns.
    hooks.clear = [&state, &grid, &fields] { TLMAIN::ResetLd22Screen(state, grid, fields); };
    BuildLD22_scr screen(state, grid, fields, std::move(hooks), &window_);
    screen.exec();
}

void MainWindowLoadView::pickRelease(LoadState &state) {
    frmReleaseList dialog(state, &window_);
    dialog.exec();
}

void MainWindowLoadView::showLoadDialog(LoadState &state) {
    frmLoadOptions dialog(state, &window_);
    dialog.exec();
}

void MainWindowLoadView::showUserChoice(LoadState &state) { FrmUserChoice::Ask(state); }

void MainWindowLoadView::showClassQuantity(LoadState &state, LoadContext &context) {
    frmCLASSquantity dialog(state, context, &window_);
    dialog.exec();
}

void ClearDetailsPanel(Order_scr &window) {
    for (const char *name : {"Generic", "Release", "SiteId", "System"})
        if (QLabel *value = window.detailsValue(QLatin1String(name)))
            value->clear();
    window.detailsPanel()->hide();
    window.reportSaveInfo()->hide();
}

void ShowDetailsPanel(Order_scr &window, bool visible) {
    // The values are filled in even when the panel is being hidden; a label that is not found is
    // skipped.
    const DetailsPanelValues values = DetailsOf(window.state());
    const std::pair<const char *, QString> panels[] = {
        {"Generic", values.generic}, {"Release", values.release}, {"SiteId", values.siteId}, {"System", values.system}};
    for (const auto &[name, text] : panels)
        if (QLabel *value = window.detailsValue(QLatin1String(name)))
            value->setText(text);
    window.detailsPanel()->setVisible(visible);
}

void MainWindowLoadView::showUpgradeScreen(LoadState &state) {
    // A view built without a session gets its own here and keeps it for its later calls.
    if (!screen_)
        screen_ = std::make_shared<UpgradeScreenSession>();
    // The hooks capture the window, not this: the Load command's view is a local and may be gone
    // while the screen is still open. The window must outlive the screen.
    Order_scr *window = &window_;
    frmRlsFBP::Hooks hooks;
    hooks.hideMainWindow = [window] { window->hide(); };
    hooks.showMainWindow = [window] {
        // There is no fallback here: without this command the panel stays as it is.
        if (window->commands().showDetailsPanel)
            window->commands().showDetailsPanel(*window, true);
        window->show();
    };
    hooks.memory = screen_->memory;
    hooks.showReportSaveInfo = [window](const QString &text) {
        window->reportSaveInfo()->show();
        window->setReportSaveInfo(text);
    };
    // With no user, the address keeps its default.
    if (state.env.goUser)
        hooks.emailAddress = state.env.goUser->sEmailAddress;
    // The screen lives until it is closed; a failed opening takes it away again.
    auto screen = std::make_unique<frmRlsFBP>(state, screen_->host, std::move(hooks));
    screen->setAttribute(Qt::WA_DeleteOnClose, true);
    screen->adoptOutputOperations(std::make_unique<order::ScreenOutputOperations>(*screen, state));
    screen->Form_Load();
    // Recorded only after Form_Load returns; if that throws, the unique_ptr deletes the new screen
    // and the session never points to it.
    screen_->screen = screen.get();
    // Ownership ends here because WA_DeleteOnClose deletes the screen; keeping it in the
    // unique_ptr would delete it twice.
    screen.release()->showScreen();
}

bool MainWindowLoadView::showManualOrderBuilder(LoadState &state) {
    order::ui::BuildTliWindow window(state, &window_);
    window.exec();
    // True whatever the user did in the window, as the result of exec() is not looked at.
    return true;
}

std::function<void(Order_scr &)> PrintCommand(LoadState &state) {
    // Holds the state by reference, so it must outlive the command; the site location is read
    // afresh at each call.
    return [&state](Order_scr &window) {
        print_screen printing(state, nullptr, nullptr, window.siteLocationBox()->text(), &window);
        printing.exec();
    };
}

void AddLoadCommands(Order_scr::Commands &commands, LoadState &state) {
    // The lambdas share ownership of the request and the session, which therefore last from one
    // click to the next.
    auto request = std::make_shared<LoadRequest>(state);
    auto screen = std::make_shared<UpgradeScreenSession>();
    commands.loadRequest = [request, screen](Order_scr &window) {
        MainWindowLoadView view(window, screen);
        request->cmd_loadLOG_Click(view);
    };
    // False before the first upgrade screen and again once it has been deleted.
    commands.orderFileCommandEnabled = [screen] { return screen->screen && screen->screen->orderFileCommandEnabled(); };
}

}  // namespace load::ui
