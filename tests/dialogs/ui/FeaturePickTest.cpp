// The optional-features check list on the offscreen platform: the object, its window and the
// marks that OK copies back, driven through the controls' names.
#include "dialogs/ui/clsFeaturePick.h"

#include "dialogs/ui/WindowHandles.h"
#include "dialogs/ui/frmFeaturePick.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "support/Failures.h"

#include "DialogWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using dialogtest::CloseFromOutside;
using dialogtest::OpenWindow;
using dialogtest::OpenWindows;
using testsupport::FailureOf;

namespace {

const QString kWindow = QStringLiteral("frmFeaturePick");

class FeaturePickTest : public ::testing::Test {
protected:
    // What the owner sees when ExitingForm arrives.
    struct Exit {
        // 1 when OK closed the window, 0 when the close box did so after an earlier OK.
        int mode;
        // Taken while the signal is being handled, so it shows whether the marks had been copied
        // by then and not merely by the end of the test.
        std::vector<bool> desired;
        bool windowOpen;
    };

    // Some tests call this again to start a case with a new object. Replacing pick_ releases the
    // old one, but exits_ keeps its entries, so those tests clear it themselves.
    void SetUp() override {
        pick_ = std::make_unique<clsFeaturePick>();
        pick_->AddFeat(101, QStringLiteral("ACDA"), true, QStringLiteral("ACD package A"));
        pick_->AddFeat(102, QStringLiteral("BRTE"), true, QStringLiteral("Basic routing"));
        pick_->AddFeat(103, QStringLiteral("CNDA"), false, QStringLiteral("Call name display"));
        listen();
    }
    // The connection belongs to the object in pick_ and ends with it, so each new object has to be
    // connected again.
    void listen() {
        QObject::connect(pick_.get(), &clsFeaturePick::ExitingForm, [this](qint16 mode) {
            exits_.push_back({mode, desired(), OpenWindow(kWindow) != nullptr});
        });
    }
    // The marks stored in the object, as opposed to those ticked in the window, which marks()
    // reads. While pick_.reset() destroys the object the pointer is already null, so a signal
    // raised at that moment would find an empty result here and not a dying object.
    std::vector<bool> desired() const {
        std::vector<bool> out;
        if (!pick_)
            return out;
        for (int i = 1; i <= pick_->colOptionalDetected.Count(); ++i)
            out.push_back(pick_->colOptionalDetected.Item(i).Desired);
        return out;
    }
    // Shows the window and finds its controls.
    void show() {
        pick_->show();
        QApplication::processEvents();
        // OpenWindow gives null for two windows as well as for none, so the check below also
        // proves that show leaves exactly one open. A failed ASSERT leaves only this helper, not
        // the test that called it.
        window_ = OpenWindow(kWindow);
        ASSERT_NE(window_, nullptr);
        list_ = window_->findChild<QTreeWidget *>(QStringLiteral("lstOptions"));
        ok_ = window_->findChild<QPushButton *>(QStringLiteral("OKButton"));
        ASSERT_NE(list_, nullptr);
        ASSERT_NE(ok_, nullptr);
    }
    // Rows count from 0 while the collection counts from 1: row 2 here is Item(3).
    std::vector<bool> marks() const {
        std::vector<bool> out;
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            out.push_back(list_->topLevelItem(i)->checkState(0) == Qt::Checked);
        return out;
    }
    // Only the x of the offset is used; the click is always at half the row's height. A null
    // offset means the centre, so {0, 0} cannot stand for the left edge. The rectangle is in
    // viewport coordinates, which is why the click goes to the viewport and not to the list.
    void clickRow(int row, QPoint offset = {}) {
        const QRect rect = list_->visualItemRect(list_->topLevelItem(row));
        const QPoint at = offset.isNull() ? rect.center() : QPoint(rect.left() + offset.x(), rect.center().y());
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<clsFeaturePick> pick_;
    std::vector<Exit> exits_;
    // These three point into the window opened last; show() looks them up again for each new one.
    QWidget *window_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QPushButton *ok_ = nullptr;
};

TEST_F(FeaturePickTest, showListsTheFeaturesInAParentlessToolWindow) {
    // The handle is 0 until the window has been shown for the first time.
    EXPECT_EQ(pick_->UserInterfacehWnd, 0);
    EXPECT_FALSE(pick_->bCompleted);
    EXPECT_TRUE(OpenWindows(kWindow).empty());   // nothing shows before show
    show();

    EXPECT_EQ(window_->parentWidget(), nullptr);
    EXPECT_FALSE(window_->isModal());
    const Qt::WindowFlags flags = window_->windowFlags();
    // The window type is a value spread over several bits that other types share, so it is masked
    // out and compared whole instead of being tested as a single flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window_->windowTitle(), QString());

    EXPECT_EQ(window_->findChild<QGroupBox *>(QStringLiteral("fraListOption"))->title(),
              QStringLiteral("Optional Features detected"));
    EXPECT_EQ(ok_->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok_->isDefault());
    // The help text separates its lines with a carriage return, while the label must hold a line
    // feed in its place.
    EXPECT_EQ(frmFeaturePick::HelpText(),
              QStringLiteral("Deselect the optional features you wish to remove from the system.\r"
                             "Selected features will be retained."));
    // Shown on two lines.
    EXPECT_EQ(window_->findChild<QLabel *>(QStringLiteral("lbHelp"))->text(),
              QStringLiteral("Deselect the optional features you wish to remove from the system.\n"
                             "Selected features will be retained."));

    // Three columns keyed Number, Mnemonic and Description; the last takes the rest of the width.
    const QTreeWidgetItem *header = list_->headerItem();
    ASSERT_EQ(list_->columnCount(), 3);
    for (int column = 0; column < 3; ++column) {
        const QString key = QStringList{QStringLiteral("Number"), QStringLiteral("Mnemonic"),
                                        QStringLiteral("Description")}.at(column);
        EXPECT_EQ(header->text(column), key);
        // The column key is kept as data beside the visible caption, so both are checked although
        // they are equal.
        EXPECT_EQ(header->data(column, Qt::UserRole).toString(), key);
    }
    // The widths add up to the viewport exactly: no empty strip at the right and no need to scroll
    // sideways.
    EXPECT_EQ(list_->columnWidth(0) + list_->columnWidth(1) + list_->columnWidth(2), list_->viewport()->width());
    EXPECT_GT(list_->columnWidth(2), list_->columnWidth(1));

    // One row per feature, in order, marked as desired.
    ASSERT_EQ(list_->topLevelItemCount(), 3);
    const QTreeWidgetItem *row = list_->topLevelItem(2);
    EXPECT_EQ(row->text(0), QStringLiteral("103"));
    EXPECT_EQ(row->text(1), QStringLiteral("CNDA"));
    EXPECT_EQ(row->text(2), QStringLiteral("Call name display"));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false}));

    // The handle names the open window, which the caller can bring to the front.
    EXPECT_NE(pick_->UserInterfacehWnd, 0);
    EXPECT_TRUE(dialogs::ui::ActivateIfOpen(pick_->UserInterfacehWnd));
    EXPECT_FALSE(dialogs::ui::ActivateIfOpen(0));
    // A number that belongs to no open window is answered with false, as 0 is, and not with an
    // error.
    EXPECT_FALSE(dialogs::ui::ActivateIfOpen(pick_->UserInterfacehWnd + 1000));
}

