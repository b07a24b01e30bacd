// The user script store on a settings folder of the test's own: load, save, the host menu, and
// the expansion of a script's lines into what the runner sends, prompts answered by the scripted
// prompter.
#include "termscripts/clsDynaScript.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

using platform::Settings;

namespace {

using Section = QList<QPair<QString, QString>>;

// A host menu as the terminal window keeps it: element 0 from the start, the submenu hidden.
class MenuHost : public DynaMenuHost {
public:
    // An item starts visible, as a freshly loaded menu entry does here. Hiding it keeps it in the
    // map, so a hidden item still counts as loaded.
    struct Item {
        QString caption;
        bool visible = true;
    };
    // Loading an index twice raises error 360 instead of replacing the caption. The menu test
    // below relies on this when it adds the scripts again without clearing.
    void addDynaItem(int index, const QString &caption) override {
        if (items.count(index))
            throw platform::VbError(360, QStringLiteral("Object already loaded"));
        items[index] = {caption, true};
    }
    QList<int> dynaItemIndexes() const override {
        // The map is ordered by key, so the indexes come out ascending. The result is a separate
        // list, so a caller can remove items while walking it.
        QList<int> out;
        for (const auto &[index, item] : items)
            out.append(index);
        return out;
    }
    // Removing an index that is not loaded does nothing, whereas changing the visibility of one
    // throws std::out_of_range from at().
    void removeDynaItem(int index) override { items.erase(index); }
    void setDynaItemVisible(int index, bool visible) override { items.at(index).visible = visible; }
    void setScriptMenuVisible(bool visible) override { menuVisible = visible; }

    // The captions of the visible items 1..n, in index order.
    QStringList visibleScripts() const {
        // Item 0 is the placeholder and is skipped even while visible, so an empty list means that
        // no script is shown.
        QStringList out;
        for (const auto &[index, item] : items)
            if (index != 0 && item.visible)
                out.append(item.caption);
        return out;
    }

    // A size of 1 therefore means that only the placeholder is left, which is how the tests
    // recognise an empty script menu.
    std::map<int, Item> items{{0, {QString(), true}}};
    bool menuVisible = false;
};

// Member order matters: the temporary folder must exist before the settings are pointed at its
// path, and it is destroyed after them because members go in reverse order. Each test gets a new
// fixture object, and so a new folder and an unloaded script object.
class ScriptStore : public ::testing::Test {
protected:
    static QString section(int n) { return QStringLiteral("CustomizeCommand") + QString::number(n); }
    static void store(int n, const Section &keys) {
        for (const auto &[key, value] : keys)
            Settings::save(section(n), key, value);
    }
    // The keys of a section, by name.
    static QMap<QString, QString> keysOf(int n) {
        // Collecting into a map makes the comparisons independent of the order in which the
        // settings return the keys. An equality check on it also catches leftover keys, not just
        // missing ones.
        QMap<QString, QString> out;
        for (const auto &[key, value] : Settings::getAll(section(n)))
            out.insert(key, value);
        return out;
    }
    // The row as name and lines.
    QStringList row(int r) const {
        // Column 0 is the name and column n is the value of Line n. The upper bound is shared by
        // all rows, so a short script comes back padded with empty strings.
        QStringList out;
        for (int c = 0; c <= scripts.UBoundMenuArray(2); ++c)
            out.append(scripts.getMenuItem(static_cast<int16_t>(r), static_cast<int16_t>(c)));
        return out;
    }

    testsupport::ScriptedPrompter prompter;   // any box not scripted fails the test
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.path()};
    clsDynaScript scripts;
    MenuHost host;
};

