// Every window and dialog of the program, opened on a laptop's 1366 x 768 screen at the desktop
// scale of the run (1, 1.25 or 1.5), is checked for what a user meets first:
//   - the window, as it opens and after its own commands that change its size (View Report),
//     fits the screen's available area with its title bar on the screen;
//   - no two controls of a window share an access key, and none takes a key of the window's menus;
//   - every command (button, menu, menu command) has an access key, OK and Cancel aside;
//   - every input (text box, combo box, spin box, list) has a label tied to it or a name of its own,
//     and no label of a form's row stands with nothing beside it;
//   - a dialog closes with Esc, and opens with the focus in its first input.
// The runs are registered in CMakeLists.txt: offscreen, and under Xvfb with a window manager.
// One table lists every window with how the program opens it.
#include "FormsFixture.h"
#include "analysis/ui/frmCLASSquantity.h"
#include "analysis/ui/frmISMValues.h"
#include "dialogs/ui/FrmUserChoice.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "dialogs/ui/frmReleaseList.h"
#include "ld22/Ld22Save.h"
#include "ld22/ui/BuildLD22_scr.h"
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"
#include "ld22/ui/view_scr.h"
#include "order/ui/frmBuildTLI.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/PasswordInput.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/WindowCare.h"
#include "refdata/ui/frmCreateRls.h"
#include "reports/ui/pkgdiffscr.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/Signon_scr.h"
#include "shell/ui/frmLoadOptions.h"
#include "shell/ui/sys_defaults_scr.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "terminal/ui/Modem_scr.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/TerminalRunParts.h"
#include "terminal/ui/frmPortSettings.h"
#include "terminal/ui/frmProperty.h"
#include "terminal/ui/frmTerminal.h"
#include "termscripts/ui/frmDynaScript.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace formstest;

// The lines of a report the upgrade screen shows at least once its report pane is open.
constexpr int kReportLines = 12;

bool OnOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

QString Name(const QWidget *w) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Whether w is a part of a combo box, a spin box or a list (its header, its editors), or with
// scrolled, of anything that scrolls (what a scrolled area holds may be larger than the area).
bool Within(const QWidget *w, const QWidget *window, bool scrolled = false) {
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            (scrolled ? qobject_cast<const QAbstractScrollArea *>(p) != nullptr : qobject_cast<const QAbstractItemView *>(p) != nullptr))
            return true;
    return false;
}

// The controls of window the user sees.
std::vector<QWidget *> Shown(QWidget *window) {
    std::vector<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window && w->isVisibleTo(window))
            out.push_back(w);
    return out;
}

// Where the user types or picks.
bool IsInput(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}

// The height of a window manager's title bar: a line of the desktop's bold font and its margins.
int TitleBarAllowance() {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).height() + 8;
}

// The window's frame as the window system has it now. On an X server that is the window handle's:
// the widget keeps the frame it read at its last move, which may have been read while the window
// manager was still building the frame (a frame of one pixel), and reads none again until the
// window moves once more.
QRect FrameOf(const QWidget *window) {
    if (OnOffscreen() || !window->windowHandle())
        return window->frameGeometry();
    return window->windowHandle()->frameGeometry();
}

// Whether the window system reports a frame around the window, none of its sides larger than a
// title bar can be.
bool Framed(const QWidget *window) {
    const QRect frame = FrameOf(window);
    const QRect inner = window->geometry();
    return frame != inner && frame.contains(inner) && frame.height() - inner.height() < 100 &&
           frame.width() - inner.width() < 100;
}

// The window's frame as the user sees it: the frame the window manager drew, or on the offscreen
// platform, which draws a thin border only (and where a window manager did not report its frame
// in time), the window with a window manager's title bar above it.
QRect OuterFrame(const QWidget *window) {
    // A maximised window is placed by the window system: its inside within the area (the offscreen
    // platform gives it the whole area and reports a frame around it; a window manager may let the
    // frame's border pass the edge by a pixel).
    if ((window->windowFlags() & Qt::FramelessWindowHint) || window->isMaximized())
        return window->geometry();
    QRect frame = Framed(window) ? FrameOf(window) : window->geometry();
    if (OnOffscreen() || !Framed(window))
        frame.setTop(std::min(frame.top(), window->geometry().top() - TitleBarAllowance()));
    return frame;
}

