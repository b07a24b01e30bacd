// The two checks that close the census of either system: the trunk ports of the VTG IP trunk
// cards, and the cordless-set (DECT, CT2) cards in the regions that count their sets apart.
#pragma once

#include "state/Census.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class LoadContext;
struct Environment;

namespace ModNonFBP {

// The census cards the checks look at: a small system's slots other than "NOCAB"; a large
// system's modules from 1 on (all of them) for the trunk ports, from 0 on (usable ones) for DECT.
struct CensusCardCodes {
    const std::vector<tIPEModule> &modules;
    const std::vector<tSmallSlot> &smallSlots;
    const QString &sysType;
};

// vtgPorts from the UNUSED_PORT_CARDS rows of type "VTGTRUNK" (error 293, comperr::kVtgTrunkPorts):
// a CARD_MNE of six characters matches the codes of that family, any other length one whole code
// (exact comparisons); each match adds the row's capacity. None such row: the text "No VTG Trunk
// Card found in the database " goes to the load's errors. The KXRB47B cards found are media
// gateways: the box "KXRB47 cards usage" asks how many serve as VTG ISDN trunks (a whole number up
// to their count, asked again otherwise) and each adds 32 ports; question and answer go into
// answers. Cancel or an empty answer fails ("Number of KXRB47 cards used as VTG Trunk not
// specified").
void CountVtgTrunkPorts(const CensusCardCodes &cards, int16_t &vtgPorts, Environment &env, QStringList &answers,
                        LoadContext &context);

// Counts the DECT and CT2 cards (the card type of the code's first six characters, cleaned).
// In NA and CALA, with any such card, the warning that wireless sets configured as analogue sets
// count as analogue telephones goes to the load's errors, after the notice "Invalid Wireless Sets
// Configuration" when package 240 is missing. Its failures pass as they are.
void CheckDectSets(const CensusCardCodes &cards, const std::vector<int16_t> &packages, const QString &region,
                   Environment &env, LoadContext &context);

}  // namespace ModNonFBP
