// Rewriting single lines of a text file in place, as the summary patches and the upgrade screen
// do: the file is read whole, each line offered to an editor, and the new content written once
// through the replacing writer, taking the file's place only once it is complete.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace modReport {

// The new text of a line (without its line end), or nothing to keep the line byte for byte.
using LineEditor = std::function<std::optional<QByteArray>(QByteArrayView line)>;

// Rewrites the file, each line (split at LF, its CR LF or LF end kept) replaced where the editor
// says so, a replaced line ending in CR LF. A failure (a read or write error, an editor that
// throws, a file that cannot be replaced) is raised, a read or write error as a StorageError with
// the error its own call met, and leaves the file as it was with nothing beside it.
void CopyLinesReplacing(const QString &path, const LineEditor &editor);

// The bytes written in a line's place, line ends included: empty drops the line, several lines
// insert; nothing keeps the line byte for byte.
using LineRewriter = std::function<std::optional<QByteArray>(QByteArrayView line)>;

// As CopyLinesReplacing, each line's output written as the rewriter gives it, then the tail's
// bytes (when given) after the last line.
void CopyLinesRewriting(const QString &path, const LineRewriter &rewriter, const std::function<QByteArray()> &tail = {});

}  // namespace modReport
