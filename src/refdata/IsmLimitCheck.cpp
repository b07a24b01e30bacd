// Limits of ISM_DEFAULT against the reported ISM values.
#include "refdata/IsmLimitCheck.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "rules/clsISM.h"
#include "state/Environment.h"

namespace TLMAIN {
namespace {

QString SupportText() {
    return QStringLiteral("Please contact your local Trelvane support for assistance");
}

}  // namespace

QString IsmDefaultSystemKey(const QString &systemType, bool miniChassis) {
    if (!systemType.contains(u"34"))
        return QStringLiteral("LARGE");
    return miniChassis ? QStringLiteral("VANTA34CMINI") : QStringLiteral("VANTA34C");
}

bool GetExceededIsmLimits(Environment &env, state::Array2D<QString> &result, const QString &systemType,
                          const QString &targetRelease, const std::vector<std::shared_ptr<clsISM>> &isms,
                          bool miniChassis) {
    int exceeded = 0;
    try {
        refdata::RefDbSession session(env, env.gsScriptsDbPath, platform::db::Access::ReadOnly);
        result.redim(2, 0);
        const QString systemKey = IsmDefaultSystemKey(systemType, miniChassis);
        platform::db::Statement st(session.database(),
                                   u"SELECT MAX_LIMIT FROM ISM_DEFAULT WHERE TARGET_RELEASE = ? "
                                   u"AND TARGET_SYSTEM_TYPE = ? AND ISM_NAME = ? ORDER BY rowid");
        for (const std::shared_ptr<clsISM> &object : isms) {
            if (!object || !object->bVisibleInSummary)
                continue;
            const clsISM &ism = *object;
            st.reset();
            st.bindAll({targetRelease, systemKey, ism.sName});
            if (!st.step())
                throw platform::ComponentError(
                    platform::comperr::kExceededIsmLimits,
                    platform::comperr::kIsmLimitsReadText + QStringLiteral("\r") + SupportText(),
                    QStringLiteral("GetExceededIsmLimits"));
            const platform::db::Value limit = st.column(0);
            if (limit.isNull())
                throw platform::VbError(platform::vberr::kInvalidUseOfNull,
                                        QStringLiteral("Invalid use of Null: ISM_DEFAULT.MAX_LIMIT of %1 is empty")
                                            .arg(ism.sName));
            const QString limitText = limit.toText();
            if (limitText == u"N/A")
                throw platform::ComponentError(
                    platform::comperr::kExceededIsmLimits,
                    QStringLiteral("ISM Limit for %1 is not set in the database").arg(ism.sName) + u'\r' + SupportText(),
                    QStringLiteral("GetExceededIsmLimits"));
            if (vb::Val(limitText) < vb::Val(ism.sReported)) {
                result(0, exceeded) = ism.sName;
                result(1, exceeded) = limitText;
                result(2, exceeded) = ism.sReported;
                ++exceeded;
                result.redim(2, exceeded, true);
            }
        }
    } catch (const platform::Error &e) {
        platform::Prompter::instance().message(e.description(), platform::Buttons::OK, platform::Icon::Critical,
                                               env.gsAppTitle);
        throw;
    }
    if (exceeded == 0)
        return true;
    result.redim(2, exceeded - 1, true);
    return false;
}

}  // namespace TLMAIN
