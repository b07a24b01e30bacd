// What the terminal does to received text on its way into the capture file, and the cleaning pass
// when the capture closes.
#include "fuzz/FuzzSupport.h"
#include "platform/vb/CodePage.h"
#include "terminal/CaptureText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    const QByteArray bytes = fuzzsupport::Bytes(data, size);
    const QString text = vb::FromAnsi(bytes);
    (void)capturetext::NormaliseReceived(text, size > 0 && (data[0] & 1));
    (void)capturetext::TrimPreExtractionBox(capturetext::NormaliseForBox(text));
    (void)capturetext::RemoveNul(text);
    (void)capturetext::CleanCapture(bytes);
    return 0;
}
