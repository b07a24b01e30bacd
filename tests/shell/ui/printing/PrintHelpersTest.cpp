// The printing helpers on real parts: a report file written with the RTF writer, shown in a report
// view, printed to a PDF file whose text and word positions poppler's pdftotext reads back; the
// font dialog through the scripted prompter.
#include "shell/ui/PrintHelpers.h"

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/ui/ReportView.h"
#include "platform/print/Paper.h"
#include "support/ChildRun.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using platform::ui::ReportView;

namespace {

// A twip is a twentieth of a point and 1440 make an inch. The print calls and tab stops count in
// twips, pdftotext in points, so a tab stop at 1704 twips is looked for 85.2 points from the
// margin.
constexpr double kPointsPerTwip = 1.0 / 20;
constexpr int kMargin = modTools::kReportMarginTwips;

// A report in the writers' form: header captions on tab stops, then numbered body lines.
QString WriteReport(const QString &path, int bodyLines) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The writer is declared after the file it writes to, so it goes first on return. The file
    // then closes and its buffered bytes are on disk before the caller loads or measures the
    // report.
    rtf::Writer w(file);
    // \deftab720 sets the default tab stops 36 points apart. The body lines have no stops of their
    // own and depend on it, and so does the column check on the word "body".
    w.raw(u"{\\rtf1\\ansi\\deff0\\deftab720\\margl1200\\margr1200{\\fonttbl{\\f1 \\fswiss Arial;}").endLine();
    w.raw(u"{\\f0 ").raw(rtf::EscapeFontName(u"Courier")).raw(u";}}{\\colortbl\\red0\\green0\\blue0;}").endLine();
    w.raw(u"\\pard\\qc\\plain\\f1\\b1\\fs28").endLine();
    w.raw(u"Trelvane 6.1.0\\par").endLine();
    w.raw(u"\\pard\\ql\\plain\\f1\\b1\\fs20").endLine();
    // \pard resets the paragraph's tab stops, so these must come after it. The next \pard drops
    // them again, which puts the body lines back on the default stops.
    w.tabStops({1704, 1804}).endLine();
    w.raw(u"Report Date    \\tab :\\tab ").text(u"14-12-2026").raw(u"\\par").endLine();
    // In RTF a bare backslash begins a control word, so the path goes through text() and only the
    // markup around it through raw().
    w.raw(u"LOG File Name  \\tab :\\tab ").text(u"C:\\logs\\site.log").raw(u"\\par").endLine();
    w.raw(u"\\pard\\ql\\plain\\f0\\fs20").endLine();
    for (int i = 1; i <= bodyLines; ++i)
        w.raw(u"Line ").text(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))).raw(u"\\tab body text\\par").endLine();
    // The escaped braces print as characters. The plain one at the end closes the group opened by
    // the first line of the file.
    w.raw(u"\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }").endLine();
    return path;
}

// Empty when the program is not on the search path, which is what REQUIRE_PDFTOTEXT tests before
// any report is printed.
QString Pdftotext() { return QStandardPaths::findExecutable(QStringLiteral("pdftotext")); }

