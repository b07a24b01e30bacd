// A release packaging file imported into a scratch copy of the release database, then the table
// written out again as packaging files. The first byte picks the file's name.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "refdata/RefDatabases.h"
#include "refdata/ReleaseTable.h"
#include "state/Environment.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    if (size < 1)
        return 0;
    static const QStringList kNames = {QStringLiteral("25_40.txt"), QStringLiteral("26_00.TXT"), QStringLiteral("3_1.txt"),
                                       QStringLiteral("19_32.txt")};
    const QString folder = fuzzsupport::CleanFolder(QStringLiteral("releases"));
    const QString name = kNames[data[0] % kNames.size()];
    fuzzsupport::WriteFile(QStringLiteral("releases/") + name, fuzzsupport::Bytes(data + 1, size - 1));
    // A fresh per-user copy of the delivered database each time.
    QFile::remove(refdata::UserReleaseDbPath());
    Environment env;
    env.gsReleaseDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::ReleaseDbFile());
    try {
        refdata::UseUserReleaseDb(env);
        refdata::ImportReleasesFromTxt(env, folder, refdata::ListFolderFiles(folder));
        refdata::ExportReleasesToTxt(env, fuzzsupport::CleanFolder(QStringLiteral("exported")));
    } catch (const platform::Error &) {
    }
    return 0;
}
