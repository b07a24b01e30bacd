// The calculated ISM figures of the loaded system.
//
// The set totals (state.sets, from the set counts and the voice-mail and CLASS answers) go through
// the formulas of the rules engine (clsCalculISM); the seven figures are kept as text in
// gsIsmDigital ... gsIsmInternet and written, as whole numbers, into lgCalculated of the ISM
// objects that report them. The upgrade screen runs this when it opens and whenever the user
// changes an allocation or a split, so the reports it rebuilds use fresh figures.
#pragma once

namespace script {
class Host;
}
struct LoadState;

namespace modRePackaging {

// The positions of gaISMs that receive each figure.
inline constexpr int kDigitalPositions[] = {2, 25};
inline constexpr int kAnaloguePositions[] = {1, 24};
inline constexpr int kAcdAgentPosition = 0;
inline constexpr int kWirelessPositions[] = {3, 4};
inline constexpr int kClassPositions[] = {11, 26};
inline constexpr int kVisitorPositions[] = {17, 18};
inline constexpr int kInternetPosition = 8;
inline constexpr int kVtgTrunksPosition = 7;

// Computes the seven figures and writes them into the ISM objects; "VTG ISDN TRUNKS" receives the
// trunk ports of the VTG cards (state.census.giVtgTrunkPorts). A negative digital or ACD-agent
// figure is forced to 0 after a warning, which blames the voice-mail ports when some were given.
// Resets the script host first (the program's scripts and objects are dropped). Any failure (an
// ISM object missing, a total beyond an Integer) shows "An error occured during the ISM
// calculation" with its reason and ends the call without raising; what was written before stays.
void CalculateIsms(LoadState &state, script::Host &host);

}  // namespace modRePackaging
