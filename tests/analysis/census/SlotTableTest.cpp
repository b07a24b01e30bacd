// The small-system slot table: the initial slots, IP cabinets with the SURVIVABILITY warning,
// cabinet commands, free slots, loop and device mapping, the list of IPE slots, the slot bounds,
// and the raw twins on a pre-extraction capture.
#include "analysis/census/SlotTable.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;
using namespace platform::comperr;

// Turns a component code into the number that FailureOf returns, so the case tables can hold the
// named constants.
int Number(int code) { return platform::ComponentError::numberOf(code); }

// Each call builds its own table, so a case never sees what an earlier one changed. Slots 1 to 10
// belong to the main cabinet, and cabinet c covers slots 10c+1 to 10c+10: 11 to 20 for cabinet 1,
// 41 to 50 for cabinet 4.
std::vector<tSmallSlot> FreshSlots() {
    std::vector<tSmallSlot> slotTable;
    modFBPRls::InitCabinetSlots(slotTable);
    return slotTable;
}

// The slots of the given types, as "index" texts: the slots a test expects in a state.
QStringList SlotsOfType(const std::vector<tSmallSlot> &slotTable, const QString &type) {
    QStringList found;
    // The walk goes upward through the whole table, so expected lists must be in ascending order,
    // and a slot that was changed by mistake shows up too.
    for (size_t s = 0; s < slotTable.size(); ++s)
        if (slotTable[s].SlotType == type)
            found << QString::number(s);
    return found;
}

// A working copy with one section under the tag's marker, followed by the CNT section.
QByteArray WithSection(const QString &tag, const QStringList &lines) {
    // The tag becomes part of the marker, so CAB gives ***ISMEXTRACT##CAB***. Passing the tag of
    // another section is how the tests make a section missing while the capture itself is not
    // empty.
    QStringList all{QStringLiteral("***ISMEXTRACT##%1***").arg(tag)};
    all += lines;
    // The CNT section puts the next marker directly behind the tested lines. A reader that ran on
    // past its own section would meet the CARD 99 line, which looks like a cabinet's answer.
    all << QStringLiteral("***ISMEXTRACT##CNT***") << QStringLiteral("REQ  CNT") << QStringLiteral("CARD 99") << QStringLiteral("***ISMEXTRACT##")
        << QStringLiteral("~~~trailer");
    return Prepared(all);
}

std::vector<std::shared_ptr<clsISM>> IsmsWithSurvivability(const QString &used) {
    std::vector<std::shared_ptr<clsISM>> isms;
    // Builds 27 separate objects, so that index 14 exists. Only that one gets a name and a USED
    // text; the others stay as constructed.
    for (int i = 0; i <= 26; ++i)
        isms.push_back(std::make_shared<clsISM>());
    isms[14]->sName = QStringLiteral("SURVIVABILITY");
    isms[14]->sUsed = used;
    return isms;
}

