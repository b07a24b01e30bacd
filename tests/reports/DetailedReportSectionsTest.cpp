// The Detailed Report's sections on small states built by the tests: the peripheral equipment
// totals with their description look-up, the cabinets of a small system, the IPE modules of a
// large one, the system memory, and the networks summary and details.
#include "ReportTestBase.h"

#include "state/LoadState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using reporttest::ReportTest;

using reporttest::L;

// Each test sets up state_ through these helpers, calls write(), then compares rows() or section()
// with raw RTF text, control words included. A change in spacing, a tab stop or a font switch in
// the report therefore fails here too.
class DetailedReportSectionsTest : public ReportTest {
public:
    // Public because the edit functions of the networks cases get the fixture by reference and
    // reach the state only through its public members.
    LoadState &state() { return state_; }

    // Module m usable, standard, with the codes in its slots 0 on and "NOSLOT" after them.
    tIPEModule &module(int m, const QStringList &codes) {
        auto &modules = state_.census.gaIPEModules;
        // The list only grows, so modules set earlier keep their content. A call with m = 3 on an
        // empty list makes entries 0 to 3 and leaves 0 to 2 at their defaults.
        if (static_cast<int>(modules.size()) <= m)
            modules.resize(m + 1);
        tIPEModule &mod = modules[m];
        mod.Usable = true;
        mod.ModuleType = QStringLiteral("STD");
        mod.ControllerType = QStringLiteral("XNET");
        mod.Segment1 = QStringLiteral("S1");
        mod.Segment2 = QStringLiteral("S2");
        mod.Segment3 = QStringLiteral("S3");
        mod.Segment4 = QStringLiteral("S4");
        // The unused ports are set to the slot number, so an expected line proves that code and
        // ports came from the same slot. Codes beyond the sixteenth are ignored.
        for (int k = 0; k < 16; ++k) {
            mod.Cards[k].CardCode = k < codes.size() ? codes[k] : QStringLiteral("NOSLOT");
            mod.Cards[k].UnusedPorts = QString::number(k);
        }
        // The reference points into the list. A later call that makes the list grow can invalidate
        // it, so finish the changes made through it first.
        return mod;
    }

    // Loops used in the usage table and counted into the summary row of that usage.
    void useLoops(const QString &usage, std::initializer_list<int> loops) {
        auto &summary = state_.census.gaLoopSummary;
        qsizetype row = -1;
        // Rows are found by their label, so summaryRows() has to run before this. Without a
        // matching row only the usage table is filled and the summary counts stay as they are.
        for (qsizetype r = 0; r < static_cast<qsizetype>(summary.size()); ++r)
            if (summary[r].UsageType == usage)
                row = r;
        for (int loop : loops) {
            state_.census.gaLoopUsage[loop] = usage;
            if (row >= 0) {
                // A group is 32 loops: loop 70 counts in group 70 / 32 = 2, loop 31 still in group
                // 0.
                ++summary[row].Counts[loop / 32];
                ++summary[row].Total;
            }
        }
    }

    // Labels the summary rows and leaves their counts alone. It must come after the state is set
    // up and before useLoops(), which looks its row up by these labels.
    void summaryRows() {
        const char *keys[] = {"ENET", "REM", "SUPL", "SUPC", "SUPF", "DDCS", "XCT", "TDS", "CONF", "DTI", "PRI", "PRI2", "DTI2",
                              "MISP", "JDMI", "PR30", "PCM", "D2LI", "SPAREENET", "SPAREPRI2", "SPAREDTI2", "SPAREDDCS",
                              "SPAREREM", "SPAREDTI", "SPAREPRI", "SPAREJDMI", "SPARETDS", "SPARECONF", "SPAREPR30", "SPAREPCM",
                              "SPARESLOT", "SPARESLOOP", "SPAREPHANTOM", "PHANTOM", "NOSHELF", "NOSHELF*D", "NOSHELF*P"};
        // The bound is the number of keys above; change both together, or a new key gets no row or
        // the loop reads past the array.
        for (int r = 0; r < 37; ++r)
            state_.census.gaLoopSummary[r].UsageType = QString::fromLatin1(keys[r]);
    }
};