// What of a framed window the user must see: the window with its title bar. The window manager's
// thin side and bottom borders may pass the edge by their few pixels (a window placed before the
// window manager reported its frame ends with its border a pixel off the edge), as a maximised
// window's do.
QRect Seen(const QWidget *window, const QRect &frame) {
    const QRect inner = window->geometry();
    return QRect(QPoint(inner.left(), frame.top()), inner.bottomRight());
}

QString Rect(const QRect &r) { return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()); }

// The window (when) does not fit the available area, or its title bar is off the screen.
QStringList SizeFindings(const QWidget *window, const QString &when) {
    QStringList out;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = OuterFrame(window);
    // What its controls need: a window made smaller than that cuts them off.
    QRect need = window->rect();
    for (const QWidget *w : Shown(const_cast<QWidget *>(window)))
        if (!Within(w, window, true))
            need |= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    // A fractional scale rounds a pixel either way.
    if (need.width() > window->width() + 1 || need.height() > window->height() + 1)
        out << QStringLiteral("%1: its controls need %2 x %3, the window is %4 x %5")
                   .arg(when).arg(need.width()).arg(need.height()).arg(window->width()).arg(window->height());
    // A window the program did not place is placed by the window manager (on the offscreen
    // platform it stays in the corner).
    const bool placed = !OnOffscreen() || window->testAttribute(Qt::WA_Moved);
    if (placed && frame.top() < area.top())
        out << QStringLiteral("%1: the title bar of %2 is off the screen").arg(when, Rect(frame));
    if (frame.width() > area.width() || frame.height() > area.height())
        out << QStringLiteral("%1: %2 (the window %3) is larger than the screen's %4 x %5")
                   .arg(when, Rect(frame), Rect(window->geometry()))
                   .arg(area.width())
                   .arg(area.height());
    else if (placed && frame.top() >= area.top() && !area.contains(Seen(window, frame)))
        out << QStringLiteral("%1: %2 (the window %3) goes past the screen's edge").arg(when, Rect(frame), Rect(window->geometry()));
    return out;
}

// A panel of controls that scrolls part of them out of sight though the window has the room for
// them all below the panel's top (the room went to something beside or below it).
QStringList ScrolledOutOfSight(QWidget *window) {
    QStringList out;
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        const QWidget *panel = area->widget();
        if (!panel || !area->isVisibleTo(window))
            continue;
        const QPoint top = area->mapTo(window, QPoint(0, 0));
        const int hidden = panel->height() - area->viewport()->height();
        if (hidden > 1 && panel->height() <= window->height() - top.y())
            out << QStringLiteral("%1 px of the controls of %2 are scrolled out of sight; the window holds them all")
                       .arg(hidden)
                       .arg(area->objectName());
    }
    return out;
}

// A word-wrapped label of several lines, as the program broke its text, that breaks one of them
// again though the line would fit two thirds of the screen: the text reads as ragged lines, a long
// one and a short one, where a window as wide as the line would show it as written. (A paragraph
// of one line is wrapped as the label's width asks.)
QStringList BrokenLines(QWidget *window) {
    QStringList out;
    const int room = window->screen()->availableGeometry().width() * 2 / 3;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        const QStringList lines = label->text().split(u'\n');
        if (!label->wordWrap() || !label->isVisibleTo(window) || Qt::mightBeRichText(label->text()) || lines.size() < 2)
            continue;
        const int shown = label->contentsRect().width() - 2 * label->margin();
        for (const QString &line : lines) {
            const int width = label->fontMetrics().horizontalAdvance(line);
            if (width <= room && width > shown)
                out << QStringLiteral("%1 breaks the line \"%2\" (%3 px in %4 px)").arg(Name(label), line).arg(width).arg(shown);
        }
    }
    return out;
}

