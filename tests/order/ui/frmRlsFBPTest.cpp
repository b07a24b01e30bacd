// The upgrade screen opened from the load-state fixtures of the generated samples, on the offscreen
// platform: what the opening shows and writes, the desired level, the allocation boxes driven by
// keys and focus changes, the tab change, the layout and the closing.
#include "order/ui/frmRlsFBP.h"

#include "dialogs/ui/clsFeaturePick.h"
#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Paths.h"
#include "platform/db/DatabaseBuilder.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/script/Host.h"
#include "platform/ui/ReportView.h"
#include "platform/ui/WindowCare.h"
#include "refdata/RefDatabases.h"
#include "reports/ReportFrame.h"
#include "rules/clsISM.h"
#include "shell/ui/HelpWindow.h"
#include "state/LoadState.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/ScriptedOkBox.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using upgscreen::AllocBox;

class UpgradeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        user_.emplace(dir_.filePath(QStringLiteral("user")));
        memory_ = std::make_shared<frmRlsFBP::Memory>();
    }
    void TearDown() override {
        screen_.reset();
        QApplication::processEvents();
    }

    void loadFixture(const char *name) {
        state_ = LoadState();
        testsupport::LoadLoadStateJsonFile(
            testsupport::FixturePath(QStringLiteral("loadstate/") + QString::fromLatin1(name) + QStringLiteral(".json")), state_);
        refdata::SetDatabasePaths(state_.env, QFileInfo(platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::MainDbFile())).absolutePath());
    }

    frmRlsFBP &open() {
        frmRlsFBP::Hooks hooks;
        hooks.hideMainWindow = [this] { ++hidden_; };
        hooks.showMainWindow = [this] { ++shown_; };
        hooks.memory = memory_;
        hooks.emailAddress = QStringLiteral("eng@example.com");
        screen_ = std::make_unique<frmRlsFBP>(state_, host_, hooks);
        screen_->Form_Load();
        screen_->showScreen();
        QApplication::processEvents();
        return *screen_;
    }

    // The large system in NA with a working copy that holds the SLT and CNT extracts, opened with
    // the raw-data box as the setting says.
    frmRlsFBP &openWithExtracts(bool printSltCnt) {
        loadFixture("large-system");
        state_.region.gsRegion = QStringLiteral("NA");
        state_.region.gsSiteLocation = QStringLiteral("US");
        const QString work = dir_.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(work, "***ISMEXTRACT##SLT***\r\n>LD 22\r\nreq   slt\r\n  TNS              2500     100\r\nREQ\r\n"
                                      "***ISMEXTRACT##CNT***\r\n>LD 81\r\nFEAT   CUST          TOTAL\r\n  VMA          12\r\n\r\n");
        state_.control.gLoadRequest.WorkFile = work;
        platform::Settings::save(settingskeys::kUpgScreen, settingskeys::upgscreen::kPrintSLTCNT,
                                 printSltCnt ? QStringLiteral("1") : QStringLiteral("0"));
        return open();
    }

    // The large system in NA under the CLASS condition: in the US, TN allocation of 40 spare TNs
    // with the CLASS row; in Canada, slot allocation of 20 slots with the split row.
    frmRlsFBP &openUnderTheClassCondition(const char *site) {
        loadFixture("large-system");
        state_.region.gsRegion = QStringLiteral("NA");
        state_.region.gsSiteLocation = QString::fromLatin1(site);
        state_.identity.gbCallerName = true;
        state_.sets.gaISMs.at(11)->sUsed = QStringLiteral("4");
        state_.sets.gaISMs.at(16)->sLeft = QStringLiteral("40");
        state_.census.giSpareIPESlotsMain = 20;
        return open();
    }

    template <typename T>
    T *child(const char *name) const {
        T *found = screen_->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) const { return child<QLineEdit>(name)->text(); }
    QString caption(const char *name) const { return child<QLabel>(name)->text(); }
    bool shownFlag(const char *name) const { return !child<QWidget>(name)->isHidden(); }

    static QStringList Lines(const QString &path) {
        return QString::fromLatin1(testsupport::ReadBytes(path)).split(QStringLiteral("\r\n"));
    }
    static QString Line(const QString &path, const QString &start) {
        for (const QString &l : Lines(path))
            if (l.startsWith(start))
                return l;
        return QStringLiteral("<none>");
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> user_;
    testsupport::ScriptedPrompter prompter_;
    script::Host host_;
    LoadState state_;
    std::shared_ptr<frmRlsFBP::Memory> memory_;
    std::unique_ptr<frmRlsFBP> screen_;
    int hidden_ = 0;
    int shown_ = 0;
};

// The report date is the one line that differs from a golden written on another day.
QByteArray WithoutReportDate(QByteArray bytes) {
    const qsizetype at = bytes.indexOf("Report Date    \\tab :\\tab ");
    if (at >= 0)
        bytes.replace(at + 25, 10, "dd-mm-yyyy");
    return bytes;
}

// The golden Summary was written with made-up screen choices from the state before the
// repackaging; the screen writes its own: the software-feature lines are left out of the comparison.
QByteArray WithoutScreenChoices(const QByteArray &bytes) {
    QByteArray out;
    for (const QByteArray &line : WithoutReportDate(bytes).split('\n'))
        if (!line.contains("Service Level\\tab") && !line.contains("Optional Features detected") &&
            !line.contains("System Specific features") && !line.contains("Addition(s) with"))
            out += line + '\n';
    return out;
}

