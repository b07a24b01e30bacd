// The hardware census of a load state as text, one value per line in a fixed order, for golden
// files: every census table with its bounds and every field of every element, every counter and
// flag, the terminal's tables, the questions asked (gaAnswers) and the load's errors.
//
//   gaLoops 0 to 1
//   gaLoops(0).LoopType "TERM"
//   gaLoops(0).LoopNo "000"
//   gaLoops(0).Flag " "
//   ...
//   giTermLoops 1
//
// Texts are written in double quotes (so blanks show), numbers and flags as they are. The
// unconfigured-units table belongs to the load driver; it is written when one is given.
#pragma once

#include "state/Array2D.h"

#include <QString>

struct LoadState;

namespace testsupport {

QString CensusDump(const LoadState &state, const state::Array2D<QString> *unconfiguredUnits = nullptr);

// Compares a dump with the golden file tests/fixtures/census/<name>.txt. With the environment
// variable TRELVANE_UPDATE_GOLDEN=1 the file is written instead (then checked by hand and committed).
// Returns an empty text when they agree, else the first line that differs.
QString CompareWithGolden(const QString &name, const QString &dump);

}  // namespace testsupport
