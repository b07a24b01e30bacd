// The voice-mail ports question: the bound the formulas allow, when the question is asked, the
// input box asked again until the answer is usable, the answer in the set counts and the
// answers list, the failures, and the voice-mail total of the ISM output scripts.
#include "analysis/VoiceMailPorts.h"

#include "QuestionFixture.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using questiontest::kMma;
using questiontest::kTotal;
using questiontest::StateWithFigures;
using testsupport::ScriptedPrompter;

// The scripted answers are tied to this prompt, and the boxes shown are compared with it.
const QString kPrompt = QStringLiteral("Please enter the total number of Talvox ports configured on the system.");
// Compared to the letter, including the two blanks after "configured".
const QString kNotGiven = QStringLiteral("The total number of Talvox ports configured  must be specified.");
// The component's code in the form of an error number, which is what FailureOf returns for a
// raised error.
const int32_t kVoiceMailError = platform::ComponentError::numberOf(platform::comperr::kVoiceMailPorts);

// The bound comes out as the smaller of the two figures, kept between 0 and 193. Digital 40 with
// 10 agents gives 10, digital 7 with 12 agents gives 7, and a figure of 0 or below gives 0. The
// cases at 192, 193 and 500 pin the upper limit from both sides.
TEST(VoiceMailPortsBound, isTheFewestPortsThatBringTheSmallerFigureTo0) {
    const struct {
        int digital, acdAgents;
        int16_t bound;
    } cases[] = {
        {40, 10, 10},    // the ACD-agent figure is the smaller
        {7, 12, 7},      // the digital one
        {5, 5, 5},       // equal
        {0, 10, 0},      // nothing digital: no port is possible
        {-3, 10, 0},     // a negative digital figure
        {10, 0, 0},
        {500, 500, 193}, // the search stops at 193
        {193, 400, 193},
        {192, 400, 192},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "digital " << c.digital << ", ACD agents " << c.acdAgents);
        LoadState state = StateWithFigures(c.digital, c.acdAgents);
        state.sets.giPilotAgents = 77;  // a port count given before plays no part
        EXPECT_EQ(ModNonFBP::VoiceMailPortsBound(state), c.bound);
    }
}

// The digital figure becomes 40 - 5 - 20 = 15 and the agents' figure 30 - 5 = 25, so the bound is
// 15. If the phantom ports also lowered the agents' figure, it would drop to 5 and the bound with
// it.
TEST(VoiceMailPortsBound, mailAgentsAndPhantomPortsLowerTheFigures) {
    LoadState state = StateWithFigures(40, 30);
    state.sets.giMailAgents = 5;            // both figures
    state.sets.giDigitalPhantomPorts = 20;  // the digital figure only
    EXPECT_EQ(ModNonFBP::VoiceMailPortsBound(state), 15);
}

// The question looks up the voice-mail package in the working copy, so these tests need real
// files. The fixture numbers them, which lets one test write several.
class AskVoiceMailPortsTest : public questiontest::WorkFiles {};

