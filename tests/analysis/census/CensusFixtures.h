// What the census reader tests share: prepared files written as lists of lines, records compared
// as short texts, and the failure of a call with its text.
#pragma once

#include "state/Census.h"
#include "support/Fixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace censustest {

// The lines with CR LF after each, as the preparation leaves a working copy.
inline QByteArray Prepared(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A loop as "TYPE NNN F" ("TERM 012 P", "TERM 000  " for a bare number).
inline QString LoopText(const tLoop &loop) { return loop.LoopType + u' ' + loop.LoopNo + u' ' + loop.Flag; }

inline QStringList LoopTexts(const std::vector<tLoop> &loops) {
    QStringList texts;
    for (const tLoop &loop : loops)
        texts << LoopText(loop);
    return texts;
}

// A device as "TYPE|number|card|user|baud".
inline QString DeviceText(const tIODevice &d) {
    return QStringLiteral("%1|%2|%3|%4|%5").arg(d.DeviceType).arg(d.DeviceNo).arg(d.CardNo).arg(d.User).arg(d.Baud);
}

inline QStringList DeviceTexts(const std::vector<tIODevice> &devices) {
    QStringList texts;
    for (const tIODevice &device : devices)
        texts << DeviceText(device);
    return texts;
}

}  // namespace censustest
