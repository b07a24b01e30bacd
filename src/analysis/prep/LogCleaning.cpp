// LOG cleaning: the byte pass, the patch removal and the line passes on the file's content in
// memory; the result replaces the file through a temporary file only when every pass is done.
#include "analysis/prep/LogCleaning.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/TextFile.h"
#include "state/LoadContext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

using platform::ComponentError;
using platform::VbError;
namespace vberr = platform::vberr;
namespace comperr = platform::comperr;

namespace modLOGManip {
namespace {

using logclean::Lines;

// The byte pass reads the file in blocks of this size; it looks at the cancel flag before each
// block and after the last.
constexpr qint64 kBlock = 64 * 1024;
// The progress bar moves every this many bytes of the byte pass.
constexpr qint64 kProgressStep = 64 * 1024;

// The runtime's error for a file that cannot be read, naming it.
[[noreturn]] void raiseUnreadable(const QString &path, bool missing) {
    const int number = missing ? vberr::kFileNotFound : vberr::kPathFileAccessError;
    throw VbError(number, VbError::standardText(number) + QStringLiteral(": ") + path);
}

void openForReading(QFile &f) {
    if (!f.exists())
        raiseUnreadable(f.fileName(), true);
    if (QFileInfo(f.fileName()).isDir() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        raiseUnreadable(f.fileName(), false);
}

// The whole file.
QByteArray readAll(const QString &path) {
    QFile f(path);
    openForReading(f);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        raiseUnreadable(path, false);
    return bytes;
}

// The file's new content, through a temporary file beside it that takes its place only once
// complete.
void replaceFile(const QString &path, const Lines &text) {
    vb::TextWriter out(path, vb::TextWriter::Mode::Replace);
    text.writeTo(out);
    out.close();
}

}  // namespace

namespace {

// The clean of a text whose blocks `next` gives in turn (an empty view at the end), `size` bytes
// in all: the byte pass block by block, then the line passes. Gives the cleaned text.
template <typename Next>
QByteArray Clean(qint64 size, LoadContext &context, Next &&next) {
    platform::MessageLoopTurner turner;

    context.showStatus(QStringLiteral("Cleaning LOG file"));
    context.showProgress(0, size + 1);
    context.showEscHint(true);

    // The ESC button of the wait panel sets the flag during a message-loop turn; the pass
    // looks at it before every block it cleans, and once more after the last, so a cancel
    // stops it at once and nothing is written.
    logclean::BytePass bytePass(size);
    qint64 done = 0, reported = 0;
    for (;;) {
        const QByteArrayView block = next();
        if (block.isEmpty())
            break;
        context.raiseIfCancelled();
        bytePass.feed(block, &turner);
        done += block.size();
        if (done - reported >= kProgressStep || done >= size) {
            context.showProgress(done, size + 1);
            reported = done;
        }
    }
    // A cancel pressed while the last block was cleaned (the only one of a small file).
    context.raiseIfCancelled();
    context.showEscHint(false);

    logclean::TextLines text(bytePass.takeText());
    // The patch removal may take long on a text of many messages: the message loop gets its
    // turns and the cancel stops it, the file untouched.
    logclean::RemoveAllPatches(text, [&] { context.checkCancel(); });
    return logclean::finishLines(text, turner);
}

// Gives the memory of text[start, end) back to the system: the bytes there are not read again.
// Only whole pages inside the text are given back; the text's buffer stays its own.
void ReleaseRead(QByteArray &text, qint64 start, qint64 end) {
#ifdef MADV_DONTNEED
    static const qint64 page = sysconf(_SC_PAGESIZE);
    const auto begin = reinterpret_cast<quintptr>(text.data());
    const quintptr from = std::max((begin + page - 1) / page * page, (begin + quintptr(start)) / page * page);
    const quintptr to = (begin + quintptr(end)) / page * page;
    if (page > 0 && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(text);
    Q_UNUSED(start);
    Q_UNUSED(end);
#endif
}

}  // namespace

QByteArray CleanLogFile(const QString &path, [[maybe_unused]] int releaseMajor, LoadContext &context) {
    QByteArray cleaned;
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        QFile file(path);
        openForReading(file);
        QByteArray block(kBlock, Qt::Uninitialized);
        cleaned = Clean(file.size(), context, [&] {
            const qint64 n = file.read(block.data(), kBlock);
            if (n < 0)
                raiseUnreadable(path, false);
            return QByteArrayView(block.constData(), n);
        });
        file.close();
        vb::TextWriter out(path, vb::TextWriter::Mode::ReplaceCopy);
        out.writeBytes(cleaned);
        out.close();
    });
    return cleaned;
}

QByteArray CleanLogText(QByteArray raw, [[maybe_unused]] int releaseMajor, LoadContext &context) {
    QByteArray cleaned;
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        // The text is ours alone: the memory of the blocks already cleaned goes back to the
        // system as the pass goes on, so the text and the cleaned text are not held whole at once,
        // and all of it once the pass has read the last block (the passes after the byte pass
        // hold the cleaned text only). It goes back a quarter megabyte at a time, so the two never
        // hold more than that beyond the cleaned text and the clean's peak is no higher than the
        // load's before it; each release costs the other threads' processors a flush of their
        // address tables, about two hundred in all for 50 MB (no slower than 4 MB at a time).
        constexpr qint64 kReleaseStep = 256 * 1024;
        raw.detach();
        qint64 at = 0, released = 0;
        cleaned = Clean(raw.size(), context, [&] {
            if (at - released >= kReleaseStep || (at == raw.size() && at > released)) {
                ReleaseRead(raw, released, at);
                released = at;
            }
            const qint64 n = std::min(kBlock, qint64(raw.size()) - at);
            const QByteArrayView block(raw.constData() + at, n);
            at += n;
            return block;
        });
        raw = QByteArray();
    });
    return cleaned;
}

bool RemovePatchInfo(const QString &path) {
    bool found = false;
    const platform::RaiseRules rules{.ownCodePasses = false,
                                     .prefix = QString(comperr::kRemovePatchInfoText) + u'\r'};
    platform::RaisingAs(comperr::kRemovePatchInfo, rules, [&] {
        Lines text = Lines::split(readAll(path));
        found = logclean::RemovePatchOnce(text);
        if (found)
            replaceFile(path, text);
    });
    return found;
}

void CleanPreExtractionFile(const QString &path) {
    platform::RaisingAs(comperr::kCleanLog, {}, [&] {
        platform::MessageLoopTurner turner;
        Lines text = Lines::split(readAll(path));
        logclean::pageHeaders(text, turner);
        logclean::blankLines(text, turner);
        replaceFile(path, text);
    });
}

}  // namespace modLOGManip
