// The program-wide load state: everything a load finds, and much of the program's other state,
// in one struct that the application owns and hands by reference to the code that needs it.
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
// The records that the readers of the LOG file fill (census, sets, memory, terminal) are declared
// here with their fields in declared order; the classes with behaviour of their own (clsISM,
// clsLCunusedPorts, clsUser, the database handles) are held by shared pointer and declared by
// their owners.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "state/Array2D.h"
#include "state/Connection.h"

// Classes of other parts of the program, held here by reference only.
class clsISM;            // one software limit (ISM) with its values
class clsLCunusedPorts;  // one line card with its unused voice units
class clsUser;           // the user's name, company and e-mail address
namespace platform::db {
class Workspace;
class Database;
}  // namespace platform::db

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// What the user asked to load.
struct tLoadRequest {
    // 0 nothing (dialog cancelled or closed), 1 clear the details panel only, 2 a new system
    // chosen by release (LD22 route without a LOG file), 3 a LOG file, 4 build an order file by hand.
    int32_t Kind = 0;
    // Kind 3: full path of the LOG file; kind 2: the system token "VNT34" (small) or "LARGE",
    // empty when the dialog offered no choice of system; otherwise empty.
    QString FileName;
    // Kind 2: the release chosen in the load dialog; otherwise empty.
    QString Release;
    // The working copy of the LOG file in the work folder; every reader after the copy reads
    // this file, never FileName.
    QString WorkFile;
};

// Load kinds of tLoadRequest::Kind.
namespace loadkind {
constexpr int32_t kNothing = 0;
constexpr int32_t kClearDetails = 1;
constexpr int32_t kNewSystem = 2;
constexpr int32_t kLogFile = 3;
constexpr int32_t kBuildOrder = 4;
}  // namespace loadkind

// The report and printer font.
struct tPrintFont {
    QString Name;
    bool Bold = false;
    bool Italic = false;
    int16_t Size = 0;
};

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

// One row of the CNT matrix of the terminal's pre-extraction.
struct tCntRow {
    int16_t Sets = 0;
    int16_t Cnt = 0;
};

// Serial line settings (settings section Properties).
struct tPortSettings {
    int16_t CommPort = 0;
    int32_t Bauds = 0;
    int16_t DataBits = 0;
    QString Parity;          // "n", "o", "e", "m" or "s"
    double StopBits = 0;     // 1, 1.5 or 2
    int32_t Handshaking = 0; // 0 none, 1 Xon/Xoff, 2 RTS, 3 Xon/RTS
    int32_t Echo = 0;
};

// Modem command strings and guard time (settings section Properties).
struct tModemSettings {
    QString DialPrefix;
    QString DialSuffix;
    QString HangupPrefix;
    QString HangupSuffix;
    QString InitString;
    int32_t GuardTime = 0;   // milliseconds
};

// ---------------------------------------------------------------------------------------------
// The load state
// ---------------------------------------------------------------------------------------------

struct LoadState {
    // The runtime's zero date, 30 December 1899 00:00:00: the value of an empty Date.
    static QDateTime zeroDate();

    // The LOG-data reset: the first step of each load by either driver. Clears what the previous
    // load found (identity, features, sets, ISM, hardware, errors, outputs, terminal capture
    // state) and keeps the region, the load request, the route results, the LD22 totals, the
    // environment, gbDSN, giClassSets, gsIsmWireless and gsIsmClass.
    void resetLogData();
    // The LD22 reset: the data half of clearing the LD22 screen (the twelve SLT texts become "0").
    void resetLd22Data();

