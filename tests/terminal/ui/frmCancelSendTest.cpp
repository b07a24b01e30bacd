// The cancel box: Esc cancels, Enter sends a CR, Send <CR> without a line sends nothing, and
// the placement is saved only when the terminal window unloads.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "TerminalFixture.h"
#include "platform/line/SerialLine.h"
#include "terminal/TerminalLink.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

using CancelBox = TerminalFixture;
using CancelBoxKeyboard = TerminalFixture;

TEST_F(CancelBox, elementsCaptionsAndWindowKind) {
    frmTerminal *w = open();
    frmCancelSend *box = w->cancelBox();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quorvel1 Terminal"));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box->windowFlags() & Qt::Tool);
    EXPECT_FALSE(box->isModal());
    struct Button {
        const char *name;
        const char *caption;
    };
    for (const Button &b : {Button{"cmdSendCR", "Send <&CR>"}, Button{"Command1", "Cancel"}, Button{"cmdHelp", "&Help"}}) {
        auto *button = box->findChild<QPushButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption)) << b.name;
    }
    EXPECT_TRUE(box->findChild<QPushButton *>(QStringLiteral("cmdSendCR"))->isDefault());
    EXPECT_EQ(box->lbTaskNo()->text(), QStringLiteral("Task#"));
    EXPECT_FALSE(box->lbTaskNo()->isEnabled());
    EXPECT_TRUE(box->Label2()->font().bold());
    EXPECT_EQ(box->Label2()->alignment(), Qt::AlignCenter);
    EXPECT_NE(box->Progress(), nullptr);
    EXPECT_NE(box->Label1(), nullptr);
}

// The task counter shows whole, however long the counts grow while the box is open.
TEST_F(CancelBox, theTaskCounterIsNeverCut) {
    frmTerminal *w = open();
    frmCancelSend *box = w->cancelBox();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    for (const QString &text : {QStringLiteral("Command sent #0 / 80"), QStringLiteral("Command sent #77 / 80"),
                                QStringLiteral("Command sent #12345 / 99999")}) {
        box->lbTaskNo()->setText(text);
        QApplication::processEvents();
        QLabel *label = box->lbTaskNo();
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        EXPECT_LE(label->geometry().right(), box->width()) << text.toStdString();
    }
    box->hide();
}

TEST_F(CancelBox, escapeCancelsTheRun) {
    frmTerminal *w = open();
    frmCancelSend *box = w->cancelBox();
    box->show();
    box->activateWindow();
    state.terminal.gbCancelSend = false;
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(state.terminal.gbCancelSend);
    EXPECT_TRUE(box->isVisible());
    box->hide();
}

TEST_F(CancelBox, sendCrWithoutALineSendsNothingAndShowsNothing) {
    frmTerminal *w = open();
    testsupport::ScriptedPrompter prompter;   // any question would fail the test
    w->cancelBox()->show();
    QTest::keyClick(w->cancelBox(), Qt::Key_Return);
    w->cancelBox()->findChild<QPushButton *>(QStringLiteral("cmdSendCR"))->click();
    EXPECT_TRUE(prompter.asked().empty());
    bool asciiDelay = false;
    EXPECT_FALSE(ModNonFBP::SendToPbx(w->link(), QStringLiteral("\r"), asciiDelay));
    w->cancelBox()->hide();
}

TEST_F(CancelBox, enterSendsACarriageReturnToThePbx) {
    if (!testsupport::HaveSocat())
        GTEST_SKIP() << "socat is not installed";
    testsupport::PtyPair pty;
    testsupport::PbxSimProcess sim;
    const QString transcript = dir.filePath(QStringLiteral("t.txt"));
    QString why;
    ASSERT_TRUE(pty.start(&why)) << why.toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript}, &why)) << why.toStdString();
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice2"), pty.terminalEnd());
    frmTerminal *w = open();
    w->MSComm1()->setCommPort(2);
    ASSERT_EQ(w->MSComm1()->open(), 0);
    w->cancelBox()->show();
    w->cancelBox()->activateWindow();
    QTest::keyClick(w->cancelBox(), Qt::Key_Return);
    EXPECT_TRUE(testsupport::WaitForTranscript(transcript, QStringLiteral("recv <0d>")));
    EXPECT_FALSE(state.terminal.gbCancelSend);
    w->cancelBox()->hide();
}

// Where the keys go: the focus widget, else the active window; nothing when no window of the
// program has the keyboard.
QWidget *Keyboard() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// As a run starts, the terminal is disabled and the box shown over it: the box has the keyboard,
// so that Esc cancels the run and Enter reaches Send <CR>, at every run. Where the keyboard goes
// is the window manager's to say: run under Xvfb with one (CancelBoxKeyboard.onXvfb).
TEST_F(CancelBoxKeyboard, theBoxOfARunningScriptHasTheKeyboard) {
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server with a window manager";
    // The window manager frames a window shown once it runs (slow to start on a loaded machine).
    bool framed = false;
    for (int tries = 0; tries < 60 && !framed; ++tries) {
        QWidget probe;
        probe.resize(100, 100);
        probe.show();
        framed = QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 500);
    }
    ASSERT_TRUE(framed) << "no window manager";
    frmTerminal *w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000));
    frmCancelSend *box = w->cancelBox();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        w->setEnabled(false);
        box->show();
        EXPECT_TRUE(QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 5000));
        QWidget *keys = Keyboard();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys->window(), box) << keys->window()->objectName().toStdString();
        state.terminal.gbCancelSend = false;
        QTest::keyClick(keys, Qt::Key_Escape);
        EXPECT_TRUE(state.terminal.gbCancelSend);
        EXPECT_TRUE(box->isVisible());
        box->hide();
        w->setEnabled(true);
        // The user goes on in the terminal.
        w->activateWindow();
        (void)QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
    }
}

TEST_F(CancelBox, placementIsSavedOnlyWhenTheTerminalUnloads) {
    frmTerminal *w = open();
    frmCancelSend *box = w->cancelBox();
    box->show();
    box->move(box->pos() + QPoint(40, 30));
    box->hide();
    EXPECT_FALSE(platform::Settings::find(QStringLiteral("CancelSend"), QStringLiteral("Left")).has_value());
    const int expectedLeft = box->frameGeometry().left() * platform::kTwipsPerPixel;
    ASSERT_TRUE(w->Unload());
    EXPECT_EQ(platform::Settings::get(QStringLiteral("CancelSend"), QStringLiteral("Left")).toInt(), expectedLeft);
    EXPECT_EQ(platform::Settings::get(QStringLiteral("CancelSend"), QStringLiteral("Initialized")), QStringLiteral("True"));
    EXPECT_TRUE(waitUnloaded());
}

}  // namespace
