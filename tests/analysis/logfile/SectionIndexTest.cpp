// The section index on generated prepared captures, where it must agree with GotoSection for every
// tag, and on small files built for the edge cases: a marker on the last line, a missing marker,
// a marker given twice, an empty section, marker texts inside longer lines.
#include "analysis/logfile/SectionIndex.h"

#include "analysis/logfile/LogSections.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/TextFile.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using analysis::MarkerMatch;
using analysis::Section;
using analysis::SectionIndex;
using analysis::SectionTag;

namespace {

QByteArray Lines(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toLatin1() + "\r\n";
    return bytes;
}

// Where GotoSection on the text leaves a file read from the top, and where the section after it
// ends (the next line holding the stop text, or the end of the file); none when it fails.
std::optional<std::pair<qint64, qint64>> ByGotoSection(const QByteArray &bytes, const QString &text) {
    vb::TextReader file = vb::TextReader::fromBytes(bytes);
    if (!modTools::GotoSection(file, {text}))
        return std::nullopt;
    const qint64 start = file.tell();
    while (!file.atEnd()) {
        const qint64 line = file.tell();
        if (vb::FromAnsi(modTools::UpperCaseBytes(file.readLineView())).contains(analysis::SectionStopText()))
            return std::make_pair(start, line);
    }
    return std::make_pair(start, file.size());
}

// The index agrees with GotoSection on every tag, in both matches, and a reader opened from it
// stands where GotoSection leaves the file.
void ExpectAgreesWithGotoSection(const QByteArray &bytes) {
    const SectionIndex index = SectionIndex::fromBytes(bytes);
    EXPECT_EQ(index.fileSize(), bytes.size());
    for (SectionTag tag : analysis::AllSectionTags()) {
        for (const MarkerMatch match : {MarkerMatch::Line, MarkerMatch::Open}) {
            const QString text = match == MarkerMatch::Line ? analysis::MarkerLine(tag) : analysis::OpenMarker(tag);
            SCOPED_TRACE(text.toStdString());
            const auto expected = ByGotoSection(bytes, text);
            const std::optional<Section> section = index.find(tag, match);
            std::optional<vb::TextReader> file = index.open(tag, match);
            ASSERT_EQ(file.has_value(), expected.has_value());
            if (!expected)
                continue;
            ASSERT_TRUE(section);
            EXPECT_EQ(section->start, expected->first);
            EXPECT_EQ(section->end, expected->second);
            EXPECT_EQ(file->tell(), expected->first);
        }
    }
}

TEST(SectionIndex, generatedCapturesAgreeWithGotoSection) {
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        const loggen::Capture capture = loggen::BuildCapture(small ? loggen::SmallSystem() : loggen::LargeSystem());
        const QByteArray prepared = loggen::PreparedBytes(capture);
        ExpectAgreesWithGotoSection(prepared);

        // Every tag the capture carries is found on its marker line; the others are missing.
        const SectionIndex index = SectionIndex::fromBytes(prepared);
        const QStringList tags = loggen::MarkerTags(small);
        for (SectionTag tag : analysis::AllSectionTags()) {
            SCOPED_TRACE(analysis::TagText(tag).toStdString());
            const std::optional<Section> section = index.find(tag);
            ASSERT_EQ(section.has_value(), tags.contains(analysis::TagText(tag)));
            if (!section)
                continue;
            EXPECT_EQ(prepared.mid(section->marker, section->start - section->marker),
                      vb::ToAnsi(analysis::MarkerLine(tag)) + "\r\n");
            EXPECT_TRUE(prepared.mid(section->end).startsWith("***ISMEXTRACT"));
            EXPECT_FALSE(prepared.mid(section->start, section->length()).contains("***ISMEXTRACT"));
            EXPECT_EQ(section->bytesToEndOfFile(), prepared.size() - section->start);
        }
        // The CNT printout is the CNT section, from its command line on.
        std::optional<vb::TextReader> cnt = index.open(SectionTag::Cnt);
        ASSERT_TRUE(cnt);
        EXPECT_EQ(cnt->readLine(), QStringLiteral("REQ  CNT"));
    }
}

