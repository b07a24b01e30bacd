// The superloops and IPE controllers of a large system: the LD 97 listings TYPE SUPL and TYPE XPE.
//
//   SUPL  TYPE  SIDE  CTL1  SEGS  CTL2  SEGS
//   016   LEFT        01    0 3   -
//   020   RGHT        02    0 1   03    0 1
//   032   FIBR  LEFT  05    0 3   -
//   096   VIRTUAL
//
//   XPEC SEG SEG SEG SEG TYPE    DIS
//   01 016 016 016 016 STDXPEC NO
#pragma once

#include "state/Census.h"

#include <vector>

class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// Reads the superloop listing into the table (error 226, comperr::kSuperloops):
//  - The table starts as one empty record and gets one more after each superloop, so n superloops
//    give n + 1 records, the last empty. With skip (no SUP section) nothing is read.
//  - Reading ends after the line holding "REQ", at the next marker line or at the end of the file.
//  - Lines holding VIRTUAL or PHANTOM, and lines whose trimmed form does not begin with a number
//    of three characters, are passed over.
//  - The word after the number is the side (LEFT, RIGHT, RGHT: type "STD") or the type, followed
//    by the side; then the first controller field ("-": "N/A"), its range "a b" (count b - a + 1),
//    the second controller field ("-" or a non-digit: "N/A") and its range.
//  - A first controller field with anything but digits and "-" fails with "LD 32 XPEC - Controller
//    number missing for Superloop <n>"; a number that cannot be read and a missing second field
//    fail with a text naming the line.
void GetSuperloops(const analysis::SectionIndex &index, std::vector<tSuperloop> &superloops, bool skip);

// Reads the controller listing into the module table, indexed by controller number (error 227,
// comperr::kControllers); with noSup or noXpe nothing is done:
//  - The table starts as one empty record and grows to the highest controller; skipped numbers
//    keep empty records. Every record ends with module type "STD".
//  - A line whose trimmed form begins with a two-character number is a controller: four segment
//    fields (a number must name a superloop of the table, else "Segment does not match
//    Superloop"), the controller type ("UNKNOWN" when blank) and the disable column (YES or NO,
//    else a failure). After a heading (a line holding the word "DIS", whatever its other words and
//    spacing) the value is the word under its DIS (the nearest to it among the words after the
//    segments) and the type what stands between the segments and that value; where there is no
//    heading, or that word is neither YES nor NO, the type (7 characters) and the value are read
//    at 19 and 27 from the line's first non-blank character.
//  - The module is usable when a segment names a superloop and it is not disabled; an unusable
//    module gets a warning that it is disabled or has no superloop.
//  - Reading ends as for the superloops.
void GetControllers(const analysis::SectionIndex &index, std::vector<tIPEModule> &modules,
                    const std::vector<tSuperloop> &superloops, bool noXpe, bool noSup, LoadContext &context);

}  // namespace modFBPRls
