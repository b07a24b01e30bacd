// The LD22 route end to end, without a window: generated short and full captures of older
// releases and LD22 files loaded through the load request, the LD22 screen's Save answered by the
// scripted prompter, and the saved files compared byte for byte with tests/fixtures/ld22/ (run
// this test program with TRELVANE_UPDATE_GOLDEN=1 to write them again, then check them by hand).
// Each golden file is loaded again and saved again: the same selection and the same bytes.
#include "analysis/ErrorsFile.h"
#include "ld22/Ld22File.h"
#include "ld22/Ld22Save.h"
#include "ld22/Ld22Screen.h"
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"
#include "load/Ld22LoadDriver.h"
#include "load/LoadRequest.h"
#include "load/LoadView.h"
#include "loaddump/LoadDump.h"
#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/print/PagePrinter.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"
#include "support/FileSizeLimit.h"
#include "support/HostileFolder.h"
#include "support/SilentPrompter.h"
#include "support/PlantedLink.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using Result = load::RequestOutcome::Result;
using platform::Answer;

// The site name is more than a label here: tests compare it with kUkBt to decide which questions
// to expect, such as the one on packages 298 and 299 in the golden test, and whether the ISM menu
// is to be seen.
const QString kUkBt = QStringLiteral("U.K. - BT");
const QString kFrance = QStringLiteral("France");
// The date is handed to the save through hooks().today, so a save sees the same day on each run
// and the golden comparison does not hang on the clock.
const QDate kToday(2026, 12, 14);
// A piece of the text of the question that states how many features are selected. OK lets the save
// go on to the file dialog, Cancel makes it return Aborted.
const QString kCountQuestion = QStringLiteral("features selected.");

// A load view that stands in for the LD22 screen: it records what the screen would show and can
// act on the screen while it is "open".
class Ld22View : public load::LoadView {
public:
    void setWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    // The values are worked out from the state at the moment of the call, so a test sees what the
    // panel would show then, not what the state holds after later steps.
    void showDetailsPanel(LoadState &state, bool visible) override {
        detailsShown = visible;
        details = load::DetailsOf(state);
    }
    // The values are copied when the screen opens, before onScreen can change the grid or the
    // fields. The window flag needs its own copy: the load enables the window again after the
    // screen closes, so the final value of windowEnabled cannot tell whether it was off in
    // between.
    void showLd22Screen(LoadState &, ld22::PackageGrid &grid, ld22::ScreenFields &fields) override {
        ++screens;
        windowEnabledWhileOpen = windowEnabled;
        gridVisible = grid.isVisible();
        total = fields.total;
        fileName = fields.fileName;
        if (onScreen)
            onScreen(grid, fields);
    }

    bool windowEnabled = true;
    // Starts as true, so a test that expects false also fails when the screen was not shown at
    // all.
    bool windowEnabledWhileOpen = true;
    bool gridVisible = false;
    bool detailsShown = false;
    load::DetailsPanelValues details;
    // Counts the calls, so a test can tell a screen opened twice from one opened once; 0 proves
    // that a failed load showed none.
    int screens = 0;
    QString total;
    QString fileName;
    std::function<void(ld22::PackageGrid &, ld22::ScreenFields &)> onScreen;
};

// The cell index is the feature number, so a grid with features 0 and 1 marked gives {0, 1}. Sets
// compare by content, which lets a test hold the selection before a reload against the one after
// it.
std::set<int> MarksOf(const ld22::PackageGrid &grid) {
    std::set<int> marks;
    for (int n = 0; n < grid.cellCount(); ++n)
        if (grid.isMarked(n))
            marks.insert(n);
    return marks;
}

// GoogleTest builds a new fixture for each test, but the cases looped over inside one test share
// the state, the request, the folder and the prompter. Such loops therefore call session() at the
// start of a case, and an answer left over from one case would meet the questions of the next.
class Ld22LoadTest : public ::testing::Test {
protected:
    // dir_ is declared before folders_, so the temporary directory exists when its path is taken
    // here, and folders_ is destroyed before the directory is removed. Swapping the two members
    // would break both.
    Ld22LoadTest() : folders_(dir_.filePath(QStringLiteral("user"))) {}

    // Begins a case from nothing: the whole state is replaced by assignment, in the same object,
    // because request_ was built on state_ and goes on working with it. The site has to be set
    // after that, or the assignment would wipe it out.
    void session(const QString &site) {
        state_ = LoadState();
        loaddump::InitSession(state_, site);
        state_.env.gsDfltExt = QStringLiteral("log");
    }

    // Returns the full path, ready for load(). Cases of a loop pass the same name again, so the
    // path stays the same and the new bytes take the place of the old ones.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }

    // Loads a file the way a path on the command line would be loaded, without the load dialog.
    // The view is replaced first, so screens, detailsShown and the rest tell of this load alone.
    // The result is read from the request afterwards. Questions asked during the load must already
    // have their answers queued in prompter_.
    Result load(const QString &path) {
        view_ = Ld22View();
        state_.control.gCmdLineFile = path;
        request_.cmd_loadLOG_Click(view_);
        return request_.lastOutcome().result;
    }

    // A new system chosen by release in the load dialog.
    Result loadNew(const QString &release, const QString &systemClass) {
        view_ = Ld22View();
        // Plays the load dialog: instead of a file, it puts a request of the new system kind into
        // the state, with the class and the release the test asked for and an empty last field.
        struct NewSystemView : Ld22View {
            QString release, systemClass;
            void showLoadDialog(LoadState &state) override {
                state.control.gLoadRequest = {loadkind::kNewSystem, systemClass, release, QString()};
            }
        } view;
        view.release = release;
        view.systemClass = systemClass;
        request_.cmd_loadLOG_Click(view);
        // Copies just the Ld22View part back, so that tests read view_ after loadNew() as they do
        // after load(). The release and class of the local view are dropped on purpose.
        static_cast<Ld22View &>(view_) = view;
        return request_.lastOutcome().result;
    }

    // Supplies what the save takes from its surroundings. The customer name is captured by value,
    // so the hook stays valid after the argument is gone; showSaveInfo captures this and keeps the
    // text in saveInfo_ where a real screen would display it.
    ld22::SaveHooks hooks(const QString &customer = QString()) {
        ld22::SaveHooks h;
        h.customerName = [customer] { return customer; };
        h.today = [] { return kToday; };
        h.showSaveInfo = [this](const QString &text) { saveInfo_ = text; };
        return h;
    }

    // The path is not used: the file name comes from the save dialog's scripted answer. A test
    // that expects a file must therefore queue answerSaveFile(target) beforehand, and passing
    // QString() here changes nothing.
    ld22::SaveResult save(const QString & /*path*/, const QString &customer = QString()) {
        return ld22::SaveLd22File(state_, request_.ld22Grid(), request_.ld22Fields(), hooks(customer));
    }

