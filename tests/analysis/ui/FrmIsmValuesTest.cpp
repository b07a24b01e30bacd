// The ISM values editor on the offscreen platform, driven through its controls' names, on a main
// database built for the test: what it shows, the look-ups between generic, system and CPU, the
// value boxes' keys and padding, the closing warnings and the write-back.
#include "analysis/ui/frmISMValues.h"

#include "refdata/StartupTables.h"
#include "refdata/readers/ReaderFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Answer;
using testsupport::ScriptedPrompter;

// The order of the rows counts: 31 stands before 30 for the same system and CPU, and the look-up
// from that pair is expected to give 31. Names from the OPTION column are offered as systems next
// to those from SYSTEM, and the lower-case one tests the sorting.
const QString kRows = QStringLiteral(
    "INSERT INTO VERSION (VERSION, SYSTEM, OPTION, CPU) VALUES\n"
    "  (10, 'ZT-4 ST', 'Vanta 43/43A', '68020'),\n"
    "  (15, 'Vanta 89', NULL, 'CP3'),\n"
    "  (16, 'Vanta 78', NULL, 'CP3'),\n"
    "  (17, 'Vanta 89', NULL, 'CP4'),\n"
    "  (31, 'Vanta 61', NULL, 'CPX'),\n"
    "  (30, 'Vanta 61', NULL, 'CPX'),\n"
    "  (21, 'Vanta 89(C)', NULL, 'CP4'),\n"
    "  (22, 'Vanta 89', 'abc sys', 'CP3');\n");

// Four groups of three, each in the order total, left, used. The opening test depends on this: its
// expected texts run in parallel, and every third box from the first is a total.
const char *const kValueBoxes[] = {"txtTNStot",    "txtTNSleft",    "txtTNSused",    "txtAGNTtot",
                                   "txtAGNTleft",  "txtAGNTused",   "txtMUSCONtot",  "txtMUSCONleft",
                                   "txtMUSCONused", "txtRANtot",    "txtRANleft",    "txtRANused"};

