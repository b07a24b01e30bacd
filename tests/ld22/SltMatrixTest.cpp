// The SLT limit readers of the LD22 route: raw REQ SLT printouts and LD22 file lines, the limits
// by release and site, the printout's bounds, and the failures.
#include "ld22/SltMatrix.h"

#include "Ld22Files.h"
#include "platform/ComponentErrors.h"
#include "state/Ld22.h"
#include "state/LoadContext.h"

#include <array>
#include <vector>

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

// The raw reader's text for its failures, a missing file included. The plain reader uses it for a
// row without a number but reports a missing file in other words.
const QString kUnable = QStringLiteral("Unable to read SLT Matrix");

// The twelve texts as (total, left, used) of RAN CON, MUS CON, TNS and the agents.
using Texts = std::array<QString, 12>;

// Fixes the positions the tests index by: 0 to 2 are RAN CON, 3 to 5 MUS CON, 6 to 8 TNS and 9 to
// 11 the agents. So texts[5] is the used MUS CON figure and texts[11] the used agents.
Texts TextsOf(const Ld22State &s) {
    return {s.gsRanConTotal, s.gsRanConLeft, s.gsRanConUsed, s.gsMusConTotal, s.gsMusConLeft, s.gsMusConUsed,
            s.gsTnsTotal,    s.gsTnsLeft,    s.gsTnsUsed,    s.gsAgntTotal,   s.gsAgntLeft,   s.gsAgntUsed};
}

// Fills the twelve texts with "-" before a read. A "-" afterwards means the reader did not touch
// that text, which differs from the empty text it writes when a row lacks that figure.
Ld22State Stale() {
    Ld22State s;
    for (QString *t : {&s.gsRanConTotal, &s.gsRanConLeft, &s.gsRanConUsed, &s.gsMusConTotal, &s.gsMusConLeft,
                       &s.gsMusConUsed, &s.gsTnsTotal, &s.gsTnsLeft, &s.gsTnsUsed, &s.gsAgntTotal, &s.gsAgntLeft,
                       &s.gsAgntUsed})
        *t = QStringLiteral("-");
    return s;
}

// A missing row gives one of these warnings and leaves its three texts alone, while the read still
// succeeds. When several rows are missing, the warnings come in the order RAN CON, MUS CON, TNS,
// AGNT.
const QString kRanWarning = QStringLiteral("WARNING: ISM Limits - RAN CON Not found");
const QString kMusWarning = QStringLiteral("WARNING: ISM Limits - MUS CON Not found");
const QString kTnsWarning = QStringLiteral("WARNING: ISM Limits - TNS Not found");
const QString kAgntWarning = QStringLiteral("WARNING: ISM Limits - AGNT Not found");

// Each test hands printout text to read, which writes it to a file, runs one of the two readers on
// a stale state and returns what the reader left behind. The inherited run supplies the error
// number and the text.
class SltMatrixTest : public ld22test::Ld22FilesTest {
protected:
    // What one read produced: the twelve texts, the warnings collected in the load context, and
    // the failure with its number, 0 for success.
    struct Outcome {
        Texts texts;
        QStringList warnings;
        int number = 0;
        QString failure;
    };
    // plain selects the reader for LD22 file lines instead of the one for raw printouts. The
    // defaults, release 25.40 at a UK BT site, are a combination for which the connection rows are
    // read as well.
    Outcome read(const QString &text, bool plain, const char *release = "25.40", bool ukBt = true) {
        const QString path = file(text);
        Ld22State ld22 = Stale();
        LoadContext context;
        Outcome o;
        o.number = run(
            [&] {
                if (plain)
                    ModNonFBP::ReadSltMatrixPlain(path, QString::fromLatin1(release), ukBt, ld22, context);
                else
                    ModNonFBP::ReadSltMatrix(path, QString::fromLatin1(release), ukBt, ld22, context);
            },
            &o.failure);
        // Taken after a failure too, so the cases can check that a failed read left its "-" texts
        // in place.
        o.texts = TextsOf(ld22);
        o.warnings = context.errors();
        return o;
    }
};

// Raw rows give their figures as total, LEFT, USED. The IP USERS row belongs to none of the four
// groups and must not disturb them.
const QString kRawPrintout = QStringLiteral(
    ">LD 22\nREQ  SLT\n"
    "TNS                     2000    LEFT  1500    USED   500 \n"
    "ACD AGENTS              2500    LEFT  2496    USED     4 \n"
    "IP USERS                2500    LEFT  2500    USED     0 \n"
    "RAN CON                  100    LEFT    90    USED    10 \n"
    "MUS CON                   50    LEFT    45    USED     5 \n"
    "REQ  PRT\n");

