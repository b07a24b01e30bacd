// The program's name and version, as shown in titles.
#pragma once

#include <QString>

namespace platform {

constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 1;
// The revision number, shown by the splash and About window ("Trelvane Ver.6.1.4").
constexpr int kVersionRevision = 4;
// The bare application name, the title of a box shown without one.
inline QString AppName() { return QStringLiteral("Trelvane"); }
// "Trelvane <major>.<minor>", the caption of every message box.
inline QString AppTitle() { return AppName() + QStringLiteral(" %1.%2").arg(kVersionMajor).arg(kVersionMinor); }

}  // namespace platform
