// The load view over the main window: the wait panel, the window's commands, the pointer and the
// load button of Order_scr, the load dialog frmLoadOptions and the CLASS quantity window.
//
//   Order_scr::Commands commands;
//   commands.loadRequest = load::ui::LoadCommand(state);   // the Load button hands over to it
#pragma once

#include "load/LoadView.h"

#include <functional>
#include <memory>

class Order_scr;

namespace load {
class LoadRequest;
}

namespace load::ui {

class MainWindowLoadView : public LoadView {
public:
    explicit MainWindowLoadView(Order_scr &window) : window_(window) {}

    void showWaitPanel(bool visible) override;
    void setUserInfo(int line, const QString &text) override;
    void setLoadStatus(const QString &step) override;
    void setLoadProgress(qint64 value, qint64 maximum) override;
    void setEscHintVisible(bool visible) override;
    void setWindowEnabled(bool enabled) override;
    void setBusyPointer(bool busy) override;
    void setLoadButtonDefault(bool isDefault) override;
    void clearDetailsPanel() override;
    void showLoadDialog(LoadState &state) override;
    void showClassQuantity(LoadState &state, LoadContext &context) override;
    bool showManualOrderBuilder(LoadState &state) override;

private:
    Order_scr &window_;
};

// The main window's Load command: one load request for the session, run on the window.
std::function<void(Order_scr &)> LoadCommand(LoadState &state);

}  // namespace load::ui
