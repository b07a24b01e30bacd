// What the Summary Report tests share: the report tests' scratch load state with the program's 27
// ISM objects, a rules database of hand-written output rules (every listed ISM one visible line
// "<name>", ":", its value), the main window's script host, and the summary written and read back.
#pragma once

#include "ReportTestBase.h"

#include "analysis/IsmLimits.h"
#include "platform/script/Host.h"
#include "reports/SummaryReport.h"
#include "rules/RulesTestSupport.h"
#include "rules/ismoutput/IsmOutputTestSupport.h"
#include "state/LoadState.h"

namespace reporttest {

// One output row of an ISM: the condition holds, the summary line shows value (a script
// expression); hidden rows write no line.
inline QString OutputRow(const QString &ism, const QString &value, bool visible = true) {
    auto quoted = [](QString s) { return QStringLiteral("'") + s.replace(u'\'', QStringLiteral("''")) + u'\''; };
    return QStringLiteral("(%1, 10, 'True', %2, %2, NULL, %3, %3, NULL, %4, NULL, %2)")
        .arg(quoted(ism), quoted(value), quoted(ism.trimmed()), visible ? QStringLiteral("1") : QStringLiteral("0"));
}

// Rows for every ISM listed in the summary, each showing the constant "1", except those given.
inline QStringList OutputRows(const std::map<QString, QString> &values = {}, const QString &leftOut = QString()) {
    QStringList rows;
    for (const modFBPRls::IsmTableRow &row : modFBPRls::IsmTable()) {
        const QString name = row.name.toString();
        if (row.indexInSummary == 0 || name == leftOut)
            continue;
        const auto it = values.find(name);
        rows << OutputRow(name, it == values.end() ? QStringLiteral("\"1\"") : it->second);
    }
    return rows;
}

// An optional feature of the screen's list.
inline clsSwFeature Feature(int16_t number, bool desired) {
    clsSwFeature f;
    f.Number = number;
    f.Desired = desired;
    return f;
}

class SummaryTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        state_.sets.gaISMs = ismoutputtest::IsmObjects();
        state_.sets.gaSetCounts.assign(14, tSetCount{});
        state_.sets.gaSetCounts[6].Counts[9] = QStringLiteral("0");
        state_.identity.gsReleaseIssue = QStringLiteral("25.40");
        state_.identity.gsReleaseMajor = QStringLiteral("25");
        state_.control.gsOperationDescription = QStringLiteral("Upgrade");
        useRules(OutputRows());
    }

    void useRules(const QStringList &rows) {
        static int n = 0;
        state_.env.gsScriptsDbPath = rulestest::RulesDatabase(
            dir_, ismoutputtest::kOutputColumns + rows.join(QStringLiteral(",\n")) + u';', QStringLiteral("rules%1.mdb").arg(++n));
    }

    modReport::ReportContext context() {
        return {state_, prompter_, screen_, [] { return QDate(2026, 3, 7); }, &host_, QStringLiteral("eng@example.com")};
    }

    bool writeSummary() {
        modReport::ReportContext c = context();
        return modReport::WriteSummaryReport(path_, c);
    }

    // The value of the first caption line of the caption, or "<none>".
    QString value(const QString &caption) const {
        const QString start = caption + QStringLiteral("\\tab :\\tab ");
        for (const QString &l : lines())
            if (l.startsWith(start))
                return l.mid(start.size()).chopped(4);
        return QStringLiteral("<none>");
    }

    // No ISM runs its rules: for tests of what stands around the ISM section.
    void skipIsmRules() {
        for (auto &ism : state_.sets.gaISMs)
            ism->bAlwaysCalculate = false;
    }

    clsISM &ism(int index) { return *state_.sets.gaISMs.at(static_cast<size_t>(index)); }

    script::Host host_;
};

}  // namespace reporttest