TEST_F(UpgradeScreenTest, opensFromTheSamplesWritesBothReportsAndClosesBackToTheMainWindow) {
    for (const char *sample : {"small-system", "large-system"}) {
        SCOPED_TRACE(sample);
        loadFixture(sample);
        hidden_ = shown_ = 0;
        frmRlsFBP &s = open();
        EXPECT_EQ(hidden_, 1);
        EXPECT_EQ(s.windowTitle(), state_.control.gsOperationDescription + QStringLiteral(" - ") + state_.control.gLoadRequest.FileName);
        EXPECT_EQ(caption("plSystemID"), QStringLiteral("Site ID."));
        EXPECT_EQ(caption("plSystemIDText"), state_.identity.gsSiteID);
        EXPECT_EQ(caption("lbEquivFound"), state_.features.gaServiceNames.at(state_.features.giServiceLevel));
        auto *levels = child<QListWidget>("lstService");
        ASSERT_GT(levels->count(), 1);
        EXPECT_EQ(levels->item(levels->count() - 1)->text(), QString());
        EXPECT_EQ(levels->currentRow(), 0);
        EXPECT_FALSE(shownFlag("txtLostPkg"));
        EXPECT_FALSE(shownFlag("cmdOptionalSelect"));  // region EUROPE
        EXPECT_FALSE(shownFlag("chkViewRawData"));
        EXPECT_EQ(child<QTabWidget>("tabReport")->currentIndex(), 0);

        // The Detailed Report is the golden one; the Summary shows the screen's choices.
        const QByteArray detailed = testsupport::ReadBytes(modReport::DetailedTempFile());
        EXPECT_EQ(WithoutReportDate(detailed),
                  WithoutReportDate(testsupport::ReadBytes(
                      testsupport::FixturePath(QStringLiteral("reports/detailed-") + QString::fromLatin1(sample) + QStringLiteral(".rtf")))));
        const QString summary = modReport::SummaryTempFile();
        EXPECT_EQ(WithoutScreenChoices(testsupport::ReadBytes(summary)),
                  WithoutScreenChoices(testsupport::ReadBytes(
                      testsupport::FixturePath(QStringLiteral("reports/summary-") + QString::fromLatin1(sample) + QStringLiteral(".rtf")))));
        EXPECT_EQ(Line(summary, QStringLiteral("Desired Service Level")),
                  QStringLiteral("Desired Service Level\\tab :\\tab ") + levels->item(0)->text() + QStringLiteral("\\par"));
        EXPECT_FALSE(child<platform::ui::ReportView>("rchReport(0)")->toPlainText().isEmpty());
        EXPECT_FALSE(child<platform::ui::ReportView>("rchReport(1)")->toPlainText().isEmpty());
        EXPECT_TRUE(prompter_.messages().empty()) << prompter_.messages().front().text.toStdString();

        s.close();
        EXPECT_EQ(shown_, 1);
        EXPECT_EQ(s.mFeaturePick, nullptr);
        // The report files stay on disk.
        EXPECT_TRUE(QFileInfo::exists(summary));
    }
}

// F1 in the screen opens its help topic, wherever the keyboard is in it.
TEST_F(UpgradeScreenTest, f1OpensTheScreensHelpTopic) {
    loadFixture("small-system");
    frmRlsFBP &s = open();
    for (QWidget *target : {static_cast<QWidget *>(child<QListWidget>("lstService")), static_cast<QWidget *>(child<QPushButton>("cmdExit"))}) {
        helpapi::QuitHelp();
        QApplication::processEvents();
        s.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s, 30000));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1);
        HelpWindow *help = helpapi::OpenHelpWindow();
        ASSERT_NE(help, nullptr) << target->objectName().toStdString();
        EXPECT_EQ(help->currentTopic(), QStringLiteral("upgrade_screen.html"));
    }
    helpapi::QuitHelp();
    QApplication::processEvents();
}

