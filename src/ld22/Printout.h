// The LD22 route's printouts on the page printer: the LD 22 listing (the marked features of the
// LD22 screen with their mnemonics, a check sum line and the feature changes, or another file
// line by line) and the parts it shares with the capacity report (the title lines, the page break
// with its "Page n -->" footer, the border). Positions are twips from the paper's corner.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace platform {
class PagePrinter;
}

namespace ld22 {

// Where rows stop: a page breaks once the current y passes the page height less this.
constexpr double kListingBottom = 1400;
// The left edge of the text, 200 inside the border (which stands at x 300), and the room kept on
// the right: text ends 200 inside the border's right edge (page width - 800).
constexpr double kTextLeft = 500;
constexpr double kTextRightGap = 1000;

// The right edge of the text on printer's paper.
double TextRight(const platform::PagePrinter &printer);
// The pieces of text, in the current font, each ending at TextRight: the first starting at x, the
// others at x + indent. A piece breaks after its last "/" or blank that fits (not within the first
// `from` characters of the first piece), else where the room ends.
QStringList FitToWidth(const platform::PagePrinter &printer, const QString &text, double x, double indent, qsizetype from);
// A header line "<caption> : <value>" as pieces from x: the value goes on under its own start.
QStringList HeaderLinePieces(const platform::PagePrinter &printer, const QString &text, double x);
// The width of a header line's caption up to its value (0 without ": ").
double HeaderIndent(const platform::PagePrinter &printer, const QString &text);

// The title lines: in bold, 20 pt at (4100, 600) the program and its version, 16 pt at x 3550 and
// 100 lower the title, 12 pt at x 500 and 200 lower the date "dd - mm - yyyy".
void PrintTitle(platform::PagePrinter &printer, const QString &fontName, const QString &version, const QString &title,
                const QDate &today);
// The border: pen width 10, solid, from (300, 500), page width - 1100 wide, page height - 1100 high.
void PrintBorder(platform::PagePrinter &printer);
// Ends the page: "Page n -->" in 8 pt at (width - 2000, height - 1175), the border when asked, a
// new page, and the pen at (500, 700).
void AddNewPage(platform::PagePrinter &printer, bool border);
// A mnemonic as the listing prints it: longer than 8 characters, its first 6 and "...".
QString ListingMnemonic(const QString &mnemonic);
// The x of the number in slot j, and the offset of the mnemonic, for 3, 4 or 5 features a line.
double SlotX(int perLine, int slot);
double MnemonicOffset(int perLine);

struct ListingInput {
    bool currentScreen = true;   // the LD22 screen's listing; false: another file
    QList<int> features;         // the marked features, ascending
    QStringList mnemonics;       // gaPkgNames
    QStringList changes;         // the LD22 screen's change list
    int perLine = 5;
    bool border = true;
    QString fontName;
    QString version;
    QString ld22FilePath;
    QString releaseIssue;
    QString generic;
    QString siteId;
    QString customerName;
    QDate today;
    QStringList otherFileLines;  // the other file's lines
};

// The whole printout, ending the job.
void PrintLD22Listing(platform::PagePrinter &printer, const ListingInput &input);

// The text of blank-or-value fields: value, or the fallback when it is blank.
QString OrFallback(const QString &value, const QString &fallback);

}  // namespace ld22
