// The whole load of a LOG file (what bin/loaddump runs): cleaning, validation, every reader, the
// census, the rules and the limits, with each question answered as the Enter key would.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LoadTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::RunLoad(fuzzsupport::Bytes(data, size), QStringLiteral("site.log"));
    return 0;
}
