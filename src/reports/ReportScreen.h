// What the report writers need of the upgrade screen: its eight output controls (print and save
// buttons and menu entries of both reports), which a writer enables after a complete report and
// disables after a failed one, the mouse pointer, the summary view, and the values of its allocation boxes and lists that the Summary
// Report shows. The upgrade screen implements it; tests use a recording fake.
#pragma once

#include "dialogs/clsSwFeature.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace modReport {

// The output controls, by the screen's names: index 0 of the arrays is the Summary Report,
// index 1 the Detailed Report.
enum class OutputControl {
    cmdPrint0,        // cmdPrint(0)
    cmdPrint1,        // cmdPrint(1) "&Print Detailed report"
    cmdSave0,         // cmdSave(0)
    cmdSave1,         // cmdSave(1) "&Save Detailed report"
    mnuPrint,         // summary
    mnuSave,          // summary
    mnuPrintDetails,  // "P&rint Detailed Report"
    mnuSaveDetails,   // "S&ave Detailed Reports"
};

// The objectName of a control ("cmdPrint" for both button indexes).
QString ControlName(OutputControl control);

// The four controls of one report.
inline constexpr OutputControl kSummaryControls[] = {OutputControl::cmdPrint0, OutputControl::cmdSave0,
                                                     OutputControl::mnuPrint, OutputControl::mnuSave};
inline constexpr OutputControl kDetailedControls[] = {OutputControl::cmdPrint1, OutputControl::cmdSave1,
                                                      OutputControl::mnuPrintDetails, OutputControl::mnuSaveDetails};

// The upgrade screen's values that the Summary Report reads, as they stand when it is written.
struct ScreenValues {
    QString plDigitalAllocatedTotal;    // panel captions
    QString plAnalogueAllocatedTotal;
    QString plCLASSAllocatedTotal;
    QString txtSplitForAnalog;          // text box texts
    QString txtSplitForCLASS;
    QString txtCLASSAllocated;
    QString txtAcdAgentAllocated;
    QString txtASTAllocated;
    QString txtAnalogueAllocated;
    QString txtDigitalAllocated;
    bool txtCLASSAllocatedVisible = false;
    bool txtSplitForCLASSVisible = false;
    bool mb_IsWiredForACDAgentVisible = false;
    bool mb_IsWiredForASTVisible = false;
    QString lbEquivFound;               // label caption
    QString lstServiceSelected;         // selected entry of lstService, empty when none
    bool chkViewRawData = false;        // "Append SLT and CNT table in summary report" checked
    std::vector<clsSwFeature> colOptionalDetected;  // mFeaturePick's optional features, in order
};

class ReportScreen {
public:
    virtual ~ReportScreen();
    virtual void setOutputEnabled(OutputControl control, bool enabled) = 0;
    virtual ScreenValues screenValues() const = 0;
    // The mouse pointer: the hourglass while a report is written, then the default again.
    virtual void setHourglass(bool on) = 0;
    // Loads the report file into the Summary Report's view (rchReport(0)) as RTF.
    virtual void reloadSummaryView(const QString &path) = 0;
    // The same for the Detailed Report's view (rchReport(1)).
    virtual void reloadDetailedView(const QString &path) = 0;
};

// The hourglass for the life of the object: the default pointer comes back however the work ends.
class Hourglass {
public:
    explicit Hourglass(ReportScreen &screen) : screen_(screen) { screen_.setHourglass(true); }
    ~Hourglass() { screen_.setHourglass(false); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;

private:
    ReportScreen &screen_;
};

// Sets the Enabled state of each of the controls.
template <typename Controls>
void SetOutputsEnabled(ReportScreen &screen, const Controls &controls, bool enabled) {
    for (OutputControl control : controls)
        screen.setOutputEnabled(control, enabled);
}

}  // namespace modReport
