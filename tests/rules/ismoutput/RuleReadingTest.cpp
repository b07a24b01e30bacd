// Reading and rewriting the ISM output rules on real rules databases built from the project's
// schema, by both workers: the order of the rows, the Null rules, the derived bMultiOutput, the
// aliases and the SLT index tokens, and every failure turned into False.
#include "IsmOutputTestSupport.h"
#include "platform/db/Database.h"
#include "rules/RulesTestSupport.h"
#include "rules/clsISMOutput.h"
#include "rules/clsISMOutputCalcul.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ismoutputtest::kOutputColumns;

// The hyphen as a script string literal: three characters, the quotes being part of the text. A
// bare hyphen would not equal what a Null column reads as.
const QString kHyphen = QStringLiteral("\"-\"");

// Makes a fresh worker of either type with the database path and password in its shared data. Both
// types offer the same SharedData() members, which lets one template serve them. No rows are read
// here; a test still has to call the worker's own read method.
template <class Worker>
std::unique_ptr<Worker> On(const QString &path, const QString &password = QString()) {
    auto w = std::make_unique<Worker>();
    w->SharedData()->sDatabaseName = path;
    w->SharedData()->sDatabasePass = password;
    return w;
}

// Rows of two ISMs; TNS has three of equal priority between a higher and a lower one.
const QString kRows =
    kOutputColumns +
    QStringLiteral("('TNS', 10, 'c10a', 'tli a', 'r1 a', NULL, 'tt a', 't1 a', NULL, 1, 'note', 'plain a'),"
                   "('AST', 50, 'ast', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                   "('TNS', 30, 'c30', 'tli', 'r1', 'r2', 'tt', 't1', 't2', 0, NULL, 'plain'),"
                   "('TNS', 10, 'c10b', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                   "('tns', 20, 'c20', NULL, '  \"-\"  ', 'r2', NULL, NULL, NULL, -1, '', NULL),"
                   "('TNS', 10, 'c10c', NULL, 'r1', '\"-\" ', NULL, NULL, NULL, 2, NULL, NULL);");

}  // namespace

