// The upgrade-route run of a LOG load: reads the route rules, writes "ScriptRoutes", runs it in the
// program's script host with the route's shared-data object as "fromPrj", and gives back what the
// rules decided: the target release, whether to take the FBP route, the operation title, and
// whether to go on along the LD22 route. The load request calls it for a full LOG file and stores
// the results in its load state (gsTargetRelease, gbGotoFbp, gsOperationDescription).
//
//   script::Host &host = ...;                 // the main window's script host
//   try {
//       const rules::RouteResults route = rules::RunUpgradeRoute(host, inputs);
//       ...                                   // the LD22 or the FBP driver
//   } catch (const std::exception &e) {
//       rules::ShowLoadFailure(host, e, state.env.gsAppTitle);
//   }
//   host.reset();                             // the load request's clean-up
//
// The host is reset before the run, so no error of an earlier script is taken for this one; it is
// left as the run leaves it, so that the handler can tell a failed script from any other failure.
#pragma once

#include "platform/script/Host.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace platform {
class StorageFault;
}

namespace rules {

// What the load has found out before the route is decided.
struct RouteInputs {
    QString scriptsDbPath;     // the rules database TLScripts61.mdb (gsScriptsDbPath)
    QString databasePassword;  // its password
    int32_t fbpReleaseRef = 0; // FBP release reference of the site, 0 to 3 (glFbpReleaseRef)
    QString release;           // release read from the LOG file, "25.40"
    QString systemType;        // system type identified from the LOG file
    QString machineType;       // the generic without its last two digits
    QString siteLocation;      // gsSiteLocation
    QString workFile;          // the LOG working copy (gLoadRequest.WorkFile)
    QString appTitle;          // gsAppTitle: the title of the script's questions
};

// What the route script decided.
struct RouteResults {
    QString targetRelease;         // s_TargetRelease
    bool gotoFbp = false;          // b_GotoFbp
    QString operationDescription;  // s_operationDescription
    bool proceedWithLD22 = false;  // bProceedWithLD22: the LD22 route, else the FBP route
};

// Runs the route rules. Fails with the program's error 271 when the rules cannot be read ("Error
// while retrieving Upgrade Routes from the database") or rewritten ("Error while formatting Upgrade
// Routes (ReplaceAlias() function)"), with error 0 when the script cannot be written ("Error in
// CreateScript()", followed by the reason when there is one), with the script host's
// script::ScriptError when the script does not compile or fails while it runs, and with error 271
// when no route applies to the system (the script has then told the user "Upgrade route not
// supported").
RouteResults RunUpgradeRoute(script::Host &host, const RouteInputs &inputs);

// The box of a failed route script: the four lines with the script error's number, description
// and line.
QString RouteScriptErrorText(const script::Host::ErrorInfo &error);
// The box of any other failure of a load: "Unable to LOAD the .LOG file - non standard format
// found.", the error's number less the base of the program's error range, and its description.
QString LoadFailureText(int32_t number, const QString &description);

// The box of a load that failed because a folder could not be written or a file could not be read
// (platform::StorageFault): the folder or the file, the reason in plain words and what to do; the
// LOG file's content is not blamed and no error number is shown.
QString StorageFailureText(const platform::StorageFault &fault);

// Shows the box of a failure of the load (critical icon, title appTitle) through the prompter:
// nothing for the user's cancel (the program's error 1), the storage box for a folder that could
// not be written, the route-script box when the script host holds an error, the load-failure box
// otherwise.
void ShowLoadFailure(const script::Host &host, const std::exception &error, const QString &appTitle);

}  // namespace rules
