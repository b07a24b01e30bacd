// The screen model: byte streams in, screen text out, per emulation; keys out per emulation.
#include "platform/vt/VtScreen.h"

#include "tests/support/SeededRounds.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <time.h>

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

// Everything the screen shows or says: rows with their cells' attributes, cursor, scroll-back and
// the answers given.
struct Shown {
    QStringList rows;
    QList<QString> attributes;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    QStringList scrollback;
    QByteArray answers;
};

class ShownScreen {
public:
    ShownScreen(bool coalescing, int emulation, int scrollbackLimit, int rows = 24, int columns = 80)
        : screen_(rows, columns, scrollbackLimit) {
        screen_.setCoalescing(coalescing);
        screen_.setEmulation(emulation);
        QObject::connect(&screen_, &VtScreen::typed, [this](const QByteArray &bytes) { answers_ += bytes; });
    }
    void write(const QByteArray &bytes) { screen_.write(bytes); }
    void clear() { screen_.clear(); }
    QByteArray keyPress(int key) { return screen_.keyPress(key, Qt::NoModifier, QString()); }
    // With cells: every cell's attributes too (slower).
    Shown shown(bool cells = true) const {
        Shown s;
        for (int row = 0; row < screen_.rows(); ++row) {
            s.rows << screen_.rowText(row);
            if (!cells)
                continue;
            QString line;
            for (int column = 0; column < screen_.columns(); ++column) {
                const vt::Cell cell = screen_.cell(row, column);
                line += QStringLiteral("%1%2%3%4%5/").arg(cell.bold).arg(cell.reverse).arg(cell.underline)
                            .arg(cell.defaultBackground ? QStringLiteral("-") : cell.background.name())
                            .arg(cell.defaultForeground ? QStringLiteral("-") : cell.foreground.name());
            }
            s.attributes << line;
        }
        s.attributes.resize(s.rows.size());
        s.cursorRow = screen_.cursorRow();
        s.cursorColumn = screen_.cursorColumn();
        s.cursorVisible = screen_.cursorVisible();
        for (const QString &line : screen_.scrollback())
            s.scrollback << line;
        s.answers = answers_;
        return s;
    }

    // The first cell whose text is drawn in its background's colour, as "row,column"; empty when
    // there is none.
    std::string invisibleCell() const {
        for (int row = 0; row < screen_.rows(); ++row)
            for (int column = 0; column < screen_.columns(); ++column) {
                const vt::Cell cell = screen_.cell(row, column);
                if (!cell.text.isEmpty() && !cell.defaultForeground && !cell.defaultBackground &&
                    cell.foreground == cell.background)
                    return std::to_string(row) + "," + std::to_string(column);
            }
        return {};
    }

private:
    VtScreen screen_;
    QByteArray answers_;
};

// Describes the first difference of two shown states; empty when there is none.
std::string Difference(const Shown &a, const Shown &b) {
    for (int row = 0; row < a.rows.size(); ++row) {
        if (a.rows[row] != b.rows[row])
            return "row " + std::to_string(row) + ": \"" + a.rows[row].toStdString() + "\" against \"" + b.rows[row].toStdString() + "\"";
        if (a.attributes[row] != b.attributes[row])
            return "attributes of row " + std::to_string(row);
    }
    if (a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn)
        return "cursor " + std::to_string(a.cursorRow) + "," + std::to_string(a.cursorColumn) + " against " +
               std::to_string(b.cursorRow) + "," + std::to_string(b.cursorColumn);
    if (a.cursorVisible != b.cursorVisible)
        return "cursor visibility";
    if (a.scrollback != b.scrollback) {
        std::string where;
        for (qsizetype i = 0; i < std::min(a.scrollback.size(), b.scrollback.size()); ++i)
            if (a.scrollback[i] != b.scrollback[i]) {
                where = ", first at " + std::to_string(i) + ": \"" + a.scrollback[i].toStdString() + "\" against \"" +
                        b.scrollback[i].toStdString() + "\"";
                break;
            }
        return "scroll-back of " + std::to_string(a.scrollback.size()) + " against " + std::to_string(b.scrollback.size()) +
               " rows" + where;
    }
    if (a.answers != b.answers)
        return "answers " + a.answers.toHex(' ').toStdString() + " against " + b.answers.toHex(' ').toStdString();
    return {};
}

QByteArray Times(const QByteArray &bytes, int count) { return bytes.repeated(count); }

QByteArray Lines(int count, const char *prefix) {
    QByteArray bytes;
    for (int k = 0; k < count; ++k)
        bytes += prefix + QByteArray::number(k) + "\r\n";
    return bytes;
}

