/*
 * Compares two releases' package lists position by position and prints the outcome as a two-column
 * report. The overload taking an Environment loads both lists and hands them to the list overload,
 * which sorts one-sided packages into added and dropped and builds the captions.
 * PrintReleaseComparison works from a ComparisonPrintout that its caller fills, and pages both
 * columns in step until the longer one is done.
 */
#include "reports/ReleaseComparison.h"

#include "ld22/ReleasePackages.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace reports {

namespace {

QString NoFeature() { return QStringLiteral("No Feature found"); }

QString Caption(const QStringList &entries, const QString &none, const QString &some, const QString &release) {
    return entries.isEmpty() ? none + release : QString::number(entries.size()) + some + release;
}

}  // namespace

// Package 7 with mnemonic " ABC " gives "007    ABC". The width of three is a minimum, so 1234
// keeps all four digits.
QString PackageEntry(int number, const QString &mnemonic) {
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) + QStringLiteral("    ") + vb::Trim(mnemonic);
}

ReleaseComparison CompareReleases(const QStringList &current, const QStringList &required, const QString &requiredRelease) {
    // The index of the list's last entry, the end row, and not the entry count. A list holding
    // nothing but that row gives 0 and an empty list -1, so both are refused below. The current
    // release is checked first, and its message is the one raised when both lists are empty.
    const qsizetype currentLength = current.size() - 1;
    const qsizetype requiredLength = required.size() - 1;
    if (currentLength <= 0)
        throw platform::ComponentError(platform::comperr::kReleaseComparison,
                                       QStringLiteral("Current Release not found in database"));
    if (requiredLength <= 0)
        throw platform::ComponentError(platform::comperr::kReleaseComparison,
                                       QStringLiteral("Required Release not found in database"));

    ReleaseComparison result;
    // The last index that both lists have, which is why the loop includes it. With 4 current and 6
    // required entries m is 3: entries 0 to 3 are compared in pairs, and 4 and 5 are left for the
    // second loop.
    const qsizetype m = std::min(currentLength, requiredLength);
    for (qsizetype i = 0; i <= m; ++i) {
        const QString c = vb::Trim(current[i]);
        const QString r = vb::Trim(required[i]);
        if (c.isEmpty() && !r.isEmpty())
            result.added << PackageEntry(static_cast<int>(i), r);
        else if (!c.isEmpty() && r.isEmpty())
            result.dropped << PackageEntry(static_cast<int>(i), c);
    }
    // What the shorter list does not reach is one-sided by position: a longer current list adds to
    // dropped, a longer required list to added. With equal lengths the second choice is taken, but
    // m + 1 is then the list's size and the loop does not run.
    const QStringList &longer = currentLength > m ? current : required;
    QStringList &into = currentLength > m ? result.dropped : result.added;
    for (qsizetype i = m + 1; i < longer.size(); ++i) {
        const QString name = vb::Trim(longer[i]);
        if (!name.isEmpty())
            into << PackageEntry(static_cast<int>(i), name);
    }

    // The captions count the entries, so they must be built before the placeholder goes in;
    // otherwise an empty list would be captioned as having one feature. Both captions name the
    // required release.
    result.addedCaption = Caption(result.added, QStringLiteral("No Extra Feature on "), QStringLiteral(" Extra Features on "),
                                  requiredRelease);
    result.droppedCaption = Caption(result.dropped, QStringLiteral("No Dropped Feature on "),
                                    QStringLiteral(" Dropped Features on "), requiredRelease);
    if (result.added.isEmpty())
        result.added << NoFeature();
    if (result.dropped.isEmpty())
        result.dropped << NoFeature();
    return result;
}

ReleaseComparison CompareReleases(Environment &env, bool siteUkBt, const QString &currentRelease,
                                  const QString &requiredRelease) {
    QStringList current;
    QStringList required;
    ModNonFBP::LoadReleasePackages(env, current, currentRelease, siteUkBt);
    ModNonFBP::LoadReleasePackages(env, required, requiredRelease, siteUkBt);
    return CompareReleases(current, required, requiredRelease);
}

}  // namespace reports

