// Commenting of a cleaned LOG file: finding the command lines and writing the marker lines.
#include "analysis/prep/LogCommenting.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/LineEnds.h"
#include "platform/vb/TextFile.h"
#include "analysis/logfile/LogSections.h"
#include "state/LoadContext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace modLOGManip {
namespace {

constexpr qint64 kProgressMaximum = 26;
// How far past the text searched for a word a new search of it may start and still go on from
// where the last one stopped.
constexpr qint64 kPlacesGap = 64 * 1024;

enum class Systems { All, Small, Large };

// What happens when an entry's command lines are not found.
enum class OnMiss {
    Error,           // error 201 with the entry's text
    CequFallback,    // the first MPED line of the CFN printout, else before the last line
    BeforeLastLine,  // the LD 97 printouts: the validation reports them as missing
    LstFallback,     // LD 83 REQ END instead of REQ LST
};

using analysis::SectionTag;

struct Entry {
    SectionTag tag;
    Systems systems;
    QStringList patterns;
    OnMiss onMiss;
    QString missing;  // the text of error 201 on a miss
};

QString Missing(const char *what) {
    return QString::fromLatin1(what) + QStringLiteral(" missing: unable to comment LOG file");
}

// The marker table, in the order in which the markers are inserted (markers standing before the
// same line keep this order). Each pattern sequence is searched from the top of the file; "LD|32"
// given n times finds the n-th LD 32 line.
const std::vector<Entry> &Entries() {
    const QString ld22 = QStringLiteral("LD|22"), ld32 = QStringLiteral("LD|32"), ld20 = QStringLiteral("LD|20");
    static const std::vector<Entry> table{
        {SectionTag::Date, Systems::All, {QStringLiteral("LD|2")}, OnMiss::Error, Missing("LD 2")},
        {SectionTag::Iss, Systems::All, {ld22, QStringLiteral("REQ|ISS")}, OnMiss::Error, Missing("LD 22 ; REQ ISS")},
        {SectionTag::Tid, Systems::All, {ld22, QStringLiteral("REQ|TID")}, OnMiss::Error, Missing("LD 22 ; REQ TID")},
        {SectionTag::Slt, Systems::All, {ld22, QStringLiteral("REQ|SLT")}, OnMiss::Error, Missing("LD 22 ; REQ SLT")},
        {SectionTag::Pkg, Systems::All, {ld22, QStringLiteral("TYPE|PKG")}, OnMiss::Error, Missing("LD 22 ; TYPE PKG")},
        {SectionTag::Cfn, Systems::All, {ld22, QStringLiteral("TYPE|CFN")}, OnMiss::Error, Missing("LD 22 ; TYPE CFN")},
        {SectionTag::Cequ, Systems::All, {ld22, QStringLiteral("TYPE|CFN"), QStringLiteral("CEQU")},
         OnMiss::CequFallback, {}},
        {SectionTag::Cinv, Systems::Small, {ld22, QStringLiteral("TYPE|CINV")}, OnMiss::Error,
         Missing("LD 22 ; TYPE CINV")},
        {SectionTag::Sup, Systems::All, {QStringLiteral("LD|97"), QStringLiteral("TYPE|SUPL")}, OnMiss::BeforeLastLine, {}},
        {SectionTag::Xpe, Systems::All, {QStringLiteral("LD|97"), QStringLiteral("TYPE|XPE")}, OnMiss::BeforeLastLine, {}},
        {SectionTag::Idc1, Systems::All, {ld32}, OnMiss::Error, Missing("LD 32")},
        {SectionTag::Idc2, Systems::Small, {ld32, ld32}, OnMiss::Error, Missing("LD 32 (x2)")},
        {SectionTag::Idc3, Systems::Small, {ld32, ld32, ld32}, OnMiss::Error, Missing("LD 32 (x3)")},
        {SectionTag::Cab, Systems::Small, {ld32, ld32, ld32, ld32}, OnMiss::Error, Missing("LD 32 (x4)")},
        {SectionTag::Idcs, Systems::Large, {ld32, ld32}, OnMiss::Error, Missing("LD 32 (x2)")},
        {SectionTag::Pers, Systems::Large, {ld32, ld32, ld32}, OnMiss::Error, Missing("LD 32 (x3)")},
        {SectionTag::Cnt, Systems::All, {QStringLiteral("LD|81"), QStringLiteral("REQ|CNT")}, OnMiss::Error,
         Missing("LD 81 ; REQ CNT")},
        {SectionTag::Luc, Systems::Small, {ld20, QStringLiteral("REQ|LUC")}, OnMiss::Error, Missing("LD 20 ; REQ LUC")},
        {SectionTag::Luvu500, Systems::All, {ld20, QStringLiteral("TYPE|500")}, OnMiss::Error,
         Missing("LD 20 ; TYPE 500")},
        {SectionTag::Luvu2000, Systems::All, {ld20, QStringLiteral("TYPE|2000")}, OnMiss::Error,
         Missing("LD 20 ; TYPE 2000")},
        {SectionTag::Att, Systems::All, {ld20, QStringLiteral("TYPE|ATT")}, OnMiss::Error, Missing("LD 20 ; TYPE ATT")},
        {SectionTag::R6730, Systems::All, {ld20, QStringLiteral("TYPE|6730")}, OnMiss::Error,
         Missing("LD 20 ; TYPE 6730")},
        {SectionTag::R7730, Systems::All, {ld20, QStringLiteral("TYPE|7730")}, OnMiss::Error,
         Missing("LD 20 ; TYPE 7730")},
        {SectionTag::Pwr, Systems::All, {ld20, QStringLiteral("TYPE|PWR")}, OnMiss::Error, Missing("LD 20 ; TYPE PWR")},
        {SectionTag::Lst, Systems::All, {QStringLiteral("LD|83"), QStringLiteral("REQ|LST")}, OnMiss::LstFallback,
         Missing("LD 83 ; REQ LST or REQ END")},
        {SectionTag::End, Systems::All, {QStringLiteral("LD|83"), QStringLiteral("REQ|END")}, OnMiss::Error,
         Missing("LD 83 ; REQ LST ; REQ END")},
    };
    return table;
}

[[noreturn]] void Fail(const QString &text) {
    throw platform::ComponentError(platform::comperr::kCommentLog, text);
}

bool IsSmallLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// The first offset at or after `from` at which the text holds the word (not empty), or -1. The
// word's first byte is looked for with memchr, which goes through the text many bytes at a time.
qint64 FindExact(QByteArrayView text, QByteArrayView word, qint64 from) {
    const char *const begin = text.data();
    const char *const last = begin + text.size() - word.size();  // the last place the word fits
    for (const char *p = begin + from; p <= last;) {
        p = static_cast<const char *>(std::memchr(p, word[0], size_t(last - p + 1)));
        if (!p)
            return -1;
        if (std::memcmp(p, word.data(), size_t(word.size())) == 0)
            return p - begin;
        ++p;
    }
    return -1;
}

#ifdef __SSE2__
// Skips the bytes from `from` on, sixteen at a time and sixty-four while none is marked, up to the
// first byte the mask marks or to where fewer than sixteen bytes are left before `to`; the caller
// looks at the bytes from there on one by one. mask(at) marks bytes of the sixteen at `at`.
template <typename Mask>
qint64 SkipUnmarked(const char *begin, qint64 from, qint64 to, Mask mask) {
    qint64 i = from;
    for (; i + 64 <= to; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(mask(begin + i), mask(begin + i + 16)),
                                         _mm_or_si128(mask(begin + i + 32), mask(begin + i + 48)));
        if (_mm_movemask_epi8(any))
            break;
    }
    for (; i + 16 <= to; i += 16)
        if (const int marked = _mm_movemask_epi8(mask(begin + i)))
            return i + __builtin_ctz(unsigned(marked));
    return i;
}

