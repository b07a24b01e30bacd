// The host operations (reset, allow UI, add object, add code, run, last error), the scope and
// by-reference rules of procedures, run-time errors with their places, and the limits that make
// every run end.
#include "platform/script/Host.h"

#include "ScriptTestSupport.h"

#include "support/CpuClock.h"

#include <gtest/gtest.h>

using namespace script;
using scripttest::ErrorOf;
using scripttest::Lines;

namespace {

// A host object with one text property, enough to observe what a script did.
class Box : public HostObject {
public:
    QString v;
    // Called by the script through Poke, so it runs while the host is in the middle of a run. It
    // may be left empty.
    std::function<void()> onPoke;

protected:
    const MemberTable *memberTable() const override {
        static const MemberTable table = Members<Box>()
                                             .field(QStringLiteral("v"), &Box::v)
                                             .method(QStringLiteral("Poke"), 0, 0, [](Box &self, Args) {
                                                 // Calling an empty std::function would throw, so
                                                 // Poke does nothing unless a test has set the hook.
                                                 if (self.onPoke)
                                                     self.onPoke();
                                                 return Value();
                                             });
        return &table;
    }
};

}  // namespace

TEST(Host, theLoadRequestsSequenceRunsAndResetDropsEverything) {
    Host host;
    EXPECT_FALSE(host.allowUI());
    auto box = std::make_shared<Box>();
    // Resetting a host that holds nothing yet is allowed; the sequence starts with it.
    host.reset();
    host.setAllowUI(true);
    host.addObject(QStringLiteral("fromPrj"), box);
    // The first two lines stand outside any procedure and run as soon as the code is added, so
    // counter is a variable of the host and is already 10 before S is called.
    host.addCode(Lines({QStringLiteral("Dim counter"), QStringLiteral("counter = 10"), QStringLiteral("Sub S()"),
                        QStringLiteral("  counter = counter + 1"), QStringLiteral("  fromprj.v = \"run \" & counter"),
                        QStringLiteral("End Sub")}));
    host.run(QStringLiteral("S"));
    host.run(QStringLiteral("s"));  // names match without regard to case; variables persist
    // The two runs raise counter from 10 to 11 and then to 12. A counter that started again for
    // each run would give "run 11".
    EXPECT_EQ(box->v, QStringLiteral("run 12"));
    EXPECT_EQ(host.error().number, 0);

    host.reset();
    EXPECT_TRUE(host.allowUI());  // the UI setting survives a reset
    // The reset removed the procedure, so the name is unknown at the call, and the failure is both
    // thrown and recorded.
    auto e = ErrorOf([&] { host.run(QStringLiteral("S")); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 35);
    EXPECT_EQ(e->description(), QStringLiteral("Sub or Function not defined: 'S'"));
    EXPECT_EQ(host.error().number, 35);

    // The object is gone too: the name is free again and reads as an undeclared variable.
    host.addObject(QStringLiteral("fromPrj"), box);
    // The variable must be gone as well: counter was 12 before the reset and now reads as empty.
    // The Boolean result becomes the text "True" because v is a text field.
    host.addCode(Lines({QStringLiteral("Sub T()"), QStringLiteral("fromPrj.v = IsEmpty(counter)"),
                        QStringLiteral("End Sub")}));
    host.run(QStringLiteral("T"));
    EXPECT_EQ(box->v, QStringLiteral("True"));
}

TEST(Host, addObjectRefusesTakenEmptyAndInvalidNames) {
    Host host;
    // Takes the name that the first case tries again in capitals; the other cases use names that
    // are still free, so each fails for its own reason.
    host.addObject(QStringLiteral("fromPrjData"), std::make_shared<Box>());
    struct Case {
        QString name;
        bool withObject;
        int error;
    };
    // A name differing only in case counts as taken (457). An empty name, a keyword and a name
    // starting with a digit are no identifiers (5). The last name is fine, but the object is
    // missing (424).
    const Case cases[] = {
        {QStringLiteral("FROMPRJDATA"), true, 457},
        {QString(), true, 5},
        {QStringLiteral("If"), true, 5},
        {QStringLiteral("1abc"), true, 5},
        {QStringLiteral("fromPrjTs"), false, 424},
    };
    for (const Case &c : cases) {
        const auto e = ErrorOf([&] { host.addObject(c.name, c.withObject ? std::make_shared<Box>() : nullptr); });
        ASSERT_TRUE(e) << c.name.toStdString();
        EXPECT_EQ(e->number(), c.error) << c.name.toStdString();
        // addObject records its failure in the host just as running code does.
        EXPECT_EQ(host.error().number, c.error) << c.name.toStdString();
    }
}

TEST(Host, codeAddedAgainReplacesProceduresAndFailedCodeLeavesNothing) {
    Host host;
    auto box = std::make_shared<Box>();
    host.addObject(QStringLiteral("b"), box);
    host.addCode(Lines({QStringLiteral("Sub S()"), QStringLiteral("b.v = \"first\""), QStringLiteral("End Sub")}));
    // Adding a procedure of the same name is no error; the later definition wins.
    host.addCode(Lines({QStringLiteral("Sub S()"), QStringLiteral("b.v = \"second\""), QStringLiteral("End Sub")}));
    host.run(QStringLiteral("S"));
    EXPECT_EQ(box->v, QStringLiteral("second"));

    // A text with a compile error adds none of its procedures, and its statements do not run.
    const auto e = ErrorOf([&] {
        host.addCode(Lines({QStringLiteral("b.v = \"ran\""), QStringLiteral("Sub S()"), QStringLiteral("End Sub"),
                            QStringLiteral("Sub U()"), QStringLiteral("x = = 1"), QStringLiteral("End Sub")}));
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), ScriptError::Kind::Compile);
    EXPECT_EQ(e->number(), 1023);
    EXPECT_EQ(e->line(), 5);
    EXPECT_EQ(e->column(), 5);
    EXPECT_EQ(e->text(), QStringLiteral("x = = 1"));
    EXPECT_EQ(host.error().number, 1023);
    EXPECT_EQ(host.error().description, QStringLiteral("Expected expression"));
    EXPECT_EQ(host.error().line, 5);
    EXPECT_EQ(host.error().text, QStringLiteral("x = = 1"));
    // Still the old text: the first statement of the faulty code would have written "ran".
    EXPECT_EQ(box->v, QStringLiteral("second"));
    // U was never added, although its Sub line had been read before the error was met.
    EXPECT_EQ(ErrorOf([&] { host.run(QStringLiteral("U")); })->number(), 35);
    host.run(QStringLiteral("S"));  // the earlier S is still there, and the error record clears
    EXPECT_EQ(host.error().number, 0);
    EXPECT_EQ(box->v, QStringLiteral("second"));
}

// A text is compiled once for the process: a second host adding the same text runs it (its
// statements outside procedures too) without compiling it again; a changed text is compiled, and
// a text with a compile error fails every time with the same facts.
TEST(Host, aTextIsCompiledOnceForTheProcess) {
    auto box = std::make_shared<Box>();
    // No other test may add exactly this text, or the first round would find it already compiled
    // and the count below would be one short.
    const QString text = Lines({QStringLiteral("b.v = b.v & \"+\""), QStringLiteral("Sub OnceOnly()"),
                                QStringLiteral("b.v = b.v & \"run\""), QStringLiteral("End Sub")});
    // The counter belongs to the process and not to a host, so only the difference from this value
    // means anything.
    const std::uint64_t before = Host::compilations();
    for (int round = 0; round < 3; ++round) {
        Host host;
        // The same box is given to each new host, so the text it collects shows what every round
        // did.
        host.addObject(QStringLiteral("b"), box);
        host.addCode(text);
        host.run(QStringLiteral("OnceOnly"));
    }
    // Each round adds "+" when the code is added and "run" when the procedure is called. Reusing
    // the compiled text therefore must not skip its statements outside procedures.
    EXPECT_EQ(box->v, QStringLiteral("+run+run+run"));
    EXPECT_EQ(Host::compilations(), before + 1);

    Host host;
    host.addObject(QStringLiteral("b"), box);
    box->v.clear();
    // Works on a copy because replace changes the string in place. One changed literal is enough
    // to make this a different text that needs its own compilation.
    host.addCode(QString(text).replace(QStringLiteral("\"run\""), QStringLiteral("\"changed\"")));
    EXPECT_EQ(Host::compilations(), before + 2);
    host.run(QStringLiteral("OnceOnly"));
    EXPECT_EQ(box->v, QStringLiteral("+changed"));

    const QString faulty = Lines({QStringLiteral("Sub OnceFaulty()"), QStringLiteral("x = = 1"), QStringLiteral("End Sub")});
    for (int round = 0; round < 2; ++round) {
        const auto e = ErrorOf([&] { host.addCode(faulty); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 1023);
        EXPECT_EQ(e->line(), 2);
        EXPECT_EQ(host.error().text, QStringLiteral("x = = 1"));
    }
    // Both attempts at the faulty text are counted, so the total goes from 2 to 4: unlike a good
    // text, it is compiled again each time it is added.
    EXPECT_EQ(Host::compilations(), before + 4);
}

TEST(Host, runTimeErrorsNameTheStatementThatFailed) {
    struct Case {
        const char *what;
        QStringList code;
        int number;
        const char *description;
        int line;
        int column;
    };
    // Lines and columns count from 1, and the column is where the failing statement starts, not
    // the faulty part in it: "  y = x / 0" gives 3. A tab counts as one column. An error in a
    // called procedure is placed at the inner statement, not at the call.
    const Case cases[] = {
        {"division by zero",
         {QStringLiteral("Sub S()"), QStringLiteral("  x = 1"), QStringLiteral("  y = x / 0"), QStringLiteral("End Sub")},
         11, "Division by zero", 3, 3},
        {"type mismatch",
         {QStringLiteral("Sub S()"), QStringLiteral("    y = \"abc\" * 2"), QStringLiteral("End Sub")}, 13,
         "Type mismatch", 2, 5},
        {"undefined procedure", {QStringLiteral("Sub S()"), QStringLiteral("Foo 1"), QStringLiteral("End Sub")}, 13,
         "Type mismatch: 'Foo'", 2, 1},
        {"undeclared variable under Option Explicit",
         {QStringLiteral("Option Explicit"), QStringLiteral("Sub S()"), QStringLiteral("Dim x"),
          QStringLiteral("x = y"), QStringLiteral("End Sub")},
         500, "Variable is undefined: 'y'", 4, 1},
        {"wrong number of arguments",
         {QStringLiteral("Sub S()"), QStringLiteral("T 1, 2"), QStringLiteral("End Sub"), QStringLiteral("Sub T(a)"),
          QStringLiteral("End Sub")},
         450, "Wrong number of arguments or invalid property assignment: 'T'", 2, 1},
        {"error inside a called procedure",
         {QStringLiteral("Sub S()"), QStringLiteral("T"), QStringLiteral("End Sub"), QStringLiteral("Sub T()"),
          QStringLiteral("\tz = CInt(\"x\")"), QStringLiteral("End Sub")},
         13, "Type mismatch: 'CInt'", 5, 2},
        {"error in an ElseIf condition",
         {QStringLiteral("Sub S()"), QStringLiteral("If 1 = 2 Then"), QStringLiteral("ElseIf 1 / 0 Then"),
          QStringLiteral("End If"), QStringLiteral("End Sub")},
         11, "Division by zero", 3, 1},
        {"assignment to a Sub",
         {QStringLiteral("Sub S()"), QStringLiteral("S = 1"), QStringLiteral("End Sub")}, 501,
         "Illegal assignment: 'S'", 2, 1},
        {"Set of a value", {QStringLiteral("Sub S()"), QStringLiteral("Set x = 5"), QStringLiteral("End Sub")}, 424,
         "Object required: 'x'", 2, 1},
        {"member of Nothing",
         {QStringLiteral("Sub S()"), QStringLiteral("Set x = Nothing"), QStringLiteral("x.v = 1"),
          QStringLiteral("End Sub")},
         424, "Object required: 'x'", 3, 1},
    };
    for (const Case &c : cases) {
        // Each case defines its own S, so each gets a new host, and neither variables nor Option
        // Explicit can carry over.
        Host host;
        // Outside the guard, because each of these texts must compile; even the unknown procedure
        // and the undeclared variable are found only at run time.
        host.addCode(Lines(c.code));
        const auto e = ErrorOf([&] { host.run(QStringLiteral("S")); });
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->kind(), ScriptError::Kind::Runtime) << c.what;
        EXPECT_EQ(e->number(), c.number) << c.what;
        EXPECT_EQ(e->description(), QString::fromLatin1(c.description)) << c.what;
        EXPECT_EQ(e->line(), c.line) << c.what;
        EXPECT_EQ(e->column(), c.column) << c.what;
        // The reported text is the whole source line with its indentation. The list counts from 0
        // and the lines from 1, hence the subtraction.
        EXPECT_EQ(e->text(), c.code.at(c.line - 1)) << c.what;
        EXPECT_EQ(host.error().number, c.number) << c.what;
        EXPECT_EQ(host.error().line, c.line) << c.what;
    }
}

TEST(Host, proceduresShareVariablesByReferenceUnlessToldOtherwise) {
    Host host;
    auto box = std::make_shared<Box>();
    host.addObject(QStringLiteral("b"), box);
    // Inc and IncVal differ only in ByVal, so the results show the passing rule alone. Twice is
    // also left early: Exit Function keeps the value assigned so far, and the later assignment of
    // 0 is never reached. Inside Fact the bare name is the result, while the name with an argument
    // is a recursive call.
    host.addCode(Lines({
        QStringLiteral("Sub Inc(n)"), QStringLiteral("  n = n + 1"), QStringLiteral("End Sub"),
        QStringLiteral("Sub IncVal(ByVal n)"), QStringLiteral("  n = n + 1"), QStringLiteral("End Sub"),
        QStringLiteral("Function Twice(n)"), QStringLiteral("  Twice = n"), QStringLiteral("  Twice = Twice * 2"),
        QStringLiteral("  Exit Function"), QStringLiteral("  Twice = 0"), QStringLiteral("End Function"),
        QStringLiteral("Function Fact(n)"), QStringLiteral("  Fact = 1"),
        QStringLiteral("  If n > 1 Then Fact = n * Fact(n - 1)"), QStringLiteral("End Function"),
        QStringLiteral("Sub Local()"), QStringLiteral("  hidden = 5"), QStringLiteral("End Sub"),
        QStringLiteral("Const k = 1"),
        QStringLiteral("Sub S()"),
        QStringLiteral("  a = 1 : c = 1 : d = 1 : e = 1"),
        QStringLiteral("  Inc a"),        // by reference
        QStringLiteral("  Inc (c)"),      // parentheses pass a copy
        QStringLiteral("  IncVal d"),     // ByVal
        QStringLiteral("  Call Inc(e)"),
        QStringLiteral("  Inc k"),        // a constant is passed as a copy
        QStringLiteral("  Local"),
        QStringLiteral("  b.v = a & c & d & e & k & Twice(21) & \"[\" & hidden & \"]\""),
        QStringLiteral("End Sub"),
    }));
    host.run(QStringLiteral("S"));
    // Read as a=2, c=1, d=1, e=2, k=1, Twice(21)=42 and then the brackets. They are empty because
    // hidden was local to Local and is a new, empty variable in S.
    EXPECT_EQ(box->v, QStringLiteral("2112142[]"));
    // run passes arguments from the program and hands back the function's result: 4 doubled is 8,
    // and below 7! is 5040.
    EXPECT_EQ(host.run(QStringLiteral("Twice"), {Value::Integer(4)}), Value::Integer(8));
    EXPECT_EQ(host.run(QStringLiteral("Fact"), {Value::Integer(7)}), Value::Integer(5040));
    // The number of arguments is checked for calls from the program too.
    EXPECT_EQ(ErrorOf([&] { host.run(QStringLiteral("Twice")); })->number(), 450);
}

TEST(Host, deepRecursionStopsWithOutOfStackSpaceAndTheHostStaysUsable) {
    Host host;
    auto box = std::make_shared<Box>();
    host.addObject(QStringLiteral("b"), box);
    // Forever calls itself directly; Ping and Pong call each other, so a limit that watched one
    // procedure alone would miss them. n starts at 0 and grows with every call, so the condition
    // in Ping never ends the chain.
    host.addCode(Lines({
        QStringLiteral("Sub Forever()"), QStringLiteral("  Forever"), QStringLiteral("End Sub"),
        QStringLiteral("Sub Ping(n)"), QStringLiteral("  If n >= 0 Then Pong n + 1"), QStringLiteral("End Sub"),
        QStringLiteral("Sub Pong(n)"), QStringLiteral("  Ping n + 1"), QStringLiteral("End Sub"),
        QStringLiteral("Sub Fine()"), QStringLiteral("  b.v = \"fine\""), QStringLiteral("End Sub"),
    }));
    for (const char *name : {"Forever", "Ping"}) {
        const auto e = ErrorOf([&] {
            // Ping needs a starting value and Forever takes no argument, so the two cannot be
            // called alike.
            if (QByteArray(name) == "Ping")
                host.run(QStringLiteral("Ping"), {Value::Integer(0)});
            else
                host.run(QString::fromLatin1(name));
        });
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->number(), 28) << name;
        EXPECT_EQ(e->description(), QStringLiteral("Out of stack space")) << name;
        // Only some line is required: in the mutual recursion the limit may be reached in either
        // procedure.
        EXPECT_GT(e->line(), 0) << name;
    }
    // The same host is used again, which shows that the depth reached by the failed runs was given
    // back.
    host.run(QStringLiteral("Fine"));
    EXPECT_EQ(box->v, QStringLiteral("fine"));
}

