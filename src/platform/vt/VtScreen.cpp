// The terminal screen model on libvterm, fed by the parser of the line's bytes (VtParser).
#include "platform/vt/VtScreen.h"

#include "platform/vb/CodePage.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#include <vterm.h>

namespace platform::vt {

namespace {

// A row's text from its code points: without its trailing blanks.
QString rowString(const char32_t *codes, qsizetype size) {
    while (size > 0 && codes[size - 1] == U' ')
        --size;
    return size == 0 ? QString() : QString::fromUcs4(codes, size);
}

// The text of cells as libvterm hands them to pushLine, as vterm_screen_get_chars reads a row
// (lineOfCells): an erased cell is a blank, the right half of a wide character is nothing.
QString cellsText(const VTermScreenCell *cells, int count) {
    QVarLengthArray<char32_t, 256> codes;
    for (int i = 0; i < count; ++i) {
        const VTermScreenCell &c = cells[i];
        if (c.chars[0] == 0) {
            codes.append(U' ');
            continue;
        }
        if (c.chars[0] == static_cast<uint32_t>(-1))
            continue;
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k)
            codes.append(c.chars[k]);
    }
    return rowString(codes.constData(), codes.size());
}

// One form of the canonical stream the parser writes (see VtParser.h), as far as coalescing
// needs to tell them apart.
enum class Form { Other, LineFeed, Index, NextLine, Return, Bell, Shift, ReverseIndex, Erase, Scroll, Save, Restore };

struct Unit {
    Form form;
    qsizetype size;
};

Unit unitAt(const char *p, const char *end) {
    switch (static_cast<unsigned char>(*p)) {
    case 0x0a:
    case 0x0b:
    case 0x0c: return {Form::LineFeed, 1};   // LF, VT and FF act alike
    case 0x0d: return {Form::Return, 1};
    case 0x07: return {Form::Bell, 1};
    case 0x0e:
    case 0x0f: return {Form::Shift, 1};   // SO, SI
    case 0x1b:
        if (end - p < 2)
            return {Form::Other, end - p};
        switch (p[1]) {
        case 'D': return {Form::Index, 2};
        case 'E': return {Form::NextLine, 2};
        case 'M': return {Form::ReverseIndex, 2};
        case '7': return {Form::Save, 2};
        case '8': return {Form::Restore, 2};
        case '(':
        case ')': return {Form::Other, std::min<qsizetype>(3, end - p)};
        case '[': {
            const char *q = p + 2;
            while (q < end && !(*q >= 0x40 && *q <= 0x7e))
                ++q;
            if (q == end)
                return {Form::Other, end - p};
            const bool plain = p[2] >= '0' && p[2] <= '9';   // no marker
            if (*q == 'J' || *q == 'K')
                return {Form::Erase, q + 1 - p};
            if ((plain || q == p + 2) && (*q == 'S' || *q == 'T' || *q == 'L' || *q == 'M'))
                return {Form::Scroll, q + 1 - p};   // SU, SD, IL, DL
            return {Form::Other, q + 1 - p};
        }
        default: return {Form::Other, 2};
        }
    default: break;
    }
    // Text (code points are bytes from 0x20 on) up to the next control, or one other control.
    const char *q = p;
    while (q < end && static_cast<unsigned char>(*q) >= 0x20)
        ++q;
    return {Form::Other, q == p ? 1 : q - p};
}

bool scrollsUp(Form form) { return form == Form::LineFeed || form == Form::Index || form == Form::NextLine; }

// Part of a run of line feeds (forward) or reverse line feeds, with the CRs between them.
// BEL changes nothing on the screen, SO and SI only the set of the text after the run.
bool inRun(Form form, bool reverse) {
    return form == Form::Return || form == Form::Bell || form == Form::Shift ||
           (reverse ? form == Form::ReverseIndex : scrollsUp(form));
}

bool isFeed(Form form) { return form == Form::ReverseIndex || scrollsUp(form); }

// How many (reverse) line feeds the run starting at p holds, up to the limit.
int runFeeds(const char *p, const char *end, bool reverse, int limit) {
    int feeds = 0;
    while (p < end && feeds < limit) {
        const Unit unit = unitAt(p, end);
        if (!inRun(unit.form, reverse))
            break;
        if (isFeed(unit.form))
            ++feeds;
        p += unit.size;
    }
    return feeds;
}

// What a unit of the canonical stream needs of the rows' texts (see feedLine): text is read by
// libvterm as its rows scroll off; a line feed, SU or DL at the top of the screen may scroll rows
// off, which then go to the scroll-back from the texts kept of them.
enum class Need { Either, Reading, Kept };

// The control sequences after which libvterm has no pending wrap, even where the cursor stays:
// the cursor movements CUU CUD CUF CUB CNL CPL CHA CUP HPA HPR VPA VPR HVP.
bool endsWrap(Unit unit, const char *p) {
    if (unit.size < 3 || p[0] != '\x1b' || p[1] != '[' || p[2] == '?' || p[2] == '>')
        return false;
    const char final = p[unit.size - 1];
    return std::strchr("ABCDEFGH`adef", final) != nullptr;
}

Need needOf(Unit unit, const char *p) {
    if (static_cast<unsigned char>(*p) >= 0x20)
        return Need::Reading;
    if (scrollsUp(unit.form) || (unit.form == Form::Scroll && (p[unit.size - 1] == 'S' || p[unit.size - 1] == 'M')))
        return Need::Kept;
    return Need::Either;
}

}  // namespace

