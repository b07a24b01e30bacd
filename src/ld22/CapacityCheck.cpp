// The memory and data records check: capacity file, rows, totals, limits, Apply and the report.
#include "ld22/CapacityCheck.h"

#include "ld22/PackageGrid.h"
#include "ld22/Printout.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Version.h"
#include "platform/print/PagePrinter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ld22 {

namespace {

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return vb::RoundHalfEven(value * scale) / scale;
}

// The number in a fixed field of a line (columns from 1), blanks around it allowed.
double field(const QString &line, int column, int width) { return vb::Val(QStringView(line).mid(column - 1, width).trimmed()); }

QString totalText(double value) { return vb::Format(value, u"###0.0"); }

QString excess(double value) { return vb::Format(value, u"00.0"); }

}  // namespace

// DataLimit goes by the first character of an entry, and a new check starts with the first entry,
// so both the leading digits and the order matter.
QStringList MediaEntries() {
    return {QStringLiteral("3") + QChar(0x00BD) + QChar(0x00A8), QStringLiteral("5") + QChar(0x00BC) + QChar(0x00A8)};
}

double DataLimit(const QString &media) { return media.trimmed().startsWith(u'3') ? kDataLimit3Inch : kDataLimit5Inch; }

// Reaching a limit exactly is still within it. An empty result means that neither limit is
// exceeded.
QString CapacityLimitMessage(double memory, double dataRecords, const QString &media) {
    const double limit = DataLimit(media);
    const bool overMemory = memory > kMemoryLimit;
    const bool overData = dataRecords > limit;
    if (overMemory && overData)
        return QStringLiteral("Memory and Data records exceed limit by ") + excess(memory - kMemoryLimit) +
               QStringLiteral(" and ") + excess(dataRecords - limit);
    if (overMemory)
        return QStringLiteral("Memory exceeds limit by ") + excess(memory - kMemoryLimit);
    if (overData)
        return QStringLiteral("Data Records exceed limit by ") + excess(dataRecords - limit);
    return QString();
}

QString CapacityFileName(int release) { return QStringLiteral("Config/capacity.") + QString::number(release); }

CapacityCheck::CapacityCheck(const PackageGrid &grid, const QStringList &mnemonics, const QString &releaseIssue,
                             QString release)
    : mnemonics_(mnemonics), release_text_(std::move(release)), media_(MediaEntries().first()) {
    // n is the feature number. Entries without a mnemonic get no row, so the index of a row is not
    // its feature number, which has to be read from the first three characters.
    for (int n = 0; n < mnemonics_.size(); ++n) {
        if (mnemonics_.at(n).isEmpty())
            continue;
        // Columns 1 to 3 hold the number, 7 to 10 the mnemonic, cut to four characters, and 13 the
        // mark: feature 12, "ABCD", marked, is "012   ABCD  Y". The other methods read the rows by
        // these columns.
        QString row = (vb::Format(n, u"000") + QStringLiteral("   ") + mnemonics_.at(n)).leftJustified(10, u' ', true);
        if (grid.isMarked(n))
            row += QStringLiteral("  Y");
        rows_.append(row);
    }
    // Release 15 alone is checked as itself; anything else, an empty release included, is checked
    // as 16.
    release_ = vb::Val(releaseIssue.left(2)) == 15 ? 15 : 16;
}

QString CapacityCheck::title() const {
    return QStringLiteral("Memory \\ Data Record Check (Release ") + QString::number(release_) + u')';
}

QString CapacityCheck::loadCapacityValues(const QString &path) {
    // Thirteen columns keep number, mnemonic and mark and drop the values of an earlier load. Rows
    // and totals are cleared before the file is tried, so a failed load leaves no old figures
    // behind.
    for (QString &row : rows_)
        row = row.left(13);
    memoryText_.clear();
    dataText_.clear();
    QFile file(path);
    const QString name = CapacityFileName(release_);
    if (!QFileInfo::exists(path))
        return QStringLiteral("Cannot read ") + name + QStringLiteral(": no such file");
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + file.errorString().toLower();
    readCapacityValues(file);
    return QString();
}

