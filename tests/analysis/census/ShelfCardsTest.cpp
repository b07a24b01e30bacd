// The shelf cards of a large system: card lines with their lookups, the Tal Vox and media gateway
// questions through the prompter, the dual-width check and the failures.
#include "analysis/census/ShelfCards.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::Prepared;
using platform::Answer;
using testsupport::FailureOf;
using testsupport::Texts;

const int kError233 = platform::ComponentError::numberOf(platform::comperr::kShelfCards);

// The card listing between the IDCS marker and the next section.
QByteArray Listing(const QStringList &lines) {
    // Wraps the lines of a case in a whole extract. The PERS section that follows repeats ".IDCS
    // 01" with a card in slot 9, so a reader that ran past the end of its own section would fill
    // that slot on shelf 1 and break the exact comparisons.
    QStringList all{QStringLiteral("***ISMEXTRACT##IDCS***"), QStringLiteral(">LD 32")};
    all << lines;
    all << QStringLiteral(".****") << QStringLiteral("***ISMEXTRACT##PERS***") << QStringLiteral(".IDCS 01")
        << QStringLiteral("CARD 09  => KXDG16AA") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    return Prepared(all);
}

// A slot as "k CODE|NAME|width|unused|configured|capacity".
QString CardText(int k, const tIPECard &c) {
    // Each arg() call fills the lowest place markers still open, so the calls must stay in the
    // order of the fields. The unused and configured values are texts and print as nothing when
    // empty, while the capacity is a number and prints 0, as in "2 BLANK|Not Available|1|||0".
    return QStringLiteral("%1 %2|%3|%4|%5|%6|%7").arg(k).arg(c.CardCode, c.CardName).arg(c.SlotsUsed).arg(c.UnusedPorts, c.ConfiguredUnits).arg(c.PortCapacity);
}

// The slots of a module that are no longer as the controller listing left them.
QStringList FilledSlots(const tIPEModule &m) {
    QStringList texts;
    // Relies on reset() having set every code to UNEQUIPPED. A slot covered by a dual-width card
    // is listed too, because its code becomes "========" and only its name reads UNEQUIPPED. The
    // width test also catches a slot whose width changed while its code did not.
    for (int k = 0; k < 16; ++k)
        if (m.Cards[k].CardCode != u"UNEQUIPPED" || m.Cards[k].SlotsUsed != 0)
            texts << CardText(k, m.Cards[k]);
    return texts;
}

