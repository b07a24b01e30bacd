// The three output operations of the upgrade screen over a recording stand-in for the screen: the
// order of their checks, each check's questions and what it changes, the order file and the
// reports they write, and the numbers they raise or pass on.
#include "order/OutputChecks.h"

#include "OrderTestSupport.h"

#include "dialogs/SwFeatureCollection.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "reports/SummaryReport.h"
#include "rules/clsISM.h"
#include "shell/User.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/PlantedLink.h"
#include "support/RecordingReportScreen.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using testsupport::ScriptedPrompter;
using Kind = testsupport::ScriptedPrompter::Kind;

namespace {

// The upgrade screen as the operations see it: boxes, panels and the feature dialog as a test
// sets them, every change recorded.
class FakeScreen : public modReport::OutputScreen {
public:
    modReport::ReportScreen &reportScreen() override { return report; }
    // When a test sets `failure`, this call throws it in place of giving the boxes. That makes it
    // the one point where an error of a chosen type enters an operation from the screen side; the
    // exception_ptr keeps the dynamic type, so a ComponentError and a VbError can be planted in
    // the same way.
    std::vector<modReport::WiredForBox> textBoxes() const override {
        if (failure)
            std::rethrow_exception(failure);
        return boxes;
    }
    void siteIdentityChanged(const QString &identifier) override { identities << identifier; }
    QString lostFeaturesText() const override { return lostFeatures; }
    bool optionalSelectActive() const override { return optionalActive; }
    bool featurePickOpen() const override { return pickOpen; }
    bool featurePickCompleted() const override { return pickCompleted; }
    void activateFeaturePick() override { pickCalls << QStringLiteral("activate"); }
    void showFeaturePick() override { pickCalls << QStringLiteral("show"); }
    const SwFeatureCollection &optionalFeatures() const override { return features; }
    void setScreenEnabled(bool enabled) override { enabling.push_back(enabled); }
    // The call brings no prompter with it, so the request goes to the installed instance. The
    // tests look for the folder request in `prompter_.asked()`, which needs the ScriptedPrompter
    // to be that instance while a test runs.
    QString browseFolder(const QString &title, const QString &startFolder) override {
        return platform::Prompter::instance().folder({title, startFolder});
    }
    // Without `newDetails` the call returns false and leaves `details` untouched, which
    // contactDetails uses for the refused case. With them it overwrites the whole struct and
    // reports success.
    bool updateUserDetails(order::UserDetails &details) override {
        if (!newDetails)
            return false;
        details = *newDetails;
        return true;
    }
    // The index is recorded before the result is given, so a print that fails through
    // `printResult` still leaves its entry. The index is the one given to print_report: 0 for the
    // summary, 1 for the detailed report.
    bool printView(int index, const platform::PrinterSetup &) override {
        printed.push_back(index);
        return printResult;
    }
    script::Host &scriptHost() override { return host; }