    ld22::PackageGrid &grid() { return request_.ld22Grid(); }

    // Declared first because folders_ takes its path from it, and destroyed last of these members,
    // so the files written by a test exist as long as the fixture's other objects.
    QTemporaryDir dir_;
    platform::ScopedUserFolders folders_;
    testsupport::ScriptedPrompter prompter_;
    LoadState state_;
    // Built from state_, so it must stay declared after it.
    load::LoadRequest request_{state_};
    Ld22View view_;
    // Holds the text of the latest save that gave one. Neither session() nor load() clears it, so
    // a comparison must name the path of the save just made to prove anything.
    QString saveInfo_;
};

// ---- Golden files ----

struct GoldenCase {
    // Serves twice: as the name of the saved file in the temporary folder and as the name of the
    // golden file under ld22/ in the fixtures.
    const char *name;
    const char *site;
    // Chooses the small or the large generated system. For the U.K. site it also decides whether
    // the load asks about packages 298 and 299: the test expects that question for the large
    // system only.
    bool small;
    const char *release;
    int mediaChoice;          // -2: no media question; -1: the question closed; 0 or 1
    // Given to the save through the customerName hook, in the first save and again in the second.
    // Different names could give different bytes.
    const char *customer;
    std::function<void(LoadState &, ld22::PackageGrid &)> change;  // after the load, before the save
    bool reloads;             // the file loads again to the same bytes
    const char *siteAnswer = nullptr;  // the answer to the site id question, when it comes
};

// Each case loads a generated capture, applies its change, saves and compares; a case with reloads
// set then goes round a second time from its own output. The prompter's answers are queued in the
// order the questions come, so a change in the order of the save's questions has to be followed in
// answerSave and in the shorter queue before the second save.
TEST_F(Ld22LoadTest, goldenFilesAreWrittenByTheSaveAndLoadBackToTheSameBytes) {
    const auto mnemonics = [](LoadState &s, ld22::PackageGrid &) {
        s.ld22.gaFeatureMne[2] = QStringLiteral("CUSTOMER");  // cut to five
    };
    // Takes away every mark, the base features 0 and 1 included. The save has to put those back
    // and says so in a box, which is why this case alone queues the "added automaticaly" answer.
    const auto baseOnly = [](LoadState &, ld22::PackageGrid &g) { g.clearMarks(); };
    const auto unusual = [](LoadState &s, ld22::PackageGrid &) {
        s.identity.gsGeneric.clear();                              // VERSION 0000
        s.identity.gsReleaseIssue += QStringLiteral(" +");         // stripped
        s.ld22.gsTnsTotal = QStringLiteral("12");                  // 00012
        s.ld22.gsTnsUsed = QStringLiteral("2");
        s.ld22.gsTnsLeft = QStringLiteral("10");
    };
    // The 22.46 and 19.32 cases expect no media question (-2); the 23.00 cases do, once answered
    // with choice 1 and once closed (-1). The small systems are the ones whose first save asks for
    // the site id, so these rows carry a siteAnswer.
    const GoldenCase cases[] = {
        {"ukbt-2246-large", "U.K. - BT", false, "22.46", -2, "Customer Ltd", {}, true},
        {"ukbt-2246-small", "U.K. - BT", true, "22.46", -2, "", {}, true, "12345678"},
        {"ukbt-2300-cdrom", "U.K. - BT", false, "23.00", 1, "", {}, true},
        {"ukbt-2300-nomedia", "U.K. - BT", false, "23.00", -1, "", {}, true},
        {"europe-1932", "France", false, "19.32", -2, "", {}, true},
        {"base-only", "France", false, "19.32", -2, "", baseOnly, true},
        {"mnemonics", "France", false, "19.32", -2, "", mnemonics, false},
        {"version-0000", "France", true, "19.32", -2, "", unusual, false, "12345678"},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        session(QString::fromLatin1(c.site));
        const loggen::SystemDescription system = loggen::AtRelease(c.small ? loggen::SmallSystem() : loggen::LargeSystem(),
                                                                   QString::fromLatin1(c.release));
        // Only this combination brings the question about packages 298 and 299, and it comes
        // during the load, so its answer is queued before load() is called. The reload further
        // down queues none, as loading the saved LD22 file does not ask.
        const bool ukBtLarge = !c.small && QString::fromLatin1(c.site) == kUkBt;
        if (ukBtLarge)
            prompter_.answer(Answer::No, QStringLiteral("Packages 298 and 299 missing"));
        // An ASSERT leaves the whole test, not just this case: when one load fails, the remaining
        // cases are not run.
        ASSERT_EQ(load(write(QStringLiteral("capture.log"), loggen::ShortLd22Capture(system))), Result::Ld22Loaded);
        // The function is empty in most rows, and calling an empty std::function throws, hence the
        // check.
        if (c.change)
            c.change(state_, grid());

        const QString target = dir_.filePath(QString::fromLatin1(c.name));
        // Queues the answers of one save in the order of its questions: site id, the box on base
        // features, the count, the file dialog, the media type and, when the media choice is
        // closed, the box that asks for one. Closing the choice does not stop the save: the test
        // still expects Saved and compares the file.
        const auto answerSave = [&](bool baseAdded) {
            if (c.siteAnswer)
                prompter_.answerInput(QString::fromLatin1(c.siteAnswer), QStringLiteral("Site_ID"));
            if (baseAdded)
                prompter_.answer(Answer::OK, QStringLiteral("added automaticaly"));
            prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(target, QStringLiteral("Save LD22 File"));
            if (c.mediaChoice != -2)
                prompter_.answerChoice(c.mediaChoice, QStringLiteral("Media Type"));
            if (c.mediaChoice == -1)
                prompter_.answer(Answer::OK, QStringLiteral("Please select a Media Type:"));
        };
        // The name is wrapped in a std::string so that the text is compared; comparing two const
        // char pointers would compare addresses.
        answerSave(c.name == std::string("base-only"));
        ASSERT_EQ(save(target, QString::fromLatin1(c.customer)), ld22::SaveResult::Saved);
        const QByteArray bytes = testsupport::ReadBytes(target);
        const QString golden = testsupport::FixturePath(QStringLiteral("ld22/") + QString::fromLatin1(c.name));
        // Written before the comparison below, so a run with the variable set compares the new
        // file with itself. Only a later run without it tests anything about the bytes.
        if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == u"1")
            testsupport::WriteBytes(golden, bytes);
        EXPECT_EQ(bytes, testsupport::ReadBytes(golden)) << golden.toStdString();
        EXPECT_TRUE(state_.ld22.gbLD22Saved);
        // A save leaves kind 4 here; the reset test at the end of the file starts from that value
        // and expects 0.
        EXPECT_EQ(state_.output.glSavedOutputKind, 4);
        EXPECT_EQ(saveInfo_, ld22::SavedInfoText(target));
        if (!c.reloads)
            continue;

        // Loaded again (an LD22 file: kind 0) and saved again.
        const std::set<int> marks = MarksOf(grid());
        // These are copies, not references, because the load below overwrites the state they are
        // taken from.
        const SiteIdentity before = state_.identity;
        const Ld22State limits = state_.ld22;
        const QString copy = write(QStringLiteral("reloaded"), bytes);
        // No session() comes before this load, so it also shows that a load replaces the grid and
        // the identity left by the one before.
        ASSERT_EQ(load(copy), Result::Ld22Loaded);
        EXPECT_EQ(state_.control.glLogFileKind, 0);
        EXPECT_EQ(MarksOf(grid()), marks);
        // The state may hold more than the file's release line does, so the expected value goes
        // through ReleaseLineText first, to give the release as the save writes it.
        EXPECT_EQ(state_.identity.gsReleaseIssue, ld22::ReleaseLineText(before.gsReleaseIssue));
        EXPECT_EQ(state_.identity.gsGeneric, before.gsGeneric);
        EXPECT_EQ(state_.identity.gsSiteID, before.gsSiteID);
        // Both sides are brought to the file's form before they are compared, since the file pads
        // its numbers: a total held as 150 is written as 00150.
        EXPECT_EQ(ld22::CapacityText(state_.ld22.gsTnsTotal), ld22::CapacityText(limits.gsTnsTotal));
        EXPECT_EQ(ld22::CapacityText(state_.ld22.gsAgntUsed), ld22::CapacityText(limits.gsAgntUsed));
        const QString again = dir_.filePath(QStringLiteral("again"));
        // A shorter queue than for the first save: the site id was read back from the file and the
        // base features are marked, so neither question comes. The media question does come again
        // for the 23.00 cases.
        prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(again);
        if (c.mediaChoice != -2)
            prompter_.answerChoice(c.mediaChoice);
        if (c.mediaChoice == -1)
            prompter_.answer(Answer::OK, QStringLiteral("Please select a Media Type:"));
        ASSERT_EQ(save(again, QString::fromLatin1(c.customer)), ld22::SaveResult::Saved);
        // The round trip must settle at once: whatever the first save wrote, loading and saving it
        // may not change a byte.
        EXPECT_EQ(testsupport::ReadBytes(again), bytes);
        EXPECT_EQ(saveInfo_, ld22::SavedInfoText(again)) << "a second save shows its own path";
    }
}

