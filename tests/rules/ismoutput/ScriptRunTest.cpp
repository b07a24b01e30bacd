// The ISM output procedures read from a real rules database, rewritten, written and run in the
// script host against the program's ISM objects and a recording text stream, as the output paths
// run them: what they set on the ISM objects and what they write.
#include "IsmOutputTestSupport.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "rules/RulesTestSupport.h"
#include "rules/clsISMOutput.h"
#include "rules/clsISMOutputCalcul.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ismoutputtest::kOutputColumns;
using script::Value;

constexpr int kTnsPosition = 17;
constexpr int kAstPosition = 16;

// TNS: hidden while the LOG holds no limit, else two lines; AST: the allocation when there is
// one. THIS is the rules' own ISM object.
const QString kRules =
    kOutputColumns +
    QStringLiteral(
        "('TNS', 20, 'THIS.sTotal = \"N/A\"', 'fromPrjData.sNotAvailableValue', 'fromPrjData.sTNalloc_Digital', "
        "'THIS.sUsed', 'TNS', 'TNs limit', 'TNs in use', 0, NULL, NULL),"
        "('TNS', 10, 'True', 'THIS.sTotal', 'THIS.sTotal', 'THIS.sUsed', 'TNS', 'TNs \"limit\"', 'TNs in use', 1, "
        "'LD \"22\"', NULL),"
        "('AST', 20, 'fromPrjData.sISMalloc_AST <> \"0\"', 'fromPrjData.getSum(THIS.sTotal, fromPrjData.sISMalloc_AST)', "
        "'THIS.sUsed = \"0\"', NULL, NULL, NULL, NULL, 1, NULL, 'fromPrjData.getSum(THIS.sTotal, fromPrjData.sISMalloc_AST)'),"
        "('AST', 10, 'True', 'THIS.sTotal', 'THIS.sUsed = \"0\"', NULL, 'AST', NULL, NULL, 1, NULL, 'THIS.sTotal'),"
        "('PCA', 10, 'THIS.sTotal = \"never\"', '1', '1', NULL, 'PCA', 'PCA', NULL, 1, NULL, '1');"
        "INSERT INTO ALIAS_OUTPUT_ISM (\"COLUMN\", OLD_WORD, NEW_WORD) VALUES "
        "('SummaryOutput_ref1', 'THIS', 'fromPrjData.colSystemISMs(currentSLTIndex)'),"
        "('SummaryOutput_ref2', 'THIS', 'fromPrjData.colSystemISMs(currentSLTIndex)'),"
        "('TLIOutput_ref', 'THIS', 'fromPrjData.colSystemISMs(currentSLTIndex)'),"
        "('Condition', 'THIS', 'fromPrjData.colSystemISMs(currentSLTIndex)');");

enum class Kind { Summary, AcdAst, Tli, ReducedTli };

// The loaded system and one output run after the other, each in a fresh host.
class IsmOutputRun : public ::testing::Test {
protected:
    void SetUp() override {
        db = rulestest::RulesDatabase(dir, kRules);
        isms = ismoutputtest::IsmObjects();
        isms[16]->sTotal = QStringLiteral("32767");
        isms[16]->sUsed = QStringLiteral("1667");
        isms[15]->sTotal = QStringLiteral("5000");
        isms[15]->sUsed = QStringLiteral("0");
    }

