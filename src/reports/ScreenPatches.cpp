/*
 * Edits finished report files by passing them line by line through callbacks that keep, replace or
 * drop each line. AddSwitchDataBlock and RemoveSwitchDataBlock form a pair: the second recognises
 * the block by the heading format line and heading text that the first wrote through
 * WriteSwitchData, so both depend on that writer's output. The identity and optional-features
 * patches rebuild a whole line and find the old one by its caption, which therefore has to match
 * the caption the report was written with.
 */
#include "reports/ScreenPatches.h"

#include "reports/LineCopy.h"
#include "reports/SummaryReport.h"

#include "platform/Paths.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"

#include <QBuffer>
#include <QFileInfo>

namespace modReport {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

bool CalaOrNa(const LoadState &state) { return state.region.gsRegion == u"CALA" || state.region.gsRegion == u"NA"; }

// The block's eleven lines, each ended by CR LF.
QByteArray SwitchDataBlock(ReportContext &context) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rtf::Writer w(buffer);
    WriteSwitchData(w, context);
    return buffer.data();
}

// Runs the real heading writer and cuts the closing CR LF, because the result is compared as a
// whole with lines that reach the copy callback without their line ends.
QByteArray HeadingFormatLine() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rtf::Writer w(buffer);
    line::HeadingPrefix(w);
    return buffer.data().chopped(2);
}

// The key may stand anywhere in a line, and each line holding it is replaced. The new text carries
// no line end, unlike the results of the CopyLinesRewriting callbacks, which append CR LF
// themselves.
void ReplaceLines(const QString &path, QByteArrayView key, const QString &newLine) {
    const QByteArray bytes = vb::ToAnsi(newLine);
    CopyLinesReplacing(path, [&](QByteArrayView line) -> std::optional<QByteArray> {
        if (line.contains(key))
            return bytes;
        return std::nullopt;
    });
}

}  // namespace

void AddSwitchDataBlock(ReportContext &context) {
    const QString summary = SummaryTempFile();
    if (!QFileInfo(summary).isFile())
        return;
    // Built once before the copy starts, so the working copy's tables are extracted a single time
    // even when several lines hold the end key.
    const QByteArray block = SwitchDataBlock(context);
    CopyLinesRewriting(summary,
                       [&](QByteArrayView line) -> std::optional<QByteArray> {
                           if (line.contains(QByteArrayView(kEndOfFileKey)))
                               return block + line.toByteArray() + kCrLf;
                           return std::nullopt;
                       });
    context.screen.reloadSummaryView(summary);
}

void RemoveSwitchDataBlock(ReportContext &context) {
    const QString summary = SummaryTempFile();
    if (!QFileInfo(summary).isFile())
        return;
    const QByteArray format = HeadingFormatLine();
    enum class Phase { Before, Dropping, After } phase = Phase::Before;
    // A heading format line is held back until the next line shows whether it opens the block.
    std::optional<QByteArray> held;
    CopyLinesRewriting(
        summary,
        [&](QByteArrayView line) -> std::optional<QByteArray> {
            QByteArray out;
            if (phase == Phase::Before) {
                if (line.contains(QByteArrayView("Existing Switch Data"))) {
                    held.reset();
                    phase = line.contains(QByteArrayView(kEndOfFileKey)) ? Phase::After : Phase::Dropping;
                    return phase == Phase::After ? line.toByteArray() + kCrLf : QByteArray();
                }
                if (held)
                    out = *std::exchange(held, std::nullopt) + kCrLf;
                // With two format lines in a row before the heading, the first is held, the second
                // releases it and is held in turn, and the heading then discards the second alone.
                // A line still held when the file ends is written by the closing callback.
                if (line == format) {
                    held = line.toByteArray();
                    return out;
                }
                return out + line.toByteArray() + kCrLf;
            }
            if (phase == Phase::Dropping) {
                if (!line.contains(QByteArrayView(kEndOfFileKey)))
                    return QByteArray();
                // The end line falls through to the plain copy below, so it stays in the file, and
                // the lines after it are no longer examined.
                phase = Phase::After;
            }
            return std::nullopt;
        },
        [&] { return held ? *held + kCrLf : QByteArray(); });
    context.screen.reloadSummaryView(summary);
}

bool PatchSiteIdentity(ReportContext &context) {
    const LoadState &s = context.state;
    const bool calaOrNa = CalaOrNa(s);
    const QString id = calaOrNa ? s.identity.gsSerialNo : s.identity.gsSiteID;
    // A report whose file could not be written has none: it is written whole at its next print.
    const QString summary = SummaryTempFile();
    if (QFileInfo(summary).isFile()) {
        const QString idCaption = calaOrNa ? QStringLiteral("Serial Number") : QStringLiteral("System ID");
        ReplaceLines(summary, vb::ToAnsi(idCaption), CaptionLine(idCaption, id).str());
        context.screen.reloadSummaryView(summary);
    }

    const QString detailed = DetailedTempFile();
    if (!QFileInfo(detailed).isFile())
        return false;
    // The caption is both the search key and part of the rebuilt line, so a later correction finds
    // the line again.
    const QString siteCaption = calaOrNa ? QStringLiteral("Serial No.") : QStringLiteral("System ID");
    rtf::Line site;
    site.text(u"Site Location  ").raw(u"\\tab :\\tab ").text(s.region.gsSiteLocation).raw(u"\\tab ");
    site.text(siteCaption).raw(u"\\tab :\\tab ").text(id).raw(u"\\par");
    ReplaceLines(detailed, vb::ToAnsi(siteCaption), site.str());
    return true;
}

void PatchOptionalFeatures(ReportContext &context, const std::vector<clsSwFeature> &features) {
    const QString summary = SummaryTempFile();
    if (!QFileInfo(summary).isFile())
        return;
    rtf::Line l;
    l.text(u"Optional Features detected").raw(u"\\tab :\\tab ");
    l.raw(OptionalFeaturesText(features, context.state.region.gsSiteLocation)).raw(u"\\par");
    ReplaceLines(summary, "Optional Features detected", l.str());
    context.screen.reloadSummaryView(summary);
}

}  // namespace modReport
