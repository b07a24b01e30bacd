// The screen model: byte streams in, screen text out, per emulation; keys out per emulation.
#include "platform/vt/VtScreen.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::vt::VtScreen;
namespace vt = platform::vt;

namespace {

struct StreamCase {
    const char *name;
    int emulation;
    QList<QByteArray> chunks;   // written one after the other
    QString text;               // the screen text afterwards
    int cursorRow;
    int cursorColumn;
};

TEST(VtScreen, byteStreamsGiveScreenText) {
    const std::vector<StreamCase> cases = {
        {"plain lines", vt::kVt320Bits7, {"LD 22\r\nREQ "}, QStringLiteral("LD 22\r\nREQ"), 1, 4},
        {"cursor position", vt::kVt100, {"\x1b[3;5HX"}, QStringLiteral("\r\n\r\n    X"), 2, 5},
        {"cursor up and back", vt::kVt220Bits7, {"AB\r\nCD\x1b[A\x1b[2DZ"}, QStringLiteral("ZB\r\nCD"), 0, 1},
        {"erase screen", vt::kVt320Bits7, {"ABC\r\nDEF\x1b[2J"}, QString(), 1, 3},
        {"erase to end of line", vt::kVt320Bits7, {"ABCDEF\x1b[1;3H\x1b[K"}, QStringLiteral("AB"), 0, 2},
        {"tab stops", vt::kVt320Bits7, {"\tA\tB"}, QStringLiteral("        A       B"), 0, 17},
        {"C1 CSI in 8-bit mode", vt::kVt320Bits8, {"ABC\x9b" "2J"}, QString(), 0, 3},
        {"C1 CSI dropped in 7-bit mode", vt::kVt320Bits7, {"ABC\x9b" "2J"}, QStringLiteral("ABC2J"), 0, 5},
        {"C1 NEL in vt220 8-bit", vt::kVt220Bits8, {"AB\x85" "C"}, QStringLiteral("AB\r\nC"), 1, 1},
        {"vTty interprets nothing", vt::kVtty, {"\x1b[2JA\x01"}, QStringLiteral("^[[2JA^A"), 0, 8},
        {"vTty keeps CR LF", vt::kVtty, {"AB\r\nC"}, QStringLiteral("AB\r\nC"), 1, 1},
        {"code page characters", vt::kVt100, {"caf\xe9 \xa3"}, QStringLiteral(u"caf\u00e9 \u00a3"), 0, 6},
        {"CSI split over two arrivals", vt::kVt320Bits7, {"ABC\x1b[", "1;2HZ"}, QStringLiteral("AZC"), 0, 2},
        {"vt52 cursor address", vt::kVt52, {"\x1bY\x22\x25X"}, QStringLiteral("\r\n\r\n     X"), 2, 6},
        {"vt52 escape split over arrivals", vt::kVt52, {"\x1bY", "\x21", "\x22" "X"}, QStringLiteral("\r\n  X"), 1, 3},
        {"vt52 erase line and home", vt::kVt52, {"ABC\x1b" "D\x1bK\x1bHZ"}, QStringLiteral("ZB"), 0, 1},
    };
    for (const StreamCase &c : cases) {
        VtScreen screen;
        screen.setEmulation(c.emulation);
        for (const QByteArray &chunk : c.chunks)
            screen.write(chunk);
        EXPECT_EQ(screen.text(), c.text) << c.name;
        EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.name;
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << c.name;
    }
}

TEST(VtScreen, cursorCanBeHiddenAndShown) {
    VtScreen screen;
    EXPECT_TRUE(screen.cursorVisible());
    screen.write("\x1b[?25l");
    EXPECT_FALSE(screen.cursorVisible());
    screen.write("\x1b[?25h");
    EXPECT_TRUE(screen.cursorVisible());
}

TEST(VtScreen, tabStopsAreTheTerminalsOwn) {
    // Beyond column 73 the next stop is 82 (not 81) on a wide screen.
    VtScreen wide(24, 132);
    wide.write("\x1b[1;74H\tX");
    EXPECT_EQ(wide.cursorColumn(), 82);
    EXPECT_EQ(wide.rowText(0).indexOf(QLatin1Char('X')), 81);
    EXPECT_EQ(VtScreen::DefaultTabStops().first(), 9);
    EXPECT_EQ(VtScreen::DefaultTabStops().size(), 16);
}

TEST(VtScreen, scrollBackIsBounded) {
    VtScreen screen(24, 80, 5);
    for (int k = 1; k <= 40; ++k)
        screen.write("line " + QByteArray::number(k) + "\r\n");
    ASSERT_EQ(screen.scrollback().size(), 5u);
    EXPECT_EQ(screen.scrollback().front(), QStringLiteral("line 13"));
    EXPECT_EQ(screen.scrollback().back(), QStringLiteral("line 17"));
    EXPECT_EQ(screen.rowText(0), QStringLiteral("line 18"));
    screen.clear();
    EXPECT_TRUE(screen.scrollback().empty());
    EXPECT_EQ(screen.text(), QString());
}

TEST(VtScreen, caretFollowsTheCursorUntilSet) {
    VtScreen screen;
    screen.write("AB\r\nCDE");
    EXPECT_EQ(screen.caret(), 7);   // "AB" CR LF "CDE"
    screen.setCaret(2);
    EXPECT_EQ(screen.caret(), 2);
    screen.write("F");
    EXPECT_EQ(screen.caret(), 8);
}

TEST(VtScreen, keysAreEncodedPerEmulation) {
    struct Case {
        const char *name;
        int emulation;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QByteArray bytes;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const std::vector<Case> cases = {
        {"letter vTty", vt::kVtty, Qt::Key_A, none, QStringLiteral("a"), "a"},
        {"enter vTty", vt::kVtty, Qt::Key_Return, none, QStringLiteral("\r"), "\r"},
        {"up vTty sends nothing", vt::kVtty, Qt::Key_Up, none, QString(), ""},
        {"up vt52", vt::kVt52, Qt::Key_Up, none, QString(), "\x1b" "A"},
        {"F1 vt52", vt::kVt52, Qt::Key_F1, none, QString(), "\x1bP"},
        {"up vt100", vt::kVt100, Qt::Key_Up, none, QString(), "\x1b[A"},
        {"left vt320 7-bit", vt::kVt320Bits7, Qt::Key_Left, none, QString(), "\x1b[D"},
        {"up vt220 8-bit", vt::kVt220Bits8, Qt::Key_Up, none, QString(), "\x9b" "A"},
        {"F1 vt100", vt::kVt100, Qt::Key_F1, none, QString(), "\x1bOP"},
        {"enter vt320", vt::kVt320Bits7, Qt::Key_Return, none, QStringLiteral("\r"), "\r"},
        {"ctrl-c vt320", vt::kVt320Bits7, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), "\x03"},
        {"accented letter", vt::kVt320Bits8, Qt::Key_Eacute, none, QStringLiteral(u"\u00e9"), "\xe9"},
    };
    for (const Case &c : cases) {
        VtScreen screen;
        screen.setEmulation(c.emulation);
        QSignalSpy typed(&screen, &VtScreen::typed);
        EXPECT_EQ(screen.keyPress(c.key, c.modifiers, c.text), c.bytes) << c.name;
        EXPECT_EQ(typed.count(), c.bytes.isEmpty() ? 0 : 1) << c.name;
        // No local echo.
        EXPECT_EQ(screen.text(), QString()) << c.name;
    }
}

TEST(VtScreen, cursorKeysFollowTheApplicationMode) {
    VtScreen screen;
    screen.setEmulation(vt::kVt100);
    screen.write("\x1b[?1h");
    EXPECT_EQ(screen.keyPress(Qt::Key_Up, Qt::NoModifier, QString()), QByteArray("\x1bOA"));
}

TEST(VtScreen, queriesAreAnsweredOnTheTypedSignal) {
    VtScreen screen;
    QSignalSpy typed(&screen, &VtScreen::typed);
    screen.write("\x1b[6n");
    ASSERT_EQ(typed.count(), 1);
    EXPECT_EQ(typed.at(0).at(0).toByteArray(), QByteArray("\x1b[1;1R"));
    screen.setEmulation(vt::kVt52);
    screen.write("\x1bZ");
    EXPECT_EQ(typed.at(1).at(0).toByteArray(), QByteArray("\x1b/Z"));
}

// libvterm holds 16 CSI parameters; longer sequences from the line are dropped whole and the
// stream goes on, wherever the chunks are cut and in every emulation.
TEST(VtScreen, overlongControlSequencesAreDroppedAndTheRestShows) {
    const QByteArray colons = "\x1b[" + QByteArray(17, ':') + "m";
    QByteArray sgr21 = "\x1b[";
    for (int i = 0; i < 21; ++i)
        sgr21 += "1;";
    sgr21 += "m";
    const QByteArray longNumber = "\x1b[" + QByteArray(300, '9') + "m";
    // Bytes of 0x80 and above between ESC and "[" leave the escape open: still a CSI.
    const QByteArray afterHighBytes = "\x1b\xff\xff\xff[" + QByteArray(17, ':') + "m";
    for (const QByteArray &sequence : {colons, sgr21, longNumber, afterHighBytes}) {
        const QByteArray stream = "ABC" + sequence + "DEF";
        for (int emulation = vt::kVtty; emulation <= vt::kVt320Bits8; ++emulation) {
            for (qsizetype cut = 0; cut <= stream.size(); cut += (cut < 8 || cut > stream.size() - 8) ? 1 : 7) {
                VtScreen screen;
                screen.setEmulation(emulation);
                screen.write(stream.left(cut));
                screen.write(stream.mid(cut));
                screen.keyPress(Qt::Key_Up, Qt::NoModifier, QString());
                screen.write("\r\nGHI");
                const QString name = QStringLiteral("emulation %1, %2 bytes, cut at %3").arg(emulation).arg(sequence.size()).arg(cut);
                if (emulation >= vt::kVt100) {
                    EXPECT_EQ(screen.text(), QStringLiteral("ABCDEF\r\nGHI")) << name.toStdString();
                    EXPECT_FALSE(screen.cell(0, 3).bold) << name.toStdString();
                } else {
                    EXPECT_TRUE(screen.text().endsWith(QStringLiteral("DEF\r\nGHI"))) << name.toStdString();
                }
            }
        }
    }
    // At the limit the sequence still acts; a control inside it acts at once; ESC cancels it.
    VtScreen screen;
    QByteArray sixteen = "\x1b[";
    for (int i = 0; i < 15; ++i)
        sixteen += "0;";
    screen.write("A" + sixteen + "1mB");
    EXPECT_EQ(screen.text(), QStringLiteral("AB"));
    EXPECT_TRUE(screen.cell(0, 1).bold);
    screen.write("\r\n\x1b[2\r" "CCX\x1b[3\x1b[1GZ");
    EXPECT_EQ(screen.text(), QStringLiteral("AB\r\nZ CX"));
}

// REP (CSI n b) with no character before it made libvterm repeat for ever; no VT terminal has it.
TEST(VtScreen, repeatIsDroppedInEveryEmulation) {
    for (int emulation = vt::kVtty; emulation <= vt::kVt320Bits8; ++emulation) {
        VtScreen screen;
        screen.setEmulation(emulation);
        screen.write("\x1b[b\r\n\x1b[5bX\x1b[3bY");
        if (emulation >= vt::kVt100) {
            EXPECT_EQ(screen.text(), QStringLiteral("\r\nXY")) << emulation;
        } else {
            EXPECT_TRUE(screen.text().endsWith(u'Y')) << emulation;
        }
    }
}

}  // namespace