// libvterm's callbacks, forwarding to the screen object.
struct VtCallbacks {
    // Every change of a cell comes here: the rows changed since the last reset, and the rows whose
    // text may have changed.
    static int damage(VTermRect rect, void *user) {
        auto *self = static_cast<VtScreen *>(user);
        for (int row = std::max(rect.start_row, 0); row < rect.end_row && row < self->rows_; ++row) {
            self->touch(row);
            self->rowChanged(row);
            self->rowErased_[static_cast<size_t>(row)] = -1;
        }
        self->lastDamage_ = {rect.start_row, rect.start_col, rect.end_col};
        return 1;
    }
    // libvterm ends a pending wrap whenever the cursor moves (text sets it again after).
    static int moveCursor(VTermPos, VTermPos, int, void *user) {
        auto *self = static_cast<VtScreen *>(user);
        self->caret_ = -1;
        self->pendingWrap_ = false;
        self->wrapOwed_ = false;
        ++self->cursorMoves_;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue *value, void *user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<VtScreen *>(user)->cursorVisible_ = value->boolean != 0;
        else if (prop == VTERM_PROP_REVERSE)
            static_cast<VtScreen *>(user)->reverseScreen_ = value->boolean != 0;
        return 1;
    }
    // Called once libvterm has moved the cells (and, with pushLine, handed the rows scrolled off
    // to it). Returns 1: the moved rows are marked here, not damaged.
    static int moveRect(VTermRect dest, VTermRect src, void *user) {
        auto *self = static_cast<VtScreen *>(user);
        for (int row = dest.start_row; row < dest.end_row; ++row)
            self->touch(row);
        if (dest.start_col != 0 || src.start_col != 0 || dest.end_col != self->columns_ || src.end_col != self->columns_) {
            for (int row = dest.start_row; row < dest.end_row; ++row) {
                self->rowChanged(row);   // characters moved within the row
                self->rowErased_[static_cast<size_t>(row)] = -1;
            }
            return 1;
        }
        // A scroll of whole rows: the region is the union of the two rectangles.
        self->scrolled_ = true;
        self->scrollTop_ = std::min(dest.start_row, src.start_row);
        self->scrollHeight_ = std::max(dest.end_row, src.end_row) - self->scrollTop_;
        self->rowsMoved(dest.start_row, dest.end_row, src.start_row);
        return 1;
    }
    static int pushLine(int columns, const VTermScreenCell *cells, void *user) {
        static_cast<VtScreen *>(user)->pushScrollback(cellsText(cells, columns));
        return 1;
    }
    static void output(const char *bytes, size_t length, void *user) {
        static_cast<VtScreen *>(user)->output_.append(bytes, static_cast<qsizetype>(length));
    }
};

