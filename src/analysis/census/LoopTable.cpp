// The per-loop usage table and the loop summary.
#include "analysis/census/LoopTable.h"

#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "analysis/SectionReader.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TextFile.h"

#include <QStringView>

#include <algorithm>
#include <optional>

namespace modFBPRls {

using platform::comperr::kLoopSummary;
using platform::comperr::kLoopTable;
using platform::comperr::kNetworkGroups;
using platform::comperr::kSpareLoops;
using platform::comperr::kSpareSlots;

namespace {

// Turns a large system's printout and loop list into one text key per loop number, then counts
// those keys. The table of 256 entries is the state the steps share: missing shelves are keyed
// first, configured loops are laid over them, entries still empty are turned into spares, and the
// summary counts the result. Each step reads what the one before left, an empty entry meaning "not
// used so far", so marking spares before the loops are entered would make used loops look free.
// The NOSHELF keys decide how a loop on a missing shelf is treated.
constexpr int kLastLoop = 255;
constexpr int kLoopCount = kLastLoop + 1;
const QString kNoShelf = QStringLiteral("NOSHELF");

bool HoldsAny(const QString &line, std::initializer_list<QStringView> words) {
    for (QStringView word : words)
        if (line.contains(word))
            return true;
    return false;
}

bool IsOneOf(const QString &text, std::initializer_list<QStringView> words) {
    for (QStringView word : words)
        if (text == word)
            return true;
    return false;
}

QString OutOfRangeText() { return QStringLiteral("Loop number configured out of the range 0-%1").arg(kLastLoop); }

// Writes the key into entries n .. n+count-1; a group running past the table fails with the
// out-of-range text instead of the run time's bare subscript error.
void Write(QStringList &usage, int n, int count, const QString &key) {
    // Tested before the first write, so a group that does not fit leaves the table untouched. With
    // 256 entries, a group of four fits at 252 (252 + 3 = 255) and fails at 253.
    if (n < 0 || n + count - 1 >= usage.size())
        throw platform::ComponentError(kLoopTable, OutOfRangeText());
    for (int i = n; i < n + count; ++i)
        usage[i] = key;
}

// The count given to Write is the number of loop numbers the type takes up: four for a superloop
// type, two for MISP and XCT, one for the rest. Several types share one key, so TERD, TERM and
// TERQ are all counted as ENET later. A type not listed here leaves the table as it is.
void EnterUnflagged(QStringList &usage, const tLoop &loop, int n) {
    const QString &type = loop.LoopType;
    if (IsOneOf(type, {u"TERD", u"TERM", u"TERQ"}))
        Write(usage, n, 1, QStringLiteral("ENET"));
    else if (IsOneOf(type, {u"REMO", u"REMD", u"REMQ"}))
        Write(usage, n, 1, QStringLiteral("REM"));
    else if (IsOneOf(type, {u"SUPL", u"SUPC", u"SUPF", u"D2LI"}))
        Write(usage, n, 4, type);
    else if (IsOneOf(type, {u"MISP", u"XCT"}))
        Write(usage, n, 2, type);
    else if (IsOneOf(type, {u"CONF", u"TDS"})) {
        // A CONF at loop 30 gives entry 30 the key CONF and entry 31 SPARECONF. Both are written
        // as spare first, then the first one is overwritten. With the flag "*" nothing is entered,
        // so an entry set by an earlier loop stays.
        if (loop.Flag != u"*") {
            Write(usage, n, 2, QStringLiteral("SPARE") + type);
            usage[n] = type;
        }
    } else if (IsOneOf(type, {u"TRK", u"LINK"}))
        Write(usage, n, 1, QStringLiteral("DTI"));
    else if (IsOneOf(type, {u"PRI2", u"DTI2", u"DDCS", u"PRI", u"JDMI", u"PR30", u"PCM"}))
        Write(usage, n, 1, type);
}

// Reads usage[n] without a range test of its own, so the caller must have checked n. Types other
// than the terminal loops and SUPL cannot be phantom and fail.
void EnterFlagged(QStringList &usage, const tLoop &loop, int n) {
    const bool noShelf = usage[n] == kNoShelf;
    if (IsOneOf(loop.LoopType, {u"TERD", u"TERM", u"TERQ"})) {
        usage[n] = noShelf ? QStringLiteral("NOSHELF*P") : QStringLiteral("PHANTOM");
    } else if (loop.LoopType == u"SUPL") {
        const bool isVirtual = loop.Flag == u"V";
        const QString key = noShelf ? (isVirtual ? QStringLiteral("NOSHELF*V") : QStringLiteral("NOSHELF*P"))
                                    : (isVirtual ? QStringLiteral("VIRTUAL") : QStringLiteral("PHANTOM"));
        // The key chosen from the first entry goes to all four loops of the superloop.
        Write(usage, n, 4, key);
    } else {
        throw platform::ComponentError(kLoopTable, QStringLiteral("PHANTOM detected on ") + loop.LoopType + QStringLiteral(" Loop"));
    }
}

// The keys that take a single loop number and so can leave the other half of their pair free. SUPL
// or XCT are absent because they fill whole pairs, CONF and TDS because their spare half is
// already written when the loop is entered.
const QStringList kSpareable = {QStringLiteral("ENET"), QStringLiteral("PRI2"), QStringLiteral("DTI2"),
                                QStringLiteral("DDCS"), QStringLiteral("REM"),  QStringLiteral("DTI"),
                                QStringLiteral("PRI"),  QStringLiteral("JDMI"), QStringLiteral("PHANTOM"),
                                QStringLiteral("PR30"), QStringLiteral("PCM")};

int16_t Rounded(double value) { return vb::CInt(vb::RoundHalfEven(value)); }

}  // namespace

void GetNetworkGroups(const analysis::SectionIndex &index, QStringList &usage, int16_t &maxLoops) {
    analysis::Reading(kNetworkGroups, [&] {
        usage = QStringList();
        for (int i = 0; i < kLoopCount; ++i)
            usage << QString();
        // Starts at the full 256 and drops by 16 for each missing shelf, so six missing shelves
        // leave 160.
        maxLoops = kLoopCount;
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Pers);
        if (!file)
            throw platform::ComponentError(kNetworkGroups, analysis::MarkerLine(analysis::SectionTag::Pers) +
                                                                QStringLiteral(" not found - unable to establish Networks groups configuration"));
        const QString marker = analysis::EndMarkerLine();
        // The file is read forward once, so the shelves are looked for in ascending order. This
        // also keeps "STAT PER 1", which is part of "STAT PER 10", from meeting the later shelf
        // first.
        for (int shelf = 0; shelf < 16; ++shelf) {
            const QString search = QStringLiteral("STAT PER %1").arg(shelf);
            if (!modTools::GotoSection(*file, {search}))
                throw platform::ComponentError(
                    kNetworkGroups, search + QStringLiteral(" not found - unable to establish Network group configuration"));
            QString line = file->readLine();
            while (!file->atEnd() && !HoldsAny(line, {marker, u"NPR", u"UNEQ", u"DSBL", u"ENBL"}))
                line = file->readLine();
            const QString status = line.toUpper();
            // DSBL alone is not enough: a disabled shelf counts as present only if it is reported
            // as responding, and "NOT RESPONDING" holds that word too, hence the test for NOT.
            const bool present = status.contains(u"ENBL") ||
                                 (status.contains(u"DSBL") && status.contains(u"RESPONDING") && !status.contains(u"NOT"));
            if (present)
                continue;
            for (int i = 16 * shelf; i < 16 * shelf + 16; ++i) {
                usage[i] = kNoShelf;
                --maxLoops;
            }
        }
    });
}

