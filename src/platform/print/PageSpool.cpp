// Pages recorded as pictures at the printer's resolution, played on the printer once all are drawn.
#include "platform/print/PageSpool.h"

#include "platform/Errors.h"

#include <QPagedPaintDevice>

namespace platform {

// A picture that measures like the printer's page: fonts are sized for its resolution, so the
// text drawn on it takes the room it will take on paper.
class PageSpool::Page : public QPicture {
public:
    Page(const QSize &size, int dpi) : size_(size), dpi_(dpi) {}

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return qRound(size_.width() * 25.4 / dpi_);
        case PdmHeightMM: return qRound(size_.height() * 25.4 / dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        default: return QPicture::metric(m);
        }
    }

private:
    QSize size_;
    int dpi_;
};

PageSpool::PageSpool(const QPageLayout &layout, int dpi) : layout_(layout), dpi_(dpi > 0 ? dpi : 72) { startPage(); }

PageSpool::~PageSpool() {
    if (painter_.isActive())
        painter_.end();
}

const QPaintDevice &PageSpool::device() const { return *pages_.back(); }

void PageSpool::startPage() {
    const QSize size = layout_.isValid() ? layout_.paintRectPixels(dpi_).size() : QSize(1, 1);
    pages_.push_back(std::make_unique<Page>(size, dpi_));
    painter_.begin(pages_.back().get());
}

void PageSpool::newPage() {
    painter_.end();
    startPage();
}

void PageSpool::playOn(QPagedPaintDevice &printer, const std::function<void()> &abortJob) {
    if (painter_.isActive())
        painter_.end();
    const QPicture defaultDpi;
    QPainter out;
    if (!out.begin(&printer))
        throw VbError(vberr::kPrinterError);
    try {
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (i > 0 && !printer.newPage())
                throw VbError(vberr::kPrinterError);
            // A picture plays as if drawn at the default resolution and scales itself up to the
            // device's; these were drawn at the device's own, so that scaling is undone.
            out.save();
            out.scale(defaultDpi.logicalDpiX() / double(printer.logicalDpiX()),
                      defaultDpi.logicalDpiY() / double(printer.logicalDpiY()));
            out.drawPicture(0, 0, *pages_[i]);
            out.restore();
        }
    } catch (...) {
        if (abortJob)
            abortJob();
        throw;
    }
    if (!out.end())
        throw VbError(vberr::kPrinterError);
}

}  // namespace platform
