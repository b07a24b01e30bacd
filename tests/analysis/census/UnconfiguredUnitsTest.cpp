// The cards with unconfigured units: the two unit lists, the TN forms of small and large systems,
// phantom and virtual units, the second-list switch, and the failures with their texts.
#include "analysis/census/UnconfiguredUnits.h"

#include "CensusFixtures.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;

// The failures of GetUnconfiguredUnits share this number, so the message text is what tells them
// apart.
const int kError264 = platform::ComponentError::numberOf(platform::comperr::kUnconfiguredUnits);

// The rows as "LIST|TN" texts, the last (always empty) row included; column 2 must stay empty.
QStringList Rows(const state::Array2D<QString> &table) {
    QStringList rows;
    // Bounds are the highest index, not a size: 2 in the first dimension means columns 0 to 2, and
    // the row loop below includes ubound(2).
    EXPECT_EQ(table.ubound(1), 2);
    for (int row = 0; row <= table.ubound(2); ++row) {
        rows << table(0, row) + u'|' + table(1, row);
        EXPECT_TRUE(table(2, row).isEmpty());
    }
    return rows;
}

// The unit lines of the two lists in the raw form of LD 20.
QStringList Ld20(const QStringList &units500, const QStringList &units2000, const char *after = "REQ  PRT") {
    QStringList lines{QStringLiteral(">LD 20"), QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"),
                      QStringLiteral("   TN              STATUS")};
    lines += units500;
    lines << QStringLiteral("REQ  LUVU") << QStringLiteral("TYPE 2000") << QStringLiteral("   TN              STATUS");
    lines += units2000;
    lines << QString::fromLatin1(after) << QStringLiteral("REQ  ****") << QStringLiteral("~~~trailer");
    return lines;
}

// The cases of a test write to the same capture.log one after the other, so a path returned by
// write stands for the latest lines and is good for as long as the fixture lives.
class UnconfiguredUnitsTest : public ::testing::Test {
protected:
    QString write(const QStringList &lines) {
        const QString path = dir_.filePath(QStringLiteral("capture.log"));
        testsupport::WriteBytes(path, Prepared(lines));
        return path;
    }
    QStringList run(const QStringList &lines, const char *systemClass, int16_t secondList = 0) {
        state::Array2D<QString> table(2, 5);
        // Larger than the results of the cases and holding an old value, so rows that the call
        // failed to clear would appear in the comparison.
        table(1, 0) = QStringLiteral("old");
        modFBPRls::GetUnconfiguredUnits(write(lines), table, QString::fromLatin1(systemClass), secondList);
        return Rows(table);
    }

    QTemporaryDir dir_;
    testsupport::ScriptedPrompter prompter_;  // nothing is asked
};

