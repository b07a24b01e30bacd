// The texts of a recorded printout that leave its frame: the border the program's printouts draw
// (the box at x 300, y 500, the paper's width - 1100 wide and its height - 1100 high), each text
// measured in the font it was printed in. Header only; the test program links the page printer.
#pragma once

#include "platform/print/PagePrinter.h"

#include <QStringList>

namespace testsupport {

inline QStringList TextsOutsideFrame(const platform::PageRecording &recording) {
    auto probe = std::make_shared<platform::PageRecording>();
    auto measure = platform::OpenPrinter(QStringLiteral("probe"), platform::PrintTarget::record(probe));
    const double left = 300;
    const double top = 500;
    const double right = recording.paperWidth - 800;
    const double bottom = recording.paperHeight - 600;
    QStringList outside;
    for (const platform::RecordedItem &item : recording.texts()) {
        measure->setFontName(item.fontName);
        measure->setFontSize(item.fontSize);
        measure->setFontBold(item.bold);
        const double width = measure->textWidth(item.text);
        const double height = measure->lineHeight();
        if (item.x < left || item.y < top || item.x + width > right || item.y + height > bottom)
            outside << QStringLiteral("page %1 at %2, %3 (to %4, %5, frame %6 x %7): \"%8\"")
                           .arg(item.page)
                           .arg(item.x)
                           .arg(item.y)
                           .arg(item.x + width)
                           .arg(item.y + height)
                           .arg(right)
                           .arg(bottom)
                           .arg(item.text);
    }
    return outside;
}

}  // namespace testsupport