// ---- Features added and removed, the capacity check, the save and the printout ----

TEST_F(Ld22LoadTest, featuresCapacityCheckSaveAndPrintoutOfARelease15Capture) {
    session(kFrance);
    const loggen::SystemDescription system = loggen::AtRelease(loggen::SmallSystem(), QStringLiteral("15.30"));
    ASSERT_EQ(load(write(QStringLiteral("capture.log"), loggen::ShortLd22Capture(system))), Result::Ld22Loaded);
    // A reference to the request's own fields. The dialogs below write their changes into its
    // changeList, and save() later works on the same object.
    ld22::ScreenFields &fields = request_.ld22Fields();
    ASSERT_TRUE(grid().isMarked(131));
    // The steps below mean something only if 150 starts unmarked; otherwise adding it would change
    // nothing.
    ASSERT_FALSE(grid().isMarked(150));

    // Add Features: 150 and 151 added, 10 removed, 151 taken back.
    {
        // The dialog is driven without being shown, through its child widgets found by object
        // name, so renaming a widget breaks this test. The block ends the dialog before the
        // results are checked.
        addpkg_scr adding(grid(), state_.ld22.gaFeatureMne, fields.changeList, fields.release, state_.env.gsAppTitle);
        for (const auto &[number, button] : {std::pair{"150", "cmd_add_package"}, std::pair{"151", "cmd_add_package"},
                                             std::pair{"10", "cmd_remove_package"}, std::pair{"151", "cmd_remove_package"}}) {
            adding.findChild<QLineEdit *>(QStringLiteral("package_txt"))->setText(QString::fromLatin1(number));
            adding.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        }
        adding.findChild<QPushButton *>(QStringLiteral("cmd_ok"))->click();
    }
    // Four clicks leave two lines: 151 was added and taken back, which cancels out, and 10 is
    // listed with three digits as 010.
    EXPECT_EQ(fields.changeList, (QStringList{QStringLiteral("+ 150"), QStringLiteral("- 010")}));
    EXPECT_TRUE(grid().isMarked(150));
    EXPECT_FALSE(grid().isMarked(10));

    // The capacity check: its totals are the file's sums over the marked features.
    double memory = 0;
    // The sum is worked out here from the table itself, not by the screen's code, so the
    // comparison below checks the screen against an independent figure.
    QFile file(platform::Paths::installFile(QStringLiteral("Config/capacity.15")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Columns 0 to 2 hold the feature number and the next six its memory figure. A line
        // starting with 131 counts only while cell 131 is marked; after the dialog above, 150
        // counts and 10 no longer does. Qt's conversions give 0 for text that is no number.
        if (grid().isMarked(line.left(3).toInt()))
            memory += line.mid(3, 6).trimmed().toDouble();
    }
    {
        capacity_scr check(state_, grid(), fields.changeList, fields.release, QString());
        auto *panel = check.findChild<QLabel *>(QStringLiteral("memory_panel"));
        EXPECT_DOUBLE_EQ(panel->text().toDouble(), memory);
        auto *entry = check.findChild<QLineEdit *>(QStringLiteral("package_txt"));
        // Ten features go in, 180 to 189, enough to take the memory over its limit and bring up
        // the message checked below.
        for (int n = 180; n <= 189; ++n) {
            entry->setText(QString::number(n));
            check.findChild<QPushButton *>(QStringLiteral("cmd_add_package"))->click();
        }
        entry->setText(QStringLiteral("150"));   // cancels the line of the Add Features dialog
        check.findChild<QPushButton *>(QStringLiteral("cmd_remove_package"))->click();
        EXPECT_TRUE(check.findChild<QLabel *>(QStringLiteral("error_msg"))->text().startsWith(u"Memory exceeds limit by "));
        // Going over the limit is a warning, not a bar: Apply still takes the changes over, as the
        // marks checked next show.
        check.findChild<QPushButton *>(QStringLiteral("cmd_apply"))->click();
    }
    EXPECT_FALSE(grid().isMarked(150));
    EXPECT_TRUE(grid().isMarked(185));
    // The list held "+ 150" and "- 010". Removing 150 cancels the first, which leaves one line,
    // and the ten features added make it 11.
    EXPECT_EQ(fields.changeList.size(), 11);
    EXPECT_FALSE(fields.changeList.contains(QStringLiteral("+ 150")));

    // The save, against its golden file.
    const QString target = dir_.filePath(QStringLiteral("features-1530"));
    // The small system's save asks for the site id first, as in the golden cases, so this answer
    // has to be queued ahead of the count.
    prompter_.answerInput(QStringLiteral("12345678"), QStringLiteral("Site_ID"));
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(target, QStringLiteral("Save LD22 File"));
    ASSERT_EQ(save(target), ld22::SaveResult::Saved);
    const QByteArray bytes = testsupport::ReadBytes(target);
    const QString golden = testsupport::FixturePath(QStringLiteral("ld22/features-1530"));
    if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == u"1")
        testsupport::WriteBytes(golden, bytes);
    EXPECT_EQ(bytes, testsupport::ReadBytes(golden));

    // The listing with its changes section, to PDF.
    const QString pdf = dir_.filePath(QStringLiteral("listing.pdf"));
    // The print target holds for the whole process, so it is set back right after printing. No
    // ASSERT may stand between the two calls: it would leave the test early, and later tests would
    // go on printing to this PDF.
    platform::SetPrintTarget(platform::PrintTarget::pdf(pdf));
    {
        print_screen printing(state_, &grid(), &fields.changeList, QString());
        printing.findChild<QPushButton *>(QStringLiteral("cmd_ok"))->click();
    }
    platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
    QProcess text;
    // pdftotext must be installed where the process can find it; the "-" sends the text to
    // standard output. Without the program the output is empty and the checks below fail.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Trelvane Feature Changes"))) << printed.toStdString();
    // One line from the change list, and below it the mark that ends the feature list, so both the
    // changes section and the whole of the list must have been printed.
    EXPECT_TRUE(printed.contains(QStringLiteral("+ 185")));
    EXPECT_TRUE(printed.contains(QStringLiteral("ZZZZZ")));
}

