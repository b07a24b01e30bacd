// The section index: one pass over the prepared file, noting marker lines and section ends.
#include "analysis/logfile/SectionIndex.h"

#include "analysis/logfile/LogSections.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/TextFile.h"

#include <vector>

namespace analysis {

SectionIndex::SectionIndex(const QString &path) : path_(path) {
    vb::TextReader file(path);
    build(file);
}

SectionIndex SectionIndex::fromBytes(const QByteArray &bytes) {
    SectionIndex index;
    index.bytes_ = bytes;
    vb::TextReader file = vb::TextReader::fromBytes(bytes);
    index.build(file);
    return index;
}

void SectionIndex::build(vb::TextReader &file) {
    size_ = file.size();
    const QByteArray stop = vb::ToAnsi(SectionStopText());
    // The texts to look for, by tag and by MarkerMatch (all ASCII, so their bytes are exact).
    std::array<std::array<QByteArray, 2>, kSectionTagCount> texts;
    for (SectionTag tag : AllSectionTags()) {
        texts[size_t(tag)][size_t(MarkerMatch::Line)] = vb::ToAnsi(MarkerLine(tag));
        texts[size_t(tag)][size_t(MarkerMatch::Open)] = vb::ToAnsi(OpenMarker(tag));
    }
    int missing = kSectionTagCount * 2;
    std::vector<Section *> open;  // sections whose end is the next stop line
    while (!file.atEnd()) {
        const qint64 lineStart = file.tell();
        const QByteArrayView line = file.readLineView();
        // Every marker text holds "***", and no byte upper-cases to "*": the other lines can be
        // passed over without upper-casing them.
        if (line.indexOf("***") < 0)
            continue;
        const QByteArray upper = modTools::UpperCaseBytes(line);
        if (!upper.contains(stop))
            continue;
        for (Section *s : open)
            s->end = lineStart;
        open.clear();
        if (missing == 0)
            break;
        const qint64 next = file.tell();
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

vb::TextReader SectionIndex::openAt(qint64 offset) const {
    vb::TextReader file = path_.isEmpty() ? vb::TextReader::fromBytes(bytes_) : vb::TextReader(path_);
    file.seek(offset);
    return file;
}

}  // namespace analysis
