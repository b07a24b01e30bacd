// The load-data reset.
#include "analysis/LogDataReset.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "state/LoadState.h"

namespace modFBPRls {

// The whole reset runs inside RaisingAs, so a failure at any point in it gets the same error
// number.
void ResetLogData(LoadState &state) {
    platform::RaisingAs(platform::comperr::kResetLogData, {}, [&] { state.resetLogData(); });
}

}  // namespace modFBPRls
