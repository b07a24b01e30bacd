// Every form opened as the program opens it, at the desktop's default font and at 1.25 and 1.5
// times that size: no label, button, check box, radio button or group box is narrower than its
// caption (a word-wrapped label no lower than its lines), every value box and panel shows its
// largest value whole, no two controls side by side draw their texts over each other, no control
// sticks out of the window, and the window lies on the screen. The forms are drawn into PNG files
// too (into $TRELVANE_SCREENSHOT_DIR when it is set) so that they can be looked at.
#include "FormsFixture.h"
#include "analysis/ui/frmCLASSquantity.h"
#include "analysis/ui/frmISMValues.h"
#include "dialogs/ui/FrmUserChoice.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "dialogs/ui/frmReleaseList.h"
#include "load/FbpLoadDriver.h"
#include "ld22/ui/BuildLD22_scr.h"
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"
#include "ld22/ui/view_scr.h"
#include "order/ui/frmBuildTLI.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/PasswordInput.h"
#include "platform/ui/WindowCare.h"
#include "refdata/ui/frmCreateRls.h"
#include "rules/clsISM.h"
#include "refdata/StartupTables.h"
#include "reports/ui/pkgdiffscr.h"
#include "shell/SystemDefaults.h"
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
#include "terminal/ui/frmPortSettings.h"
#include "terminal/ui/frmProperty.h"
#include "terminal/ui/frmTerminal.h"
#include "termscripts/clsDynaScript.h"
#include "termscripts/ui/frmDynaScript.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace formstest;

// Set on a box of free text that scrolls (see Largest below).
constexpr char kScrollsProperty[] = "formsTestScrolls";

// The widgets inside a list, a text box, a combo box or a spin box are theirs to draw. A panel of
// controls that scrolls (a scroll area's widget) is the form's own.
bool Inner(const QWidget *w, const QWidget *window) {
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if ((qobject_cast<const QAbstractScrollArea *>(p) && !qobject_cast<const QScrollArea *>(p)) ||
            qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    return false;
}

// Where a control must lie whole: the panel it scrolls on, or the window.
QRect Inside(const QWidget *w, QWidget *window) {
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto *area = qobject_cast<const QScrollArea *>(p); area && area->widget())
            return QRect(area->widget()->mapTo(window, QPoint(0, 0)), area->widget()->size());
    return window->rect();
}

QString Caption(QString text) {
    // "&&" is an ampersand, a single "&" marks the accelerator and is not drawn.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

int WidestLine(const QFontMetrics &fm, const QString &text) {
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// What is wrong with how window shows its captions: one line for each control that is cut.
QStringList CutCaptions(QWidget *window) {
    QStringList cut;
    auto name = [](const QWidget *w, const QString &text) {
        return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window) || Inner(w, window))
            continue;
        QString text;
        int needWidth = 0;
        int needHeight = 0;
        int width = w->width();
        int height = w->height();
        const QFontMetrics fm = w->fontMetrics();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            width = room.width();
            height = room.height();
            if (label->wordWrap()) {
                needHeight = label->heightForWidth(label->width());
                height = label->height();
                // A word (a path) wider than the label is not wrapped: it runs past the edge.
                for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    needWidth = std::max(needWidth, fm.horizontalAdvance(word));
            } else if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(label->font());
                doc.setDocumentMargin(0);
                doc.setHtml(text);
                needWidth = static_cast<int>(doc.idealWidth());
            } else {
                const QString shown = label->buddy() || label->textFormat() != Qt::PlainText ? Caption(text) : text;
                needWidth = WidestLine(fm, shown);
                needHeight = fm.height();
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty() || (!qobject_cast<QPushButton *>(w) && !qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w)))
                continue;
            needWidth = std::max(WidestLine(fm, Caption(text)), button->sizeHint().width());
            needHeight = fm.height();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            text = edit->text();
            if (text.isEmpty() || edit->echoMode() != QLineEdit::Normal)
                continue;
            const QRect room = platform::ui::LineEditTextRoom(edit);
            width = room.width();
            height = room.height();
            needWidth = edit->property(kScrollsProperty).toBool() ? 0 : fm.horizontalAdvance(text);
            needHeight = fm.height();
        } else if (auto *view = qobject_cast<QTextEdit *>(w); view && view->isReadOnly() && !view->document()->isEmpty()) {
            // A text shown in a view: every line within its width, and all of them in sight or
            // reached with the scroll bar.
            text = view->toPlainText().section(u'\n', 0, 0);
            const QSizeF doc = view->document()->size();
            width = view->viewport()->width();
            height = view->viewport()->height();
            needWidth = static_cast<int>(doc.width());
            if (!view->verticalScrollBar()->isVisible())
                needHeight = static_cast<int>(doc.height());
        } else if (auto *list = qobject_cast<QListWidget *>(w); list && list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
            // Every item of a list whole: one that must be scrolled sideways to is cut too.
            width = list->viewport()->width();
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem *item = list->item(i);
                const int need = list->fontMetrics().horizontalAdvance(item->text()) + 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
                if (need > needWidth) {
                    needWidth = need;
                    text = item->text();
                }
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            text = group->title();
            if (text.isEmpty())
                continue;
            needWidth = fm.horizontalAdvance(Caption(text));
        } else {
            continue;
        }
        if (needWidth > width || needHeight > height)
            cut << name(w, text) + QStringLiteral(": %1 x %2 for %3 x %4").arg(width).arg(height).arg(needWidth).arg(needHeight);
        // A control pushed past the edge of the window (or of the panel it scrolls on) is cut as well.
        const QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!Inside(w, window).contains(shown))
            cut << name(w, text) + QStringLiteral(": sticks out of the window");
    }
    return cut;
}

