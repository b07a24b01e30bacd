// The LOG generator's own guarantees: the raw capture has the byte form the terminal leaves, each
// noise option leaves its trace in it, every marker of the prepared form stands once and in place,
// and the printouts of a description agree with each other where readers compare them.
#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace loggen {
namespace {

QStringList Lines(const QByteArray &bytes) {
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
}

int CountLoneCr(const QByteArray &b) {
    int n = 0;
    for (qsizetype i = 0; i < b.size(); ++i)
        n += b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n');
    return n;
}

int CountLoneLf(const QByteArray &b) {
    int n = 0;
    for (qsizetype i = 0; i < b.size(); ++i)
        n += b[i] == '\n' && (i == 0 || b[i - 1] != '\r');
    return n;
}

TEST(LogGenerator, rawCaptureHasTheTerminalsByteForm) {
    for (const SystemDescription &system : {SmallSystem(), LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        const QByteArray raw = RawBytes(BuildCapture(system));
        // A full LOG file: the load request takes anything of 5500 bytes or less for a short capture.
        EXPECT_GT(raw.size(), 5500);
        // The header's count bytes, the banner, and the lone CR the closing pass leaves between
        // the first two header records and between the last two trailer records.
        EXPECT_TRUE(raw.startsWith(QByteArrayLiteral("\x08V\r\n~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Tue 5 Dec 2006 at  14:29:58")));
        EXPECT_TRUE(raw.contains("~~~~~Ref: 05122006142958\r\n\r~~~~~~~~~Site Location: France\r\n"));
        EXPECT_TRUE(raw.contains(">\x08>\r\n"));
        EXPECT_TRUE(raw.endsWith("00:11:09\r\n\r~~~~~~~~~Trelvane v6.1.4~~~~~~~~~                            9600 bauds\r\n"));
        EXPECT_EQ(CountLoneCr(raw), 2);
        EXPECT_EQ(CountLoneLf(raw), 0);
        for (const char c : raw) {
            const auto u = static_cast<unsigned char>(c);
            ASSERT_TRUE(u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126)) << "byte " << int(u);
        }
    }
}

TEST(LogGenerator, eachNoiseKindLeavesItsTrace) {
    const Capture capture = BuildCapture(LargeSystem());
    const QByteArray plain = RawBytes(capture);
    struct Case {
        const char *name;
        bool Noise::*member;
        std::function<bool(const QByteArray &)> trace;
    };
    const Case cases[] = {
        {"page", &Noise::pageHeaders, [](const QByteArray &b) { return b.contains("\r\nPAGE 0") && b.contains("   PAGE   7   "); }},
        {"patch", &Noise::patchMessages,
         [](const QByteArray &b) { return b.contains("PATCH 1234 INSERTED") && b.contains("PATCH 0815 REMOVED"); }},
        {"timer", &Noise::timerMessages, [](const QByteArray &b) { return b.contains("\r\nTIM101 "); }},
        {"bug", &Noise::bugMessages, [](const QByteArray &b) { return b.contains("\r\nBUG4001 "); }},
        {"idle", &Noise::idleDisplay, [](const QByteArray &b) { return b.contains("\r\nIDLE_SET_DISPLAY"); }},
        {"blank", &Noise::blankLines, [](const QByteArray &b) { return b.contains("\r\n\r\n     \r\n"); }},
        {"tab", &Noise::tabs, [](const QByteArray &b) { return b.contains('\t') && b.contains('\x89'); }},
        {"high", &Noise::highBytes,
         [](const QByteArray &b) { return std::any_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) > 160; }); }},
        {"control", &Noise::controlBytes, [](const QByteArray &b) { return b.contains(QByteArray("\x07\x00\x1b", 3)); }},
        {"lf", &Noise::loneLf, [](const QByteArray &b) { return CountLoneLf(b) > 0; }},
        {"cr", &Noise::loneCr, [](const QByteArray &b) { return CountLoneCr(b) > 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Noise noise;
        noise.*c.member = true;
        noise.every = 4;
        const QByteArray raw = RawBytes(capture, noise);
        EXPECT_FALSE(c.trace(plain));
        EXPECT_TRUE(c.trace(raw));
        // The header and the trailer keep their own byte form.
        EXPECT_TRUE(raw.startsWith(plain.left(plain.indexOf("Site Location"))));
        EXPECT_TRUE(raw.endsWith(plain.mid(plain.lastIndexOf("~~~~~~~~~Trelvane"))));
    }
}