    // --- Load control ---
    tLoadRequest gLoadRequest;
    QString gCmdLineFile;               // the file named after "/l"; emptied when a load request starts
    int16_t gStartupAction = 0;         // 0 none, 1 load gCmdLineFile, 2 open the connection window
    bool gbReloadLog = false;           // press the load button again at the next activation
    bool gbCancelLoad = false;          // the user pressed ESC during a load
    int32_t glLogFileKind = 0;          // 0 short "BASIC" file (LD22), 1 other short file, 2 full LOG
    QString gsOperationDescription;     // the load's operation text; caption and errors-file header
    QString gsTargetRelease;            // target release chosen by the route script
    bool gbGotoFbp = false;             // the route script chose the FBP route
    int16_t giUserChoice = 0;           // answer of the single-choice dialog, -1 cancelled
    int32_t glUserChoiceMode = 0;       // which question the single-choice dialog asks
    QStringList gaAnswers;              // questions asked during the load and their answers
    bool gbCnaaFound = false;           // a CNT row matched CNAA: ask the CLASS-sets question
    bool gbClassQtyCancelled = false;   // the CLASS quantity dialog was cancelled

    // --- Site identity and release ---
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
    QDateTime gdtSystemDate = zeroDate(); // system date from section DATE
    QString gsCPPackage;                // "298" or "299": the package kept after the 298/299 question
    QString gsCPType;                   // "D" both present, "A" both missing, "N/A" skipped
    bool gbPkg365 = false;              // package 365 on a type-89 system
    bool gbDSN = false;                 // DSN software (kept by the LOG-data reset)
    bool gbSUPP = false;                // package SUPP (131) present
    bool gbCallerName = false;          // package CNUMB (332) or CNAME (333) present
    bool gbMiniSystem = false;          // the small system is the mini chassis
    int16_t giCustomers = 0;            // customer columns of the CNT matrix

    // --- Region ---
    QString gsDfltSiteLocation;         // site location chosen in System Defaults
    QString gsDfltRegion;               // region of that site
    QString gsSiteLocation;             // site location in effect for the current load
    QString gsRegion;                   // region in effect for the current load
    int32_t glFbpReleaseRef = 0;        // FBP release reference of the site, 0 to 3
    bool gbSiteUkBt = false;            // the System Defaults site location is "U.K. - BT"

    // --- Features (the current release's feature sets; the gaTgt family is release 25.40) ---
    std::vector<int16_t> gaPackages;            // package numbers present on the loaded system
    QStringList gaUnknownMnemonics;             // package mnemonics not found in the database
    state::Array2D<QVariant> gaVersionTable;    // table VERSION: VERSION, SYSTEM, OPTION, CPU, EXTRACT_TYPE
    QStringList gaPkgNames;                     // package mnemonic by package number
    state::Array2D<int16_t> gaFeatureSets;      // (service level, package number): 1 offered, else 0
    std::vector<int16_t> gaRlsRetiredPkgs;      // packages RETIRED in FEATURES_SETS
    std::vector<int16_t> gaRlsExceptPkgs;       // exception list (PKG_OPTION_EXCEPTION column 5)
    std::vector<int16_t> gaRlsOptionPkgs;       // option list (PKG_OPTION_EXCEPTION column 4)
    std::vector<int16_t> gaRlsSystemPkgs;       // SYSTEM_FEATURES.FEATURES of the machine type
    std::vector<int16_t> gaRetiredFeatures;     // detected packages retired on the current release
    std::vector<int16_t> gaOptionalFeatures;    // detected optional packages
    std::vector<int16_t> gaSystemSpecificFeatures;
    std::vector<int16_t> gaRequiredFeatures;    // input of the service-level choice
    std::vector<int16_t> gaFeaturesNotInRegion;
    state::Array2D<int16_t> gaLevelMatrix;      // per-level selection
    QVariantList gaLevelWork;                   // work array of the service-level list
    QStringList gaServiceLevels;                // FEAT_LEVEL CHILDREN by service level (element 0 empty)
    QStringList gaServiceNames;                 // FEAT_LEVEL SERVICE_NAME by service level (element 0 empty)
    int16_t giServiceLevel = 0;                 // service level chosen (3 to 6)
    std::vector<int16_t> gaFeaturesRemoved;     // features lost with the desired service level
    std::vector<int16_t> gaFeaturesAdded;       // features added by the desired service level
    std::vector<int16_t> gaTgtRetiredPkgs;
    std::vector<int16_t> gaTgtExceptPkgs;
    std::vector<int16_t> gaTgtOptionPkgs;
    state::Array2D<int16_t> gaTgtFeatureSets;
    QStringList gaTgtPkgNames;
    std::vector<int16_t> gaTgtSystemPkgs;
    std::vector<int16_t> gaTgtRetiredFeatures;
    std::vector<int16_t> gaTgtSystemSpecificFeatures;
    std::vector<int16_t> gaTgtOptionalFeatures;
    std::vector<int16_t> gaTgtFeaturesNotInRegion;
    state::Array2D<int16_t> gaTgtLevelMatrix;
    QStringList gaTgtServiceLevels;
    QStringList gaTgtServiceNames;              // read by the order-file header
    int16_t giTgtServiceLevel = 0;

