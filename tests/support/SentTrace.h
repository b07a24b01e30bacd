// What the program wrote to a serial line and when, taken from the line's own notification at the
// moment of each write: a test asserts the writes and the gaps between them, not how a reader on
// the far end happened to cut them (a reader that wakes late on a busy machine reads two writes
// at once).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <vector>

#include "platform/line/SerialLine.h"

namespace testsupport {

class SentTrace {
public:
    struct Write {
        QByteArray bytes;
        qint64 atMs;   // milliseconds since the trace began, by the monotonic clock
    };

    explicit SentTrace(platform::line::SerialLine &line) {
        clock_.start();
        connection_ = QObject::connect(&line, &platform::line::SerialLine::written,
                                       [this](const QByteArray &bytes) { writes_.push_back({bytes, clock_.elapsed()}); });
    }
    ~SentTrace() { QObject::disconnect(connection_); }
    SentTrace(const SentTrace &) = delete;
    SentTrace &operator=(const SentTrace &) = delete;

    const std::vector<Write> &writes() const { return writes_; }
    // Each write as text, a CR shown as <0d> (as pbxsim's transcript shows it).
    QStringList texts() const {
        QStringList list;
        for (const Write &w : writes_)
            list << QString::fromLatin1(w.bytes).replace(QLatin1Char('\r'), QStringLiteral("<0d>"));
        return list;
    }
    // Milliseconds from the trace's start to now.
    qint64 nowMs() const { return clock_.elapsed(); }
    void clear() { writes_.clear(); }

private:
    QElapsedTimer clock_;
    std::vector<Write> writes_;
    QMetaObject::Connection connection_;
};

}  // namespace testsupport
