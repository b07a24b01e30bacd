/*
 * Edits a text file in memory, line by line, and writes the outcome back in one step.
 * CopyLinesReplacing wraps its editor in a rewriter that adds CR LF, so both functions run through
 * the loop in CopyLinesRewriting. The source is closed before the first callback runs and nothing
 * is written until the last one has returned, so a callback that throws leaves the file untouched.
 */
#include "reports/LineCopy.h"

#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"

#include <QFile>

#include <cerrno>

namespace modReport {

namespace {

[[noreturn]] void fail(int number, const QString &path, int osError) {
    throw platform::StorageError(number, platform::VbError::standardText(number) + QStringLiteral(": ") + path,
                                 platform::StorageFault::reading(path, osError));
}

}  // namespace

void CopyLinesReplacing(const QString &path, const LineEditor &editor) {
    CopyLinesRewriting(path, [&](QByteArrayView line) -> std::optional<QByteArray> {
        std::optional<QByteArray> replacement = editor(line);
        if (replacement)
            *replacement += QByteArrayLiteral("\r\n");
        return replacement;
    });
}

void CopyLinesRewriting(const QString &path, const LineRewriter &rewriter, const std::function<QByteArray()> &tail) {
    QFile source(path);
    // Cleared first, so that a stale number from an earlier call is not reported for this open.
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        fail(platform::vberr::kPathFileAccessError, path, errno);
    errno = 0;
    const QByteArray all = source.readAll();
    // readAll returns whatever bytes it got, so a failed read shows here and not in its result;
    // EIO stands in when errno stayed 0.
    if (source.error() != QFileDevice::NoError)
        fail(platform::vberr::kDeviceIoError, path, errno != 0 ? errno : EIO);
    source.close();

    QByteArray out;
    out.reserve(all.size());
    for (qsizetype start = 0; start < all.size();) {
        const qsizetype lf = all.indexOf('\n', start);
        // The LF belongs to its line, and a last line without one runs to the end: "a\r\nb" gives
        // bytes 0 to 3, then 3 to 4.
        const qsizetype end = lf < 0 ? all.size() : lf + 1;
        const QByteArrayView line(all.constData() + start, end - start);
        QByteArrayView text = line;
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        const std::optional<QByteArray> replacement = rewriter(text);
        if (replacement)
            out += *replacement;
        else
            out += line;
        start = end;
    }
    if (tail)
        out += tail();

    // Written whole, once, through the replacing writer: the file holds either its old or its whole
    // new content, and a failure tells the error its own call met.
    int osError = 0;
    if (!platform::ReplaceFileContent(path, out, &osError))
        platform::RaiseWriteFault(osError == ENOSPC ? platform::vberr::kDiskFull : platform::vberr::kPathFileAccessError,
                                  path, osError);
}

}  // namespace modReport
