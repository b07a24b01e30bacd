// The upgrade screen's patches of its temporary report files: the Existing Switch Data block put
// in and taken out, the site identity lines, the optional-features line.
#include "SummaryTestBase.h"

#include "reports/ScreenPatches.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using reporttest::Feature;

// Runs the patches on the temporary report files themselves. The ISM rules are skipped, so a
// summary can be written without them, and a patch's result is compared with the file's whole
// content.
class ScreenPatchesTest : public reporttest::SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        skipIsmRules();
        const QString work = dir_.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(work, "***ISMEXTRACT##SLT***\r\n>LD 22\r\nreq   slt\r\n  TNS              2500     100\r\n"
                                      "REQ\r\n***ISMEXTRACT##CNT***\r\n>LD 81\r\nFEAT   CUST          TOTAL\r\n"
                                      "  VMA          12\r\n\r\n");
        state_.control.gLoadRequest.WorkFile = work;
        // summary_ and path_ name the same file, so writeSummary() produces the very file that the
        // patches then change.
        summary_ = modReport::SummaryTempFile();
        path_ = summary_;
    }
    modReport::ReportContext ctx() { return context(); }
    // Files a patch left behind. The list is expected to be empty even while the summary stands in
    // the work folder, so the summary's own name does not match these patterns.
    QStringList tempFiles() const {
        return QDir(platform::Paths::workFolder()).entryList({QStringLiteral("*.TMP"), QStringLiteral("*.tmp")}, QDir::Files);
    }
    QString summary_;
};

TEST_F(ScreenPatchesTest, switchDataBlockGoesInAsTheWriterWritesItAndComesOutWhole) {
    // The block as the full writer writes it: from its heading format line up to the closing
    // paragraph line (the tables carry line ends of their own).
    screen_.values.chkViewRawData = true;
    ASSERT_TRUE(writeSummary());
    // Splitting at the line feed leaves the carriage return on each piece, which is why the lines
    // searched for end in \r.
    const QList<QByteArray> written = testsupport::ReadBytes(summary_).split('\n');
    const qsizetype heading = written.indexOf(QByteArray("Existing Switch Data\\par\r"));
    ASSERT_GT(heading, 0);
    QByteArray block;
    // Starts one line before the heading, at its format line, and stops before the closing
    // paragraph line. The line feed that split() removed is put back, so the block can be compared
    // byte for byte.
    for (qsizetype i = heading - 1; written[i] != QByteArray("\\pard\\plain\\ql\\plain\\f0\\fs20\r"); ++i)
        block += written[i] + '\n';
    // The same report without the block is the base that adding must extend and removing must
    // restore.
    screen_.values.chkViewRawData = false;
    ASSERT_TRUE(writeSummary());
    const QByteArray without = testsupport::ReadBytes(summary_);
    const qsizetype end = without.indexOf(modReport::kEndOfFileKey);
    ASSERT_GT(end, 0);

    modReport::ReportContext c = ctx();
    modReport::AddSwitchDataBlock(c);
    // insert() changes the array it is called on, so a copy takes the block and the base stays
    // usable for the two comparisons below.
    EXPECT_EQ(testsupport::ReadBytes(summary_), QByteArray(without).insert(end, block));  // just before the end line
    modReport::RemoveSwitchDataBlock(c);
    EXPECT_EQ(testsupport::ReadBytes(summary_), without);    // byte for byte, its format line included
    modReport::RemoveSwitchDataBlock(c);
    EXPECT_EQ(testsupport::ReadBytes(summary_), without);    // nothing to take out
    // One reload for the adding and one for each removal, the removal that found nothing included.
    EXPECT_EQ(screen_.reloads, QStringList(3, summary_));
    EXPECT_EQ(tempFiles(), QStringList());
    EXPECT_TRUE(prompter_.messages().empty());
}

TEST_F(ScreenPatchesTest, blockWithoutEndLineIsDroppedToTheEndButItsLastLine) {
    // There is no end line here, so the block has no known end: its format line, its heading, x
    // and last all go, and the line a stays.
    testsupport::WriteBytes(summary_, "a\r\n\\pard\\ql\\plain\\f1\\b1\\ul\\fs20\r\nExisting Switch Data\\par\r\nx\r\nlast\r\n");
    modReport::ReportContext c = ctx();
    modReport::RemoveSwitchDataBlock(c);
    EXPECT_EQ(testsupport::ReadBytes(summary_), QByteArray("a\r\n"));
    // Without the end line nothing is added.
    testsupport::WriteBytes(summary_, "a\r\n");
    modReport::AddSwitchDataBlock(c);
    EXPECT_EQ(testsupport::ReadBytes(summary_), QByteArray("a\r\n"));
}