TEST(SlotTable, initialSlots) {
    const std::vector<tSmallSlot> slotTable = FreshSlots();
    ASSERT_EQ(slotTable.size(), 51u);
    struct Case {
        int slot;
        const char *type;
        int used;
        bool present;
    };
    // The rows take the edges of the groups: slot 0, slots 1 to 9 and slot 10 are "IPE" and
    // unused, but only 1 to 9 are present; 11 to 50 are "NOCAB". A slot without a cabinet starts
    // with SlotsUsed 1, so that it does not count as spare when the used slots are taken off the
    // 50.
    const Case cases[] = {{0, "IPE", 0, false},  {1, "IPE", 0, true},    {9, "IPE", 0, true},
                          {10, "IPE", 0, false}, {11, "NOCAB", 1, false}, {50, "NOCAB", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(slotTable[c.slot].SlotType, QString::fromLatin1(c.type));
        EXPECT_EQ(slotTable[c.slot].SlotsUsed, c.used);
        EXPECT_EQ(slotTable[c.slot].CabinetPresent, c.present);
        EXPECT_EQ(slotTable[c.slot].CardCode, QStringLiteral("Not Available"));
        EXPECT_EQ(slotTable[c.slot].CardName, QStringLiteral("Not Available"));
        EXPECT_EQ(slotTable[c.slot].UnusedPorts, QString());
    }
}

TEST(SlotTable, cabinetCommands) {
    struct Case {
        const char *name;
        Texts lines;
        const char *sysType;
        // Includes the main cabinet: 1 means that no further cabinet answered, and 0 is expected
        // only for a system that is not small.
        int count;
        Texts ipeCabinets;  // first slots of the cabinets that became "IPE"
    };
    // The digit of the command names the candidate cabinet, and the next line that is not blank
    // decides on it. With ".LIDL 1" and "CARD 11  IDLE", cabinet 1 is accepted, its first slot is
    // 10 * 1 + 1 = 11, and the count goes from 1 to 2. Any other answer drops the candidate, but
    // if that line is itself a command, it becomes the new candidate.
    const Case cases[] = {
        {"no cabinet answers", {">LD 32", ".LIDL 1", "NPR506", ".LDIS 2", "LOOP UNEQ", ".*****"}, "VANTA34", 1, {}},
        {"CARD accepts", {">LD 32", ".LIDL 1", "CARD 11  IDLE", ".*****"}, "VANTA34", 2, {"11"}},
        {"the same cabinet twice counts once",
         {">LD 32", ".LIDL 1", "CARD 11  IDLE", ".LDIS 1", "CARD 11  DSBL", ".*****"},
         "VANTA34",
         2,
         {"11"}},
        {"LOOP DSBL drops it", {">LD 32", ".LIDL 3", "LOOP DSBL", ".*****"}, "VANTA34", 1, {}},
        {"a line without CARD drops it", {">LD 32", ".LIDL 3", "SOMETHING ELSE", ".*****"}, "VANTA34", 1, {}},
        {"two commands in a row: the second is examined",
         {">LD 32", ".LIDL 1", ".LIDL 2", "CARD 21  IDLE", ".*****"},
         "VANTA34",
         2,
         {"21"}},
        {"blank lines are skipped", {">LD 32", ".LIDL 4", "", "   ", "CARD 41  IDLE", ".*****"}, "VANTA34", 2, {"41"}},
        {"a point and a blank before L is a command", {">LD 32", ". LBSY 2", "CARD 21  BUSY", ".*****"}, "VANTA34", 2, {"21"}},
        {"the exit line drops the candidate", {">LD 32", ".LIDL 1", ".*****", "CARD 11"}, "VANTA34", 1, {}},
        {"cabinet 0 is the main cabinet", {">LD 32", ".LIDL 0", "CARD 01", ".*****"}, "VANTA34", 1, {}},
        {"answers that are not commands are passed over", {">LD 32", "CARD 31", ".LIDL 3", "CARD 31", ".*****"}, "VANTA34", 2, {"31"}},
        {"not a small system", {">LD 32", ".LIDL 1", "CARD 11  IDLE", ".*****"}, "VANTA89", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = FreshSlots();
        // No case expects -1, so a call that left the count unwritten would fail in every row, the
        // one for the system that is not small included.
        int16_t count = -1;
        modFBPRls::GetCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("CAB"), c.lines)), slotTable, count,
                               QString::fromLatin1(c.sysType));
        EXPECT_EQ(count, c.count);
        QStringList firstSlots;
        // Looks at slots 11, 21, 31 and 41, the first of each further cabinet, so a cabinet
        // accepted by mistake is noticed even when the expected list is empty.
        for (int cabinet = 1; cabinet <= 4; ++cabinet)
            if (slotTable[10 * cabinet + 1].SlotType == u"IPE")
                firstSlots << QString::number(10 * cabinet + 1);
        EXPECT_EQ(firstSlots, c.ipeCabinets);
        for (const QString &first : c.ipeCabinets) {
            const int s = first.toInt();
            // An accepted cabinet must change over all its ten slots, not just the first: cabinet
            // 1 turns 11 to 20 from "NOCAB" with one slot used into "IPE" with none used.
            for (int i = s; i < s + 10; ++i) {
                EXPECT_EQ(slotTable[i].SlotType, QStringLiteral("IPE"));
                EXPECT_EQ(slotTable[i].SlotsUsed, 0);
                EXPECT_FALSE(slotTable[i].CabinetPresent);  // only an IP cabinet in communication is present
            }
        }
        // With no cabinet accepted, slot 11 must keep the 1 it was given at the start; a reset to
        // 0 would turn a missing cabinet into spare room.
        if (c.ipeCabinets.isEmpty()) {
            EXPECT_EQ(slotTable[11].SlotsUsed, 1);
        }
    }
}

