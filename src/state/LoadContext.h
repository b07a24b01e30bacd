// What a step of a load needs beyond its data, passed to it as one parameter: the cancel request
// of the wait panel's ESC button, the wait panel's feedback (status text, progress bar, ESC hint)
// and the load's list of error and warning texts. The load driver makes one context per load;
// the preparation of the LOG file and the LOG readers take it, and none of them reaches the load
// state for these.
//
//   LoadContext context;
//   context.setErrorList(loadErrors);          // the list the errors file is written from
//   context.setFeedback({status, progress, escHint});
//   modLOGManip::CleanLogFile(workFile, 25, context);   // ComponentError 1 when ESC was pressed
//
// Long steps call checkCancel() between their parts: it gives the message loop a turn now and
// then (the ESC button is only ever pressed during a turn) and ends the step with the silent
// cancel, ComponentError 1 without a text, once the cancel was requested.
#pragma once

#include "platform/ComponentErrors.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class LoadContext {
public:
    // The code of the silent cancel: ComponentError 1, no text. The load driver ends the load
    // without a message when it meets it.
    static constexpr int kCancelCode = platform::comperr::kCancel;

    // What the main window's wait panel shows; any of them may be unset.
    struct Feedback {
        std::function<void(const QString &text)> status;             // the status label
        std::function<void(qint64 value, qint64 maximum)> progress;  // the progress bar
        std::function<void(bool visible)> escHint;                   // the label "Press ESC to cancel"
    };

    // A context with its own cancel flag and error list, and no feedback.
    LoadContext() = default;
    LoadContext(const LoadContext &) = delete;
    LoadContext &operator=(const LoadContext &) = delete;

    // --- Cancel ---
    // The cancel flag: the context's own, or the one the caller keeps (the flag a window's ESC
    // button sets); the caller's flag must outlive the context.
    void setCancelFlag(bool &flag) { cancel_ = &flag; }
    void requestCancel() { *cancel_ = true; }
    bool cancelRequested() const { return *cancel_; }
    // Raises the silent cancel when the cancel was requested.
    void raiseIfCancelled() const;
    // Gives the message loop a turn when it has not had one for the interval (always on the first
    // call), then raises the silent cancel when the cancel was requested.
    void checkCancel();
    [[noreturn]] static void raiseCancel();

    // --- Feedback ---
    void setFeedback(Feedback feedback) { feedback_ = std::move(feedback); }
    void showStatus(const QString &text) const;
    void showProgress(qint64 value, qint64 maximum) const;
    // The progress bar as last set through showProgress (0 of 0 before that): a step that counts
    // on the bar in a window of its own puts it back as it found it.
    struct Progress {
        qint64 value = 0;
        qint64 maximum = 0;
    };
    Progress progressShown() const { return progress_; }
    void showEscHint(bool visible) const;

    // --- Errors ---
    // The load's list; the caller's list must outlive the context. Without one the context
    // collects the texts itself.
    void setErrorList(QStringList &list) { errors_ = &list; }
    // Appends an error or warning text ("ERROR ...", "WARNING: ...") to the load's list.
    void addError(const QString &text) { errors_->append(text); }
    const QStringList &errors() const { return *errors_; }

private:
    static constexpr int kTurnIntervalMs = 40;

    bool ownCancel_ = false;
    bool *cancel_ = &ownCancel_;
    Feedback feedback_;
    mutable Progress progress_;
    QStringList ownErrors_;
    QStringList *errors_ = &ownErrors_;
    QElapsedTimer sinceTurn_;  // invalid until the first turn
};
