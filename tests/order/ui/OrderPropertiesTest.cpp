// What every order file must carry, over many loads rather than one sample: generated captures of
// every system kind the generator makes (small, mini chassis, large, class 33, DSN software), at
// sites of every region, for upgrades and the other operations. Each load opens the real upgrade
// screen; seeded rounds type growing random allocations into the boxes the screen offers (within
// their maxima), run "Save & Send TLI file" or "Save Summary report" with a random answer to the
// ISM warning, and decode every order file as its receiver would. For every ISM line:
//  - never negative;
//  - never below the limit the LOG file holds, unless the user accepted a reduction to a lower
//    maximum (the TOTAL ISMs excepted: they carry the telephones calculated plus those allocated);
//  - never above the maximum where the ISM limits are checked (CALA and NA upgrades);
//  - never lower than in the load's previous order file, the allocations having grown;
//  - for the ISMs that follow an allocation, the value worked out here from the LOG figures and
//    the screen's allocation panels: ACD AGENTS and AST the larger of the limit and those in use
//    plus those allocated, the TOTAL ISMs the telephones calculated plus those wired for, capped
//    at the maximum once a reduction was accepted;
//  - the value the Summary report saved and the report pane show.
// The upgrade quantity is the same in the order file and the Summary report. And an output whose
// allocations ask for more than the reduction the user last accepted warns again.
#include "order/ui/ScreenOutputOperations.h"

#include "OpenScreen.h"
#include "OrderOutputReading.h"
#include "load/LoadRequest.h"
#include "loaddump/LoadDump.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "order/ui/frmRlsFBP.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/script/Host.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedOkBox.h"
#include "support/SeededRounds.h"
#include "support/SilentPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

using upgscreen::AllocBox;

// The load's questions: the small system's upgrade question answered as the case says, the
// capacity question Yes (never the LD22 route), every other question Yes, every box OK.
class LoadAnswers : public testsupport::SilentPrompter {
public:
    explicit LoadAnswers(bool upgrade) : upgrade_(upgrade) {}
    using SilentPrompter::message;
    platform::Answer message(const platform::MessageRequest &r) override {
        if (r.buttons != platform::Buttons::YesNo)
            return platform::Answer::OK;
        if (r.text.contains(u"Upgrade this small system"))
            return upgrade_ ? platform::Answer::Yes : platform::Answer::No;
        return platform::Answer::Yes;
    }

private:
    bool upgrade_;
};

