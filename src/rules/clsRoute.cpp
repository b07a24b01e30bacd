// clsRoute: reading the route rows, rewriting them with their aliases, and writing "ScriptRoutes".
//
// The script has this shape (TAB indents the assignments, blanks the question blocks, every line
// ends with CR LF, and an empty line follows each target written):
//
//   Sub ScriptRoutes()
//   Dim ret
//   If <condition> Then                         single target
//   <TAB x4>fromPrj.s_TargetRelease = "25.40"
//   <TAB x4>fromPrj.b_GotoFbp = True
//   <TAB x4>fromPrj.s_operationDescription = "Upgrade to Release 25.40"
//   <TAB x4>fromPrj.bProceedWithLD22 = False
//
//   ElseIf <condition> Then                     two targets: a Yes/No question
//              ret = MsgBox("<question>", vbYesNo + vbQuestion, fromprj.sMsgDialogTitle)
//              If ret = vbYes then
//   <target 1>
//              Else
//   <target 2>
//              End If
//   Else
//   <TAB>MsgBox "Upgrade route not supported"
//   End if
//   End Sub
//
// A nested route (Target2 names a subcondition row) asks its own question and, on No, the
// subcondition row's question, which chooses between that row's two targets. A target "LD22" is
// written as the single line fromPrj.bProceedWithLD22 = True.
#include "rules/clsRoute.h"

#include "platform/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Strings.h"
#include "rules/RuleTables.h"

#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLD22 = QStringLiteral("LD22");

// The route query: highest priority first, rows of equal priority in the order of the table.
const QString kRoutesQuery = QStringLiteral(
    "select Priority,Condition,Question,GoToFBP1,GoToFBP2,Target1,Target2,Operation1,Operation2 "
    "from UPG_ROUTES order by Priority desc, rowid");
// The aliases of one column, in the order of the table; the column name is compared without
// regard to letter case.
const QString kRouteAliasQuery = QStringLiteral(
    "select \"COLUMN\",OLD_WORD,NEW_WORD from ALIAS_UPGRADE_ROUTES "
    "where \"COLUMN\" = ? collate nocase order by rowid");

// Why a script cannot be written.
struct Refusal {
    QString reason;
};

// Writes "ScriptRoutes" from the route rows.
class RouteScriptWriter {
public:
    explicit RouteScriptWriter(const std::vector<clsRouteDetails> &rows) : rows_(rows) {}

    QString write() {
        out_ = QStringLiteral("Sub ScriptRoutes()") + kCrLf + QStringLiteral("Dim ret") + kCrLf;
        bool first = true;
        for (const clsRouteDetails &r : rows_) {
            if (r.isSubcondition())
                continue;
            out_ += (first ? QStringLiteral("If ") : QStringLiteral("ElseIf ")) +
                    code(r, r.Condition, u"Condition") + QStringLiteral(" Then") + kCrLf;
            first = false;
            if (clsRouteDetails::IsSubconditionLabel(r.Target2))
                nested(r, subconditionOf(r));
            else if (r.MultiChoice)
                twoTargets(r);
            else
                singleTarget(r);
        }
        out_ += QStringLiteral("Else") + kCrLf + QStringLiteral("\tMsgBox \"Upgrade route not supported\"") + kCrLf +
                QStringLiteral("End if") + kCrLf + QStringLiteral("End Sub") + kCrLf;
        return out_;
    }

private:
    static QString tabs(int n) { return QString(n, u'\t'); }

    // The 1-based position of a row in priority order, for the refusals.
    int positionOf(const clsRouteDetails &r) const { return static_cast<int>(&r - rows_.data()) + 1; }

    // A row value written into the script as it is: a line break would end the script line and
    // let the rest of the value run as a statement of its own, so it is refused.
    QString code(const clsRouteDetails &r, const QString &value, QStringView column) const {
        if (value.contains(u'\r') || value.contains(u'\n'))
            throw Refusal{
                QStringLiteral("row %1 of the upgrade routes (highest priority first): its %2 holds a line break")
                    .arg(positionOf(r))
                    .arg(column)};
        return value;
    }

