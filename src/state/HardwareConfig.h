// Whether a hardware census can be read from the loaded LOG file. The load driver warns when it
// cannot; the reports, the order file and the upgrade screen leave their hardware parts empty.
#pragma once

struct LoadState;

namespace modTools {

// False when the CEQU section is missing, or when an LD 97 section is missing on a large system
// (system type without "34").
bool HasHardwareConfig(const LoadState &state);

// True for the generics that carry no hardware section: numeric value 10, 15 or 20.
bool IsGenericWithoutHardware(const LoadState &state);

}  // namespace modTools
