// The reading, rewriting and writing pieces of the ISM output workers.
#include "rules/IsmOutputRules.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/script/HostObject.h"
#include "platform/vb/Strings.h"

namespace rules::ismoutput {

namespace {

const QString kCurrentToken = QStringLiteral("currentSLTIndex");
const QString kWirelessVisitorsToken = QStringLiteral("SLTIndexForWirelessVisitors");
const QString kDectVisitorsToken = QStringLiteral("SLTIndexForDECTVisitors");
const QString kAcdAgentsToken = QStringLiteral("SLTIndexForACDAGENT");

QString replaceTokens(QString text, const TokenPositions &p) {
    text = vb::Replace(text, kCurrentToken, QString::number(p.current));
    text = vb::Replace(text, kWirelessVisitorsToken, QString::number(p.wirelessVisitors));
    text = vb::Replace(text, kDectVisitorsToken, QString::number(p.dectVisitors));
    return vb::Replace(text, kAcdAgentsToken, QString::number(p.acdAgents));
}

// The name of a collection item, or the empty text for an item that is no ISM object.
QString nameOf(const script::Value &item) {
    if (!item.isObject() || !item.object())
        return QString();
    return script::AsString(item.object()->get(u"sName", script::Args()));
}

// The 1-based position of the first item whose upper-cased name is the upper-cased name; the
// count plus one when none is.
int16_t positionOf(const script::Collection &isms, const QString &name) {
    const QString wanted = name.toUpper();
    for (int n = 1; n <= isms.count(); ++n)
        if (nameOf(isms.at(n)).toUpper() == wanted)
            return static_cast<int16_t>(n);
    return static_cast<int16_t>(isms.count() + 1);
}

}  // namespace

QString HyphenLiteral() { return QStringLiteral("\"-\""); }

bool IsHyphenLiteral(QStringView text) { return vb::Trim(text) == HyphenLiteral(); }

bool IsMultiOutput(const QString &ref1, const QString &ref2) { return !IsHyphenLiteral(ref1) && !IsHyphenLiteral(ref2); }

QString RowsQuery(QStringView columns) {
    return QStringLiteral("select ") + columns.toString() +
           QStringLiteral(" from ISM_OUTPUT where ISM = ? collate nocase order by Priority desc, rowid");
}

QString AliasQuery() {
    return QStringLiteral("select \"COLUMN\",OLD_WORD,NEW_WORD from ALIAS_OUTPUT_ISM "
                          "where \"COLUMN\" = ? collate nocase order by rowid");
}

TokenPositions LookUpPositions(const std::shared_ptr<script::Collection> &isms, const QString &currentIsm) {
    if (!isms)
        throw platform::VbError(platform::vberr::kObjectRequired);
    TokenPositions p;
    p.wirelessVisitors = positionOf(*isms, QStringLiteral("WIRELESS VISITORS"));
    p.dectVisitors = positionOf(*isms, QStringLiteral("DECT VISITOR USERS"));
    p.acdAgents = positionOf(*isms, QStringLiteral("ACD AGENTS"));
    p.current = positionOf(*isms, currentIsm);
    if (p.current > isms->count())
        throw platform::ComponentError(platform::comperr::kIsmNotFound, platform::comperr::kIsmNotFoundText);
    return p;
}

QString Rewrite(const platform::db::Recordset &aliases, QString text, const TokenPositions &positions) {
    for (int i = 0; i < aliases.count(); ++i) {
        const platform::db::Value &oldWord = aliases.value(i, u"OLD_WORD");
        const platform::db::Value &newWord = aliases.value(i, u"NEW_WORD");
        if (oldWord.isNull() || newWord.isNull()) {
            const QString column = oldWord.isNull() ? QStringLiteral("OLD_WORD") : QStringLiteral("NEW_WORD");
            throw platform::VbError(platform::vberr::kInvalidUseOfNull,
                                    QStringLiteral("Invalid use of Null: an alias of ALIAS_OUTPUT_ISM has no %1").arg(column));
        }
        text = replaceTokens(vb::Replace(text, oldWord.toText(), newWord.toText()), positions);
    }
    return replaceTokens(text, positions);
}

QString CompactName(const QString &ismName) {
    QString name = ismName;
    name.remove(u' ');
    name.remove(u'.');
    return name;
}

QString IndexText(const script::Value &vindex) {
    QString text;
    try {
        text = vb::Trim(script::AsString(vindex));
    } catch (...) {
        throw Refusal{QStringLiteral("the position of the ISM has no text form")};
    }
    bool whole = !text.isEmpty();
    for (QChar c : text)
        whole = whole && c >= u'0' && c <= u'9';
    if (!whole)
        throw Refusal{QStringLiteral("the position of the ISM, \"%1\", is not a whole number").arg(text)};
    return text;
}

QString Code(const QString &value, const QString &ismName, QStringView member) {
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw Refusal{QStringLiteral("a rule of ISM %1: its %2 holds a line break").arg(ismName, member)};
    return value;
}

QString InLiteral(const QString &label, const QString &ismName, QStringView member) {
    const QString trimmed = vb::Trim(Code(label, ismName, member));
    if (trimmed == HyphenLiteral())
        return QString();
    QString text = trimmed;
    text.replace(u'"', QStringLiteral("\"\""));
    return text;
}

QString Pasted(const QString &ref, const QString &ismName, QStringView member) {
    return u'(' + vb::Trim(Code(ref, ismName, member)) + u')';
}

QString Head(QStringView prefix, const QString &ismName) {
    return QStringLiteral("Sub ") + prefix.toString() + CompactName(ismName) + QStringLiteral("()") + kCrLf +
           QStringLiteral("Dim i, j") + kCrLf + QStringLiteral("Dim vOut") + kCrLf +
           QStringLiteral("Title = \"title of the programm\"") + kCrLf;
}

QString ConditionLine(int k, const QString &condition, const QString &ismName) {
    return (k == 0 ? QStringLiteral("If ") : QStringLiteral("ElseIf ")) + Code(condition, ismName, u"Condition") +
           QStringLiteral(" Then") + kCrLf;
}

QString Tail(QStringView message) {
    return QStringLiteral("Else") + kCrLf + QStringLiteral("\tMsgBox \"") + message.toString() + u'"' + kCrLf +
           QStringLiteral("End if") + kCrLf + QStringLiteral("End Sub") + kCrLf;
}

}  // namespace rules::ismoutput
