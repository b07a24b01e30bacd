// How the main window and System Defaults look: every caption fits its control, the tab order
// runs through the commands in reading order, and the keyboard accelerators press what they name.
// The windows are also drawn into PNG files (into $TRELVANE_SCREENSHOT_DIR when it is set) so
// that they can be looked at.
#include "shell/ui/Order_scr.h"
#include "shell/ui/sys_defaults_scr.h"
#include "shell/ui/Signon_scr.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ShellUiFixture.h"

namespace {

// Builds the main window, the about box and System Defaults on the fixture's state, then measures,
// draws and types into them. A test shows its window and runs the event loop before measuring,
// because control sizes are settled only once the layout has run. The keyboard tests first wait
// for the window to become active and queue the expected answer in the prompter before pressing a
// key; an empty queue afterwards shows that the right message came up. The checks for clipping and
// focus pass over hidden controls, so a panel has to be shown before its captions count.
class WindowLookTest : public shelltest::ShellUiTest {
protected:
    // Every visible caption of the window fits the room its control has.
    static void expectNothingClipped(const QWidget &window) {
        // A label on a hidden panel takes no part, a wrapping one may use several lines, and one
        // with a picture draws no text, so a single-line width says nothing about any of them.
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
                continue;
            // The ampersand marks the accelerator and is not drawn, so "&Load" is measured as
            // "Load". QString::remove changes the string in place, hence the copy.
            const int needed = label->fontMetrics().horizontalAdvance(QString(label->text()).remove(u'&'));
            // contentsRect() leaves out the frame but not the label's margin, which takes room on
            // both sides: a rectangle 100 wide with margin 3 has 94 left for the text.
            EXPECT_LE(needed, label->contentsRect().width() - 2 * label->margin())
                << "label " << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
        }
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(&window) || button->text().isEmpty())
                continue;
            // The size hint already counts the caption, icon and padding of the current style, so
            // nothing has to be added by hand.
            EXPECT_GE(button->width(), button->sizeHint().width())
                << "button " << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
        }
        for (const QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (!edit->isVisibleTo(&window) || edit->text().isEmpty())
                continue;
            // The text must leave 8 pixels of the box free: a box 100 wide passes with text up to
            // 92.
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - 8)
                << "text box " << edit->objectName().toStdString() << " \"" << edit->text().toStdString() << "\"";
        }
    }
    void save(QWidget &window, const QString &name) {
        const QString folder = qEnvironmentVariableIsSet("TRELVANE_SCREENSHOT_DIR")
                                   ? qEnvironmentVariable("TRELVANE_SCREENSHOT_DIR")
                                   : dir.filePath(QStringLiteral("shots"));
        // QPixmap::save creates no folders, so the folder has to exist first; mkpath also succeeds
        // when it is already there.
        QDir().mkpath(folder);
        const QPixmap shot = window.grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png")));
    }
    // The widgets that take the focus one after another from the first, by objectName.
    static QStringList tabChain(QWidget *first, int steps) {
        // Gives up to `steps` names, the first being that of `first` itself, which is taken
        // without any test. Once round the ring, the names start again.
        QStringList names;
        QWidget *w = first;
        for (int i = 0; i < steps && w; ++i) {
            names << w->objectName();
            // The focus chain is a ring of all the window's widgets, including those Tab passes
            // over, so these are skipped here. Stopping at `first` keeps the loop from running for
            // ever when no other widget qualifies.
            do {
                w = w->nextInFocusChain();
            } while (w && w != first && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(first->window()) ||
                                         !w->isEnabled()));
        }
        return names;
    }
};

TEST_F(WindowLookTest, mainWindowShowsEveryCaptionWhole) {
    storeSiteAndUser(QStringLiteral("Australia/NewZealand"));
    // Declared before the window and therefore destroyed after it, so it is still there while the
    // window closes.
    testsupport::ScriptedPrompter prompter;
    Order_scr window(state);
    ASSERT_TRUE(window.Form_Load({}));
    window.show();
    window.Form_Activate();
    QApplication::processEvents();
    expectNothingClipped(window);
    save(window, QStringLiteral("main-window"));

    // Four steps over three commands: the fourth name is the first again, which shows that nothing
    // else in the window takes the focus.
    EXPECT_EQ(tabChain(window.findChild<QWidget *>(QStringLiteral("cmd_load22extract")), 4),
              (QStringList{QStringLiteral("cmd_load22extract"), QStringLiteral("cmd_loadLOG"), QStringLiteral("cmd_exit"),
                           QStringLiteral("cmd_load22extract")}));   // Print is disabled outside EUROPE and U.K. - BT

    // With a loaded system's details, the save information and the wait panel.
    window.detailsPanel()->show();
    // The values are put straight into the controls, since only their widths matter here and no
    // file is loaded.
    window.detailsValue(QStringLiteral("Release"))->setText(QStringLiteral("25.40"));
    window.detailsValue(QStringLiteral("Generic"))->setText(QStringLiteral("2121"));
    window.detailsValue(QStringLiteral("System"))->setText(QStringLiteral("Vanta 89C"));
    window.detailsValue(QStringLiteral("SiteId"))->setText(QStringLiteral("123456"));
    state.output.glSavedOutputKind = 2;
    window.setReportSaveInfo(QStringLiteral("Summary report saved in /home/ann/reports/site1.rtf"));
    QApplication::processEvents();
    expectNothingClipped(window);
    save(window, QStringLiteral("main-window-loaded"));
    // This stage is only drawn, not measured.
    window.showWaitPanel(true);
    window.setUserInfo(1, QStringLiteral("Loading"));
    window.setUserInfo(2, QStringLiteral("site1.log"));
    window.setLoadStatus(QStringLiteral("Cleaning LOG file"));
    window.setLoadProgress(40, 100);
    QApplication::processEvents();
    save(window, QStringLiteral("main-window-loading"));
    window.showWaitPanel(false);
}

