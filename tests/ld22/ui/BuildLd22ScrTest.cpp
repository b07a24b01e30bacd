// The LD22 screen and its list viewer on the offscreen platform, driven through their objectNames:
// the cell states, clicks, drags both ways, grey cells, the keyboard, the region rule, the toggle,
// the mouse over the grid, the close question, and the viewer's three modes.
#include "ld22/ui/BuildLD22_scr.h"
#include "ld22/ui/view_scr.h"

#include "ld22/Ld22Screen.h"
#include "ld22/PackageGrid.h"
#include "platform/Paths.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

using ld22::CellState;
using platform::Answer;

// Hands the modal window of that name to act once it is up. The window's exec blocks the test, so
// the poll runs from a timer.
void WhenModalUp(QTimer &poll, const QString &name, const std::function<void(QWidget *)> &act) {
    // Looks every 10 milliseconds, from the event loop that the modal window's exec is running.
    poll.setInterval(10);
    // name and act are copied into the handler, but the timer is held by reference and must
    // outlive the wait. Whatever act itself captures by reference has to live as long.
    QObject::connect(&poll, &QTimer::timeout, [&poll, name, act] {
        // The window is checked by name and visibility, so another modal window, or one not shown
        // yet, is not handed over.
        QWidget *window = QApplication::activeModalWidget();
        if (window && window->objectName() == name && window->isVisible()) {
            // Stopped before act runs, since act may process events itself and would otherwise be
            // started a second time.
            poll.stop();
            act(window);
        }
    });
    // Callers start the poll before they trigger the action, because trigger returns only after
    // the modal window has closed.
    poll.start();
}

// open builds a small release and shows the screen over state_, grid_ and fields_; the tests then
// act on the widgets and read the results from the grid model, the state and the labels. Questions
// are answered from prompter_, whose answers must be queued before the step that asks.
class BuildLd22ScrTest : public ::testing::Test {
protected:
    // A release of 40 features with none at 3 and 7; features 0, 1 and 2 marked; the mnemonic
    // table stops at 45, inside the grid's second column.
    void open(bool ukBt) {
        // Cell n sits at row n % 25 and column n / 25. So 29 is row 4 of column 1, the last name,
        // 39, is row 14 of it, and the cells below that have no entry in the table.
        QStringList names;
        for (int n = 0; n < 40; ++n)
            names << (n == 3 || n == 7 ? QString() : QStringLiteral("PK%1").arg(n));
        grid_.layOut(names);
        for (int n : {0, 1, 2})
            grid_.mark(n);
        state_.ld22.gaFeatureMne = names;
        state_.region.gbSiteUkBt = ukBt;
        state_.identity.gsReleaseIssue = QStringLiteral("19.32");
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        fields_.release = state_.identity.gsReleaseIssue;
        fields_.ismMenuVisible = ukBt;
        // Taken after the marks are set, so that the panel opens with 3.
        fields_.recount(grid_);
        screen_ = std::make_unique<BuildLD22_scr>(state_, grid_, fields_, BuildLD22_scr::Hooks{});
        // The mouse helpers aim at cell centres in the viewport, so the cells they use have to be
        // inside the visible part.
        screen_->resize(1400, 900);
        screen_->show();
        view_ = screen_->findChild<QTableView *>(QStringLiteral("grdPkg"));
        ASSERT_NE(view_, nullptr);
    }
    // A test may have dropped the screen already. For one still there the saved flag is set first,
    // as closing would otherwise ask a question for which no answer is queued.
    void TearDown() override {
        if (screen_) {
            state_.ld22.gbLD22Saved = true;  // no close question at the end of a test
            screen_->close();
        }
    }

