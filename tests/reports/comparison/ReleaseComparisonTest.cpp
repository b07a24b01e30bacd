// The release comparison: the lists compared, the window, and the printout on the recording page.
#include "reports/ReleaseComparison.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/db/Database.h"
#include "platform/print/PagePrinter.h"
#include "reports/ui/pkgdiffscr.h"
#include "state/LoadState.h"
#include "support/PrintFrame.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Answer;
using platform::PageRecording;

// The position in the list is the package number. Empty parts are kept: "BASIC,OPTF,,CDR," gives
// five entries, with number 2 free, CDR at 3 and the empty end row at 4.
QStringList Split(const char *text) {
    return QString::fromUtf8(text).split(u',');
}
QStringList Texts(std::initializer_list<const char *> items) {
    QStringList texts;
    for (const char *item : items)
        texts << QString::fromUtf8(item);
    return texts;
}

// Compares lists given directly, without a database. A package is extra when its number is filled
// only in the required list, and dropped when it is filled only in the current one. In the second
// case number 1 is OPTF against XYZ and is passed over, 2 is filled only by CUST and 3 only by
// CDR. An empty result still holds one line, "No Feature found", which the caption does not count.
TEST(ReleaseComparison, listsAndCaptions) {
    const struct {
        const char *current;    // entries by package number, the last one the end row's
        const char *required;
        std::initializer_list<const char *> added;
        std::initializer_list<const char *> dropped;
        const char *addedCaption;
        const char *droppedCaption;
    } cases[] = {
        // a release against itself
        {"BASIC,OPTF,,CDR,", "BASIC,OPTF,,CDR,", {"No Feature found"}, {"No Feature found"},
         "No Extra Feature on 9.99", "No Dropped Feature on 9.99"},
        // common numbers with other mnemonics are not listed; one entry still takes the plural
        {"BASIC,OPTF,,CDR,", "BASIC, XYZ ,CUST,,", {"002    CUST"}, {"003    CDR"},
         "1 Extra Features on 9.99", "1 Dropped Features on 9.99"},
        // the required list is longer: its later packages are extra only
        {"BASIC,,", "BASIC,,,PK03,,PK05,", {"003    PK03", "005    PK05"}, {"No Feature found"},
         "2 Extra Features on 9.99", "No Dropped Feature on 9.99"},
        // the current list is longer: its later packages are dropped only
        {"BASIC,OPTF,,PK03,", "BASIC,,", {"No Feature found"}, {"001    OPTF", "003    PK03"},
         "No Extra Feature on 9.99", "2 Dropped Features on 9.99"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " / " + c.required);
        // The release name goes into the captions only, and both of them name the required
        // release, the dropped one as well.
        const auto r = reports::CompareReleases(Split(c.current), Split(c.required), QStringLiteral("9.99"));
        EXPECT_EQ(r.added, Texts(c.added));
        EXPECT_EQ(r.dropped, Texts(c.dropped));
        EXPECT_EQ(r.addedCaption, QString::fromUtf8(c.addedCaption));
        EXPECT_EQ(r.droppedCaption, QString::fromUtf8(c.droppedCaption));
    }
    // Numbers are padded to three digits, as in "002", but a longer one is not cut. The mnemonic
    // loses its outer blanks.
    EXPECT_EQ(reports::PackageEntry(1234, QStringLiteral(" ABC ")), QStringLiteral("1234    ABC"));
}

// A release database of three short releases, so that package 190 lies inside one list only.
class ComparisonTest : public ::testing::Test {
protected:
    // The script writes 201 rows, n from 0 to 200, in order of n, which serves as the package
    // number. RLS10_00 holds P000 to P149 and END at 150, RLS11_00 holds P000 to P199 and END at
    // 200, and RLS12_00 has END in its first row and so no package at all. Rows after an END are
    // NULL, since the CASE has no ELSE.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.env.gsReleaseDbPath = dir_.filePath(QStringLiteral("TlRelease.mdb"));
        platform::db::Database db(state_.env.gsReleaseDbPath, platform::db::Access::Create);
        db.executeScript(u"CREATE TABLE ALL_RELEASES (RLS10_00 TEXT, RLS11_00 TEXT, RLS12_00 TEXT);"
                         u"WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 200) "
                         u"INSERT INTO ALL_RELEASES SELECT "
                         u"CASE WHEN n < 150 THEN printf('P%03d', n) WHEN n = 150 THEN 'END' END, "
                         u"CASE WHEN n < 200 THEN printf('P%03d', n) WHEN n = 200 THEN 'END' END, "
                         u"CASE WHEN n = 0 THEN 'END' END FROM k ORDER BY n;");
    }
    QTemporaryDir dir_;
    LoadState state_;
};

