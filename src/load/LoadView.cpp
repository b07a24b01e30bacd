// The windowless answers of the load view.
#include "load/LoadView.h"

#include "analysis/ClassSets.h"
#include "dialogs/UserChoice.h"
#include "platform/Prompter.h"
#include "platform/Version.h"
#include "platform/vb/Strings.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"

namespace load {

void LoadView::showLoadDialog(LoadState &state) {
    // With kind 0 the request passes straight to its clean-up and loads nothing.
    state.control.gLoadRequest.Kind = loadkind::kNothing;
}

void LoadView::showClassQuantity(LoadState &state, LoadContext &context) {
    // Worked out once, so the suggested text, the check and the correction message all go by the
    // same bound.
    const int32_t bound = analysis::CalculateAnalogIsm(state);
    platform::InputRequest request;
    request.prompt = analysis::ClassSetsQuestion();
    request.title = state.env.gsAppTitle;
    request.defaultText = analysis::ClassSetsHint(bound);
    auto &prompter = platform::Prompter::instance();
    // Asks until the entry is valid or the box is cancelled; a rejected entry changes nothing in
    // the state and only brings up the hint before the next round.
    for (;;) {
        const std::optional<QString> entry = prompter.input(request);
        if (!entry) {
            state.control.gbClassQtyCancelled = true;
            return;
        }
        if (analysis::CheckClassEntry(*entry, bound) == analysis::ClassEntry::Valid) {
            analysis::ApplyClassEntry(*entry, state, context);
            return;
        }
        prompter.message(analysis::ClassSetsHint(bound), platform::Buttons::OK, platform::Icon::Exclamation,
                         state.env.gsAppTitle);
    }
}

void LoadView::showUserChoice(LoadState &state) {
    // The mode must be set before the call, as it selects the question; the answer replaces the -1
    // that a LOG request starts with.
    state.control.giUserChoice = dialogs::AskUserChoiceByPrompter(state.control.glUserChoiceMode);
}

void LoadView::showUpgradeScreen(LoadState &state) {
    platform::Prompter::instance().message(LoadedIdentityText(state), platform::Buttons::OK, platform::Icon::Information,
                                           state.env.gsAppTitle);
}

void LoadView::pickRelease(LoadState &state) {
    QStringList releases = modTools::ReleaseListItems(state.env);
    // Sorted before the list is offered, because the index that comes back is looked up in this
    // same list. The order is that of text, not of numbers.
    releases.sort(Qt::CaseInsensitive);
    SiteIdentity &id = state.identity;
    const int picked = platform::Prompter::instance().choose(
        {platform::AppName(),
         platform::AppName() + QStringLiteral(" ") + state.env.gsVersion + QStringLiteral(" detected Release ") +
             id.gsReleaseIssue + QStringLiteral("\rHowever, no packaging description of this Release is available on this PC"),
         releases});
    // An index outside the list, such as a negative one, gives an empty line, and the three
    // release fields below then all become empty.
    const QString line = picked >= 0 && picked < releases.size() ? releases.at(picked) : QString();
    id.gsReleaseIssue = line;
    id.gsReleaseMajor = vb::Left(line, 2);
    // InStr counts from 1 and gives 0 when there is no point. For "25.40" it gives 3, so Mid takes
    // two characters from position 4: "40". Without a point Mid starts at 1 and the issue equals
    // the major release.
    id.gsIssue = vb::Mid(line, vb::InStr(line, u".") + 1, 2);
}

QString LoadedIdentityText(const LoadState &state) {
    const SiteIdentity &id = state.identity;
    // Shows the file that was chosen, not the working copy that was read.
    QString text = QStringLiteral("LOG file loaded: ") + state.control.gLoadRequest.FileName;
    text += QStringLiteral("\rSystem: ") + id.gsSysTypeText;
    text += QStringLiteral("\rGeneric: ") + id.gsGeneric + id.gsGenericSuffix;
    text += QStringLiteral("\rRelease: ") + id.gsReleaseIssue;
    text += QStringLiteral("\rSite ID: ") + id.gsSiteID;
    // Operation and target release come from the route rules; a line without a value is left out
    // rather than shown blank.
    if (!state.control.gsOperationDescription.isEmpty())
        text += QStringLiteral("\rOperation: ") + state.control.gsOperationDescription;
    if (!state.control.gsTargetRelease.isEmpty())
        text += QStringLiteral("\rTarget release: ") + state.control.gsTargetRelease;
    return text;
}

}  // namespace load
