// The load-data reset: every item of the load data it empties, and everything it leaves alone.
#include "analysis/LogDataReset.h"

#include "rules/clsISM.h"
#include "state/LoadState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One item of the load state: how a load leaves it, and whether the reset gave it its empty
// (or, for the items it keeps, its former) value.
struct Item {
    const char *name;
    std::function<void(LoadState &)> fill;
    std::function<bool(const LoadState &)> check;
};

// Items the reset empties, by kind.
#define TEXT(f) Item{#f, [](LoadState &s) { s.f = QStringLiteral("x"); }, [](const LoadState &s) { return s.f.isEmpty(); }}
#define FLAG(f) Item{#f, [](LoadState &s) { s.f = true; }, [](const LoadState &s) { return !s.f; }}
#define NUMBER(f) Item{#f, [](LoadState &s) { s.f = 7; }, [](const LoadState &s) { return s.f == 0; }}
#define DATE(f)                                                                                   \
    Item{#f, [](LoadState &s) { s.f = QDateTime(QDate(2006, 12, 5), QTime(14, 30, 22)); }, \
         [](const LoadState &s) { return s.f == LoadState::zeroDate(); }}
// A list of numbers, texts or variants: one default element at index 0, upper bound 0.
#define LIST(f)                                                                                   \
    Item{#f, [](LoadState &s) { s.f.resize(3); s.f[0] = ListValue(s.f[0]); },                     \
         [](const LoadState &s) { return s.f.size() == 1 && s.f[0] == decltype(s.f)::value_type(); }}
// A table of records, with one of the record's text fields to see that element 0 is a new one.
#define TABLE(f, m)                                                                                   \
    Item{#f, [](LoadState &s) { s.f.resize(3); s.f[0].m = QStringLiteral("x"); },                   \
         [](const LoadState &s) { return s.f.size() == 1 && s.f[0].m.isEmpty(); }}
// A two-dimensional list: the single element (0, 0).
#define ARRAY2D(f)                                                                                     \
    Item{#f, [](LoadState &s) { s.f.redim(6, 400); s.f(0, 0) = 1; },                                  \
         [](const LoadState &s) { return s.f.ubound(1) == 0 && s.f.ubound(2) == 0 && s.f(0, 0) == 0; }}
// Items the reset leaves alone: the value a load (or the program) gave them stays.
#define KEPT(f, value) Item{#f, [](LoadState &s) { s.f = value; }, [](const LoadState &s) { return s.f == value; }}
#define KEPT_SIZE(f, n) Item{#f, [](LoadState &s) { s.f.resize(n); }, [](const LoadState &s) { return s.f.size() == n; }}

int16_t ListValue(int16_t) { return 17; }
QString ListValue(const QString &) { return QStringLiteral("x"); }
QVariant ListValue(const QVariant &) { return QVariant(5); }

