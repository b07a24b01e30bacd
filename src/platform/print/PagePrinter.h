// The page printer: what the program's own printouts draw on. Everything is placed in twips
// (1/1440 inch) from the paper's top-left corner, the way a report is laid out on paper: a
// current position, a font (name, size, bold), print() that writes at the current position and
// moves down one line of the font, print zones, ruled lines and boxes with a width and a style,
// and the job's pages (number, new page, end, abort).
//
// The printer draws on a PageDevice: the system printer, a PDF file (replaced only when the job
// ends complete), or a recording that keeps every text with its font and place for tests. The
// pages are drawn whole before the printer's job is opened, so a printout that fails part way
// prints nothing.
// OpenPrinter() is the one place that picks the device, from the print target (the system's
// default printer unless a test names a PDF file or a recording), and its paper (Paper.h: the
// printer's default paper, else the locale's).
#pragma once

#include "platform/Prompter.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

enum class LineStyle { Solid, Dash, Dot };

// A page surface in twips. The pages are drawn first; end() opens the printer's job with every
// page drawn and completes it, abort() throws the pages away (the printer never hears of them, a
// file is never written).
class PageDevice {
public:
    virtual ~PageDevice() = default;
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    virtual double lineHeight(const QFont &font) const = 0;
    virtual double averageCharWidth(const QFont &font) const = 0;
    virtual double textWidth(const QString &text, const QFont &font) const = 0;
    virtual void text(double x, double y, const QString &text, const QFont &font) = 0;
    virtual void line(double x1, double y1, double x2, double y2, int width, LineStyle style) = 0;
    virtual void rect(double x, double y, double w, double h, int width, LineStyle style) = 0;
    virtual void newPage() = 0;
    virtual void end() = 0;
    virtual void abort() = 0;
};

// What a recording page keeps: every item with its page (from 1), place and, for text, its font.
struct RecordedItem {
    enum Kind { Text, Line, Rect };
    Kind kind = Text;
    int page = 1;
    double x = 0;
    double y = 0;
    double x2 = 0;   // Line: the end point; Rect: width and height
    double y2 = 0;
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    int width = 0;
    LineStyle style = LineStyle::Solid;
};

struct PageRecording {
    QList<RecordedItem> items;
    double paperWidth = 0;    // the paper of the last job, in twips
    double paperHeight = 0;
    int pages = 0;         // pages of the last ended job
    bool ended = false;
    bool aborted = false;
    bool jobOpened = false;   // the printer's job was opened (only once every page is drawn)
    int failOnPage = 0;       // above 0: drawing on this page or a later one fails with 482, as a
                              // printer that fails part way

    // The text items, in the order printed.
    QList<RecordedItem> texts() const;
    // The first text item equal to text, or nullptr.
    const RecordedItem *find(const QString &text) const;
};

// The printer's pages, measured in twips at 1440 dots per inch; OpenPrinter gives them the paper
// a PDF file would have (the locale's), a test may name another.
class RecordingPage : public PageDevice {
public:
    explicit RecordingPage(std::shared_ptr<PageRecording> recording, double width = 12240, double height = 15840);
    double pageWidth() const override { return width_; }
    double pageHeight() const override { return height_; }
    double lineHeight(const QFont &font) const override;
    double averageCharWidth(const QFont &font) const override;
    double textWidth(const QString &text, const QFont &font) const override;
    void text(double x, double y, const QString &text, const QFont &font) override;
    void line(double x1, double y1, double x2, double y2, int width, LineStyle style) override;
    void rect(double x, double y, double w, double h, int width, LineStyle style) override;
    void newPage() override;
    void end() override;
    void abort() override;

private:
    void drawing() const;
    std::shared_ptr<PageRecording> recording_;
    double width_;
    double height_;
    int page_ = 1;
};

// The page printer of one job.
class PagePrinter {
public:
    explicit PagePrinter(std::unique_ptr<PageDevice> device);
    ~PagePrinter();   // a job neither ended nor aborted is aborted
    PagePrinter(const PagePrinter &) = delete;
    PagePrinter &operator=(const PagePrinter &) = delete;