// Where a control draws its text: a label its text's lines where its alignment puts them; a box,
// a button, a list or a bar the whole of itself. An empty rectangle for a control that draws no
// text of its own (a container, an empty label, a picture).
QRect TextArea(const QWidget *w) {
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap() || (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText))
            return room;
        const QFontMetrics fm = label->fontMetrics();
        const QString shown = label->buddy() ? Caption(label->text()) : label->text();
        const QSize size(WidestLine(fm, shown), fm.height() * static_cast<int>(shown.count(u'\n') + 1));
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size.boundedTo(room.size()), room);
    }
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractButton *>(w) ||
        qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
        qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QProgressBar *>(w))
        return w->rect();
    return {};
}

// Two controls of one container whose texts lie over each other: one line for each pair.
QStringList OverlappingTexts(QWidget *window) {
    QStringList found;
    QHash<QWidget *, QList<QWidget *>> byParent;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window && w->isVisibleTo(window) && !Inner(w, window) && !TextArea(w).isEmpty())
            byParent[w->parentWidget()].append(w);
    for (const QList<QWidget *> &siblings : std::as_const(byParent)) {
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            for (qsizetype j = i + 1; j < siblings.size(); ++j) {
                QWidget *a = siblings[i];
                QWidget *b = siblings[j];
                const QRect ra = TextArea(a).translated(a->pos());
                const QRect rb = TextArea(b).translated(b->pos());
                if (ra.intersects(rb))
                    found << QStringLiteral("%1 and %2 overlap: %3,%4 %5x%6 and %7,%8 %9x%10")
                                 .arg(a->objectName(), b->objectName())
                                 .arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
                                 .arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height());
            }
        }
    }
    return found;
}

// The largest value a box or panel of a form shows: its objectName and the text. A box of free
// text (a file name, a path) has no largest value and scrolls: it is given a typical one, and only
// its height is checked.
struct Largest {
    const char *name;
    QString text;
    bool scrolls = false;
};
constexpr bool kScrolls = true;

// A box or panel whose text the program or the user sets: every line edit, and every label that
// is empty when the form opens or has a sunken or plain frame (a value panel).
bool ShowsValues(const QWidget *w) {
    if (qobject_cast<const QLineEdit *>(w))
        return true;
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!label || !label->pixmap().isNull())
        return false;
    return label->text().isEmpty() || (label->frameShape() != QFrame::NoFrame && label->frameShadow() != QFrame::Raised);
}

// Puts its largest value in each box and panel of the table; one line for each name the form does
// not have, and one for each value box of the form that the table leaves out.
QStringList ShowLargest(QWidget *window, const std::vector<Largest> &values) {
    QStringList wrong;
    QSet<QString> named;
    for (const Largest &v : values) {
        const QString name = QString::fromLatin1(v.name);
        named.insert(name);
        QWidget *w = nullptr;
        for (QWidget *c : window->findChildren<QWidget *>(name))
            if (c->window() == window)
                w = c;
        if (w)
            w->setProperty(kScrollsProperty, v.scrolls);
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(v.text);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(v.text);
        else
            wrong << QStringLiteral("no box or panel %1").arg(name);
    }
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window && w->isVisibleTo(window) && !Inner(w, window) && ShowsValues(w) &&
            !named.contains(w->objectName()))
            wrong << QStringLiteral("no largest value for %1").arg(w->objectName());
    return wrong;
}