// Appends the values of a file line to its row and sums those of the selected rows. The lines must
// follow the order of the rows: the search starts at the last matched row, so a line for an
// earlier row is skipped.
void CapacityCheck::readCapacityValues(QIODevice &device) {
    for (QString &row : rows_)
        row = row.left(13);
    double memory = 0;
    double data = 0;
    bool summed = false;
    int start = 0;
    while (!device.atEnd()) {
        // The files are plain ASCII; CR LF and LF both end a line.
        const QString line = QString::fromLatin1(device.readLine()).remove(u'\r').remove(u'\n');
        if (line.trimmed().isEmpty())
            continue;
        const QString digits = line.left(3);
        int i = start;
        while (i < rows_.size() && !rows_.at(i).startsWith(digits))
            ++i;
        // A line shorter than three characters could match a row by its beginning, as "01" does
        // "012", so it is dropped. start stays put for an unmatched line, which lets the following
        // lines still find their rows.
        if (i >= rows_.size() || digits.size() < 3)
            continue;
        const double lineMemory = rounded(field(line, 4, 6), 2);
        const double lineData = rounded(field(line, 12, 6), 1);
        QString &row = rows_[i];
        // The test works only while the row still ends at its mark, hence before the values are
        // appended. A second line for the same number therefore adds nothing to the sums.
        if (row.size() > 12 && row.endsWith(u'Y')) {
            memory += lineMemory;
            data += lineData;
            summed = true;
        }
        // Memory lands in columns 17 to 22 and data records in 25 to 30, where change reads them:
        // 1.25 and 3.5 become "001.25" and "0003.5".
        row = row.leftJustified(13) + QStringLiteral("   ") + vb::Format(lineMemory, u"000.00") + QStringLiteral("  ") +
              vb::Format(lineData, u"0000.0");
        start = i;
    }
    // When no selected row was matched, the totals keep their texts, which are blank after
    // loadCapacityValues.
    if (summed) {
        memoryText_ = vb::CStr(memory);
        dataText_ = vb::CStr(data);
    }
}

double CapacityCheck::memory() const { return vb::Val(memoryText_); }
double CapacityCheck::dataRecords() const { return vb::Val(dataText_); }

SelectionMessage CapacityCheck::select(QString &entry) { return change(entry, true); }
SelectionMessage CapacityCheck::deselect(QString &entry) { return change(entry, false); }

SelectionMessage CapacityCheck::toggleRow(int i, QString &entry) {
    if (i < 0 || i >= rows_.size())
        return {};
    // entry is overwritten with the number of the row, so that a toggle takes the same path as an
    // entered number. An index outside the rows leaves it untouched.
    entry = rows_.at(i).left(3);
    return change(entry, !isSelectedRow(rows_.at(i)));
}

// The totals are held as text with one decimal, and each change starts from that text: 12.34 plus
// 1.2 becomes "13.5". The parameters hide the methods of the same names, hence this->.
void CapacityCheck::addToTotals(double memory, double dataRecords, int sign) {
    memoryText_ = totalText(this->memory() + sign * memory);
    dataText_ = totalText(this->dataRecords() + sign * dataRecords);
}

SelectionMessage CapacityCheck::change(QString &entry, bool selecting) {
    // Handed to RunSelection, this does the work on row i: mark, totals and change log are updated
    // together, so that the three stay in step.
    const auto act = [&](int i, const FeatureEntry &checked) {
        // A row without capacity values counts 0.
        const QString &row = rows_.at(i);
        const double rowMemory = rounded(field(row, 17, 6), 2);
        const double rowData = rounded(field(row, 25, 6), 1);
        // Padding gives a ten-character row a column 13 to write to; a longer row is not cut, so
        // its values keep their columns.
        QString marked = row.leftJustified(13);
        marked[12] = selecting ? u'Y' : u' ';
        rows_[i] = marked;
        addToTotals(rowMemory, rowData, selecting ? 1 : -1);
        if (selecting)
            LogSelected(changes_, checked.digits);
        else
            LogDeselected(changes_, checked.digits);
    };
    const QString what = selecting ? QStringLiteral("trying to add this Feature to the list.")
                                   : QStringLiteral("trying to remove this Feature from the list.");
    return RunSelection(entry, mnemonics_, release_text_, rows_, &CapacityCheck::isSelectedRow, selecting, act,
                        what + QStringLiteral("\r\rCheck to ensure Feature number is valid."));
}

