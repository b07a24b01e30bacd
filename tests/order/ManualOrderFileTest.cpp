// The manual order file, byte for byte against its goldens (plain and finished), and the builder's
// Save As sequence on real files with a scripted prompter: cancel, refused paths, the replace
// question, failures that leave nothing behind, and success.
#include "order/ManualOrderFile.h"

#include "OrderTestSupport.h"

#include "platform/ComponentErrors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::ScriptedPrompter;
using testsupport::WriteBytes;

namespace {

// SaveAs receives this through env(), and the success test expects the same text back as the title
// of its message box.
const QString kTitle = QStringLiteral("Trelvane 6.1");

// A small system, no DSN option selected, no optional feature.
frmBuildTLI::ManualOrder Vanta34C() {
    frmBuildTLI::ManualOrder o;
    frmBuildTLI::ManualBoxes &b = o.boxes;
    b.cboGeneric = QStringLiteral("2111");
    b.cboSystemType = QStringLiteral("Vanta 34C");
    b.cboRelease = QStringLiteral("25");
    b.cboIssue = QStringLiteral("40");
    b.cboCPUProcessor = QStringLiteral("SSC");
    b.cboCPUEngCode = QStringLiteral("KXPM94");
    b.cboMediaType = QStringLiteral("N/A");
    b.cboDetectedServiceLevel = QStringLiteral("Standard");
    b.cboDesiredServiceLevel = QStringLiteral("Enhanced");
    b.cboInstalledServiceLevel = QStringLiteral("Standard");
    b.chkOptional405 = true;  // writes no line
    // Paired by position with the boxes below, sixteen entries each, so an entry added or moved
    // here needs the same change there. For example values[12], " 5 " with its spaces, goes into
    // txtH323AccessPortISMs, and values[15], "60", into txtBasicIPUserISMs.
    const QString values[] = {QStringLiteral("120"), QStringLiteral("40"), QStringLiteral("8"), QStringLiteral("2"),
                              QStringLiteral("16"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("2"),
                              QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral(" 5 "), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("60")};
    QString *boxes[] = {&b.txtDigitalUserISMs, &b.txtAnalogUserISMs, &b.txtDECTUserISMs, &b.txtDECTVisitorUserISMs,
                        &b.txtACDAgentISMs, &b.txtCLASSISMs, &b.txtRANCONISMs, &b.txtMUSCONISMs,
                        &b.txtVTGISDNTrunkISMs, &b.txtIPUserISMs, &b.txtSurvivabilityISMs, &b.txtPCAISMs,
                        &b.txtH323AccessPortISMs, &b.txtASTISMs, &b.txtSIPAccessPortISMs, &b.txtBasicIPUserISMs};
    // The bound comes from boxes alone, so a shorter values array would be read past its end.
    for (size_t i = 0; i < std::size(boxes); ++i)
        *boxes[i] = values[i];
    // Deliberately untidy input: spaces around the site, a user field of spaces only and a tab
    // inside another. The golden thus also fixes how the writer treats such text.
    o.siteLocation = QStringLiteral(" France ");
    o.user = {QStringLiteral("  "), QStringLiteral(" Acme\tTelecom "), QStringLiteral("ann@example.com")};
    // A fixed clock gives the same order on every run, which a byte for byte comparison needs. The
    // single-digit hour and minute would also show a change in zero padding.
    o.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 59)); };
    return o;
}

// A large system with DSN NA, FNF ticked and the boxes 22 and 248.
frmBuildTLI::ManualOrder Vanta89C() {
    // Starts from the small system, so release, issue, service levels, the sixteen counts, box 405
    // and the clock carry over. A change in Vanta34C can therefore alter both goldens.
    frmBuildTLI::ManualOrder o = Vanta34C();
    frmBuildTLI::ManualBoxes &b = o.boxes;
    b.cboGeneric = QStringLiteral("2511");
    b.cboSystemType = QStringLiteral("Vanta 89C");
    b.cboCPUProcessor = QStringLiteral("CP PIV");
    b.cboCPUEngCode = QStringLiteral("KXPM80");
    b.cboMediaType = QStringLiteral("CD ROM");
    b.optDSN = 1;
    b.chkFNF = true;
    b.chkOptional22 = true;
    b.chkOptional248 = true;
    o.siteLocation = QStringLiteral("US");
    o.user = {QStringLiteral("Ann Smith"), QStringLiteral("Acme"), QStringLiteral("ann@example.com")};
    return o;
}

