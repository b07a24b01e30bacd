// The start-up readers: VERSION, FEAT_LEVEL, CTRY_SITE and the release list.
#include "refdata/StartupTables.h"

#include "platform/Settings.h"
#include "platform/db/DbError.h"

#include "ReaderFixture.h"

using namespace readertest;
using testsupport::ScriptedPrompter;

namespace {

class StartupTablesTest : public ReaderTest {};

TEST_F(StartupTablesTest, versionTableHoldsFiveColumnsOfEveryRow) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    ScriptedPrompter prompter;   // any box fails the test
    modTools::LoadVersionTable(state_);
    expectClosed();

    const auto &t = state_.features.gaVersionTable;
    ASSERT_EQ(t.ubound(1) + 1, scalar(state_.env.gsMainDbPath, QStringLiteral("SELECT count(*) FROM VERSION")).toInt())
        << "one row per machine type";
    ASSERT_EQ(t.ubound(2), 8) << "one column per column of VERSION";
    EXPECT_EQ(t(0, 0).toInt(), 10) << "rows in stored order";
    auto rowOf = [&](int machineType) {
        for (int i = 0; i <= t.ubound(1); ++i)
            if (t(i, 0).toInt() == machineType)
                return i;
        return -1;
    };
    const int small = rowOf(21);   // the small sample system
    ASSERT_GE(small, 0);
    EXPECT_EQ(t(small, 1).toString(), QStringLiteral("Vanta 34C"));
    EXPECT_EQ(t(small, 2).toString(), QStringLiteral("Vanta 34C Mini"));
    EXPECT_EQ(t(small, 3).toString(), QStringLiteral("N/A"));
    EXPECT_EQ(t(small, 4).toString(), QStringLiteral("34"));
    for (int c = 5; c <= 8; ++c)
        EXPECT_FALSE(t(small, c).isValid()) << "column " << c << " stays Empty";
    // Machine type 15 has no model name: Null stays Null, not an empty text.
    const int noModel = rowOf(15);
    ASSERT_GE(noModel, 0);
    EXPECT_TRUE(t(noModel, 2).isValid());
    EXPECT_TRUE(t(noModel, 2).isNull());
}

TEST_F(StartupTablesTest, versionTableFailuresAreShownAndChangeNothing) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString textStart;
    };
    const std::vector<Case> cases = {
        {"empty table", [&] { state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), QString()); },
         QStringLiteral("VERSION table is empty")},
        {"missing file", [&] { state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("none.mdb")); },
         QStringLiteral("Could not find file '")},
        {"missing table",
         [&] {
             state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), QStringLiteral("DROP TABLE VERSION;"));
         },
         QStringLiteral("Cannot find table 'VERSION'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        state_.features.gaVersionTable.redim(0, 0);
        state_.features.gaVersionTable(0, 0) = QStringLiteral("kept");
        ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, c.textStart);
        modTools::LoadVersionTable(state_);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_TRUE(prompter.messages()[0].text.startsWith(c.textStart)) << prompter.messages()[0].text.toStdString();
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Critical);
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
        EXPECT_EQ(state_.features.gaVersionTable(0, 0).toString(), QStringLiteral("kept"));
        expectClosed();
    }
}

TEST_F(StartupTablesTest, wrongPasswordSettingIsShownWithoutThePassword) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    platform::ScopedSettingsFolder settings(dir_.filePath(QStringLiteral("settings")));
    platform::Settings::save(QStringLiteral("Install"), QStringLiteral("DatabasePassword"), QStringLiteral("zzwrongpwd"));
    ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Not a valid password"));
    modTools::LoadVersionTable(state_);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_FALSE(prompter.messages()[0].text.contains(QStringLiteral("zzwrongpwd")));
    EXPECT_FALSE(prompter.messages()[0].text.contains(platform::db::DefaultDatabasePassword()));
    expectClosed();
}

