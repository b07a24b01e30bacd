// The line cards with unused voice units: their identification from the IDC1 printout against
// the delivered reference data, the unit counts of both LUVU lists with the four counters and the
// slot-10 rule, and the failures with their texts.
#include "analysis/census/UnusedVoiceUnits.h"

#include "analysis/census/CensusFixtures.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/UnusedPorts.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;
using testsupport::Texts;
namespace comperr = platform::comperr;

// One line-card object in compact form. The cases fill it by position, so the field order is
// fixed: {"016 0 02", "500", "OTHER", 8} is an OTHER card with eight units in the 500 list.
struct Unit {
    const char *tn;
    const char *list;
    const char *type;
    int capacity;
};

// Makes new shared objects on each call. GetUnusedVoiceUnits writes its results through these
// pointers, so a list used for two cases would carry counts from one into the next.
modFBPRls::UnusedPortsList Units(const std::vector<Unit> &units) {
    modFBPRls::UnusedPortsList list;
    for (const Unit &u : units) {
        auto unit = std::make_shared<clsLCunusedPorts>();
        unit->SlotNumber = QString::fromLatin1(u.tn);
        unit->LUVUSection = QString::fromLatin1(u.list);
        unit->CardType = QString::fromLatin1(u.type);
        unit->Capacity = static_cast<int16_t>(u.capacity);
        unit->UnusedPorts = QStringLiteral("9");  // the count starts again from 0
        list.push_back(unit);
    }
    return list;
}

// A prepared copy with the two LUVU lists holding the unit lines given.
analysis::SectionIndex Lists(const QStringList &lines500, const QStringList &lines2000) {
    // The request lines and the TN heading stand between the marker and the first unit line. The
    // heading is needed: without a TN line after the 500 marker the call fails, as
    // failuresNameWhatIsMissing shows.
    QStringList lines{QStringLiteral("***ISMEXTRACT##LUVU500***"), QStringLiteral("REQ  LUVU"), QStringLiteral("TYPE 500"),
                      QStringLiteral("   TN              STATUS")};
    lines << lines500 << QStringLiteral("***ISMEXTRACT##LUVU2000***") << QStringLiteral("   TN              STATUS") << lines2000
          << QStringLiteral("REQ  PRT") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("END");
    return analysis::SectionIndex::fromBytes(censustest::Prepared(lines));
}

// Writes a unit line for a TN given as one text. The unit number is padded to two digits, so
// Line("500", "016 0 02", 7) gives "UNIT TYPE 500 016 0 02 07 UNUSED". Lines with other spacing, a
// small system's TN or another status are spelled out in the cases.
QString Line(const char *list, const char *tn, int unit) {
    return QStringLiteral("UNIT TYPE %1 %2 %3 UNUSED").arg(QLatin1String(list), QLatin1String(tn)).arg(unit, 2, 10, QLatin1Char('0'));
}

