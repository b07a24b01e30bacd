// The IPE cards of a small system and the card width checks.
#include "analysis/census/IpeCards.h"

#include "analysis/CardText.h"
#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TextFile.h"
#include "refdata/LinkHelpers.h"
#include "refdata/RefDatabases.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <optional>

namespace modFBPRls {

using platform::comperr::kIPECards;

namespace {

// Start value of the remembered lines of slots 4 to 6. It tells a slot that was not reported from
// one reported with an empty line.
const QString kNotFound = QStringLiteral("NotFound");
// Codes are stored with eight characters and compared exactly, so the trailing blanks are part of
// the value.
const QString kBlankCode = QStringLiteral("BLANK   ");
const QString kTalVoxCode = QStringLiteral("TALVOXSV");
// Marks a slot that lies under the wide card of a slot before it.
const QString kCovered = QStringLiteral("========");
const QString kMediaGateway = QStringLiteral("KXRB47BA");
const QString kCr = QStringLiteral("\r");

// The mnemonic prefixes dropped in front of a part code, in this order.
const QStringList kPrefixes{QStringLiteral("LC"),   QStringLiteral("XDLC"),  QStringLiteral("XMLC"), QStringLiteral("XLMC"),
                            QStringLiteral("XFALC"), QStringLiteral("XDSG"), QStringLiteral("XDTR"), QStringLiteral("MWLC"),
                            QStringLiteral("MVLC"), QStringLiteral("XUT ")};

// Slot and cabinet as the questions name them: the main cabinet is cabinet 1; a tenth slot is
// "slot 10" of cabinet s / 10.
struct SlotName {
    int slot;
    int cabinet;
};
// Slot 4 gives slot 4 of cabinet 1, slot 13 gives slot 3 of cabinet 2, and slot 20 gives slot 10
// of cabinet 2. Slot 0 is no tenth slot and gives slot 0 of cabinet 1.
SlotName NameOf(int s) {
    const int n = s % 10;
    if (n == 0 && s > 0)
        return {10, s / 10};
    return {n, (s - n) / 10 + 1};
}

// Only fills up; a longer code keeps its length here and is cut to eight characters when it is
// stored.
QString Padded(const QString &code) { return code.size() < 8 ? code.leftJustified(8, u' ') : code; }

// The code as the tables are searched with it: characters other than digits, letters, "-" and
// blank become blanks.
QString LookupKey(const QString &code) {
    // Replaces character for character, so positions in the key still match those in the code, on
    // which the six-character searches and the suffix test rely.
    QString key = code;
    for (QChar &c : key)
        if (!modTools::IsWordChar(c))
            c = u' ';
    return key;
}

// The working state of one reading.
class IpeCardReader {
public:
    // The slot table is held by reference into the census, so each card changes it in place and
    // what was read before a failure stays there.
    IpeCardReader(LoadState &state, LoadContext &context)
        : state_(state), context_(context), slotTable_(state.census.gaSmallSlots) {}

