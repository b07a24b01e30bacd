// The raw readers of the terminal's pre-extraction capture, each against the rules where it
// differs from its LOG twin, and the terminal's census sequence on a whole capture.
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/SlotTable.h"
#include "analysis/census/TerminalCensus.h"

#include "CensusFixtures.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/Terminal.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using censustest::LoopTexts;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;
using namespace platform::comperr;

// Lets the failure cases list the component codes themselves and convert them at the comparison
// with FailureOf's result.
int Number(int code) { return platform::ComponentError::numberOf(code); }

// Writes the lines to a file in a temporary directory, which is deleted with the object. A Capture
// must therefore outlive each reader that is given its path.
class Capture {
public:
    // path_ is built from dir_, which works because dir_ is declared first and members are
    // initialised in order of declaration.
    explicit Capture(const Texts &lines) : path_(dir_.filePath(QStringLiteral("pe2.txt"))) {
        // The file object is local, so its data is flushed and the file closed when the
        // constructor ends, before a reader opens it.
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // An empty list leaves a file of zero bytes, which the empty capture cases depend on.
        if (!lines.isEmpty())
            file.write(Prepared(lines));
    }
    const QString &path() const { return path_; }

private:
    // Must stay above path_; swapping the two would compute the path from a directory object not
    // yet constructed.
    QTemporaryDir dir_;
    QString path_;
};

// Slots are indexed by number from 0 to 50, and cabinet n starts at slot 10 * n + 1, so cabinet 2
// starts at 21.
std::vector<tSmallSlot> FreshSlots() {
    std::vector<tSmallSlot> slotTable;
    modFBPRls::InitCabinetSlots(slotTable);
    return slotTable;
}

