// Clearing a connection record.
#include "state/Connection.h"

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

using testsupport::S;

namespace {

TEST(ClearConnectionRecord, emptiesTheTextsKeepsTheNumbers) {
    tConnection c{S(u"su"), S(u"sp"), S(u"pu"), S(u"pp"), S(u"10.0.0.1"), 5, 2323, conntype::kTelnet, S(u"c1"), S(u"c2")};
    modTools::ClearConnectionRecord(c);
    for (const QString *text : {&c.ServerUser, &c.ServerPwd, &c.PbxUser, &c.PbxPwd, &c.PhoneOrHost, &c.CustomField1,
                                &c.CustomField2})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(c.Emulation, 5);
    EXPECT_EQ(c.TelnetPort, 2323);
    EXPECT_EQ(c.ConnType, conntype::kTelnet);
}

}  // namespace
