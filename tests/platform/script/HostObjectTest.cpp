// Host objects: members found without regard to case, values converted to the members' C++
// types as VBScript converts them, default members and collections, by-reference arguments, and
// the errors of the dispatch layer and of the members' own code.
#include "platform/script/HostObject.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace script;
using scripttest::ErrorOf;
using scripttest::Lines;

namespace {

// An object of every kind of member; it records what scripts did to it.
class Sample : public HostObject {
public:
    QString sName;
    int16_t iCount = 0;
    int32_t lgTotal = 0;
    double dValue = 0;
    bool bFlag = false;
    Value vAny;
    ObjectRef colItems;
    // Only Sum appends here, and it does so before converting its arguments, so a call that then
    // fails on a conversion still leaves its entry.
    QStringList calls;

    QString typeName() const override { return QStringLiteral("Sample"); }

protected:
    const MemberTable *memberTable() const override {
        // Built on the first call and then shared by every Sample. The lambdas receive the
        // instance as a parameter, so an entry must never capture one object's state.
        static const MemberTable table =
            Members<Sample>()
                .field(QStringLiteral("sName"), &Sample::sName)
                .field(QStringLiteral("iCount"), &Sample::iCount)
                .field(QStringLiteral("lgTotal"), &Sample::lgTotal)
                .field(QStringLiteral("dValue"), &Sample::dValue)
                .field(QStringLiteral("bFlag"), &Sample::bFlag)
                .field(QStringLiteral("vAny"), &Sample::vAny)
                .field(QStringLiteral("colItems"), &Sample::colItems)
                .property(QStringLiteral("Version"), [](Sample &) { return Value::String(QStringLiteral("6.1")); })
                .method(QStringLiteral("Sum"), 2, 2,
                        [](Sample &self, Args a) {
                            self.calls << QStringLiteral("Sum");
                            // The member converts its own arguments, so Sum(1, "2.5") gives 3.5,
                            // while text that is no number fails here, inside the member, as a
                            // type mismatch.
                            return Value::Double(AsDouble(a[0]) + AsDouble(a[1]));
                        })
                .method(QStringLiteral("Describe"), 1, 3,
                        [](Sample &, Args a) {
                            QString s = AsString(a[0]);
                            // Starts at 1 because the first argument is required. A skipped
                            // argument still takes its place in the list and has to be tested
                            // before AsString: Describe("a", , 3) arrives with size 3 and gives
                            // "a/-/3".
                            for (std::size_t i = 1; i < a.size(); ++i)
                                s += QLatin1Char('/') + (a[i].isMissing() ? QStringLiteral("-") : AsString(a[i]));
                            return Value::String(s);
                        })
                .method(QStringLiteral("SetOut"), 1, 1,
                        [](Sample &, Args a) {
                            // Writes into the argument slot itself. Whether the script's variable
                            // changes depends on how the call passed it, so this member needs no
                            // knowledge of the caller.
                            a[0] = Value::Long(42);
                            return Value();
                        })
                .method(QStringLiteral("FailComponent"), 0, 0,
                        [](Sample &, Args) -> Value {
                            // Carries three facts that must all reach the script's error: the
                            // component's number, its text and its source. The test compares the
                            // number through ComponentError::numberOf, so the mapping is not
                            // repeated there.
                            throw platform::ComponentError(286, QStringLiteral("Unable to read SLT Matrix"),
                                                           QStringLiteral("clsSharedData"));
                        })
                .method(QStringLiteral("FailRuntime"), 0, 0,
                        [](Sample &, Args) -> Value { throw platform::VbError(platform::vberr::kFileNotFound); })
                .method(QStringLiteral("FailStd"), 0, 0,
                        [](Sample &, Args) -> Value { throw std::runtime_error("boom"); })
                .method(QStringLiteral("Item"), 1, 1,
                        [](Sample &, Args a) { return Value::String(QStringLiteral("item ") + AsString(a[0])); })
                .defaultMember(QStringLiteral("Item"));
        // The pointer stays valid after the return because the table has static storage.
        return &table;
    }
};

// A host that knows one object, "o", whose colItems holds three child Samples. The fixture keeps
// its own references to all of them, so a test can inspect the C++ side after the script has
// ended. The host is declared last and therefore destroyed first.
struct Fixture {
    std::shared_ptr<Sample> sample = std::make_shared<Sample>();
    std::shared_ptr<Collection> items = std::make_shared<Collection>();
    std::vector<std::shared_ptr<Sample>> children;
    Host host;

