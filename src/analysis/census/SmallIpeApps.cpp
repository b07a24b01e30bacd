// The spare capacity of a small system's cabinets.
#include "analysis/census/SmallIpeApps.h"

#include "analysis/SectionReader.h"
#include "analysis/census/NumberBox.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"

#include <cmath>
#include <optional>

namespace modFBPRls {

using platform::comperr::kSmallIpeApps;

namespace {

// Free slots in runs of three: each full run is room for one application.
int16_t RoomForApplications(const std::vector<tSmallSlot> &slotTable) {
    int16_t room = 0;
    int run = 0;
    // The scan starts at 1 so that slot i - 1 exists; slot 0 is looked at solely as the neighbour
    // of slot 1. A neighbour with 2 slots used reaches into slot i, which breaks the run. Slot 9
    // must extend a run and slot 10 must complete one, so 8, 9, 10 gives room but no run crosses
    // from 10 into 11.
    for (int i = 1; i <= 50; ++i) {
        const tSmallSlot &slot = slotTable.at(i);
        const bool qualifies = slot.SlotType == u"FREE" && slot.SlotsUsed == 0 && slotTable.at(i - 1).SlotsUsed != 2 &&
                               !(i == 9 && run < 1) && !(i == 10 && run < 2);
        if (!qualifies) {
            run = 0;
            continue;
        }
        // The run restarts after each third slot, so no slot serves two applications: free slots 1
        // to 6 give 2, free slots 1 to 5 give 1.
        if (++run == 3) {
            ++room;
            run = 0;
        }
    }
    return room;
}

}  // namespace

void ComputeSmallIPEApps(std::vector<tSmallSlot> &slotTable, int16_t &spareIpeSlots, int16_t &ipeApps, int16_t zorApps,
                         int16_t linkCcrApps, int16_t &freeCemuxSlots, bool miniSystem, bool noCequ, QStringList &answers) {
    analysis::Reading(kSmallIpeApps, [&] {
        if (noCequ)
            return;
        // This must precede the counts below: "NOCAB" takes slots 7 to 10 out of both the CE MUX
        // count and the room. The spare figure does not change, since it looks at the slots used
        // and not at the type.
        if (miniSystem && slotTable.at(7).SlotsUsed + slotTable.at(8).SlotsUsed + slotTable.at(9).SlotsUsed + slotTable.at(10).SlotsUsed == 0) {
            for (int s = 7; s <= 10; ++s) {
                slotTable[s].SlotType = QStringLiteral("NOCAB");
                slotTable[s].CardName = QStringLiteral("Not Available");
            }
        }

        int16_t cemux = 0;
        for (int c = 0; c <= 4; ++c) {
            // The tenth slot of each cabinet is left out: c = 2 covers 21 to 29.
            for (int s = 10 * c + 1; s <= 10 * c + 9; ++s) {
                const tSmallSlot &slot = slotTable.at(s);
                if (slot.CabinetPresent && ((slot.SlotType == u"FREE" && slot.SlotsUsed == 0) || slot.SlotType == u"QVMAIL" ||
                                            slot.SlotType == u"IPE"))
                    ++cemux;
            }
        }
        freeCemuxSlots = cemux;

        int used = 0;
        for (int s = 1; s <= 50; ++s)
            used += slotTable.at(s).SlotsUsed;
        // From here the caller's figure is set, and it stays set if the question below fails. With
        // 38 slots used it is 12.
        spareIpeSlots = vb::CInt(50.0 - used);
        ipeApps = vb::CInt(static_cast<double>(zorApps) + linkCcrApps);

        const int16_t room = RoomForApplications(slotTable);
        // Without applications or room nothing is asked, and the spare figure keeps its full
        // value.
        if (ipeApps == 0 || room == 0)
            return;

        QString existing;
        if (zorApps >= 1 && linkCcrApps >= 1)
            existing = QStringLiteral("%1 ZOR and %2 LINK/CCR application exist ").arg(zorApps).arg(linkCcrApps);
        else if (zorApps >= 1)
            existing = QStringLiteral("%1 ZOR application(s) exist(s) ").arg(zorApps);
        else if (linkCcrApps >= 1)
            existing = QStringLiteral("%1 LINK/CCR application(s) exist(s) ").arg(linkCcrApps);

        const QString confirm =
            QStringLiteral("Please confirm the number of IPE Applications that are installed in working cabinets. ");
        platform::InputRequest request;
        request.title = QStringLiteral("Total Vanta 34 IPE Applications");
        request.help = platform::HelpTopic{QString(), platform::comperr::kSmallIpeAppsHelpContext};
        int limit = 0;
        QString notSpecified;
        // The limit is the smaller of the two figures: 4 applications with room for 2 allow 0 to
        // 2, while 2 applications with room for 4 also allow 0 to 2 but with the other prompt and
        // failure text.
        if (ipeApps > room) {
            limit = room;
            request.prompt = QStringLiteral("It has been identified that ") + existing +
                             QStringLiteral("on this system, of which %1 may be installed in working cabinets.").arg(room) + confirm;
            notSpecified = QStringLiteral("Number of IPE Application not specified");
        } else {
            limit = ipeApps;
            request.prompt = QStringLiteral("It has been identified that ") + existing +
                             QStringLiteral("on this system, which may be installed in working cabinets.") + confirm;
            notSpecified = QStringLiteral("Actual number of IPE Application not specified");
        }
        request.defaultText = QStringLiteral("Your input must be between 0 and %1").arg(limit);

        const std::optional<census::CountAnswer> installed = census::AskCount(request, limit);
        if (!installed)
            throw platform::ComponentError(kSmallIpeApps, notSpecified);
        // The second figure is the total found, not the limit, so 2 installed out of 4 found reads
        // "=> 2 of 4" even when there was room for just 2.
        answers << QStringLiteral("Number of IPE Applications (ZOR and/or LINKCCR) installed ?")
                << QStringLiteral("=> %1 of %2").arg(installed->typed).arg(ipeApps);
        // Continuing with 12 spare slots, 2 installed applications leave 12 - 6 = 6.
        spareIpeSlots = vb::CInt(static_cast<double>(spareIpeSlots) - 3.0 * installed->value);
    });
}

}  // namespace modFBPRls
