// The raw LD 22 SLT and LD 81 CNT tables of the LOG working copy for the Summary Report's
// "Existing Switch Data" block.
#include "reports/SummaryReport.h"

#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/Prompter.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "state/LoadState.h"

#include <optional>

namespace modReport {

namespace {

struct ExtractKind {
    analysis::SectionTag section;
    const char *word1;  // both words stand in the table's start line
    const char *word2;
    bool narrowed;      // CNT: the start line is kept and the wide columns close up
};

const ExtractKind kSlt{analysis::SectionTag::Slt, "REQ", "SLT", false};
const ExtractKind kCnt{analysis::SectionTag::Cnt, "FEAT", "CUST", true};

// A row of the table: trimmed, it holds a run of four blanks and ends in a digit.
bool IsTableRow(const QString &line) {
    const QString trimmed = vb::Trim(line);
    return trimmed.contains(QStringLiteral("    ")) && !trimmed.isEmpty() && trimmed.back().isDigit() &&
           trimmed.back().unicode() < 128;
}

// The trimmed line with its first run of ten blanks taken out.
QString Narrowed(const QString &line) {
    QString trimmed = vb::Trim(line);
    const qsizetype gap = trimmed.indexOf(QString(10, u' '));
    if (gap >= 0)
        trimmed.remove(gap, 10);
    return trimmed;
}

QString Row(const QString &text) { return rtf::Escape(text) + QStringLiteral("\\par\r\n"); }

// The table, or nothing when the section or its start line is missing (a file that cannot be read
// raises).
std::optional<QString> Extract(const QString &path, const ExtractKind &kind) {
    vb::TextReader file(path);
    if (!modTools::GotoSection(file, {analysis::MarkerLine(kind.section)}))
        return std::nullopt;
    const QString word1 = QString::fromLatin1(kind.word1);
    const QString word2 = QString::fromLatin1(kind.word2);
    QString line;
    for (;;) {
        if (file.atEnd())
            return std::nullopt;
        line = file.readLine();
        const QString upper = line.toUpper();
        if (upper.contains(word1) && upper.contains(word2))
            break;
    }
    if (file.atEnd())
        return std::nullopt;
    // The blank ends the control word, so a row that begins with a digit stays text.
    QString result = QStringLiteral("\\ql\\plain\\f0\\fs20 ");
    if (kind.narrowed)
        result += Row(Narrowed(line));
    const QString nextSection = analysis::EndMarkerLine();
    while (!line.toUpper().contains(nextSection) && !file.atEnd()) {
        line = file.readLine();
        if (IsTableRow(line))
            result += Row(kind.narrowed ? Narrowed(line) : vb::Trim(line));
    }
    return result;
}

QString ExtractOrTell(const QString &path, const ExtractKind &kind, ReportContext &context) {
    try {
        if (std::optional<QString> table = Extract(path, kind))
            return *table;
    } catch (...) {
        // Told below; the summary goes on with an empty table.
    }
    const QString table = kind.narrowed ? QStringLiteral("CNT") : QStringLiteral("SLT");
    platform::MessageRequest request;
    request.text = QStringLiteral("Trelvane is unable to include %1 table in Summary report").arg(table);
    request.title = context.state.env.gsAppTitle;
    request.icon = platform::Icon::Exclamation;
    context.prompter.message(request);
    return QString();
}

}  // namespace

QString GetSLTExtract(const QString &path, ReportContext &context) { return ExtractOrTell(path, kSlt, context); }
QString GetCNTExtract(const QString &path, ReportContext &context) { return ExtractOrTell(path, kCnt, context); }

}  // namespace modReport
