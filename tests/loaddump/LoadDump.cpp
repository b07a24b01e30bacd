// The load road without a window.
#include "loaddump/LoadDump.h"

#include "load/LoadView.h"
#include "refdata/StartupTables.h"
#include "shell/Startup.h"
#include "state/LoadState.h"

namespace loaddump {

void InitSession(LoadState &state, const QString &siteLocation) {
    shell::InitEnvironment(state);
    modTools::LoadVersionTable(state);
    state.region.gsDfltSiteLocation = siteLocation;
    state.region.gsDfltRegion = modTools::GetSiteRegion(state.env, siteLocation, state.region.glFbpReleaseRef);
}

load::RequestOutcome LoadFile(LoadState &state, load::LoadRequest &request, const QString &logFile) {
    state.control.gCmdLineFile = logFile;
    load::LoadView view;
    request.cmd_loadLOG_Click(view);
    return request.lastOutcome();
}

QString ResultName(load::RequestOutcome::Result result) {
    using Result = load::RequestOutcome::Result;
    switch (result) {
    case Result::Nothing: return QStringLiteral("Nothing");
    case Result::Loaded: return QStringLiteral("Loaded");
    case Result::NotLoaded: return QStringLiteral("NotLoaded");
    case Result::Refused: return QStringLiteral("Refused");
    case Result::Cancelled: return QStringLiteral("Cancelled");
    case Result::Failed: return QStringLiteral("Failed");
    }
    return {};
}

}  // namespace loaddump
