// clsSharedData: a new object's state, every member reached by its name in any letter case with the
// language's conversions, the helpers of the rule expressions with their edge cases, and the ISM
// collection that scripts write through.
#include "rules/clsSharedData.h"

#include "rules/RulesTestSupport.h"
#include "rules/clsISM.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rulestest::Describe;
using rulestest::Outcome;
using script::Value;

namespace {

Value I(int16_t v) { return Value::Integer(v); }
Value D(double v) { return Value::Double(v); }
Value S(const char *v) { return Value::String(QString::fromUtf8(v)); }
Value B(bool v) { return Value::Boolean(v); }

Outcome Eval(const std::shared_ptr<clsSharedData> &shared, const char *setup, const char *expression) {
    return rulestest::Evaluate({{QStringLiteral("fromPrj"), shared}}, QString::fromUtf8(setup),
                               QString::fromUtf8(expression));
}

// One expression and what it gives: a value, or the number of the error it raises.
struct Case {
    const char *expression;
    Value expected;
    int error = 0;
};

void ExpectCases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        const Outcome o = Eval(std::make_shared<clsSharedData>(), "", c.expression);
        if (c.error == 0) {
            ASSERT_TRUE(std::holds_alternative<Value>(o)) << c.expression << ": " << Describe(o);
            EXPECT_EQ(std::get<Value>(o), c.expected) << c.expression;
        } else {
            ASSERT_TRUE(std::holds_alternative<script::ScriptError>(o)) << c.expression << ": " << Describe(o);
            EXPECT_EQ(std::get<script::ScriptError>(o).number(), c.error) << c.expression;
            EXPECT_EQ(std::get<script::ScriptError>(o).line(), 3) << c.expression;
        }
    }
}

}  // namespace

TEST(clsSharedData, newObjectIsEmptyWithAnEmptyISMCollection) {
    const clsSharedData d;
    ASSERT_TRUE(d.colSystemISMs);
    EXPECT_EQ(d.colSystemISMs->count(), 0);
    for (const QString *text : {&d.rtfTabChar, &d.rtfEOL, &d.sNotAvailableValue, &d.sCurrentReport, &d.sMsgDialogTitle,
                                &d.sDatabaseName, &d.sDatabasePass, &d.LOGFilename, &d.s_TargetRelease,
                                &d.s_operationDescription, &d.FBPRelease_Ref, &d.Sys_Type, &d.Sys_Generic})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(d.Sys_Release, 0.0);
    EXPECT_EQ(d.i_class_sets, 0);
    EXPECT_EQ(d.i_ACDAgentCalculatedTemp, 0);
    EXPECT_FALSE(d.b_GotoFbp);
    EXPECT_FALSE(d.bProceedWithLD22);

    // Objects of two workers do not share anything.
    const clsSharedData other;
    EXPECT_NE(d.colSystemISMs, other.colSystemISMs);
}