    testsupport::RecordingReportScreen report;
    std::vector<modReport::WiredForBox> boxes;
    // Null means that textBoxes() answers normally. A planted failure stays until it is
    // overwritten, so a test that goes on with other cases has to set it anew for each of them.
    std::exception_ptr failure;
    QStringList identities;
    QString lostFeatures;
    bool optionalActive = false, pickOpen = false, pickCompleted = false;
    QStringList pickCalls;
    SwFeatureCollection features;
    std::vector<bool> enabling;
    std::optional<order::UserDetails> newDetails;
    std::vector<int> printed;
    bool printResult = true;
    script::Host host;
};

// The ISM limits of the two ISMs the tests push over them.
const QString kIsmLimits = QStringLiteral(
    "\nINSERT INTO ISM_DEFAULT VALUES ('27.00', 'VANTA34C', 'TNS', 1, '1000');"
    "\nINSERT INTO ISM_DEFAULT VALUES ('27.00', 'VANTA34C', 'ACD AGENTS', 1, '50');");

// Each test gets its own temporary folder, scripted prompter, fake screen and load state. run()
// builds a new OrderOutputs per call, so what one run hands to the next lies in `state_`,
// `screen_`, `prompter_` and the two flags. Answers are queued on the prompter before a run, and
// the questions it collected are compared afterwards.
class OutputChecks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The user and settings folders are redirected into `dir_` before load() fills the state,
        // so what the operations store lands in the temporary folder. Both guards are declared
        // after `dir_` and are therefore destroyed before it, while the folder they point into
        // still exists.
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));
        auto &v = screen_.report.values;
        v.plAnalogueAllocatedTotal = QStringLiteral("24");
        v.txtSplitForAnalog = QStringLiteral("8");
        v.plDigitalAllocatedTotal = QStringLiteral(" 48 ");
        v.plCLASSAllocatedTotal = QStringLiteral("4");
        v.txtSplitForCLASS = QStringLiteral("2.5");
        v.txtAcdAgentAllocated = QStringLiteral("12");
        v.lbEquivFound = QStringLiteral("Standard");
        v.lstServiceSelected = QStringLiteral("Enhanced");
        v.txtAnalogueAllocated = QStringLiteral("0");
        v.txtDigitalAllocated = QStringLiteral("0");
        load(QStringLiteral("QX 8500 Rls 25.40"));
    }

    // The small-system fixture as the order-file goldens were written from it.
    void load(const QString &operation, const QString &region = QStringLiteral("EUROPE")) {
        // The load state and, further down, the feature collection are replaced completely. Boxes,
        // report values, pick flags, `siteConfirmed_`, `lostAccepted_` and the prompter's history
        // are not touched, so a test that loads a second time has to reset those it depends on.
        state_ = LoadState();
        testsupport::LoadLoadStateJsonFile(testsupport::FixturePath(QStringLiteral("loadstate/small-system.json")),
                                           state_);
        state_.control.gsOperationDescription = operation;
        state_.region.gsRegion = region;
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // Entry 0 is an empty place holder, which makes the service level usable as the index:
        // level 2 is "Standard", the text SetUp() puts into lbEquivFound, and "Enhanced", the
        // selected service, is entry 3.
        state_.features.gaTgtServiceNames = {QString(), QStringLiteral("Basic"), QStringLiteral("Standard"),
                                             QStringLiteral("Enhanced")};
        state_.features.giTgtServiceLevel = 2;
        state_.features.gaSystemSpecificFeatures = {0};
        // PositionRulesDatabase() builds one file per distinct set of further rows, so every test
        // that loads shares this database. A test that needs other rules has to build its own, as
        // the failed generation does, and not change this one.
        state_.env.gsScriptsDbPath = ordertest::PositionRulesDatabase(kIsmLimits);
        state_.env.gsMainDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::MainDbFile());
        state_.env.gsEngCodeDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::EngCodeDbFile());
        state_.env.goUser = std::make_shared<clsUser>();
        state_.env.goUser->sName = QStringLiteral("Ann Smith");
        state_.env.goUser->sEmailAddress = QStringLiteral("ann@example.com");
        // The position decides which operation starts in which folder: the order file takes entry
        // 1 ("tli"), the summary entry 2 ("sum") and the detailed report entry 3 ("det").
        // Reordering the list would break the directory expectations of the dialog tests.
        state_.output.gaFavouriteFolders = {dir_.path(), dir_.filePath(QStringLiteral("tli")),
                                            dir_.filePath(QStringLiteral("sum")), dir_.filePath(QStringLiteral("det"))};
        // mkpath also succeeds on a folder that exists, so load() can run more than once within a
        // test.
        for (const char *sub : {"tli", "sum", "det"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
        screen_.features = SwFeatureCollection();
        screen_.features.Add(clsSwFeature{57, QStringLiteral("F57"), true, QString()}, QStringLiteral("F57"));
        screen_.features.Add(clsSwFeature{88, QStringLiteral("F88"), false, QString()}, QStringLiteral("F88"));
    }

    // Two ISMs shown in the summary above their limits, every other one hidden.
    void overLimits() {
        // TNS gets 1200 against the limit 1000 and ACD AGENTS 60 against 50, both limits from
        // kIsmLimits. Null entries occur in the list and are skipped. sOverWrite is left alone on
        // purpose of the later checks: calling this again restores the reported values but keeps a
        // reduction that was already accepted.
        for (const auto &ism : state_.sets.gaISMs)
            if (ism) {
                ism->bVisibleInSummary = ism->sName == u"TNS" || ism->sName == u"ACD AGENTS";
                if (ism->sName == u"TNS")
                    ism->sReported = QStringLiteral("1200");
                if (ism->sName == u"ACD AGENTS")
                    ism->sReported = QStringLiteral("60");
            }
    }
    void noIsmOverLimits() {
        // Hidden ISMs raise no limit warning, so a test that calls this need not queue an answer
        // for one.
        for (const auto &ism : state_.sets.gaISMs)
            if (ism)
                ism->bVisibleInSummary = false;
    }

    modReport::OrderOutputs outputs() {
        return modReport::OrderOutputs(state_, screen_, prompter_, QStringLiteral("ann@example.com"));
    }

    // Runs one operation and gives the code it raised (0 for none) with the error.
    enum class Op { Generate, SaveSummary, SaveDetailed, PrintSummary, PrintDetailed };
    // Turns a ComponentError into its code so that outcomes can be compared as plain numbers. An
    // exception of another type is not caught and fails the test. `raised` receives a copy,
    // because the caught error ends with the handler.
    int run(Op op, std::optional<platform::ComponentError> *raised = nullptr) {
        modReport::OrderOutputs o = outputs();
        try {
            // The flags are members and not locals, so a test can preset them, for instance
            // `siteConfirmed_` to get past the site question. The report index 0 or 1 means the
            // same report in save_Report and print_report.
            switch (op) {
            case Op::Generate: o.save_QuandelReport(siteConfirmed_, lostAccepted_); break;
            case Op::SaveSummary: o.save_Report(0, siteConfirmed_, lostAccepted_); break;
            case Op::SaveDetailed: o.save_Report(1, siteConfirmed_, lostAccepted_); break;
            case Op::PrintSummary: o.print_report(0, siteConfirmed_, lostAccepted_); break;
            case Op::PrintDetailed: o.print_report(1, siteConfirmed_, lostAccepted_); break;
            }
        } catch (const platform::ComponentError &e) {
            if (raised)
                raised->emplace(e);
            return e.code();
        }
        return 0;
    }

    // Each question asked, as "<kind>:<title or the text's first line>".
    QStringList questions() const {
        QStringList out;
        for (const ScriptedPrompter::Question &q : prompter_.asked()) {
            switch (q.kind) {
            // A message is cut to its first 20 characters, so the constants compared with it must
            // hold exactly 20 after "msg:". "WARNING: Trelvane ha" ends in mid-word for that
            // reason, and the blank at the end of "You must select the " counts.
            case Kind::Message: out << QStringLiteral("msg:") + q.message.text.left(20); break;
            case Kind::Input: out << QStringLiteral("input:") + q.input.title; break;
            case Kind::SaveFile: out << QStringLiteral("file:") + q.file.title; break;
            // The title is left out here, since it contains the generated file name, which differs
            // with serial number and date.
            case Kind::Folder: out << QStringLiteral("folder"); break;
            case Kind::Printer: out << QStringLiteral("printer"); break;
            default: out << QStringLiteral("other"); break;
            }
        }
        return out;
    }

    QTemporaryDir dir_;
    std::optional<platform::ScopedUserFolders> folders_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    ScriptedPrompter prompter_;
    FakeScreen screen_;
    LoadState state_;
    bool siteConfirmed_ = false;
    bool lostAccepted_ = false;
};

// These texts must equal what questions() builds, character for character. They also steer the
// answers in the next test, so a changed wording in the operations shows up as a wrong sequence
// there.
const QString kSerialQ = QStringLiteral("input:Serial No");
const QString kIsmQ = QStringLiteral("msg:WARNING: Trelvane ha");
const QString kLostQ = QStringLiteral("msg:WARNING :     Ensure");
const QString kContactQ = QStringLiteral("msg:Trelvane is about to");
const QString kOptionalQ = QStringLiteral("msg:You must select the ");

}  // namespace