// A rules database in which no output rule of AST applies: the ACD and AST step and the Summary
// report show their box and go on, and the screen opens with the other ISMs in the report.
TEST_F(UpgradeScreenTest, opensWhenNoOutputRuleOfAnIsmApplies) {
    loadFixture("large-system");
    const QString edit = dir_.filePath(QStringLiteral("ast-false.sql"));
    testsupport::WriteBytes(edit, "UPDATE ISM_OUTPUT SET Condition = 'False' WHERE ISM = 'AST';\n");
    QStringList sql = platform::db::SqlFilesOf(QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/TLScripts61"));
    ASSERT_FALSE(sql.isEmpty());
    state_.env.gsScriptsDbPath = dir_.filePath(QStringLiteral("rules.mdb"));
    platform::db::BuildDatabase(state_.env.gsScriptsDbPath, sql << edit, QString());
    const QString box = QStringLiteral("Error printing ISM: Some ISMs may be missing in report");
    prompter_.answer(platform::Answer::OK, box).answer(platform::Answer::OK, box);
    frmRlsFBP &s = open();
    prompter_.verifyAllUsed();
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(hidden_, 1);
    const QString summary = QString::fromLatin1(testsupport::ReadBytes(modReport::SummaryTempFile()));
    EXPECT_TRUE(summary.contains(QStringLiteral("DIGITAL TELEPHONES limit"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("AST limit")));
    EXPECT_FALSE(child<platform::ui::ReportView>("rchReport(0)")->toPlainText().isEmpty());
}

TEST_F(UpgradeScreenTest, generateCommandByRegionOperationTypeAndHardware) {
    const struct {
        const char *region;
        const char *operation;
        const char *type;
        bool hardware;
        const char *caption;
        bool button;
        bool menu;
    } cases[] = {
        {"CALA", "Upgrade to Release 27.00", "Vanta 89", true, "Save && Send &TLI file", true, true},
        {"CALA", "Upgrade to Release 27.00", "Vanta 89", false, "Save && Send &TLI file", false, true},
        {"NA", "Site survey", "Vanta 34C", true, "Save && Send Site-Survey file &only", true, true},
        {"NA", "Site survey", "Vanta 89", true, "Save && Send &TLI file", false, false},
        {"EUROPE", "Upgrade to Release 27.00", "Vanta 34C", true, "Generate an Upload file for &KVOS", true, true},
        {"EUROPE", "Site survey", "Vanta 34C", false, "Generate Site-Survey File only for &KVOS", false, true},
        {"EUROPE", "Site survey", "Vanta 89", true, "Generate an Upload file for &KVOS", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.region) + " / " + c.operation + " / " + c.type + (c.hardware ? "" : " / no hardware"));
        loadFixture("small-system");
        state_.region.gsRegion = QString::fromLatin1(c.region);
        state_.control.gsOperationDescription = QString::fromLatin1(c.operation);
        state_.identity.gsSysType = QString::fromLatin1(c.type);
        state_.census.gbNoCequ = !c.hardware;
        open();
        EXPECT_EQ(child<QPushButton>("cmdGenUpLoad")->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(child<QPushButton>("cmdGenUpLoad")->isEnabled(), c.button);
        EXPECT_EQ(child<QAction>("mnuGenerateUpload")->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(child<QAction>("mnuGenerateUpload")->isEnabled(), c.menu);
        if (!c.hardware) {
            EXPECT_EQ(text("txtWiredForToAllocate"), QStringLiteral("N/A"));
            EXPECT_TRUE(shownFlag("plWiredToAllocate"));
            for (const char *hidden : {"txtDigitalAllocated", "txtAnalogueAllocated", "txtNotAllocated", "plEqual", "plPlus1"})
                EXPECT_FALSE(shownFlag(hidden)) << hidden;
        }
        screen_.reset();
    }
}

TEST_F(UpgradeScreenTest, spareTnsAreCappedByTheLoopsInCalaOnly) {
    const struct {
        const char *region;
        const char *site;
        int16_t loops;
        const char *quantity;
        const char *total;
    } cases[] = {
        {"CALA", "Mexico", 160, "7000", "10000"},  // 160 loops: at most 10000 TNs
        {"NA", "US", 160, "9000", "12000"},        // NA is not capped
        {"CALA", "Mexico", 0, "9000", "12000"},    // a generic without a loop count is not capped either
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.loops));
        loadFixture("large-system");
        state_.region.gsRegion = QString::fromLatin1(c.region);
        state_.region.gsSiteLocation = QString::fromLatin1(c.site);
        state_.census.giMaxLoops = c.loops;
        clsISM &tns = *state_.sets.gaISMs.at(16);
        tns.sTotal = QStringLiteral("12000");
        tns.sUsed = QStringLiteral("3000");
        tns.sLeft = QStringLiteral("9000");
        open();
        EXPECT_EQ(child<QWidget>("fraWiredAlloc")->property("title").toString(), QStringLiteral("Unequipped TNs Allocation"));
        EXPECT_EQ(text("txtWiredForToAllocate"), QString::fromLatin1(c.quantity));
        EXPECT_EQ(tns.sTotal, QString::fromLatin1(c.total));
        screen_.reset();
    }
}

TEST_F(UpgradeScreenTest, desiredLevelPatchesTheSummaryAndIsRememberedAcrossOpenings) {
    loadFixture("small-system");
    open();
    auto *levels = child<QListWidget>("lstService");
    ASSERT_GE(levels->count(), 3);
    const QString summary = modReport::SummaryTempFile();

    levels->setCurrentRow(1);
    const QString second = levels->item(1)->text();
    EXPECT_EQ(Line(summary, QStringLiteral("Desired Service Level")),
              QStringLiteral("Desired Service Level\\tab :\\tab ") + second + QStringLiteral("\\par"));
    EXPECT_TRUE(shownFlag("txtLostPkg"));
    EXPECT_TRUE(caption("lblostPkg").startsWith(QStringLiteral("Lost Features:(")));
    EXPECT_FALSE(screen_->mb_IsLostFeaturesAccepted);

    // The empty last entry bounces to the one above it.
    const int last = levels->count() - 1;
    levels->setCurrentRow(last);
    EXPECT_EQ(levels->currentRow(), last - 1);
    EXPECT_EQ(memory_->rememberedLevel, levels->item(last - 1)->text());

    // The summary deleted meanwhile: the lists and the box still follow, no file is made.
    QFile::remove(summary);
    levels->setCurrentRow(1);
    EXPECT_FALSE(QFileInfo::exists(summary));
    EXPECT_EQ(memory_->rememberedLevel, second);

    // A second opening starts from the level the first one left.
    screen_->close();
    screen_.reset();
    open();
    EXPECT_EQ(memory_->rememberedLevel, child<QListWidget>("lstService")->item(0)->text());
    EXPECT_EQ(Line(summary, QStringLiteral("Desired Service Level")),
              QStringLiteral("Desired Service Level\\tab :\\tab ") + child<QListWidget>("lstService")->item(0)->text() +
                  QStringLiteral("\\par"));
}

TEST_F(UpgradeScreenTest, slotAllocationBoxesFollowKeysAndFocus) {
    loadFixture("small-system");
    state_.census.giSpareIPESlotsMain = 10;
    open();
    EXPECT_EQ(child<QWidget>("fraWiredAlloc")->property("title").toString(), QStringLiteral("Unequipped IPE Slots Allocation"));
    EXPECT_EQ(text("txtWiredForToAllocate"), QStringLiteral("10"));
    EXPECT_EQ(text("txtCLASSAllocated"), QStringLiteral("0"));  // no CLASS users outside the CLASS condition
    auto *digital = child<QLineEdit>("txtDigitalAllocated");
    auto *analogue = child<QLineEdit>("txtAnalogueAllocated");
    const QString summary = modReport::SummaryTempFile();

    digital->setFocus();
    QTest::keyClicks(digital, QStringLiteral("3a"));
    QApplication::processEvents();
    EXPECT_EQ(digital->text(), QStringLiteral("3a"));  // the letter stays while typing
    EXPECT_EQ(caption("plDigitalAllocatedTotal"), QStringLiteral("48"));
    EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("7"));

    // Leaving the box commits its number and rewrites the summary.
    analogue->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(digital->text(), QStringLiteral("3"));
    EXPECT_EQ(Line(summary, QStringLiteral("Wired for digital user ISM")), QStringLiteral("Wired for digital user ISM\\tab :\\tab 48\\par"));

    // 3 + 9 above 10: the analogue box refuses the 9 at once, tells its maximum and holds what it
    // held before (empty).
    prompter_.answer(platform::Answer::OK, QStringLiteral("a whole number from 0 to 7"));
    QTest::keyClicks(analogue, QStringLiteral("9"));
    QApplication::processEvents();
    EXPECT_EQ(analogue->text(), QString());
    EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("7"));
    // Each box keeps its own previous value: a mouse-up in the digital box restores nothing of the analogue one.
    QTest::mouseClick(digital, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(digital->text(), QStringLiteral("3"));

    // An empty box left becomes "0", a change from its empty start.
    auto *acd = child<QLineEdit>("txtAcdAgentAllocated");
    acd->setFocus();
    QApplication::processEvents();
    digital->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(acd->text(), QStringLiteral("0"));
}

TEST_F(UpgradeScreenTest, positiveAcdAgentsWarnEachTimeButRewriteOnlyAChange) {
    loadFixture("large-system");
    open();
    auto *acd = child<QLineEdit>("txtAcdAgentAllocated");
    const QString summary = modReport::SummaryTempFile();
    testsupport::ScriptedOkBox boxes;
    boxes.expect(QStringLiteral("WARNING:  the total number of ACD Agents"));
    screen_->ml_MaxAcdAgentToAlloc = 100;
    acd->setText(QStringLiteral("5"));
    screen_->commitBox(AllocBox::AcdAgent);
    EXPECT_EQ(screen_->ms_AcdAgentOnFocus, QString());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Trelvane v6.1 - ACD Agents Wired For Allocation"));
    EXPECT_EQ(screen_->mMsgBoxOK, nullptr);

    // Unchanged since the box got the focus: the warning again, the summary untouched.
    screen_->ms_AcdAgentOnFocus = QStringLiteral("5");
    testsupport::WriteBytes(summary, "marker");
    boxes.expect(QStringLiteral("ACD Agents"));
    screen_->commitBox(AllocBox::AcdAgent);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(testsupport::ReadBytes(summary), QByteArray("marker"));
}

