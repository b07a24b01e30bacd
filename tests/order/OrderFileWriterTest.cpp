// The LOG-based order file of the load-state fixtures, byte for byte against its goldens (plain and
// finished), with rules that write "K<p>" TAB p x 10 for the ISM at position p (so the lines show
// the position order and the Upgrade Quantity), and with the delivered rules; the variants of
// type, region and site; the small-system layouts; and the failures.
//
// After a deliberate change, or once the load-state fixtures have been made again, run this test
// program with TRELVANE_UPDATE_GOLDEN=1: it writes the goldens tests/fixtures/order/log-*.tli.
// Check the differences before committing them.
#include "order/OrderFileWriter.h"

#include "OrderTestSupport.h"

#include "analysis/IsmCalculation.h"
#include "analysis/IsmLimits.h"
#include "dialogs/SwFeatureCollection.h"
#include "platform/ComponentErrors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/db/Password.h"
#include "platform/script/Host.h"
#include "refdata/RefDatabases.h"
#include "rules/RulesTestSupport.h"
#include "rules/ismoutput/IsmOutputTestSupport.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/RecordingReportScreen.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::ReadBytes;

namespace {

// Tests here call load first, change state_, screen_ or features_ next, then write, and read the
// file back through lines, section or keyed. load can be called again within one test to begin a
// new case, but it leaves path_, prompter_ and most of screen_ as they were.
class OrderFileWriter : public ::testing::Test {
protected:
    // The folder is checked before the user and settings folders are set inside it. The screen
    // values are texts as typed or shown, among them one with spaces around it, a fraction and an
    // empty one; the goldens hold what the writer makes of them.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));  // the scrambling key of this test alone
        path_ = dir_.filePath(QStringLiteral("order.tli"));
        screen_.values.plAnalogueAllocatedTotal = QStringLiteral("24");
        screen_.values.txtSplitForAnalog = QStringLiteral("8");
        screen_.values.plDigitalAllocatedTotal = QStringLiteral(" 48 ");
        screen_.values.plCLASSAllocatedTotal = QStringLiteral("4");
        screen_.values.txtSplitForCLASS = QStringLiteral("2.5");
        screen_.values.txtAcdAgentAllocated = QStringLiteral("12");
        screen_.values.txtASTAllocated = QStringLiteral("");
        screen_.values.lbEquivFound = QStringLiteral("Standard");
        screen_.values.lstServiceSelected = QStringLiteral("Enhanced");
    }

