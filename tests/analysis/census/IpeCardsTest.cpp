// The IPE cards of a small system: codes and their clean-up, empty slots with the Tal Vox and
// media-gateway questions, the lookups in the delivered card rows, the 48-port and width checks,
// and the failures.
#include "analysis/census/IpeCards.h"
#include "analysis/census/SlotTable.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::Prepared;
using platform::Answer;
using testsupport::Texts;

// A file that cannot be opened marks the test as failed, with its path in the message, but does
// not stop it; the function then returns an empty text.
QString FileText(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// A slot as "TYPE|used|code|capacity|unused|configured|name".
QString SlotText(const tSmallSlot &s) {
    // The last three fields are strings and go in with one call, so a percent sign inside one of
    // them cannot be taken for a place still to be filled. In the tables below an unknown card
    // shows as 0 with two empty fields, a known one as for example 16|0|0.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(s.SlotType)
        .arg(s.SlotsUsed)
        .arg(s.CardCode)
        .arg(s.PortCapacity)
        .arg(s.UnusedPorts, s.ConfiguredUnits, s.CardName);
}

class IpeCardsTest : public readertest::ReaderTest {
public:
    // The set-up functions in the case tables are lambdas that receive an IpeCardsTest reference.
    // Each test body is a class derived from this one and may not reach protected members through
    // such a reference, so everything those lambdas use has to be public.
    LoadState &state() { return state_; }

protected:
    // The databases are built once for each test, while the slot table and the answers are renewed
    // for each case through resetCase.
    void SetUp() override {
        ReaderTest::SetUp();
        // The delivered card rows, in databases of their own.
        state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), FileText(readertest::DataFolder(QStringLiteral("TLMain61")) +
                                                                                 QStringLiteral("/70-cards.sql")));
        state_.env.gsEngCodeDbPath = schemaWith(QStringLiteral("TLKXEngCode"),
                                                FileText(readertest::DataFolder(QStringLiteral("TLKXEngCode")) +
                                                         QStringLiteral("/10-card-descriptions.sql")));
        resetCase();
    }

    // A fresh load for the next case of a table: no cabinet but the main one, release 25.40, one TTY.
    void resetCase() {
        // The slot table must be rebuilt for each case, since a run rewrites types, widths and
        // codes in place and a covered slot would otherwise stay covered.
        modFBPRls::InitCabinetSlots(state_.census.gaSmallSlots);
        state_.identity.gsReleaseIssue = QStringLiteral("25.40");
        state_.identity.gbMiniSystem = false;
        state_.sets.giMailAgents = 0;
        // There is deliberately no ELAN device here. The Tal Vox questions come up in the cases
        // that add one, so without withElan an empty slot is settled without asking.
        state_.census.gaIODevices = {tIODevice{QStringLiteral("TTY"), 0, 7, QStringLiteral("MTC"), 9600}};
        state_.control.gaAnswers.clear();
        // The list has to be set, not just left empty, because run dereferences it both to attach
        // it to the context and to return it.
        state_.errors.gcolLoadErrors = QStringList();
    }

public:
    // Gives the slots of cabinet 1 (11 to 20) a cabinet, present.
    void addCabinet1() {
        // The index runs on across cabinets: 11 to 20 are slots 1 to 10 of this cabinet, so index
        // 13 is reported as slot 3. The messages count cabinets from 1 and therefore call it
        // Cabinet #2. Slot 20 is the one left with CabinetPresent false.
        for (int s = 11; s <= 20; ++s) {
            state_.census.gaSmallSlots[s].SlotType = QStringLiteral("IPE");
            state_.census.gaSmallSlots[s].SlotsUsed = 0;
            state_.census.gaSmallSlots[s].CabinetPresent = s < 20;
        }
    }
    // The name UNEQUIPPED is set along with the type. It survives when a wide card later covers
    // the slot, so the width checks can tell a covered free slot from one that had a card.
    void freeSlot(int s) {
        state_.census.gaSmallSlots[s].SlotType = QStringLiteral("FREE");
        state_.census.gaSmallSlots[s].SlotsUsed = 0;
        state_.census.gaSmallSlots[s].CardName = QStringLiteral("UNEQUIPPED");
    }
    // Adding the device is the condition for the Tal Vox questions; it is appended, so the TTY
    // from resetCase stays in the list.
    void withElan() { state_.census.gaIODevices.push_back(tIODevice{QStringLiteral("ELAN"), 16, 9999, QStringLiteral("N/A"), 9999}); }

