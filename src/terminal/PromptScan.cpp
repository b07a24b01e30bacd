// The read form of received bytes, and its search for a prompt.
#include "terminal/PromptScan.h"

#include <algorithm>

#include "terminal/CaptureText.h"

namespace promptscan {
namespace {

// Hands the read form of one received byte to put.
template <typename Put>
void ReadByte(unsigned char b, bool force7Bit, bool &afterCr, Put put) {
    if (force7Bit && b > 128)
        b = static_cast<unsigned char>(b - 128);
    switch (capturetext::StepLineEnd(b, afterCr)) {
    case capturetext::LineEndStep::Completes: return;
    case capturetext::LineEndStep::LineEnd:
        put('\r');
        put('\n');
        return;
    case capturetext::LineEndStep::Plain:
        if (b != 0)
            put(static_cast<char>(b));
        return;
    }
}

}  // namespace

QByteArray Read(const QByteArray &raw, bool force7Bit, bool &afterCr) {
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 8);
    for (char c : raw)
        ReadByte(static_cast<unsigned char>(c), force7Bit, afterCr, [&](char r) { out.append(r); });
    return out;
}

void PromptScan::restart(bool force7Bit, bool afterCr) {
    text_.clear();
    end_.clear();
    searched_ = 0;
    readTo_ = 0;
    takenTo_ = 0;
    force7Bit_ = force7Bit;
    afterCr_ = afterCr;
}

void PromptScan::feed(const QByteArray &fresh) {
    for (char c : fresh) {
        ++readTo_;
        ReadByte(static_cast<unsigned char>(c), force7Bit_, afterCr_, [&](char r) {
            text_.append(r);
            end_.push_back(readTo_);
        });
    }
}

int64_t PromptScan::find(const QByteArray &pattern) const {
    if (pattern.isEmpty())
        return -1;
    const qsizetype from = std::max<qsizetype>(0, searched_ - pattern.size() + 1);
    const qsizetype at = text_.indexOf(pattern, from);
    if (at < 0)
        return -1;
    return std::max<int64_t>(0, end_[static_cast<std::size_t>(at + pattern.size() - 1)] - takenTo_);
}

void PromptScan::taken(int64_t n) {
    takenTo_ += n;
    if (takenTo_ > readTo_) {
        // Bytes never read went out: what follows them is read from a fresh start.
        readTo_ = takenTo_;
        afterCr_ = false;
    }
    // The read form of the bytes still waiting, and the last kKept of the bytes taken.
    const auto firstWaiting = std::upper_bound(end_.begin(), end_.end(), takenTo_);
    const qsizetype keepFrom = std::max<qsizetype>(0, (firstWaiting - end_.begin()) - kKept);
    // Dropped in large steps, so that many small takes do not move the window each time.
    if (keepFrom < 4096 && keepFrom < text_.size() / 2)
        return;
    text_.remove(0, keepFrom);
    end_.erase(end_.begin(), end_.begin() + keepFrom);
    searched_ = std::max<qsizetype>(0, searched_ - keepFrom);
}

}  // namespace promptscan