// Every case makes all the checks due at once, and the answers are queued from the expected
// questions themselves. The last dialog of a run that gets that far is cancelled, so no file is
// written and the code names the dialog: 2005 for a file or folder, 2012 for the printer. Code
// 2014 means that the optional features stopped the run.
TEST_F(OutputChecks, eachOperationRunsItsChecksInItsOrder) {
    struct Case {
        const char *name;
        Op op;
        bool optionalChosen;
        QStringList expected;
        int code;
    };
    const QString folderQ = QStringLiteral("folder");
    // The cases without chosen features show where that check stands. Generate asks about lost
    // features and contact details first and the optional features after them; save and print stop
    // at the optional features before the lost-features warning appears. Print has no ISM question
    // in either of its cases.
    const Case cases[] = {
        {"generate", Op::Generate, true, {kSerialQ, kIsmQ, kLostQ, kContactQ, folderQ}, 2005},
        {"save", Op::SaveSummary, true, {kSerialQ, kIsmQ, kLostQ, QStringLiteral("file:Upgrade to Release 27.00 Report")}, 2005},
        {"print", Op::PrintDetailed, true, {kSerialQ, kLostQ, QStringLiteral("printer")}, 2012},
        {"generate, optional features not chosen", Op::Generate, false, {kSerialQ, kIsmQ, kLostQ, kContactQ, kOptionalQ}, 2014},
        {"save, optional features not chosen", Op::SaveSummary, false, {kSerialQ, kIsmQ, kOptionalQ}, 2014},
        {"print, optional features not chosen", Op::PrintSummary, false, {kSerialQ, kOptionalQ}, 2014},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(QStringLiteral("Upgrade to Release 27.00"), QStringLiteral("NA"));
        overLimits();
        // load() has just restored the fixture's number, so the unusable one is set after it, in
        // each case. The queued answer 004712 is then accepted.
        state_.identity.gsSerialNo = QStringLiteral("12");  // too short
        screen_.lostFeatures = QStringLiteral("FEAT 12");
        screen_.optionalActive = true;
        screen_.pickCompleted = c.optionalChosen;
        // load() does not clear this flag, and the cases expect the lost-features warning again
        // each time. `siteConfirmed_` needs no such reset: in region NA an invalid serial number
        // is asked for whatever the flag says.
        lostAccepted_ = false;
        // The prompter keeps the questions of all cases so far. This count marks where the current
        // case begins, and mid(before) below cuts the earlier ones off.
        const qsizetype before = prompter_.asked().size();
        for (const QString &q : c.expected) {
            // The order of these branches matters. The contact question also starts with "msg:"
            // but needs Yes, so it has to be matched before the general message branch that
            // answers OK. The empty folder and file names and the missing printer setup stand for
            // a cancelled dialog.
            if (q == kSerialQ)
                prompter_.answerInput(QStringLiteral("004712"));
            else if (q == kContactQ)
                prompter_.answer(platform::Answer::Yes);
            else if (q.startsWith(u"msg:"))
                prompter_.answer(platform::Answer::OK);
            else if (q == folderQ)
                prompter_.answerFolder(QString());
            else if (q.startsWith(u"file:"))
                prompter_.answerSaveFile(QString());
            else
                prompter_.answerPrinter(std::nullopt);
        }
        EXPECT_EQ(run(c.op), c.code);
        EXPECT_EQ(questions().mid(before), c.expected);
    }
}

