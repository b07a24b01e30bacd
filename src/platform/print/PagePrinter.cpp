// The page printer and its three devices: the system printer, a PDF file and a recording.
#include "platform/print/PagePrinter.h"

#include "platform/Errors.h"
#include "platform/FileTools.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/print/PageSpool.h"
#include "platform/print/Paper.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace platform {

namespace {

// Page positions and sizes are in twips, 20 to the point. PaintedPage multiplies them by scale_ to
// reach device dots and divides measured dots by it; RecordingPage stores twips unchanged.
constexpr double kTwipsPerInch = 1440;
// A pen width of 1 is one dot of a 600 dpi printer, whatever the device's own resolution.
constexpr double kDrawWidthDpi = 600;

// Solid leaves the switch and shares the final return, so a value outside the enumerators also
// draws solid.
Qt::PenStyle penStyle(LineStyle style) {
    switch (style) {
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::Solid: break;
    }
    return Qt::SolidLine;
}

// Font metrics in twips: measured on an image of 1440 dots per inch, where a dot is a twip.
const QImage &twipImage() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_Mono);
        // 1440 / 0.0254 is 56692.9, rounded to 56693 because QImage takes whole dots per metre.
        // One pixel is enough: only the resolution affects the metrics.
        const int dotsPerMeter = static_cast<int>(std::lround(kTwipsPerInch / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

// A device drawn with a painter; coordinates in twips become the device's dots.
class PaintedPage : public PageDevice {
public:
    double pageWidth() const override { return width_; }
    double pageHeight() const override { return height_; }
    double lineHeight(const QFont &font) const override { return QFontMetricsF(font, metrics()).height() / scale_; }
    double averageCharWidth(const QFont &font) const override {
        return QFontMetricsF(font, metrics()).averageCharWidth() / scale_;
    }
    double textWidth(const QString &text, const QFont &font) const override {
        return QFontMetricsF(font, metrics()).horizontalAdvance(text) / scale_;
    }
    void text(double x, double y, const QString &text, const QFont &font) override {
        QPainter &p = painter();
        // Rebinding the font to metrics() resolves its point size at that device's resolution, so
        // the glyphs drawn have the size textWidth() and lineHeight() measured.
        p.setFont(QFont(font, metrics()));
        p.setPen(Qt::black);
        const double ascent = QFontMetricsF(font, metrics()).ascent();
        // drawText() places the baseline, while y is the top of the line; the ascent is already in
        // dots and is added after scaling.
        p.drawText(QPointF(x * scale_, y * scale_ + ascent), text);
    }
    void line(double x1, double y1, double x2, double y2, int width, LineStyle style) override {
        setPen(width, style);
        painter().drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
    }
    void rect(double x, double y, double w, double h, int width, LineStyle style) override {
        setPen(width, style);
        painter().setBrush(Qt::NoBrush);
        painter().drawRect(QRectF(x * scale_, y * scale_, w * scale_, h * scale_));
    }

protected:
    // The painter of the current page and the device whose metrics the text is measured with.
    virtual QPainter &painter() = 0;
    virtual const QPaintDevice *metrics() const = 0;
    // The paper of device at dpi dots per inch.
    void measure(const QPagedPaintDevice &device, int dpi) {
        // Dots per twip: at 600 dpi this is 0.4167, so 1440 twips become 600 dots.
        scale_ = dpi / kTwipsPerInch;
        const QRectF full = device.pageLayout().fullRect(QPageLayout::Point);
        // The full sheet without regard to margins, from points to twips: 595 points wide gives
        // 11900.
        width_ = full.width() * 20;
        height_ = full.height() * 20;
    }

private:
    void setPen(int width, LineStyle style) {
        QPen pen(Qt::black);
        // scale_ * kTwipsPerInch is the device's dpi, so width 2 at 1200 dpi gives 4 dots. Width 1
        // at 300 dpi would be half a dot and is raised to one, as is width 0.
        pen.setWidthF(std::max(1.0, width * scale_ * kTwipsPerInch / kDrawWidthDpi));
        pen.setStyle(penStyle(style));
        painter().setPen(pen);
    }
    double scale_ = 1;
    double width_ = 0;
    double height_ = 0;
};

// A device whose pages are drawn ahead, each as a picture measured like the device, and played
// on it only when the printout ends complete: the device's job is not opened before.
class SpooledPage : public PaintedPage {
public:
    void newPage() override { spool_->newPage(); }

protected:
    // Call this once the device's paper and resolution are final: both the twip scale and the page
    // pictures are taken from them here. Drawing and measuring need the spool it creates.
    void startSpool(const QPagedPaintDevice &device, int dpi) {
        measure(device, dpi);
        spool_ = std::make_unique<PageSpool>(device.pageLayout(), dpi);
    }
    QPainter &painter() override { return spool_->painter(); }
    const QPaintDevice *metrics() const override { return &spool_->device(); }
    std::unique_ptr<PageSpool> spool_;
};

// The system's default printer: its job opens when the printout ends, with every page drawn.
class SystemPage : public SpooledPage {
public:
    explicit SystemPage(const QString &docName) : printer_(QPrinter::HighResolution) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw VbError(vberr::kPrinterError);
        printer_.setPrinterName(info.printerName());
        // Paper and full-page mode must precede startSpool(), which copies the page layout.
        // Full-page mode puts the origin at the sheet's corner instead of the printable area's.
        printer_.setPageSize(PrinterPaper(info.printerName()));
        printer_.setFullPage(true);
        printer_.setDocName(docName);
        // A resolution of 0 would make scale_ 0, and the text measurements divide by it.
        if (!printer_.isValid() || printer_.resolution() <= 0)
            throw VbError(vberr::kPrinterError);
        startSpool(printer_, printer_.resolution());
    }
    void end() override {
        // The spool gets a way to abort the printer's job. PdfPage passes none, since its target
        // is not replaced before commit().
        spool_->playOn(printer_, [this] { printer_.abort(); });
    }
    void abort() override { spool_.reset(); }

private:
    QPrinter printer_;
};

// A PDF file, written beside its target and put in its place only when the job ends complete.
class PdfPage : public SpooledPage {
public:
    PdfPage(const QString &path, const QString &docName) : file_(path) {
        modTools::OpenSaveFile(file_, vberr::kPathFileAccessError);
        writer_ = std::make_unique<QPdfWriter>(&file_);
        // At 1440 dpi scale_ is 1, so a dot of the PDF is a twip.
        writer_->setResolution(static_cast<int>(kTwipsPerInch));
        writer_->setPageLayout(QPageLayout(LocalePaper(), QPageLayout::Portrait, QMarginsF()));
        writer_->setTitle(docName);
        startSpool(*writer_, writer_->resolution());
    }
    void end() override {
        spool_->playOn(*writer_, nullptr);
        // The writer points at file_, so it is destroyed before the file is committed.
        writer_.reset();
        if (!file_.commit())
            RaiseWriteFault(vberr::kPathFileAccessError, file_.target(), file_.osError());
    }
    // Also runs after a failed end(), when writer_ may already be null; reset() then does nothing.
    void abort() override {
        spool_.reset();
        writer_.reset();
        file_.cancelWriting();
    }

private:
    // Declared before writer_ so that it is destroyed after it: the writer holds a pointer to this
    // file.
    ReplacingFile file_;
    std::unique_ptr<QPdfWriter> writer_;
};

// Guards currentTarget. Readers take a copy under the lock, so a later SetPrintTarget() does not
// affect a printout already being opened.
QMutex targetMutex;
PrintTarget currentTarget;

}  // namespace

