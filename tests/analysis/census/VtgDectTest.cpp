// The VTG trunk ports (family and exact-code rows, the KXRB47 question with its re-prompts) and
// the DECT check (regions, package 240, module 0 and unusable modules), on the delivered
// reference data.
#include "analysis/census/VtgDect.h"

#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;
using testsupport::Texts;
namespace comperr = platform::comperr;

// Holds the inputs of both calls (modules, small slots, system type) and collects what they leave
// behind: the recorded answers and the error lines. Tests change the inputs, then run countVtg()
// or checkDect() on whatever the members hold at that moment.
class VtgDectTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
        // Lines reported through the context land in errors_, where the tests read them. They add
        // up from call to call, so a test that runs several cases clears the list itself.
        context_.setErrorList(errors_);
    }

    // A large system: module 0 and the usable module 1, with the given codes from slot 0 on.
    void large(const QStringList &module0, const QStringList &module1, bool usable1 = true) {
        // Starts from two blank modules, so no card of an earlier case remains. A code's position
        // in the list is its slot number, and a list may not be longer than a module's Cards.
        modules_.assign(2, tIPEModule{});
        for (qsizetype i = 0; i < module0.size(); ++i)
            modules_[0].Cards[i].CardCode = module0[i];
        for (qsizetype i = 0; i < module1.size(); ++i)
            modules_[1].Cards[i].CardCode = module1[i];
        // Module 0 is usable in each case, so when its trunk cards are left out the reason is its
        // number and not its state.
        modules_[0].Usable = true;
        modules_[1].Usable = usable1;
        sysType_ = QStringLiteral("Vanta 89C");
    }

    // Returns the port count of the current members. The start value of -1 shows a call that never
    // set the count, as no case expects it.
    int16_t countVtg() {
        int16_t ports = -1;
        ModNonFBP::CountVtgTrunkPorts({modules_, slots_, sysType_}, ports, state_.env, answers_, context_);
        return ports;
    }

    void checkDect(const QString &region, std::vector<int16_t> packages = {}) {
        ModNonFBP::CheckDectSets({modules_, slots_, sysType_}, packages, region, state_.env, context_);
    }

    std::vector<tIPEModule> modules_;
    std::vector<tSmallSlot> slots_;
    QString sysType_;
    QStringList answers_, errors_;
    LoadContext context_;
    testsupport::ScriptedPrompter prompter_;
};

// A KXTV16 card brings 16 ports, so AA and BB together give 32. The row KXTW24BA brings 24 and
// matches neither KXTW24AA nor the lower-case spelling, so three cards still give 24.
TEST_F(VtgDectTest, trunkPortsByFamilyAndByWholeCode) {
    const struct {
        const char *name;
        QStringList module0, module1;
        int ports;
    } cases[] = {
        {"a family matches any code that starts with it", {}, {QStringLiteral("KXTV16AA"), QStringLiteral("KXTV16BB")}, 32},
        {"an eight-character row matches the exact code only", {}, {QStringLiteral("KXTW24BA"), QStringLiteral("KXTW24AA"), QStringLiteral("kxtw24ba")}, 24},
        {"module 0 is never examined", {QStringLiteral("KXTV16AA")}, {QStringLiteral("KXRB57AA")}, 32},
        {"other cards add nothing", {}, {QStringLiteral("KXDG16AA"), QStringLiteral("UNEQUIPPED")}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        large(c.module0, c.module1);
        EXPECT_EQ(countVtg(), c.ports);
    }
    EXPECT_TRUE(errors_.isEmpty());
    // None of these cards leads to a question, so nothing may be recorded as an answer.
    EXPECT_TRUE(answers_.isEmpty());

    // A small system is counted from slots_. Slot 0 gives 16 ports, slot 1 holds the same card but
    // is marked NOCAB and gives none, and slot 2 is blank.
    sysType_ = QStringLiteral("Vanta 34C");
    slots_.assign(3, tSmallSlot{});
    slots_[0].CardCode = slots_[1].CardCode = QStringLiteral("KXTV16AA");
    slots_[1].SlotType = QStringLiteral("NOCAB");
    EXPECT_EQ(countVtg(), 16);
}

TEST_F(VtgDectTest, kxrb47CardsAreAskedUntilAWholeNumberUpToTheirCount) {
    large({}, {QStringLiteral("KXRB47BA"), QStringLiteral("KXTV16AA")});
    const QString prompt = QStringLiteral(
        "1 VTG cards KXRB47 have been identified in your system, please confirm how many of these are being used for VTG ISDN trunks?");
    // Each reply breaks the rule in its own way: above the one card found, below zero, not a
    // number, not whole. Every one of them must bring the same question again.
    for (const char *again : {"2", "-1", "abc", "0.5"})
        prompter_.answerInput(QString::fromLatin1(again), prompt);
    prompter_.answerInput(QStringLiteral("1"), prompt);
    // The KXTV16AA card gives 16 ports without a question, and the one KXRB47 card confirmed gives
    // 32.
    EXPECT_EQ(countVtg(), 16 + 32);
    EXPECT_EQ(answers_, Texts({"Number of installed KXRB47 cards used as VTG Trunk ?", "=> 1 of 1"}));
    const auto &q = prompter_.asked().back();
    EXPECT_EQ(q.input.title, u"KXRB47 cards usage");
    EXPECT_EQ(q.input.defaultText, u"Select a number between 0 and 1");
    // Four refused replies and the accepted one.
    EXPECT_EQ(prompter_.asked().size(), 5u);

    // A cancelled box (no value) and an empty reply are not asked again like a wrong number; both
    // end the count with the same error.
    for (const std::optional<QString> &reply : {std::optional<QString>(), std::optional<QString>(QString())}) {
        SCOPED_TRACE(reply ? "empty" : "cancel");
        prompter_.answerInput(reply, prompt);
        QString text;
        EXPECT_EQ(FailureOf([&] { countVtg(); }, &text), platform::ComponentError::numberOf(comperr::kVtgTrunkPorts));
        EXPECT_EQ(text, u"Number of KXRB47 cards used as VTG Trunk not specified");
        expectClosed();
    }
}

TEST_F(VtgDectTest, withoutTrunkRowsOnlyTheAnswerCounts) {
    // The database holds a KXRB47 row and no trunk rows. KXTV16AA then adds nothing, and the
    // missing rows are reported as an error line while the count goes on.
    state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"),
                                         QStringLiteral("INSERT INTO UNUSED_PORT_CARDS VALUES ('KXRB47', 'MGATE', 24);"));
    large({}, {QStringLiteral("KXRB47BA"), QStringLiteral("KXRB47BB"), QStringLiteral("KXTV16AA")});
    prompter_.answerInput(QStringLiteral("2"), QStringLiteral("2 VTG cards KXRB47"));
    // Both KXRB47 cards, BA and BB, are confirmed at 32 ports each.
    EXPECT_EQ(countVtg(), 64);
    EXPECT_EQ(errors_, Texts({"No VTG Trunk Card found in the database "}));
}

