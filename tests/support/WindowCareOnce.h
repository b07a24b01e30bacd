// The program's care of its windows (captions fitted, windows kept on the screen, first focus)
// installed on the test program's application once, however many suites ask for it. Header only:
// the tests that use it link the window layer.
#pragma once

#include "platform/ui/WindowCare.h"

#include <QApplication>

namespace testsupport {

inline void InstallWindowCareOnce() {
    static bool installed = false;
    if (!installed)
        platform::ui::InstallWindowCare(*qApp);
    installed = true;
}

}  // namespace testsupport
