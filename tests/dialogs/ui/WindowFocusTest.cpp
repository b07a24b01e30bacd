// Boxes and dialogs take the keyboard focus when they open, also in front of a screen that a
// command has disabled: the box is the active window, its default button (or its text box) has
// the focus, Enter answers it and Esc cancels it where it has a cancel. The keys go to whatever
// widget holds the focus, as typed keys do. Runs on the offscreen platform, and under Xvfb (no
// window manager) as a second test of the same program.
#include "dialogs/ui/FrmUserChoice.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "platform/Prompter.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/WindowCare.h"
#include "state/LoadState.h"
#include "support/WindowCareOnce.h"

#include "DialogWindows.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

class WindowFocus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::InstallWindowCareOnce(); }
    void SetUp() override {
        // The upgrade screen while one of its commands runs: shown, active, then disabled.
        screen_.setObjectName(QStringLiteral("screen"));
        screen_.resize(400, 300);
        auto *behind = new QPushButton(QStringLiteral("Behind"), &screen_);
        behind->setObjectName(QStringLiteral("behind"));
        connect(behind);
        screen_.show();
        screen_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_));
        behind->setFocus();
        screen_.setEnabled(false);
        previous_ = platform::Prompter::install(&prompter_);
    }
    void TearDown() override {
        platform::Prompter::install(previous_);
        screen_.setEnabled(true);
        screen_.hide();
        QApplication::processEvents();
    }
    void connect(QPushButton *behind) {
        QObject::connect(behind, &QPushButton::clicked, [this] { ++pressedBehind_; });
    }

    // Runs check inside the next window that opens, once it is active (or after half a minute).
    static void WhenOpen(const QString &objectName, std::function<void(QWidget *)> check) {
        QTimer::singleShot(0, [objectName, check] {
            QWidget *window = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    window = dialogtest::OpenWindow(objectName);
                    return window && QApplication::activeWindow() == window && QApplication::focusWidget();
                },
                30000);
            ASSERT_NE(window, nullptr) << objectName.toStdString() << " did not open";
            check(window);
        });
    }
    // The box is in front with the keyboard: the active window, holding the focus in expected.
    static void ExpectFocused(QWidget *window, QWidget *expected) {
        EXPECT_EQ(QApplication::activeWindow(), window);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Types a key into whatever has the focus, or fails when nothing has it (the key is lost).
    static void Type(Qt::Key key, QWidget *window) {
        QWidget *target = QApplication::focusWidget();
        if (!target) {
            ADD_FAILURE() << "no widget has the keyboard focus";
            target = window;
        }
        QTest::keyClick(target, key);
    }

    QWidget screen_;
    platform::ui::QtPrompter prompter_{&screen_};
    platform::Prompter *previous_ = nullptr;
    int pressedBehind_ = 0;
};

TEST_F(WindowFocus, messageBoxesTakeTheFocusOnTheirDefaultButton) {
    struct Case {
        const char *name;
        Buttons buttons;
        int defaultButton;
        Qt::Key key;
        QMessageBox::StandardButton focused;
        Answer expected;
    };
    const Case cases[] = {
        {"OK box, Enter", Buttons::OK, 1, Qt::Key_Return, QMessageBox::Ok, Answer::OK},
        {"OK/Cancel, Enter", Buttons::OKCancel, 1, Qt::Key_Return, QMessageBox::Ok, Answer::OK},
        {"OK/Cancel, Esc", Buttons::OKCancel, 1, Qt::Key_Escape, QMessageBox::Ok, Answer::Cancel},
        {"Yes/No with No preselected, Enter", Buttons::YesNo, 2, Qt::Key_Enter, QMessageBox::No, Answer::No},
        {"Yes/No/Cancel, Esc", Buttons::YesNoCancel, 1, Qt::Key_Escape, QMessageBox::Yes, Answer::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WhenOpen(QStringLiteral("MessageBox"), [&](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            ASSERT_NE(box, nullptr);
            ExpectFocused(box, box->button(c.focused));
            Type(c.key, box);
        });
        const Answer answer = platform::Prompter::instance().message(
            QStringLiteral("The TLI file has been sent."), c.buttons, Icon::Information, QStringLiteral("Upload"),
            c.defaultButton);
        EXPECT_EQ(answer, c.expected);
    }
    EXPECT_EQ(pressedBehind_, 0);
}

TEST_F(WindowFocus, inputBoxesKeepTheFocusInTheirText) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        WhenOpen(QStringLiteral("InputBox"), [&](QWidget *window) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            ASSERT_NE(dialog, nullptr);
            ExpectFocused(dialog, dialog->findChild<QLineEdit *>());
            Type(key, dialog);
        });
        platform::InputRequest request;
        request.prompt = QStringLiteral("Site ID.");
        request.title = QStringLiteral("T");
        request.defaultText = QStringLiteral("4711");
        const std::optional<QString> typed = platform::Prompter::instance().input(request);
        if (key == Qt::Key_Return)
            EXPECT_EQ(typed, std::optional<QString>(QStringLiteral("4711")));
        else
            EXPECT_EQ(typed, std::nullopt);
    }
}

