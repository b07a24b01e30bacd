// The package list reader: numbered lines from release 18 on, mnemonics looked up up to release
// 17, the ends of the list, the box and warning for unknown mnemonics, the progress bar, the
// generated samples and the failures.
#include "analysis/PackageList.h"

#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"

#include <QDir>

#include <vector>

using namespace readertest;

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

using List = std::vector<int16_t>;
using analysis::SectionIndex;

// The component's own code is converted once to the number that FailureOf reports, so the failure
// tests can compare the two directly.
const int kError209 = platform::ComponentError::numberOf(platform::comperr::kFeatureList);

using Texts = std::vector<const char *>;

// Turns the literals of a case into the list the builders below take. An empty case gives an empty
// list, which the expectations for unknown mnemonics rely on.
QStringList Lines(const Texts &texts) {
    QStringList lines;
    for (const char *text : texts)
        lines << QString::fromLatin1(text);
    return lines;
}

// A prepared file: the lines, each ended by CR LF.
QByteArray Prepared(const QStringList &lines) {
    // The last line gets its CR LF as well. In the tests below "the file's last line" therefore
    // means the last line with text, not an empty one after it.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A prepared file whose PKG section holds the lines, followed by the CFN section and the end of
// the file, as the commenting leaves them.
QByteArray WithPkgSection(const QStringList &pkgLines) {
    // The SLT section in front carries a REQ line of its own, so a scan that did not begin at the
    // PKG marker would meet a prompt too early. The trailer keeps the end marker from being the
    // file's last line.
    return Prepared(QStringList{QStringLiteral("***ISMEXTRACT##SLT***"), QStringLiteral("REQ  SLT"),
                                QStringLiteral("REQ  PRT"), QStringLiteral("***ISMEXTRACT##PKG***"),
                                QStringLiteral("TYPE PKG")} +
                    pkgLines +
                    QStringList{QStringLiteral("***ISMEXTRACT##CFN***"), QStringLiteral("TYPE CFN"),
                                QStringLiteral("***ISMEXTRACT##"), QStringLiteral("~~~~~~~~~trailer")});
}

// The fixture holds everything GetFeatureList touches: the state it reads the release from and
// writes the lists to, the context that takes warnings and progress, and the prompter that answers
// its box. A test chooses the database, since the default set up here names none.
class PackageListTest : public ReaderTest {
protected:
    // The release is set after resetLogData, the order the tests keep whenever they reset the
    // state between two cases. Release 25 makes reading by number the default; a test for
    // mnemonics has to lower it.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.control.gsTargetRelease = QStringLiteral("25.40");
        state_.resetLogData();
        state_.identity.gsReleaseMajor = QStringLiteral("25");
        // Only the progress callback is supplied; the other two stay empty. Each report is stored
        // as value and maximum, in the order it arrives.
        context_.setFeedback({{}, [this](qint64 value, qint64 maximum) { progress_.emplace_back(value, maximum); }, {}});
    }

    // A database that knows OPTF and SLST for release 25.40 in EUROPE, SUPPL only under its old
    // name, and the numbering of the suffix-08 systems.
    void useMnemonicDatabase() {
        // The rows are chosen so that each table can be told apart by its result. CUSTX is listed
        // for NA only, so a EUROPE system must not find it, yet the X08 table gives it number 2.
        // SLST is 96 in the release's table and absent from X08. SUPPL comes from MULTI_MNE_PKG
        // alone, as 131.
        state_.env.gsMainDbPath = schemaWith(
            QStringLiteral("TLMain61"),
            QStringLiteral("INSERT INTO FEATURES_SETS (RELEASE, TYPE, COUNTRY, PKG_NO, MNE) VALUES "
                           "('25.40', 'LARGE', 'EUROPE', 1, 'OPTF'), ('25.40', 'LARGE', 'EUROPE', 96, 'SLST'), "
                           "('25.40', 'LARGE', 'NA', 2, 'CUSTX');\n"
                           "INSERT INTO MULTI_MNE_PKG VALUES ('SUPPL', 131);\n"
                           "INSERT INTO MULTI_MNE_PKG_X08 VALUES ('OPTF', 1), ('CUSTX', 2);\n"));
    }

    // Runs the reader on bytes in memory, with the fixture's state and context. The result is
    // found in state_.features, and failures leave as exceptions. The default suffix 11 is one
    // that does not take the X08 numbering.
    void read(const QByteArray &prepared, const QString &suffix = QStringLiteral("11")) {
        modFBPRls::GetFeatureList(SectionIndex::fromBytes(prepared), state_, suffix, context_);
    }

    testsupport::ScriptedPrompter prompter_;
    LoadContext context_;
    // Every report since the start of the test or the last clear, oldest first, so an index into
    // it is the number of the report.
    std::vector<std::pair<qint64, qint64>> progress_;
};