TEST_F(UpgradeScreenTest, tabChangeSwapsTheButtonPairsAndLayoutFollowsTheWindowState) {
    loadFixture("small-system");
    frmRlsFBP &s = open();
    EXPECT_FALSE(s.isMaximized());
    auto *toggle = child<QPushButton>("cmdPreView");
    EXPECT_EQ(toggle->text(), QStringLiteral("&View Report"));
    EXPECT_FALSE(shownFlag("PicContainer"));
    // One pair of buttons at a time: the Summary's at opening.
    EXPECT_TRUE(shownFlag("cmdSave(0)"));
    EXPECT_FALSE(shownFlag("cmdSave(1)"));
    EXPECT_FALSE(shownFlag("cmdPrint(1)"));
    // Opened, the report pane makes the window as high as the screen allows and shows a screenful
    // of the report; closed again, the window is as high as its controls.
    const int largest = platform::ui::LargestSize(&s).height();
    const int closed = s.height();
    EXPECT_LT(closed, largest);
    s.cmdPreView_Click();
    EXPECT_EQ(toggle->text(), QStringLiteral("&Hide Report"));
    EXPECT_TRUE(shownFlag("PicContainer"));
    EXPECT_EQ(s.height(), largest);
    QApplication::processEvents();
    const auto *view = child<QAbstractScrollArea>("rchReport(0)");
    EXPECT_GE(view->viewport()->height(), 12 * view->fontMetrics().lineSpacing());
    s.cmdPreView_Click();
    EXPECT_FALSE(shownFlag("PicContainer"));
    EXPECT_EQ(s.height(), closed);

    child<QTabWidget>("tabReport")->setCurrentIndex(1);
    EXPECT_TRUE(shownFlag("cmdSave(1)"));
    EXPECT_TRUE(shownFlag("cmdPrint(1)"));
    EXPECT_FALSE(shownFlag("cmdSave(0)"));
    EXPECT_FALSE(shownFlag("cmdPrint(0)"));
    child<QTabWidget>("tabReport")->setCurrentIndex(0);
    EXPECT_TRUE(shownFlag("cmdSave(0)"));
    EXPECT_FALSE(shownFlag("cmdSave(1)"));
    s.close();
    screen_.reset();

    platform::Settings::save(settingskeys::kUpgScreen, settingskeys::upgscreen::kMaximized, QStringLiteral("2"));
    frmRlsFBP &m = open();
    EXPECT_TRUE(m.isMaximized());
    EXPECT_FALSE(shownFlag("cmdPreView"));
    EXPECT_TRUE(shownFlag("PicContainer"));
}

TEST_F(UpgradeScreenTest, unsupportedFeaturesAreToldOnce) {
    struct Case {
        const char *target;
        const char *text;
        std::function<void(LoadState &)> set;
    };
    const Case cases[] = {
        {"26.00", "The following features are not supported on QX 8500 Rls 3 and will be removed from your keycode\r\r12 - 34",
         [](LoadState &s) { s.features.gaRlsRetiredPkgs = {0, 12, 34, 0}; }},
        {"25.00", "The following Features are not supported on Release 25\rand will be removed from your keycode\r\r7 - 9",
         [](LoadState &s) {
             auto &sets = s.features.gaFeatureSets;
             for (int level = 0; level <= sets.ubound(1); ++level)
                 sets(level, 7) = sets(level, 9) = 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        loadFixture("small-system");
        state_.control.gsTargetRelease = QString::fromLatin1(c.target);
        c.set(state_);
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QString::fromLatin1(c.text));
        open();
        prompter.verifyAllUsed();
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
        screen_.reset();
    }
}

TEST_F(UpgradeScreenTest, levelListAndTheSecondRepackagingRun) {
    const struct {
        const char *region;
        const char *major;
        bool secondRun;
    } cases[] = {{"EUROPE", "25", true}, {"CALA", "25", false}, {"EUROPE", "14", false}, {"EUROPE", "27", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + c.major);
        loadFixture("large-system");
        state_.region.gsRegion = QString::fromLatin1(c.region);
        state_.identity.gsReleaseMajor = QString::fromLatin1(c.major);
        state_.control.gsOperationDescription = QStringLiteral("QX 8500 Rls 2 Site survey");
        for (QString &children : state_.features.gaServiceLevels)
            children = QStringLiteral("3;2;1;");
        state_.features.giTgtServiceLevel = 42;
        open();
        auto *levels = child<QListWidget>("lstService");
        const QStringList &names = state_.features.gaServiceNames;
        ASSERT_EQ(levels->count(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(levels->item(i)->text(), names[3 - i]);
        EXPECT_EQ(levels->item(3)->text(), QString());
        EXPECT_EQ(memory_->rememberedLevel, names[3]);  // the first entry chosen during the opening
        if (c.secondRun) {
            EXPECT_NE(state_.features.giTgtServiceLevel, 42);
            EXPECT_FALSE(state_.features.gaTgtServiceNames.isEmpty());
        } else {
            EXPECT_EQ(state_.features.giTgtServiceLevel, 42);
        }
        screen_.reset();
    }
}

TEST_F(UpgradeScreenTest, missingFeatureDescriptionIsOfferedUnderItsNumberAndWarned) {
    loadFixture("large-system");
    state_.control.gLoadRequest.FileName = dir_.filePath(QStringLiteral("large-system.log"));
    state_.region.gsRegion = QStringLiteral("NA");
    state_.region.gsSiteLocation = QStringLiteral("US");
    state_.features.gaPackages.push_back(999);
    state_.features.gaRlsOptionPkgs.insert(state_.features.gaRlsOptionPkgs.begin() + 1, 999);
    open();
    const std::vector<clsSwFeature> features = screen_->mFeaturePick->colOptionalDetected.Features();
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(features.back().Number, 999);
    EXPECT_TRUE(features.back().Desired);
    EXPECT_TRUE(shownFlag("cmdOptionalSelect"));
    EXPECT_TRUE(child<QPushButton>("cmdOptionalSelect")->isEnabled());
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
    EXPECT_EQ(state_.env.goDatabase, nullptr);
    EXPECT_TRUE(QString::fromLatin1(testsupport::ReadBytes(state_.errors.gsErrFileName)).contains(QStringLiteral("WARNING: Feature 999")));
    EXPECT_EQ(hidden_, 1);
}

TEST_F(UpgradeScreenTest, tnAllocationWithTheClassRow) {
    openUnderTheClassCondition("US");
    EXPECT_TRUE(shownFlag("txtCLASSAllocated"));
    EXPECT_FALSE(shownFlag("lbTime(1)"));
    auto *digital = child<QLineEdit>("txtDigitalAllocated");
    auto *analogue = child<QLineEdit>("txtAnalogueAllocated");
    auto *cls = child<QLineEdit>("txtCLASSAllocated");
    digital->setFocus();
    QTest::keyClicks(digital, QStringLiteral("10"));
    analogue->setFocus();
    QTest::keyClicks(analogue, QStringLiteral("20"));
    cls->setFocus();
    QTest::keyClick(cls, Qt::Key_1);
    QApplication::processEvents();
    prompter_.answer(platform::Answer::OK, QStringLiteral("a whole number from 0 to 10"));
    QTest::keyClick(cls, Qt::Key_5);  // 15: the box gets back what it held on entry
    QApplication::processEvents();
    EXPECT_EQ(cls->text(), QString());
    EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("10"));
    QTest::keyClick(cls, Qt::Key_1);
    QApplication::processEvents();
    EXPECT_EQ(cls->text(), QStringLiteral("1"));
    EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("9"));
    EXPECT_EQ(caption("plDigitalAllocatedTotal"), QStringLiteral("10"));  // TNs: the count itself
    digital->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Line(modReport::SummaryTempFile(), QStringLiteral("Wired for class user ISM")),
              QStringLiteral("Wired for class user ISM\\tab :\\tab 1\\par"));
}

