// The loaded system's site identity, release, system type, CPU and memory, and the package flags
// the identification sets.
#pragma once

#include "state/ZeroDate.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// CPU and memory configuration of the loaded system.
struct tMemCfg {
    QString CpuType;
    QString CpuCode;
    int16_t MemSize = 0;
    int16_t MemSize2 = 0;
    QString MemUnit;                           // "M-Bytes", "M-words", "K-words" or empty
    std::vector<int16_t> MemModules;           // module sizes at 1..8; index 0 holds no module
    bool CpuKnown = false;
    QString FlashBoot;
};

struct SiteIdentity {
    // The LOG-data reset: everything, except gbDSN (the load request has just set it).
    void resetLogData();

    QString gsSiteID;                   // site ID, or "N/A"
    QString gsAuxID;                    // auxiliary ID, or "N/A"
    QString gsSerialNo;                 // "Serial No." of regions CALA and NA
    QString gsGeneric;                  // software generic without its last 2 digits (machine type)
    QString gsGenericSuffix;            // last 2 digits of the generic
    QString gsReleaseIssue;             // normalised "RR.II" (suffix 21 releases 1 to 5 shifted by 23)
    QString gsReleaseText;              // release "." issue as read
    QString gsReleaseMajor;             // the release number, first two characters
    QString gsIssue;                    // the two characters after the "."
    bool gbIssueInList = false;         // release and issue are in the release reader's list
    QString gsSysType;                  // system type name; tested for "34", "89", "34C"
    QString gsSysTypeText;              // system type as shown
    QString gsCPU;                      // CPU text from VERSION.CPU
    tMemCfg gMemCfg;                    // memory configuration
    QString gsDaughterBoard;            // daughter-board part code, or "N/A"
    QDateTime gdtSystemDate = state::zeroDate(); // system date from section DATE
    QString gsCPPackage;                // "298" or "299": the package kept after the 298/299 question
    QString gsCPType;                   // "D" both present, "A" both missing, "N/A" skipped
    bool gbPkg365 = false;              // package 365 on a type-89 system
    bool gbDSN = false;                 // DSN software (kept by the LOG-data reset)
    bool gbSUPP = false;                // package SUPP (131) present
    bool gbCallerName = false;          // package CNUMB (332) or CNAME (333) present
    bool gbMiniSystem = false;          // the small system is the mini chassis
    int16_t giCustomers = 0;            // customer columns of the CNT matrix
};
