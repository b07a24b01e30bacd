// clsCalculISM: the seven formulas, their special sites and result forms, and the formula rows.
#include "rules/clsCalculISM.h"

#include "platform/Paths.h"
#include "platform/db/Password.h"
#include "rules/RulesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts that make every term of a formula show: each a distinct power of two.
void FillCounts(clsSharedData &d) {
    // The set counts of 1000 and 2000 outweigh everything their formulas subtract (8 + 16 for
    // analogue, 128 + 1 + 256 for digital), so the results stay positive and a lost or wrongly
    // signed term changes the number.
    d.i_analogue_set = 1000;
    d.i_acd_analogue_set = 2;
    d.i_unconfig_units500 = 4;
    d.i_class_sets = 8;
    d.i_analog_phantom_port = 16;
    d.i_digital_voice_set = 2000;
    d.i_acd_digital_set = 32;
    d.i_unconfig_units2000 = 64;
    d.i_digital_phantom_port = 128;
    // Mail and pilot agents are subtracted in both the digital and the ACD agent formula, so
    // changing either count moves both expectations.
    d.i_mail_agent = 1;
    d.i_pilot_agent = 256;
    d.i_analogue_wireless_sets = 10;
    d.i_DCS_wireless_set = 20;
    d.i_unconfig_Wrls = 40;
    d.i_acd_IP_set = 512;
    d.i_IP_set = 77;
    d.i_wireless_visitors = 5;
}

