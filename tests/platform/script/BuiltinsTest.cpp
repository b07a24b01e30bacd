// The built-in functions and constants: results and subtypes, the errors they raise with their
// names, MsgBox through the prompter, and the refusal to create objects.
#include "platform/script/Builtins.h"

#include "ScriptTestSupport.h"
#include "platform/Prompter.h"
#include "support/ScriptedPrompter.h"

#include "support/CpuClock.h"

#include <gtest/gtest.h>

#include <string>

using namespace script;
using scripttest::ExpectResults;
using scripttest::Lines;

namespace {

Value I(int16_t v) { return Value::Integer(v); }
Value L(int32_t v) { return Value::Long(v); }
Value D(double v) { return Value::Double(v); }
Value S(const char *v) { return Value::String(QString::fromUtf8(v)); }
Value B(bool v) { return Value::Boolean(v); }

}  // namespace

TEST(Builtins, tablesAreConsistent) {
    // ORDER BUILTINS: every row is found by its name in any letter case.
    int count = 0;
    const Builtin *rows = Builtins(&count);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(rows[i].name);
        EXPECT_EQ(FindBuiltin(name.toCaseFolded()), &rows[i]) << rows[i].name;
        EXPECT_LE(rows[i].minArgs, rows[i].maxArgs) << rows[i].name;
    }
    // The message box constants are the prompter's own numbers.
    const std::pair<const char *, int> numbers[] = {
        {"vbOKOnly", int(platform::Buttons::OK)},        {"vbOKCancel", int(platform::Buttons::OKCancel)},
        {"vbAbortRetryIgnore", int(platform::Buttons::AbortRetryIgnore)},
        {"vbYesNoCancel", int(platform::Buttons::YesNoCancel)}, {"vbYesNo", int(platform::Buttons::YesNo)},
        {"vbRetryCancel", int(platform::Buttons::RetryCancel)}, {"vbCritical", int(platform::Icon::Critical)},
        {"vbQuestion", int(platform::Icon::Question)},   {"vbExclamation", int(platform::Icon::Exclamation)},
        {"vbInformation", int(platform::Icon::Information)}, {"vbOK", int(platform::Answer::OK)},
        {"vbCancel", int(platform::Answer::Cancel)},     {"vbAbort", int(platform::Answer::Abort)},
        {"vbRetry", int(platform::Answer::Retry)},       {"vbIgnore", int(platform::Answer::Ignore)},
        {"vbYes", int(platform::Answer::Yes)},           {"vbNo", int(platform::Answer::No)},
    };
    for (const auto &[name, number] : numbers) {
        const Value *v = FindConstant(QString::fromLatin1(name).toCaseFolded());
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->number(), number) << name;
    }
    const Value *objectError = FindConstant(QStringLiteral("vbobjecterror"));
    ASSERT_TRUE(objectError);
    EXPECT_EQ(*objectError, Value::Long(platform::ComponentError::numberOf(0)));
}

TEST(Builtins, conversions) {
    ExpectResults({
        {"", "CInt(2.5)", I(2)},
        {"", "CInt(3.5)", I(4)},
        {"", "CInt(\" 12 \")", I(12)},
        {"", "CInt(True)", I(-1)},
        {"", "CInt(Empty)", I(0)},
        {"", "CInt(\"abc\")", {}, 13, "Type mismatch: 'CInt'"},
        {"", "CInt(40000)", {}, 6, "Overflow: 'CInt'"},
        {"", "CInt(Null)", {}, 94, "Invalid use of Null: 'CInt'"},
        {"", "CLng(2.5)", L(2)},
        {"", "CLng(\"1e3\")", L(1000)},
        {"", "CLng(3000000000)", {}, 6},
        {"", "CDbl(\"1.5\")", D(1.5)},
        {"", "CDbl(\"\")", {}, 13},
        {"", "CStr(1.5)", S("1.5")},
        {"", "CStr(-0.5)", S("-0.5")},
        {"", "CStr(1E20)", S("1E+20")},
        {"", "CStr(True)", S("True")},
        {"", "CStr(Empty)", S("")},
        {"", "CStr(Null)", {}, 94},
        {"", "CBool(\"True\")", B(true)},
        {"", "CBool(\"0\")", B(false)},
        {"", "CBool(2)", B(true)},
        {"", "CBool(\"x\")", {}, 13},
    });
}

