// Normalisation of received text and the capture's cleaning pass.
#include "terminal/CaptureText.h"

#include <QBuffer>
#include <QIODevice>

#include "platform/vb/CodePage.h"

namespace capturetext {
namespace {

constexpr char kBs = 8;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kEsc = 27;
constexpr char kBel = 7;

// Backspaces, then the line ends: steps 3 to 5. A BS takes the character kept before it, so
// "AB" BS BS "C" gives "C"; a BS with nothing before it goes alone.
QString BoxSteps(const QString &text, LineEnds &ends) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c == char16_t(kBs)) {
            if (!kept.isEmpty())
                kept.chop(1);
        } else {
            kept.append(c);
        }
    }
    return ends.apply(kept);
}

bool Printable(unsigned char b) { return b == 8 || b == 9 || b == 10 || (b >= 32 && b <= 126) || b >= 160; }

// Reads the input one byte at a time through a block buffer and collects the output in blocks.
// Both buffers are made once, the read buffer no larger than the input needs: a fresh block per
// read would cost more than a short capture's whole clean.
class Cleaner {
public:
    Cleaner(QIODevice &in, QIODevice &out, const std::function<void(qint64)> &progress)
        : in_(in), out_(out), progress_(progress) {
        block_.resize(qBound<qint64>(4096, in.bytesAvailable(), kBlock));
        pending_.reserve(qMin<qsizetype>(block_.size(), kBlock));
    }

    bool run() {
        int c;
        while ((c = next()) >= 0) {
            ++taken_;
            if (progress_ && (taken_ & 0xFFFF) == 0)
                progress_(taken_);
            onByte(static_cast<unsigned char>(c));
            if (failed_)
                return false;
        }
        flush();
        if (progress_)
            progress_(taken_);
        return !failed_;
    }

private:
    void onByte(unsigned char b) {
        if (b == kCr) {
            put(kCr);
            const int following = next();
            if (following < 0) {
                put(kLf);
                return;
            }
            if (following != kLf)
                put(kLf);
            // The byte after a CR is written as it is, except an ESC: its sequence would
            // otherwise stay in the text, glued to the next line.
            if (following == kEsc)
                escape();
            else
                put(static_cast<char>(following));
            return;
        }
        if (b == kEsc) {
            escape();
            return;
        }
        if (Printable(b))
            put(static_cast<char>(b));
    }

    void escape() {
        const int c = next();
        if (c < 0)
            return;
        if (c == '[') {
            controlSequence();
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
            controlString();
        } else {
            int d = c;
            while (d >= 0x20 && d <= 0x2F)
                d = next();
        }
    }

    // ESC [ parameters intermediates final
    void controlSequence() {
        parameters_.resize(0);
        int c = next();
        while (c >= 0x30 && c <= 0x3F) {
            parameters_.append(static_cast<char>(c));
            c = next();
        }
        while (c >= 0x20 && c <= 0x2F)
            c = next();
        if (c < 0x40 || c > 0x7E)
            return;   // the end of the input, or a broken sequence: dropped up to here
        if (c != 'H' && c != 'h' && c != 'f')
            return;
        const qsizetype semicolon = parameters_.indexOf(';');
        const QByteArrayView first = QByteArrayView(parameters_).first(semicolon < 0 ? parameters_.size() : semicolon);
        if (first.isEmpty())
            return;
        long row = 0;
        for (char d : first) {
            if (d < '0' || d > '9')
                return;   // "?25h" and other private forms
            row = std::min(row * 10 + (d - '0'), 1000000L);
        }
        if (row != lastRow_) {
            put(kCr);
            put(kLf);
        }
        lastRow_ = row;
    }

    // A control string ends at BEL or at ESC \ (ST).
    void controlString() {
        int c;
        while ((c = next()) >= 0) {
            if (c == kBel)
                return;
            if (c == kEsc) {
                next();
                return;
            }
        }
    }

    int next() {
        if (pos_ >= filled_) {
            pos_ = 0;
            filled_ = qMax<qint64>(0, in_.read(block_.data(), block_.size()));
            if (filled_ == 0)
                return -1;
        }
        return static_cast<unsigned char>(block_[pos_++]);
    }

    void put(char b) {
        pending_.append(b);
        if (pending_.size() >= kBlock)
            flush();
    }

    void flush() {
        if (failed_ || pending_.isEmpty())
            return;
        if (out_.write(pending_) != pending_.size())
            failed_ = true;
        pending_.resize(0);  // keeps its room
    }

    static constexpr qint64 kBlock = 65536;
    QIODevice &in_;
    QIODevice &out_;
    const std::function<void(qint64)> &progress_;
    QByteArray block_;
    qsizetype pos_ = 0;
    qsizetype filled_ = 0;  // bytes of block_ read
    QByteArray pending_;
    QByteArray parameters_;  // of the control sequence being read
    qint64 taken_ = 0;
    long lastRow_ = 0;
    bool failed_ = false;
};

}  // namespace

QString LineEnds::apply(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (StepLineEnd(c.unicode(), afterCr_)) {
        case LineEndStep::Completes: break;
        case LineEndStep::LineEnd: out.append(QChar(char16_t(kCr))).append(QChar(char16_t(kLf))); break;
        case LineEndStep::Plain: out.append(c); break;
        }
    }
    return out;
}

QString NormaliseReceived(const QString &text, bool force7Bit) {
    LineEnds ends;
    return NormaliseReceived(text, force7Bit, ends);
}

QString NormaliseReceived(const QString &text, bool force7Bit, LineEnds &ends) {
    QString t = text;
    if (force7Bit) {
        // Code 128 stays: only 129 to 255 lose their eighth bit.
        for (QChar &c : t) {
            const unsigned char code = vb::AnsiCode(c);
            if (code > 128)
                c = vb::AnsiChar(static_cast<unsigned char>(code - 128));
        }
    }
    return RemoveNul(BoxSteps(t, ends));
}

QString NormaliseForBox(const QString &text, LineEnds &ends) { return BoxSteps(text, ends); }

QString NormaliseForBox(const QString &text) {
    LineEnds ends;
    return BoxSteps(text, ends);
}

QString RemoveNul(const QString &text) {
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

QString TrimPreExtractionBox(const QString &boxText) {
    return boxText.size() > 16000 ? boxText.mid(4096) : boxText;
}

bool CleanCapture(QIODevice &in, QIODevice &out, const std::function<void(qint64)> &progress) {
    return Cleaner(in, out, progress).run();
}

QByteArray CleanCapture(const QByteArray &bytes) {
    QByteArray source = bytes;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray cleaned;
    QBuffer out(&cleaned);
    out.open(QIODevice::WriteOnly);
    CleanCapture(in, out);
    return cleaned;
}

}  // namespace capturetext