// Builds on the reader fixture, which supplies the state, the temporary directory and the database
// helper. The tests change state_ before open() to vary what is shown, or after it to see what the
// window picks up.
class IsmValuesTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        // The base goes first, as the state and the database helper used next are its own.
        ReaderTest::SetUp();
        // The path must be set before the version table is loaded. The window also uses it later,
        // for each look-up, which is how a test can make look-ups fail after opening.
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), kRows);
        modTools::LoadVersionTable(state_);
        state_.region.gsRegion = QStringLiteral("EUROPE");
        // With this flag off the text boxes are disabled, and the tests that type into them could
        // not work.
        state_.region.gbSiteUkBt = true;
        state_.identity.gsReleaseIssue = QStringLiteral("24.25");
        state_.identity.gsSiteID = QStringLiteral("123456");
        // Generic, system and CPU agree with one row of the table, so opening has no conflict to
        // settle unless a test makes one.
        state_.identity.gsGeneric = QStringLiteral("17");
        state_.identity.gsSysType = QStringLiteral("Vanta 89");
        state_.identity.gsCPU = QStringLiteral("CP4");
        // The values come in mixed forms on purpose: plain, with a leading blank, as text, with
        // decimals and missing. TNS and AGNT add up, 400 + 600 = 1000 and 40 + 2 = 42, so closing
        // gives no warning by default. The other two groups do not add up, and closing does not
        // check them.
        Ld22State &l = state_.ld22;
        l.gsTnsTotal = QStringLiteral("1000");
        l.gsTnsLeft = QStringLiteral("400");
        l.gsTnsUsed = QStringLiteral("600");
        l.gsAgntTotal = QStringLiteral(" 42");
        l.gsAgntLeft = QStringLiteral("40");
        l.gsAgntUsed = QStringLiteral("2");
        l.gsMusConTotal = QStringLiteral("N/A");
        l.gsMusConLeft = QStringLiteral("0");
        l.gsMusConUsed = QStringLiteral("7.6");
        l.gsRanConTotal = QStringLiteral("12345");
        l.gsRanConLeft = QStringLiteral("5");
        l.gsRanConUsed = QString();
    }
    void open() {
        // Replaces the window of an earlier case, so the control pointers must be fetched anew
        // below.
        form_ = std::make_unique<frmISMValues>(state_);
        form_->show();
        QApplication::processEvents();
        system_ = form_->findChild<QComboBox *>(QStringLiteral("txtSystem"));
        cpu_ = form_->findChild<QComboBox *>(QStringLiteral("txtCpu"));
        generic_ = box("txtGeneric");
        ASSERT_TRUE(system_ && cpu_ && generic_);
    }
    // Reports a missing control under its name but goes on, because a function that returns a
    // value cannot use the ASSERT macros.
    QLineEdit *box(const char *name) const {
        auto *b = form_->findChild<QLineEdit *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Keeps the list's own order, so comparing the result checks the sorting as well as the
    // content.
    static QStringList entries(const QComboBox *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // Chooses an entry of a list as the user does.
    static void choose(QComboBox *list, const QString &text) {
        const int index = list->findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << text.toStdString();
        // Setting the index by code raises the same change signal as a choice by hand. Choosing
        // the entry that is already current raises none, so no look-up follows then.
        list->setCurrentIndex(index);
    }
    // Types a generic as the user does: the box emptied, then each character.
    void typeGeneric(const QString &text) {
        // Clearing changes the text too, so the window meets an empty generic and then each
        // partial one: for 16 it sees nothing, 1 and 16. The partial values used by the tests have
        // no row of their own.
        generic_->clear();
        QTest::keyClicks(generic_, text);
    }
    // Sends the focus event straight to the box, so the test does not depend on which window the
    // platform holds active. sendEvent delivers it before returning and does not take it over, so
    // it can live on the stack.
    static void focus(QLineEdit *b, QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(b, &event);
    }

    // Being a member of the derived class, the window is destroyed before the state in the base
    // that it refers to.
    std::unique_ptr<frmISMValues> form_;
    QComboBox *system_ = nullptr;
    QComboBox *cpu_ = nullptr;
    QLineEdit *generic_ = nullptr;
};

TEST_F(IsmValuesTest, showsTheSystemAndTheValuesItOpensWith) {
    open();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("ISM Values"));
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
    // System and option values once each, sorted without regard to case, and the empty entry.
    EXPECT_EQ(entries(system_), QStringList({QString(), QStringLiteral("abc sys"), QStringLiteral("Vanta 43/43A"),
                                             QStringLiteral("Vanta 61"), QStringLiteral("Vanta 78"),
                                             QStringLiteral("Vanta 89"), QStringLiteral("Vanta 89(C)"),
                                             QStringLiteral("ZT-4 ST")}));
    // Unlike the systems, the CPUs have no empty entry, which is why a failed look-up can blank
    // the system but leaves the CPU as it was.
    EXPECT_EQ(entries(cpu_), QStringList({QStringLiteral("68020"), QStringLiteral("CP3"), QStringLiteral("CP4"),
                                          QStringLiteral("CPX")}));
    EXPECT_EQ(box("txtRelease")->text(), QStringLiteral("24.25"));
    EXPECT_EQ(box("txtSiteId")->text(), QStringLiteral("123456"));
    EXPECT_EQ(generic_->text(), QStringLiteral("17"));
    EXPECT_EQ(system_->currentText(), QStringLiteral("Vanta 89"));
    EXPECT_EQ(system_->toolTip(), QStringLiteral("Vanta 89"));
    EXPECT_EQ(cpu_->currentText(), QStringLiteral("CP4"));
    // What cannot be read as a number becomes zero and decimals are rounded: \" 42\" gives 00042,
    // N/A and the missing value give 00000, and 7.6 gives 00008.
    const QString shown[] = {QStringLiteral("01000"), QStringLiteral("00400"), QStringLiteral("00600"),
                             QStringLiteral("00042"), QStringLiteral("00040"), QStringLiteral("00002"),
                             QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00008"),
                             QStringLiteral("12345"), QStringLiteral("00005"), QStringLiteral("00000")};
    for (int i = 0; i < 12; ++i) {
        QLineEdit *b = box(kValueBoxes[i]);
        EXPECT_EQ(b->text(), shown[i]) << kValueBoxes[i];
        // The limit equals the padded width, so 12345 fills the box and needs no padding.
        EXPECT_EQ(b->maxLength(), 5);
        EXPECT_EQ(b->palette().color(QPalette::Text), QColor(Qt::red));
        // Compares two truths, so it fails both when a total lacks the larger size and when
        // another box has it. Indices 0, 3, 6 and 9 are the totals.
        EXPECT_EQ(b->font().pointSize() == 12, i % 3 == 0) << kValueBoxes[i];  // the totals are larger
    }
    // A list that cannot be typed in draws its text in the button text colour, hence another role
    // than for the boxes.
    EXPECT_EQ(system_->palette().color(QPalette::ButtonText), QColor(Qt::red));
}

