// The common-equipment loop table.
#include "analysis/census/CommonEquipment.h"

#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"

#include <QStringView>

#include <cmath>

namespace census {
namespace {

// The keywords that open a list wherever they stand.
constexpr QStringView kAlwaysKeywords[] = {u"PCM",  u"PR30", u"JDMI", u"TDS",  u"REMD", u"REMQ", u"REMO",
                                           u"CONF", u"DDCS", u"MISP", u"DTI2", u"PRI2", u"SUPF", u"SUPC",
                                           u"SUPL", u"TERQ", u"TERD", u"TERM", u"XCT",  u"D2LI"};
// The trunk keywords, keywords only in the digital-loop list.
constexpr QStringView kTrunkKeywords[] = {u"LINK", u"TRK", u"PRI"};
// A line holding one of these takes a three-character keyword.
constexpr QStringView kThreeCharacterMarks[] = {u"PRI ", u"PCM", u"TDS", u"XCT", u"TRK"};
// Keywords whose lines give their first number only.
constexpr QStringView kOneNumberKeywords[] = {u"TRK", u"PRI", u"LINK", u"D2LI"};

// Matches substrings, so a word also counts inside a longer one: "PRI" is found in "PRI2".
template <size_t N>
bool HoldsAny(const QString &line, const QStringView (&words)[N]) {
    for (QStringView word : words)
        if (line.contains(word))
            return true;
    return false;
}

// Compares the whole text, unlike HoldsAny, so the keyword "PRI2" is not taken for "PRI" and its
// lines give all their numbers.
template <size_t N>
bool IsOneOf(const QString &text, const QStringView (&words)[N]) {
    for (QStringView word : words)
        if (text == word)
            return true;
    return false;
}

using vb::IsDigit;

// The length test comes first and guards the indexing, since a text cut near the end of a line can
// be shorter than three characters.
bool IsThreeDigits(const QString &text) {
    return text.size() == 3 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]);
}

// The line parser: keeps the current keyword, the in-block and digital-loop flags, and the table
// with its spare element after the last record.
class CequParser {
public:
    // put() writes to element stored_ without a check, so there must be one element from the
    // start. Records of a table that is already filled are overwritten from index 0.
    explicit CequParser(std::vector<tLoop> &table) : table_(table) {
        if (table_.empty())
            table_.resize(1);
    }

    void parse(const QString &line, const QString &previous) {
        qsizetype first = 0;
        while (first < line.size() && line[first] == u' ')
            ++first;
        const QChar c1 = first < line.size() ? line[first] : QChar();
        const QChar c2 = first + 1 < line.size() ? line[first + 1] : QChar();
        // A mark and its number, as in "P 012" or "N012", also continue a list. "D2LI" has a digit
        // as its second character and would pass for such a mark, hence the exclusion.
        const bool continuation =
            !c1.isNull() && (IsDigit(c1) || ((c2 == u' ' || IsDigit(c2)) && !line.contains(u"D2LI")));
        if (inBlock_ && continuation) {
            scan(line, 1, true);
            return;
        }
        const bool always = HoldsAny(line, kAlwaysKeywords);
        const bool trunk = HoldsAny(line, kTrunkKeywords);
        const bool afterHeading = previous.contains(u"NUM") && previous.contains(u"DLOP");
        // Ends the list but leaves digitalLoops_ as it is, so a TRK line further down is still
        // taken as a keyword line.
        if (!always && !(trunk && (afterHeading || digitalLoops_))) {
            inBlock_ = false;
            return;
        }
        if (trunk && afterHeading)
            digitalLoops_ = true;
        else if (always)
            digitalLoops_ = false;
        inBlock_ = true;
        // "PRI 050" holds "PRI " and gives "PRI", while "PRI2 050" does not and keeps four
        // characters. The exact length matters because scan() compares the keyword as a whole.
        const qsizetype length = HoldsAny(line, kThreeCharacterMarks) ? 3 : 4;
        keyword_ = line.mid(first, length);
        // The 1-based position right after the keyword: with two leading blanks and "TERM", first
        // is 2 and the scan starts at 7.
        scan(line, first + 1 + length, false);
    }

    // Drops the spare element; a table without records keeps its element 0.
    void finish() {
        // Not reached when reading fails, so the table then still has its spare element.
        if (stored_ > 0)
            table_.resize(stored_);
    }

private:
    // The character at the 1-based position p, none outside the line.
    static QChar At(const QString &line, qsizetype p) { return p >= 1 && p <= line.size() ? line[p - 1] : QChar(); }

    static qsizetype SkipBlanks(const QString &line, qsizetype p) {
        while (p <= line.size() && line[p - 1] == u' ')
            ++p;
        return p;
    }

    // The numbers of a line from the 1-based position p.
    void scan(const QString &line, qsizetype p, bool pairRule) {
        // Positions are 1-based. Each turn takes one entry and moves p forward; trailing blanks
        // carry p past the end, neither branch applies, and the next turn returns.
        const qsizetype length = line.size();
        for (;;) {
            if (p >= length)
                return;
            p = SkipBlanks(line, p);
            const QChar c = At(line, p);
            if (IsDigit(c)) {
                const QString number = line.mid(p - 1, 3);
                p += 3;
                put(tLoop{keyword_, number, QStringLiteral(" ")}, pairRule && isPairSecond(number));
            } else if (p < length) {
                // For "P 012" the flag is "P" and the number "012". When no three digits follow, p
                // still moves on by three characters, so the scan cannot stall.
                const QString flag(c);
                p = SkipBlanks(line, p + 1);
                const QString number = line.mid(p - 1, 3);
                p += 3;
                if (IsThreeDigits(number))
                    put(tLoop{keyword_, number, flag}, false);
            }
            // For "TRK 050 24 ESF" this stops after 050, so the 24 of the next column is not taken
            // for a loop.
            if (IsOneOf(keyword_, kOneNumberKeywords))
                return;
        }
    }

