/*
 * Two read-only tests on the load state, drawn from its validation flags, system type and generic.
 */
#include "state/HardwareConfig.h"

#include "platform/vb/Conversions.h"
#include "state/LoadState.h"

namespace modTools {

bool HasHardwareConfig(const LoadState &state)
{
    if (state.census.gbNoCequ)
        return false;
    // With gbNoLd97 set, type "34C" still gives true and "89" false.
    return !(state.census.gbNoLd97 && !state.identity.gsSysType.contains(QLatin1String("34")));
}

bool IsGenericWithoutHardware(const LoadState &state)
{
    const double generic = vb::Val(state.identity.gsGeneric);
    return generic == 10 || generic == 15 || generic == 20;
}

}  // namespace modTools