    // The centre of a cell in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the view.
    QPoint at(int row, int column) const { return view_->visualRect(view_->model()->index(row, column)).center(); }
    void click(int row, int column) {
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, at(row, column));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, at(row, column));
    }
    // Presses in one cell and releases in another with no move between them, so the rectangle has
    // to follow from its two corners alone.
    void drag(int row0, int column0, int row1, int column1) {
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, at(row0, column0));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, at(row1, column1));
    }
    // Reads the marks from the grid model itself, independent of what the view draws or the total
    // panel says.
    std::set<int> marks() const {
        std::set<int> m;
        for (int n = 0; n < grid_.cellCount(); ++n)
            if (grid_.isMarked(n))
                m.insert(n);
        return m;
    }
    QString total() const { return screen_->findChild<QLabel *>(QStringLiteral("total_pkgs_panel"))->text(); }
    QPushButton *button(const char *name) const { return screen_->findChild<QPushButton *>(QLatin1String(name)); }

    testsupport::ScriptedPrompter prompter_;
    LoadState state_;
    ld22::PackageGrid grid_;
    ld22::ScreenFields fields_;
    // Declared after the state, grid and fields it was built on, so it is destroyed before them.
    std::unique_ptr<BuildLD22_scr> screen_;
    QTableView *view_ = nullptr;
};

TEST_F(BuildLd22ScrTest, cellsShowTheirStateByColour) {
    open(true);
    const QAbstractItemModel *model = view_->model();
    // Maps a cell number to its index: 4 is row 4 of column 0, and 26 would be row 1 of column 1.
    const auto back = [&](int n) { return model->index(n % 25, n / 25).data(Qt::BackgroundRole).value<QColor>(); };
    const auto fore = [&](int n) { return model->index(n % 25, n / 25).data(Qt::ForegroundRole).value<QColor>(); };
    // A marked cell is dark with white text and an unmarked feature has the same two colours
    // swapped. Cells without a feature have a grey background.
    EXPECT_EQ(back(0), ld22::ColorOfBgr(1));          // marked
    EXPECT_EQ(fore(0), ld22::ColorOfBgr(0xFFFFFF));
    EXPECT_EQ(back(4), ld22::ColorOfBgr(0xFFFFFF));   // a feature not marked
    EXPECT_EQ(fore(4), ld22::ColorOfBgr(1));
    EXPECT_EQ(back(3), ld22::ColorOfBgr(0xC0C0C0));   // no feature
    EXPECT_EQ(model->index(4, 0).data().toString(), QStringLiteral("PK4"));
    EXPECT_EQ(total(), QStringLiteral("3"));
}

TEST_F(BuildLd22ScrTest, clicksAndDragsToggleEachCellOnceAndSkipGreyCells) {
    open(true);
    click(4, 0);
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2, 4}));
    EXPECT_EQ(total(), QStringLiteral("4"));
    // The second click takes back the mark on 4, and the click on the grey cell changes neither
    // the marks nor the total.
    click(4, 0);
    click(3, 0);  // grey
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(total(), QStringLiteral("3"));

    // Rows 1 to 4 of column 0 (cells 1, 2, 3, 4) and of column 1 (26 to 29), dragged both ways:
    // each cell toggles once, the grey cell 3 stays, the grid signals once per drag.
    const std::set<int> after{0, 4, 26, 27, 28, 29};
    // Created after the clicks, so it counts the signals of the first drag alone.
    QSignalSpy changes(&grid_, &QAbstractItemModel::dataChanged);
    // Of the marks 0, 1 and 2 the drag takes 1 and 2 off, and it adds 4 and 26 to 29. Cell 0 lies
    // outside the rectangle, which leaves six marks.
    drag(1, 0, 4, 1);
    EXPECT_EQ(marks(), after);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(total(), QStringLiteral("6"));
    // The same rectangle from the opposite corner toggles the same cells again and so restores the
    // first state.
    drag(4, 1, 1, 0);
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(grid_.state(3), CellState::NoFeature);
}

TEST_F(BuildLd22ScrTest, spaceTogglesTheCurrentCellOrTheShiftArrowRectangle) {
    open(true);
    view_->setFocus();
    // Row 5 of column 0 is cell 5, which starts unmarked.
    view_->setCurrentIndex(view_->model()->index(5, 0));
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2, 5}));
    // Shift with Down and Right stretches the selection from cell 5 to the cells 5, 6, 30 and 31.
    // Space then toggles all four: 5 loses the mark it just got and the other three gain one,
    // giving six in total.
    QTest::keyClick(view_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2, 6, 30, 31}));
    EXPECT_EQ(total(), QStringLiteral("6"));
}