// The small letters of sixteen bytes: a to z moved to the lowest signed byte values (-128 to
// -103), so one signed compare picks them out. (Masks are types, so that they are inlined.)
struct SmallLetters {
    __m128i operator()(const char *at) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'a')));
        return _mm_cmpgt_epi8(_mm_set1_epi8(char(-128 + 26)), shifted);
    }
};

// The CRs of sixteen bytes that no LF follows (the byte after the sixteen is read).
struct LoneCrs {
    __m128i operator()(const char *at) const {
        const __m128i cr = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), _mm_set1_epi8('\r'));
        const __m128i lf = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 1)), _mm_set1_epi8('\n'));
        return _mm_andnot_si128(lf, cr);
    }
};
#endif

// The first small letter in [from, to), or `to`: sixty-four bytes at a time where the processor
// allows (PBX text has none, so the whole range is usually looked at).
qint64 FindSmallLetter(QByteArrayView text, qint64 from, qint64 to) {
    const char *const begin = text.data();
    qint64 i = from;
#ifdef __SSE2__
    i = SkipUnmarked(begin, from, to, SmallLetters{});
#endif
    for (; i < to; ++i)
        if (IsSmallLetter(begin[i]))
            return i;
    return to;
}

// The small letters of a text, searched for ranges of it: the longest range found to hold none is
// kept, so the searches for several words over the same part of the text (PBX text has no small
// letters) go through it once.
class SmallLetterScan {
public:
    explicit SmallLetterScan(QByteArrayView text) : text_(text) {}

