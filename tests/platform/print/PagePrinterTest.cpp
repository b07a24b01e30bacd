// The page printer: positions and fonts through the recording page, and real jobs to PDF files
// (read back with pdftotext and pdfinfo), including the failures that must leave nothing behind.
#include "platform/print/PagePrinter.h"
#include "platform/print/Paper.h"

#include "platform/Errors.h"
#include "support/ChildRun.h"
#include "support/PrintTexts.h"

#include <QDir>
#include <QLocale>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QString runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString &path) {
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The "Page size" line of pdfinfo: "595.276 x 841.89 pts (A4)".
QString pdfPaper(const QString &path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return QString();
}

QString paperText(const QPageSize &paper) {
    const QSizeF points = paper.size(QPageSize::Point);
    return QStringLiteral("%1 x %2").arg(qRound(points.width())).arg(qRound(points.height()));
}

// The paper of a one-page PDF job of the page printer: its size in whole points.
QString paperOfAPdfJob() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paper.pdf"));
    SetPrintTarget(PrintTarget::pdf(path));
    {
        auto printer = OpenPrinter(QStringLiteral("paper"));
        printer->print(QStringLiteral("paper"));
        printer->endDoc();
    }
    SetPrintTarget(PrintTarget::systemPrinter());
    const QStringList size = pdfPaper(path).split(QLatin1Char(' '));
    return size.size() >= 3 ? QStringLiteral("%1 x %2").arg(qRound(size[0].toDouble())).arg(qRound(size[2].toDouble())) : QString();
}

struct RecordingTarget {
    std::shared_ptr<PageRecording> recording = std::make_shared<PageRecording>();
    RecordingTarget() { SetPrintTarget(PrintTarget::record(recording)); }
    ~RecordingTarget() { SetPrintTarget(PrintTarget::systemPrinter()); }
};

}  // namespace

TEST(PagePrinter, printWritesAtTheCurrentPositionAndMovesDownOneLine) {
    RecordingTarget target;
    auto printer = OpenPrinter(QStringLiteral("test"));
    printer->setFontName(QStringLiteral("Courier"));
    printer->setFontBold(true);
    printer->setFontSize(20);
    printer->moveTo(4100, 600);
    const double big = printer->lineHeight();
    printer->print(QStringLiteral("Title"));
    EXPECT_EQ(printer->currentX(), 0);
    EXPECT_DOUBLE_EQ(printer->currentY(), 600 + big);
    printer->setFontSize(8);
    const double small = printer->lineHeight();
    EXPECT_GT(big, small * 2);   // twips follow the point size: 20 pt is about 400 twips high
    EXPECT_NEAR(big, 20 * 20 * 1.15, 20 * 20 * 0.35);
    printer->setCurrentX(500);
    printer->print(QStringLiteral("small"));
    printer->endDoc();

    const QList<RecordedItem> texts = target.recording->texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, QStringLiteral("Title"));
    EXPECT_EQ(texts[0].x, 4100);
    EXPECT_EQ(texts[0].y, 600);
    EXPECT_EQ(texts[0].fontSize, 20);
    EXPECT_TRUE(texts[0].bold);
    EXPECT_EQ(texts[0].fontName, QStringLiteral("Courier"));
    EXPECT_EQ(texts[1].x, 500);
    EXPECT_DOUBLE_EQ(texts[1].y, 600 + big);
    EXPECT_EQ(texts[1].fontSize, 8);
    EXPECT_TRUE(target.recording->ended);
    EXPECT_EQ(target.recording->pages, 1);
}

TEST(PagePrinter, printZonesLinesBoxesAndPages) {
    RecordingTarget target;
    auto printer = OpenPrinter(QStringLiteral("test"));
    printer->setFontSize(10);
    const double zone = printer->zoneWidth();
    ASSERT_GT(zone, 500);
    printer->setCurrentX(500);
    printer->printInNextZone(QStringLiteral("zoned"));
    printer->setCurrentX(0);
    printer->printInNextZone(QStringLiteral("first zone"));
    printer->setDrawWidth(6);
    printer->setDrawStyle(LineStyle::Dash);
    printer->line(300, 1000, 300 + printer->width() - 1100, 1000);
    EXPECT_EQ(printer->currentX(), printer->width() - 800);
    EXPECT_EQ(printer->currentY(), 1000);
    printer->box(300, 500, printer->width() - 1100, printer->height() - 1100);
    EXPECT_EQ(printer->page(), 1);
    printer->newPage();
    EXPECT_EQ(printer->page(), 2);
    EXPECT_EQ(printer->currentX(), 0);
    EXPECT_EQ(printer->currentY(), 0);
    printer->print(QStringLiteral("second"));
    printer->endDoc();

    const PageRecording &r = *target.recording;
    EXPECT_DOUBLE_EQ(r.find(QStringLiteral("zoned"))->x, zone);
    EXPECT_EQ(r.find(QStringLiteral("first zone"))->x, 0);
    EXPECT_EQ(r.find(QStringLiteral("second"))->page, 2);
    ASSERT_EQ(r.items.size(), 5);
    EXPECT_EQ(r.items[2].kind, RecordedItem::Line);
    EXPECT_EQ(r.items[2].width, 6);
    EXPECT_EQ(r.items[2].style, LineStyle::Dash);
    EXPECT_EQ(r.items[3].kind, RecordedItem::Rect);
    EXPECT_EQ(r.items[3].y2, r.paperHeight - 1100);
    EXPECT_EQ(r.pages, 2);
}

