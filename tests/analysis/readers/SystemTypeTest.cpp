// System type identification, loop table size, daughter board and CPU card: on small files in
// both LOG forms, with the questions answered by the scripted prompter, and on generated captures.
#include "analysis/SystemType.h"

#include "analysis/MemoryConfig.h"
#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

using modFBPRls::LogForm;
using platform::Answer;
namespace comperr = platform::comperr;

// Gives the number that testsupport::FailureOf reports for a component error, so the tests compare
// against this and not against the comperr constant itself.
int Own(int code) { return platform::ComponentError::numberOf(code); }

// Ends each line with CR LF, the last one too, and encodes as Latin-1. An empty list gives an
// empty byte array, not a lone line end.
QByteArray Lines(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// Lets the case tables write package lines as plain literals in braces; the order of the literals
// is the order of the lines in the file.
QStringList Texts(std::initializer_list<const char *> lines) {
    QStringList list;
    for (const char *line : lines)
        list << QString::fromLatin1(line);
    return list;
}

// A working copy whose PKG section holds the lines, followed by an SLT section with the TNS limit.
QByteArray WorkingCopy(const QStringList &packages, int tns = 32767) {
    // The SLT marker doubles as the end of the package list, and the marker without a name closes
    // the SLT section. With no packages the PKG section still has its two heading lines. A tns of
    // 32676 produces the line "TNS      32676  LEFT  100  USED  0".
    return Lines(QStringList{QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("REQ  PRT"),
                             QStringLiteral("TYPE PKG")} +
                 packages +
                 QStringList{QStringLiteral("***ISMEXTRACT##SLT***"), QStringLiteral("REQ  SLT"),
                             QStringLiteral("TNS      %1  LEFT  100  USED  0").arg(tns),
                             QStringLiteral("***ISMEXTRACT##"), QStringLiteral("~~~~~~~~~trailer")});
}

// Holds one load state, one scripted prompter and one work file per test. GoogleTest builds a new
// fixture for each TEST_F, so nothing carries over between tests, but the rows of a case table
// share all of it. That is why the loops reset or preset the fields they check before each call.
class SystemTypeTest : public readertest::ReaderTest {
protected:
    // The base SetUp goes first because the lines after it use what it prepares. EUROPE, France
    // and release reference 1 are the starting point from which the region tests detect a move;
    // identifiesTheGeneratedSystems also expects EUROPE to outlast its own calls of resetLogData.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.region.gsSiteLocation = QStringLiteral("France");
        state_.region.glFbpReleaseRef = 1;
        state_.resetLogData();
        context_.setErrorList(*state_.errors.gcolLoadErrors);
        path_ = dir_.filePath(QStringLiteral("work.log"));
    }

    // The load's identification of the file's bytes.
    // The default machine type is a large one without the 298/299 test.
    void identify(const QByteArray &bytes, const QString &generic = QStringLiteral("16"),
                  const QString &release = QStringLiteral("25"), LogForm form = LogForm::WorkingCopy, bool askDsn = false) {
        // The bytes must be on disk first, since the identification gets only the path.
        testsupport::WriteBytes(path_, bytes);
        // The results go straight into the state's identity fields. They also serve as input: a
        // gsCPType of "N/A" set before the call switches the 298/299 question off, so a test that
        // needs this must set it before calling identify.
        SiteIdentity &id = state_.identity;
        modFBPRls::IdentifySystemType(generic, {id.gsSysType, id.gsCPU, id.gbPkg365, id.gsCPType, id.gsCPPackage},
                                      release, form, askDsn, path_, state_);
    }

    // The failure of an identification: number and text.
    std::pair<int, QString> failure(const QByteArray &bytes, const QString &generic = QStringLiteral("19"),
                                    LogForm form = LogForm::WorkingCopy) {
        // Returns number 0 when nothing fails. The default generic here is 19, not the 16 of
        // identify, so a caller that leaves it out is testing an "89" type.
        QString text;
        const int number = testsupport::FailureOf([&] { identify(bytes, generic, QStringLiteral("25"), form); }, &text);
        return {number, text};
    }

    // The choice window of the tests: the prompter picks the line; the mode is kept.
    modFBPRls::ShowUserChoice choice() {
        // Noting the mode before asking means a window is recorded even when the user picks
        // nothing. The chosen index goes back through giUserChoice: 0 is the first line, 1 the
        // second, -1 no choice. The lambda captures the fixture, so it must not outlive the test.
        return [this](LoadState &state) {
            modes_.push_back(state.control.glUserChoiceMode);
            platform::ChoiceRequest request;
            request.title = QStringLiteral("System Type");
            request.prompt = QStringLiteral("mode %1").arg(state.control.glUserChoiceMode);
            state.control.giUserChoice = static_cast<int16_t>(platform::Prompter::instance().choose(request));
        };
    }

    // Code under test reaches this through platform::Prompter::instance(), so answers must be
    // queued before the call that asks. The list from asked() keeps growing through a test.
    testsupport::ScriptedPrompter prompter_;
    LoadContext context_;
    QString path_;
    // One entry per opened choice window, in order; empty means that no question was put.
    std::vector<int32_t> modes_;
};

