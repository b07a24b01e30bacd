// What every window of the program gets when it opens, whoever built it: its captions shown whole,
// its place on the screen, and the keyboard focus.
//
// Most forms place their controls at fixed positions and sizes. With a larger desktop font a
// caption no longer fits the room it was given, so before a window is first drawn every label,
// button, check box, radio button and group box is widened (or, for word-wrapped labels, made
// taller) to hold its text, every text box made as high as its font, and every value box or panel
// given the room of its largest value (ReserveRoom); what stands to its right (below it) moves
// along, and the containers grow with what they hold. Controls that a layout places get these
// sizes as their minimum.
#pragma once

class QApplication;
class QEvent;
class QLineEdit;
class QObject;
class QRect;
class QSize;
class QString;
class QWidget;

namespace platform::ui {

// Widens and heightens the controls of window (and the window itself) until every caption fits,
// every box and value panel holds the widest text reserved for it, and every text box is as high
// as its font. Works on a part of a window too (a panel shown later).
void FitCaptions(QWidget *window);

// Reserves in a value box or panel (a line edit or a label that the program fills) the room of
// widest, its largest value: wherever its window is fitted, it gets at least the room that text
// needs in its font, and what stands beside it moves along.
void ReserveRoom(QWidget *box, const QString &widest);
// The text reserved in box (empty when none).
QString ReservedRoom(const QWidget *box);

// The room a line edit draws its text in, as it paints: its contents less its text margins and
// the two pixels it keeps on each side.
QRect LineEditTextRoom(const QLineEdit *edit);

// The width a window needs for its whole title in the window manager's title bar: the text in a
// bold face and room for the icon and the title bar's buttons.
int TitleRoom(const QString &title);

// The largest size window may take (without its frame) so that its frame, the window manager's
// title bar included, fits the available area of its screen.
QSize LargestSize(const QWidget *window);

// Moves window (and shrinks it where it is larger than the screen) so that its frame, the window
// manager's title bar included, lies inside the available area of its screen.
void KeepOnScreen(QWidget *window);

// Moves a framed window whose title bar the window system has put out of every screen (a dialog
// placed for its size before it was fitted, a position taken without its frame) back inside the
// available area of its screen, so that the user can take it by its title bar.
void KeepTitleBarOnScreen(QWidget *window);

// Raises and activates window and gives the focus to its first input (a text box, a drop-down, a
// list, in the order Tab visits them) or else to its default button, unless a control of the
// window already has it.
void TakeFocus(QWidget *window);

// From now on every top-level window gets the first two above whenever it is shown, and the focus
// on its first show while the program is the active application.
void InstallWindowCare(QApplication &app);

// Option buttons (auto-exclusive radio buttons of one parent) answer the arrow keys as option
// buttons do: Right and Down go to the next enabled, shown button of the group, Left and Up to the
// previous one, round the ends, and choose it, whether or not the button left was chosen.
// Returns true when it took the key. Part of the window care; open for a test of a lone form.
bool MoveOptionChoice(QObject *watched, QEvent *event);

// Esc in a menu that a menu bar opened (Alt+F) closes the menu and gives the keyboard back to the
// control that had it, as the user sees: the toolkit would keep it in the menu bar, drawn as no
// focus at all, until a second Esc. Part of the window care.
void LeaveMenuBarOnEscape(QObject *watched, QEvent *event);

}  // namespace platform::ui
