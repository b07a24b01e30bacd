// What a census reader raises when a line of its printout cannot be read: the reader's own error
// with a text that names the printout and the line, never the run time's bare text ("Overflow",
// "Input past end of file") on its own.
#pragma once

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"

#include <QString>
#include <QStringView>

#include <utility>

namespace census {

// "<what> - <section> section, line \"<line>\"", the line without its outer blanks.
platform::ComponentError LineFailure(int code, QStringView section, const QString &line, const QString &what);

// Runs the reading of one line; a run-time failure in it leaves as LineFailure with the run
// time's text. The reader's own errors pass unchanged.
template <typename Body>
void AtLine(int code, QStringView section, const QString &line, Body &&body) {
    try {
        std::forward<Body>(body)();
    } catch (const platform::VbError &e) {
        throw LineFailure(code, section, line, e.description());
    }
}

// The failure of a reader whose code is one of its parameters (twin readers sharing a parser).
platform::ComponentError ReaderFailure(int code, const QString &text);

// Runs a reader's body: every failure leaves as `code` with its text followed by `suffix` (own
// failures included); the silent cancel passes.
template <typename Body>
void ReadingWithSuffix(int code, const QString &suffix, Body &&body) {
    try {
        platform::RaiseRules rules;
        rules.ownCodePasses = false;
        platform::RaisingAs(code, rules, std::forward<Body>(body));
    } catch (const platform::ComponentError &e) {
        if (e.code() == platform::comperr::kCancel)
            throw;
        throw platform::ComponentError(code, e.description() + suffix);
    }
}

}  // namespace census
