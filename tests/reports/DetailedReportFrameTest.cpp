// The Detailed Report's frame: the header with its notices (short goldens), the caption lines,
// escaping of values, the end line, the output controls, and the failure path (one message, the
// four controls disabled unless a folder could not be written, False, the earlier file kept).
//
// The golden files are tests/fixtures/reports/header-*.rtf. After a deliberate change, run this
// test program with TRELVANE_UPDATE_GOLDEN=1 to write them again and check the differences.
#include "ReportTestBase.h"

#include "reports/ReportLogo.h"
#include "state/LoadState.h"
#include "platform/Paths.h"
#include "platform/StorageError.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using modReport::OutputControl;
using reporttest::ReportTest;

// Adds nothing to ReportTest and just gives these tests their own name. The state, the target
// path_, the recording screen_ and the prompter_ come from there, as do write() and lines().
class DetailedReportFrameTest : public ReportTest {};

using reporttest::L;

// Compares bytes with a golden file of tests/fixtures/reports, or writes it when asked to.
void ExpectGoldenBytes(const QString &name, const QByteArray &actual) {
    const QString path = testsupport::FixturePath(QStringLiteral("reports/") + name);
    // In this mode the bytes are written and not compared, so the run passes whatever the header
    // looks like; the differences in the files are the only check. Any value other than 1 compares
    // as usual.
    if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteBytes(path, actual);
        return;
    }
    EXPECT_EQ(actual, testsupport::ReadBytes(path)) << path.toStdString();
}

