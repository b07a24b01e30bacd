// Printing the reports and choosing the report font.
#include "shell/ui/PrintHelpers.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/FileTools.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/print/PageSpool.h"
#include "platform/print/Paper.h"
#include "platform/rtf/RtfReader.h"
#include "platform/Version.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace modTools {
namespace {

constexpr int kBottomReserveTwips = 500;   // kept free below the bottom margin

const QString &printRtfSource() {
    static const QString source = QStringLiteral("PrintRTF");
    return source;
}

platform::VbError printerError() { return platform::VbError(platform::vberr::kPrinterError); }

double twipsToDevice(double twips, int dpi) { return twips * dpi / rtf::kTwipsPerInch; }
int deviceToTwips(double pixels, int dpi) { return qRound(pixels * rtf::kTwipsPerInch / dpi); }

// The hourglass while printing; the pointer comes back whatever happens.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Everything a print job needs, worked out before the job opens so that a failure prints nothing.
struct PrintPlan {
    std::unique_ptr<QTextDocument> document;   // the box's document, paginated to the drawing rectangle
    int pages = 1;
    QRectF drawing;          // device pixels, relative to the printable area's top-left
    double scale = 1;        // device pixels per document pixel
    int blanks = 0;          // k of the last-page mark
};

// A copy of the box's document laid out in pages of the drawing rectangle.
std::unique_ptr<QTextDocument> paginatedCopy(const QTextDocument &source, const QSizeF &page) {
    std::unique_ptr<QTextDocument> copy(source.clone());
    // Pictures live in the source document's resources; the copy needs them too.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            copy->addResource(QTextDocument::ImageResource, name, source.resource(QTextDocument::ImageResource, name));
        }
    }
    copy->setDefaultTextOption(source.defaultTextOption());
    copy->setDocumentMargin(0);
    copy->setUseDesignMetrics(true);   // positions that scale to the printer's resolution unrounded
    copy->setPageSize(page);
    return copy;
}

QString lastPageMark(int page) { return QStringLiteral("Page ") + QString::number(page) + QStringLiteral("(last Page)"); }

PrintPlan planJob(const QTextEdit &box, const QPageLayout &layout, int dpi, int left, int top, int right, int bottom,
                  int lineWidth) {
    if (dpi <= 0 || !layout.isValid())
        throw printerError();
    // Offsets of the printable area from the paper's edges, and the paper's size, in twips.
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);
    const int offX = deviceToTwips(printable.left(), dpi);
    const int offY = deviceToTwips(printable.top(), dpi);
    const int paperWidth = deviceToTwips(paper.width(), dpi);
    const int paperHeight = deviceToTwips(paper.height(), dpi);

    // The drawing rectangle in twips, relative to the printable area.
    const int rectLeft = left - offX;
    const int rectTop = top - offY;
    const int rectRight = paperWidth - right - offX;
    const int rectBottom = paperHeight - bottom - offY - kBottomReserveTwips;
    if (rectRight <= rectLeft || rectBottom <= rectTop) {
        // No room for a single line: the page loop would never get past the first character.
        throw platform::VbError(platform::vberr::kInvalidProcedureCall);
    }

    PrintPlan plan;
    plan.drawing = QRectF(twipsToDevice(rectLeft, dpi), twipsToDevice(rectTop, dpi),
                          twipsToDevice(rectRight - rectLeft, dpi), twipsToDevice(rectBottom - rectTop, dpi));
    plan.scale = dpi / rtf::DocumentDpi();
    plan.document = paginatedCopy(*box.document(),
                                  QSizeF(plan.drawing.width() / plan.scale, plan.drawing.height() / plan.scale));
    plan.pages = std::max(1, plan.document->pageCount());

    const int charWidth = GetMaxCharWidth(box);
    if (charWidth == 0)
        throw platform::VbError(platform::vberr::kDivisionByZero);
    const long long blanks = static_cast<long long>(lineWidth) + left / charWidth - lastPageMark(plan.pages).size();
    if (blanks < 0 || blanks > INT_MAX)
        throw platform::VbError(blanks < 0 ? platform::vberr::kInvalidProcedureCall : platform::vberr::kOverflow);
    plan.blanks = static_cast<int>(blanks);
    return plan;
}

