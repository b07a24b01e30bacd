// The script editor window on its own: layout and start states, the line commands and their
// refusals, the line split, the special tokens, Ctrl keys, the "#CR#" move on focus loss, and the
// eight events with the ways of closing.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ScriptedPrompter.h"
#include "termscripts/ui/frmDynaScript.h"

namespace {

using platform::Answer;
using platform::Icon;

// At 96 dots per inch a pixel is 1440 / 96 = 15 twips. Adding 7 before the division rounds to the
// nearest pixel: 20 gives 27 / 15 = 1 and 23 gives 30 / 15 = 2. This holds for values from 0 up,
// since integer division cuts toward zero.
int Px(int twips) { return (twips + 7) / 15; }

using Strs = std::vector<const char *>;
// Lets a test write its expected texts as literals and compare the whole list at once. The unnamed
// namespace keeps it apart from the function of the same name in the other test.
QStringList L(const Strs &texts) {
    QStringList list;
    for (const char *t : texts) {
        list << QString::fromLatin1(t);
    }
    return list;
}

// Records the window's events by name; can keep the window open on the closing question.
class RecordingEvents : public termscripts::DynaScriptEditorEvents {
public:
    // Holds the events in the order they came. A test clears or replaces it to look at the next
    // stretch alone.
    QStringList seen;
    bool keepOpen = false;
    // Stays at -1 until the first closing question, so an event that did not come cannot pass for
    // a real mode.
    qint16 lastUnloadMode = -1;
    void OnSaveClick() override { seen << QStringLiteral("Save"); }
    void OnApplyClick() override { seen << QStringLiteral("Apply"); }
    // Both arguments are references: setting Cancel to 1 asks the window to stay open. Closing by
    // the user's means respects that, while w.unload() closes all the same.
    void OnFormQueryUnload(int16_t &Cancel, int16_t &UnloadMode) override {
        seen << QStringLiteral("QueryUnload");
        lastUnloadMode = UnloadMode;
        if (keepOpen) {
            Cancel = 1;
        }
    }
    // Logs the event and leaves its argument alone, so keepOpen acts through the closing question
    // and not here.
    void OnFormUnload(int16_t &) override { seen << QStringLiteral("Unload"); }
    void OnResetClick() override { seen << QStringLiteral("Reset"); }
    void OnScriptSelectionClick() override { seen << QStringLiteral("Selection"); }
    void OnNewScriptClick() override { seen << QStringLiteral("New"); }
    void OnFormLoad() override { seen << QStringLiteral("Load"); }
};

// Runs the window without clsDynaScript. RecordingEvents is the subscriber in its place, so
// scripts, lines and special commands are there only when a test adds them.
class EditorWindow : public ::testing::Test {
protected:
    frmDynaScript w;
    RecordingEvents events;

    // Set before the test body runs, so that the Load of the first showing is recorded as well.
    void SetUp() override { w.setEvents(&events); }

