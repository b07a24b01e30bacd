// The Detailed Report golden of the large sample printed as the print commands print it: through a
// report view to a PDF file, read back with poppler's pdftotext (text, margins, the last-page mark)
// and drawn with pdftoppm (the logo's black pixels at the top right of the first page).
#include "shell/ui/PrintHelpers.h"

#include "platform/Prompter.h"
#include "platform/ui/ReportView.h"
#include "support/Fixtures.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double kPointsPerTwip = 1.0 / 20;

QString RunTool(const QString &tool, const QStringList &arguments) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(DetailedReportPrint, goldenPrintsWithLogoMarginsAndLastPageMark) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QTemporaryDir dir;
    const QString rtfPath = testsupport::FixturePath(QStringLiteral("reports/detailed-large-system.rtf"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    platform::ui::ReportView view;
    const rtf::ReadStatus status = view.loadFile(rtfPath);
    EXPECT_EQ(status.placeholders, 0);
    QPrinter printer(QPrinter::HighResolution);
    platform::PrinterSetup setup;
    setup.outputFile = pdf;
    modTools::ApplyPrinterSetup(printer, setup);
    printer.setPageSize(QPageSize(QPageSize::A4));
    tPrintFont font;
    font.Name = QStringLiteral("Courier");
    font.Size = 8;
    const int margin = modTools::kReportMarginTwips;
    ASSERT_TRUE(modTools::PrintRTF(view, printer, modTools::PrinterFont(font), margin, margin, margin, margin,
                                   modTools::GetMaxLineLength(rtfPath)));

    // The text, page by page: the title on the first, the mark on the last only.
    QStringList pages = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.first().contains(u"Detailed Report"));
    EXPECT_TRUE(pages.first().contains(u"Peripheral Equipment Totals"));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1(last Page)").arg(pages.size())));
    for (int i = 0; i + 1 < pages.size(); ++i)
        EXPECT_FALSE(pages[i].contains(u"(last Page)")) << i;
    EXPECT_TRUE(pages.last().contains(u"{end of file}"));

    // Every word inside the side margins.
    const QString bbox = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)")re"));
    const auto page = pageRe.match(bbox);
    ASSERT_TRUE(page.hasMatch());
    const double width = page.captured(1).toDouble();
    const double side = margin * kPointsPerTwip;
    auto words = wordRe.globalMatch(bbox);
    int count = 0;
    while (words.hasNext()) {
        const auto w = words.next();
        EXPECT_GE(w.captured(1).toDouble(), side - 0.5);
        EXPECT_LE(w.captured(2).toDouble(), width - side + 0.5);
        ++count;
    }
    EXPECT_GT(count, 100);

    // The logo: black pixels at the top right of the first page, inside the margins.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                     prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    const int right = qRound(width - side);
    const int left = qRound(width - side - 2303 * kPointsPerTwip);
    // The rows that hold the logo's pixels hold nothing else.
    int dark = 0, darkLeft = 0;
    for (int y = qRound(side); y < qRound(side) + 80 && y < image.height(); ++y) {
        int inLogo = 0, elsewhere = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 100)
                continue;
            if (x >= left - 2 && x <= right + 2)
                ++inLogo;
            else
                ++elsewhere;
        }
        dark += inLogo;
        if (inLogo > 0)
            darkLeft += elsewhere;
    }
    EXPECT_GT(dark, 150) << "the logo's letters";
    EXPECT_EQ(darkLeft, 0);
}

}  // namespace
