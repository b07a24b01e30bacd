// Temporary files and starting a program.
#include "platform/FileTools.h"

#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return candidate;
        const int error = errno;
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink()) {
            errno = error;  // the open's cause, not the look that followed
            return QString();  // the folder is missing or cannot be written
        }
    }
    return QString();
}

bool MakePrivateFolder(const QString &path) {
    if (!QDir().mkpath(path))
        return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0777) != 0700)
        ::chmod(native.constData(), 0700);
    return true;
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

void OpenSaveFile(platform::ReplacingFile &file, int openFailure) {
    const QString &path = file.target();
    // A symbolic link at the name is replaced like a file, whatever it points to.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        platform::RaiseWriteFault(platform::vberr::kPathFileAccessError, path, EISDIR);
    if (!info.absoluteDir().exists())
        platform::RaiseWriteFault(platform::vberr::kPathNotFound, path, 0);
    if (!file.open(QIODevice::WriteOnly))
        platform::RaiseWriteFault(openFailure, path, file.osError());
}

}  // namespace modTools
