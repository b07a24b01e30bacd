// The load road without a window.
#include "loaddump/LoadDump.h"

#include "ld22/Ld22Screen.h"
#include "load/LoadView.h"
#include "refdata/StartupTables.h"
#include "shell/Startup.h"
#include "state/LoadState.h"

#include <QJsonArray>

namespace loaddump {

// InitEnvironment has to come first, because the region lookup at the end is given state.env. A
// further load with another site needs this run again, since the flag and the region are derived
// from the site here.
void InitSession(LoadState &state, const QString &siteLocation) {
    shell::InitEnvironment(state);
    modTools::LoadVersionTable(state);
    state.region.gsDfltSiteLocation = siteLocation;
    // The comparison is exact and case-sensitive, so a site written "u.k. - bt" leaves the flag
    // false.
    state.region.gbSiteUkBt = siteLocation == u"U.K. - BT";
    state.region.gsDfltRegion = modTools::GetSiteRegion(state.env, siteLocation, state.region.glFbpReleaseRef);
}

// The file name reaches the load through state.control.gCmdLineFile, not as an argument, so the
// state passed must be the one the request was built on. The view lasts only for this call; the
// outcome is read back from the request.
load::RequestOutcome LoadFile(LoadState &state, load::LoadRequest &request, const QString &logFile) {
    state.control.gCmdLineFile = logFile;
    load::LoadView view;
    request.cmd_loadLOG_Click(view);
    return request.lastOutcome();
}

QJsonObject Ld22ScreenJson(const LoadState &state, load::LoadRequest &request) {
    const ld22::PackageGrid &grid = request.ld22Grid();
    const Ld22State &l = state.ld22;
    QJsonArray packages;
    for (const int16_t n : state.features.gaPackages)
        packages.append(n);
    QJsonArray marks;
    // The marks are cell indexes counted from 0 in ascending order, not package numbers: cells 0
    // and 3 marked give [0, 3].
    for (int n = 0; n < grid.cellCount(); ++n)
        if (grid.isMarked(n))
            marks.append(n);
    const auto limit = [](const QString &left, const QString &used, const QString &total) {
        return QJsonArray{left, used, total};
    };
    QJsonObject limits{{QStringLiteral("TNS"), limit(l.gsTnsLeft, l.gsTnsUsed, l.gsTnsTotal)},
                       {QStringLiteral("ACD AGENTS"), limit(l.gsAgntLeft, l.gsAgntUsed, l.gsAgntTotal)},
                       {QStringLiteral("RAN CON"), limit(l.gsRanConLeft, l.gsRanConUsed, l.gsRanConTotal)},
                       {QStringLiteral("MUS CON"), limit(l.gsMusConLeft, l.gsMusConUsed, l.gsMusConTotal)}};
    return {{QStringLiteral("release"), state.identity.gsReleaseIssue},
            {QStringLiteral("generic"), state.identity.gsGeneric},
            {QStringLiteral("siteId"), state.identity.gsSiteID},
            {QStringLiteral("sysType"), state.identity.gsSysType},
            {QStringLiteral("fileName"), request.ld22Fields().fileName},
            {QStringLiteral("limits"), limits},
            {QStringLiteral("gaPackages"), packages},
            {QStringLiteral("marks"), marks},
            {QStringLiteral("count"), request.ld22Fields().total},
            {QStringLiteral("glFeatureSum"), static_cast<double>(l.glFeatureSum)}};
}

// The switch has no default, so a compiler can warn when a new result lacks its word; a value
// outside the enum ends in a null string.
QString ResultName(load::RequestOutcome::Result result) {
    using Result = load::RequestOutcome::Result;
    switch (result) {
    case Result::Nothing: return QStringLiteral("Nothing");
    case Result::Loaded: return QStringLiteral("Loaded");
    case Result::Ld22Loaded: return QStringLiteral("Ld22Loaded");
    case Result::NotLoaded: return QStringLiteral("NotLoaded");
    case Result::Refused: return QStringLiteral("Refused");
    case Result::Cancelled: return QStringLiteral("Cancelled");
    case Result::Failed: return QStringLiteral("Failed");
    }
    return {};
}

}  // namespace loaddump