TEST(Host, aRunThatBranchesWithoutEndIsStopped) {
    // No loops exist, but recursion that calls itself twice would take 2^60 calls.
    Host host;
    // Both calls belong to the single-line If, so each level doubles the work while the depth
    // grows by one. With n = 60 the nesting stays small and the run ends on the number of its
    // steps (17), not on the stack (28).
    host.addCode(Lines({QStringLiteral("Sub Tree(n)"), QStringLiteral("  If n > 0 Then Tree n - 1 : Tree n - 1"),
                        QStringLiteral("End Sub")}));
    const auto e = ErrorOf([&] { host.run(QStringLiteral("Tree"), {Value::Integer(60)}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 17);
    EXPECT_EQ(e->line(), 2);
    // A small tree completes.
    host.run(QStringLiteral("Tree"), {Value::Integer(5)});
    // Tree(5) makes only 63 calls. The 0 also shows that the successful run cleared the record of
    // the failed one.
    EXPECT_EQ(host.error().number, 0);
}

TEST(Host, aTextThatWouldPassTheLongestTextStopsTheRunWithOutOfStringSpace) {
    // Doubling a text, in a chain of statements and through recursion: the doubling that would
    // pass 16 Mi characters (the 24th, from 2 characters) fails at once instead of allocating on.
    QStringList chain{QStringLiteral("Sub S()"), QStringLiteral("  t = \"ab\"")};
    // After k doublings the text has 2^(k+1) characters: the 23rd reaches exactly 16 Mi, which is
    // still allowed, and the 24th would pass it. Forty statements leave plenty beyond that point.
    for (int i = 0; i < 40; ++i)
        chain << QStringLiteral("  t = t & t");
    chain << QStringLiteral("End Sub");
    const QStringList recursion{QStringLiteral("Sub S()"), QStringLiteral("  x = Grow(\"ab\")"),
                                QStringLiteral("End Sub"), QStringLiteral("Function Grow(t)"),
                                QStringLiteral("  Grow = Grow(t + t)"), QStringLiteral("End Function")};
    struct Case {
        const char *what;
        QStringList code;
        int line;
    };
    const Case cases[] = {{"chain of statements", chain, 2 + 24}, {"recursion", recursion, 5}};
    for (const Case &c : cases) {
        Host host;
        host.addCode(Lines(c.code));
        // Started after the code has been added, so only the run is measured.
        testsupport::CpuClock cpu;   // the work done, which a busy machine does not stretch
        const auto e = ErrorOf([&] { host.run(QStringLiteral("S")); });
        // Checked before the assertion on the error, so that a run that took too long is reported
        // even if it ended without one.
        EXPECT_LT(cpu.elapsedMs(), 20000) << c.what;  // seconds, not the minutes of allocating on
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->number(), 14) << c.what;
        EXPECT_EQ(e->description(), QStringLiteral("Out of string space")) << c.what;
        EXPECT_EQ(e->line(), c.line) << c.what;
    }
}

TEST(Host, theCharactersARunHandlesCountAgainstItsSteps) {
    // Few statements, each searching a long text: without counting the characters the tree of
    // calls would search for hours before its statement count ran out.
    Host host;
    // Every call with n above 0 searches s once and then calls itself twice, so with n = 30 there
    // are about a billion searches. The nesting stays at about thirty levels, far from any trouble
    // with the stack.
    host.addCode(Lines({QStringLiteral("Sub Tree(n, s)"),
                        QStringLiteral("  If n > 0 Then x = InStr(s, \"ab\") : Tree n - 1, s : Tree n - 1, s"),
                        QStringLiteral("End Sub")}));
    // The text holds only "a", so the search for "ab" never succeeds and has to go through all of
    // its 4 Mi characters. That is below the 16 Mi limit, so the text itself is no error.
    const Value text = Value::String(QString(4 * 1024 * 1024, u'a'));
    testsupport::CpuClock cpu;   // the work done, which a busy machine does not stretch
    const auto e = ErrorOf([&] { host.run(QStringLiteral("Tree"), {Value::Integer(30), text}); });
    EXPECT_LT(cpu.elapsedMs(), 20000);  // seconds, not the hours of an uncounted tree
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 17);
    EXPECT_EQ(e->description(), QStringLiteral("Can't perform requested operation"));
    EXPECT_EQ(e->line(), 2);
    // The same over short texts completes.
    host.run(QStringLiteral("Tree"), {Value::Integer(6), Value::String(QStringLiteral("xxab"))});
    EXPECT_EQ(host.error().number, 0);
}

