#include "reports/LineCopy.h"

#include "platform/Errors.h"
#include "platform/FileTools.h"
#include "platform/StorageError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace modReport {

namespace {

[[noreturn]] void fail(int number, const QString &path) {
    throw platform::VbError(number, platform::VbError::standardText(number) + QStringLiteral(": ") + path);
}

// A write into the folder that did not complete; osError: the system's error number, 0 unknown.
[[noreturn]] void failWrite(int number, const QString &path, const QString &folder, int osError) {
    throw platform::StorageError(number, platform::VbError::standardText(number) + QStringLiteral(": ") + path, folder,
                                 platform::WriteCause(osError, folder));
}

// Removes the temporary file when the copy ends, however it ends.
struct TempFileGuard {
    QString path;
    ~TempFileGuard() {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

}  // namespace

void CopyLinesReplacing(const QString &path, const QString &folder, const QString &prefix, const LineEditor &editor) {
    CopyLinesRewriting(path, folder, prefix, [&](QByteArrayView line) -> std::optional<QByteArray> {
        std::optional<QByteArray> replacement = editor(line);
        if (replacement)
            *replacement += QByteArrayLiteral("\r\n");
        return replacement;
    });
}

void CopyLinesRewriting(const QString &path, const QString &folder, const QString &prefix, const LineRewriter &rewriter,
                        const std::function<QByteArray()> &tail) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        fail(platform::vberr::kPathFileAccessError, path);
    TempFileGuard temp{modTools::GetTempFile(folder, QStringView(prefix))};
    if (temp.path.isEmpty())
        failWrite(platform::vberr::kPathFileAccessError, folder, folder, 0);
    QFile copy(temp.path);
    errno = 0;
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWrite(platform::vberr::kPathFileAccessError, temp.path, folder, errno);
    const auto put = [&](const QByteArray &out) {
        errno = 0;
        if (copy.write(out) != out.size())
            failWrite(platform::vberr::kDeviceIoError, temp.path, folder, errno);
    };

    while (!source.atEnd()) {
        const QByteArray line = source.readLine();
        if (line.isEmpty() && source.error() != QFileDevice::NoError)
            fail(platform::vberr::kDeviceIoError, path);
        QByteArrayView text(line);
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        const std::optional<QByteArray> replacement = rewriter(text);
        put(replacement ? *replacement : line);
    }
    if (tail)
        put(tail());
    source.close();
    errno = 0;
    if (!copy.flush())
        failWrite(platform::vberr::kDeviceIoError, temp.path, folder, errno);
    copy.close();
    // One rename: the file holds either its old or its whole new content, never a part.
    if (std::rename(QFile::encodeName(temp.path).constData(), QFile::encodeName(path).constData()) != 0)
        fail(platform::vberr::kPathFileAccessError, path);
    temp.path.clear();
}

}  // namespace modReport
