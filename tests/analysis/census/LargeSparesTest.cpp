// The spare capacity of a large system: XCT pairing and the shortage threshold, spare, segment
// and extra spares per module, superloop spares, the remote-shelf question and the IPE
// applications box with its re-prompts.
#include "analysis/census/LargeSpares.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;
using testsupport::ScriptedPrompter;
using testsupport::Texts;
namespace comperr = platform::comperr;

// A module whose cards take the given widths from slot 0 on (0: unequipped; a width 2 is followed
// by its covered half), usable, on superloop `superloop` in all four segments.
tIPEModule Module(const std::vector<int> &widths, const char *type = "STD", const char *superloop = "004") {
    // The widths are not checked against the size of the card table: a width of 0 or 1 takes one
    // slot and a 2 takes two, and together they must fit.
    tIPEModule m;
    // Slots that the widths do not reach must already read UNEQUIPPED, because the tests count
    // them as free: Module({1}) is expected to give 15 spare slots.
    for (tIPECard &c : m.Cards)
        c.CardCode = QStringLiteral("UNEQUIPPED");
    int s = 0;
    for (int w : widths) {
        if (w == 0) {
            ++s;
            continue;
        }
        m.Cards[s].CardCode = QStringLiteral("KXDG16AA");
        m.Cards[s].SlotsUsed = static_cast<int16_t>(w);
        // {1, 1, 1, 2} fills slots 0 to 2, puts the wide card in slot 3 and its covered half in
        // slot 4. The additional step of s lets the next width start at slot 5, so 11 of 16 slots
        // stay free.
        if (w == 2) {
            m.Cards[s + 1].CardCode = QStringLiteral("========");
            m.Cards[s + 1].SlotsUsed = 0;
            ++s;
        }
        ++s;
    }
    // The segments hold the superloop as three-digit text while Superloop() takes a number, so
    // "004" here and 4 there must be chosen together for the spares to be credited.
    m.Segment1 = m.Segment2 = m.Segment3 = m.Segment4 = QString::fromLatin1(superloop);
    // The remote-shelf question is expected to show this type as 'STDXPEC', so the trailing blank
    // checks that it is trimmed.
    m.ControllerType = QStringLiteral("STDXPEC ");
    m.ModuleType = QString::fromLatin1(type);
    m.Usable = true;
    return m;
}

// The controller fields stay text, so a test can pass "N/A" or a number of any length. The
// superloop lists built in these tests end with an empty tSuperloop after the real ones.
tSuperloop Superloop(int number, const char *type, const char *c1, const char *c2, int total) {
    tSuperloop s;
    s.SuperloopNo = static_cast<int16_t>(number);
    s.SupType = QString::fromLatin1(type);
    s.Controllers1 = QString::fromLatin1(c1);
    s.Controllers2 = QString::fromLatin1(c2);
    s.TotalCount = static_cast<int16_t>(total);
    return s;
}

class LargeSparesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One card for 16 loops just meets the threshold, so a test that keeps these values gets
        // no XCT box. Assigning a fresh HardwareCensus drops both values, and a test that needs
        // them has to set them again.
        c_.giMaxLoops = 16;
        c_.giXctCards = 1;
    }
    void run() {
        // Warnings are collected through the context, so the list is attached before the step
        // runs. errors_ and answers_ live as long as the fixture, so a loop that compares one of
        // them clears it before each pass.
        context_.setErrorList(errors_);
        modFBPRls::ComputeLargeSpares(c_, answers_, context_);
    }
    HardwareCensus c_;
    QStringList answers_, errors_;
    LoadContext context_;
    ScriptedPrompter prompter_;
};

