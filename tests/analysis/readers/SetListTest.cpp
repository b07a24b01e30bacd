// The telephone list, the attendant consoles and the power data: when the list is read, the
// layout of its lines, the phantom loops, the TN lines of the consoles and the power data, the
// generated samples and the failures.
#include "analysis/SetList.h"

#include "analysis/census/PhantomLoops.h"
#include "analysis/logfile/SectionIndex.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"
#include "platform/vb/Strings.h"
#include "state/Census.h"
#include "state/LoadContext.h"
#include "state/SetsIsm.h"
#include "support/Fixtures.h"
#include "support/Failures.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::OpenDescriptors;

using analysis::SectionIndex;
using testsupport::FailureOf;

// The expected error numbers are derived from the component codes, so the tests follow a change of
// the numbering. A call that raises nothing leaves number 0 in Raised, which then fails the
// comparison with these.
const int kError223 = platform::ComponentError::numberOf(platform::comperr::kSetList);
const int kError220 = platform::ComponentError::numberOf(platform::comperr::kAttendantConsoles);
const int kError297 = platform::ComponentError::numberOf(platform::comperr::kPowerData);
// Shared by the failures of a line that can't be read as a telephone. The overflow, the missing
// section and the early end of the file carry other texts, so a test can tell from the description
// where reading stopped.
const QString kSetListData = QStringLiteral("Unrecognized data in List of telephones equipped\rPlease, check Sets List in LD 83");

// Turns lines into the bytes of a prepared file: one Latin-1 byte per character and CR LF after
// each line, the last one included.
QByteArray Prepared(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A set line as LD 83 prints it: designation, date, customer, TN, unit, type, then text up to the
// given length ("YES" when the length is 53).
QString SetLine(const QString &des, const QString &date, const QString &tn, const QString &unit, const QString &type,
                int length = 53) {
    // The fixed columns take 10 + 15 + 4 characters, then 8 for a TN such as "016 0 00", 1 blank,
    // 2 for the unit, 3 blanks, 4 for the type and 1 blank: 48 in all. leftJustified pads but
    // doesn't cut, so a five-character type such as "3904P" stays whole and the columns come to
    // 49.
    QString line = des.leftJustified(10) + date.leftJustified(15) + QStringLiteral("0   ") + tn + u' ' + unit +
                   QStringLiteral("   ") + type.leftJustified(4) + u' ';
    // The filler only lengthens a line; one that is already long enough stays as it is. With 48
    // characters in front, a length of 50 adds two fillers and 49 adds one, which lets the tests
    // sit exactly on the limits of 50 and 62 characters.
    while (line.size() < length)
        line += u'Y';
    return line;
}

// Keeps designation and date fixed, so a case varies just the parts that decide the result: the
// card TN, the unit and the type. The unit is passed apart from the TN, because telephones that
// differ only in the unit share one entry.
QString Set(const char *tn, const char *unit, const char *type = "2616") {
    return SetLine(QStringLiteral("DES00001"), QStringLiteral("12 DEC 2006"), QString::fromLatin1(tn),
                   QString::fromLatin1(unit), QString::fromLatin1(type));
}

// A prepared file whose LST section holds the lines between the page line and NACT.
QByteArray WithLst(const QStringList &lines, bool nact = true) {
    // The marker alone isn't enough for the list to be found; the reader also needs the line with
    // PAGE, after which the telephones start. The failure tests leave out one or the other.
    QStringList all{QStringLiteral("***ISMEXTRACT##LST***"), QStringLiteral("REQ  LST"), QStringLiteral("CUST 0"),
                    QStringLiteral("TELEPHONES EQUIPPED LIST                      PAGE 001")};
    all += lines;
    // Without NACT the next line is the END marker. It has 21 characters, fewer than the 50 a set
    // line needs, so the list ends in an error instead of running silently into the next section.
    if (nact)
        all << QStringLiteral("NACT");
    all << QStringLiteral("***ISMEXTRACT##END***") << QStringLiteral("REQ  END") << QStringLiteral("***ISMEXTRACT##")
        << QStringLiteral("~~~trailer");
    return Prepared(all);
}

// The console and power sections, each with its lines.
QByteArray WithLd20(const QStringList &att, const QStringList &r6730, const QStringList &r7730, const QStringList &pwr,
                    const QStringList &omit = {}) {
    // Builds the four printouts in the fixed order ATT, 6730, 7730, PWR. A section without lines
    // still gets its marker and its TYPE line, so "nothing configured" and "section missing"
    // remain different inputs.
    QStringList all{QStringLiteral(">LD 20")};
    const std::pair<QString, QStringList> sections[] = {
        {QStringLiteral("ATT"), att}, {QStringLiteral("6730"), r6730}, {QStringLiteral("7730"), r7730}, {QStringLiteral("PWR"), pwr}};
    for (const auto &[tag, lines] : sections) {
        all << QStringLiteral("REQ  PRT");
        // Omitting a tag drops just its marker; the TYPE line and the section's lines stay. They
        // then fall to the section before, which is how a 6730 console comes to be read under ATT
        // when the 6730 marker is omitted.
        if (!omit.contains(tag))
            all << QStringLiteral("***ISMEXTRACT##%1***").arg(tag);
        all << QStringLiteral("TYPE ") + tag;
        all += lines;
    }
    all << QStringLiteral("REQ  ****") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    return Prepared(all);
}

// A census with which the list is read: the SUPL loop flagged P is enough, and the unflagged TERM
// loop adds nothing. That flag only opens the list. Which telephones count as phantom is decided
// by the items passed in, so the default of no items sends them all to the table.
HardwareCensus PhantomCensus(QVariantList phantomLoops = {}) {
    HardwareCensus census;
    census.resetLogData();
    census.gaLoops = {tLoop{QStringLiteral("TERM"), QStringLiteral("000"), QStringLiteral(" ")},
                      tLoop{QStringLiteral("SUPL"), QStringLiteral("100"), QStringLiteral("P")}};
    census.gcolPhantomLoops = std::move(phantomLoops);
    return census;
}

// One expected table row. The count covers the units read for that card, and the type is the one
// of the card's first telephone in the list.
struct Entry {
    const char *tn;
    int count;
    const char *type;
};
using Entries = std::vector<Entry>;

// An empty expectation means a table of one entry with an empty Tn, not a table of size 0: that is
// how the table looks after a reset and when no telephone was entered. The size is asserted before
// indexing, since a shorter table would be read out of bounds. ASSERT leaves only this helper, so
// the caller goes on with its next checks.
void ExpectTable(const std::vector<tSetListEntry> &table, const Entries &expected) {
    if (expected.empty()) {
        ASSERT_EQ(table.size(), 1u);
        EXPECT_TRUE(table[0].Tn.isEmpty());
        return;
    }
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].Tn, QString::fromLatin1(expected[i].tn)) << i;
        EXPECT_EQ(table[i].SetCount, expected[i].count) << i;
        EXPECT_EQ(table[i].SetType, QString::fromLatin1(expected[i].type)) << i;
    }
}