// Floods of line feeds, reverse line feeds, erasures and resets, alone and mixed with what changes
// their effect (the scrolling region, the cursor below or above it, LNM, a pending wrap, the
// background colour, origin mode, a small scroll-back): the screen shows and says the same with
// the coalescing as without it, written whole and cut into pieces.
TEST(VtScreen, coalescedControlsShowWhatTheyShowOneByOne) {
    const QByteArray full80(80, 'W');
    struct Case {
        const char *name;
        int emulation;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"line feeds from the top", vt::kVt100, Lines(5, "top ") + Times("\n", 100) + "END"},
        {"line feeds at the bottom", vt::kVt100, Lines(40, "row ") + Times("\n", 5000) + "END"},
        {"VT, FF, IND and NEL mixed", vt::kVt320Bits7, Lines(30, "r ") + "ab" + Times("\x0b\x0c\x1b" "D\n\x1b" "E", 300) + "END"},
        {"CR LF", vt::kVt100, Lines(30, "r ") + "abc" + Times("\r\n", 3000) + "END"},
        {"LF and CR in the 8-bit mode", vt::kVt320Bits8, Lines(30, "r ") + "x" + Times("\n\x84\x85\r", 500) + "END"},
        {"pending wrap", vt::kVt100, Lines(30, "r ") + full80 + Times("\n", 50) + "ZZ"},
        {"pending wrap and IND", vt::kVt100, Lines(30, "r ") + full80 + Times("\x1b" "D", 50) + "ZZ"},
        {"autowrap off", vt::kVt100, "\x1b[?7l" + Lines(30, "r ") + full80 + "Q" + Times("\n", 50) + "ZZ"},
        {"LNM on", vt::kVt100, "\x1b[20h" + Lines(30, "r ") + "abcdef" + Times("\x0b", 40) + "ZZ" + Times("\x1b" "D", 40) + "YY"},
        {"LNM on, IND first and last", vt::kVt100, "\x1b[20h" + Lines(30, "r ") + "abcdef" + Times("\x1b" "D\n", 40) + "\x1b" "DZZ"},
        {"a scrolling region", vt::kVt100, Lines(24, "r ") + "\x1b[5;10r\x1b[10;3Hx" + Times("\n", 30) + "END" + Times("\n", 3) + "E2"},
        {"a region from the top", vt::kVt100, Lines(24, "r ") + "\x1b[1;10r\x1b[10;3Hx" + Times("\n", 300) + "END"},
        {"a region of two rows", vt::kVt100, Lines(24, "r ") + "\x1b[1;2r\x1b[2;1Hx" + Times("\n", 30) + "END"},
        {"a region of one row", vt::kVt100, Lines(24, "r ") + "\x1b[24;24r\x1b[24;1Hx" + Times("\n", 30) + "END"},
        {"the cursor below the region", vt::kVt100, Lines(24, "r ") + "\x1b[1;10r\x1b[15;4Hx" + Times("\n", 30) + "END"},
        {"origin mode", vt::kVt100, Lines(24, "r ") + "\x1b[3;12r\x1b[?6h\x1b[10;1Hx" + Times("\n", 30) + "END"},
        {"reverse line feeds at the top", vt::kVt100, Lines(24, "r ") + "\x1b[Hx" + Times("\x1bM", 30) + "END"},
        {"reverse line feeds in a region", vt::kVt100, Lines(24, "r ") + "\x1b[4;20r\x1b[4;2Hx" + Times("\x1bM\r", 7) + "END"},
        {"reverse line feeds above the region", vt::kVt100, Lines(24, "r ") + "\x1b[4;20r\x1b[2;2Hx" + Times("\x1bM", 7) + "END"},
        {"background colour of new rows", vt::kVt100, Lines(30, "r ") + "\x1b[44m" + Times("\n", 50) + "\x1b[0mEND"},
        {"SU repeated", vt::kVt100, Lines(30, "r ") + Times("\x1b[S", 100) + "END"},
        {"SU 5 repeated in a region from the top", vt::kVt100, Lines(30, "r ") + "\x1b[1;12r" + Times("\x1b[5S", 9) + "END"},
        {"SU larger than the screen repeated", vt::kVt100, Lines(30, "r ") + Times("\x1b[30S", 3) + "END"},
        {"SD repeated", vt::kVt100, Lines(30, "r ") + Times("\x1b[2T", 20) + "END"},
        {"DL at the top repeated", vt::kVt100, Lines(30, "r ") + "\x1b[H" + Times("\x1b[M", 50) + "END"},
        {"DL 3 in the middle repeated", vt::kVt100, Lines(30, "r ") + "\x1b[10;5H" + Times("\x1b[3M", 20) + "END"},
        {"DL below the region", vt::kVt100, Lines(30, "r ") + "\x1b[5;10r\x1b[15;1H" + Times("\x1b[M", 20) + "END"},
        {"IL repeated", vt::kVt100, Lines(30, "r ") + "\x1b[3;5H" + Times("\x1b[L", 30) + "END"},
        {"erasures repeated", vt::kVt100, Lines(20, "r ") + "\x1b[5;5H\x1b[41m" + Times("\x1b[K", 9) + Times("\x1b[1J", 4) + "\x1b[0mA" + Times("\x1b[2J", 9) + "B"},
        {"selective erasures", vt::kVt100, Lines(20, "r ") + "\x1b[1\"q" + "P\x1b[0\"q\x1b[H" + Times("\x1b[?2J", 5) + "END"},
        {"resets", vt::kVt100, Lines(30, "r ") + Times("\x1b" "c", 20) + "END"},
        {"resets with CR LF between", vt::kVt100, Lines(30, "r ") + Times("\x1b" "c\r\n", 20) + "END"},
        {"resets with enough line feeds to scroll", vt::kVt100, Lines(30, "r ") + Times("\x1b" "c" + Times("\n", 24), 4) + "END"},
        {"resets with fewer line feeds", vt::kVt100, Lines(30, "r ") + Times("\x1b" "c" + Times("\n", 23), 4) + "END"},
        {"resets around text", vt::kVt100, Lines(30, "r ") + Times("\x1b" "cABC", 5) + "\x1b" "c\x1b" "c" + "END"},
        {"resets around a question", vt::kVt100, Times("\x1b" "c\x1b[6n", 3) + "\x1b" "c\x1b" "c\x1b[6n"},
        {"cursor report after a flood", vt::kVt100, Lines(3, "r ") + Times("\n", 70) + "\x1b[6n" + Times("\x1bM", 70) + "\x1b[6n"},
        {"8-bit reset mode kept", vt::kVt320Bits8, Times("\x1b" "c", 5) + "\x1b[c"},
        {"SU and SD alternating on a blank screen", vt::kVt100, Times("\x1b[23S\x1b[23T", 200) + "END"},
        {"SU and SD alternating after text", vt::kVt100, Lines(30, "r ") + "\x1b[44m" + Times("\x1b[23S\x1b[5T", 200) + "END"},
        {"IL and DL alternating at the top", vt::kVt100, Lines(30, "r ") + "\x1b[H" + Times("\x1b[23L\x1b[3M", 200) + "END"},
        {"SU in a region from the top, blank", vt::kVt100, "\x1b[1;9r" + Times("\x1b[4S\x1b[T", 200) + "END"},
        {"LF and BEL at the bottom", vt::kVt100, Lines(30, "r ") + Times("\n\a", 300) + "END"},
        {"LF with shifts between", vt::kVt100, "\x1b)0" + Lines(30, "r ") + Times("\n\x0e\n\x0f", 100) + "\x0eqq\x0fqq\n\x0e\n\nqq"},
        // scrolls between characters, the rows scrolled off going to the scroll-back without a
        // look at their cells, the region's other rows erased or not
        {"SU 23 and a character", vt::kVt100, Lines(30, "r ") + Times("\x1b[23Sx", 300) + "END"},
        {"SU 22 and BEL under a status line", vt::kVt100, "\x1b[24;1HSTATUS\x1b[1;23r" + Lines(30, "r ") + Times("\x1b[22S\a", 50) + "END"},
        {"SU 22 and SGR", vt::kVt100, Lines(30, "r ") + Times("\x1b[22S\x1b[m", 40) + Times("\x1b[22S\x1b[44m", 40) + "END"},
        {"CUP, DL 23 and a character", vt::kVt100, Lines(30, "r ") + Times("\x1b[H\x1b[23Mx", 300) + "END"},
        {"SU 12 and a character", vt::kVt100, Lines(30, "r ") + Times("\x1b[12Sx", 300) + "END"},
        {"RIS, ED and a character", vt::kVt100, Lines(30, "r ") + Times("\x1b" "c\x1b[2Jx", 50) + "\x1b[41m\x1b[2JEND"},
        {"23 LF and a character", vt::kVt100, Lines(30, "r ") + Times(QByteArray(23, '\n') + "x", 300) + "END"},
        {"SU in a region with the cursor below it", vt::kVt100, Lines(30, "r ") + "\x1b[3;9r\x1b[20;1H" + Times("\x1b[4Sy", 60) + "END"},
        {"SU in a region from the cursor's row", vt::kVt100, Lines(30, "r ") + "\x1b[3;9r\x1b[3;1H" + Times("\x1b[2Sy\x1b[5S", 60) + "END"},
        {"SU with the colour changing", vt::kVt100, Lines(30, "r ") + Times("\x1b[3Sx\x1b[4" + QByteArray::number(1) + "m\x1b[3Sy\x1b[m", 60) + "END"},
        {"SU with partial erasures and inserts", vt::kVt100, Lines(30, "r ") + Times("abc\x1b[2D\x1b[K\x1b[20Sde\x1b[2D\x1b[@\x1b[P\x1b[20S", 60)},
    };
    for (const Case &c : cases) {
        for (const int piece : {0, 3, 100}) {
            for (const int limit : {2000, 30}) {
                ShownScreen coalesced(true, c.emulation, limit);
                ShownScreen plain(false, c.emulation, limit);
                const int size = piece == 0 ? static_cast<int>(c.bytes.size()) : piece;
                for (qsizetype at = 0; at < c.bytes.size(); at += size) {
                    coalesced.write(c.bytes.mid(at, size));
                    plain.write(c.bytes.mid(at, size));
                }
                EXPECT_EQ(Difference(coalesced.shown(), plain.shown()), std::string()) << c.name << ", pieces of " << piece
                                                                                       << ", scroll-back " << limit;
            }
        }
    }
}

