// The System Defaults window on the offscreen platform, with the delivered main reference database,
// a scratch settings file and real folders: its load, every field saved and read back, the two
// administrator locks, the folder grid, the font, the user's details and the failures that end
// the program.
#include "shell/ui/sys_defaults_scr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ShellUiFixture.h"
#include "shell/WindowLayout.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

using platform::Answer;
using platform::Settings;
namespace defaults = shell::defaults;

namespace {

// Each test gets a fresh fixture, so the locks, the site box text and the refresh count start anew
// per test but are shared by the windows one test opens. That sharing lets a test close one
// window, open another and see what the run remembers apart from what the settings file stores.
class SysDefaultsTest : public shelltest::ShellUiTest {
protected:
    // Builds the window without showing it. The load runs in the constructor, so tests that only
    // look at loaded values never call show(). The two callbacks capture the fixture and write
    // into siteBox and refreshes, so the window must not outlive the test.
    std::unique_ptr<sys_defaults_scr> open() {
        sys_defaults_scr::Host host;
        host.setSiteLocationBox = [this](const QString &site) { siteBox = site; };
        host.refreshDetailsPanel = [this] { ++refreshes; };
        return std::make_unique<sys_defaults_scr>(state, locks, host);
    }
    // Creates the folder as well as naming it, because a favourite folder that does not exist is
    // reported and replaced at load. A second call with the same name gives the same path.
    QString folder(const char *name) const {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    }
    // The ASSERT needs a function returning void, and it leaves only this helper, not the calling
    // test. findText gives -1 for a name not in the list. Choosing the site that is already
    // current sends no index change from the combo box.
    static void selectSite(sys_defaults_scr &w, const QString &site) {
        auto *combo = child<QComboBox>(&w, "cbCountry");
        const int index = combo->findText(site);
        ASSERT_GE(index, 0) << site.toStdString();
        combo->setCurrentIndex(index);
    }
    // Reads one column from top to bottom. A cell that was never given an item is a null pointer
    // and is returned as an empty string, so the list has one entry per row.
    static QStringList gridColumn(const sys_defaults_scr &w, int column) {
        auto *grid = child<QTableWidget>(&w, "grdPath");
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row)
            out << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return out;
    }

    // Handed to each window that open() builds, so a lock opened in one window is still open in
    // the next one of the same test.
    shell::AdminLocks locks;
    // Starts with a text no site has, so a test expecting an empty box also proves that the
    // callback was called with an empty site.
    QString siteBox = QStringLiteral("<untouched>");
    // Goes up by one each time the window ends, whether by OK, Cancel or the close box.
    int refreshes = 0;
};

// Compares the whole list with its order, so an extra key from the database would fail the test
// just as a missing site would.
TEST_F(SysDefaultsTest, siteListComesFromTheDatabaseWithoutTheDsnKeys) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    auto *combo = child<QComboBox>(w.get(), "cbCountry");
    QStringList sites;
    for (int i = 0; i < combo->count(); ++i)
        sites << combo->itemText(i);
    EXPECT_EQ(sites, (QStringList{QStringLiteral("Australia/NewZealand"), QStringLiteral("Brazil"), QStringLiteral("Canada"),
                                  QStringLiteral("Caribbean"), QStringLiteral("France"), QStringLiteral("Germany"),
                                  QStringLiteral("Hong Kong"), QStringLiteral("Italy"), QStringLiteral("Japan"),
                                  QStringLiteral("Mexico"), QStringLiteral("Netherlands"), QStringLiteral("Singapore"),
                                  QStringLiteral("Spain"), QStringLiteral("U.K. - BT"), QStringLiteral("US")}));
    EXPECT_FALSE(w->siteListEmpty());
    // No site stored: nothing selected, no region, the main window's box emptied.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(state.region.gsDfltSiteLocation.isEmpty());
    EXPECT_TRUE(state.region.gsDfltRegion.isEmpty());
    EXPECT_EQ(siteBox, QString());
    EXPECT_TRUE(shell::NeedsSiteLocation(state));
}