TEST_F(UpgradeScreenTest, slotAllocationSplitsTheAnaloguePorts) {
    openUnderTheClassCondition("Canada");
    EXPECT_FALSE(shownFlag("txtCLASSAllocated"));
    EXPECT_TRUE(shownFlag("plAnalogueAllocatedTotalTemp"));
    EXPECT_FALSE(shownFlag("plSplitAnal1"));
    auto *analogue = child<QLineEdit>("txtAnalogueAllocated");
    analogue->setFocus();
    QTest::keyClick(analogue, Qt::Key_5);
    QApplication::processEvents();
    EXPECT_TRUE(shownFlag("plSplitAnal1"));
    EXPECT_EQ(caption("plSplitAnal1"), QStringLiteral("Allocate 80 wired for analog ports as"));
    EXPECT_EQ(caption("plAnalogueAllocatedTotalTemp"), QStringLiteral("80"));
    auto *sa = child<QLineEdit>("txtSplitForAnalog");
    auto *sc = child<QLineEdit>("txtSplitForCLASS");
    sa->setFocus();
    QTest::keyClicks(sa, QStringLiteral("30"));
    QApplication::processEvents();
    EXPECT_EQ(sc->text(), QStringLiteral("50"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("a whole number from 0 to 80"));
    QTest::keyClick(sa, Qt::Key_0);  // 300: above 80, both shares back to what they held on entry
    QApplication::processEvents();
    EXPECT_EQ(sa->text(), QString());
    EXPECT_EQ(sc->text(), QString());
    QTest::keyClicks(sa, QStringLiteral("30"));
    QApplication::processEvents();
    EXPECT_EQ(sc->text(), QStringLiteral("50"));
    // A changed analogue count empties both shares when it is left.
    analogue->setFocus();
    QTest::keyClick(analogue, Qt::Key_Backspace);
    QTest::keyClick(analogue, Qt::Key_4);
    QApplication::processEvents();
    sa->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(sa->text(), QString());
    EXPECT_EQ(sc->text(), QString());
}

TEST_F(UpgradeScreenTest, rawDataBoxIdentityAndOptionalFeaturesPatchTheShownReports) {
    openWithExtracts(true);
    const QString summary = modReport::SummaryTempFile();
    auto *raw = child<QCheckBox>("chkViewRawData");
    EXPECT_TRUE(raw->isChecked());
    EXPECT_TRUE(testsupport::ReadBytes(summary).contains("Existing Switch Data"));
    raw->click();
    EXPECT_FALSE(testsupport::ReadBytes(summary).contains("Existing Switch Data"));
    raw->click();
    EXPECT_TRUE(testsupport::ReadBytes(summary).contains("Existing Switch Data"));
    EXPECT_TRUE(child<platform::ui::ReportView>("rchReport(0)")->toPlainText().contains(QStringLiteral("LD 81 CNT:")));

    state_.identity.gsSerialNo = QStringLiteral("77 {new}");
    screen_->plSystemIDTextChange();
    EXPECT_EQ(Line(summary, QStringLiteral("Serial Number")), QStringLiteral("Serial Number\\tab :\\tab 77 \\{new\\}\\par"));
    EXPECT_TRUE(testsupport::ReadBytes(modReport::DetailedTempFile()).contains("Serial No.\\tab :\\tab 77 \\{new\\}\\par"));

    // The dialog's close box changes nothing; its OK rewrites the line.
    SwFeatureCollection &optional = screen_->mFeaturePick->colOptionalDetected;
    ASSERT_GE(optional.Count(), 1);
    clsSwFeature &first = optional.Item(1);
    first.Desired = false;
    const QByteArray before = testsupport::ReadBytes(summary);
    emit screen_->mFeaturePick->ExitingForm(0);
    EXPECT_EQ(testsupport::ReadBytes(summary), before);
    emit screen_->mFeaturePick->ExitingForm(1);
    EXPECT_TRUE(Line(summary, QStringLiteral("Optional Features detected"))
                    .startsWith(QStringLiteral("Optional Features detected\\tab :\\tab \\strike %1\\strike0").arg(first.Number)));
    EXPECT_TRUE(prompter_.messages().empty());
}

// A patch of a shown report that the disk cannot hold (here a file size limit) leaves the report
// whole with its earlier content and tells the user which folder could not be written; no
// temporary file stays behind.
TEST_F(UpgradeScreenTest, aReportPatchTheDiskCannotHoldIsToldAndKeepsTheReportWhole) {
    openWithExtracts(false);
    const QString summary = modReport::SummaryTempFile();
    auto *raw = child<QCheckBox>("chkViewRawData");
    ASSERT_FALSE(raw->isChecked());
    const QByteArray before = testsupport::ReadBytes(summary);
    ASSERT_FALSE(before.contains("Existing Switch Data"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("The report shown could not be updated"));
    {
        testsupport::FileSizeLimit full(static_cast<rlim_t>(before.size() + 10));
        raw->click();
    }
    EXPECT_EQ(testsupport::ReadBytes(summary), before);
    ASSERT_EQ(prompter_.messages().size(), 1u);
    const QString text = prompter_.messages().front().text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(platform::Paths::workFolder()) + QStringLiteral("\r(the file is too large for the file system)")))
        << text.toStdString();
    EXPECT_EQ(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("SUM*")}, QDir::Files), QStringList());
}

