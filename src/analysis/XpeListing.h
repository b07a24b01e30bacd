// How a line of an LD 97 XPE listing is read: the heading over the enable/disable values and, on a
// controller's line, its type and that value. The load's controller listing and the second
// pre-extraction's shelf list read the same printout.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace analysis {

// A word of a line and the columns it covers, [begin, end) by 0-based position.
struct ListingWord {
    QString text;
    qsizetype begin;
    qsizetype end;
};

// The words of a heading line: the line that holds the word "DIS" over the enable/disable values.
// Releases print it differently: "XPEC SEG SEG SEG SEG TYPE DIS" with one blank or more between
// the words, or " S0  S1  S2  S3  LOC     DIS RGTP" with no controller heading and a column after
// DIS; so only where its words stand is taken from it, never their number or their names.
std::optional<std::vector<ListingWord>> XpeHeading(const QString &line);

// The controller type and the enable/disable value of a controller's line.
struct XpeState {
    QString type;
    bool disabled = false;
};

// Counted from the line's first non-blank character p: the segments stand at p + 3 to p + 17 and
// the type after them from p + 19. Under a heading the value is the word that stands under (or
// nearest to) its DIS, among the words after the segments, and the type is what stands between the
// segments and that value (the LOC or TYPE column). A line without a heading, or whose word there
// is neither YES nor NO, is read at the fixed columns: seven characters of type at p + 19 and the
// value at p + 27. None where neither gives YES or NO.
std::optional<XpeState> ReadXpeState(const QString &line, qsizetype p, const std::vector<ListingWord> *heading);

}  // namespace analysis
