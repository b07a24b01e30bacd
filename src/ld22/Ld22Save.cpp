// The LD22 screen's Save.
#include "ld22/Ld22Save.h"

#include "analysis/RegionRules.h"
#include "dialogs/UserChoice.h"
#include "ld22/Ld22File.h"
#include "platform/FileTools.h"
#include "platform/Errors.h"
#include "platform/FileBaseName.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

namespace ld22 {

namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The two questions of the choice window the save asks.
constexpr int32_t kSystemTypeChoice = 0;
constexpr int32_t kMediaChoice = 1;

platform::Prompter &Ask() { return platform::Prompter::instance(); }

// The text is also left in the shared state, as the save's other messages are, besides being
// shown.
void Warn(LoadState &state, const QString &text) {
    state.errors.gsMsgText = text;
    Ask().message(text, Buttons::OK, Icon::Exclamation, state.env.gsAppTitle);
}

// The question and its answer travel through the state, because the hook receives nothing else.
// The mode must therefore be set before the call, and the answer starts at -1 so that a window
// closed without a choice falls into the callers' default branch.
int UserChoice(LoadState &state, int32_t mode, const SaveHooks &hooks) {
    state.control.glUserChoiceMode = mode;
    state.control.giUserChoice = -1;
    if (hooks.userChoice)
        hooks.userChoice(state);
    else
        state.control.giUserChoice = dialogs::AskUserChoiceByPrompter(mode);
    return state.control.giUserChoice;
}

// A valid ID passes without a question. Otherwise any non-blank answer is stored as typed, without
// a second check, since the prompt also lets the user confirm the present ID. False, for a closed
// or blank answer, ends the save.
bool AskSiteId(LoadState &state) {
    SiteIdentity &id = state.identity;
    if (!id.gsSiteID.isEmpty() && TLMAIN::IsValidSiteId(id.gsSiteID, id.gsSysType, state.region.gsRegion))
        return true;
    const std::optional<QString> answer =
        Ask().input({QStringLiteral("The current Site_ID is invalid or not unique.\rPlease, modify or confirm it :"),
                     QStringLiteral("Site ID"), id.gsSiteID, false, std::nullopt});
    if (!answer || vb::Trim(*answer).isEmpty())
        return false;
    id.gsSiteID = *answer;
    return true;
}

// Asks only for generic 11 with type "NT". The choice replaces "NT" in the state, so a later save
// does not ask again, and it is settled before the file is built because the MODEL line and the
// media rule both read gsSysType.
bool AskSystemType(LoadState &state, const SaveHooks &hooks) {
    SiteIdentity &id = state.identity;
    if (id.gsGeneric != u"11" || id.gsSysType != u"NT")
        return true;
    switch (UserChoice(state, kSystemTypeChoice, hooks)) {
    case 0: id.gsSysType = id.gsSysTypeText = QStringLiteral("Vanta 56"); return true;
    case 1: id.gsSysType = id.gsSysTypeText = QStringLiteral("Vanta 67"); return true;
    default:
        Warn(state, platform::AppName() + QStringLiteral(" can not save this file unless \ra System Type is selected"));
        return false;
    }
}

// The TN total is kept as the number the answer starts with, so the TOT field holds digits only.
bool AskTnTotal(LoadState &state) {
    // A reference into the state: the accepted total goes into the TNS line and stays there even
    // if the save is given up at a later question.
    QString &total = state.ld22.gsTnsTotal;
    // Repeats until the number is not zero: "0" or "abc" brings the question back, "120 TN" is
    // kept as "120". A closed or blank answer is the way out.
    while (vb::Val(total) == 0) {
        const std::optional<QString> answer = Ask().input({QStringLiteral("The current TN value can not be null:"),
                                                           QStringLiteral("TN Value"), vb::Format(vb::Val(total), u"0"), false,
                                                           std::nullopt});
        if (!answer || vb::Trim(*answer).isEmpty())
            return false;
        total = vb::Format(vb::Val(*answer), u"0");
    }
    return true;
}

// Marks features 0 and 1 when they are unmarked and the grid has them. The marks are made before
// the user confirms the count, and they stay if the save is then cancelled.
void AddBaseFeatures(LoadState &state, PackageGrid &grid, ScreenFields &fields) {
    QString added;
    const char *texts[] = {" Feature 0 (BASIC)", " Feature 1 (OPT)"};
    // The cellCount bound keeps a grid with fewer than two cells from being read past its end.
    for (int n = 0; n < 2 && n < grid.cellCount(); ++n) {
        if (grid.isMarked(n) || grid.state(n) == CellState::NoFeature)
            continue;
        grid.mark(n);
        added += QLatin1String(texts[n]);
    }
    // Recounted after the marks are made, so the fields take the added features in; notify follows
    // for the same reason.
    fields.recount(grid);
    fields.notify();
    if (!added.isEmpty())
        Ask().message(added + QStringLiteral("\r added automaticaly "), Buttons::OK, Icon::Information, state.env.gsAppTitle);
}

// Only a loaded log file lends its base name to the proposal; any other kind of load, or none,
// gives "ld22_New".
QString ProposedName(const LoadState &state) {
    const QString &loaded = state.control.gLoadRequest.FileName;
    if (state.control.gLoadRequest.Kind != loadkind::kLogFile || loaded.isEmpty())
        return QStringLiteral("ld22_New");
    return QStringLiteral("ld22_") + ModNonFBP::GetFileBaseName(loaded, false);
}

// Takes the extension without its dot and separates the entries with ";;" as Qt file dialogs
// expect: "abc" gives "abc Files (*.abc)" as the first entry.
QString SaveFilter(const QString &ext) {
    return ext + QStringLiteral(" Files (*.") + ext + QStringLiteral(");;All files (*);;Text Files (*.txt *.TXT)");
}

// Settles the media, builds the bytes, writes them, and only then records the save in the state. A
// failure returns earlier, so the path, sum and saved flag of a previous save remain.
SaveResult Write(LoadState &state, PackageGrid &grid, const SaveHooks &hooks, const QString &path) {
    QString media = MediaTypeOf(state);
    if (AsksMediaType(state)) {
        switch (UserChoice(state, kMediaChoice, hooks)) {
        case 0: media = QStringLiteral("Floppy Disk"); break;
        case 1: media = QStringLiteral("CD ROM"); break;
        // Without a choice the save still goes on: media stays empty and the file gets no media
        // line.
        default: Warn(state, QStringLiteral("Please select a Media Type:")); break;
        }
    }
    int32_t sum = 0;
    // The handlers run from the most specific to the most general, because the first that matches
    // is taken; StorageFault has to stay first to keep its advice text.
    try {
        const QString customer = hooks.customerName ? hooks.customerName() : QString();
        const QDate today = hooks.today ? hooks.today() : QDate::currentDate();
        // The bytes are an argument, so they are complete before WriteFileWhole opens anything; a
        // marked cell beyond the mnemonics leaves the old file untouched.
        WriteFileWhole(path, Ld22FileBytes(grid, state, customer, today, media, sum));
    } catch (const platform::StorageFault &fault) {
        Warn(state, QStringLiteral("The LD22 file was not saved: ") + fault.text() + QStringLiteral("\r\r") +
                        fault.advice(QStringLiteral("save the file again")));
        return SaveResult::Failed;
    } catch (const platform::Error &e) {
        Warn(state, e.description());
        return SaveResult::Failed;
    } catch (const std::exception &e) {
        Warn(state, QString::fromLocal8Bit(e.what()));
        return SaveResult::Failed;
    }
    state.ld22.glFeatureSum = sum;
    state.ld22.gsLD22FilePath = path;
    // The value is only ever raised to 4; a higher one already there is kept.
    if (state.output.glSavedOutputKind < 4)
        state.output.glSavedOutputKind = 4;
    if (hooks.showSaveInfo)
        hooks.showSaveInfo(SavedInfoText(path));
    // Read by CloseStep, which then does not ask about saving.
    state.ld22.gbLD22Saved = true;
    return SaveResult::Saved;
}

}  // namespace

