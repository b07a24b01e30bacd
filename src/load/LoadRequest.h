// The load request: what runs when the user presses the main window's Load button (or the window
// presses it itself for a file named on the command line). It finds out what to load, makes the
// working copy of a LOG file, tells its kind, reads its release and system from the raw copy, asks
// the upgrade-route rules which route applies and hands the load to the FBP load driver, after
// which the upgrade screen opens. Every failure of the whole load ends in one handler with one
// box; the clean-up runs after every request.
//
//   request kind   what happens
//   0              nothing (the load dialog was cancelled)
//   1              the details panel is cleared
//   2              the details panel is cleared; the LD22 load driver for the chosen release
//   4              the details panel is cleared and the manual order builder shown (modal)
//   3 (and other)  the LOG file:
//       working copy          (load/WorkingCopy.h)
//       kind of file          0 LD 22 printout, 1 short file, 2 full LOG
//       version and release   from the raw copy
//       X21 refusal           generic suffix 21 below release 26: a box, and the load ends
//       system type           raw identification, which may ask the DSN question
//       route                 kind 2: the route rules; else the site's FBP release reference
//       driver                the FBP driver, or the LD22 driver (Ld22LoadDriver.h) when the route
//                             says LD22 or a short file passes the release gate
//       upgrade screen        when the driver loaded the system
//
// A LoadRequest lives for the session: it owns the script host the route rules run in.
#pragma once

#include "ld22/Ld22Screen.h"
#include "ld22/PackageGrid.h"
#include "load/FbpLoadDriver.h"
#include "platform/script/Host.h"

#include <QString>

#include <cstdint>

struct LoadState;

namespace load {

class LoadView;

// How the last request ended, for the caller and the tools that report it.
struct RequestOutcome {
    enum class Result {
        Nothing,       // nothing was loaded, and nothing failed (kind 0, 1, a refusal, not available)
        Loaded,        // the FBP driver loaded the system; the upgrade screen was shown
        Ld22Loaded,    // the LD22 driver loaded the system; the LD22 screen was shown
        NotLoaded,     // an errors summary stopped the load
        Refused,       // the X21 box, or a short file the site's release gate does not take
        Cancelled,     // ESC: ended silently, the load state reset
        Failed,        // the failure box was shown
    };
    Result result = Result::Nothing;
    int32_t errorNumber = 0;  // Failed: the error's number
    QString errorText;        // Failed: the error's description
};

class LoadRequest {
public:
    explicit LoadRequest(LoadState &state);
    LoadRequest(const LoadRequest &) = delete;
    LoadRequest &operator=(const LoadRequest &) = delete;

    // The request, from the first step to the clean-up; reports every failure itself. A request
    // that ends without a loaded system (not loaded, refused, cancelled, failed) removes the
    // working copy it made before it returns.
    void cmd_loadLOG_Click(LoadView &view);

    const RequestOutcome &lastOutcome() const { return outcome_; }
    // The per-step times of the FBP driver go here (the benchmark).
    void setStepTimer(TLMAIN::StepTimer timer) { timer_ = std::move(timer); }
    script::Host &scriptHost() { return host_; }
    // The LD22 screen's grid and fields: what the last LD22 load put there.
    ld22::PackageGrid &ld22Grid() { return ld22Grid_; }
    ld22::ScreenFields &ld22Fields() { return ld22Fields_; }

private:
    void loadLogFile(LoadView &view);
    void runRoute(LoadView &view, const QString &release, const QString &releaseNumber, const QString &systemType,
                  const QString &machineType, const QString &genericSuffix);
    void notAvailable(const QString &function);
    void loadLd22(LoadView &view);
    void cleanUp(LoadView &view);
    void removeCopyUnlessLoaded();

    LoadState &state_;
    script::Host host_;
    TLMAIN::StepTimer timer_;
    RequestOutcome outcome_;
    QString copy_;  // the working copy this request made
    QByteArray content_;  // its content as read, until the clean takes it
    ld22::PackageGrid ld22Grid_;
    ld22::ScreenFields ld22Fields_;
};

// The box of the X21 refusal.
QString X21RefusalText(const QString &version, const QString &genericSuffix, const QString &release);
// The box of a short file (at most 5500 bytes) that the site's release gate sends to no route: what
// the file is (a short capture, not a faulty one), why this site needs a full capture of the
// system (by its FBP release reference) and how to make one.
QString ShortFileRefusalText(const QString &release, const QString &site, int32_t fbpReleaseRef);

}  // namespace load
