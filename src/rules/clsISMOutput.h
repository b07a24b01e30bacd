// clsISMOutput: the output rules of one ISM turned into the procedures that show it.
//
// Each ISM of the loaded system is shown in the Summary report, reported with a value and written
// into the order file according to its rows of ISM_OUTPUT in the rules database: a condition and
// the expressions of the values to show. A clsISMOutput serves one output run, one ISM after the
// other:
//
//   clsISMOutput output;
//   output.SharedData()->sDatabaseName = scriptsDbPath;      // and sDatabasePass
//   ...                                                      // the 27 ISM objects into colSystemISMs
//   if (!output.getISMOutput(ism->sName) || !output.replaceAlias()) ...   // the caller's error
//   const QString script = output.CreateScriptTLI(script::Value::Integer(position));
//   ...                                                      // run "ScriptTLI_<compact name>"
//
// getISMOutput reads the rows (highest Priority first); replaceAlias rewrites their expressions
// with the word aliases of ALIAS_OUTPUT_ISM and the SLT index tokens (IsmOutputRules.h); the three
// generators write one procedure each, which the caller runs in the script host with the worker's
// shared-data object as "fromPrjData" and, for the order file, the open text stream as
// "fromPrjTs":
//
//   ScriptSummary_<name>    sets the ISM's summary lines, reported value and flags
//   ScriptforACDAST<name>   sets the reported value to the row's plain calculation
//   ScriptTLI_<name>        writes the ISM's order-file line and sets its reported value
//
// The texts of a row go into the procedure as the table writes them, with these guards: a label
// or comment put inside a script string has its double quotes doubled and the hyphen literal of a
// Null label becomes the empty text; a reference joined into a line is put in parentheses; a value
// holding a line break is refused. A summary procedure first clears the ISM's summary lines and
// visibility, so a row that has turned hidden leaves nothing of an earlier run behind. A
// procedure in which no row applies shows its message ("Error printing ISM: Some ISMs may be
// missing in report", or "Error printing ISM" for the order file) and sets nothing more.
#pragma once

#include "platform/script/Variant.h"
#include "rules/clsISMOutputDetails.h"
#include "rules/clsSharedData.h"

#include <QString>

#include <memory>
#include <vector>

class clsISMOutput {
public:
    // Makes an empty row list and its shared-data object.
    clsISMOutput();

    // The rows of one ISM, highest priority first.
    std::vector<clsISMOutputDetails> colAllOutputPerISM;

    // The object that gives the rules database's path and password and the ISM objects, and that
    // the procedures see as "fromPrjData". It belongs to this worker for its whole life.
    const std::shared_ptr<clsSharedData> &SharedData() const { return sharedData_; }

    // Replaces the rows with the rules of the ISM (its name compared without regard to letter
    // case). True when every row was read; false on any failure, an ISM without rows included
    // (the rows taken before a failure stay).
    bool getISMOutput(const QString &ISM_Name);
    // The procedure "ScriptSummary_<compact name>" for the ISM at the 1-based position vindex of
    // colSystemISMs; the empty text when it cannot be written, with the reason in *failure.
    QString CreateScriptSummary(const script::Value &vindex, QString *failure = nullptr) const;
    // The procedure "ScriptforACDAST<compact name>".
    QString CreateScriptforACDAST(const script::Value &vindex, QString *failure = nullptr) const;
    // Rewrites the references, the plain calculation (with the aliases of SummaryOutput_ref1) and
    // the condition of every row. True when every row was done; false when the ISM is not among
    // colSystemISMs (nothing changed) or on any other failure.
    bool replaceAlias();
    // The procedure "ScriptTLI_<compact name>".
    QString CreateScriptTLI(const script::Value &vindex, QString *failure = nullptr) const;

    // Why the last getISMOutput or replaceAlias returned false; empty after a success.
    const QString &lastFailure() const { return lastFailure_; }

private:
    std::shared_ptr<clsSharedData> sharedData_;
    QString lastFailure_;
};
