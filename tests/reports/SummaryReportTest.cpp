// The Summary Report's blocks from the load state and the screen's values: identity, system,
// wired-for allocations, software features, spare capacity, remote sites, manual entries and the
// end of the file; and the failure of a target that cannot be written.
#include "SummaryTestBase.h"

#include "platform/Paths.h"
#include "platform/StorageError.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using reporttest::L;

// Covers the blocks that do not depend on the ISM output rules, which are skipped. The base is a
// Vanta 61C, a large type, and the tests change single values of the state or the screen from
// there.
class SummaryReportTest : public reporttest::SummaryTest {
protected:
    void SetUp() override {
        SummaryTest::SetUp();
        skipIsmRules();
        state_.identity.gsSysType = QStringLiteral("Vanta 61C");
        state_.identity.gsSysTypeText = QStringLiteral("Vanta 61C");
    }

    // The data lines of a block, as ReportTest::rows but from the raw lines.
    QStringList block(const QString &heading) const { return rows(heading); }
};

// Compares whole blocks, format lines included, so the order of the lines and the tab stops are
// checked along with the values.
TEST_F(SummaryReportTest, identityAndSystemBlocks) {
    // Backslashes and braces in a file name must come out escaped, or they would be read as RTF
    // control characters.
    state_.control.gLoadRequest.FileName = QStringLiteral("C:\\logs\\site {1}.log");
    // Generic and suffix are trimmed and then joined: " 2411 " and " 25 " give 241125.
    state_.identity.gsGeneric = QStringLiteral(" 2411 ");
    state_.identity.gsGenericSuffix = QStringLiteral(" 25 ");
    // An empty Aux ID is shown as N/A instead of a blank value.
    state_.identity.gsAuxID = QString();
    // Clearing the memory configuration leaves the memory size unknown, so CPU Memory reads
    // indeterminate, while the processor type and code set below are still shown.
    state_.identity.gMemCfg = {};
    state_.identity.gMemCfg.CpuType = QStringLiteral("CP PII");
    state_.identity.gMemCfg.CpuCode = QStringLiteral("KXCP19AA");
    ASSERT_TRUE(writeSummary());
    const QStringList all = lines();
    const qsizetype at = all.indexOf(QStringLiteral("\\tx1704\\tx1804"));
    ASSERT_GT(at, 0);
    // Dates are written day first: the fixed report date 7 March 2026 gives 07-03-2026 and the
    // extraction on 3 February gives 03-02-2026.
    EXPECT_EQ(all.mid(at + 1, 9), L({"Report Date    \\tab :\\tab 07-03-2026\\par", "Extraction Date\\tab :\\tab 03-02-2026\\par",
                                     "Site Location  \\tab :\\tab Europe\\par", "Email Address  \\tab :\\tab eng@example.com\\par",
                                     "LOG File Name  \\tab :\\tab C:\\\\logs\\\\site \\{1\\}.log\\par",
                                     "TLI File Name  \\tab :\\tab No TLI file saved\\par", "\\pard\\qc\\plain\\f1\\b1\\ul\\fs24",
                                     "____________________________\\par", "\\par"}));
    EXPECT_EQ(section(QStringLiteral("System")),
              L({"\\pard\\ql\\plain\\f0\\fs20", "\\tx1704\\tx1900\\tx3300", "System Type\\tab :\\tab Vanta 61C\\par",
                 "System ID\\tab :\\tab SITE-7\\par", "Aux ID\\tab :\\tab N/A\\par", "Generic\\tab :\\tab 241125\\par",
                 "Release\\tab :\\tab 25.40\\par", "CPU Memory\\tab :\\tab indeterminate\\par",
                 "CPU Processor\\tab :\\tab CP PII\\tab KXCP19AA\\par", "Media Type\\tab :\\tab CD ROM\\par",
                 "Software Type\\tab :\\tab Commercial\\par", "\\par"}));
    // A successful writing shows and removes the hourglass once and leaves the summary controls
    // enabled.
    EXPECT_EQ(screen_.hourglass, (std::vector<bool>{true, false}));
    for (modReport::OutputControl control : modReport::kSummaryControls)
        EXPECT_EQ(screen_.enabled(control), std::optional<bool>(true));
}

