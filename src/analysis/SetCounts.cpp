// The set-count readers of the LD 81 CNT printout and the telephone totals.
#include "analysis/SetCounts.h"

#include "analysis/SectionReader.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace modFBPRls {
namespace {

namespace comperr = platform::comperr;

constexpr int kRows = static_cast<int>(kSetCountRows.size());

// The matrix test's own text for a missing marker.
vb::TextReader OpenForMatrixTest(const analysis::SectionIndex &index) {
    std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Cnt);
    if (!file)
        throw platform::ComponentError(comperr::kCheckCntMatrix,
                                       analysis::MarkerLine(analysis::SectionTag::Cnt) +
                                           QStringLiteral(" not found - unable repair CNT Matrix"));
    return std::move(*file);
}

// The header line holds "FEAT" and "CUST" as written; GetSetCounts looks for them in any case.
bool IsHeader(const QString &line) { return line.contains(u"FEAT") && line.contains(u"CUST"); }

// Reads up to the header, testing for the end of the file before each read; the last line read
// (empty when none was) when there is no header.
QString ReadToHeader(vb::TextReader &file) {
    QString line;
    while (!file.atEnd()) {
        line = file.readLine();
        if (IsHeader(line))
            break;
    }
    return line;
}

bool StartsWithDigit(const QString &text) { return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9'; }

// The numeric value of a count text.
double Count(const tSetCount &row, int column) { return vb::Val(row.Counts[static_cast<size_t>(column)]); }

// The position of a label among the ten Counts, or -1.
int CountsPosition(const QString &label) {
    for (int i = 0; i < static_cast<int>(kSetCountColumns.size()); ++i)
        if (label == kSetCountColumns[static_cast<size_t>(i)])
            return i;
    return -1;
}

// A row's counts: the numeric value of each blank-separated word after the first "CNT", at most
// `columns`. The row ends at a word that is not a number, or where its numbers end. A word too
// long to be a number at all raises overflow (6).
QList<double> RowCounts(const QString &text, qsizetype columns) {
    QList<double> counts;
    QString rest = text;
    while (counts.size() < columns) {
        const int blank = vb::InStr(rest, u" ");
        if (blank == 0) {
            counts.append(vb::Val(rest));
            break;
        }
        counts.append(vb::Val(vb::Left(rest, blank - 1)));
        rest = vb::Trim(vb::Mid(rest, blank + 1));
        if (!StartsWithDigit(rest))
            break;
    }
    return counts;
}

// The counts after a row's "CNT", or an empty text when the line holds none.
QString CountsText(const QString &line) {
    const int cnt = vb::InStr(vb::UCase(line), u"CNT");
    return cnt ? vb::Trim(vb::Mid(line, cnt + 3)) : QString();
}

// A row's counts added to its cells; the columns it lacks get nothing from it. The cells are
// Integer: each sum is stored as an assignment stores it (nearest, a half to the even neighbour;
// overflow (6) beyond -32768..32767).
void AddCounts(const QString &text, std::vector<int16_t> &cells) {
    const QList<double> counts = RowCounts(text, static_cast<qsizetype>(cells.size()));
    for (qsizetype c = 0; c < counts.size(); ++c) {
        int16_t &cell = cells[static_cast<size_t>(c)];
        cell = vb::NearestWholeOf<int16_t>(cell + counts[c]);
    }
}

const QString kCorruptMatrix = QStringLiteral("CNT matrix (LD 81) is corrupted - Unable to read sets configuration");

}  // namespace

void CheckCNTMatrix(const analysis::SectionIndex &index) {
    analysis::Reading(comperr::kCheckCntMatrix, [&] {
        int reference = 0;
        {
            vb::TextReader file = OpenForMatrixTest(index);
            QString line;
            do
                line = file.readLine();
            while (!file.atEnd() && !IsHeader(line));
            // The header and the four lines after it give the length every matrix line must near.
            reference = vb::Len(line);
            for (int i = 0; i < 4; ++i)
                reference = std::max(reference, vb::Len(file.readLine()));
        }
        vb::TextReader file = OpenForMatrixTest(index);
        QString line = ReadToHeader(file);
        // The line read when the file reaches its end is not tested.
        while (!line.contains(u"NACT") && !file.atEnd()) {
            if (vb::Len(line) < reference - 3)
                throw platform::ComponentError(comperr::kCheckCntMatrix, kCorruptMatrix);
            // Every count must read as a number (line noise can glue digits into one too long).
            const QString counts = CountsText(line);
            if (StartsWithDigit(counts)) {
                try {
                    RowCounts(counts, counts.size());
                } catch (const platform::VbError &) {
                    throw platform::ComponentError(comperr::kCheckCntMatrix, kCorruptMatrix);
                }
            }
            line = file.readLine();
        }
    });
}