    template <typename T>
    T *child(const char *name) {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The null is
        // still returned, so a caller that would use it has to check for itself.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *command() { return child<QLineEdit>("txtCommand"); }
    QLineEdit *prompt() { return child<QLineEdit>("txtPrompt"); }
    QListWidget *lines() { return child<QListWidget>("lstCommands"); }
    QStringList lineTexts() {
        QStringList texts;
        for (int i = 0; i < w.lineCount(); ++i) {
            texts << w.lineAt(i);
        }
        return texts;
    }
    void fillSpecialCommands() {
        // The order counts, since doubleClickSpecial() goes by position: 0 is the carriage return,
        // 1 and 2 are the plain and the encrypted prompt, 3 and 4 the custom fields.
        for (const char *entry : {"Carriage Return", "Prompt", "Encrypted Prompt", "Custom Field 1", "Custom Field 2"}) {
            w.addSpecialCommand(QString::fromLatin1(entry));
        }
    }
    void doubleClickSpecial(int position) {
        // The handler works on the selected entry, so the row is set first. The handler is then
        // called directly in place of a mouse double click.
        child<QListWidget>("lstSpecialCmd")->setCurrentRow(position);
        w.lstSpecialCmd_DblClick();
    }
};


TEST_F(EditorWindow, controlsCaptionsPlacesAndStartStates) {
    // The window has not been shown at this point, so the places and states checked here are those
    // it has straight after construction.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Modem Scripts"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QWidget *client = child<QWidget>("client");
    EXPECT_EQ(client->size(), QSize(383, 317));   // 5745 x 4755 twips
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    struct Control {
        const char *name;
        const char *caption;   // nullptr: no caption to check
        // In twips and relative to the parent widget. For lstCommands, cmdSave and cmdReset the
        // parent is the frame fraSequence, so their values start from its corner and not from the
        // window's.
        int left, top, width, height;
        bool enabled;
    };
    const std::vector<Control> controls = {
        {"lbScriptName", "Select a Scrip&t:", 120, 120, 1455, 255, true},
        {"cboScripts", nullptr, 1680, 120, 2055, 315, true},
        {"cmdNew", "&New", 3840, 120, 1215, 375, true},
        {"lbSend", "Sen&d command...", 120, 720, 1815, 255, true},
        {"lbSpecialCmds", "S&pecial Commands", 4200, 720, 1455, 255, true},
        {"txtCommand", "", 120, 960, 3975, 285, true},
        {"lstSpecialCmd", nullptr, 4200, 960, 1455, 840, true},
        {"Label1", "...and &wait for ...", 120, 1440, 1815, 255, true},
        {"txtPrompt", "", 1800, 1440, 2295, 285, true},
        {"cmdAddbefore", "Add &before", 120, 2040, 1215, 375, false},
        {"cmdAddAfter", "Add &after", 1560, 2040, 1215, 375, false},
        {"cmdReplace", "&Replace", 3000, 2040, 1215, 375, false},
        {"cmdRemove", "Re&move", 4440, 2040, 1215, 375, false},
        {"fraSequence", "Se&quences", 0, 2520, 5655, 1695, true},
        {"lstCommands", nullptr, 120, 360, 4215, 1230, true},
        {"cmdSave", "&Save as...", 4440, 360, 1095, 375, false},
        {"cmdReset", "R&eset", 4440, 840, 1095, 375, true},
        {"cmdOK", "OK", 1800, 4320, 1215, 375, true},
        {"cmdCancel", "Cancel", 3120, 4320, 1215, 375, true},
        {"cmdApply", "Appl&y", 4440, 4320, 1215, 375, false},
    };
    for (const Control &c : controls) {
        QWidget *widget = child<QWidget>(c.name);
        // child() only records a missing widget, so the test has to stop here before the null
        // pointer is used.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height))) << c.name;
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        if (c.caption != nullptr) {
            QString text;
            // QWidget has no common call for its text, so the class is found by casting. The group
            // box gives its caption as title(). An empty caption in the table still demands an
            // empty text; nullptr skips the comparison.
            if (auto *l = qobject_cast<QLabel *>(widget)) {
                text = l->text();
            } else if (auto *b = qobject_cast<QPushButton *>(widget)) {
                text = b->text();
            } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
                text = e->text();
            } else if (auto *g = qobject_cast<QGroupBox *>(widget)) {
                text = g->title();
            }
            EXPECT_EQ(text, QString::fromLatin1(c.caption)) << c.name;
        }
    }
    for (const char *inFrame : {"lstCommands", "cmdSave", "cmdReset"}) {
        EXPECT_EQ(child<QWidget>(inFrame)->parentWidget(), child<QWidget>("fraSequence")) << inFrame;
    }
    EXPECT_EQ(child<QFrame>("Line1")->geometry().left(), Px(1320));
    EXPECT_EQ(child<QFrame>("Line2")->geometry().top(), Px(1920));
    EXPECT_TRUE(child<QLabel>("lbScriptName")->font().bold());
    EXPECT_FALSE(child<QLabel>("lbScriptName")->font().italic());
    EXPECT_TRUE(child<QLabel>("lbSend")->font().italic());
    EXPECT_EQ(child<QLabel>("lbSend")->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isDefault());
    EXPECT_FALSE(child<QComboBox>("cboScripts")->isEditable());