// The rows go in as c10a, ast, c30, c10b, c20, c10c. Reading TNS leaves out ast and puts priority
// 30 before 20 before 10, while the three rows of priority 10 keep the order in which they were
// inserted.
TEST(IsmOutputRules, theFullRowsComeHighestPriorityFirstWithTheirNullRules) {
    QTemporaryDir dir;
    auto w = On<clsISMOutput>(rulestest::RulesDatabase(dir, kRows));
    // The name is compared without regard to letter case.
    ASSERT_TRUE(w->getISMOutput(QStringLiteral("Tns"))) << w->lastFailure().toStdString();
    QStringList conditions;
    for (const clsISMOutputDetails &r : w->colAllOutputPerISM) {
        conditions << r.Condition;
        // The table's priority decides the order but is not carried into the row: 30, 20 and 10
        // all read back as 0. Code that needs the precedence has to take it from the position in
        // the collection.
        EXPECT_EQ(r.Priority, 0);
    }
    EXPECT_EQ(conditions, QStringList({QStringLiteral("c30"), QStringLiteral("c20"), QStringLiteral("c10a"),
                                       QStringLiteral("c10b"), QStringLiteral("c10c")}));
    // The filled text columns of c30 all hold different values, so a read that swapped two
    // columns, say r1 and t1, fails one of these checks.
    const clsISMOutputDetails &top = w->colAllOutputPerISM[0];
    EXPECT_EQ(top.ISM_Name, QStringLiteral("TNS"));
    EXPECT_EQ(top.Output_TLI_Ref, QStringLiteral("tli"));
    EXPECT_EQ(top.Output_TLI_Text, QStringLiteral("tt"));
    EXPECT_EQ(top.Output_Summary_Ref1, QStringLiteral("r1"));
    EXPECT_EQ(top.Output_Summary_Text1, QStringLiteral("t1"));
    EXPECT_EQ(top.Output_Summary_Ref2, QStringLiteral("r2"));
    EXPECT_EQ(top.Output_Summary_Text2, QStringLiteral("t2"));
    EXPECT_EQ(top.PlainCalculation, QStringLiteral("plain"));
    EXPECT_FALSE(top.bVisibleInSummary);
    EXPECT_EQ(top.Comment, QString());
    // The flag has no column of its own; it is worked out from the two summary references. With r1
    // and r2 both present it is True.
    EXPECT_TRUE(top.bMultiOutput);
    // Every Null text column but the comment reads as the hyphen literal; Null VisibleInSummary is False.
    const clsISMOutputDetails &nulls = w->colAllOutputPerISM[3];
    for (const QString *v : {&nulls.Output_TLI_Ref, &nulls.Output_TLI_Text, &nulls.Output_Summary_Ref1,
                             &nulls.Output_Summary_Text1, &nulls.Output_Summary_Ref2, &nulls.Output_Summary_Text2,
                             &nulls.PlainCalculation})
        EXPECT_EQ(*v, kHyphen);
    // The comment is the exception: Null becomes empty text, with no hyphen that could be taken
    // for a real remark.
    EXPECT_EQ(nulls.Comment, QString());
    EXPECT_FALSE(nulls.bVisibleInSummary);
    EXPECT_FALSE(nulls.bMultiOutput);
    // The name as the table stores it; any non-zero visibility is True.
    EXPECT_EQ(w->colAllOutputPerISM[1].ISM_Name, QStringLiteral("tns"));
    // The stored values are -1 for this row and 2 for the row checked next, so a comparison with 1
    // would get both wrong.
    EXPECT_TRUE(w->colAllOutputPerISM[1].bVisibleInSummary);
    EXPECT_TRUE(w->colAllOutputPerISM[4].bVisibleInSummary);
    EXPECT_EQ(w->colAllOutputPerISM[2].Comment, QStringLiteral("note"));
    // A reference that is the hyphen literal with blanks around it counts as missing.
    EXPECT_FALSE(w->colAllOutputPerISM[1].bMultiOutput);
    // One missing reference is enough for False, whichever it is: c20 has r2 but no first
    // reference, c10c has r1 but no second.
    EXPECT_FALSE(w->colAllOutputPerISM[4].bMultiOutput);

    // The next ISM replaces the rows.
    ASSERT_TRUE(w->getISMOutput(QStringLiteral("AST")));
    // One row and not six: the five rows of TNS are dropped before the row of AST is stored.
    ASSERT_EQ(w->colAllOutputPerISM.size(), 1u);
    EXPECT_EQ(w->colAllOutputPerISM[0].Condition, QStringLiteral("ast"));
}

// The reduced worker fills its own collection with its own row type, so the order, the hyphen for
// Null and the derived flag have to be shown again for it.
TEST(IsmOutputRules, theReducedRowsComeInTheSameOrder) {
    QTemporaryDir dir;
    auto w = On<clsISMOutputCalcul>(rulestest::RulesDatabase(dir, kRows));
    ASSERT_TRUE(w->getISMOutputCalcul(QStringLiteral("TNS"))) << w->lastFailure().toStdString();
    QStringList conditions;
    for (const clsISMOutputCalculDetails &r : w->colAllOutputCalculPerISM) {
        conditions << r.Condition;
        EXPECT_EQ(r.Priority, 0);
    }
    // The row stored as tns, c20, is found by the name TNS, so this worker ignores letter case as
    // well.
    EXPECT_EQ(conditions, QStringList({QStringLiteral("c30"), QStringLiteral("c20"), QStringLiteral("c10a"),
                                       QStringLiteral("c10b"), QStringLiteral("c10c")}));
    const auto &rows = w->colAllOutputCalculPerISM;
    EXPECT_EQ(rows[0].Output_TLI_Ref, QStringLiteral("tli"));
    EXPECT_EQ(rows[0].Output_Summary_Ref1, QStringLiteral("r1"));
    EXPECT_EQ(rows[0].Output_Summary_Ref2, QStringLiteral("r2"));
    EXPECT_TRUE(rows[0].bMultiOutput);
    // Row 3 is c10b, whose three reference columns are Null. They read as the hyphen literal, and
    // that leaves its flag False.
    EXPECT_EQ(rows[3].Output_TLI_Ref, kHyphen);
    EXPECT_EQ(rows[3].Output_Summary_Ref1, kHyphen);
    EXPECT_EQ(rows[3].Output_Summary_Ref2, kHyphen);
    EXPECT_FALSE(rows[3].bMultiOutput);
    EXPECT_FALSE(rows[1].bMultiOutput);
    EXPECT_FALSE(rows[4].bMultiOutput);
}