// The generated small system on Release 25.30 takes the site-survey route of the delivered rules:
// loaded for real, it opens the screen with the site-survey command, and the screen repackages
// it for Release 25.40 too.
TEST_F(UpgradeScreenTest, siteSurveyOfTheSmallSystemOnRelease2530) {
    loggen::SystemDescription system = loggen::SmallSystem();
    system.issue = QStringLiteral("30");
    const QString path = dir_.filePath(QStringLiteral("survey.log"));
    testsupport::WriteBytes(path, loggen::RawBytes(loggen::BuildCapture(system)));
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("LOG file loaded"));
        loaddump::InitSession(state_, QStringLiteral("France"));
        load::LoadRequest request(state_);
        ASSERT_EQ(loaddump::LoadFile(state_, request, path).result, load::RequestOutcome::Result::Loaded);
    }
    EXPECT_EQ(state_.control.gsOperationDescription, QStringLiteral("QX 8500 Rls 4 Site Survey on Release 25.40"));
    EXPECT_EQ(state_.control.gsTargetRelease, QStringLiteral("25.40"));
    state_.features.giTgtServiceLevel = 0;
    open();
    EXPECT_EQ(child<QPushButton>("cmdGenUpLoad")->text(), QStringLiteral("Generate Site-Survey File only for &KVOS"));
    EXPECT_TRUE(child<QPushButton>("cmdGenUpLoad")->isEnabled());
    EXPECT_GT(state_.features.giTgtServiceLevel, 0);
    EXPECT_FALSE(state_.features.gaTgtServiceNames.isEmpty());
    EXPECT_EQ(hidden_, 1);
}

TEST_F(UpgradeScreenTest, allocationModeAndStartingTexts) {
    const struct {
        const char *name;
        const char *region;
        const char *release;
        const char *generic;
        int16_t spareSlots;
        const char *frame;
        const char *start;  // the count boxes' starting text
    } cases[] = {
        {"CALA on 25.30: slots", "CALA", "25.30", "21", 6, "Unequipped IPE Slots Allocation", ""},
        {"CALA on 25.40: TNs", "CALA", "25.40", "21", 6, "Unequipped TNs Allocation", ""},
        {"generic without hardware: TNs", "EUROPE", "25.30", "15", 6, "Unequipped TNs Allocation", ""},
        {"nothing to allocate", "EUROPE", "25.40", "21", 0, "Unequipped IPE Slots Allocation", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadFixture("small-system");
        state_.region.gsRegion = QString::fromLatin1(c.region);
        state_.region.gsSiteLocation = QStringLiteral("Mexico");
        state_.identity.gsReleaseIssue = QString::fromLatin1(c.release);
        state_.identity.gsGeneric = QString::fromLatin1(c.generic);
        state_.census.giSpareIPESlotsMain = c.spareSlots;
        open();
        EXPECT_EQ(child<QWidget>("fraWiredAlloc")->property("title").toString(), QString::fromLatin1(c.frame));
        for (const char *box : {"txtDigitalAllocated", "txtAnalogueAllocated"}) {
            EXPECT_EQ(text(box), QString::fromLatin1(c.start)) << box;
        }
        if (c.spareSlots == 0) {
            EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("0"));
        }
        screen_.reset();
    }
}

TEST_F(UpgradeScreenTest, acdAgentsAboveTheMaximumAreUndone) {
    loadFixture("large-system");
    open();
    auto *acd = child<QLineEdit>("txtAcdAgentAllocated");
    acd->show();
    for (const int32_t max : {5, 0}) {
        SCOPED_TRACE(max);
        screen_->ml_MaxAcdAgentToAlloc = max;
        acd->setText(QStringLiteral("0"));
        acd->setFocus();
        QTest::keyClick(acd, Qt::Key_End);
        prompter_.answer(platform::Answer::OK, QStringLiteral("a whole number from 0 to %1").arg(max));
        QTest::keyClick(acd, Qt::Key_6);  // 06
        QApplication::processEvents();
        EXPECT_EQ(acd->text(), QStringLiteral("0"));
        if (max > 0) {
            QTest::keyClick(acd, Qt::Key_Backspace);
            QTest::keyClick(acd, Qt::Key_4);
            QApplication::processEvents();
            EXPECT_EQ(acd->text(), QStringLiteral("4"));
        }
    }
}

// A generic without hardware in Canada allocates a fifth of the calculated analogue and digital
// users, rounded up to a multiple of 8.
TEST_F(UpgradeScreenTest, genericWithoutHardwareInCanadaAllocatesAFifthOfTheUsers) {
    loadFixture("small-system");
    state_.region.gsSiteLocation = QStringLiteral("Canada");
    state_.identity.gsGeneric = QStringLiteral("10");
    open();
    const double users = state_.sets.gaISMs.at(1)->lgCalculated + state_.sets.gaISMs.at(2)->lgCalculated;
    ASSERT_GT(users, 0);
    const double quantity = text("txtWiredForToAllocate").toDouble();
    EXPECT_EQ(std::fmod(quantity, 8.0), 0.0);
    EXPECT_GE(quantity, 0.2 * users);
    EXPECT_LT(quantity, 0.2 * users + 8);
}

TEST_F(UpgradeScreenTest, anEmptyOptionalListInNaShowsTheButtonDisabled) {
    loadFixture("large-system");
    state_.region.gsRegion = QStringLiteral("NA");
    state_.region.gsSiteLocation = QStringLiteral("US");
    state_.features.gaRlsOptionPkgs = {0, 0};
    open();
    EXPECT_EQ(state_.features.gaOptionalFeatures, (std::vector<int16_t>{0}));
    EXPECT_TRUE(shownFlag("cmdOptionalSelect"));
    EXPECT_FALSE(child<QPushButton>("cmdOptionalSelect")->isEnabled());
    // Feature 0 is still looked up and listed.
    ASSERT_EQ(screen_->mFeaturePick->colOptionalDetected.Count(), 1);
    EXPECT_EQ(screen_->mFeaturePick->colOptionalDetected.Item(1).Number, 0);
}

}  // namespace

