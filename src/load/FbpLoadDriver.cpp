// The FBP load driver.
#include "load/FbpLoadDriver.h"

#include "analysis/ErrorsFile.h"
#include "analysis/Identity.h"
#include "analysis/IsmDefaults.h"
#include "analysis/IsmLimits.h"
#include "analysis/LogDataReset.h"
#include "analysis/PackageList.h"
#include "analysis/SetCounts.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/VoiceMailPorts.h"
#include "analysis/census/CensusSequences.h"
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/census/UnusedVoiceUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "ld22/RawReaders.h"
#include "load/FbpHelpers.h"
#include "load/LoadView.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TextFile.h"
#include "refdata/FeatureSets.h"
#include "refdata/StartupTables.h"
#include "shell/ErrorReporting.h"
#include "state/Array2D.h"
#include "state/HardwareConfig.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "state/LoadSteps.h"

#include <QElapsedTimer>

#include <optional>
#include <utility>

namespace TLMAIN {

namespace comperr = platform::comperr;
using state::LoadStep;

namespace {

// The progress bar's maximum: more than a whole load ever advances.
constexpr qint64 kProgressMaximum = 58;

// One load: its context, its section index and the two ways of running steps.
class FbpLoad {
public:
    FbpLoad(LoadState &state, load::LoadView &view, const FbpLoadInputs &inputs, const StepTimer &timer)
        : state_(state), view_(view), inputs_(inputs), timer_(timer) {
        context_.setCancelFlag(state.control.gbCancelLoad);
        context_.setFeedback({[this](const QString &text) { view_.setLoadStatus(text); },
                              [this](qint64 value, qint64 maximum) { view_.setLoadProgress(value, maximum); },
                              [this](bool visible) { view_.setEscHintVisible(visible); }});
        plain_.beforeStep = [this](const LoadStep &) { stepClock_.start(); };
        plain_.afterStep = [this](const LoadStep &step) { endStep(step, false); };
        plain_.onFailure = [this](const LoadStep &, const std::exception_ptr &failure) { return goOn(failure); };
        advancing_ = plain_;
        advancing_.afterStep = [this](const LoadStep &step) { endStep(step, true); };
    }

    void run(bool &loaded);

private:
    const QString &workFile() const { return state_.control.gLoadRequest.WorkFile; }
    const analysis::SectionIndex &index() {
        // The index of the prepared copy, built once after the commenting has written its markers:
        // from the bytes the commenting wrote when it had them in memory, else from the file.
        if (!index_) {
            if (prepared_.isNull())
                index_.emplace(workFile());
            else
                index_.emplace(analysis::SectionIndex::fromBytes(std::exchange(prepared_, QByteArray()), workFile()));
        }
        return *index_;
    }
    // The index when the steps before have built it. The steps that used to read the working copy
    // by its path read its bytes instead; without it they read the file and fail as they did.
    const analysis::SectionIndex *builtIndex() const { return index_ ? &*index_ : nullptr; }
    bool smallSystem() const { return state_.identity.gsSysType.contains(u"34"); }

    void caption(const QString &text) { view_.setLoadStatus(text); }
    void advance() {
        const LoadContext::Progress shown = context_.progressShown();
        context_.showProgress(shown.value + 1, shown.maximum);
    }
    void endStep(const LoadStep &step, bool advances) {
        if (timer_)
            timer_(step.name, stepClock_.nsecsElapsed());
        if (advances)
            advance();
        // ESC is honoured between steps, not only inside the few steps that watch it.
        context_.checkCancel();
    }
    // The error reporter decides; a load that may not go on ends with the cancel or error 300.
    bool goOn(const std::exception_ptr &failure) {
        // A file that could not be written is no fault of the LOG file: the load ends at once and
        // its last box says what could not be written.
        platform::RethrowIfStorageError(failure);
        const shell::ErrObject error = shell::ErrFrom(failure);
        if (modTools::ProcessError(state_, error))
            return true;
        if (state_.control.gbCancelLoad)
            LoadContext::raiseCancel();
        throw platform::ComponentError(comperr::kFbpLoad, error.Description);
    }
    void steps(const std::vector<LoadStep> &list, bool advances) {
        state::RunLoadSteps(list, advances ? advancing_ : plain_);
    }
    void step(const char *name, std::function<void()> run, bool advances = false) { steps({{name, std::move(run)}}, advances); }