// An empty box raises 2001 when it is visible, enabled and belongs to the frame fraWiredAlloc.
// Blanks alone count as empty, while " 0 " is a value. Code 2012 shows that the check let the run
// through to the printer dialog, which is cancelled.
TEST_F(OutputChecks, wiredForBoxesThatCount) {
    // The fixture is loaded for region EUROPE, where this flag keeps the site question away, so
    // the box check alone decides each outcome.
    siteConfirmed_ = true;
    auto box = [](const char *frame, const char *text, bool visible, bool enabled) {
        return modReport::WiredForBox{QString::fromLatin1(frame), QString::fromLatin1(text), visible, enabled};
    };
    using Box = modReport::WiredForBox;
    const struct {
        const char *name;
        std::vector<Box> boxes;
        bool raises;
    } cases[] = {
        {"all filled", {box("fraWiredAlloc", "12", true, true), box("fraWiredAlloc", " 0 ", true, true)}, false},
        {"one empty", {box("fraWiredAlloc", "12", true, true), box("fraWiredAlloc", "  ", true, true)}, true},
        {"empty but hidden", {box("fraWiredAlloc", "", false, true)}, false},
        {"empty but disabled", {box("fraWiredAlloc", "", true, false)}, false},
        {"empty ACD agent or AST box", {box("fraWiredAlloc2", "", true, true)}, false},
        {"empty box of another frame", {box("PicContainer", "", true, true)}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screen_.boxes = c.boxes;
        // A run that stops at the boxes reaches no dialog, so an answer queued for it would be
        // left over for the next case. Five of the six cases get one, which is the number of
        // questions expected at the end.
        if (!c.raises)
            prompter_.answerPrinter(std::nullopt);
        EXPECT_EQ(run(Op::PrintSummary), c.raises ? 2001 : 2012);
    }
    EXPECT_EQ(prompter_.asked().size(), 5u);  // the printer dialogs alone
}

TEST_F(OutputChecks, serialNumberIsAskedUntilItHoldsOnlyLettersAndDigits) {
    load(QStringLiteral("QX 8500 Rls 25.40"), QStringLiteral("NA"));
    state_.identity.gsSerialNo = QStringLiteral("004-12");  // a valid length, with a hyphen
    // The first answer still holds a hyphen, so the question comes again; the second is blank and
    // ends the check with 2002. One call thus covers both the repeat and the refusal.
    prompter_.answerInput(QStringLiteral("47-12")).answerInput(QStringLiteral("   "));
    // Starts as true to show that an earlier confirmation neither silences the question for a
    // serial number nor survives a failed check.
    bool confirmed = true;
    // The inner handler looks at the code and then throws the same error on, because EXPECT_THROW
    // itself can test the type but not the content.
    EXPECT_THROW(
        {
            try {
                modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed);
            } catch (const platform::ComponentError &e) {
                EXPECT_EQ(e.code(), 2002);
                throw;
            }
        },
        platform::ComponentError);
    ASSERT_EQ(prompter_.asked().size(), 2u);
    const QString extra = QStringLiteral(
        "The current Serial Number is invalid or non-unique.\rPlease, modify or confirm it :\r\r"
        "(You must enter numeric and alphanumeric digits only)");
    for (const auto &q : prompter_.asked()) {
        EXPECT_EQ(q.input.title, QStringLiteral("Serial No"));
        EXPECT_EQ(q.input.prompt, extra);
    }
    EXPECT_EQ(prompter_.asked()[0].input.defaultText, QStringLiteral("004-12"));
    // The second question offers the previous answer and not the original number, so a user can
    // correct what was just typed.
    EXPECT_EQ(prompter_.asked()[1].input.defaultText, QStringLiteral("47-12"));
    EXPECT_EQ(state_.identity.gsSerialNo, QStringLiteral("47-12"));  // the accepted answer stays
    EXPECT_FALSE(confirmed);

    prompter_.answerInput(QStringLiteral("AB12cd"));
    modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed);
    EXPECT_EQ(state_.identity.gsSerialNo, QStringLiteral("AB12cd"));
    EXPECT_TRUE(confirmed);
    // The screen is told of each non-blank answer, even of 47-12, which the next round refuses.
    // The blank answer is not passed on and does not replace the number in the state.
    EXPECT_EQ(screen_.identities, (QStringList{QStringLiteral("47-12"), QStringLiteral("AB12cd")}));

    // A valid number: never asked, and the flag cleared at every output.
    const qsizetype asked = prompter_.asked().size();
    // The flag enters as true from the call before. The first pass clears it and the others keep
    // it false, since a valid number needs no confirmation.
    for (int i = 0; i < 3; ++i) {
        modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed);
        EXPECT_FALSE(confirmed);
    }
    EXPECT_EQ(prompter_.asked().size(), static_cast<size_t>(asked));
}

// Here the flag works differently from the serial number: once an answer was accepted, a true flag
// ends the check without looking at the id again. The caller has to keep the flag as long as the
// screen lives, or the question would return at every output.
TEST_F(OutputChecks, siteIdIsAskedOnceForTheLifeOfTheScreen) {
    state_.identity.gsSysType = QStringLiteral("Vanta 89");
    state_.identity.gsSiteID = QStringLiteral("N/A");
    bool confirmed = false;
    // A blank answer raises an error, leaves the flag false and tells the screen nothing, so the
    // next call asks again. Two questions for three calls is the proof that the last one was
    // silent.
    prompter_.answerInput(QStringLiteral("  "));
    EXPECT_THROW(modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed), platform::ComponentError);
    EXPECT_FALSE(confirmed);
    prompter_.answerInput(QStringLiteral("ABC"));
    modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(state_.identity.gsSiteID, QStringLiteral("ABC"));
    modReport::CheckSiteIdentity(state_, screen_, prompter_, confirmed);  // "ABC" is no valid id, but confirmed
    ASSERT_EQ(prompter_.asked().size(), 2u);
    EXPECT_EQ(prompter_.asked()[0].input.title, QStringLiteral("Site ID"));
    EXPECT_EQ(prompter_.asked()[0].input.prompt,
              QStringLiteral("The current Site_ID is invalid or not unique.\rPlease, modify or confirm it :"));
    EXPECT_EQ(prompter_.asked()[0].input.defaultText, QStringLiteral("N/A"));
    EXPECT_EQ(screen_.identities, QStringList{QStringLiteral("ABC")});
}

