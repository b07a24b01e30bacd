// The pre-extraction readers: IPE shelves and the CNT matrix.
#include "ld22/PreExtraction.h"

#include "analysis/XpeListing.h"
#include "analysis/logfile/LogSections.h"
#include "ld22/RawReaders.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ModNonFBP {
namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

using vb::IsDigit;

// Reads the number that starts after the blanks at the 0-based position into target, digit by
// digit as a 16-bit value; the position ends just behind it. No digit there: "CNT Matrix Corrupted.".
void ReadNumber(const QString &line, qsizetype &at, int16_t &target) {
    while (at < line.size() && line[at] == u' ')
        ++at;
    if (at >= line.size() || !IsDigit(line[at]))
        throw ComponentError(comperr::kCntMatrix, QStringLiteral("CNT Matrix Corrupted."));
    for (; at < line.size() && line[at] != u' '; ++at)
        target = vb::CInt(vb::CStr(target) + line[at]);  // a non-digit: type mismatch; above 32767: overflow
}

// The shelf list; false when the file has no listing (empty, no XPEC or heading line, or that line last).
bool ReadShelfList(const QString &path, QStringList &shelves) {
    vb::TextReader file(path);
    if (file.size() == 0)
        return false;
    bool found = false;
    QString line;
    // The listing starts at its "XPEC" line or, where a release prints no XPEC word, at its heading
    // (the line holding the word "DIS").
    std::optional<std::vector<analysis::ListingWord>> heading;
    while (!found && !file.atEnd()) {
        line = file.readLine();
        heading = analysis::XpeHeading(line);
        found = line.toUpper().contains(u"XPEC") || heading;
    }
    if (!found || file.atEnd())
        return false;
    if (shelves.isEmpty())
        shelves.append(QString());
    // The enable/disable value is read as the controllers' listing of a load reads it: under the
    // heading's DIS where there is one, else at p + 27.
    while (!line.contains(u"REQ") && !file.atEnd()) {
        line = file.readLine();
        if (!vb::IsNumeric(line.trimmed().left(2))) {
            if (std::optional<std::vector<analysis::ListingWord>> words = analysis::XpeHeading(line))
                heading = std::move(words);
            continue;  // headings, prompts
        }
        qsizetype p = 0;
        while (p < line.size() && line[p] == u' ')
            ++p;
        const std::optional<analysis::XpeState> state = analysis::ReadXpeState(line, p, heading ? &*heading : nullptr);
        if (state && state->disabled)
            continue;
        shelves.last() = line.mid(p, 2);
        shelves.append(QString());
    }
    if (shelves.size() > 1)
        shelves.removeLast();
    return true;
}

}  // namespace

void ReadIpeShelves(const QString &path, QStringList &shelves, const QString &appTitle) {
    bool read = false;
    try {
        read = ReadShelfList(path, shelves);
    } catch (...) {
        read = false;
    }
    if (read)
        return;
    // The keyword that repeats a command per shelf then has no shelf to repeat it for.
    platform::Prompter::instance().message(QStringLiteral("Cannot identify list of IPE Shelves"), platform::Buttons::OK,
                                           platform::Icon::Critical, appTitle);
    shelves = QStringList(std::max<qsizetype>(shelves.size() + 1, 2), QString());
    shelves[1] = QStringLiteral("0");
}

void ReadCntMatrix(const QString &path, std::vector<tCntRow> &matrix) {
    platform::RaisingAs(comperr::kCntMatrix, {}, [&] {
        matrix.assign(1, tCntRow{});
        vb::TextReader file(path);
        if (!modTools::GotoSection(file, {QStringLiteral("FEAT|CUST")}))
            throw ComponentError(comperr::kCntMatrix, QStringLiteral("FEAT CUST not found - CNT Matrix Corrupted."));
        while (!file.atEnd()) {
            const QString line = file.readLine();
            if (EndsPrintout(line))
                break;  // the LD 81 output ends: a later SETS line is no matrix row
            const qsizetype sets = line.indexOf(u"SETS");
            if (sets < 0)
                continue;
            qsizetype at = sets + 4;
            ReadNumber(line, at, matrix.back().Sets);
            // Behind "CNT"; a row without it is read from its third character.
            at = line.indexOf(u"CNT") + 3;
            ReadNumber(line, at, matrix.back().Cnt);
            // At least a blank and one more character after the CNT number.
            if (at + 1 >= line.size())
                throw ComponentError(comperr::kCntMatrix, QStringLiteral("CNT Matrix Corrupted."));
            matrix.push_back(tCntRow{});
        }
        if (matrix.size() > 1)
            matrix.pop_back();
    });
}

}  // namespace ModNonFBP