    void setFontName(const QString &name) { font_.setFamily(name); }
    QString fontName() const { return font_.family(); }
    void setFontSize(double points) { font_.setPointSizeF(points); }
    double fontSize() const { return font_.pointSizeF(); }
    void setFontBold(bool bold) { font_.setBold(bold); }
    bool fontBold() const { return font_.bold(); }

    double currentX() const { return x_; }
    double currentY() const { return y_; }
    void setCurrentX(double x) { x_ = x; }
    void setCurrentY(double y) { y_ = y; }
    void moveTo(double x, double y) { x_ = x; y_ = y; }

    // The pen of lines and boxes: its width (1 is 1/600 inch) and style.
    void setDrawWidth(int width) { drawWidth_ = width; }
    void setDrawStyle(LineStyle style) { drawStyle_ = style; }

    double width() const { return device_->pageWidth(); }
    double height() const { return device_->pageHeight(); }
    // The current font's line height, in twips.
    double lineHeight() const { return device_->lineHeight(font_); }
    // The width of text in the current font, in twips.
    double textWidth(const QString &text) const { return device_->textWidth(text, font_); }
    // The distance between print zones: 14 average character widths of the current font.
    double zoneWidth() const { return 14 * device_->averageCharWidth(font_); }
    int page() const { return page_; }

    // Writes text with its top at the current position, then goes to the next line: x 0, y down
    // by the font's line height.
    void print(const QString &text);
    // Moves x to the next print zone at or after it, then prints.
    void printInNextZone(const QString &text);
    // A ruled line from (x1, y1) to (x2, y2); the current position becomes its end.
    void line(double x1, double y1, double x2, double y2);
    // The outline of a box with its top-left corner at (x, y).
    void box(double x, double y, double w, double h);

    // Ends the page and starts the next at (0, 0).
    void newPage();
    // Completes the job; throws the device's error (482 "Printer error" and the like) on failure.
    void endDoc();
    // Throws the job away.
    void abortDoc();

private:
    std::unique_ptr<PageDevice> device_;
    QFont font_;
    double x_ = 0;
    double y_ = 0;
    int drawWidth_ = 1;
    LineStyle drawStyle_ = LineStyle::Solid;
    int page_ = 1;
    bool open_ = true;
};

// Where OpenPrinter() prints: the system's default printer, a PDF file, or a recording.
struct PrintTarget {
    QString pdfFile;                              // non-empty: print to this PDF file
    std::shared_ptr<PageRecording> recording;     // set: record the pages
    static PrintTarget systemPrinter() { return {}; }
    static PrintTarget pdf(const QString &path) { return {path, nullptr}; }
    static PrintTarget record(std::shared_ptr<PageRecording> r) { return {QString(), std::move(r)}; }
};
void SetPrintTarget(const PrintTarget &target);
PrintTarget CurrentPrintTarget();

// Opens a print job named docName on the current print target (or on the target given). No
// printer raises 482 "Printer error"; a PDF target whose folder is missing raises 76 "Path not
// found".
std::unique_ptr<PagePrinter> OpenPrinter(const QString &docName);
std::unique_ptr<PagePrinter> OpenPrinter(const QString &docName, const PrintTarget &target);

// True when the target is the system's printer and the system has no default printer set up.
bool NoSystemPrinter(const PrintTarget &target);

// The one rule of where a printout is proposed when it cannot go to a printer: the printer
// dialog's setup for a printout named document, a PDF file "<document>.pdf" in folder (the
// favourite folder of that kind of output) when no system printer is set up; where one is, an
// empty setup, so that the dialog proposes the printer.
PrinterSetup ProposedPrinterSetup(const QString &folder, const QString &document);
// Where a printout that has no printer dialog of its own goes: the current target; where that is
// the system's printer and none is set up, the printer dialog with the proposal above (a PDF file
// once the user confirms it). nullopt: the user cancelled the dialog.
std::optional<PrintTarget> ChoosePrintTarget(const QString &folder, const QString &document);

}  // namespace platform
