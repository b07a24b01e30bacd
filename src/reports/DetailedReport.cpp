/*
 * Builds the report in one pass from the loaded state, and only a run that gets through every
 * section is committed. WriteDetailedReport opens the output and the engineering-code database,
 * then lets one DetailedWriter write the captions and, when hardware data exists, the sections for
 * a small or a large system. Both system kinds feed card codes into a TotalsList first and then
 * walk the same table again for the details. For a large system findGroups must run before
 * networks, which takes its columns and loop lists from the groups found. An exception from any
 * section ends in the single catch, which reports it and returns false.
 */
#include "reports/DetailedReport.h"

#include "analysis/logfile/LogSections.h"
#include "platform/Errors.h"
#include "platform/Sorting.h"
#include "platform/db/Statement.h"
#include "refdata/RefDatabases.h"
#include "state/LoadState.h"

#include <vector>

namespace modReport {

namespace {

// The trailing blank ends the RTF control word and is swallowed by the reader. Without it, text
// that follows would run into the word: a cabinet number 12 would give \tab12, which reads as a
// control word with a parameter.
const QString kTab = QStringLiteral("\\tab ");
// A slot with this code is printed in the details but never enters the totals, because both
// callers of collect refuse to add it.
const QString kCovered = QStringLiteral("========");
// Marks a module position that is left out of both the totals and the details.
const QString kNoSlot = QStringLiteral("NOSLOT");
const QString kUnequipped = QStringLiteral("UNEQUIPPED");

QString Num(int n) { return QString::number(n); }

// The peripheral equipment totals: a key list that counts exact matches, sorted without regard to
// case, each key's description looked up in the engineering-code database.
class TotalsList {
public:
    // Counts the key; a key not listed yet is added when it may be. The list keeps an empty
    // element at its end while collecting, which an empty key counts into.
    void collect(const QString &key, bool mayAdd) {
        // The comparison is exact, so codes that differ only in case get separate lines even
        // though the sort later ignores case.
        for (tSortItem &item : items_) {
            if (item.Text == key) {
                ++item.Value;
                return;
            }
        }
        // A key that may not be added is dropped here without a trace; it would be counted only if
        // it were already listed.
        if (!mayAdd)
            return;
        // The new key overwrites the empty end element, and a fresh one is appended. Anything
        // counted for empty keys until then is lost with it, so such keys do not show up beside
        // real codes.
        items_.back() = tSortItem{key, 1};
        items_.push_back(tSortItem{});
    }

    // Ends the collecting phase: it removes the empty end element and reorders the list, so
    // collect must not be called afterwards.
    void write(rtf::Writer &w, platform::db::Database &db, int spareIpeSlotsMain) {
        line::Heading(w, QStringLiteral("Peripheral Equipment Totals"));
        line::ColumnHeader(w, {1220, 1872}, {"Code", "Qty.", "Description"});
        // When no key was added, the empty element stays and the table gets one line with a blank
        // code and the number of empty keys, or 0.
        if (items_.size() > 1)
            items_.pop_back();
        modTools::SortRecords(items_, true, false);
        // One statement serves all the codes and is reset before each new binding. Only the first
        // row is read, so among entries sharing the same first 8 characters the one with the
        // lowest rowid supplies the description.
        platform::db::Statement query(
            db, u"select DESCRIPTION from IPE_CARD_DESCRIPTION where substr(ENG_CODE, 1, 8) = ? collate nocase order by rowid");
        for (const tSortItem &item : items_) {
            // Pads or cuts to exactly 8 characters to fit the substr in the query. UNEQUIPPED
            // becomes UNEQUIPP here, which is why the later test for it uses the full item.Text.
            const QString code = item.Text.leftJustified(8, u' ', true);
            const QString quantity = Num(item.Value).rightJustified(3, u' ');
            w.text(code).raw(kTab).text(quantity);
            // The test runs over the padded code, so the blanks after a short code are tested too.
            // A code that fails it gets its quantity but no lookup and no description.
            bool wordChars = true;
            for (const QChar c : code)
                wordChars = wordChars && modTools::IsWordChar(c);
            if (wordChars) {
                query.reset();
                query.bindAll({code});
                // A description found in the database wins over the remark on unequipped slots.
                // With 12 slots counted as UNEQUIPPED and 10 spare ones, the remark reads "2 of
                // the unequipped slots"; with 10 or fewer counted, the description stays blank.
                if (query.step())
                    w.raw(kTab).text(query.column(0).toText());
                else if (item.Text == kUnequipped && item.Value > spareIpeSlotsMain)
                    w.raw(kTab).text(Num(item.Value - spareIpeSlotsMain) +
                                     QStringLiteral(" of the unequipped slots are occupied by IPE Application(s)"));
            }
            w.raw(u"\\par").endLine();
        }
        line::Empty(w);
        line::Empty(w);
    }

private:
    // Starts with the empty end element in place, because collect writes to items_.back() and
    // needs one to exist.
    std::vector<tSortItem> items_{tSortItem{}};
};

// Writes the sections in whatever order its methods are called. It holds references only, so the
// state, the writer and the database must outlive it.
class DetailedWriter {
public:
    DetailedWriter(const LoadState &state, rtf::Writer &w, platform::db::Database &db) : s_(state), w_(w), db_(db) {}