QString RunPdftotext(const QStringList &arguments) {
    QProcess p;
    p.start(Pdftotext(), arguments);
    // Also false when the program could not be started. These are EXPECT and not ASSERT because
    // gtest's fatal checks return without a value, which a function returning a QString cannot do.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page.
QStringList PdfPages(const QString &pdf) {
    // The "-" sends the text to standard output, where pdftotext ends each page with a form feed.
    // Three pages therefore split into four pieces, the last one empty.
    QStringList pages = RunPdftotext({QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    // At most one piece is dropped, so a blank page at the end of the document still counts as a
    // page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One word as pdftotext -bbox reports it. Pages count from 1 and y grows downwards, so yMax is the
// word's lower edge.
struct Word {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // points from the page's top-left corner
    QString text;
};

// The words of a whole PDF in the order pdftotext lists them. The page size is overwritten at each
// page tag, so it ends up as that of the last page.
struct PdfLayout {
    double pageWidth = 0, pageHeight = 0;
    std::vector<Word> words;
    std::vector<Word> onPage(int page) const {
        std::vector<Word> out;
        for (const Word &w : words)
            if (w.page == page)
                out.push_back(w);
        return out;
    }
    // Matches a whole word exactly and returns the first on that page, or null. The pointer goes
    // into the words vector, so the layout must outlive it and stay unchanged.
    const Word *find(int page, const QString &text) const {
        for (const Word &w : words)
            if (w.page == page && w.text == text)
                return &w;
        return nullptr;
    }
};

// Cuts the -bbox output at its page tags and gives the words of each stretch the number of the
// page they follow. Words are taken by regular expression, without an HTML parser, so entities in
// them would stay encoded.
PdfLayout PdfWords(const QString &pdf) {
    const QString html = RunPdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PdfLayout layout;
    static const QRegularExpression pageRe(QString::fromLatin1(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(
        QString::fromLatin1(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    qsizetype at = 0;
    // Each turn handles the text up to the next page tag and only then moves on to that page. For
    // a one-page file the first turn covers what precedes the tag, as page 0, and the second runs
    // to the end of the text as page 1.
    while (true) {
        const auto nextPage = pageRe.match(html, at);
        const qsizetype end = nextPage.hasMatch() ? nextPage.capturedStart() : html.size();
        // Matching on the slice alone keeps words beyond the next page tag from being counted on
        // this page.
        auto words = wordRe.globalMatch(html.mid(at, end - at));
        while (words.hasNext()) {
            const auto m = words.next();
            layout.words.push_back(Word{page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                        m.captured(4).toDouble(), m.captured(5)});
        }
        // Tested after the words are stored, since the stretch behind the last tag holds the last
        // page's words.
        if (!nextPage.hasMatch())
            break;
        ++page;
        layout.pageWidth = nextPage.captured(1).toDouble();
        layout.pageHeight = nextPage.captured(2).toDouble();
        // Continues behind the tag; from its start the same tag would match again and the loop
        // would not end.
        at = nextPage.capturedEnd();
    }
    return layout;
}

tPrintFont ReportFont() {
    tPrintFont f;
    f.Name = QStringLiteral("Courier");
    f.Size = 8;
    return f;
}

// A high-resolution A4 PDF printer, as the print commands set one up from the printer dialog.
void SetUpPdfPrinter(QPrinter &printer, const QString &pdf) {
    // Goes through the same helper the tests check on its own. The paper is set afterwards,
    // because the helper leaves a PDF on the locale's paper and the position checks need A4 on
    // every machine.
    platform::PrinterSetup setup;
    setup.outputFile = pdf;
    modTools::ApplyPrinterSetup(printer, setup);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Prints the report file through a report view, as the print commands do.
struct PrintedReport {
    QString rtf;
    QString pdf;
    // The line width in characters that was passed to PrintRTF. It is kept together with the
    // character width so that a test can work out where the mark belongs.
    int lineWidth = 0;
    int charWidth = 0;
};

// Writes, loads and prints a report in the given folder, which must outlive the use of the
// returned paths. Without a line width, the longest raw line of the RTF file is used, markup
// included.
PrintedReport PrintReportFile(const QTemporaryDir &dir, int bodyLines, std::optional<int> lineWidth = std::nullopt) {
    PrintedReport r;
    r.rtf = WriteReport(dir.filePath(QStringLiteral("tltmpdetailed.rtf")), bodyLines);
    r.pdf = dir.filePath(QStringLiteral("report.pdf"));
    ReportView view;
    view.setObjectName(QStringLiteral("rchReport"));
    view.loadFile(r.rtf);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, r.pdf);
    r.lineWidth = lineWidth.value_or(modTools::GetMaxLineLength(r.rtf));
    // Measured with the view's own font, not the printer font, which is passed to PrintRTF
    // separately.
    r.charWidth = modTools::GetMaxCharWidth(view);
    EXPECT_TRUE(modTools::PrintRTF(view, printer, modTools::PrinterFont(ReportFont()), kMargin, kMargin, kMargin,
                                   kMargin, r.lineWidth));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // the hourglass is gone again
    return r;
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the test running.
#define REQUIRE_PDFTOTEXT()                                              \
    if (Pdftotext().isEmpty())                                           \
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed"

}  // namespace

TEST(PrintRTF, threePagesWithTheMarkOnTheLastOnly) {
    REQUIRE_PDFTOTEXT();
    QTemporaryDir dir;
    const PrintedReport r = PrintReportFile(dir, 150);
    const QStringList pages = PdfPages(r.pdf);
    // Fatal, because the checks below index the pages up to 2.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("last Page")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("last Page")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3(last Page)")));
    EXPECT_EQ(pages[2].count(QStringLiteral("last Page")), 1);

    // Every line is printed once, in order, and the report ends on the last page.
    const QString all = pages.join(QString());
    // Starts below any valid position so that a label at index 0 passes. A missing label gives -1
    // from indexOf and fails the same comparison.
    qsizetype previous = -1;
    for (int i = 1; i <= 150; ++i) {
        const QString line = QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'));
        // A line repeated or dropped where one page ends and the next begins shows up as a count
        // other than 1.
        EXPECT_EQ(all.count(line), 1) << line.toStdString();
        const qsizetype at = all.indexOf(line);
        EXPECT_GT(at, previous) << line.toStdString();
        previous = at;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 001")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("{end of file}")));
}

TEST(PrintRTF, marginsTabColumnsAndMarkPlaceOnPaper) {
    REQUIRE_PDFTOTEXT();
    QTemporaryDir dir;
    const PrintedReport r = PrintReportFile(dir, 150);
    const PdfLayout pdf = PdfWords(r.pdf);
    ASSERT_NEAR(pdf.pageWidth, 595.3, 0.5);   // A4
    const double margin = kMargin * kPointsPerTwip;
    // The body must stop 500 twips, that is 25 points, above the bottom margin.
    const double bottomLimit = pdf.pageHeight - margin - 500 * kPointsPerTwip;

    for (int page = 1; page <= 3; ++page) {
        for (const Word &w : pdf.onPage(page)) {
            // Only page 3 may have words above the top margin. On the first two pages anything
            // there fails the checks below.
            if (page == 3 && w.yMax < margin)
                continue;   // the mark stands in the top margin
            EXPECT_GE(w.xMin, margin - 0.5) << page << " " << w.text.toStdString();
            EXPECT_GE(w.yMin, margin - 0.5) << page << " " << w.text.toStdString();
            EXPECT_LE(w.yMax, bottomLimit + 0.5) << page << " " << w.text.toStdString();
            EXPECT_LE(w.xMax, pdf.pageWidth - margin + 0.5) << page << " " << w.text.toStdString();
        }
    }
    // Body text starts at the left margin; the caption columns sit on their tab stops.
    const Word *line1 = pdf.find(1, QStringLiteral("Line"));
    ASSERT_NE(line1, nullptr);
    EXPECT_NEAR(line1->xMin, margin, 1.0);
    const Word *colon = pdf.find(1, QStringLiteral(":"));
    const Word *date = pdf.find(1, QStringLiteral("14-12-2026"));
    ASSERT_TRUE(colon && date);
    // The stops count from the left margin and not from the paper's edge: 1704 twips put the colon
    // 85.2 points in, 1804 put the date 90.2 points in.
    EXPECT_NEAR(colon->xMin, margin + 1704 * kPointsPerTwip, 1.0);
    EXPECT_NEAR(date->xMin, margin + 1804 * kPointsPerTwip, 1.0);
    const Word *text = pdf.find(1, QStringLiteral("body"));
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->xMin, margin + 2 * 720 * kPointsPerTwip, 1.0);   // "Line 001" passes the first default stop

    // The mark: on the line below the page's first line, after k blanks of the printer font.
    const Word *mark = pdf.find(3, QStringLiteral("Page"));
    ASSERT_NE(mark, nullptr);
    EXPECT_LT(mark->yMax, margin);
    // Set up like the printer that made the file, so that resolution, font metrics and paintable
    // area agree. Nothing is printed on it, so the finished PDF stays as it is.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, r.pdf);
    const QFontMetricsF metrics(modTools::PrinterFont(ReportFont()), &printer);
    // The mark should end where the widest line plus the margin's worth of characters ends, so its
    // own 17 characters are taken off. A line width of 60 and a margin of 10 characters would give
    // 60 + 10 - 17 = 53 blanks. The margin division drops its remainder.
    const int blanks = r.lineWidth + kMargin / r.charWidth - int(QStringLiteral("Page 3(last Page)").size());
    // Painting starts at the corner of the paintable area, while pdftotext measures from the
    // paper's corner. The difference has to be added.
    const double offset = printer.pageLayout().paintRect(QPageLayout::Point).left();
    // The advance is in device units and 72 points make an inch, so at 1200 units an inch an
    // advance of 600 becomes 36 points.
    const double expectedX = offset + metrics.horizontalAdvance(QString(blanks, QLatin1Char(' '))) * 72.0 / printer.resolution();
    EXPECT_NEAR(mark->xMin, expectedX, 1.0);
}

TEST(PrintRTF, aMarkPastTheRightMarginEndsAtTheMargin) {
    // The print commands measure the line width on the RTF file's raw lines, and the logo's picture
    // line is over 2000 characters long: the mark must still land on the paper.
    REQUIRE_PDFTOTEXT();
    QTemporaryDir dir;
    // Passes 2250 in place of the measured width. At 8 points a Courier blank is 4.8 points wide,
    // so that many blanks would reach more than 10,000 points to the right on paper 595 points
    // wide.
    const PrintedReport r = PrintReportFile(dir, 10, 2250);
    const PdfLayout pdf = PdfWords(r.pdf);
    ASSERT_EQ(PdfPages(r.pdf).size(), 1);
    // pdftotext splits the mark at its blanks into "Page", "1(last" and "Page)". The last piece
    // carries the right edge that must meet the margin.
    const Word *last = pdf.find(1, QStringLiteral("Page)"));
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->xMax, pdf.pageWidth - kMargin * kPointsPerTwip, 1.5);
}

TEST(PrintRTF, anEmptyBoxPrintsOnePageWithTheMark) {
    REQUIRE_PDFTOTEXT();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    ReportView view;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, pdf);
    // No file is loaded, so there is no raw line to measure and the line width is simply given as
    // 60.
    EXPECT_TRUE(modTools::PrintRTF(view, printer, modTools::PrinterFont(ReportFont()), kMargin, kMargin, kMargin, kMargin, 60));
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Trimmed because the mark is pushed to the right by blanks. Nothing else may be on the page.
    EXPECT_EQ(pages[0].trimmed(), QStringLiteral("Page 1(last Page)"));
}

TEST(PrintRTF, failuresRaise2008AndPrintNothing) {
    // One way to make PrintRTF fail, with the error text it must raise.
    struct Case {
        const char *name;
        // Changes the printer after the usual set-up; null where the line width or the margins
        // alone cause the failure.
        std::function<void(QPrinter &, const QString &dir)> setUp;
        int lineWidth;
        int left;
        int right;
        // A trailing blank means that the printer's output file name must follow the text.
        const char *description;
        // Whether report.pdf is there beforehand. If so, its bytes must survive the failed print;
        // if not, the file must not appear.
        bool targetExists;
    };
    // A line width of 0 leaves fewer characters than the mark needs, so its blank count falls
    // below zero. Side margins of 6500 twips each add up to 650 points, more than the 595 of A4,
    // so no width is left for text.
    const std::vector<Case> cases = {
        {"negative blank count", nullptr, 0, kMargin, kMargin, "5: Invalid procedure call or argument", true},
        {"negative blank count, new file", nullptr, 0, kMargin, kMargin, "5: Invalid procedure call or argument", false},
        {"margins leave no room", nullptr, 80, 6500, 6500, "5: Invalid procedure call or argument", true},
        {"PDF into a missing folder",
         [](QPrinter &p, const QString &dir) { p.setOutputFileName(dir + QStringLiteral("/no/such/folder/r.pdf")); }, 80,
         kMargin, kMargin, "76: Path not found: ", false},
        {"PDF without a file", [](QPrinter &p, const QString &) { p.setOutputFileName(QString()); }, 80, kMargin, kMargin,
         "482: Printer error", false},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so that the count of files at the end covers this case
        // alone.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        if (c.targetExists)
            testsupport::WriteBytes(pdf, "the previous report");
        ReportView view;
        view.loadFile(WriteReport(dir.filePath(QStringLiteral("r.rtf")), 5));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, pdf);
        // Must come after SetUpPdfPrinter, which would otherwise put the usual output file back.
        if (c.setUp)
            c.setUp(printer, dir.path());
        try {
            modTools::PrintRTF(view, printer, modTools::PrinterFont(ReportFont()), c.left, kMargin, c.right, kMargin,
                               c.lineWidth);
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const platform::ComponentError &e) {
            EXPECT_EQ(e.code(), 2008) << c.name;
            EXPECT_EQ(e.source(), QStringLiteral("PrintRTF")) << c.name;
            // A file that cannot be written is named after the runtime's text.
            const QString expected = QString::fromLatin1(c.description);
            if (expected.endsWith(u' '))
                EXPECT_EQ(e.description(), expected + printer.outputFileName()) << c.name;
            else
                EXPECT_EQ(e.description(), expected) << c.name;
        }
        // The error path has to take the hourglass away too, or the application would keep it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        if (c.targetExists)
            EXPECT_EQ(testsupport::ReadBytes(pdf), QByteArray("the previous report")) << c.name;
        else
            EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        // The RTF file is there in every case and the earlier report only where the case put it,
        // hence 2 or 1. A temporary file left by the failed print would raise the count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.targetExists ? 2 : 1) << c.name;   // no leftovers
    }
}

// A device that refuses every page after the first, as a printer that fails between pages.
class FailsBetweenPages : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    // The first page comes with the start of painting and does not ask for newPage(), so the job
    // begins normally and fails at its first page break.
    bool newPage() override { return false; }
};

// The job is aborted before any of it is finished; nothing is sent and the failure is 2008.
TEST(PrintRTF, aFailureBetweenPagesAbortsTheJob) {
    QTemporaryDir dir;
    ReportView view;
    // 150 lines already take three A4 pages with this font and these margins, so 400 are sure to
    // ask for a second one.
    const QString rtf = WriteReport(dir.filePath(QStringLiteral("r.rtf")), 400);
    view.loadFile(rtf);
    // Keeping the output in memory lets the abort callback look at what has been written at that
    // very moment. The buffer is declared before the device, which writes into it, and so outlives
    // it.
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    FailsBetweenPages device(&out);
    device.setResolution(1200);
    device.setPageSize(QPageSize(QPageSize::A4));
    int aborts = 0;
    bool endedFirst = false;
    try {
        modTools::PrintRTF(
            view, device,
            [&] {
                ++aborts;
                // A complete PDF ends with this marker, so finding it here would mean the job was
                // finished before it was aborted. It has to be looked for inside the callback,
                // since the writer may still add its ending later.
                endedFirst = out.data().contains("%%EOF");
            },
            modTools::PrinterFont(ReportFont()), kMargin, kMargin, kMargin, kMargin, modTools::GetMaxLineLength(rtf));
        ADD_FAILURE() << "no error raised";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 2008);
        EXPECT_EQ(e.source(), QStringLiteral("PrintRTF"));
        EXPECT_EQ(e.description(), QStringLiteral("482: Printer error"));
    }
    // Exactly one call: none would leave the job open, and a second would abort a job that is
    // already gone.
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(endedFirst);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PrintRTF, noPrinterInstalledRaises2008) {
    // With a printer present the call below could send a real page to it, so the test runs only
    // where there is none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ReportView view;
    QPrinter printer(QPrinter::HighResolution);
    // An empty setup names no output file, so the job has nowhere to go but an installed printer.
    modTools::ApplyPrinterSetup(printer, platform::PrinterSetup{});
    try {
        modTools::PrintRTF(view, printer, modTools::PrinterFont(ReportFont()), kMargin, kMargin, kMargin, kMargin, 80);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 2008);
        EXPECT_EQ(e.description(), QStringLiteral("482: Printer error"));
    }
}

TEST(PrintHelpers, maxLineLengthCountsRawLines) {
    struct Case {
        const char *name;
        QByteArray bytes;
        int longest;
    };
    // A CR ends a line, alone or with the LF behind it. An LF without a CR is counted like any
    // other character, so "ab", LF, "cd" is 5 long. Neither the CR nor the LF of a line end
    // counts, and a last line without an end is measured too.
    const std::vector<Case> cases = {
        {"lines of 3, 10 and 7", "abc\r\n0123456789\r\nabcdefg\r\n", 10},
        {"empty file", "", 0},
        {"last line without an end", "ab\r\nabcdef", 6},
        {"a lone LF is a character", "ab\ncd\r\nx", 5},
        {"a lone CR ends a line", "abcdef\rxy\r\n", 6},
        {"empty lines only", "\r\n\r\r\n", 0},
        {"code-page bytes count one each", "Z\xFCrich\x80\r\n", 7},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        // The case name is also the file name, so names must be unique and valid in a path.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        testsupport::WriteBytes(path, c.bytes);
        EXPECT_EQ(modTools::GetMaxLineLength(path), c.longest) << c.name;
    }
    try {
        // This file was never created. Measuring it must raise the runtime's file-not-found error
        // and not return 0 as an empty file does.
        modTools::GetMaxLineLength(dir.filePath(QStringLiteral("tltmpsummary.rtf")));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kFileNotFound);
    }
}

TEST(PrintHelpers, maxCharWidthFollowsTheBoxFont) {
    ReportView box;
    QFont small = box.font();
    small.setPointSize(8);
    box.setFont(small);
    const int narrow = modTools::GetMaxCharWidth(box);
    QFont large = small;
    large.setPointSize(24);
    box.setFont(large);
    const int wide = modTools::GetMaxCharWidth(box);
    EXPECT_GT(narrow, 0);
    // The font is three times as large; asking for more than twice the width leaves room for
    // rounding and hinting.
    EXPECT_GT(wide, 2 * narrow);
}

TEST(PrintHelpers, chooseFontUpdatesTheRecordOnlyOnOk) {
    using testsupport::ScriptedPrompter;
    // The script queues the prompter's answers for one call. The other fields hold the return
    // value, the record afterwards and the message shown, where an empty message means that none
    // may appear.
    struct Case {
        const char *name;
        std::function<void(ScriptedPrompter &)> script;
        bool result;
        tPrintFont after;   // empty name: the record stays as it was
        QString message;
        platform::Icon icon;
    };
    // The record lists name, bold, italic and size, while the helper below takes the size second.
    // Keep the two orders apart when adding cases.
    const tPrintFont before{QStringLiteral("Courier"), false, false, 8};
    const auto choice = [](const char *name, double size, bool bold, bool italic) {
        return std::optional<platform::FontChoice>(platform::FontChoice{QString::fromLatin1(name), size, bold, italic});
    };
    // Halves go to the even neighbour, so 10.5 becomes 10 and 11.5 becomes 12. Where a message box
    // is expected, the script queues an OK for it as well. A size of 1e6 does not fit and ends as
    // an overflow message, with the record unchanged.
    const std::vector<Case> cases = {
        {"OK", [&](ScriptedPrompter &p) { p.answerFont(choice("Liberation Mono", 10, true, true)); }, true,
         {QStringLiteral("Liberation Mono"), true, true, 10}, QString(), platform::Icon::None},
        {"half size rounds down to even", [&](ScriptedPrompter &p) { p.answerFont(choice("Arial", 10.5, false, false)); },
         true, {QStringLiteral("Arial"), false, false, 10}, QString(), platform::Icon::None},
        {"half size rounds up to even", [&](ScriptedPrompter &p) { p.answerFont(choice("Arial", 11.5, false, true)); }, true,
         {QStringLiteral("Arial"), false, true, 12}, QString(), platform::Icon::None},
        {"Cancel", [](ScriptedPrompter &p) { p.answerFont(std::nullopt); }, false, {}, QString(), platform::Icon::None},
        {"no printer", [](ScriptedPrompter &p) { p.answerNoFonts().answer(platform::Answer::OK); }, false, {},
         QStringLiteral("To select a font, you must configured a printer first.\r"
                        "Meanwhile, Trelvane will use the default font to save reports"),
         platform::Icon::Exclamation},
        {"size out of range", [&](ScriptedPrompter &p) { p.answerFont(choice("Arial", 1e6, false, false)).answer(platform::Answer::OK); },
         false, {}, QStringLiteral("6: Overflow"), platform::Icon::Critical},
    };
    for (const auto &c : cases) {
        ScriptedPrompter prompter;
        c.script(prompter);
        tPrintFont font = before;
        EXPECT_EQ(modTools::ChoosePrinterFont(font), c.result) << c.name;
        // An empty name stands for the unchanged record, so the failing and cancelled cases are
        // compared with the starting values.
        const tPrintFont &expected = c.after.Name.isEmpty() ? before : c.after;
        EXPECT_EQ(font.Name, expected.Name) << c.name;
        EXPECT_EQ(font.Size, expected.Size) << c.name;
        EXPECT_EQ(font.Bold, expected.Bold) << c.name;
        EXPECT_EQ(font.Italic, expected.Italic) << c.name;

        // The dialog was preset from the record and limited to printer fonts of 6 to 14 points.
        ASSERT_FALSE(prompter.asked().empty()) << c.name;
        // The font request is the first thing asked even where a message follows, so the front
        // entry is the right one in each case.
        const platform::FontRequest &asked = prompter.asked().front().font;
        EXPECT_EQ(asked.preset.name, QStringLiteral("Courier")) << c.name;
        EXPECT_EQ(asked.preset.size, 8) << c.name;
        EXPECT_EQ(asked.minSize, 6) << c.name;
        EXPECT_EQ(asked.maxSize, 14) << c.name;
        EXPECT_TRUE(asked.printerFontsOnly) << c.name;

        const auto messages = prompter.messages();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty()) << c.name;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0].text, c.message) << c.name;
            EXPECT_EQ(messages[0].icon, c.icon) << c.name;
            EXPECT_EQ(messages[0].title, QStringLiteral("Trelvane 6.1")) << c.name;
        }
    }
}

