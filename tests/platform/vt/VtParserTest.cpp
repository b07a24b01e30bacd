// The parser in front of libvterm: what it writes for the line's bytes, per emulation; and that
// whatever comes from the line, libvterm is handed only the canonical forms.
#include "platform/vt/VtParser.h"
#include "platform/vt/VtScreen.h"

#include "fuzz/VtInputCheck.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using platform::vt::VtParser;
using platform::vt::VtScreen;
namespace vt = platform::vt;

namespace {

// What the parser writes for libvterm (the pieces of the kind Terminal, joined); a reset shows as
// "<RIS>", a reply as "<reply ...>".
QByteArray Written(int emulation, const QList<QByteArray> &chunks) {
    VtParser parser;
    parser.setEmulation(emulation);
    QByteArray all;
    for (const QByteArray &chunk : chunks)
        for (const VtParser::Piece &piece : parser.parse(chunk)) {
            if (piece.kind == VtParser::Piece::Terminal)
                all += piece.bytes;
            else if (piece.kind == VtParser::Piece::Reset)
                all += "<RIS>";
            else
                all += "<reply " + piece.bytes + ">";
        }
    return all;
}

TEST(VtParser, writesEachSequenceInItsOneForm) {
    struct Case {
        const char *name;
        int emulation;
        QByteArray in;
        QByteArray out;
    };
    const std::vector<Case> cases = {
        {"text and controls", vt::kVt320Bits7, "AB\r\n\t\a\b", "AB\r\n\t\a\b"},
        {"other C0 controls are dropped", vt::kVt100, QByteArray("A\x00\x01\x05\x1c" "B", 6), "AB"},
        {"code page text", vt::kVt100, "\xe9\xa3", "\xc3\xa9\xc2\xa3"},
        {"leading zeros", vt::kVt100, "\x1b[007;0005H", "\x1b[7;5H"},
        {"defaults", vt::kVt100, "\x1b[;5H\x1b[5;H\x1b[H", "\x1b[;5H\x1b[5H\x1b[H"},
        {"unused parameters left out", vt::kVt100, "\x1b[3;4;5A\x1b[1;2;3r", "\x1b[3A\x1b[1;2r"},
        {"SGR keeps the attributes the terminal has", vt::kVt100, "\x1b[1;2;4;99;31;10m", "\x1b[1;4;31m"},
        {"SGR default is 0", vt::kVt100, "\x1b[;1m\x1b[m", "\x1b[0;1m\x1b[m"},
        {"SGR extended colours", vt::kVt100, "\x1b[38;5;196;48;2;1;2;3m", "\x1b[38;5;196;48;2;1;2;3m"},
        {"SGR colour out of range", vt::kVt100, "\x1b[38;5;256mA", "A"},
        {"SGR colour cut", vt::kVt100, "\x1b[1;38;5mA\x1b[38mB", "AB"},
        {"SGR of unknown attributes only", vt::kVt100, "\x1b[2;8mA", "A"},
        {"modes the terminal has", vt::kVt100, "\x1b[?1;1049;25h\x1b[4;20;2l\x1b[?1000hA", "\x1b[?1;25h\x1b[4;20lA"},
        {"erase values", vt::kVt100, "\x1b[2J\x1b[?1K\x1b[3JA", "\x1b[2J\x1b[?1KA"},
        {"status reports", vt::kVt100, "\x1b[5n\x1b[6n\x1b[?6n\x1b[7n\x1b[c\x1b[>c\x1b[1c", "\x1b[5n\x1b[6n\x1b[?6n\x1b[c\x1b[>c"},
        {"the screen's answers are no questions", vt::kVt100,
         "\x1b[>0;100;0c\x1b[>0;0c\x1b[0;0c\x1b[?1;2c\x1b[0n\x1b[3;5R\x1b[?3;5RA", "A"},
        {"the answers in 8 bits", vt::kVt320Bits8, "\x9b>0;100;0c\x9b?1;2c\x9b" "0n\x9b" "3;5RA", "A"},
        {"escapes", vt::kVt100, "\x1b" "7\x1b" "8\x1b=\x1b>\x1b" "D\x1b" "E\x1bH\x1bM", "\x1b" "7\x1b" "8\x1b=\x1b>\x1b" "D\x1b" "E\x1bH\x1bM"},
        {"character sets", vt::kVt100, "\x1b(0\x1b)B\x1b(A\x1b(Z\x1b*0\x0e\x0f", "\x1b(0\x1b)B\x1b(A\x0e\x0f"},
        {"unknown escapes", vt::kVt100, "\x1b#8\x1b G\x1bN\x1bnA", "A"},
        {"RIS is a reset", vt::kVt100, "A\x1b" "cB", "A<RIS>B"},
        {"REP is dropped", vt::kVt100, "A\x1b[5bB", "AB"},
        {"DECSTR, DECRQM, DECSCUSR, DECSLRM dropped", vt::kVt100, "\x1b[!p\x1b[?1$p\x1b[2 q\x1b[5sA", "A"},
        {"17 parameters", vt::kVt100, "A\x1b[" + QByteArray(16, ';') + "mB", "AB"},
        {"16 parameters", vt::kVt100, "\x1b[" + QByteArray(15, ';') + "1m", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1m"},
        {"9 digits", vt::kVt100, "\x1b[999999999G", "\x1b[999999999G"},
        {"10 digits", vt::kVt100, "A\x1b[1000000000GB", "AB"},
        {"sub-parameters", vt::kVt100, "A\x1b[4:3mB", "AB"},
        {"two intermediates", vt::kVt100, "A\x1b[1\"\"qB", "AB"},
        {"DECSCA", vt::kVt100, "\x1b[1\"q", "\x1b[1\"q"},
        {"controls inside a CSI act at once", vt::kVt100, "\x1b[2\r5H", "\r\x1b[25H"},
        {"ESC ends a CSI", vt::kVt100, "\x1b[3\x1b[1GZ", "\x1b[1GZ"},
        {"CAN and SUB end a CSI", vt::kVt100, "\x1b[3\x18" "A\x1b[2\x1a" "B", "AB"},
        {"OSC to BEL and to ST", vt::kVt100, "\x1b]0;title\aA\x1b]2;t\x1b\\B", "AB"},
        {"DCS dropped to ST", vt::kVt100, "\x1bP$qz\x1b\\A\x1bP1;2|x\r\ny\x1b\\B", "AB"},
        {"SOS PM APC dropped", vt::kVt100, "\x1bXa\x1b\\\x1b^b\x1b\\\x1b_c\x1b\\A", "A"},
        {"C1 in the 8-bit modes", vt::kVt320Bits8, "\x9b" "2J\x84\x85\x88\x8d\x90$qz\x9c" "A\x9d" "0;t\x9c" "B", "\x1b[2J\x1b" "D\x1b" "E\x1bH\x1bM" "AB"},
        {"C1 ignored in the 7-bit modes", vt::kVt320Bits7, "A\x9b" "2J\x90" "B", "A2JB"},
        {"high bytes inside a sequence", vt::kVt100, "\x1b\xff[1;\xa0" "2H", "\x1b[1;2H"},
        {"ESC SP [ is an escape", vt::kVt100, "\x1b [::m", "::m"},
        {"vTty caret form", vt::kVtty, "\x1b[A\x7f\x01", "^[[A^?^A"},
        {"vTty C1 code points shown as replacement", vt::kVtty, "\x81\x8d\x8f\x90\x9d\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xe2\x82\xac"},
        {"vt52 escapes", vt::kVt52, "\x1b" "A\x1bY\x20\x20\x1bY\x01\xff\x1b" "F\x1bZ\x0e", "\x1b[A\x1b[1;1H\x1b[1;224H\x1b(0<reply \x1b/Z>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Written(c.emulation, {c.in}), c.out) << c.name;
        // The same when the bytes arrive one at a time.
        QList<QByteArray> single;
        for (char ch : c.in)
            single << QByteArray(1, ch);
        EXPECT_EQ(Written(c.emulation, single), c.out) << c.name << " (byte by byte)";
    }
}

// Byte sequences from the line that harmed libvterm behind the earlier guard (a crash, an endless
// loop, reads before its tables, an abort in the sanitizer builds, a signed overflow). Each is
// read whole, in every emulation and wherever the chunks are cut: the screen lives on, shows what
// follows, answers nothing, and libvterm is handed only the canonical forms.
TEST(VtScreen, lineSequencesThatHarmedLibvtermAreReadWhole) {
    const QByteArray colons(17, ':');
    struct Case {
        QByteArray sequence;
        QString ansi;   // what the ANSI emulations show between "ABC" and "DEF"
    };
    const std::vector<Case> cases = {
        {"\x1b [" + colons + "m", QString::fromLatin1(colons + "m")},
        {"\x1b([" + colons + "m", QString::fromLatin1(colons + "m")},
        {"\x1b#[" + colons + "m", QString::fromLatin1(colons + "m")},
        {"\x1b  [" + colons + "m", QString::fromLatin1(colons + "m")},
        {"\x1b [5b", QStringLiteral("5b")},
        {"\x1bP$qz\x1b\\", QString()},
        {"\x1b[" + QByteArray(120, '9') + "G", QString()},
        {"\x1b[" + QByteArray(120, '9') + "m", QString()},
        {"\x8f\x8f\t", QString()},
    };
    for (const Case &c : cases) {
        const QByteArray stream = "ABC" + c.sequence + "DEF";
        for (int emulation = vt::kVtty; emulation <= vt::kVt320Bits8; ++emulation) {
            // First on the screen, with no character before it (REP repeated for ever so, and the
            // C1 code points went left of column 0).
            {
                VtScreen screen;
                screen.setEmulation(emulation);
                screen.setInputObserver([&](const QByteArray &block) {
                    EXPECT_EQ(fuzzsupport::CheckVtInput(emulation, block), std::string()) << block.toHex(' ').constData();
                });
                screen.write(c.sequence + "DEF");
                EXPECT_TRUE(screen.text().endsWith(QStringLiteral("DEF"))) << emulation << ": " << screen.text().toStdString();
                EXPECT_GE(screen.cursorColumn(), 3) << emulation;
            }
            for (qsizetype cut = 0; cut <= stream.size(); cut += (cut < 8 || cut > stream.size() - 8) ? 1 : 5) {
                VtScreen screen;
                screen.setEmulation(emulation);
                QByteArray handed;
                screen.setInputObserver([&](const QByteArray &block) {
                    const std::string fault = fuzzsupport::CheckVtInput(emulation, block);
                    EXPECT_EQ(fault, std::string()) << block.toHex(' ').constData();
                    handed += block;
                });
                QSignalSpy typed(&screen, &VtScreen::typed);
                screen.write(stream.left(cut));
                screen.write(stream.mid(cut));
                screen.write("\r\nGHI");
                const std::string name = QStringLiteral("emulation %1, %2, cut at %3")
                                             .arg(emulation).arg(QString::fromLatin1(c.sequence.toHex(' ').left(40))).arg(cut)
                                             .toStdString();
                EXPECT_EQ(typed.count(), 0) << name;
                EXPECT_TRUE(screen.text().endsWith(QStringLiteral("DEF\r\nGHI"))) << name << ": " << screen.text().toStdString();
                if (emulation == vt::kVtty && c.sequence.startsWith('\x8f')) {
                    EXPECT_EQ(screen.rowText(0), QStringLiteral(u"ABC\ufffd\ufffd   DEF")) << name;
                }
                if (emulation >= vt::kVt100 && !c.sequence.startsWith('\x8f')) {
                    EXPECT_EQ(screen.rowText(0), QStringLiteral("ABC") + c.ansi + QStringLiteral("DEF")) << name;
                    EXPECT_FALSE(screen.cell(0, 3).bold) << name;
                }
            }
        }
    }
}

// In vTty the code page's C1 code points (bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D) moved libvterm's
// cursor left past column 0, and a TAB then read before its tab-stop table. They show as one
// replacement character each.
TEST(VtScreen, vttyShowsControlCodePointsAsOneCharacterEach) {
    VtScreen screen;
    screen.setEmulation(vt::kVtty);
    screen.write("\x81\x8d\x8f\x90\x9d\tX");
    EXPECT_EQ(screen.rowText(0), QStringLiteral(u"\ufffd\ufffd\ufffd\ufffd\ufffd   X"));
    EXPECT_EQ(screen.cursorColumn(), 9);

    VtScreen flood(24, 80, 10);
    flood.setEmulation(vt::kVtty);
    flood.write(QByteArray(2000000, '\x8f') + "\tEND");
    EXPECT_TRUE(flood.text().endsWith(QStringLiteral("END"))) << flood.text().right(20).toStdString();
    EXPECT_TRUE(flood.rowText(0).startsWith(QChar(0xfffd)));
    EXPECT_EQ(flood.scrollback().size(), 10u);
}

// RIS from the line resets the terminal and sets its own tab stops again.
TEST(VtScreen, resetFromTheLineKeepsTheTerminalsTabStops) {
    VtScreen wide(24, 132);
    wide.write("AB\x1b" "c\x1b[1;74H\tX");
    EXPECT_EQ(wide.cursorColumn(), 82);
    EXPECT_EQ(wide.rowText(0).indexOf(QLatin1Char('X')), 81);
    // A sequence cut after the reset goes on in the next chunk.
    wide.write("\x1b" "c\x1b[");
    wide.write("5GY");
    EXPECT_EQ(wide.rowText(0), QStringLiteral("    Y"));
}

// Whatever arrives, in any emulation and cut anywhere, libvterm is handed only the canonical
// forms, the screen goes on, and what it answered, echoed back, asks nothing. Random streams
// biased to the bytes of escape sequences.
TEST(VtScreen, randomStreamsHandLibvtermOnlyTheCanonicalForms) {
    std::mt19937 random(20261215);
    static const char kBytes[] = "\x1b\x1b\x1b[[]P;;;:0123456789?>!\" $#()*+ABHJKZhlmnqrsbcz\\\x07\x18\x1a\r\n\t"
                                 "\x00\x90\x9b\x9c\x9d\x8f\x81\xff\xa0";
    const QByteArray alphabet(kBytes, sizeof(kBytes) - 1);
    // The questions the screen answers, whole now and then.
    static const char *const kQuestions[] = {"\x1b[c", "\x1b[0c", "\x1b[>c", "\x1b[5n", "\x1b[6n", "\x1b[?6n", "\x1bZ", "\x9b>c", "\x9b" "c"};
    for (int round = 0; round < 300; ++round) {
        const int emulation = round % 7;
        VtScreen screen(24, 80, 20);
        screen.setEmulation(emulation);
        int faults = 0;
        screen.setInputObserver([&](const QByteArray &block) {
            if (!fuzzsupport::CheckVtInput(emulation, block).empty() && faults++ == 0)
                ADD_FAILURE() << "emulation " << emulation << ": " << fuzzsupport::CheckVtInput(emulation, block) << " in "
                              << block.toHex(' ').constData();
        });
        QByteArray answers;
        int echoAnswered = -1;
        QObject::connect(&screen, &VtScreen::typed, [&](const QByteArray &bytes) {
            if (echoAnswered < 0)
                answers += bytes;
            else
                ++echoAnswered;
        });
        QByteArray stream;
        const int length = 50 + static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            if (random() % 40 == 0)
                stream += kQuestions[random() % std::size(kQuestions)];
            stream += alphabet.at(static_cast<qsizetype>(random() % static_cast<unsigned>(alphabet.size())));
        }
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype chunk = 1 + static_cast<qsizetype>(random() % 16);
            screen.write(stream.mid(at, chunk));
            at += chunk;
        }
        screen.write("\x18\x1b\\\r\nEND");
        EXPECT_TRUE(screen.text().contains(QStringLiteral("END"))) << emulation;
        // Its answers, echoed by the host, are no questions.
        echoAnswered = 0;
        screen.write(answers);
        EXPECT_EQ(echoAnswered, 0) << emulation << ": " << answers.toHex(' ').constData();
    }
}

// The fuzz targets' check itself: it refuses what libvterm must not be handed.
TEST(VtInputCheck, refusesWhatLibvtermMustNotSee) {
    struct Case {
        int emulation;
        QByteArray block;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {vt::kVt100, "AB\r\n\x1b[1;2H\x1b[?25l\x1b[0;1;38;5;9m\x1b(0\x1b" "7\xc3\xa9", true},
        {vt::kVt100, "\x1b [" + QByteArray(17, ':') + "m", false},
        {vt::kVt100, "\x1b[::m", false},
        {vt::kVt100, "\x1b[5b", false},
        {vt::kVt100, "\x1bP$qz\x1b\\", false},
        {vt::kVt100, "\x1b[" + QByteArray(10, '9') + "m", false},
        {vt::kVt100, "\x1b[" + QByteArray(16, ';') + "1m", false},
        {vt::kVt100, "\x1b[38;5m", false},
        {vt::kVt100, "\x1b[1;", false},
        {vt::kVt100, "\x1b", false},
        {vt::kVt100, "\xc2\x8f", false},
        {vt::kVt100, "\xc0\xaf", false},
        {vt::kVt100, QByteArray(1, '\0'), false},
        {vt::kVt100, QByteArray(5000, 'A'), false},
        {vt::kVtty, "^[[A\t", true},
        {vt::kVtty, "\x1b[A", false},
        {vt::kVtty, "\x0e", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fuzzsupport::CheckVtInput(c.emulation, c.block).empty(), c.allowed) << c.block.toHex(' ').constData();
}

}  // namespace
