// What the order file carries is what the user was shown and accepted. The small sample is loaded
// once, for site US (region NA, an upgrade, so the ISM limits are checked), and every case opens
// the real upgrade screen on a copy of that load, fills its allocation boxes and runs the screen's
// own output operations, the user's answers coming through the prompter. For every ISM of the 27,
// with and without allocations, with the reduction accepted at once or declined first, on the first
// output and on later ones, the ISM lines of the order file written (decoded as a receiver would),
// the ISM lines of the Summary report and the ISM warning agree, and no order file carries an ISM
// above its maximum.
#include "order/ui/ScreenOutputOperations.h"

#include "OpenScreen.h"
#include "OrderOutputReading.h"
#include "analysis/IsmCalculation.h"
#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "reports/ReportFrame.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/PrintTexts.h"
#include "support/ScriptedOkBox.h"
#include "support/SilentPrompter.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using upgscreen::AllocBox;

constexpr int kAcdAgents = 0;
constexpr int kAst = 15;
constexpr int kTns = 16;

// One ISM of a warning as the tests compare it.
QString Row(const QString &name, const QString &limit, const QString &value) {
    return name + QStringLiteral(": ") + limit + QStringLiteral(" (was ") + value + u')';
}

// The ISM lines of a warning, " - <name> is reduced to ISM limit = <limit> (was equal to <value>)",
// as "<name>: <limit> (was <value>)", one a line.
std::string WarnedRows(const QString &warning) {
    static const QRegularExpression row(QStringLiteral("^ - (.*) is reduced to ISM limit = (.*) \\(was equal to (.*)\\)$"));
    QStringList rows;
    for (const QString &line : warning.split(u'\r'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            rows << Row(m.captured(1), m.captured(2), m.captured(3));
    return rows.join(u'\n').toStdString();
}

// What one output left: its number (0 when it finished), the rows of its ISM warning, the order
// file (empty when none was written) with its ISM lines, and the Summary report's values.
struct Output {
    int code = 0;
    std::string warned;  // the rows of the ISM warning, empty when none came
    QByteArray file;
    std::map<QString, QString> lines;
    std::map<QString, QString> summary;
};

// The allocations the user types: digital and analogue TNs, ACD agents, AST.
struct Allocations {
    const char *digital = "0";
    const char *analogue = "0";
    const char *acdAgents = "0";
    const char *ast = "0";
};

class OrderValues : public ordertest::OutputScreenTest {
protected:
    // One real load of the small sample for site US, kept as its JSON text for every case.
    static void SetUpTestSuite() {
        loadDir_ = new QTemporaryDir;
        platform::ScopedSettingsFolder settings(loadDir_->filePath(QStringLiteral("settings")));
        platform::ScopedUserFolders user(loadDir_->filePath(QStringLiteral("user")));
        // The load's questions (the route, the validation findings) answered Yes and OK.
        struct Yes : testsupport::SilentPrompter {
            using SilentPrompter::message;
            platform::Answer message(const platform::MessageRequest &r) override {
                return r.buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::OK;
            }
        } yes;
        // A copy, since the load writes its errors file beside the LOG file.
        const QString log = loadDir_->filePath(QStringLiteral("small-system.log"));
        QFile::copy(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/small-system.log"), log);
        LoadState state;
        loaddump::InitSession(state, QStringLiteral("US"));
        load::LoadRequest request(state);
        const load::RequestOutcome outcome = loaddump::LoadFile(state, request, log);
        loaded_ = new QByteArray(outcome.result == load::RequestOutcome::Result::Loaded ? testsupport::SaveLoadStateJson(state)
                                                                                        : QByteArray());
    }
    static void TearDownTestSuite() {
        delete loaded_;
        delete loadDir_;
    }

    void SetUp() override {
        ASSERT_FALSE(loaded_->isEmpty()) << "the small sample did not load";
        OutputScreenTest::SetUp();
    }
    void TearDown() override { close(); }

    // A fresh copy of the load; the region and the operation are those the ISM check needs.
    void restore() {
        close();
        state_ = LoadState();
        testsupport::LoadStateFromJson(QJsonDocument::fromJson(*loaded_).object(), state_);
        ASSERT_EQ(state_.region.gsRegion, QStringLiteral("NA"));
        ASSERT_TRUE(state_.control.gsOperationDescription.contains(u"Upgrade to"));
        QFile::remove(dir_.filePath(modReport::OrderFileName(state_.identity.gsSerialNo, state_.identity.gdtSystemDate)));
        if (maxima_.empty())
            maxima_ = ordertest::IsmMaxima(state_);
    }
    clsISM &ism(int index) { return *state_.sets.gaISMs.at(static_cast<size_t>(index)); }

    // Opens the screen, types the allocations (each box left as the user leaves it) and confirms
    // the optional features with OK.
    void open(const Allocations &a) {
        screen_ = ordertest::OpenUpgradeScreen(state_, host_);
        testsupport::ScriptedOkBox boxes;
        if (vb::Val(QString::fromLatin1(a.acdAgents)) > 0)
            boxes.expect(QStringLiteral("ACD Agents"));
        const struct {
            const char *name;
            AllocBox box;
            const char *text;
        } typed[] = {{"txtDigitalAllocated", AllocBox::Digital, a.digital},
                     {"txtAnalogueAllocated", AllocBox::Analogue, a.analogue},
                     {"txtCLASSAllocated", AllocBox::CLASS, "0"},
                     {"txtAcdAgentAllocated", AllocBox::AcdAgent, a.acdAgents},
                     {"txtASTAllocated", AllocBox::AST, a.ast}};
        for (const auto &t : typed) {
            auto *box = screen_->findChild<QLineEdit *>(QString::fromLatin1(t.name));
            ASSERT_NE(box, nullptr) << t.name;
            box->setText(QString::fromLatin1(t.text));
            screen_->commitBox(t.box);
        }
        ordertest::ConfirmOptionalFeatures(*screen_);
    }
    void close() {
        screen_.reset();
        QApplication::processEvents();
    }

    // "Save & Send TLI file", the ISM warning answered as told (the upload is the commands').
    Output generate(platform::Answer onWarning) { return run(true, onWarning); }
    // "Save Summary report"; the values are the saved report's.
    Output saveSummary(platform::Answer onWarning) { return run(false, onWarning); }
    Output run(bool generateIt, platform::Answer onWarning) {
        const ordertest::OutputRun done = ordertest::RunOutput(*screen_, state_, user_, generateIt, onWarning);
        Output out;
        out.code = done.code;
        out.warned = WarnedRows(done.warning);
        if (out.code == 0 && !state_.output.gsTLIFilePath.isEmpty()) {
            out.file = testsupport::ReadBytes(state_.output.gsTLIFilePath);
            out.lines = ordertest::DecodedOrderLines(out.file);
        }
        const QString report = QFileInfo::exists(user_.reportPath) ? user_.reportPath : modReport::SummaryTempFile();
        out.summary = ordertest::SummaryValues(testsupport::ReadBytes(report));
        return out;
    }

    // The ISM line of the order file and the Summary report agree for every ISM, and none is above
    // its maximum. An ISM not available is "N/A" in the report and "0" in the order file.
    void expectAgreement(const Output &out) {
        ASSERT_FALSE(out.file.isEmpty());
        for (int i = 0; i < static_cast<int>(state_.sets.gaISMs.size()); ++i) {
            if (i == kTns)
                continue;  // no ISM line, no summary line: the TN lines carry it
            const QString key = vb::Trim(ism(i).sName);
            SCOPED_TRACE(key.toStdString());
            const auto line = out.lines.find(key);
            ASSERT_NE(line, out.lines.end());
            const auto shown = out.summary.find(ordertest::SummaryCaption(ism(i).sName));
            ASSERT_NE(shown, out.summary.end());
            EXPECT_TRUE(shown->second == line->second || (shown->second == u"N/A" && line->second == u"0"))
                << "Summary report " << shown->second.toStdString() << ", order file " << line->second.toStdString();
            EXPECT_LE(vb::Val(line->second), vb::Val(maxima_.at(static_cast<size_t>(i))))
                << "the order file carries " << line->second.toStdString() << ", above the maximum "
                << maxima_[static_cast<size_t>(i)].toStdString() << "; the warning before it: "
                << (out.warned.empty() ? std::string("none") : out.warned);
        }
        // The upgrade quantity is the sum of the three TOTAL lines, INTERNET and WIRELESS
        // TELEPHONES, in the order file and in the Summary report alike.
        double sum = 0;
        for (const char *key : {"ANALOGUE TELEPHONES TOTAL", "DIGITAL TELEPHONES TOTAL", "CLASS TELEPHONES TOTAL",
                                "INTERNET TELEPHONES", "WIRELESS TELEPHONES"})
            sum += vb::Val(out.lines.at(QString::fromLatin1(key)));
        EXPECT_EQ(out.lines.at(QStringLiteral("Upgrade Quantity")), vb::CStr(sum));
        EXPECT_EQ(out.summary.at(QStringLiteral("Total Upgrade Quantity")), vb::CStr(sum));
    }

    inline static QTemporaryDir *loadDir_ = nullptr;
    inline static QByteArray *loaded_ = nullptr;
    std::vector<QString> maxima_;
};

// The allocations of the sample as a user typed them: the order file carries the ACD agents' and
// AST limits the system holds (the allocations fit in them) with the allocations in their "Wired
// for" lines, and the TOTAL ISMs the telephones of the system (calculated from its sets) plus
// those wired for, from the first output on, as the Summary report says; a later output writes the
// same file.
TEST_F(OrderValues, allocationsOfTheSmallSampleInTheUs) {
    restore();
    open({"100", "200", "10", "5"});
    const Output first = generate(platform::Answer::OK);
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.warned, "");
    expectAgreement(first);
    EXPECT_EQ(first.lines.at(QStringLiteral("ACD AGENTS")), QStringLiteral("2500"));  // 4 in use, 10 allocated
    EXPECT_EQ(first.lines.at(QStringLiteral("AST")), QStringLiteral("2500"));
    EXPECT_EQ(first.lines.at(QStringLiteral("Wired for ACD Agent")), QStringLiteral("10"));
    EXPECT_EQ(first.lines.at(QStringLiteral("DIGITAL TELEPHONES TOTAL")), QStringLiteral("123"));  // 23 + 100
    EXPECT_EQ(first.lines.at(QStringLiteral("ANALOGUE TELEPHONES TOTAL")), QStringLiteral("225"));  // 25 + 200
    EXPECT_EQ(first.summary.at(QStringLiteral("Digital telephones, calculated and allocated")), QStringLiteral("123"));
    EXPECT_EQ(first.summary.at(QStringLiteral("ACD AGENTS limit")), QStringLiteral("2500"));
    const Output later = generate(platform::Answer::OK);
    EXPECT_EQ(later.warned, "");
    EXPECT_EQ(later.file, first.file);
}

// Enter typed in an allocation box saves the Summary report, the focus staying in the box: the
// report saved and the report shown carry what was typed, as after leaving the box.
TEST_F(OrderValues, enterInABoxCommitsItFirst) {
    restore();
    open({"100", "200", "10", "5"});
    const struct {
        const char *name;
        const char *typed;
        const char *caption;
        const char *shown;
    } cases[] = {{"txtDigitalAllocated", "110", "Digital telephones, calculated and allocated", "133"},
                 {"txtASTAllocated", "7", "Wired for AST user ISM", "7"},
                 {"txtAcdAgentAllocated", "20", "Wired for ACD Agents ISM", "20"}};
    order::ScreenOutputOperations outputs(*screen_, state_);
    screen_->setOutputOperations(&outputs);
    screen_->activateWindow();
    {
        // The user has been in every box: leaving the ACD agents' box warns again.
        testsupport::ScriptedOkBox boxes;
        boxes.expect(QStringLiteral("ACD Agents"));
        for (const char *name : {"txtDigitalAllocated", "txtAnalogueAllocated", "txtCLASSAllocated", "txtAcdAgentAllocated",
                                 "txtASTAllocated"}) {
            screen_->findChild<QLineEdit *>(QString::fromLatin1(name))->setFocus();
            QApplication::processEvents();
        }
        ASSERT_EQ(boxes.shown().size(), 1U);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *box = screen_->findChild<QLineEdit *>(QString::fromLatin1(c.name));
        box->setFocus();
        QApplication::processEvents();
        box->setText(QString::fromLatin1(c.typed));
        // The ACD agents' warning once, as the box is committed, then the save's own warning.
        testsupport::ScriptedOkBox boxes;
        const bool acd = box->objectName() == u"txtAcdAgentAllocated";
        if (acd)
            boxes.expect(QStringLiteral("ACD Agents"));
        boxes.expect(QStringLiteral("VTG Trunk"));
        QFile::remove(user_.reportPath);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        const QString caption = QString::fromLatin1(c.caption);
        EXPECT_EQ(ordertest::SummaryValues(testsupport::ReadBytes(user_.reportPath)).at(caption), QString::fromLatin1(c.shown));
        EXPECT_EQ(ordertest::SummaryValues(testsupport::ReadBytes(modReport::SummaryTempFile())).at(caption), QString::fromLatin1(c.shown));
        EXPECT_EQ(boxes.shown().size(), acd ? 2U : 1U);
    }
    screen_->setOutputOperations(nullptr);
}

// One allocated agent or AST never lowers the limit ordered: for every allocation the screen
// offers, the order file and the Summary report carry the limit the system holds (ACD agents 2500
// with 4 in use, AST 2500 with none), the allocation going in its "Wired for" line.
TEST_F(OrderValues, acdAgentsAndAstKeepTheLimitHeld) {
    const struct {
        const char *acdAgents, *ast;
    } cases[] = {{"0", "0"}, {"1", "1"}, {"10", "5"}, {"2496", "2500"}};  // the last: each box's "Max."
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.acdAgents) + " / " + c.ast);
        restore();
        open({"0", "0", c.acdAgents, c.ast});
        const Output out = generate(platform::Answer::OK);
        ASSERT_EQ(out.code, 0);
        EXPECT_EQ(out.warned, "");
        expectAgreement(out);
        for (const char *key : {"ACD AGENTS", "AST"}) {
            EXPECT_EQ(out.lines.at(QString::fromLatin1(key)), QStringLiteral("2500")) << key;
            EXPECT_EQ(out.summary.at(QString::fromLatin1(key) + QStringLiteral(" limit")), QStringLiteral("2500")) << key;
        }
        EXPECT_EQ(out.lines.at(QStringLiteral("Wired for ACD Agent")), QString::fromLatin1(c.acdAgents));
        EXPECT_EQ(out.lines.at(QStringLiteral("Wired for AST")), QString::fromLatin1(c.ast));
    }
}

