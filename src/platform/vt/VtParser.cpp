// The parser of the line's bytes in front of libvterm (the state machine and the canonical forms
// are described in VtParser.h).
#include "platform/vt/VtParser.h"

#include "platform/vb/CodePage.h"

#include <QString>

#include <algorithm>

namespace platform::vt {

namespace {

constexpr char kEsc = '\x1b';

// How a control sequence's parameters are written on.
enum class Use {
    One,        // a count or a position: the first parameter
    Two,        // row and column, top and bottom: the first two
    Erase,      // ED, EL and their selective forms: 0, 1 or 2
    TabClear,   // TBC: 0 or 3
    Status,     // DSR: 5 (status) or 6 (cursor position)
    Cursor,     // DECDSR: 6 (cursor position)
    Attributes, // DA and DA2: no parameter or the one parameter 0
    Modes,      // SM and RM: IRM (4) and LNM (20)
    DecModes,   // DECSET and DECRST: DECCKM 1, DECSCNM 5, DECOM 6, DECAWM 7, DECTCEM 25
    Protect,    // DECSCA: 0, 1 or 2
    Rendition,  // SGR
};

struct CsiForm {
    char marker;
    char intermediate;
    char final;
    Use use;
};

// Every control sequence written on. Left out on purpose: REP (b), which no VT terminal has and
// which repeats for ever in libvterm; DECSLRM (s), DECRQM, DECSTR, DECSCUSR, window operations
// and the mouse, bracketed paste and alternate screen modes, which no emulation here has.
constexpr CsiForm kCsiForms[] = {
    {0, 0, '@', Use::One},      // ICH insert characters
    {0, 0, 'A', Use::One},      // CUU cursor up
    {0, 0, 'B', Use::One},      // CUD cursor down
    {0, 0, 'C', Use::One},      // CUF cursor forward
    {0, 0, 'D', Use::One},      // CUB cursor back
    {0, 0, 'E', Use::One},      // CNL next line
    {0, 0, 'F', Use::One},      // CPL preceding line
    {0, 0, 'G', Use::One},      // CHA cursor to column
    {0, 0, 'H', Use::Two},      // CUP cursor position
    {0, 0, 'I', Use::One},      // CHT tab forward
    {0, 0, 'J', Use::Erase},    // ED erase in display
    {0, 0, 'K', Use::Erase},    // EL erase in line
    {0, 0, 'L', Use::One},      // IL insert lines
    {0, 0, 'M', Use::One},      // DL delete lines
    {0, 0, 'P', Use::One},      // DCH delete characters
    {0, 0, 'S', Use::One},      // SU scroll up
    {0, 0, 'T', Use::One},      // SD scroll down
    {0, 0, 'X', Use::One},      // ECH erase characters
    {0, 0, 'Z', Use::One},      // CBT tab back
    {0, 0, '`', Use::One},      // HPA column absolute
    {0, 0, 'a', Use::One},      // HPR column relative
    {0, 0, 'c', Use::Attributes},   // DA device attributes
    {0, 0, 'd', Use::One},      // VPA row absolute
    {0, 0, 'e', Use::One},      // VPR row relative
    {0, 0, 'f', Use::Two},      // HVP cursor position
    {0, 0, 'g', Use::TabClear}, // TBC tab clear
    {0, 0, 'h', Use::Modes},    // SM set mode
    {0, 0, 'l', Use::Modes},    // RM reset mode
    {0, 0, 'm', Use::Rendition},    // SGR
    {0, 0, 'n', Use::Status},   // DSR device status report
    {0, 0, 'r', Use::Two},      // DECSTBM scroll region
    {'?', 0, 'J', Use::Erase},  // DECSED selective erase in display
    {'?', 0, 'K', Use::Erase},  // DECSEL selective erase in line
    {'?', 0, 'h', Use::DecModes},   // DECSET
    {'?', 0, 'l', Use::DecModes},   // DECRST
    {'?', 0, 'n', Use::Cursor}, // DECDSR
    {'>', 0, 'c', Use::Attributes}, // DA2 secondary device attributes
    {0, '"', 'q', Use::Protect},    // DECSCA character protection
};

const CsiForm *findForm(char marker, char intermediate, char final) {
    for (const CsiForm &form : kCsiForms)
        if (form.marker == marker && form.intermediate == intermediate && form.final == final)
            return &form;
    return nullptr;
}

bool isOneOf(int value, std::initializer_list<int> values) {
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

bool isColourIndex(int value) { return value >= 0 && value <= 255; }

// SGR: the attributes the terminal has, each as given; a colour of the extended palettes (38 and
// 48) must be whole (5;n or 2;r;g;b), or the sequence is dropped. A default parameter is 0.
// Returns false when the sequence is to be dropped.
bool renditionParameters(const QVarLengthArray<int, VtParser::kMaxParameters> &in, QList<int> &out) {
    if (in.isEmpty())
        return true;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const int value = in[i] < 0 ? 0 : in[i];
        if (value == 38 || value == 48) {
            if (i + 2 < in.size() && in[i + 1] == 5 && isColourIndex(in[i + 2])) {
                out << value << 5 << in[i + 2];
                i += 2;
            } else if (i + 4 < in.size() && in[i + 1] == 2 && isColourIndex(in[i + 2]) && isColourIndex(in[i + 3]) &&
                       isColourIndex(in[i + 4])) {
                out << value << 2 << in[i + 2] << in[i + 3] << in[i + 4];
                i += 4;
            } else {
                return false;
            }
            continue;
        }
        const bool known = isOneOf(value, {0, 1, 3, 4, 5, 7, 9, 21, 22, 23, 24, 25, 27, 29, 39, 49}) ||
                           (value >= 30 && value <= 37) || (value >= 40 && value <= 47) ||
                           (value >= 90 && value <= 97) || (value >= 100 && value <= 107);
        if (known)
            out << value;
    }
    return !out.isEmpty();
}

// SM/RM and DECSET/DECRST: the modes the terminal has; false when none is left.
bool modeParameters(const QVarLengthArray<int, VtParser::kMaxParameters> &in, std::initializer_list<int> modes,
                    QList<int> &out) {
    for (int value : in)
        if (isOneOf(value, modes))
            out << value;
    return !out.isEmpty();
}

// One parameter from a set of values (a default stays a default); false when it is another.
bool choiceParameter(const QVarLengthArray<int, VtParser::kMaxParameters> &in, std::initializer_list<int> values,
                     QList<int> &out) {
    const int value = in.isEmpty() ? -1 : in[0];
    if (value >= 0 && !isOneOf(value, values))
        return false;
    out << value;
    return true;
}

}  // namespace

void VtParser::setEmulation(int emulation) {
    emulation_ = emulation;
    reset();
}

void VtParser::reset() {
    state_ = State::Ground;
    clearSequence();
}

void VtParser::clearSequence() {
    marker_ = 0;
    intermediate_ = 0;
    intermediates_ = 0;
    overflow_ = false;
    parameters_.clear();
}

const QList<VtParser::Piece> &VtParser::parse(const QByteArray &bytes) {
    out_.clear();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (emulation_) {
        case kVtty: parseTty(b); break;
        case kVt52: parseVt52(b); break;
        default: parseAnsi(b); break;
        }
    }
    return out_;
}

