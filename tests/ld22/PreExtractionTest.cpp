// The pre-extraction readers: the IPE shelf list and the CNT matrix, on small files.
#include "ld22/PreExtraction.h"

#include "Ld22Files.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Version.h"

#include <utility>
#include <vector>

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

const QString kNoShelves = QStringLiteral("Cannot identify list of IPE Shelves");

// Fixture for both readers. Its helper runs the shelf reader on a text, checks the look of the box
// if one came, and hands back the list with a flag for the box.
class PreExtractionTest : public ld22test::Ld22FilesTest {
protected:
    // The shelves read from the text, and whether the box came.
    std::pair<QStringList, bool> shelves(const QString &text, bool expectBox) {
        // Shelves are written from element 0 on, so a listing without shelves leaves this single
        // empty element as it was.
        QStringList list{QString()};
        const QString path = file(text);
        testsupport::ScriptedPrompter prompter;
        if (expectBox)
            prompter.answer(platform::Answer::OK, kNoShelves);
        // The result is 0 even where the box comes: a list that cannot be found is told to the
        // user and not raised to the caller.
        EXPECT_EQ(run([&] { ModNonFBP::ReadIpeShelves(path, list, platform::AppTitle()); }), 0);
        const std::vector<platform::MessageRequest> boxes = prompter.messages();
        EXPECT_LE(boxes.size(), 1u);
        for (const platform::MessageRequest &box : boxes) {
            EXPECT_EQ(box.text, kNoShelves);
            EXPECT_EQ(box.icon, platform::Icon::Critical);
            EXPECT_EQ(box.title, platform::AppTitle());
        }
        return {list, !boxes.empty()};
    }
};