const std::vector<Item> &Emptied() {
    static const std::vector<Item> items = {
        // Collections: new empty ones.
        Item{"census.gcolUnusedPorts", [](LoadState &s) { s.census.gcolUnusedPorts.resize(2); },
             [](const LoadState &s) { return s.census.gcolUnusedPorts.empty(); }},
        Item{"errors.gcolLoadErrors", [](LoadState &s) { s.errors.gcolLoadErrors = QStringList{QStringLiteral("WARNING: x")}; },
             [](const LoadState &s) { return s.errors.gcolLoadErrors.has_value() && s.errors.gcolLoadErrors->isEmpty(); }},
        Item{"census.gcolPhantomLoops", [](LoadState &s) { s.census.gcolPhantomLoops = {QVariant(100)}; },
             [](const LoadState &s) { return s.census.gcolPhantomLoops.isEmpty(); }},
        // Record tables.
        TABLE(census.gaLoops, LoopType), TABLE(census.gaIODevices, DeviceType), TABLE(census.gaSuperloops, SupType),
        TABLE(census.gaIPEModules, ControllerType), TABLE(census.gaSmallSlots, SlotType),
        TABLE(census.gaLoopSummary, UsageType), TABLE(sets.gaSetCounts, Feature), TABLE(sets.gaSetList, Tn),
        TABLE(sets.gaConsoles, Tn),
        Item{"sets.gaISMs", [](LoadState &s) { s.sets.gaISMs = {std::make_shared<clsISM>(), std::make_shared<clsISM>()}; },
             [](const LoadState &s) { return s.sets.gaISMs.size() == 1 && s.sets.gaISMs[0] == nullptr; }},
        // Package and feature lists; the two-dimensional ones come out as their single element.
        LIST(features.gaPackages), ARRAY2D(features.gaFeatureSets), ARRAY2D(features.gaTgtFeatureSets),
        ARRAY2D(features.gaLevelMatrix), ARRAY2D(features.gaTgtLevelMatrix), LIST(features.gaRlsRetiredPkgs),
        LIST(features.gaTgtRetiredPkgs), LIST(features.gaRlsExceptPkgs), LIST(features.gaTgtExceptPkgs),
        LIST(features.gaRlsOptionPkgs), LIST(features.gaTgtOptionPkgs), LIST(features.gaRlsSystemPkgs),
        LIST(features.gaTgtSystemPkgs), LIST(features.gaRetiredFeatures), LIST(features.gaTgtRetiredFeatures),
        LIST(features.gaOptionalFeatures), LIST(features.gaTgtOptionalFeatures), LIST(features.gaSystemSpecificFeatures),
        LIST(features.gaTgtSystemSpecificFeatures), LIST(features.gaFeaturesNotInRegion),
        LIST(features.gaTgtFeaturesNotInRegion), LIST(features.gaFeaturesRemoved), LIST(features.gaFeaturesAdded),
        LIST(features.gaRequiredFeatures),
        // Lists of texts and of variants.
        LIST(census.gaLoopUsage), LIST(sets.gaPowerData), LIST(features.gaPkgNames), LIST(features.gaTgtPkgNames),
        LIST(control.gaAnswers), LIST(features.gaUnknownMnemonics), LIST(features.gaLevelWork),
        // Flags.
        FLAG(census.gbXctShortage), FLAG(identity.gbPkg365), FLAG(identity.gbMiniSystem), FLAG(census.gbSkipUnconfigUnits),
        FLAG(census.gbCinvNoCpu), FLAG(census.gbNoCequ), FLAG(census.gbNoLd97), FLAG(census.gbNoSup), FLAG(census.gbNoXpe),
        FLAG(census.gbMped), FLAG(ld22.gbRanConFound), FLAG(ld22.gbAgntFound), FLAG(ld22.gbTnsFound),
        FLAG(ld22.gbMusConFound), FLAG(identity.gbIssueInList), FLAG(identity.gbSUPP), FLAG(identity.gbCallerName),
        FLAG(errors.gbErrorsCritical), FLAG(errors.gbErrorsWarning), FLAG(control.gbCnaaFound),
        FLAG(control.gbClassQtyCancelled),
        // Counters.
        NUMBER(features.giServiceLevel), NUMBER(identity.giCustomers), NUMBER(census.giSpareIPESlotsMain),
        NUMBER(census.giEquipableIPEModules), NUMBER(census.giSpareLoops), NUMBER(census.giAddableNetworkGroups),
        NUMBER(census.giSpareSuperloops), NUMBER(census.giTermLoops), NUMBER(census.giSuperloopCount),
        NUMBER(census.giCabinetCount), NUMBER(census.giMaxApps), NUMBER(census.giLinkCcrApps), NUMBER(census.giIpeApps),
        NUMBER(census.giFreeCEMUXSlots), NUMBER(census.giSpareNBSuperloopSlots), NUMBER(census.giXctCards),
        NUMBER(census.giSpareConfLoops), NUMBER(census.giSpareTdsLoops), NUMBER(census.giVtgTrunkPorts),
        NUMBER(census.giMaxLoops), NUMBER(sets.giUnconfigUnits500), NUMBER(sets.giUnconfigWireless),
        NUMBER(sets.giUnconfigUnits2000), NUMBER(sets.giDigitalPhantomPorts), NUMBER(sets.giAnalogPhantomPorts),
        NUMBER(sets.giDigitalVoiceSets), NUMBER(sets.giAnalogueSets), NUMBER(sets.giAnalogueWirelessSets),
        NUMBER(sets.giWirelessVisitors), NUMBER(sets.giDcsWirelessSets), NUMBER(sets.giIpSets), NUMBER(sets.giAcdIpSets),
        NUMBER(sets.giAcdAnalogueSets), NUMBER(sets.giAcdDigitalSets), NUMBER(sets.giMailAgents), NUMBER(sets.giPilotAgents),
        NUMBER(sets.giSlot10UnusedUnits), NUMBER(terminal.giTermCabinetCount),
        // The console and power-line counts and the seventh set total count what the lists and
        // totals above held: they go with them.
        NUMBER(sets.giConsoleCount), NUMBER(sets.giPowerDataCount), NUMBER(sets.giSetTotal7),
        // 32-bit values.
        NUMBER(output.glSavedOutputKind), NUMBER(terminal.glAddressBookMode),
        // Texts.
        TEXT(errors.gsMsgText), TEXT(identity.gsCPPackage), TEXT(identity.gsCPType), TEXT(errors.gsErrFileName),
        TEXT(ld22.gsLD22FilePath), TEXT(identity.gsDaughterBoard), TEXT(identity.gsGeneric), TEXT(identity.gsGenericSuffix),
        TEXT(identity.gsReleaseIssue), TEXT(identity.gsReleaseText), TEXT(identity.gsReleaseMajor), TEXT(identity.gsIssue),
        TEXT(identity.gsSiteID), TEXT(identity.gsAuxID), TEXT(identity.gsSerialNo), TEXT(identity.gsCPU),
        TEXT(identity.gsSysType), TEXT(identity.gsSysTypeText), TEXT(sets.gsIsmDigital), TEXT(sets.gsIsmAnalog),
        TEXT(sets.gsIsmAcdAgent), TEXT(sets.gsIsmVisitor), TEXT(sets.gsIsmInternet), TEXT(terminal.gsSystemClass),
        TEXT(terminal.gsCaptureFileName), TEXT(output.gsTLIFilePath), TEXT(output.gsReportSavedPath),
        // Dates: the zero date.
        DATE(identity.gdtSystemDate), DATE(terminal.gdtExtractionTime),
        // The memory configuration, field by field; the module list keeps its element 0.
        TEXT(identity.gMemCfg.CpuType), TEXT(identity.gMemCfg.CpuCode), NUMBER(identity.gMemCfg.MemSize),
        NUMBER(identity.gMemCfg.MemSize2), TEXT(identity.gMemCfg.MemUnit), LIST(identity.gMemCfg.MemModules),
        FLAG(identity.gMemCfg.CpuKnown), TEXT(identity.gMemCfg.FlashBoot),
    };
    return items;
}

