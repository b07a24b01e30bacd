// The order file's plain format and its finishing.
#include "order/OrderFile.h"

#include "order/Scrambler.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/FileTools.h"
#include "platform/Paths.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/vb/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace order {

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A finishing step failed; osError: the system's error number of a failed write of the file, 0
// when none is known. Where a write into the file's folder or the work folder fails now, that is
// the cause, told with the folder; else no cause is known.
[[noreturn]] void finishFailed(const QString &path, const QString &workFolder, int osError = 0) {
    const QString description = QString(platform::comperr::kOrderFileFailedText);
    const QString source = QStringLiteral("FinishOrderFile");
    QString folder = platform::FolderOf(path);
    int cause = platform::WriteCause(osError, folder);
    if (cause == 0 && !workFolder.isEmpty()) {
        folder = workFolder;
        cause = platform::FolderWriteError(folder);
    }
    if (cause != 0)
        throw platform::ComponentStorageError(platform::comperr::kOrderFile, description, source,
                                              platform::StorageFault(folder, cause));
    throw platform::ComponentError(platform::comperr::kOrderFile, description, source);
}

}  // namespace

QString VersionText() {
    return twoDigits(platform::kVersionMajor) + u'.' + twoDigits(platform::kVersionMinor) + u'.' +
           twoDigits(platform::kVersionRevision);
}

QString FileType(const QString &operation) {
    return operation.contains(QStringLiteral("Upgrade to"), Qt::CaseSensitive) ? QStringLiteral("NONFBP")
                                                                               : QStringLiteral("FBP");
}

QString TimeAndDate(const QDateTime &moment) { return moment.toString(QStringLiteral("ddMMyyyy_HHmm")); }

QString OneLineValue(const QString &value) {
    QString out = value;
    for (QChar &c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

QString TextStream::typeName() const { return QStringLiteral("TextStream"); }

void TextStream::WriteLine(const QString &line) {
    bytes_ += vb::ToAnsi(line);
    bytes_ += "\r\n";
}

void TextStream::keyLine(const QString &key, const QString &value) { WriteLine(key + u'\t' + OneLineValue(value)); }

void TextStream::openSection(const QString &name) { WriteLine(name + QStringLiteral(":\t ")); }

void TextStream::closeSection(const QString &name) { WriteLine(QStringLiteral("END OF ") + name + QStringLiteral(":\t ")); }

void TextStream::emptyHardwareSections() {
    for (const char *name : {"REMOTES", "LAYOUT", "MSDL CONFIG", "LOOP ASSIGNMENT"}) {
        openSection(QString::fromLatin1(name));
        closeSection(QString::fromLatin1(name));
    }
}

void TextStream::save(const QString &path) const {
    QSaveFile file(path);
    modTools::OpenSaveFile(file);
    errno = 0;
    int osError = 0;
    if (file.write(bytes_) != bytes_.size()) {
        osError = errno;
        file.cancelWriting();
        platform::RaiseWriteFault(platform::vberr::kDeviceIoError, path, osError);
    }
    if (!modTools::CommitSaveFile(file, &osError))
        platform::RaiseWriteFault(platform::vberr::kDeviceIoError, path, osError);
}

const script::MemberTable *TextStream::memberTable() const {
    static const script::MemberTable table = script::Members<TextStream>().method(
        QStringLiteral("WriteLine"), 0, 1, [](TextStream &self, script::Args args) {
            self.WriteLine(args.empty() ? QString() : script::AsString(args[0]));
            return script::Value();
        });
    return &table;
}

QString SumLine(int32_t sum) { return QString::number(sum); }

void FinishOrderFile(const QString &path, const QString &workFolder) {
    int32_t sum = 0;
    try {
        modTools::SumFileBytes(sum, path);
    } catch (const platform::Error &) {
        throw platform::ComponentError(platform::comperr::kOrderFile, QString(platform::comperr::kOrderFileFailedText),
                                       QStringLiteral("FinishOrderFile"));
    }
    {
        QFile file(path);
        const QByteArray line = vb::ToAnsi(SumLine(sum)) + "\r\n";
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() || !file.flush())
            finishFailed(path, QString(), errno);
    }
    bool scrambled = false;
    try {
        scrambled = modTools::XorFile(path, modTools::XorKeySetting(), true, workFolder);
    } catch (const platform::Error &) {
        scrambled = false;
    }
    if (!scrambled)
        finishFailed(path, workFolder.isEmpty() ? platform::Paths::workFolder() : workFolder);
}

}  // namespace order