    void captions(const QDate &today) {
        CaptionPair(w_, QStringLiteral("Report Date    "), today.toString(QStringLiteral("dd-MM-yyyy")));
        w_.raw(kTab);
        CaptionPair(w_, QStringLiteral("System Type"), SystemTypeText(s_));
        w_.raw(u"\\par").endLine();
        CaptionPair(w_, QStringLiteral("Extraction Date"), s_.identity.gdtSystemDate.toString(QStringLiteral("dd-MM-yyyy")));
        w_.raw(kTab);
        CaptionPair(w_, QStringLiteral("Release"), s_.identity.gsReleaseText);
        w_.raw(u"\\par").endLine();
        CaptionPair(w_, QStringLiteral("Site Location  "), s_.region.gsSiteLocation);
        w_.raw(kTab);
        if (isCalaOrNa())
            CaptionPair(w_, QStringLiteral("Serial No."), s_.identity.gsSerialNo);
        else
            CaptionPair(w_, QStringLiteral("System ID"), s_.identity.gsSiteID);
        w_.raw(u"\\par").endLine();
        // Escaping the path doubles each of its backslashes.
        CaptionPair(w_, QStringLiteral("LOG File Name  "), s_.control.gLoadRequest.FileName);
        w_.raw(u"\\par").endLine();
    }

    // An exact match on the region name. It decides between serial number and system ID in the
    // captions and whether closing adds the note on remotes.
    bool isCalaOrNa() const { return s_.region.gsRegion == u"CALA" || s_.region.gsRegion == u"NA"; }

    void smallSystem() {
        const auto &table = s_.census.gaSmallSlots;
        // Element 0 is not used: slots are numbered from 1, ten to a cabinet. An empty table gives
        // -1, so neither loop runs.
        const int last = static_cast<int>(table.size()) - 1;
        TotalsList totals;
        for (int i = 1; i <= last; ++i)
            if (table[i].SlotType != u"NOCAB") {
                const QString key = slotKey(table[i]);
                totals.collect(key, key != kCovered);
            }
        totals.write(w_, db_, s_.census.giSpareIPESlotsMain);

        line::Heading(w_, QStringLiteral("Peripheral Equipment Details"));
        line::ColumnHeader(w_, {2320, 3306, 4024, 6200}, {"Site/Connection", "Cab#", "Slot", "Code", "Unused Ports"});
        for (int i = 1; i <= last; ++i) {
            // Slot 10 gives cabinet 0, slot 10, and slot 11 gives cabinet 1, slot 1. Cabinet 0 is
            // the main one.
            const int cabinet = (i - 1) / 10;
            const int slotNo = i % 10 == 0 ? 10 : i % 10;
            QString label = QStringLiteral("Main");
            if (cabinet > 0) {
                // The first slot speaks for the whole cabinet: for slot 20 this is element 11. The
                // index never exceeds i, so it stays within the table. If that slot is NOCAB, no
                // line of the cabinet is printed.
                const tSmallSlot &first = table.at(10 * cabinet + 1);
                if (first.SlotType == u"NOCAB")
                    continue;
                label = first.CabinetPresent ? QStringLiteral("IP") : QStringLiteral("Expansion");
            }
            // Each cabinet opens with a line for slot 0, which the table does not hold. For the
            // main cabinet it carries the processor's code; for the others the code stays blank.
            if (slotNo == 1) {
                if (cabinet == 0) {
                    const QString &cpu = s_.identity.gMemCfg.CpuCode;
                    w_.text(label).raw(kTab).raw(u"0").raw(kTab).raw(u"0").raw(kTab).text(cpu.isEmpty() ? QStringLiteral("N/A") : cpu);
                } else {
                    w_.text(label).raw(kTab).raw(Num(cabinet)).raw(kTab).raw(u"0");
                }
                w_.raw(u"\\par").endLine();
            }
            if (table[i].SlotType != u"NOCAB")
                w_.raw(kTab).raw(Num(cabinet)).raw(kTab).raw(Num(slotNo)).raw(kTab).text(slotKey(table[i])).raw(kTab)
                    .text(table[i].UnusedPorts).raw(u"\\par").endLine();
        }
        line::Empty(w_);
        line::Text(w_, QStringLiteral("- Note that remote cabinets cannot be distinguished from cabinets in the same location "
                                      "as the main switch."));
        line::Text(w_, QStringLiteral("- Vanta 34C Expansion Cabinet and Vanta 34C Mini Expansion Chassis (with or without an "
                                      "Vanta 34C Mini Chassis Expander) are always represented with 10 slots available on an "
                                      "expansion of an Vanta 34C."));
    }

