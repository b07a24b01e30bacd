// The spare capacity of a small system's cabinets: the slots open to a CE MUX card, the spare IPE
// slots and the IPE applications (ZOR and LINK/CCR), which take three neighbouring free slots each.
#pragma once

#include "state/Census.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace modFBPRls {

// Works out the figures from the finished slot table (error 249, comperr::kSmallIpeApps); nothing
// at all with noCequ:
//  - an empty mini chassis (slots 7 to 10 without a card) loses those slots ("NOCAB");
//  - freeCemuxSlots: present card slots 1 to 9 of the cabinets that are free, QVMAIL or IPE;
//  - spareIpeSlots: 50 less the slots used over 1 to 50; ipeApps: zorApps + linkCcrApps;
//  - the room: runs of three free slots (not after a dual-width card; none starting at index 9
//    or 10). With applications and room, the input box "Total Vanta 34 IPE Applications" (Help on
//    topic 15) asks how many are in working cabinets, up to the room or the applications when
//    fewer; it comes back until the answer is a whole number in range. Cancel or an empty answer
//    fails ("Number of IPE Application not specified", or "Actual number of IPE Application not
//    specified" when the room holds them all). Question and answer go into answers; each
//    application installed takes three spare slots.
void ComputeSmallIPEApps(std::vector<tSmallSlot> &slotTable, int16_t &spareIpeSlots, int16_t &ipeApps, int16_t zorApps,
                         int16_t linkCcrApps, int16_t &freeCemuxSlots, bool miniSystem, bool noCequ, QStringList &answers);

}  // namespace modFBPRls