TEST_F(ScriptStore, emptyStoreWritesAnEmptyNameAndLeavesTheMenuHidden) {
    EXPECT_EQ(scripts.getMenuItem(0, 0), QString());
    // Before a load the array has no bounds, so asking for one raises an error, while reading an
    // element in the line above just gives an empty string.
    EXPECT_THROW(scripts.UBoundMenuArray(1), platform::VbError) << "nothing is loaded yet";
    scripts.loadDynaArray();
    // Loading is not read-only: on an empty store it writes section 1 with an empty name. That
    // entry then counts as one script, giving row 0 and a name column without line columns.
    EXPECT_EQ(keysOf(1), (QMap<QString, QString>{{QStringLiteral("Name"), QString()}}));
    EXPECT_EQ(scripts.iScriptCount, 1);
    EXPECT_EQ(scripts.UBoundMenuArray(1), 0);
    EXPECT_EQ(scripts.UBoundMenuArray(2), 0);
    EXPECT_EQ(scripts.LBoundMenuArray(2), 0);
    // The single row has an empty name, so no item is added, the placeholder stays visible and the
    // submenu stays hidden.
    scripts.addMenuDyna(host);
    EXPECT_EQ(host.items.size(), 1u);
    EXPECT_TRUE(host.items.at(0).visible);
    EXPECT_FALSE(host.menuVisible);
}

TEST_F(ScriptStore, boundsOfAnotherDimensionAreOutOfRange) {
    scripts.loadDynaArray();
    // The array has dimensions 1 and 2, so 0 and 3 are the nearest invalid values on either side.
    for (int16_t dimension : {0, 3}) {
        try {
            scripts.UBoundMenuArray(dimension);
            ADD_FAILURE() << "dimension " << dimension;
        } catch (const platform::VbError &e) {
            EXPECT_EQ(e.number(), platform::vberr::kSubscriptOutOfRange);
        }
        EXPECT_THROW(scripts.LBoundMenuArray(dimension), platform::VbError);
    }
}

TEST_F(ScriptStore, sectionsWithGapsLoadInOrderAndSaveAsOneTwoThree) {
    // The sections are written out of order on purpose. Loading goes by number, 2, 5, 40, and not
    // by text, where 40 would come before 5.
    store(40, {{QStringLiteral("Name"), QStringLiteral("Forty")}, {QStringLiteral("Line1"), QStringLiteral("LD 40-----REQ")}});
    store(2, {{QStringLiteral("Name"), QStringLiteral("Two")}, {QStringLiteral("Line1"), QStringLiteral("LD 2-----REQ")}});
    store(5, {{QStringLiteral("Name"), QStringLiteral("Five")}});
    store(100, {{QStringLiteral("Name"), QStringLiteral("Hundred")}});
    scripts.loadDynaArray();
    EXPECT_EQ(scripts.iScriptCount, 3);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Two"), QStringLiteral("LD 2-----REQ")}));
    // This script has no Line1 of its own. The empty second entry comes from the width the other
    // rows give the array.
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("Five"), QString()}));
    EXPECT_EQ(row(2), (QStringList{QStringLiteral("Forty"), QStringLiteral("LD 40-----REQ")}));

    // Rows 0, 1 and 2 are written to sections 1, 2 and 3. Section 2 held "Two" with a Line1 and
    // now receives "Five" without lines, so the old Line1 has to go or "Five" would inherit it.
    scripts.SaveAllScripts();
    EXPECT_EQ(keysOf(1), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Two")}, {QStringLiteral("Line1"), QStringLiteral("LD 2-----REQ")}}));
    EXPECT_EQ(keysOf(2), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Five")}}));
    EXPECT_EQ(keysOf(3), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Forty")}, {QStringLiteral("Line1"), QStringLiteral("LD 40-----REQ")}}));
    EXPECT_TRUE(keysOf(5).isEmpty());
    EXPECT_TRUE(keysOf(40).isEmpty());
    EXPECT_EQ(keysOf(100), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Hundred")}}))
        << "section 100 is neither loaded nor deleted";
}

TEST_F(ScriptStore, rowsShareTheWidestLineNumberAndOnlyFilledLinesAreSaved) {
    store(1, {{QStringLiteral("Name"), QStringLiteral("Short")}, {QStringLiteral("Line1"), QStringLiteral("A-----B")}});
    // Line numbers with a gap, in a section read before any wider one: the whole section loads.
    store(2, {{QStringLiteral("Name"), QStringLiteral("Gappy")},
              {QStringLiteral("Line1"), QStringLiteral("X-----")},
              {QStringLiteral("Line4"), QStringLiteral("Y-----")}});
    store(3, {{QStringLiteral("Name"), QStringLiteral("After")}, {QStringLiteral("Line2"), QStringLiteral("Z-----")}});
    scripts.loadDynaArray();
    // The widest line number is 4, from the second section, so the rows have columns 0 to 4,
    // including the first one, which was read before that width was known.
    EXPECT_EQ(scripts.UBoundMenuArray(2), 4);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Short"), QStringLiteral("A-----B"), QString(), QString(), QString()}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("Gappy"), QStringLiteral("X-----"), QString(), QString(), QStringLiteral("Y-----")}));
    EXPECT_EQ(row(2), (QStringList{QStringLiteral("After"), QString(), QStringLiteral("Z-----"), QString(), QString()}));
    // Reads past the last column, past the last row or at a negative row give an empty string
    // instead of an error.
    EXPECT_EQ(scripts.getMenuItem(0, 5), QString());
    EXPECT_EQ(scripts.getMenuItem(3, 0), QString());
    EXPECT_EQ(scripts.getMenuItem(-1, 0), QString());

    // A script whose lines were all emptied keeps its name alone.
    scripts.maMenuArray(0, 1) = QString();
    scripts.SaveAllScripts();
    EXPECT_EQ(keysOf(1), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Short")}}));
    // Saving keeps the gap: column 4 goes back to Line4 and is not moved up to Line2. Gaps close
    // only when a script is expanded, not when it is stored.
    EXPECT_EQ(keysOf(2), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Gappy")},
                                                 {QStringLiteral("Line1"), QStringLiteral("X-----")},
                                                 {QStringLiteral("Line4"), QStringLiteral("Y-----")}}));
    EXPECT_EQ(keysOf(3), (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("After")}, {QStringLiteral("Line2"), QStringLiteral("Z-----")}}));
}