    // Gives the text that stands for a slot in both the totals and the details, so the two agree.
    // Without a card code, a FREE slot is named by its card name and any other by its slot type.
    static QString slotKey(const tSmallSlot &slot) {
        if (slot.CardCode != u"Not Available")
            return slot.CardCode;
        if (slot.SlotType == u"FREE")
            return slot.CardName;
        return slot.SlotType;
    }

    // Modules are numbered from 1 and element 0 is skipped. The totals and the details pass over
    // the same unusable modules and NOSLOT cards, which keeps the counts in step with the lines
    // printed.
    void largeSystem() {
        const auto &modules = s_.census.gaIPEModules;
        const int last = static_cast<int>(modules.size()) - 1;
        TotalsList totals;
        for (int m = 1; m <= last; ++m) {
            if (!modules[m].Usable)
                continue;
            for (const tIPECard &card : modules[m].Cards)
                if (card.CardCode != kNoSlot)
                    totals.collect(card.CardCode, card.CardCode != kCovered);
        }
        totals.write(w_, db_, s_.census.giSpareIPESlotsMain);

        line::Heading(w_, QStringLiteral("Peripheral Equipment Details"));
        line::ColumnHeader(w_, {2120, 3256, 3924, 4792, 6200}, {"Site", "Module#", "Slot", "S'Loop", "Code", "Unused Ports"});
        for (int m = 1; m <= last; ++m) {
            const tIPEModule &module = modules[m];
            if (!module.Usable)
                continue;
            QString site = siteText(module);
            const QString moduleText = Num(m) + (m < 10 ? QStringLiteral(" ") : QString());
            // Each segment serves four consecutive slots: slots 0 to 3 take Segment1, and slot 13
            // gives 13 / 4 = 3, so Segment4.
            const QString *segments[] = {&module.Segment1, &module.Segment2, &module.Segment3, &module.Segment4};
            for (int k = 0; k < 16; ++k) {
                const tIPECard &card = module.Cards[k];
                if (card.CardCode != kNoSlot) {
                    const QString slotText = Num(k) + (k < 10 ? QStringLiteral(" ") : QString());
                    w_.text(site).raw(kTab).text(moduleText).raw(kTab).text(slotText).raw(kTab).text(*segments[k / 4]).raw(kTab)
                        .text(card.CardCode).raw(kTab).text(card.UnusedPorts).raw(u"\\par").endLine();
                }
                // The site belongs to slot 0 alone. It is cleared even when slot 0 is NOSLOT and
                // prints nothing, and the module's later lines then start with an empty site
                // column.
                site.clear();
            }
        }
        line::Empty(w_);
        line::Text(w_, QStringLiteral("Note that the Peripheral equipment does not identify any AEM and "));
        line::Text(w_, QStringLiteral("associated Applications, nor any EPE equipment, which may exist."));
        line::Empty(w_);
    }

    // A standard module's controller is trimmed before the comparison, so UNKNOWN padded with
    // blanks still gives a plain "Main". An unrecognised module type is shown as it stands.
    static QString siteText(const tIPEModule &module) {
        const QString &type = module.ModuleType;
        if (type == u"CARR")
            return QStringLiteral("Carrier '") + module.ControllerType + u'\'';
        if (type == u"FIB" || type == u"FIBR")
            return QStringLiteral("Fibre '") + module.ControllerType + u'\'';
        if (type == u"STD") {
            const QString trimmed = module.ControllerType.trimmed();
            return trimmed == u"UNKNOWN" ? QStringLiteral("Main") : QStringLiteral("Main '") + trimmed + u'\'';
        }
        return type;
    }

