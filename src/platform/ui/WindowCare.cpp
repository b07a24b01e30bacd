// Captions shown whole, windows on screen, and the focus in the window that opens.
#include "platform/ui/WindowCare.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform::ui {
namespace {

// The most room kept between a control that grew and the one it pushes along.
constexpr int kGap = 4;

// Whether layout, or a layout nested in it, holds w.
bool Holds(const QLayout *layout, const QWidget *w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && Holds(item->layout(), w)))
            return true;
    }
    return false;
}

bool ManagedByLayout(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    const QLayout *layout = parent ? parent->layout() : nullptr;
    // The layout's menu bar is the layout's too.
    return layout && (Holds(layout, w) || layout->menuBar() == w);
}

// Widgets whose children are their own business (scrolled contents, the parts of a combo box or a
// spin box, splitter panes): fitting does not look inside them.
bool LooksInside(const QWidget *w) {
    return !qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QComboBox *>(w) &&
           !qobject_cast<const QAbstractSpinBox *>(w) && !qobject_cast<const QLineEdit *>(w) &&
           !qobject_cast<const QAbstractButton *>(w) && !qobject_cast<const QLabel *>(w) &&
           !qobject_cast<const QTabBar *>(w) && !qobject_cast<const QMenuBar *>(w) && !qobject_cast<const QToolBar *>(w) &&
           !qobject_cast<const QSplitter *>(w) && !qobject_cast<const QProgressBar *>(w);
}

// The property that holds a box's reserved text.
constexpr char kReserved[] = "trelvaneReservedRoom";

// The size a line edit needs to show text whole: the text, a pixel for the cursor, and what the
// box keeps around its text room.
QRect TextRoomIn(const QLineEdit *edit, const QRect &rect);

QSize LineEditSize(const QLineEdit *edit, const QString &text) {
    // Measured on a box of ample size: a box not yet laid out may have none.
    const QRect ample(0, 0, 1000, 200);
    const QSize around = ample.size() - TextRoomIn(edit, ample).size();
    const QFontMetrics fm = edit->fontMetrics();
    return QSize(fm.horizontalAdvance(text) + 1, fm.height()) + around;
}

// The size a label needs to show text on one line.
QSize LabelSize(const QLabel *label, const QString &text) {
    const QFontMetrics fm = label->fontMetrics();
    const int around = 2 * (label->frameWidth() + label->margin());
    return QSize(fm.horizontalAdvance(text) + around + (label->indent() > 0 ? label->indent() : 0), fm.height() + around);
}

// The size a control needs for its caption, or an invalid size when it has none to show.
QSize CaptionSize(const QWidget *w) {
    const QString reserved = ReservedRoom(w);
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        // A text box as high as its font; as wide as its reserved text, when it has one.
        const QSize need = LineEditSize(edit, reserved);
        return {reserved.isEmpty() ? 0 : need.width(), need.height()};
    }
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (!label->pixmap().isNull())
            return {};
        const QSize room = reserved.isEmpty() ? QSize() : LabelSize(label, reserved);
        if (label->text().isEmpty())
            return room;
        if (label->wordWrap()) {
            // A text the program broke into lines keeps them: the label is as wide as its longest
            // line that fits two thirds of the screen, not a long line and a short one for each.
            // (A line longer than that, and a paragraph of one line, wrap at the label's width.)
            int width = label->width();
            const QStringList lines = label->text().split(u'\n');
            if (lines.size() > 1 && !Qt::mightBeRichText(label->text()) && label->screen()) {
                const int most = label->screen()->availableGeometry().width() * 2 / 3;
                for (const QString &line : lines)
                    if (const int need = LabelSize(label, line).width() + 1; need <= most)
                        width = std::max(width, need);
            }
            return QSize(width, label->heightForWidth(width)).expandedTo(room);
        }
        return label->sizeHint().expandedTo(room);
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return {};
        const int textHeight = button->fontMetrics().height();
        // A push button needs room for its text inside its bevel; the style's own hint also asks
        // for a margin that the forms' flat rows never had.
        const int height = qobject_cast<const QPushButton *>(w) ? textHeight + 6 : textHeight;
        return {button->sizeHint().width(), height};
    }
    if (const auto *list = qobject_cast<const QListWidget *>(w)) {
        // A list placed by hand is as wide as its widest item (and its scroll bar, when its items
        // are more than it shows).
        if (ManagedByLayout(w) || list->count() == 0)
            return {};
        const int widest = list->sizeHintForColumn(0);
        const int margins = 2 * list->frameWidth() + 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const bool scrolls = list->sizeHintForRow(0) * list->count() > list->viewport()->height();
        return {widest + margins + (scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0), 0};
    }
    if (const auto *bar = qobject_cast<const QMenuBar *>(w)) {
        // A menu bar placed by hand is as tall as its font needs, or its menus fold away.
        if (ManagedByLayout(w) || bar->actions().isEmpty())
            return {};
        return {bar->width(), bar->heightForWidth(bar->width())};
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
        if (group->title().isEmpty() || group->layout())
            return {};
        return {group->minimumSizeHint().width(), 0};
    }
    return {};
}

