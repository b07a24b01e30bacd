// The two line patches of the summary file in the work folder and the line copy behind them.
#include "SummaryTestBase.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "reports/LineCopy.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class SummaryPatchesTest : public reporttest::SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        skipIsmRules();
        path_ = modReport::SummaryTempFile();
    }
    QStringList tempFiles() const {
        return QDir(platform::Paths::workFolder()).entryList({QStringLiteral("SUM*")}, QDir::Files);
    }
};

// Only the line that begins with the caption changes, even where a value holds the caption's
// words; every other byte stays, the end line included.
TEST_F(SummaryPatchesTest, aPatchReplacesOnlyItsCaptionLine) {
    state_.control.gLoadRequest.FileName = QStringLiteral("/logs/Email Address and TLI File Name.log");
    ASSERT_TRUE(writeSummary());
    const QByteArray written = testsupport::ReadBytes(path_);
    struct Case {
        const char *name;
        std::function<void(modReport::ReportContext &)> patch;
        QByteArray oldLine;
        QByteArray newLine;
    };
    const Case cases[] = {
        {"order file",
         [this](modReport::ReportContext &c) {
             state_.output.gsTLIFilePath = QStringLiteral("C:\\orders\\site.tli");
             modReport::SetSummaryTLIFileName(c);
         },
         "TLI File Name  \\tab :\\tab No TLI file saved\\par", "TLI File Name  \\tab :\\tab C:\\\\orders\\\\site.tli\\par"},
        {"e-mail address",
         [](modReport::ReportContext &c) {
             c.emailAddress = QStringLiteral("{new}\\@example.com");
             modReport::SetSummaryEmailAddress(c);
         },
         "Email Address  \\tab :\\tab eng@example.com\\par", "Email Address  \\tab :\\tab \\{new\\}\\\\@example.com\\par"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path_, written);
        screen_.reloads.clear();
        modReport::ReportContext context = this->context();
        c.patch(context);
        QByteArray expected = written;
        ASSERT_EQ(expected.count(c.oldLine), 1);
        expected.replace(c.oldLine, c.newLine);
        EXPECT_EQ(testsupport::ReadBytes(path_), expected);
        EXPECT_EQ(screen_.reloads, QStringList{path_});
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

TEST_F(SummaryPatchesTest, withoutASummaryFileNothingHappens) {
    modReport::ReportContext context = this->context();
    modReport::SetSummaryTLIFileName(context);
    modReport::SetSummaryEmailAddress(context);
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(screen_.reloads, QStringList());
    EXPECT_EQ(tempFiles(), QStringList());
}

// A copy that does not complete, or a file that cannot be replaced, leaves the file as it was
// and no temporary file behind.
TEST_F(SummaryPatchesTest, aFailedCopyKeepsTheFile) {
    const QString folder = platform::Paths::workFolder();
    const QByteArray content = "one\r\ntwo\r\nthree";
    const QString file = QDir(folder).filePath(QStringLiteral("lines.txt"));
    testsupport::WriteBytes(file, content);
    EXPECT_THROW(modReport::CopyLinesReplacing(file,
                                               [](QByteArrayView line) -> std::optional<QByteArray> {
                                                   if (line == "two")
                                                       throw platform::VbError(platform::vberr::kDeviceIoError);
                                                   return std::nullopt;
                                               }),
                 platform::Error);
    EXPECT_EQ(testsupport::ReadBytes(file), content);
    EXPECT_EQ(tempFiles(), QStringList());

    // A folder holding a file in the target's place cannot be replaced.
    const QString target = QDir(folder).filePath(QStringLiteral("busy"));
    QDir(folder).mkpath(QStringLiteral("busy"));
    testsupport::WriteBytes(QDir(target).filePath(QStringLiteral("inside")), "x");
    EXPECT_THROW(modReport::CopyLinesReplacing(target,
                                               [](QByteArrayView) { return std::optional<QByteArray>(); }),
                 platform::Error);
    EXPECT_EQ(tempFiles(), QStringList());

    // A completed copy keeps a last line without its end as it was.
    modReport::CopyLinesReplacing(file, [](QByteArrayView line) -> std::optional<QByteArray> {
        return line == "one" ? std::optional<QByteArray>("1") : std::nullopt;
    });
    EXPECT_EQ(testsupport::ReadBytes(file), QByteArray("1\r\ntwo\r\nthree"));
    EXPECT_EQ(tempFiles(), QStringList());
}

}  // namespace