// Values of several forms: the longest site location, release, machine type, site id, CPU.
const QString kSite = QStringLiteral("Australia/NewZealand");
const QString kReleaseText = QStringLiteral("25.40.999");
const QString kMachine = QStringLiteral("Vanta 34C Mini");
const QString kSiteId = QStringLiteral("999999999");
const QString kCpu = QStringLiteral("Vanta 34/34E CPU");
const QString kIsm = QStringLiteral("32767");          // an ISM value at its largest limit
const QString kFileName = QStringLiteral("/home/ada/Documents/site-one.LOG");

// The details of the upgrade screen with their largest values, and the values of its boxes.
std::vector<Largest> UpgradeValues(std::vector<Largest> boxes) {
    std::vector<Largest> values{{"plReleaseText", kReleaseText},
                                {"plSystemIDText", kSiteId},
                                {"plGenericText", QStringLiteral("99")},
                                {"plSystemTypeText", kMachine},
                                {"plCPUText", kCpu}};
    values.insert(values.end(), boxes.begin(), boxes.end());
    return values;
}

class FormCaptions : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        defaultFont_ = QApplication::font();
        shots_ = qEnvironmentVariableIsSet("TRELVANE_SCREENSHOT_DIR") ? qEnvironmentVariable("TRELVANE_SCREENSHOT_DIR")
                                                                      : dir_.filePath(QStringLiteral("shots"));
        QDir().mkpath(shots_);
    }
    void TearDown() override {
        QApplication::setFont(defaultFont_);
        FormsTest::TearDown();
    }

    struct Form {
        const char *name;
        std::function<Opened(LoadState &)> open;
        std::vector<Largest> values = {};   // every value box and panel shown, with its largest value
        bool filled = false;                // opened with its largest texts already in place
        // What the form shows once it works: run after the largest values are in, before the check.
        std::function<void(QWidget *)> working = {};
    };

    // Opens each form at each font size and collects what is cut or off the screen.
    void checkAll(const std::vector<Form> &forms) {
        for (const double scale : {1.0, 1.25, 1.5}) {
            QFont font = defaultFont_;
            font.setPointSizeF(defaultFont_.pointSizeF() * scale);
            QApplication::setFont(font);
            for (const Form &form : forms) {
                SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromLatin1(form.name)).arg(scale).toStdString());
                QuietPrompter prompter;
                LoadState state;
                StartState(state);
                Opened opened = form.open(state);
                ASSERT_NE(opened.window, nullptr);
                QWidget *window = opened.window;
                QApplication::processEvents();
                ASSERT_TRUE(window->isVisible());
                if (form.filled) {
                    for (const Largest &v : form.values)
                        for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(v.name)))
                            w->setProperty(kScrollsProperty, v.scrolls);
                } else {
                    for (const QString &line : ShowLargest(window, form.values))
                        ADD_FAILURE() << line.toStdString();
                }
                if (form.working)
                    form.working(window);
                QApplication::processEvents();
                for (const QString &line : CutCaptions(window) + OverlappingTexts(window))
                    ADD_FAILURE() << line.toStdString();
                const QRect screen = window->screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(window->frameGeometry()))
                    << "window at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " size "
                    << window->frameGeometry().width() << " x " << window->frameGeometry().height() << " on " << screen.width() << " x " << screen.height();
                if (scale != 1.25)
                    window->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots_, QString::fromLatin1(form.name)).arg(scale));
                window->close();
                opened.keep.reset();
                QApplication::processEvents();
            }
        }
    }

    QFont defaultFont_;
    QString shots_;
};