// Release 11.00 goes beyond 10.00 by the packages 150 to 199, which makes 50. The table holds P190
// for number 190, but a UK BT installation lists it as UK and any other leaves it out, hence 49.
TEST_F(ComparisonTest, package190ReadsUkOnlyOnAUkBtInstallation) {
    for (const bool ukBt : {false, true}) {
        const auto r = reports::CompareReleases(state_.env, ukBt, QStringLiteral("10.00"), QStringLiteral("11.00"));
        EXPECT_EQ(r.added.contains(QStringLiteral("190    UK")), ukBt);
        EXPECT_EQ(r.added.first(), QStringLiteral("150    P150"));
        EXPECT_EQ(r.added.size(), ukBt ? 50 : 49);
        EXPECT_EQ(r.dropped, QStringList{QStringLiteral("No Feature found")});
    }
}

// Two kinds of failure are told apart. 12.00 has a column but END in its first row, and its
// message depends on which side of the comparison it stands. 25.40 has no column in this table,
// and the message names the release itself.
TEST_F(ComparisonTest, failuresNameTheRelease) {
    const struct {
        const char16_t *current;
        const char16_t *required;
        const char16_t *text;
    } cases[] = {
        {u"12.00", u"10.00", u"Current Release not found in database"},
        {u"10.00", u"12.00", u"Required Release not found in database"},
        {u"25.40", u"10.00", u"Release 25.40 is not in the release table"},
    };
    for (const auto &c : cases) {
        try {
            reports::CompareReleases(state_.env, false, QString::fromUtf16(c.current), QString::fromUtf16(c.required));
            // Reached only when the comparison did not throw; the text tells which case it was.
            ADD_FAILURE() << QString::fromUtf16(c.text).toStdString();
        } catch (const platform::Error &e) {
            // Only the wanted text is looked for, so the description may hold more around it.
            EXPECT_TRUE(e.description().contains(QString::fromUtf16(c.text))) << e.description().toStdString();
        }
    }
}

// Drives the real window without showing it: open() builds it and looks up its controls,
// compareWith() chooses a release and runs the compare handler. state_ belongs to the base class
// and so outlives window_, which is built on it. The control pointers belong to the window and are
// valid only as long as it is.
class WindowTest : public ComparisonTest {
protected:
    void open(const QString &current) {
        window_ = std::make_unique<pkgdiffscr>(state_);
        window_->currentRelease()->setText(current);
        window_->requiredRelease()->addItems(Texts({"", "10.00", "11.00", "12.00"}));
        // The controls are found by object name and type. A renamed one gives a null pointer,
        // which the assertion at the end reports before a test uses it.
        added_ = window_->findChild<QListWidget *>(QStringLiteral("lstAdded"));
        fraAdded_ = window_->findChild<QGroupBox *>(QStringLiteral("fraAdded"));
        fraDropped_ = window_->findChild<QGroupBox *>(QStringLiteral("fraDropped"));
        print_ = window_->findChild<QPushButton *>(QStringLiteral("cmd_print"));
        ASSERT_TRUE(added_ && fraAdded_ && fraDropped_ && print_);
    }
    // The release must be one of the items open() added. The blank first row stands for no choice
    // made.
    void compareWith(const QString &release) {
        window_->requiredRelease()->setCurrentIndex(window_->requiredRelease()->findText(release));
        // The handler is called directly, so its whole effect is there on return and no event loop
        // is needed.
        window_->cmd_compare_Click();
    }

    testsupport::ScriptedPrompter prompter_;
    std::unique_ptr<pkgdiffscr> window_;
    QListWidget *added_ = nullptr;
    QGroupBox *fraAdded_ = nullptr;
    QGroupBox *fraDropped_ = nullptr;
    QPushButton *print_ = nullptr;
};