TEST_F(IsmValuesTest, textBoxesAreEditableOnlyForTheUkBtSite) {
    for (const bool ukBt : {true, false}) {
        SCOPED_TRACE(ukBt);
        state_.region.gbSiteUkBt = ukBt;
        open();
        // Covers the generic, the release and the site id as well as the twelve value boxes.
        for (QLineEdit *b : form_->findChildren<QLineEdit *>())
            EXPECT_EQ(b->isEnabled(), ukBt) << b->objectName().toStdString();
        EXPECT_TRUE(system_->isEnabled());
        EXPECT_TRUE(cpu_->isEnabled());
        // The lists still look the generic up.
        choose(cpu_, QStringLiteral("CP3"));
        // Vanta 89 with CP3 is the row of 15. Disabling a box stops the user only, so the look-up
        // can still write into it.
        EXPECT_EQ(generic_->text(), QStringLiteral("15"));
    }
}

// The system type of the state matches no entry: the selection of the generic's look-up stays.
TEST_F(IsmValuesTest, aSystemTypeOutsideTheListKeepsTheGenericsSelection) {
    // 16 belongs to Vanta 78 with CP3. The CPU of the state agrees with that and the system does
    // not, so the system shown tells which source was used.
    state_.identity.gsGeneric = QStringLiteral("16");
    state_.identity.gsSysType = QStringLiteral("Vanta 99");
    state_.identity.gsCPU = QStringLiteral("CP3");
    open();
    EXPECT_EQ(system_->currentText(), QStringLiteral("Vanta 78"));
    EXPECT_EQ(cpu_->currentText(), QStringLiteral("CP3"));
    EXPECT_EQ(generic_->text(), QStringLiteral("16"));
}

