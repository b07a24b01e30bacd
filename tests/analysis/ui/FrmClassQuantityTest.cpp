// The CLASS sets window on the offscreen platform, driven through its controls' names: the
// question and bound it opens with, entries refused and taken, the split written, Cancel, and
// no other way out.
#include "analysis/ui/frmCLASSquantity.h"

#include "analysis/ClassSets.h"
#include "analysis/SetCounts.h"
#include "platform/Prompter.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ScriptedPrompter;

// These are positions in the set count table: kTotal is the total column of a row's Counts, kSets
// and kAgta are the rows that hold the sets and the agents.
constexpr int kTotal = 9;
constexpr int kSets = 1, kAgta = 4;

// The fixture holds the state the window works on. SetUp fills it, open() builds the window and
// finds its controls, enter() acts as the user, and cell() reads the result back from the same
// state.
class ClassQuantityTest : public ::testing::Test {
protected:
    // 20 analogue sets and 10 analogue ACD agents: 30 analogue devices; 4 sets counted in CNUS.
    void SetUp() override {
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state_.identity.gsReleaseIssue = QStringLiteral("25.40");
        state_.identity.gsSysType = QStringLiteral("Vanta 89C");
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.region.gsSiteLocation = QStringLiteral("France");
        // The answers and the flag are emptied by hand because one test calls SetUp again for
        // every case on the same fixture object.
        state_.control.gaAnswers.clear();
        state_.control.gbClassQtyCancelled = false;
        state_.sets.gaSetCounts.clear();
        // One zeroed row per key, in the order of kSetCountRows, so that the row constants used as
        // indices below point at existing rows.
        for (QStringView key : modFBPRls::kSetCountRows) {
            tSetCount row;
            row.Feature = key.toString();
            row.Counts.fill(QStringLiteral("0"));
            state_.sets.gaSetCounts.push_back(row);
        }
        state_.sets.gaSetCounts[kSets].Counts[1] = QStringLiteral("30");
        state_.sets.gaSetCounts[kAgta].Counts[kTotal] = QStringLiteral("10");
        state_.sets.gaSetCounts[analysis::kCnusRow].Counts[kTotal] = QStringLiteral("4");
        // Runs after the rows are filled, since the totals come from them. The tests then change
        // giAnalogueSets directly to move the bound.
        modFBPRls::ComputeSetTotals(state_, false, context_);
    }
    // Returns nothing because ASSERT_TRUE can only be used in a void function. It may be called
    // repeatedly in a test; each call looks the controls up again, as the old pointers die with
    // the old window.
    void open() {
        // The new window is built before the assignment destroys the previous one, so a second
        // open() has both alive for a moment.
        form_ = std::make_unique<frmCLASSquantity>(state_, context_);
        form_->show();
        QApplication::processEvents();
        question_ = form_->findChild<QLabel *>(QStringLiteral("lbQuestion"));
        entry_ = form_->findChild<QLineEdit *>(QStringLiteral("txtClass"));
        ok_ = form_->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        cancel_ = form_->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        ASSERT_TRUE(question_ && entry_ && ok_ && cancel_);
    }
    // Types over the selected hint and presses OK.
    void enter(const QString &text) {
        // No clearing is needed first: the hint is selected, so the first character replaces all
        // of it.
        QTest::keyClicks(entry_, text);
        QTest::mouseClick(ok_, Qt::LeftButton);
    }
    QString cell(int row) const { return state_.sets.gaSetCounts.at(static_cast<size_t>(row)).Counts[kTotal]; }
    // Describes a window that has taken nothing yet, so it serves both right after opening and
    // after a refusal. It cannot follow an accepted entry, which fills the rows and the answers.
    void expectOpenWithHint(const QString &hint) {
        EXPECT_TRUE(form_->isVisible());
        EXPECT_EQ(entry_->text(), hint);
        EXPECT_EQ(entry_->selectedText(), hint);  // typing replaces it
        EXPECT_EQ(cell(analysis::kCnuaRow), QStringLiteral("0"));
        EXPECT_EQ(cell(analysis::kCnaaRow), QStringLiteral("0"));
        EXPECT_TRUE(state_.control.gaAnswers.isEmpty());
    }

