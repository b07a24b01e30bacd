// The package list readers of the LD22 route: both list forms, the terminators, the skipped lines,
// the order check with its boxes, the exception and option lists, on small files.
#include "ld22/PackageGrid.h"
#include "ld22/PackageLists.h"

#include "Ld22Files.h"
#include "platform/ComponentErrors.h"
#include "platform/Version.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <algorithm>
#include <vector>

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

const QString kOrderBox = QStringLiteral("Feature Order appears incorrect - Check LD22 file");

// The line is quoted after punctuation has become blanks, so PK!05 appears as PK 05.
QString NotRecognisedBox(const char *line) {
    return QStringLiteral("There is a problem with this 'Load22' file. \nCheck to ensure releases are compatible.\n\n"
                          "Line : '") +
           QString::fromLatin1(line) + QStringLiteral("' is not recognised");
}

// Fixture whose load() writes a list to a small file, runs LoadPackageList on it and gathers what
// it leaves behind: packages, error list, boxes and failure text. The state and the grid live
// through a whole test, so load() resets what one run could hand to the next.
class PackageListsTest : public ld22test::Ld22FilesTest {
protected:
    void SetUp() override {
        Ld22FilesTest::SetUp();
        state_.env.gsAppTitle = platform::AppTitle();
        // Packages 0 to 10 of a release: 3, 7 and 10 have no mnemonic.
        state_.ld22.gaFeatureMne = QStringList{QStringLiteral("BASIC"), QStringLiteral("OPTF"), QStringLiteral("CUST"),
                                               QString(), QStringLiteral("CDR"), QStringLiteral("PK05"),
                                               QStringLiteral("PK_06"), QString(), QStringLiteral("SLST"),
                                               QStringLiteral("UK"), QString()};
        // A mnemonic's position is its package number, so UK is 9. The eleven names take one
        // column, whose cells from 11 on have no name.
        grid_.layOut(state_.ld22.gaFeatureMne);
        // The context goes on writing to errors_ itself, which is why load() clears it in place.
        context_.setErrorList(errors_);
    }

    struct Outcome {
        std::vector<int16_t> packages;
        QStringList errors;
        QStringList boxes;
        QString failure;
    };

    // Reads the list; the boxes expected are answered in turn.
    Outcome load(const char *text, const QStringList &boxes = {}) {
        testsupport::ScriptedPrompter prompter;
        for (const QString &box : boxes)
            prompter.answer(platform::Answer::OK, box);
        const QString path = file(text);
        Outcome outcome;
        errors_.clear();
        grid_.layOut(state_.ld22.gaFeatureMne);
        // Stale entries show that the loader replaces the list even when it fails. Element 0 of
        // the result is a placeholder 0, which the grid check below steps over with begin() + 1;
        // an empty list would break that step.
        state_.features.gaPackages = {9, 9};
        // Cleared so that the check after the run proves the loader sets the path, also when the
        // run fails.
        state_.ld22.gsLD22FilePath.clear();
        // Both 0 and the list's error number pass here, because each table compares the failure
        // text itself.
        const int number = run([&] { ModNonFBP::LoadPackageList(path, state_, grid_, context_); }, &outcome.failure);
        EXPECT_TRUE(number == 0 || number == ComponentError::numberOf(comperr::kPackageList)) << number;
        EXPECT_EQ(state_.ld22.gsLD22FilePath, path);
        outcome.packages = state_.features.gaPackages;
        outcome.errors = errors_;
        for (const platform::MessageRequest &box : prompter.messages()) {
            outcome.boxes.append(box.text);
            EXPECT_EQ(box.title, state_.env.gsAppTitle);
            EXPECT_EQ(box.icon, platform::Icon::Exclamation);
        }
        // The grid shows exactly the packages read.
        for (int n = 0; n < grid_.cellCount(); ++n)
            EXPECT_EQ(grid_.isMarked(n), std::count(outcome.packages.begin() + 1, outcome.packages.end(), n) > 0) << n;
        return outcome;
    }

    LoadState state_;
    ld22::PackageGrid grid_;
    LoadContext context_;
    QStringList errors_;
};

