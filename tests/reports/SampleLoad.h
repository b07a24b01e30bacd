// A generated sample capture loaded through the real load road without a window (the load request
// and the FBP load driver, as "/l <file>" does), its questions answered as a user of the samples
// answers them: Yes to the small system's upgrade route, OK to the box that shows what loaded.
#pragma once

#include "loggen/SystemDescription.h"

#include <QString>

struct LoadState;

namespace reporttest {

// Loads the description's capture, written to workFolder, into the state, with the site location
// France. The LOG file's name in the load request is then logFileName. A load that does not end
// loaded throws std::runtime_error naming how it ended.
void LoadSample(LoadState &state, const loggen::SystemDescription &system, const QString &workFolder,
                const QString &logFileName);

// Puts the paths of the machine that loaded the state (databases, bookmark files, working copy)
// in the places of an installed program of user "engineer", so a fixture made anywhere is the same.
void NormaliseForFixture(LoadState &state, const QString &sampleName);

}  // namespace reporttest
