// The terminal screen model on libvterm, with our emulation filters in front of it.
#include "platform/vt/VtScreen.h"

#include "platform/vb/CodePage.h"

#include <vterm.h>

namespace platform::vt {

namespace {

constexpr char kEsc = '\x1b';
// libvterm's table of CSI parameters; a sequence with more is dropped.
constexpr int kCsiParameterLimit = 16;
// No CSI the terminal acts upon is longer (16 parameters of a few digits each).
constexpr qsizetype kCsiLengthLimit = 128;

// REP (CSI n b): no VT terminal up to the VT320 has it, and libvterm repeats for ever when no
// character comes before it, so it is dropped.
bool IsRepeat(const QByteArray &held, unsigned char final) {
    if (final != 'b')
        return false;
    for (qsizetype i = 1; i < held.size(); ++i)
        if (!((held[i] >= '0' && held[i] <= '9') || held[i] == ';' || held[i] == ':'))
            return false;
    return true;
}

bool isEightBit(int emulation) { return emulation == kVt220Bits8 || emulation == kVt320Bits8; }

void appendUtf8(QByteArray &out, unsigned char byte) {
    out.append(QString(vb::AnsiChar(byte)).toUtf8());
}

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
    vterm_screen_reset(screen_, 1);
    cursorVisible_ = true;
    caret_ = -1;
    vt52Pending_.clear();
    csiState_ = CsiState::Text;
    csiHeld_.clear();
    // The terminal's own tab stops in place of every eighth column.
    QByteArray setup = "\x1b[3g";
    for (int stop : DefaultTabStops())
        if (stop <= columns_)
            setup += "\x1b[1;" + QByteArray::number(stop) + "H\x1bH";
    setup += "\x1b[H";
    // The 8-bit modes answer with C1 controls (S8C1T).
    if (isEightBit(emulation_))
        setup += "\x1b G";
    feed(setup);
    output_.clear();
}

void VtScreen::setEmulation(int emulation) {
    emulation_ = (emulation >= kVtty && emulation <= kVt320Bits8) ? emulation : kVt320Bits7;
    vt52Pending_.clear();
    QByteArray mode = isEightBit(emulation_) ? QByteArray("\x1b G") : QByteArray("\x1b F");
    feed(mode);
    output_.clear();
}

void VtScreen::feed(const QByteArray &utf8) {
    const QByteArray guarded = guardCsi(utf8);
    if (guarded.isEmpty())
        return;
    vterm_input_write(vt_, guarded.constData(), static_cast<size_t>(guarded.size()));
    vterm_screen_flush_damage(screen_);
}

// Follows libvterm's reading of an escape and a CSI. After ESC the escape stays open over C0
// controls (they act at once), bytes of 0x80 and above (ignored) and intermediates 0x20-0x2F; a
// byte 0x30-0x7E ends it, except "[" with no intermediate before it, which starts a CSI. ESC
// starts a new escape, CAN and SUB cancel it. A CSI is held from its "[" until a byte outside
// 0x20-0x3F ends it (the final byte, or an invalid one that libvterm swallows); C0 controls in it
// act at once, ESC, CAN and SUB cancel it. A held CSI goes on whole, or is dropped with a CAN
// that closes the ESC already passed on: when it is too long, and REP.
QByteArray VtScreen::guardCsi(const QByteArray &utf8) {
    constexpr char kCan = '\x18';
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x1b || b == 0x18 || b == 0x1a) {
            out += ch;
            csiHeld_.clear();
            csiState_ = b == 0x1b ? CsiState::Escape : CsiState::Text;
            continue;
        }
        if (b < 0x20 || b == 0x7f) {   // acts (or is ignored) without ending anything
            out += ch;
            continue;
        }
        switch (csiState_) {
        case CsiState::Text:
            out += ch;
            break;
        case CsiState::Escape:
        case CsiState::EscapeIntermediate:
            if (b == '[' && csiState_ == CsiState::Escape) {
                csiHeld_ = "[";
                csiSeparators_ = 0;
                csiState_ = CsiState::Held;
                break;
            }
            out += ch;
            if (b >= 0x20 && b <= 0x2f)
                csiState_ = CsiState::EscapeIntermediate;
            else if (b < 0x80)
                csiState_ = CsiState::Text;
            break;
        case CsiState::Held:
        case CsiState::Dropping:
            if (b <= 0x3f) {
                if (csiState_ == CsiState::Dropping)
                    break;
                csiHeld_ += ch;
                if (b == ';' || b == ':')
                    ++csiSeparators_;
                if (csiSeparators_ >= kCsiParameterLimit || csiHeld_.size() > kCsiLengthLimit) {
                    out += kCan;
                    csiHeld_.clear();
                    csiState_ = CsiState::Dropping;
                }
                break;
            }
            if (csiState_ == CsiState::Held && IsRepeat(csiHeld_, b)) {
                out += kCan;
            } else if (csiState_ == CsiState::Held) {
                out += csiHeld_;
                out += ch;
            }
            csiHeld_.clear();
            csiState_ = CsiState::Text;
            break;
        }
    }
    return out;
}

