// What a C++ object offers to scripts: named properties and methods, matched without regard to
// letter case, and a default member (so that `fromPrjData.colSystemISMs(3).sName` reads the name
// of the collection's third item). Scripts reach nothing but the objects the host adds and what
// their members return.
//
// A class either overrides get/put/getDefault/putDefault itself or, more simply, describes its
// members once in a table built with Members<T> and returns it from memberTable():
//
//   const script::MemberTable *memberTable() const override {
//       static const script::MemberTable table = script::Members<clsISM>()
//           .field(QStringLiteral("sReported"), &clsISM::sReported)
//           .field(QStringLiteral("iIndexInSummary"), &clsISM::iIndexInSummary)   // int16_t
//           .method(QStringLiteral("getSum"), 2, 2, [](clsISM &self, script::Args args) {
//               return script::Value::String(self.getSum(script::AsString(args[0]), ...));
//           });
//       return &table;
//   }
//
// A value assigned to a field, or read from an argument with the As* functions, is converted as
// VBScript converts a value for a declared type: a text becomes a number only when it is one
// ("Type mismatch" otherwise), a Double becomes an Integer or Long half to even ("Overflow" out of
// range), Null converts to nothing ("Type mismatch"), an object stands for its default value.
#pragma once

#include "platform/Errors.h"
#include "platform/script/Variant.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace script {

// The arguments of a call, in order. A member may write into them: a script variable passed
// without parentheses receives the new value (by-reference argument).
using Args = std::span<Value>;

// Raised by the dispatch layer and the As* conversions (an unknown member, a wrong number of
// arguments, an argument that does not convert to the member's type). The evaluator adds the
// member's name the way VBScript does: "Object doesn't support this property or method: 'o.x'".
// Errors a member's own code raises (VbError, ComponentError) reach the script unchanged.
class DispatchError : public platform::Error {
public:
    explicit DispatchError(int number);
};

class MemberTable;

class HostObject {
public:
    virtual ~HostObject();

    // TypeName of the object in a script.
    virtual QString typeName() const;
    // obj.name or obj.name(args) in an expression or a call: a property read or a method call.
    // A property without parameters that is given arguments passes them to the default member
    // of the object it returns (obj.items(3) is obj.items.Item(3)).
    virtual Value get(QStringView name, Args args);
    // obj.name = value, or obj.name(args) = value.
    virtual void put(QStringView name, Args args, const Value &value);
    // obj(args), and obj where a value is needed.
    virtual Value getDefault(Args args);
    virtual void putDefault(Args args, const Value &value);

protected:
    // The member table the default operations use; nullptr for an object without members.
    virtual const MemberTable *memberTable() const;
};

// The members of one class, by name, matched without regard to letter case.
class MemberTable {
public:
    using Getter = std::function<Value(HostObject &)>;
    using Setter = std::function<void(HostObject &, const Value &)>;
    using Method = std::function<Value(HostObject &, Args)>;

    struct Member {
        QString name;
        Getter get;       // a property's read (empty for a method)
        Setter set;       // a property's write (empty: read only)
        Method call;      // a method (empty for a property)
        int minArgs = 0;  // a method's argument count
        int maxArgs = 0;
    };

    // Adds a member; one of the same name is replaced.
    void add(Member member);
    // Makes the named member the default one.
    void setDefault(QStringView name);
    const Member *find(QStringView name) const;
    const Member *defaultMember() const;
    int size() const { return static_cast<int>(members_.size()); }

private:
    std::vector<Member> members_;
    QHash<QString, int> byName_;  // case-folded name -> index in members_
    int default_ = -1;
};

// The argument conversions for a declared type (see the file comment). A left-out argument
// raises "Argument not optional" (449).
QString AsString(const Value &v);
int16_t AsInteger(const Value &v);
int32_t AsLong(const Value &v);
double AsDouble(const Value &v);
bool AsBoolean(const Value &v);
// An object or Nothing; anything else raises "Object required".
ObjectRef AsObject(const Value &v);

// The script value of a C++ field's content, and the conversion of a script value back to the
// field's type. Supported field types: QString, bool, int16_t (Integer), int32_t (Long), double,
// ObjectRef (an object property, assigned with Set) and Value (a Variant property, stored as given).
template <class F>
Value FieldValue(const F &field);
template <class F>
F FieldFrom(const Value &v);