namespace {

// The ways a text gets into a box besides typing it whole, each as the user does it.
enum class Way { PasteKeys, PasteMenu, PasteMiddleButton, Drop, Program };

const char *NameOf(Way way) {
    switch (way) {
    case Way::PasteKeys: return "paste by keys";
    case Way::PasteMenu: return "paste from the context menu";
    case Way::PasteMiddleButton: return "paste by the middle button";
    case Way::Drop: return "drop";
    case Way::Program: return "set by the program";
    }
    return "";
}

// Whether the platform offers the way (the middle button pastes the selection clipboard).
bool Offered(Way way) { return way != Way::PasteMiddleButton || QApplication::clipboard()->supportsSelection(); }

// Puts the text into the box the way named: a paste replaces the whole text, a drop inserts it
// where it falls.
void Put(QLineEdit *box, Way way, const QString &text) {
    switch (way) {
    case Way::PasteKeys:
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::PasteMenu: {
        QApplication::clipboard()->setText(text);
        box->selectAll();
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QAction *paste = nullptr;
        for (QAction *action : menu->actions())
            if (action->objectName() == u"edit-paste" || action->text().remove(u'&').startsWith(u"Paste"))
                paste = action;
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(paste->isEnabled());
        paste->trigger();
        break;
    }
    case Way::PasteMiddleButton:
        QApplication::clipboard()->setText(text, QClipboard::Selection);
        box->selectAll();
        QTest::mouseClick(box, Qt::MiddleButton);
        break;
    case Way::Drop: {
        box->selectAll();
        QMimeData data;
        data.setText(text);
        // A drop reaches the widget that accepted the drag's entry.
        QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(box->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        break;
    }
    case Way::Program: box->setText(text); break;
    }
    QApplication::processEvents();
}

}  // namespace

// Every allocation box holds only a whole number from 0 to what it offers, whatever way a text
// comes in: above the maximum, negative, a fraction or a minus sign is put back at once and told
// with the box's maximum; the maximum itself is taken, and the remainder follows a paste.
TEST_F(UpgradeScreenTest, everyBoxTakesOnlyAWholeNumberUpToItsMaximumByEveryWay) {
    struct Box {
        const char *name;
        int maximum;
    };
    auto check = [&](const std::vector<Box> &boxes) {
        for (const Box &b : boxes) {
            auto *box = child<QLineEdit>(b.name);
            box->show();
            const QString max = QString::number(b.maximum);
            for (const Way way : {Way::PasteKeys, Way::PasteMenu, Way::PasteMiddleButton, Way::Drop, Way::Program}) {
                if (!Offered(way))
                    continue;
                for (const QString &refused :
                     {QString::number(b.maximum + 1), QStringLiteral("3820"), QStringLiteral("-19"), QStringLiteral("-0"),
                      QStringLiteral("1.5"), QStringLiteral("1e9"), QStringLiteral("\uFF11\uFF12\uFF13"),
                      QStringLiteral("\u0661\u0662"), QStringLiteral("\u2212") + QStringLiteral("5"), QStringLiteral("\u00BD")}) {
                    SCOPED_TRACE(std::string(b.name) + ", " + NameOf(way) + ": " + refused.toStdString());
                    box->setText(QStringLiteral("1"));
                    prompter_.answer(platform::Answer::OK, QStringLiteral("this box takes a whole number from 0 to ") + max);
                    Put(box, way, refused);
                    EXPECT_EQ(box->text(), QStringLiteral("1"));
                    ASSERT_EQ(prompter_.pending(), 0u);
                    const platform::MessageRequest told = prompter_.messages().back();
                    EXPECT_TRUE(told.text.contains(refused)) << told.text.toStdString();  // a drop adds it to the "1"
                    EXPECT_TRUE(told.text.endsWith(QStringLiteral(" is not taken: this box takes a whole number from 0 to %1 (Max. %1).").arg(max)))
                        << told.text.toStdString();
                    EXPECT_EQ(told.icon, platform::Icon::Exclamation);
                }
                box->setText(QString());
                Put(box, way, max);
                EXPECT_EQ(box->text(), max) << b.name << ", " << NameOf(way);
            }
            // A minus sign typed, at the end or in place of the whole text.
            for (const bool replace : {false, true}) {
                box->setText(QStringLiteral("1"));
                box->setFocus();
                if (replace)
                    box->selectAll();
                else
                    box->end(false);
                prompter_.answer(platform::Answer::OK, QStringLiteral("from 0 to ") + max);
                QTest::keyClick(box, Qt::Key_Minus);
                QApplication::processEvents();
                EXPECT_EQ(box->text(), QStringLiteral("1")) << b.name;
            }
            box->setText(QStringLiteral("0"));
        }
    };

    // TN allocation with the CLASS row: 40 spare TNs shared by the three counts; the ACD-agent
    // and AST maxima as the rules engine gave them.
    openUnderTheClassCondition("US");
    screen_->ml_MaxAcdAgentToAlloc = 2496;
    screen_->ml_MaxASTToAlloc = 7;
    child<QLineEdit>("txtDigitalAllocated")->setText(QStringLiteral("0"));
    child<QLineEdit>("txtAnalogueAllocated")->setText(QStringLiteral("0"));
    child<QLineEdit>("txtCLASSAllocated")->setText(QStringLiteral("0"));
    check({{"txtDigitalAllocated", 40}, {"txtAnalogueAllocated", 40}, {"txtCLASSAllocated", 40},
           {"txtAcdAgentAllocated", 2496}, {"txtASTAllocated", 7}});
    // The other counts lower a count's maximum; a paste updates the remainder.
    child<QLineEdit>("txtDigitalAllocated")->setText(QStringLiteral("25"));
    auto *analogue = child<QLineEdit>("txtAnalogueAllocated");
    prompter_.answer(platform::Answer::OK, QStringLiteral("from 0 to 15"));
    Put(analogue, Way::PasteMenu, QStringLiteral("16"));
    EXPECT_EQ(analogue->text(), QStringLiteral("0"));
    Put(analogue, Way::PasteMenu, QStringLiteral("15"));
    EXPECT_EQ(text("txtNotAllocated"), QStringLiteral("0"));

    // Slot allocation under the CLASS condition: the split shares of 5 analogue slots (80 ports).
    screen_.reset();
    openUnderTheClassCondition("Canada");
    analogue = child<QLineEdit>("txtAnalogueAllocated");
    analogue->setFocus();
    QTest::keyClick(analogue, Qt::Key_5);
    QApplication::processEvents();
    child<QLineEdit>("txtSplitForAnalog")->setFocus();  // the analogue count left: the shares start empty
    QApplication::processEvents();
    check({{"txtSplitForAnalog", 80}, {"txtSplitForCLASS", 80}});
    // A share dropped sets the other one, as typing does.
    child<QLineEdit>("txtSplitForAnalog")->clear();
    Put(child<QLineEdit>("txtSplitForAnalog"), Way::Drop, QStringLiteral("30"));
    EXPECT_EQ(text("txtSplitForCLASS"), QStringLiteral("50"));
}

namespace {

// How a text comes into a box: typed key by key (a key event for each character, as a keyboard
// layout of another script sends it), pasted by keys, or committed by an input method.
enum class Entry { Keys, PasteKeys, InputMethod };

void Enter(QLineEdit *box, Entry how, const QString &text) {
    switch (how) {
    case Entry::Keys:
        for (const QChar c : text) {
            const bool ascii = c.unicode() < 128;
            QTest::sendKeyEvent(QTest::Click, box, ascii ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
            QApplication::processEvents();
        }
        break;
    case Entry::PasteKeys:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entry::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        break;
    }
    }
    QApplication::processEvents();
}

}  // namespace

// A refused text undoes the whole edit: the box gets back, selected, what it held when the user
// entered it (not the text of the keys before the refused one), the refusal is told, and nothing
// else in the two allocation frames differs from before the edit: the remainder, the totals and,
// for a split share, the other share its key releases wrote meanwhile.
TEST_F(UpgradeScreenTest, aRefusedTextPutsBackWhatTheBoxHeldBeforeTheEditAndNothingElse) {
    auto frames = [this] {
        QStringList seen;
        for (const char *frame : {"fraWiredAlloc", "fraWiredAlloc2"})
            for (const QWidget *w : child<QWidget>(frame)->findChildren<QWidget *>()) {
                QString shown;
                if (const auto *e = qobject_cast<const QLineEdit *>(w))
                    shown = e->text();
                else if (const auto *l = qobject_cast<const QLabel *>(w))
                    shown = l->text();
                else
                    continue;
                seen << w->objectName() + u'=' + shown + (w->isHidden() ? QStringLiteral(" (hidden)") : QString());
            }
        return seen;
    };
    const struct {
        const char *site;  // US: 40 spare TNs shared by the counts; Canada: the shares of 5 analogue slots
        const char *box;
        const char *entry;  // what the box holds when the user enters it
        Entry how;
        QString text;      // what the user types, pastes or commits
        const char *told;  // the refused text the message names
    } cases[] = {
        {"US", "txtAnalogueAllocated", "12", Entry::Keys, QStringLiteral("250"), "250"},   // "25" is taken first
        {"US", "txtAcdAgentAllocated", "100", Entry::Keys, QStringLiteral("2700"), "2700"},  // "270" is taken first
        {"US", "txtASTAllocated", "", Entry::Keys, QStringLiteral("55"), "55"},
        {"US", "txtCLASSAllocated", "0", Entry::PasteKeys, QStringLiteral("99"), "99"},
        {"US", "txtDigitalAllocated", "10", Entry::Keys, QStringLiteral("1\uFF12"), "1\uFF12"},  // a full-width 2
        {"US", "txtDigitalAllocated", "10", Entry::Keys, QStringLiteral("\u0663"), "\u0663"},   // Arabic-Indic 3
        {"US", "txtAnalogueAllocated", "12", Entry::Keys, QStringLiteral("\u2212"), "\u2212"},  // the minus sign
        {"US", "txtASTAllocated", "3", Entry::InputMethod, QStringLiteral("\uFF15"), "\uFF15"},
        {"US", "txtCLASSAllocated", "0", Entry::InputMethod, QStringLiteral("\u00BD"), "\u00BD"},
        {"Canada", "txtSplitForAnalog", "", Entry::PasteKeys, QStringLiteral("1362"), "1362"},
        {"Canada", "txtSplitForAnalog", "", Entry::Keys, QStringLiteral("81"), "81"},  // "8" wrote the CLASS share 72
        {"Canada", "txtSplitForCLASS", "", Entry::Keys, QStringLiteral("3\u0660"), "3\u0660"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.text.toStdString());
        screen_.reset();
        openUnderTheClassCondition(c.site);
        screen_->ml_MaxAcdAgentToAlloc = 2496;
        screen_->ml_MaxASTToAlloc = 7;
        auto *box = child<QLineEdit>(c.box);
        box->show();  // the ACD-agent and AST rows show with a maximum
        box->setText(QString::fromUtf8(c.entry));
        if (QString::fromLatin1(c.site) == u"US") {
            child<QLineEdit>("txtDigitalAllocated")->setText(QStringLiteral("10"));
            child<QLineEdit>("txtAnalogueAllocated")->setText(QStringLiteral("12"));
            child<QLineEdit>("txtCLASSAllocated")->setText(QStringLiteral("0"));
            box->setText(QString::fromUtf8(c.entry));
            // A key release in a count: the remainder shows what the counts hold.
            auto *digital = child<QLineEdit>("txtDigitalAllocated");
            digital->setFocus();
            QTest::keyClick(digital, Qt::Key_End);
        } else {
            auto *analogue = child<QLineEdit>("txtAnalogueAllocated");
            analogue->setFocus();
            QTest::keyClick(analogue, Qt::Key_5);
        }
        QApplication::processEvents();
        box->setFocus();
        box->selectAll();  // as entering the box does
        QApplication::processEvents();
        const QStringList before = frames();

        prompter_.answer(platform::Answer::OK, QStringLiteral("\"%1\" is not taken").arg(QString::fromUtf8(c.told)));
        Enter(box, c.how, c.text);
        ASSERT_EQ(prompter_.pending(), 0u);
        EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Exclamation);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.entry));
        EXPECT_EQ(box->selectedText(), box->text());
        EXPECT_EQ(frames(), before);
        box->setText(QStringLiteral("0"));  // leaving a positive ACD-agent count would warn
    }
}