    // --- Sets and ISM ---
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
    int16_t giDigitalVoiceSets = 0;
    int16_t giAnalogueSets = 0;
    int16_t giAnalogueWirelessSets = 0;
    int16_t giAcdAnalogueSets = 0;
    int16_t giAcdDigitalSets = 0;
    int16_t giSetTotal7 = 0;
    int16_t giMailAgents = 0;
    int16_t giPilotAgents = 0;
    int16_t giClassSets = 0;                      // kept by the LOG-data reset
    int16_t giWirelessVisitors = 0;
    int16_t giDcsWirelessSets = 0;
    int16_t giIpSets = 0;
    int16_t giAcdIpSets = 0;
    int16_t giSlot10UnusedUnits = 0;
    QString gsIsmDigital;                         // results of the rules engine's formulas
    QString gsIsmAnalog;
    QString gsIsmWireless;                        // kept by the LOG-data reset
    QString gsIsmAcdAgent;
    QString gsIsmClass;                           // kept by the LOG-data reset
    QString gsIsmVisitor;
    QString gsIsmInternet;

    // --- Hardware (the census; small systems are those whose type contains "34") ---
    std::vector<tLoop> gaLoops;                   // common-equipment loop table, section CEQU
    std::vector<tIODevice> gaIODevices;           // I/O devices, section CFN
    std::vector<tSuperloop> gaSuperloops;         // superloops, section SUP
    std::vector<tIPEModule> gaIPEModules;         // IPE modules by controller number
    std::vector<tSmallSlot> gaSmallSlots;         // small-system slot table (0 to 50)
    QStringList gaLoopUsage;                      // usage text of each loop number (0 to 255)
    std::vector<tLoopSummary> gaLoopSummary;      // loop summary rows
    std::vector<std::shared_ptr<clsLCunusedPorts>> gcolUnusedPorts;  // unused voice units per line card
    QVariantList gcolPhantomLoops;                // phantom superloop equivalents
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

    // --- LD22 route ---
    QString gsLD22FilePath;             // LD22 file last saved or loaded
    QString gsMusConTotal;              // the twelve SLT texts ("0" after the LD22 reset)
    QString gsMusConLeft;
    QString gsMusConUsed;
    QString gsRanConTotal;
    QString gsRanConLeft;
    QString gsRanConUsed;
    QString gsTnsLeft;
    QString gsTnsUsed;
    QString gsTnsTotal;
    QString gsAgntTotal;
    QString gsAgntUsed;
    QString gsAgntLeft;
    bool gbRanConFound = false;
    bool gbAgntFound = false;
    bool gbTnsFound = false;
    bool gbMusConFound = false;
    int32_t glFeatureSum = 0;           // sum of the feature numbers of the LD22 file
    int16_t giMaxFeatureNo = 0;         // highest package number of the loaded release
    bool gbLD22Saved = false;
    QStringList gaFeatureMne;           // package mnemonic by number, 0 to giMaxFeatureNo