TEST(clsSharedData, everyPropertyIsReachedByNameInAnyLetterCase) {
    // Each property written in upper case and read back in lower case; the value read has the
    // property's type whatever the script assigned.
    struct Prop {
        const char *name;
        const char *assigned;
        Value readBack;
    };
    const std::vector<Prop> props = {
        {"i_VMailTotal", "\"12\"", I(12)},           {"Sys_Generic", "19", S("19")},
        {"sSLOTalloc_Analog", "\"40\"", S("40")},    {"sSLOTalloc_Digital", "41", S("41")},
        {"i_IP_set", "1", I(1)},                     {"i_wireless_visitors", "2", I(2)},
        {"i_class_sets", "3.5", I(4)},               {"i_DCS_wireless_set", "4", I(4)},
        {"i_mail_agent", "5", I(5)},                 {"i_pilot_agent", "6", I(6)},
        {"i_acd_IP_set", "7", I(7)},                 {"i_analog_phantom_port", "8", I(8)},
        {"i_unconfig_Wrls", "9", I(9)},              {"i_unconfig_units2000", "10", I(10)},
        {"i_unconfig_units500", "11", I(11)},        {"i_digital_phantom_port", "12", I(12)},
        {"i_analogue_wireless_sets", "13", I(13)},   {"i_acd_analogue_set", "14", I(14)},
        {"i_acd_digital_set", "15", I(15)},          {"i_analogue_set", "16", I(16)},
        {"i_digital_voice_set", "-17", I(-17)},      {"sNotAvailableValue", "\"N/A\"", S("N/A")},
        {"sTNalloc_Digital", "\"a\"", S("a")},       {"sTNalloc_CLASS", "\"b\"", S("b")},
        {"sSLOTalloc_CLASS", "\"c\"", S("c")},       {"sISMalloc_ACDAGENT", "\"d\"", S("d")},
        {"sISMalloc_AST", "\"e\"", S("e")},          {"sTNalloc_Analog", "\"f\"", S("f")},
        {"sCurrentReport", "\"tli\"", S("tli")},     {"sMsgDialogTitle", "\"Trelvane 6.1\"", S("Trelvane 6.1")},
        {"rtfTabChar", "vbTab", S("\t")},            {"rtfEOL", "\"\\par\"", S("\\par")},
        {"sRegion", "\"EUROPE\"", S("EUROPE")},      // LOGFilename and sDatabaseName: read only, below
        {"Sys_Type", "\"Vanta 34C\"", S("Vanta 34C")},
        {"bProceedWithLD22", "-1", B(true)},         {"sSiteLocation", "\"France\"", S("France")},
        {"i_ACDAgentCalculatedTemp", "\"41.5\"", I(42)}, {"s_operationDescription", "\"Up\"", S("Up")},
        {"b_GotoFbp", "\"True\"", B(true)},          {"s_TargetRelease", "25.4", S("25.4")},
        {"FBPRelease_Ref", "2", S("2")},             {"Sys_Release", "\"25.40\"", D(25.4)},
    };
    for (const Prop &p : props) {
        const QString name = QString::fromLatin1(p.name);
        const QString setup = QStringLiteral("FROMPRJ.") + name.toUpper() + QStringLiteral(" = ") + QString::fromLatin1(p.assigned);
        const Outcome o = rulestest::Evaluate({{QStringLiteral("fromPrj"), std::make_shared<clsSharedData>()}}, setup,
                                              QStringLiteral("fromprj.") + name.toLower());
        ASSERT_TRUE(std::holds_alternative<Value>(o)) << p.name << ": " << Describe(o);
        EXPECT_EQ(std::get<Value>(o), p.readBack) << p.name;
    }
}

TEST(clsSharedData, assignmentsConvertToThePropertysTypeOrFail) {
    auto shared = std::make_shared<clsSharedData>();
    struct Bad {
        const char *setup;
        int error;
    };
    const std::vector<Bad> cases = {
        {"fromPrj.i_class_sets = \"abc\"", 13},
        {"fromPrj.i_class_sets = 40000", 6},
        {"fromPrj.Sys_Release = \"N/A\"", 13},
        {"fromPrj.sRegion = Null", 13},
        {"fromPrj.b_GotoFbp = \"yes\"", 13},
        {"Set fromPrj.colSystemISMs = fromPrj", 13},
        {"fromPrj.noSuchMember = 1", 438},
    };
    for (const Bad &c : cases) {
        const Outcome o = Eval(shared, c.setup, "0");
        ASSERT_TRUE(std::holds_alternative<script::ScriptError>(o)) << c.setup;
        EXPECT_EQ(std::get<script::ScriptError>(o).number(), c.error) << c.setup;
        EXPECT_EQ(std::get<script::ScriptError>(o).line(), 2) << c.setup;
    }
    // A failed assignment leaves the property as it was.
    EXPECT_EQ(shared->i_class_sets, 0);
    EXPECT_EQ(shared->Sys_Release, 0.0);
    ASSERT_TRUE(shared->colSystemISMs);
}

TEST(clsSharedData, theDatabasePasswordCanBeSetButNeverReadByAScript) {
    auto shared = std::make_shared<clsSharedData>();
    const Outcome set = Eval(shared, "fromPrj.sDatabasePass = \"secret\"", "1");
    ASSERT_TRUE(std::holds_alternative<Value>(set)) << Describe(set);
    EXPECT_EQ(shared->sDatabasePass, QStringLiteral("secret"));

    const Outcome read = Eval(shared, "", "fromPrj.sDatabasePass");
    ASSERT_TRUE(std::holds_alternative<script::ScriptError>(read)) << Describe(read);
    EXPECT_EQ(std::get<script::ScriptError>(read).number(), 70);
    EXPECT_FALSE(std::get<script::ScriptError>(read).description().contains(QStringLiteral("secret")));
}

