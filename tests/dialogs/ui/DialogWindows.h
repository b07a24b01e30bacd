// Finding the parentless dialog windows of the tests by object name, and closing them the way
// the window manager's close box does.
#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace dialogtest {

// The open (shown) top-level windows with this object name.
inline std::vector<QWidget *> OpenWindows(const QString &name) {
    std::vector<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            out.push_back(w);
    return out;
}

// The one open window with this object name, or null.
inline QWidget *OpenWindow(const QString &name) {
    const auto windows = OpenWindows(name);
    return windows.size() == 1 ? windows.front() : nullptr;
}

// Closes a window through its platform window, as a close from outside the program does.
inline void CloseFromOutside(QWidget *window) {
    window->windowHandle()->close();
    QApplication::processEvents();
}

}  // namespace dialogtest
