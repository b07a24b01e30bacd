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

void ReadIsmDefaultLimits(Environment &env, const QString &targetRelease, const QString &systemKey,
                          const QStringList &names, const QString &source,
                          const std::function<void(int index, const QString &limit)> &visit) {
    try {
        refdata::RefDbSession session(env, env.gsScriptsDbPath, platform::db::Access::ReadOnly);
        platform::db::Statement st(session.database(),
                                   u"SELECT MAX_LIMIT FROM ISM_DEFAULT WHERE TARGET_RELEASE = ? "
                                   u"AND TARGET_SYSTEM_TYPE = ? AND ISM_NAME = ? ORDER BY rowid");
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            st.reset();
            st.bindAll({targetRelease, systemKey, name});
            if (!st.step())
                throw platform::ComponentError(platform::comperr::kExceededIsmLimits,
                                               platform::comperr::kIsmLimitsReadText + QStringLiteral("\r") + SupportText(),
                                               source);
            const platform::db::Value limit = st.column(0);
            if (limit.isNull())
                throw platform::VbError(platform::vberr::kInvalidUseOfNull,
                                        QStringLiteral("Invalid use of Null: ISM_DEFAULT.MAX_LIMIT of %1 is empty").arg(name));
            const QString limitText = limit.toText();
            if (limitText == u"N/A")
                throw platform::ComponentError(
                    platform::comperr::kExceededIsmLimits,
                    QStringLiteral("ISM Limit for %1 is not set in the database").arg(name) + u'\r' + SupportText(), source);
            visit(i, limitText);
        }
    } catch (const platform::Error &e) {
        platform::Prompter::instance().message(e.description(), platform::Buttons::OK, platform::Icon::Critical,
                                               env.gsAppTitle);
        throw;
    }
}

bool GetExceededIsmLimits(Environment &env, state::Array2D<QString> &result, const QString &systemType,
                          const QString &targetRelease, const std::vector<std::shared_ptr<clsISM>> &isms,
                          bool miniChassis) {
    std::vector<const clsISM *> shown;
    QStringList names;
    for (const std::shared_ptr<clsISM> &object : isms)
        if (object && object->bVisibleInSummary) {
            shown.push_back(object.get());
            names << object->sName;
        }
    int exceeded = 0;
    result.redim(2, 0);
    ReadIsmDefaultLimits(env, targetRelease, IsmDefaultSystemKey(systemType, miniChassis), names,
                         QStringLiteral("GetExceededIsmLimits"), [&](int index, const QString &limitText) {
                             const clsISM &ism = *shown[index];
                             if (vb::Val(limitText) < vb::Val(ism.sReported)) {
                                 result(0, exceeded) = ism.sName;
                                 result(1, exceeded) = limitText;
                                 result(2, exceeded) = ism.sReported;
                                 ++exceeded;
                                 result.redim(2, exceeded, true);
                             }
                         });
    if (exceeded == 0)
        return true;
    result.redim(2, exceeded - 1, true);
    return false;
}

}  // namespace TLMAIN
