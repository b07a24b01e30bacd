// The LD 22 listing and the printout parts the capacity report shares.
#include "ld22/Printout.h"

#include "platform/Version.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <cmath>

namespace ld22 {

namespace {

// The page's full-width rule from x 300, 300 below the current position.
void printRule(platform::PagePrinter &printer, int width, platform::LineStyle style) {
    // The width and style set here stay on the printer after the rule, so whatever is drawn next
    // has to set its own.
    printer.setDrawWidth(width);
    printer.setDrawStyle(style);
    const double y = printer.currentY() + 300;
    // The right end, 300 + width - 1100, is width - 800: the border's right edge, so the rule runs
    // from side to side of the frame.
    printer.line(300, y, 300 + printer.width() - 1100, y);
}

// Callers test between rows, so one row may still start exactly at the limit. The limit lies 225
// above the footer that AddNewPage prints at height - 1175.
bool pastBottom(const platform::PagePrinter &printer) { return printer.currentY() > printer.height() - kListingBottom; }

// Rows of entries: each entry's text at its slot and the mnemonic of its feature beside it; a page
// break after a row while entries remain and the row passed the bottom. Returns the sum of the
// features and, through lastSlot, the slot after the last entry of the last row.
long printRows(platform::PagePrinter &printer, const QStringList &texts, const QList<int> &features,
               const QStringList &mnemonics, int perLine, bool border, int &nextSlot, double &lastRowY) {
    long sum = 0;
    qsizetype i = 0;
    nextSlot = 0;
    // With no texts the loop is skipped: the sum is 0, nextSlot is 0 and lastRowY keeps the
    // caller's value. perLine must be at least 1, or no entry would be consumed and the loop would
    // not end.
    while (i < texts.size()) {
        const double y = printer.currentY();
        lastRowY = y;
        int slot = 0;
        for (; slot < perLine && i < texts.size(); ++slot, ++i) {
            // features runs parallel to texts and must be at least as long.
            const int feature = features.at(i);
            // Number and mnemonic are both placed at the row's saved y, because printing moves the
            // current position down. The position after the row's last print is where the next row
            // starts.
            printer.moveTo(SlotX(perLine, slot), y);
            printer.print(texts.at(i));
            printer.moveTo(SlotX(perLine, slot) + MnemonicOffset(perLine), y);
            // A number outside the mnemonic list prints without a mnemonic but still counts in the
            // sum.
            printer.print(ListingMnemonic(feature >= 0 && feature < mnemonics.size() ? mnemonics.at(feature) : QString()));
            sum += feature;
        }
        // Seven entries at five a line leave 2 here; ten leave 5, a full row.
        nextSlot = slot;
        // No break follows the last row, so lastRowY always belongs to the current page and no
        // empty page is begun; the caller tests the bottom again before printing more.
        if (i < texts.size() && pastBottom(printer))
            AddNewPage(printer, border);
    }
    return sum;
}

// A header line "<caption> : <value>" at the left margin, its value going on over more lines
// under the value's start where it is too long for the border (a deep path).
void printHeaderLine(platform::PagePrinter &printer, const QString &text) {
    const QStringList pieces = HeaderLinePieces(printer, text, kTextLeft);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Later pieces start at the same indent HeaderLinePieces measured with; another value here
        // would let them run past the right edge.
        printer.setCurrentX(i == 0 ? kTextLeft : kTextLeft + HeaderIndent(printer, text));
        printer.print(pieces.at(i));
    }
}

void printOtherFile(platform::PagePrinter &printer, const ListingInput &input) {
    printer.setFontSize(10);
    printer.setCurrentY(printer.currentY() + 200);
    // Each line from the first print zone after the margin; a line too long for the paper goes on
    // over more lines from the same place.
    const double zone = printer.zoneWidth();
    // Rounds the margin up to a whole number of zones: a zone of 300 gives 600, one of 250 gives
    // 500 itself. Without a zone width the margin is used.
    const double x = zone > 0 ? std::ceil(kTextLeft / zone) * zone : kTextLeft;
    for (const QString &line : input.otherFileLines) {
        for (const QString &piece : FitToWidth(printer, line.trimmed(), x, 0, 0)) {
            // The other file breaks its own pages, at the same bottom as the listing.
            if (pastBottom(printer)) {
                // Only the page changes here, without the footer or border of AddNewPage. Testing
                // before each piece lets one long line continue over pages and leaves no blank
                // page at the end.
                printer.newPage();
                printer.moveTo(500, 700);
            }
            printer.setCurrentX(x);
            printer.print(piece);
        }
    }
}

}  // namespace