    Fixture() {
        for (int i = 0; i < 3; ++i) {
            children.push_back(std::make_shared<Sample>());
            // The names follow the script's 1-based index, while the vector counts from 0:
            // o.colItems(2) is children[1], named "child 2".
            children.back()->sName = QStringLiteral("child %1").arg(i + 1);
            items->append(children.back());
        }
        sample->colItems = items;
        host.addObject(QStringLiteral("o"), sample);
    }

    // Runs statements in a Sub; the error, if any.
    std::optional<ScriptError> run(const QStringList &body) {
        QStringList lines{QStringLiteral("Sub S()")};
        lines << body << QStringLiteral("End Sub");
        // Adding and running happen under one guard, so a compile error comes back the same way as
        // a run-time error. A test may call this repeatedly on one fixture, since each new S
        // replaces the one before.
        return ErrorOf([&] {
            host.addCode(Lines(lines));
            host.run(QStringLiteral("S"));
        });
    }
};

}  // namespace

TEST(HostObject, membersAreFoundWithoutRegardToCase) {
    Fixture f;
    // The statements depend on each other: the second reads back through another spelling what the
    // first wrote, so iCount becomes the length of "upper", 5.
    ASSERT_FALSE(f.run({QStringLiteral("O.SNAME = \"upper\""), QStringLiteral("o.iCount = Len(o.sname)"),
                        QStringLiteral("o.dValue = O.sUm(1, \"2.5\")")}));
    EXPECT_EQ(f.sample->sName, QStringLiteral("upper"));
    EXPECT_EQ(f.sample->iCount, 5);
    EXPECT_EQ(f.sample->dValue, 3.5);
    // The call was spelled sUm in the script, yet exactly one entry appears, made by the one
    // registered member.
    EXPECT_EQ(f.sample->calls, QStringList{QStringLiteral("Sum")});
}

TEST(HostObject, assignedValuesConvertToTheFieldsTypes) {
    struct Case {
        const char *statement;
        int error;  // 0: converted
        const char *description;
    };
    // The failures differ in kind: 40000 is a number but lies above the 16-bit maximum of 32767,
    // "abc" is no number at all, and Null fits none of the typed fields, only vAny. Version exists
    // but was registered with a getter alone, so assigning to it gives 450, whereas an unknown
    // name gives 438.
    const Case cases[] = {
        {"o.iCount = 2.5", 0, nullptr},   {"o.iCount = \"12\"", 0, nullptr}, {"o.iCount = True", 0, nullptr},
        {"o.iCount = 40000", 6, "Overflow: 'o.iCount'"},
        {"o.iCount = \"abc\"", 13, "Type mismatch: 'o.iCount'"},
        {"o.iCount = Null", 13, "Type mismatch: 'o.iCount'"},
        {"o.lgTotal = 70000.5", 0, nullptr}, {"o.sName = 1.5", 0, nullptr},
        {"o.sName = Null", 13, "Type mismatch: 'o.sName'"},
        {"o.bFlag = \"True\"", 0, nullptr}, {"o.bFlag = \"x\"", 13, "Type mismatch: 'o.bFlag'"},
        {"o.dValue = \" 1.5 \"", 0, nullptr}, {"o.vAny = Null", 0, nullptr},
        {"o.colItems = 5", 424, "Object required: 'o.colItems'"},
        {"o.Version = \"7\"", 450, "Wrong number of arguments or invalid property assignment: 'o.Version'"},
        {"o.Nope = 1", 438, "Object doesn't support this property or method: 'o.Nope'"},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so no statement sees a value or an error left by another.
        Fixture f;
        const auto e = f.run({QStringLiteral("x = 1"), QString::fromLatin1(c.statement)});
        if (c.error == 0) {
            EXPECT_FALSE(e) << c.statement << ": " << (e ? e->description().toStdString() : std::string());
            continue;
        }
        ASSERT_TRUE(e) << c.statement;
        EXPECT_EQ(e->number(), c.error) << c.statement;
        EXPECT_EQ(e->description(), QString::fromLatin1(c.description)) << c.statement;
        EXPECT_EQ(e->line(), 3) << c.statement;
    }
    Fixture f;
    // The table above only shows that these conversions are accepted; this run checks what they
    // store. Each statement writes a different field, so none hides the result of another.
    ASSERT_FALSE(f.run({QStringLiteral("o.iCount = 2.5"), QStringLiteral("o.lgTotal = 70000.5"),
                        QStringLiteral("o.sName = 1.5"), QStringLiteral("o.bFlag = \"True\""),
                        QStringLiteral("o.dValue = \" 1.5 \""), QStringLiteral("o.vAny = Null")}));
    EXPECT_EQ(f.sample->iCount, 2);       // half to even
    EXPECT_EQ(f.sample->lgTotal, 70000);  // half to even
    EXPECT_EQ(f.sample->sName, QStringLiteral("1.5"));
    EXPECT_TRUE(f.sample->bFlag);
    EXPECT_EQ(f.sample->dValue, 1.5);
    // A Value field takes Null as it is, where the typed fields refuse it.
    EXPECT_TRUE(f.sample->vAny.isNull());
}

