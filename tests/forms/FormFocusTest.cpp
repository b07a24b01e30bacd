// Where the keyboard is as the user meets it, opened the way the program opens each window: the
// Load dialog over the main window starts in "File name:"; a box that closes gives the keyboard
// back to the window in front; a window a box asks for (the optional features after "You must
// select the optional s\w feature first") has the keyboard once the box is gone. Run offscreen and
// under Xvfb with a window manager, which hands the focus out as a desktop does.
#include "FormsFixture.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "platform/ui/ModalDriver.h"
#include "shell/ui/frmLoadOptions.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace formstest;

// Waits until window has the keyboard (bounded: a loaded machine is slow to hand it over); the
// name of the control that has it, or what has it instead.
QString KeyboardIn(QWidget *window) {
    (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == window && QApplication::focusWidget(); }, 5000);
    // Until the window manager has done what the closing of a window made it do.
    QTest::qWait(QGuiApplication::platformName() == QLatin1String("offscreen") ? 0 : 300);
    QWidget *focus = QApplication::focusWidget();
    if (QApplication::activeWindow() != window)
        return QStringLiteral("the window \"%1\"").arg(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle()
                                                                                     : QStringLiteral("(none)"));
    return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

class FormFocus : public FormsTest {
protected:
    static void SetUpTestSuite() {
        FormsTest::SetUpTestSuite();
        WaitForWindowManager();
    }
    // The main window as the program's start opens it, with the keyboard.
    std::shared_ptr<Order_scr> openMain() {
        StartState(state_);
        auto main = OpenMainWindow(state_);
        EXPECT_NE(KeyboardIn(main.get()), QString());
        return main;
    }
    // Presses key in the next modal window once it has the keyboard.
    static void PressInNextModal(Qt::Key key) {
        testsupport::WhenModalOpens([key](QWidget *modal) {
            (void)KeyboardIn(modal);
            QTest::keyClick(QApplication::focusWidget(), key);
        });
    }

    QuietPrompter quiet_;
    LoadState state_;
};

TEST_F(FormFocus, theLoadDialogOverTheMainWindowStartsInTheFileName) {
    const auto main = openMain();
    // As the load opens it: modal over the main window.
    frmLoadOptions dialog(state_, main.get());
    QString focus;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        focus = KeyboardIn(modal);
        static_cast<QDialog *>(modal)->reject();
    });
    dialog.exec();
    EXPECT_EQ(focus.toStdString(), "txtFilename");
}

TEST_F(FormFocus, aBoxThatClosesGivesTheKeyboardBackToTheWindowInFront) {
    const auto main = openMain();
    platform::ui::QtPrompter prompter(main.get());
    for (const platform::Buttons buttons : {platform::Buttons::OK, platform::Buttons::YesNoCancel}) {
        SCOPED_TRACE(static_cast<int>(buttons));
        PressInNextModal(Qt::Key_Escape);
        prompter.message(QStringLiteral("The file was not loaded."), buttons, platform::Icon::Exclamation, QString());
        EXPECT_EQ(KeyboardIn(main.get()).toStdString(), "cmd_loadLOG");
    }
}

TEST_F(FormFocus, aDialogThatSaysWhereItsOutputWentAndClosesGivesTheKeyboardBack) {
    // As the LD22 screen's printing does: its dialog prints, says where the file went, and closes.
    const auto main = openMain();
    platform::ui::QtPrompter prompter(main.get());
    QDialog printing(main.get());
    printing.setWindowTitle(QStringLiteral("Print"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &printing);
    QObject::connect(ok, &QPushButton::clicked, &printing, [&] {
        PressInNextModal(Qt::Key_Return);
        prompter.message(QStringLiteral("/home/ada/LD22 Listing.pdf has been saved"), platform::Buttons::OK,
                         platform::Icon::Information, QString());
        printing.accept();
    });
    testsupport::WhenModalOpens([ok](QWidget *modal) {
        (void)KeyboardIn(modal);
        ok->click();
    });
    printing.exec();
    EXPECT_EQ(KeyboardIn(main.get()).toStdString(), "cmd_loadLOG");
}

TEST_F(FormFocus, theOptionalFeaturesAskedForByABoxHaveTheKeyboard) {
    Opened screen = OpenUpgradeScreen(state_);
    ASSERT_NE(KeyboardIn(screen.window), QString());
    platform::ui::QtPrompter prompter(screen.window);
    clsFeaturePick pick;
    pick.AddFeat(12, QStringLiteral("FEAT12"), true, QStringLiteral("Feature twelve"));
    // As the output's check does: the box, answered with Enter, then the window it asks for.
    PressInNextModal(Qt::Key_Return);
    prompter.message(QStringLiteral("You must select the optional s\\w feature first"), platform::Buttons::OK,
                     platform::Icon::Exclamation, state_.env.gsAppTitle);
    pick.show();
    QWidget *window = ShownWindow(QStringLiteral("frmFeaturePick"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(KeyboardIn(window).toStdString().find("lstOptions"), std::string::npos) << KeyboardIn(window).toStdString();
}

// A window whose title bar the window system puts above the screen's top (a dialog placed for its
// size before the program fitted it, a frame reported late) is brought back: the user could not
// take it by its title bar.
TEST_F(FormFocus, aWindowWhoseTitleBarGoesAboveTheScreenComesBackUnderIt) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("placedHigh"));
    dialog.resize(400, 300);
    dialog.show();
    // Long for a loaded machine (the suite's other windows beside it); it ends once the window is framed.
    // The frame is the window system's as it stands: a widget keeps the one it read at its last move,
    // which may have been read while the window manager was still building the frame.
    const auto frame = [&] { return dialog.windowHandle()->frameGeometry(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().top() < dialog.geometry().top(); }, 20000));
    const QRect area = dialog.screen()->availableGeometry();
    // The window's inside at the area's top: its title bar above the screen.
    dialog.setGeometry(QRect(QPoint(dialog.geometry().x(), area.top()), dialog.size()));
    QRect last;
    for (int quiet = 0, turns = 0; quiet < 5 && turns < 100; ++turns) {
        QTest::qWait(50);
        quiet = frame() == last ? quiet + 1 : 0;
        last = frame();
    }
    EXPECT_GE(frame().top(), area.top());
    EXPECT_GT(dialog.geometry().top(), frame().top());
}

}  // namespace
