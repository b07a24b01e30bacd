// The load-data reset: the first step of each load by either driver, so that nothing the previous
// load found survives into the next one. The readers build on the state it leaves: they append to
// the lists it empties (from index 1 on) and test the flags it clears.
#pragma once

struct LoadState;

namespace modFBPRls {

// Puts every family the LOG readers fill back into its empty state (LoadState::resetLogData): what
// it clears and what it keeps is listed there. Any failure leaves as error 275 (kResetLogData)
// with the failure's text.
void ResetLogData(LoadState &state);

}  // namespace modFBPRls
