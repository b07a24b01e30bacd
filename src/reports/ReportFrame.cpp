/*
 * Supplies the shared parts of the Summary and Detailed Reports, from the temporary paths to the
 * failure message. A ReportFile opens the target and owns the rtf::Writer; WriteHeader then opens
 * the RTF group, the report's body follows through the line functions, and WriteClosing closes the
 * group before commit() replaces the target. The order matters, because the header leaves both the
 * group and a caption paragraph open for what comes next. ReportFailure handles an exception from
 * this work, and treats storage faults apart from other failures.
 */
#include "reports/ReportFrame.h"

#include "reports/ReportLogo.h"

#include "platform/Errors.h"
#include "platform/FileTools.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "state/HardwareConfig.h"
#include "state/LoadState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modReport {

ReportScreen::~ReportScreen() = default;

// The two buttons of a kind share one name, so the name alone does not tell the reports apart. A
// value outside the enumeration gives an empty string.
QString ControlName(OutputControl control) {
    switch (control) {
    case OutputControl::cmdPrint0:
    case OutputControl::cmdPrint1:
        return QStringLiteral("cmdPrint");
    case OutputControl::cmdSave0:
    case OutputControl::cmdSave1:
        return QStringLiteral("cmdSave");
    case OutputControl::mnuPrint:
        return QStringLiteral("mnuPrint");
    case OutputControl::mnuSave:
        return QStringLiteral("mnuSave");
    case OutputControl::mnuPrintDetails:
        return QStringLiteral("mnuPrintDetails");
    case OutputControl::mnuSaveDetails:
        return QStringLiteral("mnuSaveDetails");
    }
    return {};
}

QString SummaryTempFile() { return QDir(platform::Paths::workFolder()).filePath(QStringLiteral("tltmpsummary.rtf")); }
QString DetailedTempFile() { return QDir(platform::Paths::workFolder()).filePath(QStringLiteral("tltmpdetailed.rtf")); }

// The writer refers to file_, so it is created once the file is open. Being declared after file_,
// it is also destroyed before it.
ReportFile::ReportFile(const QString &path) : path_(path), file_(path) {
    modTools::OpenSaveFile(file_);
    writer_ = std::make_unique<rtf::Writer>(file_);
}

void ReportFile::commit() {
    // QSaveFile also returns false here when an earlier write to it failed, so an error met midway
    // keeps the incomplete report from taking the target's place.
    if (!file_.commit())
        platform::RaiseWriteFault(platform::vberr::kDeviceIoError, path_, file_.osError());
}