TEST_F(FeaturePickTest, aClickAnywhereOnARowTogglesItOnce) {
    show();
    // Half the indicator plus a small margin lands inside the check box: with a 13-pixel
    // indicator, 13 / 2 + 4 = 10 pixels from the left edge.
    const int indicator = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4;
    const struct {
        const char *where;
        QPoint offset;   // from the row's left edge; null: the middle of the row
    } places[] = {{"the check box", {indicator, 0}}, {"the number", {40, 0}}, {"the middle of the row", {}}};
    // A click on the check box could be handled twice, by the box and by the row, and the mark
    // would then seem unchanged; the first check rules that out. The second click restores {true,
    // true, false}, so each place starts from the same marks.
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        clickRow(1, place.offset);
        EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(list_->currentItem(), list_->topLevelItem(1));   // the changed row is the selected one
        clickRow(1, place.offset);
        EXPECT_EQ(marks(), (std::vector<bool>{true, true, false}));
    }
    // Space toggles the selected row too.
    QTest::keyClick(list_, Qt::Key_Space);
    // The key acts on the current row, which is still row 1 from the clicks above.
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(desired(), (std::vector<bool>{true, true, false}));   // nothing copied before OK
}

TEST_F(FeaturePickTest, okCopiesTheMarksClosesTheWindowThenTellsTheOwner) {
    show();
    const int32_t handle = pick_->UserInterfacehWnd;
    // From {true, true, false} the two clicks give {true, false, true}, so both directions of
    // change have to be copied.
    clickRow(1);   // untick row 2
    clickRow(2);   // tick row 3
    QTest::mouseClick(ok_, Qt::LeftButton);

    ASSERT_EQ(exits_.size(), 1u);
    EXPECT_EQ(exits_[0].mode, 1);
    EXPECT_EQ(exits_[0].desired, (std::vector<bool>{true, false, true}));   // already copied
    EXPECT_FALSE(exits_[0].windowOpen);                                     // already closed
    EXPECT_TRUE(pick_->bCompleted);
    EXPECT_TRUE(OpenWindows(kWindow).empty());
    // A handle other than 0 therefore doesn't mean that the window is open; ActivateIfOpen has to
    // be asked.
    EXPECT_EQ(pick_->UserInterfacehWnd, handle);   // kept after closing
    EXPECT_FALSE(dialogs::ui::ActivateIfOpen(handle));
}

