// Helpers of the rules engine's tests: scripts run against host objects in a fresh script host,
// and rules databases built from the project's schema with a few rows of the test's own.
#pragma once

#include "platform/db/DatabaseBuilder.h"
#include "platform/script/Host.h"
#include "platform/script/HostObject.h"
#include "platform/script/ScriptError.h"
#include "platform/script/Variant.h"
#include "support/PrintTexts.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// gtest prints script values with this (texts through support/PrintTexts.h).
namespace script {
inline void PrintTo(const Value &v, std::ostream *os) { *os << DebugText(v).toStdString(); }
}  // namespace script

namespace rulestest {

// Lines joined with CR LF, each line ended by one.
inline QString Lines(const QStringList &lines) {
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The value of "F = <expression>" after the setup lines, in a fresh host that knows the objects,
// or the script error it raises.
using Outcome = std::variant<script::Value, script::ScriptError>;
inline Outcome Evaluate(const std::vector<std::pair<QString, script::ObjectRef>> &objects, const QString &setup,
                        const QString &expression) {
    script::Host host;
    for (const auto &[name, object] : objects)
        host.addObject(name, object);
    try {
        host.addCode(Lines({QStringLiteral("Function F()"), setup, QStringLiteral("F = ") + expression,
                            QStringLiteral("End Function")}));
        return host.run(QStringLiteral("F"));
    } catch (const script::ScriptError &e) {
        return e;
    }
}

inline std::string Describe(const Outcome &o) {
    if (const auto *v = std::get_if<script::Value>(&o))
        return script::DebugText(*v).toStdString();
    const auto &e = std::get<script::ScriptError>(o);
    return "error " + std::to_string(e.number()) + " " + e.description().toStdString();
}

// The password of the protected test databases: not the delivered one, so a reader that ignored
// the password it is given would fail.
inline QString TestPassword() { return QStringLiteral("rules-test-pw"); }

// A rules database in dir built from the project's TLScripts61 schema and the given rows; encrypted
// when a password is given. (Unprotected files open with any password and much faster, so only
// the tests about the password make protected ones.)
inline QString RulesDatabase(const QTemporaryDir &dir, const QString &rowsSql, const QString &name = QStringLiteral("rules.mdb"),
                             const QString &password = QString()) {
    const QString rowsFile = dir.filePath(name + QStringLiteral(".rows.sql"));
    QFile f(rowsFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << rowsFile.toStdString();
    f.write(rowsSql.toUtf8());
    f.close();
    const QString path = dir.filePath(name);
    platform::db::BuildDatabase(
        path, {QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/TLScripts61/00-schema.sql"), rowsFile}, password);
    return path;
}

// The open text stream a procedure writes to ("fromPrjTs"): records what it is given, one entry
// per WriteLine, Write adding to the line in progress.
class RecordingTextStream : public script::HostObject {
public:
    QStringList lines;
    QString pending;  // text written without a line end yet

    QString typeName() const override { return QStringLiteral("TextStream"); }

protected:
    const script::MemberTable *memberTable() const override {
        static const script::MemberTable table =
            script::Members<RecordingTextStream>()
                .method(QStringLiteral("WriteLine"), 0, 1,
                        [](RecordingTextStream &self, script::Args a) {
                            self.lines << self.pending + (a.empty() ? QString() : script::AsString(a[0]));
                            self.pending.clear();
                            return script::Value();
                        })
                .method(QStringLiteral("Write"), 1, 1, [](RecordingTextStream &self, script::Args a) {
                    self.pending += script::AsString(a[0]);
                    return script::Value();
                });
        return &table;
    }
};

}  // namespace rulestest