    // Tab order 1..15.
    const QStringList order = L({"cboScripts", "cmdNew",    "txtCommand", "lstSpecialCmd", "txtPrompt",
                               "cmdAddbefore", "cmdAddAfter", "cmdReplace", "cmdRemove", "cmdCancel",
                               "cmdOK",        "cmdReset",   "cmdSave",    "lstCommands", "cmdApply"});
    QStringList visited;
    QWidget *at = child<QWidget>("cboScripts");
    // The condition is tested after the step because the walk starts at the widget where it would
    // end. It stops when the chain comes round or all 15 names are found, so a missing name cannot
    // keep it running.
    do {
        // The focus chain also passes through widgets that are not in the expected order, such as
        // labels. They are skipped by name.
        if (order.contains(at->objectName())) {
            visited << at->objectName();
        }
        at = at->nextInFocusChain();
    } while (at != child<QWidget>("cboScripts") && visited.size() < order.size());
    EXPECT_EQ(visited, order);
}

TEST_F(EditorWindow, menusWithCaptionsAndStartStates) {
    struct Item {
        const char *name;
        const char *caption;
        bool enabled;
        bool separator;
    };
    const std::vector<Item> items = {
        {"mnuNew", "&New Script", true, false},           {"mnuSeparator1", "", true, true},
        {"mnuSaveAs", "Save &As...", false, false},       {"mnuReset", "&Reset Scripts List", true, false},
        {"mnuSeparator2", "", true, true},               {"mnuSaveExit", "&Save All && Exit", true, false},
        {"mnuExit", "E&xit without Saving", true, false}, {"mnuAddBefore", "Add &before", false, false},
        {"mnuAddAfter", "Add &after", false, false},      {"mnuSeparator3", "", true, true},
        {"mnuReplace", "&Replace", false, false},         {"mnuSeparator4", "", true, true},
        {"mnuRemove", "Re&move", false, false},
    };
    EXPECT_EQ(child<QMenu>("mnuFile")->title(), QStringLiteral("&File"));
    EXPECT_EQ(child<QMenu>("mnuCommandLine")->title(), QStringLiteral("&Command line"));
    // Reads the order from the menu itself. The table below finds its actions by name and would
    // not notice two items changing places.
    QStringList fileNames;
    for (QAction *a : child<QMenu>("mnuFile")->actions()) {
        fileNames << a->objectName();
    }
    EXPECT_EQ(fileNames, L({"mnuNew", "mnuSeparator1", "mnuSaveAs", "mnuReset", "mnuSeparator2",
                                      "mnuSaveExit", "mnuExit"}));
    for (const Item &item : items) {
        QAction *a = child<QAction>(item.name);
        ASSERT_NE(a, nullptr);
        // In a Qt caption a single & marks the access key and && shows one ampersand, so "&Save
        // All && Exit" reads Save All & Exit.
        EXPECT_EQ(a->text(), QString::fromLatin1(item.caption)) << item.name;
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.name;
        EXPECT_EQ(a->isSeparator(), item.separator) << item.name;
    }
    // Each item performs its button.
    child<QAction>("mnuNew")->trigger();
    child<QAction>("mnuReset")->trigger();
    // mnuSaveAs and mnuAddAfter start disabled, as the table says, and triggering a disabled
    // action does nothing.
    w.setLineCommandsEnabled(true);
    child<QAction>("mnuSaveAs")->trigger();
    EXPECT_EQ(events.seen, L({"New", "Reset", "Save"}));
    command()->setText(QStringLiteral("LD 22"));
    child<QAction>("mnuAddAfter")->trigger();
    // Unlike the three items above, this one is checked by its effect on the list: the window adds
    // the line itself, and the empty prompt box leaves nothing after the separator.
    EXPECT_EQ(lineTexts(), L({"LD 22-----"}));
}

// Names the line command that a case performs; the switch in the test maps it to a button or a
// handler.
enum class Command { AddAfter, AddBefore, Remove, Replace };

TEST_F(EditorWindow, lineCommandsTable) {
    struct Case {
        const char *what;
        Strs start;
        int selected;
        const char *command;
        const char *prompt;
        Command action;
        Strs after;
        int selectedAfter;
        const char *message;   // "" when none
        // Compared with both mbChangesMade and the state of cmdApply, which have to change
        // together. A refused command leaves both as they were.
        bool changed;
        const char *commandAfter;
    };
    const Strs five = {"L0-----p0", "L1-----p1", "L2-----p2", "L3-----p3", "L4-----p4"};
    const std::vector<Case> cases = {
        {"add after on an empty list", {}, -1, "LD 22", "REQ", Command::AddAfter, {"LD 22-----REQ"}, 0, "", true, "LD 22"},
        {"add before on an empty list", {}, -1, "LD 22", "", Command::AddBefore, {"LD 22-----"}, 0, "", true, "LD 22"},
        {"add after line 2 of 5", five, 2, "X", "Y", Command::AddAfter,
         {"L0-----p0", "L1-----p1", "L2-----p2", "X-----Y", "L3-----p3", "L4-----p4"}, 3, "", true, "X"},
        {"add before line 2 of 5", five, 2, "X", "Y", Command::AddBefore,
         {"L0-----p0", "L1-----p1", "X-----Y", "L2-----p2", "L3-----p3", "L4-----p4"}, 2, "", true, "X"},
        {"blanks around the command are kept", {}, -1, "  AT  ", "", Command::AddAfter, {"  AT  -----"}, 0, "", true, "  AT  "},
        {"only a prompt is accepted", {}, -1, "", "OK", Command::AddAfter, {"-----OK"}, 0, "", true, ""},
        {"blank sequence refused", {}, -1, "  ", " ", Command::AddAfter, {}, -1, "Please, enter a valid sequence", false, "  "},
        {"add after: no selection checked first", {"A-----1"}, -1, " ", "", Command::AddAfter, {"A-----1"}, -1,
         "Please, select a line in the list", false, " "},
        {"add before: blank sequence checked first", {"A-----1"}, -1, " ", "", Command::AddBefore, {"A-----1"}, -1,
         "Please, enter a valid sequence", false, " "},
        {"add before with a sequence but no selection", {"A-----1"}, -1, "X", "", Command::AddBefore, {"A-----1"}, -1,
         "Please, select a line in the list", false, "X"},
        {"remove line 0 of three", {"A-----1", "B-----2", "C-----3"}, 0, "", "", Command::Remove,
         {"B-----2", "C-----3"}, 0, "", true, "B"},
        {"remove line 2 of three", {"A-----1", "B-----2", "C-----3"}, 2, "", "", Command::Remove,
         {"A-----1", "B-----2"}, 1, "", true, "B"},
        {"remove the only line", {"A-----1"}, 0, "typed", "here", Command::Remove, {}, -1, "", true, "typed"},
        {"remove without a selection", {"A-----1"}, -1, "", "", Command::Remove, {"A-----1"}, -1,
         "Please, select a line in the list", false, ""},
        {"remove on an empty list", {}, -1, "", "", Command::Remove, {}, -1, "", false, ""},
        {"replace line 3", five, 3, "X", "Y", Command::Replace,
         {"L0-----p0", "L1-----p1", "L2-----p2", "X-----Y", "L4-----p4"}, 3, "", true, "X"},
        {"replace line 0", five, 0, "X", "Y", Command::Replace,
         {"X-----Y", "L1-----p1", "L2-----p2", "L3-----p3", "L4-----p4"}, 0, "", true, "X"},
        {"replace with blank boxes", five, 1, " ", "", Command::Replace, five, 1, "Please, enter a valid sequence", false, " "},
        {"replace on an empty list", {}, -1, "X", "Y", Command::Replace, {}, -1, "", true, "X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that mbChangesMade, the buttons and the list start from
        // their first state. No subscriber is set, as the line commands do their work without one.
        frmDynaScript window;
        for (const QString &line : L(c.start)) {
            window.addLine(line);
        }
        // Has to come before the boxes are filled, because selecting a line splits it into them
        // and would replace the case's own text.
        window.selectLine(c.selected);
        window.findChild<QLineEdit *>(QStringLiteral("txtCommand"))->setText(QString::fromLatin1(c.command));
        window.findChild<QLineEdit *>(QStringLiteral("txtPrompt"))->setText(QString::fromLatin1(c.prompt));
        // Also new for each case, so messages() holds what this case raised and the check for
        // exactly one message works.
        testsupport::ScriptedPrompter prompter;
        if (*c.message != '\0') {
            prompter.answer(Answer::OK, QString::fromLatin1(c.message));
        }
        switch (c.action) {
        case Command::AddAfter:
            // cmdAddAfter starts disabled and click() would be ignored. The other three commands
            // call their handler directly, which does not depend on the state of the button.
            window.findChild<QPushButton *>(QStringLiteral("cmdAddAfter"))->setEnabled(true);
            window.findChild<QPushButton *>(QStringLiteral("cmdAddAfter"))->click();
            break;
        case Command::AddBefore:
            window.cmdAddbefore_Click();
            break;
        case Command::Remove:
            window.cmdRemove_Click();
            break;
        case Command::Replace:
            window.cmdReplace_Click();
            break;
        }
        QStringList after;
        for (int i = 0; i < window.lineCount(); ++i) {
            after << window.lineAt(i);
        }
        EXPECT_EQ(after, L(c.after));
        EXPECT_EQ(window.selectedLine(), c.selectedAfter);
        EXPECT_EQ(window.mbChangesMade, c.changed);
        EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("cmdApply"))->isEnabled(), c.changed);
        EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtCommand"))->text(), QString::fromLatin1(c.commandAfter));
        if (*c.message != '\0') {
            // An ASSERT, so that at(0) below is reached only when there is a message to read.
            ASSERT_EQ(prompter.messages().size(), 1u);
            EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("Alert"));
            EXPECT_EQ(prompter.messages().at(0).icon, Icon::Information);
        }
    }
}

