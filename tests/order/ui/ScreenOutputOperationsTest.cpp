// The output operations over the real upgrade screen on the offscreen platform: the wired-for
// boxes as the screen holds them, the corrected site identity shown in its panel, and both
// reports printed to PDF through the report printing path.
#include "order/ui/ScreenOutputOperations.h"

#include "OpenScreen.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StorageError.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"
#include "reports/ReportFrame.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "platform/print/PagePrinter.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class ScreenOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        user_.emplace(dir_.filePath(QStringLiteral("user")));
        testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/small-system.json")),
                                           state_);
        refdata::SetDatabasePaths(state_.env, QFileInfo(platform::Paths::installFile(QStringLiteral("TLFiles/") +
                                                                                     refdata::MainDbFile()))
                                                  .absolutePath());
        state_.output.gPrintFont = {QStringLiteral("Courier"), false, false, 8};
        screen_ = ordertest::OpenUpgradeScreen(state_, host_);
        screen_->mb_IsLostFeaturesAccepted = true;
        // The boxes the opening leaves empty for the user to fill.
        for (QLineEdit *box : screen_->findChildren<QLineEdit *>())
            if (box->parentWidget()->objectName() == u"fraWiredAlloc" && box->text().trimmed().isEmpty())
                box->setText(QStringLiteral("0"));
    }
    void TearDown() override {
        screen_.reset();
        QApplication::processEvents();
    }

    int run(const std::function<void(order::ScreenOutputOperations &)> &operation) {
        order::ScreenOutputOperations outputs(*screen_, state_);
        try {
            operation(outputs);
        } catch (const platform::ComponentError &e) {
            return e.code();
        }
        return 0;
    }
    int print(int index) {
        return run([&](order::ScreenOutputOperations &o) {
            o.print_report(index, screen_->mb_IsSiteIdConfirmed, screen_->mb_IsLostFeaturesAccepted);
        });
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> user_;
    testsupport::ScriptedPrompter prompter_;
    script::Host host_;
    LoadState state_;
    std::unique_ptr<frmRlsFBP> screen_;
};

