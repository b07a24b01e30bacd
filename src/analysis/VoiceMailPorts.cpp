/*
 * Finds how many ports the digital and ACD formulas leave room for, asks the user for a number
 * within that bound and stores it in the set counts, from which the totals are then computed
 * again. The bound comes from a formula object filled afresh from the load's set totals, so the
 * search itself leaves the load state unchanged. The voice-mail total is a separate read of
 * another row of the same table, with its own checks.
 */
#include "analysis/VoiceMailPorts.h"

#include "analysis/PackageInLog.h"
#include "analysis/SectionReader.h"
#include "analysis/SetCounts.h"
#include "analysis/FormulaInputs.h"
#include "platform/ComponentErrors.h"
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

// The fewest ports (from 0, at most kMostPortsTried + 1) that bring a figure to 0 or below.
template <typename Figure>
int16_t portsToZero(clsSharedData &shared, Figure figure) {
    // The count is the formula's own input field, so it is set back to 0 here even when an earlier
    // search left a value in it. A figure still above 0 with 192 ports raises the count to 193,
    // where the loop stops.
    shared.i_pilot_agent = 0;
    while (figure() > 0 && shared.i_pilot_agent <= ModNonFBP::kMostPortsTried)
        ++shared.i_pilot_agent;
    return shared.i_pilot_agent;
}

const QString kPrompt = QStringLiteral("Please enter the total number of Talvox ports configured on the system.");
const QString kTitle = QStringLiteral("Total Pilot Agents on the system");
const QString kHint = QStringLiteral("Your input must be between 0 and ");
const QString kNotGiven = QStringLiteral("The total number of Talvox ports configured  must be specified.");
const QString kQuestion = QStringLiteral("Total number of Pilot Agents on the system ?");

}  // namespace

namespace ModNonFBP {

int16_t VoiceMailPortsBound(const LoadState &state) {
    auto calcul = std::make_unique<clsCalculISM>();
    clsSharedData &d = *calcul->SharedData();
    const SetsIsm &sets = state.sets;
    analysis::SetFormulaSystem(d, state);
    d.i_digital_voice_set = analysis::FormulaCount(sets.giDigitalVoiceSets);
    d.i_acd_digital_set = analysis::FormulaCount(sets.giAcdDigitalSets);
    d.i_acd_analogue_set = analysis::FormulaCount(sets.giAcdAnalogueSets);
    d.i_digital_phantom_port = sets.giDigitalPhantomPorts;
    d.i_unconfig_units2000 = sets.giUnconfigUnits2000;
    d.i_mail_agent = analysis::FormulaCount(sets.giMailAgents);
    d.i_acd_IP_set = analysis::FormulaCount(sets.giAcdIpSets);

    const int16_t digital = portsToZero(d, [&] { return calcul->calculateDigital(); });
    // The ACD formula returns text, so Val turns it into a number for the same test. With 40 ports
    // for digital and 25 for ACD the bound is 25.
    const int16_t acd = portsToZero(d, [&] { return vb::Val(calcul->calculateACD_Agent()); });
    return acd < digital ? acd : digital;
}

void AskVoiceMailPorts(const QString &workFile, LoadState &state, LoadContext &context,
                       const analysis::SectionIndex *index) {
    analysis::Reading(platform::comperr::kVoiceMailPorts, [&] {
        // The package is looked up whatever the operation, so a working copy without its PKG
        // section fails here too.
        const bool hasVoiceMail = IsPackageInLog(workFile, QStringLiteral("364"), QStringLiteral("NMCE"), index);
        if (!state.control.gsOperationDescription.contains(u"Upgrade to") || !hasVoiceMail)
            return;

        std::vector<tSetCount> &counts = state.sets.gaSetCounts;
        // The size is checked before the reference is taken: row 7 needs at least eight rows.
        if (counts.size() <= static_cast<size_t>(kMmaRow))
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        QString &ports = counts[kMmaRow].Counts[kTotalColumn];

        const int16_t bound = VoiceMailPortsBound(state);
        if (bound < 1) {
            ports = QStringLiteral("0");
            modFBPRls::ComputeSetTotals(state, false, context);
            return;
        }

        platform::InputRequest box;
        box.prompt = kPrompt;
        box.title = kTitle;
        // The hint is the default text of the input field; sent back unchanged it is not a number,
        // so the loop asks again.
        box.defaultText = kHint + vb::CStr(bound);
        QString answer;
        for (;;) {
            const std::optional<QString> reply = platform::Prompter::instance().input(box);
            answer = reply.value_or(QString());
            if (answer.isEmpty())
                throw platform::ComponentError(platform::comperr::kVoiceMailPorts, kNotGiven);
            // IsNumeric comes first because CDbl fails on text that is not a number.
            if (vb::IsNumeric(answer) && vb::CDbl(answer) >= 0 && vb::CDbl(answer) <= bound)
                break;
        }

        // The number must be in the table before the totals are computed from it.
        ports = vb::CStr(vb::Val(answer));
        modFBPRls::ComputeSetTotals(state, false, context);
        state.control.gaAnswers.append(kQuestion);
        state.control.gaAnswers.append(QStringLiteral("=> ") + vb::Trim(answer));
    });
}

int16_t VoiceMailTotal(const std::vector<tSetCount> &setCounts) {
    const auto fail = [](const QString &why) {
        throw platform::ComponentError(platform::comperr::kGeneral,
                                       QStringLiteral("The voice-mail total (set count VMA, column TOTAL) ") + why);
    };
    if (setCounts.size() <= static_cast<size_t>(kVmaRow))
        fail(QStringLiteral("is missing: the set counts have no VMA row"));
    const QString &text = setCounts[kVmaRow].Counts[kTotalColumn];
    if (!vb::IsNumeric(text))
        fail(QStringLiteral("is not a number: \"") + text + u'"');
    const double rounded = vb::RoundHalfEven(vb::CDbl(text));
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 goes to the
    // even 32768 and fails.
    if (rounded < std::numeric_limits<int16_t>::min() || rounded > std::numeric_limits<int16_t>::max())
        fail(QStringLiteral("is beyond the range -32768 to 32767: \"") + text + u'"');
    return static_cast<int16_t>(rounded);
}

}  // namespace ModNonFBP