    // The first small letter in [from, to), or `to`.
    qint64 first(qint64 from, qint64 to) {
        const bool inClean = from >= cleanFrom_ && from <= cleanTo_;
        const qint64 start = inClean ? std::max(from, cleanTo_) : from;
        if (start >= to)
            return to;
        const qint64 found = FindSmallLetter(text_, start, to);
        // [from, found) holds none.
        if (inClean)
            cleanTo_ = found;
        else if (found - from > cleanTo_ - cleanFrom_)
            cleanFrom_ = from, cleanTo_ = found;
        return found;
    }

private:
    QByteArrayView text_;
    qint64 cleanFrom_ = 0;  // [cleanFrom_, cleanTo_) holds no small letter
    qint64 cleanTo_ = 0;
};

// The first offset from `from` on at which the text holds the (upper-case) word, letters compared
// without regard to case; -1 when there is none. The code page's upper case of a byte is an ASCII
// capital only for the ASCII letters, so this finds exactly what the upper-cased text holds. PBX
// text is upper case: the exact search decides, unless small letters stand before its find.
qint64 FindIgnoringCase(QByteArrayView text, QByteArrayView word, qint64 from, SmallLetterScan &smallLetters) {
    const qint64 exact = FindExact(text, word, from);
    const qint64 limit = exact < 0 ? text.size() : exact;
    const qint64 small = smallLetters.first(from, limit);
    if (small == limit)
        return exact;
    const auto upper = [](char c) { return IsSmallLetter(c) ? char(c - 32) : c; };
    for (qint64 i = std::max(from, small - word.size() + 1); i < limit; ++i) {
        qsizetype k = 0;
        while (k < word.size() && i + k < text.size() && upper(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return i;
    }
    return exact;
}

// A line of the file: the offset of its first byte and of the line after it.
struct Line {
    qint64 start = -1;
    qint64 end = -1;
};

// Finds command lines by pattern sequences, each from the top of the file. The line reached
// after each leading part of a sequence is kept, so the sequences that start from the same
// overlay line (LD 22 then REQ ISS, LD 22 then REQ TID, ...) scan the file down to that overlay
// line once rather than once per marker. Matching one pattern after the other from the kept
// position is the same as matching the whole sequence from the top. The places of each pattern
// word found so far are kept too, so the searches for the same word (every LD search starts at
// the top) go through each part of the text once.
class CommandFinder {
public:
    explicit CommandFinder(const QByteArray &data) : data_(data), file_(vb::TextReader::fromBytes(data)) {}

    // The line that matched the sequence's last pattern; none when the sequence is not found.
    std::optional<Line> find(const QStringList &patterns) {
        Line line{0, 0};
        QString key;
        for (const QString &pattern : patterns) {
            key += pattern + QLatin1Char('\n');
            auto known = reached_.constFind(key);
            if (known == reached_.cend())
                known = reached_.insert(key, findOne(line.end, pattern));
            if (!*known)
                return std::nullopt;
            line = **known;
        }
        return line;
    }

    vb::TextReader &file() { return file_; }

private:
    // One pattern from a line start on: the first line that matches, unless it is the file's last
    // line. Only a line that holds the pattern's first word can match; the text is searched for
    // that word, and each line holding it is matched by SkipToMarkers' own rule.
    std::optional<Line> findOne(qint64 from, const QString &pattern) {
        const QByteArray word = pattern.section(QLatin1Char('|'), 0, 0).toLatin1();
        const QByteArrayView data(data_);
        for (qint64 at = from;;) {
            const qint64 found = next(word, at);
            if (found < 0)
                return std::nullopt;
            // The line that holds the find; the file's first line starts at its first byte.
            const qint64 start = vb::LineStart(data, found);
            const vb::LineEnd end = vb::NextLineEnd(data, start);
            const bool last = end.next >= data.size();
            if (IsCommandLine(data.sliced(start, end.end - start), pattern))
                return last ? std::nullopt : std::optional<Line>(Line{start, end.next});
            if (last)
                return std::nullopt;
            at = end.next;
        }
    }

    // The places where the text holds a word, case ignored: all of them in [from, to), in order.
    struct Places {
        qint64 from = 0;
        qint64 to = 0;
        std::vector<qint64> at;
    };

    // FindIgnoringCase(data, word, from), from the places known or by searching on from where the
    // last search of the word stopped. The words have no end that is also their start ("LD",
    // "REQ", "TYPE", "CEQU"), so a find is the first place at or after its search's start that
    // holds the word, and what the text holds between two searches' starts is known.
    qint64 next(const QByteArray &word, qint64 from) {
        Places &places = places_[word];
        // A search far behind or ahead of what is known starts a new range: going through the
        // text between would cost more than it saves.
        if (from < places.from || from > places.to + kPlacesGap)
            places = Places{from, from, {}};
        for (;;) {
            const auto known = std::lower_bound(places.at.begin(), places.at.end(), from);
            if (known != places.at.end())
                return *known;
            if (places.to >= data_.size())
                return -1;
            const qint64 found = FindIgnoringCase(data_, word, places.to, smallLetters_);
            if (found < 0) {
                places.to = data_.size();
                return -1;
            }
            places.at.push_back(found);
            places.to = found + 1;
        }
    }

    // Whether one line is a command line of the pattern: SkipToMarkers on the line with an empty
    // line after it (an empty line matches no pattern, and the match is then not on the last line).
    static bool IsCommandLine(QByteArrayView line, const QString &pattern) {
        vb::TextReader one = vb::TextReader::fromBytes(line.toByteArray() + QByteArrayLiteral("\r\n\r\n"));
        return modTools::SkipToMarkers(one, {pattern});
    }

    QByteArray data_;
    vb::TextReader file_;
    QHash<QString, std::optional<Line>> reached_;
    QHash<QByteArray, Places> places_;
    SmallLetterScan smallLetters_{data_};
};

// The CEQU fallback. The commenting looks for the CFN marker line it has just inserted before the
// TYPE CFN line (a line of the capture that already reads exactly like that marker would be taken
// first), then for the first line holding MPED, as written, from the line after it.
std::optional<Line> FindMpedLine(CommandFinder &finder, const Line &cfnLine) {
    vb::TextReader &file = finder.file();
    qint64 from = cfnLine.start;
    file.seek(0);
    if (modTools::SkipToMarkers(file, {analysis::MarkerLine(SectionTag::Cfn)}) && file.tell() <= cfnLine.start)
        from = file.tell();
    file.seek(from);
    while (!file.atEnd()) {
        const qint64 start = file.tell();
        if (file.readLineBytes().contains("MPED"))
            return Line{start, file.tell()};
    }
    return std::nullopt;
}

struct Insertion {
    Line before;  // the line the marker goes before; none: the file's last line
    int order;    // the marker's place in the insertion order
    QString line;
};

// The first CR at or after `from` that no LF follows in the bytes (a line that ends without CR
// LF), or the bytes' size: sixty-four bytes at a time where the processor allows.
qsizetype FindLoneCr(QByteArrayView bytes, qsizetype from) {
    const char *const begin = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = from;
#ifdef __SSE2__
    // The byte after each is read too: the last byte is left to the loop below.
    i = SkipUnmarked(begin, from, size - 1, LoneCrs{});
#endif
    for (; i < size; ++i)
        if (begin[i] == '\r' && (i + 1 == size || begin[i + 1] != '\n'))
            return i;
    return size;
}

// Copies whole lines unchanged. Every line of the result ends with CR LF: runs of lines that end
// with CR LF already (all of the cleaned file's) are copied as they are, a line that ends with a
// lone CR, and a last line without a line end, are written with CR LF after them.
template <typename Out>
void CopyLines(Out &out, QByteArrayView lines) {
    qsizetype run = 0;  // the first byte not written yet: a line start
    for (qsizetype cr; (cr = FindLoneCr(lines, run)) < lines.size(); run = cr + 1)
        out.writeLineBytes(lines.sliced(run, cr - run));
    // From the run on every CR has its LF: the bytes after the last of them are a last line
    // without a line end.
    const void *lastCr = run < lines.size() ? memrchr(lines.data() + run, '\r', size_t(lines.size() - run)) : nullptr;
    const qsizetype last = lastCr ? static_cast<const char *>(lastCr) - lines.data() + 2 : run;
    out.writeBytes(lines.sliced(run, last - run));
    if (last < lines.size())
        out.writeLineBytes(lines.sliced(last));
}

// Writes the file once with every marker line in place: a marker goes directly before the line
// its command line search ended on, markers before the same line in the order they were inserted.
// A marker without a line goes before the last line, and so does the end marker (before the line
// ahead of it when the last line is a single byte, as an insertion at the file's length puts it).
// The lines up to the last command line are copied in runs; from there on the file is read line
// by line, so that its last lines can be told apart.
template <typename Out>
void WriteMarkers(Out &out, const QByteArray &data, std::vector<Insertion> insertions, int endOrder) {
    std::vector<Insertion> anchored, atEnd;
    for (Insertion &m : insertions)
        (m.before.start >= 0 ? anchored : atEnd).push_back(std::move(m));
    std::stable_sort(anchored.begin(), anchored.end(),
                     [](const Insertion &a, const Insertion &b) { return a.before.start < b.before.start; });
    const qint64 tailStart = anchored.empty() ? 0 : anchored.back().before.start;

    qint64 copied = 0;
    auto next = anchored.begin();
    for (; next != anchored.end() && next->before.start < tailStart; ++next) {
        CopyLines(out, QByteArrayView(data).sliced(copied, next->before.start - copied));
        copied = next->before.start;
        out.writeLine(next->line);
    }
    CopyLines(out, QByteArrayView(data).sliced(copied, tailStart - copied));

    // The rest, with the markers of the last command line and those before the last line.
    std::vector<Insertion> pending(next, anchored.end());
    for (Insertion &m : atEnd)
        pending.push_back(std::move(m));
    vb::TextReader tail = vb::TextReader::fromBytes(data.mid(tailStart));
    bool endWritten = false;
    if (!tail.atEnd()) {
        QByteArray held = tail.readLineBytes();
        qint64 heldStart = 0;
        qint64 heldEnd = tail.tell();
        for (;;) {
            const bool heldIsLast = tail.atEnd();
            QByteArray following;
            qint64 followingEnd = heldEnd;
            if (!heldIsLast) {
                following = tail.readLineBytes();
                followingEnd = tail.tell();
            }
            std::vector<Insertion> group;
            for (const Insertion &m : pending)
                if ((m.before.start >= 0 && m.before.start - tailStart == heldStart) || (m.before.start < 0 && heldIsLast))
                    group.push_back(m);
            const bool followingIsOneByteLast = !heldIsLast && tail.atEnd() && followingEnd - heldEnd == 1;
            if (!endWritten && (heldIsLast || followingIsOneByteLast)) {
                group.push_back({{}, endOrder, analysis::EndMarkerLine()});
                endWritten = true;
            }
            std::stable_sort(group.begin(), group.end(),
                             [](const Insertion &a, const Insertion &b) { return a.order < b.order; });
            for (const Insertion &m : group)
                out.writeLine(m.line);
            out.writeLineBytes(held);
            if (heldIsLast)
                break;
            held = following;
            heldStart = heldEnd;
            heldEnd = followingEnd;
        }
    }
}

// The commented text as pieces: runs of the cleaned text's own bytes and the bytes written
// between them (markers, line ends, the tail's lines). Laid out from the back, the pieces turn
// the cleaned text into the commented one in its own buffer, without a second copy of the file.
class Pieces {
public:
    explicit Pieces(const QByteArray &data) : data_(data) {}

    void writeLine(QStringView line) { writeLineBytes(vb::ToAnsi(line)); }
    void writeLineBytes(QByteArrayView line) {
        writeBytes(line);
        writeBytes("\r\n");
    }
    void writeBytes(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        const char *const begin = data_.constData();
        const bool own = bytes.data() >= begin && bytes.data() + bytes.size() <= begin + data_.size();
        const qint64 from = own ? bytes.data() - begin : -1;
        // A run that goes on where the last one ended joins it.
        if (own && !pieces_.empty() && pieces_.back().from >= 0 && pieces_.back().from + pieces_.back().size == from) {
            pieces_.back().size += bytes.size();
        } else if (!own && !pieces_.empty() && pieces_.back().from < 0) {
            pieces_.back().bytes.append(bytes);
            pieces_.back().size += bytes.size();
        } else {
            pieces_.push_back({from, bytes.size(), own ? QByteArray() : bytes.toByteArray()});
        }
        size_ += bytes.size();
    }

    // Turns `text`, the bytes the pieces were taken from, into their result.
    void layOut(QByteArray &text) {
        // Laid out from the back, every run moves to a place at or after its own, so none is
        // overwritten before it has moved; a run that would move forward (the text shrinks before
        // it) is laid out in a new buffer instead.
        bool inPlace = true;
        qint64 at = 0;
        for (const Piece &p : pieces_) {
            if (p.from >= 0 && at < p.from)
                inPlace = false;
            at += p.size;
        }
        if (!inPlace) {
            QByteArray out;
            out.reserve(size_);
            for (const Piece &p : pieces_)
                out.append(p.from >= 0 ? QByteArrayView(text).sliced(p.from, p.size) : QByteArrayView(p.bytes));
            text = std::move(out);
            return;
        }
        if (size_ > text.size())
            text.resize(size_);
        else
            text.truncate(size_);
        char *const base = text.data();
        qint64 end = size_;
        for (auto p = pieces_.rbegin(); p != pieces_.rend(); ++p) {
            end -= p->size;
            if (p->from >= 0)
                std::memmove(base + end, base + p->from, size_t(p->size));
            else
                std::memcpy(base + end, p->bytes.constData(), size_t(p->size));
        }
    }

private:
    struct Piece {
        qint64 from;       // the run's offset in the cleaned text; -1: bytes of its own
        qint64 size;
        QByteArray bytes;  // the bytes of a piece that is not a run
    };
    const QByteArray &data_;
    std::vector<Piece> pieces_;
    qint64 size_ = 0;
};

// The whole file as bytes, the file opened once. When it cannot be opened, the text reader raises
// the runtime's error for it (a missing file, a folder, no permission), as the commenting's
// readers always have.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        vb::TextReader{path};
        throw platform::VbError(platform::vberr::kPathFileAccessError,
                                platform::VbError::standardText(platform::vberr::kPathFileAccessError) +
                                    QStringLiteral(": ") + path);
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::VbError(platform::vberr::kDeviceIoError,
                                platform::VbError::standardText(platform::vberr::kDeviceIoError) + QStringLiteral(": ") + path);
    return data;
}

bool IsCommented(const Entry &entry, bool small) {
    return entry.systems == Systems::All || (entry.systems == Systems::Small) == small;
}

}  // namespace