// The smaller of the two spare counts becomes additional XCT cards and the difference stays as
// spare loops: 3 and 5 give 3 cards and 2 loops. The pairs are added before the threshold is
// tested, since that row starts without a card and still expects no shortage.
TEST_F(LargeSparesTest, xctPairingAndShortageThreshold) {
    const struct {
        int conf, tds, xct, maxLoops;
        // One card covers 16 loops. 15 cards cover 240, so 240 loops pass while 241 and 256 fall
        // short; 16 cards cover 256 exactly.
        int xctAfter, spareAfter;
        bool shortage;
    } cases[] = {
        {3, 5, 0, 16, 3, 2, false}, {4, 4, 0, 16, 4, 0, false}, {0, 0, 15, 256, 15, 0, true},
        {0, 0, 16, 256, 16, 0, false}, {1, 0, 15, 240, 15, 1, false}, {0, 1, 15, 241, 15, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.conf << "/" << c.tds << " with " << c.xct << " of " << c.maxLoops);
        c_ = HardwareCensus{};
        c_.gaSuperloops = {tSuperloop{}};
        c_.giSpareConfLoops = static_cast<int16_t>(c.conf);
        c_.giSpareTdsLoops = static_cast<int16_t>(c.tds);
        c_.giXctCards = static_cast<int16_t>(c.xct);
        c_.giSpareLoops = 0;
        c_.giMaxLoops = static_cast<int16_t>(c.maxLoops);
        errors_.clear();
        // A shortage opens a box that needs an answer, so one is queued only for the rows that
        // expect it. The text given is just a piece of the full message compared after the loop.
        if (c.shortage)
            prompter_.answer(platform::Answer::OK, QStringLiteral("XCT card fitted"));
        run();
        EXPECT_EQ(c_.giXctCards, c.xctAfter);
        EXPECT_EQ(c_.giSpareLoops, c.spareAfter);
        EXPECT_EQ(c_.gbXctShortage, c.shortage);
        EXPECT_EQ(errors_, c.shortage ? Texts({"WARNING: Number of XCT cards does not meet recommended guidelines"}) : Texts());
    }
    // The prompter keeps the boxes of the whole loop; the first one comes from the row with 15
    // cards and 256 loops.
    const platform::MessageRequest box = prompter_.messages().at(0);
    EXPECT_EQ(box.title, u"XCT Shortage");
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_EQ(box.buttons, platform::Buttons::OK);
    EXPECT_EQ(box.text, QStringLiteral("Please, note that the number of XCT cards in the system does not meet \rrecommended guidelines.\r"
                                       "The number of spare loops specified will decrease by 2 for each additional \rXCT card fitted"));
}

