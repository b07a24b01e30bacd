// The load road end to end, without a window: generated captures loaded through the load request
// as "/l <file>" does, with the questions answered by the scripted prompter, checked against the
// description the capture was written from; the faulty variants, the errors summaries, the short
// files' release gate and ESC between steps.
//
// The census of each loaded sample is compared with tests/fixtures/census/load-<sample>.txt; after
// a deliberate change run this test program with TRELVANE_UPDATE_GOLDEN=1 to write them again and
// check the differences by hand.
#include "analysis/ErrorsFile.h"
#include "load/LoadRequest.h"
#include "load/LoadView.h"
#include "load/WorkingCopy.h"
#include "loaddump/LoadDump.h"
#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StorageError.h"
#include "platform/vb/Conversions.h"
#include "rules/UpgradeRoute.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"
#include "support/CensusDump.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/PlantedLink.h"
#include "support/LoadStateJson.h"
#include "support/NoFileOverride.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <functional>

namespace {

using Result = load::RequestOutcome::Result;
using platform::Answer;

const QString kRouteQuestion = QStringLiteral("Upgrade this small system");
const QString kLoadedBox = QStringLiteral("LOG file loaded");
const QString kFailureBox = QStringLiteral("Unable to LOAD the .LOG file - non standard format found.");

// A load view that records what the wait panel and the window were told.
class RecordingView : public load::LoadView {
public:
    void showWaitPanel(bool visible) override { waitPanel = visible; }
    void setLoadStatus(const QString &step) override {
        statuses << step;
        if (onStatus)
            onStatus(step);
    }
    void setLoadProgress(qint64 value, qint64 maximum) override {
        progress = value;
        progressMaximum = maximum;
    }
    void setWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    void setLoadButtonDefault(bool isDefault) override {
        loadButtonDefault = isDefault;
        if (!isDefault)
            defaultDropped = true;
    }
    void showLoadDialog(LoadState &state) override {
        ++dialogs;
        load::LoadView::showLoadDialog(state);  // cancelled: kind 0
        if (chosenKind)
            state.control.gLoadRequest.Kind = *chosenKind;
    }
    void clearDetailsPanel() override { events << QStringLiteral("cleared"); }
    bool showManualOrderBuilder(LoadState &) override {
        events << QStringLiteral("builder");
        return hasBuilder;
    }

    QStringList statuses;
    qint64 progress = 0;
    qint64 progressMaximum = 0;
    bool waitPanel = false;
    bool windowEnabled = true;
    bool loadButtonDefault = true;
    bool defaultDropped = false;
    int dialogs = 0;
    std::function<void(const QString &)> onStatus;
    std::optional<int32_t> chosenKind;  // the load dialog's answer, when set
    bool hasBuilder = true;
    QStringList events;
};

class LoadRequestTest : public ::testing::Test {
protected:
    LoadRequestTest() : folders_(dir_.filePath(QStringLiteral("user"))) { loaddump::InitSession(state_, QStringLiteral("France")); }

    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }

    Result load(const QString &path) {
        state_.control.gCmdLineFile = path;
        request_.cmd_loadLOG_Click(view_);
        return request_.lastOutcome().result;
    }

    QStringList boxTexts() const {
        QStringList texts;
        for (const platform::MessageRequest &m : prompter_.messages())
            texts << m.text;
        return texts;
    }

    // The window is usable again after any request.
    void expectWindowRestored() const {
        EXPECT_FALSE(view_.waitPanel);
        EXPECT_TRUE(view_.windowEnabled);
        EXPECT_TRUE(view_.loadButtonDefault);
        EXPECT_FALSE(state_.control.gbCancelLoad);
    }

    QTemporaryDir dir_;
    platform::ScopedUserFolders folders_;
    testsupport::ScriptedPrompter prompter_;
    LoadState state_;
    load::LoadRequest request_{state_};
    RecordingView view_;
};

QString TotalOf(const std::vector<tSetCount> &counts, const QString &key) {
    for (const tSetCount &row : counts)
        if (row.Feature == key)
            return row.Counts[9];
    return QStringLiteral("(no row)");
}

TEST_F(LoadRequestTest, aHandMadeOrderFileClearsTheDetailsAndOpensTheBuilder) {
    view_.chosenKind = loadkind::kBuildOrder;
    request_.cmd_loadLOG_Click(view_);
    EXPECT_EQ(view_.events, (QStringList{QStringLiteral("cleared"), QStringLiteral("builder")}));
    EXPECT_TRUE(prompter_.messages().empty());
    expectWindowRestored();

    // A view without the window says the command is not available.
    view_.events.clear();
    view_.hasBuilder = false;
    prompter_.answer(Answer::OK, QStringLiteral("Building an order file by hand is not available in this build"));
    request_.cmd_loadLOG_Click(view_);
    EXPECT_EQ(view_.events, (QStringList{QStringLiteral("cleared"), QStringLiteral("builder")}));
}