// The count starts at one and grows with a cabinet that answers with a CARD line: .LIDL 1 and its
// card give 2, and so does .LIDL 4 alone. The answer NPR506 adds nothing. A line of ". LIDL 2" is
// no command, so the card after it neither counts nor marks slot 21, and .LIDL 3 after the
// asterisks is not reached.
TEST(RawReaders, cabinetsCountOnlyPointL) {
    struct Case {
        const char *name;
        Texts lines;
        int count;
        Texts ipeFirstSlots;
    };
    const Case cases[] = {
        {"a point and a blank before L is no command",
         {">LD 32", ". LIDL 2", "CARD 21  IDLE", ".LIDL 1", "CARD 11  IDLE", ".*****", ">"},
         2,
         {"11"}},
        {"marker-free end at ****", {">LD 32", ".LIDL 1", "NPR506", ".*****", ".LIDL 3", "CARD 31"}, 1, {}},
        {"the answer at the end of the file is read", {">LD 32", ".LIDL 4", "CARD 41  IDLE", ">"}, 2, {"41"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture(c.lines);
        std::vector<tSmallSlot> slotTable = FreshSlots();
        // Starts at a value that no case expects, so a count the reader did not set would show.
        int16_t count = -1;
        modFBPRls::ReadCabinetsLD32(capture.path(), slotTable, count, QStringLiteral("VANTA34"));
        EXPECT_EQ(count, c.count);
        QStringList first;
        // Looks at slots 11, 21, 31 and 41, the first of each expansion cabinet.
        for (int cabinet = 1; cabinet <= 4; ++cabinet)
            if (slotTable[10 * cabinet + 1].SlotType == u"IPE")
                first << QString::number(10 * cabinet + 1);
        EXPECT_EQ(first, c.ipeFirstSlots);
    }
}

TEST(RawReaders, ipCabinetsAndFreeSlots) {
    const Capture capture({">LD 22", "REQ  ISS", "VERSION   2111", "IP EXP CAB 2", "   LINK STATE  1", "REQ  ****", ">LD 20",
                           "REQ  LUC", "05   UNUSED", "24   UNUSED", "14   UNUSED", "TYPE 500", "06   UNUSED", "REQ  ****"});
    std::vector<tSmallSlot> slotTable = FreshSlots();
    modFBPRls::ReadIPCabinetsLD22(capture.path(), slotTable);
    // IP EXP CAB 2 followed by its link state marks cabinet 2 as present, seen here on its first
    // slot, 21.
    EXPECT_TRUE(slotTable[21].CabinetPresent);
    EXPECT_FALSE(slotTable[11].CabinetPresent);
    // Uses the table the previous call filled: slot 24 becomes FREE because cabinet 2 was found,
    // while slot 14 is ignored. With a fresh table here, 24 would have no cabinet either.
    modFBPRls::ReadUnusedCardSlotsLD20(capture.path(), QStringLiteral("VANTA34"), slotTable);
    QStringList free;
    for (size_t s = 0; s < slotTable.size(); ++s)
        if (slotTable[s].SlotType == u"FREE")
            free << QString::number(s);
    EXPECT_EQ(free, (Texts{"5", "24"}));  // 14: no cabinet 1; 06 after TYPE: past the block

    // An ISS block whose REQ prompt follows directly: no IP cabinet.
    const Capture direct({">LD 22", "REQ  ISS", "REQ  ****", "IP EXP CAB 1", "   LINK STATE  1"});
    std::vector<tSmallSlot> none = FreshSlots();
    modFBPRls::ReadIPCabinetsLD22(direct.path(), none);
    EXPECT_FALSE(none[11].CabinetPresent);
}

// The block starts after CEQU, or after MPED if there is no such line, and ends at OVLY or MTYP,
// so TERM 008 behind OVLY is not read. One line may name several loops: "TERM     000 004" gives
// two records.
TEST(RawReaders, commonEquipmentBlockStart) {
    struct Case {
        const char *name;
        Texts lines;
        Texts loops;
    };
    const Case cases[] = {
        {"after the CEQU line", {">LD 22", "TYPE CEQU", "CEQU", "  TERM     000 004", "OVLY     CACHE 32", "  TERM     008"},
         {"TERM 000  ", "TERM 004  "}},
        {"after MPED when there is no CEQU line", {">LD 22", "TYPE CFN", "MPED", "  SUPL     016", "MTYP     48M"}, {"SUPL 016  "}},
        {"neither: the table stays as it was", {">LD 22", "TYPE CFN", "  TERM     000"}, {"OLD 999 P"}},
        {"a blank line between the heading and TRK",
         {">LD 22", "CEQU", "  DLOP     NUM  DCH  FRM", "      ", "  TRK      050  24   ESF", "OVLY"},
         {"TRK 050  "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture(c.lines);
        // The old record tells a replaced table from an untouched one: it must vanish when a block
        // is found and survive when there is none.
        std::vector<tLoop> loops{tLoop{QStringLiteral("OLD"), QStringLiteral("999"), QStringLiteral("P")}};
        modFBPRls::ReadCommonEquipmentLD22(capture.path(), loops);
        EXPECT_EQ(LoopTexts(loops), c.loops);
    }
}

TEST(RawReaders, failures) {
    struct Case {
        const char *name;
        Texts lines;
        // Each lambda builds its own output tables, so one signature serves four different readers
        // and no case sees data of another.
        std::function<void(const QString &)> call;
        int code;
        const char *text;
    };
    auto iss = [](const QString &path) {
        std::vector<tSmallSlot> slotTable = FreshSlots();
        modFBPRls::ReadIPCabinetsLD22(path, slotTable);
    };
    auto cab = [](const QString &path) {
        std::vector<tSmallSlot> slotTable = FreshSlots();
        int16_t count = 0;
        modFBPRls::ReadCabinetsLD32(path, slotTable, count, QStringLiteral("VANTA34"));
    };
    auto luc = [](const QString &path) {
        std::vector<tSmallSlot> slotTable = FreshSlots();
        modFBPRls::ReadUnusedCardSlotsLD20(path, QStringLiteral("VANTA34"), slotTable);
    };
    auto cequ = [](const QString &path) {
        std::vector<tLoop> loops(1);
        modFBPRls::ReadCommonEquipmentLD22(path, loops);
    };
    // The ISS failures end with a common suffix that the LUC and CEQU texts lack. The numbers out
    // of range show the limits of the table: cabinet 9 would start at slot 91 and cabinet 5 at 51,
    // both past slot 50, and slot -1 lies before the start.
    const Case cases[] = {
        {"ISS empty capture", {}, iss, kRawIPCabinets, "Extracted file is empty: Unable to identify IP Cabinets"},
        {"ISS without LD 22", {">LD 20", "REQ  ISS", "x"}, iss, kRawIPCabinets,
         "LD 22 not found - unable to identify IP Cabinets: Unable to identify IP Cabinets"},
        {"ISS without REQ ISS", {">LD 22", "REQ  PRT", "x"}, iss, kRawIPCabinets,
         "REQ ISS (LD 22) not found - unable to identify IP Cabinets: Unable to identify IP Cabinets"},
        {"ISS cabinet 5", {">LD 22", "REQ  ISS", "IP EXP CAB 5", "  LINK STATE  1", "REQ"}, iss, kRawIPCabinets,
         "IP cabinet number incorrect - unable to identify IP Cabinets: Unable to identify IP Cabinets"},
        {"CAB without LD 32", {">LD 20", "x"}, cab, kRawCabinets, "LD 32 missing: Unable to identify number of cabinets"},
        {"CAB cabinet 9", {">LD 32", ".LIDL 9", "CARD 91", ".****"}, cab, kRawCabinets,
         "Cabinet number 9 is outside the slot table (cabinets 1 to 4) - CAB section, line \".LIDL 9\""},
        {"LUC empty capture", {}, luc, kRawUnusedCardSlots, "Extracted file is empty"},
        {"LUC without LD 20", {">LD 22", "REQ  LUC", "x"}, luc, kRawUnusedCardSlots, "LD 20 not found - unable to identify unused card slots"},
        {"LUC without REQ LUC", {">LD 20", "REQ  PRT", "x"}, luc, kRawUnusedCardSlots,
         "REQ LUC (LD 20) not found - unable to identify unused card slots"},
        {"LUC slot -1", {">LD 20", "REQ  LUC", "-1   UNUSED", "REQ"}, luc, kRawUnusedCardSlots,
         "Slot -1 is outside the slot table (slots 0 to 50) - LUC section, line \"-1   UNUSED\""},
        {"CEQU without LD 22", {">LD 20", "CEQU", "x"}, cequ, kRawCommonEquipment, "LD 22 not found - unable to read Common Equipment data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Capture capture(c.lines);
        QString text;
        EXPECT_EQ(FailureOf([&] { c.call(capture.path()); }, &text), Number(c.code));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

// The whole sequence: the IPE slots listed before the loop mapping, the mapping after it.
TEST(RawReaders, terminalSequence) {
    const Capture capture({">LD 20", "REQ  LUVU", "TYPE 500", "   TN              STATUS", "UNIT TYPE 500 005 0 02 05 UNUSED",
                           "REQ  LUVU", "TYPE 2000", "   TN              STATUS", "REQ  ****", ">LD 22", "REQ  ISS", "IP EXP CAB 1",
                           "   LINK STATE  1", "REQ  ****", ">LD 32", ".LIDL 1", "CARD 11  IDLE", ".LIDL 2", "NPR506", ".****", ">LD 20",
                           "REQ  LUC", "05   UNUSED", "REQ  ****", ">LD 22", "TYPE CEQU", "CEQU", "  DLOP     NUM  DCH  FRM",
                           "  TRK      003  24   ESF", "  TERM     000", "OVLY     CACHE 32", "REQ  ****"});
    TerminalState terminal;
    terminal.gsSystemClass = QStringLiteral("34");
    // One empty entry stands in the list beforehand; it must be gone from the result.
    terminal.gaTermIpeSlots = QStringList{QString()};
    modFBPRls::RunTerminalCensus(capture.path(), terminal);
    // Cabinet 1 answers with a card and cabinet 2 with NPR506, so the count is one plus one.
    EXPECT_EQ(terminal.giTermCabinetCount, 2);
    // The listing says TRK 003; for class 34 the loop mapping turns it into DTI and marks slot 3
    // the same way.
    EXPECT_EQ(LoopTexts(terminal.gaTermLoops), (Texts{"DTI 003  ", "TERM 000  "}));
    EXPECT_EQ(terminal.gaTermSlots[3].SlotType, QStringLiteral("DTI"));
    EXPECT_EQ(terminal.gaTermSlots[5].SlotType, QStringLiteral("FREE"));
    // Slots 0 to 20 without 5, which is FREE. Slot 3 is still listed although it ends as DTI,
    // because the list is taken before the mapping; reversing those steps would drop it.
    EXPECT_EQ(terminal.gaTermIpeSlots,
              (Texts{"0", "1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}));
    // Row 0 is the card of the single type 500 unit and row 1 the empty last row.
    EXPECT_EQ(terminal.gaTermUnconfigUnits.ubound(2), 1);

    // Another class stops after the loops.
    TerminalState large;
    large.gsSystemClass = QStringLiteral("33");
    modFBPRls::RunTerminalCensus(capture.path(), large);
    // The slot table stays empty and the loop keeps the name TRK, since neither the slot steps nor
    // the mapping ran for this class.
    EXPECT_TRUE(large.gaTermSlots.empty());
    EXPECT_EQ(LoopTexts(large.gaTermLoops), (Texts{"TRK 003  ", "TERM 000  "}));
}

}  // namespace
