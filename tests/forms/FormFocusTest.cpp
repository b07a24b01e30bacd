// Where the keyboard is as the user meets it, opened the way the program opens each window: the
// Load dialog over the main window starts in "File name:"; a box that closes gives the keyboard
// back to the window in front; a window a box asks for (the optional features after "You must
// select the optional s\w feature first") has the keyboard once the box is gone. Run offscreen and
// under Xvfb with a window manager, which hands the focus out as a desktop does.
#include "FormsFixture.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "ld22/ui/addpkg_scr.h"
#include "load/ui/MainWindowLoadView.h"
#include "order/OutputOperations.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/ui/ModalDriver.h"
#include "shell/ui/frmLoadOptions.h"
#include "support/ScriptedOkBox.h"
#include "terminal/ui/TerminalRunParts.h"
#include "terminal/ui/frmProperty.h"
#include "terminal/ui/frmTerminal.h"
#include "termscripts/clsDynaScript.h"
#include "termscripts/ui/frmDynaScript.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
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

// Where the keyboard is once dialog, opened modal as the program opens it, is up; the dialog is
// then cancelled.
QString KeyboardAsOpened(QDialog &dialog) {
    QString focus;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        focus = KeyboardIn(modal);
        static_cast<QDialog *>(modal)->reject();
    });
    dialog.exec();
    return focus;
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
    EXPECT_EQ(KeyboardAsOpened(dialog).toStdString(), "txtFilename");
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

// The program's own boxes and questions shown as the user meets them while it lives: those
// whose text real tells (every one without it) in the real prompter's boxes; the others answered
// at once, OK or Yes, as a user who agrees would. A file chooser asked for is counted, not shown.
class RealBoxes : public platform::Prompter {
public:
    explicit RealBoxes(QWidget *owner, std::function<bool(const QString &)> real = {})
        : real_(owner), shown_(std::move(real)), previous_(platform::Prompter::install(this)) {}
    ~RealBoxes() override { platform::Prompter::install(previous_); }
    RealBoxes(const RealBoxes &) = delete;
    RealBoxes &operator=(const RealBoxes &) = delete;

    using platform::Prompter::message;
    platform::Answer message(const platform::MessageRequest &r) override {
        asked << r.text;
        if (!shown_ || shown_(r.text))
            return real_.message(r);
        return r.buttons == platform::Buttons::YesNo || r.buttons == platform::Buttons::YesNoCancel ? platform::Answer::Yes
                                                                                                     : platform::Answer::OK;
    }
    std::optional<QString> input(const platform::InputRequest &r) override { return real_.input(r); }
    QString openFile(const platform::FileRequest &) override {
        ++choosers;
        return {};
    }
    QString saveFile(const platform::FileRequest &) override {
        ++choosers;
        return {};
    }
    QString folder(const platform::FolderRequest &) override { return {}; }
    bool printer(platform::PrinterSetup &) override { return false; }
    std::optional<platform::FontChoice> font(const platform::FontRequest &) override { return std::nullopt; }
    int choose(const platform::ChoiceRequest &) override { return -1; }

    int choosers = 0;
    QStringList asked;   // every message's text, in turn

private:
    platform::ui::QtPrompter real_;
    std::function<bool(const QString &)> shown_;
    platform::Prompter *previous_;
};

// Save & Send whose check finds the optional features not chosen: it says so in a box and opens
// the optional features, as the output checks do, and the upload ends unsent.
struct OptionalFeaturesNotChosen : order::OutputOperations {
    QWidget *screen = nullptr;
    void save_QuandelReport(bool &, bool &) override {
        platform::Prompter::instance().message(QStringLiteral("You must select the optional s\\w feature first"),
                                               platform::Buttons::OK, platform::Icon::Exclamation, QString());
        screen->findChild<QPushButton *>(QStringLiteral("cmdOptionalSelect"))->click();
        throw platform::ComponentError(platform::comperr::kOutputOptionalFeatures, QStringLiteral("The optional features have not been chosen"));
    }
    void save_Report(int, bool &, bool &) override {}
    void print_report(int, bool &, bool &) override {}
};