TEST_F(LoadRequestTest, samplesLoadAsTheirDescriptionSays) {
    const struct {
        const char *sample;
        loggen::SystemDescription system;
        std::vector<std::pair<Answer, QString>> answers;
        bool findings;
    } cases[] = {{"small-system.log", loggen::SmallSystem(), {{Answer::Yes, kRouteQuestion}, {Answer::OK, kLoadedBox}}, false},
                 {"large-system.log", loggen::LargeSystem(), {{Answer::OK, kLoadedBox}}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        const loggen::SystemDescription &d = c.system;
        const QString path = write(QString::fromLatin1(c.sample),
                                   testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/") + QLatin1String(c.sample)));
        for (const auto &[reply, text] : c.answers)
            prompter_.answer(reply, text);
        view_ = RecordingView();

        ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
        prompter_.verifyAllUsed();

        // Identity, route and system type.
        const SiteIdentity &id = state_.identity;
        EXPECT_EQ(id.gsGeneric, d.machineType);
        EXPECT_EQ(id.gsGenericSuffix, d.genericSuffix);
        EXPECT_EQ(id.gsReleaseIssue, d.release + u'.' + d.issue);
        EXPECT_EQ(id.gsSiteID, loggen::SiteIdOf(d));
        EXPECT_EQ(id.gsSysType.contains(u"34"), d.small);
        EXPECT_EQ(state_.control.gsTargetRelease, QStringLiteral("27.00"));
        EXPECT_TRUE(state_.control.gsOperationDescription.startsWith(u"Upgrade to"));
        EXPECT_EQ(state_.control.gLoadRequest.WorkFile, QDir(load::WorkingCopyFolder()).filePath(
                                                            QFileInfo(path).completeBaseName() + QStringLiteral(".tmp")));

        // Packages as the LOG lists them, after the placeholder.
        std::vector<int16_t> packages{0};
        for (const loggen::Package &p : d.packages)
            packages.push_back(static_cast<int16_t>(p.number));
        EXPECT_EQ(state_.features.gaPackages, packages);
        EXPECT_FALSE(state_.features.gaServiceLevels.isEmpty());

        // ISM limits of the SLT matrix, and a default read for each.
        int matched = 0;
        for (const auto &ism : state_.sets.gaISMs) {
            if (!ism)
                continue;
            if (const loggen::SltLimit *limit = loggen::FindLimit(d, ism->sName.trimmed())) {
                EXPECT_EQ(ism->sTotal, QString::number(limit->total)) << ism->sName.toStdString();
                EXPECT_EQ(ism->sUsed, QString::number(limit->used)) << ism->sName.toStdString();
                ++matched;
            }
        }
        EXPECT_GT(matched, 3);

        // Set counts summed over the customers.
        for (const char *key : {"SETS", "ACD"}) {
            int total = 0;
            for (const loggen::CntRow &row : d.counts)
                if (row.key == QLatin1String(key))
                    for (int n : row.counts)
                        total += n;
            EXPECT_EQ(TotalOf(state_.sets.gaSetCounts, QString::fromLatin1(key)), QString::number(total)) << key;
        }

        // The census tables, as the golden dump of the loaded system has them (the census's own
        // tests check them against the printouts; this catches a driver that feeds them wrongly).
        EXPECT_GT(state_.census.gaLoops.size(), 1u);
        const QString golden = QStringLiteral("load-") + QFileInfo(path).completeBaseName();
        const QString difference = testsupport::CompareWithGolden(golden, testsupport::CensusDump(state_));
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();

        // Findings of the data steps reach the final summary and the errors file; none, neither.
        EXPECT_EQ(view_.statuses.contains(QStringLiteral("Collecting Errors")), c.findings);
        EXPECT_EQ(view_.statuses.last() == QStringLiteral("Collecting Errors"), c.findings);
        EXPECT_EQ(QFile::exists(analysis::ErrorsFilePath(path)), c.findings);
        EXPECT_EQ(state_.errors.gbErrorsWarning, c.findings);
        EXPECT_TRUE(state_.errors.gcolLoadErrors->isEmpty());

        // The wait panel: the preparation's steps first, then the data; the bar never full.
        QStringList steps;  // the steps shown, a step the preparation shows again counted once
        for (const QString &status : view_.statuses)
            if (steps.isEmpty() || steps.last() != status)
                steps << status;
        ASSERT_GE(steps.size(), 5);
        EXPECT_EQ(steps.mid(0, 5),
                  (QStringList{QStringLiteral("Cleaning LOG file"), QStringLiteral("Commenting LOG file"),
                               QStringLiteral("Validating LOG file"), QStringLiteral("Repairing LOG file"),
                               QStringLiteral("Loading data")}));
        EXPECT_TRUE(view_.statuses.contains(QStringLiteral("Loading Features")));
        EXPECT_EQ(view_.progressMaximum, 58);
        EXPECT_GT(view_.progress, 20);
        EXPECT_LT(view_.progress, 58);
        expectWindowRestored();
    }
}

TEST_F(LoadRequestTest, warningsOfThePreparationAreSummarisedBeforeAnyDataIsRead) {
    loggen::Capture capture = loggen::BuildCapture(loggen::LargeSystem());
    ASSERT_TRUE(loggen::OmitBlock(capture, QStringLiteral("SUP")));
    const QString path = write(QStringLiteral("nosup.log"), loggen::RawBytes(capture));
    const QString errorsFile = analysis::ErrorsFilePath(path);

    // No: nothing read, the warning in the errors file.
    prompter_.answer(Answer::No, QStringLiteral("Do you want to proceed"));
    EXPECT_EQ(load(path), Result::NotLoaded);
    EXPECT_TRUE(state_.identity.gsSiteID.isEmpty());
    EXPECT_TRUE(state_.features.gaPackages.size() <= 1);
    EXPECT_TRUE(testsupport::ReadBytes(errorsFile).contains("SUP** section not found"));
    EXPECT_FALSE(state_.errors.gbErrorsCritical);
    expectWindowRestored();

    // Yes: every data step runs.
    QFile::remove(errorsFile);
    prompter_.answer(Answer::Yes, QStringLiteral("Do you want to proceed"));
    prompter_.answer(Answer::OK, QStringLiteral("Hardware configuration is not available."));
    prompter_.answer(Answer::OK, kLoadedBox);
    EXPECT_EQ(load(path), Result::Loaded);
    EXPECT_EQ(state_.identity.gsSiteID, loggen::SiteIdOf(loggen::LargeSystem()));
    EXPECT_TRUE(state_.errors.gbErrorsWarning);
    EXPECT_TRUE(state_.errors.gcolLoadErrors->isEmpty());
}

// Findings of the data steps: the large system without its fourth XCT loop makes the census find
// an XCT shortage, a notice and then the final errors summary. Yes loads; No keeps the data read
// but loads nothing.
TEST_F(LoadRequestTest, theFinalSummaryDecidesWhetherTheDataLoads) {
    loggen::SystemDescription d = loggen::LargeSystem();
    for (loggen::CequLine &line : d.commonEquipment)
        if (line.keyword == QLatin1String("XCT"))
            line.loops.removeLast();
    const QString path = write(QStringLiteral("large.log"), loggen::RawBytes(loggen::BuildCapture(d)));
    for (const auto &[reply, result] : {std::pair{Answer::Yes, Result::Loaded}, std::pair{Answer::No, Result::NotLoaded}}) {
        SCOPED_TRACE(reply == Answer::Yes ? "Yes" : "No");
        view_ = RecordingView();
        prompter_.answer(Answer::OK, QStringLiteral("XCT card fitted"));
        prompter_.answer(reply, QStringLiteral("Do you want to proceed"));
        if (result == Result::Loaded)
            prompter_.answer(Answer::OK, kLoadedBox);
        EXPECT_EQ(load(path), result);
        prompter_.verifyAllUsed();
        EXPECT_EQ(state_.identity.gsSiteID, loggen::SiteIdOf(d));
        EXPECT_TRUE(state_.census.gbXctShortage);
        EXPECT_EQ(view_.statuses.last(), QStringLiteral("Collecting Errors"));
        EXPECT_TRUE(state_.errors.gbErrorsWarning);
        EXPECT_TRUE(testsupport::ReadBytes(analysis::ErrorsFilePath(path)).contains("XCT cards does not meet"));
        expectWindowRestored();
    }
}

// An "ERROR" finding of the data steps (a dual-width card followed by a card): the final summary
// shows the critical box and the data read does not load.
TEST_F(LoadRequestTest, anErrorFindingOfTheDataStepsEndsInTheCriticalBox) {
    loggen::Capture capture = loggen::BuildCapture(loggen::SmallSystem());
    ASSERT_TRUE(loggen::ReplaceLine(capture, QStringLiteral("IDC2"), QStringLiteral(".IDC 6"), QStringLiteral(".IDC 5")));
    ASSERT_TRUE(loggen::ReplaceLine(capture, QStringLiteral("LUC"), QStringLiteral("05   UNUSED"), QStringLiteral("06   UNUSED")));
    const QString path = write(QStringLiteral("dual.log"), loggen::RawBytes(capture));
    prompter_.answer(Answer::Yes, kRouteQuestion);
    prompter_.answer(Answer::OK, QStringLiteral("Dual Width card on slot  4 (Cabinet 0) must be followed by 1 FREE slot"));
    EXPECT_EQ(load(path), Result::NotLoaded);
    prompter_.verifyAllUsed();
    EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Critical);
    EXPECT_TRUE(state_.errors.gbErrorsCritical);
    EXPECT_EQ(state_.identity.gsSiteID, loggen::SiteIdOf(loggen::SmallSystem()));
    EXPECT_EQ(view_.statuses.last(), QStringLiteral("Collecting Errors"));
    expectWindowRestored();
}

TEST_F(LoadRequestTest, faultyFilesEndWithTheFailureBoxAndAUsableWindow) {
    using Edit = std::function<void(loggen::Capture &)>;
    const auto raw = [](const loggen::SystemDescription &system, const Edit &edit, int truncate = 0) {
        loggen::Capture capture = loggen::BuildCapture(system);
        if (edit)
            edit(capture);
        QByteArray bytes = loggen::RawBytes(capture);
        if (truncate > 0)
            bytes.truncate(truncate);
        return bytes;
    };
    const Edit noTid = [](loggen::Capture &c) { loggen::OmitBlock(c, QStringLiteral("TID")); };
    const auto corruptClass = [](loggen::SystemDescription d) {
        for (loggen::SltLimit &limit : d.limits)
            if (limit.name == u"CLASS TELEPHONES")
                limit.totalOverride = QStringLiteral("XXXX");
        return d;
    };
    // A row of the analogue sets in another table's shape, before the TNS row.
    const auto otherSltShape = [](loggen::SystemDescription d) {
        d.sltInterruptions[0] = {QStringLiteral("ANALOGUE TELEPHONES  AVAIL: 72  USED: 64  TOT: 136")};
        return d;
    };
    const struct {
        const char *name;
        QByteArray bytes;  // empty with folder: a folder of that name
        bool folder;
        bool smallRoute;   // the small system's route question comes first
        int code;          // the program's error number less its base; -1 for a run-time error
        const char *text;  // in the failure box
    } cases[] = {
        {"small, missing TID", raw(loggen::SmallSystem(), noTid), false, true, 300, "LD 22 ; REQ TID missing"},
        {"large, missing TID", raw(loggen::LargeSystem(), noTid), false, false, 300, "LD 22 ; REQ TID missing"},
        {"small, corrupted SLT row", raw(corruptClass(loggen::SmallSystem()), {}), false, true, 300, "SLT Matrix corrupted"},
        {"large, corrupted SLT row", raw(corruptClass(loggen::LargeSystem()), {}), false, false, 300, "SLT Matrix corrupted"},
        {"large, an SLT table of another shape", raw(otherSltShape(loggen::LargeSystem()), {}), false, false, 300,
         "LD 22 SLT Matrix corrupted"},
        {"small, truncated", raw(loggen::SmallSystem(), {}, 6000), false, true, 300, "unable to comment LOG file"},
        {"large, truncated", raw(loggen::LargeSystem(), {}, 7000), false, false, 300, "unable to comment LOG file"},
        {"empty file", QByteArray(), false, false, 20, "Error #20 - File loaded is empty"},
        // Told as what it is: no fault of a LOG file's content.
        {"a folder", QByteArray(), true, false, -1, "(it is a folder, not a file)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(QString::fromLatin1(c.name) + QStringLiteral(".log"));
        if (c.folder)
            QDir().mkpath(path);
        else
            testsupport::WriteBytes(path, c.bytes);
        testsupport::ScriptedPrompter prompter;
        if (c.smallRoute)
            prompter.answer(Answer::Yes, kRouteQuestion);
        if (c.code == 300)  // the step's own error, from the error reporter
            prompter.answer(Answer::OK, QString::fromLatin1(c.text));
        prompter.answer(Answer::OK, c.folder ? QStringLiteral("Unable to LOAD the .LOG file: Trelvane cannot read the file") : kFailureBox);

        EXPECT_EQ(load(path), Result::Failed);
        const load::RequestOutcome &outcome = request_.lastOutcome();
        if (c.code >= 0) {
            EXPECT_EQ(outcome.errorNumber, platform::ComponentError::numberOf(c.code));
        }
        const QString box = prompter.messages().back().text;
        EXPECT_TRUE(box.contains(QString::fromLatin1(c.text))) << box.toStdString();
        EXPECT_EQ(prompter.messages().back().icon, platform::Icon::Critical);
        expectWindowRestored();
    }
}

// Packages 298 and 299 both missing on a type-89 system: the package the user names is reported as
// one that cannot be added, and the load goes on with the packages the PBX has.
TEST_F(LoadRequestTest, bothPackages298And299MissingAddNothing) {
    loggen::SystemDescription d = loggen::LargeSystem();
    ASSERT_EQ(d.packages.removeIf([](const loggen::Package &p) { return p.number == 298; }), 1);
    const QString path = write(QStringLiteral("no-cp.log"), loggen::RawBytes(loggen::BuildCapture(d)));
    prompter_.answer(Answer::Yes, QStringLiteral("Packages 298 and 299 missing"));
    prompter_.answer(Answer::OK, QStringLiteral("Error: Feature 299 cannot be Added"));
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    EXPECT_EQ(state_.identity.gsCPType, QStringLiteral("A"));
    EXPECT_EQ(state_.identity.gsCPPackage, QStringLiteral("299"));
    std::vector<int16_t> packages{0};
    for (const loggen::Package &p : d.packages)
        packages.push_back(static_cast<int16_t>(p.number));
    EXPECT_EQ(state_.features.gaPackages, packages);
}

// Listings that print a narrower type field put the disable value under the heading's "DIS", two
// places before where the usual listing has it: the controllers load as the heading places them.
TEST_F(LoadRequestTest, controllersUnderANarrowerTypeHeadingLoad) {
    const loggen::SystemDescription d = loggen::LargeSystem();
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(write(QStringLiteral("usual.log"), loggen::RawBytes(loggen::BuildCapture(d)))), Result::Loaded);
    const std::vector<tIPEModule> usual = state_.census.gaIPEModules;

    loggen::Capture capture = loggen::BuildCapture(d);
    int edited = 0;
    for (loggen::CaptureLine &line : capture.lines) {
        if (line.block != u"XPE")
            continue;
        if (line.text.startsWith(u"XPEC SEG")) {
            line.text = QStringLiteral("XPEC SEG SEG SEG SEG LOC   DIS");
        } else if (vb::IsNumeric(line.text.left(2))) {
            line.text = line.text.left(19) + line.text.mid(19, 5) + line.text.mid(26);
            ++edited;
        }
    }
    ASSERT_GT(edited, 3);
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(write(QStringLiteral("narrow.log"), loggen::RawBytes(capture))), Result::Loaded)
        << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    const std::vector<tIPEModule> &narrow = state_.census.gaIPEModules;
    ASSERT_EQ(narrow.size(), usual.size());
    int usable = 0;
    for (size_t i = 0; i < usual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(narrow[i].Usable, usual[i].Usable);
        EXPECT_EQ(narrow[i].Segment1, usual[i].Segment1);
        // The narrower type, as wide as the usual field (empty records and unknown types as they were).
        const QString &type = usual[i].ControllerType;
        EXPECT_EQ(narrow[i].ControllerType, type.isEmpty() || type == u"UNKNOWN" ? type : type.left(5).leftJustified(7));
        usable += narrow[i].Usable ? 1 : 0;
    }
    EXPECT_GT(usable, 3);
}