    // kErrorsCritical or kErrorsStop from an errors summary with findings; kErrorsProceed otherwise.
    int16_t errorsSummary();
    void prepare();
    void identification();
    void packages();
    void hardwareWarning();
    void setsAndEquipment();

    LoadState &state_;
    load::LoadView &view_;
    const FbpLoadInputs &inputs_;
    const StepTimer &timer_;
    LoadContext context_;
    state::LoadStepHooks plain_;
    state::LoadStepHooks advancing_;
    QElapsedTimer stepClock_;
    std::optional<analysis::SectionIndex> index_;
    QByteArray prepared_;  // the working copy as the commenting wrote it, until the index takes it
    state::Array2D<QString> unconfiguredUnits_;  // filled by C1, read by C2; one load long
};

void FbpLoad::run(bool &loaded) {
    loaded = true;
    view_.showWaitPanel(true);
    view_.setWindowEnabled(false);
    view_.setUserInfo(1, platform::AppName() + QStringLiteral(" ") + state_.env.gsVersion + QStringLiteral(" is loading an ") +
                             state_.control.gsOperationDescription);
    view_.setUserInfo(2, WaitPanelFileText(state_.control.gLoadRequest.FileName));
    view_.setUserInfo(3, QStringLiteral("Please, Wait..."));
    view_.setBusyPointer(true);

    step("ResetLogData", [this] {
        modFBPRls::ResetLogData(state_);
        context_.setErrorList(*state_.errors.gcolLoadErrors);
    });
    prepare();

    bool readData = true;
    if (!state_.errors.gcolLoadErrors->isEmpty()) {
        const int16_t answer = errorsSummary();
        if (answer == analysis::kErrorsCritical || answer == analysis::kErrorsStop) {
            loaded = false;
            readData = false;
        }
    }
    if (readData) {
        identification();
        packages();
        hardwareWarning();
        setsAndEquipment();
        const state::LoadStepHooks &hooks = advancing_;
        // The census reads through the load's index when the readers before it have built it.
        const analysis::SectionIndex *built = builtIndex();
        const modFBPRls::ShowUserChoice choice = [this](LoadState &state) { view_.showUserChoice(state); };
        if (smallSystem())
            analysis::census::RunSmallSystemCensus(workFile(), state_, context_, hooks, choice, built);
        else
            analysis::census::RunLargeSystemCensus(workFile(), state_, context_, hooks, choice, built);
        steps({{"ReadIsmDefaults",
                [this] {
                    ModNonFBP::ReadIsmDefaults(state_.env, state_.control.gsTargetRelease, state_.identity.gsSysType,
                                               state_.sets.gaISMs, state_.identity.gbMiniSystem);
                }},
               {"CheckClassSets", [this] { CheckClassSets(workFile(), state_, context_, view_, builtIndex()); }}},
              true);
    }
    // The summary empties the list, so after a stop above this shows nothing.
    if (!state_.errors.gcolLoadErrors->isEmpty()) {
        const int16_t answer = errorsSummary();
        if (answer == analysis::kErrorsCritical || answer == analysis::kErrorsStop)
            loaded = false;
    }
    view_.setBusyPointer(false);
}

int16_t FbpLoad::errorsSummary() {
    caption(QStringLiteral("Collecting Errors"));
    int16_t answer = analysis::kErrorsProceed;
    step("ErrorsSummary", [this, &answer] {
        LoadErrors &errors = state_.errors;
        answer = modTools::ErrorsSummary(state_, state_.control.gLoadRequest.FileName, errors.gbErrorsWarning,
                                         errors.gbErrorsCritical, *errors.gcolLoadErrors);
    });
    return answer;
}

void FbpLoad::prepare() {
    caption(QStringLiteral("Cleaning LOG file"));
    // The working copy is read once, when it is made: the clean takes its content from the
    // request and hands the cleaned text to the commenting, which writes the copy once, with its
    // markers, and leaves the text for the section index. Nothing reads the copy between the clean
    // and the commenting, so the clean does not write it. After a clean that failed (and an error
    // reporter that lets the load go on) the commenting reads the file as it is; without the
    // content the clean reads the copy and writes it as well.
    QByteArray cleaned;
    bool inMemory = false;
    step("CleanLogFile", [this, &cleaned, &inMemory] {
        const int release = vb::CInt(inputs_.releaseMajor);
        if (inputs_.content && !inputs_.content->isNull()) {
            inMemory = true;
            cleaned = modLOGManip::CleanLogText(std::exchange(*inputs_.content, QByteArray()), release, context_);
        } else {
            cleaned = modLOGManip::CleanLogFile(workFile(), release, context_);
        }
    });
    caption(QStringLiteral("Commenting LOG file"));
    step("CommentLogFile", [this, &cleaned, inMemory] {
        modLOGManip::CommentResult result;
        if (inMemory && !cleaned.isNull()) {
            try {
                result = modLOGManip::CommentLogText(workFile(), cleaned, inputs_.systemType, context_);
            } catch (const platform::ComponentError &e) {
                // The steps after a failed commenting read the copy as the clean left it.
                if (e.code() != comperr::kCancel) {
                    vb::TextWriter out(workFile(), vb::TextWriter::Mode::ReplaceCopy);
                    out.writeBytes(cleaned);
                    out.close();
                }
                throw;
            }
            prepared_ = std::move(cleaned);
        } else {
            const QByteArray *content = cleaned.isNull() ? nullptr : &cleaned;
            result = modLOGManip::CommentLogFile(workFile(), inputs_.systemType, context_, content);
        }
        if (result.mpedFound)
            state_.census.gbMped = true;
    });
    cleaned = QByteArray();
    context_.showProgress(0, kProgressMaximum);

    caption(QStringLiteral("Validating LOG file"));
    advance();
    step("ValidateLogFile", [this] {
        HardwareCensus &census = state_.census;
        modLOGManip::ValidationFlags flags;
        // The flags found before a failure count too.
        struct Keep {
            HardwareCensus &census;
            modLOGManip::ValidationFlags &flags;
            ~Keep() {
                census.gbCinvNoCpu = census.gbCinvNoCpu || flags.cinvNoCpu;
                census.gbNoCequ = census.gbNoCequ || flags.noCequ;
                census.gbNoXpe = census.gbNoXpe || flags.noXpe;
                census.gbNoSup = census.gbNoSup || flags.noSup;
                census.gbNoLd97 = census.gbNoLd97 || flags.noLd97;
            }
        } keep{census, flags};
        modLOGManip::ValidateLogFile(index(), inputs_.systemType, inputs_.generic, inputs_.genericSuffix, census.gbMped,
                                     context_, flags);
    });

    caption(QStringLiteral("Repairing LOG file"));
    advance();
    steps({{"CheckCNTMatrix", [this] { modFBPRls::CheckCNTMatrix(index()); }},
           {"CheckLogChecksums", [this] { modLOGManip::CheckLogChecksums(index(), context_); }}},
          true);
}

void FbpLoad::identification() {
    caption(QStringLiteral("Loading data"));
    SiteIdentity &id = state_.identity;
    steps({{"GetSystemDate", [this, &id] { modFBPRls::GetSystemDate(index(), id, context_); }},
           {"GetGenericNumber", [this, &id] { modFBPRls::GetGenericNumber(index(), id); }},
           {"GetSWRelease", [this, &id] { modFBPRls::GetSWRelease(index(), id); }},
           {"IdentifySystemType",
            [this] { modFBPRls::IdentifySystemType(state_, modFBPRls::LogForm::WorkingCopy, workFile(), builtIndex()); }},
           {"SetSystemType2",
            [this, &id] {
                ModNonFBP::SetSystemType2(state_.env, id.gsGeneric, id.gsSysTypeText, id.gsSysType, id.gsGenericSuffix,
                                          id.gsReleaseMajor);
            }}},
          true);
}

void FbpLoad::packages() {
    caption(QStringLiteral("Loading Features"));
    step("GetFeatureList", [this] { modFBPRls::GetFeatureList(index(), state_, inputs_.genericSuffix, context_); }, true);
    caption(QStringLiteral("Loading data"));
    SiteIdentity &id = state_.identity;
    FeatureState &f = state_.features;
    steps({{"LoadFeatureSets",
            [this, &id, &f] {
                modTools::LoadFeatureSets(state_, state_.control.gsTargetRelease,
                                          smallSystem() ? QStringLiteral("VNT34") : QStringLiteral("LARGE"),
                                          vb::CInt(id.gsGeneric), f.gaRlsRetiredPkgs, f.gaRlsExceptPkgs, f.gaRlsOptionPkgs,
                                          f.gaFeatureSets, f.gaPkgNames, f.gaRlsSystemPkgs);
            }},
           {"RemoveFeature",
            [this, &id, &f] { modTools::RemoveFeature(id.gsCPPackage, id.gsCPType, f.gaPackages, state_.env.gsAppTitle); }},
           {"GetSiteID", [this, &id] { modFBPRls::GetSiteID(index(), id, context_); }},
           {"GetISMLimits", [this] { modFBPRls::GetISMLimits(index(), state_, context_); }}},
          true);
}

void FbpLoad::hardwareWarning() {
    step("HardwareWarning", [this] {
        if (!modTools::HasHardwareConfig(state_) || modTools::IsGenericWithoutHardware(state_))
            platform::Prompter::instance().message(
                QStringLiteral("Hardware configuration is not available.\rSite-Survey section will be empty"),
                platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
    });
}

void FbpLoad::setsAndEquipment() {
    SiteIdentity &id = state_.identity;
    SetsIsm &sets = state_.sets;
    HardwareCensus &c = state_.census;
    steps({{"GetUnconfiguredUnits",
            [this] {
                modFBPRls::GetUnconfiguredUnits(workFile(), unconfiguredUnits_,
                                                smallSystem() ? QStringLiteral("34") : QStringLiteral("33"), 0, builtIndex());
            }},
           {"GetNonIPECards",
            [this, &c] { modFBPRls::GetNonIPECards(index(), c.gcolUnusedPorts, unconfiguredUnits_, state_.env); }},
           {"GetCNTFormat", [this, &id, &sets] { modFBPRls::GetCNTFormat(index(), id.giCustomers, sets.gaSetCounts); }},
           {"GetSetCounts",
            [this, &id, &sets] {
                modFBPRls::GetSetCounts(index(), id.giCustomers, sets.gaSetCounts, state_.control.gbCnaaFound);
            }},
           {"CheckMultipleCustomers",
            [&id, &sets] { modFBPRls::CheckMultipleCustomers(sets.gaSetCounts, id.giCustomers, id.gsReleaseIssue); }},
           {"ComputeSetTotals", [this] { modFBPRls::ComputeSetTotals(state_, true, context_); }},
           {"AskVoiceMailPorts", [this] { ModNonFBP::AskVoiceMailPorts(workFile(), state_, context_, builtIndex()); }},
           {"GetAttendantConsoles", [this, &sets] { modFBPRls::GetAttendantConsoles(index(), sets); }},
           {"GetPowerData", [this, &sets] { modFBPRls::GetPowerData(index(), sets); }},
           {"GetCommonEquipment", [this, &c] { modFBPRls::GetCommonEquipment(index(), c.gaLoops, c.gbNoCequ, c.gbMped); }},
           {"GetPhantomLoops",
            [this, &c, &id] {
                modFBPRls::GetPhantomLoops(state_.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount,
                                           id.gsSysType, c.gbNoCequ);
            }},
           {"GetIODevices", [this, &c] { modFBPRls::GetIODevices(index(), c.gaIODevices, c.gbMped, context_); }},
           {"CountIODevices",
            [&c, &id] { modFBPRls::CountIODevices(c.gaIODevices, vb::CInt(id.gsReleaseMajor), c.giMaxApps, c.giLinkCcrApps); }},
           {"GetAuxID", [this, &id] { modFBPRls::GetAuxID(index(), id, context_); }},
           {"SelectCustomerId",
            [this, &id] {
                modTools::SelectCustomerId(id.gsSerialNo, id.gsAuxID, id.gsSiteID, id.gsSysType, id.gsReleaseIssue,
                                           state_.region.gsRegion);
            }},
           {"LoadFeatureLevels",
            [this] {
                modTools::LoadFeatureLevels(state_.env, state_.control.gsTargetRelease, state_.features.gaServiceLevels,
                                            state_.features.gaServiceNames);
            }}},
          true);
}

}  // namespace

void LoadFbpLogFile(LoadState &state, load::LoadView &view, const FbpLoadInputs &inputs, bool &loaded,
                    const StepTimer &timer) {
    FbpLoad(state, view, inputs, timer).run(loaded);
}

QString WaitPanelFileText(const QString &fileName) {
    if (fileName.size() <= 39)
        return fileName;
    return QStringLiteral("...") + fileName.right(30);
}

}  // namespace TLMAIN
