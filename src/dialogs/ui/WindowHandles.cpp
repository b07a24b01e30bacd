// Window handles of the dialog windows.
#include "dialogs/ui/WindowHandles.h"

#include "platform/ui/WindowCare.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace dialogs::ui {

namespace {
constexpr char kHandleProperty[] = "trelvaneWindowHandle";
}  // namespace

int32_t WindowHandleOf(QWidget *window) {
    static int32_t lastHandle = 0x10000;
    const QVariant stored = window->property(kHandleProperty);
    if (stored.isValid())
        return stored.toInt();
    const int32_t handle = ++lastHandle;
    window->setProperty(kHandleProperty, handle);
    return handle;
}

namespace {
// The shown top-level window of the handle, or nullptr.
QWidget *OpenWindow(int32_t hWnd) {
    if (hWnd == 0)
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const QVariant stored = window->property(kHandleProperty);
        if (stored.isValid() && stored.toInt() == hWnd)
            return window->isVisible() ? window : nullptr;
    }
    return nullptr;
}
}  // namespace

bool ActivateIfOpen(int32_t hWnd) {
    QWidget *window = OpenWindow(hWnd);
    if (!window)
        return false;
    if (window->isMinimized())
        window->showNormal();
    // Raised and activated as a window given the keyboard: a box that closed just before does not
    // take it back to its own owner.
    platform::ui::TakeFocus(window);
    return true;
}

bool IsWindowOpen(int32_t hWnd) { return OpenWindow(hWnd) != nullptr; }

}  // namespace dialogs::ui
