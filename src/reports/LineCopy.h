// Rewriting single lines of a text file in place, as the summary patches and the upgrade screen
// do: the file is copied line by line into a temporary file beside it, each line offered to an
// editor, and the copy takes the file's place only once it is complete.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace modReport {

// The new text of a line (without its line end), or nothing to keep the line byte for byte.
using LineEditor = std::function<std::optional<QByteArray>(QByteArrayView line)>;

// Copies the file through a temporary file made in folder with modTools::GetTempFile and the
// prefix, each line (split at LF, its CR LF or LF end kept) replaced where the editor says so,
// a replaced line ending in CR LF. The temporary file then replaces the file in one step; it is
// removed on every path. A failure (no temporary file, a read or write error, an editor that
// throws, a file that cannot be replaced) is raised and leaves the file as it was.
void CopyLinesReplacing(const QString &path, const QString &folder, const QString &prefix, const LineEditor &editor);

// The bytes written in a line's place, line ends included: empty drops the line, several lines
// insert; nothing keeps the line byte for byte.
using LineRewriter = std::function<std::optional<QByteArray>(QByteArrayView line)>;

// As CopyLinesReplacing, each line's output written as the rewriter gives it, then the tail's
// bytes (when given) after the last line.
void CopyLinesRewriting(const QString &path, const QString &folder, const QString &prefix, const LineRewriter &rewriter,
                        const std::function<QByteArray()> &tail = {});

}  // namespace modReport