// Floods of scrolls between characters, on a screen that holds text elsewhere, in the pieces of
// 64 KiB the telnet line hands on: each costs a few times what as much text does (they cost 12 to
// 21 times as much while every row scrolled off was read cell by cell), and no piece long.
TEST(VtScreen, scrollFloodsCostAFewTimesText) {
    if (testsupport::kSanitized)
        GTEST_SKIP() << "the sanitizer slows the screen's code, not libvterm's";
    auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    constexpr qsizetype kSize = 512 * 1024;
    auto cost = [&](const QByteArray &setup, const QByteArray &unit, double *slowest) {
        VtScreen screen;
        screen.write(setup);
        const QByteArray bytes = unit.repeated(kSize / unit.size());
        const double start = cpuMs();
        for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024) {
            const double pieceStart = cpuMs();
            screen.write(bytes.mid(at, 64 * 1024));
            if (slowest)
                *slowest = std::max(*slowest, cpuMs() - pieceStart);
        }
        return cpuMs() - start;
    };
    const double text = cost({}, "TN 004 0 00 01  DN 2201  KEY 00 SCR  CUST 0  NAME A\r\n", nullptr);
    struct Flood {
        const char *name;
        QByteArray setup;
        QByteArray unit;
    };
    const Flood floods[] = {
        {"SU 22 BEL under a status line", "\x1b[24;1HSTATUS LINE\x1b[1;23r", "\x1b[22S\a"},
        {"CUP DL 23 x", {}, "\x1b[H\x1b[23Mx"},
        {"SU 12 x", {}, "\x1b[12Sx"},
        {"23 LF x", {}, QByteArray(23, '\n') + "x"},
    };
    for (const Flood &flood : floods) {
        double slowest = 0;
        const double spent = cost(flood.setup, flood.unit, &slowest);
        EXPECT_LT(spent, 8 * text) << flood.name << ": " << spent << " ms against " << text << " ms of text";
        EXPECT_LT(slowest, 100) << flood.name;
    }
}

