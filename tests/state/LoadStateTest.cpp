// The load state's two resets: what a new load starts from, and what survives it.
#include "state/LoadState.h"

#include <gtest/gtest.h>

namespace {

// A state as a finished FBP load of a small system leaves it.
LoadState AfterALoad() {
    LoadState s;
    s.resetLogData();
    s.region.gsDfltRegion = QStringLiteral("CALA");
    s.region.gsRegion = QStringLiteral("NA");                 // moved by the identification
    s.region.gsSiteLocation = QStringLiteral("US");
    s.region.glFbpReleaseRef = 3;
    s.control.gLoadRequest = {loadkind::kLogFile, QStringLiteral("/logs/a.log"), QString(), QStringLiteral("/w/a.tmp")};
    s.control.glLogFileKind = 2;
    s.control.gsTargetRelease = QStringLiteral("25.40");
    s.control.gbGotoFbp = true;
    s.control.gsOperationDescription = QStringLiteral("Upgrade");
    s.identity.gbDSN = true;
    s.identity.gbSUPP = true;
    s.identity.gsSiteID = QStringLiteral("1234");
    s.identity.gsSysType = QStringLiteral("VANTA 34");
    s.identity.gsReleaseIssue = QStringLiteral("25.40");
    s.identity.gdtSystemDate = QDateTime(QDate(2024, 3, 12), QTime(10, 0));
    s.features.gaPackages = {0, 17, 131};
    s.control.gaAnswers << QStringLiteral("Two slots? => YES");
    s.sets.gaISMs.resize(27);
    s.sets.gaSetCounts.resize(14);
    s.census.gaSmallSlots.resize(51);
    s.census.gaSmallSlots[9].SlotType = QStringLiteral("QVMAIL");
    s.census.gaLoops.push_back({QStringLiteral("TERM"), QStringLiteral("  4"), QStringLiteral(" ")});
    s.features.gaFeatureSets.redim(6, 400);
    s.features.gaFeatureSets(3, 17) = 1;
    s.features.gaServiceNames << QString() << QStringLiteral("Basic");
    s.errors.gcolLoadErrors->append(QStringLiteral("WARNING: no CPU line"));
    s.errors.gbErrorsWarning = true;
    s.census.gbNoCequ = true;
    s.census.gbMped = true;
    s.census.giCabinetCount = 3;
    s.sets.giConsoleCount = 2;
    s.sets.giClassSets = 12;
    s.sets.giIpSets = 40;
    s.sets.gsIsmClass = QStringLiteral("12");
    s.sets.gsIsmDigital = QStringLiteral("300");
    s.identity.gMemCfg.CpuType = QStringLiteral("MSC");
    s.identity.gMemCfg.MemModules = {0, 16, 16};
    s.output.gsTLIFilePath = QStringLiteral("/out/a.tli");
    s.output.glSavedOutputKind = 2;
    s.ld22.gsMusConTotal = QStringLiteral("10");
    s.terminal.gaTermSlots.resize(51);
    s.terminal.gaTermSlots[3].SlotType = QStringLiteral("IPE");
    s.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    s.env.gsMainDbPath = QStringLiteral("/share/TLFiles/TLMain61.mdb");
    return s;
}

}  // namespace

