// Fixture files and scratch files for tests.
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString FixturePath(const QString &relative) {
    return QStringLiteral(TRELVANE_FIXTURES_DIR "/") + relative;
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

int OpenDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

}  // namespace testsupport