namespace reports {

namespace {

constexpr double kAddedX = 500;
constexpr double kDroppedX = 5300;
constexpr double kBorder = 300;
constexpr double kBorderTop = 500;
// The first heading row of a continuation page: the border's top plus the gap the first page
// leaves between its rule and its headings.
constexpr double kContinuedHeadings = kBorderTop + 400;

// Leaves the font size at 12 for the entries; the caller reads the line height after this call and
// depends on that.
void PrintHeadings(platform::PagePrinter &p, double row, const QString &release) {
    p.setFontSize(14);
    p.moveTo(kAddedX, row);
    p.print(QStringLiteral("Extra Features on  ") + release);
    p.moveTo(kDroppedX, row);
    p.print(QStringLiteral("Features Dropped on  ") + release);
    p.moveTo(kAddedX, row + 100);
    p.print(QString(21, u'_'));
    p.moveTo(kDroppedX, row + 100);
    p.print(QString(24, u'_'));
    p.setFontSize(12);
}

// Prints up to count entries starting at from. When from is past the end nothing is printed, so
// the shorter column stays blank on later pages. The loop sets just x, and relies on print to move
// down a line.
void PrintColumn(platform::PagePrinter &p, double x, double top, const QStringList &entries, qsizetype from,
                 qsizetype count) {
    p.moveTo(x, top);
    for (qsizetype i = from; i < std::min(entries.size(), from + count); ++i) {
        p.setCurrentX(x);
        p.print(vb::Trim(entries[i]));
    }
}

}  // namespace

void PrintReleaseComparison(platform::PagePrinter &p, const ComparisonPrintout &r) {
    p.setFontName(QStringLiteral("Courier"));
    p.setFontBold(true);
    p.setFontSize(20);
    p.moveTo(4100, 800);
    p.print(QStringLiteral("Trelvane ") + r.version);
    p.setFontSize(16);
    p.moveTo(3250, 1500);
    p.print(QStringLiteral("Release Comparison Report"));
    p.setFontSize(14);
    p.moveTo(500, 2200);
    p.print(QStringLiteral("Date:") + QString(20, u' ') + r.date);
    p.moveTo(500, 2700);
    p.print(QStringLiteral("Current Release: ") + r.currentRelease + QStringLiteral(" ----> ") +
            QStringLiteral("Required Release: ") + r.requiredRelease);
    p.setDrawWidth(6);
    const double ruleY = p.currentY() + 500;
    p.line(kBorder, ruleY, kBorder + p.width() - 1100, ruleY);

    // The fraction is cut off: a rule at 3250.6 puts the headings at 3650.
    double headings = static_cast<double>(static_cast<long long>(ruleY + 400));
    const double bottom = kBorderTop + p.height() - 1100;
    qsizetype printed = 0;
    const qsizetype total = std::max(r.added.size(), r.dropped.size());
    for (;;) {
        PrintHeadings(p, headings, r.requiredRelease);
        const double top = headings + 500;
        // Whole rows that fit above the border's lower edge: with bottom 15400, top 4150 and a
        // line height of 240, 46.875 becomes 46. At least one row is taken, since with zero or
        // fewer printed would never reach total and the loop would not end.
        const qsizetype rows = std::max<qsizetype>(1, static_cast<qsizetype>((bottom - top) / p.lineHeight()));
        PrintColumn(p, kAddedX, top, r.added, printed, rows);
        PrintColumn(p, kDroppedX, top, r.dropped, printed, rows);
        p.setDrawWidth(10);
        p.box(kBorder, kBorderTop, p.width() - 1100, p.height() - 1100);
        // Counts rows offered, not entries printed, so that both columns continue from the same
        // index. With 60 entries and 46 rows on the first page, the second page starts at entry
        // 46.
        printed += rows;
        if (printed >= total)
            break;
        p.newPage();
        headings = kContinuedHeadings;
    }
    p.endDoc();
}

}  // namespace reports
