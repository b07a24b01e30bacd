// The hardware census (small systems are those whose type contains "34") and the validation flags.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class clsLCunusedPorts;  // one line card with its unused voice units

// One card slot of the small-system cabinet table (slots 0 to 50; cabinet c holds 10c+1..10c+10).
struct tSmallSlot {
    QString SlotType;          // "NOCAB", "IPE", "FREE", a loop type, "QVMAIL"
    int16_t SlotsUsed = 0;     // slot widths the card takes (0 free or covered, 1, 2, 3)
    bool CabinetPresent = false;
    QString CardCode;          // part code padded to 8, "========" on a covered slot, ...
    int16_t PortCapacity = 0;
    int16_t Spare = 0;
    QString CardName;          // "UNEQUIPPED", the loop type, "SDI/DCH", "QuorvelMail", ...
    QString UnusedPorts;       // number of unused units, as text
    QString ConfiguredUnits;   // number of configured units, as text
};

// One loop of the common-equipment loop table (section CEQU).
struct tLoop {
    QString LoopType;  // "TERM", "SUPL", "TDS", "XCT", "PRI2", ...
    QString LoopNo;    // the three characters where the number starts
    QString Flag;      // " " for a bare number, else the mark in front of it ("N", "C", "P", "V")
};

// One I/O device of section CFN.
struct tIODevice {
    QString DeviceType;     // "TTY", "AML", "ELAN", ...
    int16_t DeviceNo = 0;   // 9999 when the device has none
    int16_t CardNo = 0;     // card slot; 9999 none
    QString User;           // "N/A", the USER line, "NO USER"
    int32_t Baud = 0;       // 9999 when none or not a number
};

// One superloop of LD 97 SUPL.
struct tSuperloop {
    int16_t SuperloopNo = 0;
    QString SupType;         // "STD" or the word after the number
    QString Side;            // "L" or "R"
    QString Controllers1;    // digits of the first controller field, "N/A" when missing
    int16_t Count1 = 0;
    QString Controllers2;
    int16_t Count2 = 0;
    int16_t TotalCount = 0;
    int16_t Spares = 0;
};

// One of the sixteen card slots of an IPE module.
struct tIPECard {
    int16_t SlotsUsed = 0;
    QString CardCode;         // "UNEQUIPPED", a part code, "========", "NOSLOT", ...
    QString CardName;
    QString UnusedPorts;
    QString ConfiguredUnits;
    int16_t PortCapacity = 0;
};

// One IPE module (controller shelf) of a large system.
struct tIPEModule {
    std::array<tIPECard, 16> Cards{};
    QString Segment1;
    int16_t Segment1Spares = 0;
    QString Segment2;
    int16_t Segment2Spares = 0;
    QString Segment3;
    int16_t Segment3Spares = 0;
    QString Segment4;
    int16_t Segment4Spares = 0;
    QString ControllerType;   // "UNKNOWN" when the listing leaves it blank
    QString ModuleType;       // "STD" or a superloop type
    int16_t SpareSlots = 0;
    int16_t ExtraSpares = 0;
    bool Usable = false;
};

// One row of the loop-usage summary ("ENET", "REM", "SUPL", ... "NOSHELF*P").
struct tLoopSummary {
    QString UsageType;
    std::array<int16_t, 8> Counts{};  // loops of this usage in network group g (loops 32g..32g+31)
    int16_t Total = 0;
};

struct HardwareCensus {
    // The LOG-data reset: everything; the tables to one element, the collections empty.
    void resetLogData();

    std::vector<tLoop> gaLoops;                   // common-equipment loop table, section CEQU
    std::vector<tIODevice> gaIODevices;           // I/O devices, section CFN
    std::vector<tSuperloop> gaSuperloops;         // superloops, section SUP
    std::vector<tIPEModule> gaIPEModules;         // IPE modules by controller number
    std::vector<tSmallSlot> gaSmallSlots;         // small-system slot table (0 to 50)
    QStringList gaLoopUsage;                      // usage text of each loop number (0 to 255)
    std::vector<tLoopSummary> gaLoopSummary;      // loop summary rows
    std::vector<std::shared_ptr<clsLCunusedPorts>> gcolUnusedPorts;  // unused voice units per line card
    QVariantList gcolPhantomLoops;                // phantom loop numbers; a small system's superloop equivalents
    bool gbXctShortage = false;
    bool gbSkipUnconfigUnits = false;             // nothing sets it
    bool gbCinvNoCpu = false;                     // section CINV holds no "CPU" line (validation)
    bool gbNoCequ = false;                        // section CEQU missing (validation)
    bool gbNoLd97 = false;                        // an LD 97 section missing (validation)
    bool gbNoXpe = false;                         // section XPE missing (validation)
    bool gbNoSup = false;                         // section SUP missing (validation)
    bool gbMped = false;                          // "MPED" found in section CFN
    int16_t giSpareIPESlotsMain = 0;
    int16_t giEquipableIPEModules = 0;
    int16_t giSpareLoops = 0;
    int16_t giAddableNetworkGroups = 0;
    int16_t giSpareSuperloops = 0;
    int16_t giTermLoops = 0;
    int16_t giSuperloopCount = 0;
    int16_t giCabinetCount = 0;
    int16_t giMaxApps = 0;                        // ZOR applications (the census's giZorApps)
    int16_t giLinkCcrApps = 0;
    int16_t giIpeApps = 0;
    int16_t giFreeCEMUXSlots = 0;
    int16_t giSpareNBSuperloopSlots = 0;
    int16_t giXctCards = 0;
    int16_t giSpareConfLoops = 0;
    int16_t giSpareTdsLoops = 0;
    int16_t giVtgTrunkPorts = 0;
    int16_t giMaxLoops = 0;                       // VERSION.MAXLOOPS
};
