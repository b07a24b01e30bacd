// What the release table tests share: a scratch folder with the per-user folders moved into it,
// a small release database standing for the delivered one, and helpers that read the table back
// and write release packaging files.
#pragma once

#include "platform/Paths.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/Version.h"
#include "state/LoadState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace releasetest {

// Lists of texts from UTF-8 literals, for expected values.
inline QStringList Texts(std::initializer_list<const char *> items) {
    QStringList texts;
    for (const char *item : items)
        texts << QString::fromUtf8(item);
    return texts;
}
inline QList<QStringList> Rows(std::initializer_list<std::initializer_list<const char *>> rows) {
    QList<QStringList> result;
    for (const auto &row : rows)
        result << Texts(row);
    return result;
}

// Two releases of different lengths; the back-up holds one release only.
inline const char *const kSmallTable = R"(
CREATE TABLE ALL_RELEASES (RLS19_32 TEXT, RLS25_40 TEXT);
INSERT INTO ALL_RELEASES VALUES ('BASIC', 'BASIC'), ('OPTF', ' '), ('END', 'CDR'), (NULL, 'END');
CREATE TABLE ALL_RELEASES_BK (RLS20_00 TEXT);
INSERT INTO ALL_RELEASES_BK VALUES ('BASIC'), ('CUST'), ('END');
)";

class ReleaseTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folders_ = std::make_unique<platform::ScopedUserFolders>(dir_.filePath(QStringLiteral("user")));
        QDir(dir_.path()).mkpath(QStringLiteral("delivered"));
        QDir(dir_.path()).mkpath(QStringLiteral("txt"));
        state_.env.gsAppTitle = platform::AppTitle();
        makeDelivered(QString::fromUtf8(kSmallTable));
    }

    // The stand-in for the delivered database, read-only as installed.
    void makeDelivered(const QString &sql) {
        delivered_ = dir_.filePath(QStringLiteral("delivered/TlRelease.mdb"));
        QFile::remove(delivered_);
        {
            platform::db::Database db(delivered_, platform::db::Access::Create);
            db.executeScript(sql);
        }
        QFile(delivered_).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        state_.env.gsReleaseDbPath = delivered_;
    }

    // The table as rows of texts in stored order, "<null>" for an empty cell; the first row holds
    // the column names.
    static QList<QStringList> table(const QString &path, const QString &name = QStringLiteral("ALL_RELEASES")) {
        platform::db::Database db(path, platform::db::Access::ReadOnly);
        QList<QStringList> rows{db.columnNames(name)};
        platform::db::Statement st(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.column(c).isNull() ? QStringLiteral("<null>") : st.column(c).toText());
            rows << row;
        }
        return rows;
    }

    QString txtFolder() const { return dir_.filePath(QStringLiteral("txt")); }
    void writeTxt(const QString &name, const QByteArray &bytes) {
        QFile f(QDir(txtFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray hashOf(const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::ScopedUserFolders> folders_;
    QString delivered_;
    LoadState state_;
};

}  // namespace releasetest
