// Three small decisions about the hardware of a loaded small system, made from the census tables
// (no database): whether a slot may hold a voice-mail server worth a question (IsElanLinkOk, for
// the IPE card reader), whether the system has an ELAN device on release 24 or later
// (HasElanLinks, for the shelf card reader), and whether the QVMAIL card in slot 10 is the
// enhanced processor or also takes slot 9 (AskVoiceMailProcessor, after the census of a small
// system, asking the user where the slot table does not tell).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct LoadState;
struct tIODevice;
struct tSmallSlot;

namespace modTools {

// True when: the device table has an "ELAN" device, excluded is False, the release's first two
// characters are 24 or more, and, unless the slot is 50, neither (slot 10 with an "AML" device on
// card 10) nor (a slot that is not a multiple of 10 whose next slot is not "FREE"). The fourth
// argument is not used. A table without elements raises run-time error 9.
bool IsElanLinkOk(const QString &release, const std::vector<tSmallSlot> &slotTable, const std::vector<tIODevice> &devices,
                  int16_t unused, bool excluded, int16_t slot);

// True when the device table has an "ELAN" device, excluded is False and the release's first two
// characters are 24 or more. A table without elements raises run-time error 9.
bool HasElanLinks(const QString &release, const std::vector<tIODevice> &devices, bool excluded);

// For a "QVMAIL" card in slot 10 with more than 6 of its 16 units in use: when slot 9 holds a card
// the card is the enhanced processor; otherwise the user is asked "There is a Quorvel Mail on the
// switch. Is it an Enhanced Processor Mail ?" (question and answer recorded in state.control.gaAnswers):
// Yes makes it the enhanced processor, No makes slot 9 part of the card. Any failure raises
// error 248 with its text; changes already made stay.
void AskVoiceMailProcessor(LoadState &state, std::vector<tSmallSlot> &slotTable, int16_t slot10UnusedUnits);

}  // namespace modTools