void VtScreen::write(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    switch (emulation_) {
    case kVtty: feed(filterTty(bytes)); break;
    case kVt52: feed(filterVt52(bytes)); break;
    default: feed(filterAnsi(bytes)); break;
    }
    if (!output_.isEmpty()) {
        const QByteArray reply = output_;
        output_.clear();
        emit typed(reply);
    }
    emit changed();
}

void VtScreen::writeText(const QString &text) { write(vb::ToAnsi(text)); }

QByteArray VtScreen::filterTty(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 0x07) {
            out += ch;
        } else if (b < 0x20 || b == 0x7f) {
            out += '^';
            out += static_cast<char>(b ^ 0x40);
        } else if (b < 0x80) {
            out += ch;
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

QByteArray VtScreen::filterAnsi(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 8);
    const bool c1 = isEightBit(emulation_);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xa0) {
            // A C1 control is its ESC form in the 8-bit modes; the 7-bit modes drop it.
            if (c1) {
                out += kEsc;
                out += static_cast<char>(b - 0x40);
            }
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

// VT52 escapes and their ANSI forms:
//   ESC A/B/C/D  cursor up/down/right/left     ESC H  home        ESC I  reverse line feed
//   ESC J        erase to end of screen        ESC K  erase to end of line
//   ESC Y r c    cursor to row r-31, column c-31
//   ESC F / G    graphics character set on / off
//   ESC Z        identify (answered ESC / Z)   ESC = > <  keypad and mode switches: ignored
QByteArray VtScreen::filterVt52(const QByteArray &bytes) {
    QByteArray in = vt52Pending_ + bytes;
    vt52Pending_.clear();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in.at(i));
        if (b != 0x1b) {
            if (b >= 0x80 && b < 0xa0)
                continue;
            if (b >= 0xa0)
                appendUtf8(out, b);
            else
                out += static_cast<char>(b);
            continue;
        }
        if (i + 1 >= in.size()) {
            vt52Pending_ = in.mid(i);
            break;
        }
        const char command = in.at(i + 1);
        switch (command) {
        case 'A': out += "\x1b[A"; break;
        case 'B': out += "\x1b[B"; break;
        case 'C': out += "\x1b[C"; break;
        case 'D': out += "\x1b[D"; break;
        case 'H': out += "\x1b[H"; break;
        case 'I': out += "\x1bM"; break;
        case 'J': out += "\x1b[J"; break;
        case 'K': out += "\x1b[K"; break;
        case 'F': out += "\x1b(0"; break;
        case 'G': out += "\x1b(B"; break;
        case 'Z': output_ += "\x1b/Z"; break;
        case 'Y':
            if (i + 3 >= in.size()) {
                vt52Pending_ = in.mid(i);
                i = in.size();
                continue;
            }
            out += "\x1b[" + QByteArray::number(static_cast<unsigned char>(in.at(i + 2)) - 31) + ';' +
                   QByteArray::number(static_cast<unsigned char>(in.at(i + 3)) - 31) + 'H';
            i += 2;
            break;
        default: break;   // ESC = > < and unknown escapes: nothing
        }
        ++i;
    }
    return out;
}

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
