// The 32-bit window handles that the dialog objects hand to their callers (UserInterfacehWnd), and
// the one test a caller makes with such a handle: is that window still open? If so it is brought
// to the front, so that a dialog that is already up is activated instead of shown a second time.
//
//   if (!dialogs::ui::ActivateIfOpen(pick.UserInterfacehWnd))
//       pick.show();
//
// A handle is a number of our own, given to a window the first time it is asked for and kept for
// the window's life; 0 names no window.
#pragma once

#include <cstdint>

class QWidget;

namespace dialogs::ui {

// The handle of a top-level window, assigned on the first call.
int32_t WindowHandleOf(QWidget *window);
// True when hWnd names a window that is open (shown); that window is then raised and activated.
bool ActivateIfOpen(int32_t hWnd);
// True when hWnd names a window that is open (shown); nothing else happens.
bool IsWindowOpen(int32_t hWnd);

}  // namespace dialogs::ui
