// The schema probes of the release table editor and the readers' session on the load state.
#include "refdata/RefDatabases.h"

#include "platform/db/DbError.h"

#include "ReaderFixture.h"

using namespace readertest;
using platform::db::dberr::kFileNotFound;
using platform::db::dberr::kTableNotFound;

namespace {

class RefDatabasesTest : public ReaderTest {};

TEST_F(RefDatabasesTest, pathsOfTheFourFiles) {
    refdata::SetDatabasePaths(state_.env, QStringLiteral("/opt/x/TLFiles"));
    EXPECT_EQ(state_.env.gsMainDbPath, QStringLiteral("/opt/x/TLFiles/TLMain61.mdb"));
    EXPECT_EQ(state_.env.gsScriptsDbPath, QStringLiteral("/opt/x/TLFiles/TLScripts61.mdb"));
    EXPECT_EQ(state_.env.gsEngCodeDbPath, QStringLiteral("/opt/x/TLFiles/TLKXEngCode.mdb"));
    EXPECT_EQ(state_.env.gsReleaseDbPath, QStringLiteral("/opt/x/TLFiles/TlRelease.mdb"));
}

TEST_F(RefDatabasesTest, releaseDatabaseOpensWithAndWithoutThePassword) {
    const QString release = delivered(refdata::ReleaseDbFile());
    for (refdata::Password p : {refdata::Password::With, refdata::Password::Without}) {
        refdata::RefDbSession session(state_.env, release, platform::db::Access::ReadWrite, p);
        EXPECT_TRUE(state_.env.gbDatabaseOpen);
        EXPECT_TRUE(modTools::TableExists(session.database(), QStringLiteral("ALL_RELEASES")));
    }
    expectClosed();
    const QString main = delivered(refdata::MainDbFile());
    EXPECT_EQ(FailureOf([&] {
                  refdata::RefDbSession s(state_.env, main, platform::db::Access::ReadOnly, refdata::Password::Without);
              }),
              platform::db::dberr::kInvalidPassword);
    expectClosed();
}

TEST_F(RefDatabasesTest, tableAndFieldProbes) {
    const QString release = delivered(refdata::ReleaseDbFile());
    {
        platform::db::Database db(release, platform::db::Access::ReadOnly);
        EXPECT_TRUE(modTools::TableExists(db, QStringLiteral("ALL_RELEASES_BK")));
        EXPECT_FALSE(modTools::TableExists(db, QStringLiteral("ALL_RELEASES_OLD")));
        EXPECT_FALSE(modTools::TableExists(db, QStringLiteral("x'; DROP TABLE ALL_RELEASES; --")));
    }
    struct Case {
        const char *name;
        QString path;
        const char *table;
        const char *field;
        int failure;
        bool exists;
    };
    const std::vector<Case> cases = {
        {"existing field", release, "ALL_RELEASES", "RLS25_40", 0, true},
        {"letter case does not count", release, "all_releases", "rls25_40", 0, true},
        {"missing field", release, "ALL_RELEASES", "RLS26_00", 0, false},
        {"missing table", release, "ALL_RELEASES_OLD", "RLS25_40", kTableNotFound, false},
        {"missing file", dir_.filePath(QStringLiteral("none.mdb")), "ALL_RELEASES", "RLS25_40", kFileNotFound, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool exists = false;
        EXPECT_EQ(FailureOf([&] {
                      exists = modTools::FieldExists(c.path, QString::fromLatin1(c.table), QString::fromLatin1(c.field));
                  }),
                  c.failure);
        EXPECT_EQ(exists, c.exists);
    }
    expectClosed();
}

}  // namespace
