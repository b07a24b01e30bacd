// An order file opened: its byte sum, the scrambling of a finished file (whole and by lines, the
// first byte picks), and the descrambling of what was written.
#include "fuzz/FuzzSupport.h"
#include "order/Scrambler.h"
#include "platform/Errors.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    if (size < 1)
        return 0;
    const QString work = fuzzsupport::CleanFolder(QStringLiteral("order"));
    const QString path = fuzzsupport::WriteFile(QStringLiteral("order/SITE.TLI"), fuzzsupport::Bytes(data + 1, size - 1));
    const QString key = QStringLiteral("219");
    try {
        int32_t sum = 0;
        modTools::SumFileBytes(sum, path);
    } catch (const platform::Error &) {
    }
    modTools::XorFile(path, key, (data[0] & 1) != 0, work);
    // Descrambling: UTF-16 after the byte-order mark, each code unit XOR the key.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xff\xfe"))
        bytes.remove(0, 2);
    const QString scrambled =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    try {
        (void)modTools::XorWide(scrambled, key);
        (void)modTools::XorAnsi(scrambled, key);
    } catch (const platform::Error &) {
    }
    return 0;
}