QList<RecordedItem> PageRecording::texts() const {
    QList<RecordedItem> result;
    for (const RecordedItem &item : items)
        if (item.kind == RecordedItem::Text)
            result.append(item);
    return result;
}

// Matches the whole text and returns the first in drawing order, or nullptr. The pointer refers
// into items and is good only until that list changes.
const RecordedItem *PageRecording::find(const QString &text) const {
    for (const RecordedItem &item : items)
        if (item.kind == RecordedItem::Text && item.text == text)
            return &item;
    return nullptr;
}

RecordingPage::RecordingPage(std::shared_ptr<PageRecording> recording, double width, double height)
    : recording_(std::move(recording)), width_(width), height_(height) {
    // A recording can be used for several printouts: each starts it afresh. failOnPage is left
    // alone, so a value set beforehand takes effect.
    recording_->items.clear();
    recording_->paperWidth = width_;
    recording_->paperHeight = height_;
    recording_->pages = 0;
    recording_->ended = false;
    recording_->aborted = false;
    recording_->jobOpened = false;
}

// Simulates a printer failure. With failOnPage 3, page 2 draws normally and page 3 or later
// throws; 0 or less turns it off.
void RecordingPage::drawing() const {
    if (recording_->failOnPage > 0 && page_ >= recording_->failOnPage)
        throw VbError(vberr::kPrinterError);
}