protected:
    // Wraps the case's lines in an IDC2 section and reads it into the shared state. It returns the
    // collected errors; the slots and answers are read from the state afterwards.
    QStringList run(const QStringList &idcLines) {
        QStringList all{QStringLiteral("***ISMEXTRACT##IDC2***"), QStringLiteral(">LD 32")};
        all += idcLines;
        // The IDC3 section that follows holds a card for slot 4. A reader that ran past the marker
        // would put KXDG16AA there and spoil the cases that check slot 4.
        all << QStringLiteral(".*****") << QStringLiteral("***ISMEXTRACT##IDC3***") << QStringLiteral(".IDC 4")
            << QStringLiteral("   => KXDG16AA") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
        LoadContext context;
        context.setErrorList(*state_.errors.gcolLoadErrors);
        modFBPRls::GetIPECards(SectionIndex::fromBytes(Prepared(all)), state_, context);
        // A call that throws never gets this far, which is why the failure test makes the same
        // check again itself.
        expectClosed();
        return *state_.errors.gcolLoadErrors;
    }

    QString slot(int s) const { return SlotText(state_.census.gaSmallSlots[s]); }
};

TEST_F(IpeCardsTest, codesAndTheirCleanUp) {
    // A case gives the lines to read, an optional change to the fresh state and one slot to look
    // at; the expected text has the form built by SlotText.
    struct Case {
        const char *name;
        std::function<void(IpeCardsTest &)> setUp;
        Texts lines;
        int slot;
        const char *expected;
    };
    // Stored codes are filled up to eight characters, so ABC becomes ABC and five blanks. Slot 19
    // is the ninth of its cabinet (19 - 10), which turns KXJF44AA into KXJF47AA, while in slot 8
    // the code stays. On the mini chassis an empty slot 5 depends on what was read before it:
    // after a card in slot 4 it repeats that card, and without one it becomes the 48-port card.
    const Case cases[] = {
        {"a card line without => is NPR CODE", nullptr, {".IDC 1", "   NO ANSWER"}, 1, "IPE|1|NPR CODE|0|||Not Available"},
        {"a prefix is dropped; the port and slot rows apply", nullptr, {".IDC 2", "   => XDLC   KXDG16AA"}, 2,
         "IPE|1|KXDG16AA|16|0|0|Not Available"},
        {"a short code is filled with blanks", nullptr, {".IDC 3", "   => ABC"}, 3, "IPE|1|ABC     |0|||Not Available"},
        {"a character outside the word characters: looked up with a blank, stored unchanged", nullptr,
         {".IDC 3", "   => KXDG16/A"}, 3, "IPE|1|KXDG16/A|16|0|0|Not Available"},
        {"***UUU is the Tal Vox server", nullptr, {".IDC 2", "   => ***UUU", ".IDC 3", "   => XDLC KXDG16AA"}, 2,
         "IPE|2|TALVOXSV|0|||Not Available"},
        {"KXJF44 in a ninth slot is KXJF47", [](IpeCardsTest &t) { t.addCabinet1(); }, {".IDC 19", "   => KXJF44AA"}, 19,
         "IPE|1|KXJF47AA|0|||Not Available"},
        {"KXJF44 in an eighth slot stays", nullptr, {".IDC 8", "   => KXJF44AA"}, 8, "IPE|1|KXJF44AA|0|||Not Available"},
        {"KX4522BB is not looked up", nullptr, {".IDC 6", "   => KX4522BB"}, 6, "IPE|1|KX4522BB|0|||Not Available"},
        {"the main cabinet's tenth slot with mail agents and no Tal Vox possibility is QVMAIL",
         [](IpeCardsTest &t) { t.state().sets.giMailAgents = 2; }, {".IDC 10", "   =>"}, 10, "QVMAIL|1|QVMAIL  |0|||QuorvelMail"},
        {"an empty slot without mail agents is BLANK", nullptr, {".IDC 10", "   =>"}, 10, "IPE|1|BLANK   |0|||Not Available"},
        {"an empty slot 0 is BLANK", nullptr, {".IDC 0", "   =>"}, 0, "IPE|1|BLANK   |0|||Not Available"},
        {"mini chassis: slot 5 takes the slot-4 card", [](IpeCardsTest &t) { t.state().identity.gbMiniSystem = true; },
         {".IDC 4", "   => KXDG16AA", ".IDC 5", "   =>"}, 5, "IPE|1|KXDG16AA|16|0|0|Not Available"},
        {"mini chassis: an empty slot 4 leaves eight blanks", [](IpeCardsTest &t) { t.state().identity.gbMiniSystem = true; },
         {".IDC 4", "   =>"}, 4, "IPE|1|        |0|||Not Available"},
        {"mini chassis: slot 5 before slot 4 is the 48-port card", [](IpeCardsTest &t) { t.state().identity.gbMiniSystem = true; },
         {".IDC 5", "   =>"}, 5, "IPE|1|KXPM72xx|48|0|0|Not Available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetCase();
        testsupport::ScriptedPrompter prompter;  // nothing is asked
        // Rows without special needs carry nullptr, which makes an empty std::function; calling
        // that would throw, hence the test.
        if (c.setUp)
            c.setUp(*this);
        // The returned errors are not compared here; this test is about the stored slot, and
        // widthChecks covers the messages.
        run(c.lines);
        EXPECT_EQ(slot(c.slot), QString::fromLatin1(c.expected));
    }
}

TEST_F(IpeCardsTest, questions) {
    // The script lists the replies in the order in which the boxes are expected, each with a piece
    // of the text its box must contain. The answers field is what the load records: one entry for
    // the question and one for the reply.
    struct Case {
        const char *name;
        std::function<void(IpeCardsTest &)> setUp;
        Texts lines;
        std::vector<std::pair<Answer, const char *>> script;
        Texts askedTexts;   // each box's text
        Texts titles;
        int slot;
        const char *expected;
        Texts answers;
    };
    // In the titles column "*" stands for this application title, whereas in askedTexts it means
    // that the text is not compared.
    const QString app = platform::AppTitle();
    // Which Tal Vox question comes depends on the neighbour: an empty slot 3 with a free slot 4
    // can hold the two-slot server, so the question names both and Yes gives a width of 2. Slot 10
    // has no slot after it in its cabinet, gets the question about a single slot and keeps a width
    // of 1. For the KXUY82 card, No swaps the code for KXRB47BA but keeps the 32 ports, while Yes
    // leaves the code as it is.
    const Case cases[] = {
        {"first Tal Vox question, Yes",
         [](IpeCardsTest &t) {
             t.withElan();
             t.freeSlot(4);
         },
         {".IDC 3", "   =>"},
         {{Answer::Yes, "Tal Vox"}},
         {"Is there a Tal Vox configured on slots 3 and 4 of Cabinet #1 ?\r\rA 'No' response indicates that slot 3 is occupied by an "
          "unidentified pack and that slot 4 is unequipped.\rIn this case slot 4 will be included in the spare IPE slot count and can be "
          "allocated as 'wired for' "},
         {"*"},
         3,
         "IPE|2|TALVOXSV|0|||Not Available",
         {"Is there a Tal Vox configured on slots 3 and 4 of Cabinet #1 ?", "=> YES"}},
        {"after a Tal Vox server no more questions",
         [](IpeCardsTest &t) {
             t.withElan();
             t.freeSlot(4);
             // Slot 6 is free as well, so slot 5 would meet the same conditions as slot 3. It
             // still becomes BLANK without a question, because the server has already been found.
             t.freeSlot(6);
         },
         {".IDC 3", "   =>", ".IDC 5", "   =>"},
         {{Answer::Yes, "slots 3 and 4"}},
         {"*"},
         {"*"},
         5,
         "IPE|1|BLANK   |0|||Not Available",
         {"Is there a Tal Vox configured on slots 3 and 4 of Cabinet #1 ?", "=> YES"}},
        {"second Tal Vox question in slot 10, No: QVMAIL",
         [](IpeCardsTest &t) {
             t.withElan();
             // The mail agents matter once the answer is No: the tenth slot of the main cabinet
             // then becomes QVMAIL instead of BLANK.
             t.state().sets.giMailAgents = 2;
         },
         {".IDC 10", "   =>"},
         {{Answer::No, "slot 10"}},
         {"Is there a Tal Vox configured in slot 10 of Cabinet #1 ?"},
         {"*"},
         10,
         "QVMAIL|1|QVMAIL  |0|||QuorvelMail",
         {"Is there a Tal Vox configured in slot 10 of Cabinet #1 ?", "=> NO"}},
        {"the tenth slot of cabinet 2, Yes",
         [](IpeCardsTest &t) {
             t.withElan();
             t.addCabinet1();
         },
         {".IDC 20", "   =>"},
         {{Answer::Yes, "slot 10 of Cabinet #2"}},
         {"Is there a Tal Vox configured in slot 10 of Cabinet #2 ?"},
         {"*"},
         20,
         "IPE|1|TALVOXSV|0|||Not Available",  // a tenth slot never takes two widths
         {"Is there a Tal Vox configured in slot 10 of Cabinet #2 ?", "=> YES"}},
        {"KXRB57BA is replaced by the media gateway",
         [](IpeCardsTest &t) { t.addCabinet1(); },
         {".IDC 13", "   => KXRB57BA"},
         {{Answer::OK, "KXRB57BA"}},
         {"Trelvane has detected a known hardware discrepancy with \ran unrecognized card (KXRB57BA) in slot 3 of Cabinet#2.\rA Media "
          "Gateway card, KXRB47BA, will be substituted."},
         {"*"},
         13,
         "IPE|1|KXRB47BA|0|||Not Available",
         {"Media Gateway card, KXRB47BA, substituted for KXRB57BA in slot 3 of Cabinet#2.", "=> OK"}},
        {"KXUY82, No: the media gateway with the KXUY82 ports",
         nullptr,
         {".IDC 7", "   => KXUY82AA"},
         {{Answer::No, "QVRAN"}},
         {"Media Gateway card KXUY82 in slot 7 of Cabinet#1\rcan support either a QVRAN or VTG ISDN Trunk application.\r\rIs this card a "
          "platform for QVRAN application ?"},
         {"Media Gateway Card"},
         7,
         "IPE|1|KXRB47BA|32|0|0|Not Available",
         {"Is Media Gateway card KXUY82 in slot 7 of Cabinet#1 a QVRAN CARD ?", "=> NO"}},
        {"KXUY82 in a tenth slot, Yes: stays",
         nullptr,
         {".IDC 10", "   => KXUY82AA"},
         {{Answer::Yes, "slot 10 of Cabinet#1"}},
         {"*"},
         {"Media Gateway Card"},
         10,
         "IPE|1|KXUY82AA|32|0|0|Not Available",
         {"Is Media Gateway card KXUY82 in slot 10 of Cabinet#1 a QVRAN CARD ?", "=> YES"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetCase();
        if (c.setUp)
            c.setUp(*this);
        {
            testsupport::ScriptedPrompter prompter;
            // The replies have to be queued before the run, since the questions are asked while
            // the section is being read.
            for (const auto &[answer, text] : c.script)
                prompter.answer(answer, QString::fromLatin1(text));
            run(c.lines);
            const std::vector<platform::MessageRequest> boxes = prompter.messages();
            // An ASSERT is needed because the loop below indexes the expected texts and titles by
            // box number; with a different count it could read past their end. It also leaves the
            // test, so later rows are not tried.
            ASSERT_EQ(boxes.size(), c.askedTexts.size());
            for (size_t i = 0; i < boxes.size(); ++i) {
                // The star skips the text for rows that repeat a question already checked word for
                // word; the script's piece of text still ties the reply to its box.
                if (c.askedTexts[i] != u"*") {
                    EXPECT_EQ(boxes[i].text, c.askedTexts[i]);
                }
                EXPECT_EQ(boxes[i].title, c.titles[i] == u"*" ? app : c.titles[i]);
                // A box with just an OK button is a notice and shows the information icon. Any
                // other box must be a Yes/No question with the question icon, so no row has to
                // spell out buttons and icons.
                const bool notice = boxes[i].buttons == platform::Buttons::OK;
                EXPECT_EQ(boxes[i].icon, notice ? platform::Icon::Information : platform::Icon::Question);
                if (!notice) {
                    EXPECT_EQ(boxes[i].buttons, platform::Buttons::YesNo);
                }
            }
        }
        EXPECT_EQ(slot(c.slot), QString::fromLatin1(c.expected));
        // The recorded entries are compared as a whole, so a question that was asked but not
        // recorded, or recorded twice, fails here.
        EXPECT_EQ(state_.control.gaAnswers, c.answers);
    }
}

TEST_F(IpeCardsTest, widthChecks) {
    // Kept apart because the text is long; it is expected when the 48-port card sits in slot 4 but
    // cannot spread over the two slots after it.
    const char *const slot456 = "ERROR: Unrecognized configuration: Slot 4, 5 and 6 should report a 48 ports digital Line-Card";
    // Unlike the other tables this one lists several slots for each case, because a wide card
    // changes its neighbours too, and it compares the complete error list.
    struct Case {
        const char *name;
        std::vector<int> free;
        Texts lines;
        Texts slotTable;   // "index=slot text"
        Texts errors;
        int tenthSlotUsed;  // slot 10 free with this width (0: as it is)
    };
    // When the 48-port card spreads, its ports are shared out as 16 for each of slots 4, 5 and 6.
    // Over free slots the first takes width 3 and the others 0; three reported lines keep a width
    // of 1 each. A slot covered by the one before it gets the code ======== . If slot 6 holds
    // another card, nothing is shared out: slot 4 stays at 48 ports with width 1 and the error is
    // reported.
    const Case cases[] = {
        {"the 48-port card spreads over free slots 5 and 6",
         {5, 6},
         {".IDC 4", "   => KXPM72AA"},
         {"4=IPE|3|KXPM72xx|16|0|0|Not Available", "5=IPE|0|========|16|0|0|UNEQUIPPED", "6=IPE|0|========|16|0|0|UNEQUIPPED"},
         {},
         0},
        {"slot 6 holding a card: no expansion and the error",
         {5},
         {".IDC 4", "   => KXPM72AA", ".IDC 6", "   => KXDG16AA"},
         {"4=IPE|1|KXPM72AA|48|0|0|Not Available"},
         {slot456},
         0},
        {"three equal lines known in the descriptions: no change",
         {},
         {".IDC 4", "   => KXDG16AA", ".IDC 5", "   => KXDG16AA", ".IDC 6", "   => KXDG16AA"},
         {"4=IPE|1|KXDG16AA|16|0|0|Not Available", "5=IPE|1|KXDG16AA|16|0|0|Not Available"},
         {},
         0},
        {"three equal lines of an unknown code not beginning KX: the 48-port card",
         {},
         {".IDC 4", "   => ZZ123456", ".IDC 5", "   => ZZ123456", ".IDC 6", "   => ZZ123456"},
         {"4=IPE|1|KXPM72xx|16|0|0|Not Available", "5=IPE|1|========|16|0|0|Not Available"},
         {},
         0},
        {"three equal lines of an unknown KX code: no change",
         {},
         {".IDC 4", "   => KXZZ99AA", ".IDC 5", "   => KXZZ99AA", ".IDC 6", "   => KXZZ99AA"},
         {"4=IPE|1|KXZZ99AA|0|||Not Available"},
         {},
         0},
        {"a dual-width card followed by a card",
         {},
         {".IDC 3", "   => KXDW20AA", ".IDC 4", "   => KXDG16AA"},
         {"3=IPE|2|KXDW20AA|0|||Not Available", "4=IPE|1|KXDG16AA|16|0|0|Not Available"},
         {"ERROR: Unrecognized configuration: Dual Width card on slot  3 (Cabinet 0) must be followed by 1 FREE slot"},
         0},
        {"a dual-width card followed by a free slot covers it",
         {4},
         {".IDC 3", "   => KXDW20AA"},
         {"4=IPE|0|========|0|||UNEQUIPPED"},
         {},
         0},
        {"a dual-width card in slot 9 covers the free tenth slot whatever its width",
         {},
         {".IDC 9", "   => KXDW20AA"},
         {"10=IPE|0|========|0|||UNEQUIPPED"},
         {},
         1},
        {"a tenth slot of two widths takes one and covers nothing",
         {},
         {".IDC 10", "   => KXDW20AA"},
         {"10=IPE|1|KXDW20AA|0|||Not Available"},
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetCase();
        testsupport::ScriptedPrompter prompter;
        for (int s : c.free)
            freeSlot(s);
        // The width is written after freeSlot, which sets it to 0; the other way round it would be
        // lost. This builds a tenth slot that is free yet has a width, to show that slot 9 covers
        // it all the same.
        if (c.tenthSlotUsed > 0) {
            freeSlot(10);
            state_.census.gaSmallSlots[10].SlotsUsed = static_cast<int16_t>(c.tenthSlotUsed);
        }
        // The run must come before the slots are looked at. An empty expected list means that no
        // message at all may have been collected.
        EXPECT_EQ(run(c.lines), c.errors);
        for (const QString &expected : c.slotTable) {
            // The text is split at its first equals sign alone. From "5=IPE|0|========|16" the
            // first call takes 5, and the second returns everything after that sign, so the equals
            // signs of the covered-slot code stay intact.
            const int s = expected.section(u'=', 0, 0).toInt();
            EXPECT_EQ(slot(s), expected.section(u'=', 1));
        }
    }
}

TEST_F(IpeCardsTest, failures) {
    // All rows expect the same error number, so the message text is what tells the faults apart.
    struct Case {
        const char *name;
        std::function<void(IpeCardsTest &)> setUp;
        Texts lines;
        const char *text;
    };
    // Slot 13 fails because addCabinet1 was not called, so its cabinet is missing. The next two
    // rows show that a card is refused both in a FREE slot and in one of another type such as DTI.
    // The numbers 60 and -2 lie on either side of the table, whose valid indexes are 0 to 50, and
    // must be refused before they are used as an index.
    const Case cases[] = {
        {"a slot of a missing cabinet", nullptr, {".IDC 13", "   => KXDG16AA"}, "Unrecognized IPE configuration detected"},
        {"a free slot reported with a card", [](IpeCardsTest &t) { t.freeSlot(5); }, {".IDC 5", "   => KXDG16AA"},
         "Configuration not recognized : IPE card slot #5 stored as non-IPE Card slot"},
        {"a loop slot reported with a card",
         [](IpeCardsTest &t) { t.state().census.gaSmallSlots[3].SlotType = QStringLiteral("DTI"); },
         {".IDC 3", "   => KXDG16AA"},
         "Configuration not recognized : IPE card slot #3 stored as non-IPE Card slot"},
        {"a slot outside the table", nullptr, {".IDC 60", "   => KXDG16AA"},
         "Slot \"60\" is outside the slot table (slots 0 to 50) - IDC2 section, line \".IDC 60\""},
        {"a negative slot", nullptr, {".IDC -2", "   => KXDG16AA"},
         "Slot \"-2\" is outside the slot table (slots 0 to 50) - IDC2 section, line \".IDC -2\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetCase();
        testsupport::ScriptedPrompter prompter;
        if (c.setUp)
            c.setUp(*this);
        QString text;
        EXPECT_EQ(readertest::FailureOf([&] { run(c.lines); }, &text),
                  platform::ComponentError::numberOf(platform::comperr::kIPECards));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        // The check inside run was skipped by the exception, so it is repeated here to cover the
        // way out through a failure.
        expectClosed();
    }
    // The section missing.
    testsupport::ScriptedPrompter prompter;
    // This context gets no error list: the call fails on the missing marker, before any card line
    // could give rise to a message.
    LoadContext context;
    QString text;
    // GetIPECards is called directly here, because run always adds the IDC2 marker whose absence
    // is being tested.
    EXPECT_EQ(readertest::FailureOf(
                  [&] { modFBPRls::GetIPECards(SectionIndex::fromBytes(Prepared({QStringLiteral("x")})), state_, context); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kIPECards));
    EXPECT_EQ(text, QStringLiteral("***ISMEXTRACT##IDC2*** not found - unable to identify IPE Cards"));
    expectClosed();
}

// Calls the spreading step by itself on a fresh slot table, so the rule for the code in slot 4 is
// tested without a printout, a prompter or the card databases.
TEST(ExpandKxpm72Card, whichCodesSpread) {
    struct Case {
        const char *code;
        bool spreads;
    };
    // The KXPM72 code spreads, and so does a code that does not begin with KX, provided it is long
    // enough: ABCDEFG with seven characters does, ABCDEF with six does not. Another KX code such
    // as KXDG16AA is left alone.
    const Case cases[] = {{"KXPM72AA", true}, {"ZZ123456", true}, {"ABCDEFG", true}, {"ABCDEF", false}, {"KXDG16AA", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<tSmallSlot> slotTable;
        modFBPRls::InitCabinetSlots(slotTable);
        // Just slot 4 is given a code; slots 5 and 6 keep what InitCabinetSlots put there, so a
        // change in them can come from the spreading alone.
        slotTable[4].CardCode = QString::fromLatin1(c.code);
        ModNonFBP::ExpandKxpm72Card(slotTable);
        EXPECT_EQ(slotTable[4].CardCode, c.spreads ? QStringLiteral("KXPM72xx") : QString::fromLatin1(c.code));
        // "Not Available" is the code a fresh slot starts with, so for the codes that do not
        // spread this shows that slot 6 was not touched.
        EXPECT_EQ(slotTable[6].CardCode, c.spreads ? QStringLiteral("========") : QStringLiteral("Not Available"));
        // A third of the 48 ports lands in slot 5 when the card spreads; otherwise the capacity is
        // still the 0 of a fresh table.
        EXPECT_EQ(slotTable[5].PortCapacity, c.spreads ? 16 : 0);
        EXPECT_EQ(slotTable[5].SlotType, QStringLiteral("IPE"));  // types and widths stay
        // The width is not set by this step, which is why the three-line cases in widthChecks keep
        // 1 for each slot while the case over free slots shows 3 and 0.
        EXPECT_EQ(slotTable[5].SlotsUsed, 0);
    }
}

}  // namespace
