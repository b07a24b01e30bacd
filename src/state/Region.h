// The site location and region: the System Defaults ones and those in effect for the current load.
#pragma once

#include <QString>
#include <cstdint>

struct RegionState {
    QString gsDfltSiteLocation;         // site location chosen in System Defaults
    QString gsDfltRegion;               // region of that site
    QString gsSiteLocation;             // site location in effect for the current load
    QString gsRegion;                   // region in effect for the current load
    int32_t glFbpReleaseRef = 0;        // FBP release reference of the site, 0 to 3
    bool gbSiteUkBt = false;            // the System Defaults site location is "U.K. - BT"
};
