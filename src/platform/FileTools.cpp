// Temporary files and starting a program.
#include "platform/FileTools.h"

#include "platform/Errors.h"
#include "platform/StorageError.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>

namespace modTools {

QString GetTempFile(const QString &folder, QString &prefix) {
    if (prefix.isEmpty())
        prefix = QStringLiteral("vbn");
    return GetTempFile(folder, QStringView(prefix));
}

QString GetTempFile(const QString &folder, QStringView prefix) {
    if (prefix.isEmpty())
        prefix = u"vbn";
    QString dir = folder;
    if (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    if (folder.isEmpty())
        return QString();
    const QStringView stem = prefix.left(3);
    // The prefix names a file in the folder, never another folder.
    if (stem.contains(u'/') || stem.contains(QChar(0)))
        return QString();
    // Unique numbers 1..FFFF from a random start; creating the file exclusively makes the name
    // ours even when another caller races for the same one.
    const quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 n = 0; n < 0xFFFFu; ++n) {
        const quint32 unique = (start - 1 + n) % 0xFFFFu + 1;
        const QString candidate =
            dir + u'/' + stem.toString() + QString::number(unique, 16).toUpper() + QStringLiteral(".TMP");
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!QFile::exists(candidate))
            return QString();  // the folder is missing or cannot be written
    }
    return QString();
}

bool RunAndWait(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

bool IsLocalAbsolutePath(const QString &path) {
    if (path.isEmpty() || !path.startsWith(u'/') || path.startsWith(QStringLiteral("//")))
        return false;
    return QDir::isAbsolutePath(path);
}

void OpenSaveFile(QSaveFile &file, int openFailure) {
    const QString path = file.fileName();
    const QFileInfo info(path);
    if (info.isDir())
        platform::RaiseWriteFault(platform::vberr::kPathFileAccessError, path, EISDIR);
    if (!info.absoluteDir().exists())
        platform::RaiseWriteFault(platform::vberr::kPathNotFound, path, 0);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        platform::RaiseWriteFault(openFailure, path, errno);
}

bool CommitSaveFile(QSaveFile &file, int *osError) {
    if (osError)
        *osError = 0;
    if (!file.isOpen())
        return false;
    errno = 0;
    if (!file.flush()) {
        if (osError)
            *osError = errno;
        file.cancelWriting();
        file.commit();  // removes the save file
        return false;
    }
    errno = 0;
    if (file.commit())
        return true;
    if (osError)
        *osError = errno;
    return false;
}

}  // namespace modTools
