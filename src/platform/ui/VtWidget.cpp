// The terminal screen widget.
#include "platform/ui/VtWidget.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace platform::ui {

VtWidget::VtWidget(QWidget *parent) : QWidget(parent) {
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font_.setStyleHint(QFont::TypeWriter);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&screen_, &vt::VtScreen::typed, this, &VtWidget::typed);
    connect(&screen_, &vt::VtScreen::changed, this, [this] {
        scrolledBack_ = 0;
        update();
    });
}

void VtWidget::clearScreen() {
    screen_.clear();
    scrolledBack_ = 0;
    update();
}

void VtWidget::setTextColor(const QColor &color) {
    textColor_ = color;
    update();
}

void VtWidget::setCursor(bool on) {
    cursorOn_ = on;
    update();
}

int VtWidget::topRow() const { return static_cast<int>(screen_.scrollback().size()) - scrolledBack_; }

void VtWidget::EnsureVisible(int row) {
    const int history = static_cast<int>(screen_.scrollback().size());
    const int top = topRow();
    if (row < top)
        scrolledBack_ = history - std::max(row, 0);
    else if (row >= top + screen_.rows())
        scrolledBack_ = std::max(0, history - (row - screen_.rows() + 1));
    scrolledBack_ = std::clamp(scrolledBack_, 0, history);
    update();
}

QSize VtWidget::sizeHint() const {
    const QFontMetrics metrics(font_);
    return {metrics.horizontalAdvance(QLatin1Char('M')) * screen_.columns(), metrics.height() * screen_.rows()};
}

void VtWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const int cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const int cellHeight = metrics.height();
    const auto &history = screen_.scrollback();
    const int historyRows = static_cast<int>(history.size());
    for (int line = 0; line < screen_.rows(); ++line) {
        const int y = line * cellHeight;
        const int historyIndex = historyRows - scrolledBack_ + line;
        if (historyIndex < historyRows) {
            painter.setPen(textColor_);
            painter.drawText(0, y + metrics.ascent(), history[static_cast<size_t>(historyIndex)]);
            continue;
        }
        const int row = line - scrolledBack_;
        for (int col = 0; col < screen_.columns(); ++col) {
            const vt::Cell cell = screen_.cell(row, col);
            QColor fg = cell.defaultForeground ? textColor_ : cell.foreground;
            QColor bg = cell.defaultBackground ? QColor(Qt::white) : cell.background;
            if (cell.reverse)
                std::swap(fg, bg);
            const QRect box(col * cellWidth, y, cellWidth, cellHeight);
            if (bg != QColor(Qt::white))
                painter.fillRect(box, bg);
            if (cell.text.isEmpty())
                continue;
            QFont font = font_;
            font.setBold(cell.bold);
            font.setUnderline(cell.underline);
            painter.setFont(font);
            painter.setPen(fg);
            painter.drawText(box.left(), y + metrics.ascent(), cell.text);
        }
    }
    if (cursorOn_ && screen_.cursorVisible() && scrolledBack_ == 0 && isEnabled()) {
        const QRect box(screen_.cursorColumn() * cellWidth, screen_.cursorRow() * cellHeight, cellWidth, cellHeight);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(box, Qt::white);
    }
}

void VtWidget::keyPressEvent(QKeyEvent *event) {
    if (!screen_.keyPress(event->key(), event->modifiers(), event->text()).isEmpty())
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void VtWidget::mouseReleaseEvent(QMouseEvent *event) {
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    const QPoint at = event->position().toPoint();
    emit mouseReleased(static_cast<int>(event->button()), shift, at.x(), at.y());
}

void VtWidget::wheelEvent(QWheelEvent *event) {
    const int history = static_cast<int>(screen_.scrollback().size());
    const int steps = event->angleDelta().y() / 40;
    scrolledBack_ = std::clamp(scrolledBack_ + steps, 0, history);
    update();
}

// Tab goes to the line, not to the next widget.
bool VtWidget::focusNextPrevChild(bool) { return false; }

}  // namespace platform::ui
