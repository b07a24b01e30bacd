// The Add Features dialog, the capacity check and the Print window on the offscreen platform,
// driven through their objectNames with the scripted prompter; printouts go to a recording page
// or a PDF file.
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"

#include "ld22/PackageGrid.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/print/PagePrinter.h"
#include "state/LoadState.h"
#include "support/PrintTexts.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::Answer;

// Reads the rows from top to bottom, so comparing the result with a QStringList checks the order
// of the rows as well as their texts.
QStringList Items(const QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// GoogleTest builds a new fixture object for each test, so marks, log lines and queued answers do
// not carry over from one test to the next. The print target is process-wide instead, and TearDown
// has to reset it.
class Ld22DialogsTest : public ::testing::Test {
protected:
    // Release 15.30 as the delivered list has it (0 to 219, none at 3, 7 and 11); the generated
    // system's features 0 to 95 (not 68 and 69) and 131 marked.
    void SetUp() override {
        // Features 3, 7 and 11 get an empty name, which stands for a number without a feature.
        // That leaves 217 named ones out of 220.
        QStringList names;
        for (int n = 0; n < 220; ++n)
            names << (n == 3 || n == 7 || n == 11 ? QString() : QStringLiteral("PK%1").arg(n));
        grid_.layOut(names);
        // Unnamed numbers are skipped here, so 91 of the 96 numbers get a mark. With 131 added
        // below, 92 features are marked, and 100, 150 and 180 to 189 stay free for the tests to
        // add.
        for (int n = 0; n <= 95; ++n)
            if (!names[n].isEmpty() && n != 68 && n != 69)
                grid_.mark(n);
        grid_.mark(131);
        state_.ld22.gaFeatureMne = names;
        // This holds the length of the list, 220, and not the highest feature number, which is
        // 219.
        state_.ld22.giMaxFeatureNo = static_cast<int16_t>(names.size());
        state_.features.gaPkgNames = names;
        state_.identity.gsReleaseIssue = QStringLiteral("15.30");
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.env.gsDfltExt = QStringLiteral("LOG");
        state_.output.gPrintFont.Name = QStringLiteral("Courier");
    }
    // Tests point the target at a recording or a PDF path. Resetting it here also covers a test
    // that stops early at an ASSERT, because TearDown still runs then.
    void TearDown() override { platform::SetPrintTarget(platform::PrintTarget::systemPrinter()); }

    // findChild searches the whole widget tree for an object with both this type and this
    // objectName. A renamed control or one of another class therefore gives null, and the failure
    // names it.
    template <typename T>
    static T *child(QWidget *w, const char *name) {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // QPushButton::click does nothing on a disabled button, so a test that relies on its effect
    // also needs the button to be enabled.
    static void click(QWidget *w, const char *name) { child<QPushButton>(w, name)->click(); }
    static void enter(QWidget *w, const char *number, const char *button) {
        child<QLineEdit>(w, "package_txt")->setText(QString::fromLatin1(number));
        click(w, button);
    }

    // Answers are queued before the action that opens the boxes and are used in that order. The
    // text given with an answer is what the box is expected to contain.
    testsupport::ScriptedPrompter prompter_;
    LoadState state_;
    ld22::PackageGrid grid_;
    // The dialogs work on this log through a reference or pointer. A line is a sign, a blank and
    // the feature number in three digits, as in "- 010".
    QStringList changes_;
};

}  // namespace

TEST_F(Ld22DialogsTest, addFeaturesPaintsTheGridAtOnceAndHandsTheLogBackOnClose) {
    // The stray blanks around "- 100" are deliberate: the entry must still be recognised when
    // feature 100 is added again.
    changes_ = {QStringLiteral(" - 100 "), QStringLiteral("+ 120")};
    addpkg_scr dialog(grid_, state_.ld22.gaFeatureMne, changes_, QStringLiteral("15.30"), state_.env.gsAppTitle);
    auto *rows = child<QListWidget>(&dialog, "package_list");
    // 220 numbers less the three without a name.
    EXPECT_EQ(rows->count(), 217);
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("000   PK0    Y"));
    enter(&dialog, "100", "cmd_add_package");    // cancels "- 100"
    EXPECT_TRUE(grid_.isMarked(100));
    enter(&dialog, "150", "cmd_add_package");
    enter(&dialog, "10", "cmd_remove_package");
    EXPECT_FALSE(grid_.isMarked(10));
    EXPECT_EQ(child<QLineEdit>(&dialog, "package_txt")->text(), QString());
    // Calling the signal directly stands in for the mouse. The last row is 219 because that number
    // has a name, and a double click on an unmarked feature adds it.
    rows->itemDoubleClicked(rows->item(rows->count() - 1));   // 219: selected
    EXPECT_TRUE(grid_.isMarked(219));
    // A second add of a marked feature brings this message and leaves the log alone, so "+ 219"
    // appears just once below.
    prompter_.answer(Answer::OK, QStringLiteral("This Feature is already selected in the list."));
    enter(&dialog, "219", "cmd_add_package");
    // The list is sorted and not in order of entry: 219 was added after 10 was removed, yet "+
    // 219" stands before "- 010". No line for 100 remains, because the add cancelled the logged
    // removal.
    EXPECT_EQ(Items(child<QListWidget>(&dialog, "change_List")),
              (QStringList{QStringLiteral("+ 120"), QStringLiteral("+ 150"), QStringLiteral("+ 219"), QStringLiteral("- 010")}));
    click(&dialog, "cmd_ok");
    EXPECT_EQ(changes_,
              (QStringList{QStringLiteral("+ 120"), QStringLiteral("+ 150"), QStringLiteral("+ 219"), QStringLiteral("- 010")}));
}