// Each case changes a few values of the base state and checks the one line they decide.
TEST_F(SummaryReportTest, systemValuesByTypeReleaseRegionAndSoftware) {
    struct Case {
        const char *name;
        std::function<void(LoadState &)> set;
        const char *caption;
        const char *expected;
    };
    const Case cases[] = {
        {"release 22", [](LoadState &s) { s.identity.gsReleaseMajor = QStringLiteral("22"); }, "Media Type", "Floppy Disk"},
        {"release 23", [](LoadState &s) { s.identity.gsReleaseMajor = QStringLiteral("23"); }, "Media Type", "indeterminate"},
        {"release 25", [](LoadState &s) { s.identity.gsReleaseMajor = QStringLiteral("25"); }, "Media Type", "CD ROM"},
        {"34-type", [](LoadState &s) { s.identity.gsSysType = QStringLiteral("Vanta 34C"); }, "Media Type", "N/A"},
        {"89 with package 365",
         [](LoadState &s) {
             // A type with 89 in its name gets a suffix from package 365: "with FNF" when it is
             // present, "with IGS" when it is not, as the next case shows.
             s.identity.gsSysType = QStringLiteral("Vanta 89C");
             s.identity.gsSysTypeText = QStringLiteral("Vanta 89C");
             s.identity.gbPkg365 = true;
         },
         "System Type", "Vanta 89C with FNF"},
        {"89 without", [](LoadState &s) { s.identity.gsSysType = s.identity.gsSysTypeText = QStringLiteral("Vanta 89"); },
         "System Type", "Vanta 89 with IGS"},
        {"mini",
         [](LoadState &s) {
             // The word Mini comes from the processor MSC together with the 34C type text;
             // gsSysType keeps the base type here.
             s.identity.gsSysTypeText = QStringLiteral("Vanta 34C");
             s.identity.gMemCfg.CpuType = QStringLiteral("MSC");
         },
         "System Type", "Vanta 34C Mini"},
        {"memory known",
         [](LoadState &s) {
             // The total is the sum of both sizes, 48 + 16 = 64, followed by its two parts.
             auto &m = s.identity.gMemCfg;
             m.CpuKnown = true;
             m.MemSize = 48;
             m.MemSize2 = 16;
             m.MemUnit = QStringLiteral("M-Bytes");
         },
         "CPU Memory", "64 M-Bytes (DRAM:48 Flash:16)"},
        {"NA serial", [](LoadState &s) { s.region.gsRegion = QStringLiteral("NA"); }, "Serial Number", "SN123"},
        {"NA no system id", [](LoadState &s) { s.region.gsRegion = QStringLiteral("NA"); }, "System ID", "<none>"},
        {"NA not an upgrade", [](LoadState &s) { s.region.gsRegion = QStringLiteral("NA"); }, "Total Upgrade Quantity",
         "Not available"},
        {"EUROPE no quantity", [](LoadState &) {}, "Total Upgrade Quantity", "<none>"},
        {"DSN outside NA", [](LoadState &s) { s.identity.gbDSN = true; }, "Software Type", "DSN International"},
        {"DSN in NA, US",
         [](LoadState &s) {
             // Within region NA the default site location decides, and US gives the North American
             // software. Outside NA the flag alone gives DSN International.
             s.identity.gbDSN = true;
             s.region.gsRegion = QStringLiteral("NA");
             s.region.gsDfltSiteLocation = QStringLiteral("US");
         },
         "Software Type", "DSN North American"},
        {"DSN in NA, CALA default with SUPP",
         [](LoadState &s) {
             // With CALA as the default region inside NA, gbSUPP decides: set as here it gives
             // International, and without it, as in the next case, North American.
             s.identity.gbDSN = true;
             s.identity.gbSUPP = true;
             s.region.gsRegion = QStringLiteral("NA");
             s.region.gsDfltRegion = QStringLiteral("CALA");
             s.region.gsDfltSiteLocation = QStringLiteral("Mexico");
         },
         "Software Type", "DSN International"},
        {"DSN in NA, CALA default",
         [](LoadState &s) {
             s.identity.gbDSN = true;
             s.region.gsRegion = QStringLiteral("NA");
             s.region.gsDfltRegion = QStringLiteral("CALA");
             s.region.gsDfltSiteLocation = QStringLiteral("Mexico");
         },
         "Software Type", "DSN North American"},
    };
    // Restored before each case, so that the settings of one case, such as a region or the DSN
    // flag, do not carry over into the next.
    const LoadState base = state_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_ = base;
        c.set(state_);
        ASSERT_TRUE(writeSummary());
        EXPECT_EQ(value(QString::fromLatin1(c.caption)), QString::fromLatin1(c.expected));
    }
}