double TextRight(const platform::PagePrinter &printer) { return printer.width() - kTextRightGap; }

QStringList FitToWidth(const platform::PagePrinter &printer, const QString &text, double x, double indent, qsizetype from) {
    const double right = TextRight(printer);
    QStringList pieces;
    QString rest = text;
    bool first = true;
    // The body runs at least once, so an empty text gives one empty piece and an empty line of
    // another file still takes up a line.
    do {
        const double at = first ? x : x + indent;
        qsizetype n = rest.size();
        // At least one character is taken even when none fits, so the rest shrinks on each pass
        // and the loop ends.
        while (n > 1 && at + printer.textWidth(rest.left(n)) > right)
            --n;
        if (n < rest.size()) {
            // Break after the last separator that fits, past the first characters kept together.
            for (qsizetype i = n - 1; i > (first ? from : 0); --i) {
                // The separator stays at the end of its piece: if 12 characters of
                // "/data/site/list.txt" fit, the piece is "/data/site/" and "list.txt" goes on.
                // When no separator qualifies, n stands and the text is cut where the room ends.
                if (rest.at(i) == u'/' || rest.at(i) == u' ') {
                    n = i + 1;
                    break;
                }
            }
        }
        pieces.append(rest.left(n));
        rest = rest.mid(n);
        first = false;
    } while (!rest.isEmpty());
    return pieces;
}

double HeaderIndent(const platform::PagePrinter &printer, const QString &text) {
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    return colon >= 0 ? printer.textWidth(text.left(colon + 2)) : 0;
}

QStringList HeaderLinePieces(const platform::PagePrinter &printer, const QString &text, double x) {
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    // Passing the value's start as the limit keeps the blanks inside the caption from being taken
    // as breaks. For "LD22 File Name : " it is 17.
    return FitToWidth(printer, text, x, HeaderIndent(printer, text), colon >= 0 ? colon + 2 : 0);
}

QString OrFallback(const QString &value, const QString &fallback) {
    return value.trimmed().isEmpty() ? fallback : value;
}

void PrintTitle(platform::PagePrinter &printer, const QString &fontName, const QString &version, const QString &title,
                const QDate &today) {
    printer.setFontName(fontName);
    printer.setFontBold(true);
    printer.setFontSize(20);
    printer.moveTo(4100, 600);
    printer.print(platform::AppName() + u' ' + version);
    printer.setFontSize(16);
    printer.moveTo(3550, printer.currentY() + 100);
    printer.print(title);
    // Size 12 and bold remain in force for the header lines that follow, which are measured in the
    // current font.
    printer.setFontSize(12);
    printer.moveTo(500, printer.currentY() + 200);
    printer.print(QStringLiteral("Date           : ") + vb::Format(today.day(), u"00") + QStringLiteral(" - ") +
                  vb::Format(today.month(), u"00") + QStringLiteral(" - ") + vb::Format(today.year(), u"0000"));
}

void PrintBorder(platform::PagePrinter &printer) {
    // Width and style are set anew because a rule may have been drawn before; otherwise the frame
    // could come out dashed.
    printer.setDrawWidth(10);
    printer.setDrawStyle(platform::LineStyle::Solid);
    printer.box(300, 500, printer.width() - 1100, printer.height() - 1100);
}

void AddNewPage(platform::PagePrinter &printer, bool border) {
    const double size = printer.fontSize();
    printer.setFontSize(8);
    printer.moveTo(printer.width() - 2000, printer.height() - 1175);
    // Printed before the page changes, so the number is that of the page being left. The last page
    // gets no such footer, since it is not ended here.
    printer.print(QStringLiteral("Page ") + QString::number(printer.page()) + QStringLiteral(" -->"));
    printer.setFontSize(size);
    if (border)
        PrintBorder(printer);
    printer.newPage();
    printer.moveTo(500, 700);
}

QString ListingMnemonic(const QString &mnemonic) {
    return mnemonic.size() > 8 ? mnemonic.left(6) + QStringLiteral("...") : mnemonic;
}

