// The load state's two resets: what a new load starts from, and what survives it.
#include "state/LoadState.h"

#include <gtest/gtest.h>

namespace {

// A state as a finished FBP load of a small system leaves it.
LoadState AfterALoad() {
    LoadState s;
    s.resetLogData();
    s.gsDfltRegion = QStringLiteral("CALA");
    s.gsRegion = QStringLiteral("NA");                 // moved by the identification
    s.gsSiteLocation = QStringLiteral("US");
    s.glFbpReleaseRef = 3;
    s.gLoadRequest = {loadkind::kLogFile, QStringLiteral("/logs/a.log"), QString(), QStringLiteral("/w/a.tmp")};
    s.glLogFileKind = 2;
    s.gsTargetRelease = QStringLiteral("25.40");
    s.gbGotoFbp = true;
    s.gsOperationDescription = QStringLiteral("Upgrade");
    s.gbDSN = true;
    s.gbSUPP = true;
    s.gsSiteID = QStringLiteral("1234");
    s.gsSysType = QStringLiteral("VANTA 34");
    s.gsReleaseIssue = QStringLiteral("25.40");
    s.gdtSystemDate = QDateTime(QDate(2024, 3, 12), QTime(10, 0));
    s.gaPackages = {0, 17, 131};
    s.gaAnswers << QStringLiteral("Two slots? => YES");
    s.gaISMs.resize(27);
    s.gaSetCounts.resize(14);
    s.gaSmallSlots.resize(51);
    s.gaSmallSlots[9].SlotType = QStringLiteral("QVMAIL");
    s.gaLoops.push_back({QStringLiteral("TERM"), QStringLiteral("  4"), QStringLiteral(" ")});
    s.gaFeatureSets.redim(6, 400);
    s.gaFeatureSets(3, 17) = 1;
    s.gaServiceNames << QString() << QStringLiteral("Basic");
    s.gcolLoadErrors->append(QStringLiteral("WARNING: no CPU line"));
    s.gbErrorsWarning = true;
    s.gbNoCequ = true;
    s.gbMped = true;
    s.giCabinetCount = 3;
    s.giConsoleCount = 2;
    s.giClassSets = 12;
    s.giIpSets = 40;
    s.gsIsmClass = QStringLiteral("12");
    s.gsIsmDigital = QStringLiteral("300");
    s.gMemCfg.CpuType = QStringLiteral("MSC");
    s.gMemCfg.MemModules = {0, 16, 16};
    s.gsTLIFilePath = QStringLiteral("/out/a.tli");
    s.glSavedOutputKind = 2;
    s.gsMusConTotal = QStringLiteral("10");
    s.gaTermSlots.resize(51);
    s.gaTermSlots[3].SlotType = QStringLiteral("IPE");
    s.gsAppTitle = QStringLiteral("Trelvane 6.1");
    s.gsMainDbPath = QStringLiteral("/share/TLFiles/TLMain61.mdb");
    return s;
}

}  // namespace

