// The short census the terminal's data extraction runs on the capture of its second
// pre-extraction, into the terminal's own tables (which a LOG load never resets).
#pragma once

#include <QString>

struct TerminalState;

namespace modFBPRls {

// In order: the unconfigured units (class gsSystemClass, both lists) and the common-equipment loops;
// then, for class "34" only, the slot table, its IP cabinets, its cabinets (giTermCabinetCount, type
// "VANTA34"), its free slots, the list of its "IPE" slots and the loop mapping (TRK becomes DTI in
// gaTermLoops). The first failure leaves with its reader's error; what was written before stays.
void RunTerminalCensus(const QString &capture, TerminalState &terminal);

}  // namespace modFBPRls
