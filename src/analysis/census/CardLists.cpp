// The per-TN lists carried onto the census cards.
#include "analysis/census/CardLists.h"

#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "state/UnusedPorts.h"

#include <algorithm>
#include <cmath>

namespace ModNonFBP {

namespace comperr = platform::comperr;

namespace {

// The card fields a rule writes.
struct CardFields {
    // References into a small slot or an IPE card, so that one Write serves both and changes the
    // table itself.
    QString &cardCode;
    QString &unusedPorts;
    QString &configuredUnits;
};

void Write(CardFields card, const CardListRule &rule, const CardListEntry &entry) {
    QString &field = rule.field == CardListRule::Field::UnusedPorts ? card.unusedPorts : card.configuredUnits;
    // Val reads a field without a leading number as 0, so AddOne turns an empty field into "1" and
    // "3" into "4".
    field = rule.write == CardListRule::Write::Replace ? entry.value : QString::number(vb::Val(field) + 1);
    // Only a card still marked BLANK takes the type; once it has one, a later entry for the same
    // card leaves its code alone.
    if (!entry.blankCardType.isEmpty() && card.cardCode.trimmed() == u"BLANK")
        card.cardCode = entry.blankCardType;
}

// A whole number read from the text, or -1.
int WholeNumber(QStringView text) {
    // Val takes the leading number, so "07" gives 7 and text without one gives 0, not -1;
    // fractions, negatives and values above 32767 give -1.
    const double value = vb::Val(text);
    return value == std::floor(value) && value >= 0 && value <= 32767 ? static_cast<int>(value) : -1;
}

void ApplySmall(const CensusCards &cards, const CardListRule &rule, const CardListEntry &entry) {
    // The unused units name the slot by the whole TN, the other lists by its first three characters.
    const QStringView number = rule.field == CardListRule::Field::UnusedPorts ? QStringView(entry.tn) : QStringView(entry.tn).left(3);
    const int slot = WholeNumber(number);
    // The slot is a position in the table; a number outside it is passed over without a failure.
    if (slot < 0 || slot >= static_cast<int>(cards.smallSlots.size()))
        return;
    tSmallSlot &s = cards.smallSlots[slot];
    Write({s.CardCode, s.UnusedPorts, s.ConfiguredUnits}, rule, entry);
}

// Finds the card through the superloop row of the loop, the shelf half's controller and that
// controller's module. TN "012 1 05" gives loop 12, half 1 (Controllers2) and card 5. The half,
// module and card are checked only once a row matches, so a loop without a superloop row changes
// nothing.
void ApplyLarge(const CensusCards &cards, const CardListRule &rule, const CardListEntry &entry) {
    // Builds the exception and leaves the throw to the caller.
    auto failure = [&](const QString &what) {
        return census::ReaderFailure(rule.code, rule.failureText + QStringLiteral(" - TN \"%1\": ").arg(entry.tn) + what);
    };
    const int loop = WholeNumber(QStringView(entry.tn).left(3));
    // The range check must come before the table is indexed. Lists without this rule skip both
    // tests and rely on the superloop search alone.
    if (rule.suplLoopsOnly) {
        if (loop < 0 || loop >= cards.loopUsage.size())
            throw failure(QStringLiteral("loop %1 is outside the loop table").arg(entry.tn.left(3).trimmed()));
        if (cards.loopUsage[loop] != u"SUPL")
            return;
    }
    // The table's last element is its empty spare row.
    for (size_t i = 0; i + 1 < cards.superloops.size(); ++i) {
        const tSuperloop &superloop = cards.superloops[i];
        if (superloop.SuperloopNo != loop)
            continue;
        const QString half = entry.tn.mid(4, 1);
        if (half != u"0" && half != u"1")
            throw failure(QStringLiteral("shelf half \"%1\" is neither 0 nor 1").arg(half));
        const QString &controller = half == u"0" ? superloop.Controllers1 : superloop.Controllers2;
        // This half names no module, so there is no card to write to.
        if (controller == u"N/A")
            continue;
        const int module = WholeNumber(controller);
        if (module < 0 || module >= static_cast<int>(cards.modules.size()))
            throw failure(QStringLiteral("IPE module %1 is not in the module table").arg(controller));
        const int card = WholeNumber(QStringView(entry.tn).right(2));
        if (card < 0 || card > 15)
            throw failure(QStringLiteral("card %1 is outside 0 to 15").arg(entry.tn.right(2).trimmed()));
        tIPECard &c = cards.modules[module].Cards[card];
        Write({c.CardCode, c.UnusedPorts, c.ConfiguredUnits}, rule, entry);
    }
}

}  // namespace

void ApplyCardList(const CensusCards &cards, const CardListRule &rule, const std::vector<CardListEntry> &entries) {
    analysis::Reading(rule.code, [&] {
        const bool small = cards.sysType.contains(u"34");
        // These flags stop only the large-system path; a small system is handled whatever they
        // say.
        if (!small && (cards.noSup || cards.noXpe))
            return;
        for (const CardListEntry &entry : entries) {
            if (entry.tn.isEmpty())
                continue;
            if (small)
                ApplySmall(cards, rule, entry);
            else
                ApplyLarge(cards, rule, entry);
        }
    });
}

void ApplyUnusedPorts(const CensusCards &cards, const std::vector<std::shared_ptr<clsLCunusedPorts>> &units) {
    // One entry per TN: a card of both lists carries the sum of its two objects' units.
    std::vector<CardListEntry> entries;
    for (const std::shared_ptr<clsLCunusedPorts> &unit : units) {
        auto same = std::find_if(entries.begin(), entries.end(), [&](const CardListEntry &e) { return e.tn == unit->SlotNumber; });
        if (same != entries.end()) {
            // Replace would keep only the last object's units; summed here, "3" and "5" reach the
            // card as "8". The blank-card type stays that of the first object.
            same->value = QString::number(vb::Val(same->value) + vb::Val(unit->UnusedPorts));
            continue;
        }
        entries.push_back({unit->SlotNumber, unit->UnusedPorts,
                           unit->LUVUSection == u"500" ? QStringLiteral("AnalogLC") : QStringLiteral("DigitalLC")});
    }
    ApplyCardList(cards,
                  {comperr::kApplyUnusedPorts, QStringLiteral("Unable to apply the unused units to the cards"), false,
                   CardListRule::Field::UnusedPorts, CardListRule::Write::Replace},
                  entries);
}

// Replaces ConfiguredUnits, so it has to run before the console and power data lists, whose added
// units it would overwrite. For a repeated TN the last count stays.
void ApplySetList(const CensusCards &cards, const std::vector<tSetListEntry> &setList) {
    std::vector<CardListEntry> entries;
    for (const tSetListEntry &set : setList) {
        const QString type = set.SetType.toUpper();
        const QString blank = type == u"500"                  ? QStringLiteral("AnalogLC")
                              : type == u"ZT4" || type == u"TX1" ? QStringLiteral("ZT4_LC  ")
                                                                 : QStringLiteral("DigitalLC");
        entries.push_back({set.Tn, QString::number(set.SetCount), blank});
    }
    ApplyCardList(cards,
                  {comperr::kApplySetList, QStringLiteral("Error reading Card number with unconfigured units"), true,
                   CardListRule::Field::ConfiguredUnits, CardListRule::Write::Replace},
                  entries);
}

// Two consoles on a card holding "3" leave "5". The entry's value stays empty because AddOne does
// not read it, and its empty card type leaves a BLANK code as it is.
void ApplyConsoleList(const CensusCards &cards, const std::vector<tConsole> &consoles) {
    std::vector<CardListEntry> entries;
    for (const tConsole &console : consoles)
        entries.push_back({console.Tn, {}, {}});
    ApplyCardList(cards,
                  {comperr::kApplyConsoleList, QStringLiteral("Unable to apply the attendant consoles to the cards"), true,
                   CardListRule::Field::ConfiguredUnits, CardListRule::Write::AddOne},
                  entries);
}

// Each string is itself a TN and adds one unit every time it is listed, on top of what the card
// already holds.
void ApplyPowerDataList(const CensusCards &cards, const QStringList &powerData) {
    std::vector<CardListEntry> entries;
    for (const QString &tn : powerData)
        entries.push_back({tn, {}, {}});
    ApplyCardList(cards,
                  {comperr::kApplyPowerDataList, QStringLiteral("Unable to apply the power data to the cards"), true,
                   CardListRule::Field::ConfiguredUnits, CardListRule::Write::AddOne},
                  entries);
}

}  // namespace ModNonFBP