const std::vector<Item> &Kept() {
    static const std::vector<Item> items = {
        // The DSN answer the load command has just got.
        KEPT(identity.gbDSN, true),
        // The request and the route.
        KEPT(control.gLoadRequest.Kind, loadkind::kLogFile), KEPT(control.gLoadRequest.WorkFile, QStringLiteral("/w/a.tmp")),
        KEPT(control.gLoadRequest.FileName, QStringLiteral("/logs/a.log")), KEPT(control.gbReloadLog, true),
        KEPT(region.gsRegion, QStringLiteral("NA")), KEPT(region.gsSiteLocation, QStringLiteral("US")),
        KEPT(region.glFbpReleaseRef, 3), KEPT(control.glLogFileKind, 2), KEPT(control.gsTargetRelease, QStringLiteral("25.40")),
        KEPT(control.gbGotoFbp, true), KEPT(control.gsOperationDescription, QStringLiteral("Upgrade")),
        // The service levels and the VERSION table.
        KEPT(features.giTgtServiceLevel, 5), KEPT_SIZE(features.gaServiceLevels, 7), KEPT_SIZE(features.gaServiceNames, 7),
        KEPT_SIZE(features.gaTgtServiceLevels, 7), KEPT_SIZE(features.gaTgtServiceNames, 7),
        Item{"features.gaVersionTable", [](LoadState &s) { s.features.gaVersionTable.redim(15, 4); },
             [](const LoadState &s) { return s.features.gaVersionTable.ubound(1) == 15; }},
        // The terminal's pre-extraction tables.
        KEPT_SIZE(terminal.gaTermLoops, 4u), KEPT_SIZE(terminal.gaTermSlots, 51u), KEPT_SIZE(terminal.gaTermIpeSlots, 3),
        KEPT_SIZE(terminal.gaTermIpeShelves, 3), KEPT_SIZE(terminal.gaTermCntMatrix, 14u),
        Item{"terminal.gaTermUnconfigUnits", [](LoadState &s) { s.terminal.gaTermUnconfigUnits.redim(2, 9); },
             [](const LoadState &s) { return s.terminal.gaTermUnconfigUnits.ubound(2) == 9; }},
        // The CLASS values.
        KEPT(sets.giClassSets, 12), KEPT(sets.gsIsmWireless, QStringLiteral("4")), KEPT(sets.gsIsmClass, QStringLiteral("12")),
        // The LD22 route's totals.
        KEPT(ld22.gsMusConTotal, QStringLiteral("10")), KEPT(ld22.gsTnsUsed, QStringLiteral("148")),
        KEPT(ld22.glFeatureSum, 1234), KEPT(ld22.giMaxFeatureNo, 400), KEPT(ld22.gbLD22Saved, true),
        KEPT_SIZE(ld22.gaFeatureMne, 401),
        // The environment and the rest of the program's state.
        KEPT(env.gsAppTitle, QStringLiteral("Trelvane 6.1")), KEPT(env.gsMainDbPath, QStringLiteral("/share/TLMain61.mdb")),
        KEPT(env.gbDatabaseOpen, true), KEPT(region.gsDfltRegion, QStringLiteral("CALA")), KEPT(region.gbSiteUkBt, true),
        KEPT(control.gCmdLineFile, QStringLiteral("/logs/b.log")), KEPT(control.giUserChoice, -1),
        KEPT(output.gPrintFont.Name, QStringLiteral("Courier")), KEPT(terminal.gPortSettings.Bauds, 9600),
    };
    return items;
}

