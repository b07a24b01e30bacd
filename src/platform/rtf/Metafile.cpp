#include "platform/rtf/Metafile.h"

#include <cstdint>
#include <cstring>

namespace rtf {
namespace {

constexpr int kMaxSide = 4000;

uint16_t U16(QByteArrayView b, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t U32(QByteArrayView b, qsizetype at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }
int32_t S32(QByteArrayView b, qsizetype at) { return static_cast<int32_t>(U32(b, at)); }

// Records that set up the mapping or carry comments; they draw nothing.
bool isSetupRecord(uint16_t function) {
    switch (function) {
    case 0x0103:  // SETMAPMODE
    case 0x0102:  // SETBKMODE
    case 0x0107:  // SETSTRETCHBLTMODE
    case 0x020B:  // SETWINDOWORG
    case 0x020C:  // SETWINDOWEXT
    case 0x020D:  // SETVIEWPORTORG
    case 0x020E:  // SETVIEWPORTEXT
    case 0x0626:  // ESCAPE (comments)
        return true;
    default:
        return false;
    }
}

// The 1-bit device-independent bitmap at the start of bytes, or a null image.
QImage decodeDib(QByteArrayView dib, int srcX, int srcY, int srcW, int srcH) {
    if (dib.size() < 40 + 8 || U32(dib, 0) != 40)
        return {};
    const int32_t width = S32(dib, 4);
    const int32_t height = S32(dib, 8);
    const uint32_t clrUsed = U32(dib, 32);
    if (U16(dib, 12) != 1 || U16(dib, 14) != 1 || U32(dib, 16) != 0 || clrUsed > 2)
        return {};
    const int rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide)
        return {};
    if (srcX != 0 || srcY != 0 || srcW != width || srcH != rows)
        return {};
    const qsizetype stride = ((width + 31) / 32) * 4;
    const qsizetype bits = 40 + 8;
    if (dib.size() < bits + stride * rows)
        return {};
    QImage image(width, rows, QImage::Format_Mono);
    image.setColorCount(2);
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = 40 + 4 * i;
        image.setColor(i, qRgb(static_cast<uint8_t>(dib[at + 2]), static_cast<uint8_t>(dib[at + 1]), static_cast<uint8_t>(dib[at])));
    }
    const qsizetype rowBytes = (width + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        const int source = height > 0 ? rows - 1 - r : r;  // bottom-up unless the height is negative
        std::memcpy(image.scanLine(r), dib.data() + bits + stride * source, static_cast<size_t>(rowBytes));
    }
    return image;
}

}  // namespace

QImage DecodeBitmapMetafile(QByteArrayView bytes) {
    if (bytes.size() < 18)
        return {};
    const uint16_t type = U16(bytes, 0);
    if ((type != 1 && type != 2) || U16(bytes, 2) != 9)
        return {};
    QImage image;
    bool ended = false;
    qsizetype at = 18;
    while (at + 6 <= bytes.size()) {
        const uint32_t words = U32(bytes, at);
        const uint16_t function = U16(bytes, at + 4);
        if (words < 3 || static_cast<qsizetype>(words) * 2 > bytes.size() - at)
            return {};
        const QByteArrayView record = bytes.sliced(at, static_cast<qsizetype>(words) * 2);
        if (function == 0) {
            ended = true;
            break;
        }
        if (function == 0x0F43) {  // STRETCHDIB: rop, usage, source and destination rectangles, the DIB
            if (!image.isNull() || record.size() < 28)
                return {};
            if (U16(record, 10) != 0)  // colours given as RGB values
                return {};
            const int srcH = static_cast<int16_t>(U16(record, 12));
            const int srcW = static_cast<int16_t>(U16(record, 14));
            const int srcY = static_cast<int16_t>(U16(record, 16));
            const int srcX = static_cast<int16_t>(U16(record, 18));
            image = decodeDib(record.sliced(28), srcX, srcY, srcW, srcH);
            if (image.isNull())
                return {};
        } else if (!isSetupRecord(function)) {
            return {};
        }
        at += record.size();
    }
    return ended ? image : QImage();
}

}  // namespace rtf
