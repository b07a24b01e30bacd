// The raw SLT and CNT tables cut out of the LOG working copy for the Summary Report, and the
// "Existing Switch Data" block that shows them.
#include "SampleLoad.h"
#include "SummaryTestBase.h"

#include <gtest/gtest.h>

namespace {

// Extract() puts this RTF run once, before the first row, so the later rows of a table are
// compared without it.
const char *kPrefix = "\\ql\\plain\\f0\\fs20 ";

// The tests either ask for one table directly through slt() and cnt(), which return the raw
// extract text, or write the whole summary and look at the block around it. Both ways read the
// same file, work_.
class SwitchDataExtractsTest : public reporttest::SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        // The ISM objects exist only after the base SetUp. With their rules switched off,
        // writeSummary() depends on no output rules here.
        skipIsmRules();
        work_ = dir_.filePath(QStringLiteral("work.log"));
        state_.control.gLoadRequest.WorkFile = work_;
    }
    // Every line gets CR LF, the last one too, so a final "" writes an empty line at the end of
    // the log.
    void writeLog(std::initializer_list<const char *> lines) {
        QByteArray bytes;
        for (const char *l : lines)
            bytes += QByteArray(l) + "\r\n";
        testsupport::WriteBytes(work_, bytes);
    }
    QString slt() {
        modReport::ReportContext c = context();
        return modReport::GetSLTExtract(work_, c);
    }
    QString cnt() {
        modReport::ReportContext c = context();
        return modReport::GetCNTExtract(work_, c);
    }
    // The prefix and the rows, each ended by "\par" and CR LF.
    static QString Extract(std::initializer_list<const char *> rows) {
        QString out = QString::fromLatin1(kPrefix);
        for (const char *r : rows)
            out += QString::fromLatin1(r) + QStringLiteral("\\par\r\n");
        return out;
    }
    QString work_;
};

// The start line is found in lower case and with three blanks ("req   slt"). Blanks at both ends
// go before the last character is judged, so the TNS row counts as ending in 0, while the headings
// and the CUSTOMER NAMES row end in letters and drop out. "TID 1" and the AFTER row end in digits
// too, but stand outside the table. PATH\{X} comes back with its backslash and braces escaped for
// RTF.
TEST_F(SwitchDataExtractsTest, sltRowsAreTheTrimmedLinesEndingInADigit) {
    writeLog({"***ISMEXTRACT##TID***", "TID 1", "***ISMEXTRACT##SLT***", ">LD 22", "req   slt", "  ISM PARAMETERS",
              "  TYPE             LIMIT    USED", "  TNS              2500     100  ", "1234    5678",
              "  CUSTOMER NAMES    ABC    DEF", "  PATH\\{X}          4    2", "REQ", "***ISMEXTRACT##CNT***",
              "  AFTER             9    9"});
    EXPECT_EQ(slt(), Extract({"TNS              2500     100", "1234    5678", "PATH\\\\\\{X\\}          4    2"}));
    EXPECT_TRUE(prompter_.messages().empty());
}

// Unlike "REQ SLT", the FEAT CUST start line is itself a row of the extract. Only a gap of at
// least ten blanks is shortened: the three blanks in "DSET   4" and the four after the 0 of CNAA
// stay as they are.
TEST_F(SwitchDataExtractsTest, cntLinesCloseUpTheirFirstGapOfTenBlanks) {
    auto gap = [](int n) { return std::string(static_cast<size_t>(n), ' '); };
    const std::string vma = "  VMA" + gap(10) + "12";
    const std::string cnaa = "  CNAA" + gap(12) + "0    12";
    const std::string dset = "  DSET   4" + gap(11) + "9";
    const std::string start = "FEAT   CUST" + gap(10) + "TOTAL";
    writeLog({"***ISMEXTRACT##CNT***", ">LD 81", "REQ CNT", start.c_str(), vma.c_str(), cnaa.c_str(), dset.c_str(),
              "  BLANK LINE FOLLOWS", ""});
    // Ten blanks close up entirely, twelve keep two, eleven one; a table at the end of the file is
    // read to its end.
    EXPECT_EQ(cnt(), Extract({"FEAT   CUSTTOTAL", "VMA12", "CNAA  0    12", "DSET   4 9"}));
    EXPECT_TRUE(prompter_.messages().empty());
}

