// The program's two kinds of failure, both thrown as exceptions:
// ComponentError is the program's own numbered error (component range 0x80040000 + n),
// VbError a run-time error of the language runtime (5 invalid argument, 6 overflow, 13 type mismatch, ...).
// A procedure that "closes what it opened and raises again" does so through RAII and rethrow.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace platform {

// Common face of both kinds: the number as the runtime shows it (signed 32-bit), the text, the source.
class Error : public std::exception {
public:
    Error(int32_t number, QString description, QString source);
    int32_t number() const noexcept { return number_; }
    const QString &description() const noexcept { return description_; }
    const QString &source() const noexcept { return source_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    int32_t number_;
    QString description_;
    QString source_;
    std::string what_;
};

// The program's own error n: number 0x80040000 + n, e.g. n = 2007 gives -2147219497.
class ComponentError : public Error {
public:
    static constexpr uint32_t kBase = 0x80040000u;
    ComponentError(int code, QString description, QString source = QString());
    // The code n this error was raised with.
    int code() const noexcept { return code_; }
    static int32_t numberOf(int code) noexcept { return static_cast<int32_t>(kBase + static_cast<uint32_t>(code)); }
    // The code of a number in the component range, or -1 when the number is outside it.
    static int codeOf(int32_t number) noexcept;

private:
    int code_;
};

// The program's own error n raised with a help topic (the help file, empty for the program's own
// help, and the topic's context number), for a failure whose box should offer the Help button.
class HelpError : public ComponentError {
public:
    HelpError(int code, QString description, QString helpFile, int32_t helpContext, QString source = QString());
    const QString &helpFile() const noexcept { return helpFile_; }
    int32_t helpContext() const noexcept { return helpContext_; }

private:
    QString helpFile_;
    int32_t helpContext_;
};

// A run-time error of the language runtime, with its standard text unless one is given.
class VbError : public Error {
public:
    explicit VbError(int number, QString description = QString(), QString source = QString());
    // The runtime's standard text of a run-time error number ("Overflow" for 6, ...).
    static QString standardText(int number);
    // Every number that has a standard text, ascending.
    static QList<int> knownNumbers();
};

// Run-time error numbers the program raises or tests for.
namespace vberr {
// ORDER VBERR: keep in step with the text table in Errors.cpp (one test walks both).
constexpr int kReturnWithoutGosub = 3;
constexpr int kInvalidProcedureCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kArrayFixedOrLocked = 10;
constexpr int kDivisionByZero = 11;
constexpr int kTypeMismatch = 13;
constexpr int kOutOfStringSpace = 14;
constexpr int kOutOfStackSpace = 28;
constexpr int kSubOrFunctionNotDefined = 35;
constexpr int kInternalError = 51;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kBadRecordLength = 59;
constexpr int kDiskFull = 61;
constexpr int kInputPastEndOfFile = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kCantRenameWithDifferentDrive = 74;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
constexpr int kObjectVariableNotSet = 91;
constexpr int kForLoopNotInitialized = 92;
constexpr int kInvalidPatternString = 93;
constexpr int kInvalidUseOfNull = 94;
constexpr int kInvalidPropertyValue = 380;
constexpr int kObjectRequired = 424;
constexpr int kCantCreateObject = 429;
constexpr int kObjectDoesntSupportProperty = 438;
constexpr int kObjectDoesntSupportNamedArgs = 446;
constexpr int kWrongNumberOfArguments = 450;
constexpr int kKeyAlreadyAssociated = 457;
constexpr int kPrinterError = 482;
constexpr int kDialogCancelled = 32755;
}  // namespace vberr

}  // namespace platform
