// The section index of a prepared LOG file: where each marker line stands and where its section
// ends, found in one pass over the file. A load builds it once, after the commenting, and the
// validation, the checksum test and every LOG reader open their sections from it instead of
// scanning the file from the top for each marker; the sections are read from the bytes it holds.
//
//   const analysis::SectionIndex index(workFile);
//   if (std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Cnt))
//       ... file->readLine() is the first line of the CNT section ...
//
// Markers are matched as modTools::GotoSection matches them: the first line that holds the marker
// text, upper-cased through the code page, is the tag's marker line (a marker captured twice
// counts at its first line). A section runs from the line after its marker line up to, not
// including, the next line that holds "***ISMEXTRACT", or to the end of the file.
#pragma once

#include "analysis/logfile/SectionTags.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace vb {
class TextReader;
}

namespace analysis {

// Where one section lies in the file, as 0-based byte offsets.
struct Section {
    qint64 marker = 0;    // the first byte of the marker line
    qint64 start = 0;     // the first byte of the line after it: the section's first line
    qint64 end = 0;       // the first byte of the next line holding "***ISMEXTRACT", or the file's size
    qint64 fileSize = 0;  // the size of the whole file

    // The section's bytes, line ends included.
    qint64 length() const { return end - start; }
    bool isEmpty() const { return end == start; }
    // Bytes from the section's first line to the end of the file (the validation's size test).
    qint64 bytesToEndOfFile() const { return fileSize - start; }
    // At least one line follows the marker line, so GotoSection on the marker succeeds.
    bool hasLineAfterMarker() const { return start < fileSize; }
};

// How a marker line is recognised.
enum class MarkerMatch {
    Line,  // the line holds MarkerLine(tag), "***ISMEXTRACT##CEQU***": what the readers look for
    Open,  // the line holds OpenMarker(tag), "***ISMEXTRACT##CEQU": the few searches without the closing stars
};

class SectionIndex {
public:
    // Reads the prepared file at the path once and keeps its bytes (the readers' view of it).
    // Raises the text reader's errors when the file cannot be read (VbError 53 for a missing file,
    // 75 for a folder, 57 for a failed read).
    explicit SectionIndex(const QString &path);
    // The index of a prepared file held in memory; its sections are opened on the same bytes. With
    // a path (the file the bytes were written to), opening a section fails as above when that file
    // has gone since.
    static SectionIndex fromBytes(const QByteArray &bytes, const QString &path = QString());

    // The file's path (empty for bytes) and size.
    const QString &path() const { return path_; }
    qint64 fileSize() const { return size_; }

    // The tag's section; none when no line holds its marker.
    std::optional<Section> find(SectionTag tag, MarkerMatch match = MarkerMatch::Line) const;
    // The file opened on the section's first line, as GotoSection on the marker from the top of the
    // file leaves it: the next read returns the first line of the section. None when the marker is
    // missing or stands on the file's last line. The reader reads the bytes the index holds (the
    // file is read once); it raises the text reader's error when the file has gone since.
    std::optional<vb::TextReader> open(SectionTag tag, MarkerMatch match = MarkerMatch::Line) const;
    // The whole file opened on its first line, read from the bytes the index holds, with the same
    // error as open when the file has gone since: for the readers that scan it from the top.
    vb::TextReader openFile() const;

private:
    SectionIndex() = default;
    void build(QByteArrayView data);
    vb::TextReader openAt(qint64 offset) const;

    QString path_;
    QByteArray bytes_;  // the file's bytes: the sections are read from them
    qint64 size_ = 0;
    // By tag and by MarkerMatch.
    std::array<std::array<std::optional<Section>, 2>, kSectionTagCount> sections_{};
};

// The prepared file at the path, opened on its first line: from the bytes of the load's index when
// it has been built (the file is not read again), else from the disk.
vb::TextReader OpenPrepared(const QString &path, const SectionIndex *index);

}  // namespace analysis
