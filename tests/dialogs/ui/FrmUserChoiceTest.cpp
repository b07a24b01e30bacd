// The single-choice window on the offscreen platform, driven through its controls' names.
#include "dialogs/ui/FrmUserChoice.h"

#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the choice window in a given mode, drives it with simulated mouse clicks and keys, and
// compares its list and the shared state afterwards. Each test calls open() first, because it
// builds the window and finds list_ and ok_, which the helpers dereference. The mode goes in
// through control.glUserChoiceMode and the answer comes back in control.giUserChoice as a
// zero-based row, with -1 for no choice. Where OK is expected to raise a message box, a
// ScriptedPrompter is given its answer before the click.
class UserChoiceTest : public ::testing::Test {
protected:
    void open(int mode) {
        state_.control.glUserChoiceMode = mode;
        // 5 is neither -1 nor a row of a two-line list, so a -1 read after open() must have been
        // written by the window.
        state_.control.giUserChoice = 5;  // the window's load resets it
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // On a second open() in one test the new window is built before the old one is destroyed,
        // and list_ and ok_ point into the old one until they are looked up again below.
        form_ = std::make_unique<FrmUserChoice>(state_);
        form_->show();
        QApplication::processEvents();
        list_ = form_->findChild<QListWidget *>(QStringLiteral("lstChoice"));
        ok_ = form_->findChild<QPushButton *>(QStringLiteral("cmdOk"));
        ASSERT_NE(list_, nullptr);
        ASSERT_NE(ok_, nullptr);
    }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. The row must exist.
    void clickLine(int row) {
        const QRect rect = list_->visualItemRect(list_->item(row));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Returns the state of every row in order, so one comparison shows both which line is checked
    // and that no other is.
    std::vector<Qt::CheckState> checks() const {
        std::vector<Qt::CheckState> out;
        for (int i = 0; i < list_->count(); ++i)
            out.push_back(list_->item(i)->checkState());
        return out;
    }

    LoadState state_;
    std::unique_ptr<FrmUserChoice> form_;
    QListWidget *list_ = nullptr;
    QPushButton *ok_ = nullptr;
};

TEST_F(UserChoiceTest, eachModeAsksItsQuestion) {
    const struct {
        int mode;
        const char16_t *caption, *header, *line0, *line1;
    } cases[] = {
        {0, u"System Type", u"Please, specify if the system is a ...", u"VANTA 56", u"VANTA 67"},
        {1, u"Media Type", u"Select a Media Type for the software installation", u"Floppy Disk", u"CD ROM"},
        {2, u"System Type", u"Please, specify if the system is a ...", u"VANTA 67", u"ZT-4 NT"},
        {3, u"System Type", u"Please, specify if the system is a ...", u"VANTA 78", u"ZT-4 XT"},
        {4, u"System Type", u"Please, specify if the system is a ...", u"VANTA 56", u"ZT-4 RT"},
    };
    for (const auto &c : cases) {
        open(c.mode);
        EXPECT_EQ(form_->windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(form_->findChild<QLabel *>(QStringLiteral("lbHeader"))->text(), QString::fromUtf16(c.header));
        // A shorter list would return null from item() below, so a wrong count has to end the test
        // here.
        ASSERT_EQ(list_->count(), 2);
        EXPECT_EQ(list_->item(0)->text(), QString::fromUtf16(c.line0));
        EXPECT_EQ(list_->item(1)->text(), QString::fromUtf16(c.line1));
        EXPECT_EQ(checks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked}));
        EXPECT_EQ(list_->currentRow(), -1);
        EXPECT_EQ(state_.control.giUserChoice, -1);
    }
}

TEST_F(UserChoiceTest, okWithoutACheckedLineAsksForOneAndStaysOpen) {
    open(1);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("please, select an option first"));
    QTest::mouseClick(ok_, Qt::LeftButton);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(state_.control.giUserChoice, -1);
}

TEST_F(UserChoiceTest, exactlyTheCurrentLineIsCheckedAndOkTakesIt) {
    open(2);
    clickLine(1);
    EXPECT_EQ(checks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));
    clickLine(0);
    // Row 1 lost its check without being clicked: choosing another line is what clears it.
    EXPECT_EQ(checks(), (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
    // Keys move the current line, and the check follows on release.
    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(checks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));
    // The space bar would toggle the check box; the current line stays checked.
    QTest::keyClick(list_, Qt::Key_Space);
    EXPECT_EQ(checks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));

    QTest::mouseClick(ok_, Qt::LeftButton);
    // Down moved the current line from row 0 to row 1, and that row number is what OK stores.
    EXPECT_EQ(state_.control.giUserChoice, 1);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
}

TEST_F(UserChoiceTest, closeBoxAfterACheckGivesNoChoiceAndEscapeDoesNothing) {
    open(0);
    clickLine(0);
    // A plain QDialog closes on Escape, so staying visible depends on the form's own handling of
    // the key.
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    // Row 0 was checked, yet only -1 may come back, because 0 would read as a valid choice of the
    // first line.
    EXPECT_EQ(state_.control.giUserChoice, -1);
}

TEST_F(UserChoiceTest, theCallersPointerComesBackWhenTheWindowCloses) {
    // Qt keeps override cursors on a stack. This entry is the caller's, and the window puts its
    // arrow on top of it while open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    open(3);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    clickLine(0);
    QTest::mouseClick(ok_, Qt::LeftButton);
    EXPECT_EQ(state_.control.giUserChoice, 0);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    form_.reset();  // destroying a closed window does not pop the pointer twice
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    // One restore empties the stack, which proves that the window left no entry of its own behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UserChoiceTest, anUnknownModeOffersNothingToChoose) {
    // The modes with a question are 0 to 4. With 9 the list stays empty, no line can be checked,
    // and OK can only ask again.
    open(9);
    EXPECT_EQ(list_->count(), 0);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("please, select an option first"));
    QTest::mouseClick(ok_, Qt::LeftButton);
    EXPECT_TRUE(form_->isVisible());
}

}  // namespace