// A segment is four neighbouring slots. With slots 0 to 5 used, segment 1 has none free, segment 2
// has two and the others four each, 10 in total. In these rows the extra spares equal the number
// of segments that are wholly free.
TEST_F(LargeSparesTest, moduleSegmentExtraAndSuperloopSpares) {
    const struct {
        const char *name;
        std::vector<int> widths;
        int spare;
        std::array<int, 4> segments;
        int extra;
    } cases[] = {
        {"slots 0 to 5", {1, 1, 1, 1, 1, 1}, 10, {0, 2, 4, 4}, 2},
        {"a dual-width card in slot 3 carries one", {1, 1, 1, 2}, 11, {0, 3, 4, 4}, 2},
        {"an empty slot after a dual-width card starts no run", {0, 2, 0, 0, 0, 0}, 14, {2, 4, 4, 4}, 3},
        {"full", std::vector<int>(16, 1), 0, {0, 0, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c_ = HardwareCensus{};
        c_.gaIPEModules = {Module(c.widths)};
        // Superloop 4 matches the "004" that Module() writes into the four segments, so it is
        // credited with the sum of their spares. Controller "00" is the position of the module in
        // gaIPEModules.
        c_.gaSuperloops = {Superloop(4, "STD", "00", "N/A", 1), tSuperloop{}};
        run();
        const tIPEModule &m = c_.gaIPEModules[0];
        EXPECT_EQ(m.SpareSlots, c.spare);
        EXPECT_EQ((std::array<int, 4>{m.Segment1Spares, m.Segment2Spares, m.Segment3Spares, m.Segment4Spares}), c.segments);
        EXPECT_EQ(m.ExtraSpares, c.extra);
        EXPECT_EQ(c_.giSpareIPESlotsMain, c.spare);
        EXPECT_EQ(c_.gaSuperloops[0].Spares, c.segments[0] + c.segments[1] + c.segments[2] + c.segments[3]);
        EXPECT_EQ(c_.giSpareNBSuperloopSlots, c_.gaSuperloops[0].Spares);
    }
}

TEST_F(LargeSparesTest, superloopsAddEachModuleOnceAndCountNonBlockingSlots) {
    tIPEModule m0 = Module({1, 1, 1, 1, 1, 1}, "STD", "000");
    m0.Segment3 = m0.Segment4 = QStringLiteral("   ");  // no superloop: not superloop 0 either
    tIPEModule unusable = Module({});
    unusable.Usable = false;
    // Controllers are matched by position in this list, so the unusable module still occupies
    // index 2 and superloop 12 has to name "03" to reach the last one.
    c_.gaIPEModules = {m0, Module({1}, "STD", "008"), unusable, Module({1}, "STD", "012")};
    c_.gaSuperloops = {Superloop(0, "STD", "00", "N/A", 2), Superloop(8, "STD", "01", "01", 3), Superloop(12, "STD", "03", "N/A", 5),
                       tSuperloop{}};
    run();
    // Six cards leave 0, 2, 4 and 4 free slots in the segments. The blank segments 3 and 4 credit
    // nobody, yet their 8 slots still count in the 10 that module 0 adds to the main total.
    EXPECT_EQ(c_.gaSuperloops[0].Spares, 2);       // segments 1 and 2 of module 0
    EXPECT_EQ(c_.gaSuperloops[1].Spares, 15);      // module 1 named on both sides: once
    EXPECT_EQ(c_.gaSuperloops[2].Spares, 15);
    EXPECT_EQ(c_.gaIPEModules[2].SpareSlots, 0);   // not usable: nothing
    EXPECT_EQ(c_.giSpareIPESlotsMain, 10 + 15 + 15);
    // Only superloop 0, with a total of 2, contributes its spares here; those with totals of 3 and
    // 5 have 15 spares each and add nothing.
    EXPECT_EQ(c_.giSpareNBSuperloopSlots, 2);
    EXPECT_EQ(c_.giEquipableIPEModules, 1);
    EXPECT_EQ(c_.giIpeApps, 0);
    EXPECT_TRUE(prompter_.asked().empty());
}

// Both controller fields are only compared with the module numbers, at any length: a standard
// superloop naming a controller beyond every module loads and gets no spares; a remote one (its
// first controller gets its type) fails with the superloop and the controller named.
TEST_F(LargeSparesTest, controllerFieldsOfAnyLengthAreComparedNotConverted) {
    // The values lie at and beyond the limits of 16, 32 and 64 bits, so a conversion to a number
    // could fail or wrap where a comparison simply matches no module.
    const QString huge[] = {QStringLiteral("32767"), QStringLiteral("32768"), QStringLiteral("99999"),
                            QStringLiteral("12345678901"), QString(40, u'9')};
    struct Case {
        QString type, first, second;
        int spares;  // of the superloop; -1: the step fails
    };
    // Eleven zeros still name module 0, so leading zeros must not matter to the comparison.
    // Module({1}) has 15 free slots, which is the credit in these rows.
    std::vector<Case> cases = {
        {QStringLiteral("STD"), QStringLiteral("00"), QStringLiteral("N/A"), 15},
        {QStringLiteral("STD"), QStringLiteral("00000000000"), QStringLiteral("N/A"), 15},
        {QStringLiteral("STD"), QStringLiteral("N/A"), QStringLiteral("00000000000"), 15},
        {QStringLiteral("CARR"), QStringLiteral("00000000000"), QStringLiteral("N/A"), 15},
    };
    for (const QString &number : huge) {
        cases.push_back({QStringLiteral("STD"), number, QStringLiteral("N/A"), 0});
        cases.push_back({QStringLiteral("STD"), QStringLiteral("N/A"), number, 0});
        cases.push_back({QStringLiteral("STD"), number, number, 0});
        cases.push_back({QStringLiteral("CARR"), QStringLiteral("00"), number, 15});
        cases.push_back({QStringLiteral("CARR"), number, QStringLiteral("N/A"), -1});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE((c.type + u' ' + c.first + u' ' + c.second).toStdString());
        c_ = HardwareCensus{};
        c_.giMaxLoops = 16;
        c_.giXctCards = 1;
        c_.gaIPEModules = {Module({1})};
        c_.gaSuperloops = {Superloop(4, "STD", "", "", 1), tSuperloop{}};
        c_.gaSuperloops[0].SupType = c.type;
        c_.gaSuperloops[0].Controllers1 = c.first;
        c_.gaSuperloops[0].Controllers2 = c.second;
        // Only a remote superloop whose first controller matches leads to the question; the
        // failing rows queue no answer because the step is expected to end without one.
        if (c.type == u"CARR" && c.spares >= 0)  // module 0 is the remote shelf: not wall mounted
            prompter_.answer(platform::Answer::No, QStringLiteral("Is remote shelf #0 on superloop 004"));
        QString text;
        const int failure = FailureOf([&] { run(); }, &text);
        if (c.spares < 0) {
            EXPECT_EQ(failure, platform::ComponentError::numberOf(comperr::kLargeSpares));
            EXPECT_EQ(text, QStringLiteral("Superloop 4 names controller %1, which is not in the controller listing").arg(c.first));
        } else {
            EXPECT_EQ(failure, 0) << text.toStdString();
            EXPECT_EQ(c_.gaSuperloops[0].Spares, c.spares);
            // This total counts the module's own free slots, so it stays 15 even in the rows where
            // no superloop is credited with them.
            EXPECT_EQ(c_.giSpareIPESlotsMain, 15);
        }
    }
}

TEST_F(LargeSparesTest, remoteShelfAsksWhetherItIsWallMounted) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        c_ = HardwareCensus{};
        answers_.clear();
        // The shelf stands behind an unusable module 0, so both the controller "01" and the #1 in
        // the question must follow the position in the list.
        c_.gaIPEModules = {Module({}), Module({1, 1, 0, 1}, "STD", "016")};
        c_.gaIPEModules[0].Usable = false;
        c_.gaSuperloops = {Superloop(16, "CARR", "01", "N/A", 1), tSuperloop{}};
        const QString text = QStringLiteral(
            "Is remote shelf #1 on superloop 016, indicated by text 'STDXPEC', a single wall mounted cabinet (Vanta 34 type)\r\r"
            "The answer will impact how the remote site is represented on the detailed report\r"
            "and the number of unequipped slots calculated when upgrading.");
        prompter_.answer(yes ? platform::Answer::Yes : platform::Answer::No, text);
        run();
        // Messages of both passes accumulate in the prompter, so the last one belongs to the
        // current pass.
        const platform::MessageRequest box = prompter_.messages().back();
        EXPECT_EQ(box.title, u"Wall Mounted Cabinet");
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(box.icon, platform::Icon::Question);
        EXPECT_EQ(box.defaultButton, 2);
        const tIPEModule &m = c_.gaIPEModules[1];
        // The module was built as "STD" and takes over the type of the superloop that names it.
        // This has to happen before the extra spares are worked out, or the wholly free segments
        // left after a No would give some.
        EXPECT_EQ(m.ModuleType, u"CARR");
        // Cards in slots 0, 1 and 3 leave 13 of 16 free. After a Yes six of these are gone, slot
        // 12 among them, which leaves 7 in total and two in segment 3.
        EXPECT_EQ(m.SpareSlots, yes ? 7 : 13);
        EXPECT_EQ(m.Cards[12].CardCode, yes ? u"NOSLOT" : u"UNEQUIPPED");
        EXPECT_EQ(m.Segment3Spares, yes ? 2 : 4);
        EXPECT_EQ(m.ExtraSpares, 0);  // not a "STD" module
        EXPECT_EQ(answers_, QStringList({text, yes ? QStringLiteral("=> YES") : QStringLiteral("=> NO")}));
    }
}

