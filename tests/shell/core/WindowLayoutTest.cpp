// Window layout kept in the settings, on real top-level widgets of the offscreen platform
// (one 800 x 800 screen: 12000 x 12000 twips), with a scratch settings folder.
#include "shell/WindowLayout.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "platform/ui/WidgetWindow.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

using platform::Settings;
using platform::WindowState;
using platform::ui::WidgetWindow;

namespace {

class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        ASSERT_EQ(WidgetWindow(&widget).screenSize(), QSize(12000, 12000)) << "the offscreen screen is 800 x 800";
        // A window of 400 x 300 pixels at (10, 20).
        widget.setGeometry(10, 20, 400, 300);
    }

    QString stored(const char *key) const {
        return Settings::get(QStringLiteral("Terminal"), QString::fromLatin1(key), QStringLiteral("<absent>"));
    }

    QTemporaryDir dir;
    platform::ScopedSettingsFolder redirect{dir.path()};
    LoadState state;
    QWidget widget;
};

const QString kTerminalQuestion =
    QStringLiteral("You changed the position or the size of the Terminal windows.\r"
                   "Do you want to save the current Terminal Display as default");

}  // namespace

TEST_F(WindowLayoutTest, firstUseCentresTheWindowWithItsDesignedSize) {
    WidgetWindow window(&widget);
    clsWindowPosition position;
    EXPECT_TRUE(modTools::LoadWindowLayout(window, QStringLiteral("Terminal"), position));
    EXPECT_EQ(widget.pos(), QPoint(200, 250));
    EXPECT_EQ(widget.size(), QSize(400, 300));
    EXPECT_EQ(window.state(), WindowState::Normal);
    EXPECT_EQ(position.lgLeft, 3000);
    EXPECT_EQ(position.lgTop, 3750);
    EXPECT_EQ(position.lgWidth, 6000);
    EXPECT_EQ(position.lgHeight, 4500);
    EXPECT_EQ(position.iWndState, 0);
}

TEST_F(WindowLayoutTest, savedLayoutComesBackInTheNextWindow) {
    WidgetWindow window(&widget);
    clsWindowPosition position;
    modTools::LoadWindowLayout(window, QStringLiteral("Terminal"), position);
    widget.setGeometry(30, 40, 500, 320);

    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::Yes, kTerminalQuestion);
    EXPECT_TRUE(modTools::SaveWindowLayout(state, window, QStringLiteral("Terminal"), true));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, kTerminalQuestion);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::YesNo);

    EXPECT_EQ(stored("Initialized"), QStringLiteral("True"));
    EXPECT_EQ(stored("Format"), QStringLiteral("0"));
    EXPECT_EQ(stored("Left"), QStringLiteral("450"));
    EXPECT_EQ(stored("Top"), QStringLiteral("600"));
    EXPECT_EQ(stored("Width"), QStringLiteral("7500"));
    EXPECT_EQ(stored("Heigth"), QStringLiteral("4800"));

    QWidget next;
    next.setGeometry(0, 0, 400, 300);
    WidgetWindow nextWindow(&next);
    clsWindowPosition nextPosition;
    modTools::LoadWindowLayout(nextWindow, QStringLiteral("Terminal"), nextPosition);
    EXPECT_EQ(next.geometry(), QRect(30, 40, 500, 320));
    EXPECT_EQ(nextPosition.lgLeft, 3000) << "the default placement is the centred designed one";
    EXPECT_EQ(nextPosition.lgWidth, 6000);

    // Closing it unchanged asks nothing and writes nothing.
    const QByteArray before = testsupport::ReadBytes(Settings::filePath());
    testsupport::ScriptedPrompter silent;
    modTools::SaveWindowLayout(state, nextWindow, QStringLiteral("Terminal"), true);
    EXPECT_TRUE(silent.asked().empty());
    EXPECT_EQ(testsupport::ReadBytes(Settings::filePath()), before);
}

