// clsSwFeature: one optional software feature detected on the customer's system, as the
// optional-features check list shows it and the report and order writers read it back.
#pragma once

#include <QString>

#include <cstdint>

class clsSwFeature {
public:
    int16_t Number = 0;    // feature (package) number
    QString Mnemonic;      // feature mnemonic: the feature's key in its list
    bool Desired = false;  // true: the feature stays on the system; false: it is to be removed
    QString Description;   // the text shown in the check list

    friend bool operator==(const clsSwFeature &, const clsSwFeature &) = default;
};
