// Carries the per-TN lists of a load onto the census cards: the unused units (gcolUnusedPorts),
// the telephone list, the attendant consoles and the power-data TNs. On a small system the card
// is the slot of gaSmallSlots named by the TN's first three characters; on a large system the TN
// "LLL S CC" names a superloop, its shelf half (the controller on that side of gaSuperloops) and
// the card of that IPE module.
#pragma once

#include "state/Census.h"
#include "state/SetsIsm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class clsLCunusedPorts;

namespace ModNonFBP {

// How one list is carried: a row of the lists' table.
struct CardListRule {
    int code;             // the error of the step
    QString failureText;  // the start of its failure texts, followed by the TN and what is wrong
    bool suplLoopsOnly;   // large system: only TNs whose loop has the usage "SUPL"
    enum class Field { UnusedPorts, ConfiguredUnits } field;
    enum class Write { Replace, AddOne } write;
};

// One entry of a list: its TN, the value written (Replace) and the generic line-card type a card
// still "BLANK" takes (empty: it keeps "BLANK").
struct CardListEntry {
    QString tn;
    QString value;
    QString blankCardType;
};

struct CensusCards {
    std::vector<tIPEModule> &modules;
    std::vector<tSmallSlot> &smallSlots;
    const QString &sysType;
    const std::vector<tSuperloop> &superloops;
    const QStringList &loopUsage;
    bool noSup;
    bool noXpe;
};

// Carries the entries onto the cards, in order (nothing on a large system without its SUP or
// XPE listing). A small-system TN naming no slot of the table changes nothing; on a large system
// a TN whose superloop is not in the table, or whose shelf half has no controller, changes
// nothing. A shelf half other than 0 or 1, a module outside the table, a card outside 0 to 15 or
// a loop outside the usage table fail with the rule's error naming the TN. Replace writes the
// value; AddOne adds one to the number already there (an empty text counting as 0).
void ApplyCardList(const CensusCards &cards, const CardListRule &rule, const std::vector<CardListEntry> &entries);

// The four lists (errors 287, 291, 298, 299). A card listed in both LUVU lists shows the sum of
// its two objects' units; a "BLANK" card with units becomes "AnalogLC" (500 list) or "DigitalLC".
void ApplyUnusedPorts(const CensusCards &cards, const std::vector<std::shared_ptr<clsLCunusedPorts>> &units);
// The set count replaces the configured units; a "BLANK" card becomes "AnalogLC" for set type
// 500, "ZT4_LC  " for ZT4 or TX1, else "DigitalLC".
void ApplySetList(const CensusCards &cards, const std::vector<tSetListEntry> &setList);
// Each console adds one to the configured units of its card.
void ApplyConsoleList(const CensusCards &cards, const std::vector<tConsole> &consoles);
// Each power-data TN adds one to the configured units of its card.
void ApplyPowerDataList(const CensusCards &cards, const QStringList &powerData);

}  // namespace ModNonFBP
