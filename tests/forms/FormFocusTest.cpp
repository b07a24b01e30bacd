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

#include <string>
#include <vector>

namespace {

using namespace formstest;

// Waits until window has the keyboard (bounded: a loaded machine is slow to hand it over); the
// name of the control that has it, or what has it instead.
QString KeyboardIn(QWidget *window) {
    (void)QTest::qWaitFor(
        [&] {
            return QApplication::activeWindow() == window && QApplication::focusWidget() &&
                   QApplication::focusWidget()->window() == window;
        },
        5000);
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

// Where the window system reports a window to be: the frame of the window's handle at each move
// or resize the window system reports (the handle hears of none that the program only asked for).
class Reports : public QObject {
public:
    explicit Reports(QWindow *handle) : handle_(handle) { handle->installEventFilter(this); }
    std::vector<QRect> frames;
    std::vector<QRect> insides;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == handle_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            frames.push_back(handle_->frameGeometry());
            insides.push_back(handle_->geometry());
        }
        return false;
    }

private:
    QWindow *handle_;
};

// The reports, as text for a failure's message.
std::string Seen(const Reports &reports) {
    QString out;
    for (std::size_t i = 0; i < reports.frames.size(); ++i)
        out += QStringLiteral(" frame %1,%2 inside %3,%4;")
                   .arg(reports.frames[i].x())
                   .arg(reports.frames[i].y())
                   .arg(reports.insides[i].x())
                   .arg(reports.insides[i].y());
    return out.toStdString();
}

// Shows dialog, as a window placed by the window manager; its handle.
QWindow *ShowPlain(QDialog &dialog) {
    dialog.resize(400, 300);
    dialog.show();
    return dialog.windowHandle();
}

// A window whose title bar the window system puts above the screen's top (a dialog placed for its
// size before the program fitted it, a frame reported late) is brought back: the user could not
// take it by its title bar.
TEST_F(FormFocus, aWindowWhoseTitleBarGoesAboveTheScreenComesBackUnderIt) {
    QDialog dialog;
    QWindow *handle = ShowPlain(dialog);
    // Shown with its frame. Long for a loaded machine (the suite's other windows beside it); it ends
    // once the window is framed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handle->isExposed() && handle->frameMargins().top() > 0; }, 20000));
    const QRect area = dialog.screen()->availableGeometry();
    const int placed = handle->geometry().top();
    ASSERT_GT(placed, area.top() + handle->frameMargins().top());
    // The window's inside at the area's top: its title bar above the screen. What counts is where the
    // window system then reports it, once it has moved it up from where it was: the program moves a
    // window whose title bar it finds above the screen only on such a report, which may come long
    // after the move was asked for.
    Reports reports(handle);
    dialog.setGeometry(QRect(QPoint(dialog.geometry().x(), area.top()), dialog.size()));
    const auto backUnder = [&] {
        for (std::size_t i = 0; i < reports.frames.size(); ++i)
            if (reports.insides[i].top() < placed && reports.frames[i].top() >= area.top())
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(backUnder, 20000)) << "reported:" << Seen(reports);
    EXPECT_GE(handle->frameGeometry().top(), area.top()) << "reported:" << Seen(reports);
    EXPECT_GT(dialog.geometry().top(), handle->frameGeometry().top());
}

// The same move asked for at once, while the window manager is still framing the window: the
// window manager carries it out and reports it when the widget is already there, and the program
// hears of where the frame went only from that report.
TEST_F(FormFocus, aWindowMovedAboveTheScreenWhileItIsFramedComesBackUnderIt) {
    QDialog dialog;
    QWindow *handle = ShowPlain(dialog);
    const QRect area = dialog.screen()->availableGeometry();
    Reports reports(handle);
    dialog.setGeometry(QRect(QPoint(dialog.geometry().x(), area.top()), dialog.size()));
    // Back under the screen's top: the frame there, just as the program puts it, the window below it.
    const auto backUnder = [&] {
        for (std::size_t i = 0; i < reports.frames.size(); ++i)
            if (reports.frames[i].top() == area.top() && reports.insides[i].top() > area.top())
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(backUnder, 20000)) << "reported:" << Seen(reports);
    EXPECT_GE(handle->frameGeometry().top(), area.top()) << "reported:" << Seen(reports);
    EXPECT_GT(dialog.geometry().top(), handle->frameGeometry().top());
}

}  // namespace