// Here the order is AVAIL, USED, TOT, so the total comes last. The reader has to reorder the
// figures: 1500, 500, 2000 must arrive as total 2000, left 1500, used 500.
const QString kPlainLines = QStringLiteral(
    "TNS AVAIL: 1500    USED: 500    TOT: 2000\n"
    "ACD AGENTS AVAIL: 2496    USED: 4    TOT: 2500\n"
    "RAN CON AVAIL: 90    USED: 10    TOT: 100\n"
    "MUS CON AVAIL: 45    USED: 5    TOT: 50\n");

// The raw printout and the LD22 file's lines give the same triples.
TEST_F(SltMatrixTest, rawAndPlainLinesGiveTheSameTriples) {
    // The expected figures in the order of TextsOf, starting with RAN CON as total 100, left 90,
    // used 10.
    const char *figures[] = {"100", "90", "10", "50", "45", "5", "2000", "1500", "500", "2500", "2496", "4"};
    Texts expected;
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = QString::fromLatin1(figures[i]);
    const Outcome raw = read(kRawPrintout, false);
    EXPECT_EQ(raw.number, 0) << raw.failure.toStdString();
    EXPECT_EQ(raw.texts, expected);
    EXPECT_TRUE(raw.warnings.isEmpty());
    const Outcome plain = read(kPlainLines, true);
    EXPECT_EQ(plain.number, 0) << plain.failure.toStdString();
    EXPECT_EQ(plain.texts, expected);
    EXPECT_TRUE(plain.warnings.isEmpty());
}

TEST_F(SltMatrixTest, connectionsOnlyFromRelease23AtUkBtSites) {
    struct Case {
        const char *release;
        bool ukBt;
        bool connections;
    };
    // Both conditions are needed: 23.00 is the first release that counts and 22.46 is still too
    // early, while 25.40 outside UK BT gives no connections either.
    const std::vector<Case> cases = {
        {"25.40", true, true}, {"23.00", true, true}, {"22.46", true, false}, {"25.40", false, false}, {"19.32", false, false},
    };
    // Has TNS and agent rows but no connection rows, to show where their absence is worth a
    // warning.
    const QString noConnections = QStringLiteral("REQ  SLT\nTNS 10 LEFT 5 USED 5\nAGNT 4 LEFT 3 USED 1\nREQ  PRT\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.release << " " << c.ukBt);
        for (const bool plain : {false, true}) {
            const Outcome full = read(plain ? kPlainLines : kRawPrintout, plain, c.release, c.ukBt);
            // Where connections do not apply, the rows are present in the text yet stay unread,
            // and no warning is given.
            EXPECT_EQ(full.texts[0], c.connections ? QStringLiteral("100") : QStringLiteral("-"));
            EXPECT_EQ(full.texts[5], c.connections ? QStringLiteral("5") : QStringLiteral("-"));
            EXPECT_TRUE(full.warnings.isEmpty());
        }
        const Outcome missing = read(noConnections, false, c.release, c.ukBt);
        // The missing rows are warned about just where they would have been read; elsewhere their
        // absence is normal.
        EXPECT_EQ(missing.warnings, c.connections ? (QStringList{kRanWarning, kMusWarning}) : QStringList{});
        EXPECT_EQ(missing.texts[6], QStringLiteral("10"));
        EXPECT_EQ(missing.texts[11], QStringLiteral("1"));  // AGNT names the agents too
    }
}

