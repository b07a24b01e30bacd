// What the window tests of the shell share: scratch settings and user folders, a load state
// pointed at the delivered reference databases, a recorder of program ends, and helpers that find
// controls by objectName and write settings as an earlier run of the program left them.
#pragma once

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "shell/Startup.h"
#include "shell/SystemDefaults.h"
#include "shell/User.h"
#include "support/ScriptedPrompter.h"

namespace shelltest {

class ShellUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.emplace(dir.filePath(QStringLiteral("settings")));
        user.emplace(dir.filePath(QStringLiteral("user")));
        shell::InitEnvironment(state);
        ASSERT_TRUE(QFileInfo::exists(state.env.gsMainDbPath)) << "the delivered databases are built";
    }
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->close();
        }
        QApplication::processEvents();
    }

    // The settings an earlier run leaves: a site and the user's details.
    static void storeSiteAndUser(const QString &site, const QString &email = QStringLiteral("ann@example.org")) {
        using namespace shell::defaults;
        platform::Settings::save(kEnvironment, kSite61, TLMAIN::EncodeSiteSetting(site));
        platform::Settings::save(kEnvironment, kUserName, QStringLiteral("Ann Example"));
        platform::Settings::save(kEnvironment, kUserCompany, QStringLiteral("Example Ltd"));
        platform::Settings::save(kEnvironment, kUserEmailAddress, email);
    }
    static QString setting(const QString &section, const QString &key) {
        return platform::Settings::get(section, key, QStringLiteral("<absent>"));
    }

    template <typename T>
    static T *child(const QWidget *parent, const char *name) {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Focus leaves a control as it does when the user tabs away.
    static void leave(QWidget *control) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &out);
    }

    QTemporaryDir dir;
    std::optional<platform::ScopedSettingsFolder> settings;
    std::optional<platform::ScopedUserFolders> user;
    LoadState state;
    std::vector<int> ends;
    shell::ScopedProgramEndHandler endHandler{[this](int code) { ends.push_back(code); }};
};

}  // namespace shelltest