TEST(LoadState, startsEmpty) {
    const LoadState s;
    EXPECT_FALSE(s.gcolLoadErrors.has_value()) << "the error list is absent until the first load";
    EXPECT_TRUE(s.gaPackages.empty());
    EXPECT_TRUE(s.gaISMs.empty());
    EXPECT_TRUE(s.gaFeatureSets.isEmpty());
    EXPECT_EQ(s.gdtSystemDate, LoadState::zeroDate());
    EXPECT_EQ(LoadState::zeroDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(s.gLoadRequest.Kind, loadkind::kNothing);
    EXPECT_FALSE(s.gbCancelLoad);
}

TEST(LoadState, logDataResetStartsTheNextLoadFromEmpty) {
    LoadState s = AfterALoad();
    s.resetLogData();

    // Lists hold the single placeholder element; the ISM element holds no object.
    EXPECT_EQ(s.gaPackages, std::vector<int16_t>{0});
    EXPECT_EQ(s.gaAnswers, QStringList{QString()});
    EXPECT_EQ(s.gaUnknownMnemonics.size(), 1);
    ASSERT_EQ(s.gaISMs.size(), 1u);
    EXPECT_EQ(s.gaISMs[0], nullptr);
    EXPECT_EQ(s.gaSetCounts.size(), 1u);
    ASSERT_EQ(s.gaSmallSlots.size(), 1u);
    EXPECT_TRUE(s.gaSmallSlots[0].SlotType.isEmpty());
    EXPECT_EQ(s.gaLoops.size(), 1u);
    EXPECT_EQ(s.gaFeatureSets.ubound(1), 0);
    EXPECT_EQ(s.gaFeatureSets.ubound(2), 0);
    EXPECT_EQ(s.gaFeatureSets(0, 0), 0);
    ASSERT_TRUE(s.gcolLoadErrors.has_value());
    EXPECT_TRUE(s.gcolLoadErrors->isEmpty());
    EXPECT_EQ(s.gMemCfg.MemModules, std::vector<int16_t>{0});
    EXPECT_TRUE(s.gMemCfg.CpuType.isEmpty());

    // Identity, flags, counters and outputs are cleared.
    EXPECT_TRUE(s.gsSiteID.isEmpty());
    EXPECT_TRUE(s.gsSysType.isEmpty());
    EXPECT_TRUE(s.gsReleaseIssue.isEmpty());
    EXPECT_EQ(s.gdtSystemDate, LoadState::zeroDate());
    EXPECT_FALSE(s.gbSUPP);
    EXPECT_FALSE(s.gbNoCequ);
    EXPECT_FALSE(s.gbMped);
    EXPECT_FALSE(s.gbErrorsWarning);
    EXPECT_EQ(s.giCabinetCount, 0);
    EXPECT_EQ(s.giConsoleCount, 0);
    EXPECT_EQ(s.giIpSets, 0);
    EXPECT_TRUE(s.gsIsmDigital.isEmpty());
    EXPECT_TRUE(s.gsTLIFilePath.isEmpty());
    EXPECT_EQ(s.glSavedOutputKind, 0);

    // What survives: the region as the first load's identification left it, the DSN answer,
    // the request, the route results, the service names, the LD22 totals, the CLASS values,
    // the terminal's own tables and the environment.
    EXPECT_EQ(s.gsRegion, QStringLiteral("NA"));
    EXPECT_EQ(s.gsSiteLocation, QStringLiteral("US"));
    EXPECT_EQ(s.glFbpReleaseRef, 3);
    EXPECT_TRUE(s.gbDSN);
    EXPECT_EQ(s.gLoadRequest.WorkFile, QStringLiteral("/w/a.tmp"));
    EXPECT_EQ(s.glLogFileKind, 2);
    EXPECT_EQ(s.gsTargetRelease, QStringLiteral("25.40"));
    EXPECT_TRUE(s.gbGotoFbp);
    EXPECT_EQ(s.gsOperationDescription, QStringLiteral("Upgrade"));
    EXPECT_EQ(s.gaServiceNames.size(), 2);
    EXPECT_EQ(s.gsMusConTotal, QStringLiteral("10"));
    EXPECT_EQ(s.giClassSets, 12);
    EXPECT_EQ(s.gsIsmClass, QStringLiteral("12"));
    ASSERT_EQ(s.gaTermSlots.size(), 51u);
    EXPECT_EQ(s.gaTermSlots[3].SlotType, QStringLiteral("IPE"));
    EXPECT_EQ(s.gsAppTitle, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(s.gsMainDbPath, QStringLiteral("/share/TLFiles/TLMain61.mdb"));
}

TEST(LoadState, ld22ResetSetsTheSltTextsToZero) {
    LoadState s = AfterALoad();
    s.gaFeatureMne = {QStringLiteral("BASIC"), QStringLiteral("OPTF")};
    s.glFeatureSum = 77;
    s.giMaxFeatureNo = 400;
    s.gbTnsFound = true;
    s.gsErrFileName = QStringLiteral("/logs/a.err");
    s.resetLd22Data();

    for (const QString *slt : {&s.gsMusConTotal, &s.gsMusConLeft, &s.gsMusConUsed, &s.gsRanConTotal, &s.gsRanConLeft,
                               &s.gsRanConUsed, &s.gsTnsLeft, &s.gsTnsUsed, &s.gsTnsTotal, &s.gsAgntTotal, &s.gsAgntUsed,
                               &s.gsAgntLeft})
        EXPECT_EQ(*slt, QStringLiteral("0"));
    EXPECT_FALSE(s.gbTnsFound);
    EXPECT_EQ(s.glFeatureSum, 0);
    EXPECT_EQ(s.giMaxFeatureNo, 0);
    EXPECT_EQ(s.glSavedOutputKind, 0);
    EXPECT_TRUE(s.gsErrFileName.isEmpty());
    EXPECT_EQ(s.gaFeatureMne, QStringList{QString()});
    // The LOG data is not the LD22 reset's business.
    EXPECT_EQ(s.gsSiteID, QStringLiteral("1234"));
    EXPECT_EQ(s.gaPackages.size(), 3u);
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