// The error a call raises with its help topic.
struct Raised {
    int number = 0;
    QString description;
    int helpContext = 0;
};
template <typename F>
Raised RaisedBy(F &&call) {
    // Starts with number 0, which is also the result when the call raises nothing. Exceptions of
    // other kinds aren't caught here and fail the test by themselves.
    Raised r;
    try {
        // Handlers are tried in order, so the one that can read a help topic stands first. An
        // error caught by the second one is reported with topic 0.
        call();
    } catch (const platform::HelpError &e) {
        r = {e.number(), e.description(), e.helpContext()};
    } catch (const platform::Error &e) {
        r = {e.number(), e.description(), 0};
    }
    return r;
}

// Holds the state that the set list reader writes to. GoogleTest builds a new fixture for each
// test but not for each case in a loop, so the loops reset sets_ themselves. context_ isn't reset,
// which matters once a test has requested a cancel.
class SetListTest : public ::testing::Test {
protected:
    void SetUp() override { sets_.resetLogData(); }

    // Runs the reader on bytes in memory. The default suffix 11 is one for which the list is read,
    // provided the census holds a flagged terminal loop.
    void read(const QByteArray &prepared, const HardwareCensus &census, const QString &suffix = QStringLiteral("11")) {
        modFBPRls::GetSetList(SectionIndex::fromBytes(prepared), suffix, census, sets_, context_);
    }

    SetsIsm sets_;
    LoadContext context_;
};

