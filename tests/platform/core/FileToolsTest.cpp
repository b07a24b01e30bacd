// Temporary files and starting a program.
#include "platform/FileTools.h"

#include "platform/Errors.h"
#include "support/PlantedLink.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <thread>

using testsupport::ErrorOf;
using testsupport::S;

namespace {

TEST(GetTempFile, createsAnEmptyFileWithThePrefix) {
    QTemporaryDir dir;
    struct Case {
        QString folder;
        QString prefix;
        const char *expectedStem;
    };
    const Case cases[] = {
        {dir.path() + u'/', QStringLiteral("SUM"), "SUM"},      // a trailing separator is dropped
        {dir.path() + u'\\', QStringLiteral("ENC"), "ENC"},
        {dir.path(), QStringLiteral("PE1"), "PE1"},
        {dir.path(), QStringLiteral("CLEAN"), "CLE"},           // first three characters only
        {dir.path(), QStringLiteral("X"), "X"},
    };
    for (const Case &c : cases) {
        QString prefix = c.prefix;
        const QString path = modTools::GetTempFile(c.folder, prefix);
        const QRegularExpression form(QRegularExpression::escape(dir.path()) + QStringLiteral("/") +
                                      QString::fromLatin1(c.expectedStem) + QStringLiteral("[0-9A-F]{1,4}\\.TMP"));
        EXPECT_TRUE(form.match(path).hasMatch()) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(prefix, c.prefix);  // a given prefix is left as it is
    }
}

TEST(GetTempFile, emptyPrefixBecomesVbn) {
    QTemporaryDir dir;
    QString prefix;
    const QString path = modTools::GetTempFile(dir.path(), prefix);
    EXPECT_EQ(prefix, QStringLiteral("vbn"));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("vbn"))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("vbn")));
    EXPECT_TRUE(QFileInfo(modTools::GetTempFile(dir.path(), QStringView())).fileName().startsWith(u"vbn"));
}

TEST(GetTempFile, failsWithEmptyText) {
    QTemporaryDir dir;
    const QString aFile = dir.filePath(QStringLiteral("plain"));
    testsupport::WriteBytes(aFile, "x");
    struct Case {
        const char *name;
        QString folder;
        QString prefix;
    };
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing")), QStringLiteral("TMP")},
        {"folder is a file", aFile, QStringLiteral("TMP")},
        {"empty folder", QString(), QStringLiteral("TMP")},
        {"prefix with a separator", dir.path(), QStringLiteral("../")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modTools::GetTempFile(c.folder, QStringView(c.prefix)), QString()) << c.name;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

TEST(GetTempFile, callersNeverShareAName) {
    QTemporaryDir dir;
    constexpr int kThreads = 4;
    constexpr int kEach = 150;
    std::vector<QStringList> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                names[static_cast<size_t>(t)].append(modTools::GetTempFile(dir.path(), u"TMP"));
        });
    for (std::thread &t : threads)
        t.join();
    QSet<QString> unique;
    for (const QStringList &list : names)
        for (const QString &name : list) {
            EXPECT_FALSE(name.isEmpty());
            unique.insert(name);
        }
    EXPECT_EQ(unique.size(), kThreads * kEach);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), kThreads * kEach);
}

TEST(RunAndWait, waitsForTheProgramAndPassesArgumentsAsTheyAre) {
    QTemporaryDir dir;
    // No shell sees the arguments: a name full of shell syntax is one file.
    const QString odd = dir.filePath(QStringLiteral("a b;touch injected $(x) `y` > z"));
    EXPECT_TRUE(modTools::RunAndWait(QStringLiteral("touch"), {odd}));
    EXPECT_TRUE(QFileInfo::exists(odd));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // It returns only once the program has ended.
    const QString late = dir.filePath(QStringLiteral("late"));
    EXPECT_TRUE(modTools::RunAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2; touch \"$0\""), late}));
    EXPECT_TRUE(QFileInfo::exists(late));

    // A program that cannot start gives false at once (a wait for it would end the test by its
    // time-out).
    EXPECT_FALSE(modTools::RunAndWait(dir.filePath(QStringLiteral("no-such-program"))));
}

// Temporary files hold the customer's data: their owner alone may read them; and the work folder
// is made, or narrowed when an earlier build made it wider, open to its owner only.
TEST(PrivateFiles, temporaryFilesAndWorkFoldersAreTheOwnersOnly) {
    QTemporaryDir dir;
    EXPECT_EQ(testsupport::PermissionBits(modTools::GetTempFile(dir.path(), u"wcp")), 0600u);
    const QString fresh = dir.filePath(QStringLiteral("a/work"));
    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    QDir().mkpath(earlier);
    ::chmod(QFile::encodeName(earlier).constData(), 0755);
    for (const QString &folder : {fresh, earlier}) {
        EXPECT_TRUE(modTools::MakePrivateFolder(folder));
        EXPECT_EQ(testsupport::PermissionBits(folder), 0700u) << folder.toStdString();
    }
}

}  // namespace
