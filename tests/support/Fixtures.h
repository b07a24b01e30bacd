// Finding fixture files and making scratch folders and files for tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace testsupport {

// The path of a file under tests/fixtures/.
QString FixturePath(const QString &relative);
// Reads a whole file as bytes (empty when missing).
QByteArray ReadBytes(const QString &path);
// Writes bytes to a file, creating or replacing it.
void WriteBytes(const QString &path, const QByteArray &bytes);

// The number of files this process has open (its entries in /proc/self/fd): a reader that fails
// must leave it as it found it.
int OpenDescriptors();

// Lines of a fixture, written as plain literals.
struct Texts : QStringList {
    Texts() = default;
    Texts(std::initializer_list<const char *> lines) {
        for (const char *line : lines)
            append(QString::fromLatin1(line));
    }
};

}  // namespace testsupport