// Covers which row wins, where the printout starts and ends, and what is a warning or a failure. A
// missing row warns; a missing REQ SLT, one with nothing after it, or a TNS row without a number
// fails the read.
TEST_F(SltMatrixTest, rawPrintoutEdges) {
    struct Case {
        const char *name;
        const char *text;
        std::array<const char *, 3> tns;  // total, left, used
        QStringList warnings;
        QString failure;
    };
    // A later row replaces an earlier one, and TNS may stand anywhere in the line. A lone number
    // goes to the figure that stands last on a raw line, the used one, and empties the other two:
    // "TNS 2000" gives "", "", "2000".
    const std::vector<Case> cases = {
        {"two TNS rows: the later", "REQ  SLT\nTNS 1 LEFT 1 USED 0\nTNS 2000 LEFT 1500 USED 500\nACD AGENTS 1 LEFT 1 USED 0\nREQ  PRT\n",
         {"2000", "1500", "500"}, {}, {}},
        {"a single number", "REQ  SLT\nTNS                     2000\nACD AGENTS 1 LEFT 1 USED 0\nREQ\n", {"", "", "2000"}, {}, {}},
        {"upper-cased tests", "req  slt\ntns 7 left 6 used 1\nacd agents 1 left 1 used 0\nreq  prt\n", {"7", "6", "1"}, {}, {}},
        // The lines of the printout, up to its end, with "contains" tests.
        {"a TNS line of a later printout changes nothing",
         "REQ  SLT\nTNS 10 LEFT 5 USED 5\nACD AGENTS 1 LEFT 1 USED 0\nREQ  PRT\nTYPE CFN\nTNS 99 LEFT 99 USED 99\n",
         {"10", "5", "5"}, {}, {}},
        {"a TNS line only after the printout", "REQ  SLT\nACD AGENTS 1 LEFT 1 USED 0\nREQ  PRT\nTNS 99 LEFT 99 USED 99\n",
         {"-", "-", "-"}, {kTnsWarning}, {}},
        {"a line holding TNS after its label", "REQ  SLT\nTNS 10 LEFT 5 USED 5\n  AST TNS 3 LEFT 3 USED 0\nACD AGENTS 1 LEFT 1 USED 0\nREQ\n",
         {"3", "3", "0"}, {}, {}},
        {"ACD AGNTS names the agents", "REQ  SLT\n  SLT  TNS 10 LEFT 5 USED 5\nACD AGNTS 2 LEFT 1 USED 1\nREQ\n",
         {"10", "5", "5"}, {}, {}},
        {"no TNS row", "REQ  SLT\nACD AGENTS 1 LEFT 1 USED 0\nREQ  PRT\n", {"-", "-", "-"}, {kTnsWarning}, {}},
        {"no rows at all", "REQ  SLT\nREQ  PRT\n", {"-", "-", "-"}, {kTnsWarning, kAgntWarning}, {}},
        {"printout to the end of the file", "REQ  SLT\nTNS 10 LEFT 5 USED 5\nACD AGENTS 1 LEFT 1 USED 0", {"10", "5", "5"}, {}, {}},
        {"no REQ SLT", "REQ  PRT\nTNS 10 LEFT 5 USED 5\n", {"-", "-", "-"}, {}, kUnable},
        {"REQ SLT on the last line", "TNS 10 LEFT 5 USED 5\nREQ  SLT", {"-", "-", "-"}, {}, kUnable},
        {"a TNS row without a number", "REQ  SLT\nTNS UNLIMITED\nREQ\n", {"-", "-", "-"}, {}, kUnable},
        {"an empty file", "", {"-", "-", "-"}, {}, kUnable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // At release 22.46 the connection rows are not looked for, so the warnings here concern
        // TNS and the agents alone.
        const Outcome o = read(QString::fromLatin1(c.text), false, "22.46");
        EXPECT_EQ(o.number, c.failure.isEmpty() ? 0 : ComponentError::numberOf(comperr::kSltMatrix));
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.texts[6], QString::fromLatin1(c.tns[0]));
        EXPECT_EQ(o.texts[7], QString::fromLatin1(c.tns[1]));
        EXPECT_EQ(o.texts[8], QString::fromLatin1(c.tns[2]));
        EXPECT_EQ(o.warnings, c.warnings);
    }
}

