// The common census steps on generated captures, prepared as the FBP load prepares them and run in
// the load driver's order: golden dumps of both samples, the MPED form and a capture without the
// CEQU block; the raw capture and the working copy give the same unconfigured units, which are the
// IDC1 TNs; the generator's fault variants fail with their texts; a large-system census after a
// small one. Nothing is asked (the prompter has an empty script).
//
// The golden files are tests/fixtures/census/<name>.txt. After a deliberate change, run this test
// program with TRELVANE_UPDATE_GOLDEN=1 to write them again, then check the differences by hand
// against the printouts before committing them.
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/IpeCards.h"
#include "analysis/census/LoopTable.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/ShelfCards.h"
#include "analysis/census/SlotTable.h"
#include "analysis/census/SmallIpeApps.h"
#include "analysis/census/Superloops.h"
#include "analysis/census/TerminalCensus.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TextFile.h"
#include "refdata/readers/ReaderFixture.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"
#include "support/CensusDump.h"
#include "support/Fixtures.h"
#include "support/LoadStateJson.h"
#include "support/ScriptedPrompter.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::FailureOf;

// The fixture behind the census tests. load() writes a capture, prepares it in place and runs the
// common steps; slotCensus() continues from there for a small system; faultCopy() goes round the
// preparation with a working copy made directly. Everything is collected in the inherited state_,
// except the unconfigured units, which go to units_. Each load starts with a reset, so values a
// later step needs must be set after it.
class CensusSamplesTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Set once per test, before any load. GetPhantomLoops receives the path through state_.env
        // and looks up the loops of a phantom superloop there.
        state_.env.gsMainDbPath = delivered(refdata::MainDbFile());
    }

    // Writes the bytes as a capture file of the scratch folder.
    QString write(const QString &name, const QByteArray &bytes) {
        // The folder lives as long as the fixture object, that is for one test. Within a test the
        // same name is written over, so a path from an earlier load then holds the newer capture.
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }

    // Prepares the raw capture at the path (clean, comment, validate, checksums) into the state.
    void prepare(const QString &path, const QString &typeName, const QString &genericSuffix) {
        // The reset comes first because the assignments after it belong to the new capture, and
        // the error list must start empty for the tests that compare it whole.
        state_.resetLogData();
        state_.identity.gsSysType = typeName;
        LoadContext context;
        // The steps record their warnings through the context into the state's own list, which is
        // where the tests look for them.
        context.setErrorList(*state_.errors.gcolLoadErrors);
        // All four steps work on the same path, so the raw capture turns into the working copy in
        // place. A test that still needs the raw bytes has to keep them in another file.
        modLOGManip::CleanLogFile(path, 25, context);
        // CommentLogFile finds out whether the capture has the MPED form, and ValidateLogFile
        // takes that answer as an argument, so these two cannot change places.
        state_.census.gbMped = modLOGManip::CommentLogFile(path, typeName, context).mpedFound;
        modLOGManip::ValidationFlags flags;
        modLOGManip::ValidateLogFile(path, typeName, QString(), genericSuffix, state_.census.gbMped, context, flags);
        modLOGManip::CheckLogChecksums(path, context);
        // These flags tell the census which listings are absent. With gbNoSup set, GetSuperloops
        // accepts a capture without its SUP section; without the flag, a missing SUP marker is a
        // failure.
        state_.census.gbNoCequ = flags.noCequ;
        state_.census.gbNoXpe = flags.noXpe;
        state_.census.gbNoSup = flags.noSup;
        state_.census.gbNoLd97 = flags.noLd97;
    }

    // The common census steps of the load driver, in its order, on the prepared working copy.
    void census(const QString &path, int16_t release) {
        LoadContext context;
        context.setErrorList(*state_.errors.gcolLoadErrors);
        HardwareCensus &c = state_.census;
        // The index is made from the finished working copy and serves the steps that read
        // sections. GetUnconfiguredUnits takes the path instead, which lets it run on a raw
        // capture as well.
        const analysis::SectionIndex index(path);
        // The system class is derived from the type name: a name containing "34", such as "Vanta
        // 34C", gives "34", and any other gives "33".
        modFBPRls::GetUnconfiguredUnits(path, units_, state_.identity.gsSysType.contains(u"34") ? QStringLiteral("34") : QStringLiteral("33"), 0);
        modFBPRls::GetCommonEquipment(index, c.gaLoops, c.gbNoCequ, c.gbMped);
        // Needs the loops that GetCommonEquipment has just read. It also gives the counts of
        // terminal loops and superloops.
        modFBPRls::GetPhantomLoops(state_.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount,
                                   state_.identity.gsSysType, c.gbNoCequ);
        modFBPRls::GetIODevices(index, c.gaIODevices, c.gbMped, context);
        // Counts on the device table filled by the line before. giMaxApps and giLinkCcrApps are
        // taken up again by ComputeSmallIPEApps at the end of slotCensus().
        modFBPRls::CountIODevices(c.gaIODevices, release, c.giMaxApps, c.giLinkCcrApps);
        // A small system has no network groups, superloops or controllers to read; its own steps
        // are in slotCensus().
        if (state_.identity.gsSysType.contains(u"34"))
            return;
        // The large-system steps (the reference loop count of the generic is left out), with the
        // release as the identity steps leave it for the shelf-card questions.
        state_.identity.gsReleaseIssue = QStringLiteral("%1.00").arg(release);
        // This step starts gaLoopUsage, and the four calls after it each take the table as the one
        // before left it: first the loops of gaLoops, then the spare ones, and last the summary
        // drawn from the complete table.
        modFBPRls::GetNetworkGroups(index, c.gaLoopUsage, c.giMaxLoops);
        modFBPRls::BuildLoopTable(c.gaLoops, c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::MarkSpareLoops(c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::MarkSpareSlots(c.gaLoopUsage, c.gbNoCequ);
        modFBPRls::BuildLoopSummary(c.gaLoopSummary, c.gaLoopUsage,
                                    {c.giSpareLoops, c.giSpareSuperloops, c.giAddableNetworkGroups, c.giMaxLoops, c.giXctCards,
                                     c.giSpareConfLoops, c.giSpareTdsLoops},
                                    state_.identity.gsSysType, state_.identity.gbPkg365, c.gbNoCequ);
        // The order of the last three steps is fixed by what they check. GetControllers compares
        // the segments of each controller with the superloops, and GetShelfCards fails for an IDCS
        // controller that is not among the modules read before it.
        modFBPRls::GetSuperloops(index, c.gaSuperloops, c.gbNoSup);
        modFBPRls::GetControllers(index, c.gaIPEModules, c.gaSuperloops, c.gbNoXpe, c.gbNoSup, context);
        modFBPRls::GetShelfCards(index, state_, context);
    }

    // A capture prepared and taken through the census; the raw bytes as given.
    QString load(const loggen::SystemDescription &system, const QByteArray &raw) {
        const QString path = write(QStringLiteral("work.log"), raw);
        // Built only for the type name and generic suffix that the validation needs. The bytes
        // taken through the census are those of the argument, which the caller may have edited.
        const loggen::Capture capture = loggen::BuildCapture(system);
        prepare(path, capture.typeName, capture.genericSuffix);
        census(path, vb::CInt(system.release));
        return path;
    }

    // The small-system slot steps of the load driver, in its order, after the common ones.
    void slotCensus(const QString &path, const loggen::SystemDescription &system) {
        LoadContext context;
        context.setErrorList(*state_.errors.gcolLoadErrors);
        HardwareCensus &c = state_.census;
        // census() returns for a small system before it sets gsReleaseIssue, so it is set here,
        // with the real issue of the system in place of the fixed ".00".
        state_.identity.gsReleaseIssue = system.release + u'.' + system.issue;
        state_.env.gsEngCodeDbPath = delivered(refdata::EngCodeDbFile());
        const analysis::SectionIndex index(path);
        // Creates the slots that the following steps fill by number. The table has 51 of them, 0
        // to 50, and a section naming a slot outside that range is a failure of its step.
        modFBPRls::InitCabinetSlots(c.gaSmallSlots);
        modFBPRls::GetIPCabinets(index, c.gaSmallSlots, state_.sets.gaISMs, context);
        modFBPRls::GetCabinets(index, c.gaSmallSlots, c.giCabinetCount, state_.identity.gsSysType);
        modFBPRls::GetUnusedCardSlots(index, state_.identity.gsSysType, c.gaSmallSlots);
        // The loops and the devices are mapped before the IPE cards are read, because they settle
        // which slots are not IPE. GetIPECards then refuses a card that IDC2 reports on a slot
        // stored as non-IPE.
        modFBPRls::MapLoopsToSlots(c.gaSmallSlots, c.gaLoops, c.gbNoCequ);
        modFBPRls::MapSDIDCHToSlots(c.gaIODevices, c.gaSmallSlots);
        modFBPRls::GetIPECards(index, state_, context);
        // Comes last, since it works on the finished slot table and on the counts that
        // CountIODevices left in census(). That is why slotCensus() must follow census() on the
        // same state.
        modFBPRls::ComputeSmallIPEApps(c.gaSmallSlots, c.giSpareIPESlotsMain, c.giIpeApps, c.giMaxApps, c.giLinkCcrApps,
                                       c.giFreeCEMUXSlots, state_.identity.gbMiniSystem, c.gbNoCequ, state_.control.gaAnswers);
    }

    // A fault variant of a system's capture written as the working copy, with the markers asked
    // left out, and the state emptied for it; the path of the copy.
    QString faultCopy(const loggen::SystemDescription &system, const std::function<void(loggen::Capture &)> &edit,
                      const QStringList &omitMarkers) {
        // The copy does not pass through prepare(). Validation thus cannot react to the fault
        // first, and the missing-section flags stay as the reset leaves them, so the census step
        // itself meets the fault.
        loggen::Capture capture = loggen::BuildCapture(system);
        if (edit)
            edit(capture);
        const QString path = write(QStringLiteral("fault.log"), loggen::PreparedBytes(capture, omitMarkers));
        // The reset must precede the two assignments below it. They supply what prepare() would
        // otherwise have set: the type name, and the MPED form as read from the edited capture.
        state_.resetLogData();
        state_.identity.gsSysType = capture.typeName;
        state_.census.gbMped = loggen::UsesMped(capture);
        return path;
    }

    // The common census on a fault variant: with code 0 no failure and exactly the texts as
    // warnings, else the failure of that code with its one text.
    void expectFaultOutcome(const loggen::SystemDescription &system, const std::function<void(loggen::Capture &)> &edit,
                            const QStringList &omitMarkers, int code, const QStringList &texts) {
        const QString path = faultCopy(system, edit, omitMarkers);
        QString text;
        const int number = FailureOf([&] { census(path, vb::CInt(system.release)); }, &text);
        // FailureOf gives 0 when nothing was thrown. The whole warning list is then compared, so
        // an additional warning, or one in another order, fails the test as well.
        if (code == 0) {
            EXPECT_EQ(number, 0) << text.toStdString();
            EXPECT_EQ(*state_.errors.gcolLoadErrors, texts);
        } else {
            EXPECT_EQ(number, platform::ComponentError::numberOf(code));
            // The failure text is wrapped in a list, so a case that expects a failure must give
            // exactly one text.
            EXPECT_EQ(QStringList{text}, texts);
        }
    }

    void expectGolden(const char *name) {
        // An empty difference means that the dump equals the golden file. units_ is handed over
        // separately because it is not part of the state.
        const QString difference = testsupport::CompareWithGolden(QString::fromLatin1(name), testsupport::CensusDump(state_, &units_));
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }

    // Filled by census() and written into the golden dump by expectGolden().
    state::Array2D<QString> units_;
    QTemporaryDir dir_;
    // Every question of the census must be scripted.
    testsupport::ScriptedPrompter prompter_;
};

// The samples are read from the source tree named by the build's TRELVANE_SOURCE_DIR, so the test
// program needs that tree at run time.
QByteArray SampleBytes(const char *file) {
    return testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/") + QLatin1String(file));
}

// Both systems go through one fixture, small first, so the large census also runs on a state that
// has just held another system's data.
TEST_F(CensusSamplesTest, samplesGiveTheirGoldenCensus) {
    const struct {
        const char *golden;
        const char *sample;
        loggen::SystemDescription system;
    } cases[] = {{"small-system", "small-system.log", loggen::SmallSystem()},
                 {"large-system", "large-system.log", loggen::LargeSystem()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const QByteArray raw = SampleBytes(c.sample);
        ASSERT_FALSE(raw.isEmpty());
        // The shipped sample is the generator's capture of the preset.
        EXPECT_EQ(raw, loggen::RawBytes(loggen::BuildCapture(c.system)));
        load(c.system, raw);
        // The samples have to pass without a single warning. The joined list is printed on a
        // failure, so the warning itself can be read in the test output.
        EXPECT_TRUE(state_.errors.gcolLoadErrors->isEmpty()) << state_.errors.gcolLoadErrors->join(u'|').toStdString();
        expectGolden(c.golden);
    }
}

TEST_F(CensusSamplesTest, mpedAndMissingCequGiveTheirGoldenCensus) {
    // The variants differ in where they change the data: system alters the description before the
    // capture is built, while edit removes lines from the finished capture.
    const struct {
        const char *golden;
        std::function<loggen::SystemDescription()> system;
        std::function<void(loggen::Capture &)> edit;
    } cases[] = {
        {"large-system-mped",
         [] {
             loggen::SystemDescription d = loggen::LargeSystem();
             loggen::UseMped(d);
             return d;
         },
         {}},
        {"small-system-mped",
         [] {
             loggen::SystemDescription d = loggen::SmallSystem();
             loggen::UseMped(d);
             return d;
         },
         {}},
        {"small-system-no-cequ", [] { return loggen::SmallSystem(); },
         [](loggen::Capture &capture) { ASSERT_TRUE(loggen::OmitLines(capture, QStringLiteral("CEQU"), QStringLiteral("CEQU"))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        const loggen::SystemDescription system = c.system();
        loggen::Capture capture = loggen::BuildCapture(system);
        // Calling an empty std::function throws, so the cases without an edit have to be skipped
        // here.
        if (c.edit)
            c.edit(capture);
        // The edited capture goes in as raw bytes, so the preparation itself has to notice the
        // MPED form or the missing CEQU block and set the flags; the test sets none of them.
        load(system, loggen::RawBytes(capture));
        expectGolden(c.golden);
    }
}

// The large system with the shelf-card questions, answered from a script, and the large system
// without its LD 97 listings (the validation's missing-section flags: no superloop, module or card
// is read).
TEST_F(CensusSamplesTest, largeVariantsGiveTheirGoldenCensus) {
    {
        SCOPED_TRACE("questions");
        loggen::SystemDescription system = loggen::LargeSystem();
        loggen::AddShelfQuestions(system);
        // Each answer is tied to a piece of the question text, so a question with another shelf or
        // slot number does not match. The shelves are scripted in rising order, 1 to 4.
        prompter_.answer(platform::Answer::No, QStringLiteral("Is there a Tal Vox configured in slot 5 and 6 of Shelf #1?"))
            .answer(platform::Answer::Yes, QStringLiteral("Is there a Tal Vox configured on slot 13 and 14 of Shelf #2?"))
            .answer(platform::Answer::No, QStringLiteral("Media Gateway card KXUY82 in slot 4 of Shelf#3"))
            .answer(platform::Answer::OK, QStringLiteral("(KXRB57BA) in slot 4 of Shelf#4."));
        load(system, loggen::RawBytes(loggen::BuildCapture(system)));
        // Nothing left in the script means that each of the four questions was really asked.
        EXPECT_EQ(prompter_.pending(), 0u);
        EXPECT_TRUE(state_.errors.gcolLoadErrors->isEmpty()) << state_.errors.gcolLoadErrors->join(u'|').toStdString();
        expectGolden("large-system-questions");
    }
    {
        SCOPED_TRACE("no LD 97");
        const loggen::SystemDescription system = loggen::LargeSystem();
        loggen::Capture capture = loggen::BuildCapture(system);
        // All three blocks go, so that neither the superloops nor the controllers have a listing.
        // Each omission is asserted, as a block name that matches nothing would leave the capture
        // whole and the case without meaning.
        for (const char *block : {"LD97", "SUP", "XPE"})
            ASSERT_TRUE(loggen::OmitBlock(capture, QString::fromLatin1(block)));
        load(system, loggen::RawBytes(capture));
        EXPECT_TRUE(state_.census.gbNoSup);
        EXPECT_TRUE(state_.census.gbNoXpe);
        // A size of 1 stands for "nothing read": the tables keep one default element even when
        // their sections are absent. The same holds for the modules below.
        EXPECT_EQ(state_.census.gaSuperloops.size(), 1u);
        EXPECT_EQ(state_.census.gaIPEModules.size(), 1u);
        expectGolden("large-system-no-ld97");
    }
}

// The large sample's superloops and modules, as the golden dump holds them in full.
TEST_F(CensusSamplesTest, largeSampleSuperloopsAndModules) {
    load(loggen::LargeSystem(), SampleBytes("large-system.log"));
    const HardwareCensus &c = state_.census;
    // Eight superloops are listed. The ninth element is the default one at the end of the table,
    // recognised further down by its number 0.
    ASSERT_EQ(c.gaSuperloops.size(), 9u);
    EXPECT_EQ(c.gaSuperloops[5].Side, u"R");
    EXPECT_EQ(c.gaSuperloops[6].SupType, u"CARR");
    EXPECT_EQ(c.gaSuperloops[7].TotalCount, 2);
    EXPECT_EQ(c.gaSuperloops[8].SuperloopNo, 0);
    // The modules are indexed by their number, so the highest controller, 10, gives 11 elements,
    // and element 0 stands for no module.
    ASSERT_EQ(c.gaIPEModules.size(), 11u);
    EXPECT_FALSE(c.gaIPEModules[6].Usable);
    EXPECT_FALSE(c.gaIPEModules[9].Usable);
    EXPECT_TRUE(c.gaIPEModules[8].Usable);
    // A module can be usable with a segment missing. The blank segment is kept as three spaces and
    // not as an empty string, so a comparison with "" would not find it.
    EXPECT_EQ(c.gaIPEModules[8].Segment3, u"   ");
    EXPECT_EQ(c.gaIPEModules[10].ControllerType, u"UNKNOWN");
    // The cards are indexed by slot. Slot 4 holds "TALVOXSV", and slot 5 after it shows "========"
    // in place of a card code of its own.
    const auto &shelf7 = c.gaIPEModules[7].Cards;
    EXPECT_EQ(shelf7[2].CardCode, u"BLANK");
    EXPECT_EQ(shelf7[4].CardCode, u"TALVOXSV");
    EXPECT_EQ(shelf7[5].CardCode, u"========");
    EXPECT_EQ(shelf7[6].CardCode, u"KXAN16.B");
    EXPECT_EQ(shelf7[6].PortCapacity, 16);
    EXPECT_EQ(shelf7[9].CardName, u"Not Available");
    EXPECT_EQ(c.gaIPEModules[8].Cards[12].CardCode, u"KXAN16AB");
    // Shelf 5 answers DSBL RESPONDING: its loops are there.
    EXPECT_EQ(c.gaLoopUsage[80], u"SUPL");
    EXPECT_EQ(c.gaLoopUsage[92], u"SPARESLOOP");
}

// The large-system steps on faulty captures: each fails its step with its text, or records its
// warnings.
TEST_F(CensusSamplesTest, largeFaultVariantsFailWithTheirTexts) {
    // Each case gets its own changed copy of the preset, so no change reaches another row of the
    // table.
    auto large = [](const std::function<void(loggen::SystemDescription &)> &change) {
        loggen::SystemDescription d = loggen::LargeSystem();
        change(d);
        return d;
    };
    // The common end of both warnings. The carriage return and the typographic apostrophe U+2019
    // are part of the text and must match exactly.
    const QString excluded = QStringLiteral("\rThe module will be excluded from Trelvane calculations as it\u2019s contents cannot be identified.");
    const struct {
        const char *name;
        loggen::SystemDescription system;
        std::function<void(loggen::Capture &)> edit;
        QStringList omitMarkers;
        int code;
        QStringList texts;  // the failure's text, or the warnings recorded
    } cases[] = {
        {"a disabled controller and one without a superloop",
         large([](loggen::SystemDescription &d) {
             // The index is not the module number: controllers[1] is module 2, as the warning
             // shows. The appended controller 6 has -1 in all four segments and so belongs to no
             // superloop, which gives the second warning.
             d.controllers[1].disabled = true;
             d.controllers.append(loggen::XpeController{6, {-1, -1, -1, -1}, QStringLiteral("STDXPEC"), false});
         }),
         {}, {}, 0,
         {QStringLiteral("WARNING: IPE Module #2 is disabled.") + excluded,
          QStringLiteral("WARNING: IPE Module #6 has no Superloop assigned to it.") + excluded}},
        {"a segment naming no superloop", large([](loggen::SystemDescription &d) { d.controllers[0].segments[2] = 12; }), {}, {},
         platform::comperr::kControllers, {QStringLiteral("Segment does not match Superloop")}},
        {"a controller line without YES or NO", loggen::LargeSystem(),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("XPE"), QStringLiteral("04 028"),
                                                                  QStringLiteral("04 028 028 028 028 STDXPEC"))); },
         {}, platform::comperr::kControllers,
         {QStringLiteral("Controller (XPEC) should have YES or NO in the column describing its Enable/Disable status")}},
        {"a letter as the first controller field", loggen::LargeSystem(),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("XPE"), QStringLiteral("10 088"),
                                                                  QStringLiteral("1O 088 088                 NO"))); },
         {}, platform::comperr::kShelfCards,
         {QStringLiteral("Controller 10 is not in the controller listing - IDCS section, line \".IDCS 10\"")}},
        {"an IDCS slot 16", large([](loggen::SystemDescription &d) { d.shelves[3].cards.insert(16, QStringLiteral("KXDG16AA")); }), {}, {},
         platform::comperr::kShelfCards,
         {QStringLiteral("Slot number 16 out of the range 0-15 - IDCS section, line \"CARD 16  => KXDG16AA\"")}},
        {"a card line without =>", loggen::LargeSystem(),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::ReplaceLine(c, QStringLiteral("IDCS"), QStringLiteral("CARD 05  =>"),
                                                                  QStringLiteral("CARD 05  KXAN16AB"))); },
         {}, platform::comperr::kShelfCards, {QStringLiteral("Card line without \"=>\" - IDCS section, line \"CARD 05  KXAN16AB\"")}},
        {"an unflagged loop on a missing shelf",
         large([](loggen::SystemDescription &d) { d.commonEquipment[0].loops.append(loggen::LoopRef{64, QChar(), false}); }), {}, {},
         platform::comperr::kLoopTable,
         {QStringLiteral("Loop number 64 configured out of the appropriate range\rYou must remove this Loop from the configuration and "
                         "re-extract a LOG file")}},
        {"a flagged XCT", large([](loggen::SystemDescription &d) { d.commonEquipment[4].loops[0].flag = QLatin1Char('P'); }), {}, {},
         platform::comperr::kLoopTable, {QStringLiteral("PHANTOM detected on XCT Loop")}},
        {"a SUPL at 253",
         large([](loggen::SystemDescription &d) {
             // With 16 loops to a shelf, loop 253 lies on shelf 15 (15 x 16 = 240), which has to
             // be enabled or the loop would already fail as being on a missing shelf. The number
             // 253 is itself in range, but a superloop takes four loops, 253 to 256, and the last
             // one passes 255.
             d.networkShelves[15] = loggen::ShelfState::Enabled;
             d.commonEquipment[1].loops.insert(8, loggen::LoopRef{253, QChar(), false});
         }),
         {}, {}, platform::comperr::kLoopTable, {QStringLiteral("Loop number configured out of the range 0-255")}},
        {"no STAT PER 7", loggen::LargeSystem(),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::OmitLines(c, QStringLiteral("PERS"), QStringLiteral("STAT PER 7"))); }, {},
         platform::comperr::kNetworkGroups, {QStringLiteral("STAT PER 7 not found - unable to establish Network group configuration")}},
        {"no PERS marker", loggen::LargeSystem(), {}, {QStringLiteral("PERS")}, platform::comperr::kNetworkGroups,
         {QStringLiteral("***ISMEXTRACT##PERS*** not found - unable to establish Networks groups configuration")}},
        {"no SUP marker", loggen::LargeSystem(), {}, {QStringLiteral("SUP")}, platform::comperr::kSuperloops,
         {QStringLiteral("***ISMEXTRACT##SUP*** not found - unable to read Superloop Information")}},
        {"no XPE marker", loggen::LargeSystem(), {}, {QStringLiteral("XPE")}, platform::comperr::kControllers,
         {QStringLiteral("***ISMEXTRACT##XPE*** not found - unable to read Conrollers informations")}},
        {"no IDCS marker", loggen::LargeSystem(), {}, {QStringLiteral("IDCS")}, platform::comperr::kShelfCards,
         {QStringLiteral("***ISMEXTRACT##IDCS*** not found - unable to identify List of Card ID per controller")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper resets the state for each case, so warnings of one variant cannot show up in
        // the next.
        expectFaultOutcome(c.system, c.edit, c.omitMarkers, c.code, c.texts);
    }
}

