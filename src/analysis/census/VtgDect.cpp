// The VTG trunk ports and the DECT sets.
#include "analysis/census/VtgDect.h"

#include "analysis/SectionReader.h"
#include "analysis/census/NumberBox.h"
#include "analysis/logfile/LogSections.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"
#include "state/LoadContext.h"

#include <algorithm>
#include <utility>

namespace ModNonFBP {

using platform::ComponentError;
using platform::comperr::kVtgTrunkPorts;

namespace {

// The card codes of the census, in table order.
QStringList CardCodes(const CensusCardCodes &cards, bool vtg) {
    // The codes are returned as stored, neither cleaned nor cut, and empty ones are included; each
    // caller prepares them for its own comparison.
    QStringList codes;
    if (cards.sysType.contains(u"34")) {
        for (const tSmallSlot &slot : cards.smallSlots)
            if (slot.SlotType != u"NOCAB")
                codes << slot.CardCode;
        return codes;
    }
    // An empty module list gives no codes in either mode, since the start index is already at or
    // past the end.
    for (size_t m = vtg ? 1 : 0; m < cards.modules.size(); ++m) {
        if (!vtg && !cards.modules[m].Usable)
            continue;
        for (const tIPECard &card : cards.modules[m].Cards)
            codes << card.CardCode;
    }
    return codes;
}

}  // namespace

// Reads the trunk card rows once, then tests every census code against them and counts the
// gateways in the same pass. The user is asked only if there are gateways.
void CountVtgTrunkPorts(const CensusCardCodes &cards, int16_t &vtgPorts, Environment &env, QStringList &answers,
                        LoadContext &context) {
    analysis::Reading(kVtgTrunkPorts, [&] {
        std::vector<std::pair<QString, double>> trunkCards;
        {
            // The block ends the database session before the input box can open, so it is not held
            // while the user thinks.
            refdata::RefDbSession mainDb(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
            platform::db::Statement rows(mainDb.database(),
                                         u"select CARD_MNE, PORT_CAPACITY from UNUSED_PORT_CARDS where CARD_TYPE = ? order by rowid");
            rows.bindAll({QStringLiteral("VTGTRUNK")});
            while (rows.step())
                trunkCards.emplace_back(rows.column(0).toText(), rows.column(1).toDouble());
            mainDb.close();
        }
        // Not a reason to stop: the gateways counted below can still bring ports.
        if (trunkCards.empty())
            context.addError(QStringLiteral("No VTG Trunk Card found in the database "));

        // Set only after the database was read, so a failure there leaves the caller's old value.
        vtgPorts = 0;
        int gateways = 0;
        for (const QString &code : CardCodes(cards, true)) {
            // The loop does not stop at a match: a code that fits two rows adds both capacities.
            for (const auto &[mnemonic, capacity] : trunkCards) {
                // A row "ABCDEF" takes both "ABCDEF" and "ABCDEFGH"; a row "ABCDEFGH" takes only
                // that exact code.
                const bool match = mnemonic.size() == 6 ? code.left(6) == mnemonic : code == mnemonic;
                if (match)
                    vtgPorts = vb::CInt(vb::RoundHalfEven(vtgPorts + capacity));
            }
            // Independent of the rows above: a gateway whose code also matches a row has added
            // that capacity already.
            if (code.left(7) == u"KXRB47B")
                ++gateways;
        }
        if (gateways == 0)
            return;
        platform::InputRequest request;
        request.prompt = QStringLiteral("%1 VTG cards KXRB47 have been identified in your system, ").arg(gateways) +
                         QStringLiteral("please confirm how many of these are being used for VTG ISDN trunks?");
        request.title = QStringLiteral("KXRB47 cards usage");
        request.defaultText = QStringLiteral("Select a number between 0 and %1").arg(gateways);
        const std::optional<census::CountAnswer> used = census::AskCount(request, gateways);
        // The sum of the trunk cards is already in vtgPorts when this is thrown.
        if (!used)
            throw ComponentError(kVtgTrunkPorts, QStringLiteral("Number of KXRB47 cards used as VTG Trunk not specified"));
        // Two gateways in use on top of 24 trunk card ports give 2 * 32 + 24 = 88.
        vtgPorts = vb::CInt(vb::RoundHalfEven(used->value * 32.0 + vtgPorts));
        answers << QStringLiteral("Number of installed KXRB47 cards used as VTG Trunk ?")
                << QStringLiteral("=> %1 of %2").arg(used->typed).arg(gateways);
    });
}

// Counts the cards before looking at the region, so the database is opened, and can fail, in every
// region.
void CheckDectSets(const CensusCardCodes &cards, const std::vector<int16_t> &packages, const QString &region,
                   Environment &env, LoadContext &context) {
    int cordless = 0;
    {
        refdata::RefDbSession mainDb(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
        platform::db::Statement type(mainDb.database(), u"select CARD_TYPE from UNUSED_PORT_CARDS where CARD_MNE = ? order by rowid");
        // A copy for each code, because the cleaning below changes it in place.
        for (QString code : CardCodes(cards, false)) {
            for (QChar &c : code)
                if (!modTools::IsWordChar(c))
                    c = u' ';
            // The statement is prepared once and used for all codes; it has to leave the previous
            // code's row before it takes a new value.
            type.reset();
            // Trimming after the cleaning keeps a leading sign from shifting the key: "*ABC123D"
            // becomes " ABC123D" and is looked up as "ABC123".
            type.bindAll({code.trimmed().left(6)});
            // Only the first row by rowid is read; a code without a row counts as no cordless
            // card.
            if (type.step()) {
                const QString cardType = type.column(0).toText();
                if (cardType == u"DECT" || cardType == u"CT2")
                    ++cordless;
            }
        }
        mainDb.close();
    }
    if ((region != u"NA" && region != u"CALA") || cordless == 0)
        return;
    const QString warning = QStringLiteral("Any Wendra wireless sets configured as standard analogue sets\r"
                                           "(prompt WRLS = NO in LD 10), will be counted as Analogue Telephone Set ISMs");
    // Package 240 only spares the user the box; the warning below is recorded either way.
    if (std::find(packages.begin(), packages.end(), int16_t(240)) == packages.end()) {
        platform::MessageRequest box;
        box.text = warning;
        box.title = QStringLiteral("Invalid Wireless Sets Configuration");
        box.icon = platform::Icon::Exclamation;
        platform::Prompter::instance().message(box);
    }
    context.addError(QStringLiteral("WARNING: ") + warning);
}

}  // namespace ModNonFBP
