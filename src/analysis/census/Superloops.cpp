// The superloop and controller listings.
#include "analysis/census/Superloops.h"

#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "state/LoadContext.h"

#include <QStringView>

#include <optional>

namespace modFBPRls {

using platform::comperr::kControllers;
using platform::comperr::kSuperloops;

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A scan along one line, by 0-based position; past the end every character is none.
class Scan {
public:
    explicit Scan(const QString &line, qsizetype at = 0) : line_(line), at_(at) {}

    QChar here() const { return at_ < line_.size() ? line_[at_] : QChar(); }
    bool atEnd() const { return at_ >= line_.size(); }
    void next() { ++at_; }
    void skipBlanks() {
        while (here() == u' ')
            next();
    }
    qsizetype position() const { return at_; }
    // The characters up to the next blank or the end of the line.
    QString word() {
        const qsizetype start = at_;
        while (!atEnd() && here() != u' ')
            next();
        return line_.mid(start, at_ - start);
    }

private:
    const QString &line_;
    qsizetype at_;
};

// Reads the section to the line holding "REQ" (examined too), the next marker line or the end.
template <typename Handle>
void ReadListing(analysis::SectionReader &section, Handle &&handle) {
    QString last;
    while (!last.contains(u"REQ")) {
        std::optional<QString> line = section.nextLine();
        if (!line)
            return;
        handle(*line);
        last = std::move(*line);
    }
}

// The span of a range "a b" or "ab": b - a + 1, the characters converted only when counted.
int16_t ReadRange(Scan &scan, bool counted) {
    scan.skipBlanks();
    const QString a = scan.here();
    scan.next();
    scan.skipBlanks();
    const QString b = scan.here();
    scan.next();
    if (!counted)
        return 0;
    return vb::CInt(double(vb::CInt(b)) - vb::CInt(a) + 1);
}

tSuperloop ReadSuperloop(const QString &line) {
    tSuperloop record;
    qsizetype p = 0;
    while (p < line.size() && line[p] == u' ')
        ++p;
    record.SuperloopNo = vb::CInt(QStringView(line).mid(p, 3));
    Scan scan(line, p + 3);
    scan.skipBlanks();
    QString word = scan.word();
    const QString upper = word.toUpper();
    if (upper == u"LEFT" || upper == u"RIGHT" || upper == u"RGHT") {
        record.SupType = QStringLiteral("STD");
    } else {
        record.SupType = word;
        scan.skipBlanks();
        word = scan.word();
    }
    record.Side = word.left(1);
    scan.skipBlanks();

    // The first controller field: digits, or "-" for none.
    do {
        const QChar c = scan.here();
        if (IsDigit(c))
            record.Controllers1 += c;
        else if (c == u'-')
            record.Controllers1 = QStringLiteral("N/A");
        else
            throw platform::ComponentError(kSuperloops, QStringLiteral("LD 32 XPEC - Controller number missing for Superloop %1")
                                                            .arg(record.SuperloopNo));
        scan.next();
    } while (scan.here() != u' ');
    record.Count1 = ReadRange(scan, record.Controllers1 != u"N/A");

    // The second controller field: digits, "-" for none; any other character means no second range.
    scan.skipBlanks();
    if (scan.atEnd())
        throw census::LineFailure(kSuperloops, u"SUP", line,
                                  QStringLiteral("Second controller number missing for Superloop %1").arg(record.SuperloopNo));
    bool secondRange = true;
    while (!scan.atEnd() && scan.here() != u' ') {
        const QChar c = scan.here();
        if (IsDigit(c)) {
            record.Controllers2 += c;
        } else {
            record.Controllers2 = QStringLiteral("N/A");
            if (c != u'-') {
                record.Count2 = 0;
                secondRange = false;
            }
        }
        scan.next();
    }
    if (secondRange)
        record.Count2 = ReadRange(scan, record.Controllers2 != u"N/A");
    record.TotalCount = vb::CInt(double(record.Count1) + record.Count2);
    return record;
}

// The characters of a line from the 0-based position, as Mid gives them.
QString Field(const QString &line, qsizetype at, qsizetype length) { return at < line.size() ? line.mid(at, length) : QString(); }

// Where the controller type and the enable/disable value of a controller line stand, counted from
// the line's first non-blank character: by default seven characters at 19 and the value at 27.
struct ControllerColumns {
    qsizetype type = 19;
    qsizetype typeWidth = 7;
    qsizetype status = 27;
};

// The columns of the listing's heading "XPEC SEG SEG SEG SEG <type> DIS", when the line is one.
// Some releases print a narrower type field, so the value stands under "DIS" before position 27.
// The first segment column of the heading stands over the segments at 3 of a controller line.
std::optional<ControllerColumns> HeadingColumns(const QString &line) {
    struct Word {
        QString text;
        qsizetype at;
    };
    std::vector<Word> words;
    Scan scan(line);
    for (scan.skipBlanks(); !scan.atEnd(); scan.skipBlanks()) {
        const qsizetype at = scan.position();
        words.push_back({scan.word(), at});
    }
    if (words.size() != 7 || words[0].text != u"XPEC" || words[6].text != u"DIS")
        return std::nullopt;
    for (int j = 1; j <= 4; ++j)
        if (words[static_cast<size_t>(j)].text != u"SEG")
            return std::nullopt;
    const qsizetype segments = words[1].at;
    ControllerColumns columns;
    columns.type = 3 + words[5].at - segments;
    columns.status = 3 + words[6].at - segments;
    columns.typeWidth = columns.status - columns.type - 1;
    return columns;
}

}  // namespace