    // --- Output ---
    std::array<QString, 4> gaFavouriteFolders{};  // 0 LOG, 1 order files, 2 summary, 3 detailed
    tPrintFont gPrintFont;
    QString gsTLIFilePath;              // the order file just written
    QString gsReportSavedPath;          // the report just saved
    int32_t glSavedOutputKind = 0;      // 0 nothing, 1 detailed report, 2 summary report, 4 LD22 file

    // --- Terminal ---
    QString gsSystemClass;              // "33", "22", "34"; "00" before it is known
    QString gsCaptureFileName;          // the LOG (capture) file the terminal writes
    QDateTime gdtExtractionTime = zeroDate(); // start of the extraction, then its duration
    int32_t glAddressBookMode = 0;      // 0 none, 1 connection details, 2 terminal, 3 Save As
    tModemSettings gModemSettings;
    tPortSettings gPortSettings;
    tConnection gConnection;            // the current PBX connection
    int16_t gCaptureFileNo = 0;         // open capture file, 0 when closed
    int16_t gTempFileNo = 0;            // open pre-extraction file
    int32_t gAsciiDelay = 0;            // setting AsciiDelay
    QStringList gCommands;              // command column of the loaded script
    QStringList gCommandEnds;           // command-end column ("vbcr" or "[none]")
    QStringList gPrompts;               // prompt column
    QStringList gCommandColumn4;        // fourth column of the script file's lines
    int16_t gTelnetErrorNo = 0;
    QString gTelnetErrorText;
    bool gScriptInterrupted = false;
    int16_t gModemResultError = 0;
    bool gForce7Bit = false;            // strip bit 7 of received characters
    bool gTelnetMode = false;
    bool gbMsmnUnrestricted = false;    // package 370 (MSMN) present and unrestricted (gbTermMsmnPackage)
    QString gInputBoxTitle;             // title of the masked password box
    std::vector<tLoop> gaTermLoops;     // pre-extraction loop table
    std::vector<tSmallSlot> gaTermSlots;  // pre-extraction slot table (0 to 50)
    state::Array2D<QString> gaTermUnconfigUnits;  // unconfigured-unit lists (columns 0 to 2, rows)
    QStringList gaTermIpeSlots;
    QStringList gaTermIpeShelves;
    std::vector<tCntRow> gaTermCntMatrix;
    int16_t giTermCabinetCount = 0;

    // --- Environment and database ---
    QString gsVersion;                  // "6.1"
    QString gsAppTitle;                 // "Trelvane 6.1": the title of every message box
    QString gsMainDbPath;               // TLFiles/TLMain61.mdb
    QString gsReleaseDbPath;            // TLFiles/TlRelease.mdb
    QString gsEngCodeDbPath;            // TLFiles/TLKXEngCode.mdb
    QString gsScriptsDbPath;            // TLFiles/TLScripts61.mdb
    QString gsBookmarkFile60;           // the previous release's TLBookmark.CFG
    QString gsBookmarkFile;             // TLBookmark61.CFG
    QString gsBookmarkIniFile;          // TLBookmarkIni.CFG
    std::shared_ptr<clsUser> goUser;    // the user's details
    std::shared_ptr<platform::db::Workspace> goWorkspace;
    std::shared_ptr<platform::db::Database> goDatabase;  // the reference database open now
    bool gbDatabaseOpen = false;
    QString gsDfltExt;                  // default extension of LOG and LD22 files
    int16_t giMaxBuffer = 0;            // bytes waiting before the telnet reader copies them

    // --- Errors ---
    // Error and warning texts of the load, each starting "ERROR" or "WARNING". Absent until the
    // first load creates it; a new empty list at each LOG-data reset.
    std::optional<QStringList> gcolLoadErrors;
    bool gbErrorsCritical = false;
    bool gbErrorsWarning = false;
    QString gsErrFileName;              // errors file of the current load (empty: derive it)

    // --- Message text ---
    QString gsMsgText;                  // text of the message box about to be shown
};
