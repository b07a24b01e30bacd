// The texts of the ISM output procedures, character for character: the summary, ACD/AST and
// order-file procedures of clsISMOutput and the reduced order-file procedure of
// clsISMOutputCalcul, for rows set up in the workers as getISMOutput and replaceAlias leave them.
#include "rules/clsISMOutput.h"
#include "rules/clsISMOutputCalcul.h"
#include "rules/RulesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using rulestest::Lines;
using script::Value;

const QString kHyphen = QStringLiteral("\"-\"");

struct Row {
    QString ism = QStringLiteral("TNS");
    QString condition = QStringLiteral("True");
    QString ref1 = kHyphen;
    QString text1 = kHyphen;
    QString ref2 = kHyphen;
    QString text2 = kHyphen;
    QString tliRef = kHyphen;
    QString tliText = kHyphen;
    QString plain = kHyphen;
    bool visible = true;
    QString comment;
};

// A row as getISMOutput makes it (bMultiOutput derived the same way).
clsISMOutputDetails Details(const Row &r) {
    clsISMOutputDetails d;
    d.ISM_Name = r.ism;
    d.Condition = r.condition;
    d.Output_Summary_Ref1 = r.ref1;
    d.Output_Summary_Text1 = r.text1;
    d.Output_Summary_Ref2 = r.ref2;
    d.Output_Summary_Text2 = r.text2;
    d.Output_TLI_Ref = r.tliRef;
    d.Output_TLI_Text = r.tliText;
    d.PlainCalculation = r.plain;
    d.bVisibleInSummary = r.visible;
    d.Comment = r.comment;
    d.bMultiOutput = r.ref1.trimmed() != kHyphen && r.ref2.trimmed() != kHyphen;
    return d;
}

clsISMOutput Worker(const std::vector<Row> &rows) {
    clsISMOutput w;
    for (const Row &r : rows)
        w.colAllOutputPerISM.push_back(Details(r));
    return w;
}

clsISMOutputCalcul ReducedWorker(const std::vector<Row> &rows) {
    clsISMOutputCalcul w;
    for (const Row &r : rows) {
        clsISMOutputCalculDetails d;
        d.ISM_Name = r.ism;
        d.Condition = r.condition;
        d.Output_Summary_Ref1 = r.ref1;
        d.Output_Summary_Ref2 = r.ref2;
        d.Output_TLI_Ref = r.tliRef;
        w.colAllOutputCalculPerISM.push_back(d);
    }
    return w;
}

const QString kHead = QStringLiteral("Dim i, j\r\nDim vOut\r\nTitle = \"title of the programm\"\r\n");

QString ClearLines(int position) {
    const QString p = QStringLiteral("      fromPrjData.colSystemISMs(%1)").arg(position);
    return Lines({p + QStringLiteral(".sLineOutput1 = \"\""), p + QStringLiteral(".sLineOutput2 = \"\""),
                  p + QStringLiteral(".bVisibleInSummary = False")});
}

QString SummaryTail() {
    return Lines({QStringLiteral("Else"), QStringLiteral("\tMsgBox \"Error printing ISM: Some ISMs may be missing in report\""),
                  QStringLiteral("End if"), QStringLiteral("End Sub")});
}

}  // namespace

TEST(IsmOutputScripts, summaryOfOneVisibleRowWithAComment) {
    Row r;
    r.condition = QStringLiteral("fromPrjData.sRegion = \"NA\"");
    r.ref1 = QStringLiteral("  fromPrjData.colSystemISMs(17).sTotal ");
    r.text1 = QStringLiteral(" TNs limit ");
    r.comment = QStringLiteral(" from LD 22 ");
    const QString expected =
        QStringLiteral("Sub ScriptSummary_TNS()\r\n") + kHead + ClearLines(17) +
        Lines({QStringLiteral("If fromPrjData.sRegion = \"NA\" Then"),
               QStringLiteral("      fromPrjData.colSystemISMs(17).sLineOutput1 =\"TNs limit\" & fromPrjData.rtfTabChar & \":\" & "
                              "fromPrjData.rtfTabChar & (fromPrjData.colSystemISMs(17).sTotal) & vbTab & \"(from LD 22)\" & "
                              "fromPrjData.rtfEOL"),
               QStringLiteral("      fromPrjData.colSystemISMs(17).sReported = fromPrjData.colSystemISMs(17).sTotal"),
               QStringLiteral("      fromPrjData.colSystemISMs(17).bVisibleInSummary = True"),
               QStringLiteral("      fromPrjData.colSystemISMs(17).bAlwaysCalculate = False")}) +
        SummaryTail();
    QString why;
    EXPECT_EQ(Worker({r}).CreateScriptSummary(Value::Integer(17), &why), expected) << why.toStdString();
    EXPECT_FALSE(expected.contains(QStringLiteral("ElseIf")));
}