// Codes are counted with regard to case but sorted without it. In the second case kxan16ab (2) and
// KXAN16AB (1) stay separate, in order of first appearance, and both precede KXDG16AA.
TEST_F(DetailedReportSectionsTest, totalsList) {
    const struct {
        const char *name;
        QStringList codes;
        // Taken off the unequipped count to give the number in the note: 5 - 3 = 2 occupied slots.
        // With 5 - 5 = 0 the note is left out altogether.
        int spare;
        // Keys are cut or padded to eight characters and counts right-aligned to three. UNEQUIPPED
        // becomes UNEQUIPP, and KXDG16AAXY is counted and described as KXDG16AA. A Null
        // description still leaves its empty third column, while the key with an apostrophe has no
        // third column.
        QStringList expected;
    } cases[] = {
        {"no key at all", QStringList(), 0, L({"        \\tab   0\\par"})},
        {"keys differing in case keep their first order",
         L({"kxan16ab", "KXDG16AA", "KXAN16AB", "kxan16ab"}), 0,
         L({"kxan16ab\\tab   2\\tab Analogue line card\\par", "KXAN16AB\\tab   1\\tab Analogue line card\\par",
            "KXDG16AA\\tab   1\\tab Digital line card\\par"})},
        {"5 unequipped, 3 spare", L({"UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED"}), 3,
         L({"UNEQUIPP\\tab   5\\tab 2 of the unequipped slots are occupied by IPE Application(s)\\par"})},
        {"5 unequipped, 5 spare", L({"UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED", "UNEQUIPPED"}), 5,
         L({"UNEQUIPP\\tab   5\\par"})},
        {"apostrophe: no query; Null description; long key cut; covered slots not counted",
         L({"KX'AP", "KXNULLAA", "KXDG16AAXY", "========", "KXAN16AB"}), 0,
         L({"KX'AP   \\tab   1\\par", "KXAN16AB\\tab   1\\tab Analogue line card\\par",
            "KXDG16AA\\tab   1\\tab Digital line card\\par", "KXNULLAA\\tab   1\\tab \\par"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        largeSystem();
        // The case without codes adds no module at all; the list then shows a single blank key
        // with the count 0.
        if (!c.codes.isEmpty())
            module(1, c.codes);
        state_.census.giSpareIPESlotsMain = static_cast<int16_t>(c.spare);
        ASSERT_TRUE(write());
        EXPECT_EQ(rows(QStringLiteral("Peripheral Equipment Totals")).mid(1), c.expected);
        // The tab stops appear twice because \pard resets the paragraph formatting, tab stops
        // included, when the bold caption gives way to the plain lines.
        EXPECT_EQ(section(QStringLiteral("Peripheral Equipment Totals")).mid(0, 5),
                  L({"\\pard\\ql\\plain\\f0\\b1\\fs20", "\\tx1220\\tx1872", "Code\\tab Qty.\\tab Description\\par",
                     "\\pard\\ql\\plain\\f0\\fs20", "\\tx1220\\tx1872"}));
    }
}

TEST_F(DetailedReportSectionsTest, smallSystemCabinets) {
    const struct {
        const char *name;
        std::function<void(LoadState &)> edit;
        QStringList expectedRows;  // the details lines, from the first on
    } cases[] = {
        {"main cabinet with its CPU code, a covered slot and a missing slot",
         [](LoadState &s) {
             // The CPU code is printed as slot 0 of the main cabinet; it does not come from the
             // slot table, whose entries 1 to 10 are that cabinet's slots 1 to 10.
             s.identity.gMemCfg.CpuCode = QStringLiteral("KXPM94AA");
             auto &table = s.census.gaSmallSlots;
             table[3] = tSmallSlot{QStringLiteral("IPE"), 2, false, QStringLiteral("KXDW20AA"), 0, 0, QStringLiteral("DTI"), QStringLiteral("3"), QString()};
             // A covered slot is listed in the details but left out of the totals checked at the
             // end of this test.
             table[4] = tSmallSlot{QStringLiteral("IPE"), 0, false, QStringLiteral("========"), 0, 0, QString(), QString(), QString()};
             // Slots marked NOCAB give no line, so the main cabinet's list ends after slot 4.
             table[5].SlotType = QStringLiteral("NOCAB");
             for (int i = 6; i <= 10; ++i)
                 table[i].SlotType = QStringLiteral("NOCAB");
             table[1].UnusedPorts = QStringLiteral("0");
             // With the code "Not Available" the line shows the seventh value instead, here TDS.
             // Slot 3 has a real code, so its seventh value, DTI, is not shown.
             table[2] = tSmallSlot{QStringLiteral("TDS"), 1, false, QStringLiteral("Not Available"), 0, 0, QStringLiteral("TDS"), QString(), QString()};
         },
         L({"Main\\tab 0\\tab 0\\tab KXPM94AA\\par", "\\tab 0\\tab 1\\tab UNEQUIPPED\\tab 0\\par", "\\tab 0\\tab 2\\tab TDS\\tab \\par",
            "\\tab 0\\tab 3\\tab KXDW20AA\\tab 3\\par", "\\tab 0\\tab 4\\tab ========\\tab \\par"})},
        {"no CPU code; expansion cabinet 1, no cabinet 2, IP cabinet 3",
         [](LoadState &s) {
             auto &table = s.census.gaSmallSlots;
             for (int i = 2; i <= 10; ++i)
                 table[i].SlotType = QStringLiteral("NOCAB");
             // Ten entries belong to each cabinet, starting at 1. Entry 11 is cabinet 1 slot 1,
             // entry 31 is cabinet 3 slot 1, and entry 40 is cabinet (40 - 1) / 10 = 3, slot (40 -
             // 1) % 10 + 1 = 10.
             table[11] = tSmallSlot{QStringLiteral("FREE"), 0, false, QStringLiteral("KXAN16AB"), 0, 0, QString(), QStringLiteral("16"), QString()};
             // The true flag on this entry makes cabinet 3 an "IP" cabinet instead of an
             // "Expansion" one, although entry 40 of the same cabinet has false.
             table[31] = tSmallSlot{QStringLiteral("FREE"), 0, true, QStringLiteral("Not Available"), 0, 0, QStringLiteral("UNEQUIPPED"), QString(), QString()};
             table[40] = tSmallSlot{QStringLiteral("FREE"), 0, false, QStringLiteral("KXDG16AA"), 0, 0, QString(), QStringLiteral("2"), QString()};
         },
         L({"Main\\tab 0\\tab 0\\tab N/A\\par", "\\tab 0\\tab 1\\tab UNEQUIPPED\\tab \\par", "Expansion\\tab 1\\tab 0\\par",
            "\\tab 1\\tab 1\\tab KXAN16AB\\tab 16\\par", "IP\\tab 3\\tab 0\\par", "\\tab 3\\tab 1\\tab UNEQUIPPED\\tab \\par",
            "\\tab 3\\tab 10\\tab KXDG16AA\\tab 2\\par"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        smallSystem();
        // Cleared before the edit, so that the first case can put its own code in and the second
        // prints N/A.
        state_.identity.gMemCfg.CpuCode.clear();
        c.edit(state_);
        ASSERT_TRUE(write());
        QStringList details = rows(QStringLiteral("Peripheral Equipment Details"));
        EXPECT_EQ(details.takeFirst(), QStringLiteral("Site/Connection\\tab Cab#\\tab Slot\\tab Code\\tab Unused Ports\\par"));
        EXPECT_EQ(details.mid(0, c.expectedRows.size()), c.expectedRows);
        // The line straight after the expected ones must already be the notes; this catches extra
        // slot lines.
        EXPECT_EQ(details.value(c.expectedRows.size()).left(8), QStringLiteral("- Note t"));
    }
    // The totals of the first case: the covered slot and the missing ones are not counted.
    smallSystem();
    // Starts again from a new small system, since the second case filled slots 11, 31 and 40,
    // which would otherwise appear in these totals.
    cases[0].edit(state_);
    ASSERT_TRUE(write());
    EXPECT_EQ(rows(QStringLiteral("Peripheral Equipment Totals")).mid(1),
              L({"KXDW20AA\\tab   1\\par", "TDS     \\tab   1\\par",
                 "UNEQUIPP\\tab   1\\tab 1 of the unequipped slots are occupied by IPE Application(s)\\par"}));
}

TEST_F(DetailedReportSectionsTest, largeSystemModules) {
    largeSystem();
    // Fills slots 0 and 1 and leaves the others at NOSLOT, so a usable module gives exactly two
    // detail lines.
    const QStringList two = {QStringLiteral("KXAN16AB"), QStringLiteral("UNEQUIPPED")};
    module(3, two).ModuleType = QStringLiteral("CARR");
    // The blanks are kept for a carrier, giving ' C1 ', whereas the main module 7 below has " XNET
    // " trimmed to 'XNET'.
    state_.census.gaIPEModules[3].ControllerType = QStringLiteral(" C1 ");
    module(4, two).ModuleType = QStringLiteral("FIB");
    module(5, two).ModuleType = QStringLiteral("FIBR");
    module(6, two).ModuleType = QStringLiteral("ODD");
    // The NOSLOT in slot 2 gives no line but keeps its number, so the list goes from slot 1 to
    // slot 3.
    tIPEModule &m7 = module(7, {QStringLiteral("KXAN16AB"), QStringLiteral("========"), QStringLiteral("NOSLOT"), QStringLiteral("KXDG16AA")});
    m7.ControllerType = QStringLiteral(" XNET ");
    module(8, two).Usable = false;
    QStringList twelve;
    for (int k = 0; k < 16; ++k)
        twelve << (k == 0 ? QStringLiteral("NOSLOT") : QStringLiteral("UNEQUIPPED"));
    // Fifteen unequipped slots, which with one each from modules 3 to 6 make the 19 in the totals.
    // KXAN16AB is counted five times, once each in modules 3 to 7.
    module(12, twelve).ControllerType = QStringLiteral("UNKNOWN");
    ASSERT_TRUE(write());
    const QStringList details = rows(QStringLiteral("Peripheral Equipment Details"));
    EXPECT_EQ(details.value(0), QStringLiteral("Site\\tab Module#\\tab Slot\\tab S'Loop\\tab Code\\tab Unused Ports\\par"));
    const QStringList expected = L({
        "Carrier ' C1 '\\tab 3 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par", "\\tab 3 \\tab 1 \\tab S1\\tab UNEQUIPPED\\tab 1\\par",
        "Fibre 'XNET'\\tab 4 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par", "\\tab 4 \\tab 1 \\tab S1\\tab UNEQUIPPED\\tab 1\\par",
        "Fibre 'XNET'\\tab 5 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par", "\\tab 5 \\tab 1 \\tab S1\\tab UNEQUIPPED\\tab 1\\par",
        "ODD\\tab 6 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par", "\\tab 6 \\tab 1 \\tab S1\\tab UNEQUIPPED\\tab 1\\par",
        "Main 'XNET'\\tab 7 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par", "\\tab 7 \\tab 1 \\tab S1\\tab ========\\tab 1\\par",
        "\\tab 7 \\tab 3 \\tab S1\\tab KXDG16AA\\tab 3\\par",
    });
    EXPECT_EQ(details.mid(1, expected.size()), expected);
    // Module 12: slot 0 does not exist, so no line carries the site text.
    EXPECT_EQ(details.value(expected.size() + 1), QStringLiteral("\\tab 12\\tab 1 \\tab S1\\tab UNEQUIPPED\\tab 1\\par"));
    // Segments follow the slot number: slot 3 is still on S1, while slot 12 is on S4.
    EXPECT_TRUE(details.contains(QStringLiteral("\\tab 12\\tab 12\\tab S4\\tab UNEQUIPPED\\tab 12\\par")));
    EXPECT_EQ(details.filter(QStringLiteral("\\tab 12\\tab ")).size(), 15);
    EXPECT_TRUE(std::none_of(details.begin(), details.end(), [](const QString &l) { return l.startsWith(u"\\tab 8 "); }));
    // Eleven expected lines, the header at 0 and the fifteen lines of module 12 put the note at
    // index 11 + 16 = 27.
    EXPECT_EQ(details.value(expected.size() + 16), QStringLiteral("Note that the Peripheral equipment does not identify any AEM and \\par"));
    // Module 8 is not usable and adds nothing; the covered slot is not counted.
    EXPECT_EQ(rows(QStringLiteral("Peripheral Equipment Totals")).mid(1),
              L({"KXAN16AB\\tab   5\\tab Analogue line card\\par", "KXDG16AA\\tab   1\\tab Digital line card\\par",
                 "UNEQUIPP\\tab  19\\tab 19 of the unequipped slots are occupied by IPE Application(s)\\par"}));
    // A standard module whose controller type is blank in the LOG.
    state_.census.gaIPEModules[7].ControllerType = QStringLiteral("  UNKNOWN ");
    ASSERT_TRUE(write());
    EXPECT_TRUE(rows(QStringLiteral("Peripheral Equipment Details")).contains(QStringLiteral("Main\\tab 7 \\tab 0 \\tab S1\\tab KXAN16AB\\tab 0\\par")));
}

TEST_F(DetailedReportSectionsTest, systemMemory) {
    const struct {
        const char *cpu;
        // When false, sizes that would be printed read "indeterminate". Fixed texts stay, such as
        // the "Not Applicable" flash of the 68030.
        bool known;
        // Entry 0 is not printed. For the 68060E and 68040 the entries are added in pairs: 8 + 8 =
        // 16, then 16 + 16 = 32. A missing partner counts as nothing, so {0, 8, 8, 16} gives 16 +
        // 16. The 68030 lists each entry singly: 4 + 4 + 8.
        std::vector<int16_t> modules;
        QStringList expected;
    } cases[] = {
        {"68060E", true, {0, 8, 8, 16, 16, 0, 0, 0, 0},
         L({"CP 4\\par", "DRAM: \\tab \\plain\\f0\\fs20 16 + 32 + 0 + 0\\par", "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 48\\par"})},
        {"68040", true, {0, 8, 8, 16},
         L({"CP 2\\par", "DRAM: \\tab \\plain\\f0\\fs20 16 + 16\\par", "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 48\\par"})},
        {"68060", false, {0, 8, 8},
         L({"CP 3\\par", "DRAM: \\tab \\plain\\f0\\fs20 indeterminate\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 indeterminate\\par"})},
        {"68030", true, {0, 4, 4, 8},
         L({"CP 1\\par", "DRAM: \\tab \\plain\\f0\\fs20 4 + 4 + 8\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 Not Applicable\\par"})},
        {"68030", false, {0, 4},
         L({"CP 1\\par", "DRAM: \\tab \\plain\\f0\\fs20 indeterminate\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 Not Applicable\\par"})},
        {"CP PII", true, {0},
         L({"CPP (note this is SDRAM)\\par", "SDRAM: \\tab \\plain\\f0\\fs20 256\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 Not Applicable\\par"})},
        {"CP PII", false, {0},
         L({"CPP (note this is SDRAM)\\par", "SDRAM: \\tab \\plain\\f0\\fs20 indeterminate\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 Not Applicable\\par"})},
        {"68020", true, {0, 8},
         L({"CP unknown - Unexpected result\\par", "DRAM: \\tab \\plain\\f0\\fs20 not available\\par",
            "\\plain\\b1\\f0\\fs20 Flash: \\tab \\plain\\f0\\fs20 Not available\\par"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cpu) + (c.known ? " known" : " not known"));
        largeSystem();
        tMemCfg &mem = state_.identity.gMemCfg;
        mem.CpuType = QString::fromLatin1(c.cpu);
        mem.CpuKnown = c.known;
        mem.MemModules = c.modules;
        // Printed as the SDRAM size of the CP PII only; MemSize2 is the flash size of the 68040
        // and 68060E.
        mem.MemSize = 256;
        mem.MemSize2 = 48;
        ASSERT_TRUE(write());
        const QStringList memory = section(QStringLiteral("System Memory Allocation"));
        EXPECT_EQ(memory, L({"\\pard\\ql\\plain\\f0\\b1\\fs20", "\\tx1200"}) + c.expected + L({"\\par"}));
    }
}

TEST_F(DetailedReportSectionsTest, networks) {
    // Groups are printed in pairs side by side, under this header; a last group without a partner
    // gets the single header.
    const QString header2 = QStringLiteral("Group\\tab Loop\\tab Code\\tab Group\\tab Loop\\tab Code\\par");
    const QString header1 = QStringLiteral("Group\\tab Loop\\tab Code\\par");
    const struct {
        const char *name;
        std::function<void(DetailedReportSectionsTest &)> edit;
        QString summaryHeader;
        QString spareLine;
        std::function<void(const QStringList &)> checkDetails;
    } cases[] = {
        {"groups 0 and 2",
         [](DetailedReportSectionsTest &t) {
             t.useLoops(QStringLiteral("ENET"), {0, 1});
             t.useLoops(QStringLiteral("SPAREENET"), {2, 70});
             t.useLoops(QStringLiteral("TDS"), {64});
         },
         QStringLiteral("\\tab Grp0\\tab Grp2\\tab Total\\par"), QStringLiteral("SPARE\\tab 1\\tab 1\\tab 2\\par"),
         [&](const QStringList &d) {
             EXPECT_EQ(d.count(header2), 1);
             EXPECT_EQ(d.count(header1), 0);
             EXPECT_EQ(d.value(1), QStringLiteral("0\\tab 0\\tab ENET\\tab 2\\tab 64\\tab TDS\\par"));
             // The header is row 0, so row 32 holds the last loops of both groups, 31 and 64 + 31
             // = 95.
             EXPECT_EQ(d.value(32), QStringLiteral("0\\tab 31\\tab NONE\\tab 2\\tab 95\\tab NONE\\par"));
             EXPECT_EQ(d.value(33), QStringLiteral("* indicates position of superloop\\par"));
         }},
        {"three groups",
         [](DetailedReportSectionsTest &t) { t.useLoops(QStringLiteral("ENET"), {0, 40, 100}); },
         QStringLiteral("\\tab Grp0\\tab Grp1\\tab Grp3\\tab Total\\par"), QStringLiteral("SPARE\\tab 0\\tab 0\\tab 0\\tab 0\\par"),
         [&](const QStringList &d) {
             EXPECT_EQ(d.value(0), header2);
             // The first pair takes rows 0 to 32. Group 3 follows with its own header at 33 and
             // its loops 96 to 127 in rows 34 to 65, each ending in an empty column.
             EXPECT_EQ(d.value(33), header1);
             EXPECT_EQ(d.value(34), QStringLiteral("3\\tab 96\\tab NONE\\tab \\par"));
             EXPECT_EQ(d.value(65), QStringLiteral("3\\tab 127\\tab NONE\\tab \\par"));
         }},
        {"one group, loop count past the loop table",
         [](DetailedReportSectionsTest &t) {
             t.useLoops(QStringLiteral("SUPL"), {8, 9, 10, 11, 12, 13, 14, 15});
             // A superloop spans four loops, and its side chooses the pair that gets the star: L
             // at 8 marks 8 and 9, R at 12 marks 14 and 15. The third entry stays at its defaults.
             t.state().census.gaSuperloops.assign(3, tSuperloop{});
             t.state().census.gaSuperloops[0].SuperloopNo = 8;
             t.state().census.gaSuperloops[0].Side = QStringLiteral("L");
             t.state().census.gaSuperloops[1].SuperloopNo = 12;
             t.state().census.gaSuperloops[1].Side = QStringLiteral("R");
             t.state().census.giMaxLoops = 300;
         },
         QStringLiteral("\\tab Grp0\\tab Total\\par"), QStringLiteral("SPARE\\tab 0\\tab 0\\par"),
         [&](const QStringList &d) {
             EXPECT_EQ(d.value(0), header1);
             EXPECT_EQ(d.mid(9, 8), L({"0\\tab 8\\tab SUPL*\\par", "0\\tab 9\\tab SUPL*\\par", "0\\tab 10\\tab SUPL\\par",
                                       "0\\tab 11\\tab SUPL\\par", "0\\tab 12\\tab SUPL\\par", "0\\tab 13\\tab SUPL\\par",
                                       "0\\tab 14\\tab SUPL*\\par", "0\\tab 15\\tab SUPL*\\par"}));
             // Loop n stands in row n + 1. Although giMaxLoops is 300, the list stops at loop 255
             // and the footnote follows at once.
             EXPECT_EQ(d.value(256), QStringLiteral("7\\tab 255\\tab NONE\\par"));
             EXPECT_EQ(d.value(257), QStringLiteral("* indicates position of superloop\\par"));
         }},
        {"no group", [](DetailedReportSectionsTest &) {}, QStringLiteral("\\tab Total\\par"), QStringLiteral("SPARE\\tab 0\\par"),
         [&](const QStringList &d) { EXPECT_EQ(d.value(0), QStringLiteral("* indicates position of superloop\\par")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool issueInList : {false, true}) {
            // Sets the state up anew on both passes. useLoops() adds to the counts, so left-over
            // ones would double the expected SPARE line on the second pass.
            largeSystem();
            summaryRows();
            c.edit(*this);
            state_.identity.gbIssueInList = issueInList;
            ASSERT_TRUE(write());
            const QStringList summary = rows(QStringLiteral("Networks Summary"));
            EXPECT_EQ(summary.value(0), c.summaryHeader);
            // Header, 18 usage rows and the SPARE line make 20. Without the flag three usage rows
            // are dropped, PR30 among them, which leaves 17.
            EXPECT_EQ(summary.size(), issueInList ? 20 : 17);
            EXPECT_EQ(summary.last(), c.spareLine);
            EXPECT_EQ(summary.filter(QStringLiteral("PR30\\tab")).size(), issueInList ? 1 : 0);
            EXPECT_TRUE(summary.filter(QStringLiteral("PHANTOM")).isEmpty());
            const QStringList details = rows(QStringLiteral("Networks Details"));
            c.checkDetails(details);
            EXPECT_EQ(details.last(), QStringLiteral("- Unused ports may include ports, which are reserved for future Console use.\\par"));
        }
    }
}

}  // namespace