TEST_F(SysDefaultsTest, loadReadsEverySettingIntoTheStateAndTheControls) {
    const QString logs = folder("logs");
    storeSiteAndUser(QStringLiteral(" mexico "));   // matched trimmed and without regard to case
    Settings::save(defaults::kEnvironment, QStringLiteral("PathLOG61"), logs);
    Settings::save(defaults::kEnvironment, QStringLiteral("PathTLI"), logs);   // the older key
    // The folders come from three different keys: the LOG folder from PathLOG61, the TLI folder
    // from PathTLI, since no newer key is stored for it, and the Summary folder from this general
    // default directory, since it has no key of its own here.
    Settings::save(defaults::kEnvironment, defaults::kDfltDir, logs);
    Settings::save(defaults::kEnvironment, defaults::kDfltExt, QStringLiteral("TXT"));
    Settings::save(defaults::kEnvironment, defaults::kMaxBuffer, QStringLiteral("2048"));
    Settings::save(defaults::kEnvironment, defaults::kPassiveFTP, QStringLiteral("1"));
    Settings::save(defaults::kPrinter, defaults::kFontName, QStringLiteral("DejaVu Sans Mono"));
    Settings::save(defaults::kPrinter, defaults::kFontSize, QStringLiteral("10"));
    // A stored 2 has to show up as a checked box below, while the two other check boxes are stored
    // as 1.
    Settings::save(defaults::kUpgScreen, defaults::kMaximized, QStringLiteral("2"));
    Settings::save(defaults::kUpgScreen, defaults::kPrintSLTCNT, QStringLiteral("1"));

    testsupport::ScriptedPrompter prompter;
    auto w = open();
    // The stored text was " mexico ", but the state gets the spelling of the list. The region is
    // not stored by this test; it follows from the site.
    EXPECT_EQ(state.region.gsDfltSiteLocation, QStringLiteral("Mexico"));
    EXPECT_EQ(state.region.gsDfltRegion, QStringLiteral("CALA"));
    EXPECT_EQ(state.region.glFbpReleaseRef, 2);   // Mexico: 25 and 30
    EXPECT_FALSE(state.region.gbSiteUkBt);
    // The load fills the current site and region as well as the default ones, and passes the site
    // on to the main window's box.
    EXPECT_EQ(state.region.gsSiteLocation, QStringLiteral("Mexico"));
    EXPECT_EQ(state.region.gsRegion, QStringLiteral("CALA"));
    EXPECT_EQ(siteBox, QStringLiteral("Mexico"));
    ASSERT_TRUE(state.env.goUser);
    EXPECT_EQ(state.env.goUser->sName, QStringLiteral("Ann Example"));
    EXPECT_EQ(state.env.goUser->sEmailAddress, QStringLiteral("ann@example.org"));
    EXPECT_EQ(state.output.gaFavouriteFolders[0], logs);
    EXPECT_EQ(state.output.gaFavouriteFolders[1], logs);
    EXPECT_EQ(state.output.gaFavouriteFolders[2], logs);
    EXPECT_EQ(state.env.gsDfltExt, QStringLiteral("TXT"));
    EXPECT_EQ(state.env.giMaxBuffer, 2048);
    EXPECT_EQ(state.output.gPrintFont.Name, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(state.output.gPrintFont.Size, 10);

    EXPECT_EQ(child<QComboBox>(w.get(), "cbCountry")->currentText(), QStringLiteral("Mexico"));
    EXPECT_EQ(child<QPlainTextEdit>(w.get(), "txtUserDetails")->toPlainText(),
              QStringLiteral("Ann Example\nExample Ltd\nann@example.org"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "outputext")->text(), QStringLiteral("TXT"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtMaxBufferSearch")->text(), QStringLiteral("2048"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtPrintFont")->text(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(child<QCheckBox>(w.get(), "chkPassiveFTP")->isChecked());
    // isHidden() is used because the window is not shown in this test: isVisible() is false for a
    // control inside a hidden window, whereas isHidden() tells whether the control itself was
    // hidden.
    EXPECT_FALSE(child<QCheckBox>(w.get(), "chkMaximizedUpgScreen")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(w.get(), "chkMaximizedUpgScreen")->isChecked());
    // CALA is neither EUROPE nor U.K. - BT: the SLT and CNT option is offered and checked.
    EXPECT_FALSE(child<QCheckBox>(w.get(), "chkSLTCNTtableInReport")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(w.get(), "chkSLTCNTtableInReport")->isChecked());
    EXPECT_EQ(gridColumn(*w, 0), (QStringList{QStringLiteral("LOG Files"), QStringLiteral("TLI Files"),
                                              QStringLiteral("Summary report"), QStringLiteral("Detailed report"),
                                              QString()}));
    // The grid shows a shortened path, while the state keeps the full one, so a folder must be
    // read from the state and not from the cell.
    EXPECT_EQ(gridColumn(*w, 1).at(0), modTools::ShortenPath(logs, sys_defaults_scr::kPathWidth));
    EXPECT_EQ(gridColumn(*w, 1).at(4), QString());
}

// Goes round in two halves: the first window changes each field and saves with OK, then a second
// window with a new LoadState loads the settings. Anything kept only in memory by the first half
// would be missing in the second.
TEST_F(SysDefaultsTest, everyFieldIsSavedAndReadBack) {
    const QString logs = folder("logs");
    const QString tli = folder("tli");
    const QString summary = folder("summary");
    const QString details = folder("details");
    {
        testsupport::ScriptedPrompter prompter;
        auto w = open();
        // The window has to be visible for the typing below: the Buffer Max. lock asks only in a
        // shown window.
        w->show();
        QApplication::processEvents();

        selectSite(*w, QStringLiteral("Japan"));
        // Answers are queued before the click because the prompts open and return inside it. They
        // are used in order, and the second argument is the prompt text each answer belongs to.
        prompter.answerInput(QStringLiteral("Ann Example"), QStringLiteral("Enter your Name"))
            .answerInput(QStringLiteral("Example Ltd"), QStringLiteral("Enter your Company Name"))
            .answerInput(QStringLiteral("ann@example.org"), QStringLiteral("Enter your Email Address"));
        child<QPushButton>(w.get(), "cmdUserModif")->click();
        EXPECT_EQ(child<QPlainTextEdit>(w.get(), "txtUserDetails")->toPlainText(),
                  QStringLiteral("Ann Example\nExample Ltd\nann@example.org"));

        auto *ext = child<QLineEdit>(w.get(), "outputext");
        // The field is emptied first so that the typed letters are the whole content. Typing
        // "txtx" stops at "txt", and only leaving the field turns it into "TXT".
        ext->clear();
        QTest::keyClicks(ext, QStringLiteral("txtx"));
        EXPECT_EQ(ext->text(), QStringLiteral("txt"));   // at most three characters
        leave(ext);
        EXPECT_EQ(ext->text(), QStringLiteral("TXT"));

        auto *grid = child<QTableWidget>(w.get(), "grdPath");
        for (const auto &[row, path] : {std::pair{0, logs}, {1, tli}, {2, summary}, {3, details}}) {
            // The button works on the grid's current row, so the row is set before each click.
            // With row 2 current, the answered folder becomes gaFavouriteFolders[2].
            grid->setCurrentCell(row, 1);
            prompter.answerFolder(path);
            child<QPushButton>(w.get(), "cmdPathModif")->click();
        }
        // The folder is in the state already, before OK is pressed.
        EXPECT_EQ(state.output.gaFavouriteFolders[2], summary);

        prompter.answerFont(platform::FontChoice{QStringLiteral("DejaVu Serif"), 11.5, true, false});
        child<QToolButton>(w.get(), "cmd_FontChange")->click();
        EXPECT_EQ(child<QLineEdit>(w.get(), "txtPrintFont")->text(), QStringLiteral("DejaVu Serif"));

        child<QCheckBox>(w.get(), "chkPassiveFTP")->setChecked(true);
        auto *buffer = child<QLineEdit>(w.get(), "txtMaxBufferSearch");
        buffer->selectAll();
        // One answer serves four key strokes: the first key replaces the selected text and raises
        // the prompt, and the right entry opens the lock, so the other three keys pass without a
        // question.
        prompter.answerInput(QStringLiteral("KEMSILDA"), QStringLiteral("Admin. Password required:"));
        QTest::keyClicks(buffer, QStringLiteral("4096"));
        EXPECT_EQ(buffer->text(), QStringLiteral("4096"));
        child<QCheckBox>(w.get(), "chkMaximizedUpgScreen")->setChecked(true);
        child<QCheckBox>(w.get(), "chkSLTCNTtableInReport")->setChecked(true);

        child<QPushButton>(w.get(), "cmd_ok")->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(refreshes, 1);
        // The masked prompt was masked, and its entry appears in no settings file.
        ASSERT_GE(prompter.asked().size(), 1u);
        // Goes through all recorded questions because folder, font and user prompts are among
        // them; only the password prompt has to be masked.
        for (const auto &q : prompter.asked()) {
            if (q.kind == testsupport::ScriptedPrompter::Kind::Input && q.input.prompt.startsWith(u"Admin.")) {
                EXPECT_TRUE(q.input.masked);
            }
        }
    }
    // The file's bytes are lower-cased before the search, so the entry would be found in whatever
    // case it had been written. The check has to follow OK, when the settings have been stored.
    EXPECT_FALSE(testsupport::ReadBytes(Settings::filePath()).toLower().contains("kemsilda"));

    // The load state took the new values at once.
    EXPECT_EQ(state.region.gsDfltSiteLocation, QStringLiteral("Japan"));
    EXPECT_EQ(state.region.gsDfltRegion, QStringLiteral("JAPAN"));
    EXPECT_EQ(state.region.gsRegion, QStringLiteral("JAPAN"));
    EXPECT_EQ(siteBox, QStringLiteral("Japan"));
    EXPECT_EQ(state.env.gsDfltExt, QStringLiteral("TXT"));
    EXPECT_EQ(state.env.giMaxBuffer, 4096);
    EXPECT_EQ(state.env.goUser->sEmailAddress, QStringLiteral("ann@example.org"));

    // A new window reads every field back.
    LoadState fresh;
    // This state shares nothing with the fixture's one, so the values compared below can only come
    // from the stored settings or the defaults.
    shell::InitEnvironment(fresh);
    testsupport::ScriptedPrompter prompter;
    // Built with a default Host, so the load must work without the fixture's callbacks, and
    // siteBox and refreshes keep their values.
    sys_defaults_scr again(fresh, locks, {});
    EXPECT_EQ(child<QComboBox>(&again, "cbCountry")->currentText(), QStringLiteral("Japan"));
    EXPECT_EQ(child<QPlainTextEdit>(&again, "txtUserDetails")->toPlainText(),
              QStringLiteral("Ann Example\nExample Ltd\nann@example.org"));
    EXPECT_EQ(child<QLineEdit>(&again, "outputext")->text(), QStringLiteral("TXT"));
    EXPECT_EQ(fresh.output.gaFavouriteFolders[0], logs);
    EXPECT_EQ(fresh.output.gaFavouriteFolders[1], tli);
    EXPECT_EQ(fresh.output.gaFavouriteFolders[2], summary);
    EXPECT_EQ(fresh.output.gaFavouriteFolders[3], details);
    EXPECT_EQ(child<QLineEdit>(&again, "txtPrintFont")->text(), QStringLiteral("DejaVu Serif"));
    // Size is a whole number, so the chosen 11.5 lies halfway between 11 and 12 and goes to the
    // even one, 12.
    EXPECT_EQ(fresh.output.gPrintFont.Size, 12);   // 11.5 points, halves to even
    EXPECT_TRUE(fresh.output.gPrintFont.Bold);
    EXPECT_FALSE(fresh.output.gPrintFont.Italic);
    EXPECT_TRUE(child<QCheckBox>(&again, "chkPassiveFTP")->isChecked());
    EXPECT_EQ(child<QLineEdit>(&again, "txtMaxBufferSearch")->text(), QStringLiteral("4096"));
    EXPECT_TRUE(child<QCheckBox>(&again, "chkMaximizedUpgScreen")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&again, "chkSLTCNTtableInReport")->isChecked());
    EXPECT_EQ(fresh.region.gsDfltRegion, QStringLiteral("JAPAN"));
}

// One row of the site lock test. The entry has three forms: no value means that no prompt may
// appear, a value holding a null pointer means the prompt is cancelled, and a text is what gets
// typed.
struct SiteLockCase {
    const char16_t *stored;                  // nullptr: no site stored
    const char16_t *chosen;
    std::optional<const char16_t *> entry;   // the password prompt's answer; absent: no prompt expected
    // Also decides whether the window closes, since a refused OK leaves it open.
    bool saved;
    // After a refusal this is the stored site again, or the chosen one where no site was stored.
    const char16_t *selectedAfter;
};

// The question comes at OK, not when the site is picked, so each case queues its answer after the
// selection and before the click.
TEST_F(SysDefaultsTest, choosingUkBtNeedsTheSiteLockPassword) {
    const std::vector<SiteLockCase> cases{
        {nullptr, u"U.K. - BT", u"Q.W.", true, u"U.K. - BT"},
        {nullptr, u"U.K. - BT", u"q.w.", false, u"U.K. - BT"},          // exact: wrong; nothing to go back to
        {u"France", u"U.K. - BT", std::optional<const char16_t *>(nullptr), false, u"France"},   // Cancel
        {u"France", u"U.K. - BT", u"wrong", false, u"France"},
        {u"U.K. - BT", u"U.K. - BT", std::nullopt, true, u"U.K. - BT"},  // already the site: no question
        {u"U.K. - BT", u"Germany", std::nullopt, true, u"Germany"},      // another site never asks
    };
    for (const SiteLockCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.chosen).toStdString() + " from " +
                     (c.stored ? QString::fromUtf16(c.stored).toStdString() : std::string("nothing")));
        // Empties the section so that a site saved by the case before does not become the stored
        // site of this one. The first row, for example, saves a site, and the second needs to
        // start with none.
        Settings::removeSection(defaults::kEnvironment);
        if (c.stored)
            storeSiteAndUser(QString::fromUtf16(c.stored));
        // For the rows without a stored site this is "<absent>", the text setting() gives for a
        // missing key, so a refused OK must not even create the key.
        const QString before = setting(defaults::kEnvironment, defaults::kSite61);

        testsupport::ScriptedPrompter prompter;
        auto w = open();
        w->show();
        selectSite(*w, QString::fromUtf16(c.chosen));
        if (c.entry) {
            prompter.answerInput(*c.entry ? std::optional<QString>(QString::fromUtf16(*c.entry)) : std::nullopt,
                                 QStringLiteral("Enter Admin. Password:"));
        }
        // A wrong entry is told; a cancelled box says nothing.
        const bool wrong = c.entry && *c.entry && !c.saved;
        if (wrong)
            prompter.answer(platform::Answer::OK,
                            QStringLiteral("The administrator password is not correct.\rThe site location was not changed."));
        child<QPushButton>(w.get(), "cmd_ok")->click();
        // Checked inside the loop so that a prompt that failed to appear is reported under the
        // case it belongs to. Without this, an answer left in the queue could be taken by nothing
        // and go unnoticed here.
        prompter.verifyAllUsed();
        if (wrong) {
            EXPECT_EQ(prompter.asked().back().message.icon, platform::Icon::Exclamation);
        }

        EXPECT_EQ(w->isVisible(), !c.saved);
        EXPECT_EQ(child<QComboBox>(w.get(), "cbCountry")->currentText(), QString::fromUtf16(c.selectedAfter));
        if (c.saved) {
            EXPECT_EQ(setting(defaults::kEnvironment, defaults::kSite61), TLMAIN::EncodeSiteSetting(c.chosen));
            // The flag is set for one site only, so moving from U.K. - BT to Germany has to clear
            // it.
            EXPECT_EQ(state.region.gbSiteUkBt, QStringView(c.chosen) == u"U.K. - BT");
        } else {
            EXPECT_EQ(setting(defaults::kEnvironment, defaults::kSite61), before);
        }
        if (c.entry) {
            ASSERT_FALSE(prompter.asked().empty());
            // After a wrong entry the last thing asked is the warning box, so the password prompt
            // is the last but one. After a right or cancelled entry the prompt itself is last.
            const auto &asked = prompter.asked().at(prompter.asked().size() - (wrong ? 2 : 1));
            EXPECT_TRUE(asked.input.masked);
            EXPECT_EQ(asked.input.title, QStringLiteral("Access PassWord"));
        }
        w->reject();
    }
}

