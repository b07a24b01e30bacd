// The rule-table reading shared by the rule readers of the engine.
#include "rules/RuleTables.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "rules/clsSharedData.h"

namespace rules {

RulesDatabase::RulesDatabase(const clsSharedData &shared)
    : db_(shared.sDatabaseName, platform::db::Access::ReadOnly, shared.sDatabasePass) {}

platform::db::Recordset RulesDatabase::query(QStringView sql, const std::vector<platform::db::Value> &values) {
    platform::db::Statement statement(db_, sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, values[i]);
    return platform::db::Recordset(statement);
}

bool Trapped(const std::function<void()> &operation, QString *failure) {
    try {
        operation();
        if (failure)
            failure->clear();
        return true;
    } catch (...) {
        if (failure)
            *failure = platform::Caught().description;
    }
    return false;
}

bool ReadRuleTable(const clsSharedData &shared, QStringView sql, const std::vector<platform::db::Value> &values,
                   const std::function<void(const platform::db::Recordset &, int)> &takeRow, QString *failure) {
    return Trapped(
        [&] {
            RulesDatabase db(shared);
            const platform::db::Recordset rows = db.query(sql, values);
            if (rows.isEmpty())
                throw platform::ComponentError(platform::comperr::kGeneral, platform::comperr::kNoRecordsText);
            for (int row = 0; row < rows.count(); ++row)
                takeRow(rows, row);
        },
        failure);
}

QString ColumnText(const platform::db::Recordset &rows, int row, QStringView column, const QString &nullText) {
    const platform::db::Value &v = rows.value(row, column);
    return v.isNull() ? nullText : v.toText();
}

}  // namespace rules