TEST_F(PackageListsTest, mnemonicLines) {
    const QString invalidEnd = QStringLiteral("Invalid line at the end of the list");
    struct Case {
        const char *name;
        const char *text;
        std::vector<int16_t> packages;
        QStringList errors;
        QStringList boxes;
        QString failure;
    };
    // Reading starts at OPTF, so a REQ before it ends nothing, and stops at the first REQ or ZZZZZ
    // after it. Without a terminator the last line is not taken: OPTF, CUST, CDR gives 1 and 2 and
    // the failure. A package may not be lower than the one before. In OPTF, CDR, CUST, SLST the 2
    // after 4 is refused, with the order box first; 4 stays the number to compare with, so SLST
    // (8) passes. A page header or a skipped line restarts the check from 0, and CUST passes after
    // CDR.
    const std::vector<Case> cases = {
        {"the list to REQ", "REQ  PRT\nTYPE PKG\nOPTF \nCUST \nCDR \nSLST \nREQ  PRT\nPK05 \n", {0, 1, 2, 4, 8}, {}, {}, {}},
        {"the list to ZZZZZ", "OPTF\nCUST\nZZZZZ3\nCDR\n", {0, 1, 2}, {}, {}, {}},
        {"terminator on the last line", "OPTF \nCUST \nREQ", {0, 1, 2}, {}, {}, {}},
        {"no terminator", "OPTF \nCUST \nCDR \n", {0, 1, 2}, {}, {}, invalidEnd},
        {"no OPTF line", "TYPE PKG\nCUST \nREQ  PRT\n", {0}, {}, {}, invalidEnd},
        {"OPTF on the last line", "TYPE PKG\nOPTF", {0}, {}, {}, invalidEnd},
        {"skipped lines", "OPTF \nUMG\nUST\nCOM DT\nCOMDT\nRVQ\n\n   \nCUST \nREQ\n", {0, 1, 2}, {}, {}, {}},
        {"punctuation becomes a blank", "OPTF \nCUST,\n CDR. \nPK!05\nPK_06\nREQ\n", {0, 1, 2, 4, 6},
         {QStringLiteral("PK 05")}, {NotRecognisedBox("PK 05")}, {}},
        {"an unknown mnemonic, one box", "OPTF \nXYZ \nCUST \nREQ\n", {0, 1, 2}, {QStringLiteral("XYZ")},
         {NotRecognisedBox("XYZ")}, {}},
        {"mnemonics are case-sensitive", "OPTF \ncust \nREQ\n", {0, 1}, {QStringLiteral("cust")},
         {NotRecognisedBox("cust")}, {}},
        {"out of order: both boxes", "OPTF \nCDR \nCUST \nSLST \nREQ\n", {0, 1, 4, 8}, {QStringLiteral("CUST")},
         {kOrderBox, NotRecognisedBox("CUST")}, {}},
        {"a page header restarts the order check", "OPTF \nCDR \nPAGE 002\nCUST \nREQ\n", {0, 1, 4, 2}, {}, {}, {}},
        {"PAGEN is no page header", "OPTF \nCDR \nPAGENT\nCUST \nREQ\n", {0, 1, 4}, {QStringLiteral("PAGENT"), QStringLiteral("CUST")},
         {NotRecognisedBox("PAGENT"), kOrderBox, NotRecognisedBox("CUST")}, {}},
        {"a skipped line restarts it too", "OPTF \nCDR \nUMG\nCUST \nREQ\n", {0, 1, 4, 2}, {}, {}, {}},
        {"a repeated package is in order", "OPTF \nCUST \nCUST \nREQ\n", {0, 1, 2, 2}, {}, {}, {}},
        {"the site's package 9", "OPTF \nUK \nREQ\n", {0, 1, 9}, {}, {}, {}},
        {"OPTF followed by 2 is the mnemonic form", "OPTF 2\nCUST \nREQ\n", {0, 2}, {QStringLiteral("OPTF 2")},
         {NotRecognisedBox("OPTF 2")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = load(c.text, c.boxes);
        EXPECT_EQ(o.packages, c.packages);
        EXPECT_EQ(o.errors, c.errors);
        EXPECT_EQ(o.boxes, c.boxes);
        EXPECT_EQ(o.failure, c.failure);
        // Without a box there is nothing to compare, as gsMsgText may still hold the text of an
        // earlier case.
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(state_.errors.gsMsgText, c.boxes.last());
        }
    }
}

TEST_F(PackageListsTest, numberLines) {
    // Packages 3, 7 and 10 have no mnemonic: 7 and 3 are exceptions, 10 an option. A list is
    // searched from its position 0 to the one before its last, so 3 and 5 count as listed nowhere.
    state_.features.gaRlsExceptPkgs = {0, 7, 3};
    state_.features.gaRlsOptionPkgs = {0, 10, 5};
    // The number form puts a bad line in the error list behind this prefix and shows no box. The
    // mnemonic form lists the bare line and does show one.
    const auto warning = [](const char *line) {
        return QStringLiteral("WARNING: Feature not recognized ") + QString::fromLatin1(line);
    };
    struct Case {
        const char *name;
        const char *text;
        std::vector<int16_t> packages;
        QStringList errors;
        QString failure;
    };
    // An OPTF line with the number 1 selects this form. XXXX 4 is taken as package 4, and YYYY 2
    // after it is refused as out of order. The release ends at 10, so 11 is refused. Numbers 7 and
    // 10 are accepted through the two lists but are neither added to the packages nor marked, and
    // they restart the check: CUST (2) may then follow CDR (4).
    const std::vector<Case> cases = {
        {"LD22 file", "RELEASE 19.32\nOPTF   1\nCUST   2\nCDR    4\nSLST   8\nZZZZZ15\nTNS AVAIL: 1\n", {0, 1, 2, 4, 8}, {}, {}},
        {"the number counts, not the mnemonic", "OPTF   1\nXXXX   4\nYYYY   2\nZZZZZ5\n", {0, 1, 4}, {warning("YYYY   2")}, {}},
        {"beyond the release", "OPTF   1\nPK     11\nZZZZZ\n", {0, 1}, {warning("PK     11")}, {}},
        {"no number", "OPTF   1\nCUST\nZZZZZ\n", {0, 1}, {warning("CUST")}, {}},
        {"COM DT is 122", "OPTF   1\nCOM DT\nZZZZZ\n", {0, 1}, {warning("COM DT")}, {}},
        {"an exception restarts the order check", "OPTF   1\nCDR    4\nXX     7\nCUST   2\nZZZZZ\n", {0, 1, 4, 2}, {}, {}},
        {"an option is accepted", "OPTF   1\nXX    10\nCUST   2\nZZZZZ\n", {0, 1, 2}, {}, {}},
        {"the last exception is not looked at", "OPTF   1\nXX     3\nCUST   2\nZZZZZ\n", {0, 1, 2}, {warning("XX     3")}, {}},
        {"an exception below last", "OPTF   1\nCDR    4\nXX     3\nZZZZZ\n", {0, 1, 4}, {warning("XX     3")}, {}},
        {"a page header restarts the check", "OPTF   1\nCDR    4\nPAGE 2\nCUST   2\nZZZZZ\n", {0, 1, 4, 2}, {}, {}},
        {"no terminator", "OPTF   1\nCUST   2\nCDR    4\n", {0, 1, 2}, {},
         QStringLiteral("Invalid line at the end of the list")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = load(c.text);
        EXPECT_EQ(o.packages, c.packages);
        EXPECT_EQ(o.errors, c.errors);
        EXPECT_TRUE(o.boxes.isEmpty());
        EXPECT_EQ(o.failure, c.failure);
    }

    // Without any number beyond their element 0 the lists accept nothing; nor at their last position.
    state_.features.gaRlsExceptPkgs = {3};
    state_.features.gaRlsOptionPkgs = {0};
    const Outcome none = load("OPTF   1\nXX     3\nZZZZZ\n");
    EXPECT_EQ(none.errors, QStringList{warning("XX     3")});
    state_.features.gaRlsOptionPkgs = {0, 10};
    const Outcome lastOption = load("OPTF   1\nXX    10\nZZZZZ\n");
    EXPECT_EQ(lastOption.errors, QStringList{warning("XX    10")});
}

TEST_F(PackageListsTest, lineReadersReturnTheNumberToCheckTheNextLineAgainst) {
    testsupport::ScriptedPrompter prompter;
    struct Case {
        const char *line;
        int16_t last;
        bool numbered;
        int16_t result;
    };
    // The result is the package's own number when the line is accepted, 0 after a terminator, a
    // page header or an empty line, and last unchanged when the line is refused: CUST 2 after 4
    // returns 4. The number 99999 does not fit an int16_t and must be refused without raising an
    // overflow.
    const std::vector<Case> cases = {
        {"CDR", 2, false, 4}, {"CDR", 4, false, 4}, {"REQ  PRT", 4, false, 0}, {"ZZZZZ", 4, false, 0},
        {"PAGE 001", 4, false, 0}, {"", 4, false, 0}, {"XYZ", 4, false, 4},
        {"CDR    4", 2, true, 4}, {"CUST   2", 4, true, 4}, {"PAGE 001", 4, true, 0}, {"REQ", 4, true, 0},
        {"CUST   99999", 0, true, 0},  // too large for a package number: not recognised
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Among these cases only XYZ meets the condition. It returns last because it was refused;
        // CDR with last 4 does so because a repeated package is accepted, and shows no box. The
        // QByteArray makes this a comparison of text, not of pointers.
        if (!c.numbered && c.result == c.last && QByteArray(c.line) != "CDR")
            prompter.answer(platform::Answer::OK, QStringLiteral("is not recognised"));
        const QString line = QString::fromLatin1(c.line);
        const int16_t result = c.numbered ? TLMAIN::LoadLd22FeatureList(line, c.last, state_, grid_, context_)
                                          : TLMAIN::LoadLd22Features(line, c.last, state_, grid_, context_);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(PackageListsTest, aFileThatCannotBeReadIsError263) {
    QString text;
    const QString path = dir_.filePath(QStringLiteral("missing.log"));
    EXPECT_EQ(run([&] { ModNonFBP::LoadPackageList(path, state_, grid_, context_); }, &text),
              ComponentError::numberOf(comperr::kPackageList));
    // The wording is left open; what counts is that a missing file comes back under the same error
    // number as a faulty list.
    EXPECT_FALSE(text.isEmpty());
}

}  // namespace