TEST_F(WindowLookTest, aboutBoxShowsEveryCaptionWhole) {
    platform::Settings::save(QStringLiteral("Install"), QStringLiteral("Patch614"),
                             QStringLiteral("Patch 3 of 12 March, release notes in the help"));
    Signon_scr about(state);
    // A hidden button would be passed over by expectNothingClipped, so it is made visible first.
    about.okButton()->setVisible(true);
    about.showCentred();
    QApplication::processEvents();
    expectNothingClipped(about);
    save(about, QStringLiteral("about"));
}

TEST_F(WindowLookTest, mainWindowAcceleratorsPressTheirCommands) {
    // The Alt+P case below needs Print enabled, which the region of this site must allow.
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    Order_scr window(state);
    ASSERT_TRUE(window.Form_Load({}));
    window.show();
    window.activateWindow();
    // Accelerators reach a window only while it is active, so going on without this would make the
    // key presses meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        Qt::Key key;
        const char16_t *says;
    };
    for (const Case &c : {Case{Qt::Key_L, u"Loading a LOG file"}, Case{Qt::Key_E, u"Extracting a LOG file"},
                          Case{Qt::Key_P, u"The LD 22 listing printout"}}) {
        // Queued before the key, because the message asks for its answer while the click is being
        // handled.
        prompter.answer(platform::Answer::OK, QString::fromUtf16(c.says));
        QTest::keyClick(&window, c.key, Qt::AltModifier);
        // A mnemonic presses its button with the short animation of a click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.pending() == 0; }, 30000)) << QString::fromUtf16(c.says).toStdString();
    }
    // The answer No keeps the window open for the Enter checks that follow.
    prompter.answer(platform::Answer::No, QStringLiteral("Are you sure you want to exit?"));
    QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.pending() == 0; }, 30000));
    // Enter presses the button in focus, and otherwise the default button, Load.
    prompter.answer(platform::Answer::OK, QStringLiteral("Extracting a LOG file"));
    window.findChild<QWidget *>(QStringLiteral("cmd_load22extract"))->setFocus();
    // Return is handled within keyClick, so the queue can be checked at once, without the wait the
    // accelerators need.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompter.pending(), 0u);
    prompter.answer(platform::Answer::OK, QStringLiteral("Loading a LOG file"));
    // With no button in focus, the key goes to the window itself and falls to the default button.
    QApplication::focusWidget()->clearFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST_F(WindowLookTest, systemDefaultsShowsEveryCaptionWhole) {
    storeSiteAndUser(QStringLiteral("Australia/NewZealand"));
    testsupport::ScriptedPrompter prompter;
    shell::AdminLocks locks;
    sys_defaults_scr window(state, locks, {});
    window.show();
    QApplication::processEvents();
    expectNothingClipped(window);
    save(window, QStringLiteral("system-defaults"));

    // Thirteen names and no return to the first: this pins the order from the country down to
    // Cancel, not the whole ring.
    EXPECT_EQ(tabChain(window.findChild<QWidget *>(QStringLiteral("cbCountry")), 13),
              (QStringList{QStringLiteral("cbCountry"), QStringLiteral("cmdUserModif"), QStringLiteral("outputext"),
                           QStringLiteral("grdPath"), QStringLiteral("cmdPathModif"), QStringLiteral("cmd_FontChange"),
                           QStringLiteral("cmd_DefaultFont"), QStringLiteral("chkPassiveFTP"),
                           QStringLiteral("txtMaxBufferSearch"), QStringLiteral("chkMaximizedUpgScreen"),
                           QStringLiteral("chkSLTCNTtableInReport"), QStringLiteral("cmd_ok"), QStringLiteral("cmd_cancel")}));

    // The accelerators of its labels and buttons reach their controls.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget *>(QStringLiteral("outputext")));
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget *>(QStringLiteral("cbCountry")));
    auto *passive = window.findChild<QCheckBox *>(QStringLiteral("chkPassiveFTP"));
    // The box is compared with its own earlier state, so the check holds whichever way it starts.
    const bool before = passive->isChecked();
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return passive->isChecked() != before; }, 30000));
    // An empty path is handed back as the folder; what counts is that Alt+M brings up the folder
    // question at all.
    prompter.answerFolder(QString(), QStringLiteral("Select the directory"));
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.pending() == 0; }, 30000));
}

}  // namespace