// Slots are 3800, 2700 or 2000 apart; at five a line the last slot starts at 8500.
double SlotX(int perLine, int slot) {
    switch (perLine) {
    case 3: return 500 + 3800 * slot;
    case 4: return 500 + 2700 * slot;
    default: return 500 + 2000 * slot;
    }
}

double MnemonicOffset(int perLine) { return perLine == 3 ? 800 : 700; }

void PrintLD22Listing(platform::PagePrinter &printer, const ListingInput &input) {
    PrintTitle(printer, input.fontName, input.version,
               input.currentScreen ? QStringLiteral("Trelvane LD22 Report") : QStringLiteral("Trelvane LD22 Listing"),
               input.today);
    printHeaderLine(printer, QStringLiteral("LD22 File Name : ") + OrFallback(input.ld22FilePath, QStringLiteral("Not Specified")));
    // Another file gets only the title and its name above its lines; the job ends here, with no
    // border, check sum or changes.
    if (!input.currentScreen) {
        printOtherFile(printer, input);
        printer.endDoc();
        return;
    }
    printHeaderLine(printer, QStringLiteral("Current Release: ") + OrFallback(input.releaseIssue, QStringLiteral("Not Specified")));
    printHeaderLine(printer, QStringLiteral("Generic        : ") + OrFallback(input.generic, QStringLiteral("Unable to Determine")));
    printHeaderLine(printer, QStringLiteral("Site i.d.      : ") + OrFallback(input.siteId, QStringLiteral("Unable to Determine")));
    if (!input.customerName.trimmed().isEmpty())
        printHeaderLine(printer, QStringLiteral("Customer Name  : ") + input.customerName);
    printRule(printer, 6, platform::LineStyle::Solid);
    printer.moveTo(500, printer.currentY() + 300);
    printer.print(QStringLiteral("LD 22 Feature Listing"));
    printer.moveTo(500, printer.currentY() - 100);
    printer.print(QStringLiteral("_____________________"));
    printer.setCurrentY(printer.currentY() + 300);
    printer.setFontSize(12);

    const int perLine = input.perLine;
    QStringList numbers;
    for (int feature : input.features)
        numbers.append(QString::number(feature));
    int nextSlot = 0;
    double lastRowY = printer.currentY();
    const long sum = printRows(printer, numbers, input.features, input.mnemonics, perLine, input.border, nextSlot, lastRowY);
    // Features 1, 2 and 4 give "ZZZZZ7".
    const QString checkSum = QStringLiteral("ZZZZZ") + QString::number(sum);
    // The check sum joins the last row only if at least two slots are free there: at five a line,
    // seven features put it in slot 2 at x 4500, while nine send it to a line of its own, as does
    // an empty list.
    if (!numbers.isEmpty() && nextSlot < perLine - 1) {
        printer.moveTo(SlotX(perLine, nextSlot), lastRowY);
        printer.print(checkSum);
        // Returns to one line below the row, so that what follows starts under it wherever the
        // check sum was printed.
        printer.setCurrentY(lastRowY + printer.lineHeight());
    } else {
        if (pastBottom(printer))
            AddNewPage(printer, input.border);
        printer.setCurrentX(500);
        printer.print(checkSum);
    }

    if (!input.changes.isEmpty()) {
        // Asks for 900 more than the usual bottom, so the rule and heading are not left at the
        // foot of a page without rows.
        if (printer.currentY() > printer.height() - 2300)
            AddNewPage(printer, input.border);
        printRule(printer, 2, platform::LineStyle::Dash);
        printer.moveTo(500, printer.currentY() + 200);
        printer.print(QStringLiteral("Trelvane Feature Changes"));
        printer.moveTo(500, printer.currentY() - 150);
        printer.print(QStringLiteral("________________________"));
        printer.setCurrentY(printer.currentY() + 150);
        QList<int> changed;
        // The first character of a change is skipped and the number behind it read, so "A298"
        // gives 298. Each change adds one entry, keeping the list parallel to the texts.
        for (const QString &line : input.changes)
            changed.append(vb::NearestWholeOf<int>(vb::Val(QStringView(line).mid(1))));
        // The returned sum is dropped: changes have no check sum line.
        printRows(printer, input.changes, changed, input.mnemonics, perLine, input.border, nextSlot, lastRowY);
    }
    // Earlier pages got their border in AddNewPage; the last one gets it here, before the job
    // ends.
    if (input.border)
        PrintBorder(printer);
    printer.endDoc();
}

}  // namespace ld22