TEST_F(StartupTablesTest, serviceLevelsOfADeliveredRelease) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    ScriptedPrompter prompter;
    QStringList levels, names;
    modTools::LoadFeatureLevels(state_.env, QStringLiteral("25.40"), levels, names);
    expectClosed();
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Entry"), QStringLiteral("Basic"), QStringLiteral("Standard"),
                                  QStringLiteral("Enhanced"), QStringLiteral("Advanced"), QStringLiteral("Complete")}));
    ASSERT_EQ(levels.size(), 7);
    EXPECT_TRUE(levels[0].isEmpty());
    EXPECT_EQ(levels[3], QStringLiteral("3;4;5;6;2;1;"));
}

TEST_F(StartupTablesTest, nullChildrenIsRepairedInTheTableAndReadAsEmpty) {
    const QString path = schemaWith(QStringLiteral("TLMain61"), QStringLiteral(R"(
        INSERT INTO FEAT_LEVEL VALUES ('26.00', 1, 'Other release', '1;');
        INSERT INTO FEAT_LEVEL VALUES ('25.40', 9, 'Entry', '1;2;3;');
        INSERT INTO FEAT_LEVEL VALUES ('25.40', 2, 'Basic', NULL);
        INSERT INTO FEAT_LEVEL VALUES ('25.40', 1, 'Standard', '3;');
    )"));
    state_.env.gsMainDbPath = path;
    ScriptedPrompter prompter;
    QStringList levels, names;
    modTools::LoadFeatureLevels(state_.env, QStringLiteral("25.40"), levels, names);
    expectClosed();
    // Levels are numbered in stored order, whatever SERVICE holds.
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Entry"), QStringLiteral("Basic"), QStringLiteral("Standard")}));
    EXPECT_EQ(levels, (QStringList{QString(), QStringLiteral("1;2;3;"), QString(), QStringLiteral("3;")}));
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT CHILDREN FROM FEAT_LEVEL WHERE SERVICE_NAME = 'Basic'")), QString());
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM FEAT_LEVEL WHERE CHILDREN IS NULL")), QStringLiteral("0"));
}

TEST_F(StartupTablesTest, featureLevelFailuresKeepWhatWasFilled) {
    struct Case {
        const char *name;
        QString rows;
        QString release;
        QString boxStart;
        QStringList namesAfter;
    };
    const QStringList before{QStringLiteral("old")};
    const std::vector<Case> cases = {
        {"a release with no rows", QStringLiteral("INSERT INTO FEAT_LEVEL VALUES ('25.40', 1, 'Entry', '1;');"),
         QStringLiteral("27.00"), QStringLiteral("FEAT_LEVEL table is empty"), before},
        {"a Null name after a good row",
         QStringLiteral("INSERT INTO FEAT_LEVEL VALUES ('25.40', 1, 'Entry', '1;');"
                        "INSERT INTO FEAT_LEVEL VALUES ('25.40', 2, NULL, '2;');"),
         QStringLiteral("25.40"), QStringLiteral("Invalid use of Null: FEAT_LEVEL.SERVICE_NAME"),
         {QString(), QStringLiteral("Entry"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), c.rows);
        QStringList levels = before, names = before;
        ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, c.boxStart);
        modTools::LoadFeatureLevels(state_.env, c.release, levels, names);
        EXPECT_EQ(names, c.namesAfter);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Critical);
        expectClosed();
    }
}

TEST_F(StartupTablesTest, siteOfEveryRegionAndEveryFbpKey) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    struct Case {
        const char *site;
        const char *region;
        int32_t reference;
    };
    const std::vector<Case> cases = {
        {"France", "EUROPE", 1},      {"Germany", "EUROPE", 0},          {"Italy", "EUROPE", 2},
        {"Spain", "EUROPE", 3},       {"Netherlands", "EUROPE", 2},      // issue " 30 " is trimmed
        {"U.K. - BT", "U.K. - BT", 1}, {"Mexico", "CALA", 2},             {"Brazil", "CALA", 0},
        {"US", "NA", 3},              {"Canada", "NA", 3},               {"Australia/NewZealand", "ASIA-PAC.", 2},
        {"Singapore", "ASIA-PAC.", 1}, {"Japan", "JAPAN", 1},             {"france", "EUROPE", 1},   // no case
    };
    ScriptedPrompter prompter;   // no box for any of them
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        int32_t reference = -1;
        EXPECT_EQ(modTools::GetSiteRegion(state_.env, QString::fromLatin1(c.site), reference), QString::fromLatin1(c.region));
        EXPECT_EQ(reference, c.reference);
        expectClosed();
    }
}