TEST_F(FormCaptions, theMainWindowAndItsDialogsShowEveryCaptionWhole) {
    checkAll({
        {"main-window",
         [](LoadState &state) {
             auto w = OpenMainWindow(state);
             return Opened{w, w.get()};
         },
         {{"Dayte", QStringLiteral("28 - 08 - 2026")},
          {"customer_name", kSite},
          {"status_line", QStringLiteral("Click to electronically extract a LOG file from a Quorvel 1")}}},
        {"main-window-loading",
         [](LoadState &state) {
             // A long load in progress after an earlier one: the details panel and the wait panel.
             auto w = OpenMainWindow(state);
             w->detailsPanel()->show();
             w->showWaitPanel(true);
             w->setLoadStatus(QStringLiteral("Loading data"));
             return Opened{w, w.get()};
         },
         {{"Dayte", QStringLiteral("28 - 08 - 2026")},
          {"customer_name", kSite},
          {"status_line", QStringLiteral("Click to electronically extract a LOG file from a Quorvel 1")},
          {"pnlRelease", kReleaseText},
          {"pnlGeneric", QStringLiteral("99")},
          {"pnlSystem", kMachine},
          {"pnlSiteId", kSiteId},
          {"lbuserInfo1", QStringLiteral("Trelvane 6.1 is loading an QX 8500 Rls 4 Site Survey on Release 25.40")},
          // The file as the wait panel shows it: at most 39 characters.
          {"lbuserInfo2", TLMAIN::WaitPanelFileText(QStringLiteral("/home/ada/Documents/UPGRADES/MARSEILLE-NORD/SITE-2026-03.LOG"))},
          {"lbuserInfo3", QStringLiteral("Please, Wait...")},
          {"lbuserInfoStatusLoading", QStringLiteral("Commenting LOG file")}}},
        {"system-defaults",
         [this](LoadState &state) {
             auto w = std::make_shared<sys_defaults_scr>(state, locks_, sys_defaults_scr::Host{});
             return Show(w);
         },
         {{"outputext", QStringLiteral("LOG")}, {"txtPrintFont", QStringLiteral("DejaVu Sans Mono")}, {"txtMaxBufferSearch", QStringLiteral("999999")}}},
        {"about", [](LoadState &state) { return Show(std::make_shared<Signon_scr>(state)); },
         {{"Label2", QStringLiteral("Patch 6.1.4")}}},
        {"load-options", [](LoadState &state) { return Show(std::make_shared<frmLoadOptions>(state)); },
         {{"txtFilename", QStringLiteral("short-release-19.LOG"), kScrolls}}},
        {"release-list", [](LoadState &state) { return Show(std::make_shared<frmReleaseList>(state)); }},
        {"user-choice",
         [](LoadState &state) {
             state.control.glUserChoiceMode = 1;
             return Show(std::make_shared<FrmUserChoice>(state));
         }},
        {"help",
         [this](LoadState &) {
             // Asked for from a small window low on the screen: the help opens over its middle.
             const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
             owner_.setGeometry(screen.left() + 20, screen.bottom() - 140, 300, 120);
             owner_.show();
             auto w = std::make_shared<HelpWindow>(helpapi::HelpFolder());
             w->belongTo(&owner_);
             w->showTopic(helpapi::ContentsTopic());
             return Show(w);
         }},
        {"password", [](LoadState &) {
             return Show(std::make_shared<platform::ui::PasswordInputDialog>(QStringLiteral("Enter the administrator password"),
                                                                QStringLiteral("System Defaults")));
         },
         {{"txtPassword", QStringLiteral("password")}}},
    });
}

TEST_F(FormCaptions, systemDefaultsShowsTheUsersDetailsWhole) {
    for (const double scale : {1.0, 1.25, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = defaultFont_;
        font.setPointSizeF(defaultFont_.pointSizeF() * scale);
        QApplication::setFont(font);
        QuietPrompter prompter;
        LoadState state;
        StartState(state);
        shell::AdminLocks locks;
        sys_defaults_scr window(state, locks, sys_defaults_scr::Host{});
        window.show();
        QApplication::processEvents();
        const auto *details = window.findChild<QPlainTextEdit *>(QStringLiteral("txtUserDetails"));
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->toPlainText().toStdString(),
                  "Annabel Examplewoman-Smythe\nExample Telecommunications Ltd\nannabel.examplewoman@example.org");
        window.close();
    }
}

