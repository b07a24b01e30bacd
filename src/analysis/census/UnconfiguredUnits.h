// The cards with unconfigured voice units: the first two unit lists of a printout (LD 83 LUU or
// LD 20 LUVU, unit type 500 then 2000), one row per card. The file is read from its top without
// markers, so the same reader serves the LOG working copy and the terminal's raw capture.
//
//   REQ  LUVU
//   TYPE 500
//      TN              STATUS
//   UNIT TYPE 500 016 0 02 05 UNUSED
//   REQ  LUVU
//   TYPE 2000
//      TN              STATUS
//   UNIT TYPE 2000 016 0 00 03 UNUSED
//   REQ  PRT
#pragma once

#include "state/Array2D.h"

#include <QString>

#include <cstdint>

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// The table's columns: the list ("500" or "2000"), the card's TN, and one left empty.
inline constexpr int kUnitListColumn = 0;
inline constexpr int kUnitTnColumn = 1;
inline constexpr int kUnitLastColumn = 2;

// Replaces the table (columns 0 to 2 in dimension 1, rows in dimension 2) with the cards of the
// file's unit lists (error 264, comperr::kUnconfiguredUnits):
//  - The first line holding LUU or LUVU, from it the first holding 500, from it the first holding
//    TN: the first list runs from that heading to the first line holding REQ; from that line the
//    next line holding TN heads the second list, which runs to the next REQ. The file's last line
//    is never examined.
//  - A unit line holds TYPE and neither VIRTUAL nor PHANTOM; its blank-separated fields 4, 5 and 6
//    (a field no blank follows reads empty) give the card's TN: field 4 alone when systemClass
//    holds "34", else the three joined by single blanks.
//  - One row per card in order of first appearance, "500" rows first, then, when secondList is 0,
//    "2000" rows (a card in both lists gets both); a card with an empty TN gives none. The last row
//    is always present and empty.
//  - Every failure leaves the single empty row, with a text naming what was not found: the unit
//    lists, the 500 list or its TN heading, the 2000 list's TN heading ("LD 83 - Unable to identify
//    any unconfigured units" and "LD 20 LUVU 2000 - Unable to identify any unconfigured unit" when
//    the file ends right after the first or the second heading).
// With the load's section index the file is read from the bytes the index holds.
void GetUnconfiguredUnits(const QString &path, state::Array2D<QString> &table, const QString &systemClass,
                          int16_t secondList, const analysis::SectionIndex *index = nullptr);

}  // namespace modFBPRls