namespace {
// libvterm reads the cells of every row it scrolls off the top and hands them to pushLine.
const VTermScreenCallbacks kReadingCallbacks = {
    &VtCallbacks::damage, &VtCallbacks::moveRect, &VtCallbacks::moveCursor, &VtCallbacks::setTermProp,
    nullptr, nullptr, &VtCallbacks::pushLine, nullptr,
};
// libvterm reads no cells: the rows scrolled off go to the scroll-back from the texts kept.
const VTermScreenCallbacks kKeptCallbacks = {
    &VtCallbacks::damage, &VtCallbacks::moveRect, &VtCallbacks::moveCursor, &VtCallbacks::setTermProp,
    nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

const QList<int> &VtScreen::DefaultTabStops() {
    static const QList<int> kStops = {9, 17, 25, 33, 41, 49, 57, 65, 73, 82, 89, 97, 105, 113, 121, 129};
    return kStops;
}

VtScreen::VtScreen(int rows, int columns, int scrollbackLimit, QObject *parent)
    : QObject(parent), rows_(rows), columns_(columns), scrollbackLimit_(scrollbackLimit) {
    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &VtCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    touched_.assign(static_cast<size_t>(rows_), 1);
    touchedRows_ = rows_;
    rowTexts_.assign(static_cast<size_t>(rows_), QString());
    rowStale_.assign(static_cast<size_t>(rows_), 0);
    rowErased_.assign(static_cast<size_t>(rows_), -1);
    vterm_screen_set_callbacks(screen_, &kReadingCallbacks, this);
    // The terminal's own tab stops in place of libvterm's every eighth column, where they differ
    // (a stop on the first column moves no tab).
    bool everyEighth = true;
    for (int column = 1; column < columns_; ++column)
        everyEighth = everyEighth && DefaultTabStops().contains(column + 1) == (column % 8 == 0);
    if (!everyEighth) {
        tabSetup_ = "\x1b[3g";
        for (int stop : DefaultTabStops())
            if (stop <= columns_)
                tabSetup_ += "\x1b[1;" + QByteArray::number(stop) + "H\x1bH";
    }
    reset();
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::reset() {
    parser_.setEmulation(emulation_);
    resetTerminal();
}

// libvterm to its initial state with the terminal's own settings (also for RIS from the line,
// which leaves the parser where it is).
// A reset erases every cell; when few rows changed since the last one, libvterm is reset without
// its erasure and those rows are erased (with the default rendition the reset gave) and the
// cursor put home: the same cells, at the cost of the rows that changed. (On a screen of one
// column home is the last column, where a pending wrap only the full reset ends can wait.)
void VtScreen::resetTerminal() {
    setKeeping(false);   // every row is blank after it: none need be read
    // libvterm's reset keeps the reverse screen (DECSCNM); a new screen is a normal one.
    QByteArray setup = reverseScreen_ ? QByteArray("\x1b[?5l") : QByteArray();
    if (columns_ >= 2 && touchedRows_ < rows_ / 2) {
        vterm_screen_reset(screen_, 0);
        for (int row = 0; row < rows_; ++row)
            if (touched_[static_cast<size_t>(row)])
                setup += "\x1b[" + QByteArray::number(row + 1) + "H\x1b[2K";
    } else {
        vterm_screen_reset(screen_, 1);
    }
    cursorVisible_ = true;
    caret_ = -1;
    setup += tabSetup_;
    // Home, and that position with the default rendition saved: a DECRC with no DECSC before it
    // restores them (libvterm would restore a state never saved: no colours, the cursor hidden).
    setup += "\x1b[H\x1b" "7";
    // The 8-bit modes answer with C1 controls (S8C1T).
    if (IsEightBit(emulation_))
        setup += "\x1b G";
    feedOwn(setup);
    std::fill(touched_.begin(), touched_.end(), 0);
    touchedRows_ = 0;
    for (QString &text : rowTexts_)
        if (!text.isNull())
            text = QString();
    std::fill(rowStale_.begin(), rowStale_.end(), 0);
    staleRows_ = 0;
    g0_ = g1_ = 'B';
    shiftOut_ = originMode_ = protected_ = pendingWrap_ = wrapOwed_ = false;
    autowrap_ = penDefault_ = true;
    saved_ = Saved{};
    regionTop_ = 0;
    regionBottom_ = rows_;
    ++rendition_;
    std::fill(rowErased_.begin(), rowErased_.end(), rendition_);
}

void VtScreen::touch(int row) {
    if (!touched_[static_cast<size_t>(row)]) {
        touched_[static_cast<size_t>(row)] = 1;
        ++touchedRows_;
    }
}

// The texts of the rows: while libvterm reads the rows it scrolls off (text is coming), a changed
// row's text is read again only when it is needed; while the texts are kept, no character comes,
// so a row without text keeps none and a row with text is read again at once.
void VtScreen::rowChanged(int row) {
    const auto at = static_cast<size_t>(row);
    if (keeping_) {
        if (!rowTexts_[at].isEmpty())
            rowTexts_[at] = lineOfCells(row);
    } else if (!rowStale_[at]) {
        rowStale_[at] = 1;
        ++staleRows_;
    }
}

// Whole rows moved from src to dest: their texts move along, and the rows the move left are
// erased by libvterm. While the texts are kept, the rows scrolled off the top (dest starts on the
// first row) go to the scroll-back from them.
void VtScreen::rowsMoved(int destTop, int destBottom, int srcTop) {
    if (keeping_ && destTop == 0)
        for (int row = std::max(0, srcTop - scrollbackLimit_); row < srcTop; ++row)
            pushScrollback(rowTexts_[static_cast<size_t>(row)]);
    const int shift = srcTop - destTop;
    const int top = std::min(destTop, srcTop);
    const int bottom = destBottom + std::max(shift, 0);   // the end of the region
    auto moveRow = [this](int to, int from) {
        rowTexts_[static_cast<size_t>(to)] = std::move(rowTexts_[static_cast<size_t>(from)]);
        rowStale_[static_cast<size_t>(to)] = rowStale_[static_cast<size_t>(from)];
        rowErased_[static_cast<size_t>(to)] = rowErased_[static_cast<size_t>(from)];
    };
    if (shift > 0)
        for (int row = destTop; row < destBottom; ++row)
            moveRow(row, row + shift);
    else
        for (int row = destBottom - 1; row >= destTop; --row)
            moveRow(row, row + shift);
    staleRows_ = 0;
    for (int row = 0; row < rows_; ++row) {
        const auto at = static_cast<size_t>(row);
        if (row >= top && row < bottom && (row < destTop || row >= destBottom)) {
            rowTexts_[at] = QString();
            rowStale_[at] = 0;
            rowErased_[at] = -1;   // erased by libvterm next, which damages it
        }
        staleRows_ += rowStale_[at];
    }
}

// Switches libvterm between reading the rows it scrolls off (for text) and keeping their texts
// here (for the controls that scroll); the texts are brought up to date first.
void VtScreen::setKeeping(bool keeping) {
    if (keeping == keeping_)
        return;
    if (keeping && staleRows_ > 0) {
        for (int row = 0; row < rows_; ++row) {
            const auto at = static_cast<size_t>(row);
            if (!rowStale_[at])
                continue;
            rowStale_[at] = 0;
            rowTexts_[at] = vterm_screen_is_eol(screen_, VTermPos{row, 0}) ? QString() : lineOfCells(row);
        }
        staleRows_ = 0;
    }
    keeping_ = keeping;
    vterm_screen_set_callbacks(screen_, keeping ? &kKeptCallbacks : &kReadingCallbacks, this);
}

void VtScreen::setEmulation(int emulation) {
    emulation_ = (emulation >= kVtty && emulation <= kVt320Bits8) ? emulation : kVt320Bits7;
    parser_.setEmulation(emulation_);
    feedOwn(IsEightBit(emulation_) ? QByteArray("\x1b G") : QByteArray("\x1b F"));
}

// The screen's own sequences (written here, never from the line); they answer nothing.
void VtScreen::feedOwn(const QByteArray &sequences) {
    const QByteArray kept = output_;
    vterm_input_write(vt_, sequences.constData(), static_cast<size_t>(sequences.size()));
    vterm_screen_flush_damage(screen_);
    output_ = kept;
}

// Bytes for libvterm from the line's input (the parser's, or the coalesced forms of them). A row
// that scrolls off the top goes to the scroll-back; libvterm reads each one's cells for it, which
// for a flood of scrolls costs far more than the scrolls. So the screen keeps the texts of its rows
// and hands the controls that may scroll rows off to libvterm with the texts kept: a blank row
// goes without a look at its cells, whatever else the screen holds. Text goes with libvterm
// reading the rows, and the rows it changed are read once before the next such control.
//
// DECSC and DECRC are the screen's own (see saveCursor), and so the screen follows what they save
// as the units pass: the character sets and shifts, origin mode, autowrap, DECSCA and whether a
// wrap is pending.
void VtScreen::feedLine(const char *bytes, qsizetype size) {
    if (size <= 0)
        return;
    if (observer_)
        observer_(QByteArray::fromRawData(bytes, size));
    const char *p = bytes;
    const char *end = bytes + size;
    Pending pending{p, nullptr, false, true};
    while (p < end) {
        const Unit unit = unitAt(p, end);
        const Need needed = needOf(unit, p);
        const Need need = coalescing_ || needed != Need::Kept ? needed : Need::Either;
        if (unit.form == Form::Erase && coalescing_ && penDefault_ && touchedRows_ == 0) {
            // No cell changed since the reset and the rendition is the default: an erasure
            // changes nothing (a reset and an erasure in turn cost two erasures of the screen).
            writePending(pending, p);
            pending = {p, nullptr, false, true};
            if (touchedRows_ == 0) {
                p += unit.size;
                pending.start = p;
                continue;
            }
        }
        if (unit.form == Form::Scroll && coalescing_ && (p[unit.size - 1] == 'S' || p[unit.size - 1] == 'T')) {
            writePending(pending, p);
            setKeeping(true);
            scrollRegion(p, unit.size);
            p += unit.size;
            pending = {p, nullptr, false, true};
            continue;
        }
        const bool cursorSaving = unit.form == Form::Save || unit.form == Form::Restore;
        const bool wrapFirst = wrapOwed_ && need == Need::Reading;
        if (cursorSaving || wrapFirst || (need != Need::Either && (need == Need::Kept) != keeping_)) {
            writePending(pending, p);
            pending = {p, nullptr, false, true};
            if (cursorSaving) {
                if (unit.form == Form::Save)
                    saveCursor();
                else
                    restoreCursor();
                p += unit.size;
                pending.start = p;
                continue;
            }
            if (wrapFirst)
                wrapAsOwed();
            if (need != Need::Either)
                setKeeping(need == Need::Kept);
        }
        follow(p, unit.size);
        if (need == Need::Reading) {
            pending.textEnd = p + unit.size;
            pending.endsWrapAfterText = false;
            pending.textAutowrap = autowrap_;
        } else if (endsWrap(unit, p)) {
            pending.endsWrapAfterText = true;
        }
        p += unit.size;
        if (wrapOwed_) {   // an owed wrap: each unit on its own, so that the next one knows
            writePending(pending, p);
            pending = {p, nullptr, false, true};
        }
    }
    writePending(pending, end);
}

// Writes what is pending up to end. A pending wrap is libvterm's after text: it holds when the
// last character went into the last column with autowrap on (the cursor stays on it), and a
// cursor movement or one of the sequences endsWrap() names ends it.
void VtScreen::writePending(const Pending &pending, const char *end) {
    const char *from = pending.start;
    if (pending.textEnd) {
        writeToTerminal(from, pending.textEnd - from);
        from = pending.textEnd;
        const auto [row, column] = cursor();
        pendingWrap_ = pending.textAutowrap && lastDamage_.row == row && lastDamage_.startColumn == column &&
                       lastDamage_.endColumn >= columns_;
        wrapOwed_ = false;
    }
    writeToTerminal(from, end - from);
    if (pending.endsWrapAfterText) {
        pendingWrap_ = false;
        wrapOwed_ = false;
    }
}

// What the units tell of the state DECSC saves.
void VtScreen::follow(const char *p, qsizetype size) {
    if (*p == '\x0e' || *p == '\x0f') {   // SO, SI
        shiftOut_ = *p == '\x0e';
        return;
    }
    if (size < 3 || p[0] != '\x1b')
        return;
    if (p[1] == '(' || p[1] == ')') {
        (p[1] == '(' ? g0_ : g1_) = p[2];
        return;
    }
    if (p[1] != '[')
        return;
    const char final = p[size - 1];
    if (final == 'm') {
        penDefault_ = false;
        ++rendition_;
        return;
    }
    if (final == 'r' && p[2] != '?') {   // DECSTBM, bounded as libvterm bounds it
        const QList<QByteArray> values = QByteArray(p + 2, size - 3).split(';');
        const bool hasBottom = values.size() > 1 && !values[1].isEmpty();
        int top = values[0].isEmpty() ? 0 : values[0].toInt() - 1;
        int bottom = hasBottom ? values[1].toInt() : rows_;
        top = std::clamp(top, 0, rows_);
        bottom = std::min(bottom, rows_);
        if (bottom <= top) {
            top = 0;
            bottom = rows_;
        }
        regionTop_ = top;
        regionBottom_ = bottom;
        return;
    }
    if (final == 'q' && size >= 4 && p[size - 2] == '"') {   // DECSCA: 1 protects
        protected_ = size == 5 && p[2] == '1';
        return;
    }
    if (p[2] != '?' || (final != 'h' && final != 'l'))
        return;
    for (const QByteArray &mode : QByteArray(p + 3, size - 4).split(';')) {
        if (mode == "6")
            originMode_ = final == 'h';
        else if (mode == "7")
            autowrap_ = final == 'h';
    }
}

// SU and SD with the texts kept. libvterm erases the rows a scroll leaves, the scroll's count of them,
// which for a flood of scrolls between characters costs far more than the characters. Where every
// row of the region but the cursor's was left erased with the rendition in use (by such a scroll,
// or a reset) and untouched since, the scroll leaves them so again: the rows scrolled off go to the
// scroll-back from their texts and only the cursor's row, when it leaves the region, is erased
// (EL, which moves nothing).
// Otherwise libvterm scrolls, and the rows it erased are noted; SD likewise.
void VtScreen::scrollRegion(const char *sequence, qsizetype size) {
    int count = 0;   // the parser writes at most 9 digits
    for (const char *digit = sequence + 2; digit < sequence + size - 1; ++digit)
        count = count * 10 + (*digit - '0');
    count = std::max(1, count);
    const int top = regionTop_;
    const int bottom = regionBottom_;
    if (sequence[size - 1] == 'T') {
        scrolled_ = false;
        writeToTerminal(sequence, size);
        for (int r = top; r < std::min(bottom, top + count); ++r)
            rowErased_[static_cast<size_t>(r)] = rendition_;
        return;
    }
    const int row = cursorRow();
    // The cursor's row may hold characters only where it leaves the region.
    bool erased = count < bottom - top;
    for (int r = top; r < bottom && erased; ++r)
        erased = (r == row && r < top + count) || rowErased_[static_cast<size_t>(r)] == rendition_;
    if (!erased) {
        scrolled_ = false;
        writeToTerminal(sequence, size);
        const int from = count < bottom - top ? bottom - count : top;
        for (int r = from; r < bottom; ++r)
            rowErased_[static_cast<size_t>(r)] = rendition_;
        return;
    }
    const bool cursorRowHolds = row >= top && row < bottom && rowErased_[static_cast<size_t>(row)] != rendition_;
    scrolled_ = true;
    scrollTop_ = top;
    scrollHeight_ = bottom - top;
    rowsMoved(top, bottom - count, top + count);
    for (int r = top; r < bottom; ++r)
        touch(r);
    if (cursorRowHolds)
        writeToTerminal("\x1b[2K", 4);
    for (int r = top; r < bottom; ++r)
        rowErased_[static_cast<size_t>(r)] = rendition_;
}

// DECSC: libvterm saves the position and the rendition (and the cursor's visibility, which a VT
// does not save: DECRC puts it back as it was); the sets and shifts, origin mode, DECSCA and the
// pending wrap are saved here beside them.
void VtScreen::saveCursor() {
    writeToTerminal("\x1b" "7", 2);
    saved_ = {g0_, g1_, shiftOut_, originMode_, protected_, pendingWrap_, cursorVisible_};
}

// DECRC: what DECSC saved, or after a reset with nothing saved the home position with the
// default rendition, sets, origin mode and DECSCA (libvterm's own save made at the reset holds
// home and the default rendition). The cursor's visibility stays as it is.
void VtScreen::restoreCursor() {
    const Saved saved = saved_;
    const bool visible = cursorVisible_;
    const bool libvtermWrap = pendingWrap_ && !wrapOwed_;
    const int moves = cursorMoves_;
    QByteArray sequences;
    if (originMode_ != saved.originMode)   // homes the cursor: before the restore
        sequences += saved.originMode ? "\x1b[?6h" : "\x1b[?6l";
    sequences += "\x1b" "8";
    if (saved.cursorVisible != visible)
        sequences += visible ? "\x1b[?25h" : "\x1b[?25l";
    if (g0_ != saved.g0)
        sequences += QByteArray("\x1b(") + saved.g0;
    if (g1_ != saved.g1)
        sequences += QByteArray("\x1b)") + saved.g1;
    if (shiftOut_ != saved.shiftOut)
        sequences += saved.shiftOut ? "\x0e" : "\x0f";
    if (protected_ != saved.protect)
        sequences += saved.protect ? "\x1b[1\"q" : "\x1b[0\"q";
    writeToTerminal(sequences.constData(), sequences.size());
    penDefault_ = false;   // the rendition saved
    ++rendition_;
    g0_ = saved.g0;
    g1_ = saved.g1;
    shiftOut_ = saved.shiftOut;
    originMode_ = saved.originMode;
    protected_ = saved.protect;
    // libvterm kept its pending wrap only where the cursor did not move. It cannot be given one
    // without a character: a wrap it lacks is owed (the next text starts on the next line, as
    // libvterm's wrap does), and one it has too many is ended by CUF, which leaves the cursor in
    // the last column where it is.
    const bool kept = libvtermWrap && cursorMoves_ == moves;
    if (saved.pendingWrap && !kept) {
        pendingWrap_ = true;
        wrapOwed_ = true;
    } else if (!saved.pendingWrap && kept) {
        writeToTerminal("\x1b[C", 3);
        pendingWrap_ = false;
        wrapOwed_ = false;
    } else {
        pendingWrap_ = saved.pendingWrap;
        wrapOwed_ = false;
    }
}

// The wrap a pending wrap makes before the next character: to the first column of the next row,
// scrolling at the bottom of the region, as CR LF does.
void VtScreen::wrapAsOwed() {
    setKeeping(coalescing_);
    writeToTerminal("\r\n", 2);
    pendingWrap_ = false;
    wrapOwed_ = false;
}

// libvterm decodes a run of text with the decoder its first byte picks: UTF-8 for a character
// from U+0080 on, the designated set (line drawing, British) for ASCII, and goes on with it to the
// run's end. So a run is handed on in blocks that end where an ASCII character follows another
// one, each read as it is when the bytes come one by one.
void VtScreen::writeToTerminal(const char *bytes, qsizetype size) {
    const char *p = bytes;
    const char *end = bytes + size;
    const char *start = p;
    for (; p < end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 0x20 && b < 0x7f && p > start && static_cast<unsigned char>(p[-1]) >= 0x80) {
            vterm_input_write(vt_, start, static_cast<size_t>(p - start));
            start = p;
        }
    }
    vterm_input_write(vt_, start, static_cast<size_t>(end - start));
    vterm_screen_flush_damage(screen_);
}

std::pair<int, int> VtScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return {pos.row, pos.col};
}

int VtScreen::cursorRow() const { return cursor().first; }
int VtScreen::cursorColumn() const { return cursor().second; }

// What the parser wrote for the line's bytes; runs of (reverse) line feeds, repeated scrolls and
// repeated erasures carried out at once.
void VtScreen::feedParsed(const QByteArray &canonical) {
    const char *p = canonical.constData();
    const char *end = p + canonical.size();
    if (!coalescing_) {
        feedLine(p, end - p);
        return;
    }
    const char *pending = p;   // not handed on yet
    while (p < end) {
        const Unit unit = unitAt(p, end);
        const bool feed = inRun(unit.form, false) || inRun(unit.form, true);
        const bool forwardRun = feed && runFeeds(p, end, false, 2) == 2;
        const bool reverseRun = feed && !forwardRun && runFeeds(p, end, true, 2) == 2;
        if (forwardRun || reverseRun) {
            feedLine(pending, p - pending);
            p = feedScrollRun(p, end, reverseRun);
            pending = p;
            continue;
        }
        if (unit.form == Form::Erase || unit.form == Form::Scroll) {
            // The BELs after it change nothing on the screen: they repeat with it.
            const char *next = p + unit.size;
            while (next < end && *next == '\a')
                ++next;
            const qsizetype length = next - p;
            const char *after = next;
            while (end - after >= length && std::equal(p, next, after))
                after += length;
            if (after > next) {
                feedLine(pending, p - pending);
                // The same erasure again at once changes nothing, the same scroll again scrolls
                // the same rows on, all at once: when the first one left the cursor where it was.
                // It may move it (origin mode puts a cursor outside the margins inside them), and
                // then the next one is the first of the rest.
                const std::pair<int, int> before = cursor();
                scrolled_ = false;
                feedLine(p, length);
                if (cursor() != before) {
                    p = pending = next;
                    continue;
                }
                if (unit.form == Form::Scroll && scrolled_) {
                    const QByteArray count = QByteArray(p + 2, unit.size - 3);
                    const qint64 rows = std::max(1, count.toInt());
                    scrollAtOnce((after - next) / length * rows, p[unit.size - 1]);
                }
                p = pending = after;
                continue;
            }
        }
        p += unit.size;
    }
    feedLine(pending, end - pending);
}

// A run of line feeds (with CRs between): each one is handed on alone until one leaves the cursor
// where it was (at the bottom of the scrolling region, or below it on the last row); every later
// one does the same again, so the rest scroll the region at once, and one of each kind (for its
// effect on the column) and a CR, if the run has one, follow. Reverse line feeds at the top
// likewise. Returns the end of the run.
const char *VtScreen::feedScrollRun(const char *p, const char *end, bool reverse) {
    bool still = false;
    while (p < end && !still) {
        const Unit unit = unitAt(p, end);
        if (!inRun(unit.form, reverse))
            return p;
        const int row = cursorRow();
        scrolled_ = false;
        feedLine(p, unit.size);
        still = isFeed(unit.form) && cursorRow() == row;
        p += unit.size;
    }
    if (!still)
        return p;
    const bool scrolled = scrolled_;
    qint64 feeds = 0;
    bool carriageReturn = false;
    const char *lastOf[3] = {nullptr, nullptr, nullptr};   // the last LF/VT/FF, IND, NEL (or RI)
    const char *lastShift = nullptr;
    while (p < end) {
        const Unit unit = unitAt(p, end);
        if (!inRun(unit.form, reverse))
            break;
        if (unit.form == Form::Return) {
            carriageReturn = true;
        } else if (unit.form == Form::Shift) {
            lastShift = p;
        } else if (unit.form != Form::Bell) {
            ++feeds;
            lastOf[unit.form == Form::LineFeed ? 0 : unit.form == Form::NextLine ? 2 : 1] = p;
        }
        p += unit.size;
    }
    qint64 kinds = 0;
    for (const char *last : lastOf)
        kinds += last ? 1 : 0;
    if (scrolled)
        scrollAtOnce(feeds - kinds, reverse ? 'T' : 'S');
    for (const char *last : lastOf)
        if (last)
            feedLine(last, unitAt(last, end).size);
    if (carriageReturn)
        feedLine("\r", 1);
    if (lastShift)
        feedLine(lastShift, 1);
    return p;
}

// Scrolls the rows of the last scroll count rows on with the control sequence of that final: up
// (SU, DL) in steps of fewer rows than the scrolled rows, so that libvterm moves each row from the
// top of the screen into the scroll-back, or down (SD, IL) at once. Once the rows are blank,
// scrolling up on only adds blank rows to the scroll-back.
void VtScreen::scrollAtOnce(qint64 count, char final) {
    const int top = scrollTop_;
    const int height = scrollHeight_;
    if (count <= 0 || height < 2)
        return;
    setKeeping(true);
    // The screen's own sequences (in vTty too, whose input from the line holds no escape).
    auto scroll = [this, final](qint64 rows) {
        const QByteArray sequence = "\x1b[" + QByteArray::number(rows) + final;
        vterm_input_write(vt_, sequence.constData(), static_cast<size_t>(sequence.size()));
        vterm_screen_flush_damage(screen_);
    };
    if (final == 'T' || final == 'L') {
        scroll(std::min<qint64>(count, height));
        return;
    }
    qint64 done = 0;
    while (count > 0 && done < height) {
        const qint64 step = std::min<qint64>(count, height - 1);
        scroll(step);
        done += step;
        count -= step;
    }
    if (top == 0)
        for (qint64 i = std::min<qint64>(count, scrollbackLimit_); i > 0; --i)
            pushScrollback(QString());
}

// Whether the reset at pieces[at] is undone by a later one with nothing between that outlasts it
// (CR, BEL and too few line feeds to scroll from the home position); at becomes the later one.
bool VtScreen::resetUndoneLater(const QList<VtParser::Piece> &pieces, qsizetype &at) const {
    int lineFeeds = 0;
    for (qsizetype next = at + 1; next < pieces.size(); ++next) {
        const VtParser::Piece &piece = pieces[next];
        if (piece.kind == VtParser::Piece::Reset) {
            at = next;
            return true;
        }
        if (piece.kind != VtParser::Piece::Terminal)
            return false;
        for (char b : piece.bytes) {
            if (b == '\n' || b == '\x0b' || b == '\x0c')
                ++lineFeeds;
            else if (b != '\r' && b != '\a')
                return false;
        }
        if (lineFeeds > rows_ - 2)
            return false;
    }
    return false;
}

void VtScreen::write(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    const QList<VtParser::Piece> &pieces = parser_.parse(bytes);
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        const VtParser::Piece &piece = pieces[at];
        switch (piece.kind) {
        case VtParser::Piece::Terminal: feedParsed(piece.bytes); break;
        case VtParser::Piece::Reply: output_ += piece.bytes; break;
        case VtParser::Piece::Reset:
            if (coalescing_ && resetUndoneLater(pieces, at))
                --at;   // the later reset acts
            else
                resetTerminal();
            break;
        }
    }
    if (!output_.isEmpty()) {
        const QByteArray reply = output_;
        output_.clear();
        emit typed(reply);
    }
    emit changed();
}

