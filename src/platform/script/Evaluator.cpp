// Evaluator: runs procedures, statements and expressions over the syntax tree.
#include "platform/script/Evaluator.h"

#include "platform/ErrorText.h"
#include "platform/script/HostObject.h"
#include "platform/script/Lexer.h"
#include "platform/script/ScriptError.h"

#include <cstdint>

namespace script {

using namespace ast;

// A caught out-of-memory failure carries the runtime's number, which is VBScript's too.
static_assert(err::kOutOfMemory == platform::vberr::kOutOfMemory);

// A variable: its own value, or a reference to the caller's variable for a by-reference parameter.
struct Evaluator::Slot {
    Value own;
    Value *ref = nullptr;
    bool constant = false;
    Value &value() { return ref ? *ref : own; }
};

// One running procedure (or the statements outside procedures of an added text).
struct Evaluator::Frame {
    const Procedure *proc = nullptr;       // nullptr: script level, whose variables are the globals
    const QString *source = nullptr;       // the code text, for the error's source line
    bool optionExplicit = false;
    std::unordered_map<QString, Slot> locals;  // node-based: references stay valid while it grows
    Value result;                          // a Function's return value
    int line = 0;                          // where the statement that runs starts
    int column = 0;
};

// The outermost entry into the evaluator starts a run: its step count and the stack base that
// nested calls are measured against.
class Evaluator::RunScope {
public:
    explicit RunScope(Evaluator &e) : e_(e) {
        if (e_.runDepth_++ == 0) {
            e_.steps_ = 0;
            e_.characters_ = 0;
            e_.stackBase_ = static_cast<const char *>(__builtin_frame_address(0));
        }
    }
    ~RunScope() {
        if (--e_.runDepth_ == 0)
            e_.stackBase_ = nullptr;
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    Evaluator &e_;
};

Evaluator::Evaluator() : globals_(std::make_unique<std::unordered_map<QString, Slot>>()) {}

Evaluator::~Evaluator() = default;

// ---- the host operations ----

void Evaluator::clear() {
    if (runDepth_ > 0)
        raise(err::kCantPerformOperation);
    procedures_.clear();
    objects_.clear();
    globals_->clear();
}

void Evaluator::addObject(const QString &name, ObjectRef object) {
    if (runDepth_ > 0)
        raise(err::kCantPerformOperation);
    if (!object)
        raise(err::kObjectRequired, name);
    const QString key = name.toCaseFolded();
    if (name.isEmpty() || KeywordOf(name) != Keyword::None || !name.at(0).isLetter())
        raise(err::kInvalidProcedureCall, name);
    if (objects_.count(key))
        raise(err::kNameAlreadyExists, name);
    objects_.emplace(key, std::move(object));
}

void Evaluator::load(const std::shared_ptr<Program> &program) {
    if (runDepth_ > 0)
        raise(err::kCantPerformOperation);
    // A procedure added again replaces the earlier one.
    for (const auto &proc : program->procedures)
        procedures_[proc->key] = proc;
    for (const QString &key : program->globals)
        globals_->try_emplace(key);
    Frame f;
    f.source = program->source.get();
    f.optionExplicit = program->optionExplicit;
    RunScope scope(*this);
    execBody(program->statements, f);
}

Value Evaluator::call(const QString &name, std::vector<Value> args) {
    RunScope scope(*this);
    try {
        const auto it = procedures_.find(name.toCaseFolded());
        if (it == procedures_.end())
            raise(err::kSubNotDefined, name);
        Frame caller;
        return callProcedure(*it->second, nullptr, &args, caller);
    } catch (const ScriptError &) {
        throw;
    } catch (const platform::Error &e) {
        // A failure before the procedure started (unknown name, wrong number of arguments).
        throw ScriptError(ScriptError::Kind::Runtime, e.number(), e.description(), e.source(), 0, 0, QString());
    }
}

// ---- errors and limits ----

void Evaluator::raise(int number, const QString &name) const { throw Fault(number, name); }

// The one place a run-time failure gets its place in the script: the statement that ran.
void Evaluator::raiseAt(const platform::Error &e, const Frame &f) const {
    throw ScriptError(ScriptError::Kind::Runtime, e.number(), e.description(), e.source(), f.line, f.column,
                      f.source ? SourceLine(*f.source, f.line) : QString());
}

// A program's or a procedure's statements; whatever fails in them leaves as a script error placed
// at the statement that ran.
void Evaluator::execBody(const Block &block, Frame &f) {
    try {
        execBlock(block, f);
    } catch (const ScriptError &e) {
        if (e.line() == 0)  // not placed in any text yet: it happened here
            raiseAt(e, f);
        throw;
    } catch (const platform::Error &e) {
        raiseAt(e, f);
    } catch (const std::exception &) {
        // Out of memory keeps its number (7); any other failure is VBScript's "Automation error".
        raiseAt(Fault(platform::Caught().numberOr(err::kAutomationError)), f);
    }
}

void Evaluator::step() {
    if (++steps_ > kMaxSteps)
        raise(err::kCantPerformOperation);
}

void Evaluator::charge(qsizetype characters) {
    characters_ += characters;
    steps_ += characters_ / kCharactersPerStep;
    characters_ %= kCharactersPerStep;
    if (steps_ > kMaxSteps)
        raise(err::kCantPerformOperation);
}

void Evaluator::chargeTexts(const std::vector<Value> &values, const Value &result) {
    qsizetype characters = TextLength(result);
    for (const Value &v : values)
        characters += TextLength(v);
    charge(characters);
}

void Evaluator::checkStack() const {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const auto base = reinterpret_cast<std::uintptr_t>(stackBase_);
    const std::uintptr_t used = base > here ? base - here : here - base;
    if (stackBase_ && used > static_cast<std::uintptr_t>(kStackBudget))
        raise(err::kOutOfStackSpace);
}

bool Evaluator::explicitNames(const Frame &f) const { return f.optionExplicit; }

// ---- statements ----

Evaluator::Flow Evaluator::execBlock(const Block &block, Frame &f) {
    for (const StmtPtr &s : block)
        if (exec(*s, f) == Flow::Exit)
            return Flow::Exit;
    return Flow::Normal;
}

Evaluator::Flow Evaluator::exec(const Stmt &s, Frame &f) {
    f.line = s.line;
    f.column = s.column;
    step();
    switch (s.kind) {
    case StmtKind::Assign:
        execAssign(s, f);
        return Flow::Normal;
    case StmtKind::Call:
        execCall(s, f);
        return Flow::Normal;
    case StmtKind::If:
        for (const IfBranch &b : s.branches) {
            f.line = b.line;
            f.column = b.column;
            if (IsTrue(eval(*b.condition, f)))
                return execBlock(b.body, f);
        }
        return execBlock(s.elseBody, f);
    case StmtKind::Dim:
        return Flow::Normal;  // declared when the procedure started (or the code was added)
    case StmtKind::Const:
        for (const ConstDef &c : s.constants) {
            Slot &slot = f.proc ? f.locals[c.key] : (*globals_)[c.key];
            slot.ref = nullptr;
            slot.own = c.value;
            slot.constant = true;
        }
        return Flow::Normal;
    case StmtKind::ExitSub:
    case StmtKind::ExitFunction:
        return Flow::Exit;
    }
    return Flow::Normal;
}

void Evaluator::execAssign(const Stmt &s, Frame &f) { assign(*s.target, eval(*s.value, f), s.isSet, f); }

void Evaluator::execCall(const Stmt &s, Frame &f) {
    static const std::vector<ExprPtr> kNoArgs;
    const Expr &target = *s.target;
    if (s.argsGiven)
        invoke(target, s.args, f);
    else if (target.kind == ExprKind::Apply)
        invoke(*target.left, target.args, f);
    else
        invoke(target, kNoArgs, f);
}

// ---- assignment ----

void Evaluator::assign(const Expr &target, Value value, bool isSet, Frame &f) {
    if (isSet) {
        if (!value.isObject())
            raise(err::kObjectRequired, ExprText(target));
    } else if (value.isObject()) {
        value = Resolve(value);  // without Set, an object assigns its default value
    }
    if (target.kind != ExprKind::Name)
        charge(TextLength(value));  // a host member takes the text
    switch (target.kind) {
    case ExprKind::Name:
        assignName(target, std::move(value), f);
        return;
    case ExprKind::Member: {
        const Value object = evalObject(*target.left, f);
        try {
            object.object()->put(target.name, {}, value);
        } catch (const DispatchError &e) {
            raise(e.number(), ExprText(target));
        }
        return;
    }
    case ExprKind::Apply: {
        const Expr &callee = *target.left;
        if (callee.kind == ExprKind::Member) {
            const Value object = evalObject(*callee.left, f);
            std::vector<Value> args = evalArgs(target.args, f);
            try {
                object.object()->put(callee.name, args, value);
            } catch (const DispatchError &e) {
                raise(e.number(), ExprText(callee));
            }
            return;
        }
        // name(args) = value: the default member of the object the name holds.
        Value holder;
        if (callee.kind == ExprKind::Name) {
            if (Slot *slot = findVariable(callee.key, f))
                holder = slot->value();
            else if (const auto it = objects_.find(callee.key); it != objects_.end())
                holder = Value::Object(it->second);
        } else {
            holder = eval(callee, f);
        }
        if (!holder.isObject() || !holder.object())
            raise(err::kTypeMismatch, ExprText(callee));
        std::vector<Value> args = evalArgs(target.args, f);
        try {
            holder.object()->putDefault(args, value);
        } catch (const DispatchError &e) {
            raise(e.number(), ExprText(callee));
        }
        return;
    }
    default:
        raise(err::kIllegalAssignment);
    }
}

void Evaluator::assignName(const Expr &target, Value value, Frame &f) {
    const QString &key = target.key;
    if (f.proc) {
        if (const auto it = f.locals.find(key); it != f.locals.end()) {
            if (it->second.constant)
                raise(err::kIllegalAssignment, target.name);
            it->second.value() = std::move(value);
            return;
        }
        // Inside a Function, its own name receives the result.
        if (f.proc->isFunction && key == f.proc->key) {
            f.result = std::move(value);
            return;
        }
    }
    if (const auto it = globals_->find(key); it != globals_->end()) {
        if (it->second.constant)
            raise(err::kIllegalAssignment, target.name);
        it->second.value() = std::move(value);
        return;
    }
    if (procedures_.count(key) || objects_.count(key) || FindConstant(key) || FindBuiltin(key))
        raise(err::kIllegalAssignment, target.name);
    if (explicitNames(f))
        raise(err::kVariableUndefined, target.name);
    // An undeclared name becomes a variable of the scope that assigns it.
    (f.proc ? f.locals : *globals_)[key].own = std::move(value);
}

// ---- names and variables ----

Evaluator::Slot *Evaluator::findVariable(const QString &key, Frame &f) {
    if (f.proc) {
        if (const auto it = f.locals.find(key); it != f.locals.end())
            return &it->second;
    }
    if (const auto it = globals_->find(key); it != globals_->end())
        return &it->second;
    return nullptr;
}

Evaluator::Slot *Evaluator::variableForReference(const Expr &e, Frame &f) {
    if (Slot *slot = findVariable(e.key, f))
        return slot;
    if (procedures_.count(e.key) || objects_.count(e.key) || FindConstant(e.key) || FindBuiltin(e.key) ||
        (f.proc && f.proc->isFunction && e.key == f.proc->key))
        return nullptr;
    if (explicitNames(f))
        raise(err::kVariableUndefined, e.name);
    return &(f.proc ? f.locals : *globals_)[e.key];
}

Value Evaluator::evalName(const Expr &e, Frame &f, bool *literal) {
    if (f.proc) {
        if (const auto it = f.locals.find(e.key); it != f.locals.end()) {
            if (literal)
                *literal = it->second.constant;
            return it->second.value();
        }
        // Inside a Function its name, written without parentheses, is the result so far.
        if (f.proc->isFunction && e.key == f.proc->key)
            return f.result;
    }
    if (Slot *slot = findVariable(e.key, f)) {
        if (literal)
            *literal = slot->constant;
        return slot->value();
    }
    if (const auto it = procedures_.find(e.key); it != procedures_.end())
        return callProcedure(*it->second, nullptr, nullptr, f);
    if (const auto it = objects_.find(e.key); it != objects_.end())
        return Value::Object(it->second);
    if (const Value *c = FindConstant(e.key)) {
        if (literal)
            *literal = true;
        return *c;
    }
    if (const Builtin *b = FindBuiltin(e.key)) {
        std::vector<Value> none;
        return callBuiltin(*b, e.name, none);
    }
    if (explicitNames(f))
        raise(err::kVariableUndefined, e.name);
    return {};  // an undeclared variable reads as Empty
}

// ---- expressions ----

Value Evaluator::eval(const Expr &e, Frame &f) {
    switch (e.kind) {
    case ExprKind::Literal:
        return e.literal;
    case ExprKind::Name:
        return evalName(e, f, nullptr);
    case ExprKind::Member: {
        const Value object = evalObject(*e.left, f);
        std::vector<Value> none;
        return memberGet(object.object(), e, none);
    }
    case ExprKind::Apply:
        return invoke(*e.left, e.args, f);
    case ExprKind::Missing:
        return Value::Missing();
    case ExprKind::Unary: {
        const Value v = eval(*e.left, f);
        return e.unary == UnaryOp::Negate ? Negate(v) : Not(v);
    }
    case ExprKind::Binary:
        return evalBinary(e, f);
    }
    return {};
}

Value Evaluator::evalOperand(const Expr &e, Frame &f, bool &literal) {
    literal = false;
    if (e.kind == ExprKind::Literal) {
        literal = true;
        return e.literal;
    }
    if (e.kind == ExprKind::Name)
        return evalName(e, f, &literal);
    return eval(e, f);
}

Value Evaluator::evalObject(const Expr &e, Frame &f) {
    Value v = eval(e, f);
    if (!v.isObject() || !v.object())
        raise(err::kObjectRequired, ExprText(e));
    return v;
}

namespace {

Value binary(BinaryOp op, const Value &a, const Value &b) {
    switch (op) {
    case BinaryOp::Imp: return Imp(a, b);
    case BinaryOp::Eqv: return Eqv(a, b);
    case BinaryOp::Xor: return Xor(a, b);
    case BinaryOp::Or: return Or(a, b);
    case BinaryOp::And: return And(a, b);
    case BinaryOp::Is: return IsSameObject(a, b);
    case BinaryOp::Concat: return Concat(a, b);
    case BinaryOp::Add: return Add(a, b);
    case BinaryOp::Subtract: return Subtract(a, b);
    case BinaryOp::Mod: return Modulo(a, b);
    case BinaryOp::IntDivide: return IntDivide(a, b);
    case BinaryOp::Multiply: return Multiply(a, b);
    case BinaryOp::Divide: return Divide(a, b);
    case BinaryOp::Power: return Power(a, b);
    default: return {};
    }
}

}  // namespace

Value Evaluator::evalBinary(const Expr &e, Frame &f) {
    auto comparison = [&](Comparison op) {
        bool leftLiteral = false;
        bool rightLiteral = false;
        const Value a = evalOperand(*e.left, f, leftLiteral);
        const Value b = evalOperand(*e.right, f, rightLiteral);
        Value r = Compare(op, a, leftLiteral, b, rightLiteral);
        charge(TextLength(a) + TextLength(b));
        return r;
    };
    switch (e.binary) {
    case BinaryOp::Equal: return comparison(Comparison::Equal);
    case BinaryOp::NotEqual: return comparison(Comparison::NotEqual);
    case BinaryOp::Less: return comparison(Comparison::Less);
    case BinaryOp::Greater: return comparison(Comparison::Greater);
    case BinaryOp::LessEqual: return comparison(Comparison::LessEqual);
    case BinaryOp::GreaterEqual: return comparison(Comparison::GreaterEqual);
    default: break;
    }
    // Both sides are always evaluated, left first (And and Or included).
    const Value a = eval(*e.left, f);
    const Value b = eval(*e.right, f);
    Value r = binary(e.binary, a, b);
    charge(TextLength(a) + TextLength(b) + TextLength(r));
    return r;
}

// ---- calls ----

std::vector<Value> Evaluator::evalArgs(const std::vector<ExprPtr> &argExprs, Frame &f) {
    std::vector<Value> args;
    args.reserve(argExprs.size());
    for (const ExprPtr &a : argExprs)
        args.push_back(eval(*a, f));
    return args;
}

void Evaluator::writeBack(const std::vector<ExprPtr> &argExprs, const std::vector<Value> &args, Frame &f) {
    for (std::size_t i = 0; i < argExprs.size() && i < args.size(); ++i) {
        const Expr &a = *argExprs[i];
        if (a.kind != ExprKind::Name || a.parenthesized)
            continue;
        if (Slot *slot = findVariable(a.key, f); slot && !slot->constant)
            slot->value() = args[i];
    }
}

Value Evaluator::memberGet(const ObjectRef &object, const Expr &member, std::vector<Value> &args) {
    Value r;
    try {
        r = object->get(member.name, args);
    } catch (const DispatchError &e) {
        raise(e.number(), ExprText(member));
    }
    chargeTexts(args, r);
    return r;
}

Value Evaluator::callBuiltin(const Builtin &b, const QString &name, std::vector<Value> &args) {
    const int n = static_cast<int>(args.size());
    if (n < b.minArgs || n > b.maxArgs)
        raise(err::kWrongArguments, name);
    Value r;
    try {
        r = b.function(context_, args);
    } catch (const platform::Error &e) {
        // VBScript names the built-in in the text of an error it raised: "Type mismatch: 'CInt'".
        if (ErrorText(e.number()).isEmpty())
            throw;
        raise(e.number(), name);
    }
    chargeTexts(args, r);
    return r;
}

Value Evaluator::invoke(const Expr &callee, const std::vector<ExprPtr> &argExprs, Frame &f) {
    auto defaultOf = [&](const Value &holder) {
        std::vector<Value> args = evalArgs(argExprs, f);
        Value r;
        try {
            r = holder.object()->getDefault(args);
        } catch (const DispatchError &e) {
            raise(e.number(), ExprText(callee));
        }
        chargeTexts(args, r);
        writeBack(argExprs, args, f);
        return r;
    };

    if (callee.kind == ExprKind::Member) {
        const Value object = evalObject(*callee.left, f);
        std::vector<Value> args = evalArgs(argExprs, f);
        Value r = memberGet(object.object(), callee, args);
        writeBack(argExprs, args, f);
        return r;
    }
    if (callee.kind != ExprKind::Name) {
        const Value holder = evalObject(callee, f);
        return defaultOf(holder);
    }

    const QString &key = callee.key;
    if (Slot *slot = findVariable(key, f)) {
        const Value holder = slot->value();
        if (holder.isObject() && holder.object())
            return argExprs.empty() ? holder : defaultOf(holder);
        raise(err::kTypeMismatch, callee.name);  // a variable that holds no object cannot be called
    }
    if (const auto it = procedures_.find(key); it != procedures_.end())
        return callProcedure(*it->second, &argExprs, nullptr, f);
    if (const auto it = objects_.find(key); it != objects_.end())
        return argExprs.empty() ? Value::Object(it->second) : defaultOf(Value::Object(it->second));
    if (const Builtin *b = FindBuiltin(key)) {
        std::vector<Value> args = evalArgs(argExprs, f);
        return callBuiltin(*b, callee.name, args);
    }
    if (explicitNames(f))
        raise(err::kVariableUndefined, callee.name);
    // VBScript's answer to a call of a name that nothing defines.
    raise(err::kTypeMismatch, callee.name);
}

Value Evaluator::callProcedure(const Procedure &proc, const std::vector<ExprPtr> *argExprs,
                               std::vector<Value> *argValues, Frame &caller) {
    checkStack();
    step();
    const std::size_t n = argExprs ? argExprs->size() : (argValues ? argValues->size() : 0);
    if (n != proc.params.size())
        raise(err::kWrongArguments, proc.name);

    Frame f;
    f.proc = &proc;
    f.source = proc.source.get();
    f.optionExplicit = proc.optionExplicit;
    f.line = proc.line;
    for (std::size_t i = 0; i < n; ++i) {
        const Param &param = proc.params[i];
        Slot slot;
        if (argValues) {
            slot.own = (*argValues)[i];
        } else {
            const Expr &a = *(*argExprs)[i];
            if (a.kind == ExprKind::Missing)
                raise(err::kArgumentNotOptional, proc.name);
            // A variable passed without parentheses to a ByRef parameter is shared with the callee.
            Slot *shared = nullptr;
            if (param.byRef && !a.parenthesized && a.kind == ExprKind::Name)
                shared = variableForReference(a, caller);
            if (shared && !shared->constant)
                slot.ref = &shared->value();
            else
                slot.own = eval(a, caller);
        }
        f.locals.insert_or_assign(param.key, std::move(slot));
    }
    for (const QString &key : proc.locals)
        f.locals.try_emplace(key);

    execBody(proc.body, f);
    return proc.isFunction ? f.result : Value();
}

QString ExprText(const Expr &e) {
    switch (e.kind) {
    case ExprKind::Name:
        return e.name;
    case ExprKind::Member:
        return ExprText(*e.left) + QLatin1Char('.') + e.name;
    case ExprKind::Apply:
        return ExprText(*e.left) + QStringLiteral("(...)");
    default:
        return {};
    }
}

}  // namespace script
