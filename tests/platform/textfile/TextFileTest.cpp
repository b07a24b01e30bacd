// The text file reader and writer on real files: line rules (and the line rule they share with
// every LOG pass), end of file, byte positions across block boundaries, the code page, and the
// failures a caller sees.
#include "platform/vb/TextFile.h"

#include "platform/Errors.h"
#include "platform/vb/LineEnds.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using platform::VbError;
using vb::TextReader;
using vb::TextWriter;

namespace {

struct LineCase {
    const char *name;
    QByteArray bytes;
    std::vector<QByteArray> lines;   // every line the reader gives, in order
    std::vector<qint64> positions;   // read position (1-based) after each line
};

// Reads every line, checking that the end is reported right after the last one and not before.
// With `views`, the lines are read as views of the reader's bytes.
void expectLines(TextReader &reader, const LineCase &c, bool views = false) {
    for (size_t i = 0; i < c.lines.size(); ++i) {
        ASSERT_FALSE(reader.atEnd()) << c.name << ": end reported before line " << i + 1;
        const QByteArray line = views ? reader.readLineView().toByteArray() : reader.readLineBytes();
        EXPECT_EQ(line, c.lines[i]) << c.name << ": line " << i + 1;
        EXPECT_EQ(reader.readPosition(), c.positions[i]) << c.name << ": position after line " << i + 1;
    }
    EXPECT_TRUE(reader.atEnd()) << c.name << ": no end after the last line";
}

const std::vector<LineCase> &lineCases() {
    static const std::vector<LineCase> cases = {
        {"CR LF lines", "AB\r\nC\r\n", {"AB", "C"}, {5, 8}},
        {"lone CR ends a line", "AB\rC", {"AB", "C"}, {4, 5}},
        {"lone LF is an ordinary character", "A\nB\r\nC", {"A\nB", "C"}, {6, 7}},
        {"LF before CR stays in the line", "A\n\r\nB", {"A\n", "B"}, {5, 6}},
        {"only one LF belongs to the line end", "A\r\n\nB\r\n", {"A", "\nB"}, {4, 8}},
        {"CR CR gives an empty line", "A\r\rB", {"A", "", "B"}, {3, 4, 5}},
        {"CR LF CR LF gives an empty line", "A\r\n\r\nB", {"A", "", "B"}, {4, 6, 7}},
        {"last line without line end", "A\r\nBC", {"A", "BC"}, {4, 6}},
        {"a lone CR is one empty line", "\r", {""}, {2}},
        {"a lone LF is one line holding it", "\n", {"\n"}, {2}},
        {"empty file has no line", "", {}, {}},
    };
    return cases;
}

}  // namespace

TEST(TextReader, lineRulesOnRealFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : lineCases()) {
        const QString path = dir.filePath(QStringLiteral("case.txt"));
        testsupport::WriteBytes(path, c.bytes);
        TextReader reader(path);
        EXPECT_EQ(reader.size(), c.bytes.size()) << c.name;
        expectLines(reader, c);
        TextReader viewer(path);
        expectLines(viewer, c, true);
    }
}

TEST(TextReader, sameRulesFromBytesAndFromADevice) {
    for (const auto &c : lineCases()) {
        TextReader fromBytes = TextReader::fromBytes(c.bytes);
        expectLines(fromBytes, c);

        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TextReader fromDevice(&buffer);
        expectLines(fromDevice, c);
    }
}

// The reader's lines are those of the one line rule: NextLineEnd walks the same cases to the same
// lines and positions, and LineStart finds, for every byte, the start of the line that holds it.
TEST(LineEnds, theReadersRule) {
    for (const auto &c : lineCases()) {
        const QByteArrayView bytes(c.bytes);
        std::vector<QByteArray> lines;
        std::vector<qint64> positions;
        for (qsizetype at = 0; at < bytes.size();) {
            const vb::LineEnd e = vb::NextLineEnd(bytes, at);
            ASSERT_LE(e.end, e.next) << c.name;
            ASSERT_GT(e.next, at) << c.name;
            lines.push_back(bytes.sliced(at, e.end - at).toByteArray());
            for (qsizetype b = at; b < e.next; ++b)
                EXPECT_EQ(vb::LineStart(bytes, b), at) << c.name << ": byte " << b;
            at = e.next;
            positions.push_back(at + 1);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(positions, c.positions) << c.name;
    }
    // A CR last in the bytes searched: the LF that may come first in the bytes read next still
    // belongs to its line end.
    const vb::LineEnd e = vb::NextLineEnd("AB\r", 0);
    EXPECT_EQ(e.end, 2);
    EXPECT_EQ(e.next, 3);
    EXPECT_EQ(vb::LineEndRest("\nC"), 1);
    EXPECT_EQ(vb::LineEndRest("C\n"), 0);
    EXPECT_EQ(vb::LineEndRest(""), 0);
}

TEST(TextReader, readingPastTheEndIsError62) {
    TextReader reader = TextReader::fromBytes("ONLY\r\n");
    reader.readLine();
    ASSERT_TRUE(reader.atEnd());
    try {
        reader.readLine();
        FAIL() << "no error past the end";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 62);
        EXPECT_EQ(e.description(), QStringLiteral("Input past end of file"));
    }
    TextReader empty = TextReader::fromBytes({});
    EXPECT_THROW(empty.readLineBytes(), VbError);
    EXPECT_THROW(empty.readLineView(), VbError);
}