// GoogleTest builds a new fixture for each test, so the folders, the prompter's script and the
// session never carry over from one test to the next. Within a test they do persist, and the tests
// that call SaveAs more than once have to allow for that.
class ManualOrderFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on paths
        // below a folder that was not created.
        ASSERT_TRUE(dir_.isValid());
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));  // the scrambling key of this test alone
        orders_ = dir_.filePath(QStringLiteral("orders"));
        ASSERT_TRUE(QDir().mkpath(orders_));
        // Only the folder is created, not the file. A test that wants an existing order must write
        // it first, otherwise SaveAs finds nothing to replace.
        target_ = orders_ + QStringLiteral("/site.tli");
    }
    frmBuildTLI::SaveEnvironment env() { return {prompter_, kTitle, orders_}; }
    // Hidden files are listed too, so a leftover with a leading dot would also break the
    // comparisons with a single site.tli.
    QStringList ordersFolder() const { return QDir(orders_).entryList(QDir::Files | QDir::Hidden); }

    // Declared first and so destroyed last: the two scoped folders below, which point inside it,
    // end before the directory is removed.
    QTemporaryDir dir_;
    std::optional<platform::ScopedUserFolders> folders_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    ScriptedPrompter prompter_;
    QString orders_;
    QString target_;
    frmBuildTLI::SaveSession session_{QString(), QStringLiteral("Create TLI file")};
};

}  // namespace

TEST_F(ManualOrderFile, goldensOfASmallAndALargeSystem) {
    // Each name serves twice, as the file written in the temporary folder and as the golden it is
    // compared with.
    const struct {
        const char *name;
        frmBuildTLI::ManualOrder order;
    } cases[] = {{"manual-vanta-34c", Vanta34C()}, {"manual-vanta-89c", Vanta89C()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = dir_.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(frmBuildTLI::createManualQuandelReport(plain, c.order));
        ordertest::ExpectGolden(plain, QString::fromLatin1(c.name));
    }
}

TEST_F(ManualOrderFile, writerFailureIsOrderFileError) {
    QString text;
    // The folders no/such are never created, so the write cannot succeed. FailureOf returns the
    // error number and fills text, which lets both be checked from one call.
    EXPECT_EQ(testsupport::FailureOf(
                  [&] { frmBuildTLI::createManualQuandelReport(dir_.filePath(QStringLiteral("no/such/x.tli")), Vanta34C()); },
                  &text),
              platform::ComponentError::numberOf(platform::comperr::kOrderFile));
    EXPECT_TRUE(text.startsWith(QStringLiteral("76: "))) << text.toStdString();
}

TEST_F(ManualOrderFile, saveAsWritesAFinishedFileAndSetsTheCaption) {
    // An earlier name shows both halves of the behaviour: the dialog is offered it, and a
    // successful save replaces it with the chosen path.
    session_.msReportFileName = QStringLiteral("/earlier/name.tli");
    // Answers are queued before the call because SaveAs prompts while it runs: first the file
    // dialog, then the message.
    prompter_.answerSaveFile(target_, QStringLiteral("KVOS Report"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
    EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta89C(), env()), frmBuildTLI::SaveOutcome::Saved);

    const platform::FileRequest &dialog = prompter_.asked().at(0).file;
    EXPECT_EQ(dialog.fileName, QStringLiteral("/earlier/name.tli"));
    EXPECT_EQ(dialog.directory, orders_);
    EXPECT_EQ(dialog.filter, QStringLiteral("TLI Files (*.tli);;All files (*)"));
    // messages() leaves out file dialogs, so the saved message is at index 0 although it was the
    // second prompt.
    const platform::MessageRequest saved = prompter_.messages().at(0);
    EXPECT_EQ(saved.icon, platform::Icon::Information);
    EXPECT_EQ(saved.title, kTitle);
    EXPECT_EQ(session_.msReportFileName, target_);
    EXPECT_EQ(session_.caption, QStringLiteral("Create TLI file - ") + target_);

    const QString plain = dir_.filePath(QStringLiteral("plain.tli"));
    // The same order written without the finishing step. The fixed clock makes it comparable
    // although it is written later.
    frmBuildTLI::createManualQuandelReport(plain, Vanta89C());
    const QByteArray finished = ReadBytes(target_);
    // The finished file may be longer than the plain one, so only the leading part of the plain
    // file's length is compared.
    EXPECT_EQ(ordertest::Unscramble(finished, 219).left(ReadBytes(plain).size()), ReadBytes(plain));
    // The explicit length is needed because the literal contains zero bytes; without it the array
    // would stop after "\r". The four bytes are CR LF in UTF-16 little-endian, looked for in the
    // raw file and not in the unscrambled copy.
    EXPECT_TRUE(finished.endsWith(QByteArray("\r\0\n\0", 4)));
    EXPECT_EQ(ordersFolder(), QStringList{QStringLiteral("site.tli")});  // nothing else left beside it
    EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("ENC*")}, QDir::Files).isEmpty());
}