QString SavedInfoText(const QString &path) { return QStringLiteral("The following LD22 file has been saved : \r\n") + path; }

// Returns true when the screen may close. The question comes only with a release present, no save
// recorded and saving enabled; answering No closes without saving.
bool CloseStep(LoadState &state, PackageGrid &grid, ScreenFields &fields, const SaveHooks &hooks) {
    if (!state.identity.gsReleaseIssue.isEmpty() && !state.ld22.gbLD22Saved && fields.saveEnabled) {
        state.errors.gsMsgText = QStringLiteral("Save current load22 file ?");
        if (Ask().message(state.errors.gsMsgText, Buttons::YesNo, Icon::Question, state.env.gsAppTitle) == Answer::Yes) {
            // The user asked for the work to be kept: a save that did not happen (cancelled at
            // any of its questions, or failed) keeps the screen and its selection.
            if (SaveLd22File(state, grid, fields, hooks) == SaveResult::Saved)
                return true;
            state.control.gbReloadLog = false;
            return false;
        }
    }
    state.ld22.gbLD22Saved = false;
    return true;
}

// Runs the questions, the confirmation and the file dialog in turn, and any refusal ends it before
// a file is written. CloseStep treats every result but Saved as work not kept, so a new early
// return must not use Saved.
SaveResult SaveLd22File(LoadState &state, PackageGrid &grid, ScreenFields &fields, const SaveHooks &hooks) {
    if (state.identity.gsReleaseIssue.isEmpty() || !fields.saveEnabled)
        return SaveResult::Nothing;
    struct ShowGrid {
        PackageGrid &grid;
        // Runs on every return below, so the grid is visible again however the save ends.
        ~ShowGrid() { grid.setVisible(true); }
    } showGrid{grid};

    // The first refusal skips the remaining questions, but answers already given stay in the
    // state.
    if (!AskSiteId(state) || !AskSystemType(state, hooks) || !AskTnTotal(state))
        return SaveResult::Aborted;
    // Has to come before the count below, so that the number the user confirms includes the
    // features added here.
    AddBaseFeatures(state, grid, fields);

    state.errors.gsMsgText = QStringLiteral("There are ") + QString::number(MarkedCount(grid)) + QStringLiteral(" features selected.");
    if (Ask().message(state.errors.gsMsgText, Buttons::OKCancel, Icon::Information, state.env.gsAppTitle) != Answer::OK)
        return SaveResult::Aborted;

    platform::FileRequest request;
    request.title = QStringLiteral("Save LD22 File");
    request.filter = SaveFilter(state.env.gsDfltExt);
    request.directory = state.output.gaFavouriteFolders[0];
    request.fileName = ProposedName(state);
    // The only overwrite question: WriteFileWhole replaces an existing file without asking.
    request.confirmOverwrite = true;
    const QString path = Ask().saveFile(request);
    if (path.isEmpty())
        return SaveResult::Cancelled;
    // Checked after the dialog, since a path can be typed in there; a rejected one ends the save
    // with nothing written.
    if (!modTools::IsLocalAbsolutePath(path))
        return SaveResult::Aborted;
    return Write(state, grid, hooks, path);
}

}  // namespace ld22
