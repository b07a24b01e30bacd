// The frame both reports share: where the temporary report files lie, the file a writer writes
// through, the RTF line kinds (prologue, paragraph prefixes, caption lines, end line), the header
// with its two notices and the logo, and the failure path that tells the user and disables the
// report's output controls.
#pragma once

#include "reports/ReportScreen.h"

#include "platform/rtf/RtfWriter.h"

#include <QDate>
#include <QSaveFile>
#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>

struct LoadState;

namespace platform {
class Prompter;
}
namespace script {
class Host;
}

namespace modReport {

// What a report writer works with besides its target path.
struct ReportContext {
    LoadState &state;
    platform::Prompter &prompter;
    ReportScreen &screen;
    // The computer's current date (the report date); tests set a fixed one.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The main window's script host, which runs the ISM procedures of the Summary Report (and
    // keeps the last one); a writer without one runs them in a host of its own.
    script::Host *scriptHost = nullptr;
    // The user's e-mail address (the user's details of the environment).
    QString emailAddress;
    // What made the last writing through this context fail (set by ReportFailure).
    std::exception_ptr failure = nullptr;
};

enum class ReportKind { Summary, Detailed };

// The temporary files of the upgrade screen, in the per-user work folder.
QString SummaryTempFile();   // tltmpsummary.rtf
QString DetailedTempFile();  // tltmpdetailed.rtf

// A report being written. The lines go to a save file beside the target, which takes the target's
// place only at commit(): a writing that fails part way leaves the earlier report as it was.
// Opening raises VbError 75 (a folder in the target's place), 76 (no such folder) or 70.
class ReportFile {
public:
    explicit ReportFile(const QString &path);
    rtf::Writer &writer() { return *writer_; }
    // Puts the complete report in the target's place; raises VbError 57 when that fails.
    void commit();

private:
    QString path_;
    QSaveFile file_;
    std::unique_ptr<rtf::Writer> writer_;
};

// The line kinds. Each writes one whole line.
namespace line {
void StartParagraph(rtf::Writer &w);
void Empty(rtf::Writer &w);
void CaptionPrefix(rtf::Writer &w);
void HeadingPrefix(rtf::Writer &w);
void BodyPrefix(rtf::Writer &w);
void BoldBodyPrefix(rtf::Writer &w);
void RulePrefix(rtf::Writer &w);
void Rule(rtf::Writer &w);
void TabStops(rtf::Writer &w, std::initializer_list<int> twips);
// A value or note text, escaped, then "\par".
void Text(rtf::Writer &w, const QString &text);
// The end line: the only line that closes the document's group.
void End(rtf::Writer &w);
// A heading prefix line, the heading and an empty line.
void Heading(rtf::Writer &w, const QString &heading);
// A column header block: bold body prefix, the stops, the header line (columns joined by
// "\tab "), body prefix and the stops again.
void ColumnHeader(rtf::Writer &w, std::initializer_list<int> twips, std::initializer_list<const char *> columns);
}  // namespace line

// Appends a caption and value pair ("caption", "\tab ", ":", "\tab ", value) to the line under
// construction; the value is escaped.
void CaptionPair(rtf::Writer &w, const QString &caption, const QString &value);
// A whole caption line: the pair, then "\par".
rtf::Line CaptionLine(const QString &caption, const QString &value);

// The header of either report: prologue, the warning and hardware notices, the logo, the product
// line, the title, the rule and the caption prefix with the report's first tab stops.
void WriteHeader(rtf::Writer &w, const LoadState &state, ReportKind kind);

// The closing lines: the Summary Report's plain-text paragraph line, the Detailed Report's empty
// line; then the end line, the last line of every report.
void WriteClosing(rtf::Writer &w, ReportKind kind);

// True when the hardware notice stands in the header: a generic without hardware, or no hardware
// configuration read.
bool HardwareNotAvailable(const LoadState &state);

// The failure path of a writer that was writing path, with what failed (kept in context.failure).
// A file that could not be written (platform::StorageFault) is told with its folder and cause in
// one message box, and the report's print and save controls stay as they were; when path is the
// report's temporary file (the view's), that file is removed, so that no patch rewrites an older
// report there and the print command writes it again. Any other failure shows the one message box
// (exclamation, the application title, the two lines joined by CR) and disables the report's
// print and save controls.
void ReportFailure(ReportContext &context, ReportKind kind, const QString &path, const std::exception_ptr &failure);

}  // namespace modReport
