// Commenting of a cleaned LOG file: where every marker goes, the fallbacks of CEQU, SUP, XPE and
// LST, the errors of missing command lines, and that a failed commenting leaves the file as it was.
#include "PrepSupport.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Errors.h"
#include "analysis/logfile/SectionTags.h"
#include "analysis/prep/LogCommenting.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>


namespace logprep2 {
namespace {

using loggen::Capture;

TEST(LogCommenting, markersStandBeforeTheirCommandLines) {
    testsupport::ScriptedPrompter prompter;
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        const Capture capture = Build(small);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
        LoadContext context;
        std::vector<std::pair<qint64, qint64>> progress;
        context.setFeedback({{}, [&](qint64 value, qint64 maximum) { progress.emplace_back(value, maximum); }, {}});
        const modLOGManip::CommentResult result = modLOGManip::CommentLogFile(path, capture.typeName, context);
        EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
        EXPECT_FALSE(result.mpedFound);
        // One step per marker, the end marker included: 25 of 26 for a small system, 22 for a large one.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), std::make_pair(qint64(0), qint64(26)));
        EXPECT_EQ(progress.back(), std::make_pair(qint64(small ? 25 : 22), qint64(26)));
        EXPECT_EQ(progress.size(), size_t(small ? 26 : 23));
    }
}

// The load hands the commenting the text the clean gave back: the file is then not read, and
// the result is the same as from the file.
TEST(LogCommenting, theCleanedTextGivenIsCommentedWithoutReadingTheFile) {
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        const Capture capture = Build(small);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), "not the cleaned text\r\n");
        const QByteArray cleaned = loggen::CleanedBytes(capture);
        LoadContext context;
        modLOGManip::CommentLogFile(path, capture.typeName, context, &cleaned);
        EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
    }
}

