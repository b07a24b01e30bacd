// The number of CLASS sets (analogue sets with the calling-name or calling-number display), which
// the LOG file cannot always give: the logic of the CLASS sets dialog, without its window. The
// entry is bounded by the analogue devices of the system and split over the CLASS rows of the set
// counts, whose sum is the CLASS total of the ISM figures.
#pragma once

#include <QString>

#include <cstdint>

struct LoadState;
class LoadContext;

namespace analysis {

// The set-count rows the entry is split over (positions of gaSetCounts), all in the TOTAL column.
inline constexpr int kCnuaRow = 10;
inline constexpr int kCnusRow = 11;
inline constexpr int kCnaaRow = 12;

// The question the dialog shows (lines separated by carriage returns).
QString ClassSetsQuestion();
// The text the entry box is filled with: "Your entry must be between 0 and <bound>".
QString ClassSetsHint(int32_t bound);

// Every analogue device of the system: the analogue figure of the formulas with no CLASS set
// taken out. A total beyond an Integer, or a figure beyond it, overflows (6).
int16_t AnalogueDevices(const LoadState &state);
// The upper bound of the entry: AnalogueDevices, or 0 after the box "An error occured during the
// Analog ISM calculation" with the failure's description when it fails.
int16_t CalculateAnalogIsm(const LoadState &state);

// The value already counted in the CNUS row (the leading number of its TOTAL; 0 when none).
double CountedClassSets(const LoadState &state);

// How an entry stands against the bound.
enum class ClassEntry {
    Valid,       // a number from 0 to the bound
    OutOfRange,  // not a number, or not between 0 and the bound
};
ClassEntry CheckClassEntry(const QString &entry, int32_t bound);

// Takes a valid entry T: with U the CNUS count, CNUS gets U as decimal text, CNUA half of T - U
// (rounded to a whole number, then halved toward zero) and CNAA the rest, both negative when T is
// below U (T 1 and U 4: CNUA -1, CNAA -2), so that the three still add up to T; the totals are computed
// again (giClassSets is then T) and the question and the trimmed entry are added to gaAnswers.
// Fails with error 218 when the totals cannot be computed, the table then holding the new counts.
void ApplyClassEntry(const QString &entry, LoadState &state, LoadContext &context);

}  // namespace analysis