void VtScreen::writeText(const QString &text) { write(vb::ToAnsi(text)); }

QString VtScreen::lineOfCells(int row) const {
    QVarLengthArray<uint32_t, 512> codes(static_cast<qsizetype>(columns_) * VTERM_MAX_CHARS_PER_CELL);
    const VTermRect rect{row, row + 1, 0, columns_};
    const size_t size = vterm_screen_get_chars(screen_, codes.data(), static_cast<size_t>(codes.size()), rect);
    static_assert(sizeof(char32_t) == sizeof(uint32_t));
    return rowString(reinterpret_cast<const char32_t *>(codes.constData()), static_cast<qsizetype>(size));
}

QString VtScreen::rowText(int row) const {
    if (row < 0 || row >= rows_)
        return {};
    return lineOfCells(row);
}

QString VtScreen::text() const {
    QStringList lines;
    for (int row = 0; row < rows_; ++row)
        lines << lineOfCells(row);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

int VtScreen::caret() const {
    if (caret_ >= 0)
        return caret_;
    const auto [cursorRow, cursorColumn] = cursor();
    int index = 0;
    for (int row = 0; row < cursorRow; ++row)
        index += static_cast<int>(lineOfCells(row).size()) + 2;
    return index + cursorColumn;
}

Cell VtScreen::cell(int row, int column) const {
    Cell result;
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return result;
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k) {
        const char32_t code = c.chars[k];
        result.text += QString::fromUcs4(&code, 1);
    }
    result.bold = c.attrs.bold;
    result.underline = c.attrs.underline != 0;
    result.reverse = c.attrs.reverse;
    result.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    result.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    VTermColor fg = c.fg;
    VTermColor bg = c.bg;
    vterm_screen_convert_color_to_rgb(screen_, &fg);
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    result.foreground = QColor(fg.rgb.red, fg.rgb.green, fg.rgb.blue);
    result.background = QColor(bg.rgb.red, bg.rgb.green, bg.rgb.blue);
    return result;
}