void GetCNTFormat(const analysis::SectionIndex &index, int16_t &customers, std::vector<tSetCount> &setCounts) {
    analysis::Reading(comperr::kCntFormat, [&] {
        QList<int16_t> numbers;
        // The matrix is found by its header and ends at its "NACT" line: the reading may run past
        // the section's end.
        analysis::SectionReader section(index, analysis::SectionTag::Cnt, comperr::kCntFormat,
                                        QStringLiteral("determine CFN Matrix format / Number of users"));
        vb::TextReader &file = section.file();
        const int headerLength = vb::Len(ReadToHeader(file));
        while (!file.atEnd()) {
            QString line = file.readLine();
            if (vb::UCase(line).contains(u"NACT"))
                break;
            if (vb::Len(line) < headerLength - 5)
                line += file.readLine();  // a row wrapped onto two lines
            const int16_t customer = vb::CInt(vb::Val(vb::Trim(vb::Mid(line, 6, 10))));
            if (!numbers.contains(customer))
                numbers.append(customer);
        }
        customers = static_cast<int16_t>(numbers.size());
        setCounts.assign(kRows, tSetCount{});
        // Without a customer row there is nothing to count: zero counts would pass for a system
        // without telephones.
        if (numbers.isEmpty())
            throw platform::ComponentError(
                comperr::kCntFormat,
                QStringLiteral("CNT matrix (LD 81) holds no customer rows - unable to determine count of telephones equipped"));
    });
}

