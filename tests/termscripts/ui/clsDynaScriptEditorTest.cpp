// The script editor's logic in clsDynaScript, driven through the real editor window with the
// scripted prompter: each scenario checks the script array, the settings sections written and
// whether OnChangeCommit was raised.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "support/ScriptedPrompter.h"
#include "termscripts/clsDynaScript.h"
#include "termscripts/ui/frmDynaScript.h"

namespace {

using platform::Answer;
using platform::Icon;
using Strs = std::vector<const char *>;

// Turns Latin-1 literals into a QStringList, so that a test can compare a whole list with one
// EXPECT_EQ.
QStringList L(const Strs &texts) {
    QStringList list;
    for (const char *t : texts) {
        list << QString::fromLatin1(t);
    }
    return list;
}

// The member order matters: members are destroyed in reverse, so scripts goes before prompter,
// folder and dir. An editor still open at the end of a test is then closed while the prompter and
// the temporary settings folder exist, and what that closing writes lands in dir.
class EditorLogic : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir.path(), so dir has to stay declared above it.
    platform::ScopedSettingsFolder folder{dir.path()};
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<clsDynaScript> scripts;
    // Not owned. The window belongs to scripts through m_FrmInterface, so this pointer dangles
    // once scripts is reset, until open() sets it again.
    frmDynaScript *w = nullptr;
    int commits = 0;

