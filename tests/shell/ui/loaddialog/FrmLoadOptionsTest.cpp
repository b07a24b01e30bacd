// The "Load File" window on the offscreen platform: opened with show(), driven through its
// controls' names, with real folders and files on disk and its own settings file.
#include "shell/ui/frmLoadOptions.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/db/DbError.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

using platform::Answer;

// Opens the load window on a throwaway folder tree and checks what it leaves behind: the load
// request in the shared state, the remembered settings and the messages it raises. A test first
// sets the region, the stored last file and the old request, then calls open(), since the window
// takes its presets from them as it opens. After that it works the controls and reads the outcome
// from the state. The state outlives a window, so tests that loop over cases put back whatever the
// previous case changed. A message needs its answer queued in a ScriptedPrompter before the click
// that raises it.
const QStringList kReleases{QString(), QStringLiteral("25.40"), QStringLiteral("23.10"), QStringLiteral("24.00")};

// Gives each test its own tree: "settings" and "user" for the program, and "logs" with four small
// files and the folder "sub", which holds one more. No test sees files or settings left by
// another.
class LoadOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(root_.isValid());
        // Settings and user folders are redirected before any window exists, so whatever the
        // window reads or writes stays under root_.
        settings_.emplace(root_.filePath(QStringLiteral("settings")));
        userFolders_.emplace(root_.filePath(QStringLiteral("user")));
        logs_ = root_.filePath(QStringLiteral("logs"));
        QDir().mkpath(logs_ + QStringLiteral("/sub"));
        // One lower-case and one upper-case extension, one other extension and one name without
        // any: together they tell the three filters apart.
        for (const char16_t *name : {u"a.log", u"b.LOG", u"c.txt", u"d"})
            testsupport::WriteBytes(logs_ + u'/' + QString::fromUtf16(name), "x");
        testsupport::WriteBytes(logs_ + QStringLiteral("/sub/e.log"), "x");

        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state_.env.gsDfltExt = QStringLiteral("LOG");
        // In this region the tab for a new system is disabled, so tests that leave it alone work
        // on the tab for existing files.
        state_.region.gsRegion = QStringLiteral("JAPAN");
        // Entry 0 is the folder that the cmdFavorite button goes to.
        state_.output.gaFavouriteFolders[0] = logs_;
    }

    // Replaces the window of an earlier call, so pointers got from control() before it must not be
    // used afterwards. The releases come from kReleases instead of the database.
    void open() {
        form_ = std::make_unique<frmLoadOptions>(state_, [] { return kReleases; });
        form_->show();
        QApplication::processEvents();
    }
    // Searches the whole window by object name and class. A wrong name or a wrong class gives
    // null, after a failed expectation that tells the name.
    template <typename T>
    T *control(const char16_t *name) const {
        T *w = form_->findChild<T *>(QString::fromUtf16(name));
        EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
        return w;
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // contents.
    QStringList files() const {
        QStringList out;
        auto *list = control<QListWidget>(u"File1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Clicks with the mouse instead of selecting by code, so the window's own click handling runs.
    // Item rectangles are in viewport coordinates, which is why the click goes to the viewport.
    void pickFile(const QString &name) {
        auto *list = control<QListWidget>(u"File1");
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }
    // Moves the current row, which is what the window reacts to. An empty string picks the blank
    // first row, meaning no release.
    void pickRelease(const QString &release) {
        auto *list = control<QListWidget>(u"lstRelease");
        const auto found = list->findItems(release, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << release.toStdString();
        list->setCurrentItem(found[0]);
    }
    void clickOk() { QTest::mouseClick(control<QPushButton>(u"cmdOK"), Qt::LeftButton); }
    // Call it before open(), as the window reads the entry when it opens. The type is stored as
    // text, so a test can also store one that is no number.
    void storeLastFile(const QString &name, const QString &type, const QString &release = QString()) {
        platform::Settings::save(QStringLiteral("LOGFile"), QStringLiteral("LastFileName"), name);
        platform::Settings::save(QStringLiteral("LOGFile"), QStringLiteral("LastFileType"), type);
        platform::Settings::save(QStringLiteral("LOGFile"), QStringLiteral("LastFileNewRelease"), release);
    }
    // The odd default tells a missing key from one stored empty: a test expecting an empty string
    // fails if the key was never written.
    static QString setting(const QString &section, const QString &key) {
        return platform::Settings::get(section, key, QStringLiteral("<absent>"));
    }

    // Members are destroyed from the last to the first: the window goes before the state it works
    // on, and the folder tree goes last, after everything that may still use it.
    QTemporaryDir root_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    std::optional<platform::ScopedUserFolders> userFolders_;
    QString logs_;
    LoadState state_;
    std::unique_ptr<frmLoadOptions> form_;
};

TEST_F(LoadOptionsTest, loadFillsTheListsAndOpensOnTheExistingTab) {
    // Set so that the check below can show that opening the window clears it.
    state_.control.gbReloadLog = true;
    // The first filter is built from this extension: "TXT" gives "TXT Files (*.TXT)". The other
    // two entries are fixed.
    state_.env.gsDfltExt = QStringLiteral("TXT");
    open();
    auto *filter = control<QComboBox>(u"cbFilter");
    ASSERT_EQ(filter->count(), 3);
    EXPECT_EQ(filter->itemText(0), QStringLiteral("TXT Files (*.TXT)"));
    EXPECT_EQ(filter->itemText(1), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(filter->itemText(2), QStringLiteral("Text Files (*.txt)"));
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(control<QLabel>(u"lbAdviceTLIfile")->text(),
              QStringLiteral("Use this option to create manually an TLI file. Note that the TLI file you can create "
                             "will not permit the creation of a firm quote in KVOS, but only allows you to get a "
                             "preliminary quotation (Non Guaranteed quote) for your upgrade."));
    EXPECT_FALSE(control<QCheckBox>(u"chkAgree")->isChecked());
    EXPECT_FALSE(state_.control.gbReloadLog);
    // Tab 0 is for a new system and tab 1 for an existing file.
    EXPECT_EQ(control<QTabWidget>(u"tbsOptions")->currentIndex(), 1);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Load File"));

    auto *releases = control<QListWidget>(u"lstRelease");
    QStringList items;
    for (int i = 0; i < releases->count(); ++i)
        items << releases->item(i)->text();
    // kReleases hands them over as blank, 25.40, 23.10, 24.00; the list sorts them and keeps the
    // blank row on top.
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("23.10"), QStringLiteral("24.00"), QStringLiteral("25.40")}));
}

TEST_F(LoadOptionsTest, storedLastFileIsPresetAndOffered) {
    // Kind 7 and the name "before" are marks put in ahead of each case: finding them afterwards
    // shows that the window left the request alone. A usable entry replaces both, the kind being
    // the stored type read as a number, so "1" gives 1 and "3" gives 3.
    const struct {
        const char16_t *name;  // nullptr: nothing stored
        const char16_t *type;
        bool previous;
        int32_t kind;
        const char16_t *fileName;
    } cases[] = {
        {nullptr, nullptr, false, 7, u"before"},
        {u"/logs/site.log", u"3", true, 3, u"/logs/site.log"},
        {u"/logs/site.log", u"1", true, 1, u"/logs/site.log"},
        {u"NOT AVAILABLE", u"3", false, 7, u"before"},
        // A stored kind that is no whole number makes the entry unusable, not the window.
        {u"/logs/site.log", u"three", false, 7, u"before"},
    };
    for (const auto &c : cases) {
        // Without this, a case would find the entry of the case before it.
        platform::Settings::removeSection(QStringLiteral("LOGFile"));
        if (c.name)
            storeLastFile(QString::fromUtf16(c.name), QString::fromUtf16(c.type));
        // The state is shared by all the cases, so the marks are set again each time.
        state_.control.gLoadRequest.Kind = 7;
        state_.control.gLoadRequest.FileName = QStringLiteral("before");
        open();
        const std::string label = c.name ? QString::fromUtf16(c.name).toStdString() + " / " +
                                               QString::fromUtf16(c.type).toStdString()
                                         : std::string("nothing stored");
        EXPECT_EQ(control<QPushButton>(u"cmdLast")->isEnabled(), c.previous) << label;
        EXPECT_EQ(state_.control.gLoadRequest.Kind, c.kind) << label;
        EXPECT_EQ(state_.control.gLoadRequest.FileName, QString::fromUtf16(c.fileName)) << label;
    }
}

TEST_F(LoadOptionsTest, regionDecidesWhatTheNewTabOffers) {
    // The tab is enabled exactly where it has something to offer: a choice of release in two
    // regions, an order built by hand in two others. In the remaining ones, the empty region
    // included, both sets of controls stay hidden.
    const struct {
        const char16_t *region;
        bool newTab, releaseChoice, byHand;
    } cases[] = {
        {u"EUROPE", true, true, false}, {u"U.K. - BT", true, true, false}, {u"NA", true, false, true},
        {u"CALA", true, false, true},   {u"JAPAN", false, false, false},   {u"ASIA-PAC.", false, false, false},
        {u"", false, false, false},
    };
    for (const auto &c : cases) {
        state_.region.gsRegion = QString::fromUtf16(c.region);
        open();
        const std::string label = state_.region.gsRegion.toStdString();
        EXPECT_EQ(control<QTabWidget>(u"tbsOptions")->isTabEnabled(0), c.newTab) << label;
        // isHidden() tells of the control's own flag. isVisible() would be false for everything on
        // a tab page that is not in front, whatever the region.
        for (const char16_t *name : {u"lbRelease", u"lbReleaseSel", u"lbTypeOfSystem", u"lstRelease", u"txtReleaseSel",
                                     u"optsystem(0)", u"optsystem(1)"})
            EXPECT_EQ(!control<QWidget>(name)->isHidden(), c.releaseChoice) << label << " " << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(!control<QWidget>(u"lbAdviceTLIfile")->isHidden(), c.byHand) << label;
        EXPECT_EQ(!control<QWidget>(u"chkAgree")->isHidden(), c.byHand) << label;
    }
}

TEST_F(LoadOptionsTest, existingLogFileIsBrowsedFilteredAndRemembered) {
    open();
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    EXPECT_EQ(form_->currentFolder(), logs_);
    // The pattern of the default extension matches without regard to case.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.log"), QStringLiteral("b.LOG")}));
    auto *filter = control<QComboBox>(u"cbFilter");
    // "All Files" also lists "d", which has no dot, although the caption reads *.*.
    filter->setCurrentIndex(1);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.log"), QStringLiteral("b.LOG"), QStringLiteral("c.txt"),
                                    QStringLiteral("d")}));
    filter->setCurrentIndex(2);
    EXPECT_EQ(files(), QStringList{QStringLiteral("c.txt")});
    filter->setCurrentIndex(0);

    pickFile(QStringLiteral("b.LOG"));
    EXPECT_EQ(control<QLineEdit>(u"txtFilename")->text(), QStringLiteral("b.LOG"));
    // Another filter empties the chosen name.
    filter->setCurrentIndex(1);
    EXPECT_TRUE(control<QLineEdit>(u"txtFilename")->text().isEmpty());
    pickFile(QStringLiteral("a.log"));

    // An old release is put in to show that accepting an existing file empties it.
    state_.control.gLoadRequest.Release = QStringLiteral("old");
    clickOk();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 3);
    // The request holds the full path, put together from the folder shown and the name picked.
    EXPECT_EQ(state_.control.gLoadRequest.FileName, logs_ + QStringLiteral("/a.log"));
    EXPECT_TRUE(state_.control.gLoadRequest.Release.isEmpty());
    EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileName")), logs_ + QStringLiteral("/a.log"));
    // The type remembered is the Kind of the request, so the next opening presets the same kind.
    EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileType")), QStringLiteral("3"));
    // Stored empty, not left out: a missing key would come back as "<absent>".
    EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileNewRelease")), QString());

    // The next opening starts in the folder of that file and offers it as "Previous".
    open();
    // No button is pressed this time; the folder comes from the remembered path alone.
    EXPECT_EQ(form_->currentFolder(), logs_);
    EXPECT_TRUE(control<QPushButton>(u"cmdLast")->isEnabled());
}

