// The small procedures of the FBP load: the 298/299 package outcome, the serial number, the file
// text of the wait panel, and whether the CLASS-sets question is due.
#include "load/FbpHelpers.h"
#include "load/FbpLoadDriver.h"
#include "platform/ComponentErrors.h"
#include "rules/clsISM.h"
#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Packages = std::vector<int16_t>;

// The package is found by its value and not by its position, and the others keep their order:
// taking 298 out of 0, 1, 298, 299, 5 leaves 0, 1, 299, 5. An empty mode or feature leaves the
// list alone.
TEST(RemoveFeature, appliesTheOutcomeOfThePackageQuestion) {
    const struct {
        const char *name;
        const char *feature;
        const char *mode;
        Packages before;
        Packages after;
    } cases[] = {
        {"mode D removes the package", "298", "D", {0, 1, 298, 299, 5}, {0, 1, 299, 5}},
        {"mode D at the last index", "299", "D", {0, 1, 298, 299}, {0, 1, 298}},
        {"no mode: nothing", "298", "", {0, 298}, {0, 298}},
        {"no feature: nothing", "", "D", {0, 298}, {0, 298}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // RemoveFeature changes the list in place, so it works on a copy of the constant case
        // data.
        Packages list = c.before;
        modTools::RemoveFeature(QString::fromLatin1(c.feature), QString::fromLatin1(c.mode), list, QStringLiteral("T"));
        EXPECT_EQ(list, c.after);
    }
}

// Mode "A" (both packages missing) adds nothing: the order must not claim a package the PBX lacks.
TEST(RemoveFeature, aMissingPackageIsReportedAndTheListKept) {
    const struct {
        const char *mode, *text;
    } cases[] = {
        {"D", "Error: Feature 298 cannot be deleted"},
        {"A", "Error: Feature 298 cannot be Added"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // A new prompter for each case, so that the message count below covers that case alone.
        testsupport::ScriptedPrompter prompter;
        // No text is given with this answer; the text, the buttons and the title are compared
        // below. The title is the last argument of RemoveFeature.
        prompter.answer(platform::Answer::OK);
        Packages list{0, 1, 5};
        modTools::RemoveFeature(QStringLiteral("298"), QString::fromLatin1(c.mode), list, QStringLiteral("Trelvane 6.1"));
        EXPECT_EQ(list, (Packages{0, 1, 5}));
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompter.messages()[0].buttons, platform::Buttons::OK);
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
    }
}

// The two ids differ in their last digit, so the result shows which one was taken. Zeros go in
// front up to six characters, so "N/A" becomes "000N/A", and a longer id is not cut. In the last
// case the small system has no aux id and does not fall back on the site id "1".
TEST(SelectCustomerId, choosesTheIdAndPadsItToSixCharacters) {
    const struct {
        const char *aux, *site, *type, *release, *serial;
    } cases[] = {
        {"4712", "4711", "Vanta 34C", "22.46", "004712"},  // small system from release 22: the aux id
        {"4712", "4711", "Vanta 34C", "21.10", "004711"},  // small system before 22: the site id
        {"N/A", "123456", "Vanta 61C", "25.40", "123456"}, // large system: the site id, six already
        {"N/A", "1234567", "Vanta 61C", "25.40", "1234567"},
        {"N/A", "N/A", "Vanta 61C", "25.40", "000N/A"},    // no id read: the placeholder padded too
        {"N/A", "1", "Vanta 34C", "25.40", "000N/A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        // Starts with a value that must be replaced and not appended to.
        QString serial = QStringLiteral("old");
        modTools::SelectCustomerId(serial, QString::fromLatin1(c.aux), QString::fromLatin1(c.site),
                                   QString::fromLatin1(c.type), QString::fromLatin1(c.release), QStringLiteral("NA"));
        EXPECT_EQ(serial, QString::fromLatin1(c.serial));
    }
}

TEST(WaitPanelFileText, showsAPathUpTo39CharactersWhole) {
    const QString p39 = QString(39, u'a');
    // One slash, nine b and thirty c make 40 characters, one more than is shown whole. The result
    // is three dots and the last 30 characters, 33 in all.
    const QString p40 = QStringLiteral("/") + QString(9, u'b') + QString(30, u'c');
    EXPECT_EQ(TLMAIN::WaitPanelFileText(p39), p39);
    EXPECT_EQ(TLMAIN::WaitPanelFileText(p40), QStringLiteral("...") + QString(30, u'c'));
}

// A large system needs both counts above zero, or no CNAA row at all. A small one is asked
// whatever its counts are. The four cases that rule the question out by sets, region or operation
// use a small system, so the counts cannot be the reason for their result.
TEST(ClassSetsQuestion, isDueByOperationRegionUsedSetsAndCounts) {
    const struct {
        const char *name;
        const char *operation, *region, *type, *used, *cnua, *cnaa;
        bool cnaaFound;
        bool due;
    } cases[] = {
        {"large, both counted", "Upgrade to 25.40", "NA", "Vanta 61C", "5", "2", "3", true, true},
        {"large, no CNAA row", "Upgrade to 25.40", "NA", "Vanta 61C", "5", "0", "0", false, true},
        {"large, CNAA row without counts", "Upgrade to 25.40", "NA", "Vanta 61C", "5", "2", "0", true, false},
        {"small always", "Upgrade to 25.40", "CALA", "Vanta 34C", "5", "0", "0", true, true},
        {"no CLASS set used", "Upgrade to 25.40", "NA", "Vanta 34C", "0", "0", "0", true, false},
        {"EUROPE", "Upgrade to 25.40", "EUROPE", "Vanta 34C", "5", "0", "0", true, false},
        {"U.K. - BT", "Upgrade to 25.40", "U.K. - BT", "Vanta 34C", "5", "0", "0", true, false},
        {"not an upgrade", "Feature addition", "NA", "Vanta 34C", "5", "0", "0", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState state;
        state.control.gsOperationDescription = QString::fromLatin1(c.operation);
        state.region.gsRegion = QString::fromLatin1(c.region);
        state.identity.gsSysType = QString::fromLatin1(c.type);
        state.control.gbCnaaFound = c.cnaaFound;
        // The list is made long enough for index 11, the one entry given an object here; its sUsed
        // tells whether CLASS sets are in use.
        state.sets.gaISMs.resize(27);
        state.sets.gaISMs[11] = std::make_shared<clsISM>();
        state.sets.gaISMs[11]->sUsed = QString::fromLatin1(c.used);
        // The counts are strings in column 9, with CNUA in row 10 and CNAA in row 12. A zero CNAA
        // count differs from a missing row, which gbCnaaFound reports.
        state.sets.gaSetCounts.resize(14);
        state.sets.gaSetCounts[10].Counts[9] = QString::fromLatin1(c.cnua);
        state.sets.gaSetCounts[12].Counts[9] = QString::fromLatin1(c.cnaa);
        EXPECT_EQ(TLMAIN::ClassSetsQuestionDue(state), c.due);
    }
}

}  // namespace