TEST(clsSharedData, aScriptReachesOnlyTheFilesOfTheCurrentLoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString workFile = dir.filePath(QStringLiteral("site.tmp"));
    const QString otherFile = dir.filePath(QStringLiteral("other.log"));
    for (const QString &path : {workFile, otherFile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(">LD 22\rREQ SLT\rCLASS TELEPHONES     32767 LEFT 32767 USED 0 \rREQ END\r");
    }
    const QString link = dir.filePath(QStringLiteral("link.tmp"));
    ASSERT_TRUE(QFile::link(workFile, link));
    const QString database = dir.filePath(QStringLiteral("TLScripts61.mdb"));

    // The program sets the paths; a script reads them in any letter case.
    auto shared = std::make_shared<clsSharedData>();
    shared->LOGFilename = workFile;
    shared->sDatabaseName = database;
    const Outcome read = Eval(shared, "", "FROMPRJ.logfilename & \"|\" & fromprj.SDATABASENAME");
    ASSERT_TRUE(std::holds_alternative<Value>(read)) << Describe(read);
    EXPECT_EQ(std::get<Value>(read), Value::String(workFile + u'|' + database));

    // Writing either path, and querying any file but the working copy, is "Permission denied".
    auto quoted = [](const QString &path) { return QStringLiteral("\"") + path + QStringLiteral("\""); };
    const QString query = QStringLiteral("fromPrj.ism_extractSLTEnabledNC(\"CLASS TELEPHONES\", %1)");
    const QString refused[] = {
        QStringLiteral("fromPrj.sDatabaseName = ") + quoted(otherFile),
        QStringLiteral("fromPrj.sDatabaseName = fromPrj.sDatabaseName"),
        QStringLiteral("fromPrj.LOGFilename = ") + quoted(otherFile),
        QStringLiteral("x = ") + query.arg(quoted(otherFile)),
        QStringLiteral("x = ") + query.arg(quoted(dir.filePath(QStringLiteral("sub/../other.log")))),
        QStringLiteral("x = ") + query.arg(quoted(dir.filePath(QStringLiteral("missing.tmp")))),
        QStringLiteral("x = ") + query.arg(QStringLiteral("\"\"")),
        QStringLiteral("x = ") + query.arg(quoted(database)),
    };
    for (const QString &statement : refused) {
        const Outcome o = rulestest::Evaluate({{QStringLiteral("fromPrj"), shared}}, statement, QStringLiteral("0"));
        ASSERT_TRUE(std::holds_alternative<script::ScriptError>(o)) << statement.toStdString() << ": " << Describe(o);
        EXPECT_EQ(std::get<script::ScriptError>(o).number(), 70) << statement.toStdString();
        EXPECT_EQ(std::get<script::ScriptError>(o).description(), QStringLiteral("Permission denied"))
            << statement.toStdString();
        EXPECT_EQ(std::get<script::ScriptError>(o).line(), 2) << statement.toStdString();
    }
    EXPECT_EQ(shared->LOGFilename, workFile);
    EXPECT_EQ(shared->sDatabaseName, database);

    // The working copy however its path is written: the script gets what the program's own call
    // gives (the value, or the query's own error). The program's call is not limited: it reads
    // another file as well.
    auto programCall = [&](const QString &path) -> Outcome {
        try {
            return Value::Integer(shared->ism_extractSLTEnabledNC(QStringLiteral("CLASS TELEPHONES"), path));
        } catch (const platform::Error &e) {
            return script::ScriptError(script::ScriptError::Kind::Runtime, e.number(), e.description(), e.source(),
                                       0, 0, QString());
        }
    };
    auto sameOutcome = [](const Outcome &a, const Outcome &b) {
        if (a.index() != b.index())
            return false;
        if (const auto *v = std::get_if<Value>(&a))
            return *v == std::get<Value>(b);
        return std::get<script::ScriptError>(a).number() == std::get<script::ScriptError>(b).number();
    };
    const Outcome direct = programCall(workFile);
    EXPECT_TRUE(sameOutcome(programCall(otherFile), direct)) << Describe(programCall(otherFile));
    for (const QString &path : {workFile, dir.filePath(QStringLiteral("./site.tmp")), link}) {
        const Outcome o = rulestest::Evaluate({{QStringLiteral("fromPrj"), shared}}, QString(), query.arg(quoted(path)));
        EXPECT_TRUE(sameOutcome(o, direct)) << path.toStdString() << ": " << Describe(o) << " / " << Describe(direct);
    }

    // Once the program names other files, scripts see those.
    shared->LOGFilename = otherFile;
    shared->sDatabaseName = otherFile;
    const Outcome moved = Eval(shared, "", "fromPrj.LOGFilename = fromPrj.sDatabaseName");
    ASSERT_TRUE(std::holds_alternative<Value>(moved)) << Describe(moved);
    EXPECT_EQ(std::get<Value>(moved), Value::Boolean(true));
}

TEST(clsSharedData, str2IntAndOverwriteKeepTheirArgumentsValues) {
    ExpectCases({
        {"fromPrj.Str2Int(\"12\")", S("12")},  // a numeric text stays a text
        {"fromPrj.Str2Int(7)", I(7)},
        {"fromPrj.Str2Int(\" -1.5E2 \")", S(" -1.5E2 ")},
        {"fromPrj.Str2Int(\"1,000\")", S("1,000")},
        {"fromPrj.Str2Int(True)", B(true)},
        {"fromPrj.Str2Int(Empty)", Value()},
        {"fromPrj.Str2Int(\"abc\")", S("0")},
        {"fromPrj.Str2Int(\"\")", S("0")},
        {"fromPrj.Str2Int(\"N/A\")", S("0")},
        {"fromPrj.Str2Int(Null)", S("0")},
        {"fromPrj.overwrite(\"5\", \"\")", S("5")},
        {"fromPrj.overwrite(\"5\", \"   \")", S("5")},
        {"fromPrj.overwrite(\"5\", Empty)", S("5")},
        {"fromPrj.overwrite(\"5\", \" 7 \")", S(" 7 ")},
        {"fromPrj.overwrite(\"5\", 0)", I(0)},
        {"fromPrj.overwrite(\"5\", Null)", Value::Null()},
        {"fromPrj.overwrite(12, vbTab)", S("\t")},  // only blanks count as blank
        {"fromPrj.Str2Int()", Value(), 450},
    });
}

TEST(clsSharedData, minMaxAndPreferedCompareWithTheLeadingNumber) {
    ExpectCases({
        {"fromPrj.getMinOf(\"12\", 7)", S("7")},
        {"fromPrj.getMinOf(\" 7 \", 7)", S("7")},  // equal keeps the first argument, trimmed
        {"fromPrj.getMinOf(\"N/A\", 5)", S("N/A")},
        {"fromPrj.getMinOf(\"N/A\", -1)", S("-1")},
        {"fromPrj.getMinOf(\"3\", 2.5)", S("2")},  // a Long argument rounds half to even
        {"fromPrj.getMinOf(\"12\", \"abc\")", Value(), 13},
        {"fromPrj.getMinOf(Null, 1)", Value(), 13},
        {"fromPrj.getMaxOf(\" 12\", 7)", S(" 12")},
        {"fromPrj.getMaxOf(\"7\", 7)", S("7")},
        {"fromPrj.getMaxOf(\"abc\", 3)", S("3")},
        {"fromPrj.getMaxOf(\"abc\", -3)", S("abc")},
        {"fromPrj.getMaxOf(\"1\", 3000000000)", Value(), 6},
        {"fromPrj.getPrefered(\"N/A\", \"5\")", S("5")},
        {"fromPrj.getPrefered(\"n/a\", \"5\")", S("n/a")},
        {"fromPrj.getPrefered(\" N/A\", \"5\")", S(" N/A")},
        {"fromPrj.getPrefered(\"\", \"5\")", S("")},
        {"fromPrj.getPrefered(4, 5)", S("4")},
    });
}

TEST(clsSharedData, roundUpSumAndIIFzero) {
    ExpectCases({
        {"fromPrj.getRoundUp(45, 10)", S("50")},
        {"fromPrj.getRoundUp(\"40\", \"10\")", S("40")},
        {"fromPrj.getRoundUp(\"40.4\", \"10\")", S("40.4")},  // 40 is a multiple of 10: as given
        {"fromPrj.getRoundUp(\"45.6\", \"10\")", S("50")},    // 46 is not
        {"fromPrj.getRoundUp(\"0\", \"8\")", S("0")},
        {"fromPrj.getRoundUp(\"-5\", \"4\")", S("0")},
        {"fromPrj.getRoundUp(\"7\", \"2.5\")", S("10")},  // tested with 2, multiplied by 2.5
        {"fromPrj.getRoundUp(\"5\", \"0\")", Value(), 11},
        {"fromPrj.getRoundUp(\"5\", \"0.4\")", Value(), 11},
        {"fromPrj.getRoundUp(\"3000000000\", \"10\")", Value(), 6},
        {"fromPrj.getRoundUp(\"-2147483648\", \"-1\")", S("-2147483648")},
        {"fromPrj.getSum(\"\", \"\")", S("0")},
        {"fromPrj.getSum(3, 4)", S("7")},
        {"fromPrj.getSum(\"1.5\", \"2\")", S("3.5")},
        {"fromPrj.getSum(\"0.1\", \"0.2\")", S("0.3")},
        {"fromPrj.getSum(\"N/A\", \" 1 2\")", S("12")},
        {"fromPrj.getSum(\"-1.25\", \"0.25\")", S("-1")},
        {"fromPrj.getSum(\"1E308\", \"1E308\")", Value(), 6},
        {"fromPrj.IIFzero(\"0\", \"t\", \"f\")", S("t")},
        {"fromPrj.IIFzero(\"\", \"t\", \"f\")", S("t")},
        {"fromPrj.IIFzero(\"abc\", \"t\", \"f\")", S("t")},
        {"fromPrj.IIFzero(\"0.5\", \"t\", \"f\")", S("f")},
        {"fromPrj.IIFzero(\"N/A\", 1, 2)", S("1")},
    });
}

TEST(clsSharedData, helpersAnswerTheSameWhenCalledFromTheProgram) {
    EXPECT_EQ(clsSharedData::getMinOf(QStringLiteral(" 7 "), 7), QStringLiteral("7"));
    EXPECT_EQ(clsSharedData::getMaxOf(QStringLiteral(" 12"), 7), QStringLiteral(" 12"));
    EXPECT_EQ(clsSharedData::getRoundUp(QStringLiteral("45.6"), QStringLiteral("10")), QStringLiteral("50"));
    EXPECT_EQ(clsSharedData::getSum(QStringLiteral("1.5"), QStringLiteral("2")), QStringLiteral("3.5"));
    EXPECT_EQ(clsSharedData::Str2Int(S("12")), S("12"));
    try {
        clsSharedData::getRoundUp(QStringLiteral("5"), QStringLiteral("0"));
        ADD_FAILURE() << "division by zero expected";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), 11);
        EXPECT_EQ(e.description(), QStringLiteral("Division by zero"));
    }
}