    // The processor type chooses the name, the memory label and how the sizes are put together.
    // CpuKnown guards the sizes: when it is false they are replaced by "indeterminate" rather than
    // printed.
    void memory() {
        const tMemCfg &mem = s_.identity.gMemCfg;
        line::Heading(w_, QStringLiteral("System Memory Allocation"));
        line::BoldBodyPrefix(w_);
        line::TabStops(w_, {1200});
        const QString indeterminate = QStringLiteral("indeterminate");
        const QString notApplicable = QStringLiteral("Not Applicable");
        QString name, label = QStringLiteral("DRAM: "), value, flash;
        const QString &cpu = mem.CpuType;
        if (cpu == u"68030") {
            name = QStringLiteral("CP 1");
            value = mem.CpuKnown ? moduleList(mem) : indeterminate;
            flash = notApplicable;
        } else if (cpu == u"68040" || cpu == u"68060" || cpu == u"68060E") {
            name = cpu == u"68040" ? QStringLiteral("CP 2") : cpu == u"68060" ? QStringLiteral("CP 3") : QStringLiteral("CP 4");
            value = mem.CpuKnown ? pairSums(mem) : indeterminate;
            flash = mem.CpuKnown ? Num(mem.MemSize2) : indeterminate;
        } else if (cpu == u"CP PII") {
            name = QStringLiteral("CPP (note this is SDRAM)");
            label = QStringLiteral("SDRAM: ");
            value = mem.CpuKnown ? Num(mem.MemSize) : indeterminate;
            flash = notApplicable;
        } else {
            name = QStringLiteral("CP unknown - Unexpected result");
            value = QStringLiteral("not available");
            flash = QStringLiteral("Not available");
        }
        line::Text(w_, name);
        // \plain switches off the bold of the label but also resets font and size, so \f0 and
        // \fs20 have to be given again. The Flash line turns bold back on for its own label in the
        // same way.
        w_.text(label).raw(kTab).raw(u"\\plain\\f0\\fs20 ").text(value).raw(u"\\par").endLine();
        w_.raw(u"\\plain\\b1\\f0\\fs20 Flash: ").raw(kTab).raw(u"\\plain\\f0\\fs20 ").text(flash).raw(u"\\par").endLine();
        line::Empty(w_);
    }

    // Lists each module separately, as in "4 + 8". Element 0 is not a module and is skipped;
    // without modules the result is empty.
    static QString moduleList(const tMemCfg &mem) {
        QStringList sizes;
        for (size_t k = 1; k < mem.MemModules.size(); ++k)
            sizes << Num(mem.MemModules[k]);
        return sizes.join(QStringLiteral(" + "));
    }

    // The modules added in pairs (1 + 2, 3 + 4, ...); with an odd count the last module stands alone.
    static QString pairSums(const tMemCfg &mem) {
        // Element 0 is not a module, so this is the number of modules. Sizes 16, 16 and 32 give
        // "32 + 32": the first pair added, then the third alone. An empty vector gives -1, which
        // the last >= 1 test below keeps out.
        const int last = static_cast<int>(mem.MemModules.size()) - 1;
        QStringList sums;
        for (int k = 2; k <= last; k += 2)
            sums << Num(mem.MemModules[k - 1] + mem.MemModules[k]);
        if (last >= 1 && last % 2 == 1)
            sums << Num(mem.MemModules[last]);
        return sums.join(QStringLiteral(" + "));
    }

