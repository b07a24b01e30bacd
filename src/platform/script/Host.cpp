// The script host's operations over the parser and the evaluator, and its last-error record.
#include "platform/script/Host.h"

#include "platform/script/Evaluator.h"
#include "platform/script/Parser.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace script {
namespace {

// The compiled code texts, by text. A compiled tree is never changed once built, so every host
// shares it. The store is emptied when it is full, so rule texts changing over a long session
// cannot make it grow without end.
constexpr qsizetype kMostTexts = 1024;

struct CompiledTexts {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<ast::Program>> programs;
    std::uint64_t compilations = 0;
};

CompiledTexts &Store() {
    static CompiledTexts store;
    return store;
}

std::shared_ptr<ast::Program> Compiled(const QString &code) {
    CompiledTexts &store = Store();
    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        if (const auto known = store.programs.constFind(code); known != store.programs.cend())
            return *known;
        ++store.compilations;
    }
    std::shared_ptr<ast::Program> program = Parse(code);  // a compile error leaves nothing kept
    const std::lock_guard<std::mutex> lock(store.mutex);
    if (store.programs.size() >= kMostTexts)
        store.programs.clear();
    store.programs.insert(code, program);
    return program;
}

}  // namespace

Host::Host() : evaluator_(std::make_unique<Evaluator>()) {}

Host::~Host() = default;

// Runs one operation: the error record starts clean, and a failure is recorded before it is
// passed on, always as a ScriptError.
template <class F>
auto Host::guarded(F &&operation) {
    error_ = ErrorInfo();
    try {
        return operation();
    } catch (const ScriptError &e) {
        error_ = {e.number(), e.description(), e.source(), e.line(), e.column(), e.text()};
        throw;
    } catch (const platform::Error &e) {
        error_ = {e.number(), e.description(), e.source(), 0, 0, QString()};
        throw ScriptError(ScriptError::Kind::Runtime, e.number(), e.description(), e.source(), 0, 0, QString());
    }
}

void Host::reset() {
    guarded([&] { evaluator_->clear(); });
}

void Host::setAllowUI(bool allow) { evaluator_->setAllowUI(allow); }

bool Host::allowUI() const { return evaluator_->allowUI(); }

void Host::addObject(const QString &name, ObjectRef object) {
    guarded([&] { evaluator_->addObject(name, std::move(object)); });
}

void Host::addCode(const QString &code) {
    guarded([&] { evaluator_->load(Compiled(code)); });
}

std::uint64_t Host::compilations() {
    const std::lock_guard<std::mutex> lock(Store().mutex);
    return Store().compilations;
}

Value Host::run(const QString &procedure, std::vector<Value> args) {
    return guarded([&] { return evaluator_->call(procedure, std::move(args)); });
}

}  // namespace script