TEST(IsmOutputScripts, summaryOfHiddenMultiAndUncommentedRowsInOneChain) {
    Row hidden;
    hidden.condition = QStringLiteral("  a < 25  ");
    hidden.visible = false;
    hidden.ref1 = QStringLiteral("r1");
    hidden.text1 = QStringLiteral("t1");
    hidden.ref2 = QStringLiteral("r2");
    hidden.text2 = QStringLiteral("t2");
    hidden.comment = QStringLiteral("old");
    Row multi = hidden;
    multi.condition = QStringLiteral("b");
    multi.visible = true;
    multi.comment.clear();
    Row single;
    single.condition = QStringLiteral("True");
    single.ref1 = QStringLiteral("r1");
    single.text1 = QStringLiteral("t1");
    single.ref2 = QStringLiteral("  \"-\" ");  // the hyphen literal with blanks: no second line
    single.text2 = QStringLiteral("t2");
    const QString p = QStringLiteral("      fromPrjData.colSystemISMs(3)");
    const QString h = QStringLiteral("'      fromPrjData.colSystemISMs(3)");
    const QString joint = QStringLiteral("\" & fromPrjData.rtfTabChar & \":\" & fromPrjData.rtfTabChar & ");
    const QString expected =
        QStringLiteral("Sub ScriptSummary_DIGITALTELEPHONES()\r\n") + kHead + ClearLines(3) +
        Lines({
            QStringLiteral("If   a < 25   Then"),
            h + QStringLiteral(".sLineOutput1= \"t1") + joint + QStringLiteral("(r1) & vbTab & \"(old)\" & fromPrjData.rtfEOL"),
            p + QStringLiteral(".bAlwaysCalculate = False"),
            h + QStringLiteral(".sLineOutput2 = \"t2") + joint + QStringLiteral("(r2) & vbTab & \"(old)\" & fromPrjData.rtfEOL"),
            QStringLiteral("ElseIf b Then"),
            p + QStringLiteral(".sLineOutput1 =\"t1") + joint + QStringLiteral("(r1) & vbTab & \"\" & fromPrjData.rtfEOL"),
            p + QStringLiteral(".sReported = r1"),
            p + QStringLiteral(".bVisibleInSummary = True"),
            p + QStringLiteral(".bAlwaysCalculate = False"),
            p + QStringLiteral(".sLineOutput2 = \"t2") + joint + QStringLiteral("(r2) & vbTab & \"\" & fromPrjData.rtfEOL"),
            QStringLiteral("ElseIf True Then"),
            p + QStringLiteral(".sLineOutput1 =\"t1") + joint + QStringLiteral("(r1) & vbTab & \"\" & fromPrjData.rtfEOL"),
            p + QStringLiteral(".sReported = r1"),
            p + QStringLiteral(".bVisibleInSummary = True"),
            p + QStringLiteral(".bAlwaysCalculate = False"),
        }) +
        SummaryTail();
    for (Row *r : {&hidden, &multi, &single})
        r->ism = QStringLiteral("DIGITAL TELEPHONES");
    EXPECT_EQ(Worker({hidden, multi, single}).CreateScriptSummary(Value::String(QStringLiteral(" 3 "))), expected);
}

TEST(IsmOutputScripts, anAllocationReferenceInAnyLetterCaseMakesTheValueRecalculated) {
    const struct {
        const char *ref1;
        bool always;
    } cases[] = {
        {"fromPrjData.sTNalloc_Digital", true},
        {"Alloc_Digital", true},
        {"x + ALLOC_AST", true},
        {"fromPrjData.sISMallocAST", false},  // "alloc" without its underscore
        {"fromPrjData.colSystemISMs(1).sTotal", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref1);
        for (bool visible : {true, false}) {
            Row r;
            r.ref1 = QString::fromLatin1(c.ref1);
            r.text1 = QStringLiteral("t");
            r.visible = visible;
            const QString text = Worker({r}).CreateScriptSummary(Value::Integer(17));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\n      fromPrjData.colSystemISMs(17).bAlwaysCalculate = ") +
                                      (c.always ? QStringLiteral("True\r\n") : QStringLiteral("False\r\n"))))
                << text.toStdString();
        }
    }
}