TEST_F(ScriptStore, aSaveStopsAtTheNinetyNinthScript) {
    // The bounds are inclusive, so this makes rows 0 to 100, or 101 scripts named S1 to S101. Row
    // r belongs to section r + 1, which makes row 98 the last one saved, as S99 in section 99.
    scripts.maMenuArray.redim(100, 1);
    for (int r = 0; r <= 100; ++r)
        scripts.maMenuArray(r, 0) = QStringLiteral("S") + QString::number(r + 1);
    scripts.SaveAllScripts();
    EXPECT_EQ(keysOf(99).value(QStringLiteral("Name")), QStringLiteral("S99"));
    EXPECT_TRUE(keysOf(100).isEmpty());
    EXPECT_TRUE(keysOf(101).isEmpty());
}

TEST_F(ScriptStore, aFailedSaveLeavesThePreviousSections) {
    store(1, {{QStringLiteral("Name"), QStringLiteral("Logon")}, {QStringLiteral("Line1"), QStringLiteral("LOGI-----PASS?")}});
    store(7, {{QStringLiteral("Name"), QStringLiteral("Logout")}, {QStringLiteral("Line1"), QStringLiteral("LOGO----->")}});
    scripts.loadDynaArray();
    // The raw bytes are kept so that the comparison after the failed save covers the whole file,
    // not just the keys checked by name.
    const QByteArray before = testsupport::ReadBytes(Settings::filePath());
    // This change is small and comes first. A save that wrote section by section could already
    // have stored it before failing on the long line in the next row.
    scripts.maMenuArray(0, 0) = QStringLiteral("Renamed");
    scripts.maMenuArray(1, 1) = QString(8192, QLatin1Char('x')) + QStringLiteral("-----");
    {
        // The file may grow by 1024 bytes, while the long line needs more than 8192, so the write
        // has to fail. The inner block ends the limit object before the checks that follow.
        const testsupport::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 1024));
        EXPECT_THROW(scripts.SaveAllScripts(), platform::VbError);
    }
    EXPECT_EQ(testsupport::ReadBytes(Settings::filePath()), before);
    EXPECT_EQ(keysOf(1).value(QStringLiteral("Name")), QStringLiteral("Logon"));
    EXPECT_EQ(keysOf(7).value(QStringLiteral("Line1")), QStringLiteral("LOGO----->"));
}