// Gives w at least size: a fixed dimension stays fixed at the new size; a control placed by a
// layout gets it as its minimum, one placed by hand is resized.
void Grow(QWidget *w, QSize size) {
    size = size.expandedTo(w->size());
    if (size == w->size())
        return;
    if (w->minimumWidth() == w->maximumWidth())
        w->setFixedWidth(size.width());
    if (w->minimumHeight() == w->maximumHeight())
        w->setFixedHeight(size.height());
    if (ManagedByLayout(w) || (w->isWindow() && w->layout()))
        w->setMinimumSize(w->minimumSize().expandedTo(size));
    w->resize(size);
}

bool Overlap(int a0, int a1, int b0, int b1, int slack) { return std::min(a1, b1) - std::max(a0, b0) > slack; }

// The children of container that were placed by hand and are not hidden.
std::vector<QWidget *> PlacedChildren(const QWidget *container) {
    std::vector<QWidget *> out;
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && !w->isHidden() && !ManagedByLayout(w))
            out.push_back(w);
    }
    return out;
}

// One direction of the form: along a row (x, width) or down a column (y, height).
struct Axis {
    bool across;
    int start(const QRect &r) const { return across ? r.x() : r.y(); }
    int length(const QRect &r) const { return across ? r.width() : r.height(); }
    int end(const QRect &r) const { return start(r) + length(r); }
    // The other direction's extent, where two controls share a row (or a column).
    int sideStart(const QRect &r) const { return across ? r.y() : r.x(); }
    int sideEnd(const QRect &r) const { return across ? r.bottom() : r.right(); }
    void moveTo(QWidget *w, int at) const { w->move(across ? QPoint(at, w->y()) : QPoint(w->x(), at)); }
};

