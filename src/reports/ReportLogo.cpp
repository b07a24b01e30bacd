/*
 * Draws the logo as a pixel grid and wraps it in the bytes of a Windows metafile. LogoMetafile
 * calls Build once; Build takes the grid from Pixels, packs it into a 1-bit bitmap and writes the
 * records around it with Put16, Put32 and Record. Sizes in the file are derived from the parts,
 * and a padded comment record brings the total to kLogoBytes.
 */
#include "reports/ReportLogo.h"

#include <array>
#include <cstdint>

namespace modReport {
namespace {

// Letters of 5 x 7 pixels, one row per byte, the high bit of 5 on the left.
struct Glyph {
    char letter;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
};

// A letter without a glyph is drawn as the first table entry, T, so a new name needs its letters
// added to the table.
const std::array<uint8_t, 7> &GlyphOf(char letter) {
    for (const Glyph &g : kGlyphs)
        if (g.letter == letter)
            return g.rows;
    return kGlyphs[0].rows;
}

// The pixels, top row first: the name in letters scaled by three, with a bar under it.
std::array<std::array<bool, kLogoWidth>, kLogoHeight> Pixels() {
    std::array<std::array<bool, kLogoWidth>, kLogoHeight> px{};
    const char *name = "TRELVANE";
    constexpr int scale = 3;
    constexpr int top = 6;
    // Each letter is 15 pixels wide with a gap of 3, hence the step of 18. The eighth starts at 5
    // + 7 * 18 = 131 and ends before 146, inside the width of 154; a longer name would write
    // outside the grid.
    int left = 5;
    for (const char *c = name; *c; ++c) {
        const auto &rows = GlyphOf(*c);
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (rows[r] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            px[top + r * scale + dy][left + col * scale + dx] = true;
        left += 18;
    }
    for (int y = 31; y < 34; ++y)
        for (int x = 5; x < kLogoWidth - 5; ++x)
            px[y][x] = true;
    return px;
}

// Metafile and bitmap numbers are little-endian, so the low byte goes first.
void Put16(QByteArray &out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray &out, uint32_t v) {
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}
// A record header: its size in 16-bit words and its function number.
void Record(QByteArray &out, int words, int function) {
    // The size includes these six header bytes, which is why a record without parameters, such as
    // the end record, has size 3.
    Put32(out, static_cast<uint32_t>(words));
    Put16(out, function);
}

QByteArray Build() {
    // Bitmap rows are padded to a multiple of four bytes: 154 pixels need 5 words of 32 bits, so
    // 20 bytes.
    constexpr int stride = ((kLogoWidth + 31) / 32) * 4;
    QByteArray dib;
    Put32(dib, 40);  // BITMAPINFOHEADER
    Put32(dib, kLogoWidth);
    Put32(dib, kLogoHeight);
    Put16(dib, 1);
    Put16(dib, 1);
    Put32(dib, 0);
    Put32(dib, stride * kLogoHeight);
    Put32(dib, 3780);
    Put32(dib, 3780);
    Put32(dib, 2);
    Put32(dib, 2);
    Put32(dib, 0x00FFFFFF);  // colour 0 white, colour 1 black
    Put32(dib, 0x00000000);
    const auto px = Pixels();
    for (int row = kLogoHeight - 1; row >= 0; --row) {  // bottom-up
        QByteArray bits(stride, '\0');
        // The leftmost pixel is the high bit: x = 5 sets 0x04 in byte 0. The padding bits stay 0.
        for (int x = 0; x < kLogoWidth; ++x)
            if (px[row][x])
                bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
        dib += bits;
    }

    QByteArray body;
    Record(body, 4, 0x0103);  // SETMAPMODE: anisotropic
    Put16(body, 8);
    Record(body, 5, 0x020B);  // SETWINDOWORG
    Put16(body, 0);
    Put16(body, 0);
    Record(body, 5, 0x020C);  // SETWINDOWEXT
    // Metafile records hold their parameters in reverse order, so the height comes before the
    // width, here and in the stretch record.
    Put16(body, kLogoHeight);
    Put16(body, kLogoWidth);
    Record(body, 4, 0x0107);  // SETSTRETCHBLTMODE: colour on colour
    Put16(body, 3);
    QByteArray stretch;
    Put32(stretch, 0x00CC0020);  // SRCCOPY
    Put16(stretch, 0);           // DIB_RGB_COLORS
    Put16(stretch, kLogoHeight);
    Put16(stretch, kLogoWidth);
    Put16(stretch, 0);
    Put16(stretch, 0);
    Put16(stretch, kLogoHeight);
    Put16(stretch, kLogoWidth);
    Put16(stretch, 0);
    Put16(stretch, 0);
    stretch += dib;
    // What is left for the comment once the header (18), the records so far (36), the stretch
    // record (896), the end record (6) and the comment's own fixed part (10) are taken from 1078:
    // 112 bytes. It must stay even, as record sizes count words, and large enough for the text,
    // which resize would otherwise cut.
    const int commentBytes = kLogoBytes - 18 - body.size() - (6 + stretch.size()) - 6 - 10;
    Record(body, (10 + commentBytes) / 2, 0x0626);  // ESCAPE: MFCOMMENT
    Put16(body, 15);
    Put16(body, commentBytes);
    QByteArray comment("Trelvane report logo");
    comment.resize(commentBytes, ' ');
    body += comment;
    Record(body, 3 + stretch.size() / 2, 0x0F43);  // STRETCHDIB
    body += stretch;
    Record(body, 3, 0);  // end of file

    QByteArray out;
    Put16(out, 1);  // memory metafile
    Put16(out, 9);  // header words
    Put16(out, 0x0300);
    // The file's size in words, header included: (18 + 1060) / 2 = 539.
    Put32(out, static_cast<uint32_t>((18 + body.size()) / 2));
    Put16(out, 0);  // objects
    Put32(out, static_cast<uint32_t>((6 + stretch.size()) / 2));  // largest record, words
    Put16(out, 0);
    out += body;
    return out;
}

}  // namespace

const QByteArray &LogoMetafile() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QByteArray bytes = Build();
    return bytes;
}

}  // namespace modReport
