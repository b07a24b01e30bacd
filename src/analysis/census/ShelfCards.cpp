// The shelf cards of a large system.
#include "analysis/census/ShelfCards.h"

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
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"
#include "refdata/LinkHelpers.h"
#include "refdata/RefDatabases.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <QStringView>

#include <optional>

namespace modFBPRls {

using platform::comperr::kShelfCards;

namespace {

// Turns the IDCS card listing into the card slots of gaIPEModules. GetShelfCards opens the
// reference database and the section, ShelfReader walks the lines, and CheckDualWidth runs last
// over the finished table, because a Tal Vox answer can widen a slot whose line was read earlier.
// Within the reader, read() finds the shelf headers, while readCards() takes the lines of one
// shelf and hands back the line that ended it. The controller, the last blank slot and the last
// slot number are carried from line to line, so the lines must be taken in file order.
constexpr QStringView kSection = u"IDCS";

// The prefixes after which a card text is cut to its part code, in this order.
const QStringList kPartCodePrefixes = {QStringLiteral("LC"),   QStringLiteral("XDLC"), QStringLiteral("XMLC"),
                                       QStringLiteral("XLMC"), QStringLiteral("XFALC"), QStringLiteral("XDSG"),
                                       QStringLiteral("XDTR"), QStringLiteral("MWLC"), QStringLiteral("MVLS"),
                                       QStringLiteral("XUT ")};

using vb::IsDigit;

// The first run of digits after the 0-based position `from`, the scan stopping before `end`.
QString DigitsAfter(const QString &line, qsizetype from, qsizetype end) {
    QString digits;
    qsizetype i = from;
    // Both loops test the bound before they index, so nothing at or past end is read; without a
    // digit the result is empty.
    while (i < end && !IsDigit(line[i]))
        ++i;
    while (i < end && IsDigit(line[i]))
        digits += line[i++];
    return digits;
}

// Holds references only, and modules_ points into the census of the same state, so the module
// table must not be resized while the reader works.
class ShelfReader {
public:
    ShelfReader(LoadState &state, LoadContext &context, platform::db::Database &db)
        : state_(state), modules_(state.census.gaIPEModules), context_(context), db_(db) {}

    void read(vb::TextReader &file) {
        const QString marker = analysis::EndMarkerLine();
        QString line;
        for (;;) {
            // The line in hand is examined before another is fetched, because readCards() may have
            // handed back the header of the next shelf. The empty line at the start matches no
            // header and so causes the first read.
            if (line.toUpper().contains(marker) || file.atEnd())
                return;
            if (!line.toUpper().contains(kSection)) {
                line = file.readLine();
                continue;
            }
            openShelf(line);
            // openShelf() has already checked controller_ against the table. After an unusable
            // module its card lines fall to the header test above, which passes over them.
            if (!modules_[controller_].Usable) {
                line = file.readLine();
                continue;
            }
            line = readCards(file);
        }
    }

private:
    void openShelf(const QString &line) {
        const qsizetype at = line.toUpper().indexOf(kSection) + kSection.size();
        const QString digits = DigitsAfter(line, at, line.size());
        // ".IDCS 02" gives the digits "02" and controller 2; a header without digits means
        // controller 0. The bound is checked on the double before narrowing, so a long run of
        // digits fails with a message instead of overflowing int.
        const double controller = digits.isEmpty() ? 0 : vb::Val(digits);
        if (controller >= static_cast<double>(modules_.size()))
            throw census::LineFailure(kShelfCards, kSection, line,
                                      QStringLiteral("Controller %1 is not in the controller listing").arg(vb::CStr(controller)));
        controller_ = vb::NearestWholeOf<int>(controller);
        // A blank slot at the end of the shelf before is no gap in this one.
        blank_.reset();
    }

    // The card lines of a usable shelf; returns the line that ends them, to be examined anew.
    QString readCards(vb::TextReader &file) {
        const QString marker = analysis::EndMarkerLine();
        QString line;
        for (;;) {
            // A card line is stored before control comes back here, so stopping at the end of the
            // file loses no card; read() sees the same end and stops as well.
            if (line.contains(marker) || file.atEnd())
                return line;
            line = file.readLine();
            const QString upper = line.toUpper();
            if (upper.contains(u"CARD")) {
                census::AtLine(kShelfCards, kSection, line, [&] { card(line); });
                continue;
            }
            // blank_ still holds a value here only if the last card line was blank, so it equals
            // lastSlot_, and the limit of 15 keeps the second slot of the question inside the
            // shelf. A shelf ending with a blank slot 12 is asked about slots 12 and 13.
            if (blank_ && *blank_ >= 1 && lastSlot_ < 15 && elanLinks() && (upper.contains(kSection) || upper.contains(u"****"))) {
                askTalVox(QStringLiteral("Is there a Tal Vox configured on slot %1 and %2 of Shelf #%3?"), *blank_,
                          QStringLiteral("TAL-VOX"));
                return line;
            }
            if (line.contains(kSection))
                return line;
        }
    }

