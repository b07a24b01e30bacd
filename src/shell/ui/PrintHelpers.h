// Printing the reports and choosing the report font: the report view's document printed page by
// page inside margins with a mark on the last page, the two numbers that place that mark, and
// the font dialog for the printer font.
//
// The print commands of the upgrade screen take the printer from the printer dialog
// (ApplyPrinterSetup), the font from the load state's gPrintFont (PrinterFont), the line width
// from GetMaxLineLength of the report's RTF file, and call PrintRTF with margins of 1000 twips.
#pragma once

#include "state/LoadState.h"

#include <QFont>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QTextEdit;
class QWidget;

namespace platform {
struct PrinterSetup;
}

namespace modTools {

// The margins the print commands pass, in twips.
constexpr int kReportMarginTwips = 1000;

// Prints the document shown in box on printer, page by page, inside the margins (twips, measured
// from the paper's edges; the bottom keeps 500 twips more free). Every page opens with a line
// holding one blank in printerFont; on the last page only, the line below it carries
// "Page <n>(last Page)", ending at column lineWidth + leftMargin / GetMaxCharWidth(box) of that
// font (at the right margin at the latest, so the mark always stays on the paper).
// Returns true when the job has gone to the printer. Any failure raises error 2008 with the source
// "PrintRTF" and the description "<number>: <description>" of the failure, and nothing is printed:
// the checks run and every page is drawn before the job opens, and a PDF file is written beside its
// target and replaces it only when complete. The mouse pointer is the hourglass meanwhile.
bool PrintRTF(const QTextEdit &box, QPrinter &printer, const QFont &printerFont, int leftMargin, int topMargin,
              int rightMargin, int bottomMargin, int lineWidth);
// The same job on another paged device: the pages are drawn first, then played on the device; when
// the device fails once its job is open, abortJob is called before anything of the job is
// finished, and the failure is raised as above.
bool PrintRTF(const QTextEdit &box, QPagedPaintDevice &device, const std::function<void()> &abortJob,
              const QFont &printerFont, int leftMargin, int topMargin, int rightMargin, int bottomMargin, int lineWidth);

// The widest character of the box's own font, in twips (0 when the box has no resolution).
int GetMaxCharWidth(const QWidget &box);

// The length in characters of the longest line of the file, read as single-byte text: a line ends
// at CR, an LF right after it belongs to the line end, a lone LF is an ordinary character. 0 for an
// empty file. A missing file raises "File not found" (53), an unreadable one "Path/File access
// error" (75).
int GetMaxLineLength(const QString &path);

// Runs the font dialog (printer fonts only, sizes 6 to 14) preset from font. On OK font receives
// the chosen name, size (rounded to whole points, halves to even), bold and italic, and the result
// is true. Cancel returns false silently; no fonts to offer (no printer) and any other failure show
// their message and return false. The record is changed only on success; nothing is ever raised.
bool ChoosePrinterFont(tPrintFont &font);

// The printer font of a record (name, size in points, bold, italic).
QFont PrinterFont(const tPrintFont &font);

// Points the printer at the printer dialog's choice: a PDF file, or a named (or the default)
// printer, the number of copies, and the paper every printout takes (platform/print/Paper.h).
void ApplyPrinterSetup(QPrinter &printer, const platform::PrinterSetup &setup);

}  // namespace modTools