// Random mixtures of the same controls, text and the sequences that change them, compared after
// every piece.
TEST(VtScreen, coalescedControlsShowWhatTheyShowOneByOneOnRandomStreams) {
    const QList<QByteArray> tokens = {
        "\n", "\r", "\x0b", "\x0c", "\x1b" "D", "\x1b" "E", "\x1bM", "\x1b" "c", "\x1b[2J", "\x1b[K", "\x1b[1J",
        "\x1b[41m", "\x1b[0m", "\x1b[20h", "\x1b[20l", "\x1b[5;12r", "\x1b[r", "\x1b[1;8r", "\x1b[12;1H",
        "\x1b[24;70H", "\x1b[H", "\x1b[?6h", "\x1b[?6l", "\x1b[?7l", "\x1b[?7h", "\x1b[S", "\x1b[3T", "\x1b[6n",
        "ABC", QByteArray(79, 'x'), "\t", "\b", "\x1b[2M", "\x1b[L",
    };
    std::mt19937 random(67);
    for (int round = 0; round < 60; ++round) {
        const int emulation = round % 3 == 0 ? vt::kVt320Bits8 : vt::kVt100;
        const int limit = round % 2 == 0 ? 2000 : 40;
        ShownScreen coalesced(true, emulation, limit);
        ShownScreen plain(false, emulation, limit);
        QByteArray stream;
        while (stream.size() < 6000) {
            const QByteArray &token = tokens[static_cast<qsizetype>(random() % tokens.size())];
            stream += token.repeated(random() % 4 == 0 ? 1 + static_cast<int>(random() % 80) : 1);
        }
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype piece = 1 + static_cast<qsizetype>(random() % 700);
            coalesced.write(stream.mid(at, piece));
            plain.write(stream.mid(at, piece));
            at += piece;
            const bool last = at >= stream.size();
            const std::string difference = Difference(coalesced.shown(last), plain.shown(last));
            ASSERT_EQ(difference, std::string()) << "round " << round << " after " << at << " bytes";
        }
    }
}

