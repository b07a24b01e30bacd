// The tree-walking evaluator: the state of one script host (procedures, script-level variables,
// the named host objects) and the execution of statements and expressions with VBScript's scope,
// call and by-reference rules. Errors while running become ScriptErrors that carry the line and
// column of the statement that failed.
//
// A run is bounded: the language subset has no loops, a call chain deeper than the stack budget
// raises "Out of stack space" (28), and a run that executes more than a million statements and
// calls (only possible through recursion that branches) raises "Can't perform requested
// operation" (17). The characters of text that operators, built-ins and host members take and
// give count against the same budget, so that a run of few statements over long texts ends too;
// no text grows past kMaxStringLength ("Out of string space", 14).
#pragma once

#include "platform/script/Ast.h"
#include "platform/script/Builtins.h"
#include "platform/script/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace script {

class Evaluator {
public:
    Evaluator();
    ~Evaluator();
    Evaluator(const Evaluator &) = delete;
    Evaluator &operator=(const Evaluator &) = delete;

    // Drops every procedure, variable and named object.
    void clear();
    void setAllowUI(bool allow) { context_.allowUI = allow; }
    bool allowUI() const { return context_.allowUI; }

    // Adds a named object; "This key is already associated ..." (457) when the name is taken.
    void addObject(const QString &name, ObjectRef object);
    // Declares a parsed program's procedures (replacing those of the same name) and script-level
    // variables, then runs its statements outside procedures.
    void load(const std::shared_ptr<ast::Program> &program);
    // Calls a procedure by name with argument values; the result of a Function, else Empty.
    // "Sub or Function not defined" (35) for an unknown name.
    Value call(const QString &name, std::vector<Value> args);

    // Statements and calls counted in one run before it is stopped.
    static constexpr int64_t kMaxSteps = 1000000;
    // Characters of text handled that count as one step.
    static constexpr int64_t kCharactersPerStep = 256;
    // Machine stack a run may use for nested calls before "Out of stack space".
    static constexpr std::ptrdiff_t kStackBudget = 1 << 20;

private:
    struct Slot;
    struct Frame;
    enum class Flow { Normal, Exit };
    class RunScope;

    // A program's or a procedure's statements, their failures placed in the script.
    void execBody(const ast::Block &block, Frame &f);
    Flow execBlock(const ast::Block &block, Frame &f);
    Flow exec(const ast::Stmt &s, Frame &f);
    void execAssign(const ast::Stmt &s, Frame &f);
    void execCall(const ast::Stmt &s, Frame &f);

    Value eval(const ast::Expr &e, Frame &f);
    // An operand of a comparison, and whether the script wrote it as a literal or a constant.
    Value evalOperand(const ast::Expr &e, Frame &f, bool &literal);
    Value evalName(const ast::Expr &e, Frame &f, bool *literal);
    Value evalObject(const ast::Expr &e, Frame &f);
    Value evalBinary(const ast::Expr &e, Frame &f);
    // A call or a default-member read: callee(args), where callee is a name, a member or any
    // expression that gives an object.
    Value invoke(const ast::Expr &callee, const std::vector<ast::ExprPtr> &argExprs, Frame &f);
    std::vector<Value> evalArgs(const std::vector<ast::ExprPtr> &argExprs, Frame &f);
    // Writes values a host member left in its arguments back into the variables passed.
    void writeBack(const std::vector<ast::ExprPtr> &argExprs, const std::vector<Value> &args, Frame &f);
    Value callBuiltin(const Builtin &b, const QString &name, std::vector<Value> &args);
    Value callProcedure(const ast::Procedure &proc, const std::vector<ast::ExprPtr> *argExprs,
                        std::vector<Value> *argValues, Frame &caller);
    Value memberGet(const ObjectRef &object, const ast::Expr &member, std::vector<Value> &args);

    void assign(const ast::Expr &target, Value value, bool isSet, Frame &f);
    void assignName(const ast::Expr &target, Value value, Frame &f);

    Slot *findVariable(const QString &key, Frame &f);
    // The variable a by-reference argument names, made when undeclared (as an assignment would).
    Slot *variableForReference(const ast::Expr &e, Frame &f);
    bool explicitNames(const Frame &f) const;

    [[noreturn]] void raise(int number, const QString &name = QString()) const;
    [[noreturn]] void raiseAt(const platform::Error &e, const Frame &f) const;
    void step();
    // Counts characters of text handled against the run's steps.
    void charge(qsizetype characters);
    void chargeTexts(const std::vector<Value> &values, const Value &result);
    void checkStack() const;

    BuiltinContext context_;
    std::unordered_map<QString, std::shared_ptr<const ast::Procedure>> procedures_;
    std::unordered_map<QString, ObjectRef> objects_;
    std::unique_ptr<std::unordered_map<QString, Slot>> globals_;
    bool globalsExplicit_ = false;
    int64_t steps_ = 0;
    int64_t characters_ = 0;  // handled since the last whole step
    int runDepth_ = 0;
    const char *stackBase_ = nullptr;
};

// The text of a callee as VBScript names it in messages: fromPrjData.colSystemISMs(...).sName.
QString ExprText(const ast::Expr &e);

}  // namespace script
