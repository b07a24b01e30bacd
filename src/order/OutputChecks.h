// The upgrade screen's three output operations without their widgets: generating the order file
// (save_QuandelReport), saving a report (save_Report) and printing one (print_report), each
// opened by its checks in its own order:
//
//   check                 generate   save   print
//   wired-for values        1st      1st    1st      2001
//   site identity           2nd      2nd    2nd      2002
//   ISM limits              3rd      3rd     -       2003
//   lost features           4th      5th    4th      2004
//   contact details         5th       -      -       2013
//   optional features       6th      4th    3rd      2014
//
// Every question goes through the prompter, with CR line breaks. What a check changes (a corrected
// identifier, an ISM reduction, the user's details, the two flags) stays changed when a later
// step fails. OutputScreen is what the operations need of the screen; the upgrade screen's side
// is order/ui/ScreenOutputOperations.
#pragma once

#include "order/OutputOperations.h"
#include "reports/ReportFrame.h"

#include <QString>
#include <QStringList>

#include <vector>

struct LoadState;
class SwFeatureCollection;
namespace platform {
class Prompter;
struct PrinterSetup;
}  // namespace platform
namespace script {
class Host;
}
namespace order {
struct UserDetails;
}

namespace modReport {

// A text box of the screen as the wired-for check sees it.
struct WiredForBox {
    QString container;  // the objectName of the frame it lies in directly
    QString text;
    bool visible = false;
    bool enabled = false;
};

class OutputScreen {
public:
    virtual ~OutputScreen();
    virtual ReportScreen &reportScreen() = 0;
    // The screen's text boxes in control order.
    virtual std::vector<WiredForBox> textBoxes() const = 0;
    // Shows the corrected identifier in plSystemIDText and rewrites both reports' identity lines.
    virtual void siteIdentityChanged(const QString &identifier) = 0;
    // txtLostPkg's text.
    virtual QString lostFeaturesText() const = 0;
    // cmdOptionalSelect visible and enabled.
    virtual bool optionalSelectActive() const = 0;
    // The optional-features dialog: open now, closed with OK, brought to the front, shown.
    virtual bool featurePickOpen() const = 0;
    virtual bool featurePickCompleted() const = 0;
    virtual void activateFeaturePick() = 0;
    virtual void showFeaturePick() = 0;
    virtual const SwFeatureCollection &optionalFeatures() const = 0;
    virtual void setScreenEnabled(bool enabled) = 0;
    // The folder browser over the screen: the folder, or "" when cancelled.
    virtual QString browseFolder(const QString &title, const QString &startFolder) = 0;
    // Asks for the user's name, company and e-mail address, starting from details; true when the
    // address is valid.
    virtual bool updateUserDetails(order::UserDetails &details) = 0;
    // Prints the view of report index (0 Summary, 1 Detailed) on the chosen printer with the
    // report font and margins of 1000 twips. Raises 2008 when printing fails.
    virtual bool printView(int index, const platform::PrinterSetup &setup) = 0;
    virtual script::Host &scriptHost() = 0;
};

// The checks, each raising its number or returning normally.
void CheckWiredForValues(OutputScreen &screen);
void CheckSiteIdentity(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, bool &siteIdConfirmed);
// The ISM limits for "Upgrade to" in CALA and NA: the values the order file is about to carry,
// worked out now with the screen's allocations, against the maxima. When the reduction is
// accepted (generate and save alike) the summary is written afresh into the work folder's
// temporary file and shown.
void CheckIsmLimits(LoadState &state, OutputScreen &screen, platform::Prompter &prompter);
void CheckLostFeatures(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, bool &lostFeaturesAccepted);
void CheckContactDetails(LoadState &state, OutputScreen &screen, platform::Prompter &prompter);
void CheckOptionalFeatures(LoadState &state, OutputScreen &screen, platform::Prompter &prompter);

// The warning that lists the ISMs reduced to their limits: one line per row (name, limit, value
// reported) and the note.
QString ExceededIsmWarning(const std::vector<QStringList> &rows);

// gaAnswers after an accepted reduction: the earlier lines of a reduction dropped, the question
// and one "=> " line per row (name, limit, reported value) appended.
QStringList ReducedAnswers(const QStringList &answers, const std::vector<QStringList> &rows);

// The numbers an operation passes on unchanged; any other becomes its own.
enum class Operation { Generate, Save, Print };
bool PassesThrough(Operation operation, int code);

// The CALA and NA name of an order file: serial number, PBX date and time, ".TLI", upper-cased.
QString OrderFileName(const QString &serialNo, const QDateTime &systemDate);

class OrderOutputs : public order::OutputOperations {
public:
    OrderOutputs(LoadState &state, OutputScreen &screen, platform::Prompter &prompter, QString emailAddress);

    void save_QuandelReport(bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;
    void save_Report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;
    void print_report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) override;

private:
    void generate(bool &siteIdConfirmed, bool &lostFeaturesAccepted);
    void save(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted);
    void print(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted);
    // The report a print prints is the view's, from its temporary file: after a writing of that
    // file failed (and removed it), it is written again and shown first. A failure raises 2007,
    // the writer having told why.
    void rewriteShownReportIfMissing(int index);
    ReportContext reportContext();

    LoadState &state_;
    OutputScreen &screen_;
    platform::Prompter &prompter_;
    QString emailAddress_;
};

}  // namespace modReport
