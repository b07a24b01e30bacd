// Packages and feature sets of the loaded release, and the gaTgt family for the target release 25.40.
#pragma once

#include "state/Array2D.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

struct FeatureState {
    // The LOG-data reset: every feature list, the target-release ones included, to one element;
    // the VERSION table and the service-level lists stay.
    void resetLogData();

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
};