// After an accepted reduction, a later output whose allocation asks for more than was accepted
// warns again with what it asks for now, and its answer lines replace the earlier ones; one that
// asks for no more (the same, or less but still above the maximum) keeps the reduction silently.
TEST_F(OrderValues, aLargerAllocationWarnsAgain) {
    restore();
    const int digital = 25;  // DIGITAL TELEPHONES TOTAL
    const double max = vb::Val(maxima_.at(digital));
    // The system's own digital telephones a little below the maximum.
    for (int i = 0; i < 5 && !(ism(digital).lgCalculated > max - 60 && ism(digital).lgCalculated < max - 20); ++i) {
        state_.sets.giDigitalVoiceSets += static_cast<int32_t>(max - 40 - ism(digital).lgCalculated);
        modRePackaging::CalculateIsms(state_, host_);
    }
    const double calculated = ism(digital).lgCalculated;
    ASSERT_LT(calculated, max);
    ASSERT_GT(calculated, max - 60);
    const QString maxText = vb::CStr(max);
    auto row = [&](double typed) { return Row(QStringLiteral("DIGITAL TELEPHONES TOTAL"), maxText, vb::CStr(calculated + typed)); };
    auto retype = [&](const char *typed) {
        screen_->findChild<QLineEdit *>(QStringLiteral("txtDigitalAllocated"))->setText(QString::fromLatin1(typed));
        screen_->commitBox(AllocBox::Digital);
    };

    open({"100", "0", "0", "0"});
    const Output first = generate(platform::Answer::OK);
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.warned, row(100).toStdString());
    EXPECT_EQ(first.lines.at(QStringLiteral("DIGITAL TELEPHONES TOTAL")), maxText);

    retype("200");
    const Output larger = generate(platform::Answer::OK);
    ASSERT_EQ(larger.code, 0);
    EXPECT_EQ(larger.warned, row(200).toStdString());
    EXPECT_EQ(larger.lines.at(QStringLiteral("DIGITAL TELEPHONES TOTAL")), maxText);
    expectAgreement(larger);
    EXPECT_EQ(state_.control.gaAnswers.filter(QStringLiteral("is reduced to ISM limit")),
              QStringList{QStringLiteral("=> DIGITAL TELEPHONES TOTAL is reduced to ISM limit = ") + maxText +
                          QStringLiteral(" (was equal to ") + vb::CStr(calculated + 200) + u')'});

    for (const char *typed : {"200", "150"}) {
        SCOPED_TRACE(typed);
        retype(typed);
        const Output same = generate(platform::Answer::OK);
        ASSERT_EQ(same.code, 0);
        EXPECT_EQ(same.warned, "");
        EXPECT_EQ(same.lines.at(QStringLiteral("DIGITAL TELEPHONES TOTAL")), maxText);
    }

    // Declined, the larger allocation writes nothing, and the earlier reduction stays.
    retype("300");
    const Output declined = generate(platform::Answer::Cancel);
    EXPECT_EQ(declined.code, 2003);
    EXPECT_EQ(declined.warned, row(300).toStdString());
    EXPECT_TRUE(declined.file.isEmpty());
}