TEST_F(StartupTablesTest, unknownSiteAndUnknownKey) {
    state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), QStringLiteral(R"(
        INSERT INTO CTRY_SITE VALUES ('Atlantis', 'EUROPE', 'YES', '27', '00');
        INSERT INTO CTRY_SITE VALUES ('Nowhere', NULL, 'YES', '25', '00');
        INSERT INTO CTRY_SITE VALUES ('Madeira', 'EUROPE', 'YES', NULL, '00');
    )"));
    struct Case {
        const char *site;
        QString region;
        QString box;   // empty: no box
    };
    const std::vector<Case> cases = {
        {"Lemuria", QString(), QString()},
        {"Atlantis", QStringLiteral("EUROPE"), QStringLiteral("Can not identify FBP Release Reference")},
        {"Madeira", QStringLiteral("EUROPE"), QStringLiteral("Can not identify FBP Release Reference")},
        {"Nowhere", QString(), QStringLiteral("Invalid use of Null: CTRY_SITE.REGION is empty")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        ScriptedPrompter prompter;
        if (!c.box.isEmpty())
            prompter.answer(platform::Answer::OK, c.box);
        int32_t reference = 2;
        EXPECT_EQ(modTools::GetSiteRegion(state_.env, QString::fromLatin1(c.site), reference), c.region);
        EXPECT_EQ(reference, 2) << "the reference is left as it was";
        EXPECT_EQ(prompter.messages().size(), c.box.isEmpty() ? 0u : 1u);
        expectClosed();
    }
}

TEST_F(StartupTablesTest, releaseListFromTheColumnNames) {
    state_.env.gsReleaseDbPath = delivered(refdata::ReleaseDbFile());
    QStringList items{QStringLiteral("stale")};
    modTools::TextItems list(items);
    modTools::FillReleaseList(state_.env, list);
    expectClosed();
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("17.00"), QStringLiteral("18.00"), QStringLiteral("19.32"),
                                  QStringLiteral("20.00"), QStringLiteral("21.00"), QStringLiteral("22.46"),
                                  QStringLiteral("23.00"), QStringLiteral("24.00"), QStringLiteral("25.00"),
                                  QStringLiteral("25.40"), QStringLiteral("15.30"), QStringLiteral("16.20")}));
}

TEST_F(StartupTablesTest, releaseListColumnWithoutUnderscoreFailsAfterTheItemsBeforeIt) {
    state_.env.gsReleaseDbPath = schemaWith(
        QStringLiteral("TlRelease"),
        QStringLiteral("DROP TABLE ALL_RELEASES; CREATE TABLE ALL_RELEASES (RLS19_32 TEXT, RLS20_00 TEXT, RLS2100 TEXT, "
                       "RLS22_00 TEXT);"));
    QStringList items;
    modTools::TextItems list(items);
    EXPECT_EQ(FailureOf([&] { modTools::FillReleaseList(state_.env, list); }), platform::vberr::kInvalidProcedureCall);
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("19.32"), QStringLiteral("20.00")}));
    expectClosed();

    state_.env.gsReleaseDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    EXPECT_EQ(FailureOf([&] { modTools::FillReleaseList(state_.env, list); }), platform::db::dberr::kFileNotFound);
    EXPECT_EQ(items, QStringList{QString()});
    expectClosed();
}

}  // namespace
