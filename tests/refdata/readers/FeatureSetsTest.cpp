// The feature sets of a release and the package-number look-up.
#include "refdata/FeatureSets.h"

#include "platform/db/DbError.h"

#include "ReaderFixture.h"

using namespace readertest;

namespace {

using List = std::vector<int16_t>;

// The tests share one path: a database text built by featureRow and optionRow goes through
// schemaWith into gsMainDbPath, load fills the arrays of state_.features, and the test compares
// them. In the package lists element 0 is a placeholder holding 0, so the first real package
// stands at index 1.
class FeatureSetsTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // EUROPE and France are the default keys of featureRow and optionRow. Rows written with
        // another region or site are not selected, which the tests for empty selections rely on.
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.region.gsSiteLocation = QStringLiteral("France");
        // SYSTEM_FEATURES is selected by this target release, not by the release handed to load.
        // Both are 25.40 here, so a test that wants to tell them apart must change this field.
        state_.control.gsTargetRelease = QStringLiteral("25.40");
    }
    // Runs the reader into the gaRls family of the state.
    void load(const QString &release = QStringLiteral("25.40"), const QString &cls = QStringLiteral("LARGE"),
              int16_t machineType = 19) {
        // The output arguments go by position: retired, exception and option lists, then the level
        // table, the names and the system list. The four lists are all compared with the same List
        // type, so a swapped pair may well compile and show up only as wrong contents.
        modTools::LoadFeatureSets(state_, release, cls, machineType, state_.features.gaRlsRetiredPkgs, state_.features.gaRlsExceptPkgs,
                                  state_.features.gaRlsOptionPkgs, state_.features.gaFeatureSets, state_.features.gaPkgNames,
                                  state_.features.gaRlsSystemPkgs);
    }
    // The first index is the level and the second the row, which is also the package number.
    int cell(int level, int row) const { return state_.features.gaFeatureSets(level, row); }

    // Rows of one selection: the three keys, then PKG_NO, MNE, status and six level cells.
    static QString featureRow(int pkg, const char *mne, const char *status, const char *cells,
                              const char *keys = "'25.40', 'LARGE', 'EUROPE'") {
        // Keys and cells go in as raw SQL, so the caller writes its own quotes and can pass NULL.
        // Mnemonic and status are quoted here. The last three texts are replaced in one pass, so a
        // percent mark followed by a digit inside one of them is not replaced again.
        return QStringLiteral("INSERT INTO FEATURES_SETS VALUES (%1, %2, '%3', '%4', %5);\n")
            .arg(QString::fromLatin1(keys))
            .arg(pkg)
            .arg(QString::fromLatin1(mne), QString::fromLatin1(status), QString::fromLatin1(cells));
    }
    static QString optionRow(const char *options, const char *exceptions, const char *site = "France") {
        // Only the site is quoted here. The two lists are SQL literals, which lets a test tell an
        // empty text from Null.
        return QStringLiteral("INSERT INTO PKG_OPTION_EXCEPTION VALUES ('25.40', 'LARGE', '%1', %2, %3);\n")
            .arg(QString::fromLatin1(site), QString::fromLatin1(options), QString::fromLatin1(exceptions));
    }
};

