// VBScript's error texts in one table, and the error types of the script host.
#include "platform/script/ScriptError.h"

#include <array>
#include <utility>

namespace script {
namespace {

// ORDER SCRIPTERR: one row per constant of script::err, in the same order.
constexpr std::array<std::pair<int, const char *>, 43> kTexts{{
    {err::kSyntaxError, "Syntax error"},
    {err::kExpectedLParen, "Expected '('"},
    {err::kExpectedRParen, "Expected ')'"},
    {err::kExpectedIdentifier, "Expected identifier"},
    {err::kExpectedEquals, "Expected '='"},
    {err::kExpectedIf, "Expected 'If'"},
    {err::kExpectedEnd, "Expected 'End'"},
    {err::kExpectedFunction, "Expected 'Function'"},
    {err::kExpectedSub, "Expected 'Sub'"},
    {err::kExpectedThen, "Expected 'Then'"},
    {err::kExpectedExpression, "Expected expression"},
    {err::kExpectedStatement, "Expected statement"},
    {err::kExpectedEndOfStatement, "Expected end of statement"},
    {err::kIdentifierTooLong, "Identifier too long"},
    {err::kInvalidNumber, "Invalid number"},
    {err::kInvalidCharacter, "Invalid character"},
    {err::kUnterminatedString, "Unterminated string constant"},
    {err::kInvalidExit, "Invalid 'exit' statement"},
    {err::kNameRedefined, "Name redefined"},
    {err::kCannotUseParentheses, "Cannot use parentheses when calling a Sub"},
    {err::kExpectedLiteral, "Expected literal constant"},
    {err::kInvalidProcedureCall, "Invalid procedure call or argument"},
    {err::kOverflow, "Overflow"},
    {err::kOutOfMemory, "Out of memory"},
    {err::kSubscriptOutOfRange, "Subscript out of range"},
    {err::kDivisionByZero, "Division by zero"},
    {err::kTypeMismatch, "Type mismatch"},
    {err::kOutOfStringSpace, "Out of string space"},
    {err::kCantPerformOperation, "Can't perform requested operation"},
    {err::kOutOfStackSpace, "Out of stack space"},
    {err::kSubNotDefined, "Sub or Function not defined"},
    {err::kPermissionDenied, "Permission denied"},
    {err::kObjectNotSet, "Object variable not set"},
    {err::kInvalidUseOfNull, "Invalid use of Null"},
    {err::kObjectRequired, "Object required"},
    {err::kCantCreateObject, "ActiveX component can't create object"},
    {err::kNotSupported, "Object doesn't support this property or method"},
    {err::kAutomationError, "Automation error"},
    {err::kArgumentNotOptional, "Argument not optional"},
    {err::kWrongArguments, "Wrong number of arguments or invalid property assignment"},
    {err::kNameAlreadyExists, "This key is already associated with an element of this collection"},
    {err::kVariableUndefined, "Variable is undefined"},
    {err::kIllegalAssignment, "Illegal assignment"},
}};

const std::array<int, kTexts.size()> kNumbers = [] {
    std::array<int, kTexts.size()> numbers{};
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        numbers[i] = kTexts[i].first;
    return numbers;
}();

}  // namespace

QString ErrorText(int number) {
    for (const auto &[n, text] : kTexts)
        if (n == number)
            return QString::fromLatin1(text);
    return {};
}

QString ErrorText(int number, QStringView name) {
    QString text = ErrorText(number);
    if (!name.isEmpty())
        text += QStringLiteral(": '") + name.toString() + QLatin1Char('\'');
    return text;
}

const int *ErrorNumbers(int *count) {
    *count = static_cast<int>(kNumbers.size());
    return kNumbers.data();
}

Fault::Fault(int number, QStringView name)
    : platform::Error(number, ErrorText(number, name), ScriptError::runtimeSource()) {}

ScriptError::ScriptError(Kind kind, int32_t number, QString description, QString source, int line, int column,
                         QString text)
    : platform::Error(number, std::move(description), std::move(source)), kind_(kind), line_(line),
      column_(column), text_(std::move(text)) {}

QString ScriptError::compileSource() { return QStringLiteral("Script compilation error"); }
QString ScriptError::runtimeSource() { return QStringLiteral("Script runtime error"); }

}  // namespace script