// ---- End to end ----

QStringList ErrorsFileLines(const QString &logPath) {
    // An empty file gives a single empty line, which does not match the "ERROR: " prefix the
    // callers look for.
    return QString::fromLatin1(testsupport::ReadBytes(analysis::ErrorsFilePath(logPath))).split(QStringLiteral("\r\n"));
}

// Covers the order of events around the screen as well as its contents: window off, screen shown
// once, window on again, then the details panel.
TEST_F(Ld22LoadTest, capturesOfOlderReleasesOpenTheScreenWithTheirMarksAndCount) {
    const struct {
        const char *name;
        bool small;
        bool full;
    } cases[] = {{"short large", false, false}, {"short small", true, false}, {"full large", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session(kFrance);
        const loggen::SystemDescription base = c.small ? loggen::SmallSystem() : loggen::LargeSystem();
        const QByteArray bytes = c.full ? loggen::FullCaptureAt(base, QStringLiteral("19.32"))
                                        : loggen::ShortLd22Capture(loggen::AtRelease(base, QStringLiteral("19.32")));
        const Result result = load(write(QStringLiteral("site.log"), bytes));
        // A wrong route is recorded as a failure and the case is left, because the checks below
        // would only read a grid and a view that the LD22 route did not fill.
        if (c.full && result != Result::Ld22Loaded) {
            // A full capture goes where the route rules send it; the route of 19.32 is LD22.
            ADD_FAILURE() << "a full 19.32 capture took another route";
            continue;
        }
        ASSERT_EQ(result, Result::Ld22Loaded);
        EXPECT_EQ(view_.screens, 1);
        EXPECT_TRUE(view_.gridVisible);
        // Off while the screen is open and on after it closes. Both are checked, as either alone
        // would pass if the load did not touch the window at all.
        EXPECT_FALSE(view_.windowEnabledWhileOpen);
        EXPECT_TRUE(view_.windowEnabled) << "the main window comes back when the screen closes";
        EXPECT_EQ(state_.identity.gsReleaseIssue, QStringLiteral("19.32"));
        EXPECT_EQ(state_.control.gsOperationDescription, QStringLiteral("Upgrade/Expansion for non FBP Release"));
        const std::set<int> marks = MarksOf(grid());
        EXPECT_TRUE(marks.count(0) && marks.count(1));
        EXPECT_EQ(view_.total, QString::number(marks.size())) << "the count is the marked cells";
        // Each package read from the capture must show up as a mark. Entries of 0 and 299 are
        // passed over, so nothing is claimed for 299 here; feature 0 was checked above.
        for (const int16_t n : state_.features.gaPackages)
            if (n != 0 && n != 299) {
                EXPECT_TRUE(marks.count(n)) << n;
            }
        EXPECT_EQ(view_.fileName, dir_.filePath(QStringLiteral("site.log"))) << "the path as it is";
        // A LOG file: the details panel after the screen.
        EXPECT_TRUE(view_.detailsShown);
        EXPECT_EQ(view_.details.release, QStringLiteral("19.32"));
        EXPECT_EQ(view_.details.system, state_.identity.gsSysType);
    }
}

// A full LOG of a release below 24 goes to the LD22 route, whose SLT reader reads the raw LD 22
// printout: it ends at the next prompt, so lines of later printouts that hold TNS (LD 20's unused
// TNs, a loop without TNs) neither replace the limits nor fail the reader.
TEST_F(Ld22LoadTest, aFullLogTakesItsLimitsFromTheSltPrintoutAlone) {
    const loggen::SystemDescription base = loggen::LargeSystem();
    const QString release = QStringLiteral("22.46");
    const loggen::SystemDescription system = loggen::AtRelease(base, release);
    const loggen::SltLimit *tns = loggen::FindLimit(system, QStringLiteral("TNS"));
    const loggen::SltLimit *agents = loggen::FindLimit(system, QStringLiteral("ACD AGENTS"));
    // Both pointers are used below without another check, so a system lacking one of the limits
    // must stop the test here.
    ASSERT_TRUE(tns && agents);
    // Each line is one a reader running on too far could trip over: the first offers other TNS
    // figures, the second the word without any number, the third a figure of 9 for the agents.
    for (const char *later : {"UNUSED TNS 12 4 8", "NO TNS ON THIS LOOP", "ACD AGNT 9 LEFT 9 USED 0"}) {
        SCOPED_TRACE(later);
        session(kFrance);
        QByteArray bytes = loggen::FullCaptureAt(base, release);
        const qsizetype units = bytes.indexOf("UNIT TYPE 500 ");
        // Makes sure the extra line lands after the SLT request and not before it. If the marker
        // line is absent, indexOf gives -1 and the check fails as well.
        ASSERT_GT(units, bytes.indexOf("REQ  SLT"));
        bytes.insert(units, QByteArray(later) + "\r\n");
        const QString path = write(QStringLiteral("full.log"), bytes);
        // All rounds use the same path, so an errors file left by an earlier round must not be
        // read as this round's.
        QFile::remove(analysis::ErrorsFilePath(path));
        ASSERT_EQ(load(path), Result::Ld22Loaded);
        const Ld22State &s = state_.ld22;
        // The order is total, left, used, and left is derived: a total of 2500 with 1800 used has
        // to give 700.
        EXPECT_EQ((QStringList{s.gsTnsTotal, s.gsTnsLeft, s.gsTnsUsed}),
                  (QStringList{QString::number(tns->total), QString::number(tns->total - tns->used), QString::number(tns->used)}));
        EXPECT_EQ((QStringList{s.gsAgntTotal, s.gsAgntLeft, s.gsAgntUsed}),
                  (QStringList{QString::number(agents->total), QString::number(agents->total - agents->used),
                               QString::number(agents->used)}));
        for (const QString &line : ErrorsFileLines(path))
            EXPECT_FALSE(line.startsWith(QStringLiteral("ERROR: "))) << line.toStdString();
        prompter_.verifyAllUsed();
    }
}

// Two sources are covered: the packages of the release and, for the release 24.00 outside the U.K.
// site, the feature sets. Both must lead to a filled grid with the same starting selection.
TEST_F(Ld22LoadTest, newSystemsTakeTheirPackagesFromTheReleaseOrTheFeatureSets) {
    const struct {
        const char *site;
        const char *release;
        const char *systemClass;
    } cases[] = {{"France", "19.32", ""}, {"U.K. - BT", "19.32", ""}, {"France", "24.00", "VNT34"},
                 {"France", "24.00", "LARGE"}, {"U.K. - BT", "24.00", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.site) + " " + c.release + " " + c.systemClass);
        session(QString::fromLatin1(c.site));
        ASSERT_EQ(loadNew(QString::fromLatin1(c.release), QString::fromLatin1(c.systemClass)), Result::Ld22Loaded);
        EXPECT_EQ(view_.screens, 1);
        EXPECT_EQ(state_.identity.gsReleaseIssue, QString::fromLatin1(c.release));
        EXPECT_GT(grid().cellCount(), 0);
        // This differs from a capture, where features 0 and 1 are both marked after the load; here
        // the count shown on the screen is therefore 1.
        EXPECT_EQ(MarksOf(grid()), std::set<int>{0}) << "a new system has the base package only";
        EXPECT_EQ(view_.total, QStringLiteral("1"));
        // No file stands behind a new system, so there is no name to show, and the details panel,
        // which follows the screen for a LOG file, stays away.
        EXPECT_TRUE(view_.fileName.isEmpty());
        EXPECT_FALSE(view_.detailsShown);
        EXPECT_EQ(request_.ld22Fields().ismMenuVisible, QString::fromLatin1(c.site) == kUkBt);
        if (QString::fromLatin1(c.site) == kFrance && QString::fromLatin1(c.release) == u"24.00") {
            EXPECT_FALSE(state_.features.gaFeatureSets.isEmpty()) << "the packages come from the feature sets";
        }
    }
}