// Row 0 holds the forms that count as yes and row 1 those that count as no. Rows 2 and 3 differ in
// the letter case of the status and in whether some level is offered.
TEST_F(FeatureSetsTest, levelCellsOfferOrNot) {
    // YESTERDAY counts as yes and 'No way' as no, so the leading letters decide and not a whole
    // word. The exception and option lists have two items and one, to show that the two columns
    // are not mixed up.
    const QString path = schemaWith(
        QStringLiteral("TLMain61"),
        featureRow(0, "BASE", "", "'YES', 'yes', 'Yes please', 'YESTERDAY', 'YES', 'YES'") +
            featureRow(1, "OPTF", "", "'NO', 'no', 'No way', '', '   ', NULL") +
            featureRow(2, "CUST", "RETIRED", "'NO', 'NO', 'NO', 'NO', 'NO', 'YES'") +
            featureRow(3, "CDR", "retired", "'NO', 'NO', 'NO', 'NO', 'NO', 'NO'") + optionRow("'240;'", "'1;2;'") +
            QStringLiteral("INSERT INTO SYSTEM_FEATURES VALUES (19, '25.40', '298;299;');"));
    state_.env.gsMainDbPath = path;
    load();
    expectClosed();

    // The bounds are asserted, not just expected, because the cell reads below would index outside
    // a smaller table.
    ASSERT_EQ(state_.features.gaFeatureSets.ubound(1), 6) << "levels 0 to 6: six level columns";
    ASSERT_EQ(state_.features.gaFeatureSets.ubound(2), 3) << "rows 0 to 3";
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cell(k, 0), 1) << "yes in any letter case, and any text after it";
        EXPECT_EQ(cell(k, 1), 0) << "no in any letter case, empty, blanks, Null";
        EXPECT_EQ(cell(k, 3), 0);
    }
    for (int row = 0; row <= 3; ++row)
        EXPECT_EQ(cell(0, row), 0) << "level 0 is never offered";
    // Row 2 has its single YES in the last column, so a shifted column or a lost sixth level would
    // show here.
    EXPECT_EQ(cell(6, 2), 1);
    // A package keeps its name when at least one level offers it. CUST is offered on level 6 alone
    // and stays, while OPTF and CDR are offered nowhere and leave an empty text, so later names
    // keep their index.
    EXPECT_EQ(state_.features.gaPkgNames, (QStringList{QStringLiteral("BASE"), QString(), QStringLiteral("CUST"), QString()}));
    EXPECT_EQ(state_.features.gaRlsRetiredPkgs, (List{0, 2})) << "RETIRED counts only in capitals";
    EXPECT_EQ(state_.features.gaRlsOptionPkgs, (List{0, 240}));
    EXPECT_EQ(state_.features.gaRlsExceptPkgs, (List{0, 1, 2}));
    EXPECT_EQ(state_.features.gaRlsSystemPkgs, (List{0, 298, 299}));
    // The Null cell was written back as the empty text.
    EXPECT_EQ(scalar(path, QStringLiteral("SELECT LEVEL6 FROM FEATURES_SETS WHERE PKG_NO = 1")), QString());
}

// A cell has to be a yes, a no or blank. Other text stops the load instead of being read as not
// offered.
TEST_F(FeatureSetsTest, cellThatIsNeitherYesNorNoFails) {
    // A leading blank is not trimmed before the test, so ' YES' fails although a cell of blanks
    // alone counts as no. 'N' fails because it is shorter than the word.
    const std::vector<const char *> cells = {"' YES'", "'maybe'", "' NO'", "'N'"};
    for (const char *bad : cells) {
        SCOPED_TRACE(bad);
        // The bad cell sits in the second level of row 1, after a full row 0, so there is
        // something filled when the failure comes. The temporary QByteArray lives until the end of
        // this whole statement, which keeps the constData pointer valid during the call.
        state_.env.gsMainDbPath = schemaWith(
            QStringLiteral("TLMain61"),
            featureRow(0, "BASE", "", "'YES', 'YES', 'YES', 'YES', 'YES', 'YES'") +
                featureRow(1, "OPTF", "", (QByteArray("'NO', ") + bad + ", 'NO', 'NO', 'NO', 'NO'").constData()) +
                optionRow("''", "''"));
        QString text;
        EXPECT_EQ(FailureOf([&] { load(); }, &text), platform::ComponentError::numberOf(253));
        EXPECT_EQ(text, QStringLiteral("Reading data in D\\B"));
        // The arrays are not rolled back on failure: row 0 is already in place when row 1 fails. A
        // caller that catches the error must not take them for a complete set.
        EXPECT_EQ(cell(1, 0), 1) << "what was filled before the failure stays";
        expectClosed();
    }
}

