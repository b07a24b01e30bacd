// A generated sample capture taken through the steps of a load that exist as readers: the
// preparation of the working copy, the identity readers, the system type, the memory and the
// hardware census, with the region, the load request and the program's environment filled as the
// load fills them. What it gives stands in for the load until the load driver itself runs in tests.
#pragma once

#include "loggen/SystemDescription.h"

#include <QString>

struct LoadState;

namespace reporttest {

// Loads the description's capture, written to workFolder, into the state. The state's database
// paths must name readable reference databases. The LOG file's name in the load request is
// logFileName. Every reader error fails the calling test through an exception.
void LoadSample(LoadState &state, const loggen::SystemDescription &system, const QString &workFolder,
                const QString &logFileName);

}  // namespace reporttest