TEST_F(FormCaptions, theWarningBoxesShowTheirWholeText) {
    // The upgrade screen's warnings in the topmost OK box.
    const QString vtg = QStringLiteral(
        "WARNING:  For all system types, Trelvane will only provision VTG Trunk ISMs when the VTG trunk cards are installed "
        "in the system.  The cards do not need to be fully programmed, but must be accessible by a LD 32 IDC.\r"
        "If you proceed without VTG cards installed, then VTG Trunk software licenses (ISMs) will need to be purchased "
        "when these devices are installed on the system.");
    const QString acd = QStringLiteral(
        "WARNING:  the total number of ACD Agents on a system impacts the price when \rupgrading to a higher software "
        "service level. \r\rPlease ensure that you have entered an accurate value as there will be no way\rto change "
        "this value without additional time and cost after the upgrade order is\rprocessed.");
    auto box = [](const QString &caption, const QString &text) {
        return [caption, text](LoadState &) {
            auto owner = std::make_shared<clsMsgBoxOK>();
            owner->sCaption = caption;
            owner->sText = text;
            owner->eIcon = static_cast<int16_t>(owner->eMsgBoxIconStyle.msgboxokIconExclamation());
            owner->Show();
            return Opened{owner, ShownWindow(QStringLiteral("frmMain"))};
        };
    };
    checkAll({{"warning-vtg", box(QStringLiteral("Trelvane v6.1 - VTG Trunk ISM"), vtg)},
              {"warning-acd", box(QStringLiteral("Trelvane v6.1 - ACD Agents Wired For Allocation"), acd)}});
}

TEST_F(FormCaptions, theStandardBoxesShowTheirWholeText) {
    std::vector<Form> boxes;
    for (const StandardBox &box : StandardBoxes(dir_.path()))
        // The boxes where a file's name or path is typed scroll.
        boxes.push_back({box.name, [open = box.open](LoadState &) { return open(); },
                         {{"fileNameEdit", {}, kScrolls}, {"filename", {}, kScrolls}}, true});
    checkAll(boxes);
}