namespace line {

// The prefix lines carry no \par, so the text written next belongs to the paragraph they start.
// Each begins with \pard, which also clears the tab stops, so stops must be set after the prefix.
// Font f1 is Arial and f0 the print font, both declared by WriteHeader; \fs counts half points, so
// \fs20 is 10 points.
void StartParagraph(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f1\\fs20").endLine(); }
void Empty(rtf::Writer &w) { w.raw(u"\\par").endLine(); }
void CaptionPrefix(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f1\\b1\\fs20").endLine(); }
void HeadingPrefix(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f1\\b1\\ul\\fs20").endLine(); }
void BodyPrefix(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f0\\fs20").endLine(); }
void BoldBodyPrefix(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f0\\b1\\fs20").endLine(); }
void RulePrefix(rtf::Writer &w) { w.raw(u"\\pard\\qc\\plain\\f1\\b1\\ul\\fs24").endLine(); }
void Rule(rtf::Writer &w) { w.raw(u"____________________________\\par").endLine(); }
void TabStops(rtf::Writer &w, std::initializer_list<int> twips) { w.tabStops(twips).endLine(); }
void Text(rtf::Writer &w, const QString &text) { w.text(text).raw(u"\\par").endLine(); }
// The escaped braces print as text; the last, unescaped one closes the group that WriteHeader
// opened, so nothing may follow this line.
void End(rtf::Writer &w) { w.raw(u"\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }").endLine(); }

void Heading(rtf::Writer &w, const QString &heading) {
    HeadingPrefix(w);
    Text(w, heading);
    Empty(w);
}

void ColumnHeader(rtf::Writer &w, std::initializer_list<int> twips, std::initializer_list<const char *> columns) {
    BoldBodyPrefix(w);
    TabStops(w, twips);
    bool first = true;
    for (const char *column : columns) {
        if (!first)
            w.raw(u"\\tab ");
        w.text(QString::fromLatin1(column));
        first = false;
    }
    w.raw(u"\\par").endLine();
    // The body prefix resets the paragraph and with it the stops, so they are set a second time to
    // keep the rows under their column headings.
    BodyPrefix(w);
    TabStops(w, twips);
}

}  // namespace line

// The two tabs match the first stops that WriteHeader sets: in the Summary Report the colon stands
// at 1704 twips and the value at 1804. The line is left open for the caller to end.
void CaptionPair(rtf::Writer &w, const QString &caption, const QString &value) {
    w.text(caption).raw(u"\\tab :\\tab ").text(value);
}

// Builds the same pair as CaptionPair, but in a line of its own that is returned and not written.
rtf::Line CaptionLine(const QString &caption, const QString &value) {
    rtf::Line l;
    l.text(caption).raw(u"\\tab :\\tab ").text(value).raw(u"\\par");
    return l;
}

bool HardwareNotAvailable(const LoadState &state) {
    return modTools::IsGenericWithoutHardware(state) || !modTools::HasHardwareConfig(state);
}

void WriteHeader(rtf::Writer &w, const LoadState &state, ReportKind kind) {
    // The outer brace stays open for the whole document. The font table is open here too, and is
    // closed on the next line after f0, whose name comes from the settings or falls back to
    // Courier.
    w.raw(u"{\\rtf1\\ansi\\deff0\\deftab720\\margl1200\\margr1200{\\fonttbl{\\f1 \\fswiss Arial;}").endLine();
    const QString font = state.output.gPrintFont.Name.isEmpty() ? QStringLiteral("Courier") : state.output.gPrintFont.Name;
    w.raw(u"{\\f0 ").raw(rtf::EscapeFontName(font)).raw(u";}}{\\colortbl\\red0\\green0\\blue0;}").endLine();
    line::StartParagraph(w);
    if (state.errors.gbErrorsWarning)
        line::Text(w, QStringLiteral("!! Trelvane has detected error(s)/Warning(s) when loading file !!"));
    if (HardwareNotAvailable(state))
        line::Text(w, QStringLiteral("!! Hardware configuration not available !!"));
    // The metafile's size is given in hundredths of a millimetre and its goal in twips: 4063 *
    // 1440 / 2540 gives 2303, and 1081 gives 612. A change to the logo's proportions has to be
    // carried into all four numbers.
    w.raw(u"\\pard\\qr\\plain{\\pict\\wmetafile8\\picw4063\\pich1081\\picwgoal2303\\pichgoal612 ")
        .hex(LogoMetafile())
        .raw(u"}\\par")
        .endLine();
    w.raw(u"\\pard\\qc\\plain\\f1\\b1\\fs28").endLine();
    w.text(QStringLiteral("Trelvane ") + state.env.gsVersion + u'.' + QString::number(platform::kVersionRevision)).raw(u"\\par").endLine();
    w.raw(u"\\pard\\qc\\plain\\f1\\b1\\fs24").endLine();
    if (kind == ReportKind::Summary)
        line::Text(w, state.control.gsOperationDescription + QStringLiteral(" Report"));
    else
        line::Text(w, QStringLiteral("Detailed Report"));
    line::RulePrefix(w);
    line::Rule(w);
    line::Empty(w);
    line::CaptionPrefix(w);
    // These stops belong to the paragraph begun by the caption prefix just above and serve the
    // caption lines that the report writes next.
    if (kind == ReportKind::Summary)
        line::TabStops(w, {1704, 1804});
    else
        line::TabStops(w, {1704, 1904, 5080, 6400, 6600});
}

void WriteClosing(rtf::Writer &w, ReportKind kind) {
    if (kind == ReportKind::Summary)
        w.raw(u"\\pard\\plain\\ql\\plain\\f0\\fs20").endLine();
    else
        line::Empty(w);
    line::End(w);
}

void ReportFailure(ReportContext &context, ReportKind kind, const QString &path, const std::exception_ptr &failure) {
    context.failure = failure;
    const bool summary = kind == ReportKind::Summary;
    const QString what = summary ? QStringLiteral("Summary") : QStringLiteral("Details");
    const QString shown = summary ? SummaryTempFile() : DetailedTempFile();
    // Both paths are made absolute, so a relative spelling of the temporary file still counts as
    // the view's file. A report saved elsewhere leaves that file alone and gets the "not saved"
    // text.
    const bool view = QFileInfo(path).absoluteFilePath() == QFileInfo(shown).absoluteFilePath();
    platform::MessageRequest request;
    request.title = context.state.env.gsAppTitle;
    request.icon = platform::Icon::Exclamation;
    // A storage fault returns from this branch, before the code at the end that disables the
    // report's controls.
    if (const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(failure)) {
        // The report itself is sound: the commands stay as they were, and the view's file, which
        // may hold an older report, goes, so no patch touches it and Print writes it again.
        if (view) {
            QFile::remove(shown);
            request.text = QStringLiteral("Trelvane is unable to generate a %1 Report for this System.\r").arg(what) +
                           fault->text() + QStringLiteral("\r\r") +
                           fault->advice(QStringLiteral("use Print or Save to write the report again"));
        } else {
            request.text = QStringLiteral("The %1 Report was not saved: ").arg(what) + fault->text() + QStringLiteral("\r\r") +
                           fault->advice(QStringLiteral("save the report again"));
        }
        context.prompter.message(request);
        return;
    }
    request.text = QStringLiteral("Trelvane is unable to generate a %1 Report for this System.").arg(what) + u'\r' +
                   QStringLiteral("Please, contact your Trelvane support desk for assistance");
    context.prompter.message(request);
    if (summary)
        SetOutputsEnabled(context.screen, kSummaryControls, false);
    else
        SetOutputsEnabled(context.screen, kDetailedControls, false);
}

}  // namespace modReport