TEST_F(FeaturePickTest, theCloseBoxCopiesNothingAndTellsTheOwnerOnlyAfterAnOk) {
    // Before any OK: no signal, nothing copied, not completed.
    show();
    // Leaves a mark that differs from the stored one, so that a copy made on closing would show
    // below.
    clickRow(0);
    CloseFromOutside(window_);
    EXPECT_TRUE(OpenWindows(kWindow).empty());
    EXPECT_TRUE(exits_.empty());
    EXPECT_EQ(desired(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(pick_->bCompleted);

    // The next window lists the marks as they are, not as they were left.
    show();
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false}));
    clickRow(1);
    QTest::mouseClick(ok_, Qt::LeftButton);
    ASSERT_EQ(exits_.size(), 1u);

    // After an OK the close box says so with 0, and still copies nothing.
    show();
    // The OK above stored row 1 as unticked, and the new window starts from that.
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
    // The window now shows {false, true, false} against the stored {true, false, false}; closing
    // must leave the stored marks alone.
    clickRow(0);
    clickRow(1);
    CloseFromOutside(window_);
    ASSERT_EQ(exits_.size(), 2u);
    EXPECT_EQ(exits_[1].mode, 0);
    EXPECT_FALSE(exits_[1].windowOpen);
    EXPECT_EQ(desired(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(pick_->bCompleted);   // never goes back

    show();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
}

// Escape closes the window as the close box does: nothing is kept, nothing raised before an OK.
TEST_F(FeaturePickTest, enterActsAsOkAndEscapeAsTheCloseBox) {
    const struct {
        const char *what;
        bool empty;
    } cases[] = {{"three features", false}, {"an empty list", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new object is needed for each case because bCompleted stays true once OK has been
        // given, and the first case ends with an OK.
        SetUp();
        exits_.clear();
        if (c.empty)
            pick_->colOptionalDetected = SwFeatureCollection();
        // Read after the list may have been emptied, so it is the right reference for both cases.
        const std::vector<bool> before = desired();
        show();
        EXPECT_EQ(list_->topLevelItemCount(), c.empty ? 0 : 3);
        if (!c.empty)
            clickRow(2);
        // The key is sent to the list, where the focus would usually be, and has to get from there
        // to the window.
        QTest::keyClick(list_, Qt::Key_Escape);
        EXPECT_TRUE(OpenWindows(kWindow).empty());
        EXPECT_TRUE(exits_.empty());
        EXPECT_FALSE(pick_->bCompleted);
        EXPECT_EQ(desired(), before);

        show();
        // Row 2 is unticked again in the new window, so one click ticks it and Enter stores {true,
        // true, true}. Had Escape kept the earlier tick, this click would remove it.
        if (!c.empty)
            clickRow(2);
        QTest::keyClick(list_, Qt::Key_Return);
        EXPECT_TRUE(OpenWindows(kWindow).empty());
        EXPECT_TRUE(pick_->bCompleted);
        ASSERT_EQ(exits_.size(), 1u);
        EXPECT_EQ(exits_[0].mode, 1);
        EXPECT_EQ(desired(), (c.empty ? std::vector<bool>() : std::vector<bool>({true, true, true})));
    }
}

TEST_F(FeaturePickTest, aRefusedAddOrRemoveRaisesItsErrorAndLeavesTheList) {
    const SwFeatureCollection before = pick_->colOptionalDetected;
    // The number 999 is new and only the mnemonic repeats: the mnemonic is the key. Likewise 101
    // below belongs to a listed feature, but does not help to find ZZZZ.
    EXPECT_EQ(FailureOf([&] { pick_->AddFeat(999, QStringLiteral("BRTE"), false, QStringLiteral("again")); }),
              platform::vberr::kKeyAlreadyAssociated);
    EXPECT_EQ(FailureOf([&] { pick_->RemoveFeat(101, QStringLiteral("ZZZZ"), true); }),
              platform::vberr::kInvalidProcedureCall);
    EXPECT_EQ(pick_->colOptionalDetected, before);

    // Remove goes by the mnemonic alone; the description may be left out when adding.
    pick_->RemoveFeat(0, QStringLiteral("ACDA"), false);
    pick_->AddFeat(104, QStringLiteral("DNXP"), true);
    show();
    // One removed and one added leaves BRTE, CNDA and DNXP, the new feature last.
    ASSERT_EQ(list_->topLevelItemCount(), 3);
    EXPECT_EQ(list_->topLevelItem(0)->text(1), QStringLiteral("BRTE"));
    EXPECT_EQ(list_->topLevelItem(2)->text(0), QStringLiteral("104"));
    EXPECT_EQ(list_->topLevelItem(2)->text(2), QString());
}

TEST_F(FeaturePickTest, releasingTheObjectClosesItsWindowWithoutCopyingOrSignalling) {
    const struct {
        const char *what;
        bool okFirst;
    } cases[] = {{"before any OK", false}, {"after an OK", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        exits_.clear();
        // After an OK the close box does raise the signal, with 0. This case shows that releasing
        // the object stays silent even then.
        if (c.okFirst) {
            show();
            QTest::mouseClick(ok_, Qt::LeftButton);
            // Drops the entry that the OK itself recorded, so that the final check sees only what
            // the release raises.
            exits_.clear();
        }
        show();
        clickRow(0);
        pick_.reset();
        QApplication::processEvents();
        EXPECT_TRUE(OpenWindows(kWindow).empty());
        EXPECT_TRUE(exits_.empty());
    }
}

}  // namespace
