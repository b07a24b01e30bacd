/*
 * Bounds and books the number of CLASS sets a user enters. CalculateAnalogIsm supplies the upper
 * bound from the formula calculator, CheckClassEntry tests the text against it, and
 * ApplyClassEntry spreads the number over three rows of gaSetCounts and has the totals computed
 * again. ApplyClassEntry does no range check itself, so CheckClassEntry has to come first.
 */
#include "analysis/ClassSets.h"

#include "analysis/SetCounts.h"
#include "analysis/VoiceMailPorts.h"
#include "analysis/FormulaInputs.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsCalculISM.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <limits>
#include <memory>

namespace {

QString &cell(LoadState &state, int row) {
    std::vector<tSetCount> &counts = state.sets.gaSetCounts;
    // Writing needs the row to exist: a table that is too short throws here, whereas
    // CountedClassSets takes a missing CNUS row as 0.
    if (row >= static_cast<int>(counts.size()))
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    return counts[static_cast<size_t>(row)].Counts[ModNonFBP::kTotalColumn];
}

}  // namespace

namespace analysis {

QString ClassSetsQuestion() {
    return QStringLiteral(
        "Trelvane has identified that this system has analog sets configured with CLASS services (name and/or "
        "number display) but is unable to determine the exact quantity of CLASS sets configured.\r"
        "The maximum value shown below is the total number of analog devices on the system as calculated by "
        "Trelvane, including all CLASS sets configured.\r\r"
        "Please enter the number of CLASS sets configured on the system\r"
        "(all analog sets with CLASS class of service) :");
}

QString ClassSetsHint(int32_t bound) { return QStringLiteral("Your entry must be between 0 and ") + vb::CStr(bound); }

int16_t AnalogueDevices(const LoadState &state) {
    auto calcul = std::make_unique<clsCalculISM>();
    clsSharedData &d = *calcul->SharedData();
    const SetsIsm &sets = state.sets;
    analysis::SetFormulaSystem(d, state);
    // FormulaCount throws an overflow rather than let a total above 32767 wrap into a wrong bound.
    d.i_analogue_set = analysis::FormulaCount(sets.giAnalogueSets);
    d.i_class_sets = 0;
    d.i_acd_analogue_set = analysis::FormulaCount(sets.giAcdAnalogueSets);
    d.i_unconfig_units500 = sets.giUnconfigUnits500;
    d.i_analog_phantom_port = sets.giAnalogPhantomPorts;
    return vb::CInt(static_cast<double>(calcul->calculateAnalog()));
}

int16_t CalculateAnalogIsm(const LoadState &state) {
    try {
        return AnalogueDevices(state);
    } catch (...) {
        platform::Prompter::instance().message(
            QStringLiteral("An error occured during the Analog ISM calculation\r") + platform::Caught().description,
            platform::Buttons::OK, platform::Icon::Exclamation, state.env.gsAppTitle);
        // With a bound of 0, CheckClassEntry accepts no number but 0.
        return 0;
    }
}

double CountedClassSets(const LoadState &state) {
    const std::vector<tSetCount> &counts = state.sets.gaSetCounts;
    if (kCnusRow >= static_cast<int>(counts.size()))
        return 0;
    return vb::Val(counts[kCnusRow].Counts[ModNonFBP::kTotalColumn]);
}

ClassEntry CheckClassEntry(const QString &entry, int32_t bound) {
    if (!vb::IsNumeric(entry))
        return ClassEntry::OutOfRange;
    const double value = vb::CDbl(entry);
    // Both limits are valid entries, and a fraction between them, such as 2.5, passes as well.
    return value < 0 || value > bound ? ClassEntry::OutOfRange : ClassEntry::Valid;
}

void ApplyClassEntry(const QString &entry, LoadState &state, LoadContext &context) {
    const double total = vb::Val(entry);
    const double counted = CountedClassSets(state);
    // With T 10 and U 3, the difference 7 halves to 3.5 and Fix cuts it to 3, so CNUA gets 3 and
    // CNAA the remaining 4. Taking CNAA as the remainder keeps the sum at T for odd differences.
    const double unassigned = vb::Fix(vb::RoundHalfEven(total - counted) / 2);
    cell(state, kCnusRow) = vb::CStr(counted);
    cell(state, kCnuaRow) = vb::CStr(unassigned);
    cell(state, kCnaaRow) = vb::CStr(total - counted - unassigned);
    // The three cells must be written before the totals are computed from them; if this throws,
    // the answers below are not recorded.
    modFBPRls::ComputeSetTotals(state, false, context);
    state.control.gaAnswers.append(QStringLiteral("Total number of CLASS sets on the system ?"));
    state.control.gaAnswers.append(QStringLiteral("=> ") + vb::Trim(entry));
}

}  // namespace analysis
