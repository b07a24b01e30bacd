// The LD22 route's readers end to end: on the short and full raw captures of both sample systems at
// older releases, on the LD22 files written from their descriptions and on the pre-extraction
// captures, with the delivered release database. What the readers give is checked against the
// description the files were written from; each faulty variant gives its number and text or its
// warning.
#include "ld22/PackageGrid.h"
#include "ld22/PackageLists.h"
#include "ld22/PreExtraction.h"
#include "ld22/RawReaders.h"
#include "ld22/ReleasePackages.h"
#include "ld22/SltMatrix.h"

#include "loggen/Ld22Captures.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"

#include <numeric>
#include <set>
#include <vector>

using namespace readertest;

namespace {

using loggen::Ld22Fault;
using loggen::Pe2Fault;
using loggen::SystemDescription;
using platform::ComponentError;
namespace comperr = platform::comperr;

// 23.00 is the one release here whose leading number is above 22, so only its captures can be
// expected to give the RAN CON and MUS CON limits; the other three cover the branch without them.
const QStringList kReleases{QStringLiteral("19.32"), QStringLiteral("22.46"), QStringLiteral("23.00"),
                            QStringLiteral("15.30")};

// What the readers gave for one file.
struct Reading {
    QString release;
    QString siteId;
    // Copy of gaPackages: a leading 0, then the packages in the order of the description.
    std::vector<int16_t> packages;
    std::set<int> marked;
    int32_t sum = 0;
    int16_t count = 0;
    QStringList errors;
    QStringList boxes;
    std::vector<std::pair<int, QString>> failures;  // (number, text) of each reader that failed
};

class Ld22RouteTest : public ReaderTest {
protected:
    // This override replaces the base class's set-up, so that has to be called explicitly.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsReleaseDbPath = delivered(refdata::ReleaseDbFile());
    }

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("ld22.log")) {
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }

    // Runs one reader and records its failure instead of stopping, so the readers after it still
    // run. The list without REQ relies on this: it expects two failures, in order. A number of 0
    // means that the reader did not fail.
    template <typename F>
    void step(Reading &r, F &&call) {
        QString text;
        const int number = FailureOf(std::forward<F>(call), &text);
        if (number != 0)
            r.failures.emplace_back(number, text);
    }

    // The reading order of the LD22 load: release, release list and grid, package list, site id,
    // limits, the base packages and the count. An LD22 file (plain) gives its release as written.
    Reading read(const QString &path, const SystemDescription &system, bool plain, bool ukBt,
                 testsupport::ScriptedPrompter &prompter) {
        const int before = testsupport::OpenDescriptors();
        Reading r;
        // A test calls read many times on the same state. Without this reset, limits and packages
        // of the system read before would remain and could pass for values of this one.
        state_.ld22 = Ld22State();
        state_.features.gaPackages.clear();
        LoadContext context;
        QStringList errors;
        context.setErrorList(errors);
        ld22::PackageGrid grid;
        // The release comes first because the list of names is loaded for it, and the names in
        // turn lay out the grid that goes to LoadPackageList.
        step(r, [&] { ModNonFBP::ReadSoftwareRelease(path, r.release, plain ? 0 : 1, system.genericSuffix); });
        QStringList names;
        step(r, [&] { ModNonFBP::LoadReleasePackages(state_.env, names, r.release, ukBt); });
        step(r, [&] { ModNonFBP::BuildPackageGrid(grid, names, state_.ld22, r.release); });
        step(r, [&] { ModNonFBP::LoadPackageList(path, state_, grid, context); });
        step(r, [&] { ModNonFBP::ReadSiteIdRaw(path, system.typeName, r.siteId); });
        if (plain)
            step(r, [&] { ModNonFBP::ReadSltMatrixPlain(path, r.release, ukBt, state_.ld22, context); });
        else
            step(r, [&] { ModNonFBP::ReadSltMatrix(path, r.release, ukBt, state_.ld22, context); });
        // The base packages are marked after the list and before the count, so the sum and the
        // count include them.
        step(r, [&] { ModNonFBP::MarkBasePackages(grid); });
        step(r, [&] { ModNonFBP::CountMarkedPackages(grid, r.sum, r.count); });
        r.packages = state_.features.gaPackages;
        for (int n = 0; n < grid.cellCount(); ++n)
            if (grid.isMarked(n))
                r.marked.insert(n);
        r.errors = errors;
        // Each call of read gets a new prompter, so these are the boxes of this reading alone.
        for (const platform::MessageRequest &box : prompter.messages())
            r.boxes.append(box.text);
        // Holds after failures as well: a reader that stops on an error has to close its file too.
        EXPECT_EQ(testsupport::OpenDescriptors(), before) << "a reader left a file open";
        expectClosed();

        // The generator's mnemonics are the release's.
        for (const loggen::Package &p : system.packages)
            if (p.number < names.size()) {
                // The size test above skips packages numbered past the end of the release's list
                // and keeps the index valid when the list is empty.
                EXPECT_EQ(names[p.number], p.mnemonic) << p.number;
            }
        return r;
    }

    // Checks a reading against the description: its packages marked, their sum, the limits and
    // the site id.
    void expectDescribed(const Reading &r, const SystemDescription &system, const QString &release, bool ukBt) {
        EXPECT_EQ(r.release, release);
        EXPECT_EQ(r.siteId, loggen::SiteIdOf(system));
        // The reader's list starts with a 0 entry, and the marked set with the base packages 0 and
        // 1. Being a set, it holds a described package 1 once: with described packages 1 and 5 it
        // would be 0, 1, 5, giving a sum of 6 and a count of 3.
        std::vector<int16_t> expected{0};
        std::set<int> marked{0, 1};
        for (const loggen::Package &p : system.packages) {
            expected.push_back(static_cast<int16_t>(p.number));
            marked.insert(p.number);
        }
        EXPECT_EQ(r.packages, expected);
        EXPECT_EQ(r.marked, marked);
        int32_t sum = 0;
        for (int n : marked)
            sum += n;
        EXPECT_EQ(r.sum, sum);
        EXPECT_EQ(r.count, static_cast<int16_t>(marked.size()));

        const auto expectLimit = [&](const char *name, const QString &total, const QString &left, const QString &used) {
            SCOPED_TRACE(name);
            const loggen::SltLimit *limit = loggen::FindLimit(system, QString::fromLatin1(name));
            // Inside a lambda this assertion leaves only the lambda, so the limits after it are
            // still checked.
            ASSERT_NE(limit, nullptr);
            EXPECT_EQ(total.toInt(), limit->total);
            // The description gives total and used only, and the number left must follow from
            // them: a total of 100 with 40 used has to leave 60.
            EXPECT_EQ(left.toInt(), limit->total - limit->used);
            EXPECT_EQ(used.toInt(), limit->used);
            // toInt turns an empty text into 0, so without this line a limit of 0 would match a
            // total that was not read.
            EXPECT_FALSE(total.isEmpty());
        };
        const Ld22State &s = state_.ld22;
        expectLimit("TNS", s.gsTnsTotal, s.gsTnsLeft, s.gsTnsUsed);
        expectLimit("ACD AGENTS", s.gsAgntTotal, s.gsAgntLeft, s.gsAgntUsed);
        // The release is compared by its first two digits: 23.00 gives 23 and qualifies, 22.46
        // gives 22 and does not. Both conditions are needed, so a 23.00 capture read with ukBt
        // false must leave these texts empty.
        if (ukBt && release.left(2).toInt() > 22) {
            expectLimit("RAN CON", s.gsRanConTotal, s.gsRanConLeft, s.gsRanConUsed);
            expectLimit("MUS CON", s.gsMusConTotal, s.gsMusConLeft, s.gsMusConUsed);
        } else {
            EXPECT_TRUE(s.gsRanConTotal.isEmpty());
            EXPECT_TRUE(s.gsMusConUsed.isEmpty());
        }
    }
};