// Without the REQ lines after the listings, the superloops and controllers end at the next
// marker: the tables are those of the sample.
TEST_F(CensusSamplesTest, listingsWithoutREQEndAtTheNextMarker) {
    const loggen::SystemDescription system = loggen::LargeSystem();
    load(system, SampleBytes("large-system.log"));
    // Copied by value, because the second census below resets and refills the table in the state.
    const std::vector<tSuperloop> superloops = state_.census.gaSuperloops;
    const size_t modules = state_.census.gaIPEModules.size();
    loggen::Capture capture = loggen::BuildCapture(system);
    // Takes the REQ lines out of the LD97 block only. The assertion makes sure that there were
    // such lines, since otherwise the second run would merely repeat the first.
    ASSERT_TRUE(loggen::OmitLines(capture, QStringLiteral("LD97"), QStringLiteral("REQ")));
    const QString path = write(QStringLiteral("noreq.log"), loggen::PreparedBytes(capture));
    // The file is already a working copy, so load() and its preparation are not used. The reset
    // and the type name, which prepare() would have supplied, are therefore given by hand.
    state_.resetLogData();
    state_.identity.gsSysType = capture.typeName;
    census(path, vb::CInt(system.release));
    // Asserted, not just expected: the loop below indexes both tables with the size of the first.
    ASSERT_EQ(state_.census.gaSuperloops.size(), superloops.size());
    for (size_t i = 0; i < superloops.size(); ++i)
        EXPECT_EQ(state_.census.gaSuperloops[i].SuperloopNo, superloops[i].SuperloopNo);
    EXPECT_EQ(state_.census.gaIPEModules.size(), modules);
    EXPECT_TRUE(state_.errors.gcolLoadErrors->isEmpty()) << state_.errors.gcolLoadErrors->join(u'|').toStdString();
}