// A box holding a path longer than the box can show that shows the path's end: the folder the
// file goes to is out of sight.
QStringList HiddenFolders(QWidget *window) {
    QStringList out;
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>())
        if (edit->isVisibleTo(window) && edit->text().startsWith(u'/') && edit->cursorPosition() != 0 &&
            edit->fontMetrics().horizontalAdvance(edit->text()) > platform::ui::LineEditTextRoom(edit).width())
            out << QStringLiteral("%1 shows the end of \"%2\", not its folder").arg(Name(edit), edit->text());
    return out;
}

// Two controls with one access key, and a control with the key of a menu.
QStringList AccessKeyFindings(QWidget *window) {
    QMap<int, QStringList> menus;
    QMap<int, QStringList> controls;
    auto key = [](const QString &text) { return QKeySequence::mnemonic(text)[0].toCombined(); };
    for (QWidget *w : Shown(window)) {
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible() && !a->text().isEmpty() && key(a->text()))
                    menus[key(a->text())] << QStringLiteral("the menu \"%1\"").arg(a->text());
            continue;
        }
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            text = label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            text = group->title();
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && key(tabs->tabText(i)))
                    controls[key(tabs->tabText(i))] << QStringLiteral("%1 tab \"%2\"").arg(Name(w), tabs->tabText(i));
            continue;
        }
        if (!text.isEmpty() && key(text))
            controls[key(text)] << QStringLiteral("%1 \"%2\"").arg(Name(w), text);
    }
    QStringList out;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const QString keys = QKeySequence(it.key()).toString();
        if (it.value().size() > 1)
            out << QStringLiteral("%1 is the key of %2").arg(keys, it.value().join(QStringLiteral(" and ")));
        if (menus.contains(it.key()))
            out << QStringLiteral("%1 of %2 is the key of %3").arg(keys, it.value().join(QStringLiteral(" and ")), menus.value(it.key()).join(u','));
    }
    return out;
}

// Commands the keyboard cannot reach at once: a button, a menu or a menu's command whose caption
// has no access key. OK and Cancel answer Enter and Esc; a picture button (no caption) has its
// tool tip. The standard boxes of the toolkit (the file and print dialogs) keep their own captions.
QStringList CommandsWithoutAccessKey(QWidget *window) {
    const QString windowClass = QString::fromLatin1(window->metaObject()->className());
    if (windowClass.startsWith(u'Q'))
        return {};
    auto lacksKey = [](const QString &text) {
        return !text.isEmpty() && text.compare(u"OK", Qt::CaseInsensitive) != 0 && text != u"Cancel" &&
               QKeySequence::mnemonic(text).isEmpty();
    };
    QStringList out;
    std::function<void(const QMenu *, const QString &)> walk = [&](const QMenu *menu, const QString &path) {
        for (const QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString where = path + QStringLiteral(" > ") + a->text();
            if (lacksKey(a->text()))
                out << QStringLiteral("the menu command \"%1\" has no access key").arg(where);
            if (a->menu())
                walk(a->menu(), where);
        }
    };
    for (QWidget *w : Shown(window)) {
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (const QAction *a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                if (lacksKey(a->text()))
                    out << QStringLiteral("the menu \"%1\" has no access key").arg(a->text());
                if (a->menu())
                    walk(a->menu(), a->text());
            }
        } else if (auto *button = qobject_cast<QPushButton *>(w); button && !Within(w, window) && lacksKey(button->text())) {
            out << QStringLiteral("%1 \"%2\" has no access key").arg(Name(w), button->text());
        }
    }
    return out;
}

