// The load context: cancel, wait-panel feedback and the load's error list.
#include "state/LoadContext.h"

#include "platform/Errors.h"
#include "platform/MessageLoop.h"

void LoadContext::raiseCancel() {
    throw platform::ComponentError(platform::comperr::kCancel, QString());
}

void LoadContext::raiseIfCancelled() const {
    if (cancelRequested())
        raiseCancel();
}

void LoadContext::checkCancel() {
    // A timer not yet started turns the loop at once; later turns wait for kTurnIntervalMs.
    if (!sinceTurn_.isValid() || sinceTurn_.elapsed() >= kTurnIntervalMs) {
        platform::TurnMessageLoop();
        // Started after the turn, so time spent handling messages does not count.
        sinceTurn_.start();
    }
    // Tested on every call, whether or not a turn was due.
    raiseIfCancelled();
}

void LoadContext::showStatus(const QString &text) const {
    if (feedback_.status)
        feedback_.status(text);
}

void LoadContext::showProgress(qint64 value, qint64 maximum) const {
    // Stored first, so the values are kept even without a progress callback.
    progress_ = {value, maximum};
    if (feedback_.progress)
        feedback_.progress(value, maximum);
}

void LoadContext::showEscHint(bool visible) const {
    if (feedback_.escHint)
        feedback_.escHint(visible);
}
