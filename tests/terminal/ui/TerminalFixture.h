// What the terminal window tests share: their own settings and work folders, a load state with
// the application title, and a window whose placement is already stored (so that its unload
// asks nothing about the placement).
#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/WidgetWindow.h"
#include "shell/WindowLayout.h"
#include "state/LoadState.h"
#include "support/Peers.h"
#include "support/ScriptedPrompter.h"
#include "terminal/ui/frmTerminal.h"

#include <gtest/gtest.h>

class TerminalFixture : public ::testing::Test {
protected:
    TerminalFixture() { state.env.gsAppTitle = QStringLiteral("Trelvane 6.1"); }
    ~TerminalFixture() override {
        if (window)
            delete window.data();
    }

    frmTerminal *open() {
        window = new frmTerminal(state);
        window->show();
        storePlacement();
        return window;
    }
    void storePlacement() {
        platform::ui::WidgetWindow placed(window);
        modTools::SaveWindowLayout(state, placed, QStringLiteral("Terminal"), false);
    }
    // Runs the event loop until the window is gone.
    bool waitUnloaded() { return testsupport::WaitUntil([&] { return window.isNull(); }, 3000); }

    // Any question no test scripted fails the test instead of blocking it.
    testsupport::ScriptedPrompter unexpected;
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    LoadState state;
    QPointer<frmTerminal> window;
};