TEST_F(FormCaptions, theUpgradeAndOrderFormsShowEveryCaptionWhole) {
    checkAll({
        {"upgrade-screen", [](LoadState &state) { return OpenUpgradeScreen(state); },
         // France: slots of 16 ports each; the product of a count beside it.
         UpgradeValues({{"txtWiredForToAllocate", QStringLiteral("999999")},
          {"txtDigitalAllocated", kIsm},
          {"plDigitalAllocatedTotal", QStringLiteral("524272")},
          {"txtAnalogueAllocated", kIsm},
          {"plAnalogueAllocatedTotal", QStringLiteral("524272")},
          {"txtNotAllocated", QStringLiteral("999999")}})},
        {"upgrade-screen-tns",
         [](LoadState &state) {
             // The US: spare TNs, one each, and the CLASS row for a system with CLASS sets.
             return OpenUpgradeScreen(state, ClassSetsIn(QStringLiteral("US")));
         },
         UpgradeValues({{"txtWiredForToAllocate", QStringLiteral("999999")},
                        {"txtDigitalAllocated", kIsm},
                        {"txtAnalogueAllocated", kIsm},
                        {"txtCLASSAllocated", kIsm},
                        {"txtNotAllocated", QStringLiteral("999999")}})},
        {"upgrade-screen-canada",
         [](LoadState &state) {
             // Canada: slots, CLASS sets (the analogue product in its own panel) and wired-for ACD
             // agents.
             return OpenUpgradeScreen(state, ClassSetsIn(QStringLiteral("Canada")));
         },
         UpgradeValues({{"txtWiredForToAllocate", QStringLiteral("999999")},
                        {"txtDigitalAllocated", kIsm},
                        {"plDigitalAllocatedTotal", QStringLiteral("524272")},
                        {"txtAnalogueAllocated", kIsm},
                        {"plAnalogueAllocatedTotalTemp", QStringLiteral("524272")},
                        {"txtAcdAgentAllocated", kIsm},
                        {"lbAcdAgenttoAlloc", QStringLiteral("Max. 999999")},
                        {"txtNotAllocated", QStringLiteral("999999")}})},
        {"upgrade-screen-canada-split",
         [](LoadState &state) { return OpenUpgradeScreenWithSplitRow(state); },
         UpgradeValues({{"txtWiredForToAllocate", QStringLiteral("999999")},
                        {"txtDigitalAllocated", kIsm},
                        {"plDigitalAllocatedTotal", QStringLiteral("524272")},
                        {"txtAnalogueAllocated", kIsm},
                        {"plAnalogueAllocatedTotalTemp", QStringLiteral("524272")},
                        {"plSplitAnal1", QStringLiteral("Allocate 524272 wired for analog ports as")},
                        {"txtSplitForAnalog", QStringLiteral("524272")},
                        {"txtSplitForCLASS", QStringLiteral("524272")},
                        {"txtAcdAgentAllocated", kIsm},
                        {"lbAcdAgenttoAlloc", QStringLiteral("Max. 999999")},
                        {"txtNotAllocated", QStringLiteral("999999")}})},
        {"manual-order", [](LoadState &state) { return Show(std::make_shared<order::ui::BuildTliWindow>(state)); },
         {{"txtAnalogUserISMs", kIsm},     {"txtDigitalUserISMs", kIsm},    {"txtIPUserISMs", kIsm},
          {"txtDECTUserISMs", kIsm},       {"txtDECTVisitorUserISMs", kIsm}, {"txtACDAgentISMs", kIsm},
          {"txtCLASSISMs", kIsm},          {"txtBasicIPUserISMs", kIsm},    {"txtRANCONISMs", kIsm},
          {"txtMUSCONISMs", kIsm},         {"txtVTGISDNTrunkISMs", kIsm},   {"txtSurvivabilityISMs", kIsm},
          {"txtPCAISMs", kIsm},            {"txtH323AccessPortISMs", kIsm}, {"txtASTISMs", kIsm},
          {"txtSIPAccessPortISMs", kIsm}}},
        {"compare-releases", [](LoadState &state) { return Show(std::make_shared<pkgdiffscr>(state)); },
         {{"current_release", QStringLiteral("25.40")}}},
        {"compare-releases-compared",
         [](LoadState &state) {
             // Opened as the LD22 screen opens it, its releases listed.
             auto w = std::make_shared<pkgdiffscr>(state);
             modTools::ControlItems<QComboBox> items(*w->requiredRelease());
             modTools::FillReleaseList(state.env, items);
             w->requiredRelease()->model()->sort(0);
             return Show(w);
         },
         {{"current_release", QStringLiteral("25.40")}}, false,
         [](QWidget *window) {
             // The newest release compared with the oldest: the frames show with their results'
             // captions, and the most dropped features.
             auto *required = window->findChild<QComboBox *>(QStringLiteral("required_release"));
             window->findChild<QLabel *>(QStringLiteral("current_release"))->setText(required->itemText(required->count() - 1));
             required->setCurrentIndex(required->findText(QStringLiteral("15.30")));
             window->findChild<QPushButton *>(QStringLiteral("cmd_compare"))->click();
             EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("fraDropped"))->isVisible());
         }},
        {"release-editor",
         [](LoadState &state) { return Show(std::make_shared<frmCreateRls>(state, [] {})); },
         {{"new_rel_txt", QStringLiteral("25.40")}, {"status_line", QStringLiteral("Back-up completed successfully")}}},
        {"ism-values", [](LoadState &state) { return Show(std::make_shared<frmISMValues>(state)); },
         {{"txtRelease", kReleaseText}, {"txtSiteId", kSiteId},       {"txtGeneric", QStringLiteral("99")},
          {"txtTNStot", kIsm},          {"txtTNSleft", kIsm},         {"txtTNSused", kIsm},
          {"txtAGNTtot", kIsm},         {"txtAGNTleft", kIsm},        {"txtAGNTused", kIsm},
          {"txtMUSCONtot", kIsm},       {"txtMUSCONleft", kIsm},      {"txtMUSCONused", kIsm},
          {"txtRANtot", kIsm},          {"txtRANleft", kIsm},         {"txtRANused", kIsm}}},
    });
}

TEST_F(FormCaptions, theLd22FormsShowEveryCaptionWhole) {
    checkAll({
        {"ld22-screen",
         [this](LoadState &state) {
             state.identity.gsReleaseIssue = QStringLiteral("19.32");
             return Show(std::make_shared<BuildLD22_scr>(state, grid_, fields_, BuildLD22_scr::Hooks{}));
         },
         {{"lbrelease", QStringLiteral("19.32")}, {"PkgIndexMarker", QStringLiteral(" 999")}}},
        {"ld22-print", [this](LoadState &state) { return Show(std::make_shared<print_screen>(state, &grid_, &changes_, QString())); }},
        {"ld22-capacity",
         [this](LoadState &state) {
             return Show(std::make_shared<capacity_scr>(state, grid_, changes_, QStringLiteral("19.32"), QString()));
         },
         {{"package_txt", QStringLiteral("999")}, {"memory_panel", QStringLiteral("99999.9")}, {"datarecs_panel", QStringLiteral("99999.9")}}},
        {"ld22-add-package",
         [this](LoadState &state) {
             return Show(std::make_shared<addpkg_scr>(grid_, state.ld22.gaFeatureMne, changes_, QStringLiteral("19.32"),
                                                       state.env.gsAppTitle));
         },
         {{"package_txt", QStringLiteral("999")}}},
        {"ld22-view", [](LoadState &state) { return Show(std::make_shared<view_scr>(state, QStringLiteral("Generic Systems"))); },
         {{"txtLine", QStringLiteral("19  Vanta 89  CP PII  KXCP19AA")}}},
    });
}

