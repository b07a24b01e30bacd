// The arithmetic of the allocation boxes: texts in, texts out.
#include "order/ui/AllocationModel.h"

#include <gtest/gtest.h>

namespace {

using namespace upgscreen;

// KeyDown reads the leading number of the text and rounds it into 16 bits. A value outside -32768
// to 32767 leaves 0 as the previous value and asks for the box to be cleared, as 32768 and -40000
// show.
TEST(AllocationModel, keyDownKeepsTheRoundedValue) {
    const struct {
        const char *text;
        int16_t previous;
        bool clear;
    } cases[] = {
        {"12a", 12, false}, {"", 0, false}, {"2.5", 2, false}, {"3.5", 4, false},  // halves to the even neighbour
        {" 1 5", 15, false},                                                   // blanks skipped anywhere
        {"32767", 32767, false}, {"32768", 0, true}, {"-40000", 0, true},
    };
    for (const auto &c : cases) {
        const KeyDownResult r = KeyDown(QString::fromLatin1(c.text));
        EXPECT_EQ(r.previous, c.previous) << c.text;
        EXPECT_EQ(r.clearBox, c.clear) << c.text;
    }
}

// The blocks share one AllocationTexts, so a later block relies on the texts set before it.
TEST(AllocationModel, limitsOfEachBox) {
    AllocationTexts t;
    t.quantity = QStringLiteral("40");
    t.digital = QStringLiteral("10");
    t.analogue = QStringLiteral("20");
    t.classUsers = QStringLiteral("15");
    EXPECT_TRUE(LimitBroken(AllocBox::CLASS, t));  // 45 above 40
    t.classUsers = QStringLiteral("1");
    EXPECT_FALSE(LimitBroken(AllocBox::CLASS, t));
    // The remainder is the quantity less the three allocations: 40 - 10 - 20 - 1 = 9.
    EXPECT_EQ(Remainder(t), QStringLiteral("9"));

    t.analogue = QStringLiteral("5");
    t.splitAnalog = QStringLiteral("90");
    EXPECT_TRUE(LimitBroken(AllocBox::SplitForAnalog, t));  // 5 x 16 = 80
    t.splitAnalog = QStringLiteral("30");
    EXPECT_FALSE(LimitBroken(AllocBox::SplitForAnalog, t));
    // The two split boxes share the ports of the analogue cards: 5 x 16 = 80, and 80 - 30 leaves
    // 50.
    EXPECT_EQ(OtherSplit(t.analogue, t.splitAnalog), QStringLiteral("50"));

    // An offer of 0 does not mean unlimited: a single agent already breaks it.
    t.maxAcdAgent = 0;
    t.acdAgent = QStringLiteral("1");
    EXPECT_TRUE(LimitBroken(AllocBox::AcdAgent, t));
    // The maximum itself is still allowed, so 6 of 6 breaks nothing.
    t.maxAst = 6;
    t.ast = QStringLiteral("6");
    EXPECT_FALSE(LimitBroken(AllocBox::AST, t));
}

// Tries the same texts in each of the seven boxes and compares both the maximum and the decision.
TEST(AllocationModel, aBoxTakesAWholeNumberFromZeroToWhatItOffers) {
    AllocationTexts t;
    t.quantity = QStringLiteral("40");
    t.digital = QStringLiteral("10");
    t.analogue = QStringLiteral("5");
    t.classUsers = QStringLiteral("1");
    t.maxAcdAgent = 2496;
    t.maxAst = -3;  // more in use than the limit: nothing offered
    // A box is offered the quantity less what the two others hold: Digital 40 - 5 - 1 = 34,
    // Analogue 40 - 10 - 1 = 29, CLASS 40 - 10 - 5 = 25. The split boxes get 5 x 16 = 80, the
    // agents their own limit, and the negative AST limit counts as 0.
    const struct {
        AllocBox box;
        double maximum;
    } maxima[] = {{AllocBox::Digital, 34}, {AllocBox::Analogue, 29}, {AllocBox::CLASS, 25}, {AllocBox::SplitForAnalog, 80},
                  {AllocBox::SplitForCLASS, 80}, {AllocBox::AcdAgent, 2496}, {AllocBox::AST, 0}};
    for (const auto &m : maxima) {
        const QString most = BoxText(m.maximum);
        // The edge is tested from both sides: the maximum is taken, also with a letter behind it
        // or a blank before it, and one more is refused. 3820 lies above the largest maximum,
        // 2496, so each box must refuse it.
        const struct {
            QString text;
            bool taken;
        } texts[] = {{QString(), true}, {QStringLiteral("0"), true}, {most, true}, {most + QStringLiteral("a"), true},
                     {QStringLiteral(" ") + most, true}, {BoxText(m.maximum + 1), false}, {QStringLiteral("-1"), false},
                     {QStringLiteral("-0"), false}, {QStringLiteral("0-"), false}, {QStringLiteral("0.5"), false},
                     {QStringLiteral("1e9"), false}, {QStringLiteral("3820"), false}, {QStringLiteral("&HFFFF"), false},
                     // Digits and signs of other forms read 0 and would be taken silently.
                     {QStringLiteral("\uFF11\uFF12\uFF13"), false},  // full-width 123
                     {QStringLiteral("\u0661\u0662"), false},         // Arabic-Indic 12
                     {QStringLiteral("\u06F5"), false},                // extended Arabic-Indic 5
                     {QStringLiteral("\u0967"), false},                // Devanagari 1
                     {QStringLiteral("1\uFF12"), false},               // a full-width digit after an ASCII one
                     {QStringLiteral("\u00BD"), false},                // one half
                     {QStringLiteral("\u00B2"), false},                // superscript two
                     {QStringLiteral("\u2212") + QStringLiteral("5"), false},  // the minus sign
                     {QStringLiteral("\uFF0D") + QStringLiteral("5"), false},  // full-width hyphen-minus
                     {QStringLiteral("\u2013") + QStringLiteral("5"), false}}; // en dash
        for (const auto &c : texts) {
            // A fresh copy for each text, so that a single box differs from the base and no tried
            // text reaches the next case.
            AllocationTexts with = t;
            switch (m.box) {
            case AllocBox::Digital: with.digital = c.text; break;
            case AllocBox::Analogue: with.analogue = c.text; break;
            case AllocBox::CLASS: with.classUsers = c.text; break;
            case AllocBox::SplitForAnalog: with.splitAnalog = c.text; break;
            case AllocBox::SplitForCLASS: with.splitClass = c.text; break;
            case AllocBox::AcdAgent: with.acdAgent = c.text; break;
            case AllocBox::AST: with.ast = c.text; break;
            }
            // The tried text is already in place here, which shows that a box's maximum does not
            // depend on its own content: Digital stays at 34 whatever is typed into it.
            EXPECT_EQ(BoxMaximum(m.box, with), m.maximum) << static_cast<int>(m.box) << " " << c.text.toStdString();
            EXPECT_EQ(BoxTakes(m.box, with), c.taken) << static_cast<int>(m.box) << " " << c.text.toStdString();
        }
    }
    EXPECT_EQ(RefusedMessage(QStringLiteral("3820"), 2496),
              QStringLiteral("\"3820\" is not taken: this box takes a whole number from 0 to 2496 (Max. 2496)."));
}

// The port total is the count times the factor, 3 x 16 = 48, and a fraction is kept: 2.5 x 1 stays
// 2.5. A committed text shrinks to its leading number, and an empty one becomes 0. The caption
// multiplies by 16 itself, so 5 reads as 80.
TEST(AllocationModel, totalsAndCommittedTexts) {
    EXPECT_EQ(PortTotal(QStringLiteral("3"), 16), QStringLiteral("48"));
    EXPECT_EQ(PortTotal(QStringLiteral("3"), 1), QStringLiteral("3"));
    EXPECT_EQ(PortTotal(QStringLiteral("2.5"), 1), QStringLiteral("2.5"));
    EXPECT_EQ(CommittedText(QStringLiteral("12a")), QStringLiteral("12"));
    EXPECT_EQ(CommittedText(QString()), QStringLiteral("0"));
    EXPECT_EQ(SplitCaption(QStringLiteral("5")), QStringLiteral("Allocate 80 wired for analog ports as"));
}

}  // namespace
