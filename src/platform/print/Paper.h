// The paper every printout goes on, whichever way it prints (the LD 22 listing, the capacity
// report, the release comparison and the Summary and Detailed reports alike): on a printer, that
// printer's own default paper; on a PDF file or a recording, the default paper of the user's locale.
#pragma once

#include <QPageSize>
#include <QString>

class QLocale;

namespace platform {

// The default paper of the printer named (empty: the system's default printer), or the locale's
// where there is no such printer or it names no paper.
QPageSize PrinterPaper(const QString &printerName);

// The default paper of the user's locale: the paper of its LC_PAPER category, or, where that
// locale is not installed, PaperFor(0, 0, the system locale).
QPageSize LocalePaper();

// The paper of LC_PAPER's width and height in millimetres (a known size such as A4 or Letter, else
// a custom one); without a size (0), Letter for the locales of the countries that print on it (the
// US, Canada, Mexico and others of the Americas, the Philippines) and A4 for any other.
QPageSize PaperFor(int widthMm, int heightMm, const QLocale &locale);

}  // namespace platform