TEST_F(FormCaptions, theTerminalFormsShowEveryCaptionWhole) {
    checkAll({
        {"terminal",
         [](LoadState &state) {
             auto w = std::make_shared<frmTerminal>(state);
             return Show(w);
         },
         {{"Status", QStringLiteral("To exit, press '+++' then ATH")},
          {"Settings", QStringLiteral("Settings: 115200,8,N,2")},
          {"Port", QStringLiteral("COM99")},
          {"ConnectTime", QStringLiteral("99:59:59 ")}}},
        {"port-settings", [](LoadState &state) { return Show(std::make_shared<frmPortSettings>(state)); }},
        {"modem", [](LoadState &state) { return Show(std::make_shared<Modem_scr>(state)); },
         {{"dial_pre", QStringLiteral("ATDT")}, {"dial_suf", QStringLiteral("^M")}, {"hangup_pre", QStringLiteral("+++")},
          {"hangup_suf", QStringLiteral("ATH0^M")}, {"originate", QStringLiteral("AT&F E0 V1 X4 S0=0^M")},
          {"GuardTime", QStringLiteral("255")}}},
        {"address-book", [](LoadState &state) { return Show(std::make_shared<address_book_scr>(state)); },
         {{"txtCust_Phone", QStringLiteral("0033145678901")},
          {"txtLoginID", QStringLiteral("ADMIN2")},
          {"txtPwd", QStringLiteral("0000")},
          {"txtCustomField1", QStringLiteral("PARIS NORTH")},
          {"txtCustomField2", QStringLiteral("PARIS NORTH")},
          {"lbEmulation", QStringLiteral("VT220-8 Bits")},
          {"lbPortModem", QStringLiteral("Direct to Com4")},
          {"status_bar", QStringLiteral("Encrypted information saved in the bookmark - Use it for Scripts")}}},
        {"terminal-properties",
         [this](LoadState &state) {
             return Show(std::make_shared<frmProperty>(state, &owner_));
         },
         {{"txtUserID", QStringLiteral("ADMIN2")},
          {"txtPass", QStringLiteral("0000")},
          {"phone_no", QStringLiteral("0033145678901")},
          {"retrieved_file_name", kFileName, kScrolls},
          {"Panel1", QStringLiteral("Press <enter> to select a LOG File")}}},
        {"terminal-properties-modem-after-telnet",
         [this](LoadState &state) {
             // Opened on a telnet connection: the number's box appears only when Modem is chosen.
             state.terminal.gConnection.ConnType = 2;
             auto w = std::make_shared<frmProperty>(state, &owner_);
             w->show();
             QApplication::processEvents();
             w->findChild<QAbstractButton *>(QStringLiteral("optCommType(0)"))->click();
             return Opened{w, w.get()};
         },
         {{"txtUserID", QStringLiteral("ADMIN2")},
          {"txtPass", QStringLiteral("0000")},
          {"phone_no", QStringLiteral("0033145678901")},
          {"retrieved_file_name", kFileName, kScrolls},
          {"Panel1", QStringLiteral("Press <enter> to select a LOG File")}}},
        {"script-editor",
         [](LoadState &) {
             // As the terminal opens it: its special commands listed.
             auto scripts = std::make_shared<clsDynaScript>(termscripts::ui::MakeEditorWindow);
             scripts->loadDynaArray();
             scripts->show();
             return Opened{scripts, dynamic_cast<frmDynaScript *>(scripts->m_FrmInterface.get())};
         },
         {{"txtCommand", QStringLiteral("LD 22")}, {"txtPrompt", QStringLiteral("REQ")}}},
    });
}

}  // namespace
