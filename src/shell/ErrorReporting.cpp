// modTools::ProcessError: the error reporter of the load drivers.
#include "shell/ErrorReporting.h"

#include <utility>

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "state/LoadState.h"

namespace shell {

namespace {

// The four fields of what was caught; a failure from outside the program is run-time error 51.
ErrObject ErrFrom(const platform::CaughtError &caught) {
    ErrObject err;
    err.Number = caught.number;
    err.Description = caught.description;
    if (caught.kind == platform::CaughtError::Kind::Foreign) {
        err.Number = platform::vberr::kInternalError;
        err.Description = QStringLiteral("Internal error: ") + caught.description;
    } else if (caught.kind == platform::CaughtError::Kind::Unknown) {
        err.Number = platform::vberr::kInternalError;
        err.Description = platform::VbError::standardText(platform::vberr::kInternalError);
    }
    return err;
}

}  // namespace

ErrObject ErrFrom(const std::exception &error) {
    ErrObject err = ErrFrom(platform::Caught(error));
    if (const auto *helped = dynamic_cast<const HelpError *>(&error)) {
        err.HelpFile = helped->helpFile();
        err.HelpContext = helped->helpContext();
    }
    return err;
}

ErrObject ErrFrom(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return ErrFrom(e);
    } catch (...) {
    }
    return ErrFrom(platform::CaughtError{});  // not a std::exception
}

int64_t CodeOfNumber(int32_t number) {
    return static_cast<int64_t>(number) - static_cast<int64_t>(static_cast<int32_t>(platform::ComponentError::kBase));
}

QString FatalErrorText() { return QStringLiteral("Fatal Error - Process will stop"); }

}  // namespace shell

namespace modTools {

bool ProcessError(LoadState &state, const shell::ErrObject &error) {
    namespace comperr = platform::comperr;
    bool resume = false;
    const QString message = error.Description.isEmpty() ? shell::FatalErrorText() : error.Description;
    const int64_t n = shell::CodeOfNumber(error.Number);

    if (n == comperr::kCancel)
        return false;  // the user cancelled: never shown, never recorded

    platform::MessageRequest box;
    box.title = state.env.gsAppTitle;
    box.buttons = platform::Buttons::OK;
    box.icon = platform::Icon::Exclamation;
    box.text = QStringLiteral("Error #") + QString::number(n) + u'\r' + message;

    bool withHelp = false;
    if (n == comperr::kSetList && error.HelpContext == comperr::kSetListHelpContext) {
        withHelp = true;
    } else if (n == comperr::kSiteIdRaw || n == comperr::kSltMatrixPlain || n == comperr::kSltMatrix) {
        resume = true;  // the LD22 load goes on without the site id or the limits
    } else if ((n >= comperr::kNonFbpLoad && n <= comperr::kResetLogData) || n == comperr::kFbpLoad) {
        box.text = comperr::kLogShapeText;
    } else if (n == comperr::kSiteList) {
        box.text = comperr::kDatabaseAccessText;
    }

    platform::Prompter &prompter = platform::Prompter::instance();
    if (withHelp)
        prompter.messageWithHelp(box, platform::HelpTopic{error.HelpFile, error.HelpContext});
    else
        prompter.message(box);

    // The record keeps the error's own description, never the fallback text of the box.
    if (state.errors.gcolLoadErrors)
        state.errors.gcolLoadErrors->append(QStringLiteral("ERROR: ") + error.Description);
    return resume;
}

bool ProcessError(LoadState &state, const std::exception &error) { return ProcessError(state, shell::ErrFrom(error)); }

}  // namespace modTools