TEST(Host, statementsOutsideProceduresRunWhenAddedAndImplicitVariablesKeepTheirScope) {
    Host host;
    auto box = std::make_shared<Box>();
    host.addObject(QStringLiteral("b"), box);
    // g is assigned outside procedures and so belongs to the host; the procedure S, added later in
    // another text, can read it.
    host.addCode(Lines({QStringLiteral("g = \"global\""), QStringLiteral("b.v = \"added\"")}));
    EXPECT_EQ(box->v, QStringLiteral("added"));
    // onlyHere is read before it is assigned. If it outlived a run, the second call would give
    // "global/1" instead of "global/".
    host.addCode(Lines({QStringLiteral("Sub S()"), QStringLiteral("  b.v = g & \"/\" & onlyHere"),
                        QStringLiteral("  onlyHere = 1"), QStringLiteral("End Sub")}));
    host.run(QStringLiteral("S"));
    host.run(QStringLiteral("S"));  // onlyHere was local to the first run
    EXPECT_EQ(box->v, QStringLiteral("global/"));

    // A run-time error in statements outside procedures is reported by addCode, with its line.
    const auto e = ErrorOf([&] { host.addCode(Lines({QStringLiteral("x = 1"), QStringLiteral("x = x / 0")})); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 11);
    EXPECT_EQ(e->line(), 2);
}

TEST(Host, aHostMemberCannotResetTheHostWhileItRuns) {
    Host host;
    auto box = std::make_shared<Box>();
    // The hook reaches the host from within a member, while S is still being executed by that same
    // host.
    box->onPoke = [&] { host.reset(); };
    host.addObject(QStringLiteral("b"), box);
    host.addCode(Lines({QStringLiteral("Sub S()"), QStringLiteral("b.Poke"), QStringLiteral("End Sub"),
                        QStringLiteral("Sub T()"), QStringLiteral("b.v = \"still here\""), QStringLiteral("End Sub")}));
    const auto e = ErrorOf([&] { host.run(QStringLiteral("S")); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 17);
    EXPECT_EQ(e->line(), 2);
    // T and the object b both still work, so the refused reset dropped nothing. T does not call
    // Poke, so the hook is not run again.
    host.run(QStringLiteral("T"));
    EXPECT_EQ(box->v, QStringLiteral("still here"));
}
