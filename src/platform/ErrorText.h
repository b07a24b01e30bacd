// The one reading of a caught exception in the program's terms, and the one rethrow of a
// procedure's handler under its own component code.
//
//   what was caught              number                          description
//   platform::Error              its number                      its description
//   std::bad_alloc               7 (vberr::kOutOfMemory)         "Out of memory", the runtime's text of 7
//   any other std::exception     none                            what(), read as UTF-8 (the standard
//                                                                library and the system write UTF-8 or
//                                                                ASCII); bytes that are not valid UTF-8
//                                                                are read one by one through the code page
//   anything else                none                            "Unknown failure"
//
// A procedure that "closes what it opened and raises again under its own code" does so as
//
//   try {
//       ...                                   // RAII closes what it opened
//   } catch (...) {
//       platform::RaiseAs(platform::comperr::kCommentLog);
//   }
//
// or, around a whole step, platform::RaisingAs(code, rules, step).
#pragma once

#include "platform/Errors.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

// What a caught exception says.
struct CaughtError {
    enum class Kind {
        Program,      // a platform::Error: the program's own error or a run-time error
        OutOfMemory,  // std::bad_alloc
        Foreign,      // another std::exception
        Unknown,      // not a std::exception at all (or no exception in flight)
    };
    Kind kind = Kind::Unknown;
    int32_t number = 0;  // 0 when the exception carries no number (Foreign, Unknown)
    QString description;

    bool numbered() const noexcept { return kind == Kind::Program || kind == Kind::OutOfMemory; }
    // The number, or `unnumbered` for an exception that carries none.
    int32_t numberOr(int32_t unnumbered) const noexcept { return numbered() ? number : unnumbered; }
    // "<number>: <description>" (the number 0 when there is none).
    QString numberedText() const;
};

// The exception in flight (inside a catch block), a stored one, or one already caught by reference.
CaughtError Caught();
CaughtError Caught(const std::exception_ptr &error);
CaughtError Caught(const std::exception &error);

// The text of a foreign exception's what(): UTF-8, or byte by byte through the code page when the
// bytes are not valid UTF-8.
QString WhatText(const char *what);

// The description of an exception that is not a std::exception.
QString UnknownFailureText();

// How RaiseAs treats the error that reached the handler.
struct RaiseRules {
    // ComponentError 1 (the user's cancel) leaves unchanged. Only the steps that watch the cancel
    // pass it on; for the others it is one more failure under their code.
    bool cancelPasses = true;
    // An error already raised under the handler's own code leaves unchanged, with its source and
    // its help topic.
    bool ownCodePasses = true;
    // Put before the description, e.g. a fixed text and a carriage return.
    QString prefix = QString();
    // The description as "<number>: <description>" (0 for an exception without a number).
    bool withNumber = false;
    // The source of the raised error.
    QString source = QString();
};

// Raises the exception in flight again as ComponentError(code, description) by the rules. Call it
// inside a catch block; outside one it raises `code` with UnknownFailureText(). A StorageFault (a
// file that could not be written) leaves as a ComponentStorageError, which keeps its folder and why.
[[noreturn]] void RaiseAs(int code, const RaiseRules &rules = {});

// Runs `step` and returns what it returns; whatever fails in it leaves as RaiseAs(code, rules).
template <typename Step>
decltype(auto) RaisingAs(int code, const RaiseRules &rules, Step &&step) {
    try {
        return std::forward<Step>(step)();
    } catch (...) {
        RaiseAs(code, rules);
    }
}

}  // namespace platform