// Each case checks two results that can differ: the count kept on each card object and the four
// totals. An MGATE unit, for example, raises its object's count to 1 but appears in none of the
// totals.
TEST(UnusedVoiceUnits, countsTheListsIntoTheObjectsAndCounters) {
    struct Case {
        const char *name;
        const char *sysType;
        // Matters for slot 10 of a small system. With 12 agents and no MGATE card its units stay
        // out of the 2000 total; with 13 agents, or with an MGATE card present, they are in both
        // totals. The large system counts them in both even with 1 agent.
        int agents;
        std::vector<Unit> units;
        QStringList lines500, lines2000;
        // In the first case units 0 and 7 lie below the capacity of 8 and count, unit 8 does not,
        // TN 016 0 03 has no object, and the VIRTUAL and PHANTOM lines add nothing, which leaves
        // 2. In the small case with 12 agents, slot 10 has two units and slot 11 one, so the 2000
        // total is 1 and the slot-10 total 2.
        std::array<int, 4> counters;  // 500, 2000, wireless, slot 10
        // Text, because the objects hold their count as a string. The order is that of the units
        // field, so a card present in both lists has two entries, one for each object.
        Texts unusedPorts;            // of each object, in order
        Texts sections;
    } cases[] = {
        {"units at and above the capacity are not counted; unknown TNs skipped", "Vanta 89C", 20,
         {{"016 0 02", "500", "OTHER", 8}},
         {Line("500", "016 0 02", 0), Line("500", "016 0 02", 7), Line("500", "016 0 02", 8), Line("500", "016 0 03", 1),
          QStringLiteral("UNIT TYPE 500 VIRTUAL 016 0 02 04 UNUSED"), QStringLiteral("UNIT TYPE 500 016 0 02 05 PHANTOM")},
         {}, {2, 0, 0, 0}, {"2"}, {"500"}},
        {"cordless cards count as wireless, MGATE units nowhere", "Vanta 89C", 20,
         {{"016 0 04", "500", "DECT", 8}, {"016 0 05", "500", "CT2", 4}, {"020 1 00", "2000", "MGATE", 24},
          {"020 1 01", "2000", "DIGITAL", 16}},
         {Line("500", "016 0 04", 1), Line("500", "016 0 05", 2)},
         {Line("2000", "020 1 00", 3), Line("2000", "020 1 01", 4), Line("2000", "020 1 01", 5)},
         {0, 2, 2, 0}, {"1", "1", "1", "2"}, {"500", "500", "2000", "2000"}},
        {"a card in both lists: each list's units on its own object", "Vanta 89C", 20,
         {{"016 0 02", "500", "OTHER", 16}, {"016 0 02", "2000", "DIGITAL", 16}},
         {Line("500", "016 0 02", 1)}, {Line("2000", "016 0 02", 2), Line("2000", "016 0 02", 3)},
         {1, 2, 0, 0}, {"1", "2"}, {"500", "2000"}},
        {"other spacing of a large TN still matches", "Vanta 89C", 20, {{"016 0 02", "500", "OTHER", 16}},
         {QStringLiteral("UNIT TYPE 500  016  0  02  05 UNUSED")}, {}, {1, 0, 0, 0}, {"1"}, {"500"}},
        {"small: a one-digit card field, and slot 10 apart with 12 agents", "Vanta 34C", 12,
         {{"9", "500", "OTHER", 16}, {"10", "2000", "DIGITAL", 16}, {"11", "2000", "DIGITAL", 16}},
         {QStringLiteral("UNIT TYPE 500 9 0 0 03 UNUSED")},
         {QStringLiteral("UNIT TYPE 2000 10 0 0 01 UNUSED"), QStringLiteral("UNIT TYPE 2000 10 0 0 02 UNUSED"),
          QStringLiteral("UNIT TYPE 2000 11 0 0 02 UNUSED")},
         {1, 1, 0, 2}, {"1", "2", "1"}, {"500", "2000", "2000"}},
        {"small with 13 agents: slot 10 counted in 2000 as well", "Vanta 34C", 13,
         {{"10", "2000", "DIGITAL", 16}}, {}, {QStringLiteral("UNIT TYPE 2000 10 0 0 01 UNUSED")},
         {0, 1, 0, 1}, {"1"}, {"2000"}},
        {"small with an MGATE card: slot 10 counted in 2000 as well", "Vanta 34C", 12,
         {{"10", "2000", "DIGITAL", 16}, {"4", "2000", "MGATE", 24}}, {}, {QStringLiteral("UNIT TYPE 2000 10 0 0 01 UNUSED")},
         {0, 1, 0, 1}, {"1", "0"}, {"2000", "2000"}},
        {"large: a TN reading as 10 is always counted in 2000", "Vanta 89C", 1, {{"000 0 10", "2000", "DIGITAL", 16}}, {},
         {Line("2000", "000 0 10", 1)}, {0, 1, 0, 1}, {"1"}, {"2000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modFBPRls::UnusedPortsList units = Units(c.units);
        // No case expects -1, so a total that the call leaves unset shows up as a mismatch even
        // where 0 is expected.
        int16_t u500 = -1, u2000 = -1, wireless = -1, slot10 = -1;
        // The braces hand over the four locals themselves, in the order 500, 2000, wireless, slot
        // 10, and the call writes into them. The closing false asks for a real count; true is the
        // skip tested below.
        modFBPRls::GetUnusedVoiceUnits(Lists(c.lines500, c.lines2000), {u500, u2000, wireless, slot10}, units,
                                       QString::fromLatin1(c.sysType), c.agents, false);
        EXPECT_EQ((std::array<int, 4>{u500, u2000, wireless, slot10}), c.counters);
        QStringList ports, sections;
        for (const auto &unit : units) {
            ports << unit->UnusedPorts;
            sections << unit->LUVUSection;
        }
        EXPECT_EQ(ports, c.unusedPorts);
        EXPECT_EQ(sections, c.sections);
    }
}

// With the skip flag set, the 500, 2000 and wireless totals become 0, while the slot-10 total and
// the objects keep the values they came in with.
TEST(UnusedVoiceUnits, skipClearsThreeCountersAndTouchesNothingElse) {
    modFBPRls::UnusedPortsList units = Units({{"016 0 02", "500", "OTHER", 16}});
    // Starting from 4 tells a cleared total from an untouched one; a start of 0 would hide the
    // difference.
    int16_t u500 = 4, u2000 = 4, wireless = 4, slot10 = 4;
    // The list holds a unit line that matches the object and lies below its capacity. A normal
    // count would turn the object's "9" into "1", so the unchanged "9" proves that the skip leaves
    // the objects alone.
    modFBPRls::GetUnusedVoiceUnits(Lists({Line("500", "016 0 02", 1)}, {}), {u500, u2000, wireless, slot10}, units,
                                   QStringLiteral("Vanta 89C"), 0, true);
    EXPECT_EQ((std::array<int, 4>{u500, u2000, wireless, slot10}), (std::array<int, 4>{0, 0, 0, 4}));
    EXPECT_EQ(units[0]->UnusedPorts, u"9");
}

// All causes share one error number, so the text is what tells them apart and is compared in full.
TEST(UnusedVoiceUnits, failuresNameWhatIsMissing) {
    // Used for the two failures of the 500 list. The message for the 2000 list writes "voice" in
    // lower case and is therefore spelled out in its own case.
    const QString unable = QStringLiteral(" - unable to identify List of unused Voice units");
    // Ends after the unit number, without the status word that the other unit lines carry. The
    // error must quote the line as it stands.
    const QString shortLine = QStringLiteral("UNIT TYPE 500 016 0 02 05");
    const struct {
        const char *name;
        // Built by hand, since Lists() writes both markers and both headings and so cannot produce
        // a printout that lacks one of them.
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"no 500 marker", censustest::Prepared({QStringLiteral("***ISMEXTRACT##"), QStringLiteral("END")}),
         QStringLiteral("***ISMEXTRACT##LUVU500*** not found") + unable},
        {"no 500 TN heading", censustest::Prepared({QStringLiteral("***ISMEXTRACT##LUVU500***"), QStringLiteral("REQ")}),
         QStringLiteral("***ISMEXTRACT##LUVU500*** + 'TN' not found") + unable},
        {"no 2000 marker",
         censustest::Prepared({QStringLiteral("***ISMEXTRACT##LUVU500***"), QStringLiteral("TN"), QStringLiteral("***ISMEXTRACT##"),
                               QStringLiteral("END")}),
         QStringLiteral("***ISMEXTRACT##LUVU2000*** not found - unable to identify List of unused voice units")},
        {"a short unit line",
         censustest::Prepared({QStringLiteral("***ISMEXTRACT##LUVU500***"), QStringLiteral("TN"), shortLine, QStringLiteral("END")}),
         QStringLiteral("Problem reading the LD20 - LUVU 500 section - line \"%1\"").arg(shortLine)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        modFBPRls::UnusedPortsList units = Units({{"016 0 02", "500", "OTHER", 16}});
        int16_t a = 0, b = 0, w = 0, s = 0;
        QString text;
        EXPECT_EQ(FailureOf([&] {
                      modFBPRls::GetUnusedVoiceUnits(analysis::SectionIndex::fromBytes(c.bytes), {a, b, w, s}, units,
                                                     QStringLiteral("Vanta 89C"), 0, false);
                  }, &text),
                  platform::ComponentError::numberOf(comperr::kUnusedVoiceUnits));
        EXPECT_EQ(text, c.text);
    }
}

// Runs GetNonIPECards on the delivered main database, from which a card's type and capacity are
// looked up by its part code. Its two helpers build the other inputs: the table that says which
// cards have unused units, and the IDC1 printout that says what those cards are.
class NonIpeCardsTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    }

    // The unconfigured-units table of the rows (list, TN), with its empty last row.
    static state::Array2D<QString> Table(const std::vector<std::pair<const char *, const char *>> &rows) {
        // Both sizes are upper bounds, so the column comes first and n rows give the row indexes 0
        // to n. Five rows fill 0 to 4 and leave row 5 blank.
        state::Array2D<QString> table(modFBPRls::kUnitLastColumn, static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            table(modFBPRls::kUnitListColumn, static_cast<int>(i)) = QString::fromLatin1(rows[i].first);
            table(modFBPRls::kUnitTnColumn, static_cast<int>(i)) = QString::fromLatin1(rows[i].second);
        }
        return table;
    }

    // Wraps the lines between the IDC1 marker and a closing marker. Each card takes two lines, the
    // IDC request with its TN and then the answer with the card text.
    static analysis::SectionIndex Idc1(const QStringList &lines) {
        QStringList all{QStringLiteral("***ISMEXTRACT##IDC1***")};
        all << lines << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("END");
        return analysis::SectionIndex::fromBytes(censustest::Prepared(all));
    }
};