// Four passes over the same state: an accepted reduction, the same values again, a higher value
// accepted, and a still higher one cancelled. Each pass relies on the sOverWrite values and
// answers left by the one before, so they cannot be reordered.
TEST_F(OutputChecks, ismReductionRewritesTheAnswersAndTheShownSummary) {
    load(QStringLiteral("Upgrade to Release 27.00"), QStringLiteral("NA"));
    overLimits();
    state_.control.gaAnswers = {QStringLiteral("Voice mail ports ? 4")};
    // The rows in ISM order. ACD AGENTS is compared with the value its order-file rule gives now
    // (position 9 writes 90), not with the 60 an earlier run left; TNS has no order-file line and
    // keeps its value.
    const std::vector<QStringList> rows = {{QStringLiteral("ACD AGENTS"), QStringLiteral("50"), QStringLiteral("90")},
                                           {QStringLiteral("TNS"), QStringLiteral("1000"), QStringLiteral("1200")}};
    prompter_.answer(platform::Answer::OK);
    modReport::CheckIsmLimits(state_, screen_, prompter_);
    QString warning = QStringLiteral("WARNING: Trelvane has detected ISM levels higher than the maximum allowed value.\r");
    QStringList answers = {QStringLiteral("Voice mail ports ? 4"), QStringLiteral("Reduce ISM value to ISM limit ?")};
    // Message and answers are built from the same rows, in the same order. They differ in the lead
    // only, " - " in the box and "=> " in the list, and the question line stands once before all
    // the reductions.
    for (const QStringList &r : rows) {
        warning += QStringLiteral("\r - %1 is reduced to ISM limit = %2 (was equal to %3)").arg(r[0], r[1], r[2]);
        answers << QStringLiteral("=> %1 is reduced to ISM limit = %2 (was equal to %3)").arg(r[0], r[1], r[2]);
    }
    warning += QStringLiteral("\r\rNOTE: If the ISM level should be other than the maximum, you will need to "
                              "reprogram the switch and rerun Trelvane.");
    const platform::MessageRequest m = prompter_.messages().at(0);
    EXPECT_EQ(m.text, warning);
    EXPECT_EQ(m.buttons, platform::Buttons::OKCancel);
    EXPECT_EQ(m.icon, platform::Icon::Exclamation);
    EXPECT_EQ(m.title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(state_.control.gaAnswers, answers);
    for (const auto &ism : state_.sets.gaISMs)
        if (ism && (ism->sName == u"TNS" || ism->sName == u"ACD AGENTS")) {
            // The limit goes into sOverWrite, and this stored value is what the later passes are
            // measured against.
            EXPECT_EQ(ism->sOverWrite, ism->sName == u"TNS" ? QStringLiteral("1000") : QStringLiteral("50"));
        }

    // The summary the screen shows and patches, in the work folder, carries the reduction.
    EXPECT_EQ(screen_.report.reloads, QStringList{modReport::SummaryTempFile()});
    const QByteArray summary = testsupport::ReadBytes(modReport::SummaryTempFile());
    EXPECT_TRUE(summary.contains("Reduce ISM value to ISM limit ?"));

    // The same values again: the reduction accepted covers them, no warning.
    overLimits();
    // overLimits() has put TNS back to 1200, but its accepted reduction was for the same 1200. No
    // answer is queued, and the message count stays at 1.
    modReport::CheckIsmLimits(state_, screen_, prompter_);
    EXPECT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(state_.control.gaAnswers, answers);

    // More than was accepted (TNS at 1300): warned again, and the second reduction's lines replace
    // those of the first.
    const auto tns = [&]() -> clsISM & {
        // Returns a reference to the ISM held by the state, so that assigning sReported through it
        // changes what the check reads. The exception makes a fixture without TNS fail clearly
        // instead of returning nothing.
        for (const auto &ism : state_.sets.gaISMs)
            if (ism && ism->sName == u"TNS")
                return *ism;
        throw std::runtime_error("no TNS");
    };
    overLimits();
    tns().sReported = QStringLiteral("1300");
    prompter_.answer(platform::Answer::OK);
    modReport::CheckIsmLimits(state_, screen_, prompter_);
    ASSERT_EQ(prompter_.messages().size(), 2u);
    EXPECT_TRUE(prompter_.messages().at(1).text.contains(u" - TNS is reduced to ISM limit = 1000 (was equal to 1300)"));
    QStringList second = answers;
    // TNS is the last row in ISM order, so its line is the last entry and the one that changes,
    // from 1200 to 1300. The ACD AGENTS line stays, although that ISM did not rise again: a new
    // reduction lists both.
    second.last() = QStringLiteral("=> TNS is reduced to ISM limit = 1000 (was equal to 1300)");
    EXPECT_EQ(state_.control.gaAnswers, second);

    // Cancel: 2003; nothing further changes.
    overLimits();
    tns().sReported = QStringLiteral("1400");
    prompter_.answer(platform::Answer::Cancel);
    EXPECT_THROW(modReport::CheckIsmLimits(state_, screen_, prompter_), platform::ComponentError);
    // The list still says 1300 and not 1400, so a cancelled warning leaves no trace in the
    // answers.
    EXPECT_EQ(state_.control.gaAnswers, second);
}

// Runs the list building alone, without screen or prompter. The question and the old "=>" lines
// are dropped and the new ones appended at the end, so repeated reductions do not pile up. The
// upper-case entry is not recognised as an old reduction and is kept.
TEST_F(OutputChecks, reducedAnswers) {
    // A row holds name, limit and previous value in that order, as the two numbers in the expected
    // line show.
    const std::vector<QStringList> one = {{QStringLiteral("TNS"), QStringLiteral("1000"), QStringLiteral("1200")}};
    const QString line = QStringLiteral("=> TNS is reduced to ISM limit = 1000 (was equal to 1200)");
    const QString q = QStringLiteral("Reduce ISM value to ISM limit ?");
    const struct {
        const char *name;
        QStringList before, after;
    } cases[] = {
        {"no answers: an empty entry first", {}, {QString(), q, line}},
        {"earlier answers kept", {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("a"), QStringLiteral("b"), q, line}},
        {"an earlier reduction replaced", {QStringLiteral("a"), q, QStringLiteral("=> X is reduced to ISM limit = 1 (was equal to 2)")},
         {QStringLiteral("a"), q, line}},
        {"letter case counts", {QStringLiteral("IS REDUCED TO ISM LIMIT")}, {QStringLiteral("IS REDUCED TO ISM LIMIT"), q, line}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modReport::ReducedAnswers(c.before, one), c.after);
    }
}

TEST_F(OutputChecks, contactDetails) {
    load(QStringLiteral("QX 8500 Rls 25.40"), QStringLiteral("NA"));
    // Yes passes, with the question's text.
    prompter_.answer(platform::Answer::Yes);
    modReport::CheckContactDetails(state_, screen_, prompter_);
    // Company is blank in the text because load() gives the user a name and an address and nothing
    // else.
    EXPECT_EQ(prompter_.messages().at(0).text,
              QStringLiteral("Trelvane is about to send the TLI file to the Kalvor Networks server.\r"
                             "Please confirm that  your contact details are correct.\r\rUser: Ann Smith\rCompany: \r"
                             "Email: ann@example.com"));
    // No with an invalid address: the box with the plain title, 2013, the user unchanged.
    prompter_.answer(platform::Answer::No).answer(platform::Answer::OK);
    EXPECT_THROW(modReport::CheckContactDetails(state_, screen_, prompter_), platform::ComponentError);
    // Index 2 because message 0 was the question answered Yes and message 1 the one answered No;
    // the error box follows it. With the third question below, that makes the four messages
    // counted at the end.
    EXPECT_EQ(prompter_.messages().at(2).title, QString());
    EXPECT_EQ(prompter_.messages().at(2).icon, platform::Icon::Critical);
    EXPECT_EQ(state_.env.goUser->sEmailAddress, QStringLiteral("ann@example.com"));
    // No with valid details: taken, and nothing in the settings.
    screen_.newDetails = order::UserDetails{QStringLiteral("Bo"), QStringLiteral("Co"), QStringLiteral("bo@co.com")};
    prompter_.answer(platform::Answer::No);
    modReport::CheckContactDetails(state_, screen_, prompter_);
    EXPECT_EQ(state_.env.goUser->sName, QStringLiteral("Bo"));
    EXPECT_EQ(state_.env.goUser->sEmailAddress, QStringLiteral("bo@co.com"));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("settings/Trelvane.ini"))));
    // Other regions: never asked.
    state_.region.gsRegion = QStringLiteral("EUROPE");
    modReport::CheckContactDetails(state_, screen_, prompter_);
    EXPECT_EQ(prompter_.messages().size(), 4u);
}