// Inputs that no label names (a label whose buddy it is) and that have no name of their own.
QStringList UnlabelledInputs(QWidget *window) {
    QList<const QWidget *> named;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            named << label->buddy();
    QStringList out;
    for (QWidget *w : Shown(window))
        if (IsInput(w) && !Within(w, window) && !named.contains(w) && w->accessibleName().isEmpty())
            out << Name(w) + QStringLiteral(" has no label");
    return out;
}

// A label in the first column of a grid with nothing beside it in its row, nor below it.
QStringList EmptyRows(QWidget *window) {
    auto shows = [](const QWidget *w) {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            return !label->text().isEmpty() || !label->pixmap().isNull();
        return true;
    };
    QStringList out;
    for (const QGridLayout *grid : window->findChildren<QGridLayout *>()) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem *first = grid->itemAtPosition(row, 0);
            const auto *caption = first ? qobject_cast<const QLabel *>(first->widget()) : nullptr;
            if (!caption || caption->text().isEmpty() || !caption->isVisibleTo(window))
                continue;
            // A label across the grid (a status line, a note) names no row.
            int r = 0, c = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(first), &r, &c, &rows, &columns);
            if (r != row || columns > 1)
                continue;
            bool beside = false;
            // A control beside it, or a row of them (a box and its button).
            const std::function<bool(QLayoutItem *)> showing = [&](QLayoutItem *item) {
                if (!item)
                    return false;
                if (item->widget())
                    return item->widget()->isVisibleTo(window) && shows(item->widget());
                if (QLayout *inner = item->layout())
                    for (int i = 0; i < inner->count(); ++i)
                        if (showing(inner->itemAt(i)))
                            return true;
                return false;
            };
            for (int column = 1; column < grid->columnCount(); ++column)
                if (showing(grid->itemAtPosition(row, column)))
                    beside = true;
            // A heading over its control.
            const QLayoutItem *below = grid->itemAtPosition(row + 1, 0);
            if (below && below->widget() && below->widget()->isVisibleTo(window) && !qobject_cast<const QLabel *>(below->widget()))
                beside = true;
            if (!beside)
                out << QStringLiteral("the row \"%1\" has a label and nothing beside it").arg(caption->text());
        }
    }
    return out;
}

// The first input of the window in the order the Tab key visits the controls.
QWidget *FirstInput(QWidget *window) {
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && IsInput(w) && !Within(w, window) && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// A window that has just opened holds the focus in its first input.
QStringList FirstFocusFindings(QWidget *window) {
    QWidget *first = FirstInput(window);
    if (!first)
        return {};
    QWidget *focus = QApplication::focusWidget();
    while (focus && focus->focusProxy())
        focus = focus->focusProxy();
    if (focus == first || (focus && first->isAncestorOf(focus)))
        return {};
    return {QStringLiteral("opens with the focus on %1, not on its first input %2")
                .arg(focus ? Name(focus) : QStringLiteral("nothing"), Name(first))};
}

// Esc, typed where the focus is, closes a dialog (or has done what escaped tells).
QStringList EscapeFindings(QWidget *window, const std::function<bool()> &escaped) {
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, Qt::Key_Escape);
    QApplication::processEvents();
    if (escaped ? !escaped() : window->isVisible())
        return {QStringLiteral("Esc does not close it")};
    return {};
}

// A window, a dialog (Esc cancels it), or a question the program cannot go on without: it has no
// cancel, so Esc leaves it open.
enum class Kind { Window, Dialog, Question };

class FormKeyboard : public FormsTest {
protected:
    static void SetUpTestSuite() {
        FormsTest::SetUpTestSuite();
        WaitForWindowManager();
    }
    void SetUp() override {
        FormsTest::SetUp();
        shots_ = qEnvironmentVariable("TRELVANE_SCREENSHOT_DIR");
    }

    struct Form {
        const char *name;
        Kind kind;
        std::function<Opened(LoadState &)> open;
        // The window's own commands that change its size, run after the opening is checked; what
        // they leave wrong beyond the window's size.
        std::function<QStringList(QWidget *)> commands = {};
        // For a dialog that stays open while its Esc does its work: whether it was done.
        std::function<bool(LoadState &)> escaped = {};
    };

