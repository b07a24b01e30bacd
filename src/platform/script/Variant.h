// The script's values, typed as VBScript types them: Empty, Null, Boolean, Integer (16-bit),
// Long (32-bit), Double, String and Object (a host object, or Nothing), with the language's
// conversions and operators on them. Every conversion between text and number goes through
// platform/vb, so the script reads "1.5" exactly as the rest of the program does.
//
// Operators take values whose objects have not been resolved yet: an object operand stands for
// its default member's value, as in VBScript.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace script {

class HostObject;
using ObjectRef = std::shared_ptr<HostObject>;

// The longest text a script may make: an operation whose result would be longer raises
// "Out of string space" (14) before it allocates, so no script makes the program allocate
// without bound.
constexpr qsizetype kMaxStringLength = qsizetype{16} * 1024 * 1024;

class Value {
public:
    // The VarType numbers of the subtypes.
    enum class Type : uint8_t {
        Empty = 0,
        Null = 1,
        Integer = 2,
        Long = 3,
        Double = 5,
        String = 8,
        Object = 9,
        Missing = 10,  // an argument left out of a call: MsgBox "x", , "Title"
        Boolean = 11,
    };

    Value() noexcept = default;  // Empty
    static Value Null();
    static Value Missing();
    static Value Boolean(bool value);
    static Value Integer(int16_t value);
    static Value Long(int32_t value);
    static Value Double(double value);
    static Value String(QString value);
    // A host object; nullptr is Nothing.
    static Value Object(ObjectRef object);
    static Value Nothing() { return Object(nullptr); }
    // A whole number as the narrowest of Integer, Long and Double that holds it.
    static Value Whole(int64_t value);

    Type type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == Type::Empty; }
    bool isNull() const noexcept { return type_ == Type::Null; }
    bool isMissing() const noexcept { return type_ == Type::Missing; }
    bool isObject() const noexcept { return type_ == Type::Object; }
    bool isString() const noexcept { return type_ == Type::String; }
    // Boolean, Integer, Long or Double.
    bool isNumeric() const noexcept {
        return type_ == Type::Boolean || type_ == Type::Integer || type_ == Type::Long || type_ == Type::Double;
    }

    // The stored content, without conversion: a number of any numeric subtype (True is -1),
    // the text of a String, the object of an Object.
    double number() const noexcept { return number_; }
    const QString &string() const noexcept { return text_; }
    const ObjectRef &object() const noexcept { return object_; }

    // Same subtype and same content (objects: the same object).
    bool operator==(const Value &other) const;

private:
    Type type_ = Type::Empty;
    double number_ = 0;  // every Boolean, Integer and Long is exact in a double
    QString text_;
    ObjectRef object_;
};

// The length of the text a value holds, 0 for any other value.
inline qsizetype TextLength(const Value &v) { return v.isString() ? v.string().size() : 0; }

// The value that stands for v in an expression: an object's default member value (repeatedly),
// anything else itself. Nothing raises "Object variable not set" (91).
Value Resolve(const Value &v);

// VBScript's conversion functions. Null raises "Invalid use of Null" (94); a text that is not a
// number "Type mismatch" (13); a number outside the target range "Overflow" (6). Integers round
// half to even.
double ToDouble(const Value &v);
int16_t ToInteger(const Value &v);
int32_t ToLong(const Value &v);
bool ToBoolean(const Value &v);
QString ToString(const Value &v);

// The test of If and ElseIf: Null and Empty are False, a text must be "True", "False" or a number.
bool IsTrue(const Value &condition);

// TypeName of a value ("Integer", "String", the object's type name, "Nothing").
QString TypeName(const Value &v);
// A short description for messages and tests: Integer 5, String "abc", Null.
QString DebugText(const Value &v);

// Arithmetic. Null in, Null out. + joins two texts (14 past kMaxStringLength); otherwise a text
// operand is read as a Double.
// Integer results that leave the Integer range become Long, Long results Double.
Value Add(const Value &a, const Value &b);
Value Subtract(const Value &a, const Value &b);
Value Multiply(const Value &a, const Value &b);
// Always a Double; x / 0 raises "Division by zero" (11), 0 / 0 "Overflow" (6).
Value Divide(const Value &a, const Value &b);
// Both operands round half to even to Long first; Integer when both were Integer-sized.
Value IntDivide(const Value &a, const Value &b);
Value Modulo(const Value &a, const Value &b);
Value Power(const Value &a, const Value &b);
Value Negate(const Value &a);
// &: Null only when both are Null; Empty and Null are the empty text. A result longer than
// kMaxStringLength raises "Out of string space" (14).
Value Concat(const Value &a, const Value &b);

// Logical and bitwise operators; both sides are always evaluated by the caller.
Value And(const Value &a, const Value &b);
Value Or(const Value &a, const Value &b);
Value Xor(const Value &a, const Value &b);
Value Eqv(const Value &a, const Value &b);
Value Imp(const Value &a, const Value &b);
Value Not(const Value &a);

enum class Comparison { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
// A comparison as VBScript makes it. Numbers compare as numbers, texts by code unit, Empty as 0
// or "", Null gives Null. A number and a text: when one of them is written in the script as a
// literal or a constant, the other is converted to its type (a text that is not a number then
// raises "Type mismatch"); when neither is, the number is the smaller.
Value Compare(Comparison op, const Value &a, bool aLiteral, const Value &b, bool bLiteral);
// Is: the same object (Nothing Is Nothing is True); anything but objects raises "Object required".
Value IsSameObject(const Value &a, const Value &b);

}  // namespace script