// Consecutive output goes on as one piece of at most kMaxBlock bytes, cut between whole forms
// (libvterm reads a run of text into a buffer on its stack as long as the run).
void VtParser::terminal(const QByteArray &bytes) {
    if (!out_.isEmpty() && out_.last().kind == Piece::Terminal && out_.last().bytes.size() + bytes.size() <= kMaxBlock)
        out_.last().bytes += bytes;
    else
        out_.append(Piece{Piece::Terminal, bytes});
}

void VtParser::reply(const QByteArray &bytes) { out_.append(Piece{Piece::Reply, bytes}); }

// A character: C0 and C1 control code points (which libvterm would take for controls, or print
// with a negative width) never go on as text; they show as the replacement character.
void VtParser::text(char32_t code) {
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff)
        code = 0xfffd;
    terminal(QString::fromUcs4(&code, 1).toUtf8());
}

void VtParser::control(unsigned char b) {
    // BEL BS HT LF VT FF CR SO SI act; the other C0 controls are ignored.
    if (b >= 0x07 && b <= 0x0f)
        terminal(QByteArray(1, static_cast<char>(b)));
}

// vTty: nothing is interpreted.
void VtParser::parseTty(unsigned char b) {
    if (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 0x07) {
        terminal(QByteArray(1, static_cast<char>(b)));
    } else if (b < 0x20 || b == 0x7f) {
        terminal(QByteArray(1, '^') + static_cast<char>(b ^ 0x40));
    } else if (b < 0x80) {
        text(b);
    } else {
        text(vb::AnsiChar(b).unicode());
    }
}

