// What the order-file tests share: reading a finished file back and comparing with the goldens in
// tests/fixtures/order/, which TRELVANE_UPDATE_GOLDEN=1 rewrites instead.
#pragma once

#include "analysis/IsmLimits.h"
#include "order/OrderFile.h"
#include "platform/db/Password.h"
#include "rules/RulesTestSupport.h"
#include "rules/ismoutput/IsmOutputTestSupport.h"
#include "platform/Paths.h"
#include "support/Fixtures.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <QString>

#include <gtest/gtest.h>

namespace ordertest {

// Rule rows making the ISM at position p write "K<p>" TAB p x 10; one ISM can be left out.
inline QString PositionRules(const QString &leftOut = QString()) {
    QStringList rows;
    for (const modFBPRls::IsmTableRow &row : modFBPRls::IsmTable()) {
        const QString name = row.name.toString();
        if (row.indexInSummary == 0 || name == leftOut)
            continue;
        const QString label = QStringLiteral("K%1").arg(row.indexInSummary);
        const QString value = QString::number(row.indexInSummary * 10);
        rows << QStringLiteral("('%1', 10, 'True', '%2', '%2', NULL, '%3', '%3', NULL, 1, NULL, '%2')")
                    .arg(name, value, label);
    }
    return ismoutputtest::kOutputColumns + rows.join(QStringLiteral(",\n")) + u';';
}

// The rules database of PositionRules() and the further rows, each built once for the test program.
inline QString PositionRulesDatabase(const QString &moreRows = QString()) {
    static QTemporaryDir dir;
    static std::map<QString, QString> built;
    QString &path = built[moreRows];
    if (path.isEmpty())
        path = rulestest::RulesDatabase(dir, PositionRules() + moreRows,
                                        QStringLiteral("position-rules%1.mdb").arg(built.size()),
                                        platform::db::DefaultDatabasePassword());
    return path;
}

inline bool Updating() { return qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1"); }

// The plain bytes of a finished file: without the byte-order mark and the final CR LF, every
// code unit XOR the key, each back to one byte (the plain texts of the tests are ASCII).
inline QByteArray Unscramble(const QByteArray &file, int key) {
    QByteArray text;
    for (qsizetype i = 2; i + 1 < file.size() - 4; i += 2) {
        const int unit = static_cast<unsigned char>(file[i]) | (static_cast<unsigned char>(file[i + 1]) << 8);
        text += static_cast<char>((unit ^ key) & 0xFF);
    }
    return text;
}

// Compares a plain order file with the golden order/<name>.tli, then finishes a copy and compares
// it with order/<name>.finished.tli (the default key 219). With TRELVANE_UPDATE_GOLDEN=1 both
// goldens are written instead.
inline void ExpectGolden(const QString &plainPath, const QString &name) {
    const QByteArray plain = testsupport::ReadBytes(plainPath);
    const QString finishedPath = plainPath + QStringLiteral(".finished");
    QFile::remove(finishedPath);
    ASSERT_TRUE(QFile::copy(plainPath, finishedPath));
    order::FinishOrderFile(finishedPath, platform::Paths::workFolder());
    const QByteArray finished = testsupport::ReadBytes(finishedPath);
    EXPECT_TRUE(Unscramble(finished, 219).startsWith(plain));
    const QString golden = testsupport::FixturePath(QStringLiteral("order/") + name + QStringLiteral(".tli"));
    const QString goldenFinished = testsupport::FixturePath(QStringLiteral("order/") + name + QStringLiteral(".finished.tli"));
    if (Updating()) {
        testsupport::WriteBytes(golden, plain);
        testsupport::WriteBytes(goldenFinished, finished);
        return;
    }
    EXPECT_EQ(plain, testsupport::ReadBytes(golden)) << golden.toStdString() << "\n" << plain.toStdString();
    EXPECT_EQ(finished, testsupport::ReadBytes(goldenFinished)) << goldenFinished.toStdString();
}

}  // namespace ordertest