TEST(PagePrinter, pdfJobHoldsItsPagesAndTexts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    SetPrintTarget(PrintTarget::pdf(path));
    {
        auto printer = OpenPrinter(QStringLiteral("test"));
        printer->setFontName(QStringLiteral("Courier"));
        printer->setFontSize(12);
        printer->moveTo(500, 700);
        printer->print(QStringLiteral("First page line"));
        printer->setDrawWidth(10);
        printer->box(300, 500, printer->width() - 1100, printer->height() - 1100);
        printer->newPage();
        printer->moveTo(500, 700);
        printer->print(QStringLiteral("Second page line"));
        // Before the job ends there is no file at the target.
        EXPECT_FALSE(QFile::exists(path));
        printer->endDoc();
    }
    SetPrintTarget(PrintTarget::systemPrinter());
    EXPECT_EQ(pdfPages(path), 2);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("First page line")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second page line")));
}

TEST(PagePrinter, anAbortedOrUnfinishedJobLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    SetPrintTarget(PrintTarget::pdf(path));
    {
        auto printer = OpenPrinter(QStringLiteral("test"));
        printer->print(QStringLiteral("lost"));
        printer->abortDoc();
    }
    {
        auto printer = OpenPrinter(QStringLiteral("test"));
        printer->print(QStringLiteral("lost too"));   // dropped without endDoc
    }
    SetPrintTarget(PrintTarget::systemPrinter());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(PagePrinter, openFailuresNameTheirCause) {
    SetPrintTarget(PrintTarget::pdf(QStringLiteral("/nonexistent-folder/x.pdf")));
    try {
        OpenPrinter(QStringLiteral("test"));
        ADD_FAILURE() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), vberr::kPathNotFound);
    }
    SetPrintTarget(PrintTarget::systemPrinter());
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    try {
        OpenPrinter(QStringLiteral("test"));
        ADD_FAILURE() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), vberr::kPrinterError);
    }
}

// The printer's job opens only once every page is drawn: a printout that fails on its second page
// never reaches the printer; a complete one opens its job at the end.
TEST(PagePrinter, aJobOpensOnlyWhenEveryPageIsDrawn) {
    RecordingTarget target;
    target.recording->failOnPage = 2;
    {
        auto printer = OpenPrinter(QStringLiteral("test"));
        printer->print(QStringLiteral("page one"));
        EXPECT_FALSE(target.recording->jobOpened);
        try {
            printer->newPage();
            printer->print(QStringLiteral("page two"));
            ADD_FAILURE() << "no error";
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), vberr::kPrinterError);
        }
    }
    EXPECT_FALSE(target.recording->jobOpened);
    EXPECT_TRUE(target.recording->aborted);
    EXPECT_FALSE(target.recording->ended);

    target.recording->failOnPage = 0;
    auto printer = OpenPrinter(QStringLiteral("test"));
    printer->print(QStringLiteral("page one"));
    printer->newPage();
    printer->print(QStringLiteral("page two"));
    EXPECT_FALSE(target.recording->jobOpened);
    printer->endDoc();
    EXPECT_TRUE(target.recording->jobOpened);
    EXPECT_EQ(target.recording->pages, 2);
}

// The locale's paper: LC_PAPER's size when the C library knows the locale, else by country.
TEST(Paper, followsTheLocale) {
    const struct {
        int width, height;
        const char *locale;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {210, 297, "C", QPageSize::A4},           {216, 279, "C", QPageSize::Letter},
        {216, 279, "de_DE", QPageSize::Letter},   {250, 353, "C", QPageSize::B4},
        {0, 0, "en_US", QPageSize::Letter},       {0, 0, "fr_CA", QPageSize::Letter},
        {0, 0, "es_MX", QPageSize::Letter},       {0, 0, "en_GB", QPageSize::A4},
        {0, 0, "pt_BR", QPageSize::A4},           {0, 0, "fr_FR", QPageSize::A4},
        {0, 0, "C", QPageSize::A4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperFor(c.width, c.height, QLocale(QString::fromLatin1(c.locale))).id(), c.paper)
            << c.width << " x " << c.height << " " << c.locale;
}

// Every job of the page printer is on the locale's paper: a PDF file, and a recording measured as
// that PDF would be; a US locale prints on Letter, a German one on A4 (each in a child process of
// this test, with the locale in its environment).
TEST(Paper, aPdfJobTakesTheLocalesPaper) {
    if (testsupport::RunAsChild()) {
        printf("paper=%s pdf=%s\n", qPrintable(paperText(LocalePaper())), qPrintable(paperOfAPdfJob()));
        return;
    }
    EXPECT_EQ(paperOfAPdfJob(), paperText(LocalePaper()));
    {
        RecordingTarget target;
        OpenPrinter(QStringLiteral("paper"))->endDoc();
        const QSizeF twips = LocalePaper().size(QPageSize::Point) * 20;
        EXPECT_DOUBLE_EQ(target.recording->paperWidth, twips.width());
        EXPECT_DOUBLE_EQ(target.recording->paperHeight, twips.height());
    }
    for (const auto &c : testsupport::kLocalePapers) {
        const QString out = testsupport::RunTestInLocale(QStringLiteral("Paper.aPdfJobTakesTheLocalesPaper"), QString::fromLatin1(c.locale));
        const QString expected = QString::fromLatin1(c.points);
        EXPECT_TRUE(out.contains(QStringLiteral("paper=") + expected + QStringLiteral(" pdf=") + expected))
            << c.locale << ": " << out.toStdString();
    }
}