// Moves aside, along one axis, what a control that grew (or was sized by its caption alone) now
// covers; controls that started in line (a column of buttons, the boxes of a form's rows) stay in
// line. Repeats until nothing overlaps that did not before.
void MakeRoomAlong(const Axis &axis, const std::vector<QWidget *> &kids, const QHash<QWidget *, QRect> &before) {
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        std::vector<QWidget *> ordered = kids;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&](QWidget *a, QWidget *b) { return axis.start(a->geometry()) < axis.start(b->geometry()); });
        for (QWidget *a : ordered) {
            const QRect was = before.value(a);
            const QRect now = a->geometry();
            // Only a control that changed pushes: one never given a size counts as changed.
            const bool changed = axis.length(now) > axis.length(was) || axis.start(now) != axis.start(was) ||
                                 !a->testAttribute(Qt::WA_Resized);
            if (!changed)
                continue;
            // What follows it in its row moves along as one, by as much as the nearest needs.
            std::vector<QWidget *> following;
            int shift = 0;
            for (QWidget *b : ordered) {
                // Rows and columns are those of the design: a control that grew into another's
                // column does not push it down.
                // What follows is what stood after it in the design, even where a control that grew
                // has since carried it past one that only moved.
                const QRect bNow = b->geometry();
                const QRect bWas = before.value(b);
                if (b == a || axis.start(bWas) <= axis.start(was) + kGap ||
                    !Overlap(axis.sideStart(was), axis.sideEnd(was), axis.sideStart(bWas), axis.sideEnd(bWas), 2))
                    continue;
                following.push_back(b);
                const int gap = std::clamp(axis.start(bWas) - axis.end(was), 0, kGap);
                shift = std::max(shift, axis.end(now) + gap - axis.start(bNow));
            }
            if (shift > 0) {
                for (QWidget *b : following)
                    axis.moveTo(b, axis.start(b->geometry()) + shift);
                moved = true;
            }
        }
        QHash<int, int> line;   // where each line of controls that started together now starts
        for (QWidget *w : kids) {
            const int key = axis.start(before.value(w));
            line[key] = std::max(line.value(key, key), axis.start(w->geometry()));
        }
        for (QWidget *w : kids) {
            const int at = line.value(axis.start(before.value(w)));
            if (axis.start(w->geometry()) < at) {
                axis.moveTo(w, at);
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

// Down the columns first, so that a control that grew taller does not share the rows of the one
// below it when the rows make room; then along the rows.
void MakeRoom(const std::vector<QWidget *> &kids, const QHash<QWidget *, QRect> &before) {
    MakeRoomAlong(Axis{false}, kids, before);
    MakeRoomAlong(Axis{true}, kids, before);
}

QRect Extent(const std::vector<QWidget *> &kids, const QHash<QWidget *, QRect> *rects) {
    QRect out;
    for (QWidget *w : kids)
        out |= rects ? rects->value(w) : w->geometry();
    return out;
}

// Fits the controls inside container, then container itself to what it holds.
void FitTree(QWidget *container) {
    const std::vector<QWidget *> placed = PlacedChildren(container);
    QHash<QWidget *, QRect> before;
    for (QWidget *w : placed)
        before.insert(w, w->geometry());

    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        if (LooksInside(w))
            FitTree(w);
        const QSize caption = CaptionSize(w);
        if (caption.isValid())
            Grow(w, caption);
    }
    // The controls of a group box start below its title.
    if (const auto *group = qobject_cast<const QGroupBox *>(container); group && !group->title().isEmpty()) {
        int top = container->height();
        for (QWidget *w : placed)
            top = std::min(top, w->y());
        const int below = group->contentsRect().top() - top;
        if (below > 0)
            for (QWidget *w : placed)
                w->move(w->x(), w->y() + below);
    }
    MakeRoom(placed, before);

    // The container grows by as much as its contents spread further than before, and at least
    // until it holds them all.
    if (!placed.empty()) {
        const QRect was = Extent(placed, &before);
        const QRect now = Extent(placed, nullptr);
        QSize size = container->size() + QSize(std::max(0, now.right() - was.right()), std::max(0, now.bottom() - was.bottom()));
        if (now.right() >= size.width())
            size.setWidth(now.right() + 1 + 2 * kGap);
        if (now.bottom() >= size.height())
            size.setHeight(now.bottom() + 1 + 2 * kGap);
        Grow(container, size);
    }
    if (container->isWindow() && !container->windowTitle().isEmpty())
        Grow(container, QSize(TitleRoom(container->windowTitle()), 0));
    if (QLayout *layout = container->layout()) {
        layout->activate();
        if (!container->isWindow() || layout->sizeConstraint() != QLayout::SetNoConstraint)
            Grow(container, container->minimumSizeHint().boundedTo(container->maximumSize()));
    }
}

bool CaredFor(const QWidget *w) {
    if (!w->isWindow() || qobject_cast<const QMenu *>(w))
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return true;
    default: return false;
    }
}

// Whether w is where the user types or picks (a text box, a drop-down, a list): a window starts
// in the first of them.
bool TakesInput(const QWidget *w) {
    if (!(w->focusPolicy() & Qt::TabFocus))
        return false;
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QAbstractItemView *>(p))
            return false;   // a part of a control: the control is the input
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

