// modTools::ProcessError: the error reporter of the load drivers.
#include "shell/ErrorReporting.h"

#include <new>
#include <utility>

#include "platform/Prompter.h"
#include "state/LoadState.h"

namespace shell {

HelpError::HelpError(int code, QString description, QString helpFile, int32_t helpContext, QString source)
    : ComponentError(code, std::move(description), std::move(source)), helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

ErrObject ErrFrom(const std::exception &error) {
    ErrObject err;
    if (const auto *own = dynamic_cast<const platform::Error *>(&error)) {
        err.Number = own->number();
        err.Description = own->description();
        if (const auto *helped = dynamic_cast<const HelpError *>(&error)) {
            err.HelpFile = helped->helpFile();
            err.HelpContext = helped->helpContext();
        }
    } else if (dynamic_cast<const std::bad_alloc *>(&error)) {
        err.Number = platform::vberr::kOutOfMemory;
        err.Description = platform::VbError::standardText(platform::vberr::kOutOfMemory);
    } else {
        err.Number = platform::vberr::kInternalError;
        err.Description = QStringLiteral("Internal error: ") + QString::fromLocal8Bit(error.what());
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
    ErrObject err;
    err.Number = platform::vberr::kInternalError;
    err.Description = platform::VbError::standardText(platform::vberr::kInternalError);
    return err;
}

int64_t CodeOfNumber(int32_t number) {
    return static_cast<int64_t>(number) - static_cast<int64_t>(static_cast<int32_t>(platform::ComponentError::kBase));
}

QString LogShapeText() { return QStringLiteral("Process stoped - Please, ensure the shape of the LOG file is correct"); }

QString DatabaseAccessText() { return QStringLiteral("Unable to access the database."); }

QString FatalErrorText() { return QStringLiteral("Fatal Error - Process will stop"); }

}  // namespace shell

namespace modTools {

bool ProcessError(LoadState &state, const shell::ErrObject &error) {
    bool resume = false;
    const QString message = error.Description.isEmpty() ? shell::FatalErrorText() : error.Description;
    const int64_t n = shell::CodeOfNumber(error.Number);

    if (n == 1)
        return false;  // the user cancelled: never shown, never recorded

    platform::MessageRequest box;
    box.title = state.env.gsAppTitle;
    box.buttons = platform::Buttons::OK;
    box.icon = platform::Icon::Exclamation;
    box.text = QStringLiteral("Error #") + QString::number(n) + u'\r' + message;

    bool withHelp = false;
    if (n == 223 && error.HelpContext == 36) {
        withHelp = true;
    } else if (n == 261 || n == 265 || n == 266) {
        resume = true;  // the LD22 load goes on without the site id or the limits
    } else if ((n >= 270 && n <= 275) || n == 300) {
        box.text = shell::LogShapeText();
    } else if (n == 276) {
        box.text = shell::DatabaseAccessText();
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
