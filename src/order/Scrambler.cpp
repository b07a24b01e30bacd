// The XOR scrambler and the file byte sum.
#include "order/Scrambler.h"

#include "platform/FileTools.h"
#include "platform/Version.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/Settings.h"
#include "platform/StorageError.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>

namespace modTools {
namespace {

using platform::VbError;
namespace vberr = platform::vberr;

const QString &kKeySection = settingskeys::kEnvironment;
const QString &kKeyName = settingskeys::environment::kXorKey;
const QString kKeyDefault = QStringLiteral("219");

// The empty-key check common to the three XOR operations: true when there is nothing to do.
bool emptyKey(const QString &key) {
    if (!key.isEmpty())
        return false;
    platform::Prompter::instance().message(QStringLiteral("Error: Enter a value for XOR"), platform::Buttons::OK,
                                           platform::Icon::None, platform::AppName());
    return true;
}

// K XOR the code unit read as a signed 16-bit number; the result must be a code unit
// (-32768..65535, taken modulo 65536).
int32_t xorUnit(int32_t key, QChar c) {
    const int32_t x = key ^ static_cast<int32_t>(static_cast<int16_t>(c.unicode()));
    if (x < -32768 || x > 65535)
        throw VbError(vberr::kInvalidProcedureCall);
    return x;
}

// Fixed-size pieces of the key's three XOR operations.
template <typename PerChar>
QString xorText(const QString &text, const QString &key, PerChar perChar) {
    if (emptyKey(key))
        return text;
    if (text.isEmpty())
        return text;
    const int32_t k = vb::CLng(key);
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = perChar(k, out[i]);
    return out;
}

void appendUtf16(QByteArray &out, QStringView text) {
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
}

// Removes the temporary file however the scramble ends.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit() {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

}  // namespace

QString XorKeySetting() {
    // Up to three decimal digits, blanks (not TABs) around them allowed: no sign, point or exponent.
    const QString stored = vb::Trim(platform::Settings::get(kKeySection, kKeyName, kKeyDefault));
    if (stored.size() > 3 || !vb::IsDigits(stored) || stored.toInt() > 255)
        throw VbError(vberr::kInvalidPropertyValue,
                      QStringLiteral("The setting %1/%2 holds \"%3\"; the scrambling key must be a whole number "
                                     "from 0 to 255.")
                          .arg(kKeySection, kKeyName, stored));
    return stored;
}

QString XorWide(const QString &text, const QString &key) {
    return xorText(text, key, [](int32_t k, QChar c) { return QChar(static_cast<char16_t>(xorUnit(k, c) & 0xFFFF)); });
}

QString XorWideAnsi(const QString &text, const QString &key) {
    return xorText(text, key, [](int32_t k, QChar c) {
        return vb::AnsiChar(static_cast<unsigned char>(xorUnit(k, c) & 0xFF));
    });
}

QString XorAnsi(const QString &text, const QString &key) {
    return xorText(text, key, [](int32_t k, QChar c) {
        const int32_t x = k ^ static_cast<int32_t>(vb::AnsiCode(c));
        if (x < 0 || x > 255)
            throw VbError(vberr::kInvalidProcedureCall);
        // Through the code page and back: the character of byte x, then the character of the low
        // byte of its code (the euro sign of byte 128, U+20AC, comes back as U+00AC).
        const QChar d = vb::AnsiChar(static_cast<unsigned char>(x));
        return vb::AnsiChar(static_cast<unsigned char>(d.unicode() & 0xFF));
    });
}

void SumBytes(int32_t &sum, const QByteArray &bytes) {
    int64_t total = sum;
    for (const char b : bytes)
        total += static_cast<unsigned char>(b);
    // The read that meets the end of the file adds its one-byte buffer once more: the last byte.
    if (!bytes.isEmpty())
        total += static_cast<unsigned char>(bytes.back());
    if (total > std::numeric_limits<int32_t>::max())
        throw VbError(vberr::kOverflow);
    sum = static_cast<int32_t>(total);
}

void SumFileBytes(int32_t &sum, const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw VbError(vberr::kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (info.isDir())
        throw VbError(vberr::kPathFileAccessError, QStringLiteral("Path/File access error: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VbError(vberr::kPermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VbError(vberr::kDeviceIoError, QStringLiteral("Device I/O error: %1").arg(path));
    SumBytes(sum, bytes);
}

QByteArray ScrambledForm(const QByteArray &plain, const QString &key, bool wholeFile) {
    QByteArray scrambled("\xFF\xFE", 2);
    const QStringView lineEnd(u"\r\n");
    if (wholeFile) {
        appendUtf16(scrambled, XorWide(vb::FromAnsi(plain), key));
        appendUtf16(scrambled, lineEnd);
    } else {
        vb::TextReader lines = vb::TextReader::fromBytes(plain);
        while (!lines.atEnd()) {
            appendUtf16(scrambled, XorWide(lines.readLine(), key));
            appendUtf16(scrambled, lineEnd);
        }
    }
    return scrambled;
}

bool XorFile(const QString &path, const QString &key, bool wholeFile, const QString &workFolder,
             std::optional<platform::StorageFault> *fault) {
    RemoveOnExit temporary;
    // A write that failed: its folder and the error its own call returned.
    const auto failed = [fault](const QString &folder, int osError) {
        if (fault)
            *fault = platform::StorageFault(folder, osError);
        return false;
    };
    try {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const QByteArray plain = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return false;
        source.close();

        const QString work = workFolder.isEmpty() ? platform::Paths::workFolder() : workFolder;
        errno = 0;
        temporary.path = GetTempFile(work, u"ENC");
        if (temporary.path.isEmpty())
            return failed(work, errno);

        const QByteArray scrambled = ScrambledForm(plain, key, wholeFile);

        QFile t(temporary.path);
        errno = 0;
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
            t.write(scrambled) != scrambled.size())
            return failed(work, errno);
        errno = 0;
        t.close();
        if (t.error() != QFileDevice::NoError)
            return failed(work, errno);

        // Copy the finished form over the file: the original is replaced in one step, or not at all.
        QFile finished(temporary.path);
        if (!finished.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = finished.readAll();
        finished.close();
        if (bytes != scrambled)
            return false;
        int osError = 0;
        if (!platform::ReplaceFileContent(path, bytes, &osError))
            return failed(platform::FolderOf(path), osError);
        return true;
    } catch (const platform::Error &) {
        return false;  // a bad key or an unreadable line: the file stays as it was
    }
}

}  // namespace modTools