// With the dialog open the check brings it to the front, with it closed the check shows it, and
// both ways raise an error so that the output waits for the user. It passes once the pick is
// completed, or when no optional selection is active, even if nothing was picked.
TEST_F(OutputChecks, optionalFeatures) {
    screen_.optionalActive = true;
    screen_.pickOpen = true;
    prompter_.answer(platform::Answer::OK);
    EXPECT_THROW(modReport::CheckOptionalFeatures(state_, screen_, prompter_), platform::ComponentError);
    screen_.pickOpen = false;
    prompter_.answer(platform::Answer::OK);
    EXPECT_THROW(modReport::CheckOptionalFeatures(state_, screen_, prompter_), platform::ComponentError);
    EXPECT_EQ(screen_.pickCalls, (QStringList{QStringLiteral("activate"), QStringLiteral("show")}));
    screen_.pickCompleted = true;
    modReport::CheckOptionalFeatures(state_, screen_, prompter_);
    screen_.optionalActive = false;
    screen_.pickCompleted = false;
    modReport::CheckOptionalFeatures(state_, screen_, prompter_);
    ASSERT_EQ(prompter_.messages().size(), 2u);
    EXPECT_EQ(prompter_.messages()[0].text, QStringLiteral("You must select the optional s\\w feature first"));
}

TEST_F(OutputChecks, generateInEuropeNamesTheFileInTheDialog) {
    siteConfirmed_ = true;  // the fixture's site id as the goldens hold it
    noIsmOverLimits();
    const QString target = dir_.filePath(QStringLiteral("tli/site1"));
    // The dialog's preset name comes from this path: folder and extension are removed, which turns
    // site1.log into site1.
    state_.control.gLoadRequest.FileName = QStringLiteral("/home/engineer/logs/site1.log");
    // The summary that the screen shows, for its TLI line.
    modReport::ReportContext context{state_, prompter_, screen_.report, [] { return QDate(2026, 3, 7); }, &screen_.host,
                                     QStringLiteral("ann@example.com")};
    // Generation puts the path of the order file into the summary that already lies in the work
    // folder, so one has to be there first. The check for `target` in that file below depends on
    // this step.
    ASSERT_TRUE(modReport::WriteSummaryReport(modReport::SummaryTempFile(), context));
    prompter_.answerSaveFile(target);
    EXPECT_EQ(run(Op::Generate), 0);
    const platform::FileRequest &request = prompter_.asked().at(0).file;
    EXPECT_EQ(request.title, QStringLiteral("KVOS Report"));
    EXPECT_EQ(request.fileName, QStringLiteral("site1"));
    EXPECT_EQ(request.directory, dir_.filePath(QStringLiteral("tli")));
    EXPECT_TRUE(request.filter.startsWith(u"TLI Files (*.tli)"));
    // The dialog must not ask about replacing a file, because the operation puts that question
    // itself, as the second half of the test shows. Otherwise the user would be asked twice.
    EXPECT_FALSE(request.confirmOverwrite);
    EXPECT_EQ(state_.output.gsTLIFilePath, target);
    EXPECT_EQ(testsupport::ReadBytes(target),
              testsupport::ReadBytes(testsupport::FixturePath(QStringLiteral("order/log-small-fbp.finished.tli"))));
    // Hidden files are listed too, so a working file left beside the order file would be noticed.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("tli"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site1")});
    EXPECT_TRUE(testsupport::ReadBytes(modReport::SummaryTempFile()).contains(target.toUtf8()));
    ASSERT_FALSE(screen_.report.hourglass.empty());
    EXPECT_FALSE(screen_.report.hourglass.back());

    // An existing file: No writes nothing, Yes replaces it.
    testsupport::WriteBytes(target, "earlier");
    prompter_.answerSaveFile(target).answer(platform::Answer::No, QStringLiteral(" already exists.\rDo you want to replace it?"));
    EXPECT_EQ(run(Op::Generate), 2006);
    EXPECT_EQ(testsupport::ReadBytes(target), QByteArray("earlier"));
    prompter_.answerSaveFile(target).answer(platform::Answer::Yes);
    EXPECT_EQ(run(Op::Generate), 0);
    EXPECT_EQ(testsupport::ReadBytes(target),
              testsupport::ReadBytes(testsupport::FixturePath(QStringLiteral("order/log-small-fbp.finished.tli"))));

    // No usable path: a network share, a cancelled dialog.
    prompter_.answerSaveFile(QStringLiteral("//srv/x")).answerSaveFile(QString());
    // Both answers were queued together and each run takes one. The share is turned down with the
    // same code as a cancelled dialog.
    EXPECT_EQ(run(Op::Generate), 2005);
    EXPECT_EQ(run(Op::Generate), 2005);
    EXPECT_EQ(state_.output.gsTLIFilePath, QString());
}

