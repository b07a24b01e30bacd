// The line rule of single-byte text, in one place: the text file reader, the LOG cleaning and the
// LOG commenting all find their lines with NextLineEnd.
//
//   - a CR ends a line, and one LF directly after that CR belongs to the line end;
//   - a lone LF is an ordinary character of its line: captures hold them inside printout rows,
//     and every reader of a LOG file takes them as part of the row's text;
//   - the bytes after the last CR are a last line without a line end; a text that ends with a
//     line end has no empty line after it, so the text ends right after its last line.
#pragma once

#include <QByteArrayView>

#include <cstring>

namespace vb {

// Where a line ends, as offsets into the bytes searched.
struct LineEnd {
    qsizetype end;   // just past the line's text: its CR, or the end of the bytes when none follows
    qsizetype next;  // the first byte of the next line: past the CR and its LF, if any
};

// How many of the bytes that follow a CR belong to its line end: 1 when the first is an LF.
inline qsizetype LineEndRest(QByteArrayView afterCr) {
    return !afterCr.isEmpty() && afterCr.front() == '\n' ? 1 : 0;
}

// The end of the line that starts at `from` (below bytes.size()). When no CR follows, `end` and
// `next` are bytes.size(): the bytes hold the last line, or only the start of a line that goes on
// in bytes read later. When the CR is the last byte, `next` is bytes.size() too, and a reader of
// blocks gives LineEndRest the bytes that follow.
inline LineEnd NextLineEnd(QByteArrayView bytes, qsizetype from) {
    const auto *cr = static_cast<const char *>(std::memchr(bytes.data() + from, '\r', size_t(bytes.size() - from)));
    if (!cr)
        return {bytes.size(), bytes.size()};
    const qsizetype end = cr - bytes.data();
    return {end, end + 1 + LineEndRest(bytes.sliced(end + 1))};
}

// The first byte of the line that holds the byte at `at` (an LF that belongs to a line end
// belongs to the line it ends).
inline qsizetype LineStart(QByteArrayView bytes, qsizetype at) {
    for (;;) {
        const qsizetype cr = at > 0 ? bytes.lastIndexOf('\r', at - 1) : -1;
        if (cr < 0)
            return 0;
        const qsizetype start = NextLineEnd(bytes, cr).next;
        if (start <= at)
            return start;
        at = cr;  // the byte is the LF of that CR's line end
    }
}

}  // namespace vb
