// The superloop and controller listings.
#include "analysis/census/Superloops.h"

#include "analysis/SectionReader.h"
#include "analysis/XpeListing.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "state/LoadContext.h"

#include <QStringView>

#include <algorithm>
#include <optional>
#include <vector>

namespace modFBPRls {

using platform::comperr::kControllers;
using platform::comperr::kSuperloops;

namespace {

using vb::IsDigit;

// A scan along one line, by 0-based position; past the end every character is none.
class Scan {
public:
    explicit Scan(const QString &line, qsizetype at = 0) : line_(line), at_(at) {}

    // The null character given past the end is not a blank. This stops skipBlanks at the end of
    // the line, but a loop that waits for a blank needs its own end test.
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
    // The line is held by reference, so it must outlive the scan; a temporary string must not be
    // passed.
    const QString &line_;
    qsizetype at_;
};

// Reads the section to the line holding "REQ" (examined too), the next marker line or the end.
template <typename Handle>
void ReadListing(analysis::SectionReader &section, Handle &&handle) {
    QString last;
    // The test looks at the line already handled, which is why the line moves into last after the
    // handler has seen it. The empty start value lets the first line through.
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
    // Each bound is a single character, so "0 3" and "03" both give 3 - 0 + 1 = 4. An uncounted
    // range still moves the scan over two characters but converts neither, so a missing range
    // after "-" cannot fail on a blank.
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
    // The number takes exactly three characters, and the scan starts right behind them.
    record.SuperloopNo = vb::CInt(QStringView(line).mid(p, 3));
    Scan scan(line, p + 3);
    scan.skipBlanks();
    QString word = scan.word();
    const QString upper = word.toUpper();
    // A side word in this place means the type was left out: "020 RGHT" gives type STD and side
    // "R", while "032 FIBR LEFT" gives type FIBR and side "L".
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
    // Even a superloop with one controller must show something here, usually "-"; a line ending
    // after the first range fails.
    if (scan.atEnd())
        throw census::LineFailure(kSuperloops, u"SUP", line,
                                  QStringLiteral("Second controller number missing for Superloop %1").arg(record.SuperloopNo));
    bool secondRange = true;
    // Unlike the first field, this one may be the last thing on the line, so the loop also stops
    // at the end. For "-" the range is still passed over, uncounted, and Count2 becomes 0.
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
    // For "020 RGHT 02 0 1 03 0 1" this is 2 + 2 = 4; with "01 0 3 -" it is 4 + 0 = 4.
    record.TotalCount = vb::CInt(double(record.Count1) + record.Count2);
    return record;
}

// The characters of a line from the 0-based position, as Mid gives them.
QString Field(const QString &line, qsizetype at, qsizetype length) { return at < line.size() ? line.mid(at, length) : QString(); }

}  // namespace

void GetSuperloops(const analysis::SectionIndex &index, std::vector<tSuperloop> &superloops, bool skip) {
    analysis::Reading(kSuperloops, [&] {
        // Old records go even when skip is set, so the caller is left with the one empty record.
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
                // The last record is the open one. If the line fails, the assignment does not
                // happen and the record stays empty; after a success a new open record follows,
                // and GetControllers relies on that when it leaves the last one out.
                superloops.back() = ReadSuperloop(line);
                superloops.emplace_back();
            });
        });
    });
}

void GetControllers(const analysis::SectionIndex &index, std::vector<tIPEModule> &modules,
                    const std::vector<tSuperloop> &superloops, bool noXpe, bool noSup, LoadContext &context) {
    analysis::Reading(kControllers, [&] {
        // This comes before the reset, so the module table keeps what it held.
        if (noSup || noXpe)
            return;
        modules.assign(1, tIPEModule{});
        analysis::SectionReader section(index, analysis::SectionTag::Xpe, kControllers,
                                        QStringLiteral("read Conrollers informations"));
        // The heading outlives the single line: it serves the controller lines after it until
        // another heading replaces it. Lines that are no heading leave it alone.
        std::optional<std::vector<analysis::ListingWord>> heading;
        ReadListing(section, [&](const QString &line) {
            if (!vb::IsNumeric(line.trimmed().left(2))) {
                if (std::optional<std::vector<analysis::ListingWord>> words = analysis::XpeHeading(line))
                    heading = std::move(words);
                return;
            }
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
                // The fields start 3, 7, 11 and 15 characters after the first non-blank one, each
                // three wide. In "01 016 016 016 016 STDXPEC NO" each of them reads "016".
                const QString field = Field(line, p + 3 + 4 * j, 3);
                if (!vb::IsNumeric(field))
                    continue;
                *segments[j] = field;
                // The comparison is by value, so "016" matches superloop 16. GetSuperloops must
                // therefore have filled the table first, or the first numbered segment fails.
                const double value = vb::Val(field);
                bool found = false;
                // Writing i + 1 < size leaves out the empty last record and also holds for an
                // empty table, where size() - 1 would wrap around.
                for (size_t i = 0; i + 1 < superloops.size(); ++i)
                    if (superloops[i].SuperloopNo == value)
                        found = true;
                if (!found)
                    throw platform::ComponentError(kControllers, QStringLiteral("Segment does not match Superloop"));
                matched = true;
            }
            const std::optional<analysis::XpeState> state = analysis::ReadXpeState(line, p, heading ? &*heading : nullptr);
            if (!state)
                throw platform::ComponentError(
                    kControllers, QStringLiteral("Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status"));
            module.ControllerType = state->type;
            // An unknown segment has already failed, so matched is false just when no segment
            // field held a number.
            module.Usable = matched && !state->disabled;
            if (controller < 0)
                throw census::LineFailure(kControllers, u"XPE", line, QStringLiteral("Controller number out of range"));
            // The controller number is the index: controller 5 as the first line gives 6 records,
            // 0 to 4 empty. Lines may come in any order, and a repeated number replaces the
            // earlier record.
            if (static_cast<size_t>(controller) >= modules.size())
                modules.resize(controller + 1);
            // The flag is taken before the record is moved into the table.
            const bool usable = module.Usable;
            modules[controller] = std::move(module);
            // A missing superloop wins over the disabled state: a module with both gets the "no
            // Superloop" text. The load goes on after the warning.
            if (!usable)
                context.addError(QStringLiteral("WARNING: IPE Module #%1%2\rThe module will be excluded from Trelvane calculations as it%3s contents cannot be identified.")
                                     .arg(controller)
                                     .arg(matched ? QStringLiteral(" is disabled.") : QStringLiteral(" has no Superloop assigned to it."))
                                     .arg(QChar(0x2019)));
        });
        // This waits until the listing is read, so that the records added by resizing for skipped
        // numbers get the type too.
        for (tIPEModule &module : modules)
            module.ModuleType = QStringLiteral("STD");
    });
}

}  // namespace modFBPRls