TEST_F(OutputChecks, failedGenerationLeavesTheEarlierFileAndNoPartialOne) {
    siteConfirmed_ = true;
    noIsmOverLimits();
    const QString target = dir_.filePath(QStringLiteral("tli/order.tli"));
    testsupport::WriteBytes(target, "earlier");
    // A rules database without the order-file rule of one ISM: the writer fails.
    state_.env.gsScriptsDbPath = rulestest::RulesDatabase(dir_, ordertest::PositionRules(QStringLiteral("AST")),
                                                          QStringLiteral("broken.mdb"),
                                                          platform::db::DefaultDatabasePassword());
    prompter_.answerSaveFile(target).answer(platform::Answer::Yes);
    // The user agreed to the replacement, yet the earlier content must survive: the target may be
    // replaced only once the new file is complete.
    EXPECT_EQ(run(Op::Generate), 2007);
    EXPECT_EQ(testsupport::ReadBytes(target), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("tli"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("order.tli")});
    // Exactly one call, with true: after the error the screen has to be usable again.
    EXPECT_EQ(screen_.enabling, std::vector<bool>{true});
}

// Saving into a folder other users may write (/tmp): names planted there as links to a file of
// the user's elsewhere (at the order file's and the reports' names, and at the names a writer
// could use for its unfinished file) are replaced, never written through.
TEST_F(OutputChecks, plantedLinksAreReplacedNeverWrittenThrough) {
    siteConfirmed_ = true;
    noIsmOverLimits();
    state_.control.gLoadRequest.FileName = QStringLiteral("/logs/site1.log");
    const testsupport::PlantedLinks links(dir_.path());
    // These names are never given to a dialog. They lie where a writer might put its unfinished
    // file, so a writer that opened one of them by a fixed name would write through the link.
    for (const char *beside : {".site1.partial", "site1.partial", ".site1.tmp", "site1~"})
        links.plant(QString::fromLatin1(beside));
    const QString order = links.plant(QStringLiteral("site1"));
    // The planted link counts as an existing file, so the replace question appears and needs its
    // Yes.
    prompter_.answerSaveFile(order).answer(platform::Answer::Yes, QStringLiteral(" already exists.\rDo you want to replace it?"));
    EXPECT_EQ(run(Op::Generate), 0);
    EXPECT_TRUE(links.replaced(order));
    EXPECT_EQ(testsupport::ReadBytes(order),
              testsupport::ReadBytes(testsupport::FixturePath(QStringLiteral("order/log-small-fbp.finished.tli"))));
    for (const auto &[op, name] : {std::pair{Op::SaveSummary, "repsum_site1.rtf"}, std::pair{Op::SaveDetailed, "repdet_site1.rtf"}}) {
        SCOPED_TRACE(name);
        const QString report = links.plant(QString::fromLatin1(name));
        prompter_.answerSaveFile(report).answer(platform::Answer::Yes);
        EXPECT_EQ(run(op), 0);
        EXPECT_TRUE(links.replaced(report));
        EXPECT_TRUE(testsupport::ReadBytes(report).startsWith("{\\rtf"));
    }
}

TEST_F(OutputChecks, generateInNaNamesTheFileAfterSerialAndPbxDate) {
    load(QStringLiteral("QX 8500 Rls 25.40"), QStringLiteral("NA"));
    state_.identity.gsSerialNo = QStringLiteral("ab12cd");
    state_.identity.gdtSystemDate = QDateTime(QDate(2004, 3, 5), QTime(14, 7, 31));
    // In region NA the contact question comes before the folder, which is why the folder request
    // is found at index 1.
    prompter_.answer(platform::Answer::Yes).answerFolder(QString());
    EXPECT_EQ(run(Op::Generate), 2005);
    const platform::FolderRequest &request = prompter_.asked().at(1).folder;
    // The serial number is put in capitals, followed by day, month and year and then hour and
    // minute: 5 March 2004, 14:07:31 gives 05032004_1407, without the seconds.
    EXPECT_EQ(request.title, QStringLiteral("Select a location to save AB12CD_05032004_1407.TLI"));
    EXPECT_EQ(request.directory, dir_.filePath(QStringLiteral("tli")));
    // After a cancelled folder dialog the bare name remains here, whereas the file dialog used in
    // Europe leaves an empty path. The capitals are for the name alone; the serial number in the
    // state keeps its letters.
    EXPECT_EQ(state_.output.gsTLIFilePath, QStringLiteral("AB12CD_05032004_1407.TLI"));
    EXPECT_EQ(state_.identity.gsSerialNo, QStringLiteral("ab12cd"));

    prompter_.answer(platform::Answer::Yes).answerFolder(dir_.filePath(QStringLiteral("tli")));
    EXPECT_EQ(run(Op::Generate), 0);
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("tli/AB12CD_05032004_1407.TLI"))));
}