TEST_F(SystemTypeTest, takesTypeAndCpuFromTheVersionRowOrFailsNamingTheGeneric) {
    // Package 298 alone settles generic 19 as the plain "89" type. With neither 298 nor 299 in the
    // list the identification would stop to ask, and this test has no answer queued.
    identify(WorkingCopy(Texts({"OPTF     1", "CP     298"})), QStringLiteral("19"));
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 89"));
    EXPECT_EQ(state_.identity.gsCPU, QStringLiteral("CP PII"));
    identify(WorkingCopy(Texts({"OPTF     1"})), QStringLiteral("21"));
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 34C"));
    EXPECT_EQ(state_.identity.gsCPU, QStringLiteral("N/A"));

    // Counted before the failing calls and compared after them, so a file or database left open on
    // an error path shows up as a higher number.
    const int before = OpenDescriptors();
    // The second value holds a single quote, which delimits strings in SQL. It has to end in the
    // same not-found message, with the quote intact in the text.
    for (const char *generic : {"99", "1'"}) {
        SCOPED_TRACE(generic);
        const auto [number, text] = failure(WorkingCopy({}), QString::fromLatin1(generic));
        EXPECT_EQ(number, Own(comperr::kSystemType));
        EXPECT_EQ(text, QStringLiteral("No information found in the database for VERSION = ") + QString::fromLatin1(generic) +
                            QStringLiteral("\rThe current system type may not be supported by Trelvane"));
    }
    const auto [number, text] = failure(Lines(Texts({"no markers", "last"})));
    EXPECT_EQ(number, Own(comperr::kSystemType));
    EXPECT_EQ(text, QStringLiteral("***ISMEXTRACT##PKG*** not found - unable to get the list of Features"));
    EXPECT_EQ(OpenDescriptors(), before);
    expectClosed();
}

