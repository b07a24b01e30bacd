/*
 * Works out ISM values by running generated script procedures in the program's script host. A
 * worker loads an ISM's output format, replaces its aliases and writes the procedure's code, which
 * then runs against a shared-data object holding the system, the allocations and the ISM objects.
 * That object's collection has the same order as the source vector, so the position given to a
 * procedure picks the intended ISM. The first failure throws and ends the run, and values set by
 * then stay.
 */
#include "analysis/IsmOutputCalculation.h"

#include "analysis/VoiceMailPorts.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/db/Password.h"
#include "platform/script/Host.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/IsmOutputRules.h"
#include "rules/clsISM.h"
#include "rules/clsISMOutput.h"
#include "rules/clsISMOutputCalcul.h"
#include "state/LoadState.h"

namespace {

const QString kRetrieveFailed = QStringLiteral("Error while retrieving ISM output format from the database");
const QString kAliasFailed = QStringLiteral("Error while formatting ISM output (ReplaceAlias() function)");

[[noreturn]] void fail(const QString &text) { throw platform::ComponentError(platform::comperr::kGeneral, text); }

// The decimal text of the sum of a total's numeric value and its split's.
QString sumText(const QString &total, const QString &split) { return vb::CStr(vb::Val(total) + vb::Val(split)); }

// The members every ISM procedure reads, from sRegion to rtfTabChar, in that order. The order file
// and the Summary report differ in the report name, the text of a value not available, and the
// line and tab marks.
struct ReportMarks {
    // The marks differ by caller: the Summary report uses "N/A" with RTF marks, the order file "0"
    // with CR and TAB.
    QString currentReport;
    QString notAvailable;
    QString eol;
    QString tab;
};

void fillShared(clsSharedData &d, const LoadState &state, const analysis::UpgradeAllocations &a, const ReportMarks &m) {
    d.sRegion = state.region.gsRegion;
    // Val reads the number at the start of the first five characters, so "25.40B" gives 25.4.
    d.Sys_Release = vb::Val(vb::Left(state.identity.gsReleaseIssue, 5));
    d.Sys_Type = state.identity.gsSysType;
    d.s_operationDescription = state.control.gsOperationDescription;
    d.sSiteLocation = state.region.gsSiteLocation;
    d.sCurrentReport = m.currentReport;
    // Analogue and CLASS add the split to the total: "12" and "4" give "16", and an empty text
    // counts as 0. Digital has no split and is passed on unconverted. The SLOT members repeat the
    // TN figures.
    d.sTNalloc_Analog = sumText(a.analogueAllocatedTotal, a.splitForAnalog);
    d.sTNalloc_Digital = a.digitalAllocatedTotal;
    d.sTNalloc_CLASS = sumText(a.classAllocatedTotal, a.splitForClass);
    d.sSLOTalloc_Analog = d.sTNalloc_Analog;
    d.sSLOTalloc_Digital = a.digitalAllocatedTotal;
    d.sSLOTalloc_CLASS = d.sTNalloc_CLASS;
    // Going through Val and CStr turns an empty box into "0", so a procedure gets a number's text.
    d.sISMalloc_ACDAGENT = vb::CStr(vb::Val(a.acdAgentAllocated));
    d.sISMalloc_AST = vb::CStr(vb::Val(a.astAllocated));
    d.i_VMailTotal = ModNonFBP::VoiceMailTotal(state.sets.gaSetCounts);
    d.sNotAvailableValue = m.notAvailable;
    d.rtfEOL = m.eol;
    d.rtfTabChar = m.tab;
}

// Runs one generated procedure with the worker's shared-data object as "fromPrjData".
void runProcedure(script::Host &host, const std::shared_ptr<clsSharedData> &shared, const QString &code,
                  const QString &name) {
    // The reset comes first because the host keeps the previous procedure until then. The shared
    // object is added under the name the generated code uses for it, before that code is run.
    host.reset();
    host.setAllowUI(true);
    host.addObject(QStringLiteral("fromPrjData"), shared);
    host.addCode(code);
    host.run(name);
}

// Gives the worker its database access, needed before a format is fetched, and empties the
// collection so that the first ISM appended gets position 1.
void setUpWorker(clsSharedData &d, const LoadState &state) {
    d.sDatabaseName = state.env.gsScriptsDbPath;
    d.sDatabasePass = platform::db::DatabasePassword();
    d.colSystemISMs->clear();
}

}  // namespace

namespace analysis {

void FillSummarySharedData(clsSharedData &d, const LoadState &state, const UpgradeAllocations &allocations) {
    fillShared(d, state, allocations,
               {QStringLiteral("Summary"), QStringLiteral("N/A"), QStringLiteral("\\par"), QStringLiteral("\\tab ")});
}

void FillOrderFileSharedData(clsSharedData &data, const LoadState &state, const UpgradeAllocations &allocations) {
    fillShared(data, state, allocations,
               {QStringLiteral("tli"), QStringLiteral("0"), QStringLiteral("\r"), QStringLiteral("\t")});
}

}  // namespace analysis