// The unconfigured-units table is the same from the raw capture as from its working copy, and
// its TNs are those of the IDC1 commands, in order.
TEST_F(CensusSamplesTest, rawCaptureAndWorkingCopyGiveTheSameUnits) {
    for (const char *file : {"small-system.log", "large-system.log"}) {
        SCOPED_TRACE(file);
        const bool small = QLatin1String(file).startsWith(QLatin1String("small"));
        const QByteArray raw = SampleBytes(file);
        // Kept under its own name, since load() writes "work.log" and prepares it in place. This
        // file stays as captured, so the two readings below really start from different bytes.
        const QString rawPath = write(QStringLiteral("raw.log"), raw);
        const loggen::SystemDescription system = small ? loggen::SmallSystem() : loggen::LargeSystem();
        const QString workPath = load(system, raw);
        const QString systemClass = small ? QStringLiteral("34") : QStringLiteral("33");

        // Both tables are filled here by separate calls, independent of units_, with the same
        // system class, so the form of the file is the only difference between them.
        state::Array2D<QString> fromRaw;
        modFBPRls::GetUnconfiguredUnits(rawPath, fromRaw, systemClass, 0);
        state::Array2D<QString> fromWork;
        modFBPRls::GetUnconfiguredUnits(workPath, fromWork, systemClass, 0);
        // ubound() gives the highest index, not a count, which is why the loops below run up to
        // and including it. The first index is the column and the second the row.
        ASSERT_EQ(fromRaw.ubound(2), fromWork.ubound(2));
        QStringList tns;
        for (int row = 0; row <= fromRaw.ubound(2); ++row) {
            for (int column = 0; column <= 2; ++column)
                EXPECT_EQ(fromRaw(column, row), fromWork(column, row)) << row << "," << column;
            tns << fromRaw(1, row);
        }
        // More than two rows are required so that the comparison covers real units. The table ends
        // with a row whose TN is empty, checked on the next line.
        ASSERT_GT(tns.size(), 2);
        EXPECT_TRUE(tns.last().isEmpty());

        // The IDC1 commands of the working copy, the empty last one included.
        const analysis::SectionIndex index(workPath);
        // The optional is empty when the index does not know the section, so it has to be checked
        // before the reader is used.
        std::optional<vb::TextReader> idc1 = index.open(analysis::SectionTag::Idc1);
        ASSERT_TRUE(idc1);
        QStringList commands;
        // The reader is not bounded by the section: it runs on through the file, so the loop stops
        // itself at the next marker line.
        while (!idc1->atEnd()) {
            const QString line = idc1->readLine();
            if (line.contains(QLatin1String("***ISMEXTRACT")))
                break;
            // Cuts off the four characters of ".IDC" and the spaces: ".IDC 016 0 02" gives "016 0
            // 02". The bare command at the end gives an empty text, which matches the empty TN of
            // the table's last row.
            if (line.startsWith(QLatin1String(".IDC")))
                commands << line.mid(4).trimmed();
        }
        EXPECT_EQ(commands, tns);
    }
}

