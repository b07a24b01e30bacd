// Built-in functions and constants, each from one table.
#include "platform/script/Builtins.h"

#include "platform/Prompter.h"
#include "platform/script/ScriptError.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace script {
namespace {

using Type = Value::Type;

// ---- argument helpers ----

// True when argument i was passed (not left out).
bool given(Args a, std::size_t i) { return i < a.size() && !a[i].isMissing(); }

// A required argument; a left-out one raises "Argument not optional".
const Value &required(Args a, std::size_t i) {
    if (!given(a, i))
        throw Fault(err::kArgumentNotOptional);
    return a[i];
}

int32_t intArg(Args a, std::size_t i) { return ToLong(required(a, i)); }
QString textArg(Args a, std::size_t i) { return ToString(required(a, i)); }

bool isNull(Args a, std::size_t i) { return given(a, i) && Resolve(a[i]).isNull(); }

vb::Compare compareArg(Args a, std::size_t i) {
    if (!given(a, i))
        return vb::Compare::Binary;
    const int32_t c = ToLong(a[i]);
    if (c != 0 && c != 1)
        throw Fault(err::kInvalidProcedureCall);
    return static_cast<vb::Compare>(c);
}

Value text(QString s) { return Value::String(std::move(s)); }

// A count of characters to make: more than a script may hold raises "Out of string space".
int32_t lengthArg(Args a, std::size_t i) {
    const int32_t n = intArg(a, i);
    if (n > kMaxStringLength)
        throw Fault(err::kOutOfStringSpace);
    return n;
}

// ---- conversions ----

Value fnCBool(const BuiltinContext &, Args a) { return Value::Boolean(ToBoolean(required(a, 0))); }
Value fnCDbl(const BuiltinContext &, Args a) { return Value::Double(ToDouble(required(a, 0))); }
Value fnCInt(const BuiltinContext &, Args a) { return Value::Integer(ToInteger(required(a, 0))); }
Value fnCLng(const BuiltinContext &, Args a) { return Value::Long(ToLong(required(a, 0))); }
Value fnCStr(const BuiltinContext &, Args a) { return text(ToString(required(a, 0))); }

// ---- text ----

Value fnLen(const BuiltinContext &, Args a) {
    if (isNull(a, 0))
        return Value::Null();
    return Value::Long(vb::Len(textArg(a, 0)));
}

Value fnLeft(const BuiltinContext &, Args a) {
    const int32_t n = intArg(a, 1);
    if (isNull(a, 0))
        return Value::Null();
    return text(vb::Left(textArg(a, 0), n));
}

Value fnRight(const BuiltinContext &, Args a) {
    const int32_t n = intArg(a, 1);
    if (isNull(a, 0))
        return Value::Null();
    return text(vb::Right(textArg(a, 0), n));
}

Value fnMid(const BuiltinContext &, Args a) {
    const int32_t start = intArg(a, 1);
    const bool withLength = given(a, 2);
    const int32_t length = withLength ? intArg(a, 2) : 0;
    if (isNull(a, 0))
        return Value::Null();
    const QString s = textArg(a, 0);
    return text(withLength ? vb::Mid(s, start, length) : vb::Mid(s, start));
}

// InStr([start,] text, find[, compare])
Value fnInStr(const BuiltinContext &, Args a) {
    const bool withStart = a.size() >= 3;
    const std::size_t t = withStart ? 1 : 0;
    const int32_t start = withStart ? intArg(a, 0) : 1;
    const vb::Compare compare = compareArg(a, t + 2);
    if (isNull(a, t) || isNull(a, t + 1))
        return Value::Null();
    return Value::Long(vb::InStr(start, textArg(a, t), textArg(a, t + 1), compare));
}

// InStrRev(text, find[, start[, compare]])
Value fnInStrRev(const BuiltinContext &, Args a) {
    const int32_t start = given(a, 2) ? intArg(a, 2) : -1;
    const vb::Compare compare = compareArg(a, 3);
    if (isNull(a, 0) || isNull(a, 1))
        return Value::Null();
    return Value::Long(vb::InStrRev(textArg(a, 0), textArg(a, 1), start, compare));
}

template <QString (*F)(QStringView)>
Value textFunction(const BuiltinContext &, Args a) {
    if (isNull(a, 0))
        return Value::Null();
    return text(F(textArg(a, 0)));
}

// Replace(text, find, replacement[, start[, count[, compare]]])
Value fnReplace(const BuiltinContext &, Args a) {
    const int32_t start = given(a, 3) ? intArg(a, 3) : 1;
    const int32_t count = given(a, 4) ? intArg(a, 4) : -1;
    const vb::Compare compare = compareArg(a, 5);
    return text(vb::Replace(textArg(a, 0), textArg(a, 1), textArg(a, 2), start, count, compare, kMaxStringLength));
}

Value fnSpace(const BuiltinContext &, Args a) { return text(vb::Space(lengthArg(a, 0))); }

// String(n, character): the character as a code or as the first character of a text.
Value fnString(const BuiltinContext &, Args a) {
    const int32_t n = lengthArg(a, 0);
    const Value c = Resolve(required(a, 1));
    if (c.isNull())
        return Value::Null();
    QChar ch;
    if (c.isString()) {
        if (c.string().isEmpty())
            throw Fault(err::kInvalidProcedureCall);
        ch = c.string().at(0);
    } else {
        ch = vb::Chr(ToLong(c) & 0xFF).at(0);
    }
    return text(vb::String(n, ch));
}

Value fnStrComp(const BuiltinContext &, Args a) {
    const vb::Compare compare = compareArg(a, 2);
    if (isNull(a, 0) || isNull(a, 1))
        return Value::Null();
    return Value::Integer(static_cast<int16_t>(vb::StrComp(textArg(a, 0), textArg(a, 1), compare)));
}

Value fnAsc(const BuiltinContext &, Args a) { return Value::Integer(static_cast<int16_t>(vb::Asc(textArg(a, 0)))); }
Value fnAscW(const BuiltinContext &, Args a) {
    return Value::Integer(static_cast<int16_t>(vb::AscW(textArg(a, 0))));
}
Value fnChr(const BuiltinContext &, Args a) { return text(vb::Chr(intArg(a, 0))); }
Value fnChrW(const BuiltinContext &, Args a) { return text(vb::ChrW(intArg(a, 0))); }

// ---- numbers ----

// The numeric argument of Int, Fix, Abs and Round, keeping its subtype (Empty is Integer 0, a
// Boolean an Integer, a text a Double).
Value numericArg(Args a, std::size_t i) {
    const Value v = Resolve(required(a, i));
    switch (v.type()) {
    case Type::Null:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
        return v;
    case Type::Empty:
        return Value::Integer(0);
    case Type::Boolean:
        return Value::Integer(static_cast<int16_t>(v.number()));
    case Type::String:
        return Value::Double(vb::CDbl(v.string()));
    default:
        throw Fault(err::kTypeMismatch);
    }
}

Value fnInt(const BuiltinContext &, Args a) {
    const Value v = numericArg(a, 0);
    return v.type() == Type::Double ? Value::Double(vb::Int(v.number())) : v;
}

Value fnFix(const BuiltinContext &, Args a) {
    const Value v = numericArg(a, 0);
    return v.type() == Type::Double ? Value::Double(vb::Fix(v.number())) : v;
}

Value fnAbs(const BuiltinContext &, Args a) {
    const Value v = numericArg(a, 0);
    if (v.isNull() || v.number() >= 0)
        return v;
    return Negate(v);
}

Value fnSgn(const BuiltinContext &, Args a) {
    const Value v = numericArg(a, 0);
    if (v.isNull())
        return v;
    return Value::Integer(static_cast<int16_t>(v.number() > 0 ? 1 : (v.number() < 0 ? -1 : 0)));
}

// Round(number[, decimals]): half to even, as the runtime rounds.
Value fnRound(const BuiltinContext &, Args a) {
    const Value v = numericArg(a, 0);
    const int32_t decimals = given(a, 1) ? intArg(a, 1) : 0;
    if (decimals < 0)
        throw Fault(err::kInvalidProcedureCall);
    if (v.isNull() || v.type() != Type::Double)
        return v;
    if (decimals == 0)
        return Value::Double(vb::RoundHalfEven(v.number()));
    const double scale = std::pow(10.0, std::min(decimals, 15));
    return Value::Double(vb::RoundHalfEven(v.number() * scale) / scale);
}

Value fnSqr(const BuiltinContext &, Args a) {
    const double x = ToDouble(required(a, 0));
    if (x < 0)
        throw Fault(err::kInvalidProcedureCall);
    return Value::Double(std::sqrt(x));
}

Value fnExp(const BuiltinContext &, Args a) {
    const double r = std::exp(ToDouble(required(a, 0)));
    if (!std::isfinite(r))
        throw Fault(err::kOverflow);
    return Value::Double(r);
}

Value fnLog(const BuiltinContext &, Args a) {
    const double x = ToDouble(required(a, 0));
    if (x <= 0)
        throw Fault(err::kInvalidProcedureCall);
    return Value::Double(std::log(x));
}

// Hex and Oct show an Integer in 16 bits and a Long in 32 (Hex(-1) is "FFFF").
template <QString (*F)(int32_t)>
Value radixFunction(const BuiltinContext &, Args a) {
    const Value v = Resolve(required(a, 0));
    if (v.isNull())
        return v;
    const int32_t n = ToLong(v);
    const bool narrow = v.type() == Type::Integer || v.type() == Type::Boolean || v.isEmpty();
    return text(F(narrow && n < 0 ? (n & 0xFFFF) : n));
}

// ---- inspection ----

Value fnIsNumeric(const BuiltinContext &, Args a) {
    Value v = required(a, 0);
    if (v.isObject()) {
        try {
            v = Resolve(v);
        } catch (const platform::Error &) {
            return Value::Boolean(false);
        }
    }
    switch (v.type()) {
    case Type::Empty:
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
        return Value::Boolean(true);
    case Type::String:
        return Value::Boolean(vb::IsNumeric(v.string()));
    default:
        return Value::Boolean(false);
    }
}

Value fnIsEmpty(const BuiltinContext &, Args a) { return Value::Boolean(required(a, 0).isEmpty()); }
Value fnIsNull(const BuiltinContext &, Args a) { return Value::Boolean(required(a, 0).isNull()); }
Value fnIsObject(const BuiltinContext &, Args a) { return Value::Boolean(required(a, 0).isObject()); }
Value fnIsArray(const BuiltinContext &, Args a) {
    required(a, 0);
    return Value::Boolean(false);
}
Value fnTypeName(const BuiltinContext &, Args a) { return text(TypeName(required(a, 0))); }
Value fnVarType(const BuiltinContext &, Args a) {
    return Value::Integer(static_cast<int16_t>(required(a, 0).type()));
}

// ---- the user interface ----

// MsgBox(prompt[, buttons[, title[, helpfile, context]]]): the buttons value adds the button set
// (0-5), the icon (16, 32, 48, 64) and the default button (0, 256, 512). Asked through the
// program's prompter, and only when the host allows a user interface.
Value fnMsgBox(const BuiltinContext &context, Args a) {
    if (!context.allowUI)
        throw Fault(err::kPermissionDenied);
    platform::MessageRequest request;
    request.text = textArg(a, 0);
    const int32_t buttons = given(a, 1) ? intArg(a, 1) : 0;
    if (given(a, 2))
        request.title = textArg(a, 2);
    const int32_t set = buttons & 0x0F;
    if (set > static_cast<int>(platform::Buttons::RetryCancel))
        throw Fault(err::kInvalidProcedureCall);
    request.buttons = static_cast<platform::Buttons>(set);
    switch (buttons & 0x70) {
    case 16:
    case 32:
    case 48:
    case 64:
        request.icon = static_cast<platform::Icon>(buttons & 0x70);
        break;
    default:
        request.icon = platform::Icon::None;
    }
    request.defaultButton = std::min(((buttons >> 8) & 3) + 1, 3);
    const platform::Answer answer = platform::Prompter::instance().message(request);
    return Value::Integer(static_cast<int16_t>(answer));
}

// Scripts reach only the objects the host adds.
Value fnRefuseObject(const BuiltinContext &, Args) { throw Fault(err::kCantCreateObject); }

// ORDER BUILTINS: the table the evaluator finds built-ins in, one row per function.
constexpr Builtin kBuiltins[] = {
    {"Abs", 1, 1, fnAbs},
    {"Asc", 1, 1, fnAsc},
    {"AscW", 1, 1, fnAscW},
    {"CBool", 1, 1, fnCBool},
    {"CDbl", 1, 1, fnCDbl},
    {"Chr", 1, 1, fnChr},
    {"ChrW", 1, 1, fnChrW},
    {"CInt", 1, 1, fnCInt},
    {"CLng", 1, 1, fnCLng},
    {"CreateObject", 1, 2, fnRefuseObject},
    {"CStr", 1, 1, fnCStr},
    {"Exp", 1, 1, fnExp},
    {"Fix", 1, 1, fnFix},
    {"GetObject", 0, 2, fnRefuseObject},
    {"Hex", 1, 1, radixFunction<vb::Hex>},
    {"InStr", 2, 4, fnInStr},
    {"InStrRev", 2, 4, fnInStrRev},
    {"Int", 1, 1, fnInt},
    {"IsArray", 1, 1, fnIsArray},
    {"IsEmpty", 1, 1, fnIsEmpty},
    {"IsNull", 1, 1, fnIsNull},
    {"IsNumeric", 1, 1, fnIsNumeric},
    {"IsObject", 1, 1, fnIsObject},
    {"LCase", 1, 1, textFunction<vb::LCase>},
    {"Left", 2, 2, fnLeft},
    {"Len", 1, 1, fnLen},
    {"Log", 1, 1, fnLog},
    {"LTrim", 1, 1, textFunction<vb::LTrim>},
    {"Mid", 2, 3, fnMid},
    {"MsgBox", 1, 5, fnMsgBox},
    {"Oct", 1, 1, radixFunction<vb::Oct>},
    {"Replace", 3, 6, fnReplace},
    {"Right", 2, 2, fnRight},
    {"Round", 1, 2, fnRound},
    {"RTrim", 1, 1, textFunction<vb::RTrim>},
    {"Sgn", 1, 1, fnSgn},
    {"Space", 1, 1, fnSpace},
    {"Sqr", 1, 1, fnSqr},
    {"StrComp", 2, 3, fnStrComp},
    {"String", 2, 2, fnString},
    {"StrReverse", 1, 1, textFunction<vb::StrReverse>},
    {"Trim", 1, 1, textFunction<vb::Trim>},
    {"TypeName", 1, 1, fnTypeName},
    {"UCase", 1, 1, textFunction<vb::UCase>},
    {"VarType", 1, 1, fnVarType},
};

const NamedConstant *constantTable(int *count) {
    static const NamedConstant kConstants[] = {
        {"vbOKOnly", Value::Integer(0)},
        {"vbOKCancel", Value::Integer(1)},
        {"vbAbortRetryIgnore", Value::Integer(2)},
        {"vbYesNoCancel", Value::Integer(3)},
        {"vbYesNo", Value::Integer(4)},
        {"vbRetryCancel", Value::Integer(5)},
        {"vbCritical", Value::Integer(16)},
        {"vbQuestion", Value::Integer(32)},
        {"vbExclamation", Value::Integer(48)},
        {"vbInformation", Value::Integer(64)},
        {"vbDefaultButton1", Value::Integer(0)},
        {"vbDefaultButton2", Value::Integer(256)},
        {"vbDefaultButton3", Value::Integer(512)},
        {"vbDefaultButton4", Value::Integer(768)},
        {"vbApplicationModal", Value::Integer(0)},
        {"vbSystemModal", Value::Integer(4096)},
        {"vbOK", Value::Integer(1)},
        {"vbCancel", Value::Integer(2)},
        {"vbAbort", Value::Integer(3)},
        {"vbRetry", Value::Integer(4)},
        {"vbIgnore", Value::Integer(5)},
        {"vbYes", Value::Integer(6)},
        {"vbNo", Value::Integer(7)},
        {"vbCr", Value::String(QStringLiteral("\r"))},
        {"vbLf", Value::String(QStringLiteral("\n"))},
        {"vbCrLf", Value::String(QStringLiteral("\r\n"))},
        {"vbNewLine", Value::String(QStringLiteral("\r\n"))},
        {"vbTab", Value::String(QStringLiteral("\t"))},
        {"vbNullString", Value::String(QString())},
        {"vbNullChar", Value::String(QString(QChar(0)))},
        {"vbFormFeed", Value::String(QStringLiteral("\f"))},
        {"vbVerticalTab", Value::String(QStringLiteral("\v"))},
        {"vbTrue", Value::Integer(-1)},
        {"vbFalse", Value::Integer(0)},
        {"vbUseDefault", Value::Integer(-2)},
        {"vbBinaryCompare", Value::Integer(0)},
        {"vbTextCompare", Value::Integer(1)},
        {"vbEmpty", Value::Integer(0)},
        {"vbNull", Value::Integer(1)},
        {"vbInteger", Value::Integer(2)},
        {"vbLong", Value::Integer(3)},
        {"vbSingle", Value::Integer(4)},
        {"vbDouble", Value::Integer(5)},
        {"vbCurrency", Value::Integer(6)},
        {"vbDate", Value::Integer(7)},
        {"vbString", Value::Integer(8)},
        {"vbObject", Value::Integer(9)},
        {"vbError", Value::Integer(10)},
        {"vbBoolean", Value::Integer(11)},
        {"vbVariant", Value::Integer(12)},
        {"vbDataObject", Value::Integer(13)},
        {"vbDecimal", Value::Integer(14)},
        {"vbByte", Value::Integer(17)},
        {"vbArray", Value::Integer(8192)},
        {"vbObjectError", Value::Long(std::numeric_limits<int32_t>::min() + 0x40000)},
    };
    *count = static_cast<int>(std::size(kConstants));
    return kConstants;
}

template <class Row>
QHash<QString, const Row *> indexByName(const Row *rows, int count) {
    QHash<QString, const Row *> index;
    for (int i = 0; i < count; ++i)
        index.insert(QString::fromLatin1(rows[i].name).toCaseFolded(), &rows[i]);
    return index;
}

}  // namespace

const Builtin *FindBuiltin(const QString &key) {
    static const auto index = indexByName(kBuiltins, static_cast<int>(std::size(kBuiltins)));
    return index.value(key, nullptr);
}

const Value *FindConstant(const QString &key) {
    static const auto index = [] {
        int count = 0;
        const NamedConstant *rows = constantTable(&count);
        return indexByName(rows, count);
    }();
    const NamedConstant *c = index.value(key, nullptr);
    return c ? &c->value : nullptr;
}

const Builtin *Builtins(int *count) {
    *count = static_cast<int>(std::size(kBuiltins));
    return kBuiltins;
}

const NamedConstant *Constants(int *count) { return constantTable(count); }

}  // namespace script
