// The terminal screen without a widget: a libvterm model that the received bytes are shown on,
// read back as text and cells, and that encodes the user's keys for the line.
//
// Incoming bytes pipeline (write):
//   emulation filter -> libvterm (UTF-8 mode) -> cells, cursor, scroll-back
// The filter is ours, so every emulation sees the same rules:
//   vTty (0)   interprets nothing: CR, LF, BS, TAB and BEL act as on a teletype; every other
//              control byte is shown in caret form (ESC as "^[") and never acted upon;
//   vt52 (1)   a translator turns the VT52 escapes (ESC A..D, H, I, J, K, Y r c, F, G) into
//              their ANSI equivalents; ESC Z is answered "ESC / Z";
//   vt100 to vt320 (2 to 6) run on libvterm; C1 controls (0x80-0x9F) act only in the 8-bit
//              modes (4 and 6), as their ESC forms; in the 7-bit modes they are dropped.
// Bytes 0xA0-0xFF are characters of the code page in every emulation.
// libvterm keeps at most 16 parameters of a control sequence (CSI) and writes past its table for
// more, so every CSI is held until its final byte and dropped whole when it has more parameters
// or is longer than any real one; the bytes after it go on as usual. REP (CSI n b), which no VT
// terminal has and which hangs libvterm without a character before it, is dropped too.
//
// Keys (keyPress) are encoded per emulation and given out by typed(); nothing is echoed locally.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

struct VTerm;
struct VTermScreen;

namespace platform::vt {

enum Emulation : int {
    kVtty = 0,
    kVt52 = 1,
    kVt100 = 2,
    kVt220Bits7 = 3,
    kVt220Bits8 = 4,
    kVt320Bits7 = 5,
    kVt320Bits8 = 6,
};

// One cell as the widget draws it.
struct Cell {
    QString text;          // empty for a blank
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool defaultForeground = true;
    QColor foreground;     // when not the default
    bool defaultBackground = true;
    QColor background;
};

class VtScreen : public QObject {
    Q_OBJECT
public:
    // The tab stops of the terminal (columns counted from 1).
    static const QList<int> &DefaultTabStops();

    VtScreen(int rows = 24, int columns = 80, int scrollbackLimit = 2000, QObject *parent = nullptr);
    ~VtScreen() override;

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    void setEmulation(int emulation);   // 0 to 6; other numbers are taken as vt320 7 bits
    int emulation() const { return emulation_; }

    // Shows bytes (or text, one byte per character through the code page).
    void write(const QByteArray &bytes);
    void writeText(const QString &text);

    // The screen's text: each row without its trailing blanks, rows joined by CR LF, trailing
    // empty rows left out.
    QString text() const;
    QString rowText(int row) const;       // row from 0
    Cell cell(int row, int column) const;

    // The cursor (rows and columns from 0) and whether the emulation shows it (ESC[?25l hides it).
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }

    // The caret: a character index into text(). It follows the cursor as data arrives and can
    // be set.
    int caret() const;
    void setCaret(int index) { caret_ = index; }

    // Clears the screen, the scroll-back and the cursor position, keeping the emulation.
    void clear();

    // Rows scrolled off the top, oldest first, at most the limit.
    const std::deque<QString> &scrollback() const { return scrollback_; }
    int scrollbackLimit() const { return scrollbackLimit_; }

    // Encodes a key for the line (Qt key code, modifiers, the text the key types) and gives the
    // bytes out by typed(). Returns them.
    QByteArray keyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text);

signals:
    // Bytes for the line: the keys the user typed, encoded for the emulation, and the
    // emulation's answers to the host's queries (identification, status reports).
    void typed(const QByteArray &bytes);
    // The screen changed.
    void changed();

private:
    friend struct VtCallbacks;
    void reset();
    void feed(const QByteArray &utf8);
    QByteArray guardCsi(const QByteArray &utf8);
    QByteArray filterTty(const QByteArray &bytes);
    QByteArray filterVt52(const QByteArray &bytes);
    QByteArray filterAnsi(const QByteArray &bytes);
    QByteArray keyVt52(int key, Qt::KeyboardModifiers modifiers, const QString &text) const;
    QByteArray keyAnsi(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    QString lineOfCells(int row) const;
    void pushScrollback(const QString &line);

    VTerm *vt_ = nullptr;
    VTermScreen *screen_ = nullptr;
    int rows_;
    int columns_;
    int scrollbackLimit_;
    int emulation_ = kVt320Bits7;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    bool cursorVisible_ = true;
    int caret_ = -1;                   // -1: follows the cursor
    std::deque<QString> scrollback_;
    QByteArray vt52Pending_;           // an escape of the vt52 translator cut by a chunk's end
    QByteArray output_;                // libvterm's output while a key or an answer is built
    // The control sequence guard in front of libvterm (its state lasts from one chunk to the next).
    enum class CsiState { Text, Escape, EscapeIntermediate, Held, Dropping };
    CsiState csiState_ = CsiState::Text;
    QByteArray csiHeld_;               // a CSI being read (from its "["), until its final byte
    int csiSeparators_ = 0;
};

}  // namespace platform::vt
