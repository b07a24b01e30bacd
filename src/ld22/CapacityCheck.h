// The memory and data records check of releases 15 and 16: the feature rows with their capacity
// values, the two running totals, the limits, the selection by number, the Apply that takes the
// changes to the LD22 screen, and the printed capacity report.
//
// Capacity file (Config/capacity.15, Config/capacity.16): one line a feature, ascending, no header:
//   columns 1-3 the feature number "000", 4-9 the memory value, 12-17 the data-record value
//   (decimal numbers, blanks around them allowed; text that is not a number counts 0).
// Blank lines are skipped; a line whose number is not in the list, or lies before the feature
// matched last, is skipped: the file and the rows are matched in one forward pass.
//
// Feature row: "NNN   MMMM" (10 characters: number, three blanks, four characters of the
// mnemonic), then "  Y" when selected (the mark in column 13), then, once the capacity file has a
// line for it, three blanks, the memory value "000.00", two blanks and the data records "0000.0".
// A feature without a capacity line counts 0 and can be selected and deselected like any other.
#pragma once

#include "ld22/FeatureSelection.h"

#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace platform {
class PagePrinter;
}

namespace ld22 {

class PackageGrid;

constexpr double kMemoryLimit = 576;
constexpr double kDataLimit3Inch = 1128;
constexpr double kDataLimit5Inch = 558;

// The two media entries: 3½-inch and 5¼-inch disks (code page 1252: "3" 189 168 and "5" 188 168).
QStringList MediaEntries();
// The data-record limit of a media text: 1128 when it begins, trimmed, with "3", else 558.
double DataLimit(const QString &media);
// The limit message of the totals, empty when both are within their limits.
QString CapacityLimitMessage(double memory, double dataRecords, const QString &media);

// The capacity file of a release (15 or 16), relative to the install data folder.
QString CapacityFileName(int release);

class CapacityCheck {
public:
    // The rows of every feature with a mnemonic, marked as the grid is; the release option from
    // the first two characters of the release issue (15, else 16). The capacity file is not read
    // yet: loadCapacityValues does that.
    CapacityCheck(const PackageGrid &grid, const QStringList &mnemonics, const QString &releaseIssue, QString release);

    int release() const { return release_; }
    void setRelease(int release) { release_ = release; }
    QString title() const;

    // Reads the capacity file: the rows' values rebuilt and the totals summed over the selected
    // rows. A missing or unreadable file leaves the totals empty and returns the warning, naming
    // the file and the reason; success returns an empty text.
    QString loadCapacityValues(const QString &path);
    // The same from an open device (for small fixtures).
    void readCapacityValues(QIODevice &device);

    const QStringList &rows() const { return rows_; }
    int rowOf(const QString &digits) const { return RowOf(rows_, digits); }
    static bool isSelectedRow(const QString &row) { return row.size() >= 13 && row.at(12) == u'Y'; }

    QString memoryText() const { return memoryText_; }
    QString dataText() const { return dataText_; }
    double memory() const;
    double dataRecords() const;

    QString media() const { return media_; }
    void setMedia(const QString &media) { media_ = media; }
    // CheckCapacityLimits: the message the totals give now (empty: none).
    QString limitMessage() const { return CapacityLimitMessage(memory(), dataRecords(), media_); }

    const QStringList &changes() const { return changes_; }

    // Select or deselect the feature typed in; entry becomes its "000" form meanwhile and is
    // emptied afterwards.
    SelectionMessage select(QString &entry);
    SelectionMessage deselect(QString &entry);
    SelectionMessage toggleRow(int i, QString &entry);

    // Apply: the grid's cells follow the changes, and each change goes into the LD22 screen's
    // change list, where it cancels a line of the same feature with the opposite sign wherever it
    // stands, or is appended.
    void apply(PackageGrid &grid, QStringList &ld22Changes) const;

    // What the capacity report prints besides the dialog's own state.
    struct ReportInfo {
        QString version;
        QString ld22FilePath;
        QString generic;
        QString siteId;
        QString customerName;
        QDate today;
        bool border = false;   // the border on every page
    };
    // The capacity report on the printer, page after page (a line that would pass the bottom
    // margin starts a new page), and ends the job.
    void printReport(platform::PagePrinter &printer, const ReportInfo &info) const;

private:
    SelectionMessage change(QString &entry, bool selecting);
    void addToTotals(double memory, double dataRecords, int sign);

    QStringList mnemonics_;
    QString release_text_;
    int release_ = 16;
    QStringList rows_;
    QString memoryText_;
    QString dataText_;
    QString media_;
    QStringList changes_;
};

}  // namespace ld22
