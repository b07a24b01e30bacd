// VBScript's value rules: subtypes, conversions, and the arithmetic, text, logical and comparison
// operators with the language's type promotions.
#include "platform/script/Variant.h"

#include "platform/script/HostObject.h"
#include "platform/script/ScriptError.h"
#include "platform/vb/Conversions.h"

#include <QLatin1Char>

#include <algorithm>
#include <cmath>
#include <limits>

namespace script {
namespace {

using Type = Value::Type;

// ---- arithmetic operands ----

// The subtypes of arithmetic, narrowest first: Empty and Boolean count as Integer, a text as Double.
enum class Rank { Integer = 0, Long = 1, Double = 2 };

struct Number {
    Rank rank;
    double value;
};

Number arithmeticOperand(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
        return {Rank::Integer, 0};
    case Type::Boolean:
    case Type::Integer:
        return {Rank::Integer, v.number()};
    case Type::Long:
        return {Rank::Long, v.number()};
    case Type::Double:
        return {Rank::Double, v.number()};
    case Type::String:
        return {Rank::Double, vb::CDbl(v.string())};
    default:
        throw Fault(err::kTypeMismatch);
    }
}

// A whole result in the narrowest subtype at least as wide as the operands'.
Value wholeResult(int64_t n, Rank atLeast) {
    if (atLeast == Rank::Integer && n >= std::numeric_limits<int16_t>::min() &&
        n <= std::numeric_limits<int16_t>::max())
        return Value::Integer(static_cast<int16_t>(n));
    if (atLeast != Rank::Double && n >= std::numeric_limits<int32_t>::min() &&
        n <= std::numeric_limits<int32_t>::max())
        return Value::Long(static_cast<int32_t>(n));
    return Value::Double(static_cast<double>(n));
}

Value realResult(double d) {
    if (!std::isfinite(d))
        throw Fault(err::kOverflow);
    return Value::Double(d);
}

enum class ArithOp { Add, Subtract, Multiply };

Value arithmetic(ArithOp op, const Value &ra, const Value &rb) {
    const Number x = arithmeticOperand(ra);
    const Number y = arithmeticOperand(rb);
    const Rank rank = std::max(x.rank, y.rank);
    if (rank == Rank::Double) {
        switch (op) {
        case ArithOp::Add:
            return realResult(x.value + y.value);
        case ArithOp::Subtract:
            return realResult(x.value - y.value);
        case ArithOp::Multiply:
            return realResult(x.value * y.value);
        }
    }
    // Both operands are exact 32-bit integers, so the result is exact in 64 bits.
    const auto a = static_cast<int64_t>(x.value);
    const auto b = static_cast<int64_t>(y.value);
    switch (op) {
    case ArithOp::Add:
        return wholeResult(a + b, rank);
    case ArithOp::Subtract:
        return wholeResult(a - b, rank);
    case ArithOp::Multiply:
        return wholeResult(a * b, rank);
    }
    return {};
}

// The operands of \ and Mod: rounded half to even to Long ("Overflow" outside its range).
struct WholeOperand {
    Rank rank;  // Integer or Long
    int32_t value;
};

WholeOperand wholeOperand(const Value &v) {
    const Number n = arithmeticOperand(v);
    return {n.rank == Rank::Integer ? Rank::Integer : Rank::Long, vb::CLng(n.value)};
}

// ---- logical operands ----

// An operand of And, Or, Xor, Eqv, Imp and Not: a Boolean stays Boolean (-1 or 0), Empty is
// Integer 0, a Double rounds to Long, a text is a Boolean when it reads "True" or "False" and a
// number otherwise.
struct Bits {
    bool boolean;
    Rank rank;  // Integer or Long when not boolean
    int32_t bits;
};

Bits logicalOperand(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
        return {false, Rank::Integer, 0};
    case Type::Boolean:
        return {true, Rank::Integer, static_cast<int32_t>(v.number())};
    case Type::Integer:
        return {false, Rank::Integer, static_cast<int32_t>(v.number())};
    case Type::Long:
        return {false, Rank::Long, static_cast<int32_t>(v.number())};
    case Type::Double:
        return {false, Rank::Long, vb::CLng(v.number())};
    case Type::String: {
        const QString &s = v.string();
        const QString t = s.trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return {true, Rank::Integer, -1};
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return {true, Rank::Integer, 0};
        return {false, Rank::Long, vb::CLng(vb::CDbl(s))};
    }
    default:
        throw Fault(err::kTypeMismatch);
    }
}

