/*
 * Turns the set totals of the loaded system into the ISM figures and hands them to the ISM
 * objects. CalculateIsms fills the shared data of a fresh formula object, runs the formulas, keeps
 * each result as text in state.sets, and only then copies the texts as numbers to fixed positions
 * of gaISMs. Negative digital and ACD agent results are replaced between those two stages, so the
 * objects receive the corrected value. A failure at any stage ends in one handler that shows a
 * message, so the caller gets no error back.
 */
#include "analysis/IsmCalculation.h"

#include "analysis/FormulaInputs.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/script/Host.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsCalculISM.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"

#include <limits>

namespace {

const QString kCr = QStringLiteral("\r");

// The warning of a negative figure forced to 0; it blames the voice-mail ports when some were given.
void warnNegative(const LoadState &state, const QString &figure, const QString &lowerFigure) {
    QString text;
    if (state.sets.giPilotAgents <= 0) {
        text = QStringLiteral("ERROR: %1 ISM value is negative. ").arg(figure) + kCr +
               QStringLiteral("Please contact your Local Trelvane support") + kCr +
               QStringLiteral("%1 ISM value is forced to 0").arg(figure);
    } else {
        text = QStringLiteral("ERROR:   Calculated %1 ISM value is negative").arg(figure) + kCr + kCr +
               QStringLiteral("The %1 ISM value calculated is negative due to the Talvox port value entered.")
                   .arg(lowerFigure) +
               kCr + QStringLiteral("Please ensure that the number of Talvox ports entered is correct.") + kCr +
               QStringLiteral("If the Talvox port value is not changed,  then the %1 ISM value will be set to 0.")
                   .arg(figure);
    }
    // Only informs the user; the caller puts "0" in place of the figure afterwards, whatever the
    // text says about changing the port value.
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Exclamation,
                                           state.env.gsAppTitle);
}

// Checked access to one ISM object: a position outside the list and an empty slot raise different
// errors, so the message CalculateIsms shows tells them apart.
clsISM &ismAt(LoadState &state, int position) {
    auto &isms = state.sets.gaISMs;
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (position < 0 || position >= static_cast<int>(isms.size()))
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    if (!isms[static_cast<size_t>(position)])
        throw platform::VbError(platform::vberr::kObjectVariableNotSet);
    return *isms[static_cast<size_t>(position)];
}

// A figure text as the whole number the ISM objects hold.
int32_t wholeOf(const QString &figure) { return vb::CLng(vb::Val(figure)); }

}  // namespace

namespace modRePackaging {

void CalculateIsms(LoadState &state, script::Host &host) {
    try {
        auto calcul = std::make_unique<clsCalculISM>();
        host.reset();

        // The calculate calls take no arguments; their input is this shared data, so it has to be
        // filled before the first of them.
        clsSharedData &d = *calcul->SharedData();
        const SetsIsm &sets = state.sets;
        analysis::SetFormulaSystem(d, state);
        // A total of 40000 does not fit an Integer and raises Overflow here, before any result is
        // stored, so the earlier figures and lgCalculated values stay as they were.
        d.i_digital_voice_set = analysis::FormulaCount(sets.giDigitalVoiceSets);
        d.i_analogue_set = analysis::FormulaCount(sets.giAnalogueSets);
        d.i_acd_digital_set = analysis::FormulaCount(sets.giAcdDigitalSets);
        d.i_acd_analogue_set = analysis::FormulaCount(sets.giAcdAnalogueSets);
        d.i_analogue_wireless_sets = analysis::FormulaCount(sets.giAnalogueWirelessSets);
        d.i_digital_phantom_port = sets.giDigitalPhantomPorts;
        d.i_unconfig_units500 = sets.giUnconfigUnits500;
        d.i_unconfig_units2000 = sets.giUnconfigUnits2000;
        d.i_unconfig_Wrls = sets.giUnconfigWireless;
        d.i_analog_phantom_port = sets.giAnalogPhantomPorts;
        d.i_mail_agent = analysis::FormulaCount(sets.giMailAgents);
        d.i_pilot_agent = analysis::FormulaCount(sets.giPilotAgents);
        d.i_acd_IP_set = analysis::FormulaCount(sets.giAcdIpSets);
        d.i_DCS_wireless_set = analysis::FormulaCount(sets.giDcsWirelessSets);
        d.i_class_sets = analysis::FormulaCount(sets.giClassSets);
        d.i_wireless_visitors = analysis::FormulaCount(sets.giWirelessVisitors);
        d.i_IP_set = analysis::FormulaCount(sets.giIpSets);

        // The same object as sets above: totals and results live side by side in state.sets, and
        // from here on only the result texts are written.
        SetsIsm &out = state.sets;
        out.gsIsmDigital = vb::CStr(calcul->calculateDigital());
        // A result of -3 is kept as "-3", Val reads it back as -3, the warning appears and the
        // text becomes "0", which positions 2 and 25 then receive.
        if (vb::Val(out.gsIsmDigital) < 0) {
            warnNegative(state, QStringLiteral("Digital"), QStringLiteral("digital"));
            out.gsIsmDigital = QStringLiteral("0");
        }
        out.gsIsmAnalog = vb::CStr(calcul->calculateAnalog());
        out.gsIsmAcdAgent = calcul->calculateACD_Agent();
        if (vb::Val(out.gsIsmAcdAgent) < 0) {
            warnNegative(state, QStringLiteral("ACD Agent"), QStringLiteral("ACD Agent"));
            out.gsIsmAcdAgent = QStringLiteral("0");
        }
        out.gsIsmWireless = calcul->calculateWireless();
        out.gsIsmClass = calcul->calculateClass();
        out.gsIsmVisitor = calcul->calculateVisitor();
        out.gsIsmInternet = calcul->calculateInternet();
        calcul.reset();

        // The copying starts once all the formulas have succeeded, so a failing formula leaves
        // every lgCalculated untouched. A failure within the copying does not undo it: with 25
        // objects (0 to 24), position 2 gets the new digital figure, position 25 raises the
        // subscript error, and the remaining objects keep their old values although the texts are
        // already new.
        for (int p : kDigitalPositions)
            ismAt(state, p).lgCalculated = wholeOf(out.gsIsmDigital);
        for (int p : kAnaloguePositions)
            ismAt(state, p).lgCalculated = wholeOf(out.gsIsmAnalog);
        ismAt(state, kAcdAgentPosition).lgCalculated = wholeOf(out.gsIsmAcdAgent);
        for (int p : kWirelessPositions)
            ismAt(state, p).lgCalculated = wholeOf(out.gsIsmWireless);
        for (int p : kClassPositions)
            ismAt(state, p).lgCalculated = wholeOf(out.gsIsmClass);
        for (int p : kVisitorPositions)
            ismAt(state, p).lgCalculated = wholeOf(out.gsIsmVisitor);
        ismAt(state, kInternetPosition).lgCalculated = wholeOf(out.gsIsmInternet);
        // Comes from the card census rather than from a formula, so there is no text to convert.
        ismAt(state, kVtgTrunksPosition).lgCalculated = state.census.giVtgTrunkPorts;
    } catch (...) {
        platform::Prompter::instance().message(
            QStringLiteral("An error occured during the ISM calculation") + kCr + platform::Caught().description,
            platform::Buttons::OK, platform::Icon::Exclamation, state.env.gsAppTitle);
    }
}

}  // namespace modRePackaging
