// The ISM limits of the loaded system: the LD 22 SLT printout of the prepared working copy turned
// into the 27 ISM objects (gaISMs) that every later step of a load finds and leaves its figures in.
//
//   ***ISMEXTRACT##SLT***
//   REQ  SLT
//   TNS                     2500    LEFT  2352    USED   148
//   BASIC IP USERS          2500    LEFT  2500    USED     0
//   TMDI D-CHANNELS           64    LEFT    64    USED     0
//   DATA PORTS               512    LEFT   500    USED    12       (not an ISM: passed over)
//
// A row is the limit's name from its first column, then TOTAL, a word, LEFT, a word, USED. The
// FBP load calls the reader once the identification readers have run and before the hardware
// census; it replaces all 27 objects.
#pragma once

#include <QStringView>

#include <array>
#include <cstdint>

struct LoadState;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// One row of the fixed ISM table: the name as the SLT printout and the rule tables spell it, the
// group in the summary and the position in it. The index in the table is the ISM's index in
// gaISMs, which every other part of the program addresses it by.
struct IsmTableRow {
    QStringView name;
    QStringView typeInSummary;  // "Service" or "System"
    int16_t indexInSummary;
};

inline constexpr int kIsmCount = 27;

// ORDER ISM: the indexes the program names.
inline constexpr int kIsmAcdAgents = 0;
inline constexpr int kIsmAnalogueTelephones = 1;
inline constexpr int kIsmDigitalTelephones = 2;
inline constexpr int kIsmWirelessTelephones = 3;
inline constexpr int kIsmDectUsers = 4;
inline constexpr int kIsmInternetTelephones = 8;
inline constexpr int kIsmIpUsers = 9;
inline constexpr int kIsmClassTelephones = 11;
inline constexpr int kIsmTmdi = 13;
inline constexpr int kIsmAst = 15;
inline constexpr int kIsmTns = 16;
inline constexpr int kIsmWirelessVisitors = 17;
inline constexpr int kIsmDectVisitorUsers = 18;
inline constexpr int kIsmIpPeerH323Trunks = 20;
inline constexpr int kIsmH323AccessPorts = 21;
inline constexpr int kIsmBasicIpUsers = 23;

// The 27 rows, by index. "TMDI " keeps its trailing blank.
const std::array<IsmTableRow, kIsmCount> &IsmTable();

// Reads section SLT into state.sets.gaISMs: 27 new objects with their names, groups and summary
// positions, and the TOTAL, LEFT and USED figures of every ISM row the printout holds ("N/A" for
// the others). The rows are read from the first line holding "REQ" and "SLT" to the section's end
// (no such line: every figure stays "N/A").
//  - A row belongs to the longest table name that begins it as whole words, or to that name's
//    singular ("DECT USER" for DECT USERS), so "BASIC IP USERS" is never read as IP USERS; a row
//    holding "AGNT" is ACD AGENTS. The ISM's own row has its figures right after the name; TMDI
//    may have one word between them ("TMDI D-CHANNELS"), and its figure needs two blanks or more
//    after the name: the table name is "TMDI " with its blank, so "TMDI 64 LEFT 64 USED 0" fails
//    as corrupted. Other words between the name and a
//    figure group (a number, LEFT, a number, USED, a number) make the row another limit's
//    ("AST LINKS", "ANALOGUE TELEPHONE TOTAL"): it is passed over, as is a row that begins with no
//    table name (other limits, system messages, headings, blank lines). The same ISM on two rows:
//    the later one wins.
//  - Four pairs of an older and a newer name are reconciled: (WIRELESS TELEPHONES, DECT USERS),
//    (WIRELESS VISITORS, DECT VISITOR USERS), (IP PEER H.323 TRUNKS, H.323 ACCESS PORTS),
//    (INTERNET TELEPHONES, IP USERS): an older TOTAL other than 0 gives the newer its figures, else
//    a newer TOTAL other than 0 gives the older its figures.
//  - Warnings of absent limits for releases above 24.2 in regions JAPAN and ASIA-PAC. on the FBP
//    route (state.control.gbGotoFbp), and "WARNING: ISM for TNs not found" in the regional
//    special case (modTools::IsRegionSpecialCase).
// Every failure is error 214 (comperr::kIsmLimits): no marker ("***ISMEXTRACT##SLT*** not found -
// unable to get ISMs limit"), a row of a table name whose own figures do not read or that holds no
// figure group ("LD 22 SLT Matrix corrupted"; the objects then hold what was read before it), the file.
void GetISMLimits(const analysis::SectionIndex &index, LoadState &state, LoadContext &context);

}  // namespace modFBPRls
