// The two caption lines of the summary file that change after it was written: the order file's
// path and the user's e-mail address.
#include "reports/LineCopy.h"
#include "reports/SummaryReport.h"

#include "platform/vb/CodePage.h"
#include "state/LoadState.h"

#include <QFileInfo>

namespace modReport {

namespace {

// Replaces the line that begins with the caption (padded to 15 as the writer writes it) by the
// caption line of the value. Only the start of a line is matched, so a value that merely holds
// the caption's words (a path, an address) never has its line taken for the caption's.
void PatchCaptionLine(const QString &caption, const QString &value, ReportScreen &screen) {
    const QString summary = SummaryTempFile();
    if (!QFileInfo(summary).isFile())
        return;
    const QByteArray start = vb::ToAnsi(caption.trimmed());
    const QByteArray newLine = vb::ToAnsi(CaptionLine(caption, value).str());
    CopyLinesReplacing(summary,
                       [&](QByteArrayView line) -> std::optional<QByteArray> {
                           if (line.startsWith(start))
                               return newLine;
                           return std::nullopt;
                       });
    screen.reloadSummaryView(summary);
}

}  // namespace

void SetSummaryTLIFileName(ReportContext &context) {
    PatchCaptionLine(QStringLiteral("TLI File Name  "), context.state.output.gsTLIFilePath, context.screen);
}

void SetSummaryEmailAddress(ReportContext &context) {
    PatchCaptionLine(QStringLiteral("Email Address  "), context.emailAddress, context.screen);
}

}  // namespace modReport
