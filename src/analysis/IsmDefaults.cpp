/*
 * Supplies the default ISM values for a target release and decides whether the feature-based
 * packaging output applies. ReadIsmDefaults looks up one row per ISM object, using the key from
 * IsmDefaultSystemKey, and longOf converts the stored value under strict rules. UseFbpPackaging is
 * independent of the database and only combines the route flag with release and region.
 */
#include "analysis/IsmDefaults.h"

#include "analysis/RegionRules.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/RefDatabases.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"

#include <limits>

namespace {

constexpr double kFbpAsiaRelease = 24.2;

// A DFLT_VALUE as a Long, as the runtime converts a field: Null and a text that is no number
// fail, a number outside the Long range overflows.
int32_t longOf(const platform::db::Value &v) {
    if (v.isNull())
        throw platform::VbError(platform::vberr::kInvalidUseOfNull);
    // The range is tested before the cast, which would otherwise change the number silently:
    // 2147483648 raises Overflow here.
    if (const int64_t *n = v.integer()) {
        if (*n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
            throw platform::VbError(platform::vberr::kOverflow);
        return static_cast<int32_t>(*n);
    }
    if (const double *d = v.real())
        return vb::CLng(*d);
    return vb::CLng(*v.text());
}

}  // namespace

namespace ModNonFBP {

// "34" may stand anywhere in the type; without it the mini flag has no effect.
QString IsmDefaultSystemKey(const QString &sysType, bool miniSystem) {
    if (!sysType.contains(u"34"))
        return QStringLiteral("LARGE");
    return miniSystem ? QStringLiteral("VANTA34CMINI") : QStringLiteral("VANTA34C");
}

void ReadIsmDefaults(Environment &env, const QString &sTargetRelease, const QString &sysType,
                     std::vector<std::shared_ptr<clsISM>> &aISMs, bool bMiniSystem) {
    platform::RaisingAs(platform::comperr::kIsmDefaults, {}, [&] {
        const QString key = IsmDefaultSystemKey(sysType, bMiniSystem);
        refdata::RefDbSession session(env, env.gsScriptsDbPath, platform::db::Access::ReadOnly);
        // One prepared statement serves all objects. It is declared after the session and so is
        // destroyed before the session that owns its database.
        platform::db::Statement st(session.database(),
                                   u"select DFLT_VALUE from ISM_DEFAULT where TARGET_RELEASE = ? and "
                                   u"TARGET_SYSTEM_TYPE = ? and ISM_NAME = ? order by rowid");
        for (const std::shared_ptr<clsISM> &ism : aISMs) {
            if (!ism)
                throw platform::VbError(platform::vberr::kObjectVariableNotSet);
            // The statement still holds the previous object's run, so it is reset before new
            // values are bound.
            st.reset();
            st.bindAll({sTargetRelease, key, ism->sName});
            const platform::db::Recordset rows(st);
            if (rows.isEmpty())
                throw platform::ComponentError(platform::comperr::kIsmDefaults,
                                               QStringLiteral("Reading ISM defaults from the database"));
            // If several rows match, the one with the lowest rowid counts, because of the query's
            // order.
            ism->lgDefault = longOf(rows.value(0, 0));
        }
    });
}

bool UseFbpPackaging(const LoadState &state, const QString &sRelease, const QString &sSalesRegion,
                     const QString &sSystemType) {
    (void)sSystemType;  // callers pass it; the answer does not depend on it
    // Five characters cover RR.II and drop a trailing letter: "24.20B" gives 24.2 and reaches the
    // limit, while "24.08" gives 24.08 and stays below it.
    const double release = vb::Val(vb::Left(sRelease, 5));
    const bool asiaFromFbp =
        release >= kFbpAsiaRelease && (sSalesRegion == analysis::kRegionJapan || sSalesRegion == analysis::kRegionAsiaPac);
    const bool specialCase = modTools::IsRegionSpecialCase(state);
    // For "JAPAN" at "25.40" the answer is false even when the route flag is set; at "24.10" the
    // flag and the special case decide.
    return state.control.gbGotoFbp && !asiaFromFbp && !specialCase;
}

}  // namespace ModNonFBP
