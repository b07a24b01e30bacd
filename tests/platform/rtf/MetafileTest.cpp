// Drawing a Windows metafile picture: one stretch-DIB record of a 1-bit bitmap is drawn (as the
// reports' logo is), every other metafile gives no image and stays a placeholder in the reader.
#include "platform/rtf/Metafile.h"
#include "platform/rtf/RtfReader.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

void Put16(QByteArray &b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray &b, uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// What a test metafile holds; each field can be spoilt by a case.
struct Parts {
    int bitCount = 1;
    int width = 10;
    int height = 2;         // positive: rows bottom-up
    int sourceWidth = 10;
    QByteArray before;      // records before the stretch-DIB
    int stretchCount = 1;
    bool endRecord = true;
    int cut = 0;            // bytes cut off the end
};

QByteArray Record(int function, const QByteArray &params) {
    QByteArray r;
    Put32(r, uint32_t(3 + params.size() / 2));
    Put16(r, function);
    return r + params;
}

// A 10 x 2 picture: top row pixels 0 and 9 set, bottom row pixel 1 set.
QByteArray Metafile(const Parts &p) {
    const int rows = p.height < 0 ? -p.height : p.height;
    QByteArray dib;
    for (uint32_t v : {40u, uint32_t(p.width), uint32_t(p.height)})
        Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, p.bitCount);
    for (uint32_t v : {0u, 0u, 0u, 0u, 2u, 2u, 0x00FFFFFFu, 0u})
        Put32(dib, v);
    QByteArray top(4, '\0'), bottom(4, '\0');
    top[0] = char(0x80);
    top[1] = char(0x40);
    bottom[0] = char(0x40);
    dib += p.height > 0 ? bottom + top : top + bottom;
    QByteArray params;
    Put32(params, 0x00CC0020);
    Put16(params, 0);
    for (int v : {rows, p.sourceWidth, 0, 0, rows, p.width, 0, 0})
        Put16(params, v);
    QByteArray body = p.before;
    for (int i = 0; i < p.stretchCount; ++i)
        body += Record(0x0F43, params + dib);
    if (p.endRecord)
        body += Record(0, {});
    QByteArray out;
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, uint32_t((18 + body.size()) / 2));
    Put16(out, 0);
    Put32(out, 0);
    Put16(out, 0);
    out += body;
    return out.left(out.size() - p.cut);
}

TEST(Metafile, oneStretchDibOfAOneBitBitmapIsDrawn) {
    QByteArray mapMode;
    Put16(mapMode, 8);
    QByteArray ext;
    Put16(ext, 2);
    Put16(ext, 10);
    for (const QByteArray &before : {QByteArray(), Record(0x0103, mapMode) + Record(0x020C, ext)}) {
        for (int height : {2, -2}) {
            Parts p;
            p.before = before;
            p.height = height;
            const QImage image = rtf::DecodeBitmapMetafile(Metafile(p));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(10, 2));
            const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
            EXPECT_EQ(image.pixel(0, 0), black);
            EXPECT_EQ(image.pixel(9, 0), black);
            EXPECT_EQ(image.pixel(1, 0), white);
            EXPECT_EQ(image.pixel(1, 1), black);
            EXPECT_EQ(image.pixel(0, 1), white);
        }
    }
}

TEST(Metafile, anyOtherMetafileGivesNoImage) {
    QByteArray lineTo;
    Put16(lineTo, 5);
    Put16(lineTo, 5);
    const struct {
        const char *name;
        std::function<void(Parts &)> spoil;
    } cases[] = {
        {"a drawing record besides", [&](Parts &p) { p.before = Record(0x0213, lineTo); }},
        {"a 4-bit bitmap", [](Parts &p) { p.bitCount = 4; }},
        {"two stretch-DIB records", [](Parts &p) { p.stretchCount = 2; }},
        {"no stretch-DIB record", [](Parts &p) { p.stretchCount = 0; }},
        {"no end record", [](Parts &p) { p.endRecord = false; }},
        {"cut short", [](Parts &p) { p.cut = 9; }},
        {"a part of the bitmap", [](Parts &p) { p.sourceWidth = 5; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Parts p;
        c.spoil(p);
        EXPECT_TRUE(rtf::DecodeBitmapMetafile(Metafile(p)).isNull());
    }
    EXPECT_TRUE(rtf::DecodeBitmapMetafile(QByteArray::fromHex("0102ff")).isNull());
}

TEST(Metafile, readerDrawsTheBitmapAndKeepsOtherMetafilesAsPlaceholders) {
    Parts spoilt;
    spoilt.bitCount = 4;
    const QByteArray bytes = "{\\rtf1 a{\\pict\\wmetafile8\\picw4063\\pich1081\\picwgoal2303\\pichgoal612 " + Metafile(Parts()).toHex() +
                             "}b{\\pict\\wmetafile8\\picwgoal2303\\pichgoal612 " + Metafile(spoilt).toHex() + "}c}";
    QTextDocument doc;
    const rtf::ReadStatus status = rtf::Read(bytes, doc);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(status.pictures, 2);
    EXPECT_EQ(status.placeholders, 1);
}

}  // namespace