TEST(PrintHelpers, printerSetupAndFont) {
    QPrinter printer(QPrinter::HighResolution);
    platform::PrinterSetup setup;
    setup.outputFile = QStringLiteral("/tmp/report-copy.pdf");
    setup.copies = 3;
    modTools::ApplyPrinterSetup(printer, setup);
    // The setup names only a file and a number of copies; the PDF format has to follow from the
    // file.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), setup.outputFile);
    EXPECT_EQ(printer.copyCount(), 3);
    // Applying a default setup to the same printer must undo the first one. Otherwise the next job
    // would go to the old file in three copies.
    modTools::ApplyPrinterSetup(printer, platform::PrinterSetup{});
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    EXPECT_EQ(printer.copyCount(), 1);

    const QFont font = modTools::PrinterFont(tPrintFont{QStringLiteral("Courier"), true, true, 9});
    EXPECT_EQ(font.family(), QStringLiteral("Courier"));
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
}

// The reports print on the paper of every other printout: the locale's for a PDF file (Letter in
// a US locale, A4 in a German one, each in a child process with the locale in its environment).
TEST(PrintHelpers, aReportPrintedToAFileTakesTheLocalesPaper) {
    // Sets no page size itself, unlike SetUpPdfPrinter, so what it reports is the helper's own
    // choice. Rounding to whole points gives A4 as "595 x 842".
    const auto paper = [] {
        QPrinter printer(QPrinter::HighResolution);
        platform::PrinterSetup setup;
        setup.outputFile = QStringLiteral("/tmp/report.pdf");
        modTools::ApplyPrinterSetup(printer, setup);
        const QSizeF points = printer.pageLayout().pageSize().size(QPageSize::Point);
        return QStringLiteral("%1 x %2").arg(qRound(points.width())).arg(qRound(points.height()));
    };
    // The child runs this same test in another locale. It must print its paper and return here, or
    // it would go on to start children of its own.
    if (testsupport::RunAsChild()) {
        printf("report=%s\n", qPrintable(paper()));
        return;
    }
    const QSizeF locale = platform::LocalePaper().size(QPageSize::Point);
    EXPECT_EQ(paper(), QStringLiteral("%1 x %2").arg(qRound(locale.width())).arg(qRound(locale.height())));
    for (const auto &c : testsupport::kLocalePapers) {
        // The name must match this test's suite and name exactly, so rename them together.
        const QString out = testsupport::RunTestInLocale(QStringLiteral("PrintHelpers.aReportPrintedToAFileTakesTheLocalesPaper"),
                                                         QString::fromLatin1(c.locale));
        // The "report=" prefix and the form "width x height" have to agree with what the child
        // prints and with the text in the table.
        EXPECT_TRUE(out.contains(QStringLiteral("report=") + QString::fromLatin1(c.points))) << c.locale << ": " << out.toStdString();
    }
}
