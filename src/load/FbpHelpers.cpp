// The small procedures of the FBP load.
#include "load/FbpHelpers.h"

#include "analysis/ClassSets.h"
#include "analysis/PackageInLog.h"
#include "load/LoadView.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"

#include <algorithm>

namespace modTools {

namespace comperr = platform::comperr;

// Turns the feature text into a number and removes its first match from the list. A missing number
// is told to the user and is not an error for the caller, who gets an exception only when a
// platform::Error is raised on the way.
void RemoveFeature(const QString &feature, const QString &mode, std::vector<int16_t> &packages, const QString &appTitle) {
    if (mode.isEmpty() || feature.isEmpty())
        return;
    try {
        const int16_t number = vb::CInt(vb::Val(feature));
        const auto found = std::find(packages.begin(), packages.end(), number);
        if (found == packages.end()) {
            // Mode "A" (both packages missing) names a package the list does not hold either:
            // the list stays as the system has it.
            platform::Prompter::instance().message(QStringLiteral("Error: Feature ") + feature +
                                                       (mode == u"A" ? QStringLiteral(" cannot be Added")
                                                                     : QStringLiteral(" cannot be deleted")),
                                                   platform::Buttons::OK, platform::Icon::None, appTitle);
            return;
        }
        packages.erase(found);
    } catch (const platform::Error &e) {
        throw platform::ComponentError(comperr::kRemoveFeature, e.description());
    }
}

// The first two characters of the release decide, read as a number: on a type holding "34", "2316"
// gives 23 and takes the aux id, "2146" gives 21 and takes the site id. An id of "1234" becomes
// "001234"; one longer than six characters is not cut.
void SelectCustomerId(QString &serialNo, const QString &auxId, const QString &siteId, const QString &sysType,
                      const QString &release, const QString & /*region*/) {
    const bool useAux = sysType.contains(u"34") && vb::Val(release.left(2)) >= 22;
    serialNo = useAux ? auxId : siteId;
    // The placeholder "N/A" is padded too: reports and order files carry "000N/A".
    while (serialNo.size() < 6)
        serialNo.prepend(u'0');
}

}  // namespace modTools

namespace TLMAIN {

namespace comperr = platform::comperr;

namespace {

constexpr int kClassIsm = 11;     // "CLASS TELEPHONES"
constexpr int kTotalColumn = 9;

// A row beyond the end of the table counts as 0, so callers need not know how many rows were read.
double RowTotal(const LoadState &state, int row) {
    const auto &counts = state.sets.gaSetCounts;
    return row < static_cast<int>(counts.size()) ? vb::Val(counts[row].Counts[kTotalColumn]) : 0.0;
}

}  // namespace

// The tests run from the operation and region to the counts, and the first that fails settles the
// answer.
bool ClassSetsQuestionDue(const LoadState &state) {
    if (!state.control.gsOperationDescription.contains(u"Upgrade to"))
        return false;
    const QString &region = state.region.gsRegion;
    if (region == u"EUROPE" || region == u"U.K. - BT")
        return false;
    const auto &isms = state.sets.gaISMs;
    // A table that is too short, an entry that is null and a used count of zero all give 0, and so
    // no question.
    const double used = kClassIsm < static_cast<int>(isms.size()) && isms[kClassIsm] ? vb::Val(isms[kClassIsm]->sUsed) : 0.0;
    if (used <= 0)
        return false;
    if (state.identity.gsSysType.contains(u"34"))
        return true;
    // With CNUA 12 and CNAA 0 the question is asked only if no CNAA row was found; with both above
    // 0 it is asked either way.
    const bool bothCounted = RowTotal(state, analysis::kCnuaRow) > 0 && RowTotal(state, analysis::kCnaaRow) > 0;
    return bothCounted || !state.control.gbCnaaFound;
}

// Repeats the operation and region tests of ClassSetsQuestionDue ahead of the package lookup, so
// the LOG is not searched when the question cannot arise.
void CheckClassSets(const QString &workFile, LoadState &state, LoadContext &context, load::LoadView &view,
                    const analysis::SectionIndex *index) {
    try {
        if (!state.control.gsOperationDescription.contains(u"Upgrade to"))
            return;
        const QString &region = state.region.gsRegion;
        if (region == u"EUROPE" || region == u"U.K. - BT")
            return;
        // One of the two packages is enough; 332 is looked up only when 333 is not found.
        if (!ModNonFBP::IsPackageInLog(workFile, QStringLiteral("333"), QStringLiteral("CNAME"), index) &&
            !ModNonFBP::IsPackageInLog(workFile, QStringLiteral("332"), QStringLiteral("CNUMB"), index))
            return;
        if (!ClassSetsQuestionDue(state))
            return;
        // Cleared before the window opens, so a cancel left from an earlier load is not taken for
        // one now.
        state.control.gbClassQtyCancelled = false;
        view.showClassQuantity(state, context);
    } catch (const platform::ComponentError &e) {
        // A cancel code passes through unchanged, so callers can still recognise it; other
        // component errors are given the CLASS-sets code.
        if (e.code() == comperr::kCancel)
            throw;
        throw platform::ComponentError(comperr::kClassSets, e.description());
    } catch (const platform::Error &e) {
        throw platform::ComponentError(comperr::kClassSets, e.description());
    }
    // Tested outside the try block, so this error leaves with its own text and is not caught and
    // wrapped above.
    if (state.control.gbClassQtyCancelled)
        throw platform::ComponentError(comperr::kClassSets, comperr::kClassSetsCancelledText);
}

}  // namespace TLMAIN
