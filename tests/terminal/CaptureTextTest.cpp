// What received text becomes in the capture file, and the cleaning pass at close: named byte
// cases, each with what goes in, what comes out, and why.
#include "terminal/CaptureText.h"

#include "platform/vb/CodePage.h"

#include <QBuffer>
#include <QIODevice>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

QString T(const char *bytes, int n = -1) { return vb::FromAnsi(QByteArray(bytes, n < 0 ? int(strlen(bytes)) : n)); }

TEST(CaptureText, normalisationOfReceivedChunks) {
    struct Case {
        const char *name;
        QByteArray in;
        bool force7;
        QByteArray out;
    };
    const std::vector<Case> cases = {
        {"backspaces take the character before them", QByteArray("AB\b\bC"), false, "C"},
        {"a leading backspace goes alone", QByteArray("\bXY"), false, "XY"},
        {"more backspaces than characters", QByteArray("A\b\b\bB"), false, "B"},
        {"CR LF stays CR LF", QByteArray("A\r\nB"), false, "A\r\nB"},
        {"a lone LF ends a line", QByteArray("A\nB\n"), false, "A\r\nB\r\n"},
        {"a lone CR gets its LF", QByteArray("A\rB\r"), false, "A\r\nB\r\n"},
        {"CR NUL is one line end", QByteArray("A\r\0B", 4), false, "A\r\nB"},
        {"LF CR: two line ends", QByteArray("A\n\rB"), false, "A\r\n\r\nB"},
        {"CR CR LF: two line ends", QByteArray("A\r\r\nB"), false, "A\r\n\r\nB"},
        {"7-bit: CR and LF with the eighth bit", QByteArray("A\x8d\x8a" "B"), true, "A\r\nB"},
        {"NULs are removed", QByteArray("O\0K\0", 4), false, "OK"},
        {"7-bit: 225 becomes 97, 128 stays", QByteArray("\xe1\x80\xff"), true, QByteArray("a\x80\x7f")},
        {"8-bit kept without the switch", QByteArray("\xe1\x80"), false, QByteArray("\xe1\x80")},
        {"7-bit first: 136 becomes a backspace that then applies", QByteArray("AB\x88"), true, "A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vb::ToAnsi(capturetext::NormaliseReceived(vb::FromAnsi(c.in), c.force7)), c.out) << c.name;
}

// CR, LF, CR LF and CR NUL each end one line, written CR LF, however the text is cut into chunks:
// lines of text joined by random line ends, cut at every position (and at random positions into
// many chunks), give the same as the whole text at once, in the writers and in the box.
TEST(CaptureText, everyLineEndFormIsOneLineEndWhereverTheChunksAreCut) {
    const std::vector<QByteArray> forms = {"\r", "\n", "\r\n", QByteArray("\r\0", 2)};
    std::mt19937 random(59);
    for (int round = 0; round < 300; ++round) {
        QByteArray raw;
        QByteArray expected;
        const int lines = 1 + int(random() % 6);
        for (int k = 0; k < lines; ++k) {
            const QByteArray text = QByteArray("L") + QByteArray::number(k) + QByteArray(int(random() % 3), 'x');
            const QByteArray &end = forms[random() % forms.size()];
            raw += text + end;
            expected += text + "\r\n";
        }
        SCOPED_TRACE(raw.toPercentEncoding().toStdString());
        EXPECT_EQ(vb::ToAnsi(capturetext::NormaliseReceived(vb::FromAnsi(raw), false)), expected);
        for (qsizetype cut = 0; cut <= raw.size(); ++cut) {
            capturetext::LineEnds ends;
            const QString a = capturetext::NormaliseReceived(vb::FromAnsi(raw.left(cut)), false, ends);
            const QString b = capturetext::NormaliseReceived(vb::FromAnsi(raw.mid(cut)), false, ends);
            ASSERT_EQ(vb::ToAnsi(a + b), expected) << "cut at " << cut;
        }
        capturetext::LineEnds ends;
        QString box;
        for (qsizetype at = 0; at < raw.size();) {
            const qsizetype n = 1 + qsizetype(random() % 4);
            box += capturetext::NormaliseForBox(vb::FromAnsi(raw.mid(at, n)), ends);
            at += n;
        }
        EXPECT_EQ(vb::ToAnsi(capturetext::RemoveNul(box)), expected);
    }
}

TEST(CaptureText, preExtractionBoxKeepsNulsAndDropsItsHead) {
    EXPECT_EQ(capturetext::NormaliseForBox(T("A\0\rB\b", 5)), T("A\0\r\n", 4));
    EXPECT_EQ(capturetext::RemoveNul(T("A\0\r\n", 4)), T("A\r\n"));
    QString box(16001, u'x');
    box[4096] = u'y';
    const QString kept = capturetext::TrimPreExtractionBox(box);
    EXPECT_EQ(kept.size(), 11905);
    EXPECT_EQ(kept.front(), u'y');
    EXPECT_EQ(capturetext::TrimPreExtractionBox(QString(16000, u'x')).size(), 16000);
}

TEST(CaptureText, cleaningPass) {
    struct Case {
        const char *name;
        QByteArray in;
        QByteArray out;
    };
    const std::vector<Case> cases = {
        {"a lone CR gets its LF", "A\rB", "A\r\nB"},
        {"CR LF stays", "A\r\nB", "A\r\nB"},
        {"a CR at the end gets its LF", "A\r", "A\r\n"},
        {"CR NUL keeps the NUL", QByteArray("A\r\0B", 4), QByteArray("A\r\n\0B", 5)},
        {"CR CR: the second CR gets no LF", "A\r\rB", "A\r\n\rB"},
        {"cursor hide removed wherever it stands", "A\x1b[?25lB\x1b[?25h", "AB"},
        {"a new row gives a line break", "A\x1b[5;1HB", "A\r\nB"},
        {"the same row again gives none", "A\x1b[5;1HB\x1b[5;40HC", "A\r\nBC"},
        {"row 0 is the row before any", "A\x1b[0;1HB", "AB"},
        {"a row without a column", "A\x1b[7HB", "A\r\nB"},
        {"f is a cursor position too", "A\x1b[3;1fB", "A\r\nB"},
        {"home without a row is dropped", "A\x1b[HB", "AB"},
        {"erase keeps the text after it", "A\x1b[2JB\x1b[KC", "ABC"},
        {"attributes keep the text after them", "\x1b[1;31mRED\x1b[0m done", "RED done"},
        {"a row with other characters is dropped", "A\x1b[5:3;1HB", "AB"},
        {"a letter ends the sequence early; the rest is text", "A\x1b[5x;1HB", "A;1HB"},
        {"CR ESC leaves the sequence to the ESC rule", "A\r\x1b[5;1HB", "A\r\n\r\nB"},
        {"CR ESC with an erase", "A\r\x1b[KB", "A\r\nB"},
        {"two-byte escapes end at their final byte", "A\x1b" "7B\x1b(0C\x1b" "8", "ABC"},
        {"control strings end at BEL or ST", "A\x1b]0;title\x07" "B\x1bPdata\x1b\\C", "ABC"},
        {"an escape cut by the end", "A\x1b[12", "A"},
        {"bell, form feed and 155 dropped; TAB and BS kept", "A\x07\x0c\x9b\t\bB", "A\t\bB"},
        {"DEL and C1 dropped, Latin-1 kept", "\x7f\x85\xa0\xe9\xff", "\xa0\xe9\xff"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(capturetext::CleanCapture(c.in), c.out) << c.name;
}

TEST(CaptureText, cleaningOfARealScreenfulIsLinear) {
    // A screen of 24 positioned rows, repeated: each row starts on its own line.
    QByteArray screen;
    for (int row = 1; row <= 24; ++row)
        screen += "\x1b[" + QByteArray::number(row) + ";1H\x1b[KROW " + QByteArray::number(row);
    QByteArray expected;
    for (int row = 1; row <= 24; ++row)
        expected += "\r\nROW " + QByteArray::number(row);
    const QByteArray in = screen.repeated(2000);
    EXPECT_EQ(capturetext::CleanCapture(in), expected.repeated(2000));
}

// A capture that arrives in reads of any size, as from a pipe: no size known beforehand.
class Trickle : public QIODevice {
public:
    Trickle(QByteArray bytes, uint32_t seed) : bytes_(std::move(bytes)), rng_(seed) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override {
        const qint64 n = std::min({max, qint64(bytes_.size()) - at_, qint64(1 + rng_() % 9000)});
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
    std::mt19937 rng_;
};

// The clean reads its input in blocks and writes its output in blocks: a CR, a CR LF, a CR before
// an ESC or an escape sequence cut by a block's end, at any place, cleans as it does whole.
TEST(CaptureText, cleaningDoesNotDependOnItsBlocks) {
    const std::vector<QByteArray> pieces = {"\r", "\n", "\r\n", "\x1b[", "12", ";", "1H", "\x1b[5;1H", "\x1b]0;t\x07", "\x1b",
                                            "\\", "ROW", " ", "\x08", QByteArray(1, '\0'), "\x9b", "\xe9", "K", "\x07"};
    std::mt19937 rng(20061210);
    for (int round = 0; round < 6; ++round) {
        QByteArray in;
        while (in.size() < 200'000 + round * 40'000)
            in += pieces[rng() % pieces.size()];
        const QByteArray whole = capturetext::CleanCapture(in);
        Trickle trickle(in, uint32_t(round));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(capturetext::CleanCapture(trickle, buffer));
        EXPECT_EQ(out, whole) << "round " << round;
        // The same input cut into the clean's own blocks, with the pieces above at their ends.
        for (int cut = 65'530; cut < 65'540; ++cut) {
            const QByteArray shifted = QByteArray(cut - 65'530, 'A') + in;
            EXPECT_EQ(capturetext::CleanCapture(shifted), QByteArray(cut - 65'530, 'A') + whole) << "round " << round;
        }
    }
}

}  // namespace
