// The process's memory as the system counts it (Linux's /proc/self/status).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// A field of /proc/self/status in KiB: "VmRSS" (resident now) or "VmHWM" (the highest so far);
// -1 where the system does not say.
inline qint64 StatusKib(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the highest mark ("VmHWM") back to the resident memory now; false where the system does
// not allow it.
inline bool ResetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

}  // namespace testsupport