// The first input of window in the order the Tab key visits its controls.
QWidget *FirstInput(QWidget *window) {
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && TakesInput(w) && w->isVisibleTo(window) && w->isEnabled())
            return w;
    return nullptr;
}

QPushButton *DefaultButton(const QWidget *window) {
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isDefault() && b->window() == window && b->isVisibleTo(window) && b->isEnabled())
            return b;
    return nullptr;
}

// A box or dialog without a parent window (the topmost OK box) belongs to the window in front, so
// that the window manager stacks it above that window and hands it the focus.
void GiveOwner(QWidget *w) {
    if (w->parentWidget() || w->windowType() == Qt::Window)
        return;
    QWindow *handle = w->windowHandle();
    QWidget *front = QApplication::activeWindow();
    if (!handle || handle->transientParent() || !front || front == w || !front->isVisible() || !front->windowHandle())
        return;
    handle->setTransientParent(front->windowHandle());
}

// Set on a window once its first show has given it the focus.
constexpr char kFocusTaken[] = "trelvaneFocusTaken";

// Set on a window once it was first fitted; and while a fitting of it is to come.
constexpr char kFitted[] = "trelvaneFitted";
constexpr char kRefitDue[] = "trelvaneRefitDue";
// Set on a window once it has had the keyboard.
constexpr char kHadKeyboard[] = "trelvaneHadKeyboard";

// A control of a shown window that appears, or whose text changes, after the window was fitted
// (a frame shown with its result's caption, a label set at run time): the window is fitted again
// once the change is done, and kept on the screen.
void RefitLater(QWidget *w) {
    QWidget *window = w->window();
    if (!window || window == w || !window->isVisible() || !window->property(kFitted).toBool() ||
        window->property(kRefitDue).toBool() || !CaredFor(window))
        return;
    window->setProperty(kRefitDue, true);
    QTimer::singleShot(0, window, [window] {
        window->setProperty(kRefitDue, false);
        FitCaptions(window);
        KeepOnScreen(window);
    });
}

// Set on a window while a look at where the window system put its title bar is to come.
constexpr char kTitleBarDue[] = "trelvaneTitleBarDue";

// A shown window moved or resized by the window system or the program: its title bar is looked at
// once the move is done.
void KeepTitleBarLater(QWidget *window) {
    if (!window->isVisible() || window->property(kTitleBarDue).toBool() || !CaredFor(window))
        return;
    window->setProperty(kTitleBarDue, true);
    QTimer::singleShot(0, window, [window] {
        window->setProperty(kTitleBarDue, false);
        KeepTitleBarOnScreen(window);
    });
}

// The program's window whose window-system window is handle, if any.
QWidget *WidgetOf(const QWindow *handle) {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == handle)
            return top;
    return nullptr;
}

// The window a box or dialog belongs to: its parent's window, else the window it was given to.
QWidget *OwnerOf(const QWidget *w) {
    if (w->parentWidget())
        return w->parentWidget()->window();
    const QWindow *owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    return owner ? WidgetOf(owner) : nullptr;
}

// A box or dialog that had the keyboard closes: the keyboard goes back to the window it belongs
// to, unless another window of the program has taken it meanwhile (a window manager hands it
// back itself; without one, or when the box had no owner it knew of, no window would have it).
// Counts the windows given the keyboard (TakeFocus): one given it after the box closed (the window
// the box asked for) keeps it.
int focusGiven = 0;

void GiveKeyboardBack(QWidget *closing) {
    QPointer<QWidget> owner = OwnerOf(closing);
    if (!owner)
        return;
    const int given = focusGiven;
    QTimer::singleShot(0, owner, [owner, given] {
        if (!owner || !owner->isVisible() || focusGiven != given || QApplication::activeWindow() ||
            QApplication::activeModalWidget())
            return;
        owner->activateWindow();
    });
}