namespace {

// The commenting of the file's content, which `read` gives (inside the commenting, so that a file
// that cannot be read is its error): the markers are found, then `write` gets the insertions
// (after the last cancel point) and puts them in.
template <typename Read, typename Write>
CommentResult Comment(Read &&read, const QString &systemType, LoadContext &context, Write &&write) {
    const bool small = systemType.contains(QLatin1String("34"));
    CommentResult result;
    qint64 progress = 0;
    auto advance = [&] { context.showProgress(++progress, kProgressMaximum); };
    context.showProgress(0, kProgressMaximum);
    try {
        const QByteArray &data = read();
        // The finder holds the text too: it goes before the text is written, so that the text
        // laid out in place is not shared (and so copied).
        std::optional<CommandFinder> held(std::in_place, data);
        CommandFinder &finder = *held;
        std::vector<Insertion> insertions;
        int order = 0;
        for (const Entry &entry : Entries()) {
            if (!IsCommented(entry, small))
                continue;
            context.checkCancel();
            std::optional<Line> line = finder.find(entry.patterns);
            if (!line) {
                switch (entry.onMiss) {
                case OnMiss::Error:
                    Fail(entry.missing);
                case OnMiss::LstFallback:
                    line = finder.find({QStringLiteral("LD|83"), QStringLiteral("REQ|END")});
                    if (!line)
                        Fail(entry.missing);
                    break;
                case OnMiss::CequFallback:
                    // The TYPE CFN line was found: its entry comes first and fails otherwise.
                    line = FindMpedLine(finder, *finder.find(entry.patterns.mid(0, 2)));
                    if (line)
                        result.mpedFound = true;
                    else
                        line = Line{};
                    break;
                case OnMiss::BeforeLastLine:
                    platform::TurnMessageLoop();
                    line = Line{};
                    break;
                }
            }
            insertions.push_back({*line, order++, analysis::MarkerLine(entry.tag)});
            advance();
        }
        context.checkCancel();
        held.reset();
        write(std::move(insertions), order);
        advance();
    } catch (...) {
        // A cancel passes unchanged; whatever else reached the commenting leaves as its own error.
        platform::RaiseAs(platform::comperr::kCommentLog);
    }
    return result;
}

}  // namespace