TEST_F(WindowLayoutTest, answeringNoOrClosingAFreshWindowUnasked) {
    WidgetWindow window(&widget);
    {
        // A fresh installation: the absent values count as 0, so the question comes.
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::No, kTerminalQuestion);
        modTools::SaveWindowLayout(state, window, QStringLiteral("Terminal"), true);
    }
    EXPECT_EQ(stored("Initialized"), QStringLiteral("<absent>"));
    EXPECT_EQ(stored("Left"), QStringLiteral("<absent>"));
    {
        // Without ask (the cancel box) the layout is written at once.
        testsupport::ScriptedPrompter prompter;
        modTools::SaveWindowLayout(state, window, QStringLiteral("Terminal"), false);
    }
    EXPECT_EQ(stored("Initialized"), QStringLiteral("True"));
    EXPECT_EQ(stored("Left"), QStringLiteral("150"));
}

TEST_F(WindowLayoutTest, maximizedWindowKeepsTheStoredEdges) {
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Initialized"), QStringLiteral("True"));
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Format"), QStringLiteral("0"));
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Left"), QStringLiteral("1500"));
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Top"), QStringLiteral("1500"));
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Width"), QStringLiteral("6000"));
    Settings::save(QStringLiteral("Terminal"), QStringLiteral("Heigth"), QStringLiteral("4500"));
    WidgetWindow window(&widget);
    window.setState(WindowState::Maximized);
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::Yes);
        modTools::SaveWindowLayout(state, window, QStringLiteral("Terminal"), true);
    }
    EXPECT_EQ(stored("Format"), QStringLiteral("2"));
    EXPECT_EQ(stored("Left"), QStringLiteral("1500"));
    EXPECT_EQ(stored("Heigth"), QStringLiteral("4500"));

    QWidget next;
    next.setGeometry(0, 0, 400, 300);
    WidgetWindow nextWindow(&next);
    clsWindowPosition position;
    modTools::LoadWindowLayout(nextWindow, QStringLiteral("Terminal"), position);
    EXPECT_EQ(nextWindow.state(), WindowState::Maximized);
    EXPECT_EQ(next.geometry(), QRect(0, 0, 400, 300)) << "the edges are not applied to a maximized window";
    EXPECT_EQ(position.iWndState, 0);
}

TEST_F(WindowLayoutTest, positionOffEveryScreenIsBroughtBack) {
    struct Case {
        const char *name;
        QString left, top;
        QPoint expected;  // pixels; the centred position is (200, 250)
    };
    const std::vector<Case> cases = {
        {"on the screen", QStringLiteral("1500"), QStringLiteral("750"), {100, 50}},
        {"left beyond the screen's width", QStringLiteral("15000"), QStringLiteral("750"), {200, 50}},
        {"top beyond the screen's height", QStringLiteral("1500"), QStringLiteral("12150"), {100, 250}},
        {"both beyond", QStringLiteral("30000"), QStringLiteral("30000"), {200, 250}},
        {"left on the right edge exactly", QStringLiteral("12000"), QStringLiteral("750"), {200, 50}},
        {"far to the left (a removed screen)", QStringLiteral("-24000"), QStringLiteral("750"), {200, 50}},
        {"far above", QStringLiteral("1500"), QStringLiteral("-9000"), {100, 250}},
        {"partly off to the left stays", QStringLiteral("-3000"), QStringLiteral("750"), {-200, 50}},
        {"partly off at the bottom stays", QStringLiteral("1500"), QStringLiteral("11250"), {100, 750}},
        {"unreadable numbers count as absent", QStringLiteral("abc"), QStringLiteral(""), {10, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Initialized"), QStringLiteral("True"));
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Format"), QStringLiteral("0"));
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Left"), c.left);
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Top"), c.top);
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Width"), QStringLiteral("6000"));
        Settings::save(QStringLiteral("Terminal"), QStringLiteral("Heigth"), QStringLiteral("4500"));
        QWidget w;
        w.setGeometry(10, 20, 400, 300);
        WidgetWindow window(&w);
        clsWindowPosition position;
        modTools::LoadWindowLayout(window, QStringLiteral("Terminal"), position);
        EXPECT_EQ(w.pos(), c.expected);
        EXPECT_EQ(w.size(), QSize(400, 300));
    }
}

TEST_F(WindowLayoutTest, cancelBoxSizeIsWrittenButNeverRestored) {
    WidgetWindow window(&widget);
    widget.setGeometry(15, 25, 250, 120);
    testsupport::ScriptedPrompter prompter;
    modTools::SaveWindowLayout(state, window, QStringLiteral("CancelSend"), false);
    EXPECT_EQ(Settings::get(QStringLiteral("CancelSend"), QStringLiteral("Width")), QStringLiteral("3750"));
    EXPECT_EQ(Settings::get(QStringLiteral("CancelSend"), QStringLiteral("Heigth")), QStringLiteral("1800"));

    QWidget box;
    box.setGeometry(0, 0, 300, 100);
    WidgetWindow boxWindow(&box);
    clsWindowPosition position;
    modTools::LoadWindowLayout(boxWindow, QStringLiteral("CancelSend"), position);
    EXPECT_EQ(box.geometry(), QRect(15, 25, 300, 100));
}

TEST_F(WindowLayoutTest, defaultSizeResetPutsTheLoadedPlacementBack) {
    WidgetWindow window(&widget);
    clsWindowPosition position;
    modTools::LoadWindowLayout(window, QStringLiteral("Terminal"), position);
    widget.setGeometry(5, 5, 700, 500);
    window.setState(WindowState::Maximized);
    modTools::ResetWindowLayout(window, position);
    EXPECT_EQ(window.state(), WindowState::Normal);
    EXPECT_EQ(widget.frameGeometry(), QRect(200, 250, 400, 300)) << "the outer edges, frame included";
}

TEST_F(WindowLayoutTest, unwritableSettingsAreReportedAndTheWindowStillCloses) {
    testsupport::WriteBytes(dir.filePath(QStringLiteral("blocker")), "x");
    platform::ScopedSettingsFolder blocked(dir.filePath(QStringLiteral("blocker/cfg")));
    WidgetWindow window(&widget);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::Yes, kTerminalQuestion)
        .answer(platform::Answer::OK, QStringLiteral("The settings could not be saved to"));
    EXPECT_TRUE(modTools::SaveWindowLayout(state, window, QStringLiteral("Terminal"), true));
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[1].icon, platform::Icon::Exclamation);
}

