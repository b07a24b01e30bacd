// What the load road needs of the main window, and nothing more: the wait panel (its three info
// lines, the current step, the progress bar and the ESC hint), enabling the window, the pointer,
// the load button as default button, the details panel, and the windows a load opens (the load
// dialog, the CLASS quantity window, the system-type choice, the upgrade screen). The main window
// implements it; tests and bin/loaddump use the base class, whose windowless answers go through
// the prompter.
//
//   load::LoadRequest request(state);           // one per session: it owns the script host
//   MainWindowLoadView view(window);
//   request.cmd_loadLOG_Click(view);
#pragma once

#include <QString>

#include <cstdint>

class LoadContext;
struct LoadState;

namespace ld22 {
class PackageGrid;
class ScreenFields;
}  // namespace ld22

namespace load {

class LoadView {
public:
    virtual ~LoadView() = default;

    // --- The wait panel ---
    virtual void showWaitPanel(bool /*visible*/) {}
    // lbuserInfo1, lbuserInfo2 (the file) and lbuserInfo3.
    virtual void setUserInfo(int /*line*/, const QString & /*text*/) {}
    // lbuserInfoStatusLoading, repainted at once.
    virtual void setLoadStatus(const QString & /*step*/) {}
    // ggLoad.
    virtual void setLoadProgress(qint64 /*value*/, qint64 /*maximum*/) {}
    // lbESC.
    virtual void setEscHintVisible(bool /*visible*/) {}

    // --- The window ---
    virtual void setWindowEnabled(bool /*enabled*/) {}
    virtual void setBusyPointer(bool /*busy*/) {}
    virtual void setLoadButtonDefault(bool /*isDefault*/) {}
    virtual void clearDetailsPanel() {}
    // Fills the details panel from the load state and shows or hides it.
    virtual void showDetailsPanel(LoadState & /*state*/, bool /*visible*/) {}

    // --- Windows of the load ---
    // The load dialog, modal; it leaves its answer in state.control.gLoadRequest. Without a window
    // there is nothing to choose: kind 0.
    virtual void showLoadDialog(LoadState &state);
    // The CLASS quantity window, modal; sets state.control.gbClassQtyCancelled when cancelled.
    // Without a window the number is asked in an input box (its prompt is the window's question).
    virtual void showClassQuantity(LoadState &state, LoadContext &context);
    // The single-choice window (FrmUserChoice), modal, with the question of
    // state.control.glUserChoiceMode; the answer in state.control.giUserChoice (0, 1, or -1 for
    // none). Without a window the question is asked in the prompter's list.
    virtual void showUserChoice(LoadState &state);
    // The manual order builder, modal; the load continues when it is closed. False without a window.
    virtual bool showManualOrderBuilder(LoadState & /*state*/) { return false; }
    // The upgrade screen of a loaded system. Without a window: a box with the loaded identity.
    virtual void showUpgradeScreen(LoadState &state);
    // The LD22 screen over the grid and its fields, modal; returns when it closes. Without a
    // window there is no screen: the load state and the grid hold what it would show.
    virtual void showLd22Screen(LoadState & /*state*/, ld22::PackageGrid & /*grid*/, ld22::ScreenFields & /*fields*/) {}
    // The release choice (frmReleaseList) for a release the release table does not describe: the
    // pick replaces gsReleaseIssue, gsReleaseMajor and gsIssue. Without a window the releases are
    // offered in the prompter's list.
    virtual void pickRelease(LoadState &state);
};

// The text of the box that stands in for the upgrade screen: the file, the system, the release,
// the site and the target of the loaded system.
QString LoadedIdentityText(const LoadState &state);

}  // namespace load