    // A row value written inside a script string: quoted, its own double quotes doubled.
    QString literal(const clsRouteDetails &r, const QString &value, QStringView column) const {
        QString text = code(r, value, column);
        text.replace(u'"', QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }

    // The row whose Condition is exactly the nested route's Target2 label: the first such row.
    const clsRouteDetails &subconditionOf(const clsRouteDetails &r) const {
        for (const clsRouteDetails &s : rows_)
            if (s.Condition == r.Target2)
                return s;
        throw Refusal{QStringLiteral("row %1 of the upgrade routes (highest priority first) names the subcondition "
                                     "\"%2\", which no row holds")
                          .arg(positionOf(r))
                          .arg(r.Target2)};
    }

    // The four results of target k (1 or 2) of a row; an empty GoToFBP is written False, since
    // the assignment would not compile without a value.
    void assignments(const clsRouteDetails &r, int k, int indent) {
        const QString &target = k == 1 ? r.Target1 : r.Target2;
        const QString &gotoFbp = k == 1 ? r.GoToFBP1 : r.GoToFBP2;
        const QString &operation = k == 1 ? r.Operation1 : r.Operation2;
        const QString n = QString::number(k);
        const QString fbp = vb::Trim(gotoFbp).isEmpty() ? QStringLiteral("False")
                                                         : code(r, gotoFbp, QStringLiteral("GoToFBP") + n);
        out_ += tabs(indent) + QStringLiteral("fromPrj.s_TargetRelease = ") +
                literal(r, target, QStringLiteral("Target") + n) + kCrLf;
        out_ += tabs(indent) + QStringLiteral("fromPrj.b_GotoFbp = ") + fbp + kCrLf;
        out_ += tabs(indent) + QStringLiteral("fromPrj.s_operationDescription = ") +
                literal(r, operation, QStringLiteral("Operation") + n) + kCrLf;
        out_ += tabs(indent) + QStringLiteral("fromPrj.bProceedWithLD22 = False") + kCrLf;
    }

    // Target k of a row: the LD22 line when the target is exactly "LD22", else its assignments;
    // then the empty line.
    void target(const clsRouteDetails &r, int k, int blockIndent, int ld22Indent) {
        if ((k == 1 ? r.Target1 : r.Target2) == kLD22)
            out_ += tabs(ld22Indent) + QStringLiteral("fromPrj.bProceedWithLD22 = True") + kCrLf;
        else
            assignments(r, k, blockIndent);
        out_ += kCrLf;
    }

    void question(const clsRouteDetails &r, int blanks) {
        out_ += QString(blanks, u' ') + QStringLiteral("ret = MsgBox(") + literal(r, r.Question, u"Question") +
                QStringLiteral(", vbYesNo + vbQuestion, fromprj.sMsgDialogTitle)") + kCrLf;
        out_ += QString(blanks, u' ') + QStringLiteral("If ret = vbYes then") + kCrLf;
    }

    // A route with one target: the target that is set (the first when both are empty).
    void singleTarget(const clsRouteDetails &r) {
        target(r, r.Target1.isEmpty() && !r.Target2.isEmpty() ? 2 : 1, 4, 4);
    }

    void twoTargets(const clsRouteDetails &r) {
        question(r, 11);
        target(r, 1, 4, 4);
        out_ += QStringLiteral("           Else") + kCrLf;
        target(r, 2, 4, 4);
        out_ += QStringLiteral("           End If") + kCrLf;
    }

    void nested(const clsRouteDetails &r, const clsRouteDetails &s) {
        question(r, 11);
        target(r, 1, 4, 5);
        out_ += QStringLiteral("           Else") + kCrLf;
        question(s, 15);
        target(s, 1, 5, 5);
        out_ += QStringLiteral("               Else") + kCrLf;
        target(s, 2, 5, 5);
        out_ += QStringLiteral("                End If") + kCrLf;
        out_ += QStringLiteral("           End if") + kCrLf;
    }

    const std::vector<clsRouteDetails> &rows_;
    QString out_;
};

// Every alias of a column applied to a text, in table order, each on the text the ones before
// it produced. A Null word cannot be applied.
QString applyAliases(const platform::db::Recordset &aliases, QString text) {
    for (int i = 0; i < aliases.count(); ++i) {
        const platform::db::Value &oldWord = aliases.value(i, u"OLD_WORD");
        const platform::db::Value &newWord = aliases.value(i, u"NEW_WORD");
        if (oldWord.isNull() || newWord.isNull()) {
            const QString column = oldWord.isNull() ? QStringLiteral("OLD_WORD") : QStringLiteral("NEW_WORD");
            throw platform::VbError(platform::vberr::kInvalidUseOfNull,
                                    QStringLiteral("Invalid use of Null: an alias of ALIAS_UPGRADE_ROUTES has no %1").arg(column));
        }
        text = vb::Replace(text, oldWord.toText(), newWord.toText());
    }
    return text;
}

}  // namespace

clsRoute::clsRoute() : sharedData_(std::make_shared<clsSharedData>()) {}

bool clsRoute::getRoutes() {
    return rules::ReadRuleTable(
        *sharedData_, kRoutesQuery, {},
        [this](const platform::db::Recordset &rows, int i) {
            clsRouteDetails r;
            r.Condition = rules::ColumnText(rows, i, u"Condition");
            r.Question = rules::ColumnText(rows, i, u"Question");
            r.Target1 = rules::ColumnText(rows, i, u"Target1");
            r.Target2 = rules::ColumnText(rows, i, u"Target2");
            r.GoToFBP1 = rules::ColumnText(rows, i, u"GoToFBP1");
            r.GoToFBP2 = rules::ColumnText(rows, i, u"GoToFBP2");
            r.Operation1 = rules::ColumnText(rows, i, u"Operation1");
            r.Operation2 = rules::ColumnText(rows, i, u"Operation2");
            r.MultiChoice = clsRouteDetails::IsMultiChoice(r.Target1, r.Target2);
            colAllRoutes.push_back(std::move(r));
        },
        &lastFailure_);
}

bool clsRoute::replaceAlias() {
    return rules::Trapped(
        [this] {
            rules::RulesDatabase db(*sharedData_);
            const platform::db::Recordset conditionAliases = db.query(kRouteAliasQuery, {QStringLiteral("Condition")});
            const platform::db::Recordset questionAliases = db.query(kRouteAliasQuery, {QStringLiteral("Question")});
            for (clsRouteDetails &r : colAllRoutes) {
                r.Condition = applyAliases(conditionAliases, r.Condition);
                r.Question = applyAliases(questionAliases, r.Question);
            }
        },
        &lastFailure_);
}

QString clsRoute::CreateScript(QString *failure) const {
    try {
        QString script = RouteScriptWriter(colAllRoutes).write();
        if (failure)
            failure->clear();
        return script;
    } catch (const Refusal &r) {
        if (failure)
            *failure = r.reason;
    }
    return QString();
}