// Each case makes a read fail for a different reason and asks the same of both workers: the method
// returns False instead of letting an error out, and the rows of an earlier successful read are
// gone.
TEST(IsmOutputRules, readingFailuresGiveFalseAndNoRows) {
    QTemporaryDir dir;
    const QString protectedDb = rulestest::RulesDatabase(dir, kRows, QStringLiteral("rules.mdb"), rulestest::TestPassword());
    const QString noTable = dir.filePath(QStringLiteral("notable.mdb"));
    {
        // The inner block ends the Database object's life before a worker opens the same file. The
        // file is a valid database with an unrelated table, so the failure comes from the query
        // and not from opening it.
        platform::db::Database db(noTable, platform::db::Access::Create);
        db.executeScript(u"CREATE TABLE ISM_DEFAULT (TARGET_RELEASE TEXT);");
    }
    struct Case {
        const char *name;
        QString path;
        QString password;
        QString ism;
        const char *failure;  // the start of the reason kept
    };
    // The first two cases open the database and find nothing, the next two cannot open it, and the
    // last opens one without the table to read.
    const std::vector<Case> cases = {
        {"an ISM without rows", protectedDb, rulestest::TestPassword(), QStringLiteral("PCA"), "No Records found"},
        // The name is a bound value: quotes in it find nothing rather than every row.
        {"a name that is SQL", protectedDb, rulestest::TestPassword(), QStringLiteral("TNS\" or \"1\"=\"1"),
         "No Records found"},
        {"a wrong password", protectedDb, QStringLiteral("not-the-password"), QStringLiteral("TNS"), "Not a valid password"},
        {"a missing file", dir.filePath(QStringLiteral("missing.mdb")), QString(), QStringLiteral("TNS"),
         "Could not find file"},
        {"no rule table", noTable, QString(), QStringLiteral("TNS"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A good read comes first so that the collection holds the row of AST. Without it, an
        // empty collection after the failure would prove nothing.
        auto full = On<clsISMOutput>(protectedDb, rulestest::TestPassword());
        ASSERT_TRUE(full->getISMOutput(QStringLiteral("AST")));
        // The same worker is now pointed at the case's database. The second read must therefore
        // take path and password from the shared data again and not keep those of the first.
        full->SharedData()->sDatabaseName = c.path;
        full->SharedData()->sDatabasePass = c.password;
        EXPECT_FALSE(full->getISMOutput(c.ism));
        EXPECT_TRUE(full->colAllOutputPerISM.empty());
        // Only the start of the reason is compared, so any detail that follows it may differ.
        EXPECT_TRUE(full->lastFailure().startsWith(QLatin1String(c.failure))) << full->lastFailure().toStdString();

        auto reduced = On<clsISMOutputCalcul>(protectedDb, rulestest::TestPassword());
        ASSERT_TRUE(reduced->getISMOutputCalcul(QStringLiteral("AST")));
        reduced->SharedData()->sDatabaseName = c.path;
        reduced->SharedData()->sDatabasePass = c.password;
        EXPECT_FALSE(reduced->getISMOutputCalcul(c.ism));
        EXPECT_TRUE(reduced->colAllOutputCalculPerISM.empty());
    }
}

namespace {

// Rules of one ISM with every alias and token, and the aliases of each column.
const QString kAliasRules =
    kOutputColumns +
    QStringLiteral("('AST', 1, 'COND And currentSLTIndex', 'T_REF SLTIndexForACDAGENT', 'S1 currentSLTIndex', "
                   "'S2 SLTIndexForDECTVisitors', 'S1 label', 'S1', 'S2', 1, 'S1', "
                   "'S1 PLAIN SLTIndexForWirelessVisitors CurrentSLTIndex');"
                   "INSERT INTO ALIAS_OUTPUT_ISM (\"COLUMN\", OLD_WORD, NEW_WORD) VALUES "
                   "('SummaryOutput_ref1', 'S1', 'ism(currentSLTIndex)'),"
                   "('SummaryOutput_ref1', 'ism', 'obj'),"
                   "('summaryoutput_REF2', 'S2', 'two'),"
                   "('TLIOutput_ref', 'T_REF', 'tli'),"
                   "('Condition', 'COND', 'fromPrjData.colSystemISMs(SLTIndexForACDAGENT).sTotal <> \"\"'),"
                   "('PlainCalculation', 'PLAIN', 'never'),"
                   "('SummaryOutput_text1', 'S1', 'never');");

}  // namespace

// Traced for SummaryOutput_ref1 of AST, which is at position 16: "S1 currentSLTIndex" becomes
// "ism(currentSLTIndex) currentSLTIndex" by the first alias, "obj(currentSLTIndex)
// currentSLTIndex" by the second, and "obj(16) 16" once the tokens are replaced. Aliases have to
// go before tokens, or the token brought in by S1 would stay in the expression.
TEST(IsmOutputRules, replaceAliasRewritesTheExpressionsWithAliasesAndPositions) {
    QTemporaryDir dir;
    const QString db = rulestest::RulesDatabase(dir, kAliasRules);
    const auto isms = ismoutputtest::IsmObjects();

    auto full = On<clsISMOutput>(db);
    // The objects have to be in the collection before replaceAlias, which turns the tokens into
    // positions by looking up names there. Reading the rows does not depend on them.
    ismoutputtest::Hand(*full->SharedData(), isms);
    ASSERT_TRUE(full->getISMOutput(QStringLiteral("AST")));
    ASSERT_TRUE(full->replaceAlias()) << full->lastFailure().toStdString();
    const clsISMOutputDetails &r = full->colAllOutputPerISM.front();
    // Each alias works on what the ones before made; a token its NEW_WORD brings is replaced in
    // the same pass; a token in another letter case is no token.
    EXPECT_EQ(r.Output_Summary_Ref1, QStringLiteral("obj(16) 16"));
    // The alias row names its column as summaryoutput_REF2, so column names are matched without
    // regard to letter case, unlike the tokens. The DECT visitors are at position 19.
    EXPECT_EQ(r.Output_Summary_Ref2, QStringLiteral("two 19"));
    EXPECT_EQ(r.Output_TLI_Ref, QStringLiteral("tli 1"));
    // The 1 comes from a token inside the alias's NEW_WORD, the 16 from a token in the rule
    // itself; both are replaced by the same call.
    EXPECT_EQ(r.Condition, QStringLiteral("fromPrjData.colSystemISMs(1).sTotal <> \"\" And 16"));
    // The plain calculation takes the aliases of SummaryOutput_ref1, never aliases of its own.
    EXPECT_EQ(r.PlainCalculation, QStringLiteral("obj(16) PLAIN 18 CurrentSLTIndex"));
    // Labels and the comment are never rewritten.
    EXPECT_EQ(r.Output_Summary_Text1, QStringLiteral("S1"));
    // The label contains S1, which is an alias word for other columns, and still comes through as
    // stored.
    EXPECT_EQ(r.Output_TLI_Text, QStringLiteral("S1 label"));
    EXPECT_EQ(r.Comment, QStringLiteral("S1"));
    EXPECT_EQ(r.ISM_Name, QStringLiteral("AST"));

    auto reduced = On<clsISMOutputCalcul>(db);
    ismoutputtest::Hand(*reduced->SharedData(), isms);
    ASSERT_TRUE(reduced->getISMOutputCalcul(QStringLiteral("AST")));
    ASSERT_TRUE(reduced->replaceAlias()) << reduced->lastFailure().toStdString();
    const clsISMOutputCalculDetails &c = reduced->colAllOutputCalculPerISM.front();
    // The expected values are the full worker's results, already checked above, so the two workers
    // cannot drift apart in how they rewrite an expression.
    EXPECT_EQ(c.Output_Summary_Ref1, r.Output_Summary_Ref1);
    EXPECT_EQ(c.Output_Summary_Ref2, r.Output_Summary_Ref2);
    EXPECT_EQ(c.Output_TLI_Ref, r.Output_TLI_Ref);
    EXPECT_EQ(c.Condition, r.Condition);
}

// A column without alias rows has its tokens replaced all the same (they were left in place, and
// the procedure then failed on an unknown variable). A name missing from the collection gives the
// position after the last.
TEST(IsmOutputRules, tokensAreReplacedInColumnsWithoutAliasRows) {
    QTemporaryDir dir;
    // The script inserts no alias rows. The rule belongs to DECT VISITOR USERS itself, so
    // currentSLTIndex and SLTIndexForDECTVisitors both give 19 here.
    const QString db = rulestest::RulesDatabase(
        dir, kOutputColumns +
                 QStringLiteral("('DECT VISITOR USERS', 1, 'x(currentSLTIndex) > 0', 'x(SLTIndexForWirelessVisitors)', "
                                "'x(SLTIndexForDECTVisitors)', 'x(SLTIndexForACDAGENT)', NULL, NULL, NULL, 1, NULL, "
                                "'x(currentSLTIndex)');"));
    // An object whose name is left out keeps its place, so the other positions do not shift.
    // Without WIRELESS VISITORS only that token changes, from 18 to 28, which is the 27 objects
    // plus one; without ACD AGENTS only the 1 changes to 28.
    const struct {
        const char *leftOut;
        const char *condition, *tli, *ref1, *ref2, *plain;
    } cases[] = {
        {"", "x(19) > 0", "x(18)", "x(19)", "x(1)", "x(19)"},
        {"WIRELESS VISITORS", "x(19) > 0", "x(28)", "x(19)", "x(1)", "x(19)"},
        {"ACD AGENTS", "x(19) > 0", "x(18)", "x(19)", "x(28)", "x(19)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leftOut);
        const auto isms = ismoutputtest::IsmObjects(QString::fromLatin1(c.leftOut));
        auto full = On<clsISMOutput>(db);
        ismoutputtest::Hand(*full->SharedData(), isms);
        ASSERT_TRUE(full->getISMOutput(QStringLiteral("DECT VISITOR USERS")));
        // A token whose name is not found does not fail the rewriting. That differs from the ISM
        // being rewritten, whose absence gives False.
        ASSERT_TRUE(full->replaceAlias()) << full->lastFailure().toStdString();
        const clsISMOutputDetails &r = full->colAllOutputPerISM.front();
        EXPECT_EQ(r.Condition, QLatin1String(c.condition));
        EXPECT_EQ(r.Output_TLI_Ref, QLatin1String(c.tli));
        EXPECT_EQ(r.Output_Summary_Ref1, QLatin1String(c.ref1));
        EXPECT_EQ(r.Output_Summary_Ref2, QLatin1String(c.ref2));
        EXPECT_EQ(r.PlainCalculation, QLatin1String(c.plain));

        auto reduced = On<clsISMOutputCalcul>(db);
        ismoutputtest::Hand(*reduced->SharedData(), isms);
        ASSERT_TRUE(reduced->getISMOutputCalcul(QStringLiteral("DECT VISITOR USERS")));
        ASSERT_TRUE(reduced->replaceAlias());
        EXPECT_EQ(reduced->colAllOutputCalculPerISM.front().Output_TLI_Ref, QLatin1String(c.tli));
        EXPECT_EQ(reduced->colAllOutputCalculPerISM.front().Condition, QLatin1String(c.condition));
    }
}

// Covers the ways replaceAlias can return False: the ISM has no object, an alias has no new word,
// no rows are loaded, or the database cannot be opened.
TEST(IsmOutputRules, replaceAliasFailuresChangeNothingOrStopWhereTheyHappen) {
    QTemporaryDir dir;
    const QString good = rulestest::RulesDatabase(dir, kAliasRules);
    // The same rules plus one alias for Condition whose NEW_WORD is Null. It gets its own file
    // name so that both databases can stand in the one folder.
    const QString nullWord = rulestest::RulesDatabase(
        dir, kAliasRules + QStringLiteral("INSERT INTO ALIAS_OUTPUT_ISM VALUES ('Condition', 'And', NULL);"),
        QStringLiteral("null.mdb"));

    // The ISM is not among the objects: "Ism not found" before anything changes.
    auto notThere = On<clsISMOutput>(good);
    ismoutputtest::Hand(*notThere->SharedData(), ismoutputtest::IsmObjects(QStringLiteral("AST")));
    ASSERT_TRUE(notThere->getISMOutput(QStringLiteral("AST")));
    // Taken after the read and before the rewriting, so it is the stored expression with alias and
    // token still in it.
    const QString before = notThere->colAllOutputPerISM.front().Output_Summary_Ref1;
    EXPECT_FALSE(notThere->replaceAlias());
    EXPECT_EQ(notThere->lastFailure(), QStringLiteral("Ism not found"));
    EXPECT_EQ(notThere->colAllOutputPerISM.front().Output_Summary_Ref1, before);
    // COND and currentSLTIndex are both still there, so neither the aliases nor the tokens were
    // applied before the lookup failed.
    EXPECT_EQ(notThere->colAllOutputPerISM.front().Condition, QStringLiteral("COND And currentSLTIndex"));

    auto reducedNotThere = On<clsISMOutputCalcul>(good);
    ismoutputtest::Hand(*reducedNotThere->SharedData(), ismoutputtest::IsmObjects(QStringLiteral("AST")));
    ASSERT_TRUE(reducedNotThere->getISMOutputCalcul(QStringLiteral("AST")));
    EXPECT_FALSE(reducedNotThere->replaceAlias());
    EXPECT_EQ(reducedNotThere->lastFailure(), QStringLiteral("Ism not found"));
    // The value came from the full worker; it serves here because both workers load the same text
    // for this column.
    EXPECT_EQ(reducedNotThere->colAllOutputCalculPerISM.front().Output_Summary_Ref1, before);

    // A Null alias word fails the rewriting.
    auto withNull = On<clsISMOutput>(nullWord);
    // All 27 objects are named, so AST is found and the failure can only come from the alias
    // table.
    ismoutputtest::Hand(*withNull->SharedData(), ismoutputtest::IsmObjects());
    ASSERT_TRUE(withNull->getISMOutput(QStringLiteral("AST")));
    EXPECT_FALSE(withNull->replaceAlias());
    EXPECT_EQ(withNull->lastFailure(), QStringLiteral("Invalid use of Null: an alias of ALIAS_OUTPUT_ISM has no NEW_WORD"));

    // Nothing loaded, or no database: False.
    auto empty = On<clsISMOutput>(good);
    ismoutputtest::Hand(*empty->SharedData(), ismoutputtest::IsmObjects());
    // The database and the objects are in order here, which leaves the missing rows as the reason
    // for False.
    EXPECT_FALSE(empty->replaceAlias());
    auto gone = On<clsISMOutput>(dir.filePath(QStringLiteral("gone.mdb")));
    ismoutputtest::Hand(*gone->SharedData(), ismoutputtest::IsmObjects());
    // The rows are put in directly because a read from the absent gone.mdb could not supply them.
    // With rows and objects present, the False comes from the database and not from an empty
    // collection.
    gone->colAllOutputPerISM = withNull->colAllOutputPerISM;
    EXPECT_FALSE(gone->replaceAlias());
}
