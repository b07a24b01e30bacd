// The part code inside a card text.
#include "analysis/CardText.h"

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

using testsupport::S;

namespace {

TEST(ExtractPartCode, codeAfterThePrefix) {
    struct Case {
        const char16_t *card;
        const char16_t *prefix;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"XDLC  KX8P46AA", u"XDLC", u"KX8P46AA"},
        {u"XDLC KX8P46", u"XDLC", u"XDLC KX8P46"},          // only six characters from KX on
        {u"XDLC KX8P46A", u"XDLC", u"XDLC KX8P46A"},        // seven: still too short
        {u"XDLC KX8P46AAB", u"XDLC", u"KX8P46AAB"},
        {u"XMLC  KX8P46AA", u"XDLC", u"XMLC  KX8P46AA"},    // another prefix
        {u"xdlc  KX8P46AA", u"XDLC", u"xdlc  KX8P46AA"},    // case counts
        {u"XDLC  kx8p46aa", u"XDLC", u"XDLC  kx8p46aa"},
        {u"XDLC NO CODE HERE", u"XDLC", u"XDLC NO CODE HERE"},
        {u"XDLC", u"XDLC", u"XDLC"},
        {u"LC", u"LC", u"LC"},
        {u"", u"LC", u""},
        {u"XUT KX8P99AB", u"XUT ", u"KX8P99AB"},
        {u"KX8P46AA", u"", u"KX8P46AA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modTools::ExtractPartCode(S(c.card), S(c.prefix)), S(c.expected)) << S(c.card).toStdString();

    // The census passes every card text through the ten card-type prefixes in a row.
    const QString prefixes[] = {S(u"LC"),   S(u"XDLC"), S(u"XMLC"), S(u"XLMC"), S(u"XFALC"),
                                S(u"XDSG"), S(u"XDTR"), S(u"MWLC"), S(u"MVLS"), S(u"XUT ")};
    auto chain = [&](QString card) {
        for (const QString &p : prefixes)
            card = modTools::ExtractPartCode(card, p);
        return card;
    };
    EXPECT_EQ(chain(S(u"XFALC KX8P13BB")), S(u"KX8P13BB"));
    EXPECT_EQ(chain(S(u"ENET  KX8P13BB")), S(u"ENET  KX8P13BB"));
}

}  // namespace