TEST_F(Ld22RouteTest, shortCapturesGiveTheirDescription) {
    for (const SystemDescription &preset : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        for (const QString &release : kReleases) {
            for (const bool ukBt : {false, true}) {
                SCOPED_TRACE(testing::Message() << preset.typeName.toStdString() << " " << release.toStdString() << " "
                                                << ukBt);
                // Restates the preset for the release under test. The same restated description
                // writes the capture and judges the reading.
                const SystemDescription system = loggen::AtRelease(preset, release);
                const QByteArray bytes = loggen::ShortLd22Capture(system);
                EXPECT_LE(bytes.size(), 5500);
                testsupport::ScriptedPrompter prompter;
                const Reading r = read(write(bytes), system, false, ukBt, prompter);
                // The text after << is evaluated only when the expectation fails, and then
                // failures has a first element.
                EXPECT_TRUE(r.failures.empty()) << r.failures.front().second.toStdString();
                EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'|').toStdString();
                EXPECT_TRUE(r.boxes.isEmpty());
                expectDescribed(r, system, release, ukBt);
            }
        }
    }
}

TEST_F(Ld22RouteTest, fullCapturesOfAReleaseBelow24GiveTheirDescription) {
    for (const SystemDescription &preset : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        for (const QString &release : {QStringLiteral("22.46"), QStringLiteral("23.00")}) {
            SCOPED_TRACE(testing::Message() << preset.typeName.toStdString() << " " << release.toStdString());
            const SystemDescription system = loggen::AtRelease(preset, release);
            testsupport::ScriptedPrompter prompter;
            // ukBt is true for both releases, so 22.46 must leave the RAN CON and MUS CON texts
            // empty and 23.00 must fill them.
            const Reading r = read(write(loggen::FullCaptureAt(preset, release)), system, false, true, prompter);
            EXPECT_TRUE(r.failures.empty()) << r.failures.front().second.toStdString();
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'|').toStdString();
            expectDescribed(r, system, release, true);
        }
    }
}