Value bitsResult(const Bits &a, const Bits &b, int32_t bits) {
    if (a.boolean && b.boolean)
        return Value::Boolean(bits != 0);
    return wholeResult(bits, std::max(a.rank, b.rank));
}

// The value of a known operand with the type it would give, for the Null rules of And and Or.
Value typedLike(const Bits &o, int32_t bits) {
    if (o.boolean)
        return Value::Boolean(bits != 0);
    return wholeResult(bits, o.rank);
}

enum class LogicOp { And, Or, Xor, Eqv, Imp };

int32_t applyLogic(LogicOp op, int32_t a, int32_t b) {
    switch (op) {
    case LogicOp::And:
        return a & b;
    case LogicOp::Or:
        return a | b;
    case LogicOp::Xor:
        return a ^ b;
    case LogicOp::Eqv:
        return ~(a ^ b);
    case LogicOp::Imp:
        return ~a | b;
    }
    return 0;
}

Value logic(LogicOp op, const Value &a, const Value &b) {
    const Value ra = Resolve(a);
    const Value rb = Resolve(b);
    if (ra.isNull() && rb.isNull())
        return Value::Null();
    if (ra.isNull() || rb.isNull()) {
        // One side Null: the result is known only where the other side decides it alone.
        const bool nullFirst = ra.isNull();
        const Bits o = logicalOperand(nullFirst ? rb : ra);
        switch (op) {
        case LogicOp::And:
            return o.bits == 0 ? typedLike(o, 0) : Value::Null();
        case LogicOp::Or:
            return o.bits == -1 ? typedLike(o, -1) : Value::Null();
        case LogicOp::Imp:
            // False Imp Null is True; Null Imp True is True.
            if (!nullFirst && o.bits == 0)
                return typedLike(o, -1);
            if (nullFirst && o.bits == -1)
                return typedLike(o, -1);
            return Value::Null();
        case LogicOp::Xor:
        case LogicOp::Eqv:
            return Value::Null();
        }
    }
    const Bits x = logicalOperand(ra);
    const Bits y = logicalOperand(rb);
    return bitsResult(x, y, applyLogic(op, x.bits, y.bits));
}

// ---- comparison ----

// -1, 0 or 1.
int compareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compareTexts(const QString &a, const QString &b) {
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool comparisonHolds(Comparison op, int order) {
    switch (op) {
    case Comparison::Equal:
        return order == 0;
    case Comparison::NotEqual:
        return order != 0;
    case Comparison::Less:
        return order < 0;
    case Comparison::Greater:
        return order > 0;
    case Comparison::LessEqual:
        return order <= 0;
    case Comparison::GreaterEqual:
        return order >= 0;
    }
    return false;
}

QString booleanText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// ---- Value ----

Value Value::Null() {
    Value v;
    v.type_ = Type::Null;
    return v;
}

Value Value::Missing() {
    Value v;
    v.type_ = Type::Missing;
    return v;
}

Value Value::Boolean(bool value) {
    Value v;
    v.type_ = Type::Boolean;
    v.number_ = value ? -1 : 0;
    return v;
}

Value Value::Integer(int16_t value) {
    Value v;
    v.type_ = Type::Integer;
    v.number_ = value;
    return v;
}

Value Value::Long(int32_t value) {
    Value v;
    v.type_ = Type::Long;
    v.number_ = value;
    return v;
}

Value Value::Double(double value) {
    Value v;
    v.type_ = Type::Double;
    v.number_ = value;
    return v;
}

Value Value::String(QString value) {
    Value v;
    v.type_ = Type::String;
    v.text_ = std::move(value);
    return v;
}

Value Value::Object(ObjectRef object) {
    Value v;
    v.type_ = Type::Object;
    v.object_ = std::move(object);
    return v;
}

Value Value::Whole(int64_t value) { return wholeResult(value, Rank::Integer); }

bool Value::operator==(const Value &other) const {
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::String:
        return text_ == other.text_;
    case Type::Object:
        return object_ == other.object_;
    default:
        return number_ == other.number_;
    }
}

// ---- conversions ----

Value Resolve(const Value &v) {
    if (!v.isObject())
        return v;
    Value r = v;
    // A default member may itself return an object; a few steps cover any sane chain.
    for (int depth = 0; depth < 8 && r.isObject(); ++depth) {
        if (!r.object())
            throw Fault(err::kObjectNotSet);
        r = r.object()->getDefault({});
    }
    if (r.isObject())
        throw Fault(err::kNotSupported);
    return r;
}