    // A fixture with what the load-state fixtures lack: the operation, the user, the service
    // levels and the optional features.
    void load(const char *fixture, const QString &operation = QStringLiteral("Upgrade to Release 27.00")) {
        // A fresh state keeps changes made by an earlier case out of the next one. For the same
        // reason a test's own changes to state_ or features_ must come after load, or they are
        // lost.
        state_ = LoadState();
        testsupport::LoadLoadStateJsonFile(
            testsupport::FixturePath(QStringLiteral("loadstate/") + QString::fromLatin1(fixture) + QStringLiteral(".json")),
            state_);
        state_.control.gsOperationDescription = operation;
        // screen_ outlives load, so the two counts that the placeholder cases raise are put back
        // here. Without this a digital count of 1 from one case would still ask for a placeholder
        // in the next.
        screen_.values.txtAnalogueAllocated = QStringLiteral("0");
        screen_.values.txtDigitalAllocated = QStringLiteral("0");
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // The empty name at index 0 makes the index equal the service level, so level 2 below is
        // "Standard".
        state_.features.gaTgtServiceNames = {QString(), QStringLiteral("Basic"), QStringLiteral("Standard"),
                                             QStringLiteral("Enhanced")};
        state_.features.giTgtServiceLevel = 2;
        state_.features.gaSystemSpecificFeatures = {0};
        // Any other rules have to be set after load, which puts the position rules back.
        state_.env.gsScriptsDbPath = ordertest::PositionRulesDatabase();
        features_ = SwFeatureCollection();
        // One wanted and one unwanted feature are the default; a test that needs others has to
        // empty features_ first.
        addFeature(57, true);
        addFeature(88, false);
    }
    // Call it after load. The counter is static and runs on over the tests of the process, so the
    // databases are named rules1.mdb, rules2.mdb and so on, and no call writes over the database
    // of an earlier one.
    void useRules(const QString &rowsSql) {
        static int n = 0;
        state_.env.gsScriptsDbPath = rulestest::RulesDatabase(dir_, rowsSql, QStringLiteral("rules%1.mdb").arg(++n),
                                                             platform::db::DefaultDatabasePassword());
    }
    // The number also gives the feature's name and its key in the collection: 57 becomes "F57".
    void addFeature(int16_t number, bool desired) {
        features_.Add(clsSwFeature{number, QStringLiteral("F%1").arg(number), desired, QString()},
                      QStringLiteral("F%1").arg(number));
    }
    modReport::OrderContext context() {
        return {state_, prompter_, screen_, features_,
                {QStringLiteral("Ann Smith"), QString(), QStringLiteral("ann@example.com")}, host_};
    }
    // The context is built anew for each write, so it takes in whatever the test has changed since
    // the last one. A failure does not come back as false in the cases tested below, but as a
    // platform::ComponentError.
    bool write() {
        modReport::OrderContext c = context();
        return modReport::createQuandelReport(path_, c);
    }
    // A file that ends in CR LF splits into its lines and one empty last part; taking that part
    // off also checks that the last line is finished. Latin-1 turns each byte into one character,
    // so column positions in the tests are byte positions.
    QStringList lines() const {
        QStringList all = QString::fromLatin1(ReadBytes(path_)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(all.takeLast(), QString());
        return all;
    }
    QStringList section(const QString &name) const {
        const QStringList all = lines();
        const qsizetype from = all.indexOf(name + QStringLiteral(":\t "));
        const qsizetype to = all.indexOf(QStringLiteral("END OF ") + name + QStringLiteral(":\t "));
        return from < 0 || to < 0 ? QStringList{QStringLiteral("<none>")} : all.mid(from + 1, to - from - 1);
    }
    // Searches the whole file, not one section, and keeps the order and any repeats. The tab
    // belongs to the match: without it "Optional Feature" would also find the "Optional Feature
    // Deselected" lines.
    QStringList keyed(const QString &key) const {
        QStringList out;
        for (const QString &l : lines())
            if (l.startsWith(key + u'\t'))
                out << l.mid(key.size() + 1);
        return out;
    }

    // Cabinet c present with its ten slots: slot 1 an IPE card, the others as given ("FREE" with 0
    // slots used and "UNEQUIPPED" unless said otherwise); every other cabinet absent.
    void cabinets(std::initializer_list<int> present) {
        auto &table = state_.census.gaSmallSlots;
        // The fixture's own slots are dropped. Slot s of cabinet c is entry 10 * c + s, so
        // cabinets 0 to 4 with slots 1 to 10 fill entries 1 to 50, and entry 0 belongs to no slot.
        table.assign(51, tSmallSlot{});
        for (int i = 0; i <= 50; ++i) {
            table[i].SlotType = QStringLiteral("NOCAB");
            table[i].CardCode = QStringLiteral("Not Available");
        }
        // All ten slots start as occupied IPE slots. Calls to slot and freeSlot must follow this
        // one, since it would overwrite them.
        for (int c : present)
            for (int s = 1; s <= 10; ++s)
                slot(c, s, "IPE", 1, "KXDG16AA", "Not Available");
    }
    // Cabinets count from 0 and slots from 1: cabinet 2, slot 3 is entry 23, and cabinet 0, slot
    // 10 is entry 10, just before cabinet 1 begins at 11.
    void slot(int cabinet, int s, const char *type, int16_t used, const char *code, const char *name) {
        tSmallSlot &e = state_.census.gaSmallSlots[static_cast<size_t>(10 * cabinet + s)];
        e.SlotType = QString::fromLatin1(type);
        e.SlotsUsed = used;
        e.CardCode = QString::fromLatin1(code);
        e.CardName = QString::fromLatin1(name);
    }
    // This is the kind of slot that can receive a W_F_Anal or W_F_Digi placeholder, or lose its
    // line in the layout when there is none to place.
    void freeSlot(int cabinet, int s) { slot(cabinet, s, "FREE", 0, "Not Available", "UNEQUIPPED"); }

    // Declared first and so destroyed last: the scoped user and settings folders below are undone
    // before the directory they lie in is removed.
    QTemporaryDir dir_;
    std::optional<platform::ScopedUserFolders> folders_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    testsupport::ScriptedPrompter prompter_;
    testsupport::RecordingReportScreen screen_;
    SwFeatureCollection features_;
    script::Host host_;
    LoadState state_;
    QString path_;
};

}  // namespace