// The generator's fault variants: each fails its step with its text, or records its warning.
TEST_F(CensusSamplesTest, faultVariantsFailWithTheirTexts) {
    using loggen::CfnFault;
    // Puts one CFN fault of the given kind on the given device type into a fresh preset. The
    // system size is a parameter because the cases are spread over small and large systems.
    auto fault = [](bool small, CfnFault kind, const char *type) {
        loggen::SystemDescription d = small ? loggen::SmallSystem() : loggen::LargeSystem();
        loggen::AddCfnFault(d, kind, QString::fromLatin1(type));
        return d;
    };
    const QString unable = QStringLiteral(" - Unable to identify any unconfigured units");
    const struct {
        const char *name;
        loggen::SystemDescription system;
        std::function<void(loggen::Capture &)> edit;
        QStringList omitMarkers;
        int code;
        QString text;  // the failure's, or the warning recorded
    } cases[] = {
        {"TTY without a number", fault(true, CfnFault::NoNumber, "TTY"), {}, {}, platform::comperr::kIODevices,
         QStringLiteral("Corruption detected in CFN section: Device type 'TTY' should have a device number")},
        {"AML without a number", fault(false, CfnFault::NoNumber, "AML"), {}, {}, platform::comperr::kIODevices,
         QStringLiteral("Corruption detected in CFN section: Device type 'AML' should have a device number")},
        {"CDNO alone", fault(true, CfnFault::CardAlone, "TTY"), {}, {}, platform::comperr::kIODevices,
         QStringLiteral("Corruption detected in CFN section: Card in TTY 0 section should have a number")},
        {"BPS alone", fault(false, CfnFault::BpsAlone, "AML"), {}, {}, platform::comperr::kIODevices,
         QStringLiteral("Corruption detected in CFN section: Baud rate in AML 2 section should have a value")},
        {"an empty USER", fault(true, CfnFault::EmptyUser, "TTY"), {}, {}, 0,
         QStringLiteral("WARNING: No USER has been identified for TTY 0")},
        {"no CEQU marker", loggen::LargeSystem(), {}, {QStringLiteral("CEQU")}, platform::comperr::kCommonEquipment,
         QStringLiteral("***ISMEXTRACT##CEQU*** not found - unable to read Common Equipment data")},
        {"a small phantom superloop without PHANTOM_REF rows",
         [] {
             // The lambda is called on the spot, as the table needs a finished description.
             // Superloop 108 has no rows in the delivered database, so the lookup of its loops
             // fails.
             loggen::SystemDescription d = loggen::SmallSystem();
             loggen::SetPhantomSuperloop(d, 108);
             return d;
         }(),
         {}, {}, platform::comperr::kPhantomLoops, QStringLiteral("No data found in the database for Superloop = 108")},
        {"no LUVU line", loggen::LargeSystem(),
         [](loggen::Capture &c) { ASSERT_TRUE(loggen::OmitLines(c, QStringLiteral("LD20"), QStringLiteral("LUVU"))); },
         {QStringLiteral("LUVU500"), QStringLiteral("LUVU2000")}, platform::comperr::kUnconfiguredUnits,
         QStringLiteral("LD 83 LUU or LD 20 LUVU not found") + unable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectFaultOutcome(c.system, c.edit, c.omitMarkers, c.code, {c.text});
    }
}

// A 2000 list whose heading is followed by REQ: the table holds the cards of the 500 list.
TEST_F(CensusSamplesTest, emptySecondListAddsNoRow) {
    loggen::SystemDescription system = loggen::LargeSystem();
    // Empties the list of units but not its printout: the heading of the 2000 list stays in the
    // capture, and the reader has to find no card under it.
    system.unused2000.clear();
    const QString path = write(QStringLiteral("raw.log"), loggen::RawBytes(loggen::BuildCapture(system)));
    state::Array2D<QString> table;
    modFBPRls::GetUnconfiguredUnits(path, table, QStringLiteral("33"), 0);
    // Highest row 2 means three rows: the two cards of the 500 list and the row with the empty TN.
    // A row made from the empty 2000 list would raise it to 3.
    ASSERT_EQ(table.ubound(2), 2);
    EXPECT_EQ(table(0, 0), QStringLiteral("500"));
    EXPECT_EQ(table(1, 0), QStringLiteral("016 0 02"));
    EXPECT_EQ(table(0, 1), QStringLiteral("500"));
    EXPECT_EQ(table(1, 1), QStringLiteral("020 0 05"));
    EXPECT_TRUE(table(1, 2).isEmpty());
}

// A large-system census after a small one: the reset leaves the small-system slot table one
// default element, and the terminal's tables keep what the last data extraction left.
TEST_F(CensusSamplesTest, largeCensusAfterSmallKeepsTerminalTables) {
    load(loggen::SmallSystem(), SampleBytes("small-system.log"));
    // The small-system slot steps give the slot table its 51 slots.
    state_.census.gaSmallSlots.assign(51, tSmallSlot{QStringLiteral("NOCAB"), 1, false, QStringLiteral("Not Available"), 0, 0,
                                                     QStringLiteral("Not Available"), {}, {}});
    // What a data extraction left in the terminal's tables.
    state_.terminal.gaTermLoops = {tLoop{QStringLiteral("TERM"), QStringLiteral("004"), QStringLiteral(" ")}};
    // A few recognisable values in the terminal's tables are enough: if the reset or the large
    // census touched them, the dumps before and after would differ.
    state_.terminal.gaTermSlots.assign(51, tSmallSlot{});
    state_.terminal.gaTermSlots[3].SlotType = QStringLiteral("IPE");
    state_.terminal.gaTermIpeSlots = {QString(), QStringLiteral("3")};
    // The bounds are the highest indexes, so this gives columns 0 to 2 and rows 0 to 1. Row 0 gets
    // a TN and row 1 stays empty, like the last row of a table that was read.
    state_.terminal.gaTermUnconfigUnits.redim(2, 1);
    state_.terminal.gaTermUnconfigUnits(1, 0) = QStringLiteral("003");
    const QString before = testsupport::CensusDump(state_);
    // Takes the dump from the terminal tables on. The newline in the search text ties the name to
    // the start of a line.
    const QString terminal = before.mid(before.indexOf(QLatin1String("\ngaTermLoops ")));

    load(loggen::LargeSystem(), SampleBytes("large-system.log"));
    // Asserted because the checks below read element 0.
    ASSERT_EQ(state_.census.gaSmallSlots.size(), 1u);
    EXPECT_TRUE(state_.census.gaSmallSlots[0].SlotType.isEmpty());
    EXPECT_EQ(state_.census.gaSmallSlots[0].SlotsUsed, 0);
    EXPECT_TRUE(state_.census.gaSmallSlots[0].CardCode.isEmpty());
    const QString after = testsupport::CensusDump(state_);
    // The dump goes on with gaAnswers after the terminal tables. Both texts are cut there, so the
    // comparison covers the terminal tables and not the answers of the load.
    EXPECT_EQ(after.mid(after.indexOf(QLatin1String("\ngaTermLoops "))).section(QLatin1String("\ngaAnswers "), 0, 0),
              terminal.section(QLatin1String("\ngaAnswers "), 0, 0));
    // The large system's own census replaced the small one's.
    EXPECT_EQ(state_.census.gaLoops.front().LoopType, QStringLiteral("TERM"));
    EXPECT_EQ(state_.census.giSuperloopCount, 1);
    EXPECT_EQ(state_.census.giTermLoops, 3);
}

// The small-system slot steps on the small sample and on its slot, mini-chassis and question
// variants, each question answered by script: golden dumps of the slot table, its counters, the
// answers and the load's errors.
TEST_F(CensusSamplesTest, smallSystemSlotsGiveTheirGoldenCensus) {
    using platform::Answer;
    const struct {
        const char *golden;
        std::function<void(loggen::SystemDescription &)> variant;
        bool mini;
        std::function<void(testsupport::ScriptedPrompter &)> script;
    } cases[] = {
        {"small-system-slots", {}, false, {}},
        {"small-system-slot-variety", loggen::AddSlotVariety, false, {}},
        {"small-system-mini", loggen::UseMiniChassis, true, {}},
        {"small-system-questions", loggen::AddQuestionVariety, false,
         [](testsupport::ScriptedPrompter &p) {
             // The last question appears twice on purpose: the input "x" is not accepted as a
             // number, so the question is put again and then takes "1".
             p.answer(Answer::No, QStringLiteral("slot 10 of Cabinet #1"))
                 .answer(Answer::No, QStringLiteral("slots 6 and 7 of Cabinet #2"))
                 .answer(Answer::No, QStringLiteral("KXUY82 in slot 3 of Cabinet#3"))
                 .answer(Answer::OK, QStringLiteral("KXRB57BA) in slot 4 of Cabinet#3"))
                 .answer(Answer::Yes, QStringLiteral("slot 10 of Cabinet #3"))
                 .answerInput(QStringLiteral("x"), QStringLiteral("1 ZOR and 1 LINK/CCR application exist"))
                 .answerInput(QStringLiteral("1"), QStringLiteral("1 ZOR and 1 LINK/CCR application exist"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        loggen::SystemDescription system = loggen::SmallSystem();
        if (c.variant)
            c.variant(system);
        const QString path = load(system, loggen::RawBytes(loggen::BuildCapture(system)));
        // Set between the two calls: load() begins with a reset, and ComputeSmallIPEApps at the
        // end of slotCensus() reads the flag.
        state_.identity.gbMiniSystem = c.mini;
        // A new prompter for each case, so that an answer left over from one script cannot serve
        // the next. Cases without a script must get through with no question at all.
        testsupport::ScriptedPrompter prompter;
        if (c.script)
            c.script(prompter);
        slotCensus(path, system);
        expectGolden(c.golden);
    }
}

// The slot steps' faults in the small capture: each fails its step with its number and text, or
// records its finding.
TEST_F(CensusSamplesTest, slotFaultVariantsFailWithTheirTexts) {
    using namespace platform::comperr;
    // Makes an edit that replaces the line of a block containing the text with the whole
    // replacement line. The pointers are captured by value and point to string literals, so they
    // outlive this call. The inner lambda returns nothing, as ASSERT_TRUE requires.
    auto replace = [](const char *block, const char *text, const char *replacement) {
        return [=](loggen::Capture &capture) {
            ASSERT_TRUE(loggen::ReplaceLine(capture, QString::fromLatin1(block), QString::fromLatin1(text), QString::fromLatin1(replacement)));
        };
    };
    const struct {
        const char *name;
        std::function<void(loggen::Capture &)> edit;
        QStringList omitMarkers;
        // The text stored as sUsed of entry 14 before the run. Only with "1" is a cabinet that is
        // not in communication expected to be reported.
        const char *survivabilityUsed;
        int code;
        QString text;  // the failure's, or the finding recorded
    } cases[] = {
        {"CAB cabinet 5", replace("CAB", ".LIDL 2", ".LIDL 5"), {}, "", kCabinets,
         QStringLiteral("Cabinet number 5 is outside the slot table (cabinets 1 to 4) - CAB section, line \".LIDL 5\"")},
        {"LUC slot -1", replace("LUC", "05   UNUSED", "-1   UNUSED"), {}, "", kUnusedCardSlots,
         QStringLiteral("Slot -1 is outside the slot table (slots 0 to 50) - LUC section, line \"-1   UNUSED\"")},
        {"a PRI loop on a missing cabinet", replace("CEQU", "PRI      008", "  PRI      038  24   ESF"), {}, "", kMapLoopsToSlots,
         QStringLiteral("Unrecognized Loop configuration detected")},
        {"a device card 60", replace("CFN", "CDNO     7", "  CDNO     60"), {}, "", kMapSdiDchToSlots,
         QStringLiteral("Card 60 of device TTY 0 of the CFN section is outside the slot table (slots 0 to 50)")},
        {"IDC2 reporting a free slot", replace("IDC2", ".IDC 11", ".IDC 14"), {}, "", kIPECards,
         QStringLiteral("Configuration not recognized : IPE card slot #14 stored as non-IPE Card slot")},
        {"IDC2 reporting a missing cabinet's slot", replace("IDC2", ".IDC 11", ".IDC 31"), {}, "", kIPECards,
         QStringLiteral("Unrecognized IPE configuration detected")},
        {"ISS cabinet 7", replace("ISS", "IP EXP CAB 1", "IP EXP CAB 7"), {}, "", kIPCabinets,
         QStringLiteral("IP cabinet number incorrect - unable to identify IP Cabinets: Unable to identify IP Cabinets")},
        {"an ISS cabinet not in communication while SURVIVABILITY USED is 1", replace("ISS", "LINK STATE  1", "   LINK STATE  DOWN"), {},
         "1", 0,
         QStringLiteral("WARNING: Trelvane has detected no IP cabinet in communication with the main Cabinet - All IP connectivity must "
                        "be operational before extracting the LOG file")},
        {"a dual-width card followed by a card",
         [&](loggen::Capture &capture) {
             // Slot 4 holds a dual-width card, which needs slot 5 free. The card of slot 6 is
             // moved to slot 5 in IDC2, and LUC is changed to match by reporting slot 6 as unused
             // in place of 5, so the two printouts agree and the dual-width rule is what fails.
             replace("IDC2", ".IDC 6", ".IDC 5")(capture);
             replace("LUC", "05   UNUSED", "06   UNUSED")(capture);
         },
         {}, "", 0,
         QStringLiteral("ERROR: Unrecognized configuration: Dual Width card on slot  4 (Cabinet 0) must be followed by 1 FREE slot")},
        {"no ISS marker", {}, {QStringLiteral("ISS")}, "", kIPCabinets,
         QStringLiteral("LD 22 not found - unable to identify IP Cabinets: Unable to identify IP Cabinets")},
        {"no CAB marker", {}, {QStringLiteral("CAB")}, "", kCabinets,
         QStringLiteral("***ISMEXTRACT##CAB*** not found - unable to determine number no Cabinet")},
        {"no LUC marker", {}, {QStringLiteral("LUC")}, "", kUnusedCardSlots,
         QStringLiteral("***ISMEXTRACT##LUC*** not found - unable to identify unused card slots")},
        {"no IDC2 marker", {}, {QStringLiteral("IDC2")}, "", kIPECards,
         QStringLiteral("***ISMEXTRACT##IDC2*** not found - unable to identify IPE Cards")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const loggen::SystemDescription system = loggen::SmallSystem();
        const QString path = faultCopy(system, c.edit, c.omitMarkers);
        // Done after faultCopy(), which resets the state. The 27 entries, 0 to 26, are new for
        // each case, so a "1" from one case does not carry over, and entry 14 exists when it is
        // written.
        state_.sets.gaISMs.clear();
        for (int i = 0; i <= 26; ++i)
            state_.sets.gaISMs.push_back(std::make_shared<clsISM>());
        state_.sets.gaISMs[14]->sUsed = QString::fromLatin1(c.survivabilityUsed);
        // Has no answers: none of the faults may lead to a question before it is reported.
        testsupport::ScriptedPrompter prompter;
        QString text;
        // Both parts run inside FailureOf. Faults such as the PRI loop on a missing cabinet or
        // device card 60 are read without complaint by the common steps and fail only when
        // slotCensus() maps them to slots.
        const int number = FailureOf(
            [&] {
                census(path, vb::CInt(system.release));
                slotCensus(path, system);
            },
            &text);
        if (c.code == 0) {
            EXPECT_EQ(number, 0) << text.toStdString();
            // Looks for the one finding and not for the whole list, unlike expectFaultOutcome(),
            // so the slot steps may record others beside it.
            EXPECT_TRUE(state_.errors.gcolLoadErrors->contains(c.text)) << state_.errors.gcolLoadErrors->join(u'|').toStdString();
        } else {
            EXPECT_EQ(number, platform::ComponentError::numberOf(c.code));
            EXPECT_EQ(text, c.text);
        }
    }
}

// The terminal's census on the second pre-extraction of both samples (and of the small one with
// MPED in place of CEQU and with neither): golden dumps of the terminal tables. The slots listed
// from entry 1 on that are still "IPE" after the loop mapping are exactly the slots the LOG's IDC2
// printout asks for.
TEST_F(CensusSamplesTest, preExtractionGivesTheTerminalTables) {
    using loggen::PreExtractionCequ;
    const struct {
        const char *golden;
        bool small;
        PreExtractionCequ form;
    } cases[] = {{"small-system-pe2", true, PreExtractionCequ::Cequ},
                 {"small-system-pe2-mped", true, PreExtractionCequ::Mped},
                 {"small-system-pe2-no-cequ", true, PreExtractionCequ::Neither},
                 {"large-system-pe2", false, PreExtractionCequ::Cequ}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // The file is a pre-extraction, not a capture, so neither prepare() nor census() is used:
        // RunTerminalCensus gets the path and works on the terminal's tables alone.
        const loggen::SystemDescription system = c.small ? loggen::SmallSystem() : loggen::LargeSystem();
        const QString path = write(QStringLiteral("pe2.txt"), loggen::PreExtractionBytes(system, c.form));
        state_.resetLogData();
        TerminalState &t = state_.terminal;
        // What the extraction does at its start.
        t.gaTermLoops.assign(1, tLoop{});
        // One default element in each table is the empty state the terminal's census starts from.
        // Setting it here also removes the tables of the case before.
        t.gaTermSlots.assign(1, tSmallSlot{});
        t.gaTermIpeSlots = QStringList{QString()};
        t.gaTermUnconfigUnits.redim(2, 0);
        t.giTermCabinetCount = 0;
        // Tells the census which kind of system the file comes from. It has to be set before
        // RunTerminalCensus, which gets no type name.
        t.gsSystemClass = c.small ? QStringLiteral("34") : QStringLiteral("33");
        modFBPRls::RunTerminalCensus(path, t);
        expectGolden(c.golden);
        if (c.small && c.form == PreExtractionCequ::Cequ) {
            QList<int> stillIpe;
            // Starts at 1 because entry 0 is the empty text the list was started with. The entries
            // are slot numbers as text, and each leads to its row of gaTermSlots.
            for (qsizetype i = 1; i < t.gaTermIpeSlots.size(); ++i)
                if (t.gaTermSlots.at(t.gaTermIpeSlots[i].toInt()).SlotType == u"IPE")
                    stillIpe << t.gaTermIpeSlots[i].toInt();
            // The lists are compared in order, so the slots must come out in the order of the keys
            // as well as be the same ones.
            EXPECT_EQ(stillIpe, system.ipeSlots.keys());
            EXPECT_EQ(t.giTermCabinetCount, 3);
        }
    }
}

// The census of both samples, saved as JSON and loaded into a fresh state, saves the same bytes
// and dumps the same census: every table the readers fill survives the file.
TEST_F(CensusSamplesTest, samplesCensusRoundTripsThroughJson) {
    const struct {
        const char *sample;
        loggen::SystemDescription system;
        // Set for the small system, whose slot table is filled by slotCensus() only; without that
        // step the JSON would carry an empty one.
        bool slotSteps;
    } cases[] = {{"small-system.log", loggen::SmallSystem(), true}, {"large-system.log", loggen::LargeSystem(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        const QString path = load(c.system, SampleBytes(c.sample));
        if (c.slotSteps)
            slotCensus(path, c.system);
        const QByteArray saved = testsupport::SaveLoadStateJson(state_);
        // A fresh state, so a table that the JSON leaves out shows up as a difference and is not
        // hidden by values already there.
        LoadState loaded;
        testsupport::LoadStateFromJson(QJsonDocument::fromJson(saved).object(), loaded);
        EXPECT_EQ(testsupport::SaveLoadStateJson(loaded), saved);
        // units_ is left out of both dumps, since LoadState does not hold it and it cannot come
        // back from the file.
        EXPECT_EQ(testsupport::CensusDump(loaded), testsupport::CensusDump(state_));
        // More than the one default element: two empty tables would also compare equal, so this
        // makes sure the round trip carried real rows.
        EXPECT_GT(loaded.census.gaLoops.size(), 1u);
        EXPECT_GT(loaded.census.gaIODevices.size(), 1u);
    }
}

}  // namespace
