// The registry of the program's own error codes: the code n of every ComponentError the program
// raises or tells apart (its number is 0x80040000 + n), and the fixed texts that go with them.
// Code raises through these names, never through a bare number:
//
//   throw platform::ComponentError(platform::comperr::kValidateLog, text);
//
// ORDER COMPERR: every `constexpr int` in this file is a code, each with a number of its own; two
// procedures that share a number have two names, the later one set to the earlier name.
// The registry test reads this file and every source under src/, and fails on a duplicate number
// or on a raise whose code is a bare number or a name that is not here.
#pragma once

#include <QLatin1String>

#include <cstdint>

namespace platform::comperr {

// ---- codes, by the procedure (or the procedures) that own them ----

// Shared by several steps that have no code of their own: a rule table with no rows, an upgrade
// route script that could not be written.
inline constexpr int kGeneral = 0;
// The user cancelled a load (the ESC button, the cancel box). Never shown, never recorded; the
// steps that watch the cancel pass it on unchanged.
inline constexpr int kCancel = 1;
// CleanLogFile and CleanPreExtractionFile.
inline constexpr int kCleanLog = 200;
// CommentLogFile.
inline constexpr int kCommentLog = 201;
// ValidateLogFile.
inline constexpr int kValidateLog = 202;
// CheckLogChecksums.
inline constexpr int kLogChecksums = 205;
// GetFeatureList and GetPackageNumber.
inline constexpr int kFeatureList = 209;
// ErrorsSummary.
inline constexpr int kErrorsSummary = 211;
// GetSetList; raised with the help topic kSetListHelpContext, its box offers the Help button.
inline constexpr int kSetList = 223;
// AskVoiceMailProcessor.
inline constexpr int kVoiceMailProcessor = 248;
// LoadFeatureSets.
inline constexpr int kLoadFeatureSets = 253;
// The LD22 route's readers of the site id and of the SLT matrix: the load reports them and goes on.
inline constexpr int kSiteIdRaw = 261;
inline constexpr int kSltMatrixPlain = 265;
inline constexpr int kSltMatrix = 266;
// The LD22 load driver's follow-up error.
inline constexpr int kNonFbpLoad = 270;
// The upgrade routes of a LOG load.
inline constexpr int kUpgradeRoutes = 271;
// WriteErrorsFile.
inline constexpr int kWriteErrorsFile = 273;
// ResetLd22Screen.
inline constexpr int kResetLd22Screen = 274;
// ResetLogData.
inline constexpr int kResetLogData = 275;
// The site list of the System Defaults window.
inline constexpr int kSiteList = 276;
// RemovePatchInfo.
inline constexpr int kRemovePatchInfo = 295;
// ValidateCommandLine.
inline constexpr int kCommandLine = 296;
// The FBP load driver's follow-up error.
inline constexpr int kFbpLoad = 300;
// GetLogFileKind: the chosen LOG file is empty.
inline constexpr int kEmptyLogFile = 20;
// RemoveFeature.
inline constexpr int kRemoveFeature = 210;
// CheckClassSets: the CLASS quantity window was cancelled, or the check failed.
inline constexpr int kClassSets = 305;
// GetExceededIsmLimits (an output command's error, handled by the command itself).
inline constexpr int kExceededIsmLimits = 2003;
// The release comparison: a release without packages.
inline constexpr int kReleaseComparison = 285;
// The release table editor's restore: a table it needs is missing.
inline constexpr int kReleaseTable = 400;
// PrintRTF (an output command's error, handled by the command itself).
inline constexpr int kPrintRtf = 2008;

// ---- order output ----
// An order file could not be written (createQuandelReport, createManualQuandelReport).
inline constexpr int kOrderFile = 2007;
// The manual order builder's Save As stops on failed entry checks (the findings are already shown).
inline constexpr int kManualEntries = 2015;
// The upgrade screen's output operations (generate, save and print a report) and their checks;
// kExceededIsmLimits, kOrderFile and kPrintRtf above are theirs too.
inline constexpr int kOutputWiredFor = 2001;          // a wired-for box is empty
inline constexpr int kOutputSiteIdentity = 2002;      // no site ID or serial number given
inline constexpr int kOutputLostFeatures = 2004;      // the lost-features warning cancelled
inline constexpr int kOutputNoPath = 2005;            // no usable path chosen
inline constexpr int kOutputNotReplaced = 2006;       // an existing file not to be replaced
inline constexpr int kOutputSaveReport = 2009;        // save_Report failed
inline constexpr int kOutputPrintReport = 2010;       // print_report failed
inline constexpr int kOutputGenerate = 2011;          // save_QuandelReport failed
inline constexpr int kOutputPrinterCancelled = 2012;  // the printer dialog cancelled
inline constexpr int kOutputContactDetails = 2013;    // no valid e-mail address
inline constexpr int kOutputOptionalFeatures = 2014;  // the optional features not chosen

// ---- LOG readers: identity ----
// GetSystemDate.
inline constexpr int kSystemDate = 206;
// GetSWRelease.
inline constexpr int kSwRelease = 207;
// GetGenericNumber.
inline constexpr int kGenericNumber = 208;
// GetSiteID.
inline constexpr int kSiteId = 213;
// GetAuxID.
inline constexpr int kAuxId = 238;

// ---- LOG readers: packages and raw LD 22 ----
// (GetFeatureList raises kFeatureList, ReadSiteIdRaw kSiteIdRaw, both above.)
// ReadSoftwareRelease.
inline constexpr int kSoftwareRelease = 258;
// ReadSystemVersion.
inline constexpr int kSystemVersion = 262;
// IsPackageUnrestricted.
inline constexpr int kPackageUnrestricted = 288;
// SetSystemType2.
inline constexpr int kSystemType2 = 301;
// IsPackageInLog.
inline constexpr int kPackageInLog = 303;

// ---- LD22 route: package grid, package lists, SLT matrix, pre-extraction ----
// (ReadSltMatrixPlain raises kSltMatrixPlain, ReadSltMatrix kSltMatrix, both above.)
// LoadReleasePackages.
inline constexpr int kReleasePackages = 259;
// BuildPackageGrid.
inline constexpr int kPackageGrid = 260;
// LoadPackageList.
inline constexpr int kPackageList = 263;
// MarkBasePackages.
inline constexpr int kMarkBasePackages = 267;
// MarkPackage.
inline constexpr int kMarkPackage = 268;
// CountMarkedPackages.
inline constexpr int kCountMarkedPackages = 269;
// ReadCntMatrix.
inline constexpr int kCntMatrix = 289;

// ---- LOG readers: system type and memory ----
// IdentifySystemType.
inline constexpr int kSystemType = 212;
// GetMaxLoops.
inline constexpr int kMaxLoops = 228;
// GetMemoryConfigLarge.
inline constexpr int kMemoryConfigLarge = 237;
// GetMemoryConfigSmall.
inline constexpr int kMemoryConfigSmall = 239;
// GetDaughterBoard.
inline constexpr int kDaughterBoard = 240;
// CheckCPUCode.
inline constexpr int kCpuCode = 241;
// clsSharedData::ism_extractSLTEnabledNC: the SLT matrix of a LOG file could not be read.
inline constexpr int kSltEnabled = 286;

// ---- LOG readers: ISM limits and set counts ----
// CheckCNTMatrix.
inline constexpr int kCheckCntMatrix = 204;
// GetISMLimits.
inline constexpr int kIsmLimits = 214;
// GetCNTFormat.
inline constexpr int kCntFormat = 216;
// GetSetCounts.
inline constexpr int kSetCounts = 217;
// ComputeSetTotals.
inline constexpr int kSetTotals = 218;
// CheckMultipleCustomers.
inline constexpr int kMultipleCustomers = 290;

// ---- LOG readers: set list, consoles and power data ----
// (GetSetList raises kSetList, above.)
// GetAttendantConsoles.
inline constexpr int kAttendantConsoles = 220;
// GetPowerData.
inline constexpr int kPowerData = 297;

// ---- ISM defaults and the ISM calculation ----
// ReadIsmDefaults.
inline constexpr int kIsmDefaults = 292;

// ---- rules engine: ISM output rules ----
// The ISM output workers' replaceAlias: the ISM whose rules are loaded is not among the program's
// ISM objects ("Ism not found").
inline constexpr int kIsmNotFound = 444;

// ---- the voice-mail ports question ----
// AskVoiceMailPorts.
inline constexpr int kVoiceMailPorts = 304;

// ---- hardware census: common equipment, phantom loops, I/O devices, unconfigured units ----
// GetCommonEquipment.
inline constexpr int kCommonEquipment = 221;
// GetPhantomLoops.
inline constexpr int kPhantomLoops = 222;
// GetIODevices.
inline constexpr int kIODevices = 224;
// CountIODevices.
inline constexpr int kCountIODevices = 225;
// GetUnconfiguredUnits.
inline constexpr int kUnconfiguredUnits = 264;

// ---- PBX terminal: the serial line ----
// OpenLine: the serial port could not be opened ("Port n can not be opened").
inline constexpr int kOpenLine = 283;
// The serial line refused a setting it cannot give (1.5 stop bits, a port number out of range).
inline constexpr int kSerialSetting = 2110;
// CloseCaptureFile without an open capture file: the same number as CleanLogFile.
inline constexpr int kCloseCapture = kCleanLog;

// ---- hardware census: small-system slot table, IPE cards and applications, raw readers ----
// GetCabinets.
inline constexpr int kCabinets = 242;
// InitCabinetSlots.
inline constexpr int kInitCabinetSlots = 243;
// GetUnusedCardSlots.
inline constexpr int kUnusedCardSlots = 244;
// MapLoopsToSlots.
inline constexpr int kMapLoopsToSlots = 245;
// MapSDIDCHToSlots.
inline constexpr int kMapSdiDchToSlots = 246;
// GetIPECards (with the card width checks).
inline constexpr int kIPECards = 247;
// ComputeSmallIPEApps; its input box offers Help on the topic kSmallIpeAppsHelpContext.
inline constexpr int kSmallIpeApps = 249;
inline constexpr int32_t kSmallIpeAppsHelpContext = 15;
// ReadCommonEquipmentLD22.
inline constexpr int kRawCommonEquipment = 250;
// ReadCabinetsLD32.
inline constexpr int kRawCabinets = 251;
// ReadUnusedCardSlotsLD20.
inline constexpr int kRawUnusedCardSlots = 252;
// ListIPESlots.
inline constexpr int kListIpeSlots = 256;
// ReadIPCabinetsLD22.
inline constexpr int kRawIPCabinets = 278;
// GetIPCabinets.
inline constexpr int kIPCabinets = 279;

// ---- hardware census: large-system loops, superloops, controllers and shelf cards ----
// GetSuperloops.
inline constexpr int kSuperloops = 226;
// GetControllers.
inline constexpr int kControllers = 227;
// BuildLoopTable.
inline constexpr int kLoopTable = 229;
// GetShelfCards.
inline constexpr int kShelfCards = 233;
// GetNetworkGroups.
inline constexpr int kNetworkGroups = 280;
// MarkSpareLoops.
inline constexpr int kSpareLoops = 281;
// MarkSpareSlots.
inline constexpr int kSpareSlots = 282;
// BuildLoopSummary: the same number as the terminal's OpenLine.
inline constexpr int kLoopSummary = kOpenLine;

// ---- hardware census: unused units, the lists on the cards, spares, VTG and DECT ----
// GetNonIPECards.
inline constexpr int kNonIpeCards = 215;
// GetUnusedVoiceUnits.
inline constexpr int kUnusedVoiceUnits = 219;
// ComputeLargeSpares; its input box offers Help on the topic kSmallIpeAppsHelpContext.
inline constexpr int kLargeSpares = 236;
// ApplyUnusedPorts.
inline constexpr int kApplyUnusedPorts = 287;
// ApplySetList.
inline constexpr int kApplySetList = 291;
// CountVtgTrunkPorts.
inline constexpr int kVtgTrunkPorts = 293;
// ApplyConsoleList.
inline constexpr int kApplyConsoleList = 298;
// ApplyPowerDataList.
inline constexpr int kApplyPowerDataList = 299;

// ---- help topics raised with a code ----

// The help context of kSetList's topic.
inline constexpr int32_t kSetListHelpContext = 36;

// ---- fixed texts ----

// kGeneral: a rule table without rows; an upgrade route script that could not be written (the
// reason, when known, follows after ": ").
inline constexpr QLatin1String kNoRecordsText("No Records found");
inline constexpr QLatin1String kCreateScriptText("Error in CreateScript()");
// kSetList: a line of the telephone list that is not a heading and not a set line.
inline constexpr QLatin1String kSetListDataText("Unrecognized data in List of telephones equipped\rPlease, check Sets List in LD 83");
// kLoadFeatureSets: a value of the database that cannot be read (the detail, when known, follows
// after a carriage return).
inline constexpr QLatin1String kFeatureSetsDataText("Reading data in D\\B");
// kUpgradeRoutes: the route rules could not be read, or their aliases not replaced.
inline constexpr QLatin1String kRouteRetrievalText("Error while retrieving Upgrade Routes from the database");
inline constexpr QLatin1String kRouteAliasText("Error while formatting Upgrade Routes (ReplaceAlias() function)");
// kRemovePatchInfo: put before a carriage return and the description of the failure.
inline constexpr QLatin1String kRemovePatchInfoText("An error occured while removing Patch information from the LOG file");
// kExceededIsmLimits: a limit row is missing (the support text follows after a carriage return).
inline constexpr QLatin1String kIsmLimitsReadText("Reading ISM Limits from the database");
// The reporter's box for the codes kNonFbpLoad to kResetLogData (the load drivers' follow-up errors
// and the steps that reset the load's data) and kFbpLoad, in place of the description.
inline constexpr QLatin1String kLogShapeText("Process stoped - Please, ensure the shape of the LOG file is correct");
// The reporter's box for kSiteList, in place of the description.
inline constexpr QLatin1String kDatabaseAccessText("Unable to access the database.");

// kEmptyLogFile.
inline constexpr QLatin1String kEmptyLogFileText("File loaded is empty");
// kClassSets: the CLASS quantity window was cancelled.
inline constexpr QLatin1String kClassSetsCancelledText("Number of CLASS Sets must be specified");

// kOrderFile: the box of a failed order file, and the descriptions of the two failed sections.
inline constexpr QLatin1String kOrderFileFailedText("An error occured while creating the TLI file\rNo TLI file created");
inline constexpr QLatin1String kTliHeaderText("Error in build_TLI_HEADER");
inline constexpr QLatin1String kTliLayoutText("Error in build_TLI_LAYOUT");

// kReleaseTable: ALL_RELEASES, or its back-up, is missing.
inline constexpr QLatin1String kReleaseTableMissingText("Operation impossible");
inline constexpr QLatin1String kReleaseBackupMissingText("Operation impossible: BackUp missing");

// kIsmNotFound.
inline constexpr QLatin1String kIsmNotFoundText("Ism not found");

}  // namespace platform::comperr
