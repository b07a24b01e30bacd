// The clean's byte pass.
#pragma once

#include "analysis/prep/LinePasses.h"

#include <QByteArray>
#include <QByteArrayView>

namespace platform {
class MessageLoopTurner;
}

namespace logclean {

// The byte pass, fed with the file block by block: line ends repaired to CR LF, a TAB written as
// three blanks, bytes 129 and above folded down by 128 where that gives a kept byte, everything
// outside the kept set (8, 9, 10, 13, 32 to 127) dropped.
class BytePass {
public:
    explicit BytePass(qint64 expectedSize = 0);
    // Cleans the next bytes. The turner, when given, is asked for a message-loop turn as the
    // bytes go by (it turns the loop only every few dozen milliseconds).
    void feed(QByteArrayView bytes, platform::MessageLoopTurner *turner = nullptr);
    // The bytes cleaned so far.
    std::string_view written() const { return {base_, size_t(used_)}; }
    // The cleaned bytes.
    QByteArray takeText();
    // The cleaned bytes as lines.
    Lines finish() { return Lines::split(takeText()); }

private:
    void grow(qint64 needed);

    QByteArray out_;
    char *base_ = nullptr;        // out_'s data, written through directly
    qint64 used_ = 0;
    unsigned char previous_ = 0;  // the last byte read, after folding
};

}  // namespace logclean
