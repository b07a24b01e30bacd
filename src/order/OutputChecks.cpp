/*
 * Runs the upgrade screen's three outputs, generating an order file, saving a report and printing
 * one, each behind a chain of checks that question the user and throw to stop the output. The
 * public operations of OrderOutputs go through RunOperation, which decides whether an error keeps
 * its number or takes the operation's own. The checks write corrected identifiers, accepted ISM
 * limits and answer lines into the shared LoadState, from which the writers work, so they have to
 * run before a writer does. Two flags owned by the caller remember a confirmed identifier and
 * accepted lost features.
 */
#include "order/OutputChecks.h"

#include "analysis/IsmOutputCalculation.h"
#include "analysis/RegionRules.h"
#include "order/OrderFile.h"
#include "order/OrderFileWriter.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileBaseName.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/Conversions.h"
#include "refdata/IsmLimitCheck.h"
#include "reports/DetailedReport.h"
#include "reports/SummaryReport.h"
#include "rules/clsISM.h"
#include "shell/User.h"
#include "state/LoadState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace modReport {

namespace {

using platform::ComponentError;

namespace comperr = platform::comperr;

// These two regions take the stricter path: an alphanumeric serial number, the ISM limit check,
// confirmed contact details, and an order file whose name is generated and whose folder alone is
// chosen. The comparison is exact, letter case included.
bool OrderServerRegion(const QString &region) { return region == u"CALA" || region == u"NA"; }

// Accepts ASCII letters and digits only, so an accented letter, a blank or a hyphen fails. An
// empty text passes, as there is no character to refuse.
bool PlainAlphanumeric(const QString &text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

// An input box answer that is empty after trimming (or cancelled) raises 2002.
QString AskIdentifier(platform::Prompter &prompter, const QString &title, const QString &prompt, const QString &current) {
    platform::InputRequest request;
    request.prompt = prompt;
    request.title = title;
    request.defaultText = current;
    const std::optional<QString> answer = prompter.input(request);
    // Trimming serves the test alone; the answer is returned as typed. A serial number entered
    // with a leading blank therefore gets past this point and is refused by PlainAlphanumeric,
    // which makes CheckSiteIdentity ask again.
    if (!answer || answer->trimmed().isEmpty())
        throw ComponentError(comperr::kOutputSiteIdentity, QStringLiteral("No valid ") + title);
    return *answer;
}

bool MayReplace(platform::Prompter &prompter, const QString &path, const QString &title) {
    return prompter.message(path + QStringLiteral(" already exists.\rDo you want to replace it?"),
                            platform::Buttons::YesNo, platform::Icon::Exclamation, title) == platform::Answer::Yes;
}

void RequireLocalPath(const QString &path) {
    if (!order::IsLocalAbsolutePath(path))
        throw ComponentError(comperr::kOutputNoPath, QStringLiteral("No valid path: ") + path);
}

// The one handler of an operation: a number of its pass-through list leaves unchanged (pointer
// and screen restored first), any other as the operation's own number with
// "<signed number>: <description>".
template <typename Body>
void RunOperation(Operation operation, OutputScreen &screen, const QString &source, Body &&body) {
    try {
        body();
    } catch (...) {
        const platform::CaughtError caught = platform::Caught();
        // An error without a number becomes -1, which PassesThrough is not asked about, so it ends
        // up under the operation's own number.
        const int code = caught.numbered() ? ComponentError::codeOf(caught.number) : -1;
        // Cancelling the printer dialog leaves here at once with its number unchanged, before the
        // pointer and the screen are touched.
        if (operation == Operation::Print && code == comperr::kOutputPrinterCancelled)
            throw;
        const bool passes = code >= 0 && PassesThrough(operation, code);
        if (passes || operation == Operation::Print) {
            screen.reportScreen().setHourglass(false);
            screen.setScreenEnabled(true);
        }
        if (passes)
            throw;
        // A file that could not be written keeps its folder and cause under the operation's number.
        const platform::RaiseRules rules{false, false, QString(), true, source};
        if (operation == Operation::Generate)
            platform::RaiseAs(comperr::kOutputGenerate, rules);
        if (operation == Operation::Save)
            platform::RaiseAs(comperr::kOutputSaveReport, rules);
        platform::RaiseAs(comperr::kOutputPrintReport, rules);
    }
}

// A report writer returned False: 2007, with the folder and the cause of a file it could not write.
[[noreturn]] void ReportNotWritten(const ReportContext &context, const QString &description, const QString &source) {
    // The context must be the very one the report writer was given, since its failure member is
    // where the cause of the failed write is looked up.
    if (const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(context.failure))
        throw platform::ComponentStorageError(comperr::kOrderFile, description, source, *fault);
    throw ComponentError(comperr::kOrderFile, description, source);
}

// The order file is built, summed and scrambled in memory and written once in a new file of its
// own beside the target (made exclusively, so never a name planted there), which takes the
// target's place only when complete: a failure leaves an earlier file as it was and no partial
// file behind, and a symbolic link at the target is replaced, never written through.
// Returns the bytes written.
QByteArray WriteOrderFile(const QString &target, OrderContext &context) {
    return order::WriteFinishedOrderFile(target, QuandelReportText(context));
}

}  // namespace

OutputScreen::~OutputScreen() = default;

// --- The checks ------------------------------------------------------------------------------------

void CheckWiredForValues(OutputScreen &screen) {
    // Only boxes the user can fill count: a hidden or disabled one may stay empty, and so may a
    // box of another container. A "0" is a value and passes.
    for (const WiredForBox &box : screen.textBoxes())
        if (box.container == u"fraWiredAlloc" && box.text.trimmed().isEmpty() && box.visible && box.enabled)
            throw ComponentError(comperr::kOutputWiredFor, QStringLiteral("A wired-for value is missing"));
}

void CheckSiteIdentity(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, bool &siteIdConfirmed) {
    SiteIdentity &identity = state.identity;
    const QString &region = state.region.gsRegion;
    if (OrderServerRegion(region)) {
        bool foundBadCharacter = false;
        // The serial number is checked on every output, because the flag is cleared at the start
        // of each pass. An answer from the user is tested for its characters but not put to
        // IsValidSiteId again, so a number the user confirms is accepted: "AB12" ends the loop,
        // while "AB-12" brings the question back with the extra hint. The Site ID is not looked at
        // in these regions.
        for (;;) {
            siteIdConfirmed = false;
            if (foundBadCharacter || !TLMAIN::IsValidSiteId(identity.gsSerialNo, identity.gsSysType, region)) {
                QString prompt = QStringLiteral("The current Serial Number is invalid or non-unique.\r"
                                                "Please, modify or confirm it :");
                if (foundBadCharacter)
                    prompt += QStringLiteral("\r\r(You must enter numeric and alphanumeric digits only)");
                identity.gsSerialNo = AskIdentifier(prompter, QStringLiteral("Serial No"), prompt, identity.gsSerialNo);
                screen.siteIdentityChanged(identity.gsSerialNo);
                siteIdConfirmed = true;
            }
            foundBadCharacter = !PlainAlphanumeric(identity.gsSerialNo);
            if (!foundBadCharacter)
                return;
        }
    }
    // Reached outside CALA and NA only. A Site ID confirmed during an earlier output is not
    // questioned again, as long as the caller keeps the flag.
    if (siteIdConfirmed ||
        (!identity.gsSiteID.isEmpty() && TLMAIN::IsValidSiteId(identity.gsSiteID, identity.gsSysType, region)))
        return;
    identity.gsSiteID = AskIdentifier(prompter, QStringLiteral("Site ID"),
                                      QStringLiteral("The current Site_ID is invalid or not unique.\r"
                                                     "Please, modify or confirm it :"),
                                      identity.gsSiteID);
    screen.siteIdentityChanged(identity.gsSiteID);
    siteIdConfirmed = true;
}

namespace {

// The two joints of a reduction's lines, in the warning and in the answers alike.
const QString kReducedTo = QStringLiteral(" is reduced to ISM limit = ");
const QString kWasEqualTo = QStringLiteral(" (was equal to ");

}  // namespace

QStringList ReducedAnswers(const QStringList &answers, const std::vector<QStringList> &rows) {
    static const QString question = QStringLiteral("Reduce ISM value to ISM limit ?");
    QStringList out;
    // Question and reduction lines of an earlier acceptance are dropped first, so repeating the
    // check does not pile them up. The text searched for here has to stay part of kReducedTo.
    for (const QString &answer : answers)
        if (!answer.contains(question) && !answer.contains(QStringLiteral("is reduced to ISM limit")))
            out << answer;
    // An empty entry is put in when nothing else is left, so the question never becomes the first
    // answer.
    if (out.isEmpty())
        out << QString();
    out << question;
    // A row of "TNS", "100" and "120" gives "=> TNS is reduced to ISM limit = 100 (was equal to
    // 120)". AcceptedEarlier reads the last figure back out of this line, so its form cannot
    // change in one place alone.
    for (const QStringList &row : rows)
        out << QStringLiteral("=> ") + row[0] + kReducedTo + row[1] + kWasEqualTo + row[2] + u')';
    return out;
}

namespace {

// The ISMs over their maxima (rows of name, maximum, value) as the screen's allocations ask for
// them now, before any reduction accepted earlier caps them: the order-file values are worked out
// with every accepted limit set aside, then again with the limits, which the ISMs keep.
std::vector<QStringList> IsmsOverTheirMaxima(LoadState &state, OutputScreen &screen) {
    std::vector<std::shared_ptr<clsISM>> &isms = state.sets.gaISMs;
    const analysis::UpgradeAllocations allocations = ScreenAllocations(screen.reportScreen().screenValues());
    std::vector<QString> accepted;
    bool anyAccepted = false;
    // The saved limits are matched to the ISMs by index, so an empty ISM entry still adds an empty
    // text. Clearing sOverWrite lets the first calculation show what the allocations really ask
    // for.
    for (const std::shared_ptr<clsISM> &ism : isms) {
        accepted.push_back(ism ? ism->sOverWrite : QString());
        anyAccepted = anyAccepted || !accepted.back().isEmpty();
        if (ism)
            ism->sOverWrite.clear();
    }
    auto restore = [&] {
        for (size_t i = 0; i < isms.size(); ++i)
            if (isms[i])
                isms[i]->sOverWrite = accepted[i];
    };
    state::Array2D<QString> list;
    bool within = true;
    try {
        modTools::CalculateOrderFileValues(isms, state, allocations, screen.scriptHost());
        within = TLMAIN::GetExceededIsmLimits(state.env, list, state.identity.gsSysType, state.control.gsTargetRelease,
                                              isms, state.identity.gbMiniSystem);
    } catch (...) {
        restore();
        throw;
    }
    // The limits go back before the second calculation, so the ISMs end up with capped values and
    // not with those worked out for the comparison. Without any accepted limit the first result
    // already stands and the second run is spared.
    restore();
    if (anyAccepted)
        modTools::CalculateOrderFileValues(isms, state, allocations, screen.scriptHost());
    std::vector<QStringList> rows;
    // The list is read only when a limit was exceeded; its second index counts the rows and its
    // upper bound is included.
    if (!within)
        for (int k = 0; k <= list.ubound(2); ++k)
            rows.push_back({list(0, k), list(1, k), list(2, k)});
    return rows;
}

// Whether an accepted reduction already covers the row: its ISM carries the row's maximum as its
// accepted limit, and the answer line of that reduction asked for as much or more.
bool AcceptedEarlier(const LoadState &state, const QStringList &row) {
    const clsISM *ism = nullptr;
    for (const std::shared_ptr<clsISM> &object : state.sets.gaISMs)
        if (object && object->sName == row[0]) {
            ism = object.get();
            break;
        }
    if (!ism || ism->sOverWrite != row[1])
        return false;
    // With a line ending in "(was equal to 120)", the text after head is "120)", which Val reads
    // as 120. A new value of 110 is then covered by the earlier acceptance, while 130 is not and
    // brings the warning back. A changed maximum is not covered either, because it is part of
    // head.
    const QString head = QStringLiteral("=> ") + row[0] + kReducedTo + row[1] + kWasEqualTo;
    for (const QString &answer : state.control.gaAnswers)
        if (answer.startsWith(head) && answer.endsWith(u')'))
            return vb::Val(row[2]) <= vb::Val(answer.mid(head.size()));
    return false;
}

}  // namespace

QString ExceededIsmWarning(const std::vector<QStringList> &rows) {
    QString warning = QStringLiteral("WARNING: Trelvane has detected ISM levels higher than the maximum allowed value.\r");
    for (const QStringList &row : rows)
        warning += QStringLiteral("\r - ") + row[0] + kReducedTo + row[1] + kWasEqualTo + row[2] + u')';
    warning += QStringLiteral("\r\rNOTE: If the ISM level should be other than the maximum, you will need to "
                              "reprogram the switch and rerun Trelvane.");
    return warning;
}

void CheckIsmLimits(LoadState &state, OutputScreen &screen, platform::Prompter &prompter) {
    if (!state.control.gsOperationDescription.contains(QStringLiteral("Upgrade to")) ||
        !OrderServerRegion(state.region.gsRegion))
        return;
    // Compared are the values the order file is about to carry with the allocations as they stand
    // now, not those an earlier report or order file left in the ISMs, and before the limits a
    // reduction accepted earlier puts on them: a later output that asks for more than was accepted
    // warns again, and its answer lines replace the earlier ones. One that asks for no more keeps
    // the reduction without a word.
    const std::vector<QStringList> rows = IsmsOverTheirMaxima(state, screen);
    // The test is also true for an empty list, so having no ISM over its maximum ends the check
    // here too.
    if (std::all_of(rows.begin(), rows.end(), [&](const QStringList &row) { return AcceptedEarlier(state, row); }))
        return;

    // Refusing throws before any new limit or answer line is stored, so what was accepted earlier
    // stays in force.
    if (prompter.message(ExceededIsmWarning(rows), platform::Buttons::OKCancel, platform::Icon::Exclamation, state.env.gsAppTitle) !=
        platform::Answer::OK)
        throw ComponentError(comperr::kExceededIsmLimits, QStringLiteral("The ISM limits were not accepted"));

    for (const std::shared_ptr<clsISM> &ism : state.sets.gaISMs) {
        if (!ism)
            continue;
        for (const QStringList &row : rows)
            if (row[0] == ism->sName) {
                ism->sOverWrite = row[1];
                // Its Summary lines are worked out afresh, with the limit accepted.
                ism->bAlwaysCalculate = true;
                break;
            }
    }
    // Limits and answer lines are stored before the summary is written, because the writer works
    // from this same state.
    state.control.gaAnswers = ReducedAnswers(state.control.gaAnswers, rows);

    // The summary of the work folder, the one the view shows and the patches rewrite.
    ReportContext context{state, prompter, screen.reportScreen(), [] { return QDate::currentDate(); },
                          &screen.scriptHost(), state.env.goUser ? state.env.goUser->sEmailAddress : QString()};
    if (!WriteSummaryReport(SummaryTempFile(), context))
        ReportNotWritten(context, QStringLiteral("The Summary Report could not be written"), QStringLiteral("WriteSummaryReport"));
    screen.reportScreen().reloadSummaryView(SummaryTempFile());
}

void CheckLostFeatures(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, bool &lostFeaturesAccepted) {
    // Once accepted, the warning is not shown again while the caller keeps the flag. Refusing
    // throws with the flag still false, so the next output asks anew.
    if (lostFeaturesAccepted || screen.lostFeaturesText().trimmed().isEmpty())
        return;
    const QString text = QStringList{
        QStringLiteral("WARNING :     Ensure that your customer will not require the 'Lost Features'"),
        QString(),
        QStringLiteral("When features are being removed from a system:"),
        QStringLiteral("    - Perform a data backup prior to the Upgrade"),
        QStringLiteral("    - Any programming associated with the features MUST be removed"),
        QStringLiteral("      prior to the upgrade in order to prevent potential data conversion"),
        QStringLiteral("      problems during the upgrade."),
        QStringLiteral("    - In cases where you have difficulties removing features please contact"),
        QStringLiteral("      your technical support group"),
    }.join(u'\r');
    if (prompter.message(text, platform::Buttons::OKCancel, platform::Icon::Exclamation, state.env.gsAppTitle) !=
        platform::Answer::OK)
        throw ComponentError(comperr::kOutputLostFeatures, QStringLiteral("The lost features were not accepted"));
    lostFeaturesAccepted = true;
}

void CheckContactDetails(LoadState &state, OutputScreen &screen, platform::Prompter &prompter) {
    if (!OrderServerRegion(state.region.gsRegion))
        return;
    if (!state.env.goUser)
        state.env.goUser = std::make_shared<clsUser>();
    clsUser &user = *state.env.goUser;
    const QString question = QStringList{
        QStringLiteral("Trelvane is about to send the TLI file to the Kalvor Networks server."),
        QStringLiteral("Please confirm that  your contact details are correct."),
        QString(),
        QStringLiteral("User: ") + user.sName,
        QStringLiteral("Company: ") + user.sCompanyName,
        QStringLiteral("Email: ") + user.sEmailAddress,
    }.join(u'\r');
    if (prompter.message(question, platform::Buttons::YesNo, platform::Icon::Question, state.env.gsAppTitle) ==
        platform::Answer::Yes)
        return;
    // The screen edits a copy, which goes into the user object only after it has been accepted; a
    // refused address leaves the user's details as they were. After a change the summary's e-mail
    // address is brought up to date as well.
    order::UserDetails details{user.sName, user.sCompanyName, user.sEmailAddress};
    if (!screen.updateUserDetails(details)) {
        prompter.message(QStringLiteral("Trelvane requires you enter a valid email address\r"
                                        "Trelvane will now abord FTP operation"),
                         platform::Buttons::OK, platform::Icon::Critical, QString());
        throw ComponentError(comperr::kOutputContactDetails, QStringLiteral("The e-mail address is not valid"));
    }
    user.sName = details.name;
    user.sCompanyName = details.company;
    user.sEmailAddress = details.email;
    ReportContext context{state, prompter, screen.reportScreen(), [] { return QDate::currentDate(); },
                          &screen.scriptHost(), user.sEmailAddress};
    SetSummaryEmailAddress(context);
}

void CheckOptionalFeatures(LoadState &state, OutputScreen &screen, platform::Prompter &prompter) {
    if (!screen.optionalSelectActive())
        return;
    // A feature dialog that is still open counts as not chosen, even if it was completed before.
    // It is brought forward or shown, but the output stops either way, and the user has to start
    // it again.
    const bool open = screen.featurePickOpen();
    if (!open && screen.featurePickCompleted())
        return;
    prompter.message(QStringLiteral("You must select the optional s\\w feature first"), platform::Buttons::OK,
                     platform::Icon::Exclamation, state.env.gsAppTitle);
    if (open)
        screen.activateFeaturePick();
    else
        screen.showFeaturePick();
    throw ComponentError(comperr::kOutputOptionalFeatures, QStringLiteral("The optional features have not been chosen"));
}

// The lists differ by operation: 2009 passes for Generate and Print but not for Save, 2010 for
// Save alone, and 2013 for Generate alone. A 2011 raised while generating is therefore reported
// under the Generate number.
bool PassesThrough(Operation operation, int code) {
    switch (operation) {
    case Operation::Generate:
        return (code >= 2000 && code <= 2009) || code == 2013 || code == 2014;
    case Operation::Save:
        return (code >= 2000 && code <= 2008) || code == 2010 || code == 2011 || code == 2014;
    case Operation::Print:
        return (code >= 2000 && code <= 2009) || code == 2011 || code == 2014;
    }
    return false;
}

// The serial number is trimmed, and the whole name is put in capitals, extension included: " ab12
// " gives a name that starts with "AB12_" and ends with ".TLI".
QString OrderFileName(const QString &serialNo, const QDateTime &systemDate) {
    return (serialNo.trimmed() + u'_' + systemDate.toString(QStringLiteral("ddMMyyyy_HHmm")) + QStringLiteral(".tli"))
        .toUpper();
}

// --- The operations --------------------------------------------------------------------------------

OrderOutputs::OrderOutputs(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, QString emailAddress)
    : state_(state), screen_(screen), prompter_(prompter), emailAddress_(std::move(emailAddress)) {}

// The date is a function called when the writer needs it, not a value fixed here. The address
// given to the constructor is used only while the state has no user object.
ReportContext OrderOutputs::reportContext() {
    return {state_, prompter_, screen_.reportScreen(), [] { return QDate::currentDate(); }, &screen_.scriptHost(),
            state_.env.goUser ? state_.env.goUser->sEmailAddress : emailAddress_};
}

void OrderOutputs::save_QuandelReport(bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    RunOperation(Operation::Generate, screen_, QStringLiteral("save_QuandelReport"),
                 [&] { generate(siteIdConfirmed, lostFeaturesAccepted); });
}

void OrderOutputs::save_Report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    RunOperation(Operation::Save, screen_, QStringLiteral("save_Report"),
                 [&] { save(index, siteIdConfirmed, lostFeaturesAccepted); });
}

