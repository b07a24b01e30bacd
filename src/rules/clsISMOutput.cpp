// clsISMOutput: reading an ISM's output rules, rewriting them, and writing its three procedures.
//
// The body lines each row adds, for the ISM at position 5 (TAB stands for the tab character):
//
//   summary, visible row:
//         fromPrjData.colSystemISMs(5).sLineOutput1 ="<label 1>" & fromPrjData.rtfTabChar & ":" & fromPrjData.rtfTabChar & (<ref 1>) & vbTab & "(<comment>)" & fromPrjData.rtfEOL
//         fromPrjData.colSystemISMs(5).sReported = <ref 1>
//         fromPrjData.colSystemISMs(5).bVisibleInSummary = True
//   summary, hidden row (a comment line in place of the three above):
//   '      fromPrjData.colSystemISMs(5).sLineOutput1= "<label 1>" & ... & fromPrjData.rtfEOL
//   summary, every row (True when ref 1 holds "alloc_" in any letter case):
//         fromPrjData.colSystemISMs(5).bAlwaysCalculate = False
//   summary, a row with a second line (a comment line too when the row is hidden):
//         fromPrjData.colSystemISMs(5).sLineOutput2 = "<label 2>" & ... & (<ref 2>) & ... & fromPrjData.rtfEOL
//   ACD and AST:
//         fromPrjData.colSystemISMs(5).sReported = <plain calculation>
//   order file:
//         fromPrjTs.WriteLine ("<label>" & fromPrjData.rtfTabChar  & (<ref>))
//         fromPrjData.colSystemISMs(5).sReported = <ref>
#include "rules/clsISMOutput.h"

#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/IsmOutputRules.h"
#include "rules/RuleTables.h"

#include <functional>
#include <utility>

namespace io = rules::ismoutput;

namespace {

const QString kColumns = QStringLiteral(
    "ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2, TLIOutput_text, "
    "SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary, Comment, PlainCalculation");

const QString kHiddenItemPrefix = QStringLiteral("'      fromPrjData.colSystemISMs(");
const QString kJoint = QStringLiteral("\" & fromPrjData.rtfTabChar & \":\" & fromPrjData.rtfTabChar & ");
const QString kCommentOpener = QStringLiteral(" & vbTab & \"");
const QString kLineEnd = QStringLiteral("\" & fromPrjData.rtfEOL");
const QString kFileLineOpener = QStringLiteral("      fromPrjTs.WriteLine (\"");
const QString kFileJoint = QStringLiteral("\" & fromPrjData.rtfTabChar  & ");

const QString kSummaryMessage = QStringLiteral("Error printing ISM: Some ISMs may be missing in report");
const QString kFileMessage = QStringLiteral("Error printing ISM");

// A Null VisibleInSummary is False; a number is True when not 0, a text by its Boolean reading.
bool visibleFrom(const platform::db::Value &v) {
    if (v.isNull())
        return false;
    if (v.isNumber())
        return vb::CBool(v.toDouble());
    return vb::CBool(v.toText());
}

// The summary line's value and comment after its label: the tab mark, a colon, the tab mark, the
// value, a TAB and the comment in brackets, then the line-end mark.
QString summaryValue(const clsISMOutputDetails &r, const QString &ref, QStringView member) {
    const QString comment = io::InLiteral(r.Comment, r.ISM_Name, u"Comment");
    const bool bracketed = !comment.isEmpty();
    return kJoint + io::Pasted(ref, r.ISM_Name, member) + kCommentOpener + (bracketed ? QStringLiteral("(") : QString()) +
           comment + (bracketed ? QStringLiteral(")") : QString()) + kLineEnd;
}

QString summaryBody(const clsISMOutputDetails &r, const QString &index) {
    const QString &name = r.ISM_Name;
    const QString text1 = io::InLiteral(r.Output_Summary_Text1, name, u"SummaryOutput_text1");
    QString body;
    if (r.bVisibleInSummary) {
        body += io::kItemPrefix + index + QStringLiteral(").sLineOutput1 =\"") + text1 +
                summaryValue(r, r.Output_Summary_Ref1, u"SummaryOutput_ref1") + io::kCrLf;
        body += io::kItemPrefix + index + QStringLiteral(").sReported = ") +
                vb::Trim(io::Code(r.Output_Summary_Ref1, name, u"SummaryOutput_ref1")) + io::kCrLf;
        body += io::kItemPrefix + index + QStringLiteral(").bVisibleInSummary = True") + io::kCrLf;
    } else {
        body += kHiddenItemPrefix + index + QStringLiteral(").sLineOutput1= \"") + text1 +
                summaryValue(r, r.Output_Summary_Ref1, u"SummaryOutput_ref1") + io::kCrLf;
    }
    const bool alloc = vb::Trim(r.Output_Summary_Ref1).toLower().contains(QStringLiteral("alloc_"));
    body += io::kItemPrefix + index +
            (alloc ? QStringLiteral(").bAlwaysCalculate = True") : QStringLiteral(").bAlwaysCalculate = False")) +
            io::kCrLf;
    if (r.bMultiOutput)
        body += (r.bVisibleInSummary ? io::kItemPrefix : kHiddenItemPrefix) + index +
                QStringLiteral(").sLineOutput2 = \"") + io::InLiteral(r.Output_Summary_Text2, name, u"SummaryOutput_text2") +
                summaryValue(r, r.Output_Summary_Ref2, u"SummaryOutput_ref2") + io::kCrLf;
    return body;
}

QString acdAstBody(const clsISMOutputDetails &r, const QString &index) {
    return io::kItemPrefix + index + QStringLiteral(").sReported = ") +
           vb::Trim(io::Code(r.PlainCalculation, r.ISM_Name, u"PlainCalculation")) + io::kCrLf;
}

QString fileBody(const clsISMOutputDetails &r, const QString &index) {
    const QString &name = r.ISM_Name;
    return kFileLineOpener + io::InLiteral(r.Output_TLI_Text, name, u"TLIOutput_text") + kFileJoint +
           io::Pasted(r.Output_TLI_Ref, name, u"TLIOutput_ref") + QStringLiteral(")") + io::kCrLf + io::kItemPrefix +
           index + QStringLiteral(").sReported = ") + vb::Trim(io::Code(r.Output_TLI_Ref, name, u"TLIOutput_ref")) +
           io::kCrLf;
}

// One procedure over the rows: the head, the chain of conditions with each row's body, the tail.
// A summary procedure clears the ISM's summary outputs before the chain.
QString writeScript(const std::vector<clsISMOutputDetails> &rows, const script::Value &vindex, QStringView prefix,
                    const QString &message, bool clearSummary,
                    const std::function<QString(const clsISMOutputDetails &, const QString &)> &body,
                    QString *failure) {
    try {
        if (rows.empty())
            throw io::Refusal{QStringLiteral("no rule row is loaded")};
        const QString index = io::IndexText(vindex);
        const QString &name = rows.front().ISM_Name;
        QString text = io::Head(prefix, io::Code(name, name, u"ISM"));
        if (clearSummary) {
            text += io::kItemPrefix + index + QStringLiteral(").sLineOutput1 = \"\"") + io::kCrLf;
            text += io::kItemPrefix + index + QStringLiteral(").sLineOutput2 = \"\"") + io::kCrLf;
            text += io::kItemPrefix + index + QStringLiteral(").bVisibleInSummary = False") + io::kCrLf;
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
            text += io::ConditionLine(static_cast<int>(k), rows[k].Condition, rows[k].ISM_Name);
            text += body(rows[k], index);
        }
        text += io::Tail(message);
        if (failure)
            failure->clear();
        return text;
    } catch (const io::Refusal &r) {
        if (failure)
            *failure = r.reason;
    }
    return QString();
}

}  // namespace