TEST(LoadState, startsEmpty) {
    const LoadState s;
    EXPECT_FALSE(s.errors.gcolLoadErrors.has_value()) << "the error list is absent until the first load";
    EXPECT_TRUE(s.features.gaPackages.empty());
    EXPECT_TRUE(s.sets.gaISMs.empty());
    EXPECT_TRUE(s.features.gaFeatureSets.isEmpty());
    EXPECT_EQ(s.identity.gdtSystemDate, LoadState::zeroDate());
    EXPECT_EQ(LoadState::zeroDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(s.control.gLoadRequest.Kind, loadkind::kNothing);
    EXPECT_FALSE(s.control.gbCancelLoad);
}

TEST(LoadState, logDataResetStartsTheNextLoadFromEmpty) {
    LoadState s = AfterALoad();
    s.resetLogData();

    // Lists hold the single placeholder element; the ISM element holds no object.
    EXPECT_EQ(s.features.gaPackages, std::vector<int16_t>{0});
    EXPECT_EQ(s.control.gaAnswers, QStringList{QString()});
    EXPECT_EQ(s.features.gaUnknownMnemonics.size(), 1);
    ASSERT_EQ(s.sets.gaISMs.size(), 1u);
    EXPECT_EQ(s.sets.gaISMs[0], nullptr);
    EXPECT_EQ(s.sets.gaSetCounts.size(), 1u);
    ASSERT_EQ(s.census.gaSmallSlots.size(), 1u);
    EXPECT_TRUE(s.census.gaSmallSlots[0].SlotType.isEmpty());
    EXPECT_EQ(s.census.gaLoops.size(), 1u);
    EXPECT_EQ(s.features.gaFeatureSets.ubound(1), 0);
    EXPECT_EQ(s.features.gaFeatureSets.ubound(2), 0);
    EXPECT_EQ(s.features.gaFeatureSets(0, 0), 0);
    ASSERT_TRUE(s.errors.gcolLoadErrors.has_value());
    EXPECT_TRUE(s.errors.gcolLoadErrors->isEmpty());
    EXPECT_EQ(s.identity.gMemCfg.MemModules, std::vector<int16_t>{0});
    EXPECT_TRUE(s.identity.gMemCfg.CpuType.isEmpty());

    // Identity, flags, counters and outputs are cleared.
    EXPECT_TRUE(s.identity.gsSiteID.isEmpty());
    EXPECT_TRUE(s.identity.gsSysType.isEmpty());
    EXPECT_TRUE(s.identity.gsReleaseIssue.isEmpty());
    EXPECT_EQ(s.identity.gdtSystemDate, LoadState::zeroDate());
    EXPECT_FALSE(s.identity.gbSUPP);
    EXPECT_FALSE(s.census.gbNoCequ);
    EXPECT_FALSE(s.census.gbMped);
    EXPECT_FALSE(s.errors.gbErrorsWarning);
    EXPECT_EQ(s.census.giCabinetCount, 0);
    EXPECT_EQ(s.sets.giConsoleCount, 0);
    EXPECT_EQ(s.sets.giIpSets, 0);
    EXPECT_TRUE(s.sets.gsIsmDigital.isEmpty());
    EXPECT_TRUE(s.output.gsTLIFilePath.isEmpty());
    EXPECT_EQ(s.output.glSavedOutputKind, 0);

    // What survives: the region as the first load's identification left it, the DSN answer,
    // the request, the route results, the service names, the LD22 totals, the CLASS values,
    // the terminal's own tables and the environment.
    EXPECT_EQ(s.region.gsRegion, QStringLiteral("NA"));
    EXPECT_EQ(s.region.gsSiteLocation, QStringLiteral("US"));
    EXPECT_EQ(s.region.glFbpReleaseRef, 3);
    EXPECT_TRUE(s.identity.gbDSN);
    EXPECT_EQ(s.control.gLoadRequest.WorkFile, QStringLiteral("/w/a.tmp"));
    EXPECT_EQ(s.control.glLogFileKind, 2);
    EXPECT_EQ(s.control.gsTargetRelease, QStringLiteral("25.40"));
    EXPECT_TRUE(s.control.gbGotoFbp);
    EXPECT_EQ(s.control.gsOperationDescription, QStringLiteral("Upgrade"));
    EXPECT_EQ(s.features.gaServiceNames.size(), 2);
    EXPECT_EQ(s.ld22.gsMusConTotal, QStringLiteral("10"));
    EXPECT_EQ(s.sets.giClassSets, 12);
    EXPECT_EQ(s.sets.gsIsmClass, QStringLiteral("12"));
    ASSERT_EQ(s.terminal.gaTermSlots.size(), 51u);
    EXPECT_EQ(s.terminal.gaTermSlots[3].SlotType, QStringLiteral("IPE"));
    EXPECT_EQ(s.env.gsAppTitle, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(s.env.gsMainDbPath, QStringLiteral("/share/TLFiles/TLMain61.mdb"));
}

TEST(LoadState, ld22ResetSetsTheSltTextsToZero) {
    LoadState s = AfterALoad();
    s.ld22.gaFeatureMne = {QStringLiteral("BASIC"), QStringLiteral("OPTF")};
    s.ld22.glFeatureSum = 77;
    s.ld22.giMaxFeatureNo = 400;
    s.ld22.gbTnsFound = true;
    s.errors.gsErrFileName = QStringLiteral("/logs/a.err");
    s.resetLd22Data();

    for (const QString *slt : {&s.ld22.gsMusConTotal, &s.ld22.gsMusConLeft, &s.ld22.gsMusConUsed, &s.ld22.gsRanConTotal, &s.ld22.gsRanConLeft,
                               &s.ld22.gsRanConUsed, &s.ld22.gsTnsLeft, &s.ld22.gsTnsUsed, &s.ld22.gsTnsTotal, &s.ld22.gsAgntTotal, &s.ld22.gsAgntUsed,
                               &s.ld22.gsAgntLeft})
        EXPECT_EQ(*slt, QStringLiteral("0"));
    EXPECT_FALSE(s.ld22.gbTnsFound);
    EXPECT_EQ(s.ld22.glFeatureSum, 0);
    EXPECT_EQ(s.ld22.giMaxFeatureNo, 0);
    EXPECT_EQ(s.output.glSavedOutputKind, 0);
    EXPECT_TRUE(s.errors.gsErrFileName.isEmpty());
    EXPECT_EQ(s.ld22.gaFeatureMne, QStringList{QString()});
    // The LOG data is not the LD22 reset's business.
    EXPECT_EQ(s.identity.gsSiteID, QStringLiteral("1234"));
    EXPECT_EQ(s.features.gaPackages.size(), 3u);
}

TEST(Array2D, boundsAndPreservingRedim) {
    state::Array2D<int> a;
    EXPECT_THROW(a.ubound(1), platform::VbError);
    a.redim(2, 3);
    a(2, 3) = 7;
    a(1, 1) = 5;
    EXPECT_EQ(a.ubound(1), 2);
    EXPECT_EQ(a.ubound(2), 3);
    EXPECT_THROW(a(3, 0), platform::VbError);
    EXPECT_THROW(a(0, -1), platform::VbError);
    a.redim(2, 5, true);
    EXPECT_EQ(a(2, 3), 7);
    EXPECT_EQ(a(1, 1), 5);
    EXPECT_EQ(a(2, 5), 0);
    a.redim(1, 1);
    EXPECT_EQ(a(1, 1), 0) << "without preserve the contents go";
    try {
        a(9, 9);
        FAIL();
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kSubscriptOutOfRange);
    }
}