void BuildLoopTable(const std::vector<tLoop> &loops, QStringList &usage, bool noCequ) {
    analysis::Reading(kLoopTable, [&] {
        if (noCequ)
            return;
        const int upper = static_cast<int>(usage.size()) - 1;
        for (const tLoop &loop : loops) {
            if (loop.LoopType.isEmpty())
                continue;
            const double value = vb::Val(loop.LoopNo);
            const bool flagged = IsOneOf(loop.Flag, {u"C", u"N", u"P", u"V"});
            // A flagged loop beyond the table is passed over without an error, whereas an
            // unflagged one there stops the reading.
            if (value > upper) {
                if (flagged)
                    continue;
                throw platform::ComponentError(kLoopTable, OutOfRangeText());
            }
            const double rounded = vb::RoundHalfEven(value);
            // Written as a negated "in range" so that a value that compares false with everything
            // is refused too. It also catches negative numbers, before the value is used as an
            // index.
            if (!(rounded >= 0 && rounded <= upper))
                throw platform::ComponentError(kLoopTable, OutOfRangeText());
            const int n = vb::NearestWholeOf<int>(value);
            if (flagged) {
                EnterFlagged(usage, loop, n);
                continue;
            }
            // Only unflagged loops get here, as phantom and virtual loops may lie on a missing
            // shelf. The entry is changed before the throw, so the table keeps a trace of the
            // offending loop.
            if (usage[n] == kNoShelf) {
                usage[n] = QStringLiteral("NOSHELF*D");
                throw platform::ComponentError(
                    kLoopTable, QStringLiteral("Loop number %1 configured out of the appropriate range\r"
                                               "You must remove this Loop from the configuration and re-extract a LOG file")
                                    .arg(n));
            }
            EnterUnflagged(usage, loop, n);
        }
    });
}

void MarkSpareLoops(QStringList &usage, bool noCequ) {
    analysis::Reading(kSpareLoops, [&] {
        if (noCequ)
            return;
        const qsizetype pairs = usage.size() / 2;
        for (qsizetype i = 0; i < pairs; ++i) {
            // References into the table, so assigning to a or b changes the entry itself. With
            // ENET at 40 and nothing at 41, entry 41 becomes SPAREENET; with both empty, both
            // become SPARESLOT.
            QString &a = usage[2 * i];
            QString &b = usage[2 * i + 1];
            if (b.isEmpty()) {
                if (kSpareable.contains(a))
                    b = QStringLiteral("SPARE") + a;
                else if (a.isEmpty())
                    a = b = QStringLiteral("SPARESLOT");
            } else if (a.isEmpty() && kSpareable.contains(b)) {
                a = QStringLiteral("SPARE") + b;
            }
        }
    });
}