// Cancel, by its button or by Esc, takes back what this opening changed: the grid's marks and
// the screen's log are as before it, also for a change that undid a logged one.
TEST_F(Ld22DialogsTest, addFeaturesCancelOrEscTakesBackThisOpeningsChanges) {
    // The full cell state is kept and not just the mark, so a cell that comes back marked but in
    // another state also fails the comparison.
    std::vector<ld22::CellState> before;
    for (int n = 0; n < grid_.cellCount(); ++n)
        before.push_back(grid_.state(n));
    // The second round starts from the grid that the first one restored and is compared with the
    // same snapshot.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        // Feature 100 is unmarked in the fixture, which fits a logged removal. Adding it drops
        // that line, so cancelling has to put back a line as well as take some away.
        changes_ = {QStringLiteral("- 100"), QStringLiteral("+ 120")};
        const QStringList logged = changes_;
        addpkg_scr dialog(grid_, state_.ld22.gaFeatureMne, changes_, QStringLiteral("15.30"), state_.env.gsAppTitle);
        // The dialog must really be visible first. Otherwise isVisible would be false from the
        // start and the check after closing would prove nothing.
        dialog.QWidget::show();
        enter(&dialog, "100", "cmd_add_package");
        enter(&dialog, "150", "cmd_add_package");
        enter(&dialog, "10", "cmd_remove_package");
        // The grid changes while the dialog is still open. Without these two checks, a dialog that
        // had changed nothing would pass the comparison below.
        ASSERT_TRUE(grid_.isMarked(150));
        ASSERT_FALSE(grid_.isMarked(10));
        // The key is sent to the list and not to the dialog, so Esc has to work while a child
        // control has the focus.
        if (byEscape)
            QTest::keyClick(child<QWidget>(&dialog, "package_list"), Qt::Key_Escape);
        else
            click(&dialog, "cmd_cancel");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(changes_, logged);
        std::vector<ld22::CellState> after;
        for (int n = 0; n < grid_.cellCount(); ++n)
            after.push_back(grid_.state(n));
        EXPECT_TRUE(after == before);
    }
}

