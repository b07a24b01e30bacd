// The ISM limit check of the order output for the regions NA and CALA: which ISMs shown in the
// summary report a value above the limit that ISM_DEFAULT (TLScripts61.mdb) sets for the target
// release and system class.
#pragma once

#include "state/Array2D.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class clsISM;
struct Environment;

namespace TLMAIN {

// The system class key of ISM_DEFAULT: "VANTA34CMINI" for a type containing "34" on the mini
// chassis, "VANTA34C" for the other "34" types, "LARGE" otherwise.
QString IsmDefaultSystemKey(const QString &systemType, bool miniChassis);

// Reads the limit of each named ISM from ISM_DEFAULT (TLScripts61.mdb) for the target release and
// system class key, in order, and hands it to visit with the name's index, as MAX_LIMIT holds it.
// A missing row or a limit of "N/A" fails with error 2003 (source: the caller's name), an empty
// limit with "Invalid use of Null"; any failure is shown in a box (critical icon, title
// gsAppTitle) and then passed on with its number and text.
void ReadIsmDefaultLimits(Environment &env, const QString &targetRelease, const QString &systemKey,
                          const QStringList &names, const QString &source,
                          const std::function<void(int index, const QString &limit)> &visit);

// The ISMs are the load's ISM objects (gaISMs) in their fixed order; of each the check reads the
// name, whether the summary shows it and the value reported in the order. An element that holds
// no object (the placeholder a reset leaves) is passed over.
// True when no ISM shown in the summary reports more than its limit; the result list then holds
// rows 0 to 2 of one empty column. False when some do: the list holds one column per exceeded ISM,
// in ISM order, with the name (row 0), the limit as MAX_LIMIT holds it (row 1) and the reported
// value (row 2). A missing limit row or a limit of "N/A" fails with error 2003; any failure is
// shown in a box (critical icon, title gsAppTitle) and then passed on with its number and text.
bool GetExceededIsmLimits(Environment &env, state::Array2D<QString> &result, const QString &systemType,
                          const QString &targetRelease, const std::vector<std::shared_ptr<clsISM>> &isms,
                          bool miniChassis);

}  // namespace TLMAIN