    // Waits until the window is up: active, and framed where a window manager frames it.
    static void Settle(QWidget *window) {
        QApplication::processEvents();
        if (OnOffscreen())
            return;
        // A splash screen is neither framed nor activated. The waits are long for a loaded machine;
        // they end as soon as the window is up.
        if (window->windowType() != Qt::SplashScreen)
            (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == window && QApplication::focusWidget(); }, 8000);
        if (!(window->windowFlags() & Qt::FramelessWindowHint))
            (void)QTest::qWaitFor([&] { return Framed(window); }, 3000);
        // Until the window manager has carried out what the window asked for (a move after a
        // resize): the frame stays where it is for a while.
        QRect last = FrameOf(window);
        for (int quiet = 0, turns = 0; quiet < 2 && turns < 60; ++turns) {
            QTest::qWait(30);
            quiet = FrameOf(window) == last ? quiet + 1 : 0;
            last = FrameOf(window);
        }
    }

    // The size findings of a window once it is up. A window manager on a loaded machine may carry
    // out a move or resize the window asked for (and the program's answer to where it put the
    // window) later than Settle waits: what is found is looked at again as the window system
    // reports the window anew, until nothing is found or for a bounded while, so that only what
    // lasts is reported.
    static QStringList SettledSizeFindings(QWidget *window, const QString &when) {
        QStringList found = SizeFindings(window, when);
        if (found.isEmpty() || OnOffscreen())
            return found;
        (void)QTest::qWaitFor([&] { return SizeFindings(window, when).isEmpty(); }, 5000);
        return SizeFindings(window, when);
    }

    std::vector<Form> forms();
    // The prompter's message, input, file and print dialogs with their largest texts.
    std::vector<Form> standardBoxes();

    QString shots_;
};