// VT52 escapes and their ANSI forms:
//   ESC A/B/C/D  cursor up/down/right/left     ESC H  home        ESC I  reverse line feed
//   ESC J        erase to end of screen        ESC K  erase to end of line
//   ESC Y r c    cursor to row r-31, column c-31 (at least 1)
//   ESC F / G    graphics character set on / off
//   ESC Z        identify (answered ESC / Z)   ESC = > < and any other: nothing
void VtParser::parseVt52(unsigned char b) {
    switch (state_) {
    case State::Vt52Escape:
        state_ = State::Ground;
        switch (b) {
        case 'A': terminal("\x1b[A"); break;
        case 'B': terminal("\x1b[B"); break;
        case 'C': terminal("\x1b[C"); break;
        case 'D': terminal("\x1b[D"); break;
        case 'H': terminal("\x1b[H"); break;
        case 'I': terminal("\x1bM"); break;
        case 'J': terminal("\x1b[J"); break;
        case 'K': terminal("\x1b[K"); break;
        case 'F': terminal("\x1b(0"); break;
        case 'G': terminal("\x1b(B"); break;
        case 'Z': reply("\x1b/Z"); break;
        case 'Y': state_ = State::Vt52Row; break;
        default: break;
        }
        return;
    case State::Vt52Row:
        vt52Row_ = b;
        state_ = State::Vt52Column;
        return;
    case State::Vt52Column:
        state_ = State::Ground;
        writeCsi(0, {std::max(1, vt52Row_ - 31), std::max(1, b - 31)}, 0, 'H');
        return;
    default: break;
    }
    if (b == 0x1b) {
        state_ = State::Vt52Escape;
    } else if (b < 0x20) {
        if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0a || b == 0x0d)
            control(b);
    } else if (b < 0x7f) {
        text(b);
    } else if (b >= 0xa0) {
        text(vb::AnsiChar(b).unicode());
    }
}

// A C1 control of the 8-bit modes: it ends any sequence and acts as its ESC form.
void VtParser::c1(unsigned char b) {
    clearSequence();
    state_ = State::Ground;
    switch (b) {
    case 0x84: terminal("\x1b" "D"); break;   // IND
    case 0x85: terminal("\x1b" "E"); break;   // NEL
    case 0x88: terminal("\x1bH"); break;      // HTS
    case 0x8d: terminal("\x1bM"); break;      // RI
    case 0x90: state_ = State::DcsEntry; break;
    case 0x9b: state_ = State::CsiEntry; break;
    case 0x9d: state_ = State::OscString; break;
    case 0x98:
    case 0x9e:
    case 0x9f: state_ = State::SosPmApcString; break;
    default: break;   // ST and the rest: nothing
    }
}

void VtParser::parameterByte(unsigned char b) {
    if (parameters_.isEmpty())
        parameters_.append(-1);
    if (b == ';') {
        if (parameters_.size() >= kMaxParameters)
            overflow_ = true;
        else
            parameters_.append(-1);
        return;
    }
    int &value = parameters_.last();
    const int digit = b - '0';
    const int current = value < 0 ? 0 : value;
    if (current > (kMaxValue - digit) / 10)
        overflow_ = true;
    else
        value = current * 10 + digit;
}

