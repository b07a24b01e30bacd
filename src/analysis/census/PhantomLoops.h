// The phantom loops of the common-equipment table: the terminal loops and superloops marked "N",
// "C" or "P", whose loop numbers the set-list reader compares with its telephones' TNs.
#pragma once

#include "state/Census.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <vector>

struct Environment;

namespace modFBPRls {

// Collects the phantom loops of the table into phantoms (appended, items may repeat) and counts
// them (error 222, comperr::kPhantomLoops):
//  - With noCequ nothing is done: the counts and the collection keep their values.
//  - TERM, TERD and TERQ loops with a phantom mark add their loop number (the value of the last three
//    characters of LoopNo) and count in termLoops; SUPL loops with one count in superloops and add,
//    on a small system (type holding "34"), the EQUIV texts of their PHANTOM_REF rows in the main
//    reference database (the loop number bound as a number; none: "No data found in the database for
//    Superloop = " and the LoopNo as written), on any other system their loop number.
//  - "V" marks a virtual loop, which is no phantom; an element without a loop type is skipped.
// The database is closed on every path; what was counted and added before a failure stays.
void GetPhantomLoops(Environment &env, QVariantList &phantoms, const std::vector<tLoop> &loops, int16_t &termLoops,
                     int16_t &superloops, const QString &sysType, bool noCequ);

}  // namespace modFBPRls
