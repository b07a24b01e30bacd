// The line cards with unused voice units.
#include "analysis/census/UnusedVoiceUnits.h"

#include "analysis/CardText.h"
#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TextFile.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"
#include "state/UnusedPorts.h"

#include <QStringList>

#include <optional>

namespace modFBPRls {

using platform::ComponentError;
using platform::comperr::kNonIpeCards;
using platform::comperr::kUnusedVoiceUnits;

namespace {

// The mnemonics after which a card text is cut to its part code, in this order.
const QStringList kLineCardMnemonics = {QStringLiteral("LC"),   QStringLiteral("XDLC"),  QStringLiteral("XMLC"),
                                        QStringLiteral("XLMC"), QStringLiteral("XFALC"), QStringLiteral("XDSG"),
                                        QStringLiteral("XDTR"), QStringLiteral("MWLC"),  QStringLiteral("MVLS"),
                                        QStringLiteral("XUT ")};

// The card text of an identification line, cleaned and cut to its part code.
QString CardCodeOf(const QString &cardLine) {
    const QString line = cardLine.trimmed();
    const qsizetype arrow = line.indexOf(u"=>");
    // The line "=> XDLC KX8P46AA" gives "XDLC KX8P46AA". A line without the arrow goes through the
    // same steps with the fixed text, so the card still gets a code to look up.
    QString code = arrow < 0 ? QStringLiteral("NPR CODE") : line.mid(arrow + 2).trimmed();
    if (code.size() < 6)
        code = code.leftJustified(6, u' ');
    // Each character that is not a letter, digit, hyphen or blank becomes one blank, so the length
    // and the positions of the others stay as they are.
    for (QChar &c : code)
        if (!modTools::IsWordChar(c))
            c = u' ';
    // Each pass works on what the pass before it left, so the order of the mnemonics is part of
    // the result.
    for (const QString &mnemonic : kLineCardMnemonics)
        code = modTools::ExtractPartCode(code, mnemonic);
    return code;
}

// Compares TNs as whole texts, so the TN must be spaced as the table spaces it: "016 0 02" finds
// its card, "016  0 02" does not. The objects must exist before the first call.
void Identify(UnusedPortsList &units, const QString &tn, const QString &code, platform::db::Database &db) {
    bool found = false;
    for (const std::shared_ptr<clsLCunusedPorts> &unit : units) {
        if (unit->SlotNumber != tn)
            continue;
        // A card of both lists has an object for each: both are identified.
        found = true;
        // The key is the code's first six characters. Where several rows share a mnemonic, the one
        // with the lowest rowid decides.
        platform::db::Statement row(db, u"select CARD_TYPE, PORT_CAPACITY from UNUSED_PORT_CARDS where CARD_MNE = ? order by rowid");
        row.bindAll({code.left(6)});
        if (row.step()) {
            unit->CardType = row.column(0).toText();
            unit->Capacity = vb::CInt(row.column(1).toDouble());
        } else {
            // Capacity is left as it was, and CountList later measures the unit numbers against
            // that value.
            unit->CardType = QStringLiteral("OTHER");
        }
        // Stored whether or not a row was found, so a card typed OTHER still shows which code it
        // had.
        unit->KXCode = code.left(6);
    }
    if (!found)
        throw ComponentError(kNonIpeCards,
                             QStringLiteral("Error in IDC1 section: ") + tn + QStringLiteral(" does not have unused 500 units"));
}

// One LUVU list: its marker, the texts of its failures and the list name its objects take.
struct UnitList {
    // GetUnusedVoiceUnits fills this struct by position. The four texts have the same type, so
    // swapping two of them here or there still compiles and gives wrong messages or list names.
    analysis::SectionTag tag;
    QString name;        // "500" or "2000"
    QString noMarker;    // the marker missing
    QString noHeading;   // its TN heading missing
    QString shortLine;   // a unit line of fewer than eight fields
};

// The object a unit of the list belongs to: the first of that TN and list, else the first of
// that TN.
clsLCunusedPorts *ObjectOf(const UnusedPortsList &units, const QString &tn, const QString &list) {
    // Remembers the first object of the TN while the search goes on for one of the right list. The
    // pointer returned is borrowed: the list keeps ownership, and null means that no object has
    // this TN.
    clsLCunusedPorts *any = nullptr;
    for (const std::shared_ptr<clsLCunusedPorts> &unit : units) {
        if (unit->SlotNumber != tn)
            continue;
        if (unit->LUVUSection == list)
            return unit.get();
        if (!any)
            any = unit.get();
    }
    return any;
}

// Adds to the objects' counts without resetting them; the caller sets them to "0" first. Capacity
// must already be known, so GetNonIPECards has to run before this.
void CountList(const analysis::SectionIndex &index, const UnitList &list, UnusedPortsList &units, bool small) {
    std::optional<vb::TextReader> file = index.open(list.tag);
    if (!file)
        throw ComponentError(kUnusedVoiceUnits, list.noMarker);
    // GotoSection also returns false when the heading is the last line, so a list with nothing
    // after its heading fails here too.
    if (!modTools::GotoSection(*file, {QStringLiteral("TN")}))
        throw ComponentError(kUnusedVoiceUnits, list.noHeading);
    const QString endMarker = analysis::EndMarkerLine();
    while (!file->atEnd()) {
        const QString line = file->readLine();
        // The test for the end comes after the read, so the reader's last line is dropped without
        // being counted, even if it is a unit line.
        if (file->atEnd() || line.toUpper().contains(endMarker))
            break;
        if (!line.contains(u"TYPE") || line.contains(u"VIRTUAL") || line.contains(u"PHANTOM"))
            continue;
        // "UNIT TYPE 500 016 0 02 05 UNUSED" splits into eight fields: 016, 0 and 02 are fields[3]
        // to fields[5], the unit 05 is fields[6]. Runs of blanks yield no empty fields.
        const QStringList fields = line.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 8)
            throw ComponentError(kUnusedVoiceUnits, list.shortLine + QStringLiteral(" - line \"%1\"").arg(line.trimmed()));
        // ObjectOf compares this text exactly with SlotNumber, so both must be built the same way.
        // The line above gives "016 0 02" on a large system and "016" on a small one.
        const QString tn = small ? fields[3] : fields[3] + u' ' + fields[4] + u' ' + fields[5];
        const double unitNo = vb::Val(QStringView(fields[6]).left(2));
        clsLCunusedPorts *unit = ObjectOf(units, tn, list.name);
        // Unit numbers count from 0: with a capacity of 16, unit 15 is counted and unit 16 is
        // passed over. Units of a card that has no object are passed over as well.
        if (!unit || unitNo >= unit->Capacity)
            continue;
        // The count is kept as text, so it is read, raised and written back: "5" becomes "6".
        unit->UnusedPorts = QString::number(vb::Val(unit->UnusedPorts) + 1);
        // Matters when ObjectOf fell back to an object of the other list. The name decides which
        // counter takes the object's whole count, so the last list to count on it wins.
        unit->LUVUSection = list.name;
    }
}

}  // namespace