// A short capture goes through the site's release gate: the LD22 route, or a box that says what
// the file is, that it is not at fault, why the site needs a full capture and how to make one
// (never "non standard format", which sent users after a fault their file did not have).
TEST_F(LoadRequestTest, shortFilesGoThroughTheSitesReleaseGate) {
    const QString extract = QStringLiteral("\rPlease, extract the file again by selecting the 'Data Extraction' from the 'Call' "
                                           "menu of the terminal.");
    const struct {
        const char *name;
        const char *release;
        const char *site;
        int32_t reference;
        QString box;  // empty: the LD22 route
    } cases[] = {
        {"release 19, reference 0", "19.32", "Germany", 0, QString()},
        {"release 24, reference 1", "24.00", "France", 1, QString()},
        {"release 24, reference 0", "24.25", "Germany", 0,
         QStringLiteral("This LOG file is a short capture of release 24.25: the LD 22 printouts of an LD22 Extraction, not "
                        "the full data of the system.\rAt site Germany, systems of release 24 and later are upgraded from a full "
                        "capture of the system.") + extract},
        {"release 25, reference 1", "25.10", "France", 1,
         QStringLiteral("This LOG file is a short capture of release 25.10: the LD 22 printouts of an LD22 Extraction, not "
                        "the full data of the system.\rAt site France, systems of release 25 and later are upgraded from a full "
                        "capture of the system.") + extract},
        {"release 19, reference 2", "19.32", "Mexico", 2,
         QStringLiteral("This LOG file is a short capture of release 19.32: the LD 22 printouts of an LD22 Extraction, not "
                        "the full data of the system.\rAt site Mexico, every system is upgraded from a full capture of the system, "
                        "whatever its release.") + extract},
        {"release 19, reference 3", "19.32", "US", 3,
         QStringLiteral("This LOG file is a short capture of release 19.32: the LD 22 printouts of an LD22 Extraction, not "
                        "the full data of the system.\rAt site US, every system is upgraded from a full capture of the system, "
                        "whatever its release.") + extract},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes =
            loggen::ShortLd22Capture(loggen::AtRelease(loggen::LargeSystem(), QString::fromLatin1(c.release)));
        ASSERT_LE(bytes.size(), load::kShortFileBytes);
        const QString path = write(QStringLiteral("short.log"), bytes);
        state_.region.glFbpReleaseRef = c.reference;
        state_.region.gsDfltSiteLocation = QString::fromLatin1(c.site);
        testsupport::ScriptedPrompter prompter;
        if (c.box.isEmpty()) {
            if (vb::Val(QString::fromLatin1(c.release)) > 23)  // the LD22 driver's own identification
                prompter.answer(Answer::No, QStringLiteral("Packages 298 and 299 missing"));
            EXPECT_EQ(load(path), Result::Ld22Loaded);
            expectWindowRestored();
            continue;
        }
        prompter.answer(Answer::OK);
        EXPECT_EQ(load(path), Result::Refused);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, c.box);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Exclamation);
        EXPECT_EQ(prompter.messages()[0].title, state_.env.gsAppTitle);
        expectWindowRestored();
    }
}