TEST_F(OrderFileWriter, fixtureGoldensShowThePositionOrder) {
    auto china = [&] {
        state_.region.gsSiteLocation = QStringLiteral("China");
        addFeature(285, true);
        addFeature(126, false);
    };
    // The names and spare slots come from the list's length before each push, so the three modules
    // differ: on an empty list they would be XPEC0 with 2 spare slots, XPEC1 with 3 and XPEC2 with
    // 4.
    auto remotes = [&] {
        for (const char *type : {"FIB", "STD", "CARR"}) {
            tIPEModule m;
            m.ModuleType = QString::fromLatin1(type);
            m.ControllerType = QStringLiteral("XPEC%1").arg(state_.census.gaIPEModules.size());
            m.SpareSlots = static_cast<int16_t>(state_.census.gaIPEModules.size() + 2);
            state_.census.gaIPEModules.push_back(m);
        }
    };
    const struct {
        const char *name;
        const char *fixture;
        const char *operation;
        const char *region;  // the load's; the default site's stays EUROPE
        std::function<void()> extra;
    } cases[] = {
        {"log-small-nonfbp", "small-system", "Upgrade to Release 27.00", "EUROPE", nullptr},
        {"log-large-nonfbp", "large-system", "Upgrade to Release 27.00", "NA", remotes},  // TOTAL variants, by the load's region
        {"log-small-fbp", "small-system", "QX 8500 Rls 25.40", "EUROPE", nullptr},       // installed level
        {"log-large-fbp", "large-system", "Repackaging", "EUROPE", nullptr},
        {"log-small-china", "small-system", "Upgrade to Release 27.00", "EUROPE", china},
    };
    // The order matters: load resets the state, the region replaces the fixture's, and extra adds
    // to what was loaded.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.fixture, QString::fromLatin1(c.operation));
        state_.region.gsRegion = QString::fromLatin1(c.region);
        if (c.extra)
            c.extra();
        ASSERT_TRUE(write());
        ordertest::ExpectGolden(path_, QString::fromLatin1(c.name));
        // The quantity follows the load's region, 380 for NA and 350 for EUROPE. The operations
        // without "Upgrade to" are checked for having no FNF line instead.
        if (QString::fromLatin1(c.operation).contains(u"Upgrade to"))
            EXPECT_EQ(keyed(QStringLiteral("Upgrade Quantity")),
                      QStringList{QString::fromLatin1(c.region) == u"NA" ? QStringLiteral("380")
                                                                                  : QStringLiteral("350")});
        else
            EXPECT_EQ(keyed(QStringLiteral("FNF")), QStringList());
    }
    // load does not clear the prompter, so this covers all five cases at once.
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(OrderFileWriter, fixtureGoldensWithTheDeliveredRules) {
    for (const char *fixture : {"small-system", "large-system"}) {
        SCOPED_TRACE(fixture);
        load(fixture);
        // Replaces the position rules that load has just set; the golden names end in "-rules" to
        // keep them apart from the files of the test above.
        state_.env.gsScriptsDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::ScriptsDbFile());
        // The upgrade screen works out the calculated ISM values before it writes the order file.
        modRePackaging::CalculateIsms(state_, host_);
        ASSERT_TRUE(write());
        ordertest::ExpectGolden(path_, QStringLiteral("log-") + QString::fromLatin1(fixture) + QStringLiteral("-rules"));
    }
}

