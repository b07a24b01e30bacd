// The cards with unconfigured voice units.
#include "analysis/census/UnconfiguredUnits.h"

#include "analysis/census/LineFailure.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/vb/TextFile.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace modFBPRls {
namespace {

using platform::ComponentError;
using platform::comperr::kUnconfiguredUnits;

const QString kUnable = QStringLiteral(" - Unable to identify any unconfigured units");

// Fields 4, 5 and 6 of a unit line: blank-separated after trimming; the last field of the line,
// which no blank follows, and those behind it read as empty.
struct UnitFields {
    QString loop;
    QString half;
    QString card;
};

UnitFields FieldsOf(const QString &line) {
    const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    auto field = [&](qsizetype n) { return n < words.size() ? words[n - 1] : QString(); };
    return UnitFields{field(4), field(5), field(6)};
}

bool IsUnitLine(const QString &line) {
    return line.contains(u"TYPE") && !line.contains(u"VIRTUAL") && !line.contains(u"PHANTOM");
}

class UnitLists {
public:
    UnitLists(const QString &path, const analysis::SectionIndex *index) : file_(analysis::OpenPrepared(path, index)) {}

    void read() {
        const QString lists = QStringLiteral("LD 83 LUU or LD 20 LUVU not found") + kUnable;
        requireMore(lists);
        QString line = readLine(QString());
        line = scan(line, [](const QString &l) { return l.contains(u"LUU") || l.contains(u"LUVU"); }, lists);
        const QString list500 = QStringLiteral("List of unit type 500 not found") + kUnable;
        requireMore(list500);
        line = scan(line, [](const QString &l) { return l.contains(u"500"); }, list500);
        const QString heading500 = QStringLiteral("TN heading of the unit type 500 list not found") + kUnable;
        requireMore(heading500);
        line = scan(line, [](const QString &l) { return l.contains(u"TN"); }, heading500);
        requireMore(QStringLiteral("LD 83 - Unable to identify any unconfigured units"));

        // The first list, from its heading on.
        while (!line.contains(u"REQ") && !file_.atEnd()) {
            keep(line, first_);
            line = readLine(line);
        }
        line = scan(line, [](const QString &l) { return l.contains(u"TN"); },
                    QStringLiteral("TN heading of the unit type 2000 list not found") + kUnable);
        requireMore(QStringLiteral("LD 20 LUVU 2000 - Unable to identify any unconfigured unit"));
        // The second list, after its heading.
        line = readLine(line);
        while (!line.contains(u"REQ") && !file_.atEnd()) {
            keep(line, second_);
            line = readLine(line);
        }
        file_.close();
    }

    const std::vector<UnitFields> &first() const { return first_; }
    const std::vector<UnitFields> &second() const { return second_; }

private:
    QString readLine(const QString &after) {
        QString line;
        census::AtLine(kUnconfiguredUnits, u"LUVU", after, [&] { line = file_.readLine(); });
        return line;
    }

    // From the current line on (itself included), the first line that passes the test; running
    // off the file is the failure named.
    QString scan(QString line, const std::function<bool(const QString &)> &test, const QString &missing) {
        while (!test(line)) {
            if (file_.atEnd())
                throw ComponentError(kUnconfiguredUnits, missing);
            line = readLine(line);
        }
        return line;
    }

    void requireMore(const QString &missing) {
        if (file_.atEnd())
            throw ComponentError(kUnconfiguredUnits, missing);
    }

    static void keep(const QString &line, std::vector<UnitFields> &list) {
        if (IsUnitLine(line))
            list.push_back(FieldsOf(line));
    }

    vb::TextReader file_;
    std::vector<UnitFields> first_;
    std::vector<UnitFields> second_;
};

// Appends the cards of one list, looking for an equal TN from row `from` on (the empty last row
// included, so an empty TN never gives a row).
void AddCards(state::Array2D<QString> &table, const std::vector<UnitFields> &units, const QString &list, bool small,
              int from) {
    for (const UnitFields &unit : units) {
        const QString tn = small ? unit.loop : unit.loop + u' ' + unit.half + u' ' + unit.card;
        const int last = table.ubound(2);
        bool seen = false;
        for (int row = from; row <= last && !seen; ++row)
            seen = table(kUnitTnColumn, row) == tn;
        if (seen)
            continue;
        table(kUnitListColumn, last) = list;
        table(kUnitTnColumn, last) = tn;
        table.redim(kUnitLastColumn, last + 1, true);
    }
}

}  // namespace

void GetUnconfiguredUnits(const QString &path, state::Array2D<QString> &table, const QString &systemClass,
                          int16_t secondList, const analysis::SectionIndex *index) {
    platform::RaisingAs(kUnconfiguredUnits, {}, [&] {
        table.redim(kUnitLastColumn, 0);
        UnitLists lists(path, index);
        lists.read();
        const bool small = systemClass.contains(u"34");
        AddCards(table, lists.first(), QStringLiteral("500"), small, 0);
        if (secondList == 0)
            AddCards(table, lists.second(), QStringLiteral("2000"), small, table.ubound(2));
    });
}

}  // namespace modFBPRls
