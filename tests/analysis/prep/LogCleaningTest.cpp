// LOG cleaning on real files: each rule of the byte pass and of the line passes as bytes in and
// bytes out, a whole noisy capture against its noise-free form, the cancel, the failures, and the
// patch removal and the light clean of the terminal's captures.
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/PatchIndex.h"

#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "state/LoadContext.h"
#include "loggen/CleanShapes.h"
#include "support/Fixtures.h"
#include "support/SeededRounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using platform::ComponentError;

namespace {

struct BytesCase {
    const char *name;
    QByteArray in;
    QByteArray out;
};

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

class LogCleaning : public ::testing::Test {
protected:
    QString file(const QByteArray &bytes, const QString &name = QStringLiteral("work.log")) {
        const QString p = dir_.filePath(name);
        testsupport::WriteBytes(p, bytes);
        return p;
    }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

    // Cleans the bytes in a real file and returns the file's new content, which the clean also
    // gives back for the next step.
    QByteArray clean(const QByteArray &bytes) {
        const QString p = file(bytes);
        const QByteArray given = modLOGManip::CleanLogFile(p, 25, context_);
        const QByteArray written = testsupport::ReadBytes(p);
        EXPECT_EQ(given, written);
        return written;
    }

    // The component error a call raises (code -1 when none).
    template <typename F>
    static ComponentError errorOf(F f) {
        try {
            f();
        } catch (const ComponentError &e) {
            return e;
        }
        return ComponentError(-1, QStringLiteral("no error"));
    }

    QTemporaryDir dir_;
    LoadContext context_;
};

}  // namespace