TEST_F(LargeSparesTest, ipeApplicationsAreAskedUntilAWholeNumberInRange) {
    c_.gaIPEModules = {Module({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})};  // one extra spare
    c_.gaSuperloops = {Superloop(4, "STD", "00", "N/A", 1), tSuperloop{}};
    c_.giMaxApps = 2;
    const QString prompt = QStringLiteral("It has been identified that 2 ZOR application(s) exist(s) on this system of which 1 may be "
                                          "installed in working IPE shelves.Please enter the number of IPE Applications installed in the system.");
    // Each input is refused for a different reason: below the range, not a number, above the upper
    // limit, not whole. The limit is 1 although two applications exist, because only one extra
    // spare is available.
    for (const char *again : {"-1", "abc", "2", "0.5"})
        prompter_.answerInput(QString::fromLatin1(again), prompt);
    prompter_.answerInput(QStringLiteral("1"), prompt);
    run();
    EXPECT_EQ(c_.giIpeApps, 2);
    // The 12 cards leave 4 slots free, and the one application accepted for the IPE shelves takes
    // all four.
    EXPECT_EQ(c_.giSpareIPESlotsMain, 4 - 4);
    // Only the accepted input is recorded; the four refused ones leave no entry.
    EXPECT_EQ(answers_, Texts({"Number of IPE Applications (ZOR and/or LINKCCR) installed ?", "=> 1 of 2"}));
    const ScriptedPrompter::Question &q = prompter_.asked().back();
    EXPECT_EQ(q.input.title, u"Total IPE Applications");
    EXPECT_EQ(q.input.defaultText, u"Your input must be between 0 and 1");
    ASSERT_TRUE(q.input.help);
    EXPECT_EQ(q.input.help->context, 15);
}