TEST(SlotTable, ipCabinets) {
    struct Case {
        const char *name;
        Texts lines;
        const char *survivabilityUsed;
        Texts presentCabinets;  // first slots of the cabinets marked present
        Texts warnings;
    };
    // The common end of both warnings. The rows hold only the part that differs, and the full text
    // is put together before the comparison.
    const QString tail = QStringLiteral(
        " in communication with the main Cabinet - All IP connectivity must be operational before extracting the LOG file");
    // The line after a cabinet line tells whether that cabinet is in communication. The number of
    // cabinets found is then held against the USED figure of SURVIVABILITY: 0 found against "1"
    // gives the first warning, 1 found against " 2 " the second, and the blanks around the figure
    // do no harm. 1 against "1" or 0 against "0" gives none. Lower case is accepted in the cabinet
    // line.
    const Case cases[] = {
        {"a cabinet in communication", {"REQ  ISS", "IP EXP CAB 1", "   LINK STATE  1"}, "1", {"11"}, {}},
        {"a cabinet not in communication with SURVIVABILITY 1",
         {"REQ  ISS", "IP EXP CAB 2", "   LINK STATE  DOWN"},
         "1",
         {},
         {"WARNING: Trelvane has detected no IP cabinet"}},
        {"fewer cabinets than SURVIVABILITY",
         {"REQ  ISS", "ip exp cab 1", "   LINK STATE  1", "IP EXP CAB 3", "   LINK STATE  DOWN"},
         " 2 ",
         {"11"},
         {"WARNING: Trelvane has detected only 1 IP cabinet(s)"}},
        {"a USED figure that is not a number never warns", {"REQ  ISS", "IP EXP CAB 2", "   LINK STATE  DOWN"}, "N/A", {}, {}},
        {"enough cabinets", {"REQ  ISS", "IP EXP CAB 4", "1"}, "1", {"41"}, {}},
        {"the line after a cabinet line is never a cabinet line",
         {"REQ  ISS", "IP EXP CAB 1", "EXP CAB 2 LINK 5"},
         "0",
         {"11"},
         {}},
        {"no cabinet line", {"REQ  ISS", "VERSION   2111"}, "0", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = FreshSlots();
        LoadContext context;
        modFBPRls::GetIPCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("ISS"), c.lines)), slotTable,
                                 IsmsWithSurvivability(QString::fromLatin1(c.survivabilityUsed)), context);
        QStringList present;
        for (int cabinet = 1; cabinet <= 4; ++cabinet)
            if (slotTable[10 * cabinet + 1].CabinetPresent)
                present << QString::number(10 * cabinet + 1);
        EXPECT_EQ(present, c.presentCabinets);
        for (const QString &first : c.presentCabinets) {
            // For cabinet 1 this gives s = 11, so s + 8 is slot 19, the last one marked present,
            // and s + 9 is slot 20. The main cabinet has the same pattern with slots 9 and 10.
            const int s = first.toInt();
            EXPECT_EQ(slotTable[s + 8].SlotType, QStringLiteral("IPE"));
            EXPECT_TRUE(slotTable[s + 8].CabinetPresent);
            EXPECT_EQ(slotTable[s + 9].SlotType, QStringLiteral("IPE"));  // the tenth slot: "IPE", never present
            EXPECT_FALSE(slotTable[s + 9].CabinetPresent);
        }
        QStringList expected;
        for (const QString &w : c.warnings)
            expected << w + tail;
        // Compares the whole list, so a row without warnings also proves that nothing else was
        // reported.
        EXPECT_EQ(context.errors(), expected);
    }
}

