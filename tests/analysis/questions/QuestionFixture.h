// What the question tests share: a load state whose set counts give chosen digital and ACD-agent
// figures, and a working copy with or without the voice-mail package.
#pragma once

#include "analysis/SetCounts.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace questiontest {

// Fourteen set-count rows, every count "0".
inline std::vector<tSetCount> EmptyCounts() {
    std::vector<tSetCount> rows;
    for (QStringView key : modFBPRls::kSetCountRows) {
        tSetCount row;
        row.Feature = key.toString();
        row.Counts.fill(QStringLiteral("0"));
        rows.push_back(row);
    }
    return rows;
}

// Set-count columns by position.
inline constexpr int kZt4 = 0;
inline constexpr int k500 = 1;
inline constexpr int kTotal = 9;
// Set-count rows by position.
inline constexpr int kSets = 1, kVce = 3, kAgta = 4, kMma = 7;

// A state whose digital figure is `digital` (digital voice sets) and whose ACD-agent figure is
// `acdAgents` (analogue ACD sets), with `analogue` 500-type sets of which `acdAgents` are agents,
// totals computed.
inline LoadState StateWithFigures(int digital, int acdAgents, int analogue = 0) {
    LoadState state;
    state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    state.identity.gsReleaseIssue = QStringLiteral("25.40");
    state.identity.gsSysType = QStringLiteral("Vanta 89C");
    state.region.gsRegion = QStringLiteral("EUROPE");
    state.region.gsSiteLocation = QStringLiteral("France");
    state.control.gsOperationDescription = QStringLiteral("Upgrade to 25.40");
    state.sets.gaSetCounts = EmptyCounts();
    state.sets.gaSetCounts[kVce].Counts[kZt4] = QString::number(digital);
    state.sets.gaSetCounts[kAgta].Counts[kTotal] = QString::number(acdAgents);
    state.sets.gaSetCounts[kSets].Counts[k500] = QString::number(analogue + acdAgents);
    LoadContext context;
    modFBPRls::ComputeSetTotals(state, false, context);
    return state;
}

class WorkFiles : public ::testing::Test {
protected:
    // A prepared working copy whose PKG section lists the packages given (a line each).
    QString workFile(const QByteArray &packageLines, bool withSection = true) {
        QByteArray text = "***ISMEXTRACT##TID***\r\nTID 1234\r\n";
        if (withSection)
            text += "***ISMEXTRACT##PKG***\r\nTYPE PKG\r\nOPTF     1\r\n" + packageLines + "***ISMEXTRACT##END***\r\n";
        const QString path = dir_.filePath(QStringLiteral("work%1.log").arg(++files_));
        testsupport::WriteBytes(path, text);
        return path;
    }
    QString withVoiceMail() { return workFile("NMCE   364\r\n"); }

    QTemporaryDir dir_;
    int files_ = 0;
};

}  // namespace questiontest