TEST(IsmOutputScripts, acdAstProcedureAssignsThePlainCalculationAtItsPosition) {
    Row first;
    first.ism = QStringLiteral("AST");
    first.condition = QStringLiteral("x > 0");
    first.plain = QStringLiteral(" fromPrjData.colSystemISMs(16).sTotal ");
    first.ref1 = QStringLiteral("not used");
    Row second = first;
    second.condition = QStringLiteral("True");
    second.plain = kHyphen;
    const QString expected =
        QStringLiteral("Sub ScriptforACDASTAST()\r\n") + kHead +
        Lines({QStringLiteral("If x > 0 Then"),
               QStringLiteral("      fromPrjData.colSystemISMs(16).sReported = fromPrjData.colSystemISMs(16).sTotal"),
               QStringLiteral("ElseIf True Then"), QStringLiteral("      fromPrjData.colSystemISMs(16).sReported = \"-\"")}) +
        SummaryTail();
    EXPECT_EQ(Worker({first, second}).CreateScriptforACDAST(Value::Integer(16)), expected);
    // The position picks the ISM object, never a row.
    const QString atOne = Worker({first, second}).CreateScriptforACDAST(Value::Long(1));
    EXPECT_TRUE(atOne.startsWith(QStringLiteral("Sub ScriptforACDASTAST()\r\n")));
    EXPECT_TRUE(atOne.contains(QStringLiteral("colSystemISMs(1).sReported = fromPrjData.colSystemISMs(16).sTotal")));

    Row acd;
    acd.ism = QStringLiteral("ACD AGENTS");
    acd.plain = QStringLiteral("fromPrjData.colSystemISMs(1).sTotal");
    EXPECT_EQ(Worker({acd}).CreateScriptforACDAST(Value::Integer(1)),
              QStringLiteral("Sub ScriptforACDASTACDAGENTS()\r\n") + kHead +
                  Lines({QStringLiteral("If True Then"),
                         QStringLiteral("      fromPrjData.colSystemISMs(1).sReported = fromPrjData.colSystemISMs(1).sTotal")}) +
                  SummaryTail());
}

TEST(IsmOutputScripts, orderFileProceduresOfANameWithAFullStop) {
    Row r;
    r.ism = QStringLiteral("IP PEER H.323 TRUNKS");
    r.condition = QStringLiteral(" True ");
    r.tliText = QStringLiteral(" IP PEER H.323 TRUNKS ");
    r.tliRef = QStringLiteral(" fromPrjData.colSystemISMs(21).sTotal ");
    const QString expected =
        QStringLiteral("Sub ScriptTLI_IPPEERH323TRUNKS()\r\n") + kHead +
        Lines({QStringLiteral("If  True  Then"),
               QStringLiteral("      fromPrjTs.WriteLine (\"IP PEER H.323 TRUNKS\" & fromPrjData.rtfTabChar  & "
                              "(fromPrjData.colSystemISMs(21).sTotal))"),
               QStringLiteral("      fromPrjData.colSystemISMs(21).sReported = fromPrjData.colSystemISMs(21).sTotal"),
               QStringLiteral("Else"),
               QStringLiteral("\tMsgBox \"Error printing ISM\""),
               QStringLiteral("End if"), QStringLiteral("End Sub")});
    EXPECT_EQ(Worker({r}).CreateScriptTLI(Value::Integer(21)), expected);

    const QString reduced =
        QStringLiteral("Sub ScriptTLI_IPPEERH323TRUNKS()\r\n") + kHead +
        Lines({QStringLiteral("If  True  Then"),
               QStringLiteral("      fromPrjData.colSystemISMs(21).sReported = fromPrjData.colSystemISMs(21).sTotal"),
               QStringLiteral("Else"),
               QStringLiteral("\tMsgBox \"Error calculating ISM\""),
               QStringLiteral("End if"), QStringLiteral("End Sub")});
    EXPECT_EQ(ReducedWorker({r}).CreateScriptTLI(Value::Integer(21)), reduced);

    // A Null order-file reference reports the one-character text "-"; more rows chain with ElseIf.
    Row nullRef = r;
    nullRef.tliRef = kHyphen;
    nullRef.condition = QStringLiteral("False");
    const QString two = ReducedWorker({nullRef, r}).CreateScriptTLI(Value::Integer(21));
    EXPECT_TRUE(two.contains(QStringLiteral("If False Then\r\n      fromPrjData.colSystemISMs(21).sReported = \"-\"\r\n"
                                            "ElseIf  True  Then\r\n")))
        << two.toStdString();
}

