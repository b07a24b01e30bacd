// The arithmetic of the allocation boxes: texts in, texts out.
#include "order/ui/AllocationModel.h"

#include <gtest/gtest.h>

namespace {

using namespace upgscreen;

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

TEST(AllocationModel, limitsOfEachBox) {
    AllocationTexts t;
    t.quantity = QStringLiteral("40");
    t.digital = QStringLiteral("10");
    t.analogue = QStringLiteral("20");
    t.classUsers = QStringLiteral("15");
    EXPECT_TRUE(LimitBroken(AllocBox::CLASS, t));  // 45 above 40
    t.classUsers = QStringLiteral("1");
    EXPECT_FALSE(LimitBroken(AllocBox::CLASS, t));
    EXPECT_EQ(Remainder(t), QStringLiteral("9"));

    t.analogue = QStringLiteral("5");
    t.splitAnalog = QStringLiteral("90");
    EXPECT_TRUE(LimitBroken(AllocBox::SplitForAnalog, t));  // 5 x 16 = 80
    t.splitAnalog = QStringLiteral("30");
    EXPECT_FALSE(LimitBroken(AllocBox::SplitForAnalog, t));
    EXPECT_EQ(OtherSplit(t.analogue, t.splitAnalog), QStringLiteral("50"));

    t.maxAcdAgent = 0;
    t.acdAgent = QStringLiteral("1");
    EXPECT_TRUE(LimitBroken(AllocBox::AcdAgent, t));
    t.maxAst = 6;
    t.ast = QStringLiteral("6");
    EXPECT_FALSE(LimitBroken(AllocBox::AST, t));
}

TEST(AllocationModel, totalsAndCommittedTexts) {
    EXPECT_EQ(PortTotal(QStringLiteral("3"), 16), QStringLiteral("48"));
    EXPECT_EQ(PortTotal(QStringLiteral("3"), 1), QStringLiteral("3"));
    EXPECT_EQ(PortTotal(QStringLiteral("2.5"), 1), QStringLiteral("2.5"));
    EXPECT_EQ(CommittedText(QStringLiteral("12a")), QStringLiteral("12"));
    EXPECT_EQ(CommittedText(QString()), QStringLiteral("0"));
    EXPECT_EQ(SplitCaption(QStringLiteral("5")), QStringLiteral("Allocate 80 wired for analog ports as"));
}

}  // namespace
