// The two resets of the load state.
#include "state/LoadState.h"

namespace {

// "Emptied": one default element at index 0, which the writers leave as a placeholder.
template <typename List>
void Empty(List &list) {
    list.clear();
    list.resize(1);
}

}  // namespace

QDateTime LoadState::zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

void LoadState::resetLogData() {
    gsMsgText.clear();

    // New empty collections.
    gcolUnusedPorts.clear();
    gcolLoadErrors = QStringList();
    gcolPhantomLoops.clear();

    glSavedOutputKind = 0;
    gsCPPackage.clear();
    gsCPType.clear();
    gsErrFileName.clear();

    // Record tables: one empty element each (the ISM table's element holds no object).
    Empty(gaLoops);
    Empty(gaIODevices);
    Empty(gaSuperloops);
    Empty(gaIPEModules);
    Empty(gaSmallSlots);
    Empty(gaISMs);
    Empty(gaSetCounts);
    Empty(gaLoopUsage);
    Empty(gaLoopSummary);
    Empty(gaSetList);
    Empty(gaConsoles);
    Empty(gaPowerData);
    Empty(gaLevelWork);
    Empty(gaAnswers);
    Empty(gaUnknownMnemonics);

    // Feature lists, the target-release ones included; the two-dimensional ones come out as a
    // single element too. The service-level lists are not touched.
    Empty(gaPackages);
    Empty(gaPkgNames);
    gaFeatureSets.resetToSingle();
    gaLevelMatrix.resetToSingle();
    Empty(gaRlsRetiredPkgs);
    Empty(gaRlsExceptPkgs);
    Empty(gaRlsOptionPkgs);
    Empty(gaRlsSystemPkgs);
    Empty(gaRetiredFeatures);
    Empty(gaOptionalFeatures);
    Empty(gaSystemSpecificFeatures);
    Empty(gaRequiredFeatures);
    Empty(gaFeaturesNotInRegion);
    Empty(gaFeaturesRemoved);
    Empty(gaFeaturesAdded);
    Empty(gaTgtRetiredPkgs);
    Empty(gaTgtExceptPkgs);
    Empty(gaTgtOptionPkgs);
    gaTgtFeatureSets.resetToSingle();
    Empty(gaTgtPkgNames);
    Empty(gaTgtSystemPkgs);
    Empty(gaTgtRetiredFeatures);
    Empty(gaTgtSystemSpecificFeatures);
    Empty(gaTgtOptionalFeatures);
    Empty(gaTgtFeaturesNotInRegion);
    gaTgtLevelMatrix.resetToSingle();

    // Flags; gbDSN keeps the answer the load request has just been given.
    gbXctShortage = false;
    gbPkg365 = false;
    gbMiniSystem = false;
    gbSkipUnconfigUnits = false;
    gbCinvNoCpu = false;
    gbNoCequ = false;
    gbNoLd97 = false;
    gbNoXpe = false;
    gbNoSup = false;
    gbMped = false;
    gbRanConFound = false;
    gbAgntFound = false;
    gbTnsFound = false;
    gbMusConFound = false;
    gbIssueInList = false;
    gbSUPP = false;
    gbCallerName = false;
    gbErrorsCritical = false;
    gbErrorsWarning = false;
    gbCnaaFound = false;
    gbClassQtyCancelled = false;

    gsLD22FilePath.clear();
    giServiceLevel = 0;
    giCustomers = 0;

    // Hardware counters.
    giSpareIPESlotsMain = 0;
    giEquipableIPEModules = 0;
    giSpareLoops = 0;
    giAddableNetworkGroups = 0;
    giSpareSuperloops = 0;
    giTermLoops = 0;
    giSuperloopCount = 0;
    giCabinetCount = 0;
    giMaxApps = 0;
    giLinkCcrApps = 0;
    giIpeApps = 0;
    giFreeCEMUXSlots = 0;
    giSpareNBSuperloopSlots = 0;
    giXctCards = 0;
    giSpareConfLoops = 0;
    giSpareTdsLoops = 0;
    giVtgTrunkPorts = 0;
    giMaxLoops = 0;
    giConsoleCount = 0;
    giPowerDataCount = 0;

    gMemCfg = tMemCfg{};
    gMemCfg.MemModules = {0};
    gsDaughterBoard.clear();
    gdtSystemDate = zeroDate();

    // Every text of the site identity and release.
    gsSiteID.clear();
    gsAuxID.clear();
    gsSerialNo.clear();
    gsGeneric.clear();
    gsGenericSuffix.clear();
    gsReleaseIssue.clear();
    gsReleaseText.clear();
    gsReleaseMajor.clear();
    gsIssue.clear();
    gsSysType.clear();
    gsSysTypeText.clear();
    gsCPU.clear();

    // Set totals; giClassSets keeps its value.
    giUnconfigUnits500 = 0;
    giUnconfigWireless = 0;
    giUnconfigUnits2000 = 0;
    giDigitalPhantomPorts = 0;
    giAnalogPhantomPorts = 0;
    giDigitalVoiceSets = 0;
    giAnalogueSets = 0;
    giAnalogueWirelessSets = 0;
    giAcdAnalogueSets = 0;
    giAcdDigitalSets = 0;
    giSetTotal7 = 0;
    giMailAgents = 0;
    giPilotAgents = 0;
    giWirelessVisitors = 0;
    giDcsWirelessSets = 0;
    giIpSets = 0;
    giAcdIpSets = 0;
    giSlot10UnusedUnits = 0;

    // Formula results; gsIsmWireless and gsIsmClass keep theirs.
    gsIsmDigital.clear();
    gsIsmAnalog.clear();
    gsIsmAcdAgent.clear();
    gsIsmVisitor.clear();
    gsIsmInternet.clear();

    // Terminal capture state (the pre-extraction tables are the terminal's own).
    giTermCabinetCount = 0;
    gsSystemClass.clear();
    gsCaptureFileName.clear();
    gdtExtractionTime = zeroDate();
    glAddressBookMode = 0;

    gsTLIFilePath.clear();
    gsReportSavedPath.clear();
}

void LoadState::resetLd22Data() {
    glSavedOutputKind = 0;
    glFeatureSum = 0;
    giMaxFeatureNo = 0;
    gsLD22FilePath.clear();
    gsErrFileName.clear();
    const QString zero = QStringLiteral("0");
    for (QString *slt : {&gsMusConTotal, &gsMusConLeft, &gsMusConUsed, &gsRanConTotal, &gsRanConLeft, &gsRanConUsed,
                         &gsTnsLeft, &gsTnsUsed, &gsTnsTotal, &gsAgntTotal, &gsAgntUsed, &gsAgntLeft})
        *slt = zero;
    gbRanConFound = false;
    gbAgntFound = false;
    gbTnsFound = false;
    gbMusConFound = false;
    Empty(gaFeatureMne);
}