// Labels and comments go inside script strings: their quotes are doubled and the hyphen literal
// of a Null label is no label at all (pasted as it was, it gave ""-"", which does not evaluate).
// References joined into a line are put in parentheses.
TEST(IsmOutputScripts, labelsAreEscapedAndANullLabelIsEmpty) {
    Row r;
    r.ref1 = QStringLiteral("a = b");
    r.text1 = QStringLiteral("the \"TNS\" limit");
    r.comment = QStringLiteral("say \"hi\"");
    r.ref2 = QStringLiteral("c");
    r.text2 = kHyphen;
    r.tliRef = QStringLiteral("a Or b");
    r.tliText = QStringLiteral("  \"-\"  ");
    const clsISMOutput w = Worker({r});
    const QString summary = w.CreateScriptSummary(Value::Integer(17));
    EXPECT_TRUE(summary.contains(QStringLiteral(".sLineOutput1 =\"the \"\"TNS\"\" limit\" & fromPrjData.rtfTabChar & \":\" & "
                                                "fromPrjData.rtfTabChar & (a = b) & vbTab & \"(say \"\"hi\"\")\" & fromPrjData.rtfEOL\r\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral(".sLineOutput2 = \"\" & fromPrjData.rtfTabChar & \":\" & fromPrjData.rtfTabChar & (c)")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral(".sReported = a = b\r\n")));
    const QString tli = w.CreateScriptTLI(Value::Integer(17));
    EXPECT_TRUE(tli.contains(QStringLiteral("      fromPrjTs.WriteLine (\"\" & fromPrjData.rtfTabChar  & (a Or b))\r\n")))
        << tli.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("\"\"-\"\"")));
    EXPECT_FALSE(tli.contains(QStringLiteral("\"\"-\"\"")));
}

TEST(IsmOutputScripts, whatCannotBeWrittenGivesTheEmptyTextAndItsReason) {
    Row r;
    r.ref1 = QStringLiteral("1");
    r.tliRef = QStringLiteral("1");
    r.plain = QStringLiteral("1");
    Row breakIn = r;
    breakIn.text1 = QStringLiteral("a\r\nEnd Sub");
    Row breakInRef = r;
    breakInRef.tliRef = QStringLiteral("1\nfromPrjData.sRegion = 2");
    Row breakInCondition = r;
    breakInCondition.condition = QStringLiteral("True\n");
    struct Case {
        const char *name;
        std::vector<Row> rows;
        Value index;
        const char *reason;  // a part of the reason
    };
    const std::vector<Case> cases = {
        {"no row", {}, Value::Integer(1), "no rule row"},
        {"Null position", {r}, Value::Null(), "no text form"},
        {"object position", {r}, Value::Nothing(), "no text form"},
        {"position that is code", {r}, Value::String(QStringLiteral("1) : x = (2")), "not a whole number"},
        {"empty position", {r}, Value::String(QStringLiteral("  ")), "not a whole number"},
        {"line break in a label", {breakIn}, Value::Integer(1), "SummaryOutput_text1 holds a line break"},
        {"line break in a reference", {breakInRef}, Value::Integer(1), "TLIOutput_ref holds a line break"},
        {"line break in a condition", {breakInCondition}, Value::Integer(1), "Condition holds a line break"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const clsISMOutput w = Worker(c.rows);
        const clsISMOutputCalcul reduced = ReducedWorker(c.rows);
        QString why;
        const bool summaryFails = w.CreateScriptSummary(c.index, &why).isEmpty();
        const bool tliFails = w.CreateScriptTLI(c.index).isEmpty();
        const bool reducedFails = reduced.CreateScriptTLI(c.index).isEmpty();
        const bool acdFails = w.CreateScriptforACDAST(c.index).isEmpty();
        const std::string name = c.name;
        if (name == "line break in a label") {
            EXPECT_TRUE(summaryFails);
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
            EXPECT_FALSE(tliFails);  // the order file does not use that label
        } else if (name == "line break in a reference") {
            EXPECT_TRUE(tliFails);
            EXPECT_TRUE(reducedFails);
            EXPECT_FALSE(summaryFails);
        } else {
            EXPECT_TRUE(summaryFails);
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
            EXPECT_TRUE(tliFails);
            EXPECT_TRUE(reducedFails);
            EXPECT_TRUE(acdFails);
        }
    }
    // The reduced worker writes no summary.
    QString why;
    EXPECT_EQ(ReducedWorker({r}).CreateScriptSummary(Value::Integer(1), &why), QString());
    EXPECT_FALSE(why.isEmpty());
}