TEST_F(EditorWindow, selectingALineSplitsItAtTheFirstSeparator) {
    struct Case {
        const char *line;
        const char *command;
        const char *prompt;
    };
    // The split is at the first run of five hyphens and the rest goes whole to the prompt box:
    // "a-----b-----c" gives "a" and "b-----c". A prompt can therefore contain the separator, while
    // a command containing it would not come back in one piece. A line without a separator is all
    // command.
    const std::vector<Case> cases = {{"abc-----ok", "abc", "ok"},
                                     {"a-----b-----c", "a", "b-----c"},
                                     {"-----rest", "", "rest"},
                                     {"abc-----", "abc", ""},
                                     {"no separator", "no separator", ""}};
    for (const Case &c : cases) {
        w.addLine(QString::fromLatin1(c.line));
    }
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        SCOPED_TRACE(cases[i].line);
        lines()->setCurrentRow(i);   // as a click does
        EXPECT_EQ(command()->text(), QString::fromLatin1(cases[i].command));
        EXPECT_EQ(prompt()->text(), QString::fromLatin1(cases[i].prompt));
    }
    // Differs from the text of every line above, so a box that was cleared or filled again would
    // be noticed.
    command()->setText(QStringLiteral("typed"));
    w.selectLine(-1);
    EXPECT_EQ(command()->text(), QStringLiteral("typed"));   // no line selected: nothing changes
}