// Random streams of text in every character set and of what changes where and how it lands
// (margins, origin mode, DECSC/DECRC with and without a save, wrap, RIS, erasures, inserts and
// scrolls with counts, 8-bit controls), on the program's screen and on narrow ones: written whole,
// in random pieces and one byte at a time, the screen shows and keeps what the controls show one
// by one, without coalescing, a byte at a time.
TEST(VtScreen, theScreenIsTheSameHoweverTheBytesAreCut) {
    const QList<QByteArray> tokens = {
        // text: ASCII (line-drawing range too) and code-page characters
        "ABC", "`abjklmnqx~", "\xfc`x", "\xe9t\xe9", "\xa3#", QByteArray(79, 'w'), "q",
        // character sets and shifts
        "\x1b(0", "\x1b(B", "\x1b(A", "\x1b)0", "\x1b)B", "\x0e", "\x0f",
        // line feeds, returns, tabs
        "\n", "\r", "\x0b", "\x0c", "\x1b" "D", "\x1b" "E", "\x1bM", "\t", "\b", "\a",
        // margins, origin mode, wrap, new-line mode, cursor save and restore, reset
        "\x1b[5;12r", "\x1b[6;r", "\x1b[1;8r", "\x1b[r", "\x1b[?6h", "\x1b[?6l", "\x1b[?7l", "\x1b[?7h",
        "\x1b[20h", "\x1b[20l", "\x1b" "7", "\x1b" "8", "\x1b" "c",
        // cursor positions
        "\x1b[H", "\x1b[12;1H", "\x1b[24;70H", "\x1b[3;5H", "\x1b[2A", "\x1b[4B", "\x1b[9C", "\x1b[?25l", "\x1b[?25h",
        // erasures, inserts, deletions and scrolls, with counts
        "\x1b[J", "\x1b[1J", "\x1b[2J", "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[?1J", "\x1b[?K", "\x1b[3X", "\x1b[2P",
        "\x1b[3@", "\x1b[L", "\x1b[3L", "\x1b[M", "\x1b[2M", "\x1b[S", "\x1b[23S", "\x1b[23T", "\x1b[T",
        // renditions and protection
        "\x1b[41m", "\x1b[1;4;7m", "\x1b[32m", "\x1b[0m", "\x1b[1\"q", "\x1b[0\"q",
        // 8-bit controls (IND, NEL, RI, CSI), which only the 8-bit modes read
        "\x84", "\x85", "\x8d", "\x9b" "2J", "\x9b" "K", "\x9b" "5;10r",
    };
    struct Size {
        int rows;
        int columns;
    };
    const Size sizes[] = {{24, 80}, {6, 8}, {3, 1}};
    std::mt19937 random(76);
    const int rounds = testsupport::SeededRounds(45, 9);
    for (int round = 0; round < rounds; ++round) {
        const int emulation = round % 3 == 0 ? vt::kVt320Bits8 : round % 3 == 1 ? vt::kVt320Bits7 : vt::kVt100;
        const Size size = sizes[round % 5 == 4 ? 1 + (round / 5) % 2 : 0];
        const int limit = round % 2 == 0 ? 2000 : 30;
        // Every fourth round only controls (the first seven tokens are the text).
        const qsizetype first = round % 4 == 3 ? 7 : 0;
        QByteArray stream;
        while (stream.size() < 2500) {
            const QByteArray &token = tokens[first + static_cast<qsizetype>(random() % (tokens.size() - first))];
            stream += token.repeated(random() % 5 == 0 ? 1 + static_cast<int>(random() % 30) : 1);
        }
        auto screen = [&](bool coalescing) { return ShownScreen(coalescing, emulation, limit, size.rows, size.columns); };
        ShownScreen oneByOne = screen(false);
        ShownScreen whole = screen(true);
        ShownScreen pieces = screen(true);
        ShownScreen bytes = screen(true);
        for (char b : stream)
            oneByOne.write(QByteArray(1, b));
        whole.write(stream);
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype piece = 1 + static_cast<qsizetype>(random() % 300);
            pieces.write(stream.mid(at, piece));
            at += piece;
        }
        for (char b : stream)
            bytes.write(QByteArray(1, b));
        const Shown expected = oneByOne.shown();
        const std::string where = "round " + std::to_string(round) + ", stream " + stream.toHex().toStdString();
        // No rendition of the stream draws text in its background's colour.
        EXPECT_EQ(oneByOne.invisibleCell(), std::string()) << where;
        EXPECT_EQ(Difference(whole.shown(), expected), std::string()) << "whole, " << where;
        EXPECT_EQ(Difference(pieces.shown(), expected), std::string()) << "pieces, " << where;
        EXPECT_EQ(Difference(bytes.shown(), expected), std::string()) << "bytes, " << where;
        // A reset then leaves what a new screen shows.
        whole.write("\x1b" "c");
        Shown reset = whole.shown();
        Shown fresh = screen(true).shown();
        fresh.scrollback = reset.scrollback;
        fresh.answers = reset.answers;
        EXPECT_EQ(Difference(reset, fresh), std::string()) << "reset, " << where;
    }
}