TEST_F(Ld22RouteTest, ld22FilesGiveTheirDescription) {
    for (const SystemDescription &preset : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        for (const QString &release : kReleases) {
            for (const bool ukBt : {false, true}) {
                SCOPED_TRACE(testing::Message() << preset.typeName.toStdString() << " " << release.toStdString() << " "
                                                << ukBt);
                const SystemDescription system = loggen::AtRelease(preset, release);
                const QByteArray bytes = loggen::Ld22File(preset, release, ukBt);
                EXPECT_TRUE(bytes.startsWith("BASIC"));
                testsupport::ScriptedPrompter prompter;
                const Reading r = read(write(bytes, QStringLiteral("saved.ld22")), system, true, ukBt, prompter);
                EXPECT_TRUE(r.failures.empty()) << r.failures.front().second.toStdString();
                EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'|').toStdString();
                expectDescribed(r, system, release, ukBt);
                // The LD22 state was reset at the start of read, so this path was set while
                // reading this very file.
                EXPECT_EQ(state_.ld22.gsLD22FilePath, dir_.filePath(QStringLiteral("saved.ld22")));
            }
        }
    }
}

TEST_F(Ld22RouteTest, faultyShortCaptures) {
    const QString notRecognised = QStringLiteral("There is a problem with this 'Load22' file. \nCheck to ensure releases "
                                                 "are compatible.\n\nLine : '%1' is not recognised");
    const QString order = QStringLiteral("Feature Order appears incorrect - Check LD22 file");
    struct Case {
        const char *name;
        Ld22Fault fault;
        std::vector<std::pair<int, QString>> failures;
        QStringList errors;
        QStringList boxes;
        bool described;  // the packages and limits are still those of the description
    };
    // The faults fall into three kinds. Some stop a reader, which gives a number and a text; some
    // only add to the error list, with or without a box; some must go unnoticed. An unknown or
    // misplaced mnemonic is of the second kind: it is reported, and the described packages are
    // still read in full.
    const std::vector<Case> cases = {
        {"list without REQ", Ld22Fault::ListWithoutReq,
         {{ComponentError::numberOf(comperr::kPackageList), QStringLiteral("Invalid line at the end of the list")},
          {ComponentError::numberOf(comperr::kSltMatrix), QStringLiteral("Unable to read SLT Matrix")}},
         {}, {}, false},
        {"unknown mnemonic", Ld22Fault::UnknownMnemonic, {}, {QStringLiteral("XYZQ")},
         {notRecognised.arg(QStringLiteral("XYZQ"))}, true},
        {"out of order", Ld22Fault::OutOfOrder, {}, {QStringLiteral("CUST")},
         {order, notRecognised.arg(QStringLiteral("CUST"))}, true},
        {"page header and a mark", Ld22Fault::PageHeaderAndMark, {}, {}, {}, true},
        {"no REQ SLT", Ld22Fault::NoReqSlt,
         {{ComponentError::numberOf(comperr::kSltMatrix), QStringLiteral("Unable to read SLT Matrix")}}, {}, {}, false},
        {"no TNS row", Ld22Fault::NoTnsRow, {}, {QStringLiteral("WARNING: ISM Limits - TNS Not found")}, {}, false},
        {"two TNS rows", Ld22Fault::TwoTnsRows, {}, {}, {}, true},
        // The SLT printout ends at the next prompt: a later printout's TNS row is not read.
        {"TNS in a later printout", Ld22Fault::TnsInLaterPrintout, {}, {}, {}, true},
        {"hyphenated site id", Ld22Fault::HyphenatedSiteId,
         {{ComponentError::numberOf(comperr::kSiteIdRaw), QStringLiteral("Incorrect Site ID Format")}}, {}, {}, false},
    };
    for (const SystemDescription &preset : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        const QString release = QStringLiteral("22.46");
        const SystemDescription system = loggen::AtRelease(preset, release);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << preset.typeName.toStdString() << " " << c.name);
            testsupport::ScriptedPrompter prompter;
            // The answers are set up before the reading, in the order of the expected boxes. The
            // out of order case needs two: the order text, then the line that is not recognised.
            for (const QString &box : c.boxes)
                prompter.answer(platform::Answer::OK, box);
            const Reading r = read(write(loggen::ShortLd22Capture(system, c.fault)), system, false, false, prompter);
            EXPECT_EQ(r.failures, c.failures);
            EXPECT_EQ(r.errors, c.errors);
            EXPECT_EQ(r.boxes, c.boxes);
            // The other cases lose the limits, the TNS row or the site id, so the full check could
            // not hold for them.
            if (c.described)
                expectDescribed(r, system, release, false);
        }
    }
}