void OrderOutputs::print_report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    RunOperation(Operation::Print, screen_, QStringLiteral("print_report"),
                 [&] { print(index, siteIdConfirmed, lostFeaturesAccepted); });
}

void OrderOutputs::generate(bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    CheckWiredForValues(screen_);
    CheckSiteIdentity(state_, screen_, prompter_, siteIdConfirmed);
    CheckIsmLimits(state_, screen_, prompter_);
    CheckLostFeatures(state_, screen_, prompter_, lostFeaturesAccepted);
    CheckContactDetails(state_, screen_, prompter_);
    CheckOptionalFeatures(state_, screen_, prompter_);

    QString &path = state_.output.gsTLIFilePath;
    // Path and content are cleared before the first dialog, so an output that is cancelled or
    // fails does not leave the earlier file's content behind as if it were this one's.
    path.clear();
    state_.output.gTLIFileContent.clear();
    const QString &folder = state_.output.gaFavouriteFolders[1];
    if (!OrderServerRegion(state_.region.gsRegion)) {
        platform::FileRequest request;
        request.fileName = ModNonFBP::GetFileBaseName(state_.control.gLoadRequest.FileName, false);
        request.title = QStringLiteral("KVOS Report");
        request.directory = folder;
        request.filter = QStringLiteral("TLI Files (*.tli);;All files (*.*)");
        // The dialog's own question is switched off because MayReplace asks further down, once for
        // both ways of choosing a path. Otherwise the user would be asked twice.
        request.confirmOverwrite = false;
        const QString chosen = prompter_.saveFile(request);
        RequireLocalPath(chosen);
        path = chosen;
    } else {
        const QString name = OrderFileName(state_.identity.gsSerialNo, state_.identity.gdtSystemDate);
        const QString chosen = screen_.browseFolder(QStringLiteral("Select a location to save ") + name, folder);
        if (chosen.isEmpty()) {
            // When no folder is chosen, the path still receives the bare file name before the
            // error is raised, so after a cancelled choice it is not empty.
            path = name;
            throw ComponentError(comperr::kOutputNoPath, QStringLiteral("No folder was chosen"));
        }
        path = QDir(chosen).filePath(name);
        RequireLocalPath(path);
    }
    if (QFileInfo::exists(path) && !MayReplace(prompter_, path, state_.env.gsAppTitle))
        throw ComponentError(comperr::kOutputNotReplaced, QStringLiteral("The file was not replaced: ") + path);

    Hourglass hourglass(screen_.reportScreen());
    clsUser user;
    if (state_.env.goUser)
        user = *state_.env.goUser;
    OrderContext order{state_,
                       prompter_,
                       screen_.reportScreen(),
                       screen_.optionalFeatures(),
                       {user.sName, user.sCompanyName, user.sEmailAddress.isEmpty() ? emailAddress_ : user.sEmailAddress},
                       screen_.scriptHost()};
    // The content is assigned only if the write succeeds; a throw leaves it empty. The summary
    // gets the file's name afterwards, so it does not name a file that was not written.
    state_.output.gTLIFileContent = WriteOrderFile(path, order);
    ReportContext context = reportContext();
    SetSummaryTLIFileName(context);
}

