// The upgrade screen's three output operations as its commands call them: generate (and save) the
// order file, save a report, print a report. Each runs its output checks and asks its own
// questions; it returns normally when done, or raises a ComponentError whose number (2001 to 2015)
// decides the command's reaction. The two flags are the screen's, kept across calls: the site
// identity confirmed, the lost features accepted.
#pragma once

namespace order {

class OutputOperations {
public:
    virtual ~OutputOperations() = default;
    // modReport::save_QuandelReport: the order file; on success gsTLIFilePath names it.
    virtual void save_QuandelReport(bool &siteIdConfirmed, bool &lostFeaturesAccepted) = 0;
    // modReport::save_Report: index 0 the Summary Report, 1 the Detailed Report; on success
    // gsReportSavedPath names the saved file.
    virtual void save_Report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) = 0;
    // modReport::print_report: index as for save_Report; on success gsReportSavedPath names the
    // PDF file printed to, and is empty after printing on a printer.
    virtual void print_report(int index, bool &siteIdConfirmed, bool &lostFeaturesAccepted) = 0;
};

}  // namespace order
