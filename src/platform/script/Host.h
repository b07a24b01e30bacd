// The script host: the operations of the script control through which the program runs the
// VBScript procedures its rules engine generates. One run, as the load request makes it:
//
//   script::Host host;
//   host.reset();
//   host.setAllowUI(true);                                  // the script may ask Yes/No questions
//   host.addObject(QStringLiteral("fromPrj"), sharedData);  // a std::shared_ptr<script::HostObject>
//   host.addCode(routeScript);                              // a compile error throws
//   host.run(QStringLiteral("ScriptRoutes"));               // a run-time error throws
//
// A failed operation throws script::ScriptError (a platform::Error) and keeps the same facts in
// error() until the next operation: the number (VBScript's own for its errors, 1002 syntax error,
// 13 type mismatch, 438 unknown member ...; the host's number, description and source for an
// error a host member raised, such as a platform::ComponentError), the description, the line and
// column (1-based, in the text that was added; 0 when the failure is not in the text), and the
// source line.
//
// A script reaches only the objects added here: no files, processes, network or registry, no
// CreateObject, no run-time code. MsgBox asks through platform::Prompter, and only when the UI is
// allowed (else "Permission denied", 70). Every run ends: the language has no loops, deep
// recursion stops with "Out of stack space" (28) and a run of more than a million statements with
// "Can't perform requested operation" (17), the characters of text it handles counting too. No
// text grows past 16 Mi characters ("Out of string space", 14).
#pragma once

#include "platform/script/HostObject.h"
#include "platform/script/ScriptError.h"
#include "platform/script/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace script {

class Evaluator;

class Host {
public:
    // The last failure; number 0 when the last operation succeeded.
    struct ErrorInfo {
        int32_t number = 0;
        QString description;
        QString source;
        int line = 0;
        int column = 0;
        QString text;  // the source line
    };

    Host();
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Drops every procedure, variable and named object, and the last error. The UI setting stays.
    void reset();
    // Whether scripts may show message boxes; off until the program allows it.
    void setAllowUI(bool allow);
    bool allowUI() const;
    // Makes an object reachable from scripts under a name (matched without regard to case).
    void addObject(const QString &name, ObjectRef object);
    // Adds code: its procedures (one defined again replaces the earlier one) and its
    // declarations; statements outside procedures run at once. Nothing of a text with a compile
    // error is kept. A text is compiled once and kept for the process: the rules engine writes
    // the same texts for every load, and a changed rule gives a changed text.
    void addCode(const QString &code);
    // How many code texts the process has compiled so far (a text met again is not compiled
    // again; one with a compile error is, every time).
    static std::uint64_t compilations();
    // Runs a procedure by name; the result of a Function, Empty for a Sub.
    Value run(const QString &procedure, std::vector<Value> args = {});

    const ErrorInfo &error() const { return error_; }
    void clearError() { error_ = ErrorInfo(); }

private:
    template <class F>
    auto guarded(F &&operation);

    std::unique_ptr<Evaluator> evaluator_;
    ErrorInfo error_;
};

}  // namespace script