    // Reads, rewrites, writes and runs the procedure of one kind for the ISM at a position, with
    // the members the summary (or the order file) sets; returns the procedure's text.
    QString run(Kind kind, const QString &ism, int position, const QString &allocAst = QStringLiteral("0")) {
        clsISMOutput full;
        clsISMOutputCalcul reduced;
        clsSharedData &shared = kind == Kind::ReducedTli ? *reduced.SharedData() : *full.SharedData();
        shared.sDatabaseName = db;
        ismoutputtest::Hand(shared, isms);
        QString text, why;
        if (kind == Kind::ReducedTli) {
            EXPECT_TRUE(reduced.getISMOutputCalcul(ism)) << reduced.lastFailure().toStdString();
            EXPECT_TRUE(reduced.replaceAlias()) << reduced.lastFailure().toStdString();
            text = reduced.CreateScriptTLI(Value::Integer(static_cast<int16_t>(position)), &why);
        } else {
            EXPECT_TRUE(full.getISMOutput(ism)) << full.lastFailure().toStdString();
            EXPECT_TRUE(full.replaceAlias()) << full.lastFailure().toStdString();
            const Value index = Value::Integer(static_cast<int16_t>(position));
            text = kind == Kind::Summary  ? full.CreateScriptSummary(index, &why)
                   : kind == Kind::AcdAst ? full.CreateScriptforACDAST(index, &why)
                                          : full.CreateScriptTLI(index, &why);
        }
        EXPECT_FALSE(text.isEmpty()) << why.toStdString();
        const bool summary = kind == Kind::Summary || kind == Kind::AcdAst;
        shared.sCurrentReport = summary ? QStringLiteral("Summary") : QStringLiteral("tli");
        shared.sNotAvailableValue = summary ? QStringLiteral("N/A") : QStringLiteral("0");
        shared.rtfEOL = summary ? QStringLiteral("\\par") : QStringLiteral("\r");
        shared.rtfTabChar = summary ? QStringLiteral("\\tab ") : QStringLiteral("\t");
        shared.sTNalloc_Digital = QStringLiteral("12");
        shared.sISMalloc_AST = allocAst;

        QString compact = ism;
        compact.remove(u' ').remove(u'.');
        const QString prefix = kind == Kind::Summary  ? QStringLiteral("ScriptSummary_")
                               : kind == Kind::AcdAst ? QStringLiteral("ScriptforACDAST")
                                                      : QStringLiteral("ScriptTLI_");
        host.reset();
        host.setAllowUI(true);
        host.addObject(QStringLiteral("fromPrjData"), kind == Kind::ReducedTli ? reduced.SharedData() : full.SharedData());
        if (kind == Kind::Tli || kind == Kind::Summary)
            host.addObject(QStringLiteral("fromPrjTs"), stream);
        host.addCode(text);
        host.run(prefix + compact);
        return text;
    }

    QTemporaryDir dir;
    QString db;
    std::vector<std::shared_ptr<clsISM>> isms;
    std::shared_ptr<rulestest::RecordingTextStream> stream = std::make_shared<rulestest::RecordingTextStream>();
    script::Host host;
    testsupport::ScriptedPrompter prompter;  // no script may show a box
};

}  // namespace

TEST_F(IsmOutputRun, summarySetsTheLinesTheValueAndTheFlags) {
    clsISM &tns = *isms[16];
    run(Kind::Summary, QStringLiteral("TNS"), kTnsPosition);
    EXPECT_EQ(tns.sLineOutput1, QStringLiteral("TNs \"limit\"\\tab :\\tab 32767\t(LD \"22\")\\par"));
    EXPECT_EQ(tns.sLineOutput2, QStringLiteral("TNs in use\\tab :\\tab 1667\t(LD \"22\")\\par"));
    EXPECT_EQ(tns.sReported, QStringLiteral("32767"));
    EXPECT_TRUE(tns.bVisibleInSummary);
    EXPECT_FALSE(tns.bAlwaysCalculate);
    EXPECT_TRUE(stream->lines.isEmpty());

    // The limit disappears: the hidden row applies, sets only the flag, and no line of the run
    // before stays behind.
    tns.sTotal = QStringLiteral("N/A");
    run(Kind::Summary, QStringLiteral("TNS"), kTnsPosition);
    EXPECT_EQ(tns.sLineOutput1, QString());
    EXPECT_EQ(tns.sLineOutput2, QString());
    EXPECT_FALSE(tns.bVisibleInSummary);
    EXPECT_TRUE(tns.bAlwaysCalculate);  // its reference is an allocation
    EXPECT_EQ(tns.sReported, QStringLiteral("32767"));
    // No other object was touched.
    for (std::size_t i = 0; i < isms.size(); ++i) {
        if (i != 16) {
            EXPECT_TRUE(isms[i]->sLineOutput1.isEmpty() && isms[i]->sReported.isEmpty()) << i;
        }
    }
}