TEST(Builtins, textFunctions) {
    ExpectResults({
        {"", "Len(\"abc\")", L(3)},
        {"", "Len(123)", L(3)},
        {"", "Len(Empty)", L(0)},
        {"", "Left(\"abcdef\", 2)", S("ab")},
        {"", "Left(\"ab\", 5)", S("ab")},
        {"", "Left(\"ab\", -1)", {}, 5, "Invalid procedure call or argument: 'Left'"},
        {"", "Right(\"abcdef\", 2.5)", S("ef")},
        {"", "Mid(\"abcdef\", 2, 3)", S("bcd")},
        {"", "Mid(\"abcdef\", 3)", S("cdef")},
        {"", "Mid(\"abc\", 5)", S("")},
        {"", "Mid(\"abc\", 0)", {}, 5, "Invalid procedure call or argument: 'Mid'"},
        {"", "Mid(Null, 1)", Value::Null()},
        {"", "InStr(\"abcabc\", \"c\")", L(3)},
        {"", "InStr(4, \"abcabc\", \"c\")", L(6)},
        {"", "InStr(\"abc\", \"C\")", L(0)},
        {"", "InStr(1, \"abc\", \"C\", vbTextCompare)", L(3)},
        {"", "InStr(\"abc\", Null)", Value::Null()},
        {"", "InStr(0, \"a\", \"a\")", {}, 5},
        {"", "InStrRev(\"abcabc\", \"c\")", L(6)},
        {"", "UCase(\"abc\") & LCase(\"DEF\")", S("ABCdef")},
        {"", "\"[\" & Trim(\"  a b  \") & \"]\"", S("[a b]")},
        {"", "Trim(vbTab & \"a \")", S("\ta")},
        {"", "LTrim(\" a \") & RTrim(\" b \")", S("a  b")},
        {"", "Replace(\"IP PEER H.323 TRUNKS\", \" \", \"\")", S("IPPEERH.323TRUNKS")},
        {"", "Space(2) & String(3, \"x\") & String(2, 65)", S("  xxxAA")},
        {"", "StrComp(\"a\", \"b\")", I(-1)},
        {"", "StrComp(\"A\", \"a\", 1)", I(0)},
        {"", "Chr(65) & Asc(\"B\")", S("A66")},
        {"", "Len()", {}, 450, "Wrong number of arguments or invalid property assignment: 'Len'"},
        {"", "Mid(\"a\")", {}, 450},
    });
}

namespace {

// Statements that set s to a text of 2^doublings copies of letter, by doubling it.
std::string doubled(char letter, int doublings) {
    std::string setup = std::string("s = \"") + letter + "\"";
    for (int i = 0; i < doublings; ++i)
        setup += " : s = s & s";
    return setup;
}

}  // namespace

TEST(Builtins, textsPastTheLongestTextAreRefusedWithOutOfStringSpace) {
    const std::string eightMi = doubled('x', 23);
    ExpectResults({
        {eightMi.c_str(), "Len(s & s)", L(16777216)},  // exactly the longest text
        {eightMi.c_str(), "Len(s & s & \"x\")", {}, 14, "Out of string space"},
        {eightMi.c_str(), "Len(s + s + \"x\")", {}, 14, "Out of string space"},
        {"", "Len(Space(16777216))", L(16777216)},
        {"", "Len(Space(16777217))", {}, 14, "Out of string space: 'Space'"},
        {"", "Len(String(16777217, \"x\"))", {}, 14, "Out of string space: 'String'"},
        {"", "Len(String(2147483647, 65))", {}, 14, "Out of string space: 'String'"},
        {eightMi.c_str(), "Len(Replace(s, \"x\", \"yz\"))", L(16777216)},
        {eightMi.c_str(), "Len(Replace(s, \"x\", \"xyz\"))", {}, 14, "Out of string space: 'Replace'"},
    });
}

TEST(Builtins, searchesInLongTextsEndQuickly) {
    // s holds 512 Ki letters "a", n 128 Ki of them and a "b": the worst case of a search that compares
    // position by position, since almost all of n matches at every position of s.
    const std::string setup = doubled('a', 19) + " : n = Left(s, 131072) & \"b\"";
    const scripttest::ExprCase cases[] = {
        {setup.c_str(), "InStr(s, n)", L(0)},
        {setup.c_str(), "InStr(1, s, n, vbTextCompare)", L(0)},
        {setup.c_str(), "InStr(1, s, UCase(n), vbTextCompare)", L(0)},
        {setup.c_str(), "InStr(s & \"b\", n)", L(393217)},
        {setup.c_str(), "InStrRev(s, \"b\" & Left(s, 131072))", L(0)},
        {setup.c_str(), "InStrRev(s, n, -1, vbTextCompare)", L(0)},
        {setup.c_str(), "Len(Replace(s, n, \"x\"))", L(524288)},
        {setup.c_str(), "Len(Replace(s, \"b\" & Left(s, 131072), \"x\", 1, -1, vbTextCompare))", L(524288)},
        {setup.c_str(), "Replace(s, Left(s, 131072), \"x\", 1, -1, vbTextCompare)", S("xxxx")},
    };
    for (const scripttest::ExprCase &c : cases) {
        testsupport::CpuClock cpu;   // the work done, which a busy machine does not stretch
        ExpectResults({c});
        EXPECT_LT(cpu.elapsedMs(), 5000) << c.expression;
    }
}

