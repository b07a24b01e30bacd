// Opening database files: passwords, missing and foreign files, schema look-ups and names.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include "DbTestHelpers.h"
#include "support/ChildRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

#include <openssl/err.h>
#include <openssl/evp.h>

using namespace platform::db;
using dbtest::FailureOf;
using dbtest::MakeDatabase;

namespace {

const QString kPassword = QStringLiteral("testpasswd");
const QString kSchema = QStringLiteral("CREATE TABLE SITES (SITE TEXT COLLATE NOCASE, REGION TEXT);"
                                       "INSERT INTO SITES VALUES ('France', 'EUROPE');");

TEST(Database, opensOnlyWithTheRightPassword) {
    QTemporaryDir dir;
    const QString locked = MakeDatabase(dir, QStringLiteral("locked.mdb"), kSchema, kPassword);
    const QString plain = MakeDatabase(dir, QStringLiteral("plain.mdb"), kSchema);

    struct Case {
        const char *name;
        QString path;
        QString password;
        int expected;      // 0: opens and reads
        bool isProtected;
    };
    const std::vector<Case> cases = {
        {"protected file, right password", locked, kPassword, 0, true},
        {"protected file, no password", locked, QString(), dberr::kInvalidPassword, false},
        {"protected file, wrong password", locked, QStringLiteral("vuspelkarm"), dberr::kInvalidPassword, false},
        {"unprotected file, no password", plain, QString(), 0, false},
        {"unprotected file accepts a password", plain, kPassword, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        bool isProtected = false;
        const int failure = FailureOf(
            [&] {
                Database db(c.path, Access::ReadOnly, c.password);
                EXPECT_EQ(db.tableNames(), QStringList{QStringLiteral("SITES")});
                isProtected = db.isProtected();
            },
            &text);
        EXPECT_EQ(failure, c.expected);
        EXPECT_EQ(isProtected, c.isProtected);
        EXPECT_FALSE(text.contains(kPassword)) << "the password must never reach a message";
        if (failure) {
            EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        }
    }
}

// libcrypto's error texts cost every process that opens a database some 500 KB and nothing shows
// them. A fresh process (a child of this test) whose first use of the engine opens an existing
// protected file, then an unprotected one, and each again (key derived, then known) leaves them
// unloaded.
TEST(Database, opensWithoutLoadingCryptoErrorTexts) {
    if (testsupport::RunAsChild()) {
        for (int round = 0; round < 2; ++round) {
            for (const char *variable : {"TRELVANE_LOCKED_DB", "TRELVANE_PLAIN_DB"}) {
                Database db(qEnvironmentVariable(variable), Access::ReadOnly, kPassword);
                if (!db.hasTable(u"SITES"))
                    std::printf("not read\n");
            }
        }
        const bool loaded = ERR_reason_error_string(ERR_PACK(ERR_LIB_EVP, 0, EVP_R_BAD_DECRYPT)) != nullptr ||
                            ERR_lib_error_string(ERR_PACK(ERR_LIB_EVP, 0, 0)) != nullptr;
        std::printf(loaded ? "texts loaded\n" : "texts unloaded\n");
        return;
    }
    QTemporaryDir dir;
    const QString locked = MakeDatabase(dir, QStringLiteral("locked.mdb"), kSchema, kPassword);
    const QString plain = MakeDatabase(dir, QStringLiteral("plain.mdb"), kSchema);
    const QString out = testsupport::RunTestInChild(QStringLiteral("Database.opensWithoutLoadingCryptoErrorTexts"),
                                                    {{QStringLiteral("TRELVANE_CHILD"), QStringLiteral("1")},
                                                     {QStringLiteral("TRELVANE_LOCKED_DB"), locked},
                                                     {QStringLiteral("TRELVANE_PLAIN_DB"), plain}});
    EXPECT_TRUE(out.contains(u"texts unloaded")) << out.toStdString();
    EXPECT_FALSE(out.contains(u"not read")) << out.toStdString();
}

TEST(Database, encryptedFileHoldsNoPlainText) {
    QTemporaryDir dir;
    const QString locked = MakeDatabase(dir, QStringLiteral("locked.mdb"), kSchema, kPassword);
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("France"));
    EXPECT_FALSE(bytes.contains("SITES"));
}

TEST(Database, missingOrForeignFileFailsWithoutCreatingOne) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("TLMain61.mdb"));
    QString text;
    EXPECT_EQ(FailureOf([&] { Database db(missing, Access::ReadWrite, kPassword); }, &text), dberr::kFileNotFound);
    EXPECT_EQ(text, QStringLiteral("Could not find file '%1'.").arg(missing));
    EXPECT_FALSE(QFile::exists(missing)) << "a missing database must not be created by opening it";

    const QString foreign = dir.filePath(QStringLiteral("notes.mdb"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(FailureOf([&] { Database db(foreign, Access::ReadOnly); }), dberr::kInvalidPassword);
    EXPECT_EQ(FailureOf([&] { Database db(foreign, Access::ReadOnly, kPassword); }), dberr::kInvalidPassword);
}

TEST(Database, readOnlyOpenRefusesWrites) {
    QTemporaryDir dir;
    const QString path = MakeDatabase(dir, QStringLiteral("a.mdb"), kSchema, kPassword);
    Database db(path, Access::ReadOnly, kPassword);
    EXPECT_EQ(FailureOf([&] { db.updateCell(u"SITES", 1, u"REGION", QStringLiteral("NA")); }), dberr::kReadOnly);
}

TEST(Database, schemaLookUps) {
    QTemporaryDir dir;
    const QString path = MakeDatabase(
        dir, QStringLiteral("r.mdb"),
        QStringLiteral("CREATE TABLE ALL_RELEASES (RLS19_32 TEXT, RLS20_00 TEXT); CREATE TABLE B (X INTEGER);"));
    Database db(path, Access::ReadOnly);
    EXPECT_EQ(db.tableNames(), (QStringList{QStringLiteral("ALL_RELEASES"), QStringLiteral("B")}));
    EXPECT_TRUE(db.hasTable(u"all_releases"));
    EXPECT_FALSE(db.hasTable(u"ALL_RELEASES_BK"));
    EXPECT_EQ(db.columnNames(u"ALL_RELEASES"), (QStringList{QStringLiteral("RLS19_32"), QStringLiteral("RLS20_00")}));
    QString text;
    EXPECT_EQ(FailureOf([&] { db.columnNames(u"ALL_RELEASES_BK"); }, &text), dberr::kTableNotFound);
    EXPECT_EQ(text, QStringLiteral("Cannot find table 'ALL_RELEASES_BK' in 'r.mdb'."));
}

TEST(Database, identifiersAreCheckedBeforeTheyReachSql) {
    struct Case {
        const char *name;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"RLS25_40", true},        {"_x1", true},          {"A", true},
        {"", false},               {"25_40", false},       {"RLS25 40", false},
        {"A\"; DROP TABLE B; --", false}, {"RLS25-40", false}, {"RLS25_40;", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(IsPlainIdentifier(name), c.plain);
        if (c.plain) {
            EXPECT_EQ(QuoteIdentifier(name), u'"' + name + u'"');
        } else {
            EXPECT_EQ(FailureOf([&] { QuoteIdentifier(name); }), dberr::kInvalidName);
        }
    }
}

TEST(Database, engineErrorTextsMatchTheirNumbers) {
    // ORDER DBERR: every number has its own general text.
    const std::vector<int> numbers = {dberr::kEngine,        dberr::kFileNotFound,  dberr::kReadOnly,
                                      dberr::kInvalidPassword, dberr::kTableNotFound, dberr::kItemNotFound,
                                      dberr::kInvalidName,   dberr::kParameter};
    QStringList texts;
    for (int n : numbers) {
        const DbError e(n, QString());
        EXPECT_EQ(e.number(), n);
        EXPECT_FALSE(e.description().isEmpty());
        texts << e.description();
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(numbers.size()));
}

}  // namespace