TEST_F(ManualOrderFile, saveAsEndsSilentlyWithoutAUsablePath) {
    const struct {
        const char *answer;
        frmBuildTLI::SaveOutcome outcome;
    } cases[] = {
        {"", frmBuildTLI::SaveOutcome::Cancelled},  // cancelled, even with an earlier name
        {"//server/x", frmBuildTLI::SaveOutcome::PathRefused},
        {"site.tli", frmBuildTLI::SaveOutcome::PathRefused},
        {"smb://server/share/site.tli", frmBuildTLI::SaveOutcome::PathRefused},
    };
    // The session names this file in every case below, so falling back on the earlier name would
    // show up as a question or as changed bytes.
    WriteBytes(target_, "earlier order");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // Reset on each turn, so that a change made by one case cannot hide or cause a failure in
        // the next.
        session_ = {target_, QStringLiteral("Create TLI file")};
        prompter_.answerSaveFile(QString::fromLatin1(c.answer));
        EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta34C(), env()), c.outcome);
        EXPECT_EQ(session_.msReportFileName, target_);
        EXPECT_EQ(session_.caption, QStringLiteral("Create TLI file"));
    }
    // Checked after the loop, so it covers all four cases: none of them may show a message.
    EXPECT_TRUE(prompter_.messages().empty());
    EXPECT_EQ(ReadBytes(target_), QByteArray("earlier order"));
    EXPECT_EQ(ordersFolder(), QStringList{QStringLiteral("site.tli")});
}

TEST_F(ManualOrderFile, replaceQuestionDecidesOverAnExistingFile) {
    WriteBytes(target_, "earlier order");
    prompter_.answerSaveFile(target_);
    prompter_.answer(platform::Answer::No, target_ + QStringLiteral(" already exists.\rDo you want to replace it?"));
    EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta34C(), env()), frmBuildTLI::SaveOutcome::NotReplaced);
    EXPECT_EQ(prompter_.messages().at(0).icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter_.messages().at(0).buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ReadBytes(target_), QByteArray("earlier order"));
    EXPECT_EQ(session_.caption, QStringLiteral("Create TLI file"));
    EXPECT_EQ(session_.msReportFileName, target_);  // kept although nothing was written

    // Second round in the same session: the same path is chosen again, and now three prompts
    // follow in order, the dialog, the replace question and the success message.
    prompter_.answerSaveFile(target_);
    prompter_.answer(platform::Answer::Yes, QStringLiteral("already exists"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
    EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta34C(), env()), frmBuildTLI::SaveOutcome::Saved);
    // FF FE is the UTF-16 little-endian byte order mark. It stands unscrambled at the start, and
    // the earlier text did not begin with it, so the file really was replaced.
    EXPECT_TRUE(ReadBytes(target_).startsWith("\xFF\xFE"));
}

TEST_F(ManualOrderFile, failuresLeaveNothingBehind) {
    const QString failed = QString(platform::comperr::kOrderFileFailedText);
    // A folder that does not exist: nothing is written.
    const QString missing = dir_.filePath(QStringLiteral("missing/site.tli"));
    // No replace question is scripted, since nothing exists at this path; the failure message
    // follows the dialog directly.
    prompter_.answerSaveFile(missing);
    prompter_.answer(platform::Answer::OK, failed);
    EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta34C(), env()), frmBuildTLI::SaveOutcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("missing"))));
    // Messages accumulate over the test, so back() picks the latest.
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Critical);

    // A scramble that fails (a scrambling key nobody could read back): never "TLI file saved", the
    // existing file unchanged, no plain file beside it.
    WriteBytes(target_, "earlier order");
    // Stored only after the first half, so that the failure there comes from the absent folder
    // alone.
    platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("XorKey"), QStringLiteral("abc"));
    prompter_.answerSaveFile(target_);
    // The user agrees to the replacement before the scramble fails. Agreement alone must therefore
    // not touch the old file, which has to survive until the new one is complete.
    prompter_.answer(platform::Answer::Yes, QStringLiteral("already exists"));
    prompter_.answer(platform::Answer::OK, failed);
    EXPECT_EQ(frmBuildTLI::SaveAs(session_, Vanta34C(), env()), frmBuildTLI::SaveOutcome::Failed);
    EXPECT_EQ(ReadBytes(target_), QByteArray("earlier order"));
    EXPECT_EQ(ordersFolder(), QStringList{QStringLiteral("site.tli")});
    EXPECT_EQ(session_.caption, QStringLiteral("Create TLI file"));
}