QString PdfText(const QString &pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(ScreenOutputs, wiredForBoxesOfTheScreen) {
    screen_->mb_IsSiteIdConfirmed = true;
    // An empty box of the unused-capacity frame is never reported.
    for (QLineEdit *box : screen_->findChildren<QLineEdit *>())
        if (box->parentWidget()->objectName() == u"fraWiredAlloc2")
            box->setText(QString());
    prompter_.answerPrinter(std::nullopt);
    EXPECT_EQ(print(1), 2012);
    // An empty, shown and enabled box of the wired-for frame is.
    QLineEdit *digital = screen_->findChild<QLineEdit *>(QStringLiteral("txtDigitalAllocated"));
    ASSERT_TRUE(digital->isVisible() && digital->isEnabled());
    digital->setText(QStringLiteral(" "));
    EXPECT_EQ(print(1), 2001);
    EXPECT_TRUE(screen_->isEnabled());
}

// Without a printer, each report is proposed as a PDF file in its favourite folder, named after
// the report: the rule the LD22 listing and the release comparison follow too.
TEST_F(ScreenOutputs, withoutAPrinterTheReportsAreProposedAsPdfInTheirFolders) {
    if (!platform::NoSystemPrinter(platform::CurrentPrintTarget()))
        GTEST_SKIP() << "this machine has a printer";
    screen_->mb_IsSiteIdConfirmed = true;
    screen_->mb_IsLostFeaturesAccepted = true;
    for (QLineEdit *box : screen_->findChildren<QLineEdit *>())
        if (box->parentWidget()->objectName().startsWith(u"fraWiredAlloc") && box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
    state_.output.gaFavouriteFolders[2] = dir_.filePath(QStringLiteral("summaries"));
    state_.output.gaFavouriteFolders[3] = dir_.filePath(QStringLiteral("details"));
    for (const auto &[index, expected] : {std::pair{0, QStringLiteral("summaries/Summary Report.pdf")},
                                          std::pair{1, QStringLiteral("details/Detailed Report.pdf")}}) {
        prompter_.answerPrinter(std::nullopt);
        EXPECT_EQ(print(index), platform::comperr::kOutputPrinterCancelled) << index;
        EXPECT_EQ(prompter_.asked().back().printer.outputFile, dir_.filePath(expected)) << index;
    }
}

TEST_F(ScreenOutputs, bothReportsPrintToPdfAfterTheSiteIdIsConfirmed) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const struct {
        int index;
        QString text;
    } cases[] = {
        {0, state_.control.gsOperationDescription + QStringLiteral(" Report")},
        {1, QStringLiteral("Detailed Report")},
    };
    // The fixture's site id is no valid one for its system: asked once, at the first print.
    prompter_.answerInput(QStringLiteral("12345678"), QStringLiteral("Site_ID"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        platform::PrinterSetup setup;
        setup.outputFile = dir_.filePath(QStringLiteral("report%1.pdf").arg(c.index));
        prompter_.answerPrinter(setup);
        EXPECT_EQ(print(c.index), 0);
        const QString text = PdfText(setup.outputFile);
        EXPECT_TRUE(text.contains(c.text)) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(u"(last Page)"));
    }
    EXPECT_EQ(screen_->findChild<QLabel *>(QStringLiteral("plSystemIDText"))->text(), QStringLiteral("12345678"));
    EXPECT_EQ(state_.identity.gsSiteID, QStringLiteral("12345678"));
    EXPECT_TRUE(screen_->mb_IsSiteIdConfirmed);
}

namespace {

// The eight output commands of both reports: enabled, each of them.
bool OutputCommandsEnabled(const frmRlsFBP &screen) {
    for (const char *name : {"cmdSave", "cmdPrint"})
        for (const QPushButton *button : screen.findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (!button->isEnabled())
                return false;
    for (const char *name : {"mnuSave", "mnuPrint", "mnuSaveDetails", "mnuPrintDetails"}) {
        const QAction *action = screen.findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            return false;
    }
    return true;
}

}  // namespace

// A full disk (here a file size limit, which holds for every user) while the Summary Report is
// saved, while the order file is generated and while the screen writes its reports: each box names
// the folder and the cause, no box sends the user to the support desk, the commands stay as they
// were, and the same command works once there is room again (Print writes the report it shows
// again first).
TEST_F(ScreenOutputs, aFullDiskIsToldWithItsFolderAndTheCommandsStay) {
    screen_->adoptOutputOperations(std::make_unique<order::ScreenOutputOperations>(*screen_, state_));
    screen_->mb_IsSiteIdConfirmed = true;
    ASSERT_TRUE(OutputCommandsEnabled(*screen_));
    const QString tooLarge = platform::StorageFault(dir_.path(), EFBIG).text();
    const QString summary = dir_.filePath(QStringLiteral("repsum_site.rtf"));
    const QString order = dir_.filePath(QStringLiteral("site.tli"));
    const auto noSupportDesk = [&] {
        for (const platform::MessageRequest &m : prompter_.messages())
            EXPECT_FALSE(m.text.contains(u"support desk")) << m.text.toStdString();
    };
    {
        testsupport::FileSizeLimit full(1000);
        prompter_.answerSaveFile(summary);
        prompter_.answer(platform::Answer::OK, QStringLiteral("The Summary Report was not saved: ") + tooLarge);
        screen_->cmdSave_Click(0);
        prompter_.answerSaveFile(order);
        prompter_.answer(platform::Answer::OK,
                         QStringLiteral("Trelvane is unable to generate the TLI file for this System: ") + tooLarge);
        screen_->cmdGenUpLoad_Click();
    }
    prompter_.verifyAllUsed();
    noSupportDesk();
    EXPECT_FALSE(QFileInfo::exists(summary));
    EXPECT_FALSE(QFileInfo::exists(order));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing left behind";
    EXPECT_TRUE(OutputCommandsEnabled(*screen_));
    EXPECT_TRUE(screen_->isEnabled());

    // Room again: the same commands go through.
    prompter_.answerSaveFile(summary);
    prompter_.answer(platform::Answer::OK, summary + QStringLiteral(" has been saved"));
    screen_->cmdSave_Click(0);
    prompter_.answerSaveFile(order);
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved: ") + order);
    screen_->cmdGenUpLoad_Click();
    prompter_.verifyAllUsed();
    EXPECT_TRUE(QFileInfo(summary).size() > 1000);
    EXPECT_TRUE(QFileInfo(order).size() > 1000);

    // The screen's own reports, written when it opens, cannot be written either.
    const QString workFull = platform::StorageFault(platform::Paths::workFolder(), EFBIG).text();
    frmRlsFBP::Hooks hooks;
    hooks.hideMainWindow = [] {};
    hooks.showMainWindow = [] {};
    hooks.memory = std::make_shared<frmRlsFBP::Memory>();
    hooks.emailAddress = QStringLiteral("eng@example.com");
    frmRlsFBP again(state_, host_, hooks);
    {
        testsupport::FileSizeLimit full(1000);
        prompter_.answer(platform::Answer::OK, QStringLiteral("Trelvane is unable to generate a Summary Report for this System.\r") + workFull);
        prompter_.answer(platform::Answer::OK, QStringLiteral("Trelvane is unable to generate a Details Report for this System.\r") + workFull);
        again.Form_Load();
    }
    prompter_.verifyAllUsed();
    noSupportDesk();
    EXPECT_FALSE(QFileInfo::exists(modReport::SummaryTempFile())) << "no report of an earlier writing is shown or patched";
    EXPECT_TRUE(OutputCommandsEnabled(again));
    again.adoptOutputOperations(std::make_unique<order::ScreenOutputOperations>(again, state_));
    again.mb_IsLostFeaturesAccepted = true;
    again.mb_IsSiteIdConfirmed = true;
    for (QLineEdit *box : again.findChildren<QLineEdit *>())
        if (box->parentWidget()->objectName() == u"fraWiredAlloc" && box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
    platform::PrinterSetup toFile;
    toFile.outputFile = dir_.filePath(QStringLiteral("summary.pdf"));
    prompter_.answerPrinter(toFile);
    prompter_.answer(platform::Answer::OK, toFile.outputFile + QStringLiteral(" has been saved"));
    again.cmdPrint_Click(0);
    prompter_.verifyAllUsed();
    EXPECT_TRUE(QFileInfo::exists(modReport::SummaryTempFile()));
    EXPECT_TRUE(QFileInfo::exists(toFile.outputFile));
}