clsISMOutput::clsISMOutput() : sharedData_(std::make_shared<clsSharedData>()) {}

bool clsISMOutput::getISMOutput(const QString &ISM_Name) {
    colAllOutputPerISM.clear();
    const QString hyphen = io::HyphenLiteral();
    return rules::ReadRuleTable(
        *sharedData_, io::RowsQuery(kColumns), {ISM_Name},
        [&](const platform::db::Recordset &rows, int i) {
            clsISMOutputDetails r;
            r.ISM_Name = rules::ColumnText(rows, i, u"ISM", hyphen);
            r.Condition = rules::ColumnText(rows, i, u"Condition", hyphen);
            r.Output_TLI_Ref = rules::ColumnText(rows, i, u"TLIOutput_ref", hyphen);
            r.Output_TLI_Text = rules::ColumnText(rows, i, u"TLIOutput_text", hyphen);
            r.Output_Summary_Ref1 = rules::ColumnText(rows, i, u"SummaryOutput_ref1", hyphen);
            r.Output_Summary_Text1 = rules::ColumnText(rows, i, u"SummaryOutput_text1", hyphen);
            r.Output_Summary_Ref2 = rules::ColumnText(rows, i, u"SummaryOutput_ref2", hyphen);
            r.Output_Summary_Text2 = rules::ColumnText(rows, i, u"SummaryOutput_text2", hyphen);
            r.PlainCalculation = rules::ColumnText(rows, i, u"PlainCalculation", hyphen);
            r.bVisibleInSummary = visibleFrom(rows.value(i, u"VisibleInSummary"));
            r.Comment = rules::ColumnText(rows, i, u"Comment");
            r.bMultiOutput = io::IsMultiOutput(r.Output_Summary_Ref1, r.Output_Summary_Ref2);
            colAllOutputPerISM.push_back(std::move(r));
        },
        &lastFailure_);
}

bool clsISMOutput::replaceAlias() {
    return rules::Trapped(
        [this] {
            // The plain calculation takes the aliases of SummaryOutput_ref1.
            io::RewriteRows(*sharedData_, colAllOutputPerISM, [](clsISMOutputDetails &r, const io::RowAliases &a) {
                r.PlainCalculation = io::Rewrite(a.ref1, r.PlainCalculation, a.positions);
            });
        },
        &lastFailure_);
}

QString clsISMOutput::CreateScriptSummary(const script::Value &vindex, QString *failure) const {
    return writeScript(colAllOutputPerISM, vindex, u"ScriptSummary_", kSummaryMessage, true, summaryBody, failure);
}

QString clsISMOutput::CreateScriptforACDAST(const script::Value &vindex, QString *failure) const {
    return writeScript(colAllOutputPerISM, vindex, u"ScriptforACDAST", kSummaryMessage, false, acdAstBody, failure);
}

QString clsISMOutput::CreateScriptTLI(const script::Value &vindex, QString *failure) const {
    return writeScript(colAllOutputPerISM, vindex, u"ScriptTLI_", kFileMessage, false, fileBody, failure);
}
