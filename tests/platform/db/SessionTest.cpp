// The one-database-at-a-time session: open flag and database slot stay true to their meaning on
// every path.
#include "platform/db/DatabaseSession.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include "DbTestHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::db;
using dbtest::FailureOf;

namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = dbtest::MakeDatabase(dir_, QStringLiteral("main.mdb"), QStringLiteral("CREATE TABLE T (X INTEGER);"),
                                     QStringLiteral("pw"));
        other_ = dbtest::MakeDatabase(dir_, QStringLiteral("other.mdb"), QStringLiteral("CREATE TABLE U (Y INTEGER);"));
    }
    QTemporaryDir dir_;
    QString main_;
    QString other_;
    std::shared_ptr<Database> slot_;
    bool open_ = false;
};

TEST_F(SessionTest, openWhileInScopeClosedAfter) {
    {
        DatabaseSession s(slot_, open_, main_, Access::ReadWrite, QStringLiteral("pw"));
        EXPECT_TRUE(open_);
        ASSERT_TRUE(slot_);
        EXPECT_EQ(slot_.get(), &s.database());
        EXPECT_TRUE(s.database().hasTable(u"T"));
    }
    EXPECT_FALSE(open_);
    EXPECT_FALSE(slot_);
}

TEST_F(SessionTest, failedOpenTouchesNothing) {
    struct Case {
        const char *name;
        QString path;
        QString password;
    };
    const std::vector<Case> cases = {
        {"missing file", dir_.filePath(QStringLiteral("none.mdb")), QStringLiteral("pw")},
        {"wrong password", main_, QStringLiteral("px")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(FailureOf([&] { DatabaseSession s(slot_, open_, c.path, Access::ReadWrite, c.password); }), 0);
        EXPECT_FALSE(open_);
        EXPECT_FALSE(slot_);
    }
}

TEST_F(SessionTest, errorInsideTheReadClosesTheDatabase) {
    std::weak_ptr<Database> seen;
    try {
        DatabaseSession s(slot_, open_, main_, Access::ReadWrite, QStringLiteral("pw"));
        seen = slot_;
        Statement st(s.database(), u"SELECT * FROM MISSING");
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::kTableNotFound);
    }
    EXPECT_FALSE(open_);
    EXPECT_FALSE(slot_);
    EXPECT_TRUE(seen.expired()) << "the file is closed, not only forgotten";
}

TEST_F(SessionTest, explicitCloseAndNestedUseRestoreWhatWasThere) {
    DatabaseSession outer(slot_, open_, main_, Access::ReadOnly, QStringLiteral("pw"));
    Database *outerDb = slot_.get();
    {
        DatabaseSession inner(slot_, open_, other_, Access::ReadOnly, QString());
        EXPECT_TRUE(slot_->hasTable(u"U"));
        inner.close();
        EXPECT_EQ(slot_.get(), outerDb);
        EXPECT_TRUE(open_) << "the outer database is still open";
        inner.close();   // a second close does nothing
        EXPECT_EQ(slot_.get(), outerDb);
    }
    outer.close();
    EXPECT_FALSE(open_);
    EXPECT_FALSE(slot_);
}

}  // namespace

namespace {

// Within a kept-connections scope the sessions on the same file, access and password share one
// connection and set and put back the slot and flag as before; another password or access gets
// its own; a file that cannot be opened fails every time; the scope's end closes what it kept.
TEST_F(SessionTest, keptConnectionsAreOpenedOncePerScope) {
    std::weak_ptr<Database> first;
    {
        KeptConnections keep;
        const Database *seen = nullptr;
        for (int round = 0; round < 3; ++round) {
            DatabaseSession s(slot_, open_, main_, Access::ReadOnly, QStringLiteral("pw"));
            EXPECT_TRUE(open_);
            EXPECT_EQ(slot_.get(), &s.database());
            if (seen) {
                EXPECT_EQ(&s.database(), seen);
            }
            seen = &s.database();
            first = slot_;
        }
        EXPECT_FALSE(open_);
        EXPECT_FALSE(slot_);
        EXPECT_FALSE(first.expired()) << "kept open between the sessions";
        EXPECT_EQ(KeptConnections::keptCount(), 1);

        // Another access, another file: their own connections.
        {
            DatabaseSession s(slot_, open_, main_, Access::ReadWrite, QStringLiteral("pw"));
            EXPECT_NE(&s.database(), seen);
        }
        { DatabaseSession s(slot_, open_, other_, Access::ReadOnly, QString()); }
        EXPECT_EQ(KeptConnections::keptCount(), 3);

        // A wrong password and a missing file fail as without the scope, every time, keeping nothing.
        for (int round = 0; round < 2; ++round) {
            EXPECT_NE(FailureOf([&] { DatabaseSession s(slot_, open_, main_, Access::ReadOnly, QStringLiteral("px")); }), 0);
            EXPECT_NE(FailureOf([&] {
                          DatabaseSession s(slot_, open_, dir_.filePath(QStringLiteral("none.mdb")), Access::ReadOnly,
                                            QStringLiteral("pw"));
                      }),
                      0);
            EXPECT_FALSE(open_);
            EXPECT_FALSE(slot_);
        }
        EXPECT_EQ(KeptConnections::keptCount(), 3);
    }
    EXPECT_TRUE(first.expired()) << "closed at the scope's end";
    EXPECT_EQ(KeptConnections::keptCount(), 0);
    // Without a scope every session opens its own connection again.
    std::weak_ptr<Database> unkept;
    {
        DatabaseSession s(slot_, open_, main_, Access::ReadOnly, QStringLiteral("pw"));
        unkept = slot_;
    }
    EXPECT_TRUE(unkept.expired());
}

}  // namespace
