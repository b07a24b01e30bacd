// The Detailed Report of the two generated samples, byte for byte, with a fixed report date; read
// back by the RTF reader it shows its text in tab columns and the logo as a picture.
//
// The golden files are tests/fixtures/reports/detailed-*.rtf. After a deliberate change, run this
// test program with TRELVANE_UPDATE_GOLDEN=1 to write them again and check the differences.
#include "ReportTestBase.h"
#include "SampleLoad.h"

#include "platform/rtf/RtfReader.h"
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

TEST_F(DetailedReportGoldenTest, samplesGiveTheirGoldenReport) {
    const struct {
        const char *golden;
        loggen::SystemDescription system;
        const char *logName;
    } cases[] = {{"detailed-small-system.rtf", loggen::SmallSystem(), "C:\\Logs\\small-system.log"},
                 {"detailed-large-system.rtf", loggen::LargeSystem(), "C:\\Logs\\large-system.log"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        reporttest::LoadSample(state_, c.system, dir_.path(), QString::fromLatin1(c.logName));
        ASSERT_TRUE(write());
        const QByteArray bytes = testsupport::ReadBytes(path_);
        const QString golden = testsupport::FixturePath(QStringLiteral("reports/") + QString::fromLatin1(c.golden));
        if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1"))
            testsupport::WriteBytes(golden, bytes);
        else
            EXPECT_EQ(bytes, testsupport::ReadBytes(golden)) << golden.toStdString();

        // Read back: every body line keeps its tab columns; the logo is drawn, not a placeholder.
        QTextDocument document;
        const rtf::ReadStatus status = rtf::Read(bytes, document);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(status.pictures, 1);
        EXPECT_EQ(status.placeholders, 0);
        const QString text = document.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Code\tQty.\tDescription"))) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("LOG File Name  \t:\t") + QString::fromLatin1(c.logName)));
        EXPECT_TRUE(text.endsWith(QStringLiteral("{end of file} "))) << text.right(40).toStdString();
    }
}

}  // namespace