// First the list of detected features by site, then the whole block for a target release below 26
// and for release 26.
TEST_F(SummaryReportTest, softwareFeatures) {
    using reporttest::Feature;
    struct Case {
        const char *name;
        const char *site;
        std::vector<clsSwFeature> features;
        const char *expected;
    };
    // At a China site, however it is spelled, 126, 285 and 292 are left out of the list and CHINA
    // ends it, even when nothing else remains. Elsewhere 126 is listed like the others. Features
    // that are not desired are struck through.
    const Case cases[] = {
        {"China", "China", {Feature(126, true), Feature(40, false)}, "\\strike 40\\strike0  - CHINA"},
        {"China, only hidden ones", "CHINA", {Feature(285, false), Feature(292, true)}, "CHINA"},
        {"elsewhere 126 is listed", "Europe", {Feature(126, true), Feature(40, false)}, "126 - \\strike 40\\strike0"},
        {"empty", "Europe", {}, "0"},
        {"all desired", "Europe", {Feature(12, true), Feature(45, true)}, "12 - 45"},
    };
    // The screen keeps the list of the last case, 12 and 45, after the loop; the block comparisons
    // below count on it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.region.gsSiteLocation = QString::fromLatin1(c.site);
        screen_.values.colOptionalDetected = c.features;
        ASSERT_TRUE(writeSummary());
        EXPECT_EQ(value(QStringLiteral("Optional Features detected")), QString::fromLatin1(c.expected));
    }

    screen_.values.lbEquivFound = QStringLiteral("Level 4");
    // The braces check that a service level is escaped like other text.
    screen_.values.lstServiceSelected = QStringLiteral("Level {5}");
    state_.features.gaSystemSpecificFeatures = {12, 45};
    state_.features.gaFeaturesAdded = {7};
    // Release 26.00 adds five lines to the three common ones; 25.40 does not.
    for (const char *target : {"25.40", "26.00"}) {
        SCOPED_TRACE(target);
        state_.control.gsTargetRelease = QString::fromLatin1(target);
        ASSERT_TRUE(writeSummary());
        QStringList expected = L({"Detected Service Level\\tab :\\tab Level 4\\par",
                                  "Desired Service Level\\tab :\\tab Level \\{5\\}\\par",
                                  "Optional Features detected\\tab :\\tab 12 - 45\\par"});
        // Here an empty list gives an empty value, unlike the optional features, where it gives 0.
        if (state_.control.gsTargetRelease == u"26.00")
            expected << L({"System Specific features\\tab :\\tab 12 - 45\\par", "Retired features\\tab :\\tab \\par",
                           "Features not Supported in your Region\\tab :\\tab \\par",
                           "Features removed (when downgrading)\\tab :\\tab \\par",
                           "Addition(s) with Desired Service Level\\tab :\\tab 7\\par"});
        EXPECT_EQ(block(QStringLiteral("Software Features")), expected);
    }
}