TEST_F(OutputChecks, saveReportPresetsAndAnswers) {
    siteConfirmed_ = true;
    state_.control.gLoadRequest.FileName = QStringLiteral("/logs/site1.log");
    const struct {
        Op op;
        const char *title, *folder, *name, *marker;
    } cases[] = {
        {Op::SaveSummary, "QX 8500 Rls 25.40 Report", "sum", "repsum_site1", "QX 8500 Rls 25.40 Report"},
        {Op::SaveDetailed, "Details Report", "det", "repdet_site1", "Detailed Report"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name ends in .txt although the filter offers Rich Text Files. The report is saved
        // under the name as given, and its content is RTF all the same.
        const QString target = dir_.filePath(QString::fromLatin1(c.folder) + u'/' + QString::fromLatin1(c.name) +
                                             QStringLiteral(".txt"));
        const qsizetype before = prompter_.asked().size();
        prompter_.answerSaveFile(target);
        EXPECT_EQ(run(c.op), 0);
        // Each case asks several questions and the prompter keeps them all, so the first request
        // of this case sits at `before`.
        const platform::FileRequest &request = prompter_.asked().at(before).file;
        EXPECT_EQ(request.title, QString::fromLatin1(c.title));
        EXPECT_EQ(request.directory, dir_.filePath(QString::fromLatin1(c.folder)));
        EXPECT_EQ(request.fileName, QString::fromLatin1(c.name));
        EXPECT_TRUE(request.filter.startsWith(u"Rich Text Files"));
        EXPECT_EQ(state_.output.gsReportSavedPath, target);
        EXPECT_TRUE(testsupport::ReadBytes(target).startsWith("{\\rtf"));
        EXPECT_TRUE(testsupport::ReadBytes(target).contains(c.marker));

        testsupport::WriteBytes(target, "earlier");
        prompter_.answerSaveFile(target).answer(platform::Answer::No);
        EXPECT_EQ(run(c.op), 2006);
        EXPECT_EQ(testsupport::ReadBytes(target), QByteArray("earlier"));
        prompter_.answerSaveFile(QStringLiteral("//srv/share/x.rtf"));
        EXPECT_EQ(run(c.op), 2005);
    }
    EXPECT_TRUE(screen_.report.reloads.isEmpty());  // the summary view keeps its own report
}

TEST_F(OutputChecks, saveCarriesTheIsmReductionAndPrintAsksNone) {
    load(QStringLiteral("Upgrade to Release 27.00"), QStringLiteral("NA"));
    overLimits();
    // Six letters or digits make a valid serial number, so no question about it precedes the ISM
    // warning.
    state_.identity.gsSerialNo = QStringLiteral("004712");
    const QString target = dir_.filePath(QStringLiteral("sum/s.rtf"));
    prompter_.answer(platform::Answer::OK).answerSaveFile(target);
    EXPECT_EQ(run(Op::SaveSummary), 0);
    EXPECT_TRUE(testsupport::ReadBytes(target).contains("is reduced to ISM limit = 1000"));
    // The summary shown carries the reduction too.
    EXPECT_EQ(screen_.report.reloads, QStringList{modReport::SummaryTempFile()});
    EXPECT_TRUE(testsupport::ReadBytes(modReport::SummaryTempFile()).contains("is reduced to ISM limit = 1000"));

    // The first answer is used by the detailed report, which prints, and the second cancels the
    // summary's dialog with 2012. A print that was confirmed but then fails gives 2010 instead.
    prompter_.answerPrinter(platform::PrinterSetup{}).answerPrinter(std::nullopt);
    EXPECT_EQ(run(Op::PrintDetailed), 0);
    EXPECT_EQ(screen_.printed, std::vector<int>{1});
    EXPECT_EQ(run(Op::PrintSummary), 2012);
    screen_.printResult = false;
    prompter_.answerPrinter(platform::PrinterSetup{});
    EXPECT_EQ(run(Op::PrintSummary), 2010);
    // The first two questions belong to the save, the ISM warning and the file dialog. The three
    // print runs add one printer dialog each and nothing else.
    EXPECT_EQ(questions().mid(2), QStringList(3, QStringLiteral("printer")));
}

// An error either leaves an operation unchanged or is wrapped in the operation's own code: 2011
// for generate, 2009 for save, 2010 for print. The wrapped text starts with the number of the
// inner error, so the cause is not lost.
TEST_F(OutputChecks, passThroughAndWrapping) {
    using platform::ComponentError;
    // For a ComponentError that number is -2147221504 plus the code, so 2010 becomes -2147219494.
    // A run-time error keeps its small number, here 5. Code 2009 in save is wrapped in 2009 again,
    // which shows in the added prefix alone.
    const struct {
        const char *name;
        Op op;
        std::exception_ptr error;
        int code;
        QString description;
    } cases[] = {
        {"2010 in generate", Op::Generate, std::make_exception_ptr(ComponentError(2010, QStringLiteral("x"))), 2011,
         QStringLiteral("-2147219494: x")},
        {"2012 in save", Op::SaveSummary, std::make_exception_ptr(ComponentError(2012, QStringLiteral("y"))), 2009,
         QStringLiteral("-2147219492: y")},
        {"2009 in save", Op::SaveSummary, std::make_exception_ptr(ComponentError(2009, QStringLiteral("y"))), 2009,
         QStringLiteral("-2147219495: y")},
        {"a run-time error in print", Op::PrintDetailed, std::make_exception_ptr(platform::VbError(5)), 2010,
         QStringLiteral("5: Invalid procedure call or argument")},
        {"2007 in generate passes", Op::Generate, std::make_exception_ptr(ComponentError(2007, QStringLiteral("w"))),
         2007, QStringLiteral("w")},
        {"2011 in print passes", Op::PrintSummary, std::make_exception_ptr(ComponentError(2011, QStringLiteral("v"))),
         2011, QStringLiteral("v")},
        {"2013 in save wraps", Op::SaveDetailed, std::make_exception_ptr(ComponentError(2013, QStringLiteral("u"))),
         2009, QStringLiteral("-2147219491: u")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The error surfaces at textBoxes(), before any question is put, so no answers are queued
        // for these cases.
        screen_.failure = c.error;
        screen_.enabling.clear();
        std::optional<ComponentError> raised;
        EXPECT_EQ(run(c.op, &raised), c.code);
        // Stops the test if nothing was raised, since the next line reads through the optional.
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->description(), c.description);
    }
    // The lists are written out in full, because the gaps differ per operation: generate lacks
    // 2010 to 2012, save lacks 2009, 2012 and 2013, print lacks 2010, 2012 and 2013. Each
    // operation's own wrapping code is among its gaps.
    const struct {
        modReport::Operation op;
        std::vector<int> passes;
    } lists[] = {
        {modReport::Operation::Generate, {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2013, 2014}},
        {modReport::Operation::Save, {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2010, 2011, 2014}},
        {modReport::Operation::Print, {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2011, 2014}},
    };
    // The range reaches past both ends of the lists, to 1999 and 2016, so unknown codes are tested
    // as not passing. A code newly let through has to be added to the list of its operation here.
    for (const auto &l : lists)
        for (int code = 1999; code <= 2016; ++code)
            EXPECT_EQ(modReport::PassesThrough(l.op, code),
                      std::find(l.passes.begin(), l.passes.end(), code) != l.passes.end())
                << code;
}
