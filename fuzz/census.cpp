// The hardware census over a prepared working copy (cleaned and commented, as the load leaves it):
// the readers the census needs run first, then the census sequence of the system type the first
// byte picks, going on past every failing step.
#include "analysis/Identity.h"
#include "analysis/IsmLimits.h"
#include "analysis/PackageList.h"
#include "analysis/SetCounts.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/census/CensusSequences.h"
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/census/UnusedVoiceUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "fuzz/FuzzSupport.h"
#include "loaddump/LoadDump.h"
#include "platform/vb/Conversions.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "state/UnusedPorts.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    // The first byte is the selector and the rest the file, so without it size - 1 would wrap
    // round. A single byte gives an empty work file.
    if (size < 1)
        return 0;
    static const QStringList kTypes = {QStringLiteral("Vanta 34C"), QStringLiteral("Vanta 89"), QStringLiteral("Vanta 67C")};
    fuzzsupport::CleanFolder(QStringLiteral("census"));
    const QString path = fuzzsupport::WriteFile(QStringLiteral("census/work.log"), fuzzsupport::Bytes(data + 1, size - 1));
    // The state is new for every input, so nothing one input loaded into it reaches the next and a
    // failure can be replayed alone.
    LoadState state;
    loaddump::InitSession(state, QStringLiteral("France"));
    state.resetLogData();
    LoadContext context;
    context.setErrorList(*state.errors.gcolLoadErrors);
    // The byte is taken modulo the three types: 0 gives "Vanta 34C", and 5 gives index 2, "Vanta
    // 67C".
    state.identity.gsSysType = kTypes[data[0] % kTypes.size()];
    state::Array2D<QString> units;
    HardwareCensus &c = state.census;
    SiteIdentity &id = state.identity;
    // Built once the work file is written, and shared by the readers that take an index; the
    // others take the path.
    const analysis::SectionIndex index(path);
    // Each reader has a Quietly of its own, so one that fails on a missing or broken section does
    // not keep the later ones from running on what has been gathered.
    fuzzsupport::Quietly([&] { modFBPRls::GetGenericNumber(index, id); });
    fuzzsupport::Quietly([&] { modFBPRls::GetSWRelease(index, id); });
    fuzzsupport::Quietly([&] { modFBPRls::IdentifySystemType(state, modFBPRls::LogForm::WorkingCopy, path); });
    fuzzsupport::Quietly([&] { modFBPRls::GetFeatureList(index, state, id.gsGenericSuffix, context); });
    fuzzsupport::Quietly([&] { modFBPRls::GetISMLimits(index, state, context); });
    // Taken from the type as it stands after the readers above, not from the first byte. The same
    // flag picks the argument of GetUnconfiguredUnits and the census sequence, so the two agree.
    const bool small = id.gsSysType.contains(u"34");
    fuzzsupport::Quietly([&] { modFBPRls::GetUnconfiguredUnits(path, units, small ? QStringLiteral("34") : QStringLiteral("33"), 0); });
    // Is handed the units array that GetUnconfiguredUnits was given just before, so the two stay
    // in this order.
    fuzzsupport::Quietly([&] { modFBPRls::GetNonIPECards(index, c.gcolUnusedPorts, units, state.env); });
    // The format, the counts and then the totals work on the same set data in the state, one step
    // after the other.
    fuzzsupport::Quietly([&] { modFBPRls::GetCNTFormat(index, id.giCustomers, state.sets.gaSetCounts); });
    fuzzsupport::Quietly([&] { modFBPRls::GetSetCounts(index, id.giCustomers, state.sets.gaSetCounts, state.control.gbCnaaFound); });
    fuzzsupport::Quietly([&] { modFBPRls::ComputeSetTotals(state, true, context); });
    fuzzsupport::Quietly([&] { modFBPRls::GetAttendantConsoles(index, state.sets); });
    fuzzsupport::Quietly([&] { modFBPRls::GetPowerData(index, state.sets); });
    // Comes before the phantom loops and the I/O devices, which are passed the loops and the
    // gbNoCequ and gbMped flags given here.
    fuzzsupport::Quietly([&] { modFBPRls::GetCommonEquipment(index, c.gaLoops, c.gbNoCequ, c.gbMped); });
    fuzzsupport::Quietly([&] {
        modFBPRls::GetPhantomLoops(state.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount, id.gsSysType,
                                   c.gbNoCequ);
    });
    fuzzsupport::Quietly([&] { modFBPRls::GetIODevices(index, c.gaIODevices, c.gbMped, context); });
    // The release is converted inside the lambda, so a major release that is no number fails this
    // step alone.
    fuzzsupport::Quietly([&] { modFBPRls::CountIODevices(c.gaIODevices, vb::CInt(id.gsReleaseMajor), c.giMaxApps, c.giLinkCcrApps); });
    state::LoadStepHooks hooks;
    // Answers true for every failed step, whatever the step or the exception, so the sequence goes
    // on to the next one.
    hooks.onFailure = [](const state::LoadStep &, const std::exception_ptr &) { return true; };
    fuzzsupport::Quietly([&] {
        if (small)
            analysis::census::RunSmallSystemCensus(path, state, context, hooks);
        else
            analysis::census::RunLargeSystemCensus(path, state, context, hooks);
    });
    return 0;
}
