// The load context: the cancel (its own flag or the caller's, raised as the silent error, seen
// during the message-loop turns it gives), the wait-panel feedback and the load's error list.
#include "state/LoadContext.h"

#include "platform/Errors.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The error a call raises; code -1 when it raises none.
template <typename F>
platform::ComponentError ErrorOf(F f) {
    try {
        f();
    } catch (const platform::ComponentError &e) {
        return e;
    }
    return platform::ComponentError(-1, QStringLiteral("no error"));
}

TEST(LoadContext, cancelIsTheSilentComponentErrorOne) {
    LoadContext context;
    EXPECT_FALSE(context.cancelRequested());
    EXPECT_EQ(ErrorOf([&] { context.raiseIfCancelled(); }).code(), -1);
    EXPECT_EQ(ErrorOf([&] { context.checkCancel(); }).code(), -1);

    context.requestCancel();
    EXPECT_TRUE(context.cancelRequested());
    for (const platform::ComponentError &e :
         {ErrorOf([&] { context.raiseIfCancelled(); }), ErrorOf([&] { context.checkCancel(); })}) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.number(), platform::ComponentError::numberOf(1));
        EXPECT_TRUE(e.description().isEmpty());
    }
}

// The context can follow a flag the caller keeps (the one a window's ESC button sets) in place
// of its own, both ways.
TEST(LoadContext, cancelFlagOfTheCaller) {
    bool pressed = false;
    LoadContext context;
    context.setCancelFlag(pressed);
    EXPECT_FALSE(context.cancelRequested());
    pressed = true;
    EXPECT_TRUE(context.cancelRequested());
    EXPECT_EQ(ErrorOf([&] { context.checkCancel(); }).code(), 1);

    pressed = false;
    context.requestCancel();
    EXPECT_TRUE(pressed);
}

// The ESC button is pressed during a message-loop turn: checkCancel gives the loop a turn on its
// first call, and again once the interval has passed, so a cancel pressed meanwhile is seen.
TEST(LoadContext, checkCancelTurnsTheMessageLoop) {
    LoadContext context;
    QTimer::singleShot(0, [&] { context.requestCancel(); });
    EXPECT_EQ(ErrorOf([&] { context.checkCancel(); }).code(), 1);

    LoadContext later;
    EXPECT_EQ(ErrorOf([&] { later.checkCancel(); }).code(), -1);
    QTimer::singleShot(0, [&] { later.requestCancel(); });
    QThread::msleep(60);
    EXPECT_EQ(ErrorOf([&] { later.checkCancel(); }).code(), 1);
}

TEST(LoadContext, feedbackGoesWhereItIsSet) {
    LoadContext context;
    // Nothing set: every call is a no-op.
    context.showStatus(QStringLiteral("Cleaning LOG file"));
    context.showProgress(1, 2);
    context.showEscHint(true);

    QStringList statuses;
    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<bool> hints;
    context.setFeedback({[&](const QString &text) { statuses << text; },
                         [&](qint64 value, qint64 maximum) { progress.emplace_back(value, maximum); },
                         [&](bool visible) { hints.push_back(visible); }});
    context.showStatus(QStringLiteral("Validating LOG file"));
    context.showProgress(3, 26);
    context.showEscHint(false);
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Validating LOG file")});
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{3, 26}}));
    EXPECT_EQ(hints, std::vector<bool>{false});

    // Only the progress bar: the others stay silent.
    LoadContext partial;
    partial.setFeedback({{}, [&](qint64 value, qint64 maximum) { progress.emplace_back(value, maximum); }, {}});
    partial.showStatus(QStringLiteral("x"));
    partial.showEscHint(true);
    partial.showProgress(4, 26);
    EXPECT_EQ(statuses.size(), 1);
    EXPECT_EQ(hints.size(), 1u);
    EXPECT_EQ(progress.back(), std::make_pair(qint64(4), qint64(26)));
}

// The bar as last set, with or without a progress callback, so a step can put it back.
TEST(LoadContext, progressShownIsTheLastSetting) {
    LoadContext context;
    EXPECT_EQ(context.progressShown().value, 0);
    EXPECT_EQ(context.progressShown().maximum, 0);
    context.showProgress(7, 26);
    EXPECT_EQ(context.progressShown().value, 7);
    EXPECT_EQ(context.progressShown().maximum, 26);
    std::vector<std::pair<qint64, qint64>> progress;
    context.setFeedback({{}, [&](qint64 value, qint64 maximum) { progress.emplace_back(value, maximum); }, {}});
    context.showProgress(0, 200);
    EXPECT_EQ(context.progressShown().value, 0);
    EXPECT_EQ(context.progressShown().maximum, 200);
    EXPECT_EQ(progress.size(), 1u);
}

// Texts go to the load's list after what it holds already; without one, the context keeps them.
TEST(LoadContext, errorsGoToTheLoadsList) {
    LoadContext own;
    own.addError(QStringLiteral("WARNING: one"));
    EXPECT_EQ(own.errors(), QStringList{QStringLiteral("WARNING: one")});

    QStringList loadErrors{QStringLiteral("ERROR earlier")};
    LoadContext context;
    context.setErrorList(loadErrors);
    context.addError(QStringLiteral("WARNING: two"));
    EXPECT_EQ(loadErrors, (QStringList{QStringLiteral("ERROR earlier"), QStringLiteral("WARNING: two")}));
    EXPECT_EQ(&context.errors(), &loadErrors);
}

}  // namespace