TEST(LogGenerator, preparedFormHoldsEveryMarkerOnceBeforeItsCommandLine) {
    struct Case {
        SystemDescription system;
        QStringList beforeLastLine;  // markers whose printout the system does not have
    };
    const Case cases[] = {{SmallSystem(), {QStringLiteral("SUP"), QStringLiteral("XPE")}}, {LargeSystem(), {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system.typeName.toStdString());
        const Capture capture = BuildCapture(c.system);
        const QStringList lines = Lines(PreparedBytes(capture));
        ASSERT_EQ(lines.last(), QString());  // every line ends with CR LF
        EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("***ISMEXTRACT##"));
        for (const QString &tag : MarkerTags(c.system.small)) {
            const QString marker = QStringLiteral("***ISMEXTRACT##%1***").arg(tag);
            EXPECT_EQ(lines.count(marker), 1) << tag.toStdString();
            const qsizetype at = lines.indexOf(marker);
            QString next = lines.value(at + 1);
            // Markers that share a line stand one after the other in insertion order.
            for (qsizetype i = at + 1; next.startsWith(QLatin1String("***ISMEXTRACT")); ++i)
                next = lines.value(i + 1);
            if (c.beforeLastLine.contains(tag)) {
                EXPECT_TRUE(next.endsWith(QLatin1String("9600 bauds"))) << tag.toStdString();
            } else if (tag == QLatin1String("LST") && !c.system.hasPhantomLoops()) {
                EXPECT_EQ(next, QStringLiteral("REQ  END"));  // no phantom loops: no set list
            } else if (tag == QLatin1String("CEQU")) {
                EXPECT_EQ(next, QStringLiteral("CEQU"));
            } else {
                EXPECT_TRUE(next.contains(QRegularExpression(QStringLiteral("^(>LD 32|LD 2|REQ  |TYPE )"))))
                    << tag.toStdString() << ": " << next.toStdString();
            }
        }
        // The cleaned form is the prepared form without its marker lines.
        QStringList cleaned = lines;
        cleaned.removeIf([](const QString &l) { return l.startsWith(QLatin1String("***ISMEXTRACT##")); });
        EXPECT_EQ(Lines(CleanedBytes(capture)), cleaned);
    }
}