// From release 18 on, each line's trailing digits are its package number.
TEST_F(PackageListTest, numberedLinesGiveTheirTrailingNumbers) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    struct Case {
        const char *name;
        Texts lines;
        // The expected list always begins with 0: the reader keeps an entry at index 0, and the
        // packages found start at index 1.
        List packages;
    };
    // The number is the run of digits at the end of the trimmed line, never reaching its first
    // character. "OPTF 1 CUST 2" therefore gives 2 and drops the 1, "42" gives 2, and "7" gives
    // nothing. Any line that starts with REQ closes the list, so "REQUEST 5" adds no 5 and CUST 2
    // after it is not read.
    const std::vector<Case> cases = {
        {"the list up to the prompt", {"OPTF 1", "CUST 2", "SLST 96", "REQ", "SUPP 131"}, {0, 1, 2, 96}},
        {"lines before package 1 are skipped", {"  header 12", "OPTF     1", "CDR      4", "REQ  PRT"}, {0, 1, 4}},
        {"a line without a trailing number adds nothing", {"OPTF 1", "NOPE", "SUPP 131", "REQ  PRT"}, {0, 1, 131}},
        {"two packages on a line give the last", {"OPTF 1 CUST 2", "REQ"}, {0, 2}},
        {"the first character of a line is never a digit of it", {"OPTF 1", "7", "42", "REQ"}, {0, 1, 2}},
        {"blanks around the line are trimmed", {"   OPTF 1   ", "  MSMN 370  ", "   REQ  PRT"}, {0, 1, 370}},
        {"a prompt with text after REQ ends it too", {"OPTF 1", "REQUEST 5", "CUST 2"}, {0, 1}},
        {"without a prompt the next marker ends it", {"OPTF 1", "CUST 2"}, {0, 1, 2}},
        {"OPTF inside a line opens the list", {"XOPTFX 1", "CUST 2", "REQ"}, {0, 1, 2}},
        {"a number with leading zeros", {"OPTF 001", "CUST 0002", "REQ"}, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The state is not reset between the cases, so comparing the whole list also shows that
        // each read begins a new one and does not append to the last.
        read(WithPkgSection(Lines(c.lines)));
        EXPECT_EQ(state_.features.gaPackages, c.packages);
        // The list of unknown mnemonics has an unused first entry too. Reading by number never
        // adds to it, whatever text stands before the digits.
        EXPECT_EQ(state_.features.gaUnknownMnemonics, QStringList{QString()});
        expectClosed();
    }
    EXPECT_TRUE(context_.errors().isEmpty());
    EXPECT_TRUE(prompter_.asked().empty());
}

// The list ends at the file's last line, which it leaves out, when neither a prompt nor a marker
// comes first.
TEST_F(PackageListTest, theFilesLastLineIsNotTaken) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    // No REQ and no marker follow, so the scan runs to SUPP 131. That is the file's last line, and
    // 131 is missing from the result while 1 and 2 are kept.
    read(Prepared({QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("TYPE PKG"), QStringLiteral("OPTF 1"),
                   QStringLiteral("CUST 2"), QStringLiteral("SUPP 131")}));
    EXPECT_EQ(state_.features.gaPackages, (List{0, 1, 2}));
}

