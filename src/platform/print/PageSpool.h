// Pages drawn before the printer hears of them. A printer job that has started cannot always be
// withdrawn (a spooler may still print the pages it has), so a printout is drawn whole first,
// each page as a picture measured like the printer (its resolution and paper), and the job is
// opened only once every page is drawn; a failure before that leaves the printer untouched.
#pragma once

#include <QPageLayout>
#include <QPainter>
#include <QPicture>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;

namespace platform {

class PageSpool {
public:
    // Pages of layout's paper at dpi dots per inch (the printer's own).
    PageSpool(const QPageLayout &layout, int dpi);
    ~PageSpool();
    PageSpool(const PageSpool &) = delete;
    PageSpool &operator=(const PageSpool &) = delete;

    // The painter of the current page, in the printer's dots from the printable area's corner
    // (the paper's corner for a full-page printer), as a painter opened on the printer would be.
    QPainter &painter() { return painter_; }
    // The current page, for font metrics measured as on the printer.
    const QPaintDevice &device() const;
    // Ends the current page and starts the next.
    void newPage();
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // Opens a painter on printer (this opens its job), paints every page on it, a new page between
    // them, and ends the job. A failure raises "Printer error" (482); once the job is open,
    // abortJob is called first.
    void playOn(QPagedPaintDevice &printer, const std::function<void()> &abortJob);

private:
    class Page;
    void startPage();
    QPageLayout layout_;
    int dpi_;
    std::vector<std::unique_ptr<Page>> pages_;
    QPainter painter_;
};

}  // namespace platform