TEST(ShortenPath, longFoldersAreShortenedForDisplay) {
    QTemporaryDir dir;
    const QString deep = dir.path() + QStringLiteral("/customer-logs/north-region/site-0042");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString program = dir.path();
    const QString tail = deep.right(32);
    const QString fromSeparator = tail.mid(tail.indexOf(u'/'));

    const QString file = deep + QStringLiteral("/a-file-that-is-not-a-folder.log");
    testsupport::WriteBytes(file, "x");
    ASSERT_GT(deep.size(), 44);
    ASSERT_LE(program.size(), 44);

    struct Case {
        const char *name;
        QString path;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"44 characters come back whole, folder or not", QString(44, u'x'), QString(44, u'x')},
        {"an existing long folder", deep, QStringLiteral("/...") + fromSeparator},
        {"no such folder", deep + QStringLiteral("/missing-folder"), QString()},
        {"a file is no folder", file, QString()},
        {"a folder that reads differently gives the program folder", deep + QStringLiteral("/"), program},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modTools::ShortenPath(c.path, 38, program), c.expected) << c.name;
    EXPECT_LE(modTools::ShortenPath(deep, 38, program).size(), 38);

    // A folder that reads differently and a program folder that does too: empty, no endless loop.
    const QString odd = deep + QStringLiteral("/");
    EXPECT_EQ(modTools::ShortenPath(odd, 38, odd), QString());
}

TEST(InputPassword, asksMaskedAndKeepsTheTitle) {
    LoadState state;
    testsupport::ScriptedPrompter prompter;
    prompter.answerInput(QStringLiteral("letmein"), QStringLiteral("Enter Password:")).answerInput(std::nullopt);
    EXPECT_EQ(modTools::InputPassword(state, QStringLiteral("Enter Password:"), QStringLiteral("Password")),
              QStringLiteral("letmein"));
    EXPECT_EQ(modTools::InputPassword(state, QStringLiteral("Enter Password:"), QStringLiteral("Password")), QString());
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_TRUE(prompter.asked()[0].input.masked);
    EXPECT_EQ(prompter.asked()[0].input.title, QStringLiteral("Password"));
    EXPECT_TRUE(prompter.asked()[0].input.defaultText.isEmpty());
    EXPECT_EQ(state.terminal.gInputBoxTitle, QStringLiteral("Password"));
}
