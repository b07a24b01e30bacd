// The memory configuration readers: the CPU inventory of the "34C" types, the MTYP line, the MCFN
// lines of each large CPU, the missing sections, and the generated captures' printouts.
#include "analysis/MemoryConfig.h"

#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/Failures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

using analysis::SectionIndex;
namespace comperr = platform::comperr;

// Turns a component's own code into the number a raised error carries, which is the form FailureOf
// returns.
int Own(int code) { return platform::ComponentError::numberOf(code); }

QStringList Texts(std::initializer_list<const char *> lines) {
    QStringList list;
    for (const char *line : lines)
        list << QString::fromLatin1(line);
    return list;
}

// Ends each line with CR LF, the last one included. The order of the list is the order in the
// file, which matters because some cases depend on what the last line is.
QByteArray Lines(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A working copy with one section of the tag's marker text, the end marker and the last line.
QByteArray Section(const char *tag, const QStringList &lines) {
    // The two closing lines are needed: a key line that is the last of the file is not found, as
    // the MTYP case further down shows. With them, Section("CFN", {"MTYP 16"}) has four lines and
    // MTYP is the second.
    return Lines(QStringList{QStringLiteral("***ISMEXTRACT##%1***").arg(QLatin1String(tag))} + lines +
                 QStringList{QStringLiteral("***ISMEXTRACT##"), QStringLiteral("~~~~~~~~~trailer")});
}

// The texts that end in a colon and a blank are prefixes, and the value found is appended to them.
// When a CPU line has no second word, the warning is the bare prefix, blank included.
const QString kPec = QStringLiteral("WARNING: Unexpected Engineering Code (PEC) code detected for Vanta34C : ");
const QString kProgram = QStringLiteral("WARNING: Unexpected Program Store value detected : ");
const QString kPrimary = QStringLiteral("WARNING: Unexpected Primary Flash value detected : ");
const QString kCorrupted = QStringLiteral("WARNING: Memory Configuration corrupted - Flash and DRAM capacity are not available");

// Holds what both readers need: the memory record they fill, the state with the database path, and
// a context that reports warnings. The tests clear errors_ between cases and then read the
// warnings through context_.errors(), so the two must stay tied together. Since errors_ is
// declared before context_, it is also destroyed after it.
class MemoryConfigTest : public readertest::ReaderTest {
protected:
    // Points the readers at the delivered database. A test that needs other VERSION rows replaces
    // the path afterwards.
    void SetUp() override {
        ReaderTest::SetUp();
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
        context_.setErrorList(errors_);
    }

    // The defaults describe a 34C of machine type 21 at release 25, so most inventory tests pass
    // only the bytes. memory_ is not cleared here: what an earlier call left is still in it, and
    // some tests rely on that.
    void small(const QByteArray &bytes, const QString &machineType = QStringLiteral("21"),
               const QString &type = QStringLiteral("Vanta 34C"), bool noCpu = false,
               const QString &release = QStringLiteral("25")) {
        modFBPRls::GetMemoryConfigSmall(SectionIndex::fromBytes(bytes), release, memory_, machineType, type, noCpu,
                                        state_.env, context_);
    }
    // The large reader takes neither a type name nor a release; the machine type alone tells it
    // which CPU it has. As with small(), memory_ goes in as the test left it.
    void large(const QByteArray &bytes, const QString &machineType, bool noCequ = false) {
        modFBPRls::GetMemoryConfigLarge(SectionIndex::fromBytes(bytes), memory_, machineType, noCequ, state_.env, context_);
    }

    tMemCfg memory_;
    QStringList errors_;
    LoadContext context_;
};

// Each case gives the lines of a CINV section and the record and warnings they must lead to. A
// value that is merely unexpected is still stored and adds a warning; it does not raise an error.
TEST_F(MemoryConfigTest, readsTheCpuInventoryOfThe34CTypes) {
    struct Case {
        const char *name;
        QStringList lines;
        const char *code;
        int16_t main, flash;
        const char *flashBoot;
        QStringList warnings;
    };
    // A missing line and a line without digits differ. With only a CPU line both sizes are 0 and
    // no size warning appears, but "Program Store" without a number gives 0 and a warning ending
    // in "0". A suffixed code is stored without its suffix, KXPM94AA as KXPM94, while the warning
    // quotes the whole word. Where no CPU line gives a code, KXPM94 is still expected.
    const Case cases[] = {
        {"the generated inventory",
         Texts({"CPU       KXPM94   SSC", "Program Store     48 Mbytes", "Primary Flash     16 Mbytes", "Flash Boot        ROM 0C "}),
         "KXPM94", 48, 16, "0C", {}},
        {"KXPM50", Texts({"CPU KXPM50", "Program Store 24 Mbytes", "Primary Flash 8 Mbytes"}), "KXPM50", 24, 8, "", {}},
        {"an engineering code with its suffix", Texts({"CPU   KXPM94AA"}), "KXPM94", 0, 0, "", {kPec + QStringLiteral("KXPM94AA")}},
        {"a CPU line without a second word", Texts({"  CPU  "}), "KXPM94", 0, 0, "", {kPec}},
        {"lower case words are not the keys", Texts({"cpu KXPM50", "program store 24", "primary flash 8"}), "KXPM94", 0, 0, "", {}},
        {"an unexpected program store", Texts({"Program Store 40 Mbytes"}), "KXPM94", 40, 0, "", {kProgram + u'4' + u'0'}},
        {"an unexpected primary flash", Texts({"Primary Flash 4 Mbytes"}), "KXPM94", 0, 4, "", {kPrimary + u'4'}},
        {"no digits", Texts({"Program Store"}), "KXPM94", 0, 0, "", {kProgram + u'0'}},
        // The digits run to the line's end: a line ending with "48" is 48, not 4.
        {"the size ends the line", Texts({"Program Store 48", "Primary Flash 16"}), "KXPM94", 48, 16, "", {}},
        // Each line is read into a cleared field: a second line replaces the first, never 4848.
        {"a second program line", Texts({"Program Store 48 Mbytes", "Program Store 48 Mbytes", "Primary Flash 8",
                                         "Primary Flash 16"}),
         "KXPM94", 48, 16, "", {}},
        {"flash boot at the line's end", Texts({"Flash Boot ROM 1A"}), "KXPM94", 0, 0, "1A", {}},
        {"flash boot with blanks after it", Texts({"Flash Boot   0C   "}), "KXPM94", 0, 0, "0C", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Record and warnings are both emptied for each case, or a value left by the case before
        // could pass for one that was read.
        memory_ = tMemCfg{};
        errors_.clear();
        small(Section("CINV", c.lines));
        EXPECT_EQ(memory_.CpuType, QStringLiteral("N/A"));
        EXPECT_EQ(memory_.CpuCode, QString::fromLatin1(c.code));
        EXPECT_EQ(memory_.MemSize, c.main);
        EXPECT_EQ(memory_.MemSize2, c.flash);
        EXPECT_EQ(memory_.MemUnit, QStringLiteral("M-Bytes"));
        EXPECT_EQ(memory_.FlashBoot, QString::fromLatin1(c.flashBoot));
        // An unexpected code or size does not make the CPU unknown; this holds for the cases with
        // warnings too.
        EXPECT_TRUE(memory_.CpuKnown);
        EXPECT_EQ(context_.errors(), c.warnings);
    }
}

// Uses Lines() for its first input because Section() would put a plain end marker where this test
// needs one that carries a value.
TEST_F(MemoryConfigTest, inventoryLinesUpToTheNextMarkerAndTheFlashBootRule) {
    // The marker line that ends the section is read too; a line after it is not.
    small(Lines(Texts({"***ISMEXTRACT##CINV***", "Program Store 24", "***ISMEXTRACT##Primary 8 ", "Primary Flash 16",
                       "last"})));
    EXPECT_EQ(memory_.MemSize, 24);
    // The 8 comes from the marker line, where the key stands in mid-line. Had reading gone on to
    // the next line, this would be 16.
    EXPECT_EQ(memory_.MemSize2, 8);
    // Lines without a key word leave FlashBoot as it was.
    memory_.FlashBoot = QStringLiteral("XY");
    // "Boot 0C" has one half of the key and "Primary Flash 8" the other, but no line has "Flash
    // Boot". The record is deliberately not reset before this call, so XY can survive.
    small(Section("CINV", Texts({"Boot 0C", "Program Store 24", "Primary Flash 8"})));
    EXPECT_EQ(memory_.FlashBoot, QStringLiteral("XY"));
}

// The noCpu argument decides the outcome. The same two lines without it raise the "CINV not found"
// error in the failure test below; with it they give zero sizes and one warning.
TEST_F(MemoryConfigTest, aSmallSystemWithoutACpuLineOpensNoFile) {
    const int before = OpenDescriptors();
    small(Lines(Texts({"no markers", "last"})), QStringLiteral("21"), QStringLiteral("Vanta 34C"), true);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(memory_.MemSize, 0);
    EXPECT_EQ(memory_.MemSize2, 0);
    EXPECT_EQ(memory_.MemUnit, QStringLiteral("M-Bytes"));
    EXPECT_EQ(context_.errors(), QStringList{QStringLiteral("WARNING: Memory Configuration is not available")});
    expectClosed();
}

// For machine type 14 the release picks the name, and the change falls between 18 and 19. 1412
// must not be taken for a 14, and type 22 stays "N/A" at release 18, so the release has no say
// there.
TEST_F(MemoryConfigTest, machineType14NamesItsCpuByRelease) {
    // The type used here is not a 34C, so the size is looked for in CFN. Without that section the
    // call would raise an error before the name could be compared.
    const QByteArray cfn = Section("CFN", Texts({"MTYP 16"}));
    struct Case {
        const char *machine, *release, *cpu;
    };
    const Case cases[] = {{"14", "18", "Vanta 34 CPU"}, {"14", "19", "Vanta 34E CPU"}, {"1412", "25", "68020"},
                          {"22", "18", "N/A"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.release);
        small(cfn, QString::fromLatin1(c.machine), QStringLiteral("Vanta 34"), false, QString::fromLatin1(c.release));
        EXPECT_EQ(memory_.CpuType, QString::fromLatin1(c.cpu));
    }
    // Checks the record left by the last case, machine type 22.
    EXPECT_EQ(memory_.CpuCode, QStringLiteral("KXPM50"));
}

// The MTYP line of the configuration record, on the small systems and on the large CPU "N/A".
TEST_F(MemoryConfigTest, readsTheMtypLine) {
    // Replaces the delivered database by one with a small row, 22, and a large row, 30. Both have
    // "N/A" as CPU, which sends the large reader to the MTYP line as well, so each text can be run
    // through both readers.
    state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"),
                                         QStringLiteral("INSERT INTO VERSION (VERSION, SYSTEM, CPU, PART_NUM, MAXLOOPS) VALUES "
                                                        "(22, 'Vanta 34E', 'N/A', 'KXPM50', 'X'), "
                                                        "(30, 'Vanta 67', 'N/A', 'KXCP30AA', 32);\n"));
    // The found field concerns only the large reader: without an MTYP line it reports the CPU as
    // unknown, while the small reader still reports it as known.
    struct Case {
        const char *name;
        QByteArray bytes;
        int16_t size;
        const char *unit;
        bool found;
    };
    // The size must follow MTYP directly: "MTYP SSM 48M" gives 0, although its unit is still
    // recognised as M-words. Without an M the unit falls back to K-words. Unlike the CINV
    // inventory, the search does not stop at the next marker, so an MTYP line behind the CEQU
    // marker is found.
    const Case cases[] = {
        {"M-words", Section("CFN", Texts({"MTYP     48M"})), 48, "M-words", true},
        {"a word before the size", Section("CFN", Texts({"MTYP SSM 48M"})), 0, "M-words", true},
        {"K-words", Section("CFN", Texts({"  MTYP 16K  "})), 16, "K-words", true},
        {"no unit", Section("CFN", Texts({"MTYP 16"})), 16, "K-words", true},
        {"lower case", Section("CFN", Texts({"mtyp 8m"})), 8, "M-words", true},
        {"past the section's end", Lines(Texts({"***ISMEXTRACT##CFN***", "TYPE CFN", "***ISMEXTRACT##CEQU***",
                                                "MTYP     48M", "***ISMEXTRACT##", "last"})),
         48, "M-words", true},
        {"no MTYP line", Section("CFN", Texts({"TYPE CFN"})), 0, "", false},
        {"MTYP on the file's last line", Lines(Texts({"***ISMEXTRACT##CFN***", "MTYP 48M"})), 0, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memory_ = tMemCfg{};
        // The old values show that the reader overwrites these fields even when it finds nothing:
        // without an MTYP line, 99 becomes 0 and "old" becomes an empty unit.
        memory_.MemSize = 99;
        memory_.MemSize2 = 99;
        memory_.MemUnit = QStringLiteral("old");
        small(c.bytes, QStringLiteral("22"), QStringLiteral("Vanta 34E"));
        EXPECT_EQ(memory_.MemSize, c.size);
        EXPECT_EQ(memory_.MemSize2, 0);
        EXPECT_EQ(memory_.MemUnit, QString::fromLatin1(c.unit));
        EXPECT_TRUE(memory_.CpuKnown);

        // Now the same bytes through the large reader, starting from a new record. The seeded
        // module list must shrink to its element 0, since an MTYP line names no modules.
        memory_ = tMemCfg{};
        memory_.MemSize = 99;
        memory_.MemModules = {0, 4, 4};
        large(c.bytes, QStringLiteral("30"));
        EXPECT_EQ(memory_.CpuType, QStringLiteral("N/A"));
        EXPECT_EQ(memory_.MemSize, c.size);
        EXPECT_EQ(memory_.MemUnit, QString::fromLatin1(c.unit));
        EXPECT_EQ(memory_.MemModules, std::vector<int16_t>{0});
        EXPECT_EQ(memory_.CpuKnown, c.found);
    }
    // The warnings are not cleared inside the loop, so this one check covers both readers and each
    // case. Even a missing MTYP line adds none.
    EXPECT_TRUE(context_.errors().isEmpty());
}

// The MCFN lines of the common equipment, by CPU.
TEST_F(MemoryConfigTest, readsTheMcfnLinesOfEachLargeCpu) {
    // The machine type selects one of three layouts. A 68030 has six module sizes on the MCFN
    // line, a CP PIV has ten numbers on the line after it, and a CP PII has a single size on the
    // MCFN line.
    struct Case {
        const char *name;
        const char *machine;  // 11: "68030", 19: "CP PII", 20: "CP PIV"
        QStringList lines;
        // Element 0 is 0 in each expected list, so the first module is at index 1. Six sizes
        // therefore make a list of seven, and eight make one of nine.
        std::vector<int16_t> modules;
        int16_t main, flash;
        bool corrupted;
    };
    // On a 68030, 8 8 8 8 0 0 gives 32, and several lines add up: 16 + 16 and then 8 + 8 make 48,
    // though the module list is that of the last line. On a CP PIV the first eight numbers are
    // modules and the ninth is the flash, so 16 16 16 16 0 0 0 0 8 72 gives 64 and 8. There a
    // second block replaces the first: 32 + 32 gives 64, not 128. One trailing blank is accepted,
    // two make the line corrupted.
    const Case cases[] = {
        {"68030", "11", Texts({"MCFN 8 8 8 8 0 0", "OVLY"}), {0, 8, 8, 8, 8, 0, 0}, 32, 0, false},
        {"68030, one trailing blank", "11", Texts({"MCFN 8 8 8 8 0 0 ", "OVLY"}), {0, 8, 8, 8, 8, 0, 0}, 32, 0, false},
        {"68030, two trailing blanks", "11", Texts({"MCFN 8 8 8 8 0 0  ", "OVLY"}), {0}, 0, 0, true},
        {"68030, five numbers", "11", Texts({"MCFN 8 8 8 8 0", "OVLY"}), {0}, 0, 0, true},
        {"68030, seven numbers", "11", Texts({"MCFN 8 8 8 8 0 0 4", "OVLY"}), {0}, 0, 0, true},
        {"68030, a word", "11", Texts({"MCFN 8 8 8 8 0 X", "OVLY"}), {0}, 0, 0, true},
        {"68030, two lines add up", "11", Texts({"  MCFN     16 16 0 0 0 0", "MCFN 8 8 0 0 0 0", "OVLY"}),
         {0, 8, 8, 0, 0, 0, 0}, 48, 0, false},
        {"68030, lines after OVLY", "11", Texts({"MCFN 8 8 0 0 0 0", "OVLY     CACHE 32", "MCFN 8 8"}),
         {0, 8, 8, 0, 0, 0, 0}, 16, 0, false},
        {"other CPU", "20", Texts({"MCFN", "16 16 16 16 0 0 0 0 8 72", "OVLY"}), {0, 16, 16, 16, 16, 0, 0, 0, 0}, 64, 8, false},
        {"other CPU, the total ends the line", "20", Texts({"MCFN", " 16 16 16 16 0 0 0 0 8 72"}),
         {0, 16, 16, 16, 16, 0, 0, 0, 0}, 64, 8, false},
        {"other CPU, nine numbers", "20", Texts({"MCFN", "16 16 16 16 0 0 0 0 72", "OVLY"}), {0}, 0, 0, true},
        {"other CPU, eleven numbers", "20", Texts({"MCFN", "16 16 16 16 0 0 0 0 8 72 1", "OVLY"}), {0}, 0, 0, true},
        // Each block's flash is read into a cleared field: the second gives 16, not 816.
        {"other CPU, two blocks", "20", Texts({"MCFN", "16 16 16 16 0 0 0 0 8 72", "MCFN", "32 32 0 0 0 0 0 0 16 80", "OVLY"}),
         {0, 32, 32, 0, 0, 0, 0, 0, 0}, 64, 16, false},
        {"other CPU, the OVLY line after MCFN", "20", Texts({"MCFN", "0 0 0 0 0 0 0 0 8 40 OVLY"}), {0}, 0, 0, true},
        {"CP PII", "19", Texts({"MCFN     256", "OVLY"}), {0}, 256, 0, false},
        {"CP PII stops at its line", "19", Texts({"MCFN 256 MB", "MCFN 512", "OVLY"}), {0}, 256, 0, false},
        {"CP PII, no size", "19", Texts({"MCFN", "OVLY"}), {0}, 0, 0, true},
        {"CP PII, a word", "19", Texts({"MCFN  X256", "OVLY"}), {0}, 0, 0, true},
        {"no MCFN line", "19", Texts({"TERM 000", "OVLY"}), {0, 3}, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memory_ = tMemCfg{};
        memory_.MemModules = {0, 3};  // "no MCFN line" keeps what was there
        errors_.clear();
        large(Section("CEQU", c.lines), QString::fromLatin1(c.machine));
        // A corrupted line also replaces the seeded list, leaving {0}, and so does a good CP PII
        // line, which has no module sizes.
        EXPECT_EQ(memory_.MemModules, c.modules);
        EXPECT_EQ(memory_.MemSize, c.main);
        EXPECT_EQ(memory_.MemSize2, c.flash);
        EXPECT_EQ(memory_.MemUnit, QStringLiteral("M-Bytes"));
        // Only a corrupted line makes the CPU unknown. Having no MCFN line at all gives zero
        // sizes, a known CPU and no warning, unlike the missing MTYP line above.
        EXPECT_EQ(memory_.CpuKnown, !c.corrupted);
        EXPECT_EQ(context_.errors(), c.corrupted ? QStringList{kCorrupted} : QStringList{});
    }
}

// With noCequ set, the absent section leads to a warning and an unknown CPU. With the flag left
// false, the same bytes raise an error, as the failure test shows.
TEST_F(MemoryConfigTest, aMissingCommonEquipmentLeavesTheMemoryUnknown) {
    const int before = OpenDescriptors();
    // A value from before, to show that the size is set to 0 and not just left alone.
    memory_.MemSize = 5;
    large(Lines(Texts({"no markers", "last"})), QStringLiteral("19"), true);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(memory_.MemSize, 0);
    EXPECT_EQ(memory_.MemSize2, 0);
    EXPECT_EQ(memory_.MemUnit, QStringLiteral("M-Bytes"));
    EXPECT_FALSE(memory_.CpuKnown);
    EXPECT_EQ(context_.errors(),
              QStringList{QStringLiteral("WARNING: Memory Configuration is not available - Flash and DRAM are not available")});
    expectClosed();
}

// Each reader raises a single number of its own whatever went wrong, so only the text tells the
// causes apart. That is why both are compared.
TEST_F(MemoryConfigTest, failuresCarryTheReadersNumberAndCloseEverything) {
    const QByteArray none = Lines(Texts({"no markers", "last"}));
    struct Case {
        const char *name;
        bool isSmall;
        const char *machine, *type;
        QByteArray bytes;
        int code;
        QString text;
    };
    const QString noRow = QStringLiteral("No information found in the database for VERSION = ");
    // The "no row" cases use bytes without any marker and still get the database text, so the
    // VERSION row is looked up before the section is searched. 99999 overflows because a 16-bit
    // Integer ends at 32767. The last case builds its lines without Section(), whose closing lines
    // would give the reader something to read after MCFN.
    const Case cases[] = {
        {"no CINV", true, "21", "Vanta 34C", none, comperr::kMemoryConfigSmall,
         QStringLiteral("***ISMEXTRACT##CINV*** not found - unable to read Memory data")},
        {"no CFN, small", true, "22", "Vanta 34E", none, comperr::kMemoryConfigSmall,
         QStringLiteral("***ISMEXTRACT##CFN*** not found - unable to read Memory data")},
        {"no CEQU", false, "19", "", none, comperr::kMemoryConfigLarge,
         QStringLiteral("***ISMEXTRACT##CEQU*** not found - unable to read Memory data")},
        {"no row, small", true, "9911", "Vanta 34", none, comperr::kMemoryConfigSmall, noRow + QStringLiteral("9911")},
        {"no row, large", false, "99", "", none, comperr::kMemoryConfigLarge, noRow + QStringLiteral("99")},
        // The machine type is bound, never part of the SQL text.
        {"a quote in the machine type", false, "1'", "", none, comperr::kMemoryConfigLarge, noRow + QStringLiteral("1'")},
        {"a size beyond an Integer", true, "21", "Vanta 34C", Section("CINV", Texts({"Program Store 99999"})),
         comperr::kMemoryConfigSmall, QStringLiteral("Overflow")},
        {"no line after MCFN", false, "20", "", Lines(Texts({"***ISMEXTRACT##CEQU***", "MCFN"})),
         comperr::kMemoryConfigLarge, platform::VbError::standardText(platform::vberr::kInputPastEndOfFile)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call, so that a file or database left open on the way out of a failure
        // shows up in the comparison below.
        const int before = OpenDescriptors();
        QString text;
        const int number = testsupport::FailureOf(
            [&] {
                if (c.isSmall)
                    small(c.bytes, QString::fromLatin1(c.machine), QString::fromLatin1(c.type));
                else
                    large(c.bytes, QString::fromLatin1(c.machine));
            },
            &text);
        EXPECT_EQ(number, Own(c.code));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(OpenDescriptors(), before);
        expectClosed();
    }
}

// The printouts of the generator: both samples and the variants of each memory form.
TEST_F(MemoryConfigTest, readsTheGeneratedMemoryPrintouts) {
    using loggen::SystemDescription;
    // Each case starts from a sample system, alters it through change, and runs the capture built
    // from it through the matching reader. This ties the generator's layout to what the readers
    // accept.
    struct Case {
        const char *name;
        bool isSmall;
        std::function<void(SystemDescription &)> change;
        std::vector<int16_t> modules;
        int16_t main, flash;
        const char *unit;
        QStringList warnings;
    };
    // An empty change keeps the sample as it is. The small cases expect an empty module list,
    // because that reader leaves the list of a new record untouched, while the large ones have at
    // least element 0.
    const Case cases[] = {
        {"small sample", true, {}, {}, 48, 16, "M-Bytes", {}},
        {"small: 32 and 8", true,
         [](SystemDescription &d) {
             d.cardInventory = Texts({"CPU       KXPM50   MSC", "Program Store     32 Mbytes", "Primary Flash      8 Mbytes"});
         },
         {}, 32, 8, "M-Bytes", {}},
        {"small: the PEC with its suffix", true,
         [](SystemDescription &d) { d.cardInventory[0] = QStringLiteral("CPU       KXPM94AA   SSC"); }, {}, 48, 16, "M-Bytes",
         {kPec + QStringLiteral("KXPM94AA")}},
        {"small 34E: the MTYP line", true,
         [](SystemDescription &d) {
             // Type name and machine type have to change together: one takes the reader away from
             // the CINV inventory, the other selects the VERSION row. The 48 M-words then come
             // from the sample's own configuration record.
             d.typeName = QStringLiteral("Vanta 34E");
             d.machineType = QStringLiteral("22");
         },
         {}, 48, 0, "M-words", {}},
        {"large sample", false, {}, {0}, 256, 0, "M-Bytes", {}},
        {"large 68030", false,
         [](SystemDescription &d) {
             d.machineType = QStringLiteral("11");
             // Both kinds of line are present on purpose. The result is 32 M-Bytes from the MCFN
             // line, not 48 M-words from MTYP, because a 68030 is read by its modules.
             d.memoryLines = Texts({"MCFN     8 8 8 8 0 0", "MTYP     48M", "OVLY     CACHE 32"});
         },
         {0, 8, 8, 8, 8, 0, 0}, 32, 0, "M-Bytes", {}},
        {"large CP PIV", false,
         [](SystemDescription &d) {
             d.machineType = QStringLiteral("20");
             d.memoryLines = Texts({"MCFN", "16 16 16 16 0 0 0 0 8 72", "OVLY     CACHE 32"});
         },
         {0, 16, 16, 16, 16, 0, 0, 0, 0}, 64, 8, "M-Bytes", {}},
        {"large 68030 corrupted", false,
         [](SystemDescription &d) {
             d.machineType = QStringLiteral("11");
             // Five numbers where a 68030 needs six, so the line is rejected as a whole and no
             // partial sum of 32 is kept.
             d.memoryLines = Texts({"MCFN     8 8 8 8 0", "OVLY     CACHE 32"});
         },
         {0}, 0, 0, "M-Bytes", {kCorrupted}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new description for each case keeps the changes of one case out of the next.
        SystemDescription d = c.isSmall ? loggen::SmallSystem() : loggen::LargeSystem();
        // Calling an empty std::function would throw, so the unchanged samples must skip this
        // step.
        if (c.change)
            c.change(d);
        memory_ = tMemCfg{};
        errors_.clear();
        const QByteArray prepared = loggen::PreparedBytes(loggen::BuildCapture(d));
        // The arguments come from the description, not from the helper's defaults, so that what
        // the reader is told agrees with what the capture was built from.
        if (c.isSmall)
            small(prepared, d.machineType, d.typeName, false, d.release);
        else
            large(prepared, d.machineType);
        EXPECT_EQ(memory_.MemModules, c.modules);
        EXPECT_EQ(memory_.MemSize, c.main);
        EXPECT_EQ(memory_.MemSize2, c.flash);
        EXPECT_EQ(memory_.MemUnit, QString::fromLatin1(c.unit));
        EXPECT_EQ(context_.errors(), c.warnings);
    }
}

}  // namespace

namespace {

// Generated captures whose memory printout is missing: the reader's own number and text.
TEST_F(MemoryConfigTest, generatedCapturesWithoutTheirMemorySection) {
    // Here the rest of the capture is complete and one section is left out. The flags for a
    // missing CPU or common equipment stay false, so the readers must raise their error and not
    // settle for a warning.
    struct Case {
        const char *name;
        bool isSmall;
        const char *machine, *type;
        const char *omitted;
        int code;
        const char *text;
    };
    const Case cases[] = {
        {"small without CINV", true, "21", "Vanta 34C", "CINV", comperr::kMemoryConfigSmall,
         "***ISMEXTRACT##CINV*** not found - unable to read Memory data"},
        {"small 34E without CFN", true, "22", "Vanta 34E", "CFN", comperr::kMemoryConfigSmall,
         "***ISMEXTRACT##CFN*** not found - unable to read Memory data"},
        {"large without CEQU", false, "19", "Vanta 89", "CEQU", comperr::kMemoryConfigLarge,
         "***ISMEXTRACT##CEQU*** not found - unable to read Memory data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loggen::SystemDescription d = c.isSmall ? loggen::SmallSystem() : loggen::LargeSystem();
        // Set before the capture is built, so its contents and the arguments passed to the reader
        // describe the same machine.
        d.machineType = QString::fromLatin1(c.machine);
        d.typeName = QString::fromLatin1(c.type);
        // The second argument lists the sections to leave out, by the tag that stands in their
        // marker: "CINV" removes what the small reader looks for on a 34C.
        const QByteArray prepared = loggen::PreparedBytes(loggen::BuildCapture(d), {QString::fromLatin1(c.omitted)});
        QString text;
        const int number = testsupport::FailureOf(
            [&] {
                if (c.isSmall)
                    small(prepared, d.machineType, d.typeName, false, d.release);
                else
                    large(prepared, d.machineType);
            },
            &text);
        // Number and text must equal those of the hand-written cases above, so a full capture
        // around the gap makes no difference to the failure.
        EXPECT_EQ(number, Own(c.code));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        expectClosed();
    }
}

}  // namespace
