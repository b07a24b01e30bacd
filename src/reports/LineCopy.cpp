#include "reports/LineCopy.h"

#include "platform/Errors.h"
#include "platform/FileTools.h"

#include <QFile>

#include <cstdio>

namespace modReport {

namespace {

[[noreturn]] void fail(int number, const QString &path) {
    throw platform::VbError(number, platform::VbError::standardText(number) + QStringLiteral(": ") + path);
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
        fail(platform::vberr::kPathFileAccessError, folder);
    QFile copy(temp.path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(platform::vberr::kPathFileAccessError, temp.path);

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
        const QByteArray out = replacement ? *replacement : line;
        if (copy.write(out) != out.size())
            fail(platform::vberr::kDeviceIoError, temp.path);
    }
    if (tail) {
        const QByteArray out = tail();
        if (copy.write(out) != out.size())
            fail(platform::vberr::kDeviceIoError, temp.path);
    }
    source.close();
    if (!copy.flush())
        fail(platform::vberr::kDeviceIoError, temp.path);
    copy.close();
    // One rename: the file holds either its old or its whole new content, never a part.
    if (std::rename(QFile::encodeName(temp.path).constData(), QFile::encodeName(path).constData()) != 0)
        fail(platform::vberr::kPathFileAccessError, path);
    temp.path.clear();
}

}  // namespace modReport