// The list is read only when the suffix is not 21 and a terminal loop carries a phantom flag;
// otherwise the table stays empty and the counts keep their values, even without a LST section.
TEST_F(SetListTest, theListIsReadOnlyWithAFlaggedTerminalLoop) {
    struct Case {
        const char *name;
        const char *suffix;
        std::vector<std::pair<const char *, const char *>> loops;  // type, flag
        bool read;
    };
    const std::vector<Case> cases = {
        {"a TERM loop flagged P", "11", {{"TERM", "P"}}, true},
        {"TERD flagged N", "11", {{"XCT", "P"}, {"TERD", "N"}}, true},
        {"TERQ flagged C", "11", {{"TERQ", "C"}}, true},
        {"SUPL flagged P", "08", {{"SUPL", "P"}}, true},
        {"suffix 21", "21", {{"TERM", "P"}}, false},
        {"no loops", "11", {}, false},
        {"unflagged terminal loops", "11", {{"TERM", " "}, {"SUPL", " "}}, false},
        {"a virtual flag", "11", {{"SUPL", "V"}}, false},
        {"a phantom flag on another loop type", "11", {{"TDS", "P"}, {"CONF", "N"}}, false},
        {"lower-case flag", "11", {{"TERM", "p"}}, false},
    };
    const QByteArray withList = WithLst({Set("016 0 00", "00")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HardwareCensus census;
        census.resetLogData();
        for (const auto &[type, flag] : c.loops)
            census.gaLoops.push_back(tLoop{QString::fromLatin1(type), QStringLiteral("016"), QString::fromLatin1(flag)});
        // The phantom item is the number 16 while the list writes the loop as "016"; the two must
        // match by value for the telephone to be counted.
        census.gcolPhantomLoops = {16};
        sets_.resetLogData();
        // The counts start at different values other than 0, so a count that was cleared, swapped
        // or overwritten shows up, as does one changed when the list shouldn't be read.
        sets_.giAnalogPhantomPorts = 3;
        sets_.giDigitalPhantomPorts = 4;
        EXPECT_EQ(modFBPRls::ReadsSetList(QString::fromLatin1(c.suffix), census), c.read);
        read(withList, census, QString::fromLatin1(c.suffix));
        // The table is empty in both outcomes: either the list wasn't read, or its single
        // telephone is on phantom loop 16 and was counted instead. Whether the list was read shows
        // in the digital count, which goes from 4 to 5 for the type 2616.
        ExpectTable(sets_.gaSetList, {});
        EXPECT_EQ(sets_.giAnalogPhantomPorts, 3);
        EXPECT_EQ(sets_.giDigitalPhantomPorts, c.read ? 5 : 4) << "the telephone on phantom loop 16";
        // This input has no LST marker, so reading it would raise an error and fail the test. That
        // it passes shows that the decision is made before the section is looked for.
        if (!c.read)
            read(Prepared({QStringLiteral("***ISMEXTRACT##END***"), QStringLiteral("x")}), census,
                 QString::fromLatin1(c.suffix));
    }
}

// The layout of the list: headings, designations, dates, units and types.
TEST_F(SetListTest, linesGiveOneEntryPerCard) {
    const QString dec = QStringLiteral("12 DEC 2006");
    struct Case {
        const char *name;
        QStringList lines;
        Entries table;
    };
    // A card's entry is made by its first telephone with a unit up to 15, and later ones only
    // raise the count. In the first case units 03 and 07 give count 2 with type 2616, though the
    // second telephone is a 500; unit 16 adds nothing. In the second case card 016 0 00 keeps its
    // first place and its type 2616 when a 3904 follows on unit 15.
    const std::vector<Case> cases = {
        {"two units on one card, a unit above 15 not counted",
         {Set("004 0 01", "03", "2616"), Set("004 0 01", "07", "500"), Set("004 0 01", "16", "2008")},
         {{"004 0 01", 2, "2616"}}},
        {"cards in the order first met",
         {Set("016 0 00", "00"), Set("020 1 05", "00", "500"), Set("016 0 00", "15", "3904")},
         {{"016 0 00", 2, "2616"}, {"020 1 05", 1, "500"}}},
        {"unit 15 counts, unit 99 does not", {Set("016 0 00", "15"), Set("016 0 01", "99")}, {{"016 0 00", 1, "2616"}}},
        {"headings are passed over",
         {QStringLiteral("DES       DATE          CUST  TN            TYPE   ACTIVE"), Set("016 0 00", "00"),
          QStringLiteral("DATA NOT UPDATED SINCE 01 JAN 2006   CUST 0"), QStringLiteral("CUST ACT")},
         {{"016 0 00", 1, "2616"}}},
        {"NO DES and NO DATE",
         {SetLine(QStringLiteral("NO DES"), QStringLiteral("NO DATE"), QStringLiteral("012 0 03"), QStringLiteral("00"),
                  QStringLiteral("2616"))},
         {{"012 0 03", 1, "2616"}}},
        {"NO DES in lower case, directly followed by the date",
         {SetLine(QStringLiteral("no des"), dec, QStringLiteral("012 0 03"), QStringLiteral("00"), QStringLiteral("2616"))},
         {{"012 0 03", 1, "2616"}}},
        {"a date without a day number: three words dropped",
         {SetLine(QStringLiteral("DES1"), QStringLiteral("DEC 2006"), QStringLiteral("012 0 03"), QStringLiteral("00"),
                  QStringLiteral("2616"))},
         {{"012 0 03", 1, "2616"}}},
        {"the set type cut to four characters",
         {SetLine(QStringLiteral("D1"), dec, QStringLiteral("016 0 00"), QStringLiteral("00"), QStringLiteral("3904P"))},
         {{"016 0 00", 1, "3904"}}},
        {"50 and 62 characters are set lines",
         {SetLine(QStringLiteral("D1"), dec, QStringLiteral("016 0 00"), QStringLiteral("00"), QStringLiteral("2616"), 50),
          SetLine(QStringLiteral("D2"), dec, QStringLiteral("016 0 00"), QStringLiteral("01"), QStringLiteral("2616"), 62)},
         {{"016 0 00", 2, "2616"}}},
        {"blanks around a line are trimmed", {QStringLiteral("   ") + Set("016 0 00", "00") + QStringLiteral("    ")},
         {{"016 0 00", 1, "2616"}}},
        {"no telephones", {}, {}},
        {"only units above 15", {Set("016 0 00", "16")}, {}},
    };
    const HardwareCensus census = PhantomCensus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the test data itself: apart from the heading lines with CUST, each line must have
        // 50 to 62 characters once trimmed. Otherwise a case could fail for its length while
        // claiming to test the layout.
        for (const QString &line : c.lines)
            ASSERT_TRUE(line.contains(u"CUST") || (vb::Trim(line).size() >= 50 && vb::Trim(line).size() <= 62)) << line.toStdString();
        sets_.resetLogData();
        read(WithLst(c.lines), census);
        ExpectTable(sets_.gaSetList, c.table);
        // The census used here has no phantom items, so both counts must stay at 0 whatever the
        // loop of the telephone.
        EXPECT_EQ(sets_.giAnalogPhantomPorts, 0);
        EXPECT_EQ(sets_.giDigitalPhantomPorts, 0);
    }
}

