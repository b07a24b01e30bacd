// The script host's errors: VBScript's numbers and texts for the compile and run-time errors the
// interpreter raises, kept in one table, and the exception that reports a failed script with its
// number, description, line, column and source line.
#pragma once

#include "platform/Errors.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace script {

// ORDER SCRIPTERR: every number here has its text in the table of ScriptError.cpp, and the
// error-table test walks both.
namespace err {
// Compile errors (found when code is added).
constexpr int kSyntaxError = 1002;
constexpr int kExpectedLParen = 1005;
constexpr int kExpectedRParen = 1006;
constexpr int kExpectedIdentifier = 1010;
constexpr int kExpectedEquals = 1011;
constexpr int kExpectedIf = 1012;
constexpr int kExpectedEnd = 1014;
constexpr int kExpectedFunction = 1015;
constexpr int kExpectedSub = 1016;
constexpr int kExpectedThen = 1017;
constexpr int kExpectedExpression = 1023;
constexpr int kExpectedStatement = 1024;
constexpr int kExpectedEndOfStatement = 1025;
constexpr int kIdentifierTooLong = 1030;
constexpr int kInvalidNumber = 1031;
constexpr int kInvalidCharacter = 1032;
constexpr int kUnterminatedString = 1033;
constexpr int kInvalidExit = 1039;
constexpr int kNameRedefined = 1041;
constexpr int kCannotUseParentheses = 1044;
constexpr int kExpectedLiteral = 1045;
// Run-time errors (found while code runs).
constexpr int kInvalidProcedureCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kDivisionByZero = 11;
constexpr int kTypeMismatch = 13;
constexpr int kOutOfStringSpace = 14;
constexpr int kCantPerformOperation = 17;
constexpr int kOutOfStackSpace = 28;
constexpr int kSubNotDefined = 35;
constexpr int kPermissionDenied = 70;
constexpr int kObjectNotSet = 91;
constexpr int kInvalidUseOfNull = 94;
constexpr int kObjectRequired = 424;
constexpr int kCantCreateObject = 429;
constexpr int kNotSupported = 438;
constexpr int kAutomationError = 440;
constexpr int kArgumentNotOptional = 449;
constexpr int kWrongArguments = 450;
constexpr int kNameAlreadyExists = 457;
constexpr int kVariableUndefined = 500;
constexpr int kIllegalAssignment = 501;
}  // namespace err

// VBScript's text of one of the numbers above; empty for a number it does not know.
QString ErrorText(int number);
// The text with the name VBScript adds for errors that concern one named thing:
// "Type mismatch: 'CInt'", "Variable is undefined: 'x'".
QString ErrorText(int number, QStringView name);
// Every number of the table, in table order (for the test that ties numbers and texts together).
const int *ErrorNumbers(int *count);

// A raw run-time fault inside the interpreter, before it knows where in the script it happened.
// The evaluator turns it into a ScriptError with the position of the statement that ran.
class Fault : public platform::Error {
public:
    explicit Fault(int number, QStringView name = {});
};

// A script that failed: the number (VBScript's own for its errors, the host's for an error a host
// method raised), the description, the source, and where it happened. Lines are counted from 1 in
// the code text that was added; columns from 1 in that line. The source text is the whole line.
class ScriptError : public platform::Error {
public:
    enum class Kind { Compile, Runtime };
    ScriptError(Kind kind, int32_t number, QString description, QString source, int line, int column,
                QString text);

    Kind kind() const noexcept { return kind_; }
    int line() const noexcept { return line_; }
    int column() const noexcept { return column_; }
    const QString &text() const noexcept { return text_; }

    // Source of the errors the interpreter raises itself.
    static QString compileSource();
    static QString runtimeSource();

private:
    Kind kind_;
    int line_;
    int column_;
    QString text_;
};

}  // namespace script
