// The paper rule of every printout.
#include "platform/print/Paper.h"

#include <QLocale>
#include <QPrinterInfo>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {

QPageSize PaperFor(int widthMm, int heightMm, const QLocale &locale) {
    if (widthMm > 0 && heightMm > 0) {
        // LC_PAPER gives whole millimetres (Letter is 216 x 279): the nearest known size is meant.
        const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
        if (size.isValid())
            return size;
    }
    // The countries whose locales print on Letter (those of the C library's locale data).
    static const QLocale::Territory letter[] = {
        QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,    QLocale::PuertoRico,        QLocale::Philippines,
        QLocale::Colombia,     QLocale::Venezuela,  QLocale::Chile,     QLocale::CostaRica,         QLocale::Guatemala,
        QLocale::Panama,       QLocale::ElSalvador, QLocale::Nicaragua, QLocale::DominicanRepublic,
    };
    const bool usesLetter = locale.measurementSystem() == QLocale::ImperialUSSystem ||
                            std::find(std::begin(letter), std::end(letter), locale.territory()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

QPageSize LocalePaper() {
    int width = 0;
    int height = 0;
    // The locale the environment names for LC_PAPER (LC_ALL, LC_PAPER, LANG), without changing the
    // program's own locale.
    if (const locale_t paper = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
        width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
        height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
        freelocale(paper);
    }
    return PaperFor(width, height, QLocale::system());
}

QPageSize PrinterPaper(const QString &printerName) {
    const QPrinterInfo printer = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (!printer.isNull()) {
        const QPageSize size = printer.defaultPageSize();
        if (size.isValid())
            return size;
    }
    return LocalePaper();
}

}  // namespace platform