void GetSuperloops(const analysis::SectionIndex &index, std::vector<tSuperloop> &superloops, bool skip) {
    analysis::Reading(kSuperloops, [&] {
        superloops.assign(1, tSuperloop{});
        if (skip)
            return;
        analysis::SectionReader section(index, analysis::SectionTag::Sup, kSuperloops,
                                        QStringLiteral("read Superloop Information"));
        ReadListing(section, [&](const QString &line) {
            if (line.contains(u"VIRTUAL") || line.contains(u"PHANTOM"))
                return;
            if (!vb::IsNumeric(line.trimmed().left(3)))
                return;
            census::AtLine(kSuperloops, u"SUP", line, [&] {
                superloops.back() = ReadSuperloop(line);
                superloops.emplace_back();
            });
        });
    });
}

void GetControllers(const analysis::SectionIndex &index, std::vector<tIPEModule> &modules,
                    const std::vector<tSuperloop> &superloops, bool noXpe, bool noSup, LoadContext &context) {
    analysis::Reading(kControllers, [&] {
        if (noSup || noXpe)
            return;
        modules.assign(1, tIPEModule{});
        analysis::SectionReader section(index, analysis::SectionTag::Xpe, kControllers,
                                        QStringLiteral("read Conrollers informations"));
        ControllerColumns columns;
        ReadListing(section, [&](const QString &line) {
            if (const std::optional<ControllerColumns> heading = HeadingColumns(line))
                columns = *heading;
            if (!vb::IsNumeric(line.trimmed().left(2)))
                return;
            qsizetype p = 0;
            while (p < line.size() && line[p] == u' ')
                ++p;
            tIPEModule module;
            for (tIPECard &card : module.Cards)
                card.CardCode = QStringLiteral("UNEQUIPPED");
            module.Segment1 = module.Segment2 = module.Segment3 = module.Segment4 = QStringLiteral("   ");
            const QString number = Field(line, p, 2);
            const int controller = vb::IsNumeric(number) ? vb::CInt(number) : 0;
            QString *segments[] = {&module.Segment1, &module.Segment2, &module.Segment3, &module.Segment4};
            bool matched = false;
            for (int j = 0; j < 4; ++j) {
                const QString field = Field(line, p + 3 + 4 * j, 3);
                if (!vb::IsNumeric(field))
                    continue;
                *segments[j] = field;
                const double value = vb::Val(field);
                bool found = false;
                for (size_t i = 0; i + 1 < superloops.size(); ++i)
                    if (superloops[i].SuperloopNo == value)
                        found = true;
                if (!found)
                    throw platform::ComponentError(kControllers, QStringLiteral("Segment does not match Superloop"));
                matched = true;
            }
            const QString type = Field(line, p + columns.type, columns.typeWidth);
            module.ControllerType = type == QString(columns.typeWidth, u' ') ? QStringLiteral("UNKNOWN") : type;
            const QString status = Field(line, p + columns.status, 3);
            const bool disabled = status.left(3) == u"YES";
            if (status.left(2) != u"NO" && !disabled)
                throw platform::ComponentError(
                    kControllers, QStringLiteral("Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"));
            module.Usable = matched && !disabled;
            if (controller < 0)
                throw census::LineFailure(kControllers, u"XPE", line, QStringLiteral("Controller number out of range"));
            if (static_cast<size_t>(controller) >= modules.size())
                modules.resize(controller + 1);
            const bool usable = module.Usable;
            modules[controller] = std::move(module);
            if (!usable)
                context.addError(QStringLiteral("WARNING: IPE Module #%1%2\rThe module will be excluded from Trelvane calculations as it%3s contents cannot be identified.")
                                     .arg(controller)
                                     .arg(matched ? QStringLiteral(" is disabled.") : QStringLiteral(" has no Superloop assigned to it."))
                                     .arg(QChar(0x2019)));
        });
        for (tIPEModule &module : modules)
            module.ModuleType = QStringLiteral("STD");
    });
}

}  // namespace modFBPRls
