// One line card with unused voice units, as the unit census finds it: the LUVU list that names
// it, its card type and capacity from the reference data, its TN and the units counted.
#pragma once

#include <QString>

#include <cstdint>

class clsLCunusedPorts {
public:
    QString LUVUSection = QStringLiteral("N/A");  // "500" or "2000": the list the units come from
    QString CardType = QStringLiteral("N/A");     // "DIGITAL"/"OTHER", then the reference card type
    int16_t Capacity = 16;                        // usable units; units at or above it are not counted
    QString SlotNumber;                           // the card's TN ("LLL S CC", or the slot on a small system)
    QString UnusedPorts = QStringLiteral("0");    // unused units, as decimal text
    QString KXCode;                               // first six characters of the part code
};
