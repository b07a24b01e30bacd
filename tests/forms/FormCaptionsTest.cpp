// Every form opened as the program opens it, at the desktop's default font and at 1.25 and 1.5
// times that size: no label, button, check box, radio button or group box is narrower than its
// caption (a word-wrapped label no lower than its lines), no control sticks out of the window,
// and the window lies on the screen. The forms are drawn into PNG files too (into
// $TRELVANE_SCREENSHOT_DIR when it is set) so that they can be looked at.
#include "analysis/ui/frmCLASSquantity.h"
#include "analysis/ui/frmISMValues.h"
#include "dialogs/ui/FrmUserChoice.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "dialogs/ui/frmReleaseList.h"
#include "ld22/PackageGrid.h"
#include "ld22/ui/BuildLD22_scr.h"
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"
#include "ld22/ui/view_scr.h"
#include "order/ui/frmBuildTLI.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Paths.h"
#include "support/SilentPrompter.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/PasswordInput.h"
#include "platform/ui/WindowCare.h"
#include "refdata/RefDatabases.h"
#include "refdata/ui/frmCreateRls.h"
#include "reports/ui/pkgdiffscr.h"
#include "shell/Startup.h"
#include "shell/SystemDefaults.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/Signon_scr.h"
#include "shell/ui/frmLoadOptions.h"
#include "shell/ui/sys_defaults_scr.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "terminal/ui/Modem_scr.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmCancelSend.h"
#include "terminal/ui/frmPortSettings.h"
#include "terminal/ui/frmProperty.h"
#include "terminal/ui/frmTerminal.h"
#include "termscripts/ui/frmDynaScript.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Answers every question the forms ask while they open: OK, or a cancel.
class QuietPrompter : public testsupport::SilentPrompter {
public:
    platform::Answer message(const platform::MessageRequest &r) override {
        return r.buttons == platform::Buttons::OK ? platform::Answer::OK : platform::Answer::Cancel;
    }
};

// The widgets inside a scrolled area, a combo box or a spin box are theirs to draw.
bool Inner(const QWidget *w, const QWidget *window) {
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    return false;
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
    const QRect inside = window->rect();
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
        // A control pushed past the edge of the window is cut as well.
        const QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(shown))
            cut << name(w, text) + QStringLiteral(": sticks out of the window");
    }
    return cut;
}

class FormCaptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::InstallWindowCare(*qApp); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        user_.emplace(dir_.filePath(QStringLiteral("user")));
        defaultFont_ = QApplication::font();
        shots_ = qEnvironmentVariableIsSet("TRELVANE_SCREENSHOT_DIR") ? qEnvironmentVariable("TRELVANE_SCREENSHOT_DIR")
                                                                      : dir_.filePath(QStringLiteral("shots"));
        QDir().mkpath(shots_);
        // The settings an earlier run leaves: a site and the user's details.
        using namespace shell::defaults;
        platform::Settings::save(kEnvironment, kSite61, TLMAIN::EncodeSiteSetting(QStringLiteral("Australia/NewZealand")));
        platform::Settings::save(kEnvironment, kUserName, QStringLiteral("Annabel Examplewoman-Smythe"));
        platform::Settings::save(kEnvironment, kUserCompany, QStringLiteral("Example Telecommunications Ltd"));
        platform::Settings::save(kEnvironment, kUserEmailAddress, QStringLiteral("annabel.examplewoman@example.org"));
    }
    void TearDown() override {
        QApplication::setFont(defaultFont_);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }

    // A load state as the program's start leaves it: the delivered databases and a site.
    static void startState(LoadState &state) {
        shell::InitEnvironment(state);
        state.region.gsRegion = QStringLiteral("NA");
        state.identity.gsReleaseIssue = QStringLiteral("24.25");
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    }

    // A form as opened: what keeps it alive, and its window.
    struct Opened {
        std::shared_ptr<void> keep;
        QWidget *window = nullptr;
    };
    struct Form {
        const char *name;
        std::function<Opened(LoadState &)> open;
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
                startState(state);
                Opened opened = form.open(state);
                ASSERT_NE(opened.window, nullptr);
                QWidget *window = opened.window;
                QApplication::processEvents();
                ASSERT_TRUE(window->isVisible());
                for (const QString &line : CutCaptions(window))
                    ADD_FAILURE() << line.toStdString();
                const QRect screen = window->screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(window->frameGeometry()))
                    << "window at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " size "
                    << window->frameGeometry().width() << " x " << window->frameGeometry().height();
                if (scale != 1.25)
                    window->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots_, QString::fromLatin1(form.name)).arg(scale));
                window->close();
                opened.keep.reset();
                QApplication::processEvents();
            }
        }
    }

    template <typename T>
    static Opened Shown(std::shared_ptr<T> form) {
        form->QWidget::show();
        return {form, form.get()};
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> user_;
    QFont defaultFont_;
    QString shots_;
    // What some forms are opened with: the window that asks, the locks, the LD22 package grid.
    QWidget owner_;
    shell::AdminLocks locks_;
    ld22::PackageGrid grid_;
    ld22::ScreenFields fields_;
    QStringList changes_;
};

