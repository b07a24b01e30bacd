// The LD22 load driver.
#include "load/Ld22LoadDriver.h"

#include "analysis/ErrorsFile.h"
#include "analysis/LogDataReset.h"
#include "analysis/SystemType.h"
#include "ld22/PackageLists.h"
#include "ld22/RawReaders.h"
#include "ld22/ReleasePackages.h"
#include "ld22/SltMatrix.h"
#include "load/FbpHelpers.h"
#include "load/LoadView.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/StorageError.h"
#include "platform/vb/Conversions.h"
#include "refdata/FeatureSets.h"
#include "refdata/StartupTables.h"
#include "shell/ErrorReporting.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "state/LoadSteps.h"

namespace TLMAIN {

namespace comperr = platform::comperr;
using state::LoadStep;

namespace {

const QString kOperation = QStringLiteral("Upgrade/Expansion for non FBP Release");

// One LD22 load, used for a single call of run(). It holds references to the caller's state, view,
// grid and fields, so all four must outlive it. The failure hook captures this, so a copy of the
// object would carry a hook that still points at the first one.
class Ld22Load {
public:
    Ld22Load(LoadState &state, load::LoadView &view, ld22::PackageGrid &grid, ld22::ScreenFields &fields)
        : state_(state), view_(view), grid_(grid), fields_(fields) {
        // Only the failure hook is set: unlike the FBP load, this one has no timer, progress bar
        // or ESC check between steps.
        hooks_.onFailure = [this](const LoadStep &, const std::exception_ptr &failure) { return goOn(failure); };
    }

    void run();

private:
    const QString &workFile() const { return state_.control.gLoadRequest.WorkFile; }
    // The kind decides where the release comes from and whether an errors file is written. For a
    // new system, FileName of the request holds a system class and not a path.
    bool newSystem() const { return state_.control.gLoadRequest.Kind == loadkind::kNewSystem; }
    // Releases above 23 outside U.K. - BT are described by feature sets.
    bool byFeatureSets() const { return vb::Val(state_.identity.gsReleaseMajor) > 23 && !state_.region.gbSiteUkBt; }

    // Either returns true, and the next step runs, or leaves by an exception; it never returns
    // false.
    bool goOn(const std::exception_ptr &failure) {
        // A file that could not be written is no fault of the LOG file: the load ends at once and
        // its last box says what could not be written.
        platform::RethrowIfStorageError(failure);
        const shell::ErrObject error = shell::ErrFrom(failure);
        if (modTools::ProcessError(state_, error))
            return true;
        throw platform::ComponentError(comperr::kNonFbpLoad, error.Description);
    }
    void steps(const std::vector<LoadStep> &list) { state::RunLoadSteps(list, hooks_); }

    void readFile();
    void loadFeatureSets(const QString &systemClass, int16_t machineType);
    void releasePackages();
    void readSystem();

