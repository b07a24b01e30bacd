// The set-count readers and the telephone totals: the matrix test, the customer count, the counts
// summed over customers, the multi-customer stop, the formulas and the IP-set warning, on small
// matrices and on the generated captures.
#include "analysis/SetCounts.h"

#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::OpenDescriptors;

using analysis::SectionIndex;
using analysis::SectionTag;
namespace comperr = platform::comperr;

// The labels in printed order, where TOTAL comes first. The Counts array keeps TOTAL last instead,
// so printed position 1 (ZT4) is index 0 and printed position 0 is index 9.
const char *const kLabels[] = {"TOTAL", "ZT4", "500", "2500", "8400", "5270", "7400", "6500", "DCS", "ISET"};

// "FEAT CUST" and the labels in 6-column fields from column 28, as LD 81 prints them.
QString Header(const QStringList &labels) {
    // "FEAT CUST" is padded to 27 characters and each label then takes six, right aligned. With
    // all ten labels the header is 27 + 60 = 87 characters long.
    QString head = QStringLiteral("FEAT CUST").leftJustified(27);
    for (const QString &l : labels)
        head += l.rightJustified(6);
    return head;
}
// The full header. Tests that need missing or foreign labels pass their own list to the overload
// above.
QString Header() {
    QStringList labels;
    for (const char *l : kLabels)
        labels << QString::fromLatin1(l);
    return Header(labels);
}

// A row line: the key, the customer number, "CNT" and the counts in 6-column fields.
QString Row(const char *key, int customer, const std::vector<qint64> &counts) {
    // The parts in front of the counts are 5 + 5 + 14 + 3 = 27 characters wide, the same as the
    // padded start of the header, so each count ends under the last character of its label. Fewer
    // counts give a shorter line, which some tests use on purpose.
    QString text = QString::fromLatin1(key).leftJustified(5) + QString::number(customer).rightJustified(5) +
                   QString(14, u' ') + QStringLiteral("CNT");
    for (qint64 c : counts)
        text += QString::number(c).rightJustified(6);
    return text;
}