// A row stands for a card: the unit number is dropped and repeats within a list are merged even
// when another card comes between, so units 016 0 00 03 and 016 0 00 05 give one row. The lists
// stay separate, so card 003 may appear under both 500 and 2000. Class 33 keeps three TN parts,
// class 34 the first alone.
TEST_F(UnconfiguredUnitsTest, cardsOfBothListsInOrderOfFirstAppearance) {
    const struct {
        const char *name;
        QStringList lines;
        const char *systemClass;
        // 0 reads the type 2000 list as well; 1 stops after the type 500 list.
        int16_t secondList;
        // In short lines the last word is not taken as part of the TN: "UNIT TYPE 500 016 0"
        // yields "016" and two empty parts, written "016  ". The small system gives no row for
        // "UNIT TYPE 500 003", where the large one still writes a row of empty parts.
        Texts rows;
    } cases[] = {
        {"large: one row per card, 500 first",
         Ld20({QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED"), QStringLiteral("UNIT TYPE 500 016 0 02 06 UNUSED"),
               QStringLiteral("UNIT TYPE 500 020 0 05 02 UNUSED")},
              {QStringLiteral("UNIT TYPE 2000 016 0 00 03 UNUSED"), QStringLiteral("UNIT TYPE 2000 016 0 02 04 UNUSED"),
               QStringLiteral("UNIT TYPE 2000 016 0 00 05 UNUSED")}),
         "33", 0,
         {"500|016 0 02", "500|020 0 05", "2000|016 0 00", "2000|016 0 02", "|"}},
        {"the second list is left out unless asked for with 0",
         Ld20({QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED")}, {QStringLiteral("UNIT TYPE 2000 016 0 00 03 UNUSED")}),
         "33", 1,
         {"500|016 0 02", "|"}},
        {"small: the card field alone",
         Ld20({QStringLiteral("UNIT TYPE 500 003 0 00 05 UNUSED"), QStringLiteral("UNIT TYPE 500 003 0 00 06 UNUSED"),
               QStringLiteral("UNIT TYPE 500 013 0 00 02 UNUSED")},
              {QStringLiteral("UNIT TYPE 2000 002 0 00 10 UNUSED"), QStringLiteral("UNIT TYPE 2000 003 0 00 11 UNUSED")}),
         "34", 0,
         {"500|003", "500|013", "2000|002", "2000|003", "|"}},
        {"phantom and virtual units give no row",
         Ld20({QStringLiteral("UNIT TYPE 500 100 0 00 01 PHANTOM"), QStringLiteral("UNIT TYPE 500 096 0 00 01 VIRTUAL"),
               QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED")},
              {QStringLiteral("UNIT TYPE 2000 100 0 01 01 PHANTOM")}),
         "33", 0,
         {"500|016 0 02", "|"}},
        {"large: the TN is rebuilt with single blanks",
         Ld20({QStringLiteral("UNIT  TYPE   500  004    0  05   01   UNUSED")}, {QStringLiteral("UNIT TYPE 2000 004 0 05 02 UNUSED")}),
         "33", 0,
         {"500|004 0 05", "2000|004 0 05", "|"}},
        {"a line too short for its TN: none on a small system",
         Ld20({QStringLiteral("UNIT TYPE 500 003"), QStringLiteral("UNIT TYPE 500 004 0 00 01 UNUSED")}, {}),
         "34", 0,
         {"500|004", "|"}},
        {"a line too short for its TN: empty parts on a large system",
         Ld20({QStringLiteral("UNIT TYPE 500 016 0")}, {QStringLiteral("UNIT TYPE 2000 016")}),
         "33", 0,
         {"500|016  ", "2000|  ", "|"}},
        {"a second list whose heading is followed by REQ adds nothing",
         Ld20({QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED")}, {}),
         "33", 0,
         {"500|016 0 02", "|"}},
        {"lines after the second list are not read",
         Ld20({}, {QStringLiteral("UNIT TYPE 2000 016 0 00 03 UNUSED")}, "REQ  LUVU")
             << QStringLiteral("UNIT TYPE 2000 020 0 00 03 UNUSED"),
         "33", 0,
         {"2000|016 0 00", "|"}},
        {"the LD 83 list", {QStringLiteral(">LD 83"), QStringLiteral("REQ  LUU"), QStringLiteral("TYPE 500"), QStringLiteral("TN"),
                            QStringLiteral("UNIT TYPE 500 016 0 02 05"), QStringLiteral("REQ"), QStringLiteral("TN"),
                            QStringLiteral("UNIT TYPE 2000 024 0 10 07 UNUSED"), QStringLiteral("REQ"), QStringLiteral("END")},
         "33", 0,
         {"500|016 0 02", "2000|024 0 10", "|"}},
        {"the file's last line is never examined",
         {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"), QStringLiteral("TN"), QStringLiteral("REQ"), QStringLiteral("TN"),
          QStringLiteral("UNIT TYPE 2000 016 0 00 03 UNUSED"), QStringLiteral("UNIT TYPE 2000 020 0 00 03 UNUSED")},
         "33", 0,
         {"2000|016 0 00", "|"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison covers the closing "|" row, so a result without its empty last row fails
        // too.
        EXPECT_EQ(run(c.lines, c.systemClass, c.secondList), c.rows);
    }
}

// The search goes step by step: the LUU or LUVU line, the 500 entry, the first TN heading, then
// the second heading. Each text names the step that found nothing. The 500 may stand on the LUVU
// line itself, as "REQ  LUVU 500" shows by getting as far as the first heading.
TEST_F(UnconfiguredUnitsTest, failuresNameTheListNotFoundAndLeaveOneEmptyRow) {
    // Common ending of most texts. The two failures where the file stops right after a heading
    // have wordings of their own and are written out in full.
    const QString unable = QStringLiteral(" - Unable to identify any unconfigured units");
    const struct {
        const char *name;
        QStringList lines;
        QString text;
    } cases[] = {
        {"an empty file", {}, QStringLiteral("LD 83 LUU or LD 20 LUVU not found") + unable},
        {"no LUU or LUVU line", {QStringLiteral(">LD 20"), QStringLiteral("TYPE 500"), QStringLiteral("TN")},
         QStringLiteral("LD 83 LUU or LD 20 LUVU not found") + unable},
        {"the file ends right after the LUVU line", {QStringLiteral("x"), QStringLiteral("REQ  LUVU")},
         QStringLiteral("List of unit type 500 not found") + unable},
        {"no 500 line", {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 2000"), QStringLiteral("TN")},
         QStringLiteral("List of unit type 500 not found") + unable},
        {"the file ends right after the 500 line", {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500")},
         QStringLiteral("TN heading of the unit type 500 list not found") + unable},
        {"no heading of the first list", {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"), QStringLiteral("UNIT"), QStringLiteral("x")},
         QStringLiteral("TN heading of the unit type 500 list not found") + unable},
        {"the file ends right after the first heading", {QStringLiteral("REQ  LUVU 500"), QStringLiteral("   TN")},
         QStringLiteral("LD 83 - Unable to identify any unconfigured units")},
        {"no heading of the second list",
         {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"), QStringLiteral("   TN"), QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED"),
          QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 2000"), QStringLiteral("x")},
         QStringLiteral("TN heading of the unit type 2000 list not found") + unable},
        {"the first list runs off the file",
         {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"), QStringLiteral("   TN"), QStringLiteral("UNIT TYPE 500 016 0 02 05 UNUSED")},
         QStringLiteral("TN heading of the unit type 2000 list not found") + unable},
        {"the file ends right after the second heading",
         {QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"), QStringLiteral("   TN"), QStringLiteral("REQ  LUVU"),
          QStringLiteral("   TN")},
         QStringLiteral("LD 20 LUVU 2000 - Unable to identify any unconfigured unit")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.lines);
        state::Array2D<QString> table(2, 3);
        table(1, 1) = QStringLiteral("old");
        // Taken after the capture is written, so that only the call lies between the two counts.
        // An equal count afterwards shows that the failing call closed its file.
        const int before = testsupport::OpenDescriptors();
        QString text;
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetUnconfiguredUnits(path, table, QStringLiteral("33"), 0); }, &text), kError264);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(testsupport::OpenDescriptors(), before);
        // The single empty row replaces both the old value and rows already found: in the cases
        // whose second heading is missing, card 016 0 02 of the first list must not remain.
        EXPECT_EQ(Rows(table), QStringList{QStringLiteral("|")});
    }
    // A path without a file must fail with the same number, here with a default-built table. The
    // text is not compared.
    state::Array2D<QString> table;
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetUnconfiguredUnits(dir_.filePath(QStringLiteral("none.log")), table, QStringLiteral("33"), 0); }),
              kError264);
}

}  // namespace