void drawPage(QPainter &painter, const PrintPlan &plan, int page) {
    const double pageHeight = plan.drawing.height() / plan.scale;
    const QRectF view(0, (page - 1) * pageHeight, plan.drawing.width() / plan.scale, pageHeight);
    painter.save();
    painter.translate(plan.drawing.topLeft());
    painter.scale(plan.scale, plan.scale);
    painter.setClipRect(QRectF(QPointF(0, 0), view.size()));
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout moves a line that would cross the page's bottom to the top of the next page, so
    // it starts exactly at the boundary; the clip stops just short of it, or that line would be
    // drawn (though clipped away) on this page too.
    context.clip = view.adjusted(0, 0, 0, -0.5);
    context.palette.setColor(QPalette::Text, Qt::black);
    plan.document->documentLayout()->draw(&painter, context);
    painter.restore();
}

// The mark on the line below the page's first line: k blanks, then the mark, from the left edge of
// the printable area. When that would run past the right margin the mark ends at the margin.
void drawLastPageMark(QPainter &painter, const QPaintDevice &device, const QFont &font, const PrintPlan &plan) {
    const QFontMetricsF metrics(font, &device);
    const QString mark = lastPageMark(plan.pages);
    const double lineY = metrics.height();   // the first line holds one blank
    const double markWidth = metrics.horizontalAdvance(mark);
    const double rightEdge = plan.drawing.right();
    double x = metrics.horizontalAdvance(QString(plan.blanks, QLatin1Char(' ')));
    if (x + markWidth > rightEdge)
        x = std::max(0.0, rightEdge - markWidth);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, lineY + metrics.ascent()), mark);
}

// The pages of the plan, drawn whole before the job opens, then played on the device. A failure
// once the job has opened aborts it before anything is finished; only a complete job is ended.
void printPlan(QPagedPaintDevice &device, const QFont &printerFont, const PrintPlan &plan,
               const std::function<void()> &abortJob) {
    platform::PageSpool spool(device.pageLayout(), device.logicalDpiX());
    for (int page = 1; page <= plan.pages; ++page) {
        if (page > 1)
            spool.newPage();
        drawPage(spool.painter(), plan, page);
        if (page == plan.pages)
            drawLastPageMark(spool.painter(), spool.device(), printerFont, plan);
    }
    spool.playOn(device, abortJob);
}

// A PDF job: written to a new file beside the target, so the target is replaced only by a
// complete document, and a symbolic link at its name is replaced, never written through.
void printToPdf(QPrinter &printer, const QFont &printerFont, const PrintPlan &plan) {
    const QString target = printer.outputFileName();
    platform::ReplacingFile file(target);
    modTools::OpenSaveFile(file, platform::vberr::kPathFileAccessError);
    {
        QPdfWriter writer(&file);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator().isEmpty() ? platform::AppTitle() : printer.creator());
        printPlan(writer, printerFont, plan, nullptr);   // an unfinished file is never committed
    }
    if (!file.commit())
        platform::RaiseWriteFault(platform::vberr::kPathFileAccessError, target, file.osError());
}

// Round to whole points, halves to the even neighbour; outside the 16-bit range is an overflow.
int16_t roundedPoints(double size) {
    if (!std::isfinite(size))
        throw platform::VbError(platform::vberr::kOverflow);
    double whole = std::floor(size);
    const double rest = size - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1;
    if (whole < -32768 || whole > 32767)
        throw platform::VbError(platform::vberr::kOverflow);
    return static_cast<int16_t>(whole);
}

}  // namespace

namespace {

// Runs a print job under the hourglass; every failure, whatever its code, leaves as
// "<number>: <description>" under PrintRTF's own.
bool Printing(const std::function<void()> &job) {
    WaitCursor hourglass;
    try {
        job();
    } catch (...) {
        platform::RaiseAs(platform::comperr::kPrintRtf, {.cancelPasses = false,
                                                         .ownCodePasses = false,
                                                         .withNumber = true,
                                                         .source = printRtfSource()});
    }
    return true;
}

}  // namespace