TEST_F(LargeSparesTest, failuresAndTheStepsLeftOut) {
    {
        SCOPED_TRACE("an empty answer");
        c_.gaIPEModules = {Module({})};
        c_.gaSuperloops = {Superloop(4, "STD", "00", "N/A", 1), tSuperloop{}};
        c_.giMaxApps = 1;
        c_.giLinkCcrApps = 1;
        // Unlike "abc" in the test above, an empty input is not asked again but ends the step with
        // an error.
        prompter_.answerInput(QString(), QStringLiteral("1 ZOR and 1 LINK/CCR applications exist on this system which may be installed"));
        QString text;
        EXPECT_EQ(FailureOf([&] { run(); }, &text), platform::ComponentError::numberOf(comperr::kLargeSpares));
        EXPECT_EQ(text, u"Actual number of IPE Application not specified");
    }
    {
        SCOPED_TRACE("a remote superloop naming a controller beyond the table");
        c_ = HardwareCensus{};
        c_.gaIPEModules = {Module({})};
        c_.gaSuperloops = {Superloop(16, "CARR", "05", "N/A", 1), tSuperloop{}};
        QString text;
        EXPECT_EQ(FailureOf([&] { run(); }, &text), platform::ComponentError::numberOf(comperr::kLargeSpares));
        EXPECT_EQ(text, u"Superloop 16 names controller 05, which is not in the controller listing");
    }
    for (const bool noXpe : {true, false}) {
        SCOPED_TRACE(noXpe ? "no XPE" : "no SUP");
        c_ = HardwareCensus{};
        c_.gaIPEModules = {Module({})};
        c_.gaSuperloops = {Superloop(4, "STD", "00", "N/A", 1), tSuperloop{}};
        // Without the flags these values would call for both boxes: 256 loops with no XCT card
        // set, and three applications with an empty module. No answer is queued, and SpareSlots
        // staying 0 shows that the slots are not counted either.
        c_.giMaxApps = 3;
        c_.giMaxLoops = 256;
        c_.gbNoXpe = noXpe;
        c_.gbNoSup = !noXpe;
        run();
        EXPECT_EQ(c_.giIpeApps, 0);
        EXPECT_EQ(c_.gaIPEModules[0].SpareSlots, 0);
        EXPECT_FALSE(c_.gbXctShortage);
    }
}

}  // namespace