// A refused entry is not remembered. With no stored site to go back to, U.K. - BT stays selected,
// so the second OK needs no new selection and simply asks again.
TEST_F(SysDefaultsTest, wrongSiteLockPasswordAsksAgainAtTheNextOk) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    selectSite(*w, QStringLiteral("U.K. - BT"));
    prompter.answerInput(QStringLiteral("nope"));
    // Only part of the message is given here; the box also says that the site location was not
    // changed.
    prompter.answer(platform::Answer::OK, QStringLiteral("The administrator password is not correct."));
    child<QPushButton>(w.get(), "cmd_ok")->click();
    EXPECT_TRUE(w->isVisible());
    prompter.answerInput(QStringLiteral("Q.W."));
    child<QPushButton>(w.get(), "cmd_ok")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(state.region.gbSiteUkBt);
    EXPECT_EQ(state.region.gsDfltRegion, QStringLiteral("U.K. - BT"));
}

// Follows the lock through a wrong entry, a cancelled prompt and the right entry, then into a
// second window. The edits are real key strokes because the lock reacts to a change of the text in
// a shown window.
TEST_F(SysDefaultsTest, maxBufferLockAsksOncePerRunAndPutsTheValueBack) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    auto *buffer = child<QLineEdit>(w.get(), "txtMaxBufferSearch");
    ASSERT_EQ(buffer->text(), QStringLiteral("1000"));

    // A wrong password puts the stored value back; putting it back asks nothing.
    prompter.answerInput(QStringLiteral("guess"), QStringLiteral("Admin. Password required:"));
    prompter.answer(platform::Answer::OK,
                    QStringLiteral("The administrator password is not correct.\rBuffer Max. was not changed."));
    // The key alone would make the field "10005" or the like; the prompt and the warning both
    // happen inside this call, and afterwards the field holds 1000 again.
    QTest::keyClick(buffer, Qt::Key_5);
    EXPECT_EQ(buffer->text(), QStringLiteral("1000"));
    // A cancelled prompt also puts the value back, but without a warning box, so no message is
    // queued.
    prompter.answerInput(std::nullopt);
    QTest::keyClick(buffer, Qt::Key_Backspace);
    EXPECT_EQ(buffer->text(), QStringLiteral("1000"));

    // The right one opens the lock for the rest of the run, in this window and the next.
    prompter.answerInput(QStringLiteral("kemsilda"));
    buffer->selectAll();
    QTest::keyClicks(buffer, QStringLiteral("2000"));
    EXPECT_EQ(buffer->text(), QStringLiteral("2000"));
    // The open lock lives in the object shared by the windows, not in the window, so it outlasts
    // the reject() below.
    EXPECT_TRUE(locks.maxBufferUnlocked);
    w->reject();
    auto next = open();
    next->show();
    auto *again = child<QLineEdit>(next.get(), "txtMaxBufferSearch");
    // No answer is queued for this window, as typing in it must not raise the prompt again.
    again->selectAll();
    QTest::keyClicks(again, QStringLiteral("3000"));
    EXPECT_EQ(again->text(), QStringLiteral("3000"));
    // Filling the field at load (hidden window) never asked either.
}

