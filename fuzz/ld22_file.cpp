// The readers of single facts in files without section markers: an LD22 file, a raw LD 22
// capture or a pre-extraction capture (release, generic, site, packages, the IPE shelves and the
// CNT matrix), and the list viewer showing the file.
#include "fuzz/FuzzSupport.h"
#include "ld22/ListViewer.h"
#include "ld22/PreExtraction.h"
#include "ld22/RawReaders.h"
#include "platform/Errors.h"
#include "state/Terminal.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    fuzzsupport::CleanFolder(QStringLiteral("ld22"));
    const QString path = fuzzsupport::WriteFile(QStringLiteral("ld22/site.ld22"), fuzzsupport::Bytes(data, size));
    QString release, machineType, suffix, siteId;
    fuzzsupport::Quietly([&] { ModNonFBP::ReadSoftwareRelease(path, release, 0); });
    fuzzsupport::Quietly([&] { ModNonFBP::ReadSoftwareRelease(path, release, 1, QStringLiteral("21")); });
    fuzzsupport::Quietly([&] { ModNonFBP::ReadSystemVersion(path, machineType, suffix); });
    fuzzsupport::Quietly([&] { ModNonFBP::ReadSiteIdRaw(path, QStringLiteral("Vanta 34C"), siteId); });
    fuzzsupport::Quietly([&] { ModNonFBP::ReadSiteIdRaw(path, QStringLiteral("Vanta 61C"), siteId); });
    fuzzsupport::Quietly([&] { ModNonFBP::IsPackageUnrestricted(path, QStringLiteral("370"), QStringLiteral("MSMN")); });
    QStringList shelves{QString()};
    fuzzsupport::Quietly([&] { ModNonFBP::ReadIpeShelves(path, shelves, QStringLiteral("Trelvane")); });
    std::vector<tCntRow> matrix;
    fuzzsupport::Quietly([&] { ModNonFBP::ReadCntMatrix(path, matrix); });
    fuzzsupport::Quietly([&] { (void)ld22::ListedFileLines(path); });
    return 0;
}