TEST_F(OrderFileWriter, identityLinesFollowTheLoad) {
    load("large-system");
    state_.identity.gMemCfg.CpuType = QStringLiteral("MSC");
    state_.identity.gsAuxID.clear();
    state_.identity.gsSerialNo = QStringLiteral("SN\t42");
    state_.identity.gbDSN = true;
    state_.region.gsRegion = QStringLiteral("NA");
    state_.region.gsDfltSiteLocation = QStringLiteral("Canada");
    const struct {
        const char *major;
        const char *media;
    } media[] = {{"22", "Floppy Disk"}, {"23", "indeterminate"}, {"24", "CD ROM"}};
    // Only the major release changes between the writes, so the three values show both sides of
    // the change from floppy disk to CD ROM and the undecided 23 between them. The checks after
    // the loop read the file of the last round, release 24.
    for (const auto &m : media) {
        state_.identity.gsReleaseMajor = QString::fromLatin1(m.major);
        ASSERT_TRUE(write());
        EXPECT_EQ(keyed(QStringLiteral("Media Type")), QStringList{QString::fromLatin1(m.media)});
    }
    EXPECT_EQ(keyed(QStringLiteral("System Type")), QStringList{QStringLiteral("Vanta 34C Mini")});
    EXPECT_EQ(keyed(QStringLiteral("System Aux ID")), QStringList{QStringLiteral("N/A")});
    // The tab in the serial number becomes a space, since a tab parts the key from the value.
    EXPECT_EQ(keyed(QStringLiteral("Serial No")), QStringList{QStringLiteral("SN 42")});
    EXPECT_EQ(keyed(QStringLiteral("Company")), QStringList{QStringLiteral(" ")});
    EXPECT_EQ(keyed(QStringLiteral("Software Type")), QStringList{QStringLiteral("DSN North American")});
    // The load's region is still NA here, so it is the default site that turns the software type
    // from North American to International.
    state_.region.gsDfltSiteLocation = QStringLiteral("France");
    ASSERT_TRUE(write());
    EXPECT_EQ(keyed(QStringLiteral("Software Type")), QStringList{QStringLiteral("DSN International")});
}

TEST_F(OrderFileWriter, optionalFeatureLines) {
    // With nothing to list, the optional line still appears with the value 0. In China, 126 is not
    // listed though it is wanted, nor is 292 listed as deselected, and a CHINA line is added; in
    // France the same 126 is listed and replaces the 0.
    const struct {
        const char *site;
        std::vector<std::pair<int16_t, bool>> features;
        QStringList optional;
        QStringList deselected;
    } cases[] = {
        {"France", {}, {QStringLiteral("0")}, {}},
        {"France", {{88, false}}, {QStringLiteral("0")}, {QStringLiteral("88")}},
        {"China", {{126, true}, {292, false}}, {QStringLiteral("0"), QStringLiteral("CHINA")}, {}},
        {"France", {{126, true}, {57, false}}, {QStringLiteral("126")}, {QStringLiteral("57")}},
    };
    for (const auto &c : cases) {
        load("small-system");
        // Removes features 57 and 88, which load has added; they would otherwise show up in each
        // case.
        features_ = SwFeatureCollection();
        for (const auto &[number, desired] : c.features)
            addFeature(number, desired);
        state_.region.gsSiteLocation = QString::fromLatin1(c.site);
        ASSERT_TRUE(write());
        EXPECT_EQ(keyed(QStringLiteral("Optional Feature")), c.optional);
        EXPECT_EQ(keyed(QStringLiteral("Optional Feature Deselected")), c.deselected);
    }
}