// One row of the range test: the text put into the field, the warning expected on leaving it, and
// the text the field shows afterwards.
struct BufferCase {
    const char16_t *typed;
    const char16_t *warning;   // nullptr: accepted
    const char16_t *after;
};

TEST_F(SysDefaultsTest, maxBufferIsCheckedWhenTheFieldIsLeft) {
    // The lock is opened beforehand so that changing the field in the shown window raises no
    // password prompt among the expected warnings.
    locks.maxBufferUnlocked = true;
    const std::vector<BufferCase> cases{
        {u"32676", nullptr, u"32676"},
        {u" 512 ", nullptr, u"512"},
        {u"0", nullptr, u"0"},
        {u"-5", nullptr, u"-5"},
        {u"32677", u"Buffer Max. can not exceed 32 kBytes", u"1000"},
        {u"abc", u"Buffer Max. must be numeric", u"1000"},
        {u"", u"Buffer Max. must be numeric", u"1000"},
    };
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    auto *buffer = child<QLineEdit>(w.get(), "txtMaxBufferSearch");
    // All rows use the same window. A refused value brings back 1000, the value from the load, not
    // the last accepted one: after "-5" was accepted, "32677" still gives 1000. Blanks around a
    // number are dropped, so " 512 " becomes "512".
    for (const BufferCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        buffer->setText(QString::fromUtf16(c.typed));
        if (c.warning)
            prompter.answer(Answer::OK, QString::fromUtf16(c.warning));
        // Setting the text checks nothing by itself; the check and its warning come with leaving
        // the field.
        leave(buffer);
        EXPECT_EQ(buffer->text(), QString::fromUtf16(c.after));
        if (c.warning) {
            const auto box = prompter.messages().back();
            EXPECT_EQ(box.icon, platform::Icon::Exclamation);
            EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1"));
        }
    }
    // OK checks the field too, so a value typed and confirmed with Enter is never stored unchecked.
    buffer->setText(QStringLiteral("40000"));
    prompter.answer(Answer::OK, QStringLiteral("Buffer Max. can not exceed 32 kBytes"));
    // France is not under the site lock, so the only box this OK raises is the buffer warning.
    selectSite(*w, QStringLiteral("France"));
    child<QPushButton>(w.get(), "cmd_ok")->click();
    // The warning does not stop the save: the field goes back to 1000, the window closes and 1000
    // is stored.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(setting(defaults::kEnvironment, defaults::kMaxBuffer), QStringLiteral("1000"));
}