TEST_F(LoadOptionsTest, folderListNavigatesDownAndUp) {
    open();
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    pickFile(QStringLiteral("a.log"));
    auto *dirs = control<QTreeWidget>(u"Dir1");
    // Folders are nested under their parents in the tree, so only a recursive search finds one
    // below the top level.
    const auto sub = dirs->findItems(QStringLiteral("sub"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(sub.size(), 1);
    // The signal is raised directly, so the test does not depend on the row being scrolled into
    // view.
    emit dirs->itemActivated(sub[0], 0);
    EXPECT_EQ(form_->currentFolder(), logs_ + QStringLiteral("/sub"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("e.log")});
    // A name picked in the old folder would point to nothing in the new one, so changing the
    // folder empties it.
    EXPECT_TRUE(control<QLineEdit>(u"txtFilename")->text().isEmpty());

    // The folders above the current one are listed too, and lead back up.
    const auto up = dirs->findItems(QStringLiteral("logs"), Qt::MatchExactly | Qt::MatchRecursive);
    // The item is looked up afresh, because going into "sub" changed the tree.
    ASSERT_EQ(up.size(), 1);
    emit dirs->itemActivated(up[0], 0);
    EXPECT_EQ(form_->currentFolder(), logs_);

    // Double-clicking a file presses OK.
    auto *list = control<QListWidget>(u"File1");
    // Taken before the first click, so that both clicks land on the same spot.
    const QRect rect = list->visualItemRect(list->findItems(QStringLiteral("b.LOG"), Qt::MatchExactly)[0]);
    // A real double-click: press and release, then the second press that reports the double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    // Nothing else was pressed, so the filled request can only come from the double click.
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 3);
    EXPECT_EQ(state_.control.gLoadRequest.FileName, logs_ + QStringLiteral("/b.LOG"));
}

// As in the desktop's file dialogs: one click on a folder lists its files, and a double click
// opens the folder once, not the one that comes under the pointer after the list is rebuilt.
TEST_F(LoadOptionsTest, singleClickOnAFolderListsItsFiles) {
    open();
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    auto *dirs = control<QTreeWidget>(u"Dir1");
    // Clicks a folder once or twice at the place where it stood before the first click, as a hand
    // holding the mouse still would.
    auto clickFolder = [&](const QString &name, bool twice) {
        const auto found = dirs->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Worked out only once on purpose: after the first click another folder may lie under this
        // point, and the second click must not open that one.
        const QPoint at = dirs->visualItemRect(found[0]).center();
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
        // Lets anything the click put off run before the folder is checked.
        QApplication::processEvents();
    };
    pickFile(QStringLiteral("a.log"));
    clickFolder(QStringLiteral("sub"), false);
    EXPECT_EQ(form_->currentFolder(), logs_ + QStringLiteral("/sub"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("e.log")});
    EXPECT_TRUE(control<QLineEdit>(u"txtFilename")->text().isEmpty());
    clickFolder(QStringLiteral("logs"), false);
    EXPECT_EQ(form_->currentFolder(), logs_);
    // Starts in "logs" and must end in "logs/sub". Ending anywhere else would mean that the second
    // click opened another folder.
    clickFolder(QStringLiteral("sub"), true);
    EXPECT_EQ(form_->currentFolder(), logs_ + QStringLiteral("/sub"));
}

// "File name:" takes a typed name or path: a file's opens (Enter presses OK), a folder's shows
// that folder, one that names nothing is refused and the window stays.
TEST_F(LoadOptionsTest, typedPathOpensAFileOrShowsAFolder) {
    open();
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    auto *name = control<QLineEdit>(u"txtFilename");
    EXPECT_TRUE(name->isEnabled());

    name->setFocus();
    // A bare name is taken from the folder shown, so "sub" means logs/sub. As it names a folder,
    // Enter moves there and does not close the window.
    QTest::keyClicks(name, QStringLiteral("sub"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->currentFolder(), logs_ + QStringLiteral("/sub"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("e.log")});

    {
        // A prompter of its own for each refusal, so that its list of messages starts empty.
        testsupport::ScriptedPrompter prompter;
        prompter.answer(Answer::OK, logs_ + QStringLiteral("/sub/none.log can not be found\rPlease, select another LOG file"));
        name->setText(QStringLiteral("none.log"));
        // The name is joined to logs/sub, the folder now shown, and the message gives the full
        // path.
        clickOk();
        EXPECT_TRUE(form_->isVisible());
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Information);
    }
    {
        // A named pipe is told as what it is (reading it would wait for a writer).
        ASSERT_EQ(::mkfifo(QFile::encodeName(logs_ + QStringLiteral("/sub/pipe.log")).constData(), 0600), 0);
        testsupport::ScriptedPrompter prompter;
        prompter.answer(Answer::OK, logs_ + QStringLiteral("/sub/pipe.log is a named pipe (FIFO), not a LOG file\r"
                                                           "Please, select another LOG file"));
        name->setText(QStringLiteral("pipe.log"));
        clickOk();
        EXPECT_TRUE(form_->isVisible());
        // Checks that the queued answer was used, that is, that the message about the pipe did
        // come.
        prompter.verifyAllUsed();
    }

    // A whole path, elsewhere than the folder shown.
    name->setText(logs_ + QStringLiteral("/c.txt"));
    // c.txt does not match the LOG filter in force and lies outside the folder shown. It loads all
    // the same: the filter limits the list, not what may be typed.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 3);
    EXPECT_EQ(state_.control.gLoadRequest.FileName, logs_ + QStringLiteral("/c.txt"));
    // A typed path is remembered just like a picked one.
    EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileName")), logs_ + QStringLiteral("/c.txt"));
}

TEST_F(LoadOptionsTest, unreadableFolderIsReportedAndListsNoFiles) {
    // The superuser can list any folder whatever its permission bits, so the error would never
    // come.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for the superuser";
    const QString locked = logs_ + QStringLiteral("/sub");
    // Execute permission alone lets the folder be entered but not listed, which gives the error
    // wanted here.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ExeOwner));
    // The destructor gives the permissions back however the test ends, also when an ASSERT returns
    // early. It runs before root_ is destroyed, which has to list the folder to delete it.
    struct Unlock {
        QString path;
        ~Unlock() { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
    } unlock{locked};

    open();
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    auto *dirs = control<QTreeWidget>(u"Dir1");
    const auto sub = dirs->findItems(QStringLiteral("sub"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(sub.size(), 1);
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Permission denied: ") + locked);
    emit dirs->itemActivated(sub[0], 0);
    // The window does move to the folder and shows an empty list; it does not stay where it was.
    EXPECT_EQ(form_->currentFolder(), locked);
    EXPECT_TRUE(files().isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
}

TEST_F(LoadOptionsTest, fileNameAtTheRootHasOneSeparator) {
    open();
    // The root folder ends in its separator already.
    auto *dirs = control<QTreeWidget>(u"Dir1");
    // The first top-level item of the tree is the root folder.
    emit dirs->itemActivated(dirs->topLevelItem(0), 0);
    EXPECT_EQ(form_->currentFolder(), QStringLiteral("/"));
    // The default filter would probably leave the list empty here, so all files are shown.
    control<QComboBox>(u"cbFilter")->setCurrentIndex(1);
    // What lies in the root folder depends on the machine, so an empty list skips the test and
    // does not fail it.
    if (files().isEmpty())
        GTEST_SKIP() << "no file in the root folder";
    const QString name = files().at(0);
    pickFile(name);
    clickOk();
    // A plain folder + "/" + name would give "//name" here.
    EXPECT_EQ(state_.control.gLoadRequest.FileName, QStringLiteral("/") + name);
}

TEST_F(LoadOptionsTest, okRefusesIncompleteInput) {
    // The release checks further down need a region whose new-system tab offers releases.
    state_.region.gsRegion = QStringLiteral("EUROPE");
    open();
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Please, select a Filename"));
    // Nothing is picked yet, and the tab in front is the one for an existing file, so the file
    // name is what is asked for.
    clickOk();
    EXPECT_TRUE(form_->isVisible());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Please, select a Filename"));
    // The bare name, although gsAppTitle is "Trelvane 6.1"; the message about a missing file uses
    // that longer title.
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane"));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::None);
    EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::OK);

    // The tab in front decides what OK asks for: the same press now wants a release and no longer
    // a file name.
    control<QTabWidget>(u"tbsOptions")->setCurrentIndex(0);
    prompter.answer(Answer::OK, QStringLiteral("Please, select a Release"));
    clickOk();
    pickRelease(QStringLiteral("25.40"));
    // Going back to the blank row counts as no choice, so the refusal comes again although 25.40
    // was picked in between.
    pickRelease(QString());
    prompter.answer(Answer::OK, QStringLiteral("Please, select a Release"));
    clickOk();
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(LoadOptionsTest, newSystemByReleaseGivesKind2) {
    // The type of system is asked for 25.40 and 24.00 but not for 23.10, and never when siteUkBt
    // is set, even in EUROPE. Where it is asked, it becomes the file name, "VNT34" or "LARGE";
    // where it is not, the name is empty.
    const struct {
        const char16_t *region;
        bool siteUkBt;
        const char16_t *release;
        int option;          // -1 none, 0 "Vanta 34", 1 "Other"
        bool optionsShown;
        const char16_t *refusal;  // nullptr: accepted
        const char16_t *fileName;
    } cases[] = {
        {u"EUROPE", false, u"25.40", -1, true, u"Please, select a Type of System", nullptr},
        {u"EUROPE", false, u"25.40", 0, true, nullptr, u"VNT34"},
        {u"EUROPE", false, u"24.00", 1, true, nullptr, u"LARGE"},
        {u"EUROPE", false, u"23.10", -1, false, nullptr, u""},
        {u"U.K. - BT", true, u"25.40", -1, false, nullptr, u""},
        {u"EUROPE", true, u"25.40", -1, false, nullptr, u""},
    };
    // This also presets the request with a.log, so the cases that expect an empty name show that
    // OK overwrites the preset.
    storeLastFile(logs_ + QStringLiteral("/a.log"), QStringLiteral("3"));
    for (const auto &c : cases) {
        const std::string label =
            QString::fromUtf16(c.region).toStdString() + " " + QString::fromUtf16(c.release).toStdString();
        state_.region.gsRegion = QString::fromUtf16(c.region);
        state_.region.gbSiteUkBt = c.siteUkBt;
        open();
        // The window may open on the other tab, and OK acts on the tab in front.
        control<QTabWidget>(u"tbsOptions")->setCurrentIndex(0);
        pickRelease(QString::fromUtf16(c.release));
        EXPECT_EQ(control<QLineEdit>(u"txtReleaseSel")->text(), QString::fromUtf16(c.release)) << label;
        EXPECT_EQ(!control<QRadioButton>(u"optsystem(0)")->isHidden(), c.optionsShown) << label;
        EXPECT_EQ(!control<QRadioButton>(u"optsystem(1)")->isHidden(), c.optionsShown) << label;
        // The other cases leave both buttons alone, because the type is either hidden or left out
        // on purpose to get the refusal.
        if (c.option == 0)
            control<QRadioButton>(u"optsystem(0)")->click();
        if (c.option == 1)
            control<QRadioButton>(u"optsystem(1)")->click();

        testsupport::ScriptedPrompter prompter;
        // Only a refusal raises a message, so an accepted case queues no answer.
        if (c.refusal)
            prompter.answer(Answer::OK, QString::fromUtf16(c.refusal));
        clickOk();
        // A refusal leaves the window open for another try; acceptance closes it.
        EXPECT_EQ(form_->isVisible(), c.refusal != nullptr) << label;
        if (!c.refusal) {
            EXPECT_EQ(state_.control.gLoadRequest.Kind, 2) << label;
            EXPECT_EQ(state_.control.gLoadRequest.FileName, QString::fromUtf16(c.fileName)) << label;
            EXPECT_EQ(state_.control.gLoadRequest.Release, QString::fromUtf16(c.release)) << label;
        }
        // A new system does not replace the remembered LOG file.
        EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileName")), logs_ + QStringLiteral("/a.log"));
    }
}

TEST_F(LoadOptionsTest, emptyReleaseHidesAndClearsTheTypeOfSystem) {
    state_.region.gsRegion = QStringLiteral("EUROPE");
    open();
    control<QTabWidget>(u"tbsOptions")->setCurrentIndex(0);
    pickRelease(QStringLiteral("25.40"));
    // Chosen first, so that there is something to clear when the blank row is picked.
    control<QRadioButton>(u"optsystem(0)")->click();
    pickRelease(QString());
    EXPECT_TRUE(control<QRadioButton>(u"optsystem(0)")->isHidden());
    // Exclusive radio buttons cannot both be switched off by clicking, so the window itself has to
    // clear them. A choice left behind in hidden buttons would otherwise count at the next OK.
    EXPECT_FALSE(control<QRadioButton>(u"optsystem(0)")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(u"optsystem(1)")->isChecked());
    // Picking 25.40 again asks for the type afresh.
    pickRelease(QStringLiteral("25.40"));
    testsupport::ScriptedPrompter prompter;
    // The refusal shows that the type chosen before the blank row is not brought back with the
    // release.
    prompter.answer(Answer::OK, QStringLiteral("Please, select a Type of System"));
    clickOk();
}

TEST_F(LoadOptionsTest, orderBuiltByHandNeedsTheAgreementAndGivesKind4) {
    // The stored release is there to show that this way of loading does not take it over: the
    // request still says "kept" at the end.
    storeLastFile(logs_ + QStringLiteral("/a.log"), QStringLiteral("3"), QStringLiteral("ignored"));
    state_.region.gsRegion = QStringLiteral("NA");
    state_.control.gLoadRequest.Release = QStringLiteral("kept");
    open();
    auto *ok = control<QPushButton>(u"cmdOK");
    auto *agree = control<QCheckBox>(u"chkAgree");
    EXPECT_TRUE(ok->isEnabled());
    // On this tab OK waits for the agreement, so it goes grey as soon as the tab comes to the
    // front.
    control<QTabWidget>(u"tbsOptions")->setCurrentIndex(0);
    EXPECT_FALSE(ok->isEnabled());
    // The agreement matters only to the new-system tab: with the box still unticked, OK works
    // again here.
    control<QTabWidget>(u"tbsOptions")->setCurrentIndex(1);
    EXPECT_TRUE(ok->isEnabled());
    control<QTabWidget>(u"tbsOptions")->setCurrentIndex(0);

    // OK follows the box.
    agree->click();
    EXPECT_TRUE(ok->isEnabled());
    // Taking the tick away must disable OK again, not just leave it as it was.
    agree->click();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(form_->isVisible());
    // From the keyboard: Enter on the box ticks it, and Enter again presses OK (the agreement
    // is never taken back by the key that goes on).
    agree->setFocus();
    // The first press only ticks the box; the window must still be open after it.
    QTest::keyClick(agree, Qt::Key_Return);
    EXPECT_TRUE(agree->isChecked());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(form_->isVisible());
    // Key_Enter is the key of the number pad and Key_Return the main one, so both are covered.
    // With the box already ticked, the key goes on to OK.
    QTest::keyClick(agree, Qt::Key_Enter);
    EXPECT_TRUE(agree->isChecked());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 4);
    EXPECT_EQ(state_.control.gLoadRequest.FileName, logs_ + QStringLiteral("/a.log"));  // the pre-set stored file
    // Unlike an existing file picked with OK, which empties the release, this way leaves it
    // untouched.
    EXPECT_EQ(state_.control.gLoadRequest.Release, QStringLiteral("kept"));
}

TEST_F(LoadOptionsTest, previousLoadsTheStoredFileOrSaysItIsGone) {
    storeLastFile(logs_ + QStringLiteral("/a.log"), QStringLiteral("3"), QStringLiteral("24.00"));
    open();
    // One press loads without a look at the tabs: kind, path and release all come from the stored
    // entry, so the release is 24.00 here and not empty as after OK.
    QTest::mouseClick(control<QPushButton>(u"cmdLast"), Qt::LeftButton);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 3);
    EXPECT_EQ(state_.control.gLoadRequest.FileName, logs_ + QStringLiteral("/a.log"));
    EXPECT_EQ(state_.control.gLoadRequest.Release, QStringLiteral("24.00"));

    const QString gone = logs_ + QStringLiteral("/gone.log");
    // Stored before open(), as the button uses what the window read on opening.
    storeLastFile(gone, QStringLiteral("3"));
    open();
    testsupport::ScriptedPrompter prompter;
    // Queued without an expected text; the message is compared in full below.
    prompter.answer(Answer::OK);
    QTest::mouseClick(control<QPushButton>(u"cmdLast"), Qt::LeftButton);
    EXPECT_TRUE(form_->isVisible());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, gone + QStringLiteral(" can not be found\rPlease, select another LOG file"));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Information);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
    // The refused file stays in the request, because the preset made on opening is not undone.
    EXPECT_EQ(state_.control.gLoadRequest.FileName, gone);
    EXPECT_EQ(state_.control.gLoadRequest.Kind, 3);
}

TEST_F(LoadOptionsTest, cancelEscapeAndCloseBoxGiveKind0) {
    storeLastFile(logs_ + QStringLiteral("/a.log"), QStringLiteral("3"));
    // All three end with Kind 0 and Rejected. Cancel and Escape also empty the file name and the
    // release, while the close box leaves both as they were on opening.
    const struct {
        const char *how;
        bool keepsFileName;
    } cases[] = {{"cancel", false}, {"escape", false}, {"close box", true}};
    for (const auto &c : cases) {
        // The first two cases empty the release, so it is set again for each.
        state_.control.gLoadRequest.Release = QStringLiteral("r");
        open();
        const std::string how = c.how;
        if (how == "cancel")
            QTest::mouseClick(control<QPushButton>(u"cmdCancel"), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        else
            form_->close();
        EXPECT_FALSE(form_->isVisible()) << c.how;
        EXPECT_EQ(form_->result(), QDialog::Rejected) << c.how;
        // The stored entry had preset the kind to 3, so 0 is set by the closing itself.
        EXPECT_EQ(state_.control.gLoadRequest.Kind, 0) << c.how;
        EXPECT_EQ(state_.control.gLoadRequest.FileName, c.keepsFileName ? logs_ + QStringLiteral("/a.log") : QString()) << c.how;
        EXPECT_EQ(state_.control.gLoadRequest.Release, c.keepsFileName ? QStringLiteral("r") : QString()) << c.how;
    }
    // None of them touches the remembered file.
    EXPECT_EQ(setting(QStringLiteral("LOGFile"), QStringLiteral("LastFileName")), logs_ + QStringLiteral("/a.log"));
}

TEST_F(LoadOptionsTest, removedFavouriteFolderIsReplacedByTheDocumentsFolder) {
    // This folder is never created, which to the window is the same as one that was removed.
    const QString removed = root_.filePath(QStringLiteral("removed"));
    state_.output.gaFavouriteFolders[0] = removed;
    open();
    // Kept to show that the first press only changes the favourite and does not move the lists.
    const QString before = form_->currentFolder();
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK);
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    const QString program = platform::Paths::documentsFolder();
    // If the two folders were the same, the checks below could not tell which of them had been
    // used.
    ASSERT_NE(program, platform::Paths::workFolder());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Your favorite directory for LOG files\r(") + removed +
                                               QStringLiteral(") is no longer available.\r") + program +
                                               QStringLiteral(" will be used instead"));
    EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Information);
    EXPECT_EQ(state_.output.gaFavouriteFolders[0], program);
    // The replacement is stored as well as put in the state, so the lost folder does not come back
    // with the next start.
    EXPECT_EQ(setting(QStringLiteral("Environment"), QStringLiteral("PathLOG61")), program);
    EXPECT_EQ(form_->currentFolder(), before);

    // The next press goes to the new favourite.
    QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
    EXPECT_EQ(form_->currentFolder(), program);
}