void OrderOutputs::save(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    // A report is not sent anywhere here, so the contact details are not asked for. The features
    // dialog comes ahead of the lost-features warning, the reverse of generate.
    CheckWiredForValues(screen_);
    CheckSiteIdentity(state_, screen_, prompter_, siteIdConfirmed);
    CheckIsmLimits(state_, screen_, prompter_);
    CheckOptionalFeatures(state_, screen_, prompter_);
    CheckLostFeatures(state_, screen_, prompter_, lostFeaturesAccepted);

    const bool summary = index == 0;
    QString &path = state_.output.gsReportSavedPath;
    path.clear();
    const QString base = ModNonFBP::GetFileBaseName(state_.control.gLoadRequest.FileName, false);
    platform::FileRequest request;
    request.title = summary ? state_.control.gsOperationDescription + QStringLiteral(" Report")
                            : QStringLiteral("Details Report");
    request.directory = state_.output.gaFavouriteFolders[summary ? 2 : 3];
    request.fileName = (summary ? QStringLiteral("repsum_") : QStringLiteral("repdet_")) + base;
    request.filter = QStringLiteral("Rich Text Files (*.rtf);;All files (*.*);;Text Files (*.txt)");
    request.confirmOverwrite = false;
    const QString chosen = prompter_.saveFile(request);
    // The path is checked before it is stored, so a refused choice leaves gsReportSavedPath empty.
    // A file the user declines to replace does stay stored.
    RequireLocalPath(chosen);
    path = chosen;
    if (QFileInfo::exists(path) && !MayReplace(prompter_, path, state_.env.gsAppTitle))
        throw ComponentError(comperr::kOutputNotReplaced, QStringLiteral("The file was not replaced: ") + path);

    Hourglass hourglass(screen_.reportScreen());
    ReportContext context = reportContext();
    const bool written = summary ? WriteSummaryReport(path, context) : WriteDetailedReport(path, context);
    if (!written)
        throw ComponentError(comperr::kOrderFile, QStringLiteral("The report could not be written: ") + path);
}