void CapacityCheck::apply(PackageGrid &grid, QStringList &ld22Changes) const {
    const QStringList lines = TrimmedChanges(changes_);
    for (const QString &line : lines) {
        // The digits follow a one-character sign: "-012" makes feature 12 available, and a line
        // with another sign marks it.
        const int n = vb::NearestWholeOf<int>(vb::Val(QStringView(line).mid(1)));
        grid.setState(n, line.startsWith(u'-') ? CellState::Available : CellState::Marked);
    }
    // A change that undoes one already listed removes it instead of adding a second: "-012"
    // against a listed "+012" leaves neither. A listed line with the same sign does not cancel.
    for (const QString &line : lines) {
        const QString digits = line.right(3);
        bool cancelled = false;
        for (qsizetype k = 0; k < ld22Changes.size(); ++k) {
            const QString other = ld22Changes.at(k).trimmed();
            if (other.right(3) == digits && !other.isEmpty() && other.at(0) != line.at(0)) {
                ld22Changes.removeAt(k);
                cancelled = true;
                break;
            }
        }
        if (!cancelled)
            ld22Changes.append(line);
    }
}

void CapacityCheck::printReport(platform::PagePrinter &printer, const ReportInfo &info) const {
    // Text at (x, y), inside the border: a value too long for it goes on under its start (as the
    // listing's header lines); a line that would pass the bottom goes to the top of the next page.
    const auto text = [&](double x, double y, const QString &value) {
        printer.moveTo(x, y);
        const QStringList pieces = HeaderLinePieces(printer, value, x);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (printer.currentY() + printer.lineHeight() > printer.height() - kListingBottom)
                AddNewPage(printer, info.border);
            printer.setCurrentX(i == 0 ? x : x + HeaderIndent(printer, value));
            printer.print(pieces.at(i));
        }
    };
    const auto rule = [&](int width, platform::LineStyle style) {
        printer.setDrawWidth(width);
        printer.setDrawStyle(style);
        const double y = printer.currentY() + 300;
        if (y > printer.height() - kListingBottom)
            AddNewPage(printer, info.border);
        else
            printer.line(300, y, 300 + printer.width() - 1100, y);
    };
    PrintTitle(printer, QStringLiteral("Courier"), info.version, platform::AppName() + QStringLiteral(" Capacity Report"),
               info.today);
    text(500, printer.currentY(), QStringLiteral("LD22 File Name : ") + OrFallback(info.ld22FilePath, QStringLiteral("Not Specified")));
    text(500, printer.currentY(), QStringLiteral("Generic        : ") + OrFallback(info.generic, QStringLiteral("Unable to Determine")));
    text(500, printer.currentY(), QStringLiteral("Site i.d.      : ") + OrFallback(info.siteId, QStringLiteral("Unable to Determine")));
    text(500, printer.currentY(),
         QStringLiteral("Media Type     : ") +
             (media_.trimmed().isEmpty() ? QStringLiteral("No Media Type Specified") : media_ + QStringLiteral("  Disk")));
    if (!info.customerName.trimmed().isEmpty())
        text(500, printer.currentY(), QStringLiteral("Customer Name  : ") + info.customerName);
    text(500, printer.currentY() + 50,
         QStringLiteral("Checking on Release ") + QString::number(release_) + QStringLiteral(" Data Values"));
    rule(6, platform::LineStyle::Solid);
    printer.setFontSize(12);
    text(500, printer.currentY() + 300, QStringLiteral("Feature Changes"));
    text(500, printer.currentY() - 100, QStringLiteral("_______________"));
    const QStringList lines = TrimmedChanges(changes_);
    if (lines.isEmpty()) {
        text(500, printer.currentY() + 300, QStringLiteral("No immediate changes applied for memory or Data Records"));
    } else {
        double y = printer.currentY() + 300;
        // Four changes go on a line, so nine take three lines. y is read back after each line
        // because text may have wrapped it or begun a new page.
        for (qsizetype i = 0; i < lines.size(); i += 4) {
            text(500, y, lines.mid(i, 4).join(QStringLiteral("   ")));
            y = printer.currentY();
        }
    }
    rule(2, platform::LineStyle::Dash);
    printer.setFontSize(12);
    const QString message = limitMessage();
    if (message.trimmed().isEmpty()) {
        printer.setFontSize(10);
        text(500, printer.currentY() + 400, QStringLiteral("There is no Memory or Data Record problems with this LD22 file"));
    } else {
        text(500, printer.currentY() + 400, message);
    }
    // The last page gets its border here, once its text is complete; at page breaks the flag goes
    // to AddNewPage.
    if (info.border)
        PrintBorder(printer);
    printer.endDoc();
}

}  // namespace ld22