// The row index serves as the package number, so a selection has to be numbered 0, 1, 2 and so on
// without a break. The check has to come before the Null cells are repaired.
TEST_F(FeatureSetsTest, gapOrDoubleInPackageNumbersFailsBeforeAnythingIsWritten) {
    struct Case {
        const char *name;
        std::vector<int> numbers;
        QString detail;
    };
    // The message names the first row that breaks the count. With 0, 1, 3 the third row should be
    // 2 but is 3; with 0, 1, 1, 2 the third row is 1 again; with 1, 2 the very first row is wrong.
    const std::vector<Case> cases = {
        {"gap", {0, 1, 3}, QStringLiteral("package number 2 expected, 3 found")},
        {"doubled", {0, 1, 1, 2}, QStringLiteral("package number 2 expected, 1 found")},
        {"not from 0", {1, 2}, QStringLiteral("package number 0 expected, 1 found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString rows;
        // A Null in LEVEL1 of each row gives the reader something it would normally write back, so
        // an early write can be counted afterwards.
        for (int n : c.numbers)
            rows += featureRow(n, "PK", "", "NULL, 'YES', 'YES', 'YES', 'YES', 'YES'");
        const QString path = schemaWith(QStringLiteral("TLMain61"), rows + optionRow("''", "''"));
        state_.env.gsMainDbPath = path;
        QString text;
        EXPECT_EQ(FailureOf([&] { load(); }, &text), platform::ComponentError::numberOf(253));
        EXPECT_EQ(text, QStringLiteral("Reading data in D\\B\rFEATURES_SETS 25.40 LARGE EUROPE: ") + c.detail);
        // The count must equal the number of inserted rows, for example 3 for the gap case. A
        // smaller count would mean that some cells were repaired before the numbers were checked.
        EXPECT_EQ(scalar(path, QStringLiteral("SELECT count(*) FROM FEATURES_SETS WHERE LEVEL1 IS NULL")),
                  QString::number(c.numbers.size()))
            << "no repair written for a selection that cannot be used";
        expectClosed();
    }
}

// Two results are compared for each list: the parsed numbers in memory and the text left in the
// table after the load.
TEST_F(FeatureSetsTest, listTextsAreRepairedAndParsed) {
    struct Case {
        const char *name;
        const char *options;      // SQL literal of the 4th column
        const char *exceptions;   // SQL literal of the 5th column
        List optionList;
        List exceptionList;
        QString optionsStored;
        QString exceptionsStored;
    };
    // A missing final semicolon is added in the table, so 12;13 is stored as 12;13; and both items
    // are read. Items that are empty or no number are skipped in memory but stay in the stored
    // text, as do the blanks around 7. A Null list is stored back as an empty text and gives the
    // placeholder alone.
    const std::vector<Case> cases = {
        {"no final semicolon", "'12;13'", "'5'", {0, 12, 13}, {0, 5}, QStringLiteral("12;13;"), QStringLiteral("5;")},
        {"empty item and a letter skipped", "'12;;a;13;'", "' 7 ; 8;'", {0, 12, 13}, {0, 7, 8},
         QStringLiteral("12;;a;13;"), QStringLiteral(" 7 ; 8;")},
        {"empty and Null lists", "''", "NULL", {0}, {0}, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = schemaWith(QStringLiteral("TLMain61"),
                                        featureRow(0, "BASE", "", "'YES', 'YES', 'YES', 'YES', 'YES', 'YES'") +
                                            optionRow(c.options, c.exceptions));
        state_.env.gsMainDbPath = path;
        load();
        EXPECT_EQ(state_.features.gaRlsOptionPkgs, c.optionList);
        EXPECT_EQ(state_.features.gaRlsExceptPkgs, c.exceptionList);
        // The table holds the one row inserted for this case, so the query needs no condition.
        EXPECT_EQ(scalar(path, QStringLiteral("SELECT OPTION_LIST FROM PKG_OPTION_EXCEPTION")), c.optionsStored);
        EXPECT_EQ(scalar(path, QStringLiteral("SELECT EXCEPTION_LIST FROM PKG_OPTION_EXCEPTION")), c.exceptionsStored);
    }
}

// The release asked for selects the feature and option rows, while the target release selects the
// system packages.
TEST_F(FeatureSetsTest, systemPackagesComeFromTheTargetRelease) {
    // These rows stay valid for 25.40 in all cases, since a load without them fails before the
    // system packages could be compared.
    const QString base = featureRow(0, "BASE", "", "'YES', 'YES', 'YES', 'YES', 'YES', 'YES'") + optionRow("''", "''");
    struct Case {
        const char *name;
        QString rows;
        List expected;
        QString stored;
    };
    // No matching row and a Null list give different results: the first leaves a second element 0
    // after the placeholder, the second leaves the placeholder alone. The Null also stays Null in
    // the table, unlike a Null option or exception list.
    const std::vector<Case> cases = {
        {"two items without the final semicolon",
         QStringLiteral("INSERT INTO SYSTEM_FEATURES VALUES (19, '27.00', '5;6');"), {0, 5, 6}, QStringLiteral("5;6;")},
        {"a row of the release asked for does not count",
         QStringLiteral("INSERT INTO SYSTEM_FEATURES VALUES (19, '25.40', '5;');"), {0, 0}, QStringLiteral("5;")},
        {"another machine type does not count",
         QStringLiteral("INSERT INTO SYSTEM_FEATURES VALUES (21, '27.00', '5;');"), {0, 0}, QStringLiteral("5;")},
        {"Null list", QStringLiteral("INSERT INTO SYSTEM_FEATURES VALUES (19, '27.00', NULL);"), {0},
         QStringLiteral("<null>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = schemaWith(QStringLiteral("TLMain61"), base + c.rows);
        state_.env.gsMainDbPath = path;
        // With 27.00 here and 25.40 in the load below, the two releases differ, so the expected
        // lists show which of them was used.
        state_.control.gsTargetRelease = QStringLiteral("27.00");
        load(QStringLiteral("25.40"));
        EXPECT_EQ(state_.features.gaRlsSystemPkgs, c.expected);
        EXPECT_EQ(scalar(path, QStringLiteral("SELECT FEATURES FROM SYSTEM_FEATURES")), c.stored);
    }
}

TEST_F(FeatureSetsTest, emptySelectionsFail) {
    const QString row = featureRow(0, "BASE", "", "'YES', 'YES', 'YES', 'YES', 'YES', 'YES'");
    struct Case {
        const char *name;
        QString rows;
    };
    // Each case spoils one key and keeps the other selection valid, CALA in place of EUROPE and
    // then Spain in place of France. That way the failure can be put down to one table.
    const std::vector<Case> cases = {
        {"no FEATURES_SETS rows for the region", featureRow(0, "BASE", "", "'YES', 'NO', 'NO', 'NO', 'NO', 'NO'",
                                                             "'25.40', 'LARGE', 'CALA'") + optionRow("''", "''")},
        {"no PKG_OPTION_EXCEPTION row for the site", row + optionRow("''", "''", "Spain")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), c.rows);
        QString text;
        EXPECT_EQ(FailureOf([&] { load(); }, &text), platform::ComponentError::numberOf(253));
        EXPECT_EQ(text, QStringLiteral("Reading data in D\\B"));
        expectClosed();
    }
    // A missing file carries the same error number as an empty selection, but the text of the
    // database engine comes through instead of the general one.
    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    QString text;
    EXPECT_EQ(FailureOf([&] { load(); }, &text), platform::ComponentError::numberOf(253));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Could not find file")));
    expectClosed();
}

TEST_F(FeatureSetsTest, countryAndSiteKeys) {
    struct Case {
        const char *name;
        bool dsn;
        const char *region;
        const char *defaultSite;
        const char *defaultRegion;
        bool supp;
        const char *country;
        const char *site;
    };
    // Without DSN the keys are the region and the site. With DSN both keys are the same text:
    // DSN-NA inside NA, DSN-INTER elsewhere. The exception is a system in NA whose defaults are
    // Mexico and CALA: with SUPP it becomes DSN-INTER, without SUPP it stays DSN-NA.
    const std::vector<Case> cases = {
        {"no DSN: region and site", false, "CALA", "Mexico", "CALA", true, "CALA", "Mexico"},
        {"DSN in NA, site Canada", true, "NA", "Canada", "NA", true, "DSN-NA", "DSN-NA"},
        {"DSN in NA, site US", true, "NA", "US", "NA", true, "DSN-NA", "DSN-NA"},
        {"DSN in NA from CALA without SUPP", true, "NA", "Mexico", "CALA", false, "DSN-NA", "DSN-NA"},
        {"DSN in NA from CALA with SUPP", true, "NA", "Mexico", "CALA", true, "DSN-INTER", "DSN-INTER"},
        {"DSN outside NA, whatever the site", true, "EUROPE", "Canada", "CALA", false, "DSN-INTER", "DSN-INTER"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The state is kept from one case to the next, so all the fields are set again in each
        // round. A DSN or SUPP flag left over would change the next keys.
        state_.identity.gbDSN = c.dsn;
        state_.region.gsRegion = QString::fromLatin1(c.region);
        state_.region.gsSiteLocation = QString::fromLatin1(c.defaultSite);
        state_.region.gsDfltSiteLocation = QString::fromLatin1(c.defaultSite);
        state_.region.gsDfltRegion = QString::fromLatin1(c.defaultRegion);
        state_.identity.gbSUPP = c.supp;
        EXPECT_EQ(modTools::FeatureSetsCountryKey(state_), QString::fromLatin1(c.country));
        EXPECT_EQ(modTools::OptionExceptionSiteKey(state_), QString::fromLatin1(c.site));
    }
}

TEST_F(FeatureSetsTest, deliveredFeatureSetsOfBothSystemClasses) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    load(QStringLiteral("25.40"), QStringLiteral("LARGE"), 19);
    expectClosed();
    // The last row 399 means packages 0 to 399 without a gap. It is asserted first because the
    // lines below read names by package number.
    ASSERT_EQ(state_.features.gaFeatureSets.ubound(2), 399);
    EXPECT_EQ(state_.features.gaPkgNames[131], QStringLiteral("SUPP"));
    EXPECT_EQ(state_.features.gaPkgNames[298], QStringLiteral("CP"));
    EXPECT_TRUE(state_.features.gaPkgNames[68].isEmpty()) << "DSN software is offered on DSN rows only";
    EXPECT_EQ(state_.features.gaRlsOptionPkgs, (List{0, 240, 364, 370}));
    EXPECT_EQ(state_.features.gaRlsExceptPkgs, (List{0, 1, 2}));
    EXPECT_EQ(state_.features.gaRlsRetiredPkgs, (List{0}));
    EXPECT_EQ(state_.features.gaRlsSystemPkgs, (List{0, 298, 299, 365}));

    // Release and DSN flag must be set before the second load, which reads them from the state.
    // With the region still EUROPE, the DSN flag turns both the country and the site key into
    // DSN-INTER, and that is why package 68 has a name this time.
    state_.control.gsTargetRelease = QStringLiteral("27.00");
    state_.identity.gbDSN = true;
    modTools::LoadFeatureSets(state_, QStringLiteral("27.00"), QStringLiteral("VNT34"), 21, state_.features.gaTgtRetiredPkgs,
                              state_.features.gaTgtExceptPkgs, state_.features.gaTgtOptionPkgs, state_.features.gaTgtFeatureSets,
                              state_.features.gaTgtPkgNames, state_.features.gaTgtSystemPkgs);
    EXPECT_EQ(state_.features.gaTgtRetiredPkgs.size(), 11u) << "0, then packages 390 to 399";
    EXPECT_EQ(state_.features.gaTgtPkgNames[68], QStringLiteral("ATVN"));
    EXPECT_TRUE(state_.features.gaTgtPkgNames[298].isEmpty()) << "large-system packages are not offered on small systems";
    EXPECT_EQ(state_.features.gaTgtExceptPkgs, (List{0, 1, 2, 68, 69, 106}));
    EXPECT_EQ(state_.features.gaTgtSystemPkgs, (List{0, 4}));
    EXPECT_EQ(state_.features.gaRlsOptionPkgs, (List{0, 240, 364, 370})) << "the other family is untouched";
}

// Unlike LoadFeatureSets, this look-up works in a database that the caller has opened and goes on
// using.
TEST_F(FeatureSetsTest, packageNumberLookUpInTheCallersDatabase) {
    // SUPP stands in two tables with different numbers, 131 and 999, so the answer shows which
    // table comes first. The doubled apostrophe is SQL for a single one in the stored name.
    const QString path = schemaWith(QStringLiteral("TLMain61"), QStringLiteral(R"(
        INSERT INTO FEATURES_SETS (RELEASE, TYPE, COUNTRY, PKG_NO, MNE) VALUES ('25.40', 'LARGE', 'EUROPE', 131, 'SUPP');
        INSERT INTO FEATURES_SETS (RELEASE, TYPE, COUNTRY, PKG_NO, MNE) VALUES ('25.40', 'LARGE', 'CALA', 130, 'SUPPX');
        INSERT INTO MULTI_MNE_PKG VALUES ('SUPP', 999);
        INSERT INTO MULTI_MNE_PKG VALUES ('OLDCDR', 4);
        INSERT INTO MULTI_MNE_PKG VALUES ('O''NEIL', 77);
        INSERT INTO MULTI_MNE_PKG_X08 VALUES ('CDR', 8);
    )"));
    struct Case {
        const char *name;
        const char *release;
        const char *mnemonic;
        bool found;
        const char *number;
    };
    // FEATURES_SETS is asked first and MULTI_MNE_PKG after it, which gives 131 for SUPP and 4 for
    // OLDCDR. Release 08 goes to MULTI_MNE_PKG_X08 alone, so SUPP is not found there although both
    // other tables know it.
    const std::vector<Case> cases = {
        {"in FEATURES_SETS of the target release and region", "25", "SUPP", true, "131"},
        {"another region's row does not count", "25", "SUPPX", false, "untouched"},
        {"only in MULTI_MNE_PKG", "17", "OLDCDR", true, "4"},
        {"an apostrophe is text like any other", "17", "O'NEIL", true, "77"},
        {"release 08 reads only its own table", "08", "SUPP", false, "untouched"},
        {"release 08", "08", "CDR", true, "8"},
        {"unknown", "17", "NOPE", false, "untouched"},
    };
    refdata::RefDbSession session(state_.env, path, platform::db::Access::ReadWrite);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that a failed look-up leaves the caller's variable as it was. The
        // return value has to be tested before the number is used.
        QString number = QStringLiteral("untouched");
        EXPECT_EQ(modTools::GetPackageNumber(state_, QString::fromLatin1(c.release), number,
                                             QString::fromLatin1(c.mnemonic)),
                  c.found);
        EXPECT_EQ(number, QString::fromLatin1(c.number));
        EXPECT_TRUE(state_.env.gbDatabaseOpen) << "the caller's database stays open";
    }
    // After the close there is no open database, and the look-up then raises error 209 instead of
    // returning false.
    session.close();
    QString number;
    EXPECT_EQ(FailureOf([&] { modTools::GetPackageNumber(state_, QStringLiteral("17"), number, QStringLiteral("SUPP")); }),
              platform::ComponentError::numberOf(209));
}

TEST_F(FeatureSetsTest, packageNumberEngineFailureIsError209) {
    // With this table gone, the look-up for release 17 runs into an engine error. It must not be
    // mistaken for an unknown mnemonic, which returns false.
    const QString path = schemaWith(QStringLiteral("TLMain61"), QStringLiteral("DROP TABLE MULTI_MNE_PKG;"));
    refdata::RefDbSession session(state_.env, path, platform::db::Access::ReadWrite);
    QString number, text;
    EXPECT_EQ(FailureOf([&] { modTools::GetPackageNumber(state_, QStringLiteral("17"), number, QStringLiteral("X")); },
                        &text),
              platform::ComponentError::numberOf(209));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot find table 'MULTI_MNE_PKG'")));
    EXPECT_TRUE(state_.env.gbDatabaseOpen) << "the caller closes its database";
}

}  // namespace
