// The line cards with unused voice units (one clsLCunusedPorts each, in gcolUnusedPorts): made
// from the unconfigured-units table and identified from the first LD 32 printout, then counted
// from the two LD 20 LUVU lists.
//
//   ***ISMEXTRACT##IDC1***            ***ISMEXTRACT##LUVU500***
//   IDC 016 0 02                      TN
//   => XDLC KX8P46AA                  UNIT TYPE 500 016 0 02 05 UNUSED
#pragma once

#include "state/Array2D.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class clsLCunusedPorts;
struct Environment;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

using UnusedPortsList = std::vector<std::shared_ptr<clsLCunusedPorts>>;

// Replaces the list with one object per row of the unconfigured-units table that has a TN, in
// its order ("2000" rows DIGITAL, the others OTHER), then identifies each card of the IDC1
// printout (error 215, comperr::kNonIpeCards): the line after an "IDC <TN>" line is the card's,
// its part code the text after "=>" ("NPR CODE" without one) cleaned and cut after the line-card
// mnemonics; every object of that TN takes the card type and capacity of its UNUSED_PORT_CARDS
// row (none: OTHER, the capacity kept) and the code's first six characters. A TN that no object
// holds fails naming it.
void GetNonIPECards(const analysis::SectionIndex &index, UnusedPortsList &units, const state::Array2D<QString> &table,
                    Environment &env);

// The counters of the unit census.
struct UnitCounters {
    int16_t &units500;   // unused units of the 500 list, cordless-set cards apart
    int16_t &units2000;  // unused units of the 2000 list, MGATE cards apart
    int16_t &wireless;   // unused units of the 500 list on DECT and CT2 cards
    int16_t &slot10;     // unused units of the 2000 list on the card whose TN reads 10
};

// Counts the unused units of the LUVU 500 and 2000 lists onto the objects (error 219,
// comperr::kUnusedVoiceUnits). With skip nothing but the three first counters (set to 0).
//  - Each list runs from the line after its TN heading to the next marker; a unit line holds
//    TYPE and neither VIRTUAL nor PHANTOM, and has at least eight blank-separated fields (else
//    "Problem reading the LD20 - LUVU 500 section"). Its TN is formed as the unconfigured-units
//    table forms it (field 4 on a small system, fields 4 to 6 joined by single blanks on a large
//    one), its unit is field 7's first two characters.
//  - A unit below the card's capacity adds one to the object of that TN and list (a card in both
//    lists has one object for each); with none of that list, to the first object of that TN.
//  - The counters: 500-list units to wireless on DECT and CT2 cards, else to units500; 2000-list
//    units to units2000 except on MGATE cards; those of the card whose TN reads 10 to slot10, and
//    to units2000 too unless the system is small ("34"), has 12 mail agents or fewer and no MGATE
//    card.
void GetUnusedVoiceUnits(const analysis::SectionIndex &index, UnitCounters counters, UnusedPortsList &units,
                         const QString &sysType, int32_t mailAgents, bool skip);

}  // namespace modFBPRls
