// The desired service level without widgets: the entries of the level list, the lost and added
// features of a choice, the texts of the lost-features box and caption, and the three lines of the
// Summary report file it rewrites.
#include "order/ui/ServiceLevel.h"

#include "platform/Paths.h"
#include "state/Features.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using upgscreen::ChooseLevel;

const QStringList kNames = {QString(), QStringLiteral("Basic"), QStringLiteral("Standard"), QStringLiteral("Enhanced")};

TEST(ServiceLevel, selectableLevelsFollowTheChildrenText) {
    const struct {
        const char *children;
        QStringList names;
    } cases[] = {
        {"3;2;1;", {QStringLiteral("Enhanced"), QStringLiteral("Standard"), QStringLiteral("Basic")}},
        {"3;2;1", {QStringLiteral("Enhanced"), QStringLiteral("Standard")}},  // a one-digit last number lacks its ";"
        {"3;x;1;", {QStringLiteral("Enhanced"), QStringLiteral("Basic")}},    // a piece that is no number
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(upgscreen::SelectableLevelNames(QString::fromLatin1(c.children), kNames), c.names) << c.children;
}

// Level 3 offers 12, 40, 77 and 90; level 2 only 90 and 5; the system requires 12, 77 and 90.
FeatureState Sets() {
    FeatureState f;
    f.gaFeatureSets.redim(3, 100);
    for (int m : {12, 40, 77, 90})
        f.gaFeatureSets(3, m) = 1;
    for (int m : {90, 5})
        f.gaFeatureSets(2, m) = 1;
    f.gaRequiredFeatures = {12, 77, 90};
    return f;
}

TEST(ServiceLevel, aLowerLevelLosesTheRequiredFeaturesItLacks) {
    const upgscreen::LevelChoice c = ChooseLevel(Sets(), 3, 2, false);
    EXPECT_EQ(c.removed, (std::vector<int16_t>{12, 77}));
    EXPECT_EQ(c.lostText, QStringLiteral("12 - 77"));
    EXPECT_EQ(c.count, QStringLiteral("2"));
    EXPECT_TRUE(c.lostShown);
    EXPECT_EQ(c.added, (std::vector<int16_t>{5}));

    // The first entry loses nothing and hides the box; the added list is still worked out.
    const upgscreen::LevelChoice first = ChooseLevel(Sets(), 3, 3, true);
    EXPECT_EQ(first.removed, (std::vector<int16_t>{0}));
    EXPECT_FALSE(first.lostShown);
    EXPECT_EQ(first.count, QString());
    EXPECT_EQ(first.added, (std::vector<int16_t>{40}));

    // A level that lacks nothing of the equivalent one: nothing removed, box shown empty.
    FeatureState same = Sets();
    for (int m : {12, 40, 77})
        same.gaFeatureSets(2, m) = 1;
    const upgscreen::LevelChoice none = ChooseLevel(same, 3, 2, false);
    EXPECT_EQ(none.removed, (std::vector<int16_t>{0}));
    EXPECT_TRUE(none.lostShown);
    EXPECT_EQ(none.lostText, QString());
    EXPECT_EQ(upgscreen::LostCaption(QStringLiteral("Lost Features:(2)"), none.count), QStringLiteral("Lost Features:()"));
}

TEST(ServiceLevel, lostTextBreaksAfterEverySeventhNumber) {
    EXPECT_EQ(upgscreen::WrapLostText(QStringLiteral("1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9")),
              QStringLiteral("1 - 2 - 3 - 4 - 5 - 6 - 7 -\n 8 - 9"));
    EXPECT_EQ(upgscreen::WrapLostText(QStringLiteral("1 - 2 - 3 - 4 - 5 - 6 - 7")), QStringLiteral("1 - 2 - 3 - 4 - 5 - 6 - 7\n"));
    EXPECT_EQ(upgscreen::LostCaption(QStringLiteral("Lost Features:"), QStringLiteral("3")), QStringLiteral("Lost Features:(3)"));
    EXPECT_EQ(upgscreen::LostCaption(QStringLiteral("Lost Features:(3)"), QStringLiteral("12")), QStringLiteral("Lost Features:(12)"));
}

TEST(ServiceLevel, summaryLinesAreRewrittenInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tltmpsummary.rtf"));
    const QByteArray before = "{\\rtf1\r\n"
                              "Desired Service Level\\tab :\\tab Standard\\par\r\n"
                              "Features removed (when downgrading)\\tab :\\tab 0\\par\r\n"
                              "Addition(s) with Desired Service Level\\tab :\\tab 40\\par\r\n"
                              "}\r\n";
    testsupport::WriteBytes(path, before);
    upgscreen::PatchServiceLines(path, QStringLiteral("Standard"), QStringLiteral("Basic {1}"), {12, 77}, {5});
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("{\\rtf1\r\n"
                                                       "Desired Service Level\\tab :\\tab Basic \\{1\\}\\par\r\n"
                                                       "Features removed (when downgrading)\\tab :\\tab 12 - 77\\par\r\n"
                                                       "Addition(s) with Desired Service Level\\tab :\\tab 5\\par\r\n"
                                                       "}\r\n"));
    // A remembered level the file does not show leaves the desired line; the lists are still written.
    testsupport::WriteBytes(path, before);
    upgscreen::PatchServiceLines(path, QStringLiteral("Other"), QStringLiteral("Basic"), {0}, {0});
    const QByteArray after = testsupport::ReadBytes(path);
    EXPECT_TRUE(after.contains("Desired Service Level\\tab :\\tab Standard\\par"));
    EXPECT_TRUE(after.contains("Features removed (when downgrading)\\tab :\\tab 0\\par"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.TMP"), QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

}  // namespace