int LimitIndex(const loggen::SystemDescription &d, const QString &name) {
    for (int i = 0; i < d.limits.size(); ++i)
        if (d.limits[i].name == name)
            return i;
    ADD_FAILURE() << "no limit " << name.toStdString();
    return 0;
}

const clsISM &IsmNamed(const LoadState &state, const QString &name) {
    for (const auto &ism : state.sets.gaISMs)
        if (ism && ism->sName.trimmed() == name)
            return *ism;
    throw std::runtime_error("no ISM " + name.toStdString());
}

// Rows of other limits that begin with an ISM's name, right after the ISM's own row: the ISM
// keeps its own figures and the load goes on.
TEST_F(LoadRequestTest, sltRowsOfOtherLimitsLeaveTheIsmsTheirOwnFigures) {
    loggen::SystemDescription d = loggen::SmallSystem();
    d.sltInterruptions[LimitIndex(d, QStringLiteral("AST")) + 1] = {QStringLiteral("AST LINKS  16  LEFT 16  USED 0")};
    d.sltInterruptions[LimitIndex(d, QStringLiteral("ANALOGUE TELEPHONES")) + 1] = {
        QStringLiteral("ANALOGUE TELEPHONE TOTAL  4000  LEFT 3970  USED 30")};
    const QString path = write(QStringLiteral("slt.log"), loggen::RawBytes(loggen::BuildCapture(d)));
    prompter_.answer(Answer::Yes, kRouteQuestion);
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    const clsISM &ast = IsmNamed(state_, QStringLiteral("AST"));
    EXPECT_EQ(QStringList({ast.sTotal, ast.sLeft, ast.sUsed}), (QStringList{QStringLiteral("2500"), QStringLiteral("2500"), QStringLiteral("0")}));
    const clsISM &analogue = IsmNamed(state_, QStringLiteral("ANALOGUE TELEPHONES"));
    EXPECT_EQ(QStringList({analogue.sTotal, analogue.sLeft, analogue.sUsed}), (QStringList{QStringLiteral("2500"), QStringLiteral("2474"), QStringLiteral("26")}));
    EXPECT_EQ(IsmNamed(state_, QStringLiteral("ANALOGUE TELEPHONES TOTAL")).sTotal, QStringLiteral("N/A"));
}

