// The Detailed Report: the hardware of the loaded system as the census found it, written as RTF
// in the reports' frame: the header with its four caption lines, then for a small system the
// peripheral equipment per cabinet, for a large system the peripheral equipment per IPE module,
// the system memory and the network loops, and the closing notes.
#pragma once

#include "reports/ReportFrame.h"

#include <QString>

namespace modReport {

// Writes the report to the path; True when the whole file was written. After a failure the user
// has been told, the Detailed Report's print and save controls are disabled, an earlier file at
// the path is unchanged, and the result is False. The controls are enabled after a report with
// the hardware sections and keep their state after one without.
bool WriteDetailedReport(const QString &path, ReportContext &context);

// The system type as the report shows it: "-FNF" or "-IGS" after a type-89 system's text, and
// "Vanta 34C Mini" for a "Vanta 34C" with the MSC processor.
QString SystemTypeText(const LoadState &state);

}  // namespace modReport