TEST_F(Ld22RouteTest, preExtractionCaptures) {
    for (const SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        const QString pe1 = write(loggen::PreExtraction1(system), QStringLiteral("pe1.tmp"));
        QString machineType, suffix, release;
        // The suffix found here is needed by the next call, which reads the release.
        ModNonFBP::ReadSystemVersion(pe1, machineType, suffix);
        ModNonFBP::ReadSoftwareRelease(pe1, release, 0, suffix);
        EXPECT_EQ(machineType, system.machineType);
        EXPECT_EQ(suffix, system.genericSuffix);
        EXPECT_EQ(release, system.release);

        const QString pe2 = write(loggen::PreExtraction2(system), QStringLiteral("pe2.tmp"));
        const int before = testsupport::OpenDescriptors();
        std::vector<tCntRow> matrix;
        ModNonFBP::ReadCntMatrix(pe2, matrix);
        // Starting at -1 makes the comparison fail if the description has no such row, where 0
        // could match a count of 0.
        int sets = -1;
        // The reader gives one total for the row, so the described counts are added up: 10, 20 and
        // 5 would have to come back as 35.
        for (const loggen::CntRow &row : system.counts)
            if (row.key == u"SETS" && row.customer == 0)
                sets = std::accumulate(row.counts.begin(), row.counts.end(), 0);
        ASSERT_EQ(matrix.size(), 1u);
        EXPECT_EQ(matrix[0].Sets, 0);
        EXPECT_EQ(matrix[0].Cnt, sets);

        testsupport::ScriptedPrompter prompter;
        // For the small system the shelf list is not found: the box appears, and the result is the
        // empty entry passed in followed by "0".
        if (system.small)
            prompter.answer(platform::Answer::OK, QStringLiteral("Cannot identify list of IPE Shelves"));
        QStringList shelves{QString()};
        ModNonFBP::ReadIpeShelves(pe2, shelves, state_.env.gsAppTitle);
        EXPECT_EQ(shelves, system.small ? (QStringList{QString(), QStringLiteral("0")}) : loggen::IpeShelvesOf(system));
        EXPECT_TRUE(ModNonFBP::IsPackageUnrestricted(pe2, QStringLiteral("370"), QStringLiteral("MSMN")));
        EXPECT_EQ(testsupport::OpenDescriptors(), before);
    }
}