    // The state is declared before form_ so that it is destroyed after it: the window works on
    // this very object, as changes made to it after opening show up in the hint.
    LoadState state_;
    LoadContext context_;
    std::unique_ptr<frmCLASSquantity> form_;
    // The four controls belong to the window; these pointers own nothing and are valid only until
    // the next open().
    QLabel *question_ = nullptr;
    QLineEdit *entry_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

TEST_F(ClassQuantityTest, opensWithTheQuestionTheBoundAndTheHintSelected) {
    open();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("CLASS Sets"));
    EXPECT_EQ(question_->text(),
              QStringLiteral("Trelvane has identified that this system has analog sets configured with CLASS services "
                             "(name and/or number display) but is unable to determine the exact quantity of CLASS sets "
                             "configured.\nThe maximum value shown below is the total number of analog devices on the "
                             "system as calculated by Trelvane, including all CLASS sets configured.\n\nPlease enter "
                             "the number of CLASS sets configured on the system\n(all analog sets with CLASS class of "
                             "service) :"));
    // 20 analogue sets plus 10 agents; the 4 sets counted in CNUS are not added again.
    EXPECT_EQ(form_->bound(), 30);
    EXPECT_EQ(ok_->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(ok_->isDefault());
    EXPECT_EQ(cancel_->text(), QStringLiteral("Cancel"));
    // At 15 twips to the pixel, 7275 / 15 = 485 and 2280 / 15 = 152.
    EXPECT_EQ(form_->size(), QSize(485, 152));  // 7275 by 2280 twips
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowCloseButtonHint);
    expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 30"));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);  // the normal pointer while open
}

