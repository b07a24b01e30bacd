// The program's error types and the runtime's standard error texts.
#include "platform/Errors.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// ORDER VBERR: keep in step with the vberr constants in Errors.h.
// The runtime's standard texts of its error numbers.
const std::array<std::pair<int, const char *>, 42> kTexts{{
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Invalid use of Null"},
    {380, "Invalid property value"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {438, "Object doesn't support this property or method"},
    {446, "Object doesn't support named arguments"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {457, "This key is already associated with an element of this collection"},
    {482, "Printer error"},
    {32755, "Cancel was selected."},
}};

}  // namespace

// Holds the data of the thrown errors and converts between codes, numbers and texts. Each derived
// constructor hands its number, description and source down to Error, which also stores the
// description as UTF-8, so the pointer from what() stays valid as long as the object lives. That
// copy is made from description_, so description_ must stay declared before what_. The table of
// standard texts serves both the lookup and the list of known numbers.
Error::Error(int32_t number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      what_(description_.toStdString()) {}

// Keeps the code beside the number because codeOf cannot recover one above 65535: code 70000 is
// still returned by code(), while codeOf(number()) gives -1.
ComponentError::ComponentError(int code, QString description, QString source)
    : Error(numberOf(code), std::move(description), std::move(source)), code_(code) {}

HelpError::HelpError(int code, QString description, QString helpFile, int32_t helpContext, QString source)
    : ComponentError(code, std::move(description), std::move(source)), helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

// Reverses numberOf for codes 0 to 65535. For example, -2147219497 is 2147747799 unsigned, and
// taking away kBase (2147745792) leaves 2007; the number 5 lies below kBase and gives -1.
int ComponentError::codeOf(int32_t number) noexcept {
    const uint32_t u = static_cast<uint32_t>(number);
    if (u < kBase || u > kBase + 0xFFFFu)
        return -1;
    return static_cast<int>(u - kBase);
}

// An empty description counts as none given, so a VbError cannot be raised with a blank text.
VbError::VbError(int number, QString description, QString source)
    : Error(number, description.isEmpty() ? standardText(number) : std::move(description), std::move(source)) {}

// Searches the table from the start; a number without an entry, such as 1, gets the general text
// below, so the result is not empty.
QString VbError::standardText(int number) {
    for (const auto &[n, text] : kTexts)
        if (n == number)
            return QString::fromLatin1(text);
    return QStringLiteral("Application-defined or object-defined error");
}

// Follows the table's order, so the ascending result depends on the entries staying sorted.
QList<int> VbError::knownNumbers() {
    QList<int> numbers;
    for (const auto &entry : kTexts)
        numbers.append(entry.first);
    return numbers;
}

}  // namespace platform
