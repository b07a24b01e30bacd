// The manual order file and its Save As sequence.
#include "order/ManualOrderFile.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <optional>

namespace frmBuildTLI {

namespace {

// The 26 ISM lines: fixed keys, the box each takes (several keys share a box), or "0".
struct IsmLine {
    const char *key;
    QString ManualBoxes::*box;  // nullptr: the fixed value "0"
};

// ORDER ISM POSITIONS: the order-file positions 1 to 26.
const IsmLine kIsmLines[] = {
    {"Digital user ISM", &ManualBoxes::txtDigitalUserISMs},
    {"Total Digital ISM", &ManualBoxes::txtDigitalUserISMs},
    {"Analogue user ISM", &ManualBoxes::txtAnalogUserISMs},
    {"Total Analogue ISM", &ManualBoxes::txtAnalogUserISMs},
    {"Wireless user ISM", &ManualBoxes::txtDECTUserISMs},
    {"Wireless Visitors user ISM", &ManualBoxes::txtDECTVisitorUserISMs},
    {"DECT user ISM", &ManualBoxes::txtDECTUserISMs},
    {"DECT Visitors user ISM", &ManualBoxes::txtDECTVisitorUserISMs},
    {"ACD agent ISM", &ManualBoxes::txtACDAgentISMs},
    {"CLASS ISM", &ManualBoxes::txtCLASSISMs},
    {"Total CLASS ISM", &ManualBoxes::txtCLASSISMs},
    {"TMDI D-Channel ISM", nullptr},
    {"RAN CON ISM", &ManualBoxes::txtRANCONISMs},
    {"MUS CON ISM", &ManualBoxes::txtMUSCONISMs},
    {"VTG2 Trunks ISM", &ManualBoxes::txtVTGISDNTrunkISMs},
    {"Internet Telephones ISM", &ManualBoxes::txtIPUserISMs},
    {"IP user ISM", &ManualBoxes::txtIPUserISMs},
    {"BrandLine ISM", nullptr},
    {"LTID (ISDN BRI) ISM", nullptr},
    {"Survivable ISM", &ManualBoxes::txtSurvivabilityISMs},
    {"PCA", &ManualBoxes::txtPCAISMs},
    {"IP Peer H323 Trunks", &ManualBoxes::txtH323AccessPortISMs},
    {"H323 Access Port ISM", &ManualBoxes::txtH323AccessPortISMs},
    {"AST", &ManualBoxes::txtASTISMs},
    {"SIP Access Ports ISM", &ManualBoxes::txtSIPAccessPortISMs},
    {"Basic IP user ISM", &ManualBoxes::txtBasicIPUserISMs},
};
// Ties the table to the 26 positions: adding or dropping a row stops the build. Two swapped rows
// would still compile, so the order has to be kept by hand.
static_assert(std::size(kIsmLines) == 26);

// Any index outside 0 to 2, including -1 for no choice, gives a null string. writeHeader tests the
// range first and so leaves the line out rather than writing it without a value.
QString softwareType(int optDSN) {
    switch (optDSN) {
    case 0: return QStringLiteral("Commercial");
    case 1: return QStringLiteral("DSN North American");
    case 2: return QStringLiteral("DSN International");
    default: return QString();
    }
}

// The lines go out in a fixed order, each through keyLine, which keeps a value on one line by
// turning tabs and line breaks into blanks. A key whose value this builder does not have is still
// written, with a blank or "0".
void writeHeader(order::TextStream &ts, const ManualOrder &order) {
    const ManualBoxes &b = order.boxes;
    auto line = [&ts](const char *key, const QString &value) { ts.keyLine(QString::fromLatin1(key), value); };
    ts.openSection(QStringLiteral("HEADER"));
    // Only the site location and the user's details are trimmed here; the box texts further down
    // are written as they stand.
    line("Site Location", vb::Trim(order.siteLocation));
    line("UserName", vb::Trim(order.user.name));
    line("Company", vb::Trim(order.user.company));
    line("EMail", vb::Trim(order.user.email));
    // The clock is asked while the text is being built, so building the same order twice can give
    // two different times.
    line("Time and Date", order::TimeAndDate(order.now()));
    if (b.optDSN >= 0 && b.optDSN <= 2)
        line("Software Type", softwareType(b.optDSN));
    line("System Generic", b.cboGeneric);
    line("System Type", b.cboSystemType);
    line("FNF", b.chkFNF ? QStringLiteral("YES") : QStringLiteral("NO"));
    line("Serial No", QStringLiteral(" "));
    line("System ID", QStringLiteral(" "));
    line("System Aux ID", QStringLiteral(" "));
    // Release "25" and issue "00" give "25.00". The point is written even when both boxes are
    // empty.
    line("System Release", b.cboRelease + u'.' + b.cboIssue);
    line("CPU Processor", b.cboCPUProcessor);
    line("Processor Code", b.cboCPUEngCode);
    line("Media Type", b.cboMediaType);
    // A null member pointer gives the fixed "0", while an empty box gives an empty value. A box
    // shared by two keys is written twice: "12" in txtDigitalUserISMs appears under both "Digital
    // user ISM" and "Total Digital ISM".
    for (const IsmLine &ism : kIsmLines)
        line(ism.key, ism.box ? b.*ism.box : QStringLiteral("0"));
    line("TN used", QStringLiteral(" "));
    line("TN unused", QStringLiteral(" "));
    for (const char *key : {"Number of Remote sites", "Wired for Analogue", "Wired for Digital", "Wired for CLASS",
                            "Upgrade Quantity"})
        line(key, QStringLiteral("0"));
    line("Detected Service Level", b.cboDetectedServiceLevel);
    line("Desired Service Level", b.cboDesiredServiceLevel);
    line("Installed Service Level", b.cboInstalledServiceLevel);
    // Box 405 is offered and checked by the entry checks, but has never had a line of its own.
    bool any = false;
    // Each ticked box gets its own line under the same key, in ascending order: with 22 and 197
    // ticked there are two "Optional Feature" lines, "22" and then "197".
    for (const auto &[checked, number] : {std::pair{b.chkOptional22, "22"}, std::pair{b.chkOptional57, "57"},
                                          std::pair{b.chkOptional197, "197"}, std::pair{b.chkOptional248, "248"}})
        if (checked) {
            line("Optional Feature", QString::fromLatin1(number));
            any = true;
        }
    // The key is present in every header: with none of the four boxes ticked, a single line with
    // "0" stands in for the list.
    if (!any)
        line("Optional Feature", QStringLiteral("0"));
    line("System Specific Feature", QStringLiteral("0"));
    ts.closeSection(QStringLiteral("HEADER"));
}

// Asks whether an existing file may be replaced: true for Yes.
bool mayReplace(const QString &path, const SaveEnvironment &env) {
    // Anything but an explicit Yes counts as a refusal, so the existing file is kept.
    return env.prompter.message(path + QStringLiteral(" already exists.\rDo you want to replace it?"),
                                platform::Buttons::YesNo, platform::Icon::Exclamation,
                                env.appTitle) == platform::Answer::Yes;
}

// The plain file's text.
order::TextStream manualQuandelReport(const ManualOrder &order) {
    // The whole text is built in memory before a file is touched. Both ways of writing start from
    // it: createManualQuandelReport saves it plain, writeFinished hands its bytes on to be summed
    // and scrambled.
    order::TextStream ts;
    ts.keyLine(QStringLiteral("Trelvane Version"), order::VersionText());
    ts.keyLine(QStringLiteral("TLI file Type"), QStringLiteral("NONFBP"));
    writeHeader(ts, order);
    // A substring test: "34" anywhere in the system type selects the short form with only an empty
    // LAYOUT section. Other types, an empty one included, get all four empty hardware sections.
    if (order.boxes.cboSystemType.contains(u"34")) {
        ts.openSection(QStringLiteral("LAYOUT"));
        ts.closeSection(QStringLiteral("LAYOUT"));
    } else {
        ts.emptyHardwareSections();
    }
    return ts;
}

// Writes the finished file in the target's place (see order::WriteFinishedOrderFile).
void writeFinished(const QString &path, const ManualOrder &order) {
    order::WriteFinishedOrderFile(path, manualQuandelReport(order).bytes());
}

}  // namespace

// Writes the plain text without the sum line and without scrambling, unlike SaveAs. Failure leaves
// as an exception and not as false, so a caller has to catch it.
bool createManualQuandelReport(const QString &v_REPORTfilename, const ManualOrder &order) {
    try {
        // Building the text is inside the try as well, so a platform error raised there is
        // reported under the same number and source as a failed write.
        manualQuandelReport(order).save(v_REPORTfilename);
        return true;
    } catch (const platform::Error &) {
        // A file that could not be written keeps its folder and cause (platform::StorageFault).
        platform::RaiseAs(platform::comperr::kOrderFile,
                          {false, false, QString(), true, QStringLiteral("createManualQuandelReport")});
    }
}

// Each early return leaves the target untouched, and the caption changes only after a successful
// write. The session outlives the call: the name stored here is offered by the next dialog.
SaveOutcome SaveAs(SaveSession &session, const ManualOrder &order, const SaveEnvironment &env) {
    platform::FileRequest request;
    request.title = QStringLiteral("KVOS Report");
    request.filter = QStringLiteral("TLI Files (*.tli);;All files (*)");
    request.directory = env.orderFolder;
    request.fileName = session.msReportFileName;
    const QString path = env.prompter.saveFile(request);
    // A cancelled dialog ends the command, even after an earlier Save As.
    if (path.isEmpty())
        return SaveOutcome::Cancelled;
    // Tested before the name is stored, so a refused path does not become the next dialog's
    // proposal.
    if (!order::IsLocalAbsolutePath(path))
        return SaveOutcome::PathRefused;
    // Stored before the replace question and the write, so the name is offered again after a
    // declined replace or a failed write.
    session.msReportFileName = path;
    // The question is put only when the target exists; for a new name the right-hand test is not
    // evaluated.
    if (QFileInfo::exists(path) && !mayReplace(path, env))
        return SaveOutcome::NotReplaced;
    try {
        writeFinished(path, order);
    } catch (const platform::Error &) {
        // The cause and the folder where they are known.
        const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(std::current_exception());
        // The cause is added below the fixed text only when the exception carried a storage fault;
        // otherwise the fixed text stands alone. The error ends here and the caller learns of it
        // from the outcome Failed.
        env.prompter.message(QString(platform::comperr::kOrderFileFailedText) +
                                 (fault ? QStringLiteral("\r\r") + fault->text() : QString()),
                             platform::Buttons::OK, platform::Icon::Critical, env.appTitle);
        return SaveOutcome::Failed;
    }
    env.prompter.message(QStringLiteral("TLI file saved: ") + path, platform::Buttons::OK, platform::Icon::Information,
                         env.appTitle);
    // Set after the write has succeeded, so the caption names the file last saved, while
    // msReportFileName may already hold a name that was chosen but not written.
    session.caption = QStringLiteral("Create TLI file - ") + path;
    return SaveOutcome::Saved;
}

}  // namespace frmBuildTLI