// The printout ends at the next prompt, however it comes; later printouts hold lines with TNS and
// agents that look like rows (LD 20's unused TNs, a loop without TNs), and never count.
TEST_F(SltMatrixTest, rawPrintoutEndsAtTheNextPrompt) {
    // Left open on purpose: each case below adds its own end. Without a recognised end the lines
    // that follow would count as rows and replace these figures.
    const char *printout = "REQ  SLT\nTNS                    32767    LEFT 31100    USED  1667 \n"
                           "ACD AGENTS              2500    LEFT  2496    USED     4 \n";
    const struct {
        const char *name;
        const char *end;
    } ends[] = {
        {"the next request", "REQ  PRT\n"},
        {"the overlay's exit", "REQ  ****\n"},
        {"a request with a colon", "REQ: PRT\n"},
        {"an indented request", "  REQ  ISS\n"},
        {"the next overlay load", ">LD 20\n"},
        {"the bare overlay prompt", ">\n"},
        {"an overlay load echoed without its prompt", "LD 20\n"},
        {"an LD 32 prompt", ".IDC 4\n"},
        {"an LD 2 exit", ".****\n"},
    };
    // Three of these lines carry numbers that would overwrite the TNS or agent figures, as a later
    // row wins. "NO TNS ON THIS LOOP" has none, so reading it as a row would make the whole read
    // fail.
    const char *later[] = {"UNUSED TNS 12 4 8\n", "NO TNS ON THIS LOOP\n", "ACD AGNT 9 LEFT 9 USED 0\n", "TNS 1 LEFT 1 USED 0\n"};
    for (const auto &e : ends) {
        // Pairs each of the nine ends with each of the four later lines, 36 reads in all.
        for (const char *line : later) {
            SCOPED_TRACE(std::string(e.name) + ": " + line);
            const Outcome o = read(QString::fromLatin1(printout) + QString::fromLatin1(e.end) + QString::fromLatin1(line), false, "22.46");
            EXPECT_EQ(o.number, 0) << o.failure.toStdString();
            EXPECT_EQ(o.texts[6], QStringLiteral("32767"));
            EXPECT_EQ(o.texts[7], QStringLiteral("31100"));
            EXPECT_EQ(o.texts[8], QStringLiteral("1667"));
            EXPECT_EQ(o.texts[9], QStringLiteral("2500"));
            EXPECT_TRUE(o.warnings.isEmpty());
        }
    }
    // The end of the file ends it too; a row that only holds a prompt's word elsewhere does not.
    const Outcome atEnd = read(QString::fromLatin1(printout) + QStringLiteral("IP USERS REQUESTED 5 LEFT 5 USED 0\nTNS 2 LEFT 1 USED 1"),
                               false, "22.46");
    EXPECT_EQ(atEnd.number, 0) << atEnd.failure.toStdString();
    // The IP USERS line holds REQ inside a word, not at its start, so the printout goes on past it
    // and the later row, TNS 2, replaces 32767.
    EXPECT_EQ(atEnd.texts[6], QStringLiteral("2"));
}

TEST_F(SltMatrixTest, plainLineEdges) {
    struct Case {
        const char *name;
        const char *text;
        std::array<const char *, 3> tns;  // total, left, used
        QString failure;
    };
    // The last TNS line wins and its leading zeros are kept, so the figures are carried as text. A
    // lone number becomes the total, which is the last figure on a plain line. Unlike the raw
    // reader, this one does not match lower case.
    const std::vector<Case> cases = {
        {"the last TNS line", "TNS AVAIL: 1    USED: 1    TOT: 2\nTNS AVAIL: 00100    USED: 00900    TOT: 01000\n",
         {"01000", "00100", "00900"}, {}},
        {"a single number", "TNS 500\n", {"500", "", ""}, {}},
        {"case-sensitive", "tns avail: 1    used: 1    tot: 2\n", {"-", "-", "-"}, {}},
        {"a TNS line without a number", "TNS AVAIL: NONE\n", {"-", "-", "-"}, kUnable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings are not compared in this test; the texts for the connections and agents have no
        // rows in these cases.
        const Outcome o = read(QString::fromLatin1(c.text), true);
        EXPECT_EQ(o.number, c.failure.isEmpty() ? 0 : ComponentError::numberOf(comperr::kSltMatrixPlain));
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.texts[6], QString::fromLatin1(c.tns[0]));
        EXPECT_EQ(o.texts[7], QString::fromLatin1(c.tns[1]));
        EXPECT_EQ(o.texts[8], QString::fromLatin1(c.tns[2]));
    }
}

// The two readers keep separate error numbers for the same missing file, and their messages differ
// as well.
TEST_F(SltMatrixTest, aMissingFileIsEachReadersError) {
    const QString path = dir_.filePath(QStringLiteral("missing.log"));
    Ld22State ld22;
    LoadContext context;
    QString text;
    EXPECT_EQ(run([&] { ModNonFBP::ReadSltMatrix(path, QStringLiteral("25.40"), true, ld22, context); }, &text),
              ComponentError::numberOf(comperr::kSltMatrix));
    EXPECT_EQ(text, kUnable);
    EXPECT_EQ(run([&] { ModNonFBP::ReadSltMatrixPlain(path, QStringLiteral("25.40"), true, ld22, context); }, &text),
              ComponentError::numberOf(comperr::kSltMatrixPlain));
    EXPECT_NE(text, kUnable);
}

}  // namespace