// The release decides the reading: 18 reads numbers, 17 mnemonics.
TEST_F(PackageListTest, release17AndBelowLooksUpMnemonics) {
    useMnemonicDatabase();
    struct Case {
        const char *name;
        const char *release;
        const char *suffix;
        Texts lines;
        List packages;
        Texts unknown;  // from index 1
    };
    // With release 18 a bare "OPTF" still opens the list but has no digits, so only 96 is added.
    // With release 17 the same word is looked up and gives 1. The blank after "SLST " is trimmed
    // before the lookup. Suffix 08 uses its own table and does not fall back on the others, so
    // SLST is unknown there although the release's table has it.
    const std::vector<Case> cases = {
        {"release 18 reads numbers", "18", "11", {"OPTF", "SLST 96", "REQ"}, {0, 96}, {}},
        {"known mnemonics, by the release's table and the old names", "17", "11", {"OPTF", "SUPPL", "SLST ", "REQ"},
         {0, 1, 131, 96}, {}},
        {"the mnemonic of another region is unknown", "17", "11", {"OPTF", "CUSTX", "REQ"}, {0, 1}, {"CUSTX"}},
        {"suffix 08 takes its own numbering only", "15", "08", {"OPTF", "CUSTX", "SLST", "REQ"}, {0, 1, 2}, {"SLST"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the release is set, as in SetUp, and clears what the previous
        // case loaded.
        state_.resetLogData();
        state_.identity.gsReleaseMajor = QString::fromLatin1(c.release);
        // The box is shown inside GetFeatureList, so its answer must be queued before the read.
        // Cases without unknown mnemonics queue none, because no box is expected.
        if (!c.unknown.empty())
            prompter_.answer(platform::Answer::OK, QStringLiteral("did not recognize"));
        read(WithPkgSection(Lines(c.lines)), QString::fromLatin1(c.suffix));
        EXPECT_EQ(state_.features.gaPackages, c.packages);
        // The empty first entry is put in front of the expected names, so the names themselves
        // begin at index 1.
        EXPECT_EQ(state_.features.gaUnknownMnemonics, QStringList{QString()} + Lines(c.unknown));
        expectClosed();
    }
}

// Unknown mnemonics: one box listing them all, one warning, and the packages found.
TEST_F(PackageListTest, unknownMnemonicsAreShownOnceAndRecordedAsOneWarning) {
    useMnemonicDatabase();
    state_.identity.gsReleaseMajor = QStringLiteral("17");
    struct Case {
        const char *name;
        Texts lines;
        QString listed;
    };
    const std::vector<Case> cases = {
        {"one", {"OPTF", "XYZQ", "REQ  PRT"}, QStringLiteral("XYZQ")},
        {"two, joined", {"OPTF", "AAA", "SLST", "BBB", "REQ  PRT"}, QStringLiteral("AAA ; BBB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        // A context and prompter of its own for each case, so the counts of boxes and warnings
        // below cannot include those of the case before.
        LoadContext context;
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK);
        modFBPRls::GetFeatureList(SectionIndex::fromBytes(WithPkgSection(Lines(c.lines))), state_, QStringLiteral("11"), context);
        // Two unknown mnemonics still make one box. The check is an assertion because the next
        // line reads the last question and needs one to exist.
        ASSERT_EQ(prompter.asked().size(), 1u);
        const testsupport::ScriptedPrompter::Question &box = prompter.asked().back();
        EXPECT_EQ(box.message.text,
                  QStringLiteral("Trelvane 6.1 did not recognize the following features:\r\r") + c.listed);
        EXPECT_EQ(box.message.title, QStringLiteral("Repackaging"));
        EXPECT_EQ(box.message.icon, platform::Icon::Exclamation);
        EXPECT_EQ(box.message.buttons, platform::Buttons::OK);
        // The help reference is optional and is dereferenced on the next line, so the test has to
        // stop here if it is absent.
        ASSERT_TRUE(box.help);
        EXPECT_EQ(box.help->context, 501);
        EXPECT_EQ(context.errors(), QStringList{QStringLiteral("WARNING: Some Features Mnemonics were not recognized")});
        EXPECT_EQ(state_.features.gaPackages.at(1), 1) << "OPTF is still taken";
    }
}

// The bar counts the lines in a window of 200, starting again at 0, and is put back afterwards.
TEST_F(PackageListTest, progressCountsLinesInAWindowOf200AndIsPutBack) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    // The list has 203 lines, three more than the window of 200, so the bar has to start again
    // once. Both places in "PK%1 %1" take the same number: the second line is "PK2 2" and gives
    // package 2.
    QStringList lines{QStringLiteral("OPTF 1")};
    for (int n = 2; n <= 203; ++n)
        lines << QStringLiteral("PK%1 %1").arg(n);
    lines << QStringLiteral("REQ  PRT");
    // Gives the bar a setting that the read must restore. The report this call causes is cleared
    // at once, so the first one recorded belongs to the read.
    context_.showProgress(5, 26);
    progress_.clear();
    read(WithPkgSection(lines));
    // 203 packages and the entry at index 0. This must hold before the reports are counted, since
    // they are tied to the lines read.
    ASSERT_EQ(state_.features.gaPackages.size(), 204u);
    // One report opens the window, one follows for each of the 203 package lines, and one restores
    // the old setting. The REQ line that ends the list makes no report.
    ASSERT_EQ(progress_.size(), 1u + 203u + 1u);
    EXPECT_EQ(progress_.front(), std::make_pair(qint64(0), qint64(200)));
    EXPECT_EQ(progress_[1], std::make_pair(qint64(1), qint64(200)));
    EXPECT_EQ(progress_[200], std::make_pair(qint64(200), qint64(200)));
    EXPECT_EQ(progress_[201], std::make_pair(qint64(0), qint64(200)));
    EXPECT_EQ(progress_[203], std::make_pair(qint64(2), qint64(200)));
    EXPECT_EQ(progress_.back(), std::make_pair(qint64(5), qint64(26)));
}

// Both generated captures give the packages their descriptions hold, in their order.
TEST_F(PackageListTest, generatedSamplesGiveTheirDescribedPackages) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    for (const loggen::SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        state_.resetLogData();
        // The release comes from the description and is set after the reset, since it decides
        // whether the lines are read as numbers or as mnemonics.
        state_.identity.gsReleaseMajor = system.release;
        read(loggen::PreparedBytes(loggen::BuildCapture(system)), system.genericSuffix);
        // Built from the description in its own order and compared as a whole, so a package
        // missing, added or out of place fails the test.
        List expected{0};
        for (const loggen::Package &p : system.packages)
            expected.push_back(static_cast<int16_t>(p.number));
        EXPECT_EQ(state_.features.gaPackages, expected);
        // Guards the comparison above: two nearly empty lists would also be equal.
        EXPECT_GT(expected.size(), 90u);
        expectClosed();
    }
    EXPECT_TRUE(context_.errors().isEmpty());
}

// Every failure is 209 with a text naming what was looked for; the file and the database are
// closed and the bar keeps the scan's settings.
TEST_F(PackageListTest, failuresAreError209AndCloseFileAndDatabase) {
    const QString notFound = QStringLiteral("Package 1 (OPTF) not found - unable to get the list of Features");
    struct Case {
        const char *name;
        QByteArray prepared;
        QString description;
    };
    // Two different texts separate the stages. Without a usable PKG marker the marker is named;
    // once the section is found, a missing first package is named. The search for OPTF stays
    // inside the section, so the OPTF 1 under CFN does not help. An OPTF on the file's last line
    // is not taken, just as the last line of a list is not. 40000 does not fit the 16-bit list and
    // stops the read with the overflow text.
    const std::vector<Case> cases = {
        {"no PKG marker",
         Prepared({QStringLiteral("***ISMEXTRACT##SLT***"), QStringLiteral("OPTF 1"), QStringLiteral("***ISMEXTRACT##"),
                   QStringLiteral("x")}),
         QStringLiteral("***ISMEXTRACT##PKG*** not found - unable to get the list of Features")},
        {"the marker on the file's last line",
         Prepared({QStringLiteral("x"), QStringLiteral("***ISMEXTRACT##PKG***")}),
         QStringLiteral("***ISMEXTRACT##PKG*** not found - unable to get the list of Features")},
        {"a section without OPTF", WithPkgSection({QStringLiteral("CUST 2"), QStringLiteral("REQ  PRT")}), notFound},
        {"OPTF in lower case is not package 1", WithPkgSection({QStringLiteral("optf 1"), QStringLiteral("REQ")}), notFound},
        {"an OPTF line in a later printout is not taken",
         Prepared({QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("TYPE PKG"), QStringLiteral("REQ  PRT"),
                   QStringLiteral("***ISMEXTRACT##CFN***"), QStringLiteral("OPTF 1"), QStringLiteral("CUST 2"),
                   QStringLiteral("REQ  PRT"), QStringLiteral("***ISMEXTRACT##"), QStringLiteral("x")}),
         notFound},
        {"a section cut off after its command",
         Prepared({QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("TYPE PKG")}), notFound},
        {"OPTF on the file's last line",
         Prepared({QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("TYPE PKG"), QStringLiteral("OPTF 1")}),
         notFound},
        {"garbage lines", WithPkgSection({QStringLiteral("#!@%&"), QStringLiteral("\x7f\x7f OPT F"), QString()}), notFound},
        {"a package number above 32767", WithPkgSection({QStringLiteral("OPTF 1"), QStringLiteral("BIG 40000"), QStringLiteral("REQ")}),
         platform::VbError::standardText(platform::vberr::kOverflow)},
    };
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These cases go through a real file, because an index made from bytes has no descriptor
        // that could stay open.
        const QString path = dir_.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(path, c.prepared);
        const SectionIndex index(path);
        // Taken after the index has been built, so that only what GetFeatureList opens is
        // measured.
        const int before = OpenDescriptors();
        QString description;
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetFeatureList(index, state_, QStringLiteral("11"), context_); }, &description),
                  kError209);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(OpenDescriptors(), before);
        expectClosed();
    }
    // Once the scan has begun the bar keeps its settings (the last case failed on its second line).
    EXPECT_EQ(progress_.back(), std::make_pair(qint64(2), qint64(200)));
}

