#include "SampleLoad.h"

#include "analysis/Identity.h"
#include "analysis/IsmLimits.h"
#include "analysis/MemoryConfig.h"
#include "analysis/PackageList.h"
#include "analysis/SetCounts.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/IpeCards.h"
#include "analysis/census/LoopTable.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/ShelfCards.h"
#include "analysis/census/SlotTable.h"
#include "analysis/census/SmallIpeApps.h"
#include "analysis/census/Superloops.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "ld22/RawReaders.h"
#include "loggen/Capture.h"
#include "platform/Version.h"
#include "platform/vb/Conversions.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"

#include <QDir>

namespace reporttest {

void LoadSample(LoadState &state, const loggen::SystemDescription &system, const QString &workFolder,
                const QString &logFileName) {
    const loggen::Capture capture = loggen::BuildCapture(system);
    const QString path = QDir(workFolder).filePath(QStringLiteral("sample-work.log"));
    testsupport::WriteBytes(path, loggen::RawBytes(capture));

    state.resetLogData();
    state.env.gsVersion = QStringLiteral("%1.%2").arg(platform::kVersionMajor).arg(platform::kVersionMinor);
    state.env.gsAppTitle = platform::AppTitle();
    state.control.gLoadRequest.Kind = loadkind::kLogFile;
    state.control.gLoadRequest.FileName = logFileName;
    state.control.gLoadRequest.WorkFile = path;
    state.control.gsOperationDescription = QStringLiteral("Upgrade");
    state.region.gsSiteLocation = system.siteLocation;
    state.region.gsRegion = QStringLiteral("EUROPE");
    state.identity.gsSysType = capture.typeName;

    LoadContext context;
    context.setErrorList(*state.errors.gcolLoadErrors);
    modLOGManip::CleanLogFile(path, 25, context);
    HardwareCensus &c = state.census;
    c.gbMped = modLOGManip::CommentLogFile(path, capture.typeName, context).mpedFound;
    modLOGManip::ValidationFlags flags;
    modLOGManip::ValidateLogFile(path, capture.typeName, QString(), capture.genericSuffix, c.gbMped, context, flags);
    modLOGManip::CheckLogChecksums(path, context);
    c.gbNoCequ = flags.noCequ;
    c.gbNoXpe = flags.noXpe;
    c.gbNoSup = flags.noSup;
    c.gbNoLd97 = flags.noLd97;
    c.gbCinvNoCpu = flags.cinvNoCpu;

    const analysis::SectionIndex index(path);
    SiteIdentity &id = state.identity;
    modFBPRls::GetSystemDate(index, id, context);
    modFBPRls::GetGenericNumber(index, id);
    modFBPRls::GetSWRelease(index, id);
    modFBPRls::IdentifySystemType(state, modFBPRls::LogForm::WorkingCopy, path);
    ModNonFBP::SetSystemType2(state.env, id.gsGeneric, id.gsSysTypeText, id.gsSysType, id.gsGenericSuffix, id.gsReleaseMajor);
    modFBPRls::GetFeatureList(index, state, capture.genericSuffix, context);
    modFBPRls::GetSiteID(index, id, context);
    modFBPRls::GetISMLimits(index, state, context);
    modFBPRls::GetCNTFormat(index, id.giCustomers, state.sets.gaSetCounts);
    modFBPRls::GetSetCounts(index, id.giCustomers, state.sets.gaSetCounts, state.control.gbCnaaFound);
    modFBPRls::CheckMultipleCustomers(state.sets.gaSetCounts, id.giCustomers, id.gsReleaseIssue);
    modFBPRls::ComputeSetTotals(state, false, context);
    modFBPRls::GetAttendantConsoles(index, state.sets);
    modFBPRls::GetPowerData(index, state.sets);
    modFBPRls::GetAuxID(index, id, context);
    const bool small = id.gsSysType.contains(u"34");
    // The samples' generics ask no type question.
    const modFBPRls::ShowUserChoice noChoice = [](LoadState &s) { s.control.giUserChoice = -1; };

    // The census, in the load driver's order, with the system's own steps among it.
    state::Array2D<QString> units;
    modFBPRls::GetUnconfiguredUnits(path, units, small ? QStringLiteral("34") : QStringLiteral("33"), 0);
    modFBPRls::GetCommonEquipment(index, c.gaLoops, c.gbNoCequ, c.gbMped);
    modFBPRls::GetPhantomLoops(state.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount, id.gsSysType, c.gbNoCequ);
    modFBPRls::GetIODevices(index, c.gaIODevices, c.gbMped, context);
    modFBPRls::CountIODevices(c.gaIODevices, vb::CInt(system.release), c.giMaxApps, c.giLinkCcrApps);
    if (small) {
        modFBPRls::GetMaxLoops(state, static_cast<int16_t>(vb::CInt(id.gsGeneric)), noChoice);
        modFBPRls::GetSetList(index, id.gsGenericSuffix, c, state.sets, context);
        modFBPRls::GetMemoryConfigSmall(index, id.gsReleaseIssue, id.gMemCfg, id.gsGeneric, id.gsSysType, c.gbCinvNoCpu, state.env,
                                        context);
        modFBPRls::GetDaughterBoard(id.gMemCfg, id.gsDaughterBoard, id.gsReleaseMajor, id.gsSysType, c.gbCinvNoCpu, context);
        modFBPRls::InitCabinetSlots(c.gaSmallSlots);
        modFBPRls::GetIPCabinets(index, c.gaSmallSlots, state.sets.gaISMs, context);
        modFBPRls::GetCabinets(index, c.gaSmallSlots, c.giCabinetCount, id.gsSysType);
        modFBPRls::GetUnusedCardSlots(index, id.gsSysType, c.gaSmallSlots);
        modFBPRls::MapLoopsToSlots(c.gaSmallSlots, c.gaLoops, c.gbNoCequ);
        modFBPRls::MapSDIDCHToSlots(c.gaIODevices, c.gaSmallSlots);
        modFBPRls::GetIPECards(index, state, context);
        modFBPRls::CheckCPUCode(id.gMemCfg, id.gbMiniSystem, c.gaSmallSlots);
        modFBPRls::ComputeSmallIPEApps(c.gaSmallSlots, c.giSpareIPESlotsMain, c.giIpeApps, c.giMaxApps, c.giLinkCcrApps,
                                       c.giFreeCEMUXSlots, id.gbMiniSystem, c.gbNoCequ, state.control.gaAnswers);
    } else {
        modFBPRls::GetNetworkGroups(index, c.gaLoopUsage, c.giMaxLoops);
        modFBPRls::GetMaxLoops(state, static_cast<int16_t>(vb::CInt(id.gsGeneric)), noChoice);
        modFBPRls::BuildLoopTable(c.gaLoops, c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::MarkSpareLoops(c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::MarkSpareSlots(c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::BuildLoopSummary(c.gaLoopSummary, c.gaLoopUsage,
                                    {c.giSpareLoops, c.giSpareSuperloops, c.giAddableNetworkGroups, c.giMaxLoops, c.giXctCards,
                                     c.giSpareConfLoops, c.giSpareTdsLoops},
                                    id.gsSysType, id.gbPkg365, c.gbNoCequ);
        modFBPRls::GetSetList(index, id.gsGenericSuffix, c, state.sets, context);
        modFBPRls::GetSuperloops(index, c.gaSuperloops, c.gbNoSup);
        modFBPRls::GetControllers(index, c.gaIPEModules, c.gaSuperloops, c.gbNoXpe, c.gbNoSup, context);
        modFBPRls::GetShelfCards(index, state, context);
        modFBPRls::GetMemoryConfigLarge(index, id.gMemCfg, id.gsGeneric, c.gbNoCequ, state.env, context);
    }
}

}  // namespace reporttest