// The reader works in blocks of 64 KiB: a CR as the last byte of a block with its LF first in
// the next, and lines longer than a block, must read as if the file were one piece.
TEST(TextReader, blockBoundariesDoNotChangeLines) {
    constexpr int kBlock = 64 * 1024;
    struct Case {
        const char *name;
        QByteArray bytes;
        std::vector<QByteArray> lines;
    };
    const QByteArray a(kBlock - 1, 'a');
    const QByteArray b(3 * kBlock + 17, 'b');
    const std::vector<Case> cases = {
        {"CR last in block, LF first in next", a + "\r\nNEXT\r\n", {a, "NEXT"}},
        {"CR last in block, no LF after it", a + "\rNEXT", {a, "NEXT"}},
        {"CR last in block, LF is the last byte", a + "\r\n", {a}},
        {"line spanning several blocks", "X\r\n" + b + "\r\nY", {"X", b, "Y"}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        testsupport::WriteBytes(path, c.bytes);
        for (bool views : {false, true}) {
            TextReader reader(path);
            std::vector<QByteArray> got;
            while (!reader.atEnd())
                got.push_back(views ? reader.readLineView().toByteArray() : reader.readLineBytes());
            EXPECT_EQ(got, c.lines) << c.name << (views ? " (views)" : "");
            EXPECT_EQ(reader.tell(), c.bytes.size()) << c.name;
        }
    }
}

// A section scan notes where a line starts and comes back to it, inside the current block or far
// outside it.
TEST(TextReader, seekReturnsToANotedLine) {
    QByteArray bytes;
    std::vector<qint64> starts;
    for (int i = 0; i < 20000; ++i) {
        starts.push_back(bytes.size());
        bytes += "LINE " + QByteArray::number(i) + "\r\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    testsupport::WriteBytes(path, bytes);
    TextReader reader(path);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(reader.tell(), starts[i]);
        reader.readLineBytes();
    }
    for (int i : {19999, 5, 12345, 12346, 0}) {
        reader.seek(starts[i]);
        EXPECT_EQ(reader.readLine(), QStringLiteral("LINE %1").arg(i));
        EXPECT_EQ(reader.tell(), i + 1 < 20000 ? starts[i + 1] : bytes.size());
    }
    reader.seek(bytes.size() + 100);
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextReader, bytesAreDecodedThroughTheCodePage) {
    TextReader reader = TextReader::fromBytes("\x80 \xE9\x9F\x81\r\n");
    EXPECT_EQ(reader.readLine(), QString::fromUtf16(u"\u20AC \u00E9\u0178\u0081"));
}

TEST(TextReader, openFailuresNameTheFile) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString path;
        int number;
    };
    const std::vector<Case> cases = {
        {"missing file", dir.filePath(QStringLiteral("none.log")), 53},
        {"missing folder", dir.filePath(QStringLiteral("nofolder/none.log")), 76},
        {"a folder", dir.path(), 75},
    };
    for (const auto &c : cases) {
        try {
            TextReader reader(c.path);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
            EXPECT_TRUE(e.description().endsWith(c.path)) << c.name << ": " << e.what();
        }
    }
}

TEST(TextWriter, linesEndWithCrLfThroughTheCodePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    {
        TextWriter w(path);
        w.writeLine(u"AB");
        w.writeLine(u"");
        w.write(QString::fromUtf16(u"\u20AC\u00E9\u4E2D"));
        w.writeLineBytes("\x01Z");
        w.close();
        EXPECT_EQ(w.size(), 13);
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("AB\r\n\r\n\x80\xE9?\x01Z\r\n"));
    {
        TextWriter w(path, TextWriter::Mode::Append);
        w.writeLine(u"MORE");
    }  // the destructor writes what is buffered
    EXPECT_TRUE(testsupport::ReadBytes(path).endsWith("Z\r\nMORE\r\n"));
    {
        TextWriter w(path);  // Create empties an existing file
        w.close();
    }
    EXPECT_TRUE(testsupport::ReadBytes(path).isEmpty());
}

