// The comparison of two releases' package lists: the packages the required release has and the
// current one lacks (extra features) and those the current release has and the required one
// lacks (dropped features). A number that both fill is common, even with different mnemonics.
#pragma once

#include <QString>
#include <QStringList>

struct Environment;

namespace reports {

// A result entry: the package number with at least three digits, four blanks, the mnemonic.
QString PackageEntry(int number, const QString &mnemonic);

struct ReleaseComparison {
    QStringList added;        // entries, or the single entry "No Feature found"
    QStringList dropped;
    QString addedCaption;     // "<n> Extra Features on <R>" or "No Extra Feature on <R>"
    QString droppedCaption;   // "<n> Dropped Features on <R>" or "No Dropped Feature on <R>"
};

// Compares two package lists (entry k the mnemonic of package k or empty; the last entry is the
// end row's). ComponentError kReleaseComparison when either list has no package row.
ReleaseComparison CompareReleases(const QStringList &current, const QStringList &required, const QString &requiredRelease);

// The same for two releases "major.minor" of the release database (ModNonFBP::LoadReleasePackages).
ReleaseComparison CompareReleases(Environment &env, bool siteUkBt, const QString &currentRelease,
                                  const QString &requiredRelease);

}  // namespace reports

namespace platform {
class PagePrinter;
}

namespace reports {

// What the comparison printout shows.
struct ComparisonPrintout {
    QString version;          // gsVersion
    QString currentRelease;
    QString requiredRelease;
    QString date;             // "dd - mm - yyyy"
    QStringList added;        // the entries of both lists, as shown
    QStringList dropped;
};

// Lays the printout out on the page printer and ends the job: title, date and release lines,
// a rule, the two headings with their underscores, the entries at x 500 and x 5300, and the
// border. A column that reaches the bottom margin continues on a new page under repeated headings.
void PrintReleaseComparison(platform::PagePrinter &printer, const ComparisonPrintout &printout);

}  // namespace reports
