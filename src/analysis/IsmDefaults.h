// The ISM defaults of the target release and the gate of the feature-based packaging output.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class clsISM;
struct Environment;
struct LoadState;

namespace ModNonFBP {

// Gives every ISM object its default (lgDefault) for the target release, read from ISM_DEFAULT
// of the rules database by release, system key and the object's name as spelled ("TMDI " keeps its
// blank). The system key is "LARGE" for a type without "34", else "VANTA34CMINI" for the mini
// chassis and "VANTA34C". The objects are done in index order; an object without a row, or any
// other failure, stops there with error 292 (comperr::kIsmDefaults): "Reading ISM defaults from
// the database" for a missing row, the failure's own text otherwise. The objects done before
// keep their new defaults. The database is closed on every path.
void ReadIsmDefaults(Environment &env, const QString &sTargetRelease, const QString &sysType,
                     std::vector<std::shared_ptr<clsISM>> &aISMs, bool bMiniSystem);

// The system key of ISM_DEFAULT for a system type.
QString IsmDefaultSystemKey(const QString &sysType, bool miniSystem);

// Whether the loaded system takes the feature-based packaging output with its wired-for
// allocations: the route chose the FBP route (state.control.gbGotoFbp), the region is neither
// "JAPAN" nor "ASIA-PAC." from release 24.2 on (leading number of the first five characters of
// sRelease), and the regional special case does not hold for the loaded system. The system type
// plays no part.
bool UseFbpPackaging(const LoadState &state, const QString &sRelease, const QString &sSalesRegion,
                     const QString &sSystemType);

}  // namespace ModNonFBP
