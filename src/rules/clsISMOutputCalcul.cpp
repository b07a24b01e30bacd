// clsISMOutputCalcul: the reduced reading, rewriting and order-file procedure of an ISM's rules.
#include "rules/clsISMOutputCalcul.h"

#include "platform/Errors.h"
#include "platform/vb/Strings.h"
#include "rules/IsmOutputRules.h"
#include "rules/RuleTables.h"

#include <utility>

namespace io = rules::ismoutput;

clsISMOutputCalcul::clsISMOutputCalcul() : sharedData_(std::make_shared<clsSharedData>()) {}

bool clsISMOutputCalcul::getISMOutputCalcul(const QString &ISM_Name) {
    colAllOutputCalculPerISM.clear();
    const QString hyphen = io::HyphenLiteral();
    return rules::ReadRuleTable(
        *sharedData_,
        io::RowsQuery(u"ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2"), {ISM_Name},
        [&](const platform::db::Recordset &rows, int i) {
            clsISMOutputCalculDetails r;
            r.ISM_Name = rules::ColumnText(rows, i, u"ISM", hyphen);
            r.Condition = rules::ColumnText(rows, i, u"Condition", hyphen);
            r.Output_TLI_Ref = rules::ColumnText(rows, i, u"TLIOutput_ref", hyphen);
            r.Output_Summary_Ref1 = rules::ColumnText(rows, i, u"SummaryOutput_ref1", hyphen);
            r.Output_Summary_Ref2 = rules::ColumnText(rows, i, u"SummaryOutput_ref2", hyphen);
            r.bMultiOutput = io::IsMultiOutput(r.Output_Summary_Ref1, r.Output_Summary_Ref2);
            colAllOutputCalculPerISM.push_back(std::move(r));
        },
        &lastFailure_);
}

QString clsISMOutputCalcul::CreateScriptSummary(const script::Value &, QString *failure) const {
    if (failure)
        *failure = QStringLiteral("the reduced rules have no summary labels");
    return QString();
}

bool clsISMOutputCalcul::replaceAlias() {
    return rules::Trapped(
        [this] {
            io::RewriteRows(*sharedData_, colAllOutputCalculPerISM,
                            [](clsISMOutputCalculDetails &, const io::RowAliases &) {});
        },
        &lastFailure_);
}

QString clsISMOutputCalcul::CreateScriptTLI(const script::Value &vindex, QString *failure) const {
    try {
        if (colAllOutputCalculPerISM.empty())
            throw io::Refusal{QStringLiteral("no rule row is loaded")};
        const QString index = io::IndexText(vindex);
        const QString &name = colAllOutputCalculPerISM.front().ISM_Name;
        QString text = io::Head(u"ScriptTLI_", io::Code(name, name, u"ISM"));
        for (std::size_t k = 0; k < colAllOutputCalculPerISM.size(); ++k) {
            const clsISMOutputCalculDetails &r = colAllOutputCalculPerISM[k];
            text += io::ConditionLine(static_cast<int>(k), r.Condition, r.ISM_Name);
            text += io::kItemPrefix + index + QStringLiteral(").sReported = ") +
                    vb::Trim(io::Code(r.Output_TLI_Ref, r.ISM_Name, u"TLIOutput_ref")) + io::kCrLf;
        }
        text += io::Tail(u"Error calculating ISM");
        if (failure)
            failure->clear();
        return text;
    } catch (const io::Refusal &r) {
        if (failure)
            *failure = r.reason;
    }
    return QString();
}