// A US site whose CLASS sets counted in CNUS (26) are more than its analogue devices: the CLASS
// sets question takes an entry from 0 to the bound, and the load goes to its end.
// A small system with package 333 CNAME whose CLASS sets counted in CNUS (26) are more than its
// analogue devices, and the answers its load on a US site asks for: 25 CLASS sets.
loggen::SystemDescription ClassSetsDueSystem() {
    loggen::SystemDescription d = loggen::SmallSystem();
    d.limits[LimitIndex(d, QStringLiteral("CLASS TELEPHONES"))].used = 30;
    d.packages.append({QStringLiteral("CNAME"), 333});
    for (loggen::CntRow &row : d.counts)
        if (row.key == u"CNUS")
            row.counts = {0, 0, 26, 0, 0, 0, 0, 0, 0};
    return d;
}

void AnswerClassSetsLoad(testsupport::ScriptedPrompter &prompter) {
    prompter.answer(Answer::Yes, kRouteQuestion);
    prompter.answer(Answer::OK, QStringLiteral("Any Wendra wireless sets configured as standard analogue sets"));
    prompter.answerInput(QStringLiteral("25"), QStringLiteral("Please enter the number of CLASS sets"));
    prompter.answer(Answer::Yes, QStringLiteral("Do you want to proceed"));
    prompter.answer(Answer::OK, kLoadedBox);
}