double ToDouble(const Value &v) {
    const Value r = Resolve(v);
    switch (r.type()) {
    case Type::Empty:
        return 0;
    case Type::Null:
        throw Fault(err::kInvalidUseOfNull);
    case Type::String:
        return vb::CDbl(r.string());
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
        return r.number();
    default:
        throw Fault(err::kTypeMismatch);
    }
}

int16_t ToInteger(const Value &v) {
    const Value r = Resolve(v);
    if (r.isString())
        return vb::CInt(r.string());
    return vb::CInt(ToDouble(r));
}

int32_t ToLong(const Value &v) {
    const Value r = Resolve(v);
    if (r.isString())
        return vb::CLng(r.string());
    return vb::CLng(ToDouble(r));
}

bool ToBoolean(const Value &v) {
    const Value r = Resolve(v);
    switch (r.type()) {
    case Type::Empty:
        return false;
    case Type::Null:
        throw Fault(err::kInvalidUseOfNull);
    case Type::String:
        return vb::CBool(r.string());
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
        return r.number() != 0;
    default:
        throw Fault(err::kTypeMismatch);
    }
}

QString ToString(const Value &v) {
    const Value r = Resolve(v);
    switch (r.type()) {
    case Type::Empty:
        return {};
    case Type::Null:
        throw Fault(err::kInvalidUseOfNull);
    case Type::String:
        return r.string();
    case Type::Boolean:
        return booleanText(r.number() != 0);
    case Type::Integer:
    case Type::Long:
        return QString::number(static_cast<int32_t>(r.number()));
    case Type::Double:
        return vb::CStr(r.number());
    default:
        throw Fault(err::kTypeMismatch);
    }
}

bool IsTrue(const Value &condition) {
    const Value r = Resolve(condition);
    if (r.isNull())
        return false;
    return ToBoolean(r);
}

QString TypeName(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
        return QStringLiteral("Empty");
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Integer:
        return QStringLiteral("Integer");
    case Type::Long:
        return QStringLiteral("Long");
    case Type::Double:
        return QStringLiteral("Double");
    case Type::String:
        return QStringLiteral("String");
    case Type::Boolean:
        return QStringLiteral("Boolean");
    case Type::Missing:
        return QStringLiteral("Error");
    case Type::Object:
        return v.object() ? v.object()->typeName() : QStringLiteral("Nothing");
    }
    return {};
}

QString DebugText(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
    case Type::Null:
    case Type::Missing:
        return TypeName(v);
    case Type::String:
        return QStringLiteral("String \"") + v.string() + QLatin1Char('"');
    case Type::Boolean:
        return QStringLiteral("Boolean ") + booleanText(v.number() != 0);
    case Type::Object:
        return QStringLiteral("Object ") + TypeName(v);
    default:
        return TypeName(v) + QLatin1Char(' ') + vb::CStr(v.number());
    }
}

namespace {

// Both operands resolved: Null when either is Null, otherwise what the operation makes of them.
template <typename Operation>
Value nullPropagating(const Value &a, const Value &b, Operation operation) {
    const Value ra = Resolve(a);
    const Value rb = Resolve(b);
    if (ra.isNull() || rb.isNull())
        return Value::Null();
    return operation(ra, rb);
}

// Two texts joined, refused before allocating when the result would pass the longest text.
QString joined(const QString &x, const QString &y) {
    if (y.size() > kMaxStringLength - x.size())
        throw Fault(err::kOutOfStringSpace);
    return x + y;
}

}  // namespace

// ---- arithmetic ----

Value Add(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        // Two texts are joined; Empty beside a text counts as the empty text.
        if (ra.isString() && (rb.isString() || rb.isEmpty()))
            return Value::String(joined(ra.string(), rb.string()));
        if (rb.isString() && ra.isEmpty())
            return rb;
        return arithmetic(ArithOp::Add, ra, rb);
    });
}

Value Subtract(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        return arithmetic(ArithOp::Subtract, ra, rb);
    });
}

Value Multiply(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        return arithmetic(ArithOp::Multiply, ra, rb);
    });
}

Value Divide(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        const double x = arithmeticOperand(ra).value;
        const double y = arithmeticOperand(rb).value;
        if (y == 0)
            throw Fault(x == 0 ? err::kOverflow : err::kDivisionByZero);
        return realResult(x / y);
    });
}

