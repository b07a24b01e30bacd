// What the two ISM output workers (clsISMOutput and its reduced twin clsISMOutputCalcul) share:
// the reading of ISM_OUTPUT and ALIAS_OUTPUT_ISM, the rewriting of a rule expression with its
// aliases and the SLT index tokens, and the pieces of the procedures they write.
//
// The SLT index tokens are four words a rule expression may hold to address an ISM object by its
// position in the shared-data object's colSystemISMs:
//
//   currentSLTIndex               the ISM whose rules are loaded
//   SLTIndexForWirelessVisitors   the ISM "WIRELESS VISITORS"
//   SLTIndexForDECTVisitors       the ISM "DECT VISITOR USERS"
//   SLTIndexForACDAGENT           the ISM "ACD AGENTS"
//
// A procedure is one If/ElseIf chain over the rule rows, highest priority first, between a head
// and a tail every generator writes alike:
//
//   Sub ScriptTLI_IPPEERH323TRUNKS()
//   Dim i, j
//   Dim vOut
//   Title = "title of the programm"
//   If <condition> Then
//         <body of the row>
//   ElseIf <condition> Then
//         <body of the row>
//   Else
//   <TAB>MsgBox "Error printing ISM"
//   End if
//   End Sub
//
// When no row applies the procedure shows its generator's message (through the program's prompter,
// the host allowing a user interface), sets nothing and ends; the caller goes on.
#pragma once

#include "platform/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/script/Variant.h"
#include "rules/RuleTables.h"
#include "rules/clsSharedData.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace script {
class Collection;
}

namespace rules::ismoutput {

// What a Null text column of ISM_OUTPUT reads as: the script literal of a hyphen ("-" with its
// quotes), so that a missing expression shows a hyphen.
QString HyphenLiteral();
// Whether a text is the hyphen literal once its blanks are trimmed.
bool IsHyphenLiteral(QStringView text);
// A row has a second summary value when both trimmed references differ from the hyphen literal.
bool IsMultiOutput(const QString &ref1, const QString &ref2);

// The rows of one ISM, highest priority first, equal priorities in table order; the ISM name is
// compared without regard to letter case. The column list is the reader's own.
QString RowsQuery(QStringView columns);
// The aliases of one ISM_OUTPUT column, in table order (the column named without regard to case).
QString AliasQuery();

// The 1-based positions the SLT index tokens stand for.
struct TokenPositions {
    int16_t current = 0;
    int16_t wirelessVisitors = 0;
    int16_t dectVisitors = 0;
    int16_t acdAgents = 0;
};
// Looks the four positions up in the collection (names compared in upper case, the first match;
// no match gives the count plus one). Throws "Ism not found" (kIsmNotFound) when the ISM whose
// rules are loaded is not there.
TokenPositions LookUpPositions(const std::shared_ptr<script::Collection> &isms, const QString &currentIsm);

// A rule expression rewritten: each alias row in order replaces every occurrence of its OLD_WORD
// by its NEW_WORD, and the tokens are replaced after each alias row and once more at the end, so a
// column without alias rows has its tokens replaced too. Letter case counts. A Null word throws.
QString Rewrite(const platform::db::Recordset &aliases, QString text, const TokenPositions &positions);

// The alias selections of the four rewritten columns of ISM_OUTPUT and the token positions of
// one ISM, read for one rewriting of its rows.
struct RowAliases {
    const platform::db::Recordset ref1, ref2, tli, condition;
    const TokenPositions positions;
};

// Rewrites the references and the condition of every row of one ISM with their columns' aliases
// (the workers' replaceAlias). `more` rewrites what else a row has with the selections (the full
// worker's plain calculation). Throws when no row is loaded, when the ISM is not among the
// collection (kIsmNotFound), and on any database failure.
template <class Row, class More>
void RewriteRows(const clsSharedData &shared, std::vector<Row> &rows, More &&more);

// ---- writing the procedures ----

// Why a procedure cannot be written.
struct Refusal {
    QString reason;
};

// The ISM name without blanks and full stops: "IP PEER H.323 TRUNKS" gives IPPEERH323TRUNKS.
QString CompactName(const QString &ismName);
// The position given to a generator as its text, blanks trimmed; refuses a value without a text
// form (Null, an object without a default value) and one that is not a whole number.
QString IndexText(const script::Value &vindex);

// A rule value written into the procedure as code; one holding a line break is refused, since it
// would end the procedure's line and start a statement of its own.
QString Code(const QString &value, const QString &ismName, QStringView member);
// A label written inside a script string: its double quotes doubled, the hyphen literal of a Null
// column as the empty text.
QString InLiteral(const QString &label, const QString &ismName, QStringView member);
// A reference expression pasted into a concatenation: trimmed and in parentheses, so that an
// expression with a comparison or a logical operator keeps its meaning next to "&".
QString Pasted(const QString &ref, const QString &ismName, QStringView member);

// Lines 1 to 4 of a procedure: "Sub <prefix><compact name>()" and its three declarations.
QString Head(QStringView prefix, const QString &ismName);
// The condition line of row k (0-based) of the chain.
QString ConditionLine(int k, const QString &condition, const QString &ismName);
// "Else", a TAB and the message box with the generator's message, "End if", "End Sub".
QString Tail(QStringView message);

inline const QString kCrLf = QStringLiteral("\r\n");
// The start of a line that addresses the ISM object: six blanks, then the collection.
inline const QString kItemPrefix = QStringLiteral("      fromPrjData.colSystemISMs(");

template <class Row, class More>
void RewriteRows(const clsSharedData &shared, std::vector<Row> &rows, More &&more) {
    if (rows.empty())
        throw platform::VbError(platform::vberr::kObjectVariableNotSet,
                                QStringLiteral("Object variable not set: no rule row is loaded"));
    const TokenPositions positions = LookUpPositions(shared.colSystemISMs, rows.front().ISM_Name);
    rules::RulesDatabase db(shared);
    const RowAliases a{db.query(AliasQuery(), {QStringLiteral("SummaryOutput_ref1")}),
                       db.query(AliasQuery(), {QStringLiteral("SummaryOutput_ref2")}),
                       db.query(AliasQuery(), {QStringLiteral("TLIOutput_ref")}),
                       db.query(AliasQuery(), {QStringLiteral("Condition")}), positions};
    for (Row &r : rows) {
        r.Output_Summary_Ref1 = Rewrite(a.ref1, r.Output_Summary_Ref1, positions);
        r.Output_Summary_Ref2 = Rewrite(a.ref2, r.Output_Summary_Ref2, positions);
        r.Output_TLI_Ref = Rewrite(a.tli, r.Output_TLI_Ref, positions);
        more(r, a);
        r.Condition = Rewrite(a.condition, r.Condition, positions);
    }
}

}  // namespace rules::ismoutput