TEST(HostObject, collectionItemsAreTheProgramsOwnObjects) {
    Fixture f;
    ASSERT_FALSE(f.run({
        QStringLiteral("o.colItems(2).sName = \"changed\""),
        QStringLiteral("o.sName = o.colItems.Count & \" \" & o.colItems(3).sName & \" \" & o.colItems.Item(1).sName"),
        QStringLiteral("o.colItems(1.5).iCount = 7"),  // 1.5 rounds to 2
    }));
    // Both writes reach the same child: index 2 directly, and index 1.5 after rounding half to
    // even. The change is visible through the fixture's own pointer, so the script worked on the
    // object and not on a copy.
    EXPECT_EQ(f.children[1]->sName, QStringLiteral("changed"));
    EXPECT_EQ(f.children[1]->iCount, 7);
    // Reads the count, then child 3 by the call form and child 1 by the explicit Item; both forms
    // use the same 1-based index.
    EXPECT_EQ(f.sample->sName, QStringLiteral("3 child 3 child 1"));

    struct Case {
        const char *statement;
        int error;
    };
    // The valid indexes are 1 to 3, so 4 and 0 are out of range (9), while text is refused as an
    // index altogether (5). The last case asks for a member of a text value, which is no object
    // (424).
    const Case errors[] = {
        {"x = o.colItems(4).sName", 9},
        {"x = o.colItems(0).sName", 9},
        {"x = o.colItems(\"a\").sName", 5},
        {"x = o.colItems", 450},  // a collection has no value of its own
        {"x = o.colItems(1).nope", 438},
        {"x = o.sName.Length", 424},
    };
    for (const Case &c : errors) {
        // One fixture serves all cases because the statements only read from the objects and x is
        // local to each run.
        const auto e = f.run({QString::fromLatin1(c.statement)});
        ASSERT_TRUE(e) << c.statement;
        EXPECT_EQ(e->number(), c.error) << c.statement;
        EXPECT_EQ(e->line(), 2) << c.statement;
    }
    // The index is shortened to "(...)" in the message. The result is dereferenced without a check
    // because the loop above has already shown that this statement fails.
    EXPECT_EQ(f.run({QStringLiteral("x = o.colItems(1).nope")})->description(),
              QStringLiteral("Object doesn't support this property or method: 'o.colItems(...).nope'"));
}

