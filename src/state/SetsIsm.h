// Sets, consoles, power data, the ISM objects and the set totals and formula results.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class clsISM;  // one software limit (ISM) with its values

// One row of the set-count matrix (rows 0 to 13: ACD, SETS, DTA, VCE, AGTA, WRLS, VMA, MMA, FLXA,
// DCFW, CNUA, CNUS, CNAA, VSIT); Counts(9) is the TOTAL column.
struct tSetCount {
    QString Feature;
    std::array<QString, 10> Counts{};
};

// One card that carries listed telephones (section LST).
struct tSetListEntry {
    QString Tn;             // card TN "lll s cc"
    int16_t SetCount = 0;   // listed telephones on units 0 to 15 not on a phantom loop
    QString SetType;        // set type of the first such telephone, four characters, trimmed
};

// One attendant console line (sections ATT, 6730, 7730).
struct tConsole {
    QString Tn;
    QString ConsoleKind;    // "ATT", "6730" or "7730"
};

struct SetsIsm {
    // The LOG-data reset: tables to one element, counts and formula results cleared, except
    // giClassSets, gsIsmWireless and gsIsmClass.
    void resetLogData();

    std::vector<std::shared_ptr<clsISM>> gaISMs;  // the 27 ISM objects (0 to 26)
    std::vector<tSetCount> gaSetCounts;           // set counts per type and customer (0 to 13)
    std::vector<tSetListEntry> gaSetList;         // telephone list, section LST
    std::vector<tConsole> gaConsoles;             // attendant consoles
    int16_t giConsoleCount = 0;
    QStringList gaPowerData;                      // lines of the power data block, section PWR
    int16_t giPowerDataCount = 0;
    int16_t giUnconfigUnits500 = 0;
    int16_t giUnconfigWireless = 0;
    int16_t giUnconfigUnits2000 = 0;
    int16_t giDigitalPhantomPorts = 0;
    int16_t giAnalogPhantomPorts = 0;
    // The telephone totals of the set counts (ComputeSetTotals): 32-bit, as a large system's
    // counts pass 32767.
    int32_t giDigitalVoiceSets = 0;
    int32_t giAnalogueSets = 0;
    int32_t giAnalogueWirelessSets = 0;
    int32_t giAcdAnalogueSets = 0;
    int32_t giAcdDigitalSets = 0;
    int16_t giSetTotal7 = 0;
    int32_t giMailAgents = 0;
    int32_t giPilotAgents = 0;
    int32_t giClassSets = 0;                      // kept by the LOG-data reset
    int32_t giWirelessVisitors = 0;
    int32_t giDcsWirelessSets = 0;
    int32_t giIpSets = 0;
    int32_t giAcdIpSets = 0;
    int16_t giSlot10UnusedUnits = 0;
    QString gsIsmDigital;                         // results of the rules engine's formulas
    QString gsIsmAnalog;
    QString gsIsmWireless;                        // kept by the LOG-data reset
    QString gsIsmAcdAgent;
    QString gsIsmClass;                           // kept by the LOG-data reset
    QString gsIsmVisitor;
    QString gsIsmInternet;
};