TEST_F(EditorWindow, specialCommandsInsertTokensAndRefuseRepeats) {
    fillSpecialCommands();
    testsupport::ScriptedPrompter prompter;
    command()->setText(QStringLiteral("LD 22"));
    // setText leaves the caret at the end, so the token lands after "LD 22".
    doubleClickSpecial(0);
    EXPECT_EQ(command()->text(), QStringLiteral("LD 22#CR#"));
    prompter.answer(Answer::OK, QStringLiteral("Carriage Return already added"));
    doubleClickSpecial(0);
    EXPECT_EQ(command()->text(), QStringLiteral("LD 22#CR#"));
    EXPECT_EQ(prompter.messages().back().icon, Icon::Exclamation);
    EXPECT_EQ(prompter.messages().back().title, QStringLiteral("Alert"));

    // Prompt at caret 0 with the title UserName; a second Prompt is refused; an encrypted one is not.
    command()->setText(QStringLiteral("LOGI"));
    // The token goes in at the caret and not at the end: from position 0 it stands in front of
    // LOGI.
    command()->setCursorPosition(0);
    prompter.answerInput(QStringLiteral("UserName"), QStringLiteral("Please, enter a title for the prompt"));
    doubleClickSpecial(1);
    EXPECT_EQ(command()->text(), QStringLiteral("#PromptUserName#LOGI"));
    const auto &title = prompter.asked().back().input;
    EXPECT_EQ(title.title, QStringLiteral("Caption to use for the prompt"));
    EXPECT_EQ(title.prompt, QStringLiteral("Please, enter a title for the prompt\r(ie. 'UserName', 'Password',etc...)"));
    EXPECT_EQ(title.defaultText, QString());
    // No title is prepared, because a repeated prompt has to be refused before the title box would
    // open.
    prompter.answer(Answer::OK, QStringLiteral("Prompt already added"));
    doubleClickSpecial(1);
    command()->setCursorPosition(command()->text().size());
    prompter.answerInput(QStringLiteral("Password"));
    // The encrypted token contains the word Prompt too, yet the two kinds are told apart: the
    // plain prompt already in the box does not block an encrypted one.
    doubleClickSpecial(2);
    EXPECT_EQ(command()->text(), QStringLiteral("#PromptUserName#LOGI#EncryptPromptPassword#"));
    prompter.answer(Answer::OK, QStringLiteral("Encrypt Prompt already added"));
    doubleClickSpecial(2);

    // An empty or cancelled title inserts nothing and says nothing.
    command()->setText(QStringLiteral("ABC"));
    // A title made of blanks counts as empty. No message is prepared, since the box is just left
    // unchanged.
    prompter.answerInput(QStringLiteral("   "));
    doubleClickSpecial(1);
    prompter.answerInput(std::nullopt);
    doubleClickSpecial(2);
    EXPECT_EQ(command()->text(), QStringLiteral("ABC"));

    // Custom Field 1 twice inserts the token twice; no entry selected only gives the focus.
    command()->setText(QStringLiteral("AB"));
    command()->setCursorPosition(2);
    doubleClickSpecial(3);
    EXPECT_EQ(command()->text(), QStringLiteral("AB#CustomField1#"));
    doubleClickSpecial(3);
    // Counted instead of comparing the whole text, so the check does not depend on where the caret
    // stood for the second insertion.
    EXPECT_EQ(command()->text().count(QStringLiteral("#CustomField1#")), 2);
    doubleClickSpecial(4);
    EXPECT_TRUE(command()->text().contains(QStringLiteral("#CustomField2#")));
    const QString before = command()->text();
    // clearSelection() leaves the current row where it was, at 4. The unchanged text therefore
    // shows that the handler goes by the selection and not by the current row.
    child<QListWidget>("lstSpecialCmd")->clearSelection();
    w.lstSpecialCmd_DblClick();
    EXPECT_EQ(command()->text(), before);
}