// ISMs above their maximum: a limit read from the LOG file above it, the telephones of a TOTAL ISM
// (raised through the set counts) above it, or (with allocations) ACD agents and AST allocated
// beyond it. The warning names
// each of them with the value the Summary report showed, and no other; accepted, the order file
// carries their maxima and the Summary report says so; declined, nothing is written and the next
// output (a saved Summary report) warns again; after an accepted reduction no output warns again
// and a later order file is the same. TNS, which has no ISM line, is never named.
TEST_F(OrderValues, ismsAboveTheirMaximum) {
    const struct {
        const char *name;
        bool allocated;
        bool acceptedAtOnce;
        int step;  // every step-th ISM is raised
    } cases[] = {
        {"all, no allocation, accepted", false, true, 1},
        {"all, allocations, accepted", true, true, 1},
        {"all, no allocation, declined first", false, false, 1},
        {"all, allocations, declined first", true, false, 1},
        {"every other one, allocations, accepted", true, true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        Allocations a;
        if (c.allocated)
            a = {"100", "200", "10", "5"};
        std::vector<QStringList> raisedIsms;  // name, maximum, value shown
        std::vector<std::pair<size_t, int>> totals;  // the TOTAL ISMs' rows and ISM indexes
        for (int index = 0; index < 27; index += c.step) {
            clsISM &raised = ism(index);
            const QString &name = raised.sName;
            const double max = vb::Val(maxima_.at(static_cast<size_t>(index)));
            double value = max + 100;
            if (name.endsWith(u" TOTAL")) {
                // The sets the calculation counts; CLASS sets count against the analogue
                // telephones, so those are raised alike. The value is known once all are raised.
                const int32_t more = static_cast<int32_t>(max) + 100;
                SetsIsm &sets = state_.sets;
                if (name.startsWith(u"DIGITAL")) {
                    sets.giDigitalVoiceSets += more;
                } else if (name.startsWith(u"ANALOGUE")) {
                    sets.giAnalogueSets += more;
                } else {
                    sets.giClassSets += more;
                    sets.giAnalogueSets += more;
                }
                totals.emplace_back(raisedIsms.size(), index);
            } else {
                // ACD agents and AST allocated beyond the maximum, out of a limit above it.
                const bool beyond = c.allocated && (index == kAcdAgents || index == kAst);
                raised.sTotal = vb::CStr(beyond ? max + 500 : max + 100);
                if (vb::Trim(raised.sUsed) == u"N/A")
                    raised.sUsed = QStringLiteral("0");
                raised.sLeft = vb::CStr(vb::Val(raised.sTotal) - vb::Val(raised.sUsed));
                if (beyond) {
                    (index == kAcdAgents ? a.acdAgents : a.ast) = "2600";
                    value = std::max(vb::Val(raised.sTotal), vb::Val(raised.sUsed) + 2600);
                }
            }
            if (index != kTns)
                raisedIsms.push_back({name, maxima_[static_cast<size_t>(index)], vb::CStr(value)});
        }
        // A TOTAL ISM's value: the telephones calculated from the raised sets plus those allocated.
        modRePackaging::CalculateIsms(state_, host_);
        for (const auto &[at, index] : totals) {
            QStringList &row = raisedIsms[at];
            const double calculated = ism(index).lgCalculated;
            ASSERT_GT(calculated, vb::Val(row[1])) << row[0].toStdString();
            row[2] = vb::CStr(calculated + (row[0].startsWith(u"DIGITAL")    ? vb::Val(QString::fromLatin1(a.digital))
                                            : row[0].startsWith(u"ANALOGUE") ? vb::Val(QString::fromLatin1(a.analogue))
                                                                             : 0));
        }
        QStringList rows;
        for (const QStringList &r : raisedIsms)
            rows << Row(r[0], r[1], r[2]);
        const std::string expectedRows = rows.join(u'\n').toStdString();
        open(a);
        // What the Summary report shows before the first output is what the warning will name.
        const std::map<QString, QString> shown = ordertest::SummaryValues(testsupport::ReadBytes(modReport::SummaryTempFile()));
        for (const QStringList &row : raisedIsms)
            EXPECT_EQ(shown.at(ordertest::SummaryCaption(row[0])), row[2]) << row[0].toStdString();

        const Output first = generate(c.acceptedAtOnce ? platform::Answer::OK : platform::Answer::Cancel);
        EXPECT_EQ(first.warned, expectedRows);
        Output accepted = first;
        if (!c.acceptedAtOnce) {
            EXPECT_EQ(first.code, 2003);
            EXPECT_TRUE(first.file.isEmpty());
            accepted = saveSummary(platform::Answer::OK);
            EXPECT_EQ(accepted.code, 0);
            EXPECT_EQ(accepted.warned, expectedRows);
            // The report saved and the report shown give the maxima.
            const std::map<QString, QString> view = ordertest::SummaryValues(testsupport::ReadBytes(modReport::SummaryTempFile()));
            for (const QStringList &row : raisedIsms) {
                EXPECT_EQ(accepted.summary.at(ordertest::SummaryCaption(row[0])), row[1]) << row[0].toStdString();
                EXPECT_EQ(view.at(ordertest::SummaryCaption(row[0])), row[1]) << row[0].toStdString();
            }
            accepted = generate(platform::Answer::OK);
            EXPECT_EQ(accepted.warned, "");
        }
        ASSERT_EQ(accepted.code, 0);
        expectAgreement(accepted);
        for (const QStringList &row : raisedIsms)
            EXPECT_EQ(accepted.lines.at(vb::Trim(row[0])), row[1]) << row[0].toStdString();

        const Output later = generate(platform::Answer::OK);
        EXPECT_EQ(later.warned, "");
        EXPECT_EQ(later.file, accepted.file);
        expectAgreement(later);
    }
}

}  // namespace