    void networks() {
        const auto &summary = s_.census.gaLoopSummary;
        const int rows = static_cast<int>(summary.size());
        const bool issueInList = s_.identity.gbIssueInList;

        line::Heading(w_, QStringLiteral("Networks Summary"));
        line::BoldBodyPrefix(w_);
        // Nine stops, 710 twips apart, leave room for the eight possible groups and the Total
        // column.
        const std::initializer_list<int> stops = {852, 1562, 2272, 2982, 3692, 4402, 5112, 5822, 6532};
        line::TabStops(w_, stops);
        w_.raw(kTab);
        for (int g : groups_)
            w_.raw(u"Grp").raw(Num(g)).raw(kTab);
        w_.raw(u"Total\\par").endLine();
        line::BodyPrefix(w_);
        line::TabStops(w_, stops);
        // The last summary row is not printed, although findGroups counts it when deciding which
        // groups are in use. Spare rows are skipped here because they are merged into the single
        // SPARE line below.
        for (int r = 0; r <= rows - 2; ++r) {
            const tLoopSummary &row = summary[r];
            const QString &type = row.UsageType;
            if (type.contains(u"SPARE") || type.contains(u"PHANTOM") || type.contains(u"NOSHELF"))
                continue;
            if (!issueInList && (type == u"PR30" || type == u"PCM" || type == u"D2LI"))
                continue;
            w_.text(type).raw(kTab);
            for (int g : groups_)
                w_.raw(Num(row.Counts[g])).raw(kTab);
            w_.raw(Num(row.Total)).raw(u"\\par").endLine();
        }
        w_.raw(u"SPARE").raw(kTab);
        // Adds up the printed groups only, whereas the Total of the other lines is taken
        // ready-made from the summary row.
        int spareTotal = 0;
        for (int g : groups_) {
            int spare = 0;
            for (int r = 0; r <= rows - 2; ++r)
                if (summary[r].UsageType.contains(u"SPARE"))
                    spare += summary[r].Counts[g];
            spareTotal += spare;
            w_.raw(Num(spare)).raw(kTab);
        }
        w_.raw(Num(spareTotal)).raw(u"\\par").endLine();
        line::Empty(w_);

        line::Heading(w_, QStringLiteral("Networks Details"));
        // A single group is listed straight down from loop 0. More groups are set two abreast, 32
        // loops each, and with no group in use only the table header and the notes are left.
        if (groups_.size() == 1) {
            line::ColumnHeader(w_, {900, 1704}, {"Group", "Loop", "Code"});
            // The loop table ends the list when the loop count of the release runs past it.
            const int loops = std::min<int>(s_.census.giMaxLoops, static_cast<int>(s_.census.gaLoopUsage.size()));
            for (int loop = 0; loop < loops; ++loop)
                w_.text(loopPart(loop)).raw(u"\\par").endLine();
        } else if (groups_.size() > 1) {
            for (size_t p = 0; p < groups_.size(); p += 2) {
                // With an odd number of groups the last one has no partner and fills the left half
                // alone.
                const bool pair = p + 1 < groups_.size();
                if (pair)
                    line::ColumnHeader(w_, {900, 1704, 4000, 4900, 5704}, {"Group", "Loop", "Code", "Group", "Loop", "Code"});
                else
                    line::ColumnHeader(w_, {900, 1704}, {"Group", "Loop", "Code"});
                for (int k = 0; k < 32; ++k) {
                    // Group 3 covers loops 96 to 127. The loop table must reach the last loop of
                    // every group in use, since loopPart throws past its end and the whole report
                    // then fails.
                    w_.text(loopPart(32 * groups_[p] + k)).raw(kTab);
                    if (pair)
                        w_.text(loopPart(32 * groups_[p + 1] + k));
                    w_.raw(u"\\par").endLine();
                }
                line::Empty(w_);
            }
        }
        line::BodyPrefix(w_);
        line::Text(w_, QStringLiteral("* indicates position of superloop"));
        line::Empty(w_);
        line::Text(w_, QStringLiteral("- The detailed network report shows how the equipment is configured in software, "
                                      "and does not necessarily give a true definition of hardware e.g. PRI2 could be an ENET card "
                                      "connected to the older dual width PRI2, or could be a DPRI."));
        line::Text(w_, QStringLiteral("- Where spare loops are shown, the capability of these loops may be limited by "
                                      "configuration of adjacent loops."));
        line::Text(w_, QStringLiteral("- SDI/DCH/MSDL are not included on the report as their location and card type cannot be "
                                      "determined in all cases."));
        line::Text(w_, QStringLiteral("- Virtual Loops are shown as Phantom Loops"));
        line::Text(w_, QStringLiteral("- Phantom loops are only shown when they are configured within the actual system equipment."));
    }

