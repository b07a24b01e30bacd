// The terminal's census of its pre-extraction capture.
#include "analysis/census/TerminalCensus.h"

#include "analysis/census/CommonEquipment.h"
#include "analysis/census/SlotTable.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "state/Terminal.h"

namespace modFBPRls {

void RunTerminalCensus(const QString &capture, TerminalState &terminal) {
    GetUnconfiguredUnits(capture, terminal.gaTermUnconfigUnits, terminal.gsSystemClass, 0);
    ReadCommonEquipmentLD22(capture, terminal.gaTermLoops);
    if (terminal.gsSystemClass != u"34")
        return;
    const QString sysType = QStringLiteral("VANTA34");
    // The order matters: the reset would wipe later results, and the free-slot reader changes
    // slots of existing cabinets, so the cabinet readers come before it.
    InitCabinetSlots(terminal.gaTermSlots);
    ReadIPCabinetsLD22(capture, terminal.gaTermSlots);
    ReadCabinetsLD32(capture, terminal.gaTermSlots, terminal.giTermCabinetCount, sysType);
    ReadUnusedCardSlotsLD20(capture, sysType, terminal.gaTermSlots);
    // The list is taken before the loops are mapped, because mapping replaces the type of a slot;
    // "IPE" slots that carry a loop are thus still listed.
    ListIPESlots(terminal.gaTermSlots, terminal.gaTermIpeSlots);
    MapLoopsToSlots(terminal.gaTermSlots, terminal.gaTermLoops, false);
}

}  // namespace modFBPRls
