// The phantom loops.
#include "analysis/census/PhantomLoops.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <cmath>

namespace modFBPRls {
namespace {

using platform::comperr::kPhantomLoops;

// Collects the loop numbers of phantom terminal loops and superloops and counts both kinds. Loops
// marked N, C or P are taken from the loop list; on a system type holding "34", a superloop is
// replaced by its equivalents from the reference database.
bool IsPhantomMark(const QString &flag) { return flag == u"N" || flag == u"C" || flag == u"P"; }

// The loop number: the numeric value of the last three characters of LoopNo, as it reads.
double LoopNumber(const tLoop &loop) { return vb::Val(loop.LoopNo.right(3)); }

// The collection's item of a loop number: a whole number as an integer, any other as it reads.
QVariant LoopItem(const tLoop &loop) {
    // Only the last three characters count, so "1024" gives 24. The size test keeps the conversion
    // within the range of an int.
    const double n = LoopNumber(loop);
    if (n == std::trunc(n) && std::fabs(n) < 2147483648.0)
        return vb::NearestWholeOf<int>(n);
    return n;
}

}  // namespace

// Both counters restart at zero, but phantoms is only appended to, so items already in it stay.
void GetPhantomLoops(Environment &env, QVariantList &phantoms, const std::vector<tLoop> &loops, int16_t &termLoops,
                     int16_t &superloops, const QString &sysType, bool noCequ) {
    platform::RaisingAs(kPhantomLoops, {}, [&] {
        if (noCequ)
            return;
        refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
        termLoops = 0;
        superloops = 0;
        const bool small = sysType.contains(u"34");
        for (const tLoop &loop : loops) {
            if (loop.LoopType.isEmpty() || !IsPhantomMark(loop.Flag))
                continue;
            if (loop.LoopType == u"TERD" || loop.LoopType == u"TERM" || loop.LoopType == u"TERQ") {
                ++termLoops;
                phantoms.append(LoopItem(loop));
            } else if (loop.LoopType == u"SUPL") {
                ++superloops;
                if (!small) {
                    phantoms.append(LoopItem(loop));
                    continue;
                }
                // One superloop may add several items here, each as text rather than a number,
                // though it raises the superloop count by one.
                platform::db::Statement st(session.database(),
                                           u"SELECT EQUIV FROM PHANTOM_REF WHERE SUPL = ? ORDER BY rowid");
                st.bindAll({LoopNumber(loop)});
                bool any = false;
                while (st.step()) {
                    phantoms.append(st.column(0).toText());
                    any = true;
                }
                // A superloop without equivalents stops the run, as its loops would otherwise be
                // missing from the list unnoticed.
                if (!any)
                    throw platform::ComponentError(
                        kPhantomLoops, QStringLiteral("No data found in the database for Superloop = ") + loop.LoopNo);
            }
        }
    });
}

}  // namespace modFBPRls