// Goes through the window's states in order: nothing compared yet, no release chosen, a good
// comparison, then a failing one. The failing one must come after a good one, since only then is
// there a result to clear away.
TEST_F(WindowTest, compareShowsTheResultAndAFailureHidesIt) {
    open(QStringLiteral("10.00"));
    // isHidden() is asked, not isVisible(): the window itself is never shown, so isVisible() would
    // be false for every control in it.
    EXPECT_TRUE(fraAdded_->isHidden());
    EXPECT_FALSE(print_->isEnabled());

    prompter_.answer(Answer::OK, QStringLiteral("Please, select a Release"));
    compareWith(QString());
    EXPECT_TRUE(fraAdded_->isHidden());

    compareWith(QStringLiteral("10.00"));
    EXPECT_FALSE(fraAdded_->isHidden());
    EXPECT_TRUE(print_->isEnabled());
    EXPECT_EQ(fraAdded_->title(), QStringLiteral("No Extra Feature on 10.00"));
    EXPECT_EQ(fraDropped_->title(), QStringLiteral("No Dropped Feature on 10.00"));
    EXPECT_EQ(added_->item(0)->text(), QStringLiteral("No Feature found"));

    // 12.00 has no packages, so this comparison fails after a successful one. The old lists and
    // captions must not stay on the screen or be printable, so the frames are hidden, the button
    // is off and the list is empty.
    prompter_.answer(Answer::OK, QStringLiteral("Required Release not found in database"));
    compareWith(QStringLiteral("12.00"));
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Exclamation);
    EXPECT_TRUE(fraAdded_->isHidden());
    EXPECT_TRUE(fraDropped_->isHidden());
    EXPECT_FALSE(print_->isEnabled());
    EXPECT_EQ(added_->count(), 0);
}

// The printout of 17.00 against 25.40 of the delivered database, on a recording.
class PrintoutTest : public WindowTest {
protected:
    // The base SetUp still builds the small database; only the path is then turned to the
    // delivered one. This has to happen before compareWith(), which reads the releases. open()
    // fills the list with the small database's releases, so it is cleared and filled again.
    void SetUp() override {
        WindowTest::SetUp();
        state_.env.gsReleaseDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TlRelease.mdb"));
        open(QStringLiteral("17.00"));
        window_->requiredRelease()->clear();
        window_->requiredRelease()->addItems(Texts({"", "17.00", "25.40"}));
        compareWith(QStringLiteral("25.40"));
        // The printing tests expect more than one page, which needs a long list of extra features.
        ASSERT_GT(added_->count(), 140);
    }
    // The print target is set by a free function and not kept in the fixture, so without this a
    // later test would inherit the recording or the PDF file.
    void TearDown() override { platform::SetPrintTarget(platform::PrintTarget::systemPrinter()); }
};

TEST_F(PrintoutTest, layoutOnSeveralPagesWithTheHeadingsRepeated) {
    // The recording is shared with the print target, so the test can still read it when the print
    // job is over.
    auto recording = std::make_shared<PageRecording>();
    platform::SetPrintTarget(platform::PrintTarget::record(recording));
    prompter_.answer(Answer::OK, QStringLiteral("Comparison result sent to printer"));
    window_->cmd_print_Click();
    ASSERT_TRUE(recording->ended);
    EXPECT_GT(recording->pages, 1);

    // The extra features stand in the column at x 500 and the dropped ones at 5300, each under a
    // heading with its own line of underscores. The headings have two blanks before the release,
    // unlike the captions in the window. No package is dropped between these two releases, so the
    // right column holds just "No Feature found".
    const struct {
        QString text;
        double x;
        double y;   // < 0: not checked
    } placed[] = {
        {QStringLiteral("Trelvane 6.1"), 4100, 800},
        {QStringLiteral("Release Comparison Report"), 3250, 1500},
        {QStringLiteral("Current Release: 17.00 ----> Required Release: 25.40"), 500, 2700},
        {QStringLiteral("Extra Features on  25.40"), 500, -1},
        {QStringLiteral("Features Dropped on  25.40"), 5300, -1},
        {QString(21, u'_'), 500, -1},
        {QString(24, u'_'), 5300, -1},
        {added_->item(0)->text(), 500, -1},
        {QStringLiteral("No Feature found"), 5300, -1},
    };
    for (const auto &p : placed) {
        const platform::RecordedItem *item = recording->find(p.text);
        ASSERT_NE(item, nullptr) << p.text.toStdString();
        EXPECT_EQ(item->x, p.x) << p.text.toStdString();
        if (p.y >= 0) {
            EXPECT_EQ(item->y, p.y) << p.text.toStdString();
        }
        EXPECT_EQ(item->page, 1) << p.text.toStdString();
    }
    const auto texts = recording->texts();
    // The line is found by its beginning, because the date after it changes with the day of the
    // run.
    const auto date = std::find_if(texts.begin(), texts.end(), [](const auto &t) { return t.text.startsWith(u"Date:"); });
    ASSERT_NE(date, texts.end());
    EXPECT_TRUE(date->text.startsWith(QStringLiteral("Date:") + QString(20, u' ')));
    EXPECT_EQ(date->x, 500);
    EXPECT_EQ(date->y, 2200);

    // Every page: the headings, the border, and entries inside it; every entry printed once.
    const platform::RecordedItem *heading = recording->find(QStringLiteral("Extra Features on  25.40"));
    const platform::RecordedItem *underline = recording->find(QString(21, u'_'));
    EXPECT_EQ(underline->y, heading->y + 100);
    int entries = 0;
    // Each page is counted by itself, so a heading printed twice on one page cannot make up for
    // one missing on another.
    for (int page = 1; page <= recording->pages; ++page) {
        int headings = 0, borders = 0;
        for (const auto &item : recording->items) {
            if (item.page != page)
                continue;
            if (item.kind == platform::RecordedItem::Rect) {
                ++borders;
                EXPECT_EQ(item.x, 300);
                EXPECT_EQ(item.y, 500);
                EXPECT_EQ(item.x2, recording->paperWidth - 1100);
                EXPECT_EQ(item.y2, recording->paperHeight - 1100);
            } else if (item.kind == platform::RecordedItem::Text) {
                headings += item.text == QStringLiteral("Extra Features on  25.40");
                // An entry of the left column is known by its font size of 12 and its x of 500.
                // The position alone would not do, since the headings, the date and the release
                // line start at 500 too.
                if (item.fontSize == 12 && item.x == 500) {
                    ++entries;
                    EXPECT_LE(item.y, recording->paperHeight - 600);
                }
            }
        }
        EXPECT_EQ(headings, 1) << page;
        EXPECT_EQ(borders, 1) << page;
    }
    // The sum over all pages must match the window's list; an entry lost or repeated at a page
    // break would change it.
    EXPECT_EQ(entries, added_->count());
    for (const QString &outside : testsupport::TextsOutsideFrame(*recording))
        ADD_FAILURE() << outside.toStdString();
}