namespace modTools {

namespace {

// Runs "ScriptTLI_<name>" of the ISMs in summary order (positions 1 to the last): those always
// recalculated, their reported values emptied first, or every one, the reported values of the
// ISMs run emptied first.
void runOrderFileProcedures(std::vector<std::shared_ptr<clsISM>> &ISMs, const LoadState &state,
                            const analysis::UpgradeAllocations &allocations, script::Host &host, bool everyIsm) {
    clsISMOutputCalcul worker;
    const std::shared_ptr<clsSharedData> &shared = worker.SharedData();
    setUpWorker(*shared, state);
    for (const std::shared_ptr<clsISM> &ism : ISMs) {
        if (!ism)
            throw platform::VbError(platform::vberr::kObjectVariableNotSet);
        // Emptied before any procedure runs, so an ISM whose procedure sets nothing doesn't show
        // an earlier run's value.
        if (everyIsm ? ism->iIndexInSummary > 0 : ism->bAlwaysCalculate)
            ism->sReported.clear();
        // Every ISM is appended, even one that won't be run; skipping one would shift the
        // positions of those after it.
        shared->colSystemISMs->append(ism);
    }
    const int last = static_cast<int>(ISMs.size()) - 1;
    const int count = shared->colSystemISMs->count();
    // Two numberings meet here: p is the summary position, a the 1-based collection position. With
    // the 27 table rows, p = 1 finds DIGITAL TELEPHONES at a = 3, and p ends at 26. Position 0,
    // held by TNS, is never reached.
    for (int p = 1; p <= last; ++p) {
        for (int a = 1; a <= count; ++a) {
            const clsISM &item = *ISMs[static_cast<size_t>(a - 1)];
            if (item.iIndexInSummary != p || !(everyIsm || item.bAlwaysCalculate))
                continue;
            // The three worker calls depend on this order: the format is fetched, its aliases are
            // replaced, and the code is written from the result.
            if (!worker.getISMOutputCalcul(item.sName))
                fail(kRetrieveFailed);
            if (!worker.replaceAlias())
                fail(kAliasFailed);
            const QString code = worker.CreateScriptTLI(script::Value::Integer(static_cast<int16_t>(a)));
            if (code.isEmpty())
                fail(QStringLiteral("Error while designing the ISM output (CreateScriptSummary() function)"));
            // Filled again before each run, so that a procedure starts from the loaded system's
            // figures whatever the one before it left in these members.
            analysis::FillOrderFileSharedData(*shared, state, allocations);
            runProcedure(host, shared, code, QStringLiteral("ScriptTLI_") + rules::ismoutput::CompactName(item.sName));
        }
    }
}

}  // namespace

void CalculateIsmOutputs(std::vector<std::shared_ptr<clsISM>> &ISMs, const LoadState &state,
                         const analysis::UpgradeAllocations &allocations, script::Host &host) {
    runOrderFileProcedures(ISMs, state, allocations, host, false);
}

void CalculateOrderFileValues(std::vector<std::shared_ptr<clsISM>> &ISMs, const LoadState &state,
                              const analysis::UpgradeAllocations &allocations, script::Host &host) {
    runOrderFileProcedures(ISMs, state, allocations, host, true);
}

}  // namespace modTools

namespace modReport {

void CalculateACDASTWiredFor(LoadState &state, const analysis::UpgradeAllocations &allocations,
                             script::Host &host) {
    clsISMOutput worker;
    const std::shared_ptr<clsSharedData> &shared = worker.SharedData();
    setUpWorker(*shared, state);
    for (const std::shared_ptr<clsISM> &ism : state.sets.gaISMs)
        shared->colSystemISMs->append(ism);
    // Positions are 1-based, one above the table index: ACD AGENTS has index 0 and AST index 15.
    // The name selects the format, the position the ISM object.
    const struct {
        const char *name;
        int16_t position;
    } fixed[] = {{"ACD AGENTS", 1}, {"AST", 16}};
    for (const auto &f : fixed) {
        const QString name = QString::fromLatin1(f.name);
        if (!worker.getISMOutput(name))
            fail(kRetrieveFailed);
        if (!worker.replaceAlias())
            fail(kAliasFailed);
        const QString code = worker.CreateScriptforACDAST(script::Value::Integer(f.position));
        if (code.isEmpty())
            fail(QStringLiteral("Error while designing the ISM output (CreateScriptforACDAST() function)"));
        // Uses the Summary marks, so a value that isn't available reads "N/A" here, not the order
        // file's "0".
        analysis::FillSummarySharedData(*shared, state, allocations);
        runProcedure(host, shared, code, QStringLiteral("ScriptforACDAST") + rules::ismoutput::CompactName(name));
    }
    // Lets go of the ISM objects once both procedures have run, since the host may still hold the
    // shared object.
    shared->colSystemISMs->clear();
}

}  // namespace modReport