TEST_F(Ld22RouteTest, faultyPreExtractionCaptures) {
    const SystemDescription system = loggen::LargeSystem();
    QStringList described = loggen::IpeShelvesOf(system);
    // The cases below drop the first shelf with mid(1); with fewer than two shelves the expected
    // list would be empty.
    ASSERT_GE(described.size(), 2);
    const QStringList failed{QString(), QStringLiteral("0")};
    const QString corrupted = QStringLiteral("CNT Matrix Corrupted.");
    const QString noHeader = QStringLiteral("FEAT CUST not found - CNT Matrix Corrupted.");
    struct Case {
        const char *name;
        Pe2Fault fault;
        QStringList shelves;
        bool box;
        QString cntFailure;
        bool unrestricted;
    };
    // Each case states what all three readers give, which shows that a fault in one part of the
    // capture leaves the others alone; only the empty file spoils all three results. The YES row
    // costs the first shelf, and a one-digit shelf keeps a trailing blank, as "1 ". 40000 is
    // beyond the 32767 of a signed 16-bit number, and the CNT reader then gives the standard
    // overflow text.
    const std::vector<Case> cases = {
        {"empty", Pe2Fault::Empty, failed, true, noHeader, false},
        {"XPEC on the last line", Pe2Fault::XpecOnLastLine, failed, true, {}, true},
        {"a YES row", Pe2Fault::YesRow, described.mid(1), false, {}, true},
        {"a one-digit shelf", Pe2Fault::OneDigitShelf, QStringList{QStringLiteral("1 ")} + described.mid(1), false, {}, true},
        {"SETS 40000", Pe2Fault::Sets40000, described, false,
         platform::VbError::standardText(platform::vberr::kOverflow), true},
        {"a CNT row ending at its number", Pe2Fault::CntRowEndsAtNumber, described, false, corrupted, true},
        {"no FEAT CUST", Pe2Fault::NoFeatCust, described, false, noHeader, true},
        {"a SETS line after the matrix", Pe2Fault::SetsAfterMatrix, described, false, {}, true},
        {"IS RESTRICTED", Pe2Fault::PackageRestricted, described, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(loggen::PreExtraction2(system, c.fault), QStringLiteral("pe2.tmp"));
        const int before = testsupport::OpenDescriptors();
        std::vector<tCntRow> matrix;
        QString text;
        // The CNT failures share one number, so only the text tells the causes apart. It is
        // declared inside the loop and has to stay empty when nothing fails.
        EXPECT_EQ(FailureOf([&] { ModNonFBP::ReadCntMatrix(path, matrix); }, &text),
                  c.cntFailure.isEmpty() ? 0 : ComponentError::numberOf(comperr::kCntMatrix));
        EXPECT_EQ(text, c.cntFailure);
        if (c.cntFailure.isEmpty()) {
            // The LD 81 output ends at its REQ line: a later printout's SETS line is no row.
            ASSERT_EQ(matrix.size(), 1u);
            EXPECT_EQ(matrix[0].Cnt, 900);
        }

        testsupport::ScriptedPrompter prompter;
        if (c.box)
            prompter.answer(platform::Answer::OK, QStringLiteral("Cannot identify list of IPE Shelves"));
        // The list starts with one empty entry. A failed search keeps it, while a found list takes
        // its place: the one-digit case expects "1 " as the first element.
        QStringList shelves{QString()};
        ModNonFBP::ReadIpeShelves(path, shelves, state_.env.gsAppTitle);
        EXPECT_EQ(shelves, c.shelves);

        // The number that FailureOf returns is not looked at. If the call fails, unrestricted
        // keeps its false, so for the empty file a failure and a plain false pass alike.
        bool unrestricted = false;
        FailureOf([&] { unrestricted = ModNonFBP::IsPackageUnrestricted(path, QStringLiteral("370"), QStringLiteral("MSMN")); });
        EXPECT_EQ(unrestricted, c.unrestricted);
        EXPECT_EQ(testsupport::OpenDescriptors(), before);
    }
}

}  // namespace