// Goes through the three ways to change a mark, click, drag and space, and finds that the region
// rule stops each of them.
TEST_F(BuildLd22ScrTest, outsideUkBtNothingChangesAndTheIsmMenuIsHidden) {
    open(false);
    click(4, 0);
    drag(1, 0, 4, 1);
    view_->setCurrentIndex(view_->model()->index(5, 0));
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(marks(), (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(screen_->findChild<QAction *>(QStringLiteral("mnuISM"))->isVisible());
}

TEST_F(BuildLd22ScrTest, theToggleSwitchesNumbersAndMnemonicsWithOneUpdateEach) {
    open(true);
    QPushButton *toggle = button("cmd_toggle");
    // The caption names what the next press will show, so it reads "No." while the mnemonics are
    // on view.
    EXPECT_EQ(toggle->text(), QStringLiteral("Feat &No."));
    // Two presses must give two signals: the whole grid is announced once per press, not cell by
    // cell.
    QSignalSpy updates(view_->model(), &QAbstractItemModel::dataChanged);
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Feat &Mne"));
    EXPECT_EQ(view_->model()->index(4, 1).data().toString(), QStringLiteral("29"));
    EXPECT_EQ(view_->model()->index(3, 0).data().toString(), QString()) << "grey cells keep their text";
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Feat &No."));
    EXPECT_EQ(view_->model()->index(4, 1).data().toString(), QStringLiteral("PK29"));
    EXPECT_EQ(updates.count(), 2);
    // The grid must be on view again after the switches.
    EXPECT_TRUE(view_->isVisible());
}

TEST_F(BuildLd22ScrTest, theMouseShowsTheFeatureOrInvalidBeyondTheTable) {
    open(true);
    QTest::mouseMove(view_->viewport(), at(4, 1));
    // The marker shows the number with a space before it; the tip has the bare text.
    EXPECT_EQ(screen_->findChild<QLabel *>(QStringLiteral("PkgIndexMarker"))->text(), QStringLiteral(" 29"));
    EXPECT_EQ(view_->toolTip(), QStringLiteral("29")) << "the grid shows mnemonics: the tip gives the number";
    button("cmd_toggle")->click();
    // Moves to another cell and back, so that the pointer enters cell 29 anew after the switch and
    // the tip is worked out again. It now gives the mnemonic, because the grid shows numbers.
    QTest::mouseMove(view_->viewport(), at(5, 1));
    QTest::mouseMove(view_->viewport(), at(4, 1));
    EXPECT_EQ(view_->toolTip(), QStringLiteral("PK29"));
    QTest::mouseMove(view_->viewport(), at(20, 1));  // 45: beyond the 40 mnemonics
    EXPECT_EQ(screen_->findChild<QLabel *>(QStringLiteral("PkgIndexMarker"))->text(), QString());
    EXPECT_EQ(view_->toolTip(), QStringLiteral("Invalid"));
}

// The question depends on gbLD22Saved. An unsaved screen asks once, and closing the already closed
// window does not ask again; with the flag set, the screen closes without a question.
TEST_F(BuildLd22ScrTest, theCloseQuestionComesOnceAndNotAfterASave) {
    open(true);
    prompter_.answer(Answer::No, QStringLiteral("Save current load22 file ?"));
    button("cmd_exit")->click();
    EXPECT_FALSE(screen_->isVisible());
    screen_->close();
    EXPECT_EQ(prompter_.messages().size(), 1u);
    screen_.reset();

    // Builds a second screen on the same state, with the prompter's message count carried on from
    // the first.
    open(true);
    state_.ld22.gbLD22Saved = true;
    // Leaving through the load button also asks for a reload of the log and resets the saved flag
    // for the next round.
    button("cmd_load")->click();
    EXPECT_FALSE(screen_->isVisible());
    EXPECT_TRUE(state_.control.gbReloadLog);
    EXPECT_FALSE(state_.ld22.gbLD22Saved);
    // Still the one message from the first screen.
    EXPECT_EQ(prompter_.messages().size(), 1u);
}

// Exit, Esc and the close box, answered Yes to the save question, then Cancel on the save's next
// box: the screen stays open as it was, the user's selection with it. A save from the screen names
// its file on the screen at once.
TEST_F(BuildLd22ScrTest, aCancelledSaveKeepsTheScreenAndASaveNamesItsFileThere) {
    open(true);
    state_.identity.gsSiteID = QStringLiteral("1234567");
    state_.ld22.gsTnsTotal = QStringLiteral("12");
    click(5, 0);   // the user's own change
    const std::set<int> selected = marks();
    ASSERT_TRUE(selected.count(5));
    // The three ways out share the close question, so each must behave alike when the save is
    // cancelled.
    const std::function<void()> ways[] = {
        [this] { button("cmd_exit")->click(); },
        [this] { QTest::keyClick(view_, Qt::Key_Escape); },
        [this] { screen_->close(); },
    };
    for (const auto &way : ways) {
        // Answers are used in the order they are queued: Yes to the save question, then Cancel on
        // the box that reports the features selected.
        prompter_.answer(Answer::Yes, QStringLiteral("Save current load22 file ?"));
        prompter_.answer(Answer::Cancel, QStringLiteral("features selected."));
        way();
        // Proves that both boxes came up; a way out that skipped the second would leave its answer
        // unused.
        prompter_.verifyAllUsed();
        EXPECT_TRUE(screen_->isVisible());
        EXPECT_EQ(marks(), selected);
        // A cancelled save must not count as one, or the next way out would close the screen
        // without asking.
        EXPECT_FALSE(state_.ld22.gbLD22Saved);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ld22_site"));
    auto *info = screen_->findChild<QPlainTextEdit *>(QStringLiteral("save_info"));
    ASSERT_NE(info, nullptr);
    // The line stays hidden until there is a file to name.
    EXPECT_FALSE(info->isVisible());
    // This time the box is accepted, and the file chooser that follows gets the path.
    prompter_.answer(Answer::OK, QStringLiteral("features selected.")).answerSaveFile(file);
    button("cmd_save")->click();
    prompter_.verifyAllUsed();
    EXPECT_TRUE(state_.ld22.gbLD22Saved);
    EXPECT_TRUE(info->isVisible());
    EXPECT_TRUE(info->toPlainText().contains(file)) << info->toPlainText().toStdString();
}

// The panel's number is not bound to the grid: a mark set on the grid directly leaves it at 3
// until a dialog opened from the screen has closed.
TEST_F(BuildLd22ScrTest, theCountIsTakenAgainWhenADialogOfTheScreenCloses) {
    open(false);
    // The bounds are the highest indices, so 0 gives a single row for the viewer to list.
    state_.features.gaVersionTable.redim(0, 4);
    // The region rule sits in the screen, not in the grid, so this mark is taken although the site
    // is not UK BT.
    grid_.mark(10);  // as the add dialog does, behind the count's back
    EXPECT_EQ(total(), QStringLiteral("3"));
    QTimer poll;
    WhenModalUp(poll, QStringLiteral("view_scr"), [](QWidget *viewer) { viewer->close(); });
    screen_->findChild<QAction *>(QStringLiteral("opt_viewgeneric"))->trigger();
    EXPECT_EQ(total(), QStringLiteral("4"));
}

// The screen gives the capacity check its own title, over the one the dialog's load step set.
TEST_F(BuildLd22ScrTest, theMemoryCheckOpensUnderTheScreensTitle) {
    open(false);
    screen_->findChild<QLineEdit *>(QStringLiteral("lbrelease"))->setText(QStringLiteral("16.10"));
    QString title;
    QTimer poll;
    WhenModalUp(poll, QStringLiteral("capacity_scr"), [&](QWidget *window) {
        title = window->windowTitle();
        window->findChild<QPushButton *>(QStringLiteral("cmd_cancel"))->click();
    });
    screen_->findChild<QAction *>(QStringLiteral("opt_memory"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Memory \\ Data Records Check"));
}

TEST_F(BuildLd22ScrTest, clearTurnsSaveOffUntilTheNextLoad) {
    open(true);
    bool cleared = false;
    // Hooks are handed over at construction, so the screen made by open, which has none, is
    // replaced by one with a clear hook.
    screen_.reset();
    BuildLD22_scr::Hooks hooks;
    hooks.clear = [&] { cleared = true; };
    screen_ = std::make_unique<BuildLD22_scr>(state_, grid_, fields_, hooks);
    screen_->show();
    screen_->findChild<QAction *>(QStringLiteral("fil_clear"))->trigger();
    EXPECT_TRUE(cleared);
    // The button and the menu entry are separate widgets for the same step, and both must be off.
    EXPECT_FALSE(button("cmd_save")->isEnabled());
    EXPECT_FALSE(screen_->findChild<QAction *>(QStringLiteral("fil_save"))->isEnabled());
}

// ---- The list viewer ----

// The relative luminance of a colour, as contrast ratios reckon it.
double Luminance(const QColor &c) {
    // Makes a channel value between 0 and 1 linear before weighting. The three weights add up to
    // 1, so black gives 0 and white gives 1.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// View Order File asks for the file before it shows anything: a cancelled chooser opens no
// viewer; a file picked opens it with the file's lines.
TEST_F(BuildLd22ScrTest, viewOrderFileOpensNothingWhenTheChooserIsCancelled) {
    open(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.ld22"));
    // The lines end in CR LF, and neither character may show up in the viewer.
    testsupport::WriteBytes(path, "BASIC  0\r\nOPTF   1\r\n");
    struct Case {
        const char *name;
        QString picked;
        QStringList shown;   // the viewer's lines; empty: no viewer opened
    };
    const std::vector<Case> cases = {
        {"cancelled", QString(), {}},
        {"a file", path, {QStringLiteral("BASIC  0"), QStringLiteral("OPTF   1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path stands for a cancelled chooser.
        prompter_.answerOpenFile(c.picked, QStringLiteral("View LD22 File"));
        bool opened = false;
        QStringList shown;
        QTimer poll;
        // Runs only if a viewer appears. For the cancelled case opened stays false, and the timer
        // ends with its round of the loop, so it cannot catch the next viewer.
        WhenModalUp(poll, QStringLiteral("view_scr"), [&](QWidget *viewer) {
            opened = true;
            auto *list = viewer->findChild<QListWidget *>(QStringLiteral("List1"));
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            viewer->close();
        });
        screen_->findChild<QAction *>(QStringLiteral("opt_vieworder"))->trigger();
        EXPECT_EQ(opened, !c.shown.isEmpty());
        EXPECT_EQ(shown, c.shown);
        // The chooser was asked for in both cases, the cancelled one included.
        EXPECT_EQ(prompter_.pending(), 0u);
    }
}

// A caption with "Error Listing" shows the load errors, "Generic Systems" shows the version table,
// and an empty one lets the user choose a file. The view button is there in the file mode and
// hidden in the error listing.
TEST(ViewScrTest, theCaptionChoosesWhatIsListed) {
    testsupport::ScriptedPrompter prompter;
    LoadState state;
    state.errors.gcolLoadErrors = QStringList{QStringLiteral("WARNING: one"), QStringLiteral("ERROR: two")};
    // Gives rows 0 and 1. Column 2 is left unset, as the viewer lists columns 0, 1 and 3.
    state.features.gaVersionTable.redim(1, 4);
    state.features.gaVersionTable(0, 0) = QStringLiteral("21");
    state.features.gaVersionTable(0, 1) = QStringLiteral("VANTA 34");
    state.features.gaVersionTable(0, 3) = QStringLiteral("CP4");
    state.features.gaVersionTable(1, 0) = QStringLiteral("123456");
    state.features.gaVersionTable(1, 1) = QStringLiteral("A SYSTEM OF SIXTEEN");
    state.features.gaVersionTable(1, 3) = QStringLiteral("CPX");

    const auto lines = [](view_scr &v) {
        QStringList l;
        auto *list = v.findChild<QListWidget *>(QStringLiteral("List1"));
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    };
    {
        view_scr v(state, QStringLiteral("/logs/site.log  Error Listing"));
        v.show();
        EXPECT_EQ(lines(v), *state.errors.gcolLoadErrors);
        EXPECT_FALSE(v.findChild<QPushButton *>(QStringLiteral("cmd_view"))->isVisible());
    }
    // A load without errors says so in a line that cannot be picked.
    for (const std::optional<QStringList> &none : {std::optional<QStringList>(), std::optional<QStringList>(QStringList())}) {
        LoadState clean;
        clean.errors.gcolLoadErrors = none;
        view_scr v(clean, QStringLiteral("/logs/site.log  Error Listing"));
        v.show();
        ASSERT_EQ(lines(v).size(), 1);
        EXPECT_EQ(lines(v).at(0), QStringLiteral("No error or warning was recorded during the load."));
        auto *list = v.findChild<QListWidget *>(QStringLiteral("List1"));
        // Without flags the line can be neither selected nor enabled, and Qt would by default draw
        // it in the pale colours of a disabled item.
        EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
        // Drawn readable on the grey list: its darkest pixels stand out from the list's grey as
        // body text must (a contrast of 4.5 to 1 at least), not greyed out as a disabled line.
        const QImage drawn = list->viewport()->grab(list->visualItemRect(list->item(0))).toImage();
        // Starts at 1, the luminance of white, and falls to the darkest pixel of the drawn line,
        // which belongs to the text.
        double darkest = 1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, Luminance(drawn.pixelColor(x, y)));
        // The list's grey has a luminance of about 0.527, so the text must reach about 0.078 or
        // less: 0.577 / 0.128 is 4.5. Black text gives about 11.5, a middle grey of 0x80 only
        // about 2.2.
        EXPECT_GE((Luminance(QColor(0xc0, 0xc0, 0xc0)) + 0.05) / (darkest + 0.05), 4.5);
    }
    {
        view_scr v(state, QStringLiteral("Generic Systems"));
        v.show();
        // The first column is padded to 5 characters and the second to 15. Longer texts are kept
        // whole and push the bar to the right, as 123456 does.
        EXPECT_EQ(lines(v), (QStringList{QStringLiteral("21   |   VANTA 34       |   CP4"),
                                         QStringLiteral("123456|   A SYSTEM OF SIXTEEN|   CPX")}));
    }
    {
        // A network path is ignored without a word; a local file is listed, its lines trimmed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Site.LD22"));
        testsupport::WriteBytes(path, "BASIC  0\r\n  OPTF   1  \r\nZZZZZ1\r\n");
        // Queued before the viewer is made, because with an empty caption it asks for a file
        // without any click.
        prompter.answerOpenFile(QStringLiteral("//server/share/file"), QStringLiteral("View LD22 File"));
        view_scr v(state, QString());
        v.show();
        EXPECT_TRUE(lines(v).isEmpty());
        EXPECT_TRUE(v.findChild<QPushButton *>(QStringLiteral("cmd_view"))->isVisible());
        prompter.answerOpenFile(path);
        v.findChild<QPushButton *>(QStringLiteral("cmd_view"))->click();
        // Blanks at both ends of a line are dropped, but the two or three inside stay, since they
        // separate the name from its number.
        EXPECT_EQ(lines(v), (QStringList{QStringLiteral("BASIC  0"), QStringLiteral("OPTF   1"), QStringLiteral("ZZZZZ1")}));
        EXPECT_EQ(v.windowTitle(), QStringLiteral("View ") + path) << "the path as it is";
    }
}

TEST_F(BuildLd22ScrTest, compareReleasesOpensTheComparisonForTheLoadedRelease) {
    // The comparison reads its releases from this database, so the path is set before the screen
    // opens.
    state_.env.gsReleaseDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TlRelease.mdb"));
    open(false);
    QString current;
    QStringList releases;
    QTimer poll;
    WhenModalUp(poll, QStringLiteral("pkgdiffscr"), [&](QWidget *window) {
        current = window->findChild<QLabel *>(QStringLiteral("current_release"))->text();
        auto *list = window->findChild<QComboBox *>(QStringLiteral("required_release"));
        for (int i = 0; i < list->count(); ++i)
            releases << list->itemText(i);
        window->close();
    });
    screen_->findChild<QAction *>(QStringLiteral("fil_compare"))->trigger();
    EXPECT_EQ(current, QStringLiteral("19.32"));
    EXPECT_EQ(releases.size(), 13);
    // The first entry is empty, so no release is chosen at the start; it also sorts before the
    // twelve releases.
    EXPECT_EQ(releases.value(0), QString());
    EXPECT_TRUE(std::is_sorted(releases.begin(), releases.end()));
    // No busy cursor may be left behind once the comparison has closed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