TEST_F(SwitchDataExtractsTest, aMissingSectionOrStartLineGivesOneMessageAndNothing) {
    struct Case {
        const char *name;
        std::initializer_list<const char *> log;
        bool cnt;
    };
    // The lists are given in braces inside this initializer, so the arrays behind them live as
    // long as cases does.
    const Case cases[] = {
        {"no CNT section", {"***ISMEXTRACT##SLT***", "REQ SLT", "  TNS     1"}, true},
        {"no SLT start line", {"***ISMEXTRACT##SLT***", "REQ ISS", "  TNS     1"}, false},
        {"start line last", {"***ISMEXTRACT##CNT***", "x", "FEAT CUST"}, true},
        {"no file", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go, or the last case would still find one. An empty
        // list means no file at all, not an empty file.
        QFile::remove(work_);
        if (c.log.size() > 0)
            writeLog(c.log);
        const QString table = c.cnt ? QStringLiteral("CNT") : QStringLiteral("SLT");
        const QString text = QStringLiteral("Trelvane is unable to include %1 table in Summary report").arg(table);
        prompter_.answer(platform::Answer::OK, text);
        // The prompter keeps its messages over all the cases, so each case counts from where the
        // last one ended.
        const size_t before = prompter_.messages().size();
        EXPECT_EQ(c.cnt ? cnt() : slt(), QString());
        ASSERT_EQ(prompter_.messages().size(), before + 1);
        EXPECT_EQ(prompter_.messages().back().text, text);
        EXPECT_EQ(prompter_.messages().back().icon, platform::Icon::Exclamation);
    }
}

TEST_F(SwitchDataExtractsTest, theSwitchDataBlockShowsBothTablesWhenTicked) {
    // The log has no CNT section, so the block must show one filled and one empty table, with one
    // message for the missing one.
    writeLog({"***ISMEXTRACT##SLT***", "REQ SLT", "  TNS      2500     100", "***ISMEXTRACT##END***", "x"});
    screen_.values.chkViewRawData = true;
    prompter_.answer(platform::Answer::OK, QStringLiteral("Trelvane is unable to include CNT table in Summary report"));
    ASSERT_TRUE(writeSummary());
    EXPECT_EQ(prompter_.messages().size(), 1u);
    const QStringList all = lines();
    const qsizetype at = all.indexOf(QStringLiteral("Existing Switch Data\\par"));
    ASSERT_GT(at, 0);
    // Thirteen lines are expected but up to fourteen are taken, so a line after the closing one
    // would fail the comparison. The empty string after the TNS row comes from the CR LF that ends
    // the extract; the one after "LD 81 CNT:" is the empty extract itself.
    EXPECT_EQ(all.mid(at, 14), reporttest::L({"Existing Switch Data\\par", "\\par", "\\pard\\ql\\plain\\f1\\b1\\fs20",
                                              "LD 22 SLT:\\par", "\\ql\\plain\\f0\\fs20 TNS      2500     100\\par", "", "\\par",
                                              "\\pard\\ql\\plain\\f1\\b1\\fs20", "LD 81 CNT:\\par", "", "\\par",
                                              "\\pard\\plain\\ql\\plain\\f0\\fs20",
                                              "\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }"}));
}

// The tables as the prepared working copy of a generated capture holds them.
TEST_F(SwitchDataExtractsTest, aPreparedSampleGivesBothTables) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    state_.env.gsEngCodeDbPath = delivered(refdata::EngCodeDbFile());
    // The load needs both database paths set before it. The working copy's path is read from the
    // load request afterwards, in place of the one SetUp put there.
    reporttest::LoadSample(state_, loggen::SmallSystem(), dir_.path(), QStringLiteral("/logs/small.log"));
    const QString work = state_.control.gLoadRequest.WorkFile;
    modReport::ReportContext c = context();
    const QStringList slt = modReport::GetSLTExtract(work, c).split(QStringLiteral("\\par\r\n"));
    const QStringList cnt = modReport::GetCNTExtract(work, c).split(QStringLiteral("\\par\r\n"));
    EXPECT_TRUE(prompter_.messages().empty());
    ASSERT_GT(slt.size(), 5);
    EXPECT_TRUE(slt.first().startsWith(QStringLiteral("\\ql\\plain\\f0\\fs20 TNS "))) << slt.first().toStdString();
    EXPECT_TRUE(slt.first().contains(u"    LEFT ")) << slt.first().toStdString();
    ASSERT_GT(cnt.size(), 5);
    EXPECT_TRUE(cnt.first().startsWith(QStringLiteral("\\ql\\plain\\f0\\fs20 FEAT CUST"))) << cnt.first().toStdString();
    EXPECT_TRUE(cnt.at(1).startsWith(u"ACD")) << cnt.at(1).toStdString();
    // Each row ends with the separator used for the split, so the last piece is empty when the
    // table ends with a complete row.
    EXPECT_EQ(slt.last(), QString());
    EXPECT_EQ(cnt.last(), QString());
}

}  // namespace
