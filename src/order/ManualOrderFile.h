// The manual order file: written from the entries of the manual order builder, without a LOG
// file, rules or scripts, and its Save As sequence (what the builder's "&Save As..." does once its
// entry checks have passed).
#pragma once

#include "order/OrderFile.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

namespace platform {
class Prompter;
}

namespace frmBuildTLI {

// The builder's boxes as they stand, texts untrimmed.
struct ManualBoxes {
    QString cboGeneric;
    QString cboSystemType;
    bool chkFNF = false;
    QString cboRelease;
    QString cboIssue;
    QString cboCPUProcessor;
    QString cboCPUEngCode;
    QString cboMediaType;
    QString cboDetectedServiceLevel;
    QString cboDesiredServiceLevel;
    QString cboInstalledServiceLevel;
    int optDSN = -1;  // the selected option: 0 "No DSN", 1 "NA", 2 "International"; -1 none
    bool chkOptional22 = false;
    bool chkOptional57 = false;
    bool chkOptional197 = false;
    bool chkOptional248 = false;
    bool chkOptional405 = false;  // read by the entry checks; the file has no line for it
    // The ISM boxes.
    QString txtDigitalUserISMs;
    QString txtAnalogUserISMs;
    QString txtDECTUserISMs;
    QString txtDECTVisitorUserISMs;
    QString txtACDAgentISMs;
    QString txtCLASSISMs;
    QString txtRANCONISMs;
    QString txtMUSCONISMs;
    QString txtVTGISDNTrunkISMs;
    QString txtIPUserISMs;
    QString txtSurvivabilityISMs;
    QString txtPCAISMs;
    QString txtH323AccessPortISMs;
    QString txtASTISMs;
    QString txtSIPAccessPortISMs;
    QString txtBasicIPUserISMs;
};

// Everything the manual file holds: the boxes, the site location in effect, the user's details
// and the moment of writing ("Time and Date" is the computer's clock, not a PBX date).
struct ManualOrder {
    ManualBoxes boxes;
    QString siteLocation;
    order::UserDetails user;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// Writes the plain manual order file at path; True when written. Any failure raises kOrderFile
// with the source "createManualQuandelReport" and the failing error's number, ": " and its text.
bool createManualQuandelReport(const QString &v_REPORTfilename, const ManualOrder &order);

// The builder's side of a Save As: the last name chosen (the next dialog opens with it) and the
// form's caption.
struct SaveSession {
    QString msReportFileName;
    QString caption;
};

struct SaveEnvironment {
    platform::Prompter &prompter;
    QString appTitle;         // title of the boxes
    QString orderFolder;      // favourite folder 1, where the dialog opens
};

enum class SaveOutcome { Saved, Cancelled, PathRefused, NotReplaced, Failed };

// The Save As sequence after the entry checks: the "KVOS Report" dialog, the path rule, the
// replace question, writing and finishing, "TLI file saved" and the new caption. A cancelled
// dialog, a refused path and a declined replace end it silently. The file is written and
// finished beside the target and takes its place only when finished: a failure shows
// kOrderFileFailedText and leaves no new file and an existing one unchanged.
SaveOutcome SaveAs(SaveSession &session, const ManualOrder &order, const SaveEnvironment &env);

}  // namespace frmBuildTLI
