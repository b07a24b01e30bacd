// Adding and removing features by number: the rows, the change log and the grid, on a small
// release laid out in a real package grid.
#include "ld22/FeatureSelection.h"

#include "ld22/PackageGrid.h"
#include "support/PrintTexts.h"

#include <gtest/gtest.h>

using namespace ld22;

namespace {

// Features 0 to 9; 3 is not on the release, 8 begins with "Y", 9 has a long mnemonic.
const QStringList kNames{QStringLiteral("BASIC"), QStringLiteral("OPTF"), QStringLiteral("CUST"), QString(),
                         QStringLiteral("CDR"),   QStringLiteral("PK05"), QStringLiteral("PK06"), QStringLiteral("AB"),
                         QStringLiteral("YES"),   QStringLiteral("LONGMNE")};

// Selections in this dialog change the grid at once, without the separate apply step of
// CapacityCheck, so the tests read the marks straight after the calls. Features 0, 1 and 6 start
// marked.
struct AddFeaturesTest : ::testing::Test {
    PackageGrid grid;
    AddFeaturesTest() {
        grid.layOut(kNames);
        grid.mark(0);
        grid.mark(1);
        grid.mark(6);
    }
};

}  // namespace

TEST_F(AddFeaturesTest, rowsShowNumberMnemonicAndMark) {
    // The earlier change is given with blanks around it; the dialog's list must hold it trimmed.
    AddFeatures dialog(grid, kNames, {QStringLiteral("  - 002 ")}, QStringLiteral("15.30"));
    EXPECT_TRUE(grid.isVisible());
    // Feature 3 has no row, so from 4 on the index is one less than the number. A row holds the
    // number, the mnemonic cut or padded to five letters, and the mark in column 14.
    ASSERT_EQ(dialog.rows().size(), 9);
    EXPECT_EQ(dialog.rows()[0], QStringLiteral("000   BASIC  Y"));
    EXPECT_EQ(dialog.rows()[3], QStringLiteral("004   CDR     "));
    EXPECT_EQ(dialog.rows()[6], QStringLiteral("007   AB      "));
    EXPECT_EQ(dialog.rows()[8], QStringLiteral("009   LONGM   "));
    EXPECT_FALSE(AddFeatures::isSelectedRow(dialog.rows()[7]));   // "YES" is a mnemonic, not a mark
    EXPECT_EQ(dialog.changes(), QStringList{QStringLiteral("- 002")});
}

TEST_F(AddFeaturesTest, selectionsChangeGridRowsAndLog) {
    struct Step {
        const char *action;   // "+" select, "-" deselect, "d" double-click on the row of the entry
        const char *entry;
        QStringList changes;
        QString message;
    };
    const QString invalid = InvalidEntryMessage().text;
    // The steps share one dialog, so each starts from the state left by the one before and their
    // order matters. The + lines stand before the - lines, even where the - line was there first.
    // Refused entries leave the list as it was.
    const std::vector<Step> steps{
        {"+", "5", {QStringLiteral("+ 005"), QStringLiteral("- 002")}, {}},
        {"-", "005", {QStringLiteral("- 002")}, {}},                                          // reversed: no line
        {"+", "2", {}, {}},                                                                   // cancels "- 002"
        {"+", "2", {}, AlreadySelectedMessage().text},
        {"-", "4", {}, NotSelectedMessage().text},
        {"d", "8", {QStringLiteral("+ 008")}, {}},                                            // "YES" unmarked: selects
        {"d", "8", {}, {}},                                                                   // and back
        {"-", "6", {QStringLiteral("- 006")}, {}},
        {"+", "", {QStringLiteral("- 006")}, invalid},
        {"+", "x1", {QStringLiteral("- 006")}, invalid},
        {"+", "3", {QStringLiteral("- 006")}, NotOnReleaseMessage(QStringLiteral("15.30")).text},
    };
    AddFeatures dialog(grid, kNames, {QStringLiteral("- 002")}, QStringLiteral("15.30"));
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.action) + step.entry);
        QString entry = QString::fromLatin1(step.entry);
        SelectionMessage message;
        // rowOf looks for the three-digit number, so "8" is passed as "008".
        if (*step.action == 'd')
            message = dialog.toggleRow(dialog.rowOf(entry.rightJustified(3, u'0')), entry);
        else
            message = *step.action == '+' ? dialog.select(entry) : dialog.deselect(entry);
        EXPECT_EQ(message.text, step.message);
        // The entry comes back empty after a refused entry too.
        EXPECT_EQ(entry, QString());
        EXPECT_EQ(dialog.changes(), step.changes);
    }
    // Feature 2 began unmarked with "- 002" in the list, and selecting it cancelled that line.
    // Features 5 and 8 were changed and changed back, and 6 was only deselected.
    EXPECT_TRUE(grid.isMarked(2));
    EXPECT_FALSE(grid.isMarked(5));
    EXPECT_FALSE(grid.isMarked(6));
    EXPECT_FALSE(grid.isMarked(8));
    EXPECT_EQ(dialog.rows()[dialog.rowOf(QStringLiteral("002"))], QStringLiteral("002   CUST   Y"));
    EXPECT_EQ(dialog.closingChanges(), QStringList{QStringLiteral("- 006")});
}

TEST_F(AddFeaturesTest, aNumberOutsideTheReleaseIsAFailure) {
    AddFeatures dialog(grid, kNames, {}, QStringLiteral("15.30"));
    // The release has the numbers 0 to 9, so 10 is the first past the end. These numbers give a
    // failure with its own text, whereas 3, in range but without a name, gives the not-on-release
    // message.
    for (const char *text : {"-1", "10", "400"}) {
        QString entry = QString::fromLatin1(text);
        const SelectionMessage add = dialog.select(entry);
        EXPECT_TRUE(add.failure) << text;
        EXPECT_TRUE(add.text.contains(QStringLiteral("trying to add this Feature to the list.\r\rCheck to ensure Feature is valid.")));
        EXPECT_EQ(entry, QString());
        entry = QString::fromLatin1(text);
        EXPECT_TRUE(dialog.deselect(entry).text.endsWith(
            QStringLiteral("\rtrying to remove this Feature to the list.\r\rCheck to ensure Features number is valid.")));
    }
    EXPECT_TRUE(dialog.changes().isEmpty());
}
