// The program-wide load state: everything a load finds, and much of the program's other state,
// in one aggregate of family records that the application owns and hands by reference to the
// code that needs it; a reader takes the families it reads and writes.
//
// A load fills it in a fixed order (the two load drivers), the upgrade screen, the reports and the
// LD22 screen read it afterwards. The fields keep the program's names (`gsRegion`, `gaISMs`,
// `gcolLoadErrors`, ...), grouped by family; the comment on each says what it holds. Arrays keep
// the runtime's bounds: a list "emptied" by a reset holds one default element at index 0, and
// its writers append from index 1, so the last index equals the number of items.
//
// Two resets clear whole families: resetLogData() (the first step of each load by either driver)
// and resetLd22Data() (the first step of the LD22 driver). Nothing of this struct is saved at exit.
//
// Each family's record is declared in its own header with the records it holds (census, sets,
// memory, terminal); the classes with behaviour of their own (clsISM, clsLCunusedPorts, clsUser,
// the database handles) are held by shared pointer and declared by their owners.
#pragma once

#include "state/Census.h"
#include "state/Control.h"
#include "state/Environment.h"
#include "state/Features.h"
#include "state/Identity.h"
#include "state/Ld22.h"
#include "state/LoadErrors.h"
#include "state/Output.h"
#include "state/Region.h"
#include "state/SetsIsm.h"
#include "state/Terminal.h"
#include "state/ZeroDate.h"

struct LoadState {
    static QDateTime zeroDate() { return state::zeroDate(); }

    // The LOG-data reset: the first step of each load by either driver. Clears what the previous
    // load found (identity, features, sets, ISM, hardware, errors, outputs, terminal capture
    // state) and keeps the region, the load request, the route results, the LD22 totals, the
    // environment, gbDSN, giClassSets, gsIsmWireless and gsIsmClass.
    void resetLogData();
    // The LD22 reset: the data half of clearing the LD22 screen (the twelve SLT texts become "0").
    void resetLd22Data();

    LoadControl control;      // load request and control
    SiteIdentity identity;    // site identity and release
    RegionState region;       // region
    FeatureState features;    // features of the current and of the target release
    SetsIsm sets;             // sets and ISM
    HardwareCensus census;    // hardware census and validation flags
    Ld22State ld22;           // LD22 route
    OutputState output;       // output
    TerminalState terminal;   // terminal
    Environment env;          // environment and database
    LoadErrors errors;        // the load's errors, the errors file and the message text
};