// Telephones on phantom loops are left out of the table and counted by their type, once per
// matching item of the phantom loops.
TEST_F(SetListTest, phantomLoopsAreCountedNotEntered) {
    struct Case {
        const char *name;
        QVariantList phantoms;
        QStringList lines;
        Entries table;
        int analog;
        int digital;
    };
    // In the first case loop 100 is phantom: its 500 raises the analog count, its 2616 the digital
    // one, and the 500 on loop 016 becomes the single table entry. The type is analog when it
    // begins with 500, so 500A is analog and M500 is not. The items "100" and 12.0 match the loops
    // 100 and 012, which gives two digital telephones. Without items, loop 100 is entered like an
    // ordinary loop.
    const std::vector<Case> cases = {
        {"one phantom loop",
         {100},
         {Set("100 0 00", "00", "500"), Set("100 0 00", "01", "2616"), Set("016 0 00", "00", "500")},
         {{"016 0 00", 1, "500"}},
         1,
         1},
        {"500A is analog, M500 digital", {100}, {Set("100 0 00", "00", "500A"), Set("100 0 01", "00", "M500")}, {}, 1, 1},
        {"an item twice counts twice", {100, 100}, {Set("100 0 00", "00", "500")}, {}, 2, 0},
        {"items compare by value", {QStringLiteral("100"), 12.0}, {Set("100 0 00", "00"), Set("012 0 00", "00")}, {}, 0, 2},
        {"a unit above 15 is not counted", {100}, {Set("100 0 00", "16", "500")}, {}, 0, 0},
        {"no phantom loops", {}, {Set("100 0 00", "00", "500")}, {{"100 0 00", 1, "500"}}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sets_.resetLogData();
        sets_.giDigitalPhantomPorts = 0;
        read(WithLst(c.lines), PhantomCensus(c.phantoms));
        ExpectTable(sets_.gaSetList, c.table);
        EXPECT_EQ(sets_.giAnalogPhantomPorts, c.analog);
        EXPECT_EQ(sets_.giDigitalPhantomPorts, c.digital);
    }
    // The counts add to what they held.
    sets_.resetLogData();
    // Starting from 5, one analog telephone must give 6; a reader that assigned its own total
    // would leave 1.
    sets_.giAnalogPhantomPorts = 5;
    read(WithLst({Set("100 0 00", "00", "500")}), PhantomCensus({100}));
    EXPECT_EQ(sets_.giAnalogPhantomPorts, 6);
}

// A count past 32767 (telephones on one card, or on the phantom loops) is an overflow, raised at
// the line that makes it overflow: the lines after it are not read (here an unreadable one), and
// the table and the counts keep their values.
TEST_F(SetListTest, theFirstCountThatOverflowsStopsTheList) {
    // Cut to 49 characters, one below the shortest set line, so reaching this line raises the
    // error for unrecognized data.
    const QString unreadable = Set("016 0 00", "00").left(49);
    const QString overflow = platform::VbError::standardText(platform::vberr::kOverflow);
    struct Case {
        const char *name;
        QString set;
        int sets;
        QString description;
    };
    // The error number is 223 in all three cases, so the description tells which line stopped the
    // list. After 32767 telephones the unreadable line is reached and its text appears; with 32768
    // the overflow comes first and that line is never looked at. Loop 016 tests the count of a
    // card, loop 100 the phantom count.
    const std::vector<Case> cases = {
        {"32767 on a card are read", Set("016 0 00", "00"), 32767, kSetListData},
        {"the 32768th on a card overflows", Set("016 0 00", "00"), 32768, overflow},
        {"the 32768th on the phantom loop overflows", Set("100 0 00", "00", "500"), 32768, overflow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (int i = 0; i < c.sets; ++i)
            lines << c.set;
        lines << unreadable;
        sets_.resetLogData();
        const Raised r = RaisedBy([&] { read(WithLst(lines), PhantomCensus({100})); });
        EXPECT_EQ(r.number, kError223);
        EXPECT_EQ(r.description, c.description);
        // Even the case that read 32767 telephones correctly must leave table and counts as they
        // were. Results therefore have to be handed over only once the whole list has been read,
        // not while lines are being processed.
        ExpectTable(sets_.gaSetList, {});
        EXPECT_EQ(sets_.giAnalogPhantomPorts, 0);
    }
}

// Every failure is 223; the unreadable lines carry the help topic 36 and the table keeps its value.
TEST_F(SetListTest, failuresAreError223) {
    const QString notFound = QStringLiteral("***ISMEXTRACT##LST*** not found - unable to identify List of telephones equipped");
    const QString dec = QStringLiteral("12 DEC 2006");
    // Varies one part of an otherwise readable line, so the TN or the length under test is the
    // only possible cause of the failure.
    const auto line = [&](const char *tn, int length = 53) {
        return SetLine(QStringLiteral("D1"), dec, QString::fromLatin1(tn), QStringLiteral("00"), QStringLiteral("2616"), length);
    };
    struct Case {
        const char *name;
        QByteArray prepared;
        QString description;
        int helpContext;
    };
    // Three groups of failures. Lines that can't be read carry topic 36, also when a good
    // telephone came before them. A missing LST marker or PAGE line gives the same "not found"
    // text with topic 0, and a PAGE line elsewhere doesn't make up for the missing marker. A file
    // that ends right after the PAGE line gives the standard text for reading past the end.
    const std::vector<Case> cases = {
        {"49 characters", WithLst({line("016 0 00", 49)}), kSetListData, 36},
        {"63 characters", WithLst({line("016 0 00", 63)}), kSetListData, 36},
        {"a blank line", WithLst({line("016 0 00"), QStringLiteral("   ")}), kSetListData, 36},
        {"a loop that is no number", WithLst({line("A16 0 00")}), kSetListData, 36},
        {"a shelf that is no digit", WithLst({line("016 X 00")}), kSetListData, 36},
        {"a card that is no number", WithLst({line("016 0 XX")}), kSetListData, 36},
        {"a list without NACT runs into the next marker", WithLst({line("016 0 00")}, false), kSetListData, 36},
        {"no LST marker", Prepared({QStringLiteral("***ISMEXTRACT##END***"), QStringLiteral("PAGE"), QStringLiteral("x")}),
         notFound, 0},
        {"no PAGE line", Prepared({QStringLiteral("***ISMEXTRACT##LST***"), QStringLiteral("REQ  LST"), QStringLiteral("NACT")}),
         notFound, 0},
        {"the PAGE line last", Prepared({QStringLiteral("***ISMEXTRACT##LST***"), QStringLiteral("PAGE 001")}),
         platform::VbError::standardText(platform::vberr::kInputPastEndOfFile), 0},
    };
    // A real file is used here instead of bytes in memory, because the test also watches the open
    // descriptors. The directory has to outlive the loop; it is removed when dir is destroyed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, c.prepared);
        const SectionIndex index(path);
        sets_.resetLogData();
        // Counted after the index is built, so whatever the index itself keeps open is in both
        // numbers. An equal count afterwards shows that the failing call left no file open.
        const int before = OpenDescriptors();
        const Raised r = RaisedBy([&] {
            modFBPRls::GetSetList(index, QStringLiteral("11"), PhantomCensus({100}), sets_, context_);
        });
        EXPECT_EQ(r.number, kError223);
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.helpContext, c.helpContext);
        EXPECT_EQ(OpenDescriptors(), before);
        // The case with a blank line after a good telephone matters most here: the telephone
        // already read must not reach the table.
        ExpectTable(sets_.gaSetList, {});
    }
    // The silent cancel passes unchanged.
    context_.requestCancel();
    EXPECT_EQ(FailureOf([&] { read(WithLst({line("016 0 00")}), PhantomCensus()); }),
              platform::ComponentError::numberOf(platform::comperr::kCancel));
}

