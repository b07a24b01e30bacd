// The Summary Report: the one-page overview of a loaded system in the reports' frame: who wrote
// it and from which LOG file, the system, the ISM figures the output rules give, the wired-for
// allocations, the software features, the spare capacity, the remote sites, the answers given
// during the load and, on request, the raw SLT and CNT tables of the LOG working copy.
//
// Also here: the two patches that rewrite one caption line of the summary file in the work folder
// after the order file has been written, and the two extracts of the raw tables.
#pragma once

#include "reports/ReportFrame.h"

#include <QString>

#include <cstdint>
#include <vector>

class clsISMOutput;
namespace analysis {
struct UpgradeAllocations;
}

namespace modReport {

// The screen's allocation values as the ISM output procedures read them.
analysis::UpgradeAllocations ScreenAllocations(const ScreenValues &values);

// The list text of a feature list: the numbers joined by " - ", "0" for the empty list.
QString FeatureListText(const std::vector<int16_t> &features);

// The optional features as the report shows them (the program's own RTF): a feature not desired
// struck through; in China the features 126, 285 and 292 are never listed and the word CHINA
// stands in for them; "0" for no features.
QString OptionalFeaturesText(const std::vector<clsSwFeature> &features, const QString &siteLocation);

// Writes the report to the path from the load state and the screen's current values; True when
// the whole file was written, and the summary's print and save controls are then enabled. After a
// failure (the rules engine's included) the user has been told once, the four controls are
// disabled, an earlier file at the path is unchanged and the result is False. The hourglass shows
// while it runs.
bool WriteSummaryReport(const QString &path, ReportContext &context);

// The ISM lines of one group ("Service" or "System"): the caption, the tab stops, then for
// summary positions 1 to 26 the lines of the group's ISM at that position, worked out by its
// "ScriptSummary_<name>" procedure while the ISM is flagged for calculation and else repeated from
// its last run. Every failure is raised to the caller.
void WriteISMSection(rtf::Writer &w, const QString &group, clsISMOutput &output, script::Host &host,
                     ReportContext &context);

// Rewrite the one line of the summary file in the work folder that begins with "TLI File Name" /
// "Email Address" with the current order file path / the context's e-mail address, and reload the
// summary view. Nothing happens when there is no summary file. A failure is raised; the summary
// file then keeps its previous content.
void SetSummaryTLIFileName(ReportContext &context);
void SetSummaryEmailAddress(ReportContext &context);

// The Existing Switch Data block: its heading, then the LD 22 SLT and LD 81 CNT tables of the
// LOG working copy, eleven lines.
void WriteSwitchData(rtf::Writer &w, ReportContext &context);

// The LD 22 SLT table and the LD 81 CNT table of the LOG working copy as RTF lines, ready to be
// written as one line of the report. A failure is told to the user once and gives "".
QString GetSLTExtract(const QString &path, ReportContext &context);
QString GetCNTExtract(const QString &path, ReportContext &context);

}  // namespace modReport