TEST(clsSharedData, scriptsWriteTheProgramsOwnISMObjectsByPosition) {
    // The program adds its 27 ISMs in index order: item n is gaISMs[n - 1].
    std::vector<std::shared_ptr<clsISM>> gaISMs;
    auto shared = std::make_shared<clsSharedData>();
    for (int i = 0; i < 27; ++i) {
        gaISMs.push_back(std::make_shared<clsISM>());
        gaISMs.back()->sName = QStringLiteral("ISM %1").arg(i);
        shared->colSystemISMs->append(gaISMs.back());
    }
    const Outcome o = Eval(shared,
                           "fromPrj.colSystemISMs(3).sReported = fromPrj.getSum(\"40\", 2)\r\n"
                           "fromPrj.COLSYSTEMISMS(3).BVISIBLEINSUMMARY = True\r\n"
                           "fromPrj.colSystemISMs(27).sLineOutput1 = \"line\" & fromPrj.rtfTabChar",
                           "fromPrj.colSystemISMs(1).sName & \"/\" & fromPrj.colSystemISMs.Count");
    ASSERT_TRUE(std::holds_alternative<Value>(o)) << Describe(o);
    EXPECT_EQ(std::get<Value>(o), S("ISM 0/27"));
    EXPECT_EQ(gaISMs[2]->sReported, QStringLiteral("42"));
    EXPECT_TRUE(gaISMs[2]->bVisibleInSummary);
    EXPECT_EQ(gaISMs[26]->sLineOutput1, QStringLiteral("line"));

    const Outcome beyond = Eval(shared, "", "fromPrj.colSystemISMs(28).sName");
    ASSERT_TRUE(std::holds_alternative<script::ScriptError>(beyond));
    EXPECT_EQ(std::get<script::ScriptError>(beyond).number(), 9);
}
