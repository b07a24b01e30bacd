// The terminal screen without a widget: a libvterm model that the received bytes are shown on,
// read back as text and cells, and that encodes the user's keys for the line.
//
// Incoming bytes (write): VtParser -> libvterm (UTF-8 mode) -> cells, cursor, scroll-back.
// The parser reads every byte from the line for the emulation (see VtParser.h) and hands libvterm
// only checked text, controls and sequences in one canonical form; the screen's own set-up (tab
// stops, 7- or 8-bit answers) and the scrolls it makes for a run of line feeds (below) are the
// only other input libvterm gets.
//
// Controls whose cost in libvterm is far above a character's are carried out at once where that
// shows the same: a run of line feeds at the bottom of the scrolling region (each one a scroll of
// the whole region and a scroll-back line; CR, BEL, SO and SI may come between) becomes one scroll
// by the run's length, a run of reverse line feeds at its top likewise, a scroll (SU, SD, IL, DL)
// repeated at once becomes one and an erasure repeated at once is done once (both only when the
// first left the cursor where it was), and a reset (RIS) followed in the same write by another
// one, with nothing between that outlasts it, is left to the later one. A reset erases only the
// rows changed since the last one (and ends the reverse screen, which libvterm's reset keeps). The
// screen keeps the text of each row, so that the rows the controls scroll off go to the scroll-back
// without libvterm reading their cells, and SU over rows left erased erases only the cursor's row.
// DECSC and DECRC are the screen's own beside libvterm's (see saveCursor). The screen, the cursor,
// the scroll-back and the answers are those of the controls one by one, however the bytes were
// cut: libvterm reads a run of text with the decoder of its first character, so text is handed on
// in blocks that end where an ASCII character follows another one (the designated set applies to
// it as it does when the bytes come one at a time).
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
#include <functional>
#include <utility>
#include <vector>

#include "platform/vt/VtParser.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace platform::vt {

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

    // Off, every control is handed to libvterm on its own, and libvterm reads every row it scrolls
    // off (for the tests that compare the two).
    void setCoalescing(bool on) { coalescing_ = on; }

    // Sees every block of bytes that the line's input hands to libvterm, before libvterm reads
    // it (for the fuzz targets and tests, which check it on their own).
    void setInputObserver(std::function<void(const QByteArray &)> observer) { observer_ = std::move(observer); }

    // The screen's text: each row without its trailing blanks, rows joined by CR LF, trailing
    // empty rows left out.
    QString text() const;
    QString rowText(int row) const;       // row from 0
    Cell cell(int row, int column) const;

    // The cursor (rows and columns from 0) and whether the emulation shows it (ESC[?25l hides it).
    int cursorRow() const;
    int cursorColumn() const;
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
    void resetTerminal();
    void feedOwn(const QByteArray &sequences);
    void feedParsed(const QByteArray &canonical);
    void feedLine(const char *bytes, qsizetype size);
    void writeToTerminal(const char *bytes, qsizetype size);
    std::pair<int, int> cursor() const;
    void touch(int row);
    void rowChanged(int row);
    void rowsMoved(int destTop, int destBottom, int srcTop);
    void setKeeping(bool keeping);
    // What feedLine has not written yet: from start, with text up to textEnd (null: none), written
    // with autowrap as textAutowrap says, and whether a sequence after that text ends a pending wrap.
    struct Pending {
        const char *start;
        const char *textEnd;
        bool endsWrapAfterText;
        bool textAutowrap;
    };
    void writePending(const Pending &pending, const char *end);
    void follow(const char *p, qsizetype size);
    void scrollRegion(const char *sequence, qsizetype size);
    void saveCursor();
    void restoreCursor();
    void wrapAsOwed();
    const char *feedScrollRun(const char *p, const char *end, bool reverse);
    void scrollAtOnce(qint64 count, char final);
    bool resetUndoneLater(const QList<VtParser::Piece> &pieces, qsizetype &at) const;
    QByteArray keyVt52(int key, Qt::KeyboardModifiers modifiers, const QString &text) const;
    QByteArray keyAnsi(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    QString lineOfCells(int row) const;
    void pushScrollback(const QString &line);

    VTerm *vt_ = nullptr;
    VTermScreen *screen_ = nullptr;
    VTermState *state_ = nullptr;
    int rows_;
    int columns_;
    int scrollbackLimit_;
    int emulation_ = kVt320Bits7;
    bool cursorVisible_ = true;
    bool reverseScreen_ = false;       // DECSCNM: every cell shown the other way round
    int caret_ = -1;                   // -1: follows the cursor
    std::deque<QString> scrollback_;
    VtParser parser_;                  // the line's bytes, read for the emulation
    QByteArray output_;                // libvterm's output while a key or an answer is built
    bool coalescing_ = true;
    // The last scroll of a region libvterm made (rows from 0, the region's first row and height).
    bool scrolled_ = false;
    // The text of each row (as rowText() gives it), and whether it changed since it was read.
    std::vector<QString> rowTexts_;
    std::vector<char> rowStale_;
    int staleRows_ = 0;
    bool keeping_ = false;             // libvterm reads no cells: rows scrolled off go from rowTexts_
    // What DECSC saves beside libvterm, as the units passed so far left it.
    char g0_ = 'B';                    // the sets designated: B ASCII, 0 line drawing, A British
    char g1_ = 'B';
    bool shiftOut_ = false;            // SO: G1 in use
    bool originMode_ = false;
    bool autowrap_ = true;
    bool protected_ = false;           // DECSCA
    bool penDefault_ = true;           // no rendition since the reset
    int rendition_ = 0;                // counts the renditions set (SGR, DECRC, reset)
    std::vector<int> rowErased_;       // per row: erased whole with that rendition since; -1: not
    int regionTop_ = 0;                // the scrolling region (DECSTBM), rows from 0, end excluded
    int regionBottom_ = 0;
    bool pendingWrap_ = false;         // the next character goes to the next row first
    bool wrapOwed_ = false;            // pending, but libvterm does not know (see restoreCursor)
    int cursorMoves_ = 0;
    struct LastDamage {
        int row = -1;
        int startColumn = 0;
        int endColumn = 0;
    } lastDamage_;
    struct Saved {
        char g0 = 'B';
        char g1 = 'B';
        bool shiftOut = false;
        bool originMode = false;
        bool protect = false;
        bool pendingWrap = false;
        bool cursorVisible = true;
    } saved_;
    QByteArray tabSetup_;              // sets the terminal's tab stops after a reset
    std::vector<char> touched_;        // per row: a cell changed since the last reset
    int touchedRows_ = 0;
    int scrollTop_ = 0;
    int scrollHeight_ = 0;
    std::function<void(const QByteArray &)> observer_;
};

}  // namespace platform::vt