    LoadState &state_;
    load::LoadView &view_;
    ld22::PackageGrid &grid_;
    ld22::ScreenFields &fields_;
    LoadContext context_;
    state::LoadStepHooks hooks_;
};

// Both branches must leave a built grid and a filled gsReleaseIssue, because the counting and the
// screen after them use both. Steps go through goOn on failure; the view calls at the end stand
// outside the step runner, so an exception there goes straight to the caller.
void Ld22Load::run() {
    SiteIdentity &id = state_.identity;
    steps({{"ResetLd22Screen", [this] { ResetLd22Screen(state_, grid_, fields_); }},
           {"ResetLogData",
            [this] {
                modFBPRls::ResetLogData(state_);
                // Handed over after the reset, so that context_ works with the list as the reset
                // leaves it and the readers' errors reach the errors file written below.
                context_.setErrorList(*state_.errors.gcolLoadErrors);
            }},
           {"Operation",
            [this] {
                state_.control.gsOperationDescription = kOperation;
                // ResetLd22Screen leaves this flag alone, so each load has to clear it here.
                state_.ld22.gbLD22Saved = false;
            }}});
    if (newSystem()) {
        steps({{"NewSystemRelease", [this, &id] {
                    // Must run before byFeatureSets() is asked, which looks at the major part
                    // only: "24.25" gives "24" and takes the feature sets, "23.55" gives "23" and
                    // takes the release's package list, since the comparison is strict.
                    id.gsReleaseIssue = state_.control.gLoadRequest.Release;
                    id.gsReleaseMajor = id.gsReleaseIssue.left(2);
                }}});
        if (byFeatureSets()) {
            const QString chosen = state_.control.gLoadRequest.FileName;
            loadFeatureSets(chosen == u"VNT34" ? chosen : QStringLiteral("LARGE"), 0);
        } else {
            releasePackages();
        }
    } else {
        readFile();
    }
    steps({{"CountMarkedPackages",
            [this] {
                // Only the sum is kept in the state. The count is dropped, as recount() below
                // works from the grid itself.
                int16_t count = 0;
                ModNonFBP::CountMarkedPackages(grid_, state_.ld22.glFeatureSum, count);
            }},
           {"WriteErrorsFile",
            [this] {
                // Stands after all the reading steps, so that errors they recorded and the load
                // passed over are in the list.
                if (!newSystem())
                    ModNonFBP::WriteErrorsFile(state_, state_.control.gLoadRequest.FileName, *state_.errors.gcolLoadErrors);
            }},
           {"ShowCounts",
            [this, &id] {
                fields_.release = id.gsReleaseIssue;
                // The panel shows the marked cells themselves.
                fields_.recount(grid_);
                fields_.saveEnabled = true;
                // Comes last, once release, counts and the save switch are set, so that whoever is
                // notified finds them complete.
                fields_.notify();
            }}});

    view_.setWindowEnabled(false);
    grid_.setVisible(true);
    view_.showLd22Screen(state_, grid_, fields_);
    view_.setWindowEnabled(true);
    // Reached only after the modal screen has closed. A short file, though also read through
    // readFile(), does not bring up the panel.
    if (state_.control.gLoadRequest.Kind == loadkind::kLogFile)
        view_.showDetailsPanel(state_, true);
}

// The first three steps supply what the choice of package source needs: the major release, the
// machine type and the system type. The later steps fill and mark the grid, so they must follow
// loadFeatureSets() or releasePackages(), which build it.
void Ld22Load::readFile() {
    SiteIdentity &id = state_.identity;
    steps({{"ReadSoftwareRelease",
            [this, &id] {
                // Read into a local first, so the issue and its major part change together, and
                // only when the reader has returned.
                QString release;
                ModNonFBP::ReadSoftwareRelease(workFile(), release, state_.control.glLogFileKind, QString());
                id.gsReleaseIssue = release;
                id.gsReleaseMajor = release.left(2);
            }},
           {"ReadSystemVersion",
            [this, &id] {
                // The suffix is required by the reader but not kept; only the generic is used
                // later, as the machine type.
                QString suffix;
                ModNonFBP::ReadSystemVersion(workFile(), id.gsGeneric, suffix);
            }},
           {"IdentifySystemType", [this] { modFBPRls::IdentifySystemType(state_, modFBPRls::LogForm::Raw, workFile()); }}});
    if (byFeatureSets())
        loadFeatureSets(id.gsSysType.contains(u"34") ? QStringLiteral("VNT34") : QStringLiteral("LARGE"), vb::CInt(id.gsGeneric));
    else
        releasePackages();

    FeatureState &f = state_.features;
    steps({{"LoadPackageList", [this] { ModNonFBP::LoadPackageList(workFile(), state_, grid_, context_); }},
           {"ReadSiteIdRaw",
            [this, &id] {
                // A failing site id reader is passed over, so the field is emptied first;
                // otherwise an earlier id could be shown as this system's.
                id.gsSiteID.clear();
                ModNonFBP::ReadSiteIdRaw(workFile(), id.gsSysType, id.gsSiteID);
            }},
           {"ReadSltMatrix",
            [this, &id] {
                if (state_.control.glLogFileKind == 0)
                    ModNonFBP::ReadSltMatrixPlain(workFile(), id.gsReleaseIssue, state_.region.gbSiteUkBt, state_.ld22, context_);
                else
                    ModNonFBP::ReadSltMatrix(workFile(), id.gsReleaseIssue, state_.region.gbSiteUkBt, state_.ld22, context_);
            }},
           {"MarkBasePackages", [this] { ModNonFBP::MarkBasePackages(grid_); }},
           {"RemoveFeature",
            [this, &id, &f] { modTools::RemoveFeature(id.gsCPPackage, id.gsCPType, f.gaPackages, state_.env.gsAppTitle); }},
           {"MarkPackage", [this, &id] { ModNonFBP::MarkPackage(grid_, id.gsCPPackage, id.gsCPType); }},
           // The path as it is: case matters on this system.
           {"FileName", [this] { fields_.fileName = state_.control.gLoadRequest.FileName; }}});
}

// The class is captured by value, while the parameter itself may be bound to a temporary of the
// caller.
void Ld22Load::loadFeatureSets(const QString &systemClass, int16_t machineType) {
    FeatureState &f = state_.features;
    steps({{"LoadFeatureSets",
            [this, &f, systemClass, machineType] {
                // The sets are looked up by major release only: issue "24.25" asks for "24.00".
                // The grid below is still built with the full issue.
                modTools::LoadFeatureSets(state_, state_.identity.gsReleaseMajor + QStringLiteral(".00"), systemClass,
                                          machineType, f.gaRlsRetiredPkgs, f.gaRlsExceptPkgs, f.gaRlsOptionPkgs,
                                          f.gaFeatureSets, f.gaPkgNames, f.gaRlsSystemPkgs);
            }},
           {"BuildPackageGrid", [this, &f] {
                ModNonFBP::BuildPackageGrid(grid_, f.gaPkgNames, state_.ld22, state_.identity.gsReleaseIssue);
            }}});
}

// The steps read gsReleaseIssue through a reference when they run, so a release that the picker
// puts into the state is the one both following steps use.
void Ld22Load::releasePackages() {
    SiteIdentity &id = state_.identity;
    FeatureState &f = state_.features;
    steps({{"ReleaseCheck",
            [this, &id] {
                if (!modTools::ReleaseListItems(state_.env).contains(id.gsReleaseIssue))
                    view_.pickRelease(state_);
            }},
           {"LoadReleasePackages",
            [this, &id, &f] {
                ModNonFBP::LoadReleasePackages(state_.env, f.gaPkgNames, id.gsReleaseIssue, state_.region.gbSiteUkBt);
            }},
           {"BuildPackageGrid",
            [this, &id, &f] { ModNonFBP::BuildPackageGrid(grid_, f.gaPkgNames, state_.ld22, id.gsReleaseIssue); }}});
}

}  // namespace

// Any standard exception leaves as the one component error, with its text kept but its own code
// replaced. Within a load that error then goes to goOn() like any step's failure.
void ResetLd22Screen(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields) {
    try {
        fields.clear();
        fields.ismMenuVisible = state.region.gbSiteUkBt;
        // Only the missing dimension is raised to one: a grid of 0 rows and 5 columns becomes 1 by
        // 5.
        if (grid.rows() == 0 || grid.cols() == 0)
            grid.setGeometry(std::max(grid.rows(), 1), std::max(grid.cols(), 1));
        grid.clearMarks();
        state.resetLd22Data();
        fields.notify();
    } catch (const std::exception &e) {
        throw platform::ComponentError(comperr::kResetLd22Screen, shell::ErrFrom(e).Description);
    }
}

// The load object lives until run() returns, which keeps its hooks valid for all the steps.
void LoadNonFbpSystem(LoadState &state, load::LoadView &view, ld22::PackageGrid &grid, ld22::ScreenFields &fields) {
    Ld22Load(state, view, grid, fields).run();
}

}  // namespace TLMAIN

namespace load {

// The values are filled by position, so their order here must match the order of the fields in
// DetailsPanelValues.
DetailsPanelValues DetailsOf(const LoadState &state) {
    const SiteIdentity &id = state.identity;
    const QString &region = state.region.gsRegion;
    return {id.gsGeneric, id.gsReleaseText.isEmpty() ? id.gsReleaseIssue : id.gsReleaseText,
            region == u"CALA" || region == u"NA" ? id.gsSerialNo : id.gsSiteID, id.gsSysType};
}

}  // namespace load