TEST_F(LoadRequestTest, theClassSetsQuestionTakesAnEntryBelowTheCountedSets) {
    loaddump::InitSession(state_, QStringLiteral("US"));
    const QString path = write(QStringLiteral("class.log"), loggen::RawBytes(loggen::BuildCapture(ClassSetsDueSystem())));
    AnswerClassSetsLoad(prompter_);
    ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    const auto &asked = prompter_.asked();
    const auto input = std::find_if(asked.begin(), asked.end(), [](const auto &q) {
        return q.kind == testsupport::ScriptedPrompter::Kind::Input;
    });
    ASSERT_NE(input, asked.end());
    EXPECT_EQ(input->input.defaultText, QStringLiteral("Your entry must be between 0 and 25"));
    EXPECT_EQ(TotalOf(state_.sets.gaSetCounts, QStringLiteral("CNUS")), QStringLiteral("26"));
    EXPECT_EQ(TotalOf(state_.sets.gaSetCounts, QStringLiteral("CNUA")), QStringLiteral("0"));
    EXPECT_EQ(TotalOf(state_.sets.gaSetCounts, QStringLiteral("CNAA")), QStringLiteral("-1"));
    EXPECT_EQ(state_.sets.giClassSets, 25);
    EXPECT_TRUE(state_.control.gaAnswers.contains(QStringLiteral("=> 25")));
}

// Once the preparation has built the section index, the data steps read the working copy's bytes
// from it and not from the disk: a copy replaced on disk after the index changes nothing they
// find; a copy that has gone fails the first step that reads it, as opening it would.
TEST_F(LoadRequestTest, theDataStepsReadTheWorkingCopyThroughTheSectionIndex) {
    loaddump::InitSession(state_, QStringLiteral("US"));
    // The CLASS question is due: the CLASS sets step looks up the packages too.
    const QString path = write(QStringLiteral("indexed.log"), loggen::RawBytes(loggen::BuildCapture(ClassSetsDueSystem())));
    enum class Copy { Kept, Replaced, Removed };
    const auto loadWith = [&](Copy copy) {
        int changed = 0;
        view_.onStatus = [&](const QString &step) {
            // "Loading data" follows the preparation, whose validation has built the index.
            if (copy == Copy::Kept || step != u"Loading data" || changed > 0)
                return;
            ++changed;
            const QString work = state_.control.gLoadRequest.WorkFile;
            ASSERT_TRUE(QFile::remove(work));
            if (copy == Copy::Replaced)
                testsupport::WriteBytes(work, "REQ END\r\n");
        };
        const Result result = load(path);
        view_.onStatus = nullptr;
        EXPECT_EQ(changed, copy == Copy::Kept ? 0 : 1);
        return result;
    };

    AnswerClassSetsLoad(prompter_);
    ASSERT_EQ(loadWith(Copy::Kept), Result::Loaded) << boxTexts().join(u'|').toStdString();
    const QByteArray kept = testsupport::SaveLoadStateJson(state_);
    const QString keptCensus = testsupport::CensusDump(state_);

    AnswerClassSetsLoad(prompter_);
    ASSERT_EQ(loadWith(Copy::Replaced), Result::Loaded) << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    EXPECT_EQ(testsupport::SaveLoadStateJson(state_), kept);
    EXPECT_EQ(testsupport::CensusDump(state_), keptCensus);
    EXPECT_EQ(state_.sets.giClassSets, 25);

    // A copy that has gone since fails the first data step, with the run-time error of the file.
    const QString notFound = platform::VbError::standardText(platform::vberr::kFileNotFound);
    prompter_.answer(Answer::Yes, kRouteQuestion);
    prompter_.answer(Answer::OK, notFound);
    prompter_.answer(Answer::OK, kFailureBox);
    EXPECT_EQ(loadWith(Copy::Removed), Result::Failed);
    prompter_.verifyAllUsed();
    expectWindowRestored();
}