// Which packages the scan finds, in both forms of the list.
TEST_F(SystemTypeTest, scansThePackageListForItsMarksUpToPackage365) {
    // The three flags are the expected state of gbSUPP, gbCallerName and gbPkg365 after the scan.
    struct Case {
        const char *name;
        QStringList lines;
        bool supp, callerName, pkg365;
    };
    // A package counts by its number after a blank or by its mnemonic before one: "SUPP   131" and
    // "SUPP " both match, "X131" and "SUPP" do not. Caller name is found by 332 as well as by 333.
    // The line with 365 is still examined in full, and then the scan stops.
    const Case cases[] = {
        {"numbers", Texts({"OPTF     1", "SUPP   131", "CNUMB  332"}), true, true, false},
        {"mnemonics followed by a blank", Texts({"SUPP ", "CNAME "}), true, true, false},
        {"mnemonic without the blank", Texts({"SUPP", "CNAME"}), false, false, false},
        {"a number must follow a blank", Texts({"X131", "X333"}), false, false, false},
        {"lower case lines count", Texts({"supp   131", "cname  333"}), true, true, false},
        {"package 365", Texts({"OPTF     1", "XX     365"}), false, false, true},
        {"nothing after the 365 line is looked at", Texts({"XX     365", "SUPP   131", "CNAME  333"}), false, false, true},
        {"marks on the 365 line count", Texts({"SUPP 131 365"}), true, false, true},
        {"the list ends at the next marker", Texts({"OPTF     1"}), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        // No row lists 298 or 299, so generic 19 at release 25 would ask about the missing
        // packages; "N/A" keeps that question from coming up.
        state_.identity.gsCPType = QStringLiteral("N/A");
        identify(WorkingCopy(c.lines), QStringLiteral("19"));
        EXPECT_EQ(state_.identity.gbSUPP, c.supp);
        EXPECT_EQ(state_.identity.gbCallerName, c.callerName);
        EXPECT_EQ(state_.identity.gbPkg365, c.pkg365);
    }
    // Package 365 is a mark of the "89" types only; the marks after the list are not looked at.
    state_.resetLogData();
    // Generic 21 is the Vanta 34C, so it needs no "N/A" preset: the 298/299 question belongs to
    // the "89" types.
    identify(WorkingCopy(Texts({"XX     365"})), QStringLiteral("21"));
    EXPECT_FALSE(state_.identity.gbPkg365);
    state_.resetLogData();
    state_.identity.gsCPType = QStringLiteral("N/A");
    identify(Lines(Texts({"***ISMEXTRACT##PKG***", "OPTF 1", "***ISMEXTRACT##CFN***", "SUPP 131", "last"})), QStringLiteral("19"));
    EXPECT_FALSE(state_.identity.gbSUPP);
}

TEST_F(SystemTypeTest, readsARawFileFromItsPackageListOrItsTop) {
    // Two rows share these bytes and differ only in the log kind. Kind 2 starts at TYPE PKG, finds
    // SUPP 131 and stops at "REQ  ****", before CNAME 333. Kind 0 starts at the top, where the
    // first REQ line is itself examined, giving caller name, and ends the list before SUPP.
    const QByteArray full = Lines(Texts({">LD 22", "REQ  CNAME ", "REQ  PRT", "TYPE PKG", "OPTF     1", "SUPP   131",
                                         "REQ  ****", "CNAME  333", "last"}));
    // A null failure text means that the identification must succeed; the two flags are checked
    // only then.
    struct Case {
        const char *name;
        int32_t kind;
        QByteArray bytes;
        bool supp, callerName;
        const char *failure;
    };
    // Reaching the PKG line is not enough: when it is the last line of the file there is no list
    // to read, and the result is the same failure as for a file without one.
    const Case cases[] = {
        // The full LOG: from the PKG line to the REQ line; the CNAME on an earlier REQ line is not seen.
        {"full LOG", 2, full, true, false, nullptr},
        // A short file: from its top, so the first REQ line ends the list.
        {"short file", 0, full, false, true, nullptr},
        {"short BASIC file", 0, Lines(Texts({"BASIC     0", "SUPP   131", "REQ"})), true, false, nullptr},
        {"no package list", 2, Lines(Texts({">LD 22", "REQ  ISS", "last"})), false, false, "Package 0 (BASIC) not found"},
        {"empty file", 0, QByteArray(), false, false, "Package 0 (BASIC) not found"},
        {"PKG on the last line", 1, Lines(Texts({">LD 22", "TYPE PKG"})), false, false, "Package 0 (BASIC) not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        state_.control.glLogFileKind = c.kind;
        QString text;
        const int number = testsupport::FailureOf(
            [&] { identify(c.bytes, QStringLiteral("16"), QStringLiteral("25"), LogForm::Raw); }, &text);
        // Rows that expect a failure stop here, because the flags of an aborted identification are
        // not part of the check.
        if (c.failure) {
            EXPECT_EQ(number, Own(comperr::kSystemType));
            EXPECT_EQ(text, QString::fromLatin1(c.failure));
            continue;
        }
        // An unexpected failure ends the test at once and prints its text, rather than going on to
        // compare flags from a run that did not finish.
        ASSERT_EQ(number, 0) << text.toStdString();
        EXPECT_EQ(state_.identity.gbSUPP, c.supp);
        EXPECT_EQ(state_.identity.gbCallerName, c.callerName);
    }
}

TEST_F(SystemTypeTest, movesCalaWithoutSuppToNorthAmerica) {
    for (const bool supp : {false, true}) {
        SCOPED_TRACE(supp);
        state_.resetLogData();
        // Set anew on each pass, since the pass without SUPP leaves NA, US and 3 behind. Without
        // this the second pass would not start in CALA and could not show that SUPP keeps the site
        // there.
        state_.region.gsRegion = QStringLiteral("CALA");
        state_.region.gsSiteLocation = QStringLiteral("Mexico");
        state_.region.glFbpReleaseRef = 1;
        identify(WorkingCopy(supp ? Texts({"SUPP   131"}) : Texts({"OPTF     1"})));
        EXPECT_EQ(state_.region.gsRegion, supp ? QStringLiteral("CALA") : QStringLiteral("NA"));
        EXPECT_EQ(state_.region.gsSiteLocation, supp ? QStringLiteral("Mexico") : QStringLiteral("US"));
        EXPECT_EQ(state_.region.glFbpReleaseRef, supp ? 1 : 3);
    }
}

TEST_F(SystemTypeTest, asksTheDsnQuestionWhenSomeButNotAllDsnPackagesArePresent) {
    // Compared as a whole with the text of the message box, so a change of wording in the code has
    // to be made here too.
    const QString question = QStringLiteral("Is this system running approved Defence Switched Network (DSN) equipped sofware");
    struct Case {
        const char *name;
        QStringList lines;
        bool askDsn;
        std::optional<Answer> answer;  // the question is asked
        bool dsn;
    };
    // The DSN packages are 68, 69 and 106. All three set the flag without a question, one or two
    // leave it to the user, and none leaves it false. With the question off the flag stays false
    // even when all three are present.
    const Case cases[] = {
        {"all three", Texts({"ATVN    68", "ACDR    69", "SLP    106"}), true, std::nullopt, true},
        {"all three by mnemonic", Texts({"ATVN ", "ACDR ", "SLP "}), true, std::nullopt, true},
        {"only SLP, Yes", Texts({"SLP    106"}), true, Answer::Yes, true},
        {"only SLP, No", Texts({"SLP    106"}), true, Answer::No, false},
        {"two of them, Yes", Texts({"ATVN    68", "ACDR    69"}), true, Answer::Yes, true},
        {"none", Texts({"OPTF     1"}), true, std::nullopt, false},
        {"all three, question off", Texts({"ATVN    68", "ACDR    69", "SLP    106"}), false, std::nullopt, false},
        {"only SLP, question off", Texts({"SLP    106"}), false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        state_.identity.gbDSN = false;
        // For a US site the placement by TNS limit does not apply, so the DSN answer is the only
        // thing under test here.
        state_.region.gsSiteLocation = QStringLiteral("US");
        // Earlier rows have already added their questions, so the row is judged by how much the
        // count grows.
        const std::size_t asked = prompter_.asked().size();
        if (c.answer)
            prompter_.answer(*c.answer, question);
        identify(WorkingCopy(c.lines), QStringLiteral("16"), QStringLiteral("25"), LogForm::WorkingCopy, c.askDsn);
        EXPECT_EQ(state_.identity.gbDSN, c.dsn);
        // Must stop on a mismatch, because back() on the next lines is undefined for an empty
        // list.
        ASSERT_EQ(prompter_.asked().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            const platform::MessageRequest &box = prompter_.asked().back().message;
            EXPECT_EQ(box.text, question);
            EXPECT_EQ(box.title, state_.env.gsAppTitle);
            EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
            EXPECT_EQ(box.icon, platform::Icon::Question);
            EXPECT_TRUE(state_.control.gaAnswers.size() <= 1) << "the identification records no answers";
        }
    }
}

// DSN software outside Canada and the US: the TNS limit of the file tells which.
TEST_F(SystemTypeTest, placesADsnSiteByTheTnsLimit) {
    struct Case {
        const char *site;
        int tns;
        const char *region, *siteAfter;
        int ref;
    };
    // Canada and US sites keep even their region, whatever the limit. Elsewhere 32676 means
    // Canada, while 32767 and 2500 both mean US, and in each case the region becomes NA and the
    // reference 3. The first two limits differ only by swapped digits and are easily misread.
    const Case cases[] = {
        {"Canada", 32676, "EUROPE", "Canada", 1},
        {"US", 32676, "EUROPE", "US", 1},
        {"France", 32676, "NA", "Canada", 3},
        {"France", 32767, "NA", "US", 3},
        {"Germany", 2500, "NA", "US", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.site) + " " + std::to_string(c.tns));
        state_.resetLogData();
        state_.identity.gbDSN = true;  // from the load command's identification
        state_.region.gsRegion = QStringLiteral("EUROPE");
        state_.region.gsSiteLocation = QString::fromLatin1(c.site);
        state_.region.glFbpReleaseRef = 1;
        // The DSN question is off by default here, so the gbDSN set above is what the placement
        // works from.
        identify(WorkingCopy(Texts({"OPTF     1"}), c.tns));
        EXPECT_EQ(state_.region.gsRegion, QString::fromLatin1(c.region));
        EXPECT_EQ(state_.region.gsSiteLocation, QString::fromLatin1(c.siteAfter));
        EXPECT_EQ(state_.region.glFbpReleaseRef, c.ref);
    }
    // A file whose SLT matrix cannot be read fails the identification with the query's text.
    state_.identity.gbDSN = true;
    // The last row moved the site to US, where the limit is not consulted. Back in France the
    // identification has to read the SLT section, which the next file lacks.
    state_.region.gsSiteLocation = QStringLiteral("France");
    const auto [number, text] = failure(Lines(Texts({"***ISMEXTRACT##PKG***", "OPTF 1", "***ISMEXTRACT##", "last"})));
    EXPECT_EQ(number, Own(comperr::kSystemType));
    EXPECT_EQ(text, QStringLiteral("Unable to read SLT Matrix"));
}

TEST_F(SystemTypeTest, namesTheGeneralTypesByReleaseAndSlst) {
    struct Case {
        const char *generic, *release;
        QStringList lines;
        const char *type;
    };
    // Generic 14 changes name between releases 18 and 19. Generic 10 depends on SLST first: with
    // it, release 17 gives "ZT-4 ST" and 18 or 25 gives "ZT-4 STE"; without it the type is "Vanta
    // 43/43A". Generic 11 pays no attention to SLST at this stage; its alternatives are offered by
    // GetMaxLoops.
    const Case cases[] = {
        {"14", "18", Texts({"OPTF     1"}), "Vanta 34"},
        {"14", "19", Texts({"OPTF     1"}), "Vanta 34E"},
        {"10", "17", Texts({"SLST    96"}), "ZT-4 ST"},
        {"10", "18", Texts({"SLST    96"}), "ZT-4 STE"},
        {"10", "25", Texts({"SLST "}), "ZT-4 STE"},
        {"10", "17", Texts({"OPTF     1"}), "Vanta 43/43A"},
        {"11", "25", Texts({"SLST    96"}), "Vanta 67"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.generic) + " " + c.release);
        identify(WorkingCopy(c.lines), QString::fromLatin1(c.generic), QString::fromLatin1(c.release));
        EXPECT_EQ(state_.identity.gsSysType, QString::fromLatin1(c.type));
    }
}

TEST_F(SystemTypeTest, settlesPackages298And299OnThe89Types) {
    const QString conflict = QStringLiteral("Warning : Packages 298 and 299 conflict\rIs this system an Vanta 89C");
    const QString missing = QStringLiteral("Warning : Packages 298 and 299 missing\rIs this system an Vanta 89C");
    // An empty answer means that no question may be asked; question is then null and is not read.
    // The last three fields are the identity expected afterwards.
    struct Case {
        const char *name;
        QStringList lines;
        const char *release;
        const char *cpTypeBefore;
        std::optional<Answer> answer;
        const char *question;
        const char *type, *cpType, *cpPackage;
    };
    const QString both[] = {QStringLiteral("CP     298"), QStringLiteral("CP     299")};
    // Alone, 298 means "Vanta 89" and 299 means "Vanta 89C", with type and package left empty. On
    // a conflict the letter is D and the package is the one that does not fit the answer: Yes
    // gives 89C and 298. When both are missing the letter is A and the package is the one that
    // fits: Yes gives 89C and 299. Release 21 asks, release 20 does not.
    const Case cases[] = {
        {"both, Yes", {both[0], both[1]}, "25", "", Answer::Yes, "conflict", "Vanta 89C", "D", "298"},
        {"both, No", {both[0], both[1]}, "21", "", Answer::No, "conflict", "Vanta 89", "D", "299"},
        {"only 298", {both[0]}, "25", "", std::nullopt, nullptr, "Vanta 89", "", ""},
        {"only 299", {both[1]}, "25", "", std::nullopt, nullptr, "Vanta 89C", "", ""},
        {"neither, Yes", Texts({"OPTF     1"}), "25", "", Answer::Yes, "missing", "Vanta 89C", "A", "299"},
        {"neither, No", Texts({"OPTF     1"}), "25", "", Answer::No, "missing", "Vanta 89", "A", "298"},
        {"before release 21", {both[0], both[1]}, "20", "", std::nullopt, nullptr, "Vanta 89", "", ""},
        {"the load command's call", {both[0], both[1]}, "25", "N/A", std::nullopt, nullptr, "Vanta 89", "N/A", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.resetLogData();
        // This field steers the call as well as receiving its result: empty allows the question,
        // "N/A" suppresses it and comes back unchanged.
        state_.identity.gsCPType = QString::fromLatin1(c.cpTypeBefore);
        const std::size_t asked = prompter_.asked().size();
        if (c.answer)
            prompter_.answer(*c.answer);
        identify(WorkingCopy(c.lines), QStringLiteral("19"), QString::fromLatin1(c.release));
        EXPECT_EQ(state_.identity.gsSysType, QString::fromLatin1(c.type));
        EXPECT_EQ(state_.identity.gsCPType, QString::fromLatin1(c.cpType));
        EXPECT_EQ(state_.identity.gsCPPackage, QString::fromLatin1(c.cpPackage));
        ASSERT_EQ(prompter_.asked().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            const auto &q = prompter_.asked().back();
            // The table holds a short key; the full text is chosen here. Rows without a question
            // never get this far, so the null pointer is not converted.
            EXPECT_EQ(q.message.text, QString::fromLatin1(c.question) == u"conflict" ? conflict : missing);
            EXPECT_EQ(q.message.buttons, platform::Buttons::YesNo);
            EXPECT_EQ(q.message.icon, platform::Icon::Question);
            EXPECT_EQ(q.message.title, state_.env.gsAppTitle);
            // The help entry is optional and is dereferenced next, so its absence has to end the
            // test.
            ASSERT_TRUE(q.help.has_value());
            EXPECT_EQ(q.help->context, modFBPRls::kPackages298299HelpContext);
            // Pins the value itself: the comparison with the constant would still pass if someone
            // changed the constant.
            EXPECT_EQ(q.help->context, 95);
        }
    }
}

TEST_F(SystemTypeTest, maxLoopsAndTheTypesTheUserPicks) {
    const QString notSaved = QStringLiteral("Trelvane can not save this file unless \ra System Type is selected");
    // The loops field is checked on refusals too, while type and refusal exclude each other: a
    // null type means that the refusal text is expected.
    struct Case {
        const char *name;
        int16_t generic;
        std::optional<int> pick;  // the prompter's answer
        int mode;                 // the window's question, 0 when none
        int16_t loops;
        const char *type;         // nullptr: the refusal below
        QString refusal;
    };
    // Generics 12, 13 and 11 open the window with modes 3, 4 and 2. Where 7 loops are expected,
    // that is also the value set before the call. Generic 12 has a refusal text of its own; 13 and
    // 11 share one.
    const Case cases[] = {
        {"12, first line", 12, 0, 3, 64, "Vanta 78", {}},
        {"12, second line", 12, 1, 3, 64, "ZT-4 XT", {}},
        {"12, no choice", 12, -1, 3, 64, nullptr,
         QStringLiteral("The current system type must be selected before the file can be saved")},
        {"13, first line", 13, 0, 4, 7, "Vanta 56", {}},
        {"13, second line", 13, 1, 4, 7, "ZT-4 RT", {}},
        {"13, no choice", 13, -1, 4, 7, nullptr, notSaved},
        {"11, first line", 11, 0, 2, 32, "Vanta 67", {}},
        {"11, second line", 11, 1, 2, 32, "ZT-4 NT", {}},
        {"11, no choice", 11, -1, 2, 32, nullptr, notSaved},
        {"19 asks nothing and keeps the loops", 19, std::nullopt, 0, 7, "before", {}},
        {"16 asks nothing", 16, std::nullopt, 0, 64, "before", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.census.giMaxLoops = 7;  // "X" keeps it
        state_.identity.gsSysType = QStringLiteral("before");
        // Both type fields start from a marker value, so a successful pick must be seen to replace
        // the two together and a refusal to leave the type alone.
        state_.identity.gsSysTypeText = QStringLiteral("before");
        modes_.clear();
        // Tests whether an answer exists, not its value, so a pick of 0 is queued like the others.
        if (c.pick)
            prompter_.answerChoice(*c.pick);
        QString text;
        const int number = testsupport::FailureOf([&] { modFBPRls::GetMaxLoops(state_, c.generic, choice()); }, &text);
        // Comparing the whole list proves that the window opened exactly once with the right mode,
        // or not at all.
        EXPECT_EQ(modes_, c.mode ? std::vector<int32_t>{c.mode} : std::vector<int32_t>{});
        // Holds for refused rows as well: generic 12 without a choice still ends with 64 loops, so
        // the count is stored even though the type is refused.
        EXPECT_EQ(state_.census.giMaxLoops, c.loops);
        if (c.type) {
            EXPECT_EQ(number, 0) << text.toStdString();
            EXPECT_EQ(state_.identity.gsSysType, QString::fromLatin1(c.type));
            EXPECT_EQ(state_.identity.gsSysTypeText, QString::fromLatin1(c.type));
        } else {
            EXPECT_EQ(number, Own(comperr::kMaxLoops));
            EXPECT_EQ(text, c.refusal);
            EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("before"));
        }
    }
    QString text;
    // A generic without a VERSION row fails under the loop error's number, and its message has no
    // second line about support, unlike the one from the identification.
    EXPECT_EQ(testsupport::FailureOf([&] { modFBPRls::GetMaxLoops(state_, 99, choice()); }, &text), Own(comperr::kMaxLoops));
    EXPECT_EQ(text, QStringLiteral("No information found in the database for VERSION = 99"));
    expectClosed();
}

TEST_F(SystemTypeTest, generic11With16LoopsIsTheVanta56WithoutAQuestion) {
    // Swaps in a database whose row for generic 11 has 16 loops. The delivered one gives 32, which
    // opens the window with mode 2; here the count alone decides, and the "Vanta 67" of the row is
    // overridden.
    state_.env.gsMainDbPath = schemaWith(
        QStringLiteral("TLMain61"),
        QStringLiteral("INSERT INTO VERSION (VERSION, SYSTEM, CPU, PART_NUM, MAXLOOPS) VALUES (11, 'Vanta 67', '68030', 'KXCP11AA', 16);\n"));
    modFBPRls::GetMaxLoops(state_, 11, choice());
    EXPECT_TRUE(modes_.empty());
    EXPECT_EQ(state_.census.giMaxLoops, 16);
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 56"));
    EXPECT_EQ(state_.identity.gsSysTypeText, QStringLiteral("Vanta 56"));
}

TEST_F(SystemTypeTest, daughterBoardByTheFirstRuleThatApplies) {
    const QString unknown = QStringLiteral("Unrecognized Memory configuration - Unable to identify Daughter Board");
    // A null board means that the call must fail; warning means that it succeeds but leaves one
    // message in the context.
    struct Case {
        const char *type, *release;
        int16_t main, flash;
        bool noCpu;
        const char *board;  // nullptr: error 240
        bool warning;
    };
    // The order of the rules matters. Memory of 64/16 gives KXPM97AA at release 22, KXHM98BA at
    // 23, KXPM37AA at 24 and KXHM76AA at 25, while 24/8 gives KXPM97AA even at 24. Release 26
    // needs no memory sizes at all. When nothing matches, as with 16/16 at 23, noCpu turns the
    // error into a warning with an empty board.
    const Case cases[] = {
        {"Vanta 34", "22", 24, 8, false, "N/A", false},
        {"Vanta 89", "25", 32, 16, false, "N/A", false},
        {"Vanta 34C", "22", 64, 16, false, "KXPM97AA", false},
        {"Vanta 34C", "23", 24, 8, false, "KXPM97AA", false},
        {"Vanta 34C", "24", 24, 8, false, "KXPM97AA", false},  // memory of rule 2 before release of rule 3
        {"Vanta 34C", "24", 64, 16, false, "KXPM37AA", false},
        {"Vanta 34C", "23", 32, 8, false, "KXPM37AA", false},
        {"Vanta 34C", "25", 32, 8, false, "KXPM37AA", false},  // rule 3 before release 25
        {"Vanta 34C", "25", 64, 16, false, "KXHM76AA", false},
        {"Vanta 34C", "26", 0, 0, false, "KXHM76AA", false},
        {"Vanta 34C", "23", 32, 16, false, "KXHM76AA", false},
        {"Vanta 34C", "23", 64, 16, false, "KXHM98BA", false},
        {"Vanta 34C", "23", 48, 16, false, "KXHM98CA", false},
        {"Vanta 34C Mini", "23", 48, 16, false, "KXHM98CA", false},
        {"Vanta 34C", "23", 16, 16, true, "", true},
        {"Vanta 34C", "23", 16, 16, false, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.release + " " + std::to_string(c.main) + "/" + std::to_string(c.flash));
        tMemCfg memory;
        memory.MemSize = c.main;
        memory.MemSize2 = c.flash;
        QString board;
        // A context per row, so that a warning from one row is not counted in the next.
        LoadContext context;
        QString text;
        const int number = testsupport::FailureOf(
            [&] {
                modFBPRls::GetDaughterBoard(memory, board, QString::fromLatin1(c.release), QString::fromLatin1(c.type),
                                            c.noCpu, context);
            },
            &text);
        if (!c.board) {
            EXPECT_EQ(number, Own(comperr::kDaughterBoard));
            EXPECT_EQ(text, unknown);
            continue;
        }
        EXPECT_EQ(number, 0) << text.toStdString();
        EXPECT_EQ(board, QString::fromLatin1(c.board));
        // Compares the complete list, so an extra message fails the row just as a missing warning
        // does.
        EXPECT_EQ(context.errors(), c.warning ? QStringList{QStringLiteral("WARNING: Daughter board can not be determined")}
                                              : QStringList{});
    }
}

TEST_F(SystemTypeTest, cpuCardOfTheSmallSystems) {
    struct Case {
        const char *cpuType, *code, *slot4;
        const char *typeAfter;  // nullptr: error 241
        bool mini;
    };
    // Only a CPU type of "N/A" is worked out from the code; "68020" passes through although its
    // code is not one of the known ones. KXPM50 is a mini system by itself, whereas KXPM94 is one
    // only with KXPM72AA in slot 4. Codes must match exactly: KXPM94AA is refused.
    const Case cases[] = {
        {"N/A", "KXPM50", "", "MSC", true},
        {"N/A", "KXPM94", "KXDG16AA", "SSC", false},
        {"N/A", "KXPM94", "KXPM72AA", "SSC", true},
        {"N/A", "KXPM94", "KXPM7", "SSC", false},
        {"N/A", "KXPM94AA", "", nullptr, false},
        {"N/A", "", "", nullptr, false},
        {"68020", "KXPM99", "", "68020", false},
        {"Vanta 34 CPU", "KXPM50", "", "Vanta 34 CPU", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cpuType) + " " + c.code + " " + c.slot4);
        tMemCfg memory;
        memory.CpuType = QString::fromLatin1(c.cpuType);
        memory.CpuCode = QString::fromLatin1(c.code);
        // Sized 51 so that slot numbers 0 to 50 index the table directly, without an offset.
        std::vector<tSmallSlot> slotTable(51);
        slotTable[4].CardCode = QString::fromLatin1(c.slot4);
        bool mini = false;
        QString text;
        const int number = testsupport::FailureOf([&] { modFBPRls::CheckCPUCode(memory, mini, slotTable); }, &text);
        if (!c.typeAfter) {
            EXPECT_EQ(number, Own(comperr::kCpuCode));
            EXPECT_EQ(text, QStringLiteral("CPU Code detected is not recognized"));
            continue;
        }
        EXPECT_EQ(number, 0) << text.toStdString();
        EXPECT_EQ(memory.CpuType, QString::fromLatin1(c.typeAfter));
        EXPECT_EQ(mini, c.mini);
    }
}

// Both generated systems identify as described, on their working copy and on their raw capture,
// with the memory configuration, CPU card and daughter board of their branch.
TEST_F(SystemTypeTest, identifiesTheGeneratedSystems) {
    for (const bool small : {true, false}) {
        const loggen::SystemDescription d = small ? loggen::SmallSystem() : loggen::LargeSystem();
        SCOPED_TRACE(d.typeName.toStdString());
        const loggen::Capture capture = loggen::BuildCapture(d);

        // The load command's call on the raw capture: its own type variables, no 298/299 test.
        state_.resetLogData();
        state_.control.glLogFileKind = 2;
        testsupport::WriteBytes(path_, loggen::RawBytes(capture));
        // The types go into local variables, yet the SUPP and DSN flags are still written to the
        // state, which is why they are read from there below.
        QString type, cpu, cpType = QStringLiteral("N/A"), cpPackage;
        bool pkg365 = false;
        modFBPRls::IdentifySystemType(d.machineType, {type, cpu, pkg365, cpType, cpPackage}, d.release, LogForm::Raw,
                                      true, path_, state_);
        EXPECT_EQ(type, d.typeName);
        EXPECT_TRUE(state_.identity.gbSUPP);
        EXPECT_FALSE(state_.identity.gbDSN);

        // The FBP driver's call on the working copy.
        state_.resetLogData();
        // This overload has no generic or release parameter, so both must be in the identity
        // before the call.
        state_.identity.gsGeneric = d.machineType;
        state_.identity.gsReleaseMajor = d.release;
        // Kept in a variable because the section index for the memory configuration is built from
        // the same bytes further down.
        const QByteArray prepared = loggen::PreparedBytes(capture);
        testsupport::WriteBytes(path_, prepared);
        modFBPRls::IdentifySystemType(state_, LogForm::WorkingCopy, path_);
        SiteIdentity &id = state_.identity;
        EXPECT_EQ(id.gsSysType, d.typeName);
        EXPECT_TRUE(id.gbSUPP);
        EXPECT_FALSE(id.gbCallerName);
        EXPECT_FALSE(id.gbPkg365);
        EXPECT_EQ(state_.region.gsRegion, QStringLiteral("EUROPE"));
        // The prompter is never cleared, so this covers the raw call, made with the DSN question
        // on, as well as the working copy, for both systems.
        EXPECT_TRUE(prompter_.asked().empty());

        modFBPRls::GetMaxLoops(state_, static_cast<int16_t>(d.machineType.toInt()), choice());
        EXPECT_EQ(id.gsSysType, d.typeName);
        EXPECT_TRUE(modes_.empty());

        const analysis::SectionIndex index = analysis::SectionIndex::fromBytes(prepared);
        // A reference into the state's identity: each later step reads what the one before it
        // stored there.
        tMemCfg &memory = id.gMemCfg;
        if (small) {
            EXPECT_EQ(id.gsCPU, QStringLiteral("N/A"));
            // The order is fixed: the memory configuration supplies the CPU code and sizes,
            // CheckCPUCode turns the code and slot 4 into a CPU type, and GetDaughterBoard chooses
            // by the sizes.
            modFBPRls::GetMemoryConfigSmall(index, id.gsReleaseMajor, memory, id.gsGeneric, id.gsSysType,
                                            state_.census.gbCinvNoCpu, state_.env, context_);
            std::vector<tSmallSlot> slotTable(51);
            slotTable[4].CardCode = d.ipeSlots.value(4);
            modFBPRls::CheckCPUCode(memory, id.gbMiniSystem, slotTable);
            modFBPRls::GetDaughterBoard(memory, id.gsDaughterBoard, id.gsReleaseMajor, id.gsSysType,
                                        state_.census.gbCinvNoCpu, context_);
            EXPECT_EQ(memory.CpuType, QStringLiteral("SSC"));
            EXPECT_EQ(memory.CpuCode, QStringLiteral("KXPM94"));
            EXPECT_EQ(memory.MemSize, 48);
            EXPECT_EQ(memory.MemSize2, 16);
            EXPECT_EQ(memory.MemUnit, QStringLiteral("M-Bytes"));
            EXPECT_EQ(memory.FlashBoot, QStringLiteral("0C"));
            EXPECT_FALSE(id.gbMiniSystem);
            // The same 48/16 memory at release 23 would give KXHM98CA, so this board also confirms
            // that the release of the described system reaches the rule.
            EXPECT_EQ(id.gsDaughterBoard, QStringLiteral("KXHM76AA"));
        } else {
            EXPECT_EQ(id.gsCPU, QStringLiteral("CP PII"));
            modFBPRls::GetMemoryConfigLarge(index, memory, id.gsGeneric, state_.census.gbNoCequ, state_.env, context_);
            EXPECT_EQ(memory.CpuType, QStringLiteral("CP PII"));
            EXPECT_EQ(memory.CpuCode, QStringLiteral("KXCP19AA"));
            EXPECT_EQ(memory.MemSize, 256);
            EXPECT_EQ(memory.MemSize2, 0);
            EXPECT_EQ(memory.MemUnit, QStringLiteral("M-Bytes"));
            // One module entry with the value 0, not an empty list.
            EXPECT_EQ(memory.MemModules, std::vector<int16_t>{0});
        }
        EXPECT_TRUE(memory.CpuKnown);
        // Joins the messages into the failure output, so an unexpected warning can be read
        // directly from the test log.
        EXPECT_TRUE(context_.errors().isEmpty()) << context_.errors().join(u'|').toStdString();
        expectClosed();
    }
}

// The generated variants: generic 12 picked by the user, and the large system with both 298 and
// 299, where the answer makes it a "C" type.
TEST_F(SystemTypeTest, identifiesGeneratedVariants) {
    loggen::SystemDescription d = loggen::LargeSystem();
    d.machineType = QStringLiteral("12");
    state_.identity.gsGeneric = d.machineType;
    state_.identity.gsReleaseMajor = d.release;
    testsupport::WriteBytes(path_, loggen::PreparedBytes(loggen::BuildCapture(d)));
    modFBPRls::IdentifySystemType(state_, LogForm::WorkingCopy, path_);
    // The identification proposes the first type for generic 12 without asking; the user's pick
    // replaces it only in GetMaxLoops.
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 78"));
    // Index 1 is the second line of the window, "ZT-4 XT".
    prompter_.answerChoice(1);
    modFBPRls::GetMaxLoops(state_, 12, choice());
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("ZT-4 XT"));
    EXPECT_EQ(state_.identity.gsSysTypeText, QStringLiteral("ZT-4 XT"));
    EXPECT_EQ(state_.census.giMaxLoops, 64);

    // Starts from a fresh description, so the machine type 12 set above does not carry over.
    d = loggen::LargeSystem();
    // The large system already has 298, so adding 299 creates the conflict. The CNAME entry is
    // what turns gbCallerName on, which stays off for the unmodified system.
    d.packages.append({QStringLiteral("CPX"), 299});
    d.packages.append({QStringLiteral("CNAME"), 333});
    state_.resetLogData();
    state_.identity.gsGeneric = d.machineType;
    state_.identity.gsReleaseMajor = d.release;
    testsupport::WriteBytes(path_, loggen::PreparedBytes(loggen::BuildCapture(d)));
    // Here only a word from the question is given, not its full text; the complete wording is
    // checked in settlesPackages298And299OnThe89Types.
    prompter_.answer(Answer::Yes, QStringLiteral("conflict"));
    modFBPRls::IdentifySystemType(state_, LogForm::WorkingCopy, path_);
    EXPECT_EQ(state_.identity.gsSysType, QStringLiteral("Vanta 89C"));
    EXPECT_EQ(state_.identity.gsCPType, QStringLiteral("D"));
    // Yes makes this the "C" type, which goes with 299, so the package recorded for the conflict
    // is 298.
    EXPECT_EQ(state_.identity.gsCPPackage, QStringLiteral("298"));
    EXPECT_TRUE(state_.identity.gbCallerName);
}

}  // namespace
