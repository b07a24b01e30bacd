// What the checks over every form share: a prompter that answers the questions the forms ask
// while they open, the settings and folders an earlier run leaves, how an opened form is kept
// alive, and the upgrade screen opened on the large system's load state.
#pragma once

#include "ld22/PackageGrid.h"
#include "ld22/Ld22Screen.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "rules/clsISM.h"
#include "shell/Startup.h"
#include "shell/SystemDefaults.h"
#include "shell/ui/Order_scr.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/SilentPrompter.h"
#include "support/WindowCareOnce.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace formstest {

// Answers every question: OK where it may, else a cancel; once agreeing, OK or Yes.
class QuietPrompter : public testsupport::SilentPrompter {
public:
    bool agree = false;
    platform::Answer message(const platform::MessageRequest &r) override {
        using platform::Answer;
        using platform::Buttons;
        if (r.buttons == Buttons::OK || (agree && r.buttons == Buttons::OKCancel))
            return Answer::OK;
        if (agree && (r.buttons == Buttons::YesNo || r.buttons == Buttons::YesNoCancel))
            return Answer::Yes;
        return Answer::Cancel;
    }
};

// A form as opened: what keeps it alive, and its window.
struct Opened {
    std::shared_ptr<void> keep;
    QWidget *window = nullptr;
};

template <typename T>
Opened Show(std::shared_ptr<T> form) {
    form->QWidget::show();
    return {form, form.get()};
}

// The shown top-level window named name (a box or dialog a form opens as its own window).
inline QWidget *ShownWindow(const QString &name) {
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            window = w;
    return window;
}

// A load state as the program's start leaves it: the delivered databases and a site.
inline void StartState(LoadState &state) {
    shell::InitEnvironment(state);
    state.region.gsRegion = QStringLiteral("NA");
    state.identity.gsReleaseIssue = QStringLiteral("24.25");
    state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
}

// The main window opened as the program's start opens it.
inline std::shared_ptr<Order_scr> OpenMainWindow(LoadState &state) {
    auto window = std::make_shared<Order_scr>(state);
    window->Form_Load({});
    window->showCentred();
    window->Form_Activate();
    return window;
}

// The upgrade screen opened as the program opens it, on the large system's load state changed by
// tweak.
inline Opened OpenUpgradeScreen(LoadState &state, const std::function<void(LoadState &)> &tweak = {}) {
    state = LoadState();
    testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/large-system.json")), state);
    refdata::SetDatabasePaths(
        state.env, QFileInfo(platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::MainDbFile())).absolutePath());
    if (tweak)
        tweak(state);
    struct Screen {
        script::Host host;
        std::unique_ptr<frmRlsFBP> window;
    };
    auto screen = std::make_shared<Screen>();
    frmRlsFBP::Hooks hooks;
    hooks.emailAddress = QStringLiteral("eng@example.com");
    screen->window = std::make_unique<frmRlsFBP>(state, screen->host, hooks);
    screen->window->Form_Load();
    screen->window->showScreen();
    return Opened{screen, screen->window.get()};
}

// A site of the NA region, on a system with CLASS sets.
inline std::function<void(LoadState &)> ClassSetsIn(const QString &site) {
    return [site](LoadState &s) {
        s.region.gsRegion = QStringLiteral("NA");
        s.region.gsSiteLocation = site;
        s.identity.gbCallerName = true;
        s.sets.gaISMs.at(11)->sUsed = QStringLiteral("5");
    };
}

// The upgrade screen of a Canadian system that counts slots and has CLASS sets, once an analogue
// count is typed: the row that shares the analogue slots' ports between analogue and CLASS ports
// shows in the CLASS row's place.
inline Opened OpenUpgradeScreenWithSplitRow(LoadState &state) {
    Opened opened = OpenUpgradeScreen(state, ClassSetsIn(QStringLiteral("Canada")));
    QTest::keyClicks(opened.window->findChild<QLineEdit *>(QStringLiteral("txtAnalogueAllocated")), QStringLiteral("2"));
    QApplication::processEvents();   // the key's release is handled after the box took the key
    EXPECT_TRUE(opened.window->findChild<QLineEdit *>(QStringLiteral("txtSplitForAnalog"))->isVisible());
    return opened;
}

// Every window cared for as the program cares for them; a settings folder, the user's folders and
// the settings an earlier run leaves (a site and the user's details); what some forms are opened
// with (the window that asks, the locks, the LD22 package grid).
class FormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::InstallWindowCareOnce(); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        user_.emplace(dir_.filePath(QStringLiteral("user")));
        using namespace shell::defaults;
        platform::Settings::save(kEnvironment, kSite61, TLMAIN::EncodeSiteSetting(QStringLiteral("Australia/NewZealand")));
        platform::Settings::save(kEnvironment, kUserName, QStringLiteral("Annabel Examplewoman-Smythe"));
        platform::Settings::save(kEnvironment, kUserCompany, QStringLiteral("Example Telecommunications Ltd"));
        platform::Settings::save(kEnvironment, kUserEmailAddress, QStringLiteral("annabel.examplewoman@example.org"));
        QStringList names;
        for (int n = 0; n < 40; ++n)
            names << QStringLiteral("PK%1").arg(n);
        grid_.layOut(names);
        fields_.release = QStringLiteral("19.32");
        fields_.recount(grid_);
    }
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> user_;
    QWidget owner_;
    shell::AdminLocks locks_;
    ld22::PackageGrid grid_;
    ld22::ScreenFields fields_;
    QStringList changes_;
};

}  // namespace formstest
