// The file-name part of a path.
#include "platform/FileBaseName.h"

namespace ModNonFBP {

QString GetFileBaseName(const QString &path, bool keepExtension) {
    // Both separators count: paths typed on the original platform still name their file.
    const qsizetype start = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1;
    qsizetype end = path.size();
    if (!keepExtension) {
        const qsizetype dot = path.lastIndexOf(u'.');
        if (dot >= start)
            end = dot;
    }
    return path.mid(start, end - start);
}

}  // namespace ModNonFBP