TEST_F(LogCleaning, bytePassRules) {
    const std::vector<BytesCase> cases = {
        {"A LF B gets a CR", hex("41 0A 42"), hex("41 0D 0A 42 0D 0A")},
        {"A CR B gets an LF", hex("41 0D 42"), hex("41 0D 0A 42 0D 0A")},
        {"A CR LF B unchanged", hex("41 0D 0A 42"), hex("41 0D 0A 42 0D 0A")},
        {"CR CR is an empty line, dropped", hex("41 0D 0D 42"), hex("41 0D 0A 42 0D 0A")},
        {"TAB is three blanks", hex("41 09 42"), hex("41 20 20 20 42 0D 0A")},
        {"137 folds to a TAB", hex("41 89 42"), hex("41 20 20 20 42 0D 0A")},
        {"193 folds to A", hex("58 C1 59"), hex("58 41 59 0D 0A")},
        {"160 folds to a blank", hex("41 A0 42"), hex("41 20 42 0D 0A")},
        {"255 folds to 127", hex("41 FF"), hex("41 7F 0D 0A")},
        {"0 7 27 128 vanish", hex("41 00 07 1B 80 42"), hex("41 42 0D 0A")},
        {"11 12 14 31 vanish", hex("41 0B 0C 0E 1F 42"), hex("41 42 0D 0A")},
        {"129 folds to 1 and vanishes", hex("41 81 42"), hex("41 42 0D 0A")},
        {"backspace and DEL stay", hex("08 41 7F"), hex("08 41 7F 0D 0A")},
        // The line ends are repaired on the bytes as read: 141 folds to a CR that the next byte
        // completes, 138 folds to an LF that stays an ordinary character of its line.
        {"141 folds to a CR", hex("41 8D 42"), hex("41 0D 0A 42 0D 0A")},
        {"138 folds to a lone LF", hex("41 8A 42"), hex("41 0A 42 0D 0A")},
        {"a dropped byte between CR and LF", hex("41 0D 00 0A 42"), hex("41 0D 0A 42 0D 0A")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clean(c.in), c.out) << c.name;
}

TEST_F(LogCleaning, linePassRules) {
    const std::vector<BytesCase> cases = {
        // page headers
        {"PAGE 012 dropped", "X\r\nPAGE 012\r\nY\r\n", "X\r\nY\r\n"},
        {"blanks around PAGE 7 dropped", "X\r\n   PAGE   7   \r\nY\r\n", "X\r\nY\r\n"},
        {"PAGE 0123 stays", "X\r\nPAGE 0123\r\nY\r\n", "X\r\nPAGE 0123\r\nY\r\n"},
        {"PAGE TWO stays", "X\r\nPAGE TWO\r\nPAGE\r\n", "X\r\nPAGE TWO\r\nPAGE\r\n"},
        {"PAGE 012 between plain rows dropped", "X\r\nW\r\nPAGE 012\r\nY\r\nZ\r\n", "X\r\nW\r\nY\r\nZ\r\n"},
        // The page number reads as a number in the general syntax (blanks, sign, point, exponent).
        {"PAGE 007 dropped", "X\r\nPAGE 007\r\nY\r\n", "X\r\nY\r\n"},
        {"PAGE  +1 dropped", "X\r\nPAGE  +1\r\nY\r\n", "X\r\nY\r\n"},
        {"PAGE  -1 dropped", "X\r\nPAGE  -1\r\nY\r\n", "X\r\nY\r\n"},
        {"PAGE 1E2 dropped", "X\r\nPAGE 1E2\r\nY\r\n", "X\r\nY\r\n"},
        {"PAGE &H1 stays", "X\r\nPAGE &H1\r\nY\r\n", "X\r\nPAGE &H1\r\nY\r\n"},
        {"PAGE 1,2 stays", "X\r\nPAGE 1,2\r\nY\r\n", "X\r\nPAGE 1,2\r\nY\r\n"},
        {"PAGE 1D2 stays", "X\r\nPAGE 1D2\r\nY\r\n", "X\r\nPAGE 1D2\r\nY\r\n"},
        // timer and diagnostic messages
        {"TIM above 100 joins the split row", "ROW ONE PART\r\nTIM101 08:15\r\n TWO\r\nLAST LINE OF THE FILE\r\n",
         "ROW ONE PART TWO\r\nLAST LINE OF THE FILE\r\n"},
        {"IOD message", "A\r\nIOD200\r\nB\r\nC LONG ENOUGH LINE\r\n", "AB\r\nC LONG ENOUGH LINE\r\n"},
        {"TIM 50 stays", "A\r\nTIM050 X\r\nB LONGER LINE HERE\r\n", "A\r\nTIM050 X\r\nB LONGER LINE HERE\r\n"},
        {"number read from columns 4 to 6 as read", "A\r\n  TIM101 X\r\nB LONGER LINE HERE\r\n",
         "A\r\n  TIM101 X\r\nB LONGER LINE HERE\r\n"},
        {"message as first line", "TIM101 X\r\nSECOND\r\nTHIRD LINE LONG ENOUGH\r\n", "SECOND\r\nTHIRD LINE LONG ENOUGH\r\n"},
        {"message as last line stays", "FIRST\r\nTIM101 X\r\n", "FIRST\r\nTIM101 X\r\n"},
        {"too little text after the message", "FIRST\r\nTIM101 XY\r\nZ\r\n", "FIRST\r\nTIM101 XY\r\nZ\r\n"},
        // BUG messages
        {"BUG reduced to its text", "A\r\nBUG1234 0000ABCD 0000EF01 TN 004 0 00 01\r\n", "A\r\nTN 004 0 00 01\r\n"},
        {"BUG keeps its last hex word", "A\r\nBUG1234 0000ABCD 0000EF01\r\n", "A\r\n0000EF01\r\n"},
        {"BUG ending in a colon vanishes", "A\r\nBUG5678 ERROR:\r\nB\r\n", "A\r\nB\r\n"},
        {"BUGS is no BUG message", "A\r\nBUGS 12 0000ABCD X\r\n", "A\r\nBUGS 12 0000ABCD X\r\n"},
        {"BUG1D2 is no BUG message", "A\r\nBUG1D2 0000ABCD X\r\n", "A\r\nBUG1D2 0000ABCD X\r\n"},
        // blank and idle-display lines
        {"blank lines dropped", "A\r\n\r\n   \r\nB\r\n", "A\r\nB\r\n"},
        {"page header after a long run of empty lines", "A\r\n" + QByteArray("\r\n").repeated(300) + "PAGE 012\r\nB\r\n",
         "A\r\nB\r\n"},
        {"idle display dropped", "A\r\n  IDLE_SET_DISPLAY 12\r\nB\r\n", "A\r\nB\r\n"},
        // stars
        {"three, four and six stars", "***\r\n.****\r\nREQ  ******\r\n", "****\r\n.*****\r\nREQ  ********\r\n"},
        // The result is written over the text as it is read: lines that grow must not overrun
        // the lines after them.
        {"stars on every line", "***\r\nB\r\n*** ***\r\n***\r\n", "****\r\nB\r\n**** ****\r\n****\r\n"},
        {"rows after a grown one, a page header and a blank line between them",
         "A" + QByteArray("*** ").repeated(20) + "\r\nB\r\nPAGE 012\r\nC\r\nD\r\n\r\nE\r\nF\r\n",
         "A" + QByteArray("**** ").repeated(20) + "\r\nB\r\nC\r\nD\r\nE\r\nF\r\n"},
        {"stars before a joined row", "A***\r\nTIM101 08:15\r\n***B\r\nLAST LINE OF THE FILE\r\n",
         "A********B\r\nLAST LINE OF THE FILE\r\n"},
        // set-type continuation
        {"TYPE 2000 DES joined to the next line", "UNIT TYPE 2000 DES \r\nX 002\r\nY\r\n", "UNIT TYPE 2000 X 002\r\nY\r\n"},
        // patch messages
        {"patch message line", "ROW 1\r\nPATCH 1234 INSERTED\r\nROW 2\r\n", "ROW 1\r\nROW 2\r\n"},
        {"rest of a patch line joins the line before", "ROW 1\r\nPATCH 7 REMOVED TAIL\r\nROW 2\r\n", "ROW 1 TAIL\r\nROW 2\r\n"},
        {"patch message in the first line", "PATCH 12 INSERTED ABC\r\nX\r\n", " ABC\r\nX\r\n"},
        {"text removed from every line holding it", "A PATCH 9 INSERTED\r\nB\r\nPATCH 9 INSERTED\r\n", "A \r\nB\r\n"},
        // Only the message goes, not the text after it, when it does not start its line.
        {"message inside a line", "A\r\nROW PATCH 5 INSERTED MORE\r\nB\r\n", "AROW  MORE\r\nB\r\n"},
        // A message runs from PAT to the end of INSERTED or REMOVED: the word before PAT makes none.
        {"INSERTED before PAT is no message", "A PATH 12\r\nDISK INSERTED IN PATH 12\r\nPATH 12 B\r\n",
         "A PATH 12\r\nDISK INSERTED IN PATH 12\r\nPATH 12 B\r\n"},
        {"REMOVED before PAT is no message", "CARD REMOVED FROM PATH 3\r\nX PATH 3\r\n",
         "CARD REMOVED FROM PATH 3\r\nX PATH 3\r\n"},
        {"the word after PAT counts", "DISK INSERTED PATCH 4 REMOVED\r\nX PATCH 4 REMOVED\r\nY\r\n",
         "DISK INSERTED X \r\nY\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clean(c.in), c.out) << c.name;
}

// A capture of a small system with the noise a terminal session leaves in it (page headers, a
// timer and a diagnostic message splitting rows, patch messages, a BUG message, TABs, high and
// control bytes, lone CR and LF, an idle-display line, blank lines, a split set-type row) comes
// out as the noise-free capture, with the raw "****" exits as "*****".
TEST_F(LogCleaning, noisyCaptureComesOutClean) {
    const QByteArray noisy = testsupport::ReadBytes(testsupport::FixturePath(QStringLiteral("logprep/capture_noisy.log")));
    const QByteArray expected = testsupport::ReadBytes(testsupport::FixturePath(QStringLiteral("logprep/capture_clean.log")));
    ASSERT_FALSE(noisy.isEmpty());
    const QByteArray cleaned = clean(noisy);
    const QList<QByteArray> got = cleaned.split('\n'), want = expected.split('\n');
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(cleaned, expected);
}

TEST_F(LogCleaning, failuresLeaveTheFileAsItWas) {
    struct Case {
        const char *name;
        QByteArray bytes;
        QString description;
    };
    const std::vector<Case> cases = {
        {"empty file", "", QStringLiteral("Input past end of file")},
        {"nothing left after the page headers", "PAGE 001\r\n\x0C", QStringLiteral("Input past end of file")},
        {"nothing left after the blank lines", "\r\n  \r\n\t\r\n", QStringLiteral("Input past end of file")},
        {"set-type row on the last line", "A\r\nUNIT TYPE 2000 DES \r\n", QStringLiteral("Input past end of file")},
    };
    for (const auto &c : cases) {
        const QString p = file(c.bytes);
        const ComponentError e = errorOf([&] { modLOGManip::CleanLogFile(p, 25, context_); });
        EXPECT_EQ(e.code(), 200) << c.name;
        EXPECT_EQ(e.description(), c.description) << c.name;
        EXPECT_EQ(testsupport::ReadBytes(p), c.bytes) << c.name;
    }
    const QString missing = path(QStringLiteral("missing.log"));
    const ComponentError e = errorOf([&] { modLOGManip::CleanLogFile(missing, 25, context_); });
    EXPECT_EQ(e.code(), 200);
    EXPECT_EQ(e.description(), QStringLiteral("File not found: ") + missing);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(errorOf([&] { modLOGManip::CleanLogFile(dir_.path(), 25, context_); }).code(), 200);
    EXPECT_EQ(files(), QStringList{QStringLiteral("work.log")}) << "temporary file left";
}

// The ESC button sets the flag during a message-loop turn of the byte pass; here the progress bar
// update plays the wait panel and presses it part-way through a 300 KB file.
TEST_F(LogCleaning, cancelLeavesTheFileByteForByte) {
    QByteArray bytes;
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += "ROW " + QByteArray::number(i) + "\tPAGE\x80\n" + (i % 50 == 0 ? "PAGE 012\r\n" : "");
    const QString p = file(bytes);

    bool cancel = true;
    context_.setCancelFlag(cancel);
    ComponentError e = errorOf([&] { modLOGManip::CleanLogFile(p, 25, context_); });
    EXPECT_EQ(e.code(), 1);
    EXPECT_TRUE(e.description().isEmpty());
    EXPECT_EQ(testsupport::ReadBytes(p), bytes);

    cancel = false;
    qint64 last = 0;
    LoadContext::Feedback feedback;
    feedback.progress = [&](qint64 value, qint64) {
        last = value;
        if (value > 0)
            context_.requestCancel();
    };
    context_.setFeedback(feedback);
    e = errorOf([&] { modLOGManip::CleanLogFile(p, 25, context_); });
    EXPECT_EQ(e.code(), 1);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, bytes.size());
    EXPECT_EQ(testsupport::ReadBytes(p), bytes);
    EXPECT_EQ(files(), QStringList{QStringLiteral("work.log")}) << "temporary file left";
}

// A cancel pressed while the byte pass cleans the last block, the only one of a small file, still
// stops the clean before anything is written; so does one pressed before the clean of an empty file.
TEST_F(LogCleaning, cancelDuringTheLastBlock) {
    constexpr int kBlock = 64 * 1024;
    const std::vector<QByteArray> contents = {
        "ROW 1\r\nPAGE 012\r\nROW 2\n",
        QByteArray(2 * kBlock + 100, 'x') + "\r\nEND\r\n",
        QByteArray(3 * kBlock, 'y'),
    };
    bool cancel = false;
    context_.setCancelFlag(cancel);
    for (const QByteArray &bytes : contents) {
        const QString p = file(bytes);
        cancel = false;
        LoadContext::Feedback feedback;
        feedback.progress = [&](qint64 value, qint64) {
            if (value == bytes.size())
                cancel = true;  // the report after the last block
        };
        context_.setFeedback(feedback);
        const ComponentError e = errorOf([&] { modLOGManip::CleanLogFile(p, 25, context_); });
        EXPECT_EQ(e.code(), 1) << bytes.size() << " bytes: " << e.description().toStdString();
        EXPECT_TRUE(e.description().isEmpty());
        EXPECT_EQ(testsupport::ReadBytes(p), bytes);
        EXPECT_EQ(files(), QStringList{QStringLiteral("work.log")}) << "temporary file left";
    }
    context_.setFeedback({});
    const QString empty = file({});
    cancel = true;
    EXPECT_EQ(errorOf([&] { modLOGManip::CleanLogFile(empty, 25, context_); }).code(), 1);
}

TEST_F(LogCleaning, waitPanelFollowsTheBytePass) {
    const QByteArray bytes = QByteArray(200 * 1024, 'x') + "\r\nEND\r\n";
    const QString p = file(bytes);
    QStringList statuses;
    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<bool> hints;
    LoadContext::Feedback feedback;
    feedback.status = [&](const QString &s) { statuses << s; };
    feedback.progress = [&](qint64 v, qint64 m) { progress.emplace_back(v, m); };
    feedback.escHint = [&](bool visible) { hints.push_back(visible); };
    context_.setFeedback(feedback);
    modLOGManip::CleanLogFile(p, 25, context_);

    EXPECT_EQ(statuses, QStringList{QStringLiteral("Cleaning LOG file")});
    EXPECT_EQ(hints, (std::vector<bool>{true, false}));
    ASSERT_GE(progress.size(), 3u);
    const qint64 size = bytes.size();
    EXPECT_EQ(progress.front(), std::make_pair(qint64(0), size + 1));
    EXPECT_EQ(progress.back(), std::make_pair(size, size + 1));
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
}

TEST_F(LogCleaning, removePatchInfoOnePassAtATime) {
    // Each call removes the last text of each kind; the caller repeats until it returns false.
    const QString p = file("ROW 1\r\nPATCH 1 INSERTED\r\nROW 2\r\nPATCH 2 REMOVED X\r\nPATCH 3 INSERTED\r\n");
    EXPECT_TRUE(modLOGManip::RemovePatchInfo(p));
    EXPECT_EQ(testsupport::ReadBytes(p), QByteArray("ROW 1\r\nPATCH 1 INSERTED\r\nROW 2 X\r\n\r\n\r\n"));
    EXPECT_TRUE(modLOGManip::RemovePatchInfo(p));
    EXPECT_EQ(testsupport::ReadBytes(p), QByteArray("ROW 1\r\n\r\nROW 2 X\r\n\r\n\r\n"));
    EXPECT_FALSE(modLOGManip::RemovePatchInfo(p));

    // Without a patch message the file is not rewritten: its lone line ends stay.
    const QByteArray plain("PATH A\nB\rINSERTED");
    const QString q = file(plain, QStringLiteral("plain.log"));
    EXPECT_FALSE(modLOGManip::RemovePatchInfo(q));
    EXPECT_EQ(testsupport::ReadBytes(q), plain);

    const QString missing = path(QStringLiteral("missing.log"));
    const ComponentError e = errorOf([&] { modLOGManip::RemovePatchInfo(missing); });
    EXPECT_EQ(e.code(), 295);
    EXPECT_EQ(e.description(), QStringLiteral("An error occured while removing Patch information from the LOG file\r"
                                              "File not found: ") + missing);
}

// The cleaning removes every patch message in one go through an index; the result must be what
// calling the removal again and again gives. Random lines of a small alphabet make messages,
// partial words, lines with several messages and messages in the first line frequent. Some
// rounds drop lines first (as the page pass does), some start after one removal (lines that are
// no longer parts of the split text).
TEST(LogCleaningPatches, indexedRemovalEqualsRepeatedCalls) {
    // "P", "PA", "T", "AT" and the word halves make new messages where two pieces meet.
    const std::vector<std::string> tokens = {"PAT", "PATCH 1 ", "PATCH 2 ", "INSERTED", "REMOVED", "X", " ", "IN", "SERTED",
                                             "RE", "P", "PA", "T", "AT", "MOVED", "ED"};
    std::mt19937 rng(20061205);
    for (int round = 0; round < testsupport::SeededRounds(6000, 600); ++round) {
        std::string text;
        const int lines = 1 + int(rng() % 8);
        for (int l = 0; l < lines; ++l) {
            const int n = int(rng() % 5);
            for (int k = 0; k < (round % 10 == 0 ? 4 * n : n); ++k)
                text += tokens[rng() % tokens.size()];
            text += "\r\n";
        }
        logclean::Lines once = logclean::Lines::split(QByteArray::fromStdString(text));
        logclean::Lines all = logclean::Lines::split(QByteArray::fromStdString(text));
        if (round % 3 == 1) {
            const size_t drop = rng() % once.lines.size();
            once.lines.erase(once.lines.begin() + qsizetype(drop));
            all.lines.erase(all.lines.begin() + qsizetype(drop));
        } else if (round % 3 == 2) {
            logclean::RemovePatchOnce(once);
            logclean::RemovePatchOnce(all);
        }
        const QByteArray start = once.join();
        int calls = 0;
        while (logclean::RemovePatchOnce(once))
            ASSERT_LT(++calls, 1000) << "no end";
        logclean::RemoveAllPatches(all);
        ASSERT_EQ(all.join(), once.join()) << "input:\n" << start.toStdString();
    }
}

// A table's lines may hold the bytes of a line end (a CR, alone or before an LF), which the walk
// over the text would take for the end of its line: such a table is worked out call by call, and
// must keep those bytes. Messages, pieces of words and such bytes mixed, against the calls.
TEST(LogCleaningPatches, tableLinesHoldingLineEndBytesEqualRepeatedCalls) {
    const std::vector<std::string> tokens = {"PAT", "PATCH 1 ", "PATCH 2 ", "INSERTED", "REMOVED", "X", " ", "\r", "\r\n",
                                             "\n", "P", "PA", "T", "IN", "SERTED", "RE", "MOVED"};
    std::mt19937 rng(20061216);
    for (int round = 0; round < testsupport::SeededRounds(4000, 400); ++round) {
        auto table = [&](logclean::Lines &text, const std::vector<std::string> &lines) {
            for (const std::string &l : lines)
                text.lines.push_back(text.keep(l));
        };
        std::vector<std::string> lines(1 + rng() % 6);
        for (std::string &l : lines)
            for (int k = 0, n = int(rng() % 9); k < n; ++k)
                l += tokens[rng() % tokens.size()];
        logclean::Lines once, all;
        table(once, lines);
        table(all, lines);
        int calls = 0;
        while (logclean::RemovePatchOnce(once))
            ASSERT_LT(++calls, 1000) << "no end";
        logclean::RemoveAllPatches(all);
        ASSERT_EQ(all.lines, once.lines) << "input:\n" << once.join().toStdString();
    }
}

// Texts whose messages stand one to a line, as most captures have them: the removal works these
// out at once, and must give what the calls give. The texts repeat, the lines before and after a
// message hold pieces of the words (so that a word can form where two pieces meet), and lines of
// PAT words, words without a PAT, empty lines and a message in the first line come between; and
// words formed after or before a letter. The hard shapes of captures come in small too.
TEST(LogCleaningPatches, messagesOneToALineEqualRepeatedCalls) {
    const std::vector<std::string> texts = {"PATCH 1 INSERTED", "PATCH 2 INSERTED", "PATCH 1 REMOVED", "PATCH 2 REMOVED",
                                            "PAT INSERTED", "PATREMOVED", "PATCH 3 X INSERTED"};
    const std::vector<std::string> plainSides = {"", "", "", "X", "ROW 1 ", " END"};
    const std::vector<std::string> fragmentSides = {"", "X", "P", "PA", "T", "AT", "INSE", "RTED", "D", "ED", "REMO", "VED", "I", "R"};
    const std::vector<std::string> others = {"ROW", "", "PAT PAT X", "DISK INSERTED", "  ", "PA", "TED"};
    std::mt19937 rng(20061209);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    auto sameAsCalls = [](const QByteArray &text) {
        logclean::Lines once = logclean::Lines::split(text);
        logclean::Lines all = logclean::Lines::split(text);
        int calls = 0;
        while (logclean::RemovePatchOnce(once))
            ASSERT_LT(++calls, 100000) << "no end";
        logclean::RemoveAllPatches(all);
        ASSERT_EQ(all.join(), once.join()) << "input:\n" << text.left(2000).toStdString();
    };
    for (int round = 0; round < testsupport::SeededRounds(4000, 400); ++round) {
        // Fragments of words on the sides in a third of the rounds only: the rest must be worked
        // out at once.
        const bool fragments = round % 3 == 0;
        std::string text;
        for (int l = 0, lines = 1 + int(rng() % 14); l < lines; ++l) {
            if (rng() % 4 == 0) {
                text += pick(others);
            } else {
                auto side = [&] { return pick(fragments ? fragmentSides : plainSides); };
                text += side() + pick(texts) + side();
            }
            text += "\r\n";
        }
        sameAsCalls(QByteArray::fromStdString(text));
    }
    // A word formed where a line meets the rest of the message line after it: a plain line with
    // a PAT, or a message line whose message goes at a later call; the word's start after a
    // letter, its end before one (the look at a piece goes by its last two bytes, or its first
    // two), at every place the word can be cut.
    for (const std::string word : {"INSERTED", "REMOVED"})
        for (size_t k = 1; k < word.size(); ++k) {
            const std::string other = word == "INSERTED" ? "REMOVED" : "INSERTED";
            const std::string start = word.substr(0, k), end = word.substr(k);
            for (const std::string &text :
                 {"ROW\r\nPATCH 7 x" + start + "\r\n" + end + "x PATCH 1 " + other + "\r\nPATCH 2 INSERTED\r\n",
                  "ROW\r\nPATCH 1 " + other + " x" + start + "\r\n" + end + "x PATCH 2 " + other + "\r\n"})
                sameAsCalls(QByteArray::fromStdString(text));
        }
    // The hard shapes, small.
    for (const QString &shape : loggen::CleanShapeNames())
        for (const qint64 size : {200, 1500, 6000})
            sameAsCalls(loggen::CleanShape(shape, size));
}

namespace {
// A case of a table: what it is, and its text.
struct NamedText {
    const char *name;
    QByteArray text;
};
// The lines `line` makes for 0 to count - 1, one after the other.
QByteArray NumberedLines(int count, const std::function<QByteArray(int)> &line) {
    QByteArray out;
    for (int n = 0; n < count; ++n)
        out += line(n);
    return out;
}
// The text the removal leaves in place, read line by line past the page headers.
QByteArray LinesLeft(const logclean::TextLines &text) {
    QByteArray got;
    for (auto l = text.first(); l != logclean::TextLines::kNone; l = text.next(l)) {
        const std::string_view v = text.text(l);
        got += QByteArray(v.data(), qsizetype(v.size())) + "\r\n";
    }
    return got;
}
}  // namespace

// Large texts whose messages stand one to a line, with few distinct texts so that the calls one
// by one stay quick: the removal's tables are then large enough to be mapped whole, its runs of
// lines whose rests move up are long, and plain lines and page headers stand between them. What
// the removal leaves in place, read line by line past the headers, must be what the calls leave.
TEST(LogCleaningPatches, largeTextsOfMessagesOneToALineEqualRepeatedCalls) {
    const auto lines = NumberedLines;
    auto kind = [](int n) { return QByteArray(n % 3 ? " INSERTED" : " REMOVED"); };
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"the same ten messages", loggen::CleanShape(QStringLiteral("tenmessages"), 600'000)},
        {"data before and after forty texts",
         lines(30'000, [&](int n) { return "A" + QByteArray::number(n) + " PATCH " + QByteArray::number(n % 40) + kind(n) + " B\r\n"; })},
        {"falling and rising texts between plain lines and page headers", lines(40'000, [&](int n) {
             if (n % 101 == 0)
                 return QByteArray("PAGE 012\r\n");
             if (n % 7 == 0)
                 return "ROW " + QByteArray::number(n) + "\r\n";
             return "X" + QByteArray::number(n % 5) + " PATCH " + QByteArray::number(n % 37 < 20 ? 37 - n % 37 : n % 37) + kind(n / 2) +
                    "\r\n";
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logclean::Lines once = logclean::Lines::split(c.text);
        platform::MessageLoopTurner turner;
        logclean::pageHeaders(once, turner);
        while (logclean::RemovePatchOnce(once)) {
        }
        logclean::TextLines all(c.text);
        logclean::RemoveAllPatches(all);
        EXPECT_EQ(LinesLeft(all), once.join());
    }
}

// Thousands of lines of several messages each, the same few texts again and again: the walk
// over the messages keeps, for each kind, which of more than 64 * 64 groups hold one, and a call
// takes a text from hundreds of groups at once. Few calls, so the plain calls stay quick.
TEST(LogCleaningPatches, thousandsOfLinesOfSeveralMessagesEqualRepeatedCalls) {
    const auto lines = NumberedLines;
    auto number = [](int n) { return QByteArray::number(n); };
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"two or three messages side by side", lines(9'000, [&](int n) {
             return "PATCH " + number(n % 40) + " INSERTEDPATCH " + number((n + 1) % 40) + " REMOVED" +
                    (n % 2 ? "PATCH " + number(n % 7) + (n % 4 == 1 ? " INSERTED" : " REMOVED") : QByteArray()) + "\r\n";
         })},
        {"both kinds with data between, plain lines among them", lines(12'000, [&](int n) {
             if (n % 5 == 0)
                 return "ROW " + number(n) + "\r\n";
             return "TN " + number(n % 9) + " PATCH " + number(n % 30) + " REMOVED X PATCH " + number(n % 23) + " INSERTED Y\r\n";
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logclean::Lines once = logclean::Lines::split(c.text);
        int calls = 0;
        while (logclean::RemovePatchOnce(once))
            ASSERT_LT(++calls, 2'000) << "no end";
        logclean::TextLines all(c.text);
        logclean::RemoveAllPatches(all);
        EXPECT_EQ(LinesLeft(all), once.join());
    }
}

// Large texts the general walk works out (two messages to a line, and words that form where a
// removal joins two lines), with few distinct texts so that the calls one by one stay quick: its
// records and its index are then large enough to be mapped in huge pages, and its records grow
// there as words form. What it leaves in place must be what the calls leave.
TEST(LogCleaningPatches, largeTextsOfTheGeneralWalkEqualRepeatedCalls) {
    auto lines = [](int count, const std::function<QByteArray(int)> &line) {
        QByteArray out;
        for (int n = 0; n < count; ++n)
            out += line(n);
        return out;
    };
    auto number = [](int n) { return QByteArray::number(n); };
    const struct {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"two messages a line",
         lines(60'000, [&](int n) { return "A" + number(n) + " PATCH " + number(n % 40) + " INSERTED PATCH " + number(n % 23) + " REMOVED B\r\n"; })},
        // Words enough that their list holds whole 2 MiB pages, which the build passes on to its
        // records as it reads them (and the records' room past them), with words formed where
        // lines join read after.
        {"words in whole pages of their list", lines(200'000, [&](int n) {
             if (n % 1000 == 999)
                 return "X PATCH " + number(n % 7) + " INSE\r\nRTED PATCH " + number(n % 3) + " REMOVED\r\n";
             return "A" + number(n) + " PATCH " + number(n % 40) + " INSERTED PATCH " + number(n % 23) + " REMOVED B\r\n";
         })},
        {"words formed where lines join", lines(60'000, [&](int n) {
             switch (n % 4) {
             case 0:
                 return "X PATCH " + number(n % 7) + " INSE\r\n";
             case 1:
                 return "RTED PATCH " + number(n % 11) + " REMOVED PATCH " + number(n % 5) + " INSERTED\r\n";
             case 2:
                 return "ROW " + number(n) + " PAT\r\n";
             default:
                 return "CH " + number(n % 3) + " REMOVED PATCH " + number(n % 13) + " INSERTED\r\n";
             }
         })},
        // Texts of 3 to 12 PATs that share their last ones: hundreds of words' levels from further
        // PATs, split by depth, kind and span, and a REMOVED line now and then.
        {"texts of many PATs", lines(400, [&](int n) {
             QByteArray line = "PATCH " + number(n) + " yy" + QByteArray(" PATCH 2").repeated(1 + n % 10) + " PATCH 3 INSERTED\r\n";
             if (n % 9 == 4)
                 line += "PATCH " + number(n) + QByteArray(" PATCH 2").repeated(n % 4) + " PATCH 3 REMOVED\r\n";
             return line;
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logclean::Lines once = logclean::Lines::split(c.text);
        int calls = 0;
        while (logclean::RemovePatchOnce(once))
            ASSERT_LT(++calls, 1000) << "no end";
        logclean::TextLines all(c.text);
        logclean::RemoveAllPatches(all);
        QByteArray got;
        for (auto l = all.first(); l != logclean::TextLines::kNone; l = all.next(l)) {
            const std::string_view v = all.text(l);
            got += QByteArray(v.data(), qsizetype(v.size())) + "\r\n";
        }
        EXPECT_EQ(got, once.join());
    }
}

// The byte pass works through the file in blocks and guesses the room its output needs: a line
// end cut between two blocks, and an output much longer than the input, change nothing.
TEST_F(LogCleaning, bytePassAcrossBlocksAndGrowth) {
    constexpr int kBlock = 64 * 1024;
    QByteArray cut = QByteArray(kBlock - 1, 'A') + "\r\nB";
    QByteArray tabs, tabsCleaned;
    for (int i = 0; i < 60000; ++i) {
        tabs += "\t\t\t\r\n";
        tabsCleaned += "         \r\n";  // every line holds blanks only: the blank pass drops it ...
    }
    tabs += "X\tY\r\n";  // ... but this one
    tabsCleaned = "X   Y\r\n";
    const std::vector<BytesCase> cases = {
        {"CR LF cut between blocks", cut, QByteArray(kBlock - 1, 'A') + "\r\nB\r\n"},
        {"lone CR last in a block", QByteArray(kBlock - 1, 'A') + "\rB", QByteArray(kBlock - 1, 'A') + "\r\nB\r\n"},
        {"output three times the input", tabs, tabsCleaned},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clean(c.in), c.out) << c.name;
    // Lines that survive the growth keep their text and their order.
    QByteArray rows, rowsCleaned;
    for (int i = 0; i < 20000; ++i) {
        rows += "\tROW " + QByteArray::number(i) + "\t\t\r\n";
        rowsCleaned += "   ROW " + QByteArray::number(i) + "      \r\n";
    }
    EXPECT_EQ(clean(rows), rowsCleaned);
}

// The line passes walk the byte pass's output where it stands; the lines they meet, forwards and
// backwards, must be the lines the text file's line rule finds in that output, less the page
// headers. Random bytes rich in line-end material (CR, LF, the bytes 141 and 138 that fold to
// them, dropped bytes between them) and in page headers are fed in random chunks, from a small
// size guess so that the output also outgrows its first buffer.
TEST(LogCleaningBytePass, linesAreThoseOfTheLineRule) {
    const std::vector<QByteArray> alphabet = {"\r", "\n", "A", " ", "\t", "\x8D", "\x8A", QByteArray(1, 0), "\xC1",
                                              "\r\nPAGE 012\r\n", "PAGE 1"};
    std::mt19937 rng(20061206);
    for (int round = 0; round < 400; ++round) {
        QByteArray input;
        const int size = int(rng() % (round % 10 == 0 ? 100000 : 64));
        for (int i = 0; i < size; ++i)
            input += alphabet[rng() % alphabet.size()];
        logclean::BytePass pass(round % 2 ? input.size() : 0);
        for (qsizetype at = 0; at < input.size();) {
            const qsizetype chunk = std::min<qsizetype>(input.size() - at, 1 + qsizetype(rng() % 5000));
            pass.feed(QByteArrayView(input).sliced(at, chunk));
            at += chunk;
        }
        const QByteArray output = pass.takeText();
        // The only page headers this alphabet makes are whole "PAGE 012" lines ("PAGE 1" is none).
        std::vector<std::string_view> expected;
        for (std::string_view line : logclean::Lines::split(output).lines)
            if (line != "PAGE 012")
                expected.push_back(line);
        logclean::TextLines text(output);
        std::vector<std::string_view> forwards, backwards;
        logclean::TextLines::Id last = logclean::TextLines::kNone;
        for (auto id = text.first(); id != logclean::TextLines::kNone; id = text.next(id)) {
            forwards.push_back(text.text(id));
            last = id;
        }
        for (auto id = last; id != logclean::TextLines::kNone; id = text.before(id))
            backwards.push_back(text.text(id));
        std::reverse(backwards.begin(), backwards.end());
        ASSERT_EQ(forwards, expected) << "round " << round << ", input " << input.toHex().left(200).toStdString();
        ASSERT_EQ(backwards, expected) << "round " << round;
    }
}

// The byte pass copies runs of kept bytes and whole line ends many at a time; byte for byte it must
// write what the rule, one byte at a time, writes. Random bytes made of long plain runs (which cross
// the places where a run is looked at), runs of CRs, line ends whole and broken, the bytes that fold
// to a CR, an LF or a TAB, and dropped bytes, fed in random chunks.
TEST(LogCleaningBytePass, sameBytesAsTheRuleOneByteAtATime) {
    auto byByte = [](const QByteArray &in) {
        QByteArray out;
        unsigned char previous = 0;
        for (const char c : in) {
            unsigned char b = static_cast<unsigned char>(c);
            const auto kept = [](unsigned char v) { return v == 8 || v == 9 || v == 10 || v == 13 || (v >= 32 && v <= 127); };
            if (b == '\n' && previous != '\r')
                out += '\r';
            if (previous == '\r' && b != '\n')
                out += '\n';
            if (!kept(b) && b >= 129)
                b = static_cast<unsigned char>(b - 128);
            if (kept(b))
                out += b == 9 ? QByteArray("   ") : QByteArray(1, char(b));
            previous = b;
        }
        return out;
    };
    const std::vector<QByteArray> pieces = {"\r", "\n", "\r\n", "\r\r\n", "\n\r", "\x8D", "\x8A", "\t", "\x89", QByteArray(1, 0),
                                            "\xC1", "\x80", "\xFF", "\x1B", " "};
    std::mt19937 rng(20061210);
    for (int round = 0; round < testsupport::SeededRounds(600, 100); ++round) {
        QByteArray in;
        for (int n = int(rng() % 200); n > 0; --n) {
            switch (rng() % 4) {
            case 0:
                in += QByteArray(int(rng() % 150), 'A' + char(rng() % 26));
                break;
            case 1:
                in += QByteArray(1 + int(rng() % 40), '\r');
                break;
            default:
                in += pieces[rng() % pieces.size()];
            }
        }
        logclean::BytePass pass(round % 2 ? in.size() : 0);
        for (qsizetype at = 0; at < in.size();) {
            const qsizetype chunk = std::min<qsizetype>(in.size() - at, 1 + qsizetype(rng() % (round % 3 ? 5000 : 70)));
            pass.feed(QByteArrayView(in).sliced(at, chunk));
            at += chunk;
        }
        ASSERT_EQ(pass.takeText(), byByte(in)) << "round " << round << ", input " << in.toHex().left(400).toStdString();
    }
    // Captures whose line ends are a CR alone: short lines, each CR followed by a plain byte or,
    // now and then, by a byte the repair must not take for a plain one (an LF, another CR, a TAB,
    // bytes that fold or drop, 127), fed whole or in chunks that split a CR from what follows.
    const std::vector<QByteArray> afterCr = {"\n", "\r", "\t", "\x8D", "\x8A", "\xC1", "\x7F", "\x1B", QByteArray(1, 0), " "};
    for (int round = 0; round < testsupport::SeededRounds(300, 60); ++round) {
        QByteArray in;
        for (int line = int(rng() % 400); line > 0; --line) {
            if (rng() % 8 == 0)
                in += afterCr[rng() % afterCr.size()];
            in += QByteArray(int(rng() % 70), 'A' + char(rng() % 26)) + '\r';
        }
        logclean::BytePass pass(round % 2 ? in.size() : 0);
        for (qsizetype at = 0; at < in.size();) {
            const qsizetype chunk = round % 4 == 0 ? in.size() - at : std::min<qsizetype>(in.size() - at, 1 + qsizetype(rng() % 300));
            pass.feed(QByteArrayView(in).sliced(at, chunk));
            at += chunk;
        }
        ASSERT_EQ(pass.takeText(), byByte(in)) << "CR-only round " << round << ", input " << in.toHex().left(400).toStdString();
    }
    // CR-only lines of every length from 0 to 130 and back, in a row: their CRs stand at every
    // place of the 64-byte windows the pass reads (the last among them), several to a window, two
    // in a row for an empty line; in the second and third rounds, every fifth line begins with a
    // byte the repair must not take for a plain one. Fed whole and in blocks that end anywhere in
    // a window.
    QByteArray lines;
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k <= 260; ++k) {
            if (pass > 0 && k % 5 == 4)
                lines += afterCr[size_t(k / 5 + pass) % afterCr.size()];
            lines += QByteArray(k <= 130 ? k : 260 - k, char('A' + (k + pass) % 26)) + '\r';
        }
    for (const qsizetype chunk : {qsizetype(lines.size()), qsizetype(1000), qsizetype(333)}) {
        logclean::BytePass pass(lines.size());
        for (qsizetype at = 0; at < lines.size(); at += chunk)
            pass.feed(QByteArrayView(lines).sliced(at, std::min(chunk, lines.size() - at)));
        EXPECT_EQ(pass.takeText(), byByte(lines)) << "CR-only lines of every length, blocks of " << chunk;
    }
}

TEST_F(LogCleaning, preExtractionCleanDropsOnlyPageHeadersAndBlankLines) {
    const QString p = file("A\tB\r\nPAGE 012\r\n\r\n***\r\nBUG1234 0000ABCD X\r\nPATCH 1 INSERTED\nLAST");
    modLOGManip::CleanPreExtractionFile(p);
    EXPECT_EQ(testsupport::ReadBytes(p), QByteArray("A\tB\r\n***\r\nBUG1234 0000ABCD X\r\nPATCH 1 INSERTED\nLAST\r\n"));

    // Without the byte pass a TAB stays: it is no blank around a page number.
    const QString tabbed = file("X\r\nPAGE 12\t\r\nPAGE  12\r\n", QStringLiteral("tabbed.log"));
    modLOGManip::CleanPreExtractionFile(tabbed);
    EXPECT_EQ(testsupport::ReadBytes(tabbed), QByteArray("X\r\nPAGE 12\t\r\n"));

    const QString empty = file("", QStringLiteral("empty.log"));
    const ComponentError e = errorOf([&] { modLOGManip::CleanPreExtractionFile(empty); });
    EXPECT_EQ(e.code(), 200);
    EXPECT_EQ(e.description(), QStringLiteral("Input past end of file"));

    // A missing capture is an error; nothing is written in its place.
    const QString missing = path(QStringLiteral("PE2.log"));
    EXPECT_EQ(errorOf([&] { modLOGManip::CleanPreExtractionFile(missing); }).code(), 200);
    EXPECT_FALSE(QFile::exists(missing));
}

namespace {

// --- The clean done the plain way, as an oracle for the one that writes over its input ---
//
// Every pass on a table of lines, one after the other, each as its rule reads: the byte pass one
// byte at a time, the lines split by the text file's line rule, the patch removal called until it
// finds nothing, the BUG reduction dropping one character at a time. Slow, but with nothing to go
// wrong in the order of its reads and writes.

using Table = std::vector<std::string>;

const char kPastEnd[] = "Input past end of file";

bool printable(int b) { return b == 8 || b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 127); }

QByteArray plainBytePass(const QByteArray &in) {
    QByteArray out;
    int previous = 0;
    for (const char c : in) {
        const int b = static_cast<unsigned char>(c);
        if (b == 10 && previous != 13)
            out += '\r';
        else if (previous == 13 && b != 10)
            out += '\n';
        const int v = !printable(b) && b >= 129 ? b - 128 : b;
        if (printable(v))
            out += v == 9 ? QByteArray("   ") : QByteArray(1, char(v));
        previous = v;
    }
    return out;
}

std::string ltrimmed(std::string s) { return s.substr(std::min(s.size(), s.find_first_not_of(' '))); }
std::string trimmed(std::string s) {
    s = ltrimmed(std::move(s));
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
bool begins(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }
QString qs(const std::string &s) { return vb::FromAnsi(QByteArrayView(s.data(), qsizetype(s.size()))); }
// The runtime's Mid with a 1-based start.
std::string midOf(const std::string &s, size_t start, size_t length) { return start > s.size() ? std::string() : s.substr(start - 1, length); }

// The BUG message rule step by step: one character dropped, then the search again.
std::string plainBugReduction(const std::string &line) {
    std::string s = line;
    if (const size_t blank = s.find(' '); blank != std::string::npos)
        s = s.substr(blank + 1);
    while (s.find_first_of("+#:") != std::string::npos)
        s = ltrimmed(ltrimmed(s).substr(1));
    s = ltrimmed(s);
    const size_t p = s.find(' ') + 1;  // 1-based, 0 for none
    if (p > 0)
        while (ltrimmed(s).substr(0, p - 1).find(' ') == std::string::npos && ltrimmed(s).size() > p - 1)
            s = ltrimmed(s).substr(p);
    return s;
}

struct Cleaned {
    QByteArray bytes;
    QString error;  // "code description", empty when none
};

Cleaned plainClean(const QByteArray &raw) {
    // Byte pass, page headers and patch messages on the line table.
    logclean::Lines text = logclean::Lines::split(plainBytePass(raw));
    const auto pastEnd = [] { return Cleaned{{}, QStringLiteral("200 ") + QLatin1String(kPastEnd)}; };
    if (text.lines.empty())
        return pastEnd();
    std::erase_if(text.lines, [](std::string_view l) {
        const std::string t = trimmed(std::string(l));
        return begins(t, "PAGE") && t.size() <= 8 && vb::IsDecimalNumber(qs(t.substr(t.size() - 3)));
    });
    while (logclean::RemovePatchOnce(text)) {
    }
    Table lines(text.lines.begin(), text.lines.end());

    // Timer and diagnostic messages. The read position counts from 1, and every line is followed
    // by CR LF in the file the pass reads.
    if (lines.empty())
        return pastEnd();
    qint64 size = 0;
    for (const auto &l : lines)
        size += qint64(l.size()) + 2;
    Table out;
    std::optional<std::string> held;
    qint64 position = 1;
    for (size_t i = 0; i < lines.size();) {
        const std::string &line = lines[i++];
        position += qint64(line.size()) + 2;
        const std::string t = ltrimmed(line);
        const bool message = (begins(t, "TIM") || begins(t, "DTC") || begins(t, "IOD") || begins(t, "BSD")) &&
                             vb::Val(qs(midOf(line, 4, 3))) > 100 && position + qint64(line.size()) < size;
        if (!message) {
            if (held)
                out.push_back(*held);
            held = line;
            continue;
        }
        if (i == lines.size())
            return pastEnd();
        const std::string &next = lines[i++];
        position += qint64(next.size()) + 2;
        out.push_back(held ? *held + next : next);
        held.reset();
        if (i < lines.size()) {
            held = lines[i++];
            position += qint64(held->size()) + 2;
        }
    }
    if (held)
        out.push_back(*held);
    lines.swap(out);

    // Every other pass, one after the other.
    auto pass = [&](auto each) {
        Table result;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!each(lines, i, result))
                return false;
        lines.swap(result);
        return true;
    };
    if (lines.empty())
        return pastEnd();
    pass([](const Table &in, size_t &i, Table &result) {
        const std::string t = trimmed(in[i]);
        if (begins(t, "BUG") && vb::IsDecimalNumber(qs(midOf(t, 4, 3)))) {
            if (std::string r = plainBugReduction(in[i]); !r.empty())
                result.push_back(r);
        } else {
            result.push_back(in[i]);
        }
        return true;
    });
    std::erase_if(lines, [](const std::string &l) { return trimmed(l).empty(); });
    if (lines.empty())
        return pastEnd();
    std::erase_if(lines, [](const std::string &l) { return begins(ltrimmed(l), "IDLE_SET_DISPLAY"); });
    if (lines.empty())
        return pastEnd();
    for (auto &l : lines) {
        std::string s;
        for (size_t k = 0; k < l.size();)
            if (l.compare(k, 3, "***") == 0) {
                s += "****";
                k += 3;
            } else {
                s += l[k++];
            }
        l = s;
    }
    bool setTypeLast = false;
    pass([&](const Table &in, size_t &i, Table &result) {
        if (in[i].find("TYPE 2000 DES ") == std::string::npos) {
            result.push_back(in[i]);
            return true;
        }
        if (i + 1 == in.size()) {
            setTypeLast = true;
            return false;
        }
        result.push_back(in[i].substr(0, in[i].find("DES ")) + in[i + 1]);
        ++i;
        return true;
    });
    if (setTypeLast)
        return pastEnd();
    Cleaned c;
    for (const auto &l : lines)
        c.bytes += QByteArray::fromStdString(l) + "\r\n";
    return c;
}

// Random captures made of the pieces the passes look for.
class CaptureMaker {
public:
    explicit CaptureMaker(uint32_t seed) : rng_(seed) {}

    QByteArray capture() {
        static const std::vector<QByteArray> starts = {
            "PAGE 012", "   PAGE   7   ", "PAGE 0123", "PAGE TWO", "PATCH 1234 INSERTED", "PATCH 0815 REMOVED", "PATCH 9 ",
            "TIM105 08:15", "TIM050 X", "DTC105", "  IOD200 ", "BSD 999", "BUG1234 ", "BUG5678 ERROR:", "  BUG4001 +#",
            "BUGS 12 ", "BUG1D2 ", "IDLE_SET_DISPLAY 05", "   ", "", "***", "UNIT TYPE 2000 DES ", "ROW ", "REQ  ", "\t"};
        static const std::vector<QByteArray> pieces = {
            "PAT", "PATH ", "INSERTED", "REMOVED", "PATCH 1234 INSERTED", " PATCH 0815 REMOVED ", "0000ABCD ", "EF01 ",
            "TN 004 0 00 01", "+", "#", ":", " ", "   ", "\t", "*", "***", "****", "TYPE 2000 DES ", "DES ", "X", "12",
            "\xC1", "\x89", "\x8A", "\x8D", QByteArray(1, '\0'), "\x07", "\x1B", "\x80", "\xFF", "\x08"};
        // The line ends of one capture: CR LF, CR alone, LF alone, or any of these and more mixed.
        static const std::vector<QByteArray> ends = {"\r\n", "\r", "\n", "\n\r", "\x8D\x8A", "\r\r\n", "\x8D"};
        const int style = pick(4);
        QByteArray out;
        const int lines = pick(12);
        for (int l = 0; l < lines; ++l) {
            QByteArray line = starts[pick(int(starts.size()))];
            for (int n = pick(6); n > 0; --n)
                line += pieces[pick(int(pieces.size()))];
            if (pick(8) == 0)  // a line that grows: stars written wider, many times
                line += QByteArray("*** ").repeated(1 + pick(40));
            out += line;
            if (l + 1 < lines || pick(3) != 0)  // the last line often has no end
                out += style == 0 ? ends[pick(int(ends.size()))] : ends[style - 1];
        }
        return out;
    }

    // A line longer than a read block of the clean, of pieces that grow, shrink or vanish. (A BUG
    // line that ends in ":" takes the plain reduction too long at this length.)
    QByteArray longLine() {
        static const std::vector<QByteArray> fill = {"PATH ", "***", "PATCH 1234 INSERTED ", "\t", "A", "0000ABCD "};
        const QByteArray &f = fill[pick(int(fill.size()))];
        const QByteArray body = f.repeated(70'000 / f.size() + pick(5000));
        return pick(2) ? "BUG1234 " + body : "ROW " + body + (pick(2) ? ":" : "");
    }

    // The hard shapes, small: a line of distinct patch messages between captures, a capture whose
    // line ends are lost or carry the parity bit, CR bytes only, PATH words among the messages of
    // a line, a line of PAT words before lines of messages, and every shape of the benchmark.
    QByteArray shape() {
        switch (pick(7)) {
        case 6: {
            const QStringList names = loggen::CleanShapeNames();
            return loggen::CleanShape(names[pick(int(names.size()))], 100 + pick(4000)) + capture();
        }
        case 0:
            return capture() + "\r\n" + loggen::DistinctPatchLine(200 + pick(3000), pick(30)) + "\r\n" + capture();
        case 1: {
            QByteArray c = capture() + capture() + capture();
            c.replace("\r\n", pick(2) ? " " : "");
            c.replace('\r', ' ');
            return c + "\r\nEND";
        }
        case 2: {
            QByteArray c = capture() + "\r\n" + loggen::DistinctPatchLine(100 + pick(500), pick(10)) + "\r\n" + capture();
            c.replace("\r\n", "\x8A");
            c.replace("\r", "\x8D");
            return c;
        }
        case 4: {
            QByteArray line;
            for (int n = 0, count = 1 + pick(300); n < count; ++n)
                line += "PATCH " + QByteArray::number(pick(20)) + (pick(3) ? " REMOVED " : " INSERTED ") +
                        QByteArray::number(n) + (pick(2) ? " LD 22 PATH 3 PRT " : " PAT");
            return capture() + "\r\n" + line + "\r\n" + capture();
        }
        case 5: {
            QByteArray out = QByteArray("PAT ").repeated(1 + pick(300)) + (pick(2) ? "\r\n" : "");
            for (int n = 0, count = 1 + pick(200); n < count; ++n)
                out += "PATCH " + QByteArray::number(pick(50)) + " INSERTED yy PATCH " + QByteArray::number(pick(50)) +
                       " REMOVED\r\n" + (pick(4) ? "" : "\r\r\n");
            return out + capture();
        }
        default:
            return QByteArray(1 + pick(3000), '\r') + (pick(2) ? "X" : "");
        }
    }

    int pick(int n) { return int(rng_() % uint32_t(n)); }

private:
    std::mt19937 rng_;
};

}  // namespace

// The clean reads and writes the same memory, trusting that what a pass writes stays behind what
// it has still to read; the plain clean on a table of lines must give the same bytes and the same
// failure for every capture.
TEST_F(LogCleaning, sameResultAsThePlainCleanOnALineTable) {
    CaptureMaker maker(20061207);
    // Every hard shape, small, then random captures.
    std::vector<QByteArray> shapes;
    for (const QString &shape : loggen::CleanShapeNames())
        for (const qint64 size : {300, 5000})
            shapes.push_back(loggen::CleanShape(shape, size));
    const int rounds = testsupport::SeededRounds(3000, 250);
    for (int round = 0; round < int(shapes.size()) + rounds; ++round) {
        QByteArray in;
        if (round < int(shapes.size())) {
            in = shapes[size_t(round)];
        } else if (round % 250 == 0) {
            const QByteArray end = round % 500 == 0 ? QByteArray("\r\n") : QByteArray();
            in = maker.capture() + maker.longLine() + end + maker.capture();
        } else {
            in = round % 20 == 10 ? maker.shape() : maker.capture();
        }
        const Cleaned expected = plainClean(in);
        const QString p = file(in);
        Cleaned got;
        try {
            got.bytes = modLOGManip::CleanLogFile(p, 25, context_);
            ASSERT_EQ(testsupport::ReadBytes(p), got.bytes) << "round " << round;
        } catch (const ComponentError &e) {
            got.error = QStringLiteral("%1 %2").arg(e.code()).arg(e.description());
            ASSERT_EQ(testsupport::ReadBytes(p), in) << "round " << round << ": a failed clean changed the file";
        }
        ASSERT_EQ(got.error, expected.error) << "round " << round << ", input " << in.left(300).toHex().toStdString();
        ASSERT_EQ(got.bytes, expected.bytes) << "round " << round << ", input " << in.left(300).toStdString();
    }
}
// Rows of 16 to 32 bytes with their line ends between blank lines go out as short stretches, by
// loads and stores of their own: rows of every length from 10 to 40 bytes, one or two between
// blank lines, after a row that grew (the writing then lags behind the reading) or not.
TEST_F(LogCleaning, shortRowsBetweenBlankLinesAsThePlainClean) {
    std::mt19937 rng(20061224);
    for (int length = 10; length <= 40; ++length) {
        for (const bool grown : {false, true}) {
            QByteArray in = "FIRST\r\n";
            if (grown)
                in += "A" + QByteArray("*** ").repeated(8) + "\r\n";
            for (int n = 0; n < 12; ++n) {
                QByteArray row(length, ' ');
                for (char &c : row)
                    c = char('a' + rng() % 26);
                in += row + "\r\n" + (rng() % 3 ? "\r\n" : "");
            }
            const Cleaned expected = plainClean(in);
            ASSERT_TRUE(expected.error.isEmpty());
            ASSERT_EQ(clean(in), expected.bytes) << "row length " << length << ", input " << in.toStdString();
        }
    }
}

// A run of empty lines, as the patch removal leaves where message lines stood, is passed over at
// once: runs of every length from none to six, made by hand or by that many message lines, after a
// plain row, followed by a plain row, a page header, a timer message, a BUG message, a blank row
// or the text's end, must come out as the plain clean has them.
TEST_F(LogCleaning, runsOfEmptyLinesAsThePlainClean) {
    const std::vector<QByteArray> afters = {"NEXT ROW", "PAGE 012", "TIM101 08:15", "BUG1234 0000ABCD X", "   ", ""};
    for (int run = 0; run <= 6; ++run) {
        for (const QByteArray &after : afters) {
            for (const bool messages : {false, true}) {
                QByteArray lines;
                for (int n = 0; n < run; ++n)
                    lines += messages ? "PATCH " + QByteArray::number(n) + " REMOVED\r\n" : QByteArray("\r\n");
                QByteArray in = "FIRST\r\nROW A\r\n" + lines;
                if (!after.isEmpty())
                    in += after + "\r\nROW B\r\n" + lines + "LAST LINE OF THE FILE\r\n";
                const Cleaned expected = plainClean(in);
                ASSERT_TRUE(expected.error.isEmpty());
                ASSERT_EQ(clean(in), expected.bytes) << "run " << run << ", input " << in.toStdString();
            }
        }
    }
}

// The BUG reduction finds the last "+", "#" or ":" once and walks to it; dropping one character and
// searching again, as the rule reads, must leave the same text: lines with none of them, with
// several, with blanks between and after them, with the hexadecimal words before and after, and
// lines that only look like BUG messages.
// The line passes write over the text they read, and a row that grew (its stars written wider)
// puts the writing behind the reading; plain rows then go out in stretches. Rows that grew by
// different lengths, plain rows, page headers, blank lines and runs of them, in random order,
// must come out as the plain clean has them.
TEST_F(LogCleaning, rowsAfterGrownRowsAsThePlainClean) {
    const std::vector<QByteArray> rows = {"B1", "C22", "D333 X", "", "", "\r\n", "PAGE 012", "  PAGE 7", "   ", "\nLF",
                                          "PAGE 0123", "TIM050 X"};
    std::mt19937 rng(20061211);
    for (int round = 0; round < testsupport::SeededRounds(400, 80); ++round) {
        QByteArray in = "FIRST\r\n";
        for (int n = 2 + int(rng() % 40); n > 0; --n) {
            if (rng() % 5 == 0)
                in += "A" + QByteArray("*** ").repeated(1 + int(rng() % 30));
            else
                in += rows[rng() % rows.size()];
            in += "\r\n";
        }
        const Cleaned expected = plainClean(in);
        ASSERT_TRUE(expected.error.isEmpty());
        ASSERT_EQ(clean(in), expected.bytes) << "round " << round << ", input " << in.toStdString();
    }
}

// Captures dense with words, large enough that their words move to a room of their own part way
// through the byte pass, which then takes its pages a step at a time, and that the direct walk
// counts its texts in that room; and one whose few words the heap holds. Cleaned from a file and
// from memory, each must come out as the plain clean.
TEST_F(LogCleaning, capturesDenseWithWordsAsThePlainClean) {
    const auto lines = NumberedLines;
    const auto number = [](int n) { return QByteArray::number(n); };
    const NamedText cases[] = {
        {"the same ten messages after a row", "ROW\r\n" + loggen::CleanShape(QStringLiteral("tenmessages"), 600'000)},
        {"both kinds between rows", lines(24'000, [&](int n) {
             if (n % 4 == 0)
                 return "ROW " + number(n) + "\r\n";
             return "X PATCH " + number(n % 30) + (n % 3 ? " INSERTED" : " REMOVED") + "\r\n";
         })},
        {"a message every few hundred bytes", lines(3'000, [&](int n) {
             return "ROW " + number(n) + QByteArray(200, 'x') + (n % 10 == 0 ? " PATCH 1 INSERTED" : "") + "\r\n";
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Cleaned expected = plainClean(c.text);
        ASSERT_TRUE(expected.error.isEmpty());
        EXPECT_EQ(clean(c.text), expected.bytes);
        EXPECT_EQ(modLOGManip::CleanLogText(c.text, 25, context_), expected.bytes);
    }
}

TEST_F(LogCleaning, bugReductionAsOneCharacterAtATime) {
    static const std::vector<std::string> pieces = {"+", "#", ":", " ", "  ", "A", "0000ABCD", "EF01", "TN", "004", "+#", ": ", "X:Y"};
    static const std::vector<std::string> words = {"BUG1234", "  BUG9 ", "BUG4001 0000ABCD ", "BUG12:", "BUGX "};
    std::mt19937 rng(20061208);
    QByteArray in = "FIRST\r\n";
    for (int n = 0; n < 4000; ++n) {
        std::string line = words[rng() % words.size()];
        for (int k = int(rng() % (n % 10 ? 12 : 60)); k > 0; --k)
            line += pieces[rng() % pieces.size()];
        in += QByteArray::fromStdString(line) + "\r\n";
    }
    const Cleaned expected = plainClean(in);
    ASSERT_TRUE(expected.error.isEmpty());
    EXPECT_EQ(clean(in), expected.bytes);
}
// The removal works on the text where the byte pass wrote it, page header lines among its lines;
// what it leaves, read line by line past the headers, must be what the calls one by one leave once
// the headers are dropped, and the same again on a table of lines. Random lines of pieces of words
// (so that words form where pieces meet, also across a header that goes), up to forty pieces a
// line, several messages of both kinds, PATH words, long fillers; and the texts that showed faults.
namespace {
// The removal on the text read in place and on a table of lines against the calls one by one,
// page headers dropped first. The removal works out the same calls, so it may not make more: one
// that lost a text's occurrence in its own group would go on for ever. (`between` also comes
// inside a call every few megabytes the removal reads: a few more for a large text.)
void sameInPlaceAsCalls(const QByteArray &in) {
    logclean::Lines once = logclean::Lines::split(in);
    platform::MessageLoopTurner turner;
    logclean::pageHeaders(once, turner);
    logclean::Lines table = logclean::Lines::split(once.join());
    int calls = 0;
    while (logclean::RemovePatchOnce(once))
        ASSERT_LT(++calls, 100000) << "no end";
    struct NoEnd {};
    int made = 0;
    const int inside = 4 + int(in.size() / (256 * 1024));
    const auto counted = [&] {
        if (++made > calls + inside)
            throw NoEnd();
    };
    try {
        logclean::RemoveAllPatches(table, counted);
    } catch (const NoEnd &) {
        FAIL() << "more calls than " << calls << " on a table of lines:\n" << in.toStdString();
    }
    ASSERT_EQ(table.join(), once.join()) << "table of lines:\n" << in.toStdString();
    logclean::TextLines all(in);
    made = 0;
    try {
        logclean::RemoveAllPatches(all, counted);
    } catch (const NoEnd &) {
        FAIL() << "more calls than " << calls << ":\n" << in.toStdString();
    }
    QByteArray got;
    for (auto l = all.first(); l != logclean::TextLines::kNone; l = all.next(l)) {
        const std::string_view v = all.text(l);
        got += QByteArray(v.data(), qsizetype(v.size())) + "\r\n";
    }
    ASSERT_EQ(got, once.join()) << "input:\n" << in.toStdString();
}
// The same on the lines given, each ended, after a line "Q" or not (drawn).
void sameInPlaceAsCallsOnLines(const std::vector<std::string> &lines, std::mt19937 &rng) {
    std::string text = rng() % 2 ? "" : "Q\r\n";
    for (const std::string &line : lines)
        text += line + "\r\n";
    sameInPlaceAsCalls(QByteArray::fromStdString(text));
}
}  // namespace

// Texts that once ran the removal for ever or to another end than the calls: a first line, then
// one line of glued messages of both kinds, PATREMOVED again and again with PATCH 77 INSERTED among
// them, alone and before a capture; and a text whose result hung on a hash of the messages.
TEST_F(LogCleaning, gluedMessagesEndAsTheCallsByEveryRoute) {
    QByteArray glued = "REQ  PRT\r\n";
    for (int n = 0; n < 60; ++n)
        glued += n % 9 == 4 ? "PATCH 77 INSERTED" : "PATREMOVED";
    glued += "\r\n";
    const QByteArray capture = loggen::CleanShape(QStringLiteral("normal"), 64 * 1024);
    for (const QByteArray &text : {glued, glued + capture, QByteArray("PAT12INSERTEDPAT12REMOVEDAPAT21INSERTED\r\n"),
                                   "X\r\n" + QByteArray("PAT12INSERTEDPAT12REMOVEDAPAT21INSERTED\r\n").repeated(3)}) {
        SCOPED_TRACE(text.left(80).toStdString());
        sameInPlaceAsCalls(text);
        const Cleaned expected = plainClean(text);
        const QString p = file(text);
        for (const bool inMemory : {true, false}) {
            Cleaned got;
            try {
                got.bytes = inMemory ? modLOGManip::CleanLogText(text, 25, context_) : modLOGManip::CleanLogFile(p, 25, context_);
            } catch (const ComponentError &e) {
                got.error = QStringLiteral("%1 %2").arg(e.code()).arg(e.description());
            }
            EXPECT_EQ(got.error, expected.error);
            EXPECT_EQ(got.bytes, expected.bytes);
        }
        EXPECT_EQ(testsupport::ReadBytes(p), expected.error.isEmpty() ? expected.bytes : text);
    }
    logclean::Lines lines = logclean::Lines::split("PAT12INSERTEDPAT12REMOVEDAPAT21INSERTED\r\n");
    logclean::RemoveAllPatches(lines);
    EXPECT_EQ(lines.join(), QByteArray("\r\n"));
}

// A press of the wait panel's ESC while the patch removal works through a slow text (distinct
// messages, each after a run of PAT words: denser in PATs than the index takes, so one call each,
// every call reading the whole text) stops the clean within a second and leaves the file byte for
// byte as it was; the window gets its turns meanwhile.
TEST_F(LogCleaning, cancelDuringThePatchRemovalLeavesTheFile) {
    QByteArray bytes = "REQ  PRT\r\n";
    for (int n = 0; bytes.size() < 4 * 1024 * 1024; ++n)
        bytes += "PATPATPATPATPATPAT PATCH " + QByteArray::number(n).rightJustified(7, '0') +
                 (n % 2 ? " INSERTED\r\n" : " REMOVED\r\n");
    const QString p = file(bytes);
    bool cancel = false;
    context_.setCancelFlag(cancel);
    int turns = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start(10);
    std::chrono::steady_clock::time_point pressed;
    QTimer::singleShot(400, [&] {
        pressed = std::chrono::steady_clock::now();
        cancel = true;
    });
    const ComponentError e = errorOf([&] { modLOGManip::CleanLogFile(p, 25, context_); });
    const double stopped = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    EXPECT_EQ(e.code(), 1);
    EXPECT_TRUE(e.description().isEmpty());
    EXPECT_LT(stopped, 1.0);
    // The window answered more than once before the stop: turns come between calls and inside
    // long ones, so how many depends on the machine's pace (a sanitized build reads the text more
    // slowly), not on the clean.
    EXPECT_GE(turns, 2);
    EXPECT_EQ(testsupport::ReadBytes(p), bytes);
    EXPECT_EQ(files(), QStringList{QStringLiteral("work.log")}) << "temporary file left";
}

TEST(LogCleaningPatches, textReadInPlaceEqualsRepeatedCalls) {
    // An INSERTED that forms where a removal joins "IN" and "SERTED" stands before a word whose
    // text reached over the gap: that word's text must be taken again.
    sameInPlaceAsCalls("\r\nPATCH 2 REMOVED\r\nINPATCH 2 REMOVEDSERTEDINSERTED\r\nPATINSERTEDPATCH 2 REMOVEDSERTEDINSERTED\r\n"
                "PATREMOVED\r\nPATHINSERTED\r\n");
    // A text with more than 64 bytes between its two PATs, whose line with the first PAT joins the
    // line with the rest: the words after the first there must be found by that text too.
    const std::string fill(68, 'y');
    sameInPlaceAsCalls(QByteArray::fromStdString("PATCH 1 \r\n" + fill + "PATCH 4 REMOVEDINSERTEDPATCH 3 INSERTED\r\nPATCH 4 REMOVEDINSERTED\r\nPATCH 1 " +
                                          fill + "PATCH 4 REMOVEDINSERTED\r\nPATCH 3 INSERTED\r\n"));
    // The same message again and again with nothing between leaves one removed run, which the
    // word after it reads its text across: runs whose lengths take one to four of the seven-bit
    // groups that hold them.
    for (const int copies : {4, 600, 2000, 140000}) {
        std::string repeated;
        for (int k = 0; k < copies; ++k)
            repeated += "PATCH 1 INSERTED";
        sameInPlaceAsCalls(QByteArray::fromStdString("A PATCH 3 " + repeated + "PATCH 2 REMOVED B\r\nPATCH 1 INSERTED\r\n"));
    }
    // Runs of one text side by side: across line ends (the lines join), in several groups, with a
    // byte or a piece of a word between, with the group's first PAT inside a run, and pieces around
    // a run that make a word once it goes. Mostly copies of the text, a few other pieces.
    const std::vector<std::string> runPieces = {"PATCH 1 INSERTED", "PATCH 1 INSERTED", "PATCH 1 INSERTED", "PATCH 1 INSERTED",
                                                "PATCH 2 REMOVED", "\r\n", "\r\n", "X", "IN", "SERTED", "PA", "T", "RE", "MOVED", " "};
    std::mt19937 runs(20061218);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (int k = 0, n = 1 + int(runs() % 40); k < n; ++k)
            text += runPieces[runs() % (round % 2 ? runPieces.size() : 6)];
        sameInPlaceAsCalls(QByteArray::fromStdString(text + "\r\nPATCH 1 INSERTED\r\n"));
        if (HasFatalFailure())
            return;
    }
    // A line of messages with blanks between, ending in a word whose longer span reaches back over
    // the blanks the removals leave: the messages taken in a shuffled order, so that a removal falls
    // before that span, inside it, or reaches into it; some messages followed by a PAT word alone.
    std::mt19937 order(20061217);
    for (const auto &[count, blanks] : {std::pair{8, 1}, {40, 1}, {40, 3}, {120, 1}, {120, 5}}) {
        for (int round = 0; round < 6; ++round) {
            std::vector<std::string> messages;
            for (int n = 0; n < count; ++n)
                messages.push_back("PATCH " + std::to_string(n) + (round % 2 ? " INSERTED" : " REMOVED"));
            std::string line;
            for (int n = 0; n < count; ++n)
                line += messages[size_t(n)] + (round % 3 == 2 && n % 7 == 0 ? " PAT" : "") + std::string(size_t(blanks), ' ');
            std::string text = line + (round % 2 ? "PATCH 9 REMOVED" : "PATCH 9 INSERTED") + "\r\n";
            std::shuffle(messages.begin(), messages.end(), order);
            for (const std::string &m : messages)
                text += m + "\r\n";
            sameInPlaceAsCalls(QByteArray::fromStdString(text));
        }
    }
    const std::vector<std::string> tokens = {"PAT", "PATCH 1 ", "PATCH 2 ", "INSERTED", "REMOVED", "X", " ", "IN", "SERTED", "RE",
                                             "P", "PA", "T", "AT", "MOVED", "ED", "PATCH 1 INSERTED", "PATCH 2 REMOVED", "PATH ",
                                             "PATCH 3 INSERTED", "PATCH 4 REMOVED", std::string(70, 'y'), "0", "1"};
    std::mt19937 rng(20061216);
    for (int round = 0; round < testsupport::SeededRounds(4000, 400); ++round) {
        std::string text;
        const size_t used = 2 + rng() % (tokens.size() - 1);
        const int pieces = 1 + int(rng() % 40);
        for (int l = 0, lines = 1 + int(rng() % 60); l < lines; ++l) {
            for (int k = 0, n = int(rng() % pieces); k < n; ++k)
                text += tokens[rng() % used];
            if (rng() % 15 == 0)
                text += "\r\nPAGE 012";
            text += "\r\n";
        }
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
}

// Copies of one INSERTED message side by side go together unless the bytes before the first
// change: texts of more PATs that end at the first copy take one copy at a time from the front of
// the run (a text one PAT longer each call), the run at a line's start, after a piece of a word,
// before the end of a word; messages of two PATs, with a REMOVED inside, or with a byte between
// (not copies); and random lines of such runs, their peeling texts and pieces.
TEST(LogCleaningPatches, copiesSideBySideEqualRepeatedCalls) {
    auto copies = [](const std::string &m, int k) {
        std::string out;
        for (int i = 0; i < k; ++i)
            out += m;
        return out;
    };
    const std::string m = "PATCH 1 INSERTED";
    const std::vector<std::string> texts = {
        // The first copy goes with "PATCH 3" before it, then the run as a whole.
        "R\r\nA PATCH 3 " + copies(m, 5) + " B\r\nPATCH 3 PATCH 1 INSERTED\r\n",
        // Each call takes the copy at the front: the PATs before the run are used up one a call.
        "PATCH 5 PATCH 4 PATCH 3 PATCH 2 " + copies(m, 6) + "X\r\nPATCH 1 INSERTED Y\r\nPATCH 2 PATCH 1 INSERTED\r\n"
        "PATCH 3 PATCH 1 INSERTED\r\nPATCH 4 PATCH 1 INSERTED\r\nPATCH 5 PATCH 1 INSERTED\r\n",
        // The run at the line's start, then after a piece of a word that the run's first PAT ends.
        copies(m, 4) + "\r\n" + copies(m, 3) + "PATCH 2 REMOVED\r\nPA" + copies(m, 4) + "\r\nPATCH 1 INSERTED\r\n",
        "X\r\nINSE" + copies(m, 3) + "RTED\r\nPATCH 2 INSERTED\r\n" + m + "\r\n",
        // Not copies of a message of one PAT and one word.
        copies("PATCH 1 PATCH 2 INSERTED", 4) + "\r\nPATCH 2 INSERTED\r\nPATCH 1 PATCH 2 INSERTED\r\n",
        copies("PATCH 1 REMOVED INSERTED", 4) + "\r\nPATCH 1 REMOVED\r\n",
        copies("PATCH 1 INSERTED ", 4) + "\r\n" + m + "\r\n",
        copies("PATCH 1 REMOVED", 5) + " PATCH 2 INSERTED\r\nPATCH 1 REMOVEDPATCH 1 REMOVED PATCH 2 INSERTED\r\n",
    };
    for (const std::string &text : texts) {
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
    const std::vector<std::string> before = {"", "A ", "PATCH 3 ", "PATCH 4 PATCH 3 ", "PA", "INSE", "PATCH 2 REMOVED"};
    const std::vector<std::string> after = {"", " B", "PATCH 2 REMOVED", "RTED", "T 1 INSERTED", "\r\nPATCH 1 INSERTED"};
    const std::vector<std::string> lines = {m, "PATCH 3 " + m, "PATCH 4 PATCH 3 " + m, "PATCH 2 REMOVED", "X", "PATCH 3 PATCH 2 REMOVED"};
    std::mt19937 rng(20061219);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(1500, 150); ++round) {
        std::string text;
        for (int l = 0, count = 1 + int(rng() % 6); l < count; ++l)
            text += rng() % 2 ? pick(before) + copies(m, 1 + int(rng() % 6)) + pick(after) + "\r\n" : pick(lines) + "\r\n";
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
}

// After a removal, the word right after it is a REMOVED of one PAT whose stretch reached the
// removed text; the words after it may then reach further back: an INSERTED whose last PAT is the
// REMOVED's (its longer span now reaches before the removal), one of its own, copies side by
// side, a REMOVED of another PAT or of none, the group's end. The last line's text goes first;
// then the first line's text, of two PATs, reaches back over the removal.
TEST(LogCleaningPatches, wordsAfterARemovedAtARemovalEqualRepeatedCalls) {
    const std::string m = "PATCH 1 INSERTED";
    const std::vector<std::string> befores = {"PATCH 9 ", "A ", ""};
    const std::vector<std::string> afters = {" X INSERTED", " " + m, m + m + m, " REMOVED INSERTED", " PATCH 3 REMOVED X INSERTED", "", " Y"};
    for (const std::string &before : befores)
        for (const std::string &after : afters) {
            const std::string line = before + "PATCH 5 INSERTED PATCH 2 REMOVED" + after;
            for (const std::string &last : {std::string("PATCH 5 INSERTED"), "Q " + line}) {
                sameInPlaceAsCalls(QByteArray::fromStdString(line + "\r\n" + last + "\r\n"));
                if (HasFatalFailure())
                    return;
            }
        }
}

// The build takes a word's spans from the words found in its line, where a walk back would find
// them: the PAT before the last one at, just inside or just beyond 64 bytes, a word that ends the
// stretch there instead, the line's start there, and runs of PATs whose middle ones are not
// listed. Lines of such pieces, each text looked up again from a later line.
TEST(LogCleaningPatches, spansTakenAtTheBuildEqualRepeatedCalls) {
    // A line whose spans the build takes, and one that comes to hold the same bytes once a call
    // takes a REMOVED message from it, so that its spans are walked again: the next call's text is
    // the first line's, which must be found in both.
    for (const std::string &head : {std::string("PATCH 1 ") + std::string(55, 'y'), std::string("PATCH 1 ") + std::string(56, 'y'),
                                    std::string("PATCH 1 ") + std::string(57, 'y'), std::string("PATCH 1 ") + std::string(70, 'y'),
                                    std::string("PAT PAT PAT "), std::string("PATPATPATCH 3 "), std::string("PAT PAT ") + std::string(60, 'y'),
                                    std::string("X ") + std::string(62, 'y')}) {
        for (const size_t cut : {size_t(3), head.size() / 2, head.size()}) {
            const std::string text = "R\r\n" + head + "PATCH 2 INSERTED\r\nS\r\n" + head.substr(0, cut) + "PATCH 7 REMOVED" +
                                     head.substr(cut) + "PATCH 2 INSERTED\r\nPATCH 7 REMOVED\r\nPATCH 8 INSERTED\r\n";
            sameInPlaceAsCalls(QByteArray::fromStdString(text));
            if (HasFatalFailure())
                return;
        }
    }
    const std::vector<std::string> fills = {std::string(52, 'y'), std::string(53, 'y'), std::string(54, 'y'), std::string(55, 'y'),
                                            std::string(56, 'y'), std::string(57, 'y'), " ", ""};
    const std::vector<std::string> pieces = {"PATCH 1 ", "PATCH 2 ", "PAT ", "PATPAT ", "PAT PAT PAT ", "INSERTED", "REMOVED", "X", "\t"};
    std::mt19937 rng(20061220);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::vector<std::string> lines;
        for (int l = 0, count = 1 + int(rng() % 5); l < count; ++l) {
            std::string line;
            for (int k = 0, n = 1 + int(rng() % 8); k < n; ++k)
                line += rng() % 3 ? pick(pieces) : pick(fills);
            lines.push_back(line + (rng() % 2 ? "PATCH 9 INSERTED" : "PATCH 9 REMOVED"));
        }
        // Each line's end from one of its PATs on, as a line of its own.
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        for (int k = 0; k < 3; ++k) {
            const std::string &line = lines[rng() % lines.size()];
            const size_t pat = line.find("PAT", rng() % line.size());
            text += (pat == std::string::npos ? line : line.substr(pat)) + "\r\n";
        }
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
}

// The direct walk finds the line after a message line without asking the lines for it unless
// that line may be a page header (it begins with "PAGE" or a blank), and reads a message line's
// start and end in one look when it stands right after the last one. Each row is worked out by
// the direct walk, or left to the general walk where a message line holds a further PAT or word,
// and must leave what the calls leave.
TEST(LogCleaningPatches, linesAfterMessageLinesEqualRepeatedCalls) {
    const struct {
        const char *name;
        QByteArray text;
    } rows[] = {
        {"a page header after a message line", "A\r\nPATCH 1 INSERTED X\r\nPAGE 012\r\nPATCH 2 INSERTED Y\r\nB\r\n"},
        {"a page header after blanks", "A\r\nPATCH 1 REMOVED X\r\n   PAGE 012\r\nPATCH 2 REMOVED Y\r\nB\r\n"},
        {"page headers one after the other", "A\r\nPATCH 1 INSERTED\r\nPAGE 012\r\n PAGE 013\r\nPATCH 2 INSERTED\r\n"},
        {"lines that begin with P or a blank but are no headers",
         "A\r\nPATCH 1 INSERTED\r\nPAGES 12\r\nPATCH 2 INSERTED\r\n  ROW PAGE 012\r\nPATCH 3 INSERTED\r\nPAGE\r\nPATCH 4 INSERTED\r\n"},
        {"a plain line between message lines", "A\r\nPATCH 1 INSERTED X\r\nROW 1\r\nY PATCH 2 INSERTED\r\nPATCH 3 INSERTED\r\n"},
        {"a plain line then a header then a message", "A\r\nPATCH 1 INSERTED\r\nROW\r\nPAGE 012\r\nPATCH 2 INSERTED\r\n"},
        {"a line of words without a PAT between", "PATCH 1 INSERTED\r\nDISK INSERTED REMOVED\r\nPATCH 2 REMOVED\r\n"},
        {"line ends of a CR alone", "A\rPATCH 1 INSERTED X\rPAGE 012\rPATCH 2 INSERTED Y\rPATCH 1 INSERTED\r"},
        {"the last line a message without its end", "A\r\nPATCH 1 INSERTED\r\nPAGE 012\r\nPATCH 1 INSERTED"},
        {"a message line ending the text after a header", "PATCH 2 REMOVED\r\nPAGE 012\r\n"},
        {"a PAT and its word, then a further PAT (for the general walk)", "A\r\nPATCH 1 INSERTED PAT\r\nPATCH 2 INSERTED\r\n"},
        // A message line right after another is taken at once unless it holds more than a PAT and
        // a word after it.
        {"a further word after the message of the next line", "A\r\nPATCH 1 INSERTED\r\nPATCH 2 INSERTED REMOVED\r\nPATCH 2 INSERTED\r\n"},
        {"two messages in the next line", "A\r\nPATCH 1 INSERTED\r\nPATCH 2 INSERTED PATCH 3 REMOVED\r\nPATCH 2 INSERTED\r\n"},
        {"the next line's PAT with its word in the line after",
         "A\r\nPATCH 1 INSERTED\r\nX PATCH 2\r\nINSERTED PATCH 3 REMOVED\r\nPATCH 3 REMOVED\r\n"},
        {"a line of a PAT alone between message lines", "PATCH 1 INSERTED\r\nPAT X\r\nPATCH 2 INSERTED\r\nPATCH 1 INSERTED\r\n"},
        {"a PAGE in the next line", "A\r\nPATCH 1 REMOVED\r\nPATCH 2 REMOVED PAGE\r\nPATCH 2 REMOVED\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sameInPlaceAsCalls(row.text);
    }
}

// Lines that join the first line one a call, a word forming at each join (the first line ends
// in "REMOV", each joining line begins with "ED"): call c takes text c from every line, so that
// line c, then second, joins the first. The first line with no word, with words, with a PAT; the
// joining lines with no word after the meeting, or with words that must stay after the one that
// forms; and the last line's rest the text's last bytes, with no word after it.
TEST(LogCleaningPatches, wordsFormedAtJoinsIntoOneLineEqualRepeatedCalls) {
    for (const std::string first : {"X REMOV", "X REMOVED INSERTED REMOVED REMOV", "X PAT REMOVED REMOV"})
        for (const std::string rest : {"", " INSERTED", " REMOVED X"})
            for (const int lines : {1, 2, 5}) {
                std::string text = first + "\r\n";
                for (int k = 1; k <= lines; ++k) {
                    text += "ED";
                    for (int c = 1; c <= k; ++c)
                        text += " PATCH " + std::to_string(c) + " REMOVED";
                    text += rest + " REMOV" + (k < lines ? "\r\n" : "");
                }
                SCOPED_TRACE(text);
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
}

// A word forms where a removal or a join brings bytes together only when the two that come side
// by side are two letters next to each other in it: every such pair of each word, brought
// together by the removal of a message of either kind between them (with its other bytes across
// further removals or not), and by a line that joins the one before, with a blank or a letter
// before the word, must leave what the calls leave.
TEST(LogCleaningPatches, wordsFormedAtEachPairOfTheirLettersEqualRepeatedCalls) {
    // (a letter before the word's first bytes, or none: the look at a piece goes by its last two)
    for (const std::string lead : {"", "x"})
    for (const std::string word : {"PAT", "INSERTED", "REMOVED"}) {
        // What makes a message of the word once it has formed.
        const std::string before = (word == "PAT" ? "" : "PATCH 4 ") + lead;
        const std::string after = word == "PAT" ? "CH 4 INSERTED" : " Z";
        for (size_t k = 1; k < word.size(); ++k) {
            const std::string left = before + word.substr(0, k), right = word.substr(k) + after;
            // The word's other bytes may stand across removals too, before or after the two: the
            // same message taken out in the same call, or one taken out a call before
            // ("PATCH 9 INSERTED" goes at the first call, "PATCH 8 REMOVED" later).
            const std::string gap = "PATCH 9 REMOVED", earlier = "PATCH 9 INSERTED", later = "PATCH 8 REMOVED";
            const size_t cut = left.size() - 1;
            const std::string carriers[] = {
                "X " + left + "PATCH 9 INSERTED" + right + "\r\n",
                "X " + left + gap + right + "\r\n",
                "X " + left.substr(0, cut) + gap + left.substr(cut) + gap + right + "\r\n",
                "X " + left + gap + right.substr(0, 1) + gap + right.substr(1) + "\r\n",
                "X " + left.substr(0, cut) + earlier + left.substr(cut) + later + right + "\r\n" + later + "\r\n",
                "X " + left + later + right.substr(0, 1) + earlier + right.substr(1) + "\r\n" + later + "\r\n",
                "ROW " + left + "\r\n" + right + " PATCH 5 REMOVED\r\n",
                "ROW " + left + "\r\n" + right + " PATCH 5 INSERTED Y\r\n",
            };
            for (const std::string &carrier : carriers) {
                // The second line holds messages of both kinds, so that the general walk works it
                // out; the carrier moves into the plain line after it, whose messages are its own.
                const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\nY\r\n" + carrier + "PATCH 9 INSERTED\r\nPATCH 9 REMOVED\r\n";
                SCOPED_TRACE(text);
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A PAT that forms where a line joins the one before ("ROW PA" and "T 1 ...") is the last PAT of
// the joined line's first word when none of the line's own stands before that word, and not when
// one does; with no PAT formed there, the last PAT of the line before is. The word's text is then
// taken out, with its copies in other lines, and not the lines that hold only a part of it.
TEST(LogCleaningPatches, patFormedAtAJoinBeforeTheNextLinesFirstWordEqualsRepeatedCalls) {
    const std::pair<std::string, std::string> halves[] = {{"PA", "T 1 "}, {"P", "AT 1 "}, {"PAT 0", " 1 "}, {"PAT 0 PA", "T 1 "}};
    for (const auto &[upper, lower] : halves)
        for (const std::string own : {"", "PATCH 2 ", "PATCH 2 X ", "PA 2 "})
            for (const std::string word : {"INSERTED", "REMOVED"}) {
                // (the joined line loses "PATCH 9 REMOVED" at the first call, and joins "ROW ...")
                const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\nK " + upper + lower + own + word + "\r\nK " +
                                         own + word + " Z\r\nROW " + upper + "\r\n" + lower + own + word +
                                         " Q PATCH 9 REMOVED\r\nPATCH 9 INSERTED\r\nPATCH 9 REMOVED\r\n";
                SCOPED_TRACE(text);
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
}

// Two bytes that come side by side where a message goes are a pair of one word ("ED", "RE") while
// the bytes around them spell another word at another pair ("INSE" and "DTED" around "ED" spell
// INSERTED with "ER" in the middle): no word forms there.
TEST(LogCleaningPatches, bytesAroundAPairOfAnotherWordFormNoWordEqualRepeatedCalls) {
    const std::pair<std::string, std::string> halves[] = {{"INSE", "DTED"}, {"INSER", "EED"}, {"REMO", "OVED"}, {"P", "TCH"}};
    for (const auto &[left, right] : halves)
        for (const std::string gap : {"PATCH 9 REMOVED", "PATCH 9 INSERTED"}) {
            const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\nX PATCH 4 " + left + gap + right +
                                     " Z PATCH 5 REMOVED\r\n" + gap + "\r\n";
            SCOPED_TRACE(text);
            sameInPlaceAsCalls(QByteArray::fromStdString(text));
            if (HasFatalFailure())
                return;
        }
}

// Where a removal brings two letters of a word side by side, the word forms only when every other
// letter beside them is the word's: each letter in turn is changed, the far ones included.
TEST(LogCleaningPatches, wordsWithOneLetterChangedFormNoWordEqualRepeatedCalls) {
    for (const std::string word : {"PAT", "INSERTED", "REMOVED"})
        for (size_t k = 1; k < word.size(); ++k)
            for (size_t changed = 0; changed < word.size(); ++changed) {
                if (changed + 1 == k || changed == k)
                    continue;
                std::string near = word;
                near[changed] = 'Q';
                const std::string before = word == "PAT" ? "" : "PATCH 4 ", after = word == "PAT" ? "CH 4 INSERTED" : " Z";
                const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\nX " + before + near.substr(0, k) +
                                         "PATCH 9 REMOVED" + near.substr(k) + after + "\r\nPATCH 9 REMOVED\r\n";
                SCOPED_TRACE(text);
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
}

// A word that forms across a removal may end with its line's last byte: the bytes left after the
// removed message, one or more, end the line, and where they meet the bytes before it must still
// be looked at. A PAT formed there makes a message with the next line's bytes once that joins it.
TEST(LogCleaningPatches, wordsFormedAtTheEndOfTheirLineEqualRepeatedCalls) {
    for (const std::string word : {"INSERTED", "REMOVED", "PAT"})
        for (size_t k = 1; k < word.size(); ++k)
            for (const std::string gap : {"PATCH 9 REMOVED", "PATCH 9 INSERTED"}) {
                const std::string head = word == "PAT" ? "X " : "X PATCH 4 ";
                const std::string next = word == "PAT" ? "CH 4 INSERTED PATCH 8 REMOVED\r\n" : "";
                const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\n" + head + word.substr(0, k) + gap +
                                         word.substr(k) + "\r\n" + next + gap + "\r\n";
                SCOPED_TRACE(text);
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
}

// A word that forms across a removal spans the removed bytes: "RE" and "MOVED" around a removed
// message of every length around 64 KiB, where the removal keeps how far the word's last byte
// stands from its first in two bytes and a word that reaches further elsewhere, and around the
// lengths at which the run of removed bytes needs a second and a third byte of seven bits for its
// length (128 and 16 KiB: the walk that forms the word steps over the run by that length). The
// formed REMOVED is then taken out up to its last byte, once as the last one and once behind a
// later one.
TEST(LogCleaningPatches, wordsFormedAcrossLongRemovalsEqualRepeatedCalls) {
    const size_t kEdge = 0xFFFF, kRunBytes = 6;  // (the run is the word's reach less kRunBytes)
    const size_t kSecond = (size_t(1) << 7) + kRunBytes, kThird = (size_t(1) << 14) + kRunBytes;
    // (its last byte less its first: the removed message and the seven bytes of the word, less one)
    for (const size_t reach : {kSecond - 1, kSecond, kSecond + 1, kThird - 1, kThird, kThird + 1, kEdge - 2, kEdge - 1, kEdge, kEdge + 1,
                               kEdge + 2, 2 * kEdge + 1, 2 * kEdge + 2})
        for (const bool later : {false, true}) {
            const std::string message = "PATCH 2 " + std::string(reach - 6 - 17, 'y') + " INSERTED";
            const std::string text = "A\r\nB PATCH 6 INSERTED C PATCH 7 REMOVED D\r\nX PATCH 1 RE" + message + "MOVED Z\r\n" +
                                     (later ? "PATCH 8 REMOVED Q\r\n" : "") + message + "\r\nPATCH 9 REMOVED\r\n";
            SCOPED_TRACE(std::to_string(reach) + (later ? ", a REMOVED after" : ""));
            sameInPlaceAsCalls(QByteArray::fromStdString(text));
            if (HasFatalFailure())
                return;
        }
}

// A text whose bytes hold what earlier calls removed: messages inside it, short (all zeros when
// removed) and long (a run that carries its length), one or two of them, with bytes of every
// length around the removed ones, and a PAT that forms across the first removal. A later
// removal of a few kilobytes or more clears the bytes of the text only, a run of removed ones
// at once: the texts are shorter and longer than that.
TEST(LogCleaningPatches, textsAroundEarlierRemovalsEqualRepeatedCalls) {
    const std::vector<std::string> inners = {"PATREMOVED", "PATCH 1 REMOVED", "PATCH 1 " + std::string(40, 'y') + " REMOVED"};
    const std::vector<std::string> others = {"", "PATCH 2 REMOVED", "PATREMOVED"};
    for (const size_t fill : {0, 1, 3, 8, 12, 17, 24, 33, 70, 300, 1300, 1360, 1400, 2040, 2100, 3000})
        for (const std::string &inner : inners)
            for (const std::string &other : others) {
                const std::string f(fill, 'y'), g(fill / 2, 'w');
                // The outer text as the calls before it leave it, then as it stands at first.
                const std::string kept = "PATCH 5 " + f + (other.empty() ? "" : " " + g + " ") + " REMOVED";
                const std::string whole = "PATCH 5 " + f + inner + (other.empty() ? "" : " " + g + other + " ") + " REMOVED";
                const std::string formed = "PA" + inner + "TCH 5 " + f + (other.empty() ? "" : " " + g + other + " ") + " REMOVED";
                for (const std::string &outer : {whole, formed}) {
                    std::string text = "Q\r\nX " + outer + " Z\r\nA " + outer + "\r\n" + kept + "\r\n";
                    if (!other.empty() && other != inner)
                        text += other + "\r\n";
                    text += inner + "\r\n";
                    SCOPED_TRACE(text);
                    sameInPlaceAsCalls(QByteArray::fromStdString(text));
                    if (HasFatalFailure())
                        return;
                }
            }
}

// The in-place writer moves what each message line keeps down over the removed text, a short
// piece by loads and stores of its own: lines whose kept bytes before and after the message take
// every length around the sizes those moves differ at, in runs whose rests all end in one line
// (distinct texts, the later ones removed first) and in mixed orders, with plain lines between.
// Random lower-case bytes, so that a byte moved to the wrong place shows.
static std::string RandomLowerPiece(std::mt19937 &rng) {
    static const int kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 100};
    std::string bytes(size_t(kLengths[rng() % std::size(kLengths)]), ' ');
    for (char &c : bytes)
        c = char('a' + rng() % 26);
    return bytes;
}

TEST(LogCleaningPatches, piecesOfEveryLengthMovedInPlaceEqualRepeatedCalls) {
    std::mt19937 rng(20061219);
    auto piece = [&rng] { return RandomLowerPiece(rng); };
    for (int round = 0; round < testsupport::SeededRounds(300, 60); ++round) {
        std::string text = "HEAD\r\n";
        const bool distinct = round % 2 == 0;
        for (int n = 0, lines = 1 + int(rng() % 40); n < lines; ++n) {
            if (!distinct && rng() % 5 == 0)
                text += piece() + "\r\n";
            const int id = distinct ? n : int(rng() % 4);
            text += piece() + "PATCH " + std::to_string(id) + (id % 2 ? " INSERTED" : " REMOVED") + piece() + "\r\n";
        }
        sameInPlaceAsCalls(QByteArray::fromStdString(text + (round % 3 ? "TAIL\r\n" : "")));
        if (HasFatalFailure())
            return;
    }
}

// The direct walk finds a message line's end forty-eight bytes at a time, then sixteen, then byte
// by byte, and the in-place writer moves a short piece with one sixteen-byte load unless it lies
// within sixteen bytes of the text's end: message lines of every length from 10 to 110 bytes,
// the message at each place in them, in runs (distinct texts) and alone, the text ending with
// the last message line, with or without its line end.
TEST(LogCleaningPatches, messageLinesOfEveryLengthEqualRepeatedCalls) {
    std::mt19937 rng(20061223);
    auto lower = [&rng](size_t n) {
        std::string bytes(n, ' ');
        for (char &c : bytes)
            c = char('a' + rng() % 26);
        return bytes;
    };
    for (size_t length = 10; length <= 110; ++length) {
        std::string text = "HEAD\r\n";
        for (int n = 0; n < 6; ++n) {
            const std::string message = "PATCH " + std::to_string(n) + (n % 2 ? " INSERTED" : " REMOVED");
            const size_t extra = length > message.size() ? length - message.size() : 0;
            const size_t before = extra == 0 ? 0 : rng() % (extra + 1);
            if (n == 3)
                text += lower(length) + "\r\n";  // a plain line ends the run
            text += lower(before) + message + lower(extra - before) + "\r\n";
        }
        for (const bool lineEnd : {true, false}) {
            SCOPED_TRACE("line length " + std::to_string(length));
            sameInPlaceAsCalls(QByteArray::fromStdString(lineEnd ? text : text.substr(0, text.size() - 2)));
            if (HasFatalFailure())
                return;
        }
    }
}

// The general walk writes what a group keeps run by run over the text, a short run with one
// sixteen-byte load and store where that writes over nothing still to be read, and a short line
// of no group likewise: runs and lines of every length from 0 to 40, each piece at its own
// distance behind the writer, pieces holding a TAB or a lone LF (bytes below 32 that are the
// text's), messages two to a line with few texts of a dozen bytes (the writer a dozen bytes behind
// the reader) so that lines join, the text ending with or
// without its last line end (the last sixteen bytes cannot be loaded from every place).
TEST(LogCleaningPatches, keptRunsAndLinesOfEveryLengthWrittenInPlaceEqualRepeatedCalls) {
    std::mt19937 rng(20061227);
    auto piece = [&rng](size_t n) {
        static const char kBytes[] = "abcdefgh xyz\t\n";
        std::string bytes(n, ' ');
        for (char &c : bytes)
            c = kBytes[rng() % (sizeof(kBytes) - 1)];
        return bytes;
    };
    for (size_t length = 0; length <= 40; ++length) {
        std::string text = "HEAD\r\n";
        for (int n = 0; n < 8; ++n) {
            const int id = int(rng() % 3);
            if (n % 3 == 1)
                text += piece(length) + "\r\n";  // a line of no group
            const std::string tag(size_t(id), 'x');
            text += piece(length) + "PAT" + tag + "INSERTED" + piece(rng() % (length + 1)) + "PAT" + tag + "REMOVED" +
                    piece(length) + "\r\n";
        }
        text += piece(length) + "\r\n";
        for (const bool lineEnd : {true, false}) {
            SCOPED_TRACE("piece length " + std::to_string(length));
            sameInPlaceAsCalls(QByteArray::fromStdString(lineEnd ? text : text.substr(0, text.size() - 2)));
            if (HasFatalFailure())
                return;
        }
    }
}

// Texts of several PATs are found by the words' spans from their m-th PAT back. Random lines of
// messages with one to seven PATs, spans of up to 200 bytes between them (further than the 64
// bytes before the last PAT that the index holds), few distinct heads, middles and tails so that
// texts agree in their first and last bytes and differ between, occurrences inside messages with
// more PATs, words of both kinds in one stretch, page headers, and lines joined between calls:
// the removal must leave what the calls leave.
TEST(LogCleaningPatches, textsOfManyPatsEqualRepeatedCalls) {
    // Lines with the texts' last two PATs, so that their chain holds more words than a lookup
    // compares one by one.
    const QByteArray sameEnds = QByteArray("PATCH 8 PATCH 9 INSERTED\r\n").repeated(9);
    // The INSERTED of the line after those gets its span from "PATCH 2" when the first call looks for a text
    // of three PATs; the call takes "PATCH 2 REMOVED" from it, the second "PATCH 1  X REMOVED",
    // which reaches over that gap; the third call's text is what the line then holds.
    sameInPlaceAsCalls(sameEnds + "PATCH 0 PATCH 1 PATCH 2 REMOVED X REMOVED PATCH 8 PATCH 9 INSERTED\r\nPATCH 0  PATCH 8 PATCH 9 INSERTED\r\n"
                       "PATCH 5 INSERTED\r\nPATCH 1  X REMOVED\r\nPATCH 7 PATCH 8 PATCH 9 INSERTED\r\nPATCH 2 REMOVED\r\n");
    if (HasFatalFailure())
        return;
    // The first call's text of five PATs takes the same line's INSERTED to its span from "PATCH 0";
    // the call takes "PATCH 1 REMOVED", the second "PATCH 5 REMOVED" from the spans beyond it, and
    // the third call's text is what the line then holds.
    sameInPlaceAsCalls(sameEnds + "PATCH 0 PATCH 5 REMOVED X PATCH 1 REMOVED PATCH 8 PATCH 9 INSERTED\r\nPATCH 0  X  PATCH 8 PATCH 9 INSERTED\r\n"
                       "PATCH 6 INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 7 PATCH 5 REMOVED X PATCH 1 REMOVED PATCH 8 PATCH 9 INSERTED\r\n"
                       "PATCH 1 REMOVED\r\n");
    if (HasFatalFailure())
        return;
    // A word whose levels from further PATs came back from before its last PAT went: a REMOVED
    // inside them that goes later must still take them, so that the text of the fourth call (what
    // the first line's first message then holds) finds it.
    {
        const std::string y(70, 'y');
        const std::string ends = y + "PATCH 3 " + y + "PATCH 4 REMOVED INSERTED";
        std::string first = "PATCH 0 A PATCH 1 B REMOVED C " + ends;
        for (int k = 0; k < 8; ++k)
            first += " PATCH 8 " + ends;
        sameInPlaceAsCalls(QByteArray::fromStdString(first + "\r\nPATCH 0 A  C " + y + "PATCH 3 " + y + " INSERTED\r\nPATCH 9 INSERTED\r\nPATCH 6 " + y +
                                                     "PATCH 3 " + y + " INSERTED\r\nPATCH 7 " + ends +
                                                     "\r\nPATCH 1 B REMOVED\r\nPATCH 9 REMOVED\r\nPATCH 4 REMOVED\r\n"));
        if (HasFatalFailure())
            return;
    }
    // Words whose last PAT formed from the last bytes of the ones before it, then went again
    // before a text took them back.
    sameInPlaceAsCalls(QByteArray(
        "PATPAPAPATCH 6 REMOVEDTCH 5 REMOVEDTCH 6 REMOVED INSERTED").repeated(9) +
        "\r\rPATCH 6 REMOVEDPATCH 5 REMOVED\rPATINSERTED\rPATCPATPAPAPATCH 6 REMOVEDTCH 5 REMOVEDTCH 6 REMOVED INSERTED");
    if (HasFatalFailure())
        return;
    // The bench's shape of a word whose last PAT every call takes, small, and the same with calls
    // between that take one without a text that reaches back, and with the word's only PAT the one
    // that goes (its bytes back to the INSERTED before it known).
    for (const int k : {3, 12, 30})
        for (const int every : {1, 2, 3})
            for (const bool onePat : {false, true}) {
                auto nest = [](int depth) {
                    std::string out;
                    for (int i = 1; i < depth; ++i)
                        out += "PA";
                    out += "PATCH " + std::to_string(depth) + " REMOVED";
                    for (int i = depth - 1; i >= 1; --i)
                        out += "TCH " + std::to_string(i) + " REMOVED";
                    return out + " INSERTED";
                };
                const std::string y64(64, 'y');
                std::string text = (onePat ? "PATCH 0 INSERTED " : "PATCH 0 ") + std::string(300, 'y') + nest(k);
                for (int c = 0; c < 8; ++c)
                    text += (onePat ? " " : " PATCH 0 ") + y64 + nest(k);
                text += "\r\n";
                for (int c = k; c >= 1; --c)
                    text += (c % every ? "PATCH " + std::to_string(2000 + c) + " INSERTED" : "PATCH " + std::to_string(1000 + c) + ' ' + y64 + nest(k - c + 1)) +
                            "\r\nPATCH " + std::to_string(k - c + 1) + " REMOVED\r\n";
                SCOPED_TRACE(std::to_string(k) + " " + std::to_string(every) + (onePat ? " one PAT" : ""));
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
    // The bench's shapes of such texts, small.
    for (const char *shape : {"farpats", "farpair", "manypats", "middlepats", "innerpats", "shiftingpats", "deeppats", "lostlastpat"})
        for (const qint64 size : {300, 3000, 20'000}) {
            SCOPED_TRACE(std::string(shape) + " " + std::to_string(size));
            sameInPlaceAsCalls(loggen::CleanShape(QLatin1String(shape), size));
            if (HasFatalFailure())
                return;
        }
    const std::vector<std::string> heads = {"", "A ", "ROW 1 ", "PA", "T "};
    const std::vector<std::string> spans = {"PATCH 1 ", "PATCH 2 ", "PATCH 1 " + std::string(70, 'y'), "PATCH 2 " + std::string(70, 'y'),
                                            "PATCH 1 " + std::string(200, 'y'), "PATCH 1 " + std::string(199, 'y') + "z", "PAT"};
    const std::vector<std::string> ends = {"INSERTED", "REMOVED", "INSERTED ", "REMOVED X ", "IN", "SERTED"};
    std::mt19937 rng(20061217);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(2500, 250); ++round) {
        std::string text;
        for (int l = 0, lines = 1 + int(rng() % 24); l < lines; ++l) {
            for (int k = 0, messages = int(rng() % 4); k < messages; ++k) {
                text += pick(heads);
                for (int p = 0, pats = 1 + int(rng() % 7); p < pats; ++p)
                    text += pick(spans);
                text += pick(ends);
            }
            if (rng() % 12 == 0)
                text += "\r\nPAGE 012";
            text += "\r\n";
        }
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
    // Words that lose their last PAT while texts of two to seven PATs reach back over them: a
    // REMOVED message before an INSERTED, alone or nested in pieces that make a new PAT, or a
    // REMOVED word, where the one taken stood ("PA" + message + "T"), after long spans; lines of
    // those messages to take them; and nine copies of a line's ending on the first line, so that
    // the texts ending the same way are looked up level by level. Each word leaves the split with
    // its levels kept and comes back, also after its PATs further back went or its group joined.
    const std::string y70(70, 'y');
    const std::vector<std::string> lostPats = {"PATCH 1 ", "PATCH 2 ", "PATCH 1 " + y70, "PATCH 2 " + y70, "PATCH 1 " + y70 + y70, "PAT"};
    const std::vector<std::string> lostPieces = {"",
                                                 "PATCH 5 REMOVED ",
                                                 "PATCH 6 REMOVED ",
                                                 "PAPATCH 5 REMOVEDTCH 6 REMOVED ",
                                                 "PAPAPATCH 6 REMOVEDTCH 5 REMOVEDTCH 6 REMOVED ",
                                                 "PAPATCH 5 REMOVEDT ",
                                                 "REPATCH 6 REMOVEDMOVED ",
                                                 "PATCH 5 REMOVED PATCH 6 REMOVED "};
    const std::vector<std::string> lostEnds = {"INSERTED", "INSERTED ", "REMOVED", "INSERTED X "};
    std::mt19937 lost(20061218);
    auto draw = [&](const std::vector<std::string> &v) { return v[lost() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(2500, 250); ++round) {
        auto message = [&] {
            std::string m = lost() % 3 ? "" : "A ";
            for (int p = 0, pats = 1 + int(lost() % 7); p < pats; ++p)
                m += draw(lostPats);
            return m + draw(lostPieces) + draw(lostPieces) + draw(lostEnds);
        };
        std::string ending = draw(lostPats);
        for (int p = 0, pats = int(lost() % 3); p < pats; ++p)
            ending += draw(lostPats);
        ending += draw(lostPieces) + draw(lostEnds);
        std::string text;
        for (int k = 0; k < 9; ++k)
            text += "PATCH 0 " + y70 + ending + ' ';
        text += "\r\n";
        for (int l = 0, lines = 1 + int(lost() % 16); l < lines; ++l) {
            const int kind = int(lost() % 4);
            if (kind == 0)
                text += lost() % 2 ? "PATCH 5 REMOVED" : "PATCH 6 REMOVED";
            else if (kind == 1)
                text += "PATCH 7 " + y70 + ending;
            else
                for (int k = 0, messages = 1 + int(lost() % 3); k < messages; ++k)
                    text += message();
            text += "\r\n";
        }
        sameInPlaceAsCalls(QByteArray::fromStdString(text));
        if (HasFatalFailure())
            return;
    }
}

TEST(LogCleaningPatches, longerSpanMadeAgainNearItsBoundEqualsRepeatedCalls) {
    // The first call takes "PATCH 9 REMOVED" from the second line, so that its last INSERTED's span
    // from further back goes stale; the second call's text, two PATs that end as that INSERTED's
    // last PAT does, makes it again. Back from that PAT stand `fill` bytes, a gap, a space and the
    // line's first INSERTED: that INSERTED ends the walk back when it begins within 64 bytes of
    // the PAT (no span then), and the 64th byte starts the span when it does not.
    struct Case {
        int fill;
        const char *what;
    };
    for (const Case c : {Case{47, "the INSERTED's I is the 56th byte back"}, Case{54, "its I is the 63rd"}, Case{55, "its I is the 64th"},
                         Case{56, "its I is the 65th: the span starts at its N"}}) {
        SCOPED_TRACE(c.what);
        const std::string fill(size_t(c.fill), 'x');
        sameInPlaceAsCalls(QByteArray::fromStdString("A first line that holds no message\r\nPATCH 1 INSERTED PATCH 9 REMOVED" + fill +
                                                     "PATCH 2 INSERTED\r\nPATCH 9 REMOVED\r\n"
                                                     "PATCH 7 PATCH 9 REMOVED PATCH 2 INSERTED\r\nPATCH 8 INSERTED\r\n"));
        if (HasFatalFailure())
            return;
    }
}

// A word's longer span (from the PAT before its last one) is only made when a text of two PATs or
// more that ends as the word does is looked up, and goes stale, unmade, when the bytes before its
// last PAT change. Texts of two PATs whose words went stale through a removal before their last
// PAT, through one that took their last PAT, several times between two lookups, within the call
// that looks them up again (the first line loses the removed-patch text after the inserted-patch
// one), or whose own end word is stale: the removal must leave what the calls leave.
TEST(LogCleaningPatches, longerSpansMadeWhenLookedUpEqualRepeatedCalls) {
    const struct {
        const char *name;
        QByteArray text;
    } rows[] = {
        // The first call's text of two PATs makes the word's longer span (from "PATCH 5"); the
        // same call takes "PATCH 5 REMOVED" before its last PAT, and the second call's text is
        // what the word then ends.
        {"a word gone stale before its last PAT, looked up again",
         "Q\r\nA PATCH 1 PATCH 5 REMOVED X PATCH 2 INSERTED B\r\nPATCH 1  X PATCH 2 INSERTED\r\nPATCH 5 REMOVED\r\n"
         "PATCH 9 PATCH 2 INSERTED\r\n"},
        // The first call's text makes the longer span of the first line's second INSERTED, and the
        // first line then loses "PATCH 6 REMOVED" before that word's last PAT: the second call's
        // text ends at it.
        {"a text whose end word is stale",
         "PATCH 8 PATCH 2 INSERTED PATCH 1 PATCH 6 REMOVED X PATCH 2 INSERTED\r\nPATCH 6 REMOVED\r\nPATCH 8 PATCH 2 INSERTED\r\n"},
        // The removal takes the word's last PAT: its span from its last PAT is walked again.
        {"a removal that takes the last PAT",
         "Q\r\nA PATCH 0 PATCH 1 X PATCH 5 REMOVED INSERTED B\r\nPATCH 0 PATCH 1 X  INSERTED\r\nPATCH 5 REMOVED\r\n"
         "PATCH 9 PATCH 5 REMOVED INSERTED\r\n"},
        {"a removal that takes the last PAT, one PAT left",
         "Q\r\nA PATCH 1 X PATCH 5 REMOVED INSERTED B\r\nPATCH 1 X  INSERTED\r\nPATCH 5 REMOVED\r\n"},
        // Three calls take a REMOVED message each before the word's last PAT, texts ending as the
        // word does coming between, before the text the word then ends is looked up.
        {"stale words looked up after several changes",
         "Q\r\nA PATCH 1 PATCH 5 REMOVED PATCH 6 REMOVED PATCH 7 REMOVED X PATCH 2 INSERTED B\r\n"
         "PATCH 1    X PATCH 2 INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 8 PATCH 2 INSERTED\r\nPATCH 6 REMOVED\r\n"
         "PATCH 9 PATCH 2 INSERTED\r\nPATCH 7 REMOVED\r\n"},
        // The first line loses "PATCH 3 INSERTED", and then holds the removed-patch text of the
        // same call, whose end word went stale with that loss.
        {"the first line's word gone stale in the call that looks it up",
         "PATCH 8 PATCH 3 INSERTED PATCH 9 REMOVED\r\nPATCH 3 INSERTED\r\nPATCH 8  PATCH 9 REMOVED\r\n"},
        {"the first line's REMOVED word gone stale, its line read further back",
         "PATCH 7 " + QByteArray(70, 'y') + "PATCH 8 PATCH 3 INSERTED PATCH 9 REMOVED\r\nPATCH 3 INSERTED\r\n"
         "PATCH 7 " + QByteArray(70, 'y') + "PATCH 8  PATCH 9 REMOVED\r\n"},
        // A PAT forms across the removal before the word's last PAT ("PA" + "T"), within and
        // beyond the 64 bytes before it.
        {"a PAT formed before the last PAT",
         "Q\r\nA PAPATCH 5 REMOVEDT 1 X PATCH 2 INSERTED B\r\nPAT 1 X PATCH 2 INSERTED\r\nPATCH 5 REMOVED\r\n"
         "PATCH 9 PATCH 2 INSERTED\r\n"},
        {"a PAT formed far before the last PAT",
         "Q\r\nA PAPATCH 5 REMOVEDT 1 " + QByteArray(70, 'y') + "PATCH 2 INSERTED B\r\nPAT 1 " + QByteArray(70, 'y') +
             "PATCH 2 INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 9 PATCH 2 INSERTED\r\n"},
        // The first call's text makes the INSERTED's longer span (from "PATCH 4") and takes
        // "PATCH 4 REMOVED" before "PATCH 2", the first PAT after the gap, which stands before
        // REMOVEDs with no PAT of their own: the walk over the words after the gap must go on to
        // the INSERTED, whose longer span reaches over it.
        {"REMOVEDs with no PAT between a removal and an INSERTED",
         "Q\r\nPATCH 1 A PATCH 4 REMOVED PATCH 2 REMOVED REMOVED REMOVED X INSERTED\r\n"
         "PATCH 1 A  PATCH 2 REMOVED REMOVED REMOVED X INSERTED\r\nPATCH 4 REMOVED\r\n"
         "PATCH 9 PATCH 2 REMOVED REMOVED REMOVED X INSERTED\r\n"},
        // The longer spans of the two REMOVEDs reach 64 bytes back, into the INSERTED before each:
        // the same bytes, one chain. The first call takes "PAT INSERTED" from the last line: its
        // REMOVED goes stale and waits. The second takes "PATINSERTED" from the second line, whose
        // REMOVED then leaves the chain too, and then the last line's REMOVED message: a word that
        // waits is in no chain, and must leave none as it goes (its old links there are stale).
        {"a waiting word that goes after the chain it left changed",
         "ROW\r\nPATINSERTED" + QByteArray(60, 'y') + "PATCH 2 REMOVED\r\n\r\nPAT INSERTED" + QByteArray(60, 'y') + "PATCH 2 REMOVED\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sameInPlaceAsCalls(row.text);
        if (HasFatalFailure())
            return;
    }
    // Messages of two to four PATs holding pieces that calls take (messages, also nested so that a
    // PAT forms where they go) before or at their last PAT; lines of those pieces to take them, of
    // the messages less some pieces to look them up, and of texts that end as they do.
    const std::vector<std::string> pieces = {"PATCH 5 REMOVED ", "PATCH 6 REMOVED ", "PATCH 7 INSERTED ", "PAPATCH 5 REMOVEDT ",
                                             "X ", std::string(70, 'y'), "REMOVED ", ""};
    const std::vector<std::string> takes = {"PATCH 5 REMOVED", "PATCH 6 REMOVED", "PATCH 7 INSERTED"};
    std::mt19937 rng(20061221);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        const std::string end = rng() % 2 ? "INSERTED" : "REMOVED";
        std::vector<std::vector<std::string>> messages;
        for (int m = 0, count = 1 + int(rng() % 3); m < count; ++m) {
            std::vector<std::string> parts;
            for (int p = 0, pats = 2 + int(rng() % 3); p < pats; ++p) {
                parts.push_back("PATCH " + std::to_string(1 + rng() % 3) + ' ');
                for (int k = 0, n = int(rng() % 3); k < n; ++k)
                    parts.push_back(pick(pieces));
            }
            parts.push_back(end);
            messages.push_back(parts);
        }
        std::vector<std::string> lines;
        for (const auto &parts : messages) {
            // The whole message in data, the message less some pieces, and "PATCH 9" before its
            // part from its last PAT.
            std::string whole, lessPieces, fromLastPat;
            for (const std::string &part : parts) {
                const bool pat = part.rfind("PATCH ", 0) == 0 && part.size() == 8;
                whole += part;
                if (pat || part == end || rng() % 3 == 0)
                    lessPieces += part;
                fromLastPat = pat ? part : fromLastPat + part;
            }
            lines.push_back("A " + whole + " B");
            lines.push_back(lessPieces);
            lines.push_back("PATCH 9 " + fromLastPat);
        }
        for (int k = 0, n = 1 + int(rng() % 5); k < n; ++k)
            lines.push_back(pick(takes));
        std::shuffle(lines.begin() + 1, lines.end(), rng);
        sameInPlaceAsCallsOnLines(lines, rng);
        if (HasFatalFailure())
            return;
    }
}

// When a removal takes a group's first PAT, the next one is looked for from two bytes before the
// removal, and past the groups that joined it by what they knew of their first PAT when they
// joined: one that stands, one that a removal took (a PAT may form right before it, again and
// again), none (one may form across their end), and a PAT across the place where two joined.
// Rows of each, the bench's shapes of lines joining one a call, small, then random lines of a
// REMOVED message each amid pieces of PATs, taken in a random order so that they join in every way.
TEST(LogCleaningPatches, nextPatPastJoinedGroupsEqualsRepeatedCalls) {
    // Each row with the first message's line as it is, with bytes after its message that put the
    // next PAT beyond the few bytes looked at as they are, and with as many as put it across
    // their end, at each place.
    std::vector<size_t> fills = {0, 150};
    for (size_t n = 100; n <= 140; ++n)
        fills.push_back(n);
    for (const size_t fill : fills) {
        const std::string far(fill, 'y');
        const struct {
            const char *name;
            std::string text;
        } rows[] = {
            {"the joined group's first PAT",
             "Q\r\nA PATCH 1 REMOVED B" + far + "\r\nC PATCH 2 REMOVED D PATCH 9 Y REMOVED\r\nPATCH 1 REMOVED\r\nPATCH 2 REMOVED\r\n"},
            {"a PAT across the place two joined",
             "Q\r\nPATCH 1 REMOVED " + far + "P\r\nAT 9 X PATCH 2 REMOVED Y REMOVED\r\nPATCH 1 REMOVED\r\nPATCH 2 REMOVED\r\n"},
            {"a PAT formed across a joined group's end",
             "Q\r\nPATCH 1 REMOVED A" + far + "\r\nB PATCH 2 REMOVED PA\r\nT 9 Y REMOVED PATCH 3 REMOVED PATCH 4 REMOVED\r\n"
             "PATCH 1 REMOVED\r\nPATCH 4 REMOVED\r\nPATCH 3 REMOVED\r\nPATCH 2 REMOVED\r\n"},
            {"PATs formed one after another before the joined group's first",
             "Q\r\nPATCH 1 REMOVED A" + far + "\r\nB PAPAPATCH 4 REMOVEDTCH 5 REMOVEDT 9 Y REMOVED PATCH 2 REMOVED\r\n"
             "PATCH 1 REMOVED\r\nPATCH 5 REMOVED\r\nPATCH 4 REMOVED\r\nPATCH 2 REMOVED\r\n"},
            {"no PAT left in the joined groups",
             "Q\r\nPATCH 1 REMOVED A" + far + "\r\nB PATCH 2 REMOVED C\r\nD PATCH 3 REMOVED E\r\nPATCH 1 REMOVED\r\n"
             "PATCH 2 REMOVED\r\nPATCH 3 REMOVED\r\n"},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(fill) + " bytes after the first message");
            sameInPlaceAsCalls(QByteArray::fromStdString(row.text));
            if (HasFatalFailure())
                return;
        }
    }
    for (const char *shape : {"stalespans", "joinedpat"})
        for (const qint64 size : {300, 3000, 20'000}) {
            SCOPED_TRACE(std::string(shape) + " " + std::to_string(size));
            sameInPlaceAsCalls(loggen::CleanShape(QLatin1String(shape), size));
            if (HasFatalFailure())
                return;
        }
    const std::string far(150, 'y');
    const std::vector<std::string> heads = {"", "A ", "T ", "AT ", "T 8 ", "PATCH 8 ", "REMOVED ", "PAPATCH 7 REMOVEDT ", far};
    const std::vector<std::string> tails = {"", " B", " P", " PA", " PAPA", " PATCH 9 X", " Y REMOVED", " PATCH 9 Y REMOVED",
                                            " PAPATCH 7 REMOVED", ' ' + far, ' ' + far + "PA"};
    std::mt19937 rng(20061223);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::vector<std::string> lines, takes = {"PATCH 7 REMOVED"};
        for (int l = 0, count = 2 + int(rng() % 6); l < count; ++l) {
            const std::string message = "PATCH " + std::to_string(l) + " REMOVED";
            lines.push_back(pick(heads) + message + pick(tails));
            takes.push_back(message);
        }
        std::shuffle(takes.begin(), takes.end(), rng);
        takes.resize(1 + rng() % takes.size());
        lines.insert(lines.end(), takes.begin(), takes.end());
        sameInPlaceAsCallsOnLines(lines, rng);
        if (HasFatalFailure())
            return;
    }
}

// The removal looks for a stretch's PATs eight bytes at a time, passes plain bytes eight at a time
// when it walks back from a PAT to the one before, and gives a text of several PATs the hashes of
// its own end word's levels. PATs 3 to 19 bytes apart, at every place against the eight-byte steps,
// in texts whose last two PATs more words share than a lookup compares one by one (so that they are
// looked up level by level): a text alone, inside a longer message, one whose PATs form where
// removals join "P" and "AT" or "PA" and "T", a line of PATs that a message line joins, and a word
// that ends the stretch (an INSERTED, a REMOVED) that far before the first PAT.
TEST(LogCleaningPatches, patsAtEveryDistanceEqualRepeatedCalls) {
    std::string sameEnds;
    for (int k = 0; k < 9; ++k)
        sameEnds += "PATCH 8 PATCH 9 INSERTED\r\n";
    const std::string ends = "PATCH 8 PATCH 9 INSERTED";
    for (int apart = 3; apart <= 19; ++apart)
        for (int shift = 0; shift <= 8; ++shift) {
            const std::string lead(size_t(shift), 'y'), gap(size_t(apart - 3), 'y');
            const std::string pats = "PAT" + gap + "PAT" + gap + "PAT" + gap;
            const std::string formed = "PPATCH 5 REMOVEDAT" + gap + "PAPATCH 6 REMOVEDT" + gap + "PAT" + gap;
            const std::string text = "R\r\n" + sameEnds + lead + pats + ends + "\r\nX" + lead + "PAT" + gap + pats + ends + "\r\n" + lead +
                                     formed + ends + "\r\nQ" + lead + pats + "\r\nPATCH 4 INSERTED" + gap + "PAT" + gap + ends +
                                     "\r\nPATCH 0 INSERTED" + lead + gap + pats + ends + "\r\nPATCH 0 REMOVED" + lead + gap + pats +
                                     "PATCH 9 REMOVED\r\n" + lead + pats + "PATCH 9 REMOVED\r\nPATCH 6 REMOVED\r\nPATCH 5 REMOVED\r\nY" +
                                     lead + formed + ends + "\r\nPATCH 4 INSERTED\r\n";
            SCOPED_TRACE(std::to_string(apart) + " apart, " + std::to_string(shift) + " on");
            sameInPlaceAsCalls(QByteArray::fromStdString(text));
            if (HasFatalFailure())
                return;
        }
}

TEST(LogCleaningPatches, bytesBeforeTheSpanSplitByRemovalsEqualRepeatedCalls) {
    // A text of three PATs whose bytes before its longer span are compared with a few words'
    // bytes: in one line a removal splits them at every offset (a short removed run and one long
    // enough to be marked), in another one byte differs there.
    for (const std::string &lead : {std::string("abcdefghijklmnopqrstu"), std::string(43, 'q') + "zyx"})
        for (const size_t filler : {size_t(0), size_t(40)})
            for (size_t k = 0; k <= lead.size(); ++k) {
                const std::string head = lead.substr(0, k), tail = lead.substr(k), ends = " PATCH 1 x PATCH 2 INSERTED\r\n";
                const std::string removed = "PATCH 9 " + std::string(filler, 'f') + "REMOVED";
                const std::string text = "PATCH 0 " + lead + ends + "PATCH 0 " + head + removed + tail + ends + "PATCH 0 " + head + "Z" + tail +
                                         ends + removed + "\r\nPATCH 5 INSERTED\r\n";
                SCOPED_TRACE(std::to_string(lead.size()) + " bytes, " + std::to_string(filler) + " removed, split at " + std::to_string(k));
                sameInPlaceAsCalls(QByteArray::fromStdString(text));
                if (HasFatalFailure())
                    return;
            }
}

TEST(LogCleaningPatches, textsSplitByRemovalsAtOtherPlacesEqualRepeatedCalls) {
    // The text's own bytes before its longer span are read where they stand: a removal splits them
    // at one offset, and those of the words compared with them at another (the same text, and one
    // with a byte more), so that the runs of the two end at different places. The removed runs are
    // too short to carry their length, or long enough.
    for (const std::string &lead : {std::string("abcdefghijklmnopqrstu"), std::string(43, 'q') + "zyx"})
        for (const std::string &removed : {std::string("PATREMOVED"), "PATCH 9 " + std::string(40, 'f') + "REMOVED"})
            for (const size_t own : {size_t(0), size_t(1), size_t(8), lead.size() / 2, lead.size()})
                for (size_t k = 0; k <= lead.size(); ++k) {
                    const std::string ends = " PATCH 1 x PATCH 2 INSERTED\r\n";
                    auto split = [&](const std::string &bytes, size_t at) { return "PATCH 0 " + bytes.substr(0, at) + removed + bytes.substr(at) + ends; };
                    const std::string other = lead.substr(0, k) + "Z" + lead.substr(k);
                    const std::string text = split(lead, k) + split(other, lead.size() - k) + split(lead, own) + removed + "\r\nPATCH 5 INSERTED\r\n";
                    SCOPED_TRACE(std::to_string(lead.size()) + " bytes, " + std::to_string(removed.size()) + " removed, at " + std::to_string(own) +
                                 " and " + std::to_string(k));
                    sameInPlaceAsCalls(QByteArray::fromStdString(text));
                    if (HasFatalFailure())
                        return;
                }
}

// A removal that takes the last PAT of the INSERTED after it (the removal ends at a REMOVED that
// stands before that word, or starts at a PAT before that one) leaves the word's bytes after it as
// they were: the word's walk back goes on from the removal's end, and its new hash comes from its
// old one. Rows: what forms where the pieces meet (a PAT, an INSERTED that ends the stretch, a
// REMOVED that does not), fewer than eight bytes between the removal and the word, the next PAT
// far back or none before the group's start, several such words in one group in one call, and a
// removal inside the span of another word's text of two PATs. Then random lines of those pieces,
// with lines that take the REMOVED messages and lines that hold the words' new texts.
TEST(LogCleaningPatches, lastPatTakenByARemovalEqualsRepeatedCalls) {
    const std::string y70(70, 'y');
    const struct {
        const char *name;
        std::string text;
    } rows[] = {
        {"a PAT before the removal", "Q\r\nA PATCH 1 X PATCH 5 REMOVED Y REMOVED INSERTED B\r\nPATCH 1 X  Y REMOVED INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"a PAT formed where the pieces meet", "Q\r\nA PATCH 1 X PAPATCH 5 REMOVEDTCH 2 INSERTED\r\nPATCH 2 INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"an INSERTED formed right before the word",
         "Q\r\nPATCH 1 X INPATCH 5 REMOVEDSERTEDINSERTED\r\nPATCH 1 X INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"a REMOVED formed before the word", "Q\r\nPATCH 1 X REPATCH 5 REMOVEDMOVED INSERTED\r\nPATCH 1 X REMOVED INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"the word right after the removal", "Q\r\nPATCH 1 " + y70 + "PATCH 5 REMOVEDINSERTED\r\nPATCH 1 " + y70 + "INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"no PAT left before the word", "Q\r\nX PATCH 5 REMOVED " + y70 + " INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 9 INSERTED\r\n"},
        {"an INSERTED before the removal", "Q\r\nPATCH 1 INSERTED PATCH 5 REMOVED X INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 1 INSERTED\r\n"},
        {"the removal from a PAT before the last",
         "Q\r\nA PATCH 1 X PATCH 4 PATCH 5 REMOVED Y INSERTED\r\nPATCH 1 X  Y INSERTED\r\nPATCH 4 PATCH 5 REMOVED\r\n"},
        {"several words in one group",
         "Q\r\nPATCH 1 A PATCH 5 REMOVED B INSERTED PATCH 2 C PATCH 5 REMOVED D INSERTED PAPATCH 5 REMOVEDT 3 INSERTED\r\n"
         "PATCH 1 A  B INSERTED\r\nPATCH 2 C  D INSERTED\r\nPAT 3 INSERTED\r\nPATCH 5 REMOVED\r\n"},
        {"one PAT taken a call",
         "Q\r\nPATCH 1 " + y70 + "PAPAPATCH 7 REMOVEDTCH 6 REMOVEDTCH 5 REMOVED INSERTED\r\nPATCH 1 " + y70 +
             "PAT 6 INSERTED\r\nPATCH 5 REMOVED\r\nPATCH 6 REMOVED\r\nPATCH 7 REMOVED\r\n"},
        {"the group's start before the removal", "PATCH 5 REMOVED X INSERTED\r\nPATCH 5 REMOVED\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sameInPlaceAsCalls(QByteArray::fromStdString(row.text));
        if (HasFatalFailure())
            return;
    }
    const std::vector<std::string> heads = {"", "A ", "PATCH 1 ", "PATCH 2 " + y70, "PA", "IN", "RE", "PATCH 3 INSERTED ", "PATCH 1 PA"};
    const std::vector<std::string> takes = {"PATCH 5 REMOVED", "PATCH 6 REMOVED", "PATCH 4 PATCH 5 REMOVED", "PAPATCH 5 REMOVEDT"};
    const std::vector<std::string> takeLines = {"PATCH 5 REMOVED", "PATCH 6 REMOVED", "PATCH 4 PATCH 5 REMOVED"};
    const std::vector<std::string> middles = {"", " ", "X", "REMOVED", "T 2 ", "TCH 3 ", "SERTED", "MOVED", "ED", "AT ", y70};
    const std::vector<std::string> ends = {"INSERTED", "INSERTED ", " INSERTED X", "REMOVED"};
    std::mt19937 rng(20061222);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::vector<std::string> lines;
        for (int l = 0, count = 1 + int(rng() % 4); l < count; ++l) {
            std::string whole, less;
            for (int m = 0, messages = 1 + int(rng() % 3); m < messages; ++m) {
                const std::string head = pick(heads), take = pick(takes), end = pick(ends);
                std::string middle;
                for (int k = 0, n = int(rng() % 3); k < n; ++k)
                    middle += pick(middles);
                whole += head + take + middle + end;
                less += head + middle + end;
            }
            lines.push_back(whole);
            if (rng() % 2)
                lines.push_back(less);
        }
        for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k)
            lines.push_back(pick(takeLines));
        std::shuffle(lines.begin(), lines.end(), rng);
        sameInPlaceAsCallsOnLines(lines, rng);
        if (HasFatalFailure())
            return;
    }
}

// Words with no PAT before them ahead of a line's messages, which the calls take one by one: of
// either kind, left as they are, taken by a later call once a PAT comes to stand before them (the
// line before ends in "PA" and they begin with "T", or that line holds a PAT, and the lines join),
// or joined to a line whose words stand before its own PAT, or formed where a message went. Rows,
// the shape at a few sizes, then random lines of those pieces (some with no message) with lines
// that take the messages.
namespace {
// The removal in place as the calls on each row's text, then on the shape at a few sizes.
template <typename Rows>
void sameInPlaceAsCallsOnRowsAndShape(const Rows &rows, const QString &shape) {
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sameInPlaceAsCalls(QByteArray::fromStdString(row.text));
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (const qint64 size : {300, 3000, 20'000}) {
        SCOPED_TRACE(shape.toStdString() + " " + std::to_string(size));
        sameInPlaceAsCalls(loggen::CleanShape(shape, size));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
}  // namespace

TEST(LogCleaningPatches, wordsBeforeTheFirstPatEqualRepeatedCalls) {
    const struct {
        const char *name;
        std::string text;
    } rows[] = {
        {"REMOVED words before INSERTED messages",
         "Q\r\nREMOVED REMOVED REMOVED PATCH 1 INSERTED PATCH 2 INSERTED PATCH 3 INSERTED \r\n"},
        {"INSERTED words before REMOVED messages",
         "Q\r\nINSERTED INSERTED INSERTED PATCH 1 REMOVED PATCH 2 REMOVED PATCH 3 REMOVED \r\n"},
        {"a PAT formed in front of them at a join", "Q PA\r\nT REMOVED REMOVED PATCH 1 INSERTED PATCH 2 INSERTED\r\n"},
        {"a PAT of the line before", "PATCH 9 X\r\nREMOVED INSERTED REMOVED PATCH 1 INSERTED PATCH 2 INSERTED\r\n"},
        {"a later line takes a message first",
         "PATCH 9 X\r\nREMOVED INSERTED REMOVED PATCH 1 INSERTED PATCH 2 INSERTED\r\nPATCH 1 INSERTED\r\n"},
        {"joined to a group with words before its PAT",
         "Q\r\nREMOVED REMOVED PATCH 1 INSERTED PATCH 2 INSERTED\r\nINSERTED INSERTED PATCH 3 REMOVED PATCH 4 REMOVED\r\n"},
        {"a PAT and a word formed where the first message went",
         "Q\r\nREMOVED PAPATCH 1 INSERTEDT 9 INPATCH 1 INSERTEDSERTED PATCH 2 INSERTED\r\n"},
        {"joined to a group whose end forms a PAT with them",
         "Q\r\nREMOVED PATCH 1 INSERTED PA\r\nT REMOVED REMOVED PATCH 2 INSERTED PATCH 3 INSERTED\r\n"},
    };
    sameInPlaceAsCallsOnRowsAndShape(rows, QStringLiteral("wordsbefore"));
    if (HasFatalFailure())
        return;
    const std::vector<std::string> heads = {"", "Q ", "T ", "AT ", "PATCH 8 ", "PATCH 8 REMOVED ", "PATCH 8 INSERTED "};
    const std::vector<std::string> before = {"REMOVED ", "INSERTED ", "REMOVED INSERTED ", "X "};
    const std::vector<std::string> tails = {"", " PA", " P", " PATCH 7", " REMOVED", " INSERTED"};
    const std::pair<std::string, std::string> wraps[] = {{"", ""}, {"", ""}, {"PA", "T 5 "}, {"IN", "SERTED "}, {"REMO", "VED "}};
    std::mt19937 rng(20061224);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::vector<std::string> lines, takes;
        for (int l = 0, count = 1 + int(rng() % 4); l < count; ++l) {
            std::string line = pick(heads);
            for (int k = 0, n = int(rng() % 6); k < n; ++k)
                line += pick(before);
            for (int m = 0, messages = int(rng() % 4); m < messages; ++m) {
                const std::string message = "PATCH " + std::to_string(l) + std::to_string(m) + (rng() % 3 ? " INSERTED " : " REMOVED ");
                // (cut into a PAT or a word that forms once the message goes)
                const auto &[left, right] = wraps[rng() % std::size(wraps)];
                line += left + message + right;
                if (rng() % 3 == 0)
                    takes.push_back(message);
            }
            lines.push_back(line + pick(tails));
        }
        for (const std::string &take : takes)
            lines.insert(lines.begin() + std::ptrdiff_t(rng() % (lines.size() + 1)), take);
        sameInPlaceAsCallsOnLines(lines, rng);
        if (HasFatalFailure())
            return;
    }
}

// The words before the first byte where a PAT can ever begin are left out of the walk's records.
// Around them: P bytes that can never begin a PAT (followed by a byte other than A, or by A and a
// byte other than T) and those that may, once a removal or a join takes the bytes after them (a
// line end, a P, PA and a P), and messages after them whose removal or whose line's join brings a
// PAT or a word in front of them.
TEST(LogCleaningPatches, wordsBeforeAnyPatCanBeginEqualRepeatedCalls) {
    const struct {
        const char *name;
        std::string text;
    } rows[] = {
        {"a P that never begins one", "REQ  PRT\r\nREMOVED REMOVED INSERTED PATCH 1 INSERTED PATCH 2 INSERTED\r\n"},
        {"PA and a byte other than T", "PAX REMOVED INSERTED REMOVED PATCH 1 REMOVED PATCH 2 INSERTED\r\n"},
        {"a P at a line's end", "X REMOVED P\r\nAT 1 REMOVED REMOVED Z\r\nPATCH 2 REMOVED PATCH 3 REMOVED\r\n"},
        {"PA at a line's end", "X REMOVED PA\r\nT 1 REMOVED INSERTED REMOVED Z\r\nPATCH 2 REMOVED PATCH 3 REMOVED\r\n"},
        {"a P before a PAT", "REMOVED PPATCH 1 INSERTEDAT 2 INSERTED PATCH 1 INSERTED\r\n"},
        {"PA before a PAT", "INSERTED REMOVED PAPATCH 1 INSERTEDT 9 REMOVED PATCH 1 INSERTED\r\n"},
        {"lines of such words alone, a message line after them",
         "X INSERTED REMOVED REMOVED REMOVED\r\nREMOVED REMOVED\r\nPATCH 1 REMOVED PATCH 2 INSERTED\r\nPATCH 2 INSERTED\r\n"},
        {"a REMOVED formed at the end of the first line", "X REMOVED REMOVED REMOV\r\nED PATCH 1 REMOVED REMOV\r\n"},
    };
    sameInPlaceAsCallsOnRowsAndShape(rows, QStringLiteral("joinsfirst"));
    if (HasFatalFailure())
        return;
    const std::vector<std::string> pieces = {"REMOVED ", "INSERTED ", "REMOVED", "INSERTED", "X ", "P", "PA", "PR ", "PAX ",
                                             "PAP", "T ", "AT ", "REMOV", "INSERT", "\r\n", "\r\n"};
    const std::vector<std::string> ends = {"", "P", "PA", "REMOV", "INSER", " X"};
    const std::vector<std::string> starts = {"", "T ", "AT ", "ED ", "TED ", "ATCH 5 REMOVED "};
    std::mt19937 rng(20061225);
    auto pick = [&](const std::vector<std::string> &v) { return v[rng() % v.size()]; };
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        std::string head;
        for (int k = 0, n = 1 + int(rng() % 10); k < n; ++k)
            head += pick(pieces);
        std::vector<std::string> lines = {head + pick(ends)};
        for (int l = 0, count = 1 + int(rng() % 3); l < count; ++l) {
            std::string line = pick(starts);
            for (int m = 0, messages = 1 + int(rng() % 3); m < messages; ++m)
                line += "PATCH " + std::to_string(rng() % 3) + (rng() % 2 ? " INSERTED " : " REMOVED ");
            lines.push_back(line + pick(ends));
        }
        sameInPlaceAsCallsOnLines(lines, rng);
        if (HasFatalFailure())
            return;
    }
}

// Captures aimed at the clean's fast paths: a small alphabet rich in the words' letters, the words
// whole and cut at every letter (so that they form where a removal or a join brings bytes
// together), fillers of every length around the eight and sixteen bytes the scans step by, line
// ends whole, broken and lone, and parity bytes (a letter, a blank or a line end with its eighth
// bit set, which the byte pass folds back). Half the rounds hold mostly one message a line, right
// after one another (the direct walk), the others lines of many words, half of those drawn from a
// few lines so that the same texts end many words (the general walk and its lookups of texts of
// several PATs); a few are long. Each capture is cleaned as the program cleans it and must give
// what the plain clean gives; its byte pass, fed in random blocks with the words found after each
// block as the clean finds them, must write what the plain byte pass writes, and the removal with
// those words must leave what the calls one by one leave (looked at first: it counts the calls, so
// a removal that would go on for ever fails there).
namespace {
class AimedCapture {
public:
    explicit AimedCapture(uint32_t seed) : rng_(seed) {}

    // Rounds 0 and 2 of four: mostly one message a line; 1: lines of many words; 3: lines drawn
    // from a few such, so that the same texts end many words.
    QByteArray capture(int round) {
        const int mode = round % 4;
        const bool parity = round % 3 != 0;
        const bool lone = round % 5 == 0;  // line ends of a CR alone, or mixed with others
        std::vector<QByteArray> few;
        for (int k = 0, n = mode == 3 ? 2 + pick(3) : 0; k < n; ++k)
            few.push_back(wordsLine(16));
        QByteArray out;
        for (int l = 0, lines = 1 + pick(round % 50 < 2 ? 400 : 24); l < lines; ++l) {
            QByteArray line = mode == 3 ? side() + from(few)
                              : mode % 2 == 0 && pick(6) ? messageLine()
                                                         : wordsLine(round % 25 == 1 ? 120 : 12);
            if (pick(16) == 0)
                line = pick(2) ? QByteArray("PAGE 012") : QByteArray("  PAGE 7");
            out += parity ? withParity(line) : line;
            if (l + 1 < lines || pick(3))
                out += lineEnd(lone);
        }
        return out;
    }
    int pick(int n) { return int(rng_() % uint32_t(n)); }

private:
    QByteArray from(const std::vector<QByteArray> &v) { return v[size_t(pick(int(v.size())))]; }
    // Bytes of a length around the steps of the scans, the first in its block at any place.
    QByteArray filler() {
        static const int kLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 23, 24, 25, 31, 32, 33, 63, 64, 65, 66};
        QByteArray f(kLengths[pick(int(std::size(kLengths)))], 'y');
        for (char &c : f)
            c = "yz 0Q"[pick(5)];
        return f;
    }
    QByteArray side() {
        static const std::vector<QByteArray> sides = {"", "", "X ", "P", "PA", "T", "AT", "IN", "INSERTE", "ED", "D", "RE", "REMOVE", "PATC"};
        return pick(3) ? from(sides) : filler();
    }
    // A PAT and one word after it, with bytes around and between.
    QByteArray messageLine() {
        static const std::vector<QByteArray> heads = {"PATCH 1 ", "PATCH 2 ", "PAT", "PATCH 3 ", "PATH "};
        const QByteArray word = pick(2) ? QByteArray("INSERTED") : QByteArray("REMOVED");
        return side() + from(heads) + (pick(4) ? QByteArray() : filler()) + word + side();
    }
    QByteArray wordsLine(int most) {
        static const std::vector<QByteArray> tokens = {"P", "A", "T", "PA", "AT", "PAT", "PAT ", "INSERTED", "REMOVED", "IN", "SERTED",
                                                       "RE", "MOVED", "ED", "D", "I", "R", "PATCH 1 ", "PATCH 2 ", "PATCH 1 INSERTED",
                                                       "PATCH 2 REMOVED", "PAGE", " "};
        QByteArray line;
        for (int k = 0, n = pick(most); k < n; ++k)
            line += pick(4) ? from(tokens) : filler();
        return line;
    }
    QByteArray lineEnd(bool lone) {
        static const std::vector<QByteArray> ends = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\n\r", "\x8D\x8A", "\r\r\n"};
        return lone && pick(3) ? QByteArray("\r") : from(ends);
    }
    // Now and then a byte with its eighth bit set: the byte pass folds it back.
    QByteArray withParity(QByteArray line) {
        for (char &c : line)
            if (pick(7) == 0)
                c = char(static_cast<unsigned char>(c) | 0x80);
        return line;
    }

    std::mt19937 rng_;
};
}  // namespace

TEST_F(LogCleaning, aimedCapturesAsThePlainClean) {
    AimedCapture maker(20061222);
    for (int round = 0; round < testsupport::SeededRounds(3000, 300); ++round) {
        const QByteArray raw = maker.capture(round);
        logclean::BytePass pass(maker.pick(2) ? raw.size() : 0);
        for (qsizetype at = 0; at < raw.size();) {
            const qsizetype block = std::min<qsizetype>(raw.size() - at, 1 + maker.pick(maker.pick(2) ? 40 : 600));
            pass.feed(QByteArrayView(raw).sliced(at, block));
            at += block;
        }
        const QByteArray text = pass.takeText();
        ASSERT_EQ(text, plainBytePass(raw)) << "round " << round << ", input " << raw.toHex().toStdString();
        if (!text.isEmpty()) {  // (the page pass reads a line first)
            SCOPED_TRACE("round " + std::to_string(round));
            sameInPlaceAsCalls(text);
            if (HasFatalFailure())
                return;
        }
        const Cleaned expected = plainClean(raw);
        Cleaned got;
        try {
            got.bytes = modLOGManip::CleanLogText(raw, 25, context_);
        } catch (const ComponentError &e) {
            got.error = QStringLiteral("%1 %2").arg(e.code()).arg(e.description());
        }
        ASSERT_EQ(got.error, expected.error) << "round " << round << ", input " << raw.toHex().toStdString();
        ASSERT_EQ(got.bytes, expected.bytes) << "round " << round << ", input " << raw.toHex().toStdString();
    }
}

// A hash value only chooses the places the removal compares with a call's text: with a base that
// makes every message collide (0), or every message of the same bytes in any order (1), the
// removal leaves what the calls leave, on the text whose result once hung on the hash and on
// random lines of messages, pieces of words and line ends.
TEST(LogCleaningPatches, collidingMessagesEqualRepeatedCalls) {
    struct BaseKept {
        uint64_t base = logclean::PatchHashBase();
        ~BaseKept() { logclean::SetPatchHashBase(base); }
    } kept;
    const std::vector<std::string> tokens = {"PAT", "PATCH 12 ", "PATCH 21 ", "INSERTED", "REMOVED", "A", " ",
                                             "IN", "SERTED", "RE", "MOVED", "P", "T", "PA"};
    std::mt19937 rng(20061219);
    for (const uint64_t base : {uint64_t(0), uint64_t(1)}) {
        logclean::SetPatchHashBase(base);
        SCOPED_TRACE("base " + std::to_string(base));
        sameInPlaceAsCalls("PAT12INSERTEDPAT12REMOVEDAPAT21INSERTED\r\n");
        sameInPlaceAsCalls("X\r\nPAT12INSERTEDPAT12REMOVEDAPAT21INSERTED\r\nPAT21REMOVEDPAT12INSERTED\r\n");
        for (int round = 0; round < testsupport::SeededRounds(1500, 150); ++round) {
            std::vector<std::string> lines(1 + rng() % 8);
            for (std::string &l : lines)
                for (int k = 0, n = int(rng() % 12); k < n; ++k)
                    l += tokens[rng() % tokens.size()];
            sameInPlaceAsCallsOnLines(lines, rng);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}