TEST_F(WindowFocus, theUpgradeScreensWarningTakesTheFocusAndEnterAcknowledgesIt) {
    clsMsgBoxOK box;
    box.eIcon = static_cast<int16_t>(box.eMsgBoxIconStyle.msgboxokIconExclamation());
    box.sCaption = QStringLiteral("Trelvane v6.1 - IMPORTANT");
    box.sText = QStringLiteral("WARNING:  Have the values been reviewed?");
    screen_.setEnabled(true);
    bool checked = false;
    WhenOpen(QStringLiteral("frmMain"), [&](QWidget *window) {
        checked = true;
        ExpectFocused(window, window->findChild<QPushButton *>(QStringLiteral("cmdOK")));
        // The warning has no cancel: Esc leaves it open.
        Type(Qt::Key_Escape, window);
        EXPECT_FALSE(box.bAcknowledged);
        Type(Qt::Key_Return, window);
    });
    // A rescue that lives no longer than the test.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (!box.bAcknowledged) {
            ADD_FAILURE() << "the warning is still open";
            box.Show();
            if (QWidget *w = dialogtest::OpenWindow(QStringLiteral("frmMain")))
                w->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        }
    });
    rescue.start(60000);
    dialogs::ui::ShowAndWait(box, &screen_);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(box.bAcknowledged);
    EXPECT_EQ(pressedBehind_, 0);
}

TEST_F(WindowFocus, aFormsOwnDialogTakesTheFocus) {
    LoadState state;
    state.control.glUserChoiceMode = 1;
    WhenOpen(QStringLiteral("FrmUserChoice"), [&](QWidget *window) {
        // The choice list has the keys; Down picks its first line and Enter presses OK.
        ExpectFocused(window, window->findChild<QListWidget *>(QStringLiteral("lstChoice")));
        Type(Qt::Key_Down, window);
        Type(Qt::Key_Return, window);
    });
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget *w = dialogtest::OpenWindow(QStringLiteral("FrmUserChoice"))) {
            ADD_FAILURE() << "the choice is still open";
            static_cast<QDialog *>(w)->reject();
        }
    });
    rescue.start(60000);
    FrmUserChoice::Ask(state);
    EXPECT_EQ(state.control.giUserChoice, 0);
}

// The optional-features list that the upgrade screen opens after its "select the optional features
// first" box: the list has the keyboard once the box is gone, and Enter presses its OK, not the
// screen's button behind it.
TEST_F(WindowFocus, theFeatureListOpenedAfterABoxHasTheKeys) {
    clsFeaturePick pick;
    pick.AddFeat(197, QStringLiteral("OPT197"), true, QStringLiteral("An optional feature"));
    // Opened once before and closed without a choice: this is not the list's first show.
    pick.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogtest::OpenWindow(QStringLiteral("frmFeaturePick"))));
    dialogtest::CloseFromOutside(dialogtest::OpenWindow(QStringLiteral("frmFeaturePick")));
    screen_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &screen_; }, 30000));
    WhenOpen(QStringLiteral("MessageBox"), [&](QWidget *window) { Type(Qt::Key_Return, window); });
    platform::Prompter::instance().message(QStringLiteral("You must select the optional s\\w feature first"),
                                           Buttons::OK, Icon::Exclamation, QStringLiteral("Trelvane"));
    pick.show();
    screen_.setEnabled(true);   // the command ends and gives the screen back
    QWidget *list = nullptr;
    const bool focused = QTest::qWaitFor(
        [&] {
            QWidget *window = dialogtest::OpenWindow(QStringLiteral("frmFeaturePick"));
            list = window ? window->findChild<QTreeWidget *>(QStringLiteral("lstOptions")) : nullptr;
            return list && QApplication::activeWindow() == window && QApplication::focusWidget() == list;
        },
        30000);
    ASSERT_TRUE(focused) << "active: "
                         << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    QTest::qWait(200);   // whatever the closed box left behind has arrived by now
    ASSERT_EQ(QApplication::focusWidget(), list);
    Type(Qt::Key_Return, list->window());
    EXPECT_TRUE(pick.bCompleted);
    EXPECT_EQ(pressedBehind_, 0);
}

// A window takes the focus on its first show only, and only while the program is the active
// application: shown again later, or shown while the user works in another program, it leaves the
// keyboard where it is.
TEST_F(WindowFocus, onlyAFirstShowWhileTheProgramIsActiveTakesTheFocus) {
    // The offscreen platform activates every window it shows and is never left by the user.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a window system (runs under Xvfb)";
    screen_.setEnabled(true);
    QDialog box;
    box.setObjectName(QStringLiteral("box"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    box.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }, 30000));
    box.hide();
    screen_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &screen_; }, 30000));
    box.show();
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeWindow(), &screen_);
    box.hide();

    // No window of the program has the focus: the user works elsewhere.
    screen_.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 30000));
    QDialog late;
    late.setObjectName(QStringLiteral("late"));
    auto *lateOk = new QPushButton(QStringLiteral("OK"), &late);
    lateOk->setDefault(true);
    late.show();
    QTest::qWait(300);
    EXPECT_NE(QApplication::activeWindow(), &late);
    EXPECT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    late.hide();
}

}  // namespace
