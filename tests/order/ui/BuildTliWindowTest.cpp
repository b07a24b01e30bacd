// The manual order builder on the offscreen platform, driven through its objectNames, over copies
// of the delivered reference databases: the lists and presets of a new window, the values that
// follow a choice, the entry checks with their findings, and a save through a scripted dialog.
#include "order/ui/frmBuildTLI.h"

#include "order/ManualEntryChecks.h"
#include "order/OrderFile.h"
#include "platform/ComponentErrors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Version.h"
#include "platform/db/Database.h"
#include "platform/db/Password.h"
#include "refdata/RefDatabases.h"
#include "shell/User.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/PrintTexts.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using order::ui::BuildTliWindow;
using testsupport::ScriptedPrompter;

namespace {

// Returns the texts in list order, so the comparisons below check the order as well as the
// content.
QStringList Items(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A choice of the form's fields; an empty text leaves the field alone.
struct Entries {
    QString release, generic, type, cpu, desired;
    // There is no value for "leave alone" here: fill sets the check box each time, so default
    // Entries untick it.
    bool fnf = false;
};

// Gives each test its own user folder, settings folder and database copies, and a window built
// over state_. A test that needs another state changes state_ or a database copy first and then
// calls open() for a new window.
class BuildTliWindowTest : public ::testing::Test {
protected:
    // The folders, paths and database copies have to be in place before open(), because the window
    // fills its lists from the databases while it is being built.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Held in an optional because the folder can be redirected only here, once dir_ is known
        // to be valid.
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        state_.env.gsAppTitle = platform::AppTitle();
        refdata::SetDatabasePaths(state_.env, dir_.filePath(QStringLiteral("TLFiles")));
        QDir().mkpath(dir_.filePath(QStringLiteral("TLFiles")));
        // The tests work on copies because runSql changes tables, and the installed files must
        // stay as they are.
        for (const QString &file : {refdata::MainDbFile(), refdata::ScriptsDbFile()}) {
            const QString copy = dir_.filePath(QStringLiteral("TLFiles/") + file);
            ASSERT_TRUE(QFile::copy(platform::Paths::installFile(QStringLiteral("TLFiles/") + file), copy));
            // QFile::copy carries the permissions over, so a copy of a read-only file would be
            // read-only too and runSql could not write to it.
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        // A region without the US limits: 197 and DSN International pass here, so tests that do
        // not care about the region are not stopped by them.
        state_.region.gsDfltSiteLocation = QStringLiteral("France");
        open();
    }

    // Replaces the window instead of closing it, so the question about unsaved entries does not
    // come up. The new window is built before the old one is destroyed.
    void open() {
        window_ = std::make_unique<BuildTliWindow>(state_);
        // The time is fixed because the saved file is compared byte for byte with one made for the
        // same moment.
        window_->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 59)); });
    }

    template <typename T>
    T *w(const QString &name) const {
        // Finds the widget by its type and objectName, so a renamed widget or one of another class
        // counts as missing. EXPECT is used because ASSERT does not compile in a function that
        // returns a value.
        T *child = window_->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QComboBox *combo(const char *name) const { return w<QComboBox>(QString::fromLatin1(name)); }
    QLineEdit *box(const char *name) const { return w<QLineEdit>(QString::fromLatin1(name)); }
    void choose(const char *name, const QString &text) const {
        QComboBox *c = combo(name);
        // A text that is not in the list ends choose but not the calling test. Checking the index
        // matters, since setCurrentIndex(-1) would silently clear the choice.
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << name << " offers " << text.toStdString();
        c->setCurrentIndex(index);
    }
    // Sets the fields through their widgets, so the values that follow a choice, such as the media
    // type or the engineering code, are filled in by the window itself.
    void fill(const Entries &e) const {
        if (!e.release.isEmpty())
            choose("cboRelease", e.release);
        if (!e.generic.isEmpty())
            choose("cboGeneric", e.generic);
        if (!e.type.isEmpty())
            choose("cboSystemType", e.type);
        if (!e.cpu.isEmpty())
            choose("cboCPUProcessor", e.cpu);
        if (!e.desired.isEmpty())
            choose("cboDesiredServiceLevel", e.desired);
        w<QCheckBox>(QStringLiteral("chkFNF"))->setChecked(e.fnf);
    }
    // Returns the lines of the result list from top to bottom, the heading first.
    QStringList findings() const {
        QStringList lines;
        const QListWidget *list = w<QListWidget>(QStringLiteral("lstCheckResult"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    QStringList visibleMarkers() const {
        QStringList names;
        // isHidden is asked because most tests never show the window: isVisible would then be
        // false for each marker, whereas isHidden still tells whether the marker itself was
        // hidden.
        for (const QLabel *pic : window_->findChildren<QLabel *>())
            if (pic->objectName().startsWith(u"pic") && !pic->isHidden())
                names << pic->objectName();
        // Sorted so that the order of the widgets in the window does not matter. Expected marker
        // lists therefore have to be written in alphabetical order.
        names.sort();
        return names;
    }
    bool saveEnabled() const { return w<QPushButton>(QStringLiteral("cmdSaveAs"))->isEnabled(); }
    // Uses isHidden for the same reason as visibleMarkers: the answer also holds for a window that
    // is not shown.
    bool errorsShown() const { return !w<QGroupBox>(QStringLiteral("fraErrorsList"))->isHidden(); }
    // sendEvent delivers the key before it returns, so the effect can be checked on the next line.
    // Return carries the "\r" a keyboard would send, and other keys carry no text.
    void press(QWidget *target, int key) const {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QCoreApplication::sendEvent(target, &event);
    }
    // The connection ends with this function, so the change is complete before a window opened
    // afterwards reads the table.
    void runSql(const QString &file, const QString &sql) const {
        platform::db::Database db(dir_.filePath(QStringLiteral("TLFiles/") + file), platform::db::Access::ReadWrite,
                                  platform::db::DefaultDatabasePassword());
        db.executeScript(sql);
    }

    // Members are destroyed in reverse order: the window goes first, then the state and the
    // prompter, and this folder last, when nothing in the fixture uses it any more.
    QTemporaryDir dir_;
    std::optional<platform::ScopedUserFolders> folders_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    // Answers are queued here before the action that asks for them. Afterwards asked(), messages()
    // and pending() tell what was asked and whether an answer is left over.
    ScriptedPrompter prompter_;
    LoadState state_;
    std::unique_ptr<BuildTliWindow> window_;
};

// A consistent small system on the mini chassis.
const Entries kMini{QStringLiteral("25"), QStringLiteral("2111"), QStringLiteral("Vanta 34C Mini"), QStringLiteral("MSC"),
                    QStringLiteral("Enhanced")};

}  // namespace

// Pins the contents and order of the lists, the presets and which fields are disabled, before
// anything is chosen.
TEST_F(BuildTliWindowTest, newWindowOffersEveryChoiceAndNothingChosen) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Create TLI File - New"));
    EXPECT_EQ(Items(combo("cboRelease")).join(u' '), QStringLiteral("15 16 17 18 19 20 21 22 23 24 25"));
    // The issue is a two-digit text, 00 to 99, so single digits carry a leading zero.
    const QStringList issues = Items(combo("cboIssue"));
    EXPECT_EQ(issues.size(), 100);
    EXPECT_EQ(issues.first(), QStringLiteral("00"));
    EXPECT_EQ(issues.last(), QStringLiteral("99"));
    EXPECT_EQ(Items(combo("cboGeneric")).join(u' '),
              QStringLiteral("1111 1211 1311 1411 1611 1711 1811 1911 2111 2211 2311 2411 2511 2611 2711 2811 2911 "
                             "3011 3111 3211 3311"));
    EXPECT_EQ(Items(combo("cboSystemType")).join(u','),
              QStringLiteral("43A,NT,Vanta 34,Vanta 34C,Vanta 34E,Vanta 34C Mini,Vanta 43,Vanta 43E,Vanta 56,"
                             "Vanta 56C,Vanta 67,Vanta 67C,Vanta 78,Vanta 89,Vanta 89C,RT,ST,STE,XT"));
    EXPECT_EQ(Items(combo("cboCPUProcessor")).join(u','),
              QStringLiteral("68030,68040,68060,68060E,CP PII,N/A,Vanta 34/34E CPU,MSC,SSC"));
    const QString levels = QStringLiteral("Entry,Basic,Standard,Enhanced,Advanced,Complete");
    EXPECT_EQ(Items(combo("cboDesiredServiceLevel")).join(u','), levels);
    EXPECT_EQ(Items(combo("cboDetectedServiceLevel")).join(u','), levels);
    EXPECT_EQ(Items(combo("cboInstalledServiceLevel")).join(u','), levels);
    // The shown text is not one of the six levels in the list: it is a preset that stands apart
    // from the items.
    EXPECT_EQ(combo("cboInstalledServiceLevel")->currentText(), QStringLiteral("Not Available"));
    EXPECT_EQ(Items(combo("cboMediaType")).join(u','), QStringLiteral("Floppy Disk,CD ROM,indeterminate,N/A"));
    for (const char *name : {"cboRelease", "cboIssue", "cboGeneric", "cboSystemType", "cboCPUProcessor",
                             "cboCPUEngCode", "cboMediaType", "cboDesiredServiceLevel", "cboDetectedServiceLevel"}) {
        EXPECT_TRUE(combo(name)->currentText().isEmpty()) << name;
    }
    // These four are not for the user to set: the code follows the CPU, the media type follows
    // release and system type, the detected level follows the desired one, and the installed level
    // keeps its preset.
    for (const char *name : {"cboCPUEngCode", "cboMediaType", "cboDetectedServiceLevel", "cboInstalledServiceLevel"})
        EXPECT_FALSE(combo(name)->isEnabled()) << name;
    EXPECT_TRUE(w<QRadioButton>(QStringLiteral("optDSN(0)"))->isChecked());
    EXPECT_FALSE(w<QCheckBox>(QStringLiteral("chkFNF"))->isChecked());
    // A disabled box must show 0 and an enabled one must be empty. The count keeps the loop from
    // passing when no box is disabled or too many are.
    int fixed = 0;
    for (const frmBuildTLI::IsmBox &ism : frmBuildTLI::IsmBoxes()) {
        const QLineEdit *b = box(ism.box);
        if (!b->isEnabled()) {
            EXPECT_EQ(b->text(), QStringLiteral("0")) << ism.box;
            ++fixed;
        } else {
            EXPECT_TRUE(b->text().isEmpty()) << ism.box;
        }
        EXPECT_NE(window_->findChild<QLabel *>(QString::fromLatin1(ism.marker)), nullptr) << ism.marker;
    }
    EXPECT_EQ(fixed, 5);
    EXPECT_TRUE(visibleMarkers().isEmpty());
    EXPECT_FALSE(errorsShown());
    // Save is offered although nothing has been checked yet, because the button runs the check
    // itself before it asks for a file.
    EXPECT_TRUE(saveEnabled());
}

// The service levels come from the main database, so a path without a file leaves those lists
// empty. The preset of the installed level does not depend on it.
TEST_F(BuildTliWindowTest, serviceLevelsFailingToReadLeaveTheListsEmpty) {
    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    open();  // no message
    EXPECT_EQ(combo("cboDesiredServiceLevel")->count(), 0);
    EXPECT_EQ(combo("cboInstalledServiceLevel")->currentText(), QStringLiteral("Not Available"));
}

// On Vanta 89C the release decides: 22 gives a floppy disk, 23 is indeterminate and 24 gives a CD
// ROM. The two Vanta 34 types give N/A for each release tried. A null pointer leaves that field
// unchosen.
TEST_F(BuildTliWindowTest, mediaTypeFollowsReleaseAndSystemType) {
    const struct {
        const char *release;
        const char *type;
        const char *media;
    } cases[] = {
        {"22", nullptr, "N/A"},  // no system type yet
        {nullptr, "Vanta 89C", ""},
        {"25", "Vanta 34", "N/A"},
        {"22", "Vanta 89C", "Floppy Disk"},
        {"23", "Vanta 89C", "indeterminate"},
        {"24", "Vanta 89C", "CD ROM"},
        {"15", "Vanta 34C Mini", "N/A"},
        {"25", "Vanta 34C Mini", "N/A"},
    };
    for (const auto &c : cases) {
        // A missing choice is traced as "-", since a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.release ? c.release : "-") + " " + (c.type ? c.type : "-"));
        open();
        if (c.release)
            choose("cboRelease", QString::fromLatin1(c.release));
        if (c.type)
            choose("cboSystemType", QString::fromLatin1(c.type));
        // A row with a type but no release expects N/A whatever its media column holds, which
        // applies to the second row.
        EXPECT_EQ(combo("cboMediaType")->currentText(), QString::fromLatin1(c.type && !c.release ? "N/A" : c.media));
    }
    // The release chosen first, then the system type: the media type follows the release.
    open();
    choose("cboRelease", QStringLiteral("22"));
    EXPECT_EQ(combo("cboMediaType")->currentText(), QStringLiteral("N/A"));
    choose("cboSystemType", QStringLiteral("Vanta 89"));
    EXPECT_EQ(combo("cboMediaType")->currentText(), QStringLiteral("Floppy Disk"));
}

// The CPUs are chosen one after another in the same window, so each code must replace the one
// before it.
TEST_F(BuildTliWindowTest, engineeringCodeOfEveryCpu) {
    const char *codes[][2] = {{"68030", "KX2P22"},  {"68040", "KX5P75"}, {"68060", "KX8P74"},
                              {"68060E", "KX8P46"}, {"CP PII", "L4374152"}, {"N/A", "N/A"},
                              {"Vanta 34/34E CPU", "N/A"}, {"MSC", "KXPM50"}, {"SSC", "KXPM94"}};
    for (const auto &c : codes) {
        choose("cboCPUProcessor", QString::fromLatin1(c[0]));
        EXPECT_EQ(combo("cboCPUEngCode")->currentText(), QString::fromLatin1(c[1])) << c[0];
    }
}

// The second level shows that the detected level follows each change and not just the first
// choice, while the installed level does not move.
TEST_F(BuildTliWindowTest, detectedLevelFollowsDesiredAndInstalledStaysNotAvailable) {
    for (const char *level : {"Enhanced", "Entry"}) {
        choose("cboDesiredServiceLevel", QString::fromLatin1(level));
        EXPECT_EQ(combo("cboDetectedServiceLevel")->currentText(), QString::fromLatin1(level));
        EXPECT_EQ(combo("cboInstalledServiceLevel")->currentText(), QStringLiteral("Not Available"));
    }
}

TEST_F(BuildTliWindowTest, enterTogglesTheCheckBoxesAndAReopenedWindowIsClean) {
    for (const char *name : {"chkFNF", "chkOptional22", "chkOptional57", "chkOptional197", "chkOptional248",
                             "chkOptional405"}) {
        QCheckBox *box = w<QCheckBox>(QString::fromLatin1(name));
        press(box, Qt::Key_Return);
        EXPECT_TRUE(box->isChecked()) << name;
        press(box, Qt::Key_Enter);
        EXPECT_FALSE(box->isChecked()) << name;
        // The third key press leaves the box ticked, so the new window opened below has something
        // it could wrongly take over.
        press(box, Qt::Key_Return);
    }
    fill(kMini);
    w<QRadioButton>(QStringLiteral("optDSN(2)"))->click();
    box("txtAnalogUserISMs")->setText(QStringLiteral("12"));
    // The new window uses the same state_, so empty fields here show that entries are not kept in
    // it.
    open();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Create TLI File - New"));
    EXPECT_TRUE(w<QRadioButton>(QStringLiteral("optDSN(0)"))->isChecked());
    EXPECT_FALSE(w<QCheckBox>(QStringLiteral("chkFNF"))->isChecked());
    EXPECT_FALSE(w<QCheckBox>(QStringLiteral("chkOptional197"))->isChecked());
    EXPECT_TRUE(combo("cboSystemType")->currentText().isEmpty());
    EXPECT_TRUE(box("txtAnalogUserISMs")->text().isEmpty());
}

TEST_F(BuildTliWindowTest, requiredFieldsStopTheCheck) {
    // The lines stand in the order in which the check lists them, the markers in alphabetical
    // order and spelled like the objectNames. Media Type is missing in the last case alone,
    // because choosing a system type already sets the media type to N/A.
    const struct {
        const char *name;
        Entries entries;
        QStringList lines;
        QStringList markers;
    } cases[] = {
        {"release and CPU missing",
         {QString(), QStringLiteral("2111"), QStringLiteral("Vanta 34C Mini"), QString(), QStringLiteral("Enhanced")},
         {QStringLiteral("~~~ The following information are required to proceed: ~~~"),
          QStringLiteral("S\\w Release is missing"), QStringLiteral("CPU Processor is missing")},
         {QStringLiteral("picCPUProcesor"), QStringLiteral("picRelease")}},
        {"only a system type",
         {QString(), QString(), QStringLiteral("Vanta 89"), QString(), QString()},
         {QStringLiteral("~~~ The following information are required to proceed: ~~~"),
          QStringLiteral("S\\w Release is missing"), QStringLiteral("System generic is missing"),
          QStringLiteral("CPU Processor is missing"), QStringLiteral("Desired s\\w service level is missing")},
         {QStringLiteral("picCPUProcesor"), QStringLiteral("picDesiredFeatureSet"), QStringLiteral("picGeneric"),
          QStringLiteral("picRelease")}},
        {"nothing chosen",
         {},
         {QStringLiteral("~~~ The following information are required to proceed: ~~~"),
          QStringLiteral("S\\w Release is missing"), QStringLiteral("System generic is missing"),
          QStringLiteral("System Type is missing"), QStringLiteral("CPU Processor is missing"),
          QStringLiteral("Media Type is missing"), QStringLiteral("Desired s\\w service level is missing")},
         {QStringLiteral("picCPUProcesor"), QStringLiteral("picDesiredFeatureSet"), QStringLiteral("picGeneric"),
          QStringLiteral("picMediaType"), QStringLiteral("picRelease"), QStringLiteral("picSystemType")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        fill(c.entries);
        // Far above the limit of 400 on the mini chassis. Since no line reports it, the check must
        // have stopped at the missing fields.
        box("txtAnalogUserISMs")->setText(QStringLiteral("999999"));  // no limit check runs
        EXPECT_FALSE(window_->CheckEntries());
        EXPECT_EQ(findings(), c.lines);
        EXPECT_EQ(visibleMarkers(), c.markers);
        EXPECT_TRUE(errorsShown());
        EXPECT_FALSE(saveEnabled());
    }
}

// CheckEntries writes the number it read back into each box. Text without a number and an empty
// box become 0, leading zeros and blanks go, and a fraction stays.
TEST_F(BuildTliWindowTest, boxesAreRewrittenAsTheirLeadingNumbers) {
    fill(kMini);
    const char *cases[][2] = {{"abc", "0"}, {"12xy", "12"}, {"007", "7"}, {"", "0"}, {" 1 2", "12"}, {"1.5", "1.5"}};
    const char *boxes[] = {"txtAnalogUserISMs", "txtDigitalUserISMs", "txtIPUserISMs", "txtDECTUserISMs",
                           "txtACDAgentISMs", "txtCLASSISMs"};
    // Case i goes into box i, so both arrays need the same length, here six. The results are all
    // small enough to pass the limits, which is why the check returns true.
    for (size_t i = 0; i < std::size(cases); ++i)
        box(boxes[i])->setText(QString::fromLatin1(cases[i][0]));
    EXPECT_TRUE(window_->CheckEntries());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(box(boxes[i])->text(), QString::fromLatin1(cases[i][1])) << cases[i][0];
}

TEST_F(BuildTliWindowTest, valuesAboveTheirLimitsAreListedInRowOrder) {
    // The mini chassis allows 400 analogue, 400 digital and 100 AST.
    fill(kMini);
    // Exactly the limit: 400 of 400 is still accepted, while 401 below is not.
    box("txtAnalogUserISMs")->setText(QStringLiteral("400"));
    EXPECT_TRUE(window_->CheckEntries());
    EXPECT_FALSE(errorsShown());

    // AST is filled before digital, yet digital is reported first. The findings follow the rows of
    // the form and not the order of entry.
    box("txtASTISMs")->setText(QStringLiteral("101"));
    box("txtDigitalUserISMs")->setText(QStringLiteral("401"));
    EXPECT_FALSE(window_->CheckEntries());
    EXPECT_EQ(findings(), (QStringList{QStringLiteral("~~~ The following ISMs contains incorrect values: ~~~"),
                                       QStringLiteral("DIGITAL TELEPHONES ISM limit = 400 (is equal to 401)"),
                                       QStringLiteral("AST ISM limit = 100 (is equal to 101)")}));
    EXPECT_EQ(visibleMarkers(), (QStringList{QStringLiteral("picASTISM"), QStringLiteral("picDigitalISM")}));

    // The same values on the larger chassis pass.
    choose("cboCPUProcessor", QStringLiteral("SSC"));
    // Nothing but the CPU has changed since the failed check, so the limits depend on it and are
    // looked up again at each check.
    EXPECT_TRUE(window_->CheckEntries());
}

// A limit that is not a number and a limit without a row both stop the check with a critical
// message, each with its own text.
TEST_F(BuildTliWindowTest, aMissingOrUnsetLimitStopsTheCheckWithItsBox) {
    const struct {
        const char *sql;
        const char *text;
    } cases[] = {
        {"UPDATE ISM_DEFAULT SET MAX_LIMIT = 'N/A' WHERE ISM_NAME = 'PCA'",
         "ISM Limit for PCA is not set in the database\rPlease contact your local Trelvane support for assistance"},
        {"DELETE FROM ISM_DEFAULT WHERE ISM_NAME = 'SURVIVABILITY' AND TARGET_SYSTEM_TYPE = 'VANTA34CMINI'",
         "Reading ISM Limits from the database\rPlease contact your local Trelvane support for assistance"},
    };
    // Row 12 (SURVIVABILITY) is read before row 13 (PCA): the second case meets the missing row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // The change stays in the copy for the rest of the test, so the second case runs with the
        // PCA limit still unset.
        runSql(refdata::ScriptsDbFile(), QString::fromLatin1(c.sql));
        open();
        fill(kMini);
        // Above the limit of 400 and so a finding in a normal check. The empty list below shows
        // that a stopped check reports nothing it had found so far.
        box("txtDigitalUserISMs")->setText(QStringLiteral("401"));
        // Queued before the click, since the message is asked for and answered while click() is
        // still running.
        prompter_.answer(platform::Answer::OK, QString::fromLatin1(c.text));
        w<QPushButton>(QStringLiteral("cmdCheck"))->click();  // ends silently after the box
        // From here to the end of the block, box means this message and hides the helper of the
        // same name.
        const platform::MessageRequest box = prompter_.messages().back();
        EXPECT_EQ(box.icon, platform::Icon::Critical);
        EXPECT_EQ(box.title, state_.env.gsAppTitle);
        EXPECT_TRUE(findings().isEmpty());
        EXPECT_FALSE(errorsShown());
        // The stopped check gave no verdict, so the button stays as it was in the new window.
        EXPECT_TRUE(saveEnabled());
        EXPECT_TRUE(visibleMarkers().isEmpty());
    }
}

// Runs each set of choices in a new window and compares the result, the lines and the markers. The
// check gathers the broken rules instead of stopping at the first: the case with three machines
// yields four lines.
TEST_F(BuildTliWindowTest, informationRules) {
    const QString header = QStringLiteral("~~~ The following Information are not valid: ~~~");
    const struct {
        const char *name;
        Entries entries;
        const char *site;
        // The number in the objectName, as in optDSN(2). In the US 2 is refused and 0 is not.
        int dsn;
        // The objectNames of the optional features to tick. 197 is refused for the US but accepted
        // for France, so the rule depends on the region and not on the feature alone.
        QStringList ticked;
        QStringList lines;
        QStringList markers;
    } cases[] = {
        {"FNF on a small release and type",
         {QStringLiteral("23"), QStringLiteral("1211"), QStringLiteral("Vanta 78"), QString(), QStringLiteral("Entry"), true},
         "France",
         0,
         {},
         {header, QStringLiteral("System Type does not support 'FNF'"), QStringLiteral("S\\W Release does not support 'FNF'")},
         {QStringLiteral("picFNF"), QStringLiteral("picRelease"), QStringLiteral("picSystemType")}},
        {"SSC with Vanta 34",
         {QStringLiteral("25"), QStringLiteral("2111"), QStringLiteral("Vanta 34"), QStringLiteral("SSC"),
          QStringLiteral("Entry")},
         "France",
         0,
         {},
         {header, QStringLiteral("This System type only support CPU = 68020, N/A, N/A"),
          QStringLiteral("This CPU is only applicable to System type VANTA 34C, Vanta 34C Mini")},
         {QStringLiteral("picCPUProcesor"), QStringLiteral("picSystemType")}},
        {"a large system whose choices agree",
         {QStringLiteral("24"), QStringLiteral("2611"), QStringLiteral("Vanta 89"), QStringLiteral("68060E"),
          QStringLiteral("Entry"), true},
         "France", 0, {}, {}, {}},
        {"generic, system type and CPU of three machines",
         {QStringLiteral("24"), QStringLiteral("2611"), QStringLiteral("Vanta 78"), QStringLiteral("68060"),
          QStringLiteral("Entry")},
         "France",
         0,
         {},
         {header, QStringLiteral("This Generic can only be Vanta 89"),
          QStringLiteral("This System Type can only have Generic 12, 16, 27, 32"),
          QStringLiteral("This Generic only support CPU = 68060E"),
          QStringLiteral("This CPU is only applicable to Generic = 24, 27, 31")},
         {QStringLiteral("picCPUProcesor"), QStringLiteral("picGeneric"), QStringLiteral("picSystemType")}},
        {"US with 197 and International",
         kMini,
         "US",
         2,
         {QStringLiteral("chkOptional197")},
         {header, QStringLiteral("Optional feature 197 can not be selected in your region"),
          QStringLiteral("DSN International can not be selected in your region")},
         {QStringLiteral("picDSN"), QStringLiteral("picOptionalFeatures")}},
        {"Canada with the other features and NA", kMini, "Canada", 1,
         {QStringLiteral("chkOptional22"), QStringLiteral("chkOptional57"), QStringLiteral("chkOptional248"),
          QStringLiteral("chkOptional405")},
         {}, {}},
        {"US with the other features and International", kMini, "US", 0,
         {QStringLiteral("chkOptional22"), QStringLiteral("chkOptional57"), QStringLiteral("chkOptional248"),
          QStringLiteral("chkOptional405")},
         {}, {}},
        {"France with 197 and International", kMini, "France", 2, {QStringLiteral("chkOptional197")}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), so that the window is built for this region.
        state_.region.gsDfltSiteLocation = QString::fromLatin1(c.site);
        open();
        fill(c.entries);
        // Applies to the first case, which leaves the CPU out. Without one the check would stop at
        // the required fields and never reach these rules.
        if (c.entries.cpu.isEmpty())
            choose("cboCPUProcessor", QStringLiteral("68040"));
        w<QRadioButton>(QStringLiteral("optDSN(%1)").arg(c.dsn))->click();
        for (const QString &name : c.ticked)
            w<QCheckBox>(name)->setChecked(true);
        // The expected result is derived from the expected lines: the check passes exactly when
        // none are due.
        EXPECT_EQ(window_->CheckEntries(), c.lines.isEmpty());
        EXPECT_EQ(findings(), c.lines);
        EXPECT_EQ(visibleMarkers(), c.markers);
    }
}

TEST_F(BuildTliWindowTest, aDatabaseFailureReportsTheVersionRulesThatReadIt) {
    // The main database is made unreadable while the scripts database stays in place.
    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    open();
    // The desired level is left out because its list is empty without the database, and choose
    // would fail on it. It is typed in below so that the required fields are complete.
    fill({kMini.release, kMini.generic, kMini.type, kMini.cpu, QString()});
    combo("cboDesiredServiceLevel")->setEditable(true);  // no list to choose from
    combo("cboDesiredServiceLevel")->setEditText(QStringLiteral("Enhanced"));
    EXPECT_FALSE(window_->CheckEntries());
    // The rules of machine type 21, the mini CPU and the mini chassis need no table.
    EXPECT_EQ(findings(), (QStringList{QStringLiteral("~~~ The following Information are not valid: ~~~"),
                                       QStringLiteral("This Generic can only be "),
                                       QStringLiteral("This System Type can only have Generic ")}));
    // No message appears here, unlike for a missing limit: the failure shows only as broken rules
    // in the list.
    EXPECT_TRUE(prompter_.asked().empty());
}

// FNF is not allowed on the mini chassis, which makes the first check fail. Unticking it does not
// enable the button again: it takes another check.
TEST_F(BuildTliWindowTest, saveAsStaysDisabledUntilACleanCheck) {
    fill(kMini);
    w<QCheckBox>(QStringLiteral("chkFNF"))->setChecked(true);
    w<QPushButton>(QStringLiteral("cmdCheck"))->click();
    EXPECT_FALSE(saveEnabled());
    w<QCheckBox>(QStringLiteral("chkFNF"))->setChecked(false);
    EXPECT_FALSE(saveEnabled());  // changing a field clears nothing
    EXPECT_TRUE(errorsShown());
    w<QPushButton>(QStringLiteral("cmdCheck"))->click();
    EXPECT_TRUE(saveEnabled());
    EXPECT_FALSE(errorsShown());
    EXPECT_TRUE(visibleMarkers().isEmpty());
}

TEST_F(BuildTliWindowTest, listTooltipFollowsTheClickedLine) {
    w<QPushButton>(QStringLiteral("cmdCheck"))->click();
    QListWidget *list = w<QListWidget>(QStringLiteral("lstCheckResult"));
    ASSERT_GT(list->count(), 2);
    // The signal is emitted directly, which avoids having to aim a mouse click at a line.
    emit list->itemClicked(list->item(2));
    EXPECT_EQ(list->toolTip(), list->item(2)->text());
}

// Saves through the window and compares the file with one built from hand-filled boxes by the same
// report function. The comparison therefore tests what the window collects and passes on, not the
// file format.
TEST_F(BuildTliWindowTest, saveAsWritesTheManualFileOfTheEntries) {
    auto user = std::make_shared<clsUser>();
    user->sName = QStringLiteral("Ann Smith");
    user->sCompanyName = QStringLiteral("Acme");
    user->sEmailAddress = QStringLiteral("ann@example.com");
    state_.env.goUser = user;
    state_.region.gsDfltSiteLocation = QStringLiteral("France");
    const QString orders = dir_.filePath(QStringLiteral("orders"));
    ASSERT_TRUE(QDir().mkpath(orders));
    // The save dialog must start in this folder, as checked below through the directory of the
    // first question.
    state_.output.gaFavouriteFolders[1] = orders;
    open();
    fill({QStringLiteral("25"), QStringLiteral("2111"), QStringLiteral("Vanta 34C"), QStringLiteral("SSC"),
          QStringLiteral("Enhanced")});
    choose("cboIssue", QStringLiteral("40"));
    w<QCheckBox>(QStringLiteral("chkOptional405"))->setChecked(true);
    w<QRadioButton>(QStringLiteral("optDSN(1)"))->click();
    box("txtDigitalUserISMs")->setText(QStringLiteral("120"));
    // The trailing letter tests that the save uses the cleaned number: the expected file holds 40.
    box("txtAnalogUserISMs")->setText(QStringLiteral("40x"));
    box("txtASTISMs")->setText(QStringLiteral("6"));

    frmBuildTLI::ManualOrder expected;
    frmBuildTLI::ManualBoxes &b = expected.boxes;
    b.cboGeneric = QStringLiteral("2111");
    b.cboSystemType = QStringLiteral("Vanta 34C");
    b.cboRelease = QStringLiteral("25");
    b.cboIssue = QStringLiteral("40");
    b.cboCPUProcessor = QStringLiteral("SSC");
    // The user did not enter this or the next two values: KXPM94 follows from SSC, N/A from the
    // system type, and the detected level from the desired one.
    b.cboCPUEngCode = QStringLiteral("KXPM94");
    b.cboMediaType = QStringLiteral("N/A");
    b.cboDetectedServiceLevel = QStringLiteral("Enhanced");
    b.cboDesiredServiceLevel = QStringLiteral("Enhanced");
    b.cboInstalledServiceLevel = QStringLiteral("Not Available");
    b.optDSN = 1;
    b.chkOptional405 = true;
    // ism.text is a pointer to the matching member of ManualBoxes, so the loop sets each box of
    // the table to 0, as the check does with empty boxes. The three filled ones must come after
    // it, or they would be overwritten.
    for (const frmBuildTLI::IsmBox &ism : frmBuildTLI::IsmBoxes())
        b.*ism.text = QStringLiteral("0");
    b.txtDigitalUserISMs = QStringLiteral("120");
    b.txtAnalogUserISMs = QStringLiteral("40");
    b.txtASTISMs = QStringLiteral("6");
    expected.siteLocation = QStringLiteral("France");
    expected.user = {user->sName, user->sCompanyName, user->sEmailAddress};
    // The same moment as the clock set in open(). Another time could make the two files differ.
    expected.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 59)); };
    const QString plain = dir_.filePath(QStringLiteral("expected.tli"));
    ASSERT_TRUE(frmBuildTLI::createManualQuandelReport(plain, expected));
    // The report has to go through the same finishing step as a saved order before its bytes can
    // be compared.
    order::FinishOrderFile(plain, platform::Paths::workFolder());

    const QString target = orders + QStringLiteral("/site.tli");
    // Two answers in the order in which they are needed: first the file name, then the message
    // that the file was saved.
    prompter_.answerSaveFile(target, QStringLiteral("KVOS Report"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
    w<QPushButton>(QStringLiteral("cmdSaveAs"))->click();
    EXPECT_EQ(prompter_.asked().at(0).file.directory, orders);
    EXPECT_EQ(testsupport::ReadBytes(target), testsupport::ReadBytes(plain));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Create TLI file - ") + target);
    // The save must leave the window usable: enabled again and with no override cursor left
    // behind.
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// No answer is queued, and the button must not need one: it runs the check, lists the findings and
// ends before the file dialog.
TEST_F(BuildTliWindowTest, saveAsAfterFailedChecksAsksNothing) {
    fill(kMini);
    w<QCheckBox>(QStringLiteral("chkFNF"))->setChecked(true);
    w<QPushButton>(QStringLiteral("cmdSaveAs"))->click();
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_TRUE(errorsShown());
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BuildTliWindowTest, exitClosesTheWindow) {
    // Shown first, because a window that was never shown is not visible anyway and the check below
    // would prove nothing.
    window_->show();
    w<QPushButton>(QStringLiteral("cmdCancel"))->click();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->result(), QDialog::Rejected);
}

// Exit, Esc and the close box ask the question the other editors ask before entries are dropped:
// Cancel keeps the window with its entries, No closes it, Yes saves first and closes only when
// the save happened (faulty entries are listed and stay). Without entries, or once they are
// saved, the window closes without a question.
TEST_F(BuildTliWindowTest, leavingWithEntriesNotSavedAsksFirst) {
    const QString question = QStringLiteral("Do you wish to save the latest changes before exiting");
    enum class Way { Exit, Esc, CloseBox };
    // Takes the same step a user would: a click on Exit, the Esc key sent to the window, or
    // closing the window itself. The three must behave alike.
    const auto leave = [this](Way way) {
        switch (way) {
        case Way::Exit: w<QPushButton>(QStringLiteral("cmdCancel"))->click(); break;
        case Way::Esc: press(window_.get(), Qt::Key_Escape); break;
        case Way::CloseBox: window_->close(); break;
        }
    };
    // One entry of each kind the user makes.
    const std::vector<std::function<void()>> entries = {
        [this] { choose("cboRelease", QStringLiteral("25")); },
        [this] { choose("cboGeneric", QStringLiteral("2111")); },
        [this] { choose("cboSystemType", QStringLiteral("Vanta 34C")); },
        [this] { w<QCheckBox>(QStringLiteral("chkOptional57"))->setChecked(true); },
        [this] { w<QRadioButton>(QStringLiteral("optDSN(2)"))->click(); },
        [this] { box("txtAnalogUserISMs")->setText(QStringLiteral("12")); },
    };
    for (const Way way : {Way::Exit, Way::Esc, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        for (size_t e = 0; e < entries.size(); ++e) {
            SCOPED_TRACE(e);
            // A new window for each entry, so that this one change alone must be enough to bring
            // up the question.
            open();
            window_->show();
            entries[e]();
            // Cancel and No are tried on the same window. That the question comes a second time
            // shows that Cancel kept the entry and still counts it as unsaved.
            prompter_.answer(platform::Answer::Cancel, question);
            leave(way);
            // The queued answer must have been used. ASSERT ends the test here, since a leftover
            // Cancel would otherwise answer a later question.
            ASSERT_EQ(prompter_.pending(), 0u);
            EXPECT_TRUE(window_->isVisible());
            EXPECT_EQ(prompter_.messages().back().buttons, platform::Buttons::YesNoCancel);
            prompter_.answer(platform::Answer::No, question);
            leave(way);
            EXPECT_FALSE(window_->isVisible());
            EXPECT_EQ(window_->result(), QDialog::Rejected);
        }
        // Yes with faulty entries: the findings are listed and the window stays.
        open();
        window_->show();
        // A release alone lacks the other required fields, so Yes leads to the findings. No file
        // name is queued because the file dialog must not be reached.
        choose("cboRelease", QStringLiteral("25"));
        prompter_.answer(platform::Answer::Yes, question);
        leave(way);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_TRUE(errorsShown());
        // Yes with sound entries saves them and closes; nothing is asked once they are saved.
        fill(kMini);
        const QString target = dir_.filePath(QStringLiteral("left.tli"));
        // The round before this one left a file of the same name, which would let the exists check
        // below pass without a save.
        QFile::remove(target);
        // Three answers are used in this order: Yes to the question, the file name, and the
        // message that the file was saved.
        prompter_.answer(platform::Answer::Yes, question);
        prompter_.answerSaveFile(target, QStringLiteral("KVOS Report"));
        prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
        leave(way);
        EXPECT_TRUE(QFile::exists(target));
        EXPECT_FALSE(window_->isVisible());
        // A window left as it opened asks nothing.
        open();
        window_->show();
        // Nothing is queued, so closing here must not depend on an answer.
        leave(way);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(prompter_.pending(), 0u);
    }
    // Saved entries: Exit asks nothing until an entry changes again.
    open();
    window_->show();
    fill(kMini);
    prompter_.answerSaveFile(dir_.filePath(QStringLiteral("saved.tli")), QStringLiteral("KVOS Report"));
    prompter_.answer(platform::Answer::OK, QStringLiteral("TLI file saved"));
    w<QPushButton>(QStringLiteral("cmdSaveAs"))->click();
    // The save has cleared the unsaved state while the window stays open.
    EXPECT_FALSE(window_->hasUnsavedEntries());
    box("txtASTISMs")->setText(QStringLiteral("3"));
    EXPECT_TRUE(window_->hasUnsavedEntries());
    // The save turned the empty box into 0, so this restores the saved text. Exit then asks
    // nothing, which shows that the entries are compared with what was saved and that having been
    // edited is not enough.
    box("txtASTISMs")->setText(QStringLiteral("0"));  // as the save wrote it
    w<QPushButton>(QStringLiteral("cmdCancel"))->click();
    EXPECT_FALSE(window_->isVisible());
}