void VtScreen::clear() {
    scrollback_.clear();
    reset();
    emit changed();
}

void VtScreen::pushScrollback(const QString &line) {
    scrollback_.push_back(line);
    while (static_cast<int>(scrollback_.size()) > scrollbackLimit_)
        scrollback_.pop_front();
}

QByteArray VtScreen::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    QByteArray bytes = emulation_ == kVtty || emulation_ == kVt52 ? keyVt52(key, modifiers, text)
                                                                   : keyAnsi(key, modifiers, text);
    if (!bytes.isEmpty())
        emit typed(bytes);
    return bytes;
}

// vTty and vt52: the text of the key, and for vt52 the cursor and PF keys as its escapes.
QByteArray VtScreen::keyVt52(int key, Qt::KeyboardModifiers, const QString &text) const {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    default: break;
    }
    if (emulation_ == kVt52) {
        switch (key) {
        case Qt::Key_Up: return "\x1b" "A";
        case Qt::Key_Down: return "\x1b" "B";
        case Qt::Key_Right: return "\x1b" "C";
        case Qt::Key_Left: return "\x1b" "D";
        case Qt::Key_F1: return "\x1bP";
        case Qt::Key_F2: return "\x1bQ";
        case Qt::Key_F3: return "\x1bR";
        case Qt::Key_F4: return "\x1bS";
        default: break;
        }
    }
    return vb::ToAnsi(text);
}