// Checks which capacity lines hold a number and which read N/A, depending on system type, region,
// site and the LOG sections that were read.
TEST_F(SummaryReportTest, spareCapacity) {
    auto &cs = state_.census;
    // The seven counts are all different, so an expected number shows which field a line was taken
    // from.
    cs.giSpareIPESlotsMain = 20;
    cs.giCabinetCount = 3;
    cs.giFreeCEMUXSlots = 4;
    cs.giSpareLoops = 5;
    cs.giSpareNBSuperloopSlots = 6;
    cs.giEquipableIPEModules = 7;
    cs.giAddableNetworkGroups = 8;
    // These allocations are taken off the spare IPE slots: 20 - 2 - 3 = 15.
    screen_.values.txtAnalogueAllocated = QStringLiteral("2");
    screen_.values.txtDigitalAllocated = QStringLiteral("3");
    // Text that is not a number counts as zero, so the CLASS allocation takes nothing off.
    screen_.values.txtCLASSAllocated = QStringLiteral("x");
    struct Case {
        const char *name;
        std::function<void(LoadState &)> set;
        // IPE slots, cabinets, CE MUX, loops, NB slots, modules, network groups
        std::array<const char *, 7> values;
    };
    // The IPE slots read 15 with the allocations taken off and the full 20 for the US, CALA and
    // Canada cases. A missing section turns the values read from it into N/A: without SUP a large
    // system has none of them, while a 34-type still shows its slots and cabinets.
    const Case cases[] = {
        {"large, all sections, allocations taken off", [](LoadState &) {}, {"15", "N/A", "N/A", "5", "6", "7", "N/A"}},
        {"89-type in the US", [](LoadState &s) { s.identity.gsSysType = QStringLiteral("Vanta 89C"); s.region.gsSiteLocation = QStringLiteral("US"); },
         {"20", "N/A", "N/A", "5", "6", "7", "8"}},
        {"CALA after 25.3", [](LoadState &s) { s.region.gsRegion = QStringLiteral("CALA"); }, {"20", "N/A", "N/A", "5", "6", "7", "N/A"}},
        {"no SUP section", [](LoadState &s) { s.census.gbNoSup = true; }, {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"}},
        {"no XPE section", [](LoadState &s) { s.census.gbNoXpe = true; }, {"N/A", "N/A", "N/A", "5", "6", "N/A", "N/A"}},
        {"no CEQU section", [](LoadState &s) { s.census.gbNoCequ = true; }, {"15", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"}},
        {"34-type", [](LoadState &s) { s.identity.gsSysType = QStringLiteral("Vanta 34"); s.census.gbNoSup = true; },
         {"15", "3", "N/A", "N/A", "N/A", "N/A", "N/A"}},
        {"34-type, KXPM50",
         [](LoadState &s) {
             // For a 34-type the CE MUX slots are shown with this processor code; the case before,
             // without it, reads N/A.
             s.identity.gsSysType = QStringLiteral("Vanta 34");
             s.identity.gMemCfg.CpuCode = QStringLiteral("KXPM50");
         },
         {"15", "3", "4", "N/A", "N/A", "N/A", "N/A"}},
        {"34-type without CEQU",
         [](LoadState &s) {
             // Same processor code, but without CEQU both the IPE slots and the CE MUX slots are
             // lost. The cabinet count does not depend on that section.
             s.identity.gsSysType = QStringLiteral("Vanta 34");
             s.identity.gMemCfg.CpuCode = QStringLiteral("KXPM50");
             s.census.gbNoCequ = true;
         },
         {"N/A", "3", "N/A", "N/A", "N/A", "N/A", "N/A"}},
        {"34-type in Canada from 25.3",
         [](LoadState &s) {
             // Canada keeps the full 20 slots, where the same type at the base site shows 15.
             s.identity.gsSysType = QStringLiteral("Vanta 34");
             s.region.gsSiteLocation = QStringLiteral("Canada");
         },
         {"20", "3", "N/A", "N/A", "N/A", "N/A", "N/A"}},
    };
    // Same order as the values of a case, since both are read with one index.
    const char *captions[] = {"Existing Number of Spare IPE Slots on Main Switch", "Existing Number of Cabinets",
                              "Existing Number of CE MUX Slots Not Occupied by CE MUX Cards", "Existing Number of Spare Network Loops",
                              "Existing Number of Spare Slots on Non-Blocking S'loops", "Existing Number of Equipable IPE Modules",
                              "Number of additional Network Groups which can be added to the switch"};
    const LoadState base = state_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_ = base;
        c.set(state_);
        ASSERT_TRUE(writeSummary());
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(value(QString::fromLatin1(captions[i])), QString::fromLatin1(c.values[i])) << captions[i];
        // None of these cases is the regional special case, so the line for the unused TNs must be
        // missing.
        EXPECT_EQ(value(QStringLiteral("Unused TNs ISM")), QStringLiteral("<none>"));
    }

    // A 34C-type counts its remote cabinets; an XCT shortage adds its two notes after the loops;
    // the regional special case shows the TNs left.
    state_ = base;
    // The 34C type changes the caption of the cabinet line, not its count, which stays 3.
    state_.identity.gsSysType = QStringLiteral("Vanta 34C");
    state_.census.gbXctShortage = true;
    state_.region.gsRegion = QStringLiteral("U.K. - BT");
    // The value is passed on as the text stored for the ISM, without a calculation in between.
    ism(modFBPRls::kIsmTns).sLeft = QStringLiteral("1234");
    ASSERT_TRUE(writeSummary());
    // Rows 0 to 3 are the IPE slots, cabinets, CE MUX slots and loops, so the two XCT notes are
    // rows 4 and 5.
    const QStringList rows = block(QStringLiteral("Existing Switch Spare Capacity"));
    EXPECT_EQ(rows.at(1), QStringLiteral("Existing Number of Cabinets including remotes\\tab :\\tab 3\\par"));
    EXPECT_EQ(rows.mid(4, 2), L({"Please note that the number of XCT cards in the system does not meet recommended guidelines.\\par",
                                 "The number of spare loops specified will decrease by 2 for each additional XCT card fitted.\\par"}));
    EXPECT_EQ(rows.last(), QStringLiteral("Unused TNs ISM\\tab :\\tab 1234\\par"));
}

// Checks the table of remote sites with and without the XPE section, then the manual entries that
// come at the end of the report.
TEST_F(SummaryReportTest, remoteSitesAndManualEntries) {
    // Fills just the three fields that the remote site table shows and leaves the others at their
    // defaults.
    auto module = [](const char *controller, const char *type, int16_t spare) {
        tIPEModule m;
        m.ControllerType = QString::fromLatin1(controller);
        m.ModuleType = QString::fromLatin1(type);
        m.SpareSlots = spare;
        return m;
    };
    struct Case {
        const char *name;
        std::vector<tIPEModule> modules;
        bool noXpe;
        QStringList expected;
    };
    // Module types FIB, CARR and FIBR count as remote and STD does not, so the four modules of the
    // last case give 3 sites. A remote without spare slots is still listed, with 0. Without the
    // XPE section even a FIB module is not counted, and the dashes become -N/A-.
    const Case cases[] = {
        {"none, XPE read", {module("XNET", "STD", 4)}, false,
         L({"Existing Number of Remote sites\\tab :\\tab  0\\par", "-----\\tab 0\\tab -----\\par"})},
        {"none, no XPE", {module("XNET", "FIB", 4)}, true,
         L({"Existing Number of Remote sites\\tab :\\tab  0\\par", "-N/A-\\tab 0\\tab -N/A-\\par"})},
        {"three remote kinds", {module("XNET", "FIB", 4), module("XNET", "STD", 1), module("NT8D", "CARR", 0), module("XNET", "FIBR", 12)}, false,
         L({"Existing Number of Remote sites\\tab :\\tab  3\\par", "XNET\\tab 4\\tab FIB\\par", "NT8D\\tab 0\\tab CARR\\par",
            "XNET\\tab 12\\tab FIBR\\par"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.census.gaIPEModules = c.modules;
        state_.census.gbNoXpe = c.noXpe;
        ASSERT_TRUE(writeSummary());
        QStringList expected = c.expected;
        // The two column heading lines are the same in all cases, so they are put in here, after
        // the line with the count.
        expected.insert(1, QStringLiteral("Site Text\\tab Existing Number\\tab Fiber/Carrier\\par"));
        // This line begins with \tab and not with \tx, so rows() keeps it although it drops the
        // tab-stop lines.
        expected.insert(2, QStringLiteral("\\tab of Spare Slots\\tab Remotes\\par"));
        EXPECT_EQ(block(QStringLiteral("Remote Site Information")), expected);
    }

    // Entry 0 of the answers is not printed, so an empty list and a list of one both read None,
    // and a list of three prints its last two.
    for (const QStringList &answers : {QStringList{}, QStringList{QString()}, QStringList{QStringLiteral("skipped"), QStringLiteral("Q1? {Yes}"), QStringLiteral("Q2? No")}}) {
        state_.control.gaAnswers = answers;
        ASSERT_TRUE(writeSummary());
        // The closing lines are part of this section because no further heading follows: section()
        // then reads to the end of the file.
        EXPECT_EQ(section(QStringLiteral("Manual Entries")),
                  answers.size() < 2 ? L({"\\pard\\ql\\plain\\f0\\fs20", "None\\par", "\\par", "\\pard\\plain\\ql\\plain\\f0\\fs20",
                                          "\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }"})
                                     : L({"\\pard\\ql\\plain\\f0\\fs20", "Q1? \\{Yes\\}\\par", "Q2? No\\par", "\\par",
                                          "\\pard\\plain\\ql\\plain\\f0\\fs20", "\\pard\\ql\\plain\\f0\\fs20\\{end of file\\} \\par }"}))
            << "an unticked raw-data box ends the file with the manual entries and the closing lines";
    }
}

// The block needs gbGotoFbp and a suitable region; within it, the optional lines appear only when
// the screen shows their fields.
TEST_F(SummaryReportTest, wiredForAllocations) {
    state_.control.gbGotoFbp = true;
    auto &v = screen_.values;
    // The digital total is written as it is, while analogue and class add their split: 40 + 8 = 48
    // and 10 + 2 = 12.
    v.plDigitalAllocatedTotal = QStringLiteral("120");
    v.plAnalogueAllocatedTotal = QStringLiteral("40");
    v.txtSplitForAnalog = QStringLiteral("8");
    v.plCLASSAllocatedTotal = QStringLiteral("10");
    v.txtSplitForCLASS = QStringLiteral("2");
    v.txtAcdAgentAllocated = QStringLiteral("25");
    // Not a number, so the line for AST reads 0 once it is shown.
    v.txtASTAllocated = QStringLiteral("abc");
    ASSERT_TRUE(writeSummary());
    // The class, ACD and AST values are already filled in, but their visible flags are still off,
    // so only two lines are written.
    EXPECT_EQ(section(QStringLiteral("Wired for ISMs")),
              L({"\\pard\\ql\\plain\\f0\\fs20", "\\tx3400\\tx3600", "Wired for digital user ISM\\tab :\\tab 120\\par",
                 "Wired for analogue user ISM\\tab :\\tab 48\\par", "\\par"}));
    // With the flags on, the same values give the three further lines, after digital and analogue.
    v.txtSplitForCLASSVisible = true;
    v.mb_IsWiredForACDAgentVisible = true;
    v.mb_IsWiredForASTVisible = true;
    ASSERT_TRUE(writeSummary());
    EXPECT_EQ(block(QStringLiteral("Wired for ISMs")),
              L({"Wired for digital user ISM\\tab :\\tab 120\\par", "Wired for analogue user ISM\\tab :\\tab 48\\par",
                 "Wired for class user ISM\\tab :\\tab 12\\par", "Wired for ACD Agents ISM\\tab :\\tab 25\\par",
                 "Wired for AST user ISM\\tab :\\tab 0\\par"}));
    // Not on the feature-based packaging.
    state_.region.gsRegion = QStringLiteral("JAPAN");
    // gbGotoFbp is still set here, so it is the region alone that removes the block.
    ASSERT_TRUE(writeSummary());
    // section() returns an empty list when the heading is not in the report.
    EXPECT_EQ(section(QStringLiteral("Wired for ISMs")), QStringList());
}

// A target that cannot be written names its folder and the cause and leaves the four controls as
// they were (Save can go to another folder); a failure without a known cause (the ISM rules) gives
// the design's message and disables them. Either keeps the earlier file.
TEST_F(SummaryReportTest, aTargetThatCannotBeWrittenKeepsTheOldFile) {
    const QByteArray earlier = "{\\rtf1 earlier}\r\n";
    // folder tells which obstacle to set up at the target, and cause is the system error the
    // message must explain.
    struct Case {
        const char *name;
        bool folder;
        int cause;
    };
    for (const Case c : {Case{"a folder in its place", true, EISDIR}, Case{"a missing folder", false, ENOENT}}) {
        SCOPED_TRACE(c.name);
        // A fresh screen, so that the changes and the hourglass seen below belong to this one
        // writing.
        screen_ = testsupport::RecordingReportScreen();
        QString folder;
        if (c.folder) {
            // The target path is itself a folder here, so the message names the folder that
            // contains it.
            path_ = dir_.filePath(QStringLiteral("target"));
            QDir(dir_.path()).mkpath(QStringLiteral("target"));
            folder = dir_.path();
        } else {
            // The parent folder is not created, so the writing fails with ENOENT and the message
            // names that missing folder.
            path_ = dir_.filePath(QStringLiteral("missing/summary.rtf"));
            folder = dir_.filePath(QStringLiteral("missing"));
        }
        // The middle part is taken from StorageFault with the same folder and cause, so the test
        // follows its wording and fixes only the sentences around it.
        const QString expected = QStringLiteral("The Summary Report was not saved: ") +
                                 platform::StorageFault(folder, c.cause).text() +
                                 QStringLiteral("\r\rChoose another folder, then save the report again.");
        prompter_.answer(platform::Answer::OK, expected);
        // The prompter is not renewed between the cases and its messages add up, so one more than
        // before is expected.
        const size_t before = prompter_.messages().size();
        EXPECT_FALSE(writeSummary());
        ASSERT_EQ(prompter_.messages().size(), before + 1);
        EXPECT_EQ(prompter_.messages().back().text, expected);
        // No control was switched either way, which leaves Save usable for another folder.
        EXPECT_TRUE(screen_.changes.empty());
        EXPECT_EQ(screen_.hourglass, (std::vector<bool>{true, false}));
    }
    // The ISM rules fail while an earlier summary stands at the path.
    path_ = dir_.filePath(QStringLiteral("kept.rtf"));
    // An earlier report at the target shows that a failure in the middle of the writing does not
    // replace it.
    testsupport::WriteBytes(path_, earlier);
    // Without the set counts the rules cannot run, and the flag on ISM 0 makes sure that one is
    // run at all.
    state_.sets.gaSetCounts.clear();
    ism(0).bAlwaysCalculate = true;
    screen_ = testsupport::RecordingReportScreen();
    prompter_.answer(platform::Answer::OK, QStringLiteral("Trelvane is unable to generate a Summary Report for this System.\r"
                                                          "Please, contact your Trelvane support desk for assistance"));
    EXPECT_FALSE(writeSummary());
    EXPECT_EQ(testsupport::ReadBytes(path_), earlier);
    // One change for each of the four summary controls, and all of them end disabled, unlike after
    // a storage fault.
    EXPECT_EQ(screen_.changes.size(), 4u);
    for (modReport::OutputControl control : modReport::kSummaryControls)
        EXPECT_EQ(screen_.enabled(control), std::optional<bool>(false));
}

}  // namespace