CommentResult CommentLogFile(const QString &path, const QString &systemType, LoadContext &context,
                             const QByteArray *content) {
    QByteArray read;
    const auto data = [&]() -> const QByteArray & {
        if (!content)
            read = ReadAll(path);
        return content ? *content : read;
    };
    return Comment(data, systemType, context, [&](std::vector<Insertion> insertions, int endOrder) {
        // The working copy: replaced whole, but not flushed to the disk (every load makes it again).
        vb::TextWriter out(path, vb::TextWriter::Mode::ReplaceCopy);
        WriteMarkers(out, content ? *content : read, std::move(insertions), endOrder);
        out.close();
    });
}

CommentResult CommentLogText(const QString &path, QByteArray &text, const QString &systemType, LoadContext &context) {
    const auto data = [&]() -> const QByteArray & { return text; };
    return Comment(data, systemType, context, [&](std::vector<Insertion> insertions, int endOrder) {
        Pieces pieces(text);
        WriteMarkers(pieces, text, std::move(insertions), endOrder);
        pieces.layOut(text);
        vb::TextWriter out(path, vb::TextWriter::Mode::ReplaceCopy);
        out.writeBytes(text);
        out.close();
    });
}

std::vector<analysis::SectionTag> CommentedTags(bool smallSystem) {
    std::vector<analysis::SectionTag> tags;
    for (const Entry &entry : Entries())
        if (IsCommented(entry, smallSystem))
            tags.push_back(entry.tag);
    return tags;
}

}  // namespace modLOGManip
