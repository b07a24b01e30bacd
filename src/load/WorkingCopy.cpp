// The working copy of a LOG file and its kind.
#include "load/WorkingCopy.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/FileTools.h"
#include "platform/OwnFile.h"
#include "platform/Paths.h"
#include "platform/StorageError.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace load {

namespace {

const QString kCopySuffix = QStringLiteral(".tmp");

// The copy's folder could not take it; osError: the system's error number, 0 when none is known.
[[noreturn]] void CannotWrite(const QString &path, const QString &folder, const QString &why, int osError = 0) {
    throw platform::StorageError(platform::vberr::kPathFileAccessError,
                                 QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") + why + u')',
                                 folder, platform::WriteCause(osError, folder));
}

}  // namespace

bool IsOwnCopyName(QStringView name) {
    if (name.endsWith(kCopySuffix, Qt::CaseSensitive))
        return true;
    const QStringView digits = name.size() > 7 ? name.sliced(3, name.size() - 7) : QStringView();
    return name.startsWith(u"wcp") && name.endsWith(u".TMP") && !digits.isEmpty() && digits.size() <= 4 &&
           std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}

QString WorkingCopyFolder() {
    const QString folder = platform::Paths::workFolder() + QStringLiteral("/logcopies");
    modTools::MakePrivateFolder(folder);
    return folder;
}

QString MakeWorkingCopy(const QString &fileName, const QString &folder, QByteArray *content) {
    // Only a regular file is read, opened without waiting on a named pipe or a device. The text
    // reader gives a folder, a missing or an unreadable file its runtime error, named; what is not
    // a file is told by what it is.
    const QFileInfo source(fileName);
    QFile in;
    platform::EntryKind kind = platform::EntryKind::Missing;
    if (!platform::OpenFileToRead(in, fileName, &kind, QIODevice::Unbuffered)) {
        const int osError = errno;
        platform::RaiseIfNotAFile(platform::vberr::kPathFileAccessError, fileName, kind);
        vb::TextReader probe(fileName);
        platform::RaiseReadFault(platform::vberr::kPathFileAccessError, fileName, osError);
    }

    // The copy goes to a fresh file first: the source may be one of the copies about to go.
    QString prefix = QStringLiteral("wcp");
    const QString fresh = modTools::GetTempFile(folder, prefix);
    if (fresh.isEmpty())
        CannotWrite(folder, folder, QStringLiteral("cannot create a file there"));
    {
        // The file just made there, opened again only as that: never a link or a pipe put at its name.
        QFile out;
        errno = 0;
        if (!platform::OpenOwnFile(out, fresh, QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString why = platform::OwnFileRefusal(errno);
            QFile::remove(fresh);
            CannotWrite(fresh, folder, why);
        }
        // The file is read once, whole: the load keeps its bytes for the clean.
        QByteArray bytes;
        const qint64 expected = in.size();
        if (expected > 0)
            bytes.resize(expected);
        qint64 got = 0;
        errno = 0;
        while (got < bytes.size()) {
            const qint64 n = in.read(bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += n;
        }
        // A file that changed its size while it was read: what it holds now.
        const int readError = errno;
        if (in.error() == QFileDevice::NoError) {
            bytes.truncate(got);
            if (!in.atEnd())
                bytes.append(in.readAll());
        }
        if (in.error() != QFileDevice::NoError) {
            out.close();
            QFile::remove(fresh);
            platform::RaiseReadFault(platform::vberr::kDeviceIoError, fileName, readError);
        }
        errno = 0;
        if (out.write(bytes) != bytes.size()) {
            const int osError = errno;
            const QString why = out.errorString();
            out.close();
            QFile::remove(fresh);
            CannotWrite(fresh, folder, why, osError);
        }
        if (content)
            *content = std::move(bytes);
        errno = 0;
        if (!out.flush()) {
            const int osError = errno;
            out.close();
            QFile::remove(fresh);
            const int cause = platform::WriteCause(osError, folder);
            CannotWrite(fresh, folder, platform::StorageReason(cause), cause);
        }
    }

    // The copies of earlier loads, and the fresh copies a load killed part way left behind: only
    // ours, only in our folder.
    const QDir dir(folder);
    for (const QFileInfo &old : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (IsOwnCopyName(old.fileName()) && old.absoluteFilePath() != QFileInfo(fresh).absoluteFilePath())
            QFile::remove(old.absoluteFilePath());
    }

    const QString copy = dir.filePath(source.completeBaseName() + kCopySuffix);
    QFile::remove(copy);
    if (!QFile::rename(fresh, copy)) {
        QFile::remove(fresh);
        CannotWrite(copy, folder, QStringLiteral("cannot rename the copy"));
    }
    return copy;
}

}  // namespace load

namespace modTools {

int32_t GetLogFileKind(const QString &path) {
    vb::TextReader reader(path);
    const qint64 size = reader.size();
    if (size == 0)
        throw platform::ComponentError(platform::comperr::kEmptyLogFile, platform::comperr::kEmptyLogFileText);
    if (size > load::kShortFileBytes)
        return 2;
    // A short file: its first line that is not blank tells an LD 22 printout from anything else;
    // a file of blank lines only is just too short.
    while (!reader.atEnd()) {
        const QString line = vb::Trim(reader.readLine());
        if (!line.isEmpty())
            return line.contains(u"BASIC") ? 0 : 1;
    }
    return 1;
}

}  // namespace modTools