TEST_F(LoadOptionsTest, desktopButtonGoesToTheDesktopFolder) {
    // The environment belongs to the whole process, so the old values are kept to be put back for
    // the tests that follow.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = root_.filePath(QStringLiteral("home"));
    // Qt looks in the config folder for a user's own choice of desktop folder. This one is empty,
    // so the desktop is plain $HOME/Desktop.
    QDir().mkpath(home + QStringLiteral("/config"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    // Puts the environment back in its destructor, so also when an ASSERT ends the test early.
    struct Restore {
        QByteArray home, config;
        ~Restore() {
            qputenv("HOME", home);
            qputenv("XDG_CONFIG_HOME", config);
        }
    } restore{oldHome, oldConfig};

    open();
    const QString before = form_->currentFolder();
    {
        // No desktop folder yet: the error, and the lists stay.
        testsupport::ScriptedPrompter prompter;
        // The expected text is the path of the missing folder, which the error has to name.
        prompter.answer(Answer::OK, home + QStringLiteral("/Desktop"));
        QTest::mouseClick(control<QToolButton>(u"cmdDesktop"), Qt::LeftButton);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
        EXPECT_EQ(form_->currentFolder(), before);
    }
    // The same window is used on: once the folder exists, the next press of the button finds it.
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    testsupport::WriteBytes(home + QStringLiteral("/Desktop/site.log"), "x");
    QTest::mouseClick(control<QToolButton>(u"cmdDesktop"), Qt::LeftButton);
    EXPECT_EQ(form_->currentFolder(), home + QStringLiteral("/Desktop"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("site.log")});
}

// The lists then go to the documents folder, where a lost favourite goes too: never to the work
// folder of the program's own files.
TEST_F(LoadOptionsTest, unusableDriveFallsBackToTheDocumentsFolder) {
    open();
    auto *drives = control<QComboBox>(u"Drive1");
    const QString program = platform::Paths::documentsFolder();
    // The fallback is checked by path, so the two folders must differ for the check to mean
    // anything.
    ASSERT_NE(program, platform::Paths::workFolder());

    // A volume that has gone away since the list was filled.
    const QString vanished = root_.filePath(QStringLiteral("vanished"));
    // The path serves both as the text shown and as the item's data, and it leads nowhere because
    // the folder was never made.
    drives->addItem(vanished, vanished);
    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(Answer::OK, QStringLiteral("The Current Path will be selected!"));
        // The new entry is the last one; making it current is what sets off the reading of the
        // drive.
        drives->setCurrentIndex(drives->count() - 1);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
        // Only the end of the message is fixed here; the error text in front of it is left open.
        EXPECT_TRUE(prompter.messages()[0].text.endsWith(QStringLiteral("\rThe Current Path will be selected!")));
        EXPECT_EQ(form_->currentFolder(), program);
    }

    // A folder that is no longer a mounted volume: not ready; retry, then give up.
    drives->addItem(logs_, logs_);
    {
        testsupport::ScriptedPrompter prompter;
        const QString question = QStringLiteral("Error reading drive a:\rEnsure there is a formatted diskette in "
                                                "Drive A and free from errors\rRetry reading Drive A ?");
        // Yes tries again and meets the same question, No gives up, and then comes the notice
        // about the fallback: three messages for one choice of drive.
        prompter.answer(Answer::Yes, question).answer(Answer::No, question);
        prompter.answer(Answer::OK, QStringLiteral("The Current Path will be selected!"));
        // Moves to the logs folder first, so that ending in the documents folder is a real change
        // and not what the step before left behind.
        QTest::mouseClick(control<QToolButton>(u"cmdFavorite"), Qt::LeftButton);
        drives->setCurrentIndex(drives->count() - 1);
        ASSERT_EQ(prompter.messages().size(), 3u);
        EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::YesNo);
        // The second button, No, is the default, so Enter gives up and does not retry.
        EXPECT_EQ(prompter.messages()[0].defaultButton, 2);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Question);
        EXPECT_EQ(form_->currentFolder(), program);
        EXPECT_TRUE(control<QLineEdit>(u"txtFilename")->text().isEmpty());
    }

    // The volume of the root folder is always offered and lists it.
    const int rootIndex = drives->findData(QStringLiteral("/"));
    ASSERT_GE(rootIndex, 0);
    // Selecting the entry that is already current raises no change signal, so there would be
    // nothing to check.
    if (drives->currentIndex() != rootIndex) {
        drives->setCurrentIndex(rootIndex);
        EXPECT_EQ(form_->currentFolder(), QStringLiteral("/"));
    }
}

