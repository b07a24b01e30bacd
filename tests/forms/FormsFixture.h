// What the checks over every form share: a prompter that answers the questions the forms ask
// while they open, the settings and folders an earlier run leaves, how an opened form is kept
// alive, and the upgrade screen opened on the large system's load state.
#pragma once

#include "analysis/ErrorsFile.h"
#include "ld22/PackageGrid.h"
#include "ld22/Ld22Screen.h"
#include "order/OutputChecks.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/QtPrompter.h"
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
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// On an X server, waits until the window manager started beside the program is up: once it
// frames a window.
inline void WaitForWindowManager() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QWidget probe;
    probe.resize(100, 100);
    probe.show();
    (void)QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 10000);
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

// The message, input, file and print dialogs of the program's prompter with their largest texts,
// built as the prompter shows them and opened without their modal loop. folder: where the long
// folder of the file dialogs is made.
struct StandardBox {
    const char *name;
    std::function<Opened()> open;
};

inline std::vector<StandardBox> StandardBoxes(const QString &folder) {
    using platform::ui::QtPrompter;
    struct Kept {
        QtPrompter prompter;
        QPrinter printer;
        std::unique_ptr<QWidget> dialog;
    };
    auto opened = [](const std::function<std::unique_ptr<QWidget>(Kept &)> &make) {
        return [make] {
            auto kept = std::make_shared<Kept>();
            kept->dialog = make(*kept);
            kept->dialog->show();
            return Opened{kept, kept->dialog.get()};
        };
    };
    // The reductions of all the ISMs of the large system, each from a value far above its limit.
    LoadState large;
    testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/large-system.json")), large);
    std::vector<QStringList> reduced;
    for (const auto &ism : large.sets.gaISMs)
        if (ism)
            reduced.push_back({ism->sName, QStringLiteral("32767"), QStringLiteral("1048575")});
    platform::MessageRequest ismWarning{modReport::ExceededIsmWarning(reduced), QStringLiteral("Trelvane 6.1"),
                                        platform::Buttons::OKCancel, platform::Icon::Exclamation};
    // A LOG file that fails every check: far more errors than a screen holds.
    QStringList errors;
    for (int n = 0; n < 60; ++n)
        errors << QStringLiteral("WARNING: Invalid Checksum : LD 22 PRT SLT part %1 of the system's configuration Checksum").arg(n);
    platform::MessageRequest errorsSummary{modTools::ErrorsSummaryText(errors, true, QStringLiteral("6.1")),
                                           QStringLiteral("Trelvane 6.1 - Errors Summary"), platform::Buttons::OK,
                                           platform::Icon::Critical};
    // A file handed over by a second start, deep in the user's folders.
    const QString deep = folder + QStringLiteral("/UPGRADES-2026/MARSEILLE-NORD-BATIMENT-C-TROISIEME-ETAGE/SITE-SURVEYS-MARCH");
    QDir().mkpath(deep);
    const QString longFile = QStringLiteral("MARSEILLE-NORD-BATIMENT-C-SITE-SURVEY-2026-03-17-BEFORE-UPGRADE-TO-25.40.LOG");
    platform::MessageRequest refusal{
        Order_scr::NotLoadedText(deep + u'/' + longFile,
                                 QStringLiteral("the window \"Trelvane 6.1 - Feature Differences Between Releases\" is in use")),
        QStringLiteral("Trelvane 6.1"), platform::Buttons::OK, platform::Icon::Exclamation};
    const platform::FileRequest file{QStringLiteral("Select the LOG file to load"), QStringLiteral("LOG files (*.log *.txt);;All files (*)"),
                                     deep, longFile};
    return {
        {"box-ism-limits", opened([ismWarning](Kept &k) { return k.prompter.messageBox(ismWarning); })},
        {"box-errors-summary",
         opened([errorsSummary](Kept &k) {
             const platform::HelpTopic help{QString(), analysis::kErrorsSummaryHelpContext};
             return k.prompter.messageBox(errorsSummary, &help);
         })},
        {"box-not-loaded", opened([refusal](Kept &k) { return k.prompter.messageBox(refusal); })},
        {"box-input",
         opened([](Kept &k) {
             platform::InputRequest request{QStringLiteral("The current Site_ID is invalid or not unique.\rPlease, modify or confirm it :"),
                                            QStringLiteral("Site ID"), QStringLiteral("999999999"), false, std::nullopt};
             return k.prompter.inputBox(request);
         })},
        {"box-open-file", opened([file](Kept &k) { return k.prompter.openDialog(file); })},
        {"box-save-file", opened([file](Kept &k) { return k.prompter.saveDialog(file); })},
        {"box-folder", opened([deep](Kept &k) { return k.prompter.folderDialog({QStringLiteral("Folder for the order files"), deep}); })},
        {"box-print",
         opened([deep, longFile](Kept &k) {
             k.printer.setOutputFileName(deep + u'/' + longFile + QStringLiteral(".pdf"));
             return k.prompter.printDialog(k.printer);
         })},
    };
}

}  // namespace formstest