TEST(HostObject, defaultMembersMethodsAndTheirArguments) {
    Fixture f;
    // o(5) names no member and so goes to the default member Item, giving "item 5". Set stores a
    // reference, so the write through keep lands in the same Sample that the test holds.
    ASSERT_FALSE(f.run({
        QStringLiteral("o.sName = o(5) & \",\" & o.Describe(\"a\", , 3)"),
        QStringLiteral("Set keep = o"),
        QStringLiteral("keep.iCount = 9"),
    }));
    EXPECT_EQ(f.sample->sName, QStringLiteral("item 5,a/-/3"));
    EXPECT_EQ(f.sample->iCount, 9);

    struct Case {
        const char *statement;
        int error;
        const char *description;
    };
    // Sum(1) has too few arguments and gives 450. Sum(1, ) has two places, the second of them
    // skipped, and gives 449 instead. Reading o as a value needs its default member, but Item
    // requires an argument, so this too ends in 450, without a member name in the text.
    const Case cases[] = {
        {"x = o.Sum(1)", 450, "Wrong number of arguments or invalid property assignment: 'o.Sum'"},
        {"x = o.Sum(1, \"x\")", 13, "Type mismatch: 'o.Sum'"},
        {"x = o.Sum(1, )", 449, "Argument not optional: 'o.Sum'"},
        {"o.Nothing2", 438, "Object doesn't support this property or method: 'o.Nothing2'"},
        {"x = o", 450, "Wrong number of arguments or invalid property assignment"},
    };
    for (const Case &c : cases) {
        const auto e = f.run({QString::fromLatin1(c.statement)});
        ASSERT_TRUE(e) << c.statement;
        EXPECT_EQ(e->number(), c.error) << c.statement;
        EXPECT_EQ(e->description(), QString::fromLatin1(c.description)) << c.statement;
    }
}

TEST(HostObject, variablesPassedWithoutParenthesesReceiveWhatAMemberWrites) {
    Fixture f;
    // All four variables start at 1, so any that holds 42 afterwards was written by the member.
    // The parentheses after Call only enclose the argument list and c is still passed as a
    // variable; d + 0 is an expression, so the 42 goes to a temporary value.
    ASSERT_FALSE(f.run({
        QStringLiteral("a = 1 : b = 1 : c = 1 : d = 1"),
        QStringLiteral("o.SetOut a"),
        QStringLiteral("o.SetOut (b)"),  // parentheses pass a copy
        QStringLiteral("Call o.SetOut(c)"),
        QStringLiteral("x = o.SetOut(d + 0)"),
        QStringLiteral("o.sName = a & \" \" & b & \" \" & c & \" \" & d"),
    }));
    EXPECT_EQ(f.sample->sName, QStringLiteral("42 1 42 1"));
}

TEST(HostObject, errorsOfAMembersOwnCodeKeepTheirNumberAndText) {
    Fixture f;
    // The two leading blanks matter: the statement is expected at column 3, and the reported text
    // keeps its indentation.
    auto e = f.run({QStringLiteral("x = 1"), QStringLiteral("  o.FailComponent")});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), platform::ComponentError::numberOf(286));
    EXPECT_EQ(e->description(), QStringLiteral("Unable to read SLT Matrix"));
    EXPECT_EQ(e->source(), QStringLiteral("clsSharedData"));
    EXPECT_EQ(e->line(), 3);
    EXPECT_EQ(e->column(), 3);
    EXPECT_EQ(e->text(), QStringLiteral("  o.FailComponent"));
    // The host's own record must agree with the error that was thrown, since a caller may look at
    // either.
    EXPECT_EQ(f.host.error().number, platform::ComponentError::numberOf(286));
    EXPECT_EQ(f.host.error().line, 3);

    // The failure happens while a condition is evaluated rather than in a plain call. The member
    // gives only a number, and the description is the standard text for 53.
    e = f.run({QStringLiteral("If o.FailRuntime Then x = 1")});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 53);
    EXPECT_EQ(e->description(), QStringLiteral("File not found"));

    // A plain C++ exception carries no script number, so it arrives under the general number 440,
    // still with the line of the statement that called the member.
    e = f.run({QStringLiteral("o.FailStd")});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 440);
    EXPECT_EQ(e->line(), 2);

    // An object without members supports nothing.
    Host host;
    host.addObject(QStringLiteral("bare"), std::make_shared<HostObject>());
    host.addCode(Lines({QStringLiteral("Sub S()"), QStringLiteral("x = bare.anything"), QStringLiteral("End Sub")}));
    // Adding the code stays outside the guard because it must succeed: the missing member is
    // noticed only when the statement runs.
    const auto bare = ErrorOf([&] { host.run(QStringLiteral("S")); });
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->number(), 438);
    EXPECT_EQ(bare->description(), QStringLiteral("Object doesn't support this property or method: 'bare.anything'"));
}