    bool elanLinks() const {
        // The result depends on confirmed_, which a Yes changes during the reading, so it is
        // worked out anew for each question and must not be cached.
        return modTools::HasElanLinks(state_.identity.gsReleaseIssue, state_.census.gaIODevices, confirmed_);
    }

    // Asks through the prompter; the recorded text and the answer go to gaAnswers.
    platform::Answer ask(const QString &question, const QString &recorded, platform::Buttons buttons, platform::Icon icon,
                         const QString &title) {
        const platform::Answer answer = platform::Prompter::instance().message(question, buttons, icon, title);
        // Each question adds two entries, its text and then the answer, in that order.
        state_.control.gaAnswers << recorded;
        state_.control.gaAnswers << (answer == platform::Answer::Yes  ? QStringLiteral("=> YES")
                                     : answer == platform::Answer::No ? QStringLiteral("=> NO")
                                                                      : QStringLiteral("=> OK"));
        return answer;
    }

    void askTalVox(const QString &pattern, int slot, const QString &name) {
        // Each arg() fills the lowest marker still open, so the order slot, slot + 1, controller
        // has to match the patterns.
        const QString question = pattern.arg(slot).arg(slot + 1).arg(controller_);
        if (ask(question, question, platform::Buttons::YesNo, platform::Icon::Question, state_.env.gsAppTitle) != platform::Answer::Yes)
            return;
        // card() has already stored this slot as a blank one, and a Yes overwrites that entry. The
        // width of 2 later makes CheckDualWidth() cover the following slot.
        tIPECard &card = modules_[controller_].Cards[slot];
        card.SlotsUsed = 2;
        card.CardName = name;
        card.CardCode = QStringLiteral("TALVOXSV");
        confirmed_ = true;
    }