// A set list grown over the IPE cards loads to the end, where the same growth on the phantom
// superloop overflows the set list's 16-bit port count; the working copy the load leaves holds
// the prepared text, written once from memory.
TEST_F(LoadRequestTest, aSetListGrownOverTheCardsLoadsToTheEnd) {
    loggen::SystemDescription onCards = loggen::LargeSystem();
    loggen::GrowSetListOnCards(onCards, 2'500'000);
    const loggen::Capture capture = loggen::BuildCapture(onCards);
    const QString path = write(QStringLiteral("grown.log"), loggen::RawBytes(capture));
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
    prompter_.verifyAllUsed();
    EXPECT_EQ(testsupport::ReadBytes(state_.control.gLoadRequest.WorkFile), loggen::PreparedBytes(capture));
    qint64 sets = 0;
    for (const tSetListEntry &entry : state_.sets.gaSetList) {
        EXPECT_LT(entry.SetCount, 2000) << entry.Tn.toStdString();
        sets += entry.SetCount;
    }
    EXPECT_GT(sets, 40'000);

    loggen::SystemDescription padded = loggen::LargeSystem();
    loggen::PadSetList(padded, 2'500'000);
    const QString paddedPath = write(QStringLiteral("padded.log"), loggen::RawBytes(loggen::BuildCapture(padded)));
    prompter_.answer(Answer::OK, QStringLiteral("Error #223\rOverflow"));
    prompter_.answer(Answer::OK, kFailureBox);
    EXPECT_EQ(load(paddedPath), Result::Failed);
    expectWindowRestored();
}

// The working copy is a customer's PBX data: after a load, rewritten by every step of the
// preparation, it and its folders are open to their owner only, also where an earlier build made
// the work folder open to all.
TEST_F(LoadRequestTest, theWorkingCopyAndItsFoldersAreTheOwnersOnly) {
    const QString work = dir_.filePath(QStringLiteral("user/work"));
    QDir().mkpath(work);
    ::chmod(QFile::encodeName(work).constData(), 0755);
    const QString path = write(QStringLiteral("large.log"), loggen::RawBytes(loggen::BuildCapture(loggen::LargeSystem())));
    prompter_.answer(Answer::OK, kLoadedBox);
    ASSERT_EQ(load(path), Result::Loaded) << boxTexts().join(u'|').toStdString();
    const QString copy = state_.control.gLoadRequest.WorkFile;
    EXPECT_TRUE(copy.startsWith(work + u'/')) << copy.toStdString();
    EXPECT_EQ(testsupport::PermissionBits(copy), 0600u);
    for (QString folder = QFileInfo(copy).absolutePath(); folder.startsWith(work); folder = QFileInfo(folder).absolutePath())
        EXPECT_EQ(testsupport::PermissionBits(folder), 0700u) << folder.toStdString();
}

TEST_F(LoadRequestTest, escEndsTheLoadAtTheNextStepWithNothingLeftBehind) {
    const QString path = write(QStringLiteral("large.log"), loggen::RawBytes(loggen::BuildCapture(loggen::LargeSystem())));
    view_.onStatus = [this](const QString &step) {
        if (step == u"Loading Features")
            state_.control.gbCancelLoad = true;  // the wait panel's ESC
    };
    EXPECT_EQ(load(path), Result::Cancelled);
    EXPECT_TRUE(prompter_.messages().empty());
    EXPECT_FALSE(QFile::exists(state_.control.gLoadRequest.WorkFile));
    EXPECT_TRUE(state_.identity.gsGeneric.isEmpty());   // the load state reset
    EXPECT_TRUE(state_.features.gaPackages.size() <= 1);
    EXPECT_EQ(view_.statuses.last(), QStringLiteral("Loading Features"));
    expectWindowRestored();
}

TEST_F(LoadRequestTest, withoutACommandLineFileTheLoadDialogAsksAndItsCancelDoesNothing) {
    for (const QString &commandLine : {QString(), QStringLiteral("DfltFilename")}) {
        SCOPED_TRACE(commandLine.toStdString());
        view_ = RecordingView();
        EXPECT_EQ(load(commandLine), Result::Nothing);
        EXPECT_EQ(view_.dialogs, 1);
        EXPECT_TRUE(view_.defaultDropped);  // not the default button while the dialog is up
        EXPECT_TRUE(state_.control.gCmdLineFile.isEmpty());
        EXPECT_TRUE(QDir(load::WorkingCopyFolder()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(prompter_.messages().empty());
        expectWindowRestored();
    }
}

TEST_F(LoadRequestTest, theX21SoftwareIsRefusedBelowRelease26) {
    loggen::SystemDescription system = loggen::LargeSystem();
    system.genericSuffix = QStringLiteral("21");
    const QString path = write(QStringLiteral("x21.log"), loggen::RawBytes(loggen::BuildCapture(system)));
    prompter_.answer(Answer::OK, QStringLiteral("has detected Software X21 on Release 25.40."));
    EXPECT_EQ(load(path), Result::Refused);
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].icon, platform::Icon::Critical);
    expectWindowRestored();
}

// A load that does not go through leaves no working copy behind: the "Do you want to proceed"
// question answered No, the X21 refusal, a binary file, a LOG at fault. A loaded system keeps its
// copy, which the later steps read.
TEST_F(LoadRequestTest, aLoadThatDoesNotGoThroughRemovesItsWorkingCopyAtOnce) {
    loggen::Capture noSup = loggen::BuildCapture(loggen::LargeSystem());
    ASSERT_TRUE(loggen::OmitBlock(noSup, QStringLiteral("SUP")));
    loggen::Capture noTid = loggen::BuildCapture(loggen::LargeSystem());
    ASSERT_TRUE(loggen::OmitBlock(noTid, QStringLiteral("TID")));
    loggen::SystemDescription x21 = loggen::LargeSystem();
    x21.genericSuffix = QStringLiteral("21");
    QByteArray binary;
    for (int i = 0; i < 30000; ++i)
        binary += char((i * 7919 + i / 13) & 0xFF);
    const struct {
        const char *name;
        QByteArray bytes;
        std::vector<std::pair<Answer, QString>> answers;
        Result result;
    } cases[] = {
        {"proceed answered No", loggen::RawBytes(noSup), {{Answer::No, QStringLiteral("Do you want to proceed")}}, Result::NotLoaded},
        {"X21 refused", loggen::RawBytes(loggen::BuildCapture(x21)),
         {{Answer::OK, QStringLiteral("has detected Software X21")}}, Result::Refused},
        {"a binary file", binary, {{Answer::OK, kFailureBox}}, Result::Failed},
        {"a LOG at fault", loggen::RawBytes(noTid),
         {{Answer::OK, QStringLiteral("LD 22 ; REQ TID missing")}, {Answer::OK, kFailureBox}}, Result::Failed},
        {"loaded", loggen::RawBytes(loggen::BuildCapture(loggen::LargeSystem())), {{Answer::OK, kLoadedBox}}, Result::Loaded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name) + QStringLiteral(".log"), c.bytes);
        testsupport::ScriptedPrompter prompter;
        for (const auto &[reply, text] : c.answers)
            prompter.answer(reply, text);
        EXPECT_EQ(load(path), c.result) << QStringList(prompter.messages().empty() ? QString() : prompter.messages().back().text)
                                              .join(u'|')
                                              .toStdString();
        prompter.verifyAllUsed();
        const QStringList copies = QDir(load::WorkingCopyFolder()).entryList(QDir::Files);
        if (c.result == Result::Loaded)
            EXPECT_EQ(copies, QStringList{QFileInfo(state_.control.gLoadRequest.WorkFile).fileName()});
        else
            EXPECT_EQ(copies, QStringList());
        EXPECT_EQ(testsupport::ReadBytes(path), c.bytes);
        expectWindowRestored();
    }
}

