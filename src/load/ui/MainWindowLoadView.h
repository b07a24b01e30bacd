// The load view over the main window: the wait panel, the window's commands, the pointer and the
// load button of Order_scr, the details panel, the load dialog frmLoadOptions, the CLASS quantity
// window, the release choice frmReleaseList and the LD22 screen BuildLD22_scr.
//
//   Order_scr::Commands commands;
//   load::ui::AddLoadCommands(commands, state);   // the Load button hands over to it
#pragma once

#include "load/LoadView.h"
#include "shell/ui/Order_scr.h"

#include <functional>
#include <memory>

namespace load {
class LoadRequest;
}

namespace load::ui {

// What the upgrade screen keeps between loads of a session: its script host and what it remembers.
struct UpgradeScreenSession;

class MainWindowLoadView : public LoadView {
public:
    explicit MainWindowLoadView(Order_scr &window, std::shared_ptr<UpgradeScreenSession> screen = {})
        : window_(window), screen_(std::move(screen)) {}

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
    void showUserChoice(LoadState &state) override;
    void showDetailsPanel(LoadState &state, bool visible) override;
    void showLd22Screen(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields) override;
    void pickRelease(LoadState &state) override;
    // Opens the upgrade screen over the hidden main window; a failed opening is raised.
    void showUpgradeScreen(LoadState &state) override;
    bool showManualOrderBuilder(LoadState &state) override;

private:
    Order_scr &window_;
    std::shared_ptr<UpgradeScreenSession> screen_;
};

// The details panel of the main window: its four values emptied and the panel and the save
// information hidden; or filled from the load state (load::DetailsOf) and shown or hidden.
void ClearDetailsPanel(Order_scr &window);
void ShowDetailsPanel(Order_scr &window, bool visible);

// The main window's commands of the load, over one load request and one upgrade-screen session
// for the program's run: the Load command, and whether the order-file command of the upgrade
// screen it opened is enabled (false while no screen is open), for the save information's warning.
void AddLoadCommands(Order_scr::Commands &commands, LoadState &state);
// The main window's Print button and File > Print: the Print window, where only another file can be
// printed (no LD22 screen is open over the main window).
std::function<void(Order_scr &)> PrintCommand(LoadState &state);

}  // namespace load::ui