// What the writer writes reads back line for line, large files included.
TEST(TextWriter, roundTripThroughTheReader) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.txt"));
    std::vector<QByteArray> lines;
    for (int i = 0; i < 30000; ++i)
        lines.push_back(QByteArray(i % 97, static_cast<char>(' ' + i % 90)) + "\n" + QByteArray::number(i));
    {
        TextWriter w(path);
        for (const auto &l : lines)
            w.writeLineBytes(l);
        w.close();
    }
    TextReader reader(path);
    for (const auto &l : lines)
        ASSERT_EQ(reader.readLineBytes(), l);
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextWriter, replaceKeepsTheFileUntilClosed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    const QByteArray original("ORIGINAL\r\n");
    testsupport::WriteBytes(path, original);

    {
        TextWriter w(path, TextWriter::Mode::Replace);
        w.writeLine(u"NEW");
        EXPECT_EQ(testsupport::ReadBytes(path), original);  // not touched while writing
    }  // never closed: dropped
    EXPECT_EQ(testsupport::ReadBytes(path), original);

    {
        TextWriter w(path, TextWriter::Mode::Replace);
        w.writeBytes(QByteArray(200 * 1024, 'x'));
        w.discard();
    }
    EXPECT_EQ(testsupport::ReadBytes(path), original);

    {
        TextWriter w(path, TextWriter::Mode::Replace);
        w.writeLine(u"NEW");
        w.close();
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("NEW\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("work.log")});  // no leftovers
}

// The working copy's replace: the same promise as Replace (the file stays as it was until close()
// completes, nothing is left behind), through a temporary file of its own renamed over the file,
// which keeps the file's permissions.
TEST(TextWriter, replaceCopyKeepsTheFileUntilClosed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    const QByteArray original("ORIGINAL\r\n");
    testsupport::WriteBytes(path, original);
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                 QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    const QStringList onlyTheFile{QStringLiteral("work.log")};

    {
        TextWriter w(path, TextWriter::Mode::ReplaceCopy);
        w.writeLine(u"NEW");
        EXPECT_EQ(testsupport::ReadBytes(path), original);
    }  // never closed: dropped
    EXPECT_EQ(testsupport::ReadBytes(path), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), onlyTheFile);

    {
        TextWriter w(path, TextWriter::Mode::ReplaceCopy);
        w.writeBytes(QByteArray(200 * 1024, 'x'));
        w.discard();
    }
    EXPECT_EQ(testsupport::ReadBytes(path), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), onlyTheFile);

    {
        TextWriter w(path, TextWriter::Mode::ReplaceCopy);
        w.writeBytes(QByteArray(200 * 1024, 'x'));
        w.writeLine(u"NEW");
        w.close();
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray(200 * 1024, 'x') + "NEW\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), onlyTheFile);
    EXPECT_EQ(QFile::permissions(path), permissions);

    // A new file is made the same way.
    const QString fresh = dir.filePath(QStringLiteral("new.log"));
    {
        TextWriter w(fresh, TextWriter::Mode::ReplaceCopy);
        w.writeLine(u"FIRST");
        w.close();
    }
    EXPECT_EQ(testsupport::ReadBytes(fresh), QByteArray("FIRST\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    try {
        TextWriter w(dir.filePath(QStringLiteral("nofolder/out.txt")), TextWriter::Mode::ReplaceCopy);
        ADD_FAILURE() << "opened in a missing folder";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 76);
    }
    EXPECT_THROW(TextWriter(dir.path(), TextWriter::Mode::ReplaceCopy), VbError);
}

TEST(TextWriter, fullDiskIsError61) {
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    TextWriter w(QStringLiteral("/dev/full"));
    try {
        w.writeBytes(QByteArray(100 * 1024, 'x'));
        w.close();
        FAIL() << "write to a full device succeeded";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 61);
        EXPECT_EQ(e.description(), QStringLiteral("Disk full: /dev/full"));
    }
}

TEST(TextWriter, openFailures) {
    QTemporaryDir dir;
    for (auto mode : {TextWriter::Mode::Create, TextWriter::Mode::Replace}) {
        try {
            TextWriter w(dir.filePath(QStringLiteral("nofolder/out.txt")), mode);
            ADD_FAILURE() << "opened in a missing folder";
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), 76);
        }
        EXPECT_THROW(TextWriter(dir.path(), mode), VbError);
    }
}