// A load that fails because a folder cannot be written (the work folder made impossible by a file
// in its path, a file size limit reached while the working copy is made or prepared, the settings'
// folder)
// says so in plain words with the folder's path; the LOG file is not blamed, no error number is
// shown, and the LOG file and the working copies' folder keep nothing of the attempt.
TEST_F(LoadRequestTest, aFolderThatCannotBeWrittenIsToldAsSuchNotAsABadLog) {
    const QByteArray large = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"));
    const QString copies = load::WorkingCopyFolder();
    const QString work = platform::Paths::workFolder();
    const QString blocked = dir_.filePath(QStringLiteral("blocked"));
    testsupport::WriteBytes(blocked, "a file where a folder should be\r\n");
    enum class Fault { WorkFolderIsAFile, FullAtTheCopy, FullInThePreparation, SettingsFolderIsAFile };
    const struct {
        const char *name;
        Fault fault;
        QString folder;
        int cause;
    } cases[] = {
        {"work folder cannot be made", Fault::WorkFolderIsAFile, copies, ENOTDIR},
        {"file size limit at the copy", Fault::FullAtTheCopy, copies, EFBIG},
        {"file size limit in the preparation", Fault::FullInThePreparation, copies, EFBIG},
        {"settings cannot be saved", Fault::SettingsFolderIsAFile, blocked + QStringLiteral("/settings"), ENOTDIR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("site.log"), large);
        QDir(work).removeRecursively();
        std::optional<platform::ScopedSettingsFolder> settings;
        std::optional<testsupport::FileSizeLimit> limit;
        switch (c.fault) {
        case Fault::WorkFolderIsAFile:
            testsupport::WriteBytes(work, "a file where the work folder should be\r\n");
            break;
        case Fault::FullAtTheCopy:
            limit.emplace(large.size() / 2);
            break;
        case Fault::FullInThePreparation:
            // The copy fits exactly; the prepared copy, with its section markers, does not.
            limit.emplace(large.size());
            break;
        case Fault::SettingsFolderIsAFile:
            settings.emplace(blocked + QStringLiteral("/settings"));
            break;
        }
        testsupport::ScriptedPrompter prompter;
        prompter.answer(Answer::OK, c.folder);
        const Result result = load(path);
        limit.reset();
        settings.reset();
        EXPECT_EQ(result, Result::Failed);
        ASSERT_EQ(prompter.messages().size(), 1u);
        const platform::MessageRequest box = prompter.messages().front();
        EXPECT_EQ(box.text, rules::StorageFailureText(platform::StorageFault(c.folder, c.cause)));
        EXPECT_TRUE(box.text.contains(platform::StorageReason(c.cause))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(u"non standard format"));
        EXPECT_FALSE(box.text.contains(u"Error #"));
        EXPECT_EQ(box.icon, platform::Icon::Critical);
        EXPECT_EQ(testsupport::ReadBytes(path), large);
        if (QFileInfo(work).isFile())
            QFile::remove(work);
        EXPECT_EQ(QDir(copies).entryList(QDir::Files | QDir::Hidden), QStringList());
        expectWindowRestored();
    }
}

}  // namespace

namespace {

// A LOG file this user may not read (mode 0000; a root test drops its power over file permissions
// meanwhile) is told as such, with the file and the cause; its content is not blamed, no error
// number is shown, and nothing is left in the working copies' folder.
TEST_F(LoadRequestTest, aLogFileThatMayNotBeReadIsToldWithTheFileAndTheCause) {
    const QByteArray large = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"));
    const QString path = write(QStringLiteral("site one.log"), large);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    Result result = Result::Loaded;
    {
        testsupport::ScopedNoFileOverride noOverride;
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "this user may read a file of mode 0000";
        prompter_.answer(Answer::OK, QStringLiteral("cannot read the file"));
        result = load(path);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(result, Result::Failed);
    ASSERT_EQ(prompter_.messages().size(), 1u);
    const platform::MessageRequest box = prompter_.messages().front();
    EXPECT_EQ(box.text, rules::StorageFailureText(platform::StorageFault::reading(path, EACCES)));
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(path))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("the file may not be read by this user"))) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(u"non standard format"));
    EXPECT_FALSE(box.text.contains(u"Error #"));
    EXPECT_EQ(box.icon, platform::Icon::Critical);
    EXPECT_EQ(QDir(load::WorkingCopyFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(testsupport::ReadBytes(path), large);
    expectWindowRestored();
}

}  // namespace
