// The topmost OK box on the offscreen platform: what it shows, how it is acknowledged, and the
// caller's wait, which ends however the box closes.
#include "dialogs/ui/clsMsgBoxOK.h"

#include "dialogs/ui/WindowHandles.h"
#include "dialogs/ui/frmMain.h"
#include "support/ScriptedOkBox.h"

#include "DialogWindows.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using dialogtest::CloseFromOutside;
using dialogtest::OpenWindow;
using dialogtest::OpenWindows;

namespace {

// Shows clsMsgBoxOK boxes and checks what their window draws, what counts as an acknowledgement
// and when a caller's wait ends. The tests set the box's public fields, call Show() or
// ShowAndWait(), and look the window up by this object name among the open ones, so a window left
// over from another box would be mistaken for the one under test. The outcome is read from
// bAcknowledged and from the Acknowledged signal. The last two tests turn to ScriptedOkBox, which
// answers boxes by itself, and capture the failures it reports.
const QString kWindow = QStringLiteral("frmMain");

// Gives null when the window has no such label. The window itself must not be null.
QLabel *TextOf(QWidget *window) { return window->findChild<QLabel *>(QStringLiteral("lbText")); }
QPushButton *OkOf(QWidget *window) { return window->findChild<QPushButton *>(QStringLiteral("cmdOK")); }

// Whether anything is drawn in the icon's place: the 32 x 32 square at (10, 10) has more than
// one colour.
bool DrawsAnIcon(QWidget *window) {
    // The image is in device pixels while the layout is in logical ones, hence the factor: at a
    // ratio of 2 the point (10, 10) is read at pixel (20, 20).
    const QImage image = window->grab().toImage();
    const double ratio = image.devicePixelRatio();
    // The square's top left pixel is the reference, and a single pixel that differs from it is
    // enough to count as an icon.
    const QRgb first = image.pixel(static_cast<int>(10 * ratio), static_cast<int>(10 * ratio));
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x)
            if (image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) != first)
                return true;
    return false;
}

// Whether the label has pixels of a strong pure red.
bool DrawsRed(QLabel *label) {
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels at the edge of a letter are blended with the background: (255, 128, 128)
            // fails this test while (255, 0, 0) passes, so some stroke must show the full colour.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

// Counts the acknowledgements and notes whether the window was already gone at each.
struct AckRecorder {
    // The lambda captures this and the connection has no receiver object, so the recorder must not
    // be moved or destroyed while the box can still emit.
    explicit AckRecorder(clsMsgBoxOK &box) {
        QObject::connect(&box, &clsMsgBoxOK::Acknowledged, [this] {
            ++count;
            windowOpenAtAck = OpenWindow(kWindow) != nullptr;
        });
    }
    int count = 0;
    // Taken inside the signal, since afterwards the window is gone whichever came first, the close
    // or the signal.
    bool windowOpenAtAck = false;
};

// The failure messages that a block reports, captured instead of failing this test.
std::vector<std::string> FailuresOf(const std::function<void()> &block) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Failures are captured only while the reporter is in scope. An object that reports from
        // its destructor must therefore live inside the block, or its failure would reach the
        // running test.
        block();
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i)
        out.push_back(results.GetTestPartResult(i).message());
    return out;
}

