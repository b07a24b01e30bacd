// The script host: the text is added as code (statements outside procedures run at once), then
// the procedure "Main" is run. Failures are the host's errors, never a crash.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/script/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    script::Host host;
    host.reset();
    host.setAllowUI(false);
    const QString code = QString::fromUtf8(fuzzsupport::Bytes(data, size));
    try {
        host.addCode(code);
        host.run(QStringLiteral("Main"));
    } catch (const platform::Error &) {
    }
    return 0;
}
