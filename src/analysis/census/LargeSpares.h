// The spare capacity of a large system, once its loops, superloops, modules and cards are known:
// XCT cards from spare conference and tone loops, remote-shelf types, spare slots per module and
// per segment of four slots, superloop spares, and the IPE applications installed.
#pragma once

#include "state/Census.h"

#include <QStringList>

class LoadContext;

namespace modFBPRls {

// Works out the figures into the census (error 236, comperr::kLargeSpares); nothing without the
// SUP or XPE listing.
//  - XCT cards: pairs of a spare conference and a spare tone loop; the loops left over are spare
//    loops. Fewer XCT cards than giMaxLoops / 16 is the shortage: a warning and the "XCT
//    Shortage" notice.
//  - A superloop of another type than "STD" gives it to the module of its first controller (a
//    controller beyond the module table fails naming it).
//  - Every usable module: spare slots (16 less the slots its cards take; a remote module whose
//    slots 10 to 15 are empty may be a wall-mounted cabinet, with only 10 slots: the question
//    "Wall Mounted Cabinet", No by default), segment spares with the overflow carried to the next
//    segment, the segment spares added to the superloops the segments name (once per module even
//    when both sides of a superloop name it), and on a "STD" module every run of four unequipped
//    slots from the left as an extra spare.
//  - "STD" superloops serving fewer than 3 modules give their spares to the non-blocking slots;
//    those serving 3 or 4 give an equipable module each.
//  - IPE applications (ZOR and LINK/CCR) with extra spares: the box "Total IPE Applications" asks
//    how many are installed, up to the extra spares; each takes four spare slots. Cancel or an
//    empty answer fails ("Actual number of IPE Application not specified").
// Questions and answers go into answers, the warning into the context's errors.
void ComputeLargeSpares(HardwareCensus &census, QStringList &answers, LoadContext &context);

}  // namespace modFBPRls
