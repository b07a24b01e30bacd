// The spare capacity of a large system.
#include "analysis/census/LargeSpares.h"

#include "analysis/SectionReader.h"
#include "analysis/census/NumberBox.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "state/LoadContext.h"

#include <algorithm>
#include <cstdlib>

namespace modFBPRls {

using platform::ComponentError;
using platform::comperr::kLargeSpares;

namespace {

const QString kCarriageReturn = QStringLiteral("\r");

// "NOSLOT" is not unequipped, so a slot marked that way counts as occupied in the sums below.
bool Unequipped(const tIPECard &card) { return card.CardCode == u"UNEQUIPPED"; }

// Whether a controller field names the module: its numeric value compared with the module's
// number ("N/A" names none). A field of any length is only compared: one beyond every module
// names none.
bool ControllerNames(const QString &field, int module) { return field != u"N/A" && vb::Val(field) == module; }

// Whether a segment field names the superloop (three blanks name none).
bool Names(const QString &segment, const tSuperloop &superloop) {
    // The blank test comes first so that an empty field is not compared by its numeric value.
    return !segment.trimmed().isEmpty() && vb::Val(segment) == superloop.SuperloopNo;
}

// One conference and one TDS loop pair up as a card, and what is left over on either side counts
// as spare loops: 3 and 5 add 3 cards and 2 loops.
void CountXctCards(HardwareCensus &c, LoadContext &context) {
    c.giXctCards = vb::CInt(c.giXctCards + std::min(c.giSpareConfLoops, c.giSpareTdsLoops));
    c.giSpareLoops = vb::CInt(c.giSpareLoops + std::abs(c.giSpareConfLoops - c.giSpareTdsLoops));
    // One card for each 16 loops is enough. Dividing by 16.0 keeps the fraction: 40 loops need
    // 2.5, so 2 cards are short and 3 suffice, where whole-number division would accept 2.
    if (c.giMaxLoops / 16.0 <= c.giXctCards)
        return;
    c.gbXctShortage = true;
    context.addError(QStringLiteral("WARNING: Number of XCT cards does not meet recommended guidelines"));
    platform::MessageRequest box;
    box.text = QStringLiteral("Please, note that the number of XCT cards in the system does not meet ") + kCarriageReturn +
               QStringLiteral("recommended guidelines.") + kCarriageReturn +
               QStringLiteral("The number of spare loops specified will decrease by 2 for each additional ") + kCarriageReturn +
               QStringLiteral("XCT card fitted");
    box.title = QStringLiteral("XCT Shortage");
    box.icon = platform::Icon::Information;
    platform::Prompter::instance().message(box);
}

// Asks whether the remote module is a single wall-mounted cabinet; Yes takes its slots 10 to 15.
bool AskWallMounted(tIPEModule &module, int number, QStringList &answers) {
    platform::MessageRequest box;
    box.text = QStringLiteral("Is remote shelf #%1 on superloop ").arg(number) + module.Segment1 +
               QStringLiteral(", indicated by text '") + module.ControllerType.trimmed() +
               QStringLiteral("', a single wall mounted cabinet (Vanta 34 type)") + kCarriageReturn + kCarriageReturn +
               QStringLiteral("The answer will impact how the remote site is represented on the detailed report") + kCarriageReturn +
               QStringLiteral("and the number of unequipped slots calculated when upgrading.");
    box.title = QStringLiteral("Wall Mounted Cabinet");
    box.buttons = platform::Buttons::YesNo;
    box.icon = platform::Icon::Question;
    box.defaultButton = 2;
    answers << box.text;
    const bool yes = platform::Prompter::instance().message(box) == platform::Answer::Yes;
    answers << (yes ? QStringLiteral("=> YES") : QStringLiteral("=> NO"));
    if (yes) {
        // Width 1 makes these six slots occupied, so SegmentSpares offers no spares in them. The
        // caller has taken its own count before this change.
        for (int s = 10; s <= 15; ++s) {
            module.Cards[s].CardCode = QStringLiteral("NOSLOT");
            module.Cards[s].SlotsUsed = 1;
        }
    }
    return yes;
}

// Adds up widths and not cards. A dual-width card in the last slot of the range counts with both
// its slots, so the sum can exceed the length of the range.
int OccupiedSlots(const tIPEModule &module, int from, int to) {
    int used = 0;
    for (int s = from; s <= to; ++s)
        if (!Unequipped(module.Cards[s]))
            used += module.Cards[s].SlotsUsed;
    return used;
}

// Splits the 16 slots into four segments of four and passes what exceeds a segment on to the next.
// Three single cards and a dual one in slots 0 to 3 give 5: no spares and a carry of 1. Two more
// slots used in the second segment then make 3 and leave 1 spare. A carry out of the fourth
// segment is dropped.
void SegmentSpares(tIPEModule &m) {
    int16_t *spares[] = {&m.Segment1Spares, &m.Segment2Spares, &m.Segment3Spares, &m.Segment4Spares};
    int carry = 0;
    for (int k = 0; k < 4; ++k) {
        const int amount = carry + OccupiedSlots(m, 4 * k, 4 * k + 3);
        *spares[k] = static_cast<int16_t>(amount <= 4 ? 4 - amount : 0);
        carry = amount <= 4 ? 0 : amount - 4;
    }
}

// Counts groups of four adjacent free slots; the run restarts after each group, so eight free
// slots in a row give 2 and seven give 1.
void ExtraSpares(tIPEModule &m) {
    m.ExtraSpares = 0;
    // Slot 0 has no slot before it, so it is judged outside the loop, which looks back at s - 1.
    int run = Unequipped(m.Cards[0]) ? 1 : 0;
    for (int s = 1; s <= 15; ++s) {
        // The slot after a dual-width card is covered by it and breaks the run even when it reads
        // "UNEQUIPPED".
        if (!Unequipped(m.Cards[s]) || m.Cards[s - 1].SlotsUsed == 2) {
            run = 0;
        } else if (++run == 4) {
            ++m.ExtraSpares;
            run = 0;
        }
    }
}

void SuperloopSpares(const tIPEModule &m, int number, std::vector<tSuperloop> &superloops) {
    const std::pair<const QString *, int16_t> segments[] = {
        {&m.Segment1, m.Segment1Spares}, {&m.Segment2, m.Segment2Spares}, {&m.Segment3, m.Segment3Spares}, {&m.Segment4, m.Segment4Spares}};
    // Leaves out the last entry of the table. Written as i + 1 < size because size - 1 would wrap
    // around on an empty table.
    for (size_t i = 0; i + 1 < superloops.size(); ++i) {
        tSuperloop &superloop = superloops[i];
        // A superloop naming the module on both sides counts its segments once.
        if (!ControllerNames(superloop.Controllers1, number) && !ControllerNames(superloop.Controllers2, number))
            continue;
        // Segments that name the same superloop add up: spares of 2 and 3 raise it by 5. The sum
        // builds up over the calls for all modules.
        for (const auto &[segment, spares] : segments)
            if (Names(*segment, superloop))
                superloop.Spares = vb::CInt(superloop.Spares + spares);
    }
}

// Expects at least one application and one free group of slots, which the caller checks; otherwise
// the sentence would have no subject or the limit would be 0.
void AskIpeApplications(HardwareCensus &c, int extraSpares, QStringList &answers) {
    const int zor = c.giMaxApps;
    const int link = c.giLinkCcrApps;
    QString found;
    if (zor >= 1 && link >= 1)
        found = QStringLiteral("%1 ZOR and %2 LINK/CCR applications exist ").arg(zor).arg(link);
    else if (zor > 0)
        found = QStringLiteral("%1 ZOR application(s) exist(s) ").arg(zor);
    else if (link > 0)
        found = QStringLiteral("%1 LINK/CCR application(s) exist(s) ").arg(link);
    const QString enter = QStringLiteral("Please enter the number of IPE Applications installed in the system.");
    int limit = c.giIpeApps;
    platform::InputRequest request;
    // The limit is the smaller of the two numbers: with 5 applications and 3 free groups the
    // answer may be 0 to 3.
    if (c.giIpeApps > extraSpares) {
        limit = extraSpares;
        request.prompt = QStringLiteral("It has been identified that ") + found +
                         QStringLiteral("on this system of which %1 may be installed in working IPE shelves.").arg(extraSpares) + enter;
    } else {
        request.prompt = QStringLiteral("It has been identified that ") + found +
                         QStringLiteral("on this system which may be installed in working IPE shelves.") + enter;
    }
    request.title = QStringLiteral("Total IPE Applications");
    request.defaultText = QStringLiteral("Your input must be between 0 and %1").arg(limit);
    request.help = platform::HelpTopic{QString(), platform::comperr::kSmallIpeAppsHelpContext};
    const std::optional<census::CountAnswer> installed = census::AskCount(request, limit);
    // The spare slots cannot be completed without the number, so a missing answer fails the whole
    // calculation.
    if (!installed)
        throw ComponentError(kLargeSpares, QStringLiteral("Actual number of IPE Application not specified"));
    // Each installed application takes four slots, so 2 of them lower the spares by 8. The product
    // is a floating value, which leaves the range check to CInt.
    c.giSpareIPESlotsMain = vb::CInt(c.giSpareIPESlotsMain - 4.0 * installed->value);
    answers << QStringLiteral("Number of IPE Applications (ZOR and/or LINKCCR) installed ?")
            << QStringLiteral("=> %1 of %2").arg(installed->typed).arg(c.giIpeApps);
}

}  // namespace

// The steps build on each other: superloops give the modules their type, the type decides which
// module is asked about or searched for free groups, the modules add their segment spares to the
// superloops, and only then are the superloops evaluated. The counters are added to and not reset
// here, so a second run on the same census would count twice.
void ComputeLargeSpares(HardwareCensus &c, QStringList &answers, LoadContext &context) {
    analysis::Reading(kLargeSpares, [&] {
        // Nothing is computed or asked then; the counters keep the values they came with.
        if (c.gbNoSup || c.gbNoXpe)
            return;
        CountXctCards(c, context);

        std::vector<tIPEModule> &modules = c.gaIPEModules;
        for (size_t i = 0; i + 1 < c.gaSuperloops.size(); ++i) {
            const tSuperloop &superloop = c.gaSuperloops[i];
            // Only superloops of another type pass it on; a module named by STD superloops alone
            // keeps the type it had.
            if (superloop.SupType == u"STD")
                continue;
            if (superloop.Controllers1 == u"N/A")
                continue;
            // The superloop reader keeps digits only, so the value is whole and not negative; it is
            // compared with the table, at any length, before it becomes an index.
            const double module = vb::Val(superloop.Controllers1);
            if (!(module >= 0 && module < static_cast<double>(modules.size())))
                throw ComponentError(kLargeSpares, QStringLiteral("Superloop %1 names controller %2, which is not in the controller listing")
                                                       .arg(superloop.SuperloopNo)
                                                       .arg(superloop.Controllers1));
            modules[static_cast<size_t>(module)].ModuleType = superloop.SupType;
        }

        int extraSpares = 0;
        for (size_t n = 0; n < modules.size(); ++n) {
            tIPEModule &m = modules[n];
            if (!m.Usable)
                continue;
            // Taken before the question, because a Yes marks slots 10 to 15 as occupied and would
            // inflate the count.
            const int used = OccupiedSlots(m, 0, 15);
            bool slots10To15Empty = true;
            for (int s = 10; s <= 15; ++s)
                slots10To15Empty = slots10To15Empty && Unequipped(m.Cards[s]);
            // The conditions are evaluated from left to right, so the user is asked only about a
            // module that is not STD and has slots 10 to 15 empty.
            const bool wallMounted = m.ModuleType != u"STD" && slots10To15Empty && AskWallMounted(m, static_cast<int>(n), answers);
            // A wall-mounted cabinet has ten slots: with 7 used it has 3 spare, where a full shelf
            // would have 9.
            m.SpareSlots = static_cast<int16_t>((wallMounted ? 10 : 16) - used);
            // Follows the question so that the marked slots are already excluded from the
            // segments.
            SegmentSpares(m);
            SuperloopSpares(m, static_cast<int>(n), c.gaSuperloops);
            if (m.ModuleType == u"STD")
                ExtraSpares(m);
            c.giSpareIPESlotsMain = vb::CInt(c.giSpareIPESlotsMain + m.SpareSlots);
            extraSpares += m.ExtraSpares;
        }

        for (size_t i = 0; i + 1 < c.gaSuperloops.size(); ++i) {
            const tSuperloop &superloop = c.gaSuperloops[i];
            if (superloop.SupType != u"STD")
                continue;
            // Fewer than 3 adds the superloop's spares, 3 or 4 counts one module, and more than 4
            // changes neither counter. The spares are complete here because the module loop has
            // ended.
            if (superloop.TotalCount < 3)
                c.giSpareNBSuperloopSlots = vb::CInt(c.giSpareNBSuperloopSlots + superloop.Spares);
            else if (superloop.TotalCount <= 4)
                ++c.giEquipableIPEModules;
        }

        // Added as floating values so that a sum beyond the 16-bit range reaches CInt unchanged.
        c.giIpeApps = vb::CInt(static_cast<double>(c.giMaxApps) + c.giLinkCcrApps);
        // Without applications, or without a free group to hold one, there is nothing to deduct
        // and no question.
        if (c.giIpeApps == 0 || extraSpares == 0)
            return;
        AskIpeApplications(c, extraSpares, answers);
    });
}

}  // namespace modFBPRls
