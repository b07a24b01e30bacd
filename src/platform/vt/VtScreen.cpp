// The terminal screen model on libvterm, fed by the parser of the line's bytes (VtParser).
#include "platform/vt/VtScreen.h"

#include "platform/vb/CodePage.h"

#include <vterm.h>

namespace platform::vt {

namespace {

QString cellsText(const VTermScreenCell *cells, int count) {
    QString line;
    for (int i = 0; i < count; ++i) {
        const VTermScreenCell &c = cells[i];
        if (c.width == 0)   // the right half of a wide character
            continue;
        if (c.chars[0] == 0) {
            line += QLatin1Char(' ');
            continue;
        }
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k) {
            const char32_t code = c.chars[k];
            line += QString::fromUcs4(&code, 1);
        }
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

}  // namespace

// libvterm's callbacks, forwarding to the screen object.
struct VtCallbacks {
    static int damage(VTermRect, void *) { return 1; }
    static int moveCursor(VTermPos pos, VTermPos, int, void *user) {
        auto *self = static_cast<VtScreen *>(user);
        self->cursorRow_ = pos.row;
        self->cursorColumn_ = pos.col;
        self->caret_ = -1;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue *value, void *user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<VtScreen *>(user)->cursorVisible_ = value->boolean != 0;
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
const VTermScreenCallbacks kCallbacks = {
    &VtCallbacks::damage, nullptr, &VtCallbacks::moveCursor, &VtCallbacks::setTermProp,
    nullptr, nullptr, &VtCallbacks::pushLine, nullptr,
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
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    reset();
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::reset() {
    parser_.setEmulation(emulation_);
    resetTerminal();
}

// libvterm to its initial state with the terminal's own settings (also for RIS from the line,
// which leaves the parser where it is).
void VtScreen::resetTerminal() {
    vterm_screen_reset(screen_, 1);
    cursorVisible_ = true;
    caret_ = -1;
    // The terminal's own tab stops in place of every eighth column.
    QByteArray setup = "\x1b[3g";
    for (int stop : DefaultTabStops())
        if (stop <= columns_)
            setup += "\x1b[1;" + QByteArray::number(stop) + "H\x1bH";
    setup += "\x1b[H";
    // The 8-bit modes answer with C1 controls (S8C1T).
    if (IsEightBit(emulation_))
        setup += "\x1b G";
    feedOwn(setup);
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

// What the parser wrote for the line's bytes.
void VtScreen::feedParsed(const QByteArray &canonical) {
    if (canonical.isEmpty())
        return;
    if (observer_)
        observer_(canonical);
    vterm_input_write(vt_, canonical.constData(), static_cast<size_t>(canonical.size()));
    vterm_screen_flush_damage(screen_);
}

void VtScreen::write(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    for (const VtParser::Piece &piece : parser_.parse(bytes)) {
        switch (piece.kind) {
        case VtParser::Piece::Terminal: feedParsed(piece.bytes); break;
        case VtParser::Piece::Reply: output_ += piece.bytes; break;
        case VtParser::Piece::Reset: resetTerminal(); break;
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
    std::vector<VTermScreenCell> cells(static_cast<size_t>(columns_));
    for (int col = 0; col < columns_; ++col) {
        VTermPos pos{row, col};
        vterm_screen_get_cell(screen_, pos, &cells[static_cast<size_t>(col)]);
    }
    return cellsText(cells.data(), columns_);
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
    int index = 0;
    for (int row = 0; row < cursorRow_; ++row)
        index += static_cast<int>(lineOfCells(row).size()) + 2;
    return index + cursorColumn_;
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
