// The patches the upgrade screen makes to its two temporary report files while it is open, each
// line by line through a temporary file: the Existing Switch Data block added before the Summary
// report's end line or taken out again, the site identity lines of both reports after the site ID
// or serial number was corrected, and the optional-features line after the user's choice. Each
// does nothing when the Summary file is missing, reloads the summary view after a Summary patch,
// and raises a failure with the report file left as it was.
#pragma once

#include "reports/ReportFrame.h"

#include <QString>

#include <vector>

namespace modReport {

// The Summary report's end line, the key the block is placed before.
inline constexpr char kEndOfFileKey[] = "\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }";

// Writes the Existing Switch Data block (the tables from the load's working copy) before every
// end line of the Summary report.
void AddSwitchDataBlock(ReportContext &context);

// Takes the block out again: from its heading format line and heading up to the end line, which
// stays. A file without the block is rewritten unchanged.
void RemoveSwitchDataBlock(ReportContext &context);

// Rewrites the identity line of the Summary report ("Serial Number" in the regions CALA and NA,
// else "System ID") and the site line of the Detailed report ("Serial No." or "System ID"), each
// when its file exists. True when the Detailed report was patched (the caller reloads its view).
bool PatchSiteIdentity(ReportContext &context);

// Rewrites the Summary report's "Optional Features detected" line from the features.
void PatchOptionalFeatures(ReportContext &context, const std::vector<clsSwFeature> &features);

}  // namespace modReport