// The input box, asked again until the answer is a number from 0 to the bound.
TEST_F(AskVoiceMailPortsTest, asksUntilTheAnswerIsANumberWithinTheBound) {
    const struct {
        const char *name;
        std::vector<QString> answers;
        QString stored;
        int32_t pilotAgents;
        QString recorded;
    } cases[] = {
        {"11 is above the bound, 10 is taken", {QStringLiteral("11"), QStringLiteral("10")}, QStringLiteral("10"), 10,
         QStringLiteral("=> 10")},
        {"-1 and a word are asked again",
         {QStringLiteral("-1"), QStringLiteral("abc"), QStringLiteral("4")},
         QStringLiteral("4"),
         4,
         QStringLiteral("=> 4")},
        {"OK on the pre-filled text asks again",
         {QStringLiteral("Your input must be between 0 and 10"), QStringLiteral("0")},
         QStringLiteral("0"),
         0,
         QStringLiteral("=> 0")},
        {"blanks around the answer", {QStringLiteral("  3 ")}, QStringLiteral("3"), 3, QStringLiteral("=> 3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Digital 40 and 10 agents give a bound of 10, which is why 11 is refused and the hint
        // text ends in 10.
        LoadState state = StateWithFigures(40, 10);
        LoadContext context;
        ScriptedPrompter prompter;
        // The answers are queued before the call, in the order in which the boxes will take them.
        for (const QString &a : c.answers)
            prompter.answerInput(a, kPrompt);
        ModNonFBP::AskVoiceMailPorts(withVoiceMail(), state, context);

        // As many boxes as answers means that the asking stopped at the first usable answer and
        // not before it. The assertion comes first because the checks below look at the boxes
        // shown.
        ASSERT_EQ(prompter.asked().size(), c.answers.size());
        for (const auto &q : prompter.asked()) {
            EXPECT_EQ(q.input.prompt, kPrompt);
            EXPECT_EQ(q.input.title, QStringLiteral("Total Pilot Agents on the system"));
            EXPECT_EQ(q.input.defaultText, QStringLiteral("Your input must be between 0 and 10"));  // unchanged
        }
        // The MMA total gets the answer as text without its blanks, and the port count follows it
        // as a number.
        EXPECT_EQ(state.sets.gaSetCounts[kMma].Counts[kTotal], c.stored);
        EXPECT_EQ(state.sets.giPilotAgents, c.pilotAgents);
        EXPECT_EQ(state.control.gaAnswers,
                  QStringList({QStringLiteral("Total number of Pilot Agents on the system ?"), c.recorded}));
        // Refused answers only bring the box back; they leave no entry among the load's errors.
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

// A missing value stands for Cancel and an empty text for OK on an emptied box. Both end the
// question with the same error, and neither the old count nor the answers list is touched.
TEST_F(AskVoiceMailPortsTest, cancelOrAnEmptyAnswerFailsAndChangesNothing) {
    const std::optional<QString> refusals[] = {std::nullopt, QString()};
    for (const auto &refusal : refusals) {
        LoadState state = StateWithFigures(40, 10);
        state.sets.gaSetCounts[kMma].Counts[kTotal] = QStringLiteral("2");
        LoadContext context;
        ScriptedPrompter prompter;
        // 99 is above the bound of 10, so the refusal meets the second box. This shows that an
        // earlier wrong answer leaves no trace either.
        prompter.answerInput(QStringLiteral("99"));
        prompter.answerInput(refusal);
        QString text;
        EXPECT_EQ(testsupport::FailureOf([&] { ModNonFBP::AskVoiceMailPorts(withVoiceMail(), state, context); },
                                         &text),
                  kVoiceMailError);
        EXPECT_EQ(text, kNotGiven);
        EXPECT_EQ(state.sets.gaSetCounts[kMma].Counts[kTotal], QStringLiteral("2"));
        EXPECT_TRUE(state.control.gaAnswers.isEmpty());
    }
}

// When no question is asked: the operation, the package, a bound below 1.
TEST_F(AskVoiceMailPortsTest, asksOnlyForAnUpgradeWithTheVoiceMailPackageAndRoomForAPort) {
    // Only the first case gets as far as the bound. With no digital sets it is 0, so the count is
    // written as "0" without a question; the stored 6 must not survive where no port fits. The
    // other three cases stop before that and leave the 6 as it was.
    const struct {
        const char *name;
        QString operation;
        QByteArray packages;
        int digital;
        QString stored;  // the MMA total after the call; it starts as "6"
    } cases[] = {
        {"no room for a port", QStringLiteral("Upgrade to 25.40"), "NMCE   364\r\n", 0, QStringLiteral("0")},
        {"not an upgrade", QStringLiteral("New system 25.40"), "NMCE   364\r\n", 40, QStringLiteral("6")},
        {"the operation's letter case counts", QStringLiteral("upgrade to 25.40"), "NMCE   364\r\n", 40,
         QStringLiteral("6")},
        {"no voice-mail package", QStringLiteral("Upgrade to 25.40"), "MCT    365\r\n", 40, QStringLiteral("6")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState state = StateWithFigures(c.digital, 10);
        state.control.gsOperationDescription = c.operation;
        state.sets.gaSetCounts[kMma].Counts[kTotal] = QStringLiteral("6");
        // The number starts out equal to the stored text, so either of them changing alone would
        // show.
        state.sets.giPilotAgents = 6;
        LoadContext context;
        ScriptedPrompter prompter;  // no box at all
        ModNonFBP::AskVoiceMailPorts(workFile(c.packages), state, context);
        EXPECT_EQ(state.sets.gaSetCounts[kMma].Counts[kTotal], c.stored);
        EXPECT_EQ(state.sets.giPilotAgents, c.stored.toInt());  // the totals follow a written count
        EXPECT_TRUE(state.control.gaAnswers.isEmpty());
    }
}

// Whatever goes wrong inside, the caller gets the one voice-mail error number, while the text
// keeps the actual cause.
TEST_F(AskVoiceMailPortsTest, failuresLeaveAsItsOwnError) {
    // The package is looked up whatever the operation, so a copy without the section fails.
    LoadState state = StateWithFigures(40, 10);
    // With this operation no question would be asked, yet the call still fails. The look-up must
    // therefore stay ahead of the check of the operation.
    state.control.gsOperationDescription = QStringLiteral("New system");
    LoadContext context;
    ScriptedPrompter prompter;
    QString text;
    EXPECT_EQ(testsupport::FailureOf(
                  [&] { ModNonFBP::AskVoiceMailPorts(workFile("", false), state, context); }, &text),
              kVoiceMailError);
    EXPECT_EQ(text, QStringLiteral("***ISMEXTRACT##PKG*** not found - unable to seek for MNCE in list of Features"));

    // A total beyond what the formulas take.
    state = StateWithFigures(40, 10);
    // The fresh state is an upgrade again, and the copy used below has the package, so the call
    // gets as far as the formulas. There 40000 is beyond the 16-bit range and raises the overflow.
    state.sets.giDigitalVoiceSets = 40000;
    EXPECT_EQ(testsupport::FailureOf([&] { ModNonFBP::AskVoiceMailPorts(withVoiceMail(), state, context); }, &text),
              kVoiceMailError);
    EXPECT_EQ(text, platform::VbError::standardText(platform::vberr::kOverflow));
}

// The text of the count becomes a 16-bit integer, so 32767 passes and 40000 fails. Text that is no
// number and a number out of range have different messages, and both quote the stored text so that
// the user can find the cell.
TEST(VoiceMailTotal, isTheVmaTotalAsAnIntegerOrAnErrorNamingTheCount) {
    const struct {
        QString total;
        int16_t value;
        QString failure;  // empty: no failure
    } cases[] = {
        {QStringLiteral("12"), 12, {}},
        {QStringLiteral(" 7 "), 7, {}},
        {QStringLiteral("2.5"), 2, {}},  // halves to the even neighbour
        {QStringLiteral("3.5"), 4, {}},
        {QStringLiteral("32767"), 32767, {}},
        {QStringLiteral("N/A"), 0,
         QStringLiteral("The voice-mail total (set count VMA, column TOTAL) is not a number: \"N/A\"")},
        {QString(), 0, QStringLiteral("The voice-mail total (set count VMA, column TOTAL) is not a number: \"\"")},
        {QStringLiteral("40000"), 0,
         QStringLiteral("The voice-mail total (set count VMA, column TOTAL) is beyond the range -32768 to 32767: "
                        "\"40000\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total.toStdString());
        // The rows are built directly, without computing totals, so the text of the case reaches
        // the function as it stands.
        std::vector<tSetCount> counts = questiontest::EmptyCounts();
        counts[ModNonFBP::kVmaRow].Counts[kTotal] = c.total;
        QString text;
        // No case expects -1, so a call that returned nothing cannot pass for a right result.
        int16_t value = -1;
        // FailureOf gives 0 when nothing was raised, which is how the cases without a failure text
        // are told apart.
        const int32_t number = testsupport::FailureOf([&] { value = ModNonFBP::VoiceMailTotal(counts); }, &text);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(number, 0);
            EXPECT_EQ(value, c.value);
        } else {
            // This is the general error, not the one the ports question raises, so callers can
            // tell the two apart by number.
            EXPECT_EQ(number, platform::ComponentError::numberOf(platform::comperr::kGeneral));
            EXPECT_EQ(text, c.failure);
        }
    }
    QString text;
    // Three rows end before the VMA row. The function has to check the length before it reads the
    // row, and it reports a missing row in other words than a bad value.
    std::vector<tSetCount> tooShort(3);
    EXPECT_EQ(testsupport::FailureOf([&] { ModNonFBP::VoiceMailTotal(tooShort); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kGeneral));
    EXPECT_EQ(text, QStringLiteral("The voice-mail total (set count VMA, column TOTAL) is missing: the set counts have no "
                                   "VMA row"));
}

}  // namespace
