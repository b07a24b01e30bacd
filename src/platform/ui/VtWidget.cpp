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
        // Cells of the same look are drawn as one run of text.
        int runStart = 0;
        QString run;
        vt::Cell look;
        auto flush = [&](int end) {
            QColor fg = look.defaultForeground ? textColor_ : look.foreground;
            QColor bg = look.defaultBackground ? QColor(Qt::white) : look.background;
            if (look.reverse)
                std::swap(fg, bg);
            if (bg != QColor(Qt::white))
                painter.fillRect(QRect(runStart * cellWidth, y, (end - runStart) * cellWidth, cellHeight), bg);
            while (run.endsWith(QLatin1Char(' ')))
                run.chop(1);
            if (!run.isEmpty()) {
                QFont font = font_;
                font.setBold(look.bold);
                font.setUnderline(look.underline);
                painter.setFont(font);
                painter.setPen(fg);
                painter.drawText(runStart * cellWidth, y + metrics.ascent(), run);
            }
            run.clear();
            runStart = end;
        };
        for (int col = 0; col < screen_.columns(); ++col) {
            const vt::Cell cell = screen_.cell(row, col);
            const bool same = col == 0 || (cell.bold == look.bold && cell.underline == look.underline &&
                                           cell.reverse == look.reverse && cell.defaultForeground == look.defaultForeground &&
                                           cell.defaultBackground == look.defaultBackground &&
                                           (cell.defaultForeground || cell.foreground == look.foreground) &&
                                           (cell.defaultBackground || cell.background == look.background));
            if (!same)
                flush(col);
            if (col == 0 || !same)
                look = cell;
            run += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
        }
        flush(screen_.columns());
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