Value IntDivide(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        const WholeOperand x = wholeOperand(ra);
        const WholeOperand y = wholeOperand(rb);
        if (y.value == 0)
            throw Fault(err::kDivisionByZero);
        const int64_t q = static_cast<int64_t>(x.value) / y.value;
        if (q > std::numeric_limits<int32_t>::max())
            throw Fault(err::kOverflow);
        return wholeResult(q, std::max(x.rank, y.rank));
    });
}

Value Modulo(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        const WholeOperand x = wholeOperand(ra);
        const WholeOperand y = wholeOperand(rb);
        if (y.value == 0)
            throw Fault(err::kDivisionByZero);
        // The remainder takes the sign of the dividend, as C++'s does.
        return wholeResult(static_cast<int64_t>(x.value) % y.value, std::max(x.rank, y.rank));
    });
}

Value Power(const Value &a, const Value &b) {
    return nullPropagating(a, b, [](const Value &ra, const Value &rb) {
        const double x = arithmeticOperand(ra).value;
        const double y = arithmeticOperand(rb).value;
        // A negative base needs a whole exponent; zero has no negative powers.
        if ((x < 0 && y != std::floor(y)) || (x == 0 && y < 0))
            throw Fault(err::kInvalidProcedureCall);
        return realResult(std::pow(x, y));
    });
}

Value Negate(const Value &a) {
    const Value r = Resolve(a);
    if (r.isNull())
        return Value::Null();
    const Number n = arithmeticOperand(r);
    if (n.rank == Rank::Double)
        return Value::Double(-n.value);
    return wholeResult(-static_cast<int64_t>(n.value), n.rank);
}

Value Concat(const Value &a, const Value &b) {
    const Value ra = Resolve(a);
    const Value rb = Resolve(b);
    if (ra.isNull() && rb.isNull())
        return Value::Null();
    const QString x = ra.isNull() ? QString() : ToString(ra);
    const QString y = rb.isNull() ? QString() : ToString(rb);
    return Value::String(joined(x, y));
}

// ---- logical ----

Value And(const Value &a, const Value &b) { return logic(LogicOp::And, a, b); }
Value Or(const Value &a, const Value &b) { return logic(LogicOp::Or, a, b); }
Value Xor(const Value &a, const Value &b) { return logic(LogicOp::Xor, a, b); }
Value Eqv(const Value &a, const Value &b) { return logic(LogicOp::Eqv, a, b); }
Value Imp(const Value &a, const Value &b) { return logic(LogicOp::Imp, a, b); }

Value Not(const Value &a) {
    const Value r = Resolve(a);
    if (r.isNull())
        return Value::Null();
    const Bits x = logicalOperand(r);
    if (x.boolean)
        return Value::Boolean(x.bits == 0);
    return wholeResult(~x.bits, x.rank);
}

// ---- comparison ----

Value Compare(Comparison op, const Value &a, bool aLiteral, const Value &b, bool bLiteral) {
    return nullPropagating(a, b, [&](const Value &ra, const Value &rb) {
        int order = 0;
        if (ra.isEmpty() && rb.isEmpty()) {
            order = 0;
        } else if (ra.isString() || rb.isString()) {
            const bool aText = ra.isString() || ra.isEmpty();
            const bool bText = rb.isString() || rb.isEmpty();
            if (aText && bText) {
                order = compareTexts(ra.string(), rb.string());
            } else {
                // One number, one text.
                const Value &number = ra.isString() ? rb : ra;
                const Value &text = ra.isString() ? ra : rb;
                const bool numberLiteral = ra.isString() ? bLiteral : aLiteral;
                const bool textLiteral = ra.isString() ? aLiteral : bLiteral;
                int numberVsText = 0;  // the order of the number relative to the text
                if (numberLiteral) {
                    numberVsText = compareNumbers(number.number(), vb::CDbl(text.string()));
                } else if (textLiteral) {
                    numberVsText = compareTexts(ToString(number), text.string());
                } else {
                    numberVsText = -1;  // a number is less than any text
                }
                order = ra.isString() ? -numberVsText : numberVsText;
            }
        } else {
            if (!(ra.isNumeric() || ra.isEmpty()) || !(rb.isNumeric() || rb.isEmpty()))
                throw Fault(err::kTypeMismatch);
            order = compareNumbers(ra.number(), rb.number());
        }
        return Value::Boolean(comparisonHolds(op, order));
    });
}

Value IsSameObject(const Value &a, const Value &b) {
    if (!a.isObject() || !b.isObject())
        throw Fault(err::kObjectRequired);
    return Value::Boolean(a.object() == b.object());
}

}  // namespace script
