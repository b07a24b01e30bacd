// The program's own number forms, next to the runtime's wider IsNumeric, one line per text.
#include "platform/vb/NumberSyntax.h"

#include "platform/vb/Conversions.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct SyntaxCase {
    const char16_t *text;
    bool number;   // vb::IsDecimalNumber
    bool digits;   // vb::IsDigits
    bool runtime;  // vb::IsNumeric, for contrast
};

TEST(NumberSyntax, narrowerThanTheRuntime) {
    const SyntaxCase cases[] = {
        {u"12", true, true, true},
        {u"007", true, true, true},
        {u"0", true, true, true},
        {u" 12", true, false, true},       // blanks around a number, never around digits
        {u"12 ", true, false, true},
        {u"+1", true, false, true},
        {u"-1", true, false, true},
        {u"-3.5", true, false, true},
        {u".5", true, false, true},
        {u"5.", true, false, true},
        {u"1E2", true, false, true},
        {u"1e-3", true, false, true},
        {u"1.5E+003", true, false, true},
        {u"&H10", false, false, true},     // hexadecimal
        {u"&O7", false, false, true},      // octal
        {u"1,234567", false, false, true}, // digit grouping
        {u"1D2", false, false, true},      // the runtime's other exponent letter
        {u"12\t", false, false, true},     // a TAB is no blank
        {u"\t12", false, false, true},
        {u"", false, false, false},
        {u"   ", false, false, false},
        {u".", false, false, false},
        {u"-", false, false, false},
        {u"1E", false, false, false},
        {u"1E+", false, false, false},
        {u"E2", false, false, false},
        {u"- 1", false, false, false},
        {u"1 2", false, false, false},
        {u"1.2.3", false, false, false},
        {u"12A", false, false, false},
        {u"\u0661\u0662", false, false, false},  // digits of another script
    };
    for (const SyntaxCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(vb::IsDecimalNumber(text), c.number) << '"' << text.toStdString() << '"';
        EXPECT_EQ(vb::IsDigits(text), c.digits) << '"' << text.toStdString() << '"';
        EXPECT_EQ(vb::IsNumeric(text), c.runtime) << '"' << text.toStdString() << '"';
    }
}

}  // namespace
