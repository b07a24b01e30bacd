// Deleting the pre-extraction files.
#include "terminal/PreExtractionFiles.h"

#include <QDir>
#include <QFile>

namespace terminalfiles {

int DeletePreExtractionFiles(const QString &folder) {
    if (folder.isEmpty())
        return 0;
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setNameFilters({QStringLiteral("PE*.TMP")});
    int deleted = 0;
    // Name filters match without regard to letter case unless told otherwise.
    for (const QString &name : dir.entryList())
        if (QFile::remove(dir.filePath(name)))
            ++deleted;
    return deleted;
}

}  // namespace terminalfiles
