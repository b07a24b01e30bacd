/*
 * Works out what a chosen service level means and turns it into screen texts and report lines.
 * SelectableLevelNames supplies the list entries, ChooseLevel compares two rows of the feature
 * sets with the required features, and WrapLostText lays out the lost numbers it finds.
 * PatchServiceLines then changes the Summary file, using the same line builders for searching and
 * writing. No state is kept here, so the caller must remember the level last written to the file.
 */
#include "order/ui/ServiceLevel.h"

#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/rtf/RtfWriter.h"
#include "reports/LineCopy.h"
#include "reports/ReportFrame.h"
#include "reports/SummaryReport.h"
#include "state/Features.h"

#include <algorithm>

namespace upgscreen {

namespace {

bool Contains(const std::vector<int16_t> &list, int16_t x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// The search for the old level compares these bytes, so tabs, caption and text escaping must stay
// the same as in the line the report holds.
QString DesiredPiece(const QString &level) {
    rtf::Line l;
    l.text(u"Desired Service Level").raw(u"\\tab :\\tab ").text(level);
    return l.str();
}

}  // namespace

QStringList SelectableLevelNames(const QString &children, const QStringList &serviceNames) {
    QStringList names;
    // Positions are 1-based as the list text is walked; the walk stops before the last character.
    qsizetype p = 1;
    // For "3;2;1" the walk ends at position 5 and leaves out the 1, whereas "3;2;12" still reaches
    // the 12, because position 5 lies before the last character.
    while (p < children.size()) {
        qsizetype semi = children.indexOf(u';', p - 1) + 1;
        if (semi == 0)
            semi = children.size() + 1;
        const QString piece = children.mid(p - 1, semi - p);
        if (vb::IsNumeric(piece)) {
            // The level as a subscript: its nearest whole number.
            const double level = vb::RoundHalfEven(vb::Val(vb::Trim(piece)));
            if (level >= 0 && level < static_cast<double>(serviceNames.size()))
                names << serviceNames[vb::NearestWholeOf<qsizetype>(level)];
        }
        p = semi + 1;
    }
    return names;
}

LevelChoice ChooseLevel(const FeatureState &features, int e, int d, bool firstEntry) {
    LevelChoice choice;
    const auto &sets = features.gaFeatureSets;
    const int last = sets.ubound(2);
    int counted = 0;
    if (!firstEntry) {
        std::vector<int16_t> removed;
        // A feature is lost when row e has it, row d lacks it and the system requires it. When
        // none is found, choice.removed keeps its default single 0 rather than becoming empty.
        for (int m = 0; m <= last; ++m)
            if (sets(e, m) == 1 && sets(d, m) == 0 && Contains(features.gaRequiredFeatures, static_cast<int16_t>(m)))
                removed.push_back(static_cast<int16_t>(m));
        if (!removed.empty()) {
            choice.removed = removed;
            QStringList numbers;
            for (const int16_t n : removed)
                numbers << QString::number(n);
            choice.lostText = WrapLostText(numbers.join(QStringLiteral(" - ")));
            counted = static_cast<int>(removed.size());
        }
        // The box is shown for every entry but the first, even when nothing was lost.
        choice.lostShown = true;
    }
    choice.count = counted > 0 ? QString::number(counted) : QString();
    std::vector<int16_t> added;
    // Additions are worked out for the first entry too, and row e plays no part in them.
    for (int m = 0; m <= last; ++m)
        if (sets(d, m) == 1 && !Contains(features.gaRequiredFeatures, static_cast<int16_t>(m)))
            added.push_back(static_cast<int16_t>(m));
    if (!added.empty())
        choice.added = added;
    return choice;
}

QString LostCaption(const QString &caption, const QString &count) {
    const qsizetype open = caption.indexOf(u'(');
    // Everything after the first bracket is replaced: "Lost Features:(3)" with count "5" gives
    // "Lost Features:(5)", and an empty count gives "()".
    if (open >= 0)
        return caption.left(open + 1) + count + u')';
    return caption + u'(' + count + u')';
}

QString WrapLostText(const QString &text) {
    if (text.isEmpty())
        return text;
    QString out;
    int pieces = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype dash = text.indexOf(u'-', start);
        const qsizetype end = dash < 0 ? text.size() : dash + 1;
        out += text.mid(start, end - start);
        // The seventh piece gets its line feed even when it ends the text, so exactly seven
        // numbers give a text ending in a line feed.
        if (++pieces % 7 == 0)
            out += u'\n';
        start = end;
    }
    return out;
}

void PatchServiceLines(const QString &path, const QString &remembered, const QString &level,
                       const std::vector<int16_t> &removed, const std::vector<int16_t> &added) {
    const QByteArray oldPiece = vb::ToAnsi(DesiredPiece(remembered));
    const QByteArray newPiece = vb::ToAnsi(DesiredPiece(level));
    const QByteArray removedLine = vb::ToAnsi(
        modReport::CaptionLine(QStringLiteral("Features removed (when downgrading)"), modReport::FeatureListText(removed)).str());
    const QByteArray addedLine = vb::ToAnsi(
        modReport::CaptionLine(QStringLiteral("Addition(s) with Desired Service Level"), modReport::FeatureListText(added)).str());
    modReport::CopyLinesReplacing(path, [&](QByteArrayView line) -> std::optional<QByteArray> {
        // Only the level piece is exchanged here and the rest of the line is kept. If remembered
        // is not the level in the file, the piece is not found and the line stays unchanged.
        if (line.contains(oldPiece))
            return QByteArray(line.data(), line.size()).replace(oldPiece, newPiece);
        if (line.contains(QByteArrayView("Features removed (when downgrading)")))
            return removedLine;
        if (line.contains(QByteArrayView("Addition(s) with Desired Service Level")))
            return addedLine;
        return std::nullopt;
    });
}

}  // namespace upgscreen
