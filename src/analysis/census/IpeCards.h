// The cards of a small system's IPE slots (the second LD 32 printout: one card identification per
// slot), with the card width checks that follow the reading.
//
//   .IDC 4
//      => XDLC KXPM72AA        the card of slot 4 (mnemonic prefix dropped: KXPM72AA)
//   .IDC 9
//      =>                      an empty slot: no card, or a server the user is asked about
#pragma once

#include "state/Census.h"

#include <QString>

#include <vector>

class LoadContext;
struct LoadState;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// Reads the IDC2 section into the slot table (error 247, comperr::kIPECards):
//  - An IDC line names the slot (the rest after "IDC"); the next line is its card line. A slot
//    outside 0 to 50 fails naming it and the line; a "NOCAB" slot fails "Unrecognized IPE
//    configuration detected"; a card on a slot that is not "IPE" fails "Configuration not
//    recognized : IPE card slot #<slot> stored as non-IPE Card slot".
//  - The code follows "=>" ("NPR CODE" without it): "***UUU" is the Tal Vox server "TALVOXSV",
//    "KXJF44" in a ninth slot is "KXJF47", mnemonic prefixes are dropped, the code is blank-filled
//    to 8 characters. An empty code: the mini chassis' slots 4 to 6 take the slot-4 card (the
//    48-port "KXPM72xx" when slot 4 has not been reported yet); other slots are "BLANK   ", the
//    main cabinet's tenth slot "QVMAIL  " with mail agents, unless the user confirms a Tal Vox
//    server (asked only where an ELAN link makes one possible and none has been found yet).
//  - KXRB57BA is replaced by the media gateway KXRB47BA (a notice); a KXUY82 card is the media
//    gateway KXRB47BA unless the user says it carries the QVRAN application. Each question and its
//    answer go into gaAnswers.
//  - The port capacity comes from UNUSED_PORT_CARDS (not VTG trunk cards) by the first six
//    characters of the code, the slot width from IPE_CARDS (never for KXPM72 and for KX4522 other
//    than AA); a card unknown there takes one slot.
// Then the 48-port and width checks, whose findings go to the load's errors as "ERROR: " texts:
//  - a KXPM72 card in slot 4 of the main cabinet with slots 5 and 6 free spreads over them; three
//    equal slot 4, 5 and 6 lines are the 48-port card unless IPE_CARD_DESCRIPTION knows the code
//    ("Slot 4, 5 and 6 should report a 48 ports digital Line-Card" when a KXPM72 is left over);
//  - a dual-width card must be followed by a free slot (or itself), a triple-width card by two;
//    covered slots read "========"; a tenth slot never takes two widths.
void GetIPECards(const analysis::SectionIndex &index, LoadState &state, LoadContext &context);

}  // namespace modFBPRls

namespace ModNonFBP {

// The 48-port card over slots 4 to 6: when slot 4's code is at least 7 characters and does not
// begin with "KX", or begins with "KXPM72": slot 4 "KXPM72xx", slots 5 and 6 "========", each with
// 16 ports, "0" unused and configured. Types and widths stay.
void ExpandKxpm72Card(std::vector<tSmallSlot> &slotTable);

}  // namespace ModNonFBP