    // The second loop of a D2LI pair: the previous record's number plus 2, leaving 2 when divided by 4.
    bool isPairSecond(const QString &number) const {
        // The test for no records also protects the stored_ - 1 index below.
        if (keyword_ != u"D2LI" || stored_ == 0)
            return false;
        const double value = vb::Val(number);
        const double previous = vb::Val(table_[stored_ - 1].LoopNo);
        // After 040, the number 042 is 40 + 2 and leaves 2, so it is dropped. Then 044 is compared
        // with 040, the last record kept, and is stored; 046 is dropped in turn.
        return value == previous + 2 && std::fmod(vb::RoundHalfEven(value), 4.0) == 2.0;
    }

    // The record goes into the spare element; a stored one gets a new spare after it.
    void put(tLoop record, bool overwritten) {
        // An overwritten record stays in the spare element without being counted: the next record
        // replaces it, or finish() cuts it off.
        table_[stored_] = std::move(record);
        if (overwritten)
            return;
        ++stored_;
        // Also shortens a table that came in longer, so the first record discards what an earlier
        // read left behind it.
        table_.resize(stored_ + 1);
    }

    std::vector<tLoop> &table_;
    // Number of records kept and, at the same time, the index of the spare element.
    size_t stored_ = 0;
    QString keyword_;
    bool inBlock_ = false;
    bool digitalLoops_ = false;
};

}  // namespace

void ReadCequBlock(vb::TextReader &file, const CequBlockRules &rules, std::vector<tLoop> &loops, int code) {
    CequParser parser(loops);
    QString previous;
    QString last;
    for (;;) {
        // Tests the line already parsed, so the closing line goes through the parser before the
        // block ends.
        if (rules.endsAfter(last) || file.atEnd())
            break;
        QString line;
        // A failed read is reported with the line before it, as the new one does not exist yet; a
        // failed parse is reported with the line itself.
        AtLine(code, u"CEQU", last, [&] { line = file.readLine(); });
        AtLine(code, u"CEQU", line, [&] { parser.parse(line, previous); });
        // Set after the parse, which needs the line before this one for the heading test.
        if (rules.keptAsPrevious(line))
            previous = line;
        last = std::move(line);
    }
    parser.finish();
}

}  // namespace census

namespace modFBPRls {

using platform::comperr::kCommonEquipment;

void GetCommonEquipment(const analysis::SectionIndex &index, std::vector<tLoop> &loops, bool noCequ, bool mped) {
    analysis::Reading(kCommonEquipment, [&] {
        // Done before the noCequ test, so loops of an earlier load never remain.
        loops.assign(1, tLoop{});
        if (noCequ)
            return;
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Cequ);
        if (!file)
            throw platform::ComponentError(kCommonEquipment, analysis::MarkerLine(analysis::SectionTag::Cequ) +
                                                                  QStringLiteral(" not found - unable to read Common Equipment data"));
        const census::CequBlockRules rules{
            [mped](const QString &line) {
                return mped ? line.contains(u"MCFN") || line.contains(u"MTYP") : line.contains(u"OVLY");
            },
            [](const QString &) { return true; }};
        census::ReadCequBlock(*file, rules, loops, kCommonEquipment);
    });
}

void ReadCommonEquipmentLD22(const QString &capture, std::vector<tLoop> &loops) {
    using platform::comperr::kRawCommonEquipment;
    analysis::Reading(kRawCommonEquipment, [&] {
        const QString missing = QStringLiteral("LD 22 not found - unable to read Common Equipment data");
        // The capture from the LD 22 line on, then past the line holding the word.
        auto openAfter = [&](const QString &word) -> std::optional<vb::TextReader> {
            // Each call opens its own reader from the top of the capture, so the search for MPED
            // is not affected by how far the search for CEQU ran.
            vb::TextReader file(capture);
            if (!modTools::GotoSection(file, {QStringLiteral("LD 22")}))
                throw platform::ComponentError(kRawCommonEquipment, missing);
            if (!modTools::GotoSection(file, {word}))
                return std::nullopt;
            return file;
        };
        std::optional<vb::TextReader> file = openAfter(QStringLiteral("CEQU"));
        if (!file)
            file = openAfter(QStringLiteral("MPED"));
        if (!file)
            return;
        // Blank lines are not kept as the previous line, so one between the "NUM ... DLOP" heading
        // and its first TRK line does not hide the heading.
        const census::CequBlockRules rules{
            [](const QString &line) { return line.contains(u"MTYP") || line.contains(u"OVLY"); },
            [](const QString &line) { return !line.trimmed().isEmpty(); }};
        census::ReadCequBlock(*file, rules, loops, kRawCommonEquipment);
    });
}

}  // namespace modFBPRls
