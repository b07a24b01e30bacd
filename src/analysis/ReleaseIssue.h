// The normalised release and issue "RR.II" of the identity readers and the raw LD 22 readers.
#pragma once

#include <QString>

namespace analysis {

// A one-digit issue gets its leading zero: when the digits and points of the text are four
// characters with the first "." third ("RR.I"), the text becomes "RR.0I" and keeps a letter that
// ended it ("25.3" becomes "25.03", "25.3B" becomes "25.03B"). Any other text comes back as given.
QString WithTwoDigitIssue(const QString &releaseIssue);

// "RR.II" (numeric first and last two characters) or "RR.IIx" (numeric first two, fourth and fifth).
bool IsReleaseIssueForm(const QString &text);

}  // namespace analysis