class WindowCare : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && MoveOptionChoice(watched, event))
            return true;
        if (event->type() == QEvent::KeyPress)
            LeaveMenuBarOnEscape(watched, event);
        // A box or dialog that has had the keyboard and closes while it has it, or while no window
        // has it (its own box just closed, before the window manager gave it back).
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
            watched->setProperty(kHadKeyboard, true);
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (CaredFor(w) && w->windowType() != Qt::Window &&
                (QApplication::activeWindow() == w || (!QApplication::activeWindow() && w->property(kHadKeyboard).toBool())))
                GiveKeyboardBack(w);
        }
        // A control placed by hand that shows, or asks its container for another size: only those
        // of containers without a layout, which has its own answer.
        if ((event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isWindow() && (event->type() == QEvent::Show ? !ManagedByLayout(w) : !w->layout()))
                RefitLater(w);
        }
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            KeepTitleBarLater(static_cast<QWidget *>(watched));
        // The window system's own word on where a window is, and when it first shows it framed. The
        // widget hears of a move when the program asks for it, long before a slow window manager
        // carries it out; once it does, the widget is already there and hears nothing more.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose) &&
            watched->isWindowType())
            if (QWidget *window = WidgetOf(static_cast<QWindow *>(watched)))
                KeepTitleBarLater(window);
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (CaredFor(w)) {
                GiveOwner(w);
                FitCaptions(w);
                KeepOnScreen(w);
                w->setProperty(kFitted, true);
                // The focus only on the window's first show, and only while the user works in
                // this program: a window that opens at the end of a long job leaves the keyboard
                // with whatever the user now types into elsewhere.
                if (!w->property(kFocusTaken).toBool()) {
                    w->setProperty(kFocusTaken, true);
                    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
                        TakeFocus(w);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ReserveRoom(QWidget *box, const QString &widest) {
    if (box)
        box->setProperty(kReserved, widest);
}

QString ReservedRoom(const QWidget *box) { return box ? box->property(kReserved).toString() : QString(); }

QRect LineEditTextRoom(const QLineEdit *edit) { return TextRoomIn(edit, edit->rect()); }

namespace {

QRect TextRoomIn(const QLineEdit *edit, const QRect &rect) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = rect;
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
}

}  // namespace

int TitleRoom(const QString &title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) * 6 / 5 + 150;
}

void FitCaptions(QWidget *window) {
    if (window)
        FitTree(window);
}