// The objects come out in the order of the table, not of the printout. TN 016 0 02 is printed once
// but stands in the table twice, and its one answer identifies both objects.
TEST_F(NonIpeCardsTest, identifiesEachCardFromItsReferenceRow) {
    modFBPRls::UnusedPortsList units;
    units.push_back(std::make_shared<clsLCunusedPorts>());  // replaced
    // The requests also cover a lower-case "idc", which is accepted, and an "IDC" without a TN,
    // whose answer adds no object and causes no error.
    modFBPRls::GetNonIPECards(Idc1({QStringLiteral("IDC 016 0 02"), QStringLiteral("=> XDLC KXDE08AA"),
                                    QStringLiteral("idc 016 0 03"), QStringLiteral("   XDLC KXRB47BA"),
                                    QStringLiteral("IDC 016 0 04"), QStringLiteral("=> LC KX-ZZ'9"),
                                    QStringLiteral("IDC 020 1 00"), QStringLiteral("=>   XMLC KXDG08"),
                                    QStringLiteral("IDC"), QStringLiteral("=> KXAN16AA")}),
                              units, Table({{"500", "016 0 02"}, {"2000", "016 0 03"}, {"500", "016 0 04"}, {"2000", "020 1 00"},
                                            {"2000", "016 0 02"}}),
                              state_.env);
    QStringList seen;
    for (const auto &u : units)
        seen << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(u->SlotNumber, u->LUVUSection, u->CardType).arg(u->Capacity).arg(u->KXCode, u->UnusedPorts);
    // The fifth field holds the first six characters of the card text: KXDE08AA gives KXDE08.
    // Where no part code could be taken out, the cut falls inside the mnemonic and its code, as in
    // "XMLC K" from "XMLC KXDG08".
    EXPECT_EQ(seen, Texts({"016 0 02|500|DECT|8|KXDE08|0",
                           // no "=>": the card text is "NPR CODE"
                           "016 0 03|2000|OTHER|16|NPR CO|0",
                           // punctuation cleaned to blanks, no row: OTHER, capacity kept
                           "016 0 04|500|OTHER|16|LC KX-|0",
                           // a part code shorter than eight characters keeps its mnemonic
                           "020 1 00|2000|OTHER|16|XMLC K|0",
                           // the card's second object (2000 list) is identified too
                           "016 0 02|2000|DECT|8|KXDE08|0"}));
    expectClosed();
}

// Both failures carry the same error number, so the text decides. In the first case the table
// knows 016 0 02 alone, and the printed 016 0 09 finds no object to describe.
TEST_F(NonIpeCardsTest, aCardWithoutUnitsOrNoMarkerFails) {
    const struct {
        const char *name;
        analysis::SectionIndex index;
        QString text;
    } cases[] = {
        {"a TN of no object", Idc1({QStringLiteral("IDC 016 0 09"), QStringLiteral("=> KXAN16AA")}),
         QStringLiteral("Error in IDC1 section: 016 0 09 does not have unused 500 units")},
        {"no marker", analysis::SectionIndex::fromBytes(censustest::Prepared({QStringLiteral("END")})),
         QStringLiteral("***ISMEXTRACT##IDC1*** not found - unable to identify Non-IPE Cards")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        modFBPRls::UnusedPortsList units;
        QString text;
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetNonIPECards(c.index, units, Table({{"500", "016 0 02"}}), state_.env); }, &text),
                  platform::ComponentError::numberOf(comperr::kNonIpeCards));
        EXPECT_EQ(text, c.text);
        expectClosed();
    }
}

}  // namespace