double RecordingPage::lineHeight(const QFont &font) const { return QFontMetricsF(font, &twipImage()).height(); }

double RecordingPage::averageCharWidth(const QFont &font) const {
    return QFontMetricsF(font, &twipImage()).averageCharWidth();
}

double RecordingPage::textWidth(const QString &text, const QFont &font) const {
    return QFontMetricsF(font, &twipImage()).horizontalAdvance(text);
}

void RecordingPage::text(double x, double y, const QString &text, const QFont &font) {
    // Checked before anything is appended, so a failing call leaves no item behind.
    drawing();
    RecordedItem item;
    item.kind = RecordedItem::Text;
    item.page = page_;
    item.x = x;
    item.y = y;
    item.text = text;
    item.fontName = font.family();
    // Qt gives -1 here for a font whose size was set in pixels.
    item.fontSize = font.pointSizeF();
    item.bold = font.bold();
    recording_->items.append(item);
}

void RecordingPage::line(double x1, double y1, double x2, double y2, int width, LineStyle style) {
    drawing();
    // The four coordinates are two end points here, but a corner and a size in rect().
    recording_->items.append(RecordedItem{RecordedItem::Line, page_, x1, y1, x2, y2, {}, {}, 0, false, width, style});
}

void RecordingPage::rect(double x, double y, double w, double h, int width, LineStyle style) {
    drawing();
    recording_->items.append(RecordedItem{RecordedItem::Rect, page_, x, y, w, h, {}, {}, 0, false, width, style});
}

void RecordingPage::newPage() {
    // Counted first, so a failure set for the new page strikes as the page begins, before anything
    // is drawn on it.
    ++page_;
    drawing();
}

void RecordingPage::end() {
    // Set only here, so an aborted recording shows that no job was opened, like the spooled
    // devices.
    recording_->jobOpened = true;
    recording_->pages = page_;
    recording_->ended = true;
}

void RecordingPage::abort() { recording_->aborted = true; }

PagePrinter::PagePrinter(std::unique_ptr<PageDevice> device) : device_(std::move(device)) {}

// A printout neither ended nor aborted is aborted here. Exceptions are swallowed because one
// leaving a destructor would terminate the program.
PagePrinter::~PagePrinter() {
    if (open_) {
        try {
            device_->abort();
        } catch (...) {
        }
    }
}

// Text starts at the current position, then the position moves to the start of the next line. y_
// simply grows: no page break happens here, so the caller must call newPage().
void PagePrinter::print(const QString &text) {
    device_->text(x_, y_, text, font_);
    x_ = 0;
    y_ += lineHeight();
}