// A token needs Ctrl alone, without Shift or Alt, and a key whose code is a letter. The expected
// letters match the Windows virtual-key codes read as characters: keypad 1 is 97, "a"; keypad / is
// 111, "o"; F1 is 112, "p". Keypad 0 (96), F12 (123) and the digit 5 (53) are no letters and
// insert nothing.
TEST_F(EditorWindow, ctrlKeysInsertTheirTokenAtTheCaret) {
    struct Case {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *expected;   // nullptr: no token inserted
        // Above 0, the whole text and the caret are compared: 12 is the 4 characters of LOGI and
        // the 8 of #Ctrl+C#. With a token and 0, only the text in front of the caret is checked.
        int caret;
    };
    const std::vector<Case> cases = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "LOGI#Ctrl+C#", 12},
        {"Ctrl+Shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, nullptr, 0},
        {"Alt+C", Qt::Key_C, Qt::AltModifier, nullptr, 0},
        {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, nullptr, 0},
        {"C alone", Qt::Key_C, Qt::NoModifier, nullptr, 0},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, "LOGI#Ctrl+p#", 12},
        {"Ctrl+F12", Qt::Key_F12, Qt::ControlModifier, nullptr, 0},
        {"Ctrl+keypad 1", Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, "#Ctrl+a#", 0},
        {"Ctrl+keypad 0", Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, nullptr, 0},
        {"Ctrl+keypad /", Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier, "#Ctrl+o#", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        command()->setText(QStringLiteral("LOGI"));
        command()->setCursorPosition(4);
        QTest::keyPress(command(), c.key, c.modifiers);
        QTest::keyRelease(command(), c.key, c.modifiers);
        if (c.expected != nullptr && c.caret > 0) {
            EXPECT_EQ(command()->text(), QString::fromLatin1(c.expected));
            EXPECT_EQ(command()->cursorPosition(), c.caret);
        } else if (c.expected != nullptr) {
            // The box still performs its own action for the key (a keypad key may type its
            // character first); the token stands right before the caret.
            const QString token = QString::fromLatin1(c.expected);
            // Takes as many characters before the caret as the token has. If the box typed a 1
            // first, "LOGI1#Ctrl+a#" has its caret at 13, and the 8 characters from position 5 are
            // the token.
            EXPECT_EQ(command()->text().mid(command()->cursorPosition() - token.size(), token.size()), token);
        } else {
            // Looks for the start of a token and not for an unchanged text, since the box may
            // still act on the key itself: C alone types a letter.
            EXPECT_FALSE(command()->text().contains(QStringLiteral("#Ctrl+")));
        }
    }
    // The shift state of the last key-down counts: Ctrl released before the letter still inserts.
    command()->setText(QStringLiteral("AB"));
    // Puts the caret between the two letters with nothing selected, so the box's own cut on Ctrl+X
    // has nothing to take away.
    command()->setCursorPosition(1);
    QTest::keyPress(command(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(command(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyRelease(command(), Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(command(), Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(command()->text(), QStringLiteral("A#Ctrl+X#B"));
    // 2 is the state with Ctrl alone held. It is still there after both keys are up, so releasing
    // a key does not clear it.
    EXPECT_EQ(w.miShift, 2);
}

TEST_F(EditorWindow, allowedCharacters) {
    // Runs through the whole byte range, so both sides of each limit are tested: 31 and 127 are
    // refused, 32 and 126 allowed. With true as second argument only the letters A to Z and a to z
    // pass; with false the control codes 8, 9, 10 and 13 pass as well.
    for (int code = 0; code < 256; ++code) {
        const bool letter = (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
        EXPECT_EQ(frmDynaScript::IsAllowedChar(code, true), letter) << code;
        const bool printable = code == 8 || code == 9 || code == 10 || code == 13 || (code >= 32 && code <= 126);
        EXPECT_EQ(frmDynaScript::IsAllowedChar(code, false), printable) << code;
    }
}

TEST_F(EditorWindow, carriageReturnMovesToTheEndWhenTheCommandBoxLosesTheFocus) {
    w.showModeless();
    // Focus changes reach the boxes only while the window is active. Without that the checks below
    // would mean nothing, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        const char *before;
        const char *after;
    };
    // The token is taken out wherever it stands and put at the end: "AB#CR#C" becomes "ABC" and
    // then "#CR#". A text that already ends with it, or has none, comes out unchanged.
    for (const Case &c : {Case{"#CR#ABC", "ABC#CR#"}, Case{"AB#CR#C", "ABC#CR#"}, Case{"AB#CR#", "AB#CR#"},
                          Case{"ABC", "ABC"}}) {
        SCOPED_TRACE(c.before);
        // Set before the focus arrives, so that the selection made on entering covers the whole
        // new text. From the second round on the focus is in txtPrompt, which makes the next
        // setFocus() a real change.
        command()->setText(QString::fromLatin1(c.before));
        command()->setFocus();
        // Lets pending events run before the focus and the selection are checked.
        QApplication::processEvents();
        ASSERT_TRUE(command()->hasFocus());
        EXPECT_EQ(command()->selectedText(), QString::fromLatin1(c.before));   // the whole text on focus
        prompt()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(command()->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(prompt()->selectionLength(), 0);
    }
    w.unload();
}

TEST_F(EditorWindow, enterPerformsOkEscapeCancelsAndEveryClosingRaisesTheTwoEvents) {
    w.showModeless();
    EXPECT_EQ(events.seen, L({"Load"}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Esc is Cancel: kept open by the subscriber here, with mbCancelPressed set.
    events.keepOpen = true;
    // Sent to a text box and not to the window, since Esc has to reach Cancel from wherever the
    // user is typing.
    QTest::keyClick(prompt(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.mbCancelPressed);
    // There is no Unload here: that event follows only once the closing question has let the
    // window go.
    EXPECT_EQ(events.seen, L({"Load", "QueryUnload"}));
    events.keepOpen = false;
    events.seen = L({"Load"});
    // Makes sure the flag is true before Return is pressed, so the false below shows that OK
    // cleared it.
    w.mbCancelPressed = true;
    prompt()->setFocus();
    // Return in a line edit goes on to the default button, which is cmdOK.
    QTest::keyClick(prompt(), Qt::Key_Return);
    EXPECT_FALSE(w.mbCancelPressed);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(events.seen, L({"Load", "QueryUnload", "Unload"}));
    // OK closes the window from its own code, and the mode tells the subscriber so. The close box
    // further down reports kCloseBox.
    EXPECT_EQ(events.lastUnloadMode, frmDynaScript::kFromCode);

    // Loads afresh: the controls are back in their start states.
    w.addLine(QStringLiteral("A-----1"));
    w.setApplyEnabled(true);
    events.seen.clear();
    w.showModeless();
    EXPECT_EQ(events.seen, L({"Load"}));
    // The line was added while the window was unloaded. Loading starts the controls again, so
    // neither it nor the enabled Apply survives.
    EXPECT_EQ(w.lineCount(), 0);
    EXPECT_FALSE(child<QPushButton>("cmdApply")->isEnabled());

    // A subscriber keeps it open; then Cancel closes it with mbCancelPressed set.
    events.keepOpen = true;
    child<QPushButton>("cmdCancel")->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.mbCancelPressed);
    events.keepOpen = false;
    // Drops the question raised by Cancel, so the list below holds the events of the close box
    // alone.
    events.seen.clear();
    w.close();   // the close box
    EXPECT_EQ(events.lastUnloadMode, frmDynaScript::kCloseBox);
    EXPECT_EQ(events.seen, L({"QueryUnload", "Unload"}));
    EXPECT_FALSE(w.isVisible());

    // The File menu's two ways out.
    w.showModeless();
    child<QAction>("mnuExit")->trigger();
    EXPECT_TRUE(w.mbCancelPressed);
    w.showModeless();
    // Runs after mnuExit has left mbCancelPressed true, so the false below is a change and not a
    // leftover.
    child<QAction>("mnuSaveExit")->trigger();
    EXPECT_FALSE(w.mbCancelPressed);
    EXPECT_FALSE(w.isVisible());

    // Releasing a window the subscriber would keep open still closes it, after OnFormUnload.
    w.showModeless();
    events.keepOpen = true;
    events.seen.clear();
    // unload() closes even though the subscriber answers with Cancel = 1. Both events are still
    // raised in their usual order, so a subscriber can do its closing work.
    w.unload();
    EXPECT_EQ(events.seen, L({"QueryUnload", "Unload"}));
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(EditorWindow, scriptListIsSortedAndSelectionRaisesItsEventOnce) {
    for (const char *name : {"beta", "Alpha", "gamma", "alpha"}) {
        w.addScript(QString::fromLatin1(name));
    }
    // A Qt combo box makes the first entry added to it the current one. Here filling the list must
    // leave nothing selected and raise no selection event.
    EXPECT_EQ(w.selectedScriptIndex(), -1);
    QStringList names;
    for (int i = 0; i < w.scriptCount(); ++i) {
        names << w.scriptAt(i);
    }
    EXPECT_EQ(names, L({"Alpha", "alpha", "beta", "gamma"}));
    // The index counts in the sorted list: 2 is beta, although it was added first.
    w.selectScript(2);
    EXPECT_EQ(events.seen, L({"Selection"}));
    EXPECT_EQ(w.selectedScript(), QStringLiteral("beta"));
    w.selectScript(2);   // selected already: no event
    EXPECT_EQ(events.seen.size(), 1);
    auto *combo = child<QComboBox>("cboScripts");
    // Emitted by hand because a real pick sends it even when the entry does not change. Unlike
    // selectScript(), such a pick raises the event again, so the user can choose the same script
    // twice.
    emit combo->activated(2);   // the user picks the same entry again
    EXPECT_EQ(events.seen.size(), 2);
    child<QPushButton>("cmdNew")->click();
    child<QPushButton>("cmdReset")->click();
    // cmdApply starts disabled, and click() on a disabled button would raise nothing.
    w.setApplyEnabled(true);
    child<QPushButton>("cmdApply")->click();
    w.pressSave();
    EXPECT_EQ(events.seen, L({"Selection", "Selection", "New", "Reset", "Apply", "Save"}));
}

}  // namespace
