// The output operations over the real upgrade screen on the offscreen platform: the wired-for
// boxes as the screen holds them, the corrected site identity shown in its panel, and both
// reports printed to PDF through the report printing path.
#include "order/ui/ScreenOutputOperations.h"

#include "OpenScreen.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