// Readers compare figures across printouts; a description edited carelessly must still print
// agreeing ones.
TEST(LogGenerator, printoutsAgreeWithEachOther) {
    for (const SystemDescription &system : {SmallSystem(), LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        const QStringList lines = Lines(CleanedBytes(BuildCapture(system)));
        // Every card with unused units is a card IDC2 or IDCS reports, so IDC1 answers with its
        // code, or with nothing for the blank slots the census samples carry units on.
        const qsizetype idc1 = lines.indexOf(QStringLiteral(">LD 32"));
        ASSERT_GE(idc1, 0);
        int cards = 0;
        for (qsizetype i = idc1 + 1; lines[i] != QLatin1String(".*****"); i += 2) {
            if (lines[i] == QLatin1String(".IDC "))
                break;
            const bool blank = lines[i + 1] == QLatin1String("   =>") &&
                               (lines[i] == QLatin1String(".IDC 010") || lines[i] == QLatin1String(".IDC 016 0 05"));
            EXPECT_TRUE(blank || lines[i + 1].startsWith(QLatin1String("   => KX")) || lines[i + 1].startsWith(QLatin1String("   => XDLC KX")))
                << lines[i].toStdString();
            ++cards;
        }
        QSet<QString> unused500, unused2000;
        for (const Unit &u : system.unused500)
            unused500.insert(u.tn);
        for (const Unit &u : system.unused2000)
            unused2000.insert(u.tn);
        EXPECT_EQ(cards, unused500.size() + unused2000.size());
        // SLT rows add up, CNT rows add up.
        for (const QString &line : lines) {
            const QRegularExpressionMatch slt =
                QRegularExpression(QStringLiteral("^\\D+?\\s+(\\d+)    LEFT\\s+(\\d+)    USED\\s+(\\d+) $")).match(line);
            if (slt.hasMatch()) {
                EXPECT_EQ(slt.captured(2).toInt() + slt.captured(3).toInt(), slt.captured(1).toInt()) << line.toStdString();
            }
            if (line.mid(24, 3) == QLatin1String("CNT")) {
                const QStringList figures = line.mid(27).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                int sum = 0;
                for (qsizetype i = 1; i < figures.size(); ++i)
                    sum += figures[i].toInt();
                EXPECT_EQ(figures.value(0).toInt(), sum) << line.toStdString();
                EXPECT_EQ(line.size(), 87);
            }
        }
    }
    // The small system's free slots are the existing slots without a card or a loop.
    const SystemDescription small = SmallSystem();
    EXPECT_EQ(small.freeSlots(), (QVector<int>{5, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
}

TEST(LogGenerator, paddedSetListReachesTheSizeAsked) {
    SystemDescription large = LargeSystem();
    PadSetList(large, 1'000'000);
    const QByteArray raw = RawBytes(BuildCapture(large));
    EXPECT_GT(raw.size(), 950'000);
    EXPECT_LT(raw.size(), 1'100'000);
    // A small system's phantom superloop stands for its equivalent loops: no sets are put on it.
    SystemDescription small = SmallSystem();
    const qsizetype smallSets = small.sets.size();
    PadSetList(small, 1'000'000);
    EXPECT_EQ(small.sets.size(), smallSets);
}

// The card lists' variety: every console section holds TN lines, the set list both headings (the
// column heading again every third set), sets of 50 to 62 characters, and a small system a
// flagged TERM loop so that its list is printed; the TN label is an option.
TEST(LogGenerator, cardListVarietyFillsTheConsoleAndSetPrintouts) {
    for (SystemDescription system : {SmallSystem(), LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        AddCardListVariety(system);
        system.tnLabel = QStringLiteral("SETN");
        EXPECT_TRUE(system.hasPhantomLoops());
        const Capture capture = BuildCapture(system);
        QMap<QString, QStringList> blocks;
        for (const CaptureLine &line : capture.lines)
            blocks[line.block] << line.text;
        for (const char *tag : {"ATT", "6730", "7730", "PWR"}) {
            const QStringList lines = blocks.value(QString::fromLatin1(tag));
            EXPECT_GE(lines.filter(QRegularExpression(QStringLiteral("^SETN \\d{3} \\d \\d\\d \\d\\d$"))).size(), 1) << tag;
        }
        const QStringList lst = blocks.value(QStringLiteral("LST"));
        EXPECT_EQ(lst.filter(QStringLiteral("DATA NOT UPDATED SINCE")).size(), 1);
        EXPECT_EQ(lst.filter(QStringLiteral("TYPE   ACTIVE")).size(),
                  1 + (static_cast<int>(system.sets.size()) - 1) / system.setListHeadingEvery);
        int setLines = 0;
        for (const QString &line : lst) {
            if (!line.endsWith(QLatin1String("YES")))
                continue;
            ++setLines;
            EXPECT_GE(line.trimmed().size(), 50) << line.toStdString();
            EXPECT_LE(line.trimmed().size(), 62) << line.toStdString();
        }
        EXPECT_EQ(setLines, system.sets.size());
        EXPECT_EQ(lst.last(), QStringLiteral("NACT"));
    }
    // The defaults keep the label TN and a single heading.
    const SystemDescription large = LargeSystem();
    EXPECT_EQ(large.tnLabel, QStringLiteral("TN"));
    EXPECT_FALSE(large.setListDataHeading);
    EXPECT_EQ(large.setListHeadingEvery, 0);
}

TEST(LogGenerator, editsMakeFaultyVariants) {
    Capture capture = BuildCapture(LargeSystem());
    const qsizetype before = capture.lines.size();
    EXPECT_TRUE(OmitBlock(capture, QStringLiteral("LD97")));
    EXPECT_FALSE(OmitBlock(capture, QStringLiteral("LD97")));
    EXPECT_TRUE(OmitLines(capture, QStringLiteral("DATE"), QStringLiteral("TTAD")));
    EXPECT_TRUE(ReplaceLine(capture, QStringLiteral("CEQU"), QStringLiteral("CEQU"), QStringLiteral("MPED")));
    EXPECT_FALSE(ReplaceLine(capture, QStringLiteral("CEQU"), QStringLiteral("CEQU"), QStringLiteral("MPED")));
    EXPECT_EQ(capture.lines.size(), before - 5);
    EXPECT_TRUE(UsesMped(capture));
    const QStringList lines = Lines(PreparedBytes(capture, {QStringLiteral("CNT"), QString()}));
    EXPECT_FALSE(lines.contains(QStringLiteral("***ISMEXTRACT##CNT***")));
    EXPECT_FALSE(lines.contains(QStringLiteral("***ISMEXTRACT##")));
    EXPECT_EQ(lines[lines.indexOf(QStringLiteral("***ISMEXTRACT##CEQU***")) + 1], QStringLiteral("MPED"));
}

}  // namespace
}  // namespace loggen

namespace loggen {
namespace {

// The common-equipment, device and unit-list forms the census readers need, as printed.
TEST(LogGenerator, censusPrintoutForms) {
    const QStringList large = Lines(CleanedBytes(BuildCapture(LargeSystem())));
    for (const char *line : {"  TERM     000 004 008", "           P 012 N013 C 014", "  SUPL     016 020 024",
                             "  CONF     046 * 060", "  LINK     051  24   ESF", "  D2LI     056", "           058",
                             "ADAN     PRT HS 4", "  DES      LOBBY", "  CARD     03AB", "  USER     MTC SCH", "  BPS      AUTO",
                             "ADAN     SDI", "ADAN     AML 2", "UNIT TYPE 500 100 0 00 01 PHANTOM"})
        EXPECT_TRUE(large.contains(QString::fromLatin1(line))) << line;
    // The LINK line comes right after the digital-loop heading.
    EXPECT_EQ(large[large.indexOf(QStringLiteral("  DLOP     NUM  DCH  FRM")) + 1], QStringLiteral("  LINK     051  24   ESF"));

    const QStringList small = Lines(CleanedBytes(BuildCapture(SmallSystem())));
    EXPECT_TRUE(small.contains(QStringLiteral("  SUPL     P 100")));

    // The MPED form: the MPED line in place of the CEQU line, an ADAN block after it.
    SystemDescription mped = LargeSystem();
    UseMped(mped);
    const Capture capture = BuildCapture(mped);
    EXPECT_TRUE(UsesMped(capture));
    const QStringList lines = Lines(CleanedBytes(capture));
    EXPECT_FALSE(lines.contains(QStringLiteral("CEQU")));
    const qsizetype at = lines.indexOf(QStringLiteral("MPED"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], QStringLiteral("ADAN     SDI"));

    // The CFN faults and the phantom superloop number.
    SystemDescription faulty = SmallSystem();
    AddCfnFault(faulty, CfnFault::NoNumber, QStringLiteral("AML"));
    AddCfnFault(faulty, CfnFault::CardAlone);
    AddCfnFault(faulty, CfnFault::BpsAlone);
    AddCfnFault(faulty, CfnFault::EmptyUser);
    SetPhantomSuperloop(faulty, 108);
    const QStringList faults = Lines(CleanedBytes(BuildCapture(faulty)));
    for (const char *line : {"ADAN     AML", "  CDNO", "  BPS", "  USER", "  SUPL     P 108"})
        EXPECT_TRUE(faults.contains(QString::fromLatin1(line))) << line;
}

// The dialogue is what the captures are made of: the delivered samples are its bytes, and every
// echo line is the prompt followed by the answer (the date on one line aside).
TEST(LogGenerator, capturesComeFromTheDialogueWithTheSamplesBytes) {
    auto sample = [](const char *name) {
        QFile f(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(RawBytes(BuildCapture(SmallSystem())), sample("small-system.log"));
    EXPECT_EQ(RawBytes(BuildCapture(LargeSystem())), sample("large-system.log"));
    EXPECT_EQ(ShortLd22Capture(AtRelease(LargeSystem(), QStringLiteral("19.32"))), sample("short-release-19.log"));

    for (const SystemDescription &system : {SmallSystem(), LargeSystem()}) {
        const Dialogue d = BuildDialogue(system);
        ASSERT_FALSE(d.exchanges.isEmpty());
        EXPECT_EQ(d.exchanges.first().answer, QStringLiteral("LD 2"));
        for (const Exchange &e : d.exchanges) {
            if (e.answer != u"LD 2") {
                EXPECT_EQ(e.echo.text.trimmed(), (e.prompt + e.answer).trimmed());
            }
            EXPECT_FALSE(e.answer.contains(u'\r'));
        }
        // The capture's lines are the dialogue's, header and trailer around them.
        EXPECT_EQ(CaptureOf(d).lines.size(), BuildCapture(system).lines.size());
    }
}

TEST(LogGenerator, preExtractionCapturesAreTheirDialogues) {
    for (const SystemDescription &system : {SmallSystem(), LargeSystem()}) {
        SCOPED_TRACE(system.small ? "small" : "large");
        // The first: LD 22 ISS, its identity lines only.
        const QStringList pe1 = Lines(PreExtraction1(system));
        EXPECT_EQ(pe1.mid(0, 3), (QStringList{QStringLiteral(">LD 22"), QStringLiteral("REQ  ISS"),
                                              QStringLiteral("VERSION   ") + system.machineType + system.genericSuffix}));
        EXPECT_EQ(pe1.mid(pe1.size() - 3), (QStringList{QStringLiteral("REQ  ****"), QStringLiteral(">"), QString()}));
        // The second: each overlay's answer is typed after its prompt; the CEQU forms differ only in
        // the request and the heading line.
        const Dialogue pe2 = PreExtractionDialogue(system);
        QStringList answers;
        for (const Exchange &e : pe2.exchanges)
            answers << e.answer;
        EXPECT_EQ(answers.mid(0, 3), (QStringList{QStringLiteral("LD 22"), QStringLiteral("PRT"), QStringLiteral("PKG 370")}));
        EXPECT_EQ(answers.contains(QStringLiteral("LD 97")), !system.small);
        EXPECT_EQ(answers.contains(QStringLiteral("LIDL 1")), system.small);
        const QStringList cequ = Lines(PreExtractionBytes(system));
        const QStringList mped = Lines(PreExtractionBytes(system, PreExtractionCequ::Mped));
        ASSERT_EQ(cequ.size(), mped.size());
        int differ = 0;
        for (qsizetype k = 0; k < cequ.size(); ++k)
            differ += cequ[k] != mped[k];
        EXPECT_EQ(differ, 2);
        EXPECT_EQ(Lines(PreExtractionBytes(system, PreExtractionCequ::Neither)).size(), cequ.size() - 1);
    }
}

TEST(LogGenerator, shortLd22DialogueAnswersTheExtractionScript) {
    const Dialogue d = ShortLd22Dialogue(AtRelease(LargeSystem(), QStringLiteral("19.32")));
    QStringList answers;
    for (const Exchange &e : d.exchanges)
        answers << e.answer;
    // The script's commands in order, with the older capture's PRT requests between them.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("LD 22"), QStringLiteral("ISS"), QStringLiteral("TID"), QStringLiteral("PRT"),
                                    QStringLiteral("PKG"), QStringLiteral("PRT"), QStringLiteral("SLT"), QStringLiteral("PRT"),
                                    QStringLiteral("****")}));
    const QString text = QString::fromLatin1(ShortLd22Capture(AtRelease(LargeSystem(), QStringLiteral("19.32"))));
    EXPECT_FALSE(text.contains(QStringLiteral("REQ  TID")));
    EXPECT_TRUE(text.contains(QStringLiteral("SITE ID: 123456\r\nREQ  PRT\r\nTYPE PKG\r\n")));
}

TEST(LogGenerator, class33IsTheLargeSystemWithAClass33MachineType) {
    const SystemDescription c33 = Class33System();
    EXPECT_EQ(c33.machineType, QStringLiteral("25"));
    EXPECT_FALSE(c33.small);
    const QStringList large = Lines(RawBytes(BuildCapture(LargeSystem())));
    const QStringList mine = Lines(RawBytes(BuildCapture(c33)));
    ASSERT_EQ(mine.size(), large.size());
    QStringList differing;
    for (qsizetype k = 0; k < mine.size(); ++k)
        if (mine[k] != large[k])
            differing << mine[k];
    EXPECT_EQ(differing, QStringList{QStringLiteral("VERSION   2511")});
    SystemDescription byName;
    EXPECT_TRUE(SystemByName(QStringLiteral("class33"), &byName));
    EXPECT_EQ(byName.machineType, QStringLiteral("25"));
    EXPECT_FALSE(SystemByName(QStringLiteral("medium"), &byName));
}

}  // namespace
}  // namespace loggen
