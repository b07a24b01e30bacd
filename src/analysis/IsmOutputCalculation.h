// The reported values of the ISMs worked out outside the report and order-file runs, by the ISM
// output procedures of the rules engine:
//  - CalculateIsmOutputs gives every always-recalculated ISM the value the order file would carry
//    (the Summary report of a CALA or NA upgrade adds those values up);
//  - CalculateOrderFileValues gives every ISM with an order-file line that value, for the ISM
//    limit check of the outputs, which compares what the order file is about to carry;
//  - CalculateACDASTWiredFor gives "ACD AGENTS" and "AST" their plain calculated value, which the
//    upgrade screen reads to decide whether it offers the wired-for allocations.
// Each hands the program's own ISM objects to the worker, so what a procedure sets is set on them,
// and run each procedure in the program's script host, which keeps the last one until its next
// reset.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class clsISM;
class clsSharedData;
struct LoadState;
namespace script {
class Host;
}

namespace analysis {

// The allocation values of the upgrade screen as it shows them: a panel's caption or a box's text.
struct UpgradeAllocations {
    QString analogueAllocatedTotal;  // plAnalogueAllocatedTotal
    QString splitForAnalog;          // txtSplitForAnalog
    QString digitalAllocatedTotal;   // plDigitalAllocatedTotal, passed on exactly as shown
    QString classAllocatedTotal;     // plCLASSAllocatedTotal
    QString splitForClass;           // txtSplitForCLASS
    QString acdAgentAllocated;       // txtAcdAgentAllocated
    QString astAllocated;            // txtASTAllocated
};

// Sets the members a Summary report procedure reads: the loaded system, the allocations, the
// report "Summary", "N/A" for a value not available and the RTF line and tab marks.
void FillSummarySharedData(clsSharedData &d, const LoadState &state, const UpgradeAllocations &allocations);

// Sets the members an order-file ISM procedure reads (sRegion to rtfTabChar): the loaded system,
// the allocations, sCurrentReport "tli", sNotAvailableValue "0", rtfEOL CR and rtfTabChar TAB.
void FillOrderFileSharedData(clsSharedData &data, const LoadState &state, const UpgradeAllocations &allocations);

}  // namespace analysis

namespace modTools {

// Empties sReported of every ISM whose bAlwaysCalculate is set, then runs "ScriptTLI_<name>" of
// those ISMs in summary order (positions 1 to the last; the ISM at position 0 is never run). Fails,
// at the first ISM that fails, with error 0 (comperr::kGeneral) and "Error while retrieving ISM
// output format from the database", "Error while formatting ISM output (ReplaceAlias() function)"
// or "Error while designing the ISM output (CreateScriptSummary() function)", or with the script
// host's error of the procedure (a procedure in which no rule applies included). What the
// procedures run before set stays set.
void CalculateIsmOutputs(std::vector<std::shared_ptr<clsISM>> &ISMs, const LoadState &state,
                         const analysis::UpgradeAllocations &allocations, script::Host &host);

// The same for every ISM at positions 1 to the last, whatever its bAlwaysCalculate: each reported
// value becomes the one the order file would carry now (empty when no rule applies), not one that
// an earlier run left. Fails as CalculateIsmOutputs does.
void CalculateOrderFileValues(std::vector<std::shared_ptr<clsISM>> &ISMs, const LoadState &state,
                              const analysis::UpgradeAllocations &allocations, script::Host &host);

}  // namespace modTools

namespace modReport {

// Runs "ScriptforACDASTACDAGENTS" for the ISM at position 1 of gaISMs' collection and
// "ScriptforACDASTAST" for the one at position 16, whatever their names. Fails as
// CalculateIsmOutputs does ("... (CreateScriptforACDAST() function)" for a procedure that cannot
// be written).
void CalculateACDASTWiredFor(LoadState &state, const analysis::UpgradeAllocations &allocations,
                             script::Host &host);

}  // namespace modReport
