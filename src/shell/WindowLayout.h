// Window layout kept per window in the settings, the shortened display form of a folder path,
// and the masked password prompt.
//
// Each window that remembers its placement names a settings section (the terminal "Terminal",
// its cancel box "CancelSend") with the keys Initialized ("True" once saved), Format (the window
// state "0", "1" or "2") and, written only in the normal state, Left, Top, Width and Heigth
// (spelled so), all in twips. A window restored onto a position that lies off every screen now
// (a screen was removed or made smaller) is brought back to the centred position.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/WindowPlacement.h"

struct LoadState;

// A remembered default placement of one window: the centred position, size and state it had when
// its layout was loaded.
class clsWindowPosition {
public:
    int16_t iWndState = 0;  // 0 normal, 1 minimized, 2 maximized
    int32_t lgWidth = 0;    // twips
    int32_t lgHeight = 0;
    int32_t lgTop = 0;
    int32_t lgLeft = 0;
};

namespace modTools {

// Places the window from the section (centred when the section was never saved) and fills
// position with the default placement. Returns true.
bool LoadWindowLayout(platform::PlacedWindow &window, const QString &section, clsWindowPosition &position);

// Writes the window's placement to the section when it differs from the stored one; with ask the
// user is asked first (title gsAppTitle). A settings file that cannot be written is reported in a
// box and nothing else happens. Returns true.
bool SaveWindowLayout(const LoadState &state, platform::PlacedWindow &window, const QString &section, bool ask);

// The window's placement now: its state and, in twips, its edges and size.
clsWindowPosition PlacementOf(const platform::PlacedWindow &window);
// True when the window's state differs from the placement, or when it is in the normal state and
// any edge or its size differs. A window that was never moved or resized has nothing to save.
bool PlacementChanged(const clsWindowPosition &placement, const platform::PlacedWindow &window);

// Puts the window back to a default placement: state, left, top, height, width.
void ResetWindowLayout(platform::PlacedWindow &window, const clsWindowPosition &position);

// The path itself when it has at most width + 6 characters; otherwise, for an existing folder,
// "/..." and the end of the path from a separator on (at most width - 2 characters); for a path
// that is not a folder's own path, the shortened program folder; for no folder at all, "".
// programFolder defaults to the work folder.
QString ShortenPath(const QString &path, int width, const QString &programFolder = QString());

// Asks for a password in a masked input box (every character shown as "*"). The text entered,
// or "" when the user cancels. The title is kept in gInputBoxTitle. The text is never logged.
QString InputPassword(LoadState &state, const QString &prompt, const QString &title);

}  // namespace modTools
