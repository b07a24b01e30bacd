// The load request.
#include "load/LoadRequest.h"

#include "analysis/SystemType.h"
#include "ld22/RawReaders.h"
#include "load/Ld22LoadDriver.h"
#include "load/LoadView.h"
#include "load/WorkingCopy.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/SettingsBatch.h"
#include "platform/Version.h"
#include "platform/db/DatabaseSession.h"
#include "platform/db/Password.h"
#include "platform/vb/Conversions.h"
#include "rules/UpgradeRoute.h"
#include "shell/ErrorReporting.h"
#include "state/LoadState.h"

#include <QFile>

namespace load {

namespace comperr = platform::comperr;

namespace {

// The request of a file named on the command line; this name stands for none.
const QString kNoCommandLineFile = QStringLiteral("DfltFilename");

// The pointer form of dynamic_cast gives null for another exception type instead of throwing, so a
// ComponentError with any code but kCancel, and every other exception, counts as a failure and
// gets the box.
bool IsCancel(const std::exception &e) {
    const auto *error = dynamic_cast<const platform::ComponentError *>(&e);
    return error && error->code() == comperr::kCancel;
}

}  // namespace

QString X21RefusalText(const QString &version, const QString &genericSuffix, const QString &release) {
    // The suffix follows the X directly, so "21" reads "Software X21"; each \r starts a new line
    // in the box.
    return platform::AppName() + u' ' + version + QStringLiteral(" doesn't support QXE8500.\r") + platform::AppName() +
           QStringLiteral(" has detected Software X") + genericSuffix + QStringLiteral(" on Release ") + release +
           QStringLiteral(".\r- ") + platform::AppName() + QStringLiteral(" will now abord loading Process -");
}

QString ShortFileRefusalText(const QString &release, const QString &site, int32_t fbpReleaseRef) {
    // The site's feature-based packaging starts at release 24 (reference 0) or 25 (1); below it
    // the LD22 route takes short captures. References 2 and 3 take none.
    const QString from = fbpReleaseRef == 0 ? QStringLiteral("24") : fbpReleaseRef == 1 ? QStringLiteral("25") : QString();
    // Each clause starts with a comma because it is joined straight to the site name: reference 1
    // gives "At site <name>, systems of release 25 and later are upgraded from a full capture of
    // the system."
    const QString why = from.isEmpty()
                            ? QStringLiteral(", every system is upgraded from a full capture of the system, whatever its release.")
                            : QStringLiteral(", systems of release ") + from +
                                  QStringLiteral(" and later are upgraded from a full capture of the system.");
    return QStringLiteral("This LOG file is a short capture of release ") + release +
           QStringLiteral(": the LD 22 printouts of an LD22 Extraction, not the full data of the system.\r") +
           QStringLiteral("At site ") + site + why + u'\r' +
           QStringLiteral("Please, extract the file again by selecting the 'Data Extraction' from the 'Call' menu of the terminal.");
}

LoadRequest::LoadRequest(LoadState &state) : state_(state) {}

void LoadRequest::cmd_loadLOG_Click(LoadView &view) {
    // Starts again from Nothing, so a request that loads nothing doesn't report the result or
    // error text of the one before.
    outcome_ = RequestOutcome();
    LoadControl &control = state_.control;
    // The reference databases a load reads are opened once for the whole request.
    platform::db::KeptConnections keptDatabases;
    try {
        // Site and region go back to their defaults before the dialog opens, so what an earlier
        // request left there doesn't carry over.
        state_.region.gsSiteLocation = state_.region.gsDfltSiteLocation;
        state_.region.gsRegion = state_.region.gsDfltRegion;

        if (!control.gCmdLineFile.isEmpty() && control.gCmdLineFile != kNoCommandLineFile) {
            control.gLoadRequest.Kind = loadkind::kLogFile;
            control.gLoadRequest.FileName = control.gCmdLineFile;
            control.gLoadRequest.Release.clear();
            platform::SaveLastLogFile(control.gCmdLineFile);
        } else {
            // The button stops being the default while the dialog is up; cleanUp makes it the
            // default again however the request ends.
            view.setLoadButtonDefault(false);
            view.showLoadDialog(state_);
        }
        // The command-line name serves one request only; if it stayed, the next press of the
        // button would load the same file again instead of opening the dialog.
        control.gCmdLineFile.clear();

        switch (control.gLoadRequest.Kind) {
        case loadkind::kNothing:
            break;
        case loadkind::kClearDetails:
            view.clearDetailsPanel();
            break;
        case loadkind::kNewSystem:
            view.clearDetailsPanel();
            loadLd22(view);
            break;
        case loadkind::kBuildOrder:
            view.clearDetailsPanel();
            if (!view.showManualOrderBuilder(state_))
                notAvailable(QStringLiteral("Building an order file by hand"));
            break;
        // Any kind without a case of its own is taken as a LOG file too.
        default:
            view.clearDetailsPanel();
            loadLogFile(view);
            break;
        }
    } catch (const std::exception &e) {
        if (IsCancel(e)) {
            // Nothing of a cancelled load stays behind.
            outcome_.result = RequestOutcome::Result::Cancelled;
            state_.resetLogData();
        } else {
            const shell::ErrObject error = shell::ErrFrom(e);
            // Replaces whatever result was set before the throw: an error raised while the upgrade
            // screen is shown turns Loaded into Failed, and the working copy is then removed.
            outcome_ = {RequestOutcome::Result::Failed, error.Number, error.Description};
            rules::ShowLoadFailure(host_, e, state_.env.gsAppTitle);
        }
    }
    // Stands after the handler because both good and failed requests need it, and because it
    // decides by the final outcome_.
    removeCopyUnlessLoaded();
    cleanUp(view);
}

void LoadRequest::removeCopyUnlessLoaded() {
    using Result = RequestOutcome::Result;
    const Result result = outcome_.result;
    // After either kind of load the copy stays on disk, since gLoadRequest.WorkFile still names
    // it. An empty copy_ means this request made none.
    if (!copy_.isEmpty() && result != Result::Loaded && result != Result::Ld22Loaded)
        QFile::remove(copy_);
    // Forgotten even when the file is kept. Otherwise a later request that makes no copy, such as
    // a cancelled dialog ending as Nothing, would delete the file of the system loaded before.
    copy_.clear();
}

void LoadRequest::loadLogFile(LoadView &view) {
    LoadControl &control = state_.control;
    tLoadRequest &request = control.gLoadRequest;
    // Cleared first so that, if the copying throws, WorkFile doesn't go on naming the copy of an
    // earlier request.
    request.WorkFile.clear();
    request.WorkFile = MakeWorkingCopy(request.FileName, WorkingCopyFolder(), &content_);
    // Set only once the copy exists; from here on, any ending other than a load removes it.
    copy_ = request.WorkFile;
    // Throws for an empty file, which ends the request in the handler. 5500 bytes is still a short
    // file (kind 0 or 1), 5501 is a full LOG (kind 2).
    control.glLogFileKind = modTools::GetLogFileKind(request.WorkFile);

    QString machineType;
    QString genericSuffix;
    // Must run before the release is read, because ReadSoftwareRelease takes the generic suffix
    // found here.
    ModNonFBP::ReadSystemVersion(request.WorkFile, machineType, genericSuffix);
    QString release;
    ModNonFBP::ReadSoftwareRelease(request.WorkFile, release, control.glLogFileKind, genericSuffix);
    // The first two characters are the major release: "25.40" gives "25".
    const QString releaseNumber = release.left(2);

    // Compares the whole release, not just the major number: suffix "21" with "25.40" is refused,
    // as 25.4 is below 26, while "26.00" goes on.
    if (genericSuffix.size() >= 2 && vb::Val(genericSuffix.left(2)) == 21 && vb::Val(release) < 26) {
        platform::Prompter::instance().message(X21RefusalText(state_.env.gsVersion, genericSuffix, release),
                                               platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
        outcome_.result = RequestOutcome::Result::Refused;
        return;
    }

    // The raw file has no markers yet; the 298/299 test waits for the driver (type "N/A").
    state_.identity.gbDSN = false;
    state_.identity.gbSUPP = false;
    QString systemType;
    QString cpu;
    bool pkg365 = false;
    QString cpType = QStringLiteral("N/A");
    QString cpPackage;
    // Of the values collected here only systemType is used further on, as an input of the route.
    modFBPRls::IdentifySystemType(machineType, {systemType, cpu, pkg365, cpType, cpPackage}, releaseNumber,
                                  modFBPRls::LogForm::Raw, true, request.WorkFile, state_);

    state_.identity.gsReleaseMajor = releaseNumber;
    control.gsOperationDescription.clear();
    control.gbGotoFbp = false;
    // -1 stands for no answer, so a choice made during an earlier load isn't taken for one made in
    // this load.
    control.giUserChoice = -1;

    if (control.glLogFileKind == 2) {
        runRoute(view, release, releaseNumber, systemType, machineType, genericSuffix);
        return;
    }
    // A short file: the site's FBP release reference decides.
    const int32_t reference = state_.region.glFbpReleaseRef;
    const double number = vb::Val(releaseNumber);
    // With reference 0, release 23 goes to the LD22 driver and 24 is refused; with reference 1, 24
    // still goes and 25 is refused. Any other reference refuses every short file. Kinds 0 and 1
    // are treated alike here.
    if ((reference == 0 && number < 24) || (reference == 1 && number < 25)) {
        loadLd22(view);
        return;
    }
    // The file is sound: the site's rules want another kind of capture, which the box says.
    platform::Prompter::instance().message(
        ShortFileRefusalText(release, state_.region.gsSiteLocation, reference), platform::Buttons::OK,
        platform::Icon::Exclamation, state_.env.gsAppTitle);
    outcome_.result = RequestOutcome::Result::Refused;
}

void LoadRequest::runRoute(LoadView &view, const QString &release, const QString &releaseNumber,
                           const QString &systemType, const QString &machineType, const QString &genericSuffix) {
    LoadControl &control = state_.control;
    rules::RouteInputs inputs;
    inputs.scriptsDbPath = state_.env.gsScriptsDbPath;
    inputs.databasePassword = platform::db::DatabasePassword();
    inputs.fbpReleaseRef = state_.region.glFbpReleaseRef;
    inputs.release = release;
    inputs.systemType = systemType;
    inputs.machineType = machineType;
    inputs.siteLocation = state_.region.gsSiteLocation;
    inputs.workFile = control.gLoadRequest.WorkFile;
    inputs.appTitle = state_.env.gsAppTitle;
    const rules::RouteResults route = rules::RunUpgradeRoute(host_, inputs);
    // The route's answers are stored before either driver is called, so both run with them already
    // in the load state.
    control.gsTargetRelease = route.targetRelease;
    control.gbGotoFbp = route.gotoFbp;
    control.gsOperationDescription = route.operationDescription;

    // A full LOG can end at the LD22 driver as well, when the rules say so.
    if (route.proceedWithLD22) {
        loadLd22(view);
        return;
    }
    bool loaded = false;
    // Passes the bytes already read by address, which spares reading the copy again; loaded stays
    // false unless the driver sets it.
    TLMAIN::LoadFbpLogFile(state_, view, {releaseNumber, systemType, machineType, genericSuffix, &content_}, loaded, timer_);
    // The window stays disabled while the upgrade screen is shown; cleanUp enables it afterwards.
    view.setWindowEnabled(false);
    view.showWaitPanel(false);
    outcome_.result = loaded ? RequestOutcome::Result::Loaded : RequestOutcome::Result::NotLoaded;
    if (loaded)
        view.showUpgradeScreen(state_);
}

void LoadRequest::loadLd22(LoadView &view) {
    // The grid and fields are members, so their content can still be read through the accessors
    // after the request. If the driver throws, Ld22Loaded is never set and the handler decides the
    // result.
    TLMAIN::LoadNonFbpSystem(state_, view, ld22Grid_, ld22Fields_);
    outcome_.result = RequestOutcome::Result::Ld22Loaded;
}

// Leaves outcome_ at Nothing: the box informs, it doesn't report a failure.
void LoadRequest::notAvailable(const QString &function) {
    platform::Prompter::instance().message(
        function + QStringLiteral(" is not available in this build of ") + platform::AppName() + u'.', platform::Buttons::OK,
        platform::Icon::Information, state_.env.gsAppTitle);
}

void LoadRequest::cleanUp(LoadView &view) {
    // This object lives for the session, so the bytes of the whole LOG would otherwise stay in
    // memory until the next load.
    content_ = QByteArray();
    // Comes after the failure box, which is still given this host.
    host_.reset();
    view.showWaitPanel(false);
    view.setWindowEnabled(true);
    view.setBusyPointer(false);
    // A cancel asked for during this request must not stop the next one.
    state_.control.gbCancelLoad = false;
    view.setLoadButtonDefault(true);
}

}  // namespace load