// TN lines: the label a word of its own, three fields each followed by a blank.
TEST(ConsoleTnTest, tnLinesAndTheirCardTns) {
    // The expectation has three states: a card TN, an empty text for a TN line without one
    // complete field, and nullopt for a line that isn't a TN line at all.
    struct Case {
        const char *line;
        std::optional<const char *> tn;
    };
    // A field counts only when a blank follows it. "TN   004 0 01 00" gives "004 0 01" because the
    // unit comes after the card, while "TN 004 0 01" ends at the card and gives just "004 0". Runs
    // of blanks between fields shrink to one. The label must open the line, in either case of
    // letters: TN and SETN are taken, ATTN, "TN:" and a TN after KEY are not.
    const std::vector<Case> cases = {
        {"TN   004 0 01 00", "004 0 01"},
        {"TN 004 0 01", "004 0"},
        {"  tn   016 0 00 15  ", "016 0 00"},
        {"SETN 016 0 00 14", "016 0 00"},
        {"TN 016   0    00    14 KEY 0", "016 0 00"},
        {"TN  01", ""},
        {"TN 1", std::nullopt},           // five characters
        {"TYPE TNB", std::nullopt},       // TN inside another word
        {"ATTN 016 0 00 15", std::nullopt},
        {"KEY 00 TN 016 0 00", std::nullopt},
        {"TYPE ATT", std::nullopt},
        {"TN:  016 0 00 15", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<QString> tn = modFBPRls::ConsoleTn(QString::fromLatin1(c.line));
        // Asserted, not just expected, because both optionals are dereferenced below; with only
        // one of them filled that would be undefined behaviour.
        ASSERT_EQ(tn.has_value(), c.tn.has_value());
        if (tn) {
            EXPECT_EQ(*tn, QString::fromLatin1(*c.tn));
        }
    }
}

// Consoles: one entry per TN line with the kind of its section; none gives one empty entry.
TEST(AttendantConsolesTest, consolesOfTheThreeKinds) {
    using Kinds = std::vector<std::pair<const char *, const char *>>;
    struct Case {
        const char *name;
        QStringList att, r6730, r7730;
        Kinds consoles;
    };
    // Entries are not merged: TN and SETN lines for the same card give two consoles. A card TN cut
    // short by the end of its line is still entered, as "004 0". The empty entry appears just when
    // no console was found, so a table with consoles has exactly as many entries as consoles.
    const std::vector<Case> cases = {
        {"none", {}, {}, {}, {{"", ""}}},
        {"one of each kind",
         {QStringLiteral("TN   016 0 00 15")},
         {QStringLiteral("TN   016 0 01 02")},
         {QStringLiteral("TN   020 1 05 00")},
         {{"016 0 00", "ATT"}, {"016 0 01", "6730"}, {"020 1 05", "7730"}}},
        {"several in one section, other lines skipped",
         {QStringLiteral("TN   016 0 00 15"), QStringLiteral("KEY 00 SCR 1234"), QStringLiteral("TYPE TNB"),
          QStringLiteral("SETN 016 0 00 14")},
         {},
         {},
         {{"016 0 00", "ATT"}, {"016 0 00", "ATT"}}},
        {"a TN line ending after the card", {}, {QStringLiteral("TN 004 0 01")}, {}, {{"004 0", "6730"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetsIsm sets;
        sets.resetLogData();
        // An entry from an earlier run, which must be gone afterwards: the reader replaces the
        // table and doesn't add to it.
        sets.gaConsoles = {tConsole{QStringLiteral("old"), QStringLiteral("ATT")}};
        modFBPRls::GetAttendantConsoles(SectionIndex::fromBytes(WithLd20(c.att, c.r6730, c.r7730, {})), sets);
        ASSERT_EQ(sets.gaConsoles.size(), c.consoles.size());
        for (size_t i = 0; i < c.consoles.size(); ++i) {
            EXPECT_EQ(sets.gaConsoles[i].Tn, QString::fromLatin1(c.consoles[i].first));
            EXPECT_EQ(sets.gaConsoles[i].ConsoleKind, QString::fromLatin1(c.consoles[i].second));
        }
    }
    // The file's last line is read.
    SetsIsm sets;
    // No marker or trailer follows the console, so the section ends with the file. The ATT and
    // 6730 markers are followed at once by the next marker; they are still needed, because a
    // missing one would raise 220.
    modFBPRls::GetAttendantConsoles(
        SectionIndex::fromBytes(Prepared({QStringLiteral("***ISMEXTRACT##ATT***"), QStringLiteral("***ISMEXTRACT##6730***"),
                                          QStringLiteral("***ISMEXTRACT##7730***"), QStringLiteral("TN   016 0 00 15")})),
        sets);
    ASSERT_EQ(sets.gaConsoles.size(), 1u);
    EXPECT_EQ(sets.gaConsoles[0].ConsoleKind, QStringLiteral("7730"));
}

// A missing console section is 220 naming it; the entries of the sections before it stay.
TEST(AttendantConsolesTest, aMissingSectionIsError220) {
    struct Case {
        const char *omit;
        QString description;
        size_t kept;  // entries before the spare one
    };
    // The number kept follows from the order ATT, 6730, 7730. Without ATT the first lookup fails
    // and nothing has been read. Without 6730 the ATT section takes in both TN lines before the
    // failure. Without 7730 both sections were read properly, one console each.
    const std::vector<Case> cases = {
        {"ATT", QStringLiteral("***ISMEXTRACT##ATT*** not found - unable to identify Attendant Consoles"), 0},
        // The ATT section then runs on over the 6730 printout.
        {"6730", QStringLiteral("***ISMEXTRACT##6730*** not found - unable to identify R6730 Consoles"), 2},
        {"7730", QStringLiteral("***ISMEXTRACT##7730*** not found - unable to identify R7730 Consoles"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.omit);
        SetsIsm sets;
        QString description;
        EXPECT_EQ(FailureOf(
                      [&] {
                          modFBPRls::GetAttendantConsoles(
                              SectionIndex::fromBytes(WithLd20({QStringLiteral("TN   016 0 00 15")},
                                                               {QStringLiteral("TN   016 0 01 02")}, {}, {},
                                                               {QString::fromLatin1(c.omit)})),
                              sets);
                      },
                      &description),
                  kError220);
        EXPECT_EQ(description, c.description);
        // Unlike the set list, the console table is changed by a call that fails: the entries read
        // so far stay, followed by one empty entry. Hence kept + 1, such as 3 when the 7730 marker
        // is missing.
        ASSERT_EQ(sets.gaConsoles.size(), c.kept + 1);
        // Comparing with a std::string compares the characters; two char pointers would be
        // compared by address. The kinds are checked where each console was read under its own
        // marker.
        if (c.omit == std::string("7730")) {
            EXPECT_EQ(sets.gaConsoles[0].ConsoleKind, QStringLiteral("ATT"));
            EXPECT_EQ(sets.gaConsoles[1].ConsoleKind, QStringLiteral("6730"));
        }
        EXPECT_TRUE(sets.gaConsoles.back().Tn.isEmpty());
    }
}

// Power data: the card TNs of the PWR section; a missing marker is 297.
TEST(PowerDataTest, powerDataCardTns) {
    struct Case {
        const char *name;
        QStringList lines;
        QStringList table;
    };
    // Power data follow the rules of the console lines: the card TN without its unit, as "016 0
    // 01" from "016 0 01 14", and a single empty text when there is none. STNDBY holds the letters
    // TN but isn't the label.
    const std::vector<Case> cases = {
        {"none", {}, {QString()}},
        {"two", {QStringLiteral("TN   016 0 01 14"), QStringLiteral("TN   020 0 05 13")},
         {QStringLiteral("016 0 01"), QStringLiteral("020 0 05")}},
        {"words holding TN are no TN lines", {QStringLiteral("TYPE TNB"), QStringLiteral("PWR STNDBY 1")}, {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetsIsm sets;
        // An old value again, to show that the table is replaced even when the section holds no TN
        // line.
        sets.gaPowerData = {QStringLiteral("old")};
        modFBPRls::GetPowerData(SectionIndex::fromBytes(WithLd20({}, {}, {}, c.lines)), sets);
        EXPECT_EQ(sets.gaPowerData, c.table);
    }
    SetsIsm sets;
    QString description;
    // The TYPE PWR line is still in the file here; the section is found by its marker alone.
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetPowerData(SectionIndex::fromBytes(WithLd20({}, {}, {}, {}, {QStringLiteral("PWR")})), sets); },
                        &description),
              kError297);
    EXPECT_EQ(description, QStringLiteral("***ISMEXTRACT##PWR*** not found - unable to identify Power Data"));
}

// The loop table and phantom loops of a description, as the census fills them (the phantom-loop
// step with the delivered PHANTOM_REF rows); the set list compares the items by their value.
HardwareCensus CensusOf(const loggen::SystemDescription &system) {
    HardwareCensus census;
    census.resetLogData();
    // Each loop becomes an entry of its own under the keyword of its line, with the number padded
    // to three digits (4 becomes "004") as in a TN. A loop without a flag gets a blank, the value
    // the unflagged loops have in the other tests.
    for (const loggen::CequLine &line : system.commonEquipment) {
        for (const loggen::LoopRef &ref : line.loops) {
            const QString flag = ref.flag.isNull() ? QStringLiteral(" ") : QString(ref.flag);
            census.gaLoops.push_back(tLoop{line.keyword, QStringLiteral("%1").arg(ref.loop, 3, 10, QLatin1Char('0')), flag});
        }
    }
    Environment env;
    env.gsMainDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/") + refdata::MainDbFile());
    modFBPRls::GetPhantomLoops(env, census.gcolPhantomLoops, census.gaLoops, census.giTermLoops, census.giSuperloopCount,
                               system.typeName, false);
    // The items are made plain integers, "016" becoming 16, since the samples test looks them up
    // with an int and shouldn't depend on how QVariant compares a text with a number.
    for (QVariant &item : census.gcolPhantomLoops)
        item = static_cast<int>(vb::Val(item.toString()));
    return census;
}

// A description with the card lists' variety, its TN lines labelled as given.
loggen::SystemDescription Varied(loggen::SystemDescription system, const QString &label) {
    loggen::AddCardListVariety(system);
    system.tnLabel = label;
    return system;
}

// Both samples, and both with the card lists' variety (consoles of three kinds, both headings,
// both date forms, a unit above 15, both set types on phantom loops), give the sets, consoles and
// power data of their descriptions.
TEST(SetListSamplesTest, generatedSamplesGiveTheirDescribedTables) {
    for (const loggen::SystemDescription &system :
         {loggen::SmallSystem(), loggen::LargeSystem(), Varied(loggen::SmallSystem(), QStringLiteral("TN")),
          Varied(loggen::LargeSystem(), QStringLiteral("SETN"))}) {
        SCOPED_TRACE(system.typeName.toStdString() + " " + std::to_string(system.sets.size()));
        const SectionIndex index = SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(system)));
        const HardwareCensus census = CensusOf(system);
        SetsIsm sets;
        sets.resetLogData();
        LoadContext context;
        modFBPRls::GetAttendantConsoles(index, sets);
        modFBPRls::GetPowerData(index, sets);
        modFBPRls::GetSetList(index, system.genericSuffix, census, sets, context);

        // What the description holds.
        QStringList cards;
        // The expected table is worked out from the description alone, without the reader's
        // results. The list of cards keeps the order in which they were first met, which a QMap,
        // sorted by key, would lose.
        QMap<QString, int> counts;
        QMap<QString, QString> types;
        int analog = 0;
        int digital = 0;
        for (const loggen::SetEntry &set : system.sets) {
            // This test has to come before the one for phantom loops: a unit above 15 is left out
            // of the table and of the phantom counts alike.
            if (set.unit > 15)
                continue;
            // The first three characters of the TN are the loop, so "016 0 00" gives 16.
            // contains() counts a telephone once, whereas the reader counts it once per matching
            // item; the two agree as long as no loop is listed twice in the census.
            if (census.gcolPhantomLoops.contains(set.tn.left(3).toInt())) {
                (set.type.startsWith(QLatin1String("500")) ? analog : digital) += 1;
                continue;
            }
            if (!cards.contains(set.tn)) {
                cards << set.tn;
                types[set.tn] = set.type.left(4);
            }
            counts[set.tn] += 1;
        }
        // Without phantom loops the list isn't read, so the table keeps its single empty entry
        // whatever telephones the description holds. With them the sizes are compared directly,
        // which needs at least one card outside the phantom loops, as an empty table would still
        // have one entry.
        if (system.hasPhantomLoops()) {
            ASSERT_EQ(sets.gaSetList.size(), static_cast<size_t>(cards.size()));
            for (qsizetype i = 0; i < cards.size(); ++i) {
                EXPECT_EQ(sets.gaSetList[i].Tn, cards[i]);
                EXPECT_EQ(sets.gaSetList[i].SetCount, counts[cards[i]]);
                EXPECT_EQ(sets.gaSetList[i].SetType, types[cards[i]]);
            }
            // Guards the samples: if a description no longer had both kinds of telephone on
            // phantom loops, the comparison of the counts below would pass without testing much.
            EXPECT_GT(analog, 0);
            EXPECT_GT(digital, 0);
        } else {
            ExpectTable(sets.gaSetList, {});
            EXPECT_EQ(analog + digital, 0);
        }
        EXPECT_EQ(sets.giAnalogPhantomPorts, analog);
        EXPECT_EQ(sets.giDigitalPhantomPorts, digital);

        std::vector<std::pair<QString, QString>> consoles;
        // The order ATT, 6730, 7730 is the order in which the reader fills the table. The first
        // eight characters are the card TN, so "016 0 00 15" is expected as "016 0 00". A
        // description without consoles would not fit this comparison, because the reader then
        // gives one empty entry.
        for (const auto &[tns, kind] : {std::pair{system.attendantTns, QStringLiteral("ATT")},
                                        std::pair{system.tns6730, QStringLiteral("6730")},
                                        std::pair{system.tns7730, QStringLiteral("7730")}})
            for (const QString &tn : tns)
                consoles.emplace_back(tn.left(8), kind);
        ASSERT_EQ(sets.gaConsoles.size(), consoles.size());
        for (size_t i = 0; i < consoles.size(); ++i) {
            EXPECT_EQ(sets.gaConsoles[i].Tn, consoles[i].first);
            EXPECT_EQ(sets.gaConsoles[i].ConsoleKind, consoles[i].second);
        }
        QStringList power;
        for (const QString &tn : system.powerTns)
            power << tn.left(8);
        // Compares order and length as well as the texts. As with the consoles, the description
        // must hold at least one power TN, since the reader gives one empty text for none.
        EXPECT_EQ(sets.gaPowerData, power);
        // Reading a sound list must record nothing in the load context. Only the set list reader
        // receives it, so this says nothing about the console and power readers.
        EXPECT_TRUE(context.errors().isEmpty());
    }
}

}  // namespace
