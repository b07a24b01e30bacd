// The census dump.
#include "support/CensusDump.h"

#include "state/UnusedPorts.h"

#include "state/LoadState.h"
#include "support/Fixtures.h"

#include <QStringList>

namespace testsupport {
namespace {

class Writer {
public:
    void text(const QString &name, const QString &value) { lines_.append(name + QStringLiteral(" \"") + value + u'"'); }
    template <typename Number>
    void number(const QString &name, Number value) {
        lines_.append(name + u' ' + QString::number(value));
    }
    void flag(const QString &name, bool value) { lines_.append(name + (value ? QStringLiteral(" True") : QStringLiteral(" False"))); }
    void raw(const QString &name, const QString &value) { lines_.append(name + u' ' + value); }
    void bounds(const QString &name, qsizetype size) {
        lines_.append(size == 0 ? name + QStringLiteral(" no elements") : name + QStringLiteral(" 0 to %1").arg(size - 1));
    }
    QString joined() const { return lines_.join(u'\n') + u'\n'; }

private:
    QStringList lines_;
};

QString At(const QString &table, qsizetype i) { return table + QStringLiteral("(%1)").arg(i); }

// A table's bounds, then the fields of each element under its name "table(i)".
template <class T, class Fields>
void Table(Writer &w, const QString &name, const std::vector<T> &table, Fields fields) {
    w.bounds(name, static_cast<qsizetype>(table.size()));
    for (size_t i = 0; i < table.size(); ++i)
        fields(At(name, static_cast<qsizetype>(i)), table[i]);
}

void Loops(Writer &w, const QString &name, const std::vector<tLoop> &loops) {
    Table(w, name, loops, [&](const QString &e, const tLoop &loop) {
        w.text(e + QStringLiteral(".LoopType"), loop.LoopType);
        w.text(e + QStringLiteral(".LoopNo"), loop.LoopNo);
        w.text(e + QStringLiteral(".Flag"), loop.Flag);
    });
}

void SlotTable(Writer &w, const QString &name, const std::vector<tSmallSlot> &table) {
    Table(w, name, table, [&](const QString &e, const tSmallSlot &s) {
        w.text(e + QStringLiteral(".SlotType"), s.SlotType);
        w.number(e + QStringLiteral(".SlotsUsed"), s.SlotsUsed);
        w.flag(e + QStringLiteral(".CabinetPresent"), s.CabinetPresent);
        w.text(e + QStringLiteral(".CardCode"), s.CardCode);
        w.number(e + QStringLiteral(".PortCapacity"), s.PortCapacity);
        w.number(e + QStringLiteral(".Spare"), s.Spare);
        w.text(e + QStringLiteral(".CardName"), s.CardName);
        w.text(e + QStringLiteral(".UnusedPorts"), s.UnusedPorts);
        w.text(e + QStringLiteral(".ConfiguredUnits"), s.ConfiguredUnits);
    });
}

void TextList(Writer &w, const QString &name, const QStringList &list) {
    w.bounds(name, list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        w.text(At(name, i), list[i]);
}

void Table2D(Writer &w, const QString &name, const state::Array2D<QString> &table) {
    if (table.isEmpty()) {
        w.bounds(name, 0);
        return;
    }
    const int columns = table.ubound(1);
    const int rows = table.ubound(2);
    w.text(name, QStringLiteral("0 to %1, 0 to %2").arg(columns).arg(rows));
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column)
            w.text(name + QStringLiteral("(%1, %2)").arg(column).arg(row), table(column, row));
}

}  // namespace

QString CensusDump(const LoadState &state, const state::Array2D<QString> *unconfiguredUnits) {
    const HardwareCensus &c = state.census;
    Writer w;

    // The tables the census fills.
    Loops(w, QStringLiteral("gaLoops"), c.gaLoops);
    Table(w, QStringLiteral("gaIODevices"), c.gaIODevices, [&](const QString &e, const tIODevice &d) {
        w.text(e + QStringLiteral(".DeviceType"), d.DeviceType);
        w.number(e + QStringLiteral(".DeviceNo"), d.DeviceNo);
        w.number(e + QStringLiteral(".CardNo"), d.CardNo);
        w.text(e + QStringLiteral(".User"), d.User);
        w.number(e + QStringLiteral(".Baud"), d.Baud);
    });
    Table(w, QStringLiteral("gaSuperloops"), c.gaSuperloops, [&](const QString &e, const tSuperloop &s) {
            w.number(e + QStringLiteral(".SuperloopNo"), s.SuperloopNo);
            w.text(e + QStringLiteral(".SupType"), s.SupType);
            w.text(e + QStringLiteral(".Side"), s.Side);
            w.text(e + QStringLiteral(".Controllers1"), s.Controllers1);
            w.number(e + QStringLiteral(".Count1"), s.Count1);
            w.text(e + QStringLiteral(".Controllers2"), s.Controllers2);
            w.number(e + QStringLiteral(".Count2"), s.Count2);
            w.number(e + QStringLiteral(".TotalCount"), s.TotalCount);
            w.number(e + QStringLiteral(".Spares"), s.Spares);
    });
    Table(w, QStringLiteral("gaIPEModules"), c.gaIPEModules, [&](const QString &e, const tIPEModule &m) {
        for (size_t k = 0; k < m.Cards.size(); ++k) {
            const QString card = e + QStringLiteral(".Cards(%1)").arg(k);
            const tIPECard &x = m.Cards[k];
            w.number(card + QStringLiteral(".SlotsUsed"), x.SlotsUsed);
            w.text(card + QStringLiteral(".CardCode"), x.CardCode);
            w.text(card + QStringLiteral(".CardName"), x.CardName);
            w.text(card + QStringLiteral(".UnusedPorts"), x.UnusedPorts);
            w.text(card + QStringLiteral(".ConfiguredUnits"), x.ConfiguredUnits);
            w.number(card + QStringLiteral(".PortCapacity"), x.PortCapacity);
        }
        const std::pair<const QString *, int16_t> segments[] = {{&m.Segment1, m.Segment1Spares},
                                                                {&m.Segment2, m.Segment2Spares},
                                                                {&m.Segment3, m.Segment3Spares},
                                                                {&m.Segment4, m.Segment4Spares}};
        for (int k = 0; k < 4; ++k) {
            w.text(e + QStringLiteral(".Segment%1").arg(k + 1), *segments[k].first);
            w.number(e + QStringLiteral(".Segment%1Spares").arg(k + 1), segments[k].second);
        }
        w.text(e + QStringLiteral(".ControllerType"), m.ControllerType);
        w.text(e + QStringLiteral(".ModuleType"), m.ModuleType);
        w.number(e + QStringLiteral(".SpareSlots"), m.SpareSlots);
        w.number(e + QStringLiteral(".ExtraSpares"), m.ExtraSpares);
        w.flag(e + QStringLiteral(".Usable"), m.Usable);
    });
    SlotTable(w, QStringLiteral("gaSmallSlots"), c.gaSmallSlots);
    TextList(w, QStringLiteral("gaLoopUsage"), c.gaLoopUsage);
    Table(w, QStringLiteral("gaLoopSummary"), c.gaLoopSummary, [&](const QString &e, const tLoopSummary &s) {
        w.text(e + QStringLiteral(".UsageType"), s.UsageType);
        for (size_t g = 0; g < s.Counts.size(); ++g)
            w.number(e + QStringLiteral(".Counts(%1)").arg(g), s.Counts[g]);
        w.number(e + QStringLiteral(".Total"), s.Total);
    });
    w.number(QStringLiteral("gcolUnusedPorts.Count"), static_cast<qsizetype>(c.gcolUnusedPorts.size()));
    for (size_t i = 0; i < c.gcolUnusedPorts.size(); ++i) {
        const clsLCunusedPorts &u = *c.gcolUnusedPorts[i];
        const QString e = QStringLiteral("gcolUnusedPorts(%1)").arg(i + 1);
        w.text(e + QStringLiteral(".LUVUSection"), u.LUVUSection);
        w.text(e + QStringLiteral(".CardType"), u.CardType);
        w.number(e + QStringLiteral(".Capacity"), u.Capacity);
        w.text(e + QStringLiteral(".SlotNumber"), u.SlotNumber);
        w.text(e + QStringLiteral(".UnusedPorts"), u.UnusedPorts);
        w.text(e + QStringLiteral(".KXCode"), u.KXCode);
    }
    w.number(QStringLiteral("gcolPhantomLoops.Count"), c.gcolPhantomLoops.size());
    for (qsizetype i = 0; i < c.gcolPhantomLoops.size(); ++i) {
        const QVariant &item = c.gcolPhantomLoops[i];
        const QString name = QStringLiteral("gcolPhantomLoops(%1)").arg(i + 1);
        if (item.typeId() == QMetaType::QString)
            w.text(name, item.toString());
        else
            w.raw(name, item.toString());
    }
    if (unconfiguredUnits)
        Table2D(w, QStringLiteral("UnconfiguredUnits"), *unconfiguredUnits);

    // Counters and flags.
    const std::pair<const char *, int16_t> counters[] = {
        {"giCabinetCount", c.giCabinetCount},
        {"giMaxApps", c.giMaxApps},
        {"giLinkCcrApps", c.giLinkCcrApps},
        {"giIpeApps", c.giIpeApps},
        {"giSpareIPESlotsMain", c.giSpareIPESlotsMain},
        {"giFreeCEMUXSlots", c.giFreeCEMUXSlots},
        {"giEquipableIPEModules", c.giEquipableIPEModules},
        {"giSpareNBSuperloopSlots", c.giSpareNBSuperloopSlots},
        {"giMaxLoops", c.giMaxLoops},
        {"giTermLoops", c.giTermLoops},
        {"giSuperloopCount", c.giSuperloopCount},
        {"giSpareLoops", c.giSpareLoops},
        {"giSpareSuperloops", c.giSpareSuperloops},
        {"giAddableNetworkGroups", c.giAddableNetworkGroups},
        {"giXctCards", c.giXctCards},
        {"giSpareConfLoops", c.giSpareConfLoops},
        {"giSpareTdsLoops", c.giSpareTdsLoops},
        {"giVtgTrunkPorts", c.giVtgTrunkPorts},
        {"giUnconfigUnits500", state.sets.giUnconfigUnits500},
        {"giUnconfigUnits2000", state.sets.giUnconfigUnits2000},
        {"giUnconfigWireless", state.sets.giUnconfigWireless},
        {"giSlot10UnusedUnits", state.sets.giSlot10UnusedUnits},
        {"giTermCabinetCount", state.terminal.giTermCabinetCount},
    };
    for (const auto &[name, value] : counters)
        w.number(QString::fromLatin1(name), value);
    const std::pair<const char *, bool> flags[] = {
        {"gbNoCequ", c.gbNoCequ},           {"gbNoXpe", c.gbNoXpe},
        {"gbNoSup", c.gbNoSup},             {"gbNoLd97", c.gbNoLd97},
        {"gbMped", c.gbMped},               {"gbMiniSystem", state.identity.gbMiniSystem},
        {"gbSkipUnconfigUnits", c.gbSkipUnconfigUnits}, {"gbXctShortage", c.gbXctShortage},
    };
    for (const auto &[name, value] : flags)
        w.flag(QString::fromLatin1(name), value);

    // The terminal's tables, which a LOG load leaves alone.
    Loops(w, QStringLiteral("gaTermLoops"), state.terminal.gaTermLoops);
    SlotTable(w, QStringLiteral("gaTermSlots"), state.terminal.gaTermSlots);
    TextList(w, QStringLiteral("gaTermIpeSlots"), state.terminal.gaTermIpeSlots);
    Table2D(w, QStringLiteral("gaTermUnconfigUnits"), state.terminal.gaTermUnconfigUnits);

    // What the load asked and found.
    TextList(w, QStringLiteral("gaAnswers"), state.control.gaAnswers);
    if (state.errors.gcolLoadErrors)
        TextList(w, QStringLiteral("gcolLoadErrors"), *state.errors.gcolLoadErrors);
    else
        w.bounds(QStringLiteral("gcolLoadErrors"), 0);
    return w.joined();
}

QString CompareWithGolden(const QString &name, const QString &dump) {
    const QString path = FixturePath(QStringLiteral("census/") + name + QStringLiteral(".txt"));
    if (qEnvironmentVariable("TRELVANE_UPDATE_GOLDEN") == QLatin1String("1")) {
        WriteBytes(path, dump.toUtf8());
        return {};
    }
    const QStringList expected = QString::fromUtf8(ReadBytes(path)).split(u'\n');
    const QStringList actual = dump.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (expected.value(i) != actual.value(i))
            return QStringLiteral("%1 line %2: expected [%3], got [%4]")
                .arg(path)
                .arg(i + 1)
                .arg(expected.value(i), actual.value(i));
    return {};
}

}  // namespace testsupport