// One site and whether the option is offered for it. With 1 stored, offered also means checked.
struct RegionOptionCase {
    const char16_t *site;
    bool offered;
};

TEST_F(SysDefaultsTest, sltCntOptionIsOfferedOutsideEuropeAndUkBt) {
    // Stored as 1 so that the check mark can be seen to come and go with the site.
    Settings::save(defaults::kUpgScreen, defaults::kPrintSLTCNT, QStringLiteral("1"));
    const std::vector<RegionOptionCase> cases{
        {u"France", false}, {u"U.K. - BT", false}, {u"Mexico", true}, {u"US", true}, {u"Japan", true}, {u"Singapore", true},
    };
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    // isVisible() is true only inside a shown window, so the comparisons below need this call.
    w->show();
    auto *box = child<QCheckBox>(w.get(), "chkSLTCNTtableInReport");
    auto *text = child<QLabel>(w.get(), "lbSLTCNTtableInReport");
    for (const RegionOptionCase &c : cases) {
        selectSite(*w, QString::fromUtf16(c.site));
        EXPECT_EQ(box->isVisible(), c.offered) << QString::fromUtf16(c.site).toStdString();
        EXPECT_EQ(text->isVisible(), c.offered);
        // A hidden option is unchecked too. The check mark goes for France and U.K. - BT and
        // returns for Mexico, so hiding the box must not lose the stored choice.
        EXPECT_EQ(box->isChecked(), c.offered);
    }
    // For a European site OK writes "0", whatever the key held.
    selectSite(*w, QStringLiteral("Germany"));
    child<QPushButton>(w.get(), "cmd_ok")->click();
    EXPECT_EQ(setting(defaults::kUpgScreen, defaults::kPrintSLTCNT), QStringLiteral("0"));
}

