// Dispatch of script calls to C++ members through member tables, the argument conversions for
// declared types, and the Collection object.
#include "platform/script/HostObject.h"

#include "platform/script/ScriptError.h"

#include <unordered_set>

namespace script {
namespace {

// Turns a script's read, call or assignment of a member into a C++ call by looking the name up in
// the object's member table and running the function stored there. HostObject's four operations
// find a table entry and pass it to invokeGet or invokePut, which hand any arguments a property
// cannot take to the default member of the object it holds. The As* functions convert script
// values to C++ types and report failures as DispatchError. Collection builds on the same dispatch
// with its own table, and keeps a count of nested collections beside its items so that it can
// refuse cycles. Names are case-folded both when stored and when looked up, so the two must keep
// using the same folding.
QString foldName(QStringView name) { return name.toString().toCaseFolded(); }

// Calls one member with the arguments a script gave it.
Value invokeGet(HostObject &self, const MemberTable::Member &m, Args args) {
    if (m.call) {
        const int n = static_cast<int>(args.size());
        // Checked before the call because the member functions index their arguments directly:
        // Collection's Add reads args[0] relying on its declared range of 1 to 1.
        if (n < m.minArgs || n > m.maxArgs)
            throw DispatchError(err::kWrongArguments);
        return m.call(self, args);
    }
    if (!m.get)
        throw DispatchError(err::kNotSupported);
    Value v = m.get(self);
    if (args.empty())
        return v;
    // A property without parameters that is given arguments hands them to the default member of
    // the object it holds: colSystemISMs(3) is colSystemISMs.Item(3).
    if (v.isObject() && v.object())
        return v.object()->getDefault(args);
    throw DispatchError(err::kWrongArguments);
}

// With no arguments this is a plain property write; with arguments the value goes to the default
// member of the object the property holds, so items(3) = x reads items and then calls putDefault
// on it. A method has no getter, so assigning to it with arguments ends in the wrong-arguments
// error.
void invokePut(HostObject &self, const MemberTable::Member &m, Args args, const Value &value) {
    if (args.empty()) {
        if (!m.set)
            throw DispatchError(m.call ? err::kNotSupported : err::kWrongArguments);
        m.set(self, value);
        return;
    }
    if (m.get) {
        const Value v = m.get(self);
        if (v.isObject() && v.object()) {
            v.object()->putDefault(args, value);
            return;
        }
    }
    throw DispatchError(err::kWrongArguments);
}

// The value an argument conversion works on: a left-out argument is an error, an object stands
// for its default value, Null converts to no declared type.
Value argumentValue(const Value &v) {
    if (v.isMissing())
        throw DispatchError(err::kArgumentNotOptional);
    Value r = v.isObject() ? Resolve(v) : v;
    // Tested after Resolve, so an object whose default value is Null is refused just like a plain
    // Null.
    if (r.isNull())
        throw DispatchError(err::kTypeMismatch);
    return r;
}

// Runs a conversion of platform/vb and reports its failure as a dispatch error, so that the
// script names the member whose argument did not convert.
template <class F>
auto converted(F &&convert) {
    try {
        // A DispatchError passes through as it is. It derives from platform::Error, so this
        // handler has to stand before the general one, which keeps only the error's number and
        // takes the description from ErrorText.
        return convert();
    } catch (const DispatchError &) {
        throw;
    } catch (const platform::Error &e) {
        throw DispatchError(e.number());
    }
}

}  // namespace

DispatchError::DispatchError(int number)
    : platform::Error(number, ErrorText(number), ScriptError::runtimeSource()) {}

HostObject::~HostObject() = default;

QString HostObject::typeName() const { return QStringLiteral("Object"); }

// Without an override there is no table, and the four default operations then raise kNotSupported.
const MemberTable *HostObject::memberTable() const { return nullptr; }

Value HostObject::get(QStringView name, Args args) {
    const MemberTable *table = memberTable();
    const MemberTable::Member *m = table ? table->find(name) : nullptr;
    if (!m)
        throw DispatchError(err::kNotSupported);
    return invokeGet(*this, *m, args);
}

void HostObject::put(QStringView name, Args args, const Value &value) {
    const MemberTable *table = memberTable();
    const MemberTable::Member *m = table ? table->find(name) : nullptr;
    if (!m)
        throw DispatchError(err::kNotSupported);
    invokePut(*this, *m, args, value);
}

Value HostObject::getDefault(Args args) {
    const MemberTable *table = memberTable();
    const MemberTable::Member *m = table ? table->defaultMember() : nullptr;
    if (!m)
        throw DispatchError(err::kNotSupported);
    return invokeGet(*this, *m, args);
}

void HostObject::putDefault(Args args, const Value &value) {
    const MemberTable *table = memberTable();
    const MemberTable::Member *m = table ? table->defaultMember() : nullptr;
    if (!m)
        throw DispatchError(err::kNotSupported);
    invokePut(*this, *m, args, value);
}

// ---- MemberTable ----

void MemberTable::add(Member member) {
    const QString key = foldName(member.name);
    // A replacement goes into the old slot, so the indexes in byName_ and default_ stay right, and
    // a replaced default member remains the default.
    if (const auto it = byName_.constFind(key); it != byName_.cend()) {
        members_[static_cast<std::size_t>(*it)] = std::move(member);
        return;
    }
    byName_.insert(key, static_cast<int>(members_.size()));
    members_.push_back(std::move(member));
}

// The member must already have been added: an unknown name stores -1, which leaves the table with
// no default member.
void MemberTable::setDefault(QStringView name) { default_ = byName_.value(foldName(name), -1); }

// The pointer leads into the members_ vector, so a later add() may invalidate it.
const MemberTable::Member *MemberTable::find(QStringView name) const {
    const auto it = byName_.constFind(foldName(name));
    return it == byName_.cend() ? nullptr : &members_[static_cast<std::size_t>(*it)];
}

const MemberTable::Member *MemberTable::defaultMember() const {
    return default_ < 0 ? nullptr : &members_[static_cast<std::size_t>(default_)];
}

// ---- argument conversions ----

QString AsString(const Value &v) {
    return converted([&] { return ToString(argumentValue(v)); });
}

int16_t AsInteger(const Value &v) {
    return converted([&] { return ToInteger(argumentValue(v)); });
}

int32_t AsLong(const Value &v) {
    return converted([&] { return ToLong(argumentValue(v)); });
}

double AsDouble(const Value &v) {
    return converted([&] { return ToDouble(argumentValue(v)); });
}

bool AsBoolean(const Value &v) {
    return converted([&] { return ToBoolean(argumentValue(v)); });
}

// Does not go through argumentValue, which would replace the object by its default value. The
// result may be a null reference, for Nothing, so callers must test it before use.
ObjectRef AsObject(const Value &v) {
    if (v.isMissing())
        throw DispatchError(err::kArgumentNotOptional);
    if (!v.isObject())
        throw DispatchError(err::kObjectRequired);
    return v.object();
}

// ---- Collection ----

QString Collection::typeName() const { return QStringLiteral("Collection"); }

namespace {

// The collection a value holds, or nullptr.
const Collection *collectionIn(const Value &v) {
    return v.isObject() ? dynamic_cast<const Collection *>(v.object().get()) : nullptr;
}

}  // namespace

void Collection::append(Value item) {
    // Taken before item is moved away. The pointer stays good because the stored item keeps the
    // collection alive, and the cycle test runs before anything is changed.
    const Collection *nested = collectionIn(item);
    if (nested && reachedFrom(*nested))
        throw platform::VbError(err::kInvalidProcedureCall, ErrorText(err::kInvalidProcedureCall));
    items_.push_back(std::move(item));
    if (nested)
        ++nested_[nested];
}

// Example: A holds B, and A is being added to B. The walk starts at A, finds B among its nested
// collections, and B is this, so the add is refused. Adding a collection to itself matches on the
// first step.
bool Collection::reachedFrom(const Collection &other) const {
    // Over the nested collections only, each visited once, without recursion.
    std::vector<const Collection *> pending{&other};
    // Marks collections when they are queued, so one held by several others is walked only once.
    std::unordered_set<const Collection *> seen{&other};
    while (!pending.empty()) {
        const Collection *c = pending.back();
        pending.pop_back();
        if (c == this)
            return true;
        for (const auto &entry : c->nested_)
            if (seen.insert(entry.first).second)
                pending.push_back(entry.first);
    }
    return false;
}

void Collection::clear() {
    items_.clear();
    // The keys are raw pointers that only the items keep alive, so both containers are emptied
    // together.
    nested_.clear();
}

const Value &Collection::at(int position) const {
    // With three items, positions 1 to 3 map to indexes 0 to 2, while 0 and 4 raise the error.
    if (position < 1 || position > count())
        throw platform::VbError(err::kSubscriptOutOfRange, ErrorText(err::kSubscriptOutOfRange));
    return items_[static_cast<std::size_t>(position - 1)];
}

void Collection::removeAt(int position) {
    // at() checks the range first, so the erase below never sees a bad position. The count is
    // lowered while the item still keeps the nested collection alive; one added twice stays in
    // nested_ until its second removal.
    if (const Collection *nested = collectionIn(at(position))) {
        const auto it = nested_.find(nested);
        if (--it->second == 0)
            nested_.erase(it);
    }
    items_.erase(items_.begin() + (position - 1));
}

int Collection::positionOf(const Value &index) const {
    // Resolved before the text test, so an object whose default value is a text is refused as
    // well, even a text such as "2" that AsLong could convert.
    const Value r = Resolve(index);
    // The language's collections take a text as a key; this one has no keys.
    if (r.isString())
        throw platform::VbError(err::kInvalidProcedureCall, ErrorText(err::kInvalidProcedureCall));
    return AsLong(r);
}

const MemberTable *Collection::memberTable() const {
    // Built once, on the first call, and shared by all collections. The default is named last
    // because Item has to be in the table by then.
    static const MemberTable table =
        Members<Collection>()
            .method(QStringLiteral("Add"), 1, 1,
                    [](Collection &self, Args args) {
                        self.append(args[0]);
                        return Value();
                    })
            .method(QStringLiteral("Count"), 0, 0,
                    [](Collection &self, Args) { return Value::Long(self.count()); })
            .method(QStringLiteral("Item"), 1, 1,
                    [](Collection &self, Args args) { return self.at(self.positionOf(args[0])); })
            .method(QStringLiteral("Remove"), 1, 1,
                    [](Collection &self, Args args) {
                        self.removeAt(self.positionOf(args[0]));
                        return Value();
                    })
            .defaultMember(QStringLiteral("Item"));
    return &table;
}

}  // namespace script