// ---- Bad input ----

TEST_F(Ld22LoadTest, aTruncatedLd22FileStopsWithTheListErrorAndNoScreen) {
    session(kFrance);
    QByteArray bytes = loggen::Ld22File(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32")),
                                        QStringLiteral("19.32"), false);
    // The list's end is gone: it runs into the end of the file.
    const qsizetype end = bytes.indexOf("ZZZZZ");
    // Cuts the whole end line with its line break. With the mark at offset 100 and the break at
    // 105, this removes 105 + 2 - 100 = 7 bytes, so that no blank line is left in its place.
    bytes.remove(end, bytes.indexOf("\r\n", end) + 2 - end);
    prompter_.answer(Answer::OK, QStringLiteral("Error #263"));
    // The failure brings two boxes. The first must name error 263; the second is answered whatever
    // its text.
    prompter_.answer(Answer::OK);
    EXPECT_EQ(load(write(QStringLiteral("cut.ld22"), bytes)), Result::Failed);
    EXPECT_EQ(request_.lastOutcome().errorNumber, platform::ComponentError::numberOf(platform::comperr::kNonFbpLoad));
    EXPECT_TRUE(request_.lastOutcome().errorText.contains(QStringLiteral("Invalid line at the end of the list")));
    EXPECT_EQ(view_.screens, 0);
}