// Two scripts share a name, which shows that menu items follow rows and not names: row r becomes
// item r + 1, duplicates included.
TEST_F(ScriptStore, menuItemsFollowTheRowsAndClearThenAddLeavesOneToN) {
    store(3, {{QStringLiteral("Name"), QStringLiteral("Same")}, {QStringLiteral("Line1"), QStringLiteral("FIRST-----")}});
    store(4, {{QStringLiteral("Name"), QStringLiteral("Other")}, {QStringLiteral("Line1"), QStringLiteral("OTHER-----")}});
    store(9, {{QStringLiteral("Name"), QStringLiteral("Same")}, {QStringLiteral("Line1"), QStringLiteral("SECOND-----")}});
    scripts.loadDynaArray();
    scripts.addMenuDyna(host);
    const QStringList want = {QStringLiteral("Same"), QStringLiteral("Other"), QStringLiteral("Same")};
    EXPECT_EQ(host.visibleScripts(), want);
    // The placeholder is hidden only after real items exist, and clearing the menu shows it again.
    EXPECT_FALSE(host.items.at(0).visible);
    EXPECT_TRUE(host.menuVisible);

    scripts.clearMenuDyna(host);
    EXPECT_EQ(host.items.size(), 1u);
    EXPECT_TRUE(host.items.at(0).visible);
    EXPECT_FALSE(host.menuVisible);
    scripts.loadDynaArray();
    scripts.addMenuDyna(host);
    EXPECT_EQ(host.visibleScripts(), want);
    // The numbering starts at 1 again after a clear, so repeated clear, load and add rounds do not
    // let the indexes drift upwards.
    EXPECT_EQ(host.dynaItemIndexes(), (QList<int>{0, 1, 2, 3}));
    EXPECT_FALSE(host.items.at(0).visible);

    // A lookup by name finds the first row of that name.
    QStringList commands, ends, prompts;
    scripts.read_CommandPromptFromDynaMnu(QStringLiteral("Same"), commands, ends, prompts);
    // Element 0 of the returned list is an empty string and the lines start at element 1. The
    // third row, with SECOND, is not reached.
    EXPECT_EQ(commands, (QStringList{QString(), QStringLiteral("FIRST")}));

    // Adding again without clearing fails on the first item, with the box of the menu building.
    prompter.answer(platform::Answer::OK, QStringLiteral("Problem creating the customised menu"));
    // Item 1 is still loaded, so the host throws 360 on the first add. The error does not reach
    // the caller: it becomes a message box and a return value of 0.
    EXPECT_EQ(scripts.addMenuDyna(host), 0);
    const platform::MessageRequest box = prompter.messages().back();
    EXPECT_EQ(box.text, QStringLiteral("ERROR#360 : Object already loaded\rProblem creating the customised menu"));
    EXPECT_EQ(box.title, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, platform::Icon::Critical);
}

// ---- line expansion ----

class LineExpansion : public ScriptStore {
protected:
    // Loads a store of one script with the lines and reads it back.
    void read(const QStringList &lines, const QString &name = QStringLiteral("Script")) {
        // The stored name is fixed, and the parameter changes only the name looked up. Line i of
        // the list is stored as Line i + 1, and an empty entry writes no key, which leaves a gap
        // in the numbering.
        Section keys{{QStringLiteral("Name"), QStringLiteral("Script")}};
        for (int i = 0; i < lines.size(); ++i)
            if (!lines.at(i).isEmpty())
                keys.append({QStringLiteral("Line") + QString::number(i + 1), lines.at(i)});
        store(1, keys);
        scripts.loadDynaArray();
        EXPECT_TRUE(scripts.read_CommandPromptFromDynaMnu(name, commands, ends, prompts));
    }
    QStringList commands, ends, prompts;
};