// What a VT shows in the cases above that are easy to get wrong: a repeated erasure in origin mode
// after a DECRC that put the cursor above the margins (saved there in origin mode before the
// margins were set), a DECRC with nothing saved (and after a reset), and line-drawing characters
// after a code-page character in one write.
TEST(VtScreen, controlsActAsOnAVt) {
    const QByteArray rows = "ROW1\r\nROW2\r\nROW3\r\nROW4\r\nROW5\r\nROW6\r\nROW7";
    {
        VtScreen screen;
        screen.write(rows + "\x1b[?6h\x1b" "7\x1b[6;r\x1b" "8\x1b[1J\x1b[1J");
        EXPECT_EQ(screen.text(), QStringLiteral("\r\n\r\n\r\n\r\n\r\n OW6\r\nROW7"));
    }
    {
        VtScreen screen;
        screen.write(rows + "\x1b[?6h\x1b" "7\x1b[6;r\x1b" "8\x1b[L\x1b[L\x1b[L");
        EXPECT_EQ(screen.text(), QStringLiteral("ROW1\r\nROW2\r\nROW3\r\nROW4\r\nROW5\r\n\r\n\r\nROW6\r\nROW7"));
    }
    for (const QByteArray &before : {QByteArray(), QByteArray("\x1b[5;7H\x1b[31;44m\x1b" "7\x1b" "c")}) {
        VtScreen screen;
        screen.write(before + "\x1b[?25l\x1b[3;3H\x1b[1;33mX\x1b" "8Y");
        const vt::Cell y = screen.cell(0, 0);
        EXPECT_EQ(y.text, QStringLiteral("Y"));
        EXPECT_TRUE(y.defaultForeground && y.defaultBackground && !y.bold) << before.toHex().constData();
        EXPECT_FALSE(screen.cursorVisible()) << before.toHex().constData();   // DECRC leaves it hidden
        EXPECT_EQ(screen.cursorColumn(), 1);
    }
    for (const int emulation : {vt::kVt100, vt::kVt320Bits8}) {
        VtScreen screen;
        screen.setEmulation(emulation);
        screen.write("\x1b(0\xfc`x\x1b(Bx\x1b(A\xe9#");
        EXPECT_EQ(screen.text(), QStringLiteral(u"\u00fc\u25c6\u2502x\u00e9\u00a3")) << emulation;
    }
    {
        // vt52's graphics set likewise
        VtScreen screen;
        screen.setEmulation(vt::kVt52);
        screen.write("\x1b" "F\xe9x\x1bGx");
        EXPECT_EQ(screen.text(), QStringLiteral(u"\u00e9\u2502x"));
    }
}

