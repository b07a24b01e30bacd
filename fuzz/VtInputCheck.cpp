// What libvterm may be given, read token by token. Deliberately not the parser's code: a table of
// the allowed sequences and a reader of their one written form.
#include "fuzz/VtInputCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzzsupport {

namespace {

// Control sequences: marker ("" none, "?" or ">"), intermediate (0 or '"'), allowed finals.
struct CsiRule {
    char marker;
    char intermediate;
    const char *finals;
};
// A rule matches only when marker, intermediate and final all agree, so a final allowed in one row
// says nothing of the others: 'J' passes plain and after '?', while 'm' passes only plain.
constexpr CsiRule kCsiRules[] = {
    {0, 0, "@ABCDEFGHIJKLMPSTXZ`acdefghlmnr"},
    {'?', 0, "JKhln"},
    {'>', 0, "c"},
    {0, '"', "q"},
};

class Reader {
public:
    // Keeps pointers into the block's bytes rather than a copy, so the block must outlive the
    // reader. The members are initialised in declaration order, and p_ has to come first because
    // end_ and begin_ are computed from it.
    Reader(int emulation, const QByteArray &block)
        : emulation_(emulation), p_(reinterpret_cast<const unsigned char *>(block.constData())),
          end_(p_ + block.size()), begin_(p_) {}

    std::string run() {
        // libvterm copies a block's text onto its stack: blocks stay small.
        if (end_ - p_ > 4096)
            return "block of " + std::to_string(end_ - p_) + " bytes";
        // Each token reader either moves p_ past one whole token or returns a fault with p_ still
        // on the token's first byte. That makes the loop advance and makes the reported offset the
        // start of the bad token.
        while (p_ < end_) {
            const unsigned char b = *p_;
            std::string fault;
            // Bytes from 0x80 up also go to character(), which decodes them as UTF-8; 0x7f falls
            // through to control(), which refuses it in every emulation.
            if (b >= 0x20 && b != 0x7f)
                fault = character();
            else if (b == 0x1b)
                fault = emulation_ == 0 ? "ESC in vTty" : escape();
            else
                fault = control();
            if (!fault.empty())
                return fault + " at offset " + std::to_string(p_ - begin_);
        }
        return {};
    }

private:
    // One UTF-8 code point of text: shortest form, not a surrogate, not a C1 control.
    std::string character() {
        const unsigned char b = *p_;
        if (b < 0x80) {
            ++p_;
            return {};
        }
        int more = 0;
        unsigned code = 0;
        // 0xc0 and 0xc1 are left out because they could only start an overlong form, and the last
        // range stops at 0xf4 because higher leads pass U+10FFFF.
        if (b >= 0xc2 && b <= 0xdf) {
            more = 1;
            code = b & 0x1f;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2;
            code = b & 0x0f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3;
            code = b & 0x07;
        } else {
            return "byte " + std::to_string(b) + " is no UTF-8 start";
        }
        // The lead byte counts too, so more + 1 bytes must remain: a three-byte character with two
        // bytes left is refused. A character may therefore not be split over two blocks.
        if (end_ - p_ <= more)
            return "UTF-8 character cut";
        for (int i = 1; i <= more; ++i) {
            if ((p_[i] & 0xc0) != 0x80)
                return "bad UTF-8 continuation";
            code = (code << 6) | (p_[i] & 0x3f);
        }
        // The smallest code point that needs this length, which catches overlong forms: e0 80 80
        // decodes to 0, below 0x800.
        const unsigned least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return "bad UTF-8 code point";
        // Only two-byte forms can get here with so low a value: c2 9b decodes to 0x9b and is
        // refused, c2 a0 passes.
        if (code < 0xa0)
            return "C1 control code point U+" + std::to_string(code) + " as text";
        p_ += more + 1;
        return {};
    }

    std::string control() {
        const unsigned char b = *p_;
        const bool tty = emulation_ == 0;
        const bool allowed = tty ? (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0a || b == 0x0d)
                                 : (b >= 0x07 && b <= 0x0f);
        if (!allowed)
            return "control byte " + std::to_string(b);
        ++p_;
        return {};
    }