TEST_F(LoadOptionsTest, releasesComeFromTheReleasePackagingTable) {
    state_.region.gsRegion = QStringLiteral("EUROPE");
    state_.env.gsReleaseDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TlRelease.mdb"));
    // Built without a source of releases, unlike in open(), so the window reads them from the
    // database file named in the state.
    form_ = std::make_unique<frmLoadOptions>(state_);
    form_->show();
    auto *releases = control<QListWidget>(u"lstRelease");
    // The contents belong to the installed file, so only a blank first row, one 25.40 and some
    // more entries are required.
    ASSERT_GT(releases->count(), 2);
    EXPECT_EQ(releases->item(0)->text(), QString());
    EXPECT_EQ(releases->findItems(QStringLiteral("25.40"), Qt::MatchExactly).size(), 1);
    // The database must be closed again once the list is filled.
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

TEST_F(LoadOptionsTest, failureToReadTheReleasesReachesTheCaller) {
    state_.env.gsReleaseDbPath = root_.filePath(QStringLiteral("missing/TlRelease.mdb"));
    try {
        // The releases are read in the constructor, so the error leaves from here and no window
        // comes into being.
        frmLoadOptions form(state_);
        FAIL() << "no error raised";
    } catch (const platform::Error &e) {
        // The error keeps its number on the way out, so a caller can tell a missing file from
        // other failures.
        EXPECT_EQ(e.number(), platform::db::dberr::kFileNotFound);
    }
    // The flag must be down after a failed opening too, or later code would take the database to
    // be open.
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

}  // namespace