TEST_F(VtgDectTest, dectWarningByRegionAndPackage240) {
    const QString warning = QStringLiteral("Any Wendra wireless sets configured as standard analogue sets\r"
                                           "(prompt WRLS = NO in LD 10), will be counted as Analogue Telephone Set ISMs");
    const struct {
        const char *name;
        QStringList module0, module1;
        bool usable1;
        const char *region;
        std::vector<int16_t> packages;
        // The two results are separate: box is the message shown to the user, warned the line in
        // the error list. With package 240 the line is still written but no box appears.
        bool box, warned;
    } cases[] = {
        {"NA without 240: notice and warning", {}, {QStringLiteral("KXDE08AA")}, true, "NA", {1, 2}, true, true},
        {"CALA, a CT2 card on module 0", {QStringLiteral("KXCT04'A")}, {}, true, "CALA", {}, true, true},
        {"NA with 240: warning only", {}, {QStringLiteral("KXDE08AA")}, true, "NA", {240}, false, true},
        {"EUROPE: nothing", {}, {QStringLiteral("KXDE08AA")}, true, "EUROPE", {}, false, false},
        {"a DECT card on an unusable module", {}, {QStringLiteral("KXDE08AA")}, false, "NA", {}, false, false},
        {"no cordless card", {QStringLiteral("KXDG16AA")}, {}, true, "NA", {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        large(c.module0, c.module1, c.usable1);
        // A reply is scripted just for the cases that expect the box; the comparison of the asked
        // counts below then shows whether one appeared.
        if (c.box)
            prompter_.answer(platform::Answer::OK, warning);
        // The record of questions grows over all cases, so each case compares against the size it
        // had before its own call.
        const size_t asked = prompter_.asked().size();
        checkDect(QString::fromLatin1(c.region), c.packages);
        EXPECT_EQ(prompter_.asked().size(), asked + (c.box ? 1 : 0));
        if (c.box) {
            const platform::MessageRequest box = prompter_.messages().back();
            EXPECT_EQ(box.title, u"Invalid Wireless Sets Configuration");
            EXPECT_EQ(box.icon, platform::Icon::Exclamation);
            EXPECT_EQ(box.buttons, platform::Buttons::OK);
        }
        // The list gets the text of the box with "WARNING: " in front; the box itself shows it
        // without that prefix.
        EXPECT_EQ(errors_, c.warned ? QStringList{QStringLiteral("WARNING: ") + warning} : QStringList());
        expectClosed();
    }
}

}  // namespace