TEST_F(SysDefaultsTest, folderGridChangesTheFoldersAtOnce) {
    const QString chosen = folder("chosen");
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    auto *grid = child<QTableWidget>(w.get(), "grdPath");
    auto *modify = child<QPushButton>(w.get(), "cmdPathModif");

    // The titles of the folder dialog, row by row; Cancel changes nothing.
    const QStringList titles{QStringLiteral("Select the directory to save/retrieve the LOG files"),
                             QStringLiteral("Select the directory to save TLI files"),
                             QStringLiteral("Select the directory to save Summary reports"),
                             QStringLiteral("Select the directory to save Detailed Reports")};
    // A copy of the folders as loaded, used for the start directory of each dialog and to show
    // that four cancelled dialogs changed nothing.
    const auto before = state.output.gaFavouriteFolders;
    for (int row = 0; row < 4; ++row) {
        grid->setCurrentCell(row, 0);
        // An empty folder name stands for Cancel. The title is checked with it, which ties each
        // dialog to its row.
        prompter.answerFolder(QString(), titles.at(row));
        modify->click();
        EXPECT_EQ(prompter.asked().back().folder.directory, before[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(state.output.gaFavouriteFolders, before);

    // A double-click on a row opens the dialog; the choice goes into the state and the grid.
    grid->setCurrentCell(2, 1);
    prompter.answerFolder(chosen, titles.at(2));
    // Emitting the signal by hand does not move the current cell as a real double-click would, so
    // the cell is set first.
    emit grid->cellDoubleClicked(2, 1);
    EXPECT_EQ(state.output.gaFavouriteFolders[2], chosen);
    EXPECT_EQ(grid->item(2, 1)->text(), modTools::ShortenPath(chosen, sys_defaults_scr::kPathWidth));

    // The empty last row: the button is disabled by a click, and pressing it refuses.
    grid->setCurrentCell(4, 1);
    emit grid->cellClicked(4, 1);
    EXPECT_FALSE(modify->isEnabled());
    prompter.answer(Answer::OK, QStringLiteral("impossible to select this type of Reports"));
    // The double-click does not go through the disabled button, so the handler has to refuse the
    // empty row itself.
    emit grid->cellDoubleClicked(4, 1);
    EXPECT_EQ(prompter.messages().back().title, QString());   // no title: the bare program name
    grid->setCurrentCell(0, 0);
    emit grid->cellClicked(0, 0);
    EXPECT_TRUE(modify->isEnabled());

    // Cancel keeps the change for this run but does not store it.
    w->reject();
    EXPECT_EQ(state.output.gaFavouriteFolders[2], chosen);
    EXPECT_EQ(setting(defaults::kEnvironment, QStringLiteral("PathSummary61")), QStringLiteral("<absent>"));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(SysDefaultsTest, theFolderDialogStartsWithoutTheTrailingSeparatorWhileTheWindowIsDisabled) {
    // A prompter that notes whether the window could be used while the folder was asked.
    class WatchingPrompter : public testsupport::ScriptedPrompter {
    public:
        // Notes the window's state at the moment the folder is asked for, then hands over to the
        // scripted prompter so that the queued answer and the record of questions still work.
        QString folder(const platform::FolderRequest &request) override {
            windowEnabled = window && window->isEnabled();
            return ScriptedPrompter::folder(request);
        }
        // Set once the window exists, because the prompter is created first.
        QWidget *window = nullptr;
        // Starts as true, so the test fails if the folder is never asked for.
        bool windowEnabled = true;
    };
    const QString chosen = folder("chosen");
    WatchingPrompter prompter;
    auto w = open();
    w->show();
    // Written into the state after the load, so the separator is still there at the click and has
    // to be removed when the dialog is prepared.
    state.output.gaFavouriteFolders[1] = folder("tli") + u'/';
    prompter.window = w.get();
    child<QTableWidget>(w.get(), "grdPath")->setCurrentCell(1, 0);
    prompter.answerFolder(chosen, QStringLiteral("Select the directory to save TLI files"));
    child<QPushButton>(w.get(), "cmdPathModif")->click();
    EXPECT_EQ(prompter.asked().back().folder.directory, folder("tli"));
    EXPECT_FALSE(prompter.windowEnabled);
    // The window is usable again as soon as the dialog has returned.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(state.output.gaFavouriteFolders[1], chosen);
}

TEST_F(SysDefaultsTest, folderThatIsGoneIsReportedAtLoadAndReplaced) {
    const QString gone = dir.filePath(QStringLiteral("gone"));
    Settings::save(defaults::kEnvironment, QStringLiteral("PathSummary61"), gone);
    testsupport::ScriptedPrompter prompter;
    // Queued before open(), because the box appears while the window is being built.
    prompter.answer(Answer::OK, QStringLiteral("Your favorite directory for Summary Reports\r(") + gone +
                                    QStringLiteral(") is no longer available."));
    auto w = open();
    const QString documents = platform::Paths::documentsFolder();
    EXPECT_EQ(state.output.gaFavouriteFolders[2], documents);
    // The replacement is written to the settings during the load, without OK being pressed.
    EXPECT_EQ(setting(defaults::kEnvironment, QStringLiteral("PathSummary61")), documents);
}

// On a fresh install every favourite folder is the user's documents folder (home where there is
// none), never the program's hidden work folder; the window lists them so.
TEST_F(SysDefaultsTest, freshInstallListsTheDocumentsFolderNotTheWorkFolder) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    const QString documents = platform::Paths::documentsFolder();
    // With an empty documents path the comparisons below would also hold for favourite folders
    // that were never filled.
    ASSERT_FALSE(documents.isEmpty());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(state.output.gaFavouriteFolders[i], documents) << i;
        EXPECT_FALSE(state.output.gaFavouriteFolders[i].startsWith(platform::Paths::workFolder())) << i;
    }
    prompter.verifyAllUsed();
}

TEST_F(SysDefaultsTest, resetFontAppliesAtOnceButOnlyOkStoresIt) {
    // The stored font differs from the reset one in name and size, so both the change in the state
    // and the untouched setting can be told apart.
    Settings::save(defaults::kPrinter, defaults::kFontName, QStringLiteral("DejaVu Serif"));
    Settings::save(defaults::kPrinter, defaults::kFontSize, QStringLiteral("12"));
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    child<QPushButton>(w.get(), "cmd_DefaultFont")->click();
    EXPECT_EQ(state.output.gPrintFont.Name, QStringLiteral("Courier"));
    EXPECT_EQ(state.output.gPrintFont.Size, 8);
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtPrintFont")->text(), QStringLiteral("Courier"));
    // A cancelled font dialog changes nothing.
    prompter.answerFont(std::nullopt);
    child<QToolButton>(w.get(), "cmd_FontChange")->click();
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtPrintFont")->text(), QStringLiteral("Courier"));
    w->reject();
    // Cancel does not take the reset back: Courier stays in the state for this run, while the
    // settings file keeps the former font.
    EXPECT_EQ(state.output.gPrintFont.Name, QStringLiteral("Courier"));
    EXPECT_EQ(setting(defaults::kPrinter, defaults::kFontName), QStringLiteral("DejaVu Serif"));
}

// There is no stored user, hence no address to fall back on. The name and the company are
// accepted, then each allowed attempt at the address fails, and the last failure ends the program.
TEST_F(SysDefaultsTest, userDetailsWithoutAValidAddressEndTheProgram) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    prompter.answerInput(QStringLiteral("Ann")).answerInput(QStringLiteral("Co"));
    for (int i = 0; i < clsUser::kEmailAttempts; ++i)
        prompter.answerInput(QStringLiteral("not-an-address"));
    prompter.answer(Answer::OK, QStringLiteral("Trelvane requires you enter a valid email address\r") + clsUser::EmailRule() +
                                    QStringLiteral("\rTrelvane will now exit"));
    child<QPushButton>(w.get(), "cmdUserModif")->click();
    // The fixture records the exit code, so the test goes on after the end of the program. It is 0
    // here and 1 when the site list cannot be read.
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(prompter.messages().back().title, QString());
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Critical);
    // Nothing was written.
    EXPECT_EQ(setting(defaults::kEnvironment, defaults::kUserName), QStringLiteral("<absent>"));
}

