// The program's own load: the main window started with "/l <file>" hands the load to the load
// road, which loads the file and shows its identity; a failing load shows one box and leaves the
// window usable.
#include "load/ui/MainWindowLoadView.h"

#include "platform/SettingsKeys.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/ShellUiFixture.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace {

using platform::Answer;

class MainWindowLoadTest : public shelltest::ShellUiTest {
protected:
    // The window started with "/l <path>" after a start-up from stored settings, its load done.
    std::unique_ptr<Order_scr> startWith(const QString &path) {
        storeSiteAndUser(QStringLiteral("France"));
        Order_scr::Commands commands;
        commands.loadRequest = load::ui::LoadCommand(state);
        auto w = std::make_unique<Order_scr>(state, std::move(commands));
        EXPECT_TRUE(w->Form_Load({QStringLiteral("/l"), path}));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QApplication::processEvents();
        return w;
    }
    static void expectUsable(const Order_scr &w) {
        EXPECT_TRUE(w.commandsEnabled());
        EXPECT_FALSE(w.waitPanelVisible());
        EXPECT_TRUE(child<QPushButton>(&w, "cmd_loadLOG")->isDefault());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    }
    QTemporaryDir dir;
};

TEST_F(MainWindowLoadTest, commandLineFileIsLoadedAndItsIdentityShown) {
    const QString path = dir.filePath(QStringLiteral("small-system.log"));
    testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/small-system.log")));
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::Yes, QStringLiteral("Upgrade this small system"));
    prompter.answer(Answer::OK, QStringLiteral("LOG file loaded: ") + path);
    auto w = startWith(path);
    prompter.verifyAllUsed();
    EXPECT_TRUE(prompter.messages().back().text.contains(u"\rSite ID: 4711"));
    EXPECT_EQ(state.identity.gsReleaseIssue, QStringLiteral("25.40"));
    // The command-line file is remembered as the load dialog's last file.
    using namespace settingskeys;
    EXPECT_EQ(setting(kLogFile, logfile::kLastFileName), path);
    EXPECT_EQ(setting(kLogFile, logfile::kLastFileType), QStringLiteral("3"));
    EXPECT_EQ(setting(kLogFile, logfile::kLastFileNewRelease), QString());
    expectUsable(*w);
}

TEST_F(MainWindowLoadTest, aFailingLoadShowsOneBoxAndLeavesTheWindowUsable) {
    const QString path = dir.filePath(QStringLiteral("empty.log"));
    testsupport::WriteBytes(path, {});
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Error #20 - File loaded is empty"));
    auto w = startWith(path);
    prompter.verifyAllUsed();
    EXPECT_EQ(prompter.messages().size(), 1u);
    expectUsable(*w);
}

TEST_F(MainWindowLoadTest, theManualOrderBuilderOpensModallyOverTheWindow) {
    storeSiteAndUser(QStringLiteral("France"));
    Order_scr window(state, Order_scr::Commands{});
    load::ui::MainWindowLoadView view(window);
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->objectName() + u' ' + modal->windowTitle();
        child<QPushButton>(modal, "cmdCancel")->click();
    });
    EXPECT_TRUE(view.showManualOrderBuilder(state));
    EXPECT_EQ(shown, QStringLiteral("frmBuildTLI Create TLI File - New"));
}

}  // namespace
