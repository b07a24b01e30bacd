// The RTF reader of the report views: any bytes, never a failure.
#include "fuzz/FuzzSupport.h"
#include "platform/rtf/RtfReader.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    QTextDocument document;
    rtf::Read(QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), document);
    (void)document.toPlainText();
    return 0;
}
