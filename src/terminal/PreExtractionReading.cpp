// Reading Data Extraction's pre-extraction captures.
#include "terminal/PreExtractionReading.h"

#include "analysis/census/TerminalCensus.h"
#include "analysis/prep/LogCleaning.h"
#include "ld22/PreExtraction.h"
#include "ld22/RawReaders.h"
#include "state/Terminal.h"

namespace extraction {

namespace {

// Repeats RemovePatchInfo on the same path until it returns false, with one turn after each pass
// that returned true. An empty turn is allowed; the passes then run without a break. Both readings
// call this before their first reader.
void RemovePatches(const QString &path, const std::function<void()> &turn) {
    while (modLOGManip::RemovePatchInfo(path))
        if (turn)
            turn();
}

}  // namespace

SystemIdentity ReadPreExtraction1(const QString &path, const std::function<void()> &turn) {
    RemovePatches(path, turn);
    SystemIdentity id;
    ModNonFBP::ReadSystemVersion(path, id.machineType, id.suffix);
    // The suffix filled by the version reader goes in here, so the two reads cannot change places.
    ModNonFBP::ReadSoftwareRelease(path, id.release, 0, id.suffix);
    return id;
}

bool ReadPreExtraction2(const QString &path, TerminalState &terminal, const QString &appTitle,
                        const std::function<void()> &turn) {
    modLOGManip::CleanPreExtractionFile(path);
    RemovePatches(path, turn);
    terminal.gbMsmnUnrestricted = ModNonFBP::IsPackageUnrestricted(path, QStringLiteral("370"), QStringLiteral("MSMN"));
    ModNonFBP::ReadCntMatrix(path, terminal.gaTermCntMatrix);
    if (terminal.gsSystemClass != QLatin1String("34"))
        ModNonFBP::ReadIpeShelves(path, terminal.gaTermIpeShelves, appTitle);
    // The loop flags are looked at only after the census, when the terminal's tables are filled.
    modFBPRls::RunTerminalCensus(path, terminal);
    return TermLoopFlagged(terminal);
}

bool TermLoopFlagged(const TerminalState &terminal) {
    static const QStringList types{QStringLiteral("TERM"), QStringLiteral("TERD"), QStringLiteral("TERQ"),
                                   QStringLiteral("SUPL")};
    static const QStringList flags{QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("P")};
    // Type and flag must match on the same loop, letter case included: TERM with "C" counts, TERM
    // with "c" does not. An empty table gives false.
    for (const tLoop &loop : terminal.gaTermLoops)
        if (types.contains(loop.LoopType) && flags.contains(loop.Flag))
            return true;
    return false;
}

}  // namespace extraction
