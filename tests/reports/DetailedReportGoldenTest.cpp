// The load-state fixtures of the two generated samples (tests/fixtures/loadstate/*.json), and the
// Detailed Report written from each, byte for byte, with a fixed report date; read back by the RTF
// reader it shows its text in tab columns and the logo as a picture.
//
// After a deliberate change, run this test program (not single tests through ctest: the fixtures
// are written first, then the reports from them) with TRELVANE_UPDATE_GOLDEN=1: it loads the
// samples again into the fixtures and writes the goldens tests/fixtures/reports/detailed-*.rtf
// from them. Check the differences before committing them.
#include "ReportTestBase.h"
#include "SampleLoad.h"

#include "platform/rtf/RtfReader.h"
#include "support/LoadStateJson.h"
#include "state/LoadState.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

class DetailedReportGoldenTest : public reporttest::ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
        state_.env.gsEngCodeDbPath = delivered(refdata::EngCodeDbFile());
    }
};

bool Updating() { return qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1"); }

struct Sample {
    const char *name;
    loggen::SystemDescription system;
    const char *logName;
};

std::vector<Sample> Samples() {
    return {{"small-system", loggen::SmallSystem(), "/home/engineer/logs/small-system.log"},
            {"large-system", loggen::LargeSystem(), "/home/engineer/logs/large-system.log"}};
}

QString FixtureOf(const Sample &sample) {
    return testsupport::FixturePath(QStringLiteral("loadstate/") + QString::fromLatin1(sample.name) + QStringLiteral(".json"));
}

// Each sample loaded for real gives its fixture: the loaded state without what depends on the
// machine that made it.
TEST_F(DetailedReportGoldenTest, loadStateFixturesOfTheSamples) {
    for (const Sample &sample : Samples()) {
        SCOPED_TRACE(sample.name);
        LoadState loadedNow;
        reporttest::LoadSample(loadedNow, sample.system, dir_.path(), QString::fromLatin1(sample.logName));
        EXPECT_TRUE(loadedNow.errors.gcolLoadErrors->isEmpty()) << loadedNow.errors.gcolLoadErrors->join(u'|').toStdString();
        reporttest::NormaliseForFixture(loadedNow, QString::fromLatin1(sample.name));
        const QByteArray json = testsupport::SaveLoadStateJson(loadedNow);
        if (Updating())
            testsupport::WriteBytes(FixtureOf(sample), json);
        else
            EXPECT_EQ(json, testsupport::ReadBytes(FixtureOf(sample))) << FixtureOf(sample).toStdString();

        LoadState loaded;
        testsupport::LoadLoadStateJsonFile(FixtureOf(sample), loaded);
        EXPECT_EQ(loaded.identity.gsSysType.contains(u"34"), sample.system.small);
        EXPECT_EQ(loaded.identity.gsReleaseIssue, sample.system.release + u'.' + sample.system.issue);
        EXPECT_EQ(loaded.region.gsSiteLocation, sample.system.siteLocation);
        EXPECT_EQ(loaded.control.gLoadRequest.FileName, QString::fromLatin1(sample.logName));
        const QString text = QString::fromUtf8(testsupport::ReadBytes(FixtureOf(sample)));
        EXPECT_FALSE(text.contains(dir_.path()));
        EXPECT_FALSE(text.contains(QStringLiteral(TRELVANE_SOURCE_DIR)));
    }
}

TEST_F(DetailedReportGoldenTest, samplesGiveTheirGoldenReport) {
    for (const Sample &sample : Samples()) {
        SCOPED_TRACE(sample.name);
        testsupport::LoadLoadStateJsonFile(FixtureOf(sample), state_);
        refdata::SetDatabasePaths(state_.env, dir_.path());
        state_.env.gsEngCodeDbPath = delivered(refdata::EngCodeDbFile());
        ASSERT_TRUE(write());
        const QByteArray bytes = testsupport::ReadBytes(path_);
        reporttest::CheckGolden(QStringLiteral("reports/detailed-") + QString::fromLatin1(sample.name) + QStringLiteral(".rtf"), bytes);

        // Read back: every body line keeps its tab columns; the logo is drawn, not a placeholder.
        QTextDocument document;
        const rtf::ReadStatus status = rtf::Read(bytes, document);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(status.pictures, 1);
        EXPECT_EQ(status.placeholders, 0);
        const QString text = document.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Code\tQty.\tDescription"))) << text.left(400).toStdString();
        // The totals lines stand on their two tab stops, the caption lines on the header's five.
        for (const auto &[start, stops] : {std::pair{QStringLiteral("Code\tQty."), QList<int>{1220, 1872}},
                                           std::pair{QStringLiteral("Report Date"), QList<int>{1704, 1904, 5080, 6400, 6600}}}) {
            QList<int> twips;
            for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                if (b.text().startsWith(start)) {
                    for (const QTextOption::Tab &t : b.blockFormat().tabPositions())
                        twips << qRound(t.position * rtf::kTwipsPerInch / rtf::DocumentDpi());
                    break;
                }
            EXPECT_EQ(twips, stops) << start.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("LOG File Name  \t:\t") + QString::fromLatin1(sample.logName)));
        EXPECT_TRUE(text.endsWith(QStringLiteral("{end of file} "))) << text.right(40).toStdString();
    }
}

}  // namespace