    // Writes one settings section per script: its name, then its lines as Line1, Line2...
    void store(const std::vector<std::pair<int, Strs>> &sections) {
        // The section number comes from the caller, so a test can leave gaps: entries 1 and 3
        // write CustomizeCommand1 and CustomizeCommand3 and nothing between them.
        for (const auto &[n, texts] : sections) {
            const QString section = QStringLiteral("CustomizeCommand") + QString::number(n);
            platform::Settings::save(section, QStringLiteral("Name"), QString::fromLatin1(texts.at(0)));
            // Starts at 1 because texts[0] is the name. Index and line number then agree:
            // {"Alpha", "A-----1", "B-----2"} gives Line1=A-----1 and Line2=B-----2.
            for (std::size_t i = 1; i < texts.size(); ++i) {
                platform::Settings::save(section, QStringLiteral("Line") + QString::number(i), QString::fromLatin1(texts[i]));
            }
        }
    }
    // The host's start: the object with its editor, the scripts loaded, the editor shown.
    void open() {
        scripts = std::make_unique<clsDynaScript>(termscripts::ui::MakeEditorWindow);
        // Connected before the load and the show, so a commit raised by either would be counted.
        // The connection ends with its sender, so calling open() again after a reset does not
        // count twice.
        QObject::connect(scripts.get(), &clsDynaScript::OnChangeCommit, [this] { ++commits; });
        // Comes before show() because the editor lists the scripts that the array holds.
        scripts->loadDynaArray();
        scripts->show();
        w = dynamic_cast<frmDynaScript *>(scripts->m_FrmInterface.get());
        // An ASSERT in a helper leaves just the helper: the test itself goes on after open()
        // returns, with the failure recorded.
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isLoaded());
    }
    // Each row of the script array as "name|line|line..." with its empty cells.
    QStringList rows() const {
        QStringList out;
        // UBoundMenuArray gives the last index and not a count, hence <= in both loops. One column
        // bound serves the whole array, so short scripts show empty cells: with a bound of 3, Beta
        // with its single line reads "Beta|X-----y||".
        const int last = scripts->UBoundMenuArray(1);
        const int columns = scripts->UBoundMenuArray(2);
        for (int r = 0; r <= last; ++r) {
            QStringList cells;
            for (int c = 0; c <= columns; ++c) {
                cells << scripts->getMenuItem(static_cast<int16_t>(r), static_cast<int16_t>(c));
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The sections "CustomizeCommand1..100" that hold keys, as "n:key=value;key=value".
    static QStringList sections() {
        QStringList out;
        // Goes one past the 99 scripts that the store keeps, so that a hundredth section would
        // show up in the result.
        for (int n = 1; n <= 100; ++n) {
            const auto keys = platform::Settings::getAll(QStringLiteral("CustomizeCommand") + QString::number(n));
            // A section without keys counts as absent. The number in front of the others still
            // shows where the gap is.
            if (keys.isEmpty()) {
                continue;
            }
            QStringList pairs;   // "Name" first, then the lines by number
            for (const auto &[key, value] : keys) {
                if (key == QLatin1String("Name")) {
                    pairs.prepend(key + QLatin1Char('=') + value);
                }
            }
            // Looks the lines up by number instead of relying on the order of getAll, so Line10
            // comes after Line9 and not next to Line1. A key other than Name or Line1 to Line100
            // is left out of the result.
            for (int i = 1; i <= 100; ++i) {
                for (const auto &[key, value] : keys) {
                    if (key == QStringLiteral("Line") + QString::number(i)) {
                        pairs << key + QLatin1Char('=') + value;
                    }
                }
            }
            out << QString::number(n) + QLatin1Char(':') + pairs.join(QLatin1Char(';'));
        }
        return out;
    }
    template <typename T>
    T *child(const char *name) const {
        // Gives null when no child has both this object name and this type. open() must have set w
        // before.
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // The user picks a script in the list.
    void pick(const QString &name) {
        auto *combo = child<QComboBox>("cboScripts");
        // Exact and case-sensitive, since names such as Script1 and script1 can stand in the list
        // together.
        const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated for a choice made by the user but not for setCurrentIndex, so it is
        // emitted by hand to run the same step as a real pick.
        emit combo->activated(index);
    }
    // Composes a line and adds it after the last one.
    void addLine(const char *command, const char *prompt) {
        // Selecting comes first because it splits the selected line into the two boxes and would
        // overwrite the text set below. On an empty list the index is -1, no selection, which
        // adding after accepts.
        w->selectLine(w->lineCount() - 1);
        child<QLineEdit>("txtCommand")->setText(QString::fromLatin1(command));
        child<QLineEdit>("txtPrompt")->setText(QString::fromLatin1(prompt));
        // click() does nothing on a disabled button, so this works while the window has
        // cmdAddAfter enabled. The new line is the command, five hyphens and the prompt: "C" and
        // "3" give "C-----3".
        button("cmdAddAfter")->click();
    }
    QStringList listLines() const {
        QStringList out;
        for (int i = 0; i < w->lineCount(); ++i) {
            out << w->lineAt(i);
        }
        return out;
    }
    // Follows the order of the combo box, which sorts its entries. rows() follows the order of the
    // array instead.
    QStringList comboEntries() const {
        QStringList out;
        for (int i = 0; i < w->scriptCount(); ++i) {
            out << w->scriptAt(i);
        }
        return out;
    }
};

TEST_F(EditorLogic, emptyStoreThenNewScript1) {
    open();
    EXPECT_TRUE(comboEntries().isEmpty());
    EXPECT_FALSE(w->scriptsEnabled());
    EXPECT_EQ(scripts->sEditorCaption, QStringLiteral("Modem Scripts"));
    EXPECT_EQ(child<QListWidget>("lstSpecialCmd")->count(), 5);
    // The answer is set before the click because click() runs the whole handler, name box
    // included, before it returns.
    prompter.answerInput(QStringLiteral("Script1"), QStringLiteral("Enter the name for the new script"));
    button("cmdNew")->click();
    const auto &asked = prompter.asked().back().input;
    EXPECT_EQ(asked.defaultText, QStringLiteral("Script1"));
    EXPECT_EQ(asked.title, QStringLiteral("New script"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Enter the name for the new script\r(this name will be used in the Terminal Screen menu)"));
    // There is no "|" after the name: with no lines in any script the column bound is 0. The
    // nameless entry that the load wrote to section 1 does not stay as a row beside the new
    // script.
    EXPECT_EQ(rows(), L({"Script1"}));
    EXPECT_TRUE(w->scriptsEnabled());
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Script1"));
    EXPECT_EQ(w->lineCount(), 0);
    EXPECT_TRUE(button("cmdApply")->isEnabled());
    EXPECT_TRUE(button("cmdAddAfter")->isEnabled());
    EXPECT_EQ(sections(), L({"1:Name="}));   // what the load wrote; nothing applied yet
    EXPECT_EQ(commits, 0);
}

// The proposed name is "Script" and the number of scripts plus one, without a search for a free
// name: a, b and c give Script4, while Script1 and Script3 give Script3, which is in use and gets
// refused. Letter case counts in the comparison, so script1 is accepted beside Script1. A name of
// blanks is accepted here, although Save as refuses one.
TEST_F(EditorLogic, newNamesProposedAndRefused) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, Strs>> store;
        const char *proposed;
        const char *answer;
        const char *refusal;   // "" when accepted
        Strs rowsAfter;
    };
    const std::vector<Case> cases = {
        {"three scripts of any names", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}, "Script4", "Script4", "", {"a", "b", "c", "Script4"}},
        {"Script1 and Script3", {{1, {"Script1"}}, {2, {"Script3"}}}, "Script3", "Script3", "Script3 is already used",
         {"Script1", "Script3"}},
        {"letter case differs", {{1, {"Script1"}}}, "Script2", "script1", "", {"Script1", "script1"}},
        {"a name of blanks", {{1, {"Script1"}}}, "Script2", "   ", "", {"Script1", "   "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the count and the stored sections of the previous case
        // have to go first.
        commits = 0;
        // Four sections are the most that a case leaves behind: three stored scripts and one
        // added.
        for (int n = 1; n <= 4; ++n) {
            platform::Settings::removeSection(QStringLiteral("CustomizeCommand") + QString::number(n));
        }
        store(c.store);
        open();
        prompter.answerInput(QString::fromLatin1(c.answer));
        if (*c.refusal != '\0') {
            prompter.answer(Answer::OK, QString::fromLatin1(c.refusal));
        }
        button("cmdNew")->click();
        // After a refusal the alert is the last thing asked and the name box the one before it,
        // hence 2 from the end. Otherwise the name box is last.
        EXPECT_EQ(prompter.asked().at(prompter.asked().size() - (*c.refusal != '\0' ? 2 : 1)).input.defaultText,
                  QString::fromLatin1(c.proposed));
        if (*c.refusal != '\0') {
            EXPECT_EQ(prompter.messages().back().title, QStringLiteral("Alert"));
            EXPECT_EQ(prompter.messages().back().icon, Icon::Exclamation);
        }
        QStringList names;
        for (const QString &row : rows()) {
            names << row.section(QLatin1Char('|'), 0, 0);
        }
        EXPECT_EQ(names, L(c.rowsAfter));
        EXPECT_EQ(commits, 0);
        scripts.reset();   // releasing the object closes the editor as OK does: the store is written
        EXPECT_EQ(commits, 1);
        // The closing writes one section for each row, so a refused name leaves two sections and
        // the case with three stored scripts ends with four.
        EXPECT_EQ(sections().size(), static_cast<qsizetype>(c.rowsAfter.size()));
    }
}

// Save as changes the script array alone. The name of the selected script replaces its row, a new
// name appends a row, and the settings sections stay as they were until Apply or a closing without
// Cancel writes them.
TEST_F(EditorLogic, saveAsUnderTheSameNameAndUnderANewOne) {
    store({{1, {"Alpha", "A-----1", "B-----2"}}, {2, {"Beta", "X-----y"}}});
    open();
    pick(QStringLiteral("Alpha"));
    EXPECT_EQ(listLines(), L({"A-----1", "B-----2"}));
    EXPECT_EQ(child<QLineEdit>("txtCommand")->text(), QStringLiteral("A"));   // the first line is selected and split
    addLine("C", "3");
    prompter.answerInput(QStringLiteral("Alpha"), QStringLiteral("Save changes into Alpha as..."));
    button("cmdSave")->click();
    EXPECT_EQ(prompter.asked().back().input.title, QStringLiteral("Script Name"));
    EXPECT_EQ(prompter.asked().back().input.defaultText, QStringLiteral("Alpha"));
    // The third line raises the column bound from 2 to 3 for the whole array, so Beta now has one
    // line and two empty cells.
    EXPECT_EQ(rows(), L({"Alpha|A-----1|B-----2|C-----3", "Beta|X-----y||"}));
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Alpha"));
    EXPECT_FALSE(w->mbChangesMade);

    // Under a new name: a copy at the end, Alpha as it was stored.
    w->selectLine(0);
    // Takes A-----1 out of the list in the window. The row of Alpha keeps it, because the save
    // that follows goes to Gamma.
    button("cmdRemove")->click();
    prompter.answerInput(QStringLiteral("Gamma"));
    button("cmdSave")->click();
    EXPECT_EQ(rows(), L({"Alpha|A-----1|B-----2|C-----3", "Beta|X-----y||", "Gamma|B-----2|C-----3|"}));
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Gamma"));
    EXPECT_EQ(comboEntries(), L({"Alpha", "Beta", "Gamma"}));

    // A name of blanks, and a name in use, are refused.
    prompter.answerInput(QStringLiteral("  "));
    prompter.answer(Answer::OK, QStringLiteral("No Script saved"));
    button("cmdSave")->click();
    EXPECT_EQ(prompter.messages().back().icon, Icon::Information);
    prompter.answerInput(QStringLiteral("Beta"));
    prompter.answer(Answer::OK, QStringLiteral("Beta is already used"));
    button("cmdSave")->click();
    EXPECT_EQ(rows().size(), 3);
    // Still what store() wrote: C-----3 and Gamma exist in the array and have not been applied.
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1;Line2=B-----2", "2:Name=Beta;Line1=X-----y"}));
    EXPECT_EQ(commits, 0);
}

// With no lines in the list, Save as first asks whether to remove the selected script. No goes on
// to the name box and stores a script without lines; Yes removes the script and asks for no name.
TEST_F(EditorLogic, saveAsWithAnEmptyListRemovesOrStoresAnEmptyScript) {
    store({{1, {"Alpha", "A-----1"}}, {2, {"Beta", "X-----y"}}});
    open();
    pick(QStringLiteral("Alpha"));
    w->selectLine(0);
    button("cmdRemove")->click();
    prompter.answer(Answer::No, QStringLiteral("Do you wish to remove >Alpha< from the list of Scripts"));
    prompter.answerInput(QStringLiteral("Empty"));
    button("cmdSave")->click();
    EXPECT_EQ(prompter.messages().back().title, QStringLiteral("Modem Scripts"));
    // Alpha keeps A-----1 because its line was removed from the list and then saved under another
    // name. "Empty|" has one empty cell since the column bound is 1.
    EXPECT_EQ(rows(), L({"Alpha|A-----1", "Beta|X-----y", "Empty|"}));
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Empty"));

    prompter.answer(Answer::Yes, QStringLiteral("Do you wish to remove >Empty<"));
    button("cmdSave")->click();
    EXPECT_EQ(rows(), L({"Alpha|A-----1", "Beta|X-----y"}));
    // After a removal no script is selected; the selection does not move to a neighbour.
    EXPECT_EQ(w->selectedScriptIndex(), -1);
    EXPECT_EQ(comboEntries(), L({"Alpha", "Beta"}));
}

// The array keeps one row even without scripts: removing the last one leaves row 0 with an empty
// name and a column bound of 0, so rows() gives one empty string. The combo box does not list that
// row, and OK writes it as section 1 with an empty Name, just as loading an empty store does.
TEST_F(EditorLogic, removingTheOnlyScriptLeavesThePlaceholder) {
    store({{1, {"Only", "A-----1"}}});
    open();
    pick(QStringLiteral("Only"));
    // The only line has to go first, since the question about removing the script comes up when
    // the list is empty.
    button("cmdRemove")->click();
    prompter.answer(Answer::Yes, QStringLiteral("Do you wish to remove >Only<"));
    button("cmdSave")->click();
    EXPECT_EQ(rows(), L({""}));
    EXPECT_TRUE(comboEntries().isEmpty());
    EXPECT_FALSE(w->scriptsEnabled());
    button("cmdOK")->click();
    EXPECT_EQ(sections(), L({"1:Name="}));
    EXPECT_EQ(commits, 1);
}

// A save sets the column bound from the longest script, but counts the script being saved with the
// lines it had before. Shortening Long from 10 lines to 2 therefore leaves the bound at 10. The
// next save finds 2 lines in Long, 2 in Short and 5 in Five, and brings it down to 5.
TEST_F(EditorLogic, theLineDimensionShrinksToWhatTheScriptsUse) {
    store({{1, {"Long", "1-----", "2-----", "3-----", "4-----", "5-----", "6-----", "7-----", "8-----", "9-----", "10-----"}},
           {2, {"Short", "a-----", "b-----"}}});
    open();
    EXPECT_EQ(scripts->UBoundMenuArray(2), 10);
    pick(QStringLiteral("Long"));
    // Removes from the end, so of the 10 lines the first two, 1----- and 2-----, are left.
    for (int i = 0; i < 8; ++i) {
        w->selectLine(w->lineCount() - 1);
        button("cmdRemove")->click();
    }
    prompter.answerInput(QStringLiteral("Long"));
    button("cmdSave")->click();
    EXPECT_EQ(scripts->UBoundMenuArray(2), 10);   // Long's own stored lines still counted
    pick(QStringLiteral("Short"));
    addLine("c", "");
    addLine("d", "");
    addLine("e", "");
    prompter.answerInput(QStringLiteral("Five"));
    button("cmdSave")->click();
    EXPECT_EQ(scripts->UBoundMenuArray(2), 5);
    EXPECT_EQ(rows(), L({"Long|1-----|2-----|||", "Short|a-----|b-----|||", "Five|a-----|b-----|c-----|d-----|e-----"}));
}

// Goes through the three answers. Yes stores the edits under the current name without a name box,
// No drops them, and Cancel puts the selection back on Alpha and keeps them in the list.
TEST_F(EditorLogic, changingTheSelectionWithUnsavedEdits) {
    store({{1, {"Alpha", "A-----1"}}, {2, {"Beta", "X-----y"}}});
    open();
    pick(QStringLiteral("Alpha"));
    addLine("Yes", "1");
    prompter.answer(Answer::Yes, QStringLiteral("Do you wish to save changes in Alpha"));
    pick(QStringLiteral("Beta"));
    EXPECT_EQ(prompter.messages().back().buttons, platform::Buttons::YesNoCancel);
    // The edits went to Alpha, where they were made, although Beta was already the picked entry
    // when the question came up. The bound is now 2, which gives Beta its empty cell.
    EXPECT_EQ(rows(), L({"Alpha|A-----1|Yes-----1", "Beta|X-----y|"}));
    EXPECT_EQ(listLines(), L({"X-----y"}));

    addLine("No", "2");
    prompter.answer(Answer::No);
    pick(QStringLiteral("Alpha"));
    EXPECT_EQ(rows(), L({"Alpha|A-----1|Yes-----1", "Beta|X-----y|"}));
    EXPECT_EQ(listLines(), L({"A-----1", "Yes-----1"}));

    addLine("Kept", "3");
    prompter.answer(Answer::Cancel);
    pick(QStringLiteral("Beta"));
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Alpha"));
    EXPECT_EQ(listLines(), L({"A-----1", "Yes-----1", "Kept-----3"}));
    EXPECT_TRUE(w->mbChangesMade);
    // Putting the selection back must not leave this flag set, or the user's next pick would be
    // passed over.
    EXPECT_FALSE(scripts->bIgnoreNextSelection);
    // The user's next choice still runs the selection step.
    prompter.answer(Answer::No);
    pick(QStringLiteral("Beta"));
    EXPECT_EQ(listLines(), L({"X-----y"}));
    // The Yes above reached the array only, so Yes-----1 is not in the store.
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1", "2:Name=Beta;Line1=X-----y"}));
    EXPECT_EQ(commits, 0);
}

TEST_F(EditorLogic, newAfterEditsAnsweredNoDropsThem) {
    store({{1, {"Alpha", "A-----1"}}});
    open();
    pick(QStringLiteral("Alpha"));
    addLine("Dropped", "");
    prompter.answer(Answer::No, QStringLiteral("Do you wish to save changes in Alpha"));
    // The question about the edits comes before the name box, so the two answers are given in that
    // order.
    prompter.answerInput(QStringLiteral("Fresh"));
    button("cmdNew")->click();
    // Fresh starts without lines. It does not take over those in the list, as a Save as under a
    // new name would.
    EXPECT_EQ(rows(), L({"Alpha|A-----1", "Fresh|"}));
    EXPECT_EQ(w->selectedScript(), QStringLiteral("Fresh"));
    EXPECT_EQ(w->lineCount(), 0);
}

// Apply with pending edits runs Save as first. Cancelling its name box stops that save but not the
// writing: the array goes to the store without Pending-----, OnChangeCommit is raised, and the
// edits stay in the list.
TEST_F(EditorLogic, applyWithTheNameBoxCancelledStillWritesAndTellsTheHost) {
    // Section 2 is left out on purpose: the load reads past the gap, and the write numbers the
    // scripts from 1 without gaps, so Beta moves from section 3 to section 2.
    store({{1, {"Alpha", "A-----1"}}, {3, {"Beta", "X-----y"}}});
    open();
    pick(QStringLiteral("Alpha"));
    addLine("Pending", "");
    prompter.answerInput(std::nullopt, QStringLiteral("Save changes into Alpha as..."));
    prompter.answer(Answer::OK, QStringLiteral("No Script saved"));
    button("cmdApply")->click();
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(button("cmdApply")->isEnabled());
    EXPECT_EQ(listLines(), L({"A-----1", "Pending-----"}));
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1", "2:Name=Beta;Line1=X-----y"}));
    // The edits are still pending when the terminal releases the object: the closing asks.
    prompter.answer(Answer::No, QStringLiteral("Do you wish to save the latest changes before exiting"));
    // Answering No drops the edits, but the closing still writes the array since Cancel was not
    // pressed, hence the second commit.
    scripts.reset();
    EXPECT_EQ(commits, 2);
}

TEST_F(EditorLogic, resetBringsBackTheStoreWithoutAQuestion) {
    store({{1, {"Alpha", "A-----1"}}});
    open();
    prompter.answerInput(QStringLiteral("Added"));
    button("cmdNew")->click();
    addLine("Pending", "");
    // No answer is prepared for this click: Reset has to drop both the added script and the
    // pending line without opening a box.
    button("cmdReset")->click();
    EXPECT_EQ(rows(), L({"Alpha|A-----1"}));
    EXPECT_EQ(comboEntries(), L({"Alpha"}));
    EXPECT_EQ(w->selectedScriptIndex(), -1);
    EXPECT_EQ(w->lineCount(), 0);
    EXPECT_FALSE(w->mbChangesMade);
    EXPECT_EQ(commits, 0);
}

TEST_F(EditorLogic, cancelThenReopenThenOk) {
    store({{1, {"Alpha", "A-----1"}}});
    open();
    pick(QStringLiteral("Alpha"));
    prompter.answerInput(QStringLiteral("Copy"));
    button("cmdSave")->click();
    // Cancel closes without writing, but does not take back the Save as: Copy stays in the array,
    // is listed again on the next opening and is then written by OK.
    button("cmdCancel")->click();
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1"}));
    EXPECT_EQ(commits, 0);
    // The same window object is shown again, so w stays valid across the two openings.
    scripts->show();
    EXPECT_EQ(comboEntries(), L({"Alpha", "Copy"}));
    EXPECT_EQ(scripts->sShownScript, QStringLiteral("Copy"));   // kept across openings
    button("cmdOK")->click();
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1", "2:Name=Copy;Line1=A-----1"}));
    EXPECT_EQ(commits, 1);
}

TEST_F(EditorLogic, closingWithUnsavedEdits) {
    store({{1, {"Alpha", "A-----1"}}});
    open();
    pick(QStringLiteral("Alpha"));
    addLine("Edit", "");
    // Cancel, then Cancel on the question: the window stays; the close box, No: it closes
    // without writing, since Cancel was pressed.
    prompter.answer(Answer::Cancel, QStringLiteral("Do you wish to save the latest changes before exiting"));
    button("cmdCancel")->click();
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(listLines(), L({"A-----1", "Edit-----"}));
    prompter.answer(Answer::No);
    w->close();
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1"}));

    // The close box alone, answered Yes: "Save as..." runs, then the store is written. When that
    // save does not happen (its name box cancelled), the window stays open with the edits.
    scripts->show();
    // Edit----- was dropped with the No above, so Alpha shows its one stored line again.
    pick(QStringLiteral("Alpha"));
    addLine("Saved", "");
    // The three answers are used up in this order: the closing question, the name box, then the
    // message that nothing was saved.
    prompter.answer(Answer::Yes);
    prompter.answerInput(std::nullopt);
    prompter.answer(Answer::OK, QStringLiteral("No Script saved"));
    w->close();
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(listLines(), L({"A-----1", "Saved-----"}));
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1"}));
    prompter.answer(Answer::Yes);
    prompter.answerInput(QStringLiteral("Alpha"));
    w->close();
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1;Line2=Saved-----"}));

    // Releasing the object closes an open editor through its normal closing.
    scripts->show();
    // No edits are pending after the reopening, so no question comes up, yet the closing writes
    // again and the count goes from 1 to 2.
    scripts.reset();
    EXPECT_EQ(commits, 2);
}

TEST_F(EditorLogic, aHundredthScriptIsRefusedSinceTheStoreKeepsNinetyNine) {
    std::vector<std::pair<int, Strs>> many;
    // Owns the characters that the const char pointers in many refer to. It is filled completely
    // before the first c_str() is taken, since a vector that grows later could move its strings
    // and leave those pointers dangling.
    std::vector<std::string> names;
    names.reserve(99);
    for (int n = 1; n <= 99; ++n) {
        names.push_back("S" + std::to_string(n));
    }
    for (int n = 1; n <= 99; ++n) {
        many.push_back({n, {names[static_cast<std::size_t>(n - 1)].c_str(), "A-----1"}});
    }
    store(many);
    open();
    // No name is prepared: with 99 scripts New refuses before it asks for one.
    prompter.answer(Answer::OK, QStringLiteral("There are already 99 scripts"));
    button("cmdNew")->click();
    EXPECT_EQ(prompter.messages().back().icon, Icon::Exclamation);
    pick(QStringLiteral("S5"));
    // Save as asks first and refuses afterwards, because the name decides whether a row is added
    // or an existing one replaced.
    prompter.answerInput(QStringLiteral("S100"));
    prompter.answer(Answer::OK, QStringLiteral("There are already 99 scripts"));
    button("cmdSave")->click();
    EXPECT_EQ(scripts->UBoundMenuArray(1), 98);
    addLine("B", "2");
    prompter.answerInput(QStringLiteral("S5"));   // under its own name it is still saved
    button("cmdSave")->click();
    // S5 comes from section 5 and so has row 4, counted from 0. Column 0 is the name, which makes
    // column 2 the second line.
    EXPECT_EQ(scripts->getMenuItem(4, 2), QStringLiteral("B-----2"));
}

TEST_F(EditorLogic, aSettingsWriteThatFailsIsReportedAndApplyStaysAvailable) {
    store({{1, {"Alpha", "A-----1"}}});
    open();
    prompter.answerInput(QStringLiteral("Beta"));
    button("cmdNew")->click();
    // The settings file cannot be replaced: a folder stands in its place.
    const QString file = platform::Settings::filePath();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    prompter.answer(Answer::OK, QStringLiteral("The scripts could not be written to the settings file ") + file);
    button("cmdApply")->click();
    EXPECT_EQ(prompter.messages().back().icon, Icon::Critical);
    // Stays enabled so that the user can try again. The array also keeps the new script, and the
    // host is not told of a commit that did not happen.
    EXPECT_TRUE(button("cmdApply")->isEnabled());
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(rows(), L({"Alpha|A-----1", "Beta|"}));
    ASSERT_TRUE(QDir(file).removeRecursively());
    // The second try writes the whole array, so Alpha is back in the store although the file that
    // held it was removed. Beta has no lines and gets a Name key only.
    button("cmdApply")->click();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(sections(), L({"1:Name=Alpha;Line1=A-----1", "2:Name=Beta"}));
}

}  // namespace