TEST(Builtins, numberFunctions) {
    ExpectResults({
        {"", "Int(2.7)", D(2)},
        {"", "Int(-2.5)", D(-3)},
        {"", "Fix(-2.5)", D(-2)},
        {"", "Int(5)", I(5)},
        {"", "Int(\"2.5\")", D(2)},
        {"", "Int(Null)", Value::Null()},
        {"", "Round(2.5)", D(2)},
        {"", "Round(3.5)", D(4)},
        {"", "Round(-2.5)", D(-2)},
        {"", "Round(1.2345, 2)", D(1.23)},
        {"", "Round(7)", I(7)},
        {"", "Round(1.5, -1)", {}, 5},
        {"", "Abs(-3)", I(3)},
        {"", "Abs(-2.5)", D(2.5)},
        {"", "Abs(-32768)", L(32768)},
        {"", "Abs(\"-1\")", D(1)},
        {"", "Sgn(-5)", I(-1)},
        {"", "Sqr(16)", D(4)},
        {"", "Sqr(-1)", {}, 5, "Invalid procedure call or argument: 'Sqr'"},
        {"", "Hex(255) & \" \" & Hex(-1) & \" \" & Hex(70000) & \" \" & Oct(8)", S("FF FFFF 11170 10")},
        {"", "IsNumeric(\"12\")", B(true)},
        {"", "IsNumeric(\" 1.5e3 \")", B(true)},
        {"", "IsNumeric(\"abc\")", B(false)},
        {"", "IsNumeric(\"\")", B(false)},
        {"", "IsNumeric(Empty)", B(true)},
        {"", "IsNumeric(Null)", B(false)},
        {"", "IsNumeric(True)", B(true)},
    });
}

TEST(Builtins, inspection) {
    ExpectResults({
        {"", "IsEmpty(neverSet)", B(true)},
        {"x = 0", "IsEmpty(x)", B(false)},
        {"", "IsNull(Null)", B(true)},
        {"", "IsObject(Nothing)", B(true)},
        {"", "TypeName(1) & TypeName(70000) & TypeName(1.5)", S("IntegerLongDouble")},
        {"", "TypeName(\"\") & TypeName(Empty) & TypeName(Null)", S("StringEmptyNull")},
        {"", "TypeName(True) & TypeName(Nothing)", S("BooleanNothing")},
        {"", "VarType(\"a\")", I(8)},
        {"", "VarType(2147483647)", I(3)},
    });
}

TEST(Builtins, scriptsCannotCreateOrEvaluateAnything) {
    ExpectResults({
        {"", "CreateObject(\"WScript.Shell\")", {}, 429, "ActiveX component can't create object: 'CreateObject'"},
        {"", "GetObject(\"winmgmts:\")", {}, 429},
        {"", "Eval(\"1 + 1\")", {}, 13, "Type mismatch: 'Eval'"},
        {"", "GetRef(\"F\")", {}, 13},
    });
}

TEST(Builtins, constantsCannotBeAssigned) {
    ExpectResults({
        {"vbYes = 1", "vbYes", {}, 501, "Illegal assignment: 'vbYes'", 2},
        {"Len = 1", "Len", {}, 501, nullptr, 2},
    });
}

// ---- MsgBox ----

namespace {

// Runs a procedure that shows message boxes, with the UI allowed.
Value runWithUI(const QStringList &body, bool allowUI = true) {
    Host host;
    host.setAllowUI(allowUI);
    QStringList lines{QStringLiteral("Function F()")};
    lines << body << QStringLiteral("End Function");
    host.addCode(Lines(lines));
    return host.run(QStringLiteral("F"));
}

}  // namespace