// The same index from the file and from its bytes; sections opened on the file.
TEST(SectionIndex, fileAndBytesGiveTheSameIndex) {
    const loggen::Capture capture = loggen::BuildCapture(loggen::LargeSystem());
    const QByteArray prepared = loggen::PreparedBytes(capture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    testsupport::WriteBytes(path, prepared);
    const SectionIndex fromFile(path);
    const SectionIndex fromBytes = SectionIndex::fromBytes(prepared);
    EXPECT_EQ(fromFile.path(), path);
    EXPECT_EQ(fromFile.fileSize(), fromBytes.fileSize());
    for (SectionTag tag : analysis::AllSectionTags()) {
        const std::optional<Section> a = fromFile.find(tag), b = fromBytes.find(tag);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (!a)
            continue;
        EXPECT_EQ(std::tie(a->marker, a->start, a->end), std::tie(b->marker, b->start, b->end));
        std::optional<vb::TextReader> onFile = fromFile.open(tag), onBytes = fromBytes.open(tag);
        ASSERT_TRUE(onFile && onBytes);
        EXPECT_EQ(onFile->path(), path);
        EXPECT_EQ(onFile->readLine(), onBytes->readLine());
    }
}

// Small prepared files: where each section starts and ends, and what open() gives.
TEST(SectionIndex, edgeCases) {
    struct Case {
        const char *name;
        QByteArray bytes;
        SectionTag tag;
        MarkerMatch match;
        std::optional<qint64> marker;  // none: the tag is not found
        qint64 start, end;
        std::optional<QString> firstLine;  // what the opened reader reads first; none: no reader
    };
    const QByteArray lastLine = Lines({QStringLiteral("A"), QStringLiteral("***ISMEXTRACT##CNT***")});
    const QByteArray twice = Lines({QStringLiteral("***ISMEXTRACT##CNT***"), QStringLiteral("FIRST"),
                                    QStringLiteral("***ISMEXTRACT##CNT***"), QStringLiteral("SECOND")});
    const QByteArray empty = Lines({QStringLiteral("***ISMEXTRACT##SUP***"), QStringLiteral("***ISMEXTRACT##XPE***"),
                                    QStringLiteral("***ISMEXTRACT##"), QStringLiteral("LAST")});
    const QByteArray noEnd = Lines({QStringLiteral("***ISMEXTRACT##LST***"), QStringLiteral("ROW 1"), QStringLiteral("ROW 2")});
    // The end of a section is any line holding the stop text, upper-cased, wherever it stands.
    const QByteArray looseStop = Lines({QStringLiteral("***ISMEXTRACT##CNT***"), QStringLiteral("ROW"),
                                        QStringLiteral("text ***ismextract text"), QStringLiteral("MORE")});
    // Cleaning doubles stars, and lines are compared upper-cased: such lines hold the marker.
    const QByteArray inside = Lines({QStringLiteral("X"), QStringLiteral("****ismextract##cequ****"), QStringLiteral("Y")});
    // Without its closing stars a marker is found only by the open match.
    const QByteArray open = Lines({QStringLiteral("***ISMEXTRACT##DATE"), QStringLiteral("TTAD"),
                                   QStringLiteral("***ISMEXTRACT##DATE***"), QStringLiteral("LD 2")});
    // A lone LF belongs to its line; a last line without a line end ends the file.
    const QByteArray loneLf = QByteArray("***ISMEXTRACT##PWR***\r\nA\nB\r\nC");
    const Case cases[] = {
        {"marker on the last line", lastLine, SectionTag::Cnt, MarkerMatch::Line, 3, 26, 26, std::nullopt},
        {"marker missing", lastLine, SectionTag::Slt, MarkerMatch::Line, std::nullopt, 0, 0, std::nullopt},
        {"end marker is no tag's marker", empty, SectionTag::End, MarkerMatch::Line, std::nullopt, 0, 0, std::nullopt},
        {"two occurrences: the first counts", twice, SectionTag::Cnt, MarkerMatch::Line, 0, 23, 30, QStringLiteral("FIRST")},
        {"empty section", empty, SectionTag::Sup, MarkerMatch::Line, 0, 23, 23, QStringLiteral("***ISMEXTRACT##XPE***")},
        {"section ended by the end marker", empty, SectionTag::Xpe, MarkerMatch::Line, 23, 46, 46, QStringLiteral("***ISMEXTRACT##")},
        {"last section without an end marker", noEnd, SectionTag::Lst, MarkerMatch::Line, 0, 23, 37, QStringLiteral("ROW 1")},
        {"stop text inside a line, in small letters", looseStop, SectionTag::Cnt, MarkerMatch::Line, 0, 23, 28, QStringLiteral("ROW")},
        {"marker inside a longer line, in small letters", inside, SectionTag::Cequ, MarkerMatch::Line, 3, 29, 32, QStringLiteral("Y")},
        {"open marker: first line holding it", open, SectionTag::Date, MarkerMatch::Open, 0, 21, 27, QStringLiteral("TTAD")},
        {"closed marker: only the full text", open, SectionTag::Date, MarkerMatch::Line, 27, 51, 57, QStringLiteral("LD 2")},
        {"lone LF inside the section", loneLf, SectionTag::Pwr, MarkerMatch::Line, 0, 23, 29, QStringLiteral("A\nB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SectionIndex index = SectionIndex::fromBytes(c.bytes);
        const std::optional<Section> section = index.find(c.tag, c.match);
        ASSERT_EQ(section.has_value(), c.marker.has_value());
        if (section) {
            EXPECT_EQ(section->marker, *c.marker);
            EXPECT_EQ(section->start, c.start);
            EXPECT_EQ(section->end, c.end);
            EXPECT_EQ(section->length(), c.end - c.start);
            EXPECT_EQ(section->isEmpty(), c.end == c.start);
            EXPECT_EQ(section->bytesToEndOfFile(), c.bytes.size() - c.start);
            EXPECT_EQ(section->hasLineAfterMarker(), c.firstLine.has_value());
        }
        std::optional<vb::TextReader> file = index.open(c.tag, c.match);
        ASSERT_EQ(file.has_value(), c.firstLine.has_value());
        if (file) {
            EXPECT_EQ(file->readLine(), *c.firstLine);
        }
        ExpectAgreesWithGotoSection(c.bytes);
    }
}

TEST(SectionIndex, emptyFileHoldsNoSection) {
    const SectionIndex index = SectionIndex::fromBytes(QByteArray());
    EXPECT_EQ(index.fileSize(), 0);
    for (SectionTag tag : analysis::AllSectionTags())
        EXPECT_FALSE(index.find(tag));
}

TEST(SectionIndex, unreadableFileRaisesTheReadersError) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.log"));
    try {
        const SectionIndex index(missing);
        FAIL() << "no error";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kFileNotFound);
        EXPECT_TRUE(e.description().contains(missing)) << e.description().toStdString();
    }
}

// The file is read once: every section opens on the bytes the index read, whatever the file
// holds since; a file that has gone fails as opening it would.
TEST(SectionIndex, sectionsAreReadFromTheBytesTheIndexRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    testsupport::WriteBytes(path, "***ISMEXTRACT##TID***\r\nSITE ID: 1\r\n***ISMEXTRACT##\r\nlast\r\n");
    const SectionIndex index(path);
    testsupport::WriteBytes(path, "***ISMEXTRACT##TID***\r\nSITE ID: 2\r\n***ISMEXTRACT##\r\nlast\r\n");
    for (int round = 0; round < 2; ++round) {
        std::optional<vb::TextReader> file = index.open(SectionTag::Tid);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->readLine(), QStringLiteral("SITE ID: 1"));
        EXPECT_EQ(file->readLine(), QStringLiteral("***ISMEXTRACT##"));
    }
    ASSERT_TRUE(QFile::remove(path));
    try {
        index.open(SectionTag::Tid);
        FAIL() << "no error";
    } catch (const platform::VbError &e) {
        EXPECT_EQ(e.number(), platform::vberr::kFileNotFound);
    }
}

}  // namespace
