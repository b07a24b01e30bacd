// The section markers of a prepared LOG file, spelled in this one place. The commenting puts a
// marker line in front of each printout the program reads, and every reader finds its printout by
// its marker:
//
//   ***ISMEXTRACT##<TAG>***    the marker line of a section (MarkerLine)
//   ***ISMEXTRACT##            the end marker, before the file's last line (EndMarkerLine)
//   ***ISMEXTRACT              what every marker line holds: the next line holding it ends a
//                              section (SectionStopText)
//
// A few searches and messages use a marker without its closing stars, "***ISMEXTRACT##DATE"
// (OpenMarker). Code elsewhere builds marker texts only through these functions; a test fails on a
// string literal holding ISMEXTRACT anywhere else in src/.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace analysis {

// ORDER SECTIONTAG: the enumerators, in the order the commenting inserts the markers, and the
// texts in SectionTags.cpp stand in the same order (one test walks both).
enum class SectionTag {
    Date,      // LD 2: the system date
    Iss,       // LD 22 REQ ISS: release and issue
    Tid,       // LD 22 REQ TID: site and auxiliary IDs
    Slt,       // LD 22 REQ SLT: the software limits
    Pkg,       // LD 22 TYPE PKG: the packages
    Cfn,       // LD 22 TYPE CFN: the configuration
    Cequ,      // the CEQU part of TYPE CFN (or its MPED line): common equipment
    Cinv,      // LD 22 TYPE CINV: card inventory (small systems)
    Sup,       // LD 97 TYPE SUPL: superloops
    Xpe,       // LD 97 TYPE XPE: controllers
    Idc1,      // first LD 32 printout
    Idc2,      // second LD 32 printout (small systems)
    Idc3,      // third LD 32 printout (small systems)
    Cab,       // fourth LD 32 printout (small systems): cabinets
    Idcs,      // second LD 32 printout (large systems): card IDs
    Pers,      // third LD 32 printout (large systems): network groups
    Cnt,       // LD 81 REQ CNT: set counts
    Luc,       // LD 20 REQ LUC: unused cards (small systems)
    Luvu500,   // LD 20 TYPE 500: unused analogue units
    Luvu2000,  // LD 20 TYPE 2000: unused digital units
    Att,       // LD 20 TYPE ATT: attendant consoles
    R6730,     // LD 20 TYPE 6730: consoles of type 6730
    R7730,     // LD 20 TYPE 7730: consoles of type 7730
    Pwr,       // LD 20 TYPE PWR: power data
    Lst,       // LD 83 REQ LST: the telephone list
    End,       // LD 83 REQ END (a section tag, not the end marker)
};

inline constexpr int kSectionTagCount = 26;

// Every tag, in enumerator order.
const std::array<SectionTag, kSectionTagCount> &AllSectionTags();

// The tag as the marker line spells it: "DATE", "CEQU", "6730".
QString TagText(SectionTag tag);
// The tag a text spells (exactly, upper case); none for any other text.
std::optional<SectionTag> TagFromText(QStringView text);

// "***ISMEXTRACT##<TAG>***": the marker line, and the text readers position on.
QString MarkerLine(SectionTag tag);
// "***ISMEXTRACT##<TAG>": the marker without its closing stars.
QString OpenMarker(SectionTag tag);
// "***ISMEXTRACT##": the end marker line.
QString EndMarkerLine();
// "***ISMEXTRACT": a line holding it ends the section before it.
QString SectionStopText();

}  // namespace analysis
