// The load road without a window, as bin/loaddump, the end-to-end tests and the benchmark run it:
// a session set up as the program's start-up does (environment, VERSION table, the site of System
// Defaults), then one load request for a named LOG file with the questions answered by a prompter.
#pragma once

#include "load/LoadRequest.h"

#include <QJsonObject>
#include <QString>

struct LoadState;

namespace loaddump {

// The start-up's part of a load session: environment and database paths (install data folder),
// the VERSION table, and the site location with its region and FBP release reference.
void InitSession(LoadState &state, const QString &siteLocation);

// Runs one load request of the file, as "/l <file>" does, without a window.
load::RequestOutcome LoadFile(LoadState &state, load::LoadRequest &request, const QString &logFile);

// What the LD22 screen would show after an LD22 load: release, generic, site id, system type,
// file name, the capacity texts, gaPackages, the marked cells, their count and glFeatureSum.
QJsonObject Ld22ScreenJson(const LoadState &state, load::LoadRequest &request);

// The outcome as one word: Nothing, Loaded, NotLoaded, Refused, Cancelled or Failed.
QString ResultName(load::RequestOutcome::Result result);

}  // namespace loaddump