bool PrintRTF(const QTextEdit &box, QPrinter &printer, const QFont &printerFont, int leftMargin, int topMargin,
              int rightMargin, int bottomMargin, int lineWidth) {
    return Printing([&] {
        const int dpi = printer.resolution();
        const PrintPlan plan =
            planJob(box, printer.pageLayout(), dpi, leftMargin, topMargin, rightMargin, bottomMargin, lineWidth);
        if (!printer.outputFileName().isEmpty())
            printToPdf(printer, printerFont, plan);
        else if (printer.outputFormat() == QPrinter::PdfFormat || !printer.isValid())
            throw printerError();   // a PDF job without a file, or no printer at all
        else
            printPlan(printer, printerFont, plan, [&printer] { printer.abort(); });
    });
}

bool PrintRTF(const QTextEdit &box, QPagedPaintDevice &device, const std::function<void()> &abortJob,
              const QFont &printerFont, int leftMargin, int topMargin, int rightMargin, int bottomMargin, int lineWidth) {
    return Printing([&] {
        const PrintPlan plan = planJob(box, device.pageLayout(), device.logicalDpiX(), leftMargin, topMargin, rightMargin,
                                       bottomMargin, lineWidth);
        printPlan(device, printerFont, plan, abortJob);
    });
}

int GetMaxCharWidth(const QWidget &box) {
    const int dpi = box.logicalDpiX();
    if (dpi <= 0)
        return 0;
    return deviceToTwips(QFontMetrics(box.font()).maxWidth(), dpi);
}

int GetMaxLineLength(const QString &path) {
    if (!QFileInfo::exists(path))
        throw platform::VbError(platform::vberr::kFileNotFound);
    QFile file;
    // Only a regular file, opened without waiting on a named pipe or a device.
    if (!platform::OpenFileToRead(file, path))
        throw platform::VbError(platform::vberr::kPathFileAccessError);
    qint64 longest = 0;
    qint64 current = 0;
    bool afterCr = false;
    char buffer[64 * 1024];
    qint64 n;
    while ((n = file.read(buffer, sizeof buffer)) > 0) {
        for (qint64 i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\r') {
                // CR ends a line; an LF right after it is part of that line end.
                longest = std::max(longest, current);
                current = 0;
                afterCr = true;
            } else if (c == '\n' && afterCr) {
                afterCr = false;
            } else {
                afterCr = false;
                ++current;
            }
        }
    }
    if (n < 0)
        throw platform::VbError(platform::vberr::kDeviceIoError);
    longest = std::max(longest, current);
    return static_cast<int>(std::min<qint64>(longest, INT_MAX));
}

bool ChoosePrinterFont(tPrintFont &font) {
    platform::FontRequest request;
    request.preset = platform::FontChoice{font.Name, static_cast<double>(font.Size), font.Bold, font.Italic};
    request.minSize = 6;
    request.maxSize = 14;
    request.printerFontsOnly = true;
    platform::Prompter &prompter = platform::Prompter::instance();
    try {
        const std::optional<platform::FontChoice> choice = prompter.font(request);
        if (!choice)
            return false;   // Cancel
        const int16_t size = roundedPoints(choice->size);
        font.Name = choice->name;
        font.Size = size;
        font.Bold = choice->bold;
        font.Italic = choice->italic;
        return true;
    } catch (const platform::NoFontsError &) {
        prompter.message(QStringLiteral("To select a font, you must configured a printer first.\r"
                                        "Meanwhile, Trelvane will use the default font to save reports"),
                         platform::Buttons::OK, platform::Icon::Exclamation, platform::AppTitle());
    } catch (const std::exception &) {
        // "<number>: <description>", or the description alone for a failure without a number.
        const platform::CaughtError caught = platform::Caught();
        prompter.message(caught.numbered() ? caught.numberedText() : caught.description, platform::Buttons::OK,
                         platform::Icon::Critical, platform::AppTitle());
    }
    return false;
}

QFont PrinterFont(const tPrintFont &font) {
    QFont result(font.Name);
    if (font.Size > 0)
        result.setPointSize(font.Size);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    return result;
}

void ApplyPrinterSetup(QPrinter &printer, const platform::PrinterSetup &setup) {
    // The paper of every printout of the program: the printer's default, or the locale's for a file.
    if (!setup.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(setup.outputFile);
        printer.setPageSize(platform::LocalePaper());
    } else {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!setup.printerName.isEmpty())
            printer.setPrinterName(setup.printerName);
        printer.setPageSize(platform::PrinterPaper(setup.printerName));
    }
    printer.setCopyCount(std::max(1, setup.copies));
}

}  // namespace modTools