    // Handles the section in two phases: first each IDC line with its card line through readCard,
    // then widthChecks over the full table. The checks look at neighbouring slots and therefore
    // cannot run while cards are still being read. One database session serves the lookups of all
    // cards.
    void read(const analysis::SectionIndex &index) {
        refdata::RefDbSession mainDb(state_.env, state_.env.gsMainDbPath, platform::db::Access::ReadOnly);
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Idc2);
        if (!file)
            throw platform::ComponentError(kIPECards, analysis::MarkerLine(analysis::SectionTag::Idc2) +
                                                          QStringLiteral(" not found - unable to identify IPE Cards"));
        const QString endMarker = analysis::EndMarkerLine();
        while (!file->atEnd()) {
            const QString line = file->readLine();
            if (line.toUpper().contains(endMarker))
                break;
            // readCard takes the following card line from the file itself, so this loop sees the
            // lines between the pairs and skips them.
            if (!line.contains(u"IDC"))
                continue;
            readCard(*file, line, mainDb.database());
        }
        // Closed before the checks, which use no main table and open the engineering code database
        // when they need it.
        mainDb.close();
        widthChecks();
    }

private:
    void readCard(vb::TextReader &file, const QString &idcLine, platform::db::Database &db) {
        // The slot as printed is kept beside its number: messages quote it, and remember() matches
        // on it.
        const QString slotText = idcLine.mid(idcLine.indexOf(u"IDC") + 3).trimmed();
        const double value = vb::RoundHalfEven(vb::Val(slotText));
        // Tested before the cast and the table access, so s is a valid index into the 51 entries.
        if (value < 0 || value > 50)
            throw census::LineFailure(kIPECards, u"IDC2", idcLine,
                                      QStringLiteral("Slot \"%1\" is outside the slot table (slots 0 to 50)").arg(slotText));
        const int s = static_cast<int>(value);
        tSmallSlot &slot = slotTable_.at(s);
        if (slot.SlotType == u"NOCAB")
            throw platform::ComponentError(kIPECards, QStringLiteral("Unrecognized IPE configuration detected"));

        QString cardLine;
        census::AtLine(kIPECards, u"IDC2", idcLine, [&] { cardLine = file.readLine(); });
        // Stores the line as printed, before any replacement below, because widthChecks compares
        // the reported lines of slots 4 to 6 and not the resulting codes.
        remember(slotText, cardLine);
        // Applies to slots 9, 19, 29, 39 and 49 and must precede the extraction of the code.
        if (s % 10 == 9 && cardLine.contains(u"KXJF44"))
            cardLine.replace(QStringLiteral("KXJF44"), QStringLiteral("KXJF47"));
        cardLine = cardLine.trimmed();
        // Guarantees an arrow for everything that follows; AfterArrow relies on it.
        if (!cardLine.contains(u"=>"))
            cardLine = QStringLiteral("=> NPR CODE");
        // An arrow with nothing behind it. The substitute has the same "=>" form, so empty slots
        // go through the same steps as real cards.
        if (cardLine.mid(cardLine.indexOf(u"=>") + 2).trimmed().isEmpty())
            cardLine = emptySlotLine(s, slotText);

        QString code = AfterArrow(cardLine);
        if (code.contains(u"***UUU"))
            code = kTalVoxCode;
        // Each pass works on the result of the one before, so the order of the list can affect the
        // code.
        for (const QString &prefix : kPrefixes)
            code = modTools::ExtractPartCode(code, prefix);
        // Empty slots reach this test too, with their substitute code. A slot whose type was
        // changed to "QVMAIL" further down also fails here if it is listed a second time.
        if (slot.SlotType != u"IPE")
            throw platform::ComponentError(
                kIPECards, QStringLiteral("Configuration not recognized : IPE card slot #") + slotText + QStringLiteral(" stored as non-IPE Card slot"));
        code = Padded(code);
        // The key serves the searches and the code is what gets stored. A substitution below has
        // to change both, or the width would belong to another card than the stored one.
        QString key = LookupKey(code);

        platform::db::Statement ports(db,
                                      u"select PORT_CAPACITY from UNUSED_PORT_CARDS where CARD_MNE = ? and CARD_TYPE <> ? order by rowid");
        ports.bindAll({key.left(6), QStringLiteral("VTGTRUNK")});
        // The first row in rowid order decides when several match. Without a row the three port
        // fields keep their values. The search uses the code as reported, ahead of the
        // substitutions below.
        if (ports.step()) {
            slot.UnusedPorts = QStringLiteral("0");
            slot.ConfiguredUnits = QStringLiteral("0");
            slot.PortCapacity = vb::CInt(ports.column(0).toDouble());
        }

        const SlotName name = NameOf(s);
        const QString where = QStringLiteral("%1 of Cabinet#%2").arg(name.slot).arg(name.cabinet);
        // Needs all eight characters, so another suffix of the same card is left alone.
        if (key.left(8) == u"KXRB57BA") {
            platform::Prompter::instance().message(
                QStringLiteral("Trelvane has detected a known hardware discrepancy with ") + kCr +
                    QStringLiteral("an unrecognized card (KXRB57BA) in slot ") + where + QStringLiteral(".") + kCr +
                    QStringLiteral("A Media Gateway card, KXRB47BA, will be substituted."),
                platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
            code = kMediaGateway;
            key = kMediaGateway;
            answers() << QStringLiteral("Media Gateway card, KXRB47BA, substituted for KXRB57BA in slot ") + where + QStringLiteral(".")
                      << QStringLiteral("=> OK");
        }
        // Compares six characters, so each suffix leads to the question. Yes keeps the reported
        // code; only No turns the card into the gateway.
        if (key.left(6) == u"KXUY82") {
            const bool qvran = platform::Prompter::instance().askYesNo(
                QStringLiteral("Media Gateway card KXUY82 in slot ") + where + kCr +
                    QStringLiteral("can support either a QVRAN or VTG ISDN Trunk application.") + kCr + kCr +
                    QStringLiteral("Is this card a platform for QVRAN application ?"),
                QStringLiteral("Media Gateway Card"));
            answers() << QStringLiteral("Is Media Gateway card KXUY82 in slot ") + where + QStringLiteral(" a QVRAN CARD ?");
            if (qvran) {
                answers() << QStringLiteral("=> YES");
            } else {
                code = kMediaGateway;
                key = kMediaGateway;
                answers() << QStringLiteral("=> NO");
            }
        }

        std::optional<int16_t> width;
        // The width query uses six characters only, so "KX4522BA" would find the row meant for
        // "KX4522AA"; it is left out and takes one slot. KXPM72 also starts with one slot here,
        // and widthChecks decides whether it spreads over slots 4 to 6.
        const bool skipLookup = (key.startsWith(u"KX4522") && key.mid(6, 2) != u"AA") || key.startsWith(u"KXPM72");
        if (!skipLookup) {
            platform::db::Statement cards(db, u"select SLOT_USED from IPE_CARDS where CARD_ID = ? order by rowid");
            cards.bindAll({key.left(6)});
            if (cards.step())
                width = vb::CInt(cards.column(0).toDouble());
        }
        slot.CardCode = code.left(8);
        // No width means that the lookup was skipped or found no row. The mail code supplied by
        // emptySlotLine is recognized here and changes the slot's type.
        if (!width) {
            slot.SlotsUsed = 1;
            if (slot.CardCode == u"QVMAIL  ") {
                slot.SlotType = QStringLiteral("QVMAIL");
                slot.CardName = QStringLiteral("QuorvelMail");
            }
            context_.checkCancel();
        } else {
            slot.SlotsUsed = *width;
            // Set only when the width table knows the server. Later empty slots pass the flag to
            // IsElanLinkOk, which decides whether the user is asked again.
            if (slot.CardCode == kTalVoxCode)
                talVoxFound_ = true;
        }
    }

    // Drops leading blanks only. Expects a line with an arrow: without one indexOf gives -1 and
    // the text would start at its second character.
    static QString AfterArrow(const QString &line) {
        QString rest = line.mid(line.indexOf(u"=>") + 2);
        qsizetype first = 0;
        while (first < rest.size() && rest[first] == u' ')
            ++first;
        return rest.mid(first);
    }

    // Called once with the printed line and, for an empty slot of the mini chassis, again with its
    // substitute, which then replaces the first.
    void remember(const QString &slotText, const QString &cardLine) {
        if (slotText == u"4")
            slot4_ = cardLine;
        else if (slotText == u"5")
            slot5_ = cardLine;
        else if (slotText == u"6")
            slot6_ = cardLine;
    }

    // The card line that stands for a slot reported without a code.
    QString emptySlotLine(int s, const QString &slotText) {
        const int n = s % 10;
        if (state_.identity.gbMiniSystem && (s == 4 || s == 5 || s == 6)) {
            // Slots 5 and 6 of the mini chassis report the 48-port card of slot 4; before slot 4 has
            // been reported they are taken as that card too.
            QString used;
            // "=> KXPM72xx" when slot 4 has no line yet, "=> NPR CODE" when its line has no arrow,
            // otherwise a copy of its line.
            if (slot4_ == kNotFound || slot4_.trimmed().isEmpty())
                used = QStringLiteral("=> KXPM72xx");
            else if (!slot4_.contains(u"=>"))
                used = QStringLiteral("=> NPR CODE");
            else
                used = slot4_;
            // Overwrites the empty line stored by readCard. Without this the lines of slots 4, 5
            // and 6 would differ and widthChecks would not see one card across them.
            remember(slotText, used);
            context_.checkCancel();
            return used;
        }
        // Judged from the table as filled so far and the servers found so far, so the outcome
        // depends on the order of the slots in the printout.
        const bool possible = s > 0 && modTools::IsElanLinkOk(state_.identity.gsReleaseIssue, slotTable_, state_.census.gaIODevices,
                                                              static_cast<int16_t>(state_.sets.giMailAgents), talVoxFound_,
                                                              static_cast<int16_t>(s));
        // Slots 1 to 9 of a cabinet, where the server would also take the next slot. For s = 13
        // the question names slots 3 and 4 of Cabinet #2.
        if (n != 0 && s > 0) {
            if (!possible)
                return QStringLiteral("=> ") + kBlankCode;
            const SlotName name = NameOf(s);
            const QString question = QStringLiteral("Is there a Tal Vox configured on slots %1 and %2 of Cabinet #%3 ?")
                                         .arg(name.slot)
                                         .arg(name.slot + 1)
                                         .arg(name.cabinet);
            // The long text is only shown; the short question is what goes into the recorded
            // answers.
            const QString text =
                question + kCr + kCr +
                QStringLiteral("A 'No' response indicates that slot %1 is occupied by an unidentified pack and that slot %2 is unequipped.")
                    .arg(name.slot)
                    .arg(name.slot + 1) +
                kCr + QStringLiteral("In this case slot %1 will be included in the spare IPE slot count and can be allocated as 'wired for' ")
                          .arg(name.slot + 1);
            return QStringLiteral("=> ") + (ask(text, question) ? kTalVoxCode : kBlankCode);
        }
        // The tenth slots 10, 20, 30, 40 and 50. In slot 10 a Yes takes precedence over the mail
        // code, which applies when no server is possible or the user says No.
        if (s > 0) {
            const QString fallback = s == 10 && state_.sets.giMailAgents >= 1 ? QStringLiteral("QVMAIL  ") : kBlankCode;
            if (!possible)
                return QStringLiteral("=> ") + fallback;
            const QString question = QStringLiteral("Is there a Tal Vox configured in slot 10 of Cabinet #%1 ?").arg(s / 10);
            return QStringLiteral("=> ") + (ask(question, question) ? kTalVoxCode : fallback);
        }
        // Only slot 0 gets here.
        return QStringLiteral("=> ") + kBlankCode;
    }

    bool ask(const QString &text, const QString &recorded) {
        const bool yes = platform::Prompter::instance().askYesNo(text, state_.env.gsAppTitle);
        answers() << recorded << (yes ? QStringLiteral("=> YES") : QStringLiteral("=> NO"));
        return yes;
    }

    QStringList &answers() { return state_.control.gaAnswers; }

    // The 48-port card, the dual- and triple-width cards and the tenth slots.
    void widthChecks() {
        // Gives slots 5 and 6 the line of slot 4, so that the comparison below treats the three as
        // one card. With free slots the width becomes 3 as well, and the triple-width loop then
        // covers them; with blank cards the widths stay.
        if (slot4_.contains(u"KXPM72")) {
            if (slotTable_[5].SlotType == u"FREE" && slotTable_[6].SlotType == u"FREE") {
                slotTable_[4].SlotsUsed = 3;
                slot5_ = slot4_;
                slot6_ = slot4_;
            } else if (slotTable_[5].CardCode == kBlankCode && slotTable_[6].CardCode == kBlankCode) {
                slot5_ = slot4_;
                slot6_ = slot4_;
            }
        }
        // The first test keeps three slots that were never reported from counting as three equal
        // cards.
        if (slot4_ != kNotFound && slot4_.trimmed() == slot5_.trimmed() && slot5_.trimmed() == slot6_.trimmed()) {
            if (slot4_.contains(u"KXPM72")) {
                ModNonFBP::ExpandKxpm72Card(slotTable_);
            } else {
                refdata::RefDbSession engDb(state_.env, state_.env.gsEngCodeDbPath, platform::db::Access::ReadOnly);
                const QString code = slot4_.mid(slot4_.indexOf(u"=>") + 2).trimmed();
                platform::db::Statement st(engDb.database(),
                                           u"select ENG_CODE from IPE_CARD_DESCRIPTION where substr(ENG_CODE, 1, 8) = ? order by rowid");
                st.bindAll({code.left(8)});
                // A known code means three separate cards of the same kind, so the table stays as
                // it is. ExpandKxpm72Card applies its own test to the stored code of slot 4 and
                // may still leave the table unchanged.
                if (!st.step())
                    ModNonFBP::ExpandKxpm72Card(slotTable_);
            }
        }
        // Judged by the codes in the table, since the lines alone do not show whether the
        // expansion took place.
        const bool expanded = slotTable_[4].CardCode == u"KXPM72xx" && slotTable_[5].CardCode == kCovered && slotTable_[6].CardCode == kCovered;
        if (!expanded && (slot4_.contains(u"KXPM72") || slot5_.contains(u"KXPM72") || slot6_.contains(u"KXPM72")))
            context_.addError(
                QStringLiteral("ERROR: Unrecognized configuration: Slot 4, 5 and 6 should report a 48 ports digital Line-Card"));

        // Width 0 makes the loops below pass over a covered slot, so it is not examined as a card
        // of its own.
        auto cover = [this](int j) {
            slotTable_[j].SlotType = QStringLiteral("IPE");
            slotTable_[j].SlotsUsed = 0;
            slotTable_[j].CardCode = kCovered;
        };
        auto isFree = [this](int j) { return slotTable_[j].SlotType == u"FREE" && slotTable_[j].SlotsUsed == 0; };
        // Stops at 49 so that i + 1 stays inside the table. Tenth slots cannot begin a wide card.
        for (int i = 0; i <= 49; ++i) {
            if (i % 10 == 0 || slotTable_[i].SlotsUsed != 2)
                continue;
            const int j = i + 1;
            // Accepts a free slot, slot 10 when it is free whatever its width, or a second report
            // of the same card. With equal dual cards on 2, 3, 4 and 5, slot 2 covers 3, slot 3 is
            // then skipped for its width 0, and slot 4 covers 5.
            if (isFree(j) || (j == 10 && slotTable_[j].SlotType == u"FREE") ||
                (slotTable_[j].CardCode == slotTable_[i].CardCode && slotTable_[j].SlotsUsed == 2)) {
                cover(j);
            } else {
                context_.addError(QStringLiteral("ERROR: Unrecognized configuration: Dual Width card on slot  %1 (Cabinet %2) must be followed by 1 FREE slot")
                                      .arg(i % 10)
                                      .arg(i / 10));
            }
        }
        // Stops at 48 because i + 2 is accessed.
        for (int i = 0; i <= 48; ++i) {
            if (i % 10 == 0 || slotTable_[i].SlotsUsed != 3)
                continue;
            // Three reports of one card are recognized by type and width; the codes are not
            // compared.
            const bool sameType = slotTable_[i + 1].SlotType == slotTable_[i].SlotType && slotTable_[i + 2].SlotType == slotTable_[i].SlotType &&
                                  slotTable_[i + 1].SlotsUsed == 3 && slotTable_[i + 2].SlotsUsed == 3;
            if (sameType || (isFree(i + 1) && isFree(i + 2))) {
                cover(i + 1);
                cover(i + 2);
            } else {
                context_.addError(
                    QStringLiteral("ERROR: Unrecognized configuration: Triple Width card on slot  %1 (Cabinet %2) must be followed by two FREE slots")
                        .arg(i % 10)
                        .arg(i / 10));
            }
        }
        // Has to follow the dual-width loop: slot 9 may cover slot 10 only while an equal card
        // there still shows width 2.
        for (int s = 0; s <= 50; s += 10)
            if (slotTable_[s].SlotsUsed == 2)
                slotTable_[s].SlotsUsed = 1;
    }

    LoadState &state_;
    LoadContext &context_;
    std::vector<tSmallSlot> &slotTable_;
    // The card lines of slots 4 to 6 as text, arrow and prefix included, not the extracted codes.
    QString slot4_ = kNotFound;
    QString slot5_ = kNotFound;
    QString slot6_ = kNotFound;
    bool talVoxFound_ = false;
};

}  // namespace

void GetIPECards(const analysis::SectionIndex &index, LoadState &state, LoadContext &context) {
    analysis::Reading(kIPECards, [&] {
        // Both phases index the table up to slot 50, widthChecks without bounds checks, so the
        // size is settled before anything is read.
        if (state.census.gaSmallSlots.size() != 51)
            throw platform::ComponentError(kIPECards, QStringLiteral("Unrecognized IPE configuration detected"));
        IpeCardReader(state, context).read(index);
    });
}

}  // namespace modFBPRls

namespace ModNonFBP {

void ExpandKxpm72Card(std::vector<tSmallSlot> &slotTable) {
    const QString &code = slotTable.at(4).CardCode;
    // The reference is tested before slot 4 is overwritten. "KXPM72AA" and "NPR CODE" go on to the
    // expansion, "KXRB47BA" leaves the table unchanged.
    if (code.size() < 7 || (code.startsWith(u"KX") && !code.startsWith(u"KXPM72")))
        return;
    slotTable[4].CardCode = QStringLiteral("KXPM72xx");
    slotTable[5].CardCode = QStringLiteral("========");
    slotTable[6].CardCode = QStringLiteral("========");
    for (int s = 4; s <= 6; ++s) {
        slotTable[s].UnusedPorts = QStringLiteral("0");
        slotTable[s].ConfiguredUnits = QStringLiteral("0");
        // Sixteen ports on each of the three slots make up the 48 of the card.
        slotTable[s].PortCapacity = 16;
    }
}

}  // namespace ModNonFBP