// DECSC saves and DECRC restores what a VT's do: the position, the rendition, the sets designated
// and the shift, origin mode, a pending wrap and DECSCA, never the cursor's visibility. A DECRC
// with nothing saved (or after a reset) goes home with the default rendition, sets and origin
// mode and leaves the visibility alone. Each stream is written whole, a byte at a time and
// without coalescing.
TEST(VtScreen, savedCursorIsWhatAVtSaves) {
    const QString line = QStringLiteral(u"\u2500");   // q in the line-drawing set
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
        int cursorRow;
        int cursorColumn;
        bool cursorVisible = true;
        bool bold = false;   // the last character written
    };
    const std::vector<Case> cases = {
        {"ESC(0 ESC7 ESC(B ESC8 q", "\x1b(0\x1b" "7\x1b(B\x1b" "8q", line, 0, 1},
        {"ESC)0 SO ESC7 SI ESC8 q", "\x1b)0\x0e\x1b" "7\x0f\x1b" "8q", line, 0, 1},
        {"ESC)0 SO ESC7 ESC)B ESC8 q", "\x1b)0\x0e\x1b" "7\x1b)B\x1b" "8q", line, 0, 1},
        {"ESC)0 ESC7 SO ESC8 q", "\x1b)0\x1b" "7\x0e\x1b" "8q", QStringLiteral("q"), 0, 1},
        {"ESC[?25l ESC7 ESC[?25h ESC8", "\x1b[?25l\x1b" "7\x1b[?25h\x1b" "8", QString(), 0, 0, true},
        {"ESC[?25h ESC7 ESC[?25l ESC8", "\x1b" "7\x1b[?25l\x1b" "8", QString(), 0, 0, false},
        {"ESC[3;4H ESC[1m ESC7 ESC[H ESC[m ESC8 X", "\x1b[3;4H\x1b[1m\x1b" "7\x1b[H\x1b[mA\x1b" "8X",
         QStringLiteral("A\r\n\r\n   X"), 2, 4, true, true},
        {"ESC[5;10r ESC[?6h ESC7 ESC[?6l ESC8 ESC[H X", "\x1b[5;10r\x1b[?6h\x1b" "7\x1b[?6l\x1b" "8\x1b[HX",
         QStringLiteral("\r\n\r\n\r\n\r\nX"), 4, 1},
        {"ESC[5;10r ESC7 ESC[?6h ESC8 ESC[H X", "\x1b[5;10r\x1b" "7\x1b[?6h\x1b" "8\x1b[HX", QStringLiteral("X"), 0, 1},
        {"ESC[1\"q ESC7 ESC[0\"q ESC8 P ESC[H ESC[?2J", "\x1b[1\"q\x1b" "7\x1b[0\"q\x1b" "8PQ\x1b[H\x1b[?2J",
         QStringLiteral("PQ"), 0, 0},
        {"ESC7 ESC[1\"q ESC8 P ESC[H ESC[?2J", "\x1b" "7\x1b[1\"q\x1b" "8PQ\x1b[H\x1b[?2J", QString(), 0, 0},
        {"ESC[1;80H W ESC7 ESC[5;5H ESC8 X: the wrap pending", "\x1b[1;80HW\x1b" "7\x1b[5;5H\x1b" "8X",
         QString(79, u' ') + QStringLiteral("W\r\nX"), 1, 1},
        {"ESC[1;80H W ESC[?7l ESC7 ESC[?7h ESC[5;5H ESC8 X: the wrap pending before DECAWM was reset",
         "\x1b[1;80HW\x1b[?7l\x1b" "7\x1b[?7h\x1b[5;5H\x1b" "8X", QString(79, u' ') + QStringLiteral("W\r\nX"), 1, 1},
        {"ESC[?7l ESC[1;80H W ESC7 ESC[?7h ESC[5;5H ESC8 X: no wrap without DECAWM",
         "\x1b[?7l\x1b[1;80HW\x1b" "7\x1b[?7h\x1b[5;5H\x1b" "8X", QString(79, u' ') + QStringLiteral("X"), 0, 79},
        {"ESC[1;80H ESC7 ESC[1;79H WW ESC8 X: no wrap pending", "\x1b[1;80H\x1b" "7\x1b[1;79HVW\x1b" "8X",
         QString(78, u' ') + QStringLiteral("VX"), 0, 79},
        {"ESC[1;80H W ESC7 ESC8 X: the wrap kept", "\x1b[1;80HW\x1b" "7\x1b" "8X", QString(79, u' ') + QStringLiteral("W\r\nX"), 1, 1},
        {"ESC[24;80H W ESC7 ESC[H ESC8 X: the wrap scrolls", "A\x1b[24;80HW\x1b" "7\x1b[H\x1b" "8X",
         QString(22, u'\r').replace(QStringLiteral("\r"), QStringLiteral("\r\n")) + QString(79, u' ') + QStringLiteral("W\r\nX"), 23, 1},
        {"ESC[1;80H W ESC7 ESC[1;80H ESC8 X: CUP ends the wrap, DECRC brings it back",
         "\x1b[1;80HW\x1b" "7\x1b[1;80H\x1b" "8X", QString(79, u' ') + QStringLiteral("W\r\nX"), 1, 1},
        {"ESC[1;80H W ESC7 ESC8 ESC[C X: CUF ends the wrap", "\x1b[1;80HW\x1b" "7\x1b" "8\x1b[CX",
         QString(79, u' ') + QStringLiteral("X"), 0, 79},
        {"nothing saved: ESC[?25l ESC8", "\x1b[?25l\x1b" "8", QString(), 0, 0, false},
        {"nothing saved: ESC(0 ESC[1;31m ESC[5;5H ESC8 q", "\x1b(0\x1b[1;31m\x1b[5;5H\x1b" "8q", QStringLiteral("q"), 0, 1},
        {"nothing saved: ESC)0 SO ESC8 q", "\x1b)0\x0e\x1b" "8q", QStringLiteral("q"), 0, 1},
        {"nothing saved: ESC[5;10r ESC[?6h ESC8 ESC[H X", "\x1b[5;10r\x1b[?6h\x1b" "8\x1b[HX", QStringLiteral("X"), 0, 1},
        {"nothing saved: ESC[1\"q ESC8 P ESC[H ESC[?2J", "\x1b[1\"q\x1b" "8P\x1b[H\x1b[?2J", QString(), 0, 0},
        {"after RIS: ESC[5;5H ESC(0 ESC7 ESC c ESC8 q", "\x1b[5;5H\x1b(0\x1b" "7\x1b" "c\x1b" "8q", QStringLiteral("q"), 0, 1},
        {"the last of two: ESC[2;2H ESC7 ESC[3;3H ESC7 ESC[H ESC8 X", "\x1b[2;2H\x1b" "7\x1b[3;3H\x1b" "7\x1b[H\x1b" "8X",
         QStringLiteral("\r\n\r\n  X"), 2, 3},
    };
    for (const Case &c : cases) {
        for (const int cut : {0, 1, 2}) {   // whole, a byte at a time, whole without coalescing
            VtScreen screen;
            screen.setEmulation(vt::kVt320Bits7);
            screen.setCoalescing(cut != 2);
            if (cut == 1) {
                for (char b : c.bytes)
                    screen.write(QByteArray(1, b));
            } else {
                screen.write(c.bytes);
            }
            const std::string name = std::string(c.name) + ", cut " + std::to_string(cut);
            EXPECT_EQ(screen.text(), c.text) << name;
            EXPECT_EQ(screen.cursorRow(), c.cursorRow) << name;
            EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << name;
            EXPECT_EQ(screen.cursorVisible(), c.cursorVisible) << name;
            const QString text = screen.text();
            if (!text.trimmed().isEmpty()) {
                const int row = static_cast<int>(text.count(QStringLiteral("\r\n")));
                const int column = static_cast<int>(text.size() - text.lastIndexOf(u'\n') - 2);
                EXPECT_EQ(screen.cell(row, column).bold, c.bold) << name;
            }
        }
    }
}

