// The terminal screen widget: draws a VtScreen in a monospace font and hands the keys typed on
// it to the screen, which encodes them and gives them out by typed(); nothing is echoed.
//
// The properties the terminal relies on: the text colour (of cells in the default colour), the
// "cursor" switch (the cursor drawn at all), the emulation number, showing text or bytes, the
// screen text and the caret, clearing, EnsureVisible(row) with the two position values whose
// sum is the current row (topRow() + caretRow()), and a display mode that is only kept.
// Enabled, visible, move and focus are the widget's own.
//
// Repaints are coalesced: a flood of data marks the widget dirty and Qt paints it once per turn
// of the event loop.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "platform/vt/VtScreen.h"

namespace platform::ui {

class VtWidget : public QWidget {
    Q_OBJECT
public:
    explicit VtWidget(QWidget *parent = nullptr);

    vt::VtScreen &screen() { return screen_; }
    const vt::VtScreen &screen() const { return screen_; }

    void setEmulation(int emulation) { screen_.setEmulation(emulation); }
    int emulation() const { return screen_.emulation(); }

    // Shows text (one byte per character through the code page) or bytes.
    void display(const QString &text) { screen_.writeText(text); }
    void displayBytes(const QByteArray &bytes) { screen_.write(bytes); }

    QString text() const { return screen_.text(); }
    int caret() const { return screen_.caret(); }
    void setCaret(int index) { screen_.setCaret(index); }
    void clearScreen();

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &color);

    bool cursor() const { return cursorOn_; }
    void setCursor(bool on);

    // The first row shown, counted over scroll-back and screen (0 = the oldest scroll-back row),
    // and the cursor's row on the screen; their sum is the cursor's row in that count.
    int topRow() const;
    int caretRow() const { return screen_.cursorRow(); }
    // Scrolls so that the row (counted as topRow) is shown.
    void EnsureVisible(int row);

    int displayMode() const { return displayMode_; }
    void setDisplayMode(int mode) { displayMode_ = mode; }

    // How many scroll-back rows the view is scrolled back (0: the live screen).
    int scrolledBack() const { return scrolledBack_; }

    QSize sizeHint() const override;

signals:
    // Bytes for the line: keys typed and the emulation's answers.
    void typed(const QByteArray &bytes);
    // Mouse button released on the screen: button, shift state, x and y.
    void mouseReleased(int button, int shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    vt::VtScreen screen_;
    QFont font_;
    QColor textColor_ = Qt::black;
    bool cursorOn_ = true;
    int displayMode_ = 0;
    int scrolledBack_ = 0;
};

}  // namespace platform::ui