TEST_F(ScreenPatchesTest, siteIdentityLinesByRegion) {
    // The old values are chosen to show what was touched: a patched line loses "old", and in the
    // detailed text its site location turns from X to US as well.
    const QByteArray summaryText = "System ID\\tab :\\tab old\\par\r\nSerial Number\\tab :\\tab old\\par\r\n";
    const QByteArray detailedText = "Site Location  \\tab :\\tab X\\tab System ID\\tab :\\tab old\\par\r\n"
                                    "Site Location  \\tab :\\tab X\\tab Serial No.\\tab :\\tab old\\par\r\n";
    // Both values hold characters with a meaning in RTF, so the patch must escape them: S{1}
    // becomes S\{1\} and N\2 becomes N\\2.
    state_.identity.gsSiteID = QStringLiteral("S{1}");
    state_.identity.gsSerialNo = QStringLiteral("N\\2");
    state_.region.gsSiteLocation = QStringLiteral("US");
    // Region NA gets the serial number and leaves the System ID line alone; EUROPE does the
    // reverse. In the detailed text only the line that carries the patched value gets the new site
    // location.
    const struct {
        const char *region;
        QByteArray summary;
        QByteArray detailed;
    } cases[] = {
        {"NA", "System ID\\tab :\\tab old\\par\r\nSerial Number\\tab :\\tab N\\\\2\\par\r\n",
         "Site Location  \\tab :\\tab X\\tab System ID\\tab :\\tab old\\par\r\n"
         "Site Location  \\tab :\\tab US\\tab Serial No.\\tab :\\tab N\\\\2\\par\r\n"},
        {"EUROPE", "System ID\\tab :\\tab S\\{1\\}\\par\r\nSerial Number\\tab :\\tab old\\par\r\n",
         "Site Location  \\tab :\\tab US\\tab System ID\\tab :\\tab S\\{1\\}\\par\r\n"
         "Site Location  \\tab :\\tab X\\tab Serial No.\\tab :\\tab old\\par\r\n"},
    };
    // Made once before the loop, yet the patches follow the region and site set later, so the
    // context must refer to state_ and not hold a copy.
    modReport::ReportContext c = ctx();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.region);
        state_.region.gsRegion = QString::fromLatin1(k.region);
        testsupport::WriteBytes(summary_, summaryText);
        testsupport::WriteBytes(modReport::DetailedTempFile(), detailedText);
        EXPECT_TRUE(modReport::PatchSiteIdentity(c));
        EXPECT_EQ(testsupport::ReadBytes(summary_), k.summary);
        EXPECT_EQ(testsupport::ReadBytes(modReport::DetailedTempFile()), k.detailed);
    }
    // Without the Detailed file only the Summary is patched; without the Summary (a writing that
    // failed for a full disk removes it) only the Detailed is.
    QFile::remove(modReport::DetailedTempFile());
    testsupport::WriteBytes(summary_, summaryText);
    // The result follows the Detailed file: false when it is missing though the Summary was
    // patched, true when it is there without a Summary.
    EXPECT_FALSE(modReport::PatchSiteIdentity(c));
    EXPECT_NE(testsupport::ReadBytes(summary_), summaryText);
    QFile::remove(summary_);
    testsupport::WriteBytes(modReport::DetailedTempFile(), detailedText);
    EXPECT_TRUE(modReport::PatchSiteIdentity(c));
    // The state still has the region of the last case, EUROPE, so that case's detailed text is
    // expected again.
    EXPECT_EQ(testsupport::ReadBytes(modReport::DetailedTempFile()), cases[std::size(cases) - 1].detailed);
    EXPECT_FALSE(QFileInfo::exists(summary_));
    EXPECT_EQ(tempFiles(), QStringList());
}

TEST_F(ScreenPatchesTest, optionalFeaturesLine) {
    // A feature flagged false is struck through and the entries are joined by " - ". For China, in
    // either spelling, 126 leaves the list and the word CHINA ends it, so 126 and 12 give "12 -
    // CHINA". An empty list gives 0.
    const struct {
        const char *site;
        std::vector<clsSwFeature> features;
        const char *list;
    } cases[] = {
        {"France", {Feature(12, true), Feature(34, false), Feature(56, false)}, "12 - \\strike 34\\strike0  - \\strike 56\\strike0"},
        {"China", {Feature(126, true), Feature(12, true)}, "12 - CHINA"},
        {"CHINA", {Feature(126, true)}, "CHINA"},
        {"France", {}, "0"},
    };
    modReport::ReportContext c = ctx();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.list);
        state_.region.gsSiteLocation = QString::fromLatin1(k.site);
        // The lines a and b around the caption line show that its neighbours stay as they were.
        testsupport::WriteBytes(summary_, "a\r\nOptional Features detected\\tab :\\tab 1\\par\r\nb\r\n");
        modReport::PatchOptionalFeatures(c, k.features);
        EXPECT_EQ(testsupport::ReadBytes(summary_),
                  QByteArray("a\r\nOptional Features detected\\tab :\\tab ") + k.list + "\\par\r\nb\r\n");
    }
}

}  // namespace