TEST_F(FormCaptions, theMainWindowAndItsDialogsShowEveryCaptionWhole) {
    checkAll({
        {"main-window",
         [](LoadState &state) {
             auto w = std::make_shared<Order_scr>(state);
             w->Form_Load({});
             w->show();
             w->Form_Activate();
             return Opened{w, w.get()};
         }},
        {"system-defaults",
         [this](LoadState &state) {
             auto w = std::make_shared<sys_defaults_scr>(state, locks_, sys_defaults_scr::Host{});
             return Shown(w);
         }},
        {"about", [](LoadState &state) { return Shown(std::make_shared<Signon_scr>(state)); }},
        {"load-options", [](LoadState &state) { return Shown(std::make_shared<frmLoadOptions>(state)); }},
        {"release-list", [](LoadState &state) { return Shown(std::make_shared<frmReleaseList>(state)); }},
        {"user-choice",
         [](LoadState &state) {
             state.control.glUserChoiceMode = 1;
             return Shown(std::make_shared<FrmUserChoice>(state));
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
             return Shown(w);
         }},
        {"password", [](LoadState &) {
             return Shown(std::make_shared<platform::ui::PasswordInputDialog>(QStringLiteral("Enter the administrator password"),
                                                                QStringLiteral("System Defaults")));
         }},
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
        startState(state);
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
            QWidget *window = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("frmMain") && w->isVisible())
                    window = w;
            return Opened{owner, window};
        };
    };
    checkAll({{"warning-vtg", box(QStringLiteral("Trelvane v6.1 - VTG Trunk ISM"), vtg)},
              {"warning-acd", box(QStringLiteral("Trelvane v6.1 - ACD Agents Wired For Allocation"), acd)}});
}

TEST_F(FormCaptions, theUpgradeAndOrderFormsShowEveryCaptionWhole) {
    checkAll({
        {"upgrade-screen",
         [](LoadState &state) {
             state = LoadState();
             testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/large-system.json")), state);
             refdata::SetDatabasePaths(
                 state.env, QFileInfo(platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::MainDbFile())).absolutePath());
             struct Screen {
                 script::Host host;
                 std::unique_ptr<frmRlsFBP> window;
             };
             auto screen = std::make_shared<Screen>();
             frmRlsFBP::Hooks hooks;
             hooks.emailAddress = QStringLiteral("eng@example.com");
             screen->window = std::make_unique<frmRlsFBP>(state, screen->host, hooks);
             screen->window->Form_Load();
             screen->window->showScreen();
             return Opened{screen, screen->window.get()};
         }},
        {"manual-order", [](LoadState &state) { return Shown(std::make_shared<order::ui::BuildTliWindow>(state)); }},
        {"compare-releases", [](LoadState &state) { return Shown(std::make_shared<pkgdiffscr>(state)); }},
        {"release-editor",
         [](LoadState &state) { return Shown(std::make_shared<frmCreateRls>(state, [] {})); }},
        {"ism-values", [](LoadState &state) { return Shown(std::make_shared<frmISMValues>(state)); }},
    });
}

TEST_F(FormCaptions, theLd22FormsShowEveryCaptionWhole) {
    QStringList names;
    for (int n = 0; n < 40; ++n)
        names << QStringLiteral("PK%1").arg(n);
    grid_.layOut(names);
    fields_.release = QStringLiteral("19.32");
    fields_.recount(grid_);
    checkAll({
        {"ld22-screen",
         [this](LoadState &state) {
             state.identity.gsReleaseIssue = QStringLiteral("19.32");
             return Shown(std::make_shared<BuildLD22_scr>(state, grid_, fields_, BuildLD22_scr::Hooks{}));
         }},
        {"ld22-print", [this](LoadState &state) { return Shown(std::make_shared<print_screen>(state, &grid_, &changes_, QString())); }},
        {"ld22-capacity",
         [this](LoadState &state) {
             return Shown(std::make_shared<capacity_scr>(state, grid_, changes_, QStringLiteral("19.32"), QString()));
         }},
        {"ld22-add-package",
         [this](LoadState &state) {
             return Shown(std::make_shared<addpkg_scr>(grid_, state.ld22.gaFeatureMne, changes_, QStringLiteral("19.32"),
                                                       state.env.gsAppTitle));
         }},
        {"ld22-view", [](LoadState &state) { return Shown(std::make_shared<view_scr>(state, QStringLiteral("Generic Systems"))); }},
    });
}

TEST_F(FormCaptions, theTerminalFormsShowEveryCaptionWhole) {
    checkAll({
        {"terminal",
         [](LoadState &state) {
             auto w = std::make_shared<frmTerminal>(state);
             return Shown(w);
         }},
        {"port-settings", [](LoadState &state) { return Shown(std::make_shared<frmPortSettings>(state)); }},
        {"modem", [](LoadState &state) { return Shown(std::make_shared<Modem_scr>(state)); }},
        {"address-book", [](LoadState &state) { return Shown(std::make_shared<address_book_scr>(state)); }},
        {"terminal-properties",
         [this](LoadState &state) {
             return Shown(std::make_shared<frmProperty>(state, &owner_));
         }},
        {"script-editor", [](LoadState &) { return Shown(std::make_shared<frmDynaScript>()); }},
    });
}

}  // namespace
