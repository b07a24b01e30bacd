// The upgrade screen opened as a session opens it, for the tests that only work on it: no main
// window to hide or show, a memory of its own, the user's e-mail address.
#pragma once

#include "order/ui/frmRlsFBP.h"

#include <QApplication>

#include <memory>

namespace ordertest {

inline std::unique_ptr<frmRlsFBP> OpenUpgradeScreen(LoadState &state, script::Host &host) {
    frmRlsFBP::Hooks hooks;
    hooks.hideMainWindow = [] {};
    hooks.showMainWindow = [] {};
    hooks.memory = std::make_shared<frmRlsFBP::Memory>();
    hooks.emailAddress = QStringLiteral("eng@example.com");
    auto screen = std::make_unique<frmRlsFBP>(state, host, hooks);
    screen->Form_Load();
    screen->showScreen();
    QApplication::processEvents();
    return screen;
}

}  // namespace ordertest