// vt100 to vt320: libvterm encodes the special keys (cursor-key mode, C1 in the 8-bit modes);
// characters go out through the code page.
QByteArray VtScreen::keyAnsi(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    int mod = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mod |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        mod |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        mod |= VTERM_MOD_CTRL;
    VTermKey vkey = VTERM_KEY_NONE;
    switch (key) {
    case Qt::Key_Return: vkey = VTERM_KEY_ENTER; break;
    case Qt::Key_Enter: vkey = VTERM_KEY_KP_ENTER; break;
    case Qt::Key_Tab: vkey = VTERM_KEY_TAB; break;
    case Qt::Key_Backspace: vkey = VTERM_KEY_BACKSPACE; break;
    case Qt::Key_Escape: vkey = VTERM_KEY_ESCAPE; break;
    case Qt::Key_Up: vkey = VTERM_KEY_UP; break;
    case Qt::Key_Down: vkey = VTERM_KEY_DOWN; break;
    case Qt::Key_Left: vkey = VTERM_KEY_LEFT; break;
    case Qt::Key_Right: vkey = VTERM_KEY_RIGHT; break;
    case Qt::Key_Insert: vkey = VTERM_KEY_INS; break;
    case Qt::Key_Delete: vkey = VTERM_KEY_DEL; break;
    case Qt::Key_Home: vkey = VTERM_KEY_HOME; break;
    case Qt::Key_End: vkey = VTERM_KEY_END; break;
    case Qt::Key_PageUp: vkey = VTERM_KEY_PAGEUP; break;
    case Qt::Key_PageDown: vkey = VTERM_KEY_PAGEDOWN; break;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
            vkey = static_cast<VTermKey>(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
        break;
    }
    output_.clear();
    if (vkey != VTERM_KEY_NONE) {
        vterm_keyboard_key(vt_, vkey, static_cast<VTermModifier>(mod));
    } else if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        output_ += static_cast<char>(key - Qt::Key_A + 1);
    } else {
        output_ += vb::ToAnsi(text);
    }
    QByteArray bytes = output_;
    output_.clear();
    return bytes;
}

}  // namespace platform::vt
