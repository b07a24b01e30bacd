// clsISMOutputCalcul: the reduced twin of clsISMOutput, for the calculation pass that gives the
// ISMs that are always recalculated the value the order file would carry for them.
//
// It reads only the condition and the three value expressions of each ISM_OUTPUT row
// (getISMOutputCalcul), rewrites them with the aliases of ALIAS_OUTPUT_ISM and the SLT index
// tokens (replaceAlias), and writes the procedure "ScriptTLI_<compact name>", which only sets the
// ISM's reported value and writes nothing (CreateScriptTLI):
//
//   Sub ScriptTLI_TNS()
//   Dim i, j
//   Dim vOut
//   Title = "title of the programm"
//   If <condition> Then
//         fromPrjData.colSystemISMs(17).sReported = <order-file reference>
//   Else
//   <TAB>MsgBox "Error calculating ISM"
//   End if
//   End Sub
//
// The caller runs it with the worker's shared-data object as "fromPrjData" only. A run in which
// no row applies shows "Error calculating ISM" and sets nothing.
#pragma once

#include "platform/script/Variant.h"
#include "rules/clsISMOutputCalculDetails.h"
#include "rules/clsSharedData.h"

#include <QString>

#include <memory>
#include <vector>

class clsISMOutputCalcul {
public:
    // Makes an empty row list and its shared-data object.
    clsISMOutputCalcul();

    // The rows of one ISM, highest priority first.
    std::vector<clsISMOutputCalculDetails> colAllOutputCalculPerISM;

    // The object that gives the rules database's path and password and the ISM objects, and that
    // the procedure sees as "fromPrjData".
    const std::shared_ptr<clsSharedData> &SharedData() const { return sharedData_; }

    // Replaces the rows with the rules of the ISM (its name compared without regard to letter
    // case). True when every row was read.
    bool getISMOutputCalcul(const QString &ISM_Name);
    // The reduced row has neither the visibility flag nor the labels a summary needs, and nothing
    // asks for a summary from this worker: always the empty text, with the reason in *failure.
    QString CreateScriptSummary(const script::Value &vindex, QString *failure = nullptr) const;
    // Rewrites the two summary references, the order-file reference and the condition of every
    // row. True when every row was done; false when the ISM is not among colSystemISMs (nothing
    // changed) or on any other failure.
    bool replaceAlias();
    // The procedure "ScriptTLI_<compact name>" for the ISM at the 1-based position vindex; the
    // empty text when it cannot be written, with the reason in *failure.
    QString CreateScriptTLI(const script::Value &vindex, QString *failure = nullptr) const;

    // Why the last getISMOutputCalcul or replaceAlias returned false; empty after a success.
    const QString &lastFailure() const { return lastFailure_; }

private:
    std::shared_ptr<clsSharedData> sharedData_;
    QString lastFailure_;
};
