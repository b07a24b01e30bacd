// The network loops of a large system: the per-loop usage table gaLoopUsage (one key per loop
// number 0 to 255) and its summary by key and network group.
//
//   network shelf s        loops 16s .. 16s+15   (s = 0 .. 15)
//   loop pair i            loops 2i, 2i+1
//   superloop position i   loops 4i .. 4i+3
//   network group g        loops 32g .. 32g+31   (two shelves)
//
// The steps run in this order for large systems: GetNetworkGroups, (GetMaxLoops), BuildLoopTable,
// MarkSpareLoops, MarkSpareSlots, BuildLoopSummary.
#pragma once

#include "state/Census.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// Marks the missing network shelves (error 280, comperr::kNetworkGroups):
//  - The table becomes 256 empty entries and maxLoops 256.
//  - From the PERS marker on, for each shelf s = 0 .. 15 in turn, the line holding "STAT PER s" is
//    found, then the shelf's status line: the first line after it holding (as written) one of
//    "***ISMEXTRACT##", "NPR", "UNEQ", "DSBL", "ENBL", or the file's last line.
//  - The shelf is present when the upper-cased status line holds "ENBL", or "DSBL" and "RESPONDING"
//    without "NOT". A missing shelf's 16 entries become "NOSHELF", each lowering maxLoops by 1.
void GetNetworkGroups(const analysis::SectionIndex &index, QStringList &usage, int16_t &maxLoops);

// Enters every loop of the common-equipment table (error 229, comperr::kLoopTable); with noCequ
// nothing. An element without a loop type (the one empty element of a CEQU block without loops) is
// skipped. Loops marked C, N or P are phantoms, V virtual; an unflagged loop on a missing shelf
// turns its entry into "NOSHELF*D" and fails; a group of entries running past 255 (a SUPL at 253)
// fails with the out-of-range text.
void BuildLoopTable(const std::vector<tLoop> &loops, QStringList &usage, bool noCequ);

// Marks the free partner of each half-used pair "SPARE" + the partner's key (for the spare-able
// keys), and both loops of a wholly free pair "SPARESLOT" (error 281); with noCequ nothing.
void MarkSpareLoops(QStringList &usage, bool noCequ);

// Marks the first loop of each superloop position whose two pairs are wholly free "SPARESLOOP"
// (error 282); with noCequ nothing.
void MarkSpareSlots(QStringList &usage, bool noCequ);

// The counters the loop summary sets.
struct LoopCounters {
    int16_t &spareLoops;
    int16_t &spareSuperloops;
    int16_t &addableNetworkGroups;
    int16_t &maxLoops;
    int16_t &xctCards;
    int16_t &spareConfLoops;
    int16_t &spareTdsLoops;
};

// The 37 keyed rows of the summary (row 37 stays without a key), in their order.
const QStringList &LoopSummaryKeys();

// Counts the usage table by key and network group into rows 0 to 37 and sets the counters (error
// 283); with noCequ nothing changes:
//  - spareLoops grows by the totals of the SPARE rows; spareSuperloops, spareTdsLoops and
//    spareConfLoops are the totals of SPARESLOOP, SPARETDS and SPARECONF; xctCards is the XCT
//    total halved, rounded half to even.
//  - maxLoops, only when 0, becomes the loops counted in rows 0 to 33.
//  - addableNetworkGroups, from N loops on missing shelves: N/32 - 3 on a type holding "89"
//    without package 365 or holding "78", N/32 on a type holding "89" with it (rounded half to
//    even), never below 0; any other type leaves it.
void BuildLoopSummary(std::vector<tLoopSummary> &summary, const QStringList &usage, const LoopCounters &counters,
                      const QString &sysType, bool pkg365, bool noCequ);

}  // namespace modFBPRls
