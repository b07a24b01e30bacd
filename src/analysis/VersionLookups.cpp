/*
 * Reads the VERSION table in both directions, each call with one query on a session of its own, so
 * the calls share only the database path. Just the first row the statement yields is read.
 */
#include "analysis/VersionLookups.h"

#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <cmath>
#include <limits>

namespace analysis {

std::optional<QString> GenericOfSystem(Environment &env, const QString &system, const QString &cpu) {
    // The session is declared first, so the statement is destroyed before the database closes.
    refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
    platform::db::Statement st(session.database(),
                               u"select VERSION from VERSION where (SYSTEM = ? or OPTION = ?) and CPU = ? order by rowid");
    st.bindAll({system, system, cpu});
    if (!st.step())
        return std::nullopt;
    return st.column(0).toText();
}

std::optional<SystemAndCpu> SystemCpuOfGeneric(Environment &env, const QString &generic) {
    if (!vb::IsNumeric(generic))
        throw platform::VbError(platform::vberr::kTypeMismatch);
    const double number = vb::CDbl(generic);
    // Half the 64-bit maximum keeps the cast below in range, since the maximum itself rounds up to
    // 2^63 as a double. "11" passes, while "11.5" differs from its floor 11 and fails.
    if (number != std::floor(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<int64_t>::max() / 2))
        throw platform::VbError(platform::vberr::kTypeMismatch);

    refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
    platform::db::Statement st(session.database(), u"select SYSTEM, CPU from VERSION where VERSION = ? order by rowid");
    st.bindAll({platform::db::Value(static_cast<long long>(number))});
    if (!st.step())
        return std::nullopt;
    return SystemAndCpu{st.column(0).toText(), st.column(1).toText()};
}

}  // namespace analysis