TEST(Builtins, msgBoxStatementAndFunctionAskThroughThePrompter) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Upgrade route not supported"));
    prompter.answer(platform::Answer::No, QStringLiteral("Go to 26.00?"));
    const Value r = runWithUI({
        QStringLiteral("\tMsgBox \"Upgrade route not supported\""),
        QStringLiteral("F = MsgBox(\"Go to 26.00?\", vbYesNo + vbQuestion + vbDefaultButton2, \"Trelvane 6.1\")"),
    });
    EXPECT_EQ(r, Value::Integer(7));
    const auto asked = prompter.messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Upgrade route not supported"));
    EXPECT_EQ(asked[0].title, QString());
    EXPECT_EQ(asked[0].buttons, platform::Buttons::OK);
    EXPECT_EQ(asked[0].icon, platform::Icon::None);
    EXPECT_EQ(asked[0].defaultButton, 1);
    EXPECT_EQ(asked[1].title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(asked[1].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(asked[1].icon, platform::Icon::Question);
    EXPECT_EQ(asked[1].defaultButton, 2);
}

TEST(Builtins, msgBoxButtonsValueSplitsIntoButtonsIconAndDefault) {
    struct Case {
        const char *buttons;
        platform::Buttons set;
        platform::Icon icon;
        int defaultButton;
    };
    const Case cases[] = {
        {"0", platform::Buttons::OK, platform::Icon::None, 1},
        {"vbOKCancel + vbExclamation + vbDefaultButton2", platform::Buttons::OKCancel, platform::Icon::Exclamation, 2},
        {"vbYesNoCancel + vbCritical + vbDefaultButton3", platform::Buttons::YesNoCancel, platform::Icon::Critical, 3},
        {"vbRetryCancel + vbInformation + vbSystemModal", platform::Buttons::RetryCancel, platform::Icon::Information, 1},
        {"vbAbortRetryIgnore", platform::Buttons::AbortRetryIgnore, platform::Icon::None, 1},
        {"\"4\"", platform::Buttons::YesNo, platform::Icon::None, 1},
    };
    for (const Case &c : cases) {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::Cancel);
        const Value r = runWithUI({QStringLiteral("F = MsgBox(\"q\", ") + QString::fromLatin1(c.buttons) +
                                   QStringLiteral(")")});
        EXPECT_EQ(r, Value::Integer(2)) << c.buttons;
        ASSERT_EQ(prompter.messages().size(), 1u) << c.buttons;
        const platform::MessageRequest m = prompter.messages().front();
        EXPECT_EQ(m.buttons, c.set) << c.buttons;
        EXPECT_EQ(m.icon, c.icon) << c.buttons;
        EXPECT_EQ(m.defaultButton, c.defaultButton) << c.buttons;
    }
}

TEST(Builtins, msgBoxWithALeftOutArgumentAndItsErrors) {
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK);
        runWithUI({QStringLiteral("MsgBox \"a\" & vbCrLf & \"b\", , \"Title\"")});
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages().front().text, QStringLiteral("a\r\nb"));
        EXPECT_EQ(prompter.messages().front().title, QStringLiteral("Title"));
        EXPECT_EQ(prompter.messages().front().buttons, platform::Buttons::OK);
    }
    testsupport::ScriptedPrompter silent;  // any question here fails the test
    struct Case {
        const char *statement;
        int number;
        const char *description;
    };
    const Case cases[] = {
        {"MsgBox Null", 94, "Invalid use of Null: 'MsgBox'"},
        {"MsgBox \"x\", 6", 5, "Invalid procedure call or argument: 'MsgBox'"},
        {"MsgBox \"x\", \"many\"", 13, "Type mismatch: 'MsgBox'"},
    };
    for (const Case &c : cases) {
        const auto e = scripttest::ErrorOf([&] { runWithUI({QString::fromLatin1(c.statement)}); });
        ASSERT_TRUE(e) << c.statement;
        EXPECT_EQ(e->number(), c.number) << c.statement;
        EXPECT_EQ(e->description(), QString::fromLatin1(c.description)) << c.statement;
    }
}

TEST(Builtins, msgBoxIsRefusedWhenTheHostAllowsNoUserInterface) {
    testsupport::ScriptedPrompter silent;  // any question fails the test
    const auto e = scripttest::ErrorOf([] { runWithUI({QStringLiteral("MsgBox \"hello\"")}, false); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 70);
    EXPECT_EQ(e->description(), QStringLiteral("Permission denied: 'MsgBox'"));
    EXPECT_EQ(e->line(), 2);
    EXPECT_TRUE(silent.asked().empty());
}