    // The network groups with loops in use (loop summary rows but the three before the last).
    void findGroups() {
        const auto &summary = s_.census.gaLoopSummary;
        const int rows = static_cast<int>(summary.size());
        for (int g = 0; g < 8; ++g) {
            int sum = 0;
            // With 20 rows, rows 0 to 15 and row 19 are summed. A group that has counts only in
            // rows 16 to 18 is therefore treated as unused and gets no column.
            for (int r = 0; r < rows; ++r)
                if (r < rows - 4 || r == rows - 1)
                    sum += summary[r].Counts[g];
            if (sum != 0)
                groups_.push_back(g);
        }
    }

    // Gives group, loop and usage separated by tab characters, so loop 37 starts with group 1.
    // Only SUPL loops are checked for the asterisk.
    QString loopPart(int loop) const {
        const QStringList &usage = s_.census.gaLoopUsage;
        if (loop < 0 || loop >= usage.size())
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        QString part = Num(loop / 32) + u'\t' + Num(loop) + u'\t' + usage[loop];
        if (usage[loop] == u"SUPL" && superloopMark(loop))
            part += u'*';
        return part;
    }

    // A superloop spans four loops and goes by the number of the first. Side L covers the first
    // two and side R the last two: loop 38 has rest 2, so it is marked only by an entry for
    // superloop 36 with side R. The last element of the list is not consulted.
    bool superloopMark(int loop) const {
        const auto &superloops = s_.census.gaSuperloops;
        const int rest = loop % 4;
        for (int i = 0; i + 1 < static_cast<int>(superloops.size()); ++i) {
            const tSuperloop &sl = superloops[i];
            if (sl.SuperloopNo == loop - rest && ((sl.Side == u"L" && rest <= 1) || (sl.Side == u"R" && rest >= 2)))
                return true;
        }
        return false;
    }

    void closing() {
        if (isCalaOrNa())
            line::Text(w_, QStringLiteral("- Mini Carrier Remotes and Multi-IPR Fibre Remotes content are shown as installed on the Main Switch."));
        line::Text(w_, QStringLiteral("- Unused ports may include ports, which are reserved for future Console use."));
        WriteClosing(w_, ReportKind::Detailed);
    }

private:
    const LoadState &s_;
    rtf::Writer &w_;
    platform::db::Database &db_;
    // In ascending order, and empty until findGroups runs. That method appends without clearing,
    // so a second call would list each group twice.
    std::vector<int> groups_;
};

}  // namespace

// Edits a copy of the text and leaves the state alone, so repeated calls do not pile up suffixes.
QString SystemTypeText(const LoadState &state) {
    QString text = state.identity.gsSysTypeText;
    if (state.identity.gsSysType.contains(u"89"))
        text += state.identity.gbPkg365 ? QStringLiteral("-FNF") : QStringLiteral("-IGS");
    if (state.identity.gMemCfg.CpuType == u"MSC")
        text.replace(QStringLiteral("Vanta 34C"), QStringLiteral("Vanta 34C Mini"));
    return text;
}

bool WriteDetailedReport(const QString &path, ReportContext &context) {
    LoadState &state = context.state;
    try {
        ReportFile file(path);
        // Opened before anything is written and for every report, even one without hardware
        // sections, so a database that cannot be opened fails the report in either case.
        refdata::RefDbSession engDb(state.env, state.env.gsEngCodeDbPath, platform::db::Access::ReadOnly);
        rtf::Writer &w = file.writer();
        WriteHeader(w, state, ReportKind::Detailed);
        DetailedWriter report(state, w, engDb.database());
        report.captions(context.today());
        line::RulePrefix(w);
        line::Rule(w);
        line::Empty(w);
        const bool hardware = !HardwareNotAvailable(state);
        if (hardware) {
            // Any system type containing 34 counts as small; the rest take the large layout with
            // memory and networks.
            if (state.identity.gsSysType.contains(u"34")) {
                report.smallSystem();
            } else {
                report.findGroups();
                report.largeSystem();
                report.memory();
                report.networks();
            }
            report.closing();
        } else {
            line::BodyPrefix(w);
            WriteClosing(w, ReportKind::Detailed);
        }
        // Comes after the last section and inside the try, so a failure of the commit itself is
        // reported like any other. The controls are enabled only once it has succeeded.
        file.commit();
        if (hardware)
            SetOutputsEnabled(context.screen, kDetailedControls, true);
        return true;
    } catch (const std::exception &) {
        // By now the locals of the try block are destroyed, so the output and the database session
        // are already released when the failure is reported.
        ReportFailure(context, ReportKind::Detailed, path, std::current_exception());
        return false;
    }
}

}  // namespace modReport