TEST(LogCommenting, missingCommandLineFailsAndLeavesTheFileAsItWas) {
    const auto ld32 = [](std::initializer_list<const char *> blocks) {
        const std::vector<const char *> list(blocks);
        return Edit([=](Capture &c) {
            for (const char *b : list)
                ASSERT_TRUE(loggen::OmitLines(c, QString::fromLatin1(b), QStringLiteral(">LD 32")));
        });
    };
    struct Case {
        const char *name;
        bool small;
        Edit edit;
        const char *error;
    };
    const Case cases[] = {
        {"no LD 2", true, OmitLines("DATE", "LD 2"), "LD 2 missing"},
        {"LD 22 is not LD 2", true, Replace("DATE", "LD 2", "LD 22"), "LD 2 missing"},
        {"no REQ ISS", true, OmitLines("ISS", "REQ  ISS"), "LD 22 ; REQ ISS missing"},
        {"no REQ TID", false, OmitLines("TID", "REQ  TID"), "LD 22 ; REQ TID missing"},
        {"no REQ SLT", true, OmitLines("SLT", "REQ  SLT"), "LD 22 ; REQ SLT missing"},
        {"no TYPE PKG", false, OmitLines("PKG", "TYPE PKG"), "LD 22 ; TYPE PKG missing"},
        {"no TYPE CFN", true, OmitLines("CFN", "TYPE CFN"), "LD 22 ; TYPE CFN missing"},
        {"no TYPE CINV", true, OmitLines("CINV", "TYPE CINV"), "LD 22 ; TYPE CINV missing"},
        {"no LD 32", true, ld32({"IDC1", "IDC2", "IDC3", "CAB"}), "LD 32 missing"},
        {"one LD 32, small", true, ld32({"IDC2", "IDC3", "CAB"}), "LD 32 (x2) missing"},
        {"one LD 32, large", false, ld32({"IDCS", "PERS"}), "LD 32 (x2) missing"},
        {"two LD 32, small", true, ld32({"IDC3", "CAB"}), "LD 32 (x3) missing"},
        {"two LD 32, large", false, ld32({"PERS"}), "LD 32 (x3) missing"},
        {"three LD 32, small", true, ld32({"CAB"}), "LD 32 (x4) missing"},
        {"no REQ CNT", false, OmitLines("CNT", "REQ  CNT"), "LD 81 ; REQ CNT missing"},
        {"no REQ LUC", true, OmitLines("LUC", "REQ  LUC"), "LD 20 ; REQ LUC missing"},
        {"no TYPE 500", true, OmitLines("LUVU500", "TYPE 500"), "LD 20 ; TYPE 500 missing"},
        {"no TYPE 2000", false, OmitLines("LUVU2000", "TYPE 2000"), "LD 20 ; TYPE 2000 missing"},
        {"no TYPE ATT", true, OmitLines("ATT", "TYPE ATT"), "LD 20 ; TYPE ATT missing"},
        {"no TYPE 6730", false, OmitLines("6730", "TYPE 6730"), "LD 20 ; TYPE 6730 missing"},
        {"no TYPE 7730", true, OmitLines("7730", "TYPE 7730"), "LD 20 ; TYPE 7730 missing"},
        {"no TYPE PWR", false, OmitLines("PWR", "TYPE PWR"), "LD 20 ; TYPE PWR missing"},
        {"no LD 83", true, OmitBlocks({"LD83"}), "LD 83 ; REQ LST or REQ END missing"},
        // A match on the file's last line counts as not found.
        {"REQ END last, no REQ LST", true, OmitBlocks({"LST", "TRAILER"}), "LD 83 ; REQ LST or REQ END missing"},
        {"REQ END last after REQ LST", false, OmitBlocks({"TRAILER"}), "LD 83 ; REQ LST ; REQ END missing"},
        // The overlay before the prompt answer is part of the search.
        {"REQ ISS without LD 22", false, OmitLines("LD22", ">LD 22"), "LD 22 ; REQ ISS missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture = Build(c.small, c.edit);
        Scratch scratch;
        const QByteArray cleaned = loggen::CleanedBytes(capture);
        const QString path = scratch.write(QStringLiteral("work.log"), cleaned);
        const Outcome outcome = Prepare(path, capture, Steps::Comment);
        ASSERT_TRUE(outcome.errorCode) << outcome.describe().toStdString();
        EXPECT_EQ(*outcome.errorCode, 201);
        EXPECT_EQ(outcome.errorText, QString::fromLatin1(c.error) + QStringLiteral(": unable to comment LOG file"));
        EXPECT_EQ(testsupport::ReadBytes(path), cleaned);
        EXPECT_EQ(QDir(scratch.path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("work.log")})
            << "no temporary file left behind";
    }
}

// A printout whose command line is missing and which is never an error: its marker goes before
// the file's last line (SUP, XPE, CEQU), before an MPED line of the CFN printout (CEQU), or with
// the END marker before REQ END (LST). The generator places the markers the same way.
TEST(LogCommenting, fallbacksPlaceTheMarkersWhereReadersExpectThem) {
    struct Case {
        const char *name;
        bool small;
        Edit edit;
        bool mped;
    };
    const Case cases[] = {
        {"large system without LD 97", false, OmitBlocks({"LD97", "SUP", "XPE"}), false},
        {"LD 97 without TYPE SUPL", false, OmitLines("SUP", "TYPE SUPL"), false},
        {"small system without a CEQU line", true, OmitLines("CEQU", "CEQU"), false},
        {"large system without a CEQU line", false, OmitLines("CEQU", "CEQU"), false},
        {"MPED in place of CEQU", true, Replace("CEQU", "CEQU", "MPED"), true},
        {"MPED inside a line", false, Replace("CEQU", "CEQU", "  MPED     1"), true},
        {"lower-case mped is not MPED", false, Replace("CEQU", "CEQU", "mped"), false},
        {"CEQU with text after it is not CEQU", true, Replace("CEQU", "CEQU", "CEQU 1"), false},
        {"set list without REQ LST", false, OmitLines("LST", "REQ  LST"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture = Build(c.small, c.edit);
        ASSERT_EQ(loggen::UsesMped(capture), c.mped);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
        const Outcome outcome = Prepare(path, capture, Steps::Comment);
        EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
        EXPECT_EQ(outcome.mped, c.mped);
        EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
    }
}

// A capture that starts with its LD 2 command, with or without the prompt before it: the command
// on the file's first line is found, and the DATE marker becomes the new first line.
TEST(LogCommenting, commandOnTheFirstLine) {
    for (const char *first : {"LD 2", ">LD 2"}) {
        SCOPED_TRACE(first);
        Capture capture = Build(false, OmitBlocks({"HEADER"}));
        ASSERT_EQ(capture.lines.front().marker, QStringLiteral("DATE"));
        capture.lines.front().text = QString::fromLatin1(first);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
        ASSERT_TRUE(testsupport::ReadBytes(path).startsWith(QByteArray(first) + "\r\n"));
        const Outcome outcome = Prepare(path, capture, Steps::Comment);
        EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
        const QByteArray commented = testsupport::ReadBytes(path);
        EXPECT_TRUE(commented.startsWith("***ISMEXTRACT##DATE***\r\n" + QByteArray(first) + "\r\n"))
            << commented.left(60).toStdString();
        EXPECT_SAME_LINES(commented, loggen::PreparedBytes(capture));
    }
}

// The load keeps the MPED finding in gbMped, which only ever becomes true that way: a commenting
// that finds no MPED line leaves it as it was; the load's reset clears it.
TEST(LogCommenting, mpedFlagIsNeverCleared) {
    const Capture capture = Build(false);
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
    LoadState state = FreshState();
    state.census.gbMped = true;
    const Outcome outcome = Prepare(path, capture, Steps::Comment, state);
    EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
    EXPECT_TRUE(state.census.gbMped);
}

// A command captured twice (a manual LD 22 session before the extraction) is marked at its first
// complete occurrence; the LD 32 printouts are told apart by their count.
TEST(LogCommenting, firstCompleteOccurrenceGetsTheMarker) {
    Capture capture = Build(true);
    const qsizetype at = 3;  // after the header
    for (loggen::CaptureLine &line : capture.lines)
        if (line.marker == QLatin1String("ISS") || line.marker == QLatin1String("IDC1"))
            line.marker.clear();
    const loggen::CaptureLine early[] = {
        {QStringLiteral(">LD 22"), QStringLiteral("EARLY"), {}, {}},
        {QStringLiteral("REQ  ISS"), QStringLiteral("EARLY"), QStringLiteral("ISS"), {}},
        {QStringLiteral("VERSION   2111"), QStringLiteral("EARLY"), {}, {}},
        {QStringLiteral("REQ  ****"), QStringLiteral("EARLY"), {}, {}},
        {QStringLiteral(">LD 32"), QStringLiteral("EARLY"), QStringLiteral("IDC1"), {}},
        {QStringLiteral(".****"), QStringLiteral("EARLY"), {}, {}},
    };
    capture.lines.insert(at, std::size(early), loggen::CaptureLine{});
    std::copy(std::begin(early), std::end(early), capture.lines.begin() + at);
    // With one more LD 32 ahead of them, each printout's marker moves to the LD 32 before it.
    QStringList ld32Tags{QStringLiteral("IDC2"), QStringLiteral("IDC3"), QStringLiteral("CAB")};
    for (loggen::CaptureLine &line : capture.lines) {
        if (line.block == QLatin1String("EARLY"))
            continue;
        if (line.text == QLatin1String(">LD 32"))
            line.marker = ld32Tags.isEmpty() ? QString() : ld32Tags.takeFirst();
    }
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
    const Outcome outcome = Prepare(path, capture, Steps::Comment);
    EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
    EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
}

// The end marker goes in with the file's length as position: before the last line, or before the
// line ahead of it when the last line is a single byte without a line end. Every line of the
// result ends with CR LF.
TEST(LogCommenting, endMarkerBeforeTheLastLine) {
    const Capture capture = Build(false);
    Scratch scratch;
    const QByteArray cleaned = loggen::CleanedBytes(capture);
    const QByteArray prepared = loggen::PreparedBytes(capture);
    const QByteArray lastLine = cleaned.mid(cleaned.lastIndexOf("~~~~~~~~~Trelvane"));
    ASSERT_TRUE(prepared.endsWith(QByteArrayLiteral("***ISMEXTRACT##\r\n") + lastLine));

    struct Case {
        const char *name;
        QByteArray tail;      // appended to the cleaned file
        QByteArray expected;  // the end of the commented file
    };
    const Case cases[] = {
        {"last line without a line end", "XY", QByteArrayLiteral("***ISMEXTRACT##\r\nXY\r\n")},
        {"one-byte last line", "X", QByteArrayLiteral("***ISMEXTRACT##\r\n") + lastLine + "X\r\n"},
        {"one-byte last line ended by CR", "X\r", QByteArrayLiteral("***ISMEXTRACT##\r\nX\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.write(QStringLiteral("work.log"), cleaned + c.tail);
        LoadContext context;
        modLOGManip::CommentLogFile(path, capture.typeName, context);
        const QByteArray result = testsupport::ReadBytes(path);
        EXPECT_TRUE(result.endsWith(c.expected)) << result.right(200).toStdString();
        EXPECT_EQ(result.count("***ISMEXTRACT##\r\n"), 1);
    }
}

// Command lines are compared upper-cased, so a capture typed in small letters is marked alike.
TEST(LogCommenting, commandLinesInSmallLetters) {
    Capture capture = Build(false);
    const QStringList typed{QStringLiteral(">LD 20"), QStringLiteral("TYPE ATT"), QStringLiteral("CEQU"),
                            QStringLiteral(">LD 32"), QStringLiteral("REQ  END")};
    for (loggen::CaptureLine &line : capture.lines) {
        if (typed.contains(line.text))
            line.text = line.text.toLower();
        else if (line.text == QLatin1String("REQ  CNT"))
            line.text = QStringLiteral("Req  Cnt");
    }
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
    const Outcome outcome = Prepare(path, capture, Steps::Comment);
    EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
    EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
}

// Commenting writes every line with CR LF, whatever ended it before (a file that did not go
// through the cleaning); a lone LF is part of its line and stays.
TEST(LogCommenting, everyLineEndsWithCrLf) {
    Capture capture = Build(true);
    for (loggen::CaptureLine &line : capture.lines)
        if (line.text == QLatin1String("PK42    42"))
            line.text = QStringLiteral("PK42\n   42");
    const QByteArray cleaned = loggen::CleanedBytes(capture);
    QByteArray loose = cleaned;
    // Lone CRs before, between and after the command lines.
    for (const char *line : {"TUE 05 12 2006 14 30 22", "PK30    30", "  BPS      9600", "   TN              STATUS",
                             ".IDC 13", "REQ  END"})
        loose.replace(QByteArray(line) + "\r\n", QByteArray(line) + "\r");
    // The TN heading stands in both unit lists, the BPS line in three device blocks.
    ASSERT_EQ(loose.size(), cleaned.size() - 9);
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.log"), loose);
    const Outcome outcome = Prepare(path, capture, Steps::Comment);
    EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
    EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
}

// Lines that end with a lone CR, lone LFs inside lines and small letters may stand anywhere,
// before and after the command lines, at any offset of the file: the markers stand where they
// stand in the clean file, and every line ends with CR LF.
TEST(LogCommenting, lineEndsAndSmallLettersAnywhere) {
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        struct Case {
            const char *name;
            int every;         // every n-th line of the capture is changed
            bool loneCr;       // ends with a lone CR instead of CR LF
            bool smallLetters;  // written in small letters
            bool loneLf;       // holds a lone LF after its first byte (not a command line)
        };
        for (const Case &c : {Case{"every line ends with a lone CR", 1, true, false, false},
                              Case{"every other line ends with a lone CR", 2, true, false, false},
                              Case{"every third line in small letters", 3, false, true, false},
                              Case{"every fifth line holds a lone LF and ends with a lone CR", 5, true, false, true},
                              Case{"every line in small letters with a lone LF", 1, false, true, true}}) {
            SCOPED_TRACE(c.name);
            Capture capture = Build(small);
            QByteArray loose;
            for (qsizetype i = 0; i < capture.lines.size(); ++i) {
                loggen::CaptureLine &line = capture.lines[i];
                const bool changed = i % c.every == 0 && !line.text.isEmpty();
                if (changed && c.smallLetters)
                    line.text = line.text.toLower();
                // A lone LF in a command line would make it another line: only the others get one.
                const QString upper = line.text.toUpper();
                const bool command = upper.contains(u"LD") || upper.contains(u"REQ") || upper.contains(u"TYPE") ||
                                     upper.contains(u"CEQU") || upper.contains(u"MPED");
                if (changed && c.loneLf && !command)
                    line.text.insert(1, u'\n');
            }
            const QByteArray cleaned = loggen::CleanedBytes(capture);
            // The cleaned lines again, with lone CRs where the case puts them.
            qsizetype line = 0;
            for (qsizetype at = 0; at < cleaned.size();) {
                const qsizetype cr = cleaned.indexOf('\r', at);
                const qsizetype end = cr < 0 ? cleaned.size() : cr;
                const bool lf = cr >= 0 && cr + 1 < cleaned.size() && cleaned[cr + 1] == '\n';
                loose += cleaned.mid(at, end - at);
                if (cr >= 0)
                    loose += c.loneCr && line % c.every == 0 ? QByteArray("\r") : QByteArray(lf ? "\r\n" : "\r");
                at = cr < 0 ? cleaned.size() : cr + (lf ? 2 : 1);
                ++line;
            }
            Scratch scratch;
            const QString path = scratch.write(QStringLiteral("work.log"), loose);
            const Outcome outcome = Prepare(path, capture, Steps::Comment);
            EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
            const QByteArray written = testsupport::ReadBytes(path);
            EXPECT_SAME_LINES(written, loggen::PreparedBytes(capture));
            EXPECT_EQ(written.count('\r'), written.count("\r\n"));
        }
    }
}

// The commenting writes the markers of the tag table, each tag for one kind of system or both,
// and for each kind exactly those the generator's prepared captures carry, in the same order.
TEST(LogCommenting, writesEveryTagOfTheTableAndNoOther) {
    const std::vector<analysis::SectionTag> small = modLOGManip::CommentedTags(true);
    const std::vector<analysis::SectionTag> large = modLOGManip::CommentedTags(false);
    std::set<analysis::SectionTag> both(small.begin(), small.end());
    both.insert(large.begin(), large.end());
    const auto &all = analysis::AllSectionTags();
    EXPECT_EQ(both, std::set<analysis::SectionTag>(all.begin(), all.end()));
    for (const bool isSmall : {true, false}) {
        QStringList texts;
        for (analysis::SectionTag tag : isSmall ? small : large)
            texts << analysis::TagText(tag);
        EXPECT_EQ(texts, loggen::MarkerTags(isSmall)) << (isSmall ? "small" : "large");
    }
}

// A cancel requested before the commenting, while it searches (the wait panel's progress plays
// the ESC button here), or through a message-loop turn ends it with the silent error 1 and
// leaves the cleaned file byte for byte as it was.
TEST(LogCommenting, cancelLeavesTheFileAsItWas) {
    const Capture capture = Build(false);
    Scratch scratch;
    const QByteArray cleaned = loggen::CleanedBytes(capture);
    struct Case {
        const char *name;
        qint64 cancelAtProgress;  // -1: before the start; 0: at the first step's report
        bool throughTheMessageLoop;
    };
    const Case cases[] = {
        {"before the start", -1, false},
        {"at the first marker", 0, false},
        {"after the tenth marker", 10, false},
        {"after the last marker, before the file is written", 21, false},
        {"pressed during a message-loop turn", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.write(QStringLiteral("work.log"), cleaned);
        LoadContext context;
        qint64 last = -1;
        if (c.cancelAtProgress < 0)
            context.requestCancel();
        context.setFeedback({{},
                             [&](qint64 value, qint64) {
                                 last = value;
                                 if (value != c.cancelAtProgress)
                                     return;
                                 if (c.throughTheMessageLoop)
                                     QTimer::singleShot(0, [&] { context.requestCancel(); });
                                 else
                                     context.requestCancel();
                             },
                             {}});
        try {
            modLOGManip::CommentLogFile(path, capture.typeName, context);
            ADD_FAILURE() << "no cancel";
        } catch (const platform::ComponentError &e) {
            EXPECT_EQ(e.code(), 1);
            EXPECT_TRUE(e.description().isEmpty()) << e.description().toStdString();
        }
        EXPECT_EQ(last, std::max<qint64>(c.cancelAtProgress, 0)) << "stopped at the next marker";
        EXPECT_EQ(testsupport::ReadBytes(path), cleaned);
        EXPECT_EQ(QDir(scratch.path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("work.log")});
    }
}

TEST(LogCommenting, unreadableFileIsError201) {
    Scratch scratch;
    LoadContext context;
    try {
        modLOGManip::CommentLogFile(scratch.path(QStringLiteral("missing.log")), QStringLiteral("Vanta 89"), context);
        FAIL() << "no error";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 201);
        EXPECT_TRUE(e.description().contains(QLatin1String("missing.log"))) << e.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(scratch.path(QStringLiteral("missing.log"))));

    // A folder in the file's place: the runtime's error of the text file, naming it.
    const QString folder = scratch.path(QStringLiteral("folder.log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    try {
        modLOGManip::CommentLogFile(folder, QStringLiteral("Vanta 89"), context);
        FAIL() << "no error";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 201);
        EXPECT_TRUE(e.description().contains(QLatin1String("Path/File access error"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QLatin1String("folder.log"))) << e.description().toStdString();
    }
}

}  // namespace
}  // namespace logprep2
