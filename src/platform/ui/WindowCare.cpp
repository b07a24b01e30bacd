// Captions shown whole, windows on screen, and the focus in the window that opens.
#include "platform/ui/WindowCare.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform::ui {
namespace {

// The most room kept between a control that grew and the one it pushes along.
constexpr int kGap = 4;

bool ManagedByLayout(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget *>(w)) >= 0;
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

// The size a control needs for its caption, or an invalid size when it has none to show.
QSize CaptionSize(const QWidget *w) {
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        if (label->wordWrap())
            return {label->width(), label->heightForWidth(label->width())};
        return label->sizeHint();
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

// Moves aside what a control that grew (or was sized by its caption alone) now covers: to the
// right along its row, then down along its column.
void MakeRoom(const std::vector<QWidget *> &kids, const QHash<QWidget *, QRect> &before) {
    std::vector<QWidget *> byLeft = kids;
    std::stable_sort(byLeft.begin(), byLeft.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (QWidget *a : byLeft) {
        const QRect was = before.value(a);
        const QRect now = a->geometry();
        // Pushes only where this control changed: one sized by its caption alone (never given a
        // size) counts as changed.
        const bool changed = now.width() > was.width() || now.x() != was.x() || !a->testAttribute(Qt::WA_Resized);
        if (!changed)
            continue;
        for (QWidget *b : byLeft) {
            if (b == a || b->x() <= now.x() + kGap || !Overlap(now.top(), now.bottom(), b->y(), b->y() + b->height() - 1, 2))
                continue;
            const QRect bWas = before.value(b);
            const int gap = std::clamp(bWas.x() - (was.x() + was.width()), 0, kGap);
            const int shift = now.x() + now.width() + gap - b->x();
            if (shift > 0)
                b->move(b->x() + shift, b->y());
        }
    }
    std::vector<QWidget *> byTop = kids;
    std::stable_sort(byTop.begin(), byTop.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (QWidget *a : byTop) {
        const QRect was = before.value(a);
        const QRect now = a->geometry();
        if (now.height() <= was.height() && now.y() == was.y())
            continue;
        for (QWidget *b : byTop) {
            if (b == a || b->y() <= now.y() + kGap || !Overlap(now.left(), now.right(), b->x(), b->x() + b->width() - 1, 2))
                continue;
            const QRect bWas = before.value(b);
            const int gap = std::clamp(bWas.y() - (was.y() + was.height()), 0, kGap);
            const int shift = now.y() + now.height() + gap - b->y();
            if (shift > 0)
                b->move(b->x(), b->y() + shift);
        }
    }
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

// Whether w is where the user types or picks (a text box, a list): such a window starts there.
bool TakesInput(const QWidget *w) {
    if (w->focusPolicy() == Qt::NoFocus)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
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

class WindowCare : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (CaredFor(w)) {
                GiveOwner(w);
                FitCaptions(w);
                KeepOnScreen(w);
                TakeFocus(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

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

void KeepOnScreen(QWidget *window) {
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->size();
    QSize size = window->size();
    if (frame.width() > area.width())
        size.setWidth(std::max(window->minimumWidth(), area.width() - margins.width()));
    if (frame.height() > area.height())
        size.setHeight(std::max(window->minimumHeight(), area.height() - margins.height()));
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + margins;
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != frame.x() || y != frame.y())
        window->move(x, y);
}

void TakeFocus(QWidget *window) {
    if (!window || !CaredFor(window))
        return;
    // The offscreen platform keeps no stacking order and says so on every raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
    const QWidget *focus = window->focusWidget();
    if (focus && focus->isEnabled() && focus->isVisibleTo(window))
        return;
    QPushButton *button = DefaultButton(window);
    if (!button)
        return;
    // A window that asks for text or a pick leaves the focus to its first box or list (Qt gives it
    // on activation); Enter still presses the default button there.
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (TakesInput(w) && w->window() == window && w->isVisibleTo(window) && w->isEnabled())
            return;
    button->setFocus(Qt::ActiveWindowFocusReason);
}

void InstallWindowCare(QApplication &app) { app.installEventFilter(new WindowCare(&app)); }

}  // namespace platform::ui
