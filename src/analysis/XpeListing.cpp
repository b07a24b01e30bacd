// How a line of an LD 97 XPE listing is read.
#include "analysis/XpeListing.h"

#include <algorithm>

namespace analysis {
namespace {

// Splits at blanks only, so a tab stays inside a word. The positions count from the start of the
// line even when the search begins at from, which lets them be compared with the heading's
// columns.
std::vector<ListingWord> WordsOf(const QString &line, qsizetype from = 0) {
    std::vector<ListingWord> words;
    qsizetype at = from;
    while (true) {
        while (at < line.size() && line[at] == u' ')
            ++at;
        if (at >= line.size())
            return words;
        const qsizetype begin = at;
        while (at < line.size() && line[at] != u' ')
            ++at;
        words.push_back({line.mid(begin, at - begin), begin, at});
    }
}

// How far apart two words stand: minus the columns they share, or the blanks between them.
qsizetype Distance(const ListingWord &a, const ListingWord &b) { return std::max(a.begin, b.begin) - std::min(a.end, b.end); }

QString Field(const QString &line, qsizetype at, qsizetype length) { return at < line.size() ? line.mid(at, length) : QString(); }

// Tests the beginning only, so the three-character field "NO " passes as well as the word "NO".
bool ReadsYesOrNo(const QString &value) { return value.left(2) == u"NO" || value.left(3) == u"YES"; }

}  // namespace

std::optional<std::vector<ListingWord>> XpeHeading(const QString &line) {
    std::vector<ListingWord> words = WordsOf(line);
    for (const ListingWord &word : words)
        if (word.text == u"DIS")
            return words;
    return std::nullopt;
}

std::optional<XpeState> ReadXpeState(const QString &line, qsizetype p, const std::vector<ListingWord> *heading) {
    const qsizetype typeAt = p + 19;
    if (heading) {
        const ListingWord *value = nullptr;
        qsizetype valueDistance = 0;
        const std::vector<ListingWord> words = WordsOf(line, typeAt);
        for (const ListingWord &word : words) {
            const ListingWord *nearest = nullptr;
            qsizetype nearestDistance = 0;
            qsizetype disDistance = 0;
            for (const ListingWord &title : *heading) {
                // A word at columns 27 to 30 under a DIS at 26 to 29 (ends exclusive) gives 27 -
                // 29 = -2, two shared columns; lower is nearer.
                const qsizetype d = Distance(word, title);
                if (!nearest || d < nearestDistance) {
                    nearest = &title;
                    nearestDistance = d;
                }
                if (title.text == u"DIS")
                    disDistance = d;
            }
            // Equal distances mean that no title is nearer than DIS, ties included; of several
            // such words the nearest wins, the leftmost on a tie. The heading must hold a DIS, as
            // XpeHeading ensures, or disDistance would stay 0.
            if (disDistance == nearestDistance && (!value || disDistance < valueDistance)) {
                value = &word;
                valueDistance = disDistance;
            }
        }
        if (value && ReadsYesOrNo(value->text)) {
            const QString type = line.mid(typeAt, value->begin - typeAt);
            qsizetype length = type.size();
            while (length > 0 && type[length - 1] == u' ')
                --length;
            // Padding gives the type the width of the fixed-column reading: "XPEC" is followed by
            // three blanks.
            return XpeState{length == 0 ? QStringLiteral("UNKNOWN") : type.left(length).leftJustified(7),
                            value->text.left(3) == u"YES"};
        }
    }
    const QString status = Field(line, p + 27, 3);
    if (!ReadsYesOrNo(status))
        return std::nullopt;
    // A status was found at p + 27, so the line is long enough for all seven type columns.
    const QString type = Field(line, typeAt, 7);
    return XpeState{type == QStringLiteral("       ") ? QStringLiteral("UNKNOWN") : type, status.left(3) == u"YES"};
}

}  // namespace analysis