TEST(SlotTable, unusedCardSlots) {
    struct Case {
        const char *name;
        Texts lines;
        Texts free;
    };
    // Only a slot that has a cabinet can become "FREE": slot 14 is still "NOCAB" in a fresh table,
    // so its line has no effect. Slot 60 is passed over without ending the walk, which the
    // following line for slot 03 shows. A negative slot number is treated differently and fails,
    // as the failures test checks.
    const Case cases[] = {
        {"two-digit and one-digit slots", {"REQ  LUC", "05   UNUSED", "7    UNUSED"}, {"5", "7"}},
        {"a slot of a missing cabinet is ignored", {"REQ  LUC", "14   UNUSED"}, {}},
        {"a short line is ignored", {"REQ  LUC", "5", "08"}, {}},
        {"a field that is not a number is ignored", {"REQ  LUC", "5 U  UNUSED", "REQ  PRT"}, {}},
        {"a slot above 50 is skipped", {"REQ  LUC", "60   UNUSED", "03   UNUSED"}, {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = FreshSlots();
        modFBPRls::GetUnusedCardSlots(SectionIndex::fromBytes(WithSection(QStringLiteral("LUC"), c.lines)), QStringLiteral("VANTA34"),
                                      slotTable);
        // A fresh table has no "FREE" slot, so this list holds exactly the slots that the call
        // changed.
        EXPECT_EQ(SlotsOfType(slotTable, QStringLiteral("FREE")), c.free);
        for (const QString &s : c.free) {
            EXPECT_EQ(slotTable[s.toInt()].SlotsUsed, 0);
            EXPECT_EQ(slotTable[s.toInt()].CardName, QStringLiteral("UNEQUIPPED"));
        }
    }
    // Not a small system: nothing is read.
    std::vector<tSmallSlot> slotTable = FreshSlots();
    // The empty capture has no LUC section, which is a failure on a small system. Here the call
    // must return before it looks for the section, so the system type has to be tested first.
    modFBPRls::GetUnusedCardSlots(SectionIndex::fromBytes(QByteArray()), QStringLiteral("VANTA89"), slotTable);
    EXPECT_TRUE(SlotsOfType(slotTable, QStringLiteral("FREE")).isEmpty());
}

TEST(SlotTable, loopMapping) {
    struct Case {
        const char *name;
        std::vector<tLoop> loops;
        bool noCequ;
        Texts slotTypes;    // "slot=TYPE" for every slot that is no longer "IPE"/"NOCAB"
        Texts loopTypes;    // the loop table's types afterwards
    };
    // Only type and number matter to these cases, so the third field gets a single blank
    // throughout. The number is given as three digits, and "003" leads to slot 3.
    auto loop = [](const char *type, const char *no) { return tLoop{QString::fromLatin1(type), QString::fromLatin1(no), QStringLiteral(" ")}; };
    // A loop number is used directly as a slot number. TRK is the one type that is renamed on the
    // way, to DTI, and the new name must appear in the slot and in the loop table alike. Loop 0 of
    // type TDS or XCT takes no slot, while TDS 009 does take slot 9.
    const Case cases[] = {
        {"TRK becomes DTI in both tables", {loop("TRK", "003")}, false, {"3=DTI"}, {"DTI"}},
        {"the digital trunk types",
         {loop("PRI2", "001"), loop("DDCS", "002"), loop("DTI2", "004"), loop("MISP", "005"), loop("PRI", "006"), loop("JDMI", "007"),
          loop("DTI", "008")},
         false,
         {"1=PRI2", "2=DDCS", "4=DTI2", "5=MISP", "6=PRI", "7=JDMI", "8=DTI"},
         {"PRI2", "DDCS", "DTI2", "MISP", "PRI", "JDMI", "DTI"}},
        {"TDS 0 and XCT 0 are not mapped, others are", {loop("TDS", "000"), loop("XCT", "000"), loop("TDS", "009")}, false, {"9=TDS"},
         {"TDS", "XCT", "TDS"}},
        {"other loops and the empty element are passed over", {loop("TERM", "004"), loop("SUPL", "001"), tLoop{}}, false, {},
         {"TERM", "SUPL", ""}},
        {"nothing without a CEQU section; TRK keeps its name", {loop("TRK", "003")}, true, {}, {"TRK"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tSmallSlot> slotTable = FreshSlots();
        // The call rewrites loop types in place, so it works on a copy and the case table stays
        // constant.
        std::vector<tLoop> loops = c.loops;
        modFBPRls::MapLoopsToSlots(slotTable, loops, c.noCequ);
        QStringList mapped;
        // Collects what differs from the two starting types in slot order, so each row lists its
        // slots in ascending order. A slot that no loop should have touched would appear here as
        // an extra entry.
        for (size_t s = 0; s < slotTable.size(); ++s)
            if (slotTable[s].SlotType != u"IPE" && slotTable[s].SlotType != u"NOCAB") {
                mapped << QStringLiteral("%1=%2").arg(s).arg(slotTable[s].SlotType);
                EXPECT_EQ(slotTable[s].CardName, slotTable[s].SlotType);
                EXPECT_EQ(slotTable[s].SlotsUsed, 1);
            }
        EXPECT_EQ(mapped, c.slotTypes);
        QStringList types;
        for (const tLoop &l : loops)
            types << l.LoopType;
        EXPECT_EQ(types, c.loopTypes);
    }
}

TEST(SlotTable, deviceCardsAndIpeList) {
    std::vector<tSmallSlot> slotTable = FreshSlots();
    // The three devices cover a real card, the card number 9999 and card 0. Only the first is
    // mapped; 9999 is passed over although it is above 50, whereas card 60 fails in the failures
    // test.
    const std::vector<tIODevice> devices{{QStringLiteral("TTY"), 0, 7, QStringLiteral("MTC"), 9600},
                                         {QStringLiteral("AML"), 1, 9999, QStringLiteral("N/A"), 9999},
                                         {QStringLiteral("PRT"), 2, 0, QStringLiteral("N/A"), 9999}};
    // Slot 7 gets a type other than "IPE" beforehand, so that the test can tell whether the
    // mapping alters it and so that the slot is left out of the list below.
    slotTable[7].SlotType = QStringLiteral("FREE");
    modFBPRls::MapSDIDCHToSlots(devices, slotTable);
    EXPECT_EQ(slotTable[7].CardName, QStringLiteral("SDI/DCH"));
    EXPECT_EQ(slotTable[7].SlotsUsed, 1);
    EXPECT_EQ(slotTable[7].SlotType, QStringLiteral("FREE"));  // the type is not touched
    EXPECT_EQ(slotTable[0].CardName, QStringLiteral("Not Available"));

    // The list arrives with one empty element, and the first slot found takes its place: the
    // result starts with "0" and has no empty text in front. Slots 0 and 10 are listed too, so the
    // type alone decides and not CabinetPresent.
    QStringList list{QString()};
    modFBPRls::ListIPESlots(slotTable, list);
    EXPECT_EQ(list, (Texts{"0", "1", "2", "3", "4", "5", "6", "8", "9", "10"}));

    // Without any "IPE" slot the list keeps its one empty element.
    for (tSmallSlot &slot : slotTable)
        slot.SlotType = QStringLiteral("NOCAB");
    QStringList empty{QString()};
    modFBPRls::ListIPESlots(slotTable, empty);
    EXPECT_EQ(empty, QStringList{QString()});
}

// Slot numbers from the LOG that lie outside the table, and the missing sections.
TEST(SlotTable, failures) {
    struct Case {
        const char *name;
        // Every case is wrapped as a call on a slot table, so functions with different parameters
        // can share one loop.
        std::function<void(std::vector<tSmallSlot> &)> call;
        int code;
        const char *text;
    };
    auto cab = [](const Texts &lines) {
        // The lines are captured by value because the returned function runs later, when the
        // parameter of the outer one no longer exists. A capture by reference would dangle; the
        // same holds for the other helpers here.
        return [lines](std::vector<tSmallSlot> &slotTable) {
            int16_t count = 0;
            modFBPRls::GetCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("CAB"), lines)), slotTable, count, QStringLiteral("VANTA34"));
        };
    };
    auto iss = [](const Texts &lines) {
        return [lines](std::vector<tSmallSlot> &slotTable) {
            LoadContext context;
            modFBPRls::GetIPCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("ISS"), lines)), slotTable,
                                     IsmsWithSurvivability(QStringLiteral("0")), context);
        };
    };
    auto luc = [](const Texts &lines) {
        return [lines](std::vector<tSmallSlot> &slotTable) {
            modFBPRls::GetUnusedCardSlots(SectionIndex::fromBytes(WithSection(QStringLiteral("LUC"), lines)), QStringLiteral("VANTA34"), slotTable);
        };
    };
    auto loops = [](tLoop loop) {
        return [loop](std::vector<tSmallSlot> &slotTable) {
            // The mapping takes the loop table by reference and may change it, so the captured
            // loop is put into a local table for each call. The false says that a CEQU section
            // exists; with true nothing would be mapped and no failure could arise.
            std::vector<tLoop> table{loop};
            modFBPRls::MapLoopsToSlots(slotTable, table, false);
        };
    };
    auto device = [](int16_t card) {
        return [card](std::vector<tSmallSlot> &slotTable) {
            modFBPRls::MapSDIDCHToSlots({{QStringLiteral("TTY"), 3, card, QStringLiteral("MTC"), 9600}}, slotTable);
        };
    };
    // Numbers that cannot be placed end in a failure, and the text names the section and mostly
    // the line. Loop 015 lies inside the table, but slot 15 has no cabinet, so it gets another
    // text than loop 060, which is beyond slot 50. Failures of GetIPCabinets carry the same
    // closing phrase after a colon, whatever the cause.
    const Case cases[] = {
        {"CAB cabinet 5", cab({".LIDL 5", "CARD 51  IDLE"}), kCabinets,
         "Cabinet number 5 is outside the slot table (cabinets 1 to 4) - CAB section, line \".LIDL 5\""},
        {"CAB cabinet letter", cab({".LIDL X", "CARD 11  IDLE"}), kCabinets,
         "Cabinet number \"X\" is not a digit - CAB section, line \".LIDL X\""},
        {"CAB missing", [](std::vector<tSmallSlot> &slotTable) {
             int16_t count = 0;
             // The capture has a LUC section but no CAB section. The system type is "34C" here,
             // and the failure shows that the section is looked for with this type as well as with
             // "VANTA34".
             modFBPRls::GetCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("LUC"), {})), slotTable, count, QStringLiteral("34C"));
         },
         kCabinets, "***ISMEXTRACT##CAB*** not found - unable to determine number no Cabinet"},
        {"ISS cabinet 7", iss({"IP EXP CAB 7", "   LINK STATE  1"}), kIPCabinets,
         "IP cabinet number incorrect - unable to identify IP Cabinets: Unable to identify IP Cabinets"},
        {"ISS cabinet letter", iss({"IP EXP CAB X", "   LINK STATE  1"}), kIPCabinets,
         "Cabinet number \"X\" is not a number - ISS section, line \"IP EXP CAB X\": Unable to identify IP Cabinets"},
        {"ISS missing",
         [](std::vector<tSmallSlot> &slotTable) {
             LoadContext context;
             modFBPRls::GetIPCabinets(SectionIndex::fromBytes(WithSection(QStringLiteral("CAB"), {})), slotTable, IsmsWithSurvivability({}),
                                      context);
         },
         kIPCabinets, "LD 22 not found - unable to identify IP Cabinets: Unable to identify IP Cabinets"},
        {"ISS empty file",
         [](std::vector<tSmallSlot> &slotTable) {
             LoadContext context;
             // A capture without any bytes is told apart from one that merely lacks the ISS
             // section: the code is the same, the text is not.
             modFBPRls::GetIPCabinets(SectionIndex::fromBytes(QByteArray()), slotTable, IsmsWithSurvivability({}), context);
         },
         kIPCabinets, "Extracted file is empty: Unable to identify IP Cabinets"},
        {"LUC missing",
         [](std::vector<tSmallSlot> &slotTable) {
             modFBPRls::GetUnusedCardSlots(SectionIndex::fromBytes(WithSection(QStringLiteral("CAB"), {})), QStringLiteral("VANTA34"), slotTable);
         },
         kUnusedCardSlots, "***ISMEXTRACT##LUC*** not found - unable to identify unused card slots"},
        {"LUC slot -1", luc({"-1   UNUSED"}), kUnusedCardSlots, "Slot -1 is outside the slot table (slots 0 to 50) - LUC section, line \"-1   UNUSED\""},
        {"PRI loop on a missing cabinet", loops({QStringLiteral("PRI"), QStringLiteral("015"), QStringLiteral(" ")}), kMapLoopsToSlots,
         "Unrecognized Loop configuration detected"},
        {"loop above 50", loops({QStringLiteral("PRI2"), QStringLiteral("060"), QStringLiteral(" ")}), kMapLoopsToSlots,
         "Loop PRI2 060 of the CEQU section is outside the slot table (slots 0 to 50)"},
        {"device card 60", device(60), kMapSdiDchToSlots,
         "Card 60 of device TTY 3 of the CFN section is outside the slot table (slots 0 to 50)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A call may change slots before it fails, so each case starts from a fresh table.
        std::vector<tSmallSlot> slotTable = FreshSlots();
        QString text;
        // FailureOf runs the call and fills the text, so the text can be compared only after this
        // line.
        EXPECT_EQ(FailureOf([&] { c.call(slotTable); }, &text), Number(c.code));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

}  // namespace
