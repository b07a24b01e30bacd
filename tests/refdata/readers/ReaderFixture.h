// What the reader tests share: a load state whose database paths point at reference databases
// made for the test in a scratch folder, either copies of the delivered ones or small ones built
// from the delivered schema (data/refdb/<database>/00-schema.sql) and a few rows of the test's
// own, and the scripted prompter that answers every box.
#pragma once

#include "platform/Paths.h"
#include "platform/db/DatabaseBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Password.h"
#include "platform/db/Statement.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"
#include "platform/Version.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace readertest {

// The folder of one database's SQL text in the source tree.
inline QString DataFolder(const QString &database) {
    return QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/") + database;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        state_.env.gsAppTitle = platform::AppTitle();
        // By default every path names a file that does not exist: a test provides what it reads.
        refdata::SetDatabasePaths(state_.env, dir_.filePath(QStringLiteral("missing")));
    }

    // A copy of the delivered database, so that a test may change it.
    QString delivered(const QString &file) {
        const QString source = platform::Paths::installFile(QStringLiteral("TLFiles/") + file);
        const QString copy = dir_.filePath(file);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(source, copy)) << "the build makes " << file.toStdString();
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }

    // A database of the delivered schema holding only the rows of the SQL text given, protected
    // like the delivered one.
    QString schemaWith(const QString &database, const QString &rowsSql) {
        const QString rows = dir_.filePath(database + QStringLiteral("-rows.sql"));
        QFile f(rows);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(rowsSql.toUtf8());
        f.close();
        const QString path = dir_.filePath(database + QStringLiteral(".mdb"));
        const bool isProtected = database != QStringLiteral("TlRelease");
        platform::db::BuildDatabase(path, {DataFolder(database) + QStringLiteral("/00-schema.sql"), rows},
                                    isProtected ? platform::db::DefaultDatabasePassword() : QString());
        return path;
    }

    // The first column of the first row of a query on a database file, as text ("<none>" when no row).
    static QString scalar(const QString &path, const QString &sql, bool isProtected = true) {
        platform::db::Database db(path, platform::db::Access::ReadOnly,
                                  isProtected ? platform::db::DefaultDatabasePassword() : QString());
        platform::db::Statement st(db, sql);
        if (!st.step())
            return QStringLiteral("<none>");
        const platform::db::Value v = st.column(0);
        return v.isNull() ? QStringLiteral("<null>") : v.toText();
    }

    // No database is left open and the shared pair says so.
    void expectClosed() const {
        EXPECT_FALSE(state_.env.gbDatabaseOpen);
        EXPECT_FALSE(state_.env.goDatabase);
    }

    QTemporaryDir dir_;
    LoadState state_;
};

using testsupport::FailureOf;

}  // namespace readertest