// Each case is one stored line of the form command, five dashes, prompt. The expected values are
// the command text, the end marker and the prompt after expansion, along with the boxes raised on
// the way.
TEST_F(LineExpansion, tokensExpandAsTheTableSays) {
    const QString user = QStringLiteral("Please, make an entry and click <OK>");
    struct Case {
        const char *line;
        QString command;
        const char *end;
        const char *prompt;
        std::vector<QString> inputs;     // answers of the input boxes, in order
        std::vector<QString> titles;     // their expected captions
        std::vector<const char *> boxes; // texts the message boxes must hold
    };
    // A #CR# at the end of the command becomes the end marker vbcr, while one in the middle is
    // dropped and leaves [none]. Ctrl+C gives character 3 and Ctrl+D character 4, and a lower-case
    // c leaves just "#". Only the first prompt token of a line is asked, so #PromptB# stays as
    // text. In the last case the typed answer is itself #CustomField1#, which still expands to AB,
    // so answers are inserted before the custom fields are replaced.
    const std::vector<Case> cases = {
        {"ATDT123#CR#-----OK", QStringLiteral("ATDT123"), "vbcr", "OK", {}, {}, {}},
        {"A#CR#B-----X", QStringLiteral("AB"), "[none]", "X", {}, {}, {}},
        {"#Ctrl+C#-----", QString(QChar(3)), "[none]", "", {}, {}, {}},
        {"#Ctrl+c#-----", QStringLiteral("#"), "[none]", "", {}, {}, {}},
        {"#Ctrl+1#-----", QString(), "[none]", "", {}, {}, {"Can not convert CTRL + 1"}},
        {"#Ctrl+1##Ctrl+D#-----", QString(QChar(4)), "[none]", "", {}, {}, {"Can not convert CTRL + 1"}},
        {"#Ctrl+D##Ctrl+1#-----", QString(QChar(4)), "[none]", "", {}, {}, {"Can not convert CTRL + 1"}},
        {"LOGI #PromptUser#----->", QStringLiteral("LOGI jane"), "[none]", ">", {QStringLiteral("jane")}, {QStringLiteral("User")}, {}},
        {"#PromptA##PromptB#-----", QStringLiteral("typed#PromptB#"), "[none]", "", {QStringLiteral("typed")}, {QStringLiteral("A")}, {}},
        {"#CustomField1##CustomField1#-----", QStringLiteral("ABAB"), "[none]", "", {}, {}, {}},
        {"#PromptUser-----", QString(), "[none]", "", {}, {}, {"Please, verify the shape of command line 1"}},
        {"#Ctrl+#-----", QString(), "[none]", "", {}, {}, {"Problem reading the command script."}},
        {"#PromptUser##CustomField2##CR#-----", QStringLiteral("ABZ"), "vbcr", "", {QStringLiteral("#CustomField1#")}, {QStringLiteral("User")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        scripts.sCurrentCustomField1 = QStringLiteral("AB");
        scripts.sCurrentCustomField2 = QStringLiteral("Z");
        // Answers must be queued before the read, because the boxes come up during the expansion.
        for (const QString &answer : c.inputs)
            prompter.answerInput(answer, user);
        for (const char *box : c.boxes)
            prompter.answer(platform::Answer::OK, QString::fromLatin1(box));
        // The prompter's log covers the whole test, so the position before the read marks where
        // this case's boxes begin.
        const std::size_t asked = prompter.asked().size();
        read({QString::fromLatin1(c.line)});
        // The results are already in the lists, so the section can go now. The next case then
        // starts from an empty store even if a check below ends this one.
        Settings::removeSection(section(1));
        // This holds for the lines that raise an error box as well: they still yield an entry. It
        // is an assertion because the next check reads element 1.
        ASSERT_EQ(commands.size(), 2);
        EXPECT_EQ(commands.at(1), c.command);
        EXPECT_EQ(ends, (QStringList{QString(), QString::fromLatin1(c.end)}));
        EXPECT_EQ(prompts, (QStringList{QString(), QString::fromLatin1(c.prompt)}));
        std::vector<QString> titles;
        for (std::size_t k = asked; k < prompter.asked().size(); ++k) {
            const auto &q = prompter.asked().at(k);
            if (q.kind == testsupport::ScriptedPrompter::Kind::Input) {
                titles.push_back(q.input.title);
                EXPECT_FALSE(q.input.masked);
                EXPECT_TRUE(q.input.defaultText.isEmpty());
            } else {
                EXPECT_EQ(q.message.title, QStringLiteral("Error"));
            }
        }
        EXPECT_EQ(titles, c.titles);
        // The total is compared too, so an additional box of either kind fails the case.
        EXPECT_EQ(prompter.asked().size() - asked, c.inputs.size() + c.boxes.size());
        prompter.verifyAllUsed();
    }
}

TEST_F(LineExpansion, encryptPromptAsksMaskedAndBothBoxesComeBeforeAnyLineIsReturned) {
    // The answers are used in the order queued, which matches the order of the lines: user first,
    // then password.
    prompter.answerInput(QStringLiteral("jane"), QStringLiteral("Please, make an entry and click <OK>"));
    prompter.answerInput(QStringLiteral("s3cret"), QStringLiteral("Please, make an entry and click <OK>"));
    read({QStringLiteral("LOGI #PromptUser##CR#-----PASS?"), QStringLiteral("#EncryptPromptPassword##CR#----->")});
    EXPECT_EQ(commands, (QStringList{QString(), QStringLiteral("LOGI jane"), QStringLiteral("s3cret")}));
    EXPECT_EQ(ends, (QStringList{QString(), QStringLiteral("vbcr"), QStringLiteral("vbcr")}));
    EXPECT_EQ(prompts, (QStringList{QString(), QStringLiteral("PASS?"), QStringLiteral(">")}));
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_FALSE(prompter.asked().at(0).input.masked);
    EXPECT_EQ(prompter.asked().at(0).input.title, QStringLiteral("User"));
    EXPECT_TRUE(prompter.asked().at(1).input.masked);
    // The box title is what follows the token's prefix, so #EncryptPromptPassword# is titled
    // Password, just as #PromptUser# is titled User. The prefix also decides whether the entry is
    // masked.
    EXPECT_EQ(prompter.asked().at(1).input.title, QStringLiteral("Password"));
    EXPECT_EQ(prompter.asked().at(1).input.prompt, QStringLiteral("Please, make an entry and click <OK>"));
}

TEST_F(LineExpansion, gapsCompressAndCancelledOrEmptyValuesDropTheirTokens) {
    // A missing value stands for a cancelled box. The token then expands to nothing, and the rest
    // of the line is still returned.
    prompter.answerInput(std::nullopt, QStringLiteral("Please, make an entry and click <OK>"));
    read({QStringLiteral("ONE #CustomField1#-----A"), QString(), QStringLiteral("THREE #PromptX#-----C")});
    EXPECT_EQ(commands, (QStringList{QString(), QStringLiteral("ONE "), QStringLiteral("THREE ")}));
    EXPECT_EQ(prompts, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("C")}));
}