// Holds a small reference database and a census of four controllers. A test calls reset() for each
// case, adds an ELAN device if it wants Tal Vox questions, creates a ScriptedPrompter and then
// calls run(); the results are read from state_ and errors_.
class ShelfCardsTest : public readertest::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // Some gaps and doubles in these rows are needed by the cases. KXMG32 has no IPE_CARDS
        // row, so its name stays "Not Available", and it has three capacity rows, of which the
        // VTGTRUNK one is passed over and the first MGATE one, 32, wins over 99. KXRB47 has only a
        // VTGTRUNK row and so gets no capacity.
        state_.env.gsMainDbPath = schemaWith(
            QStringLiteral("TLMain61"),
            QStringLiteral("INSERT INTO UNUSED_PORT_CARDS (CARD_MNE, CARD_TYPE, PORT_CAPACITY) VALUES ('KXAN16', 'ANALOG', 16), "
                           "('KXDG16', 'DIGITAL', 16), ('KXRB47', 'VTGTRUNK', 24), ('KXMG32', 'VTGTRUNK', 30), ('KXMG32', 'MGATE', 32), "
                           "('KXMG32', 'MGATE', 99), ('KXUY82', 'MGATE', 8);"
                           "INSERT INTO IPE_CARDS (CARD_ID, MNEMONIC, SLOT_USED, CARD_NAME) VALUES ('KXAN16', 'XALC', 1, 'Analogue'), "
                           "('KXDG16', 'XDLC', 1, 'Digital'), ('KXDW20', 'XDTI', 2, 'Trunk'), ('KX4522', 'XMLC', 1, 'Waiting'), "
                           "('KXRB47', 'XVTG', 2, 'IP Trunk'), ('KXUY82', 'XRAN', 1, 'Announcement'), ('TALVOX', 'TVOX', 2, 'TAL VOX'), "
                           "('DUMMY', 'X', 1, 'Dummy');"));
        context_.setErrorList(errors_);
        reset();
    }

    // A fresh census for the next case: no ELAN device, controllers 1 and 2 usable, 0 and 3 not.
    void reset() {
        errors_.clear();
        // The cases compare the whole list of recorded answers, so entries from an earlier case
        // must not remain.
        state_.control.gaAnswers.clear();
        // Either flag alone makes the call return without looking for its section, as the last
        // test shows, so both must be off here.
        state_.census.gbNoSup = state_.census.gbNoXpe = false;
        state_.identity.gsReleaseIssue = QStringLiteral("25.40");
        state_.census.gaIODevices = {tIODevice{QStringLiteral("TTY"), 0, 0, QStringLiteral("N/A"), 9600}};
        // assign() replaces all four modules, so no card survives from the case before. Four
        // entries also make 3 the highest valid controller, which the ".IDCS 09" failure depends
        // on.
        state_.census.gaIPEModules.assign(4, tIPEModule{});
        for (tIPEModule &m : state_.census.gaIPEModules)
            for (tIPECard &c : m.Cards)
                c.CardCode = QStringLiteral("UNEQUIPPED");
        state_.census.gaIPEModules[1].Usable = true;
        state_.census.gaIPEModules[2].Usable = true;
    }

    // Tal Vox questions need both an ELAN device and a release of 24 or later, so the two are set
    // together. Call it after reset(), which puts the device list back to a single TTY.
    void withElan(const char *release = "25.40") {
        state_.census.gaIODevices.push_back(tIODevice{QStringLiteral("ELAN"), 16, 9999, QStringLiteral("APL"), 9999});
        state_.identity.gsReleaseIssue = QString::fromLatin1(release);
    }

    // The prompter must exist before this is called, since the questions are asked during the
    // call.
    void run(const QStringList &lines) { modFBPRls::GetShelfCards(SectionIndex::fromBytes(Listing(lines)), state_, context_); }

    // The context writes its messages into this list. It is declared before context_ and is
    // therefore destroyed after it.
    QStringList errors_;
    LoadContext context_;
};