// Builds the member table of class T (a HostObject) with lambdas on T.
template <class T>
class Members {
    static_assert(std::is_base_of_v<HostObject, T>, "members are described for host objects");

public:
    // A property read and written through functions of T; a missing setter makes it read only.
    Members &property(const QString &name, std::function<Value(T &)> get,
                      std::function<void(T &, const Value &)> set = {}) {
        MemberTable::Member m;
        m.name = name;
        m.get = [get = std::move(get)](HostObject &self) { return get(static_cast<T &>(self)); };
        if (set)
            m.set = [set = std::move(set)](HostObject &self, const Value &v) { set(static_cast<T &>(self), v); };
        table_.add(std::move(m));
        return *this;
    }

    // A property stored in a data member of T, converted to and from the member's C++ type.
    template <class F>
    Members &field(const QString &name, F T::*member) {
        return property(
            name, [member](T &self) { return FieldValue<F>(self.*member); },
            [member](T &self, const Value &v) { self.*member = FieldFrom<F>(v); });
    }

    // A method taking between minArgs and maxArgs arguments.
    Members &method(const QString &name, int minArgs, int maxArgs, std::function<Value(T &, Args)> fn) {
        MemberTable::Member m;
        m.name = name;
        m.minArgs = minArgs;
        m.maxArgs = maxArgs;
        m.call = [fn = std::move(fn)](HostObject &self, Args args) { return fn(static_cast<T &>(self), args); };
        table_.add(std::move(m));
        return *this;
    }

    // Makes an added member the default one.
    Members &defaultMember(const QString &name) {
        table_.setDefault(name);
        return *this;
    }

    operator MemberTable() const { return table_; }

private:
    MemberTable table_;
};

// A 1-based, ordered collection of values, as the language's Collection object: Add, Count,
// Item (the default member: coll(3) is the third item) and Remove. The program fills it through
// append() and reads it through at(); items are held by reference when they are objects, so a
// script that sets coll(3).sReported changes the program's own object.
//
// A collection never holds itself, directly or through other collections: adding one that is, or
// holds, this collection raises "Invalid procedure call or argument" (5), so no chain of
// references keeps collections alive for ever and walking items always ends.
class Collection : public HostObject {
public:
    QString typeName() const override;

    void append(Value item);
    void append(ObjectRef item) { append(Value::Object(std::move(item))); }
    int count() const { return static_cast<int>(items_.size()); }
    // The item at a 1-based position; "Subscript out of range" (9) outside 1..count().
    const Value &at(int position) const;
    void removeAt(int position);
    void clear();

protected:
    const MemberTable *memberTable() const override;

private:
    int positionOf(const Value &index) const;
    // Whether this collection is other or is reached from other's items.
    bool reachedFrom(const Collection &other) const;
    std::vector<Value> items_;
    // The collections among the items, with how many times each is there.
    std::unordered_map<const Collection *, int> nested_;
};

// ---- field conversions ----

template <class F>
Value FieldValue(const F &field) {
    if constexpr (std::is_same_v<F, QString>)
        return Value::String(field);
    else if constexpr (std::is_same_v<F, bool>)
        return Value::Boolean(field);
    else if constexpr (std::is_same_v<F, int16_t>)
        return Value::Integer(field);
    else if constexpr (std::is_same_v<F, int32_t>)
        return Value::Long(field);
    else if constexpr (std::is_same_v<F, double>)
        return Value::Double(field);
    else if constexpr (std::is_same_v<F, ObjectRef>)
        return Value::Object(field);
    else if constexpr (std::is_same_v<F, Value>)
        return field;
    else
        static_assert(!sizeof(F), "unsupported field type");
}

template <class F>
F FieldFrom(const Value &v) {
    if constexpr (std::is_same_v<F, QString>)
        return AsString(v);
    else if constexpr (std::is_same_v<F, bool>)
        return AsBoolean(v);
    else if constexpr (std::is_same_v<F, int16_t>)
        return AsInteger(v);
    else if constexpr (std::is_same_v<F, int32_t>)
        return AsLong(v);
    else if constexpr (std::is_same_v<F, double>)
        return AsDouble(v);
    else if constexpr (std::is_same_v<F, ObjectRef>)
        return AsObject(v);
    else if constexpr (std::is_same_v<F, Value>)
        return v;
    else
        static_assert(!sizeof(F), "unsupported field type");
}

}  // namespace script
