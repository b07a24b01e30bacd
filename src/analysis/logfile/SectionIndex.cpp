// The section index: one pass over the prepared file, noting marker lines and section ends.
#include "analysis/logfile/SectionIndex.h"

#include "analysis/logfile/LogSections.h"
#include "platform/vb/CodePage.h"
#include "platform/Errors.h"
#include "platform/vb/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <vector>

namespace analysis {

SectionIndex::SectionIndex(const QString &path) : path_(path) {
    // The text reader raises the file's errors (missing, a folder, unreadable); the scan itself
    // runs on the whole file in memory.
    vb::TextReader file(path);
    QFile whole(path);
    if (!whole.open(QIODevice::ReadOnly))
        throw platform::VbError(platform::vberr::kDeviceIoError, whole.errorString());
    bytes_ = whole.readAll();
    if (bytes_.size() != file.size())
        throw platform::VbError(platform::vberr::kDeviceIoError, whole.errorString());
    build(bytes_);
}

SectionIndex SectionIndex::fromBytes(const QByteArray &bytes, const QString &path) {
    SectionIndex index;
    index.path_ = path;
    index.bytes_ = bytes;
    index.build(bytes);
    return index;
}

void SectionIndex::build(QByteArrayView data) {
    size_ = data.size();
    const QByteArray stop = vb::ToAnsi(SectionStopText());
    // The texts to look for, by tag and by MarkerMatch (all ASCII, so their bytes are exact).
    std::array<std::array<QByteArray, 2>, kSectionTagCount> texts;
    for (SectionTag tag : AllSectionTags()) {
        texts[size_t(tag)][size_t(MarkerMatch::Line)] = vb::ToAnsi(MarkerLine(tag));
        texts[size_t(tag)][size_t(MarkerMatch::Open)] = vb::ToAnsi(OpenMarker(tag));
    }
    int missing = kSectionTagCount * 2;
    std::vector<Section *> open;  // sections whose end is the next stop line
    // Every marker text holds "***", and no byte upper-cases to "*": only the lines that hold
    // "***" are looked at, found by a search over the whole text. Lines follow the text file's
    // rule: a CR ends a line, an LF right after it belongs to the line end.
    const char *const begin = data.data();
    // The next "***" at or after an offset, -1 when none is left.
    auto findStars = [&](qint64 at) -> qint64 {
        while (at + 3 <= size_) {
            const void *star = memchr(begin + at, '*', size_t(size_ - at - 2));
            if (!star)
                return -1;
            at = static_cast<const char *>(star) - begin;
            if (begin[at + 1] == '*' && begin[at + 2] == '*')
                return at;
            ++at;
        }
        return -1;
    };
    qint64 from = 0;
    for (qint64 hit; (hit = findStars(from)) >= 0;) {
        const void *cr = hit > 0 ? memrchr(begin, '\r', size_t(hit)) : nullptr;
        qint64 lineStart = cr ? static_cast<const char *>(cr) - begin + 1 : 0;
        if (cr && lineStart < hit && begin[lineStart] == '\n')
            ++lineStart;
        const void *endCr = memchr(begin + hit, '\r', size_t(size_ - hit));
        const qint64 lineEnd = endCr ? static_cast<const char *>(endCr) - begin : size_;
        qint64 next = lineEnd < size_ ? lineEnd + 1 : size_;
        if (next < size_ && begin[next] == '\n')
            ++next;
        from = next;
        const QByteArray upper = modTools::UpperCaseBytes(data.sliced(lineStart, lineEnd - lineStart));
        if (!upper.contains(stop))
            continue;
        for (Section *s : open)
            s->end = lineStart;
        open.clear();
        if (missing == 0)
            break;
        for (size_t t = 0; t < texts.size(); ++t) {
            for (size_t m = 0; m < 2; ++m) {
                std::optional<Section> &section = sections_[t][m];
                if (section || !upper.contains(texts[t][m]))
                    continue;
                section = Section{lineStart, next, size_, size_};
                open.push_back(&*section);
                --missing;
            }
        }
        if (from >= size_)
            break;
    }
}

std::optional<Section> SectionIndex::find(SectionTag tag, MarkerMatch match) const {
    return sections_[size_t(tag)][size_t(match)];
}

std::optional<vb::TextReader> SectionIndex::open(SectionTag tag, MarkerMatch match) const {
    const std::optional<Section> section = find(tag, match);
    if (!section || !section->hasLineAfterMarker())
        return std::nullopt;
    return openAt(section->start);
}

vb::TextReader SectionIndex::openFile() const {
    return openAt(0);
}

vb::TextReader SectionIndex::openAt(qint64 offset) const {
    // The sections are read from the bytes the index was built from, not from the disk again;
    // a working copy that has gone since fails as opening it would.
    if (!path_.isEmpty() && !QFileInfo::exists(path_))
        vb::TextReader{path_};
    vb::TextReader file = vb::TextReader::fromBytes(bytes_, path_);
    file.seek(offset);
    return file;
}

vb::TextReader OpenPrepared(const QString &path, const SectionIndex *index) {
    return index ? index->openFile() : vb::TextReader(path);
}

}  // namespace analysis