// The first six characters of a part code are the lookup key: KXDG16AA is found as KXDG16 and
// gives Digital, width 1 and 16 ports. The stored code is cut to eight characters, so "MVLC
// KXAN16AB", whose prefix is not removed, is kept as "MVLC KXA". KX4522BA takes its name from the
// DUMMY row instead of its own.
TEST_F(ShelfCardsTest, cardLines) {
    const struct {
        const char *name;
        Texts lines;
        // A card of width 2 also takes the next slot, which becomes "========" with width 0, even
        // if the listing repeats the same card there. If another card is listed there, both stay
        // and an error is recorded. In slot 15 there is no next slot, so the width is set to 1.
        Texts shelf1;
        Texts errors;
    } cases[] = {
        {"a listed card with its port capacity", {".IDCS 01", "CARD 00  => KXDG16AA"}, {"0 KXDG16AA|Digital|1|0|0|16"}, {}},
        {"a blank slot", {".IDCS 1", "CARD 02  =>"}, {"2 BLANK|Not Available|1|||0"}, {}},
        {"a blank slot with blanks after the arrow", {".IDCS 1", "CARD 02  =>   "}, {"2 BLANK|Not Available|1|||0"}, {}},
        {"part codes after the prefixes", {".IDCS 01", "CARD 04  => XDLC KXDG16AA", "CARD 05  => MVLS KXAN16AB", "CARD 06  => XUT KXAN16AB"},
         {"4 KXDG16AA|Digital|1|0|0|16", "5 KXAN16AB|Analogue|1|0|0|16", "6 KXAN16AB|Analogue|1|0|0|16"}, {}},
        {"MVLC is no prefix here, and a short part code stays", {".IDCS 01", "CARD 04  => MVLC KXAN16AB", "CARD 05  => XDLC KX12"},
         {"4 MVLC KXA|Not Available|1|||0", "5 XDLC KX1|Not Available|1|||0"}, {}},
        {"punctuation is blanked in the key only", {".IDCS 01", "CARD 03  => KXAN16/B extra"}, {"3 KXAN16/B|Analogue|1|0|0|16"}, {}},
        {"KX4522 other than AA is not looked up", {".IDCS 01", "CARD 01  => KX4522AA", "CARD 02  => KX4522BA"},
         {"1 KX4522AA|Waiting|1|||0", "2 KX4522BA|Dummy|1|||0"}, {}},
        {"VTG trunk rows give no port capacity; the first other row does",
         {".IDCS 01", "CARD 01  => KXRB47AA", "CARD 03  => KXMG32AA"},
         {"1 KXRB47AA|IP Trunk|2|||0", "2 ========|UNEQUIPPED|0|||0", "3 KXMG32AA|Not Available|1|0|0|32"}, {}},
        {"a Tal Vox server", {".IDCS 01", "CARD 08  => ***UUU"}, {"8 TALVOXSV|TAL VOX|2|||0", "9 ========|UNEQUIPPED|0|||0"}, {}},
        {"a dual-width card covers a slot holding the same card", {".IDCS 01", "CARD 10  => KXDW20AA", "CARD 11  => KXDW20AA"},
         {"10 KXDW20AA|Trunk|2|||0", "11 ========|UNEQUIPPED|0|||0"}, {}},
        {"a dual-width card before another card", {".IDCS 01", "CARD 06  => KXDW20AA", "CARD 07  => KXDG16AA"},
         {"6 KXDW20AA|Trunk|2|||0", "7 KXDG16AA|Digital|1|0|0|16"},
         {"ERROR: Unrecognized configuration: Dual Width card on slot 6 (Shelf # 1) must be followed by 1 FREE slot"}},
        {"a dual-width card in slot 15", {".IDCS 01", "CARD 15  => KXDW20AA"}, {"15 KXDW20AA|Trunk|1|||0"}, {}},
        {"an unusable shelf's cards change nothing", {".IDCS 03", "CARD 00  => KXDG16AA", ".IDCS 00", "CARD 01  => KXDG16AA"}, {}, {}},
        {"lines that are no card lines are passed over", {".IDCS 01", "  SLOT ID", "CARD 00  => KXDG16AA", "junk", "CARD 01  => KXAN16AB"},
         {"0 KXDG16AA|Digital|1|0|0|16", "1 KXAN16AB|Analogue|1|0|0|16"}, {}},
        {"the next section ends the listing", {".IDCS 02"}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        testsupport::ScriptedPrompter prompter;
        run(c.lines);
        EXPECT_EQ(FilledSlots(state_.census.gaIPEModules[1]), c.shelf1);
        // Shelves 0 and 3 are not usable, so cards listed under them must leave no trace.
        EXPECT_TRUE(FilledSlots(state_.census.gaIPEModules[3]).isEmpty());
        EXPECT_TRUE(FilledSlots(state_.census.gaIPEModules[0]).isEmpty());
        EXPECT_EQ(errors_, c.errors);
        // Without an ELAN device even the blank slots in these cases must raise no question.
        EXPECT_TRUE(prompter.asked().empty());
        EXPECT_TRUE(state_.control.gaAnswers.isEmpty());
    }
}

// A blank slot may hide a Tal Vox, which takes two slots. With slot 3 blank and the next card in
// 5, slot 4 is missing and the question covers 3 and 4; with the next card in 4 there is no gap
// and no question. Yes turns slot 3 into TALVOXSV and slot 4 into "========", and stops further
// Tal Vox questions; No leaves the blank slot as it was.
TEST_F(ShelfCardsTest, talVoxQuestions) {
    // The two wordings differ only in "in" and "on" and show which path asked: q1 for a gap before
    // a later card, q2 for a blank slot that is the last card line of its shelf. Slot 7 is asked
    // about only in the second way.
    const QString q1 = QStringLiteral("Is there a Tal Vox configured in slot %1 and %2 of Shelf #%3?");
    const QString q2 = QStringLiteral("Is there a Tal Vox configured on slot %1 and %2 of Shelf #%3?");
    const struct {
        const char *name;
        const char *release;  // nullptr: no ELAN device
        Texts lines;
        std::vector<std::pair<QString, Answer>> questions;
        // The name also differs by path. A Yes to q1 gives "TAL VOX", as in the IPE_CARDS row,
        // while a Yes to q2 gives "TAL-VOX" with a hyphen.
        Texts changed;  // slots of shelves 1 and 2 as "s/k CODE|NAME|width"
    } cases[] = {
        {"a gap after a blank slot, Yes", "25.40", {".IDCS 01", "CARD 03  =>", "CARD 05  => KXAN16AB"},
         {{q1.arg(3).arg(4).arg(1), Answer::Yes}}, {"1/3 TALVOXSV|TAL VOX|2", "1/4 ========|UNEQUIPPED|0", "1/5 KXAN16AB|Analogue|1"}},
        {"a gap after a blank slot, No", "24.00", {".IDCS 01", "CARD 03  =>", "CARD 09  => KXAN16AB"},
         {{q1.arg(3).arg(4).arg(1), Answer::No}}, {"1/3 BLANK|Not Available|1", "1/9 KXAN16AB|Analogue|1"}},
        {"no gap", "25.40", {".IDCS 01", "CARD 03  =>", "CARD 04  => KXAN16AB"}, {}, {"1/3 BLANK|Not Available|1", "1/4 KXAN16AB|Analogue|1"}},
        {"slot 7 is never asked about in a gap", "25.40", {".IDCS 01", "CARD 07  =>", "CARD 09  => KXAN16AB"}, {},
         {"1/7 BLANK|Not Available|1", "1/9 KXAN16AB|Analogue|1"}},
        {"slot 0 is never asked about", "25.40", {".IDCS 01", "CARD 00  =>", "CARD 02  => KXAN16AB", "CARD 03  => KXAN16AB"}, {},
         {"1/0 BLANK|Not Available|1", "1/2 KXAN16AB|Analogue|1", "1/3 KXAN16AB|Analogue|1"}},
        {"no ELAN link", nullptr, {".IDCS 01", "CARD 03  =>", "CARD 05  => KXAN16AB", "CARD 14  =>", ".IDCS 02"}, {},
         {"1/3 BLANK|Not Available|1", "1/5 KXAN16AB|Analogue|1", "1/14 BLANK|Not Available|1"}},
        {"a release before 24", "23.60", {".IDCS 01", "CARD 03  =>", "CARD 05  => KXAN16AB"}, {},
         {"1/3 BLANK|Not Available|1", "1/5 KXAN16AB|Analogue|1"}},
        {"a blank slot ending the shelf, Yes", "25.40", {".IDCS 01", "CARD 14  =>", ".IDCS 02", "CARD 00  => KXDG16AA"},
         {{q2.arg(14).arg(15).arg(1), Answer::Yes}}, {"1/14 TALVOXSV|TAL-VOX|2", "1/15 ========|UNEQUIPPED|0", "2/0 KXDG16AA|Digital|1"}},
        {"a blank slot 7 ending the listing, No", "25.40", {".IDCS 02", "CARD 07  =>"}, {{q2.arg(7).arg(8).arg(2), Answer::No}},
         {"2/7 BLANK|Not Available|1"}},
        {"a blank slot 15 ending the shelf", "25.40", {".IDCS 01", "CARD 15  =>", ".IDCS 02"}, {}, {"1/15 BLANK|Not Available|1"}},
        {"after one Yes no Tal Vox question comes again", "25.40",
         {".IDCS 01", "CARD 03  =>", "CARD 05  => KXAN16AB", "CARD 12  =>", ".IDCS 02", "CARD 02  =>", "CARD 06  => KXAN16AB"},
         {{q1.arg(3).arg(4).arg(1), Answer::Yes}},
         {"1/3 TALVOXSV|TAL VOX|2", "1/4 ========|UNEQUIPPED|0", "1/5 KXAN16AB|Analogue|1", "1/12 BLANK|Not Available|1",
          "2/2 BLANK|Not Available|1", "2/6 KXAN16AB|Analogue|1"}},
        {"a blank slot is forgotten when the next shelf begins", "25.40",
         {".IDCS 01", "CARD 00  => KXDG16AA", "CARD 05  =>", ".IDCS 02", "CARD 09  => KXDG16AA"},
         {{q2.arg(5).arg(6).arg(1), Answer::No}},
         {"1/0 KXDG16AA|Digital|1", "1/5 BLANK|Not Available|1", "2/9 KXDG16AA|Digital|1"}},
        {"a blank slot at the end of an unusable shelf is no gap either", "25.40",
         {".IDCS 01", "CARD 04  =>", "CARD 05  => KXDG16AA", "CARD 06  =>", ".IDCS 03", "CARD 00  => KXDG16AA", ".IDCS 02",
          "CARD 10  => KXDG16AA"},
         {{q2.arg(6).arg(7).arg(1), Answer::No}},
         {"1/4 BLANK|Not Available|1", "1/5 KXDG16AA|Digital|1", "1/6 BLANK|Not Available|1", "2/10 KXDG16AA|Digital|1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A null release leaves the census as reset() made it, with release 25.40 but no ELAN
        // device, so the missing device alone must keep the questions away.
        if (c.release)
            withElan(c.release);
        testsupport::ScriptedPrompter prompter;
        QStringList answers;
        for (const auto &[text, answer] : c.questions) {
            prompter.answer(answer, text);
            // Each question leaves two entries in gaAnswers: its text, then the answer as "=> YES"
            // or "=> NO".
            answers << text << (answer == Answer::Yes ? QStringLiteral("=> YES") : QStringLiteral("=> NO"));
        }
        run(c.lines);
        const auto messages = prompter.messages();
        // This must stop the test on a mismatch, because the loop below uses the message index to
        // read c.questions and would run past its end if too many were asked.
        ASSERT_EQ(messages.size(), c.questions.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].text, c.questions[i].first);
            EXPECT_EQ(messages[i].title, state_.env.gsAppTitle);
            EXPECT_EQ(messages[i].icon, platform::Icon::Question);
            EXPECT_EQ(messages[i].buttons, platform::Buttons::YesNo);
        }
        EXPECT_EQ(state_.control.gaAnswers, answers);
        QStringList changed;
        for (int s = 1; s <= 2; ++s)
            for (int k = 0; k < 16; ++k) {
                const tIPECard &card = state_.census.gaIPEModules[s].Cards[k];
                // The code alone is enough here: blank, Tal Vox and covered slots all carry
                // something other than UNEQUIPPED.
                if (card.CardCode != u"UNEQUIPPED")
                    changed << QStringLiteral("%1/%2 %3|%4|%5").arg(s).arg(k).arg(card.CardCode, card.CardName).arg(card.SlotsUsed);
            }
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(errors_.isEmpty());
    }
}

// Two cards need the user: KXRB57BA, which is replaced after a notice, and KXUY82, which can serve
// two purposes. No ELAN device is added, so these messages do not depend on one.
TEST_F(ShelfCardsTest, mediaGatewayCards) {
    // The \r is a line break inside the message, so "\ran" is a break followed by the word "an".
    // The comparison is exact, breaks included.
    const QString notice = QStringLiteral("Trelvane has detected a known hardware discrepancy with \ran unrecognized card (KXRB57BA) in slot 4 of "
                                          "Shelf#2.\rA Media Gateway card, KXRB47BA, will be substituted.");
    const QString question = QStringLiteral("Media Gateway card KXUY82 in slot 6 of Shelf#2\rcan support either a QVRAN or VTG ISDN Trunk "
                                            "application.\r\rIs this card a platform for QVRAN application ?");
    // For this question the recorded text is a shorter sentence than the one shown, whereas the
    // Tal Vox questions are recorded as asked.
    const QString recorded = QStringLiteral("Is Media Gateway card KXUY82 in slot 6 of Shelf#2 a QVRAN CARD ?");
    const struct {
        const char *name;
        Answer answer;
        // The substitute KXRB47BA has width 2, so slot 5 is covered in both cases. With Yes,
        // KXUY82AA keeps its own name and width 1. With No it becomes a KXRB47BA that covers slot
        // 7 as well, but keeps the 8 ports found for KXUY82.
        Texts cards;
        const char *answerText;
    } cases[] = {
        {"a QVRAN platform", Answer::Yes,
         {"4 KXRB47BA|IP Trunk|2|||0", "5 ========|UNEQUIPPED|0|||0", "6 KXUY82AA|Announcement|1|0|0|8"}, "=> YES"},
        {"a VTG trunk media gateway", Answer::No,
         {"4 KXRB47BA|IP Trunk|2|||0", "5 ========|UNEQUIPPED|0|||0", "6 KXRB47BA|IP Trunk|2|0|0|8", "7 ========|UNEQUIPPED|0|||0"}, "=> NO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        testsupport::ScriptedPrompter prompter;
        // The notice about slot 4 comes first and has only an OK button, but it needs a scripted
        // answer too.
        prompter.answer(Answer::OK, QStringLiteral("KXRB57BA"));
        prompter.answer(c.answer, QStringLiteral("KXUY82"));
        run({QStringLiteral(".IDCS 02"), QStringLiteral("CARD 04  => KXRB57BA"), QStringLiteral("CARD 06  => KXUY82AA")});
        const auto messages = prompter.messages();
        // Stops the test if a message is missing, since both are read by index below.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, notice);
        EXPECT_EQ(messages[0].title, state_.env.gsAppTitle);
        EXPECT_EQ(messages[0].icon, platform::Icon::Information);
        EXPECT_EQ(messages[0].buttons, platform::Buttons::OK);
        EXPECT_EQ(messages[1].text, question);
        EXPECT_EQ(messages[1].title, u"Media Gateway Card");
        EXPECT_EQ(messages[1].icon, platform::Icon::Question);
        EXPECT_EQ(messages[1].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(state_.control.gaAnswers,
                  (QStringList{QStringLiteral("Media Gateway card, KXRB47BA, substituted for KXRB57BA in slot 4 of Shelf#2."),
                               QStringLiteral("=> OK"), recorded, QString::fromLatin1(c.answerText)}));
        EXPECT_EQ(FilledSlots(state_.census.gaIPEModules[2]), c.cards);
    }
}

// Bad input ends the call with kError233 and a message that quotes the line as it stands in the
// listing. The limits are tried from outside: the census has controllers 0 to 3 and the listing
// names 9, and slot 16 is one past the last.
TEST_F(ShelfCardsTest, failuresNameTheLine) {
    const struct {
        const char *name;
        Texts lines;
        const char *text;
    } cases[] = {
        {"a controller beyond the table", {".IDCS 01", "CARD 00  => KXDG16AA", ".IDCS 09"},
         "Controller 9 is not in the controller listing - IDCS section, line \".IDCS 09\""},
        {"slot 16", {".IDCS 01", "CARD 16  => KXDG16AA"}, "Slot number 16 out of the range 0-15 - IDCS section, line \"CARD 16  => KXDG16AA\""},
        {"a card line without an arrow", {".IDCS 01", "CARD 03  KXDG16AA"}, "Card line without \"=>\" - IDCS section, line \"CARD 03  KXDG16AA\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        testsupport::ScriptedPrompter prompter;
        QString text;
        EXPECT_EQ(FailureOf([&] { run(c.lines); }, &text), kError233);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        expectClosed();
    }
}

TEST_F(ShelfCardsTest, missingSectionsAndMarker) {
    testsupport::ScriptedPrompter prompter;
    // There is an ".IDCS 01" line but no IDCS marker, so the call must look for the marker and not
    // for lines that resemble its content.
    const QByteArray noMarker = Prepared({QStringLiteral("***ISMEXTRACT##PERS***"), QStringLiteral(".IDCS 01"), QStringLiteral("~~~")});
    QString text;
    // reset() left both flags off, so the section is expected and its absence is a failure.
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetShelfCards(SectionIndex::fromBytes(noMarker), state_, context_); }, &text), kError233);
    EXPECT_EQ(text, u"***ISMEXTRACT##IDCS*** not found - unable to identify List of Card ID per controller");
    // Each pass sets exactly one of the two flags, which shows that either is enough by itself to
    // make the missing marker acceptable. The call stands outside FailureOf, so a failure here
    // would fail the test.
    for (const bool noSup : {true, false}) {
        state_.census.gbNoSup = noSup;
        state_.census.gbNoXpe = !noSup;
        modFBPRls::GetShelfCards(SectionIndex::fromBytes(noMarker), state_, context_);
    }
    // Neither the failed call nor the two skipped ones may have touched shelf 1, although the
    // extract names it.
    EXPECT_TRUE(FilledSlots(state_.census.gaIPEModules[1]).isEmpty());
    expectClosed();
}

}  // namespace