void OrderOutputs::rewriteShownReportIfMissing(int index) {
    const QString shown = index == 0 ? SummaryTempFile() : DetailedTempFile();
    // An existing report is left untouched. A folder of the same name does not count as the
    // report, so the writer is still called and its failure reported.
    if (QFileInfo(shown).isFile())
        return;
    Hourglass hourglass(screen_.reportScreen());
    ReportContext context = reportContext();
    const bool written = index == 0 ? WriteSummaryReport(shown, context) : WriteDetailedReport(shown, context);
    // The writer has told why; the print command shows nothing more for its number.
    if (!written)
        ReportNotWritten(context, QStringLiteral("The report could not be written: ") + shown,
                         index == 0 ? QStringLiteral("WriteSummaryReport") : QStringLiteral("WriteDetailedReport"));
    if (index == 0)
        screen_.reportScreen().reloadSummaryView(shown);
    else
        screen_.reportScreen().reloadDetailedView(shown);
}

void OrderOutputs::print(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) {
    // The ISM limits are not checked for a printout, so printing does not bring up that warning or
    // change the accepted limits.
    CheckWiredForValues(screen_);
    CheckSiteIdentity(state_, screen_, prompter_, siteIdConfirmed);
    CheckOptionalFeatures(state_, screen_, prompter_);
    CheckLostFeatures(state_, screen_, prompter_, lostFeaturesAccepted);

    state_.output.gsReportSavedPath.clear();
    // A missing report is written before the printer dialog opens, so a failed write stops the
    // command before the user has to choose a printer. Any index other than 0 means the detailed
    // report.
    rewriteShownReportIfMissing(index == 0 ? 0 : 1);
    // Without a printer, the report is proposed as a PDF file in its favourite folder, by the
    // rule every printout follows.
    platform::PrinterSetup setup = platform::ProposedPrinterSetup(
        state_.output.gaFavouriteFolders[index == 0 ? 2 : 3],
        index == 0 ? QStringLiteral("Summary Report") : QStringLiteral("Detailed Report"));
    if (!prompter_.printer(setup))
        throw ComponentError(comperr::kOutputPrinterCancelled, QStringLiteral("Printing was cancelled"));
    if (!screen_.printView(index == 0 ? 0 : 1, setup))
        throw ComponentError(comperr::kOutputPrintReport, QStringLiteral("The report was not printed"));
    // Printed to a file: the command names it.
    state_.output.gsReportSavedPath = setup.outputFile;
    // These two calls serve the successful path. On a failure RunOperation makes the same calls,
    // except after a cancelled printer dialog.
    screen_.reportScreen().setHourglass(false);
    screen_.setScreenEnabled(true);
}

}  // namespace modReport