TEST_F(SysDefaultsTest, userWithAValidAddressKeepsItWhateverTheChangeDoes) {
    struct Case {
        const char *name;
        // Queues the answers for one case; it runs after the window is open and before the button
        // is clicked.
        std::function<void(testsupport::ScriptedPrompter &)> script;
        const char16_t *nameAfter;
    };
    const std::vector<Case> cases{
        {"every prompt cancelled",
         [](testsupport::ScriptedPrompter &p) { p.answerInput(std::nullopt).answerInput(std::nullopt).answerInput(std::nullopt); },
         u"Ann Example"},
        {"six invalid addresses",
         [](testsupport::ScriptedPrompter &p) {
             // The name is accepted and the company prompt cancelled, so the name changes, the
             // company stays, and after the failed attempts the former address is kept with a
             // warning instead of an exit.
             p.answerInput(QStringLiteral("Ann E.")).answerInput(std::nullopt);
             for (int i = 0; i < clsUser::kEmailAttempts; ++i)
                 p.answerInput(QStringLiteral("not-an-address"));
             p.answer(Answer::OK, QStringLiteral("The email address entered is not valid.\rThe address has no \"@\".\r") +
                                      clsUser::EmailRule() + QStringLiteral("\rYour email address stays ann@example.org"));
         },
         u"Ann E."},
    };
    // Stored once for both cases: each ends with reject(), which writes no user details, so the
    // second case loads the same user again.
    storeSiteAndUser(QStringLiteral("France"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompter prompter;
        auto w = open();
        w->show();
        c.script(prompter);
        child<QPushButton>(w.get(), "cmdUserModif")->click();
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->user().sEmailAddress, QStringLiteral("ann@example.org"));
        EXPECT_EQ(w->user().sName, QString::fromUtf16(c.nameAfter));
        EXPECT_EQ(w->user().sCompanyName, QStringLiteral("Example Ltd"));
        w->reject();
    }
}