void VtParser::parseAnsi(unsigned char b) {
    // Anywhere: CAN and SUB cancel, ESC opens an escape, C1 controls act in the 8-bit modes and are
    // ignored in the 7-bit modes.
    if (b == 0x18 || b == 0x1a) {
        clearSequence();
        state_ = State::Ground;
        return;
    }
    if (b == 0x1b) {
        clearSequence();
        state_ = State::Escape;
        return;
    }
    if (b >= 0x80 && b < 0xa0) {
        if (IsEightBit(emulation_))
            c1(b);
        return;
    }
    const bool controlByte = b < 0x20;
    switch (state_) {
    case State::Ground:
        if (controlByte)
            control(b);
        else if (b < 0x7f)
            text(b);
        else if (b >= 0xa0)
            text(vb::AnsiChar(b).unicode());
        return;
    case State::OscString:
        if (b == 0x07)   // BEL ends an OSC as ST does
            state_ = State::Ground;
        return;
    case State::DcsPassthrough:
    case State::DcsIgnore:
    case State::SosPmApcString:
        return;   // everything up to ST is dropped
    default: break;
    }
    // Inside an escape, a CSI or the head of a DCS.
    if (controlByte) {
        const bool inDcs = state_ == State::DcsEntry || state_ == State::DcsParameter || state_ == State::DcsIntermediate;
        if (!inDcs)
            control(b);
        return;
    }
    if (b >= 0x7f)
        return;   // DEL and GR bytes are ignored inside a sequence
    switch (state_) {
    case State::Escape:
        if (b <= 0x2f) {
            intermediate_ = static_cast<char>(b);
            intermediates_ = 1;
            state_ = State::EscapeIntermediate;
        } else if (b == '[') {
            state_ = State::CsiEntry;
        } else if (b == ']') {
            state_ = State::OscString;
        } else if (b == 'P') {
            state_ = State::DcsEntry;
        } else if (b == 'X' || b == '^' || b == '_') {
            state_ = State::SosPmApcString;
        } else {
            escapeDispatch(b);
        }
        return;
    case State::EscapeIntermediate:
        if (b <= 0x2f) {
            ++intermediates_;
        } else {
            escapeDispatch(b);
        }
        return;
    case State::CsiEntry:
    case State::CsiParameter:
        if ((b >= '0' && b <= '9') || b == ';') {
            parameterByte(b);
            state_ = State::CsiParameter;
        } else if (b >= 0x3c && b <= 0x3f && state_ == State::CsiEntry) {
            marker_ = static_cast<char>(b);
            state_ = State::CsiParameter;
        } else if (b == ':' || (b >= 0x3c && b <= 0x3f)) {
            state_ = State::CsiIgnore;   // sub-parameters, a marker out of place
        } else if (b <= 0x2f) {
            intermediate_ = static_cast<char>(b);
            intermediates_ = 1;
            state_ = State::CsiIntermediate;
        } else {
            csiDispatch(b);
        }
        return;
    case State::CsiIntermediate:
        if (b <= 0x2f)
            ++intermediates_;
        else if (b <= 0x3f)
            state_ = State::CsiIgnore;
        else
            csiDispatch(b);
        return;
    case State::CsiIgnore:
        if (b >= 0x40) {
            clearSequence();
            state_ = State::Ground;
        }
        return;
    case State::DcsEntry:
    case State::DcsParameter:
        if ((b >= '0' && b <= '9') || b == ';' || (b >= 0x3c && b <= 0x3f && state_ == State::DcsEntry))
            state_ = State::DcsParameter;
        else if (b <= 0x2f)
            state_ = State::DcsIntermediate;
        else if (b <= 0x3f)
            state_ = State::DcsIgnore;
        else
            state_ = State::DcsPassthrough;
        return;
    case State::DcsIntermediate:
        if (b >= 0x40)
            state_ = State::DcsPassthrough;
        else if (b >= 0x30)
            state_ = State::DcsIgnore;
        return;
    default: return;
    }
}