TEST_F(OrderFileWriter, smallLayoutGoldens) {
    const struct {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"log-layout-cabinets-0-2",
         [&] {
             cabinets({0, 2});
             // A card that uses two slots: the neighbour that follows has 0 slots used and a code
             // of equals signs.
             slot(0, 3, "IPE", 2, "KXDW20AA", "Not Available");
             slot(0, 4, "IPE", 0, "========", "UNEQUIPPED");  // covered by its neighbour
             slot(0, 5, "PRI", 1, "Not Available", "PRI");
             // Typed FREE but with one slot used and a card code, unlike the really free slot 7
             // and the slot 8 named BLANK.
             slot(0, 6, "FREE", 1, "KXSD02AA", "SDI/DCH");
             freeSlot(0, 7);
             slot(0, 8, "FREE", 0, "Not Available", "BLANK");
         }},
        {"log-layout-mini",
         [&] {
             cabinets({0});
             state_.identity.gbMiniSystem = true;
         }},
        {"log-layout-placeholders",
         [&] {
             // Four free slots stand against three wanted placeholders, two analogue and one
             // digital, so one free slot is left over.
             cabinets({0, 1});
             for (int s : {3, 5, 9})
                 freeSlot(0, s);
             freeSlot(1, 2);
             screen_.values.txtAnalogueAllocated = QStringLiteral("2");
             screen_.values.txtDigitalAllocated = QStringLiteral("1");
         }},
        {"log-layout-analogue-1.5",
         [&] {
             cabinets({0});
             for (int s : {3, 5, 9})
                 freeSlot(0, s);
             // A fraction counts as a whole placeholder: 1.5 gives two, as the check after the
             // loop shows.
             screen_.values.txtAnalogueAllocated = QStringLiteral("1.5");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load("small-system");
        c.arrange();
        ASSERT_TRUE(write());
        ordertest::ExpectGolden(path_, QString::fromLatin1(c.name));
    }
    // The placeholders of the last file: slots 3 and 5, and no line for the UNEQUIPPED slot 9.
    QStringList sixth;
    // path_ still holds the file of the last case, so the 1.5 case has to stay last in the table.
    for (const QString &l : section(QStringLiteral("LAYOUT")))
        sixth << l.mid(54, 27).trimmed();
    EXPECT_EQ(sixth.count(QStringLiteral("W_F_Anal")), 2);
    // Two lines for the power supply and the CPU, ten for the slots, less the one for slot 9: 11.
    EXPECT_EQ(sixth.size(), 2 + 10 - 1);
}

TEST_F(OrderFileWriter, placeholdersAndCabinetLines) {
    load("small-system");
    cabinets({0, 2});
    for (int s : {3, 5, 9})
        freeSlot(0, s);
    screen_.values.txtAnalogueAllocated = QStringLiteral("2");
    screen_.values.txtDigitalAllocated = QStringLiteral("1");
    ASSERT_TRUE(write());
    const QStringList layout = section(QStringLiteral("LAYOUT"));
    // Two cabinets of 12 lines each: power supply, CPU and ten slots. The absent cabinet 1 gives
    // no lines, and none of the free slots drops out because each gets a placeholder.
    ASSERT_EQ(layout.size(), 24);
    for (const QString &l : layout)
        EXPECT_EQ(l.size(), 89) << l.toStdString();
    auto sixth = [&](int i) { return layout[i].mid(54, 27).trimmed(); };
    EXPECT_EQ(layout[0], QStringLiteral("0  0   0  KXLM77                     PWR              Power Supply               xx x x\t "));
    EXPECT_EQ(sixth(1), QStringLiteral("KXPM94"));
    EXPECT_EQ((QStringList{sixth(4), sixth(6), sixth(10)}),
              (QStringList{QStringLiteral("W_F_Anal"), QStringLiteral("W_F_Anal"), QStringLiteral("W_F_Digi")}));
    EXPECT_EQ(layout[12].mid(3, 4), QStringLiteral("2   "));
    EXPECT_EQ(sixth(12), QStringLiteral("Power Supply"));
    EXPECT_EQ(sixth(13), QStringLiteral("N/A"));  // the CPU of another cabinet

    // Where the TN test holds, no placeholder: the free slots show nothing for UNEQUIPPED.
    state_.region.gsSiteLocation = QStringLiteral("US");
    ASSERT_TRUE(write());
    // The same three free slots now lose their lines, which leaves 21.
    EXPECT_EQ(section(QStringLiteral("LAYOUT")).size(), 24 - 3);
}

TEST_F(OrderFileWriter, noHardwareConfigurationGivesOneMessageAndAnEmptyLayout) {
    // Two separate states lead to the same result: the flag for no hardware data, and generic 15
    // with the flag left as loaded.
    for (bool genericWithoutHardware : {false, true}) {
        load("small-system");
        if (genericWithoutHardware)
            state_.identity.gsGeneric = QStringLiteral("15");
        else
            state_.census.gbNoCequ = true;
        prompter_.answer(platform::Answer::OK,
                         QStringLiteral("Hardware configuration is not available\rSite-Survey section will be empty"));
        ASSERT_TRUE(write());
        EXPECT_EQ(section(QStringLiteral("LAYOUT")), QStringList());
        EXPECT_EQ(lines().last(), QStringLiteral("END OF LAYOUT:\t "));
    }
    // Counted over both rounds, so each write showed one message.
    EXPECT_EQ(prompter_.messages().size(), 2u);
    EXPECT_EQ(prompter_.messages().at(0).icon, platform::Icon::Exclamation);
    EXPECT_EQ(prompter_.messages().at(0).title, QStringLiteral("Trelvane 6.1"));
}

TEST_F(OrderFileWriter, failuresBecomeOrderFileErrors) {
    // The value '240' is that of AST at position 24, and '1/0' makes its rule fail when it is
    // evaluated. The missing folder case must stay last, because load does not put path_ back.
    const struct {
        const char *why;
        std::function<void()> arrange;
        const char *description;
    } cases[] = {
        {"a missing rule", [&] { useRules(ordertest::PositionRules(QStringLiteral("AST"))); },
         "-2147219497: Error in build_TLI_HEADER"},
        {"a rule that fails", [&] { useRules(ordertest::PositionRules().replace(QStringLiteral("'240'"), QStringLiteral("'1/0'"))); },
         "-2147219497: Error in build_TLI_HEADER"},
        {"no such folder", [&] { path_ = dir_.filePath(QStringLiteral("missing/order.tli")); },
         "76: Path not found: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        load("small-system");
        c.arrange();
        modReport::OrderContext ctx = context();
        // All three failures carry the same code and source, and only the description tells the
        // cause. It is compared by its start, since more text, such as a path, may follow.
        try {
            modReport::createQuandelReport(path_, ctx);
            ADD_FAILURE() << "no error";
        } catch (const platform::ComponentError &e) {
            EXPECT_EQ(e.code(), platform::comperr::kOrderFile);
            EXPECT_EQ(e.source(), QStringLiteral("createQuandelReport"));
            EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.description))) << e.description().toStdString();
        }
        // The rule failures must leave no file behind, not even one with the lines written before
        // the error.
        EXPECT_FALSE(QFileInfo::exists(path_));
    }
}

TEST_F(OrderFileWriter, noRuleThatAppliesLeavesThePositionOut) {
    load("small-system");
    // The AST rule is still there but its condition is now false. Unlike a missing or failing
    // rule, this shows a message and the file is written all the same.
    useRules(ordertest::PositionRules().replace(QStringLiteral("('AST', 10, 'True'"), QStringLiteral("('AST', 10, 'False'")));
    prompter_.answer(platform::Answer::OK, QStringLiteral("Error printing ISM"));
    ASSERT_TRUE(write());
    QStringList ism;
    for (const QString &l : section(QStringLiteral("HEADER")))
        if (l.startsWith(u'K'))
            ism << l.section(u'\t', 0, 0);
    // Positions 1 to 26 without K24, the line of AST: 26 - 1 = 25. The last line is still K26, so
    // the later positions are not renumbered.
    EXPECT_EQ(ism.size(), 25);
    EXPECT_FALSE(ism.contains(QStringLiteral("K24")));
    EXPECT_EQ(ism.first(), QStringLiteral("K1"));
    EXPECT_EQ(ism.last(), QStringLiteral("K26"));
}
