// The two resets of the load state, family by family.
#include "state/LoadState.h"

namespace {

// "Emptied": one default element at index 0, which the writers leave as a placeholder.
template <typename List>
void Empty(List &list) {
    list.clear();
    list.resize(1);
}

template <typename... Lists>
void EmptyAll(Lists &...lists) {
    (Empty(lists), ...);
}

}  // namespace

namespace state {
QDateTime zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }
}  // namespace state

void LoadControl::resetLogData() {
    Empty(gaAnswers);
    gbCnaaFound = false;
    gbClassQtyCancelled = false;
}

void SiteIdentity::resetLogData() {
    const bool dsn = gbDSN;
    *this = SiteIdentity{};
    gbDSN = dsn;
    gMemCfg.MemModules = {0};
}

void FeatureState::resetLogData() {
    // The two-dimensional lists come out as a single element too. The service-level lists, the
    // chosen target level and the VERSION table are not touched.
    EmptyAll(gaUnknownMnemonics, gaLevelWork, gaPackages, gaPkgNames, gaRlsRetiredPkgs, gaRlsExceptPkgs,
             gaRlsOptionPkgs, gaRlsSystemPkgs, gaRetiredFeatures, gaOptionalFeatures, gaSystemSpecificFeatures,
             gaRequiredFeatures, gaFeaturesNotInRegion, gaFeaturesRemoved, gaFeaturesAdded, gaTgtRetiredPkgs,
             gaTgtExceptPkgs, gaTgtOptionPkgs, gaTgtPkgNames, gaTgtSystemPkgs, gaTgtRetiredFeatures,
             gaTgtSystemSpecificFeatures, gaTgtOptionalFeatures, gaTgtFeaturesNotInRegion);
    gaFeatureSets.resetToSingle();
    gaLevelMatrix.resetToSingle();
    gaTgtFeatureSets.resetToSingle();
    gaTgtLevelMatrix.resetToSingle();
    giServiceLevel = 0;
}

void SetsIsm::resetLogData() {
    // giClassSets, gsIsmWireless and gsIsmClass keep their values; the ISM table's element holds
    // no object.
    SetsIsm fresh;
    fresh.giClassSets = giClassSets;
    fresh.gsIsmWireless = std::move(gsIsmWireless);
    fresh.gsIsmClass = std::move(gsIsmClass);
    *this = std::move(fresh);
    EmptyAll(gaISMs, gaSetCounts, gaSetList, gaConsoles, gaPowerData);
}

void HardwareCensus::resetLogData() {
    *this = HardwareCensus{};
    EmptyAll(gaLoops, gaIODevices, gaSuperloops, gaIPEModules, gaSmallSlots, gaLoopUsage, gaLoopSummary);
}

void Ld22State::resetLogData() {
    gsLD22FilePath.clear();
    gbRanConFound = false;
    gbAgntFound = false;
    gbTnsFound = false;
    gbMusConFound = false;
}

void Ld22State::resetLd22Data() {
    glFeatureSum = 0;
    giMaxFeatureNo = 0;
    gsLD22FilePath.clear();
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

void OutputState::resetLogData() {
    glSavedOutputKind = 0;
    gsTLIFilePath.clear();
    gTLIFileContent.clear();
    gsReportSavedPath.clear();
}

void TerminalState::resetLogData() {
    giTermCabinetCount = 0;
    gsSystemClass.clear();
    gsCaptureFileName.clear();
    gdtExtractionTime = state::zeroDate();
    glAddressBookMode = 0;
}

void LoadErrors::resetLogData() {
    *this = LoadErrors{};
    gcolLoadErrors = QStringList();
}

void LoadState::resetLogData() {
    // The region, the environment and the LD22 totals are untouched.
    control.resetLogData();
    identity.resetLogData();
    features.resetLogData();
    sets.resetLogData();
    census.resetLogData();
    ld22.resetLogData();
    output.resetLogData();
    terminal.resetLogData();
    errors.resetLogData();
}

void LoadState::resetLd22Data() {
    ld22.resetLd22Data();
    output.glSavedOutputKind = 0;
    errors.gsErrFileName.clear();
}