std::vector<FormKeyboard::Form> FormKeyboard::forms() {
    // The upgrade screen's report pane shows a screenful of the report (after what), and each of
    // its caption lines ("caption : value") on one line as the view lays it out, where the line
    // is no wider than two fifths of the screen: the lines of the report's head and of its System
    // part. (The ISM tables' lines, their values at a far tab stop, may break on a small screen,
    // where the controls beside the pane need the rest of its width.)
    auto reportShown = [](QWidget *window, const QString &after) -> QStringList {
        const auto *report = window->findChild<QTextEdit *>(QStringLiteral("rchReport(0)"));
        const int lines = report->isVisibleTo(window) ? report->viewport()->height() / report->fontMetrics().lineSpacing() : 0;
        if (lines < kReportLines)
            return {QStringLiteral("%1 the report pane shows %2 lines of the report").arg(after).arg(lines)};
        // The report as it reads unbroken.
        const std::unique_ptr<QTextDocument> unbroken(report->document()->clone());
        unbroken->setTextWidth(QWIDGETSIZE_MAX);
        (void)unbroken->size();
        const int room = window->screen()->availableGeometry().width() * 2 / 5 - 2 * report->frameWidth() -
                         2 * static_cast<int>(report->document()->documentMargin()) - report->verticalScrollBar()->sizeHint().width();
        QStringList out;
        for (QTextBlock block = report->document()->begin(), whole = unbroken->begin(); block.isValid() && whole.isValid();
             block = block.next(), whole = whole.next()) {
            if (!block.text().contains(u"\t:\t") || !report->document()->documentLayout()->blockBoundingRect(block).isValid() ||
                block.layout()->lineCount() < 2 || whole.layout()->lineCount() != 1)
                continue;
            const qreal width = whole.layout()->lineAt(0).naturalTextWidth();
            if (width <= room)
                out << QStringLiteral("%1 the report pane (%2 px wide) breaks \"%3\" (%4 px) over %5 lines")
                           .arg(after)
                           .arg(report->width())
                           .arg(block.text().simplified())
                           .arg(qRound(width))
                           .arg(block.layout()->lineCount());
        }
        return out;
    };
    auto viewReport = [reportShown](QWidget *window) -> QStringList {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("cmdPreView"));
        button->setFocus();
        button->click();
        Settle(window);
        QStringList found = reportShown(window, QStringLiteral("after View Report"));
        // The button the user pressed stays in sight, whatever the controls did to make room.
        if (button->visibleRegion().boundingRect().height() < button->height())
            found << QStringLiteral("after View Report the button pressed is scrolled out of sight");
        return found;
    };
    return {
        {"main-window", Kind::Window,
         [](LoadState &state) {
             auto w = OpenMainWindow(state);
             return Opened{w, w.get()};
         }},
        {"system-defaults", Kind::Dialog,
         [this](LoadState &state) { return Show(std::make_shared<sys_defaults_scr>(state, locks_, sys_defaults_scr::Host{})); }},
        {"about", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<Signon_scr>(state)); }},
        {"load-options", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<frmLoadOptions>(state)); }},
        {"release-list", Kind::Question, [](LoadState &state) { return Show(std::make_shared<frmReleaseList>(state)); }},
        {"user-choice", Kind::Question,
         [](LoadState &state) {
             state.control.glUserChoiceMode = 1;
             return Show(std::make_shared<FrmUserChoice>(state));
         }},
        {"help", Kind::Window,
         [](LoadState &) {
             auto w = std::make_shared<HelpWindow>(helpapi::HelpFolder());
             w->showTopic(helpapi::ContentsTopic());
             return Show(w);
         }},
        {"password", Kind::Dialog,
         [](LoadState &) {
             return Show(std::make_shared<platform::ui::PasswordInputDialog>(QStringLiteral("Enter Password:"), QStringLiteral("Password")));
         }},
        {"font", Kind::Dialog,
         [](LoadState &) {
             platform::FontRequest request;
             request.title = QStringLiteral("Font");
             request.printerFontsOnly = false;
             return Show(std::make_shared<platform::ui::FontDialog>(request));
         }},
        {"warning-box", Kind::Question,
         [](LoadState &) {
             auto owner = std::make_shared<clsMsgBoxOK>();
             owner->sCaption = QStringLiteral("Trelvane v6.1 - VTG Trunk ISM");
             owner->sText = QStringLiteral("WARNING:  For all system types, Trelvane will only provision VTG Trunk ISMs.");
             owner->Show();
             return Opened{owner, ShownWindow(QStringLiteral("frmMain"))};
         }},
        {"acd-warning", Kind::Question,
         [](LoadState &) {
             auto owner = std::make_shared<clsMsgBoxOK>();
             owner->sCaption = QStringLiteral("Trelvane v6.1 - ACD Agents Wired For Allocation");
             owner->iFontColor = 255;
             owner->sText = QStringLiteral("WARNING:  the total number of ACD Agents on a system impacts the price when \r"
                                           "upgrading to a higher software service level. \r\r"
                                           "Please ensure that you have entered an accurate value as there will be no way\r"
                                           "to change this value without additional time and cost after the upgrade order is\r"
                                           "processed.");
             owner->Show();
             return Opened{owner, ShownWindow(QStringLiteral("frmMain"))};
         }},
        {"optional-features", Kind::Dialog,
         [](LoadState &) {
             auto pick = std::make_shared<clsFeaturePick>();
             pick->AddFeat(12, QStringLiteral("FEAT12"), true, QStringLiteral("Feature twelve"));
             pick->AddFeat(34, QStringLiteral("FEAT34"), true, QStringLiteral("Feature thirty-four"));
             pick->show();
             return Opened{pick, ShownWindow(QStringLiteral("frmFeaturePick"))};
         }},
        {"class-quantity", Kind::Dialog,
         [](LoadState &state) {
             struct Kept {
                 LoadContext context;
                 std::unique_ptr<frmCLASSquantity> form;
             };
             auto kept = std::make_shared<Kept>();
             kept->form = std::make_unique<frmCLASSquantity>(state, kept->context);
             kept->form->show();
             return Opened{kept, kept->form.get()};
         }},
        {"upgrade-screen", Kind::Window, [](LoadState &state) { return OpenUpgradeScreen(state); }, viewReport},
        {"upgrade-screen-split", Kind::Window, OpenUpgradeScreenWithSplitRow},
        {"upgrade-screen-maximised", Kind::Window, [](LoadState &state) { return OpenUpgradeScreen(state); },
         [reportShown](QWidget *window) -> QStringList {
             // Maximised, the report is always shown.
             window->showMaximized();
             Settle(window);
             (void)QTest::qWaitFor([&] { return window->isMaximized(); }, 3000);
             Settle(window);
             return reportShown(window, QStringLiteral("maximised,"));
         }},
        {"manual-order", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<order::ui::BuildTliWindow>(state)); }},
        {"compare-releases", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<pkgdiffscr>(state)); }},
        {"release-editor", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<frmCreateRls>(state, [] {})); }},
        {"ism-values", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<frmISMValues>(state)); }},
        {"ld22-screen", Kind::Window,
         [this](LoadState &state) {
             state.identity.gsReleaseIssue = QStringLiteral("19.32");
             return Show(std::make_shared<BuildLD22_scr>(state, grid_, fields_, BuildLD22_scr::Hooks{}));
         },
         // A save says which file it wrote under the grid.
         [](QWidget *window) -> QStringList {
             static_cast<BuildLD22_scr *>(window)->showSaveInfo(
                 ld22::SavedInfoText(QStringLiteral("/home/engineer/logs/ld22_MARSEILLE-NORD-BATIMENT-C.LOG")));
             return {};
         }},
        {"ld22-print", Kind::Dialog,
         [this](LoadState &state) { return Show(std::make_shared<print_screen>(state, &grid_, &changes_, QString())); }},
        {"ld22-capacity", Kind::Dialog,
         [this](LoadState &state) {
             return Show(std::make_shared<capacity_scr>(state, grid_, changes_, QStringLiteral("19.32"), QString()));
         }},
        {"ld22-add-package", Kind::Dialog,
         [this](LoadState &state) {
             // The release's features, whose rows the list shows under its header.
             for (int n = 0; n < 40; ++n)
                 state.ld22.gaFeatureMne << QStringLiteral("PK%1").arg(n);
             return Show(std::make_shared<addpkg_scr>(grid_, state.ld22.gaFeatureMne, changes_, QStringLiteral("19.32"),
                                                      state.env.gsAppTitle));
         }},
        {"ld22-view", Kind::Dialog,
         [](LoadState &state) { return Show(std::make_shared<view_scr>(state, QStringLiteral("Generic Systems"))); }},
        // As the extraction runs: the status panel says what the script waits for (the
        // extraction script's prompt "REQ" follows a line feed).
        {"terminal", Kind::Window, [](LoadState &state) { return Show(std::make_shared<frmTerminal>(state)); },
         [](QWidget *window) -> QStringList {
             auto *terminal = static_cast<frmTerminal *>(window);
             terminal->runParts().setStatus(QStringLiteral("Status: Waiting for \nREQ"));
             const QLabel *status = terminal->panel(QStringLiteral("Status"));
             const QSize need = status->sizeHint();
             if (need.width() > status->width() || need.height() > status->height())
                 return {QStringLiteral("the status panel (%1 x %2) cuts \"%3\"").arg(status->width()).arg(status->height()).arg(status->text())};
             return {};
         }},
        // Over the terminal, while a script runs. Esc is its Cancel: it stops the running script,
        // whose end takes the box away.
        {"cancel-box", Kind::Dialog,
         [](LoadState &state) {
             auto terminal = std::make_shared<frmTerminal>(state);
             terminal->show();
             QWidget *box = terminal->cancelBox();
             box->show();
             return Opened{terminal, box};
         },
         {}, [](LoadState &state) { return state.terminal.gbCancelSend; }},
        {"port-settings", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<frmPortSettings>(state)); }},
        {"modem", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<Modem_scr>(state)); }},
        {"address-book", Kind::Dialog, [](LoadState &state) { return Show(std::make_shared<address_book_scr>(state)); }},
        {"address-book-telnet", Kind::Dialog,
         [](LoadState &state) {
             state.terminal.gConnection.ConnType = 2;
             return Show(std::make_shared<address_book_scr>(state));
         }},
        {"connection-details", Kind::Dialog, [this](LoadState &state) { return Show(std::make_shared<frmProperty>(state, &owner_)); }},
        {"connection-details-telnet", Kind::Dialog,
         [this](LoadState &state) {
             state.terminal.gConnection.ConnType = 2;
             return Show(std::make_shared<frmProperty>(state, &owner_));
         }},
        // Shown as the terminal's script menu shows it: loaded, so that Esc cancels it.
        {"script-editor", Kind::Dialog,
         [](LoadState &) {
             auto editor = std::make_shared<frmDynaScript>();
             editor->showModeless();
             return Opened{editor, editor.get()};
         }},
    };
}

