// Section scanning on real files: where each positioning operation leaves the file, the rules
// that make a found line count as a miss, the line insert and the classifiers.
#include "analysis/logfile/LogSections.h"

#include "platform/vb/TextFile.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using vb::TextReader;

namespace {

// Gives each test a directory of its own for small log files written byte by byte, so that the
// tests can count exact file positions.
class LogSections : public ::testing::Test {
protected:
    // Writes the lines (each followed by CR LF) to a file and returns its path.
    QString write(const QStringList &lines, const QString &name = QStringLiteral("work.log")) {
        // Latin-1 turns each character into one byte, so a line takes its length plus two bytes in
        // the file. The position sums in the tests below depend on that.
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += l.toLatin1() + "\r\n";
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }
    // Only builds the name and creates nothing, which is what the cases with a missing file need.
    QString path(const QString &name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

// A result and, after true, the line the next read returns.
struct ScanCase {
    const char *name;
    QStringList lines;
    // The bar splits a pattern into parts that must all stand on one line; the patterns of a list
    // are looked for one after the other.
    QStringList patterns;
    bool found;
    // Read only when a match is expected. After a miss the tests make no statement about where the
    // file stands.
    QString next;
};

// A prepared capture in miniature: two LD 22 sessions, marker lines, a lower-case line.
const QStringList kCapture = {
    QStringLiteral(">LD 22"),
    QStringLiteral("REQ  TID"),
    QStringLiteral("SYS ID: 4711"),
    QStringLiteral("***ISMEXTRACT##ISS***"),
    QStringLiteral("REQ  ISS"),
    QStringLiteral("VERSION   2111"),
    QStringLiteral(">ld 22"),
    QStringLiteral("REQ  SLT"),
    QStringLiteral("TNS   2500"),
    QStringLiteral("***ISMEXTRACT##"),
    QStringLiteral("LAST LINE"),
};

}  // namespace

TEST_F(LogSections, gotoSectionPositionsAfterTheLastMatch) {
    // With LD|22 and REQ|ISS the search stops on the first line, goes on to "REQ  ISS" and leaves
    // "VERSION   2111" to be read. Both on one line is a miss, because each pattern starts on the
    // line after the previous match. Lines are upper-cased and patterns are not, so ">ld 22" is
    // found but "ld|22" finds nothing. A miss of any pattern ends the search, even if a later one
    // is there.
    const std::vector<ScanCase> cases = {
        {"marker", kCapture, {QStringLiteral("***ISMEXTRACT##ISS***")}, true, QStringLiteral("REQ  ISS")},
        {"pair in order", kCapture, {QStringLiteral("LD|22"), QStringLiteral("REQ|ISS")}, true, QStringLiteral("VERSION   2111")},
        // The first LD 22 is passed, then the first REQ SLT after it, though it belongs to the second.
        {"second use of the overlay", kCapture, {QStringLiteral("LD|22"), QStringLiteral("REQ|SLT")}, true, QStringLiteral("TNS   2500")},
        {"pair parts in any order", {QStringLiteral("22 XLD"), QStringLiteral("NEXT")}, {QStringLiteral("LD|22")}, true, QStringLiteral("NEXT")},
        {"line is upper-cased", kCapture, {QStringLiteral("LD|22"), QStringLiteral("LD|22")}, true, QStringLiteral("REQ  SLT")},
        {"lower-case pattern never matches", kCapture, {QStringLiteral("ld|22")}, false, {}},
        {"each pattern on a later line", {QStringLiteral("REQ ISS LD 22"), QStringLiteral("X")},
         {QStringLiteral("LD|22"), QStringLiteral("REQ|ISS")}, false, {}},
        {"missing pattern", kCapture, {QStringLiteral("***ISMEXTRACT##CNT***")}, false, {}},
        {"match on the last line is a miss", kCapture, {QStringLiteral("LAST LINE")}, false, {}},
        {"miss of a middle pattern", kCapture, {QStringLiteral("LD|22"), QStringLiteral("LD|97"), QStringLiteral("TNS")}, false, {}},
        {"empty file", {}, {QStringLiteral("X")}, false, {}},
        // Lines are upper-cased through the code page; a character the page lacks matches nothing.
        {"code-page letters upper-cased", {QString::fromUtf16(u"caf\u00E9 cr\u00E8me"), QStringLiteral("NEXT")},
         {QString::fromUtf16(u"CAF\u00C9|CR\u00C8ME")}, true, QStringLiteral("NEXT")},
        {"character outside the page", {QStringLiteral("A?B"), QStringLiteral("NEXT")}, {QString::fromUtf16(u"A\u03A9B")}, false, {}},
    };
    for (const auto &c : cases) {
        TextReader file(write(c.lines));
        EXPECT_EQ(modTools::GotoSection(file, c.patterns), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(file.readLine(), c.next) << c.name;
        }
    }
}

TEST_F(LogSections, gotoSectionGoesOnFromAPositionedFile) {
    TextReader file(write(kCapture));
    ASSERT_TRUE(modTools::GotoSection(file, {QStringLiteral("***ISMEXTRACT##ISS***")}));
    // readPosition() counts bytes from 1, so subtracting 1 gives the same place counted from 0.
    const qint64 afterMarker = file.readPosition();
    // The second search goes on from where the first one stopped and does not return to the start
    // of the file.
    ASSERT_TRUE(modTools::GotoSection(file, {QStringLiteral("REQ|SLT")}));
    EXPECT_EQ(file.readLine(), QStringLiteral("TNS   2500"));
    // REQ TID stands before the position: not found any more.
    file.seek(afterMarker - 1);
    EXPECT_FALSE(modTools::GotoSection(file, {QStringLiteral("REQ|TID")}));
}

TEST_F(LogSections, gotoSectionUntilStopsAtTheNextMarker) {
    // The opening marker begins with the stop text as well. That is why each case first moves past
    // it with GotoSection; otherwise the search would end on its own marker.
    const QStringList cinv = {
        QStringLiteral("***ISMEXTRACT##CINV***"), QStringLiteral("TYPE CINV"), QStringLiteral("CPU   KXPM94"),
        QStringLiteral("Program Store  48 Mbytes"), QStringLiteral("Primary Flash  16 Mbytes"),
        QStringLiteral("***ISMEXTRACT##SUP***"), QStringLiteral("ISSUE 40"), QStringLiteral("TAIL"),
    };
    // Here the patterns are upper-cased too, so "cpu" matches. The stop text is tested before the
    // pattern, so "SUP" does not match its own marker line. In the case with NONE, the first
    // search ends behind the SUP marker, and ISSUE is then found on "ISSUE 40" with TAIL as the
    // next line.
    const std::vector<ScanCase> cases = {
        {"key words in order", cinv, {QStringLiteral("CPU"), QStringLiteral("Program"), QStringLiteral("Primary")}, true, QStringLiteral("***ISMEXTRACT##SUP***")},
        {"patterns are upper-cased", cinv, {QStringLiteral("cpu")}, true, QStringLiteral("Program Store  48 Mbytes")},
        {"out of order is a miss", cinv, {QStringLiteral("Primary"), QStringLiteral("Program")}, false, {}},
        {"only past the stop line is a miss", cinv, {QStringLiteral("ISSUE")}, false, {}},
        {"a stop line that holds the pattern is a stop", cinv, {QStringLiteral("SUP")}, false, {}},
        // A key word missing in the section stops at the marker; the next one is searched after it.
        {"a miss before the last pattern does not count", cinv, {QStringLiteral("NONE"), QStringLiteral("ISSUE")}, true, QStringLiteral("TAIL")},
        {"match on the last line is a miss", cinv, {QStringLiteral("NONE"), QStringLiteral("TAIL")}, false, {}},
    };
    for (const auto &c : cases) {
        TextReader file(write(c.lines));
        ASSERT_TRUE(modTools::GotoSection(file, {QStringLiteral("***ISMEXTRACT##CINV***")})) << c.name;
        EXPECT_EQ(modTools::GotoSectionUntil(file, QStringLiteral("***ISMEXTRACT"), c.patterns), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(file.readLine(), c.next) << c.name;
        }
    }
}

// The sixteen network-group key words in one search: a key word missing from the section stops at
// the next marker and the search goes on after it, so the result follows the last key word only.
TEST_F(LogSections, gotoSectionUntilResultFollowsTheLastKeyWord) {
    // Both ends are included: stats(0, 15) gives sixteen lines, from .STAT PER 0 to .STAT PER 15.
    auto stats = [](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral(".STAT PER %1").arg(i);
        return out;
    };
    const QString pers = QStringLiteral("***ISMEXTRACT##PERS***");
    const QString cnt = QStringLiteral("***ISMEXTRACT##CNT***");
    struct Case {
        const char *name;
        QStringList lines;
        bool found;
    };
    // With STAT PER 0 missing, its search runs to the CNT marker, and 1 to 15 are then found in
    // the second block, so the result is true. With 15 missing, 0 to 14 are found in the first
    // block and the last search meets the marker, so it is false. The END line is needed because a
    // match on the last line of a file counts as a miss.
    const std::vector<Case> cases = {
        {"all in the section", QStringList{pers} + stats(0, 15) + QStringList{cnt, QStringLiteral("END")}, true},
        {"STAT PER 0 only missing", QStringList{pers} + stats(1, 15) + QStringList{cnt} + stats(1, 15) + QStringList{QStringLiteral("END")}, true},
        {"STAT PER 15 missing", QStringList{pers} + stats(0, 14) + QStringList{cnt} + stats(1, 14) + QStringList{QStringLiteral("END")}, false},
    };
    // The order matters, since each key word is searched from the line after the previous one.
    QStringList keys;
    for (int i = 0; i <= 15; ++i)
        keys << QStringLiteral("STAT PER %1").arg(i);
    for (const auto &c : cases) {
        TextReader file(write(c.lines));
        ASSERT_TRUE(modTools::GotoSection(file, {pers}));
        EXPECT_EQ(modTools::GotoSectionUntil(file, QStringLiteral("***ISMEXTRACT"), keys), c.found) << c.name;
    }
}

TEST_F(LogSections, fileHasSectionsLooksInsideOneSection) {
    // The stored line "sys id: 4711" is in lower case to show that the lines are upper-cased
    // before the comparison.
    const QString tid = write({
        QStringLiteral("SITE ID: 99"),  // before the marker: not in the section
        QStringLiteral("***ISMEXTRACT##TID***"), QStringLiteral("REQ  TID"), QStringLiteral("sys id: 4711"),
        QStringLiteral("***ISMEXTRACT##SLT***"), QStringLiteral("LOADED 5"), QStringLiteral("TAIL"),
    });
    // Needs its own file name, because the default one would replace the file that the other cases
    // read.
    const QString markerLast = write({QStringLiteral("SYS ID: 1"), QStringLiteral("***ISMEXTRACT##TID***")}, QStringLiteral("last.log"));
    const QString stop = QStringLiteral("***ISMEXTRACT");
    const QString marker = QStringLiteral("***ISMEXTRACT##TID***");
    struct Case {
        const char *name;
        QString path;
        QString stop;
        QStringList entries;
        bool found;
    };
    // One entry inside the section is enough: SITE|ID is missing there, SYS|ID is present, and the
    // answer is true. An entry is compared as given, so "sys|id" fails. A lower-case stop text
    // never equals an upper-cased line, so that search runs on past the SLT marker and finds
    // LOADED. A missing file, an empty list and a marker with nothing after it all give false and
    // no error.
    const std::vector<Case> cases = {
        {"second entry present", tid, stop, {QStringLiteral("SITE|ID"), QStringLiteral("SYS|ID")}, true},
        {"only after the stop line", tid, stop, {QStringLiteral("LOADED")}, false},
        {"only before the marker", tid, stop, {QStringLiteral("SITE|ID")}, false},
        {"lower-case entry", tid, stop, {QStringLiteral("sys|id")}, false},
        {"stop text is not upper-cased", tid, QStringLiteral("***ismextract"), {QStringLiteral("LOADED")}, true},
        {"marker on the last line", markerLast, stop, {QStringLiteral("SYS|ID")}, false},
        {"missing file", path(QStringLiteral("none.log")), stop, {QStringLiteral("SYS|ID")}, false},
        {"no entries", tid, stop, {}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modTools::FileHasSections(c.path, marker, c.stop, c.entries), c.found) << c.name;
}

TEST_F(LogSections, skipToMarkersTakesOnlyCommandLines) {
    struct Case {
        const char *line;
        const char *pattern;
        bool match;
    };
    // Unlike GotoSection, a pattern has to account for the whole line: "LD 22" and "LD 2 X" are no
    // match for LD|2. Blanks and colons between the parts, blanks around them and a leading prompt
    // sign are accepted. The first part of a pair may end a longer word, as in "HOLD: 2", while a
    // single word such as CEQU must stand alone.
    const std::vector<Case> cases = {
        {">LD 2", "LD|2", true},       {"LD 2", "LD|2", true},        {"LD: 2", "LD|2", true},
        {"  LD  :: 2  ", "LD|2", true}, {"HOLD: 2", "LD|2", true},    {"LD 22", "LD|2", false},
        {"LD 2 X", "LD|2", false},     {"ld 2", "LD|2", true},        {"REQ  ISS", "REQ|ISS", true},
        {"REQ: ISS", "REQ|ISS", true}, {"REQ ISS X", "REQ|ISS", false}, {"TYPE XPEC", "TYPE|XPE", false},
        {"  CEQU  ", "CEQU", true},    {"CEQU X", "CEQU", false},     {"XCEQU", "CEQU", false},
        {"ceq", "CEQU", false},
    };
    for (const auto &c : cases) {
        // The line after the tested one is needed, since a match on the last line would count as a
        // miss.
        const QString p = write({QStringLiteral("FIRST"), QString::fromLatin1(c.line), QStringLiteral("AFTER")});
        TextReader file(p);
        EXPECT_EQ(modTools::SkipToMarkers(file, {QString::fromLatin1(c.pattern)}), c.match) << c.line << " / " << c.pattern;
        if (c.match) {
            // The read position is the first byte of the line after the match.
            EXPECT_EQ(file.readPosition(), 7 + qint64(qstrlen(c.line)) + 2 + 1) << c.line;
        }
    }
    TextReader last(write({QStringLiteral("X"), QStringLiteral("LD 2")}));
    EXPECT_FALSE(modTools::SkipToMarkers(last, {QStringLiteral("LD|2")})) << "match on the last line";
    // The same pattern twice asks for two separate lines, so the file ends up behind the second LD
    // 32.
    TextReader two(write({QStringLiteral(">LD 32"), QStringLiteral("A"), QStringLiteral(">LD 32"), QStringLiteral("B")}));
    EXPECT_TRUE(modTools::SkipToMarkers(two, {QStringLiteral("LD|32"), QStringLiteral("LD|32")}));
    EXPECT_EQ(two.readLine(), QStringLiteral("B"));
}

TEST_F(LogSections, insertLineAtPutsTheLineBeforeThePositionsLine) {
    // "AB" starts at 1, "CDE" at 5, "F" at 10; the file is 12 bytes long.
    const QStringList lines = {QStringLiteral("AB"), QStringLiteral("CDE"), QStringLiteral("F")};
    struct Case {
        qint64 position;
        QByteArray expected;
    };
    // The byte before the position chooses the line, and the new line goes in front of it. At 10
    // that byte is 9, the line feed of CDE, so NEW comes before CDE; at 11 it is the F itself, so
    // NEW comes before F. Position 1 has no byte before it and takes the first line; one beyond
    // the end takes the last.
    const std::vector<Case> cases = {
        {1, "NEW\r\nAB\r\nCDE\r\nF\r\n"},
        {4, "NEW\r\nAB\r\nCDE\r\nF\r\n"},   // the byte before 4 is in AB
        {5, "NEW\r\nAB\r\nCDE\r\nF\r\n"},   // the byte before 5 is AB's line end
        {6, "AB\r\nNEW\r\nCDE\r\nF\r\n"},
        {10, "AB\r\nNEW\r\nCDE\r\nF\r\n"},
        {11, "AB\r\nCDE\r\nNEW\r\nF\r\n"},
        {12, "AB\r\nCDE\r\nNEW\r\nF\r\n"},  // the file's length: next-to-last line
        {500, "AB\r\nCDE\r\nNEW\r\nF\r\n"},
    };
    for (const auto &c : cases) {
        // Each call changes the file on disk, so it is written again for every case.
        const QString p = write(lines);
        EXPECT_TRUE(modTools::InsertLineAt(p, c.position, QStringLiteral("NEW"))) << c.position;
        EXPECT_EQ(testsupport::ReadBytes(p), c.expected) << c.position;
    }
}

// Shows why the insert looks at the byte before the position. The two matched lines take 7 and 10
// bytes, so the reader stands at 18; byte 17 still belongs to "REQ  ISS", and the marker lands in
// front of that command and not behind it.
TEST_F(LogSections, insertLineAtBeforeTheCommandLineFoundBySkipToMarkers) {
    const QString p = write({QStringLiteral("LD 22"), QStringLiteral("REQ  ISS"), QStringLiteral("VERSION 2111")});
    TextReader file(p);
    ASSERT_TRUE(modTools::SkipToMarkers(file, {QStringLiteral("LD|22"), QStringLiteral("REQ|ISS")}));
    const qint64 position = file.readPosition();
    // The reader lets go of the file before InsertLineAt changes it by its path, as an open handle
    // can keep a file from being replaced on Windows.
    file.close();
    ASSERT_TRUE(modTools::InsertLineAt(p, position, QStringLiteral("***ISMEXTRACT##ISS***")));
    EXPECT_EQ(testsupport::ReadBytes(p), QByteArray("LD 22\r\n***ISMEXTRACT##ISS***\r\nREQ  ISS\r\nVERSION 2111\r\n"));
}

TEST_F(LogSections, insertLineAtEdgeFiles) {
    struct Case {
        const char *name;
        QByteArray before;
        qint64 position;
        bool result;
        QByteArray after;
    };
    // A single CR ends a line and a single LF does not, so "A\rB\nC" has two lines, A and "B\nC".
    // Position 3 looks at byte 2, the CR of A, hence NEW comes first. A last line without an end
    // gets one. An empty file has no line to insert before, which still counts as success, while
    // position 0 is refused and changes nothing.
    const std::vector<Case> cases = {
        {"empty file stays empty", "", 1, true, ""},
        {"position 0 is refused", "A\r\nB\r\n", 0, false, "A\r\nB\r\n"},
        {"every line gets CR LF", "A\rB\nC", 3, true, "NEW\r\nA\r\nB\nC\r\n"},
        {"one line", "ONLY", 2, true, "NEW\r\nONLY\r\n"},
        {"code page bytes survive", "\xE9\x80\r\n\xFF\r\n", 6, true, "\xE9\x80\r\nNEW\r\n\xFF\r\n"},
    };
    for (const auto &c : cases) {
        const QString p = path(QStringLiteral("edge.log"));
        testsupport::WriteBytes(p, c.before);
        EXPECT_EQ(modTools::InsertLineAt(p, c.position, QStringLiteral("NEW")), c.result) << c.name;
        EXPECT_EQ(testsupport::ReadBytes(p), c.after) << c.name;
    }
    // A missing file gives false and is not created by the attempt.
    EXPECT_FALSE(modTools::InsertLineAt(path(QStringLiteral("none.log")), 1, QStringLiteral("NEW")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.log"))));
    // After all the calls, the refused and failed ones included, edge.log must be the only file in
    // the directory.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("edge.log")}) << "temporary file left";
}

TEST(LogClassifiers, characterClasses) {
    struct Case {
        char16_t c;
        bool alphaNum, wordChar, printable;
    };
    // The three classes are not simply letters, words and text. A word character is a letter, a
    // digit, a hyphen or a blank, but not an underscore. Printable also takes backspace, tab, line
    // feed, carriage return and 127, and leaves out the other control codes listed. Bytes from 128
    // up, accented letters among them, belong to no class.
    const std::vector<Case> cases = {
        {u'0', true, true, true},    {u'9', true, true, true},     {u'a', true, true, true},
        {u'Z', true, true, true},    {u'_', false, false, true},   {u'-', false, true, true},
        {u' ', false, true, true},   {u'\b', false, false, true},  {u'\t', false, false, true},
        {u'\n', false, false, true}, {u'\r', false, false, true},  {0, false, false, false},
        {11, false, false, false},   {12, false, false, false},    {14, false, false, false},
        {31, false, false, false},   {127, false, false, true},    {u'\u20AC', false, false, false},  // byte 128
        {u'\u00E9', false, false, false},  // byte 233
    };
    for (const auto &c : cases) {
        const QChar ch(c.c);
        EXPECT_EQ(modTools::IsAlphaNum(ch), c.alphaNum) << int(c.c);
        EXPECT_EQ(modTools::IsWordChar(ch), c.wordChar) << int(c.c);
        EXPECT_EQ(modTools::IsPrintableChar(ch), c.printable) << int(c.c);
    }
}
