// The section reader of the LOG readers.
#include "analysis/SectionReader.h"

#include "platform/Errors.h"

namespace analysis {
namespace {

// Called while file_ is initialized, so a missing marker throws before any SectionReader exists.
vb::TextReader OpenSection(const SectionIndex &index, SectionTag tag, int code, const QString &purpose) {
    std::optional<vb::TextReader> file = index.open(tag);
    if (!file)
        throw platform::ComponentError(code, MarkerLine(tag) + QStringLiteral(" not found - unable to ") + purpose);
    return std::move(*file);
}

}  // namespace

SectionReader::SectionReader(const SectionIndex &index, SectionTag tag, int code, const QString &purpose)
    : file_(OpenSection(index, tag, code, purpose)) {}

std::optional<QString> SectionReader::nextLine() {
    // done_ keeps the end final: lines left after the marker are not returned by later calls.
    if (done_ || file_.atEnd()) {
        done_ = true;
        return std::nullopt;
    }
    QString line = file_.readLine();
    if (EndsSection(line)) {
        done_ = true;
        // The marker line is already consumed from file_, so it is kept here for the caller.
        ending_ = std::move(line);
        return std::nullopt;
    }
    return line;
}

bool SectionReader::EndsSection(QStringView line) { return line.contains(EndMarkerLine()); }

QString TrailingToken(QStringView line) {
    qsizetype start = line.size();
    // For "SITE ID:4021" start goes from 12 down to 8, giving "4021"; without a separator it
    // reaches 0 and the whole line is returned.
    while (start > 0 && line[start - 1] != u' ' && line[start - 1] != u':')
        --start;
    return line.mid(start).toString();
}

}  // namespace analysis
