// The read form of received bytes, and its search for a prompt.
#include "terminal/PromptScan.h"

#include <algorithm>

#include "platform/vb/CodePage.h"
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

void PromptScan::restart(bool force7Bit, bool afterCr, qsizetype longest) {
    text_.clear();
    end_.clear();
    searched_ = 0;
    readTo_ = 0;
    takenTo_ = 0;
    keep_ = std::max<qsizetype>(kKept, longest);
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

qsizetype PromptScan::firstNew(const QByteArray &pattern) const {
    if (pattern.isEmpty())
        return -1;
    return text_.indexOf(pattern, std::max<qsizetype>(0, searched_ - pattern.size() + 1));
}

int64_t PromptScan::find(const QByteArray &pattern) const {
    const qsizetype at = firstNew(pattern);
    if (at < 0)
        return -1;
    return std::max<int64_t>(0, end_[static_cast<std::size_t>(at + pattern.size() - 1)] - takenTo_);
}

bool PromptScan::forgetThrough(const QByteArray &pattern) {
    const qsizetype at = firstNew(pattern);
    if (at < 0)
        return false;
    const qsizetype through = at + pattern.size();
    text_.remove(0, through);
    end_.erase(end_.begin(), end_.begin() + through);
    searched_ = 0;
    return true;
}

void PromptScan::taken(int64_t n) {
    takenTo_ += n;
    if (takenTo_ > readTo_) {
        // Bytes never read went out: what follows them is read from a fresh start.
        readTo_ = takenTo_;
        afterCr_ = false;
    }
    // The read form of the bytes still waiting, and the last keep_ of the bytes taken.
    const auto firstWaiting = std::upper_bound(end_.begin(), end_.end(), takenTo_);
    const qsizetype keepFrom = std::max<qsizetype>(0, (firstWaiting - end_.begin()) - keep_);
    // Dropped in large steps, so that many small takes do not move the window each time.
    if (keepFrom < 4096 && keepFrom < text_.size() / 2)
        return;
    text_.remove(0, keepFrom);
    end_.erase(end_.begin(), end_.begin() + keepFrom);
    searched_ = std::max<qsizetype>(0, searched_ - keepFrom);
}

void AnswerScan::restart(const QStringList &texts, bool force7Bit, bool afterCr) {
    texts_.clear();
    possible_.clear();
    qsizetype longest = 0;
    for (const QString &text : texts) {
        texts_.push_back(vb::ToAnsi(text));
        possible_.push_back(vb::FromAnsi(texts_.back()) == text);
        longest = std::max(longest, text.size());
    }
    found_.assign(texts_.size(), false);
    length_ = 0;
    scan_.restart(force7Bit, afterCr, longest);
    search();
}

void AnswerScan::feed(const QByteArray &fresh) {
    // What the last feed read has been searched: only a window of it stays.
    scan_.searched();
    scan_.taken(scan_.read());
    const qsizetype before = scan_.held();
    scan_.feed(fresh);
    length_ += scan_.held() - before;
    search();
}

bool AnswerScan::cutAfter(int k) {
    if (!holds(k))
        return false;
    const QByteArray &text = texts_[static_cast<std::size_t>(k)];
    if (text.isEmpty())
        return true;   // cut before the answer: all of it stays
    // The first occurrence ends in the last feed, the one that found it.
    scan_.forgetThrough(text);
    length_ = scan_.held();
    found_.assign(texts_.size(), false);
    search();
    return true;
}

void AnswerScan::search() {
    for (std::size_t k = 0; k < texts_.size(); ++k) {
        if (!found_[k] && possible_[k])
            found_[k] = texts_[k].isEmpty() || scan_.find(texts_[k]) >= 0;
    }
}

}  // namespace promptscan