// A Null label shows as no label, and a reference that is a comparison shows its result.
TEST_F(IsmOutputRun, aNullLabelAndAComparisonReferenceGiveAWholeLine) {
    clsISM &ast = *isms[15];
    run(Kind::Summary, QStringLiteral("AST"), kAstPosition);
    EXPECT_EQ(ast.sLineOutput1, QStringLiteral("\\tab :\\tab True\t\\par"));
    EXPECT_EQ(ast.sReported, QStringLiteral("True"));
    ast.sUsed = QStringLiteral("7");
    run(Kind::Summary, QStringLiteral("AST"), kAstPosition);
    EXPECT_EQ(ast.sLineOutput1, QStringLiteral("\\tab :\\tab False\t\\par"));
}

TEST_F(IsmOutputRun, orderFileLineAndReportedValues) {
    run(Kind::Tli, QStringLiteral("TNS"), kTnsPosition);
    EXPECT_EQ(stream->lines, QStringList{QStringLiteral("TNS\t32767")});
    EXPECT_EQ(isms[16]->sReported, QStringLiteral("32767"));
    // Without a label the line is the tab mark and the value.
    run(Kind::Tli, QStringLiteral("AST"), kAstPosition, QStringLiteral("5"));
    EXPECT_EQ(stream->lines, QStringList({QStringLiteral("TNS\t32767"), QStringLiteral("\t5005")}));
    EXPECT_EQ(isms[15]->sReported, QStringLiteral("5005"));

    // The reduced procedure only reports the value.
    isms[16]->sReported.clear();
    run(Kind::ReducedTli, QStringLiteral("TNS"), kTnsPosition);
    EXPECT_EQ(isms[16]->sReported, QStringLiteral("32767"));
    isms[16]->sTotal = QStringLiteral("N/A");
    run(Kind::ReducedTli, QStringLiteral("TNS"), kTnsPosition);
    EXPECT_EQ(isms[16]->sReported, QStringLiteral("0"));
    EXPECT_EQ(stream->lines.size(), 2);

    // The ACD and AST procedure reports the plain calculation at the position it is given.
    run(Kind::AcdAst, QStringLiteral("AST"), kAstPosition, QStringLiteral("0"));
    EXPECT_EQ(isms[15]->sReported, QStringLiteral("5000"));
    run(Kind::AcdAst, QStringLiteral("AST"), kAstPosition, QStringLiteral("20"));
    EXPECT_EQ(isms[15]->sReported, QStringLiteral("5020"));
}

// When no row applies the procedure shows its message box, sets nothing and ends normally, so the
// caller goes on with the next ISM.
TEST_F(IsmOutputRun, aRunInWhichNoRowAppliesShowsItsMessageAndEnds) {
    const struct {
        Kind kind;
        const char *message;
    } cases[] = {
        {Kind::Summary, "Error printing ISM: Some ISMs may be missing in report"},
        {Kind::AcdAst, "Error printing ISM: Some ISMs may be missing in report"},
        {Kind::Tli, "Error printing ISM"},
        {Kind::ReducedTli, "Error calculating ISM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        testsupport::ScriptedPrompter boxes;
        boxes.answer(platform::Answer::OK, QString::fromLatin1(c.message));
        isms[19]->sReported = QStringLiteral("kept");
        EXPECT_NO_THROW(run(c.kind, QStringLiteral("PCA"), 20));
        boxes.verifyAllUsed();
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes.messages()[0].buttons, platform::Buttons::OK);
        EXPECT_EQ(isms[19]->sReported, QStringLiteral("kept"));
    }
    EXPECT_TRUE(stream->lines.isEmpty());
}
