// The common-equipment loop table: the CEQU block of the LD 22 TYPE CFN printout, one keyword per
// kind of equipment with the loop numbers listed under it, read into gaLoops (one tLoop per loop
// number: the keyword, the number as listed and the mark in front of it).
//
//   CEQU
//     TERM     000 004 008 P 012
//     SUPL     016 020 024 028 032 V 096 P 100
//     XCT      040 042 044
//     DLOP     NUM  DCH  FRM
//     TRK      050  24   ESF
//   MTYP     48M
//   OVLY     CACHE 32
//
// The line parser is written once; the LOG reader and the reader of the terminal's raw capture
// differ only in where the block starts, which line ends it and which lines count as the line
// before the next one.
#pragma once

#include "state/Census.h"

#include <QString>

#include <functional>
#include <vector>

namespace vb {
class TextReader;
}

namespace analysis {
class SectionIndex;
}

namespace census {

// Where a common-equipment block ends and which lines the digital-loop heading test looks back at.
struct CequBlockRules {
    // The block ends after this line, which is still parsed (the end of the file ends it too).
    std::function<bool(const QString &line)> endsAfter;
    // The line is the "line before" for the next one (the heading "NUM ... DLOP" test).
    std::function<bool(const QString &line)> keptAsPrevious;
};

// Reads the lines from the file's position to the end of the block into the table, from index 0:
//  - A keyword line holds one of the twenty keywords (PCM PR30 JDMI TDS REMD REMQ REMO CONF DDCS
//    MISP DTI2 PRI2 SUPF SUPC SUPL TERQ TERD TERM XCT D2LI, exact case, anywhere in the line), or
//    one of TRK, PRI, LINK right after the digital-loop heading (a line holding NUM and DLOP) or
//    inside the list that heading opens; any of the twenty ends that list. The keyword is the 3
//    characters (line holding "PRI ", PCM, TDS, XCT or TRK) or 4 characters from the line's first
//    non-blank character.
//  - Inside a keyword's list, a line whose first non-blank character is a digit, or is followed by a
//    blank or a digit (and the line does not hold D2LI), continues the list; any other line that is
//    not a keyword line ends it.
//  - Each three-digit number gives a record with the flag " "; a single character in front of it,
//    with or without blanks between, is its flag ("P 012", "N012"). A mark in front of anything but
//    three digits gives no record. TRK, PRI, LINK and D2LI lines give their first number only.
//  - On a continuation line of D2LI, a number that is the previous record's plus 2 and leaves 2
//    when divided by 4 is the second loop of a pair and gives no record.
// The table grows as records come and ends with the last record. When no record came, it keeps its
// element 0 as it was. Run-time failures leave as `code` naming the CEQU section and the line.
void ReadCequBlock(vb::TextReader &file, const CequBlockRules &rules, std::vector<tLoop> &loops, int code);

}  // namespace census

namespace modFBPRls {

// Reads the CEQU block of the working copy into loops (error 221, comperr::kCommonEquipment):
//  - The table starts as one empty element. With noCequ (the validation found no CEQU section)
//    nothing is read and it stays so.
//  - The block starts after the CEQU marker ("***ISMEXTRACT##CEQU*** not found - unable to read
//    Common Equipment data" when there is none) and reads across later markers up to the line
//    holding OVLY, or with mped the line holding MCFN or MTYP, or the end of the file.
//  - A block without any loop leaves the one empty element, as a missing section does; the readers
//    of the table skip an element without a loop type.
void GetCommonEquipment(const analysis::SectionIndex &index, std::vector<tLoop> &loops, bool noCequ, bool mped);

}  // namespace modFBPRls

namespace modFBPRls {

// The raw twin on the terminal's pre-extraction capture (error 250, comperr::kRawCommonEquipment):
// from the line holding "LD 22" ("LD 22 not found - unable to read Common Equipment data" without
// one), the block starts after the next line holding CEQU, failing that (searched again from the
// LD 22 line) after the next line holding MPED; with neither the table stays as it was. It runs to
// a line holding MTYP or OVLY, and only a line that is not blank counts as the line before the
// next. The table is not emptied first.
void ReadCommonEquipmentLD22(const QString &capture, std::vector<tLoop> &loops);

}  // namespace modFBPRls