void VtParser::escapeDispatch(unsigned char final) {
    const char intermediate = intermediates_ == 1 ? intermediate_ : 0;
    const bool plain = intermediates_ == 0;
    clearSequence();
    state_ = State::Ground;
    if (plain) {
        switch (final) {
        case '7':   // DECSC save cursor
        case '8':   // DECRC restore cursor
        case '=':   // DECKPAM keypad application mode
        case '>':   // DECKPNM keypad numeric mode
        case 'D':   // IND index
        case 'E':   // NEL next line
        case 'H':   // HTS tab set
        case 'M':   // RI reverse index
            terminal(QByteArray(1, kEsc) + static_cast<char>(final));
            return;
        case 'c':   // RIS reset to the initial state
            out_.append(Piece{Piece::Reset, {}});
            return;
        default: return;
        }
    }
    // SCS: G0 or G1 as ASCII, the line-drawing set or the British set.
    if ((intermediate == '(' || intermediate == ')') && (final == 'B' || final == '0' || final == 'A'))
        terminal(QByteArray(1, kEsc) + intermediate + static_cast<char>(final));
}

void VtParser::csiDispatch(unsigned char final) {
    const char marker = marker_;
    const char intermediate = intermediates_ == 1 ? intermediate_ : 0;
    const bool valid = !overflow_ && intermediates_ <= 1;
    const QVarLengthArray<int, kMaxParameters> in = parameters_;
    clearSequence();
    state_ = State::Ground;
    const CsiForm *form = valid ? findForm(marker, intermediate, static_cast<char>(final)) : nullptr;
    if (!form)
        return;
    QList<int> parameters;
    switch (form->use) {
    case Use::One:
        if (!in.isEmpty())
            parameters << in[0];
        break;
    case Use::Two:
        for (qsizetype i = 0; i < in.size() && i < 2; ++i)
            parameters << in[i];
        break;
    case Use::Erase:
        if (!choiceParameter(in, {0, 1, 2}, parameters))
            return;
        break;
    case Use::TabClear:
        if (!choiceParameter(in, {0, 3}, parameters))
            return;
        break;
    case Use::Status:
        if (in.isEmpty() || !isOneOf(in[0], {5, 6}))
            return;
        parameters << in[0];
        break;
    case Use::Cursor:
        if (in.isEmpty() || in[0] != 6)
            return;
        parameters << in[0];
        break;
    case Use::Attributes:
        // The question has at most the parameter 0; the answers ("?1;2", ">0;100;0") have more,
        // so that an answer echoed by the host is never asked again.
        if (in.size() > 1 || (!in.isEmpty() && in[0] > 0))
            return;
        break;
    case Use::Modes:
        if (!modeParameters(in, {4, 20}, parameters))
            return;
        break;
    case Use::DecModes:
        if (!modeParameters(in, {1, 5, 6, 7, 25}, parameters))
            return;
        break;
    case Use::Protect:
        if (!choiceParameter(in, {0, 1, 2}, parameters))
            return;
        break;
    case Use::Rendition:
        if (!renditionParameters(in, parameters))
            return;
        break;
    }
    writeCsi(marker, parameters, intermediate, static_cast<char>(final));
}

// ESC [ marker parameters intermediate final; a default parameter is written empty and trailing
// defaults are left out.
void VtParser::writeCsi(char marker, const QList<int> &parameters, char intermediate, char final) {
    qsizetype count = parameters.size();
    while (count > 0 && parameters[count - 1] < 0)
        --count;
    QByteArray bytes = "\x1b[";
    if (marker)
        bytes += marker;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            bytes += ';';
        if (parameters[i] >= 0)
            bytes += QByteArray::number(std::min(parameters[i], kMaxValue));
    }
    if (intermediate)
        bytes += intermediate;
    bytes += final;
    terminal(bytes);
}

}  // namespace platform::vt