    std::string escape() {
        if (end_ - p_ < 2)
            return "ESC at the end of a block";
        const unsigned char next = p_[1];
        // strchr also finds the terminating NUL of its string, so a zero byte has to be ruled out
        // separately, here and in the two other lookups.
        if (next && std::strchr("78=>DEHM", next)) {
            p_ += 2;
            return {};
        }
        if (next == '(' || next == ')') {
            if (end_ - p_ < 3 || !std::strchr("B0A", p_[2]) || p_[2] == 0)
                return "bad character set designation";
            p_ += 3;
            return {};
        }
        if (next != '[')
            return "escape " + std::to_string(next) + " not allowed";
        return csi();
    }

    std::string csi() {
        // q reads ahead while p_ stays on the ESC until the whole sequence has passed, so a fault
        // anywhere inside is reported at the ESC.
        const unsigned char *q = p_ + 2;
        char marker = 0;
        if (q < end_ && (*q == '?' || *q == '>'))
            marker = static_cast<char>(*q++);
        // Parameters: fields split by ';', each empty, "0" or up to 9 digits without a leading 0.
        long values[17];
        bool given[17];
        int fields = 0;
        bool any = false;
        for (;;) {
            const unsigned char *start = q;
            while (q < end_ && *q >= '0' && *q <= '9')
                ++q;
            const long length = q - start;
            if (length > 9)
                return "parameter of more than 9 digits";
            if (length > 1 && *start == '0')
                return "parameter with a leading zero";
            // Tested before the store, so the fields fill indexes 0 to 15 and a 17th is refused,
            // even an empty one after a last ';'.
            if (fields == 16)
                return "more than 16 parameters";
            values[fields] = 0;
            for (const unsigned char *d = start; d < q; ++d)
                values[fields] = values[fields] * 10 + (*d - '0');
            given[fields] = length > 0;
            any = any || length > 0;
            ++fields;
            if (q < end_ && *q == ';') {
                any = true;
                ++q;
                continue;
            }
            break;
        }
        // The loop counts one field even when nothing was written. Without this reset a bare ESC [
        // m would fail as a trailing empty parameter; ESC [ ; 5 H still passes, ESC [ 5 ; H does
        // not.
        if (!any)
            fields = 0;
        if (fields > 0 && !given[fields - 1])
            return "trailing empty parameter";
        char intermediate = 0;
        // One intermediate at most is taken; a second would be read as the final and match no
        // rule.
        if (q < end_ && *q >= 0x20 && *q <= 0x2f)
            intermediate = static_cast<char>(*q++);
        if (q >= end_)
            return "control sequence cut";
        const unsigned char final = *q++;
        bool known = false;
        for (const CsiRule &rule : kCsiRules)
            if (rule.marker == marker && rule.intermediate == intermediate && final && std::strchr(rule.finals, final))
                known = true;
        if (!known)
            return std::string("control sequence with final ") + static_cast<char>(final) + " not allowed";
        if (marker == 0 && intermediate == 0 && final == 'm') {
            // An extended colour is whole: 38/48 then 5;n or 2;r;g;b, each at most 255.
            for (int i = 0; i < fields; ++i) {
                if (!given[i] || (values[i] != 38 && values[i] != 48))
                    continue;
                // need is how many fields follow the 38 or 48: in 38;5;196 it is 2 and the last
                // index, 2, is below the 3 fields; 38;5 alone is incomplete.
                const int need = i + 1 < fields && values[i + 1] == 5 ? 2 : i + 1 < fields && values[i + 1] == 2 ? 4 : -1;
                if (need < 0 || i + need >= fields)
                    return "incomplete extended colour";
                for (int k = i + 2; k <= i + need; ++k)
                    if (!given[k] || values[k] > 255)
                        return "colour value out of range";
                // Skips the colour's own fields, so that the last number of 38;5;48 is not taken
                // for the start of another colour.
                i += need;
            }
        }
        p_ = q;
        return {};
    }

    int emulation_;
    const unsigned char *p_;
    const unsigned char *end_;
    const unsigned char *begin_;
};

}  // namespace

// Each block gets a new reader and nothing carries over, so a sequence cut between two blocks is a
// fault in the first.
std::string CheckVtInput(int emulation, const QByteArray &block) { return Reader(emulation, block).run(); }

void RequireVtInput(int emulation, const QByteArray &block) {
    const std::string fault = CheckVtInput(emulation, block);
    if (fault.empty())
        return;
    std::fprintf(stderr, "libvterm was handed a form it must not see (emulation %d): %s\nblock:", emulation, fault.c_str());
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, so each
    // prints as two digits.
    for (char ch : block)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(ch));
    std::fprintf(stderr, "\n");
    std::abort();
}

}  // namespace fuzzsupport