// The capture's version and issue together make the release, so changing issue 32 to 77 gives
// 19.77, which has no place in the table. The load then offers the list, and the release picked
// there must be used from then on, for the feature limit too.
TEST_F(Ld22LoadTest, aReleaseMissingFromTheTableIsPickedFromTheList) {
    session(kFrance);
    QByteArray bytes = loggen::ShortLd22Capture(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32")));
    // The blanks must match the capture exactly. If they do not, nothing is replaced, the release
    // stays 19.32 and the checks below fail.
    bytes.replace("ISSUE     32", "ISSUE     77");
    // The choice is answered by position, so the list is built here as the question shows it: from
    // a fresh session for the same site, then sorted without regard to case. A separate LoadState
    // keeps this from touching the state under test.
    const QStringList releases = [] {
        LoadState s;
        loaddump::InitSession(s, kFrance);
        QStringList list = modTools::ReleaseListItems(s.env);
        list.sort(Qt::CaseInsensitive);
        return list;
    }();
    // If 20.00 were not in the list, indexOf would give -1, which the prompter takes as closing
    // the choice.
    prompter_.answerChoice(static_cast<int>(releases.indexOf(QStringLiteral("20.00"))), QStringLiteral("19.77"));
    ASSERT_EQ(load(write(QStringLiteral("odd.log"), bytes)), Result::Ld22Loaded);
    EXPECT_EQ(state_.identity.gsReleaseIssue, QStringLiteral("20.00"));
    // The highest feature number is taken from the release picked, not from the one in the
    // capture: one more than that release's package count.
    EXPECT_EQ(state_.ld22.giMaxFeatureNo, loggen::ReleasePackageCount(QStringLiteral("20.00")) + 1);
}

// Neither loss is fatal: the load shows a box, writes the failure to the errors file and still
// opens the screen, unlike the cut feature list above, which stops it.
TEST_F(Ld22LoadTest, aMissingSiteIdOrSltMatrixIsReportedAndTheScreenStillOpens) {
    const struct {
        const char *name;
        const char *drop;
        const char *box;
    } cases[] = {{"site id", "SITE ", "Error #261"}, {"SLT matrix", "REQ  SLT", "Error #266"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session(kFrance);
        QByteArray bytes = loggen::ShortLd22Capture(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32")));
        const qsizetype at = bytes.indexOf(c.drop);
        ASSERT_GE(at, 0);
        // Removes from the match through the end of that line, line break included, and leaves the
        // rest of the capture as it was.
        bytes.remove(at, bytes.indexOf("\r\n", at) + 2 - at);
        prompter_.answer(Answer::OK, QString::fromLatin1(c.box));
        const QString path = write(QStringLiteral("nosite.log"), bytes);
        // Both cases write to the same path. Without this, the second could pass on the error
        // recorded by the first.
        QFile::remove(analysis::ErrorsFilePath(path));
        ASSERT_EQ(load(path), Result::Ld22Loaded);
        EXPECT_EQ(view_.screens, 1);
        bool recorded = false;
        for (const QString &line : ErrorsFileLines(path))
            recorded = recorded || line.startsWith(QStringLiteral("ERROR: "));
        EXPECT_TRUE(recorded) << "the errors file holds the failure";
        // Shows that the box really came up; an answer still waiting would also be given to the
        // next case's first question.
        prompter_.verifyAllUsed();
    }
}

// ---- The save's questions and failures ----

TEST_F(Ld22LoadTest, saveAsksForWhatIsMissingAndStopsOnAnEmptyAnswer) {
    session(kFrance);
    ASSERT_EQ(load(write(QStringLiteral("site.log"), loggen::ShortLd22Capture(loggen::AtRelease(
                                                         loggen::LargeSystem(), QStringLiteral("19.32"))))),
              Result::Ld22Loaded);
    const QString target = dir_.filePath(QStringLiteral("out"));

    // An invalid site id is asked for; an empty answer stops.
    state_.identity.gsSiteID = QStringLiteral("12");
    // Blanks alone count as an empty answer, so the save stops before it gets to any other
    // question.
    prompter_.answerInput(QStringLiteral("  "), QStringLiteral("Site_ID"));
    EXPECT_EQ(save(target), ld22::SaveResult::Aborted);

    // The TN total until a number other than 0; stored as its number.
    state_.identity.gsSiteID = QStringLiteral("1234567");
    state_.ld22.gsTnsTotal = QStringLiteral("0");
    // The question repeats until the answer starts with a number other than 0: "abc" and "0" are
    // asked again, and "150 sets" is taken as 150.
    prompter_.answerInput(QStringLiteral("abc"), QStringLiteral("TN value"))
        .answerInput(QStringLiteral("0"))
        .answerInput(QStringLiteral("150 sets"));
    // Features 0 and 1 are marked again and stay marked after a Cancel of the count question.
    grid().setState(0, ld22::CellState::Available);
    // With features 0 and 1 both unmarked, the box that reports them must name the two, in this
    // order and with their mnemonics.
    grid().setState(1, ld22::CellState::Available);
    prompter_.answer(Answer::OK, QStringLiteral(" Feature 0 (BASIC) Feature 1 (OPT)\r added automaticaly "));
    prompter_.answer(Answer::Cancel, kCountQuestion);
    EXPECT_EQ(save(target), ld22::SaveResult::Aborted);
    // What was put right before the Cancel stays: the total is stored and the base features are
    // marked. This is why the saves below ask neither question again.
    EXPECT_EQ(state_.ld22.gsTnsTotal, QStringLiteral("150"));
    EXPECT_TRUE(grid().isMarked(0) && grid().isMarked(1));
    EXPECT_FALSE(QFile::exists(target));

    // Generic 11 with type NT: the system type is chosen; closing the choice stops.
    state_.identity.gsGeneric = QStringLiteral("11");
    state_.identity.gsSysType = QStringLiteral("NT");
    // Closing the choice brings a box and ends the save before the count question, so no answer
    // for the count is queued here.
    prompter_.answerChoice(-1, QStringLiteral("Please, specify"));
    prompter_.answer(Answer::OK, QStringLiteral("can not save this file unless"));
    EXPECT_EQ(save(target), ld22::SaveResult::Aborted);
    // Choice 1 sets the system type to the name checked below, and the save then goes on to the
    // count and the file dialog.
    prompter_.answerChoice(1, QStringLiteral("Please, specify"));
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(target);
    EXPECT_EQ(save(target), ld22::SaveResult::Saved);
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 67"));
    // The total of 150 taken from the earlier answer reaches the file, padded to five digits.
    EXPECT_TRUE(testsupport::ReadBytes(target).contains("TOT: 00150\r\n"));
}

TEST_F(Ld22LoadTest, aSaveThatCannotWriteLeavesNoFileAndKeepsAnExistingOne) {
    session(kFrance);
    ASSERT_EQ(load(write(QStringLiteral("site.log"), loggen::ShortLd22Capture(loggen::AtRelease(
                                                         loggen::LargeSystem(), QStringLiteral("19.32"))))),
              Result::Ld22Loaded);
    // A folder that cannot be written (here: a file stands where the folder should be).
    const QString blocker = write(QStringLiteral("notafolder"), "x");
    // A path below an ordinary file cannot be created by anyone, root included, so the failure
    // does not depend on the rights of the user who runs the tests.
    const QString inside = blocker + QStringLiteral("/out");
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(inside);
    prompter_.answer(Answer::OK);  // the warning
    EXPECT_EQ(save(inside), ld22::SaveResult::Failed);
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Exclamation);
    EXPECT_FALSE(state_.ld22.gbLD22Saved);
    // Looks for leftovers under temporary names as well as under the target's own name.
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.tmp*"), QStringLiteral("out*")}, QDir::Files).isEmpty());

    // A full disk half way: the file already there keeps its bytes, no partial file is left.
    const QString existing = write(QStringLiteral("existing"), "earlier LD22 file\r\n");
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(existing);
    prompter_.answer(Answer::OK);  // the warning
    {
        // Stands in for the full disk. The limit has to be smaller than the LD22 file or the save
        // would succeed, and the block lifts it again before the test goes on.
        const testsupport::FileSizeLimit limit(200);
        EXPECT_EQ(save(existing), ld22::SaveResult::Failed);
    }
    EXPECT_EQ(testsupport::ReadBytes(existing), QByteArray("earlier LD22 file\r\n"));
    // The count of 1 is the old file itself; a partial file named after it would make it 2.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("existing*")}, QDir::Files).size(), 1);

    // A network path is refused without a word.
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(QStringLiteral("//server/share/out"));
    EXPECT_EQ(save(QString()), ld22::SaveResult::Aborted);

    // After Clear nothing is saved, and the close step does not ask.
    TLMAIN::ResetLd22Screen(state_, grid(), request_.ld22Fields());
    // With saving switched off, the save returns Nothing before asking anything, and the close
    // step returns true, which lets the screen close. No answers are queued for either call.
    request_.ld22Fields().saveEnabled = false;
    EXPECT_EQ(save(QString()), ld22::SaveResult::Nothing);
    EXPECT_TRUE(ld22::CloseStep(state_, grid(), request_.ld22Fields(), hooks()));
}

// The LD22 file saved through the screen's own route, by an ordinary user into a folder another
// user may write without the sticky bit, while that user meddles with every new file there: a save
// told as saved (no box) always left the very file written at the name; the private file of the
// user's never changes.
TEST_F(Ld22LoadTest, aSaveBesideAnotherUserIsToldAsSavedOnlyWhenTheNameHoldsTheFileWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing two other users needs root";
    session(kFrance);
    ASSERT_EQ(load(write(QStringLiteral("site.log"),
                         loggen::ShortLd22Capture(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32"))))),
              Result::Ld22Loaded);
    // A fixed site id, so that the save goes through without asking for one; the prompter below
    // has no answer prepared for such a question.
    state_.identity.gsSiteID = QStringLiteral("1234567");
    QTemporaryDir race;
    const QByteArray secret("the user's private notes\n");
    testsupport::RaceFolders folders;
    ASSERT_TRUE(testsupport::MakeRaceFolders(race.path(), secret, &folders));
    // Every box is answered OK and every save dialog with the shared folder's LD22 file; a save not
    // done must say why, with the advice that fits (the writer's process stops otherwise).
    struct RacePrompter : testsupport::SilentPrompter {
        // last keeps the text of the latest box, which is how the writer below learns why a save
        // was not done.
        QString target, last;
        platform::Answer message(const platform::MessageRequest &request) override {
            last = request.text;
            return Answer::OK;
        }
        QString saveFile(const platform::FileRequest &) override { return target; }
    } prompter;
    const testsupport::RaceWriter writer{
        "LD22 file", {QStringLiteral("ld22_site")},
        [this, &prompter](const QString &shared, int) {
            // The shared folder is known only once a round starts, so the answer to the save
            // dialog is set here, just before the save.
            prompter.target = shared + QStringLiteral("/ld22_site");
            if (save(QString()) == ld22::SaveResult::Saved)
                return;
            // A refusal with any other text ends the writer's process on the spot. That round then
            // counts neither as saved nor as refused, and the sum checked below falls short of the
            // number of rounds.
            if (!prompter.last.contains(QStringLiteral("another user moved or replaced the file while it was saved")) ||
                !prompter.last.endsWith(QStringLiteral("Save the file again, best in a folder other users cannot write.")))
                std::abort();
            // The exception is how the writer reports a refused round; returning normally reports
            // a save.
            throw platform::VbError(platform::vberr::kPathFileAccessError, prompter.last);
        },
        [](const QByteArray &content, int) { return content.startsWith("BASIC"); }};
    // Each kind of meddling gets its own set of rounds and its own counts, so that one which never
    // takes effect cannot hide behind the others.
    for (const testsupport::Meddling how :
         {testsupport::Meddling::Link, testsupport::Meddling::Pipe, testsupport::Meddling::OlderSave}) {
        SCOPED_TRACE(testsupport::MeddlingName(how));
        const int rounds = 20;
        const testsupport::RaceRounds r =
            testsupport::RunMeddledRounds(folders.shared, folders.home, folders.secret, secret, writer, how, rounds);
        EXPECT_EQ(r.saved + r.refused, rounds) << "the writer's process failed or hung";
        // Timing decides whether the other user gets in between, so the rounds must include at
        // least one refusal before the counts below mean anything.
        EXPECT_GT(r.refused, 0) << "the other user never came between: the test proves nothing";
        EXPECT_EQ(r.secretChanged, 0);
        EXPECT_EQ(r.savedButNotWritten, 0) << "rounds told as saved whose name is not the file written";
    }
}

// A capture in a folder other users may write (/tmp), with names planted there as links to a file
// of the user's elsewhere: the errors file written beside the capture and the LD22 file saved
// there replace their names, never the linked file.
TEST_F(Ld22LoadTest, plantedLinksBesideTheCaptureAreReplacedNeverWrittenThrough) {
    session(kFrance);
    const testsupport::PlantedLinks links(dir_.path());
    // The name must be the one the load derives for the errors file of site.log, in the same
    // folder. A link planted under another name would not be met.
    const QString errors = links.plant(QStringLiteral("site.err"));
    const QString target = links.plant(QStringLiteral("ld22_site"));
    // Without its site id the load records a failure in the errors file.
    QByteArray bytes = loggen::ShortLd22Capture(loggen::AtRelease(loggen::LargeSystem(), QStringLiteral("19.32")));
    const qsizetype at = bytes.indexOf("SITE ");
    ASSERT_GE(at, 0);
    // The SITE line goes, with its line break, to make the load write to the errors file; a load
    // without failures would not test the first link.
    bytes.remove(at, bytes.indexOf("\r\n", at) + 2 - at);
    const QString capture = links.folder() + QStringLiteral("/site.log");
    testsupport::WriteBytes(capture, bytes);
    prompter_.answer(Answer::OK, QStringLiteral("Error #261"));
    ASSERT_EQ(load(capture), Result::Ld22Loaded);
    EXPECT_TRUE(links.replaced(errors));
    EXPECT_TRUE(testsupport::ReadBytes(errors).contains("ERROR: "));
    // The site id was cut from the capture, so it is set here; otherwise the save would ask for it
    // before the count.
    state_.identity.gsSiteID = QStringLiteral("1234567");
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(target);
    EXPECT_EQ(save(target), ld22::SaveResult::Saved);
    EXPECT_TRUE(links.replaced(target));
    // The link is gone and the name holds a real LD22 file, not merely an empty one put in its
    // place.
    EXPECT_TRUE(testsupport::ReadBytes(target).startsWith("BASIC"));
    prompter_.verifyAllUsed();
}

// Yes to the close question asks for the work to be kept: every way the save then does not happen
// keeps the screen open with its selection, and drops a pending reload.
TEST_F(Ld22LoadTest, theCloseQuestionSavesOrKeepsTheScreenWhenTheSaveDoesNotHappen) {
    session(kFrance);
    ASSERT_EQ(load(write(QStringLiteral("site.log"), loggen::ShortLd22Capture(loggen::AtRelease(
                                                         loggen::LargeSystem(), QStringLiteral("19.32"))))),
              Result::Ld22Loaded);
    const QString blocker = write(QStringLiteral("notafolder"), "x");
    // Taken once, before any of the attempts, so each one is compared with the selection as loaded
    // and not with what the attempt before it left.
    const std::vector<int> marked = [this] {
        std::vector<int> out;
        for (int n = 0; n < grid().cellCount(); ++n)
            if (grid().isMarked(n))
                out.push_back(n);
        return out;
    }();
    // These cover the points where a save can end without a file: at the count, at the file
    // dialog, at the check of the path and at the writing itself.
    const struct {
        const char *name;
        std::function<void(testsupport::ScriptedPrompter &)> after;   // answers after the Yes
    } ways[] = {
        {"Cancel on the count", [](testsupport::ScriptedPrompter &p) { p.answer(Answer::Cancel, kCountQuestion); }},
        {"the file dialog cancelled",
         [](testsupport::ScriptedPrompter &p) { p.answer(Answer::OK, kCountQuestion).answerSaveFile(QString()); }},
        {"a network path refused",
         [](testsupport::ScriptedPrompter &p) {
             p.answer(Answer::OK, kCountQuestion).answerSaveFile(QStringLiteral("//server/share/out"));
         }},
        {"the write failed",
         [&blocker](testsupport::ScriptedPrompter &p) {
             // The last OK answers the warning of the failed write; the target lies below an
             // ordinary file, so it cannot be created.
             p.answer(Answer::OK, kCountQuestion).answerSaveFile(blocker + QStringLiteral("/out")).answer(Answer::OK);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Set again for each attempt, as the close step before it cleared the flag; otherwise the
        // check below would pass without proving anything.
        state_.control.gbReloadLog = true;
        prompter_.answer(Answer::Yes, QStringLiteral("Save current load22 file ?"));
        way.after(prompter_);
        // False means the screen stays open. The pending reload is dropped with it, or the load
        // would start over and replace the selection the user wanted to keep.
        EXPECT_FALSE(ld22::CloseStep(state_, grid(), request_.ld22Fields(), hooks()));
        EXPECT_FALSE(state_.control.gbReloadLog);
        EXPECT_FALSE(state_.ld22.gbLD22Saved);
        for (int n : marked)
            EXPECT_TRUE(grid().isMarked(n)) << n;
        // Checked inside the loop, so an answer not asked for is reported under the attempt that
        // left it.
        prompter_.verifyAllUsed();
    }
    // No: the screen closes without a save.
    prompter_.answer(Answer::No, QStringLiteral("Save current load22 file ?"));
    EXPECT_TRUE(ld22::CloseStep(state_, grid(), request_.ld22Fields(), hooks()));
    // After a save the question is not asked.
    prompter_.answer(Answer::OK, kCountQuestion).answerSaveFile(dir_.filePath(QStringLiteral("out")));
    ASSERT_EQ(save(QString()), ld22::SaveResult::Saved);
    EXPECT_TRUE(ld22::CloseStep(state_, grid(), request_.ld22Fields(), hooks()));
    // The close step clears the flag after using it, so a save made on this screen does not
    // silence the question on the next one.
    EXPECT_FALSE(state_.ld22.gbLD22Saved);
}

// ---- The reset and the details panel ----

TEST(Ld22ScreenReset, clearsMarksAndLd22StateAndKeepsGreyCells) {
    LoadState state;
    ld22::PackageGrid grid;
    ld22::ScreenFields fields;
    // The first reset runs on a grid that has not been laid out; the site flag is switched off
    // again further down, before the second reset.
    state.region.gbSiteUkBt = true;
    TLMAIN::ResetLd22Screen(state, grid, fields);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cols(), 1) << "an empty grid gets a row and a column";

    // The third name is empty, so cell 2 has no feature behind it. The reset must clear the marks
    // on 0 and 3 but leave this cell as it is.
    grid.layOut({QStringLiteral("BASIC"), QStringLiteral("OPTF"), QString(), QStringLiteral("CDR")});
    grid.mark(0);
    grid.mark(3);
    // Each value from here on differs from what the reset is to leave behind, so the checks cannot
    // pass on defaults.
    fields.fileName = QStringLiteral("/logs/site.log");
    fields.total = QStringLiteral("2");
    fields.changeList << QStringLiteral("ADD 3");
    state.ld22.gsTnsTotal = QStringLiteral("2500");
    state.ld22.gaFeatureMne = QStringList{QStringLiteral("BASIC"), QStringLiteral("OPTF")};
    state.ld22.giMaxFeatureNo = 3;
    state.output.glSavedOutputKind = 4;
    state.identity.gsReleaseIssue = QStringLiteral("19.32");
    state.region.gbSiteUkBt = false;
    TLMAIN::ResetLd22Screen(state, grid, fields);
    EXPECT_FALSE(grid.isMarked(0) || grid.isMarked(3));
    EXPECT_EQ(grid.state(2), ld22::CellState::NoFeature);
    EXPECT_TRUE(fields.fileName.isEmpty() && fields.total.isEmpty() && fields.changeList.isEmpty());
    EXPECT_FALSE(fields.ismMenuVisible);
    // The reset values are not all empty: the total goes back to the text 0, and the mnemonics to
    // a list with one empty entry, not to a list without entries.
    EXPECT_EQ(state.ld22.gsTnsTotal, QStringLiteral("0"));
    EXPECT_EQ(state.ld22.gaFeatureMne, QStringList{QString()});
    EXPECT_EQ(state.ld22.giMaxFeatureNo, 0);
    EXPECT_EQ(state.output.glSavedOutputKind, 0);
    EXPECT_EQ(state.identity.gsReleaseIssue, QStringLiteral("19.32")) << "the release stays";
}

// Two choices are covered. NA and CALA show the serial number where the other regions show the
// site id, and the release text read from the file goes before the release issue when it is not
// empty: with "19.32 +" read, the panel shows that and not 19.32.
TEST(DetailsPanel, showsTheSerialNumberInTheAmericasAndTheReleaseTextWhenRead) {
    const struct {
        const char *region;
        const char *releaseText;
        const char *siteId;
        const char *release;
    } cases[] = {{"NA", "", "000042", "19.32"}, {"CALA", "19.32 +", "000042", "19.32 +"},
                 {"EUROPE", "", "4711", "19.32"}, {"U.K. - BT", "", "4711", "19.32"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.region);
        LoadState state;
        state.region.gsRegion = QString::fromLatin1(c.region);
        state.identity.gsReleaseText = QString::fromLatin1(c.releaseText);
        state.identity.gsReleaseIssue = QStringLiteral("19.32");
        // The serial number and the site id are given different values, so a panel that takes the
        // wrong one is found out.
        state.identity.gsSerialNo = QStringLiteral("000042");
        state.identity.gsSiteID = QStringLiteral("4711");
        state.identity.gsGeneric = QStringLiteral("19");
        state.identity.gsSysType = QStringLiteral("Vanta 89");
        const load::DetailsPanelValues v = load::DetailsOf(state);
        EXPECT_EQ(v.siteId, QString::fromLatin1(c.siteId));
        EXPECT_EQ(v.release, QString::fromLatin1(c.release));
        EXPECT_EQ(v.generic, QStringLiteral("19"));
        EXPECT_EQ(v.system, QStringLiteral("Vanta 89"));
    }
}

}  // namespace