void MarkSpareSlots(QStringList &usage, bool noCequ) {
    analysis::Reading(kSpareSlots, [&] {
        if (noCequ)
            return;
        const qsizetype positions = usage.size() / 4;
        // Testing the first loop of each pair is enough, because SPARESLOT is always given to both
        // loops of a pair. Only the first entry is renamed: a free superloop position counts as
        // one SPARESLOOP and three SPARESLOT, still four spare loops in total.
        for (qsizetype i = 0; i < positions; ++i)
            if (usage[4 * i] == u"SPARESLOT" && usage[4 * i + 2] == u"SPARESLOT")
                usage[4 * i] = QStringLiteral("SPARESLOOP");
    });
}

const QStringList &LoopSummaryKeys() {
    // The order is fixed: the summary picks rows by number, such as 6 for XCT, 26 for SPARETDS, 31
    // for SPARESLOOP and 34 to 36 for the NOSHELF keys. A key inserted or moved here means
    // changing those numbers too.
    static const QStringList keys = {
        QStringLiteral("ENET"),      QStringLiteral("REM"),       QStringLiteral("SUPL"),       QStringLiteral("SUPC"),
        QStringLiteral("SUPF"),      QStringLiteral("DDCS"),      QStringLiteral("XCT"),        QStringLiteral("TDS"),
        QStringLiteral("CONF"),      QStringLiteral("DTI"),       QStringLiteral("PRI"),        QStringLiteral("PRI2"),
        QStringLiteral("DTI2"),      QStringLiteral("MISP"),      QStringLiteral("JDMI"),       QStringLiteral("PR30"),
        QStringLiteral("PCM"),       QStringLiteral("D2LI"),      QStringLiteral("SPAREENET"),  QStringLiteral("SPAREPRI2"),
        QStringLiteral("SPAREDTI2"), QStringLiteral("SPAREDDCS"), QStringLiteral("SPAREREM"),   QStringLiteral("SPAREDTI"),
        QStringLiteral("SPAREPRI"),  QStringLiteral("SPAREJDMI"), QStringLiteral("SPARETDS"),   QStringLiteral("SPARECONF"),
        QStringLiteral("SPAREPR30"), QStringLiteral("SPAREPCM"),  QStringLiteral("SPARESLOT"),  QStringLiteral("SPARESLOOP"),
        QStringLiteral("SPAREPHANTOM"), QStringLiteral("PHANTOM"), QStringLiteral("NOSHELF"),   QStringLiteral("NOSHELF*D"),
        QStringLiteral("NOSHELF*P")};
    return keys;
}

void BuildLoopSummary(std::vector<tLoopSummary> &summary, const QStringList &usage, const LoopCounters &counters,
                      const QString &sysType, bool pkg365, bool noCequ) {
    analysis::Reading(kLoopSummary, [&] {
        if (noCequ)
            return;
        const QStringList &keys = LoopSummaryKeys();
        summary.assign(38, tLoopSummary{});
        for (qsizetype r = 0; r < keys.size(); ++r) {
            tLoopSummary &row = summary[r];
            row.UsageType = keys[r];
            for (qsizetype j = 0; j < usage.size() && j < kLoopCount; ++j) {
                // The whole key must match, so SPAREENET is not counted under ENET.
                if (usage[j] != row.UsageType)
                    continue;
                // Loop 70 falls in group 70 / 32 = 2.
                ++row.Counts[j / 32];
                ++row.Total;
            }
        }
        if (counters.maxLoops == 0) {
            int total = 0;
            for (int r = 0; r <= 33; ++r)
                total += summary[r].Total;
            counters.maxLoops = vb::CInt(double(total));
        }
        // Held as a double so that the division by 32 below keeps its fraction. 144 missing loops
        // give 4.5 - 3 = 1.5, rounded to 2 groups; 112 give 0.5, rounded to 0.
        const double missing = summary[34].Total + summary[35].Total + summary[36].Total;
        std::optional<double> groups;
        if ((sysType.contains(u"89") && !pkg365) || sysType.contains(u"78"))
            groups = missing / 32 - 3;
        else if (sysType.contains(u"89") && pkg365)
            groups = missing / 32;
        // A negative count of groups that can be added means none.
        if (groups)
            counters.addableNetworkGroups = std::max<int16_t>(Rounded(*groups), 0);
        // Starts from the caller's value, so a second call on the same counters adds the spares
        // again.
        int spare = counters.spareLoops;
        for (int r = 0; r < 37; ++r)
            if (summary[r].UsageType.contains(u"SPARE"))
                spare += summary[r].Total;
        counters.spareLoops = vb::CInt(double(spare));
        counters.spareSuperloops = summary[31].Total;
        // Each XCT fills two loop entries, so six entries mean three cards.
        counters.xctCards = Rounded(summary[6].Total / 2.0);
        counters.spareTdsLoops = summary[26].Total;
        counters.spareConfLoops = summary[27].Total;
    });
}

}  // namespace modFBPRls