// A reset (RIS from the line, the user's Clear, which a new connection also makes) after a few
// changed rows (it erases only those) or many leaves what a new screen shows, and what comes after
// it lands and answers as on a new screen: every mode and state the parser passes on is gone.
TEST(VtScreen, aResetLeavesWhatANewScreenShows) {
    struct Before {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Before> befores = {
        {"rendition", "\x1b[5;9H\x1b[1;4;5;7;41;32mred"},
        {"extended colours", "\x1b[38;5;200;48;2;1;2;3mX"},
        {"DECSCA and an erasure in colour", "\x1b[1\"qP\x1b[12;1H\x1b[44m\x1b[K"},
        {"pending wrap", "\x1b[1;80HW"},
        {"margins, DECOM, IRM, LNM", "\x1b[3;9r\x1b[?6h\x1b[4hX\x1b[20h\x1b[44m\x1b[S"},
        {"inserted lines, DECTCEM", "\x1b[2;4r\x1b[2;1H\x1b[43m\x1b[2L\x1b[?25l"},
        {"G0 and G1 sets, SO, DECAWM", "\x1b[5;5H\x1b(0\x1b)A\x0eqq\x1b[?7l"},
        {"G0 British", "\x1b(A#"},
        {"DECSCNM", "AB\x1b[?5h"},
        {"DECCKM and DECKPAM", "\x1b[?1h\x1b="},
        {"tab stops", "\x1b[3g\x1b[1;5H\x1bH"},
        {"a saved cursor", "\x1b[7;7H\x1b[1;35m\x1b(0\x1b[2\"q\x1b" "7\x1b[m\x1b(B"},
        {"an open sequence", "\x1b[12;"},
        {"many rows", Lines(30, "many ")},
    };
    enum Way { RisAlone, RisWithTheRest, Clear };
    for (const int emulation : {vt::kVt100, vt::kVt320Bits8}) {
        for (const Before &before : befores) {
            for (const Way way : {RisAlone, RisWithTheRest, Clear}) {
                // Text over the tab stops, an insertion, a bare LF, a wrap, the line-drawing
                // range, a position in the region, a DECRC with nothing saved and a question.
                const QByteArray after = "AB\tC\rX\nq" + QByteArray(85, 'w') + "\x1b[3;1HZ\x1b" "8Y\x1b[6n";
                ShownScreen fresh(true, emulation, 100);
                fresh.write(after);
                ShownScreen screen(true, emulation, 100);
                screen.write(before.bytes);
                if (way == RisAlone)
                    screen.write("\x1b" "c");
                if (way == Clear)
                    screen.clear();
                screen.write(way == RisWithTheRest ? "\x1b" "c" + after : after);
                Shown shown = screen.shown();
                shown.scrollback.clear();
                Shown expected = fresh.shown();
                expected.scrollback.clear();
                const std::string name = std::string(before.name) + ", emulation " + std::to_string(emulation) + ", way " +
                                         std::to_string(way);
                EXPECT_EQ(Difference(shown, expected), std::string()) << name;
                for (const int key : {Qt::Key_Up, Qt::Key_Enter, Qt::Key_F1})
                    EXPECT_EQ(screen.keyPress(key), fresh.keyPress(key)) << name << ", key " << key;
            }
        }
    }
}

// A screen narrower than the first tab stop: the cursor after a reset is home, and a run of line
// feeds right after it moves and scrolls as it does from home.
TEST(VtScreen, aResetOnANarrowScreenPutsTheCursorHome) {
    for (const int columns : {1, 4, 8, 9, 80}) {
        VtScreen screen(4, columns, 100);
        screen.write("a\r\nb\x1b" "c");
        EXPECT_EQ(screen.cursorRow(), 0) << columns;
        EXPECT_EQ(screen.cursorColumn(), 0) << columns;
        screen.write("a\r\nb\x1b" "c\n\n\n\n\ny");
        EXPECT_EQ(screen.scrollback().size(), 2u) << columns;
        EXPECT_EQ(screen.cursorRow(), 3) << columns;
        EXPECT_EQ(screen.rowText(3), QStringLiteral("y")) << columns;
    }
}

}  // namespace