// The rows of an ISM warning: name to the value it was equal to.
std::map<QString, double> WarnedRows(const QString &warning) {
    static const QRegularExpression row(QStringLiteral("^ - (.*) is reduced to ISM limit = (.*) \\(was equal to (.*)\\)$"));
    std::map<QString, double> rows;
    for (const QString &line : warning.split(u'\r'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            rows[m.captured(1)] = vb::Val(m.captured(3));
    return rows;
}

// The DSN packages ATVN, ACDR and SLP in the package list, in number order.
void WithDsnPackages(loggen::SystemDescription &s) {
    s.packages += {{QStringLiteral("ATVN"), 68}, {QStringLiteral("ACDR"), 69}, {QStringLiteral("SLP"), 106}};
    std::sort(s.packages.begin(), s.packages.end(),
              [](const loggen::Package &a, const loggen::Package &b) { return a.number < b.number; });
}
// An ACD agents' limit below what a large system offers in Canada (a fixed 100), so that an
// allocation raises it.
void WithLowAcdLimit(loggen::SystemDescription &s) {
    for (loggen::SltLimit &l : s.limits)
        if (l.name == u"ACD AGENTS") {
            l.total = 50;
            l.used = 10;
        }
}

struct LoadCase {
    const char *name;
    const char *system;   // a generator preset
    const char *site;     // the site of System Defaults
    bool upgrade = true;  // the small system's answer to its upgrade question
    std::function<void(loggen::SystemDescription &)> shape = nullptr;
};

const LoadCase kLoads[] = {
    {"small, US, upgrade", "small", "US"},
    {"small, Canada, capacity on the installed release", "small", "Canada", false},
    {"small, Mexico (CALA), upgrade", "small", "Mexico"},
    {"small on 25.30, US, site survey", "small", "US", true, [](loggen::SystemDescription &s) { s.issue = QStringLiteral("30"); }},
    {"mini chassis, US, upgrade", "small", "US", true, loggen::UseMiniChassis},
    {"mini chassis, Caribbean (CALA), upgrade", "small", "Caribbean", true, loggen::UseMiniChassis},
    {"small DSN, France (moved to NA), upgrade", "small", "France", true, WithDsnPackages},
    {"small, France, upgrade", "small", "France"},
    {"small, Japan, capacity on the installed release", "small", "Japan", false},
    {"large, US, upgrade", "large", "US"},
    {"large, Canada, ACD limit below the offer", "large", "Canada", true, WithLowAcdLimit},
    {"large, Brazil (CALA), upgrade", "large", "Brazil"},
    {"large DSN, Singapore (moved to NA), upgrade", "large", "Singapore", true, WithDsnPackages},
    {"large, U.K. - BT, upgrade", "large", "U.K. - BT"},
    {"class 33, Australia/NewZealand, upgrade", "class33", "Australia/NewZealand"},
};

// The ISMs whose value the test works out itself.
enum class Follows { None, AcdAgents, Ast, AnalogueTotal, DigitalTotal, ClassTotal };
Follows FollowsOf(const QString &name) {
    static const std::map<QString, Follows> names = {{QStringLiteral("ACD AGENTS"), Follows::AcdAgents},
                                                     {QStringLiteral("AST"), Follows::Ast},
                                                     {QStringLiteral("ANALOGUE TELEPHONES TOTAL"), Follows::AnalogueTotal},
                                                     {QStringLiteral("DIGITAL TELEPHONES TOTAL"), Follows::DigitalTotal},
                                                     {QStringLiteral("CLASS TELEPHONES TOTAL"), Follows::ClassTotal}};
    const auto found = names.find(name);
    return found == names.end() ? Follows::None : found->second;
}
bool IsTotal(Follows f) { return f == Follows::AnalogueTotal || f == Follows::DigitalTotal || f == Follows::ClassTotal; }

class OrderProperties : public ordertest::OutputScreenTest {
protected:
    void SetUp() override {
        OutputScreenTest::SetUp();
        user_.acceptOtherBoxes = true;
    }

    bool load(const LoadCase &c) {
        loggen::SystemDescription system;
        if (!loggen::SystemByName(QString::fromLatin1(c.system), &system))
            return false;
        if (c.shape)
            c.shape(system);
        const QString path = dir_.filePath(QStringLiteral("capture.log"));
        testsupport::WriteBytes(path, loggen::RawBytes(loggen::BuildCapture(system)));
        state_ = LoadState();
        LoadAnswers answers(c.upgrade);
        loaddump::InitSession(state_, QString::fromLatin1(c.site));
        load::LoadRequest request(state_);
        return loaddump::LoadFile(state_, request, path).result == load::RequestOutcome::Result::Loaded;
    }

    void readMaxima() {
        maxima_.clear();
        for (const QString &limit : ordertest::IsmMaxima(state_))
            maxima_.push_back(vb::Val(limit));
    }

    QLineEdit *box(const char *name) { return screen_->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // A panel's caption or a box's text, as a number.
    double shown(const char *name) {
        if (auto *label = screen_->findChild<QLabel *>(QString::fromLatin1(name)))
            return vb::Val(label->text());
        return vb::Val(box(name)->text());
    }
    static bool offered(const QLineEdit *b) { return b && b->isVisible() && b->isEnabled(); }

    // Each offered box grows by a random part of what it still offers: the three counts share the
    // quantity to allocate, ACD agents and AST have their "Max.".
    void growAllocations(std::mt19937 &rng) {
        // A box the user has not been in yet holds nothing; the outputs want a number in each.
        const struct {
            const char *name;
            AllocBox box;
        } all[] = {{"txtDigitalAllocated", AllocBox::Digital},        {"txtAnalogueAllocated", AllocBox::Analogue},
                   {"txtCLASSAllocated", AllocBox::CLASS},            {"txtSplitForAnalog", AllocBox::SplitForAnalog},
                   {"txtSplitForCLASS", AllocBox::SplitForCLASS},     {"txtAcdAgentAllocated", AllocBox::AcdAgent},
                   {"txtASTAllocated", AllocBox::AST}};
        for (const auto &a : all)
            if (QLineEdit *b = box(a.name); offered(b) && b->text().trimmed().isEmpty()) {
                b->setText(QStringLiteral("0"));
                screen_->commitBox(a.box);
            }
        auto grow = [&](const char *name, AllocBox which, double room) {
            QLineEdit *b = box(name);
            if (!offered(b) || room < 1)
                return;
            // Often all that is left, so that the maxima are reached and passed.
            const int step = rng() % 4 == 0 ? static_cast<int>(room)
                                            : std::uniform_int_distribution<int>(0, static_cast<int>(room))(rng);
            b->setText(vb::CStr(vb::Val(b->text()) + step));
            screen_->commitBox(which);
        };
        const struct {
            const char *name;
            AllocBox box;
        } counts[] = {{"txtDigitalAllocated", AllocBox::Digital},
                      {"txtAnalogueAllocated", AllocBox::Analogue},
                      {"txtCLASSAllocated", AllocBox::CLASS}};
        for (const auto &c : counts) {
            double used = 0;
            for (const auto &o : counts)
                if (offered(box(o.name)))
                    used += vb::Val(box(o.name)->text());
            grow(c.name, c.box, vb::Val(box("txtWiredForToAllocate")->text()) - used);
        }
        grow("txtAcdAgentAllocated", AllocBox::AcdAgent,
             screen_->ml_MaxAcdAgentToAlloc - vb::Val(box("txtAcdAgentAllocated")->text()));
        grow("txtASTAllocated", AllocBox::AST, screen_->ml_MaxASTToAlloc - vb::Val(box("txtASTAllocated")->text()));
        QApplication::processEvents();
    }

    // The value an ISM that follows an allocation asks for with the screen as it stands, before
    // any cap, from the LOG figures and the panels the "Wired for" lines are made of.
    std::optional<double> asked(const clsISM &ism) {
        const auto limitRule = [&](const char *allocation) -> std::optional<double> {
            if (!vb::IsNumeric(ism.sTotal))
                return std::nullopt;
            const double held = vb::Val(ism.sTotal);
            const double allocated = vb::Val(box(allocation)->text());
            return allocated == 0 ? held : std::max(held, vb::Val(ism.sUsed) + allocated);
        };
        switch (FollowsOf(ism.sName)) {
        case Follows::AcdAgents:
            return limitRule("txtAcdAgentAllocated");
        case Follows::Ast:
            return limitRule("txtASTAllocated");
        case Follows::AnalogueTotal:
            return ism.lgCalculated + shown("plAnalogueAllocatedTotal") + shown("txtSplitForAnalog");
        case Follows::DigitalTotal:
            return ism.lgCalculated + shown("plDigitalAllocatedTotal");
        case Follows::ClassTotal:
            return ism.lgCalculated + shown("plCLASSAllocatedTotal") + shown("txtSplitForCLASS");
        case Follows::None:
            break;
        }
        return std::nullopt;
    }

    ordertest::OutputRun run(bool generate, platform::Answer onWarning) {
        return ordertest::RunOutput(*screen_, state_, user_, generate, onWarning);
    }

    std::vector<double> maxima_;
};

TEST_F(OrderProperties, everyOrderFileOverGeneratedLoads) {
    const int rounds = testsupport::SeededRounds(4, 2);
    int loadIndex = 0;
    int files = 0;
    int warnedAgain = 0;  // outputs that had to warn again after an accepted reduction
    int declined = 0;
    for (const LoadCase &c : kLoads) {
        // Under the sanitizers every fourth load: small in the US and in Japan, mini chassis, large DSN.
        const int index = loadIndex++;
        if (testsupport::kSanitized && index % 4 != 0)
            continue;
        const unsigned seed = 7201u + static_cast<unsigned>(index);
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        ASSERT_TRUE(load(c)) << "the capture did not load";
        ASSERT_TRUE(state_.control.gbGotoFbp) << "no upgrade screen for this load";
        readMaxima();
        std::mt19937 rng(seed);
        testsupport::ScriptedOkBox boxes;
        boxes.acceptUnexpected();
        screen_ = ordertest::OpenUpgradeScreen(state_, host_);
        ordertest::ConfirmOptionalFeatures(*screen_);

        const bool checked = state_.control.gsOperationDescription.contains(u"Upgrade to") &&
                             (state_.region.gsRegion == u"CALA" || state_.region.gsRegion == u"NA");
        std::map<QString, double> lastAccepted;  // the rows of the warning last accepted
        std::set<QString> everAccepted;          // the ISMs a reduction was ever accepted for
        std::map<QString, double> previous;      // the ISM lines of the load's previous order file
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            growAllocations(rng);
            // The ISMs whose allocations ask for more than the maximum and more than the user last
            // accepted: the output must name them with what they ask for.
            std::map<QString, double> mustWarn;
            for (size_t i = 0; i < state_.sets.gaISMs.size(); ++i) {
                const clsISM &ism = *state_.sets.gaISMs[i];
                const std::optional<double> value = asked(ism);
                if (checked && ism.bVisibleInSummary && value && *value > maxima_[i]) {
                    const auto accepted = lastAccepted.find(ism.sName);
                    if (accepted == lastAccepted.end() || accepted->second < *value)
                        mustWarn[ism.sName] = *value;
                }
            }
            if (!mustWarn.empty() && !lastAccepted.empty())
                ++warnedAgain;
            const bool generate = rng() % 3 != 0;
            const platform::Answer answer = rng() % 3 == 0 ? platform::Answer::Cancel : platform::Answer::OK;
            const ordertest::OutputRun out = run(generate, answer);
            const std::map<QString, double> warned = WarnedRows(out.warning);
            for (const auto &[name, value] : mustWarn) {
                const auto row = warned.find(name);
                EXPECT_TRUE(row != warned.end() && row->second == value)
                    << name.toStdString() << " asks for " << value << ", above its maximum, and was not warned of";
            }
            if (!out.warning.isEmpty() && answer == platform::Answer::Cancel) {
                EXPECT_EQ(out.code, 2003);
                ++declined;
                continue;
            }
            if (!out.warning.isEmpty()) {
                lastAccepted = warned;
                for (const auto &row : warned)
                    everAccepted.insert(row.first);
            }
            ASSERT_EQ(out.code, 0);
            if (!generate)
                continue;

            ASSERT_FALSE(state_.output.gsTLIFilePath.isEmpty());
            const std::map<QString, QString> lines = ordertest::DecodedOrderLines(testsupport::ReadBytes(state_.output.gsTLIFilePath));
            ++files;
            // The Summary report saved now (the allocations unchanged, so no warning) and the pane.
            const ordertest::OutputRun saved = run(false, platform::Answer::Cancel);
            ASSERT_EQ(saved.code, 0) << saved.warning.toStdString();
            const std::map<QString, QString> summary = ordertest::SummaryValues(testsupport::ReadBytes(user_.reportPath));
            const std::map<QString, QString> pane =
                ordertest::PaneValues(screen_->findChild<QTextEdit *>(QStringLiteral("rchReport(0)"))->toPlainText());

            for (size_t i = 0; i < state_.sets.gaISMs.size(); ++i) {
                const clsISM &ism = *state_.sets.gaISMs[i];
                if (ism.sName == u"TNS")
                    continue;  // no ISM line: the TN lines carry it
                const QString key = vb::Trim(ism.sName);
                SCOPED_TRACE(key.toStdString());
                const auto line = lines.find(key);
                ASSERT_NE(line, lines.end()) << "no ISM line";
                const double value = vb::Val(line->second);
                const double max = maxima_[i];
                const bool reduced = everAccepted.count(ism.sName) > 0;
                EXPECT_GE(value, 0);
                if (!IsTotal(FollowsOf(ism.sName)) && vb::IsNumeric(ism.sTotal)) {
                    EXPECT_GE(value, reduced ? std::min(vb::Val(ism.sTotal), max) : vb::Val(ism.sTotal))
                        << "below the limit held";
                }
                if (checked) {
                    EXPECT_LE(value, max) << "above the maximum";
                }
                if (const auto before = previous.find(key); before != previous.end()) {
                    EXPECT_GE(value, before->second) << "lower than before, the allocations having grown";
                }
                previous[key] = value;
                if (const std::optional<double> a = asked(ism)) {
                    EXPECT_EQ(value, reduced ? std::min(*a, max) : *a);
                }
                if (!ism.bVisibleInSummary)
                    continue;
                const QString caption = ordertest::SummaryCaption(ism.sName);
                for (const auto *report : {&summary, &pane}) {
                    const auto text = report->find(caption);
                    ASSERT_NE(text, report->end()) << caption.toStdString();
                    EXPECT_TRUE(text->second == line->second || (text->second == u"N/A" && line->second == u"0"))
                        << (report == &summary ? "Summary report " : "pane ") << text->second.toStdString()
                        << ", order file " << line->second.toStdString();
                }
            }
            const auto quantity = summary.find(QStringLiteral("Total Upgrade Quantity"));
            if (state_.region.gsRegion == u"CALA" || state_.region.gsRegion == u"NA") {
                ASSERT_NE(quantity, summary.end());
            }
            if (quantity != summary.end() && quantity->second != u"Not available") {
                EXPECT_EQ(lines.at(QStringLiteral("Upgrade Quantity")), quantity->second) << "two upgrade quantities";
            }
        }
        screen_.reset();
        QApplication::processEvents();
    }
    EXPECT_GT(files, 0);
    if (!testsupport::kSanitized) {
        // The rounds reach what they are for: reductions declined, and larger ones after one accepted.
        EXPECT_GT(declined, 0);
        EXPECT_GT(warnedAgain, 0);
    }
    std::printf("%d order files, %d warnings declined, %d outputs warned again\n", files, declined, warnedAgain);
}

}  // namespace