void PagePrinter::printInNextZone(const QString &text) {
    const double zone = zoneWidth();
    // Rounds up to a zone boundary: with zones of 1000, x 1200 moves to 2000, while 2000 and 0
    // stay. A zone width of 0 is skipped, as it would divide by zero.
    if (zone > 0)
        x_ = std::ceil(x_ / zone) * zone;
    print(text);
}

void PagePrinter::line(double x1, double y1, double x2, double y2) {
    device_->line(x1, y1, x2, y2, drawWidth_, drawStyle_);
    // The position follows to the line's end, so the next print() starts there; box() leaves it
    // unchanged.
    x_ = x2;
    y_ = y2;
}

void PagePrinter::box(double x, double y, double w, double h) { device_->rect(x, y, w, h, drawWidth_, drawStyle_); }

void PagePrinter::newPage() {
    device_->newPage();
    ++page_;
    x_ = 0;
    y_ = 0;
}

void PagePrinter::endDoc() {
    // Cleared before the device is asked, so that after a failure the destructor does not abort a
    // second time. The catch block aborts once and passes the error on.
    open_ = false;
    try {
        device_->end();
    } catch (...) {
        device_->abort();
        throw;
    }
}

// Does nothing after endDoc() or an earlier abortDoc().
void PagePrinter::abortDoc() {
    if (!open_)
        return;
    open_ = false;
    device_->abort();
}

void SetPrintTarget(const PrintTarget &target) {
    QMutexLocker lock(&targetMutex);
    currentTarget = target;
}

PrintTarget CurrentPrintTarget() {
    QMutexLocker lock(&targetMutex);
    return currentTarget;
}

std::unique_ptr<PagePrinter> OpenPrinter(const QString &docName) { return OpenPrinter(docName, CurrentPrintTarget()); }

bool NoSystemPrinter(const PrintTarget &target) {
    // The system is asked for its default printer only when neither a recording nor a PDF file is
    // set. The order of choice matches OpenPrinter().
    return !target.recording && target.pdfFile.isEmpty() && QPrinterInfo::defaultPrinter().isNull();
}

PrinterSetup ProposedPrinterSetup(const QString &folder, const QString &document) {
    PrinterSetup setup;
    // An empty outputFile stands for the system printer. Without one, folder "out" and document
    // "Report" propose "out/Report.pdf".
    if (NoSystemPrinter(CurrentPrintTarget()))
        setup.outputFile = QDir(folder).filePath(document + QStringLiteral(".pdf"));
    return setup;
}

std::optional<PrintTarget> ChoosePrintTarget(const QString &folder, const QString &document) {
    const PrintTarget current = CurrentPrintTarget();
    if (!NoSystemPrinter(current))
        return current;
    PrinterSetup setup = ProposedPrinterSetup(folder, document);
    // A refused prompt gives nullopt, which callers must tell apart from a target.
    if (!Prompter::instance().printer(setup))
        return std::nullopt;
    // With no file chosen the current target is kept; OpenPrinter() then looks for a default
    // printer again and throws if there is still none.
    return setup.outputFile.isEmpty() ? current : PrintTarget::pdf(setup.outputFile);
}

// A recording takes precedence over a PDF file, and the system printer is the fallback. Device
// constructors may throw, in which case no PagePrinter is made.
std::unique_ptr<PagePrinter> OpenPrinter(const QString &docName, const PrintTarget &target) {
    std::unique_ptr<PageDevice> device;
    if (target.recording) {
        // The paper a PDF file of the same printout would have, in twips.
        const QSizeF paper = LocalePaper().size(QPageSize::Point) * 20;
        device = std::make_unique<RecordingPage>(target.recording, paper.width(), paper.height());
    } else if (!target.pdfFile.isEmpty()) {
        device = std::make_unique<PdfPage>(target.pdfFile, docName);
    } else {
        device = std::make_unique<SystemPage>(docName);
    }
    return std::make_unique<PagePrinter>(std::move(device));
}

}  // namespace platform