TEST(HostObject, aCollectionNeverHoldsItself) {
    // Weak references that outlive the block below. They keep nothing alive themselves, so after
    // the block they tell whether the collections were really destroyed.
    std::weak_ptr<Collection> watched[3];
    {
        auto a = std::make_shared<Collection>();
        auto b = std::make_shared<Collection>();
        auto c = std::make_shared<Collection>();
        watched[0] = a;
        watched[1] = b;
        watched[2] = c;
        Host host;
        host.addObject(QStringLiteral("a"), a);
        host.addObject(QStringLiteral("b"), b);
        host.addObject(QStringLiteral("c"), c);

        // In order: each statement runs on what the ones before it left.
        struct Step {
            const char *statement;
            int error;
        };
        // An Add is refused when the item is the collection itself or already reaches it through
        // what it holds. The check must follow every level (c reaches a through b) and must count
        // duplicates: after the first Remove a is [c, b] and still holds b, so b.Add a fails until
        // the second Remove.
        const Step steps[] = {
            {"a.Add a", 5},          // itself
            {"a.Add b", 0},
            {"b.Add a", 5},          // through b
            {"b.Add c", 0},
            {"c.Add a", 5},          // through b and c
            {"c.Add b", 5},
            {"a.Add c", 0},          // a reaches c twice, which is no cycle
            {"a.Add b", 0},          // b twice in a: [b, c, b]
            {"a.Remove 1", 0},       // [c, b]
            {"b.Add a", 5},          // a still holds b once
            {"a.Remove 2", 0},       // [c]
            {"b.Add a", 0},          // a holds no b any more
            {"a.Add b", 5},
            {"c.Add 1 : c.Add Nothing", 0},
        };
        for (const Step &s : steps) {
            const auto e = ErrorOf([&] {
                host.addCode(Lines({QStringLiteral("Sub S()"), QString::fromLatin1(s.statement), QStringLiteral("End Sub")}));
                host.run(QStringLiteral("S"));
            });
            if (s.error == 0) {
                // The message is evaluated only when the expectation fails, which is when e holds
                // an error to describe.
                EXPECT_FALSE(e) << s.statement << ": " << e->description().toStdString();
            } else {
                ASSERT_TRUE(e) << s.statement;
                EXPECT_EQ(e->number(), s.error) << s.statement;
                EXPECT_EQ(e->description(), QStringLiteral("Invalid procedure call or argument")) << s.statement;
                EXPECT_EQ(e->line(), 2) << s.statement;
            }
        }
        // The steps leave a as [c], b as [c, a] and c as [1, Nothing]; the refused Adds added
        // nothing.
        EXPECT_EQ(a->count(), 1);
        EXPECT_EQ(b->count(), 2);
        EXPECT_EQ(c->count(), 2);

        // The program's own appends are refused alike.
        EXPECT_THROW(c->append(b), platform::VbError);
        EXPECT_THROW(c->append(c), platform::VbError);
        EXPECT_EQ(c->count(), 2);
        c->clear();
        c->append(Value::Integer(1));
    }
    // Nothing holds itself, so nothing outlives its last outside reference.
    for (const auto &w : watched)
        EXPECT_TRUE(w.expired());
}