TEST_F(IsmValuesTest, aTypedGenericSelectsItsSystemAndCpu) {
    // Without a row the system falls back to the empty entry, while the CPU keeps the CP4 it
    // opened with.
    const struct {
        const char *name;
        QString generic, system, cpu;
    } cases[] = {
        {"a generic with a row", QStringLiteral("16"), QStringLiteral("Vanta 78"), QStringLiteral("CP3")},
        // The pair's first row is 31: a generic look-up in between would have changed the box.
        {"the second generic of a pair", QStringLiteral("30"), QStringLiteral("Vanta 61"), QStringLiteral("CPX")},
        {"a generic without a row", QStringLiteral("99"), QString(), QStringLiteral("CP4")},
        {"not a number", QStringLiteral("1x"), QString(), QStringLiteral("CP4")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        typeGeneric(c.generic);
        // Selecting the system and the CPU must not start the look-up in the other direction,
        // which would overwrite what is being typed.
        EXPECT_EQ(generic_->text(), c.generic);
        EXPECT_EQ(system_->currentText(), c.system);
        EXPECT_EQ(cpu_->currentText(), c.cpu);
        EXPECT_EQ(system_->toolTip(), c.system);
        expectClosed();
    }
}

TEST_F(IsmValuesTest, aChosenSystemAndCpuGiveTheirGeneric) {
    const struct {
        const char *name;
        QString system, cpu, generic;
    } cases[] = {
        {"a pair with a row", QStringLiteral("Vanta 89"), QStringLiteral("CP3"), QStringLiteral("15")},
        {"an option name", QStringLiteral("Vanta 43/43A"), QStringLiteral("68020"), QStringLiteral("10")},
        {"the first row of a pair", QStringLiteral("Vanta 61"), QStringLiteral("CPX"), QStringLiteral("31")},
        {"a pair without a row", QStringLiteral("Vanta 78"), QStringLiteral("CP4"), QString()},
        {"the empty system", QString(), QStringLiteral("CP4"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // The CPU goes first, so some cases pass through a pair without a row: 68020 with the
        // initial Vanta 89 empties the generic before Vanta 43/43A brings 10. If that empty
        // generic were looked up in turn, it would blank the system.
        choose(cpu_, c.cpu);
        choose(system_, c.system);
        EXPECT_EQ(generic_->text(), c.generic);
        // The generic written by the look-up did not look system and CPU up again.
        EXPECT_EQ(system_->currentText(), c.system);
        EXPECT_EQ(cpu_->currentText(), c.cpu);
        expectClosed();
    }
}

TEST_F(IsmValuesTest, failedLookupsShowNothing) {
    open();
    // Changed only after opening: the lists are already filled and stay usable, while each look-up
    // from here on finds no database.
    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("gone.mdb"));
    ScriptedPrompter prompter;  // no box
    choose(system_, QStringLiteral("Vanta 78"));
    EXPECT_EQ(generic_->text(), QString());
    // Puts a system back first, so that the empty one expected below can only come from the failed
    // look-up. With the database in place, 16 would select Vanta 78.
    choose(system_, QStringLiteral("Vanta 89"));
    typeGeneric(QStringLiteral("16"));
    EXPECT_EQ(system_->currentText(), QString());
    expectClosed();
}

TEST_F(IsmValuesTest, valueBoxesTakeDigitsOnly) {
    open();
    QLineEdit *b = box("txtTNSused");
    // Key and text are given separately because the rule depends on the character typed: most of
    // the last cases share the unknown key and differ only in their text. Backspace carries a
    // character of its own and is discarded like a letter.
    const struct {
        const char *name;
        Qt::Key key;
        QString typed;  // the character the key types
        QString result;
    } cases[] = {
        {"a digit", Qt::Key_7, QStringLiteral("7"), QStringLiteral("1237")},
        {"a letter", Qt::Key_A, QStringLiteral("a"), QStringLiteral("123")},
        {"a full stop", Qt::Key_Period, QStringLiteral("."), QStringLiteral("123")},
        {"a minus sign", Qt::Key_Minus, QStringLiteral("-"), QStringLiteral("123")},
        {"a blank", Qt::Key_Space, QStringLiteral(" "), QStringLiteral("123")},
        {"backspace", Qt::Key_Backspace, QStringLiteral("\b"), QStringLiteral("123")},
        // Digits and signs of other forms, as a keyboard layout of another script types them.
        {"a full-width digit", Qt::Key_unknown, QStringLiteral("\uFF17"), QStringLiteral("123")},
        {"an Arabic-Indic digit", Qt::Key_unknown, QStringLiteral("\u0667"), QStringLiteral("123")},
        {"the minus sign", Qt::Key_unknown, QStringLiteral("\u2212"), QStringLiteral("123")},
        {"one half", Qt::Key_unknown, QStringLiteral("\u00BD"), QStringLiteral("123")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the text leaves the cursor at the end, so an accepted 7 gives 1237.
        b->setText(QStringLiteral("123"));
        // The event is built by hand because it has to carry characters outside the plain keyboard
        // set.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.typed);
        QApplication::sendEvent(b, &press);
        EXPECT_EQ(b->text(), c.result);
    }
    // Moving keys keep their meaning.
    b->setText(QStringLiteral("123"));
    QTest::keyClick(b, Qt::Key_Home);
    // Home has put the cursor before the 1, so Delete takes that digit away. Delete works here
    // although Backspace does not.
    QTest::keyClick(b, Qt::Key_Delete);
    EXPECT_EQ(b->text(), QStringLiteral("23"));
}

// Text that comes in other than by a key obeys the keys' rule: an input method's text is kept only
// when it is made of the ten digits; a drop and a paste by the middle button are discarded as a
// paste by keys is.
TEST_F(IsmValuesTest, valueBoxesTakeDigitsOnlyByEveryWay) {
    open();
    QLineEdit *b = box("txtTNSused");
    // A commit is taken or discarded as a whole: 4a leaves the box unchanged and does not let the
    // 4 through.
    const struct {
        QString committed;
        QString result;
    } commits[] = {
        {QStringLiteral("7"), QStringLiteral("1237")},
        {QStringLiteral("\uFF11\uFF12"), QStringLiteral("123")},  // full-width 12
        {QStringLiteral("\u0663"), QStringLiteral("123")},         // Arabic-Indic 3
        {QStringLiteral("\u00BD"), QStringLiteral("123")},
        {QStringLiteral("4a"), QStringLiteral("123")},
    };
    for (const auto &c : commits) {
        SCOPED_TRACE(c.committed.toStdString());
        b->setText(QStringLiteral("123"));
        // Committed text reaches a box as an event of its own and passes by the key handling, so a
        // filter on keys alone would not catch it.
        QInputMethodEvent commit;
        commit.setCommitString(c.committed);
        QApplication::sendEvent(b, &commit);
        EXPECT_EQ(b->text(), c.result);
    }

    b->setText(QStringLiteral("123"));
    QMimeData data;
    data.setText(QStringLiteral("45"));
    // Even plain digits are refused here: 45 would pass as typed text, but a drag is turned away
    // whatever it holds.
    QDragEnterEvent enter(b->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &enter);
    EXPECT_FALSE(enter.isAccepted());  // the drop never comes

    // Not every platform has a selection clipboard, and without one the middle button has nothing
    // to paste.
    if (QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(QStringLiteral("\uFF19x"), QClipboard::Selection);
        QTest::mouseClick(b, Qt::MiddleButton);
        QApplication::processEvents();
        EXPECT_EQ(b->text(), QStringLiteral("123"));
    }
}

TEST_F(IsmValuesTest, valueBoxesSelectOnEntryAndArePaddedOnExit) {
    open();
    QLineEdit *b = box("txtAGNTleft");
    focus(b, QEvent::FocusIn);
    EXPECT_EQ(b->selectionStart(), 0);
    EXPECT_EQ(b->selectedText(), QStringLiteral("00040"));
    // The box is full with its five characters, so the 7 can only go in because the selection
    // gives way to it.
    QTest::keyClicks(b, QStringLiteral("7"));  // typed over the selection
    EXPECT_EQ(b->text(), QStringLiteral("7"));

    for (const auto &[typed, padded] : {std::pair{QStringLiteral("7"), QStringLiteral("00007")},
                                        std::pair{QStringLiteral("42"), QStringLiteral("00042")},
                                        std::pair{QString(), QStringLiteral("00000")},
                                        std::pair{QStringLiteral("12345"), QStringLiteral("12345")}}) {
        // Setting the text does not pad it, since that happens when the focus leaves. The cases
        // cover one digit, two, none and a full box.
        b->setText(typed);
        focus(b, QEvent::FocusOut);
        EXPECT_EQ(b->text(), padded);
    }
}

// Each check puts its text in front of what is already collected. The checks run from AGENT
// through TNS and site id to the system, so the box reads the other way round, and everything
// comes in one box.
TEST_F(IsmValuesTest, closingWarnsInTheReverseOrderOfTheChecks) {
    const QString agent = QStringLiteral(" Warning: AGENT values incoherent\r\r");
    const QString tns = QStringLiteral(" Warning: TNS values incoherent\r\r");
    const QString site = QStringLiteral(" Warning: This SiteID is not a Unique SiteID\r\r");
    const QString vanta89c = QStringLiteral(
        " Warning: You should select the correct System and remove Feature 298 or 299\r\r");
    const QString noSystem = QStringLiteral(" Warning: No System selected\r\r");
    // TNS is incoherent at 400 + 500 = 900 against 1000, and AGNT at 40 + 3 = 43 against 42.
    const struct {
        const char *name;
        QString tnsUsed, agntUsed, siteId, system;
        QString message;  // empty: no box
    } cases[] = {
        {"coherent", QStringLiteral("600"), QStringLiteral("2"), QStringLiteral("123456"), QStringLiteral("Vanta 89"),
         {}},
        {"TNS", QStringLiteral("500"), QStringLiteral("2"), QStringLiteral("123456"), QStringLiteral("Vanta 89"), tns},
        {"TNS and AGNT", QStringLiteral("500"), QStringLiteral("3"), QStringLiteral("123456"),
         QStringLiteral("Vanta 89"), tns + agent},
        {"site id", QStringLiteral("600"), QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("Vanta 89"), site},
        {"the system to correct", QStringLiteral("600"), QStringLiteral("2"), QStringLiteral("123456"),
         QStringLiteral("Vanta 89(C)"), vanta89c},
        {"no system, every check", QStringLiteral("500"), QStringLiteral("3"), QStringLiteral("12"), QString(),
         noSystem + site + tns + agent},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Closing writes the boxes back into the state, so each case opens on what the one before
        // left. That is why every case sets all four inputs, even those it does not test.
        box("txtTNSused")->setText(c.tnsUsed);
        box("txtAGNTused")->setText(c.agntUsed);
        box("txtSiteId")->setText(c.siteId);
        choose(system_, c.system);
        ScriptedPrompter prompter;
        // An answer is scripted only where a box is expected. OK accepts the warnings and lets the
        // window close.
        if (!c.message.isEmpty())
            prompter.answer(Answer::OK);
        form_->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
        EXPECT_FALSE(form_->isVisible());
        const auto boxes = prompter.messages();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // Stops here if the count is wrong, as the lines below read the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].buttons, platform::Buttons::OKCancel);
        EXPECT_EQ(boxes[0].icon, platform::Icon::Exclamation);
        EXPECT_EQ(boxes[0].title, platform::AppTitle());
    }
}

TEST_F(IsmValuesTest, cancelKeepsTheWindowOpenButTheValuesAreWrittenBack) {
    // Set before opening, so the warning comes from a value that was loaded and not edited: 400 +
    // 500 is not 1000.
    state_.ld22.gsTnsUsed = QStringLiteral("500");
    open();
    box("txtRelease")->setText(QStringLiteral("25.40"));
    box("txtSiteId")->setText(QStringLiteral("654321"));
    // No focus event follows, so the closing itself has to pad the 4 to 00004.
    box("txtAGNTleft")->setText(QStringLiteral("4"));  // still to be padded
    // 4 + 38 = 42 keeps AGNT coherent, so only the TNS warning is raised.
    box("txtAGNTused")->setText(QStringLiteral("38"));
    // With Vanta 89 this looks up generic 15, which the write-back is expected to carry along with
    // the CPU.
    choose(cpu_, QStringLiteral("CP3"));
    {
        // Limited to this block so that its script ends before the second prompter below is set
        // up.
        ScriptedPrompter prompter;
        prompter.answer(Answer::Cancel, QStringLiteral(" Warning: TNS values incoherent"));
        form_->close();
        EXPECT_TRUE(form_->isVisible());
    }
    const LoadState &s = state_;
    // Values the user never touched are written back in their padded form too, so 1000 is now
    // 01000.
    EXPECT_EQ(s.ld22.gsTnsTotal, QStringLiteral("01000"));
    EXPECT_EQ(s.ld22.gsTnsUsed, QStringLiteral("00500"));
    EXPECT_EQ(s.ld22.gsAgntTotal, QStringLiteral("00042"));
    EXPECT_EQ(s.ld22.gsAgntLeft, QStringLiteral("00004"));
    EXPECT_EQ(s.ld22.gsAgntUsed, QStringLiteral("00038"));
    // The original text is lost: N/A comes back as zeros, and 7.6 below as 00008.
    EXPECT_EQ(s.ld22.gsMusConTotal, QStringLiteral("00000"));
    EXPECT_EQ(s.ld22.gsMusConUsed, QStringLiteral("00008"));
    EXPECT_EQ(s.ld22.gsRanConTotal, QStringLiteral("12345"));
    EXPECT_EQ(s.ld22.gsRanConUsed, QStringLiteral("00000"));
    EXPECT_EQ(s.identity.gsReleaseIssue, QStringLiteral("25.40"));
    EXPECT_EQ(s.identity.gsSiteID, QStringLiteral("654321"));
    EXPECT_EQ(s.identity.gsGeneric, QStringLiteral("15"));
    EXPECT_EQ(s.identity.gsSysType, QStringLiteral("Vanta 89"));
    EXPECT_EQ(s.identity.gsCPU, QStringLiteral("CP3"));

    // Escape closes through the same checks; OK lets the window go.
    box("txtTNSused")->setText(QStringLiteral("600"));
    // No answer is scripted, because 400 + 600 = 1000 makes TNS coherent again and no other check
    // objects.
    ScriptedPrompter prompter;
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(state_.ld22.gsTnsUsed, QStringLiteral("00600"));
}

}  // namespace
