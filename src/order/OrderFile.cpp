// The order file's plain format and its finishing.
#include "order/OrderFile.h"

#include "order/Scrambler.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/FileTools.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/vb/CodePage.h"

#include <QFile>

#include <cerrno>
#include <optional>

namespace order {

namespace {

// Pads to at least two digits and never cuts: 7 gives "07", 123 stays "123".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A finishing step failed: kOrderFile with the folder and the cause of a write that failed, when
// one did (the error its own call returned; nothing is tried afterwards to guess one).
[[noreturn]] void finishFailed(const std::optional<platform::StorageFault> &fault) {
    // Both exceptions carry the same number, text and source, so a handler for the number needs no
    // distinction; only the storage form adds the folder and cause.
    const QString description = QString(platform::comperr::kOrderFileFailedText);
    const QString source = QStringLiteral("FinishOrderFile");
    if (fault)
        throw platform::ComponentStorageError(platform::comperr::kOrderFile, description, source, *fault);
    throw platform::ComponentError(platform::comperr::kOrderFile, description, source);
}

// The fault of a write into path's folder that failed with osError (0: no cause known).
std::optional<platform::StorageFault> writeFault(const QString &path, int osError) {
    // Without an error number there is no fault to report, and finishFailed then raises the plain
    // component error.
    if (osError == 0)
        return std::nullopt;
    return platform::StorageFault(platform::FolderOf(path), osError);
}

}  // namespace

QString VersionText() {
    return twoDigits(platform::kVersionMajor) + u'.' + twoDigits(platform::kVersionMinor) + u'.' +
           twoDigits(platform::kVersionRevision);
}

// The match is case-sensitive and may lie anywhere in the text: "Upgrade to" gives NONFBP, while
// "upgrade to" or an empty operation gives FBP.
QString FileType(const QString &operation) {
    return operation.contains(QStringLiteral("Upgrade to"), Qt::CaseSensitive) ? QStringLiteral("NONFBP")
                                                                               : QStringLiteral("FBP");
}

// 5 March 2024, 14:07 becomes "05032024_1407"; seconds are dropped.
QString TimeAndDate(const QDateTime &moment) { return moment.toString(QStringLiteral("ddMMyyyy_HHmm")); }

// A tab separates key from value and a line break ends the entry, so neither may occur inside a
// value. Characters are replaced one for one: "A\r\nB" becomes A, two blanks, B.
QString OneLineValue(const QString &value) {
    QString out = value;
    for (QChar &c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

QString TextStream::typeName() const { return QStringLiteral("TextStream"); }

// Adds the line in the ANSI code page with a CR LF end. The text is not cleaned here; only keyLine
// does that, and only for the value, so keys must be free of tabs and line breaks.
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

// A short write skips the commit, and either failure is raised with the file's own error number.
void TextStream::save(const QString &path) const {
    platform::ReplacingFile file(path);
    modTools::OpenSaveFile(file);
    if (file.write(bytes_) != bytes_.size() || !file.commit())
        platform::RaiseWriteFault(platform::vberr::kDeviceIoError, path, file.osError());
}

// Built once on the first call and shared by all streams; the stream concerned arrives as self.
// WriteLine without an argument writes an empty line.
const script::MemberTable *TextStream::memberTable() const {
    static const script::MemberTable table = script::Members<TextStream>().method(
        QStringLiteral("WriteLine"), 0, 1, [](TextStream &self, script::Args args) {
            self.WriteLine(args.empty() ? QString() : script::AsString(args[0]));
            return script::Value();
        });
    return &table;
}

QString SumLine(int32_t sum) { return QString::number(sum); }

// Expects a plain file that has not been finished yet, and changes it in place. The sum is taken
// before its own line is appended, so it covers only the plain bytes, and scrambling comes last so
// that it covers the sum line too.
void FinishOrderFile(const QString &path, const QString &workFolder) {
    int32_t sum = 0;
    try {
        modTools::SumFileBytes(sum, path);
    } catch (const platform::Error &) {
        finishFailed(std::nullopt);
    }
    {
        // The inner block ends the file object's life before XorFile works on the same path.
        QFile file(path);
        const QByteArray line = vb::ToAnsi(SumLine(sum)) + "\r\n";
        // Cleared first, so that an error left by an earlier call is not reported as the cause of
        // this one.
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || file.write(line) != line.size())
            finishFailed(writeFault(path, errno));
        errno = 0;
        // Closing can fail too, so the error state is read again before scrambling starts.
        file.close();
        if (file.error() != QFileDevice::NoError)
            finishFailed(writeFault(path, errno));
    }
    // Declared outside the try so that a cause XorFile has stored survives an exception; a false
    // result and a platform error then end in the same report.
    std::optional<platform::StorageFault> fault;
    bool scrambled = false;
    try {
        scrambled = modTools::XorFile(path, modTools::XorKeySetting(), true, workFolder, &fault);
    } catch (const platform::Error &) {
        scrambled = false;
    }
    if (!scrambled)
        finishFailed(fault);
}

// Does in memory what FinishOrderFile does on disk, in the same order: sum, sum line, scrambling.
QByteArray FinishedOrderFile(const QByteArray &plain) {
    try {
        int32_t sum = 0;
        modTools::SumBytes(sum, plain);
        return modTools::ScrambledForm(plain + vb::ToAnsi(SumLine(sum)) + "\r\n", modTools::XorKeySetting(), true);
    } catch (const platform::Error &) {
        finishFailed(std::nullopt);
    }
}

QByteArray WriteFinishedOrderFile(const QString &target, const QByteArray &plain) {
    // Finished before the target is opened, so a failure here leaves an existing file as it was.
    const QByteArray finished = FinishedOrderFile(plain);
    // Built whole in memory and written once through one descriptor: nothing of it is ever
    // opened again by a name another user could have changed meanwhile.
    platform::ReplacingFile file(target);
    // The commit is reached only after a complete write. Where the file gives no error number, EIO
    // is used, so the report still names the folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(finished) != finished.size() ||
        !file.commit())
        finishFailed(writeFault(target, file.osError() != 0 ? file.osError() : EIO));
    return finished;
}

}  // namespace order