// A database that cannot be opened is 209 with the engine's text; the file is closed.
TEST_F(PackageListTest, aMissingDatabaseIsError209) {
    const QString path = dir_.filePath(QStringLiteral("work.log"));
    // The list itself is valid and release 25 reads it by number, so the database is the only
    // thing left that can fail. It is opened even though no mnemonic has to be looked up.
    testsupport::WriteBytes(path, WithPkgSection({QStringLiteral("OPTF 1"), QStringLiteral("REQ")}));
    const SectionIndex index(path);
    const int before = OpenDescriptors();
    QString description;
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetFeatureList(index, state_, QStringLiteral("11"), context_); }, &description),
              kError209);
    // The text is the database engine's own, so the test asks only that there is one and does not
    // fix its wording.
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(OpenDescriptors(), before);
    expectClosed();
}

// The silent cancel of the wait panel passes unchanged.
TEST_F(PackageListTest, theCancelPassesUnchanged) {
    state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    // The cancel is requested before the read starts and is noticed inside it. The number must
    // remain that of the cancel and not become 209, which callers would take for a failure of the
    // list.
    context_.requestCancel();
    EXPECT_EQ(FailureOf([&] { read(WithPkgSection({QStringLiteral("OPTF 1"), QStringLiteral("REQ")})); }),
              platform::ComponentError::numberOf(platform::comperr::kCancel));
    expectClosed();
}

}  // namespace