TEST_F(LineExpansion, unknownNamesAndLinesWithoutSeparatorFailTheCall) {
    store(1, {{QStringLiteral("Name"), QStringLiteral("Script")}, {QStringLiteral("Line1"), QStringLiteral("OK-----")},
              {QStringLiteral("Line2"), QStringLiteral("NO SEPARATOR")}});
    store(2, {{QStringLiteral("Name"), QStringLiteral("Other")}});
    scripts.loadDynaArray();
    // These lists hide the fixture's own. The old entry shows that the call resets its output
    // before it looks up the name, so a failed lookup leaves one empty element and no stale
    // commands.
    QStringList commands{QStringLiteral("old")}, ends, prompts;
    // The first name differs from the stored one only in case, so the lookup is case-sensitive.
    for (const QString &name : {QStringLiteral("script"), QStringLiteral("Missing")}) {
        try {
            scripts.read_CommandPromptFromDynaMnu(name, commands, ends, prompts);
            ADD_FAILURE() << "found " << name.toStdString();
        } catch (const platform::VbError &e) {
            EXPECT_EQ(e.number(), platform::vberr::kSubscriptOutOfRange);
        }
        EXPECT_EQ(commands, QStringList{QString()});
    }
    try {
        scripts.read_CommandPromptFromDynaMnu(QStringLiteral("Script"), commands, ends, prompts);
        ADD_FAILURE() << "a line without separator";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kInvalidProcedureCall);
    }
    // The failure came on the second line, after the first had been expanded. A caller that
    // catches the error therefore finds a partly filled list.
    EXPECT_EQ(commands.at(1), QStringLiteral("OK"));

    // Without any line column every name reads as an empty script.
    Settings::removeSection(section(1));
    // Only the script without lines is left, so the array has just its name column. In that state
    // an unknown name no longer raises an error: the call returns true with the single empty
    // element.
    scripts.loadDynaArray();
    EXPECT_TRUE(scripts.read_CommandPromptFromDynaMnu(QStringLiteral("Missing"), commands, ends, prompts));
    EXPECT_EQ(commands, QStringList{QString()});
}

}  // namespace