TEST_F(Ld22DialogsTest, capacityCheckSumsTheMarkedFeaturesOfTheDeliveredFile) {
    // The delivered file's sums for the marked features, read here independently.
    double memory = 0;
    double data = 0;
    QFile file(platform::Paths::installFile(QStringLiteral("Config/capacity.15")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    while (!file.atEnd()) {
        // The lines have fixed columns, counted from zero: the feature number in 0 to 2, memory in
        // 3 to 8 and data records in 11 to 16.
        const QByteArray line = file.readLine();
        if (grid_.isMarked(line.left(3).toInt())) {
            memory += line.mid(3, 6).trimmed().toDouble();
            data += line.mid(11, 6).trimmed().toDouble();
        }
    }
    // The panels are filled by the time the constructor returns. They are read back as numbers, so
    // this compares the sums and not their formatting.
    capacity_scr dialog(state_, grid_, changes_, QStringLiteral("15.30"), QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Memory \\ Data Record Check (Release 15)"));
    EXPECT_TRUE(child<QRadioButton>(&dialog, "Option_rel1")->isChecked());
    EXPECT_DOUBLE_EQ(child<QLabel>(&dialog, "memory_panel")->text().toDouble(), memory);
    EXPECT_DOUBLE_EQ(child<QLabel>(&dialog, "datarecs_panel")->text().toDouble(), data);
    auto *message = child<QLabel>(&dialog, "error_msg");
    auto *timer = child<QTimer>(&dialog, "Timer1");
    EXPECT_FALSE(timer->isActive());

    // The ten largest unmarked features pass the memory limit; the message blinks.
    for (int n = 180; n <= 189; ++n)
        enter(&dialog, QByteArray::number(n).constData(), "cmd_add_package");
    // Only the start of the message is compared, as the amount after it depends on the figures in
    // the delivered file.
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Memory exceeds limit by "))) << message->text().toStdString();
    EXPECT_TRUE(timer->isActive());
    const QString text = message->text();
    std::set<QRgb> colours;
    for (int i = 0; i < 40; ++i) {
        // The handler is called directly instead of waiting for the timer, which keeps the test
        // fast and independent of the clock. Blinking may change the colour but not the text.
        dialog.Timer1_Timer();
        colours.insert(dialog.messageColor().rgb());
        EXPECT_EQ(message->text(), text);
    }
    // Two or more colours over forty ticks prove that the message blinks, and the upper bound
    // keeps it to a small set.
    EXPECT_GT(colours.size(), 1u);
    EXPECT_LE(colours.size(), 5u);
    // Taking out two of the ten additions brings the sum back within the limit, which must clear
    // the message and also stop the timer.
    enter(&dialog, "189", "cmd_remove_package");
    enter(&dialog, "188", "cmd_remove_package");
    EXPECT_EQ(message->text(), QString());
    EXPECT_FALSE(timer->isActive());

    // Switching the medium re-runs the test only.
    auto *media = child<QComboBox>(&dialog, "media_type");
    EXPECT_EQ(media->count(), 2);
    media->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit media->activated(1);
    EXPECT_EQ(message->text(), QString());   // 411 data records within 558

    // Cancel changes nothing; Apply takes the changes.
    const std::set<int> before = [&] {
        std::set<int> m;
        for (int n = 0; n < grid_.cellCount(); ++n)
            if (grid_.isMarked(n))
                m.insert(n);
        return m;
    }();
    // Unlike the Add Features dialog, this one leaves the shared grid alone until Apply, although
    // 180 was entered long before.
    EXPECT_FALSE(grid_.isMarked(180));
    click(&dialog, "cmd_apply");
    EXPECT_TRUE(grid_.isMarked(180));
    EXPECT_FALSE(grid_.isMarked(189));
    // Ten additions less the two removed again: 180 to 187 remain. Removing 188 and 189 cancelled
    // their own additions and left no "- 188" or "- 189".
    EXPECT_EQ(changes_.size(), 8);
    EXPECT_EQ(before.count(180), 0u);
    // The second dialog starts from the applied grid and log, so its cancelled removal of 10 must
    // leave the mark and the eight lines as they are.
    capacity_scr again(state_, grid_, changes_, QStringLiteral("15.30"), QString());
    enter(&again, "10", "cmd_remove_package");
    click(&again, "cmd_cancel");
    EXPECT_TRUE(grid_.isMarked(10));
    EXPECT_EQ(changes_.size(), 8);
}

TEST_F(Ld22DialogsTest, capacityCheckWithoutItsFileWarnsAndStaysUsable) {
    QTemporaryDir home;
    // The variable belongs to the whole process, so its value is kept here and put back at the end
    // for the tests that read the delivered file.
    const QByteArray saved = qgetenv("TRELVANE_HOME");
    qputenv("TRELVANE_HOME", home.path().toUtf8());
    // Queued before the dialog is built, since the capacity file is already read during
    // construction.
    prompter_.answer(Answer::OK, QStringLiteral("Cannot read Config/capacity.15: no such file"));
    {
        capacity_scr dialog(state_, grid_, changes_, QStringLiteral("15.30"), QString());
        // The panel is empty after the failed read. The next change sums again without any figures
        // and shows "0.0", so the dialog still reacts to input.
        EXPECT_EQ(child<QLabel>(&dialog, "memory_panel")->text(), QString());
        enter(&dialog, "150", "cmd_add_package");
        EXPECT_EQ(child<QLabel>(&dialog, "memory_panel")->text(), QStringLiteral("0.0"));
    }
    qputenv("TRELVANE_HOME", saved);
}

TEST_F(Ld22DialogsTest, capacityReportPrintsWithItsBorderOrReportsTheFailure) {
    // The last argument is the customer name, which is printed in the report's heading.
    capacity_scr dialog(state_, grid_, changes_, QStringLiteral("15.30"), QStringLiteral("ACME Ltd"));
    for (const char *n : {"180", "181", "182", "183", "184", "185", "186"})
        enter(&dialog, n, "cmd_add_package");
    // The test and the print target share ownership of the recording, so it can still be examined
    // after printing.
    auto recording = std::make_shared<platform::PageRecording>();
    platform::SetPrintTarget(platform::PrintTarget::record(recording));
    prompter_.answer(Answer::Yes, QStringLiteral("Do you wish to print the border on this report?"));
    click(&dialog, "cmd_print");
    EXPECT_TRUE(recording->ended);
    // Changes are printed four to a line, so seven additions give one line of four and one of
    // three.
    EXPECT_NE(recording->find(QStringLiteral("+ 180   + 181   + 182   + 183")), nullptr);
    EXPECT_NE(recording->find(QStringLiteral("+ 184   + 185   + 186")), nullptr);
    EXPECT_NE(recording->find(QStringLiteral("Customer Name  : ACME Ltd")), nullptr);
    // The border is drawn after the text, which makes its rectangle the last recorded item.
    EXPECT_EQ(recording->items.back().kind, platform::RecordedItem::Rect);

    // The folder does not exist, so the PDF cannot be opened for writing and the print fails at
    // its start.
    platform::SetPrintTarget(platform::PrintTarget::pdf(QStringLiteral("/nonexistent-folder/report.pdf")));
    prompter_.answer(Answer::No, QStringLiteral("border"));
    prompter_.answer(Answer::OK, QStringLiteral("Sorry couldn't print - please check printer setup!"));
    prompter_.answer(Answer::OK, QStringLiteral("Path not found"));
    click(&dialog, "cmd_print");
    const auto boxes = prompter_.messages();
    // The prompter has kept the boxes of both prints: the border question of the first, then the
    // border question and two error boxes of the second. The errors are therefore at 2 and 3, and
    // the size is asserted before indexing.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].title, QStringLiteral("Print Error"));
    EXPECT_EQ(boxes[3].title, QStringLiteral("Print Error"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/report.pdf")));
}

TEST_F(Ld22DialogsTest, printWindowOptionsFollowTheOpenScreen) {
    // Null for the grid and the log means that no LD22 screen is open. Option1 is then disabled
    // and Option2 chosen, while with both pointers given Option1 is enabled and chosen.
    print_screen fromMain(state_, nullptr, nullptr, QString());
    EXPECT_FALSE(child<QRadioButton>(&fromMain, "Option1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&fromMain, "Option2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&fromMain, "check_border")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&fromMain, "check_5pkgs")->isChecked());
    print_screen fromScreen(state_, &grid_, &changes_, QString());
    EXPECT_TRUE(child<QRadioButton>(&fromScreen, "Option1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&fromScreen, "Option1")->isChecked());
}

TEST_F(Ld22DialogsTest, printingTheListingAndItsFailures) {
    QTemporaryDir dir;
    // Only feature 0 marked: nothing to print.
    {
        // A grid of its own keeps the fixture's marks intact for the listings further down.
        ld22::PackageGrid one;
        one.layOut(state_.ld22.gaFeatureMne);
        one.mark(0);
        print_screen window(state_, &one, &changes_, QString());
        prompter_.answer(Answer::OK, QStringLiteral("There is no Feature selected\ninto the 'LD22 Screen'"));
        click(&window, "cmd_ok");
        EXPECT_FALSE(window.isVisible());
    }
    // The listing of a loaded file names the user's file, not the working copy read in its place.
    {
        auto recording = std::make_shared<platform::PageRecording>();
        platform::SetPrintTarget(platform::PrintTarget::record(recording));
        state_.control.gLoadRequest.FileName = QStringLiteral("/home/someone/site-one.LOG");
        state_.control.gLoadRequest.WorkFile = dir.filePath(QStringLiteral("tlwork.tmp"));
        // The path equals WorkFile, which is the case where the listing has to show FileName
        // instead.
        state_.ld22.gsLD22FilePath = state_.control.gLoadRequest.WorkFile;
        print_screen window(state_, &grid_, &changes_, QString());
        click(&window, "cmd_ok");
        EXPECT_NE(recording->find(QStringLiteral("LD22 File Name : /home/someone/site-one.LOG")), nullptr);
        // Both are reset so that the following listings do not take the name of this load request.
        state_.control.gLoadRequest = tLoadRequest();
        state_.ld22.gsLD22FilePath.clear();
    }
    // The listing with its changes, to PDF.
    changes_ = {QStringLiteral("+ 180"), QStringLiteral("- 010")};
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    platform::SetPrintTarget(platform::PrintTarget::pdf(pdf));
    {
        print_screen window(state_, &grid_, &changes_, QString());
        // Replaces the default check_5pkgs, so the other column layout is printed as well.
        child<QRadioButton>(&window, "check_3pkgs")->setChecked(true);
        click(&window, "cmd_ok");
    }
    EXPECT_TRUE(QFile::exists(pdf));
    // No printer set up: the printer dialog offers a PDF file in the LOG folder; cancelled, nothing
    // is printed and nothing said; with a file chosen, the listing goes there and the box names it.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // This branch runs only where no default printer exists; elsewhere the system target would
        // send the listing to a real printer.
        platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
        state_.output.gaFavouriteFolders[0] = dir.path();
        // The prompter still holds the boxes of the earlier blocks, so the checks below count from
        // here.
        const std::size_t askedBefore = prompter_.asked().size();
        const std::size_t messagesBefore = prompter_.messages().size();
        {
            print_screen window(state_, &grid_, &changes_, QString());
            // An empty optional stands for a cancelled printer dialog. One more entry in asked()
            // then proves that no message followed it.
            prompter_.answerPrinter(std::nullopt);
            click(&window, "cmd_ok");
            ASSERT_EQ(prompter_.asked().size(), askedBefore + 1);
            EXPECT_EQ(prompter_.asked().back().kind, testsupport::ScriptedPrompter::Kind::Printer);
            EXPECT_EQ(prompter_.asked().back().printer.outputFile, dir.filePath(QStringLiteral("LD22 Listing.pdf")));
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("LD22 Listing.pdf"))));
        }
        const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
        platform::PrinterSetup toFile;
        toFile.outputFile = chosen;
        {
            print_screen window(state_, &grid_, &changes_, QString());
            prompter_.answerPrinter(toFile);
            prompter_.answer(Answer::OK, chosen + QStringLiteral(" has been saved"));
            click(&window, "cmd_ok");
        }
        // Three since the count was taken: the cancelled printer dialog, the second printer dialog
        // and the "has been saved" box. Only the last is a message, so messages() grows by one.
        EXPECT_EQ(prompter_.asked().size(), askedBefore + 3);
        ASSERT_EQ(prompter_.messages().size(), messagesBefore + 1) << "no Printer error";
        EXPECT_EQ(prompter_.messages().back().text, chosen + QStringLiteral(" has been saved"));
        QFile pdfFile(chosen);
        ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so this shows that real output was written and
        // not just an empty file created.
        EXPECT_TRUE(pdfFile.read(5) == "%PDF-");
    }
    // Another file: the question, then the file dialog; a cancelled dialog closes silently.
    {
        print_screen window(state_, nullptr, nullptr, QString());
        prompter_.answer(Answer::Cancel, QStringLiteral("Do you wish to continue printing ?"));
        // Cancel at the question must leave the window usable, because the same window is clicked
        // again below.
        click(&window, "cmd_ok");
        prompter_.answer(Answer::OK, QStringLiteral("required in KALVOR Tarvish"));
        // An empty path stands for a cancelled file dialog.
        prompter_.answerOpenFile(QString(), QStringLiteral("File for Printing"));
        click(&window, "cmd_ok");
    }
    const QString other = dir.filePath(QStringLiteral("other.ld22"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the window reads
        // the file.
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BASIC  0\r\nOPTF   1\r\nZZZZZ1\r\n");
    }
    const QString otherPdf = dir.filePath(QStringLiteral("other.pdf"));
    platform::SetPrintTarget(platform::PrintTarget::pdf(otherPdf));
    {
        print_screen window(state_, nullptr, nullptr, QString());
        prompter_.answer(Answer::OK, QStringLiteral("Do you wish to continue printing ?"));
        prompter_.answerOpenFile(other, QStringLiteral("File for Printing"));
        click(&window, "cmd_ok");
    }
    // The chosen file stays recorded in the state after printing.
    EXPECT_EQ(state_.ld22.gsLD22FilePath, other);
    EXPECT_TRUE(QFile::exists(otherPdf));

    // Another file that cannot be read, at its opening (a folder) or part way (a read the system
    // fails with an input/output error): the file and the cause, nothing printed.
    QFile::remove(otherPdf);
    // On Linux /proc/self/mem can be opened, but reading from its start fails because nothing is
    // mapped at address zero. That gives an error in the middle of reading without a damaged disk.
    const struct {
        QString path;
        QString reason;
    } unreadable[] = {{dir.path(), QStringLiteral("it is a folder, not a file")},
                      {QStringLiteral("/proc/self/mem"), QStringLiteral("input/output error")}};
    for (const auto &u : unreadable) {
        SCOPED_TRACE(u.path.toStdString());
        print_screen window(state_, nullptr, nullptr, QString());
        prompter_.answer(Answer::OK, QStringLiteral("Do you wish to continue printing ?"));
        prompter_.answerOpenFile(u.path, QStringLiteral("File for Printing"));
        // A carriage return separates the sentence from the path, which is shown cleaned and with
        // the platform's separators. The cause is checked separately below.
        prompter_.answer(Answer::OK, QStringLiteral("The LD 22 listing was not printed: Trelvane cannot read the file\r") +
                                         QDir::toNativeSeparators(QDir::cleanPath(u.path)));
        click(&window, "cmd_ok");
        EXPECT_TRUE(prompter_.messages().back().text.contains(u.reason)) << prompter_.messages().back().text.toStdString();
        // The print target is still otherPdf, and the earlier printout was deleted before the
        // loop, so a file here could only come from this attempt.
        EXPECT_FALSE(QFile::exists(otherPdf));
    }
}