// Every case starts from the same counts, so only site, region, system type and release can change
// a result. A true flag expects the form without the unconfigured units: wireless 30 instead of
// 70, analogue 978 instead of 982, digital 1647 instead of 1711.
TEST(clsCalculISM, specialSitesLeaveTheUnconfiguredUnitsOut) {
    struct Case {
        const char *name;
        const char *sysType, *site, *region;
        double release;
        bool wirelessSpecial;
        // Separate from the wireless flag because the two can differ: a 34C in Canada at 25.2
        // drops the units from wireless only.
        bool telephoneSpecial;  // analogue and digital
    };
    // Neighbouring rows pin the thresholds: the telephone form changes between 25.2 and 25.3 for
    // the Canadian 34C, and both forms change between 25.3 and 25.4 for CALA. The US row passes
    // with a low release and a foreign region, and the lower-case rows show that names match by
    // exact case.
    const Case cases[] = {
        {"34C in Canada at 25.3", "Vanta 34C", "Canada", "NA", 25.3, true, true},
        {"34C in Canada at 25.2", "Vanta 34C", "Canada", "NA", 25.2, true, false},
        {"large in Canada", "Vanta 89C", "Canada", "NA", 25.4, false, false},
        {"CALA at 25.3", "Vanta 89C", "Chile", "CALA", 25.3, false, false},
        {"CALA at 25.4", "Vanta 89C", "Chile", "CALA", 25.4, true, true},
        {"US whatever else", "Vanta 89C", "US", "EUROPE", 10, true, true},
        {"us in lower case", "Vanta 89C", "us", "EUROPE", 25.4, false, false},
        {"cala in lower case", "Vanta 89C", "Chile", "cala", 25.4, false, false},
        {"Europe", "Vanta 34C", "France", "EUROPE", 25.4, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsCalculISM calc;
        clsSharedData &d = *calc.SharedData();
        FillCounts(d);
        d.Sys_Type = QString::fromLatin1(c.sysType);
        d.sSiteLocation = QString::fromLatin1(c.site);
        d.sRegion = QString::fromLatin1(c.region);
        d.Sys_Release = c.release;
        EXPECT_EQ(calc.calculateWireless(), c.wirelessSpecial ? QStringLiteral(" 30") : QStringLiteral(" 70"));
        EXPECT_EQ(calc.calculateAnalog(), 1000 + 2 - 8 - 16 + (c.telephoneSpecial ? 0 : 4));
        EXPECT_EQ(calc.calculateDigital(), 2000 + 32 - 128 - 1 - 256 + (c.telephoneSpecial ? 0 : 64));
        // The other formulas have one form.
        EXPECT_EQ(calc.calculateACD_Agent(), QStringLiteral(" 289"));  // 2 + 32 + 512 - 1 - 256
        EXPECT_EQ(calc.calculateClass(), QStringLiteral(" 8"));
        EXPECT_EQ(calc.calculateVisitor(), QStringLiteral(" 5"));
        EXPECT_EQ(calc.calculateInternet(), QStringLiteral(" 77"));
    }
}

TEST(clsCalculISM, figuresAreNotClippedAndTextsTakeTheSignPosition) {
    clsCalculISM calc;
    clsSharedData &d = *calc.SharedData();
    EXPECT_EQ(calc.calculateInternet(), QStringLiteral(" 0"));
    EXPECT_EQ(calc.calculateVisitor(), QStringLiteral(" 0"));
    EXPECT_EQ(calc.calculateClass(), QStringLiteral(" 0"));
    EXPECT_EQ(calc.calculateWireless(), QStringLiteral(" 0"));
    EXPECT_EQ(calc.calculateACD_Agent(), QStringLiteral(" 0"));
    EXPECT_EQ(calc.calculateAnalog(), 0);
    EXPECT_EQ(calc.calculateDigital(), 0);

    // 5 - 7 gives -2: the result is not raised to zero.
    d.i_digital_voice_set = 5;
    d.i_pilot_agent = 7;
    EXPECT_EQ(calc.calculateDigital(), -2);
    // 8 - 10 gives -2, and in the text form the minus sign replaces the leading blank.
    d.i_acd_analogue_set = 8;
    d.i_pilot_agent = 10;
    EXPECT_EQ(calc.calculateACD_Agent(), QStringLiteral("-2"));
    EXPECT_EQ(calc.calculateDigital(), -5);  // read anew on every call
    d.i_class_sets = 20;
    EXPECT_EQ(calc.calculateAnalog(), -12);
    d.i_IP_set = -3;
    EXPECT_EQ(calc.calculateInternet(), QStringLiteral("-3"));
    // Sums beyond an Integer hold.
    d.i_digital_voice_set = 32767;
    d.i_acd_digital_set = 32767;
    // Zeroed so that nothing is subtracted and the sum is exactly 32767 + 32767.
    d.i_pilot_agent = 0;
    EXPECT_EQ(calc.calculateDigital(), 65534);

    // Without its shared-data object a formula fails the call.
    calc.setSharedData(nullptr);
    EXPECT_THROW(calc.calculateClass(), platform::Error);
}

TEST(clsCalculISM, readsTheFormulaRowsLowestPriorityFirstAndRewritesTheirExpressions) {
    QTemporaryDir dir;
    // The rows go in with priorities 20, 10, 30 and must come back as A, B, C. The Null name,
    // condition and expression cover columns without a value.
    const QString db = rulestest::RulesDatabase(
        dir, QStringLiteral("INSERT INTO CALCUL_ISM VALUES ('c2', 'B', 'X.f + X.g', 20), ('c1', 'A', NULL, 10), "
                            "(NULL, 'C', 'x.h', 30);\n"
                            "INSERT INTO ALIAS_CALCULS_ISM VALUES ('Expression', 'X.', 'fromPrjData.'), "
                            "('Condition', 'f', 'never'), ('EXPRESSION', 'fromPrjData.g', 'G');\n"));
    clsCalculISM calc;
    calc.SharedData()->sDatabaseName = db;
    ASSERT_TRUE(calc.getCalculISM()) << calc.lastFailure().toStdString();
    ASSERT_EQ(calc.colAllCalculISMs()->size(), 3u);
    // A reference to the live collection, so the checks after replaceAlias see the expressions it
    // rewrote in place.
    const auto &rows = *calc.colAllCalculISMs();
    EXPECT_EQ(rows[0].ISM_Name, QStringLiteral("A"));
    EXPECT_EQ(rows[0].Expression, QString());
    EXPECT_EQ(rows[1].Condition, QStringLiteral("c2"));
    EXPECT_EQ(rows[2].Condition, QString());
    EXPECT_EQ(calc.CreateScript(), QString());

    ASSERT_TRUE(calc.replaceAlias()) << calc.lastFailure().toStdString();
    // The aliases apply one after the other: "X." first turns the text into "fromPrjData.f +
    // fromPrjData.g", and only then does "fromPrjData.g" match and become "G". Both spellings of
    // the alias type count, while the Condition alias leaves the "f" here alone.
    EXPECT_EQ(rows[1].Expression, QStringLiteral("fromPrjData.f + G"));
    EXPECT_EQ(rows[2].Expression, QStringLiteral("x.h"));  // letter case counts
    EXPECT_EQ(rows[1].Condition, QStringLiteral("c2"));

    // A second read appends the rows again.
    ASSERT_TRUE(calc.getCalculISM());
    EXPECT_EQ(calc.colAllCalculISMs()->size(), 6u);
}

TEST(clsCalculISM, failuresReturnFalseAndKeepTheRows) {
    QTemporaryDir dir;
    clsCalculISM calc;
    calc.SharedData()->sDatabaseName = rulestest::RulesDatabase(dir, QString());
    // An empty formula table counts as a failure with its own text, unlike an empty alias table,
    // which replaceAlias accepts.
    EXPECT_FALSE(calc.getCalculISM());
    EXPECT_EQ(calc.lastFailure(), QStringLiteral("No Records found"));
    EXPECT_TRUE(calc.colAllCalculISMs()->empty());
    EXPECT_TRUE(calc.replaceAlias());  // no rows, no aliases: nothing to do

    calc.colAllCalculISMs()->push_back({QString(), QStringLiteral("a b"), QString()});
    EXPECT_TRUE(calc.replaceAlias());
    EXPECT_EQ(calc.colAllCalculISMs()->front().Expression, QStringLiteral("a b"));

    clsCalculISM nulls;
    // Both databases share one directory, so this one needs its own file name. Its alias has a
    // Null replacement, which must fail the call and leave "a b" as it was.
    nulls.SharedData()->sDatabaseName = rulestest::RulesDatabase(
        dir, QStringLiteral("INSERT INTO ALIAS_CALCULS_ISM VALUES ('EXPRESSION', 'a', NULL);\n"), QStringLiteral("n.mdb"));
    nulls.colAllCalculISMs()->push_back({QString(), QStringLiteral("a b"), QString()});
    EXPECT_FALSE(nulls.replaceAlias());
    EXPECT_EQ(nulls.colAllCalculISMs()->front().Expression, QStringLiteral("a b"));

    clsCalculISM missing;
    // Only a path is formed here; no file exists, so the read must return false and leave a
    // failure text.
    missing.SharedData()->sDatabaseName = dir.filePath(QStringLiteral("missing.mdb"));
    EXPECT_FALSE(missing.getCalculISM());
    EXPECT_FALSE(missing.lastFailure().isEmpty());
}

TEST(clsCalculISM, theDeliveredFormulaRowsReadAndRewrite) {
    clsCalculISM calc;
    calc.SharedData()->sDatabaseName = platform::Paths::installFile(QStringLiteral("TLFiles/TLScripts61.mdb"));
    calc.SharedData()->sDatabasePass = platform::db::DatabasePassword();
    ASSERT_TRUE(calc.getCalculISM()) << calc.lastFailure().toStdString();
    ASSERT_TRUE(calc.replaceAlias()) << calc.lastFailure().toStdString();
    ASSERT_EQ(calc.colAllCalculISMs()->size(), 7u);
    EXPECT_EQ(calc.colAllCalculISMs()->front().ISM_Name, QStringLiteral("DIGITAL TELEPHONES"));
    // Checked after replaceAlias, so this is the rewritten text: a call on the fromPrjData object.
    EXPECT_EQ(calc.colAllCalculISMs()->front().Expression, QStringLiteral("fromPrjData.calculateDigital()"));
}

}  // namespace
