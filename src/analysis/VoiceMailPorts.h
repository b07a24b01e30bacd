// The number of voice-mail ports (Talvox pilot agents) of the loaded system, which the LOG file
// cannot give: asked of the user on upgrade orders of systems with the voice-mail package, bounded
// by what the digital and ACD-agent formulas allow, and put into the MMA row of the set counts.
// Also the voice-mail total that the ISM output scripts take from the VMA row.
#pragma once

#include "state/SetsIsm.h"

#include <QString>

#include <cstdint>
#include <vector>

struct LoadState;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace ModNonFBP {

// The set-count rows the question writes and reads (positions of gaSetCounts).
inline constexpr int kVmaRow = 6;
inline constexpr int kMmaRow = 7;
// The TOTAL column of a set-count row.
inline constexpr int kTotalColumn = 9;
// The most ports the bound search tries: the bound never exceeds one more than this.
inline constexpr int16_t kMostPortsTried = 192;

// The largest number of ports the formulas allow: for the digital figure and for the ACD-agent
// figure (from the set totals of state.sets), the fewest ports that bring the figure to 0 or
// below (at most 193), and of the two the smaller. A total beyond an Integer overflows (6).
int16_t VoiceMailPortsBound(const LoadState &state);

// Asks the number of ports when the operation is an "Upgrade to" and the PKG section of the
// working copy lists package 364 NMCE (the package is looked up in every case). A bound below 1
// writes "0" without asking; otherwise the input box is shown again until the answer is a number
// from 0 to the bound. The answer goes into the MMA row's TOTAL, the totals are computed again
// (giPilotAgents is then the answer) and the question and answer are added to gaAnswers.
// Cancel or an empty answer fails with "The total number of Talvox ports configured  must be
// specified."; every failure leaves as error 304 (comperr::kVoiceMailPorts) with its own text.
// With the load's section index the package is looked up in the bytes the index holds.
void AskVoiceMailPorts(const QString &workFile, LoadState &state, LoadContext &context,
                       const analysis::SectionIndex *index = nullptr);

// The voice-mail total handed to the ISM output scripts: the TOTAL of the VMA row of the set
// counts as an Integer (rounded to the nearest, halves to even). A count that is not a number, or
// one beyond the Integer range, fails with error 0 (comperr::kGeneral) and a text naming the
// count and its value; a table without its VMA row fails the same way.
int16_t VoiceMailTotal(const std::vector<tSetCount> &setCounts);

}  // namespace ModNonFBP
