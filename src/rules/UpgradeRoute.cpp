// The upgrade-route run and the boxes of a failed load.
#include "rules/UpgradeRoute.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsRoute.h"

namespace rules {

namespace comperr = platform::comperr;

RouteResults RunUpgradeRoute(script::Host &host, const RouteInputs &inputs) {
    // A failure reported before the script runs must not be taken for an error of this script.
    host.reset();

    clsRoute route;
    clsSharedData &shared = *route.SharedData();
    shared.sDatabaseName = inputs.scriptsDbPath;
    shared.sDatabasePass = inputs.databasePassword;
    if (!route.getRoutes())
        throw platform::ComponentError(comperr::kUpgradeRoutes, comperr::kRouteRetrievalText);
    if (!route.replaceAlias())
        throw platform::ComponentError(comperr::kUpgradeRoutes, comperr::kRouteAliasText);
    QString why;
    const QString script = route.CreateScript(&why);
    if (script.isEmpty())
        throw platform::ComponentError(comperr::kGeneral,
                                       why.isEmpty() ? QString(comperr::kCreateScriptText)
                                                     : comperr::kCreateScriptText + QStringLiteral(": ") + why);

    shared.FBPRelease_Ref = vb::CStr(inputs.fbpReleaseRef);
    shared.Sys_Release = vb::Val(vb::Left(inputs.release, 5));
    shared.Sys_Type = inputs.systemType;
    shared.Sys_Generic = inputs.machineType;
    shared.sSiteLocation = inputs.siteLocation;
    shared.LOGFilename = inputs.workFile;
    shared.sMsgDialogTitle = inputs.appTitle;

    host.setAllowUI(true);
    host.addObject(QStringLiteral("fromPrj"), route.SharedData());
    host.addCode(script);
    host.run(QStringLiteral("ScriptRoutes"));

    RouteResults results;
    results.targetRelease = shared.s_TargetRelease;
    results.gotoFbp = shared.b_GotoFbp;
    results.operationDescription = shared.s_operationDescription;
    results.proceedWithLD22 = shared.bProceedWithLD22;
    // Without a route the load would go on with no target release at all.
    if (!results.proceedWithLD22 && results.targetRelease.isEmpty())
        throw platform::ComponentError(
            comperr::kUpgradeRoutes,
            QStringLiteral("Upgrade route not supported: no upgrade route applies to release %1 of system type %2")
                .arg(inputs.release, inputs.systemType));
    return results;
}

QString RouteScriptErrorText(const script::Host::ErrorInfo &error) {
    return QStringLiteral("Error while Runing the Upgrade Routes script:\r") + QStringLiteral("Error ") +
           QString::number(error.number) + QStringLiteral(" : ") + error.description + QStringLiteral(" at Line #") +
           QString::number(error.line) + QStringLiteral("\r") +
           QStringLiteral("Trelvane is unable to generate a summary report for this System.\r") +
           QStringLiteral("Please, contact your Trelvane support desk for assistance");
}

QString LoadFailureText(int32_t number, const QString &description) {
    // The number less the base of the range, on the true values: the program's error 271 gives
    // 271, a run-time error such as 53 a large positive number.
    const int64_t code = int64_t{number} - int64_t{platform::ComponentError::numberOf(0)};
    return QStringLiteral("Unable to LOAD the .LOG file - non standard format found.\r") + QStringLiteral("Error #") +
           QString::number(code) + QStringLiteral(" - ") + description + QStringLiteral("\r\r") +
           QStringLiteral(".log file must be corrected to proceed");
}

QString StorageFailureText(const platform::StorageFault &fault) {
    if (fault.access() == platform::StorageFault::Access::Read)
        return QStringLiteral("Unable to LOAD the .LOG file: ") + fault.text() +
               QStringLiteral("\r\rThe LOG file's content is not at fault. Make the file readable for your user, or copy "
                              "it to a folder of your own, then load it again.");
    return QStringLiteral("Unable to LOAD the .LOG file: ") + fault.text() + QStringLiteral("\r\rThe LOG file is not at fault. ") +
           fault.advice(QStringLiteral("load the file again"));
}

void ShowLoadFailure(const script::Host &host, const std::exception &error, const QString &appTitle) {
    // A failure from outside the program shows as run-time error 51.
    const platform::CaughtError caught = platform::Caught(error);
    const int32_t number = caught.numberOr(platform::vberr::kInternalError);
    const QString &description = caught.description;
    if (number == platform::ComponentError::numberOf(comperr::kCancel))
        return;
    platform::MessageRequest box;
    const auto *storage = dynamic_cast<const platform::StorageFault *>(&error);
    if (storage)
        box.text = StorageFailureText(*storage);
    else if (host.error().number != 0)
        box.text = RouteScriptErrorText(host.error());
    else
        box.text = LoadFailureText(number, description);
    box.title = appTitle;
    box.buttons = platform::Buttons::OK;
    box.icon = platform::Icon::Critical;
    platform::Prompter::instance().message(box);
}

}  // namespace rules