TEST_F(PreExtractionTest, ipeShelves) {
    // The "0" in element 1 tells a failed read from a listing without shelves, which gives one
    // empty element.
    const QStringList failed{QString(), QStringLiteral("0")};
    struct Case {
        const char *name;
        const char *text;
        QStringList result;
        bool box;
    };
    // Rows run from the heading to REQ or the end of the file. YES under DIS leaves a shelf out;
    // N/A, or a row too short to have a value, keeps it in. The value need not stand exactly under
    // its heading and another column may follow it, so neither a fixed position nor the last word
    // of the row will do. A shelf is two characters taken after the leading blanks, hence "1 " for
    // a one-digit number. A heading on the last line has no rows after it and counts as a failure.
    const std::vector<Case> cases = {
        {"the XPE listing",
         ">LD 97\nREQ  PRT\nTYPE XPE\nXPEC SEG SEG SEG SEG TYPE    DIS\n01 016 016 016 016 STDXPEC NO\n"
         "02 020 020 024 024 STDXPEC NO\nREQ  ****\n05 032 032 032 032 FIBXPEC NO\n",
         {QStringLiteral("01"), QStringLiteral("02")}, false},
        {"YES left out, anything else listed",
         "XPEC\n01 016 016 016 016 STDXPEC YES\n02 020 020 024 024 STDXPEC NO\n03 020 020 024 024 STDXPEC N/A\n"
         "04 028\nREQ\n",
         {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}, false},
        {"a one-digit shelf keeps its blank", "XPEC\n  1 016 016 016 016 STDXPEC NO\nREQ\n", {QStringLiteral("1 ")}, false},
        {"headings, blanks and prompts are skipped", "TYPE XPE\nXPEC SEG\n\nSHELF LIST\n>\n07 016 016 016 016 STDXPEC NO\nREQ\n",
         {QStringLiteral("07")}, false},
        {"to the end of the file", "xpec\n01 016 016 016 016 STDXPEC NO\n02 016 016 016 016 STDXPEC NO",
         {QStringLiteral("01"), QStringLiteral("02")}, false},
        {"REQ on the XPEC line ends at once", "XPEC REQ\n01 016 016 016 016 STDXPEC NO\nREQ\n", {QString()}, false},
        {"no shelf", "XPEC\nREQ\n", {QString()}, false},
        {"the value under the heading's DIS, two columns early, with a column after it",
         ">LD 97\nREQ  PRT\nTYPE XPE\n S0  S1  S2  S3  LOC     DIS RGTP\n\n 01 004 004 004 004       NO  08\n"
         " 02 004 004 004 004       YES 08\n 03 004 004 004 004       NO  08\nREQ\n",
         {QStringLiteral("01"), QStringLiteral("03")}, false},
        {"a heading spaced otherwise than its rows",
         "TYPE XPE\nXPEC SEG SEG SEG SEG TYPE DIS\n01 016 016 016 016 STDXPEC YES\n02 016 016 016 016 STDXPEC NO\nREQ\n",
         {QStringLiteral("02")}, false},
        {"an empty file", "", failed, true},
        {"no XPEC line", ">LD 22\nREQ  PRT\n", failed, true},
        {"XPEC on the last line", ">LD 97\nTYPE XPE\nXPEC SEG SEG", failed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [list, box] = shelves(QString::fromLatin1(c.text), c.box);
        EXPECT_EQ(list, c.result);
        EXPECT_EQ(box, c.box);
    }
}

TEST_F(PreExtractionTest, ipeShelvesOfAMissingFileNeverRaise) {
    // Three elements go in and four come out: the list grows by one, x and y are gone, and element
    // 1 holds the failure mark.
    QStringList list{QString(), QStringLiteral("x"), QStringLiteral("y")};
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, kNoShelves);
    // Called without run(), so an exception would escape and fail the test.
    ModNonFBP::ReadIpeShelves(dir_.filePath(QStringLiteral("missing.log")), list, platform::AppTitle());
    EXPECT_EQ(list, (QStringList{QString(), QStringLiteral("0"), QString(), QString()}));
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(PreExtractionTest, cntMatrix) {
    const QString corrupted = QStringLiteral("CNT Matrix Corrupted.");
    const QString noHeader = QStringLiteral("FEAT CUST not found - CNT Matrix Corrupted.");
    const QString overflow = platform::VbError::standardText(platform::vberr::kOverflow);
    const QString mismatch = platform::VbError::standardText(platform::vberr::kTypeMismatch);
    // The FEAT SETS line contains the word SETS but comes before FEAT CUST, so it must not become
    // a row.
    const char *head = ">LD 81\nREQ  CNT\nFEAT SETS\nFEAT CUST                   TOTAL   ZT4   500  2500\n";
    struct Case {
        const char *name;
        const char *body;  // after the head
        // The whole matrix expected after the run. After a failure this includes the row that was
        // being read, as far as it got.
        std::vector<std::pair<int16_t, int16_t>> rows;
        QString failure;
        // Last and with a default, so that only the cases without the usual head have to give it.
        bool withHead = true;
    };
    // One row of zeros remains when no SETS line is found. A row is filled as it is read: SETS 12
    // CNT 34 at the end of a line has stored both numbers when it fails, because more than one
    // blank must follow the count. Numbers grow digit by digit, so 40000 leaves 4000, the last
    // value before the fifth digit passes 32767, and 1A leaves 1. Without CNT the count is read
    // from the third character, which is the 7 in the row with SETS 5.
    const std::vector<Case> cases = {
        {"one row", "SETS     0              CNT   900     0   300   100\nNACT\nREQ  ****\n", {{0, 900}}, {}},
        {"rows in file order", "SETS 12 CNT 34 X\nACD 1 CNT 5 0\nSETS  3   CNT  7  0\nREQ\n", {{12, 34}, {3, 7}}, {}},
        {"no SETS line", "ACD      0              CNT     4     0\nREQ  ****\n", {{0, 0}}, {}},
        // The LD 81 output ends at the next prompt: a later SETS line is no row, nor a faulty one.
        {"a SETS line after REQ", "SETS 1 CNT 2 0\nREQ  ****\n>LD 20\nSETS 99 CNT 99 9\n", {{1, 2}}, {}},
        {"a faulty SETS line after REQ", "SETS 1 CNT 2 0\nREQ  ****\nSETS 99 CNT\n", {{1, 2}}, {}},
        {"a SETS line after the next overlay load", "SETS 1 CNT 2 0\n>LD 97\nSETS 99 CNT 99 9\n", {{1, 2}}, {}},
        {"a SETS line after the bare prompt", "SETS 1 CNT 2 0\n>\nSETS 99 CNT 99 9\n", {{1, 2}}, {}},
        {"a SETS line after an overlay load without its prompt", "SETS 1 CNT 2 0\nLD 20\nSETS 99 CNT 99 9\n", {{1, 2}}, {}},
        {"a SETS line after an LD 32 prompt", "SETS 1 CNT 2 0\n.IDCS 01\nSETS 99 CNT 99 9\n", {{1, 2}}, {}},
        {"to the end of the file", "SETS 1 CNT 2 0", {{1, 2}}, {}},
        {"a CNT number that ends the line", "SETS 12 CNT 34\nREQ\n", {{12, 34}}, corrupted},
        {"one blank after it is not enough", "SETS 12 CNT 34 \nREQ\n", {{12, 34}}, corrupted},
        {"a SETS row without CNT: its count from the third character", "  7 SETS 5 TOTAL 34 0\nREQ\n", {{5, 7}}, {}},
        {"a SETS row without CNT and no number there", "SETS 12 TOTAL 34 0\nREQ\n", {{12, 0}}, corrupted},
        {"no number after SETS", "SETS CNT 34 0\nREQ\n", {{0, 0}}, corrupted},
        {"no number after CNT", "SETS 12 CNT X 0\nREQ\n", {{12, 0}}, corrupted},
        {"SETS 40000", "SETS 40000 CNT 1 0\nREQ\n", {{4000, 0}}, overflow},
        {"a letter in the number", "SETS 1A CNT 1 0\nREQ\n", {{1, 0}}, mismatch},
        {"rows before a failure stay", "SETS 1 CNT 2 0\nSETS 5 CNT 6\nREQ\n", {{1, 2}, {5, 6}}, corrupted},
        {"no FEAT CUST", ">LD 81\nREQ  CNT\nSETS 1 CNT 2 0\nREQ\n", {{0, 0}}, noHeader, false},
        {"FEAT CUST on the last line", ">LD 81\nFEAT CUST TOTAL", {{0, 0}}, noHeader, false},
        {"an empty file", "", {{0, 0}}, noHeader, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.withHead ? head : "") + QString::fromLatin1(c.body));
        // Three rows of sevens must vanish: the reader sizes the matrix itself and keeps nothing
        // of the caller's rows, even when it finds no header.
        std::vector<tCntRow> matrix(3, tCntRow{7, 7});
        QString text;
        // Overflow and type mismatch also come back under the matrix's own error number; the text
        // alone still tells the causes apart.
        EXPECT_EQ(run([&] { ModNonFBP::ReadCntMatrix(path, matrix); }, &text),
                  c.failure.isEmpty() ? 0 : ComponentError::numberOf(comperr::kCntMatrix));
        EXPECT_EQ(text, c.failure);
        std::vector<std::pair<int16_t, int16_t>> rows;
        for (const tCntRow &r : matrix)
            rows.emplace_back(r.Sets, r.Cnt);
        EXPECT_EQ(rows, c.rows);
    }
}

}  // namespace
