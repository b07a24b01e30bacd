// The terminal screen widget on the offscreen platform: keys go out and are not echoed, the
// colour and cursor switches, scrolling a row into view, the mouse notification.
#include "platform/ui/VtWidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::VtWidget;

namespace {

TEST(VtWidget, typedKeysGoOutAndAreNotEchoed) {
    VtWidget widget;
    widget.show();
    QSignalSpy typed(&widget, &VtWidget::typed);
    QTest::keyClicks(&widget, QStringLiteral("LD 22"));
    QTest::keyClick(&widget, Qt::Key_Return);
    QTest::keyClick(&widget, Qt::Key_Tab);
    QByteArray all;
    for (const QList<QVariant> &args : typed)
        all += args.at(0).toByteArray();
    EXPECT_EQ(all, QByteArray("LD 22\r\t"));
    EXPECT_EQ(widget.text(), QString());
}

TEST(VtWidget, drawsTheScreenInItsTextColour) {
    VtWidget widget;
    widget.resize(widget.sizeHint());
    widget.setTextColor(QColor(0, 0, 255));
    widget.setCursor(false);
    widget.display(QStringLiteral("#####"));
    const QImage image = widget.grab().toImage();
    bool blue = false;
    bool other = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white))
                continue;
            // Anti-aliased edges blend blue with the white background: red and green stay equal.
            if (c.red() == c.green() && c.blue() > c.red())
                blue = true;
            else
                other = true;
        }
    EXPECT_FALSE(other);
    EXPECT_TRUE(blue);
    EXPECT_EQ(widget.textColor(), QColor(0, 0, 255));
    EXPECT_FALSE(widget.cursor());
}

TEST(VtWidget, ensureVisibleScrollsBackAndNewDataReturns) {
    VtWidget widget;
    for (int k = 0; k < 60; ++k)
        widget.displayBytes("row " + QByteArray::number(k) + "\r\n");
    const int history = static_cast<int>(widget.screen().scrollback().size());
    EXPECT_EQ(widget.topRow(), history);
    EXPECT_EQ(widget.topRow() + widget.caretRow(), history + 23);
    widget.EnsureVisible(3);
    EXPECT_EQ(widget.topRow(), 3);
    widget.EnsureVisible(widget.topRow() + 1);
    EXPECT_EQ(widget.topRow(), 3);
    widget.displayBytes("x");
    EXPECT_EQ(widget.scrolledBack(), 0);
    widget.setDisplayMode(1);
    EXPECT_EQ(widget.displayMode(), 1);
}

TEST(VtWidget, mouseReleaseGivesTheFourArgumentNotification) {
    VtWidget widget;
    widget.show();
    QSignalSpy released(&widget, &VtWidget::mouseReleased);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 1);
    EXPECT_EQ(released.at(0).at(1).toInt(), 1);
    EXPECT_EQ(released.at(0).at(2).toInt(), 10);
    EXPECT_EQ(released.at(0).at(3).toInt(), 12);
}

}  // namespace