// After "TLI file has not been sent to remote server", the keyboard is in the optional features
// the check asked for: Enter answers them, it does not send again from the upgrade screen.
TEST_F(FormFocus, theOptionalFeaturesHaveTheKeyboardOnceTheUnsentUploadIsTold) {
    Opened screen = OpenUpgradeScreen(state_, [](LoadState &s) {
        s.region.gsRegion = QStringLiteral("NA");
        s.features.gaOptionalFeatures = {12};
    });
    ASSERT_NE(KeyboardIn(screen.window), QString());
    auto *send = screen.window->findChild<QPushButton *>(QStringLiteral("cmdGenUpLoad"));
    send->setEnabled(true);
    OptionalFeaturesNotChosen operations;
    operations.screen = screen.window;
    static_cast<frmRlsFBP *>(screen.window)->setOutputOperations(&operations);
    testsupport::ScriptedOkBox warnings;   // the VTG and IMPORTANT warnings before the upload
    warnings.expect().expect();
    RealBoxes boxes(screen.window, [](const QString &text) {
        return text.startsWith(u"You must select") || text.startsWith(u"TLI file has not been sent");
    });
    // Each box answered with Enter once it has the keyboard.
    testsupport::WhenModalOpens([](QWidget *box) {
        (void)KeyboardIn(box);
        testsupport::WhenModalOpens([](QWidget *second) {
            (void)KeyboardIn(second);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    send->click();
    QWidget *pick = ShownWindow(QStringLiteral("frmFeaturePick"));
    ASSERT_NE(pick, nullptr);
    const std::string keyboard = KeyboardIn(pick).toStdString();
    EXPECT_NE(keyboard.find("lstOptions"), std::string::npos) << keyboard;
    static_cast<frmRlsFBP *>(screen.window)->setOutputOperations(nullptr);
}

// Add Features opens in the number box: a number typed at once goes there, not into the list.
TEST_F(FormFocus, addFeaturesOpensInTheFeatureNumber) {
    LoadState state;
    StartState(state);
    QStringList changes;
    addpkg_scr dialog(grid_, state.ld22.gaFeatureMne, changes, QStringLiteral("19.32"), state.env.gsAppTitle);
    EXPECT_EQ(KeyboardAsOpened(dialog).toStdString(), "package_txt");
}

// New and a name in the script editor: the first command of the new script is typed at once.
TEST_F(FormFocus, aNewScriptTakesItsFirstCommandInTheCommandBox) {
    StartState(state_);
    auto terminal = std::make_shared<frmTerminal>(state_);
    terminal->show();
    ASSERT_NE(terminal->mclsDynaScript, nullptr);
    terminal->menuItem(QStringLiteral("mnuLoadCustMenu"))->trigger();
    auto *editor = dynamic_cast<frmDynaScript *>(terminal->mclsDynaScript->m_FrmInterface.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(KeyboardIn(editor), QString());
    {
        RealBoxes boxes(editor);
        testsupport::WhenModalOpens([](QWidget *box) {
            (void)KeyboardIn(box);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nightly"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // New pressed from the keyboard: the button has the keyboard as the box opens.
        auto *create = editor->findChild<QPushButton *>(QStringLiteral("cmdNew"));
        create->setFocus(Qt::TabFocusReason);
        QTest::keyClick(create, Qt::Key_Space);
    }
    EXPECT_EQ(editor->selectedScript(), QStringLiteral("Nightly"));
    EXPECT_EQ(KeyboardIn(editor).toStdString(), "txtCommand");
    quiet_.agree = true;
    editor->unload();
    terminal->close();
}

// Enter in "LOG file name:" takes the path typed there (no chooser that starts empty elsewhere),
// and the next Enter is OK's.
TEST_F(FormFocus, enterInTheLogFileNameTakesTheTypedPath) {
    StartState(state_);
    const QString log = dir_.filePath(QStringLiteral("site.LOG"));
    auto dialog = std::make_shared<frmProperty>(state_, &owner_);
    dialog->show();
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("retrieved_file_name"));
    box->setFocus();
    ASSERT_EQ(KeyboardIn(dialog.get()).toStdString(), "retrieved_file_name");
    RealBoxes boxes(dialog.get(), [](const QString &) { return false; });
    QTest::keyClicks(box, log);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(boxes.choosers, 0);
    EXPECT_EQ(box->text(), log);
    EXPECT_EQ(state_.terminal.gsCaptureFileName, log);
    EXPECT_EQ(state_.terminal.gCaptureFileNo, 1);
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(KeyboardIn(dialog.get()).toStdString(), "cmdOk(0)");
    // Another path typed while that file is open: the question names the open file (answered Yes),
    // and the new path is taken.
    const QString other = dir_.filePath(QStringLiteral("other.LOG"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, other);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(boxes.asked.contains(QStringLiteral("File already opened\rDo you want to close ") + log + QStringLiteral(" first")))
        << boxes.asked.join(u'|').toStdString();
    EXPECT_EQ(state_.terminal.gsCaptureFileName, other);
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(boxes.choosers, 0);
    // An empty box still chooses the file.
    dialog->findChild<QLineEdit *>(QStringLiteral("retrieved_file_name"))->clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(boxes.choosers, 1);
    dialog->close();
}

// The extraction's status ("Waiting for" the script's prompt, which may begin with a line feed)
// leaves the terminal's size alone, so that leaving the terminal asks nothing about its layout
// when the user changed none.
TEST_F(FormFocus, theTerminalLeftUnchangedAsksNothingAboutItsLayout) {
    StartState(state_);
    // Closed, the terminal goes away by itself.
    QPointer<frmTerminal> terminal = new frmTerminal(state_);
    terminal->show();
    ASSERT_NE(KeyboardIn(terminal), QString());
    const QSize opened = terminal->size();
    RealBoxes boxes(terminal, [](const QString &) { return false; });
    terminal->runParts().setStatus(QStringLiteral("Status: Waiting for \nREQ"));
    QTest::qWait(300);   // what the window system makes of any change the program asked for
    EXPECT_EQ(terminal->size(), opened);
    terminal->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal.isNull(); }, 5000));
    for (const QString &text : boxes.asked)
        EXPECT_FALSE(text.startsWith(u"You changed the position or the size")) << text.toStdString();
}

// Back from the upgrade screen, the keyboard is on Load, the button drawn as the default.
TEST_F(FormFocus, theMainWindowBackFromTheUpgradeScreenHasTheKeyboardOnLoad) {
    const QString path = dir_.filePath(QStringLiteral("large-system.log"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"), path));
    StartState(state_);
    Order_scr::Commands commands;
    load::ui::AddLoadCommands(commands, state_);
    quiet_.agree = true;
    auto main = std::make_shared<Order_scr>(state_, std::move(commands));
    ASSERT_TRUE(main->Form_Load({QStringLiteral("/l"), path}));
    main->showCentred();
    main->Form_Activate();
    // The file of /l loads once the window is up.
    QWidget *screen = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = ShownWindow(QStringLiteral("frmRlsFBP"))) != nullptr; }, 60000));
    ASSERT_NE(KeyboardIn(screen), QString());
    screen->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isVisible(); }, 5000));
    EXPECT_TRUE(main->findChild<QPushButton *>(QStringLiteral("cmd_loadLOG"))->isDefault());
    EXPECT_EQ(KeyboardIn(main.get()).toStdString(), "cmd_loadLOG");
}

// Alt+F then Esc: the menu closes and the keyboard is back where it was, not in the menu bar.
TEST_F(FormFocus, escapeInAMenuOpenedByItsKeyLeavesTheMenuBar) {
    const auto main = openMain();
    ASSERT_EQ(KeyboardIn(main.get()).toStdString(), "cmd_loadLOG");
    QTest::keyClick(main.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(main->menuBar()->hasFocus());
    EXPECT_EQ(main->menuBar()->activeAction(), nullptr);
    EXPECT_EQ(KeyboardIn(main.get()).toStdString(), "cmd_loadLOG");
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
