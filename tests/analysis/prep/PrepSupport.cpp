// The preparation steps of the FBP route run on a working copy, with their outcome.
#include "PrepSupport.h"

#include "platform/Errors.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "state/LoadContext.h"
#include "loggen/SystemDescription.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace logprep2 {

// The full path comes back so that a caller can hand it straight on, for example to Prepare.
QString Scratch::write(const QString &name, const QByteArray &bytes) const {
    const QString file = path(name);
    testsupport::WriteBytes(file, bytes);
    return file;
}

// Without an error code the text starts with "ok", even when warnings follow: two warnings a and b
// give "ok [a | b]".
QString Outcome::describe() const {
    QString text = errorCode ? QStringLiteral("%1: %2").arg(*errorCode).arg(errorText) : QStringLiteral("ok");
    if (!warnings.isEmpty())
        text += QStringLiteral(" [") + warnings.join(QStringLiteral(" | ")) + QLatin1Char(']');
    return text;
}

::testing::AssertionResult SameLines(const QByteArray &actual, const QByteArray &expected) {
    // The verdict rests on the raw bytes, so a differing line end counts too; the split into lines
    // below only serves the failure message.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    qsizetype i = 0;
    while (i < a.size() && i < e.size() && a[i] == e[i])
        ++i;
    return ::testing::AssertionFailure() << "files differ at line " << i + 1 << " of " << e.size() << ":\n  actual:   "
                                         << a.value(i).toStdString() << "\n  expected: " << e.value(i).toStdString();
}

LoadState FreshState() {
    LoadState state;
    state.resetLogData();
    return state;
}

// A ComponentError ends the remaining steps and is returned in the outcome; other exceptions pass
// through to the caller.
Outcome Prepare(const QString &path, const loggen::Capture &capture, Steps steps, LoadState &state) {
    // As the load driver does: one context on the load's error list, the commenting's MPED
    // finding kept in the state and given to the validation, the validation's flags ORed into
    // the state (those found before a raised error too).
    if (!state.errors.gcolLoadErrors)
        state.errors.gcolLoadErrors.emplace();
    LoadContext context;
    context.setErrorList(*state.errors.gcolLoadErrors);
    context.setCancelFlag(state.control.gbCancelLoad);
    modLOGManip::ValidationFlags found;
    Outcome outcome;
    try {
        if (steps == Steps::All)
            modLOGManip::CleanLogFile(path, 25, context);
        // The call must stay on the left of the ||: with gbMped already true, the other order
        // would skip the commenting altogether.
        if (steps != Steps::Validate)
            state.census.gbMped = modLOGManip::CommentLogFile(path, capture.typeName, context).mpedFound || state.census.gbMped;
        // The checksums are checked only after a validation that raised nothing, since both share
        // the one try block.
        if (steps != Steps::Comment) {
            modLOGManip::ValidateLogFile(path, capture.typeName, QString(), capture.genericSuffix, state.census.gbMped, context,
                                         found);
            modLOGManip::CheckLogChecksums(path, context);
        }
    } catch (const platform::ComponentError &e) {
        outcome.errorCode = e.code();
        outcome.errorText = e.description();
    }
    // The flags are only ever added to, so a state used for several calls carries earlier findings
    // into later outcomes.
    state.census.gbCinvNoCpu = state.census.gbCinvNoCpu || found.cinvNoCpu;
    state.census.gbNoCequ = state.census.gbNoCequ || found.noCequ;
    state.census.gbNoXpe = state.census.gbNoXpe || found.noXpe;
    state.census.gbNoSup = state.census.gbNoSup || found.noSup;
    state.census.gbNoLd97 = state.census.gbNoLd97 || found.noLd97;
    outcome.warnings = *state.errors.gcolLoadErrors;
    outcome.cinvNoCpu = state.census.gbCinvNoCpu;
    outcome.noCequ = state.census.gbNoCequ;
    outcome.noXpe = state.census.gbNoXpe;
    outcome.noSup = state.census.gbNoSup;
    outcome.noLd97 = state.census.gbNoLd97;
    outcome.mped = state.census.gbMped;
    return outcome;
}

// Each call gets its own state, so no flag or warning carries over from another capture.
Outcome Prepare(const QString &path, const loggen::Capture &capture, Steps steps) {
    LoadState state = FreshState();
    return Prepare(path, capture, steps, state);
}

// The closure copies only the pointers, so both texts must outlive the Edit, as string literals
// do. A failed ASSERT_TRUE leaves just the lambda; the calling test runs on.
Edit OmitLines(const char *block, const char *text) {
    return [=](loggen::Capture &c) {
        ASSERT_TRUE(loggen::OmitLines(c, QString::fromLatin1(block), QString::fromLatin1(text))) << block << ": " << text;
    };
}

Edit OmitBlocks(std::initializer_list<const char *> blocks) {
    // The array behind an initializer_list may be gone when the Edit runs, so the pointers are
    // copied into a vector that the closure owns.
    const std::vector<const char *> list(blocks);
    return [=](loggen::Capture &c) {
        for (const char *b : list)
            ASSERT_TRUE(loggen::OmitBlock(c, QString::fromLatin1(b))) << b;
    };
}

Edit Replace(const char *block, const char *text, const char *replacement) {
    return [=](loggen::Capture &c) {
        ASSERT_TRUE(loggen::ReplaceLine(c, QString::fromLatin1(block), QString::fromLatin1(text),
                                        QString::fromLatin1(replacement)))
            << block << ": " << text;
    };
}

// The second edit sees the capture as the first left it, and runs even if an assertion in the
// first failed.
Edit Then(Edit first, Edit second) {
    return [=](loggen::Capture &c) {
        first(c);
        second(c);
    };
}

// The edit changes the finished capture; an empty one leaves it as built.
loggen::Capture Build(bool small, const Edit &edit) {
    loggen::Capture capture = loggen::BuildCapture(small ? loggen::SmallSystem() : loggen::LargeSystem());
    if (edit)
        edit(capture);
    return capture;
}

}  // namespace logprep2