// The two notices do not depend on each other, so all four combinations are written. The explicit
// checks after the golden comparison still hold when the golden files have just been rewritten.
TEST_F(DetailedReportFrameTest, headerGoldensOfTheFourNoticeCombinations) {
    smallSystem();
    const struct {
        const char *golden;
        bool warning;
        bool noCequ;
    } cases[] = {{"header-plain.rtf", false, false},
                 {"header-warning.rtf", true, false},
                 {"header-hardware.rtf", false, true},
                 {"header-warning-hardware.rtf", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // Both flags are set in every case because state_ is shared by the whole loop.
        state_.errors.gbErrorsWarning = c.warning;
        state_.census.gbNoCequ = c.noCequ;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        rtf::Writer w(buffer);
        modReport::WriteHeader(w, state_, modReport::ReportKind::Detailed);
        ExpectGoldenBytes(QString::fromLatin1(c.golden), buffer.data());
        // Latin-1 turns each byte into one character, so positions in the text are positions in
        // the bytes.
        const QString text = QString::fromLatin1(buffer.data());
        EXPECT_EQ(text.contains(u"!! Trelvane has detected error(s)/Warning(s) when loading file !!\\par\r\n"), c.warning);
        EXPECT_EQ(text.contains(u"!! Hardware configuration not available !!\\par\r\n"), c.noCequ);
        // With both notices present, the one about errors comes first.
        if (c.warning && c.noCequ) {
            EXPECT_LT(text.indexOf(u"!! Trelvane"), text.indexOf(u"!! Hardware"));
        }
        // For the plain header indexOf gives -1 for the missing notice, which is below any
        // position of the logo, so the check holds there too. It would fail if the logo were
        // missing.
        EXPECT_LT(text.indexOf(u"!! "), text.indexOf(u"{\\pict")) << "notices stand above the logo";
    }
}

TEST_F(DetailedReportFrameTest, summaryFrameHasItsTitleStopsAndClosingLines) {
    smallSystem();
    state_.control.gsOperationDescription = QStringLiteral("Upgrade to 25.40");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rtf::Writer w(buffer);
    modReport::WriteHeader(w, state_, modReport::ReportKind::Summary);
    modReport::WriteClosing(w, modReport::ReportKind::Summary);
    // The output ends with a line break, so the split leaves an empty last piece. Taking it off
    // makes the last four entries the closing lines, and it also proves that the final line is
    // terminated.
    QStringList all = QString::fromLatin1(buffer.data()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(all.takeLast(), QString());
    // The title is the operation description followed by the word Report.
    EXPECT_TRUE(all.contains(QStringLiteral("Upgrade to 25.40 Report\\par")));
    EXPECT_EQ(all.mid(all.size() - 4),
              L({"\\pard\\ql\\plain\\f1\\b1\\fs20", "\\tx1704\\tx1804", "\\pard\\plain\\ql\\plain\\f0\\fs20",
                 "\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }"}));
}

TEST_F(DetailedReportFrameTest, logoIsTheMetafileInOneLineOfHexDigits) {
    const QByteArray &logo = modReport::LogoMetafile();
    ASSERT_EQ(logo.size(), modReport::kLogoBytes);
    smallSystem();
    ASSERT_TRUE(write());
    const QStringList all = lines();
    // The picture's type and sizes are part of the prefix, so a change of any of them makes the
    // search fail.
    const QString prefix = QStringLiteral("\\pard\\qr\\plain{\\pict\\wmetafile8\\picw4063\\pich1081\\picwgoal2303\\pichgoal612 ");
    const auto it = std::find_if(all.begin(), all.end(), [&](const QString &l) { return l.startsWith(prefix); });
    ASSERT_NE(it, all.end());
    // What lies between the prefix and the five closing characters "}\par" is the picture data. It
    // has to be one unbroken run of digits, as the lines were split before.
    const QString hex = it->mid(prefix.size(), it->size() - prefix.size() - 5);
    EXPECT_EQ(it->right(5), QStringLiteral("}\\par"));
    // Two digits for each byte: 2156 digits are 1078 bytes. fromHex skips characters that are not
    // hex digits, so the length is checked on its own.
    EXPECT_EQ(hex.size(), 2156);
    EXPECT_EQ(QByteArray::fromHex(hex.toLatin1()), logo);
}

// An empty font name falls back to Courier. Only font f0 follows the settings; f1 stays Arial, and
// the font table runs over the first two lines of the file, so the chosen name is found in the
// second.
TEST_F(DetailedReportFrameTest, fontNameComesFromThePrinterSettings) {
    smallSystem();
    for (const auto &[font, expected] : {std::pair{"", "{\\f0 Courier;}}{\\colortbl\\red0\\green0\\blue0;}"},
                                         std::pair{"Lucida Mono", "{\\f0 Lucida Mono;}}{\\colortbl\\red0\\green0\\blue0;}"}}) {
        state_.output.gPrintFont.Name = QString::fromLatin1(font);
        ASSERT_TRUE(write());
        EXPECT_EQ(lines().value(1), QString::fromLatin1(expected));
        EXPECT_EQ(lines().value(0), QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720\\margl1200\\margr1200{\\fonttbl{\\f1 \\fswiss Arial;}"));
    }
}

// The cases vary the type text, the region and the file name together. MSC turns both mentions of
// Vanta 34C into the Mini; for VNT89 the suffix is FNF in the case with gbPkg365 and IGS in the
// one without. NA and CALA show the serial number, EMEA and ASIA-PAC. the system ID.
TEST_F(DetailedReportFrameTest, captionLinesWithTheirValues) {
    smallSystem();
    const struct {
        const char *sysType, *typeText, *cpu, *region, *file;
        bool pkg365;
        const char *typeLine, *siteLine, *fileLine;
    } cases[] = {
        {"VNT34", "Vanta 34C", "", "EMEA", "/logs/site.log", false,
         "Report Date    \\tab :\\tab 07-03-2026\\tab System Type\\tab :\\tab Vanta 34C\\par",
         "Site Location  \\tab :\\tab Europe\\tab System ID\\tab :\\tab SITE-7\\par", "LOG File Name  \\tab :\\tab /logs/site.log\\par"},
        {"VNT34", "Vanta 34C and Vanta 34C", "MSC", "NA", "C:\\logs\\site.log", false,
         "Report Date    \\tab :\\tab 07-03-2026\\tab System Type\\tab :\\tab Vanta 34C Mini and Vanta 34C Mini\\par",
         "Site Location  \\tab :\\tab Europe\\tab Serial No.\\tab :\\tab SN123\\par",
         "LOG File Name  \\tab :\\tab C:\\\\logs\\\\site.log\\par"},
        {"VNT89", "Vanta 89", "", "CALA", "/logs/caf\xe9 {1}.log", true,
         "Report Date    \\tab :\\tab 07-03-2026\\tab System Type\\tab :\\tab Vanta 89-FNF\\par",
         "Site Location  \\tab :\\tab Europe\\tab Serial No.\\tab :\\tab SN123\\par",
         "LOG File Name  \\tab :\\tab /logs/caf\\'e9 \\{1\\}.log\\par"},
        {"VNT89", "Vanta 89", "", "ASIA-PAC.", "/logs/site.log", false,
         "Report Date    \\tab :\\tab 07-03-2026\\tab System Type\\tab :\\tab Vanta 89-IGS\\par",
         "Site Location  \\tab :\\tab Europe\\tab System ID\\tab :\\tab SITE-7\\par", "LOG File Name  \\tab :\\tab /logs/site.log\\par"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typeLine);
        state_.identity.gsSysType = QString::fromLatin1(c.sysType);
        state_.identity.gsSysTypeText = QString::fromLatin1(c.typeText);
        state_.identity.gMemCfg.CpuType = QString::fromLatin1(c.cpu);
        state_.identity.gbPkg365 = c.pkg365;
        state_.region.gsRegion = QString::fromLatin1(c.region);
        // The file name is the value that needs escaping: a backslash is doubled, a brace gets a
        // backslash before it, and the character e9 is written as \'e9. Otherwise the name would
        // be read as RTF commands or groups.
        state_.control.gLoadRequest.FileName = QString::fromLatin1(c.file);
        state_.census.gbNoLd97 = true;  // a large system without LD 97: header and captions only
        ASSERT_TRUE(write());
        const QStringList all = lines();
        // The first caption line is searched for and the other three are taken by their distance
        // from it, so their order is checked as well. The ASSERT keeps a failed search, -1, from
        // being used as a position.
        const qsizetype at = all.indexOf(QString::fromLatin1(c.typeLine));
        ASSERT_GE(at, 0);
        EXPECT_EQ(all.value(at + 1), QStringLiteral("Extraction Date\\tab :\\tab 03-02-2026\\tab Release\\tab :\\tab 25.40\\par"));
        EXPECT_EQ(all.value(at + 2), QString::fromLatin1(c.siteLine));
        EXPECT_EQ(all.value(at + 3), QString::fromLatin1(c.fileLine));
        const bool remoteNote = all.contains(
            QStringLiteral("- Mini Carrier Remotes and Multi-IPR Fibre Remotes content are shown as installed on the Main Switch.\\par"));
        const bool small = QString::fromLatin1(c.sysType).contains(u"34");
        // Both conditions must hold. The second case (VNT34 in NA) has the note; the first is
        // small but in EMEA, and the third is in CALA but a VNT89.
        EXPECT_EQ(remoteNote, small && (QString::fromLatin1(c.region) == u"NA" || QString::fromLatin1(c.region) == u"CALA"));
    }
}

TEST_F(DetailedReportFrameTest, completeReportEndsOnceAndEnablesTheDetailedControls) {
    smallSystem();
    ASSERT_TRUE(write());
    const QByteArray bytes = testsupport::ReadBytes(path_);
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));
    const QStringList all = lines();
    EXPECT_EQ(all.last(), QStringLiteral("\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }"));
    // The end line closes the outermost RTF group, so a second one would put text behind the end
    // of the document.
    EXPECT_EQ(all.count(all.last()), 1);
    EXPECT_EQ(all.value(all.size() - 2), QStringLiteral("\\par"));
    EXPECT_EQ(all.value(all.size() - 3), QStringLiteral("- Unused ports may include ports, which are reserved for future Console use.\\par"));
    EXPECT_TRUE(prompter_.asked().empty());
    for (OutputControl c : modReport::kDetailedControls)
        EXPECT_EQ(screen_.enabled(c), std::optional<bool>(true)) << modReport::ControlName(c).toStdString();
    // No value at all means that the summary controls were not touched, which is different from
    // being disabled.
    for (OutputControl c : modReport::kSummaryControls)
        EXPECT_FALSE(screen_.enabled(c).has_value());
    // The engineering code database must not stay open after the report.
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

// Generics 10, 15 and 20 lead to the notice and the empty body although gbNoCequ is false; 25
// needs the flag. The report still counts as written, and write() returns true.
TEST_F(DetailedReportFrameTest, withoutHardwareOnlyTheHeaderAndAnEmptyBody) {
    const struct {
        const char *generic;
        bool noCequ;
    } cases[] = {{"10", false}, {"15", false}, {"20", false}, {"25", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.generic);
        // Set up again for each case, as the loop changes the generic and the flag.
        smallSystem();
        state_.identity.gsGeneric = QString::fromLatin1(c.generic);
        state_.census.gbNoCequ = c.noCequ;
        ASSERT_TRUE(write());
        const QStringList all = lines();
        // The body is everything after the last rule. If there were no rule, -1 + 1 would give the
        // whole report, and the comparison would fail.
        const qsizetype rule = all.lastIndexOf(QStringLiteral("____________________________\\par"));
        EXPECT_EQ(all.mid(rule + 1), (QStringList{QStringLiteral("\\par"), QStringLiteral("\\pard\\ql\\plain\\f0\\fs20"), QStringLiteral("\\par"),
                                                  QStringLiteral("\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }")}));
        EXPECT_TRUE(all.contains(QStringLiteral("!! Hardware configuration not available !!\\par")));
        EXPECT_TRUE(all.contains(QStringLiteral("LOG File Name  \\tab :\\tab /logs/site.log\\par")));
        EXPECT_TRUE(screen_.changes.empty()) << "the controls keep their state";
    }
}

// A failure without a known cause (the engineering codes missing) gives the one message of the
// design and disables the four controls; a target that cannot be written (a folder in its place)
// names the folder and why, and leaves the controls as they were. Either keeps the earlier file.
TEST_F(DetailedReportFrameTest, failureGivesOneMessageAndKeepsTheEarlierFile) {
    const QString earlier = QStringLiteral("earlier report\r\n");
    const QString designText = QStringLiteral("Trelvane is unable to generate a Details Report for this System.\r"
                                              "Please, contact your Trelvane support desk for assistance");
    // The third case shows that the missing database is a failure even when there is no hardware
    // to report on.
    const struct {
        const char *name;
        bool folderTarget;
        bool missingDatabase;
        bool hardware;
    } cases[] = {{"a folder in the target's place", true, false, true},
                 {"engineering codes missing", false, true, true},
                 {"engineering codes missing, no hardware", false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        smallSystem();
        state_.census.gbNoCequ = !c.hardware;
        // A new recorder for each case, so that the changes counted below belong to this case
        // alone.
        screen_ = testsupport::RecordingReportScreen();
        QDir(dir_.path()).mkpath(QStringLiteral("target"));
        path_ = c.folderTarget ? dir_.filePath(QStringLiteral("target")) : dir_.filePath(QStringLiteral("kept.rtf"));
        if (!c.folderTarget)
            testsupport::WriteBytes(path_, earlier.toLatin1());
        // Kept so that the path can be put back after the write; the next case needs the real
        // database again.
        const QString dbPath = state_.env.gsEngCodeDbPath;
        if (c.missingDatabase)
            state_.env.gsEngCodeDbPath = dir_.filePath(QStringLiteral("none.mdb"));
        // The fault names the parent folder of the target, since that is where the user has to
        // choose differently, and the text says what to do next.
        const QString expected =
            c.folderTarget ? QStringLiteral("The Details Report was not saved: ") +
                                 platform::StorageFault(dir_.path(), EISDIR).text() +
                                 QStringLiteral("\r\rChoose another folder, then save the report again.")
                           : designText;
        prompter_.answer(platform::Answer::OK, expected);
        // The prompter keeps the messages of the earlier cases, so one message means one more than
        // before and not a total of one.
        const size_t before = prompter_.messages().size();
        EXPECT_FALSE(write());
        state_.env.gsEngCodeDbPath = dbPath;
        ASSERT_EQ(prompter_.messages().size(), before + 1);
        const platform::MessageRequest m = prompter_.messages().back();
        EXPECT_EQ(m.text, expected);
        EXPECT_EQ(m.title, platform::AppTitle());
        EXPECT_EQ(m.icon, platform::Icon::Exclamation);
        // A target that cannot be written says nothing about the report itself, so the controls
        // keep their state and the user can try another folder. In the other cases the report
        // cannot be made at all, and all four are disabled.
        if (c.folderTarget) {
            EXPECT_TRUE(screen_.changes.empty());
            EXPECT_TRUE(QFileInfo(path_).isDir());
        } else {
            EXPECT_EQ(screen_.changes.size(), 4u);
            for (OutputControl control : modReport::kDetailedControls)
                EXPECT_EQ(screen_.enabled(control), std::optional<bool>(false));
            EXPECT_EQ(testsupport::ReadBytes(path_), earlier.toLatin1());
        }
        // Looks for leftovers named after either target, such as kept.rtf or target with a further
        // ending.
        EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.rtf.*"), QStringLiteral("target.*")}, QDir::Files), QStringList())
            << "no save file is left behind";
        EXPECT_FALSE(state_.env.gbDatabaseOpen);
    }
}

// A disk that fills while the report is written (here a file size limit): the writing fails with
// the folder and the cause, keeps the earlier file and leaves the controls as they were, so the
// report can be saved into another folder. The report shown (the work folder's file) is removed
// when it cannot be written, so that nothing patches an older report there.
TEST_F(DetailedReportFrameTest, aReportCutShortByAFullDiskIsToldWithItsFolderAndKeepsTheEarlierFile) {
    largeSystem();
    // A complete report is written first to learn its size; the limits below are derived from it.
    ASSERT_TRUE(write());
    const qint64 whole = QFileInfo(path_).size();
    // Keeps the limits sensible: with a tiny report, the size less 200 could be zero or negative.
    ASSERT_GT(whole, 1000);
    const QByteArray earlier("earlier report\r\n");
    // A write beyond the file size limit fails with EFBIG, where a disk without room would give
    // ENOSPC.
    const QString tooLarge = platform::StorageFault(dir_.path(), EFBIG).text();
    // For a report of 10000 bytes the limits are 9999, 9800 and 5000. The first refuses nothing
    // but the last byte, so a failure at the very end of the writing must be noticed as well as
    // one in the middle.
    for (const qint64 limit : {whole - 1, whole - 200, whole / 2}) {
        SCOPED_TRACE(limit);
        testsupport::WriteBytes(path_, earlier);
        screen_ = testsupport::RecordingReportScreen();
        prompter_.answer(platform::Answer::OK, QStringLiteral("The Details Report was not saved: ") + tooLarge);
        // Starts as true so that the check below depends on what write() returns.
        bool written = true;
        {
            // The limit holds for the whole process, so it must end with this block, before the
            // next round writes the earlier file again.
            testsupport::FileSizeLimit full(static_cast<rlim_t>(limit));
            written = write();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(testsupport::ReadBytes(path_), earlier);
        EXPECT_TRUE(screen_.changes.empty());
        EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("report.rtf.*")}, QDir::Files), QStringList());
    }
    // From here the target is the work folder's own file. The message differs, and so does the
    // fate of the old file: it is removed, not kept.
    path_ = modReport::DetailedTempFile();
    testsupport::WriteBytes(path_, "{\\rtf1 the report of an earlier load}\r\n");
    screen_ = testsupport::RecordingReportScreen();
    prompter_.answer(platform::Answer::OK,
                     QStringLiteral("Trelvane is unable to generate a Details Report for this System.\r") +
                         platform::StorageFault(platform::Paths::workFolder(), EFBIG).text());
    {
        testsupport::FileSizeLimit full(static_cast<rlim_t>(whole / 2));
        EXPECT_FALSE(write());
    }
    // The old report must be gone. The controls, however, stay as they were, as for any other
    // target that ran out of room.
    EXPECT_FALSE(QFileInfo::exists(path_));
    EXPECT_TRUE(screen_.changes.empty());
}

// The names are fixed, so a later report takes the place of the earlier one in the work folder. A
// real report is then written there to show that the folder can be used as a target.
TEST_F(DetailedReportFrameTest, temporaryFilesLieInTheWorkFolder) {
    EXPECT_EQ(modReport::DetailedTempFile(), QDir(platform::Paths::workFolder()).filePath(QStringLiteral("tltmpdetailed.rtf")));
    EXPECT_EQ(modReport::SummaryTempFile(), QDir(platform::Paths::workFolder()).filePath(QStringLiteral("tltmpsummary.rtf")));
    smallSystem();
    path_ = modReport::DetailedTempFile();
    ASSERT_TRUE(write());
    EXPECT_TRUE(QFileInfo(path_).size() > 0);
}

}  // namespace
