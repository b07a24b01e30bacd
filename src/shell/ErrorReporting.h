// The one road of every load failure: the driver at the top of a load hands the error it caught
// to modTools::ProcessError, which shows it (at most one modal box, through platform::Prompter),
// records "ERROR: <description>" in the load's error list, and says whether the driver may go on
// with its next step. The codes have their names in platform/ComponentErrors.h.
//
//   code n (number - 0x80040000)   box                                         resume
//   1 (the user cancelled)         none, and nothing recorded                  no
//   223 with help context 36       "Error #223" CR text, with a Help button    no
//   261, 265, 266                  "Error #n" CR text                          yes
//   270 to 275, 300                "Process stoped - Please, ensure the shape of the LOG file is correct"
//   276                            "Unable to access the database."
//   anything else                  "Error #n" CR text (outside errors too: run-time error 5 is n = 2147221509)
//
// Every box has the exclamation icon, one OK button and the title gsAppTitle.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>

#include "platform/Errors.h"

struct LoadState;

namespace shell {

// The error being handled, with the four fields the reporter looks at.
struct ErrObject {
    int32_t Number = 0;
    QString Description;
    QString HelpFile;
    int32_t HelpContext = 0;
};

// The program's own error raised with a help topic (platform/Errors.h).
using HelpError = platform::HelpError;

// The four fields of a caught error, read by platform::Caught: a platform::Error gives its number
// and description (and a HelpError its help topic); std::bad_alloc becomes run-time error 7
// "Out of memory"; any other exception run-time error 51, "Internal error: " and its text, or
// "Internal error" alone when it has none.
ErrObject ErrFrom(const std::exception &error);
ErrObject ErrFrom(std::exception_ptr error);

// The code n of a number: number - 0x80040000 as signed arithmetic on the true values, so an
// outside error's n stays far from the program's codes (5 gives 2147221509, 0x80004005 gives
// -245755) and never wraps onto one of them.
int64_t CodeOfNumber(int32_t number);

// The reporter's text for an error without a description (the boxes of codes 270 to 275, 300 and
// 276 are comperr::kLogShapeText and comperr::kDatabaseAccessText).
QString FatalErrorText();  // "Fatal Error - Process will stop"

}  // namespace shell

namespace modTools {

// Reports the error (see above) and returns whether the caller resumes with its next step.
// Raises nothing; the error itself is left as it was.
bool ProcessError(LoadState &state, const shell::ErrObject &error);
bool ProcessError(LoadState &state, const std::exception &error);

}  // namespace modTools