TEST_F(ClassQuantityTest, aValidEntryIsSplitOverTheClassRowsAndClosesTheWindow) {
    // The sets already in CNUS are taken off and the rest is halved, the odd one going to CNAA: 13
    // - 4 = 9 gives 4 and 5, 30 - 4 = 26 gives 13 and 13, and 4 leaves nothing to split.
    const struct {
        QString entry, cnua, cnaa;
    } cases[] = {
        {QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("4")},
        {QStringLiteral("13"), QStringLiteral("4"), QStringLiteral("5")},
        {QStringLiteral("30"), QStringLiteral("13"), QStringLiteral("13")},
        {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // Puts the rows and answers back, since the case before has written its split into them.
        SetUp();
        open();
        ScriptedPrompter prompter;  // no box
        enter(c.entry);
        EXPECT_FALSE(form_->isVisible());
        EXPECT_EQ(form_->result(), QDialog::Accepted);
        EXPECT_EQ(cell(analysis::kCnusRow), QStringLiteral("4"));
        EXPECT_EQ(cell(analysis::kCnuaRow), c.cnua);
        EXPECT_EQ(cell(analysis::kCnaaRow), c.cnaa);
        // The whole entry is kept here, including the sets counted in CNUS, not just the part that
        // was split.
        EXPECT_EQ(state_.sets.giClassSets, c.entry.toInt());
        EXPECT_EQ(state_.control.gaAnswers, QStringList({QStringLiteral("Total number of CLASS sets on the system ?"),
                                                         QStringLiteral("=> ") + c.entry}));
        EXPECT_FALSE(state_.control.gbClassQtyCancelled);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the caller's pointer is back
    }
}

TEST_F(ClassQuantityTest, anEntryOutsideTheBoundKeepsTheWindowOpenWithTheHint) {
    // 31 and -1 lie one step outside either end of the range, and abc is no number. The state
    // needs no reset between cases because a refusal writes nothing.
    for (const QString &entry : {QStringLiteral("31"), QStringLiteral("-1"), QStringLiteral("abc"), QString()}) {
        SCOPED_TRACE(entry.toStdString());
        open();
        ScriptedPrompter prompter;  // no box
        if (entry.isEmpty())
            QTest::mouseClick(ok_, Qt::LeftButton);  // OK on the hint itself
        else
            enter(entry);
        expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 30"));
    }
}

// An entry below the sets counted in CNUS is taken: the other two rows turn negative and the
// three still add up to the entry.
TEST_F(ClassQuantityTest, anEntryBelowTheCountedSetsIsTaken) {
    open();
    ScriptedPrompter prompter;  // no box
    enter(QStringLiteral("1"));
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(cell(analysis::kCnusRow), QStringLiteral("4"));
    // 1 - 4 = -3; halving towards zero gives -1 and the remainder is -2, so 4 - 1 - 2 = 1.
    EXPECT_EQ(cell(analysis::kCnuaRow), QStringLiteral("-1"));
    EXPECT_EQ(cell(analysis::kCnaaRow), QStringLiteral("-2"));
    EXPECT_EQ(state_.sets.giClassSets, 1);
    EXPECT_EQ(state_.control.gaAnswers, QStringList({QStringLiteral("Total number of CLASS sets on the system ?"),
                                                     QStringLiteral("=> 1")}));
}

// The bound shown at opening holds for a first valid entry; a refused entry computes it anew.
TEST_F(ClassQuantityTest, theBoundIsComputedAtOpeningAndAfterARefusal) {
    open();
    state_.sets.giAnalogueSets = 5;  // the system now has 15 analogue devices
    ScriptedPrompter prompter;
    // Refused against the 30 fixed at opening; only then is the bound computed again, as 5 + 10 =
    // 15.
    enter(QStringLiteral("31"));
    expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 15"));
    // 16 would fit the old bound of 30, so its refusal shows that the new one is in force and not
    // just displayed.
    enter(QStringLiteral("16"));
    expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 15"));

    open();  // opened again: bound 15 now, then the system grows back to 30 devices
    state_.sets.giAnalogueSets = 20;
    // Refused against 15 although the system has room for it by now. The refusal brings the bound
    // to 20 + 10 = 30, so the same entry passes the second time.
    enter(QStringLiteral("25"));
    expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 30"));
    enter(QStringLiteral("25"));
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(state_.sets.giClassSets, 25);
}

TEST_F(ClassQuantityTest, aFailedBoundShowsItsBoxAndLeaves0) {
    state_.sets.giAnalogueSets = 40000;
    ScriptedPrompter prompter;
    // The answer has to be scripted before open(), because the box comes up while the window
    // computes its first bound.
    prompter.answer(platform::Answer::OK, QStringLiteral("An error occured during the Analog ISM calculation"));
    open();
    EXPECT_EQ(form_->bound(), 0);
    expectOpenWithHint(QStringLiteral("Your entry must be between 0 and 0"));
}

// Cancel, or Esc, which presses it, is the only other way out.
TEST_F(ClassQuantityTest, cancelIsTheOnlyOtherWayOut) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        // Only the flag needs resetting between the two passes, as cancelling writes nothing else.
        state_.control.gbClassQtyCancelled = false;
        open();
        ScriptedPrompter prompter;
        // A plain close request is turned down and leaves the window up, so the steps below still
        // have a window to cancel.
        form_->close();
        EXPECT_TRUE(form_->isVisible());

        // A valid entry, so that cancelling has something to discard: accepted, it would put 4 in
        // both rows and 12 in giClassSets.
        QTest::keyClicks(entry_, QStringLiteral("12"));
        if (esc)
            QTest::keyClick(entry_, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel_, Qt::LeftButton);
        EXPECT_FALSE(form_->isVisible());
        EXPECT_EQ(form_->result(), QDialog::Rejected);
        EXPECT_TRUE(state_.control.gbClassQtyCancelled);
        EXPECT_EQ(cell(analysis::kCnusRow), QStringLiteral("4"));
        EXPECT_EQ(cell(analysis::kCnuaRow), QStringLiteral("0"));
        EXPECT_EQ(state_.sets.giClassSets, 4);
        EXPECT_TRUE(state_.control.gaAnswers.isEmpty());
        // An override pointer applies to the whole application, so the window has to take its own
        // off on this way out too.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