// The names of the items whose check fails, joined.
std::string Failing(const std::vector<Item> &items, const LoadState &s) {
    std::string names;
    for (const Item &item : items)
        if (!item.check(s))
            names += std::string(names.empty() ? "" : " ") + item.name;
    return names;
}

TEST(ResetLogData, emptiesTheLoadDataAndKeepsTheRest) {
    LoadState s;
    for (const Item &item : Emptied())
        item.fill(s);
    for (const Item &item : Kept())
        item.fill(s);
    // Every item to be emptied holds a value now, so its check below proves the reset did it.
    std::string unfilled;
    for (const Item &item : Emptied())
        if (item.check(s))
            unfilled += std::string(" ") + item.name;
    ASSERT_EQ(unfilled, "");

    modFBPRls::ResetLogData(s);

    EXPECT_EQ(Failing(Emptied(), s), "") << "not emptied";
    EXPECT_EQ(Failing(Kept(), s), "") << "not kept";
}

TEST(ResetLogData, listsStartWithTheirPlaceholderOnAFreshState) {
    // The first load of the process finds the lists never dimensioned and the error list absent.
    LoadState s;
    modFBPRls::ResetLogData(s);
    EXPECT_EQ(s.features.gaPackages.size() - 1, 0u);
    EXPECT_EQ(s.features.gaUnknownMnemonics.size() - 1, 0);
    EXPECT_EQ(s.control.gaAnswers.size() - 1, 0);
    ASSERT_TRUE(s.errors.gcolLoadErrors.has_value());
    EXPECT_TRUE(s.errors.gcolLoadErrors->isEmpty());
}

}  // namespace