// Looks for a part of a message, so the expected text need not repeat what surrounds it.
bool Contains(const std::vector<std::string> &messages, const std::string &part) {
    for (const std::string &m : messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(MsgBoxOK, aBoxShownWithoutSettingsHasNoCaptionNoIconAndBlackText) {
    clsMsgBoxOK box;
    EXPECT_FALSE(box.bAcknowledged);
    EXPECT_EQ(box.sCaption, QString());
    EXPECT_EQ(box.sText, QString());
    EXPECT_EQ(box.eIcon, 0);
    EXPECT_EQ(box.iFontColor, 0);
    EXPECT_EQ(box.UserInterfacehWnd, 0);
    // The four values are consecutive but do not follow the order of these lines: information is
    // 32516 and exclamation 32515.
    EXPECT_EQ(box.eMsgBoxIconStyle.msgboxokIconCritical(), 32513);
    EXPECT_EQ(box.eMsgBoxIconStyle.msgboxokIconQuestion(), 32514);
    EXPECT_EQ(box.eMsgBoxIconStyle.msgboxokIconInformation(), 32516);
    EXPECT_EQ(box.eMsgBoxIconStyle.msgboxokIconExclamation(), 32515);

    box.Show();
    QApplication::processEvents();
    QWidget *window = OpenWindow(kWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString());   // the design caption is replaced
    EXPECT_EQ(TextOf(window)->text(), QString());
    EXPECT_EQ(TextOf(window)->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_FALSE(DrawsAnIcon(window));
    EXPECT_FALSE(box.bAcknowledged);
    // The handle is 0 until the first Show() and identifies the window from then on.
    EXPECT_NE(box.UserInterfacehWnd, 0);

    // A parentless, modeless tool window without a close box, kept on top, centred on the screen.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isModal());
    const Qt::WindowFlags flags = window->windowFlags();
    // The window type is a field of several bits, and Qt::Tool shares bits with other types.
    // Testing flags & Qt::Tool alone would also succeed for an ordinary window, so the field is
    // masked and compared whole.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    const QPoint centre = QApplication::primaryScreen()->availableGeometry().center();
    // center() rounds to whole pixels for both rectangles, which can cost a pixel in each
    // direction.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(OkOf(window)->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(OkOf(window)->isDefault());
}

TEST(MsgBoxOK, drawsTheStandardIconOfEachConstantAndNoneForOtherValues) {
    const struct {
        // The largest constant, 32516, still fits a signed 16-bit value, which ends at 32767. The
        // cases 32512, just below the first constant, and -1 show that values off the list leave
        // the place empty.
        int16_t icon;
        bool drawn;
    } cases[] = {{0, false}, {32513, true}, {32514, true}, {32515, true}, {32516, true}, {32512, false}, {-1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.icon);
        // The box ends with each pass and takes its window along, so the lookup below finds the
        // new one.
        clsMsgBoxOK box;
        box.eIcon = c.icon;
        box.Show();
        QApplication::processEvents();
        QWidget *window = OpenWindow(kWindow);
        ASSERT_NE(window, nullptr);
        // The window keeps the number it was given even when no icon is drawn for it.
        EXPECT_EQ(window->property("eIcon").toInt(), c.icon);
        EXPECT_EQ(DrawsAnIcon(window), c.drawn);
    }
}

TEST(MsgBoxOK, theTextColourIsTheLow24BitsOfTheValueWidenedWithItsSign) {
    // The lowest byte is red, the next green, the third blue. -32768 is 0x8000 and widens to
    // 0xFFFF8000, whose low 24 bits FF8000 give red 0, green 0x80 and blue 0xFF. A value that is
    // not negative has no blue at all.
    const struct {
        int16_t value;
        QColor color;
    } cases[] = {
        {0, QColor(0, 0, 0)},         {255, QColor(255, 0, 0)},      {0x7F00, QColor(0, 0x7F, 0)},
        {0x7FFF, QColor(255, 0x7F, 0)}, {-1, QColor(255, 255, 255)}, {-32768, QColor(0, 0x80, 0xFF)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(frmMain::TextColorOf(c.value), c.color);
    }

    clsMsgBoxOK box;
    box.iFontColor = 255;
    // The broad capitals offer strokes with unblended pixels, which DrawsRed() needs.
    box.sText = QStringLiteral("WARNING: MMMMMMMM");
    box.Show();
    QApplication::processEvents();
    QLabel *text = TextOf(OpenWindow(kWindow));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(DrawsRed(text));
}

TEST(MsgBoxOK, enterAcknowledgesAfterClosingTheWindowAndEscapeDoesNot) {
    clsMsgBoxOK box;
    AckRecorder acks(box);
    box.sText = QStringLiteral("first line\rsecond line");
    box.Show();
    EXPECT_FALSE(box.bAcknowledged);
    QApplication::processEvents();
    QWidget *window = OpenWindow(kWindow);
    ASSERT_NE(window, nullptr);
    // The label shows a line feed where the text has a carriage return, while sText and the
    // window's property keep the original character.
    EXPECT_EQ(TextOf(window)->text(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(window->property("sText").toString(), box.sText);

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(box.bAcknowledged);
    EXPECT_NE(OpenWindow(kWindow), nullptr);

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(box.bAcknowledged);
    // Closing the window counts as an acknowledgement too, so the key press and the close it
    // causes must together give one signal, not two.
    EXPECT_EQ(acks.count, 1);
    EXPECT_FALSE(acks.windowOpenAtAck);
    EXPECT_TRUE(OpenWindows(kWindow).empty());
    // Once the box is closed its handle must no longer lead to an open window, or a caller would
    // take the box for one still up.
    EXPECT_FALSE(dialogs::ui::ActivateIfOpen(box.UserInterfacehWnd));
}

TEST(MsgBoxOK, aSecondShowRefillsTheOneWindow) {
    clsMsgBoxOK box;
    box.sCaption = QStringLiteral("Trelvane 6.1 - Order");
    box.sText = QStringLiteral("first");
    box.Show();
    QApplication::processEvents();
    QWidget *window = OpenWindow(kWindow);
    ASSERT_NE(window, nullptr);
    const int32_t handle = box.UserInterfacehWnd;
    // The first show has no icon and the default colour, so the icon and the red text found later
    // can only come from the second Show().
    EXPECT_FALSE(DrawsAnIcon(window));

    box.sCaption = QStringLiteral("Trelvane 6.1 - Summary");
    box.sText = QStringLiteral("second");
    box.iFontColor = 255;
    box.eIcon = box.eMsgBoxIconStyle.msgboxokIconExclamation();
    box.Show();
    QApplication::processEvents();
    ASSERT_EQ(OpenWindows(kWindow).size(), 1u);
    // The same pointer and a count of one show that the window was reused, not replaced by another
    // with the same name.
    EXPECT_EQ(OpenWindow(kWindow), window);
    EXPECT_EQ(box.UserInterfacehWnd, handle);
    EXPECT_EQ(window->windowTitle(), box.sCaption);
    EXPECT_EQ(TextOf(window)->text(), QStringLiteral("second"));
    EXPECT_EQ(TextOf(window)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(DrawsAnIcon(window));
    EXPECT_FALSE(box.bAcknowledged);
}

TEST(MsgBoxOK, aCloseFromOutsideCountsAsAcknowledgedAndEndsTheCallersWait) {
    QWidget owner;
    owner.setObjectName(QStringLiteral("owner"));
    owner.show();
    auto box = std::make_unique<clsMsgBoxOK>();
    AckRecorder acks(*box);
    // Starts as true so that the check below also fails if the timer's code never ran.
    bool ownerEnabledWhileWaiting = true;
    // Queued before the wait begins, because ShowAndWait() returns only after the box has closed.
    // The code runs from the event loop inside that call.
    QTimer::singleShot(0, [&] {
        ownerEnabledWhileWaiting = owner.isEnabled();
        if (QWidget *window = OpenWindow(kWindow))
            CloseFromOutside(window);
    });
    // Should the close not end the wait, releasing the box ends it and the test fails.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        rescued = true;
        box.reset();
    });
    rescue.start(60000);

    dialogs::ui::ShowAndWait(*box, &owner);
    // After a rescue the box pointer is null, so the test must stop before it is dereferenced
    // below.
    ASSERT_FALSE(rescued) << "the wait did not end when the box was closed";
    EXPECT_FALSE(ownerEnabledWhileWaiting);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(box->bAcknowledged);
    EXPECT_EQ(acks.count, 1);
    EXPECT_TRUE(OpenWindows(kWindow).empty());
}

TEST(MsgBoxOK, releasingTheBoxClosesItsWindowWithoutAcknowledging) {
    auto box = std::make_unique<clsMsgBoxOK>();
    AckRecorder acks(*box);
    box->Show();
    QApplication::processEvents();
    ASSERT_NE(OpenWindow(kWindow), nullptr);
    box.reset();
    QApplication::processEvents();
    EXPECT_TRUE(OpenWindows(kWindow).empty());
    // The window closes here as it does on a close from outside, but nobody has answered, so the
    // signal must stay silent.
    EXPECT_EQ(acks.count, 0);
}

TEST(ScriptedOkBox, pressesOkOnEachBoxAndRecordsWhatItShowed) {
    QWidget owner;
    owner.show();
    testsupport::ScriptedOkBox boxes;
    // Expectations are met in order: the first box's text must contain "order file", while the
    // second expectation names no text and accepts the empty one.
    boxes.expect(QStringLiteral("order file")).expect();
    {
        clsMsgBoxOK box;
        box.sCaption = QStringLiteral("Trelvane 6.1 - Order");
        box.sText = QStringLiteral("The order file\rwill be generated");
        box.iFontColor = 255;
        box.eIcon = box.eMsgBoxIconStyle.msgboxokIconExclamation();
        dialogs::ui::ShowAndWait(box, &owner);
        EXPECT_TRUE(box.bAcknowledged);
        EXPECT_TRUE(owner.isEnabled());
    }
    {
        // A box already up is activated, not shown a second time: one box is recorded.
        clsMsgBoxOK box;
        box.Show();
        dialogs::ui::ShowAndWait(box, &owner);
        EXPECT_TRUE(box.bAcknowledged);
    }
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(boxes.shown().size(), 2u);
    const auto &first = boxes.shown()[0];
    EXPECT_EQ(first.caption, QStringLiteral("Trelvane 6.1 - Order"));
    // The record holds the text as the caller set it, with its carriage return, not as the label
    // shows it.
    EXPECT_EQ(first.text, QStringLiteral("The order file\rwill be generated"));
    EXPECT_EQ(first.color, QColor(Qt::red));
    EXPECT_EQ(first.icon, 32515);
    EXPECT_EQ(boxes.shown()[1].color, QColor(Qt::black));
    EXPECT_EQ(boxes.shown()[1].icon, 0);
}

TEST(ScriptedOkBox, failsOnAnUnexpectedBoxAWrongTextAndABoxThatNeverCame) {
    const struct {
        const char *what;
        std::vector<QString> expected;   // what the test expects
        int boxesShown;                  // how many boxes the code shows, each with "the text"
        std::string failure;             // part of the failure message
    } cases[] = {
        {"an unexpected box", {}, 1, "unexpected OK box \"Caption: the text\""},
        {"a wrong text", {QStringLiteral("other")}, 1, "does not contain the expected text \"other\""},
        {"a box that never came", {QStringLiteral("late")}, 0, "an expected OK box never came (expected text: late)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the block so that the boxes outlive it and can still be asked for
        // bAcknowledged afterwards.
        std::vector<std::unique_ptr<clsMsgBoxOK>> shownBoxes;
        const auto failures = FailuresOf([&] {
            // Destroyed at the end of the block, while failures are still captured. In the case
            // without any box, that is when the missing one is reported.
            testsupport::ScriptedOkBox boxes;
            for (const QString &text : c.expected)
                boxes.expect(text);
            for (int i = 0; i < c.boxesShown; ++i) {
                auto box = std::make_unique<clsMsgBoxOK>();
                box->sCaption = QStringLiteral("Caption");
                box->sText = QStringLiteral("the text");
                // The owner may be null, in which case there is no window to disable during the
                // wait.
                dialogs::ui::ShowAndWait(*box, nullptr);
                shownBoxes.push_back(std::move(box));
            }
        });
        // Exactly one failure is due in each case. Stopping here on an empty list also keeps
        // front() below valid.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(Contains(failures, c.failure)) << failures.front();
        // The box was answered all the same, so nothing waits for ever.
        for (const auto &box : shownBoxes)
            EXPECT_TRUE(box->bAcknowledged);
    }
}

}  // namespace