// Builds all objects first, because Identify looks each printed TN up among them.
// GetUnusedVoiceUnits relies on the card types and capacities set here.
void GetNonIPECards(const analysis::SectionIndex &index, UnusedPortsList &units, const state::Array2D<QString> &table,
                    Environment &env) {
    analysis::Reading(kNonIpeCards, [&] {
        units.clear();
        // The upper bound is inclusive. The table's closing empty row is visited too and falls out
        // at the TN test.
        for (int row = 0; row <= table.ubound(2); ++row) {
            const QString &tn = table(kUnitTnColumn, row);
            if (tn.isEmpty())
                continue;
            auto unit = std::make_shared<clsLCunusedPorts>();
            const bool digital = table(kUnitListColumn, row) == u"2000";
            // A provisional type: Identify overwrites it for the cards the printout names, the
            // others keep it.
            unit->CardType = digital ? QStringLiteral("DIGITAL") : QStringLiteral("OTHER");
            unit->LUVUSection = digital ? QStringLiteral("2000") : QStringLiteral("500");
            unit->SlotNumber = tn;
            units.push_back(std::move(unit));
        }
        refdata::RefDbSession mainDb(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
        analysis::SectionReader section(index, analysis::SectionTag::Idc1, kNonIpeCards,
                                        QStringLiteral("identify Non-IPE Cards"));
        while (std::optional<QString> line = section.nextLine()) {
            const qsizetype p = line->toUpper().indexOf(u"IDC");
            if (p < 0)
                continue;
            // "IDC 016 0 02" gives "016 0 02". A line with nothing after IDC is no card and is
            // skipped below.
            const QString tn = line->mid(p + 3).trimmed();
            if (tn.isEmpty())
                continue;
            QString cardLine;
            // Takes the card's line from the section's own reader, so the loop resumes after it.
            census::AtLine(kNonIpeCards, u"IDC1", *line, [&] { cardLine = section.file().readLine(); });
            Identify(units, tn, CardCodeOf(cardLine), mainDb.database());
        }
        mainDb.close();
    });
}

void GetUnusedVoiceUnits(const analysis::SectionIndex &index, UnitCounters counters, UnusedPortsList &units,
                         const QString &sysType, int32_t mailAgents, bool skip) {
    analysis::Reading(kUnusedVoiceUnits, [&] {
        counters.units500 = 0;
        counters.units2000 = 0;
        counters.wireless = 0;
        // On this path slot10 and the objects keep the values of an earlier count.
        if (skip)
            return;
        bool mgate = false;
        // Without this reset a second call would add to the counts of the first. The same pass
        // looks for an MGATE card, which the slot 10 rule needs before any unit is summed.
        for (const std::shared_ptr<clsLCunusedPorts> &unit : units) {
            unit->UnusedPorts = QStringLiteral("0");
            mgate = mgate || unit->CardType == u"MGATE";
        }
        const bool small = sysType.contains(u"34");
        const QString unable = QStringLiteral(" - unable to identify List of unused Voice units");
        const QString m500 = analysis::MarkerLine(analysis::SectionTag::Luvu500);
        const QString m2000 = analysis::MarkerLine(analysis::SectionTag::Luvu2000);
        // The 500 list goes first, so an object that both lists count on ends up under "2000".
        CountList(index,
                  {analysis::SectionTag::Luvu500, QStringLiteral("500"), m500 + QStringLiteral(" not found") + unable,
                   m500 + QStringLiteral(" + 'TN' not found") + unable, QStringLiteral("Problem reading the LD20 - LUVU 500 section")},
                  units, small);
        CountList(index,
                  {analysis::SectionTag::Luvu2000, QStringLiteral("2000"),
                   m2000 + QStringLiteral(" not found - unable to identify List of unused voice units"),
                   m2000 + QStringLiteral(" + 'TN' not found") + unable, QStringLiteral("Problem reading the LD20 - LUVU 2000 section")},
                  units, small);

        // A small system with 8 agents and no MGATE card keeps the units of slot 10 out of
        // units2000; with 13 agents they count in both.
        const bool slot10Apart = small && mailAgents <= 12 && !mgate;
        // Cleared only once both lists are read: if either fails, slot10 keeps its old value while
        // the other three are already 0.
        counters.slot10 = 0;
        // Integer counters: each sum is stored as an assignment stores it (nearest whole number,
        // overflow beyond 32767).
        int16_t units500 = 0, units2000 = 0, wireless = 0, slot10 = 0;
        const auto add = [](int16_t &counter, double n) { counter = vb::NearestWholeOf<int16_t>(counter + n); };
        for (const std::shared_ptr<clsLCunusedPorts> &unit : units) {
            const double n = vb::Val(unit->UnusedPorts);
            if (unit->LUVUSection == u"500") {
                add(unit->CardType == u"CT2" || unit->CardType == u"DECT" ? wireless : units500, n);
            } else if (unit->LUVUSection == u"2000") {
                const bool slot10Card = vb::Val(unit->SlotNumber) == 10;
                if (slot10Card)
                    add(slot10, n);
                // The MGATE exclusion does not reach the card at 10. If that card is itself an
                // MGATE, slot10Apart is false and its units go to both counters.
                if (slot10Card ? !slot10Apart : unit->CardType != u"MGATE")
                    add(units2000, n);
            }
        }
        // Copied only after the whole sum succeeded, so an overflow on the way leaves all four
        // counters at 0.
        counters.units500 = units500;
        counters.units2000 = units2000;
        counters.wireless = wireless;
        counters.slot10 = slot10;
    });
}

}  // namespace modFBPRls
