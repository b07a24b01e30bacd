// The load view over the main window.
#include "load/ui/MainWindowLoadView.h"

#include "analysis/ui/frmCLASSquantity.h"
#include "load/LoadRequest.h"
#include "order/ui/frmBuildTLI.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/frmLoadOptions.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QLabel>

namespace load::ui {

void MainWindowLoadView::showWaitPanel(bool visible) { window_.showWaitPanel(visible); }

void MainWindowLoadView::setUserInfo(int line, const QString &text) { window_.setUserInfo(line, text); }

void MainWindowLoadView::setLoadStatus(const QString &step) {
    window_.setLoadStatus(step);
    // The driver gives the message loop no turn of its own: the step shows at once.
    if (auto *label = window_.findChild<QLabel *>(QStringLiteral("lbuserInfoStatusLoading")))
        label->repaint();
}

void MainWindowLoadView::setLoadProgress(qint64 value, qint64 maximum) { window_.setLoadProgress(value, maximum); }

void MainWindowLoadView::setEscHintVisible(bool visible) { window_.setEscHintVisible(visible); }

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
    if (window_.commands().clearDetailsPanel)
        window_.commands().clearDetailsPanel(window_);
}

void MainWindowLoadView::showLoadDialog(LoadState &state) {
    frmLoadOptions dialog(state, &window_);
    dialog.exec();
}

void MainWindowLoadView::showClassQuantity(LoadState &state, LoadContext &context) {
    frmCLASSquantity dialog(state, context, &window_);
    dialog.exec();
}

bool MainWindowLoadView::showManualOrderBuilder(LoadState &state) {
    order::ui::BuildTliWindow window(state, &window_);
    window.exec();
    return true;
}

std::function<void(Order_scr &)> LoadCommand(LoadState &state) {
    auto request = std::make_shared<LoadRequest>(state);
    return [request](Order_scr &window) {
        MainWindowLoadView view(window);
        request->cmd_loadLOG_Click(view);
    };
}

}  // namespace load::ui