// A prepared file whose CNT section holds the lines after its command and prompts.
QByteArray CntFile(const QStringList &lines) {
    QByteArray bytes;
    // The short prompt lines between the marker and the header must not be taken for matrix rows.
    // The line after the end marker keeps that marker from being the last line of the file.
    for (const QString &line : QStringList{analysis::MarkerLine(SectionTag::Cnt), QStringLiteral("REQ  CNT"),
                                           QStringLiteral("FEAT ACD"), QStringLiteral("FEAT")} +
                                   lines +
                                   QStringList{QStringLiteral("REQ  *****"), analysis::EndMarkerLine(),
                                               QStringLiteral("~~~~~~~~~end")})
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The order is the row order of the loaded table, and the row constants below are positions in it.
// Changing the order here means changing those constants too.
const char *const kKeys[] = {"ACD", "SETS", "DTA", "VCE", "AGTA", "WRLS", "VMA", "MMA", "FLXA", "DCFW", "CNUA", "CNUS", "CNAA", "VSIT"};

// The fourteen rows of one customer, all 0 except those given (TOTAL first, then the types).
QStringList Block(int customer, const std::map<std::string, std::vector<qint64>> &rows = {}) {
    QStringList lines;
    for (const char *key : kKeys) {
        const auto it = rows.find(key);
        lines << Row(key, customer, it == rows.end() ? std::vector<qint64>(10, 0) : it->second);
    }
    return lines;
}

// Reads a matrix as the load does: the customers, then the counts.
struct Counts {
    int16_t customers = 0;
    std::vector<tSetCount> table;
    bool cnaa = false;
    int failure = 0;
    QString text;

    explicit Counts(const QStringList &lines) {
        const SectionIndex index = SectionIndex::fromBytes(CntFile(lines));
        failure = testsupport::FailureOf(
            [&] {
                // The order matters: GetCNTFormat determines the number of customers and sizes the
                // table, and GetSetCounts needs both. If the first one fails, the second is not
                // run.
                modFBPRls::GetCNTFormat(index, customers, table);
                modFBPRls::GetSetCounts(index, customers, table, cnaa);
            },
            &text);
    }
    // Counts are stored as text, so the tests compare strings such as "20". Both lookups check
    // their range, so a table that was never sized fails here and is not read out of bounds.
    QString at(int row, int column) const { return table.at(static_cast<size_t>(row)).Counts.at(static_cast<size_t>(column)); }
};

// Row positions in the loaded table, matching the order of kKeys.
constexpr int ACD = 0, SETS = 1, DTA = 2, VCE = 3, WRLS = 5, VMA = 6, CNAA = 12, VSIT = 13;
// Column positions in Counts, not in the printout: TOTAL is 9 here although it is printed first.
// The 5270, 7400 and 6500 columns are 4, 5 and 6 and are written as plain numbers where a test
// needs them.
constexpr int ZT4 = 0, C500 = 1, C2500 = 2, C8400 = 3, DCS = 7, ISET = 8, TOTAL = 9;

// ---- CheckCNTMatrix ----

TEST(CheckCNTMatrix, failsOnALineMoreThanThreeShorterThanTheLongest) {
    // Ten counts make this row 87 characters long, the same as the header, so shortening it by 3
    // or 4 gives the exact distance from the longest line.
    const QString row = Row("ACD", 0, {4, 0, 0, 0, 4, 0, 0, 0, 0, 0});
    struct Case {
        const char *name;
        QStringList lines;
        bool fails;
    };
    // The limit lies between 84 characters, which pass, and 83, which fail. A row wrapped at 40
    // leaves pieces of 40 and 47 characters, both far too short. NACT ends the test and is not
    // measured itself, and the short prompts in front of the header are not measured either, or
    // the first case would fail.
    const std::vector<Case> cases = {
        {"every line as long as the header", QStringList{Header()} + Block(0) + QStringList{QStringLiteral("NACT")}, false},
        {"a line 3 shorter passes", QStringList{Header(), row, row, row, row, row.left(row.size() - 3), QStringLiteral("NACT")}, false},
        {"a line 4 shorter fails", QStringList{Header(), row, row, row, row, row.left(row.size() - 4), QStringLiteral("NACT")}, true},
        {"a wrapped row fails", QStringList{Header(), row, row, row, row, row.left(40), row.mid(40), QStringLiteral("NACT")}, true},
        {"lines after NACT are not tested", QStringList{Header(), row, row, row, row, QStringLiteral("NACT"), QStringLiteral("x")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        const int failure = testsupport::FailureOf([&] { modFBPRls::CheckCNTMatrix(SectionIndex::fromBytes(CntFile(c.lines))); }, &text);
        // FailureOf gives 0 when nothing was thrown, so one comparison covers the passing and the
        // failing cases.
        EXPECT_EQ(failure, c.fails ? platform::ComponentError::numberOf(comperr::kCheckCntMatrix) : 0);
        if (c.fails) {
            EXPECT_EQ(text, QStringLiteral("CNT matrix (LD 81) is corrupted - Unable to read sets configuration"));
        }
    }
}

// ---- GetCNTFormat and GetSetCounts ----

TEST(GetCNTFormat, countsTheDistinctCustomersAndJoinsWrappedRows) {
    QStringList wrapped;
    // Every row is cut after 45 characters, that is after its third count (27 + 3 * 6). The second
    // piece has no key and no customer number of its own, so it must be joined to the line before
    // it and not counted as a row.
    for (const QString &line : Block(0) + Block(3))
        wrapped << line.left(45) << line.mid(45);
    struct Case {
        const char *name;
        QStringList rows;
        int customers;
    };
    // Customers are counted by their different numbers, not by blocks: customer 5 printed twice is
    // one customer. The number itself need not be 0.
    const std::vector<Case> cases = {
        {"one customer", Block(0), 1},
        {"the same number on every row", Block(5) + Block(5), 1},
        {"two customers", Block(0) + Block(1), 2},
        {"two customers, every row wrapped", wrapped, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int16_t customers = -1;
        // The table starts with three old entries and the count with -1, so the checks below show
        // that both are replaced and not added to. Afterwards the fourteen entries are empty;
        // GetSetCounts fills in the names and counts.
        std::vector<tSetCount> table(3);
        table[0].Feature = QStringLiteral("old");
        modFBPRls::GetCNTFormat(SectionIndex::fromBytes(CntFile(QStringList{Header()} + c.rows + QStringList{QStringLiteral("NACT")})),
                                customers, table);
        EXPECT_EQ(customers, c.customers);
        ASSERT_EQ(table.size(), 14u);
        EXPECT_TRUE(table[0].Feature.isEmpty());
        EXPECT_TRUE(table[0].Counts[0].isEmpty());
    }
}

TEST(GetCNTFormat, failsOnAMatrixWithoutCustomerRows) {
    // Zero customers would load every count as 0, a system without telephones.
    for (const QStringList &lines : {QStringList{Header(), QStringLiteral("NACT")}, QStringList{QStringLiteral("NACT")}}) {
        // Starts at -1 so that the 0 checked below is known to have been written by the reader.
        // The count is stored before the error is raised.
        int16_t customers = -1;
        std::vector<tSetCount> table;
        QString text;
        EXPECT_EQ(testsupport::FailureOf([&] { modFBPRls::GetCNTFormat(SectionIndex::fromBytes(CntFile(lines)), customers, table); }, &text),
                  platform::ComponentError::numberOf(comperr::kCntFormat));
        EXPECT_EQ(text, QStringLiteral("CNT matrix (LD 81) holds no customer rows - unable to determine count of telephones equipped"));
        EXPECT_EQ(customers, 0);
    }
}

TEST(GetSetCounts, sumsTheCustomersByColumnLabel) {
    const QStringList nact{QStringLiteral("NACT")};
    {
        SCOPED_TRACE("two customers with 10 in SETS 500 give 20");
        // Customer 0 has 10 in the 500 column and a total of 10; customer 1 has 10, then 2 in the
        // 2500 column, and a total of 12. The sums are 20, 2 and 22, with the totals added like
        // any other column.
        const Counts c(QStringList{Header()} + Block(0, {{"SETS", {10, 0, 10, 0, 0, 0, 0, 0, 0, 0}}}) +
                       Block(1, {{"SETS", {12, 0, 10, 2, 0, 0, 0, 0, 0, 0}}}) + nact);
        ASSERT_EQ(c.failure, 0) << c.text.toStdString();
        EXPECT_EQ(c.customers, 2);
        EXPECT_EQ(c.at(SETS, C500), QStringLiteral("20"));
        EXPECT_EQ(c.at(SETS, C2500), QStringLiteral("2"));
        EXPECT_EQ(c.at(SETS, TOTAL), QStringLiteral("22"));
        for (int r = 0; r < 14; ++r)
            EXPECT_EQ(c.table[static_cast<size_t>(r)].Feature, QString::fromLatin1(kKeys[r]));
        // Both blocks contain a CNAA row, and its presence is what sets the flag.
        EXPECT_TRUE(c.cnaa);
    }
    {
        SCOPED_TRACE("a header without DCS and with another label");
        // Five labels instead of ten: 9999 stands where 2500 normally does, and ISET directly
        // follows it. Reading by position would put the last count in the wrong column.
        const QStringList labels{QStringLiteral("TOTAL"), QStringLiteral("ZT4"), QStringLiteral("500"), QStringLiteral("9999"),
                                 QStringLiteral("ISET")};
        const Counts c(QStringList{Header(labels), Row("ACD", 0, {7, 1, 2, 3, 1}), Row("WRLS", 0, {4, 0, 4, 5, 0})} + nact);
        ASSERT_EQ(c.failure, 0) << c.text.toStdString();
        // Only two rows are printed here, yet all fourteen must hold "0" for the missing column: a
        // column or row that is absent gives zero and not an empty text.
        for (int r = 0; r < 14; ++r)
            EXPECT_EQ(c.at(r, DCS), QStringLiteral("0"));
        EXPECT_EQ(c.at(ACD, ZT4), QStringLiteral("1"));
        EXPECT_EQ(c.at(ACD, C500), QStringLiteral("2"));
        // The fifth printed count reaches index 8 because its label is ISET. The 3 under 9999
        // belongs to no known column and is dropped.
        EXPECT_EQ(c.at(ACD, ISET), QStringLiteral("1"));
        EXPECT_EQ(c.at(ACD, C2500), QStringLiteral("0")) << "the 9999 column is read and ignored";
        EXPECT_EQ(c.at(WRLS, C500), QStringLiteral("4"));
    }
}

TEST(GetSetCounts, worksOutTheVoiceRowFromSetsLessDataWhenItHasNoTotal) {
    // The VCE row is printed with zeros, so each of its columns becomes SETS less DTA: the total
    // 50 - 8 = 42, 500 is 20 - 0 = 20, 2500 is 0 - 2 = -2 and 8400 is 30 - 6 = 24. A negative
    // difference is kept and not raised to 0.
    const Counts c(QStringList{Header()} +
                   Block(0, {{"SETS", {50, 0, 20, 0, 30, 0, 0, 0, 0, 0}}, {"DTA", {8, 0, 0, 2, 6, 0, 0, 0, 0, 0}}}) +
                   QStringList{QStringLiteral("NACT")});
    ASSERT_EQ(c.failure, 0) << c.text.toStdString();
    EXPECT_EQ(c.at(VCE, TOTAL), QStringLiteral("42"));
    EXPECT_EQ(c.at(VCE, C500), QStringLiteral("20"));
    EXPECT_EQ(c.at(VCE, C2500), QStringLiteral("-2"));
    EXPECT_EQ(c.at(VCE, C8400), QStringLiteral("24"));
    // A VCE row with a total stays as read.
    const Counts read(QStringList{Header()} + Block(0, {{"SETS", {50, 0, 50, 0, 0, 0, 0, 0, 0, 0}}, {"VCE", {3, 3, 0, 0, 0, 0, 0, 0, 0, 0}}}) +
                      QStringList{QStringLiteral("NACT")});
    EXPECT_EQ(read.at(VCE, TOTAL), QStringLiteral("3"));
    EXPECT_EQ(read.at(VCE, C500), QStringLiteral("0"));
}

TEST(GetSetCounts, aRowKeyMatchingNoRowEndsTheBlock) {
    // Customer 0's block ends at the unknown key: its remaining lines are read as customer 1's
    // block, and customer 1's own lines after the first fourteen are never read.
    QStringList rows = Block(0, {{"ACD", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}});
    // Placed after ACD and SETS, so the ACD count of 1 has been read by then. Its own 100s belong
    // to no row and must not reach the ACD total.
    rows.insert(2, Row("XXXX", 0, {100, 100, 0, 0, 0, 0, 0, 0, 0, 0}));
    rows += Block(1, {{"VSIT", {9, 9, 0, 0, 0, 0, 0, 0, 0, 0}}});
    const Counts c(QStringList{Header()} + rows + QStringList{QStringLiteral("NACT")});
    ASSERT_EQ(c.failure, 0) << c.text.toStdString();
    EXPECT_EQ(c.customers, 2);
    EXPECT_EQ(c.at(ACD, TOTAL), QStringLiteral("1"));
    EXPECT_EQ(c.at(VSIT, TOTAL), QStringLiteral("0")) << "customer 1's VSIT row was the 15th line of its block";
}

TEST(GetSetCounts, aCnaaRowSetsTheFlagEvenWithCountsOf0) {
    // Every count in the CNAA row is 0, so the flag can only come from the key. The total alone
    // could not tell a system with the row from one without it.
    const Counts c(QStringList{Header()} + Block(0) + QStringList{QStringLiteral("NACT")});
    ASSERT_EQ(c.failure, 0);
    EXPECT_TRUE(c.cnaa);
    EXPECT_EQ(c.at(CNAA, TOTAL), QStringLiteral("0"));
}

TEST(GetSetCounts, aShortRowGivesNothingToTheColumnsItLacks) {
    // The row's numbers end at the 500 column: the 2500 to ISET columns get nothing from it (its
    // last number once added to every later column).
    const Counts c(QStringList{Header(), Row("ACD", 0, {0}), Row("SETS", 0, {30, 0, 20})} + QStringList{QStringLiteral("NACT")});
    ASSERT_EQ(c.failure, 0) << c.text.toStdString();
    EXPECT_EQ(c.at(SETS, TOTAL), QStringLiteral("30"));
    EXPECT_EQ(c.at(SETS, C500), QStringLiteral("20"));
    for (int column : {C2500, C8400, DCS, ISET})
        EXPECT_EQ(c.at(SETS, column), QStringLiteral("0")) << column;
}

// A SETS row whose 500 column holds the count text given (TOTAL and ZT4 0 before it, nothing after it).
QString SetsRow(int customer, const QString &count) {
    // The count is passed as text so that fractions and oversized values can be written. The blank
    // in front of it keeps a value wider than six characters, such as 99999999999, from running
    // into the ZT4 count of 0.
    return QStringLiteral("SETS ") + QString::number(customer).rightJustified(5) + QString(14, u' ') +
           QStringLiteral("CNT     0     0 ") + count.rightJustified(6);
}

// The count matrix is Integer: each sum over the customers is taken to the nearest whole number (a
// half to the even neighbour) as it is stored, and a sum beyond 32767 stops the reader with
// "Overflow" under its own number.
TEST(GetSetCounts, sumsCountsAsIntegersRoundingHalvesToEvenAndOverflowingBeyond32767) {
    // Rounding happens on each store, not once at the end: 0.5 and 0.5 give 0, because 0.5 is
    // stored as 0 and 0 + 0.5 becomes 0 again. The limit is tested after rounding: 32767.4 becomes
    // 32767 and fits, while 32767.5 goes to its even neighbour 32768 and overflows. Two customers
    // can overflow together although each count fits, as with 20000 + 12768 = 32768.
    const struct {
        const char *first, *second;  // the 500 count of customer 0 and of customer 1 (nullptr: one customer)
        const char *sum;             // nullptr: Overflow
    } cases[] = {
        {"32767", nullptr, "32767"},
        {"32768", nullptr, nullptr},
        {"40000", nullptr, nullptr},
        {"99999999999", nullptr, nullptr},
        {"20000", "12767", "32767"},
        {"20000", "12768", nullptr},
        {"1.5", nullptr, "2"},
        {"2.5", nullptr, "2"},
        {"0.5", nullptr, "0"},
        {"1.5", "1.5", "4"},  // 1.5 is stored as 2, then 2 + 1.5 = 3.5 as 4
        {"0.5", "0.5", "0"},
        {"2.4999", nullptr, "2"},
        {"32767.4", nullptr, "32767"},
        {"32767.5", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + (c.second ? std::string(" + ") + c.second : std::string()));
        // An ACD row of zeros opens each customer's block, so that the SETS row under test stands
        // in its usual place behind it.
        QStringList lines{Header(), Row("ACD", 0, {0}), SetsRow(0, QString::fromLatin1(c.first))};
        if (c.second)
            lines << Row("ACD", 1, {0}) << SetsRow(1, QString::fromLatin1(c.second));
        const Counts counts(lines + QStringList{QStringLiteral("NACT")});
        if (c.sum) {
            ASSERT_EQ(counts.failure, 0) << counts.text.toStdString();
            EXPECT_EQ(counts.at(SETS, C500), QString::fromLatin1(c.sum));
        } else {
            EXPECT_EQ(counts.failure, platform::ComponentError::numberOf(comperr::kSetCounts));
            // The number is that of GetSetCounts, while the text is the run time's own for an
            // overflow.
            EXPECT_EQ(counts.text, platform::VbError::standardText(platform::vberr::kOverflow));
        }
    }
}

TEST(SetCountReaders, failWithTheirOwnNumberAndCloseTheFile) {
    using Reader = std::function<void(const SectionIndex &)>;
    // The three readers take different arguments. Wrapping them in one signature lets a single
    // loop test the number, the text and the closed file for all of them.
    const Reader check = [](const SectionIndex &index) { modFBPRls::CheckCNTMatrix(index); };
    const Reader format = [](const SectionIndex &index) {
        int16_t customers = 0;
        std::vector<tSetCount> table;
        modFBPRls::GetCNTFormat(index, customers, table);
    };
    const Reader counts = [](const SectionIndex &index) {
        std::vector<tSetCount> table;
        bool cnaa = false;
        // Called without GetCNTFormat, with one customer and an empty table, so the failures seen
        // here come from GetSetCounts alone.
        modFBPRls::GetSetCounts(index, 1, table, cnaa);
    };
    // A well-formed file with a section of another kind, so the search has a marker to pass over
    // before it gives up.
    const QByteArray noMarker("***ISMEXTRACT##PWR***\r\nTYPE PWR\r\n***ISMEXTRACT##\r\nend\r\n");
    struct Case {
        const char *name;
        Reader reader;
        int code;
        QByteArray file;
        QString text;  // empty: the run time's text, not checked
    };
    // A missing marker is named in the reader's own words, each reader with its own ending. The
    // last two cases fail while reading and keep the run time's text: without a header there are
    // no column labels to use, and a file that stops after one row ends before the customer's
    // block is complete.
    const std::vector<Case> cases = {
        {"check: no marker", check, comperr::kCheckCntMatrix, noMarker,
         QStringLiteral("***ISMEXTRACT##CNT*** not found - unable repair CNT Matrix")},
        {"format: no marker", format, comperr::kCntFormat, noMarker,
         QStringLiteral("***ISMEXTRACT##CNT*** not found - unable to determine CFN Matrix format / Number of users")},
        {"counts: no marker", counts, comperr::kSetCounts, noMarker,
         QStringLiteral("***ISMEXTRACT##CNT*** not found - unable to determine count of telephones equipped")},
        {"counts: no header", counts, comperr::kSetCounts, CntFile({QStringLiteral("NACT")}),
         platform::VbError::standardText(platform::vberr::kSubscriptOutOfRange)},
        {"counts: the block runs past the end of the file", counts, comperr::kSetCounts,
         QByteArray("***ISMEXTRACT##CNT***\r\n") + Header().toLatin1() + "\r\n" + Row("ACD", 0, {0}).toLatin1() + "\r\n",
         platform::VbError::standardText(platform::vberr::kInputPastEndOfFile)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, c.file);
        const SectionIndex index(path);
        // Taken after the index has been built from the file, so only descriptors opened by the
        // reader can make a difference.
        const int before = OpenDescriptors();
        QString text;
        EXPECT_EQ(testsupport::FailureOf([&] { c.reader(index); }, &text), platform::ComponentError::numberOf(c.code));
        // An empty expected text is the start of every text, so a case that leaves it empty checks
        // the number alone.
        EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
        EXPECT_EQ(OpenDescriptors(), before) << "a file left open";
    }
}

// ---- CheckMultipleCustomers ----

std::vector<tSetCount> Table(const std::map<int, std::array<int, 10>> &rows) {
    // Builds the loaded table directly, without a LOG file, for the functions that work on counts
    // already read. The ten numbers are in the order of Counts, with TOTAL last, unlike the rows
    // given to Block. Cells that are not given hold "0" and not an empty text.
    std::vector<tSetCount> table(14);
    for (int r = 0; r < 14; ++r) {
        table[static_cast<size_t>(r)].Feature = QString::fromLatin1(kKeys[r]);
        table[static_cast<size_t>(r)].Counts.fill(QStringLiteral("0"));
    }
    for (const auto &[r, counts] : rows)
        for (int c = 0; c < 10; ++c)
            table[static_cast<size_t>(r)].Counts[static_cast<size_t>(c)] = QString::number(counts[static_cast<size_t>(c)]);
    return table;
}

TEST(CheckMultipleCustomers, stopsMultiCustomerSystemsWithDcsCountsFrom25ToBelow25_4) {
    const QString text = QStringLiteral(
        "ERROR: Multiple customers configuration identified. Trelvane cannot calculate the Wireless and Wireless "
        "Visitors ISM from this LOG file. \rPlease, contact your Regional Kalvor Networks Culmeray Support contact");
    // Three DCS sets in column 7, repeated in the total in column 9. The second table holds the
    // same counts in the VSIT row, so only the row differs between the two.
    const std::map<int, std::array<int, 10>> wrlsDcs{{WRLS, {0, 0, 0, 0, 0, 0, 0, 3, 0, 3}}};
    const std::map<int, std::array<int, 10>> vsitDcs{{VSIT, {0, 0, 0, 0, 0, 0, 0, 3, 0, 3}}};
    struct Case {
        const char *name;
        std::map<int, std::array<int, 10>> rows;
        int customers;
        const char *release;
        bool fails;
    };
    // All conditions must hold together: more than one customer, a DCS count in the WRLS row, and
    // a release from 25.00 up to but not including 25.40. Each passing case breaks one of them.
    // The same DCS count in VSIT does not stop the load.
    const std::vector<Case> cases = {
        {"25.00, two customers, DCS in WRLS", wrlsDcs, 2, "25.00", true},
        {"25.30", wrlsDcs, 3, "25.30", true},
        {"25.40 never", wrlsDcs, 2, "25.40", false},
        {"24.99", wrlsDcs, 2, "24.99", false},
        {"one customer never", wrlsDcs, 1, "25.00", false},
        {"DCS only in VSIT", vsitDcs, 2, "25.00", false},
        {"no DCS", {}, 2, "25.00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const int failure = testsupport::FailureOf(
            [&] { modFBPRls::CheckMultipleCustomers(Table(c.rows), c.customers, QString::fromLatin1(c.release)); }, &error);
        EXPECT_EQ(failure, c.fails ? platform::ComponentError::numberOf(comperr::kMultipleCustomers) : 0);
        EXPECT_EQ(error, c.fails ? text : QString());
    }
}

// ---- ComputeSetTotals ----

TEST(ComputeSetTotals, derivesEachTotalByItsFormula) {
    // Each row's counts are distinct powers so a wrong term shows in the total.
    //              ZT4   500  2500  8400  5270  7400  6500    DCS  ISET  TOTAL
    LoadState state;
    // Digital voice sets are the ZT4, 8400, 5270, 7400 and 6500 columns of VCE, 31000, less the
    // same columns of ACD, 31. Analogue sets are 500 and 2500 of SETS, 300, less the AGTA total of
    // 5 and the WRLS 500 and 2500 counts of 30, which leaves 265. The class sets add the CNUA,
    // CNUS and CNAA totals: 100 + 20 + 3 = 123.
    state.sets.gaSetCounts = Table({
        {0 /*ACD*/,   {1,    0,    0,    2,    4,    8,    16,   0,    32,   63}},
        {1 /*SETS*/,  {0,    100,  200,  0,    0,    0,    0,    0,    0,    300}},
        {3 /*VCE*/,   {1000, 0,    0,    2000, 4000, 8000, 16000, 0,   512,  31512}},
        {4 /*AGTA*/,  {0,    5,    0,    0,    0,    0,    0,    0,    0,    5}},
        {5 /*WRLS*/,  {0,    10,   20,   0,    0,    0,    0,    7,    0,    37}},
        {6 /*VMA*/,   {0,    0,    0,    0,    0,    0,    0,    0,    0,    11}},
        {7 /*MMA*/,   {0,    0,    0,    0,    0,    0,    0,    0,    0,    13}},
        {10 /*CNUA*/, {0,    0,    0,    0,    0,    0,    0,    0,    0,    100}},
        {11 /*CNUS*/, {0,    0,    0,    0,    0,    0,    0,    0,    0,    20}},
        {12 /*CNAA*/, {0,    0,    0,    0,    0,    0,    0,    0,    0,    3}},
        {13 /*VSIT*/, {0,    0,    0,    0,    0,    0,    0,    0,    0,    17}},
    });
    LoadContext context;
    // The flag for the patch warning is on and there are IP sets, but the state names no release
    // and no operation, so no warning may be recorded.
    modFBPRls::ComputeSetTotals(state, true, context);
    // A reference into the state, so after the second calculation below it shows the new totals
    // without being fetched again.
    const SetsIsm &s = state.sets;
    EXPECT_EQ(s.giDigitalVoiceSets, 31000 - 31);
    EXPECT_EQ(s.giAcdDigitalSets, 31);
    EXPECT_EQ(s.giMailAgents, 11);
    EXPECT_EQ(s.giPilotAgents, 13);
    EXPECT_EQ(s.giAnalogueSets, 100 + 200 - 5 - 10 - 20);
    EXPECT_EQ(s.giAcdAnalogueSets, 5);
    EXPECT_EQ(s.giAnalogueWirelessSets, 30);
    EXPECT_EQ(s.giClassSets, 123);
    EXPECT_EQ(s.giWirelessVisitors, 17);
    EXPECT_EQ(s.giDcsWirelessSets, 7);
    // IP sets are taken from the ISET column of VCE alone. The 32 ACD IP sets are reported
    // separately and are not subtracted, unlike the ACD digital sets above.
    EXPECT_EQ(s.giIpSets, 512);
    EXPECT_EQ(s.giAcdIpSets, 32);
    EXPECT_TRUE(context.errors().isEmpty());

    // Differences are not bounded; totals above 32767 hold.
    state.sets.gaSetCounts = Table({{1, {0, 10, 0, 0, 0, 0, 0, 0, 0, 10}}, {4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 25}},
                                    {3, {0, 0, 0, 40000, 0, 0, 0, 0, 0, 40000}}});
    modFBPRls::ComputeSetTotals(state, true, context);
    // 10 analogue sets less 25 agents give -15, which is passed on as it is. The 40000 below is
    // more than a 16-bit number can hold, so the totals need a wider type.
    EXPECT_EQ(s.giAnalogueSets, -15);
    EXPECT_EQ(s.giDigitalVoiceSets, 40000);
}

TEST(ComputeSetTotals, warnsOfTheIpSetPatchesOnTwoReleasesOfAnUpgrade) {
    const QString warning = QStringLiteral("WARNING: IP Set configuration requires patches QPTR71855/78843 and QPTR78204 installed");
    struct Case {
        const char *name;
        const char *release;
        const char *operation;
        int ipSets;
        bool show;
        bool warns;
    };
    // The warning needs all four: the flag on, release 25.15 or 25.30, an upgrade, and at least
    // one IP set. Each of the last four cases takes one away. The word "Upgrade" is compared with
    // its capital letter, so "upgrade to 25.40" does not count as one.
    const std::vector<Case> cases = {
        {"25.30 upgrade with IP sets", "25.30", "Upgrade to 25.40", 4, true, true},
        {"25.15", "25.15", "Upgrade to 25.40", 1, true, true},
        {"the flag off", "25.30", "Upgrade to 25.40", 4, false, false},
        {"another release", "25.40", "Upgrade to 25.40", 4, true, false},
        {"no IP sets", "25.30", "Upgrade to 25.40", 0, true, false},
        {"not an upgrade", "25.30", "upgrade to 25.40", 4, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState state;
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.identity.gsReleaseIssue = QString::fromLatin1(c.release);
        state.control.gsOperationDescription = QString::fromLatin1(c.operation);
        // Row 3 is VCE and column 8 is ISET, the cell the number of IP sets comes from. The total
        // carries the same value.
        state.sets.gaSetCounts = Table({{3, {0, 0, 0, 0, 0, 0, 0, 0, c.ipSets, c.ipSets}}});
        LoadContext context;
        testsupport::ScriptedPrompter prompter;
        // An answer is queued only where the box is expected, and it has to be there before the
        // calculation shows it.
        if (c.warns)
            prompter.answer(platform::Answer::OK, QStringLiteral("QPTR71855/78843"));
        modFBPRls::ComputeSetTotals(state, c.show, context);
        // The recorded warning and the box are separate results with different wording. In the
        // quiet cases the list of errors must be empty as well.
        EXPECT_EQ(context.errors(), c.warns ? QStringList{warning} : QStringList{});
        if (c.warns) {
            // Must stop the test when it fails, because the next line takes the first message.
            ASSERT_EQ(prompter.messages().size(), 1u);
            const platform::MessageRequest box = prompter.messages()[0];
            EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1 - IP Set configuration"));
            EXPECT_EQ(box.text, QStringLiteral("Please check patches QPTR71855/78843 and QPTR 78204 are installed on the "
                                               "Quorvel1\rThis will ensure accurate ISM calculation"));
            EXPECT_EQ(box.icon, platform::Icon::Exclamation);
            EXPECT_EQ(box.buttons, platform::Buttons::OK);
        }
    }
}

// ---- the generated captures ----

// The counts a description's matrix holds, per row key and label, summed over its customers.
std::map<QString, std::array<qint64, 10>> ExpectedCounts(const loggen::SystemDescription &d) {
    // Description columns: ZT4 500 2500 8400 5270 7400 6500 DCS ISET; Counts positions the same, TOTAL at 9.
    std::map<QString, std::array<qint64, 10>> sums;
    // Every key gets a row of zeros first, so a row the description leaves out is still compared,
    // as zeros.
    for (const char *key : kKeys)
        sums[QString::fromLatin1(key)] = {};
    for (const loggen::CntRow &row : d.counts) {
        // A reference to the sum for the key, so rows of a second customer with the same key are
        // added to those of the first.
        std::array<qint64, 10> &s = sums[row.key];
        qint64 total = 0;
        for (int c = 0; c < loggen::kCntTypeColumns; ++c) {
            s[static_cast<size_t>(c)] += row.counts[static_cast<size_t>(c)];
            total += row.counts[static_cast<size_t>(c)];
        }
        // A description may print a total that differs from the sum of its row. The printed value
        // is what the reader sees, so it takes the place of the sum when it is given.
        s[9] += row.totalOverride.value_or(static_cast<int>(total));
    }
    // Repeats the reader's rule for a VCE row without a total. It runs after all customers have
    // been added, because the rule depends on the summed total, and it covers the TOTAL column
    // too.
    if (sums[QStringLiteral("VCE")][9] == 0)
        for (size_t c = 0; c < 10; ++c)
            sums[QStringLiteral("VCE")][c] = sums[QStringLiteral("SETS")][c] - sums[QStringLiteral("DTA")][c];
    return sums;
}

TEST(SetCountReaders, readTheCountsEachGeneratedCaptureDescribes) {
    // The second customer's columns follow the description, without TOTAL: 500 is position 1, 8400
    // is position 3 and DCS is position 7. Its 20000 sets show that counts of this size are added
    // to the first customer's and still fit the matrix.
    const QMap<QString, std::array<int, loggen::kCntTypeColumns>> second{
        {QStringLiteral("SETS"), {0, 5, 0, 20000, 0, 0, 0, 0, 0}},
        {QStringLiteral("VCE"), {0, 0, 0, 20000, 0, 0, 0, 0, 0}},
        {QStringLiteral("WRLS"), {0, 5, 0, 0, 0, 0, 0, 2, 0}},
        {QStringLiteral("VSIT"), {0, 3, 0, 0, 0, 0, 0, 0, 0}}};
    const struct {
        const char *name;
        loggen::SystemDescription system;
        bool twoCustomers;
        int customers;
    } variants[] = {{"small system", loggen::SmallSystem(), false, 1},
                    {"large system", loggen::LargeSystem(), false, 1},
                    {"small system, two customers", loggen::SmallSystem(), true, 2},
                    {"large system, two customers", loggen::LargeSystem(), true, 2}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name);
        // A copy, because AddCustomer changes the description. The expected counts and the capture
        // are both made from it afterwards, so they describe the same system.
        loggen::SystemDescription d = v.system;
        if (v.twoCustomers)
            loggen::AddCustomer(d, 1, second);
        const auto expected = ExpectedCounts(d);
        const SectionIndex index = SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(d)));
        LoadState state;
        LoadContext context;
        // The steps run in the order they depend on each other: the matrix is tested, the
        // customers are counted and the table sized, the counts are summed, and the totals are
        // worked out from the table. All but the test pass their results on through the state.
        modFBPRls::CheckCNTMatrix(index);
        modFBPRls::GetCNTFormat(index, state.identity.giCustomers, state.sets.gaSetCounts);
        EXPECT_EQ(state.identity.giCustomers, v.customers);
        modFBPRls::GetSetCounts(index, state.identity.giCustomers, state.sets.gaSetCounts, state.control.gbCnaaFound);
        ASSERT_EQ(state.sets.gaSetCounts.size(), 14u);
        for (const tSetCount &row : state.sets.gaSetCounts) {
            // Looked up by the name the reader stored, so a row filed under the wrong key is
            // compared with the wrong counts and fails. An unknown name throws.
            const std::array<qint64, 10> &e = expected.at(row.Feature);
            for (size_t c = 0; c < 10; ++c)
                EXPECT_EQ(row.Counts[c], QString::number(e[c])) << row.Feature.toStdString() << " " << c;
        }
        EXPECT_TRUE(state.control.gbCnaaFound);
        modFBPRls::ComputeSetTotals(state, true, context);
        // Reads the expected sums by key and column. The totals below are worked out from these
        // and not from the loaded table, so an error in reading cannot cancel itself out.
        const auto at = [&](const char *key, size_t c) { return expected.at(QString::fromLatin1(key))[c]; };
        EXPECT_EQ(state.sets.giIpSets, at("VCE", ISET));
        // Columns 4, 5 and 6 are 5270, 7400 and 6500. The ACD sets are taken off the voice sets
        // column by column, as they are reported in a total of their own.
        EXPECT_EQ(state.sets.giDigitalVoiceSets, at("VCE", ZT4) + at("VCE", C8400) + at("VCE", 4) + at("VCE", 5) +
                                                     at("VCE", 6) - at("ACD", ZT4) - at("ACD", C8400) - at("ACD", 4) -
                                                     at("ACD", 5) - at("ACD", 6));
        EXPECT_EQ(state.sets.giAnalogueSets,
                  at("SETS", C500) + at("SETS", C2500) - at("AGTA", TOTAL) - at("WRLS", C500) - at("WRLS", C2500));
        EXPECT_EQ(state.sets.giWirelessVisitors, at("VSIT", TOTAL));
        EXPECT_EQ(state.sets.giDcsWirelessSets, at("WRLS", DCS));
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

TEST(SetCountReaders, aGeneratedMatrixWithWrappedRowsIsCountedAndStopsTheMatrixTest) {
    loggen::SystemDescription d = loggen::LargeSystem();
    loggen::AddCustomer(d, 1, {{QStringLiteral("SETS"), {0, 5, 0, 0, 0, 0, 0, 0, 0}}});
    // Each row is broken after four counts. The two readers treat this differently: GetCNTFormat
    // joins the pieces and still finds both customers, while CheckCNTMatrix sees lines much
    // shorter than the longest and fails. In a load the test comes first, so such a matrix is
    // stopped before it is counted.
    d.cntWrapAfter = 4;
    const SectionIndex index = SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(d)));
    int16_t customers = 0;
    std::vector<tSetCount> table;
    modFBPRls::GetCNTFormat(index, customers, table);
    EXPECT_EQ(customers, 2);
    EXPECT_EQ(testsupport::FailureOf([&] { modFBPRls::CheckCNTMatrix(index); }),
              platform::ComponentError::numberOf(comperr::kCheckCntMatrix));
}

}  // namespace