std::vector<FormKeyboard::Form> FormKeyboard::standardBoxes() {
    std::vector<Form> boxes;
    for (const StandardBox &box : StandardBoxes(dir_.path()))
        boxes.push_back({box.name, Kind::Dialog, [open = box.open](LoadState &) { return open(); }});
    return boxes;
}

// The screen is a laptop's 1366 x 768 at the desktop scale this run was started with (1, 1.25 or
// 1.5: each control is that many screen pixels wide for every pixel of the design).
TEST_F(FormKeyboard, everyWindowFitsTheScreenAndWorksFromTheKeyboard) {
    const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    std::vector<Form> all = forms();
    for (Form &box : standardBoxes())
        all.push_back(std::move(box));
    for (const Form &form : all) {
        const QString where = QStringLiteral("%1 at %2").arg(QString::fromLatin1(form.name)).arg(scale);
        SCOPED_TRACE(where.toStdString());
        QuietPrompter prompter;
        LoadState state;
        StartState(state);
        Opened opened = form.open(state);
        ASSERT_NE(opened.window, nullptr);
        QWidget *window = opened.window;
        Settle(window);
        ASSERT_TRUE(window->isVisible());
        QStringList found = SettledSizeFindings(window, QStringLiteral("opening"));
        if (!shots_.isEmpty()) {
            const QString shot = QStringLiteral("%1/%2-%3.png").arg(shots_, QString::fromLatin1(form.name)).arg(scale);
            EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();
        }
        found << AccessKeyFindings(window) << CommandsWithoutAccessKey(window) << UnlabelledInputs(window) << EmptyRows(window)
              << BrokenLines(window) << HiddenFolders(window);
        if (form.kind != Kind::Window)
            found << FirstFocusFindings(window);
        if (form.commands) {
            found << form.commands(window);
            Settle(window);
            found << SettledSizeFindings(window, QStringLiteral("after its commands")) << ScrolledOutOfSight(window);
            if (!shots_.isEmpty()) {
                const QString shot = QStringLiteral("%1/%2-%3-commands.png").arg(shots_, QString::fromLatin1(form.name)).arg(scale);
                EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();
            }
        }
        // A question Esc raises (the values are not consistent: close all the same?) is agreed to.
        prompter.agree = true;
        if (form.kind == Kind::Dialog)
            found << EscapeFindings(window, form.escaped ? std::function<bool()>([&] { return form.escaped(state); }) : nullptr);
        for (const QString &line : found)
            ADD_FAILURE() << where.toStdString() << ": " << line.toStdString();
        window->close();
        opened.keep.reset();
        QApplication::processEvents();
    }
}

}  // namespace