TEST_F(SysDefaultsTest, longUserDetailsAreShortenedWithoutScrollBars) {
    const QString longName = QStringLiteral("Anna-Maria Example-Longname of the Department of Very Long Names");
    storeSiteAndUser(QStringLiteral("France"), QStringLiteral("anna-maria.example-longname@departments.example.org"));
    // Follows storeSiteAndUser(), which stores a name of its own that this one has to replace.
    Settings::save(defaults::kEnvironment, defaults::kUserName, longName);
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    // Lets the layout settle, since the shortening and the checks below depend on the real width
    // of the box.
    QApplication::processEvents();
    auto *box = child<QPlainTextEdit>(w.get(), "txtUserDetails");
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    const QStringList lines = box->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();   // elided
    EXPECT_EQ(lines[1], QStringLiteral("Example Ltd"));
    // Each line must fit the inner width, the address included; that is what keeps the horizontal
    // scroll bar away.
    for (const QString &line : lines)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(line), box->viewport()->width());
    // The full text stays reachable in the tool tip, so nothing is lost by the shortening.
    EXPECT_EQ(box->toolTip(),
              longName + QStringLiteral("\nExample Ltd\nanna-maria.example-longname@departments.example.org"));
}

TEST_F(SysDefaultsTest, unreadableSiteListEndsTheProgram) {
    // Points to a folder that does not exist, and is set before open() because the list is read
    // while the window is built.
    state.env.gsMainDbPath = dir.filePath(QStringLiteral("missing/TLMain61.mdb"));
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Could not find file"));
    auto w = open();
    // The window object is still completed after the failure, so callers have to look at
    // siteListEmpty() before they use the list.
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Exclamation);
    EXPECT_TRUE(w->siteListEmpty());
    EXPECT_FALSE(state.env.gbDatabaseOpen);
}

TEST_F(SysDefaultsTest, cancelAndCloseBoxWriteNothing) {
    storeSiteAndUser(QStringLiteral("France"));
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    selectSite(*w, QStringLiteral("Japan"));
    child<QLineEdit>(w.get(), "outputext")->setText(QStringLiteral("ABC"));
    child<QPushButton>(w.get(), "cmd_cancel")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    // The same window is shown again with Japan and ABC still in its fields, so the close box is
    // tested with unsaved changes too.
    w->show();
    w->close();   // the close box
    EXPECT_EQ(setting(defaults::kEnvironment, defaults::kSite61), TLMAIN::EncodeSiteSetting(u"France"));
    EXPECT_EQ(setting(defaults::kEnvironment, defaults::kDfltExt), QStringLiteral("<absent>"));
    EXPECT_EQ(state.region.gsDfltSiteLocation, QStringLiteral("France"));
    // One refresh for Cancel and one for the close box, although neither stored anything.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(SysDefaultsTest, startupShowingReportsHowItEnded) {
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    // showModal() does not return until the window ends, so the clicks are queued first and run in
    // its event loop. The window is the timer's context, so the call is dropped if the window is
    // gone.
    QTimer::singleShot(0, w.get(), [&] {
        selectSite(*w, QStringLiteral("Spain"));
        child<QPushButton>(w.get(), "cmd_ok")->click();
    });
    EXPECT_EQ(w->showModal(), shell::DefaultsOutcome::Saved);
    auto again = open();
    QTimer::singleShot(0, again.get(), [&] { child<QPushButton>(again.get(), "cmd_cancel")->click(); });
    EXPECT_EQ(again->showModal(), shell::DefaultsOutcome::Closed);
}

// OK with the settings on a really full disk: the box names the settings file and the cause.
TEST_F(SysDefaultsTest, settingsThatCannotBeSavedAreToldWithTheirCause) {
    const testsupport::SmallDisk disk(64, 32);
    // Mounting can fail where the test runs, for example for lack of rights; the test is then
    // skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    testsupport::ScriptedPrompter prompter;
    auto w = open();
    w->show();
    QApplication::processEvents();
    selectSite(*w, QStringLiteral("Japan"));
    // The settings move to the small disk after the window has loaded and before the disk is
    // filled. Declared after the disk, this object is destroyed first, so the settings folder is
    // switched back while the disk still exists.
    const platform::ScopedSettingsFolder full(disk.folder(QStringLiteral("settings")));
    disk.fillCompletely();
    // filePath() is called after the switch, so the expected message names the file on the full
    // disk.
    prompter.answer(platform::Answer::OK, QStringLiteral("The settings could not be saved to ") + Settings::filePath() +
                                              QStringLiteral(" (the disk is full)"));
    child<QPushButton>(w.get(), "cmd_ok")->click();
}

}  // namespace
