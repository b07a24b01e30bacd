// The Summary Report written from the load-state fixtures of the two generated samples
// (tests/fixtures/loadstate/*.json) with the delivered output rules, byte for byte, with a fixed
// report date: the small and the large system of region EUROPE, and the large one as a North
// American upgrade to release 26 on the feature-based packaging.
//
// After a deliberate change (or new fixtures), run this test program with
// TRELVANE_UPDATE_GOLDEN=1: it writes the goldens tests/fixtures/reports/summary-*.rtf again.
// Check the differences before committing them.
#include "SummaryTestBase.h"

#include "analysis/IsmCalculation.h"
#include "platform/rtf/RtfReader.h"
#include "support/LoadStateJson.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using reporttest::Feature;

struct Variant {
    const char *golden;
    const char *fixture;
    std::function<void(LoadState &, modReport::ScreenValues &)> set;
};

class SummaryReportGoldenTest : public reporttest::SummaryTest {};

TEST_F(SummaryReportGoldenTest, samplesGiveTheirGoldenSummary) {
    const Variant variants[] = {
        {"small-system", "small-system", [](LoadState &, modReport::ScreenValues &) {}},
        {"large-system", "large-system", [](LoadState &, modReport::ScreenValues &) {}},
        {"large-system-na", "large-system",
         [](LoadState &s, modReport::ScreenValues &v) {
             s.region.gsRegion = QStringLiteral("NA");
             s.region.gsSiteLocation = QStringLiteral("US");
             s.identity.gsSerialNo = QStringLiteral("20417");
             s.control.gsOperationDescription = QStringLiteral("Upgrade to Release 26.00");
             s.control.gsTargetRelease = QStringLiteral("26.00");
             s.control.gbGotoFbp = true;
             s.features.gaSystemSpecificFeatures = {245};
             s.features.gaFeaturesAdded = {114, 115};
             v.plDigitalAllocatedTotal = QStringLiteral("32");
             v.plAnalogueAllocatedTotal = QStringLiteral("16");
             v.txtSplitForAnalog = QStringLiteral("4");
             v.txtAcdAgentAllocated = QStringLiteral("10");
             v.txtASTAllocated = QStringLiteral("6");
             v.mb_IsWiredForACDAgentVisible = true;
             v.mb_IsWiredForASTVisible = true;
         }},
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.golden);
        state_ = LoadState();
        testsupport::LoadLoadStateJsonFile(
            testsupport::FixturePath(QStringLiteral("loadstate/") + QString::fromLatin1(variant.fixture) + QStringLiteral(".json")),
            state_);
        refdata::SetDatabasePaths(state_.env, dir_.path());
        state_.env.gsScriptsDbPath = delivered(refdata::ScriptsDbFile());
        screen_ = testsupport::RecordingReportScreen();
        screen_.values.lbEquivFound = QStringLiteral("Level 4");
        screen_.values.lstServiceSelected = QStringLiteral("Level 5");
        screen_.values.colOptionalDetected = {Feature(40, true), Feature(126, false), Feature(245, true)};
        variant.set(state_, screen_.values);
        // The upgrade screen works out the calculated ISM values before it writes any report.
        modRePackaging::CalculateIsms(state_, host_);
        ASSERT_TRUE(prompter_.messages().empty());
        ASSERT_TRUE(writeSummary()) << (prompter_.messages().empty() ? std::string() : prompter_.messages().back().text.toStdString());

        const QByteArray bytes = testsupport::ReadBytes(path_);
        reporttest::CheckGolden(QStringLiteral("reports/summary-") + QString::fromLatin1(variant.golden) + QStringLiteral(".rtf"), bytes);

        QTextDocument document;
        const rtf::ReadStatus status = rtf::Read(bytes, document);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(status.pictures, 1);
        const QString text = document.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Service ISMs:"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("{end of file} "))) << text.right(40).toStdString();
    }
}

}  // namespace
