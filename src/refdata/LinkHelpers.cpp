// ELAN links and the voice-mail processor question.
#include "refdata/LinkHelpers.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

namespace modTools {
namespace {

struct DeviceScan {
    bool elan = false;
    bool amlOnCard10 = false;
};

// Every device from the first to the last; an undimensioned table is the runtime's error 9.
DeviceScan ScanDevices(const std::vector<tIODevice> &devices) {
    if (devices.empty())
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    DeviceScan scan;
    for (const tIODevice &d : devices) {
        if (d.DeviceType == u"ELAN")
            scan.elan = true;
        else if (d.DeviceType == u"AML" && d.CardNo == 10)
            scan.amlOnCard10 = true;
    }
    return scan;
}

bool ReleaseFrom24(const QString &release) {
    return vb::Val(vb::Left(release, 2)) >= 24;
}

template <typename Table>
auto &At(Table &table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size()))
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

bool IsElanLinkOk(const QString &release, const std::vector<tSmallSlot> &slotTable, const std::vector<tIODevice> &devices,
                  int16_t /*unused*/, bool excluded, int16_t slot) {
    const DeviceScan scan = ScanDevices(devices);
    if (!scan.elan || excluded || !ReleaseFrom24(release))
        return false;
    if (slot == 50)
        return true;
    if (slot == 10 && scan.amlOnCard10)
        return false;
    return slot % 10 == 0 || At(slotTable, slot + 1).SlotType == u"FREE";
}

bool HasElanLinks(const QString &release, const std::vector<tIODevice> &devices, bool excluded) {
    const DeviceScan scan = ScanDevices(devices);
    return scan.elan && !excluded && ReleaseFrom24(release);
}

void AskVoiceMailProcessor(LoadState &state, std::vector<tSmallSlot> &slotTable, int16_t slot10UnusedUnits) {
    try {
        tSmallSlot &slot10 = At(slotTable, 10);
        if (slot10.SlotType != u"QVMAIL" || 16 - slot10UnusedUnits <= 6)
            return;
        tSmallSlot &slot9 = At(slotTable, 9);
        const bool slot9Taken = slot9.SlotType != u"UNEQUIPPED" && slot9.SlotType != u"FREE" &&
                                !(slot9.SlotType == u"IPE" && slot9.SlotsUsed == 0);
        if (slot9Taken) {
            slot10.CardName = QStringLiteral("QVMAIL Enhanced Processor");
            return;
        }
        const QString question = QStringLiteral("There is a Quorvel Mail on the switch. Is it an Enhanced Processor Mail ?");
        const platform::Answer answer = platform::Prompter::instance().message(
            question, platform::Buttons::YesNo, platform::Icon::Question, state.env.gsAppTitle);
        state.control.gaAnswers << question;
        if (answer == platform::Answer::Yes) {
            slot10.CardName = QStringLiteral("QVMAIL Enhanced Processor");
            state.control.gaAnswers << QStringLiteral("=> YES");
        } else {
            slot9.SlotType = QStringLiteral("QVMAIL");
            slot9.CardCode = QStringLiteral("QVMAIL  ");
            slot9.CardName = QStringLiteral("QuorvelMail");
            slot9.SlotsUsed = 1;
            state.control.gaAnswers << QStringLiteral("=> NO");
        }
    } catch (...) {
        platform::RaiseAs(platform::comperr::kVoiceMailProcessor, {.source = QStringLiteral("AskVoiceMailProcessor")});
    }
}

}  // namespace modTools
