// The LD 22 listing and the capacity report, through the recording page, and each also printed to
// a PDF file with its expected page count.
#include "ld22/CapacityCheck.h"
#include "ld22/PackageGrid.h"
#include "ld22/Printout.h"
#include "platform/Errors.h"
#include "platform/print/PagePrinter.h"
#include "support/PrintFrame.h"
#include "support/PrintTexts.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ld22;
using platform::PageRecording;
using platform::RecordedItem;

namespace {

// A feature's number is its index here, so feature 5 is PK05. Entries 8 and 9 sit on either side
// of the longest mnemonic printed whole: the tests expect EIGHTCHR unchanged and NINECHARS cut to
// six letters and three dots, "NINECH...".
QStringList Mnemonics() {
    QStringList names;
    for (int n = 0; n < 60; ++n)
        names.append(QStringLiteral("PK%1").arg(n, 2, 10, QLatin1Char('0')));
    names[9] = QStringLiteral("NINECHARS");
    names[8] = QStringLiteral("EIGHTCHR");
    return names;
}

// Fields not set here keep the defaults of ListingInput, among them currentScreen, ld22FilePath
// and customerName; tests that need other values set them on the returned copy.
ListingInput Listing(QList<int> features, int perLine, QStringList changes = {}) {
    ListingInput input;
    input.features = std::move(features);
    input.mnemonics = Mnemonics();
    input.changes = std::move(changes);
    input.perLine = perLine;
    input.fontName = QStringLiteral("Courier");
    input.version = QStringLiteral("6.1");
    input.releaseIssue = QStringLiteral("15.30");
    // A fixed date with different day and month lets a test pin both the text and its order: 4
    // March 2026 must print as "04 - 03 - 2026".
    input.today = QDate(2026, 3, 4);
    return input;
}

// The print target is shared by everything that opens a printer, so it is switched to the
// recording for this one printout and set back afterwards. The recording is held by shared pointer
// because both the target and the caller use it.
std::shared_ptr<PageRecording> Record(const std::function<void(platform::PagePrinter &)> &print) {
    auto recording = std::make_shared<PageRecording>();
    platform::SetPrintTarget(platform::PrintTarget::record(recording));
    print(*platform::OpenPrinter(QStringLiteral("test")));
    platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
    return recording;
}

// The same printout on a PDF file: its page count.
int PdfPages(const std::function<void(platform::PagePrinter &)> &print) {
    // The directory and the PDF in it are deleted when this function returns, so the page count
    // has to be read before that; the path is of no use to a caller.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    platform::SetPrintTarget(platform::PrintTarget::pdf(path));
    // The opened printer is a temporary of this statement, so it is released before pdfinfo looks
    // at the file.
    print(*platform::OpenPrinter(QStringLiteral("test")));
    platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
    QProcess info;
    // This needs the external pdfinfo tool on the search path. If it cannot start, or prints no
    // "Pages:" line, the loop finds nothing and the result is -1, which matches no real page count
    // and so fails the caller's comparison.
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    // "Pages:" is six characters long, so for "Pages:   3" mid(6) leaves the blanks and the
    // number, and trimming gives 3.
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Positions are compared exactly, without tolerance. A missing text ends only this helper, not the
// calling test, so the checks after the call still run.
void ExpectAt(const PageRecording &r, const QString &text, double x, int page = 1) {
    const RecordedItem *item = r.find(text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    EXPECT_EQ(item->x, x) << text.toStdString();
    EXPECT_EQ(item->page, page) << text.toStdString();
}

}  // namespace

TEST(Ld22Listing, slotsAndTheCheckSumLine) {
    {
        // At 3 a line the slots start at 500, 4300 and 8100, a step of 3800, with the mnemonic 800
        // right of its number: 8100 + 800 = 8900 for PK05. Feature 7 is the fourth entry and
        // starts the second row. The check sum is the sum of the feature numbers, 0 + 1 + 5 + 7 =
        // 13, and takes the next free slot as ZZZZZ13.
        const auto print = [](platform::PagePrinter &p) { PrintLD22Listing(p, Listing({0, 1, 5, 7}, 3)); };
        const auto r = Record(print);
        ExpectAt(*r, QStringLiteral("0"), 500);
        ExpectAt(*r, QStringLiteral("1"), 4300);
        ExpectAt(*r, QStringLiteral("5"), 8100);
        ExpectAt(*r, QStringLiteral("PK05"), 8900);
        ExpectAt(*r, QStringLiteral("7"), 500);
        ExpectAt(*r, QStringLiteral("ZZZZZ13"), 4300);
        EXPECT_EQ(r->find(QStringLiteral("ZZZZZ13"))->y, r->find(QStringLiteral("7"))->y);
        EXPECT_GT(r->find(QStringLiteral("7"))->y, r->find(QStringLiteral("0"))->y);
        EXPECT_EQ(r->find(QStringLiteral("Trelvane LD22 Report"))->fontSize, 16);
        EXPECT_NE(r->find(QStringLiteral("Date           : 04 - 03 - 2026")), nullptr);
        EXPECT_EQ(r->pages, 1);
        EXPECT_EQ(PdfPages(print), 1);
    }
    {
        // Five features fill the row exactly, so the check sum (0 + 1 + 2 + 3 + 4 = 10) has to
        // open a new row at the left margin. At 5 a line the step is 2000, so the fifth slot is
        // 500 + 4 * 2000 = 8500, and the mnemonic is 700 further right.
        const auto r = Record([](platform::PagePrinter &p) { PrintLD22Listing(p, Listing({0, 1, 2, 3, 4}, 5)); });
        ExpectAt(*r, QStringLiteral("4"), 8500);
        ExpectAt(*r, QStringLiteral("PK04"), 9200);
        ExpectAt(*r, QStringLiteral("ZZZZZ10"), 500);
        EXPECT_GT(r->find(QStringLiteral("ZZZZZ10"))->y, r->find(QStringLiteral("4"))->y);
    }
    {
        // At 4 a line the second slot starts at 3200 and mnemonics are again 700 right of the
        // number, so feature 8 has its name at 500 + 700 = 1200 and feature 9 at 3900.
        const auto r = Record([](platform::PagePrinter &p) { PrintLD22Listing(p, Listing({8, 9}, 4)); });
        ExpectAt(*r, QStringLiteral("NINECH..."), 3200 + 700);
        ExpectAt(*r, QStringLiteral("EIGHTCHR"), 1200);
    }
}

TEST(Ld22Listing, pageBreaksFooterAndChanges) {
    QList<int> all;
    for (int n = 0; n < 60; ++n)
        all.append(n);
    const QStringList changes{QStringLiteral("+ 005"), QStringLiteral("- 009")};
    // The 60 numbers are repeated three times only for length: 180 entries at 3 a line make 60
    // rows, more than one page holds.
    const auto print = [&](platform::PagePrinter &p) { PrintLD22Listing(p, Listing(all + all + all, 3, changes)); };
    const auto r = Record(print);
    // Without a second page the loop below would find no item of page 2 and check nothing, so this
    // stops the test first.
    ASSERT_GE(r->pages, 2);
    const RecordedItem *footer = r->find(QStringLiteral("Page 1 -->"));
    ASSERT_NE(footer, nullptr);
    // The footer is placed from the right and bottom paper edges, so the expectation follows the
    // recorded paper size instead of fixed coordinates.
    EXPECT_EQ(footer->x, r->paperWidth - 2000);
    EXPECT_EQ(footer->y, r->paperHeight - 1175);
    EXPECT_EQ(footer->fontSize, 8);
    // The first row of page 2 at y 700, in the listing's 12 pt.
    for (const RecordedItem &item : r->texts())
        if (item.page == 2) {
            EXPECT_EQ(item.y, 700);
            EXPECT_EQ(item.x, 500);
            EXPECT_EQ(item.fontSize, 12);
            break;
        }
    // Borders on every page; no footer on the last one.
    int borders = 0;
    // Each comparison adds 1 for a rectangle and 0 otherwise. The total equals the page count only
    // while the border is the sole rectangle drawn on a page.
    for (const RecordedItem &item : r->items)
        borders += item.kind == RecordedItem::Rect;
    EXPECT_EQ(borders, r->pages);
    EXPECT_EQ(r->find(QStringLiteral("Page %1 -->").arg(r->pages)), nullptr);
    // The changes with their sign and the feature's mnemonic.
    const RecordedItem *removed = r->find(QStringLiteral("- 009"));
    ASSERT_NE(removed, nullptr);
    // Changes use the same slots as features at 3 a line, so the second change stands at 4300 and
    // its mnemonic 800 further right, at 5100.
    EXPECT_EQ(removed->x, 4300);
    ExpectAt(*r, QStringLiteral("Trelvane Feature Changes"), 500, r->pages);
    bool mnemonicBeside = false;
    // NINECH... also appears in the feature rows above, so the text alone proves nothing; the row
    // and column must match the removed change too.
    for (const RecordedItem &item : r->texts())
        mnemonicBeside |= item.text == QStringLiteral("NINECH...") && item.y == removed->y && item.x == 5100;
    EXPECT_TRUE(mnemonicBeside);
    EXPECT_EQ(PdfPages(print), r->pages);
}

TEST(Ld22Listing, anotherFileIsPrintedLineByLineOnItsOwnPages) {
    ListingInput input = Listing({}, 5);
    // This switches from listing the features to printing otherFileLines.
    input.currentScreen = false;
    input.ld22FilePath = QStringLiteral("/tmp/other.ld22");
    for (int i = 0; i < 120; ++i)
        input.otherFileLines.append(QStringLiteral("  LINE %1  ").arg(i));
    const auto print = [&](platform::PagePrinter &p) { PrintLD22Listing(p, input); };
    const auto r = Record(print);
    EXPECT_NE(r->find(QStringLiteral("Trelvane LD22 Listing")), nullptr);
    EXPECT_NE(r->find(QStringLiteral("LD22 File Name : /tmp/other.ld22")), nullptr);
    // The line was given with blanks around it but is recorded without them, and its start lies
    // right of the 500 margin.
    const RecordedItem *first = r->find(QStringLiteral("LINE 0"));
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->x, 500);
    EXPECT_EQ(first->fontSize, 10);
    EXPECT_EQ(r->find(QStringLiteral("Current Release: 15.30")), nullptr);
    EXPECT_GE(r->pages, 2);
    // Footers are part of this loop, and the limit lies 300 below the kListingBottom line.
    for (const RecordedItem &item : r->texts())
        EXPECT_LE(item.y, r->paperHeight - kListingBottom + 300) << item.text.toStdString();
    EXPECT_EQ(PdfPages(print), r->pages);
}

// Every text of the printouts stays inside the border, in a narrow and a wide font: a file name of
// any length from 30 to 120 characters (the 67 of "LD22 File Name : .../short-release-19.LOG"
// among them) or a deep path goes on over more lines under its start and reads whole; so do the
// long lines of another file and the capacity report's header lines.
TEST(Ld22Listing, everyTextStaysInsideTheBorder) {
    // The folder names contain blanks, so this path can break at blanks as well as inside long
    // names.
    QString deep = QStringLiteral("/home/someone/Documents/customers");
    for (int i = 0; i < 6; ++i)
        deep += QStringLiteral("/a rather long folder name %1").arg(i);
    deep += QStringLiteral("/site-one.LOG");
    const QString folders = QStringLiteral("/home/ada/Documents/upgrade-orders/europe/france/paris-north/");
    const QString file = QStringLiteral("short-release-19.LOG");
    QStringList names;
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("NAME%1").arg(i);
    // One wideLine has 119 characters, with runs of four blanks between the names; the test prints
    // two of them joined by a blank, 239 characters in a single line.
    const QString wideLine = names.join(QStringLiteral("    ")) + QStringLiteral(" 0123456789 ABCDEFGHIJ KLMNOPQRST UVWXYZ abcdefghij");
    // The font is a parameter of print so that each case can run once per font. An empty wrapped
    // limits the case to the border check.
    struct Case {
        std::string what;
        std::function<void(platform::PagePrinter &, const QString &font)> print;
        QString wrapped;   // the header line that must read whole over its lines ("" none)
    };
    std::vector<Case> cases;
    for (qsizetype length = 30; length <= 120; ++length) {
        // A name of that many characters: as many folders as fit, padded with "x", then the file.
        QString name = folders.left(std::max<qsizetype>(0, length - file.size())) + file;
        // Padding starts only when folders and file, 61 + 20 = 81 characters, are too short: for
        // length 100, 19 letters x go in front of the file name. For length 35 the folders are cut
        // to 15 characters, in the middle of a folder name, and nothing is inserted.
        name.insert(name.lastIndexOf(u'/') + 1, QString(length - name.size(), u'x'));
        // The name is captured by value because it ends with this loop pass, while the case runs
        // later. The cases below may capture by reference, since deep and wideLine live as long as
        // the test.
        cases.push_back({"listing, a file name of " + std::to_string(length) + " characters",
                         [name](platform::PagePrinter &p, const QString &font) {
                             ListingInput input = Listing({1, 2, 3}, 5);
                             input.fontName = font;
                             input.ld22FilePath = name;
                             PrintLD22Listing(p, input);
                         },
                         QStringLiteral("LD22 File Name : ") + name});
    }
    cases.insert(cases.end(), {
        {"listing, deep path",
         [&](platform::PagePrinter &p, const QString &font) {
             ListingInput input = Listing({1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, {QStringLiteral("+ 009"), QStringLiteral("- 008")});
             input.fontName = font;
             input.ld22FilePath = deep;
             PrintLD22Listing(p, input);
         },
         QStringLiteral("LD22 File Name : ") + deep},
        {"listing, a long customer name, 3 a line",
         [&](platform::PagePrinter &p, const QString &font) {
             ListingInput input = Listing({1, 8, 9, 10, 11}, 3);
             input.fontName = font;
             input.customerName = QStringLiteral("Example Telecommunications Holdings International Ltd - Head Office");
             PrintLD22Listing(p, input);
         },
         QString()},
        {"another file",
         [&](platform::PagePrinter &p, const QString &font) {
             ListingInput input = Listing({}, 5);
             input.fontName = font;
             input.currentScreen = false;
             input.ld22FilePath = deep;
             input.otherFileLines = {QStringLiteral("short"), wideLine + u' ' + wideLine};
             PrintLD22Listing(p, input);
         },
         QStringLiteral("LD22 File Name : ") + deep},
        {"capacity report",
         [&](platform::PagePrinter &p, const QString &) {
             // This case ignores the font it is given, so both passes print with the default font
             // of ReportInfo.
             PackageGrid grid;
             grid.layOut(Mnemonics());
             CapacityCheck check(grid, Mnemonics(), QStringLiteral("15.30"), QStringLiteral("15.30"));
             CapacityCheck::ReportInfo info;
             info.version = QStringLiteral("6.1");
             info.ld22FilePath = deep;
             info.customerName = QStringLiteral("Example Telecommunications Holdings International Ltd - Head Office");
             info.border = true;
             check.printReport(p, info);
         },
         QStringLiteral("LD22 File Name : ") + deep},
    });
    for (const Case &c : cases) {
        for (const QString &font : {QStringLiteral("Courier"), QStringLiteral("DejaVu Sans")}) {
            SCOPED_TRACE(c.what + " in " + font.toStdString());
            const auto r = Record([&](platform::PagePrinter &p) { c.print(p, font); });
            // Every text outside the border is reported as its own failure, and the remaining
            // checks still run.
            for (const QString &outside : testsupport::TextsOutsideFrame(*r))
                ADD_FAILURE() << outside.toStdString();
            if (c.wrapped.isEmpty())
                continue;
            // The wrapped line's pieces, in order, read the whole line; the first starts at the margin.
            const QList<RecordedItem> texts = r->texts();
            // The header may follow other texts, so this skips ahead to the first text with which
            // the wrapped line begins.
            qsizetype at = 0;
            while (at < texts.size() && !c.wrapped.startsWith(texts[at].text))
                ++at;
            // This keeps the index in range for the accesses below; when it fails, the whole test
            // ends and the remaining cases do not run.
            ASSERT_LT(at, texts.size());
            EXPECT_EQ(texts[at].x, 500);
            QString joined;
            // Pieces are joined with nothing between them, so a wrap must keep the blank it breaks
            // at. If one were dropped, the joined text would come up short, the next text would be
            // added and the comparison would fail.
            for (; at < texts.size() && joined.size() < c.wrapped.size(); ++at)
                joined += texts[at].text;
            EXPECT_EQ(joined, c.wrapped);
        }
    }
}

// A listing whose printer fails on its second page opens no job at all: nothing of it prints.
TEST(Ld22Listing, aPrinterThatFailsOnPageTwoGetsNoJob) {
    ListingInput input = Listing({}, 5);
    input.currentScreen = false;
    for (int i = 0; i < 120; ++i)
        input.otherFileLines.append(QStringLiteral("  LINE %1  ").arg(i));
    // The recording is built here and not by Record because failOnPage has to be set before the
    // printer is opened.
    auto recording = std::make_shared<PageRecording>();
    recording->failOnPage = 2;
    platform::SetPrintTarget(platform::PrintTarget::record(recording));
    // EXPECT_THROW catches the error, so the next statement still sets the print target back for
    // the tests that follow.
    EXPECT_THROW(PrintLD22Listing(*platform::OpenPrinter(QStringLiteral("test")), input), platform::VbError);
    platform::SetPrintTarget(platform::PrintTarget::systemPrinter());
    EXPECT_NE(recording->find(QStringLiteral("LINE 0")), nullptr);   // page 1 was drawn
    EXPECT_FALSE(recording->jobOpened);
    EXPECT_TRUE(recording->aborted);
}

TEST(CapacityReport, changesFourToALineAndTheLimitResult) {
    QStringList names;
    for (int n = 0; n < 20; ++n)
        names.append(QStringLiteral("PK%1").arg(n));
    PackageGrid grid;
    grid.layOut(names);
    CapacityCheck check(grid, names, QStringLiteral("15.30"), QStringLiteral("15.30"));
    // Selecting 1 to 7 gives entries padded to three digits, four to a line: 001 to 004, then 005
    // to 007. Each line is recorded as one text at the margin, not as separate slots.
    for (int n = 1; n <= 7; ++n) {
        QString entry = QString::number(n);
        check.select(entry);
    }
    CapacityCheck::ReportInfo info;
    info.version = QStringLiteral("6.1");
    info.today = QDate(2026, 3, 4);
    info.border = true;
    const auto print = [&](platform::PagePrinter &p) { check.printReport(p, info); };
    const auto r = Record(print);
    ExpectAt(*r, QStringLiteral("+ 001   + 002   + 003   + 004"), 500);
    ExpectAt(*r, QStringLiteral("+ 005   + 006   + 007"), 500);
    ExpectAt(*r, QStringLiteral("There is no Memory or Data Record problems with this LD22 file"), 500);
    // No file path was set in info, and the report says so in words instead of leaving the line
    // blank.
    ExpectAt(*r, QStringLiteral("LD22 File Name : Not Specified"), 500);
    ExpectAt(*r, QStringLiteral("Media Type     : ") + MediaEntries()[0] + QStringLiteral("  Disk"), 500);
    // Courier is the default here, as info names no font.
    EXPECT_EQ(r->find(QStringLiteral("Trelvane 6.1"))->fontName, QStringLiteral("Courier"));
    EXPECT_EQ(r->pages, 1);
    EXPECT_EQ(PdfPages(print), 1);
}

TEST(CapacityReport, aLongChangeListContinuesOnANewPage) {
    QStringList names;
    for (int n = 0; n < 400; ++n)
        names.append(QStringLiteral("PK%1").arg(n));
    PackageGrid grid;
    grid.layOut(names);
    CapacityCheck check(grid, names, QStringLiteral("16.20"), QString());
    // Feature 0 is left out; the other 399, at four to a line, need 100 lines, more than a page
    // holds.
    for (int n = 1; n < 400; ++n) {
        QString entry = QString::number(n);
        check.select(entry);
    }
    CapacityCheck::ReportInfo info;
    const auto print = [&](platform::PagePrinter &p) { check.printReport(p, info); };
    const auto r = Record(print);
    EXPECT_GE(r->pages, 2);
    // Page footers are exempt; all other texts must start no lower than the kListingBottom line.
    for (const RecordedItem &item : r->texts())
        if (!item.text.startsWith(QLatin1String("Page "))) {
            EXPECT_LE(item.y, r->paperHeight - kListingBottom) << item.text.toStdString();
        }
    EXPECT_NE(r->find(QStringLiteral("Page 1 -->")), nullptr);
    // The result text must still be printed when the change list has run over a page break.
    EXPECT_NE(r->find(QStringLiteral("There is no Memory or Data Record problems with this LD22 file")), nullptr);
    EXPECT_EQ(PdfPages(print), r->pages);
}