// Three printouts of the same comparison: to a PDF target, through a cancelled printer dialog, and
// through a dialog answered with a file.
TEST_F(PrintoutTest, pdfHasTheSamePagesAndNoPrinterPrintsNothing) {
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("comparison.pdf"));
    platform::SetPrintTarget(platform::PrintTarget::pdf(pdf));
    prompter_.answer(Answer::OK, QStringLiteral("Comparison result sent to printer"));
    window_->cmd_print_Click();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // This needs the pdfinfo tool on the machine; if it cannot be started, the wait returns false
    // and the test fails here.
    ASSERT_TRUE(info.waitForFinished(30000));
    // The pattern wants a page count beginning with 2 to 9, so a printout of a single page does
    // not match.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+[2-9]"))));

    // No printer on this machine: the printer dialog offers a PDF file in the reports' folder, as
    // every printout of the program; cancelled, nothing is printed and nothing said.
    platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
    // On a machine with a printer the dialog part cannot be tested, so the test ends here as
    // skipped; the PDF checks above have run by then.
    if (!platform::NoSystemPrinter(platform::CurrentPrintTarget()))
        GTEST_SKIP() << "this machine has a printer";
    // This folder is where the dialog's proposed file must lie, as the check on outputFile below
    // shows.
    state_.output.gaFavouriteFolders[2] = out.path();
    const std::size_t before = prompter_.messages().size();
    // No value stands for a cancelled dialog. The message count taken just before proves that the
    // handler then says nothing.
    prompter_.answerPrinter(std::nullopt);
    window_->cmd_print_Click();
    EXPECT_EQ(prompter_.asked().back().printer.outputFile, out.filePath(QStringLiteral("Release Comparison Report.pdf")));
    EXPECT_EQ(prompter_.messages().size(), before);
    EXPECT_TRUE(window_->findChild<QLabel *>(QStringLiteral("panel3d2"))->isHidden());
    platform::PrinterSetup chosen;
    // The name differs from the proposed one, so the file found at the end shows that the user's
    // choice was used and not the proposal.
    chosen.outputFile = out.filePath(QStringLiteral("chosen.pdf"));
    prompter_.answerPrinter(chosen);
    // A printout saved through the dialog is confirmed with the file's path instead of "sent to
    // printer".
    prompter_.answer(Answer::OK, chosen.outputFile + QStringLiteral(" has been saved"));
    window_->cmd_print_Click();
    EXPECT_TRUE(QFileInfo(chosen.outputFile).isFile());
    EXPECT_TRUE(window_->findChild<QLabel *>(QStringLiteral("panel3d2"))->isHidden());
}

}  // namespace