void GetSetCounts(const analysis::SectionIndex &index, int customers, std::vector<tSetCount> &setCounts,
                  bool &cnaaFound) {
    analysis::Reading(comperr::kSetCounts, [&] {
        analysis::SectionReader section(index, analysis::SectionTag::Cnt, comperr::kSetCounts,
                                        QStringLiteral("determine count of telephones equipped"));
        vb::TextReader &file = section.file();
        std::optional<QString> header;
        while (!file.atEnd()) {
            const QString line = file.readLine();
            const QString upper = vb::UCase(line);
            if (upper.contains(u"FEAT") && upper.contains(u"CUST")) {
                header = line;
                break;
            }
        }
        // Without a header the matrix has no columns to map.
        if (!header)
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        const QStringList labels =
            vb::Trim(vb::Mid(*header, vb::InStr(vb::UCase(*header), u"CUST") + 5)).split(u' ', Qt::SkipEmptyParts);

        // One column per label, fourteen rows; Integer sums.
        std::vector<std::vector<int16_t>> matrix(kRows, std::vector<int16_t>(static_cast<size_t>(labels.size()), 0));
        setCounts.resize(kRows);
        for (int r = 0; r < kRows; ++r)
            setCounts[static_cast<size_t>(r)].Feature = kSetCountRows[static_cast<size_t>(r)].toString();

        for (int customer = 1; customer <= customers; ++customer) {
            for (int n = 0; n < kRows; ++n) {
                const QString line = file.readLine();
                const QString key = vb::UCase(vb::Trim(vb::Left(line, 5)));
                const auto row = std::find(kSetCountRows.begin(), kSetCountRows.end(), key);
                if (key == u"CNAA")
                    cnaaFound = true;
                if (row == kSetCountRows.end())
                    break;  // the block ends; the next line starts the next customer's
                const QString counts = CountsText(line);
                if (!StartsWithDigit(counts))
                    break;
                AddCounts(counts, matrix[static_cast<size_t>(row - kSetCountRows.begin())]);
            }
        }

        for (int r = 0; r < kRows; ++r) {
            tSetCount &row = setCounts[static_cast<size_t>(r)];
            row.Counts.fill(QStringLiteral("0"));
            for (qsizetype c = 0; c < labels.size(); ++c) {
                const int position = CountsPosition(labels[c]);
                if (position >= 0)
                    row.Counts[static_cast<size_t>(position)] = QString::number(matrix[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            }
        }

        // The voice row from all sets less the data sets when the matrix gives it no total.
        constexpr size_t kSets = 1, kDta = 2, kVce = 3, kTotal = 9;
        if (vb::Val(setCounts[kVce].Counts[kTotal]) == 0) {
            for (size_t c = 0; c < kSetCountColumns.size(); ++c)
                setCounts[kVce].Counts[c] = vb::CStr(vb::Val(setCounts[kSets].Counts[c]) - vb::Val(setCounts[kDta].Counts[c]));
        }
    });
}

void CheckMultipleCustomers(const std::vector<tSetCount> &setCounts, int customers, const QString &releaseIssue) {
    analysis::Reading(comperr::kMultipleCustomers, [&] {
        if (setCounts.size() < static_cast<size_t>(kRows))
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        constexpr int kDcs = 7, kLastSummedRow = 12;  // ACD to CNAA; VSIT is not summed
        double dcs = 0;
        for (int r = 0; r <= kLastSummedRow; ++r)
            dcs += Count(setCounts[static_cast<size_t>(r)], kDcs);
        const double release = vb::Val(vb::Left(releaseIssue, 5));
        if (release >= 25 && release < 25.4 && vb::CLng(dcs) > 0 && customers > 1)
            throw platform::ComponentError(
                comperr::kMultipleCustomers,
                QStringLiteral("ERROR: Multiple customers configuration identified. Trelvane cannot calculate the "
                               "Wireless and Wireless Visitors ISM from this LOG file. \r"
                               "Please, contact your Regional Kalvor Networks Culmeray Support contact"));
    });
}

void ComputeSetTotals(LoadState &state, bool showWarning, LoadContext &context) {
    analysis::Reading(comperr::kSetTotals, [&] {
        const std::vector<tSetCount> &t = state.sets.gaSetCounts;
        if (t.size() < static_cast<size_t>(kRows))
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        enum Row { ACD, SETS, DTA, VCE, AGTA, WRLS, VMA, MMA, FLXA, DCFW, CNUA, CNUS, CNAA, VSIT };
        enum Column { ZT4, C500, C2500, C8400, C5270, C7400, C6500, DCS, ISET, TOTAL };
        auto at = [&](Row row, Column column) { return Count(t[row], column); };
        auto digital = [&](Row row) {
            return at(row, ZT4) + at(row, C8400) + at(row, C5270) + at(row, C7400) + at(row, C6500);
        };
        SetsIsm &s = state.sets;
        // clang-format off
        s.giDigitalVoiceSets     = vb::CLng(digital(VCE) - digital(ACD));
        s.giAcdDigitalSets       = vb::CLng(digital(ACD));
        s.giMailAgents           = vb::CLng(at(VMA, TOTAL));
        s.giPilotAgents          = vb::CLng(at(MMA, TOTAL));
        s.giAnalogueSets         = vb::CLng(at(SETS, C500) + at(SETS, C2500) - at(AGTA, TOTAL) - at(WRLS, C500) - at(WRLS, C2500));
        s.giAcdAnalogueSets      = vb::CLng(at(AGTA, TOTAL));
        s.giAnalogueWirelessSets = vb::CLng(at(WRLS, C500) + at(WRLS, C2500));
        s.giClassSets            = vb::CLng(at(CNUA, TOTAL) + at(CNUS, TOTAL) + at(CNAA, TOTAL));
        s.giWirelessVisitors     = vb::CLng(at(VSIT, TOTAL));
        s.giDcsWirelessSets      = vb::CLng(at(WRLS, DCS));
        s.giIpSets               = vb::CLng(at(VCE, ISET));
        s.giAcdIpSets            = vb::CLng(at(ACD, ISET));
        // clang-format on

        const QString release = vb::Left(state.identity.gsReleaseIssue, 5);
        if (showWarning && (release == u"25.30" || release == u"25.15") &&
            state.control.gsOperationDescription.contains(u"Upgrade to") && s.giIpSets > 0) {
            platform::MessageRequest box;
            box.title = state.env.gsAppTitle + QStringLiteral(" - IP Set configuration");
            box.text = QStringLiteral("Please check patches QPTR71855/78843 and QPTR 78204 are installed on the Quorvel1\r"
                                      "This will ensure accurate ISM calculation");
            box.buttons = platform::Buttons::OK;
            box.icon = platform::Icon::Exclamation;
            platform::Prompter::instance().message(box);
            context.addError(
                QStringLiteral("WARNING: IP Set configuration requires patches QPTR71855/78843 and QPTR78204 installed"));
        }
    });
}

}  // namespace modFBPRls