    void card(const QString &line) {
        const qsizetype cardAt = line.toUpper().indexOf(u"CARD") + 4;
        const int slot = vb::CInt(DigitsAfter(line, cardAt, line.size() - 1));
        lastSlot_ = slot;
        // Looks back at the earlier blank slot, so it must run before blank_ is changed for the
        // present line. Blank 4 followed by CARD 06 meets 6 >= 4 + 2 and asks about slots 4 and 5;
        // followed by CARD 05 there is no gap.
        if (blank_ && *blank_ >= 1 && *blank_ != 7 && elanLinks() && slot >= *blank_ + 2)
            askTalVox(QStringLiteral("Is there a Tal Vox configured in slot %1 and %2 of Shelf #%3?"), *blank_,
                      QStringLiteral("TAL VOX"));

        const qsizetype arrow = line.indexOf(u"=>");
        if (arrow < 0)
            throw census::LineFailure(kShelfCards, kSection, line, QStringLiteral("Card line without \"=>\""));
        const qsizetype last = line.size() - 1;
        // Steps over the arrow, then over the blanks. In "CARD 02  =>" the arrow is at 9 and last
        // is 10, so the scan ends at 10 and the slot is blank; in "CARD 00  => KXDG16AA" it ends
        // at 12, where the text begins.
        qsizetype at = arrow;
        while (at < last && line[at] != u' ')
            ++at;
        while (at < last && line[at] == u' ')
            ++at;
        QString text;
        if (at >= last) {
            blank_ = slot;
            text = QStringLiteral("BLANK   ");
        } else {
            blank_.reset();
            text = line.mid(at);
        }
        // Has to stand before Cards[slot] is taken below.
        if (slot < 0 || slot > 15)
            throw census::LineFailure(kShelfCards, kSection, line, QStringLiteral("Slot number %1 out of the range 0-15").arg(slot));

        if (text.contains(u"***UUU"))
            text = QStringLiteral("TALVOXSV");
        for (const QString &prefix : kPartCodePrefixes)
            text = modTools::ExtractPartCode(text, prefix);
        // code is what the slot stores, key serves the lookups and the card tests; a substitution
        // below must set both.
        QString code = text.left(8).trimmed();
        QString key = text.left(8);
        for (QChar &c : key)
            if (!modTools::IsWordChar(c))
                c = u' ';
        key = key.trimmed();

        tIPECard &card = modules_[controller_].Cards[slot];
        {
            // The lookup uses the key as read, so a KXRB57BA is searched under KXRB57 although the
            // card is replaced further down. The lowest rowid wins, and without a row the three
            // port fields keep their values.
            platform::db::Statement st(
                db_, u"SELECT PORT_CAPACITY FROM UNUSED_PORT_CARDS WHERE CARD_MNE = ? AND CARD_TYPE <> ? ORDER BY rowid");
            st.bindAll({key.left(6), QStringLiteral("VTGTRUNK")});
            if (st.step()) {
                card.UnusedPorts = QStringLiteral("0");
                card.ConfiguredUnits = QStringLiteral("0");
                card.PortCapacity = vb::CInt(st.column(0).toDouble());
            } else {
                context_.checkCancel();
            }
        }
        // Stands before the IPE_CARDS lookup so that the name and width are searched under the
        // substitute, KXRB47.
        if (key.startsWith(u"KXRB57BA")) {
            const QString notice = QStringLiteral("Trelvane has detected a known hardware discrepancy with \r"
                                                  "an unrecognized card (KXRB57BA) in slot %1 of Shelf#%2.\r"
                                                  "A Media Gateway card, KXRB47BA, will be substituted.")
                                       .arg(slot)
                                       .arg(controller_);
            ask(notice,
                QStringLiteral("Media Gateway card, KXRB47BA, substituted for KXRB57BA in slot %1 of Shelf#%2.").arg(slot).arg(controller_),
                platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
            key = code = QStringLiteral("KXRB47BA");
        }
        if (key.startsWith(u"KXUY82")) {
            const QString question = QStringLiteral("Media Gateway card KXUY82 in slot %1 of Shelf#%2\r"
                                                    "can support either a QVRAN or VTG ISDN Trunk application.\r\r"
                                                    "Is this card a platform for QVRAN application ?")
                                         .arg(slot)
                                         .arg(controller_);
            const platform::Answer answer =
                ask(question, QStringLiteral("Is Media Gateway card KXUY82 in slot %1 of Shelf#%2 a QVRAN CARD ?").arg(slot).arg(controller_),
                    platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Media Gateway Card"));
            if (answer == platform::Answer::No)
                key = code = QStringLiteral("KXRB47BA");
        }
        // KX4522BA is searched under DUMMY, KX4522AA under KX4522.
        const QString cardId = key.startsWith(u"KX4522") && key.mid(6, 2) != u"AA" ? QStringLiteral("DUMMY") : key.left(6);
        platform::db::Statement st(db_, u"SELECT MNEMONIC, SLOT_USED, CARD_NAME FROM IPE_CARDS WHERE CARD_ID = ? ORDER BY rowid");
        st.bindAll({cardId});
        if (st.step()) {
            card.SlotsUsed = vb::CInt(st.column(1).toDouble());
            card.CardCode = code;
            card.CardName = st.column(2).toText();
        } else {
            // The width of 1 keeps CheckDualWidth() from touching the neighbour of a card it knows
            // nothing about.
            card.SlotsUsed = 1;
            card.CardCode = code;
            card.CardName = QStringLiteral("Not Available");
        }
    }

    LoadState &state_;
    std::vector<tIPEModule> &modules_;
    LoadContext &context_;
    platform::db::Database &db_;
    int controller_ = 0;
    std::optional<int> blank_;
    int lastSlot_ = 0;
    bool confirmed_ = false;
};

// Covers the second slot of every dual-width card; slot 15 has no neighbour to cover.
void CheckDualWidth(std::vector<tIPEModule> &modules, LoadContext &context) {
    for (size_t m = 0; m < modules.size(); ++m) {
        auto &cards = modules[m].Cards;
        // Ending at 14 keeps k + 1 within the shelf. Slots are taken upwards and a covered one
        // gets width 0, so it covers nothing itself: with the same width-2 card in 4 and 5, slot 5
        // is covered and slot 6 is left alone.
        for (int k = 0; k < 15; ++k) {
            if (cards[k].SlotsUsed != 2)
                continue;
            tIPECard &next = cards[k + 1];
            // card() stores codes of at most eight characters, so a slot still reading UNEQUIPPED
            // was not filled by this listing.
            if (next.CardCode == cards[k].CardCode || next.CardCode == u"UNEQUIPPED") {
                next.SlotsUsed = 0;
                next.CardCode = QStringLiteral("========");
                next.CardName = QStringLiteral("UNEQUIPPED");
            } else {
                // Only recorded: both slots keep their contents and the check goes on.
                context.addError(QStringLiteral("ERROR: Unrecognized configuration: Dual Width card on slot %1 (Shelf # %2) must be followed by 1 FREE slot")
                                     .arg(k)
                                     .arg(m));
            }
        }
        if (cards[15].SlotsUsed == 2)
            cards[15].SlotsUsed = 1;
    }
}

}  // namespace

void GetShelfCards(const analysis::SectionIndex &index, LoadState &state, LoadContext &context) {
    analysis::Reading(kShelfCards, [&] {
        if (state.census.gbNoSup || state.census.gbNoXpe)
            return;
        // The reader borrows this session's database, so the session must stay open until read()
        // has returned.
        refdata::RefDbSession session(state.env, state.env.gsMainDbPath, platform::db::Access::ReadOnly);
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Idcs);
        if (!file)
            throw platform::ComponentError(kShelfCards, analysis::MarkerLine(analysis::SectionTag::Idcs) +
                                                             QStringLiteral(" not found - unable to identify List of Card ID per controller"));
        ShelfReader reader(state, context, session.database());
        reader.read(*file);
        CheckDualWidth(state.census.gaIPEModules, context);
    });
}

}  // namespace modFBPRls
