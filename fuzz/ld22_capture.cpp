// The load of a short LD 22 capture: the release gate sends it to the LD22 driver, which reads
// the release, the generic, the site and the packages and fills the LD22 screen.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LoadTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::RunLoad(fuzzsupport::Bytes(data, size), QStringLiteral("short.log"));
    return 0;
}