namespace {

// The frame around window as it is once a window manager has framed it. Until the window system
// reports the frame (before the first show, or on a platform without a window manager) the title
// bar is taken as a line of the desktop's bold font with its margins, and the other sides as a
// border of a few pixels: a window as high as the screen allows must leave room for the frame's
// bottom edge too.
QMargins FrameMargins(const QWidget *window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    QFont font = QApplication::font();
    font.setBold(true);
    const int titleBar = QFontMetrics(font).height() + 8;
    constexpr int border = 6;
    // A frame that does not hold the window (not reported yet, or read while the window manager
    // changes it) counts as none.
    if (frame == inner || !frame.contains(inner))
        return {border, titleBar, border, border};
    return {inner.left() - frame.left(), std::max(inner.top() - frame.top(), titleBar), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect AvailableArea(const QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QSize LargestSize(const QWidget *window) {
    const QMargins margins = FrameMargins(window);
    const QRect area = AvailableArea(window);
    return {area.width() - margins.left() - margins.right(), area.height() - margins.top() - margins.bottom()};
}

void KeepOnScreen(QWidget *window) {
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    const QSize largest = LargestSize(window);
    QSize size = window->size();
    if (size.width() > largest.width())
        size.setWidth(std::max(window->minimumWidth(), largest.width()));
    if (size.height() > largest.height())
        size.setHeight(std::max(window->minimumHeight(), largest.height()));
    if (size != window->size())
        window->resize(size);
    // A window the program has not placed is placed by the window manager, inside the area.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    // Where the window itself goes so that its frame, title bar included, lies inside the area.
    const QMargins margins = FrameMargins(window);
    const QRect inner = window->geometry();
    const int x = std::clamp(inner.x(), area.left() + margins.left(),
                             std::max(area.left() + margins.left(), area.right() - margins.right() + 1 - size.width()));
    const int y = std::clamp(inner.y(), area.top() + margins.top(),
                             std::max(area.top() + margins.top(), area.bottom() - margins.bottom() + 1 - size.height()));
    // A position is that of the frame the window system knows of so far: before the window
    // manager has framed the window, the title bar comes above the position given.
    if (x != inner.x() || y != inner.y())
        window->move(window->pos() + QPoint(x - inner.x(), y - inner.y()));
}

void KeepTitleBarOnScreen(QWidget *window) {
    if (!window || !window->isVisible() || (window->windowFlags() & Qt::FramelessWindowHint) ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // The frame as the window system has it now: a widget keeps the frame it read at its last move,
    // and a move to where the program already put it reads none again, so what it holds may have
    // been read while the window manager was still building the frame (a frame of one pixel); the
    // window's own handle reads it again after every change the window system reports.
    const QRect frame = window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry();
    const QRect inner = window->geometry();
    // Until the window system reports the frame, where the title bar is is not known.
    if (frame == inner || !frame.contains(inner) || inner.top() == frame.top())
        return;
    // The middle of the title bar: on a screen, the user can take the window by it.
    const QPoint title(frame.center().x(), (frame.top() + inner.top()) / 2);
    if (QGuiApplication::screenAt(title))
        return;
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    // Moved by as much as its frame must go: a move to a position takes it as that of the frame the
    // widget read last, which may be a frame of one pixel, and would leave the title bar above.
    if (x != frame.x() || y != frame.y())
        window->move(window->pos() + QPoint(x - frame.x(), y - frame.y()));
}

void TakeFocus(QWidget *window) {
    if (!window || !CaredFor(window))
        return;
    ++focusGiven;
    // The offscreen platform keeps no stacking order and says so on every raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
    const QWidget *focus = window->focusWidget();
    if (focus && focus->isEnabled() && focus->isVisibleTo(window))
        return;
    // A window that asks for text or a pick starts in its first box or list; Enter still presses
    // the default button there.
    if (QWidget *input = FirstInput(window)) {
        input->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (QPushButton *button = DefaultButton(window))
        button->setFocus(Qt::ActiveWindowFocusReason);
}

bool MoveOptionChoice(QObject *watched, QEvent *event) {
    auto *from = qobject_cast<QRadioButton *>(watched);
    if (!from || !from->autoExclusive() || !from->parentWidget() || from->group())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right: case Qt::Key_Down: step = 1; break;
    case Qt::Key_Left: case Qt::Key_Up: step = -1; break;
    default: return false;
    }
    // The group in the order the Tab key would visit it.
    QList<QRadioButton *> group;
    for (QRadioButton *b : from->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (b == from || (b->autoExclusive() && !b->group() && b->isEnabled() && b->isVisibleTo(b->window())))
            group << b;
    if (group.size() < 2)
        return false;
    const qsizetype at = group.indexOf(from);
    QRadioButton *to = group.at((at + step + group.size()) % group.size());
    to->setFocus(Qt::TabFocusReason);
    if (!to->isChecked())
        to->click();
    return true;
}

void LeaveMenuBarOnEscape(QObject *watched, QEvent *event) {
    const auto *menu = qobject_cast<const QMenu *>(watched);
    if (!menu || static_cast<const QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return;
    // Only a menu of a bar: Esc in a submenu goes back to the menu above it.
    QPointer<QMenuBar> bar;
    for (QObject *o : menu->menuAction()->associatedObjects())
        if (auto *b = qobject_cast<QMenuBar *>(o))
            bar = b;
    if (!bar)
        return;
    // The menu closes on this key and leaves the bar in its keyboard mode; the bar's own Esc ends
    // that mode and gives the keyboard back.
    QTimer::singleShot(0, bar, [bar] {
        if (!bar || !bar->hasFocus() || QApplication::activePopupWidget())
            return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &escape);
    });
}

void InstallWindowCare(QApplication &app) { app.installEventFilter(new WindowCare(&app)); }

}  // namespace platform::ui
