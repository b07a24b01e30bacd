// The parser of the bytes from the line, in front of libvterm: it reads every byte of every
// emulation itself and writes for libvterm only what it has checked, in one form libvterm reads
// safely, so libvterm never parses a byte that came from the line.
//
// The ANSI emulations (vt100 to vt320) are read with the DEC/ANSI state machine of the VT
// terminals: ground, escape, escape intermediate, CSI entry / parameter / intermediate / ignore,
// DCS entry / parameter / intermediate / passthrough / ignore, and the OSC, SOS, PM and APC
// strings. ESC, CAN and SUB end any sequence at once (ESC opens the next one); C0 controls inside
// an escape or a CSI act at once. In the 8-bit modes (vt220 and vt320 8 bits) the C1 bytes
// 0x80-0x9F act as their ESC forms; the 7-bit modes ignore them. Bytes 0xA0-0xFF are characters
// of the code page in ground and ignored inside a sequence.
//
// What is written on (the canonical form):
//   text         code points from the code page, never a C0 or C1 control code point;
//   controls     BEL BS HT LF VT FF CR SO SI;
//   escapes      ESC 7 8 = > D E H M, and ESC ( or ESC ) with B, 0 or A (character sets);
//   CSI          ESC [ with no marker, "?" or ">", at most 16 parameters of at most 9 digits
//                each (an empty one for a default), "\"" as the only intermediate, and a final
//                byte from the list in VtParser.cpp; parameters the sequence does not use are
//                left out, modes and SGR attributes the terminal does not have are left out.
// Everything else is dropped whole (unknown sequences, DCS and the strings, sequences with more
// parameters or digits, sub-parameters, REP) and the rest of the stream goes on. RIS (ESC c) is
// handed on as a reset of the terminal, since the terminal's own tab stops and 8-bit mode must
// be set again after it.
//
// vTty interprets nothing: CR LF BS HT BEL act, every other control byte is shown in caret form
// ("^[" for ESC), and a byte whose code-page character is a control is shown as U+FFFD.
// vt52 is translated to the canonical ANSI forms (ESC A..D H I J K Y F G; ESC Z is answered).
//
// The parser's state lasts from one chunk to the next, so a sequence cut by a chunk's end is
// read on with the next chunk; what it writes is always whole, in pieces of at most 4096 bytes
// (libvterm holds a run of text on its stack: a long one overflowed it).
#pragma once

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

namespace platform::vt {

// The emulations, numbered as the terminal's settings number them.
enum Emulation : int {
    kVtty = 0,
    kVt52 = 1,
    kVt100 = 2,
    kVt220Bits7 = 3,
    kVt220Bits8 = 4,
    kVt320Bits7 = 5,
    kVt320Bits8 = 6,
};

// The emulations whose controls may come as 8-bit C1 bytes.
inline bool IsEightBit(int emulation) { return emulation == kVt220Bits8 || emulation == kVt320Bits8; }

class VtParser {
public:
    // A piece of the parser's output, in the order of the input.
    struct Piece {
        enum Kind { Terminal, Reset, Reply };
        Kind kind;
        QByteArray bytes;   // Terminal: canonical bytes for libvterm; Reply: bytes for the line
    };

    // The most parameters of a CSI and the most digits of one parameter written on.
    static constexpr int kMaxParameters = 16;
    static constexpr int kMaxValue = 999999999;
    // The most bytes of one piece for libvterm.
    static constexpr qsizetype kMaxBlock = 4096;

    void setEmulation(int emulation);   // also resets the state
    void reset();

    // The pieces of these bytes; valid until the next call (the list keeps its room from one call
    // to the next, so that a flood of short pieces does not allocate it again each time).
    const QList<Piece> &parse(const QByteArray &bytes);

private:
    enum class State {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParameter,
        CsiIntermediate,
        CsiIgnore,
        DcsEntry,
        DcsParameter,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        OscString,
        SosPmApcString,
        Vt52Escape,
        Vt52Row,
        Vt52Column,
    };

    void parseTty(unsigned char b);
    void parseVt52(unsigned char b);
    void parseAnsi(unsigned char b);
    void c1(unsigned char b);
    void clearSequence();
    void parameterByte(unsigned char b);
    void escapeDispatch(unsigned char final);
    void csiDispatch(unsigned char final);
    void text(char32_t code);
    void control(unsigned char b);
    void terminal(const QByteArray &bytes);
    void reply(const QByteArray &bytes);
    void writeCsi(char marker, const QList<int> &parameters, char intermediate, char final);

    int emulation_ = kVt320Bits7;
    State state_ = State::Ground;
    QList<Piece> out_;
    // The sequence being read.
    char marker_ = 0;            // "?", ">", "<" or "=" right after the CSI
    char intermediate_ = 0;      // the one intermediate byte
    int intermediates_ = 0;      // how many intermediate bytes came
    bool overflow_ = false;      // too many parameters or digits: dropped at its end
    QVarLengthArray<int, kMaxParameters> parameters_;   // -1: default
    bool parameterOpen_ = false; // a parameter is being read (digits or its empty start)
    unsigned char vt52Row_ = 0;
};

}  // namespace platform::vt
